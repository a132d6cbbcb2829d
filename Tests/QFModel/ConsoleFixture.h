// Console models on the graphics layer's recording back end: one-mesh
// models of given chunks, their chunks, the recorded calls and one frame of
// a model.
#pragma once

#include <string>
#include <vector>

#include "ModelFixture.h"
#include "QF3D/TEV.h"
#include "Support/GXTestSupport.h"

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
  tWIIModel::tData* DataOf(const char* pName, int32_t ID = 1) {
    tWIIModel* p = Model(pName);
    return p ? static_cast<tWIIModel::tData*>(p->FindChunk(ID, tQFModel::tData::TypeID, false)) : nullptr;
  }
  tWIIModel::tMesh* MeshOf(const char* pName, int32_t ID = 1) {
    tWIIModel* p = Model(pName);
    return p ? static_cast<tWIIModel::tMesh*>(p->FindChunk(ID, tQFModel::tMesh::TypeID, false)) : nullptr;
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
