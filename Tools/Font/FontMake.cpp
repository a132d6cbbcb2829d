/*
 * Builds a bitmap font and its pages of distance fields from a TrueType face. FontMake_Build
 * checks the options, opens the face at OVERSAMPLE times the wanted size, then runs RenderGlyphs,
 * PackPages, BuildKerning when kerning is on, and WriteFnt, before BmPack_Write makes the package.
 * The stages share one glyph vector whose index is the glyph number in the file: rendering fills
 * in advances and fields, packing adds page positions, and the last two read them. Keep that
 * order, because WriteFnt needs the positions and the page count. FontMake_ParseChars stands apart
 * and prepares the code list beforehand.
 */
#include "FontMake.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "BmPack.h"
#include "Platform/ByteOrder.h"
#include "Platform/GXEnum.h"
#include "QFFont/QFFontCodec.h"

namespace {

// Glyphs are rendered this many times larger to find distances.
constexpr int32_t OVERSAMPLE = 4;
// Distances are searched this far (output pixels) from each texel.
constexpr int32_t SEARCH = 4;
// These four depend on each other: codes 32 to 126 make 95 glyphs, 0 to 94, so the replacement is
// 95 and the space's copy 96. RenderGlyphs pushes codes in that order and later stages test the
// index, so a new range means new indices.
constexpr int32_t FIRST_ASCII = 32;
constexpr int32_t LAST_ASCII = 126;
constexpr int32_t REPLACEMENT_GLYPH = 95;
constexpr int32_t SPACE_COPY_GLYPH = 96;
constexpr int32_t KERNING_ROWS = 128;

struct tGlyph {
  uint16_t m_Code = 0;
  int32_t m_Advance = 0;           // whole pixels
  std::vector<uint8_t> m_Distance;  // (advance + 2 border) x (line + 2 border)
  uint32_t m_FTIndex = 0;
  // Texel position of the cell inside its border, set by PackPages; V counts on through the
  // stacked pages.
  float m_U = 0, m_V = 0;
};

void Put32(std::vector<uint8_t>& r, uint32_t v) { FontMake_Append32(r, v); }
void PutF(std::vector<uint8_t>& r, float f) { FontMake_AppendFloat(r, f); }

struct tFace {
  FT_Library m_Lib = nullptr;
  FT_Face m_Face = nullptr;
  // The face goes before the library that owns it. The null tests cover an open that failed at
  // either step. Pass tFace by reference, as a copy would release the same handles twice.
  ~tFace() {
    if (m_Face) FT_Done_Face(m_Face);
    if (m_Lib) FT_Done_FreeType(m_Lib);
  }
};

// The glyph's coverage at OVERSAMPLE times the size, placed in a box of
// W x H output pixels (pen at x = Border, baseline at Border + Ascent).
std::vector<uint8_t> Coverage(FT_Face Face, uint32_t Index, int32_t W, int32_t H, int32_t Border, int32_t Ascent) {
  const int32_t SW = W * OVERSAMPLE, SH = H * OVERSAMPLE;
  std::vector<uint8_t> Mask(static_cast<size_t>(SW) * SH, 0);
  // A glyph that cannot be loaded gives an empty mask, so its cell comes out blank instead of
  // stopping the build.
  if (FT_Load_Glyph(Face, Index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) return Mask;
  const FT_GlyphSlot g = Face->glyph;
  const int32_t X0 = Border * OVERSAMPLE + g->bitmap_left;
  // bitmap_top counts upwards from the baseline while mask rows count downwards, hence the
  // subtraction. With border 2, ascent 15 and bitmap_top 48, the first row is 17 * 4 - 48 = 20.
  const int32_t Y0 = (Border + Ascent) * OVERSAMPLE - g->bitmap_top;
  for (uint32_t y = 0; y < g->bitmap.rows; ++y)
    for (uint32_t x = 0; x < g->bitmap.width; ++x) {
      const int32_t tx = X0 + static_cast<int32_t>(x), ty = Y0 + static_cast<int32_t>(y);
      // Ink beyond the box is cut off; the border is what leaves room for overhang.
      if (tx < 0 || ty < 0 || tx >= SW || ty >= SH) continue;
      // Grey coverage becomes 0 or 1 at half, since Distances looks for a change between two
      // states. Rows are pitch bytes apart, which may exceed the width.
      Mask[static_cast<size_t>(ty) * SW + tx] = g->bitmap.buffer[y * static_cast<uint32_t>(g->bitmap.pitch) + x] >= 128;
    }
  return Mask;
}

// Signed distances from each output texel's centre to the outline.
std::vector<uint8_t> Distances(const std::vector<uint8_t>& Mask, int32_t W, int32_t H) {
  const int32_t SW = W * OVERSAMPLE, SH = H * OVERSAMPLE, R = SEARCH * OVERSAMPLE;
  std::vector<uint8_t> Out(static_cast<size_t>(W) * H);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      // The sample nearest the texel's centre stands for it: texel 3 looks at sample 3 * 4 + 2 =
      // 14.
      const int32_t cx = x * OVERSAMPLE + OVERSAMPLE / 2, cy = y * OVERSAMPLE + OVERSAMPLE / 2;
      const bool bInside = Mask[static_cast<size_t>(cy) * SW + cx] != 0;
      // Start value for no outline within reach, the squared distance to the window's corner. It
      // is 512, or about 5.7 pixels, which the scale below pushes past 0 or 255, so far texels
      // saturate.
      int32_t Best = R * R * 2;
      for (int32_t dy = -R; dy <= R; ++dy)
        for (int32_t dx = -R; dx <= R; ++dx) {
          const int32_t sx = cx + dx, sy = cy + dy;
          // Samples beyond the mask count as outside, so a shape cut by the box still gets an
          // outline at its edge.
          const bool bIn = sx >= 0 && sy >= 0 && sx < SW && sy < SH && Mask[static_cast<size_t>(sy) * SW + sx] != 0;
          if (bIn != bInside) Best = std::min(Best, dx * dx + dy * dy);
        }
      // Distances stay squared in the loop and the root is taken once per texel. Eight samples are
      // 2 pixels, which gives 116 + 64 = 180 inside and 116 - 64 = 52 outside.
      const float d = std::sqrt(static_cast<float>(Best)) / OVERSAMPLE * (bInside ? 1.0f : -1.0f);
      const float v = FONTMAKE_ON_OUTLINE + d * FONTMAKE_DISTANCE_SCALE;
      Out[static_cast<size_t>(y) * W + x] = static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
    }
  return Out;
}

}  // namespace

void FontMake_Append16(std::vector<uint8_t>& rOut, uint16_t Value) {
  // The old size is kept as an offset, since resize may move the buffer.
  const size_t n = rOut.size();
  rOut.resize(n + 2);
  ByteOrder_StoreLE16(&rOut[n], Value);
}

void FontMake_Append32(std::vector<uint8_t>& rOut, uint32_t Value) {
  const size_t n = rOut.size();
  rOut.resize(n + 4);
  ByteOrder_StoreLE32(&rOut[n], Value);
}

void FontMake_AppendFloat(std::vector<uint8_t>& rOut, float Value) {
  // The float's bits are copied unchanged and go through FontMake_Append32, so floats get the same
  // byte order as integers.
  uint32_t Bits;
  std::memcpy(&Bits, &Value, sizeof Bits);
  FontMake_Append32(rOut, Bits);
}

// Replaces rCodes, keeping the order of first appearance. When a list item is bad, the codes of
// the items before it remain in rCodes.
bool FontMake_ParseChars(const std::string& Text, std::vector<uint16_t>& rCodes, std::string& rError) {
  rCodes.clear();
  std::vector<bool> Seen(0x10000, false);
  const auto Add = [&](uint32_t c) {
    // The upper bound is tested before Seen is indexed, which keeps the index inside its 0x10000
    // entries.
    if (c < 32 || c > 0xFFFF || (c >= 0x7F && c < 0xA0) || Seen[c]) return;
    Seen[c] = true;
    rCodes.push_back(static_cast<uint16_t>(c));
  };
  // The prefix alone picks the mode. Without one, "20-7E" means the five characters 2, 0, -, 7 and
  // E.
  const bool bRanges = Text.rfind("U+", 0) == 0 || Text.rfind("ranges:", 0) == 0;
  if (!bRanges) {
    const char* p = Text.c_str();
    while (*p) Add(static_cast<uint32_t>(QFFontCodec_DecodeUTF8(&p)));
    return true;
  }
  std::string List = Text.substr(Text.rfind("ranges:", 0) == 0 ? 7 : 0);
  size_t Start = 0;
  // Start may equal the size, as after a trailing comma; that yields an empty item, which is
  // skipped. The last item sets Start to size + 1 and ends the loop.
  while (Start <= List.size()) {
    size_t End = List.find(',', Start);
    if (End == std::string::npos) End = List.size();
    std::string Item = List.substr(Start, End - Start);
    // Dropping U and + makes "U+41-U+5A" into "41-5A", and dropping line ends lets a list run over
    // several lines of a file.
    Item.erase(std::remove_if(Item.begin(), Item.end(), [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '+' || c == 'U' || c == 'u'; }),
               Item.end());
    if (!Item.empty()) {
      const size_t Dash = Item.find('-');
      char* pEnd = nullptr;
      const unsigned long First = std::strtoul(Item.c_str(), &pEnd, 16);
      unsigned long Last = First;
      if (Dash != std::string::npos) Last = std::strtoul(Item.c_str() + Dash + 1, &pEnd, 16);
      // The limit on Last also bounds the loop below. A reversed range is an error, not an empty
      // one.
      if (!pEnd || *pEnd || Last < First || Last > 0xFFFF) {
        rError = "bad code or range \"" + Item + "\"";
        return false;
      }
      for (unsigned long c = First; c <= Last; ++c) Add(static_cast<uint32_t>(c));
    }
    Start = End + 1;
  }
  return true;
}

namespace {

// The distance field of every glyph, in the font's glyph order: ASCII, the
// replacement (the font's '?' when it has none), the space's copy, the rest.
std::vector<tGlyph> RenderGlyphs(const tFontMakeOptions& o, tFace& Face, int32_t Ascent, int32_t LineHeight) {
  // The first 97 glyphs are there whatever the list holds, so the loop over m_Codes skips ASCII
  // and the replacement to avoid placing them twice.
  std::vector<uint16_t> Order;
  for (int32_t c = FIRST_ASCII; c <= LAST_ASCII; ++c) Order.push_back(static_cast<uint16_t>(c));
  Order.push_back(FONTMAKE_REPLACEMENT_CODE);
  Order.push_back(' ');
  for (uint16_t c : o.m_Codes)
    if (c > LAST_ASCII && c != FONTMAKE_REPLACEMENT_CODE) Order.push_back(c);

  std::vector<tGlyph> Glyphs(Order.size());
  const int32_t B = o.m_Border;
  for (size_t i = 0; i < Order.size(); ++i) {
    tGlyph& g = Glyphs[i];
    g.m_Code = Order[i];
    uint32_t Index = FT_Get_Char_Index(Face.m_Face, g.m_Code);
    // Index 0 is the face's own missing-glyph shape. The replacement tries '?' instead; other
    // unmapped codes are drawn with index 0.
    if (Index == 0 && i == REPLACEMENT_GLYPH) Index = FT_Get_Char_Index(Face.m_Face, '?');
    g.m_FTIndex = Index;
    FT_Load_Glyph(Face.m_Face, Index, FT_LOAD_NO_HINTING);
    // Advances are in 64ths of an oversampled pixel: 2330 / 64 / 4 = 9.1 gives 9. The minimum of 1
    // keeps a zero-width glyph from having no cell.
    g.m_Advance = std::max<int32_t>(1, static_cast<int32_t>(std::lround(Face.m_Face->glyph->advance.x / 64.0 / OVERSAMPLE)));
    // PackPages works out the same cell size to read this field, so change both together.
    const int32_t W = g.m_Advance + 2 * B, H = LineHeight + 2 * B;
    g.m_Distance = Distances(Coverage(Face.m_Face, Index, W, H, B, Ascent), W, H);
  }
  return Glyphs;
}

// The glyphs' cells on pages, in rows left to right, top to bottom; each
// glyph learns where its cell is.  False (with rError) for a glyph wider
// than a page.
bool PackPages(std::vector<tGlyph>& Glyphs, int32_t LineHeight, int32_t B, std::vector<tBmPackBitmap>& Pages,
               std::string& rError) {
  const auto NewPage = [&] {
    tBmPackBitmap b;
    b.m_Name = "page" + std::to_string(Pages.size());
    b.m_Format = GX_TF_I8;
    BmPack_Fill(b, FONTMAKE_PAGE_SIZE, FONTMAKE_PAGE_SIZE, 0);
    Pages.push_back(b);
  };
  NewPage();
  int32_t x = 0, y = 0;
  const int32_t CellH = LineHeight + 2 * B;
  for (size_t i = 0; i < Glyphs.size(); ++i) {
    tGlyph& g = Glyphs[i];
    // The copy shares the space's cell and takes no room; glyph 0 has been placed by then.
    if (i == SPACE_COPY_GLYPH) {
      g.m_U = Glyphs[0].m_U;
      g.m_V = Glyphs[0].m_V;
      continue;
    }
    const int32_t CellW = g.m_Advance + 2 * B;
    if (CellW > FONTMAKE_PAGE_SIZE) {
      rError = "a glyph is too wide for a page";
      return false;
    }
    // The row must wrap before the page test, because moving down a row is what can overrun the
    // page's height.
    if (x + CellW > FONTMAKE_PAGE_SIZE) {
      x = 0;
      y += CellH;
    }
    if (y + CellH > FONTMAKE_PAGE_SIZE) {
      NewPage();
      x = y = 0;
    }
    tBmPackBitmap& Page = Pages.back();
    for (int32_t py = 0; py < CellH; ++py)
      for (int32_t px = 0; px < CellW; ++px) {
        const uint8_t v = g.m_Distance[static_cast<size_t>(py) * CellW + px];
        uint8_t* t = &Page.m_Rgba[(static_cast<size_t>(y + py) * FONTMAKE_PAGE_SIZE + x + px) * 4];
        t[0] = t[1] = t[2] = t[3] = v;
      }
    g.m_U = static_cast<float>(x + B);
    // On the second page, a cell at y 46 with border 2 gets V = 256 + 46 + 2 = 304.
    g.m_V = static_cast<float>((static_cast<int32_t>(Pages.size()) - 1) * FONTMAKE_PAGE_SIZE + y + B);
    x += CellW;
  }
  return true;
}

// Kerning: rows of whole-pixel advances for the glyphs below 128, each row
// 1 << Shift long.
std::vector<uint8_t> BuildKerning(tFace& Face, const std::vector<tGlyph>& Glyphs, int32_t Rows, int32_t Shift) {
  // Columns from Rows up to the row length stay 0: 97 rows with Shift 7 leave 31 unused bytes in
  // each.
  std::vector<uint8_t> Kerning(static_cast<size_t>(Rows) << Shift, 0);
  const bool bPairs = FT_HAS_KERNING(Face.m_Face);
  for (int32_t r = 0; r < Rows; ++r)
    for (int32_t c = 0; c < Rows; ++c) {
      // Row r is the left glyph and c the right. The sum is a double so that the pair's fraction
      // counts before rounding: 9 with k.x = -256 is 9 - 1 = 8.
      double a = Glyphs[r].m_Advance;
      FT_Vector k{0, 0};
      if (bPairs && FT_Get_Kerning(Face.m_Face, Glyphs[r].m_FTIndex, Glyphs[c].m_FTIndex, FT_KERNING_UNFITTED, &k) == 0)
        a += k.x / 64.0 / OVERSAMPLE;
      Kerning[(static_cast<size_t>(r) << Shift) + c] = static_cast<uint8_t>(std::clamp(std::lround(a), 0L, 255L));
    }
  return Kerning;
}

// The font file: header, the ASCII look-up, the glyph records, the mapping
// table (one page per high byte used) and the kerning rows.
void WriteFnt(const tFontMakeOptions& o, const std::vector<tGlyph>& Glyphs, size_t NumPages, int32_t LineHeight,
              int32_t Ascent, int32_t Shift, const std::vector<uint8_t>& Kerning, std::vector<uint8_t>& rFnt) {
  const int32_t NumGlyphs = static_cast<int32_t>(Glyphs.size());
  const int32_t B = o.m_Border;
  std::map<int32_t, std::vector<int16_t>> MapPages;
  for (int32_t i = 0; i < NumGlyphs; ++i) {
    // Code 32 must keep mapping to glyph 0; without this skip the copy would overwrite it with 96.
    if (i == SPACE_COPY_GLYPH) continue;
    std::vector<int16_t>& Page = MapPages[Glyphs[i].m_Code >> 8];
    // -1 marks a code without a glyph. U+FFFD lands in page 0xFF, entry 0xFD, as glyph 95.
    if (Page.empty()) Page.assign(256, -1);
    Page[Glyphs[i].m_Code & 0xFF] = static_cast<int16_t>(i);
  }

  // FontMake_Build has limited the line height to 255, so it fits its byte.
  rFnt = {static_cast<uint8_t>(LineHeight), static_cast<uint8_t>(o.m_bKerning ? Shift : 0),
          static_cast<uint8_t>(Ascent), static_cast<uint8_t>(o.m_Version)};
  Put32(rFnt, static_cast<uint32_t>(NumGlyphs));
  // The header grows with the version, so later offsets differ between versions, and the border is
  // recorded from version 5 on.
  if (o.m_Version >= 3) Put32(rFnt, 0);
  if (o.m_Version >= 4) Put32(rFnt, 0);
  if (o.m_Version >= 5) Put32(rFnt, static_cast<uint32_t>(B));
  Put32(rFnt, 0);
  Put32(rFnt, o.m_bKerning ? 1u : 0u);
  Put32(rFnt, 0);
  // Codes outside ASCII stay 0, which is the space's glyph; code 65 gives 33.
  uint8_t LookUp[256] = {};
  for (int32_t c = FIRST_ASCII; c <= LAST_ASCII; ++c) LookUp[c] = static_cast<uint8_t>(c - FIRST_ASCII);
  rFnt.insert(rFnt.end(), LookUp, LookUp + 256);
  Put32(rFnt, static_cast<uint32_t>(NumPages));
  Put32(rFnt, 0);
  for (const tGlyph& g : Glyphs) {
    PutF(rFnt, g.m_U);
    PutF(rFnt, g.m_V);
    // Version 3 has no spacing word: the reader's 1 is taken off the width.
    PutF(rFnt, static_cast<float>(g.m_Advance - (o.m_Version < 4 ? 1 : 0)));
    PutF(rFnt, static_cast<float>(LineHeight));
    PutF(rFnt, 0.0f);
    PutF(rFnt, 0.0f);
  }
  Put32(rFnt, static_cast<uint32_t>(MapPages.size()));
  uint8_t PageMap[256];
  std::memset(PageMap, 0xFF, sizeof PageMap);
  int32_t n = 0;
  // Pages are numbered in the map's ascending order, and the loop below must write them in that
  // same order. High bytes 0x00, 0x01 and 0xFF become pages 0, 1 and 2.
  for (const auto& e : MapPages) PageMap[e.first] = static_cast<uint8_t>(n++);
  rFnt.insert(rFnt.end(), PageMap, PageMap + 256);
  for (const auto& e : MapPages)
    for (int16_t v : e.second) FontMake_Append16(rFnt, static_cast<uint16_t>(v));
  rFnt.insert(rFnt.end(), Kerning.begin(), Kerning.end());
}

}  // namespace

// rFnt is filled before the package is written, so it can hold a font even when this returns
// false; use the outputs after true.
bool FontMake_Build(const tFontMakeOptions& o, std::vector<uint8_t>& rFnt, std::vector<uint8_t>& rPackage,
                    std::string& rError) {
  if (o.m_Version < 3 || o.m_Version > 5) {
    rError = "the version must be 3 to 5";
    return false;
  }
  if (o.m_PixelSize < 4 || o.m_PixelSize > 128 || o.m_Border < 0 || o.m_Border > 16) {
    rError = "the pixel size must be 4 to 128 and the border 0 to 16";
    return false;
  }
  tFace Face;
  // The face is opened only if the library started, and Face releases whatever was opened on each
  // return below.
  if (FT_Init_FreeType(&Face.m_Lib) != 0 || FT_New_Face(Face.m_Lib, o.m_FontPath.c_str(), 0, &Face.m_Face) != 0) {
    rError = "cannot open the font \"" + o.m_FontPath + "\"";
    return false;
  }
  FT_Set_Pixel_Sizes(Face.m_Face, 0, static_cast<FT_UInt>(o.m_PixelSize * OVERSAMPLE));
  const FT_Size_Metrics& m = Face.m_Face->size->metrics;
  // Both parts are rounded up so the line is not shorter than the face's metrics. The descender is
  // negative below the baseline, hence its sign change.
  const int32_t Ascent = static_cast<int32_t>(std::ceil(m.ascender / 64.0 / OVERSAMPLE));
  const int32_t Descent = static_cast<int32_t>(std::ceil(-m.descender / 64.0 / OVERSAMPLE));
  const int32_t LineHeight = Ascent + Descent;
  // A cell must fit one page in height, which PackPages does not test, and the header holds the
  // line height in one byte.
  if (LineHeight + 2 * o.m_Border > FONTMAKE_PAGE_SIZE || LineHeight > 255) {
    rError = "the line is too high for a page";
    return false;
  }
  std::vector<tGlyph> Glyphs = RenderGlyphs(o, Face, Ascent, LineHeight);
  std::vector<tBmPackBitmap> Pages;
  if (!PackPages(Glyphs, LineHeight, o.m_Border, Pages, rError)) return false;
  if (Pages.size() > 256) {
    rError = "more than 256 pages";
    return false;
  }
  const int32_t NumGlyphs = static_cast<int32_t>(Glyphs.size());
  const int32_t Rows = std::min(NumGlyphs, KERNING_ROWS);
  // The smallest power of two that holds a row. With at least 97 glyphs and at most 128 rows this
  // comes to 7.
  int32_t Shift = 0;
  while ((1 << Shift) < Rows) ++Shift;
  std::vector<uint8_t> Kerning;
  if (o.m_bKerning) Kerning = BuildKerning(Face, Glyphs, Rows, Shift);
  WriteFnt(o, Glyphs, Pages.size(), LineHeight, Ascent, Shift, Kerning, rFnt);
  return BmPack_Write(Pages, false, rPackage, rError);
}
