// Morph fixtures: models with morph groups loaded from astpack descriptions,
// and the stream elements they write, read back.
#pragma once

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "QF3D/TEV.h"
#include "QFModel/WIISkin.h"
#include "Support/GXTestSupport.h"
#include "Support/TestMaterials.h"
#include "XQMem/XQMem.h"

namespace MorphFixture {
using namespace ModelDesc;
using tData = tWIIModel::tData;
using tMesh = tWIIModel::tMesh;

// A triangle list of Count vertices indexing 0, 1, 2 ... in one stream.
inline std::string Triangles(int32_t Count) {
  std::string s = "  s32 1 " + std::to_string(Count) + "\n";
  for (int32_t v = 0; v < Count; ++v) s += "  u16 " + std::to_string(v) + "\n";
  if (Count % 2) s += "  u16 0\n";
  return s;
}

inline Mesh MeshOver(int32_t Points, int32_t Streams = 1) {
  Mesh m;
  for (int32_t i = 0; i < Streams; ++i) m.m_Data.push_back({1, 0, 2, 8});
  m.m_TotalPoints = Points;
  m.m_NumPrims = 1;
  m.m_Prims = "  s32 1 0\n";
  return m;
}

// A morph group: the target ids (0 first, the base or key 0) and one record
// line per target and point, target after target.
inline std::string MorphGroup(const std::vector<int32_t>& IDs, int32_t Points, const std::string& Records) {
  std::string s = "  s32 " + std::to_string(IDs.size());
  for (int32_t id : IDs) s += " " + std::to_string(id);
  return s + "\n  s32 " + std::to_string(Points) + "\n" + Records;
}

inline int16_t Half(const uint8_t* p, int32_t c) {
  int16_t h;
  std::memcpy(&h, p + 2 * c, 2);
  return h;
}
inline float Float(const uint8_t* p, int32_t c) {
  float f;
  std::memcpy(&f, p + 4 * c, 4);
  return f;
}

class Morph : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    tWIIModel::Initialise();
    tTEV::SetDirty();
  }
  // One LOD of one mesh over data chunk 1, with that LOD group record.
  bool LoadMorphModel(const std::string& Name, const std::string& Data, int32_t Groups,
                      const std::vector<std::vector<int32_t>>& Records, int32_t Streams = 1) {
    return Load(Material() + Asset(Name, 5, Header(5)) + Data + LODChunk(1, 10.0f, "", {1}, Groups, Records) +
                MeshChunk(1, MeshOver(3, Streams)) + BoundsChunk());
  }
  tData* DataOf(const char* pName) {
    tWIIModel* p = Model(pName);
    return p ? static_cast<tData*>(p->FindChunk(1, tQFModel::tData::TypeID, false)) : nullptr;
  }
  // Element i of stream s of the chunk's buffer.
  uint8_t* Element(const char* pName, int32_t s, int32_t i) {
    tData* d = DataOf(pName);
    return d->GetStreamData(s) + static_cast<int64_t>(d->GetStride(s)) * i;
  }
  ScopedGX m_GX;
};
}  // namespace MorphFixture
