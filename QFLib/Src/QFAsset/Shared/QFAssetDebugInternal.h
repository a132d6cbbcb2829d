// What the asset browser's two files share: the icon lookup, the one-frame
// notice and the pages the main list opens.
#pragma once

#include <cstdint>

#include "QFAsset/QFAssetDebugList.h"

class tQFAssetGroup;
class tQFBitmap;

// The bitmap of that name in the browser's icon group, else the one named
// pFallback there (null when neither is loaded).  No reference is kept: the
// icon package holds them.
tQFBitmap* QFAssetDebug_FindIcon(const char* pName, const char* pFallback);
// One frame with the text centred in the safe zone.
void QFAssetDebug_ShowNotice(const char* pText);
// The asset pages from the root group, until the user leaves them.
tQFAssetDebugList::RetType QFAssetDebug_DisplayAssets(void* pUserData);
// The group line along the bottom of the pane: path with total and own sizes.
void QFAssetDebug_DrawGroupLine(tQFAssetGroup* pGroup);
