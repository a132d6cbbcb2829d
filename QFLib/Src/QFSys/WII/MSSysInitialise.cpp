// The console half's start-up: the power button and the game's first hook.
#include "Platform/OS.h"
#include "QFSys/MSSys.h"
#include "QFSys/QFSysEntry.h"

void MSSys_Initialise() {
  OSSetPowerCallback(MSSys_PowerCallBack);
  if (QFSys_GetGameHooks().m_pPreInit) QFSys_GetGameHooks().m_pPreInit();
  MSSys_EnableConsoleButtons();
}
