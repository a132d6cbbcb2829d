// The game's hooks into the engine's start-up, alone in this file so that a
// test program with hooks of its own, or one that uses only tMain's
// accessors, links without them.
#include "Main/Main.h"

#include "Main/MainWii.h"
#include "QFCallBack/QFCallBack.h"
#include "QFDebug/QFDebugSymbols.h"
#include "QFFile/QFFile.h"
#include "QFFile/WadFileSystem.h"
#include "QFSys/MSSys.h"
#include "QFSys/QFSys.h"

namespace {
// The game's archives are part of its disc: one that is missing or does not
// mount is a disc that cannot be read.
void MountDiscArchive(const char* pName) {
  if (tWadFileSystem::Mount(pName)) return;
  MSSys_ReportUnreadableDisc(QFFile_Exists(pName) ? "the archive %s is corrupt" : "the archive %s is missing", pName);
}
}  // namespace

int32_t MountWadFilesCallback(void*, void*) {
  MountDiscArchive("orbian.wad");
  MountDiscArchive("orbian_images.wad");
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
