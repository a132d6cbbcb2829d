// The assertion display's presenter: draws each page of a report with 2D
// drawing and the default font, and presents it.
#include "QF2D/QF2D.h"
#include "QFDebug/QFDebugScreen.h"
#include "QFFont/QFFont.h"
#include "QFFont/Shared/QFFontInternal.h"
#include "QFScreen/MSScreenRecord.h"
#include "QFScreen/QFScreen.h"

namespace {

constexpr float MARGIN = 20.0f;
// The second column of a stack trace: the function's name.
constexpr float TRACE_FUNCTION_X = 140.0f;
constexpr float GAP = 8.0f;
// Clears: colour, alpha and depth.
constexpr uint32_t CLEAR_ALL = 7;
constexpr uint32_t CLEAR_COLOUR = 1;

class tMSFontPresenter : public tQFDebugPresenter {
 public:
  bool IsScreenSetUp() override { return __atomic_load_n(&__QFScreen.Width, __ATOMIC_RELAXED) != 0; }

  void Begin() override {
    // Reports are drawn on the screen, unfaded; a render target comes back
    // at the end.
    m_pTarget = QFScreen_GetRenderBuffer();
    QFScreen_SetRenderBuffer(nullptr, false, nullptr, 0);
    QFScreen_SetFade(0.0f);
    m_Origin = *QF2D_GetOrigin();
    QF2D_SetOrigin(0.0f, 0.0f);
    QF2D_Clear(0x000000FF, CLEAR_ALL);
  }

  void PresentPage(const tQFDebugScreenPage& Page) override {
    QF2D_Clear(Page.m_BoxColour, CLEAR_COLOUR);
    qffontstyle Style;
    Style.FGColour = Page.m_TextColour;
    const float Width = static_cast<float>(__QFScreen.Width) - 40.0f;
    float y = MARGIN;
    const auto Text = [&](float x, const char* pText) {
      if (!pText) return y;
      return QFFont_Plot(&Style, Width - (x - MARGIN), x, y, pText, true, nullptr).BotRight.Y;
    };
    y = Text(MARGIN, Page.m_pVersionName) + GAP;
    if (Page.m_bShowTrace) {
      y = Text(MARGIN, Page.m_pTraceTitle) + GAP;
      for (int32_t i = 0; i < Page.m_NumTraceLines && i < QFDEBUG_MAX_TRACE_LINES; ++i) {
        const float Bottom = Text(MARGIN, Page.m_TraceAddress[i]);
        const float Bottom2 = Text(TRACE_FUNCTION_X, Page.m_pTraceFunction[i]);
        y = Bottom > Bottom2 ? Bottom : Bottom2;
      }
      y += GAP;
    } else {
      y = Text(MARGIN, Page.m_pText) + GAP;
    }
    Text(MARGIN, Page.m_pHelpLine);
    QFScreen_Ready();
  }

  void End(uint32_t BoxColour) override {
    QF2D_Clear(BoxColour, CLEAR_COLOUR);
    QFScreen_Ready();
    QFScreen_Ready();
    QF2D_SetOrigin(m_Origin.X, m_Origin.Y);
    if (m_pTarget) QFScreen_SetRenderBuffer(m_pTarget, false, nullptr, 0);
    m_pTarget = nullptr;
  }

 private:
  tQF2DCoord m_Origin{0.0f, 0.0f};
  tQFBitmap* m_pTarget = nullptr;
};

tMSFontPresenter s_Presenter;

}  // namespace

void MSFont_InstallPresenter() { QFDebug_SetPresenter(&s_Presenter); }
