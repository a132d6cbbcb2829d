// What the release build changes in the menu library: the highlight reset
// takes the reason of the change (the development build keeps its fixed
// reasons), a style reports its padding without its embedded images, and a
// tree empties the animation queues of its 3D controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InteractionFixture.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "QFSys/QFSys.h"
#include "StyleTestSupport.h"
#include "Support/RecordingAnimControl.h"

namespace {

class MLReleaseMenuLib : public InteractionFixture {
 protected:
  void SetUp() override {
    InteractionFixture::SetUp();
    Load("<style Id='b' AcceptHighlight='true'/><style Id='p'/>"
         "<basectrl Id='croot' Style='p'><basectrl Id='x' Style='b'/><basectrl Id='y' Style='b'/></basectrl>");
    m_SavedUsers = m_pLib->m_NumActiveUsers;
    m_pLib->m_NumActiveUsers = 2;
    RecordHighlightChanges();
  }
  void TearDown() override {
    m_pLib->m_NumActiveUsers = m_SavedUsers;
    InteractionFixture::TearDown();
  }
  int32_t m_SavedUsers = 1;
};

TEST_F(MLReleaseMenuLib, ResetHighlightSearchesAndHighlightsWithTheReasonGiven) {
  m_pScreen->m_pHighlighted[1] = C("y");
  m_pScreen->m_pHighlightBeforeMouseOver[1] = C("y");
  Log().clear();
#if ORBIAN_RELEASE_BUILD
  m_pScreen->ResetHighlight(-1, HIGHLIGHTCHANGE_RESETHIGHLIGHT);
  const std::string Reason = "10";
#else
  m_pScreen->ResetHighlight(-1);
  const std::string Reason = "1";
#endif
  EXPECT_EQ(m_pScreen->GetHighlighted(0), C("x"));
  EXPECT_EQ(m_pScreen->GetHighlighted(1), C("x"));
  EXPECT_EQ(Log(), (std::vector<std::string>{"screen " + Reason + " x 0", "global " + Reason + " x 0",
                                             "screen " + Reason + " x 1", "global " + Reason + " x 1"}));
  EXPECT_EQ(m_pLib->GetLastHighlightChangeTime(0), QFSys_GetTime());
  EXPECT_EQ(m_pLib->GetLastHighlightChangeTime(1), QFSys_GetTime());
}

class MLReleasePadding : public StyleFixture {};

#if ORBIAN_RELEASE_BUILD
TEST_F(MLReleasePadding, ThePaddingWithoutItsEmbeddedImages) {
  Bitmap("left20", 20.0f, 10.0f);
  Bitmap("right10", 10.0f, 10.0f);
  Bitmap("left25", 25.0f, 10.0f);
  const float Texel = m_pLib->GetTexelSize();
  struct tCase {
    const char* m_pLeft;
    const char* m_pRight;
    float m_Texel;
  };
  for (const tCase& r : {tCase{nullptr, nullptr, 1.0f}, tCase{"left20,4,6", "right10", 1.0f},
                         tCase{"left25,4,6", "right10", 0.5f}}) {
    m_pLib->SetTexelSize(r.m_Texel);
    tMLStyle* p = MakeStyle(std::string("pad") + (r.m_pLeft ? r.m_pLeft : "none") + std::to_string(r.m_Texel));
    if (r.m_pLeft) p->SetGraphic(r.m_pLeft, tMLStyle::IMAGE_LEFT, 1, 60);
    if (r.m_pRight) p->SetGraphic(r.m_pRight, tMLStyle::IMAGE_RIGHT, 1, 60);
    p->SetPadding(4, 2, 6, 8);
    int16_t Left = 0, Top = 0, Width = 0, Height = 0;
    p->GetPaddingLessEmbeddedImages(Left, Top, Width, Height);
    EXPECT_EQ(Left, 4) << (r.m_pLeft ? r.m_pLeft : "none");
    EXPECT_EQ(Top, 2);
    EXPECT_EQ(Width, 6);
    EXPECT_EQ(Height, 8);
  }
  m_pLib->SetTexelSize(Texel);
}
#endif

#if ORBIAN_RELEASE_BUILD
class MLReleaseMenuLibControl3 : public InteractionFixture {
 protected:
  void SetUp() override {
    InteractionFixture::SetUp();
    RecordingAnimControl::Install();
  }
  void TearDown() override {
    InteractionFixture::TearDown();
    RecordingAnimControl::Uninstall();
  }
  // The log's lines since the last call.
  std::vector<std::string> Take() {
    std::vector<std::string> Lines;
    Lines.swap(RecordingAnimControl::Log());
    return Lines;
  }
};

TEST_F(MLReleaseMenuLibControl3, EveryNested3DControlBelowHasItsQueuesEmptiedOnce) {
  // Controllers are made in description order, two a control: outer 0 and
  // 1, inner 2 and 3 (refused: a controller that could not be made), side 4
  // and 5.
  RecordingAnimControl::RefuseAt() = 3;
  Load("<style Id='s'/>"
       "<basectrl Id='croot' Style='s'>"
       "  <control3 Id='outer' Style='s'><basectrl Id='plain' Style='s'><control3 Id='inner' Style='s'/></basectrl>"
       "  </control3>"
       "  <basectrl Id='box' Style='s'><control3 Id='side' Style='s'/></basectrl>"
       "</basectrl>");
  ASSERT_EQ(RecordingAnimControl::Made().size(), 6u);
  ASSERT_EQ(tMLControl3::Cast(C("inner"))->GetModelsController(), nullptr);
  Take();

  C("croot")->ClearControl3Animations();
  EXPECT_EQ(Take(), (std::vector<std::string>{"0 ClearBlendQueue", "1 ClearBlendQueue", "2 ClearBlendQueue",
                                              "4 ClearBlendQueue", "5 ClearBlendQueue"}));
  // The control itself is never cleared, only what lies below it.
  C("outer")->ClearControl3Animations();
  EXPECT_EQ(Take(), (std::vector<std::string>{"2 ClearBlendQueue"}));
  C("plain")->ClearControl3Animations();
  EXPECT_EQ(Take(), (std::vector<std::string>{"2 ClearBlendQueue"}));
  // A 3D control without children, and a plain control without 3D ones below.
  C("inner")->ClearControl3Animations();
  C("side")->ClearControl3Animations();
  tMLControl3::Cast(C("side"))->ClearAnimations();
  EXPECT_EQ(Take(), (std::vector<std::string>{"4 ClearBlendQueue", "5 ClearBlendQueue"}));
}
#endif

}  // namespace
