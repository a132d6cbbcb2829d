/*
 * Builds model packages from mdlpack text, loads them through a memory path and takes them down
 * again. The package is copied into claimed heap memory that stays until its assets are gone, and
 * the target group is made current for the load, after which the previous one is put back.
 * TestModel looks after its group and bytes itself; TestModel_LoadSource leaves both to the
 * caller.
 */
#include "Support/TestModels.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "MdlPack.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetName.h"
#include "QFAsset/QFAssetPool.h"
#include "QFFile/QFFile.h"
#include "QFModel/QFModel.h"
#include "Support/FileLayerFixture.h"
#include "XQMem/XQMem.h"

TestModel::TestModel(const qfvector* pCentre) {
  std::string Source = "model test_model\n  box 1 material=test_model_mat\n  lod 1 distance=1000 meshes=1\n";
  if (pCentre) {
    char Bounds[160];
    // Just the centre follows pCentre; the box stays 0.5 either side of the origin and the radius
    // stays 1.
    std::snprintf(Bounds, sizeof(Bounds), "  bounds min=-0.5,-0.5,-0.5 max=0.5,0.5,0.5 centre=%.9g,%.9g,%.9g radius=1\n",
                  static_cast<double>(pCentre->X), static_cast<double>(pCentre->Y), static_cast<double>(pCentre->Z));
    Source += Bounds;
  }
  Load(Source, "test_model", nullptr);
}

TestModel::TestModel(const std::string& Source, const char* pName, const char* pGroupPath) {
  Load(Source, pName, pGroupPath);
}

void TestModel::Load(const std::string& Source, const char* pName, const char* pGroupPath) {
  std::vector<uint8_t> Bytes;
  std::string Error;
  if (!MdlPack_Build(Source, "test.mdl", Bytes, Error)) {
    // The group, bytes and model stay null after this, so the destructor passes over them and Get
    // answers null.
    ADD_FAILURE() << Error;
    return;
  }
  EnsureFileLayer();
  // Numbers the groups test_model1, test_model2 and so on, so that models alive together do not
  // share one unless a path is given.
  static int32_t s_Count = 0;
  const std::string Name = "test_model" + std::to_string(++s_Count);
  tQFAssetGroup* pPrevious = tQFAssetPool::GetCurrentGroup();
  m_pGroup = pGroupPath ? tQFAssetPool::CreateGroup(pGroupPath, false)
                        : tQFAssetPool::GetRoot()->CreateGroup(tQFAssetName(Name.c_str()), false, false);
  tQFAssetPool::SetGroup(m_pGroup);
  m_pBytes = tXQMem::Claim(static_cast<int32_t>(Bytes.size()), XQMEM_NORMAL, __LINE__, "TestModel");
  std::memcpy(m_pBytes, Bytes.data(), Bytes.size());
  char Path[QFFILE_MEMPATH_LENGTH];
  QFFile_CreateMemPath(m_pBytes, static_cast<int32_t>(Bytes.size()), Path);
  EXPECT_TRUE(tQFAssetPool::Load(Path, &m_Block, true));
  if (tQFModel* p = tQFModel::Find(pName)) {
    // Gives back the reference that Find took: m_pModel holds none of its own and is good only
    // while the model stays loaded.
    p->DecRef();
    m_pModel = static_cast<tWIIModel*>(p);
  }
  EXPECT_NE(m_pModel, nullptr) << "the model loads";
  if (pPrevious) tQFAssetPool::SetGroup(pPrevious);
}

TestModel::~TestModel() {
  m_Block.Release();
  // The model and what it named (materials, a skeleton) go with their
  // group: the models first, which let go of the rest.
  if (m_pGroup) {
    // Two rounds: the first deletes the models, the second whatever is left.
    for (const bool bModels : {true, false}) {
      for (;;) {
        // Each deletion starts a new walk, since deleting one asset may take others with it and
        // leave an older position stale. A round ends when a walk finds nothing more to delete.
        tQFAssetIteratorBase Assets(m_pGroup, true);
        tQFAsset* p = Assets.GetNext();
        while (p && bModels && p->GetTypeID() != tQFModel::TypeID) p = Assets.GetNext();
        if (!p) break;
        QFDelete(p);
      }
    }
    m_pGroup->Delete(false);
  }
  // Last, after the assets that were loaded from these bytes.
  if (m_pBytes) tXQMem::Release(m_pBytes);
}

bool TestModel_LoadSource(const std::string& Source, tQFAssetGroup* pGroup, void** ppBytes) {
  *ppBytes = nullptr;
  std::vector<uint8_t> Bytes;
  std::string Error;
  if (!MdlPack_Build(Source, "test.mdl", Bytes, Error)) {
    ADD_FAILURE() << Error;
    return false;
  }
  EnsureFileLayer();
  tQFAssetGroup* pPrevious = tQFAssetPool::GetCurrentGroup();
  tQFAssetPool::SetGroup(pGroup);
  *ppBytes = tXQMem::Claim(static_cast<int32_t>(Bytes.size()), XQMEM_NORMAL, __LINE__, "TestModel");
  std::memcpy(*ppBytes, Bytes.data(), Bytes.size());
  char Path[QFFILE_MEMPATH_LENGTH];
  QFFile_CreateMemPath(*ppBytes, static_cast<int32_t>(Bytes.size()), Path);
  const bool Loaded = tQFAssetPool::Load(Path, nullptr, true);
  EXPECT_TRUE(Loaded);
  if (pPrevious) tQFAssetPool::SetGroup(pPrevious);
  // After a failed load *ppBytes still holds the claim, which the caller must release; after a
  // failed build it is null.
  return Loaded;
}
