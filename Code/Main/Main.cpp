// The game's hooks into the engine's start-up.  Until the game shell exists,
// qfmainpreinit joins the archive mount and shows no first intro screen, and
// qfmain presents empty frames for ever.
#include "Main/Main.h"

#include "Platform/OS.h"
#include "QFCallBack/QFCallBack.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/WadFileSystem.h"
#include "QFScreen/QFScreen.h"
#include "QFSys/QFSys.h"
#include "QFSys/QFSysEntry.h"

int32_t MountWadFilesCallback(void*, void*) {
  tWadFileSystem::Mount("orbian.wad");
  tWadFileSystem::Mount("orbian_images.wad");
  return 0;
}

void qfmainpreinit() {
  tQFIntroScreens::m_spDisplayFirstScreenFn = nullptr;
  g_QFCB_MountExtendedFileSystems.AddFn(MountWadFilesCallback, nullptr);
}

void qfmain() {
  // The main loop's first line.  From here on the program handles power
  // requests frame by frame, which is what a watcher (the programs' test
  // script) waits for before it signals.  The release build prints nothing on
  // the debug channel, so it reports the same line on the console's report
  // channel (standard output on the host).
#if ORBIAN_RELEASE_BUILD
  OSReport("-- Start Main Loop --\n");
#else
  QFDebug_Printf("-- Start Main Loop --\n");
#endif
  for (;;) QFScreen_Ready();
}
