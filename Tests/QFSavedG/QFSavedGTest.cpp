/*
 * Exercises the save layer on the host's NAND, from its error tables to files, listings, free
 * space, the banner, failed requests and shutdown. Calls such as QFSavedG_Read only start an
 * operation; its result is then collected through Complete() or QFSavedG_Sync, and the last error
 * tells a real zero from a failure. The layer works on one operation and one file at a time, so
 * each must be finished before the next begins. Most tests therefore call Initialise() first, and
 * those about banner contents load the resources before they save.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/ByteOrder.h"
#include "QFCallBack/QFCallBack.h"
#include "QFList/QFDLList.h"
#include "SavedGTestSupport.h"
#include "Support/TestSettings.h"

namespace {

using SavedG = SavedGFixture;

// Assertions and debug lines exist only outside the release build; tests use this to decide what
// to expect.
constexpr bool kDevelopment = !ORBIAN_RELEASE_BUILD;

// The 64-byte description of two lines.
std::string Description(const std::string& Line1, const std::string& Line2) {
  // Each line owns 32 bytes, cut if longer and padded with zeros if shorter. A line of 32 or more
  // characters fills its half with no terminator, which the layer has to cope with.
  std::string d(64, '\0');
  std::memcpy(&d[0], Line1.data(), std::min<size_t>(Line1.size(), 32));
  std::memcpy(&d[32], Line2.data(), std::min<size_t>(Line2.size(), 32));
  return d;
}

// The banner's 16-bit fields are big-endian whatever machine runs the test.
uint16_t BE16(const std::string& s, size_t At) { return ByteOrder_LoadBE16(s.data() + At); }

TEST(SavedGTables, DetailedErrorsSimpleCodesAndDebugLines) {
  struct Row {
    QFSavedG_ErrorEx Ex;
    QFSavedG_Error Simple;
    const char* Line;
  };
  // Several detailed codes share a simple one: IOError, Exist and NoPerm all become FileInvalid,
  // so the simple code cannot be turned back into the detailed one. The last two rows, 14 and -3,
  // lie outside the listed codes on either side and must fall back to Failure. Success alone has
  // no debug line.
  const Row Rows[] = {
      {QFSavedG_ErrorEx_Success, QFSavedG_NoError, nullptr},
      {QFSavedG_ErrorEx_Failure, QFSavedG_Failure, "QFSavedG: Unknown Failure\n"},
      {QFSavedG_ErrorEx_WrongDevice, QFSavedG_Failure, "QFSavedG: WRONGDEVICE\n"},
      {QFSavedG_ErrorEx_NoCard, QFSavedG_NoCard, "QFSavedG: NOCARD\n"},
      {QFSavedG_ErrorEx_NoFile, QFSavedG_NoFile, "QFSavedG: NOFILE\n"},
      {QFSavedG_ErrorEx_IOError, QFSavedG_FileInvalid, "QFSavedG: IOERROR\n"},
      {QFSavedG_ErrorEx_Broken, QFSavedG_CardNotFormatted, "QFSavedG: BROKEN\n"},
      {QFSavedG_ErrorEx_Exist, QFSavedG_FileInvalid, "QFSavedG: EXIST\n"},
      {QFSavedG_ErrorEx_NoEnt, QFSavedG_InsufficientNodes, "QFSavedG: NOENT\n"},
      {QFSavedG_ErrorEx_InsSpace, QFSavedG_InsufficientSpace, "QFSavedG: INSSPACE\n"},
      {QFSavedG_ErrorEx_NoPerm, QFSavedG_FileInvalid, "QFSavedG: NOPERM\n"},
      {QFSavedG_ErrorEx_Limit, QFSavedG_InsufficientSpace, "LIMIT\n"},
      {QFSavedG_ErrorEx_FatalError, QFSavedG_Failure, "QFSavedG: FATAL_ERROR\n"},
      {QFSavedG_ErrorEx_Unknown, QFSavedG_Failure, "QFSavedG: UNKNOWN_ERROR\n"},
      {static_cast<QFSavedG_ErrorEx>(14), QFSavedG_Failure, "QFSavedG: Unknown Failure\n"},
      {static_cast<QFSavedG_ErrorEx>(-3), QFSavedG_Failure, "QFSavedG: Unknown Failure\n"},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Ex);
    EXPECT_EQ(QFSavedG_SimpleError(R.Ex), R.Simple);
    if (R.Line)
      EXPECT_STREQ(QFSavedG_ErrorDebugLine(R.Ex), R.Line);
    else
      EXPECT_EQ(QFSavedG_ErrorDebugLine(R.Ex), nullptr);
  }
  static_assert(sizeof(QFSavedG_ErrorEx) == 4 && sizeof(QFSavedG_Error) == 4, "32-bit codes");
}

TEST(SavedGTables, PlatformResultsAndSimpleCodes) {
  // The last two entries are results with no meaning of their own here, one negative and one
  // positive. Both must become Failure, so a positive value is not mistaken for success.
  const std::pair<int32_t, QFSavedG_ErrorEx> FromNAND[] = {
      {0, QFSavedG_ErrorEx_Success},      {-1, QFSavedG_ErrorEx_NoPerm},     {-2, QFSavedG_ErrorEx_Failure},
      {-3, QFSavedG_ErrorEx_Failure},     {-4, QFSavedG_ErrorEx_Broken},     {-5, QFSavedG_ErrorEx_IOError},
      {-6, QFSavedG_ErrorEx_Exist},       {-7, QFSavedG_ErrorEx_Failure},    {-8, QFSavedG_ErrorEx_FatalError},
      {-9, QFSavedG_ErrorEx_InsSpace},    {-10, QFSavedG_ErrorEx_Limit},     {-11, QFSavedG_ErrorEx_NoEnt},
      {-12, QFSavedG_ErrorEx_NoFile},     {-13, QFSavedG_ErrorEx_Failure},   {-14, QFSavedG_ErrorEx_FatalError},
      {-15, QFSavedG_ErrorEx_IOError},    {-64, QFSavedG_ErrorEx_Unknown},   {-128, QFSavedG_ErrorEx_FatalError},
      {-16, QFSavedG_ErrorEx_Failure},    {5, QFSavedG_ErrorEx_Failure},
  };
  for (const auto& [Result, Ex] : FromNAND) EXPECT_EQ(QFSavedG_ErrorFromNAND(Result), Ex) << Result;

  const std::pair<uint32_t, QFSavedG_ErrorEx> FromSimple[] = {
      {0, QFSavedG_ErrorEx_Success}, {1, QFSavedG_ErrorEx_NoCard},     {2, QFSavedG_ErrorEx_Broken},
      {3, QFSavedG_ErrorEx_NoFile},  {4, QFSavedG_ErrorEx_IOError},    {5, QFSavedG_ErrorEx_InsSpace},
      {6, QFSavedG_ErrorEx_FatalError}, {7, QFSavedG_ErrorEx_Failure}, {8, QFSavedG_ErrorEx_FatalError},
      {10, QFSavedG_ErrorEx_NoEnt},
  };
  for (const auto& [Simple, Ex] : FromSimple) {
    // Starts as a value that no row expects, so a conversion that returns true without writing its
    // output is caught.
    QFSavedG_ErrorEx Got = QFSavedG_ErrorEx_make_int;
    EXPECT_TRUE(QFSavedG_ErrorFromSimple(Simple, Got)) << Simple;
    EXPECT_EQ(Got, Ex) << Simple;
  }
  QFSavedG_ErrorEx Got;
  // 9 is a gap between the accepted 8 and 10, 11 is the first value past the end, and the last is
  // what -1 becomes when unsigned.
  for (uint32_t Refused : {9u, 11u, 0xFFFFFFFFu}) EXPECT_FALSE(QFSavedG_ErrorFromSimple(Refused, Got)) << Refused;
}

// Only the detailed code is kept, and the simple one is worked out again when it is read. That is
// why 5 comes back as itself while 8 passes through FatalError and comes back as the general
// failure.
TEST_F(SavedG, SetLastErrorRecordsTheDetailedEquivalent) {
  Initialise();
  QFSavedG_SetLastError(8);
  EXPECT_EQ(QFSavedG_GetLastErrorEx(), QFSavedG_ErrorEx_FatalError);
  EXPECT_EQ(QFSavedG_GetLastError(), QFSavedG_Failure);  // 8 reads back as 7
  QFSavedG_SetLastError(5);
  EXPECT_EQ(QFSavedG_GetLastError(), QFSavedG_InsufficientSpace);
  // A refused code must leave the earlier 5 in place, so the loop checks for the old error as well
  // as the assertion.
  for (uint32_t Refused : {9u, 11u}) {
    m_Asserts.Clear();
    QFSavedG_SetLastError(Refused);
    EXPECT_EQ(QFSavedG_GetLastError(), QFSavedG_InsufficientSpace);  // nothing recorded
    ExpectAssert("Invalid ErrorCode (" + std::to_string(Refused) + ")");
  }
  QFSavedG_SetLastError(0);
  EXPECT_EQ(QFSavedG_GetLastError(), QFSavedG_NoError);
}

// Starting calls return 0 when the operation has begun and 1 when another is pending. Sync returns
// 0 while pending, 1 when it has delivered a result and 2 when it was given nowhere to put one.
// Its first argument chooses between polling (true) and waiting (false).
TEST_F(SavedG, OneOperationAtATimeAndSyncWithNothingPending) {
  Initialise();
  uintptr_t Result = 77;
  EXPECT_EQ(QFSavedG_Sync(true, nullptr), 2u);
  EXPECT_EQ(QFSavedG_Sync(true, &Result), 1u);
  EXPECT_EQ(Result, 0u);

  _qfsgdevice* pDevice = Device();
  // Holding completions keeps the free-space request pending; otherwise it could end before the
  // refusals below are checked.
  HostNANDHoldCompletions(true);
  ASSERT_EQ(QFSavedG_GetFreeSpace(pDevice), 0u);
  EXPECT_FALSE(QFSavedG_CanRegisterFunction());
  EXPECT_EQ(QFSavedG_FileSize(pDevice, "Orbian"), 1u);  // pending: nothing happens
  EXPECT_EQ(QFSavedG_GetDevice(0), 1u);
  EXPECT_EQ(QFSavedG_Sync(true, &Result), 0u);
  EXPECT_EQ(QFSavedG_Shutdown_Callback(nullptr, nullptr), 1);  // an operation is pending
  HostNANDHoldCompletions(false);
  const uintptr_t Free = Complete();
  // Nothing has been saved yet, so the free space is the whole quota, in bytes rather than blocks.
  EXPECT_EQ(Free, HOST_NAND_DEFAULT_QUOTA_BLOCKS * NAND_BLOCK_SIZE);
  EXPECT_TRUE(QFSavedG_CanRegisterFunction());

  // The last result stays until the next operation.
  EXPECT_EQ(QFSavedG_Sync(true, &Result), 1u);
  EXPECT_EQ(Result, Free);
  EXPECT_EQ(QFSavedG_Sync(false, nullptr), 2u);

  // A blocking sync waits for the end.
  ASSERT_EQ(QFSavedG_GetDevice(0), 0u);
  EXPECT_EQ(QFSavedG_Sync(false, &Result), 1u);
  EXPECT_NE(Result, 0u);
}

// Opening for writing already puts down a 64-byte description of zeros. The host file is therefore
// 64 bytes long, while FileSize, which counts the payload only, gives 0.
TEST_F(SavedG, AnEmptySaveIsItsDescriptionAlone) {
  Initialise();
  _qfsgfile* pFile = Open("Orbian", FileMode_Write);
  ASSERT_NE(pFile, nullptr);
  EXPECT_TRUE(pFile->bActive);
  EXPECT_STREQ(pFile->Filename, "Orbian");
  EXPECT_EQ(Close(pFile), 0u);
  EXPECT_FALSE(pFile->bActive);
  EXPECT_EQ(HostRead("Orbian"), std::string(64, '\0'));
  EXPECT_EQ(FileSize("Orbian"), 0u);
  EXPECT_EQ(QFSavedG_GetLastError(), QFSavedG_NoError);
}

TEST_F(SavedG, AFileIsWrittenReadAndMeasured) {
  Initialise();
  const std::string Desc = Description("Orbian", "Progress");
  SaveFile("Orbian", "payload bytes", Desc.c_str());
  EXPECT_EQ(HostRead("Orbian"), Desc + "payload bytes");
  // The host file has 77 bytes; the 64 of the description are taken off, leaving the 13 of the
  // payload.
  EXPECT_EQ(FileSize("Orbian"), 13u);

  _qfsgfile* pFile = Open("Orbian", FileMode_Read);
  ASSERT_NE(pFile, nullptr);
  ASSERT_EQ(QFSavedG_GetDescription(pFile), 0u);
  // For this operation the result is an address: it points to the 64 description bytes, which
  // carry no terminator of their own, hence the explicit length.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Complete()), 64), Desc);
  char Buffer[8] = {};
  // Reading starts at the payload, not at the description. 7 bytes here and 6 after the size query
  // make up the 13, so a moved position would show in the second text.
  ASSERT_EQ(QFSavedG_Read(pFile, Buffer, 7), 0u);
  EXPECT_EQ(Complete(), 7u);
  EXPECT_EQ(std::string(Buffer, 7), "payload");
  ASSERT_EQ(QFSavedG_GetSize(pFile), 0u);
  EXPECT_EQ(Complete(), 13u);
  // The size query keeps the position.
  ASSERT_EQ(QFSavedG_Read(pFile, Buffer, 6), 0u);
  EXPECT_EQ(Complete(), 6u);
  EXPECT_EQ(std::string(Buffer, 6), " bytes");
  EXPECT_EQ(Close(pFile), 0u);
}

TEST_F(SavedG, CreatingAnExistingFileReusesItFromItsStart) {
  Initialise();
  // Long enough that a leftover tail could not be missed: without the cut the file would still be
  // 5064 bytes instead of 67.
  SaveFile("Orbian", std::string(5000, 'o'));
  SaveFile("Orbian", "new");
  // The file holds exactly what was written, not the old tail.
  EXPECT_EQ(HostRead("Orbian"), std::string(64, '\0') + "new");
  EXPECT_EQ(FileSize("Orbian"), 3u);
}

TEST_F(SavedG, SizeOfAMissingOrTruncatedFile) {
  Initialise();
  EXPECT_EQ(FileSize("Missing"), 0u);
  EXPECT_EQ(QFSavedG_GetLastError(), QFSavedG_NoFile);
  // Compared with the build flag instead of simply expected, so the release build also checks that
  // the line is not printed.
  EXPECT_EQ(m_Asserts.Printed().find("QFSavedG: NOFILE\n") != std::string::npos, kDevelopment) << m_Asserts.Printed();

  // Shorter than its description: 0 and an I/O error, never a wrapped size.
  HostWrite("Short", std::string(10, 'x'));
  EXPECT_EQ(FileSize("Short"), 0u);
  EXPECT_EQ(QFSavedG_GetLastErrorEx(), QFSavedG_ErrorEx_IOError);
  EXPECT_EQ(FileSize("Short"), 0u);  // the query's own file was closed: it runs again

  // Opening for reading fetches the description at once, so 10 bytes out of 64 fail the open
  // itself and no file is handed out.
  _qfsgfile* pFile = Open("Short", FileMode_Read);  // the description cannot be read whole
  EXPECT_EQ(pFile, nullptr);
  EXPECT_EQ(QFSavedG_GetLastErrorEx(), QFSavedG_ErrorEx_IOError);
  EXPECT_EQ(QFSavedG_Shutdown_Callback(nullptr, nullptr), 0);  // nothing left open
}

TEST_F(SavedG, ListingsOfFiftySixAndFiftySevenNames) {
  HostNANDSetEntryLimit(100);
  Initialise();
  // 56 names is the most a listing takes. The long name added next is left out of the list and
  // does not count towards that limit, or this first listing would already fail.
  for (int i = 0; i < 56; ++i) HostWrite("f" + std::to_string(i), "");
  HostWrite("much_too_long_a_name", "");
  ASSERT_EQ(QFSavedG_GetFiles(Device(), nullptr), 0u);
  tQFDLList* pList = reinterpret_cast<tQFDLList*>(Complete());
  EXPECT_EQ(QFSavedG_GetLastError(), QFSavedG_NoError);
  int Count = 0;
  for (tQFDLList* p = pList; p; p = p->GetNext()) {
    EXPECT_EQ(static_cast<const char*>(p->GetData())[0], 'f');
    ++Count;
  }
  EXPECT_EQ(Count, 56);
  ASSERT_NE(pList, nullptr);
  // A delivered list belongs to the caller, who has to release it. An empty result is null, so
  // there is nothing to release then.
  pList->ReleaseList();

  // A prefix picks the names that begin with it.
  ASSERT_EQ(QFSavedG_GetFiles(Device(), "f5"), 0u);
  pList = reinterpret_cast<tQFDLList*>(Complete());
  std::vector<std::string> Names;
  for (tQFDLList* p = pList; p; p = p->GetNext()) Names.emplace_back(static_cast<const char*>(p->GetData()));
  // The name equal to the prefix counts too, so "f5" joins the six from "f50" to "f55".
  EXPECT_EQ(Names, (std::vector<std::string>{"f5", "f50", "f51", "f52", "f53", "f54", "f55"}));
  if (pList) pList->ReleaseList();
  ASSERT_EQ(QFSavedG_GetFiles(Device(), "none"), 0u);
  // No match and too many files both deliver 0. Only the last error separates them: NoError here,
  // Failure after the 57th name below.
  EXPECT_EQ(Complete(), 0u);
  EXPECT_EQ(QFSavedG_GetLastError(), QFSavedG_NoError);

  HostWrite("f56", "");
  ASSERT_EQ(QFSavedG_GetFiles(Device(), nullptr), 0u);
  EXPECT_EQ(Complete(), 0u);
  EXPECT_EQ(QFSavedG_GetLastError(), QFSavedG_Failure);
  EXPECT_EQ(QFSavedG_GetLastErrorEx(), QFSavedG_ErrorEx_FatalError);
  ExpectAssert("Too many files in game directory");
}

// The quota is 100 blocks; "a" fills exactly two and the empty "b" none, leaving 98. Raising the
// entry limit from 3 to 4 changes only the error, so a caller has to look at the error even when
// the size looks good.
TEST_F(SavedG, TooFewFreeEntriesStillDeliverTheFreeSpace) {
  HostNANDSetQuota(100);
  HostNANDSetEntryLimit(3);
  Initialise();
  HostWrite("a", std::string(NAND_BLOCK_SIZE * 2, 'a'));
  HostWrite("b", "");
  ASSERT_EQ(QFSavedG_GetFreeSpace(Device()), 0u);
  EXPECT_EQ(Complete(), 98u * NAND_BLOCK_SIZE);
  EXPECT_EQ(QFSavedG_GetLastError(), QFSavedG_InsufficientNodes);
  HostNANDSetEntryLimit(4);
  ASSERT_EQ(QFSavedG_GetFreeSpace(Device()), 0u);
  EXPECT_EQ(Complete(), 98u * NAND_BLOCK_SIZE);
  EXPECT_EQ(QFSavedG_GetLastError(), QFSavedG_NoError);
}

TEST_F(SavedG, ClosingAReadFileWritesNothing) {
  Initialise();
  WritePictures("icon_4_3", {Picture("i", 0x102030FF)});
  SaveFile("Orbian", "data", Description("T", "S").c_str());
  const std::string Before = HostRead("Orbian");
  const std::string Banner = HostRead("banner.bin");
  // The banner is deleted by hand so that a close which wrote it again would be noticed.
  ASSERT_EQ(::remove((m_Root.Path() + "/save/banner.bin").c_str()), 0);

  _qfsgfile* pFile = Open("Orbian", FileMode_Read);
  ASSERT_NE(pFile, nullptr);
  // The new description is accepted for a file opened for reading, but it must stay in memory: the
  // close below leaves the saved bytes as they were.
  ASSERT_EQ(QFSavedG_SetDescription(pFile, Description("Other", "Lines").c_str()), 0u);
  Complete();
  EXPECT_EQ(Close(pFile), 0u);
  EXPECT_EQ(HostRead("Orbian"), Before);
  EXPECT_FALSE(HostExists("banner.bin"));
  (void)Banner;
}

TEST_F(SavedG, ANewDescriptionIsWrittenAtClose) {
  Initialise();
  SaveFile("Orbian", "0123456789");
  _qfsgfile* pFile = Open("Orbian", FileMode_Write);
  ASSERT_NE(pFile, nullptr);
  EXPECT_EQ(Write(pFile, "abc"), 3u);
  // Set after the payload was written. It only marks the header as changed, and the close then
  // replaces the first 64 bytes without disturbing "abc" behind them.
  ASSERT_EQ(QFSavedG_SetDescription(pFile, Description("Orbian", "Saved").c_str()), 0u);
  EXPECT_EQ(Complete(), 0u);
  EXPECT_TRUE(pFile->bWriteHeader);
  EXPECT_EQ(Close(pFile), 0u);
  EXPECT_EQ(HostRead("Orbian"), Description("Orbian", "Saved") + "abc");
}

TEST_F(SavedG, BannerWithoutIcon) {
  Initialise();
  QFSavedG_LoadResources();
  // 0xA0 bytes of header and texts, then 0x6000 for the banner picture: 192 × 64 texels of two
  // bytes. The room for the picture is there even when none is configured.
  EXPECT_EQ(QFSavedG_GetHeaderSize(), 0x60A0u);
  SaveFile("Orbian", "x", Description("Orbian", "Quiz").c_str());
  const std::string Banner = HostRead("banner.bin");
  ASSERT_EQ(Banner.size(), 0x60A0u);
  EXPECT_EQ(Banner.substr(0, 4), "OBNR");
  EXPECT_EQ(BE16(Banner, 8), 0u);  // the speed word as the platform's initialisation left it
  const char Title[] = "Orbian";
  // Each character is widened to 16 bits. The first line starts at 0x20 and the second at 0x60, so
  // a line has room for 32 units, or 0x40 bytes.
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(BE16(Banner, 0x20 + 2 * i), static_cast<uint8_t>(Title[i]));
  EXPECT_EQ(BE16(Banner, 0x20 + 12), 0u);
  EXPECT_EQ(BE16(Banner, 0x60), 'Q');
  EXPECT_EQ(Banner.substr(0xA0, 0x6000), std::string(0x6000, '\0'));  // no banner picture configured
}

TEST_F(SavedG, BannerWithEightIconFramesAndAPicture) {
  m_Registry.SetString("mcardassetpath", "//savebanner");
  m_Registry.SetString("mcardiconpath", "icon");
  m_Registry.SetString("mcardbannerpath", "banner");
  m_Registry.SetInt("mcardiconspeed", 3);
  std::vector<tBmPackBitmap> Frames;
  // Adding i << 27 raises the red byte by 8 from frame to frame, so frames stored in the wrong
  // order would not compare equal.
  for (uint32_t i = 0; i < 8; ++i) Frames.push_back(Picture("frame" + std::to_string(i), 0x102030FFu + (i << 27)));
  const tBmPackBitmap BannerPicture = Picture("picture", 0xC0A08060u, 192, 64);
  WritePictures("icon_16_9", Frames);
  WritePictures("banner_16_9", {BannerPicture});
  // The wide-screen setting picks the packages ending in _16_9; the tests that leave it alone
  // provide _4_3 ones.
  TestSettings_SetWideScreen(true);
  Initialise();
  tQFAssetGroup* pCaller = tQFAssetPool::GetCurrentGroup();
  QFSavedG_LoadResources();
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  EXPECT_EQ(QFSavedG_GetIconFrameCount(), 8u);
  // Eight frames of 0x1200 bytes (48 × 48 texels of two bytes) follow the picture: 0x60A0 + 0x9000
  // = 0xF0A0.
  EXPECT_EQ(QFSavedG_GetHeaderSize(), 0xF0A0u);
  // Both packages went into the registry's group; the caller's group is
  // current again.
  EXPECT_EQ(AssetsIn("//savebanner"), 9);
  EXPECT_EQ(tQFAssetPool::GetCurrentGroup(), pCaller);

  SaveFile("Orbian", "x");
  const std::string Banner = HostRead("banner.bin");
  ASSERT_EQ(Banner.size(), 0xF0A0u);
  // Each frame has two bits, so eight frames use up the whole word. Shorter icons end at the first
  // pair that is 0.
  EXPECT_EQ(BE16(Banner, 8), 0xFFFFu);  // speed 3 in all eight frames; no end mark
  EXPECT_EQ(Banner.substr(0xA0, 0x6000), Texels(BannerPicture));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Banner.substr(0x60A0 + 0x1200 * i, 0x1200), Texels(Frames[i])) << i;
  EXPECT_NE(Texels(Frames[0]), Texels(Frames[1]));

  // Released: the packages go and the banner record is zero; the size stays.
  QFSavedG_ReleaseResources();
  EXPECT_EQ(AssetsIn("//savebanner"), 0);
  EXPECT_EQ(QFSavedG_GetIconFrameCount(), 0u);
  // Code that works out sizes after the release still gets the size of the resources that were
  // loaded.
  EXPECT_EQ(QFSavedG_GetHeaderSize(), 0xF0A0u);
}

TEST_F(SavedG, IconSpeedBitsEndAfterTheLastFrame) {
  m_Registry.SetString("mcardiconpath", "icon");
  WritePictures("icon_4_3", {Picture("a", 0x102030FF), Picture("b", 0x203040FF), Picture("c", 0x304050FF, 48, 56)});
  Initialise();
  QFSavedG_LoadResources();
  EXPECT_EQ(QFSavedG_GetHeaderSize(), 0x96A0u);
  SaveFile("Orbian", "");
  const std::string Banner = HostRead("banner.bin");
  ASSERT_EQ(Banner.size(), 0x96A0u);
  // 2 for each of three frames: 2 + (2 << 2) + (2 << 4) = 0x2A.
  EXPECT_EQ(BE16(Banner, 8), 0x2Au);  // speed 2 (the default) for frames 0-2, then 0

  // The estimate: the banner in whole blocks, the description, the payload.
  EXPECT_EQ(QFSavedG_CalcSize(0, false), 65536);
  // One payload byte would still fit beside the description, so the fifth block comes from the
  // flag.
  EXPECT_EQ(QFSavedG_CalcSize(1, true), 81920);
  // 16384 + 64 bytes no longer fit in one block, so the payload and description take two and the
  // total is five.
  EXPECT_EQ(QFSavedG_CalcSize(16384, false), 81920);
}

TEST_F(SavedG, CalcSizeWithOneIconFrame) {
  m_Registry.SetString("mcardiconpath", "icon");
  WritePictures("icon_4_3", {Picture("a", 0x102030FF)});
  Initialise();
  QFSavedG_LoadResources();
  EXPECT_EQ(QFSavedG_GetHeaderSize(), 0x72A0u);
  // 0x72A0 bytes of banner take two blocks and the description one.
  EXPECT_EQ(QFSavedG_CalcSize(0, false), 49152);
  // Adding the description to the largest 32-bit payload would pass the signed range, so the
  // result must stay a positive whole number of blocks.
  EXPECT_EQ(QFSavedG_CalcSize(0x7FFFFFFF, false) % 16384, 0);  // no overflow
  EXPECT_GT(QFSavedG_CalcSize(0x7FFFFFFF, false), 0);
}

TEST_F(SavedG, BadPicturesAreAssertedAndLeftZero) {
  m_Registry.SetString("mcardiconpath", "icon");
  m_Registry.SetString("mcardbannerpath", "banner");
  m_Registry.SetInt("mcardiconspeed", 1);
  std::vector<tBmPackBitmap> Frames;
  // Nine pictures and the extra asset written below make ten, of which only the first eight may
  // become frames.
  for (uint32_t i = 0; i < 9; ++i) Frames.push_back(Picture("f" + std::to_string(i), 0x08102000u + (i << 27) + 0xFF));
  Frames[1] = Picture("wrongformat", 0x556677FF, 48, 48, GX_TF_RGBA8);
  Frames[2] = Picture("toosmall", 0x667788FF, 40, 40);
  WritePictures("icon_4_3", Frames, "asset ASTX \"notabitmap\" version=2\n  vars\n");
  WritePictures("banner_4_3", {Picture("smallbanner", 0x778899FF, 8, 8)});
  Initialise();
  QFSavedG_LoadResources();
  // More than 8 assets: the first 8.
  EXPECT_EQ(QFSavedG_GetIconFrameCount(), 8u);
  ExpectAssert("Icon texture format is incorrect (wrongformat)");
  ExpectAssert("Icon texture format is incorrect (toosmall)");
  ExpectAssert("Banner texture format is incorrect (smallbanner)");
  ExpectAssert("Too many icon frames", true);
  SaveFile("Orbian", "");
  const std::string Banner = HostRead("banner.bin");
  ASSERT_EQ(Banner.size(), 0xF0A0u);
  // Speed 1 in all eight pairs: the two refused pictures keep their place in the animation.
  EXPECT_EQ(BE16(Banner, 8), 0x5555u);
  // Frames 1 and 2, the wrong format and the small one, are adjacent, so one range of 2 × 0x1200
  // covers both. Frame 7 is still found at its own index after them.
  EXPECT_EQ(Banner.substr(0x60A0 + 0x1200, 0x2400), std::string(0x2400, '\0'));
  EXPECT_EQ(Banner.substr(0x60A0 + 0x1200 * 7, 0x1200), Texels(Frames[7]));
  EXPECT_EQ(Banner.substr(0xA0, 0x6000), std::string(0x6000, '\0'));
}

// The ninth asset of a package is no bitmap: a package of one such asset
// gives a frame that is reported and stays zero.
TEST_F(SavedG, AnAssetThatIsNoBitmapIsReportedAndLeftZero) {
  m_Registry.SetString("mcardiconpath", "icon");
  WritePictures("icon_4_3", {Picture("a", 0x102030FF)}, "asset ASTX \"notabitmap\" version=2\n  vars\n");
  Initialise();
  QFSavedG_LoadResources();
  // The asset that is no bitmap is counted as a frame, which keeps later frames at their index;
  // only its texels stay zero.
  EXPECT_EQ(QFSavedG_GetIconFrameCount(), 2u);
  ExpectAssert("Icon texture format is incorrect (notabitmap)");
  SaveFile("Orbian", "");
  const std::string Banner = HostRead("banner.bin");
  EXPECT_EQ(Banner.substr(0x60A0 + 0x1200, 0x1200), std::string(0x1200, '\0'));
}

// A package that cannot be read: the caller's group is current again and
// nothing of it stays loaded.
TEST_F(SavedG, APackageThatCannotBeReadLeavesNothingBehind) {
  m_Registry.SetString("mcardassetpath", "//savebanner");
  m_Registry.SetString("mcardiconpath", "icon");
  std::string Text, Error;
  ASSERT_TRUE(BmPack_Describe({Picture("a", 0x102030FF), Picture("b", 0x203040FF)}, false, Text, Error)) << Error;
  std::vector<uint8_t> Bytes;
  ASSERT_TRUE(AstPack_Build(Text, Bytes, Error)) << Error;
  // The package is built in memory instead of through WritePictures so that its end can be cut.
  // The first bitmap is still whole, so a loader that stopped at the damage without undoing its
  // work would leave one asset in the group.
  Bytes.resize(Bytes.size() - 100);  // the second bitmap cut short
  WriteDisc("icon_4_3", Bytes);
  Initialise();
  tQFAssetGroup* pCaller = tQFAssetPool::GetCurrentGroup();
  QFSavedG_LoadResources();
  EXPECT_EQ(QFSavedG_GetIconFrameCount(), 0u);
  EXPECT_EQ(tQFAssetPool::GetCurrentGroup(), pCaller);
  EXPECT_EQ(AssetsIn("//savebanner"), 0);
  ExpectAssert("is not an asset file", true);
}

TEST_F(SavedG, AnInvalidIconSpeedIsAssertedAndKept) {
  m_Registry.SetInt("mcardiconspeed", 7);
  Initialise();
  // The report comes from Initialise() itself; the resources need not be loaded for it.
  ExpectAssert("Invalid mcardiconspeed: should be 1, 2 or 3 (fast, medium or slow)");
}

TEST_F(SavedG, BannerTextsStopAtThirtyOneCharacters) {
  Initialise();
  QFSavedG_LoadResources();
  // Two lines that fill their 32 bytes with no terminator.
  const std::string Desc(64, 'W');
  SaveFile("Orbian", "", Desc.c_str());
  const std::string Banner = HostRead("banner.bin");
  for (int Line = 0; Line < 2; ++Line) {
    const size_t At = 0x20 + 0x40 * static_cast<size_t>(Line);
    // Unit 30 is the last character kept and unit 31 the terminator, so of 32 given characters one
    // is dropped.
    EXPECT_EQ(BE16(Banner, At + 2 * 30), 'W');
    EXPECT_EQ(BE16(Banner, At + 2 * 31), 0u);
  }
}

TEST_F(SavedG, AFailedRequestClosesTheFileAndEndsWithZero) {
  Initialise();
  SaveFile("Orbian", "old contents");
  _qfsgfile* pFile = Open("Orbian", FileMode_Write);
  ASSERT_NE(pFile, nullptr);
  HostNANDInjectResult(HostNANDRequest::Write, NAND_RESULT_BROKEN, 3);
  EXPECT_EQ(Write(pFile, "new contents"), 0u);
  EXPECT_EQ(QFSavedG_GetLastError(), QFSavedG_CardNotFormatted);
  // After a failed request the layer closes the file itself, so the caller has no close to make
  // and must open the file again.
  EXPECT_FALSE(pFile->bActive);  // closed at once
  EXPECT_EQ(QFSavedG_Shutdown_Callback(nullptr, nullptr), 0);
  // The failed save leaves the earlier one whole, description and payload alike.
  EXPECT_EQ(HostRead("Orbian"), std::string(64, '\0') + "old contents");
  // Another file can be opened.
  pFile = Open("Other", FileMode_Write);
  ASSERT_NE(pFile, nullptr);
  EXPECT_EQ(Close(pFile), 0u);

  // A failed delete still gives 1.
  ASSERT_EQ(QFSavedG_DeleteFile(Device(), "Missing"), 0u);
  // Deleting gives 1 whether or not the file was there; success is known only from the last error.
  EXPECT_EQ(Complete(), 1u);
  EXPECT_EQ(QFSavedG_GetLastError(), QFSavedG_NoFile);
  ASSERT_EQ(QFSavedG_DeleteFile(Device(), "Other"), 0u);
  EXPECT_EQ(Complete(), 1u);
  EXPECT_EQ(QFSavedG_GetLastError(), QFSavedG_NoError);
  EXPECT_FALSE(HostExists("Other"));
}

// An open whose description transfer fails closes its file: the layer is
// not left with a file open that no one can close.
TEST_F(SavedG, AnOpenWhoseDescriptionFailsClosesItsFile) {
  Initialise();
  SaveFile("Orbian", "contents");
  // Opening for reading reads the description and opening for writing writes one, so a fault in
  // either request strikes within Open, after the file itself has been opened.
  HostNANDInjectResult(HostNANDRequest::Read, NAND_RESULT_IO_ERROR);
  EXPECT_EQ(Open("Orbian", FileMode_Read), nullptr);
  EXPECT_EQ(QFSavedG_GetLastErrorEx(), QFSavedG_ErrorEx_IOError);
  EXPECT_EQ(QFSavedG_Shutdown_Callback(nullptr, nullptr), 0);
  HostNANDInjectResult(HostNANDRequest::Write, NAND_RESULT_NO_SPACE);
  EXPECT_EQ(Open("Orbian", FileMode_Write), nullptr);
  EXPECT_EQ(QFSavedG_GetLastError(), QFSavedG_InsufficientSpace);
  // With a single file record in the layer, this open succeeds only if both failed ones have let
  // go of it.
  _qfsgfile* pFile = Open("Orbian", FileMode_Read);
  ASSERT_NE(pFile, nullptr);
  EXPECT_EQ(Close(pFile), 0u);
  EXPECT_EQ(HostRead("Orbian"), std::string(64, '\0') + "contents");
}

// A transfer of fewer bytes than asked is an error, not a success.
TEST_F(SavedG, AShortTransferIsAnError) {
  Initialise();
  SaveFile("Orbian", "0123456789");
  _qfsgfile* pFile = Open("Orbian", FileMode_Write);
  ASSERT_NE(pFile, nullptr);
  // A result that is not negative is a byte count: 4 of the 8 bytes were moved. It has to be
  // compared with the length asked for, since its sign alone would pass as success.
  HostNANDInjectResult(HostNANDRequest::Write, 4);
  EXPECT_EQ(Write(pFile, "abcdefgh"), 0u);
  EXPECT_EQ(QFSavedG_GetLastErrorEx(), QFSavedG_ErrorEx_IOError);
  EXPECT_EQ(HostRead("Orbian"), std::string(64, '\0') + "0123456789");

  pFile = Open("Orbian", FileMode_Read);
  ASSERT_NE(pFile, nullptr);
  char Buffer[10];
  // Even one byte too few, 9 of 10, ends the read with 0 and closes the file.
  HostNANDInjectResult(HostNANDRequest::Read, 9);
  ASSERT_EQ(QFSavedG_Read(pFile, Buffer, 10), 0u);
  EXPECT_EQ(Complete(), 0u);
  EXPECT_EQ(QFSavedG_GetLastErrorEx(), QFSavedG_ErrorEx_IOError);
  EXPECT_FALSE(pFile->bActive);
}

TEST_F(SavedG, TheShutdownHookWaitsForAnOpenFile) {
  Initialise();
  EXPECT_EQ(QFSavedG_Shutdown_Callback(nullptr, nullptr), 0);
  _qfsgfile* pFile = Open("Orbian", FileMode_Write);
  ASSERT_NE(pFile, nullptr);
  EXPECT_EQ(QFSavedG_Shutdown_Callback(nullptr, nullptr), 1);  // nothing pending, but a file is open
  int32_t Final = 1;
  // With a final call the hook no longer waits and returns 0 although the file is still open.
  EXPECT_EQ(QFSavedG_Shutdown_Callback(&Final, nullptr), 0);
  // It is on the engine's shutdown list.
  EXPECT_EQ(g_QFCB_Shutdown.CallFns(nullptr), 1);
  EXPECT_EQ(Close(pFile), 0u);
  EXPECT_EQ(g_QFCB_Shutdown.CallFns(nullptr), 0);
  QFSavedG_ResetState();
  // The layer's hook has left the list (the game's save system, which the
  // release build joins to it, may stay).
  for (tQFCallBack::tQFCallBackFn* p = g_QFCB_Shutdown.GetFirstFn(); p; p = p->GetNext())
    EXPECT_NE(p->m_pFn, &QFSavedG_Shutdown_Callback);
}

TEST_F(SavedG, StartFunctionChecksInTheDevelopmentBuild) {
  if (!kDevelopment) GTEST_SKIP() << "the release build has no assertions";
  // Called before Initialise() on purpose. The assertion only reports and the operation still
  // starts, so it has to be completed before the next one can begin.
  QFSavedG_GetDevice(0);
  EXPECT_TRUE(m_Asserts.Contains("s_bInitialised"));
  Complete();
  Initialise();
  m_Asserts.Clear();
  QFSavedG_GetDevice(1);
  EXPECT_TRUE(m_Asserts.Contains("DeviceNo == 0"));
  EXPECT_NE(Complete(), 0u);  // the one device all the same
  QFSavedG_FileSize(reinterpret_cast<_qfsgdevice*>(uintptr_t{0xA110CCED}), nullptr);
  // The text shows the refused address as eight hexadecimal digits, zero included. Both arguments
  // are checked, so one call gives both reports.
  EXPECT_TRUE(m_Asserts.Contains("Invalid Pointer 'pDevice' = 0xA110CCED"));
  EXPECT_TRUE(m_Asserts.Contains("Invalid Pointer 'pFilename' = 0x00000000"));
  EXPECT_EQ(Complete(), 0u);  // the operation went ahead and failed cleanly
  // A record the caller made up, while no file is open: the call must report both the foreign
  // record and the inactive file.
  _qfsgfile Other{};
  QFSavedG_CloseFile(&Other);
  EXPECT_TRUE(m_Asserts.Contains("pFile == &s_TheFile"));
  EXPECT_TRUE(m_Asserts.Contains("s_TheFile.bActive"));
  Complete();
}

}  // namespace
