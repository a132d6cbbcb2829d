// A model written by mdlpack and loaded through a memory path into a group of
// its own, for the suites that read a model's matrix stack and bounds centre
// (the file layer is started when needed).
//
//   const qfvector Centre(0.0f, 0.0f, 3.0f);
//   TestModel Model(&Centre);              // a unit box with bounds centred there
//   Model->GetMatrixStack()[0] = Placing;   // where it stands (the identity at first)
//   Model->ModifyFlags(0xFFFFFFFFu, tWIIModel::PLOTALWAYS);     // its console flags
#pragma once

#include <string>
#include <vector>

#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFMaths/QFVector.h"
#include "QFModel/WIIModel.h"

class TestModel {
 public:
  // Without a centre the model has no bounds chunk.
  explicit TestModel(const qfvector* pCentre = nullptr);
  // The model pName of a whole mdlpack source (its skeletons and materials
  // load beside it), in a group of its own or in the group of that path.
  TestModel(const std::string& Source, const char* pName, const char* pGroupPath = nullptr);
  ~TestModel();
  TestModel(const TestModel&) = delete;
  TestModel& operator=(const TestModel&) = delete;

  tWIIModel* Get() const { return m_pModel; }
  tWIIModel* operator->() const { return m_pModel; }

 private:
  void Load(const std::string& Source, const char* pName, const char* pGroupPath);

  tQFAssetGroup* m_pGroup = nullptr;
  tQFAssetBlock m_Block;
  void* m_pBytes = nullptr;
  tWIIModel* m_pModel = nullptr;
};

// The package of mdlpack source (its models, and the materials of its
// "astpack" lines) loaded from memory into pGroup without a block, so that
// the pool holds no reference of its own; the package's bytes are claimed
// into *ppBytes (released by the caller after the assets).  False, after a
// test failure, when it does not build or load.
bool TestModel_LoadSource(const std::string& Source, tQFAssetGroup* pGroup, void** ppBytes);
