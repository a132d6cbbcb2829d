/*
 * Gives the layout tests a font with known metrics, so that expected positions can be worked out
 * by hand. SetUp writes a generated font to a temporary disc, loads it into slot 0 and sets the
 * texel size to 1; TextStyle and Box then build styles and controls on top of it.
 * ScopedScrollBarStyles changes the shared scroll-bar styles for one scope and puts them back.
 */
#include "LayoutTestSupport.h"

#include <vector>

#include "Platform/DVD.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/WIIBitmap.h"
#include "Support/FileLayerFixture.h"
#include "Support/TestFonts.h"

void LayoutFixture::SetUp() {
  StyleFixture::SetUp();
  const TestFontDesc Desc = TestFont_Fixed(7, 14);
  const std::vector<uint8_t> Bytes = TestFont_Bytes(Desc);
  const std::vector<uint8_t> Pages = TestFont_Pages(Desc);
  m_Disc.WriteBytes("fonts/layout.fnt", Bytes.data(), Bytes.size());
  m_Disc.WriteBytes("fonts/layout.ast", Pages.data(), Pages.size());
  HostDVDSetFolders(m_Disc.Path(), m_Disc.Path() + "-out");
  EnsureFileLayer();
  tWIIBitmap::GetAssetType();
  {
    // Without a disc default font the start-up reports; the layout needs
    // only the room for laid-out characters.
    AssertRecorder Quiet;
    QFFont_Initialise(2048);
  }
  tMLStyle::SetNumFonts(1, 1);
  ASSERT_TRUE(tMLStyle::LoadFont(0, 0, "fonts/layout", 1.0f, 1.0f, 0.0f)) << m_Asserts.Describe();
  m_SavedTexel = m_pLib->GetTexelSize();
  m_pLib->SetTexelSize(1.0f);
}

void LayoutFixture::TearDown() {
  // The base releases the test's styles first, while the font table they refer to is still filled.
  StyleFixture::TearDown();
  tMLStyle::SetNumFonts(0, 0);
  m_pLib->SetTexelSize(m_SavedTexel);
}

tMLStyle* LayoutFixture::TextStyle(const std::string& Name) {
  tMLStyle* p = MakeStyle(Name);
  // No minimum size of its own (nor one from an image).
  p->SetMinWidth(0);
  p->SetMinHeight(0);
  p->SetFont(0, 0, MAXSTATES, tMLStyle::ALL_SETS);
  p->SetFontColour(0xFFFFFFFF, MAXSTATES, tMLStyle::ALL_SETS);
  return p;
}

tMLBaseControl* LayoutFixture::Box(const std::string& Name, tMLBaseControl* pParent, tMLStyle* pStyle, int16_t Width,
                                   int16_t Height) {
  tMLBaseControl* p = MakeCtrl(Name, pParent, pStyle);
  p->SetWidth(Width);
  p->SetHeight(Height);
  p->SetBreak(OPTIONALBREAK);
  return p;
}

qffontstyle LayoutFixture::FontOf(tMLStyle* pStyle, tMLState State) {
  // The record is copied, so a test can alter it without touching the style.
  return *pStyle->GetQFFontStyle(State, 0, 0xFFFFFFFF);
}

ScopedScrollBarStyles::ScopedScrollBarStyles(int16_t Arrow, int16_t Track) {
  // The first control of the run sets the styles up; this may come first.
  if (!tMLBaseControl::m_pScrollV_Less) tMLBaseControl::Initialise();
  tMLStyle* const Styles[4] = {tMLBaseControl::m_pScrollV_Less, tMLBaseControl::m_pScrollV_Body,
                               tMLBaseControl::m_pScrollV_More, tMLBaseControl::m_pScrollV_Thumb};
  // Both sizes of all four styles are saved, though only three values are written below, so the
  // destructor can restore the set without knowing which ones changed.
  for (int32_t i = 0; i < 4; ++i) {
    m_Saved[i][0] = Styles[i]->m_Width;
    m_Saved[i][1] = Styles[i]->m_Height;
  }
  Styles[0]->m_Height = Arrow;
  Styles[2]->m_Height = Arrow;
  Styles[1]->m_Width = Track;
  tMLBaseControl::UpdateScrollBarStyles();
}

ScopedScrollBarStyles::~ScopedScrollBarStyles() {
  tMLStyle* const Styles[4] = {tMLBaseControl::m_pScrollV_Less, tMLBaseControl::m_pScrollV_Body,
                               tMLBaseControl::m_pScrollV_More, tMLBaseControl::m_pScrollV_Thumb};
  // The order of Styles must match the constructor's, since m_Saved is matched by index alone.
  for (int32_t i = 0; i < 4; ++i) {
    Styles[i]->m_Width = m_Saved[i][0];
    Styles[i]->m_Height = m_Saved[i][1];
  }
  // Run again after the sizes are back, so that what was worked out from the temporary sizes does
  // not stay behind.
  tMLBaseControl::UpdateScrollBarStyles();
}
