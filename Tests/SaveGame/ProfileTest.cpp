// Player profiles and the shared best-time tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SaveGameTestSupport.h"
#include "Support/FakeEngineEntry.h"
#include "MenuLib/MenuLib.h"

namespace {

// No setter or Initialise call comes first, so these values have to come from construction alone.
// A changed default shows up here.
TEST(Profile, AFreshProfileHasTheDefaults) {
  const tProfile Profile;
  EXPECT_FALSE(Profile.IsActive());
  EXPECT_EQ(Profile.GetBrightness(), 5);
  EXPECT_EQ(Profile.GetMusicVolume(), 4);
  EXPECT_EQ(Profile.GetAmbientVolume(), 4);
  EXPECT_EQ(Profile.GetEffectsVolume(), 8);
  EXPECT_EQ(Profile.GetNarrationVolume(), 9);
  EXPECT_EQ(Profile.GetDifficulty(), tProfile::DIFFICULTY_NOTSET);
  EXPECT_TRUE(Profile.GetUseMetricDistance());
  EXPECT_TRUE(Profile.GetUseMetricSpeed());
  EXPECT_TRUE(Profile.GetUseMetricTemperature());
  EXPECT_TRUE(Profile.GetEnableRumble());
  EXPECT_TRUE(Profile.GetEnableTilt());
  EXPECT_EQ(Profile.GetDisplayName(), nullptr);
  EXPECT_EQ(Profile.GetPlayMinutes(), 0u);
  EXPECT_EQ(Profile.GetProgress(), 0);
}

TEST(Profile, TheSavedImageIsBigEndianAtItsOffsets) {
  tProfile Profile;
  Profile.Activate();
  Profile.SetPlayerName("Zed");
  // The date is set, stamped, then changed. The image must hold the first date, which proves that
  // SetTimeStamp keeps a copy and that Write does not read the clock again.
  FakeEntry_SetDate({2026, 12, 13, 18, 45, 30, 0});
  Profile.SetTimeStamp();
  FakeEntry_SetDate({2000, 1, 1, 0, 0, 0, 6});
  // 0x10203 steps give a count whose bytes 00 01 02 03 all differ, so a wrong byte order cannot
  // pass. The progress of -2 does the same for a signed value: FF FF FF FE.
  for (int i = 0; i < 0x10203; ++i) Profile.IncrementPlayMinutes();
  Profile.SetProgress(-2);
  Profile.SetDifficulty(tProfile::DIFFICULTY_TEEN);
  Profile.SetBrightness(7);
  Profile.SetMusicVolume(1);
  Profile.SetEffectsVolume(2);
  Profile.SetNarrationVolume(3);
  Profile.SetUseMetricSpeed(false);
  Profile.SetEnableRumble(false);
  // Indices 0 and 249 are the two ends of the tag table. The last tag starts at 80 + 249 * 4 =
  // 1076 and ends at 1079, leaving four zero bytes before the image's end at 1084.
  Profile.SetMediaTagID(0, 0x11223344u);
  Profile.SetMediaTagID(249, 0xA1B2C3D4u);

  // Whatever is not filled in below has to be written as zero, including the rest of the name and
  // the gaps at 58, 59 and 79.
  std::vector<uint8_t> Expected(1084, 0);
  Expected[0] = 1;
  std::memcpy(&Expected[1], "Zed", 3);
  const uint8_t Date[] = {0x07, 0xEA, 12, 13, 18, 45, 30, 0};
  std::memcpy(&Expected[50], Date, 8);
  const uint8_t Numbers[] = {0x00, 0x01, 0x02, 0x03, 0xFF, 0xFF, 0xFF, 0xFE};
  std::memcpy(&Expected[60], Numbers, 8);
  // The 4 is the ambient volume, left at its default because no setter touched it. The two zeros
  // are the speed unit and the rumble switched off above.
  const uint8_t Options[] = {1, 7, 4, 1, 2, 3, 1, 0, 1, 0, 1};
  std::memcpy(&Expected[68], Options, sizeof(Options));
  const uint8_t Tags[] = {0x11, 0x22, 0x33, 0x44};
  std::memcpy(&Expected[80], Tags, 4);
  const uint8_t LastTag[] = {0xA1, 0xB2, 0xC3, 0xD4};
  std::memcpy(&Expected[80 + 249 * 4], LastTag, 4);

  // The 0xCC fill exposes a byte that Write skips: it would stay 0xCC where zero is expected.
  std::vector<uint8_t> Image(1084, 0xCC);
  Profile.Write(Image.data());
  EXPECT_EQ(Image, Expected);

  // Reading into a fresh profile and writing again catches a field that Read drops, since the
  // second image would then carry the default.
  tProfile Back;
  Back.Read(Image.data());
  std::vector<uint8_t> Again(1084);
  Back.Write(Again.data());
  EXPECT_EQ(Again, Expected);
  EXPECT_EQ(Back.GetTimeStamp().m_Year, 2026);
  EXPECT_EQ(Back.GetProgress(), -2);
}

TEST(Profile, NamesDoubleTheirEscapesWithinFortyEightCharacters) {
  struct Case {
    std::string m_In;
    std::string m_Stored;
  } Cases[] = {
      {"a{b", "a{{b"},
      {"x[y]z}", "x[[y]z}"},
      {std::string(48, '['), std::string(48, '[')},  // 24 of them kept
      {std::string(47, 'n') + "{", std::string(47, 'n')},  // half a pair is left out
      {std::string(60, 'm'), std::string(48, 'm')},
      {"caf\xE9\x41", "caf\xE9\x41"},  // a two-byte character is one character
      {"", ""},
  };
  // Opening brackets and braces are stored twice, closing ones once. The limit counts stored
  // characters, so 48 brackets shrink to 24 pairs, and a brace after 47 letters is dropped because
  // its pair needs two places and one is left.
  for (const Case& c : Cases) {
    tProfile Profile;
    Profile.SetPlayerName(c.m_In.c_str());
    EXPECT_EQ(std::string(Profile.GetPlayerName()), c.m_Stored) << c.m_In;
  }
  tProfile Profile;
  // strlen counts bytes, so this bounds the storage even when the input is nothing but high bytes
  // that pair up as two-byte characters.
  Profile.SetPlayerName(std::string(200, '\xC1').c_str());  // never overruns
  EXPECT_LE(std::strlen(Profile.GetPlayerName()), 48u);
}

TEST(Profile, PlayHoursAndTheCheatProfile) {
  tProfile Profile;
  // 90 minutes / 60 = 1.5 hours, so the fraction must survive the division.
  for (int i = 0; i < 90; ++i) Profile.IncrementPlayMinutes();
  EXPECT_FLOAT_EQ(Profile.GetPlayHours(), 1.5f);
  EXPECT_EQ(Profile.GetIsCheatProfile(), !ORBIAN_RELEASE_BUILD);
  Profile.SetPlayerName("Kim");
  // Initialise has to wipe a used profile: the name set just above and the 90 minutes are both
  // gone afterwards.
  Profile.Initialise(5);
  EXPECT_EQ(Profile.GetDisplayName(), nullptr);
  EXPECT_EQ(Profile.GetPlayMinutes(), 0u);
}

class ProfileShared : public ::testing::Test {
 protected:
  // Used to compare the tables as raw bytes from the start of m_Shared, which relies on the three
  // tables lying first in the object.
  size_t TablesSize() const {
    return sizeof(m_Shared.m_SquareHighScore) + sizeof(m_Shared.m_JigsawHighScore) + sizeof(m_Shared.m_SliderHighScore);
  }
  void SetUp() override {
    // The progression belongs to the shared database, not to the fixture, so an award earned in
    // one test must not carry into the next.
    Progression().NewGame();
    tMenuLib::Get()->SetCurrentUser(0, 0);  // the profile's player, whom the award query answers
  }
  void TearDown() override { tMenuLib::Get()->ResetUsers(); }
  // The progression's fastest-puzzle award, which the first time of a table
  // earns.
  static tDBPackage::tProgression& Progression() { return tDBPackage::Get().GetProgression(); }
  // Returns a reference so that a test can clear the flag and see whether a later update sets it
  // again.
  static bool& EarntFastestPuzzle() { return Progression().GetProfileProgression().m_EarntFastestPuzzle; }
  tProfileShared m_Shared;
  AssertRecorder m_Asserts;
};

TEST_F(ProfileShared, TheFirstTimeIsKeptAndEarnsTheAward) {
  // The getters take series then level, while the updates take level then series: (2, 3) here and
  // (3, 2) below name the same entry.
  auto* pEntry = m_Shared.GetSquareHighScore(2, 3);
  EXPECT_STREQ(pEntry->Name, "---");
  EXPECT_EQ(pEntry->Time, 0u);
  // A stored time of 0 means that none is set yet, so 5000 is accepted although it is larger.
  EXPECT_TRUE(m_Shared.UpdateSquareHighScores("Ann", 5000, 3, 2));
  EXPECT_TRUE(EarntFastestPuzzle());
  EXPECT_EQ(Progression().GetEarntFastestPuzzle(0, 0), 1);
  EarntFastestPuzzle() = false;  // only a first time earns it again
  EXPECT_FALSE(m_Shared.UpdateSquareHighScores("Bob", 5000, 3, 2));  // equal: not stored
  EXPECT_TRUE(m_Shared.UpdateSquareHighScores("Cy", 4999, 3, 2));
  // The largest unsigned time must lose. Compared as signed it would be -1 and would beat 4999.
  EXPECT_FALSE(m_Shared.UpdateSquareHighScores("Di", 0xFFFFFFFFu, 3, 2));
  EXPECT_FALSE(EarntFastestPuzzle());
  EXPECT_STREQ(pEntry->Name, "Cy");
  EXPECT_EQ(pEntry->Time, 4999u);
  // The entry sits at series x (levels x 56) + level x 56.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(pEntry) - reinterpret_cast<const uint8_t*>(m_Shared.m_SquareHighScore),
            2 * 7 * 56 + 3 * 56);
  EXPECT_TRUE(m_Shared.UpdateJigsawHighScores("Jo", 7, 6, 4));
  EXPECT_EQ(m_Shared.GetJigsawHighScore(4, 6)->Time, 7u);
  EXPECT_STREQ(m_Shared.GetSquareHighScore(4, 6)->Name, "---") << "the tables are apart";
}

TEST_F(ProfileShared, NamesAreCutAndBadIndicesChangeNothing) {
  // An entry takes 56 bytes: 51 characters and the terminator fill 52, and the time takes the
  // other four.
  EXPECT_TRUE(m_Shared.UpdateJigsawHighScores(std::string(80, 'q').c_str(), 10, 0, 0));
  EXPECT_EQ(std::string(m_Shared.GetJigsawHighScore(0, 0)->Name), std::string(51, 'q'));

  const std::vector<uint8_t> Before(reinterpret_cast<const uint8_t*>(&m_Shared),
                                    reinterpret_cast<const uint8_t*>(&m_Shared) + TablesSize());
  // Levels run 0 to 6 and series 0 to 4 here, but the slider has only six levels, so 6 is already
  // out of range for it.
  EXPECT_FALSE(m_Shared.UpdateSquareHighScores("x", 1, 7, 0));
  EXPECT_FALSE(m_Shared.UpdateJigsawHighScores("x", 1, 0, 5));
  m_Shared.UpdateSliderHighScores("x", 1, 6, 0);
  EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&m_Shared),
                                 reinterpret_cast<const uint8_t*>(&m_Shared) + Before.size()),
            Before);
  // A bad index yields a null pointer instead of an entry, so callers have to check before reading
  // through it.
  EXPECT_EQ(m_Shared.GetSliderHighScore(0, 6), nullptr);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(m_Asserts.Contains("Invalid Level Index"));
  EXPECT_TRUE(m_Asserts.Contains("Invalid Series Index"));
#endif
}

TEST(ProfileSharedChunks, ResettingChunk40RestoresOnlyTheJigsawTable) {
  auto pSystem = MakeSaveSystem();
  // The commit resets the chunks, so times stored before it would be lost.
  pSystem->Commit();
  tProfileShared* pShared = pSystem->GetProfileShared();
  for (uint32_t s = 0; s < 5; ++s)
    for (uint32_t l = 0; l < 6; ++l) {
      pShared->UpdateSquareHighScores("S", 100 + l, l, s);
      pShared->UpdateJigsawHighScores("J", 200 + l, l, s);
      pShared->UpdateSliderHighScores("L", 300 + l, l, s);
    }
  // The loop stops at level 5, the slider's last. This fills the last jigsaw entry as well, so the
  // reset is tested up to the table's end.
  pShared->UpdateJigsawHighScores("J", 9, 6, 4);
  pSystem->FindChunk(tOrbianSaveSystem::SID_JigsawHighScore)->Reset();
  int Reset = 0;
  for (uint32_t s = 0; s < 5; ++s)
    for (uint32_t l = 0; l < 7; ++l) {
      // Each entry back at its default adds one, and 5 series of 7 levels make 35.
      Reset += std::string(pShared->GetJigsawHighScore(s, l)->Name) == "---" && pShared->GetJigsawHighScore(s, l)->Time == 0;
    }
  EXPECT_EQ(Reset, 35);
  EXPECT_STREQ(pShared->GetSquareHighScore(4, 5)->Name, "S");
  EXPECT_EQ(pShared->GetSliderHighScore(4, 5)->Time, 305u);
}

TEST(ProfileSharedChunks, TheSliderAsksForAnAutosaveEveryTime) {
  auto pSystem = MakeSaveSystem();
  pSystem->Commit();
  pSystem->SetSavingEnabled(true, 0);
  pSystem->GetProfileShared()->UpdateSliderHighScores("A", 50, 0, 0);
  // Nothing but the update has run since saving was enabled, so the request comes from the update
  // itself.
  EXPECT_TRUE(pSystem->IsSavePending());
  auto pOther = MakeSaveSystem();
  pOther->Commit();
  pOther->SetSavingEnabled(true, 0);
  pOther->GetProfileShared()->UpdateSliderHighScores("A", 50, 0, 0);
  pOther->GetProfileShared()->UpdateSliderHighScores("B", 60, 0, 0);  // slower: not kept, still saved
  EXPECT_TRUE(pOther->IsSavePending());
  EXPECT_STREQ(pOther->GetProfileShared()->GetSliderHighScore(0, 0)->Name, "A");
  pSystem->SetSavingEnabled(false, 0);
  pOther->SetSavingEnabled(false, 0);
}

}  // namespace
