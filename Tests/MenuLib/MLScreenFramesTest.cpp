// A screen read from its description and run through the library's own
// frame: entered by GoTo, laid out at its first update and drawn by Render;
// then frames of an unchanged screen of data-bound controls, which must claim
// no memory, set no text and lay nothing out again.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "LayoutTestSupport.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "Platform/DVD.h"
#include "QFAsset/QFAssetPool.h"
#include "Support/FakeClock.h"
#include "Support/HeapHelpers.h"
#include "Support/TempFolder.h"
#include "XQMem/XQMem.h"

namespace {

// A control that counts the layout passes reaching it: CalcPositions
// measures every visible child of the control it lays out.
class tLayoutProbe : public tMLBaseControl {
 public:
  tLayoutProbe(const char* pName, tMLStyle* pStyle) : tMLBaseControl(pName, pStyle, BASE, true) {}
  void CalcMinHorizontalSize() override {
    ++m_Passes;
    tMLBaseControl::CalcMinHorizontalSize();
  }
  int32_t m_Passes = 0;
};

// One piece of the recording: a control's background (a flat quad in its
// style's colour) or its text (glyphs on the font's pages in its font
// colour); runs of draws of one piece count once.
struct tPiece {
  bool m_Text;
  uint32_t m_Rgb;
  bool operator==(const tPiece& r) const { return m_Text == r.m_Text && m_Rgb == r.m_Rgb; }
};

std::ostream& operator<<(std::ostream& rOut, const tPiece& r) {
  char Text[32];
  std::snprintf(Text, sizeof(Text), "%s %06X", r.m_Text ? "text" : "bg", static_cast<unsigned>(r.m_Rgb));
  return rOut << Text;
}

class MLScreenFrames : public LayoutFixture {
 protected:
  void SetUp() override {
    LayoutFixture::SetUp();
    // The fixture's font is loaded: the screens are read from a disc of
    // their own.
    HostDVDSetFolders(m_Disc.Path(), m_Disc.Path() + "-out");
    m_SavedScale[0] = tMLScreen::m_ScaleX;
    m_SavedScale[1] = tMLScreen::m_ScaleY;
    m_SavedScale[2] = tMLScreen::m_InvScaleX;
    m_SavedScale[3] = tMLScreen::m_InvScaleY;
    m_SavedArea = tMLScreen::m_sTRCScreen;
    m_SavedPixels[0] = tMLScreen::m_sScreenX;
    m_SavedPixels[1] = tMLScreen::m_sScreenY;
    m_SavedPixels[2] = tMLScreen::m_sScreenW;
    m_SavedPixels[3] = tMLScreen::m_sScreenH;
    m_bSavedSafe = tMLScreen::m_sPlotInsideSafeZoneOnly;
    // The menu area is the recording's whole screen; descriptions are read
    // at scale 1.
    tMLScreen::SetSafeZone(false);
    tMLScreen::m_ScaleX = tMLScreen::m_ScaleY = tMLScreen::m_InvScaleX = tMLScreen::m_InvScaleY = 1.0f;
    tMLBaseControl::StartFrame(2000);  // nothing carried over
    tMLBaseControl::m_AnimStep = 0;
  }
  void TearDown() override {
    // The screens let go of their trees before the fixture releases every
    // control of the test's group.
    CloseScreens();
    for (tMLScreen* pScreen : m_Loaded) pScreen->SetRoot(nullptr);
    tMLScreen::m_ScaleX = m_SavedScale[0];
    tMLScreen::m_ScaleY = m_SavedScale[1];
    tMLScreen::m_InvScaleX = m_SavedScale[2];
    tMLScreen::m_InvScaleY = m_SavedScale[3];
    tMLScreen::m_sTRCScreen = m_SavedArea;
    tMLScreen::m_sPlotInsideSafeZoneOnly = m_bSavedSafe;
    tMLScreen::m_sScreenX = m_SavedPixels[0];
    tMLScreen::m_sScreenY = m_SavedPixels[1];
    tMLScreen::m_sScreenW = m_SavedPixels[2];
    tMLScreen::m_sScreenH = m_SavedPixels[3];
    tMLBaseControl::m_AnimStep = 0;
    tMLBaseControl::m_FadeStartTime = 0;
    tMLBaseControl::m_FadeEnded = false;
    LayoutFixture::TearDown();
  }

  // A style of the test's group drawn in Colour with its text in Font,
  // shown at once (no fade in).
  tMLStyle* Style(const std::string& Name, uint32_t Colour, uint32_t Font) {
    tMLStyle* p = TextStyle(Name);
    p->SetColour(Colour, MAXSTATES, tMLStyle::ALL_SETS);
    p->SetFontColour(Font, MAXSTATES, tMLStyle::ALL_SETS);
    p->SetTransitionSpeed(255);
    return p;
  }
  // "Style='<group>/Name'".
  std::string StyleAttr(const std::string& Name) const { return "Style='" + GroupPath() + "/" + Name + "'"; }
  // "Pos='x,y'" of the menu area's top left corner.
  static std::string AreaPos() {
    return "Pos='" + std::to_string(static_cast<int32_t>(tMLScreen::m_sTRCScreen.TopLeft.X)) + "," +
           std::to_string(static_cast<int32_t>(tMLScreen::m_sTRCScreen.TopLeft.Y)) + "'";
  }
  // The screen Name of the test's group read from Body (inside "MenuLib").
  tMLScreen* Load(const std::string& Name, const std::string& Body) {
    m_Disc.Write("Screens/" + Name + ".xml", "<MenuLib>" + Body + "</MenuLib>");
    HostDVDSetFolders(m_Disc.Path(), m_Disc.Path() + "-out");
    tMLScreen* pScreen = MakeScreen(Name, false);
    pScreen->Load(false);
    m_Loaded.push_back(pScreen);
    return pScreen;
  }
  // A control of the screen's group (the group keeps it).
  tMLBaseControl* Ctrl(const std::string& Screen, const std::string& Name) const {
    const std::string Path = GroupPath() + "/" + Screen + "/" + Name;
    tMLBaseControl* p = tMLBaseControl::Find(Path.c_str(), false);
    if (p) p->DecRef();
    return p;
  }
  // One frame of the program: the library's update and its drawing.
  void Frame() {
    m_pLib->Update(16.0f);
    m_pLib->Render(false);
  }
  // The recording as backgrounds and texts in drawing order.
  std::vector<tPiece> Pieces() {
    std::vector<tPiece> Out;
    for (const tStyleDraw& r : Draws()) {
      const tPiece Piece{!r.m_Textures.empty(), r.m_Colour >> 8};
      if (Out.empty() || !(Out.back() == Piece)) Out.push_back(Piece);
    }
    return Out;
  }

  TempFolder m_Disc{"orbian-mlframes"};
  FakeClock m_Clock{OSMillisecondsToTicks(100000)};
  std::vector<tMLScreen*> m_Loaded;
  float m_SavedScale[4] = {};
  tQF2DBox m_SavedArea{};
  int16_t m_SavedPixels[4] = {};
  bool m_bSavedSafe = false;
};

// ---------------------------------------------------------------------------
// Entering, laying out and drawing a described screen
// ---------------------------------------------------------------------------
TEST_F(MLScreenFrames, ADescribedScreenIsLaidOutAtItsFirstUpdateAndDrawnInTreeOrder) {
  // Each control its own background and font colour.
  Style("sroot", 0x102030FF, 0x111111FF);
  Style("stitle", 0x203040FF, 0xA0A0A0FF);
  Style("spanel", 0x304050FF, 0x121212FF);
  Style("syes", 0x405060FF, 0xB0B0B0FF);
  Style("sno", 0x506070FF, 0xC0C0C0FF);
  Style("sgone", 0x607080FF, 0xD0D0D0FF);
  tMLScreen* pScreen = Load(
      "quiz", "<basectrl Id='croot' " + StyleAttr("sroot") + " " + AreaPos() +
                  " Width='400' Height='300' AutoPosChildren='true'>"
                  "<basectrl Id='title' " + StyleAttr("stitle") + " Text='Quiz' Break='force'/>"
                  "<basectrl Id='panel' " + StyleAttr("spanel") + " AutoPosChildren='true' Break='force'>"
                  "<basectrl Id='yes' " + StyleAttr("syes") + " Text='Yes' Width='100' Height='30'/>"
                  "<basectrl Id='no' " + StyleAttr("sno") + " Text='No' Width='100' Height='30' Break='none'/>"
                  "</basectrl>"
                  "<basectrl Id='gone' " + StyleAttr("sgone") + " Text='Gone' Visible='false' Break='force'/>"
                  "</basectrl>");
  ASSERT_TRUE(pScreen->IsLoaded()) << m_Asserts.Describe();
  tMLBaseControl* pYes = Ctrl("quiz", "yes");
  tMLBaseControl* pNo = Ctrl("quiz", "no");
  tMLBaseControl* pPanel = Ctrl("quiz", "panel");
  ASSERT_TRUE(pYes && pNo && pPanel);

  tMenuLib::GoTo(pScreen, 0, false);
  EXPECT_NE(tMLHistory::GetCurrentScreen(), pScreen) << "entered at the next update";
  EXPECT_EQ(pPanel->GetCurrentWidth(), 0) << "not laid out yet";
  m_pLib->Update(16.0f);
  ASSERT_EQ(tMLHistory::GetCurrentScreen(), pScreen);
  // Laid out: the two buttons side by side in the panel's row, below the
  // title.
  EXPECT_EQ(pYes->GetCurrentWidth(), 100);
  EXPECT_EQ(pNo->GetCurrentWidth(), 100);
  EXPECT_EQ(pNo->GetScreenX(), pYes->GetScreenX() + 100);
  EXPECT_EQ(pNo->GetScreenY(), pYes->GetScreenY());
  EXPECT_GT(pPanel->GetScreenY(), Ctrl("quiz", "title")->GetScreenY());
  EXPECT_EQ(pPanel->GetCurrentWidth(), 200);

  ClearDraws();
  m_pLib->Render(false);
  const std::vector<tPiece> Expected = {
      {false, 0x102030}, {false, 0x203040}, {true, 0xA0A0A0}, {false, 0x304050},
      {false, 0x405060}, {true, 0xB0B0B0},  {false, 0x506070}, {true, 0xC0C0C0},
  };
  EXPECT_EQ(Pieces(), Expected) << "the hidden control draws nothing";
  // Every draw inside the menu area; the first button's background is its
  // box, and its text lies inside it.
  const tQF2DBox& rArea = tMLScreen::m_sTRCScreen;
  for (const tStyleDraw& r : Draws()) {
    EXPECT_GE(r.m_L, rArea.TopLeft.X);
    EXPECT_GE(r.m_T, rArea.TopLeft.Y);
    EXPECT_LE(r.m_R, rArea.BotRight.X);
    EXPECT_LE(r.m_B, rArea.BotRight.Y);
  }
  const float X = pYes->GetScreenX(), Y = pYes->GetScreenY();
  int32_t Seen = 0;
  for (const tStyleDraw& r : Draws()) {
    if ((r.m_Colour >> 8) == 0x405060 && r.m_Textures.empty()) {
      ++Seen;
      EXPECT_EQ(r.m_L, X);
      EXPECT_EQ(r.m_T, Y);
      EXPECT_EQ(r.m_R, X + 100);
      EXPECT_EQ(r.m_B, Y + 30);
    } else if ((r.m_Colour >> 8) == 0xB0B0B0 && !r.m_Textures.empty()) {
      ++Seen;
      EXPECT_TRUE(r.m_L >= X && r.m_R <= X + 100 && r.m_T >= Y && r.m_B <= Y + 30)
          << r.m_L << "," << r.m_T << " - " << r.m_R << "," << r.m_B;
    }
  }
  EXPECT_GE(Seen, 2);
}

// ---------------------------------------------------------------------------
// An unchanged screen
// ---------------------------------------------------------------------------
TEST_F(MLScreenFrames, AnUnchangedScreenOfBoundControlsClaimsFormatsAndLaysOutNothing) {
  // Values of every kind the types read: the types cycle over the rows.
  Ds()->SetInteger(Id("Int"), 42);
  Ds()->SetFloat(Id("Float"), 2.6f);
  Ds()->SetString(Id("Str"), "quiz night");
  Ds()->SetString(Id("Const"), "0000001AWord");
  for (int32_t i = 0; i < 4; ++i) Ds()->SetInteger(Id("IntA"), i + 1, i);
  struct tBinding {
    const char* m_pType;
    const char* m_pVar;
  };
  const tBinding Bindings[] = {
      {"integer", "Int"},        {"integerDash", "Int"},     {"integerNonZero", "Int"},  {"integerArray", "IntArr"},
      {"integerNonZeroArray", "IntArr"}, {"qffrac", "Float"}, {"floatPrecOne", "Float"}, {"percent", "Int"},
      {"percentDash", "Int"},    {"ratio", "Int"},           {"ratioDash", "Int"},       {"string", "Str"},
      {"CAPSstring", "Str"},     {"sortString", "Const"},    {"sortStringWide", "Const"}, {"SetHeight", "Int"},
      {"SetNegLHeight", "Int"},  {"SetNegWidthOpp", "Int"},  {"BarL", "Int"},            {"BarR", "Int"},
  };
  constexpr int32_t ROWS = 200;
  Style("sroot", 0x102030FF, 0xFFFFFFFF);
  Style("slist", 0x203040FF, 0xFFFFFFFF);
  Style("srow", 0x304050FF, 0xF0E0A0FF);
  std::string Body = "<basectrl Id='croot' " + StyleAttr("sroot") + " " + AreaPos() +
                     " Width='400' Height='300' AutoPosChildren='true'>"
                     "<basectrl Id='list' " + StyleAttr("slist") +
                     " Width='300' Height='200' VScroll='auto' AutoPosChildren='true' TextUpdate='true'>";
  for (int32_t i = 0; i < ROWS; ++i) {
    const tBinding& r = Bindings[i % (sizeof(Bindings) / sizeof(Bindings[0]))];
    Body += "<basectrl Id='r" + std::to_string(i) + "' " + StyleAttr("srow") + " Break='force' Data='" + Var(r.m_pVar) +
            "' DataType='" + r.m_pType + "'/>";
  }
  Body += "</basectrl></basectrl>";
  tMLScreen* pScreen = Load("rows", Body);
  ASSERT_TRUE(pScreen->IsLoaded()) << m_Asserts.Describe();
  tMLBaseControl* pRoot = pScreen->GetRoot();
  tMLBaseControl* pList = Ctrl("rows", "list");
  ASSERT_NE(pList, nullptr);
  EXPECT_TRUE(pList->GetUpdateTextPerFrame()) << "every row's type runs every frame";
  tLayoutProbe* pProbe =
      new (XQMEM_NORMAL, __LINE__, __FILE__) tLayoutProbe("probe", Style("sprobe", 0x00000000, 0xFFFFFFFF));
  pProbe->AddControlInside(pRoot);

  tMenuLib::GoTo(pScreen, 0, false);
  Frame();
  ASSERT_EQ(tMLHistory::GetCurrentScreen(), pScreen);
  EXPECT_GT(pProbe->m_Passes, 0) << "laid out at the first update";
  EXPECT_GT(pList->m_TotalHeight, pList->GetCurrentHeight()) << "the rows scroll";

  std::vector<tMLBaseControl*> Rows;
  std::vector<const void*> Buffers;
  std::vector<std::string> Texts;
  for (int32_t i = 0; i < ROWS; ++i) {
    tMLBaseControl* p = Ctrl("rows", "r" + std::to_string(i));
    ASSERT_NE(p, nullptr) << i;
    Rows.push_back(p);
    Buffers.push_back(p->m_pData);
    Texts.push_back(p->GetText() ? p->GetText() : "<none>");
  }
  EXPECT_EQ(Texts[0], "42");
  EXPECT_EQ(Texts[12], "QUIZ NIGHT");
  const int32_t Passes = pProbe->m_Passes;
  const int64_t Claims = HeapClaimsSoFar();
  const int64_t Held = HeapBlocksHeld();
  for (int32_t i = 0; i < 100; ++i) {
    ClearDraws();
    Frame();
  }
  EXPECT_EQ(HeapClaimsSoFar() - Claims, 0) << "claims in 100 frames";
  EXPECT_EQ(HeapBlocksHeld(), Held);
  EXPECT_EQ(pProbe->m_Passes, Passes) << "layout passes in 100 frames";
  for (int32_t i = 0; i < ROWS; ++i) {
    EXPECT_EQ(Rows[static_cast<size_t>(i)]->m_pData, Buffers[static_cast<size_t>(i)]) << "r" << i;
    EXPECT_EQ(Rows[static_cast<size_t>(i)]->GetText() ? Rows[static_cast<size_t>(i)]->GetText() : "<none>",
              Texts[static_cast<size_t>(i)])
        << "r" << i;
  }
  EXPECT_FALSE(Draws().empty()) << "the last frame drew the screen";
}

}  // namespace
