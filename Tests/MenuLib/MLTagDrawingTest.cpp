// A screen whose styles, states and animations are all defined in its own
// description: its controls draw in the colours of the "state" elements and
// move by the keys of their highlight animation.  Backgrounds are read from
// the recording menu bitmaps.
#include <string>
#include <vector>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLXML.h"
#include "Platform/DVD.h"
#include "QFAsset/QFAssetPool.h"
#include "StyleTestSupport.h"
#include "Support/FileLayerFixture.h"
#include "Support/TempFolder.h"

namespace {

// Loads a menu description from a temporary disc folder into a screen, draws its controls and
// compares the recorded backgrounds. Load has to come first; Placed then finds a control by its Id
// and fixes its geometry, and ClearDraws empties the record just before the draw that Backgrounds
// reads.
constexpr const char* FILE_NAME = "Screens/drawn.xml";

// The screen scales are static, so SetUp saves them and TearDown puts them back for later tests.
class MLTagStyleDrawing : public StyleFixture {
 protected:
  void SetUp() override {
    StyleFixture::SetUp();
    HostDVDSetFolders(m_Disc.Path(), m_Disc.Path() + "-out");
    EnsureFileLayer();
    m_Scale[0] = tMLScreen::m_ScaleX;
    m_Scale[1] = tMLScreen::m_ScaleY;
    m_Scale[2] = tMLScreen::m_InvScaleX;
    m_Scale[3] = tMLScreen::m_InvScaleY;
    // At a scale of 1 the recorded boxes are in the description's own units, so a key of 10 shows
    // as 10.
    tMLScreen::m_ScaleX = tMLScreen::m_ScaleY = tMLScreen::m_InvScaleX = tMLScreen::m_InvScaleY = 1.0f;
    m_pScreen = MakeScreen("drawn", false);
    tMLBaseControl::StartFrame(2000);
    // With a step of 0, elapsed time should not move the transitions that a test sets by hand.
    tMLBaseControl::m_AnimStep = 0;
  }
  void TearDown() override {
    tMLScreen::m_ScaleX = m_Scale[0];
    tMLScreen::m_ScaleY = m_Scale[1];
    tMLScreen::m_InvScaleX = m_Scale[2];
    tMLScreen::m_InvScaleY = m_Scale[3];
    // Lets go of the loaded tree before the base fixture takes down what it was built on.
    m_pScreen->SetRoot(nullptr);
    StyleFixture::TearDown();
  }
  void Load(const std::string& Text) {
    m_Disc.Write(FILE_NAME, Text);
    HostDVDSetFolders(m_Disc.Path(), m_Disc.Path() + "-out");
    tQFAssetPool::SetGroup(GroupPath().c_str());
    {
      // The inner block ends the parser's life before ReleaseCache runs.
      tMLXML XML;
      XML.Load(FILE_NAME, true, nullptr, m_pScreen);
    }
    tMLXML::ReleaseCache();
  }
  // A control of the description, placed and fully shown.
  tMLBaseControl* Placed(const char* pName, int16_t X, int16_t Y, int16_t W, int16_t H) {
    tQFAssetPool::SetGroup(GroupPath().c_str());
    tMLBaseControl* p = tMLBaseControl::Find(pName, false);
    if (!p) return nullptr;
    // Gives back the reference from Find; the loaded tree keeps the control alive. An unknown Id
    // returns null above.
    p->DecRef();
    p->SetPosition(X, Y);
    p->SetCurrentWidth(W);
    p->SetCurrentHeight(H);
    p->SetTransition(255);
    return p;
  }
  // The recorded backgrounds of the picture "bg" and its "_over" picture.
  std::vector<tStyleDraw> Backgrounds() {
    // Keeps the order of drawing, so a test can match entries to controls by index.
    std::vector<tStyleDraw> Found;
    for (const tStyleDraw& r : Draws())
      if (r.m_Name == "bg" || r.m_Name == "bg_over") Found.push_back(r);
    return Found;
  }

  TempFolder m_Disc{"orbian-tagdraw-disc"};
  tMLScreen* m_pScreen = nullptr;

 private:
  // Saved in the order X, Y, inverse X, inverse Y.
  float m_Scale[4] = {};
};

TEST_F(MLTagStyleDrawing, EachStateDrawsInTheColoursOfItsStateElement) {
  Picture("bg", 8, 8);
  Picture("bg_over", 8, 8);
  // The style "plain" is defined after the control that uses it, so the description also covers a
  // forward reference. Colours are red, green, blue, alpha: "1,2,3,255" is recorded as 0x010203FF.
  Load("<MenuLib Version=\"10\">"
       "<style Id=\"look\" Image=\"bg\" Checkable=\"true\">"
       "<state BGColour=\"1,2,3,255\"/><state State=\"over\" BGColour=\"4,5,6,255\"/>"
       "<state State=\"normalc\" BGColour=\"7,8,9,255\"/></style>"
       "<basectrl Id=\"root\" Style=\"plain\"><basectrl Id=\"still\" Style=\"look\"/>"
       "<basectrl Id=\"lit\" Style=\"look\"/><basectrl Id=\"ticked\" Style=\"look\"/></basectrl>"
       "<style Id=\"plain\"/></MenuLib>");
  tMLBaseControl* pRoot = Placed("root", 0, 0, 400, 100);
  ASSERT_NE(pRoot, nullptr);
  Placed("still", 0, 0, 100, 40);
  Placed("lit", 100, 0, 100, 40)->SetState(OVER);
  Placed("ticked", 200, 0, 100, 40)->SetCheckedWithoutDS(true);
  ClearDraws();
  pRoot->Draw(nullptr, 255, 0xFFFFFFFF);
  const std::vector<tStyleDraw> Draws = Backgrounds();
  // One background for each child, in the order of the description; the root's style names no
  // picture and adds none.
  ASSERT_EQ(Draws.size(), 3u);
  EXPECT_EQ(Draws[0].m_Name, "bg");
  EXPECT_EQ(Draws[0].m_Colour, 0x010203FFu);
  EXPECT_EQ(Draws[1].m_Name, "bg_over");
  EXPECT_EQ(Draws[1].m_Colour, 0x040506FFu);
  EXPECT_EQ(Draws[2].m_Colour, 0x070809FFu) << "checked: NORMALC";
}

TEST_F(MLTagStyleDrawing, AHighlightedControlMovesByItsHighlightAnimationsKeys) {
  Picture("bg", 8, 8);
  Picture("bg_over", 8, 8);
  // At the end of the highlight the box stands 10 pixels to the right.
  Load("<MenuLib Version=\"10\">"
       "<style Id=\"moving\" Image=\"bg\" HighlightAnim=\"nudge\"/>"
       "<anim Id=\"nudge\" Loop=\"255\"><AnimKey Time=\"0\"/><AnimKey Time=\"255\" BoxX=\"10\" Pixels=\"1\"/></anim>"
       "<basectrl Id=\"still\" Style=\"moving\"/><basectrl Id=\"lit\" Style=\"moving\"/></MenuLib>");
  // Both controls get the same place and size, so any difference between their boxes comes from
  // the highlight.
  tMLBaseControl* pStill = Placed("still", 20, 30, 100, 40);
  tMLBaseControl* pLit = Placed("lit", 20, 30, 100, 40);
  ASSERT_NE(pStill, nullptr);
  ASSERT_NE(pLit, nullptr);
  ClearDraws();
  pStill->Draw(nullptr, 255, 0xFFFFFFFF);
  const std::vector<tStyleDraw> Still = Backgrounds();
  ASSERT_FALSE(Still.empty());
  pLit->SetState(OVER);
  // Puts the highlight at its end, where the key at time 255 applies in full: BoxX is 10.
  pLit->m_HighlightTransition = 255;
  ClearDraws();
  pLit->Draw(nullptr, 255, 0xFFFFFFFF);
  const std::vector<tStyleDraw> Lit = Backgrounds();
  ASSERT_FALSE(Lit.empty());
  // The last background is the one compared. Left and right both move by 10 while top and bottom
  // stay, so the box is shifted and not stretched.
  EXPECT_EQ(Lit.back().m_L, Still[0].m_L + 10);
  EXPECT_EQ(Lit.back().m_R, Still[0].m_R + 10);
  EXPECT_EQ(Lit.back().m_T, Still[0].m_T);
  EXPECT_EQ(Lit.back().m_B, Still[0].m_B);
}

}  // namespace
