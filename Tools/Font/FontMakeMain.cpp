// fontmake: a bitmap font from a TrueType font, and back to text.
//
//   fontmake FONT.ttf CHARS SIZE OUT [--border N] [--version V] [--kerning on|off]
//   fontmake --list FILE.fnt
//
// See FontMake.h for what is written.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FontMake.h"
#include "QFFont/QFFont.h"
#include "ToolCommon.h"
#include "ToolEngine.h"
#include "XQMem/XQMem.h"

namespace {

const char kUsage[] =
    "usage: fontmake FONT.ttf CHARS SIZE OUT [--border N] [--version V] [--kerning on|off]\n"
    "       fontmake --list FILE.fnt\n"
    "\n"
    "Writes OUT.fnt and the package OUT.ast of its glyph pages from a TrueType\n"
    "font at SIZE pixels.  CHARS is a file holding the characters, as UTF-8\n"
    "text or as \"U+\" followed by hexadecimal codes and ranges (\"U+20-7E,A0-FF\").\n"
    "The border defaults to 2, the version to 5 (3 to 5), kerning to on.\n"
    "A page texel holds the distance to the glyph's outline: 116 on it, 32 more\n"
    "per pixel inside and 32 less outside.\n"
    "\n"
    "--list reads the font with the engine's own reader and prints its header,\n"
    "glyph cells, mapping pages and kerning; the status is 1 when the reader\n"
    "refuses the file.\n";

// Returns the exit status: 1 when the file cannot be read or the reader gives no font, 0 once
// everything is printed.
int List(const std::string& Path) {
  std::string Bytes;
  if (!ToolCommon_ReadFile(Path, Bytes)) {
    std::fprintf(stderr, "fontmake: cannot read \"%s\"\n", Path.c_str());
    return 1;
  }
  ToolEngine_Start("fontmake");
  msfont* p = QFFont_ParseFont(reinterpret_cast<const uint8_t*>(Bytes.data()), static_cast<int32_t>(Bytes.size()),
                               Path.c_str());
  if (!p) return 1;
  std::printf("version %u height %u baseline %u shift %u glyphs %d extra-line-height %d spacing %d border %d "
              "textures %d\n",
              p->Version, p->Height, p->BaseLine, p->ShiftChars, p->NoOfChars, p->ExtraLineHeight, p->GlyphSpacing,
              p->GlyphRenderBorder, p->NoOfTextures);
  for (int32_t i = 0; i < p->NoOfChars; ++i) {
    const msfontchar& c = p->Characters[i];
    std::printf("glyph %d u %g v %g width %g height %g hoffset %g voffset %g\n", i, c.TopLeftU, c.TopLeftV, c.Width,
                c.Height, c.HOffset, c.VOffset);
  }
  const msfontmapping* m = p->pMappingTable;
  for (int32_t High = 0; High < 256; ++High) {
    // The marker must be skipped before PageMap is used as an index into pPages.
    if (m->PageMap[High] == QFFONT_NO_PAGE) continue;
    std::printf("mapping page %d for 0x%02Xxx:", m->PageMap[High], High);
    for (int32_t Low = 0; Low < 256; ++Low) {
      const int16_t g = m->pPages[m->PageMap[High]][Low];
      // Negative entries are codes without a glyph. The printed code joins both bytes: High 0x01
      // and Low 0x7F show as 017F.
      if (g >= 0) std::printf(" %04X=%d", High << 8 | Low, g);
    }
    std::printf("\n");
  }
  if (p->pKerning) {
    // The same limit of 128 rows as FontMake_Build uses, so a font with fewer glyphs is not read
    // past its rows.
    const int32_t Rows = p->NoOfChars < 128 ? p->NoOfChars : 128;
    for (int32_t r = 0; r < Rows; ++r) {
      std::printf("kerning %d:", r);
      // Rows lie 1 << ShiftChars bytes apart, not Rows: with shift 7, row 33 and column 54 is byte
      // 33 * 128 + 54 = 4278. The mask keeps the shift below the 64 bits of the widened row
      // number.
      for (int32_t c = 0; c < Rows; ++c) std::printf(" %u", p->pKerning[(static_cast<int64_t>(r) << (p->ShiftChars & 63)) + c]);
      std::printf("\n");
    }
  }
  // Released last, since the glyphs, mapping and kerning printed above are reached through p.
  tXQMem::Release(p);
  return 0;
}

}  // namespace

// The status is 2 for a wrong command line and 1 when reading, building or writing fails.
int main(int argc, char** argv) {
  if (ToolCommon_Help(argc, argv, kUsage)) return 0;
  const std::vector<std::string> Args(argv + 1, argv + argc);
  if (Args.size() == 2 && Args[0] == "--list") return List(Args[1]);
  if (Args.size() < 4) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  tFontMakeOptions o;
  o.m_FontPath = Args[0];
  // atoi turns a word that is no number into 0, which FontMake_Build refuses as a size but accepts
  // as a border.
  o.m_PixelSize = std::atoi(Args[2].c_str());
  // Options come in name and value pairs after the four fixed arguments. A repeated option takes
  // its last value.
  for (size_t i = 4; i < Args.size(); i += 2) {
    if (i + 1 >= Args.size()) {
      std::fprintf(stderr, "fontmake: %s needs a value\n", Args[i].c_str());
      return 2;
    }
    // Ranges are left to FontMake_Build. For kerning, any value but "off" means on.
    if (Args[i] == "--border")
      o.m_Border = std::atoi(Args[i + 1].c_str());
    else if (Args[i] == "--version")
      o.m_Version = std::atoi(Args[i + 1].c_str());
    else if (Args[i] == "--kerning")
      o.m_bKerning = Args[i + 1] != "off";
    else {
      std::fprintf(stderr, "fontmake: unknown option %s\n", Args[i].c_str());
      return 2;
    }
  }
  std::string Chars, Error;
  if (!ToolCommon_ReadFile(Args[1], Chars)) {
    std::fprintf(stderr, "fontmake: cannot read \"%s\"\n", Args[1].c_str());
    return 1;
  }
  std::vector<uint8_t> Fnt, Package;
  // The build runs only if the list parsed, and both finish before a file is written, so a failure
  // here leaves existing output files as they were.
  if (!FontMake_ParseChars(Chars, o.m_Codes, Error) || !FontMake_Build(o, Fnt, Package, Error)) {
    std::fprintf(stderr, "fontmake: %s\n", Error.c_str());
    return 1;
  }
  // The font goes first; if the package then fails to write, the new .fnt is already in place.
  if (!ToolCommon_WriteFile(Args[3] + ".fnt", Fnt) || !ToolCommon_WriteFile(Args[3] + ".ast", Package)) {
    std::fprintf(stderr, "fontmake: cannot write \"%s\"\n", Args[3].c_str());
    return 1;
  }
  return 0;
}
