// Chunks exported for other platforms ('PC\0\0', 'PS2\0', 'XBOX', 'PSP\0'):
// texels converted by depth and tag into a linear work area, then tiled into
// the console's layout; palettes converted to RGB5A3.  Only uncompressed
// bitmaps convert, and a converted bitmap has no mip levels.
#include <atomic>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#include <tmmintrin.h>
#define MSBITMAP_X86 1
#else
#define MSBITMAP_X86 0
#endif

#include "Platform/ByteOrder.h"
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

// The 8-bit block conversion seen by output rows: group g of a block (input
// rows 2g and 2g + 1, 32 bytes each) fills output rows 4g to 4g + 3, and
// every byte of output row R of the group comes from input row R & 1 of the
// group.  m_From[g & 1][R][k] is the byte of that input row that lands at
// byte k of output row R, derived from the 8-bit lut.
struct tRowSources {
  uint8_t m_From[2][4][16];
  bool m_bRowsHold;  // every byte of output row R comes from input row R & 1
};

constexpr tRowSources MakeRowSources() {
  tRowSources s{};
  s.m_bRowsHold = true;
  for (int32_t Half = 0; Half < 2; ++Half)
    for (int32_t n = 0; n < 64; ++n) {
      const int32_t Out = kLut8.m_Values[Half * 64 + n];
      const int32_t R = Out / 16;
      if (n / 32 != (R & 1)) s.m_bRowsHold = false;
      s.m_From[Half][R][Out % 16] = static_cast<uint8_t>(n % 32);
    }
  return s;
}

constexpr tRowSources kRowSources8 = MakeRowSources();
static_assert(kRowSources8.m_bRowsHold);

// The vector forms of the un-swizzle and the tiling (SSE2, and SSSE3 shuffles
// when the processor has them) are used unless switched off.
std::atomic<bool> s_bVectorPaths{true};

#if MSBITMAP_X86
bool HasShuffles() {
  // Asked once; the processor's features are read first, in case a static
  // initialiser is the first to convert texels.
  static const bool s_bHas = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
  }();
  return s_bHas;
}
#endif

// Un-swizzles 8-bit blocks laid out as a grid of BlocksX × BlocksY: input
// block (x, y) is 8 rows of 32 bytes from row 8y, byte 32x (InStride bytes a
// row); output block (x, y) is 16 rows of 16 bytes from row 16y, byte 16x
// (OutStride bytes a row).  Output rows are written whole, left to right.
void UnSwizzleBlocks8Plain(const uint8_t* pIn, size_t InStride, uint8_t* pOut, size_t OutStride, int32_t BlocksX,
                           int32_t BlocksY) {
  for (int32_t y = 0; y < BlocksY; ++y)
    for (int32_t g = 0; g < 4; ++g)
      for (int32_t R = 0; R < 4; ++R) {
        const uint8_t* pRow = pIn + (static_cast<size_t>(8 * y + 2 * g + (R & 1))) * InStride;
        uint8_t* pDest = pOut + (static_cast<size_t>(16 * y + 4 * g + R)) * OutStride;
        const uint8_t* pFrom = kRowSources8.m_From[g & 1][R];
        for (int32_t x = 0; x < BlocksX; ++x, pRow += 32, pDest += 16)
          for (int32_t k = 0; k < 16; ++k) pDest[k] = pRow[pFrom[k]];
      }
}

#if MSBITMAP_X86
// The shuffle masks of each output row: the bytes taken from the first and
// from the second 16 bytes of its input row (0x80 takes nothing).
struct tRowMasks {
  uint8_t m_Masks[2][4][2][16];
};

constexpr tRowMasks MakeRowMasks() {
  tRowMasks m{};
  for (int32_t Half = 0; Half < 2; ++Half)
    for (int32_t R = 0; R < 4; ++R)
      for (int32_t k = 0; k < 16; ++k) {
        const uint8_t From = kRowSources8.m_From[Half][R][k];
        m.m_Masks[Half][R][0][k] = From < 16 ? From : 0x80;
        m.m_Masks[Half][R][1][k] = From < 16 ? 0x80 : static_cast<uint8_t>(From - 16);
      }
  return m;
}

alignas(16) constexpr tRowMasks kRowMasks8 = MakeRowMasks();

__attribute__((target("ssse3"))) void UnSwizzleBlocks8Shuffled(const uint8_t* pIn, size_t InStride, uint8_t* pOut,
                                                               size_t OutStride, int32_t BlocksX, int32_t BlocksY) {
  for (int32_t y = 0; y < BlocksY; ++y)
    for (int32_t g = 0; g < 4; ++g)
      for (int32_t R = 0; R < 4; ++R) {
        const uint8_t* pRow = pIn + (static_cast<size_t>(8 * y + 2 * g + (R & 1))) * InStride;
        uint8_t* pDest = pOut + (static_cast<size_t>(16 * y + 4 * g + R)) * OutStride;
        const __m128i First = _mm_load_si128(reinterpret_cast<const __m128i*>(kRowMasks8.m_Masks[g & 1][R][0]));
        const __m128i Second = _mm_load_si128(reinterpret_cast<const __m128i*>(kRowMasks8.m_Masks[g & 1][R][1]));
        for (int32_t x = 0; x < BlocksX; ++x, pRow += 32, pDest += 16) {
          const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pRow));
          const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pRow + 16));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(pDest),
                           _mm_or_si128(_mm_shuffle_epi8(a, First), _mm_shuffle_epi8(b, Second)));
        }
      }
}
#endif

// The 8-bit un-swizzle of a whole texture (sides powers of two of 16 or
// more) written straight into the console's 8 × 4 tiles: group g of block
// (x, y) gives output rows 4g to 4g + 3 of the block, 16 bytes each, which
// are tiles 2x and 2x + 1 of tile row 4y + g.
void UnSwizzleTiles8Plain(const uint8_t* pIn, int32_t Width, int32_t Height, uint8_t* pTiles) {
  const size_t InStride = 2 * static_cast<size_t>(Width);
  const size_t TileRowBytes = static_cast<size_t>(Width) / 8 * 32;
  for (int32_t y = 0; y < Height / 16; ++y)
    for (int32_t g = 0; g < 4; ++g) {
      const uint8_t* pRows = pIn + static_cast<size_t>(8 * y + 2 * g) * InStride;
      uint8_t* pOut = pTiles + static_cast<size_t>(4 * y + g) * TileRowBytes;
      for (int32_t x = 0; x < Width / 16; ++x, pRows += 32, pOut += 64)
        for (int32_t R = 0; R < 4; ++R) {
          const uint8_t* pRow = pRows + (R & 1) * InStride;
          const uint8_t* pFrom = kRowSources8.m_From[g & 1][R];
          for (int32_t k = 0; k < 16; ++k) pOut[(k / 8) * 32 + R * 8 + k % 8] = pRow[pFrom[k]];
        }
    }
}

#if MSBITMAP_X86
__attribute__((target("ssse3"))) void UnSwizzleTiles8Shuffled(const uint8_t* pIn, int32_t Width, int32_t Height,
                                                              uint8_t* pTiles) {
  const size_t InStride = 2 * static_cast<size_t>(Width);
  const size_t TileRowBytes = static_cast<size_t>(Width) / 8 * 32;
  for (int32_t y = 0; y < Height / 16; ++y)
    for (int32_t g = 0; g < 4; ++g) {
      const uint8_t* pRows = pIn + static_cast<size_t>(8 * y + 2 * g) * InStride;
      uint8_t* pOut = pTiles + static_cast<size_t>(4 * y + g) * TileRowBytes;
      __m128i First[4], Second[4];
      for (int32_t R = 0; R < 4; ++R) {
        First[R] = _mm_load_si128(reinterpret_cast<const __m128i*>(kRowMasks8.m_Masks[g & 1][R][0]));
        Second[R] = _mm_load_si128(reinterpret_cast<const __m128i*>(kRowMasks8.m_Masks[g & 1][R][1]));
      }
      for (int32_t x = 0; x < Width / 16; ++x, pRows += 32, pOut += 64) {
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pRows));
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pRows + 16));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pRows + InStride));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pRows + InStride + 16));
        __m128i r[4];
        for (int32_t R = 0; R < 4; ++R) {
          const __m128i a = R & 1 ? a1 : a0, b = R & 1 ? b1 : b0;
          r[R] = _mm_or_si128(_mm_shuffle_epi8(a, First[R]), _mm_shuffle_epi8(b, Second[R]));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut), _mm_unpacklo_epi64(r[0], r[1]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + 16), _mm_unpacklo_epi64(r[2], r[3]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + 32), _mm_unpackhi_epi64(r[0], r[1]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + 48), _mm_unpackhi_epi64(r[2], r[3]));
      }
    }
}
#endif

void UnSwizzleBlocks8(const uint8_t* pIn, size_t InStride, uint8_t* pOut, size_t OutStride, int32_t BlocksX,
                      int32_t BlocksY) {
#if MSBITMAP_X86
  if (s_bVectorPaths.load(std::memory_order_relaxed) && HasShuffles()) {
    UnSwizzleBlocks8Shuffled(pIn, InStride, pOut, OutStride, BlocksX, BlocksY);
    return;
  }
#endif
  UnSwizzleBlocks8Plain(pIn, InStride, pOut, OutStride, BlocksX, BlocksY);
}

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

void PS2_BlockConv8to32(const uint8_t* pInput, uint8_t* pOutput) { UnSwizzleBlocks8(pInput, 32, pOutput, 16, 1, 1); }

void PS2_PageConv4to32(const uint8_t* pInput, uint8_t* pOutput) {
  ConvertPage(pInput, pOutput, g_PS2BlockTable4, 4, PS2_BlockConv4to32);
}

// block_table8 equals block_table32: every block keeps its place in the
// page, 8 across and 4 down.
void PS2_PageConv8to32(const uint8_t* pInput, uint8_t* pOutput) { UnSwizzleBlocks8(pInput, 256, pOutput, 128, 8, 4); }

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
  // Pages keep their blocks in place too, and page rows follow each other in
  // both images: with sides of 16 or more every block is whole, and the
  // texture is one grid of blocks (input rows of 2 × Width bytes).
  const uint64_t Bytes = static_cast<uint64_t>(Width) * static_cast<uint64_t>(Height);
  if (Width >= 16 && Height >= 16 && Bytes <= InputBytes && Bytes <= OutputBytes) {
    UnSwizzleBlocks8(pInput, 2 * static_cast<size_t>(Width), pOutput, static_cast<size_t>(Width), Width / 16, Height / 16);
    return;
  }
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

bool MSBitmap_UnTwiddleTilesPS2(const uint8_t* pSource, uint32_t SourceBytes, int32_t Width, int32_t Height,
                                uint8_t* pTiles, uint32_t TileBytes) {
  const uint64_t Bytes = static_cast<uint64_t>(Width) * static_cast<uint64_t>(Height);
  if (!IsPowerOfTwoSide(Width) || !IsPowerOfTwoSide(Height) || Width < 16 || Height < 16 || Bytes > SourceBytes ||
      Bytes > TileBytes)
    return false;
#if MSBITMAP_X86
  if (s_bVectorPaths.load(std::memory_order_relaxed) && HasShuffles()) {
    UnSwizzleTiles8Shuffled(pSource, Width, Height, pTiles);
    return true;
  }
#endif
  UnSwizzleTiles8Plain(pSource, Width, Height, pTiles);
  return true;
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
namespace {

// One whole 4 × 4 tile of 32-bit ARGB values (rows Pitch bytes apart, each
// value's bytes in the given order): the 16 alpha-red pairs, then the 16
// green-blue pairs, most significant byte first.
void Tile32Plain(const uint8_t* pRow, size_t Pitch, bool bLittle, uint8_t* pOut) {
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      const uint32_t v = ByteOrder_Load32(pRow + y * Pitch + 4 * x, bLittle);
      ByteOrder_StoreBE16(pOut + 8 * y + 2 * x, static_cast<uint16_t>(v >> 16));
      ByteOrder_StoreBE16(pOut + 32 + 8 * y + 2 * x, static_cast<uint16_t>(v));
    }
}

// One whole tile of 4 rows of 8 bytes: 8-bit texels, or 16-bit values
// (bSwap16: byte-reversed to most significant first).
void Tile8BytesPlain(const uint8_t* pRow, size_t Pitch, bool bSwap16, uint8_t* pOut) {
  for (int32_t y = 0; y < 4; ++y, pOut += 8) {
    std::memcpy(pOut, pRow + y * Pitch, 8);
    if (bSwap16)
      for (int32_t i = 0; i < 8; i += 2) std::swap(pOut[i], pOut[i + 1]);
  }
}

#if MSBITMAP_X86
// Tile32Plain with SSE2: each row's 16-bit halves reordered so that the
// green-blue halves come first and the alpha-red halves last (little-endian
// values have their bytes swapped in each half first).
inline __m128i SplitHalves(__m128i v, bool bLittle) {
  if (bLittle) v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
  v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 1, 2, 0));
  v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(3, 1, 2, 0));
  return _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 2, 0));
}

void Tile32Vector(const uint8_t* pRow, size_t Pitch, bool bLittle, uint8_t* pOut) {
  __m128i r[4];
  for (int32_t y = 0; y < 4; ++y)
    r[y] = SplitHalves(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pRow + y * Pitch)), bLittle);
  // Little-endian values: the first half of each split row holds the
  // green-blue pairs; big-endian: the alpha-red pairs.
  const __m128i High01 = bLittle ? _mm_unpackhi_epi64(r[0], r[1]) : _mm_unpacklo_epi64(r[0], r[1]);
  const __m128i High23 = bLittle ? _mm_unpackhi_epi64(r[2], r[3]) : _mm_unpacklo_epi64(r[2], r[3]);
  const __m128i Low01 = bLittle ? _mm_unpacklo_epi64(r[0], r[1]) : _mm_unpackhi_epi64(r[0], r[1]);
  const __m128i Low23 = bLittle ? _mm_unpacklo_epi64(r[2], r[3]) : _mm_unpackhi_epi64(r[2], r[3]);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut), High01);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + 16), High23);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + 32), Low01);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + 48), Low23);
}

// Two tiles side by side of 4 rows of 8 bytes, from rows of 16 bytes.
void TilePair8BytesVector(const uint8_t* pRow, size_t Pitch, bool bSwap16, uint8_t* pOut) {
  __m128i r[4];
  for (int32_t y = 0; y < 4; ++y) {
    r[y] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pRow + y * Pitch));
    if (bSwap16) r[y] = _mm_or_si128(_mm_slli_epi16(r[y], 8), _mm_srli_epi16(r[y], 8));
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut), _mm_unpacklo_epi64(r[0], r[1]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + 16), _mm_unpacklo_epi64(r[2], r[3]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + 32), _mm_unpackhi_epi64(r[0], r[1]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + 48), _mm_unpackhi_epi64(r[2], r[3]));
}
#endif

// One tile that reaches past the picture: texels outside it are 0.
void TileEdge(const uint8_t* pLinear, size_t Pitch, int32_t Width, int32_t Height, int32_t Depth, bool bLittle,
              int32_t tx, int32_t ty, int32_t TileW, int32_t TileH, uint8_t* pOut) {
  if (Depth == 32) {
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 4; ++x) {
        const int32_t X = tx * 4 + x, Y = ty * 4 + y;
        const uint32_t v = X < Width && Y < Height ? ByteOrder_Load32(pLinear + Y * Pitch + 4 * static_cast<size_t>(X), bLittle) : 0;
        ByteOrder_StoreBE16(pOut + 8 * y + 2 * x, static_cast<uint16_t>(v >> 16));
        ByteOrder_StoreBE16(pOut + 32 + 8 * y + 2 * x, static_cast<uint16_t>(v));
      }
    return;
  }
  for (int32_t y = 0; y < TileH; ++y) {
    const int32_t Y = ty * TileH + y;
    for (int32_t x = 0; x < TileW; ++x) {
      const int32_t X = tx * TileW + x;
      const bool bInside = X < Width && Y < Height;
      if (Depth == 16) {
        ByteOrder_StoreBE16(pOut, bInside ? ByteOrder_Load16(pLinear + Y * Pitch + 2 * static_cast<size_t>(X), bLittle) : 0);
        pOut += 2;
      } else if (Depth == 8) {
        *pOut++ = bInside ? pLinear[Y * Pitch + static_cast<size_t>(X)] : 0;
      } else if ((x & 1) == 0) {
        // Two texels a byte, copied as the rows hold them.
        *pOut++ = bInside ? pLinear[Y * Pitch + static_cast<size_t>(X / 2)] : 0;
      }
    }
  }
}

}  // namespace

bool MSBitmap_TileLinear(const uint8_t* pLinear, uint32_t LinearBytes, int32_t Width, int32_t Height, int32_t Depth,
                         uint8_t* pTiles, uint32_t TileBytes) {
  return MSBitmap_TileLinearOrdered(pLinear, LinearBytes, Width, Height, Depth, std::endian::native == std::endian::little,
                                    pTiles, TileBytes);
}

bool MSBitmap_TileLinearOrdered(const uint8_t* pLinear, uint32_t LinearBytes, int32_t Width, int32_t Height,
                                int32_t Depth, bool bLittle, uint8_t* pTiles, uint32_t TileBytes) {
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
  const uint32_t TileSize = Depth == 32 ? 64 : 32;
  const uint64_t TileNeed = static_cast<uint64_t>(TilesX) * TilesY * TileSize;
  if (LinearNeed > LinearBytes || TileNeed > TileBytes) return false;
  // Bytes of a linear row.
  const size_t Pitch = Depth == 4 ? static_cast<size_t>((Width + 1) / 2) : static_cast<size_t>(Width) * (Depth / 8);
  // 16-bit values reach the tiles most significant byte first.
  const bool bSwap16 = Depth == 16 && bLittle;
#if MSBITMAP_X86
  const bool bVector = s_bVectorPaths.load(std::memory_order_relaxed);
#endif
  // Tiles wholly inside the picture.
  const int32_t WholeX = Width / TileW;
  const int32_t WholeY = Height / TileH;
  uint8_t* pOut = pTiles;
  for (int32_t ty = 0; ty < TilesY; ++ty) {
    const uint8_t* pRow = pLinear + static_cast<size_t>(ty * TileH) * Pitch;
    int32_t tx = 0;
    if (ty < WholeY) {
      const size_t TileRowBytes = static_cast<size_t>(TileW) * Depth / 8;
      if (Depth == 32) {
#if MSBITMAP_X86
        if (bVector)
          for (; tx < WholeX; ++tx, pOut += 64) Tile32Vector(pRow + tx * TileRowBytes, Pitch, bLittle, pOut);
#endif
        for (; tx < WholeX; ++tx, pOut += 64) Tile32Plain(pRow + tx * TileRowBytes, Pitch, bLittle, pOut);
      } else if (Depth == 4) {
        for (; tx < WholeX; ++tx)
          for (int32_t y = 0; y < 8; ++y, pOut += 4) std::memcpy(pOut, pRow + tx * TileRowBytes + y * Pitch, 4);
      } else {
#if MSBITMAP_X86
        if (bVector)
          for (; tx + 1 < WholeX; tx += 2, pOut += 64) TilePair8BytesVector(pRow + tx * TileRowBytes, Pitch, bSwap16, pOut);
#endif
        for (; tx < WholeX; ++tx, pOut += 32) Tile8BytesPlain(pRow + tx * TileRowBytes, Pitch, bSwap16, pOut);
      }
    }
    for (; tx < TilesX; ++tx, pOut += TileSize)
      TileEdge(pLinear, Pitch, Width, Height, Depth, bLittle, tx, ty, TileW, TileH, pOut);
  }
  return true;
}

bool MSBitmap_SetVectorPaths(bool bUse) { return s_bVectorPaths.exchange(bUse); }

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
  // are not read, and a PS2 un-swizzle can stop short (the 8-bit one writes
  // every texel of sides that are powers of two).
  const bool bWholeUnSwizzle = StoredDepth == 8 && IsPowerOfTwoSide(m_Width) && IsPowerOfTwoSide(m_Height);
  if (Tag == TAG_PSP || (Tag == TAG_PS2 && StoredDepth <= 8 && !bWholeUnSwizzle)) std::memset(pWork, 0, WorkBytes);
  bool bLoaded;
  if (Tag == TAG_PS2 && bWholeUnSwizzle && m_Width >= 16 && m_Height >= 16 && Source <= WorkBytes &&
      Source <= ImageBytes) {
    // Whole blocks: the texels un-swizzle straight into the tiles, the same
    // bytes as the un-swizzle into a linear image and its tiling give.
    bLoaded = rFile.Get8s(pWork, static_cast<int32_t>(Source)) &&
              MSBitmap_UnTwiddleTilesPS2(pWork, WorkBytes, m_Width, m_Height, static_cast<uint8_t*>(m_pImage),
                                         ImageBytes);
    if (bLoaded) rFile.Skip(Bytes - static_cast<int32_t>(Source));
  } else {
    bool bLittle = std::endian::native == std::endian::little;
    bLoaded = ReadForeignTexels(rFile, StoredDepth, pWork, WorkBytes, static_cast<uint32_t>(Source), bLittle);
    if (bLoaded) {
      rFile.Skip(Bytes - static_cast<int32_t>(Source));
      bLoaded = MSBitmap_TileLinearOrdered(pWork, WorkBytes, m_Width, m_Height, m_ColourDepth, bLittle,
                                           static_cast<uint8_t*>(m_pImage), ImageBytes);
    }
  }
  tXQMem::Release(pWork);
  if (bLoaded) DCFlushRange(m_pImage, ImageBytes);
  return bLoaded;
}

bool tWIIBitmap::ReadForeignTexels(tQFAssetFile& rFile, int32_t StoredDepth, uint8_t* pWork, uint32_t WorkBytes,
                                   uint32_t SourceBytes, bool& rbLittle) {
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
      if (SourceBytes > WorkBytes) return false;
      if (Tag != TAG_PS2) {
        // ARGB values as they stand: the tiling reads them in the file's
        // byte order.
        rbLittle = rFile.GetSwap();
        return rFile.Get8s(pWork, static_cast<int32_t>(SourceBytes));
      }
      uint32_t* pValues = reinterpret_cast<uint32_t*>(pWork);
      if (!rFile.Get32s(pValues, Texels)) return false;
      for (int32_t i = 0; i < Texels; ++i) {
        const uint32_t v = pValues[i];
        const uint32_t Swapped = (v & 0xFF00FF00u) | (v & 0xFF) << 16 | ((v >> 16) & 0xFF);
        const uint32_t A = Swapped >> 24;
        const uint32_t A2 = A >= 0x80 ? 0xFF : 2 * A;
        pValues[i] = (Swapped & 0x00FFFFFFu) | A2 << 24;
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
