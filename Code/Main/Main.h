// The game's program object: start-up, the language and its text tables, the
// main loop, and the few settings that screens read.
//
//   qfmainpreinit();                  // the engine's early hook (Main.cpp)
//   ...                               // the engine shows GetFirstIntroScreen
//   qfmain();                         // tMain::Get().Main(): never returns
//   tMain::GetMainText();             // the front-end texts of the language
//   tMain::Get().SetGrabScreen();     // the next frame is grabbed for a transition
//
// One static object, built before the program's entry and never torn down.
// Everything here runs on the main thread except the custom loads (LM...),
// which the loading manager runs on its thread.
#pragma once

#include <cstdint>

#include "LoadingManager/LoadingManager.h"
#include "MenuLib/MLFunc.h"
#include "QFMaths/QFVector.h"
#include "QFSys/QFSys.h"

class tCursor;
class tMLBaseControl;
class tQFBitmap;
class tQFText;
class tStartUp;
class tMainObserver;

class tMain {
 public:
  static constexpr int32_t MAX_CURSORS = 4;
  // Input users whose controller mapping and analogue link the game sets.
  static constexpr int32_t INPUT_USERS = 8;
  // The frame time the game uses never exceeds this (a stall of a disc error
  // or a load never gives a larger step).
  static constexpr uint32_t MAX_FRAME_MS = 100;
  // The autosave indicator stays at least this long.
  static constexpr uint32_t AUTOSAVE_MIN_MS = 3000;
  // The release build's placeholder save chunk "Dummy".
  static constexpr int32_t DUMMY_CHUNK_SIZE = 30720;

  tMain();
  tMain(const tMain&) = delete;
  tMain& operator=(const tMain&) = delete;

  static tMain& Get() { return m_Main; }
  // Null: nothing is reported and the intro steps itself (MainObserver.h).
  static void SetObserverForTest(tMainObserver* pObserver);

  // The whole game: start-up, then the main loop for ever.
  void Main();

  // --- Start-up ---
  void LoadLocalIni();
  void SetUpLanguage();
  // Chooses Language and loads its three text tables; false (the tables
  // unchanged) when the language is not supported or a table is missing.
  bool SetLanguage(tQFSysLanguage Language);
  void StartUp();
  // The start menu is up (its screens and the mascot loaded); the first true
  // answer shows it.
  bool DisplayFirstScreen();
  void LoadingRender();
  void LMWaitForAll(tStartUp* pIntro);
  // Lets the internal memory's requests (the saved game's; when bSaves) and
  // the queued loads run, waits until they are done and holds them again
  // (HostNANDHoldCompletions, tLoadingManager::HoldLoads), then finalises
  // the loaded assets: a headless run's loads and saves run only here, so
  // they take the same frames, and a frame sees the same of them, on every
  // machine however busy.  Loads are not waited for while loading is
  // suspended, nor while a load's report waits for a player
  // to close it (the main thread shows it in its next frames); a load still pending after ten seconds (one that waits for
  // the main thread) is given up, said on standard error as "<pProgram>:
  // loads still pending after 10 s, the frame goes on".  Every frame of a
  // headless run ends with it (the virtual clock's frame-end hook, from the
  // loading manager's start-up step on).  Main thread.
  static void WaitForBackgroundWork(const char* pProgram, bool bSaves);
  void RegisterSaveChunks();
  void InitialisePostLoad();
  void SetUpPadMapping();
  // The engine's first intro screen: the strap reminder, faded in.  True when
  // a picture was shown.
  static bool GetFirstIntroScreen();
  // The first intro screen's grey level after ElapsedMS of its fade: 0 to
  // 255 over 500 ms.
  static uint32_t FirstScreenGrey(uint32_t ElapsedMS);

  // One step of StartUp, in the order of the table GetStartUpSteps answers.
  struct tStartUpStep {
    const char* m_pName;
    void (*m_pFn)(tMain& rMain);
  };
  static const tStartUpStep* GetStartUpSteps(int32_t* pCount);

  // Custom loads, run on the loading thread.
  static tLMFileResult LMShaders(tLMCustomLoadParams& rParams);
  static tLMFileResult LMInitialisePreLoad(tLMCustomLoadParams& rParams);
  static tLMFileResult LMSoundLoadFn(tLMCustomLoadParams& rParams);
  static tLMFileResult LMDatabaseLoadFn(tLMCustomLoadParams& rParams);
  static tLMFileResult LMCreditsLoadFn(tLMCustomLoadParams& rParams);
  static tLMFileResult LMGlobeTextLoadFn(tLMCustomLoadParams& rParams);
  static void LoadDatabaseFiles();

  // Joined to g_QFCB_FrameSwap: hands finished loads on at every frame swap.
  static int32_t ScreenReadyCallback(void* pSystemData, void* pUserData);

  // The release build's "Dummy" save chunk.
  static void DummyChunkResetData(void* pUser);
  static void DummyChunkSaveData(void* pDest, int32_t Size, void* pUser);
  static bool DummyChunkLoadData(const void* pSrc, int32_t Size, void* pUser);

  // --- The main loop (one call is one frame) ---
  // bDraw false (a headless test program's frame that no picture needs):
  // the updates run and the frame ends without drawing.
  void MainLoop(bool bDraw = true);
  void UpdateFrameTime();
  void GameUpdates();
  void GameRenders();
  void RenderShadows();
  void PollBusyStatus();
  void RenderDebugInfo();
  // A grab of the next drawn picture into "//WiiRenderBuffer" (a screen
  // transition's picture); the request lives one frame.
  void SetGrabScreen() { m_bGrabScreen = true; }
  bool IsGrabScreenSet() const { return m_bGrabScreen; }
  // Writes the render-buffer bitmap's asset path (at most Size bytes, always
  // terminated when Size > 0).
  void GetGrabScreenAssetPath(char* pBuffer, int32_t Size) const;
  // Lets every player act at once (enable) or only the profile's owner.
  void EnableMultiUserInput(bool bEnable);
  void ResetCursorInactivity();

  // --- Accessors ---
  static bool RunningInWideScreen() { return m_Main.m_WideScreen; }
  // The text tables of the current language; the empty table gQFText while
  // none is loaded, so that lookups show their ids.
  static tQFText* GetMainText();
  static tQFText* GetTRCText();
  static tQFText* GetCreditsText();
  // The prefix of the current language in content file names.
  static const char* GetLanguagePrefix();
  static tQFSysLanguage GetLanguage() { return m_Main.m_Language; }
  static tQFSysLocality GetLocality() { return m_Main.m_Locality; }
  // The development editing mode (the cursors then treat button 2 as the
  // pointer's and hold their tilt).
  static bool GetEditing() { return m_Main.m_bEditing; }
  // When the first intro screen finished fading in (QFSys_GetTime ms).
  static uint32_t GetTitleStartTime() { return m_Main.m_StartTime; }
  bool GetLinkAnalogueAndDPad() const { return m_Linked; }
  void SetLinkAnalogueAndDPad(bool bLink);
  int32_t GetMenuLibUserThatOwnsTheProfile() const { return m_MenuLibUserThatOwnsTheProfile; }
  void SetMenuLibUserThatOwnsTheProfile(int32_t User) { m_MenuLibUserThatOwnsTheProfile = User; }
  // The strap reminder's language suffix.
  static const char* GetLangLocalAbbrv() { return m_pLangAbbrev; }
  // The strap bitmap of the first intro screen and when it was fully shown,
  // kept for the intro screens.
  static tQFBitmap* GetStrapBitmap() { return s_pStrapBitmap; }
  static uint32_t GetStrapTime() { return s_StrapTime; }
  tCursor* GetCursor(int32_t Index) const {
    return Index >= 0 && Index < MAX_CURSORS ? m_pCursors[Index] : nullptr;
  }
  tQFBitmap* GetRenderBuffer() const { return m_PostProcessRenderBuffer; }
  const qfvector& GetShadowLightDir() const { return m_vShadowLightDir; }
  bool GetSkipLogos() const { return m_Skip; }

 private:
  friend class tMainTestHook;
  friend struct tMainStartUpSteps;

  bool m_Linked;
  tQFText* m_pMainText;
  tQFText* m_pTRCText;
  tQFText* m_pCreditsText;
  const char* m_pLangPrefix;
  tQFSysLanguage m_Language;
  tQFSysLocality m_Locality;
  bool m_Skip;
  bool m_bGrabScreen;
  void* m_pMainScreens;
  bool m_bEditing;
  tCursor* m_pCursors[MAX_CURSORS];
  qfvector m_vShadowLightDir;
  qfvector m_vShadowLightPos;
  bool m_WideScreen;
  int32_t m_MenuLibUserThatOwnsTheProfile;
  tQFBitmap* m_PostProcessRenderBuffer;
  bool m_bRestoredBackgroundMusic;
  uint32_t m_StartTime;

  // Start-up's working state: the "main" screen set's load (kept from
  // queueing to its hand-over) and the intro object.
  tLMFile* m_pMainScreensFile = nullptr;
  tStartUp* m_pIntro = nullptr;

  static tMain m_Main;
  static const char* m_pLangAbbrev;
  static tQFBitmap* s_pStrapBitmap;
  static uint32_t s_StrapTime;
};

// The last frame's duration in milliseconds (capped at 100, a zero step
// counted as 17); initially 17.
extern int32_t g_LastFrameTimeMS;

// The Vorbis decoder's memory: heap 1, 32-byte aligned, tagged "os_types.h".
// WII_OGG_CALLOC answers null when count × size does not fit 32 bits.
void* WII_OGG_MALLOC(uint32_t Size);
void* WII_OGG_REALLOC(void* pBlock, uint32_t Size);
void* WII_OGG_CALLOC(uint32_t Count, uint32_t Size);
// The release build's reallocation for the decoder (same heap and flags):
// in place when it shrinks, a new block with the old bytes when it grows;
// null, with the old block untouched, when no block can be claimed.
void* SUPER_OGG_REALLOC(void* pBlock, uint32_t Size);

// The menu function "//Menulib/Main/FSetBackdrop": does nothing.
void SetBackDrop(tMLBaseControl* pControl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);

// The game's hooks into the engine's start-up, handed to QFSys_Main by the
// program's entry.  qfmainpreinit joins the game's mount callbacks before any
// file system exists; qfmain is the game, started last, and never returns.
void qfmainpreinit();
void qfmain();

// Mounts the game's archives, "orbian.wad" then "orbian_images.wad", when the
// file systems start (joined to g_QFCB_MountExtendedFileSystems by
// qfmainpreinit).
int32_t MountWadFilesCallback(void* pSystemData, void* pUserData);
// Loads the symbol map "Orbian" for stack traces (development build only).
int32_t LoadDebugSymbols(void* pSystemData, void* pUserData);
