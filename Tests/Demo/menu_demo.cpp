// menu_demo: a menu screen, read from a description file of its own that
// defines its styles too, drawn by the menu library through the engine's
// calls only.  Windowed until the window is closed, or headless with a
// screenshot:
//
//   menu_demo [--headless] [--frames N] [--screenshot FILE.png] [--expect STORED.png]
//             [--aspect 4:3|16:9] [--disc DIR] [--screen NAME] [--input-script FILE]
//
// The disc (menu_disc beside the program) holds the descriptions
// (Tests/Demo/Menu/Screens), a font that fontmake writes and the pictures
// that bmpack writes (Tests/Demo/Menu).
//
// The first screen, "menu_demo" (the default): four buttons in the states
// NORMAL, OVER, CLICKED and DISABLED with a picture per state and a left
// image with margins; a text in the OVER state whose second of three links
// is highlighted; a list of twelve rows of "integer", "ratio", "percent" and
// "CAPSstring" values that scrolls by itself and stands at its end with its
// bar; a row split by "BarL" and "BarR" at 30; a text turned 90 degrees; a
// hook control whose render function draws a gauge.  The picture is taken
// after 120 frames, when fades and scrolls rest.
//
// The screen "interact" answers the players: remote 0 (the input manager's
// channel 0, the mouse and keyboard in a window, --input-script headless) is
// menu user 0, whose pointer is drawn as a small marker.  Its grid of six
// buttons and its list of twenty rows are quick-navigation areas; a text
// holds three links on one line; a checkable control moves the highlight
// down once selected; one control takes the highlight from the pointer only,
// one clicks itself, one has a sub text and one is selected by the remote's
// button 1 wherever the highlight is.  Each highlight change prints
// "highlight <user> <reason> <control>", each selection "select <control>
// <action> <parameter>".
//
// The screen "tables": a list of seven players (name, score, time) without
// a sort column whose three header cells sort it through
// "//MenuLib/FSortColumn" (ascending, descending, back to the source order),
// in weighted columns of -2 and -4 beside a fixed one; five names in two
// repeat columns; a slider of two parts at 30 and 70 over a back style; a
// tab container of three tabs and one whose first tab is hidden.
//
// The screen "popup" opens menus: a button whose menu ("FMenu") has three
// items, a separator and an item that gains the focus and shows its
// sub-menu as a preview; a control bound to an integer through the "menu"
// data type, which opens its menu of three values and steps through them
// with left and right; a button near the bottom whose menu flips upward,
// with an item whose sub text of 41 characters opens the multi-line
// tooltip; an editable text that opens the on-screen keyboard under it.  It
// prints "menus <count> top <menu> fade <type>" whenever the number of open
// menus changes, "tooltip <box>" when a tooltip opens, "text <control>
// '<text>'" when the edited or the bound text changes (the caret shown as
// "|") and "select <control> <action> <parameter>" for each item chosen.
//
// The screen "3d" puts the sample disc's models into the menu through 3D
// controls, animated by the game's controller (Samples/models.ast,
// Samples/model_textures.ast and menu/items.ast, copied beside the
// descriptions): a box that spins ("world_node spin") while normal and rests
// in the still pose ("world_node idle") while the pointer highlights it (its
// cube a 3D control inside it, scaled to it); a tilted stand holding a 3D
// control whose text rides on its own animation node; a poster whose
// material "Poster!1" takes the sprite "PosterSpr" of a larger texture
// through a UV window.  The controls with models draw them themselves after
// their children.  It prints the highlight changes as "interact" does.
//
// The screen "video" plays the disc's "Movies/intro" in two movie controls
// (LETTERBOX and CROP, the second naming the path in capitals so that it
// borrows the first one's stream) and draws the bitmap that
// tQFFMV::AddStream plays "Movies/intro.usm" into below them.  It prints the
// controls' stream lines ("Starting stream <path>", "Referencing stream
// <path>").
//
// Every frame passes 16 ms to tMenuLib::Update.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Animation/AnimControl.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLFunc.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "Platform/Settings.h"
#include "QF2D/QF2D.h"
#include "QF3D/QF3D.h"
#include "QF3D/TEV.h"
#include "QFAnim/QFAnim.h"
#include "QFAnimBlender/QFAnimBlender.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFCursor/QFCursor.h"
#include "QFBinSort/QFBinSort.h"
#include "QFCamera/QFCamera.h"
#include "QFInput/QFInput.h"
#include "QFLight/QFLight.h"
#include "QFMaths/QFTrig.h"
#include "QFModel/WIIModel.h"
#include "QFWorld/QFWorld.h"
#include "QFDebug/QFDebug.h"
#include "QFFMV/QFFMV.h"
#include "QFSnd/QFSnd.h"
#include "QFFont/QFFont.h"
#include "QFScreen/QFScreen.h"
#include "Support/DemoRun.h"
#include "XQMem/XQMem.h"

namespace {

// The picture is taken after this many frames of 16 ms.
constexpr int32_t FRAMES = 120;
constexpr float FRAME_MS = 16.0f;
constexpr uint32_t BACKGROUND = 0x182030FF;
constexpr uint32_t WHITE = 0xFFFFFFFF;
constexpr int32_t BAR_VALUE = 30;
// The rows' values: integers, ratios (hundredths), percentages (shown as a signed byte: 300 shows 44) and
// texts shown in capitals.
constexpr int32_t INTEGERS[3] = {7, -12, 2048};
constexpr int32_t RATIOS[3] = {1234, 5, -1234};
constexpr int32_t PERCENTS[3] = {50, 75, 300};
const char* const TEXTS[3] = {"héllo", "menu", "orbian zorvel"};

// Every report is printed and the run goes on (a headless run has no one to
// press a button on an assertion screen).
void PrintReport(const char* pFile, int32_t Line, const char*, const char* pMessage, int32_t*, tAssertLevel) {
  std::fprintf(stderr, "menu_demo: %s:%d: %s\n", pFile ? pFile : "?", static_cast<int>(Line),
               pMessage ? pMessage : "");
}

// The movie controls' stream lines go to standard output; other debug
// output is not shown.
void PrintStreamLine(const char* pText) {
  if (pText && std::strstr(pText, " stream ")) std::fputs(pText, stdout);
}

// Where the "video" screen draws the auto-stream's bitmap (2D units).
constexpr float AUTO_LEFT = 240.0f, AUTO_TOP = 360.0f, AUTO_RIGHT = 400.0f, AUTO_BOTTOM = 450.0f;

// A variable's id: three letters and a digit.
int32_t Id(const char* pStem, char Digit) {
  const char Name[5] = {pStem[0], pStem[1], pStem[2], Digit, 0};
  return static_cast<int32_t>(QFAsset_FourCC(Name));
}

// The values the screen shows.
class tDemoDS : public tMLDS {
 public:
  tDemoDS() : tMLDS("//MenuDemo/DemoDS", true) {
    static const tQFVars::tVarCreationItem s_Vars[] = {
        {tQFVars::tVar::TYPE_INTEGER, "Int0", QFAsset_FourCC("Int0"), 0},
        {tQFVars::tVar::TYPE_INTEGER, "Int1", QFAsset_FourCC("Int1"), 0},
        {tQFVars::tVar::TYPE_INTEGER, "Int2", QFAsset_FourCC("Int2"), 0},
        {tQFVars::tVar::TYPE_INTEGER, "Rat0", QFAsset_FourCC("Rat0"), 0},
        {tQFVars::tVar::TYPE_INTEGER, "Rat1", QFAsset_FourCC("Rat1"), 0},
        {tQFVars::tVar::TYPE_INTEGER, "Rat2", QFAsset_FourCC("Rat2"), 0},
        {tQFVars::tVar::TYPE_INTEGER, "Pct0", QFAsset_FourCC("Pct0"), 0},
        {tQFVars::tVar::TYPE_INTEGER, "Pct1", QFAsset_FourCC("Pct1"), 0},
        {tQFVars::tVar::TYPE_INTEGER, "Pct2", QFAsset_FourCC("Pct2"), 0},
        {tQFVars::tVar::TYPE_STRING, "Str0", QFAsset_FourCC("Str0"), 0},
        {tQFVars::tVar::TYPE_STRING, "Str1", QFAsset_FourCC("Str1"), 0},
        {tQFVars::tVar::TYPE_STRING, "Str2", QFAsset_FourCC("Str2"), 0},
        {tQFVars::tVar::TYPE_INTEGER, "Bar", QFAsset_FourCC("Bar_"), 0},
        {tQFVars::tVar::TYPE_INTEGER, "Level", QFAsset_FourCC("Levl"), 0},
        {tQFVars::tVar::TYPE_INVALID, nullptr, 0, 0}};
    CreateVarsFromList(s_Vars);
    for (int32_t i = 0; i < 3; ++i) {
      const char Digit = static_cast<char>('0' + i);
      SetInteger(Id("Int", Digit), INTEGERS[i]);
      SetInteger(Id("Rat", Digit), RATIOS[i]);
      SetInteger(Id("Pct", Digit), PERCENTS[i]);
      SetString(Id("Str", Digit), TEXTS[i]);
    }
    SetInteger(static_cast<int32_t>(QFAsset_FourCC("Bar_")), BAR_VALUE);
  }
};

// The "tables" screen's lists: seven players, and five names.
class tTableDS : public tMLDS {
 public:
  struct tPlayer {
    const char* m_pName;
    int32_t m_Score;
    float m_Time;
  };
  tTableDS(const char* pPath, int32_t Count) : tMLDS(pPath, true), m_Count(Count) {
    static const tQFVars::tVarCreationItem s_Vars[] = {
        {tQFVars::tVar::TYPE_STRING, "Name", QFAsset_FourCC("Name"), 0},
        {tQFVars::tVar::TYPE_INTEGER, "Score", QFAsset_FourCC("Scor"), 0},
        {tQFVars::tVar::TYPE_FLOAT, "Time", QFAsset_FourCC("Time"), 0},
        {tQFVars::tVar::TYPE_INVALID, nullptr, 0, 0}};
    CreateVarsFromList(s_Vars);
  }
  int32_t GetNumIndices(int32_t) override { return m_Count; }
  void SetIndex(int32_t Index, tMLTableR*) override {
    static const tPlayer s_Players[] = {{"Mira", 420, 31.5f}, {"Tobias", 980, 28.25f}, {"Ana", 615, 40.0f},
                                        {"Kemal", 120, 55.75f}, {"Lotte", 760, 33.0f}, {"Ben", 505, 29.5f},
                                        {"Ines", 880, 47.25f}};
    if (Index < 0 || Index >= m_Count || Index >= 7) return;
    SetString(static_cast<int32_t>(QFAsset_FourCC("Name")), s_Players[Index].m_pName);
    SetInteger(static_cast<int32_t>(QFAsset_FourCC("Scor")), s_Players[Index].m_Score);
    SetFloat(static_cast<int32_t>(QFAsset_FourCC("Time")), s_Players[Index].m_Time);
  }

 private:
  int32_t m_Count;
};

// The hook control's drawing: a gauge of ten segments, seven lit, over the
// control's box; true lets the control draw itself on top.
bool Gauge(tMLBaseControl* pCtrl, uint32_t Modulate, void*) {
  const float X = pCtrl->GetScreenX(), Y = pCtrl->GetScreenY();
  const float W = pCtrl->GetCurrentWidth(), H = pCtrl->GetCurrentHeight();
  constexpr int32_t SEGMENTS = 10, LIT = 7;
  for (int32_t i = 0; i < SEGMENTS; ++i) {
    const uint32_t Colour = (i < LIT ? 0x40D060FF : 0x304030FF) & Modulate;
    const float x0 = X + W * static_cast<float>(i) / SEGMENTS + 2.0f;
    const float x1 = X + W * static_cast<float>(i + 1) / SEGMENTS - 2.0f;
    const tQF2DCoordCol Quad[4] = {{x0, Y, Colour}, {x1, Y, Colour}, {x0, Y + H, Colour}, {x1, Y + H, Colour}};
    QF2D_PlotQuad(Quad, QF2D_PLOTMODULATEALPHA);
  }
  return true;
}

// The four scroll-bar styles, which the library reads when it sets up its
// first control (before any description is read), and the hook control's
// render function.  The screen's own styles are in its description.
void MakeLibraryStyles() {
  const char* const SCROLL[] = {"//menulib/main/S_ScrollVTop", "//menulib/main/S_ScrollVBody",
                                "//menulib/main/S_ScrollVBottom", "//menulib/main/S_ScrollVThumb"};
  const uint32_t SCROLL_COLOURS[] = {0x8090A0FF, 0x303848FF, 0x8090A0FF, 0xD0D8E0FF};
  for (int32_t i = 0; i < 4; ++i) {
    tMLStyle* p = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle(SCROLL[i], "", true, 1, 60);
    if (!p) continue;
    p->SetFont(0, 0, MAXSTATES, tMLStyle::ALL_SETS);
    p->SetFontColour(WHITE, MAXSTATES, tMLStyle::ALL_SETS);
    p->SetColour(SCROLL_COLOURS[i], MAXSTATES, tMLStyle::ALL_SETS);
    p->SetInitialWidth(20);
    p->SetInitialHeight(20);
  }
  tMLRenderFunc::Create("//MenuDemo/FGauge", Gauge);  // kept by the pool
}

tMLBaseControl* Control(const char* pName, const char* pScreen = "menu_demo") {
  const std::string Path = std::string("//MenuLib/Main/") + pScreen + "/" + pName;
  tMLBaseControl* pCtrl = tMLBaseControl::Find(Path.c_str(), false);
  if (pCtrl) pCtrl->DecRef();  // the screen's group holds it
  return pCtrl;
}

// What the "popup" screen prints, each line when its value changes.
class tPopupPrints {
 public:
  void Frame() {
    const int32_t Open = tMLScreen::GetNumMenusOpen();
    if (Open != m_Open) {
      const tMLBaseControl* pTop = Open > 0 ? tMLScreen::m_spOpenMenus[Open - 1] : nullptr;
      std::printf("menus %d top %s fade %d\n", static_cast<int>(Open), pTop ? pTop->GetName() : "none",
                  static_cast<int>(tMLScreen::m_sMenuFadeType));
      m_Open = Open;
    }
    if (tMLScreen::m_sToolTipOpen && !m_ToolTip && Open > 0)
      std::printf("tooltip %s\n", tMLScreen::m_spOpenMenus[Open - 1]->GetName());
    m_ToolTip = tMLScreen::m_sToolTipOpen;
    // The first frame shows the texts as loaded: nothing to print.
    Text("name", m_Name, !m_First);
    Text("choice", m_Choice, !m_First);
    m_First = false;
    std::fflush(stdout);
  }

 private:
  // The control's text with the caret, in whichever phase, as "|".
  static void Text(const char* pName, std::string& rLast, bool Print) {
    const tMLBaseControl* pCtrl = Control(pName, "popup");
    std::string Now = pCtrl && pCtrl->GetText() ? pCtrl->GetText() : "";
    for (const char* pCaret : {"{//Screens/cursor_on}", "{//Screens/cursor_off}"})
      for (size_t At = Now.find(pCaret); At != std::string::npos; At = Now.find(pCaret))
        Now.replace(At, std::strlen(pCaret), "|");
    if (Print && Now != rLast) std::printf("text %s '%s'\n", pName, Now.c_str());
    rLast = Now;
  }

  int32_t m_Open = 0;
  bool m_ToolTip = false;
  bool m_First = true;
  std::string m_Name;
  std::string m_Choice;
};

// The interactive screen's prints: every highlight change and selection.
void* PrintHighlight(tMLScreen*, int32_t Reason, void* pCtrl, void* pUser, void*) {
  const auto* p = static_cast<const tMLBaseControl*>(pCtrl);
  std::printf("highlight %d %d %s\n", static_cast<int>(reinterpret_cast<intptr_t>(pUser)), static_cast<int>(Reason),
              p ? p->GetName() : "null");
  std::fflush(stdout);
  return nullptr;
}

void PrintSelect(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t, void*) {
  // Selections only: not the frame's calls before movement and after input.
  if (!pCtrl || (Action != ACTION_MAINACTION && Action != ACTION_SECONDACTION && Action != ACTION_AUTOCLICK)) return;
  // A link's function hears the link's parameter.
  const bool bLink = pCtrl->GetHighlightedLink() >= 0;
  std::printf("select %s %d %d\n", pCtrl->GetName(), static_cast<int>(Action),
              static_cast<int>(bLink ? tMLBaseControl::m_HyperLinkParam : pCtrl->GetSelectFnParam()));
  std::fflush(stdout);
}

// The pointer of menu user 0 as a small marker.
void DrawPointer(const tQFCursor& rCursor) {
  float X = 0.0f, Y = 0.0f;
  rCursor.GetPosition(X, Y);
  constexpr float HALF = 4.0f;
  constexpr uint32_t MARKER = 0xF0F0F0FF;
  const tQF2DCoordCol Quad[4] = {
      {X - HALF, Y - HALF, MARKER}, {X + HALF, Y - HALF, MARKER}, {X - HALF, Y + HALF, MARKER}, {X + HALF, Y + HALF, MARKER}};
  QF2D_PlotQuad(Quad, QF2D_PLOTMODULATEALPHA);
}

// The states the screenshot shows, set again after each update (the
// screen's own frame puts its controls back to NORMAL).
void HoldStates(tMLScreen* pScreen) {
  if (tMLBaseControl* p = Control("bclicked")) p->SetState(CLICKED);
  if (tMLBaseControl* p = Control("links")) {
    p->SetState(OVER);
    p->SetHighlightedLink(1);
  }
  if (tMLBaseControl* pOver = Control("bover")) {
    if (pScreen->GetHighlighted(0) != pOver) pScreen->SetHighlight(0, HIGHLIGHTCHANGE_CURSOR, pOver, -1, true);
    pOver->SetState(OVER);
  }
  if (tMLBaseControl* pList = Control("list")) pList->UpdateScrollBarAtBotFlag(true);
}

// The "3d" screen's engine: models, animations and the game's animation
// controller, started as the game starts them, and the packages its controls
// name.  False when a package is missing.
bool Start3D(tQFAssetBlock Packages[3]) {
  QFTrig_Initialise();
  QF3D_Initialise();
  tTEV::Initialise();
  tQFLight::Initialise();
  tWIIModel::Initialise();
  tQFBinSort::InitSort(tQFModel::tMesh::GetNumSortBins(), 256, 2048);
  tQFWorldNode_List::Initialise();
  QFAnim_Initialise();
  QFAnimBlender_Initialise();
  tAnimControl::Init();
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  if (!tQFAssetPool::Load("Samples/model_textures", &Packages[0], true) ||
      !tQFAssetPool::Load("Samples/models", &Packages[1], true))
    return false;
  tQFAssetPool::CreateGroup("//menu/items", true);
  const bool bItems = tQFAssetPool::Load("menu/items", &Packages[2], true);
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  tQFAsset::FlushFinaliseList();
  return bItems;
}

}  // namespace

int main(int argc, char** argv) {
  tDemoRun Run("menu_demo", "[--screen NAME] [--input-script FILE]");
  Run.m_Disc = tDemoRun::BesideProgram("menu_disc");
  std::string ScreenName = "menu_demo";
  std::string Script;
  const int Exit = Run.ReadOptions(argc, argv, [&](int& i, int Count, char** ppArgs) {
    const std::string Option = ppArgs[i];
    if (i + 1 >= Count || (Option != "--screen" && Option != "--input-script")) return false;
    (Option == "--screen" ? ScreenName : Script) = ppArgs[++i];
    return true;
  });
  if (Exit >= 0) return Exit;
  if (Script.empty() && std::getenv("ORBIAN_INPUT_SCRIPT")) Script = std::getenv("ORBIAN_INPUT_SCRIPT");
  if (!Run.PlayInputScript(Script)) return 2;
  const bool bFirst = ScreenName == "menu_demo";
  const bool bPopup = ScreenName == "popup";
  const bool b3D = ScreenName == "3d";
  const bool bVideo = ScreenName == "video";
  // The movies' bars grow with the picture shown; on a busy machine a
  // decoder may be a picture or two behind the clock.  The bars cover
  // less than 2 % of the picture, which may differ; the rest may not.
  if (bVideo) Run.m_Tolerance.m_MaxDifferingShare = 0.02;
  if (!Run.StartScreen(FRAMES + 1)) return 1;
  QFDebug_SetReportHook(PrintReport);
  tWIIBitmap::GetAssetType();
  QFFont_Initialise(4096);

  tQFAssetBlock Pictures;
  if (!tQFAssetPool::Load("menu_demo_bitmaps.ast", &Pictures, true)) {
    std::fprintf(stderr, "menu_demo: no pictures on the disc %s\n", Run.m_Disc.c_str());
    return 1;
  }
  // The interactive screen's input manager, whose user 0 the library takes
  // for menu user 0 with this cursor.
  if (!bFirst) tQFInput::Get();
  static tQFCursorI s_Cursor;
  s_Cursor.SetUser(0);
  tQFCursor::SetCursor(&s_Cursor, false);
  tMenuLib* pLib = tMenuLib::Get();
  pLib->Initialise(nullptr, true);
  tMLScreen::SetSafeZone(false);
  const bool bWide = SCGetAspectRatio() == SC_ASPECT_RATIO_16x9;
  tMLScreen::SetScreenSize(1920, bWide ? 1080 : 1485, 1.0f, 1.0f);
  tMLStyle::SetNumFonts(1, 1);
  if (!tMLStyle::LoadFont(0, 0, "fonts/menu_demo", 1.0f, 1.0f, 0.0f)) {
    std::fprintf(stderr, "menu_demo: no font on the disc %s\n", Run.m_Disc.c_str());
    return 1;
  }
  MakeLibraryStyles();
  tQFAssetBlock Packages3D[3];
  if (b3D) {
    if (!Start3D(Packages3D)) {
      std::fprintf(stderr, "menu_demo: the sample models or animations are not on the disc %s\n", Run.m_Disc.c_str());
      return 1;
    }
    // The menus' camera sees the models of the menu plane.
    qfcamera* pCamera = pLib->GetCamera();
    pCamera->NearPlane = 5.0f;
    pCamera->FarPlane = 7000.0f;
    QFCamera_SetCurrent(nullptr, pCamera);
  }
  new (XQMEM_NORMAL, __LINE__, __FILE__) tDemoDS;
  new (XQMEM_NORMAL, __LINE__, __FILE__) tTableDS("//MenuDemo/TableDS", 7);
  new (XQMEM_NORMAL, __LINE__, __FILE__) tTableDS("//MenuDemo/PairDS", 5);
  // Kept by the pool.
  tMLSelectFunc::Create("//MenuDemo/FSelect", PrintSelect);
  if (!bFirst) {
    if (!bPopup)
      tMLScreen::SetGlobalEvent(tMenuLib::EVENT_HIGHLIGHTCHANGE,
                                tMLScreenEventFunc::Create("//MenuDemo/FHighlight", PrintHighlight));
    pLib->SetCurrentUser(0, 0);
    pLib->SetAllowedUserMask(0, 0xFFFFFFFFu);
    // Remote 0's pointer (the mouse, in a window); the direction buttons
    // move the highlight, not the pointer.
    s_Cursor.SetUser(0);
    s_Cursor.SetSpeed(0.0f, 0.0f);
    pLib->SetCursor(0, &s_Cursor);
  }

  tQFBitmap* pAutoMovie = nullptr;
  if (bVideo) {
    QFDebug_SetPrintHook(PrintStreamLine);
    tQFFMV::Initialise();
    // The sound device (and its definition file) before any movie plays.
    tQFSnd::Get();
  }

  tQFAssetPool::CreateGroup("//MenuLib/Main", true);
  tMLScreen* pScreen = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen(ScreenName.c_str(), true, true);
  if (!pScreen || !pScreen->GetRoot()) {
    std::fprintf(stderr, "menu_demo: the screen %s did not load\n", ScreenName.c_str());
    return 1;
  }
  // The description leaves the root's place to the program: it covers the
  // menu area, whichever shape the display gives it.
  tMLBaseControl* pRoot = pScreen->GetRoot();
  pRoot->SetPosition(tMLScreen::m_sScreenX, tMLScreen::m_sScreenY);
  pRoot->SetWidth(tMLScreen::m_sScreenW);
  pRoot->SetHeight(tMLScreen::m_sScreenH);
  pRoot->SetCurrentWidth(tMLScreen::m_sScreenW);
  pRoot->SetCurrentHeight(tMLScreen::m_sScreenH);
  // The bound value starts at the first of its menu's items, checked.
  if (tMLBaseControl* pFirst = bPopup ? Control("easy", "popup") : nullptr) pFirst->SetCheckedWithoutDS(true);
  pLib->GoTo(pScreen, 0, false);
  // Opened once every file is read: files are not read while movies play.
  if (bVideo) pAutoMovie = tQFFMV::AddStream("Movies/intro.usm");

  tPopupPrints Prints;
  for (int32_t Frame = 0; Run.Continues(Frame); ++Frame) {
    QF2D_Clear(BACKGROUND, 7);
    pLib->Update(FRAME_MS);
    if (bFirst) HoldStates(pScreen);
    if (bPopup) Prints.Frame();
    pLib->Render(false);
    if (pAutoMovie) {
      tQF2DBox Box;
      Box.Set(AUTO_LEFT, AUTO_TOP, AUTO_RIGHT, AUTO_BOTTOM);
      pAutoMovie->PlotScaled(Box, tQFBitmap::PLOTMODULATEALPHA, WHITE, 1.0f);
    }
    if (!bFirst && !bVideo) DrawPointer(s_Cursor);
    QFScreen_Ready();
  }
  const int Status = Run.Finish();
  if (pAutoMovie) pAutoMovie->Release();
  if (bVideo) {
    // The movies end before the program does: the screen's video controls
    // give their streams back, and each stream goes at a frame once its
    // decoding thread has stopped, so nothing of them is left at exit.
    pLib->RemoveScreen(pScreen, nullptr);
    for (int32_t Frame = 0; Frame < 600 && tQFFMV::tStream::GetStreamCount() > 0; ++Frame) {
      pLib->Update(FRAME_MS);
      QFScreen_Ready();
    }
  }
  pLib->SetCursor(0, nullptr);
  tDemoRun::StopScreen();
  return Status;
}
