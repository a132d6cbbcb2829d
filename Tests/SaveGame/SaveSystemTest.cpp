// The save system: registry, save image, payload, container and profiles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SaveGameTestSupport.h"

namespace {

// Runs the save system from registration to a finished file and back. Each test gets a fresh
// system whose own chunks are joined by two test chunks bound to m_Data, and Commit then fixes the
// layout. Saving copies live data through the image into a payload, which BuildFile wraps in a
// checksummed container. ProcessRestoredData checks such a file before live data changes, while
// RestoreData takes the bare payload. Asserts raised on the way are looked up in m_Asserts. The
// last test leaves the fixture aside and looks at the program-wide instance.
class SaveSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    // The texts are set through static hooks, so those of an earlier test would otherwise still be
    // there.
    tMainTestHook::ClearTRCTexts();
    m_pSystem = MakeSaveSystem();
    // Registration has to come before Commit, because a committed system refuses further chunks.
    RegisterTestChunks(*m_pSystem, m_Data);
    m_pSystem->Commit();
  }

  // Some recognisable live state in every chunk.
  void FillLiveData(uint8_t Seed) {
    // The two chunks get neighbouring values, so data restored into the wrong one shows up: seed
    // 10 gives 10 here and 11 in the shared bytes.
    std::memset(m_Data.m_PerProfile, Seed, sizeof(m_Data.m_PerProfile));
    std::memset(m_Data.m_Shared, Seed + 1, sizeof(m_Data.m_Shared));
    for (int32_t i = 0; i < 3; ++i) {
      tProfile* p = m_pSystem->GetProfile(i);
      p->Activate();
      p->SetPlayerName(("Player" + std::to_string(Seed + i)).c_str());
      // The remainder keeps the volume within 0 to 9, the range that loading enforces; a larger
      // value would not come back unchanged.
      p->SetMusicVolume(static_cast<uint8_t>((Seed + i) % 10));
      p->SetUseMetricSpeed(i % 2 == 0);
      p->SetMediaTagID(249, 0xABCD0000u + Seed + i);
    }
    // The last two arguments are written as 6, 4 but the entry is read back with
    // GetJigsawHighScore(4, 6), so the getter takes them the other way round.
    m_pSystem->GetProfileShared()->UpdateJigsawHighScores("Ann", 1000u + Seed, 6, 4);
  }

  std::unique_ptr<tOrbianSaveSystem> m_pSystem;
  TestChunkData m_Data;
  AssertRecorder m_Asserts;
};

TEST_F(SaveSystem, ChunksAreKeptInAscendingIdAndLaidOutInTheImage) {
  std::vector<int32_t> IDs;
  // Expected is the offset of the current chunk's header in the image. Each step adds the 12-byte
  // header and the data size, so chunks follow one another without gaps, and after the last one it
  // must equal the save size: 72 bytes of headers and 8870 of data make 8942.
  uint32_t Expected = 0;
  for (auto* p = m_pSystem->GetFirstChunk(); p; p = p->GetNext()) {
    IDs.push_back(p->m_Header.m_SaveID);
    EXPECT_EQ(p->m_pData, m_pSystem->GetSaveImage() + Expected + 12) << p->GetSafeName();
    Expected += 12 + static_cast<uint32_t>(p->m_Header.m_Size);
  }
  EXPECT_EQ(IDs, (std::vector<int32_t>{20, 40, 50, 60, 70, 110}));
  EXPECT_EQ(m_pSystem->GetSaveSize(), Expected);
  // The live record is 5 bytes, but the chunk holds one copy for each of the three profiles, hence
  // 15.
  EXPECT_EQ(m_pSystem->FindChunk(tOrbianSaveSystem::SID_JigsawData)->m_Header.m_Size, 15);
  EXPECT_EQ(m_pSystem->FindChunk(tOrbianSaveSystem::SID_Profiles)->m_Header.m_Size, 3252);
  EXPECT_EQ(m_pSystem->FindChunk(tOrbianSaveSystem::SID_JigsawHighScore)->m_Header.m_Size, 1960);
  EXPECT_EQ(m_pSystem->FindChunk(tOrbianSaveSystem::SID_SliderHighScore)->m_Header.m_Size, 1680);
  EXPECT_EQ(m_pSystem->FindChunk(tOrbianSaveSystem::SID_SquareHighScore)->m_Header.m_Size, 1960);
  EXPECT_EQ(m_Data.m_PerProfileResets, 1);  // Commit resets every chunk
  EXPECT_EQ(m_Data.m_SharedResets, 1);
}

TEST_F(SaveSystem, ThePayloadRestoresEveryChunkAndTheActiveSlot) {
  // The per-profile bytes are stored in the active slot only, so a slot has to be chosen before
  // GetSaveData or the live values would not reach the payload.
  m_pSystem->SetActiveProfile(1);
  FillLiveData(10);
  std::vector<uint8_t> Payload(m_pSystem->GetSaveSize());
  ASSERT_TRUE(m_pSystem->GetSaveData(Payload.data(), static_cast<uint32_t>(Payload.size())));
  const std::vector<uint8_t> Saved = Payload;

  FillLiveData(50);
  // Puts a second name and a far smaller time up for the same entry, so that Ann's 1010 below has
  // to come from the payload and not from what was left in memory.
  m_pSystem->GetProfileShared()->UpdateJigsawHighScores("Bob", 1, 6, 4);
  ASSERT_TRUE(m_pSystem->RestoreData(Payload.data(), static_cast<uint32_t>(Payload.size())));
  EXPECT_EQ(Payload, Saved) << "restoring reads only";

  EXPECT_EQ(m_Data.m_PerProfile[0], 10);
  EXPECT_EQ(m_Data.m_Shared[2], 11);
  for (int32_t i = 0; i < 3; ++i) {
    const tProfile* p = m_pSystem->GetProfile(i);
    EXPECT_STREQ(p->GetPlayerName(), ("Player" + std::to_string(10 + i)).c_str());
    EXPECT_EQ(p->GetMusicVolume(), (10 + i) % 10);
    EXPECT_EQ(p->GetUseMetricSpeed(), i % 2 == 0);
    EXPECT_EQ(p->GetMediaTagID(249), 0xABCD0000u + 10 + i);
  }
  EXPECT_EQ(m_pSystem->GetProfileShared()->GetJigsawHighScore(4, 6)->Time, 1010u);
  EXPECT_STREQ(m_pSystem->GetProfileShared()->GetJigsawHighScore(4, 6)->Name, "Ann");
  // The index was not touched between saving and restoring, so this shows that a restore leaves
  // the selection alone.
  EXPECT_EQ(m_pSystem->GetActiveProfileIndex(), 1);
}

TEST_F(SaveSystem, OnlyTheActiveSlotMovesBetweenImageAndLiveData) {
  m_pSystem->SetActiveProfile(0);
  std::memset(m_Data.m_PerProfile, 1, 5);
  // The argument picks the slot, not the active index: the second call below writes slot 2 while
  // profile 0 is still active.
  m_pSystem->SaveProfile(0);
  std::memset(m_Data.m_PerProfile, 2, 5);
  m_pSystem->SaveProfile(2);
  const uint8_t* pSlots = m_pSystem->FindChunk(tOrbianSaveSystem::SID_JigsawData)->m_pData;
  // Slot 1 was never saved and still holds zeros, although Commit has reset the live record. A
  // reset therefore does not reach the stored slots by itself.
  EXPECT_EQ(std::vector<uint8_t>(pSlots, pSlots + 15),
            (std::vector<uint8_t>{1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 2, 2, 2, 2, 2}));

  // Without an active profile the stored slots are written as they are.
  m_pSystem->SetActiveProfile(-1);
  // A value found in no slot: if GetSaveData copied the live record despite the missing selection,
  // a 9 would turn up in the comparison below.
  std::memset(m_Data.m_PerProfile, 9, 5);
  std::vector<uint8_t> Payload(m_pSystem->GetSaveSize());
  ASSERT_TRUE(m_pSystem->GetSaveData(Payload.data(), static_cast<uint32_t>(Payload.size())));
  EXPECT_EQ(std::vector<uint8_t>(pSlots, pSlots + 15),
            (std::vector<uint8_t>{1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 2, 2, 2, 2, 2}));

  // Loading by index works with no profile active. Checking the last of the five bytes shows that
  // the whole slot was copied.
  m_pSystem->LoadProfile(2);
  EXPECT_EQ(m_Data.m_PerProfile[4], 2);
}

TEST_F(SaveSystem, RegistrationOrderDoesNotChangeThePayload) {
  TestChunkData OtherData;
  auto pOther = MakeSaveSystem();
  RegisterTestChunks(*pOther, OtherData, true);
  pOther->Commit();
  // Gives both systems the same live bytes, so that the order of registration is the only
  // difference left. The comparison covers complete files, checksum and padding included.
  std::memcpy(OtherData.m_PerProfile, m_Data.m_PerProfile, 5);
  std::memcpy(OtherData.m_Shared, m_Data.m_Shared, 3);
  EXPECT_EQ(BuildFile(*m_pSystem), BuildFile(*pOther));
}

// The whole file of a small chunk set with odd sizes, byte for byte.
TEST_F(SaveSystem, GoldenFileOfASmallChunkSet) {
  TestChunkData Data;
  auto pSmall = MakeSaveSystem();
  // With the system's own chunks gone, two remain and the payload is 12 + 15 + 12 + 3 = 42 bytes.
  // The file puts a 16-byte header before it and a 4-byte end marker after it, which makes 62, and
  // two zero bytes pad that to 64, a multiple of 32.
  UnregisterOwnChunks(*pSmall);
  RegisterTestChunks(*pSmall, Data);
  pSmall->Commit();
  // Selecting the middle profile puts 1 to 5 between two zeroed slots in the expected bytes, so a
  // wrong slot offset would be seen.
  pSmall->SetActiveProfile(1);
  const uint8_t PerProfile[5] = {1, 2, 3, 4, 5};
  const uint8_t Shared[3] = {0xE1, 0xE2, 0xE3};
  std::memcpy(Data.m_PerProfile, PerProfile, 5);
  std::memcpy(Data.m_Shared, Shared, 3);

  // clang-format off
  const std::vector<uint8_t> Golden = {
      0x9D, 0xBC, 0x72, 0x53,  0x00, 0x00, 0x00, 0x2A,  0x00, 0x01, 0x00, 0x00,  0x1A, 0xBE, 0x11, 0xED,
      0x00, 0x00, 0x00, 0x3C,  0x00, 0x00, 0x00, 0x0F,  0x00, 0x00, 0x00, 0x01,
      0x00, 0x00, 0x00, 0x00, 0x00,  0x01, 0x02, 0x03, 0x04, 0x05,  0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x46,  0x00, 0x00, 0x00, 0x03,  0x00, 0x00, 0x00, 0x01,  0xE1, 0xE2, 0xE3,
      0x70, 0x7A, 0x11, 0xED,  0x00, 0x00,
  };
  // clang-format on
  const std::vector<uint8_t> File = BuildFile(*pSmall);
  // Must stop the test on a mismatch, since the comparisons below step 4 bytes into the file.
  ASSERT_EQ(File.size(), 64u);
  // The first four bytes are the checksum and are compared apart, so a failure tells whether the
  // content or only the sum has changed.
  EXPECT_EQ(std::vector<uint8_t>(File.begin() + 4, File.end()), std::vector<uint8_t>(Golden.begin() + 4, Golden.end()));
  EXPECT_EQ(ByteOrder_LoadBE32(File.data()), ByteOrder_LoadBE32(Golden.data()))
      << std::hex << ByteOrder_LoadBE32(File.data());
  EXPECT_TRUE(pSmall->ProcessRestoredData(File.data(), 64));
}

// Every change a reader must see, with the live records left as they were.
TEST_F(SaveSystem, ADamagedFileIsRefusedAndChangesNothing) {
  TestChunkData Data;
  auto pSmall = MakeSaveSystem();
  UnregisterOwnChunks(*pSmall);
  RegisterTestChunks(*pSmall, Data);
  pSmall->Commit();
  pSmall->SetActiveProfile(0);
  std::memset(Data.m_PerProfile, 7, 5);
  std::memset(Data.m_Shared, 8, 3);
  const std::vector<uint8_t> Good = BuildFile(*pSmall);
  // The good file holds 7 and 8 and the live data now holds 1 and 2, so even a partly applied file
  // would be noticed after a refusal.
  std::memset(Data.m_PerProfile, 1, 5);
  std::memset(Data.m_Shared, 2, 3);
  auto ExpectRefused = [&](const std::vector<uint8_t>& File, const std::string& What) {
    EXPECT_FALSE(pSmall->ProcessRestoredData(File.data(), static_cast<uint32_t>(File.size()))) << What;
    EXPECT_EQ(Data.m_PerProfile[0], 1) << What;
    EXPECT_EQ(Data.m_Shared[0], 2) << What;
  };

  // Any byte from offset 4 to the end of the padding.
  for (size_t i = 4; i < Good.size(); ++i) {
    std::vector<uint8_t> File = Good;
    // One flipped bit with the stored checksum left as it was. The loop reaches offset 63, so the
    // two padding bytes are covered by the check as well.
    File[i] ^= 0x40;
    ExpectRefused(File, "byte " + std::to_string(i));
  }
  // The length by 32 either way (the checksum made right for the new length).
  std::vector<uint8_t> Longer = Good;
  // 64 + 32 = 96 is still a multiple of 32 and the checksum is recomputed, so only the comparison
  // with the expected length can turn this file down.
  Longer.resize(Good.size() + 32, 0);
  Rechecksum(Longer);
  ExpectRefused(Longer, "32 bytes longer");
  ExpectRefused(std::vector<uint8_t>(Good.begin(), Good.begin() + 32), "32 bytes shorter");
  // An empty vector passes size 0 and possibly a null pointer, so the refusal has to come before
  // the first read.
  ExpectRefused({}, "empty");

  // Fields behind a good checksum: each must fail its own check.
  struct Case {
    const char* m_pWhat;
    size_t m_Offset;
    tSaveFileCheck m_Check;  // kSaveFileChunks: the validation pass
  } Cases[] = {
      {"payload size", 4, SAVEFILE_BAD_PAYLOAD_SIZE},
      {"major version", 8, SAVEFILE_BAD_VERSION},
      {"minor version", 10, SAVEFILE_BAD_VERSION},
      {"magic", 12, SAVEFILE_BAD_MAGIC},
      {"end marker", 58, SAVEFILE_BAD_END_MARKER},
      {"first chunk id", 16 + 3, SAVEFILE_BAD_CHUNKS},
      {"first chunk size", 16 + 7, SAVEFILE_BAD_CHUNKS},
      {"first chunk version", 16 + 11, SAVEFILE_BAD_CHUNKS},
      {"second chunk id", 43 + 3, SAVEFILE_BAD_CHUNKS},
      {"second chunk size", 43 + 7, SAVEFILE_BAD_CHUNKS},
      {"second chunk version", 43 + 11, SAVEFILE_BAD_CHUNKS},
  };
  for (const Case& c : Cases) {
    std::vector<uint8_t> File = Good;
    File[c.m_Offset] ^= 1;
    // Without a new checksum every case would already fail there, and the individual field checks
    // would not be reached.
    Rechecksum(File);
    const tSaveFileCheck Check = SaveFile_CheckContainer(File.data(), static_cast<uint32_t>(File.size()), 42);
    // The container check does not look inside the payload, so a wrong chunk header still counts
    // as valid here. ProcessRestoredData has to find it in its own pass.
    EXPECT_EQ(Check, c.m_Check == SAVEFILE_BAD_CHUNKS ? SAVEFILE_VALID : c.m_Check) << c.m_pWhat;
    // The cases for the second chunk matter most: the first chunk is intact, yet its data must
    // stay unchanged too. All headers must therefore be validated before the first chunk is
    // copied.
    ExpectRefused(File, c.m_pWhat);
  }
  // The same system accepts the good file after all the refusals, so a refused file leaves nothing
  // behind that blocks a later one.
  EXPECT_TRUE(pSmall->ProcessRestoredData(Good.data(), static_cast<uint32_t>(Good.size())));
  EXPECT_EQ(Data.m_PerProfile[0], 7);
}

TEST_F(SaveSystem, AFileWithOneChunkMoreIsRefusedByItsLength) {
  auto pRelease = MakeSaveSystem();
  TestChunkData Data;
  RegisterTestChunks(*pRelease, Data);
  static uint8_t s_Dummy[30720];
  // The extra chunk adds 12 + 30720 bytes to the payload. The file grows to 39712 bytes where the
  // reader, with its payload of 8942, expects 8992.
  pRelease->RegisterSaveData(tOrbianSaveSystem::SID_Dummy, sizeof(s_Dummy), 1, s_Dummy, TestChunkData::ResetShared,
                             nullptr, nullptr, "Dummy", false, &Data);
  pRelease->Commit();
  const std::vector<uint8_t> File = BuildFile(*pRelease);
  EXPECT_EQ(SaveFile_CheckContainer(File.data(), static_cast<uint32_t>(File.size()), m_pSystem->GetSaveSize()),
            SAVEFILE_BAD_LENGTH);
  EXPECT_FALSE(m_pSystem->ProcessRestoredData(File.data(), static_cast<uint32_t>(File.size())));
}

TEST_F(SaveSystem, RegistrationErrorsAreRefused) {
  const uint32_t Size = m_pSystem->GetSaveSize();
  uint8_t Extra[4] = {};
  m_pSystem->RegisterSaveData(tOrbianSaveSystem::SID_Gallery, 4, 1, Extra, TestChunkData::ResetShared, nullptr,
                              nullptr, "late", false, &m_Data);
  // Release builds do not record the assert text, so only the refusal itself, checked in the next
  // lines, is required there.
  EXPECT_TRUE(m_Asserts.Contains("Save chunk late registered after Commit") || ORBIAN_RELEASE_BUILD);
  EXPECT_EQ(m_pSystem->FindChunk(tOrbianSaveSystem::SID_Gallery), nullptr);
  EXPECT_EQ(m_pSystem->GetSaveSize(), Size);

  // Needs a system that is not yet committed; otherwise the refusal for late registration would
  // hide the two errors tried here.
  auto pFresh = MakeSaveSystem();
  pFresh->RegisterSaveData(tOrbianSaveSystem::SID_Profiles, 4, 1, Extra, nullptr, nullptr, nullptr, "twice", false,
                           nullptr);
  pFresh->RegisterSaveData(static_cast<tOrbianSaveSystem::tSaveID>(-5), 4, 1, Extra, nullptr, nullptr, nullptr,
                           "negative", false, nullptr);
  // The first registration of an id stands: the size is still 3252 and not the 4 of the second
  // attempt.
  EXPECT_EQ(pFresh->FindChunk(tOrbianSaveSystem::SID_Profiles)->m_Header.m_Size, 3252);
  EXPECT_EQ(pFresh->FindChunk(static_cast<tOrbianSaveSystem::tSaveID>(-5)), nullptr);
  pFresh->UnregisterSaveData(tOrbianSaveSystem::SID_Tutorial);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(m_Asserts.Contains("Save chunk id 20 registered twice"));
  EXPECT_TRUE(m_Asserts.Contains("Invalid save chunk id -5"));
  EXPECT_TRUE(m_Asserts.Contains("Couldnt find chunk"));
#endif
}

// A handler that writes outside its bytes, one that changes what it loads,
// and a chunk without a reset handler.
TEST_F(SaveSystem, GuardedChunkCopiesReportMisbehavingHandlers) {
  struct Handlers {
    // Writes Size + 2 bytes starting one before the buffer. For the 8-byte chunk that is one byte
    // too many at either end, which hits both guard cookies.
    static void Overrun(void* pDest, int32_t Size, void*) { std::memset(static_cast<uint8_t*>(pDest) - 1, 0, Size + 2); }
    static bool Scribble(const void* pSrc, int32_t, void*) {
      // Flipping all bits changes the byte whatever its value, so the comparison of the source
      // before and after the handler is bound to differ.
      const_cast<uint8_t*>(static_cast<const uint8_t*>(pSrc))[0] ^= 0xFF;
      return true;
    }
  };
  tOrbianSaveSystem::tSaveChunk Chunk;
  Chunk.m_pName = "Bad";
  Chunk.m_Header.m_Size = 8;
  uint8_t Live[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  uint8_t Image[8] = {};
  Chunk.m_pGameData = Live;
  Chunk.m_pFnSave = Handlers::Overrun;
  Chunk.SaveTo(Image, 8);
  Chunk.m_pFnLoad = Handlers::Scribble;
  Chunk.RestoreFrom(Image, 8);
  Chunk.Reset();
  EXPECT_EQ(std::vector<uint8_t>(Live, Live + 8), std::vector<uint8_t>(8, 0)) << "no reset handler: zeroed";
#if !ORBIAN_RELEASE_BUILD
  // The two cookie reports stem from Overrun, the third from Scribble, and the last from Reset
  // finding no handler.
  EXPECT_TRUE(m_Asserts.Contains("Pre chunk cookie corruption during load function for Bad"));
  EXPECT_TRUE(m_Asserts.Contains("Post chunk cookie corruption during load function for Bad"));
  EXPECT_TRUE(m_Asserts.Contains("Data was destroyed during load function for Bad"));
  EXPECT_TRUE(m_Asserts.Contains("No way to reset chunk Bad"));
#endif
  Chunk.m_pName = nullptr;
  EXPECT_STREQ(Chunk.GetSafeName(), "(unknown)");
}

TEST_F(SaveSystem, ProfileIndicesOutsideTheSlotsTouchNothing) {
  // A copy of the whole image, so that a stray write at any place in it is found and not just one
  // in the per-profile slots.
  const std::vector<uint8_t> Image(m_pSystem->GetSaveImage(), m_pSystem->GetSaveImage() + m_pSystem->GetSaveImageSize());
  std::memset(m_Data.m_PerProfile, 3, 5);
  // Starts at -2 because -1 is the regular value for no active profile.
  for (int32_t Index : {-2, 3, 1000}) {
    m_pSystem->SaveProfile(Index);
    m_pSystem->LoadProfile(Index);
  }
  EXPECT_EQ(std::vector<uint8_t>(m_pSystem->GetSaveImage(), m_pSystem->GetSaveImage() + m_pSystem->GetSaveImageSize()),
            Image);
  EXPECT_EQ(m_Data.m_PerProfile[0], 3);
  EXPECT_EQ(m_pSystem->GetProfile(3), nullptr);
  m_pSystem->SetActiveProfile(7);  // stored as given
  EXPECT_EQ(m_pSystem->GetActiveProfile(), nullptr);
  EXPECT_EQ(m_pSystem->GetActiveProfileIndex(), -1);
  std::vector<uint8_t> Payload(m_pSystem->GetSaveSize());
  // Saving still succeeds with an index outside the slots; it is treated as if no profile were
  // active.
  EXPECT_TRUE(m_pSystem->GetSaveData(Payload.data(), static_cast<uint32_t>(Payload.size())));
#if !ORBIAN_RELEASE_BUILD
  // The count is exact and covers the whole test, so one more or one fewer range check on these
  // paths changes it.
  EXPECT_EQ(m_Asserts.CountContaining("Out of range profile index"), 8);
#endif
}

TEST_F(SaveSystem, DescriptionLinesAreCutBetweenCharacters) {
  // 30 ASCII bytes and a two-byte character (the table's source is UTF-8;
  // "é" is two bytes in the engine's encoding): the character does not fit.
  const std::string Heading = std::string(30, 'H') + "\xC3\xA9" + "tail";
  tMainTestHook::SetTRCText("savegame_heading", Heading);
  tMainTestHook::SetTRCText("savegame_description", std::string(40, 'D'));
  const char* p = m_pSystem->GetSaveDescription();
  // Each line has 32 bytes, of which 31 can hold text. After 30 letters the two-byte character
  // would need byte 32, so it is dropped whole. The explicit length makes the comparison include
  // the zeros behind the text.
  EXPECT_EQ(std::string(p, 32), std::string(30, 'H') + std::string(2, '\0'));
  EXPECT_EQ(std::string(p + 32, 32), std::string(31, 'D') + std::string(1, '\0'));

  tMainTestHook::SetTRCText("savegame_title", "Orbian Saved Game");
  m_pSystem->InitDisplayName();
  EXPECT_STREQ(m_pSystem->GetDisplayName(), "Orbian Saved Game");
}

TEST_F(SaveSystem, LoadedRecordsAreBroughtIntoRange) {
  m_pSystem->SetActiveProfile(-1);
  // RestoreData takes the payload without its container, so the bytes can be edited below without
  // a new checksum.
  std::vector<uint8_t> Payload(m_pSystem->GetSaveSize());
  ASSERT_TRUE(m_pSystem->GetSaveData(Payload.data(), static_cast<uint32_t>(Payload.size())));
  // Chunk 20 is first: profile 0's image starts after its 12-byte header.
  uint8_t* pProfile = Payload.data() + 12;
  std::memset(pProfile + 1, 'x', 49);  // a name without its terminator
  // The first six bytes are all above their range: one falls back to DIFFICULTY_NOTSET and five
  // are lowered to 9, among them a 10 that is just one too high. The last five are flags, where
  // any nonzero value such as 5 or 9 reads as true.
  const uint8_t Options[] = {200, 77, 10, 255, 12, 99, 5, 2, 0, 9, 1};
  std::memcpy(pProfile + 68, Options, sizeof(Options));
  // Chunk 40's first entry: a name that fills its field.
  uint8_t* pJigsaw = Payload.data() + 12 + 3252 + 12;
  // Fills all 52 bytes of the name, leaving no terminator. Loading has to give up the last
  // character for one, which leaves 51.
  std::memset(pJigsaw + 4, 'y', 52);
  ASSERT_TRUE(m_pSystem->RestoreData(Payload.data(), static_cast<uint32_t>(Payload.size())));

  const tProfile* p = m_pSystem->GetProfile(0);
  EXPECT_EQ(std::string(p->GetPlayerName()), std::string(48, 'x'));
  EXPECT_EQ(p->GetDifficulty(), tProfile::DIFFICULTY_NOTSET);
  EXPECT_EQ(p->GetBrightness(), 9);
  EXPECT_EQ(p->GetAmbientVolume(), 9);
  EXPECT_EQ(p->GetMusicVolume(), 9);
  EXPECT_EQ(p->GetEffectsVolume(), 9);
  EXPECT_EQ(p->GetNarrationVolume(), 9);
  EXPECT_TRUE(p->GetUseMetricDistance());
  EXPECT_TRUE(p->GetUseMetricSpeed());
  EXPECT_FALSE(p->GetUseMetricTemperature());
  EXPECT_TRUE(p->GetEnableRumble());
  EXPECT_TRUE(p->GetEnableTilt());
  EXPECT_EQ(std::string(m_pSystem->GetProfileShared()->GetJigsawHighScore(0, 0)->Name), std::string(51, 'y'));
}

TEST(SaveSystemStatic, TheProgramsSaveSystemHoldsItsOwnChunks) {
  tOrbianSaveSystem* pSystem = GetSaveData();
  ASSERT_EQ(pSystem, tOrbianSaveSystem::Get());
  std::vector<int32_t> IDs;
  for (auto* p = pSystem->GetFirstChunk(); p; p = p->GetNext()) IDs.push_back(p->m_Header.m_SaveID);
  // Ids 60 and 70, seen in the fixture's system, are missing here because they belong to the test
  // chunks.
  EXPECT_EQ(IDs, (std::vector<int32_t>{20, 40, 50, 110}));
  EXPECT_STREQ(pSystem->GetSaveFilename(), "Orbian");
  EXPECT_STREQ(pSystem->GetDisplayName(), "Orbian");
  EXPECT_EQ(pSystem->GetMajorVersion(), 1);
  EXPECT_EQ(pSystem->GetMinorVersion(), 0);
  EXPECT_FALSE(pSystem->IsCommitted());
  EXPECT_EQ(pSystem->GetActiveProfileIndex(), -1);
}

}  // namespace
