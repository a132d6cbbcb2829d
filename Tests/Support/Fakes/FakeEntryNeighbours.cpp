#include "Support/Fakes/FakeEntryNeighbours.h"

#include <mutex>

#include "QF3D/TEV.h"
#include "QFFMV/QFFMV.h"
#include "QFInput/QFInput.h"
#include "QFPostProcess/MSPostProcess.h"
#include "QFScreen/WII/MSScreenHomeMenuState.h"
#include "QFScreen/MSScreenRecord.h"

namespace {

std::recursive_mutex s_Lock;
tFakeNeighboursLog s_Log;
bool s_bInputMade = false;
bool s_bScreenStarted = false;
bool s_bHomeMenuStarted = false;
bool s_bMoviesStarted = false;
bool s_bPostProcessStarted = false;

bool PostProcessStarted() { return MSPostProcess_GetBloomRead().GetNumStages() > 0; }

// Each start joins the log once it is seen to have happened (the screen
// record has a size, the input manager exists, the menu's work memory is
// claimed, the movie module is initialised, the post-processing set-ups are
// built), in the order the start-up makes them.
void Seen() {
  std::lock_guard<std::recursive_mutex> Lock(s_Lock);
  struct tStart {
    bool* m_pSeen;
    bool m_bNow;
    const char* m_pName;
  };
  const tStart Starts[] = {
      {&s_bScreenStarted, __QFScreen.Width != 0, "QFScreen_Initialise"},
      {&s_bInputMade, QFInput_IsCreated(), "tQFInput::Get"},
      {&s_bHomeMenuStarted, MSHomeMenu::s_pMem != nullptr, "MSScreenHomeMenu_Initialise"},
      {&s_bMoviesStarted, tQFFMV::IsInitialised(), "tQFFMV::Initialise"},
      {&s_bPostProcessStarted, PostProcessStarted(), "MSPostProcess_Initialise"},
  };
  for (const tStart& s : Starts) {
    if (*s.m_pSeen || !s.m_bNow) continue;
    *s.m_pSeen = true;
    s_Log.m_Started.push_back(s.m_pName);
  }
}

}  // namespace

void FakeNeighbours_Reset() {
  std::lock_guard<std::recursive_mutex> Lock(s_Lock);
  s_Log = tFakeNeighboursLog();
  s_bInputMade = QFInput_IsCreated();
  s_bScreenStarted = __QFScreen.Width != 0;
  s_bHomeMenuStarted = MSHomeMenu::s_pMem != nullptr;
  s_bMoviesStarted = tQFFMV::IsInitialised();
  s_bPostProcessStarted = PostProcessStarted();
}

const tFakeNeighboursLog& FakeNeighbours_Log() {
  Seen();
  return s_Log;
}
