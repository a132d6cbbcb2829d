#include "Support/DemoGameStart.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "LoadingManager/LoadingManager.h"
#include "Main/Main.h"
#include "Platform/GXHost.h"
#include "Platform/NAND.h"
#include "Platform/OS.h"
#include "Platform/Settings.h"
#include "SaveGame/OrbianGame.h"
#include "SaveGame/OrbianSaveSystem.h"

bool DemoGame_ReadNumber(const char* pText, int32_t& rOut) {
  char* pEnd = nullptr;
  const long Value = std::strtol(pText, &pEnd, 10);
  if (!*pText || *pEnd) return false;
  rOut = static_cast<int32_t>(Value);
  return true;
}

void DemoGame_End(int Status) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(Status);
}

namespace {

void WaitForSaves(void (*pFrame)(), int32_t MaxFrames) {
  for (int32_t i = 0; i < MaxFrames && GetSaveData()->Busy(); ++i) pFrame();
}

}  // namespace

void DemoGame_WaitForLoads(const char* pProgram) {
  const bool bVirtual = HostOSGetClockMode() == HostOSClockMode::Virtual;
  const bool bLoads = g_pLoadingManager && g_pLoadingManager->AreFileLoadsPending();
  // On the virtual clock the internal memory's requests (the saved game's
  // reads and writes, which the save driver polls once a frame) also end
  // before the frame: otherwise how many frames a save or the autoload takes
  // follows the worker's real speed, and every later frame of the run moves
  // with it.
  if (!bLoads && !(bVirtual && HostNANDBusy())) return;
  // The clock stands still while the frame waits.
  if (bVirtual) HostOSSetClockMode(HostOSClockMode::Manual);
  tMain::WaitForBackgroundWork(pProgram, bVirtual);
  if (bVirtual) HostOSSetClockMode(HostOSClockMode::Virtual);
}

void DemoGame_StartUp(void (*pFrame)(), int32_t MaxFrames) {
  tMain& rMain = tMain::Get();
  tOrbianSaveSystem* pSave = GetSaveData();
  const bool bWasDiscarded = HostGXDrawsDiscarded();
  if (HostGetConfig().headless) HostGXSetDrawsDiscarded(true);
  pSave->PollViaFrameSwapCallback(true);
  rMain.LoadLocalIni();
  rMain.SetUpLanguage();
  rMain.StartUp();
  tOrbianGame::Get()->SetIsInitialLoadingComplete(true);
  pSave->PollViaFrameSwapCallback(false);
  WaitForSaves(pFrame, MaxFrames);
  pSave->SetSavingEnabled(true, 0);
  pSave->TriggerAutoload();
  WaitForSaves(pFrame, MaxFrames);
  HostOSSetVirtualClockStall(DEMO_CLOCK_STALL_MS);
  HostGXSetDrawsDiscarded(bWasDiscarded);
}

void DemoGame_Run(std::vector<char*> Program, const char* pDisc, const char* pProgramName,
                  const tQFSysGameHooks& Hooks) {
  static char s_DiscOption[] = "--disc";
  static std::string s_Disc;
  s_Disc = pDisc;
  bool bDisc = std::getenv("ORBIAN_DISC") != nullptr;
  for (char* pArg : Program) bDisc |= std::strcmp(pArg, "--disc") == 0;
  if (!bDisc) {
    Program.push_back(s_DiscOption);
    Program.push_back(&s_Disc[0]);
  }
  Program.push_back(nullptr);
  // QFSys_Main never returns, so Program lives for the run.
  QFSys_Main(static_cast<int>(Program.size() - 1), Program.data(), pProgramName, Hooks);
}
