// The style record: construction defaults, registration, sets, the layout
// totals and sizes controls read, the flags, and the screen's pixel scaling.
#include <gtest/gtest.h>

#include <string>

#include "ControlTestSupport.h"
#include "MenuLib/MLFunc.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "QFAsset/QFAssetPool.h"
#include "XQMem/XQMem.h"

namespace {

class MLStyleRecord : public ControlFixture {
 protected:
  tMLStyle* Make(const char* pName) {
    // Sets the group first because the constructor gets the bare name. The new style starts with
    // one reference, which belongs to the caller, so each test ends with Release.
    tQFAssetPool::SetGroup(GroupPath().c_str());
    return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle(pName, "", true, 1, 60);
  }
};

TEST_F(MLStyleRecord, ANewStyleHasTheConstructionDefaults) {
  tMLStyle* p = Make("fresh");
  ASSERT_EQ(p->GetNumSets(), 1);
  for (int32_t State = 0; State < MAXSTATES; ++State) {
    SCOPED_TRACE(State);
    const tMLStyle::tState& r = p->GetState(static_cast<tMLState>(State), 0);
    // The colours keep alpha in the lowest byte: 0xFFFF00FF is opaque yellow for the two
    // highlighted states, and 0x000000FF is opaque black text.
    EXPECT_EQ(r.m_BGColour, (State == OVER || State == CLICKED) ? 0xFFFF00FFu : 0xFFFFFFFFu);
    EXPECT_EQ(r.m_FGColour, 0x000000FFu);
    EXPECT_EQ(r.m_IMColour, 0xFFFFFFFFu);
    EXPECT_EQ(r.m_ILColour, 0xFFFFFFFFu);
    EXPECT_EQ(r.m_IRColour, 0xFFFFFFFFu);
    EXPECT_EQ(r.m_SpecularScale, 0xFFFFFFFFu);
    EXPECT_EQ(r.m_FirstCharColour, 0u);
    EXPECT_EQ(r.m_ShadowColour, 0u);
    EXPECT_EQ(r.m_FontSize, 0);
    EXPECT_EQ(r.m_FontStyle, 0);
  }
  // 0x100 in this value is the single-line bit; switching to multi-line takes it out and leaves
  // 0x40.
  EXPECT_EQ(p->GetTextFormat(), 0x140u);
  EXPECT_FALSE(p->GetMultiLine());
  for (uint8_t Speed : {p->GetTransitionSpeed(), p->GetHighlightAnimSpeed(), p->GetCheckedAnimSpeed()})
    EXPECT_EQ(Speed, 255);
  EXPECT_EQ(p->GetScrollSpeed(), 1);
  EXPECT_EQ(p->GetTransitionDelay(), 0);
  EXPECT_EQ(p->GetInitialWidth(), -1);
  EXPECT_EQ(p->GetInitialHeight(), -1);
  EXPECT_EQ(p->GetLineHeight(), -1);
  EXPECT_EQ(p->GetBreak(), OPTIONALBREAK);
  EXPECT_STREQ(p->GetSound(tMLStyle::SOUND_PRESS), "UI_GENERIC_PRESSED_1");
  EXPECT_STREQ(p->GetSound(tMLStyle::SOUND_RELEASE), "UI_GENERIC_RELEASED_1");
  EXPECT_STREQ(p->GetSound(tMLStyle::SOUND_OVER), "UI_GENERIC_OVER_1");
  EXPECT_STREQ(p->GetSound(tMLStyle::SOUND_DROP), "UI_GENERIC_DROP_1");
  EXPECT_STREQ(p->GetSound(tMLStyle::SOUND_DRAG), "UI_GENERIC_DRAG_1");
  // Without a picture to measure, the minimum falls back to 30 units. The expected value goes
  // through ScaleX as well, so the check holds at whatever scale the screen has.
  EXPECT_EQ(p->GetMinWidth(), tMLScreen::ScaleX(30.0f)) << "no main image picture";
  EXPECT_EQ(p->GetMinHeight(), tMLScreen::ScaleY(30.0f));
  EXPECT_TRUE(p->GetMinWidthFromBitmap());
  EXPECT_TRUE(p->GetMinHeightFromBitmap());
  EXPECT_NE(p->GetImage(tMLStyle::IMAGE_MAIN), nullptr) << "the main image record exists without pictures";
  EXPECT_FALSE(p->GetHasLCRImage());
  EXPECT_FALSE(p->GetAcceptHighlight());
  EXPECT_FALSE(p->GetCheckableDefault());
  EXPECT_EQ(p->GetShortCut(), tMLStyle::SHORTCUT_NONE);
  EXPECT_EQ(p->GetShortCutAction(), tMLStyle::SHORTCUTACTION_NONE);
  EXPECT_EQ(p->GetJustification().GetHoriz(), tMLJustification::Left);
  EXPECT_EQ(p->GetJustification().GetVert(), tMLJustification::Top);
  EXPECT_EQ(p->GetDefaultWidth(), p->GetMinWidth());
  // No margin or padding is set yet, so the inside is as wide as the whole.
  EXPECT_EQ(p->GetInternalWidth(40), 40);
  EXPECT_STREQ(p->GetType()->GetName(), "MLStyle");
  EXPECT_EQ(p->GetType()->GetID(), tMLStyle::TypeID);

  // The class set-up registered the font changer.
  tMLSelectFunc* pChange = tMLSelectFunc::Find("//fn/FChangeFont");
  ASSERT_NE(pChange, nullptr);
  EXPECT_TRUE(pChange->HasFunction());
  pChange->DecRef();
  EXPECT_FALSE(tMLStyle::m_Initalized);
  p->Release();
}

TEST_F(MLStyleRecord, RegistrationFindingAndTheFactory) {
  tMLStyle* p = Make("named");
  EXPECT_EQ(p->GetReferenceCount(), 1);
  // The style was registered as "named" and is asked for as "NAMED": the lookup ignores case. A
  // hit adds a reference, which the test has to return.
  tMLStyle* pFound = tMLStyle::Find((GroupPath() + "/NAMED").c_str(), false);
  EXPECT_EQ(pFound, p);
  if (pFound) pFound->DecRef();
  EXPECT_EQ(tMLStyle::Find((GroupPath() + "/missing").c_str(), false), nullptr);
  // With true a missing name is created instead of answered with null. The result belongs to the
  // test and is released like one made by Make.
  tMLStyle* pMade = tMLStyle::Find((GroupPath() + "/made").c_str(), true);
  ASSERT_NE(pMade, nullptr);
  EXPECT_EQ(pMade->GetNumSets(), 1) << "made with the constructor's defaults";
  EXPECT_EQ(pMade->GetTextFormat(), 0x140u);
  pMade->Release();

  // A second style of the same name is reported but still enters the group, so there are two
  // objects here and each needs its own Release.
  tMLStyle* pTwin = Make("named");
  ExpectMessage("Style name '" + std::string("named") + "' already exists");
  // The level of the assertion is checked only outside release builds.
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(m_Asserts.Last().m_EffectiveLevel, ASSERT_SAFE);
  }
  EXPECT_EQ(pTwin->GetGroup(), p->GetGroup()) << "inserted all the same";
  pTwin->Release();
  p->Release();
}

TEST_F(MLStyleRecord, SetsMarginsAndPaddingAddUp) {
  tMLStyle* p = Make("sets");
  p->SetColour(0x11223344, OVER, 0);
  // Growing from one set to three keeps set 0. Set 2 shows the default yellow for OVER, so new
  // sets start from the defaults and are not copies of set 0.
  p->SetNumSets(3);
  EXPECT_EQ(p->GetColour(OVER, 0), 0x11223344u) << "set 0 keeps its values";
  EXPECT_EQ(p->GetColour(OVER, 2), 0xFFFF00FFu);
  // MAXSTATES and -1 stand for all states and all sets.
  p->SetColour(0x55, MAXSTATES, -1);
  for (int32_t Set = 0; Set < 3; ++Set)
    for (int32_t State = 0; State < MAXSTATES; ++State) EXPECT_EQ(p->GetColour(static_cast<tMLState>(State), Set), 0x55u);
  p->SetFontColour(0x66, CLICKED, 1);
  EXPECT_EQ(p->GetFontColour(CLICKED, 1), 0x66u);
  EXPECT_EQ(p->GetFontColour(CLICKED, 0), 0x000000FFu);
  p->SetNumSets(1);
  EXPECT_EQ(p->GetNumSets(), 1);

  // The order is left, top, right, bottom. The margins add up to 1 + 3 = 4 across and 2 + 4 = 6
  // down, the padding to 5 + 7 = 12 and 6 + 8 = 14. Inside and outside sizes therefore differ from
  // the given size by 16 and 20, and the content starts at 1 + 5 = 6 and 2 + 6 = 8.
  p->SetMargin(1, 2, 3, 4);
  p->SetPadding(5, 6, 7, 8);
  EXPECT_EQ(p->GetMarginWidth(), 4);
  EXPECT_EQ(p->GetMarginHeight(), 6);
  EXPECT_EQ(p->GetInternalLeft(), 6);
  EXPECT_EQ(p->GetInternalTop(), 8);
  EXPECT_EQ(p->GetInternalWidth(100), 100 - 16);
  EXPECT_EQ(p->GetInternalHeight(100), 100 - 20);
  EXPECT_EQ(p->GetExternalWidth(10), 26);
  EXPECT_EQ(p->GetExternalHeight(10), 30);
  p->SetMinWidth(50);
  p->SetMinHeight(60);
  EXPECT_FALSE(p->GetMinWidthFromBitmap());
  // The default size adds the margins to the minimum but not the padding: 50 + 4 = 54 and 60 + 6 =
  // 66.
  EXPECT_EQ(p->GetDefaultWidth(), 54);
  EXPECT_EQ(p->GetDefaultHeight(), 66);

  p->SetMultiLine(true);
  EXPECT_EQ(p->GetTextFormat(), 0x40u);
  EXPECT_TRUE(p->NeedToCalculateHeight());
  // Replaces the whole format, so the earlier 0x40 is gone. The single-line bit is not the
  // caller's to pass: the same 0x3 becomes 0x103 once multi-line is off.
  p->SetTextFormatting(0x3);
  EXPECT_EQ(p->GetTextFormat(), 0x3u);
  p->SetMultiLine(false);
  p->SetTextFormatting(0x3);
  EXPECT_EQ(p->GetTextFormat(), 0x103u);
  // Each byte is scaled by its counterpart, with FF leaving it unchanged: FF by 80 gives 80, 80 by
  // FF gives 80, 40 by FF gives 40, and 00 stays 00.
  EXPECT_EQ(tMLStyle::Modulate(0xFF804000, 0x80FFFF7F), 0x80804000u);
  p->Release();
}

TEST_F(MLStyleRecord, FlagsSitInTheirBitsAndCentringNeedsTheClassSwitch) {
  tMLStyle* p = Make("flags");
  struct tRow {
    void (tMLStyle::*m_pSet)(bool);
    bool (tMLStyle::*m_pGet)() const;
    uint32_t m_Mask;
  };
  const tRow Rows[] = {
      {&tMLStyle::SetCheckableDefault, &tMLStyle::GetCheckableDefault, 0x1},
      {&tMLStyle::SetQuickNavDefault, &tMLStyle::GetQuickNavDefault, 0x2},
      {&tMLStyle::SetAutoRepeat, &tMLStyle::GetAutoRepeat, 0x20},
      {&tMLStyle::SetFadeWaitForContents, &tMLStyle::GetFadeWaitForContents, 0x200},
      {&tMLStyle::SetResetNonVisibleTransitions, &tMLStyle::GetResetNonVisibleTransitions, 0x400},
      {&tMLStyle::SetCentreOnChecked, &tMLStyle::GetCentreOnChecked, 0x800},
      {&tMLStyle::SetUseMinHeight, &tMLStyle::GetUseMinHeight, 0x1000000},
      {&tMLStyle::SetCentreOnHighlight, &tMLStyle::GetCentreOnHighlight, 0x2000000},
      {&tMLStyle::SetDelayRender, &tMLStyle::GetDelayRender, 0x4000000},
      {&tMLStyle::SetAlternateLines, &tMLStyle::GetAlternateLines, 0x8000000},
  };
  for (const tRow& r : Rows) {
    const uint32_t Before = p->GetFlags();
    (p->*r.m_pSet)(true);
    // The exclusive or leaves just the bits that changed, so a setter that touched a neighbouring
    // flag would fail here. Clearing must then bring back the whole word.
    EXPECT_EQ(p->GetFlags() ^ Before, r.m_Mask);
    EXPECT_TRUE((p->*r.m_pGet)());
    (p->*r.m_pSet)(false);
    EXPECT_EQ(p->GetFlags(), Before);
  }
  p->SetDefaultCursor(4);
  p->SetRotation(3);
  // Both are small numbers packed into the flag word. Rotation 3 sits at bit 14 as 0xC000 and
  // cursor 4 at bit 16 as 0x40000, together 0x4C000.
  EXPECT_EQ(p->GetFlags() & (tMLStyle::FLAG_ROTATION_MASK | tMLStyle::FLAG_DEFAULT_CURSOR_MASK), 0x4C000u);
  EXPECT_EQ(p->GetDefaultCursor(), 4);
  EXPECT_EQ(p->GetRotation(), 3);
  p->SetCentreOnHighlight(true);
  p->SetCentreOnChecked(true);
  // The switch is shared by all styles. While it is off the getters answer false, but the bits
  // remain set, as the getter shows once it is on again. It has to be turned back on, or later
  // tests would read false too.
  tMLStyle::m_sEnableCentre = false;
  EXPECT_FALSE(p->GetCentreOnHighlight());
  EXPECT_FALSE(p->GetCentreOnChecked());
  tMLStyle::m_sEnableCentre = true;
  EXPECT_TRUE(p->GetCentreOnHighlight());
  p->Release();
}

TEST_F(MLStyleRecord, ScalingNeverTakesALargerSizeBelowOneUnit) {
  // The scales are static and shared with every other test, so they are saved here and put back
  // below. Scale and inverse are changed together to stay consistent.
  const float SavedScale = tMLScreen::m_ScaleX, SavedInv = tMLScreen::m_InvScaleX;
  tMLScreen::m_ScaleX = 0.5f;
  tMLScreen::m_InvScaleX = 2.0f;
  struct tRow {
    float m_Value;
    int32_t m_Expected;
  };
  // At half scale 30 gives 15, and 31 gives 15.5, which is cut to 15. Where the product would be
  // below 1, the value's own whole part is kept: 1.5 gives 1 instead of 0, 0.5 gives 0 and -3.5
  // gives -3.
  for (const tRow& r : {tRow{0.5f, 0}, tRow{1.0f, 1}, tRow{1.5f, 1}, tRow{2.0f, 1}, tRow{30.0f, 15}, tRow{31.0f, 15},
                        tRow{-3.5f, -3}})
    EXPECT_EQ(tMLScreen::ScaleX(r.m_Value), r.m_Expected) << r.m_Value;
  tMLScreen::m_ScaleX = SavedScale;
  tMLScreen::m_InvScaleX = SavedInv;
  const float SavedY = tMLScreen::m_ScaleY, SavedInvY = tMLScreen::m_InvScaleY;
  tMLScreen::m_ScaleY = 2.0f;
  tMLScreen::m_InvScaleY = 0.5f;
  EXPECT_EQ(tMLScreen::ScaleY(30.0f), 60);
  // Doubling 0.75 would give 1.5, yet the result is 0: a size below one unit is not scaled up into
  // a visible one.
  EXPECT_EQ(tMLScreen::ScaleY(0.75f), 0);
  tMLScreen::m_ScaleY = SavedY;
  tMLScreen::m_InvScaleY = SavedInvY;
}

}  // namespace
