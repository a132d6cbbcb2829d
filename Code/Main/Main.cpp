// The game's hooks into the engine's start-up, alone in this file so that a
// test program with hooks of its own, or one that uses only tMain's
// accessors, links without them.
#include "Main/Main.h"

#include "Main/MainWii.h"
#include "QFCallBack/QFCallBack.h"
#include "QFDebug/QFDebugSymbols.h"
#include "QFFile/WadFileSystem.h"
#include "QFSys/QFSys.h"

int32_t MountWadFilesCallback(void*, void*) {
  tWadFileSystem::Mount("orbian.wad");
  tWadFileSystem::Mount("orbian_images.wad");
  return 0;
}

int32_t LoadDebugSymbols(void*, void*) {
#if !ORBIAN_RELEASE_BUILD
  QFDebug_LoadSymbols("Orbian");
#endif
  return 0;
}

namespace {
// The online service's start: this console has none to wait for.
int32_t LiveInitialise(void*, void*) { return 1; }
}  // namespace

// The lists call their newest entry first: at mount time the console glue
// (joined by tMainWii::Initialise) runs first, then LoadDebugSymbols, then
// MountWadFilesCallback.
void qfmainpreinit() {
  tQFIntroScreens::m_spDisplayFirstScreenFn = tMain::GetFirstIntroScreen;
  g_QFCB_MountExtendedFileSystems.AddFn(MountWadFilesCallback, nullptr);
  g_QFCB_LiveInitialise.AddFn(LiveInitialise, nullptr);
  g_QFCB_MountExtendedFileSystems.AddFn(LoadDebugSymbols, nullptr);
  tMainWii::Initialise();
}

void qfmain() { tMain::Get().Main(); }
