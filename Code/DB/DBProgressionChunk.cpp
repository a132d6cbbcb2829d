// The progression record as chunk 30 "QuestProgress": big-endian, field by
// field, at the offsets of the tables below (the development build's layout
// and the release build's, which adds each series' attempted set).
#include <algorithm>
#include <cstring>
#include <type_traits>

#include "DB/DBProgressionRecords.h"
#include "Platform/ByteOrder.h"

namespace {

// One field of a record in the chunk: where it starts, the bytes of one
// element and how many elements follow one another.
struct tField {
  // Counted from the start of the record that holds the field, not from the start of the chunk.
  int32_t m_Offset;
  // For a field that is itself a record, such as an episode within a series, this is the size of
  // that whole record.
  int32_t m_Bytes;
  // A count of 0 marks a field the layout does not have. Its row stays in the table but takes up
  // no bytes.
  int32_t m_Count;
};

// The fields of a record lie one after another, from 0 to its size.
template <size_t N>
constexpr bool Contiguous(const tField (&Fields)[N], int32_t Size) {
  // Adds up the fields and compares each offset with the running total. For an episode the total
  // goes 0, 4, 6, 8, 10, 11 and ends at 12. A gap, an overlap or a wrong size fails the
  // static_assert, so a bad table does not build.
  int32_t At = 0;
  for (const tField& r : Fields) {
    if (r.m_Offset != At) return false;
    At += r.m_Bytes * r.m_Count;
  }
  return At == Size;
}

// These names index the rows of EPISODE, so the two must keep the same order. Contiguous checks
// the offsets but cannot notice two names that were swapped.
enum { EP_NUM_PIECES, EP_QUIZ_SCORE, EP_LAST, EP_FIRST, EP_ATTEMPTED, EP_CLUE };
constexpr int32_t EPISODE_SIZE = 12;
constexpr tField EPISODE[] = {{0, 4, 1}, {4, 2, 1}, {6, 2, 1}, {8, 2, 1}, {10, 1, 1}, {11, 1, 1}};
static_assert(Contiguous(EPISODE, EPISODE_SIZE));

// One set of names serves both series tables, which therefore need a row for each name even where
// a layout lacks the field.
enum {
  S_SLIDER_UNLOCKED, S_SLIDER_COMPLETED, S_SQUARES_UNLOCKED, S_SQUARES_COMPLETED, S_JIGSAW_COMPLETED,
  S_JIGSAW_LEVEL, S_CARDS, S_EPISODE_UNLOCKED, S_EPISODE_COMPLETED, S_EPISODE_PLAYED, S_EPISODE_ATTEMPTED,
  S_EPISODES, S_QUEST_SCORE, S_FIELDS
};
// The development build's series has no attempted set (a field of no
// elements); the release build's has it after the played set.
constexpr int32_t SERIES_SIZE_DEVELOPMENT = 428;
// The empty row at 40 keeps S_EPISODES and S_QUEST_SCORE on the same rows as in the release table.
// The 32 episodes of 12 bytes then run from 40 to 424, and the quest score ends the record at 428.
constexpr tField SERIES_DEVELOPMENT[] = {{0, 4, 1},  {4, 4, 1},  {8, 4, 1},  {12, 4, 1},
                                         {16, 4, 1}, {20, 4, 1}, {24, 4, 1}, {28, 4, 1},
                                         {32, 4, 1}, {36, 4, 1}, {40, 4, 0},
                                         {40, EPISODE_SIZE, tSeriesProgression::MAX_EPISODES},
                                         {424, 4, 1}};
static_assert(Contiguous(SERIES_DEVELOPMENT, SERIES_SIZE_DEVELOPMENT));
constexpr int32_t SERIES_SIZE_RELEASE = 432;
// The attempted set takes the 4 bytes at 40, which moves the episodes to 44 and the quest score to
// 428. Each series is thus 4 bytes longer than in the development table.
constexpr tField SERIES_RELEASE[] = {{0, 4, 1},  {4, 4, 1},  {8, 4, 1},  {12, 4, 1},
                                     {16, 4, 1}, {20, 4, 1}, {24, 4, 1}, {28, 4, 1},
                                     {32, 4, 1}, {36, 4, 1}, {40, 4, 1},
                                     {44, EPISODE_SIZE, tSeriesProgression::MAX_EPISODES},
                                     {428, 4, 1}};
static_assert(Contiguous(SERIES_RELEASE, SERIES_SIZE_RELEASE));

enum {
  G_GAMER_ID, G_QUIZ_WON, G_QUIZ_PLAYED, G_JIGSAWS, G_BEST_SHORT, G_BEST_LONG_HARD_MEGA, G_FAST_ANSWERS,
  G_LOST_IN_A_ROW, G_ZANTIC_WON, G_ZANTIC_LOST, G_PLAYED_MEDIUM, G_PLAYED_LONG, G_WON_LONG_MEGA, G_WON_EASY,
  G_PERFECT_GAME, G_TIE_BREAK, G_PADDING
};
constexpr int32_t GUEST_SIZE = 48;
// Ten values of 4 bytes fill the first 40, six flags follow, and two bytes of padding bring the
// record to 48.
constexpr tField GUEST[] = {{0, 4, 1},  {4, 4, 1},  {8, 4, 1},  {12, 4, 1}, {16, 4, 1}, {20, 4, 1},
                            {24, 4, 1}, {28, 4, 1}, {32, 4, 1}, {36, 4, 1}, {40, 1, 1}, {41, 1, 1},
                            {42, 1, 1}, {43, 1, 1}, {44, 1, 1}, {45, 1, 1}, {46, 1, 2}};
static_assert(Contiguous(GUEST, GUEST_SIZE));

enum {
  P_SCORE, P_SERIES_UNLOCKED, P_NUM_SERIES_UNLOCKED, P_FIRST_SERIES_UNLOCKED, P_PADDING, P_ZANTIC_UNLOCKED,
  P_ZANTIC_DURING_PLAY, P_SERIES, P_ZANTIC_LOST_IN_A_ROW, P_GUESTS, P_DECRYPTED, P_ACHIEVEMENTS,
  P_FASTEST_PUZZLE, P_COMPLETED_STANDARD, P_COMPLETED_DLC, P_CLOSING, P_FIELDS
};
// The series start at 144 in both layouts. Here 32 of them at 428 bytes end at 13840, and all
// later offsets follow from that.
constexpr tField PROFILE_DEVELOPMENT[] = {{0, 4, 1},
                                          {4, 4, 1},
                                          {8, 1, 1},
                                          {9, 1, 1},
                                          {10, 1, 2},
                                          {12, 4, tZanticProgression::MAX_SERIES},
                                          {140, 4, 1},
                                          {144, SERIES_SIZE_DEVELOPMENT, tProfileProgression::MAX_SERIES},
                                          {13840, 4, 1},
                                          {13844, GUEST_SIZE, tProfileProgression::GUEST_PROFILES},
                                          {14612, 4, 1},
                                          {14616, 1, tProfileProgression::MAX_ACHIEVEMENTS},
                                          {14686, 1, 1},
                                          {14687, 1, 1},
                                          {14688, 1, 1},
                                          {14689, 1, 3}};
static_assert(Contiguous(PROFILE_DEVELOPMENT, ProgressionChunk::SIZE_DEVELOPMENT), "the chunk is 14,692 bytes");
// With 432 bytes a series the block ends at 13968. The fields behind it lie 128 bytes later than
// in the development table, 4 for each of the 32 series, which is also the difference between the
// two chunk sizes.
constexpr tField PROFILE_RELEASE[] = {{0, 4, 1},
                                      {4, 4, 1},
                                      {8, 1, 1},
                                      {9, 1, 1},
                                      {10, 1, 2},
                                      {12, 4, tZanticProgression::MAX_SERIES},
                                      {140, 4, 1},
                                      {144, SERIES_SIZE_RELEASE, tProfileProgression::MAX_SERIES},
                                      {13968, 4, 1},
                                      {13972, GUEST_SIZE, tProfileProgression::GUEST_PROFILES},
                                      {14740, 4, 1},
                                      {14744, 1, tProfileProgression::MAX_ACHIEVEMENTS},
                                      {14814, 1, 1},
                                      {14815, 1, 1},
                                      {14816, 1, 1},
                                      {14817, 1, 3}};
static_assert(Contiguous(PROFILE_RELEASE, ProgressionChunk::SIZE_RELEASE), "the chunk is 14,820 bytes");

// One of the two layouts of the chunk.
struct tLayout {
  // The series and profile tables must come from the same build's layout, because the profile's
  // offsets already include the size of its series.
  const tField* m_pSeries;
  const tField* m_pProfile;
  int32_t m_Size;
};
constexpr tLayout LAYOUT_DEVELOPMENT = {SERIES_DEVELOPMENT, PROFILE_DEVELOPMENT, ProgressionChunk::SIZE_DEVELOPMENT};
constexpr tLayout LAYOUT_RELEASE = {SERIES_RELEASE, PROFILE_RELEASE, ProgressionChunk::SIZE_RELEASE};

// The size alone identifies the layout, which works as long as the two sizes differ. Another size
// gives null, and the callers then refuse the chunk.
const tLayout* FindLayout(int32_t Size) {
  if (Size == ProgressionChunk::SIZE_DEVELOPMENT) return &LAYOUT_DEVELOPMENT;
  if (Size == ProgressionChunk::SIZE_RELEASE) return &LAYOUT_RELEASE;
  return nullptr;
}

// The field of a record at Index, element n, from the record's start.
constexpr int32_t At(const tField* pFields, int32_t Index, int32_t n = 0) {
  // Episode 2 of a release series is at 44 + 2 * 12 = 68 from the start of the series. The element
  // number is not checked against the count.
  return pFields[Index].m_Offset + n * pFields[Index].m_Bytes;
}

// Writes a value of the record into the image at an offset: big-endian, a
// bool as 0 or 1.
class tWriter {
 public:
  // The image is borrowed and its length unknown to the writer. The caller provides a buffer of
  // the layout's full size, and the tables keep the offsets inside it.
  explicit tWriter(uint8_t* pImage) : m_pImage(pImage) {}
  template <typename T>
  void operator()(int32_t Offset, const T& rValue) {
    uint8_t* p = m_pImage + Offset;
    if constexpr (std::is_same_v<T, bool>) {
      *p = rValue ? 1 : 0;
    } else if constexpr (sizeof(T) == 1) {
      *p = static_cast<uint8_t>(rValue);
    } else if constexpr (sizeof(T) == 2) {
      // The cast to unsigned keeps the bit pattern, so negative values survive the way out and
      // back.
      ByteOrder_StoreBE16(p, static_cast<uint16_t>(rValue));
    } else {
      // Refuses a field of another size when the code is built, instead of writing it in part.
      static_assert(sizeof(T) == 4);
      ByteOrder_StoreBE32(p, static_cast<uint32_t>(rValue));
    }
  }

 private:
  uint8_t* m_pImage;
};

// Reads a value of the record from the image at an offset: a bool is any
// non-zero byte.
class tReader {
 public:
  // Like the writer, it checks no bounds: the size has to match the layout before a reader is
  // made.
  explicit tReader(const uint8_t* pImage) : m_pImage(pImage) {}
  template <typename T>
  void operator()(int32_t Offset, T& rValue) {
    const uint8_t* p = m_pImage + Offset;
    if constexpr (std::is_same_v<T, bool>) {
      // Compared rather than copied, because a bool holding a byte other than 0 or 1 would not be
      // a valid value.
      rValue = *p != 0;
    } else if constexpr (sizeof(T) == 1) {
      // Goes through the field's own type, so a signed byte stored as 0xFF comes back as -1, the
      // mark for no first series.
      rValue = static_cast<T>(*p);
    } else if constexpr (sizeof(T) == 2) {
      rValue = static_cast<T>(ByteOrder_LoadBE16(p));
    } else {
      static_assert(sizeof(T) == 4);
      rValue = static_cast<T>(ByteOrder_LoadBE32(p));
    }
  }

 private:
  const uint8_t* m_pImage;
};

// One walk over every field for both directions: tRecord is const for the
// writer.  Padding is not walked: the writer zeroes the image first.
template <typename tIO, typename tRecord>
void WalkEpisode(tIO& rIO, int32_t Base, tRecord& r) {
  // Base is where this episode starts in the image. The order of these calls does not matter,
  // since each one takes its offset from the table.
  rIO(Base + At(EPISODE, EP_NUM_PIECES), r.m_NumPieces);
  rIO(Base + At(EPISODE, EP_QUIZ_SCORE), r.m_QuizScore);
  rIO(Base + At(EPISODE, EP_LAST), r.m_QuizScoreLastAttempt);
  rIO(Base + At(EPISODE, EP_FIRST), r.m_QuizScoreFirstAttempt);
  rIO(Base + At(EPISODE, EP_ATTEMPTED), r.m_QuizAttempted);
  rIO(Base + At(EPISODE, EP_CLUE), r.m_CrypticClueCompleted);
}

// Takes the series table as a parameter because the two layouts differ here; the episodes inside
// have the same form in both.
template <typename tIO, typename tRecord>
void WalkSeries(tIO& rIO, const tField* SERIES, int32_t Base, tRecord& r) {
  rIO(Base + At(SERIES, S_SLIDER_UNLOCKED), r.m_SliderPuzzleUnlocked);
  rIO(Base + At(SERIES, S_SLIDER_COMPLETED), r.m_SliderPuzzleCompleted);
  rIO(Base + At(SERIES, S_SQUARES_UNLOCKED), r.m_SquaresPuzzleUnlocked);
  rIO(Base + At(SERIES, S_SQUARES_COMPLETED), r.m_SquaresPuzzleCompleted);
  rIO(Base + At(SERIES, S_JIGSAW_COMPLETED), r.m_JigsawPuzzleCompleted);
  rIO(Base + At(SERIES, S_JIGSAW_LEVEL), r.m_JigsawLevel);
  rIO(Base + At(SERIES, S_CARDS), r.m_Cards);
  rIO(Base + At(SERIES, S_EPISODE_UNLOCKED), r.m_EpisodeUnlocked);
  rIO(Base + At(SERIES, S_EPISODE_COMPLETED), r.m_EpisodeCompleted);
  rIO(Base + At(SERIES, S_EPISODE_PLAYED), r.m_EpisodePlayed);
  // The development layout has no room for this set: its offset there is also that of the first
  // episode, so writing it would be overwritten and reading it would pick up the episode's bytes.
  // After a read from that layout the set stays 0.
  if (SERIES[S_EPISODE_ATTEMPTED].m_Count) rIO(Base + At(SERIES, S_EPISODE_ATTEMPTED), r.m_EpisodeAttempted);
  for (int32_t e = 0; e < tSeriesProgression::MAX_EPISODES; ++e)
    WalkEpisode(rIO, Base + At(SERIES, S_EPISODES, e), r.m_Episode[e]);
  rIO(Base + At(SERIES, S_QUEST_SCORE), r.m_QuestScore);
}

// The guest record is the same in both layouts, so it needs no table passed in; only its position
// in the profile changes.
template <typename tIO, typename tRecord>
void WalkGuest(tIO& rIO, int32_t Base, tRecord& r) {
  rIO(Base + At(GUEST, G_GAMER_ID), r.m_GamerID);
  rIO(Base + At(GUEST, G_QUIZ_WON), r.m_NumMPQuizGamesWon);
  rIO(Base + At(GUEST, G_QUIZ_PLAYED), r.m_NumMPQuizGamesPlayed);
  rIO(Base + At(GUEST, G_JIGSAWS), r.m_NumMPJigsawsCompleted);
  rIO(Base + At(GUEST, G_BEST_SHORT), r.m_BestMPShortQuizScore);
  rIO(Base + At(GUEST, G_BEST_LONG_HARD_MEGA), r.m_BestLongHardMegaQuizScore);
  rIO(Base + At(GUEST, G_FAST_ANSWERS), r.m_NumFastAnswers);
  rIO(Base + At(GUEST, G_LOST_IN_A_ROW), r.m_NumZanticGamesLostInARow);
  rIO(Base + At(GUEST, G_ZANTIC_WON), r.m_NumZanticGamesWon);
  rIO(Base + At(GUEST, G_ZANTIC_LOST), r.m_NumZanticGamesLost);
  rIO(Base + At(GUEST, G_PLAYED_MEDIUM), r.m_bPlayedMediumQuiz);
  rIO(Base + At(GUEST, G_PLAYED_LONG), r.m_bPlayedLongQuiz);
  rIO(Base + At(GUEST, G_WON_LONG_MEGA), r.m_bWonLongMegaQuiz);
  rIO(Base + At(GUEST, G_WON_EASY), r.m_bWonEasyQuiz);
  rIO(Base + At(GUEST, G_PERFECT_GAME), r.m_bPerfectGameWon);
  rIO(Base + At(GUEST, G_TIE_BREAK), r.m_bZanticTieBreakWon);
}

// Goes through the whole record once and descends into the series, episodes and guests. A new
// saved field needs a name, a row in both profile tables and a line here; a line left out would
// lose the value without an error.
template <typename tIO, typename tRecord>
void WalkProfile(tIO& rIO, const tLayout& rLayout, tRecord& r) {
  const tField* PROFILE = rLayout.m_pProfile;
  rIO(At(PROFILE, P_SCORE), r.m_Score);
  rIO(At(PROFILE, P_SERIES_UNLOCKED), r.m_SeriesUnlocked);
  rIO(At(PROFILE, P_NUM_SERIES_UNLOCKED), r.m_NumSeriesUnlocked);
  rIO(At(PROFILE, P_FIRST_SERIES_UNLOCKED), r.m_FirstSeriesUnlocked);
  for (int32_t s = 0; s < tZanticProgression::MAX_SERIES; ++s)
    rIO(At(PROFILE, P_ZANTIC_UNLOCKED, s), r.m_Zantic.m_Unlocked[s]);
  rIO(At(PROFILE, P_ZANTIC_DURING_PLAY), r.m_Zantic.m_NumUnlockedDuringPlay);
  // At gives the start of each series from the profile's table, and the series table of the same
  // layout gives the positions within it.
  for (int32_t s = 0; s < tProfileProgression::MAX_SERIES; ++s)
    WalkSeries(rIO, rLayout.m_pSeries, At(PROFILE, P_SERIES, s), r.m_Series[s]);
  rIO(At(PROFILE, P_ZANTIC_LOST_IN_A_ROW), r.m_NumZanticGamesLostInARow);
  for (int32_t g = 0; g < tProfileProgression::GUEST_PROFILES; ++g)
    WalkGuest(rIO, At(PROFILE, P_GUESTS, g), r.m_GuestProfile[g]);
  rIO(At(PROFILE, P_DECRYPTED), r.m_DecryptedCount);
  for (int32_t a = 0; a < tProfileProgression::MAX_ACHIEVEMENTS; ++a)
    rIO(At(PROFILE, P_ACHIEVEMENTS, a), r.m_AchievementsCompleted[a]);
  rIO(At(PROFILE, P_FASTEST_PUZZLE), r.m_EarntFastestPuzzle);
  rIO(At(PROFILE, P_COMPLETED_STANDARD), r.m_CompletedStandard);
  rIO(At(PROFILE, P_COMPLETED_DLC), r.m_CompletedDLC);
}

template <typename T>
void Clamp(T& rValue, T Low, T High) {
  // The caller names T, so that the limits convert to the field's type; std::clamp wants all three
  // to be of one type.
  rValue = std::clamp(rValue, Low, High);
}

}  // namespace

// Writes the record in the layout that has the given size. For an unknown size it returns false
// and leaves the image untouched; otherwise pImage must have room for Size bytes.
bool ProgressionChunk::WriteSized(const tProfileProgression& rRecord, uint8_t* pImage, int32_t Size) {
  const tLayout* pLayout = FindLayout(Size);
  if (!pLayout) return false;
  // Gives padding and absent fields a fixed value, so the same record produces the same bytes each
  // time.
  std::memset(pImage, 0, static_cast<size_t>(Size));
  tWriter Writer(pImage);
  WalkProfile(Writer, *pLayout, rRecord);
  return true;
}

// The reverse of WriteSized. An unknown size returns false before the record is cleared, so the
// caller's progress stays as it was.
bool ProgressionChunk::ReadSized(const uint8_t* pImage, int32_t Size, tProfileProgression& rRecord) {
  const tLayout* pLayout = FindLayout(Size);
  if (!pLayout) return false;
  // Fields the layout does not hold would otherwise keep their values from the progress loaded
  // before.
  std::memset(&rRecord, 0, sizeof(rRecord));
  tReader Reader(pImage);
  WalkProfile(Reader, *pLayout, rRecord);
  // The counts below index the piece slots and the tables of the quiz's
  // scores; the series counts are checked where they are used.
  for (tSeriesProgression& rSeries : rRecord.m_Series) {
    // Between quizzes the count is 0 or 1, as the second full mark turns it into a card and resets
    // it. A stored 5 becomes 1.
    Clamp<int32_t>(rSeries.m_Cards, 0, 1);
    for (tEpisodeProgression& rEpisode : rSeries.m_Episode) {
      constexpr int16_t MAX_SCORE = tEpisodeProgression::MAX_QUIZ_SCORE;
      // SetQuizScore begins its loop over the piece slots at this count, so a negative or too
      // large one must not get through.
      Clamp<int32_t>(rEpisode.m_NumPieces, 0, tEpisodeProgression::MAX_PIECES);
      // A stored best above 10 could never be beaten and would raise the percentage past what the
      // episode can give, while a negative one would enlarge the next gain.
      Clamp<int16_t>(rEpisode.m_QuizScore, 0, MAX_SCORE);
      Clamp<int16_t>(rEpisode.m_QuizScoreLastAttempt, 0, MAX_SCORE);
      Clamp<int16_t>(rEpisode.m_QuizScoreFirstAttempt, 0, MAX_SCORE);
    }
  }
  return true;
}

// Uses the one size of this build and drops the result, so the caller has to make sure that the
// buffer holds SIZE bytes, as SaveData does.
void ProgressionChunk::Write(const tProfileProgression& rRecord, uint8_t* pImage) { WriteSized(rRecord, pImage, SIZE); }

// Here too the caller checks the size first. The counts and scores come back already limited, as
// ReadSized does that for both layouts.
void ProgressionChunk::Read(const uint8_t* pImage, tProfileProgression& rRecord) { ReadSized(pImage, SIZE, rRecord); }
