// The control tree: linking, unlinking (and the stale sibling links it must
// not leave), copying with names and references, swapping rows, deletion
// marks, release, and the searches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "MenuLib/MLFunc.h"
#include "MenuLib/MLScreen.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "QFFont/QFFontLink.h"
#include "XQMem/XQMem.h"

namespace {

// Most tests here compare a whole list of names from Children, so one check covers the order, the
// number of children and both sibling links at once.
class MLTree : public ControlFixture {
 protected:
  // The names of the children, in order, checking both sibling links.
  static std::vector<std::string> Children(const tMLBaseControl* pParent) {
    std::vector<std::string> Names;
    const tMLBaseControl* pPrev = nullptr;
    // pPrev takes the node just visited before p moves on, so it is null for the first child and
    // the left neighbour for the others. The first child must therefore have no previous sibling.
    for (const tMLBaseControl* p = pParent->GetChild(); p; pPrev = p, p = p->GetNext()) {
      // Non-fatal checks are needed because the helper returns a value, which gtest's fatal ones
      // do not allow. The walk goes on after a mismatch and the message names the control.
      EXPECT_EQ(p->GetPrev(), pPrev) << p->GetName();
      EXPECT_EQ(p->GetParent(), pParent) << p->GetName();
      Names.push_back(p->GetName());
    }
    return Names;
  }
  // Expected lists are written in an extra pair of parentheses, since the commas inside the braces
  // would otherwise split the macro's arguments.
  typedef std::vector<std::string> tNames;
};

TEST_F(MLTree, LinkingAndUnlinkingKeepTheSiblingList) {
  tMLBaseControl* pParent = MakeCtrl("parent");
  tMLBaseControl* pA = MakeCtrl("a", pParent);
  tMLBaseControl* pB = MakeCtrl("b", pParent);
  tMLBaseControl* pMoved = MakeCtrl("moved");
  EXPECT_EQ(Children(pParent), (tNames{"a", "b"}));
  // A control without a parent takes the parent of the sibling it is placed next to; Children
  // checks that through GetParent.
  pMoved->AddControlBefore(pA);
  EXPECT_EQ(Children(pParent), (tNames{"moved", "a", "b"})) << "before the first child: the new first child";
  // The control is still linked as the first child here and nothing unlinks it by hand, so
  // AddControlAfter has to take it out of its old place first. Otherwise it would stand in the
  // list twice.
  pMoved->AddControlAfter(pB);
  EXPECT_EQ(Children(pParent), (tNames{"a", "b", "moved"}));
  pMoved->AddControlBefore(pB);
  EXPECT_EQ(Children(pParent), (tNames{"a", "moved", "b"}));
  // The order is a, moved, b, so this removes the head and the parent's child pointer has to move
  // on to the next sibling.
  pA->Unlink();
  EXPECT_EQ(Children(pParent), (tNames{"moved", "b"})) << "the next sibling becomes the first child";
  EXPECT_EQ(pA->GetParent(), nullptr);
  pMoved->Unlink();
  pB->Unlink();
  EXPECT_EQ(pParent->GetChild(), nullptr) << "an only child unlinked leaves the parent childless";

  pB->AddControlInside(pParent);
  // A null sibling leaves the control unlinked, even though its former parent has a child again by
  // now.
  pA->AddControlAfter(nullptr);
  EXPECT_EQ(pA->GetParent(), nullptr);
  EXPECT_EQ(pA->GetNext(), nullptr);
  EXPECT_EQ(pA->GetPrev(), nullptr);
  tMLBaseControl* pFound = tMLBaseControl::Find(CtrlPath("a").c_str(), false);
  EXPECT_EQ(pFound, pA) << "still registered";
  // Find's result carries a reference, which has to go back or the control would outlive the
  // test's other releases.
  if (pFound) pFound->DecRef();
}

TEST_F(MLTree, NullTargetsAreReported) {
  tMLBaseControl* pCtrl = MakeCtrl("lonely");
  EXPECT_FALSE(pCtrl->AddControlBefore(nullptr));
  ExpectMessage("Null pointer passed to AddControlBefore");
  // The level is compared only where ORBIAN_RELEASE_BUILD is zero; the message itself is expected
  // in both builds.
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(m_Asserts.Last().m_EffectiveLevel, ASSERT_FATAL);
  }
  // Without clearing, the first report would still be in the list when the second call is checked.
  m_Asserts.Clear();
  EXPECT_FALSE(pCtrl->AddControlInside(nullptr));
  ExpectMessage("Null pointer passed to AddControlInside");
}

TEST_F(MLTree, AnUnlinkedControlLeavesItsFormerSiblingsAloneWhenItGoes) {
  tMLBaseControl* pParent = MakeCtrl("parent");
  tMLBaseControl* pA = MakeCtrl("a", pParent);
  tMLBaseControl* pB = MakeCtrl("b", pParent);
  MakeCtrl("c", pParent);
  tMLBaseControl* pD = MakeCtrl("d");
  // b stood between a and c. Stale links to those two would let a later unlink or release of b
  // join a and c directly again.
  pB->Unlink();
  EXPECT_EQ(pB->GetNext(), nullptr);
  EXPECT_EQ(pB->GetPrev(), nullptr);
  // d fills the gap b left, giving a, d, c. It is the control that would drop out of the list if b
  // still wrote to its old neighbours.
  pD->AddControlAfter(pA);
  // Unlinking a control that has no parent must change nothing, neither in the control nor in the
  // list it once belonged to.
  pB->Unlink();  // twice
  pB->ReleaseWithChildren();
  EXPECT_EQ(Children(pParent), (tNames{"a", "d", "c"}));

  // A former neighbour that went first is not reached (AddressSanitizer).
  pD->Unlink();
  // a was the previous sibling of d and goes first. If d had kept the link, releasing d would
  // write to freed memory.
  pA->ReleaseWithChildren();
  pD->ReleaseWithChildren();
  EXPECT_EQ(Children(pParent), (tNames{"c"}));
}

TEST_F(MLTree, CopyMakesNamedNoSaveCopiesOfTheSubtreeInTheGroupOfThePrefix) {
  tMLBaseControl* pParent = MakeCtrl("parent");
  // Three children are enough to show that the copy keeps their order rather than reversing it.
  for (const char* pName : {"one", "two", "three"}) MakeCtrl(pName, pParent);
  pParent->SetSelectFnParam(4);
  // The parent is highlighted and checked at once. The copy has to lose the first and keep the
  // second, so both are tested below.
  pParent->m_State = OVERC;
  // A child gets a state of its own, so resetting only the root of the copy would not pass.
  pParent->GetChild()->m_State = CLICKED;
  SetText(pParent, "label");
  // Laid-out links the copy must not keep.
  pParent->m_pLinks = static_cast<tQFFontLink*>(tXQMem::Claim(sizeof(tQFFontLink) * 3, XQMEM_NORMAL, __LINE__, "links"));
  pParent->m_NumLinks = 2;
  pParent->m_MaxNumLinks = 2;
  // The index points into the links above. The copy has no links, so its index must go back to -1
  // along with the counts and the pointer.
  pParent->m_HighlightedLink = 1;

  // The part before the slash names the group and the rest goes before each name: "grp/w" with
  // "parent" gives "wparent" in the group "grp". The third argument asks for the children too, and
  // a null last argument keeps the source's own name.
  tMLBaseControl* pCopy = pParent->Copy("grp/w", "", true, nullptr);
  ASSERT_NE(pCopy, nullptr);
  EXPECT_STREQ(pCopy->GetName(), "wparent");
  ASSERT_NE(pCopy->GetGroup(), nullptr);
  EXPECT_STREQ(pCopy->GetGroup()->GetName(), "grp");
  EXPECT_EQ(pCopy->GetGroup()->GetParent(), pParent->GetGroup()) << "resolved from the control's own group";
  EXPECT_EQ(Children(pCopy), (tNames{"wone", "wtwo", "wthree"}));
  std::vector<tMLBaseControl*> All{pCopy};
  for (tMLBaseControl* p = pCopy->GetChild(); p; p = p->GetNext()) All.push_back(p);
  for (tMLBaseControl* p : All) {
    SCOPED_TRACE(p->GetName());
    EXPECT_TRUE(p->GetNoSave());
    // GetState reads NORMAL for a control that is also checked, which is why the checked mark has
    // a test of its own after the loop.
    EXPECT_EQ(p->GetState(), NORMAL);
    EXPECT_EQ(p->GetNumLinks(), 0);
    EXPECT_EQ(p->m_MaxNumLinks, 0);
    EXPECT_EQ(p->GetHighlightedLink(), -1);
    EXPECT_EQ(p->m_pLinks, nullptr);
  }
  EXPECT_TRUE(pCopy->GetChecked()) << "the checked bit survives";
  EXPECT_EQ(pCopy->GetSelectFnParam(), 4);
  ASSERT_NE(pCopy->GetText(), nullptr);
  EXPECT_STREQ(pCopy->GetText(), "label");
  // Equal contents alone would also pass if both controls pointed at one string, so the addresses
  // are compared as well.
  EXPECT_NE(pCopy->GetText(), pParent->GetText()) << "a text of its own";
  EXPECT_FALSE(pParent->GetNoSave());
  // New assets go into the pool's current group, so a copy made into another group must put the
  // caller's group back.
  EXPECT_EQ(tQFAssetPool::GetCurrentGroup(), tQFAssetPool::GetGroup(GroupPath().c_str())) << "the group comes back";

  // "wparent" is already taken in that group by the first copy, so a number is added to the name.
  // With the third argument false the children are left out.
  tMLBaseControl* pSecond = pParent->Copy("grp/w", "", false, nullptr);
  EXPECT_STREQ(pSecond->GetName(), "wparent2") << "made unique";
  EXPECT_EQ(pSecond->GetChild(), nullptr);
  // A prefix without a slash keeps the source's group. The name is put together as prefix, new
  // name, suffix: "x", "other" and "_end" give "xother_end".
  tMLBaseControl* pNamed = pParent->Copy("x", "_end", false, "other");
  EXPECT_STREQ(pNamed->GetName(), "xother_end");
  EXPECT_EQ(pNamed->GetGroup(), pParent->GetGroup());
}

TEST_F(MLTree, EveryReferenceACopyTakesGoesBackWhicheverGoesFirst) {
  tTestDS* pSecondDS = nullptr;
  {
    // The data source must be created in the test's group, because the path given to SetDisabled
    // looks for it there.
    tQFAssetPool::SetGroup(GroupPath().c_str());
    pSecondDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tTestDS("ds2");
  }
  tMLScreen* pTarget = MakeScreen("target", false);
  tMLSelectFunc* pBuiltIn = tMLSelectFunc::Find("//Menulib/FGoTo");
  ASSERT_NE(pBuiltIn, nullptr);
  tMLSelectFunc* pGoTo = tMLSelectFunc::FindOrCreate((GroupPath() + "/GoToTarget").c_str());
  ASSERT_NE(pGoTo, nullptr);
  pGoTo->SetFn(pBuiltIn);
  pGoTo->SetData(static_cast<tQFAsset*>(pTarget));
  // The reference from Find goes back once the new function has taken over what it needs from the
  // built-in one.
  pBuiltIn->DecRef();
  tMLBaseControl* pFollowed = MakeCtrl("followed");

  // Both orders are run because a copy that merely borrowed the source's references would pass in
  // one order and give back too many, or too few, in the other.
  for (const bool bSourceFirst : {true, false}) {
    SCOPED_TRACE(bSourceFirst ? "source first" : "copy first");
    // The counts are taken afresh in each round, after pGoTo has its data, so only what the source
    // and its copy add is measured.
    const int32_t DSRefs = Ds()->GetReferenceCount();
    const int32_t SecondRefs = pSecondDS->GetReferenceCount();
    const int32_t FollowedRefs = pFollowed->GetReferenceCount();
    const int32_t TargetRefs = pTarget->GetReferenceCount();
    tMLBaseControl* pSource = MakeCtrl(bSourceFirst ? "source1" : "source2");
    // Each binding goes to a different holder: a variable of the fixture's data source, one of the
    // second data source, and another control. A reference lost on one path shows up in its own
    // count.
    ASSERT_TRUE(pSource->SetChecked(Var("Int").c_str()));
    ASSERT_TRUE(pSource->SetDisabled((GroupPath() + "/ds2/Flags").c_str()));
    ASSERT_TRUE(pSource->SetVisible(CtrlPath("followed").c_str()));
    pSource->SetSelectFn(pGoTo);
    EXPECT_EQ(pFollowed->GetReferenceCount(), FollowedRefs + 1);

    tMLBaseControl* pCopy = pSource->Copy("c", "", false, nullptr);
    ASSERT_NE(pCopy, nullptr);
    // One above the baseline is the source's, the other is the copy's.
    EXPECT_EQ(Ds()->GetReferenceCount(), DSRefs + 2);
    EXPECT_EQ(pSecondDS->GetReferenceCount(), SecondRefs + 2);
    EXPECT_EQ(pFollowed->GetReferenceCount(), FollowedRefs + 2);
    // Just one more in total, although source and copy both use the function: setting it on the
    // source takes no reference to the target, copying does.
    EXPECT_EQ(pTarget->GetReferenceCount(), TargetRefs + 1) << "the copy holds the link's target";
    EXPECT_EQ(pCopy->GetSelectFn(), pGoTo);

    // Exactly one of the two conditional releases runs in each round, either before or after the
    // copy's.
    if (bSourceFirst) pSource->ReleaseWithChildren();
    pCopy->ReleaseWithChildren();
    if (!bSourceFirst) pSource->ReleaseWithChildren();
    EXPECT_EQ(Ds()->GetReferenceCount(), DSRefs);
    EXPECT_EQ(pSecondDS->GetReferenceCount(), SecondRefs);
    EXPECT_EQ(pFollowed->GetReferenceCount(), FollowedRefs);
    EXPECT_EQ(pTarget->GetReferenceCount(), TargetRefs);
  }
  // The test created this data source and may let it go only when no control is bound to it any
  // more.
  pSecondDS->Release();
}

TEST_F(MLTree, SwappingRowsMovesTheirDataButNotTheHighlight) {
  tMLBaseControl* pTable = MakeCtrl("table");
  tMLBaseControl* pRowA = MakeCtrl("rowa", pTable);
  tMLBaseControl* pRowB = MakeCtrl("rowb", pTable);
  tMLBaseControl* pCellA = MakeCtrl("cella", pRowA);
  tMLBaseControl* pCellB = MakeCtrl("cellb", pRowB);
  SetText(pCellA, "alpha");
  SetText(pCellB, "beta");
  pRowA->SetSelectFnParam(1);
  pRowB->SetSelectFnParam(2);
  // Row A is highlighted and checked, row B disabled and unchecked. After the swap A is DISABLED
  // and B is NORMALC: the checked mark crossed over and the highlight was dropped.
  pRowA->m_State = OVERC;
  pRowB->m_State = DISABLED;
  pCellA->m_StateSet = 3;
  // Set on one side only, so the test can tell a swap from a copy: row A must end up with row B's
  // default value.
  pRowA->SetBreak(FORCEBREAK);
  pRowA->SetCtrlType(tMLBaseControl::TABLER);

  // Both rows have one cell, so the trees can be walked in step and nothing is reported.
  pRowA->RecursiveSwapData(pRowB);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  EXPECT_STREQ(pCellA->GetText(), "beta");
  EXPECT_STREQ(pCellB->GetText(), "alpha");
  EXPECT_EQ(pRowA->m_State, DISABLED) << "a disabled row stays disabled on the side its data goes to";
  EXPECT_EQ(pRowB->m_State, NORMALC) << "the checked mark moves, the highlight does not";
  EXPECT_EQ(pRowA->GetSelectFnParam(), 2);
  EXPECT_EQ(pRowB->GetSelectFnParam(), 1);
  EXPECT_EQ(pCellB->GetStateSet(), 3);
  EXPECT_EQ(pRowB->GetBreak(), FORCEBREAK);
  EXPECT_EQ(pRowA->GetBreak(), OPTIONALBREAK);
  EXPECT_EQ(pRowB->GetCtrlType(), tMLBaseControl::TABLER) << "the whole second flag word";

  // Rows of different shapes: reported, and what matches is swapped.
  tMLBaseControl* pExtra = MakeCtrl("extra", pRowA);
  SetText(pExtra, "extra");
  pRowA->RecursiveSwapData(pRowB);
  ExpectMessage("Out of sync replication");
  EXPECT_STREQ(pCellA->GetText(), "alpha");
  EXPECT_STREQ(pExtra->GetText(), "extra");
}

// Counts the calls of SetDeleted that reach it.
class tCountingCtrl : public tMLBaseControl {
 public:
  explicit tCountingCtrl(const char* pName) : tMLBaseControl(pName, nullptr, BASE, true) {}
  // The call is passed on to the base class because that is what marks this control and carries
  // the mark down to the grandchild.
  void SetDeleted(bool Deleted) override {
    ++m_Calls;
    tMLBaseControl::SetDeleted(Deleted);
  }
  int32_t m_Calls = 0;
};

TEST_F(MLTree, DeletionMarksTheSubtreeOnce) {
  tMLBaseControl* pRoot = MakeCtrl("root");
  tQFAssetPool::SetGroup(GroupPath().c_str());
  tCountingCtrl* pChild = new (XQMEM_NORMAL, __LINE__, __FILE__) tCountingCtrl("counted");
  // The constructor was given no parent, so the control is linked by hand before anything is put
  // below it.
  pChild->AddControlInside(pRoot);
  tMLBaseControl* pGrandChild = MakeCtrl("grand", pChild);
  pRoot->SetDeleted(true);
  // The root is already marked, so this call stops there. Passing it on would raise the child's
  // count to 2.
  pRoot->SetDeleted(true);
  EXPECT_EQ(pChild->m_Calls, 1);
  EXPECT_TRUE(pGrandChild->GetDeleted());
  pRoot->SetDeleted(false);
  EXPECT_FALSE(pGrandChild->GetDeleted());
  pChild->SetDeleted(true);
  // The root's own mark is already clear, so nothing changes and the call does not go down to the
  // child marked on its own.
  pRoot->SetDeleted(false);
  EXPECT_FALSE(pRoot->GetDeleted());
  EXPECT_TRUE(pChild->GetDeleted()) << "a deleted descendant of an undeleted root stays deleted";
  EXPECT_TRUE(pGrandChild->GetDeleted());
}

TEST_F(MLTree, ReleaseGoesChildrenFirstAndMovesHighlightsAway) {
  tMLBaseControl* pRoot = MakeScreenTree("shown");
  tMLBaseControl* pPanel = MakeScreenCtrl("panel", pRoot);
  tMLBaseControl* pButton = MakeScreenCtrl("button", pPanel);
  MakeScreenCtrl("label", pPanel);
  tMLScreen* pScreen = pRoot->GetScreen();
  ASSERT_NE(pScreen, nullptr);
  const int32_t SavedUsers = m_pLib->m_NumActiveUsers;
  // One active user is forced so that the release deals with user 0's highlight; the old count is
  // put back afterwards because the library object is shared with the fixture.
  m_pLib->m_NumActiveUsers = 1;
  // The highlighted control is a child of the one released. If the highlight were not moved away
  // first, the screen would keep a pointer to a freed control.
  pScreen->m_pHighlighted[0] = pButton;
  pPanel->ReleaseWithChildren();
  m_pLib->m_NumActiveUsers = SavedUsers;
  // Nothing else takes the highlight: the user has none left.
  EXPECT_EQ(pScreen->GetHighlighted(0), nullptr);
  EXPECT_EQ(pRoot->GetChild(), nullptr);
  // The button is looked up under the screen's name, not the panel's. Finding nothing shows that
  // it has left the registry and not just the tree.
  tMLBaseControl* pGone = tMLBaseControl::Find((GroupPath() + "/shown/button").c_str(), false);
  EXPECT_EQ(pGone, nullptr);
}

TEST_F(MLTree, SearchesFollowTheirOrders) {
  tMLBaseControl* pMenu = MakeCtrl("menu");
  tMLBaseControl* pA = MakeCtrl("a", pMenu);
  tMLBaseControl* pA1 = MakeCtrl("a1", pA);
  tMLBaseControl* pB = MakeCtrl("b", pMenu);
  tMLBaseControl* pB1 = MakeCtrl("b1", pB);
  for (tMLBaseControl* p : {pA, pA1, pB, pB1}) p->SetCtrlType(tMLBaseControl::MENUITEM);
  // The search starts with the control it is called on, so an item finds itself.
  EXPECT_EQ(pA->FindNextCtrlType(tMLBaseControl::MENUITEM, false), pA);
  pB1->SetCheckedWithoutDS(true);
  // Nothing at or below a is checked, so the search goes on to the sibling b and down to b1.
  EXPECT_EQ(pA->FindCheckedMenuItem(), pB1);
  pA1->SetCheckedWithoutDS(true);
  EXPECT_EQ(pA->FindCheckedMenuItem(), pA1) << "a sibling's subtree before the next sibling";
  // a1 is still checked; only its visibility takes it out of the search.
  pA1->SetVisible(false);
  EXPECT_EQ(pA->FindCheckedMenuItem(), pB1) << "only visible controls";
  EXPECT_EQ(pMenu->FindNextCtrlType(tMLBaseControl::TABLE, false), nullptr);

  EXPECT_EQ(pMenu->FindSortableControl(), nullptr);
  pMenu->SetSort(true);
  pA->SetSort(true);
  pB1->SetSort(true);
  // The menu is sortable too but comes last. Among its children a precedes b1, which lies below b.
  EXPECT_EQ(pMenu->FindSortableControl(), pA) << "children before their parent";
  pA->SetSort(false);
  // b is not sortable itself, yet the search goes through it to reach b1.
  EXPECT_EQ(pMenu->FindSortableControl(), pB1);

  pA->m_DataType = 8;
  pA->SetInheritRenderState(true);
  pB->SetInheritRenderState(true);
  pB1->SetInheritRenderState(true);
  // An edit length above zero is given to b1 alone, which makes it the only match for the editable
  // search.
  pB1->m_EditLength = 4;
  EXPECT_EQ(pMenu->FindCtrlInheritsRenderStateOfDataType(8), pA);
  EXPECT_EQ(pMenu->FindCtrlInheritsRenderStateEditable(), pB1);
  // b1 still inherits and can still be edited, but the way to it leads through b, which no longer
  // inherits.
  pB->SetInheritRenderState(false);
  EXPECT_EQ(pMenu->FindCtrlInheritsRenderStateEditable(), nullptr) << "only through controls that inherit";

  // The menu and a control two levels below it are scrolled, so resetting only the menu or its
  // direct children would fail.
  for (tMLBaseControl* p : {pMenu, pB1}) {
    p->SetVScrollOffset(30);
    p->SetHScrollOffset(-4);
    p->UpdateScrollBarAtBotFlag(true);
  }
  pMenu->ResetScrollPositions();
  for (tMLBaseControl* p : {pMenu, pB1}) {
    EXPECT_EQ(p->GetVScrollOffset(), 0);
    EXPECT_EQ(p->GetHScrollOffset(), 0);
    EXPECT_FALSE(p->GetScrollBarAtBot());
  }
}

}  // namespace
