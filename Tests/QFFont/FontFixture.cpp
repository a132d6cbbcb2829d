/*
 * Brings the font module to one known state before a test and takes down afterwards what the test
 * made. Load and Images record what they load in m_Fonts and m_Blocks, and TearDown releases from
 * those lists, so a test must not release these fonts or packages itself. The base set-up runs
 * first and the base tear-down last, so the font and 2D calls run between them.
 */
#include "FontFixture.h"

#include "BmPack.h"
#include "Platform/GXEnum.h"
#include "QF2D/QF2D.h"
#include "QF3D/TEV.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFBitmap/QFBitmap.h"
#include "QFBitmap/WIIBitmap.h"

void FontTest::SetUp() {
  PackageTest::SetUp();
  tWIIBitmap::GetAssetType();
  TestScreen_Start2D();
  QF2D_SetOrigin(0.0f, 0.0f);
  QFFont_SetUnmappedCharReplacement(static_cast<uint16_t>(0));
  gMSFont.pDefaultFont = nullptr;
  // The test disc has no default font: the start-up reports it once.
  QFFont_Initialise(2048);
  gMSFont.pDefaultFont = nullptr;
  // Drops the start-up's report, so that a test counts only the assertions it causes itself.
  m_Asserts.Clear();
  Rec().Clear();
}

void FontTest::TearDown() {
  if (gMSFont.pDefaultFont) {
    // A test may have made one of its own loaded fonts the default; the loop below releases that
    // one, and releasing it here too would free it twice.
    bool bOurs = false;
    for (msfont* p : m_Fonts) bOurs |= p == gMSFont.pDefaultFont;
    if (!bOurs) QFFont_ReleaseFont(gMSFont.pDefaultFont);
    gMSFont.pDefaultFont = nullptr;
  }
  for (msfont* p : m_Fonts) QFFont_ReleaseFont(p);
  m_Fonts.clear();
  for (void* p : m_Blocks) QFBitmap_ReleaseMaps(static_cast<tQFAssetBlock*>(p));
  m_Blocks.clear();
  QFFont_SetUnmappedCharReplacement(static_cast<uint16_t>(0));
  QF2D_SetSoftwareClipZone(nullptr);
  QF2D_Set3D(nullptr);
  tTEV::Shutdown();
  PackageTest::TearDown();
}

void FontTest::Write(const std::string& Name, const TestFontDesc& Desc) {
  WriteBytes(Name + ".fnt", TestFont_Bytes(Desc));
  WriteBytes(Name + ".ast", TestFont_Pages(Desc));
}

msfont* FontTest::Load(const std::string& Name, const TestFontDesc& Desc) {
  Write(Name, Desc);
  msfont* pFont = QFFont_LoadFont(Name.c_str());
  EXPECT_NE(pFont, nullptr) << Name << "\n" << m_Asserts.Describe();
  if (pFont) m_Fonts.push_back(pFont);
  return pFont;
}

void FontTest::Images(const std::string& Package,
                      const std::vector<std::pair<std::string, std::pair<int, int>>>& Sizes) {
  std::vector<tBmPackBitmap> Bitmaps;
  for (const auto& s : Sizes) {
    tBmPackBitmap b;
    b.m_Name = s.first;
    b.m_Format = GX_TF_I8;
    BmPack_Fill(b, s.second.first, s.second.second, 0xFFFFFFFF);
    Bitmaps.push_back(b);
  }
  std::vector<uint8_t> Bytes;
  std::string Error;
  // A failed ASSERT returns from this helper only; the calling test goes on.
  ASSERT_TRUE(BmPack_Write(Bitmaps, false, Bytes, Error)) << Error;
  WriteBytes(Package + ".ast", Bytes);
  tQFAssetBlock* pBlock = QFBitmap_LoadMaps(Package.c_str());
  ASSERT_NE(pBlock, nullptr) << m_Asserts.Describe();
  m_Blocks.push_back(pBlock);
}

uint32_t FontTest::Colour(const HostGXRecordedVertex& v) {
  return (uint32_t(v.color[0][0]) << 24) | (uint32_t(v.color[0][1]) << 16) | (uint32_t(v.color[0][2]) << 8) |
         v.color[0][3];
}
