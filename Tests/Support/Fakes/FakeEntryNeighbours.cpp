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
bool s_bInputMade = false;
bool s_bScreenStarted = false;
bool s_bHomeMenuStarted = false;
bool s_bMoviesStarted = false;

// The screen, the input manager, the Home-button menu and the movie module
// are the real modules: each start shows in the log as it is first seen to
// have happened (the screen record has a size, the input manager exists, the
// menu's work memory is claimed, the movie module is initialised), before
// the next neighbour starts.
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
  if (!s_bMoviesStarted && tQFFMV::IsInitialised()) {
    s_bMoviesStarted = true;
    s_Log.m_Started.push_back("tQFFMV::Initialise");
  }
  s_Log.m_Started.push_back(pName);
}

}  // namespace

void FakeNeighbours_Reset() {
  std::lock_guard<std::recursive_mutex> Lock(s_Lock);
  s_Log = tFakeNeighboursLog();
  s_bInputMade = QFInput_IsCreated();
  s_bScreenStarted = __QFScreen.Width != 0;
  s_bHomeMenuStarted = MSHomeMenu::s_pMem != nullptr;
  s_bMoviesStarted = tQFFMV::IsInitialised();
}

const tFakeNeighboursLog& FakeNeighbours_Log() { return s_Log; }

void MSPostProcess_Initialise() { Started("MSPostProcess_Initialise"); }
