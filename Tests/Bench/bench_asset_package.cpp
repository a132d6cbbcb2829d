// Package reading speed: the time to load a generated package of about 20 MB
// held mostly in chunks of 64 KiB, as a ratio to reading the same file whole
// with QFFile_ReadAll in the same run (target: at most 2), and the records
// per second of a package of 20,000 small records.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "AstPack.h"
#include "Platform/DVD.h"
#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetFile.h"
#include "QFAsset/QFAssetPool.h"
#include "QFFile/QFFile.h"
#include "Support/TempFolder.h"
#include "Support/TestAssets.h"
#include "XQMem/XQMem.h"

namespace {

constexpr int32_t CHUNK_BYTES = 64 * 1024;
constexpr int32_t ASSETS = 10;
constexpr int32_t CHUNKS_PER_ASSET = 32;  // 10 x 32 x 64 KiB = 20 MiB
constexpr int32_t SMALL_RECORDS = 20000;
constexpr int32_t ROUNDS = 5;

// A chunk that keeps its data as a texture's texels are kept: one claim of the
// data's size, read raw.
class BenchChunk : public tQFAsset::tChunk {
 public:
  // Must match the tag on the chunk lines that main writes into the package description.
  static constexpr uint32_t TypeID = QFAsset_FourCC("BDAT");
  BenchChunk(int32_t ID, tQFAsset& rParent, tType* pType) : tQFAsset::tChunk(ID, rParent), m_pType(pType) {}
  ~BenchChunk() override {
    if (m_pData) tXQMem::Release(m_pData);
  }
  tType* GetType() const override { return m_pType; }
  // Claims at least one byte, so that an empty chunk still gets a pointer and a null one can only
  // mean that the claim failed. If the read fails, the memory stays in m_pData for the destructor
  // to release.
  bool Load(tQFAssetFile& rFile, int32_t DataSize, int32_t) override {
    m_pData = tXQMem::Claim(DataSize > 0 ? DataSize : 1, XQMEM_NORMAL, __LINE__, "bench");
    return m_pData && rFile.Get8s(m_pData, DataSize);
  }

 private:
  tType* m_pType;
  void* m_pData = nullptr;
};

class BenchAsset : public tQFAsset {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("BNCH");
  using tQFAsset::tQFAsset;
  tType* GetType() const override { return GetAssetType(); }
  static tType* GetAssetType() {
    struct tChunkType : tQFAsset::tChunk::tType {
      tChunkType() : tQFAsset::tChunk::tType(BenchChunk::TypeID, "BenchChunk") {}
      tQFAsset::tChunk* DoCreate(int32_t ID, tQFAsset& rParent) override {
        return new (XQMEM_NORMAL, __LINE__, "bench") BenchChunk(ID, rParent, this);
      }
    };
    struct tAssetType : tQFAsset::tType {
      // The member m_Chunk is already constructed when this body runs, so its address can be
      // registered here.
      tAssetType() : tQFAsset::tType(BenchAsset::TypeID, "BenchAsset") { RegisterChunkType(&m_Chunk); }
      tQFAsset* DoCreate(const char* pName) override { return new (XQMEM_NORMAL, __LINE__, "bench") BenchAsset(pName); }
      tChunkType m_Chunk;
    };
    // Made on the first call and kept until the program ends, so the type pointers held by the
    // pool and by each chunk stay valid.
    static tAssetType s_Type;
    return &s_Type;
  }
};

double Seconds(std::chrono::steady_clock::time_point Since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Since).count();
}

// Builds a package from its text and writes it to the disc folder. Files named in the text are
// looked up under that folder, so they must be written first. On a build error it prints the
// message, writes nothing and returns false.
bool Write(const TempFolder& Disc, const std::string& Name, const std::string& Description) {
  std::vector<uint8_t> Bytes;
  std::string Error;
  if (!AstPack_Build(Description, Bytes, Error, Disc.Path())) {
    std::fprintf(stderr, "bench_asset_package: %s\n", Error.c_str());
    return false;
  }
  Disc.WriteBytes(Name, Bytes.data(), Bytes.size());
  return true;
}

// The best of ROUNDS loads of the package into a block, released each time.
double LoadTime(const char* pName) {
  double Best = 1e30;
  for (int32_t r = 0; r < ROUNDS; ++r) {
    tQFAssetBlock Block;
    const auto Start = std::chrono::steady_clock::now();
    if (!tQFAssetPool::Load(pName, &Block, true)) std::fprintf(stderr, "bench_asset_package: %s did not load\n", pName);
    // The clock is read before the release, so freeing the assets is not counted.
    Best = std::min(Best, Seconds(Start));
    Block.Release();
  }
  return Best;
}

}  // namespace

int main(int argc, char** argv) {
  // Skips only the timing of the small records; both packages are still built and written.
  const bool bBigOnly = argc > 1 && std::string(argv[1]) == "--big";
  TempFolder Disc("orbian-bench-package");
  Disc.MakeFolder("out");
  std::string Chunk(CHUNK_BYTES, '\0');
  // The low byte of i * 31 + 7 gives 7, 38, 69 and so on. As 31 is odd, all 256 values occur
  // before the pattern repeats.
  for (int32_t i = 0; i < CHUNK_BYTES; ++i) Chunk[static_cast<size_t>(i)] = static_cast<char>(i * 31 + 7);
  Disc.Write("chunk.bin", Chunk);

  std::string Big = "set QFAS\n";
  for (int32_t a = 0; a < ASSETS; ++a) {
    Big += "asset BNCH \"big" + std::to_string(a) + "\"\n  u32 1 2 3 4\n";
    // Each chunk takes its data from the same 64 KiB file, so the 320 chunks need only one source
    // file. The ids start again at 0 in each asset.
    for (int32_t c = 0; c < CHUNKS_PER_ASSET; ++c) Big += "  chunk BDAT id=" + std::to_string(c) + "\n  file \"chunk.bin\"\n";
  }
  std::string Small = "set QFAS\n";
  // Each record holds a single 32-bit value, so the time goes on handling records and names rather
  // than on copying data.
  for (int32_t r = 0; r < SMALL_RECORDS; ++r) Small += "asset TAST \"r" + std::to_string(r) + "\"\n  u32 " + std::to_string(r) + "\n";
  if (!Write(Disc, "big.ast", Big) || !Write(Disc, "small.ast", Small)) return 1;

  // From here the order matters: the folders are set before the file layer starts, and the asset
  // types are registered before the first load has to create them.
  HostDVDSetFolders(Disc.Path(), Disc.Path() + "/out");
  QFFile_Initialise();
  TestAssets_Register();
  tQFAssetPool::RegisterAssetType(*BenchAsset::GetAssetType());
  tQFAssetPool::CreateGroup("bench", true);

  double ReadAll = 1e30;
  int32_t Bytes = 0;
  for (int32_t r = 0; r < ROUNDS; ++r) {
    void* pData = nullptr;
    const auto Start = std::chrono::steady_clock::now();
    // The file layer is given the full file name, while the pool is given "big" without its
    // extension; both read the same package.
    Bytes = QFFile_ReadAll("big.ast", XQMEM_NORMAL, &pData, 0);
    ReadAll = std::min(ReadAll, Seconds(Start));
    if (pData) tXQMem::Release(pData);
  }
  const double Package = LoadTime("big");
  // Megabytes here are millions of bytes, so the 20 MiB of chunk data alone shows as about 21.0.
  std::printf("package of %.1f MB in 64 KiB chunks: load %.2f ms, QFFile_ReadAll %.2f ms, ratio %.2f (target <= 2)\n",
              Bytes / 1e6, Package * 1e3, ReadAll * 1e3, Package / ReadAll);
  if (bBigOnly) return 0;
  const double Records = LoadTime("small");
  // The time is in seconds, so a load of 10 ms would print as 2,000,000 records per second.
  std::printf("package of %d small records: %.2f ms, %.0f records per second\n", SMALL_RECORDS, Records * 1e3,
              SMALL_RECORDS / Records);
  return 0;
}
