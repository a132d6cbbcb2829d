// Asset types and the fixture for tests of the asset system.
#include "Support/TestAssets.h"

#include <cstdio>
#include <new>

#include "QFAsset/QFAssetFile.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "QFCallBack/QFCallBack.h"
#include "XQMem/XQMem.h"

namespace {

// Supplies asset and chunk types whose loading and destruction can be steered and observed, and
// the fixture that gives each test its own group. The type objects create assets and chunks
// through DoCreate; StartLoad, Load and EndLoad then record what they were given in the object
// itself. Static switches decide what those methods answer, and AssetTest::SetUp puts them back so
// that one test's settings do not reach the next. Constructors and destructors keep the s_Live
// counts, which let a test check that everything it made is gone.
template <class C>
class TestChunkType : public tQFAsset::tChunk::tType {
 public:
  explicit TestChunkType(const char* pName) : tQFAsset::tChunk::tType(C::TypeID, pName) {}
  // The chunk keeps a pointer to this type object, which must therefore outlive it. The type
  // objects sit inside the static asset types, so they last until program exit.
  tQFAsset::tChunk* DoCreate(int32_t LocalID, tQFAsset& rParent) override {
    return new (XQMEM_NORMAL, __LINE__, "TestChunk") C(LocalID, rParent, this);
  }
};

// Each asset type owns and registers its own three chunk type objects, so two asset types share
// chunk type IDs but not the objects. Registration waits for the constructor body, when the
// members exist.
template <class A>
class TestAssetType : public tQFAsset::tType {
 public:
  explicit TestAssetType(const char* pName)
      : tQFAsset::tType(A::TypeID, pName), m_Chunk("TestChunk"), m_Chunk2("TestChunk2"), m_Chunk3("TestChunk3") {
    RegisterChunkType(&m_Chunk);
    RegisterChunkType(&m_Chunk2);
    RegisterChunkType(&m_Chunk3);
  }
  tQFAsset* DoCreate(const char* pName) override { return new (XQMEM_NORMAL, __LINE__, "TestAsset") A(pName); }

 private:
  TestChunkType<TestChunk> m_Chunk;
  TestChunkType<TestChunk2> m_Chunk2;
  TestChunkType<TestChunk3> m_Chunk3;
};

// Reads Bytes bytes as whole 32-bit values, then the rest as bytes.
bool ReadTestData(tQFAssetFile& rFile, int32_t Bytes, int32_t Version, TestLoadState& rState) {
  // Ten bytes give two words and two trailing bytes; a size of zero or less gives none. The
  // vectors are sized first because the reads fill them in place.
  rState.m_Words.assign(static_cast<size_t>(Bytes > 0 ? Bytes / 4 : 0), 0);
  rState.m_Bytes.assign(static_cast<size_t>(Bytes > 0 ? Bytes % 4 : 0), 0);
  rState.m_Version = Version;
  rState.m_bSwap = rFile.GetSwap();
  // Counted before the read, so a load that fails counts too.
  ++rState.m_Loads;
  return rFile.Get32s(rState.m_Words.data(), static_cast<int32_t>(rState.m_Words.size())) &&
         rFile.Get8s(rState.m_Bytes.data(), static_cast<int32_t>(rState.m_Bytes.size()));
}

// Reads up to 64 further bytes and drops both them and the result, so that a test can make a
// reader run past its record.
void ReadExtra(tQFAssetFile& rFile, int32_t Bytes) {
  uint8_t Ignored[64];
  if (Bytes > 0) rFile.Get8s(Ignored, Bytes < 64 ? Bytes : 64);
}

}  // namespace

uint32_t TestChunk::s_ReferenceMode = tQFAsset::tChunk::REF_FULL;
std::atomic<int32_t> TestChunk::s_Live{0};
// Counts TestOtherAsset objects as well, since that class uses TestAsset's constructor and
// destructor.
std::atomic<int32_t> TestAsset::s_Live{0};
std::atomic<int32_t> TestRefAsset::s_Live{0};
bool TestRefAsset::s_AllowReference = true;
int32_t TestChunk::s_OverReadId = -1;
int32_t TestChunk::s_OverRead = 0;
int32_t TestLoadControl::s_StartLoadExtra = 0;
uint32_t TestLoadControl::s_RefuseType = 0;
bool TestLoadControl::s_EndLoad = true;
bool TestLoadControl::s_ReferenceData = true;

TestChunk::TestChunk(int32_t UniqueID, tQFAsset& rParent, tType* pType)
    : tQFAsset::tChunk(UniqueID, rParent), m_pType(pType) {
  ++s_Live;
}
TestChunk::~TestChunk() { --s_Live; }

// TestChunk2 and TestChunk3 inherit this method, so the type object the chunk was made with, not
// its class, selects the layout to read.
bool TestChunk::Load(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  const int32_t Extra = GetUniqueID() == s_OverReadId ? s_OverRead : 0;
  bool bOk;
  switch (m_pType->GetID()) {
    case TestChunk2::TypeID: {
      uint32_t Count = 0;
      m_Load.m_Version = Version;
      m_Load.m_bSwap = rFile.GetSwap();
      ++m_Load.m_Loads;
      // The limit of 65536 words is checked before the vector is sized, so a garbled count cannot
      // ask for a huge allocation. A count above it is reported like a short read.
      bOk = rFile.Get32(&Count) && Count <= 0x10000;
      if (bOk) {
        m_Load.m_Words.assign(Count, 0);
        bOk = rFile.Get32s(m_Load.m_Words.data(), static_cast<int32_t>(Count));
      }
      if (!bOk) tQFAssetErr::Set("Counted chunk cut short");
      break;
    }
    case TestChunk3::TypeID: {
      uint32_t Word = 0;
      uint16_t Half = 0;
      bOk = rFile.Get32(&Word) && rFile.Get16(&Half);
      // The 16-bit value is widened into a second word, so a test finds both values in m_Words.
      m_Load.m_Words = {Word, Half};
      m_Load.m_Version = Version;
      ++m_Load.m_Loads;
      break;
    }
    default:
      bOk = ReadTestData(rFile, DataSize, Version, m_Load);
      break;
  }
  // Comes after the chunk's own data and has no effect on the result.
  ReadExtra(rFile, Extra);
  return bOk;
}

TestAsset::TestAsset(const char* pName) : tQFAsset(pName) { ++s_Live; }
TestAsset::~TestAsset() {
  --s_Live;
  // A TestOtherAsset has already lost its derived part here, so virtual calls made by the hook see
  // a plain TestAsset. The live count has already dropped.
  if (m_Hooks.m_OnDestroy) m_Hooks.m_OnDestroy(*this);
}
void TestAsset::Finalise() {
  // The base goes first, so the hook sees the asset after its finalising.
  tQFAsset::Finalise();
  if (m_Hooks.m_OnFinalise) m_Hooks.m_OnFinalise(*this);
}
bool TestAsset::StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  ReadTestData(rFile, DataSize, Version, m_Load);
  ReadExtra(rFile, TestLoadControl::s_StartLoadExtra);
  // Only s_RefuseType decides the answer, not the outcome of the read. As the read comes first, a
  // refused asset still shows in m_Load what it was given.
  return GetTypeID() != TestLoadControl::s_RefuseType;
}
bool TestAsset::EndLoad(bool ErrorOccured) {
  ++m_EndLoads;
  m_bEndLoadError = ErrorOccured;
  return TestLoadControl::s_EndLoad;
}
tQFAsset::tType* TestAsset::GetAssetType() {
  // Built on the first call and the same object from then on, so the factory methods and the pool
  // work with one type.
  static TestAssetType<TestAsset> s_Type("TestAsset");
  return &s_Type;
}

tQFAsset::tType* TestOtherAsset::GetAssetType() {
  // A separate type object with its own TypeID; without this override the class would report
  // itself as TestAsset.
  static TestAssetType<TestOtherAsset> s_Type("TestOtherAsset");
  return &s_Type;
}

TestRefAsset::TestRefAsset(const char* pName) : tQFAssetReferenceable(pName) { ++s_Live; }
TestRefAsset::~TestRefAsset() {
  --s_Live;
  if (m_Hooks.m_OnDestroy) m_Hooks.m_OnDestroy(*this);
}
bool TestRefAsset::StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  ReadTestData(rFile, DataSize, Version, m_Load);
  ReadExtra(rFile, TestLoadControl::s_StartLoadExtra);
  return GetTypeID() != TestLoadControl::s_RefuseType;
}
bool TestRefAsset::EndLoad(bool ErrorOccured) {
  ++m_EndLoads;
  m_bEndLoadError = ErrorOccured;
  return TestLoadControl::s_EndLoad;
}
bool TestRefAsset::LoadReferenceData(tQFAssetFile& rFile, int32_t Version) {
  m_ReferenceVersion = Version;
  rFile.Get32(&m_ReferenceData);
  // The switch alone decides the answer; the version and word are kept for the test to inspect.
  return TestLoadControl::s_ReferenceData;
}
tQFAsset::tType* TestRefAsset::GetAssetType() {
  static TestAssetType<TestRefAsset> s_Type("TestRefAsset");
  return &s_Type;
}

void TestAssets_Register() {
  tQFAssetPool::RegisterAssetType(*TestAsset::GetAssetType());
  tQFAssetPool::RegisterAssetType(*TestRefAsset::GetAssetType());
  tQFAssetPool::RegisterAssetType(*TestOtherAsset::GetAssetType());
}

void PresentFrames(int32_t Count) {
  for (int32_t i = 0; i < Count; ++i) {
    tQFAsset::FlushFinaliseList();
    g_QFCB_FrameSwap.CallFns(nullptr);
  }
}

void AssetTest::SetUp() {
  TestAssets_Register();
  // Counts over the whole run, so each test's group gets a new name: test1, test2 and so on.
  static int32_t s_Counter = 0;
  char Name[32];
  std::snprintf(Name, sizeof(Name), "test%d", ++s_Counter);
  m_pGroup = tQFAssetPool::GetRoot()->CreateGroup(tQFAssetName(Name), false, false);
  ASSERT_NE(m_pGroup, nullptr);
  tQFAssetPool::SetGroup(m_pGroup);
  // A baseline for tests to compare with, so objects that were alive before the test do not upset
  // its checks. Chunks are not included.
  m_LiveAtStart = TestAsset::s_Live + TestRefAsset::s_Live;
  TestChunk::s_ReferenceMode = tQFAsset::tChunk::REF_FULL;
  TestRefAsset::s_AllowReference = true;
  TestChunk::s_OverReadId = -1;
  TestChunk::s_OverRead = 0;
  TestLoadControl::s_StartLoadExtra = 0;
  TestLoadControl::s_RefuseType = 0;
  TestLoadControl::s_EndLoad = true;
  TestLoadControl::s_ReferenceData = true;
}

void AssetTest::TearDown() {
  PresentFrames(3);  // empties the safe-release ring
  // The test's group is deleted below, so it must not stay current.
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  // Destroying one asset may release others, so look again after each.
  for (;;) {
    tQFAssetIteratorBase Assets(tQFAssetPool::GetRoot(), true);
    tQFAsset* pAsset = nullptr;
    while (tQFAsset* p = Assets.GetNext()) {
      // Assets of other types are left alone. TestOtherAsset needs its own comparison because it
      // reports its own TypeID, although it derives from TestAsset.
      if (p->GetTypeID() == TestAsset::TypeID || p->GetTypeID() == TestRefAsset::TypeID ||
          p->GetTypeID() == TestOtherAsset::TypeID) {
        pAsset = p;
        break;
      }
    }
    if (!pAsset) break;
    QFDelete(pAsset);
  }
  for (tQFAssetGroup* p = tQFAssetPool::GetRoot()->GetChild(); p;) {
    // Read before the delete, as p cannot be used afterwards. The loop takes every child of the
    // root, so groups the test made there itself go too.
    tQFAssetGroup* pNext = p->GetNext();
    p->Delete(false);
    p = pNext;
  }
}

tQFAsset* AssetTest::Place(tQFAsset* pAsset, tQFAssetGroup* pGroup) {
  // The value 1 marks "the test's group", because a default argument cannot name the member
  // m_pGroup. Null stays free to mean no group at all.
  if (pGroup == reinterpret_cast<tQFAssetGroup*>(1)) pGroup = m_pGroup;
  if (pAsset && pGroup) pGroup->InsertAsset(*pAsset);
  return pAsset;
}

TestAsset* AssetTest::MakeTestAsset(const char* pName, tQFAssetGroup* pGroup) {
  // The cast holds because this type's own factory made the object.
  return static_cast<TestAsset*>(Place(TestAsset::GetAssetType()->DoCreate(pName), pGroup));
}

TestRefAsset* AssetTest::MakeRefAsset(const char* pName, tQFAssetGroup* pGroup) {
  return static_cast<TestRefAsset*>(Place(TestRefAsset::GetAssetType()->DoCreate(pName), pGroup));
}

TestOtherAsset* AssetTest::MakeOtherAsset(const char* pName, tQFAssetGroup* pGroup) {
  return static_cast<TestOtherAsset*>(Place(TestOtherAsset::GetAssetType()->DoCreate(pName), pGroup));
}

tQFAsset::tChunk* AssetTest::AddChunk(tQFAsset& rAsset, uint32_t ChunkType, int32_t ID) {
  return rAsset.CreateChunk(ChunkType, ID);
}

int32_t AssetTest::CountChunks(const tQFAsset& rAsset) {
  int32_t Count = 0;
  for (tQFAsset::tChunk* p = rAsset.GetChunks(); p; p = p->Next()) ++Count;
  return Count;
}
