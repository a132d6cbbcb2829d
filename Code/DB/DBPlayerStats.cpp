// The progression's statistics for the award rules: the recorders that the
// quiz, the card game and the jigsaw call, and the counting queries that the
// award rules bind to their variables.
#include <strings.h>

#include "DB/DBRecords.h"
#include "DB/DBSaturate.h"
#include "Jigsaw/JigsawManager.h"
#include "MenuLib/MenuLib.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Screen/ScreenLeaderboard.h"
#include "Session/GameSession.h"

using tProgression = tDBPackage::tProgression;

namespace {
// Quiz lengths, the quiz's series index over every series and the ages.
constexpr int32_t LENGTH_SHORT = 0;
// The three lengths are compared one by one in SetQuizAchievementProgress, so a length outside 0
// to 2 sets no length flag and no best score there, though a game with several teams still adds to
// the games played.
constexpr int32_t LENGTH_MEDIUM = 1;
constexpr int32_t LENGTH_LONG = 2;
// Compared with the recorder's SeriesIndex, so it stands beside the indices of the single series
// and is not a series id to look up in the package.
constexpr int32_t ALL_SERIES = 4;
// The thresholds of the quiz statistics.
constexpr int32_t EASY_WIN_SCORE = 2500;
// Inclusive, as are the other two thresholds: a score of 2700 can become the best short score,
// 2699 cannot.
constexpr int32_t BEST_SHORT_MINIMUM = 2700;
constexpr int32_t LONG_HARD_MEGA_MINIMUM = 3200;
// The local leaderboard that an unknown series id reads.
constexpr int32_t UNKNOWN_SERIES_LEADERBOARD = 6;
// GetLeaderboardWinnerForSeries demands the player's name at the top of columns 0 to 2, so a
// larger number here makes that award harder to hold.
constexpr int32_t LEADERBOARD_COLUMNS = 3;
}  // namespace

// ---------------------------------------------------------------------------
// Recorders
// ---------------------------------------------------------------------------
tGuestProfileData* tProgression::GetGuestProfileData(const void* pPlayer) { return GetGuestProfileData(pPlayer, false); }

// Both parameters are ignored: every recorder writes to record 0 of the profile, whichever player
// it is given. The result is the address of a member and so never null, which is why the recorders
// dereference it without a test.
tGuestProfileData* tProgression::GetGuestProfileData(const void*, bool) { return &m_Profile.m_GuestProfile[0]; }

// The tests are independent, so one quiz can update several statistics. For example, a short child
// quiz with several teams, played as a team game and scoring 2800, sets m_bWonEasyQuiz, adds one
// game played and, if the stored best is 2750, raises it to 2800. The flags are only set here,
// never cleared, so a later quiz cannot take one back.
void tProgression::SetQuizAchievementProgress(const void* pPlayer, int32_t SeriesIndex, int32_t Length,
                                              int32_t Difficulty, int32_t Score, bool bMultiTeam, bool bTeamGame,
                                              bool bWinner) {
  tGuestProfileData& r = *GetGuestProfileData(pPlayer, true);
  if (Length == LENGTH_MEDIUM) r.m_bPlayedMediumQuiz = true;
  if (Length == LENGTH_LONG) r.m_bPlayedLongQuiz = true;
  if (Length == LENGTH_LONG && SeriesIndex == ALL_SERIES && bMultiTeam && bWinner) r.m_bWonLongMegaQuiz = true;
  if (Difficulty == tProfile::DIFFICULTY_CHILD && Length == LENGTH_SHORT && bMultiTeam && Score >= EASY_WIN_SCORE)
    r.m_bWonEasyQuiz = true;
  // Wins are counted inside the same branch as games, so a win with a single team adds to neither
  // number.
  if (bMultiTeam) {
    r.m_NumMPQuizGamesPlayed = DBSaturate::Add(r.m_NumMPQuizGamesPlayed, 1);
    if (bWinner) r.m_NumMPQuizGamesWon = DBSaturate::Add(r.m_NumMPQuizGamesWon, 1);
  }
  if (Length == LENGTH_SHORT && bMultiTeam && bTeamGame && Score >= BEST_SHORT_MINIMUM &&
      Score > r.m_BestMPShortQuizScore)
    r.m_BestMPShortQuizScore = Score;
  if (Length == LENGTH_LONG && Difficulty == tProfile::DIFFICULTY_ADULT && Score >= LONG_HARD_MEGA_MINIMUM &&
      SeriesIndex == ALL_SERIES)
    r.m_BestLongHardMegaQuizScore = Score;
  // One save after all the updates, so that the flags, the counts and the scores of a quiz are
  // stored together. It runs even if no test above held.
  SaveProgress();
}

void tProgression::WonZanticGame(const void* pPlayer, bool bPerfectGame) {
  tGuestProfileData& r = *GetGuestProfileData(pPlayer, true);
  if (bPerfectGame) r.m_bPerfectGameWon = true;
  r.m_NumZanticGamesWon = DBSaturate::Add(r.m_NumZanticGamesWon, 1);
  // Ends the losing streak that LostZanticGame builds. The streak is what GetNumZanticGamesLost
  // reports, while m_NumZanticGamesLost keeps its total.
  r.m_NumZanticGamesLostInARow = 0;
  SaveProgress();
}

void tProgression::ZanticTieBreakerWon(const void* pPlayer) {
  GetGuestProfileData(pPlayer, true)->m_bZanticTieBreakWon = true;
  SaveProgress();
}

void tProgression::LostZanticGame(const void* pPlayer) {
  tGuestProfileData& r = *GetGuestProfileData(pPlayer, true);
  r.m_NumZanticGamesLost = DBSaturate::Add(r.m_NumZanticGamesLost, 1);
  // Kept beside the total because only this number goes back to 0 at a win: after loss, loss, win,
  // loss the total has grown by 3 and the streak is 1.
  r.m_NumZanticGamesLostInARow = DBSaturate::Add(r.m_NumZanticGamesLostInARow, 1);
  SaveProgress();
}

void tProgression::CompletedMultiplayerJigsaw(const void* pPlayer) {
  // Without a player nothing is counted or saved. The test is needed here because
  // GetGuestProfileData hands out the first record for a null pointer too.
  if (!pPlayer) return;
  tGuestProfileData& r = *GetGuestProfileData(pPlayer, true);
  r.m_NumMPJigsawsCompleted = DBSaturate::Add(r.m_NumMPJigsawsCompleted, 1);
  SaveProgress();
}

void tProgression::FastAnswer(const void* pPlayer) {
  if (!pPlayer) return;
  tGuestProfileData& r = *GetGuestProfileData(pPlayer, true);
  // Must be read before the count is raised, or the first answer could no longer be told from
  // later ones. Later answers change the count in memory and reach the save only when something
  // else calls SaveProgress.
  const bool bFirst = r.m_NumFastAnswers == 0;
  r.m_NumFastAnswers = DBSaturate::Add(r.m_NumFastAnswers, 1);
  // Only the first fast answer can change an award's outcome on its own.
  if (bFirst) SaveProgress();
}

// ---------------------------------------------------------------------------
// Helpers of the queries
// ---------------------------------------------------------------------------
bool tProgression::IsProfilePlayer(int32_t Player) const {
  // The sign test keeps a negative player from matching if GetCurrentUser returns the same
  // negative number. The profile queries rely on this method to answer only for the current user.
  return Player >= 0 && Player == tMenuLib::GetCurrentUser(0);
}

const tGuestProfileData* tProgression::GuestOf(int32_t Player) const {
  // The player decides only whether there is a record, not which one: every participating gamer
  // gets record 0, the one the recorders write. A null result makes the guest queries return 0.
  return tGameSession::Get()->GetParticipatingGamerByQFInputIndex(Player) ? &m_Profile.m_GuestProfile[0] : nullptr;
}

// An episode counts only if it is completed and its quiz score is the maximum; completion alone is
// not enough. With bDLC set, episodes whose GetDLC is 0 or less are passed over; without it,
// standard and downloaded episodes both count. A null series ends the loop at once and gives 0, so
// callers can pass a failed lookup straight in.
int32_t tProgression::CountCompletedInSeries(const tDBSeries* pSeries, bool bDLC) const {
  int32_t Count = 0;
  for (int32_t e = 0; pSeries && e < pSeries->GetEpisodeCount(); ++e) {
    const tDBEpisode* pEpisode = pSeries->GetEpisode(e);
    if (bDLC && pEpisode->GetDLC() <= 0) continue;
    if (IsEpisodeCompleted(pEpisode) && GetQuizScore(pEpisode) == tEpisodeProgression::MAX_QUIZ_SCORE) ++Count;
  }
  return Count;
}

// Puzzles of a type in a series whose completed (or unlocked) bit is set.
int32_t tProgression::CountPuzzles(const tDBSeries* pSeries, int32_t PuzzleType, bool bUnlocked) const {
  // The test of the record is also the only guard before pSeries is dereferenced in the loop
  // below.
  const tSeriesProgression* pRecord = SeriesRecord(pSeries);
  if (!pRecord) return 0;
  const uint32_t* pSet = nullptr;
  // Unlocked sets exist here for squares and slider puzzles only. Any other type, jigsaws
  // included, leaves pSet null and counts as 0 when bUnlocked is set.
  if (bUnlocked)
    pSet = PuzzleType == Squares       ? &pRecord->m_SquaresPuzzleUnlocked
           : PuzzleType == SlidePuzzle ? &pRecord->m_SliderPuzzleUnlocked
                                       : nullptr;
  else
    pSet = CompletedSet(*pRecord, PuzzleType);
  if (!pSet) return 0;
  int32_t Count = 0;
  // GetPuzzle numbers the puzzles within the type and ends the loop with null. That number is not
  // the bit's position: the bit comes from the puzzle's own progression index.
  for (int32_t n = 0; const tDBPuzzle* pPuzzle = pSeries->GetPuzzle(n, static_cast<tDBPuzzleType>(PuzzleType)); ++n)
    if (*pSet & ProgressionBit(pPuzzle->GetProgressionIndex())) ++Count;
  return Count;
}

// ---------------------------------------------------------------------------
// Profile queries
// ---------------------------------------------------------------------------
int32_t tProgression::GetNumPuzzlesCompleted(int32_t Player, int32_t PuzzleType) const {
  if (!IsProfilePlayer(Player)) return 0;
  int64_t Count = 0;
  for (int32_t s = 0; s < m_pPackage->GetSeriesCount(); ++s)
    Count += CountPuzzles(m_pPackage->GetSeries(s), PuzzleType, false);
  // The series are summed in 64 bits and brought back to 32 only here, so the additions in the
  // loop cannot overflow.
  return DBSaturate::Add(0, Count);
}

int32_t tProgression::GetTotalNumPuzzlesCompleted(int32_t Player, int32_t) const {
  // Each call checks the player itself, so for anyone but the current user this is 0 + 0 + 0.
  // Widening the first operand makes both additions 64-bit.
  const int64_t Count = int64_t{GetNumPuzzlesCompleted(Player, Squares)} + GetNumPuzzlesCompleted(Player, SlidePuzzle) +
                        GetNumPuzzlesCompleted(Player, Jigsaw);
  return DBSaturate::Add(0, Count);
}

int32_t tProgression::GetCompletedJigsawsAtLevel(int32_t Player, int32_t Level) const {
  if (!IsProfilePlayer(Player)) return 0;
  int32_t Count = 0;
  for (int32_t s = 0; s < m_pPackage->GetSeriesCount(); ++s) {
    const tDBSeries* pSeries = m_pPackage->GetSeries(s);
    if (!pSeries) continue;
    // The level must match exactly: jigsaws of higher levels do not count towards a lower one.
    for (int32_t n = 0; const tDBPuzzle* pPuzzle = pSeries->GetPuzzle(n, Jigsaw); ++n)
      if (pPuzzle->GetLevel() == Level && IsJigsawPuzzleCompleted(pPuzzle)) ++Count;
  }
  return Count;
}

// A yes or no answer, not a count: 1 as soon as one played episode has a last attempt of 0. The
// played test comes first so that an episode never tried is not taken for a failed one.
int32_t tProgression::GetQuizFail(int32_t Player, int32_t) const {
  if (!IsProfilePlayer(Player)) return 0;
  for (int32_t i = 0; i < m_pPackage->GetEpisodeCount(); ++i) {
    const tDBEpisode* pEpisode = m_pPackage->GetEpisodeByIndex(i);
    if (IsEpisodePlayed(pEpisode) && GetQuizScoreLastAttempt(pEpisode) == 0) return 1;
  }
  return 0;
}

// Inherits the strict rule of CountCompletedInSeries: an episode completed with less than the
// maximum quiz score is not in this number.
int32_t tProgression::GetNumEpisodesCompleted(int32_t Player, int32_t) const {
  if (!IsProfilePlayer(Player)) return 0;
  int64_t Count = 0;
  for (int32_t s = 0; s < m_pPackage->GetSeriesCount(); ++s) Count += CountCompletedInSeries(m_pPackage->GetSeries(s));
  return DBSaturate::Add(0, Count);
}

int32_t tProgression::GetNumEpisodesCompletedInSeries(int32_t Player, int32_t SeriesID) const {
  return IsProfilePlayer(Player) ? CountCompletedInSeries(m_pPackage->GetSeriesByID(SeriesID)) : 0;
}

int32_t tProgression::GetNumEpisodesPlayedInSeries(int32_t Player, int32_t SeriesID) const {
  const tDBSeries* pSeries = m_pPackage->GetSeriesByID(SeriesID);
  if (!IsProfilePlayer(Player) || !pSeries) return 0;
  int32_t Count = 0;
  for (int32_t e = 0; e < pSeries->GetEpisodeCount(); ++e) {
    const tDBEpisode* pEpisode = pSeries->GetEpisode(e);
    // The release build counts the standard episodes only.
    if (ORBIAN_RELEASE_BUILD && pEpisode->GetDLC() > 0) continue;
    if (IsEpisodePlayed(pEpisode)) ++Count;
  }
  return Count;
}

// Counts series, not puzzles, and one completed slider is enough for a series. Three series with
// 3, 1 and 0 completed sliders give 2.
int32_t tProgression::GetNumSeriesWithSliderCompleted(int32_t Player, int32_t) const {
  if (!IsProfilePlayer(Player)) return 0;
  int32_t Count = 0;
  for (int32_t s = 0; s < m_pPackage->GetSeriesCount(); ++s)
    if (CountPuzzles(m_pPackage->GetSeries(s), SlidePuzzle, false) > 0) ++Count;
  return Count;
}

int32_t tProgression::GetEarntFastestPuzzle(int32_t Player, int32_t) const {
  return IsProfilePlayer(Player) && m_Profile.m_EarntFastestPuzzle ? 1 : 0;
}

// Looks at the first attempt alone, so reaching the maximum on a later try does not add to the
// count.
int32_t tProgression::GetNumFirstAttemptMaxScores(int32_t Player, int32_t) const {
  if (!IsProfilePlayer(Player)) return 0;
  int32_t Count = 0;
  for (int32_t i = 0; i < m_pPackage->GetEpisodeCount(); ++i)
    if (GetQuizScoreFirstAttempt(m_pPackage->GetEpisodeByIndex(i)) == tEpisodeProgression::MAX_QUIZ_SCORE) ++Count;
  return Count;
}

int32_t tProgression::GetUserPercentComplete(int32_t Player, int32_t) const {
  return IsProfilePlayer(Player) ? GetProfilePercentComplete() : 0;
}

int32_t tProgression::GetRemainingMissingPiecesForSeries(int32_t Player, int32_t SeriesID) const {
  // The parameter is a series id, as for every other variable of its kind:
  // the jigsaw manager counts by the series' index.
  const tDBSeries* pSeries = m_pPackage->GetSeriesByID(SeriesID);
  // The answer is -1 rather than 0 because 0 would read as a series with no pieces left to find.
  if (!IsProfilePlayer(Player) || !pSeries) return -1;
  return JigsawManager::NumJigsawsPiecesLeftForSeries(pSeries->GetIndex());
}

// Returns 1 only if no puzzle of the series is incomplete, whatever its type and whether
// downloaded or not; the first one that is not completed ends the search with 0. A puzzle whose
// type has no completed set also gives 0.
int32_t tProgression::GetPuzzlesCompleteInSeries(int32_t Player, int32_t SeriesID) const {
  const tDBSeries* pSeries = m_pPackage->GetSeriesByID(SeriesID);
  const tSeriesProgression* pRecord = SeriesRecord(pSeries);
  if (!IsProfilePlayer(Player) || !pRecord) return 0;
  for (int32_t p = 0; p < tDBSeries::MAX_PUZZLES; ++p) {
    const tDBPuzzle* pPuzzle = pSeries->GetPuzzleByIndex(p);
    // Slots can be empty, so a gap is skipped instead of ending the loop, unlike the walks with
    // GetPuzzle, which stop at the first null.
    if (!pPuzzle) continue;
    const uint32_t* pSet = CompletedSet(*pRecord, pPuzzle->GetType());
    if (!pSet || !(*pSet & ProgressionBit(pPuzzle->GetProgressionIndex()))) return 0;
  }
  return 1;
}

int32_t tProgression::GetNumDLCEpisodesPlayedInSeries(int32_t Player, int32_t SeriesID) const {
  const tDBSeries* pSeries = m_pPackage->GetSeriesByID(SeriesID);
  if (!IsProfilePlayer(Player) || !pSeries) return 0;
  int32_t Count = 0;
  for (int32_t e = 0; e < pSeries->GetEpisodeCount(); ++e) {
    const tDBEpisode* pEpisode = pSeries->GetEpisode(e);
    if (pEpisode->GetDLC() > 0 && IsEpisodePlayed(pEpisode)) ++Count;
  }
  return Count;
}

int32_t tProgression::GetNumDLCEpisodesCompletedInSeries(int32_t Player, int32_t SeriesID) const {
  return IsProfilePlayer(Player) ? CountCompletedInSeries(m_pPackage->GetSeriesByID(SeriesID), true) : 0;
}

int32_t tProgression::GetNumDLCEpisodesCompleted(int32_t Player, int32_t) const {
  if (!IsProfilePlayer(Player)) return 0;
  int64_t Count = 0;
  for (int32_t s = 0; s < m_pPackage->GetSeriesCount(); ++s)
    Count += CountCompletedInSeries(m_pPackage->GetSeries(s), true);
  return DBSaturate::Add(0, Count);
}

// Unlike GetPuzzlesCompleteInSeries, this looks only at downloaded jigsaws and squares puzzles.
// Sliders neither set bAny nor spoil the result, so a series whose only downloaded puzzles are
// sliders gives 0.
int32_t tProgression::GetDLCPuzzlesCompleteInSeries(int32_t Player, int32_t SeriesID) const {
  const tDBSeries* pSeries = m_pPackage->GetSeriesByID(SeriesID);
  const tSeriesProgression* pRecord = SeriesRecord(pSeries);
  if (!IsProfilePlayer(Player) || !pRecord) return 0;
  // A series without downloaded jigsaws or squares puzzles has not
  // completed them: the variable would otherwise hold for every series.
  bool bAny = false;
  for (int32_t p = 0; p < tDBSeries::MAX_PUZZLES; ++p) {
    const tDBPuzzle* pPuzzle = pSeries->GetPuzzleByIndex(p);
    if (!pPuzzle || !pPuzzle->GetDLC()) continue;
    const int32_t Type = pPuzzle->GetType();
    if (Type != Jigsaw && Type != Squares) continue;
    bAny = true;
    if (!(*CompletedSet(*pRecord, Type) & ProgressionBit(pPuzzle->GetProgressionIndex()))) return 0;
  }
  return bAny ? 1 : 0;
}

int32_t tProgression::GetUserCompleteInclDLC(int32_t Player, int32_t) const {
  if (!IsProfilePlayer(Player)) return 0;
  // All or nothing: both percentages must be exactly 100, so 100 and 99 give 0 and no value in
  // between is ever returned.
  return GetPercentComplete(true) == 100 && GetPercentComplete(false) == 100 ? 100 : 0;
}

int32_t tProgression::GetLeaderboardWinnerForSeries(int32_t Player, int32_t SeriesID) const {
  const tProfile* pProfile = tOrbianSaveSystem::Get()->GetActiveProfile();
  if (!IsProfilePlayer(Player) || !pProfile) return 0;
  const tDBSeries* pSeries = m_pPackage->GetSeriesByID(SeriesID);
  // An unknown series id is not refused here, as it is in the other series queries, but selects a
  // board of its own. A known id is turned into the series' index, which is what numbers the
  // boards.
  const int32_t Board = pSeries ? pSeries->GetIndex() : UNKNOWN_SERIES_LEADERBOARD;
  for (int32_t Column = 0; Column < LEADERBOARD_COLUMNS; ++Column) {
    const tScreenLeaderboard::tScores* pBest = tScreenLeaderboard::GetLocalScore(Board, 0, Column);
    // ASCII letters without regard to case (the program's locale is "C").
    if (!pBest || strcasecmp(pBest->szPlayerName, pProfile->GetPlayerName()) != 0) return 0;
  }
  return 1;
}

// Counts within the one series given, whereas GetNumSlidePuzzlesUnlocked ignores its second
// parameter and adds up every series.
int32_t tProgression::GetNumSquarePuzzlesUnlocked(int32_t Player, int32_t SeriesID) const {
  return IsProfilePlayer(Player) ? CountPuzzles(m_pPackage->GetSeriesByID(SeriesID), Squares, true) : 0;
}

int32_t tProgression::GetNumSlidePuzzlesUnlocked(int32_t Player, int32_t) const {
  if (!IsProfilePlayer(Player)) return 0;
  int32_t Count = 0;
  for (int32_t s = 0; s < m_pPackage->GetSeriesCount(); ++s)
    Count += CountPuzzles(m_pPackage->GetSeries(s), SlidePuzzle, true);
  return Count;
}

int32_t tProgression::GetNumZanticCardsUnlocked(int32_t Player, int32_t) const {
  return IsProfilePlayer(Player) ? m_Profile.m_Zantic.m_NumUnlockedDuringPlay : 0;
}

int32_t tProgression::GetDecryptedCount(int32_t Player, int32_t) const {
  return IsProfilePlayer(Player) ? m_Profile.m_DecryptedCount : 0;
}

// ---------------------------------------------------------------------------
// Guest queries: a participating gamer's record (always the first), 0 when
// the player has no gamer
// ---------------------------------------------------------------------------
#define ORBIAN_GUEST_QUERY(Name, Expression)                     \
  int32_t tProgression::Name(int32_t Player, int32_t) const {    \
    const tGuestProfileData* pGuest = GuestOf(Player);           \
    return pGuest ? static_cast<int32_t>(Expression) : 0;        \
  }

// The expression names the macro's local pGuest and is evaluated only when that is not null, so it
// needs no test of its own. The cast turns the flags into 1 or 0, which lets flags and counts
// share one signature.
ORBIAN_GUEST_QUERY(GetNumMultiplayerQuizModeGamesWon, pGuest->m_NumMPQuizGamesWon)
ORBIAN_GUEST_QUERY(GetNumMultiplayerQuizModeGamesPlayed, pGuest->m_NumMPQuizGamesPlayed)
ORBIAN_GUEST_QUERY(GetNumFastAnswers, pGuest->m_NumFastAnswers)
ORBIAN_GUEST_QUERY(GetPlayedMediumQuiz, pGuest->m_bPlayedMediumQuiz)
ORBIAN_GUEST_QUERY(GetPlayedLongQuiz, pGuest->m_bPlayedLongQuiz)
ORBIAN_GUEST_QUERY(GetWonLongMegaQuiz, pGuest->m_bWonLongMegaQuiz)
ORBIAN_GUEST_QUERY(GetWonEasyQuiz, pGuest->m_bWonEasyQuiz)
ORBIAN_GUEST_QUERY(GetBestShortMultiplayerQuizScore, pGuest->m_BestMPShortQuizScore)
ORBIAN_GUEST_QUERY(GetBestLongHardMegaQuizScore, pGuest->m_BestLongHardMegaQuizScore)
ORBIAN_GUEST_QUERY(GetTieBreakerWon, pGuest->m_bZanticTieBreakWon)
ORBIAN_GUEST_QUERY(GetFullHouse, pGuest->m_bPerfectGameWon)
ORBIAN_GUEST_QUERY(GetNumZanticGamesWon, pGuest->m_NumZanticGamesWon)
// The games lost since the last win.
ORBIAN_GUEST_QUERY(GetNumZanticGamesLost, pGuest->m_NumZanticGamesLostInARow)
#undef ORBIAN_GUEST_QUERY

int32_t tProgression::GetNumMultiplayerJigsawCompleted(int32_t, int32_t) const {
  // The first record, whoever asks.
  return m_Profile.m_GuestProfile[0].m_NumMPJigsawsCompleted;
}
