// The sound manager: the one way game code plays sound, by the effect names
// of the sound blocks.
//
//   tSoundManager::Create();                                   // start-up, once
//   tSoundManager* pSM = tSoundManager::Get();
//   pSM->PlaySound("UI_GENERIC_NEXT_VERT#", false, false);     // plays; the poll frees it after
//   tSoundEntity* pLoop = pSM->PlaySound("ENGINE#", true, true);   // kept: the caller resets it
//   pSM->Poll();                                               // first thing in every frame
//
// It loads the game's sound blocks through the loading manager (custom
// loads on the loading thread), lends out 256 pooled sound entities, and
// once a frame starts the sounds that became ready, gives back those that
// ended, places the four listeners at the camera, swells a swoosh while the
// camera moves, and polls the music director, the narration queue and the
// sound interface.  Every claim's volume comes from the mix-level table.
// Effect names hold at most 63 characters.
//
// Main thread, except PerformLoadingTasks and the three custom loaders,
// which run on the loading thread.
#pragma once

#include <cstdint>

#include "Audio/MusicManager.h"
#include "Audio/SoundEntity.h"
#include "Audio/SoundMixLevels.h"
#include "Audio/TutorialManager.h"
#include "LoadingManager/LoadingManager.h"
#include "QFMaths/QFMatrix.h"

class tMLBaseControl;
class tProfile;
struct qfvector;

class tSoundManager {
 public:
  static constexpr int32_t NUM_SOUND_ENTITIES = 256;
  // Effect names are copied into buffers of this size, terminator included.
  static constexpr int32_t MAX_EFFECT_NAME = 64;
  // The precached streams' memory the release build reserves at start-up.
  static constexpr uint32_t STREAM_BLOCKS = 2;
  static constexpr uint32_t STREAM_BLOCK_BYTES = 0x132000;
  static constexpr float SCROLL_GATE_MS = 750.0f;
  static constexpr float HIGHLIGHT_GATE_MS = 150.0f;
  // A camera step of this much along any axis in one frame swells the swoosh.
  static constexpr float SWOOSH_MOVE = 50.0f;
  // The longest wait for a precached sound to become ready.
  static constexpr uint32_t PRECACHE_LIMIT_MS = 5000;

  // Claims and starts the manager (queuing the two music blocks); null when
  // it cannot be claimed, the existing one when called again.
  static tSoundManager* Create();
  static tSoundManager* Get();
  // The manager once Create has made it, else null (no report).
  static tSoundManager* GetIfCreated() { return m_pSM; }

  // The start state: gates open, no swoosh, random highlights on.
  void Initialise();
  // Queues "SOUND/UI_MUSIC" and "SOUND/AMBIENCE_BASES".
  void PerformInitalLoadingTasks();
  // Queues the mix levels, the narration sequences and every other block
  // (loading thread, in the main object's custom load "_sound_files").
  void PerformLoadingTasks();
  // Each queues one custom load, marked not to be cached, and returns its
  // record (one reference for the caller), or null without a loading manager.
  tLMFile* PerformLoadBlock(const char* pBlockName);
  tLMFile* PerformLoadMixXML();
  tLMFile* PerformLoadTutorialXML();
  static tLMFileResult LMLoadBlock(tLMCustomLoadParams& rParams);
  static tLMFileResult LMLoadAudioXML(tLMCustomLoadParams& rParams);
  static tLMFileResult LMLoadTutorialXML(tLMCustomLoadParams& rParams);
  static tSoundMixLevels* GetMixLevelsManager() { return &m_SoundMixLevels; }
  static tMusicManager* GetMusicManager() { return &m_MusicManager; }
  static tTutorialManager* GetTutorialManager() { return &m_TutorialManager; }

  // --- Playing ---
  tSoundEntity* PlaySound(const char* pName, bool bLoop, bool bNoAutoReset);
  // A pitch shift is applied only above 0.0.
  tSoundEntity* PlaySound(const char* pName, qfvector* pPosition, bool bLoop, bool bNoAutoReset,
                          float fPitchShiftSemiTone);
  // Claims without starting; with bWaitOnReady it waits for the handle.
  tSoundEntity* PreCacheSound(const char* pName, bool bLoop, bool bWaitOnReady);
  // The first free entity with the effect's handle (null when the effect is
  // not loaded); null when every entity is taken.
  tSoundEntity* ClaimSound(const char* pName, bool bLoop);
  // Sleeps in steps of 10 ms until the entity is ready (true); false for
  // null, an entity without handle, a handle that has ended, or after 5 s.
  static bool BlockUntilPrecacheComplete(tSoundEntity* pEntity);
  static float LookUpMixLevel(const char* pName);
  bool IsThereInstancesOf(const char* pName);
  void StopAllInstancesOf(const char* pName, bool bAutomateStop);
  void PlayScrollSound(bool bUnused, bool bTimeLimited, bool bRightOrUp);
  void SetRandomHighlightsActive(bool bActive) { m_bRandomHighlightsActive = bActive; }
  // The highlight sound of a control the cursor moved onto: its sub text's
  // audio tag "{#NAME}", or a random highlight of the ambience.
  void PlayAmbientHighlight(tMLBaseControl* pCtrl);
  // The highlight (index modulo the count) of the current ambience block.
  static void TriggerAmbienceHighlight(uint32_t iSoundIndex);
  // The four channel volumes from the profile's steps; false for null.
  static bool SetProfileLevels(tProfile* pProfile);

  // --- Per frame ---
  void Poll();
  void UpdateCameraEffects();
  void SetListenerToCamera();

#if ORBIAN_RELEASE_BUILD
  // An interface sound in slot 0 (false) or 1 (true), replacing the slot's.
  void Play_UI(const char* pCueName, bool bSlot);
  void PlayRandomAmbienceClick(tMLBaseControl* pCtrl);
  // Takes the highlight gate for another caller: true when it was open.
  bool AskToHighlightExternally();
  // Mutes the four channels while the Home menu is open; restores them from
  // the active profile (or the default steps) when it closes.
  void SetIsInHomeScreen(bool bInHome);
  bool GetIsInHomeScreen() const { return m_bInHomeScreen; }
  tSoundEntity* GetInterfaceSE(int32_t Slot) const { return Slot == 0 || Slot == 1 ? m_pInterfaceSE[Slot] : nullptr; }
#endif

  // The seed of a control's random highlight: its first data-table row's
  // select parameter, else its own, else its arena offset shifted right by 4.
  static uint32_t GetHighlightSeed(tMLBaseControl* pCtrl);
  // The state the gates and the swoosh are in (tests and the asset browser).
  bool GetCanScroll() const { return m_bCanScroll; }
  bool GetCanHighlight() const { return m_bCanHighlight; }
  bool GetIsInitialised() const { return m_bInitialised; }
  bool GetSwooshing() const { return m_bSwooshing; }
  tSoundEntity* GetSwoosh() const { return m_pCameraSwooshSE; }
  tLMFile* GetMusicFile() const { return m_pUI_MUSIC; }
  tLMFile* GetAmbienceBasesFile() const { return m_pAMBIENCE_BASES; }
  tLMFile* GetMainMenuAmbienceFile() const { return m_pAMBIENCE_MAIN_MENU; }
  // Drops the manager (its file records with it) and resets every entity,
  // the directors and the mix table: the state before Create (a test hook;
  // the run never destroys the manager).
  static void TestReset();

  static tSoundEntity m_SoundEntities[NUM_SOUND_ENTITIES];

 private:
  tSoundManager();
  // A free entity with a claim of the name at its mix level, started or
  // marked to start when ready (no checks of the name beyond its length).
  tSoundEntity* PlayOnFreeEntity(const char* pName);
  // Applies the three volume steps to the four channels through the curves.
  static void ApplyVolumeSteps(int32_t EffectsStep, int32_t MusicStep, int32_t NarrationStep);

  tLMFile* m_pAMBIENCE_BASES;
  tLMFile* m_pAMBIENCE_MAIN_MENU;
  tLMFile* m_pNARRATION_EPISODENAMES;
  tLMFile* m_pNARRATION_KX;
  tLMFile* m_pNARRATION_LU;
  tLMFile* m_pNARRATION_TJ;
  tLMFile* m_pNARRATION_WV;
  tLMFile* m_pNARRATION_FRONTEND;
  tLMFile* m_pNARRATION_QUIZ;
  tLMFile* m_pUI_MUSIC;
  tLMFile* m_pUI_GENERIC;
  tLMFile* m_pUI_GAMES_QUIZ;
  tLMFile* m_pUI_PUZZLE_JIGSAW;
  tLMFile* m_pUI_PUZZLE_SLIDER;
  tLMFile* m_pMASCOT;
  bool m_bCloseDown;
  bool m_bRandomHighlightsActive;
  bool m_bInitialised;
  tLMFile* m_pLMFile;

 public:
  // Read by name by the cursor and the narration.
  bool m_bCanHighlight;
  bool m_bCanScroll;
  float m_fCountDown_Highlight;
  float m_fCountDown_Scroll;

 private:
  float m_fCameraX_Last;
  float m_fCameraY_Last;
  float m_fCameraZ_Last;
  bool m_bSwooshing;
#if ORBIAN_RELEASE_BUILD
  bool m_bInHomeScreen;
#endif
  tSoundEntity* m_pCameraSwooshSE;
#if ORBIAN_RELEASE_BUILD
  tSoundEntity* m_pInterfaceSE[2];
#endif
  uint32_t m_iLastScrollTime;

  static tSoundManager* m_pSM;
  static tMusicManager m_MusicManager;
  static tTutorialManager m_TutorialManager;
  static tSoundMixLevels& m_SoundMixLevels;
  static msmatrix m_SoundMatrix;
  static msmatrix m_ListenerMatrices[4];
};
