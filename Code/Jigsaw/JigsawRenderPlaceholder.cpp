// Placeholder of the jigsaw's renderer until it is built: no models, assets
// always ready, no pictures.
#include "Jigsaw/JigsawRender.h"
#include "QFThread/QFMutex.h"
#include "XQMem/XQMem.h"

// The function-local static is built on the first call, and the language runs that initialisation
// once even when two threads arrive together. Every later call returns the same mutex, and nothing
// here deletes it.
tQFMutex* tJigsawRender::GetMutex() {
  static tQFMutex* s_pMutex =
      new (XQMEM_NORMAL, __LINE__, "JigsawRenderPlaceholder.cpp") tQFMutex("JisgawLoadingMutex");
  return s_pMutex;
}
bool tJigsawRender::IsLoadingFiles() const { return false; }
bool tJigsawRender::AreResourcesLoaded() { return true; }
void tJigsawRender::BeginLoadingResources() {}
void tJigsawRender::BeginUnloadingResources() {}
tQFBitmap* tJigsawRender::GetPadLockBitmap() { return nullptr; }
// Answers true at once, so a caller that polls this before InitJigsawRender never waits.
bool tJigsawRender::AreAssetsReadyToInit() { return true; }
bool tJigsawRender::InitJigsawRender() { return true; }
void tJigsawRender::UpdatePieceData() {}
// Only the flag changes, as there are no models to hang: false attaches and sets it, true clears
// it.
void tJigsawRender::AddPieceModelsToJigsawNode(bool bDetach) { m_AddedToScene = !bDetach; }
void tJigsawRender::RemovePieceModelsToJigsawNode() { AddPieceModelsToJigsawNode(true); }
void tJigsawRender::SetPieceBitmap(tQFBitmap*, int32_t, bool) {}
bool tJigsawRender::IsSetUsingVideo(int32_t) const { return false; }
tQFBitmap* tJigsawRender::GetDefaultBitmap() { return nullptr; }
bool tJigsawRender::InitGhostPieces() { return true; }
void tJigsawRender::ReleaseJigsawResources() {}
// False leaves rMin and rMax untouched, so a caller must test the result before reading them.
bool tJigsawRender::GetSideModelBounds(int32_t, int32_t, int32_t, qfvector&, qfvector&) { return false; }
