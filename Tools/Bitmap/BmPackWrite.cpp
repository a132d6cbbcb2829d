// The bitmap writer: header, 'IMAG' and 'CLUT' records as an astpack
// description, then the package through AstPack_Build.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "AstPack.h"
#include "BmPack.h"
#include "Platform/GX.h"
#include "Platform/GXHost.h"

namespace {

// A format with the depth, alpha and channels its header gets unless the bitmap overrides them. A
// changed row changes the bytes of every package that relies on these defaults, and HeaderFormat
// in the lister has to follow.
struct tFormatRow {
  uint32_t m_Format;
  const char* m_pName;
  int32_t m_Depth, m_Alpha, m_Channels;
};

// How a header names each format (see BmPack.h).
const tFormatRow kFormats[] = {
    {GX_TF_I4, "I4", 4, 0, 1},        {GX_TF_I8, "I8", 32, 8, 1},         {GX_TF_IA4, "IA4", 8, 4, 2},
    {GX_TF_IA8, "IA8", 32, 8, 2},     {GX_TF_RGB565, "RGB565", 16, 0, 3}, {GX_TF_RGB5A3, "RGB5A3", 16, 4, 4},
    {GX_TF_RGBA8, "RGBA8", 32, 8, 4}, {GX_TF_C4, "C4", 4, 4, 4},          {GX_TF_C8, "C8", 8, 4, 4},
    {GX_TF_C14X2, "C14X2", 16, 4, 4}, {GX_TF_CMPR, "CMPR", 32, 1, 4},     {GX_TF_Z8, "Z8", 8, 0, 1},
    {GX_TF_Z16, "Z16", 16, 0, 1},     {GX_TF_Z24X8, "Z24X8", 32, 0, 1},
};

// Null for a number without a row; Describe turns that into an error.
const tFormatRow* FindFormat(uint32_t Format) {
  for (const tFormatRow& r : kFormats)
    if (r.m_Format == Format) return &r;
  return nullptr;
}

bool IsIndexFormat(uint32_t Format) { return Format == GX_TF_C4 || Format == GX_TF_C8 || Format == GX_TF_C14X2; }

// The smallest p whose power of two covers the side: 48 and 64 both give 6, and 1 gives 0. The
// limit of 30 keeps the shift inside an int32_t.
int32_t PowerOf(int32_t Side) {
  int32_t p = 0;
  while (p < 30 && (1 << p) < Side) ++p;
  return p;
}

// Quotes for the astpack text, where control characters go out as \x and two hex digits. The
// lister's Quoted leaves them alone, so the two are not interchangeable.
std::string Quote(const std::string& Text) {
  std::string Out = "\"";
  for (char c : Text) {
    if (c == '"' || c == '\\') Out += '\\';
    // Without the cast a byte such as 0xC3 would be negative where char is signed, and would be
    // taken for a control character.
    if (static_cast<unsigned char>(c) < 0x20) {
      char Hex[8];
      std::snprintf(Hex, sizeof(Hex), "\\x%02X", static_cast<unsigned char>(c));
      Out += Hex;
      continue;
    }
    Out += c;
  }
  return Out + "\"";
}

// Writes 32 bytes a line in hex without a prefix: 0xA5 becomes A5. Each line starts with its own
// keyword, and empty data writes no line.
void Bytes(std::string& rOut, const uint8_t* p, size_t n) {
  static const char kHex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < n; i += 32) {
    rOut += "  bytes";
    for (size_t j = i; j < n && j < i + 32; ++j) {
      rOut += ' ';
      rOut += kHex[p[j] >> 4];
      rOut += kHex[p[j] & 15];
    }
    rOut += '\n';
  }
}

template <class T>
void Values(std::string& rOut, const char* pKind, const std::vector<T>& v) {
  // 16 decimal values a line, with the kind repeated at the start of each.
  for (size_t i = 0; i < v.size(); i += 16) {
    rOut += "  ";
    rOut += pKind;
    for (size_t j = i; j < v.size() && j < i + 16; ++j) rOut += ' ' + std::to_string(v[j]);
    rOut += '\n';
  }
}

uint32_t Pixel(const tBmPackBitmap& b, size_t i) {
  const uint8_t* p = &b.m_Rgba[4 * i];
  // Gives 0xRRGGBBAA. Red is widened before its shift because 255 << 24 does not fit an int.
  return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// The picture's colours in order of appearance, and each pixel's index.
bool BuildPalette(const tBmPackBitmap& b, size_t MaxEntries, std::vector<uint32_t>& rColours,
                  std::vector<uint16_t>& rIndices, std::string& rError) {
  // rColours must come in empty, since a new colour's index is the size of the list at that
  // moment. The map only finds colours again; the list keeps the order of appearance.
  std::map<uint32_t, uint16_t> Index;
  const size_t Count = static_cast<size_t>(b.m_Width) * b.m_Height;
  rIndices.resize(Count);
  for (size_t i = 0; i < Count; ++i) {
    const uint32_t c = Pixel(b, i);
    auto It = Index.find(c);
    if (It == Index.end()) {
      // Tested before a colour is added, so a full palette is still accepted: with 16 entries the
      // 16th colour passes and the 17th is refused.
      if (rColours.size() >= MaxEntries) {
        rError = "bitmap \"" + b.m_Name + "\" has more colours than its format has indices (" +
                 std::to_string(MaxEntries) + ")";
        return false;
      }
      It = Index.emplace(c, static_cast<uint16_t>(rColours.size())).first;
      rColours.push_back(c);
    }
    rIndices[i] = It->second;
  }
  return true;
}

// The index of the colour with the least sum of squared differences over R, G, B and A, alpha
// weighing as much as the others. The sum is at most 4 × 255 × 255 = 260100 and cannot overflow.
uint16_t Nearest(const std::vector<uint32_t>& Colours, const uint8_t* p) {
  uint16_t Best = 0;
  uint32_t BestDistance = UINT32_MAX;
  for (size_t i = 0; i < Colours.size(); ++i) {
    uint32_t d = 0;
    for (int32_t c = 0; c < 4; ++c) {
      const int32_t Diff = static_cast<int32_t>((Colours[i] >> (24 - 8 * c)) & 0xFF) - p[c];
      d += static_cast<uint32_t>(Diff * Diff);
    }
    // The strict comparison keeps the earlier entry on a tie, so the result depends on palette
    // order alone.
    if (d < BestDistance) {
      BestDistance = d;
      Best = static_cast<uint16_t>(i);
    }
  }
  return Best;
}

// The number of levels down to 1 × 1, the top included: 48 × 48 goes 48, 24, 12, 6, 3, 1 and has
// 6. A side that has reached 1 stays there while the other goes on.
uint32_t FullChain(int32_t W, int32_t H) {
  uint32_t Levels = 1;
  while (W > 1 || H > 1) {
    W = W > 1 ? W / 2 : 1;
    H = H > 1 ? H / 2 : 1;
    ++Levels;
  }
  return Levels;
}

// Native texels (and an RGB5A3 palette for index formats).
bool NativeTexels(const tBmPackBitmap& b, std::vector<uint8_t>& rTexels, std::vector<uint16_t>& rPalette,
                  std::string& rError) {
  // Describe has refused sides above 32767, so the casts lose nothing.
  const uint16_t W = static_cast<uint16_t>(b.m_Width), H = static_cast<uint16_t>(b.m_Height);
  // The top level is counted too; the limit of 255 is what the uint8_t argument below can hold.
  const int32_t Levels = b.m_MipCount + 1 < 255 ? b.m_MipCount + 1 : 255;
  const GXBool bMips = b.m_MipCount > 0 ? GX_TRUE : GX_FALSE;
  rTexels.assign(GXGetTexBufferSize(W, H, b.m_Format, bMips, static_cast<uint8_t>(Levels)), 0);
  // No more levels are encoded than the picture has. With 9 mips on 48 × 48, 10 levels are asked
  // for and 6 encoded; whatever the buffer holds beyond them stays zero.
  const uint32_t Encoded = std::min<uint32_t>(static_cast<uint32_t>(Levels), FullChain(W, H));
  if (!IsIndexFormat(b.m_Format)) {
    if (!HostGXEncodeTextureLevels(b.m_Format, b.m_Rgba.data(), W, H, Encoded, rTexels.data(),
                                   static_cast<uint32_t>(rTexels.size()))) {
      rError = "bitmap \"" + b.m_Name + "\": the format cannot be encoded";
      return false;
    }
    return true;
  }
  // The limits are what 4, 8 and 14 bits can index.
  const size_t MaxEntries = b.m_Format == GX_TF_C4 ? 16 : b.m_Format == GX_TF_C8 ? 256 : 16384;
  std::vector<uint32_t> Colours;
  std::vector<uint16_t> Indices;
  // The palette comes from the top level alone; the lower levels have to make do with its colours.
  if (!BuildPalette(b, MaxEntries, Colours, Indices, rError)) return false;
  // Two colours that become equal in RGB5A3's 16 bits keep separate entries, and both count
  // towards the limit, because BuildPalette compares all 32 bits.
  for (uint32_t c : Colours) {
    const uint8_t Rgba[4] = {static_cast<uint8_t>(c >> 24), static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                             static_cast<uint8_t>(c)};
    rPalette.push_back(HostGXEncodePaletteEntry(GX_TL_RGB5A3, Rgba));
  }
  // Holds the current level as RGBA. Levels are reduced from colours, since averaging palette
  // indices would give unrelated entries.
  std::vector<uint8_t> Level = b.m_Rgba;
  uint32_t w = W, h = H, Offset = 0;
  for (uint32_t l = 0; l < Encoded; ++l) {
    const uint32_t Size = GXGetTexBufferSize(static_cast<uint16_t>(w), static_cast<uint16_t>(h), b.m_Format, GX_FALSE, 0);
    // The top level uses the exact indices of BuildPalette. Below it the box reduction blends
    // colours the palette may lack, so each pixel takes the nearest entry.
    if (l > 0) {
      Indices.resize(static_cast<size_t>(w) * h);
      for (size_t i = 0; i < Indices.size(); ++i) Indices[i] = Nearest(Colours, &Level[4 * i]);
    }
    // Levels lie one behind another, and each is checked against the buffer before it is written.
    if (Offset + Size > rTexels.size() ||
        !HostGXEncodeIndexTexture(b.m_Format, Indices.data(), w, h, rTexels.data() + Offset, Size)) {
      rError = "bitmap \"" + b.m_Name + "\": the indices cannot be encoded";
      return false;
    }
    Offset += Size;
    std::vector<uint8_t> Next(static_cast<size_t>(w > 1 ? w / 2 : 1) * (h > 1 ? h / 2 : 1) * 4);
    HostGXReduceRGBA(Level.data(), w, h, Next.data());
    Level.swap(Next);
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
  return true;
}

// Linear rows for another platform (see BmPack.h).
bool ForeignTexels(const tBmPackBitmap& b, bool bAlpha, std::string& rOut, std::vector<uint32_t>& rPalette,
                   std::string& rError) {
  // The texels follow m_ForeignDepth alone; a depth override in the header does not change them.
  const size_t Count = static_cast<size_t>(b.m_Width) * b.m_Height;
  switch (b.m_ForeignDepth) {
    case 32: {
      std::vector<uint32_t> v(Count);
      for (size_t i = 0; i < Count; ++i) {
        const uint32_t c = Pixel(b, i);
        // Moves alpha from the bottom to the top: 0x11223344 becomes 0x44112233.
        v[i] = (c & 0xFF) << 24 | c >> 8;
      }
      Values(rOut, "u32", v);
      return true;
    }
    case 24: {
      std::vector<uint8_t> v(Count * 3);
      for (size_t i = 0; i < Count; ++i) {
        v[3 * i] = b.m_Rgba[4 * i + 2];
        v[3 * i + 1] = b.m_Rgba[4 * i + 1];
        v[3 * i + 2] = b.m_Rgba[4 * i];
      }
      Bytes(rOut, v.data(), v.size());
      return true;
    }
    case 16: {
      std::vector<uint16_t> v(Count);
      for (size_t i = 0; i < Count; ++i) {
        const uint8_t* p = &b.m_Rgba[4 * i];
        // With alpha, the top bit is set from 128 upwards: opaque pure red gives 0x8000 | 0x7C00 =
        // 0xFC00. Without it, red is 0xF800 and green has a sixth bit.
        v[i] = bAlpha ? static_cast<uint16_t>((p[3] >= 128 ? 0x8000 : 0) | (p[0] >> 3) << 10 | (p[1] >> 3) << 5 | p[2] >> 3)
                      : static_cast<uint16_t>((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | p[2] >> 3);
      }
      Values(rOut, "u16", v);
      return true;
    }
    case 8:
    case 4: {
      std::vector<uint32_t> Colours;
      std::vector<uint16_t> Indices;
      if (!BuildPalette(b, b.m_ForeignDepth == 8 ? 256 : 16, Colours, Indices, rError)) return false;
      // The bytes are reversed: 0x11223344 becomes 0x44332211.
      for (uint32_t c : Colours)  // A, B, G, R from the top
        rPalette.push_back((c & 0xFF) << 24 | ((c >> 8) & 0xFF) << 16 | ((c >> 16) & 0xFF) << 8 | c >> 24);
      std::vector<uint8_t> v;
      if (b.m_ForeignDepth == 8) {
        v.assign(Indices.begin(), Indices.end());
      } else {
        // The first pixel of a pair takes the high four bits. Pairs run on across row ends, and an
        // odd last pixel is filled up with 0: the indices 1, 2, 3 give 0x12 0x30.
        for (size_t i = 0; i < Count; i += 2)
          v.push_back(static_cast<uint8_t>(Indices[i] << 4 | (i + 1 < Count ? Indices[i + 1] : 0)));
      }
      Bytes(rOut, v.data(), v.size());
      return true;
    }
    default:
      rError = "bitmap \"" + b.m_Name + "\": a foreign depth is 4, 8, 16, 24 or 32";
      return false;
  }
}

// Appends one record to rOut: header, IMAG chunk and, for index formats, CLUT. The field order is
// the one ReadHeader expects. When it fails late, rOut may already hold part of the record.
bool Describe(const tBmPackBitmap& b, std::string& rOut, std::string& rError) {
  // The sides go out as s16, hence the upper limit. The size of m_Rgba must match exactly because
  // Pixel and the encoders index it without a check.
  if (b.m_Width <= 0 || b.m_Height <= 0 || b.m_Width > 32767 || b.m_Height > 32767 ||
      b.m_Rgba.size() != static_cast<size_t>(b.m_Width) * b.m_Height * 4) {
    rError = "bitmap \"" + b.m_Name + "\" has no picture of its size";
    return false;
  }
  // Checked for foreign bitmaps too, although their texels do not use the format.
  const tFormatRow* pRow = FindFormat(b.m_Format);
  if (!pRow) {
    rError = "bitmap \"" + b.m_Name + "\": unknown format " + std::to_string(b.m_Format);
    return false;
  }
  const bool bForeign = b.m_ForeignTag != 0;
  int32_t Depth = pRow->m_Depth, Alpha = pRow->m_Alpha, Channels = pRow->m_Channels;
  if (bForeign) {
    Depth = b.m_ForeignDepth;
    Alpha = Depth == 32 ? 8 : Depth == 24 ? 0 : Depth == 16 ? 1 : 4;
    Channels = 4;
  }
  // The overrides come after the foreign defaults and so win over both sources. Alpha also reaches
  // ForeignTexels: depth 16 with alpha 0 is written as 5-6-5 instead of 1-5-5-5.
  if (b.m_Depth >= 0) Depth = b.m_Depth;
  if (b.m_Alpha >= 0) Alpha = b.m_Alpha;
  if (b.m_Channels >= 0) Channels = b.m_Channels;
  const int32_t Compression = b.m_Compression >= 0 ? b.m_Compression : (!bForeign && b.m_Format == GX_TF_CMPR ? 7 : 0);
  const int32_t SpriteW = b.m_SpriteWidth >= 0 ? b.m_SpriteWidth : b.m_Width;
  const int32_t SpriteH = b.m_SpriteHeight >= 0 ? b.m_SpriteHeight : b.m_Height;
  const int32_t SettingsCount = b.m_SettingsCount >= 0 ? b.m_SettingsCount : static_cast<int32_t>(b.m_Settings.size());
  // Worked out only without an override. A grid sets bit 1 as well, since its fields lie in the
  // slice part: a grid with cells gives 1 | 4 = 5, one without gives 9, and guidelines alone give
  // 2.
  int32_t Extra = b.m_Extra;
  if (Extra < 0) {
    Extra = 0;
    if (!b.m_Slices.empty() || b.m_bGrid) Extra |= 1;
    if (!b.m_Guidelines.empty()) Extra |= 2;
    if (b.m_bGrid) Extra |= b.m_Cells.empty() ? 8 : 4;
  }

  rOut += "asset BMAP " + Quote(b.m_Name) + " version=" + std::to_string(b.m_Version) + "\n";
  rOut += "  s16 " + std::to_string(b.m_Width) + " " + std::to_string(b.m_Height) + " " + std::to_string(SpriteW) + " " +
          std::to_string(SpriteH) + " " + std::to_string(b.m_OriginX) + " " + std::to_string(b.m_OriginY) + "\n";
  const int32_t Bytes13[13] = {PowerOf(b.m_Width), PowerOf(b.m_Height), b.m_Filter, Compression, Depth, Alpha,
                               b.m_ClampX, b.m_ClampY, b.m_Type, b.m_MipMode, b.m_MipCount, SettingsCount, b.m_MipBias};
  rOut += "  u8";
  // Values are cut to a byte, so -1 goes out as 255.
  for (int32_t v : Bytes13) rOut += " " + std::to_string(v & 0xFF);
  rOut += "\n  u8";
  // Only version 4 has the channels byte; in any other it would shift all the fields behind it.
  if (b.m_Version == 4) rOut += " " + std::to_string(Channels);
  rOut += " " + std::to_string(b.m_Dynamic) + " " + std::to_string(Extra) + " " + std::to_string(b.m_PSPFormat) + "\n";
  if (!b.m_Settings.empty()) {
    // A copy is padded with zeros to whole words, while the count byte written above keeps the
    // unpadded number: 5 settings take 8 bytes.
    std::vector<uint8_t> Settings = b.m_Settings;
    Settings.resize((Settings.size() + 3) & ~size_t(3), 0);
    Values(rOut, "u8", Settings);
  }
  // From here the byte decides, not the lists: an override of 0 leaves out slices that are
  // present. Header and data thus agree for a reader that goes by the bits.
  if (Extra != 0) {
    if (Extra & 1) {
      rOut += "  s32 " + std::to_string(b.m_Slices.size()) + "\n";
      if (Extra & 4) {
        rOut += "  s32 " + std::to_string(b.m_Columns) + " " + std::to_string(b.m_Rows) + "\n";
        Values(rOut, "u16", b.m_Cells);
      } else if (Extra & 8) {
        rOut += "  s32 " + std::to_string(b.m_Columns) + " " + std::to_string(b.m_Rows) + "\n";
      }
    }
    // The guideline count goes before the slice names, although the guidelines themselves come
    // after them.
    if (Extra & 2) rOut += "  s32 " + std::to_string(b.m_Guidelines.size()) + "\n";
    if (Extra & 1)
      for (const std::string& s : b.m_Slices) rOut += "  str " + Quote(s) + "\n";
    if (Extra & 2)
      for (const auto& g : b.m_Guidelines) rOut += "  s16 " + std::to_string(g.first) + " " + std::to_string(g.second) + "\n";
  }

  char Tag[32];
  if (bForeign) {
    std::snprintf(Tag, sizeof(Tag), "0x%08X", b.m_ForeignTag);
    std::vector<uint32_t> Palette;
    // Collected apart from rOut, so that a refused depth or an overfull palette adds no
    // half-written chunk.
    std::string Texels;
    if (!ForeignTexels(b, Alpha > 0, Texels, Palette, rError)) return false;
    rOut += std::string("chunk IMAG\n  u32 ") + Tag + "\n" + Texels;
    // Only depths 4 and 8 fill the palette; the others get no CLUT chunk.
    if (!Palette.empty()) {
      rOut += std::string("chunk CLUT\n  u32 ") + Tag + "\n";
      Values(rOut, "u32", Palette);
    }
    return true;
  }
  std::vector<uint8_t> Texels;
  std::vector<uint16_t> Palette;
  if (!NativeTexels(b, Texels, Palette, rError)) return false;
  rOut += "chunk IMAG\n  u32 0x52657600\n";
  Bytes(rOut, Texels.data(), Texels.size());
  if (!Palette.empty()) {
    rOut += "chunk CLUT\n  u32 0x52657600\n";
    Values(rOut, "u16", Palette);
  }
  return true;
}

}  // namespace

// Names must match in case. A number may be decimal, octal or hexadecimal, but has to belong to a
// row of kFormats, so a result other than -1 is a format Describe knows.
int32_t BmPack_FormatByName(const std::string& Name) {
  for (const tFormatRow& r : kFormats)
    if (Name == r.m_pName) return static_cast<int32_t>(r.m_Format);
  char* pEnd = nullptr;
  const long v = std::strtol(Name.c_str(), &pEnd, 0);
  if (!Name.empty() && pEnd && *pEnd == 0 && FindFormat(static_cast<uint32_t>(v))) return static_cast<int32_t>(v);
  return -1;
}

const char* BmPack_FormatName(uint32_t Format) {
  const tFormatRow* p = FindFormat(Format);
  return p ? p->m_pName : "?";
}

bool BmPack_Describe(const std::vector<tBmPackBitmap>& Bitmaps, bool bLittle, std::string& rText, std::string& rError) {
  // Replaces what rText held. The set's tag carries the byte order, SAFQ for little-endian and
  // QFAS for big-endian.
  rText = bLittle ? "set SAFQ version=1\n" : "set QFAS version=1\n";
  for (const tBmPackBitmap& b : Bitmaps)
    if (!Describe(b, rText, rError)) return false;
  return true;
}

bool BmPack_Write(const std::vector<tBmPackBitmap>& Bitmaps, bool bLittle, std::vector<uint8_t>& rOut,
                  std::string& rError) {
  std::string Text;
  // rOut is not touched when the description fails; rError then names the bitmap.
  if (!BmPack_Describe(Bitmaps, bLittle, Text, rError)) return false;
  return AstPack_Build(Text, rOut, rError);
}
