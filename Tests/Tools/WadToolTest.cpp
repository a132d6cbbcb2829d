// wadtool: a tree of 1,000 files (0 bytes to 4 MiB) packed in both orders and versions, checked
// with verify through the engine's reader, listed with list; a changed tree
// is reported.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <random>
#include <string>
#include <vector>

#include "Support/TempFolder.h"
#include "TestPaths.h"

namespace {

const std::string kTool = ORBIAN_TEST_TOOLS_DIR "/wadtool";

// Under the sanitizers every claim of the engine's heap re-marks the free
// part of its arena, so each entry verified costs milliseconds: the tree is
// a quarter of the size there, with the same kinds of files.
#if defined(ORBIAN_ASAN) && ORBIAN_ASAN
constexpr int kFiles = 250;
#else
constexpr int kFiles = 1000;
#endif

// Runs a command; its standard output (with standard error) in Out.
int RunTool(const std::string& Command, std::string& Out) {
  Out.clear();
  FILE* p = popen((Command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char Buffer[4096];
  size_t n;
  while ((n = std::fread(Buffer, 1, sizeof(Buffer), p)) > 0) Out.append(Buffer, n);
  const int Status = pclose(p);
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

// 1,000 files in nested folders: most small, some medium, a few large (one
// of exactly 4 MiB); text-like, repetitive and random contents.
std::vector<std::pair<std::string, size_t>> MakeTree(const TempFolder& Folder) {
  std::vector<std::pair<std::string, size_t>> Files;
  std::mt19937 Rng(99);
  std::string Contents;
  for (int i = 0; i < kFiles; ++i) {
    size_t Size;
    if (i == 0) {
      Size = 0;
    } else if (i == 1) {
      Size = 4u << 20;
    } else if (i % 250 == 2) {
      Size = (1u << 20) + Rng() % (2u << 20);
    } else if (i % 50 == 3) {
      Size = 16384 + Rng() % 200000;
    } else {
      Size = Rng() % 3000;
    }
    Contents.resize(Size);
    const int Kind = i % 3;
    for (size_t b = 0; b < Size; ++b) {
      if (Kind == 0) {
        Contents[b] = "the quick brown fox jumps over the lazy dog\n"[(b * 7 / 5 + i) % 44];
      } else if (Kind == 1) {
        Contents[b] = static_cast<char>((b / 4 % 16) * (i % 7 + 1));
      } else {
        Contents[b] = static_cast<char>(Rng());
      }
    }
    std::string Path = "d" + std::to_string(i % 7) + "/";
    if (i % 3) Path += "sub" + std::to_string(i % 5) + "/";
    if (i % 11 == 0) Path += "Deep/er/still/";
    Path += "File_" + std::to_string(i) + (Kind == 2 ? ".bin" : ".txt");
    Folder.WriteBytes(Path, Contents.data(), Contents.size());
    Files.emplace_back(Path, Size);
  }
  return Files;
}

TEST(WadTool, PackThenVerifyInBothOrdersAndVersions) {
  TempFolder Work("orbian-wadtool");
  TempFolder Tree("orbian-wadtool-tree");
  const std::vector<std::pair<std::string, size_t>> Files = MakeTree(Tree);
  const char* Variants[][2] = {{"big", "0x100"}, {"big", "0x101"}, {"little", "0x100"}, {"little", "0x101"}};
  std::string Out;
  for (const auto& v : Variants) {
    SCOPED_TRACE(std::string(v[0]) + " " + v[1]);
    const std::string Archive = Work / (std::string(v[0]) + v[1] + ".wad");
    ASSERT_EQ(RunTool(kTool + " pack --order " + v[0] + " --version " + v[1] + " --compress auto " + Tree.Path() + " " +
                      Archive,
                  Out),
              0)
        << Out;
    EXPECT_EQ(RunTool(kTool + " verify " + Archive + " " + Tree.Path(), Out), 0) << Out;
    EXPECT_NE(Out.find(std::to_string(kFiles) + " entries, 0 differences"), std::string::npos) << Out;
  }

  // list: the header, then one line per entry with both sizes, the offset and
  // how it is stored.
  ASSERT_EQ(RunTool(kTool + " list " + (Work / "little0x101.wad"), Out), 0) << Out;
  EXPECT_NE(Out.find("little-endian, version 0x101"), std::string::npos) << Out.substr(0, 200);
  EXPECT_NE(Out.find(std::to_string(kFiles) + " entries"), std::string::npos);
  int Listed = 0, Packed = 0;
  for (const auto& f : Files) {
    const size_t At = Out.find(" " + f.first + "\n");
    if (At == std::string::npos) continue;
    ++Listed;
    const size_t LineStart = Out.rfind('\n', At) + 1;
    const std::string Line = Out.substr(LineStart, At - LineStart);
    long long Size = -1, Stored = -1, Offset = -1;
    char How[16] = {};
    ASSERT_EQ(std::sscanf(Line.c_str(), "%lld %lld %lld %15s", &Size, &Stored, &Offset, How), 4) << Line;
    EXPECT_EQ(Size, static_cast<long long>(f.second)) << f.first;
    if (std::string(How) == "GT") {
      ++Packed;
      EXPECT_LT(Stored, Size) << f.first;  // auto keeps only what packs smaller
    } else {
      EXPECT_EQ(Stored, Size) << f.first;
    }
  }
  EXPECT_EQ(Listed, kFiles);
  EXPECT_GT(Packed, kFiles * 3 / 10);

  // A changed file, a missing one and an extra one are each reported.
  Tree.Write("d1/sub1/File_1.txt", "changed");
  ASSERT_EQ(std::remove((Tree / "d0/Deep/er/still/File_0.txt").c_str()), 0);
  Tree.Write("extra.txt", "extra");
  EXPECT_EQ(RunTool(kTool + " verify " + (Work / "big0x100.wad") + " " + Tree.Path(), Out), 1) << Out;
  EXPECT_NE(Out.find("d1/sub1/File_1.txt: size differs"), std::string::npos) << Out;
  EXPECT_NE(Out.find("d0/Deep/er/still/File_0.txt: not in the folder"), std::string::npos) << Out;
  EXPECT_NE(Out.find("extra.txt: not in the archive"), std::string::npos) << Out;
  EXPECT_NE(Out.find("3 differences"), std::string::npos) << Out;

  // Not an archive.
  EXPECT_EQ(RunTool(kTool + " list " + (Tree / "extra.txt"), Out), 1);
  EXPECT_NE(Out.find("not a readable archive"), std::string::npos) << Out;
}

}  // namespace
