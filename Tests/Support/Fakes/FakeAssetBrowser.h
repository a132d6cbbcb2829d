// A fake of the asset browser: it counts the browsers opened and runs a
// test's function as the display loop.  Links in place of the placeholder of
// QFAsset (QFAssetDebugPlaceholder.cpp).
//
//   FakeAssetBrowser_SetLoop(BrowserFrames);   // e.g. frames ended inside the browser
//   ... user 0 holds up and start, QFScreen_Ready() ...
//   EXPECT_EQ(FakeAssetBrowser_Opened(), 1);
#pragma once

#include <cstdint>

// Browsers whose display loop ran since the last reset.
int32_t FakeAssetBrowser_Opened();
// Browsers alive now: made and not yet destroyed.
int32_t FakeAssetBrowser_Alive();
// What the display loop does (null: it returns at once, as the placeholder's).
void FakeAssetBrowser_SetLoop(void (*pLoop)());
void FakeAssetBrowser_Reset();
