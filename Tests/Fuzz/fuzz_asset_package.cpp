// Fuzz target: arbitrary bytes read as an asset package through a memory
// path, with the test asset types (a plain and a referenceable type whose
// chunks read fixed, counted and variable-size data) and the three
// variable-set types registered; then the block is released and every asset
// the load made is destroyed.  The reader must never read outside the file,
// and nothing may be left behind.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/DVD.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetEx.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "Support/FuzzFileLayer.h"
#include "Support/TempFolder.h"
#include "Support/TestAssets.h"
#include "XQMem/XQMem.h"

namespace {

void Check(bool bCondition, const char* pWhat) {
  if (!bCondition) {
    std::fprintf(stderr, "fuzz_asset_package: %s\n", pWhat);
    std::abort();
  }
}

struct tFixture {
  TempFolder m_Root{"orbian-fuzz-package"};
  tQFAssetGroup* m_pGroup;

  tFixture() {
    FuzzFileLayer_Start(m_Root);
    TestAssets_Register();
    tQFAssetEx::Initialise();
    tQFAssetMatrix::Initialise();
    tQFAssetVector::Initialise();
    m_pGroup = tQFAssetPool::CreateGroup("fuzz", true);
  }
};

bool OurType(uint32_t Type) {
  return Type == TestAsset::TypeID || Type == TestRefAsset::TypeID || Type == TestOtherAsset::TypeID ||
         Type == tQFAssetEx::TypeID || Type == tQFAssetMatrix::TypeID || Type == tQFAssetVector::TypeID;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFixture s_Fixture;
  if (Size > 1 << 20) return 0;
  tQFAssetPool::SetGroup(s_Fixture.m_pGroup);

  char Path[QFFILE_MEMPATH_LENGTH];
  void* pCopy = FuzzFileLayer_Copy(pData, Size, Path);

  tQFAssetBlock Block;
  tQFAssetPool::Load(Path, &Block, true);
  Check(Block.GetNumAssetsInBlock() <= Block.GetNumIndicesInBlock(), "block count beyond its slots");
  Block.Release();
  tQFAsset::FlushFinaliseList();
  tXQMem::Release(pCopy);

  // Whatever the load made and nobody holds: references first, since an
  // asset that others refer to stays.
  for (int Pass = 0; Pass < 1000; ++Pass) {
    tQFAssetIteratorBase Assets(tQFAssetPool::GetRoot(), true);
    tQFAsset* pVictim = nullptr;
    while (tQFAsset* p = Assets.GetNext()) {
      if (!OurType(p->GetTypeID())) continue;
      tQFAssetReferenceable* pRef = p->GetAssetReferenceable();
      if (!pVictim || (pRef && pRef->ReferenceOf())) pVictim = p;
    }
    if (!pVictim) break;
    QFDelete(pVictim);
  }
  tQFAssetIteratorBase Left(tQFAssetPool::GetRoot(), true);
  while (tQFAsset* p = Left.GetNext()) Check(!OurType(p->GetTypeID()), "an asset could not be destroyed");
  for (tQFAssetGroup* p = s_Fixture.m_pGroup->GetChild(); p;) {
    tQFAssetGroup* pNext = p->GetNext();
    p->Delete(false);
    p = pNext;
  }
  Check(TestChunk::s_Live == 0, "a chunk leaked");
  return 0;
}
