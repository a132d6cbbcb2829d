// The music director: one looping stream per music and ambience base track,
// of which it fades in the one that suits the moment (title music, the quiz,
// or the series whose background shows) and fades the others out; reward
// jingles that interrupt the music; the episode commentary.
//
//   tMusicManager* pMusic = tSoundManager::GetMusicManager();
//   pMusic->ForceTitleMusic(true);                 // "UI_MUSIC_TITLE_SCREEN_1"
//   pMusic->PlayRandomJingle(true, true);          // "UI_REWARDS_1#" ... "UI_REWARDS_5#"
//   tSoundEntity* pSE = tMusicManager::TriggerCommentary(true, 2, 5);   // caller starts and resets it
//
// The sound manager starts it once "SOUND/UI_MUSIC" and "SOUND/AMBIENCE_BASES"
// have loaded and polls it every frame.  The streams are claimed once and
// kept; changing tracks only changes their volume automation.  Main thread
// only.
#pragma once

#include <cstdint>

#include "Audio/AmbienceGenerator.h"

class tQFSnd_Block;
class tSoundEntity;
class tSoundManager;

class tMusicManager {
 public:
  // Wait for a stream to become ready at start, in milliseconds.
  static constexpr uint32_t STREAM_READY_LIMIT_MS = 5000;
  // Background series index of the globe, which changes nothing.
  static constexpr int32_t SERIES_GLOBE = 6;

  tMusicManager();

  // Claims every stream (once): the music block's effects, then the
  // ambience block's, each faded out.
  void Initialise(tQFSnd_Block* pMusicBlock, tQFSnd_Block* pAmbienceBlock, tSoundManager* pSM);
  void Poll(void* pUnused);
  void ForceTitleMusic(bool bTitle);
  bool GetForceTitleMusic() const { return m_bTitleMusic; }
  bool GetIsTitleMusic() const { return m_bTitleMusic; }
  void StopAllMusic(bool bStop) { m_bAllMusicPaused = bStop; }
  void UseQuizAmbience(bool bQuiz) { m_bQuizAmbienceOnly = bQuiz; }
  bool GetIsQuizAmbience() const { return m_bQuizAmbienceOnly; }
  void SetAmbienceLoading(bool bLoading) { m_bAmbienceLoading = bLoading; }
  void PlayRandomJingle(bool bGood, bool bShort);
  // The episode's commentary narration claimed (not started) with
  // SE_NO_AUTO_RESET, or null.
  static tSoundEntity* TriggerCommentary(bool bOn, int32_t SeriesID, int32_t EpisodeID);
  static tAmbienceGenerator* GetAmbienceGenerator() { return &m_AmbienceGenerator; }
  void Release() {}

  uint32_t GetNumStreams() const { return m_nMusicStreams; }
  tSoundEntity* GetStream(uint32_t Index) const {
    return m_pMusicEntities && Index < m_nMusicStreams ? m_pMusicEntities[Index] : nullptr;
  }
  bool GetStreamFaded(uint32_t Index) const {
    return m_pbStreamMMPaused && Index < m_nMusicStreams ? m_pbStreamMMPaused[Index] : true;
  }
  tSoundEntity* GetJingle() const { return m_pJingleSE; }
  static bool GetIsInitialised() { return m_bInitialised; }
  // Back to the state of construction, the streams forgotten (a test hook).
  void TestReset();

 private:
  // The poll's fades: the wanted track fades in, the others out.
  void ChooseStreams(const char* pWanted);
  void FadeInStream(uint32_t Index);
  void FadeOutStream(uint32_t Index);

  int32_t m_iCurrentScreen;
  uint32_t m_nMusicStreams;
  int32_t m_iRandomTime;
  tQFSnd_Block* m_pBlockMusic;
  tQFSnd_Block* m_pBlockAmbience;
  tSoundEntity* m_pJingleSE;
  tSoundEntity** m_pMusicEntities;
  bool* m_pbStreamMMPaused;
  bool m_bTitleMusic;
  bool m_bTitleMusic_Last;
  bool m_bAllMusicPaused;
  bool m_bAllMusicPaused_Last;
  bool m_bQuizAmbienceOnly;
  bool m_bQuizAmbienceOnly_Last;
  bool m_bAmbienceLoading;
  bool m_bJingle;
  bool m_bJingle_Last;
  int32_t m_iLastSeriesForJingle;
  uint32_t m_iLast;

  static bool m_bInitialised;
  static tAmbienceGenerator m_AmbienceGenerator;
};
