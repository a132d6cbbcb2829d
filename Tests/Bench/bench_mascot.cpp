// Benchmark (a program, not a test): the sample disc's frog walking a long
// path, 10,000 frames of tMascot::UpdateAnimation and tMascot::Update,
// against 10,000 of the engine work they rest on done directly in the same
// run: one evaluation of an instance of "//mascot/Root" into a display frame
// and one matrix build.  Target: at most 1.3 times.  It also counts the
// claims made by frames that computed no path (there should be none).
//
//   bench_mascot [DISC]          (default: the disc beside the benchmarks)
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "LoadingManager/LoadingManager.h"
#include "Mascot/Mascot.h"
#include "Mascot/MascotAI.h"
#include "QFAnim/QFAnim.h"
#include "QFAnim/QFDisplayFrame.h"
#include "QFAnimBlender/QFAnimBlender.h"
#include "QFAnimBlender/QFStateGraph.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "QFMaths/QFTrig.h"
#include "QFModel/QFModel.h"
#include "QFScreen/QFScreen.h"
#include "Support/BenchTiming.h"
#include "Support/FuzzFileLayer.h"
#include "Support/HeapHelpers.h"
#include "Support/TempFolder.h"
#include "Util/Units.h"
#include "XQMem/XQMem.h"

namespace {

constexpr int32_t FRAMES = 10000;
constexpr int32_t ROUNDS = 5;
bool s_bPathComputed = false;

void NotePath(const tMascotAI*, void*) { s_bPathComputed = true; }

std::vector<uint8_t> ReadFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(In), {});
}

}  // namespace

int main(int argc, char** argv) {
  std::string Disc = argc > 1 ? argv[1] : std::string(argv[0]).substr(0, std::string(argv[0]).rfind('/') + 1) + "../disc";
  TempFolder Root("orbian-bench-mascot");
  FuzzFileLayer_Start(Root);
  QFAnim_Initialise();
  QFAnimBlender_Initialise();
  QFTrig_Initialise();
  FPS = 50.0f;
  g_fFrameTime = 20.0f;

  std::vector<void*> Copies;
  tQFAssetBlock Blocks[3];
  tQFAssetGroup* pGroup = tQFAssetPool::CreateGroup("//mascot", true);
  const char* const Names[3] = {"mascot_textures", "mascot_models", "mascot_anims"};
  tMascot* pFrog = tMascot::CreateMascot();
  new (XQMEM_NORMAL, __LINE__, __FILE__) tMascotAI(pFrog);
  for (int32_t i = 0; i < 3; ++i) {
    const std::vector<uint8_t> Bytes = ReadFile(Disc + "/home/mascot/" + Names[i] + ".ast");
    if (Bytes.empty()) {
      std::fprintf(stderr, "bench_mascot: no %s on the disc %s\n", Names[i], Disc.c_str());
      return 1;
    }
    if (i < 2) {
      tQFAssetPool::SetGroup(pGroup);
      Copies.push_back(FuzzFileLayer_LoadPackage(Bytes.data(), Bytes.size(), &Blocks[i]));
      continue;
    }
    char Path[QFFILE_MEMPATH_LENGTH];
    Copies.push_back(FuzzFileLayer_Copy(Bytes.data(), Bytes.size(), Path));
    tLMCustomLoadParams Params{};
    Params.m_pLoadFnData = pFrog;
    Params.m_pFilename = Path;
    Params.m_pAssetGroup = pGroup;
    Params.m_pAssetBlock = &Blocks[2];
    tMascot::CustomMascotLoader(Params);
    tQFAsset::FlushFinaliseList();
  }
  if (!pFrog->IsReady()) {
    std::fprintf(stderr, "bench_mascot: the frog did not set up\n");
    return 1;
  }
  // A long walk: from the far left to the far right round a row of boxes,
  // and back again whenever it arrives.
  const float Boxes[] = {-300, -200, 200, 300, 100, 150, 200, 300, 500, -250, 150, 200};
  pFrog->GetAI()->SetControlRects(Boxes, 3);
  pFrog->GetAI()->ValidatePoints();
  tMascotAI::SetPathTrace(NotePath, nullptr);
  pFrog->SetEnableAI(true);

  tQFStateGraph* pShared = tQFStateGraph::Find("//mascot/Root");
  tQFModel* pModel = pFrog->GetModel();
  tQFStateGraph* pGraph = pShared ? static_cast<tQFStateGraph*>(pShared->CreateReference()) : nullptr;
  if (!pGraph || !pModel) {
    std::fprintf(stderr, "bench_mascot: no graph or model\n");
    return 1;
  }
  pGraph->Command("Go");
  tQFDisplayFrame Frame;
  Frame.Initialise(pModel->GetMatrixStackSize(), -1);
  std::vector<msmatrix> Stack(static_cast<size_t>(pModel->GetMatrixStackSize()));

  double Best[2] = {1e30, 1e30};
  int64_t QuietClaims = 0;
  int32_t Paths = 0;
  const qfvector Ends[2] = {qfvector(-1600.0f, 0.0f, 0.0f), qfvector(1600.0f, 0.0f, 0.0f)};
  int32_t End = 1;
  // One frame of the walk; a frog that has arrived is sent to the other end.
  auto WalkFrame = [&]() {
    if (!pFrog->GetAI()->IsDestinationSet()) {
      pFrog->GetAI()->SetDestination(Ends[End]);
      End ^= 1;
    }
    pFrog->UpdateAnimation(nullptr);
    pFrog->Update();
  };
  // The timed rounds run the frames alone: the heap's claim count is read in
  // a round of its own, so the reading is not timed with the frog.
  for (int32_t r = 0; r < ROUNDS; ++r) {
    tClock::time_point Start = tClock::now();
    for (int32_t i = 0; i < FRAMES; ++i) WalkFrame();
    Best[0] = std::min(Best[0], Seconds(Start));
    Start = tClock::now();
    for (int32_t i = 0; i < FRAMES; ++i) {
      pGraph->Evaluate(&Frame, 20.0f);
      Frame.BuildMatrixStack(Stack.data(), nullptr, nullptr);
    }
    Best[1] = std::min(Best[1], Seconds(Start));
  }
  for (int32_t i = 0; i < FRAMES; ++i) {
    const int64_t Before = HeapClaimsSoFar();
    s_bPathComputed = false;
    WalkFrame();
    if (s_bPathComputed)
      ++Paths;
    else
      QuietClaims += HeapClaimsSoFar() - Before;
  }
  std::printf("mascot: %d frames of the disc frog walking (best of %d)\n", FRAMES, ROUNDS);
  std::printf("  mascot %.3f ms, graph and matrices directly %.3f ms, ratio %.2f (target <= 1.3)\n", Best[0] * 1e3,
              Best[1] * 1e3, Best[0] / Best[1]);
  std::printf("  a further %d frames: %d paths computed, claims in frames without a path computation: %lld (target 0)\n",
              FRAMES, static_cast<int>(Paths), static_cast<long long>(QuietClaims));
  tMascotAI::SetPathTrace(nullptr, nullptr);
  Frame.Release();
  pGraph->Release();
  pShared->DecRef();
  QFDelete(pFrog);
  for (tQFAssetBlock& rBlock : Blocks) rBlock.Release();
  for (void* p : Copies) tXQMem::Release(p);
  return 0;
}
