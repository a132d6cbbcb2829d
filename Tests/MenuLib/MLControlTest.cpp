// The control record: construction defaults, states, style application,
// flag words, registration, the owning screen and row, and the asset
// browser's preview and viewer moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "QFAsset/QFAssetPool.h"
#include "QFInput/QFInput.h"
#include "QFAsset/QFAssetDebugList.h"
#include "XQMem/XQMem.h"

namespace {

// Adds styles to the control fixture. Controls hold references to their styles, so the fixture
// keeps one reference of its own to every style made here and gives it back in TearDown, after the
// base class has done its part.
class MLControl : public ControlFixture {
 protected:
  // A registered style in the test's group.
  tMLStyle* MakeStyle(const char* pName) {
    // The group goes in first because the style's constructor is not told one.
    tQFAssetPool::SetGroup(GroupPath().c_str());
    tMLStyle* pStyle = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle(pName, "", true, 1, 60);
    m_Styles.push_back(pStyle);
    return pStyle;
  }
  void TearDown() override {
    // The base teardown runs before the loop, so the fixture's own style references are the last
    // thing it gives up.
    ControlFixture::TearDown();
    for (tMLStyle* pStyle : m_Styles) pStyle->Release();
  }
  std::vector<tMLStyle*> m_Styles;
};

TEST_F(MLControl, AFreshControlIsVisibleNormalAndEmpty) {
  tMLBaseControl* p = MakeCtrl("fresh");
  EXPECT_TRUE(p->GetVisibleIgnoringColumnAndTransition());
  EXPECT_EQ(p->GetVisLogic(), tMenuLib::LOGIC_EQ) << "the visibility text \"true\"";
  EXPECT_EQ(p->m_pVisVariable, nullptr);
  EXPECT_EQ(p->m_State, NORMAL);
  EXPECT_FALSE(p->GetChecked());
  EXPECT_EQ(p->GetDataType(), 255);
  EXPECT_EQ(p->GetText(), nullptr);
  EXPECT_EQ(p->GetSubText(), nullptr);
  EXPECT_EQ(p->GetTextBufferSize(), 0);
  EXPECT_EQ(p->GetRadioGroup(), 0);
  EXPECT_EQ(p->GetHighlightedLink(), -1);
  // 255 is all eight bits of the mask of properties still taken from the style, so the first style
  // given to a new control fills in every one. The SetStyle test below goes through the bits one
  // at a time.
  EXPECT_EQ(p->GetFromStyle(), 255);
  EXPECT_EQ(p->m_ScrollRequiredHeight, 70);
  EXPECT_TRUE(p->GetAutoPositionChildren());
  EXPECT_EQ(p->GetMainTextID(), 0xFFFF);
  EXPECT_EQ(p->GetSubTextID(), 0xFFFF);
  EXPECT_EQ(p->GetBreak(), OPTIONALBREAK);
  EXPECT_EQ(p->GetInitialLineHeight(), -1);
  EXPECT_EQ(p->GetCtrlType(), tMLBaseControl::BASE);
  EXPECT_EQ(p->GetReferenceCount(), 1) << "registered with one reference";
  EXPECT_STREQ(p->GetType()->GetName(), "MLBaseControl");
  EXPECT_EQ(p->GetType()->GetID(), tMLBaseControl::TypeID);

  // The type's factory makes a plain control that it does not register.
  tQFAsset* pMade = tMLBaseControl::m_Type.DoCreate("made");
  ASSERT_NE(pMade, nullptr);
  EXPECT_EQ(pMade->GetGroup(), nullptr);
  EXPECT_EQ(pMade->GetReferenceCount(), 0);
  EXPECT_EQ(static_cast<tMLBaseControl*>(pMade)->GetCtrlType(), tMLBaseControl::BASE);
  // With a reference count of 0 there is nothing to release, so the control is deleted directly.
  QFDelete(pMade);
}

// m_State holds the state and the checked bit together. SetState replaces the state and leaves the
// bit, GetState gives the state without it, and GetChecked reads the bit alone.
TEST_F(MLControl, StatesKeepTheCheckedBit) {
  tMLBaseControl* p = MakeCtrl("state");
  // Checked comes first, so that each SetState below has a bit to preserve.
  p->SetCheckedWithoutDS(true);
  p->SetState(OVER);
  EXPECT_EQ(p->m_State, OVERC);
  EXPECT_EQ(p->GetState(), OVER);
  EXPECT_TRUE(p->GetChecked());
  EXPECT_FALSE(p->GetDisabled());
  p->SetState(DISABLED);
  EXPECT_EQ(p->m_State, DISABLEDC);
  // GetDisabled has to see through the checked bit: the raw state is DISABLEDC here, not DISABLED.
  EXPECT_TRUE(p->GetDisabled());
}

// The walk goes up while a control inherits and stops at the first one that does not. That control
// supplies the state, and the checked bit comes from the control that was asked.
TEST_F(MLControl, RenderStateComesFromTheFirstAncestorThatDoesNotInherit) {
  tMLBaseControl* pGrand = MakeCtrl("grand");
  tMLBaseControl* pParent = MakeCtrl("parent", pGrand);
  tMLBaseControl* pChild = MakeCtrl("child", pParent);
  // The grandparent is given a checked state on purpose, to show that its bit is dropped on the
  // way down.
  pGrand->m_State = OVERC;
  pParent->m_State = CLICKED;
  pParent->SetInheritRenderState(true);
  pChild->SetInheritRenderState(true);
  EXPECT_EQ(pChild->GetRenderState(), OVER) << "the grandparent's state without its checked bit";
  pChild->m_State = NORMALC;
  EXPECT_EQ(pChild->GetRenderState(), OVERC) << "plus the control's own checked bit";
  pParent->SetInheritRenderState(false);
  // The walk now stops at the parent: its CLICKED plus the child's checked bit gives CLICKEDC.
  EXPECT_EQ(pChild->GetRenderState(), CLICKEDC);
  pChild->SetInheritRenderState(false);
  EXPECT_EQ(pChild->GetRenderState(), NORMALC);
}

// Each bit of the mask set by SetFromStyle stands for one property. Trying them singly shows a
// property that is copied under the wrong bit, or along with another.
TEST_F(MLControl, SetStyleCopiesExactlyThePropertiesStillTakenFromTheStyle) {
  tMLStyle* pStyle = MakeStyle("styled");
  // All seven values differ from what an unstyled control has, so a copied property can be told
  // from one that was left alone.
  pStyle->SetInitialWidth(11);
  pStyle->SetInitialHeight(22);
  pStyle->SetLineHeight(33);
  pStyle->SetBreak(FORCEBREAK);
  pStyle->SetCheckableDefault(true);
  pStyle->SetDefaultCursor(3);
  pStyle->SetDelayRender(true);
  // Taken before any control uses the style, as the base for the reference checks further down.
  const int32_t StyleRefs = pStyle->GetReferenceCount();

  struct tProps {
    int16_t m_Width, m_Height, m_LineHeight;
    tMLBreak m_Break;
    bool m_bCheckable;
    int32_t m_Cursor;
    bool m_bDelay;
    bool operator==(const tProps& r) const {
      return m_Width == r.m_Width && m_Height == r.m_Height && m_LineHeight == r.m_LineHeight &&
             m_Break == r.m_Break && m_bCheckable == r.m_bCheckable && m_Cursor == r.m_Cursor && m_bDelay == r.m_bDelay;
    }
  };
  auto Props = [](const tMLBaseControl* p) {
    return tProps{p->GetInitialWidth(), p->GetInitialHeight(), p->GetInitialLineHeight(), p->GetBreak(),
                  p->GetCheckable(),    p->GetDefaultCursor(), p->GetDelayRender()};
  };
  const tProps Unstyled{0, 0, -1, OPTIONALBREAK, false, 0, false};
  struct tRow {
    uint8_t m_Bit;
    tProps m_Expected;
  };
  // Each row differs from Unstyled in the one property its bit controls. Bit 0x20 changes none of
  // the seven properties compared here.
  const tRow Rows[] = {
      {0x01, {11, 0, -1, OPTIONALBREAK, false, 0, false}}, {0x02, {0, 22, -1, OPTIONALBREAK, false, 0, false}},
      {0x04, {0, 0, 33, OPTIONALBREAK, false, 0, false}},  {0x08, {0, 0, -1, FORCEBREAK, false, 0, false}},
      {0x10, {0, 0, -1, OPTIONALBREAK, true, 0, false}},   {0x20, Unstyled},
      {0x40, {0, 0, -1, OPTIONALBREAK, false, 3, false}},  {0x80, {0, 0, -1, OPTIONALBREAK, false, 0, true}},
  };
  for (const tRow& r : Rows) {
    SCOPED_TRACE("bit " + std::to_string(r.m_Bit));
    tMLBaseControl* p = MakeCtrl("bit" + std::to_string(r.m_Bit));
    // If the control did not start out like this, the comparison after SetStyle would not show
    // what the style had copied.
    ASSERT_TRUE(Props(p) == Unstyled);
    // The mask must be in place before SetStyle, which reads it while copying.
    p->SetFromStyle(r.m_Bit);
    // Even with false the masked properties are copied, because the control had no style before.
    // Once it has one, false leaves its properties alone, as the restyled control below shows.
    p->SetStyle(pStyle, false);
    EXPECT_TRUE(Props(p) == r.m_Expected);
    EXPECT_EQ(p->GetStyle(), pStyle);
    // Released inside the loop, so the style's count can be compared with its starting value
    // afterwards.
    p->ReleaseWithChildren();
  }
  EXPECT_EQ(pStyle->GetReferenceCount(), StyleRefs) << "every control gave its reference back";

  // A styled control takes another style without its defaults, unless asked.
  tMLStyle* pOther = MakeStyle("other");
  pOther->SetInitialWidth(99);
  tMLBaseControl* p = MakeCtrl("restyled", nullptr, pStyle);
  EXPECT_EQ(p->GetInitialWidth(), 11) << "a new control takes every default";
  p->SetStyle(pOther, false);
  EXPECT_EQ(p->GetStyle(), pOther);
  EXPECT_EQ(p->GetInitialWidth(), 11);
  // Taking the other style gave back the reference to the first one.
  EXPECT_EQ(pStyle->GetReferenceCount(), StyleRefs);
  // With true the defaults are copied again, although the control already has a style.
  p->SetStyle(pStyle, true);
  p->SetStyle(pOther, true);
  EXPECT_EQ(p->GetInitialWidth(), 99);
  p->SetStyle(pOther, false);
  // One reference is the test's own from MakeStyle, the other is the control's.
  EXPECT_EQ(pOther->GetReferenceCount(), 2) << "the same style set again keeps one reference";
}

TEST_F(MLControl, ScrollAndDepthSettingsTouchOnlyTheirBits) {
  tMLBaseControl* p = MakeCtrl("flags");
  // XOR with this saved word leaves just the bits that a call changed.
  const uint32_t Flags2 = p->m_Flags2;
  p->SetVScrollOffset(12);
  // The first argument picks the automatic form, which keeps the offset already set. With it
  // false, the second argument decides FLAG2_SCROLLV, and the offset goes back to 0 whichever way
  // it is set.
  p->SetScrollV(true, true);
  EXPECT_EQ(p->m_Flags2 ^ Flags2, tMLBaseControl::FLAG2_SCROLLV_AUTO) << "only bit 24";
  EXPECT_FALSE(p->GetScrollVManual());
  EXPECT_EQ(p->GetVScrollOffset(), 12);
  p->SetScrollV(false, true);
  EXPECT_EQ(p->m_Flags2 ^ Flags2, tMLBaseControl::FLAG2_SCROLLV);
  EXPECT_EQ(p->GetVScrollOffset(), 0);
  // Set again so that the 0 expected below comes from the next call and not from the one before.
  p->SetVScrollOffset(12);
  p->SetScrollV(false, false);
  EXPECT_EQ(p->m_Flags2, Flags2);
  EXPECT_EQ(p->GetVScrollOffset(), 0);

  struct tZRow {
    tMLBaseControl::tZBufferSetting m_Setting;
    uint32_t m_Bits;
  };
  // The setting is a field of two bits: ignore sets both, test sets just 0x200, inherit sets
  // neither. A check of the 0x200 bit alone would therefore take ignore for test, so the whole
  // field is compared.
  const uint32_t Z = tMLBaseControl::FLAG_ZBUFFER_TEST | tMLBaseControl::FLAG_ZBUFFER_IGNORE;
  for (const tZRow& r : {tZRow{tMLBaseControl::ZBUFFER_IGNORE, Z}, tZRow{tMLBaseControl::ZBUFFER_TEST, 0x200u},
                         tZRow{tMLBaseControl::ZBUFFER_INHERIT, 0u}}) {
    const uint32_t Others = p->m_Flags & ~Z;
    p->SetZBuffer(r.m_Setting);
    EXPECT_EQ(p->m_Flags & Z, r.m_Bits) << r.m_Setting;
    EXPECT_EQ(p->m_Flags & ~Z, Others);
  }

  // An always-scrolling text starts beyond the style's left edge.
  tMLStyle* pStyle = MakeStyle("padded");
  pStyle->SetPadding(3, 0, 4, 0);
  p->SetStyle(pStyle, false);
  p->SetScrollH(tMLBaseControl::SCROLLH_ALLWAYS);
  EXPECT_EQ(p->GetScrollH(), tMLBaseControl::SCROLLH_ALLWAYS);
  // 7 is 3 + 4, the first and third padding values.
  EXPECT_EQ(p->GetHScrollOffset(), 7);
  p->SetScrollH(tMLBaseControl::SCROLLH_CLIP);
  // Leaving the scrolling mode has to clear the starting offset, or the clipped text would stay
  // shifted by 7.
  EXPECT_EQ(p->GetHScrollOffset(), 0);
  EXPECT_EQ(p->m_Flags & tMLBaseControl::FLAG_SCROLLH_MASK, 0x30000u);
}

// A duplicate name is an error in the menu data but does not stop loading: the second control
// joins the same group with a reference of its own. Only the development build reports it.
TEST_F(MLControl, ASecondControlOfOneNameIsReportedAndRegisteredToo) {
  tMLBaseControl* pFirst = MakeCtrl("twin");
  tMLBaseControl* pSecond = MakeCtrl("twin");
  if (ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(m_Asserts.Count(), 0);
  } else {
    ASSERT_EQ(m_Asserts.Count(), 1) << m_Asserts.Describe();
    const RecordedAssert Report = m_Asserts.Last();
    EXPECT_EQ(Report.m_EffectiveLevel, ASSERT_IMPORTANT);
    // The message is checked in pieces, because the path in the middle depends on the fixture's
    // group.
    EXPECT_NE(Report.m_Text.find("Control name '"), std::string::npos) << Report.m_Text;
    EXPECT_NE(Report.m_Text.find("ctrls"), std::string::npos) << "the group's path: " << Report.m_Text;
    EXPECT_NE(Report.m_Text.find("/twin' already exists ref=1 released=0\n\nYou have a duplicate base control ID"),
              std::string::npos)
        << Report.m_Text;
  }
  EXPECT_NE(pFirst->GetGroup(), nullptr);
  EXPECT_EQ(pSecond->GetGroup(), pFirst->GetGroup());
  EXPECT_EQ(pSecond->GetReferenceCount(), 1);
}

// GetScreen needs two things to hold: the control's group has a screen of the group's name, and
// that screen's root is the root of the control's own tree. Each of the first three controls that
// gets no screen breaks one of them.
TEST_F(MLControl, TheScreenIsTheOneNamedLikeTheGroupThatHoldsTheTreesRoot) {
  tMLScreen* pScreen = nullptr;
  tMLBaseControl* pRoot = MakeScreenTree("owner", &pScreen);
  tMLBaseControl* pInside = MakeScreenCtrl("inside", pRoot);
  tMLBaseControl* pLoose = MakeScreenCtrl("loose", nullptr);
  // Its parent is in the screen's tree, but MakeCtrl registers it in the test's group instead of
  // the screen's.
  tMLBaseControl* pElsewhere = MakeCtrl("elsewhere", pRoot);
  // The last argument keeps it out of the pool, so it can live on the stack and go at the end of
  // the scope.
  tMLBaseControl Unregistered("unregistered", nullptr, tMLBaseControl::BASE, false);
  struct tRow {
    const char* m_pWhat;
    tMLBaseControl* m_pCtrl;
    tMLScreen* m_pExpected;
  };
  const tRow Rows[] = {
      {"in the screen's group and tree", pInside, pScreen},
      {"in the group but another tree", pLoose, nullptr},
      {"in the tree but a group without a screen of its name", pElsewhere, nullptr},
      {"in no group", &Unregistered, nullptr},
  };
  for (const tRow& r : Rows) EXPECT_EQ(r.m_pCtrl->GetScreen(), r.m_pExpected) << r.m_pWhat;
  EXPECT_EQ(pRoot->GetScreen(), pScreen);
}

TEST_F(MLControl, TheArrayIndexComesFromTheNearestRowWithADataSource) {
  tMLBaseControl* pOuter = MakeCtrl("outer");
  tMLBaseControl* pRow = MakeCtrl("row", pOuter);
  tMLBaseControl* pBare = MakeCtrl("bare", pRow);
  tMLBaseControl* pCell = MakeCtrl("cell", pBare);
  // All three are rows by type, so the only thing that sets pBare apart is its missing data
  // source.
  for (tMLBaseControl* p : {pOuter, pRow, pBare}) p->SetCtrlType(tMLBaseControl::TABLER);
  // Four different parameters show which control an index came from: 2 is the cell's own, 7 the
  // nearest bound row's, and 9 would mean that the bare row had been taken.
  pOuter->SetSelectFnParam(3);
  pRow->SetSelectFnParam(7);
  pBare->SetSelectFnParam(9);
  pCell->SetSelectFnParam(2);
  for (tMLBaseControl* p : {pOuter, pRow}) {
    Ds()->IncRef();  // the control gives the data source's reference back when it goes
    // The variable stays null: a data source alone is enough for a row to count.
    p->SetVariable(nullptr, Ds());
  }
  EXPECT_EQ(pCell->FindParentDataStoreRow(), pRow) << "a row without a data source is passed by";
  EXPECT_EQ(pCell->GetArrayIndex(), 2) << "without the flag";
  pCell->SetArrayIndexComesFromRow(true);
  EXPECT_EQ(pCell->GetArrayIndex(), 7);
  // The search begins above the control, so a row with a data source does not find itself.
  EXPECT_EQ(pOuter->FindParentDataStoreRow(), nullptr);
  pOuter->SetArrayIndexComesFromRow(true);
  // The flag is set but no row is found, so the control falls back on its own parameter.
  EXPECT_EQ(pOuter->GetArrayIndex(), 3) << "without a row";
}

TEST_F(MLControl, TheTextBufferHoldsAMainAndASubText) {
  tMLBaseControl* p = MakeCtrl("texts");
  SetText(p, "main", "sub");
  EXPECT_STREQ(p->GetText(), "main");
  EXPECT_STREQ(p->GetSubText(), "sub");
  // Four characters and the terminator.
  EXPECT_EQ(p->GetTextBufferSize(), 5);
  // The wide form: an area of 1 - n bytes.
  SetText(p, "0123456", "wide");
  // The sub text is found right behind the main area. "0123456" takes 8 bytes with its terminator,
  // and -7 also means 1 + 7 = 8 bytes, so the sub text stays where it was.
  p->m_pData->m_SizeOfText = -7;
  EXPECT_STREQ(p->GetSubText(), "wide");
  EXPECT_EQ(p->GetTextBufferSize(), -7);

  // A text that its data type writes again goes with the resources; one
  // with a sub text stays.
  p->m_DataType = 1;
  p->ReleaseResources();
  EXPECT_NE(p->GetText(), nullptr);
  SetText(p, "data");
  p->ReleaseResources();
  EXPECT_EQ(p->GetText(), nullptr);
}

TEST_F(MLControl, PreviewLinesDescribeTheRecord) {
  tMLBaseControl* pParent = MakeCtrl("holder");
  tMLBaseControl* p = MakeCtrl("shown", pParent);
  p->SetSelectFnParam(5);
  p->SetPosition(10, 20);
  SetText(p, "hello");
  std::vector<std::string> Lines;
  p->PreviewLines(
      [](const char* pLine, float, void* pUser) { static_cast<std::vector<std::string>*>(pUser)->push_back(pLine); },
      &Lines);
  // Keeps front() and back() below from being used on an empty list.
  ASSERT_GE(Lines.size(), 2u);
  EXPECT_EQ(Lines.front(), "Control shown has no style");
  EXPECT_EQ(Lines.back(), "Text\t'hello'");
  const auto Has = [&](const std::string& Line) {
    return std::find(Lines.begin(), Lines.end(), Line) != Lines.end();
  };
  EXPECT_TRUE(Has("SelectFnParam\t5"));
  EXPECT_TRUE(Has("Position\t(10,20) Width=0 Height=0"));
  EXPECT_TRUE(Has("LineHeight\t-1,-1%"));
  EXPECT_TRUE(Has("Next\t(null)"));
  // Only the start of the line and the parent's name are checked, not the text between them.
  EXPECT_NE(std::find_if(Lines.begin(), Lines.end(),
                         [](const std::string& s) { return s.rfind("Parent\t", 0) == 0 && s.find("holder") != s.npos; }),
            Lines.end());
}

TEST_F(MLControl, TheAssetBrowserOffersTheViewer) {
  tMLBaseControl* p = MakeCtrl("browsed");
  tQFAssetDebugList List;
  p->DebugSelectAsset(List);
  std::vector<std::string> Rows;
  for (const tQFAssetDebugList::tRow* pRow = List.GetFirstRow(); pRow; pRow = pRow->m_pNext)
    Rows.push_back(pRow->GetString(0));
  EXPECT_EQ(Rows, (std::vector<std::string>{"Display control"}));
  // The function is checked for but not called, so the test opens no viewer.
  ASSERT_NE(List.GetFirstRow()->m_pSelectFn, nullptr) << "choosing the row opens the viewer";
}

// Right goes to the first child, left to the parent, up and down to the siblings. A move with
// nowhere to go returns the control it came from, and so does back, which also reports that the
// viewer is done.
TEST_F(MLControl, TheViewerMovesThroughTheTreeWithThePad) {
  tMLBaseControl* pTop = MakeCtrl("top");
  tMLBaseControl* pA = MakeCtrl("a", pTop);
  tMLBaseControl* pB = MakeCtrl("b", pTop);
  tMLBaseControl* pA1 = MakeCtrl("a1", pA);
  struct tRow {
    tMLBaseControl* m_pFrom;
    uint32_t m_Presses;
    tMLBaseControl* m_pTo;
    bool m_bDone;
  };
  const tRow Rows[] = {
      {pTop, tQFInput::ACTION_RIGHT, pA, false}, {pA, tQFInput::ACTION_DOWN, pB, false},
      {pB, tQFInput::ACTION_UP, pA, false},      {pA, tQFInput::ACTION_RIGHT, pA1, false},
      {pA1, tQFInput::ACTION_LEFT, pA, false},   {pTop, tQFInput::ACTION_LEFT, pTop, false},
      {pB, tQFInput::ACTION_DOWN, pB, false},    {pA1, 0, pA1, false},
      {pA, tQFInput::ACTION_BACK, pA, true},
  };
  for (const tRow& r : Rows) {
    // Reset for each row, so a true result can only come from this move.
    bool bDone = false;
    EXPECT_EQ(tMLBaseControl::ViewerMove(r.m_pFrom, pTop, r.m_Presses, &bDone), r.m_pTo)
        << r.m_pFrom->GetName() << " " << r.m_Presses;
    EXPECT_EQ(bDone, r.m_bDone);
  }
}

}  // namespace
