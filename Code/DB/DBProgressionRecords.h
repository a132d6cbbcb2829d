// The saved record of the progression: the active profile's unlocks, scores,
// pieces, clues, held awards and the statistics kept for the award rules.
//
// In the saved game it is the per-profile chunk 30 "QuestProgress" of 14,692
// bytes in the development build and 14,820 in the release build, big-endian, written and read field by field at the offsets of
// "DB/DBProgressionChunk.cpp" (the layout in memory may differ).  Bit sets
// are 32-bit words indexed by a record's progression index (see
// ProgressionBit).
#pragma once

#include <cstdint>

// The bit that index i names in a 32-bit set: 1 << (i & 63) when (i & 63) is
// below 32, and none otherwise, so indices 32 to 63 (and their like) are never
// set and always test false.  No shift of 32 or more is made.
constexpr uint32_t ProgressionBit(int32_t Index) {
  const int32_t Bit = Index & 63;
  return Bit < 32 ? uint32_t{1} << Bit : 0u;
}

// One episode's quiz results (12 bytes in the chunk).
struct tEpisodeProgression {
  static constexpr int32_t MAX_PIECES = 4;       // an episode's jigsaw piece slots
  static constexpr int32_t MAX_QUIZ_SCORE = 10;  // a quiz's questions

  int32_t m_NumPieces;             // jigsaw pieces earned, 0 to 4
  int16_t m_QuizScore;             // best score, 0 to 10
  int16_t m_QuizScoreLastAttempt;
  int16_t m_QuizScoreFirstAttempt;
  bool m_QuizAttempted;
  bool m_CrypticClueCompleted;
};

// One series (428 bytes in the development chunk, 432 in the release one).
struct tSeriesProgression {
  static constexpr int32_t MAX_EPISODES = 32;

  uint32_t m_SliderPuzzleUnlocked;  // bit sets by the puzzle's progression index
  uint32_t m_SliderPuzzleCompleted;
  uint32_t m_SquaresPuzzleUnlocked;
  uint32_t m_SquaresPuzzleCompleted;
  uint32_t m_JigsawPuzzleCompleted;
  int32_t m_JigsawLevel;  // highest jigsaw level completed
  int32_t m_Cards;        // perfect quizzes counted towards the next card, 0 or 1
  uint32_t m_EpisodeUnlocked;  // bit sets by the episode's progression index
  uint32_t m_EpisodeCompleted;
  uint32_t m_EpisodePlayed;
  uint32_t m_EpisodeAttempted;  // quest quiz finished at least once (kept by the release build)
  tEpisodeProgression m_Episode[MAX_EPISODES];  // by the episode's progression index
  int32_t m_QuestScore;
};

// The card game's cards (132 bytes in the chunk).
struct tZanticProgression {
  static constexpr int32_t MAX_SERIES = 32;
  uint32_t m_Unlocked[MAX_SERIES];  // per series index, bit = the card's progression index
  int32_t m_NumUnlockedDuringPlay;
};

// Statistics for the award rules (48 bytes in the chunk).  Every player's
// statistics go into the first of the 16 records.
struct tGuestProfileData {
  uint32_t m_GamerID;  // never set
  int32_t m_NumMPQuizGamesWon;
  int32_t m_NumMPQuizGamesPlayed;
  int32_t m_NumMPJigsawsCompleted;
  int32_t m_BestMPShortQuizScore;
  int32_t m_BestLongHardMegaQuizScore;
  int32_t m_NumFastAnswers;
  int32_t m_NumZanticGamesLostInARow;
  int32_t m_NumZanticGamesWon;
  int32_t m_NumZanticGamesLost;
  bool m_bPlayedMediumQuiz;
  bool m_bPlayedLongQuiz;
  bool m_bWonLongMegaQuiz;
  bool m_bWonEasyQuiz;
  bool m_bPerfectGameWon;
  bool m_bZanticTieBreakWon;
};

// The whole record (14,692 or 14,820 bytes in the chunk).
struct tProfileProgression {
  static constexpr int32_t MAX_SERIES = 32;
  static constexpr int32_t GUEST_PROFILES = 16;
  static constexpr int32_t MAX_ACHIEVEMENTS = 70;

  int32_t m_Score;  // a score word that nothing changes
  uint32_t m_SeriesUnlocked;  // bit set by the series index
  int8_t m_NumSeriesUnlocked;
  int8_t m_FirstSeriesUnlocked;  // -1 when none
  tZanticProgression m_Zantic;
  tSeriesProgression m_Series[MAX_SERIES];  // by the series index
  int32_t m_NumZanticGamesLostInARow;  // not changed by the progression
  tGuestProfileData m_GuestProfile[GUEST_PROFILES];
  int32_t m_DecryptedCount;  // cryptic clues solved
  bool m_AchievementsCompleted[MAX_ACHIEVEMENTS];  // awards held, by award id
  bool m_EarntFastestPuzzle;
  bool m_CompletedStandard;  // every standard episode completed with full marks
  bool m_CompletedDLC;       // the same for downloadable episodes
};

// The chunk's image of the record.
namespace ProgressionChunk {
constexpr int32_t SIZE_DEVELOPMENT = 14692;
constexpr int32_t SIZE_RELEASE = 14820;
// This build's size.
constexpr int32_t SIZE = ORBIAN_RELEASE_BUILD ? SIZE_RELEASE : SIZE_DEVELOPMENT;
constexpr int32_t VERSION = 1;
// The record as the chunk's bytes (SIZE of them; padding and the closing
// bytes zero).
void Write(const tProfileProgression& rRecord, uint8_t* pImage);
// The record from SIZE bytes of a chunk, read as outside input: bools are
// any non-zero byte, and the fields that later code counts with or indexes
// by are brought into their ranges (pieces 0 to 4, quiz scores 0 to 10,
// card counts 0 or 1).
void Read(const uint8_t* pImage, tProfileProgression& rRecord);
// The same in either build's layout, chosen by Size (SIZE_DEVELOPMENT or
// SIZE_RELEASE); false, with nothing written or read, for any other size.
bool WriteSized(const tProfileProgression& rRecord, uint8_t* pImage, int32_t Size);
bool ReadSized(const uint8_t* pImage, int32_t Size, tProfileProgression& rRecord);
}  // namespace ProgressionChunk
