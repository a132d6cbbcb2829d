// The asset browser's texts: sizes, type codes and string values.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "QFAsset/QFAssetDebug.h"
#include "QFAsset/QFAssetDebugList.h"
#include "QFAsset/QFAssetEx.h"
#include "QFAsset/QFAssetPool.h"
#include "Support/AssertRecorder.h"
#include "Support/ToolDriver.h"
#include "XQMem/XQMem.h"

// ---------------------------------------------------------------------------
// The browser, walked as a developer would: remote 0's presses chosen frame
// by frame from the rows of the list on show.
// ---------------------------------------------------------------------------
namespace {

using tList = tQFAssetDebugList;

// Drives the asset browser with scripted pad presses and checks the lists it shows, the changes it
// makes and the texts it formats. A Walker's frame callback runs while Display is busy: it looks
// at the running list and adds the presses of its next step to the driver's script. The Walker has
// to exist before the browser opens, and its last step has to close the browser, or Display would
// not return. BrowserAsset notes its name here when the browser ends, and SetUp empties the record
// for each test.
std::vector<std::string> s_EndCalls;

// A variable-set asset that records its EndAssetBrowser calls.
class BrowserAsset : public tQFAssetEx {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("TBRW");
  // The type record through which the pool makes these assets. Create on the one static s_Type
  // ends in DoCreate, and GetType hands back that same record.
  class tType : public tQFAssetEx::tType {
   public:
    tType() : tQFAssetEx::tType(TypeID, "BrowserTest") {}
    tQFAsset* DoCreate(const char* pName) override {
      return new (XQMEM_NORMAL, __LINE__, "AssetBrowserTest") BrowserAsset(pName);
    }
  };
  explicit BrowserAsset(const char* pName) : tQFAssetEx(pName) {}
  tQFAsset::tType* GetType() const override { return &s_Type; }
  void EndAssetBrowser() override { s_EndCalls.push_back(GetName()); }
  static tType s_Type;
};
BrowserAsset::tType BrowserAsset::s_Type;

// Copies the first column in list order. A null list gives an empty result, and a row without text
// gives an empty string, so positions still match the rows. Tests keep these copies because the
// rows belong to the list on show.
std::vector<std::string> RowTexts(const tList* pList) {
  std::vector<std::string> Out;
  for (const tList::tRow* p = pList ? pList->GetFirstRow() : nullptr; p; p = p->m_pNext)
    Out.push_back(p->GetString(0) ? p->GetString(0) : "");
  return Out;
}

// Finds the first row whose text matches exactly, including case; null if there is none or no
// list.
const tList::tRow* RowNamed(const tList* pList, const std::string& Text) {
  for (const tList::tRow* p = pList ? pList->GetFirstRow() : nullptr; p; p = p->m_pNext)
    if (p->GetString(0) && Text == p->GetString(0)) return p;
  return nullptr;
}

// Steps a developer takes: choose the row with that text (walking to it with
// up and down, then A), or press B or HOME; a step may first look at the list
// on show.
struct Step {
  // Ignored when m_Press is set; such steps leave it empty.
  std::string m_Choose;
  uint32_t m_Press = 0;
  // Runs before the step's own presses are queued, so it sees the list that the previous step led
  // to.
  std::function<void(const tList*)> m_Look;
};

// Plays the steps one at a time. The frame callback captures this object's address, so a Walker
// must stay where it was made and live until the browser has closed.
class Walker {
 public:
  explicit Walker(std::vector<Step> Steps) : m_Steps(std::move(Steps)) {
    m_Driver.OnFrame([this](size_t) { Next(); });
  }
  ToolDriver& Driver() { return m_Driver; }
  size_t StepsTaken() const { return m_Next; }

 private:
  // Called on each frame, but acts only once the presses queued earlier have been played. Each
  // step is therefore chosen from the list that is really on show by then.
  void Next() {
    if (m_Driver.Frame() < m_Driver.Length() || m_Next >= m_Steps.size()) return;
    const tList* pList = tList::GetRunning();
    // With no list running the step is not used up; it is tried again on a later frame.
    if (!pList) return;
    // The count goes up before the outcome is known, so StepsTaken includes a step whose row was
    // not found.
    const Step& s = m_Steps[m_Next++];
    // The script goes on from the frame after this one.
    m_Driver.Hold(0, static_cast<int32_t>(m_Driver.Frame() - m_Driver.Length()));
    if (s.m_Look) s.m_Look(pList);
    // Two idle frames after each step: a page may show a notice for a frame
    // before its list runs.
    if (s.m_Press) {
      m_Driver.Press(s.m_Press);
      m_Driver.Hold(0, 2);
      return;
    }
    const tList::tRow* pWanted = RowNamed(pList, s.m_Choose);
    EXPECT_NE(pWanted, nullptr) << "no row \"" << s.m_Choose << "\" in the list on show: "
                                << ::testing::PrintToString(RowTexts(pList));
    if (!pWanted) {
      // Closes the browser when the row is missing, so the test ends with the failure above
      // instead of waiting in an open list.
      m_Driver.Press(KPAD_BUTTON_HOME);
      return;
    }
    // Turns both rows into positions counted from 0. From row 0 to row 2 the loops below queue two
    // DOWN presses and no UP; when the wanted row is already current, neither loop runs and A
    // alone is pressed.
    int32_t Current = 0, Wanted = 0, i = 0;
    for (const tList::tRow* p = pList->GetFirstRow(); p; p = p->m_pNext, ++i) {
      if (p == pList->GetCurrentRow()) Current = i;
      if (p == pWanted) Wanted = i;
    }
    for (; Current < Wanted; ++Current) m_Driver.Press(KPAD_BUTTON_DOWN);
    for (; Current > Wanted; --Current) m_Driver.Press(KPAD_BUTTON_UP);
    m_Driver.Press(KPAD_BUTTON_A);
    m_Driver.Hold(0, 2);
  }

  ToolDriver m_Driver;
  std::vector<Step> m_Steps;
  size_t m_Next = 0;
};

class AssetBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    s_EndCalls.clear();
    tQFAssetPool::RegisterAssetType(BrowserAsset::s_Type);
    tQFAssetDebug::Initialise();
  }
  // The asset's name is the part of the path after the last slash, so "//game/things/thing" is
  // named "thing". The path must contain a slash, since the result of strrchr is used unchecked.
  BrowserAsset* Make(const char* pPath) {
    const char* pName = std::strrchr(pPath, '/') + 1;
    return static_cast<BrowserAsset*>(BrowserAsset::s_Type.Create(pName, pPath));
  }
  // Returns only when the script has closed the browser, so checks placed after it see the
  // finished state.
  void Open() {
    tQFAssetDebug Browser;
    Browser.Display();
  }
  AssertRecorder m_Asserts;
};

}  // namespace

TEST_F(AssetBrowser, MainListHasTheHeapRowsOfItsBuild) {
  std::vector<std::string> Main;
  // The rows are copied by the look, before B closes the list; afterwards there would be nothing
  // left to read.
  Walker Walk({Step{"", KPAD_BUTTON_B, [&](const tList* p) { Main = RowTexts(p); }}});
  Open();
  std::vector<std::string> Wanted = {"Display Assets", "Memory Debug Options", "Memory Breakdown (Heap 0)"};
#if ORBIAN_RELEASE_BUILD
  // The release build has one more heap row, and it belongs between Heap 0 and Heap 1 because the
  // whole list is compared in order.
  Wanted.push_back("Memory Breakdown (Audio Heap 1 3.25Meg)");
#endif
  for (const char* p : {"Memory Breakdown (Heap 1)", "Dump Claim List", "Dump Claim List (Unmarked Only)",
                        "Mark all current claims", "Sound Test", "Gesture Recorder"})
    Wanted.push_back(p);
  EXPECT_EQ(Main, Wanted);
  EXPECT_FALSE(tQFAssetDebug::m_Running);
  EXPECT_EQ(Walk.StepsTaken(), 1u);
}

TEST_F(AssetBrowser, ReleaseIsOfferedOutsideTheEnginesGroupAndTheLastReferenceFreesTheAsset) {
  BrowserAsset* pEngine = Make("//Vantrel/BrowserTest/engine_thing");
  Make("//game/things/keeper");
  BrowserAsset* pThing = Make("//game/things/thing");
  ASSERT_TRUE(pEngine && pThing);
  // One reference left, and the asset marked to go with it.
  pThing->IncRef();
  pThing->IncRef();
  // Two references less the one given back here leave 1, so the single decrement made in the
  // browser is the one that frees the asset.
  pThing->Release();
  ASSERT_EQ(pThing->GetReferenceCount(), 1);

  std::vector<std::string> EnginePage, GamePage, GroupAfter;
  // Group rows show in lower case, hence "vantrel" for a path written with a capital. After the
  // engine asset's page, three B presses climb back through browsertest and vantrel to the top
  // groups, where "game" can be chosen.
  Walker Walk({Step{"Display Assets"}, Step{"vantrel"}, Step{"browsertest"}, Step{"engine_thing"},
               Step{"", KPAD_BUTTON_B, [&](const tList* p) { EnginePage = RowTexts(p); }},
               Step{"", KPAD_BUTTON_B}, Step{"", KPAD_BUTTON_B}, Step{"game"}, Step{"things"}, Step{"thing"},
               Step{"Decrement Reference Count", 0, [&](const tList* p) { GamePage = RowTexts(p); }},
               Step{"", KPAD_BUTTON_HOME, [&](const tList* p) { GroupAfter = RowTexts(p); }}});
  Open();
  // The engine's asset gets no "Release" row; the game's asset, compared next, has one.
  EXPECT_EQ(EnginePage, (std::vector<std::string>{"Browse Variables", "Decrement Reference Count",
                                                  "Increment Reference Count"}));
  EXPECT_EQ(GamePage, (std::vector<std::string>{"Browse Variables", "Release", "Decrement Reference Count",
                                                "Increment Reference Count"}));
  EXPECT_EQ(GroupAfter, (std::vector<std::string>{"keeper"})) << "the group page is made again without it";
  // All twelve steps ran, so the decrement did take place. pThing was freed by it and must not be
  // used from here on.
  EXPECT_EQ(Walk.StepsTaken(), 12u);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(AssetBrowser, VariableActionsAndTheWriteBreakpoint) {
  BrowserAsset* pAsset = Make("//game/vars/holder");
  ASSERT_TRUE(pAsset);
  const uint32_t Count = QFAsset_FourCC("CNT_"), Name = QFAsset_FourCC("NAME"), Fixed = QFAsset_FourCC("FIXD");
  // The TYPE_INVALID entry ends the table; CreateVarsFromList is given no count.
  const tQFVars::tVarCreationItem Items[] = {{tQFVars::tVar::TYPE_INTEGER, "Count", Count, 0},
                                             {tQFVars::tVar::TYPE_STRING, "Name", Name, 0},
                                             {tQFVars::tVar::TYPE_INTEGER, "Fixed", Fixed, tQFVars::tVar::FLAG_READONLY},
                                             {tQFVars::tVar::TYPE_INVALID, nullptr, 0, 0}};
  ASSERT_TRUE(pAsset->CreateVarsFromList(Items));
  pAsset->SetInteger(Count, 41);
  // Eleven characters, one more than the value column shows in full, so the row is expected to
  // read "01234567...".
  pAsset->SetString(Name, "0123456789A");

  std::vector<std::string> Variables, Values, CountPage, FixedPage, CountPageAfter;
  // Count is raised twice before its breakpoint is set, and nothing in the script writes to it
  // afterwards. The second visit to its page is there to read the changed first row.
  Walker Walk({Step{"Display Assets"}, Step{"game"}, Step{"vars"}, Step{"holder"}, Step{"Browse Variables"},
               Step{"Count", 0,
                    [&](const tList* p) {
                      Variables = RowTexts(p);
                      for (const tList::tRow* r = p->GetFirstRow(); r; r = r->m_pNext)
                        Values.push_back(r->GetString(1) ? r->GetString(1) : "");
                    }},
               Step{"Increment value", 0, [&](const tList* p) { CountPage = RowTexts(p); }},
               Step{"Increment value"}, Step{"Set Breakpoint on Write"}, Step{"", KPAD_BUTTON_B},
               Step{"Count", 0}, Step{"", KPAD_BUTTON_B, [&](const tList* p) { CountPageAfter = RowTexts(p); }},
               Step{"Name"}, Step{"Set to 'Test String'"}, Step{"", KPAD_BUTTON_B}, Step{"Fixed"},
               Step{"", KPAD_BUTTON_HOME, [&](const tList* p) { FixedPage = RowTexts(p); }}});
  Open();
  // The variables were created as Count, Name, Fixed but are listed in another order. Values was
  // read row by row, so it follows the listed order, and the 0 in it is Fixed, which was never
  // given a value.
  EXPECT_EQ(Variables, (std::vector<std::string>{"Count", "Fixed", "Name"}));
  EXPECT_EQ(Values, (std::vector<std::string>{"41", "0", "01234567..."}));
  EXPECT_EQ(CountPage, (std::vector<std::string>{"Set Breakpoint on Write", "Increment value", "Decrement value",
                                                 "Set to 0", "Set to 0xffffffff"}));
  // 41 plus the two increments.
  EXPECT_EQ(pAsset->GetInteger(Count), 43);
  EXPECT_EQ(CountPageAfter.front(), "Clear Breakpoint on Write");
  EXPECT_TRUE(pAsset->FindVar(static_cast<int32_t>(Count))->GetFlags() & tQFVars::tVar::FLAG_BREAKPOINT);
  EXPECT_STREQ(pAsset->GetString(Name), "Test String");
  EXPECT_EQ(FixedPage, (std::vector<std::string>{"Set Breakpoint on Write"})) << "a read-only value has no actions";
  EXPECT_EQ(Walk.StepsTaken(), 17u);
}

TEST_F(AssetBrowser, ClosingTellsEveryAssetDepthFirstAndRestoresTheHeap) {
  Make("//top/a_top");
  Make("//top/inner/b_inner");
  Make("//top/inner/deeper/c_deeper");
  tXQMem::SetCurrentHeap(0);
  // Filled from inside the last step's look. Reading the heap after Display returns would be too
  // late, because closing puts the old one back.
  int32_t HeapWhileHighlighted = 0;
  {
    // The fourth row is a heap's breakdown: highlighting it makes its heap current.
    Walker Walk({Step{"", KPAD_BUTTON_DOWN}, Step{"", KPAD_BUTTON_DOWN}, Step{"", KPAD_BUTTON_DOWN},
                 Step{"", KPAD_BUTTON_HOME, [&](const tList*) { HeapWhileHighlighted = tXQMem::GetCurrentHeap(); }}});
    tQFAssetDebug Browser;
    Browser.Display();
  }
  EXPECT_NE(HeapWhileHighlighted, 0);
  // The heap was set to 0 before opening, and the highlighted row had changed it.
  EXPECT_EQ(tXQMem::GetCurrentHeap(), 0) << "the heap current at opening is current again";
  std::vector<std::string> Ours;
  // Assets made by other tests may still be in the pool and are told as well, so only the three
  // names of this test are compared, in the order they were called.
  for (const std::string& s : s_EndCalls)
    if (s == "a_top" || s == "b_inner" || s == "c_deeper") Ours.push_back(s);
  // The asset in the deepest group comes first, and the one directly under "top" comes last.
  EXPECT_EQ(Ours, (std::vector<std::string>{"c_deeper", "b_inner", "a_top"}));
}

TEST_F(AssetBrowser, SizesCodesAndStringValues) {
  char Text[64];
  struct SizeCase {
    int32_t m_Bytes;
    const char* m_pText;
  };
  // The unit changes at 3.5 KB and at half a megabyte. 3584 / 1024 is exactly 3.50, so 3583 is
  // still in bytes; 524287 / 1024 rounds up to 512.00 KB, and one byte more becomes 0.50 MB.
  for (const SizeCase& k : {SizeCase{0, "0 B"}, SizeCase{3583, "3583 B"}, SizeCase{3584, "3.50 KB"},
                            SizeCase{524287, "512.00 KB"}, SizeCase{524288, "0.50 MB"}}) {
    tQFAssetDebug::FormatSize(Text, sizeof Text, k.m_Bytes);
    EXPECT_STREQ(Text, k.m_pText) << k.m_Bytes;
  }
  struct CodeCase {
    uint32_t m_Code;
    const char* m_pText;
  };
  // A code is shown as four letters, highest byte first, if its bytes suit that. The last three
  // cases hold a space (20), a zero byte and 7F, and each falls back to eight hexadecimal digits.
  for (const CodeCase& k : {CodeCase{0x4D4F444C, "MODL"}, CodeCase{0x42495420, "42495420"},
                            CodeCase{0x42490054, "42490054"}, CodeCase{0x7F414141, "7f414141"}}) {
    tQFAssetDebug::FormatCode(Text, sizeof Text, k.m_Code);
    EXPECT_STREQ(Text, k.m_pText);
  }
  // Ten characters are the longest text shown whole. One more and the first eight are kept with
  // three dots, eleven in all; a null string gives an empty text.
  tQFAssetDebug::FormatStringValue(Text, sizeof Text, "0123456789");
  EXPECT_STREQ(Text, "0123456789");
  tQFAssetDebug::FormatStringValue(Text, sizeof Text, "0123456789A");
  EXPECT_STREQ(Text, "01234567...");
  tQFAssetDebug::FormatStringValue(Text, sizeof Text, nullptr);
  EXPECT_STREQ(Text, "");
}
