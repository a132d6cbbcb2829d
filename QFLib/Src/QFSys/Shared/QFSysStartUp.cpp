// The start-up order of the engine, from the first claim to the game.
#include <cstdio>
#include <cstdlib>

#include "Platform/OS.h"
#include "Platform/Settings.h"
#include "QF2D/QF2D.h"
#include "QF3D/QF3D.h"
#include "QF3D/TEV.h"
#include "QFAnim/QFAnim.h"
#include "QFAnimBlender/QFAnimBlender.h"
#include "QFAsset/QFAssetDebug.h"
#include "QFAsset/QFAssetEx.h"
#include "QFDebug/QFDebug.h"
#include "QFEnv/QFEnv.h"
#include "QFFMV/QFFMV.h"
#include "QFFile/QFFile.h"
#include "QFFont/QFFont.h"
#include "QFInput/QFInput.h"
#include "QFLight/QFLight.h"
#include "QFMaths/QFAlgebra.h"
#include "QFMaths/QFTrig.h"
#include "QFModel/WIIModel.h"
#include "QFParticle/QFParticle.h"
#include "QFPostProcess/MSPostProcess.h"
#include "QFScreen/MSScreenHomeMenu.h"
#include "QFScreen/QFScreen.h"
#include "QFSys/MSSys.h"
#include "QFSys/QFSys.h"
#include "QFSys/QFSysEntry.h"
#include "QFWorld/QFWorld.h"
#include "XQMem/XQMem.h"
#include "ZNSpline/ZNSplineModel.h"

namespace {

int s_ArgC = 0;
char** s_ArgV = nullptr;
const char* s_pProgramName = "orbian";
int32_t s_CurrentStep = 0;
tQFSysGameHooks s_GameHooks = {nullptr, nullptr};

// The memory manager's debug features on heap 0 (creating heap 0): the
// development build sets its checks, the release build clears the whole mask.
void SetDebugFeatures() {
#if ORBIAN_RELEASE_BUILD
  tXQMem::SetDebugFeatures(0, 0x7FF, 0);
#else
  tXQMem::SetDebugFeatures(0x5FC, 0x7FF, 0);
#endif
}

// The console layer: the command line, the settings and the disc folder;
// each build flavour keeps its own default save and output folders.
void StartOS() {
#if ORBIAN_RELEASE_BUILD
  const char* const pFlavour = "release";
#else
  const char* const pFlavour = "debug";
#endif
  const int Status = HostStartProgram(s_ArgC, s_ArgV, s_pProgramName, pFlavour);
  if (Status >= 0) {
    std::fflush(nullptr);
    std::exit(Status);
  }
}

void KeepArguments() {
  // Kept for the record; the console layer keeps its own copy for a restart.
  (void)s_ArgC;
  (void)s_ArgV;
}

void ProtectMainStack() { MSSys_ProtectStack(OSGetCurrentThread(), MSSYS_PROTECT_MAIN, "Main"); }
void SetDefaultLocality() { QFSys_SetLocality(QFSYS_DEFAULTLOCALITY); }
void RestoreSoundMode() { QFSys_RestoreSoundMode(QFSYS_STEREO); }
void StartFiles() { QFFile_Initialise(); }
void StartScreen() { QFScreen_Initialise(false); }
void CreateInput() { tQFInput::Get(); }
void ReadRegistry() { g_MSSystem.pRegistry = QFSys_ReadConfig(g_MSSystem.NumRegs, nullptr); }
void SeedRandom() { QFAlgebra_SetRand(QFSys_GetFastTime()); }
void ShowInitialScreen() { tQFIntroScreens::ShowInitialScreen(); }
void StartFonts() { QFFont_Initialise(2048); }
void StartMovies() { tQFFMV::Initialise(); }
void StartAnimation() {
  QFAnim_Initialise();
  QFAnimBlender_Initialise();
}
void StartAssetTypes() {
  tQFAssetDebug::Initialise();
  tQFAssetEx::Initialise();
  tQFAssetVector::Initialise();
  tQFAssetMatrix::Initialise();
  tQFLight::Initialise();
  tZNSplineModel::Initialise();
  tQFModelEmitter::Initialise();
  tWIISpriteEmitter::Initialise();
  tWIIPointEmitter::Initialise();
  tQFWorldNode_List::Initialise();
  tQFWorldAPI_BBXPortal::Initialise();
  tQFWorldAPI_BoundingBox::Initialise();
  tQFWorldAPI_BoundingSphere::Initialise();
  tQFForce::Initialise();
  tQFPlane::Initialise();
  tQFPolygon::Initialise();
}

// The game itself, through the hook the program handed over.
void RunGame() {
  if (s_GameHooks.m_pMain) s_GameHooks.m_pMain();
}

#define QFSYS_STEP(Number, Fn) {Number, #Fn, Fn}

constexpr tQFSysStartUpStep s_Steps[] = {
    QFSYS_STEP(1, SetDebugFeatures),
    QFSYS_STEP(2, StartOS),
    QFSYS_STEP(3, OSInitFastCast),
    QFSYS_STEP(4, KeepArguments),
    QFSYS_STEP(5, ProtectMainStack),
    QFSYS_STEP(6, SetDefaultLocality),
    QFSYS_STEP(7, MSSys_InitialiseTimers),
    QFSYS_STEP(8, MSSys_InitialiseLanguage),
    QFSYS_STEP(9, MSSys_Initialise),
    QFSYS_STEP(10, RestoreSoundMode),
    QFSYS_STEP(11, StartFiles),
    QFSYS_STEP(12, StartScreen),
    QFSYS_STEP(13, QF2D_Initialise),
#if !ORBIAN_RELEASE_BUILD
    // The development build shows the first intro screen as early as it can,
    // and starts 3D before the registry exists (its "ambient" key takes its
    // default there).
    QFSYS_STEP(19, ShowInitialScreen),
    QFSYS_STEP(20, QF3D_Initialise),
#endif
    QFSYS_STEP(14, CreateInput),
    QFSYS_STEP(15, ReadRegistry),
    QFSYS_STEP(16, QFDebug_Initialise),
    QFSYS_STEP(17, SeedRandom),
    QFSYS_STEP(18, QFTrig_Initialise),
#if ORBIAN_RELEASE_BUILD
    QFSYS_STEP(19, ShowInitialScreen),
    QFSYS_STEP(20, QF3D_Initialise),
#endif
    QFSYS_STEP(21, tTEV::Initialise),
    QFSYS_STEP(22, MSScreenHomeMenu_Initialise),
    QFSYS_STEP(23, StartFonts),
    QFSYS_STEP(24, StartAnimation),
    QFSYS_STEP(25, QFEnv_Initialise),
    QFSYS_STEP(26, StartMovies),
    QFSYS_STEP(27, tWIIModel::Initialise),
    QFSYS_STEP(28, StartAssetTypes),
    QFSYS_STEP(29, MSPostProcess_Initialise),
    {30, "qfmain", RunGame},
};

#undef QFSYS_STEP

}  // namespace

const tQFSysStartUpStep* QFSys_GetStartUpOrder(int32_t* pCount) {
  if (pCount) *pCount = static_cast<int32_t>(sizeof(s_Steps) / sizeof(s_Steps[0]));
  return s_Steps;
}

int32_t QFSys_GetCurrentStartUpStep() { return s_CurrentStep; }

const tQFSysGameHooks& QFSys_GetGameHooks() { return s_GameHooks; }

void QFSys_Main(int argc, char** argv, const char* pProgramName, const tQFSysGameHooks& Hooks) {
  s_GameHooks = Hooks;
  s_ArgC = argc;
  s_ArgV = argv;
  if (pProgramName) s_pProgramName = pProgramName;
  // Heap 0, made by the first step, then meets no first-touch page fault.
  HostOSPrefaultArenas();
  for (const tQFSysStartUpStep& Step : s_Steps) {
    s_CurrentStep = Step.m_Number;
    Step.m_pFn();
  }
  // The game never returns; should it, the program ends as at power-off.
  std::fflush(nullptr);
  OSShutdownSystem();
}
