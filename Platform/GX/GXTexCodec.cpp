// Texture decoders and encoders between the console's tiled layouts and
// linear RGBA8 (see GXHost.h for the layouts).
#include "GXTexCodec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "Platform/ByteOrder.h"
#include "Platform/GXHost.h"

namespace gx {

// Answers the tile's width and height in texels and its size in bytes. The size follows from the
// texel depth: an 8×8 tile of 4-bit texels is 64 × 4 / 8 = 32 bytes. On an unknown format it
// returns false and leaves `info` untouched. The template arguments of Tiles below repeat these
// numbers and must change with them.
bool GetTileInfo(uint32_t format, TileInfo& info) {
  switch (format) {
    case GX_TF_I4:
    case GX_TF_C4:
    case GX_CTF_R4:
      info = {8, 8, 32};
      return true;
    case GX_TF_I8:
    case GX_TF_IA4:
    case GX_TF_C8:
    case GX_TF_Z8:
    case GX_CTF_RA4:
    case GX_CTF_A8:
    case GX_CTF_R8:
    case GX_CTF_G8:
    case GX_CTF_B8:
      info = {8, 4, 32};
      return true;
    case GX_TF_IA8:
    case GX_TF_RGB565:
    case GX_TF_RGB5A3:
    case GX_TF_C14X2:
    case GX_TF_Z16:
    case GX_CTF_RA8:
    case GX_CTF_RG8:
    case GX_CTF_GB8:
      info = {4, 4, 32};
      return true;
    // 32-bit texels need twice the bytes of the other formats: 4 × 4 × 4 = 64, stored as two
    // 32-byte halves.
    case GX_TF_RGBA8:
    case GX_TF_Z24X8:
      info = {4, 4, 64};
      return true;
    // Four 4×4 blocks of 8 bytes each make one 8×8 tile.
    case GX_TF_CMPR:
      info = {8, 8, 32};
      return true;
    default:
      return false;
  }
}

// These formats hold palette indices, so decoding needs a palette, and encoding goes through
// HostGXEncodeIndexTexture instead of HostGXEncodeTexture.
bool IsIndexFormat(uint32_t format) { return format == GX_TF_C4 || format == GX_TF_C8 || format == GX_TF_C14X2; }

bool IsKnownTextureFormat(uint32_t format) {
  TileInfo t;
  return GetTileInfo(format, t);
}

// Maps a copy format to the texture format with the same tile layout, so that the decoder and
// encoder switches need only one case per layout. Any other format comes back unchanged.
uint32_t TextureFormatOfCopy(uint32_t format) {
  switch (format) {
    case GX_CTF_R4:
      return GX_TF_I4;
    case GX_CTF_RA4:
      return GX_TF_IA4;
    case GX_CTF_RA8:
    case GX_CTF_RG8:
    case GX_CTF_GB8:
      return GX_TF_IA8;
    case GX_CTF_A8:
    case GX_CTF_R8:
    case GX_CTF_G8:
    case GX_CTF_B8:
      return GX_TF_I8;
    default:
      return format;
  }
}

// Counts the levels down to 1×1, halving each side and holding it at 1 once it gets there. 64×16
// gives 7 levels, because the longer side decides. A size of 0 counts as one level.
uint32_t FullChainLevels(uint32_t width, uint32_t height) {
  uint32_t levels = 1;
  while (width > 1 || height > 1) {
    width = std::max(1u, width / 2);
    height = std::max(1u, height / 2);
    ++levels;
  }
  return levels;
}

// Sums the level sizes, each rounded up to whole tiles, so small levels still cost a full tile. A
// 16×16 RGBA8 chain of 5 levels takes 1024 + 256 + 64 + 64 + 64 = 1472 bytes. An unknown format or
// a zero side sums to 0.
uint64_t ChainSize(uint32_t format, uint32_t width, uint32_t height, uint32_t levels) {
  uint64_t total = 0;
  for (uint32_t i = 0; i < levels; ++i) {
    total += HostGXLevelSize(format, width, height);
    width = std::max(1u, width / 2);
    height = std::max(1u, height / 2);
  }
  return total;
}

namespace {

// The Expand functions widen a field to 8 bits so that 0 stays 0 and the field's maximum becomes
// 255. Multiplying by 17 repeats the nibble: 0xA becomes 0xAA.
inline uint8_t Expand4(uint32_t v) { return static_cast<uint8_t>(v * 17); }
// The top bits are repeated in the low ones; a plain shift would turn 31 into 248 instead of 255.
inline uint8_t Expand5(uint32_t v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
inline uint8_t Expand6(uint32_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }
// Three bits need two repeats to fill the byte: 5 becomes 160 | 20 | 2 = 182.
inline uint8_t Expand3(uint32_t v) { return static_cast<uint8_t>((v << 5) | (v << 2) | (v >> 1)); }
inline void Put(uint8_t* o, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  o[0] = r;
  o[1] = g;
  o[2] = b;
  o[3] = a;
}

void Decode565(uint16_t v, uint8_t* o) { Put(o, Expand5(v >> 11), Expand6((v >> 5) & 63), Expand5(v & 31), 255); }

// Bit 15 selects the form. When set, the texel is opaque with 5 bits per colour; when clear, it
// has 3 bits of alpha and 4 bits per colour. 0x3F00 takes the second form: alpha 3 becomes 109,
// red 15 becomes 255, green and blue are 0.
void Decode5A3(uint16_t v, uint8_t* o) {
  if (v & 0x8000) {
    Put(o, Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31), 255);
  } else {
    Put(o, Expand4((v >> 8) & 15), Expand4((v >> 4) & 15), Expand4(v & 15), Expand3((v >> 12) & 7));
  }
}

// Takes the entry as a host-order value. IA8 keeps alpha in the high byte and intensity in the low
// one. A format that is neither IA8 nor RGB565 is read as RGB5A3.
void DecodeTlutEntry(uint32_t fmt, uint16_t v, uint8_t* o) {
  switch (fmt) {
    case GX_TL_IA8: {
      uint8_t i = static_cast<uint8_t>(v & 0xFF);
      Put(o, i, i, i, static_cast<uint8_t>(v >> 8));
      break;
    }
    case GX_TL_RGB565:
      Decode565(v, o);
      break;
    default:
      Decode5A3(v, o);
      break;
  }
}

// Derives a block's four colours from its two endpoints, reading only the first 4 bytes of `b`.
// EncodeCMPRBlock relies on that when it passes just a header.
void DecodeCMPRBlock(const uint8_t* b, uint8_t colors[4][4]) {
  uint16_t c0 = ByteOrder_LoadBE16(b), c1 = ByteOrder_LoadBE16(b + 2);
  Decode565(c0, colors[0]);
  Decode565(c1, colors[1]);
  // The order of the raw 16-bit endpoints selects the mode; no flag is stored. Red 0xF800 before
  // blue 0x001F is the four-colour mode, with (170, 0, 85) and (85, 0, 170) in between. Swapped,
  // index 2 is their average and index 3 is transparent black.
  if (c0 > c1) {
    for (int k = 0; k < 3; ++k) {
      colors[2][k] = static_cast<uint8_t>((2 * colors[0][k] + colors[1][k]) / 3);
      colors[3][k] = static_cast<uint8_t>((colors[0][k] + 2 * colors[1][k]) / 3);
    }
    colors[2][3] = colors[3][3] = 255;
  } else {
    for (int k = 0; k < 3; ++k) colors[2][k] = static_cast<uint8_t>((colors[0][k] + colors[1][k]) / 2);
    colors[2][3] = 255;
    Put(colors[3], 0, 0, 0, 0);
  }
}

// The weights add up to 1000 and the 500 rounds to nearest, so a grey texel keeps its exact value.
inline uint8_t Luma(const uint8_t* p) {
  return static_cast<uint8_t>((299u * p[0] + 587u * p[1] + 114u * p[2] + 500u) / 1000u);
}
// Scales 0..255 to 0..maxOut, rounding to nearest. It undoes the Expand functions: the 5-bit value
// 16 expands to 132, and Round(132, 31) gives 16 again.
inline uint32_t Round(uint32_t v, uint32_t maxOut) { return (v * maxOut + 127) / 255; }

uint16_t Encode565(const uint8_t* p) {
  return static_cast<uint16_t>((Round(p[0], 31) << 11) | (Round(p[1], 63) << 5) | Round(p[2], 31));
}

// Builds both forms first, then chooses by alpha and by how exactly each one decodes.
uint16_t Encode5A3(const uint8_t* p) {
  uint16_t opaque = static_cast<uint16_t>(0x8000 | (Round(p[0], 31) << 10) | (Round(p[1], 31) << 5) | Round(p[2], 31));
  uint16_t translucent = static_cast<uint16_t>((Round(p[3], 7) << 12) | (Round(p[0], 15) << 8) |
                                               (Round(p[1], 15) << 4) | Round(p[2], 15));
  if (p[3] == 255) {
    // Either form can hold an opaque texel: keep the one that holds it exactly.
    uint8_t back[4];
    Decode5A3(opaque, back);
    if (back[0] == p[0] && back[1] == p[1] && back[2] == p[2]) return opaque;
    // Grey 17 shows why this second try matters: the opaque form decodes to 16, while the 4-bit
    // form 0x7111 decodes to exactly 17 with alpha 255.
    Decode5A3(translucent, back);
    if (back[0] == p[0] && back[1] == p[1] && back[2] == p[2] && back[3] == 255) return translucent;
    return opaque;
  }
  // Alpha 224 to 254 is rounded up to fully opaque, which gains the extra colour bit; lower alpha
  // needs the form that can store it.
  return p[3] >= 224 ? opaque : translucent;
}

// DXT1 block of a 4×4 block of texels (rows of 4 RGBA8 texels at `in`,
// `valid` marking those inside the image).
void EncodeCMPRBlock(const uint8_t in[16][4], const bool valid[16], uint8_t* out) {
  // The endpoints are the two opaque texels farthest apart in RGB, found by trying every pair.
  // Texels with alpha below 128 count as transparent and take no part.
  int best0 = -1, best1 = -1, bestDist = -1;
  bool transparent = false;
  for (int i = 0; i < 16; ++i) {
    if (!valid[i]) continue;
    if (in[i][3] < 128) {
      transparent = true;
      continue;
    }
    // Starting at j = i pairs each texel with itself at distance 0, which beats the initial -1. A
    // block with a single opaque texel therefore still gets endpoints.
    for (int j = i; j < 16; ++j) {
      if (!valid[j] || in[j][3] < 128) continue;
      int d = 0;
      for (int k = 0; k < 3; ++k) d += (in[i][k] - in[j][k]) * (in[i][k] - in[j][k]);
      if (d > bestDist) {
        bestDist = d;
        best0 = i;
        best1 = j;
      }
    }
  }
  // Without any opaque texel both endpoints stay 0. Being equal, they select the three-colour
  // mode, where index 3 is transparent.
  uint16_t c0 = 0, c1 = 0;
  if (best0 >= 0) {
    c0 = Encode565(in[best0]);
    c1 = Encode565(in[best1]);
  }
  // Four colours need c0 > c1; three colours with a transparent index need
  // c0 <= c1.  A block of one colour uses the three-colour mode.
  bool threeColour = transparent || c0 == c1;
  // Swapping must come before the palette is built, since the order of the endpoints decides the
  // mode and what each index means.
  if (threeColour ? c0 > c1 : c0 < c1) std::swap(c0, c1);
  ByteOrder_StoreBE16(out, c0);
  ByteOrder_StoreBE16(out + 2, c1);
  uint8_t palette[4][4];
  uint8_t header[4];
  ByteOrder_StoreBE16(header, c0);
  ByteOrder_StoreBE16(header + 2, c1);
  // Runs the real decoder on the endpoints, so texels are matched against the colours that
  // decoding will produce, rounding included.
  DecodeCMPRBlock(header, palette);
  for (int row = 0; row < 4; ++row) {
    uint8_t bits = 0;
    for (int col = 0; col < 4; ++col) {
      const int i = row * 4 + col;
      // Texels outside the image keep index 0.
      int index = 0;
      if (valid[i] && threeColour && in[i][3] < 128) {
        index = 3;
      } else if (valid[i]) {
        int bestD = 1 << 30;
        // In the three-colour mode index 3 is transparent, so opaque texels may choose only among
        // the first three. On a tie the lower index wins.
        for (int k = 0; k < (threeColour ? 3 : 4); ++k) {
          int d = 0;
          for (int c = 0; c < 3; ++c) d += (in[i][c] - palette[k][c]) * (in[i][c] - palette[k][c]);
          if (d < bestD) {
            bestD = d;
            index = k;
          }
        }
      }
      // The leftmost texel goes into the top two bits: columns 0 to 3 shift by 6, 4, 2 and 0. The
      // decoder reads them in the same order.
      bits = static_cast<uint8_t>(bits | (index << (6 - 2 * col)));
    }
    out[4 + row] = bits;
  }
}

}  // namespace
}  // namespace gx

using gx::TileInfo;

// Partial tiles at the right and bottom edges count as whole ones: a 10×10 RGB565 image takes 3 ×
// 3 tiles of 32 bytes, 288 in all. An unknown format or a zero side answers 0.
uint32_t HostGXLevelSize(uint32_t format, uint32_t width, uint32_t height) {
  TileInfo t;
  if (!gx::GetTileInfo(format, t) || width == 0 || height == 0) return 0;
  return ((width + t.width - 1) / t.width) * ((height + t.height - 1) / t.height) * t.bytes;
}

namespace gx {
namespace {

// A texel as the 32-bit word whose bytes are R, G, B, A in memory.
inline uint32_t Word(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  // Words are later copied to the output with memcpy, so the shifts must follow the host's byte
  // order to leave R first in memory.
  if constexpr (std::endian::native == std::endian::little) {
    return r | (g << 8) | (b << 16) | (a << 24);
  } else {
    return (r << 24) | (g << 16) | (b << 8) | a;
  }
}
// Alpha receives the same value as the colours, so intensity and depth texels decode with alpha
// equal to their grey. With four equal bytes the host's byte order does not matter.
inline uint32_t Grey(uint8_t v) { return v * 0x01010101u; }
inline uint32_t WordOf(const uint8_t* rgba4) {
  uint32_t v;
  std::memcpy(&v, rgba4, 4);
  return v;
}

// Every 16-bit value of RGB5A3, decoded once (the two forms branch).
struct Lut16 {
  uint32_t rgb5a3[65536];
  Lut16() {
    uint8_t o[4];
    for (uint32_t v = 0; v < 65536; ++v) {
      Decode5A3(static_cast<uint16_t>(v), o);
      rgb5a3[v] = WordOf(o);
    }
  }
};
// The table is built on first use, and C++ guarantees that this happens once even when threads
// race for it. It then stays allocated, so no destructor runs at exit.
const Lut16& Tables16() {
  static const Lut16* lut = new Lut16();
  return *lut;
}

// Decodes the image tile by tile: tile(src, buf) writes the tile's texels row
// by row into buf; the rows inside the image are copied out.
template <uint32_t TW, uint32_t TH, uint32_t BYTES, typename TileFn>
void Tiles(uint32_t width, uint32_t height, const uint8_t* src, uint8_t* rgba, TileFn&& tile) {
  // Holds one whole tile, because the callbacks decode all of it even where the image covers only
  // a part.
  uint32_t buf[TW * TH];
  const uint32_t tilesX = (width + TW - 1) / TW, tilesY = (height + TH - 1) / TH;
  for (uint32_t ty = 0; ty < tilesY; ++ty) {
    // The last row and column of tiles are clipped to the image. At width 10 with 4-texel tiles,
    // the third tile starts at x0 = 8 and copies 2 columns.
    const uint32_t y0 = ty * TH, rows = std::min(TH, height - y0);
    for (uint32_t tx = 0; tx < tilesX; ++tx, src += BYTES) {
      tile(src, buf);
      const uint32_t x0 = tx * TW, cols = std::min(TW, width - x0);
      for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(rgba + (static_cast<size_t>(y0 + y) * width + x0) * 4, buf + y * TW, cols * 4);
    }
  }
}

}  // namespace
}  // namespace gx

// Writes tightly packed rows of width × 4 bytes to `rgba`. Bad arguments, an unknown format or a
// source shorter than the level return false before anything is written; a longer source is
// accepted.
bool HostGXDecodeTexture(uint32_t format, const void* srcv, uint32_t srcSize, uint32_t width, uint32_t height,
                         uint8_t* rgba, const uint16_t* tlut, uint32_t tlutFormat, uint32_t tlutEntries) {
  using namespace gx;
  TileInfo t;
  if (!GetTileInfo(format, t) || !srcv || !rgba || width == 0 || height == 0) return false;
  if (srcSize < HostGXLevelSize(format, width, height)) return false;
  const uint8_t* src = static_cast<const uint8_t*>(srcv);
  // A null palette counts as an empty one, so an index image then decodes to transparent black
  // instead of failing.
  if (!tlut) tlutEntries = 0;
  // A colour-index image decodes its palette once; indices past it are 0.
  std::vector<uint32_t> palette;
  if (IsIndexFormat(format)) {
    // The palette covers the format's full index range whatever the caller supplied, so the
    // lookups below need no bounds check.
    palette.assign(format == GX_TF_C4 ? 16 : (format == GX_TF_C8 ? 256 : 16384), 0);
    uint8_t o[4];
    for (uint32_t i = 0; i < tlutEntries && i < palette.size(); ++i) {
      DecodeTlutEntry(tlutFormat, tlut[i], o);
      palette[i] = WordOf(o);
    }
  }
  switch (TextureFormatOfCopy(format)) {
    case GX_TF_I4:
      Tiles<8, 8, 32>(width, height, src, rgba, [](const uint8_t* s, uint32_t* o) {
        for (int i = 0; i < 32; ++i) {
          o[2 * i] = Grey(static_cast<uint8_t>((s[i] >> 4) * 17));
          o[2 * i + 1] = Grey(static_cast<uint8_t>((s[i] & 15) * 17));
        }
      });
      return true;
    case GX_TF_I8:
    case GX_TF_Z8:
      Tiles<8, 4, 32>(width, height, src, rgba, [](const uint8_t* s, uint32_t* o) {
        for (int i = 0; i < 32; ++i) o[i] = Grey(s[i]);
      });
      return true;
    case GX_TF_IA4:
      Tiles<8, 4, 32>(width, height, src, rgba, [](const uint8_t* s, uint32_t* o) {
        for (int i = 0; i < 32; ++i) {
          const uint8_t v = static_cast<uint8_t>((s[i] & 15) * 17);
          o[i] = Word(v, v, v, static_cast<uint8_t>((s[i] >> 4) * 17));
        }
      });
      return true;
    case GX_TF_IA8:
      Tiles<4, 4, 32>(width, height, src, rgba, [](const uint8_t* s, uint32_t* o) {
        // Alpha is the first byte of each pair and intensity the second.
        for (int i = 0; i < 16; ++i) o[i] = Word(s[2 * i + 1], s[2 * i + 1], s[2 * i + 1], s[2 * i]);
      });
      return true;
    case GX_TF_RGB565:
      Tiles<4, 4, 32>(width, height, src, rgba, [](const uint8_t* s, uint32_t* o) {
        for (int i = 0; i < 16; ++i) {
          const uint32_t v = ByteOrder_LoadBE16(s + 2 * i);
          const uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
          o[i] = Word((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2), 255);
        }
      });
      return true;
    case GX_TF_RGB5A3: {
      const uint32_t* lut = Tables16().rgb5a3;
      Tiles<4, 4, 32>(width, height, src, rgba, [lut](const uint8_t* s, uint32_t* o) {
        for (int i = 0; i < 16; ++i) o[i] = lut[ByteOrder_LoadBE16(s + 2 * i)];
      });
      return true;
    }
    case GX_TF_Z16:
      Tiles<4, 4, 32>(width, height, src, rgba, [](const uint8_t* s, uint32_t* o) {
        // Only the high byte of the depth is kept, as grey.
        for (int i = 0; i < 16; ++i) o[i] = Grey(s[2 * i]);
      });
      return true;
    case GX_TF_RGBA8:
      Tiles<4, 4, 64>(width, height, src, rgba, [](const uint8_t* s, uint32_t* o) {
        // The tile's first 32 bytes hold A, R pairs and the last 32 hold G, B pairs, so texel i is
        // gathered from offsets 2i and 32 + 2i.
        for (int i = 0; i < 16; ++i) o[i] = Word(s[2 * i + 1], s[32 + 2 * i], s[33 + 2 * i], s[2 * i]);
      });
      return true;
    case GX_TF_Z24X8:
      Tiles<4, 4, 64>(width, height, src, rgba, [](const uint8_t* s, uint32_t* o) {
        // Takes the byte where the RGBA8 layout has R, the top 8 bits of the depth; the lower 16
        // are dropped.
        for (int i = 0; i < 16; ++i) o[i] = Grey(s[2 * i + 1]);
      });
      return true;
    case GX_TF_C4: {
      const uint32_t* pal = palette.data();
      Tiles<8, 8, 32>(width, height, src, rgba, [pal](const uint8_t* s, uint32_t* o) {
        for (int i = 0; i < 32; ++i) {
          o[2 * i] = pal[s[i] >> 4];
          o[2 * i + 1] = pal[s[i] & 15];
        }
      });
      return true;
    }
    case GX_TF_C8: {
      const uint32_t* pal = palette.data();
      Tiles<8, 4, 32>(width, height, src, rgba, [pal](const uint8_t* s, uint32_t* o) {
        for (int i = 0; i < 32; ++i) o[i] = pal[s[i]];
      });
      return true;
    }
    case GX_TF_C14X2: {
      const uint32_t* pal = palette.data();
      Tiles<4, 4, 32>(width, height, src, rgba, [pal](const uint8_t* s, uint32_t* o) {
        // The mask drops the top two bits, which keeps the index within the 16384 palette entries.
        for (int i = 0; i < 16; ++i) o[i] = pal[ByteOrder_LoadBE16(s + 2 * i) & 0x3FFF];
      });
      return true;
    }
    case GX_TF_CMPR:
      // Four DXT1 blocks per 8×8 tile: top-left, top-right, bottom-left,
      // bottom-right.
      Tiles<8, 8, 32>(width, height, src, rgba, [](const uint8_t* s, uint32_t* o) {
        for (uint32_t blk = 0; blk < 4; ++blk) {
          const uint8_t* b = s + blk * 8;
          uint8_t colors[4][4];
          DecodeCMPRBlock(b, colors);
          const uint32_t words[4] = {WordOf(colors[0]), WordOf(colors[1]), WordOf(colors[2]), WordOf(colors[3])};
          // The tile buffer is 8 texels wide, so a block one down starts 4 × 8 = 32 words further
          // on: blocks 0 to 3 start at 0, 4, 32 and 36.
          uint32_t* out = o + (blk >> 1) * 32 + (blk & 1) * 4;
          for (uint32_t y = 0; y < 4; ++y) {
            const uint8_t bits = b[4 + y];
            uint32_t* row = out + y * 8;
            row[0] = words[bits >> 6];
            row[1] = words[(bits >> 4) & 3];
            row[2] = words[(bits >> 2) & 3];
            row[3] = words[bits & 3];
          }
        }
      });
      return true;
    default:
      return false;
  }
}

// Encodes one level from tightly packed RGBA8. Index formats are refused, since they need indices
// and not colours. Bytes of `dst` beyond the level's size are not touched.
bool HostGXEncodeTexture(uint32_t format, const uint8_t* rgba, uint32_t width, uint32_t height, void* dstv,
                         uint32_t dstSize) {
  using namespace gx;
  TileInfo t;
  if (!GetTileInfo(format, t) || IsIndexFormat(format) || !rgba || !dstv || width == 0 || height == 0) return false;
  const uint32_t size = HostGXLevelSize(format, width, height);
  if (dstSize < size) return false;
  uint8_t* dst = static_cast<uint8_t*>(dstv);
  // Texels of edge tiles that lie outside the image are skipped below, so this is what gives them
  // a defined value of 0.
  std::memset(dst, 0, size);
  const uint32_t tilesX = (width + t.width - 1) / t.width;
  const uint32_t tilesY = (height + t.height - 1) / t.height;
  const uint32_t texFormat = TextureFormatOfCopy(format);
  uint8_t* tile = dst;
  for (uint32_t ty = 0; ty < tilesY; ++ty) {
    for (uint32_t tx = 0; tx < tilesX; ++tx, tile += t.bytes) {
      if (texFormat == GX_TF_CMPR) {
        for (uint32_t blk = 0; blk < 4; ++blk) {
          uint8_t in[16][4] = {};
          bool valid[16] = {};
          const uint32_t bx = tx * 8 + (blk & 1) * 4, by = ty * 8 + (blk >> 1) * 4;
          // Gathers the block's texels and marks those inside the image, so that padding cannot
          // influence the choice of endpoints.
          for (uint32_t i = 0; i < 16; ++i) {
            uint32_t x = bx + i % 4, y = by + i / 4;
            if (x < width && y < height) {
              std::memcpy(in[i], rgba + (static_cast<size_t>(y) * width + x) * 4, 4);
              valid[i] = true;
            }
          }
          EncodeCMPRBlock(in, valid, tile + blk * 8);
        }
        continue;
      }
      for (uint32_t y = 0; y < t.height; ++y) {
        for (uint32_t x = 0; x < t.width; ++x) {
          const uint32_t px = tx * t.width + x, py = ty * t.height + y;
          if (px >= width || py >= height) continue;
          const uint8_t* p = rgba + (static_cast<size_t>(py) * width + px) * 4;
          switch (texFormat) {
            case GX_TF_I4: {
              uint8_t v = static_cast<uint8_t>(Round(Luma(p), 15));
              uint8_t& b = tile[y * 4 + x / 2];
              // Two texels share a byte, the even x in the high nibble. Each write keeps the other
              // half: x = 5, y = 2 changes the low nibble of byte 10.
              b = static_cast<uint8_t>((x & 1) ? ((b & 0xF0) | v) : ((b & 0x0F) | (v << 4)));
              break;
            }
            case GX_TF_I8:
              tile[y * 8 + x] = Luma(p);
              break;
            // Depth is taken from R as it stands; a luma mix would alter it.
            case GX_TF_Z8:
              tile[y * 8 + x] = p[0];
              break;
            case GX_TF_IA4:
              tile[y * 8 + x] = static_cast<uint8_t>((Round(p[3], 15) << 4) | Round(Luma(p), 15));
              break;
            case GX_TF_IA8:
              tile[(y * 4 + x) * 2] = p[3];
              tile[(y * 4 + x) * 2 + 1] = Luma(p);
              break;
            case GX_TF_RGB565:
              ByteOrder_StoreBE16(tile + (y * 4 + x) * 2, Encode565(p));
              break;
            case GX_TF_RGB5A3:
              ByteOrder_StoreBE16(tile + (y * 4 + x) * 2, Encode5A3(p));
              break;
            case GX_TF_Z16:  // depth from the top: R, then G
              tile[(y * 4 + x) * 2] = p[0];
              tile[(y * 4 + x) * 2 + 1] = p[1];
              break;
            case GX_TF_RGBA8: {
              const uint32_t i = (y * 4 + x) * 2;
              tile[i] = p[3];
              tile[i + 1] = p[0];
              tile[32 + i] = p[1];
              tile[32 + i + 1] = p[2];
              break;
            }
            case GX_TF_Z24X8: {  // depth from the top in R, G, B; A the unused byte
              const uint32_t i = (y * 4 + x) * 2;
              tile[i] = p[3];
              tile[i + 1] = p[0];
              tile[32 + i] = p[1];
              tile[32 + i + 1] = p[2];
              break;
            }
            default:
              return false;
          }
        }
      }
    }
  }
  return true;
}

// Averages 2×2 texels per channel into an image of half the size, with a side of 1 staying 1.
// Needs both sides to be at least 1, and room in `dst` for the reduced image.
void HostGXReduceRGBA(const uint8_t* src, uint32_t width, uint32_t height, uint8_t* dst) {
  const uint32_t w2 = std::max(1u, width / 2), h2 = std::max(1u, height / 2);
  for (uint32_t y = 0; y < h2; ++y) {
    for (uint32_t x = 0; x < w2; ++x) {
      // On a side of 1 the clamp reads the same texel twice instead of running past the edge. An
      // odd side loses its last column or row: width 5 gives 2 columns, made from source columns 0
      // to 3.
      const uint32_t x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
      const uint32_t y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
      for (int c = 0; c < 4; ++c) {
        uint32_t sum = src[(y0 * width + x0) * 4 + c] + src[(y0 * width + x1) * 4 + c] +
                       src[(y1 * width + x0) * 4 + c] + src[(y1 * width + x1) * 4 + c];
        // Adding 2 rounds the average to nearest.
        dst[(y * w2 + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
      }
    }
  }
}

// Encodes the levels one after another without gaps, each reduced from the one before it. The
// whole chain is checked against `dstSize` first, so each level can then be given exactly its own
// size.
bool HostGXEncodeTextureLevels(uint32_t format, const uint8_t* rgba, uint32_t width, uint32_t height,
                               uint32_t levels, void* dstv, uint32_t dstSize) {
  if (levels == 0 || gx::ChainSize(format, width, height, levels) > dstSize) return false;
  uint8_t* dst = static_cast<uint8_t*>(dstv);
  // Works on a copy, so the caller's image stays unchanged while the levels shrink.
  std::vector<uint8_t> cur(rgba, rgba + static_cast<size_t>(width) * height * 4), next;
  for (uint32_t level = 0; level < levels; ++level) {
    uint32_t size = HostGXLevelSize(format, width, height);
    if (!HostGXEncodeTexture(format, cur.data(), width, height, dst, size)) return false;
    dst += size;
    if (level + 1 == levels) break;
    uint32_t w2 = std::max(1u, width / 2), h2 = std::max(1u, height / 2);
    next.resize(static_cast<size_t>(w2) * h2 * 4);
    HostGXReduceRGBA(cur.data(), width, height, next.data());
    // Swapping lets the two buffers take turns as source and target without copying the texels.
    cur.swap(next);
    width = w2;
    height = h2;
  }
  return true;
}

// Stores palette indices in the tile layouts that HostGXDecodeTexture reads. Indices too large for
// the format lose their high bits: 0x13 is stored as 3 in C4.
bool HostGXEncodeIndexTexture(uint32_t format, const uint16_t* indices, uint32_t width, uint32_t height, void* dstv,
                              uint32_t dstSize) {
  using namespace gx;
  TileInfo t;
  if (!IsIndexFormat(format) || !GetTileInfo(format, t) || !indices || !dstv || width == 0 || height == 0) return false;
  const uint32_t size = HostGXLevelSize(format, width, height);
  if (dstSize < size) return false;
  uint8_t* dst = static_cast<uint8_t*>(dstv);
  std::memset(dst, 0, size);
  const uint32_t tilesX = (width + t.width - 1) / t.width;
  const uint32_t tilesY = (height + t.height - 1) / t.height;
  uint8_t* tile = dst;
  for (uint32_t ty = 0; ty < tilesY; ++ty) {
    for (uint32_t tx = 0; tx < tilesX; ++tx, tile += t.bytes) {
      for (uint32_t y = 0; y < t.height; ++y) {
        for (uint32_t x = 0; x < t.width; ++x) {
          const uint32_t px = tx * t.width + x, py = ty * t.height + y;
          if (px >= width || py >= height) continue;
          uint16_t v = indices[static_cast<size_t>(py) * width + px];
          if (format == GX_TF_C4) {
            uint8_t& b = tile[y * 4 + x / 2];
            // As in I4, the even x takes the high nibble and the other half of the byte is kept.
            b = static_cast<uint8_t>((x & 1) ? ((b & 0xF0) | (v & 15)) : ((b & 0x0F) | ((v & 15) << 4)));
          } else if (format == GX_TF_C8) {
            tile[y * 8 + x] = static_cast<uint8_t>(v);
          } else {
            ByteOrder_StoreBE16(tile + (y * 4 + x) * 2, static_cast<uint16_t>(v & 0x3FFF));
          }
        }
      }
    }
  }
  return true;
}

// Returns the entry in host order, the form HostGXDecodeTexture expects in `tlut`. RGB565 drops
// alpha, and an unlisted format is encoded as RGB5A3, matching DecodeTlutEntry.
uint16_t HostGXEncodePaletteEntry(uint32_t tlutFormat, const uint8_t rgba[4]) {
  switch (tlutFormat) {
    case GX_TL_IA8:
      return static_cast<uint16_t>((rgba[3] << 8) | gx::Luma(rgba));
    case GX_TL_RGB565:
      return gx::Encode565(rgba);
    default:
      return gx::Encode5A3(rgba);
  }
}

void HostGXDecodePaletteEntry(uint32_t tlutFormat, uint16_t value, uint8_t rgba[4]) {
  gx::DecodeTlutEntry(tlutFormat, value, rgba);
}
