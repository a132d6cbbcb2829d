// Blend-graph evaluation speed: 10,000 evaluations of an animation-graph
// instance whose output takes a three-input blend node over 40-node
// animations (two inputs chosen), against the same work done directly in the
// same run: two display-frame builds and one blend into frames of 100 nodes.
// Target: at most 1.25 times the direct work.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "AnimPack.h"
#include "QFAnim/QFAnim.h"
#include "QFAnim/QFAnimList.h"
#include "QFAnim/QFDisplayFrame.h"
#include "QFAnimBlender/QFAnimBlender.h"
#include "QFAnimBlender/QFGraph.h"
#include "QFAnimBlender/QFGraphNodes.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetPool.h"
#include "QFFile/QFFile.h"
#include "Support/FuzzFileLayer.h"
#include "Support/TempFolder.h"
#include "XQMem/XQMem.h"

namespace {

constexpr int32_t ROUNDS = 5;
constexpr int32_t EVALUATIONS = 10000;
constexpr int32_t NODES = 40;
constexpr int32_t FRAMES = 30;

double Seconds(std::chrono::steady_clock::time_point Since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Since).count();
}

// Returns the text that AnimPack_Build turns into a package: one skeleton of 40 nodes, with n0 as
// the root and the other 39 directly under it, and three animations of 30 frames. The names L and
// g written here are the ones main looks up after loading.
std::string Source() {
  std::ostringstream s;
  s << "list L\nskeleton s\n";
  for (int32_t n = 0; n < NODES; ++n) s << "node n" << n << " " << (n ? "n0" : "none") << "\n";
  for (int32_t a = 0; a < 3; ++a) {
    s << "raw " << a << " s " << FRAMES << " 30\n";
    for (int32_t n = 0; n < NODES; ++n) {
      s << "channel n" << n << " translation\n";
      // X is the animation number plus the frame, so the animations differ by a constant: at frame
      // 10 they hold 10, 11 and 12, and an even blend of the first two gives 10.5.
      for (int32_t f = 0; f < FRAMES; ++f) s << a + f << " " << n << " 0\n";
      s << "channel n" << n << " rotation\n";
      for (int32_t f = 0; f < FRAMES; ++f) {
        const double h = 0.01 * (f + n + a);
        // Sine and cosine of the same angle give a quaternion of unit length, turning about Y
        // only.
        s << "0 " << std::sin(h) << " 0 " << std::cos(h) << "\n";
      }
    }
    s << "anim " << a << " raw=" << a << "\n";
  }
  s << "animnode a0 anim=0\nanimnode a1 anim=1\nanimnode a2 anim=2\n"
       "blendnode mix inputs=a0,a1,a2 var=0\noutputnode out input=mix\n"
       "animgraph g list=L nodes=a0,a1,a2,mix,out\n";
  return s.str();
}

}  // namespace

int main() {
  TempFolder Root("orbian-bench-graph");
  FuzzFileLayer_Start(Root);
  QFAnim_Initialise();
  QFAnimBlender_Initialise();
  tQFAssetPool::CreateGroup("//bench", true);
  std::vector<uint8_t> Bytes;
  std::string Error;
  if (!AnimPack_Build(Source(), "bench.anim", Bytes, Error)) {
    std::fprintf(stderr, "%s\n", Error.c_str());
    return 1;
  }
  char Path[QFFILE_MEMPATH_LENGTH];
  // Fills Path with the name that Load opens below; the copy is kept until the block has been
  // released at the end.
  void* pCopy = FuzzFileLayer_Copy(Bytes.data(), Bytes.size(), Path);
  tQFAssetBlock Block;
  tQFAssetPool::Load(Path, &Block, true);
  tQFAnimationGraph* pSource = tQFAnimationGraph::Find("g");
  tQFAnimList* pList = tQFAnimList::Find("L");
  if (!pSource || !pList) {
    std::fprintf(stderr, "the benchmark's package did not load\n");
    return 1;
  }
  tQFAnimationGraph* pGraph = static_cast<tQFAnimationGraph*>(pSource->CreateReference());
  pGraph->SetLoop(true);
  tQFGraphValue Vars[1];
  Vars[0].m_fMaxValue = 1.0f;
  // With three inputs spread evenly over 0 to 1, the middle one lies at 0.5, so 0.25 falls halfway
  // between the first two. This matches the fixed 0.5 of the direct blend below.
  Vars[0].m_fValue = 0.25f;  // inputs 0 and 1 at a share of a half
  tQFDisplayFrame Out, A, B;
  for (tQFDisplayFrame* f : {&Out, &A, &B}) f->Initialise(100, -1);
  const tQFAnim* p0 = pList->GetAnim(0);
  const tQFAnim* p1 = pList->GetAnim(1);

  double Best[2] = {1e30, 1e30};
  float Sink = 0.0f;
  for (int32_t r = 0; r < ROUNDS; ++r) {
    tQFBlendArgs Args;
    Args.m_nVariables = 1;
    Args.m_pVariables = Vars;
    // Started before the clock is read, so the cost of starting is left out of the graph's time.
    pGraph->Start(&Out, Args);
    auto Start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < EVALUATIONS; ++i) {
      Args.UpdateTime(16.667f);
      pGraph->Evaluate(&Out, Args);
      // Only the first evaluation of a round sees the reset flag as Args was made with it; the
      // rest carry on from the time reached.
      Args.m_bReset = false;
    }
    Best[0] = std::min(Best[0], Seconds(Start));
    // Using a result of each side keeps the timed work from being dropped as unused; the sum is
    // printed at the end.
    Sink += Out.PRSData()[1].m_Translation.X;

    float Offset = 0.0f;
    Start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < EVALUATIONS; ++i) {
      Offset += 16.667f / 1000.0f;
      // One subtraction is enough, as a step is only about 0.0167. The frame position stays within
      // 0 to 29, the last frame: an offset of 0.5 gives 14.5.
      if (Offset > 1.0f) Offset -= 1.0f;
      A.Build(p0, Offset * (FRAMES - 1), nullptr);
      B.Build(p1, Offset * (FRAMES - 1), nullptr);
      // A is both a source and the destination, which carries nothing over because the next pass
      // builds A afresh.
      A.Blend(A, B, 0.5f, tQFDisplayFrame::BLEND_NORMAL, nullptr);
    }
    Best[1] = std::min(Best[1], Seconds(Start));
    Sink += A.PRSData()[1].m_Translation.X;
  }
  std::printf("blend graph: %d evaluations of a three-input blend over %d-node animations (best of %d)\n",
              EVALUATIONS, NODES, ROUNDS);
  std::printf("  graph %.3f ms, direct builds and blend %.3f ms, ratio %.2f (target <= 1.25)\n", Best[0] * 1e3,
              Best[1] * 1e3, Best[0] / Best[1]);
  std::printf("  (checksum %g; last poses %g and %g, %d and %d nodes)\n", static_cast<double>(Sink),
              static_cast<double>(Out.PRSData()[1].m_Translation.X), static_cast<double>(A.PRSData()[1].m_Translation.X),
              Out.GetNumNodesUsed(), A.GetNumNodesUsed());
  // The instance goes before the graph it was made from, then the list and the block, and last the
  // memory the package was read from.
  pGraph->Release();
  pSource->DecRef();
  pList->DecRef();
  Block.Release();
  tXQMem::Release(pCopy);
  return 0;
}
