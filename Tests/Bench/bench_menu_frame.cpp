// The main-thread cost of a menu frame against its reference measured in the
// same run (prints; not a test): a screen of 500 text controls in a
// vertically scrolling list, each frame tMenuLib::Update and tMenuLib::Render,
// against plotting the same 500 texts with QFFont_Plot and their 500
// backgrounds with tQFBitmap::PlotScaled straight through the 2D module
// (target: at most 1.5 times as long).
// The frames are drawn by the headless OpenGL back end when there is one,
// else (or with --null) by the null back end.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "Platform/GX.h"
#include "QF2D/QF2D.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFCursor/QFCursor.h"
#include "QFFont/QFFont.h"
#include "Support/BenchGraphics.h"
#include "Support/BenchTiming.h"
#include "Support/GXTestSupport.h"
#include "Support/TempFolder.h"
#include "Support/TestScreen.h"
#include "XQMem/XQMem.h"

namespace {

constexpr int32_t ROWS = 500;
constexpr int32_t FRAMES = 30;
constexpr int16_t ROW_WIDTH = 400;
constexpr int16_t ROW_HEIGHT = 16;
constexpr float FRAME_MS = 16.0f;
constexpr uint32_t WHITE = 0xFFFFFFFF;

std::string RowText(int32_t Row) {
  char Text[64];
  std::snprintf(Text, sizeof(Text), "Row %03d of the scrolling list", Row);
  return Text;
}

// The screen: a root that scrolls vertically, holding the rows one under the
// other, each a text control with its style's background.
struct tMenuScreen {
  tMLScreen* m_pScreen = nullptr;
  tMLBaseControl* m_pRoot = nullptr;
  std::vector<tMLBaseControl*> m_Rows;
};

tMenuScreen MakeScreen(tMLStyle* pStyle) {
  tMenuScreen s;
  tQFAssetPool::CreateGroup("//MenuLib/Main/bench", true);
  s.m_pScreen = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen("bench", false, true);
  s.m_pRoot = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl("bench_root", pStyle, tMLBaseControl::BOX, true);
  s.m_pRoot->SetPosition(0, 0);
  s.m_pRoot->SetWidth(ROW_WIDTH);
  s.m_pRoot->SetHeight(400);
  s.m_pRoot->SetCurrentWidth(ROW_WIDTH);
  s.m_pRoot->SetCurrentHeight(400);
  s.m_pRoot->SetAutoPositionChildren(true);
  s.m_pRoot->SetScrollV(true, false);
  for (int32_t Row = 0; Row < ROWS; ++Row) {
    const std::string Name = "row" + std::to_string(Row);
    tMLBaseControl* pRow =
        new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl(Name.c_str(), pStyle, tMLBaseControl::TEXT, true);
    const std::string Text = RowText(Row);
    pRow->EnsureDataLargeEnough(static_cast<int32_t>(Text.size()) + 1, 0, false, false);
    if (char* pText = pRow->GetText()) std::memcpy(pText, Text.c_str(), Text.size() + 1);
    pRow->SetWidth(ROW_WIDTH);
    pRow->SetHeight(ROW_HEIGHT);
    pRow->SetCurrentWidth(ROW_WIDTH);
    pRow->SetCurrentHeight(ROW_HEIGHT);
    pRow->SetPosition(0, static_cast<int16_t>(Row * ROW_HEIGHT));
    pRow->AddControlInside(s.m_pRoot);
    s.m_Rows.push_back(pRow);
  }
  s.m_pScreen->SetRoot(s.m_pRoot);
  return s;
}

double MenuFrame(tMenuLib* pLib) {
  const tClock::time_point Start = tClock::now();
  pLib->Update(FRAME_MS);
  pLib->Render(false);
  GXDrawDone();
  return Seconds(Start);
}

// The same texts and backgrounds plotted one by one.
double DirectFrame(qffontstyle& Style, tQFBitmap* pBackground, const std::vector<std::string>& Texts) {
  const tClock::time_point Start = tClock::now();
  for (int32_t Row = 0; Row < ROWS; ++Row) {
    const float Y = static_cast<float>((Row % 25) * ROW_HEIGHT);
    const tQF2DBox Box = {{0.0f, Y}, {static_cast<float>(ROW_WIDTH), Y + ROW_HEIGHT}};
    pBackground->PlotScaled(Box, tQFBitmap::PLOTMODULATEALPHA, WHITE, 1.0f);
    QFFont_Plot(&Style, ROW_WIDTH, 0.0f, Y, Texts[static_cast<size_t>(Row)].c_str(), true, nullptr);
  }
  GXDrawDone();
  return Seconds(Start);
}

}  // namespace

int main(int argc, char** argv) {
  bool bGL = false;
  const std::unique_ptr<ScopedGX> pGX = BenchGraphics_Start(argc, argv, &bGL);
  ScopedTestScreen Screen(GXEurgb60Hz480IntDf);
  TempFolder Disc("orbian-bench-menu");
  msfont* pFont = BenchGraphics_LoadFont(Disc, 4096);
  if (!pFont) return 1;

  static tQFCursorI s_Cursor;
  tQFCursor::SetCursor(&s_Cursor, false);
  tMenuLib* pLib = tMenuLib::Get();
  pLib->Initialise(nullptr, true);
  tMLStyle::SetNumFonts(1, 1);
  tMLStyle::LoadFont(0, 0, "bench", 1.0f, 1.0f, 0.0f);
  tMLStyle* pStyle = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle("//MenuLib/Main/SBenchRow", "", true, 1, 60);
  pStyle->SetFontColour(WHITE, NORMAL, 0);
  pStyle->SetColour(0x304060FF, NORMAL, 0);

  tMenuScreen Menu = MakeScreen(pStyle);
  tMLHistory::m_spCurrentScreen = Menu.m_pScreen;
  pLib->InsertScreen(Menu.m_pScreen, tMLScreen::INSERT_LAST, false);

  tWIIBitmap* pBackground = tWIIBitmap::CreateBitmap("bench_bg", 8, 8, GX_TF_RGBA8, false, nullptr, nullptr);
  if (!pBackground) {
    std::fprintf(stderr, "bench_menu_frame: no background bitmap\n");
    return 1;
  }
  qffontstyle Style;
  Style.pFont = pFont;
  Style.FGColour = WHITE;
  std::vector<std::string> Texts;
  for (int32_t Row = 0; Row < ROWS; ++Row) Texts.push_back(RowText(Row));

  // One frame each first: the layout and the pipeline caches settle.
  const auto [MenuTime, Direct] = MediansInTurn(
      FRAMES, [&] { return MenuFrame(pLib); }, [&] { return DirectFrame(Style, pBackground, Texts); });
  std::printf("menu frame (%s back end): %d text controls in a scrolling list: Update and Render %.3f ms, the texts "
              "and backgrounds plotted straight %.3f ms (medians of %d frames in turn): %.2fx (target: at most "
              "1.5x)\n",
              bGL ? "headless OpenGL" : "null", ROWS, MenuTime * 1000.0, Direct * 1000.0, FRAMES,
              MenuTime / Direct);

  pLib->RemoveScreen(Menu.m_pScreen, nullptr);
  tMLHistory::m_spCurrentScreen = nullptr;
  Menu.m_pScreen->SetRoot(nullptr);
  pBackground->Release();
  QFFont_ReleaseFont(pFont);
  return 0;
}
