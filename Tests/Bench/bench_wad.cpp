// Archives against the host's own calls and zlib, measured in the same run:
//   1. reading every stored entry of a 128 MiB archive (entries of 64 KiB to
//      1 MiB) in archive order with QFFile_Open and QFFile_ReadBytes, against
//      read() of the whole archive file (target: at least half its rate);
//   2. opening and reading 2,000 entries of 4 KiB, against open, read and
//      close of the same bytes as loose files (target: at least its rate);
//   3. GT decompression of a generated mixed corpus (text-like, tabular and
//      picture-like data), against zlib's uncompress of the same corpus
//      packed at level 6 (target: at least its output rate).
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "GTCompressor.h"
#include "Platform/ByteOrder.h"
#include "Platform/DVD.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFCompress.h"
#include "QFFile/QFFile.h"
#include "QFFile/WadFileSystem.h"
#include "Support/TempFolder.h"
#include "WadWriter.h"
#include "XQMem/XQMem.h"
#include "XQMem/Shared/XQMemHeap.h"

namespace {

using Clock = std::chrono::steady_clock;

void QuietPrint(const char*) {}

// Wall-clock time on a steady clock, so time spent waiting on the disc counts as well as processor
// time.
double Seconds(Clock::time_point Start) { return std::chrono::duration<double>(Clock::now() - Start).count(); }

// Both rates must be in the same unit, higher being better. The result passes when Rate /
// Reference is at least Target: 600 against 1,000 gives 0.60, which meets 0.50 but not 1.00. A
// missed target is only printed; the exit code stays 0.
void Report(const char* pWhat, double Rate, double Reference, const char* pUnit, double Target) {
  const double Ratio = Rate / Reference;
  std::printf("%-44s %10.1f %s/s   reference %10.1f %s/s   ratio %.2f (target %.2f) %s\n", pWhat, Rate, pUnit,
              Reference, pUnit, Ratio, Target, Ratio >= Target ? "met" : "NOT MET");
}

// Seeded bytes, the same on every run and, through the little-endian store, on every host. Only
// whole words are filled: with Size 10 the loop writes at 0 and 4 and stops at 8, so the last two
// bytes stay zero.
std::vector<uint8_t> Noise(size_t Size, uint32_t Seed) {
  std::vector<uint8_t> b(Size);
  std::mt19937 Rng(Seed);
  for (size_t i = 0; i + 4 <= Size; i += 4) {
    ByteOrder_StoreLE32(&b[i], static_cast<uint32_t>(Rng()));
  }
  return b;
}

// The corpus of part 3: prose from a small vocabulary, rows of a table, and
// a picture of smooth gradients with a little noise (RGBA).
std::vector<uint8_t> MixedCorpus() {
  // A fixed seed with plain remainders, so each run packs the same text and the ratios of two runs
  // can be compared.
  std::mt19937 Rng(7);
  std::string Out;
  static const char* const kWords[] = {"the",     "quiz",   "family", "question", "answer", "round",  "team",
                                       "planet",  "score",  "which",  "of",       "these",  "is",     "largest",
                                       "river",   "player", "points", "correct",  "time",   "bonus",  "music",
                                       "history", "science", "sport",  "and",      "a",      "in",     "capital"};
  // The size is tested between sentences only, so the prose ends a little past 3 MiB.
  while (Out.size() < (3u << 20)) {
    const int Sentence = 4 + static_cast<int>(Rng() % 12);
    for (int w = 0; w < Sentence; ++w) {
      Out += kWords[Rng() % (sizeof(kWords) / sizeof(kWords[0]))];
      Out += w + 1 < Sentence ? ' ' : '.';
    }
    // Three sentences in four are followed by a space, the fourth on average by a line break.
    Out += Rng() % 4 ? " " : "\n";
  }
  char Row[128];
  // The limit covers the prose too, so the table adds about 3 MiB. The 28 is the number of words
  // in kWords and must follow it if the list changes. Row 30, for example, has "family" (30 % 28 =
  // 2), 37.50 and the letter C.
  for (int r = 0; Out.size() < (6u << 20); ++r) {
    std::snprintf(Row, sizeof(Row), "%6d;%-12s;%8.2f;%5d;%c\n", r, kWords[r % 28], (r % 977) * 1.25,
                  static_cast<int>(Rng() % 1000), "ABCD"[r % 4]);
    Out += Row;
  }
  std::vector<uint8_t> Bytes(Out.begin(), Out.end());
  const int W = 1024, H = 768;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      // One noise value from -2 to 2 is shared by the three colour channels of a pixel. At x = 512
      // the red is 512 * 255 / 1024 = 127 before noise, so 125 to 129 after it. The picture adds
      // 1024 * 768 * 4 bytes, exactly 3 MiB.
      const int n = static_cast<int>(Rng() % 5) - 2;
      Bytes.push_back(static_cast<uint8_t>(std::clamp(x * 255 / W + n, 0, 255)));
      Bytes.push_back(static_cast<uint8_t>(std::clamp(y * 255 / H + n, 0, 255)));
      Bytes.push_back(static_cast<uint8_t>(std::clamp(128 + static_cast<int>(60 * std::sin(x * 0.02 + y * 0.03)) + n,
                                                      0, 255)));
      Bytes.push_back(255);
    }
  }
  return Bytes;
}

// Reads the file in pieces of Buffer's size, each overwriting the last, as only the byte count
// matters. Buffer must not be empty, or the first read ends the loop. When the file can't be
// opened, Total keeps its old value.
bool ReadHostWhole(const std::string& Path, std::vector<uint8_t>& Buffer, size_t& Total) {
  const int fd = open(Path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  Total = 0;
  for (ssize_t n; (n = read(fd, Buffer.data(), Buffer.size())) > 0;) Total += static_cast<size_t>(n);
  close(fd);
  return true;
}

}  // namespace

int main() {
  QFDebug_SetPrintHook(QuietPrint);  // the development build prints every open
  // The heap's fill of claimed and released blocks is a debugging aid that
  // the shipped game would not pay for in its measurements either.
  for (int32_t Heap : {0x10, 0x20})
    tXQMem::SetDebugFeatures(0, tXQMem_Flags::CLEAR_CLAIM | tXQMem_Flags::CLEAR_RELEASE, Heap);
  TempFolder Disc("orbian-bench-wad");
  TempFolder Loose("orbian-bench-loose");

  // Large stored entries.
  wad::Folder Big;
  std::mt19937 Rng(3);
  size_t BigTotal = 0;
  std::vector<std::string> BigNames;
  for (int i = 0; BigTotal < (128u << 20); ++i) {
    // The + 1 makes the range inclusive: 64 KiB up to exactly 1 MiB.
    size_t Size = (64u << 10) + Rng() % ((1u << 20) - (64u << 10) + 1);
    // The last entry is cut to what is left of 128 MiB, but not below 64 KiB. With 20 KiB left it
    // is still 64 KiB, and the total ends 44 KiB over.
    if (BigTotal + Size > (128u << 20)) Size = std::max<size_t>((128u << 20) - BigTotal, 64u << 10);
    char Name[64];
    std::snprintf(Name, sizeof(Name), "Data/Part%02d/Entry_%04d.bin", i / 100, i);
    Big.Add(Name, Noise(Size, static_cast<uint32_t>(i)));
    BigTotal += Size;
  }
  wad::Options Stored;
  Stored.m_Compress = wad::Compression::None;
  wad::Layout BigLayout;
  std::string Error;
  if (!wad::WriteArchive(Big, Stored, Disc / "big.wad", &BigLayout, Error)) {
    std::fprintf(stderr, "bench_wad: %s\n", Error.c_str());
    return 1;
  }
  // The archive is on disc now, and the rest needs only BigLayout and BigTotal, so the source
  // entries are dropped.
  Big = wad::Folder();

  // Small entries, and the same bytes as loose files.
  wad::Folder Small;
  std::vector<std::string> SmallNames;
  for (int i = 0; i < 2000; ++i) {
    char Name[64];
    std::snprintf(Name, sizeof(Name), "Small/F%02d/Item_%04d.dat", i / 100, i);
    std::vector<uint8_t> Data = Noise(4096, 1000u + static_cast<uint32_t>(i));
    // The loose copy has to be written first, because the next line moves Data away.
    Loose.WriteBytes(Name, Data.data(), Data.size());
    Small.Add(Name, std::move(Data));
  }
  wad::Layout SmallLayout;
  if (!wad::WriteArchive(Small, Stored, Disc / "small.wad", &SmallLayout, Error)) {
    std::fprintf(stderr, "bench_wad: %s\n", Error.c_str());
    return 1;
  }

  // The folder is set before the mounts, which name the archives relative to it.
  HostDVDSetFolders(Disc.Path(), "");
  QFFile_Initialise();
  tWadFileSystem* pBig = tWadFileSystem::Mount("big.wad");
  tWadFileSystem* pSmall = tWadFileSystem::Mount("small.wad");
  if (!pBig || !pSmall) {
    std::fprintf(stderr, "bench_wad: the archives do not mount\n");
    return 1;
  }

  // 1 MiB is the largest entry size, so every entry fits in one read; the host's reads use the
  // same piece size.
  std::vector<uint8_t> Buffer(1u << 20);
  constexpr int kRounds = 3;
  {
    size_t Total = 0;
    ReadHostWhole(Disc / "big.wad", Buffer, Total);  // warm the page cache
    // Start values above any real time. The best round is kept, being the one least disturbed by
    // other work.
    double Best = 1e9, BestRef = 1e9;
    size_t EngineBytes = 0;
    for (int r = 0; r < kRounds; ++r) {
      Clock::time_point Start = Clock::now();
      ReadHostWhole(Disc / "big.wad", Buffer, Total);
      BestRef = std::min(BestRef, Seconds(Start));
      Start = Clock::now();
      // Reset each round, so that the check after the loop compares a single round with BigTotal.
      EngineBytes = 0;
      for (const wad::EntryLayout& e : BigLayout.m_Entries) {
        const uint32_t File = QFFile_Open(e.m_Path.c_str());
        const int32_t Size = QFFile_GetSize(File);
        EngineBytes += static_cast<size_t>(QFFile_ReadBytes(File, Buffer.data(), Size));
        QFFile_Close(File);
      }
      Best = std::min(Best, Seconds(Start));
    }
    if (EngineBytes != BigTotal) std::fprintf(stderr, "bench_wad: read %zu of %zu bytes\n", EngineBytes, BigTotal);
    // Each side is divided by its own byte count: the entries' contents for the engine, the whole
    // archive file for the host.
    Report("1. stored entries in archive order", EngineBytes / Best / 1048576.0, Total / BestRef / 1048576.0, "MiB",
           0.5);
  }

  {
    double Best = 1e9, BestRef = 1e9;
    size_t Count = 0;
    for (int r = 0; r < kRounds; ++r) {
      Clock::time_point Start = Clock::now();
      for (const wad::EntryLayout& e : SmallLayout.m_Entries) {
        const int fd = open((Loose / e.m_Path).c_str(), O_RDONLY);
        // Count takes in the full reads of both sides, the loose files here and the archive's
        // entries below.
        if (fd >= 0 && read(fd, Buffer.data(), 4096) == 4096) ++Count;
        if (fd >= 0) close(fd);
      }
      BestRef = std::min(BestRef, Seconds(Start));
      Start = Clock::now();
      for (const wad::EntryLayout& e : SmallLayout.m_Entries) {
        const uint32_t File = QFFile_Open(e.m_Path.c_str());
        if (QFFile_ReadBytes(File, Buffer.data(), 4096) == 4096) ++Count;
        QFFile_Close(File);
      }
      Best = std::min(Best, Seconds(Start));
    }
    // Two sides over three rounds: 2,000 entries should give 12,000 full reads.
    if (Count != 2u * kRounds * SmallLayout.m_Entries.size()) std::fprintf(stderr, "bench_wad: short small reads\n");
    const double n = static_cast<double>(SmallLayout.m_Entries.size());
    Report("2. 4 KiB entries opened and read", n / Best, n / BestRef, "files", 1.0);
  }

  {
    const std::vector<uint8_t> Corpus = MixedCorpus();
    const std::vector<uint8_t> Packed = wad::GTCompress(Corpus.data(), Corpus.size());
    // ZSize goes in as the room available, the worst case for this input, and comes back as the
    // packed size, to which the vector is then cut.
    uLongf ZSize = compressBound(static_cast<uLong>(Corpus.size()));
    std::vector<uint8_t> Zipped(ZSize);
    compress2(Zipped.data(), &ZSize, Corpus.data(), static_cast<uLong>(Corpus.size()), 6);
    Zipped.resize(ZSize);
    std::vector<uint8_t> Out(Corpus.size());
    double Best = 1e9, BestRef = 1e9;
    bool bSame = true;
    for (int r = 0; r < kRounds + 2; ++r) {
      Clock::time_point Start = Clock::now();
      // uncompress overwrites OutSize with the bytes produced, so the capacity is set again every
      // round.
      uLongf OutSize = static_cast<uLongf>(Out.size());
      uncompress(Out.data(), &OutSize, Zipped.data(), static_cast<uLong>(Zipped.size()));
      BestRef = std::min(BestRef, Seconds(Start));
      bSame = bSame && OutSize == Corpus.size();
      Start = Clock::now();
      const int32_t Got = QFCompress_Decompress(Packed.data(), Out.data(), static_cast<int32_t>(Packed.size()),
                                                Compress_GT, static_cast<int32_t>(Out.size()), nullptr);
      Best = std::min(Best, Seconds(Start));
      // The comparison with the corpus comes after the time is taken and doesn't count towards it.
      bSame = bSame && Got == static_cast<int32_t>(Corpus.size()) && Out == Corpus;
    }
    if (!bSame) std::fprintf(stderr, "bench_wad: the corpus did not come back whole\n");
    std::printf("   corpus %.1f MiB: GT %.1f MiB (%.0f%%), zlib level 6 %.1f MiB (%.0f%%)\n", Corpus.size() / 1048576.0,
                Packed.size() / 1048576.0, 100.0 * Packed.size() / Corpus.size(), Zipped.size() / 1048576.0,
                100.0 * Zipped.size() / Corpus.size());
    // Both rates use the unpacked size, so a format that packs tighter gains or loses nothing by
    // it.
    const double MiB = Corpus.size() / 1048576.0;
    Report("3. GT decompression (output)", MiB / Best, MiB / BestRef, "MiB", 1.0);
  }
  QFDelete(pSmall);
  QFDelete(pBig);
  return 0;
}
