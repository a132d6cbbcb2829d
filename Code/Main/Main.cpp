// The game's hooks into the engine's start-up.  Until the game shell exists,
// qfmainpreinit joins the archive mount and shows no first intro screen, and
// qfmain presents empty frames for ever.
#include "Main/Main.h"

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
  QFDebug_Printf("-- Start Main Loop --\n");
  for (;;) QFScreen_Ready();
}
