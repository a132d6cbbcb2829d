// The bitmap's own record: the header of versions 2 to 4 in both byte orders,
// the loading-memory settings, slices, guidelines and grids, the refusals of
// headers that cannot be right, references, resets, names and packages of
// bitmaps.
#include <cmath>
#include <limits>
#include <string>

#include "BitmapFixture.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "XQMem/XQMem.h"

namespace {

using BitmapHeader = BitmapTest;

// A header without chunks: version 4, an 8 × 8 32-bit bitmap with the extra
// byte and the lines that follow as given.
std::string RawHeader(const std::string& Name, int32_t Extra, const std::string& Tail, int32_t Settings = 0) {
  // Tail starts right after the fixed bytes, so it must hold the parts that Settings and Extra
  // announce. The settings bytes come first, padded to a multiple of four. Extra 1 then calls for
  // a slice count and names, 2 for a guideline count and pairs of numbers, and 5 for a slice count
  // followed by the grid's columns, rows and cells.
  return "set QFAS version=1\nasset BMAP \"" + Name + "\" version=4\n  s16 8 8 8 8 0 0\n  u8 3 3 1 0 32 8 1 1 0 0 0 " +
         std::to_string(Settings) + " 128\n  u8 4 0 " + std::to_string(Extra) + " 0\n" + Tail;
}

// The neighbouring sizes differ (64, 32, 60, 30), so fields read in the wrong order would show. So
// would a missed byte swap: 64 is 0x0040 and would come out as 0x4000, which is 16384.
TEST_F(BitmapHeader, EveryFieldLoadsInBothByteOrders) {
  for (bool bLittle : {false, true}) {
    SCOPED_TRACE(bLittle ? "little-endian" : "big-endian");
    // Both passes use the same name. With the first bitmap still in the pool, the second load
    // would reload it in place instead of making a fresh one.
    ReleaseBlocks();
    tBmPackBitmap b = BitmapOf("all", 64, 32, 0xFF00FFFF, GX_TF_RGB5A3);
    b.m_SpriteWidth = 60;
    b.m_SpriteHeight = 30;
    // A negative origin shows that the 16-bit value is read as signed: 0xFFFD would otherwise come
    // out as 65533.
    b.m_OriginX = -3;
    b.m_OriginY = 7;
    b.m_Filter = 2;
    b.m_ClampX = 0;
    b.m_ClampY = 2;
    b.m_Type = tQFBitmap::BITMAP_SPRITE;
    b.m_MipCount = 2;
    b.m_MipMode = 1;
    // 160 is above 127, so a signed byte would come back as -96. The value is read back through
    // GetMipMapWidth.
    b.m_MipBias = 160;
    b.m_Channels = 3;
    b.m_Dynamic = 1;
    b.m_PSPFormat = 9;
    ASSERT_TRUE(Load({b}, bLittle));
    EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
    const tWIIBitmap* p = Get("all");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsValid());
    EXPECT_EQ(p->GetWidth(), 64);
    EXPECT_EQ(p->GetHeight(), 32);
    EXPECT_EQ(p->GetSpriteWidth(), 60);
    EXPECT_EQ(p->GetSpriteHeight(), 30);
    EXPECT_EQ(p->GetOriginX(), -3);
    EXPECT_EQ(p->GetOriginY(), 7);
    EXPECT_EQ(p->GetFilterMode(), 2);
    EXPECT_EQ(p->GetCompressionType(), tQFBitmap::COMPRESSION_NONE);
    EXPECT_EQ(p->GetColourDepth(), 16);
    EXPECT_EQ(p->GetAlpha(), 4);
    EXPECT_FALSE(p->GetClampX());
    EXPECT_TRUE(p->GetClampY());
    EXPECT_EQ(p->GetBitmapType(), tQFBitmap::BITMAP_SPRITE);
    EXPECT_EQ(p->GetMipMapMode(), 1);
    EXPECT_EQ(p->GetNumMipMaps(), 2);
    EXPECT_EQ(p->GetMipMapWidth(), 160);
    EXPECT_EQ(p->GetNumChannels(), 3);
    EXPECT_TRUE(p->IsDynamic());
    EXPECT_EQ(p->GetExtraInfo(), 0);
    EXPECT_EQ(p->GetImageFormat(), GX_TF_RGB5A3);
  }
}

TEST_F(BitmapHeader, ChannelsAndTheDynamicTypeByVersion) {
  // The first four members go into the bitmap given to the writer, the last three are what the
  // loaded bitmap must answer. They differ where the version overrides the input: the first case
  // asks for 2 channels in version 3 and gets 4.
  struct tCase {
    int32_t m_Version;
    int32_t m_Type;
    int32_t m_Channels;
    int32_t m_Dynamic;
    int32_t m_ExpectedType;
    int32_t m_ExpectedChannels;
    bool m_bExpectedDynamic;
  };
  const tCase Cases[] = {
      // Versions 2 and 3 carry no channel byte: the count stays 4.
      {3, 0, 2, 1, 0, 4, true},
      {4, 0, 3, 1, 0, 3, true},
      {4, 0, 3, 0, 0, 3, false},
      // Version 2 turns the retired dynamic type into a dynamic normal bitmap.
      {2, tQFBitmap::BITMAP_DYNAMICNOTUSED, 4, 0, tQFBitmap::BITMAP_NORMAL, 4, true},
      {3, tQFBitmap::BITMAP_DYNAMICNOTUSED, 4, 0, tQFBitmap::BITMAP_DYNAMICNOTUSED, 4, false},
      {2, tQFBitmap::BITMAP_BACKGROUND, 4, 0, tQFBitmap::BITMAP_BACKGROUND, 4, false},
  };
  for (bool bLittle : {false, true}) {
    for (const tCase& c : Cases) {
      SCOPED_TRACE(std::to_string(c.m_Version) + " " + std::to_string(c.m_Type) + (bLittle ? " little" : " big"));
      ReleaseBlocks();
      tBmPackBitmap b = BitmapOf("v", 8, 8, 0x80808080);
      b.m_Version = c.m_Version;
      b.m_Type = c.m_Type;
      b.m_Channels = c.m_Channels;
      b.m_Dynamic = c.m_Dynamic;
      ASSERT_TRUE(Load({b}, bLittle));
      const tWIIBitmap* p = Get("v");
      ASSERT_NE(p, nullptr);
      EXPECT_TRUE(p->IsValid());
      EXPECT_EQ(p->GetBitmapType(), c.m_ExpectedType);
      EXPECT_EQ(p->GetNumChannels(), c.m_ExpectedChannels);
      EXPECT_EQ(p->IsDynamic(), c.m_bExpectedDynamic);
      // What follows the header bytes was read from the right place.
      EXPECT_EQ(p->GetImageFormat(), GX_TF_RGBA8);
      EXPECT_NE(p->GetImageData(), nullptr);
    }
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(BitmapHeader, LoadingMemorySettingsFillWholeWordsAndRepeatTheLast) {
  tBmPackBitmap Three = BitmapOf("three", 8, 8, 0xFFFFFFFF);
  Three.m_Settings = {5, 6, 7};
  // A guideline after the settings shows that four bytes were read.
  Three.m_Guidelines = {{2, 0}, {6, 0}};
  ASSERT_TRUE(Load({Three}));
  // The settings are shared by the class, not kept per bitmap, so this pointer, taken once, shows
  // what the latest load left there.
  const uint8_t* pSettings = tQFBitmap::GetLoadingMemorySettings();
  EXPECT_EQ(pSettings[0], 5);
  EXPECT_EQ(pSettings[1], 6);
  for (int32_t i = 2; i < 16; ++i) EXPECT_EQ(pSettings[i], 7) << i;
  ASSERT_EQ(Get("three")->GetNumGuidelines(), 2);
  EXPECT_EQ(Get("three")->GetGuideline(1)->m_Position, 6);

  // Twelve bytes fill three whole words, so no padding is needed. The count is still accepted; 13
  // is among the refused headers below.
  tBmPackBitmap Twelve = BitmapOf("twelve", 8, 8, 0xFFFFFFFF);
  for (uint8_t i = 0; i < 12; ++i) Twelve.m_Settings.push_back(static_cast<uint8_t>(i + 1));
  ASSERT_TRUE(Load({Twelve}));
  for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(pSettings[i], i + 1) << i;
  for (int32_t i = 12; i < 16; ++i) EXPECT_EQ(pSettings[i], 12) << i;

  // None: every entry 0.
  ASSERT_TRUE(Load({BitmapOf("none", 8, 8, 0xFFFFFFFF)}));
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(pSettings[i], 0) << i;
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(BitmapHeader, SlicesGuidelinesAndGrids) {
  tBmPackBitmap Whole = BitmapOf("whole", 8, 8, 0xFFFFFFFF);
  Whole.m_Slices = {"left", "missing"};
  Whole.m_Guidelines = {{3, 1}, {5, 1}};
  Whole.m_bGrid = true;
  Whole.m_Columns = 3;
  Whole.m_Rows = 2;
  // Three columns by two rows need six cells. 0x8000 and 0xFFFF would come out as negative numbers
  // if the cells were read as signed.
  Whole.m_Cells = {1, 2, 3, 0x8000, 0xFFFF, 6};
  tBmPackBitmap Left = BitmapOf("left", 4, 8, 0xFF0000FF);
  tBmPackBitmap Plain = BitmapOf("plain", 4, 4, 0xFF0000FF);
  Plain.m_bGrid = true;  // a grid without a table
  Plain.m_Columns = 7;
  Plain.m_Rows = 9;
  for (bool bLittle : {false, true}) {
    SCOPED_TRACE(bLittle ? "little-endian" : "big-endian");
    ReleaseBlocks();
    ASSERT_TRUE(Load({Whole, Left, Plain}, bLittle));
    tWIIBitmap* p = Get("whole");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetExtraInfo(), tQFBitmap::EXTRA_SLICES | tQFBitmap::EXTRA_GUIDELINES | tQFBitmap::EXTRA_GRID_TABLE);
    ASSERT_EQ(p->GetNumSlices(), 2);
    // The slice named before it loaded is the bitmap that loaded later; the
    // one never loaded is an empty bitmap that stays invalid.
    EXPECT_EQ(p->GetSlice(0), Get("left"));
    EXPECT_TRUE(p->GetSlice(0)->IsValid());
    ASSERT_NE(p->GetSlice(1), nullptr);
    EXPECT_EQ(p->GetSlice(1), Get("missing"));
    EXPECT_FALSE(p->GetSlice(1)->IsValid());
    EXPECT_EQ(p->GetSlice(2), nullptr);
    ASSERT_EQ(p->GetNumGuidelines(), 2);
    EXPECT_EQ(p->GetGuideline(0)->m_Position, 3);
    EXPECT_NE(p->GetGuideline(0)->m_Horizontal, 0);
    EXPECT_EQ(p->GetGuideline(1)->m_Position, 5);
    EXPECT_EQ(p->GetGuideline(2), nullptr);
    EXPECT_EQ(p->GetColumns(), 3);
    EXPECT_EQ(p->GetRows(), 2);
    ASSERT_NE(p->GetScreenData(), nullptr);
    EXPECT_EQ(p->GetScreenData()[3], 0x8000);
    EXPECT_EQ(p->GetScreenData()[4], 0xFFFF);
    EXPECT_EQ(p->GetScreenData()[5], 6);
    // The size is kept even without cells, so code that walks a grid by columns and rows has to
    // check GetScreenData first.
    EXPECT_EQ(Get("plain")->GetColumns(), 7);
    EXPECT_EQ(Get("plain")->GetRows(), 9);
    EXPECT_EQ(Get("plain")->GetScreenData(), nullptr);
  }
}

// Each of the two grid flags is tried without EXTRA_SLICES, which the loader needs before it reads
// a grid. The size then stays 0 × 0, and the guideline count of 2 must not turn up as a column
// count.
TEST_F(BitmapHeader, GridFlagsWithoutSlicesReadNoGrid) {
  for (int32_t Grid : {tQFBitmap::EXTRA_GRID_TABLE, tQFBitmap::EXTRA_GRID}) {
    SCOPED_TRACE(Grid);
    ReleaseBlocks();
    // Only the guideline count and the guidelines follow: a grid read here
    // would take them for its size.
    ASSERT_TRUE(LoadText(RawHeader("g", Grid | tQFBitmap::EXTRA_GUIDELINES, "  s32 2\n  s16 2 0 6 0\n")));
    const tWIIBitmap* p = Get("g");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsValid());
    EXPECT_EQ(p->GetColumns(), 0);
    EXPECT_EQ(p->GetRows(), 0);
    ASSERT_EQ(p->GetNumGuidelines(), 2);
    EXPECT_EQ(p->GetGuideline(1)->m_Position, 6);
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(BitmapHeader, HeadersThatCannotBeRightAreRefused) {
  struct tCase {
    const char* m_pWhat;
    std::string m_Description;
    const char* m_pAssert;
  };
  // Some cases hold enough data, so that only the number itself can be the cause. The 13 settings
  // come with three padding bytes, 16 in all. A grid of 65536 x 65536 has 2^32 cells, which is 0
  // in a 32-bit product, and -1 x -1 makes 1, with one cell present: a check of that product alone
  // would let both through. Others announce more than the record holds, such as 3 slices followed
  // by one name.
  const tCase Cases[] = {
      {"version 5", "set QFAS\nasset BMAP \"b\" version=5\n  s16 8 8 8 8 0 0\n  u8 3 3 1 0 32 8 1 1 0 0 0 0 128\n  u8 4 0 1 0\n  s32 1\n  str \"x\"\n",
       "Incompatible bitmap version (5)"},
      {"version 1", "set QFAS\nasset BMAP \"b\" version=1\n  s16 8 8 8 8 0 0\n", "Incompatible bitmap version (1)"},
      {"13 settings", RawHeader("b", 0, "  u8 1 2 3 4 5 6 7 8 9 10 11 12 13 0 0 0\n", 13),
       "has 13 loading-memory settings"},
      {"255 settings", RawHeader("b", 0, "", 255), "has 255 loading-memory settings"},
      {"itself as a slice", RawHeader("b", 1, "  s32 1\n  str \"b\"\n"), "names itself as a slice"},
      {"65,536 slices", RawHeader("b", 1, "  s32 65536\n"), "announces 65536 slices"},
      {"slices beyond the record", RawHeader("b", 1, "  s32 3\n  str \"ab\"\n"), "announces 3 slices"},
      {"negative guidelines", RawHeader("b", 2, "  s32 -1\n"), "announces 0 slices and -1 guidelines"},
      {"guidelines beyond the record", RawHeader("b", 2, "  s32 2\n  s16 1 0\n"), "announces 0 slices and 2 guidelines"},
      {"a grid beyond the record", RawHeader("b", 5, "  s32 0\n  s32 1000 1000\n  u16 1 2\n"),
       "has a grid of 1000 x 1000 cells"},
      {"a grid of 2^32 cells", RawHeader("b", 5, "  s32 0\n  s32 65536 65536\n"), "has a grid of 65536 x 65536 cells"},
      {"a negative grid", RawHeader("b", 5, "  s32 0\n  s32 -1 -1\n  u16 7\n"), "has a grid of -1 x -1 cells"},
      {"a cut name", RawHeader("b", 1, "  s32 1\n  text \"abcdefg\"\n"), "while loading asset 'b'"},
  };
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_pWhat);
    ReleaseBlocks();
    // The assert about the failed file is the same for every case, so one left from an earlier
    // case would satisfy the check below.
    m_Asserts.Clear();
    // The load still answers true. A refused bitmap shows in the asserts and in IsValid, and it
    // stays in the pool under its name, so the answer alone does not tell that every bitmap is
    // usable.
    ASSERT_TRUE(LoadText(c.m_Description));
    EXPECT_TRUE(Asserted(c.m_pAssert, true)) << m_Asserts.Describe();
    EXPECT_TRUE(Asserted("Failed to load asset file", true)) << m_Asserts.Describe();
    tWIIBitmap* p = Get("b");
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->IsValid());
    // Nothing of the extra information stays.
    EXPECT_EQ(p->GetNumSlices(), 0);
    EXPECT_EQ(p->GetNumGuidelines(), 0);
    EXPECT_EQ(p->GetScreenData(), nullptr);
  }
}

TEST_F(BitmapHeader, ALoadAgainDropsTheOldSlicesFirst) {
  tBmPackBitmap Whole = BitmapOf("whole", 8, 8, 0xFFFFFFFF);
  // The bitmap a is named twice and counted once for each slice that points to it. Releasing it
  // only once would leave its count too high after a reload.
  Whole.m_Slices = {"a", "a", "b"};
  ASSERT_TRUE(Load({BitmapOf("a", 4, 4, 0xFF0000FF), BitmapOf("b", 4, 4, 0x00FF00FF), Whole}));
  tWIIBitmap* pA = Get("a");
  tWIIBitmap* pB = Get("b");
  tWIIBitmap* pWhole = Get("whole");
  const int32_t A = pA->GetReferenceCount();
  const int32_t B = pB->GetReferenceCount();
  // The pool reloads the whole in place: reset, then the header again.  The
  // old block's slice references go before the new ones are taken.
  WriteBytes("again.ast", BitmapPackage({Whole}));
  // The package holds whole only, so the counts of a and b can change through its slices alone. If
  // the old references were kept, each pass would add two to a and one to b.
  for (int32_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(tQFAssetPool::Load("again", nullptr, true));
    // The same object must answer after the reload, because pointers taken before it, such as
    // pWhole, are still in use.
    ASSERT_EQ(Get("whole"), pWhole);
    EXPECT_EQ(pWhole->GetNumSlices(), 3);
  }
  EXPECT_EQ(pA->GetReferenceCount(), A);
  EXPECT_EQ(pB->GetReferenceCount(), B);
  EXPECT_EQ(pWhole->GetSlice(1), pA);
  EXPECT_EQ(pWhole->GetSlice(2), pB);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(BitmapHeader, AReferenceSharesTheDataButNotTheExtraInformation) {
  tBmPackBitmap Orig = BitmapOf("orig", 16, 8, 0x11223344, GX_TF_RGBA8);
  Orig.m_OriginX = 2;
  Orig.m_Filter = 2;
  Orig.m_ClampX = 0;
  Orig.m_MipBias = 96;
  Orig.m_Guidelines = {{4, 0}, {12, 0}};
  const std::string Text = BitmapDescription({Orig}) + "ref BMAP \"inst\" version=4 parent=\"orig\" flags=0x0\n";
  ASSERT_TRUE(LoadText(Text)) << m_Asserts.Describe();
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  tWIIBitmap* pOrig = Get("orig");
  tWIIBitmap* pInst = Get("inst");
  ASSERT_NE(pInst, nullptr);
  EXPECT_EQ(pInst->ReferenceOf(), pOrig);
  EXPECT_EQ(pInst->GetWidth(), 16);
  EXPECT_EQ(pInst->GetHeight(), 8);
  EXPECT_EQ(pInst->GetOriginX(), 2);
  EXPECT_EQ(pInst->GetFilterMode(), 2);
  EXPECT_FALSE(pInst->GetClampX());
  EXPECT_EQ(pInst->GetMipMapWidth(), 96);
  EXPECT_EQ(pInst->GetColourDepth(), 32);
  // The original has two guidelines and the reference gets none, so code that needs them must go
  // through ReferenceOf.
  EXPECT_EQ(pInst->GetNumGuidelines(), 0);
  // The texels are the original's, counted with it only.
  EXPECT_EQ(pInst->GetImageData(), pOrig->GetImageData());
  EXPECT_EQ(pInst->GetImageType(), tWIIBitmap::TAG_REV);
  EXPECT_LT(pInst->DoGetSize(), pOrig->DoGetSize());
  // Setting texels of the reference's own leaves the original's alone.
  void* pOwn = tXQMem::Claim(static_cast<int32_t>(pInst->GetImageSize(false)), XQMEM_NORMAL | XQMem_Align(32),
                             __LINE__, "test");
  ASSERT_NE(pOwn, nullptr);
  const std::vector<uint8_t> Before = Decoded(*pOrig);
  pInst->SetImageData(pOwn);
  EXPECT_EQ(pInst->GetImageData(), pOwn);
  EXPECT_EQ(Decoded(*pOrig), Before);
  // RGBA8 holds eight bits for each channel, so the fill colour comes back exactly. This also
  // shows that the comparison above was made on real texels and not on an empty picture.
  EXPECT_EQ(RgbaAt(Before, 0), 0x11223344u);
}

TEST_F(BitmapHeader, ResetRestoresTheDefaultsButKeepsTheExtraInformation) {
  tBmPackBitmap b = BitmapOf("r", 16, 16, 0xFFFFFFFF);
  b.m_ClampX = 0;
  b.m_ClampY = 2;
  b.m_Channels = 3;
  b.m_Dynamic = 1;
  b.m_Slices = {"s"};
  b.m_bGrid = true;
  b.m_Columns = 1;
  b.m_Rows = 1;
  b.m_Cells = {9};
  ASSERT_TRUE(Load({b}));
  tWIIBitmap* p = Get("r");
  p->Reset();
  EXPECT_EQ(p->GetWidth(), 0);
  EXPECT_EQ(p->GetSpriteHeight(), 0);
  EXPECT_EQ(p->GetColourDepth(), 0);
  EXPECT_TRUE(p->GetClampX());
  EXPECT_TRUE(p->GetClampY());
  EXPECT_EQ(p->GetNumChannels(), 4);
  EXPECT_FALSE(p->IsDynamic());
  EXPECT_EQ(p->GetColumns(), 0);
  EXPECT_EQ(p->GetScreenData(), nullptr);
  EXPECT_EQ(p->GetImageData(), nullptr);
  // -1 marks a bitmap without an image format; 0 could not, being a real one, GX_TF_I4.
  EXPECT_EQ(p->GetImageFormat(), -1);
  // The grid flag stays although the size and the table are gone, so after a Reset the flag does
  // not prove that there is a table. The slice also stays until the extra information is released.
  EXPECT_EQ(p->GetExtraInfo(), tQFBitmap::EXTRA_SLICES | tQFBitmap::EXTRA_GRID_TABLE);
  EXPECT_EQ(p->GetNumSlices(), 1);
}

TEST_F(BitmapHeader, FindGivesLoadedBitmapsOnly) {
  ASSERT_TRUE(Load({BitmapOf("here", 4, 4, 0xFFFFFFFF)}));
  // Unlike the fixture's Get, this Find leaves its reference with the caller, who has to give it
  // back with DecRef.
  tQFBitmap* p = tQFBitmap::Find("here");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p, Get("here"));
  EXPECT_EQ(p->GetReferenceCount(), 2);  // the block's and the caller's
  p->DecRef();
  EXPECT_EQ(tQFBitmap::Find("nowhere"), nullptr);
  EXPECT_EQ(Get("nowhere"), nullptr);  // nothing was made
}

TEST_F(BitmapHeader, PlatformNamesAndColourClipping) {
  const struct {
    const char* m_pTag;
    const char* m_pName;
  } Names[] = {{"GC\0\0", "GameCube"}, {"DS\0\0", "DS"},   {"Rev\0", "Wii"}, {"PC\0\0", "PC"},
               {"PS2\0", "Playstation2"}, {"XBOX", "XBox"}, {"XB36", "Xbox 360"}, {"PSP\0", "PSP"},
               {"PS3\0", "PS3"}, {"PS4\0", "Unknown"}, {"\0\0\0\0", "Unknown"}};
  for (const auto& n : Names) {
    // The first letter goes into the highest byte whatever the machine's byte order: GC and two
    // zero bytes make 0x47430000. The casts to uint8_t keep a signed char from spreading its sign
    // over the upper bits.
    const uint32_t Tag = static_cast<uint32_t>(static_cast<uint8_t>(n.m_pTag[0])) << 24 |
                         static_cast<uint32_t>(static_cast<uint8_t>(n.m_pTag[1])) << 16 |
                         static_cast<uint32_t>(static_cast<uint8_t>(n.m_pTag[2])) << 8 |
                         static_cast<uint8_t>(n.m_pTag[3]);
    EXPECT_STREQ(tQFBitmap::GetPlatformTypeName(Tag), n.m_pName);
  }

  // The four bytes of a colour are mixed separately: from 0x10 to 0x50 at 0.25 gives 0x10 + 0x40 /
  // 4 = 0x20. Results are cut, not rounded, so 0 to 255 at 0.5 is 127.5 and gives 127. NaN
  // compares false with both ends of the range, yet must give the first colour.
  const float NaN = std::numeric_limits<float>::quiet_NaN();
  const struct {
    uint32_t m_A, m_B;
    float m_Ratio;
    uint32_t m_Expected;
  } Clips[] = {
      {255, 0, 0.5f, 127},
      {0, 255, 0.5f, 127},
      {0xFF00FF00, 0x00FF00FF, 0.0f, 0xFF00FF00},
      {0xFF00FF00, 0x00FF00FF, 1.0f, 0x00FF00FF},
      {0x10203040, 0x50607080, 0.25f, 0x20304050},
      // Outside 0 to 1 (and NaN) the ratio is held at the ends.
      {0x10203040, 0x50607080, -3.0f, 0x10203040},
      {0x10203040, 0x50607080, 7.0f, 0x50607080},
      {0x10203040, 0x50607080, NaN, 0x10203040},
  };
  for (const auto& c : Clips)
    EXPECT_EQ(tQFBitmap::ClipColour(c.m_A, c.m_B, c.m_Ratio), c.m_Expected) << std::hex << c.m_A << " " << c.m_B;
}

TEST_F(BitmapHeader, PackagesOfBitmapsGetAGroupOfTheirOwn) {
  WriteBytes("maps/page.ast", BitmapPackage({BitmapOf("p0", 8, 8, 0xFFFFFFFF), BitmapOf("p1", 8, 8, 0)}));
  tQFAssetGroup* pCaller = tQFAssetPool::GetCurrentGroup();
  tQFAssetBlock* pBlock = QFBitmap_LoadMaps("|maps/page");
  ASSERT_NE(pBlock, nullptr);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  EXPECT_EQ(tQFAssetPool::GetCurrentGroup(), pCaller);
  EXPECT_EQ(pBlock->GetNumAssetsInBlock(tQFBitmap::TypeID), 2);
  tQFAssetGroup* pGroup = tQFAssetPool::GetGroup("//maps/page");
  ASSERT_NE(pGroup, nullptr);
  EXPECT_EQ(pBlock->GetGroup(), pGroup);
  EXPECT_EQ(pGroup->GetNumAssets(), 2);
  QFBitmap_ReleaseMaps(pBlock);
  // The group is named after the package, without the leading mark, and goes with the block:
  // pGroup must not be used after ReleaseMaps.
  EXPECT_EQ(tQFAssetPool::GetGroup("//maps/page"), nullptr);
  EXPECT_EQ(tQFAssetPool::GetCurrentGroup(), pCaller);

  // A package with other assets loads with a report.
  WriteBytes("mixed.ast", TestPackage(BitmapDescription({BitmapOf("m", 4, 4, 0xFFFFFFFF)}) +
                                      "asset TAST \"other\" version=1\n  u32 1\n"));
  // A name without a leading mark loads too. The foreign asset only brings a report; the block is
  // still handed out and has to be released as usual.
  pBlock = QFBitmap_LoadMaps("mixed");
  ASSERT_NE(pBlock, nullptr);
  EXPECT_TRUE(Asserted("Bitmap asset block 'mixed' contains other asset types.")) << m_Asserts.Describe();
  QFBitmap_ReleaseMaps(pBlock);

  // Failures leave the caller's group current and hold nothing.
  m_Asserts.Clear();
  // This name has the other leading mark, #. No group may stay behind under the name that a
  // successful load would have used.
  EXPECT_EQ(QFBitmap_LoadMaps("#missing"), nullptr);
  EXPECT_TRUE(Asserted("Failed to load asset block #missing")) << m_Asserts.Describe();
  EXPECT_EQ(tQFAssetPool::GetCurrentGroup(), pCaller);
  EXPECT_EQ(tQFAssetPool::GetGroup("//missing"), nullptr);
  m_Asserts.Clear();
  // A package of empty sets gives a block without slots.
  WriteBytes("empty.ast", TestPackage("set QFAS count=0\nset QFAS count=0\n"));
  // The answer is null and not an empty block, so the caller has nothing to release.
  EXPECT_EQ(QFBitmap_LoadMaps("empty"), nullptr);
  EXPECT_TRUE(Asserted("Incorrect asset data in file empty")) << m_Asserts.Describe();
  EXPECT_EQ(tQFAssetPool::GetCurrentGroup(), pCaller);
}

}  // namespace
