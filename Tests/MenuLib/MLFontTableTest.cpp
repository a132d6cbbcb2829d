// The menus' font table: slots of one path sharing a font, resizing,
// refusals, the clamped lookup of a state's font and reloading the table
// from another folder.
#include <gtest/gtest.h>

#include <string>

#include "MenuLib/MLFunc.h"
#include "Platform/DVD.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFFont/QFFont.h"
#include "StyleTestSupport.h"
#include "Support/FileLayerFixture.h"
#include "Support/TempFolder.h"
#include "Support/TestFonts.h"

namespace {

// Exercises the static font table of tMLStyle, a grid addressed by size and style, with fonts
// written to a temporary folder that the DVD layer is pointed at. The table outlives a test, so it
// is emptied on both sides of each one. SetNumFonts has to make room before LoadFont can fill a
// slot. Results are read through the getters or from the slot itself, where a shared font shows as
// equal pointers.
class MLFontTable : public StyleFixture {
 protected:
  void SetUp() override {
    StyleFixture::SetUp();
    HostDVDSetFolders(m_Disc.Path(), m_Disc.Path() + "-out");
    EnsureFileLayer();
    tWIIBitmap::GetAssetType();
    tMLStyle::SetNumFonts(0, 0);
  }
  void TearDown() override {
    // Emptied before the base TearDown, so the slots go while the rest of the fixture is still up.
    tMLStyle::SetNumFonts(0, 0);
    StyleFixture::TearDown();
  }
  // A font of the fixture's kind on the disc as Name.fnt and Name.ast.
  void WriteFont(const std::string& Name) {
    // The 14 is the Height the tests read back to tell that a font is still loaded.
    const TestFontDesc Desc = TestFont_Fixed(7, 14);
    const std::vector<uint8_t> Bytes = TestFont_Bytes(Desc);
    const std::vector<uint8_t> Pages = TestFont_Pages(Desc);
    m_Disc.WriteBytes(Name + ".fnt", Bytes.data(), Bytes.size());
    m_Disc.WriteBytes(Name + ".ast", Pages.data(), Pages.size());
    HostDVDSetFolders(m_Disc.Path(), m_Disc.Path() + "-out");
  }
  // Null for a position inside the table that has nothing loaded.
  static const tMLStyle::tFont* Slot(int32_t Size, int32_t Style) { return tMLStyle::GetFontSlot(Size, Style); }

  MenuLibDrawing m_Drawing;
  TempFolder m_Disc{"orbian-mlfont"};
};

TEST_F(MLFontTable, SlotsOfOnePathShareOneFontUntilTheLastGoes) {
  WriteFont("fonts/a");
  WriteFont("fonts/b");
  tMLStyle::SetNumFonts(2, 2);
  ASSERT_TRUE(tMLStyle::LoadFont(0, 0, "Fonts/A", 1.0f, 1.0f, 0.0f)) << m_Asserts.Describe();
  ASSERT_NE(Slot(0, 0)->m_pFont, nullptr) << m_Asserts.Describe();
  // Differs from the first path only in case, and must still count as the same font.
  ASSERT_TRUE(tMLStyle::LoadFont(1, 1, "fonts/a", 2.0f, 3.0f, 0.5f));
  EXPECT_EQ(Slot(1, 1)->m_pFont, Slot(0, 0)->m_pFont) << "loaded once";
  EXPECT_EQ(Slot(1, 1)->m_pPath, Slot(0, 0)->m_pPath);
  // The slot asked for "fonts/a" but reports the first spelling, because the path string is shared
  // along with the font.
  EXPECT_STREQ(tMLStyle::GetFontPath(1, 1), "Fonts/A");
  EXPECT_EQ(tMLStyle::GetFontXScale(1, 1), 2.0f);
  EXPECT_EQ(tMLStyle::GetFontYScale(1, 1), 3.0f);
  EXPECT_EQ(tMLStyle::GetFontItalic(1, 1), 0.5f);
  EXPECT_EQ(tMLStyle::GetFontXScale(0, 1), 1.0f) << "an empty slot";
  EXPECT_EQ(tMLStyle::GetFontPath(0, 1), nullptr);

  // Reloading one of them keeps the other's font.
  msfont* const pShared = Slot(1, 1)->m_pFont;
  // Replaces the slot that loaded the font first; this may drop only that slot's share, or the
  // Height read below would touch a font already gone.
  ASSERT_TRUE(tMLStyle::LoadFont(0, 0, "fonts/b", 1.0f, 1.0f, 0.0f));
  EXPECT_NE(Slot(0, 0)->m_pFont, pShared);
  EXPECT_EQ(Slot(1, 1)->m_pFont, pShared);
  EXPECT_EQ(Slot(1, 1)->m_pFont->Height, 14) << "still loaded";
  EXPECT_STREQ(tMLStyle::GetFontPath(1, 1), "Fonts/A");
}

TEST_F(MLFontTable, ResizingKeepsSlotsInsideAndRefusesLargeTables) {
  WriteFont("fonts/a");
  tMLStyle::SetNumFonts(2, 3);
  // Each slot gets its own X scale, 1 + Size * 3 + Style, so (0, 1) holds 2 and (1, 1) holds 5.
  for (int32_t Size = 0; Size < 2; ++Size)
    for (int32_t Style = 0; Style < 3; ++Style)
      ASSERT_TRUE(tMLStyle::LoadFont(Size, Style, "fonts/a", 1.0f + static_cast<float>(Size * 3 + Style), 1.0f, 0.0f));
  // Drops the third style and adds an empty third size. Copying the slots as one flat run, size by
  // size, would leave (1, 1) with the 4 that belonged to (1, 0).
  tMLStyle::SetNumFonts(3, 2);
  EXPECT_EQ(tMLStyle::GetNumFontSizes(), 3);
  EXPECT_EQ(tMLStyle::GetNumFontStyles(), 2);
  EXPECT_EQ(tMLStyle::GetFontXScale(1, 1), 5.0f) << "(1, 1) stays at (1, 1)";
  EXPECT_EQ(tMLStyle::GetFontXScale(0, 1), 2.0f);
  EXPECT_EQ(Slot(2, 0), nullptr);
  // Removes every other slot using the font, so the one left must hold a share of its own.
  tMLStyle::SetNumFonts(1, 1);
  EXPECT_EQ(tMLStyle::GetFontXScale(0, 0), 1.0f);
  ASSERT_NE(Slot(0, 0), nullptr);
  EXPECT_EQ(Slot(0, 0)->m_pFont->Height, 14) << "the kept slot keeps the font the others shared";

  struct tRow {
    int32_t m_Sizes, m_Styles;
  };
  // Each dimension is refused on its own, just above 64 or below zero, and the table stays 1 by 1.
  for (const tRow& r : {tRow{65, 1}, tRow{1, 65}, tRow{-1, 1}, tRow{1, -1}}) {
    m_Asserts.Clear();
    tMLStyle::SetNumFonts(r.m_Sizes, r.m_Styles);
    EXPECT_EQ(tMLStyle::GetNumFontSizes(), 1);
    EXPECT_EQ(tMLStyle::GetNumFontStyles(), 1);
    if (!ORBIAN_RELEASE_BUILD) {
      ASSERT_EQ(m_Asserts.Count(), 1);
      EXPECT_EQ(m_Asserts.Last().m_EffectiveLevel, ASSERT_SAFE);
    }
  }
  EXPECT_NE(Slot(0, 0), nullptr);
  // The largest size accepted; growing to it keeps the filled slot.
  tMLStyle::SetNumFonts(64, 64);
  EXPECT_EQ(tMLStyle::GetNumFontSizes(), 64);
  EXPECT_NE(Slot(0, 0), nullptr);
}

TEST_F(MLFontTable, LoadingOutsideTheTableIsRefused) {
  tMLStyle::SetNumFonts(2, 2);
  // Two sizes make 0 and 1 the valid indices, so 2 is the first one refused.
  EXPECT_FALSE(tMLStyle::LoadFont(2, 0, "fonts/a", 1.0f, 1.0f, 0.0f));
  ExpectMessage("Font size out of range in LoadFont");
  EXPECT_FALSE(tMLStyle::LoadFont(-1, 0, "fonts/a", 1.0f, 1.0f, 0.0f));
  EXPECT_FALSE(tMLStyle::LoadFont(0, 2, "fonts/a", 1.0f, 1.0f, 0.0f));
  ExpectMessage("Font style out of range in LoadFont");
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(m_Asserts.Last().m_EffectiveLevel, ASSERT_SAFE);
  }
  // A path that does not fit leaves the slot as it was.
  WriteFont("fonts/a");
  // The scale of 4 marks the slot: a refused load that had already stored its values would leave
  // 1.
  ASSERT_TRUE(tMLStyle::LoadFont(0, 0, "fonts/a", 4.0f, 1.0f, 0.0f));
  const std::string Long(300, 'x');
  EXPECT_FALSE(tMLStyle::LoadFont(0, 0, Long.c_str(), 1.0f, 1.0f, 0.0f));
  EXPECT_STREQ(tMLStyle::GetFontPath(0, 0), "fonts/a");
  EXPECT_EQ(tMLStyle::GetFontXScale(0, 0), 4.0f);
}

TEST_F(MLFontTable, AStatesFontIsClampedIntoTheTable) {
  tMLStyle* p = MakeStyle("fonts");
  EXPECT_EQ(p->GetFont(NORMAL, 0, 0), nullptr) << "an empty table has no font";
  // Three sizes of no styles still hold no slot, so there is no last style to clamp to.
  tMLStyle::SetNumFonts(3, 0);
  EXPECT_EQ(p->GetFont(NORMAL, 0, 0), nullptr);
  tMLStyle::SetNumFonts(3, 2);
  {
    // Takes the reports for this block only. LoadFont still returns true and the slot keeps its
    // path, which is all the rows below compare.
    AssertRecorder Quiet;  // the fonts are not on the disc
    for (int32_t Size = 0; Size < 3; ++Size)
      for (int32_t Style = 0; Style < 2; ++Style)
        ASSERT_TRUE(tMLStyle::LoadFont(Size, Style, ("fonts/f" + std::to_string(Size) + std::to_string(Style)).c_str(),
                                       1.0f, 1.0f, 0.0f));
  }
  struct tRow {
    int32_t m_Size, m_Style, m_Change;
    const char* m_pPath;
  };
  // The change is added to the size before clamping to 0-2, and the style is clamped to 0-1: size
  // 1 with change 1 gives f20, size 0 with change -4 gives f00, style 9 gives f11.
  const tRow Rows[] = {
      {1, 1, 0, "fonts/f11"}, {5, 1, 0, "fonts/f21"},  {1, -1, 0, "fonts/f10"},
      {1, 9, 0, "fonts/f11"}, {1, 0, 1, "fonts/f20"},  {0, 0, -4, "fonts/f00"},
  };
  for (const tRow& r : Rows) {
    p->SetFont(r.m_Size, r.m_Style, OVER, 0);
    const tMLStyle::tFont* pFont = p->GetFont(OVER, 0, r.m_Change);
    ASSERT_NE(pFont, nullptr);
    EXPECT_STREQ(pFont->m_pPath, r.m_pPath) << r.m_Size << "," << r.m_Style << "+" << r.m_Change;
  }
}

TEST_F(MLFontTable, ChangeFontReloadsEveryFilledSlotFromTheControlsFolder) {
  WriteFont("fonts/a");
  // A different folder from the other font's, to show that the reload swaps whatever folder a path
  // has and keeps the file name.
  WriteFont("other/b");
  WriteFont("fonts_hi/a");
  WriteFont("fonts_hi/b");
  tMLStyle::SetNumFonts(2, 2);
  // Slot (0, 0) is left empty on purpose; the reload must not fill it.
  ASSERT_TRUE(tMLStyle::LoadFont(0, 1, "fonts/a", 1.5f, 2.0f, 0.25f));
  ASSERT_TRUE(tMLStyle::LoadFont(1, 0, "other/b", 0.5f, 0.75f, 0.0f));
  ASSERT_TRUE(tMLStyle::LoadFont(1, 1, "fonts/a", 1.0f, 1.0f, 0.0f));
  MakeStyle("first");  // the first style registers "//fn/FChangeFont"
  tMLBaseControl* pCtrl = MakeCtrl("hires");
  // The control's text names the folder to load from.
  SetText(pCtrl, "fonts_hi");
  tMLSelectFunc* pChange = tMLSelectFunc::Find("//fn/FChangeFont");
  ASSERT_NE(pChange, nullptr);
  pChange->Call(pCtrl, nullptr, ACTION_GAINEDFOCUS, 0);
  EXPECT_STREQ(tMLStyle::GetFontPath(0, 1), "fonts/a") << "only the main action reloads";
  pChange->Call(pCtrl, nullptr, ACTION_MAINACTION, 0);
  // Gives back the reference from Find, after the last Call through it.
  pChange->DecRef();
  EXPECT_STREQ(tMLStyle::GetFontPath(0, 1), "fonts_hi/a");
  EXPECT_STREQ(tMLStyle::GetFontPath(1, 0), "fonts_hi/b");
  EXPECT_STREQ(tMLStyle::GetFontPath(1, 1), "fonts_hi/a");
  EXPECT_EQ(tMLStyle::GetFontPath(0, 0), nullptr);
  // The two slots that shared a font before the reload share the new one too.
  EXPECT_EQ(Slot(1, 1)->m_pFont, Slot(0, 1)->m_pFont);
  EXPECT_NE(Slot(0, 1)->m_pFont, nullptr) << m_Asserts.Describe();
  // Scales and italic belong to the slot and carry over to the new font.
  EXPECT_EQ(tMLStyle::GetFontXScale(0, 1), 1.5f);
  EXPECT_EQ(tMLStyle::GetFontYScale(0, 1), 2.0f);
  EXPECT_EQ(tMLStyle::GetFontItalic(0, 1), 0.25f);
  EXPECT_EQ(tMLStyle::GetFontXScale(1, 0), 0.5f);
}

}  // namespace
