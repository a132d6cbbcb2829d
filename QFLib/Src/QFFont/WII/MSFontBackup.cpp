// The built-in block font: drawn from small rectangles when no font is
// loaded at all.
#include "QF2D/QF2D.h"
#include "QFFont/QFFont.h"
#include "QFFont/Shared/QFFontInternal.h"

namespace {

constexpr int32_t COLUMNS = 3;
constexpr int32_t ROWS = 5;
// Index of the last glyph, so the table holds 48 entries: letters at 0 to 25, digits at 26 to 35,
// signs at 36 to 46, then the narrow i.
constexpr int32_t NARROW_I = 47;
constexpr int32_t ADVANCE = 8;
constexpr int32_t NARROW_ADVANCE = 4;
constexpr int32_t LINE_HEIGHT = 14;
constexpr int32_t CELL = 2;

// Rows top to bottom, three cells each: '.' empty, '+' edge, '#' full.
constexpr const char* GLYPHS[NARROW_I + 1] = {
    "+#+ #.# ### #.# #.#",  // A
    "##+ #.# ##. #.# ##+",  // B
    "+## #.. #.. #.. +##",  // C
    "##+ #.# #.# #.# ##+",  // D
    "### #.. ##. #.. ###",  // E
    "### #.. ##. #.. #..",  // F
    "+## #.. #.# #.# +#+",  // G
    "#.# #.# ### #.# #.#",  // H
    "### .#. .#. .#. ###",  // I
    ".## ..# ..# ..# ##+",  // J
    "#.# ##. #.. ##. #.#",  // K
    "#.. #.. #.. #.. ###",  // L
    "#.# ### #+# #.# #.#",  // M
    "#.# #+# ### #+# #.#",  // N
    "+#+ #.# #.# #.# +#+",  // O
    "##+ #.# ##+ #.. #..",  // P
    "+#+ #.# #.# #.# +##",  // Q
    "##+ #.# ##+ ##. #.#",  // R
    "+## #.. +#+ ..# ##+",  // S
    "### .#. .#. .#. .#.",  // T
    "#.# #.# #.# #.# +#+",  // U
    "#.# #.# #.# +#+ .#.",  // V
    "#.# #.# #+# ### #.#",  // W
    "#.# #.# .#. #.# #.#",  // X
    "#.# #.# +#+ .#. .#.",  // Y
    "### ..# .#. #.. ###",  // Z
    "+#+ #.# #.# #.# +#+",  // 0
    ".#. ##. .#. .#. ###",  // 1
    "+#+ #.# ..# .#. ###",  // 2
    "##+ ..# ##+ ..# ##+",  // 3
    "#.. #.. ##. ### .#.",  // 4
    "### #.. ##+ ..# ##+",  // 5
    "+## #.. ##+ #.# +#+",  // 6
    "### ..# .+# .#. .#.",  // 7
    "+#+ #.# .#. #.# +#+",  // 8
    "+#+ #.# +## ..# .#+",  // 9
    "..# .+# .#. #+. #..",  // /
    "... .#. ... .#. ...",  // :
    "#.# #.# ... ... ...",  // double quote
    "... ... ... ... ###",  // _
    ".#. .#. ... ... ...",  // apostrophe
    "... ... ### ... ...",  // -
    "... ... ... ... .#.",  // .
    "+#. #.. #.. #.. +#.",  // (
    ".#+ ..# ..# ..# .#+",  // )
    "... ... ... .#. #..",  // ,
    "#.# .#. ### .#. #.#",  // *
    "... .#. ... .#. .#.",  // i
};

// The cell of a glyph at (column, row): 0 empty, 1 edge, 2 full.
int32_t CellOf(int32_t Glyph, int32_t Column, int32_t Row) {
  // Counts cells rather than characters, because blanks part the rows. For glyph 0 at column 0,
  // row 1, three cells are passed, the second loop steps over the blank, and the '#' there gives
  // 2.
  const char* p = GLYPHS[Glyph];
  int32_t i = 0;
  for (int32_t n = 0; p[i] && n < Row * COLUMNS + Column; ++i)
    if (p[i] != ' ') ++n;
  while (p[i] == ' ') ++i;
  return p[i] == '#' ? 2 : (p[i] == '+' ? 1 : 0);
}

// Both letter cases share one shape. A character without a shape, such as a space, gives -1.
int32_t GlyphOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= '0' && c <= '9') return 26 + (c - '0');
  // The order must match GLYPHS from index 36 on: '*' stands at place 10 here and so gives 46.
  static constexpr char SIGNS[] = "/:\"_'-.(),*";
  for (int32_t i = 0; SIGNS[i]; ++i)
    if (SIGNS[i] == c) return 36 + i;
  return -1;
}

tQF2DBox s_Extents;

}  // namespace

void MSFont_RenderChar(float X, float Y, int32_t Glyph, uint32_t Colour) {
  if (Glyph < 0 || Glyph > NARROW_I) return;
  const uint32_t Edge = 0xFFFFFF00u | ((Colour >> 24) * 40 / 100);
  for (int32_t Column = 0; Column < COLUMNS; ++Column) {
    for (int32_t First = 0; First < ROWS;) {
      const int32_t Cell = CellOf(Glyph, Column, First);
      int32_t Last = First;
      while (Last + 1 < ROWS && CellOf(Glyph, Column, Last + 1) == Cell) ++Last;
      if (Cell != 0) {
        const uint32_t c = Cell == 2 ? Colour : Edge;
        const float x0 = X + CELL * Column, x1 = x0 + CELL;
        const float y0 = Y + CELL * First, y1 = Y + CELL * (Last + 1);
        // Corners go in triangle strip order, left before right and top before bottom, so four of
        // them fill the rectangle.
        const tQF2DCoordCol Quad[4] = {{x0, y0, c}, {x1, y0, c}, {x0, y1, c}, {x1, y1, c}};
        QF2D_PlotStrip(Quad, 4, QF2D_PLOTMODULATEALPHA);
      }
      First = Last + 1;
    }
  }
}

// Lays the text out line by line and returns the box it covered. The box is shared by all calls,
// so a caller must copy it before the next one overwrites it.
const tQF2DBox* MSFont_RenderString(const qffontstyle* pStyle, float MaxWidth, float X, float Y, const char* pText) {
  const int32_t x0 = QFFont_Trunc(X), y0 = QFFont_Trunc(Y);
  const uint32_t Format = pStyle ? pStyle->Format : 0;
  const uint32_t Colour = pStyle ? pStyle->FGColour : 0xFFFFFFFF;
  // Left starts high and right starts at 0 so that the comparisons below can pull them to the
  // text. Null text returns the box in this state.
  s_Extents.Set(640.0f, static_cast<float>(y0), 0.0f, static_cast<float>(y0));
  if (!pText) return &s_Extents;
  int32_t y = y0;
  const char* p = pText;
  while (*p) {
    int32_t Count = 0, Width = 0;
    // The width is tested before a character is added, so a line may pass MaxWidth by part of one
    // advance: 20 takes three characters, 24 wide. Lines break inside words too.
    while (p[Count] && p[Count] != '\n' && static_cast<float>(Width) < MaxWidth) {
      ++Count;
      Width += ADVANCE;
    }
    int32_t x = x0;
    if (Format & QFFONT_FORMAT_CENTRE)
      x = x0 - Width / 2;
    else if (Format & QFFONT_FORMAT_RIGHT)
      x = x0 - Width;
    if (static_cast<float>(x) < s_Extents.TopLeft.X) s_Extents.TopLeft.X = static_cast<float>(x);
    for (int32_t i = 0; i < Count; ++i) {
      const char c = p[i];
      // The second and third letter of "Wii" are narrow.
      const bool bNarrow = c == 'i' && ((i >= 1 && p[i - 1] == 'W') || (i >= 2 && p[i - 2] == 'W' && p[i - 1] == 'i'));
      if (bNarrow) {
        // Only the middle column of this glyph has cells, so moving it 2 left puts its stroke
        // exactly at x. "Wii" thus advances 8 + 4 + 4 = 16.
        MSFont_RenderChar(static_cast<float>(x - 2), static_cast<float>(y + 3), NARROW_I, Colour);
        x += NARROW_ADVANCE;
        continue;
      }
      const int32_t Glyph = GlyphOf(c);
      if (Glyph >= 0) MSFont_RenderChar(static_cast<float>(x), static_cast<float>(y + 3), Glyph, Colour);
      x += ADVANCE;
    }
    p += Count;
    const bool bNewLine = *p == '\n';
    // A newline right after a full line is taken here too, so it adds no empty line.
    if (bNewLine) ++p;
    if (static_cast<float>(x) > s_Extents.BotRight.X) s_Extents.BotRight.X = static_cast<float>(x);
    y += LINE_HEIGHT;
    if (static_cast<float>(y) > s_Extents.BotRight.Y) s_Extents.BotRight.Y = static_cast<float>(y);
    // A width of 0 or less still moves on (and, at the text's first
    // character, has no character before it to look at).
    if (Count == 0 && !bNewLine && *p) ++p;
  }
  return &s_Extents;
}
