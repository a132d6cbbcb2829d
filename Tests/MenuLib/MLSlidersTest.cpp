// Sliders: the bars drawn from the box's left edge for each part's value
// (read from float, integer and integer-array variables), capped at the
// right edge, nothing for an empty range or an unset value, over the back
// style and under the side images.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "MenuLib/MLAnim.h"
#include "MenuLib/MLSlider.h"
#include "QFAsset/QFAssetPool.h"
#include "TableTestSupport.h"
#include "XQMem/XQMem.h"

namespace {

class MLSliders : public TableFixture {
 protected:
  tMLSlider* Slider(const std::string& Name, tMLStyle* pStyle) {
    // The group has to be current before the constructor runs, since only the bare name is passed
    // to it.
    tQFAssetPool::SetGroup(GroupPath().c_str());
    return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLSlider(Name.c_str(), pStyle);
  }
  // A style drawing in that background colour.
  tMLStyle* Coloured(const std::string& Name, uint32_t Colour) {
    tMLStyle* p = TextStyle(Name);
    // MAXSTATES and ALL_SETS stand for every state and every set, so the colour holds whichever of
    // them the draw picks.
    p->SetColour(Colour, MAXSTATES, tMLStyle::ALL_SETS);
    return p;
  }
  // The slider's background drawn in a box from x 100 to 300.
  std::vector<tStyleDraw> DrawIn(tMLSlider* pSlider) {
    tMLAnimTransition T;
    // The box is 200 wide, so with the default range of 0 to 100 a value v ends at 100 + 2v: 50
    // gives 200 and 70 gives 240.
    T.m_Combined.m_Box.Set(100.0f, 10.0f, 300.0f, 30.0f);
    T.m_Combined.m_ChildBox = T.m_Combined.m_Box;
    T.m_Combined.m_Modulate = 0xFFFFFFFF;
    // Draws left from an earlier call would otherwise be counted with this one.
    ClearDraws();
    pSlider->Draw_Background(T, NORMAL, 0.0f);
    return Draws();
  }
  // The bars' left and right edges.
  static std::vector<std::pair<int, int>> Bars(const std::vector<tStyleDraw>& Draws) {
    std::vector<std::pair<int, int>> Out;
    for (const tStyleDraw& r : Draws) Out.emplace_back(static_cast<int>(r.m_L), static_cast<int>(r.m_R));
    return Out;
  }
  typedef std::vector<std::pair<int, int>> B;
};

TEST_F(MLSliders, BarsRunFromTheLeftEdgeToEachValue) {
  tMLStyle* pStyle = Coloured("grey", 0x808080FF);
  tMLSlider* pSlider = Slider("s", pStyle);
  const std::vector<tStyleDraw> One = DrawIn(pSlider);
  // A new slider has one part with the value 50, which ends in the middle of the box.
  ASSERT_EQ(Bars(One), (B{{100, 200}}));
  const uint32_t Background = pStyle->GetBGColour(NORMAL, 0, 0.0f, 0xFFFFFFFF, true);
  EXPECT_EQ(One[0].m_Colour, tMLStyle::Modulate(0xFFFFFFFF, Background));
  EXPECT_EQ(One[0].m_T, 10.0f);
  EXPECT_EQ(One[0].m_B, 30.0f);

  pSlider->SetSliderNumParts(3);
  EXPECT_EQ(pSlider->GetSliderValue(1), 50.0f) << "existing parts keep their values";
  pSlider->SetSliderNumParts(1);
  pSlider->SetSliderNumParts(3);
  // After shrinking to one part, the third part is made anew. Its 75, like the 50 of the second,
  // fits an even spread of three parts over the range: 25, 50, 75.
  EXPECT_EQ(pSlider->GetSliderValue(2), 75.0f);

  // Each bar starts where the one before it ended. With 30 and 70 the second runs from 160 to 240;
  // with 70 and 30 it would end at 160, behind the first bar's 240, and is left out. The value 150
  // would reach 400 and is cut to 300. NaN and -20 draw nothing.
  const struct {
    std::vector<float> m_Values;
    B m_Bars;
  } Cases[] = {
      {{30.0f, 70.0f}, {{100, 160}, {160, 240}}},
      {{70.0f, 30.0f}, {{100, 240}}},
      {{150.0f}, {{100, 300}}},
      {{std::numeric_limits<float>::quiet_NaN()}, {}},
      {{-20.0f}, {}},
  };
  for (const auto& r : Cases) {
    // The part count is set before the values are written, so that m_pParts has an entry for each
    // index used below.
    pSlider->SetSliderNumParts(static_cast<int32_t>(r.m_Values.size()));
    for (size_t i = 0; i < r.m_Values.size(); ++i) pSlider->m_pParts[i].m_Value = r.m_Values[i];
    EXPECT_EQ(Bars(DrawIn(pSlider)), r.m_Bars) << r.m_Values[0];
  }
}

TEST_F(MLSliders, AnEmptyRangeDrawsOnlyTheBackStyleAndSideImages) {
  Bitmap("side", 8.0f, 8.0f);
  tMLStyle* pStyle = Coloured("white", 0xFFFFFFFF);
  pStyle->SetGraphic("side", tMLStyle::IMAGE_LEFT, 1, 60);
  tMLSlider* pSlider = Slider("s", pStyle);
  tMLStyle* pBack = Coloured("back", 0x0000FFFF);
  pBack->IncRef();
  pSlider->SetSliderBackStyle(pBack);

  const std::vector<tStyleDraw> Normal = DrawIn(pSlider);
  ASSERT_EQ(Normal.size(), 3u);
  EXPECT_EQ(Normal[0].m_Colour, 0x0000FFFFu) << "the back style first";
  EXPECT_EQ(Normal[0].m_L, 100.0f);
  EXPECT_EQ(Normal[0].m_R, 300.0f);
  EXPECT_EQ(Normal[1].m_R, 200.0f) << "then the bar";
  EXPECT_EQ(Normal[2].m_Name, "side") << "then the side image";

  // The range 50 to 50 has no width, so a position in it would mean dividing by zero; an infinite
  // limit gives no usable scale either. In both cases the bar goes and the two other draws keep
  // their order.
  for (float Limit : {50.0f, std::numeric_limits<float>::infinity()}) {
    pSlider->SetSliderMinMax(50.0f, Limit);
    const std::vector<tStyleDraw> Empty = DrawIn(pSlider);
    ASSERT_EQ(Empty.size(), 2u) << Limit;
    EXPECT_EQ(Empty[0].m_Colour, 0x0000FFFFu);
    EXPECT_EQ(Empty[1].m_Name, "side");
  }
}

TEST_F(MLSliders, BoundPartsReadTheirVariables) {
  tMLSlider* pSlider = Slider("s", Coloured("white", 0xFFFFFFFF));
  pSlider->SetSliderVariable(Var("Float").c_str(), 0);
  Ds()->SetFloat(Id("Float"), 42.5f);
  // Binding names the variable, and this call fetches its value. A change to the variable
  // therefore has to come before it.
  pSlider->SetTextFromData(true);
  EXPECT_EQ(pSlider->GetSliderValue(0), 42.5f);

  pSlider->SetSliderVariable(Var("Int").c_str(), 0);
  Ds()->SetInteger(Id("Int"), 7);
  pSlider->SetTextFromData(true);
  EXPECT_EQ(pSlider->GetSliderValue(0), 7.0f);

  pSlider->SetSliderVariable(Var("IntArr").c_str(), 0);
  Ds()->SetInteger(Id("IntArr"), 9, 2);
  // The select parameter doubles as the array index: element 2 was set to 9, and 9 is what the
  // part reads.
  pSlider->SetSelectFnParam(2);
  pSlider->SetTextFromData(true);
  EXPECT_EQ(pSlider->GetSliderValue(0), 9.0f) << "the element at the select parameter";

  pSlider->SetSliderVariable(Var("Str").c_str(), 0);
  // A string variable cannot feed a part. The read is reported and the 9 from the array stays in
  // place.
  pSlider->SetTextFromData(true);
  ExpectMessage("Invalid datatype used for SLIDER part");
  EXPECT_EQ(pSlider->GetSliderValue(0), 9.0f) << "the value stays";

  // The text may also be a plain number. 60 ends the bar at 100 + 2 * 60 = 220, while the colour
  // comes from the bound integer instead of the style's white.
  pSlider->SetSliderVariable("60", 0);
  pSlider->SetSliderColourVariable(Var("Flags").c_str(), 0);
  Ds()->SetInteger(Id("Flags"), static_cast<int32_t>(0xFF0000FFu));
  pSlider->SetTextFromData(true);
  const std::vector<tStyleDraw> Red = DrawIn(pSlider);
  ASSERT_EQ(Red.size(), 1u);
  EXPECT_EQ(Red[0].m_Colour, 0xFF0000FFu);
  EXPECT_EQ(Red[0].m_R, 220.0f);
}

}  // namespace
