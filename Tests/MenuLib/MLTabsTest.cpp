// Tabs: the first, middle and last visible tab of a container take the
// container's three styles at drawing, with one position refresh for each
// change; nested containers keep their own tabs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuLib/MLScreen.h"
#include "MenuLib/MLTab.h"
#include "QFAsset/QFAssetPool.h"
#include "TableTestSupport.h"
#include "XQMem/XQMem.h"

namespace {

// Builds tab containers, draws them and reads back which of three shared styles each tab has
// taken. SetUp makes the styles and the screen that receives position refreshes; Container and Tab
// build the tree, and Slots turns a tab's style into its index. Styles are settled at drawing, so
// LayOutAndDraw has to run before Slots means anything.
class MLTabs : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    m_pScreen = MakeScreen("scr", false);
    tMLScreen::m_spUpdateTextAndPositionScreen = m_pScreen;
    for (int i = 0; i < 3; ++i) m_pStyles[i] = TextStyle("tab" + std::to_string(i));
  }
  tMLTabContainer* Container(const std::string& Name, tMLBaseControl* pParent) {
    tMLStyle* Styles[3];
    for (int i = 0; i < 3; ++i) {
      // Each container is given its own reference to each style, so that two containers can share
      // the fixture's three.
      m_pStyles[i]->IncRef();
      Styles[i] = m_pStyles[i];
    }
    tQFAssetPool::SetGroup(GroupPath().c_str());
    tMLTabContainer* p = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLTabContainer(Name.c_str(), Plain(), Styles);
    p->SetWidth(300);
    if (pParent) p->AddControlInside(pParent);
    return p;
  }
  tMLTab* Tab(const std::string& Name, tMLBaseControl* pParent) {
    tQFAssetPool::SetGroup(GroupPath().c_str());
    tMLTab* p = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLTab(Name.c_str(), Plain());
    p->SetHeight(20);
    SetText(p, "Tab");
    p->AddControlInside(pParent);
    return p;
  }
  // The slot of each tab's style (-1: none of the three).
  std::vector<int> Slots(const std::vector<tMLTab*>& Tabs) {
    std::vector<int> Out;
    for (tMLTab* p : Tabs) {
      int Slot = -1;
      for (int i = 0; i < 3; ++i)
        if (p->GetStyle() == m_pStyles[i]) Slot = i;
      Out.push_back(Slot);
    }
    return Out;
  }
  // Reads the refresh flag and clears it, so each call reports only what was requested since the
  // last one.
  bool TakeRefresh() {
    const bool b = m_pScreen->GetUpdate(tMLScreen::UPDATE_POSITIONONEFRAME);
    m_pScreen->RemoveUpdate(tMLScreen::UPDATE_POSITIONONEFRAME);
    return b;
  }
  void LayOutAndDraw(tMLBaseControl* pRoot) {
    pRoot->CalcPositions();
    pRoot->Draw(nullptr, 255, 0xFFFFFFFF);
  }
  tMLScreen* m_pScreen = nullptr;
  // The index is the slot: 0 for the first tab, 1 for those between, 2 for the last.
  tMLStyle* m_pStyles[3] = {};
};

typedef std::vector<int> I;

TEST_F(MLTabs, TheFirstMiddleAndLastTabsTakeTheirStyles) {
  tMLTabContainer* pTabs = Container("tabs", nullptr);
  std::vector<tMLTab*> T;
  for (int i = 0; i < 4; ++i) T.push_back(Tab("t" + std::to_string(i), pTabs));
  // Drops any refresh requested while the tree was built.
  TakeRefresh();
  LayOutAndDraw(pTabs);
  EXPECT_EQ(Slots(T), (I{0, 1, 1, 2}));
  EXPECT_TRUE(TakeRefresh());
  LayOutAndDraw(pTabs);
  EXPECT_FALSE(TakeRefresh()) << "nothing changed";

  // With the first tab hidden, T[1] moves from slot 1 to slot 0; T[2] and T[3] keep theirs. That
  // one change is enough for a new refresh.
  T[0]->SetVisible(false);
  LayOutAndDraw(pTabs);
  EXPECT_EQ(pTabs->m_pFirst, T[1]);
  EXPECT_EQ(Slots({T[1], T[2], T[3]}), (I{0, 1, 2}));
  EXPECT_TRUE(TakeRefresh());
  EXPECT_EQ(tMLTabContainer::m_pParsing, nullptr);
}

TEST_F(MLTabs, ASingleTabIsFirstAndTakesTheContainersWidth) {
  tMLTabContainer* pTabs = Container("tabs", nullptr);
  tMLTab* pOnly = Tab("only", pTabs);
  // A lone tab is both first and last: the first style wins, and the width set here is replaced.
  pOnly->SetWidth(40);
  LayOutAndDraw(pTabs);
  EXPECT_EQ(Slots({pOnly}), (I{0}));
  EXPECT_EQ(pOnly->GetInitialWidth(), -100);
}

TEST_F(MLTabs, AContainerInsideAContainerKeepsTheOutersTabs) {
  tMLTabContainer* pOuter = Container("outer", nullptr);
  tMLTab* pA = Tab("a", pOuter);
  // The inner container stands between a and b, so it is drawn while the outer one is still
  // collecting its tabs. Afterwards b must still reach the outer container.
  tMLTabContainer* pInner = Container("inner", pOuter);
  tMLTab* pX = Tab("x", pInner);
  tMLTab* pY = Tab("y", pInner);
  tMLTab* pB = Tab("b", pOuter);
  LayOutAndDraw(pOuter);
  EXPECT_EQ(pOuter->m_pFirst, pA);
  EXPECT_EQ(pOuter->m_pLast, pB);
  EXPECT_EQ(pInner->m_pFirst, pX);
  EXPECT_EQ(pInner->m_pLast, pY);
  // Two tabs in each container, so each pair takes slots 0 and 2 and nobody the middle style.
  EXPECT_EQ(Slots({pA, pX, pY, pB}), (I{0, 0, 2, 2}));
  EXPECT_EQ(tMLTabContainer::m_pParsing, nullptr);
}

}  // namespace
