// The progression: unlocks, quiz results, puzzles, cards, the unlock event
// queue, play time and the save chunk.
#include <algorithm>
#include <cstring>

#include "Achievements/AchievementRules.h"
#include "DB/DBRecords.h"
#include "DB/DBSaturate.h"
#include "Jigsaw/JigsawLogic.h"
#include "Jigsaw/JigsawManager.h"
#include "OnlineLeaderboards/OnlineLeaderboards.h"
#include "QFDebug/QFDebug.h"
#include "QFSys/QFSys.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Screen/ScreenLeaderboard.h"
#include "Screen/ScreenPuzzleSelect.h"
#include "Screen/ScreenScoreWidget.h"
#include "Session/GameSession.h"

using tProgression = tDBPackage::tProgression;

namespace {
// A minute of play, in milliseconds of the engine clock.
constexpr uint32_t PLAY_MINUTE_MS = 60000;
// The quiz's series index for a quiz over every series.
constexpr int32_t ALL_SERIES = 4;

// Guards each index into the series arrays. ALL_SERIES, being 4, also passes, so a quiz over every
// series has to be told apart before this test is used.
bool IsSeriesIndex(int32_t Index) { return Index >= 0 && Index < tProgression::MAX_SERIES; }
}  // namespace

// A floor under the real percentage in GetNextSeriesToUnlock. At 0 it leaves a non-negative
// percentage as it is, while 60 would make a profile at 20 count as 60.
int32_t tProgression::s_DebugPercentComplete = 0;

// NewGame gives the record its starting values, so a progression that has loaded nothing already
// has an empty queue and -1 as its first series.
tProgression::tProgression(tDBPackage* pPackage) : m_pPackage(pPackage) { NewGame(); }

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------
const tSeriesProgression* tProgression::SeriesRecord(const tDBSeries* pSeries) const {
  // The null result doubles as the validity check of the class: callers that index m_Series or
  // m_Zantic.m_Unlocked by the series' index test this first.
  if (!pSeries || !IsSeriesIndex(pSeries->GetIndex())) return nullptr;
  return &m_Profile.m_Series[pSeries->GetIndex()];
}

tSeriesProgression* tProgression::SeriesRecord(const tDBSeries* pSeries) {
  // Casting const away is sound because this overload is chosen on a non-const object. The lookup
  // and its checks then exist once, in the const version.
  return const_cast<tSeriesProgression*>(static_cast<const tProgression*>(this)->SeriesRecord(pSeries));
}

// Reaches the record through the episode's series and then its progression index. An episode
// without a series has no record, because SeriesRecord returns null for a null series.
const tEpisodeProgression* tProgression::EpisodeRecord(const tDBEpisode* pEpisode) const {
  if (!pEpisode) return nullptr;
  const tSeriesProgression* pSeries = SeriesRecord(pEpisode->GetSeries());
  const int32_t Index = pEpisode->GetProgressionIndex();
  // The content's index names the slot: one outside the 32 has none.
  if (!pSeries || Index < 0 || Index >= tSeriesProgression::MAX_EPISODES) return nullptr;
  return &pSeries->m_Episode[Index];
}

tEpisodeProgression* tProgression::EpisodeRecord(const tDBEpisode* pEpisode) {
  return const_cast<tEpisodeProgression*>(static_cast<const tProgression*>(this)->EpisodeRecord(pEpisode));
}

// A puzzle knows its series by ID, not by pointer, so the package looks it up first. An ID that
// yields no series ends as null through SeriesRecord.
const tSeriesProgression* tProgression::PuzzleSeriesRecord(const tDBPuzzle* pPuzzle) const {
  return pPuzzle ? SeriesRecord(m_pPackage->GetSeriesByID(pPuzzle->GetSeriesID())) : nullptr;
}

tSeriesProgression* tProgression::PuzzleSeriesRecord(const tDBPuzzle* pPuzzle) {
  return const_cast<tSeriesProgression*>(static_cast<const tProgression*>(this)->PuzzleSeriesRecord(pPuzzle));
}

// Picks the set of completed puzzles by type. A type outside the three cases gives null, so the
// result must be tested before it is read.
const uint32_t* tProgression::CompletedSet(const tSeriesProgression& rSeries, int32_t PuzzleType) {
  switch (PuzzleType) {
    case Jigsaw: return &rSeries.m_JigsawPuzzleCompleted;
    case Squares: return &rSeries.m_SquaresPuzzleCompleted;
    case SlidePuzzle: return &rSeries.m_SliderPuzzleCompleted;
    default: return nullptr;
  }
}

// ---------------------------------------------------------------------------
// The save chunk
// ---------------------------------------------------------------------------
void tDBPackage::RegisterSaveChunks() { RegisterSaveChunks(*tOrbianSaveSystem::Get()); }

// The progression hands its own address to the save system and gets it back as pUser in the
// callbacks, so it must stay at that address while it is registered.
void tDBPackage::RegisterSaveChunks(tOrbianSaveSystem& rSaveSystem) { m_Progression.RegisterProgress(rSaveSystem); }

void tProgression::RegisterProgress(tOrbianSaveSystem& rSaveSystem) {
  rSaveSystem.RegisterSaveData(tOrbianSaveSystem::SID_QuestProgress, GetSaveDataSize(), ProgressionChunk::VERSION,
                               nullptr, ResetData, SaveData, LoadData, "QuestProgress", true, this);
}

// A reset goes through NewGame and so also empties the event queue and stops the play clock, not
// just the saved record.
void tProgression::ResetData(void* pUser) { static_cast<tProgression*>(pUser)->NewGame(); }

void tProgression::SaveData(void* pDest, int32_t Size, void* pUser) {
  QFASSERTF(Size == ProgressionChunk::SIZE, "QuestProgress slot of %d bytes", Size);
  // The test repeats the assertion, so that a slot of another size is left unwritten where the
  // assertion lets execution continue. Write fills exactly SIZE bytes and has no bound of its own.
  if (Size == ProgressionChunk::SIZE)
    ProgressionChunk::Write(static_cast<tProgression*>(pUser)->m_Profile, static_cast<uint8_t*>(pDest));
}

bool tProgression::LoadData(const void* pSrc, int32_t Size, void* pUser) {
  QFASSERTF(Size == ProgressionChunk::SIZE, "QuestProgress slot of %d bytes", Size);
  // Loading replaces m_Profile alone. Queued events and the play clock are not part of the chunk
  // and keep their state.
  if (Size == ProgressionChunk::SIZE)
    ProgressionChunk::Read(static_cast<const uint8_t*>(pSrc), static_cast<tProgression*>(pUser)->m_Profile);
  return true;
}

// ---------------------------------------------------------------------------
// Operations
// ---------------------------------------------------------------------------
void tProgression::NewGame() {
  // Events hold pointers to content unlocked by the old progress, so they go together with the
  // record.
  ClearEvents();
  m_InPlay = false;
  m_StartPlayTime = 0;
  // Zero is the empty state of the sets, scores and flags. The raw clear requires the record to
  // stay plain data: a member with a constructor or a virtual method would be broken by it.
  std::memset(&m_Profile, 0, sizeof(m_Profile));
  // Zero would name series 0 as the first one chosen. UnlockSeries looks for -1 to know that no
  // series has been unlocked yet.
  m_Profile.m_FirstSeriesUnlocked = -1;
}

// The percentage and the award rules come before the save request, so that what they change is
// already in place when it is made. Call this after the record has been updated, since both work
// from the current progress.
void tProgression::SaveProgress() {
  tOrbianSaveSystem* pSave = tOrbianSaveSystem::Get();
  if (tProfile* pProfile = pSave->GetActiveProfile()) pProfile->SetProgress(GetProfilePercentComplete());
  tAchievementRules::Get().Process(*this);
  pSave->SaveProgress();
}

// This only announces that a series may be chosen; UnlockSeries is what sets its bit. As long as
// the count of unlocked series stays the same, a later qualifying quiz queues the event again.
void tProgression::QueueNextSeries() {
  if (GetNextSeriesToUnlock() != -1) EnqueueEvent(SeriesUnlocked, nullptr);
}

// Returns true when the result counted: a quiz-mode result, or a quest score above the episode's
// best. False means an invalid episode or series, or a score that did not beat the best, and then
// no pieces, cards or series are unlocked.
bool tProgression::SetQuizScore(const tDBEpisode* pEpisode, int32_t SeriesIndex, int32_t Score, int32_t RoundLength,
                                int32_t Difficulty) {
  if (!pEpisode) {
    // A quiz-mode result: the round length is the leaderboard's column.
    CalculateSeriesScore(nullptr, SeriesIndex, Score, Difficulty, RoundLength);
    QueueNextSeries();
    SaveProgress();
    return true;
  }
  QFASSERT(pEpisode->GetSeries(), "Episode without a series");
  QFASSERTF(IsSeriesIndex(SeriesIndex), "Invalid series index %d", SeriesIndex);
  tEpisodeProgression* pRecord = EpisodeRecord(pEpisode);
  // The record comes from the episode's own series while the quest score and the card count use
  // SeriesIndex, so both have to be valid before anything is written.
  if (!pEpisode->GetSeries() || !IsSeriesIndex(SeriesIndex) || !pRecord) return false;
  // Scores count correct answers of a quiz's ten questions; the piece table
  // and the saved fields hold no more.
  Score = std::clamp(Score, 0, tEpisodeProgression::MAX_QUIZ_SCORE);
  // The attempt and its score are noted before the comparison with the best, so that a worse try
  // is remembered as well.
  pRecord->m_QuizAttempted = true;
  pRecord->m_QuizScoreLastAttempt = static_cast<int16_t>(Score);
  // Everything below pays for an improvement, so an equal score must stop here. Repeating a 7
  // would otherwise run through the rewards again.
  if (pRecord->m_QuizScore >= Score) return false;

  // Has to run before m_QuizScore is overwritten, since the gain is measured against the old best.
  // Difficulty is passed twice because a quest's leaderboard column is the difficulty as well.
  CalculateSeriesScore(pEpisode, SeriesIndex, Score, Difficulty, Difficulty);

  // The table is read up to index 9, so a score of 10 earns the same number of pieces as a 9.
  const int32_t Pieces = PIECES_BY_SCORE[std::min(Score, 9)];
  // Starts at the pieces already earned, so that a better score hands out just the difference.
  // With 1 piece held and 3 due, slots 1 and 2 are unlocked. The lower bound of 0 keeps a negative
  // count from becoming a slot.
  for (int32_t Slot = std::max(pRecord->m_NumPieces, 0); Slot < Pieces; ++Slot) {
    const tDBEpisode::tPuzzlePiece* pPiece = pEpisode->GetPuzzlePieceByIndex(Slot);
    const tDBPuzzle* pPuzzle = pPiece ? pPiece->m_pPuzzle : nullptr;
    const tDBSeries* pPuzzleSeries = pPuzzle ? m_pPackage->GetSeriesByID(pPuzzle->GetSeriesID()) : nullptr;
    if (pPuzzleSeries) {
      QFDebug_Printf("Unlocking a piece of jigsaw %d of series %d.\n", pPuzzle->GetProgressionIndex(),
                     pPuzzleSeries->GetIndex());
      if (JigsawLogic* pJigsaw = JigsawManager::GetJigsaw(pPuzzle->GetProgressionIndex(), pPuzzleSeries->GetIndex(),
                                                          false))
        pJigsaw->UnlockAPiece();
    }
    EnqueueEvent(JigsawPieceUnlocked, pPiece);
  }
  // Pieces is the total for the score, not an increment, so it is stored rather than added.
  pRecord->m_NumPieces = Pieces;

  pRecord->m_QuizScore = static_cast<int16_t>(Score);
  // Zero stands for no score yet, so the field takes the first score above 0 and keeps it from
  // then on.
  if (pRecord->m_QuizScoreFirstAttempt == 0) pRecord->m_QuizScoreFirstAttempt = static_cast<int16_t>(Score);
  // The percentage is summed from the stored best scores, so the new one must be in the record
  // before the next series is looked for.
  QueueNextSeries();

  if (Score == tEpisodeProgression::MAX_QUIZ_SCORE) {
    tSeriesProgression& rSeries = m_Profile.m_Series[SeriesIndex];
    // An episode comes here once, as a best of 10 cannot be beaten. Two episodes with full marks
    // earn one card: the first leaves the count at 1, the second reaches 2, unlocks the card and
    // starts again from 0.
    if (++rSeries.m_Cards >= 2) {
      UnlockNextZanticCard(pEpisode->GetSeries());
      rSeries.m_Cards = 0;
    }
  }
  SaveProgress();
  return true;
}

// For a quest the square of the gain is added to the series' score, so one large step pays more
// than several small ones: from 3 to 8 adds 25, while 3 to 5 and then 5 to 8 adds 4 and 9. Without
// an episode nothing is added and the call goes straight to the leaderboards.
void tProgression::CalculateSeriesScore(const tDBEpisode* pEpisode, int32_t SeriesIndex, int32_t Score,
                                        int32_t Difficulty, int32_t Column) {
  if (pEpisode) {
    const tEpisodeProgression* pRecord = EpisodeRecord(pEpisode);
    const int64_t Gain = pRecord ? int64_t{Score} - pRecord->m_QuizScore : 0;
    if (Gain >= 1 && IsSeriesIndex(SeriesIndex)) {
      int32_t& rQuestScore = m_Profile.m_Series[SeriesIndex].m_QuestScore;
      // The square is taken in 64 bits and the sum saturates, so a very high total stays at its
      // limit rather than wrapping.
      rQuestScore = DBSaturate::Add(rQuestScore, Gain * Gain);
    }
  }
  UploadSeriesScore(SeriesIndex, Difficulty, Column, pEpisode == nullptr);
}

// Enters a result in the local table and starts the online upload. The score is fetched here, from
// the score widget in quiz mode and from the record for a quest, so the quest score must be up to
// date before the call.
void tProgression::UploadSeriesScore(int32_t SeriesIndex, int32_t Difficulty, int32_t Column, bool bQuizMode) {
  int32_t Score = 0;
  const tDBSeries* pSeries = nullptr;
  if (bQuizMode) {
    tGameSession* pSession = tGameSession::Get();
    // Nothing to enter without a team that played.
    if (pSession->GetNumParticipatingTeams() == 0) return;
    const tGameSessionTeam* pTeam = pSession->GetParticipatingTeam(0);
    QFASSERT(pTeam->GetCount() <= 1, "Score should not be set for multiplayer games");
    Score = tScreenScoreWidget::GetScore(pTeam->GetIndex());
    // A quiz over every series belongs to no single one, and the pointer stays null for it.
    if (SeriesIndex != ALL_SERIES) pSeries = m_pPackage->GetSeries(SeriesIndex);
  } else {
    if (!IsSeriesIndex(SeriesIndex)) return;
    // A quest enters the series' accumulated score, not the result of the quiz just played.
    Score = m_Profile.m_Series[SeriesIndex].m_QuestScore;
  }
  const tProfile* pProfile = tOrbianSaveSystem::Get()->GetActiveProfile();
  // A quest's column is the profile's age group: a player who never chose
  // one has no column in the local tables, and the entry is left out rather
  // than refused with a report in the middle of the results.
  const bool bHasColumn = Column >= 0 && Column < tScreenLeaderboard::NUM_COLUMNS;
  if (pProfile && bHasColumn)
    tScreenLeaderboard::RegisterLocalScore(SeriesIndex, Column, pProfile->GetPlayerName(), Score, Difficulty,
                                           !bQuizMode);
  // The upload does not depend on the local entry: it is started also when there is no active
  // profile or the column lies outside the local tables.
  tOnlineLeaderboards::StartUpload(pSeries, Column, Score, !bQuizMode);
}

// Records that the episode was played, whatever the result. The completed and attempted sets are
// left to their own methods.
void tProgression::EpisodePlayed(const tDBEpisode* pEpisode) {
  tSeriesProgression* pSeries = pEpisode ? SeriesRecord(pEpisode->GetSeries()) : nullptr;
  if (!pSeries) return;
  pSeries->m_EpisodePlayed |= ProgressionBit(pEpisode->GetProgressionIndex());
  SaveProgress();
}

// Exactly 7 correct answers open one further episode, 8 or more open two, and fewer leave the
// episode uncompleted. The result code tells the caller which condition failed: no series record,
// too few answers or an unsolved clue.
int32_t tProgression::EpisodeCompleted(const tDBEpisode* pEpisode, int32_t CorrectAnswers) {
  tSeriesProgression* pSeries = pEpisode ? SeriesRecord(pEpisode->GetSeries()) : nullptr;
  if (!pSeries) return EPISODE_INVALID;
  const int32_t ToUnlock = CorrectAnswers == 7 ? 1 : CorrectAnswers >= 8 ? 2 : 0;
  if (ToUnlock == 0) return EPISODE_TOO_FEW_CORRECT;
  // An episode without a clue passes. With one, the clue has to be solved first, so
  // CrypticClueCompleted must be called before this for the episode to count.
  if (pEpisode->GetCrypticClue() && !IsCrypticClueCompleted(pEpisode->GetCrypticClue()))
    return EPISODE_CLUE_UNSOLVED;

  const uint32_t Bit = ProgressionBit(pEpisode->GetProgressionIndex());
  pSeries->m_EpisodeCompleted |= Bit;
  // A completed episode is also marked unlocked, so the two sets agree even if it was reached
  // without being unlocked first.
  pSeries->m_EpisodeUnlocked |= Bit;
  // After the episode is marked, so that completing the last one counts.
  GameCompletedEvent(true);
  // The check reads the best quiz scores too, so SetQuizScore has to store the score before this
  // method is called if the last full mark is to count.
  GameCompletedEvent(false);

  // Asks for a save when at least one episode was newly opened. Completing the same episode again,
  // with its list already open, requests none here.
  if (UnlockListedEpisodes(pEpisode, *pSeries, ToUnlock) > 0) SaveProgress();
  return EPISODE_COMPLETED;
}

// Walks the episode's unlock list in order until Count locked ones have been opened. Those already
// open do not use up the count: with A open in the list A, B, C and a count of 2, B and C are
// opened. Returns how many were new.
int32_t tProgression::UnlockListedEpisodes(const tDBEpisode* pEpisode, tSeriesProgression& rSeries, int32_t Count) {
  int32_t Unlocked = 0;
  for (int32_t u = 0; u < pEpisode->GetUnlockEpisodeCount() && Unlocked < Count; ++u) {
    const int32_t ID = pEpisode->GetUnlockEpisode(u);
    const tDBEpisode* pUnlock = m_pPackage->GetEpisodeByID(ID);
    QFASSERTF(pUnlock, "Episode %d unlocks episode %d, which does not exist", pEpisode->GetEpisodeID(), ID);
    if (!pUnlock) continue;
    const char* pName = pUnlock->GetName();
    QFDebug_Printf("Unlocking Episode: %s.\n", pName ? pName : "");
    const uint32_t UnlockBit = ProgressionBit(pUnlock->GetProgressionIndex());
    // The bit is looked up in the record of the completed episode's series, so the listed episodes
    // are taken to belong to that same series.
    if (!(rSeries.m_EpisodeUnlocked & UnlockBit)) {
      EnqueueEvent(EpisodeUnlocked, pUnlock);
      rSeries.m_EpisodeUnlocked |= UnlockBit;
      ++Unlocked;
    }
  }
  return Unlocked;
}

// The variant that knows the earlier score. It uses the same limits of 7 and 8 but demands an
// improvement, so going from 7 to 8 can open further episodes while a second 8 cannot.
int32_t tProgression::EpisodeCompleted(const tDBEpisode* pEpisode, int32_t Score, int32_t PreviousScore) {
  // Only the profile's 32 series records exist: an episode of a series
  // outside them has nothing to mark.
  tSeriesProgression* pSeries = pEpisode ? SeriesRecord(pEpisode->GetSeries()) : nullptr;
  if (!pSeries) return EPISODE_INVALID;
  const uint32_t Bit = ProgressionBit(pEpisode->GetProgressionIndex());
  // Set ahead of the tests below, so a failed try still counts as an attempt.
  pSeries->m_EpisodeAttempted |= Bit;
  // Only a better score than before unlocks anything.
  if (Score <= PreviousScore) return EPISODE_TOO_FEW_CORRECT;
  const int32_t ToUnlock = Score == 7 ? 1 : Score > 7 ? 2 : 0;
  if (ToUnlock == 0) return EPISODE_TOO_FEW_CORRECT;
  if (pEpisode->GetCrypticClue() && !IsCrypticClueCompleted(pEpisode->GetCrypticClue()))
    return EPISODE_CLUE_UNSOLVED;

  pSeries->m_EpisodeCompleted |= Bit;
  pSeries->m_EpisodeUnlocked |= Bit;
  GameCompletedEvent(true);
  GameCompletedEvent(false);
  // The profile's percentage, the award rules and an autosave request
  // without the warning's force.
  if (UnlockListedEpisodes(pEpisode, *pSeries, ToUnlock) > 0) SaveProgress();
  return EPISODE_COMPLETED;
}

// Marks the attempt by itself and asks for a save, for a caller that has no score to report.
void tProgression::EpisodeAttempted(const tDBEpisode* pEpisode) {
  tSeriesProgression* pSeries = pEpisode ? SeriesRecord(pEpisode->GetSeries()) : nullptr;
  if (!pSeries) return;
  pSeries->m_EpisodeAttempted |= ProgressionBit(pEpisode->GetProgressionIndex());
  SaveProgress();
}

bool tProgression::CrypticClueCompleted(const tDBCrypticClue* pClue) {
  const tDBEpisode* pEpisode = pClue ? pClue->GetEpisode() : nullptr;
  tEpisodeProgression* pRecord = EpisodeRecord(pEpisode);
  if (!pRecord) return false;
  // The event and the count belong to the first solution only. Solving the clue again still
  // returns true and asks for a save, but adds nothing.
  if (!pRecord->m_CrypticClueCompleted) {
    // The qualification is needed: inside this class the plain name means this method, not the
    // event type.
    EnqueueEvent(tDBPackage::CrypticClueCompleted, pClue);
    if (pEpisode->GetCrypticClue()) m_Profile.m_DecryptedCount = DBSaturate::Add(m_Profile.m_DecryptedCount, 1);
  }
  pRecord->m_CrypticClueCompleted = true;
  SaveProgress();
  return true;
}

// Returns true only if the series was locked before. That keeps the count of unlocked series and
// the choice of the first one from changing when the call is repeated.
bool tProgression::UnlockSeries(const tDBSeries* pSeries) {
  if (!SeriesRecord(pSeries)) return false;
  const int32_t Index = pSeries->GetIndex();
  if (m_Profile.m_SeriesUnlocked & ProgressionBit(Index)) return false;
  m_Profile.m_SeriesUnlocked |= ProgressionBit(Index);
  UnlockSliderPuzzleStarter(pSeries);
  // The roots of the series' unlock chains: no episode of the series lists them.
  tSeriesProgression& rSeries = m_Profile.m_Series[Index];
  for (int32_t e = 0; e < pSeries->GetEpisodeCount(); ++e) {
    const tDBEpisode* pEpisode = pSeries->GetEpisode(e);
    // Without an open root nothing in the series could be started, since other episodes are opened
    // by completing one that lists them.
    if (pEpisode && !pEpisode->HasParent()) rSeries.m_EpisodeUnlocked |= ProgressionBit(pEpisode->GetProgressionIndex());
  }
  // Set once, by the first series unlocked. It selects the row of NEXT_SERIES from which the later
  // ones are offered.
  if (m_Profile.m_FirstSeriesUnlocked == -1) m_Profile.m_FirstSeriesUnlocked = static_cast<int8_t>(Index);
  SaveProgress();
  // The count is a signed byte, so it stops at its maximum instead of turning negative.
  if (m_Profile.m_NumSeriesUnlocked < INT8_MAX) ++m_Profile.m_NumSeriesUnlocked;
  return true;
}

// Returns the index of the next series on offer, or -1 if the percentage is too low or nothing is
// left to offer. With one series unlocked and series 2 chosen first, the percentage must reach
// SERIES_THRESHOLDS[0], and the answer is NEXT_SERIES[2][0].
int32_t tProgression::GetNextSeriesToUnlock() const {
  const int32_t Percent = std::max(GetProfilePercentComplete(), s_DebugPercentComplete);
  const int32_t Unlocked = m_Profile.m_NumSeriesUnlocked;
  const int32_t First = m_Profile.m_FirstSeriesUnlocked;
  // Both come from the saved game, and the development unlocks count every
  // series: outside the tables there is no next series.
  if (Unlocked < 1 || Unlocked > 4 || First < 0 || First > 4) return -1;
  if (Percent < SERIES_THRESHOLDS[Unlocked - 1]) return -1;
  return NEXT_SERIES[First][Unlocked - 1];
}

namespace {
// Quest completion from the summed scores of Episodes episodes: a total
// short of full marks never shows 100.
int32_t PercentOf(int64_t Sum, int32_t Episodes) {
  // Without episodes there is nothing to divide by, and the percentage is 0.
  if (Episodes <= 0) return 0;
  const int64_t Full = int64_t{Episodes} * tEpisodeProgression::MAX_QUIZ_SCORE;
  // Multiplies before dividing and rounds down: a sum of 29 over 3 episodes is 2900 / 30, which
  // gives 96.
  const int64_t Percent = Sum * 100 / Full;
  return Percent == 100 && Sum < Full ? 99 : static_cast<int32_t>(Percent);
}
}  // namespace

// Counts each episode of the package, downloaded or not. One without a record lowers the sum by 1,
// because GetQuizScore returns -1 for it.
int32_t tProgression::GetPercentComplete() const {
  const int32_t Episodes = m_pPackage->GetEpisodeCount();
  int64_t Sum = 0;
  for (int32_t i = 0; i < Episodes; ++i) Sum += GetQuizScore(m_pPackage->GetEpisodeByIndex(i));
  return PercentOf(Sum, Episodes);
}

int32_t tProgression::GetPercentComplete(bool bStandard) const {
  int32_t Episodes = 0;
  int64_t Sum = 0;
  for (int32_t i = 0; i < m_pPackage->GetEpisodeCount(); ++i) {
    const tDBEpisode* pEpisode = m_pPackage->GetEpisodeByIndex(i);
    // Standard episodes have a DLC value of 0 and downloaded ones a value above 0. A negative
    // value belongs to neither group here.
    if (!pEpisode || (bStandard ? pEpisode->GetDLC() != 0 : pEpisode->GetDLC() <= 0)) continue;
    ++Episodes;
    // -1 for an episode without its series record.
    Sum += GetQuizScore(pEpisode);
  }
  return PercentOf(Sum, Episodes);
}

// A release build measures standard episodes alone, so downloaded content cannot lower the
// percentage. Other builds measure all of them, so the series thresholds can be met at different
// points in the two.
int32_t tProgression::GetProfilePercentComplete() const {
#if ORBIAN_RELEASE_BUILD
  return GetPercentComplete(true);
#else
  return GetPercentComplete();
#endif
}

// Returns false for a puzzle without a series record and for a slide puzzle that was already
// completed. In the other cases it returns true, even if the record did not change.
bool tProgression::PuzzleCompleted(const tDBPuzzle* pPuzzle) {
  tSeriesProgression* pSeries = PuzzleSeriesRecord(pPuzzle);
  if (!pSeries) return false;
  const uint32_t Bit = ProgressionBit(pPuzzle->GetProgressionIndex());
  switch (pPuzzle->GetType()) {
    case Squares:
      pSeries->m_SquaresPuzzleCompleted |= Bit;
      SaveProgress();
      return true;
    case Jigsaw:
      // m_JigsawLevel is the highest level completed in the series. A jigsaw at or below it leaves
      // the record as it is: with level 3 stored, completing a level 2 jigsaw changes nothing.
      if (pPuzzle->GetLevel() > pSeries->m_JigsawLevel) {
        pSeries->m_JigsawPuzzleCompleted |= Bit;
        pSeries->m_JigsawLevel = pPuzzle->GetLevel();
        SaveProgress();
      }
      return true;
    case SlidePuzzle:
      if (pSeries->m_SliderPuzzleCompleted & Bit) return false;
      pSeries->m_SliderPuzzleCompleted |= Bit;
      SaveProgress();
      return true;
    default:
      return true;
  }
}

// Queues its event on each call without looking at the bit, so the caller decides whether the
// unlock is new.
void tProgression::SlidePuzzleUnlocked(const tDBPuzzle* pPuzzle) {
  tSeriesProgression* pSeries = PuzzleSeriesRecord(pPuzzle);
  if (!pSeries) return;
  pSeries->m_SliderPuzzleUnlocked |= ProgressionBit(pPuzzle->GetProgressionIndex());
  EnqueueEvent(PuzzleUnlocked, pPuzzle);
  SaveProgress();
}

// Unlike the slide puzzle this queues no event; the bit and the save request are all it leaves
// behind.
void tProgression::SquarePuzzleUnlocked(const tDBPuzzle* pPuzzle) {
  tSeriesProgression* pSeries = PuzzleSeriesRecord(pPuzzle);
  if (!pSeries) return;
  pSeries->m_SquaresPuzzleUnlocked |= ProgressionBit(pPuzzle->GetProgressionIndex());
  SaveProgress();
}

void tProgression::UnlockSliderPuzzleStarter(const tDBSeries* pSeries) {
  tSeriesProgression* pRecord = SeriesRecord(pSeries);
  if (!pRecord) return;
  bool bAny = false;
  // Runs until GetPuzzle returns null and opens each slide puzzle on the way. No events are
  // queued, as these come with the series.
  for (int32_t n = 0; const tDBPuzzle* pPuzzle = pSeries->GetPuzzle(n, SlidePuzzle); ++n) {
    pRecord->m_SliderPuzzleUnlocked |= ProgressionBit(pPuzzle->GetProgressionIndex());
    bAny = true;
  }
  if (bAny) SaveProgress();
}

// Opens the lowest card still locked: with cards 0 to 2 held, card 3 is next. If the series has
// all its cards, nothing is changed, announced or saved.
void tProgression::UnlockNextZanticCard(const tDBSeries* pSeries) {
  if (!SeriesRecord(pSeries)) return;
  uint32_t& rCards = m_Profile.m_Zantic.m_Unlocked[pSeries->GetIndex()];
  for (int32_t Card = 0; Card < CARDS_PER_SERIES; ++Card) {
    if (rCards & ProgressionBit(Card)) continue;
    rCards |= ProgressionBit(Card);
    m_Profile.m_Zantic.m_NumUnlockedDuringPlay = DBSaturate::Add(m_Profile.m_Zantic.m_NumUnlockedDuringPlay, 1);
    EnqueueEvent(ZanticCardUnlocked, nullptr);
    SaveProgress();
    return;
  }
}

// Starter cards are given, not earned: they raise no event and are left out of
// m_NumUnlockedDuringPlay. No save is requested here, and running it twice sets the same bits
// again.
void tProgression::UnlockZanticStarterCards() {
  for (int32_t s = 0; s < m_pPackage->GetSeriesCount(); ++s) {
    const tDBSeries* pSeries = m_pPackage->GetSeries(s);
    if (!SeriesRecord(pSeries)) continue;
    for (int32_t f = 0; f < pSeries->GetFactFileCount(); ++f) {
      const tDBSeries::tSeriesFactFile* pEntry = pSeries->GetFactFile(f);
      if (pEntry && pEntry->m_StarterPuzzle)
        m_Profile.m_Zantic.m_Unlocked[pSeries->GetIndex()] |= ProgressionBit(pEntry->m_ProgressionIndex);
    }
  }
}

void tProgression::EarntFastestPuzzle() {
  m_Profile.m_EarntFastestPuzzle = true;
  SaveProgress();
}

// Returns true just for the call that sets the award, so a caller can tell a new one from one
// already held. An ID outside the table is refused, and no save is requested.
bool tProgression::AchievementUnlock(int32_t, int32_t AwardID) {
  if (AwardID < 0 || AwardID >= tProfileProgression::MAX_ACHIEVEMENTS) return false;
  if (m_Profile.m_AchievementsCompleted[AwardID]) return false;
  m_Profile.m_AchievementsCompleted[AwardID] = true;
  return true;
}

// Opens downloaded episodes listed by episodes that were completed earlier, perhaps before the
// download was there. It applies no limit of one or two, and since bits already set are skipped,
// running it again queues nothing twice.
void tProgression::CheckDLCEpisodesAreUnlocked() {
  for (int32_t i = 0; i < m_pPackage->GetEpisodeCount(); ++i) {
    const tDBEpisode* pEpisode = m_pPackage->GetEpisodeByIndex(i);
    tSeriesProgression* pSeries = pEpisode ? SeriesRecord(pEpisode->GetSeries()) : nullptr;
    if (!pSeries || !IsEpisodeCompleted(pEpisode)) continue;
    for (int32_t u = 0; u < pEpisode->GetUnlockEpisodeCount(); ++u) {
      const tDBEpisode* pUnlock = m_pPackage->GetEpisodeByID(pEpisode->GetUnlockEpisode(u));
      if (!pUnlock || !pUnlock->GetDLC()) continue;
      const uint32_t Bit = ProgressionBit(pUnlock->GetProgressionIndex());
      if (pSeries->m_EpisodeUnlocked & Bit) continue;
      pSeries->m_EpisodeUnlocked |= Bit;
      const char* pName = pUnlock->GetName();
      QFDebug_Printf("Unlocking downloaded episode: %s.\n", pName ? pName : "");
      EnqueueEvent(EpisodeUnlocked, pUnlock);
    }
  }
}

void tProgression::GameCompletedEvent(bool bDLC) {
  bool bAny = false;
  for (int32_t i = 0; i < m_pPackage->GetEpisodeCount(); ++i) {
    const tDBEpisode* pEpisode = m_pPackage->GetEpisodeByIndex(i);
    // An episode without a series record is passed over, since it could never be marked completed
    // and would block the event for good.
    if (!pEpisode || !SeriesRecord(pEpisode->GetSeries()) || (pEpisode->GetDLC() != 0) != bDLC) continue;
    bAny = true;
    // Being completed is not enough: a single episode below 10 holds the event back.
    if (!IsEpisodeCompleted(pEpisode) || GetQuizScore(pEpisode) < tEpisodeProgression::MAX_QUIZ_SCORE) return;
  }
  // A kind without episodes is never completed: this console never receives
  // downloaded ones.
  if (!bAny) return;
  bool& rCompleted = bDLC ? m_Profile.m_CompletedDLC : m_Profile.m_CompletedStandard;
  if (rCompleted) return;
  // Set before the save and the event, so that the flag is part of what is saved and later calls
  // stop at the test above.
  rCompleted = true;
  SaveProgress();
  EnqueueEvent(GameCompleted, nullptr);
}

// Calling this again while the clock runs moves the start to now and drops the part of a minute
// gathered so far.
void tProgression::StartPlayTime() {
  m_StartPlayTime = QFSys_GetTime();
  m_InPlay = true;
}

void tProgression::StopPlayTime() {
  m_StartPlayTime = 0;
  m_InPlay = false;
}

void tProgression::UpdatePlayTime() {
  if (!m_InPlay) return;
  // Unsigned: the clock wraps every 49 days.
  if (QFSys_GetTime() - m_StartPlayTime <= PLAY_MINUTE_MS) return;
  // Moves the start by one minute rather than to the current time, so the remainder counts towards
  // the next. Started at 1000 and checked at 61500, the start becomes 61000 and 500 ms are kept.
  // After a long gap, later calls catch up one minute at a time.
  m_StartPlayTime += PLAY_MINUTE_MS;
  if (tProfile* pProfile = tOrbianSaveSystem::Get()->GetActiveProfile()) pProfile->IncrementPlayMinutes();
}

// Takes the first free slot. With all slots taken the event is dropped without notice, though the
// unlock itself is already in the record. If an earlier slot has been freed, a newer event can
// stand before an older one.
void tProgression::EnqueueEvent(tUnlockEventType Type, tUnlockEventData Data) {
  // A free slot is one of type Nothing: such an event would be lost.
  if (Type == Nothing) return;
  for (tUnlockEvent& rEvent : m_Event) {
    if (rEvent.m_Type != Nothing) continue;
    rEvent.m_Type = Type;
    rEvent.m_Data = Data;
    ++m_NumEvents;
    return;
  }
}

// Null means just that n is out of range. A free slot is returned too, with type Nothing, so the
// type has to be checked. The pointer leads into the queue itself, and changes made through it are
// changes to the queue.
tDBPackage::tUnlockEvent* tProgression::PeekEvent(int32_t n) {
  return n >= 0 && n < MAX_EVENTS ? &m_Event[n] : nullptr;
}

void tProgression::ClearEvents() {
  // Relies on a default-made event having the type Nothing, which is what marks a slot as free.
  for (tUnlockEvent& rEvent : m_Event) rEvent = tUnlockEvent();
  m_NumEvents = 0;
}

// Sets the bits of the series' fact files directly, so no event is queued and the count of cards
// won in play stays as it was.
void tProgression::UnlockAllZanticByCheating(const tDBSeries* pSeries) {
  if (!SeriesRecord(pSeries)) return;
  for (int32_t f = 0; f < pSeries->GetFactFileCount(); ++f)
    if (const tDBSeries::tSeriesFactFile* pEntry = pSeries->GetFactFile(f))
      m_Profile.m_Zantic.m_Unlocked[pSeries->GetIndex()] |= ProgressionBit(pEntry->m_ProgressionIndex);
}

void tProgression::UnlockAllEpisodesByCheating(const tDBSeries* pSeries) {
  if (!SeriesRecord(pSeries)) return;
  // Goes first so that the series is also counted and can become the first one chosen; setting the
  // episode bits alone would leave it locked.
  UnlockSeries(pSeries);
  tSeriesProgression& rSeries = m_Profile.m_Series[pSeries->GetIndex()];
  // Fills all 32 bits, including those without an episode. Quiz scores are not touched, so neither
  // the percentage nor the completed game follows from this.
  rSeries.m_EpisodeUnlocked = ~0u;
  rSeries.m_EpisodeCompleted = ~0u;
  for (int32_t e = 0; e < pSeries->GetEpisodeCount(); ++e)
    if (tEpisodeProgression* pRecord = EpisodeRecord(pSeries->GetEpisode(e))) pRecord->m_CrypticClueCompleted = true;
}

void tProgression::UnlockAllPuzzlesByCheating(const tDBSeries* pSeries) {
  tSeriesProgression* pRecord = SeriesRecord(pSeries);
  if (!pRecord) return;
  pRecord->m_SliderPuzzleUnlocked = pRecord->m_SliderPuzzleCompleted = ~0u;
  pRecord->m_SquaresPuzzleUnlocked = pRecord->m_SquaresPuzzleCompleted = ~0u;
  pRecord->m_JigsawPuzzleCompleted = ~0u;
  // Afterwards PuzzleCompleted records a jigsaw of this series only if its level is above 99.
  pRecord->m_JigsawLevel = 99;
  tScreenPuzzleSelect::UnlockPuzzles();
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------
bool tProgression::IsSeriesUnlocked(const tDBSeries* pSeries) const {
  return pSeries && (m_Profile.m_SeriesUnlocked & ProgressionBit(pSeries->GetIndex()));
}

namespace {
// The bit of an episode in one of its series record's sets.
bool EpisodeBitSet(const tSeriesProgression* pSeries, const tDBEpisode* pEpisode,
                   uint32_t tSeriesProgression::*pSet) {
  // The null test comes first, so callers can pass the result of SeriesRecord unchecked; without a
  // record the answer is false.
  return pSeries && (pSeries->*pSet & ProgressionBit(pEpisode->GetProgressionIndex()));
}
bool PuzzleBitSet(const tSeriesProgression* pSeries, const tDBPuzzle* pPuzzle, uint32_t tSeriesProgression::*pSet) {
  // A null puzzle is covered as well: PuzzleSeriesRecord returns null for it, and the puzzle is
  // then not read.
  return pSeries && (pSeries->*pSet & ProgressionBit(pPuzzle->GetProgressionIndex()));
}
}  // namespace

bool tProgression::IsEpisodeUnlocked(const tDBEpisode* pEpisode) const {
  return pEpisode && EpisodeBitSet(SeriesRecord(pEpisode->GetSeries()), pEpisode, &tSeriesProgression::m_EpisodeUnlocked);
}

bool tProgression::IsEpisodeCompleted(const tDBEpisode* pEpisode) const {
  return pEpisode &&
         EpisodeBitSet(SeriesRecord(pEpisode->GetSeries()), pEpisode, &tSeriesProgression::m_EpisodeCompleted);
}

bool tProgression::IsEpisodePlayed(const tDBEpisode* pEpisode) const {
  return pEpisode && EpisodeBitSet(SeriesRecord(pEpisode->GetSeries()), pEpisode, &tSeriesProgression::m_EpisodePlayed);
}

bool tProgression::IsSlidePuzzleUnlocked(const tDBPuzzle* pPuzzle) const {
  return PuzzleBitSet(PuzzleSeriesRecord(pPuzzle), pPuzzle, &tSeriesProgression::m_SliderPuzzleUnlocked);
}

bool tProgression::IsSlidePuzzleCompleted(const tDBPuzzle* pPuzzle) const {
  return PuzzleBitSet(PuzzleSeriesRecord(pPuzzle), pPuzzle, &tSeriesProgression::m_SliderPuzzleCompleted);
}

bool tProgression::IsSquarePuzzleUnlocked(const tDBPuzzle* pPuzzle) const {
  return PuzzleBitSet(PuzzleSeriesRecord(pPuzzle), pPuzzle, &tSeriesProgression::m_SquaresPuzzleUnlocked);
}

bool tProgression::IsSquaresPuzzleCompleted(const tDBPuzzle* pPuzzle) const {
  return PuzzleBitSet(PuzzleSeriesRecord(pPuzzle), pPuzzle, &tSeriesProgression::m_SquaresPuzzleCompleted);
}

bool tProgression::IsJigsawPuzzleCompleted(const tDBPuzzle* pPuzzle) const {
  return PuzzleBitSet(PuzzleSeriesRecord(pPuzzle), pPuzzle, &tSeriesProgression::m_JigsawPuzzleCompleted);
}

bool tProgression::IsZanticCardUnlocked(const tDBSeries* pSeries, const tDBSeriesFactFile* pEntry) const {
  return pEntry && IsZanticCardUnlocked(pSeries, pEntry->m_ProgressionIndex);
}

// Testing SeriesRecord first rules out a null series and an index outside the card array.
bool tProgression::IsZanticCardUnlocked(const tDBSeries* pSeries, int32_t ProgressionIndex) const {
  return SeriesRecord(pSeries) &&
         (m_Profile.m_Zantic.m_Unlocked[pSeries->GetIndex()] & ProgressionBit(ProgressionIndex));
}

bool tProgression::IsCrypticClueCompleted(const tDBCrypticClue* pClue) const {
  // No clue means nothing left to solve, so it counts as completed. A clue whose episode has no
  // record, on the other hand, counts as unsolved.
  if (!pClue) return true;
  const tEpisodeProgression* pRecord = EpisodeRecord(pClue->GetEpisode());
  return pRecord && pRecord->m_CrypticClueCompleted;
}

bool tProgression::GetIsQuizAttempted(const tDBEpisode* pEpisode) const {
  const tEpisodeProgression* pRecord = EpisodeRecord(pEpisode);
  return pRecord && pRecord->m_QuizAttempted;
}

int32_t tProgression::GetQuizScore(const tDBEpisode* pEpisode) const {
  return ScoreOf(pEpisode, &tEpisodeProgression::m_QuizScore);
}

int32_t tProgression::GetQuizScoreLastAttempt(const tDBEpisode* pEpisode) const {
  return ScoreOf(pEpisode, &tEpisodeProgression::m_QuizScoreLastAttempt);
}

int32_t tProgression::GetQuizScoreFirstAttempt(const tDBEpisode* pEpisode) const {
  return ScoreOf(pEpisode, &tEpisodeProgression::m_QuizScoreFirstAttempt);
}

// Shared by the three score queries, which differ only in the field they name. The -1 for a
// missing record differs from 0, which an episode without a scoring quiz also has.
int32_t tProgression::ScoreOf(const tDBEpisode* pEpisode, int16_t tEpisodeProgression::*pScore) const {
  const tEpisodeProgression* pRecord = EpisodeRecord(pEpisode);
  return pRecord ? pRecord->*pScore : -1;
}

int32_t tProgression::GetJigsawLevel(const tDBSeries* pSeries) const {
  const tSeriesProgression* pRecord = SeriesRecord(pSeries);
  return pRecord ? pRecord->m_JigsawLevel : -1;
}

// An ID outside the table reads as locked, the same range that AchievementUnlock accepts.
bool tProgression::IsAchievementUnlocked(int32_t AwardID) const {
  return AwardID >= 0 && AwardID < tProfileProgression::MAX_ACHIEVEMENTS &&
         m_Profile.m_AchievementsCompleted[AwardID];
}
