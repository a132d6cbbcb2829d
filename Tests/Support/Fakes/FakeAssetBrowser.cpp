/*
 * Counts asset browsers as they are made, destroyed and displayed, and hands the display loop to a
 * function the test sets.
 */
#include "Support/Fakes/FakeAssetBrowser.h"

#include "QFAsset/QFAssetDebug.h"

namespace {
int32_t s_Opened = 0;
int32_t s_Alive = 0;
void (*s_pLoop)() = nullptr;
}  // namespace

void tQFAssetDebug::Initialise() {}
void tQFAssetDebug::DisplayAsset(void*) {}

tQFAssetDebug::tQFAssetDebug() { ++s_Alive; }

tQFAssetDebug::~tQFAssetDebug() { --s_Alive; }

void tQFAssetDebug::DisplayLoop() {
  ++s_Opened;
  if (s_pLoop) s_pLoop();
}

int32_t FakeAssetBrowser_Opened() { return s_Opened; }
int32_t FakeAssetBrowser_Alive() { return s_Alive; }
void FakeAssetBrowser_SetLoop(void (*pLoop)()) { s_pLoop = pLoop; }

// The alive count stays: zeroed here, it would fall to -1 when a browser still standing is
// destroyed.
void FakeAssetBrowser_Reset() {
  s_Opened = 0;
  s_pLoop = nullptr;
}
