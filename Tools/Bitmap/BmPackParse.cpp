// The bitmap description reader and the package lister.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "BmPack.h"

namespace {

// Fills the picture and its size through libpng's simplified API. False means the file could not
// be opened or decoded; b may by then have its new size and a partly filled buffer.
bool ReadPNG(const std::string& Path, tBmPackBitmap& b) {
  png_image Image;
  // libpng wants the structure zeroed and its version set before the first read call.
  std::memset(&Image, 0, sizeof(Image));
  Image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&Image, Path.c_str())) return false;
  // The begin call leaves the file's own format here; overwriting it makes libpng convert grey,
  // palette or alpha-less files to four bytes a pixel. It must come before PNG_IMAGE_SIZE, which
  // is computed from the format.
  Image.format = PNG_FORMAT_RGBA;
  b.m_Rgba.resize(PNG_IMAGE_SIZE(Image));
  b.m_Width = static_cast<int32_t>(Image.width);
  b.m_Height = static_cast<int32_t>(Image.height);
  // A stride of 0 means tightly packed rows from the top down, the layout that m_Rgba promises. No
  // background is needed because alpha is kept.
  return png_image_finish_read(&Image, nullptr, b.m_Rgba.data(), 0, nullptr) != 0;
}

// The words of a line: quoted texts (with \\ and \" escapes) and the rest
// split at blanks; '#' outside quotes ends the line.
bool SplitLine(const std::string& Line, std::vector<std::string>& rWords, std::vector<bool>& rQuoted) {
  // rWords and rQuoted grow together, so the flag at an index belongs to the word at that index.
  // The caller uses it to tell the name "12" in quotes from the number 12.
  size_t i = 0;
  while (i < Line.size()) {
    const char c = Line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      std::string Word;
      ++i;
      while (i < Line.size() && Line[i] != '"') {
        // A backslash is dropped and the character after it taken as it is, so an escaped quote
        // does not close the text.
        if (Line[i] == '\\' && i + 1 < Line.size()) ++i;
        Word += Line[i++];
      }
      // The line ran out before the closing quote.
      if (i >= Line.size()) return false;
      ++i;
      rWords.push_back(Word);
      rQuoted.push_back(true);
    } else {
      // The current character is no stop character, so the word has at least one character and the
      // outer loop moves on. A '#' ends the word as well: mips 2#top gives the words mips and 2.
      size_t j = i;
      while (j < Line.size() && Line[j] != ' ' && Line[j] != '\t' && Line[j] != '\r' && Line[j] != '#') ++j;
      rWords.push_back(Line.substr(i, j - i));
      rQuoted.push_back(false);
      i = j;
    }
  }
  return true;
}

// Base 0 takes decimal, 0x hexadecimal and, after a leading zero, octal: 010 is 8. The whole word
// must be used up, so 12px is no number.
bool Number(const std::string& Word, int64_t& rValue) {
  char* pEnd = nullptr;
  rValue = std::strtoll(Word.c_str(), &pEnd, 0);
  return !Word.empty() && pEnd && *pEnd == 0;
}

// Each tag is the name's ASCII letters from the top byte down, filled up with zeros: PS2 is 50 53
// 32 00. 0 means an unknown name, which fits because a m_ForeignTag of 0 means native texels.
// TagName has the same pairs the other way round, so a new platform goes into both.
uint32_t TagByName(const std::string& Name) {
  if (Name == "PC") return 0x50430000u;
  if (Name == "PS2") return 0x50533200u;
  if (Name == "XBOX") return 0x58424F58u;
  if (Name == "PSP") return 0x50535000u;
  if (Name == "Rev") return 0x52657600u;
  return 0;
}

// Null for an unknown tag; the lister then prints "?" and takes no texel line from it.
const char* TagName(uint32_t Tag) {
  switch (Tag) {
    case 0x50430000u:
      return "PC";
    case 0x50533200u:
      return "PS2";
    case 0x58424F58u:
      return "XBOX";
    case 0x50535000u:
      return "PSP";
    case 0x52657600u:
      return "Rev";
    default:
      return nullptr;
  }
}

}  // namespace

// A side of zero or less gives an empty picture, which BmPack_Parse and the writer both refuse.
void BmPack_Fill(tBmPackBitmap& rBitmap, int32_t Width, int32_t Height, uint32_t Colour) {
  rBitmap.m_Width = Width;
  rBitmap.m_Height = Height;
  rBitmap.m_Rgba.resize(static_cast<size_t>(Width > 0 ? Width : 0) * (Height > 0 ? Height : 0) * 4);
  // The shift walks the colour from its top byte: 0x11223344 gives 11, 22, 33, 44 for i % 4 of 0
  // to 3, which is R, G, B, A.
  for (size_t i = 0; i < rBitmap.m_Rgba.size(); ++i) rBitmap.m_Rgba[i] = static_cast<uint8_t>(Colour >> (24 - 8 * (i % 4)));
}

// Goes line by line. A key sets a field of the last bitmap started, so a repeated single-value
// line overrides the earlier one, while slices, guidelines, settings and cells add up. Bitmaps are
// appended to rBitmaps, and after a fault those read so far stay in it.
bool BmPack_Parse(const std::string& Text, const std::string& BaseDir, std::vector<tBmPackBitmap>& rBitmaps,
                  bool& rbLittle, std::string& rError) {
  std::istringstream In(Text);
  std::string Line;
  int32_t LineNumber = 0;
  rbLittle = false;
  // Returns false so that a caller can report and leave in one statement. LineNumber is captured
  // by reference, so the message names the line being read.
  auto Fail = [&](const std::string& What) {
    rError = "line " + std::to_string(LineNumber) + ": " + What;
    return false;
  };
  while (std::getline(In, Line)) {
    ++LineNumber;
    std::vector<std::string> w;
    std::vector<bool> q;
    if (!SplitLine(Line, w, q)) return Fail("a text is not closed");
    // Blank and comment lines are skipped after the count has gone up, which keeps the reported
    // numbers those of the text.
    if (w.empty()) continue;
    const std::string& Key = w[0];
    // The arguments as numbers, shifted by one: n[0] is w[1]. INT64_MIN marks a word that is
    // quoted or no number, so that each key can decide whether that is a fault.
    std::vector<int64_t> n;
    for (size_t i = 1; i < w.size(); ++i) {
      int64_t v = 0;
      n.push_back(!q[i] && Number(w[i], v) ? v : INT64_MIN);
    }
    // True when the line has between Count and Max arguments and all are numbers. The branches
    // below index n only after this check.
    auto Ints = [&](size_t Count, size_t Max) {
      if (n.size() < Count || n.size() > Max) return false;
      for (int64_t v : n)
        if (v == INT64_MIN) return false;
      return true;
    };
    if (Key == "order") {
      if (w.size() != 2 || (w[1] != "big" && w[1] != "little")) return Fail("order is big or little");
      rbLittle = w[1] == "little";
      continue;
    }
    if (Key == "bitmap") {
      if (w.size() != 2 || !q[1]) return Fail("bitmap takes a quoted name");
      rBitmaps.emplace_back();
      rBitmaps.back().m_Name = w[1];
      continue;
    }
    if (rBitmaps.empty()) return Fail("\"" + Key + "\" outside a bitmap");
    // Taken afresh for each line, since starting another bitmap can move the vector's elements.
    tBmPackBitmap& b = rBitmaps.back();
    if (Key == "picture") {
      if (w.size() != 2 || !q[1]) return Fail("picture takes a quoted file name");
      // An absolute name is used as it is; any other is joined to BaseDir.
      const std::string Path = w[1][0] == '/' || BaseDir.empty() ? w[1] : BaseDir + "/" + w[1];
      if (!ReadPNG(Path, b)) return Fail("cannot read \"" + Path + "\" as PNG");
    } else if (Key == "fill") {
      // The bounds are checked before the narrowing casts and before the picture is allocated; at
      // the largest size it takes 4096 × 4096 × 4 bytes, 64 MiB.
      if (!Ints(3, 3) || n[0] <= 0 || n[1] <= 0 || n[0] > 4096 || n[1] > 4096) return Fail("fill W H COLOUR");
      BmPack_Fill(b, static_cast<int32_t>(n[0]), static_cast<int32_t>(n[1]), static_cast<uint32_t>(n[2]));
    } else if (Key == "format") {
      const int32_t f = w.size() == 2 ? BmPack_FormatByName(w[1]) : -1;
      if (f < 0) return Fail("unknown format");
      b.m_Format = static_cast<uint32_t>(f);
    } else if (Key == "foreign") {
      int64_t Depth = 0;
      // The depth is only checked to be a number here; the writer refuses those it has no layout
      // for.
      if (w.size() != 3 || !TagByName(w[1]) || !Number(w[2], Depth)) return Fail("foreign PC|PS2|XBOX|PSP DEPTH");
      b.m_ForeignTag = TagByName(w[1]);
      b.m_ForeignDepth = static_cast<int32_t>(Depth);
    } else if (Key == "slice") {
      if (w.size() != 2 || !q[1]) return Fail("slice takes a quoted name");
      b.m_Slices.push_back(w[1]);
    } else if (Key == "guideline") {
      if (!Ints(2, 2)) return Fail("guideline POSITION HORIZONTAL");
      b.m_Guidelines.emplace_back(static_cast<int16_t>(n[0]), static_cast<int16_t>(n[1]));
    } else if (Key == "grid") {
      if (!Ints(2, 1u << 20)) return Fail("grid COLUMNS ROWS [CELL...]");
      b.m_bGrid = true;
      b.m_Columns = static_cast<int32_t>(n[0]);
      b.m_Rows = static_cast<int32_t>(n[1]);
      // Cells keep their low 16 bits, so -1 is stored as 65535.
      for (size_t i = 2; i < n.size(); ++i) b.m_Cells.push_back(static_cast<uint16_t>(n[i]));
    } else if (Key == "settings") {
      if (!Ints(0, 64)) return Fail("settings takes bytes");
      for (int64_t v : n) b.m_Settings.push_back(static_cast<uint8_t>(v));
    } else if (Key == "sprite" || Key == "origin" || Key == "clamp") {
      if (!Ints(2, 2)) return Fail(Key + " takes two numbers");
      // These keys each fill two neighbouring fields, the horizontal one first.
      int32_t* p = Key == "sprite" ? &b.m_SpriteWidth : Key == "origin" ? &b.m_OriginX : &b.m_ClampX;
      int32_t* p2 = Key == "sprite" ? &b.m_SpriteHeight : Key == "origin" ? &b.m_OriginY : &b.m_ClampY;
      *p = static_cast<int32_t>(n[0]);
      *p2 = static_cast<int32_t>(n[1]);
    } else {
      // The keys that take one number and store it unchanged. A further key of that kind needs
      // only a row in the table, provided its field is an int32_t.
      struct tField {
        const char* m_pKey;
        int32_t tBmPackBitmap::*m_pField;
      };
      static const tField kFields[] = {
          {"mips", &tBmPackBitmap::m_MipCount},     {"filter", &tBmPackBitmap::m_Filter},
          {"compression", &tBmPackBitmap::m_Compression}, {"type", &tBmPackBitmap::m_Type},
          {"channels", &tBmPackBitmap::m_Channels}, {"mipmode", &tBmPackBitmap::m_MipMode},
          {"mipbias", &tBmPackBitmap::m_MipBias},   {"version", &tBmPackBitmap::m_Version},
          {"dynamic", &tBmPackBitmap::m_Dynamic},   {"pspformat", &tBmPackBitmap::m_PSPFormat},
          {"depth", &tBmPackBitmap::m_Depth},       {"alpha", &tBmPackBitmap::m_Alpha},
          {"settingscount", &tBmPackBitmap::m_SettingsCount}, {"extra", &tBmPackBitmap::m_Extra},
      };
      const tField* pField = nullptr;
      for (const tField& f : kFields)
        if (Key == f.m_pKey) pField = &f;
      if (!pField) return Fail("unknown word \"" + Key + "\"");
      if (!Ints(1, 1)) return Fail(Key + " takes one number");
      b.*(pField->m_pField) = static_cast<int32_t>(n[0]);
    }
  }
  // This can be checked only at the end, since the picture may stand on any line of its block. A
  // listing names its picture in a comment alone, so it stops here until a picture line is added.
  for (const tBmPackBitmap& b : rBitmaps)
    if (b.m_Rgba.empty()) {
      rError = "bitmap \"" + b.m_Name + "\" has no picture";
      return false;
    }
  return true;
}

// ---------------------------------------------------------------------------
// Listing
// ---------------------------------------------------------------------------
namespace {

// A cursor over the package bytes. A read past the end gives 0 and sets m_bBad, which no method
// clears, so callers may read several fields and test once. m_Pos is public because the lister
// jumps by the sizes stored in the file. The bytes are held by reference and must outlive the
// reader.
class tReader {
 public:
  tReader(const std::vector<uint8_t>& Bytes) : m_Bytes(Bytes) {}
  bool Has(size_t n) const { return m_Pos + n <= m_Bytes.size(); }
  uint8_t U8() { return Has(1) ? m_Bytes[m_Pos++] : (m_bBad = true, 0); }
  uint16_t U16() {
    if (!Has(2)) return m_bBad = true, 0;
    const uint16_t v = m_bLittle ? static_cast<uint16_t>(m_Bytes[m_Pos] | m_Bytes[m_Pos + 1] << 8)
                                 : static_cast<uint16_t>(m_Bytes[m_Pos] << 8 | m_Bytes[m_Pos + 1]);
    m_Pos += 2;
    return v;
  }
  uint32_t U32() {
    // The two halves are read in file order and then put together by byte order: little-endian 78
    // 56 34 12 reads as 0x5678 and 0x1234 and gives 0x12345678.
    const uint32_t a = U16(), b = U16();
    return m_bLittle ? (b << 16 | a) : (a << 16 | b);
  }
  // Reads up to the zero and steps over the padding, which is counted from the start of the text
  // and not of the file: "frame0" takes 7 bytes with its zero, so one byte of padding follows.
  // "abc" fills four and has none.
  std::string Str() {
    std::string s;
    while (Has(1) && m_Bytes[m_Pos]) s += static_cast<char>(m_Bytes[m_Pos++]);
    if (!Has(1)) return m_bBad = true, s;
    ++m_Pos;
    // The zero and the padding fill a multiple of four bytes.
    for (size_t Count = s.size() + 1; (Count & 3) && Has(1); ++Count) ++m_Pos;
    return s;
  }
  size_t m_Pos = 0;
  bool m_bLittle = false;
  bool m_bBad = false;
  const std::vector<uint8_t>& m_Bytes;
};

// The format a header names (BmPack.h), for the listing.
const char* HeaderFormat(uint8_t Compression, uint8_t Depth, uint8_t Alpha, uint8_t Channels) {
  // Compression is tested first because a CMPR header also has depth 32 and would pass for RGBA8.
  if (Compression == 7) return "CMPR";
  switch (Depth) {
    case 32:
      return Channels == 2 ? "IA8" : Channels == 1 ? "I8" : "RGBA8";
    case 16:
      return Alpha ? "RGB5A3" : "RGB565";
    case 8:
      return "C8";
    case 4:
      return "C4";
    default:
      return nullptr;
  }
}

// What the lister read of one bitmap record, printed in the description's
// order once its chunks are known.
struct tListed {
  // Width, height, sprite width and height, origin X and Y.
  int16_t m_Sizes[6] = {};
  // In file order: the powers of width and height, filter, compression, depth, alpha, clamp X and
  // Y, type, mip mode, mip count, settings count, mip bias. The writer's Bytes13 has the same
  // order, and the two must change together.
  uint8_t m_Bytes[13] = {};
  int32_t m_Version = 0;
  uint8_t m_Channels = 4;
  uint8_t m_Dynamic = 0;
  uint8_t m_Extra = 0;
  uint8_t m_PSPFormat = 0;
  std::vector<uint8_t> m_Settings;
  bool m_bGrid = false;
  int32_t m_Columns = 0;
  int32_t m_Rows = 0;
  std::vector<uint16_t> m_Cells;
  std::vector<std::string> m_Slices;
  std::vector<std::pair<int16_t, int16_t>> m_Guidelines;
  std::string m_Texels;  // "format ..." or "foreign ..."
  std::string m_Chunks;  // comment lines
};

// Reads the fields in the order Describe writes them. b.m_Version must be set beforehand, since it
// decides whether there is a channels byte. DataEnd is where the record's data ends and bounds the
// loops whose counts come from the file.
void ReadHeader(tReader& r, size_t DataEnd, tListed& b) {
  for (int16_t& v : b.m_Sizes) v = static_cast<int16_t>(r.U16());
  for (uint8_t& v : b.m_Bytes) v = r.U8();
  // Other versions have no such byte and keep the default of 4.
  if (b.m_Version == 4) b.m_Channels = r.U8();
  b.m_Dynamic = r.U8();
  b.m_Extra = r.U8();
  b.m_PSPFormat = r.U8();
  // Leaving early loses only this record's remaining fields: BmPack_List finds the next position
  // from the sizes, not from where this stops.
  const int32_t NumSettings = b.m_Bytes[11];
  // The engine refuses more than 12; the rest of such a header is not read.
  if (NumSettings > 12) return;
  // Settings fill whole words: 5 of them take 8 bytes, and the last 3 are read but not kept.
  const int32_t Padded = (NumSettings + 3) & ~3;
  for (int32_t i = 0; i < Padded; ++i) {
    const uint8_t v = r.U8();
    if (i < NumSettings) b.m_Settings.push_back(v);
  }
  if (!b.m_Extra) return;
  uint32_t S = 0, G = 0;
  // Bit 1 announces the slice count, with a grid behind it when bit 4 (with cells) or bit 8
  // (without) is set; bit 2 announces the guideline count. Both counts stand before the first
  // slice name, so they are kept until the lists are read.
  if (b.m_Extra & 1) {
    S = r.U32();
    if (b.m_Extra & 12) {
      b.m_bGrid = true;
      b.m_Columns = static_cast<int32_t>(r.U32());
      b.m_Rows = static_cast<int32_t>(r.U32());
      // Multiplied in 64 bits, as 100000 × 100000 would overflow 32. The loop also stops at
      // DataEnd, so a huge product costs no more than the record holds.
      const uint64_t Cells = b.m_Columns > 0 && b.m_Rows > 0 ? static_cast<uint64_t>(b.m_Columns) * b.m_Rows : 0;
      for (uint64_t i = 0; (b.m_Extra & 4) && i < Cells && r.m_Pos + 2 <= DataEnd && !r.m_bBad; ++i)
        b.m_Cells.push_back(r.U16());
    }
  }
  if (b.m_Extra & 2) G = r.U32();
  for (uint32_t i = 0; i < S && !r.m_bBad && r.m_Pos < DataEnd; ++i) b.m_Slices.push_back(r.Str());
  for (uint32_t i = 0; i < G && !r.m_bBad && r.m_Pos + 4 <= DataEnd; ++i) {
    // Read in a statement of its own because the order in which a call's arguments are evaluated
    // is not fixed, and two reads in one call could swap the values.
    const int16_t Position = static_cast<int16_t>(r.U16());
    b.m_Guidelines.emplace_back(Position, static_cast<int16_t>(r.U16()));
  }
}

// Escapes exactly what SplitLine undoes, so names with quotes or backslashes survive the round
// trip.
std::string Quoted(const std::string& Text) {
  std::string Out = "\"";
  for (char c : Text) {
    if (c == '"' || c == '\\') Out += '\\';
    Out += c;
  }
  return Out + "\"";
}

// Depth, alpha, channels and compression are printed even where the format implies them. They act
// as overrides when the listing is written again, so a header that differs from its format's row
// comes back unchanged.
void PrintBitmap(const std::string& Name, const tListed& b, std::ostringstream& Out) {
  const uint8_t* h = b.m_Bytes;
  Out << "bitmap " << Quoted(Name) << "\n";
  Out << "  # picture: " << b.m_Sizes[0] << " x " << b.m_Sizes[1] << " texels\n";
  if (!b.m_Texels.empty()) Out << "  " << b.m_Texels << "\n";
  // The int casts make the stream print numbers; a uint8_t would come out as a character.
  Out << "  mips " << int(h[10]) << "\n  sprite " << b.m_Sizes[2] << " " << b.m_Sizes[3] << "\n  origin " << b.m_Sizes[4]
      << " " << b.m_Sizes[5] << "\n  filter " << int(h[2]) << "\n  compression " << int(h[3]) << "\n  clamp "
      << int(h[6]) << " " << int(h[7]) << "\n  type " << int(h[8]) << "\n  channels " << int(b.m_Channels)
      << "\n  mipmode " << int(h[9]) << "\n  mipbias " << int(h[12]) << "\n  version " << b.m_Version
      << "\n  dynamic " << int(b.m_Dynamic) << "\n  pspformat " << int(b.m_PSPFormat) << "\n  depth " << int(h[4])
      << "\n  alpha " << int(h[5]) << "\n";
  if (!b.m_Settings.empty()) {
    Out << "  settings";
    for (uint8_t v : b.m_Settings) Out << " " << int(v);
    Out << "\n";
  }
  // Up to 12 the settings line gives the count by its length. Above that ReadHeader kept no
  // settings, so the byte has to be stated.
  if (h[11] > 12) Out << "  settingscount " << int(h[11]) << "\n";
  for (const std::string& Slice : b.m_Slices) Out << "  slice " << Quoted(Slice) << "\n";
  for (const auto& g : b.m_Guidelines) Out << "  guideline " << g.first << " " << g.second << "\n";
  if (b.m_bGrid) {
    Out << "  grid " << b.m_Columns << " " << b.m_Rows;
    for (uint16_t v : b.m_Cells) Out << " " << v;
    Out << "\n";
  }
  // Printed even when 0, because the byte can differ from what the slices, guidelines and grid
  // would give.
  Out << "  extra " << int(b.m_Extra) << "\n" << b.m_Chunks;
}

}  // namespace

// Walks the sets of the package, their records and each record's chunks. Positions come from the
// stored sizes, so records of other types, and header bytes ReadHeader leaves unread, are stepped
// over. A truncated package is listed as far as it can be read.
std::string BmPack_List(const std::vector<uint8_t>& Bytes) {
  std::ostringstream Out;
  tReader r(Bytes);
  bool bFirst = true;
  // 16 bytes are a set's header: the tag, two words not used here and the record count.
  while (r.Has(16) && !r.m_bBad) {
    // The tag is read as plain bytes, since it is what decides the byte order: SAFQ is
    // little-endian, QFAS big-endian.
    const bool bLittle = Bytes[r.m_Pos] == 'S';
    if (std::memcmp(&Bytes[r.m_Pos], "QFAS", 4) != 0 && std::memcmp(&Bytes[r.m_Pos], "SAFQ", 4) != 0) break;
    r.m_Pos += 4;
    r.m_bLittle = bLittle;
    if (bFirst) Out << "order " << (bLittle ? "little" : "big") << "\n";
    bFirst = false;
    r.U32();
    r.U32();
    const uint32_t Count = r.U32();
    // 20 bytes are the shortest start of a record: four words and an empty name with its padding.
    for (uint32_t i = 0; i < Count && !r.m_bBad && r.Has(20); ++i) {
      const uint32_t Type = r.U32();
      const uint32_t VersionWord = r.U32(), DataSize = r.U32(), ChunkSize = r.U32();
      const std::string Name = r.Str();
      // DataSize counts from behind the padded name, so the position is kept before the header is
      // read.
      const size_t DataStart = r.m_Pos;
      const bool bBitmap = Type == 0x424D4150u;
      tListed b;
      b.m_Version = static_cast<int32_t>(VersionWord & 0xFFFF);
      if (bBitmap)
        ReadHeader(r, DataStart + DataSize, b);
      else
        Out << "# a record of type 0x" << std::hex << Type << std::dec << " " << Quoted(Name) << "\n";
      r.m_Pos = DataStart + DataSize;
      const size_t ChunkEnd = r.m_Pos + ChunkSize;
      while (r.m_Pos + 16 <= ChunkEnd && r.Has(16)) {
        const uint32_t ChunkType = r.U32();
        r.U32();
        r.U32();
        const uint32_t Size = r.U32();
        // Size includes the tag, so the next chunk's place is fixed before the tag is read.
        const size_t Next = r.m_Pos + Size;
        // A chunk too short for a tag gets 0, which has no name and is listed as "?".
        const uint32_t Tag = Size >= 4 ? r.U32() : 0;
        const char Id[5] = {static_cast<char>(ChunkType >> 24), static_cast<char>(ChunkType >> 16),
                            static_cast<char>(ChunkType >> 8), static_cast<char>(ChunkType), 0};
        const char* pTag = TagName(Tag);
        // The first IMAG chunk that gives a texel line settles it; later ones appear only as
        // comments. A foreign tag takes its depth from the header, while a native or unknown one
        // goes by the format the header names.
        if (bBitmap && ChunkType == 0x494D4147u && b.m_Texels.empty()) {
          const uint8_t* h = b.m_Bytes;
          if (Tag != 0x52657600u && pTag) {
            b.m_Texels = std::string("foreign ") + pTag + " " + std::to_string(h[4]);
          } else if (const char* pFormat = HeaderFormat(h[3], h[4], h[5], b.m_Channels)) {
            b.m_Texels = std::string("format ") + pFormat;
          }
        }
        // The size printed is that of the contents, without the four bytes of the tag.
        b.m_Chunks += std::string("  # chunk ") + Id + " " + (pTag ? pTag : "?") + " " +
                      std::to_string(Size >= 4 ? Size - 4 : 0) + " bytes\n";
        r.m_Pos = Next;
      }
      if (bBitmap) PrintBitmap(Name, b, Out);
      r.m_Pos = ChunkEnd;
    }
  }
  return Out.str();
}
