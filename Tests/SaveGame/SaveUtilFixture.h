// The saved-game driver over the save-data layer in a temporary save folder,
// with a save system of its own and a small chunk set, for one test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "QFSavedG/SavedGTestSupport.h"
#include "SaveGameTestSupport.h"
#include "Support/FakeClock.h"

using tState = tSaveUtil::tProcessState;

// Exposes the mapping of the layer's codes.
class tTestSaveSystem : public tOrbianSaveSystem {
 public:
  tTestSaveSystem() : tOrbianSaveSystem(1, 0, "Orbian", "Orbian") {}
  using tSaveUtil::SetSavedGResult;
};

class SaveUtilFixture : public SavedGFixture {
 protected:
  void SetUp() override {
    SavedGFixture::SetUp();
    Initialise();
    tMainTestHook::ClearTRCTexts();
    tMainTestHook::SetTRCText("savegame_heading", "Orbian");
    tMainTestHook::SetTRCText("savegame_description", "Progress and profiles");
    m_pSystem = std::make_unique<tTestSaveSystem>();
    RegisterTestChunks(*m_pSystem, m_Data);
    m_pSystem->Commit();
    m_pSystem->SetSavingEnabled(true, 0);
  }
  void TearDown() override {
    m_pSystem.reset();
    SavedGFixture::TearDown();
  }

  // Polls until the driver is idle again; the states after each poll.
  std::vector<tState> Run(int32_t MaxPolls = 400) {
    std::vector<tState> Trace;
    for (int32_t i = 0; i < MaxPolls; ++i) {
      m_pSystem->Poll();
      Trace.push_back(m_pSystem->GetProcessState());
      if (!m_pSystem->Busy()) return Trace;
      HostNANDWaitIdle();
    }
    ADD_FAILURE() << "the driver did not come back to idle; last state "
                  << tSaveUtil::GetStateName(m_pSystem->GetProcessState());
    return Trace;
  }
  // The state an operation ended in: the one before STATE_GoIdle.
  static tState EndState(const std::vector<tState>& Trace) {
    const auto It = std::find(Trace.rbegin(), Trace.rend(), tSaveUtil::STATE_GoIdle);
    return It != Trace.rend() && It + 1 != Trace.rend() ? *(It + 1) : tSaveUtil::STATE_Count;
  }
  static bool Visited(const std::vector<tState>& Trace, tState State) {
    return std::find(Trace.begin(), Trace.end(), State) != Trace.end();
  }
  static int Count(const std::vector<tState>& Trace, tState State) {
    return static_cast<int>(std::count(Trace.begin(), Trace.end(), State));
  }

  std::vector<tState> Load() {
    m_pSystem->TriggerAutoload();
    return Run();
  }
  std::vector<tState> Save() {
    m_pSystem->SaveProgress();
    m_pSystem->CheckForPendingSave(true);
    return Run();
  }
  void SetLiveData(uint8_t Value) {
    std::memset(m_Data.m_PerProfile, Value, sizeof(m_Data.m_PerProfile));
    std::memset(m_Data.m_Shared, Value, sizeof(m_Data.m_Shared));
    m_pSystem->GetProfile(0)->SetBrightness(Value % 10);
  }
  // A first load: the device becomes known (there is no file yet).
  void FirstLoad() {
    EXPECT_EQ(EndState(Load()), tSaveUtil::STATE_AutoloadFail);
    EXPECT_EQ(m_pSystem->GetResult(), tSaveUtil::RES_FileNotFound);
  }
  // A good save of live data Value.
  void GoodSave(uint8_t Value) {
    SetLiveData(Value);
    ASSERT_EQ(EndState(Save()), tSaveUtil::STATE_AutosaveSuccess);
    ASSERT_EQ(m_pSystem->GetResult(), tSaveUtil::RES_Success);
  }

  FakeClock m_Clock{OSMillisecondsToTicks(5000000)};
  TestChunkData m_Data;
  std::unique_ptr<tTestSaveSystem> m_pSystem;
};

