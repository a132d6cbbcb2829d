// Model frame speed: IsVisible and Process for 10,000 one-mesh models (one
// model and 9,999 references of it, each with its own matrix stack), as a
// ratio to a flat loop in the same run that does the same work per model
// (two point transforms for the LOD distance, QFCull_SphereInFrustum and one
// AddAPISortCall).  Target: at most 1.5.
//
// Each measured loop is a function of its own, so that an instruction count
// tells them apart: Tests/Bench/callgrind_ratio.sh runs this program under
// valgrind's callgrind and prints the ratio of the counts (MeasureModels to
// MeasureFlat), a figure that a busy machine does not move.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "QFAsset/QFAssetPool.h"
#include "QFBinSort/QFBinSort.h"
#include "QFCamera/QFCamera.h"
#include "QFCull/QFCull.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFMaths/QFTrig.h"
#include "QFModel/WIIModel.h"
#include "Support/TestScreen.h"
#include "XQMem/XQMem.h"

namespace {

constexpr int32_t MODELS = 10000;
int32_t ROUNDS = 7;  // bench_model_process [ROUNDS]: more for a profiler's samples

double Seconds(std::chrono::steady_clock::time_point Since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Since).count();
}

// The flat loop's sort-bin caller.
class tNoDraw : public tQFSortBinAPI {
 public:
  void ProcessSortBin(void*, int32_t) override {}
  void GetHighOrderSort(void*, int16_t&) override {}
};

// One model of one LOD and one mesh with bounds, made from code.
tWIIModel* MakeModel(tQFMaterial* pMaterial) {
  tWIIModel* pModel = static_cast<tWIIModel*>(tWIIModel::GetAssetType()->Create("bench", nullptr));
  auto* pLOD = static_cast<tQFModel::tLOD*>(pModel->CreateChunk(tQFModel::tLOD::TypeID, 1));
  auto* pMesh = static_cast<tQFModel::tMesh*>(pModel->CreateChunk(tQFModel::tMesh::TypeID, 1));
  auto* pBounds = static_cast<tQFModel::tBounds*>(pModel->CreateChunk(tQFModel::tBounds::TypeID, 1));
  pLOD->m_ppMeshes = static_cast<tQFModel::tMesh**>(
      tXQMem::Claim(static_cast<int32_t>(sizeof(tQFModel::tMesh*)), XQMEM_NORMAL, __LINE__, "bench_model"));
  pLOD->m_ppMeshes[0] = pMesh;
  pLOD->m_NumMeshes = 1;
  pLOD->m_Distance = 1000.0f;
  pMesh->SetMaterial(pMaterial);
  pMesh->SetSortBin(2);  // distance keys
  pBounds->m_Min = qfvector(-1, -1, -1, 0);
  pBounds->m_Max = qfvector(1, 1, 1, 0);
  pBounds->m_Centre = qfvector(0, 0, 0, 0);
  pBounds->m_Radius = 1.7320508f;
  pModel->EndLoad(false);
  return pModel;
}

// The engine's path: one model after another, as the world's process pass
// calls them.
__attribute__((noinline)) int32_t MeasureModels(const std::vector<tQFModel*>& rModels, qfcamera* pCamera) {
  int32_t Sink = 0;
  for (tQFModel* p : rModels) {
    const tQFCullResult Result = p->IsVisible(QFCULL_ONSCREEN, pCamera);
    if (Result != QFCULL_CULLED) Sink += static_cast<int32_t>(p->Process(pCamera, Result));
  }
  return Sink;
}

// The same work from flat arrays of matrices and spheres.
__attribute__((noinline)) int32_t MeasureFlat(const std::vector<msmatrix>& rWorlds,
                                              std::vector<tQFCullSphere>& rSpheres, const qfvector& rCentre,
                                              const qfcamera& rCamera, tNoDraw& rNoDraw) {
  int32_t Sink = 0;
  for (int32_t i = 0; i < MODELS; ++i) {
    const tQFCullResult Result = QFCull_SphereInFrustum(&rWorlds[i], &rSpheres[i], 1);
    if (Result == QFCULL_CULLED) continue;
    qfvector World, View;
    QFVector_TransformCoord(&World, &rCentre, &rWorlds[i]);
    QFVector_TransformCoord(&View, &World, &rCamera.MSCamera.ViewMatrix);
    const int32_t e = static_cast<int32_t>(View.Z > 0.0f ? 0.0f : -View.Z);
    tQFBinSort::AddAPISortCall(2, &rNoDraw, &rSpheres[i], 255 - e % 256, 255 - (e / 256) % 256);
    ++Sink;
  }
  return Sink;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) ROUNDS = std::max(1, std::atoi(argv[1]));
  QFTrig_Initialise();
  ScopedTestScreen Screen(GXEurgb60Hz480IntDf);
  qfcamera Camera;
  QFCamera_Initialise(&Camera);
  QFCamera_SetCurrent(nullptr, &Camera);
  tQFAssetPool::RegisterAssetType(*tWIIMaterial::GetAssetType());
  tQFAssetPool::RegisterAssetType(*tWIIModel::GetAssetType());
  tQFBinSort::InitSort(8, 256, MODELS + 16);

  tQFMaterial* pMaterial = tQFMaterial::Create("bench_material");
  tWIIModel* pSource = MakeModel(pMaterial);
  std::vector<tQFModel*> Models{pSource};
  for (int32_t i = 1; i < MODELS; ++i) Models.push_back(tQFAssetPool::Reference<tQFModel>(nullptr, *pSource, 0));
  std::vector<msmatrix> Worlds(MODELS);
  std::vector<tQFCullSphere> Spheres(MODELS);
  for (int32_t i = 0; i < MODELS; ++i) {
    msmatrix M = *QFMatrix_GetUnity();
    M.m[0][3] = static_cast<float>(i % 40) - 20.0f;
    M.m[1][3] = 100.0f + static_cast<float>(i % 97);
    M.m[2][3] = static_cast<float>(i % 13) - 6.0f;
    Models[i]->GetMatrixStack()[0] = M;
    Worlds[i] = M;
    Spheres[i] = pSource->GetBound()->GetCullSphere();
  }
  const qfvector Centre = pSource->GetCentre();
  tNoDraw NoDraw;

  double Best[2] = {1e9, 1e9};
  int32_t Sink = 0;
  for (int32_t r = 0; r < ROUNDS; ++r) {
    auto Start = std::chrono::steady_clock::now();
    Sink += MeasureModels(Models, &Camera);
    Best[0] = std::min(Best[0], Seconds(Start));
    tQFBinSort::SortMeshList(tQFBinSort::CLEAR);

    Start = std::chrono::steady_clock::now();
    Sink += MeasureFlat(Worlds, Spheres, Centre, Camera, NoDraw);
    Best[1] = std::min(Best[1], Seconds(Start));
    tQFBinSort::SortMeshList(tQFBinSort::CLEAR);
  }
  std::printf("IsVisible and Process for %d one-mesh models (best of %d)\n", MODELS, ROUNDS);
  std::printf("  models: %.3f ms, flat loop %.3f ms, ratio %.2f (target <= 1.5)\n", Best[0] * 1e3, Best[1] * 1e3,
              Best[0] / Best[1]);
  std::printf("  (checksum %d)\n", Sink);

  for (size_t i = 1; i < Models.size(); ++i) Models[i]->Release();
  pSource->Release();
  pMaterial->Release();
  tQFBinSort::Release();
  return 0;
}
