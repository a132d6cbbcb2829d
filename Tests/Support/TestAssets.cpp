// Asset types and the fixture for tests of the asset system.
#include "Support/TestAssets.h"

#include <cstdio>
#include <new>

#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "QFCallBack/QFCallBack.h"
#include "XQMem/XQMem.h"

namespace {

constexpr int32_t kClaim = static_cast<int32_t>(0x80000000u);

template <class C>
class TestChunkType : public tQFAsset::tChunk::tType {
 public:
  explicit TestChunkType(const char* pName) : tQFAsset::tChunk::tType(C::TypeID, pName) {}
  tQFAsset::tChunk* DoCreate(int32_t LocalID, tQFAsset& rParent) override {
    return new (kClaim, __LINE__, "TestChunk") C(LocalID, rParent, this);
  }
};

template <class A>
class TestAssetType : public tQFAsset::tType {
 public:
  explicit TestAssetType(const char* pName)
      : tQFAsset::tType(A::TypeID, pName), m_Chunk("TestChunk"), m_Chunk2("TestChunk2") {
    RegisterChunkType(&m_Chunk);
    RegisterChunkType(&m_Chunk2);
  }
  tQFAsset* DoCreate(const char* pName) override { return new (kClaim, __LINE__, "TestAsset") A(pName); }

 private:
  TestChunkType<TestChunk> m_Chunk;
  TestChunkType<TestChunk2> m_Chunk2;
};

}  // namespace

uint32_t TestChunk::s_ReferenceMode = tQFAsset::tChunk::REF_FULL;
std::atomic<int32_t> TestChunk::s_Live{0};
std::atomic<int32_t> TestAsset::s_Live{0};
std::atomic<int32_t> TestRefAsset::s_Live{0};
bool TestRefAsset::s_AllowReference = true;

TestChunk::TestChunk(int32_t UniqueID, tQFAsset& rParent, tType* pType)
    : tQFAsset::tChunk(UniqueID, rParent), m_pType(pType) {
  ++s_Live;
}
TestChunk::~TestChunk() { --s_Live; }

TestAsset::TestAsset(const char* pName) : tQFAsset(pName) { ++s_Live; }
TestAsset::~TestAsset() {
  --s_Live;
  if (m_Hooks.m_OnDestroy) m_Hooks.m_OnDestroy(*this);
}
void TestAsset::Finalise() {
  tQFAsset::Finalise();
  if (m_Hooks.m_OnFinalise) m_Hooks.m_OnFinalise(*this);
}
tQFAsset::tType* TestAsset::GetAssetType() {
  static TestAssetType<TestAsset> s_Type("TestAsset");
  return &s_Type;
}

tQFAsset::tType* TestOtherAsset::GetAssetType() {
  static TestAssetType<TestOtherAsset> s_Type("TestOtherAsset");
  return &s_Type;
}

TestRefAsset::TestRefAsset(const char* pName) : tQFAssetReferenceable(pName) { ++s_Live; }
TestRefAsset::~TestRefAsset() {
  --s_Live;
  if (m_Hooks.m_OnDestroy) m_Hooks.m_OnDestroy(*this);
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
  static int32_t s_Counter = 0;
  char Name[32];
  std::snprintf(Name, sizeof(Name), "test%d", ++s_Counter);
  m_pGroup = tQFAssetPool::GetRoot()->CreateGroup(tQFAssetName(Name), false, false);
  ASSERT_NE(m_pGroup, nullptr);
  tQFAssetPool::SetGroup(m_pGroup);
  m_LiveAtStart = TestAsset::s_Live + TestRefAsset::s_Live;
  TestChunk::s_ReferenceMode = tQFAsset::tChunk::REF_FULL;
  TestRefAsset::s_AllowReference = true;
}

void AssetTest::TearDown() {
  PresentFrames(3);  // empties the safe-release ring
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  // Destroying one asset may release others, so look again after each.
  for (;;) {
    tQFAssetIteratorBase Assets(tQFAssetPool::GetRoot(), true);
    tQFAsset* pAsset = nullptr;
    while (tQFAsset* p = Assets.GetNext()) {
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
    tQFAssetGroup* pNext = p->GetNext();
    p->Delete(false);
    p = pNext;
  }
}

tQFAsset* AssetTest::Place(tQFAsset* pAsset, tQFAssetGroup* pGroup) {
  if (pGroup == reinterpret_cast<tQFAssetGroup*>(1)) pGroup = m_pGroup;
  if (pAsset && pGroup) pGroup->InsertAsset(*pAsset);
  return pAsset;
}

TestAsset* AssetTest::MakeTestAsset(const char* pName, tQFAssetGroup* pGroup) {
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

// ---------------------------------------------------------------------------
// Stands in for the pool's lookups (Find with placeholders, Reference) until
// the pool's package module provides them; remove this part with that change.
// It lives here so that every test linking the asset fixtures links it too.
// ---------------------------------------------------------------------------

tQFAsset* tQFAssetPool::Find(const char* pName, uint32_t Type, bool ReturnPlaceHolder) {
  if (!GetCurrentGroup()) SetGroup(GetRoot());
  tQFAssetGroup* pGroup = GetCurrentGroup();
  tQFAssetName Name(pName, &pGroup, ReturnPlaceHolder);
  if (!pGroup) return nullptr;
  tQFAsset* pAsset = pGroup->FindAsset(Name, Type);
  if (pAsset || !ReturnPlaceHolder) return pAsset;
  tQFAsset::tType* pTypes = GetAssetTypes();
  tQFAsset::tType* pType = pTypes ? pTypes->Find(Type) : nullptr;
  if (!pType) return nullptr;
  pAsset = pType->DoCreate(Name.GetName());
  if (!pAsset) return nullptr;
  pGroup->InsertAsset(*pAsset);
  pAsset->IncRef();
  return pAsset;
}

tQFAssetReferenceable* tQFAssetPool::Reference(const char* pName, uint32_t Type, tQFAssetReferenceable& rFromAsset,
                                               uint32_t Flags) {
  static uint32_t s_Counter = 0x8EF00000u;
  char MadeName[32];
  if (!pName) {
    std::snprintf(MadeName, sizeof(MadeName), "%.21s^%x", rFromAsset.GetName(), s_Counter++);
    pName = MadeName;
  }
  tQFAsset* pAsset = Find(pName, Type, true);
  if (!pAsset) return nullptr;
  tQFAssetReferenceable* pReference = pAsset->GetAssetReferenceable();
  if (!pReference || !pReference->Reference(rFromAsset, Flags)) {
    pAsset->DecRef();
    return nullptr;
  }
  return pReference;
}
