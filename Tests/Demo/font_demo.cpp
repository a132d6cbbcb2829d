// font_demo: a page of what the font module draws, with the sample disc's
// font, through the engine's calls only.  Windowed until the window is
// closed, or headless with a screenshot:
//
//   font_demo [--headless] [--frames N] [--screenshot FILE.png] [--expect STORED.png] [--disc DIR]
//
// --expect compares the last frame with a stored image (Support/StoredImage.h)
// and exits with status 1 when they differ.  The disc is the sample disc the
// build writes (../disc beside the program) unless --disc names another.  The
// release build draws with "fonts/header_480" at half scale, as its game sets
// it.
//
// The page: paragraphs left-aligned, centred and right-aligned, spread by
// characters and by spaces; a link drawn highlighted; inline images tinted and
// not; a shadow at blur 0 under text at blur 0.7; text turned both ways; a
// clipped box with the horizontal and one with the vertical ellipsis; a
// first-character badge and a bordered background; the built-in block font
// with no font at all.

#include <cstdio>
#include <string>
#include <vector>

#include "QF2D/QF2D.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFFont/QFFont.h"
#include "QFScreen/QFScreen.h"
#include "Support/DemoRun.h"

namespace {

constexpr uint32_t BACKGROUND = 0x203048FF;
constexpr uint32_t WHITE = 0xFFFFFFFF;
constexpr uint32_t YELLOW = 0xF0D060FF;
const char* const PARAGRAPH = "The quick brown fox jumps over the lazy dog, then naps in the sun.";

// A run-time RGBA8 image: a ring, or a solid square.
tWIIBitmap* MakeImage(const char* pName, bool bRing) {
  constexpr int32_t Size = 16;
  std::vector<uint8_t> Rgba(Size * Size * 4);
  for (int32_t y = 0; y < Size; ++y)
    for (int32_t x = 0; x < Size; ++x) {
      const int32_t dx = 2 * x - Size + 1, dy = 2 * y - Size + 1, r2 = dx * dx + dy * dy;
      const bool bOn = bRing ? r2 < 15 * 15 && r2 > 8 * 8 : true;
      uint8_t* p = &Rgba[(y * Size + x) * 4];
      p[0] = bRing ? 255 : static_cast<uint8_t>(x * 16);
      p[1] = bRing ? 255 : 160;
      p[2] = bRing ? 255 : static_cast<uint8_t>(255 - y * 16);
      p[3] = bOn ? 255 : 0;
    }
  // The texels go to the console's RGBA8 tiles: alpha-red, then green-blue.
  std::vector<uint8_t> Tiles(Size * Size * 4);
  for (int32_t y = 0; y < Size; ++y)
    for (int32_t x = 0; x < Size; ++x) {
      const int32_t Tile = (y / 4) * (Size / 4) + x / 4, Texel = (y % 4) * 4 + x % 4;
      const uint8_t* s = &Rgba[(y * Size + x) * 4];
      uint8_t* d = &Tiles[Tile * 64 + Texel * 2];
      d[0] = s[3];
      d[1] = s[0];
      d[32] = s[1];
      d[33] = s[2];
    }
  return tWIIBitmap::CreateBitmap(pName, Size, Size, GX_TF_RGBA8, false, Tiles.data(), nullptr);
}

qffontstyle Style(uint32_t Format, uint32_t Colour = WHITE) {
  qffontstyle s;
  s.FGColour = Colour;
  s.Format = Format;
  return s;
}

void Frame(const char* pLinkText) {
  QF2D_Clear(BACKGROUND, 7);
  // Column 1: left-aligned, spread by characters, spread by spaces.
  qffontstyle s = Style(0);
  float y = QFFont_Plot(&s, 190.0f, 20.0f, 16.0f, PARAGRAPH, true, nullptr).BotRight.Y + 10.0f;
  s = Style(QFFONT_FORMAT_SPREAD_CHARS, YELLOW);
  y = QFFont_Plot(&s, 190.0f, 20.0f, y, "Spread by\ncharacters\nlast line", true, nullptr).BotRight.Y + 10.0f;
  s = Style(QFFONT_FORMAT_SPREAD_SPACES, 0x90E0A0FF);
  QFFont_Plot(&s, 190.0f, 20.0f, y, "Spread by the spaces of each line but the last one.", true, nullptr);

  // Column 2: centred, a highlighted link, inline images.
  s = Style(QFFONT_FORMAT_CENTRE);
  y = QFFont_Plot(&s, 190.0f, 320.0f, 16.0f, PARAGRAPH, true, nullptr).BotRight.Y + 10.0f;
  s = Style(QFFONT_FORMAT_CENTRE, 0xA0C0FFFF);
  QFFont_GetWidth(&s, pLinkText, nullptr);
  std::vector<tQFFontLink> Links(static_cast<size_t>(QFFont_GetNumLinks()) + 1);
  y = QFFont_Plot(&s, 190.0f, 320.0f, y, pLinkText, false, Links.data()).BotRight.Y + 10.0f;
  QFFont_DoPlot(0, 0xFF8040FF);
  s = Style(QFFONT_FORMAT_CENTRE, 0x60FF60FF);
  QFFont_Plot(&s, 190.0f, 320.0f, y, "Tinted {//demo/ring#} and not {//demo/square} images", true, nullptr);

  // Column 3: right-aligned; a shadow at blur 0 under text at blur 0.7.
  s = Style(QFFONT_FORMAT_RIGHT);
  y = QFFont_Plot(&s, 190.0f, 620.0f, 16.0f, PARAGRAPH, true, nullptr).BotRight.Y + 14.0f;
  s = Style(QFFONT_FORMAT_RIGHT, 0xFFE0A0FF);
  s.m_XScale = s.m_YScale = 2.0f;
  s.ShadowColour = 0x000000C0;
  s.m_ShadowXOffset = s.m_ShadowYOffset = 2.0f;
  s.m_TextBlur = 0.7f;
  QFFont_Plot(&s, 190.0f, 620.0f, y, "Soft", true, nullptr);

  // Bottom row: turned text (in the font itself: turned glyphs take no
  // scale), ellipses, a badge and a border.
  s = Style(QFFONT_FORMAT_CW90, YELLOW);
  s.pFont = gMSFont.pDefaultFont;
  QFFont_Plot(&s, 300.0f, 40.0f, 260.0f, "Clockwise", true, nullptr);
  s = Style(QFFONT_FORMAT_CCW90, YELLOW);
  s.pFont = gMSFont.pDefaultFont;
  QFFont_Plot(&s, 300.0f, 44.0f, 460.0f, "Other way", true, nullptr);
  const tQF2DBox Wide = {{80.0f, 270.0f}, {260.0f, 330.0f}};
  QF2D_SetClipZone(&Wide);
  QF2D_Clear(0x304060FF, 1);
  s = Style(QFFONT_FORMAT_HELLIPSIS);
  QFFont_Plot(&s, 1000.0f, 84.0f, 274.0f, "A line much too long for its box is cut with dots", true, nullptr);
  const tQF2DBox Short = {{80.0f, 340.0f}, {260.0f, 380.0f}};
  QF2D_SetClipZone(&Short);
  QF2D_Clear(0x304060FF, 1);
  s = Style(QFFONT_FORMAT_VELLIPSIS);
  QFFont_Plot(&s, 170.0f, 84.0f, 342.0f, PARAGRAPH, true, nullptr);
  QF2D_SetClipZone(nullptr);

  s = Style(QFFONT_FORMAT_BORDER);
  s.BGColour = 0x406080FF;
  s.BorderWidth = 6.0f;
  s.BorderColour = 0xFFFFFFFF;
  s.m_FirstCharBGColour = 0xC04040FF;
  s.m_FirstCharWidth = 22;
  QFFont_Plot(&s, 200.0f, 320.0f, 290.0f, "Badge and border", true, nullptr);

  // The block font, drawn when no font exists at all.
  msfont* pDefault = gMSFont.pDefaultFont;
  gMSFont.pDefaultFont = nullptr;
  s = Style(0, 0x80FFFFFF);
  QFFont_Plot(&s, 300.0f, 320.0f, 360.0f, "NO FONT: BLOCK LETTERS 0-9\n(\"Wii\", ITEMS: 1/2)", true, nullptr);
  gMSFont.pDefaultFont = pDefault;
}

}  // namespace

int main(int argc, char** argv) {
  tDemoRun Run("font_demo");
  Run.m_Disc = tDemoRun::BesideProgram("../disc");
  if (const int Exit = Run.ReadOptions(argc, argv); Exit >= 0) return Exit;
  if (!Run.StartScreen()) return 1;
#if ORBIAN_RELEASE_BUILD
  QFFont_SetDefault("fonts/header_480", 0.5f);
#endif
  QFFont_Initialise(2048);
  if (!gMSFont.pDefaultFont) {
    std::fprintf(stderr, "font_demo: no font on the disc %s\n", Run.m_Disc.c_str());
    return 1;
  }
  tQFAssetPool::CreateGroup("demo", true);
  tWIIBitmap* pRing = MakeImage("ring", true);
  tWIIBitmap* pSquare = MakeImage("square", false);
  const char* pLinkText = "Press {go/}this link{} to go on";

  for (int32_t n = 0; Run.Continues(n); ++n) {
    Frame(pLinkText);
    QFScreen_Ready();
  }
  const int Status = Run.Finish();
  if (pRing) pRing->Release();
  if (pSquare) pSquare->Release();
  tDemoRun::StopScreen();
  return Status;
}
