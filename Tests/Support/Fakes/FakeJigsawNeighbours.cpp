#include "Support/Fakes/FakeJigsawNeighbours.h"

#include <algorithm>

#include "Jigsaw/JigsawFrontend.h"
#include "Jigsaw/JigsawRender.h"
#include "Jigsaw/JigsawVideoManager.h"
#include "QFMaths/QFVector.h"
#include "QFThread/QFMutex.h"

namespace {
struct tState {
  std::vector<std::string> m_Calls;
  bool m_bLoadingFiles = false;
  tQFBitmap* m_pVideoBitmap = nullptr;
  bool m_bResourcesLoaded = true;
  bool m_bSideBox = false;
  float m_Box[4] = {};
};
tState& State() {
  static tState* s_pState = new tState();
  return *s_pState;
}
void Record(const std::string& Call) { State().m_Calls.push_back(Call); }
}  // namespace

void FakeJigsawNeighbours_Reset() { State() = tState(); }
std::vector<std::string> FakeJigsawNeighbours_Calls() { return State().m_Calls; }
bool FakeJigsawNeighbours_Called(const std::string& Call) {
  const auto& Calls = State().m_Calls;
  return std::find(Calls.begin(), Calls.end(), Call) != Calls.end();
}
void FakeJigsawNeighbours_SetLoadingFiles(bool bLoading) { State().m_bLoadingFiles = bLoading; }
void FakeJigsawNeighbours_SetVideoBitmap(tQFBitmap* pBitmap) { State().m_pVideoBitmap = pBitmap; }
void FakeJigsawNeighbours_SetResourcesLoaded(bool bLoaded) { State().m_bResourcesLoaded = bLoaded; }
void FakeJigsawNeighbours_SetSideBox(float MinX, float MinY, float MaxX, float MaxY) {
  State().m_bSideBox = true;
  State().m_Box[0] = MinX;
  State().m_Box[1] = MinY;
  State().m_Box[2] = MaxX;
  State().m_Box[3] = MaxY;
}

// The renderer.
tQFMutex* tJigsawRender::GetMutex() {
  static tQFMutex* s_pMutex = new tQFMutex("JisgawLoadingMutex");
  return s_pMutex;
}
bool tJigsawRender::IsLoadingFiles() const { return State().m_bLoadingFiles; }
bool tJigsawRender::AreResourcesLoaded() { return State().m_bResourcesLoaded; }
void tJigsawRender::BeginLoadingResources() { Record("tJigsawRender::BeginLoadingResources"); }
void tJigsawRender::BeginUnloadingResources() {
  Record("tJigsawRender::BeginUnloadingResources");
  State().m_bResourcesLoaded = false;
}
tQFBitmap* tJigsawRender::GetPadLockBitmap() { return nullptr; }
bool tJigsawRender::AreAssetsReadyToInit() { return true; }
bool tJigsawRender::InitJigsawRender() {
  Record("tJigsawRender::InitJigsawRender");
  return true;
}
void tJigsawRender::UpdatePieceData() {}
void tJigsawRender::AddPieceModelsToJigsawNode(bool bDetach) {
  Record(std::string("tJigsawRender::AddPieceModelsToJigsawNode(") + (bDetach ? "1" : "0") + ")");
  m_AddedToScene = !bDetach;
}
void tJigsawRender::RemovePieceModelsToJigsawNode() { AddPieceModelsToJigsawNode(true); }
void tJigsawRender::SetPieceBitmap(tQFBitmap*, int32_t Set, bool) {
  Record("tJigsawRender::SetPieceBitmap(" + std::to_string(Set) + ")");
}
bool tJigsawRender::IsSetUsingVideo(int32_t) const { return false; }
tQFBitmap* tJigsawRender::GetDefaultBitmap() { return nullptr; }
bool tJigsawRender::InitGhostPieces() { return true; }
void tJigsawRender::ReleaseJigsawResources() { Record("tJigsawRender::ReleaseJigsawResources"); }
bool tJigsawRender::GetSideModelBounds(int32_t, int32_t, int32_t Variant, qfvector& rMin, qfvector& rMax) {
  const tState& r = State();
  if (!r.m_bSideBox || Variant != 0) return false;
  rMin = qfvector(r.m_Box[0], r.m_Box[1], 0.0f, 0.0f);
  rMax = qfvector(r.m_Box[2], r.m_Box[3], 0.0f, 0.0f);
  return true;
}

// The screen's state.
tMLControl3* tJigsawFrontend::m_pJigsawControl = nullptr;
tMLDS* tJigsawFrontend::m_pDS = nullptr;
tQFWorldNode_Base* tJigsawFrontend::m_pWorldNode = nullptr;
bool tJigsawFrontend::m_bSaveRequired = false;
bool tJigsawFrontend::m_bEnteredWithJigInProgress = false;
bool tJigsawFrontend::m_bLoadingResources = false;
void tJigsawFrontend::SetJigsawInfo() { Record("tJigsawFrontend::SetJigsawInfo"); }

// The movie.
bool tJigsawVideoManager::IsStopped() { return true; }
bool tJigsawVideoManager::IsStarted() { return true; }
bool tJigsawVideoManager::IsNewStopTimeAvailable() { return false; }
void tJigsawVideoManager::PlayVideo() { Record("tJigsawVideoManager::PlayVideo"); }
void tJigsawVideoManager::RestartVideo() { Record("tJigsawVideoManager::RestartVideo"); }
void tJigsawVideoManager::Release() { Record("tJigsawVideoManager::Release"); }
bool tJigsawVideoManager::IsBitmapReady() { return State().m_pVideoBitmap != nullptr; }
tQFBitmap* tJigsawVideoManager::GetJigsawVideoBitmap() { return State().m_pVideoBitmap; }
