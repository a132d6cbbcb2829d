// Fonts: loading ".fnt" bitmap fonts, mapping character codes to glyphs,
// measuring and laying out marked-up text and drawing it as glyph quads.
//
//   msfont* pFont = QFFont_LoadFont("fonts/menu");          // "fonts/menu.fnt" + package "fonts/menu"
//   qffontstyle Style;                                      // scales 1.0, everything else 0
//   Style.pFont = pFont;                                    // none: the default font
//   Style.FGColour = 0xFFFFFFFF;
//   Style.Format = QFFONT_FORMAT_CENTRE;
//   float MinWidth;
//   float Width = QFFont_GetWidth(&Style, "Hello {//Vantrel/DebugAsset/4}", &MinWidth);
//   tQF2DBox Box = QFFont_Plot(&Style, 400.0f, 320.0f, 200.0f, "Hello world", true, nullptr);
//   QFFont_DrawString(40.0f, 40.0f, "frame %d", Frame);   // debug text, returns the bottom
//   QFFont_ReleaseFont(pFont);
//
// Text is engine-encoded (QFFont/QFFontEncoding.h) and may carry markup:
// "{name}" draws the bitmap asset of that name inline (a trailing '#' tints
// it with the text colour; a name that finds no bitmap draws '#'),
// "{link/}" begins a link that the next '{' tag ends, "{#...}" and "[...]"
// are ignored, and "{{" and "[[" stand for the bracket itself.
//
// Threads: loading, releasing and measuring may run on any thread (measuring
// keeps its working state per thread).  Layout and drawing (QFFont_Plot,
// QFFont_DoPlot, QFFont_PlotI, QFFont_DrawString and the glyph back end) are
// for the main (graphics) thread: a call from another thread is reported and
// answers the empty box at (X, Y).
#pragma once

#include <cstddef>
#include <cstdint>

#include "QF2D/QF2DTypes.h"

class tQFAssetBlock;
class tWIIMaterial;
class tQFBitmap;
class tTEV;

// ---------------------------------------------------------------------------
// Fonts
// ---------------------------------------------------------------------------
// One glyph, in texels of the font's stacked pages.
struct msfontchar {
  float TopLeftU;
  float TopLeftV;  // also selects the page: TopLeftV / page height
  float Width;     // the basis of the glyph's advance
  float Height;
  float HOffset;  // the cell's placement relative to the pen
  float VOffset;
};
static_assert(sizeof(msfontchar) == 24, "a glyph is six floats, as in the file");

// The mapping table: 16-bit code -> glyph index, by high byte then low byte.
constexpr uint8_t QFFONT_NO_PAGE = 0xFF;
struct msfontmapping {
  int32_t NumPages;
  uint8_t PageMap[256];  // QFFONT_NO_PAGE: no page
  int16_t (*pPages)[256];  // NumPages pages; a negative entry maps nothing
};

// A loaded font.  The record, its glyphs, its mapping table and its kerning
// table are one claim (QFFont_LoadFont).
struct msfont {
  uint8_t Height;      // line height
  uint8_t ShiftChars;  // low six bits: log2 of the kerning rows' length
  uint8_t BaseLine;
  uint8_t Version;
  int32_t NoOfChars;
  int32_t ExtraLineHeight;
  int32_t GlyphSpacing;
  int32_t GlyphRenderBorder;
  tQFAssetBlock* pAssetBlock;
  uint8_t* pKerning;  // null: no kerning table
  tWIIMaterial* pCustomMaterial;
  uint8_t CharLookUp[256];
  int32_t NoOfTextures;
  msfontmapping* pMappingTable;
  msfontchar* Characters;  // NoOfChars glyphs; glyph i is 8-bit code i + 32
};

// The ".fnt" file (little-endian).
constexpr int32_t QFFONT_FILE_VERSION_MIN = 3;  // older versions are legacy
constexpr int32_t QFFONT_FILE_VERSION_MAX = 5;
constexpr int32_t QFFONT_MAX_PAGES = 256;
// Bytes of the fixed part by version: 4 + 4, the optional words, 3 placeholder
// words, CharLookUp, NoOfTextures and the mapping placeholder.
constexpr int32_t QFFont_FixedPartSize(int32_t Version) {
  return 8 + (Version >= 3 ? 4 : 0) + (Version >= 4 ? 4 : 0) + (Version >= 5 ? 4 : 0) + 12 + 256 + 8;
}
static_assert(QFFont_FixedPartSize(5) == 296, "version 5's glyphs start at 296");

// Loads path + ".fnt" (where the path has no extension) and the package of
// pages named by the path.  Null on any failure, with a report; nothing stays
// claimed.  Any thread.
msfont* QFFont_LoadFont(const char* pPath);
// Parses the bytes of a ".fnt" file into a font without pages (pAssetBlock
// null, NoOfTextures as the file says); null, with a report naming pName,
// when the bytes are not a font.  QFFont_LoadFont reads the file through it.
msfont* QFFont_ParseFont(const uint8_t* pBytes, int32_t Size, const char* pName);
// Releases the pages and the font (null is ignored).
void QFFont_ReleaseFont(msfont* pFont);

// The program-wide code that unmapped codes fall back to (0: none).
void QFFont_SetUnmappedCharReplacement(uint16_t Code);
// Copies the glyph of Code (and its kerning) into every empty glyph of a font.
void QFFont_SetUnmappedCharReplacement(msfont* pFont, uint16_t Code);
// Code -> glyph index: 0 when nothing maps; the WErr form gives -1 when the
// code maps nothing and no replacement applies.
int32_t QFFont_FixupUnicode(const msfont* pFont, int32_t Code);
int32_t QFFont_FixupUnicodeWErr(const msfont* pFont, int32_t Code);
// The advance from layout code C1 to layout code C2 in whole units.
int32_t QFFont_GetKernedWidth(const msfont* pFont, int32_t C1, int32_t C2);
// Copies glyph Replacement's kerning row and column over glyph Index's.
void QFFont_ReplaceKernedWidth(msfont* pFont, int32_t Index, int32_t Replacement);

// ---------------------------------------------------------------------------
// Text styles
// ---------------------------------------------------------------------------
enum : uint32_t {
  QFFONT_FORMAT_RIGHT = 0x1,
  QFFONT_FORMAT_CENTRE = 0x2,
  QFFONT_FORMAT_SPREAD_CHARS = 0x4,
  QFFONT_FORMAT_SPREAD_SPACES = 0x8,
  QFFONT_FORMAT_BOTTOM = 0x20,
  QFFONT_FORMAT_VCENTRE = 0x40,
  QFFONT_FORMAT_BASELINE = 0x80,
  QFFONT_FORMAT_SINGLE_LINE = 0x100,
  QFFONT_FORMAT_NO_CLIP = 0x200,  // and glyphs drawn by fnRender when set
  QFFONT_FORMAT_BORDER = 0x400,
  QFFONT_FORMAT_ROTATE_MASK = 0x3000,
  QFFONT_FORMAT_CW90 = 0x1000,
  QFFONT_FORMAT_CCW90 = 0x3000,
  QFFONT_FORMAT_VELLIPSIS = 0x4000,
  QFFONT_FORMAT_HELLIPSIS = 0x8000,
  QFFONT_FORMAT_HIDE_IMAGES = 0x10000,
};

struct qffontstyle;
struct msfont_charpos;

// Draws the laid-out characters [pFirstChar, pLastChar) that lie on texture
// page CurrentTexture, for a line at (XPos, YPos) in text units.
typedef void (*tQFFontRenderFn)(qffontstyle* pFS, float XPos, float YPos, msfont_charpos* pFirstChar,
                                msfont_charpos* pLastChar, int32_t CurrentTexture);

struct qffontstyle {
  msfont* pFont = nullptr;  // none: the default font
  uint32_t FGColour = 0;
  uint32_t BGColour = 0;  // background box (0: none)
  uint32_t ShadowColour = 0;
  uint32_t Format = 0;
  int32_t LineSpacing = 0;
  tQFFontRenderFn fnRender = nullptr;
  float BorderWidth = 0.0f;
  uint32_t BorderColour = 0;
  float m_OriginX = 0.0f;  // written by the plotter
  float m_OriginY = 0.0f;
  float m_XScale = 1.0f;  // glyphs and inline images
  float m_YScale = 1.0f;
  float m_XTextScale = 1.0f;  // glyphs only
  float m_YTextScale = 1.0f;
  bool m_UseRGBForImages = false;
  uint32_t m_FirstCharBGColour = 0;  // badge behind the first character (0: none)
  int16_t m_FirstCharWidth = 0;
  int16_t m_FirstGapWidth = 0;
  float m_ShadowXOffset = 0.0f;
  float m_ShadowYOffset = 0.0f;
  float m_TextBlur = 0.0f;
  float m_ShadowBlur = 0.0f;
  float m_Italic = 0.0f;

  float GetTotalXScale() const { return m_XScale * m_XTextScale; }
  float GetTotalYScale() const { return m_YScale * m_YTextScale; }
  float GetItalicKerning() const { return 0.2f * m_Italic; }
};

// ---------------------------------------------------------------------------
// Layout records
// ---------------------------------------------------------------------------
// One laid-out item: a glyph of the font, or an inline image (the bitmap's
// address with bit 0 set when it takes the text colour).
struct msfont_charpos {
  float Position;  // x within its line
  uintptr_t pChar;
};

struct msfont_line {
  msfont_charpos* m_pFirstChar;
  float m_LineOffset;  // alignment offset added to every position of the line
  float m_Height;
  float m_YOffset;  // not set by the layout
  float m_YPos;     // the line's top
  msfont_charpos* m_EndChar;
  float m_MaxXPos;  // the line's width
  bool m_EmbededSpritesFound;
};

// One piece of a link: the caller's array ends with an entry whose m_pLink is
// null.  A link that spans lines has an entry per line.
struct tQFFontLink {
  const char* m_pLink;  // the text at the first character of the tag's name
  tQF2DBox m_Box;
  struct {
    msfont_charpos* m_pStart;
    msfont_charpos* m_pEnd;
    msfont_line* m_pLine;
  } m_CharPos;
};

// A glyph vertex of the back end's array: a quad is four, top-left,
// top-right, bottom-left, bottom-right.
struct msfont_vertex {
  float X;
  float Y;
  uint32_t Colour;  // 0xRRGGBBAA
  float U;
  float V;
};
static_assert(sizeof(msfont_vertex) == 20, "a glyph vertex is 20 bytes, a quad 80");

struct msfont_globals {
  msfont* pDefaultFont;
  msfont_charpos* pCharacters;  // MaxChars items
  int32_t TabSize;
  int32_t MaxChars;
  int32_t m_MaxLines;
  msfont_line* m_pLines;
  msfont_vertex* m_pVertexArray;  // MaxChars quads
#if ORBIAN_RELEASE_BUILD
  float m_DefaultFontScale;  // applied wherever the default font stands in
  const char* m_pPath;       // the default font's path
#endif
};
extern msfont_globals gMSFont;

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------
// Loads the default font (once) and claims room for NumChars laid-out
// characters; a larger count than before claims larger arrays.  Installs the
// assertion display's presenter.
void QFFont_Initialise(int32_t NumChars);
#if ORBIAN_RELEASE_BUILD
// A non-null path replaces the default font's; the scale is always stored.
void QFFont_SetDefault(const char* pPath, float Scale);
#endif

// ---------------------------------------------------------------------------
// Measuring (any thread)
// ---------------------------------------------------------------------------
// The line height of the style's font (or the default font); times the
// style's total y scale when bScale and a style is given.
float QFFont_GetHeight(const qffontstyle* pStyle, bool bScale);
// Measures at most NumChars characters (-1: all), leaving rpText after the
// last one measured; the widest line.  MinHeight/MaxHeight: the text's top and
// bottom from the line's top (an image taller than the font reaches above).
float QFFont_GetWidthAndAdvance(const qffontstyle* pStyle, const char*& rpText, int32_t NumChars, float& rMinHeight,
                                float& rMaxHeight, float* pMinWidth);
float QFFont_GetWidth(const qffontstyle* pStyle, const char* pText, float* pMinWidth);
float QFFont_GetOneCharWidth(const qffontstyle* pStyle, const char*& rpText);
// After measuring: the link entries a plot of the same text may need (reserve
// one more for the ending entry); after a plot: the entries made.
int32_t QFFont_GetNumLinks();
// Link entries the last plot on this thread could not store in the caller's
// array.
int32_t QFFont_GetNumDroppedLinks();

// ---------------------------------------------------------------------------
// Layout and drawing (main thread)
// ---------------------------------------------------------------------------
// Lays the text out within MaxWidth at (X, Y) and, with bDoPlot, draws it;
// the box of the text in 2D units.  pLinks receives at most NumLinkEntries
// entries, the ending one included (-1: the estimate of the last measure on
// this thread, plus 1).
tQF2DBox QFFont_Plot(const qffontstyle* pStyle, float MaxWidth, float X, float Y, const char* pText, bool bDoPlot,
                     tQFFontLink* pLinks, int32_t NumLinkEntries = -1);
// What a test sets to see the texts drawn: every QFFont_Plot asked to draw
// reports its text (the tags still in it) and place before laying it out.
class tQFFontPlotObserver {
 public:
  virtual ~tQFFontPlotObserver() = default;
  virtual void Plotted(const char* pText, float X, float Y) = 0;
};
// Null: nothing is told.
void QFFont_SetPlotObserverForTest(tQFFontPlotObserver* pObserver);
// Draws the last layout; Link >= 0 draws that entry in HighlightColour.
void QFFont_DoPlot(int32_t Link, uint32_t HighlightColour);
// True when text of that width at the plot position lies wholly outside the clip.
bool QFFont_Clip(float MaxWidth);
void QFFont_CallRenderFn(tQFFontRenderFn Fn, qffontstyle* pFS, float XPos, float YPos, msfont_charpos* pFirst,
                         msfont_charpos* pEnd, int32_t Page);
// Plots in a plain style; the width drawn.
float QFFont_PlotI(msfont* pFont, uint32_t Format, uint32_t Colour, const char* pText, float X, float Y,
                   tQFFontRenderFn Fn = nullptr, float XScale = 1.0f, float YScale = 1.0f);
// Debug text: white on half-transparent black, printf-style, wrapped at the
// screen's right less 32; the bottom of the text drawn.
float QFFont_DrawString(float X, float Y, const char* pFormat, ...) __attribute__((format(printf, 3, 4)));
// Where QFFont_DrawPreviewLine draws a preview: from *m_pX, *m_pY down.
struct tQFFontPreviewPos {
  float* m_pX;
  float* m_pY;
};
// A preview-line callback (tPreviewLineFn) that draws each line as debug text
// its gap below the one before and moves Y below it; pUser is a
// tQFFontPreviewPos.
void QFFont_DrawPreviewLine(const char* pLine, float Gap, void* pUser);

// ---------------------------------------------------------------------------
// Glyph back end (main thread)
// ---------------------------------------------------------------------------
void QFFont_PlotCharacters(qffontstyle* pFS, float XPos, float YPos, msfont_charpos* pFirst, msfont_charpos* pEnd,
                           int32_t CurrentTexture);
void QFFont_PlotCharactersCW90(qffontstyle* pFS, float XPos, float YPos, msfont_charpos* pFirst,
                               msfont_charpos* pEnd, int32_t CurrentTexture);
void QFFont_PlotCharactersCCW90(qffontstyle* pFS, float XPos, float YPos, msfont_charpos* pFirst,
                                msfont_charpos* pEnd, int32_t CurrentTexture);
void MSFont_Initialise(int32_t MaxLength);
// Shadow pass then text pass over the first NumVertices of the vertex array.
void MSFont_PlotCharacterQuads(qffontstyle* pFS, tQFBitmap* pPage, int32_t NumVertices);
// One pass; pColour non-null draws every vertex in that colour.
void MSFont_PlotQuads(msfont* pFont, tQFBitmap* pPage, int32_t NumVertices, float Blur, const uint32_t* pColour,
                      float XOffset, float YOffset);
void MSFont_ApplyBlur(tTEV* pTev, float Blur);
#if ORBIAN_RELEASE_BUILD
// Clips the vertex array's quads to the software clip zone.
void MSFont_ClipVertexArray(int32_t NumVertices);
#endif

// The built-in block font: upper-case letters, digits and eleven signs.
const tQF2DBox* MSFont_RenderString(const qffontstyle* pStyle, float MaxWidth, float X, float Y, const char* pText);
void MSFont_RenderChar(float X, float Y, int32_t Glyph, uint32_t Colour);
