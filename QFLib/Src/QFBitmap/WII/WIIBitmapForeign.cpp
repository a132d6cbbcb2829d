// Chunks exported for other platforms ('PC\0\0', 'PS2\0', 'XBOX', 'PSP\0'):
// texels converted by depth and tag into a linear work area, then tiled into
// the console's layout; palettes converted to RGB5A3.  Only uncompressed
// bitmaps convert, and a converted bitmap has no mip levels.
#include <cstring>

#include "Platform/Processor.h"
#include "QFAsset/QFAssetFile.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFBitmap/WIIBitmapForeign.h"
#include "QFDebug/QFDebug.h"
#include "XQMem/XQMem.h"

namespace {

constexpr int32_t kTexelClaim = XQMEM_NORMAL | XQMem_Align(32);                            // 0x80000500
constexpr int32_t kZeroedTexelClaim = XQMEM_NORMAL | XQMEM_ZERO_FILL | XQMem_Align(32);  // 0x80100500
constexpr int32_t kWorkClaim = XQMEM_NORMAL | XQMEM_TOP_DOWN;                              // 0x80200000
static_assert(kWorkClaim == static_cast<int32_t>(0x80200000u));

constexpr int32_t kPageBytes = 8192;
constexpr int32_t kBlockBytes = 256;
// A foreign palette's work table.
constexpr int32_t kMaxForeignPalette = 256;

// The 4-bit block conversion: input byte n of group g sends its low nibble to
// texel 32p + r + 8k + 4((q ^ g) & 1) and its high nibble to texel
// 32p + r + 8k + 64 + 4((q ^ g ^ 1) & 1), n = 32p + 16q + 4r + k.
constexpr uint8_t Lut4Entry(int32_t i) {
  const int32_t g = i / 128;  // 0: groups 0 and 2, 1: groups 1 and 3
  const int32_t n = (i % 128) / 2;
  const int32_t p = n >> 5, q = (n >> 4) & 1, r = (n >> 2) & 3, k = n & 3;
  const int32_t Base = 32 * p + r + 8 * k;
  return static_cast<uint8_t>((i & 1) ? Base + 64 + 4 * ((q ^ g ^ 1) & 1) : Base + 4 * ((q ^ g) & 1));
}

// The 8-bit block conversion: input byte n = 16a + 4b + c of group g goes to
// output byte 16(a >> 1) + b + 8(c >> 1) + 32(c & 1) + 4((a ^ c ^ g) & 1).
constexpr uint8_t Lut8Entry(int32_t i) {
  const int32_t g = i / 64;
  const int32_t n = i % 64;
  const int32_t a = n >> 4, b = (n >> 2) & 3, c = n & 3;
  return static_cast<uint8_t>(16 * (a >> 1) + b + 8 * (c >> 1) + 32 * (c & 1) + 4 * ((a ^ c ^ g) & 1));
}

template <int32_t N, class F>
struct tTable {
  uint8_t m_Values[N];
  constexpr explicit tTable(F Fn) : m_Values() {
    for (int32_t i = 0; i < N; ++i) m_Values[i] = Fn(i);
  }
};

constexpr tTable<256, uint8_t (*)(int32_t)> kLut4(Lut4Entry);
constexpr tTable<128, uint8_t (*)(int32_t)> kLut8(Lut8Entry);
static_assert(kLut4.m_Values[0] == 0 && kLut4.m_Values[1] == 68 && kLut4.m_Values[8] == 1 && kLut4.m_Values[9] == 69);
static_assert(kLut8.m_Values[1] == 36 && kLut8.m_Values[3] == 44 && kLut8.m_Values[5] == 37);

bool IsPowerOfTwoSide(int32_t Side) { return Side >= 1 && Side <= 1024 && (Side & (Side - 1)) == 0; }

// Both sides are powers of two from 1 to 1024; the width is tested first.
bool CheckPS2Sides(int32_t Width, int32_t Height) {
  if (!IsPowerOfTwoSide(Width)) {
    QFFAILL(ASSERT_DEFAULT, "Error : width is not 2^n");
    return false;
  }
  if (!IsPowerOfTwoSide(Height)) {
    QFFAILL(ASSERT_DEFAULT, "Error : height is not 2^n");
    return false;
  }
  return true;
}

// Copies Rows rows of Bytes bytes between two row-strided buffers, each
// copy checked against both.
void CopyRows(const uint8_t* pSource, uint32_t SourceBytes, uint64_t SourceStart, uint64_t SourceStride,
              uint8_t* pDest, uint32_t DestBytes, uint64_t DestStart, uint64_t DestStride, int32_t Rows,
              int32_t Bytes) {
  for (int32_t Row = 0; Row < Rows; ++Row) {
    const uint64_t From = SourceStart + SourceStride * static_cast<uint64_t>(Row);
    const uint64_t To = DestStart + DestStride * static_cast<uint64_t>(Row);
    if (From + static_cast<uint64_t>(Bytes) > SourceBytes || To + static_cast<uint64_t>(Bytes) > DestBytes) return;
    std::memcpy(pDest + To, pSource + From, static_cast<size_t>(Bytes));
  }
}

// The page loop shared by both depths.  Per page: Rin rows of Bin bytes in,
// Rout rows of Bout bytes out; page rows start every InRowsPerPage input
// rows and OutRowsPerPage output rows.
struct tPageShape {
  int32_t m_Rin, m_Bin, m_Rout, m_Bout;
  int32_t m_InPageRows;   // input rows between page rows
  int32_t m_OutPageRows;  // output rows between page rows
  int32_t m_OutPageStride;  // bytes a row of the converted page
  void (*m_pConvert)(const uint8_t*, uint8_t*);
};

void ConvertPages(int32_t PX, int32_t PY, const tPageShape& s, const uint8_t* pInput, uint32_t InputBytes,
                  uint8_t* pOutput, uint32_t OutputBytes) {
  uint8_t InPage[kPageBytes];
  uint8_t OutPage[kPageBytes];
  const uint64_t InStride = static_cast<uint64_t>(PX) * s.m_Bin;
  const uint64_t OutStride = static_cast<uint64_t>(PX) * s.m_Bout;
  for (int32_t py = 0; py < PY; ++py) {
    for (int32_t px = 0; px < PX; ++px) {
      // A page the input does not fill keeps zeros in the rest.
      if (s.m_Rin < 32 || s.m_Bin < 256) std::memset(InPage, 0, sizeof(InPage));
      CopyRows(pInput, InputBytes, static_cast<uint64_t>(py) * s.m_InPageRows * InStride + static_cast<uint64_t>(px) * s.m_Bin,
               InStride, InPage, sizeof(InPage), 0, 256, s.m_Rin, s.m_Bin);
      s.m_pConvert(InPage, OutPage);
      CopyRows(OutPage, sizeof(OutPage), 0, static_cast<uint64_t>(s.m_OutPageStride), pOutput, OutputBytes,
               static_cast<uint64_t>(py) * s.m_OutPageRows * OutStride + static_cast<uint64_t>(px) * s.m_Bout,
               OutStride, s.m_Rout, s.m_Bout);
    }
  }
}

// Where each block number stands in block_table32 (row × 8 + column).
constexpr uint8_t kBlockTable32[32] = {0, 1, 4,  5,  16, 17, 20, 21, 2,  3,  6,  7,  18, 19, 22, 23,
                                       8, 9, 12, 13, 24, 25, 28, 29, 10, 11, 14, 15, 26, 27, 30, 31};
constexpr uint8_t BlockPlace(int32_t Number) {
  int32_t Where = 0;
  while (Where < 31 && kBlockTable32[Where] != Number) ++Where;
  return static_cast<uint8_t>(Where);
}
constexpr tTable<32, uint8_t (*)(int32_t)> kBlockPlace32(BlockPlace);

// Page conversion: the input page's 32 blocks (8 across, 4 down, rows of 256
// bytes) are numbered by block_table32; the output's by OutTable, Across
// blocks a row of 16 × 16 bytes.
void ConvertPage(const uint8_t* pInput, uint8_t* pOutput, const uint8_t* pOutTable, int32_t Across,
                 void (*pBlockConvert)(const uint8_t*, uint8_t*)) {
  const int32_t OutStride = Across * 16;
  uint8_t Block[kBlockBytes];
  uint8_t Converted[kBlockBytes];
  for (int32_t i = 0; i < 32 / Across; ++i) {
    for (int32_t j = 0; j < Across; ++j) {
      const int32_t Where = kBlockPlace32.m_Values[pOutTable[i * Across + j] & 31];
      const int32_t r = Where / 8, c = Where % 8;
      for (int32_t Row = 0; Row < 8; ++Row) std::memcpy(Block + Row * 32, pInput + (8 * r + Row) * 256 + 32 * c, 32);
      pBlockConvert(Block, Converted);
      for (int32_t Row = 0; Row < 16; ++Row)
        std::memcpy(pOutput + (16 * i + Row) * OutStride + 16 * j, Converted + Row * 16, 16);
    }
  }
}

}  // namespace

const uint8_t (&g_PS2BlockTable32)[32] = kBlockTable32;
const uint8_t g_PS2BlockTable4[32] = {0,  2,  8,  10, 1,  3,  9,  11, 4,  6,  12, 14, 5,  7,  13, 15,
                                      16, 18, 24, 26, 17, 19, 25, 27, 20, 22, 28, 30, 21, 23, 29, 31};
const uint8_t g_PS2BlockTable8[32] = {0, 1, 4,  5,  16, 17, 20, 21, 2,  3,  6,  7,  18, 19, 22, 23,
                                      8, 9, 12, 13, 24, 25, 28, 29, 10, 11, 14, 15, 26, 27, 30, 31};
const uint8_t g_PS2IndexLUT[32] = {0, 1, 2,  3,  4,  5,  6,  7,  16, 17, 18, 19, 20, 21, 22, 23,
                                   8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27, 28, 29, 30, 31};
const uint8_t* const g_PS2Lut4 = kLut4.m_Values;
const uint8_t* const g_PS2Lut8 = kLut8.m_Values;

// ---------------------------------------------------------------------------
// PS2 un-swizzle
// ---------------------------------------------------------------------------
void PS2_BlockConv4to32(const uint8_t* pInput, uint8_t* pOutput) {
  std::memset(pOutput, 0, kBlockBytes);
  for (int32_t g = 0; g < 4; ++g) {
    const uint8_t* pLut = g_PS2Lut4 + (g & 1) * 128;
    uint8_t* pGroup = pOutput + 64 * g;
    for (int32_t n = 0; n < 64; ++n) {
      const uint8_t Byte = pInput[64 * g + n];
      const uint8_t Texels[2] = {static_cast<uint8_t>(Byte & 0x0F), static_cast<uint8_t>(Byte >> 4)};
      for (int32_t Half = 0; Half < 2; ++Half) {
        const uint8_t t = pLut[2 * n + Half];
        pGroup[t / 2] |= static_cast<uint8_t>((t & 1) ? Texels[Half] << 4 : Texels[Half]);
      }
    }
  }
}

void PS2_BlockConv8to32(const uint8_t* pInput, uint8_t* pOutput) {
  // The 8-bit lut, written out: input bytes 16a + 4b + c of a group (b from
  // 0 to 3) land side by side, so the loops have fixed bounds throughout.
  for (int32_t g = 0; g < 4; ++g)
    for (int32_t a = 0; a < 4; ++a)
      for (int32_t c = 0; c < 4; ++c) {
        uint8_t* pOut = pOutput + 64 * g + 16 * (a >> 1) + 8 * (c >> 1) + 32 * (c & 1) + 4 * ((a ^ c ^ g) & 1);
        const uint8_t* pIn = pInput + 64 * g + 16 * a + c;
        pOut[0] = pIn[0];
        pOut[1] = pIn[4];
        pOut[2] = pIn[8];
        pOut[3] = pIn[12];
      }
}

void PS2_PageConv4to32(const uint8_t* pInput, uint8_t* pOutput) {
  ConvertPage(pInput, pOutput, g_PS2BlockTable4, 4, PS2_BlockConv4to32);
}

void PS2_PageConv8to32(const uint8_t* pInput, uint8_t* pOutput) {
  ConvertPage(pInput, pOutput, g_PS2BlockTable8, 8, PS2_BlockConv8to32);
}

void PS2_Conv4to32(int32_t Width, int32_t Height, const uint8_t* pInput, uint32_t InputBytes, uint8_t* pOutput,
                   uint32_t OutputBytes) {
  if (!CheckPS2Sides(Width, Height)) return;
  const int32_t PX = (Width - 1) / 128 + 1;
  const int32_t PY = (Height - 1) / 128 + 1;
  tPageShape s;
  s.m_Rin = PX == 1 ? Width / 4 : 32;
  s.m_Bin = PY == 1 ? 2 * Height : 256;
  s.m_Rout = PY == 1 ? Height : 128;
  s.m_Bout = PX == 1 ? Width / 2 : 64;
  s.m_InPageRows = 32;
  s.m_OutPageRows = 128;
  s.m_OutPageStride = 64;
  s.m_pConvert = PS2_PageConv4to32;
  ConvertPages(PX, PY, s, pInput, InputBytes, pOutput, OutputBytes);
}

void PS2_Conv8to32(int32_t Width, int32_t Height, const uint8_t* pInput, uint32_t InputBytes, uint8_t* pOutput,
                   uint32_t OutputBytes) {
  // The page arithmetic holds for power-of-two sides only: other sides stop
  // here, as at 4 bits.
  if (!CheckPS2Sides(Width, Height)) return;
  const int32_t PX = (Width - 1) / 128 + 1;
  const int32_t PY = (Height - 1) / 64 + 1;
  tPageShape s;
  s.m_Rin = PY == 1 ? Height / 2 : 32;
  s.m_Bin = PX == 1 ? 2 * Width : 256;
  s.m_Rout = PY == 1 ? Height : 64;
  s.m_Bout = PX == 1 ? Width : 128;
  s.m_InPageRows = s.m_Rin;
  s.m_OutPageRows = 64;
  s.m_OutPageStride = 128;
  s.m_pConvert = PS2_PageConv8to32;
  ConvertPages(PX, PY, s, pInput, InputBytes, pOutput, OutputBytes);
}

void MSBitmap_UnTwiddlePS2(const uint8_t* pSource, uint32_t SourceBytes, uint8_t* pDest, uint32_t DestBytes,
                           int32_t Width, int32_t Height, int32_t BPP) {
  if (BPP == 4) {
    PS2_Conv4to32(Width, Height, pSource, SourceBytes, pDest, DestBytes);
  } else if (BPP == 8) {
    PS2_Conv8to32(Width, Height, pSource, SourceBytes, pDest, DestBytes);
  } else {
    const uint64_t Bytes = static_cast<uint64_t>(Width > 0 ? Width : 0) * (Height > 0 ? Height : 0) *
                           static_cast<uint64_t>(BPP > 0 ? BPP : 0) / 8;
    if (Bytes <= SourceBytes && Bytes <= DestBytes) std::memcpy(pDest, pSource, static_cast<size_t>(Bytes));
  }
}

// ---------------------------------------------------------------------------
// Tiling
// ---------------------------------------------------------------------------
bool MSBitmap_TileLinear(const uint8_t* pLinear, uint32_t LinearBytes, int32_t Width, int32_t Height, int32_t Depth,
                         uint8_t* pTiles, uint32_t TileBytes) {
  if (Width <= 0 || Height <= 0) return false;
  int32_t TileW, TileH;
  uint64_t LinearNeed;
  switch (Depth) {
    case 4:
      TileW = 8, TileH = 8, LinearNeed = static_cast<uint64_t>((Width + 1) / 2) * Height;
      break;
    case 8:
      TileW = 8, TileH = 4, LinearNeed = static_cast<uint64_t>(Width) * Height;
      break;
    case 16:
      TileW = 4, TileH = 4, LinearNeed = static_cast<uint64_t>(Width) * Height * 2;
      break;
    case 32:
      TileW = 4, TileH = 4, LinearNeed = static_cast<uint64_t>(Width) * Height * 4;
      break;
    default:
      return false;
  }
  const int32_t TilesX = (Width + TileW - 1) / TileW;
  const int32_t TilesY = (Height + TileH - 1) / TileH;
  const uint64_t TileNeed = static_cast<uint64_t>(TilesX) * TilesY * (Depth == 32 ? 64 : 32);
  if (LinearNeed > LinearBytes || TileNeed > TileBytes) return false;
  // Bytes of a linear row.
  const size_t Pitch = Depth == 4 ? static_cast<size_t>((Width + 1) / 2) : static_cast<size_t>(Width) * (Depth / 8);
  uint8_t* pOut = pTiles;
  for (int32_t ty = 0; ty < TilesY; ++ty) {
    for (int32_t tx = 0; tx < TilesX; ++tx) {
      // A tile wholly inside the picture copies its rows as they stand.
      if ((tx + 1) * TileW <= Width && (ty + 1) * TileH <= Height) {
        const uint8_t* pRow = pLinear + static_cast<size_t>(ty * TileH) * Pitch + static_cast<size_t>(tx * TileW) * Depth / 8;
        if (Depth == 32) {
          // Each value's top half (alpha, red) and bottom half (green,
          // blue), most significant byte first.
          uint16_t High[16], Low[16];
          for (int32_t y = 0; y < 4; ++y) {
            uint32_t v[4];
            std::memcpy(v, pRow + y * Pitch, 16);
            for (int32_t x = 0; x < 4; ++x) {
              High[y * 4 + x] = __builtin_bswap16(static_cast<uint16_t>(v[x] >> 16));
              Low[y * 4 + x] = __builtin_bswap16(static_cast<uint16_t>(v[x]));
            }
          }
          std::memcpy(pOut, High, 32);
          std::memcpy(pOut + 32, Low, 32);
          pOut += 64;
        } else if (Depth == 16) {
          for (int32_t i = 0; i < 16; ++i) {
            uint16_t v;
            std::memcpy(&v, pRow + (i / 4) * Pitch + (i % 4) * 2, 2);
            *pOut++ = static_cast<uint8_t>(v >> 8);
            *pOut++ = static_cast<uint8_t>(v);
          }
        } else if (Depth == 8) {
          for (int32_t y = 0; y < 4; ++y, pOut += 8) std::memcpy(pOut, pRow + y * Pitch, 8);
        } else {
          for (int32_t y = 0; y < 8; ++y, pOut += 4) std::memcpy(pOut, pRow + y * Pitch, 4);
        }
        continue;
      }
      if (Depth == 32) {
        uint8_t* pHigh = pOut;
        uint8_t* pLow = pOut + 32;
        for (int32_t y = 0; y < 4; ++y) {
          for (int32_t x = 0; x < 4; ++x) {
            const int32_t X = tx * 4 + x, Y = ty * 4 + y;
            uint32_t v = 0;
            if (X < Width && Y < Height) std::memcpy(&v, pLinear + (static_cast<size_t>(Y) * Width + X) * 4, 4);
            *pHigh++ = static_cast<uint8_t>(v >> 24);
            *pHigh++ = static_cast<uint8_t>(v >> 16);
            *pLow++ = static_cast<uint8_t>(v >> 8);
            *pLow++ = static_cast<uint8_t>(v);
          }
        }
        pOut += 64;
        continue;
      }
      for (int32_t y = 0; y < TileH; ++y) {
        const int32_t Y = ty * TileH + y;
        for (int32_t x = 0; x < TileW; ++x) {
          const int32_t X = tx * TileW + x;
          const bool bInside = X < Width && Y < Height;
          if (Depth == 16) {
            uint16_t v = 0;
            if (bInside) std::memcpy(&v, pLinear + (static_cast<size_t>(Y) * Width + X) * 2, 2);
            *pOut++ = static_cast<uint8_t>(v >> 8);
            *pOut++ = static_cast<uint8_t>(v);
          } else if (Depth == 8) {
            *pOut++ = bInside ? pLinear[static_cast<size_t>(Y) * Width + X] : 0;
          } else if ((x & 1) == 0) {
            // Two texels a byte, copied as the rows hold them.
            *pOut++ = bInside ? pLinear[static_cast<size_t>(Y) * ((Width + 1) / 2) + X / 2] : 0;
          }
        }
      }
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Palettes
// ---------------------------------------------------------------------------
uint16_t MSBitmap_ConvertPaletteEntry(uint32_t Entry, bool bPS2) {
  uint32_t A = Entry >> 24;
  const uint32_t B = (Entry >> 16) & 0xFF, G = (Entry >> 8) & 0xFF, R = Entry & 0xFF;
  if (bPS2) {
    A = A >= 0x80 ? 255 : 2 * A;
    A = A >= 225 ? 255 : A + 31;
  }
  if (A >= 224) return static_cast<uint16_t>(0x8000 | (R >> 3) << 10 | (G >> 3) << 5 | (B >> 3));
  return static_cast<uint16_t>((A >> 5) << 12 | (R >> 4) << 8 | (G >> 4) << 4 | (B >> 4));
}

namespace {

const char* PlatformArticle(uint32_t Tag) {
  switch (Tag) {
    case tWIIBitmap::TAG_PS2:
      return "a PS2";
    case tWIIBitmap::TAG_XBOX:
      return "an XBox";
    case tWIIBitmap::TAG_PSP:
      return "a PSP";
    default:
      return "a PC";
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Foreign chunks
// ---------------------------------------------------------------------------
bool tWIIBitmap::LoadForeignIMAG(tQFAssetFile& rFile, int32_t Bytes) {
  const uint32_t Tag = m_ImageType;
  QFDebug_Printf("tWIIBitmap :: Loading %s bitmap image chunk (%s)\n", PlatformArticle(Tag), rFile.GetPathName());
  if (m_CompressionType != COMPRESSION_NONE) {
    QFFAIL("Compressed foreign textures are not supported.");
    return false;
  }
  const int32_t StoredDepth = m_ColourDepth;
  switch (StoredDepth) {
    case 4:
      if (Tag != TAG_PS2) {
        // Refused where the texels would be read: the header has lost its
        // mip levels by then.
        QFFAIL("4-bit textures are only supposed to exist for the PS2");
        m_NumMipMaps = 0;
        return false;
      }
      break;
    case 8:
    case 16:
    case 32:
      break;
    case 24:
      m_ColourDepth = 32;
      break;
    default:
      QFFAILF("Unknown bit-depth (%d) encountered.", StoredDepth);
      return false;
  }
  m_NumMipMaps = 0;
  if (!CheckSides(rFile)) return false;
  const uint64_t Source = static_cast<uint64_t>(StoredDepth) * m_Width * m_Height / 8;
  // The chunk must hold every texel it announces.
  if (static_cast<uint64_t>(Bytes) < Source) {
    QFFAILF("Bitmap '%s' in '%s' holds %d texel bytes of the %d its size needs", GetName(), rFile.GetPathName(), Bytes,
            static_cast<int32_t>(Source));
    return false;
  }
  const uint32_t ImageBytes = GetImageSize(true);
  const uint32_t WorkBytes = GetImageSize(false);
  if (ImageBytes == 0 || WorkBytes == 0) return false;
  // The tiling writes every byte of the final image.
  m_pImage = tXQMem::Claim(static_cast<int32_t>(ImageBytes), kTexelClaim, __LINE__, "WIIBitmap");
  if (!m_pImage) return false;
  m_OwnImage = 1;
  uint8_t* pWork = static_cast<uint8_t*>(tXQMem::Claim(static_cast<int32_t>(WorkBytes), kWorkClaim, __LINE__, "WIIBitmap"));
  if (!pWork) return false;
  // Texels the reads may leave unwritten are transparent black: PSP texels
  // are not read, and a PS2 un-swizzle can stop short.
  if (Tag == TAG_PSP || (Tag == TAG_PS2 && StoredDepth <= 8)) std::memset(pWork, 0, WorkBytes);
  bool bLoaded = ReadForeignTexels(rFile, StoredDepth, pWork, WorkBytes, static_cast<uint32_t>(Source));
  if (bLoaded) {
    rFile.Skip(Bytes - static_cast<int32_t>(Source));
    bLoaded = MSBitmap_TileLinear(pWork, WorkBytes, m_Width, m_Height, m_ColourDepth, static_cast<uint8_t*>(m_pImage),
                                  ImageBytes);
  }
  tXQMem::Release(pWork);
  if (bLoaded) DCFlushRange(m_pImage, ImageBytes);
  return bLoaded;
}

bool tWIIBitmap::ReadForeignTexels(tQFAssetFile& rFile, int32_t StoredDepth, uint8_t* pWork, uint32_t WorkBytes,
                                   uint32_t SourceBytes) {
  const uint32_t Tag = m_ImageType;
  const int32_t Texels = m_Width * m_Height;
  uint8_t* pImage = static_cast<uint8_t*>(m_pImage);
  const uint32_t ImageBytes = GetImageSize(true);
  // PSP texels of 8, 16 and 32 bits are not converted: their bytes are
  // skipped and the image stays transparent black.
  if (Tag == TAG_PSP && StoredDepth != 24) return rFile.Skip(static_cast<int32_t>(SourceBytes));
  switch (StoredDepth) {
    case 4:
    case 8:
      if (Tag == TAG_PS2) {
        if (SourceBytes > ImageBytes || !rFile.Get8s(pImage, static_cast<int32_t>(SourceBytes))) return false;
        MSBitmap_UnTwiddlePS2(pImage, SourceBytes, pWork, WorkBytes, m_Width, m_Height, m_ColourDepth);
        return true;
      }
      return SourceBytes <= WorkBytes && rFile.Get8s(pWork, static_cast<int32_t>(SourceBytes));
    case 16: {
      uint16_t* pValues = reinterpret_cast<uint16_t*>(pWork);
      if (SourceBytes > WorkBytes || !rFile.Get16s(pValues, Texels)) return false;
      for (int32_t i = 0; i < Texels; ++i) {
        uint16_t v = pValues[i];
        if (Tag == TAG_PS2) {
          v = static_cast<uint16_t>((v & 0x83E0) | (v & 0x1F) << 10 | ((v >> 10) & 0x1F));
          if (m_Alpha) {
            if (!(v & 0x8000)) v = static_cast<uint16_t>(((v >> 11) & 15) << 8 | ((v >> 6) & 15) << 4 | ((v >> 1) & 15));
          } else {
            v = static_cast<uint16_t>(((v & 0x7FE0) << 1) | (v & 0x1F));
          }
        } else if (m_Alpha == 1) {
          if (!(v & 0x8000)) v = static_cast<uint16_t>(((v >> 11) & 15) << 8 | ((v >> 6) & 15) << 4 | ((v >> 1) & 15));
        } else if (m_Alpha == 4) {
          v = static_cast<uint16_t>((v & 0xFFF) | (v >> 13) << 12);
        } else if (m_Alpha != 0) {
          QFFAIL("Illegal alpha-depth!");
          return false;
        }
        pValues[i] = v;
      }
      return true;
    }
    case 24: {
      // 24-bit texels behind the first width × height bytes, widened in
        // place to ARGB words (each texel's bytes are read before its word
        // is written, and the words never overtake the bytes still to read).
      if (static_cast<uint64_t>(Texels) * 4 > WorkBytes ||
          !rFile.Get8s(pWork + Texels, static_cast<int32_t>(SourceBytes)))
        return false;
      for (int32_t i = 0; i < Texels; ++i) {
        const uint8_t* pIn = pWork + Texels + 3 * i;
        const uint32_t b0 = pIn[0], b1 = pIn[1], b2 = pIn[2];
        const uint32_t v = 0xFF000000u | b2 << 16 | b1 << 8 | b0;
        std::memcpy(pWork + 4 * static_cast<size_t>(i), &v, 4);
      }
      return true;
    }
    case 32: {
      uint32_t* pValues = reinterpret_cast<uint32_t*>(pWork);
      if (SourceBytes > WorkBytes || !rFile.Get32s(pValues, Texels)) return false;
      if (Tag == TAG_PS2) {
        for (int32_t i = 0; i < Texels; ++i) {
          const uint32_t v = pValues[i];
          const uint32_t Swapped = (v & 0xFF00FF00u) | (v & 0xFF) << 16 | ((v >> 16) & 0xFF);
          const uint32_t A = Swapped >> 24;
          const uint32_t A2 = A >= 0x80 ? 0xFF : 2 * A;
          pValues[i] = (Swapped & 0x00FFFFFFu) | A2 << 24;
        }
      }
      return true;
    }
    default:
      return false;
  }
}

bool tWIIBitmap::LoadForeignCLUT(tQFAssetFile& rFile, int32_t Bytes) {
  const uint32_t Tag = m_CLUTType;
  QFDebug_Printf("tWIIBitmap :: Loading %s bitmap CLUT chunk\n", PlatformArticle(Tag));
  const int32_t Entries = Bytes / 4;
  // The work table holds 256 entries.
  if (Entries > kMaxForeignPalette) {
    QFFAILF("Bitmap '%s' in '%s' has a palette of %d entries; at most 256 convert", GetName(), rFile.GetPathName(),
            Entries);
    return false;
  }
  if (Entries <= 0) return true;
  uint32_t Work[kMaxForeignPalette] = {};
  if (!rFile.Get32s(Work, Entries)) return false;
  m_pCLUT = static_cast<uint16_t*>(tXQMem::Claim(Entries * 2, kZeroedTexelClaim, __LINE__, "WIIBitmap"));
  if (!m_pCLUT) return false;
  m_ClutSize = Entries;
  m_OwnCLUT = 1;
  const bool bPS2 = Tag == TAG_PS2;
  const bool bArranged = bPS2 && m_ColourDepth != 4;
  for (int32_t i = 0; i < Entries; ++i) {
    const int32_t j = bArranged ? (i & ~31) + g_PS2IndexLUT[i & 31] : i;
    m_pCLUT[i] = MSBitmap_ConvertPaletteEntry(Work[j], bPS2);
  }
  DCFlushRange(m_pCLUT, static_cast<uint32_t>(Entries * 2));
  return true;
}
