// A screen's loading: its root, the finalised flag, the loading manager's
// custom loader, a reload that releases the old tree and forgets every
// pointer into it, and the load elements "loadscreen", "linkfn",
// "loadasset", "loadfont" and "setnumfonts".
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "MLXMLTestSupport.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MLXML.h"
#include "Platform/DVD.h"
#include "QFAsset/QFAssetDebug.h"
#include "QFAsset/QFAssetPool.h"
#include "Support/ToolDriver.h"
#include "XQMem/XQMem.h"

namespace {

// Drives the loading of screens from small descriptions that the tests write themselves, and
// checks the controls, flags, groups and reports that come of it. A test writes its XML, loads it
// with LoadScreen, or with Load or LMLoadFn when it must act before or during the load, and then
// looks up controls by the path of the screen and their Id. Much of the state involved is static,
// in tMLScreen, tMLXML, tMLStyle and the asset pool. A poll function therefore has to be installed
// before the load, and the current group set before an asset is made in it.
class MLScreenLoad : public MLXMLFixture {};

// In both.xml cscreen stands before croot, so the result shows that the Id decides and not the
// place in the text.
TEST_F(MLScreenLoad, TheRootIsCrootElseCscreen) {
  Write("Screens/none.xml", "<MenuLib><basectrl Id='other' Style='s'/></MenuLib>");
  Write("Screens/both.xml", "<MenuLib><basectrl Id='cscreen' Style='s'/><basectrl Id='croot' Style='s'/></MenuLib>");
  Write("Screens/screen.xml", "<MenuLib><basectrl Id='cscreen' Style='s'/></MenuLib>");
  // The file is there and is read, but a control with neither of the two Ids does not make the
  // screen a loaded one.
  EXPECT_FALSE(LoadScreen("none")->IsLoaded());
  tMLScreen* pBoth = LoadScreen("both");
  EXPECT_EQ(pBoth->GetRoot(), Control("both", "croot"));
  tMLScreen* pScreen = LoadScreen("screen");
  EXPECT_EQ(pScreen->GetRoot(), Control("screen", "cscreen"));
  // Checked before the missing file is asked for, so that the 1 found at the end belongs to that
  // load alone.
  EXPECT_EQ(HostDVDUnreadableReports(), 0u);
  // A missing description builds nothing, and the disc it should be on is
  // one that cannot be read.
  EXPECT_FALSE(LoadScreen("missing")->IsLoaded());
  ExpectReports({{"Could not load screen 'Screens/missing.xml'", 6}});
  EXPECT_EQ(HostDVDUnreadableReports(), 1u);
}

TEST_F(MLScreenLoad, TheScreenIsNotFinalisedWhileItLoads) {
  Write("Screens/f.xml", "<MenuLib><basectrl Id='croot' Style='s'/></MenuLib>");
  // Made without loading, because the poll function needs the screen's pointer before Load starts.
  tMLScreen* pScreen = MakeScreen("f", false);
  struct tSeen {
    tMLScreen* m_pScreen;
    std::vector<bool> m_Valid;
  } Seen{pScreen, {}};
  // The poll function runs inside Load and so can look at the screen halfway. The lambda captures
  // nothing and reaches Seen through pData, so Seen must live until the load is over.
  tMLXML::SetLoadPollFn(
      [](int32_t, void* pData) {
        tSeen& rSeen = *static_cast<tSeen*>(pData);
        rSeen.m_Valid.push_back(rSeen.m_pScreen->IsValid());
        return true;
      },
      &Seen);
  pScreen->Load(false);
  // One entry, because one file is polled once, and false, because the screen was not yet valid at
  // that moment.
  EXPECT_EQ(Seen.m_Valid, std::vector<bool>{false});
  EXPECT_TRUE(pScreen->IsValid());
  EXPECT_TRUE(pScreen->IsLoaded());
}

TEST_F(MLScreenLoad, TheCustomLoaderMakesALoadedScreen) {
  Write("Screens/lm.xml", "<MenuLib><basectrl Id='croot' Style='s'/></MenuLib>");
  tQFAssetGroup* pGroup = tQFAssetPool::GetGroup(GroupPath().c_str());
  // Deliberately another group than the one in the parameters. The check after the call can then
  // tell that the loader put back the group it found.
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  // The last two values start as 7 and true, the opposite of what is expected. Starting at 0 and
  // false, the checks would pass even if the loader wrote nothing.
  tLMCustomLoadParams Params{nullptr, "lm", pGroup, nullptr, nullptr, 7, true};
  EXPECT_EQ(tMLScreen::LMLoadFn(Params), LM_RESULT_LOADED);
  // The loader hands over the screen object itself, not a block of bytes. The caller has to end it
  // with Release, as this test does last.
  tMLScreen* pScreen = static_cast<tMLScreen*>(Params.m_pData);
  ASSERT_NE(pScreen, nullptr);
  EXPECT_EQ(Params.m_DataBytes, 0);
  EXPECT_FALSE(Params.m_bReleaseData);
  EXPECT_TRUE(pScreen->IsLoaded());
  EXPECT_EQ(pScreen->GetGroup(), pGroup);
  EXPECT_EQ(tQFAssetPool::GetCurrentGroup(), tQFAssetPool::GetRoot());
  tLMCustomLoadParams Nameless{nullptr, nullptr, pGroup, nullptr, nullptr, 0, false};
  EXPECT_EQ(tMLScreen::LMLoadFn(Nameless), LM_RESULT_NO_FILE);
  pScreen->Release();
}

TEST_F(MLScreenLoad, AReloadReleasesTheOldTreeAndForgetsEveryPointerIntoIt) {
  Write("Screens/r.xml",
        "<MenuLib><basectrl Id='croot' Style='s'><basectrl Id='item' Style='s'/></basectrl></MenuLib>");
  tMLScreen* pScreen = LoadScreen("r");
  // These two pointers serve as values to plant and must not be followed after the reload, which
  // releases the controls behind them.
  tMLBaseControl* pOldRoot = pScreen->GetRoot();
  tMLBaseControl* pOldItem = Control("r", "item");
  ASSERT_NE(pOldItem, nullptr);
  // Another screen in the screen's group keeps living, without its root.
  tQFAssetPool::SetGroup((GroupPath() + "/r").c_str());
  // Made directly and not through LoadScreen, because it has to lie in the group of screen r,
  // which was made current just before.
  tMLScreen* pOther = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen("other", false, true);
  tMLBaseControl* pOtherRoot = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl("otherroot", nullptr, tMLBaseControl::BASE, false);
  // Registering puts the control among the assets of that group, which is how the reload comes to
  // take it away from the other screen.
  pOtherRoot->RegisterAsset("otherroot");
  pOther->SetRoot(pOtherRoot);
  // Pointers of the shared state into the old tree.
  pScreen->m_pHighlighted[0] = pOldItem;
  // Indices other than 0 are planted too, here 1 and further down [3][2], so that clearing just
  // the first entry would not pass.
  pScreen->m_pHighlightBeforeMouseOver[1] = pOldItem;
  pScreen->m_pLastAutoClick = pOldItem;
  pScreen->m_pScrollingBar[0][0] = pOldItem;
  pScreen->m_pScrollingBar[3][2] = pOldItem;
  tMLScreen::m_spSelectDown[0] = pOldItem;
  tMLScreen::m_spNewHighlight[1] = pOldItem;
  // Bit 1 is the pending highlight of user 1 and belongs to m_spNewHighlight[1] above. Bit and
  // pointer must go together, or a highlight would stay pending without a control.
  tMLScreen::m_sDelayedHighlights = 0x2;
  tMLScreen::m_spLastToolTip = pOldItem;
  tMLScreen::m_sHistory[0].m_OldHighlight.Store(0, pOldRoot, pOldItem);
  tMLHistory* pEntry = new tMLHistory;  // as the history makes its entries
  pEntry->m_pScreen = pScreen;
  // A stored highlight in an entry of its own, beside m_sHistory[0]. Both must be emptied, or
  // going back could highlight a control of the released tree.
  pEntry->m_OldHighlight.Store(0, pOldRoot, pOldItem);

  // The old tree goes and the new one is built within this call, so the checks need no frame in
  // between.
  pScreen->Load(false);
  EXPECT_EQ(pScreen->m_pHighlighted[0], nullptr);
  EXPECT_EQ(pScreen->m_pHighlightBeforeMouseOver[1], nullptr);
  EXPECT_EQ(pScreen->m_pLastAutoClick, nullptr);
  EXPECT_EQ(pScreen->m_pScrollingBar[0][0], nullptr);
  EXPECT_EQ(pScreen->m_pScrollingBar[3][2], nullptr);
  EXPECT_EQ(tMLScreen::m_spSelectDown[0], nullptr);
  EXPECT_EQ(tMLScreen::m_spNewHighlight[1], nullptr);
  EXPECT_EQ(tMLScreen::m_sDelayedHighlights, 0u);
  EXPECT_EQ(tMLScreen::m_spLastToolTip, nullptr);
  EXPECT_EQ(tMLScreen::m_sHistory[0].m_OldHighlight.m_pParent, nullptr);
  EXPECT_EQ(pEntry->m_OldHighlight.m_pParent, nullptr);
  // The screen has its new tree; the other screen lost only its root.
  EXPECT_TRUE(pScreen->IsLoaded());
  EXPECT_NE(Control("r", "item"), nullptr);
  // Finding it by path shows that it is still registered. The reference that Find adds is dropped
  // again below.
  tMLScreen* pFound = tMLScreen::Find((GroupPath() + "/r/other").c_str(), false);
  EXPECT_EQ(pFound, pOther);
  if (pFound) pFound->DecRef();
  EXPECT_EQ(pOther->GetRoot(), nullptr);
  // The screen's frame and going back run over the new state only.
  tMLHistory::m_spCurrentScreen = pScreen;
  // Process does nothing for a screen that is not the history's current one, hence the assignment
  // before it. A pointer left over from the old tree would be followed in these calls.
  pScreen->Process();
  tMLHistory::Prev(false, 1);
  pOther->Release();
}

TEST_F(MLScreenLoad, LoadscreenSetsThePercentagesAndLoadsInTheCurrentGroup) {
  Write("Screens/outer.xml",
        "<MenuLib><loadscreen Screen='inner' MinLoadPercent='20' MaxLoadPercent='80' Percent='50'/>"
        "<basectrl Id='croot' Style='s'/></MenuLib>");
  Write("Screens/inner.xml", "<MenuLib><basectrl Id='croot' Style='s'/></MenuLib>");
  // The bar's value is static, so it is reset to keep an earlier 50 from passing for this load's.
  tMLProgress::SetTimerBarValue(0);
  std::vector<int32_t> Polled;
  tMLXML::SetLoadPollFn(
      [](int32_t Percent, void* pData) {
        static_cast<std::vector<int32_t>*>(pData)->push_back(Percent);
        return true;
      },
      &Polled);
  tMLScreen* pOuter = LoadScreen("outer");
  EXPECT_EQ(tMLXML::m_PercentLoaded, 50);
  EXPECT_EQ(tMLXML::m_MinLoadPercent, 20);
  EXPECT_EQ(tMLXML::m_MaxLoadPercent, 80);
  EXPECT_EQ(tMLProgress::m_TimerBarValue, 50);
  // Two files give two polls: 0 for outer.xml, before any of its elements has run, and 50 for
  // inner.xml, after the element's Percent was taken over.
  EXPECT_EQ(Polled, (std::vector<int32_t>{0, 50}));
  // The inner screen lies under the outer one's path, because the outer group is current while the
  // element is handled.
  tMLScreen* pInner = tMLScreen::Find((GroupPath() + "/outer/inner").c_str(), false);
  ASSERT_NE(pInner, nullptr);
  EXPECT_TRUE(pInner->IsLoaded());
  EXPECT_TRUE(pOuter->IsLoaded());
  pInner->DecRef();
  ExpectReports({});
}

TEST_F(MLScreenLoad, ScreenLoadsNestSixteenDeep) {
  // s0 loads s1, which loads s2, and so on: the seventeenth nested load is
  // refused and every screen above it still loads.
  for (int32_t i = 0; i < 20; ++i)
    Write("Screens/s" + std::to_string(i) + ".xml", "<MenuLib><loadscreen Screen='s" + std::to_string(i + 1) +
                                                       "'/><basectrl Id='croot' Style='s'/></MenuLib>");
  EXPECT_TRUE(LoadScreen("s0")->IsLoaded());
  std::string Path = "s0";
  // Each nested screen adds its name to the path. With a limit of 16 the loop stops at
  // s0/s1/.../s15, the deepest screen that loads.
  for (int32_t i = 1; i < tMLXML::MAXSCREENLOADS; ++i) Path += "/s" + std::to_string(i);
  EXPECT_TRUE(HasControl(Path, "croot"));
  EXPECT_FALSE(HasControl(Path + "/s16", "croot"));
  ExpectReports({{"Screen loads nested deeper than 16: 's16' on line 1 of Screens/s15.xml is not loaded", 6}});
}

TEST_F(MLScreenLoad, PlatformsDecideWhetherAScreenLoads) {
  struct tZeroDS : public tMLDS {
    tZeroDS(const char* pName) : tMLDS(pName, true) {
      // The TYPE_INVALID entry closes the list, which is passed on without a count.
      static const tQFVars::tVarCreationItem s_Vars[] = {{tQFVars::tVar::TYPE_INTEGER, "Zero", 1, 0},
                                                          {tQFVars::tVar::TYPE_INVALID, nullptr, 0, 0}};
      CreateVarsFromList(s_Vars);
    }
  };
  const std::string ZeroPath = GroupPath() + "/zerods";
  new (XQMEM_NORMAL, __LINE__, __FILE__) tZeroDS(ZeroPath.c_str());
  // The letters WII in capitals anywhere in the text are enough, so xWIIx loads and wii does not.
  // They even count in a path to an asset that does not exist. Other paths go by the variable they
  // name, and a path that finds nothing refuses the load.
  const std::vector<std::pair<std::string, bool>> Cases = {
      {"WII", true},  {"xWIIx", true}, {"wii", false}, {"abc", false}, {"//Vantrel/MLGlobalDS/Platform", true},
      {ZeroPath + "/Zero", false}, {"//NoSuchAsset/x", false}, {"//NoSuchAsset/WII", true}};
  Write("Screens/p.xml", "<MenuLib><basectrl Id='croot' Style='s'/></MenuLib>");
  int32_t n = 0;
  for (const auto& rCase : Cases) {
    SCOPED_TRACE(rCase.first);
    // Each case has an outer screen of its own, o0, o1 and so on, so the lookup cannot meet a p
    // that an earlier case loaded.
    const std::string Outer = "o" + std::to_string(n++);
    Write("Screens/" + Outer + ".xml", "<MenuLib><loadscreen Screen='p' Platforms='" + rCase.first + "'/></MenuLib>");
    LoadScreen(Outer);
    EXPECT_EQ(HasControl(Outer + "/p", "croot"), rCase.second);
  }
  ExpectReports({});
}

TEST_F(MLScreenLoad, LinkfnLinksNamedFunctionsToEvents) {
  Write("Screens/l.xml",
        "<MenuLib><linkfn Event='gainfocus' Function='//func/OnGain'/>"
        "<linkfn Event='GainFocus' Function='//func/OnGain2'/>"
        "<linkfn Event='nosuchevent' Function='//func/OnGain'/>"
        "<linkfn Event='PreFrame'/><linkfn Function='//func/OnGain'/>"
        "<basectrl Id='croot' Style='s'/></MenuLib>");
  // Defined before the load, so the first element finds it and reports nothing. OnGain2 is not
  // defined, so the load makes an asset of that name and reports it.
  tMLScreenEventFunc* pDefined = MenuLibTest_RecordingFunc("//func/OnGain", tMenuLib::EVENT_GAINFOCUS);
  tMLScreen* pScreen = LoadScreen("l");
  tMLScreenEventFunc* pMade = tMLScreenEventFunc::Find("//func/OnGain2");
  ASSERT_NE(pMade, nullptr);
  // Both spellings of the event mean the same one, and the later link replaces the earlier.
  EXPECT_EQ(pScreen->GetScreenEvent(tMenuLib::EVENT_GAINFOCUS), pMade);
  EXPECT_NE(pDefined, pMade);
  pMade->DecRef();
  // The reports follow the order of the elements. The second element gives two of them, first for
  // the undefined function and then for the link it overrides.
  ExpectReports({{"Event function '//func/OnGain2' is not defined but called at line 1 of Screens/l.xml", 5},
                 {"GainFocus fn already linked to screen l on line 1 of Screens/l.xml. (New link will override it)", 1},
                 {"LinkFn tried to link function to an unknown event (nosuchevent) on line 1 of Screens/l.xml.", 1},
                 {"linkfn tag must contain a Function attribute on line 1 of Screens/l.xml", 5},
                 {"linkfn tag must contain an Event attribute on line 1 of Screens/l.xml", 5}});
}

TEST_F(MLScreenLoad, LinkfnWithoutAScreenLinksNothing) {
  Write("Screens/n.xml", "<MenuLib><linkfn Event='gainfocus' Function='//func/Loose'/></MenuLib>");
  tMLXML XML;
  XML.Load("Screens/n.xml", false, nullptr, nullptr);
  // One element gives two reports, because the function is looked up before the missing screen is
  // noticed.
  ExpectReports({{"Event function '//func/Loose' is not defined but called at line 1 of Screens/n.xml", 5},
                 {"LinkFn tried to link function when no screen is currently being defined on line 1 of Screens/n.xml",
                  1}});
}

TEST_F(MLScreenLoad, LoadassetRestoresTheCurrentGroup) {
  // No test file named missing is written, yet both groups must exist afterwards.
  Write("Screens/a.xml",
        "<MenuLib><loadasset File='missing' Group='" + GroupPath() + "/made' Group2='" + GroupPath() +
            "/second'/><loadasset/><basectrl Id='croot' Style='s'/></MenuLib>");
  tMLScreen* pScreen = LoadScreen("a");
  EXPECT_TRUE(pScreen->IsLoaded());
  EXPECT_NE(tQFAssetPool::GetGroup((GroupPath() + "/made").c_str()), nullptr);
  EXPECT_NE(tQFAssetPool::GetGroup((GroupPath() + "/second").c_str()), nullptr);
  // croot comes after the loadasset elements, so finding it under screen a shows that they put the
  // current group back.
  EXPECT_TRUE(HasControl("a", "croot"));
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_TRUE(m_Asserts.Contains("loadasset tag must contain a File attribute on line 1 of Screens/a.xml"))
        << m_Asserts.Describe();
  }
}

TEST_F(MLScreenLoad, FontsLoadNothingWhenAssetsAreIgnored) {
  Write("Screens/f.xml", "<MenuLib><setnumfonts Sizes='3' Styles='2'/><setnumfonts Sizes='1'/></MenuLib>");
  // The counts are static, so they are kept here and put back at the end for the tests that
  // follow.
  const int32_t Sizes = tMLStyle::m_NumFontSizes;
  const int32_t Styles = tMLStyle::m_NumFontStyles;
  {
    tMLXML XML;
    XML.Load("Screens/f.xml", true, nullptr, nullptr);
  }
  EXPECT_EQ(tMLStyle::m_NumFontSizes, Sizes);
  {
    tMLXML XML;
    XML.Load("Screens/f.xml", false, nullptr, nullptr);
  }
  // The second element lacks Styles and changes nothing, so the sizes stay 3 and do not become 1.
  EXPECT_EQ(tMLStyle::m_NumFontSizes, 3);
  EXPECT_EQ(tMLStyle::m_NumFontStyles, 2);
  tMLStyle::SetNumFonts(Sizes, Styles);
  // The incomplete element is reported by both loads, also by the one that ignores assets.
  ExpectReports({{"setnumfonts tag must contain a sizes and styles attribute on line 1 of Screens/f.xml", 7},
                 {"setnumfonts tag must contain a sizes and styles attribute on line 1 of Screens/f.xml", 7}});
}

}  // namespace

// Reloading the root screen opens the asset browser (in both builds), over
// what is still loaded once the old tree went; reloading another screen opens
// nothing.  The browser's main list is closed with B.
TEST_F(MLScreenLoad, AReloadOfTheRootScreenOpensTheAssetBrowser) {
  Write("Screens/root.xml", "<MenuLib><basectrl Id='croot' Style='s'/></MenuLib>");
  Write("Screens/side.xml", "<MenuLib><basectrl Id='croot' Style='s'/></MenuLib>");
  tMLScreen* pRoot = LoadScreen("root");
  tMLScreen* pSide = LoadScreen("side");
  ASSERT_TRUE(pRoot && pSide);
  tMLScreen* pWasRoot = tMLScreen::m_spRootScreen;
  tMLScreen::m_spRootScreen = pRoot;
  ToolDriver Driver;
  int32_t FramesOpen = 0;
  Driver.OnFrame([&](size_t) { FramesOpen += tQFAssetDebug::m_Running ? 1 : 0; });
  // The input is laid down beforehand, because Load does not return while the browser is open.
  Driver.Hold(0, 1);
  Driver.Press(KPAD_BUTTON_B);

  // The side screen goes first. Since its reload ends no frame, the script is still whole when the
  // root screen is reloaded.
  pSide->Load(false);
  EXPECT_EQ(Driver.Frame(), 0u) << "another screen's reload ends no frame";
  pRoot->Load(false);
  EXPECT_EQ(FramesOpen, 2) << "the browser's frames until B closed it";
  EXPECT_FALSE(tQFAssetDebug::m_Running);
  EXPECT_TRUE(pRoot->IsLoaded());
  tMLScreen::m_spRootScreen = pWasRoot;
}
