/*
 * Defines the static members of tJigsawFrontend with null or false values, and a SetJigsawInfo
 * that only notes its own name for tests to look up.
 */
#include "Support/Fakes/FakeJigsawNeighbours.h"

#include <algorithm>

#include "Jigsaw/JigsawFrontend.h"

namespace {
struct tState {
  std::vector<std::string> m_Calls;
};
// Allocated and never deleted, so the list can still be used while static objects are destroyed at
// exit.
tState& State() {
  static tState* s_pState = new tState();
  return *s_pState;
}
void Record(const std::string& Call) { State().m_Calls.push_back(Call); }
}  // namespace

// Clears the recorded calls only; the static members of tJigsawFrontend keep their values.
void FakeJigsawNeighbours_Reset() { State() = tState(); }
std::vector<std::string> FakeJigsawNeighbours_Calls() { return State().m_Calls; }
bool FakeJigsawNeighbours_Called(const std::string& Call) {
  const auto& Calls = State().m_Calls;
  return std::find(Calls.begin(), Calls.end(), Call) != Calls.end();
}

// The screen's state.
tMLControl3* tJigsawFrontend::m_pJigsawControl = nullptr;
tMLDS* tJigsawFrontend::m_pDS = nullptr;
tQFWorldNode_Base* tJigsawFrontend::m_pWorldNode = nullptr;
bool tJigsawFrontend::m_bSaveRequired = false;
bool tJigsawFrontend::m_bEnteredWithJigInProgress = false;
bool tJigsawFrontend::m_bLoadingResources = false;
void tJigsawFrontend::SetJigsawInfo() { Record("tJigsawFrontend::SetJigsawInfo"); }
