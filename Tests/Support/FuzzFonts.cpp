/*
 * Brings up the graphics and font modules over a temporary disc holding a generated font, then
 * drives texts through measuring, plotting and link drawing. The constructor writes the font's
 * pages and metrics before it loads the font by name. Attach gives those same pages to a font
 * parsed elsewhere, and Exercise runs one text through a table of formats on the 2D layer and
 * recording that the constructor started.
 */
#include "Support/FuzzFonts.h"

#include <vector>

#include "Platform/GXHost.h"
#include "QF2D/QF2D.h"
#include "QFBitmap/QFBitmap.h"
#include "QFBitmap/WIIBitmap.h"
#include "Support/FuzzFileLayer.h"
#include "Support/GXTestSupport.h"
#include "Support/TestFonts.h"
#include "Support/TestScreen.h"

FuzzFonts::FuzzFonts() {
  FuzzFileLayer_Start(m_Root);
  StartRecordingGXOnce();
  m_pScreen = new ScopedTestScreen(GXEurgb60Hz480IntDf);
  TestScreen_Start2D();
  tWIIBitmap::GetAssetType();
  const TestFontDesc Desc = TestFont_Fixed(7, 14);
  const std::vector<uint8_t> Pages = TestFont_Pages(Desc);
  m_Root.WriteBytes("disc/fuzzfont.ast", Pages.data(), Pages.size());
  const std::vector<uint8_t> Font = TestFont_Bytes(Desc);
  m_Root.WriteBytes("disc/fuzzfont.fnt", Font.data(), Font.size());
  QFFont_Initialise(2048);
  m_pFixture = QFFont_LoadFont("fuzzfont");
}

msfont* FuzzFonts::Attach(msfont* pFont) {
  if (pFont) pFont->pAssetBlock = QFBitmap_LoadMaps("fuzzfont");
  return pFont;
}

void FuzzFonts::Exercise(msfont* pFont, const char* pText) {
  // Entries after the first join flags of different kinds, so eight passes reach every flag listed
  // without trying all combinations.
  static const uint32_t Formats[] = {0,
                                     QFFONT_FORMAT_RIGHT | QFFONT_FORMAT_SPREAD_SPACES,
                                     QFFONT_FORMAT_CENTRE | QFFONT_FORMAT_SPREAD_CHARS | QFFONT_FORMAT_VCENTRE,
                                     QFFONT_FORMAT_BOTTOM | QFFONT_FORMAT_HELLIPSIS | QFFONT_FORMAT_BORDER,
                                     QFFONT_FORMAT_BASELINE | QFFONT_FORMAT_VELLIPSIS | QFFONT_FORMAT_SINGLE_LINE,
                                     QFFONT_FORMAT_CW90 | QFFONT_FORMAT_HIDE_IMAGES,
                                     QFFONT_FORMAT_CCW90 | QFFONT_FORMAT_NO_CLIP,
                                     0x2000 | QFFONT_FORMAT_HELLIPSIS | QFFONT_FORMAT_VELLIPSIS};
  const tQF2DBox Zone = {{40.0f, 40.0f}, {300.0f, 120.0f}};
  QF2D_SetClipZone(&Zone);
  for (uint32_t Format : Formats) {
    qffontstyle Style;
    Style.pFont = pFont;
    Style.FGColour = 0xFFFFFFFF;
    Style.BGColour = 0x00000080;
    Style.ShadowColour = 0x000000FF;
    Style.m_FirstCharBGColour = 0x808080FF;
    Style.m_FirstCharWidth = 20;
    Style.m_Italic = 1.0f;
    Style.BorderWidth = 2.0f;
    Style.Format = Format;
    float MinWidth = 0.0f;
    QFFont_GetWidth(&Style, pText, &MinWidth);
    // Sized from the count left by the measuring call, plus one: 3 links give 4 elements, and 0
    // links still give one, so data() is not the null that the first plot passes for no array.
    std::vector<tQFFontLink> Links(static_cast<size_t>(QFFont_GetNumLinks()) + 1);
    QFFont_Plot(&Style, 200.0f, 60.0f, 60.0f, pText, true, nullptr);
    QFFont_Plot(&Style, 200.0f, 60.0f, 60.0f, pText, false, Links.data());
    // Read again after the plot, so the loop follows this plot's count and not the measured one.
    const int32_t Made = QFFont_GetNumLinks();
    for (int32_t i = 0; i < Made; ++i) QFFont_DoPlot(i, 0xFF0000FF);
    QFFont_Plot(&Style, 30.0f, 60.0f, 60.0f, pText, true, Links.data(), static_cast<int32_t>(Links.size()));
    // Emptied once per format, so that draws do not pile up over the passes.
    if (HostGXRecording* p = HostGXGetRecording()) p->Clear();
  }
  QF2D_SetClipZone(nullptr);
}
