#include "ParticleFixture.h"

#include <cstdio>

#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBinSort/QFBinSort.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFMaths/QFTrig.h"
#include "QFModel/WIIModel.h"
#include "MdlPack.h"
#include "Support/TestMaterials.h"
#include "Support/TestSettings.h"

namespace ParticleDesc {
namespace {
std::string Num(float Value) {
  char Text[48];
  std::snprintf(Text, sizeof(Text), "%.9g", static_cast<double>(Value));
  return Text;
}

std::string Floats(const std::vector<float>& Values) {
  std::string Line = "  f32";
  for (float v : Values) Line += " " + Num(v);
  return Line + "\n";
}

std::string Str(const std::string& Text) { return "  str \"" + Text + "\"\n"; }
std::string S32(int32_t Value) { return "  s32 " + std::to_string(Value) + "\n"; }
}  // namespace

std::string EmitterRecord(const Emitter& e) {
  std::string Text = "asset " + e.m_Type + " \"" + e.m_Name + "\" version=" + std::to_string(e.m_Version) + "\n";
  Text += Floats(e.m_Location) + Floats(e.m_Direction) + Floats(e.m_Angles) + Floats({e.m_Speed, e.m_Variation});
  Text += S32(e.m_Respawn) + Floats({e.m_Lifespan, e.m_Rate}) + S32(e.m_Count);
  Text += S32(e.m_ForceCount == INT32_MIN ? static_cast<int32_t>(e.m_Forces.size()) : e.m_ForceCount);
  Text += S32(e.m_PlaneCount == INT32_MIN ? static_cast<int32_t>(e.m_Planes.size()) : e.m_PlaneCount);
  for (const std::string& Name : e.m_Forces) Text += Str(Name);
  for (const std::string& Name : e.m_Planes) Text += Str(Name);
  Text += S32(e.m_EmitType);
  if (e.m_EmitType != 0) Text += Str(e.m_Polygon);
  if (e.m_Version >= 2) Text += Floats(e.m_Bubble);
  Text += Str(e.m_Spawn);
  if (!e.m_Spawn.empty())
    Text += S32(e.m_DieOnCollision) + S32(0) + S32(0) + Floats({1}) + S32(1) + Floats({0, 1, 1, 1, 0});
  Text += Str(e.m_Asset);
  if (e.m_Type == "PRPT") {
    Text += S32(e.m_Interpolate);
  } else {
    Text += Floats(e.m_Kind);
    if (e.m_Type == "PRSP") Text += S32(e.m_Interpolate);
  }
  if (e.m_Type == "PRMD") {
    Text += S32(e.m_RandomAxis) + Floats(e.m_Orientation) + Floats({e.m_OrientationVariation});
  } else {
    Text += "  u8";
    for (uint32_t c : e.m_Colours) Text += " " + std::to_string(c);
    Text += "\n" + Floats({e.m_MidPoint});
  }
  return Text;
}

std::string Force(const std::string& Name, const std::vector<float>& Location, const std::vector<float>& Direction,
                  float Strength, int32_t Type, float Turbulence, float Speed, float Decay) {
  return "asset FRCE \"" + Name + "\"\n" + Floats(Location) + Floats(Direction) + Floats({Strength}) + S32(Type) +
         Floats({Turbulence, Speed, Decay});
}

std::string Plane(const std::string& Name, const std::vector<float>& Location, const std::vector<float>& Normal,
                  float Elasticity, float Friction, const std::vector<std::vector<float>>& Edges, int32_t EdgeCount) {
  std::string Text = "asset PLNE \"" + Name + "\"\n" + Floats(Location) + Floats(Normal) +
                     Floats({Elasticity, Friction}) +
                     S32(EdgeCount == INT32_MIN ? static_cast<int32_t>(Edges.size()) : EdgeCount);
  for (const std::vector<float>& Edge : Edges) Text += Floats(Edge);
  return Text;
}

std::string Polygons(const std::string& Name, const std::vector<std::vector<float>>& List, int32_t Count) {
  std::string Text =
      "asset POLY \"" + Name + "\"\n" + S32(Count == INT32_MIN ? static_cast<int32_t>(List.size()) : Count);
  for (const std::vector<float>& p : List) {
    Text += S32(static_cast<int32_t>(p[0]));
    Text += Floats(std::vector<float>(p.begin() + 1, p.end()));
  }
  return Text;
}

std::string Material(const std::string& Name) {
  TestEffect Effect;
  Effect.m_Shader = "UNTEXTURED";
  Effect.m_Blends = {{0, 1.0f}};
  const std::string s = TestMaterial_Description(Name, TestMaterialRecord{}, {Effect});
  return s.substr(s.find('\n') + 1);
}
}  // namespace ParticleDesc

void ParticleTest::SetUp() {
  PackageTest::SetUp();
  tQFAssetPool::RegisterAssetType(*tWIIMaterial::GetAssetType());
  tQFAssetPool::RegisterAssetType(*tWIIModel::GetAssetType());
  QFTrig_Initialise();
  TestSettings_SetWideScreen(false);
  QFCamera_Initialise(&m_Camera);
  QFCamera_SetCurrent(nullptr, &m_Camera);
  tQFBinSort::InitSort(8, 256, 2048);
  tQFEmitter::SetRandSeed(0);
  if (m_bRecording) m_GX.Recording().Clear();
}

void ParticleTest::TearDown() {
  ClearQueue();
  tQFBinSort::Release();
  for (auto It = m_Blocks.rbegin(); It != m_Blocks.rend(); ++It) (*It)->Release();
  m_Blocks.clear();
  PackageTest::TearDown();
}

bool ParticleTest::Load(const std::string& Records) {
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
    if (Result == QFCULL_CULLED) continue;
    pEmitter->Process(QFCamera_GetCurrent(), Result);
    ++Taken;
  }
  return Taken;
}

void ParticleTest::ClearQueue() { tQFBinSort::SortMeshList(tQFBinSort::SORT | tQFBinSort::CLEAR); }
