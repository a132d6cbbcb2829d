// The console model's suites on the graphics layer's recording back end:
// models of one LOD and one mesh over data chunks described in place, and a
// frame of visibility, processing and the bin sort's calls.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "QF3D/TEV.h"
#include "Support/GXTestSupport.h"

using tData = tWIIModel::tData;
using tMesh = tWIIModel::tMesh;

namespace ModelDesc {
// Positions as "f32" record lines.
inline std::string Records(const std::vector<std::vector<float>>& Vertices) {
  std::string s;
  for (const auto& v : Vertices) s += Floats(v);
  return s;
}

// A mesh over data chunk 1's streams with the given data references (index
// size 2, the console's platform bit) and a primitive stream.
inline Mesh MeshOver(int32_t Streams, int32_t Points, const std::string& Prims, int32_t NumPrims = 1) {
  Mesh m;
  for (int32_t i = 0; i < Streams; ++i) m.m_Data.push_back({1, 0, 2, 8});
  m.m_TotalPoints = Points;
  m.m_NumPrims = NumPrims;
  m.m_Prims = Prims;
  return m;
}

// A triangle list of Count vertices indexing 0, 1, 2 ... in every stream.
inline std::string Triangles(int32_t Streams, int32_t Count) {
  std::string s = "  s32 1 " + std::to_string(Count) + "\n";
  std::string Bytes;
  for (int32_t v = 0; v < Count; ++v)
    for (int32_t i = 0; i < Streams; ++i) s += "  u16 " + std::to_string(v) + "\n";
  if ((Streams * Count * 2) % 4) s += "  u16 0\n";
  return s;
}

inline int16_t Half(const uint8_t* p) {
  int16_t h;
  std::memcpy(&h, p, 2);
  return h;
}

}  // namespace ModelDesc

class ConsoleTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    tWIIModel::Initialise();
    tTEV::SetDirty();
    m_GX.Recording().Clear();
  }
  // A one-LOD, one-mesh model of the data chunks and mesh given.
  bool LoadModel(const std::string& Name, const std::string& Data, const ModelDesc::Mesh& rMesh, uint32_t Flags = 0,
                 const std::string& Extra = "") {
    using namespace ModelDesc;
    return Load(Material() + Asset(Name, 5, Header(5, Flags)) + Data + Extra + LODChunk(1, 10.0f, "", {1}) +
                MeshChunk(1, rMesh) + BoundsChunk());
  }
  tData* DataOf(const char* pName, int32_t ID = 1) {
    tWIIModel* p = Model(pName);
    return p ? static_cast<tData*>(p->FindChunk(ID, tQFModel::tData::TypeID, false)) : nullptr;
  }
  tMesh* MeshOf(const char* pName, int32_t ID = 1) {
    tWIIModel* p = Model(pName);
    return p ? static_cast<tMesh*>(p->FindChunk(ID, tQFModel::tMesh::TypeID, false)) : nullptr;
  }
  HostGXRecording& Rec() { return m_GX.Recording(); }
  std::vector<std::string> Args(const std::string& Name) {
    std::vector<std::string> Out;
    for (const auto& c : Rec().calls)
      if (c.name == Name) Out.push_back(c.args);
    return Out;
  }
  // One frame of the model: visibility, processing and the bin sort's calls.
  void Frame(tWIIModel* pModel) {
    const tQFCullResult r = pModel->IsVisible(QFCULL_ONSCREEN, &m_Camera);
    if (r != QFCULL_CULLED) pModel->Process(&m_Camera, r);
    tQFBinSort::SortMeshList(tQFBinSort::SORT | tQFBinSort::CLEAR);
  }

  ScopedGX m_GX;
};
