#include "Support/Fakes/FakeEntryNeighbours.h"

#include <mutex>

#include "QFCallBack/QFCallBack.h"
#include "QFFMV/QFFMV.h"
#include "QFInput/QFInput.h"
#include "QFScreen/MSPostProcess.h"
#include "QFScreen/MSScreen.h"
#include "QFScreen/MSScreenHomeMenu.h"
#include "QFScreen/QFScreen.h"
#include "QFSys/MSSys.h"
#include "QFThread/QFThread.h"

namespace {

std::recursive_mutex s_Lock;
tFakeNeighboursLog s_Log;
int32_t s_FadeFrames = 1;
bool s_bHomeMenuActive = false;
int32_t s_MovieState = 0;
bool s_bInputMade = false;

void Started(const char* pName) {
  std::lock_guard<std::recursive_mutex> Lock(s_Lock);
  s_Log.m_Started.push_back(pName);
}

class tFakeUser : public tQFInput::tUser {
 public:
  void Vibrate(float Strength, int32_t Time) override {
    std::lock_guard<std::recursive_mutex> Lock(s_Lock);
    if (Strength == 0.0f && Time == 0)
      ++s_Log.m_VibrateStops[m_Index];
    else
      ++s_Log.m_OtherVibrates;
  }
  int32_t m_Index = 0;
};

class tFakeInput : public tQFInput {
 public:
  tFakeInput() {
    for (int32_t i = 0; i < NUM_USERS; ++i) m_Users[i].m_Index = i;
  }
  tUser* GetUser(int32_t Index) override { return Index >= 0 && Index < NUM_USERS ? &m_Users[Index] : nullptr; }

 private:
  tFakeUser m_Users[NUM_USERS];
};

}  // namespace

void FakeNeighbours_Reset() {
  std::lock_guard<std::recursive_mutex> Lock(s_Lock);
  s_Log = tFakeNeighboursLog();
  s_FadeFrames = 1;
  s_bHomeMenuActive = false;
  s_MovieState = 0;
  s_bInputMade = false;
}

const tFakeNeighboursLog& FakeNeighbours_Log() { return s_Log; }

void FakeScreen_SetFadeFrames(int32_t Frames) { s_FadeFrames = Frames; }
void FakeScreen_SetHomeMenuActive(bool bActive) { s_bHomeMenuActive = bActive; }
void FakeFMV_SetState(int32_t State) { s_MovieState = State; }

// Screen: the frame's checks in the engine's order, without waiting.
void QFScreen_Initialise(bool) { Started("QFScreen_Initialise"); }

void QFScreen_Ready() {
  if (tQFThread::IsGraphicsThread()) {
    MSSys_DoResetCheck(true);
    MSSys_CheckDriveStatus();
  }
  {
    std::lock_guard<std::recursive_mutex> Lock(s_Lock);
    ++s_Log.m_QFReady;
  }
  g_QFCB_FrameSwap.CallFns(nullptr);
}

void MSScreen_Ready() {
  MSSys_DoResetCheck(true);
  {
    std::lock_guard<std::recursive_mutex> Lock(s_Lock);
    ++s_Log.m_MSReady;
  }
  g_QFCB_FrameSwap.CallFns(nullptr);
}

void QFScreen_SetGamma(float Gamma, bool) {
  std::lock_guard<std::recursive_mutex> Lock(s_Lock);
  s_Log.m_Gamma = Gamma;
  ++s_Log.m_GammaSets;
}

bool MSScreen_ResetFade(bool bFinish) {
  std::lock_guard<std::recursive_mutex> Lock(s_Lock);
  if (bFinish) {
    ++s_Log.m_FadeFinishes;
    return true;
  }
  return ++s_Log.m_FadeSteps >= s_FadeFrames;
}

void MSScreen_SetDiskErrorMessages(const char**) {}

void MSScreen_DisplayDriveStatusErrorMessage(int32_t DriveState) {
  std::lock_guard<std::recursive_mutex> Lock(s_Lock);
  s_Log.m_DriveMessages.push_back(DriveState);
}

void MSScreenHomeMenu_Initialise() { Started("MSScreenHomeMenu_Initialise"); }
bool MSScreenHomeMenu_IsActive() { return s_bHomeMenuActive; }
void MSPostProcess_Initialise() { Started("MSPostProcess_Initialise"); }

// Input.
tQFInput* tQFInput::Get() {
  static tFakeInput s_Input;
  std::lock_guard<std::recursive_mutex> Lock(s_Lock);
  if (!s_bInputMade) {
    s_bInputMade = true;
    Started("tQFInput::Get");
  }
  return &s_Input;
}

// Movies.
void tQFFMV::Initialise() { Started("tQFFMV::Initialise"); }
int32_t tQFFMV::GetState() { return s_MovieState; }
void tQFFMV::Reset() {
  std::lock_guard<std::recursive_mutex> Lock(s_Lock);
  ++s_Log.m_MovieResets;
}
