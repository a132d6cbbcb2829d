// The progression's save chunk: arbitrary bytes, cut or zero-padded to the
// chunk's size (14,692 bytes, 14,820 in the release build), through the
// chunk's load, then every query of the
// progression and its statistics, the quest operations and the chunk's save
// over a small package.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "DB/DBRecords.h"
#include "FuzzProgressionPackage.h"

namespace {
// Built once, at the first input, and kept for the rest of the process, so the package and its
// progression outlive each call. m_DB is declared after m_Root and is therefore destroyed first,
// while the folder object still exists.
struct tFixture {
  TempFolder m_Root{"orbian-fuzz-progression"};
  tDBPackage m_DB;
  tFixture() {
    FuzzProgression_Start(m_Root, m_DB);
  }
};

// Being volatile, the sink makes every result count as used, so the optimiser cannot drop a query
// whose answer nobody looks at.
volatile int64_t s_Sink;
void Use(int64_t v) { s_Sink = s_Sink + v; }

// Runs twice per input: on the state as loaded, then on the state the quest operations leave.
// Answers are not compared with anything; the calls only have to return.
void Query(tDBPackage& DB) {
  tDBPackage::tProgression& P = DB.GetProgression();
  for (int32_t s = 0; s < DB.GetSeriesCount(); ++s) {
    const tDBSeries* pSeries = DB.GetSeries(s);
    Use(P.IsSeriesUnlocked(pSeries) + P.GetJigsawLevel(pSeries) + P.IsZanticCardUnlocked(pSeries, 2));
    for (int32_t f = 0; f < pSeries->GetFactFileCount(); ++f) Use(P.IsZanticCardUnlocked(pSeries, pSeries->GetFactFile(f)));
    // The bound is the fixed maximum, not a count taken from the series, and what GetPuzzleByIndex
    // returns is passed on without a null test.
    for (int32_t n = 0; n < tDBSeries::MAX_PUZZLES; ++n) {
      const tDBPuzzle* p = pSeries->GetPuzzleByIndex(n);
      Use(P.IsSlidePuzzleUnlocked(p) + P.IsSlidePuzzleCompleted(p) + P.IsSquarePuzzleUnlocked(p) +
          P.IsSquaresPuzzleCompleted(p) + P.IsJigsawPuzzleCompleted(p));
    }
  }
  for (int32_t e = 0; e < DB.GetEpisodeCount(); ++e) {
    const tDBEpisode* p = DB.GetEpisodeByIndex(e);
    Use(P.IsEpisodeUnlocked(p) + P.IsEpisodeCompleted(p) + P.IsEpisodePlayed(p) + P.GetIsQuizAttempted(p) +
        P.GetQuizScore(p) + P.GetQuizScoreLastAttempt(p) + P.GetQuizScoreFirstAttempt(p) +
        P.IsCrypticClueCompleted(p->GetCrypticClue()));
  }
  // Starts one below zero, so a negative number is asked for as well.
  for (int32_t a = -1; a <= 70; ++a) Use(P.IsAchievementUnlocked(a));
  Use(P.GetDecryptedCount() + P.GetNumUnlockedCardsDuringPlay() + P.GetPercentComplete() + P.GetNextSeriesToUnlock() +
      P.GetPercentComplete(true) + P.GetPercentComplete(false));
  // Every entry must fit tQuery's signature, which also picks the overload where a name has
  // several. A query added here gets all the argument pairs below.
  const tDBPackage::tProgression::tQuery Queries[] = {
      &tDBPackage::tProgression::GetNumPuzzlesCompleted,      &tDBPackage::tProgression::GetTotalNumPuzzlesCompleted,
      &tDBPackage::tProgression::GetCompletedJigsawsAtLevel,  &tDBPackage::tProgression::GetQuizFail,
      &tDBPackage::tProgression::GetNumEpisodesCompleted,     &tDBPackage::tProgression::GetNumEpisodesCompletedInSeries,
      &tDBPackage::tProgression::GetNumEpisodesPlayedInSeries, &tDBPackage::tProgression::GetNumSeriesWithSliderCompleted,
      &tDBPackage::tProgression::GetEarntFastestPuzzle,       &tDBPackage::tProgression::GetNumFirstAttemptMaxScores,
      &tDBPackage::tProgression::GetUserPercentComplete,      &tDBPackage::tProgression::GetRemainingMissingPiecesForSeries,
      &tDBPackage::tProgression::GetPuzzlesCompleteInSeries,  &tDBPackage::tProgression::GetLeaderboardWinnerForSeries,
      &tDBPackage::tProgression::GetNumSquarePuzzlesUnlocked, &tDBPackage::tProgression::GetNumSlidePuzzlesUnlocked,
      &tDBPackage::tProgression::GetNumZanticCardsUnlocked,   &tDBPackage::tProgression::GetDecryptedCount,
      &tDBPackage::tProgression::GetNumMultiplayerQuizModeGamesWon,
      &tDBPackage::tProgression::GetNumMultiplayerQuizModeGamesPlayed,
      &tDBPackage::tProgression::GetNumMultiplayerJigsawCompleted, &tDBPackage::tProgression::GetNumFastAnswers,
      &tDBPackage::tProgression::GetPlayedMediumQuiz,         &tDBPackage::tProgression::GetPlayedLongQuiz,
      &tDBPackage::tProgression::GetWonLongMegaQuiz,          &tDBPackage::tProgression::GetWonEasyQuiz,
      &tDBPackage::tProgression::GetBestShortMultiplayerQuizScore,
      &tDBPackage::tProgression::GetBestLongHardMegaQuizScore, &tDBPackage::tProgression::GetTieBreakerWon,
      &tDBPackage::tProgression::GetFullHouse,                &tDBPackage::tProgression::GetNumZanticGamesWon,
      &tDBPackage::tProgression::GetNumZanticGamesLost,
      &tDBPackage::tProgression::GetNumDLCEpisodesPlayedInSeries,
      &tDBPackage::tProgression::GetNumDLCEpisodesCompletedInSeries,
      &tDBPackage::tProgression::GetNumDLCEpisodesCompleted,
      &tDBPackage::tProgression::GetDLCPuzzlesCompleteInSeries,
      &tDBPackage::tProgression::GetUserCompleteInclDLC};
  // Seven parameters by four players makes 28 calls per query; the same values go to each one,
  // whatever it takes the parameter to mean.
  for (const auto pQuery : Queries)
    for (int32_t Parameter : {-1, 0, 1, 2, 4, 7, 40})
      for (int32_t Player = 0; Player < 4; ++Player) Use((P.*pQuery)(Player, Parameter));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFixture s_Fixture;
  tDBPackage& DB = s_Fixture.m_DB;
  tDBPackage::tProgression& P = DB.GetProgression();
  // The zero fill is the padding: a 100-byte input leaves everything from byte 100 on at zero. The
  // same buffer later receives the save.
  std::vector<uint8_t> Image(ProgressionChunk::SIZE, 0);
  std::memcpy(Image.data(), pData, Size < Image.size() ? Size : Image.size());
  // P still holds what the previous input left, so this has to come before the load.
  P.NewGame();
  // The size is always right here, so a refusal can only come from the content, and that counts as
  // a failure: the load must accept any bytes.
  if (!tDBPackage::tProgression::LoadData(Image.data(), ProgressionChunk::SIZE, &P)) __builtin_trap();
  Query(DB);
  // The image's first byte also drives the operations; an empty input gives 0.
  const uint8_t Score = Size ? pData[0] : 0;
  for (int32_t e = 0; e < DB.GetEpisodeCount(); ++e) {
    const tDBEpisode* p = DB.GetEpisodeByIndex(e);
    // With a first byte of 183 and e = 0, the score here is 183 % 12 = 3, the next call gets 183
    // >> 4 = 11, and the one after gets 45 % 12 = 9 and 183 % 11 = 7.
    P.SetQuizScore(p, p->GetSeries()->GetIndex(), Score % 12, e % 3, e % 3);
    // Adding e means this value has no fixed ceiling: it grows with the episode count.
    P.EpisodeCompleted(p, (Score >> 4) + e);
    P.EpisodeCompleted(p, (Score >> 2) % 12, Score % 11);
    P.EpisodeAttempted(p);
  }
  // No episode at all, only a series number: the call must cope with null.
  P.SetQuizScore(nullptr, 4, 5, 1, 1);
  Use(P.GetNextSeriesToUnlock());
  // Series 0 is used untested, so the fixture package must hold at least one series.
  for (int32_t n = 0; n < tDBSeries::MAX_PUZZLES; ++n) Use(P.PuzzleCompleted(DB.GetSeries(0)->GetPuzzleByIndex(n)));
  Query(DB);
  P.SaveData(Image.data(), ProgressionChunk::SIZE, &P);
  // In a 14,692-byte chunk these are bytes 14,689 to 14,691. Image still held the input's bytes
  // before the save, so a full-length input with a non-zero tail traps here unless SaveData writes
  // the zeros itself.
  for (int32_t i = ProgressionChunk::SIZE - 3; i < ProgressionChunk::SIZE; ++i)
    if (Image[i] != 0) __builtin_trap();
  // Comes last because P is reused, so that events from this input do not reach the next.
  P.ClearEvents();
  return 0;
}
