// Bitmap loading speed: the time to load and finalise a package of 64
// bitmaps of 256 × 256 (16 each of RGBA8, RGB5A3, CMPR and C8) as a ratio to
// reading the same file whole with QFFile_ReadAll in the same run (target: at
// most 1.5), and the rate at which foreign texels convert as they load (a
// 1,024 × 1,024 32-bit PC chunk and an 8-bit PS2 chunk, read from memory) as
// a share of memcpy of the same bytes (target: at least 1/8), for the whole
// chunk's load (the file read, claims and conversion) and for the conversion
// alone (PS2 un-swizzle and re-tiling, as the load makes them).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BmPack.h"
#include "Platform/DVD.h"
#include "Platform/GXHost.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFBitmap/WIIBitmapForeign.h"
#include "QFFile/QFFile.h"
#include "Support/GXTestSupport.h"
#include "Support/TempFolder.h"
#include "XQMem/XQMem.h"

namespace {

constexpr int32_t ROUNDS = 5;
constexpr int32_t SIDE = 256;
constexpr int32_t FOREIGN_SIDE = 1024;

double Seconds(std::chrono::steady_clock::time_point Since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Since).count();
}

tBmPackBitmap Picture(const std::string& Name, int32_t Side, uint32_t Format, int32_t Colours) {
  tBmPackBitmap b;
  b.m_Name = Name;
  b.m_Width = b.m_Height = Side;
  b.m_Format = Format;
  b.m_Rgba.resize(static_cast<size_t>(Side) * Side * 4);
  for (int32_t y = 0; y < Side; ++y)
    for (int32_t x = 0; x < Side; ++x) {
      uint8_t* p = &b.m_Rgba[(static_cast<size_t>(y) * Side + x) * 4];
      // Colours from a set of Colours only, so that index formats hold them.
      const int32_t c = ((x / 4) * 7 + (y / 4) * 13) % Colours;
      p[0] = static_cast<uint8_t>(c * 37);
      p[1] = static_cast<uint8_t>(c * 91);
      p[2] = static_cast<uint8_t>(c * 53 + c / 256);
      p[3] = static_cast<uint8_t>(c & 1 ? 255 : 128);
    }
  return b;
}

bool Write(const std::vector<tBmPackBitmap>& Bitmaps, std::vector<uint8_t>& rBytes) {
  std::string Error;
  if (BmPack_Write(Bitmaps, false, rBytes, Error)) return true;
  std::fprintf(stderr, "bench_bitmap: %s\n", Error.c_str());
  return false;
}

// The best of ROUNDS loads into a block (finalised on this, the graphics,
// thread), released each time.
double LoadTime(const char* pPath) {
  double Best = 1e30;
  for (int32_t r = 0; r < ROUNDS; ++r) {
    tQFAssetBlock Block;
    const auto Start = std::chrono::steady_clock::now();
    if (!tQFAssetPool::Load(pPath, &Block, true)) std::fprintf(stderr, "bench_bitmap: %s did not load\n", pPath);
    Best = std::min(Best, Seconds(Start));
    if (!Block.AreAssetsAllValid()) std::fprintf(stderr, "bench_bitmap: %s was not finalised\n", pPath);
    Block.Release();
  }
  return Best;
}

double MemcpyTime(size_t Bytes) {
  std::vector<uint8_t> From(Bytes, 1), To(Bytes);
  double Best = 1e30;
  for (int32_t r = 0; r < ROUNDS; ++r) {
    const auto Start = std::chrono::steady_clock::now();
    std::memcpy(To.data(), From.data(), Bytes);
    Best = std::min(Best, Seconds(Start));
    From[r] = To[Bytes - 1 - static_cast<size_t>(r)];
  }
  return Best;
}

// The conversion of one foreign bitmap read from a memory path, against
// memcpy of its texel bytes.
void Conversion(const char* pWhat, const tBmPackBitmap& b, size_t TexelBytes) {
  std::vector<uint8_t> Bytes;
  if (!Write({b}, Bytes)) return;
  void* pCopy = tXQMem::Claim(static_cast<int32_t>(Bytes.size()), XQMEM_NORMAL, __LINE__, "bench");
  if (!pCopy) {
    std::fprintf(stderr, "bench_bitmap: no memory for the %s package\n", pWhat);
    return;
  }
  std::memcpy(pCopy, Bytes.data(), Bytes.size());
  char Path[QFFILE_MEMPATH_LENGTH];
  QFFile_CreateMemPath(pCopy, static_cast<int32_t>(Bytes.size()), Path);
  const double Load = LoadTime(Path);
  const double Copy = MemcpyTime(TexelBytes);
  std::printf("%s, %.1f MB of texels: load %.2f ms, memcpy %.3f ms, %.2f of memcpy's rate (target >= 0.125)\n", pWhat,
              TexelBytes / 1e6, Load * 1e3, Copy * 1e3, Copy / Load);
  tXQMem::Release(pCopy);
}

// The conversion alone, as the load makes it: linear texels into the
// console's tiles, or for the PS2 the un-swizzle straight into the tiles;
// against memcpy of the same bytes.  For the PS2 the two passes (un-swizzle
// into a linear image, then tiling) are timed too.
void ConversionOnly(const char* pWhat, int32_t Depth, bool bPS2) {
  const size_t Bytes = static_cast<size_t>(FOREIGN_SIDE) * FOREIGN_SIDE * Depth / 8;
  const uint32_t Size = static_cast<uint32_t>(Bytes);
  std::vector<uint8_t> Source(Bytes), Linear(Bytes), Tiles(Bytes);
  for (size_t i = 0; i < Bytes; ++i) Source[i] = static_cast<uint8_t>(i * 7 + i / 4096);
  double Best = 1e30, BestTwoPasses = 1e30;
  for (int32_t r = 0; r < ROUNDS; ++r) {
    auto Start = std::chrono::steady_clock::now();
    if (bPS2) {
      MSBitmap_UnTwiddleTilesPS2(Source.data(), Size, FOREIGN_SIDE, FOREIGN_SIDE, Tiles.data(), Size);
    } else {
      MSBitmap_TileLinear(Source.data(), Size, FOREIGN_SIDE, FOREIGN_SIDE, Depth, Tiles.data(), Size);
    }
    Best = std::min(Best, Seconds(Start));
    if (!bPS2) continue;
    Start = std::chrono::steady_clock::now();
    MSBitmap_UnTwiddlePS2(Source.data(), Size, Linear.data(), Size, FOREIGN_SIDE, FOREIGN_SIDE, Depth);
    MSBitmap_TileLinear(Linear.data(), Size, FOREIGN_SIDE, FOREIGN_SIDE, Depth, Tiles.data(), Size);
    BestTwoPasses = std::min(BestTwoPasses, Seconds(Start));
  }
  const double Copy = MemcpyTime(Bytes);
  char TwoPasses[64] = "";
  if (bPS2) std::snprintf(TwoPasses, sizeof(TwoPasses), " (in two passes %.2f ms)", BestTwoPasses * 1e3);
  std::printf("%s, conversion alone: %.2f ms%s, memcpy %.3f ms, %.2f of memcpy's rate (target >= 0.125)\n", pWhat,
              Best * 1e3, TwoPasses, Copy * 1e3, Copy / Best);
}

}  // namespace

int main() {
  // The heap's debug features as the program's start-up sets them: the
  // release build fills no claimed or released block.
  tXQMem::SetDebugFeatures(ORBIAN_RELEASE_BUILD ? 0u : 0x5FCu, 0x7FF, 0);
  TempFolder Disc("orbian-bench-bitmap");
  Disc.MakeFolder("out");
  std::vector<tBmPackBitmap> Bitmaps;
  const uint32_t Formats[4] = {GX_TF_RGBA8, GX_TF_RGB5A3, GX_TF_CMPR, GX_TF_C8};
  for (int32_t i = 0; i < 64; ++i)
    Bitmaps.push_back(Picture("b" + std::to_string(i), SIDE, Formats[i % 4], Formats[i % 4] == GX_TF_C8 ? 200 : 4096));
  std::vector<uint8_t> Package;
  if (!Write(Bitmaps, Package)) return 1;
  Disc.WriteBytes("bitmaps.ast", Package.data(), Package.size());

  HostDVDSetFolders(Disc.Path(), Disc.Path() + "/out");
  QFFile_Initialise();
  ScopedGX GX(HostGXBackendKind::Null);
  tWIIBitmap::GetAssetType();
  tQFAssetPool::CreateGroup("bench", true);

  double ReadAll = 1e30;
  int32_t Bytes = 0;
  for (int32_t r = 0; r < ROUNDS; ++r) {
    void* pData = nullptr;
    const auto Start = std::chrono::steady_clock::now();
    Bytes = QFFile_ReadAll("bitmaps.ast", XQMEM_NORMAL, &pData, 0);
    ReadAll = std::min(ReadAll, Seconds(Start));
    if (pData) tXQMem::Release(pData);
  }
  const double Package64 = LoadTime("bitmaps");
  std::printf("64 bitmaps of %d x %d, %.1f MB: load and finalise %.2f ms, QFFile_ReadAll %.2f ms, ratio %.2f "
              "(target <= 1.5)\n",
              SIDE, SIDE, Bytes / 1e6, Package64 * 1e3, ReadAll * 1e3, Package64 / ReadAll);

  tBmPackBitmap Pc = Picture("pc", FOREIGN_SIDE, GX_TF_RGBA8, 4096);
  Pc.m_ForeignTag = tWIIBitmap::TAG_PC;
  Pc.m_ForeignDepth = 32;
  Conversion("PC 32-bit 1024 x 1024", Pc, static_cast<size_t>(FOREIGN_SIDE) * FOREIGN_SIDE * 4);
  tBmPackBitmap Ps2 = Picture("ps2", FOREIGN_SIDE, GX_TF_RGBA8, 200);
  Ps2.m_ForeignTag = tWIIBitmap::TAG_PS2;
  Ps2.m_ForeignDepth = 8;
  Conversion("PS2 8-bit 1024 x 1024", Ps2, static_cast<size_t>(FOREIGN_SIDE) * FOREIGN_SIDE);
  ConversionOnly("PC 32-bit 1024 x 1024", 32, false);
  ConversionOnly("PS2 8-bit 1024 x 1024", 8, true);
  return 0;
}
