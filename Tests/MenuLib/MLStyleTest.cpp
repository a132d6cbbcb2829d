// The style sets and their clamped queries, images and padding, drawing,
// text styles, fades and transitions, the controls that use a style and the
// shortcut names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "MenuLib/MLAnim.h"
#include "MenuLib/MLScreen.h"
#include "QF2D/QF2D.h"
#include "QF3D/TEV.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFFont/QFFont.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFMaths/QFTrig.h"
#include "QFSnd/QFSnd.h"
#include "QFSnd/QFSndHandle.h"
#include "QFSys/QFSys.h"
#include "StyleTestSupport.h"
#include "Support/FakeClock.h"
#include "Support/TestBitmaps.h"
#include "Support/TestMaterials.h"
#include "XQMem/XQMem.h"

namespace {

// Compares the raw bytes of two states, so a difference in a field that no query exposes still
// counts. Any padding bytes count too, so both sides must have been filled the same way.
bool SameState(const tMLStyle::tState& a, const tMLStyle::tState& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

// ---------------------------------------------------------------------------
// Sets
// ---------------------------------------------------------------------------
class MLStyleSets : public StyleFixture {};

// Set 0 is given a colour, a font and an override, the count goes from one to three and back, and
// the later sets are compared with the defaults at each growth.
TEST_F(MLStyleSets, GrowingKeepsSetZeroAndShrinkingDropsTheRest) {
  // This style is never changed, so its set 0 serves as the record of what a default state looks
  // like.
  tMLStyle* pFresh = MakeStyle("fresh");
  tMLStyle* p = MakeStyle("sets");
  p->SetColour(0x11223344, OVER, 0);
  p->SetFont(3, 2, NORMAL, 0);
  // The override is there to show that growing does not copy it: set 0 keeps the pointer and sets
  // 1 and 2 start with null.
  p->SetOverrideBitmap(Bitmap("over", 1, 1), 0);
  p->SetNumSets(3);
  ASSERT_EQ(p->GetNumSets(), 3);
  EXPECT_EQ(p->GetColour(OVER, 0), 0x11223344u);
  EXPECT_EQ(p->GetState(NORMAL, 0).m_FontSize, 3);
  EXPECT_NE(p->m_pSets[0].m_pOverrideBitmap, nullptr);
  // Starts at 1, as set 0 holds the changed values and would not match the fresh style.
  for (int32_t Set = 1; Set < 3; ++Set) {
    EXPECT_EQ(p->m_pSets[Set].m_pOverrideBitmap, nullptr);
    for (int32_t State = 0; State < MAXSTATES; ++State)
      EXPECT_TRUE(SameState(p->m_pSets[Set].m_States[State], pFresh->m_pSets[0].m_States[State])) << Set << State;
  }
  // Marks set 2 before it is dropped. If shrinking only lowered the count, 0x99 would come back
  // after growing again instead of the default 0xFFFF00FF.
  p->SetColour(0x99, OVER, 2);
  p->SetNumSets(1);
  EXPECT_EQ(p->GetNumSets(), 1);
  p->SetNumSets(3);
  EXPECT_EQ(p->GetColour(OVER, 2), 0xFFFF00FFu) << "set 2 was dropped and comes back with the defaults";
  // Every query reads set 0, so a style keeps one set.
  p->SetNumSets(0);
  EXPECT_EQ(p->GetNumSets(), 1);
  EXPECT_EQ(p->GetColour(OVER, 0), 0x11223344u);
  p->SetNumSets(-4);
  EXPECT_EQ(p->GetNumSets(), 1);
}

// Covers the addressing of the setters: MAXSTATES as the state means all states, -1 as the set
// means all sets, and other values outside the ranges write nothing. The second half pairs setters
// with the value types that read them back.
TEST_F(MLStyleSets, SettersAddressStatesAndSets) {
  tMLStyle* p = MakeStyle("addr");
  p->SetNumSets(3);
  // Fills every state of the three sets with one value, so the single write below stands out
  // against a known background.
  p->SetColour(0xC0, MAXSTATES, -1);
  for (int32_t Set = 0; Set < 3; ++Set)
    for (int32_t State = 0; State < MAXSTATES; ++State) EXPECT_EQ(p->GetColour(tMLState(State), Set), 0xC0u);
  p->SetColour(0xC1, OVER, 1);
  for (int32_t Set = 0; Set < 3; ++Set)
    for (int32_t State = 0; State < MAXSTATES; ++State)
      EXPECT_EQ(p->GetColour(tMLState(State), Set), (Set == 1 && State == OVER) ? 0xC1u : 0xC0u);
  // Outside the addresses nothing is written.
  for (auto Bad : {std::pair<int32_t, int32_t>{9, 0}, {-1, 0}, {OVER, 3}, {OVER, -2}, {MAXSTATES, 7}}) {
    // Each pair has one bad half. The set -1 is a wildcard but the state -1 is not, and MAXSTATES
    // does not excuse the missing set 7, so the loop must leave both the colours and the fonts
    // alone.
    p->SetColour(0xBAD, Bad.first, Bad.second);
    p->SetFont(9, 9, Bad.first, Bad.second);
  }
  for (int32_t Set = 0; Set < 3; ++Set)
    for (int32_t State = 0; State < MAXSTATES; ++State) {
      EXPECT_NE(p->GetColour(tMLState(State), Set), 0xBADu);
      // No valid SetFont call has been made on this style yet, so the size must still be 0; a 9
      // would mean that a bad address got through.
      EXPECT_EQ(p->GetState(State, Set).m_FontSize, 0);
    }

  // Each setter writes its own field and each query reads it.
  struct tRow {
    // A pointer to a member function lets setters with the same signature share one loop. SetFont
    // takes two values and is checked separately after it.
    void (tMLStyle::*m_pSet)(uint32_t, int32_t, int32_t);
    tMLStyle::tStateValueType m_Type;
  };
  // Each row pairs a setter with the value type that must read the same field. The order matters,
  // because the literals checked after the loop are derived from the row positions.
  const tRow Rows[] = {
      {&tMLStyle::SetColour, tMLStyle::BGColour},
      {&tMLStyle::SetFontColour, tMLStyle::FGColour},
      {&tMLStyle::SetImageLeftColour, tMLStyle::ILColour},
      {&tMLStyle::SetImageColour, tMLStyle::IMColour},
      {&tMLStyle::SetImageRightColour, tMLStyle::IRColour},
      {&tMLStyle::SetSpecular, tMLStyle::SpecularScale},
      {&tMLStyle::SetFirstCharColour, tMLStyle::FirstCharColour},
      {&tMLStyle::SetShadowColour, tMLStyle::ShadowColour},
  };
  // Raised before each use, so row 0 writes 0x10203041 and row 7 writes 0x10203048. With a
  // different value for each row, a setter that hits the wrong field cannot pass by chance.
  uint32_t Value = 0x10203040;
  for (const tRow& r : Rows) {
    ++Value;
    (p->*r.m_pSet)(Value, CLICKEDC, 2);
    EXPECT_EQ(*p->GetStateValue(r.m_Type, CLICKEDC, 2), Value) << r.m_Type;
    // CLICKED must stay untouched, which shows that the write went to one state and not to its
    // unchecked counterpart.
    EXPECT_NE(*p->GetStateValue(r.m_Type, CLICKED, 2), Value) << r.m_Type;
  }
  // These reads come after the whole loop, so they also catch a later setter that overwrites an
  // earlier field. The font colour is row 1 and ends in 42, the first character colour is row 6
  // and ends in 47, and the shadow is row 7 and ends in 48.
  EXPECT_EQ(p->GetFontColour(CLICKEDC, 2), 0x10203042u);
  EXPECT_EQ(p->GetFirstCharBGCol(CLICKEDC, 2), 0x10203047u);
  EXPECT_EQ(p->GetShadowCol(CLICKEDC, 2), 0x10203048u);
  p->SetFont(4, 5, DISABLED, 1);
  // GetStateValue returns a pointer to 32 bits for the font fields as well, so the value is cast
  // before it is compared with a signed number.
  EXPECT_EQ(static_cast<int32_t>(*p->GetStateValue(tMLStyle::FontSize, DISABLED, 1)), 4);
  EXPECT_EQ(static_cast<int32_t>(*p->GetStateValue(tMLStyle::FontStyle, DISABLED, 1)), 5);
  // An unknown type gives a pointer to a dummy value and not null, so a caller can read or write
  // through it without a check. The dummy is set again on each such call, which is why the 0
  // written below does not last.
  uint32_t* pDummy = p->GetStateValue(static_cast<tMLStyle::tStateValueType>(10), NORMAL, 0);
  EXPECT_EQ(*pDummy, 0x00FFFFFFu);
  *pDummy = 0;
  EXPECT_EQ(*p->GetStateValue(static_cast<tMLStyle::tStateValueType>(-1), NORMAL, 0), 0x00FFFFFFu)
      << "the dummy is refilled";
}

// Queries clamp the set, whereas setters treat -1 as all sets and ignore other bad values. Each
// query is given different values in the two sets, so the result tells which set was read.
TEST_F(MLStyleSets, QueriesTakeASetBeyondTheLastAsTheLast) {
  tMLStyle* p = MakeStyle("clamp");
  p->SetNumSets(2);
  p->SetColour(0xA0A0A0A0, MAXSTATES, 0);
  p->SetColour(0xB1B1B1B1, MAXSTATES, 1);
  p->SetFontColour(0x0A, MAXSTATES, 0);
  p->SetFontColour(0x1B, MAXSTATES, 1);
  p->SetFirstCharColour(0x2A, MAXSTATES, 0);
  p->SetFirstCharColour(0x3B, MAXSTATES, 1);
  p->SetShadowColour(0x4A, MAXSTATES, 0);
  p->SetShadowColour(0x5B, MAXSTATES, 1);
  struct tRow {
    int32_t m_Set;
    int32_t m_Reads;
  };
  // The style has two sets. Asking for 5 or 2 must read set 1, and asking for -3 or -1 must read
  // set 0.
  for (const tRow& r : {tRow{5, 1}, tRow{2, 1}, tRow{-3, 0}, tRow{-1, 0}}) {
    SCOPED_TRACE(r.m_Set);
    EXPECT_EQ(p->GetColour(OVER, r.m_Set), r.m_Reads ? 0xB1B1B1B1u : 0xA0A0A0A0u);
    EXPECT_EQ(p->GetFontColour(OVER, r.m_Set), r.m_Reads ? 0x1Bu : 0x0Au);
    EXPECT_EQ(p->GetFirstCharBGCol(OVER, r.m_Set), r.m_Reads ? 0x3Bu : 0x2Au);
    EXPECT_EQ(p->GetShadowCol(OVER, r.m_Set), r.m_Reads ? 0x5Bu : 0x4Au);
    EXPECT_EQ(*p->GetStateValue(tMLStyle::BGColour, OVER, r.m_Set), r.m_Reads ? 0xB1B1B1B1u : 0xA0A0A0A0u);
    // A fade of 0 and a white modulation leave the colour as it is, so the raw value of the
    // clamped set is expected.
    EXPECT_EQ(p->GetBGColour(NORMAL, r.m_Set, 0.0f, 0xFFFFFFFF, false), r.m_Reads ? 0xB1B1B1B1u : 0xA0A0A0A0u);
    EXPECT_EQ(p->GetQFFontStyle(NORMAL, r.m_Set, 0xFFFFFFFF)->FGColour, r.m_Reads ? 0x1Bu : 0x0Au);
  }
  // Only NORMAL gets 0x77 while the other states of set 1 keep 0xB1B1B1B1, so the next read can
  // get its value from nowhere but NORMAL.
  p->SetColour(0x77, NORMAL, 1);
  EXPECT_EQ(p->GetColour(static_cast<tMLState>(9), 1), 0x77u) << "a state outside 0-7 reads NORMAL";

  // There are five image positions, so 5 is the first index past the end. It gives null and
  // reports a message.
  EXPECT_EQ(p->GetImage(5), nullptr);
  ExpectMessage("Index out of range!");
  EXPECT_EQ(p->GetImage(-1), nullptr);
  EXPECT_EQ(p->GetImage(tMLStyle::IMAGE_MAIN), p->m_pImages[tMLStyle::IMAGE_MAIN]);
}

// ---------------------------------------------------------------------------
// Images and padding
// ---------------------------------------------------------------------------
class MLStyleImages : public StyleFixture {};

// Follows the padding through a series of image changes. A left image adds its width and margins
// to both the left padding and the total, a right image adds to the total only, and a replaced
// image must first give back what it took.
TEST_F(MLStyleImages, SideImagesAndTheirMarginsMakeThePadding) {
  Bitmap("left20", 20.0f, 10.0f);
  Bitmap("left10", 10.0f, 10.0f);
  Bitmap("right16", 16.0f, 8.0f);
  tMLStyle* p = MakeStyle("pad");
  // The order is left, top, right, bottom, so the padding width is 5 + 7 = 12.
  p->SetPadding(5, 1, 7, 2);
  // Copied into locals because SetGraphic changes the members, and the checks below need the
  // padding without images.
  const int16_t Left = p->m_PadLeft, Width = p->m_PadWidth;
  ASSERT_EQ(Left, 5);
  ASSERT_EQ(Width, 12);

  // The caller's text may be read only and stays as it was.
  const char* const pLeftPath = "left20,4,6";
  // The path holds a name, a left margin and a right margin. The space taken is 20 + 4 + 6 = 30,
  // and the picture is looked up as left20 without the numbers.
  p->SetGraphic(pLeftPath, tMLStyle::IMAGE_LEFT, 1, 60);
  EXPECT_STREQ(pLeftPath, "left20,4,6");
  EXPECT_EQ(BitmapName(p->m_pImages[tMLStyle::IMAGE_LEFT]), "left20");
  EXPECT_EQ(p->m_PadLeft, Left + 30);
  EXPECT_EQ(p->m_PadWidth, Width + 30);
  EXPECT_EQ(p->GetInternalLeft(), Left + 30);
  EXPECT_EQ(p->m_ImageLeftMargin[tMLStyle::IMAGE_LEFT], 4);
  EXPECT_EQ(p->m_ImageRightMargin[tMLStyle::IMAGE_LEFT], 6);
  EXPECT_TRUE(p->GetHasLCRImage());

  // The new image has no margins. The 30 pixels of the old one are taken off before 10 are added;
  // adding on top would give 40.
  p->SetGraphic("left10", tMLStyle::IMAGE_LEFT, 1, 60);
  EXPECT_EQ(p->m_PadLeft, Left + 10);
  EXPECT_EQ(p->m_PadWidth, Width + 10);
  EXPECT_EQ(p->m_ImageLeftMargin[tMLStyle::IMAGE_LEFT], 0);

  // A writable buffer would let the parser cut the text at the comma without crashing, so the
  // comparison after the call is what shows that it was left whole.
  char Editable[] = "right16,3";
  // One number sets the left margin and the right margin stays 0, so the image takes 16 + 3 = 19.
  p->SetGraphic(Editable, tMLStyle::IMAGE_RIGHT, 1, 60);
  EXPECT_STREQ(Editable, "right16,3");
  EXPECT_EQ(p->m_PadLeft, Left + 10) << "a right image widens only the padding width";
  EXPECT_EQ(p->m_PadWidth, Width + 10 + 19);
  // The inner width is the given width less the whole padding width: 100 - (12 + 29) = 59.
  EXPECT_EQ(p->GetInternalWidth(100), 100 - (Width + 29));

  // Padding set afterwards keeps the images' space.
  p->SetPadding(0);
  // Without padding of its own the style is left with the images' share: 10 from the left image,
  // and 10 + 19 = 29 in total.
  EXPECT_EQ(p->m_PadLeft, 10);
  EXPECT_EQ(p->m_PadWidth, 29);

  // A position outside the five changes nothing.
  tMLBitmap* const pBefore = p->m_pImages[tMLStyle::IMAGE_LEFT];
  // The flags are compared as well because the path below begins with a pulse mark. The position
  // must be rejected before the mark is acted on, or the pulse would be switched for an image that
  // cannot exist.
  const uint32_t FlagsBefore = p->GetFlags();
  p->SetGraphic("^left20,1,1", 5, 1, 60);
  ExpectMessage("Invalid Position!");
  p->SetGraphic("left20", -1, 1, 60);
  EXPECT_EQ(p->m_pImages[tMLStyle::IMAGE_LEFT], pBefore);
  EXPECT_EQ(p->GetFlags(), FlagsBefore);
  EXPECT_EQ(p->m_PadWidth, 29);
}

// The minimum size comes from the main image until a minimum is set by hand, after which that
// dimension stays. The second half shows that the centre image can be removed again with an empty
// path.
TEST_F(MLStyleImages, TheMainImageSetsTheMinimumSizeAndAnEmptyPathRemovesASideImage) {
  Bitmap("main40", 40.0f, 24.0f);
  tMLStyle* p = MakeStyle("main", "main40");
  EXPECT_EQ(p->GetMinWidth(), 40);
  EXPECT_EQ(p->GetMinHeight(), 24);
  Bitmap("main50", 50.0f, 30.0f);
  // An explicit minimum height breaks the link to the image for the height alone; the width goes
  // on following.
  p->SetMinHeight(12);
  // Commas are not split for the main image, so the full text becomes the name of the bitmap.
  p->SetGraphic("main50,9,9", tMLStyle::IMAGE_MAIN, 1, 60);
  EXPECT_EQ(BitmapName(p->m_pImages[tMLStyle::IMAGE_MAIN]), "main50,9,9") << "no margins for the main image";
  p->SetGraphic(nullptr, tMLStyle::IMAGE_MAIN, 1, 60);
  EXPECT_NE(p->m_pImages[tMLStyle::IMAGE_MAIN], nullptr) << "the main image is made even without a name";
  p->SetGraphic("main50", tMLStyle::IMAGE_MAIN, 1, 60);
  EXPECT_EQ(p->GetMinWidth(), 50);
  EXPECT_EQ(p->GetMinHeight(), 12) << "the minimum height no longer follows the image";

  Bitmap("c", 8.0f, 8.0f);
  // With its margins this image is 8 + 2 + 2 = 12 wide, yet it is drawn inside the box and so must
  // not change the padding.
  p->SetGraphic("c,2,2", tMLStyle::IMAGE_CENTRE, 1, 60);
  EXPECT_TRUE(p->GetHasLCRImage());
  EXPECT_EQ(p->m_PadWidth, 0) << "the centre image takes no padding";
  // An empty path clears the slot and makes no bitmap. As no other side image is set, the style
  // also stops reporting that it has one.
  p->SetGraphic("", tMLStyle::IMAGE_CENTRE, 1, 60);
  EXPECT_EQ(p->m_pImages[tMLStyle::IMAGE_CENTRE], nullptr);
  EXPECT_FALSE(p->GetHasLCRImage());
}

// A leading ^ turns the pulse on for one position, a leading # turns it off, and a path without a
// mark leaves it as it was. The mark is not part of the bitmap's name.
TEST_F(MLStyleImages, PulseMarksStartAndStopThePulse) {
  tMLStyle* p = MakeStyle("pulse");
  p->SetGraphic("^right", tMLStyle::IMAGE_RIGHT, 1, 60);
  EXPECT_EQ(BitmapName(p->m_pImages[tMLStyle::IMAGE_RIGHT]), "right") << "the mark is skipped";
  // The pulse belongs to the two highlighted states, so a position that has it still answers false
  // for the rest.
  for (int32_t State = 0; State < MAXSTATES; ++State)
    EXPECT_EQ(p->GetPulsing(tMLStyle::IMAGE_RIGHT, tMLState(State)), State == OVER || State == OVERC) << State;
  EXPECT_FALSE(p->GetPulsing(tMLStyle::IMAGE_LEFT, OVER));
  p->SetGraphic("right2", tMLStyle::IMAGE_RIGHT, 1, 60);
  EXPECT_TRUE(p->GetPulsing(tMLStyle::IMAGE_RIGHT, OVER)) << "a plain path keeps the pulse";
  p->SetGraphic("#right3", tMLStyle::IMAGE_RIGHT, 1, 60);
  EXPECT_FALSE(p->GetPulsing(tMLStyle::IMAGE_RIGHT, OVER));
  EXPECT_EQ(BitmapName(p->m_pImages[tMLStyle::IMAGE_RIGHT]), "right3");
  // The right image had its pulse stopped above. Starting it for the centre and the left must not
  // bring it back, as each position keeps its own setting.
  p->SetGraphic("^c", tMLStyle::IMAGE_CENTRE, 1, 60);
  p->SetGraphic("^l", tMLStyle::IMAGE_LEFT, 1, 60);
  EXPECT_TRUE(p->GetPulsing(tMLStyle::IMAGE_CENTRE, OVERC));
  EXPECT_TRUE(p->GetPulsing(tMLStyle::IMAGE_LEFT, OVER));
  EXPECT_FALSE(p->GetPulsing(tMLStyle::IMAGE_RIGHT, OVER));
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------
class MLStyleDraw : public StyleFixture {};

// With separate pictures for the two states the highlight is laid over the normal picture with a
// reduced alpha. With one shared picture a single pass in a blended colour is enough.
TEST_F(MLStyleDraw, AHighlightFadeDrawsTwoPassesOrOneMixedPass) {
  // This picture is what the OVER state of bg draws. The bitmap named plain further down has no
  // such partner and uses its one picture for both states.
  Picture("bg_over", 8, 8);
  Bitmap("bg", 8.0f, 8.0f);
  tMLStyle* p = MakeStyle("fade", "bg");
  // The arguments are a corner and a size, so the recorded right and bottom edges are 10 + 100 =
  // 110 and 20 + 40 = 60.
  p->Draw(10, 20, 100, 40, OVER, 0, 0.5f, 0xFFFFFFFF, false);
  std::vector<tStyleDraw> D = Draws();
  ASSERT_EQ(D.size(), 2u);
  EXPECT_EQ(D[0].m_Name, "bg");
  EXPECT_EQ(D[0].m_Colour, 0xFFFFFFFFu);
  EXPECT_EQ(D[0].m_L, 10.0f);
  EXPECT_EQ(D[0].m_T, 20.0f);
  EXPECT_EQ(D[0].m_R, 110.0f);
  EXPECT_EQ(D[0].m_B, 60.0f);
  EXPECT_EQ(D[1].m_Name, "bg_over");
  // The alpha is the lowest byte. Half of 0xFF is 127.5, which is cut to 0x7F, and the other three
  // channels stay.
  EXPECT_EQ(D[1].m_Colour, 0xFFFF007Fu) << "the highlight's alpha scaled by the fade";

  // One picture for both states.
  Bitmap("plain", 8.0f, 8.0f);
  tMLStyle* pOne = MakeStyle("onepicture", "plain");
  ClearDraws();
  pOne->Draw(10, 20, 100, 40, OVER, 0, 0.5f, 0xFFFFFFFF, false);
  D = Draws();
  ASSERT_EQ(D.size(), 1u);
  EXPECT_EQ(D[0].m_Name, "plain");
  // Halfway between 0xFFFFFFFF and 0xFFFF00FF only the third channel differs, and it goes from
  // 0xFF towards 0 to give 0x7F. The alpha stays full because nothing is drawn beneath this pass.
  EXPECT_EQ(D[0].m_Colour, 0xFFFF7FFFu) << "the two colours mixed";

  // Fades at their ends and a modulated pass.
  ClearDraws();
  // At either end of the fade one of the two passes would be invisible, so each call draws once:
  // the highlight alone at 1.0 and the normal picture alone at 0.0.
  p->Draw(0, 0, 10, 10, OVER, 0, 1.0f, 0x80808080, false);
  p->Draw(0, 0, 10, 10, NORMALC, 0, 0.0f, 0xFFFFFFFF, false);
  D = Draws();
  ASSERT_EQ(D.size(), 2u);
  EXPECT_EQ(D[0].m_Name, "bg_over");
  EXPECT_EQ(D[0].m_Colour, tMLStyle::Modulate(0xFFFF00FF, 0x80808080));
  EXPECT_EQ(D[1].m_Name, "bg") << "NORMALC shows the NORMAL picture";
  // Modulation multiplies channel by channel, with 0xFF as one. A modulator of 0x80 halves each:
  // 0x80 becomes 0x40, 0xFF becomes 0x80, 0x40 becomes 0x20 and 0x20 becomes 0x10.
  EXPECT_EQ(tMLStyle::Modulate(0x80FF4020, 0x80808080), 0x40802010u);
}

// Drawing clamps the set as the queries do. Only set 1 has a colour and an override of its own, so
// the recorded colour and name show which set each call used.
TEST_F(MLStyleDraw, ASetBeyondTheLastDrawsTheLastAndOverridesReplaceTheMainImage) {
  Bitmap("bg2", 0.0f, 0.0f);
  Bitmap("other", 0.0f, 0.0f);
  tMLStyle* p = MakeStyle("sets", "bg2");
  p->SetNumSets(2);
  p->SetColour(0x12345678, NORMAL, 1);
  p->SetOverrideBitmap(tMLBitmap::MakeOrFind("other", 1, 60), 1);
  p->m_pSets[1].m_pOverrideBitmap->DecRef();  // not referenced by the style; the fixture holds it
  // Set 7 is taken as 1, which gives the changed colour and the override picture. Set -2 in the
  // next call is taken as 0, which still has the default colour and the style's own image.
  p->Draw(0, 0, 10, 10, NORMAL, 7, 0.0f, 0xFFFFFFFF, false);
  p->Draw(0, 0, 10, 10, NORMAL, -2, 0.0f, 0xFFFFFFFF, false);
  const std::vector<tStyleDraw> D = Draws();
  ASSERT_EQ(D.size(), 2u);
  EXPECT_EQ(D[0].m_Colour, 0x12345678u);
  EXPECT_EQ(D[0].m_Name, "other");
  EXPECT_EQ(D[1].m_Colour, 0xFFFFFFFFu);
  EXPECT_EQ(D[1].m_Name, "bg2");
}

// Draws with an alpha image in three situations: no alpha material in the library, a material with
// room for the mask, and an alpha image that has no pictures. The last two must leave no report,
// and the second must put the earlier material back.
TEST_F(MLStyleDraw, AnAlphaImageInstallsTheLibrarysAlphaMaterialForThePass) {
  Bitmap("main", 0.0f, 0.0f);
  // The picture behind the mask is kept so that it can be compared with the texture found in the
  // material after the draw.
  tQFBitmap* pMask = Bitmap("mask", 0.0f, 0.0f)->GetQFBitmap(NORMAL);
  tMLStyle* p = MakeStyle("alpha", "main");
  p->SetGraphic("mask", tMLStyle::IMAGE_ALPHA, 1, 60);

  // The library outlives this test, so its material is remembered here and put back at the end.
  tQFMaterial* const pSaved = m_pLib->m_pAlphaMaterial;
  m_pLib->m_pAlphaMaterial = nullptr;
  p->Draw(0, 0, 10, 10, NORMAL, 0, 0.0f, 0xFFFFFFFF, false);
  ExpectMessage("Alpha bitmap not supported yet on this platform!");
  // The level of the report is checked only outside release builds.
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(m_Asserts.Last().m_EffectiveLevel, ASSERT_DEFAULT);
  }
  std::vector<tStyleDraw> D = Draws();
  ASSERT_EQ(D.size(), 1u) << "drawn without the mask";
  EXPECT_EQ(D[0].m_Textures, std::vector<std::string>{"main"});

  tWIIMaterial Alpha("alphamat");
  tTEV Pass;
  // Two empty texture places are made, since the draw writes the mask into index 1 and that index
  // has to exist.
  Pass.AddTexture(nullptr);
  Pass.AddTexture(nullptr);
  TestMaterial_SetPasses(Alpha, {Pass});
  tWIIMaterial Previous("previous");
  m_pLib->m_pAlphaMaterial = &Alpha;
  // A known material is installed first. Without it, a draw that reset the material to null could
  // not be told from one that restores it.
  QF2D_SetTexturedMaterial(&Previous);
  ClearDraws();
  p->Draw(0, 0, 10, 10, NORMAL, 0, 0.0f, 0xFFFFFFFF, false);
  D = Draws();
  ASSERT_EQ(D.size(), 1u);
  EXPECT_EQ(Alpha.GetPass(0)->GetTexture(1), pMask) << "the mask is the material's texture 1";
  EXPECT_EQ(QF2D_GetTexturedMaterial(), &Previous) << "the previous material comes back";

  // An alpha image without pictures draws plainly, with no report.
  p->SetGraphic("nomask", tMLStyle::IMAGE_ALPHA, 1, 60);
  // Cleared after SetGraphic, so the count below covers the draw and not what setting an image
  // without pictures may have reported.
  m_Asserts.Clear();
  ClearDraws();
  p->Draw(0, 0, 10, 10, OVER, 0, 0.0f, 0xFFFFFFFF, false);
  D = Draws();
  ASSERT_EQ(D.size(), 1u);
  EXPECT_EQ(D[0].m_Textures, std::vector<std::string>{"main"});
  EXPECT_EQ(m_Asserts.Count(), 0);
  // Alpha and Previous are local to this test. Both the 2D layer and the library must stop
  // pointing at them before they are destroyed.
  QF2D_SetTexturedMaterial(nullptr);
  m_pLib->m_pAlphaMaterial = pSaved;
}

// The left image ends at the box less its right margin, the right image starts at the box's right
// edge plus its left margin, and the centre image is centred and then moved by its left margin.
TEST_F(MLStyleDraw, SideImagesSitAroundTheInnerBoxCentredVertically) {
  Bitmap("l", 20.0f, 10.0f);
  Bitmap("r", 16.0f, 8.0f);
  Bitmap("c", 12.0f, 6.0f);
  tMLStyle* p = MakeStyle("lcr");
  p->SetGraphic("l,4,6", tMLStyle::IMAGE_LEFT, 1, 60);
  p->SetGraphic("r,3,5", tMLStyle::IMAGE_RIGHT, 1, 60);
  p->SetGraphic("c,2", tMLStyle::IMAGE_CENTRE, 1, 60);
  // Each image gets its own colour in all states and sets, so a swapped colour would show in the
  // rows below.
  p->SetImageLeftColour(0x11111111, MAXSTATES, -1);
  p->SetImageRightColour(0x22222222, MAXSTATES, -1);
  p->SetImageColour(0x33333333, MAXSTATES, -1);
  p->DrawLCRImages(100.0f, 50.0f, 200.0f, 40.0f, NORMAL, 0, 0xFFFFFFFF);
  const std::vector<tStyleDraw> D = Draws();
  ASSERT_EQ(D.size(), 3u);
  struct tRow {
    const char* m_pName;
    float m_L, m_T;
    uint32_t m_Colour;
    float m_Width;
  };
  // The box runs from 100 to 300 across and from 50 to 90 down. Left: 100 - 6 - 20 = 74. Right:
  // 300 + 3 = 303. Centre: 100 + (200 - 12) / 2 + 2 = 196. The tops are 50 plus half the spare
  // height, such as 50 + (40 - 10) / 2 = 65.
  const tRow Rows[] = {{"l", 74.0f, 65.0f, 0x11111111, 20.0f},
                       {"r", 303.0f, 66.0f, 0x22222222, 16.0f},
                       {"c", 196.0f, 67.0f, 0x33333333, 12.0f}};
  // The order of the rows is the order of drawing, left, right, centre, and is checked along with
  // the positions.
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(Rows[i].m_pName);
    EXPECT_EQ(D[i].m_Name, Rows[i].m_pName);
    EXPECT_EQ(D[i].m_L, Rows[i].m_L);
    EXPECT_EQ(D[i].m_T, Rows[i].m_T);
    EXPECT_EQ(D[i].m_R - D[i].m_L, Rows[i].m_Width) << "unscaled: the picture's own size";
    EXPECT_EQ(D[i].m_Colour, Rows[i].m_Colour);
  }
  // Draw hands the padded inner box to them.
  ClearDraws();
  p->Draw(0, 0, 300, 60, NORMAL, 0, 0.0f, 0xFFFFFFFF, true);
  const std::vector<tStyleDraw> Padded = Draws();
  // Searched by name because Draw may record other passes besides the side images, so a fixed
  // index would be fragile.
  auto Left = std::find_if(Padded.begin(), Padded.end(), [](const tStyleDraw& d) { return d.m_Name == "l"; });
  ASSERT_NE(Left, Padded.end());
  // The image stands its width and right margin, 20 + 6 = 26, before the inner box. The left
  // padding is 20 + 4 + 6 = 30, so it lands at 4, which is its own left margin.
  EXPECT_EQ(Left->m_L, static_cast<float>(p->m_PadLeft) - 26.0f);
  // With no vertical padding the box is 60 high, so the top is (60 - 10) / 2 = 25.
  EXPECT_EQ(Left->m_T, 25.0f);
}

// The pulse scales the colour by a factor that depends on the time, so the clock is set to exact
// moments. The factor can reach 256, and a full channel must then stay at 255 and not wrap to 0.
TEST_F(MLStyleDraw, APulsingImageStaysBelowTheTopOfEachChannel) {
  Bitmap("pr", 10.0f, 10.0f);
  tMLStyle* p = MakeStyle("pulse");
  p->SetGraphic("^pr", tMLStyle::IMAGE_RIGHT, 1, 60);
  p->SetImageRightColour(0xFFC840FF, MAXSTATES, -1);
  QFTrig_Initialise();  // the start-up builds the sine table
  FakeClock Clock;
  // Read once the fake clock exists; the offsets below are counted from this moment.
  const uint32_t Now = QFSys_GetTime();
  struct tRow {
    uint32_t m_Time;
    tMLState m_State;
    uint32_t m_Colour;
  };
  // Factor 156 takes 255 to 156 (0x9C), 200 to 122 (0x7A) and 64 to 39 (0x27), while the alpha
  // stays 0xFF. The same moment is used with three states, so only the state can make the NORMAL
  // row differ.
  const tRow Rows[] = {
      {3072, OVER, 0xFFC840FF},   // factor 256: red stays 255, green 200
      {1024, OVER, 0x9C7A27FF},   // factor 156
      {1024, OVERC, 0x9C7A27FF},
      {1024, NORMAL, 0xFFC840FF}, // not highlighted: no pulse
  };
  for (const tRow& r : Rows) {
    SCOPED_TRACE(r.m_Time);
    // The difference is in milliseconds and is turned into timer ticks. It is unsigned, so it
    // wraps when Now is already past the wanted time; the assertion after it makes sure that the
    // 32-bit time still comes out right.
    Clock.SetOffset(static_cast<OSTime>(r.m_Time - Now) * (OS_TIMER_CLOCK / 1000));
    ASSERT_EQ(QFSys_GetTime(), r.m_Time);
    ClearDraws();
    p->DrawLCRImages(0.0f, 0.0f, 10.0f, 10.0f, r.m_State, 0, 0xFFFFFFFF);
    // Only the right image is set, so a single draw is expected and index 0 is the one to look at.
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].m_Colour, r.m_Colour);
  }
  // The modulation comes after the pulse.
  Clock.SetOffset(static_cast<OSTime>(3072 - Now) * (OS_TIMER_CLOCK / 1000));
  // At time 3072 the pulse leaves this colour unchanged, so the expected value is the plain
  // modulation of the style's colour.
  ClearDraws();
  p->DrawLCRImages(0.0f, 0.0f, 10.0f, 10.0f, OVER, 0, 0x80808080);
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(Draws()[0].m_Colour, tMLStyle::Modulate(0xFFC840FF, 0x80808080));
}

// ---------------------------------------------------------------------------
// Text styles
// ---------------------------------------------------------------------------
class MLStyleText : public StyleFixture {
 protected:
  // The font table and the texel size are shared beyond one test, so both are put back before the
  // base class takes down the rest.
  void TearDown() override {
    tMLStyle::SetNumFonts(0, 0);
    m_pLib->SetTexelSize(m_SavedTexel);
    StyleFixture::TearDown();
  }
  // Initialised when the fixture is constructed, before SetUp and before a test body can change
  // the size.
  float m_SavedTexel = tMenuLib::Get()->GetTexelSize();
};

// GetQFFontStyle fills one shared record from the state, the font slot, the modulation and the
// texel size. The test first reads it with an empty font slot and then with a filled one.
TEST_F(MLStyleText, TheSharedFontStyleTakesTheStateAndTheSlot) {
  tMLStyle* p = MakeStyle("text");
  p->SetFontColour(0xFF8040FF, OVER, 0);
  p->SetFirstCharColour(0x80808080, OVER, 0);
  p->SetShadowColour(0, OVER, 0);
  p->SetFont(1, 0, OVER, 0);
  p->SetTextFormatting(0x3);
  p->SetLineSpacing(7, 9);
  p->SetFirstCharWidth(9);
  p->SetFirstGapWidth(5);
  p->SetShadowBlur(50);
  p->SetShadowOffsetX(2);
  p->SetShadowOffsetY(-3);
  m_pLib->SetTexelSize(2.0f);

  // An empty slot: no font, unit scales, no slant.
  tMLStyle::SetNumFonts(2, 1);
  qffontstyle* pStyle = p->GetQFFontStyle(OVER, 0, 0x80808080);
  EXPECT_EQ(pStyle, p->GetQFFontStyle(NORMAL, 0, 0xFFFFFFFF)) << "one shared record";
  // Fetched again because the comparison above also asked for NORMAL in white, and whichever call
  // came last owns the contents of the record.
  pStyle = p->GetQFFontStyle(OVER, 0, 0x80808080);
  EXPECT_EQ(pStyle->pFont, nullptr);
  EXPECT_EQ(pStyle->m_XTextScale, 1.0f);
  EXPECT_EQ(pStyle->m_YTextScale, 1.0f);
  EXPECT_EQ(pStyle->m_Italic, 0.0f);
  EXPECT_EQ(pStyle->BGColour, 0u);
  EXPECT_EQ(pStyle->FGColour, tMLStyle::Modulate(0xFF8040FF, 0x80808080));
  EXPECT_EQ(pStyle->m_FirstCharBGColour, tMLStyle::Modulate(0x80808080, 0x80808080));
  // A shadow colour of 0 stays 0 under the modulation.
  EXPECT_EQ(pStyle->ShadowColour, 0u);
  EXPECT_EQ(pStyle->Format, 0x103u);
  // The scale is the texel size set above, and the character and gap widths are divided by the
  // same 2.
  EXPECT_EQ(pStyle->m_XScale, 2.0f);
  EXPECT_EQ(pStyle->m_YScale, 2.0f);
  EXPECT_EQ(pStyle->LineSpacing, 7);
  EXPECT_EQ(pStyle->m_FirstCharWidth, 4) << "9 / 2 truncated";
  EXPECT_EQ(pStyle->m_FirstGapWidth, 2);
  // The blur is set in hundredths, so 50 becomes 0.5. The offsets are passed on without scaling,
  // and the vertical one may be negative.
  EXPECT_EQ(pStyle->m_ShadowBlur, 0.5f);
  EXPECT_EQ(pStyle->m_ShadowXOffset, 2.0f);
  EXPECT_EQ(pStyle->m_ShadowYOffset, -3.0f);

  // A filled slot gives its font values (the load fails without a disc and
  // leaves the record with the default font).
  {
    // Takes the reports of the failing load for as long as this scope lasts, so they do not reach
    // the fixture's checks.
    AssertRecorder Quiet;
    ASSERT_TRUE(tMLStyle::LoadFont(1, 0, "fonts/none", 1.5f, 0.75f, 0.25f));
  }
  pStyle = p->GetQFFontStyle(OVER, 0, 0xFFFFFFFF);
  EXPECT_EQ(pStyle->m_XTextScale, 1.5f);
  EXPECT_EQ(pStyle->m_YTextScale, 0.75f);
  EXPECT_EQ(pStyle->m_Italic, 0.25f);
  // 1 / 2 is cut to 0, so there is no first character space. The gap is still set to 5 and would
  // give 2 by itself, but it is dropped too.
  p->SetFirstCharWidth(1);
  EXPECT_EQ(p->GetQFFontStyle(OVER, 0, 0xFFFFFFFF)->m_FirstCharWidth, 0);
  EXPECT_EQ(p->GetQFFontStyle(OVER, 0, 0xFFFFFFFF)->m_FirstGapWidth, 0) << "no gap without a first character";
}

// ---------------------------------------------------------------------------
// Fades, transitions and the controls that use a style
// ---------------------------------------------------------------------------
class MLStyleFades : public StyleFixture {
 protected:
  // The three recorders turn each call into one line of a shared log. The tests compare whole
  // logs, so an extra, missing or misplaced call fails them.
  static void OnSelect(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t Param, void*) {
    FakeStyle_Record("Select " + std::string(pCtrl->GetName()) + " " + std::to_string(Action) + " " +
                     std::to_string(Param));
  }
  static void OnDelay(tMLBaseControl* pCtrl, int32_t Amount, uint32_t Parent) {
    FakeStyle_Record("Delay " + std::string(pCtrl->GetName()) + " " + std::to_string(Amount) + " " +
                     std::to_string(Parent));
  }
  static void OnTransition(tMLBaseControl* pCtrl, tMLAnimTransition*) {
    FakeStyle_Record("Transition " + std::string(pCtrl->GetName()));
  }
};

// A step moves the control's level by the amount times the style's speed, held within 0 to 255.
// Reaching an end calls the select function once, with -2 at 255 and -1 at 0.
TEST_F(MLStyleFades, AFadeReportsEachEndOnce) {
  tMLStyle* p = MakeStyle("fade");
  tMLBaseControl* pCtrl = MakeCtrl("faded", nullptr, p);
  pCtrl->SetSelectFn(tMLBaseControl::CreateFunction((GroupPath() + "/fn/select").c_str(), OnSelect));
  p->SetTransitionSpeed(10);
  // Close to the top on purpose: 250 + 1 * 10 would be 260 and must be held at 255.
  pCtrl->SetTransition(250);
  p->Fade(255, 1, pCtrl);
  EXPECT_EQ(pCtrl->GetTransition(), 255);
  // The level is already 255, so nothing changes and no second line is logged.
  p->Fade(255, 1, pCtrl);
  EXPECT_EQ(FakeStyle_Log(), (std::vector<std::string>{"Select faded 14 -2"}));
  FakeStyle_Reset();
  // The step is -20 * 10 = -200, so the level goes to 55 and then, on the next call, stops at 0.
  // Passing 55 is not an end and logs nothing.
  p->Fade(255, -20, pCtrl);
  EXPECT_EQ(pCtrl->GetTransition(), 55);
  p->Fade(255, -20, pCtrl);
  EXPECT_EQ(pCtrl->GetTransition(), 0);
  p->Fade(255, -1, pCtrl);
  EXPECT_EQ(FakeStyle_Log(), (std::vector<std::string>{"Select faded 14 -1"}));

  // A control at 0 waits for its parent; the timing function hears every step.
  FakeStyle_Reset();
  // The first argument of Fade is the parent's level. With a delay of 100, a control at 0 stays
  // there while the parent is at 99 and starts once it is at 100.
  p->SetTransitionDelay(100);
  p->SetTransitionDelayFn((GroupPath() + "/fn/delay").c_str());
  ASSERT_NE(p->GetTransitionDelayFn(), nullptr);
  // The style makes the function from its name alone; the code to call is attached to it
  // afterwards.
  p->GetTransitionDelayFn()->SetFn(OnDelay);
  p->Fade(99, 2, pCtrl);
  EXPECT_EQ(pCtrl->GetTransition(), 0);
  p->Fade(100, 2, pCtrl);
  EXPECT_EQ(pCtrl->GetTransition(), 20);
  p->Fade(0, 2, pCtrl);
  EXPECT_EQ(pCtrl->GetTransition(), 40) << "a control that has started goes on";
  // The amount is the step after the speed, 2 * 10 = 20. The first line belongs to the call that
  // was held back, so the function is told even when the level does not move.
  EXPECT_EQ(FakeStyle_Log(), (std::vector<std::string>{"Delay faded 20 99", "Delay faded 20 100", "Delay faded 20 0"}));
  p->SetTransitionDelayFn(nullptr);
  EXPECT_EQ(p->GetTransitionDelayFn(), nullptr);
}

// DoTransition runs the style's function and then its animation on the same transition. Either can
// be absent, and with both absent the box must stay untouched.
TEST_F(MLStyleFades, ATransitionCallsTheFunctionThenTheAnimation) {
  tMLStyle* p = MakeStyle("trans");
  tMLBaseControl* pCtrl = MakeCtrl("moved", nullptr, p);
  pCtrl->SetTransition(77);
  tMLAnimTransition Transition;
  Transition.Init();
  Transition.m_Combined.m_Box.Set(0.0f, 0.0f, 100.0f, 40.0f);
  // Nothing set: nothing runs.
  p->DoTransition(pCtrl, Transition);
  EXPECT_TRUE(FakeStyle_Log().empty());
  EXPECT_EQ(Transition.m_Combined.m_Box.TopLeft.X, 0.0f);

  p->SetTransitionFn((GroupPath() + "/fn/trans").c_str());
  ASSERT_NE(p->GetTransitionFn(), nullptr);
  EXPECT_EQ(p->GetTransitionFn()->GetTypeID(), 0x5A000AC0u);
  p->GetTransitionFn()->SetFn(OnTransition);
  // Selects the test's own group before the animation is created.
  tQFAssetPool::SetGroup(GroupPath().c_str());
  tMLAnim* pAnim = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLAnim("anim", false);
  // The test holds this reference itself. The count therefore goes to 2 when the style takes the
  // animation and back to 1 when it lets go, and the animation stays valid until the Release at
  // the end.
  pAnim->IncRef();
  // One key at the end moving the box 255 pixels right: at the control's
  // level of 77 the box is 77 pixels right.
  tMLAnimKey* pKey = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLAnimKey;
  pKey->m_Time = 255;
  pKey->m_Transition.m_Values.m_Coords[0] = 255.0f;
  pKey->m_Pixels = 1;
  pAnim->InsertKeyAtEnd(pKey);
  p->SetAnim(pAnim);
  EXPECT_EQ(pAnim->GetReferenceCount(), 2);
  p->DoTransition(pCtrl, Transition);
  EXPECT_EQ(FakeStyle_Log(), (std::vector<std::string>{"Transition moved"}));
  EXPECT_FLOAT_EQ(Transition.m_Combined.m_Box.TopLeft.X, 77.0f) << "the animation after the function";
  p->SetAnim(nullptr);
  EXPECT_EQ(pAnim->GetReferenceCount(), 1);
  p->SetTransitionDelayFn((GroupPath() + "/fn/timing").c_str());
  EXPECT_EQ(p->GetTransitionDelayFn()->GetTypeID(), 0x5A0023C0u);
  pAnim->Release();
}

// Changing a style does not reach its controls until UpdateControlsUsingStyle is called with a
// group. Three controls separate the cases: one that follows, one with values of its own and one
// that uses another style.
TEST_F(MLStyleFades, ControlsThatStillTakeValuesFromTheStyleFollowIt) {
  tMLStyle* p = MakeStyle("shared");
  tMLStyle* pOther = MakeStyle("other");
  tMLBaseControl* pFollows = MakeCtrl("follows", nullptr, p);
  tMLBaseControl* pOwn = MakeCtrl("own", nullptr, p);
  tMLBaseControl* pElsewhere = MakeCtrl("elsewhere", nullptr, pOther);
  // Clears the marks that say which values come from the style. The width set next is the
  // control's own and must survive the update.
  pOwn->SetFromStyle(0);
  pOwn->SetWidth(7);
  p->SetInitialWidth(120);
  p->SetInitialHeight(30);
  p->SetLineHeight(18);
  p->SetBreak(FORCEBREAK);
  p->SetCheckableDefault(true);
  p->UpdateControlsUsingStyle(nullptr);
  EXPECT_NE(pFollows->GetInitialWidth(), 120) << "no group: nothing happens";
  p->UpdateControlsUsingStyle(tQFAssetPool::GetGroup(GroupPath().c_str()));
  EXPECT_EQ(pFollows->GetInitialWidth(), 120);
  EXPECT_EQ(pFollows->GetInitialHeight(), 30);
  EXPECT_EQ(pFollows->GetInitialLineHeight(), 18);
  EXPECT_EQ(pFollows->GetBreak(), FORCEBREAK);
  EXPECT_TRUE(pFollows->GetCheckable());
  EXPECT_EQ(pOwn->GetInitialWidth(), 7);
  EXPECT_FALSE(pOwn->GetCheckable());
  // This control is in the same test but uses another style, so the update has to select by style.
  EXPECT_NE(pElsewhere->GetInitialWidth(), 120);
}

// ---------------------------------------------------------------------------
// Shortcuts, sounds and the preview
// ---------------------------------------------------------------------------
class MLStyleShortCuts : public StyleFixture {};

// Setting a shortcut by name must give the index of that name in the table, whatever the letter
// case. A name that is not found returns false and keeps the earlier shortcut.
TEST_F(MLStyleShortCuts, NamesAreFoundInValueOrderInAnyCase) {
  tMLStyle* p = MakeStyle("keys");
  for (int32_t i = 0; i < tMLStyle::SHORTCUT_MAX; ++i) {
    std::string Name = tMLStyle::s_pShortCutNames[i];
    // The address of the character gives its index. Even positions become upper case and odd ones
    // stay, so button1 is tried as BuTtOn1.
    for (char& c : Name) c = static_cast<char>((&c - Name.data()) % 2 ? c : std::toupper(c));
    ASSERT_TRUE(p->SetShortCut(Name.c_str())) << Name;
    EXPECT_EQ(p->GetShortCut(), i) << Name;
  }
  EXPECT_STREQ(tMLStyle::s_pShortCutNames[tMLStyle::SHORTCUT_BUTTON1], "button1");
  EXPECT_STREQ(tMLStyle::s_pShortCutNames[tMLStyle::SHORTCUT_ANSWER4], "answer4");
  EXPECT_STREQ(tMLStyle::s_pShortCutNames[tMLStyle::SHORTCUT_ANALOGUELEFT3], "analogueleft3");
  // The list needs one element type, so the null has to be cast. The entry with a trailing space
  // shows that names are compared in full, without trimming.
  for (const char* pBad : {static_cast<const char*>(""), "button9", "lr ", static_cast<const char*>(nullptr)}) {
    EXPECT_FALSE(p->SetShortCut(pBad));
    // This is the value that the last pass of the loop above left behind.
    EXPECT_EQ(p->GetShortCut(), tMLStyle::SHORTCUT_ANALOGUEUP3);
  }
  EXPECT_EQ(p->GetQuickNavCornerSprite(), nullptr);
}

// Action names are matched without regard to case, and choosing the area action also turns on the
// quick navigation default. A rejected name must change neither the action nor that default.
TEST_F(MLStyleShortCuts, TheAreaActionSwitchesQuickNavigationOn) {
  tMLStyle* p = MakeStyle("action");
  EXPECT_TRUE(p->SetShortCutAction("MainCloseMenus"));
  EXPECT_EQ(p->GetShortCutAction(), tMLStyle::SHORTCUTACTION_MAINCLOSEMENUS);
  EXPECT_FALSE(p->GetQuickNavDefault());
  // One name is longer than a real one and one is only a piece of a real one, so neither a prefix
  // nor a partial match may be accepted.
  for (const char* pBad : {"", "areas", "close"}) {
    EXPECT_FALSE(p->SetShortCutAction(pBad)) << pBad;
    EXPECT_EQ(p->GetShortCutAction(), tMLStyle::SHORTCUTACTION_MAINCLOSEMENUS);
    EXPECT_FALSE(p->GetQuickNavDefault());
  }
  EXPECT_TRUE(p->SetShortCutAction("AREA"));
  EXPECT_EQ(p->GetShortCutAction(), tMLStyle::SHORTCUTACTION_AREA);
  EXPECT_TRUE(p->GetQuickNavDefault());
  EXPECT_TRUE(p->SetShortCutAction("main"));
  EXPECT_EQ(p->GetShortCutAction(), tMLStyle::SHORTCUTACTION_MAINACTION);
  EXPECT_EQ(tMLStyle::GetSpaceBeforeRepeat(), 10);
  EXPECT_STREQ(tMLStyle::m_SoundParams[tMLStyle::SOUND_DROP], "DropSound");
}

// The lines are collected through the callback, which allows the text to be checked without
// drawing. Preview itself is then checked only for moving the position down.
TEST_F(MLStyleShortCuts, ThePreviewListsTheStyleAndEachSet) {
  tMLStyle* p = MakeStyle("preview");
  p->SetNumSets(2);
  p->SetPadding(1, 2, 3, 4);
  p->SetFontColour(0xAB, MAXSTATES, 1);
  std::vector<std::string> Lines;
  // The callback has no capture, so the vector travels through the user pointer. Each text is
  // copied into a string and need not outlive the call.
  p->PreviewLines(
      [](const char* pText, float, void* pUser) { static_cast<std::vector<std::string>*>(pUser)->push_back(pText); },
      &Lines);
  // Ten lines describe the style and five describe each set, which makes 20 for two sets.
  ASSERT_EQ(Lines.size(), 10u + 2u * 5u);
  EXPECT_EQ(Lines[2], "Padding\tTL(1,2)\tBR(3,4)");
  EXPECT_EQ(Lines[7], "Text Formatting\t320");
  EXPECT_EQ(Lines[15], "Set 1");
  // The eight states are printed in hexadecimal, four to a row, inside one line of the list.
  EXPECT_EQ(Lines[18], "FCol\tab,ab,ab,ab\n      \tab,ab,ab,ab");
  float X = 0.0f, Y = 0.0f;
  p->Preview(X, Y);
  EXPECT_GT(Y, 0.0f);
}

}  // namespace

// ---------------------------------------------------------------------------
// Sounds
// ---------------------------------------------------------------------------
namespace {

class MLStyleSounds : public StyleFixture {
 protected:
  // The mark that a press has sounded is static and could be left over from another test, so it is
  // cleared after the recorder takes the place of the sound system.
  void SetUp() override {
    StyleFixture::SetUp();
    SoundLog().clear();
    m_pSaved = tQFSnd::m_pQFSnd;
    tQFSnd::m_pQFSnd = &m_Snd;
    tMLStyle::MuteReleaseSound();
  }
  void TearDown() override {
    // Stopped while the recorder is still installed, because a running drag loop holds a handle
    // that was claimed from it.
    tMLStyle::StopDragSound();
    tMLStyle::MuteReleaseSound();
    // A test may switch the sound off and then fail before switching it on, so it is switched on
    // here as well.
    tMLScreen::m_sSound = true;
    tQFSnd::m_pQFSnd = m_pSaved;
    StyleFixture::TearDown();
  }
  tRecordingSnd m_Snd;
  tQFSnd* m_pSaved = nullptr;
};

// The log is cut into three parts: presses without a drag, a drop followed by a drag stopped by
// hand, and releases that fall back to the ordinary sound.
TEST_F(MLStyleSounds, APressPlaysOncePerReleaseAndADragLoopsUntilStopped) {
  tMLStyle* p = MakeStyle("snd");
  p->PlayOver();
  p->PlayPress(false);
  // Silent, as the first press set the mark and no release has cleared it.
  p->PlayPress(false);
  EXPECT_EQ(SoundLog(), (std::vector<std::string>{"Play UI_GENERIC_OVER_1 1.000000 2",
                                                  "Play UI_GENERIC_PRESSED_1 1.000000 2"}));
  SoundLog().clear();
  // Plays the drop sound and clears the mark, which is why the press after it is heard. That press
  // passes true and so also claims and starts the looping sound.
  p->PlayRelease(true);
  p->PlayPress(true);
  tMLStyle::StopDragSound();
  // The second call finds no loop and does nothing, so the log has a single stop and a single
  // release of the handle.
  tMLStyle::StopDragSound();
  EXPECT_EQ(SoundLog(), (std::vector<std::string>{"Play UI_GENERIC_DROP_1 1.000000 2",
                                                  "Play UI_GENERIC_PRESSED_1 1.000000 2",
                                                  "Claim UI_GENERIC_DRAG_1 1.000000 1", "Start", "Stop 10",
                                                  "Release"}));
  // A release without a drop sound, or without a drag, plays the release
  // sound; a release clears the press mark.
  SoundLog().clear();
  p->SetSound(tMLStyle::SOUND_DROP, "");
  p->PlayRelease(true);
  p->PlayPress(true);  // the drag loop starts
  p->PlayRelease(false);  // and stops
  // The loop is stopped and its handle released before the release sound starts, and the log fixes
  // that order.
  EXPECT_EQ(SoundLog(), (std::vector<std::string>{"Play UI_GENERIC_RELEASED_1 1.000000 2",
                                                  "Play UI_GENERIC_PRESSED_1 1.000000 2",
                                                  "Claim UI_GENERIC_DRAG_1 1.000000 1", "Start", "Stop 10",
                                                  "Release", "Play UI_GENERIC_RELEASED_1 1.000000 2"}));
  EXPECT_EQ(tMLStyle::m_pDragHandle, nullptr);
}

// The press mark is kept up to date even while the sound is off, so turning it on in the middle of
// a press does not play a late press sound.
TEST_F(MLStyleSounds, WithTheSoundOffNothingPlaysButThePressIsStillMarked) {
  tMLStyle* p = MakeStyle("quiet");
  tMLScreen::m_sSound = false;
  p->PlayOver();
  p->PlayPress(true);
  p->PlayRelease(false);
  // The release just before cleared the mark again, so it is this silent press that leaves it set
  // for the checks below.
  p->PlayPress(false);
  EXPECT_TRUE(SoundLog().empty());
  EXPECT_TRUE(tMLStyle::m_PlayedStartClick);
  tMLScreen::m_sSound = true;
  p->PlayPress(false);
  EXPECT_TRUE(SoundLog().empty()) << "the press was marked while silent";
  tMLStyle::MuteReleaseSound();
  EXPECT_FALSE(tMLStyle::m_PlayedStartClick);
  p->PlayPress(false);
  EXPECT_EQ(SoundLog(), (std::vector<std::string>{"Play UI_GENERIC_PRESSED_1 1.000000 2"}));
  // Empty names are silent.
  SoundLog().clear();
  // An empty text and a null both remove a sound, so the calls after them add nothing to the log.
  p->SetSound(tMLStyle::SOUND_OVER, "");
  p->SetSound(tMLStyle::SOUND_RELEASE, nullptr);
  p->PlayOver();
  p->PlayRelease(false);
  EXPECT_TRUE(SoundLog().empty());
  // A name of 100 characters is longer than what the style stores; the first 63 are kept and the
  // rest is cut off.
  const std::string Long(100, 'n');
  p->SetSound(tMLStyle::SOUND_OVER, Long.c_str());
  EXPECT_EQ(std::string(p->GetSound(tMLStyle::SOUND_OVER)), Long.substr(0, 63));
}

}  // namespace
