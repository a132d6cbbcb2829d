// The layout check: a screen made to have each fault (a text too long for
// its box, outside the safe area, two texts overlapping, a text partly
// under a later panel, a text of low contrast with its panel) gets that
// fault named, and the same screen laid out well gets none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayoutTestSupport.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLLayoutCheck.h"
#include "MenuLib/MLStyle.h"

namespace {

struct tFound {
  tMLLayoutCheck::tFault m_Fault;
  std::string m_Line;
};

void Record(tMLLayoutCheck::tFault Fault, const char* pLine, void* pUser) {
  static_cast<std::vector<tFound>*>(pUser)->push_back(tFound{Fault, pLine});
}

class MLLayoutCheck : public LayoutFixture {
 public:
  using LayoutFixture::Box;
  // A root of 640 x 480 at (0, 0) without a background, its children where
  // they are put.
  void SetUp() override {
    LayoutFixture::SetUp();
    m_pPlain = TextStyle("plain");
    m_pPlain->SetColour(0, MAXSTATES, tMLStyle::ALL_SETS);
    m_pRoot = Box("root", nullptr, m_pPlain, 640, 480);
    m_pRoot->SetAutoPositionChildren(false);
  }
  // A control at (X, Y), W x H, as a layout left it (the check reads the
  // controls' places and sizes, whatever made them).
  tMLBaseControl* Place(const char* pName, tMLStyle* pStyle, int16_t X, int16_t Y, int16_t W, int16_t H) {
    tMLBaseControl* p = Box(pName, m_pRoot, pStyle, W, H);
    p->SetPosition(X, Y);
    p->SetCurrentWidth(W);
    p->SetCurrentHeight(H);
    return p;
  }
  // A text control there.
  tMLBaseControl* Text(const char* pName, const char* pText, int16_t X, int16_t Y, int16_t W, int16_t H,
                       tMLStyle* pStyle = nullptr) {
    tMLBaseControl* p = Place(pName, pStyle ? pStyle : m_pPlain, X, Y, W, H);
    p->SetMainText(pText, 0);
    return p;
  }
  // A panel: a style with that background and text colour.
  tMLStyle* Panel(const char* pName, uint32_t Background, uint32_t Font) {
    tMLStyle* p = TextStyle(pName);
    p->SetColour(Background, MAXSTATES, tMLStyle::ALL_SETS);
    p->SetFontColour(Font, MAXSTATES, tMLStyle::ALL_SETS);
    return p;
  }
  std::vector<tFound> Check() {
    std::vector<tFound> Found;
    tQF2DBox Safe;
    Safe.Set(40.0f, 30.0f, 600.0f, 450.0f);
    const tMLLayoutCheck::tTree Tree{m_pRoot, "test", {0.0f, 0.0f}, nullptr};
    const int32_t Count = tMLLayoutCheck::CheckTrees(&Tree, 1, Safe, Record, &Found);
    EXPECT_EQ(Count, static_cast<int32_t>(Found.size()));
    return Found;
  }
  tMLStyle* m_pPlain = nullptr;
  tMLBaseControl* m_pRoot = nullptr;
};

TEST_F(MLLayoutCheck, EachFaultIsNamedWithItsScreenAndControl) {
  struct tCase {
    const char* m_pWhat;
    void (*m_pMake)(MLLayoutCheck&);
    std::vector<tMLLayoutCheck::tFault> m_Expected;
    const char* m_pNamed;  // a piece of the first line
  };
  const tCase Cases[] = {
      {"texts that fit, inside the safe area, apart, readable",
       [](MLLayoutCheck& r) {
         r.Text("a", "abc", 100, 100, 100, 40);
         r.Text("b", "defgh", 100, 200, 100, 40, r.Panel("dark", 0x101020FF, 0xFFFFFFFF));
       },
       {},
       ""},
      {"too long",
       [](MLLayoutCheck& r) { r.Text("long", "abcdefghijklmnop", 100, 100, 50, 30); },
       {tMLLayoutCheck::FAULT_TOO_LONG},
       "screen 'test' control 'long' \"abcdefghijklmnop\""},
      {"outside the safe area",
       [](MLLayoutCheck& r) { r.Text("edge", "abcdef", 590, 100, 50, 40); },
       {tMLLayoutCheck::FAULT_OUTSIDE_SAFE_AREA},
       "control 'edge'"},
      {"overlapping",
       [](MLLayoutCheck& r) {
         r.Text("one", "abc", 100, 100, 100, 40);
         r.Text("two", "abc", 100, 110, 100, 40);
       },
       {tMLLayoutCheck::FAULT_OVERLAP},
       "control 'one' \"abc\""},
      {"low contrast",
       [](MLLayoutCheck& r) { r.Text("grey", "abc", 100, 100, 100, 40, r.Panel("grey", 0x808080FF, 0x9A9A9AFF)); },
       {tMLLayoutCheck::FAULT_LOW_CONTRAST},
       "control 'grey'"},
      {"partly under a panel drawn after it",
       [](MLLayoutCheck& r) {
         r.Text("under", "abcdefgh", 100, 100, 100, 40);
         r.Place("cover", r.Panel("cover", 0x000000FF, 0xFFFFFFFF), 80, 100, 40, 40);
       },
       {tMLLayoutCheck::FAULT_HIDDEN},
       "control 'under'"},
      {"wholly under an opaque dialog: not seen, not checked",
       [](MLLayoutCheck& r) {
         r.Text("behind", "abcdefghijklmnop", 100, 100, 50, 40);
         r.Place("dialog", r.Panel("dialog", 0x000000FF, 0xFFFFFFFF), 60, 60, 300, 200);
       },
       {},
       ""},
      {"under a see-through dialog: the texts overlap",
       [](MLLayoutCheck& r) {
         r.Text("title", "abcdef", 100, 100, 100, 40);
         r.Place("glass", r.Panel("glass", 0x00000040, 0xFFFFFFFF), 60, 60, 300, 200);
         r.Text("question", "abcdef", 110, 105, 100, 40, r.Panel("clear", 0x00000000, 0xFFFFFFFF));
       },
       {tMLLayoutCheck::FAULT_OVERLAP},
       "control 'title'"},
  };
  for (const tCase& rCase : Cases) {
    SCOPED_TRACE(rCase.m_pWhat);
    m_pRoot = Box("root", nullptr, m_pPlain, 640, 480);
    m_pRoot->SetAutoPositionChildren(false);
    rCase.m_pMake(*this);
    const std::vector<tFound> Found = Check();
    std::vector<tMLLayoutCheck::tFault> Faults;
    for (const tFound& r : Found) Faults.push_back(r.m_Fault);
    EXPECT_EQ(Faults, rCase.m_Expected) << (Found.empty() ? "" : Found[0].m_Line);
    if (!Found.empty()) {
      EXPECT_NE(Found[0].m_Line.find(rCase.m_pNamed), std::string::npos) << Found[0].m_Line;
      EXPECT_NE(Found[0].m_Line.find(tMLLayoutCheck::FaultName(rCase.m_Expected[0])), std::string::npos);
    }
  }
}

TEST_F(MLLayoutCheck, ContrastIsTheRatioOfRelativeLuminances) {
  EXPECT_NEAR(tMLLayoutCheck::Contrast(0xFFFFFFFF, 0x000000FF), 21.0f, 0.01f);
  EXPECT_NEAR(tMLLayoutCheck::Contrast(0x000000FF, 0xFFFFFFFF), 21.0f, 0.01f);
  EXPECT_NEAR(tMLLayoutCheck::Contrast(0x777777FF, 0xFFFFFF00), 4.48f, 0.01f) << "alpha plays no part";
  EXPECT_NEAR(tMLLayoutCheck::Contrast(0x123456FF, 0x123456FF), 1.0f, 0.001f);
}

}  // namespace
