#include "Support/Fakes/FakeJigsawNeighbours.h"

#include <algorithm>

#include "Jigsaw/JigsawFrontend.h"
#include "Jigsaw/JigsawVideoManager.h"

namespace {
struct tState {
  std::vector<std::string> m_Calls;
  tQFBitmap* m_pVideoBitmap = nullptr;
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
void FakeJigsawNeighbours_SetVideoBitmap(tQFBitmap* pBitmap) { State().m_pVideoBitmap = pBitmap; }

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
bool tJigsawVideoManager::HasVideo() { return State().m_pVideoBitmap != nullptr; }
bool tJigsawVideoManager::IsBitmapReady() { return State().m_pVideoBitmap != nullptr; }
tQFBitmap* tJigsawVideoManager::GetJigsawVideoBitmap() { return State().m_pVideoBitmap; }
