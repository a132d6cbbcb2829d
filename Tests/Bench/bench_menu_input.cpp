// The main-thread cost of a menu frame's input against its reference
// measured in the same run (prints; not a test): a screen of 500 controls in
// 25 rows of 20 inside a vertically scrolling list, with menu user 0's
// pointer on another control every frame and a shortcut button held, timed
// through tMenuLib::Update, against a depth-first walk of the same tree that
// asks every control IsPointInside for the same pointer position (the least
// that the hit test's children-first rule visits).  Target: at most 4 times
// as long.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLCursorInfo.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "Platform/GX.h"
#include "Platform/KPAD.h"
#include "QFAsset/QFAssetPool.h"
#include "QFCursor/QFCursor.h"
#include "Support/BenchGraphics.h"
#include "Support/BenchTiming.h"
#include "Support/GXTestSupport.h"
#include "Support/InputFixture.h"
#include "Support/TestScreen.h"
#include "XQMem/XQMem.h"

namespace {

constexpr int32_t ROWS = 25;
constexpr int32_t COLUMNS = 20;
constexpr int16_t CELL_WIDTH = 30;
constexpr int16_t CELL_HEIGHT = 24;
constexpr int16_t LIST_HEIGHT = 400;
constexpr int32_t FRAMES = 200;
constexpr float FRAME_MS = 16.667f;

tMLBaseControl* NewControl(const std::string& Name, tMLStyle* pStyle, tMLBaseControl* pParent, int16_t X, int16_t Y,
                           int16_t W, int16_t H, bool bSameLine) {
  tMLBaseControl* p =
      new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl(Name.c_str(), pStyle, tMLBaseControl::BUTTON, true);
  p->SetPosition(X, Y);
  p->SetWidth(W);
  p->SetHeight(H);
  p->SetCurrentWidth(W);
  p->SetCurrentHeight(H);
  p->m_LineHeight = bSameLine ? -1 : H;
  if (pParent) p->AddControlInside(pParent);
  return p;
}

// What the hit test cannot do with less: every control asked whether the
// point lies inside, in its own parent's content space.
int32_t Walk(tMLBaseControl* pCtrl, const tMLCursorInfo& rCursor) {
  int32_t Inside = pCtrl->IsPointInside(rCursor) != tMLBaseControl::INSIDE_False ? 1 : 0;
  tMLCursorInfo Local = rCursor;
  pCtrl->TransformCursor(Local);
  for (tMLBaseControl* p = pCtrl->GetChild(); p; p = p->GetNext()) Inside += Walk(p, Local);
  return Inside;
}

}  // namespace

int main(int argc, char** argv) {
  bool bGL = false;
  const std::unique_ptr<ScopedGX> pGX = BenchGraphics_Start(argc, argv, &bGL);
  ScopedTestScreen Screen(GXEurgb60Hz480IntDf);
  InputFixture Input;

  static tQFCursorI s_Cursor;
  tQFCursor::SetCursor(&s_Cursor, false);
  tMenuLib* pLib = tMenuLib::Get();
  pLib->Initialise(nullptr, false);

  tQFAssetPool::CreateGroup("//MenuLib/Main/benchinput", true);
  tMLStyle* pBox = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle("//MenuLib/Main/SBenchBox", "", true, 1, 60);
  tMLStyle* pCell = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle("//MenuLib/Main/SBenchCell", "", true, 1, 60);
  pCell->SetAcceptHighlight(true);
  tMLStyle* pKey = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle("//MenuLib/Main/SBenchKey", "", true, 1, 60);
  pKey->SetAcceptHighlight(true);
  pKey->SetShortCut(tMLStyle::SHORTCUT_BUTTON3);
  pKey->SetShortCutAction(tMLStyle::SHORTCUTACTION_MAINACTION);

  tMLScreen* pScreen = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen("benchinput", false, true);
  const int16_t Width = static_cast<int16_t>(COLUMNS * CELL_WIDTH);
  // The menu space is centred on the screen: the root covers all of it, the
  // list sits in the middle.
  tMLBaseControl* pRoot = NewControl("benchinput_root", pBox, nullptr, -1000, -1000, 2000, 2000, false);
  // Placed here, not by the layout.
  pRoot->SetAutoPositionChildren(false);
  tMLBaseControl* pList = NewControl("list", pBox, pRoot, 700, 800, Width, LIST_HEIGHT, false);
  pList->SetAutoPositionChildren(false);
  pList->SetScrollV(false, true);
  pList->m_TotalHeight = static_cast<int16_t>(ROWS * CELL_HEIGHT);
  std::vector<tMLBaseControl*> Cells;
  for (int32_t Row = 0; Row < ROWS; ++Row)
    for (int32_t Column = 0; Column < COLUMNS; ++Column)
      Cells.push_back(NewControl("cell" + std::to_string(Row) + "_" + std::to_string(Column),
                                 (Row == 0 && Column == 0) ? pKey : pCell, pList,
                                 static_cast<int16_t>(Column * CELL_WIDTH), static_cast<int16_t>(Row * CELL_HEIGHT),
                                 CELL_WIDTH, CELL_HEIGHT, Column != 0));
  pScreen->SetRoot(pRoot);
  // The first frame's refresh registers the shortcut of the first cell.
  pScreen->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
  tMLHistory::m_spCurrentScreen = pScreen;
  pLib->InsertScreen(pScreen, tMLScreen::INSERT_LAST, false);

  Input.Connect(0);
  Input.Poll();
  static tQFCursorI s_Pointer;
  s_Pointer.SetUser(0);
  pLib->SetIgnoreInput(false);
  pLib->SetCurrentUser(0, 0);
  pLib->SetAllowedUserMask(0, 0xFFFFFFFFu);
  pLib->SetCursor(0, &s_Pointer);

  // The pointer crosses the list's visible cells, another one every frame;
  // the first cell's shortcut button stays held.
  auto Inject = [&Input](int32_t Frame, bool bHold) {
    KPADStatus k = InputFixture::Resting();
    k.hold = bHold ? KPAD_BUTTON_1 : 0;
    k.pos = {-0.3f + 0.6f * static_cast<float>(Frame % 17) / 16.0f, -0.2f + 0.4f * static_cast<float>(Frame % 13) / 12.0f};
    k.dpd_valid_fg = 1;
    HostKPADInject(0, &k, 1);
    Input.Poll();
  };
  // A few frames first, with nothing held (the library ignores buttons held
  // when it started until they are let go): the shortcut tables, layout and
  // caches settle.
  for (int32_t Frame = 0; Frame < 4; ++Frame) {
    Inject(Frame, false);
    pLib->Update(FRAME_MS);
  }
  std::vector<double> MenuTimes, WalkTimes;
  std::set<const tMLBaseControl*> Highlighted;
  int32_t Hits = 0;
  int32_t Rebuilt = 0;
  for (int32_t Frame = 0; Frame < FRAMES; ++Frame) {
    Inject(Frame, true);
    tClock::time_point Start = tClock::now();
    pLib->Update(FRAME_MS);
    MenuTimes.push_back(Seconds(Start));
    if (tMLScreen::m_sShortCuts.m_ShortCutPressed) ++Rebuilt;
    Highlighted.insert(pScreen->GetHighlighted(0));
    // The same pointer, as the screen builds it.
    Start = tClock::now();
    tMLCursorInfo Cursor;
    if (Cursor.InitCursor(&s_Pointer)) Cursor.TransformCursor(pScreen->GetMatrix());
    Hits += Walk(pRoot, Cursor);
    WalkTimes.push_back(Seconds(Start));
  }
  const double MenuTime = Median(MenuTimes), WalkTime = Median(WalkTimes);
  std::printf("frames in which the held shortcut button rebuilt the shortcut tables: %d of %d\n", Rebuilt, FRAMES);
  std::printf("menu input: %d controls in %d rows of %d in a scrolling list, the pointer on %d controls in %d frames, "
              "a shortcut button held: Update %.4f ms, every control's IsPointInside %.4f ms (medians, %d points "
              "inside): %.2fx (target: at most 4x)\n",
              ROWS * COLUMNS, ROWS, COLUMNS, static_cast<int>(Highlighted.size()), FRAMES, MenuTime * 1000.0,
              WalkTime * 1000.0, Hits, MenuTime / WalkTime);

  pLib->SetCursor(0, nullptr);
  pLib->RemoveScreen(pScreen, nullptr);
  tMLHistory::m_spCurrentScreen = nullptr;
  pScreen->SetRoot(nullptr);
  return 0;
}
