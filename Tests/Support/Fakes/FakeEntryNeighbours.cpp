#include "Support/Fakes/FakeEntryNeighbours.h"

#include <mutex>

#include "QFFMV/QFFMV.h"
#include "QFInput/QFInput.h"
#include "QFScreen/MSPostProcess.h"
#include "QFScreen/WII/MSScreenHomeMenuState.h"
#include "QFScreen/MSScreenRecord.h"

namespace {

std::recursive_mutex s_Lock;
tFakeNeighboursLog s_Log;
int32_t s_MovieState = 0;
tFakeStreamOpener s_pOpener = nullptr;
bool s_bInputMade = false;
bool s_bScreenStarted = false;
bool s_bHomeMenuStarted = false;

// The screen, the input manager and the Home-button menu are the real
// modules: each start shows in the log as it is first seen to have happened
// (the screen record has a size, the input manager exists, the menu's work
// memory is claimed), before the next neighbour starts.
void Started(const char* pName) {
  std::lock_guard<std::recursive_mutex> Lock(s_Lock);
  if (!s_bScreenStarted && __QFScreen.Width != 0) {
    s_bScreenStarted = true;
    s_Log.m_Started.push_back("QFScreen_Initialise");
  }
  if (!s_bInputMade && QFInput_IsCreated()) {
    s_bInputMade = true;
    s_Log.m_Started.push_back("tQFInput::Get");
  }
  if (!s_bHomeMenuStarted && MSHomeMenu::s_pMem) {
    s_bHomeMenuStarted = true;
    s_Log.m_Started.push_back("MSScreenHomeMenu_Initialise");
  }
  s_Log.m_Started.push_back(pName);
}

}  // namespace

void FakeNeighbours_Reset() {
  std::lock_guard<std::recursive_mutex> Lock(s_Lock);
  s_Log = tFakeNeighboursLog();
  s_MovieState = 0;
  s_pOpener = nullptr;
  s_bInputMade = QFInput_IsCreated();
  s_bScreenStarted = __QFScreen.Width != 0;
  s_bHomeMenuStarted = MSHomeMenu::s_pMem != nullptr;
}

const tFakeNeighboursLog& FakeNeighbours_Log() { return s_Log; }

void FakeFMV_SetState(int32_t State) { s_MovieState = State; }
void FakeFMV_SetOpener(tFakeStreamOpener pOpener) { s_pOpener = pOpener; }

void MSPostProcess_Initialise() { Started("MSPostProcess_Initialise"); }

// Movies.
void tQFFMV::Initialise() { Started("tQFFMV::Initialise"); }
int32_t tQFFMV::GetState() { return s_MovieState; }
tQFFMV::tStream* tQFFMV::OpenStream(const char* pName, int32_t PlayMode, bool bAudio, int32_t StartMS) {
  return s_pOpener ? s_pOpener(pName, PlayMode, bAudio, StartMS) : nullptr;
}
void tQFFMV::Reset() {
  std::lock_guard<std::recursive_mutex> Lock(s_Lock);
  ++s_Log.m_MovieResets;
}
