// Chunk 30 "QuestProgress": the record written field by field, big-endian,
// at its offsets, read back, and read as outside input.
#include <cstring>
#include <vector>

#include "Platform/ByteOrder.h"
#include "ProgressionFixture.h"

namespace {

// The release build's series carry the attempted set after the played one,
// which moves everything after it.
constexpr bool kRelease = ORBIAN_RELEASE_BUILD;
// The release size is larger by 4 bytes for each of 32 series, 128 in all. Both sizes include
// three zero bytes after the last flag.
constexpr int32_t kSize = kRelease ? 14820 : 14692;
// The fields before the episodes, 32 episodes of 12 bytes and a 4-byte quest score: 44 + 384 + 4 =
// 432, or 428 with 40 at the front.
constexpr int32_t kSeriesSize = kRelease ? 432 : 428;
constexpr int32_t kEpisodesAt = kRelease ? 44 : 40;  // in a series
// 13968 in the release build and 13840 in the development build. The offsets below build on this
// one, so a change to the series size moves them all.
constexpr int32_t kTail = 144 + 32 * kSeriesSize;    // what follows the series
constexpr int32_t kGuestsAt = kTail + 4;
constexpr int32_t kDecryptedAt = kGuestsAt + 16 * 48;
constexpr int32_t kAwardsAt = kDecryptedAt + 4;
constexpr int32_t kFlagsAt = kAwardsAt + 70;  // fastest puzzle, standard, downloaded

// A record with a value in every field, and the chunk it must make, written
// here with the offsets of the format (not the program's table).
class tGolden {
 public:
  tGolden() {
    // The round trip compares whole records with memcmp, so padding and any field not filled below
    // must hold a known value.
    std::memset(&m_Record, 0, sizeof(m_Record));
    tProfileProgression& r = m_Record;
    Put(0, r.m_Score, 4);
    Put(4, r.m_SeriesUnlocked, 4);
    Put(8, r.m_NumSeriesUnlocked, 1);
    // Bytes 10 and 11 belong to no field and stay zero in the image, as the next field starts at
    // 12.
    Put(9, r.m_FirstSeriesUnlocked, 1);
    for (int32_t s = 0; s < 32; ++s) Put(12 + 4 * s, r.m_Zantic.m_Unlocked[s], 4);
    Put(140, r.m_Zantic.m_NumUnlockedDuringPlay, 4);
    for (int32_t s = 0; s < 32; ++s) {
      const int32_t At = 144 + kSeriesSize * s;
      tSeriesProgression& rs = r.m_Series[s];
      Put(At + 0, rs.m_SliderPuzzleUnlocked, 4);
      Put(At + 4, rs.m_SliderPuzzleCompleted, 4);
      Put(At + 8, rs.m_SquaresPuzzleUnlocked, 4);
      Put(At + 12, rs.m_SquaresPuzzleCompleted, 4);
      Put(At + 16, rs.m_JigsawPuzzleCompleted, 4);
      Put(At + 20, rs.m_JigsawLevel, 4);
      // A range of 2 leaves 1 as the sole possible value, since loading limits this field to 0 or
      // 1.
      Put(At + 24, rs.m_Cards, 4, 2);
      Put(At + 28, rs.m_EpisodeUnlocked, 4);
      Put(At + 32, rs.m_EpisodeCompleted, 4);
      Put(At + 36, rs.m_EpisodePlayed, 4);
      if (kRelease) Put(At + 40, rs.m_EpisodeAttempted, 4);
      for (int32_t e = 0; e < 32; ++e) {
        const int32_t EpAt = At + kEpisodesAt + 12 * e;
        tEpisodeProgression& re = rs.m_Episode[e];
        Put(EpAt + 0, re.m_NumPieces, 4, 5);
        Put(EpAt + 4, re.m_QuizScore, 2, 11);
        Put(EpAt + 6, re.m_QuizScoreLastAttempt, 2, 11);
        Put(EpAt + 8, re.m_QuizScoreFirstAttempt, 2, 11);
        PutBool(EpAt + 10, re.m_QuizAttempted);
        PutBool(EpAt + 11, re.m_CrypticClueCompleted);
      }
      // Follows the episodes: 32 times 12 bytes is 384.
      Put(At + kEpisodesAt + 384, rs.m_QuestScore, 4);
    }
    Put(kTail, r.m_NumZanticGamesLostInARow, 4);
    for (int32_t g = 0; g < 16; ++g) {
      const int32_t At = kGuestsAt + 48 * g;
      tGuestProfileData& rg = r.m_GuestProfile[g];
      Put(At + 0, rg.m_GamerID, 4);
      Put(At + 4, rg.m_NumMPQuizGamesWon, 4);
      Put(At + 8, rg.m_NumMPQuizGamesPlayed, 4);
      Put(At + 12, rg.m_NumMPJigsawsCompleted, 4);
      Put(At + 16, rg.m_BestMPShortQuizScore, 4);
      Put(At + 20, rg.m_BestLongHardMegaQuizScore, 4);
      Put(At + 24, rg.m_NumFastAnswers, 4);
      Put(At + 28, rg.m_NumZanticGamesLostInARow, 4);
      Put(At + 32, rg.m_NumZanticGamesWon, 4);
      Put(At + 36, rg.m_NumZanticGamesLost, 4);
      PutBool(At + 40, rg.m_bPlayedMediumQuiz);
      PutBool(At + 41, rg.m_bPlayedLongQuiz);
      PutBool(At + 42, rg.m_bWonLongMegaQuiz);
      PutBool(At + 43, rg.m_bWonEasyQuiz);
      PutBool(At + 44, rg.m_bPerfectGameWon);
      // The six flags end at byte 45, which leaves bytes 46 and 47 of each 48-byte guest record at
      // zero.
      PutBool(At + 45, rg.m_bZanticTieBreakWon);
    }
    Put(kDecryptedAt, r.m_DecryptedCount, 4);
    for (int32_t a = 0; a < 70; ++a) PutBool(kAwardsAt + a, r.m_AchievementsCompleted[a]);
    PutBool(kFlagsAt, r.m_EarntFastestPuzzle);
    PutBool(kFlagsAt + 1, r.m_CompletedStandard);
    PutBool(kFlagsAt + 2, r.m_CompletedDLC);
  }

  tProfileProgression m_Record;
  // Starts at zero so that bytes belonging to no field are expected as zero. The initializers here
  // and on the seed and counter run before the constructor's body, which relies on them.
  std::vector<uint8_t> m_Image = std::vector<uint8_t>(kSize, 0);

 private:
  uint32_t Next() {
    // Unsigned arithmetic wraps at 32 bits, and the seed is fixed, so each run makes the same
    // record and a failing byte can be found again.
    m_Seed = m_Seed * 1664525u + 1013904223u;
    return m_Seed;
  }
  // A value for a field of Bytes bytes (below Range when given, as the load
  // keeps counts in their ranges; never 0 there, so every field shows).
  template <typename T>
  void Put(int32_t At, T& rField, int32_t Bytes, uint32_t Range = 0) {
    uint32_t Value = Next();
    // Gives 1 to Range - 1: a range of 11 makes scores from 1 to 10 and a range of 5 makes piece
    // counts from 1 to 4. A value outside would be changed on loading and spoil the comparison.
    if (Range) Value = 1 + Value % (Range - 1);
    // Clearing the top bit here and in the two-byte case keeps the value positive in a signed
    // field, so the record and the image agree.
    if (Bytes == 1) Value &= 0x7F;
    if (Bytes == 2) Value &= 0x7FFF;
    rField = static_cast<T>(Value);
    // The highest byte goes first: 0x0102 in two bytes is stored as 01, then 02.
    for (int32_t i = 0; i < Bytes; ++i) m_Image[At + i] = static_cast<uint8_t>(Value >> (8 * (Bytes - 1 - i)));
  }
  void PutBool(int32_t At, bool& rField) {
    // Repeats true, false, true, so that both values occur in the image.
    rField = (m_Bools++ % 3) != 1;
    m_Image[At] = rField ? 1 : 0;
  }
  uint32_t m_Seed = 0x5EED;
  uint32_t m_Bools = 0;
};

TEST(ProgressionChunk, WritesEveryFieldAtItsOffsetAndReadsItBack) {
  const tGolden Golden;
  // The filler shows up any byte that Write leaves alone, including the gaps, which must come out
  // as zero.
  std::vector<uint8_t> Image(kSize, 0xCC);
  ProgressionChunk::Write(Golden.m_Record, Image.data());
  ASSERT_EQ(Image.size(), Golden.m_Image.size());
  for (int32_t i = 0; i < kSize; ++i) ASSERT_EQ(Image[i], Golden.m_Image[i]) << "byte " << i;

  // Spot checks of the format.
  EXPECT_EQ(static_cast<int8_t>(Image[9]), Golden.m_Record.m_FirstSeriesUnlocked);
  EXPECT_EQ(Image[10], 0);
  EXPECT_EQ(Image[11], 0);
  EXPECT_EQ(ByteOrder_LoadBE32(&Image[144 + kSeriesSize]), Golden.m_Record.m_Series[1].m_SliderPuzzleUnlocked);
  EXPECT_EQ(static_cast<int32_t>(ByteOrder_LoadBE32(&Image[144 + kSeriesSize + kEpisodesAt])),
            Golden.m_Record.m_Series[1].m_Episode[0].m_NumPieces);
  if (kRelease) {
    EXPECT_EQ(ByteOrder_LoadBE32(&Image[144 + 40]), Golden.m_Record.m_Series[0].m_EpisodeAttempted);
  }
  EXPECT_EQ(ByteOrder_LoadBE32(&Image[kGuestsAt]), Golden.m_Record.m_GuestProfile[0].m_GamerID);
  for (int32_t a = 0; a < 70; ++a) EXPECT_EQ(Image[kAwardsAt + a], Golden.m_Record.m_AchievementsCompleted[a] ? 1 : 0);
  EXPECT_EQ(Image[kFlagsAt], Golden.m_Record.m_EarntFastestPuzzle ? 1 : 0);
  EXPECT_EQ(Image[kFlagsAt + 2], Golden.m_Record.m_CompletedDLC ? 1 : 0);
  for (int32_t i = kFlagsAt + 3; i < kSize; ++i) EXPECT_EQ(Image[i], 0) << i;
  for (int32_t g = 0; g < 16; ++g) EXPECT_EQ(Image[kGuestsAt + 48 * g + 46] | Image[kGuestsAt + 48 * g + 47], 0) << g;

  tProfileProgression Back;
  // A field that Read skips would keep this filler and fail the comparison, and so would padding
  // that is not cleared.
  std::memset(&Back, 0xEE, sizeof(Back));
  ProgressionChunk::Read(Image.data(), Back);
  EXPECT_EQ(std::memcmp(&Back, &Golden.m_Record, sizeof(Back)), 0);
}

using ProgressionChunkLoad = ProgressionTest;

// A saved game is outside input even with a good checksum.
TEST_F(ProgressionChunkLoad, OutOfRangeFieldsLoadInRange) {
  LoadQuest();
  std::vector<uint8_t> Image(kSize, 0);
  auto Episode1 = [](int32_t Offset) { return 144 + kEpisodesAt + 12 * 0 + Offset; };  // series 0, episode index 0
  auto Episode5 = [](int32_t Offset) { return 144 + kEpisodesAt + 12 * 4 + Offset; };  // series 0, episode index 4
  // Negative counts are stored as their two's complement bits, so -5 becomes FF FF FF FB.
  ByteOrder_StoreBE32(&Image[Episode1(0)], static_cast<uint32_t>(-5));
  for (int32_t Field : {4, 6, 8}) ByteOrder_StoreBE16(&Image[Episode1(Field)], 30000);
  ByteOrder_StoreBE32(&Image[Episode5(0)], static_cast<uint32_t>(-5));
  // Stored as FF FD. The score has to be read as signed to end at 0; read as unsigned it would be
  // 65533 and end at 10.
  ByteOrder_StoreBE16(&Image[Episode5(4)], static_cast<uint16_t>(-3));
  // Any byte other than 0 must load as true, and saving must then write 1 and not the 0x55 found
  // here.
  Image[Episode1(10)] = 0x55;
  Image[Episode1(11)] = 0x55;
  Image[kFlagsAt] = 0x55;
  // The card count is held to 0 or 1, so 7 loads as 1 and the -2 of the next series loads as 0.
  ByteOrder_StoreBE32(&Image[144 + 24], 7);                       // m_Cards
  ByteOrder_StoreBE32(&Image[144 + kSeriesSize + 24], static_cast<uint32_t>(-2));
  ByteOrder_StoreBE32(&Image[144 + kEpisodesAt + 384], 0x7FFFFFFF);  // m_QuestScore
  ByteOrder_StoreBE32(&Image[kDecryptedAt], 0x7FFFFFFF);          // m_DecryptedCount
  // Both values lie beyond the 32 series a record holds, so using them as an index would leave the
  // tables.
  Image[8] = 100;                                                 // m_NumSeriesUnlocked
  Image[9] = 50;                                                  // m_FirstSeriesUnlocked

  // Fields out of range do not make the load fail; they are brought into range one by one.
  EXPECT_TRUE(tDBPackage::tProgression::LoadData(Image.data(), kSize, &P()));
  const tEpisodeProgression& e1 = EpisodeRecord(1);
  EXPECT_EQ(e1.m_NumPieces, 0);
  EXPECT_EQ(e1.m_QuizScore, 10);
  EXPECT_EQ(e1.m_QuizScoreLastAttempt, 10);
  EXPECT_EQ(e1.m_QuizScoreFirstAttempt, 10);
  EXPECT_TRUE(e1.m_QuizAttempted);
  EXPECT_TRUE(e1.m_CrypticClueCompleted);
  EXPECT_EQ(EpisodeRecord(5).m_QuizScore, 0);
  EXPECT_EQ(SeriesRecord(0).m_Cards, 1);
  EXPECT_EQ(SeriesRecord(1).m_Cards, 0);
  EXPECT_TRUE(Record().m_EarntFastestPuzzle);

  // Quests played on it: nothing beats a best of 10; the pieces start at slot
  // 0; the counts stop at their limit; the series tables are not read.
  EXPECT_FALSE(P().SetQuizScore(Episode(1), 0, 7, 0, 0));
  EXPECT_TRUE(P().SetQuizScore(Episode(5), 0, 8, 0, 0));
  EXPECT_EQ(Events().size(), 3u);
  // The piece count was loaded as 0 in place of -5, so the first piece given is the one at index
  // 0.
  EXPECT_EQ(Events()[0].second, Episode(5)->GetPuzzlePieceByIndex(0));
  // The score already stands at the largest 32-bit signed value, so adding to it must stop there
  // and not wrap to a negative one. The clue count below follows the same rule.
  EXPECT_EQ(SeriesRecord(0).m_QuestScore, 0x7FFFFFFF);
  EXPECT_EQ(P().GetNextSeriesToUnlock(), -1);
  EXPECT_TRUE(P().CrypticClueCompleted(Episode(3)->GetCrypticClue()));
  EXPECT_EQ(P().GetDecryptedCount(), 0x7FFFFFFF);
  EXPECT_EQ(P().GetPercentComplete(), 30);  // 10 + 8 of 60

  // Written back, the bools are 1.
  std::vector<uint8_t> Again(kSize, 0xCC);
  tDBPackage::tProgression::SaveData(Again.data(), kSize, &P());
  EXPECT_EQ(Again[Episode1(10)], 1);
  EXPECT_EQ(Again[kFlagsAt], 1);
}

}  // namespace
