// Two speeds of the font module against references measured in the same run
// (prints; not a test):
//   1. 200 lines of 40 characters a frame laid out and drawn with QFFont_Plot,
//      against the same 8,000 glyph quads sent straight to the graphics layer
//      under the font's pipeline set-up (target: at most 2 times as long);
//   2. measuring the same text with QFFont_GetWidth, against one pass summing
//      the glyph widths from the font's table (target: at most 3 times).
// The frames are drawn by the headless OpenGL back end when there is one,
// else (or with --null) by the null back end.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Platform/DVD.h"
#include "Platform/GX.h"
#include "QF2D/QF2D.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFFile/QFFile.h"
#include "QFFont/QFFont.h"
#include "Support/BenchGraphics.h"
#include "Support/BenchTiming.h"
#include "Support/GXTestSupport.h"
#include "Support/TempFolder.h"
#include "Support/TestFonts.h"
#include "Support/TestScreen.h"

namespace {

constexpr int32_t LINES = 200;
constexpr int32_t CHARS = 40;
constexpr int32_t FRAMES = 20;
constexpr int32_t MEASURES = 200;

std::vector<std::string> Lines() {
  std::vector<std::string> All;
  for (int32_t i = 0; i < LINES; ++i) {
    std::string Line;
    for (int32_t k = 0; k < CHARS; ++k) Line += static_cast<char>('A' + (i * 7 + k * 3) % 26);
    All.push_back(Line);
  }
  return All;
}

double EngineFrame(qffontstyle& Style, const std::vector<std::string>& Text) {
  const tClock::time_point Start = tClock::now();
  for (int32_t i = 0; i < LINES; ++i)
    QFFont_Plot(&Style, 1e6f, 4.0f, static_cast<float>(i % 30) * 16.0f, Text[i].c_str(), true, nullptr);
  GXDrawDone();
  return Seconds(Start);
}

// The same quads straight to the layer, under the set-up one line applied.
double LayerFrame(qffontstyle& Style, const std::vector<std::string>& Text, const std::vector<msfont_vertex>& Quads) {
  QFFont_Plot(&Style, 1e6f, 4.0f, 0.0f, Text[0].c_str(), true, nullptr);
  GXDrawDone();
  const tClock::time_point Start = tClock::now();
  GXClearVtxDesc();
  GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
  GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
  GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XY, GX_F32, 0);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
  for (int32_t Line = 0; Line < LINES; ++Line) {
    GXBegin(GX_QUADS, GX_VTXFMT0, static_cast<uint16_t>(CHARS * 4));
    for (int32_t i = 0; i < CHARS * 4; ++i) {
      const msfont_vertex& v = Quads[static_cast<size_t>(i)];
      GXPosition2f32(v.X, v.Y + static_cast<float>(Line % 30) * 16.0f);
      GXColor1u32(v.Colour);
      GXTexCoord2f32(v.U, v.V);
    }
    GXEnd();
  }
  GXDrawDone();
  return Seconds(Start);
}

}  // namespace

int main(int argc, char** argv) {
  bool bGL = false;
  const std::unique_ptr<ScopedGX> pGX = BenchGraphics_Start(argc, argv, &bGL);
  ScopedTestScreen Screen(GXEurgb60Hz480IntDf);
  TempFolder Disc("orbian-bench-text");
  msfont* pFont = BenchGraphics_LoadFont(Disc, 2048);
  if (!pFont) return 1;
  qffontstyle Style;
  Style.pFont = pFont;
  Style.FGColour = 0xFFFFFFFF;
  const std::vector<std::string> Text = Lines();

  // One line's quads, as the glyph back end made them.
  QFFont_Plot(&Style, 1e6f, 4.0f, 0.0f, Text[0].c_str(), true, nullptr);
  const std::vector<msfont_vertex> Quads(gMSFont.m_pVertexArray, gMSFont.m_pVertexArray + CHARS * 4);
  const auto [Engine, Layer] = MediansInTurn(
      FRAMES, [&] { return EngineFrame(Style, Text); }, [&] { return LayerFrame(Style, Text, Quads); });
  std::printf("text (%s back end): %d lines of %d characters a frame: QFFont_Plot %.2f ms, the quads to the layer "
              "alone %.2f ms (medians of %d frames in turn): %.2fx (target: at most 2x)\n",
              bGL ? "headless OpenGL" : "null", LINES, CHARS, Engine * 1000.0, Layer * 1000.0, FRAMES, Engine / Layer);

  // Measuring against summing the widths.
  std::string All;
  for (const std::string& Line : Text) All += Line + "\n";
  std::vector<double> MeasureTimes, SumTimes;
  volatile float Sink = 0.0f;
  for (int32_t Round = 0; Round < MEASURES; ++Round) {
    tClock::time_point Start = tClock::now();
    Sink = Sink + QFFont_GetWidth(&Style, All.c_str(), nullptr);
    MeasureTimes.push_back(Seconds(Start));
    Start = tClock::now();
    float Sum = 0.0f;
    for (const char* p = All.c_str(); *p; ++p)
      if (*p >= 32) Sum += pFont->Characters[*p - 32].Width;
    Sink = Sink + Sum;
    SumTimes.push_back(Seconds(Start));
  }
  const double Measure = Median(MeasureTimes), Sum = Median(SumTimes);
  std::printf("text measuring: %d characters: QFFont_GetWidth %.1f us, summing the glyph widths %.1f us (medians of "
              "%d rounds in turn): %.2fx (target: at most 3x)\n",
              LINES * (CHARS + 1), Measure * 1e6, Sum * 1e6, MEASURES, Measure / Sum);
  QFFont_ReleaseFont(pFont);
  return 0;
}
