// Asset types and a fixture for tests of the asset system.
//
//   class MyTest : public AssetTest {};            // a fresh current group per test
//   TEST_F(MyTest, Releases) {
//     TestAsset* pBox = MakeTestAsset("box");      // in the test's group, count 0
//     pBox->IncRef();
//     pBox->SafeRelease();
//     PresentFrames(3);                            // as the screen module would
//     EXPECT_EQ(TestAsset::s_Live, LiveAtStart());
//   }
//
// TestAsset ('TAST') is a plain asset, TestRefAsset ('TREF') a referenceable
// one; each has the chunk types TestChunk ('TCHK'), TestChunk2 ('TCH2') and
// TestChunk3 ('TCH3'), and each reads its package records (below).
// Objects are claimed with the flagged new, as a type factory does, so the
// release rules can destroy them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetGroup.h"

// What a test asset or chunk read from a package: the data as 32-bit values
// in the file's order (the bytes after the last whole value as they stand),
// the version, whether the file was little-endian, and how often it loaded.
struct TestLoadState {
  std::vector<uint32_t> m_Words;
  std::vector<uint8_t> m_Bytes;
  int32_t m_Version = -1;
  bool m_bSwap = false;
  int32_t m_Loads = 0;
};

// Chunk loaders by chunk type, so that packages can exercise every kind of
// reader:
//   TCHK  variable size: its whole data, as TestLoadState keeps it;
//   TCH2  counted: a count word, then that many words; a read that fails
//         reports "Counted chunk cut short" through tQFAssetErr;
//   TCH3  fixed: one word and one 16-bit value.
// The chunk whose id is s_OverReadId reads s_OverRead bytes beyond its data.
class TestChunk : public tQFAsset::tChunk {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("TCHK");
  TestChunk(int32_t UniqueID, tQFAsset& rParent, tType* pType);
  ~TestChunk() override;
  tType* GetType() const override { return m_pType; }
  bool Load(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  uint32_t StartReference(tQFAsset&, tQFAsset&, uint32_t) override { return s_ReferenceMode; }
  int32_t DoGetSize() override { return 100; }
  void Reset() override { ++m_Resets; }

  int32_t m_Resets = 0;
  TestLoadState m_Load;
  // The mode every test chunk answers to StartReference (REF_FULL at first).
  static uint32_t s_ReferenceMode;
  static std::atomic<int32_t> s_Live;
  static int32_t s_OverReadId;  // -1: none
  static int32_t s_OverRead;

 private:
  tType* m_pType;
};

class TestChunk2 : public TestChunk {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("TCH2");
  using TestChunk::TestChunk;
};

class TestChunk3 : public TestChunk {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("TCH3");
  using TestChunk::TestChunk;
};

// What the test assets do with their records: StartLoad reads the asset data
// into a TestLoadState and refuses for assets of type s_RefuseType (0: none);
// EndLoad notes its error flag
// and answers s_EndLoad (false: finalised at the end of the frame);
// LoadReferenceData (referenceable assets) reads one word and answers
// s_ReferenceData.  StartLoad reads s_StartLoadExtra bytes beyond its data.
// The fixture sets the answers back to true, the rest to 0.
struct TestLoadControl {
  static int32_t s_StartLoadExtra;
  static uint32_t s_RefuseType;
  static bool s_EndLoad;
  static bool s_ReferenceData;
};

// What the test assets report of themselves.
struct TestAssetHooks {
  std::function<void(tQFAsset&)> m_OnDestroy;
  std::function<void(tQFAsset&)> m_OnFinalise;
};

class TestAsset : public tQFAsset {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("TAST");
  explicit TestAsset(const char* pName);
  ~TestAsset() override;
  tType* GetType() const override { return GetAssetType(); }
  void Finalise() override;
  int32_t DoGetSize() override { return 10; }
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  bool EndLoad(bool ErrorOccured) override;
  static tType* GetAssetType();

  TestAssetHooks m_Hooks;
  TestLoadState m_Load;
  int32_t m_EndLoads = 0;
  bool m_bEndLoadError = false;
  static std::atomic<int32_t> s_Live;
};

class TestRefAsset : public tQFAssetReferenceable {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("TREF");
  explicit TestRefAsset(const char* pName);
  ~TestRefAsset() override;
  tType* GetType() const override { return GetAssetType(); }
  bool StartReference(tQFAsset&, uint32_t) override { return s_AllowReference; }
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  bool EndLoad(bool ErrorOccured) override;
  bool LoadReferenceData(tQFAssetFile& rFile, int32_t Version) override;
  static tType* GetAssetType();

  TestAssetHooks m_Hooks;
  TestLoadState m_Load;
  int32_t m_EndLoads = 0;
  bool m_bEndLoadError = false;
  uint32_t m_ReferenceData = 0;
  int32_t m_ReferenceVersion = -1;
  static bool s_AllowReference;
  static std::atomic<int32_t> s_Live;
};

// A second plain type, so that lookups can tell types apart.
class TestOtherAsset : public TestAsset {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("TOTH");
  using TestAsset::TestAsset;
  tType* GetType() const override { return GetAssetType(); }
  static tType* GetAssetType();
};

// Registers the test types with the pool (once).
void TestAssets_Register();
// One presented frame as the screen module ends it: the finalise list is
// flushed, then the frame-swap list fires.
void PresentFrames(int32_t Count);

// A fresh group under the root, current for the test; at the end every test
// asset left in it is destroyed and the group deleted.
class AssetTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  tQFAssetGroup* Group() const { return m_pGroup; }
  // An asset made by its type's factory, in pGroup (the test's group by
  // default; null: in no group), with no reference.
  TestAsset* MakeTestAsset(const char* pName, tQFAssetGroup* pGroup = reinterpret_cast<tQFAssetGroup*>(1));
  TestRefAsset* MakeRefAsset(const char* pName, tQFAssetGroup* pGroup = reinterpret_cast<tQFAssetGroup*>(1));
  TestOtherAsset* MakeOtherAsset(const char* pName, tQFAssetGroup* pGroup = reinterpret_cast<tQFAssetGroup*>(1));
  // Adds a chunk of type ChunkType with that id.
  static tQFAsset::tChunk* AddChunk(tQFAsset& rAsset, uint32_t ChunkType, int32_t ID);
  static int32_t CountChunks(const tQFAsset& rAsset);

  int32_t LiveAtStart() const { return m_LiveAtStart; }

 private:
  tQFAsset* Place(tQFAsset* pAsset, tQFAssetGroup* pGroup);

  tQFAssetGroup* m_pGroup = nullptr;
  int32_t m_LiveAtStart = 0;
};
