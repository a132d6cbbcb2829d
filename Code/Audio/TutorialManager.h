// The tutorial narration manager: the guided tutorials of
// "Sound/Tutorial_Narration_Sequences.xml" and the narration queue through
// which every narrator line is played, one after another.
//
//   tTutorialManager* pTM = tSoundManager::GetTutorialManager();
//   pTM->PlayNarration("NARRATION_ROUND_1#", false);        // queued; starts when the line before ends
//   if (pTM->PrepareTutorial(tTutorialManager::GALLERY, false))   // at the profile's progress
//     pTM->PlayNextSegment();                                    // one segment at a time
//   pTM->UpdateNarrationQueue();                              // the sound manager's poll, every frame
//
// Only the head of the queue plays; a line starts once the one before it has
// ended, so lines never overlap.  Skippable lines (tutorial advice) can be
// cut short.  Each tutorial's progress (segments played) is one signed byte
// of s_Progress, kept per profile in the saved game as chunk 100
// "TutorialProgress", byte for byte.
//
// LoadXML runs on the loading thread: it builds the sequence lists whole and
// then publishes m_bInitialised (release ordering); PrepareTutorial reads the
// flag with acquire ordering before it touches the lists.  Everything else
// runs on the main thread.
#pragma once

#include <tinyxml.h>

#include <atomic>
#include <cstdint>

class tOrbianSaveSystem;
class tSoundEntity;

class tTutorialManager {
 public:
  enum tTutorial : int32_t {
    INVALID = -1,
    MAINMENU = 0,
    GALLERY = 1,
    QUEST_SERIES = 2,
    QUEST_GLOBE = 3,
    QUEST_EPISODE = 4,
    QUEST_CRYPTIC = 5,
    QUEST_CRYPTIC_TUTORIAL = 6,
    QUEST_CRYPTIC_FOUND = 7,
    EPISODE_COMPLETE_100PERCENT = 8,
    EPISODE_COMPLETE = 9,
    EPISODE_INCOMPLETE = 10,
    SERIES_COMPLETE = 11,
    QUEST_IDLING = 12,
    QUIZ_SP = 13,
    QUIZ_SETUP = 14,
    NUMTUTORIALS = 15,
  };

#if ORBIAN_RELEASE_BUILD
  static constexpr int32_t NARRATION_QUEUE_SIZE = 5;
#else
  static constexpr int32_t NARRATION_QUEUE_SIZE = 10;
#endif
  // Sizes of the copied names, terminator included: a name of NAME_SIZE
  // characters or more (an audio link of AUDIO_LINK_SIZE or more) is refused.
  static constexpr int32_t NAME_SIZE = 32;
  static constexpr int32_t AUDIO_LINK_SIZE = 64;
  static constexpr int32_t SAVE_VERSION = 1;
  static constexpr float FADE_MS = 1000.0f;
  static constexpr const char* SEQUENCES_FILE = "Sound/Tutorial_Narration_Sequences.xml";

  // One segment of a sequence: its name and the narration effect it plays.
  struct tTutorialAudioSequence_Element {
    char m_Name[NAME_SIZE];
    tTutorialAudioSequence_Element* m_pNext;
    char m_AudioLink[AUDIO_LINK_SIZE];
  };
  // A named sequence; its elements are listed last in file order first.
  struct tTutorialAudioSequence {
    char m_Name[NAME_SIZE];
    tTutorialAudioSequence_Element* m_pElements;
    tTutorialAudioSequence* m_pNext;
    int32_t m_nLinksInSequence;
  };

  tTutorialManager();
  ~tTutorialManager();
  tTutorialManager(const tTutorialManager&) = delete;
  tTutorialManager& operator=(const tTutorialManager&) = delete;

  // --- Tutorials ---
  // Every field cleared (no tutorial, queue empty, not paused, no sequences:
  // those read before are freed) and the progress zeroed; true.
  bool Initialise();
  // Reads the sequences file (loading thread); false when the file or its
  // root element is missing.
  bool LoadXML();
  // Prepares tutorial t at its saved progress (0 with bResetProgress);
  // false when the sequence is missing or was heard to the end.
  bool PrepareTutorial(tTutorial t, bool bResetProgress);
  // Prepares any sequence by name from segment Start.
  bool PrepareTutorial(const char* pName, int32_t Start);
  // Claims the next segment's effect into m_pNarrationEntity.
  bool PreCacheNextSegment();
#if ORBIAN_RELEASE_BUILD
  // Queues the claimed segment (skippable unless bForceUserToListen) and
  // claims the one after.
  void PlayNextSegment(bool bForceUserToListen);
#else
  // Queues the claimed segment, skippable, and claims the one after.
  void PlayNextSegment();
#endif
  // Moves the current tutorial's progress to segment n and prepares it again.
  void SkipToSegment(int32_t n);
  // Stops and drops the current tutorial's segments.
  void KillTutorial();
  bool GetNextSegmentReady() const;
  bool GetCurrentSegmentFinished() const;
  int32_t GetSegmentsRemaining() const { return m_sCurrentLinkInSequence; }
  tTutorial GetCurrentTutorial() const { return m_CurrentTutorial; }
  // The current tutorial's progress byte, -1 without one.
  int32_t GetProgress() const;
  // The first sequence of that exact name in the list: the last in the file.
  tTutorialAudioSequence* FindAudioSequence(const char* pName) const;
  // Frees the sequences and their elements.
  void Release();

  // --- The save chunk ---
  static void RegisterSaveChunk();
  static void RegisterSaveChunk(tOrbianSaveSystem& rSaveSystem);
  static void ResetData(void* pUser);
  static void SaveData(void* pDest, int32_t Size, void* pUser);
  static bool LoadData(const void* pSrc, int32_t Size, void* pUser);

  // --- The narration queue ---
#if ORBIAN_RELEASE_BUILD
  // Claims the cue and queues it with its start delay in milliseconds (-1
  // for none).
  void PlayNarration(const char* pCue, bool bSkipable, int32_t Delay);
  // The first empty entry takes the entity; false (nothing queued) when all
  // are taken.
  bool AddToNarrationQueue(tSoundEntity* pEntity, bool bSkipable, int32_t Delay);
  void TerminateAllNarration(bool bImmediate);
#else
  void PlayNarration(const char* pCue, bool bSkipable);
  bool AddToNarrationQueue(tSoundEntity* pEntity, bool bSkipable);
  void TerminateAllNarration();
#endif
  // Queues an entity claimed elsewhere; it stays its caller's when refused.
  void InsertEntityIntoQueue(tSoundEntity* pEntity, bool bSkipable);
  // Drops finished entries and starts the head.
  void UpdateNarrationQueue();
  void PauseAllNarration(bool bPause);
  void TerminateAnySkipableNarration();
  // True when no queued entry is unskippable.
  bool IsNarrationFinished() const;
  bool EntityIsInQueue(const tSoundEntity* pEntity) const;

  // For tests and the fuzz target.
  bool GetIsInitialised() const { return m_bInitialised.load(std::memory_order_acquire); }
  bool GetPaused() const { return m_bPaused; }
  int32_t GetStepsInCurrentSequence() const { return m_sStepsInCurrentSequence; }
  int32_t GetNumTutorialAudioSequences() const { return m_nTutorialAudioSequences; }
  const tTutorialAudioSequence* GetFirstSequence() const { return m_pTutorialAudioSequences; }
  const tTutorialAudioSequence* GetCurrentSequence() const { return m_pCurrentSequence; }

  static int8_t s_Progress[NUMTUTORIALS];

  // Read by name by other parts of the game.
  bool m_bPaused;
  tSoundEntity* m_pNarrationQueue[NARRATION_QUEUE_SIZE];
  bool m_bNarrationInQueueSkipable[NARRATION_QUEUE_SIZE];
#if ORBIAN_RELEASE_BUILD
  int32_t m_sDelays[NARRATION_QUEUE_SIZE];
#endif

 private:
  // Empties entry Index and moves the later ones up.
  void RemoveEntry(int32_t Index);
  // Clears the segment pointers that point at pEntity.
  void ForgetEntity(const tSoundEntity* pEntity);
  // Stops the playing entries (with the fade unless bImmediate) and resets
  // the silent ones, among all entries or the skippable ones.
  void Terminate(bool bSkipableOnly, bool bImmediate);
  void ReadSequence(const TiXmlElement* pTutorial);
  static int8_t ProgressAfter(int8_t Progress);

  std::atomic<bool> m_bInitialised;

 public:
  int32_t m_sStepsInCurrentSequence;
  int32_t m_nTutorialAudioSequences;
  tSoundEntity* m_pNarrationEntity;
  tSoundEntity* m_pNarrationEntity_Last;

 private:
  TiXmlDocument m_XMLDoc;
  TiXmlElement* m_pRootElement;
  int32_t m_sCurrentLinkInSequence;
  tTutorialAudioSequence* m_pTutorialAudioSequences;
  tTutorialAudioSequence* m_pCurrentSequence;
  tTutorial m_CurrentTutorial;
#if ORBIAN_RELEASE_BUILD
  // The pause menu's state at the last update, to see it change.
  int32_t m_LastPauseMenuState;
#endif
};
