/*
 * Sets up and takes down the engine state that the particle tests share, and turns text
 * descriptions into loaded assets. Both loaders turn their text into bytes, hand them to the pool
 * through a memory path and keep the block in m_Blocks until TearDown. Find then looks assets up
 * in the pool, and Step runs an emitter against the current camera that SetUp chose.
 */
#include "ParticleFixture.h"

#include <cstdio>

#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBinSort/QFBinSort.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFMaths/QFTrig.h"
#include "QFModel/WIIModel.h"
#include "MdlPack.h"
#include "Support/TestSettings.h"


void ParticleTest::SetUp() {
  PackageTest::SetUp();
  tQFAssetPool::RegisterAssetType(*tWIIMaterial::GetAssetType());
  tQFAssetPool::RegisterAssetType(*tWIIModel::GetAssetType());
  QFTrig_Initialise();
  TestSettings_SetWideScreen(false);
  QFCamera_Initialise(&m_Camera);
  QFCamera_SetCurrent(nullptr, &m_Camera);
  tQFBinSort::InitSort(8, 256, 2048);
  // A fixed seed gives each test the same random sequence, whatever ran before it.
  tQFEmitter::SetRandSeed(0);
  if (m_bRecording) m_GX.Recording().Clear();
}

void ParticleTest::TearDown() {
  ClearQueue();
  tQFBinSort::Release();
  // Blocks go in reverse load order, so a later package is released before an earlier one it may
  // refer to.
  for (auto It = m_Blocks.rbegin(); It != m_Blocks.rend(); ++It) (*It)->Release();
  m_Blocks.clear();
  PackageTest::TearDown();
}

bool ParticleTest::Load(const std::string& Records) {
  // The block is stored before the load, so TearDown releases it even when the load fails.
  m_Blocks.emplace_back(new tQFAssetBlock);
  return tQFAssetPool::Load(MemoryPath(TestPackage("set QFAS\n" + Records)).c_str(), m_Blocks.back().get(), true);
}

bool ParticleTest::LoadModels(const std::string& Models) {
  std::vector<uint8_t> Bytes;
  std::string Error;
  const std::string Source = "astpack\n" + ParticleDesc::Material() + "end\n" + Models;
  if (!MdlPack_Build(Source, "test.mdl", Bytes, Error)) {
    ADD_FAILURE() << Error;
    return false;
  }
  m_Blocks.emplace_back(new tQFAssetBlock);
  return tQFAssetPool::Load(MemoryPath(Bytes).c_str(), m_Blocks.back().get(), true);
}

std::string ParticleTest::InstancedBox(const std::string& Name, int32_t Instances, const std::string& Kinds) {
  return "model " + Name + "\n  instances " + std::to_string(Instances) +
         " " + Kinds + "\n  box 1 material=mat\n  lod 1 distance=1000 meshes=1\n  bounds\n";
}

tQFAsset* ParticleTest::Find(const char* pName, uint32_t Type) {
  tQFAssetIteratorBase Assets(tQFAssetPool::GetRoot(), true);
  while (tQFAsset* p = Assets.GetNext())
    if (p->GetTypeID() == Type && std::string(p->GetName()) == pName) return p;
  return nullptr;
}

int32_t ParticleTest::Step(tQFEmitter* pEmitter, int32_t Frames) {
  int32_t Taken = 0;
  for (int32_t i = 0; i < Frames; ++i) {
    const tQFCullResult Result = pEmitter->IsVisible(QFCULL_ONSCREEN, QFCamera_GetCurrent());
    // A culled frame uses up a turn without being counted: 10 frames with 3 culled answer 7.
    if (Result == QFCULL_CULLED) continue;
    pEmitter->Process(QFCamera_GetCurrent(), Result);
    ++Taken;
  }
  return Taken;
}

void ParticleTest::ClearQueue() { tQFBinSort::SortMeshList(tQFBinSort::SORT | tQFBinSort::CLEAR); }
