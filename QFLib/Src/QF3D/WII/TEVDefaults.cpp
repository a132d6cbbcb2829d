// The pixel-pipeline set-up's default textures: the package loaded at
// start-up and the bitmap bound to texture maps without a texture of their
// own.
//
// Kept apart from the rest of the set-up so that the engine's start-up can
// load the package without drawing code that it does not otherwise need.
#include "QF3D/TEV.h"
#include "QF3DInternal.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/WIIBitmap.h"
#include "XQMem/XQMem.h"

namespace {

const char* const kDefaultGroup = "//Vantrel";
const char* const kDefaultBitmapsFile = "Vantrel/Def_txtr";
const char* const kDefaultTexturePath = "//Vantrel/Default";

// Both are plain data, so they are valid before any static initialiser runs.
// The block of default textures, with one reference of each.
tQFAssetBlock* s_pDefaultBitmaps = nullptr;
// The default texture, with a reference of its own; looked up at the first
// need and kept once found.
tQFAsset* s_pDefaultTexture = nullptr;

}  // namespace

void tTEV::Initialise() {
  QF3D_ReleaseDefaultTextures();
  tQFAssetGroup* pCaller = tQFAssetPool::GetCurrentGroup();
  tQFAssetPool::CreateGroup(kDefaultGroup, true);
  s_pDefaultBitmaps = new (XQMEM_NORMAL, __LINE__, "TEV") tQFAssetBlock;
  // Without memory for the block the textures are loaded into the group
  // alone, where the lookup still finds them.
  tQFAssetPool::Load(kDefaultBitmapsFile, s_pDefaultBitmaps, true);
  // A caller that had no group yet gets the root, which every lookup and
  // load would have started from.
  tQFAssetPool::SetGroup(pCaller ? pCaller : tQFAssetPool::GetRoot());
}

const tQFAssetBlock* tTEV::GetDefaultBitmaps() { return s_pDefaultBitmaps; }

tQFAsset* QF3D_GetDefaultTextureAsset() {
  if (!s_pDefaultTexture) s_pDefaultTexture = tQFAssetPool::Find(kDefaultTexturePath, tWIIBitmap::TypeID);
  return s_pDefaultTexture;
}

void QF3D_ReleaseDefaultTextures() {
  if (s_pDefaultTexture) s_pDefaultTexture->DecRef();
  s_pDefaultTexture = nullptr;
  if (s_pDefaultBitmaps) {
    s_pDefaultBitmaps->Release();
    QFDelete(s_pDefaultBitmaps);
    s_pDefaultBitmaps = nullptr;
  }
}
