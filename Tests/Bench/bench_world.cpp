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
  void Build(tQFWorldNode_List* pParent, int32_t Level) {
    for (int32_t i = 0; i < FAN; ++i) {
      tQFWorldNode_List* pNode = Make(static_cast<int32_t>(m_Nodes.size()));
      pParent->AddChildAtEnd(pNode);
      if (Level < 4) Build(pNode, Level + 1);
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
  Scene.Build(Scene.m_pRoot, 1);  // 10 + 100 + 1,000 + 10,000 under the root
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
      Locators[i].CalculateWorld(&Worlds[i], i ? &Worlds[i / FAN] : QFMatrix_GetUnity());
      Sink += QFCull_BoxInFrustum(&Worlds[i], &Boxes[i], 1);
    }
  };
  auto CleanLoop = [&] {
    for (size_t i = 0; i < Count; ++i) Sink += QFCull_BoxInFrustum(&Worlds[i], &Boxes[i], 1);
  };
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
  std::printf("  (checksum %d)\n", Sink);
  return 0;
}
