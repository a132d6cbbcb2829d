// World pass speed: a pass over 10,000 containers, each with a box, in a tree
// five levels deep (10 roots' children of 10 of 10 of 10), once with every
// node dirty and once with none, as a ratio to a flat loop in the same run
// that does the same work per node (the locator's world matrix and the box
// test when dirty, the box test alone when clean).  Target: at most 1.5 in
// both cases.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "QFCamera/QFCamera.h"
#include "QFCull/QFCull.h"
#include "QFMaths/QFTrig.h"
#include "QFWorld/QFWorld.h"
#include "Support/TestScreen.h"
#include "XQMem/XQMem.h"

namespace {

constexpr int32_t FAN = 10;

double Seconds(std::chrono::steady_clock::time_point Since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Since).count();
}

struct tScene {
  std::vector<tQFWorldNode_List*> m_Nodes;
  std::vector<tQFWorldAPI_BoundingBox*> m_Boxes;
  std::vector<size_t> m_Parents;  // each node's parent's index (the root's is its own)
  tQFWorldNode_List* m_pRoot = nullptr;

  tQFWorldNode_List* Make(int32_t i) {
    tQFWorldNode_List* pNode = new (XQMEM_NORMAL, __LINE__, "bench_world") tQFWorldNode_List("n");
    tQFWorldAPI_BoundingBox* pBox =
        new (XQMEM_NORMAL | XQMem_Align(16), __LINE__, "bench_world") tQFWorldAPI_BoundingBox("b");
    pBox->GetBoundBox()->m_Min = qfvector(-1.0f, -1.0f, -1.0f);
    pBox->GetBoundBox()->m_Max = qfvector(1.0f, 1.0f, 1.0f);
    pNode->SetQFWorldProcessAPI(pBox, true);
    pNode->SetFlags(0x10);
    pNode->GetLocator().SetPosition(static_cast<float>(i % 40) - 20.0f, 100.0f + static_cast<float>(i % 97),
                                    static_cast<float>(i % 13) - 6.0f);
    m_Nodes.push_back(pNode);
    m_Boxes.push_back(pBox);
    return pNode;
  }
  void Build(size_t Parent, int32_t Level) {
    for (int32_t i = 0; i < FAN; ++i) {
      const size_t Index = m_Nodes.size();
      tQFWorldNode_List* pNode = Make(static_cast<int32_t>(Index));
      m_Parents.push_back(Parent);
      m_Nodes[Parent]->AddChildAtEnd(pNode);
      if (Level < 4) Build(Index, Level + 1);
    }
  }
  ~tScene() {
    for (tQFWorldNode_List* p : m_Nodes) QFDelete(p);
    for (tQFWorldAPI_BoundingBox* p : m_Boxes) QFDelete(p);
  }
};

}  // namespace

// bench_world [ROUNDS]: the best of ROUNDS (7) passes of each kind; more rounds
// give a profiler samples of the passes rather than of the set-up.
int main(int argc, char** argv) {
  const int32_t ROUNDS = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  QFTrig_Initialise();
  ScopedTestScreen Screen(GXEurgb60Hz480IntDf);
  qfcamera Camera;
  QFCamera_Initialise(&Camera);
  QFCamera_SetCurrent(nullptr, &Camera);

  tScene Scene;
  Scene.m_pRoot = Scene.Make(0);
  Scene.m_Parents.push_back(0);
  Scene.Build(0, 1);  // 10 + 100 + 1,000 + 10,000 under the root
  const size_t Count = Scene.m_Nodes.size();
  std::vector<tQFLocator> Locators(Count);
  std::vector<msmatrix> Worlds(Count);
  std::vector<tQFCullBox> Boxes(Count);
  for (size_t i = 0; i < Count; ++i) {
    Locators[i] = Scene.m_Nodes[i]->GetLocator();
    Boxes[i] = *Scene.m_Boxes[i]->GetBoundBox();
  }

  int32_t Sink = 0;
  auto DirtyLoop = [&] {
    for (size_t i = 0; i < Count; ++i) {
      Locators[i].CalculateWorld(&Worlds[i], i ? &Worlds[Scene.m_Parents[i]] : QFMatrix_GetUnity());
      Sink += QFCull_BoxInFrustum(&Worlds[i], &Boxes[i], 1);
    }
  };
  auto CleanLoop = [&] {
    for (size_t i = 0; i < Count; ++i) Sink += QFCull_BoxInFrustum(&Worlds[i], &Boxes[i], 1);
  };
  // The nodes are made depth first, so a parent always comes before its
  // children and the flat loop's matrices are the pass's world matrices: both
  // test the same boxes in the same places and get the same results.
  // Each is timed on its second run, after one that brings its data into the
  // caches (the other three each evict much of it); the dirty pass's marking
  // is its set-up, timed apart from it.
  auto Time = [](auto&& Setup, auto&& Work) {
    Setup();
    Work();
    Setup();
    const auto Start = std::chrono::steady_clock::now();
    Work();
    return Seconds(Start);
  };
  auto Nothing = [] {};
  auto MarkDirty = [&] { Scene.m_pRoot->SetDirty(); };
  auto Pass = [&] { Scene.m_pRoot->ProcessWorld(&Camera, false); };
  double Best[4] = {1e9, 1e9, 1e9, 1e9};
  for (int32_t r = 0; r < ROUNDS; ++r) {
    Best[0] = std::min(Best[0], Time(MarkDirty, Pass));
    Best[1] = std::min(Best[1], Time(Nothing, DirtyLoop));
    Best[2] = std::min(Best[2], Time(Nothing, Pass));
    Best[3] = std::min(Best[3], Time(Nothing, CleanLoop));
  }
  std::printf("world pass over %zu containers with boxes, five levels deep (best of %d)\n", Count, ROUNDS);
  std::printf("  every node dirty: %.3f ms, flat loop %.3f ms, ratio %.2f (target <= 1.5)\n", Best[0] * 1e3,
              Best[1] * 1e3, Best[0] / Best[1]);
  std::printf("  no node dirty:    %.3f ms, flat loop %.3f ms, ratio %.2f (target <= 1.5)\n", Best[2] * 1e3,
              Best[3] * 1e3, Best[2] / Best[3]);
  // The same results from both: the pass's last visibilities against one more
  // run of the flat loop.
  int32_t PassResults = 0, FlatResults = 0;
  for (size_t i = 0; i < Count; ++i) {
    PassResults += Scene.m_Nodes[i]->GetVisibility();
    FlatResults += QFCull_BoxInFrustum(&Worlds[i], &Boxes[i], 1);
  }
  std::printf("  (checksum %d; results: pass %d, flat loop %d%s)\n", Sink, PassResults, FlatResults,
              PassResults == FlatResults ? "" : ", DIFFERENT");
  return 0;
}
