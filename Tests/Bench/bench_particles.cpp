// Particle step and sprite vertex speed: a sprite emitter of 10,000
// particles, all alive, with two forces (a planar one and a spherical one
// with decay) and two finite planes.  One PreRender step, and the vertex
// building of one sprite Render (scales, view matrix, a quad per particle),
// each as a ratio to a reference in the same run: the same 10,000 positions
// transformed by one 4 × 4 matrix in a plain loop.  Targets: the step at
// most 4, the vertex building at most 3.  The heap's claim count is the
// same before and after 1,000 steps.
//
// Each measured loop is a function of its own, so that an instruction count
// tells them apart: Tests/Bench/callgrind_ratio.sh runs this program under
// valgrind's callgrind and prints the ratios of the counts (MeasureStep and
// MeasureVertices to MeasureReference), figures a busy machine does not move.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AstPack.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBinSort/QFBinSort.h"
#include "QFCamera/QFCamera.h"
#include "QFFile/QFFile.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFTrig.h"
#include "QFParticle/QFParticle.h"
#include "Support/FileLayerFixture.h"
#include "Support/HeapHelpers.h"
#include "Support/TestMaterials.h"
#include "Support/TestScreen.h"
#include "XQMem/XQMem.h"

namespace {

constexpr int32_t PARTICLES = 10000;
int32_t ROUNDS = 7;  // bench_particles [ROUNDS]: more for a profiler's samples

double Seconds(std::chrono::steady_clock::time_point Since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Since).count();
}

// The package: the material, the forces, the planes and the emitter, 200
// units in front of the camera, its particles living 2 s.
std::string Package() {
  TestEffect Effect;
  Effect.m_Shader = "UNTEXTURED";
  const std::string Material = TestMaterial_Description("mat", TestMaterialRecord{}, {Effect});
  const std::string Square =
      "  s32 4\n  f32 0 -60 -30 -1 0 0\n  f32 60 0 -30 0 -1 0\n  f32 0 60 -30 1 0 0\n  f32 -60 0 -30 0 1 0\n";
  return "set QFAS\n" + Material.substr(Material.find('\n') + 1) +
         "asset FRCE \"gravity\"\n  f32 0 0 0\n  f32 0 0 -1\n  f32 60\n  s32 0\n  f32 0 0.1 0\n"
         "asset FRCE \"pull\"\n  f32 0 200 40\n  f32 0 0 1\n  f32 400\n  s32 1\n  f32 0 0.1 0.01\n"
         "asset PLNE \"floor\"\n  f32 0 200 -30\n  f32 0 0 1\n  f32 0.5 0.2\n" + Square +
         "asset PLNE \"roof\"\n  f32 0 200 60\n  f32 0 0 -1\n  f32 0.5 0.2\n" + Square +
         "asset PRSP \"sparks\" version=2\n"
         "  f32 0 200 0\n  f32 0 0 1\n  f32 0.5 0.3 0 3.14159\n  f32 60 0.3\n  s32 1\n  f32 2 0\n"
         "  s32 " + std::to_string(PARTICLES) + " 2 2\n  str \"gravity\"\n  str \"pull\"\n  str \"floor\"\n  str \"roof\"\n"
         "  s32 0\n  f32 0 0 0 0 0 0\n  str \"\"\n  str \"mat\"\n  f32 4 0.2 0.1 0.3 2 0.5 0 1\n  s32 3\n"
         "  u8 255 255 200 255 255 160 60 255 200 40 20 128\n  f32 0.4\n";
}

// The engine's step: one PreRender of every particle.
__attribute__((noinline)) void MeasureStep(tQFEmitter* pEmitter) { pEmitter->PreRender(); }

// The vertex building of one sprite Render.
__attribute__((noinline)) int32_t MeasureVertices(tWIISpriteEmitter* pEmitter) {
  pEmitter->BuildVertices();
  return pEmitter->GetNumVertices();
}

// The reference: the same positions through one matrix.
__attribute__((noinline)) float MeasureReference(const qfvector* pIn, qfvector* pOut, int32_t Count,
                                                 const msmatrix& rMatrix) {
  for (int32_t i = 0; i < Count; ++i) QFVector_TransformCoord(&pOut[i], &pIn[i], &rMatrix);
  return pOut[Count - 1].X;
}

// A hash of bytes (FNV-1a), for the results' checksum.
uint32_t HashBytes(uint32_t Hash, const void* pBytes, size_t Size) {
  const uint8_t* p = static_cast<const uint8_t*>(pBytes);
  for (size_t i = 0; i < Size; ++i) Hash = (Hash ^ p[i]) * 16777619u;
  return Hash;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) ROUNDS = std::max(1, std::atoi(argv[1]));
  QFTrig_Initialise();
  EnsureFileLayer();
  ScopedTestScreen Screen(GXEurgb60Hz480IntDf);
  qfcamera Camera;
  QFCamera_Initialise(&Camera);
  QFCamera_SetCurrent(nullptr, &Camera);
  tQFAssetPool::RegisterAssetType(*tWIIMaterial::GetAssetType());
  tWIISpriteEmitter::GetAssetType();
  tQFForce::GetAssetType();
  tQFPlane::GetAssetType();
  tQFAssetPool::CreateGroup("//bench", true);

  std::vector<uint8_t> Bytes;
  std::string Error;
  if (!AstPack_Build(Package(), Bytes, Error)) {
    std::fprintf(stderr, "bench_particles: %s\n", Error.c_str());
    return 1;
  }
  void* pBytes = tXQMem::Claim(static_cast<int32_t>(Bytes.size()), XQMEM_NORMAL, __LINE__, "bench_particles");
  std::copy(Bytes.begin(), Bytes.end(), static_cast<uint8_t*>(pBytes));
  char Path[QFFILE_MEMPATH_LENGTH];
  QFFile_CreateMemPath(pBytes, static_cast<int32_t>(Bytes.size()), Path);
  tQFAssetBlock Block;
  tQFAsset* pAsset = nullptr;
  if (tQFAssetPool::Load(Path, &Block, true)) pAsset = tQFAssetPool::Find("sparks", tQFSpriteEmitter::TypeID);
  if (!pAsset) {
    std::fprintf(stderr, "bench_particles: the emitter did not load\n");
    return 1;
  }
  tWIISpriteEmitter* pEmitter = static_cast<tWIISpriteEmitter*>(pAsset->GetAssetReferenceable());
  // Two seconds of steps: every particle alive.
  for (int32_t i = 0; i < 150; ++i) pEmitter->PreRender();
  int32_t Alive = 0;
  for (int32_t i = 0; i < PARTICLES; ++i)
    Alive += pEmitter->GetAges()[i] >= 0.0f && pEmitter->GetAges()[i] < pEmitter->GetLifespan();

  std::vector<qfvector> Positions(pEmitter->GetPositions(), pEmitter->GetPositions() + PARTICLES);
  std::vector<qfvector> Out(PARTICLES);
  msmatrix Turn;
  QFMatrix_CreateIR(&Turn, 300, 700, 100);
  Turn.m44[1][3] = 50.0f;

  double Best[3] = {1e9, 1e9, 1e9};
  float Sink = 0.0f;
  int32_t Vertices = 0;
  for (int32_t r = 0; r < ROUNDS; ++r) {
    auto Start = std::chrono::steady_clock::now();
    MeasureStep(pEmitter);
    Best[0] = std::min(Best[0], Seconds(Start));

    Start = std::chrono::steady_clock::now();
    Vertices = MeasureVertices(pEmitter);
    Best[1] = std::min(Best[1], Seconds(Start));

    Start = std::chrono::steady_clock::now();
    Sink += MeasureReference(Positions.data(), Out.data(), PARTICLES, Turn);
    Best[2] = std::min(Best[2], Seconds(Start));
  }
  const int64_t Before = HeapClaimsSoFar();
  for (int32_t i = 0; i < 1000; ++i) pEmitter->PreRender();
  const int64_t After = HeapClaimsSoFar();
  // The results of the steps and of one more vertex build, to the bit: a
  // change of speed must leave them as they were.
  // (built outside MeasureVertices, whose instructions the profile counts)
  pEmitter->BuildVertices();
  const int32_t Drawn = pEmitter->GetNumVertices();
  uint32_t Results = 2166136261u;
  Results = HashBytes(Results, pEmitter->GetPositions(), PARTICLES * sizeof(qfvector));
  Results = HashBytes(Results, pEmitter->GetVelocities(), PARTICLES * sizeof(qfvector));
  Results = HashBytes(Results, pEmitter->GetAges(), PARTICLES * sizeof(float));
  if (pEmitter->GetRotations()) Results = HashBytes(Results, pEmitter->GetRotations(), PARTICLES * sizeof(float));
  Results = HashBytes(Results, pEmitter->GetVertices(), static_cast<size_t>(Drawn) * sizeof(*pEmitter->GetVertices()));

  std::printf("sprite emitter of %d particles (%d alive), two forces, two finite planes (best of %d)\n", PARTICLES,
              Alive, ROUNDS);
  std::printf("  step:            %.3f ms, reference %.3f ms, ratio %.2f (target <= 4)\n", Best[0] * 1e3,
              Best[2] * 1e3, Best[0] / Best[2]);
  std::printf("  vertex building: %.3f ms (%d vertices), reference %.3f ms, ratio %.2f (target <= 3)\n",
              Best[1] * 1e3, Vertices, Best[2] * 1e3, Best[1] / Best[2]);
  std::printf("  claims during 1,000 steps: %lld%s\n", static_cast<long long>(After - Before),
              After == Before ? "" : " (target 0)");
  std::printf("  (checksum %g, results %08x)\n", static_cast<double>(Sink), Results);
  Block.Release();
  tXQMem::Release(pBytes);
  return 0;
}
