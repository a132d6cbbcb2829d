// Console model speed, two ratios each measured against its reference in the
// same run, on the graphics layer's headless back end (OpenGL through EGL,
// or the null back end where there is none):
//  1. Loading a package of one 65,000-vertex model (vertex conversion and
//     display-list building) against reading the same bytes with the asset
//     file reader.  Target: at most 5.
//  2. A frame of 1,000 two-mesh models (one model and 999 references, each
//     with its own matrix stack) through the world pass, the bin sort and
//     each mesh's Plot, against a plain loop that loads the same matrices,
//     applies one pass per mesh and calls the same lists.  Target: at most
//     1.5.
//
//   bench_model [ROUNDS] [--null]   the best of ROUNDS (5) of each; --null
//                                   on the null back end
//
// The measured runs are the functions Measure...: under callgrind
// (Tests/Bench/callgrind_ratio.sh bench_model_release MeasureRead, then
// MeasurePlainFrame) their instruction counts give the same ratios.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MdlPack.h"
#include "Platform/GX.h"
#include "QF3D/TEV.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetFile.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBinSort/QFBinSort.h"
#include "QFCamera/QFCamera.h"
#include "QFFile/QFFile.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFMaths/QFTrig.h"
#include "QFModel/WIIModel.h"
#include "QFWorld/QFWorld.h"
#include "Support/FileLayerFixture.h"
#include "Support/GXTestSupport.h"
#include "Support/TestScreen.h"
#include "XQMem/XQMem.h"

namespace {

constexpr int32_t COLUMNS = 250, ROWS = 260;  // 65,000 vertices
constexpr int32_t MODELS = 1000;

double Seconds(std::chrono::steady_clock::time_point Since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Since).count();
}

const char* kMaterials =
    "astpack\n"
    "asset MTRL \"bench_mat\" version=4\n"
    "  u32 0x20202020 0xC08040FF 0x00000000\n"
    "  f32 1 1\n"
    "  s32 1 1\n"
    "  chunk EFCT id=1 version=1\n"
    "  str \"UNTEXTURED\"\n"
    "  s32 0\n"
    "  s32 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "  s32 1 0 2 0 -128 0\n"
    "  s32 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "  f32 0 0 0 0 0 0 0 0\n"
    "end\n";

// A sheet of COLUMNS × ROWS vertices (positions, normals and UVs), drawn as
// one strip per pair of rows.
std::string BigSource() {
  std::string s = kMaterials;
  s += "model bench_big\n  data 1 streams=pos,norm,uv\n";
  char Line[128];
  for (int32_t y = 0; y < ROWS; ++y)
    for (int32_t x = 0; x < COLUMNS; ++x) {
      std::snprintf(Line, sizeof(Line), "    v %d 0 %d  0 -1 0  %g %g\n", x, y, x / double(COLUMNS), y / double(ROWS));
      s += Line;
    }
  s += "  mesh 1 material=bench_mat\n    use 1\n";
  for (int32_t y = 0; y + 1 < ROWS; ++y) {
    s += "    strip";
    for (int32_t x = 0; x < COLUMNS; ++x) {
      std::snprintf(Line, sizeof(Line), " %d %d", y * COLUMNS + x, (y + 1) * COLUMNS + x);
      s += Line;
    }
    s += "\n";
  }
  s += "  lod 1 distance=1000 meshes=1\n  bounds\n";
  return s;
}

// Two small meshes of one material each.
std::string FrameSource() {
  return std::string(kMaterials) +
         "model bench_pair\n"
         "  box 1 material=bench_mat size=1,1,1\n"
         "  sphere 2 material=bench_mat radius=0.5 rings=4 segments=6\n"
         "  lod 1 distance=1000 meshes=1,2\n"
         "  bounds\n";
}

bool Build(const std::string& Source, std::vector<uint8_t>& rBytes) {
  std::string Error;
  if (MdlPack_Build(Source, "bench.mdl", rBytes, Error)) return true;
  std::fprintf(stderr, "bench_model: %s\n", Error.c_str());
  return false;
}

// A memory path naming a copy of the bytes in the heap (released by the caller).
std::string MemoryPath(const std::vector<uint8_t>& Bytes, void*& rCopy) {
  rCopy = tXQMem::Claim(static_cast<int32_t>(Bytes.size()), XQMEM_NORMAL, __LINE__, "bench_model");
  std::memcpy(rCopy, Bytes.data(), Bytes.size());
  char Path[QFFILE_MEMPATH_LENGTH];
  QFFile_CreateMemPath(rCopy, static_cast<int32_t>(Bytes.size()), Path);
  return Path;
}

__attribute__((noinline)) double MeasureLoad(const std::string& Path) {
  tQFAssetBlock Block;
  const auto Start = std::chrono::steady_clock::now();
  const bool bLoaded = tQFAssetPool::Load(Path.c_str(), &Block, true);
  const double Time = Seconds(Start);
  if (!bLoaded) std::fprintf(stderr, "bench_model: the big package did not load\n");
  Block.Release();
  return Time;
}

__attribute__((noinline)) double MeasureRead(const std::string& Path, std::vector<uint8_t>& rInto) {
  const auto Start = std::chrono::steady_clock::now();
  tQFAssetFile File;
  if (File.Open(Path.c_str())) {
    rInto.resize(static_cast<size_t>(File.GetSize()));
    File.Get8s(rInto.data(), File.GetSize());
    File.Close();
  }
  return Seconds(Start);
}

// The engine's frame: the world pass queues each model's meshes, the bin
// sort calls each mesh's Plot.
__attribute__((noinline)) void MeasureEngineFrame(tQFWorldNode_List* pRoot, qfcamera* pCamera) {
  pRoot->SetDirty();
  pRoot->ProcessWorld(pCamera, false);
  tQFBinSort::SortMeshList(tQFBinSort::START_SCENE | tQFBinSort::END_SCENE | tQFBinSort::SORT | tQFBinSort::CLEAR);
}

// The same drawing by hand: per model and mesh the view matrix, one pass and
// the two lists.
struct tPlain {
  std::vector<msmatrix> m_Views;
  std::vector<tWIIModel::tMesh*> m_Meshes;
  tWIIMaterial* m_pMaterial = nullptr;
};
__attribute__((noinline)) void MeasurePlainFrame(tPlain& r, tQFModel* pModel) {
  for (size_t i = 0; i < r.m_Views.size(); ++i) {
    GXLoadPosMtxImm(r.m_Views[i].m, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    for (tWIIModel::tMesh* pMesh : r.m_Meshes) {
      const tWIIMaterialDraw Draw = static_cast<tWIIModel*>(pModel)->MaterialDraw();
      r.m_pMaterial->ApplyPass(0, 0, &Draw, &r.m_Views[i], false);
      const GDLObj& rFormat = pMesh->GetFormatDL();
      const GDLObj& rList = pMesh->GetDisplayList();
      GXCallDisplayList(rFormat.start, rFormat.length);
      GXCallDisplayList(rList.start, rList.length);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  int32_t ROUNDS = 5;
  bool bNull = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--null") == 0)
      bNull = true;
    else
      ROUNDS = std::max(1, std::atoi(argv[i]));
  }
  QFTrig_Initialise();
  auto pGX = std::make_unique<ScopedGX>(bNull ? HostGXBackendKind::Null : HostGXBackendKind::OpenGLHeadless,
                                        &GXEurgb60Hz480IntDf);
  const bool bGL = !bNull && pGX->Started();
  if (!bGL) {
    pGX.reset();
    pGX = std::make_unique<ScopedGX>(HostGXBackendKind::Null, &GXEurgb60Hz480IntDf);
  }
  ScopedTestScreen Screen(GXEurgb60Hz480IntDf);
  EnsureFileLayer();
  qfcamera Camera;
  QFCamera_Initialise(&Camera);
  QFCamera_SetCurrent(nullptr, &Camera);
  tQFAssetPool::RegisterAssetType(*tWIIMaterial::GetAssetType());
  tQFAssetPool::RegisterAssetType(*tWIIModel::GetAssetType());
  tTEV::Initialise();
  tWIIModel::Initialise();
  tQFBinSort::InitSort(8, 256, 2 * MODELS + 16);
  tQFAssetPool::CreateGroup("bench", true);
  std::printf("bench_model on the %s back end (best of %d)\n", bGL ? "headless OpenGL" : "null", ROUNDS);

  // Loading.
  std::vector<uint8_t> Big;
  if (!Build(BigSource(), Big)) return 1;
  void* pBigCopy = nullptr;
  const std::string BigPath = MemoryPath(Big, pBigCopy);
  double Best[2] = {1e30, 1e30};
  std::vector<uint8_t> Read;
  for (int32_t r = 0; r < ROUNDS; ++r) {
    Best[0] = std::min(Best[0], MeasureLoad(BigPath));
    Best[1] = std::min(Best[1], MeasureRead(BigPath, Read));
  }
  std::printf("load of a %d-vertex model package (%.1f KB): %.2f ms, reading its bytes %.3f ms, ratio %.1f (target <= 5)\n",
              COLUMNS * ROWS, static_cast<double>(Big.size()) / 1e3, Best[0] * 1e3, Best[1] * 1e3, Best[0] / Best[1]);
  tXQMem::Release(pBigCopy);

  // A frame.
  std::vector<uint8_t> Pair;
  if (!Build(FrameSource(), Pair)) return 1;
  void* pPairCopy = nullptr;
  tQFAssetBlock Block;
  if (!tQFAssetPool::Load(MemoryPath(Pair, pPairCopy).c_str(), &Block, true)) {
    std::fprintf(stderr, "bench_model: the frame's package did not load\n");
    return 1;
  }
  tQFModel* pSource = tQFModel::Find("bench_pair");
  if (!pSource || pSource->GetNumMeshes(0) != 2) {
    std::fprintf(stderr, "bench_model: no two-mesh model\n");
    return 1;
  }
  std::vector<tQFModel*> Models{pSource};
  for (int32_t i = 1; i < MODELS; ++i) Models.push_back(tQFAssetPool::Reference<tQFModel>(nullptr, *pSource, 0));
  tQFWorldNode_List Root("root");
  std::vector<tQFWorldNode_List*> Nodes;
  for (int32_t i = 0; i < MODELS; ++i) {
    tQFWorldNode_List* pNode = new (XQMEM_NORMAL, __LINE__, "bench_model") tQFWorldNode_List("n");
    pNode->SetQFWorldProcessAPI(Models[static_cast<size_t>(i)], true);
    pNode->SetFlags(0x10);
    pNode->GetLocator().SetPosition(static_cast<float>(i % 40) - 20.0f, 60.0f + static_cast<float>(i % 23),
                                    static_cast<float>(i % 25) - 12.0f);
    Root.AddChildAtEnd(pNode);
    Nodes.push_back(pNode);
  }
  MeasureEngineFrame(&Root, &Camera);  // builds the format lists
  tPlain Plain;
  Plain.m_pMaterial = static_cast<tWIIMaterial*>(pSource->GetMaterial(0, 0));
  for (int32_t m = 0; m < 2; ++m)
    Plain.m_Meshes.push_back(static_cast<tWIIModel::tMesh*>(pSource->GetLOD(0)->GetMesh(m)));
  for (tQFModel* p : Models) {
    msmatrix View;
    QFMatrix_Multiply(&View, &Camera.MSCamera.ViewMatrix, &p->GetMatrixStack()[0]);
    Plain.m_Views.push_back(View);
  }
  Best[0] = Best[1] = 1e30;
  for (int32_t r = 0; r < ROUNDS; ++r) {
    auto Start = std::chrono::steady_clock::now();
    MeasureEngineFrame(&Root, &Camera);
    GXDrawDone();
    Best[0] = std::min(Best[0], Seconds(Start));
    tTEV::SetDirty();
    Start = std::chrono::steady_clock::now();
    MeasurePlainFrame(Plain, pSource);
    GXDrawDone();
    Best[1] = std::min(Best[1], Seconds(Start));
    tTEV::SetDirty();
  }
  std::printf("a frame of %d two-mesh models: %.2f ms, the plain loop %.2f ms, ratio %.2f (target <= 1.5)\n", MODELS,
              Best[0] * 1e3, Best[1] * 1e3, Best[0] / Best[1]);

  for (tQFWorldNode_List* p : Nodes) QFDelete(p);
  for (size_t i = Models.size(); i-- > 1;) Models[i]->Release();
  pSource->Release();
  Block.Release();
  tXQMem::Release(pPairCopy);
  tQFBinSort::Release();
  tTEV::Shutdown();
  return 0;
}
