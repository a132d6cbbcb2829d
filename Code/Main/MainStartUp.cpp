// The game's start-up: the first intro screen, Main, the 43 steps of StartUp
// (a table, so the order is data that tests read), the custom loads, the
// wait for the loads and the first showing of the start menu.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <strings.h>
#include <thread>

#include "Achievements/AchievementRules.h"
#include "Animation/AnimControl.h"
#include "Audio/SoundManager.h"
#include "Audio/TutorialManager.h"
#include "Cursor/Cursor.h"
#include "DB/DBPackage.h"
#include "FE/FEGallery.h"
#include "FE/FEMediaItem.h"
#include "FE/FETransition.h"
#include "Globe/GlobeMgr.h"
#include "Globe/GlobeText.h"
#include "Jigsaw/JigsawFrontend.h"
#include "LoadingManager/LoadingManager.h"
#include "Main/BackgroundManager.h"
#include "Main/LightsManager.h"
#include "Main/Main.h"
#include "Main/MainObserver.h"
#include "Main/OrbianGame.h"
#include "Main/StartUp.h"
#include "Mascot/Mascot.h"
#include "Platform/NAND.h"
#include "Platform/OS.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLXML.h"
#include "MenuLib/MenuLib.h"
#include "QF2D/QF2D.h"
#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBinSort/QFBinSort.h"
#include "QFBitmap/QFBitmap.h"
#include "QFCallBack/QFCallBack.h"
#include "QFCamera/QFCamera.h"
#include "QFDebug/QFDebug.h"
#include "QFDebug/QFDebugScreen.h"
#include "QFFile/QFFile.h"
#include "QFFont/QFFont.h"
#include "QFLight/QFLight.h"
#include "QFModel/MShaderOverload.h"
#include "QFModel/QFModel.h"
#include "QFSavedG/QFSavedG.h"
#include "QFScreen/MSScreen.h"
#include "QFScreen/MSScreenRecord.h"
#include "QFScreen/QFScreen.h"
#include "QFSys/QFSys.h"
#include "QFText/QFText.h"
#include "QFWorld/QFWorld.h"
#include "Quiz/QuestionsAsked.h"
#include "Quiz/QuizEngine.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Screen/ScreenAwards.h"
#include "Screen/ScreenCredits.h"
#include "Screen/ScreenEpisode.h"
#include "Screen/ScreenEpisodeLocator.h"
#include "Screen/ScreenFactSheet.h"
#include "Screen/ScreenGallery.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenGlobe.h"
#include "Screen/ScreenGlobeMenu.h"
#include "Screen/ScreenLeaderboard.h"
#include "Screen/ScreenMainMenu.h"
#include "Screen/ScreenNotification.h"
#include "Screen/ScreenProfile.h"
#include "Screen/ScreenPuzzleHUD.h"
#include "Screen/ScreenPuzzleSelect.h"
#include "Screen/ScreenQuestionTypeOne.h"
#include "Screen/ScreenQuizGlobe.h"
#include "Screen/ScreenQuizStart.h"
#include "Screen/ScreenResults.h"
#include "Screen/ScreenSaveWarning.h"
#include "Screen/ScreenScoreWidget.h"
#include "Screen/ScreenSeriesSelect.h"
#include "Screen/ScreenStartMenu.h"
#include "Screen/ScreenTeamSelect.h"
#include "Screen/ScreenUtil.h"
#include "Screen/ScreenYesNoDialog.h"
#include "Screen/ZanticCardScreen.h"
#include "Slide/SlidePuzzleAssets.h"
#include "Slide/SlidePuzzleMenu.h"
#include "Slide/SlidePuzzleMgr.h"
#include "Slideshow/Slideshow.h"
#include "Util/FuncTime.h"
#include "XQMem/XQMem.h"
#include "Zantic/ZanticAnimControl.h"
#include "Zantic/ZanticMenu.h"

namespace {

// The first intro screen fades in over this long.
constexpr uint32_t FIRST_SCREEN_FADE_MS = 500;
// The menu camera's vertical field of view on a 16:9 picture; a 4:3 picture
// keeps the same horizontal view.
constexpr float MENU_FOV_WIDE = 0.644272f;
// The screens are authored at 1080 lines and shown at 480.
constexpr float RESOLUTION_SCALE = 480.0f / 1080.0f;
// The largest float: the menu library measures the frame time itself.
constexpr float MENU_TIME_LIMIT = 3.4028235e38f;
// The waits of the loading screens between frames.
constexpr uint32_t LOADING_SLEEP_MS = 10;

// The ten strap-reminder suffixes that the disc carries.
const char* const s_StrapSuffixes[] = {"de", "enGB", "enUS", "es", "esUS", "fr", "frCA", "it", "ja", "nl"};

}  // namespace

// --- The first intro screen ---

uint32_t tMain::FirstScreenGrey(uint32_t ElapsedMS) {
  const uint64_t Level = static_cast<uint64_t>(ElapsedMS) * 255 / FIRST_SCREEN_FADE_MS;
  return Level > 255 ? 255 : static_cast<uint32_t>(Level);
}

bool tMain::GetFirstIntroScreen() {
  MSScreen_EnableWideScreenSquash(false);
  if (QFSys_RestoreScreenAspect(QFSYS_SCREENASPECT_WIDESCREEN)) m_Main.m_WideScreen = true;

  // The locality is not set yet, so this is the two-letter code.
  const char* pSuffix = tQFText::GetLanguageAbbreviation();
  bool bSupported = false;
  for (const char* pName : s_StrapSuffixes)
    if (strcasecmp(pName, pSuffix) == 0) bSupported = true;
  if (!bSupported) {
    QFSys_SetLanguage(QFSYS_ENGLISH);
    pSuffix = "enGB";
  }
  m_pLangAbbrev = pSuffix;

  char Name[128];
  snprintf(Name, sizeof(Name), "Startup/strap_reminder_%s", pSuffix);
  static tQFAssetBlock s_StrapBlock;
  tQFBitmap* pBitmap = nullptr;
  // The package reader adds ".ast"; a missing package loads nothing.
  char File[136];
  snprintf(File, sizeof(File), "%s.ast", Name);
  if (QFFile_Exists(File) && tQFAssetPool::Load(Name, &s_StrapBlock, false) && s_StrapBlock.GetNumIndicesInBlock() > 0) {
    tQFAsset* pFirst = s_StrapBlock.GetAsset(0);
    // Only a bitmap is shown; anything else is as a missing package.
    if (pFirst && pFirst->GetTypeID() == tQFBitmap::TypeID) pBitmap = static_cast<tQFBitmap*>(pFirst);
  }
  if (!pBitmap) s_StrapBlock.Release();

  if (pBitmap) {
    tQF2DBox Box;
    tStartUp::SetUpBox(Box, pBitmap, pBitmap->GetWidth(), pBitmap->GetHeight());
    const uint32_t Start = QFSys_GetTime();
    for (;;) {
      const uint32_t Level = FirstScreenGrey(QFSys_TimeDiff(Start, QFSys_GetTime()));
      const uint32_t Colour = (Level << 24) | (Level << 16) | (Level << 8) | 0xFF;
      pBitmap->PlotScaled(Box, tQFBitmap::PLOTMODULATE, Colour, 1.0f);
      QFScreen_Ready();
      if (Level >= 255) break;
    }
    s_pStrapBitmap = pBitmap;
    s_StrapTime = QFSys_GetTime();
  }
  m_Main.m_StartTime = QFSys_GetTime();
  return pBitmap != nullptr;
}

// --- Main ---

namespace {
constexpr int64_t MAIN_LOOP_CLOCK_STALL_MS = 60000;
}  // namespace

void tMain::Main() {
  GetSaveData()->PollViaFrameSwapCallback(true);
  LoadLocalIni();
  SetUpLanguage();
  StartUp();
  tOrbianGame::Get()->SetIsInitialLoadingComplete(true);
  GetSaveData()->PollViaFrameSwapCallback(false);
  QFDebug_Printf("-- Start Main Loop --\n");
#if ORBIAN_RELEASE_BUILD
  // The release build prints nothing on the debug channel; a watcher (the
  // programs' test script) waits for this line before it signals.
  OSReport("-- Start Main Loop --\n");
#endif
  // A headless run (the virtual clock) follows real time only after a minute
  // without a frame: its scripted runs must come out the same on a busy
  // machine, where one frame can take longer than the usual second.
  HostOSSetVirtualClockStall(MAIN_LOOP_CLOCK_STALL_MS);
  for (;;) MainLoop();
}

int32_t tMain::ScreenReadyCallback(void*, void*) {
  if (g_pLoadingManager) g_pLoadingManager->Update();
  return 0;
}

void SetBackDrop(tMLBaseControl*, tMLBaseControl*, tAction, int32_t, void*) {}

// --- The custom loads (loading thread) ---

tLMFileResult tMain::LMShaders(tLMCustomLoadParams&) {
  // The preload list is empty: nothing is loaded.
  static const char* const s_Shaders[] = {nullptr};
  for (const char* pName : s_Shaders) {
    if (!pName) break;
    QFDebug_Printf("Preload shader %s\n", pName);
    char Path[128];
    snprintf(Path, sizeof(Path), "//Vantrel/MS%s", pName);
    if (tQFAsset* pShader = tQFAssetPool::Find(Path, QFAsset_FourCC("SHDR"), true)) pShader->DecRef();
  }
  return LM_RESULT_LOADED;
}

namespace {
tMainObserver* s_pObserver = nullptr;

// Runs a registration, told first to the test observer when one is set.
void RunRegistration(tMainObserver::tRegistrationFn pFn) {
  if (s_pObserver) s_pObserver->Registration(pFn);
  pFn();
}

// Each registration before the loads holds the menu lock for its call, so
// the main thread's loading screen never meets a half-registered screen.
void Registered(tMainObserver::tRegistrationFn pFn) {
  tMenuLib::tLock Lock;
  RunRegistration(pFn);
}
}  // namespace

void tMain::SetObserverForTest(tMainObserver* pObserver) { s_pObserver = pObserver; }

tLMFileResult tMain::LMInitialisePreLoad(tLMCustomLoadParams&) {
  // The default scores come from the disc before any lock is taken: a
  // damaged disc raises its report on this thread, and the report waits for
  // the main thread, which must not be waiting for the menu lock meanwhile.
  tScreenLeaderboard::InitialiseScores();
  Registered(tScreenStartMenu::InitialisePreLoad);
  Registered(tScreenProfile::InitialisePreLoad);
  Registered(tScreenMainMenu::InitialisePreLoad);
  Registered([] { tGlobeMgr::Instance()->InitialisePreLoad(); });
  Registered(tScreenGlobeMenu::InitialisePreLoad);
  Registered(tScreenEpisodeLocator::InitialisePreLoad);
  Registered(tScreenEpisode::InitialisePreLoad);
  Registered(tScreenSaveWarning::InitialisePreLoad);
  Registered(tScreenQuestionTypeOne::InitialisePreLoad);
  Registered(tScreenResults::InitialisePreLoad);
  Registered(tScreenAwards::InitialisePreLoad);
  Registered(tScreenFactSheet::InitialisePreLoad);
  Registered(tScreenScoreWidget::InitialisePreLoad);
  Registered(tFEGallery::InitialisePreLoad);
  Registered(tScreenPuzzleSelect::InitialisePreLoad);
  Registered(tScreenYesNoDialog::InitialisePreLoad);
  Registered(tJigsawFrontend::InitialisePreLoad);
  Registered(tSlidePuzzleMenu::InitialisePreLoad);
  Registered(tScreenPuzzleHUD::InitialisePreLoad);
  Registered(tScreenSeriesSelect::InitialisePreLoad);
  Registered(tScreenGameOptions::InitialisePreLoad);
  Registered(tZanticCardScreen::InitialisePreLoad);
  Registered(tScreenTeamSelect::InitialisePreLoad);
  Registered(tScreenQuizStart::InitialisePreLoad);
  Registered(tScreenLeaderboard::InitialisePreLoad);
  Registered(tScreenGallery::InitialisePreLoad);
  Registered(tScreenNotification::InitialisePreLoad);
  Registered(tScreenCredits::InitialisePreLoad);

  Registered(tScreenEpisode::InitialiseNonDependantFunctions);
#if ORBIAN_RELEASE_BUILD
  Registered(tScreenScoreWidget::InitialiseNonDependantFunctions);
  Registered(tScreenMainMenu::InitialisePreScreenFunctions);
#endif
  Registered(tScreenQuestionTypeOne::InitialisePreScreenFunctions);
  Registered(tScreenResults::InitialisePreScreenFunctions);
  Registered(tScreenGlobeMenu::InitialisePreScreenFunctions);
  Registered(tScreenPuzzleSelect::InitialisePreScreenFunctions);
  Registered(tZanticCardScreen::InitialisePreScreenFunctions);
  Registered(tScreenQuizStart::InitialisePreScreenFunctions);
  Registered(tJigsawFrontend::InitialiseFunctions);
  Registered(tScreenEpisodeLocator::InitialisePreScreenFunctions);
  Registered(tSlidePuzzleMenu::InitialisePreScreenFunctions);
  return LM_RESULT_LOADED;
}

tLMFileResult tMain::LMSoundLoadFn(tLMCustomLoadParams&) {
  tSoundManager::Get()->PerformLoadingTasks();
  return LM_RESULT_LOADED;
}

void tMain::LoadDatabaseFiles() {
  tFuncTime Timer("tMain::LoadDatabaseFiles");
  tDBPackage::Get().Load(1);
  tAchievementRules::Get().Load("awards/awards.xml");
}

tLMFileResult tMain::LMDatabaseLoadFn(tLMCustomLoadParams&) {
  LoadDatabaseFiles();
  return LM_RESULT_LOADED;
}

tLMFileResult tMain::LMCreditsLoadFn(tLMCustomLoadParams&) {
  tScreenCredits::Load("credits.txt");
  return LM_RESULT_LOADED;
}

tLMFileResult tMain::LMGlobeTextLoadFn(tLMCustomLoadParams&) {
  tGlobeText::Instance()->Initialise();
  return LM_RESULT_LOADED;
}

namespace {
// Queues a custom load whose handle nobody keeps.
void QueueCustomLoad(const char* pName, tLMCustomLoadCB pFn) {
  if (tLMFile* pFile = g_pLoadingManager->LoadFileCustom(pName, nullptr, nullptr, pFn, nullptr, nullptr, nullptr))
    pFile->DecRef();
}
}  // namespace

// --- Registration and set-up around the loads ---

void tMain::InitialisePostLoad() {
  static const tMainObserver::tRegistrationFn s_PostLoads[] = {
      tJigsawFrontend::InitialisePostLoad,
      tSlidePuzzleMenu::InitialisePostLoad,
      tZanticMenu::InitialisePostLoad,
      tScreenMainMenu::InitialisePostLoad,
      tScreenProfile::InitialisePostLoad,
      tScreenGlobeMenu::InitialisePostLoad,
      tScreenQuizGlobe::InitialisePostLoad,
      tScreenGameOptions::InitialisePostLoad,
      tScreenEpisodeLocator::InitialisePostLoad,
      tScreenGlobe::InitialisePostLoad,
      tScreenEpisode::InitialisePostLoad,
      tScreenSaveWarning::InitialisePostLoad,
      tScreenResults::InitialisePostLoad,
      tScreenQuestionTypeOne::InitialisePostLoad,
      tScreenFactSheet::InitialisePostLoad,
      tScreenPuzzleSelect::InitialisePostLoad,
      tScreenYesNoDialog::InitialisePostLoad,
      tScreenPuzzleHUD::InitialisePostLoad,
      tScreenSeriesSelect::InitialisePostLoad,
      tScreenTeamSelect::InitialisePostLoad,
      tScreenScoreWidget::InitialisePostLoad,
      tScreenQuizStart::InitialisePostLoad,
      tScreenLeaderboard::InitialisePostLoad,
      tScreenGallery::InitialisePostLoad,
      tScreenStartMenu::InitialisePostLoad,
      tScreenNotification::InitialisePostLoad,
      tScreenAwards::InitialisePostLoad,
      tScreenCredits::InitialisePostLoad,
  };
  for (tMainObserver::tRegistrationFn pFn : s_PostLoads) RunRegistration(pFn);
}

void tMain::RegisterSaveChunks() {
  tTutorialManager::RegisterSaveChunk();
  tDBPackage::Get().RegisterSaveChunks();
  tSlidePuzzleMgr::Instance();
  tJigsawFrontend::RegisterSaveChunks();
  tScreenGallery::RegisterSaveChunks();
  tScreenLeaderboard::RegisterSaveChunks();
  tQuestionsAsked::Instance()->RegisterSaveData();
#if ORBIAN_RELEASE_BUILD
  // Room reserved in the saved game, shared by all profiles.
  GetSaveData()->RegisterSaveData(tOrbianSaveSystem::SID_Dummy, DUMMY_CHUNK_SIZE, 1, nullptr, DummyChunkResetData,
                                  DummyChunkSaveData, DummyChunkLoadData, "Dummy", false, nullptr);
#endif
  GetSaveData()->Commit();
}

// --- Waiting for the loads ---

void tMain::WaitForBackgroundWork(const char* pProgram, bool bSaves) {
  // From the first frame end on, the saved game's requests and the loads
  // are held while the frame runs and run only here: what the frame reads of
  // them (a request's callback, a file's result, the mutex a load takes)
  // then never depends on how fast their threads were.  Nor does the order
  // of the random draws: a screen loaded on the loading thread draws its
  // triggers' animations from the generator the frame draws from.
  if (bSaves) {
    HostNANDHoldCompletions(false);
    HostNANDWaitIdle();
    HostNANDHoldCompletions(true);
  }
  if (!g_pLoadingManager) return;
  if (!g_pLoadingManager->IsLoadingSuspended()) {
    g_pLoadingManager->HoldLoads(false);
    // Real time, not the engine's sleep: on the virtual clock a sleep of the
    // frame thread would run the paced threads and mix sound ahead.
    const auto Start = std::chrono::steady_clock::now();
    while (g_pLoadingManager->AreFileLoadsPending()) {
      // A load that failed with a report waits for a player to close it,
      // which only the main thread's next frames can show: this frame ends,
      // and the assets stay unfinalised until the load has gone on.
      if (MSDebug_IsThreadAssertPending()) {
        g_pLoadingManager->HoldLoads(true);
        return;
      }
      if (std::chrono::steady_clock::now() - Start >= std::chrono::seconds(10)) {
        std::fprintf(stderr, "%s: loads still pending after 10 s, the frame goes on\n", pProgram);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  g_pLoadingManager->HoldLoads(true);
  // The finished loads' assets are finalised now rather than at the next
  // frame's start, waiting for the mutex if a thread has it: their callbacks
  // then run in this frame's swap every time.
  tQFAsset::FlushFinaliseList(true);
}

void tMain::LoadingRender() {
  if (DisplayFirstScreen()) {
    GetLightsManager()->Update();
    tMascot* pMascot = tMascot::GetMascot();
    pMascot->UpdateAnimation(nullptr);
    pMascot->Update();
    tMenuLib::Get()->Update(MENU_TIME_LIMIT);
    tMenuLib::Get()->Render(false);
    if (tBackgroundManager* pBackgrounds = tBackgroundManager::GetBackgroundManager())
      pBackgrounds->Poll(g_LastFrameTimeMS);
  }
  QFSys_Sleep(LOADING_SLEEP_MS);
  RenderDebugInfo();
  QFScreen_Ready();
}

void tMain::LMWaitForAll(tStartUp* pIntro) {
  if (!pIntro) {
    while (g_pLoadingManager->AreFileLoadsPending()) LoadingRender();
    return;
  }
  bool bIntroFinished = false;
  for (;;) {
    const bool bPending = g_pLoadingManager->AreFileLoadsPending();
    if (!bPending && bIntroFinished) break;
    if (!bIntroFinished) {
      QFSys_Sleep(LOADING_SLEEP_MS);
      const int32_t Percent = bPending ? -1 : tStartUp::LOADING_COMPLETE;
      bIntroFinished = s_pObserver ? s_pObserver->IntroStep(pIntro, Percent) : pIntro->DoPoll(Percent);
      if (bIntroFinished && g_pLoadingManager->AreFileLoadsPending()) DisplayFirstScreen();
    } else {
      LoadingRender();
    }
  }
  // The screen-file loader must not call the intro once it is gone.
  tMLXML::SetLoadPollFn(nullptr, nullptr);
  QFDelete(pIntro);
}

namespace {

// The sub-screens the start menu needs, tested in this order.
const char* const s_StartMenuParts[] = {"//MenuLib/Main/background_home", "//MenuLib/Main/series_shared",
                                        "//MenuLib/Main/startmenu/title_logo"};

// The screen of that path is found and loaded; the lookup's reference is
// dropped at once.
bool ScreenLoaded(const char* pPath) {
  tMLScreen* pScreen = tMLScreen::Find(pPath, false);
  if (!pScreen) return false;
  const bool bLoaded = pScreen->IsLoaded();
  pScreen->DecRef();
  return bLoaded;
}

bool s_bStartMenuUp = false;
bool s_bStartMenuEventsSet = false;

#if !ORBIAN_RELEASE_BUILD
// The loading screens' frames since the loads finished (the broken-disc
// hint).
int32_t s_FramesWithoutStartMenu = 0;
constexpr int32_t START_MENU_HINT_FRAMES = 600;
#endif

}  // namespace

namespace {
// The first item the start menu still waits for, or null when all are there.
const char* FirstMissingStartMenuItem() {
  if (!ScreenLoaded("Main/startmenu")) return "Main/startmenu";
  for (const char* pPath : s_StartMenuParts)
    if (!ScreenLoaded(pPath)) return pPath;
  if (!tMascot::GetMascot()->IsLoaded()) return "the mascot";
  return nullptr;
}
}  // namespace

bool tMain::DisplayFirstScreen() {
  tMLScreen* pStart = tMLScreen::Find("Main/startmenu", false);
  if (!s_bStartMenuUp && pStart) {
    if (!s_bStartMenuEventsSet) {
      s_bStartMenuEventsSet = true;
      pStart->CreateAndRegisterEvent(tMenuLib::EVENT_POSTREADINPUT, tScreenStartMenu::StartScreenPostReadInput);
      pStart->CreateAndRegisterEvent(tMenuLib::EVENT_GAINFOCUS, tScreenStartMenu::StartScreenGainFocus);
      pStart->CreateAndRegisterEvent(tMenuLib::EVENT_LOSEFOCUS, tScreenStartMenu::StartScreenLoseFocus);
      pStart->CreateAndRegisterEvent(tMenuLib::EVENT_OPENSCREEN, tScreenStartMenu::EnterStartScreen);
      pStart->CreateAndRegisterEvent(tMenuLib::EVENT_CLOSESCREEN, tScreenStartMenu::LeaveStartScreen);
      pStart->CreateAndRegisterEvent(tMenuLib::EVENT_POSTRENDER, tScreenStartMenu::StartScreenPostRender);
    }
    bool bReady = pStart->IsLoaded();
    for (const char* pPath : s_StartMenuParts) {
      if (!bReady) break;
      bReady = ScreenLoaded(pPath);
    }
    tMascot* pMascot = tMascot::GetMascot();
    if (bReady && pMascot->IsLoaded()) {
      pMascot->SetPosition(pMascot->GetDefaultMascotPosition());
      tScreenUtil::InitialiseGlobalEventHandlers();
      s_bStartMenuUp = true;
      QFScreen_Clear(0xFFFFFFFF, 15, 15);
      QF2D_Clear(0xFFFFFFFF, 15);
      tMenuLib::GoTo(pStart, 0, false);
      for (tCursor* pCursor : m_pCursors)
        if (pCursor) pCursor->InitCursorModel();
      tBackgroundManager::CreateBackgroundManager();
      if (tBackgroundManager* pBackgrounds = tBackgroundManager::GetBackgroundManager())
        pBackgrounds->SetBackground("background_home");
      if (tMLScreen* pShared = tMLScreen::Find("Main/series_shared", false)) {
        tMenuLib::Get()->InsertScreen(pShared, 0, false);
        pShared->DecRef();
      }
    }
  }
  if (pStart) pStart->DecRef();
  if (tSoundManager* pSound = tSoundManager::GetIfCreated()) pSound->Poll();
  return s_bStartMenuUp;
}

// --- StartUp, step by step ---

namespace {
// The group "MenuLib", under the root, holds the menus; it becomes the main
// thread's current group.
tQFAssetGroup* s_pMenuLibGroup = nullptr;
}  // namespace

// The steps that reach the object's private state.
struct tMainStartUpSteps {
  static void Intro(tMain& rMain) {
    if (!rMain.m_Skip) {
      char Name[128];
      snprintf(Name, sizeof(Name), "Startup/%s.txt", tMain::GetLanguagePrefix());
      rMain.m_pIntro = new (XQMEM_NORMAL, __LINE__, __FILE__) tStartUp(Name);
      if (rMain.m_pIntro) tMLXML::SetLoadPollFn(tStartUp::Poll, rMain.m_pIntro);
    } else {
      tStartUp::CheckPads();
    }
  }
  static void BeginImages(tMain& rMain) {
    if (rMain.m_pIntro) rMain.m_pIntro->BeginLoadingImages(tMain::s_pStrapBitmap, tMain::s_StrapTime);
  }
  static void Cursors(tMain& rMain) {
    for (int32_t i = 0; i < tMain::MAX_CURSORS; ++i) {
      rMain.m_pCursors[i] = tCursor::Claim();
      if (rMain.m_pCursors[i]) rMain.m_pCursors[i]->SetUser(i);
    }
    tCursor::InitMenuLibEvents();
    tMenuLib::Get()->Initialise(rMain.m_pCursors[0], true);
    for (int32_t i = 1; i < tMain::MAX_CURSORS; ++i) tMenuLib::Get()->SetCursor(i, rMain.m_pCursors[i]);
  }
  static void MainScreens(tMain& rMain) {
    rMain.m_pMainScreensFile = g_pLoadingManager->LoadFileCustom("main", s_pMenuLibGroup, nullptr,
                                                                 tMLScreen::LMLoadFn, nullptr, nullptr, nullptr);
  }
  static void WaitForAll(tMain& rMain) {
    tStartUp* pIntro = rMain.m_pIntro;
    rMain.m_pIntro = nullptr;
    rMain.LMWaitForAll(pIntro);
  }
  static void MainScreensData(tMain& rMain) {
    if (tLMFile* pFile = rMain.m_pMainScreensFile) {
      rMain.m_pMainScreens = pFile->GetFileData();
      pFile->DecRef();
      rMain.m_pMainScreensFile = nullptr;
    }
  }
  static void RenderBuffer(tMain& rMain) {
    rMain.m_PostProcessRenderBuffer = tQFBitmap::CreateBitmap("//WiiRenderBuffer", __QFScreen.Width, __QFScreen.Height,
                                                              tQFBitmap::BITMAP_RENDERBUFFER, 2, nullptr, nullptr);
  }
};



namespace {

void StepShadowClip(tMain&) { g_bFrustumClipShadows = true; }
void StepGalleryImages(tMain&) { tFEMediaItem::PreAllocateUncompImages(); }
void StepSaveName(tMain&) { GetSaveData()->InitDisplayName(); }
void StepUnmappedChar(tMain&) { QFFont_SetUnmappedCharReplacement('_'); }
void StepFrameSwap(tMain& rMain) { g_QFCB_FrameSwap.AddFn(tMain::ScreenReadyCallback, &rMain); }
void StepFreeSpace(tMain&) { GetSaveData()->TriggerFreespace(); }
void HeadlessFrameEnd() { tMain::WaitForBackgroundWork("orbian", true); }
void StepLoadingManager(tMain&) {
  tLoadingManager::Init();
  g_pLoadingManager->Initialise(true);
  // Only the virtual clock (a headless run) runs the hook.
  HostOSSetFrameEndHook(HeadlessFrameEnd);
}
void StepSavedGames(tMain&) { QFSavedG_Initialise(tMain::GetTRCText()->MessageLookUp("savegame_heading")); }
void StepPadMapping(tMain& rMain) { rMain.SetUpPadMapping(); }
void StepPreLoads(tMain&) {
  QueueCustomLoad("LMShaders", tMain::LMShaders);
  QueueCustomLoad("LMInitialisePreLoad", tMain::LMInitialisePreLoad);
}
void StepSaveChunks(tMain& rMain) { rMain.RegisterSaveChunks(); }
void StepRenderSort(tMain&) {
  tQFBinSort::InitSort(tQFModel::tMesh::GetNumSortBins(), 256, 2048);
  tQFWorldNode_List::Initialise();
}
void StepBackdrop(tMain&) { tMLBaseControl::CreateFunction("//Menulib/Main/FSetBackdrop", SetBackDrop); }
void StepSoundManager(tMain&) { tSoundManager::Create(); }
void StepDigitalLock(tMain&) { tMenuLib::Get()->SetDigitalLockTimeOut(2500); }
void StepCamera(tMain&) {
  qfcamera* pCamera = tMenuLib::Get()->GetCamera();
  pCamera->NearPlane = 5.0f;
  pCamera->FarPlane = 7000.0f;
  QFCamera_SetCurrent(nullptr, pCamera);
  const float Fov = tMain::RunningInWideScreen()
                        ? MENU_FOV_WIDE
                        : 2.0f * std::atan(12.0f * std::tan(MENU_FOV_WIDE / 2.0f) / 9.0f);
  QFCamera_SetFovf(pCamera, Fov);
}
void StepAnalogueLink(tMain& rMain) { rMain.SetLinkAnalogueAndDPad(true); }
void StepAnimControl(tMain&) { tAnimControl::Init(); }
void StepModels(tMain&) {
  tQFModel::SetActiveRenderPasses(5);
  tMShaderOverload::Init();
  tQFModel::SetShadowQuality(3);
}
void StepSafeZone(tMain&) { tMLScreen::SetSafeZone(false); }
void StepResolution(tMain&) {
  tMenuLib::Get()->SetTexelSize(1.0f / RESOLUTION_SCALE);
  QFFile_MultiResAddPath("_480", static_cast<int32_t>(1280.0f * RESOLUTION_SCALE),
                         static_cast<int32_t>(720.0f * RESOLUTION_SCALE), -1, true, true);
}
void StepScreenSpace(tMain&) { tMLScreen::SetScreenSize(1920, tMain::RunningInWideScreen() ? 1080 : 1485, 1.0f, 1.0f); }
void StepMenuGroup(tMain&) {
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  tQFAssetPool::CreateGroup("MenuLib", false);
  s_pMenuLibGroup = tQFAssetPool::GetGroup("MenuLib");
  tQFAssetPool::SetGroup(s_pMenuLibGroup);
}
void StepSlideshow(tMain&) { tSlideshow::Initialise(); }
void StepGameFlow(tMain&) { tOrbianGame::Get()->Initialise(); }
void StepMascot(tMain&) { tMascot::GetMascot()->LoadAssets(); }
void StepCardGame(tMain&) {
  tZanticAnimControl::CreateZanticAnimControl();
  tZanticAnimControl::GetZanticAnimControl()->LoadAssets(tZanticAnimControl::FIRST_LOAD);
}
void StepDataLoads(tMain&) {
  QueueCustomLoad("_db_files", tMain::LMDatabaseLoadFn);
  QueueCustomLoad("credits", tMain::LMCreditsLoadFn);
  QueueCustomLoad("_sound_files", tMain::LMSoundLoadFn);
  QueueCustomLoad("_globetext", tMain::LMGlobeTextLoadFn);
}
void StepSlidePuzzle(tMain&) { tSlidePuzzleAssets::LoadAssets(); }
void StepFinished(tMain&) { QFDebug_Printf("-- Finished Loading --\n"); }
void StepTransitions(tMain&) { g_FETransition.Initialise(); }
void StepPostLoad(tMain& rMain) { rMain.InitialisePostLoad(); }
void StepQuizEngine(tMain&) { tQuizEngine::Instance()->Initialise(); }
void StepStartMenu(tMain& rMain) {
  while (!rMain.DisplayFirstScreen()) {
#if !ORBIAN_RELEASE_BUILD
    if (++s_FramesWithoutStartMenu == START_MENU_HINT_FRAMES) {
      const char* pMissing = FirstMissingStartMenuItem();
      QFDebug_Printf("The start menu still waits for %s\n", pMissing ? pMissing : "nothing");
    }
#endif
    QFScreen_Ready();
  }
}
void StepGallery(tMain&) { tScreenEpisode::GetGalleryInstance()->Initialise(); }
void StepLoadingRender(tMain& rMain) { rMain.LoadingRender(); }

const tMain::tStartUpStep s_StartUpSteps[] = {
    {"FrustumClipShadows", StepShadowClip},
    {"PreAllocateUncompImages", StepGalleryImages},
    {"InitDisplayName", StepSaveName},
    {"UnmappedCharReplacement", StepUnmappedChar},
    {"FrameSwapCallback", StepFrameSwap},
    {"TriggerFreespace", StepFreeSpace},
    {"IntroScreens", tMainStartUpSteps::Intro},
    {"LoadingManager", StepLoadingManager},
    {"BeginLoadingImages", tMainStartUpSteps::BeginImages},
    {"Cursors", tMainStartUpSteps::Cursors},
    {"SavedGames", StepSavedGames},
    {"PadMapping", StepPadMapping},
    {"PreLoads", StepPreLoads},
    {"SaveChunks", StepSaveChunks},
    {"RenderSort", StepRenderSort},
    {"SetBackdrop", StepBackdrop},
    {"SoundManager", StepSoundManager},
    {"DigitalLockTimeOut", StepDigitalLock},
    {"Camera", StepCamera},
    {"LinkAnalogueAndDPad", StepAnalogueLink},
    {"AnimControl", StepAnimControl},
    {"Models", StepModels},
    {"SafeZone", StepSafeZone},
    {"Resolution", StepResolution},
    {"ScreenSize", StepScreenSpace},
    {"MenuLibGroup", StepMenuGroup},
    {"Slideshow", StepSlideshow},
    {"GameFlow", StepGameFlow},
    {"MascotAssets", StepMascot},
    {"MainScreens", tMainStartUpSteps::MainScreens},
    {"CardGame", StepCardGame},
    {"DataLoads", StepDataLoads},
    {"SlidePuzzleAssets", StepSlidePuzzle},
    {"WaitForAll", tMainStartUpSteps::WaitForAll},
    {"FinishedLoading", StepFinished},
    {"Transitions", StepTransitions},
    {"MainScreensData", tMainStartUpSteps::MainScreensData},
    {"PostLoad", StepPostLoad},
    {"QuizEngine", StepQuizEngine},
    {"RenderBuffer", tMainStartUpSteps::RenderBuffer},
    {"StartMenu", StepStartMenu},
    {"Gallery", StepGallery},
    {"LoadingRender", StepLoadingRender},
};
static_assert(sizeof(s_StartUpSteps) / sizeof(s_StartUpSteps[0]) == 43, "start-up has 43 steps");

}  // namespace



const tMain::tStartUpStep* tMain::GetStartUpSteps(int32_t* pCount) {
  if (pCount) *pCount = static_cast<int32_t>(sizeof(s_StartUpSteps) / sizeof(s_StartUpSteps[0]));
  return s_StartUpSteps;
}

void tMain::StartUp() {
  int32_t Count = 0;
  const tStartUpStep* pSteps = GetStartUpSteps(&Count);
  for (int32_t i = 0; i < Count; ++i) pSteps[i].m_pFn(*this);
}
