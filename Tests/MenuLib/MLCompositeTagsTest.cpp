// The composite control tags of the screen descriptions ("hooks", "slider",
// "tab", "tabcontainer", "table", "tr", "td", "menu", "menuitem",
// "seperator") and "repeat", which copies controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuLib/MLBitmap.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLFunc.h"
#include "MenuLib/MLHooks.h"
#include "MenuLib/MLMenu.h"
#include "MenuLib/MLSlider.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MLTab.h"
#include "MenuLib/MLTable.h"
#include "QFAsset/QFAssetPool.h"
#include "TagTestSupport.h"
#include "XQMem/XQMem.h"

namespace {

// Loads small screen descriptions made of composite tags and checks the controls they make, the
// attributes that arrive, the reports raised on bad input and the style references held. SetUp
// adds five styles to the fixture's own and clears the reports. LoadInside wraps a body in a fresh
// parent control numbered by m_Count, so a test can inspect exactly the children that body made.
// Some tests also put the current count into the names of inner controls to keep them unique
// between rounds. The repeat tests use the same helpers through a derived fixture.
class MLTagComposite : public MLTagFixture {
 protected:
  // Styles "a" to "e" besides the fixture's "s".
  void SetUp() override {
    MLTagFixture::SetUp();
    Load("<style Id=\"a\"/><style Id=\"b\"/><style Id=\"c\"/><style Id=\"d\"/><style Id=\"e\"/>");
    // Drops whatever the style load reported, so a test's ExpectReports covers only its own loads.
    m_Asserts.Clear();
  }
  // Reads Body inside a control "p" (made afresh each time with a new name)
  // and answers "p".
  tMLBaseControl* LoadInside(const std::string& Body) {
    const std::string Id = "p" + std::to_string(++m_Count);
    Load("<basectrl Id=\"" + Id + "\" Style=\"s\">" + Body + "</basectrl>");
    return Ctrl(Id);
  }
  int32_t m_Count = 0;
};
// Adds nothing to its base; the separate name gives the repeat tests a suite of their own.
class MLTagRepeat : public MLTagComposite {};

// A data source "tagds" with an integer variable "Int".
class tTagDS : public tMLDS {
 public:
  // Creates its variable while it is constructed, so "tagds/Int" can be bound as soon as the
  // object exists.
  tTagDS() : tMLDS("tagds", true) {
    // The TYPE_INVALID entry without a name ends the list that CreateVarsFromList walks.
    static const tQFVars::tVarCreationItem s_Vars[] = {{tQFVars::tVar::TYPE_INTEGER, "Int", 1, 0},
                                                        {tQFVars::tVar::TYPE_INVALID, nullptr, 0, 0}};
    CreateVarsFromList(s_Vars);
  }
};

// ---------------------------------------------------------------------------
// The common steps
// ---------------------------------------------------------------------------
TEST_F(MLTagComposite, WithoutIdOrStyleNothingIsMadeAndTheChildrenGoToTheParent) {
  // Each row pairs a tag with its two reports: one for a missing id, one for an id without a
  // style.
  const struct {
    const char* m_pTag;
    const char* m_pNoId;
    const char* m_pNoStyle;
  } Cases[] = {
      {"hooks", "<Hooks> tag must contain an id attribute", "<Hooks> tag 'x' must contain a style attribute"},
      {"slider", "<Slider> tag must contain an id attribute", "<Slider> tag 'x' must contain a style attribute"},
      {"tab", "<Tab> tag must contain an id attribute", "<Tab> tag 'x'must contain a style attribute"},
      {"tabcontainer", "<TabContainer> tag must contain an id attribute",
       "<TabContainer> tag 'x' must contain a style attribute"},
      {"table", "<Table> tag must contain an id attribute", "<Table> tag 'x' must contain a style attribute"},
      {"tr", "<TR> tag must contain an id attribute", "<TR> tag 'x' must contain a style attribute"},
      {"td", "<TD> tag must contain an id attribute", "<TD> tag 'x' must contain a style attribute"},
      {"menu", "<Menu> tag must contain an id attribute", "<Menu> tag 'x' must contain a style attribute"},
  };
  for (const auto& rCase : Cases) {
    const std::string Tag = rCase.m_pTag;
    m_Asserts.Clear();
    // Uses the count before LoadInside raises it, so the first round puts "kid0" inside "p1". The
    // names differ in each round because earlier controls may still exist.
    const std::string Kid = "kid" + std::to_string(m_Count);
    tMLBaseControl* pParent = LoadInside("<" + Tag + " Style=\"s\"><basectrl Id=\"" + Kid + "\" Style=\"s\"/></" +
                                         Tag + ">\r\n<" + Tag + " Id=\"x\"/>");
    // The child outlives the refused tag and hangs directly on the parent, in the place where the
    // composite control would have been.
    EXPECT_EQ(Children(pParent), (std::vector<std::string>{Kid})) << Tag;
    EXPECT_EQ(Ctrl("x"), nullptr) << Tag;
    ExpectReports({{std::string(rCase.m_pNoId) + At(1), 7}, {std::string(rCase.m_pNoStyle) + At(2), 7}});
  }
}

TEST_F(MLTagComposite, AnIdOfAnotherKindIsReportedAndTheControlKeepsItsClass) {
  // Style "a" and parameter 5 are the marks that show later whether a refused tag touched this
  // control.
  Load("<basectrl Id=\"other\" Style=\"a\" SelectParam=\"5\"/>");
  // A null report means that the mismatch passes silently, as it does for hooks. The tabcontainer
  // and menu rows carry all their required styles, so the wrong type is the only thing left to
  // refuse.
  const struct {
    const char* m_pElement;
    const char* m_pReport;
    int32_t m_Level;
  } Cases[] = {
      {"<hooks Id=\"other\" Style=\"s\">", nullptr, 0},
      {"<slider Id=\"other\" Style=\"s\">", "Incorrect basecontrol type", 9},
      {"<tab Id=\"other\" Style=\"s\">", "Control 'other' already exists but is of the wrong type at line 1 of "
                                         "Screens/t.xml", 5},
      {"<tabcontainer Id=\"other\" Style=\"s\" StyleFirst=\"a\" StyleNormal=\"b\" StyleLast=\"c\">",
       "Control 'other' already exists but is of the wrong type at line 1 of Screens/t.xml", 6},
      {"<table Id=\"other\" Style=\"s\">",
       "Control 'other' already exists but is of the wrong type at line 1 of Screens/t.xml", 5},
      {"<tr Id=\"other\" Style=\"s\">", "Control 'other' already exists but is of the wrong type at line 1 of "
                                        "Screens/t.xml", 7},
      {"<td Id=\"other\" Style=\"s\">", "Control 'other' already exists but is of the wrong type at line 1 of "
                                        "Screens/t.xml", 7},
      {"<menu Id=\"other\" Style=\"s\" StyleItem=\"a\" StyleItemSub=\"b\" StyleSeperator=\"c\">",
       "Control 'other' already exists but is of the wrong type at line 1 of Screens/t.xml", 6},
  };
  tMLBaseControl* pOther = Ctrl("other");
  for (const auto& rCase : Cases) {
    m_Asserts.Clear();
    const std::string Kid = "k" + std::to_string(m_Count);
    const std::string Element = rCase.m_pElement;
    // Cuts the tag name out of the opening element to build the closing one: in "<hooks Id=" the
    // space is at 6, so five characters from position 1 give "hooks".
    const std::string Tag = Element.substr(1, Element.find(' ') - 1);
    tMLBaseControl* pParent = LoadInside(Element + "<basectrl Id=\"" + Kid + "\" Style=\"s\"/></" + Tag + ">");
    // The existing control is not moved into the new parent; only the child of the refused element
    // arrives there.
    EXPECT_EQ(Children(pParent), (std::vector<std::string>{Kid})) << Element;
    EXPECT_EQ(Ctrl("other"), pOther);
    EXPECT_EQ(pOther->GetCtrlType(), tMLBaseControl::BASE);
    // The element asked for style "s", so finding "a" shows that no attribute was applied after
    // the mismatch.
    EXPECT_EQ(pOther->GetStyle(), Style("a")) << Element;
    EXPECT_EQ(pOther->GetSelectFnParam(), 5) << Element;
    if (rCase.m_pReport)
      ExpectReports({{rCase.m_pReport, rCase.m_Level}});
    else
      ExpectReports({});
  }
}

TEST_F(MLTagComposite, AControlOfTheTagsOwnKindIsSetUpAgain) {
  // Three repeat columns are set here so that the second load has something to reset.
  Load("<table Id=\"again\" Style=\"a\" RepeatColumns=\"3\"/>");
  tMLBaseControl* pFirst = Ctrl("again");
  Load("<table Id=\"again\" Style=\"b\"/>");
  EXPECT_EQ(Ctrl("again"), pFirst);
  EXPECT_EQ(pFirst->GetStyle(), Style("b"));
  // An attribute left out of the second load goes back to its default of 1 and does not keep the
  // earlier 3.
  EXPECT_EQ(static_cast<tMLTable*>(pFirst)->GetRepeatColumns(), 1);
  ExpectReports({});
}

// ---------------------------------------------------------------------------
// "hooks"
// ---------------------------------------------------------------------------
bool DrawHook(tMLBaseControl*, uint32_t, void*) { return false; }
// Returns a fixed 77, which the test can recognise as coming from this hook.
int32_t WidthHook(tMLBaseControl*, int32_t, void*) { return 77; }

TEST_F(MLTagComposite, HooksTakeTheirFunctionsAndAMissingOneIsMadeEmpty) {
  tQFAssetPool::SetGroup(GroupPath().c_str());
  // The function has to be registered before the load; "FWidth" is left out on purpose to get the
  // missing case.
  tMLRenderFunc::Create("FDraw", DrawHook);
  Load("<hooks Id=\"h\" Style=\"s\" RenderFn=\"FDraw\" MinWidthFn=\"FWidth\"/>");
  ExpectReports({{"MinWidth function 'FWidth' is not defined but called" + std::string(" at line 1 of Screens/t.xml"),
                  5}});
  tMLHooks* pHooks = dynamic_cast<tMLHooks*>(Ctrl("h"));
  ASSERT_NE(pHooks, nullptr);
  // Sets the group again, so the lookup by bare name uses the test's group whatever the load left
  // selected.
  tQFAssetPool::SetGroup(GroupPath().c_str());
  tMLRenderFunc* pDraw = tMLRenderFunc::Find("FDraw");
  EXPECT_EQ(pHooks->m_pRender, pDraw);
  // EXPECT_EQ does not stop the test, so the pointer may be null here; the reference from Find is
  // given back only when there is one.
  if (pDraw) pDraw->DecRef();
  ASSERT_NE(pHooks->m_pMinWidth, nullptr);
  EXPECT_FALSE(pHooks->m_pMinWidth->HasFunction());
  // An attribute that is absent leaves the pointer null, whereas one naming an unknown function
  // makes an empty function object.
  EXPECT_EQ(pHooks->m_pMinHeight, nullptr);
  // Creating under the same name fills the empty object the control already holds, so the control
  // needs no second load.
  tMLMinSizeFunc::Create("FWidth", WidthHook);
  EXPECT_EQ(pHooks->GetMinWidth(), 77) << "filled by code after the load";
}

// ---------------------------------------------------------------------------
// "slider"
// ---------------------------------------------------------------------------
TEST_F(MLTagComposite, ASliderRunsFromZeroToAHundredAndAddsParts) {
  // The third slider mixes a valid negative minimum with a maximum that is not a number. The bad
  // maximum leaves the default 100, and nothing is reported.
  Load("<slider Id=\"one\" Style=\"s\"/><slider Id=\"three\" Style=\"s\" NumParts=\"3\"/>"
       "<slider Id=\"range\" Style=\"s\" MinValue=\"-1.5\" MaxValue=\"x\"/>");
  const tMLSlider* pOne = dynamic_cast<tMLSlider*>(Ctrl("one"));
  ASSERT_NE(pOne, nullptr);
  EXPECT_EQ(pOne->GetSliderMin(), 0.0f);
  EXPECT_EQ(pOne->GetSliderMax(), 100.0f);
  ASSERT_EQ(pOne->GetSliderNumParts(), 1);
  EXPECT_EQ(pOne->GetSliderValue(0), 50.0f);
  EXPECT_EQ(pOne->GetSliderColour(0), 0xFFFFFFFFu);
  const tMLSlider* pThree = dynamic_cast<tMLSlider*>(Ctrl("three"));
  ASSERT_EQ(pThree->GetSliderNumParts(), 3);
  // The added parts don't all start alike: the three parts begin at 50, 50 and 75.
  EXPECT_EQ(pThree->GetSliderValue(0), 50.0f);
  EXPECT_EQ(pThree->GetSliderValue(1), 50.0f);
  EXPECT_EQ(pThree->GetSliderValue(2), 75.0f);
  const tMLSlider* pRange = dynamic_cast<tMLSlider*>(Ctrl("range"));
  EXPECT_EQ(pRange->GetSliderMin(), -1.5f);
  EXPECT_EQ(pRange->GetSliderMax(), 100.0f);
  ExpectReports({});
}

TEST_F(MLTagComposite, SliderPartsAreBoundColouredAndDrawnFromTheirAttributes) {
  tQFAssetPool::SetGroup(GroupPath().c_str());
  // The data source must exist before the load, because PartVar0 names its variable by path.
  new (XQMEM_NORMAL, __LINE__, __FILE__) tTagDS;
  // The digit at the end of an attribute name is the index of the part, counted from 0. PartVar
  // takes either a variable path or a plain number.
  Load("<slider Id=\"parts\" Style=\"s\" NumParts=\"3\" PartVar0=\"tagds/Int\" PartVar1=\"42.5\" PartCol1=\"FF0000FF\""
       " PartImage2=\"partpic\" BackStyle=\"b\"/>");
  const tMLSlider* pSlider = dynamic_cast<tMLSlider*>(Ctrl("parts"));
  ASSERT_NE(pSlider, nullptr);
  ASSERT_NE(pSlider->GetSliderPart(0), nullptr);
  EXPECT_NE(pSlider->GetSliderPart(0)->m_pSliderVariable, nullptr);
  EXPECT_NE(pSlider->GetSliderPart(0)->m_pSliderDS, nullptr);
  // "42.5" is taken as a fixed value, so the part has no variable and simply reports 42.5.
  EXPECT_EQ(pSlider->GetSliderPart(1)->m_pSliderVariable, nullptr);
  EXPECT_EQ(pSlider->GetSliderValue(1), 42.5f);
  EXPECT_EQ(pSlider->GetSliderColour(1), 0xFF0000FFu);
  tMLBitmap* pRecord = tMLBitmap::Find("partpic", nullptr);
  // The slider and the lookup must share one bitmap record; the reference from Find is given back
  // afterwards.
  EXPECT_EQ(pSlider->GetSliderBitmap(2), pRecord);
  if (pRecord) pRecord->DecRef();
  EXPECT_EQ(pSlider->GetSliderBackStyle(), Style("b"));
}

TEST_F(MLTagComposite, BadSliderAttributesAreRefused) {
  // 0 and 300 lie on either side of the allowed range of 1 to 255. A refused count does not stop
  // the slider from being made; it keeps its single initial part.
  Load("<slider Id=\"bad\" Style=\"s\" BackStyle=\"nothere\" NumParts=\"0\"/>\r\n"
       "<slider Id=\"big\" Style=\"s\" NumParts=\"300\"/>");
  ExpectReports({{"<Slider> 'bad' NumParts 0 is not between 1 and 255" + At(1), 7},
                 {"BackStyle 'nothere' not found for <Slider> 'bad'" + At(1), 7},
                 {"<Slider> 'big' NumParts 300 is not between 1 and 255" + At(2), 7}});
  EXPECT_EQ(dynamic_cast<tMLSlider*>(Ctrl("bad"))->GetSliderNumParts(), 1);
  // A style that can't be found leaves the back style null and doesn't stand in some other style.
  EXPECT_EQ(dynamic_cast<tMLSlider*>(Ctrl("bad"))->GetSliderBackStyle(), nullptr);
  EXPECT_EQ(dynamic_cast<tMLSlider*>(Ctrl("big"))->GetSliderNumParts(), 1);
}

TEST_F(MLTagComposite, ASliderCopyHoldsItsOwnBackStyleAndParts) {
  Load("<slider Id=\"orig\" Style=\"s\" NumParts=\"2\" MinValue=\"10\" BackStyle=\"c\"/>");
  // Taken after the load, so the original's own reference is already in the count and the copy
  // should add exactly one.
  const int32_t Before = Style("c")->GetReferenceCount();
  tMLBaseControl* pCopy = Ctrl("orig")->Copy("", "copy", false, nullptr);
  const tMLSlider* pSlider = dynamic_cast<tMLSlider*>(pCopy);
  ASSERT_NE(pSlider, nullptr);
  EXPECT_EQ(pSlider->GetSliderNumParts(), 2);
  EXPECT_EQ(pSlider->GetSliderMin(), 10.0f);
  EXPECT_EQ(pSlider->GetSliderBackStyle(), Style("c"));
  EXPECT_EQ(Style("c")->GetReferenceCount(), Before + 1);
  // Releasing the copy gives back only its own reference; the original still holds the style.
  pCopy->Release();
  EXPECT_EQ(Style("c")->GetReferenceCount(), Before);
}

// ---------------------------------------------------------------------------
// Tabs and tables
// ---------------------------------------------------------------------------
TEST_F(MLTagComposite, ATabContainerTakesItsThreeStyles) {
  // Taken before the load, so the check below covers everything that both containers do with style
  // "a".
  const int32_t Before = Style("a")->GetReferenceCount();
  // The two containers fail differently: naming an unknown style still makes the control, with an
  // empty slot, while leaving out StyleLast makes none.
  Load("<tabcontainer Id=\"tabs\" Style=\"s\" StyleFirst=\"a\" StyleNormal=\"nothere\" StyleLast=\"c\">"
       "<tab Id=\"t1\" Style=\"s\"/></tabcontainer>\r\n"
       "<tabcontainer Id=\"short\" Style=\"s\" StyleFirst=\"a\" StyleNormal=\"b\"/>");
  ExpectReports({{"Style 'nothere' not found for <tabcontainer> 'tabs'" + At(1), 7},
                 {"<BaseControl> tag 'short' must contain StyleFirst, StyleNormal and StyleLast attributes" + At(2),
                  7}});
  const tMLTabContainer* pTabs = dynamic_cast<tMLTabContainer*>(Ctrl("tabs"));
  ASSERT_NE(pTabs, nullptr);
  EXPECT_EQ(pTabs->GetTabStyle(0), Style("a"));
  EXPECT_EQ(pTabs->GetTabStyle(1), nullptr);
  EXPECT_EQ(pTabs->GetTabStyle(2), Style("c"));
  // Only "tabs" holds the style. "short" names it too, but is refused and must leave no reference
  // behind.
  EXPECT_EQ(Style("a")->GetReferenceCount(), Before + 1);
  EXPECT_EQ(pTabs->GetInitialWidth(), -100);
  const tMLBaseControl* pTab = Ctrl("t1");
  ASSERT_NE(pTab, nullptr);
  EXPECT_EQ(pTab->GetCtrlType(), tMLBaseControl::TAB);
  EXPECT_TRUE(const_cast<tMLBaseControl*>(pTab)->IsATab());
  EXPECT_EQ(Ctrl("short"), nullptr);
}

TEST_F(MLTagComposite, TableAttributesReachTheTable) {
  // RepeatColumns and SortColumn each take one or two numbers with a comma between them: columns
  // and offset, column and direction. The second number defaults to 0 for the offset and 1 for the
  // direction.
  Load("<table Id=\"t2\" Style=\"s\" RepeatColumns=\"2\" SortColumn=\"3\" MinColumnsReq=\"4\"/>\r\n"
       "<table Id=\"t0\" Style=\"s\" RepeatColumns=\"0,5\" SortColumn=\"3,-1\" AlterStateSetOnSort=\"true\""
       " RowsAddedAtTop=\"TRUE\" EstimateNumRows=\"true\" MustSort=\"true\" NoTDs=\"true\"/>"
       "<table Id=\"plain\" Style=\"s\" MustSort=\"yes\"/>");
  ExpectReports({{"<Table> 't0' RepeatColumns 0 is below 1 (1 is used)" + At(2), 7}});
  const tMLTable* p2 = dynamic_cast<tMLTable*>(Ctrl("t2"));
  ASSERT_NE(p2, nullptr);
  EXPECT_EQ(p2->GetRepeatColumns(), 2);
  EXPECT_EQ(p2->GetRepeatOffset(), 0);
  EXPECT_EQ(p2->GetSortColumn(), 3);
  EXPECT_EQ(p2->GetSortDirection(), 1);
  EXPECT_EQ(p2->GetMinColumnsRequired(), 4);
  EXPECT_EQ(p2->GetTableFlags(), 0u);
  const tMLTable* p0 = dynamic_cast<tMLTable*>(Ctrl("t0"));
  EXPECT_EQ(p0->GetRepeatColumns(), 1);
  // The two halves are judged apart: the column count 0 is replaced by 1, but the offset 5 beside
  // it is kept.
  EXPECT_EQ(p0->GetRepeatOffset(), 5);
  EXPECT_EQ(p0->GetSortDirection(), -1);
  // Five attributes are true and each sets one bit, which gives the five low bits 0x1F. "TRUE"
  // counts as well as "true".
  EXPECT_EQ(p0->GetTableFlags(), 0x1Fu);
  const tMLTable* pPlain = dynamic_cast<tMLTable*>(Ctrl("plain"));
  EXPECT_EQ(pPlain->GetSortColumn(), 0);
  EXPECT_EQ(pPlain->GetSortDirection(), 1);
  EXPECT_EQ(pPlain->GetMinColumnsRequired(), 32);
  // "yes" is not accepted as true, so MustSort stays off, and no report is raised for it.
  EXPECT_EQ(pPlain->GetTableFlags(), 0u);
}

TEST_F(MLTagComposite, RowsForceABreakAndCellsNeverBreak) {
  // The break attributes are set against the outcome: the row asks for none and gets one, while
  // the cell asks for one and is refused it.
  Load("<table Id=\"tb\" Style=\"s\"><tr Id=\"row\" Style=\"s\"><td Id=\"cell\" Style=\"s\" Break=\"force\"/></tr>"
       "</table>");
  const tMLBaseControl* pRow = Ctrl("row");
  ASSERT_NE(pRow, nullptr);
  EXPECT_EQ(pRow->GetCtrlType(), tMLBaseControl::TABLER);
  EXPECT_EQ(pRow->GetBreak(), FORCEBREAK);
  EXPECT_EQ(pRow->GetInitialWidth(), -100);
  const tMLBaseControl* pCell = Ctrl("cell");
  ASSERT_NE(pCell, nullptr);
  EXPECT_EQ(pCell->GetCtrlType(), tMLBaseControl::TABLED);
  EXPECT_EQ(pCell->GetBreak(), NOBREAK);
  EXPECT_EQ(Children(Ctrl("tb")), (std::vector<std::string>{"row"}));
  // The built-in sort function reaches the cell's table.
  static_cast<tMLTableD*>(const_cast<tMLBaseControl*>(pCell))->SetSortColumn(2, -1);
  // The column and direction given to the cell come out at the table two levels up, past the row.
  EXPECT_EQ(dynamic_cast<tMLTable*>(Ctrl("tb"))->GetSortColumn(), 2);
  EXPECT_EQ(dynamic_cast<tMLTable*>(Ctrl("tb"))->GetSortDirection(), -1);
  ExpectReports({});
}

// ---------------------------------------------------------------------------
// Menus
// ---------------------------------------------------------------------------
TEST_F(MLTagComposite, AMenuMakesItsItemsAndSeparators) {
  // The separator sits inside a plain control inside the menu, so the tag has to look past its
  // direct parent to find the menu whose style it takes.
  Load("<menu Id=\"m\" Style=\"s\" StyleItem=\"a\" StyleItemSub=\"b\" StyleSeperator=\"c\" StyleItemAltSub=\"d\">"
       "<menuitem Id=\"i1\"/><menuitem Id=\"i2\" SelectParam=\"3\"/><basectrl Id=\"inner\" Style=\"s\">"
       "<seperator Id=\"sep\"/></basectrl></menu>");
  ExpectReports({});
  tMLMenu* pMenu = dynamic_cast<tMLMenu*>(Ctrl("m"));
  ASSERT_NE(pMenu, nullptr);
  // The slots in order are item, sub-menu item, alternate item, alternate sub-menu item and
  // separator. StyleItemAlt is not given, so slot 2 repeats slot 0.
  EXPECT_EQ(pMenu->GetItemStyle(0), Style("a"));
  EXPECT_EQ(pMenu->GetItemStyle(1), Style("b"));
  EXPECT_EQ(pMenu->GetItemStyle(2), Style("a")) << "the alternate defaults to the item style";
  EXPECT_EQ(pMenu->GetItemStyle(3), Style("d"));
  EXPECT_EQ(pMenu->GetItemStyle(4), Style("c"));
  EXPECT_EQ(Children(pMenu), (std::vector<std::string>{"i1", "i2", "inner"}));
  ASSERT_NE(Ctrl("i1"), nullptr);
  EXPECT_EQ(Ctrl("i1")->GetCtrlType(), tMLBaseControl::MENUITEM);
  // Each new item flips the row parity and takes that slot until the
  // menu's layout restyles it.
  EXPECT_EQ(Ctrl("i1")->GetStyle(), Style("b"));
  EXPECT_EQ(Ctrl("i2")->GetStyle(), Style("a"));
  EXPECT_EQ(Ctrl("i2")->GetSelectFnParam(), 3);
  const tMLBaseControl* pSeperator = Ctrl("sep");
  ASSERT_NE(pSeperator, nullptr);
  // A separator has no class of its own; it is a base control that wears the menu's separator
  // style.
  EXPECT_EQ(pSeperator->GetCtrlType(), tMLBaseControl::BASE);
  EXPECT_EQ(pSeperator->GetStyle(), Style("c"));
  EXPECT_EQ(pSeperator->GetParent(), Ctrl("inner"));
}

TEST_F(MLTagComposite, DestroyingAMenuGivesBackItsFiveReferences) {
  int32_t Before[4];
  // Adding i to 'a' gives the style names "a" to "d" in turn.
  for (int32_t i = 0; i < 4; ++i) Before[i] = Style(std::string(1, static_cast<char>('a' + i)))->GetReferenceCount();
  Load("<menu Id=\"m2\" Style=\"s\" StyleItem=\"a\" StyleItemSub=\"b\" StyleSeperator=\"c\" StyleItemAltSub=\"d\"/>");
  // Style "a" fills both the item slot and the defaulted alternate slot and is held twice; the
  // others are held once. 2 + 1 + 1 + 1 makes the five references.
  const int32_t Held[4] = {2, 1, 1, 1};
  for (int32_t i = 0; i < 4; ++i)
    EXPECT_EQ(Style(std::string(1, static_cast<char>('a' + i)))->GetReferenceCount(), Before[i] + Held[i]) << i;
  // Nothing else holds the menu, so this release destroys it, as the failed lookup on the next
  // line shows.
  Ctrl("m2")->Release();
  EXPECT_EQ(Ctrl("m2"), nullptr);
  for (int32_t i = 0; i < 4; ++i)
    EXPECT_EQ(Style(std::string(1, static_cast<char>('a' + i)))->GetReferenceCount(), Before[i]) << i;
}

TEST_F(MLTagComposite, MenusAndItemsWithoutTheirRequirementsMakeNothing) {
  // Puts one faulty element on each of five lines, so every report can be matched to its element
  // by line number.
  tMLBaseControl* pParent = LoadInside(
      "<menu Id=\"nosep\" Style=\"s\" StyleItem=\"a\" StyleItemSub=\"b\"/>\r\n<menuitem Id=\"lost\"/>\r\n"
      "<seperator Id=\"lostsep\"/>\r\n<menuitem/>\r\n<menu Id=\"missing\" Style=\"s\" StyleItem=\"nothere\""
      " StyleItemSub=\"b\" StyleSeperator=\"c\"/>");
  ExpectReports({{"<Menu> tag must contain StyleItem, StyleItemSub and StyleSeperator attributes" + At(1), 7},
                 {"Trying to add a <MenuItem> to without a menu parent at line 2 of Screens/t.xml", 7},
                 {"Trying to add a <Seperator> to without a menu parent at line 3 of Screens/t.xml", 7},
                 {"<MenuItem> tag must contain an id attribute" + At(4), 7},
                 {"Style nothere not found" + At(5), 7}});
  EXPECT_EQ(Ctrl("nosep"), nullptr);
  EXPECT_EQ(Ctrl("lost"), nullptr);
  EXPECT_EQ(Ctrl("lostsep"), nullptr);
  // Only the menu with the unknown item style is made, since all its required attributes are
  // present.
  EXPECT_EQ(Children(pParent), (std::vector<std::string>{"missing"}));
  // A style named before its definition is a placeholder (reported at the
  // end of the outermost load when still missing).
  EXPECT_NE(dynamic_cast<tMLMenu*>(Ctrl("missing"))->GetItemStyle(0), nullptr);
}

TEST_F(MLTagComposite, AnItemHoldsItsSubMenuUntilItGoes) {
  Load("<basectrl Id=\"sub\" Style=\"s\"/>");
  // Counted before the menu exists, so the extra reference seen below is the item's.
  const int32_t Before = Ctrl("sub")->GetReferenceCount();
  Load("<menu Id=\"m3\" Style=\"s\" StyleItem=\"a\" StyleItemSub=\"b\" StyleSeperator=\"c\">"
       "<menuitem Id=\"opens\" SubMenu=\"sub\"/><menuitem Id=\"none\" SubMenu=\"nothere\"/></menu>");
  tMLMenuItem* pItem = dynamic_cast<tMLMenuItem*>(Ctrl("opens"));
  ASSERT_NE(pItem, nullptr);
  EXPECT_EQ(pItem->GetSubMenu(), Ctrl("sub"));
  // An unknown sub-menu leaves the pointer null and the item is still made; the empty report list
  // at the end shows that this is silent.
  EXPECT_EQ(dynamic_cast<tMLMenuItem*>(Ctrl("none"))->GetSubMenu(), nullptr);
  EXPECT_EQ(Ctrl("sub")->GetReferenceCount(), Before + 1);
  // Unlinking first takes the item out of the menu, so the menu no longer lists it when the
  // release destroys it.
  pItem->Unlink();
  pItem->Release();
  EXPECT_EQ(Ctrl("sub")->GetReferenceCount(), Before);
  ExpectReports({});
}

// ---------------------------------------------------------------------------
// "repeat"
// ---------------------------------------------------------------------------
TEST_F(MLTagRepeat, CopiesFollowTheLastChildWithTheirPostfix) {
  // Times counts the original too: 3 gives two copies, numbered 1 and 2 in the postfix, with the
  // prefix in front of the name.
  tMLBaseControl* pOne =
      LoadInside("<basectrl Id=\"kid\" Style=\"s\"/><repeat Prefix=\"r\" Times=\"3\"></repeat>");
  EXPECT_EQ(Children(pOne), (std::vector<std::string>{"kid", "rkid[1:1]", "rkid[1:2]"}));
  // The control inside the repeat element becomes a child of the same parent and is copied along
  // with those written before it.
  tMLBaseControl* pTwo = LoadInside("<basectrl Id=\"x1\" Style=\"s\"/><basectrl Id=\"x2\" Style=\"s\"/>"
                                    "<repeat Times=\"2\"><basectrl Id=\"x3\" Style=\"s\"/></repeat>");
  // With Times 2, all three children are copied once as a block, in their order, after the last
  // original.
  EXPECT_EQ(Children(pTwo), (std::vector<std::string>{"x1", "x2", "x3", "x1[1:1]", "x2[1:1]", "x3[1:1]"}));
  ExpectReports({});
}

TEST_F(MLTagRepeat, ACopyHoldsCopiesOfTheChildren) {
  // The nested control shows that a copy is deep and that its inner controls get the same postfix,
  // which keeps their names distinct.
  tMLBaseControl* pParent = LoadInside("<basectrl Id=\"y\" Style=\"s\"><basectrl Id=\"yin\" Style=\"s\"/></basectrl>"
                                       "<repeat Times=\"2\"/>");
  ASSERT_EQ(Children(pParent).size(), 2u);
  const tMLBaseControl* pCopy = pParent->GetChild()->GetNext();
  EXPECT_EQ(Children(pCopy), (std::vector<std::string>{"yin[1:1]"}));
}

TEST_F(MLTagRepeat, NothingIsCopiedWithoutAUsableCount) {
  // A count of 1 means the original alone, and "abc" gives no usable number; both are silent. Only
  // a missing Times is reported, with the prefix naming the tag.
  tMLBaseControl* pParent = LoadInside(
      "<basectrl Id=\"z\" Style=\"s\"/><repeat Times=\"1\"/><repeat Times=\"abc\"/>\r\n<repeat Prefix=\"pre\"/>");
  ExpectReports({{"<Repeat> tag 'pre' must contain a Times attribute" + At(2), 7}});
  EXPECT_EQ(Children(pParent), (std::vector<std::string>{"z"}));
}

TEST_F(MLTagRepeat, APrefixIsCutToThirtyOneCharacters) {
  Write("Screens/r.xml", "<repeat Prefix=\"" + std::string(40, 'p') + "\" Times=\"4\"/>");
  MLXMLReader Reader("Screens/r.xml");
  // The reader must stand on the repeat tag before its attributes can be parsed.
  ASSERT_NE(Reader.NextTag(), nullptr);
  char Prefix[tMLXML::MAXNAME];
  // The result is the number of copies to add, one less than Times, because the original counts as
  // the first.
  EXPECT_EQ(Reader.m_XML.ParseRepeatTag(nullptr, Prefix), 3);
  // The 40 characters are cut to 31, and the terminator follows them in the caller's buffer.
  EXPECT_EQ(std::string(Prefix), std::string(31, 'p'));
}

TEST_F(MLTagRepeat, ARepeatOutsideAControlOrOverTheLimitCopiesNothing) {
  // Without a surrounding control the repeat has no children to copy, so the inner control is made
  // once and nothing is reported.
  Load("<repeat Times=\"3\"><basectrl Id=\"top\" Style=\"s\"/></repeat>");
  EXPECT_NE(Ctrl("top"), nullptr);
  EXPECT_EQ(Ctrl("top[1:1]"), nullptr);
  ExpectReports({});
  // Nested controls count towards the limit: 2049 copies of "big" with its child make 4098
  // controls, over 4096, while the 2049 top-level copies alone would be under it.
  tMLBaseControl* pParent = LoadInside(
      "<basectrl Id=\"big\" Style=\"s\"><basectrl Id=\"in\" Style=\"s\"/></basectrl><repeat Times=\"2050\"/>");
  ExpectCount("<Repeat> would make more than 4096 controls", 1);
  EXPECT_EQ(Children(pParent), (std::vector<std::string>{"big"}));
  // The largest 32-bit signed count has to be refused as well, so the size check must not wrap
  // round to a small number.
  tMLBaseControl* pHuge = LoadInside("<basectrl Id=\"h\" Style=\"s\"/><repeat Times=\"2147483647\"/>");
  EXPECT_EQ(Children(pHuge), (std::vector<std::string>{"h"}));
}

}  // namespace
