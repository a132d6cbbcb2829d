// Fuzz target: arbitrary bytes read as a package through a memory path with
// the blend-graph types registered and a fixture animation list "L" of two
// small animations (the first with an event track "beat") in the pool.  Every
// state graph and animation graph loaded gets an instance, evaluated for 60
// frames of time steps drawn from the input (negative ones included) with
// commands and variable changes drawn from it too, then released.  Nothing
// may read outside its buffers, and every input ends.  Each input starts from
// an empty pool (the fixture list is loaded afresh) and everything is
// released after it, what its failed loads left behind included, so that a
// finding reproduces from its one input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AnimPack.h"
#include "QFAnim/QFAnim.h"
#include "QFAnim/QFAnimList.h"
#include "QFAnim/QFDisplayFrame.h"
#include "QFAnimBlender/QFAnimBlender.h"
#include "QFAnimBlender/QFGraph.h"
#include "QFAnimBlender/QFStateGraph.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "QFFile/QFFile.h"
#include "Support/FuzzFileLayer.h"
#include "Support/TempFolder.h"
#include "XQMem/XQMem.h"

namespace {

const char kList[] =
    "list L\n"
    "skeleton s\nnode a none\nnode b a\nnode c b\n"
    "raw 0 s 4 30\nvelocity 0 0 10 0 1 0 0.5\nvelocity 0 0 10 0 1 0 0.5\nvelocity 0 0 10 0 1 0 0.5\n"
    "velocity 0 0 10 0 1 0 0.5\nevents beat 0:0 2:0.5\n"
    "channel a translation\n0 0 0\n1 0 0\n2 0 0\n3 0 0\n"
    "raw 1 s 2 0\n"
    "anim 0 raw=0\nanim 1 raw=1\n";

struct tFixture {
  TempFolder m_Root{"orbian-fuzz-graph"};
  std::vector<uint8_t> m_List;  // the fixture list's package
  tQFDisplayFrame m_Frame;

  tFixture() {
    FuzzFileLayer_Start(m_Root);
    QFAnim_Initialise();
    QFAnimBlender_Initialise();
    std::string Error;
    if (!AnimPack_Build(kList, "fuzz.anim", m_List, Error)) {
      std::fprintf(stderr, "fuzz_anim_graph: the fixture list: %s\n", Error.c_str());
      std::abort();
    }
    m_Frame.Initialise(100, -1);
  }
};

// Every asset in the pool, each with a reference taken so that none goes
// while the caller works through them.
std::vector<tQFAsset*> HoldAll() {
  std::vector<tQFAsset*> All;
  tQFAssetIteratorBase It(tQFAssetPool::GetRoot(), true);
  while (tQFAsset* p = It.GetNext()) {
    p->IncRef();
    All.push_back(p);
  }
  return All;
}

// Releases every asset in the pool and deletes every group.  A load that
// failed leaves its asset held by nobody and not marked for release, still
// holding what it found before the fault; an asset held by such a one stays
// too.  Each is marked and let go; what stays after that is held in a ring,
// which a reset (each letting go of what it holds) breaks.
void ReleaseAll() {
  for (int32_t Pass = 0; Pass < 4; ++Pass) {
    std::vector<tQFAsset*> All = HoldAll();
    if (All.empty()) break;
    if (Pass > 0)
      for (tQFAsset* p : All) p->StartReset();
    for (tQFAsset* p : All) p->Release();
  }
  tQFAssetIteratorBase Left(tQFAssetPool::GetRoot(), true);
  if (Left.GetNext()) {
    std::fprintf(stderr, "fuzz_anim_graph: an asset could not be released\n");
    std::abort();
  }
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  for (tQFAssetGroup* p = tQFAssetPool::GetRoot()->GetChild(); p;) {
    tQFAssetGroup* pNext = p->GetNext();
    p->Delete(false);
    p = pNext;
  }
}

// Bytes of the input, round and round.
class tDraw {
 public:
  tDraw(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
  uint8_t Next() { return m_n ? m_p[m_i++ % m_n] : 0; }

 private:
  const uint8_t* m_p;
  size_t m_n;
  size_t m_i = 0;
};

void Run(tQFStateGraph& rGraph, tQFDisplayFrame& rFrame, tDraw& rDraw) {
  for (int32_t f = 0; f < 60; ++f) {
    const uint8_t Op = rDraw.Next();
    if ((Op & 7) == 0) {
      tQFStateGraph::tState* pLast = rGraph.GetLastState();
      const tQFStateNode* pNode = pLast ? pLast->GetStateNode() : nullptr;
      const int32_t n = pNode ? pNode->GetNumTransitions() : 0;
      const int32_t Pick = rDraw.Next() % (n + 1);
      rGraph.Command(Pick < n ? pNode->GetTransition(Pick)->Name() : "Fly");
    } else if ((Op & 7) == 1 && rGraph.GetNumVariables() > 0) {
      rGraph.GetVariable(rDraw.Next() % rGraph.GetNumVariables())
          ->SetValue(static_cast<float>(static_cast<int8_t>(rDraw.Next())));
    } else if ((Op & 7) == 2) {
      rGraph.ChangeState(static_cast<long>(static_cast<int8_t>(rDraw.Next())), static_cast<float>(rDraw.Next()));
    }
    rGraph.Evaluate(&rFrame, static_cast<float>(static_cast<int8_t>(rDraw.Next())));
  }
  rGraph.IsLastState("idle", true);
}

void Run(tQFAnimationGraph& rGraph, tQFDisplayFrame& rFrame, tDraw& rDraw) {
  tQFGraphValue Vars[2];
  for (tQFGraphValue& v : Vars) {
    v.m_fMinValue = -1.0f;
    v.m_fMaxValue = 1.0f;
  }
  tQFBlendArgs Args;
  Args.m_nVariables = 2;
  Args.m_pVariables = Vars;
  rGraph.Start(&rFrame, Args);
  for (int32_t f = 0; f < 60; ++f) {
    Vars[rDraw.Next() & 1].SetValue(static_cast<float>(static_cast<int8_t>(rDraw.Next())) / 64.0f);
    Args.UpdateTime(static_cast<float>(static_cast<int8_t>(rDraw.Next())));
    rGraph.Evaluate(&rFrame, Args);
    Args.m_bReset = false;
  }
  rGraph.End();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFixture s_Fixture;
  if (Size > 1 << 20) return 0;
  tQFAssetPool::CreateGroup("//fuzz", true);
  tQFAssetBlock ListBlock;
  void* pListCopy = FuzzFileLayer_LoadPackage(s_Fixture.m_List.data(), s_Fixture.m_List.size(), &ListBlock);
  tQFAssetBlock Block;
  void* pCopy = FuzzFileLayer_LoadPackage(pData, Size, &Block);
  tDraw Draw(pData, Size);
  for (int32_t i = 0; i < Block.GetNumIndicesInBlock(); ++i) {
    tQFAsset* pAsset = Block.GetAsset(i);
    if (!pAsset || !pAsset->IsValid()) continue;
    if (pAsset->GetTypeID() == tQFStateGraph::TypeID) {
      tQFStateGraph* pGraph = static_cast<tQFStateGraph*>(static_cast<tQFStateGraph*>(pAsset)->CreateReference());
      if (pGraph) {
        Run(*pGraph, s_Fixture.m_Frame, Draw);
        pGraph->Release();
      }
    } else if (pAsset->GetTypeID() == tQFAnimationGraph::TypeID) {
      tQFAnimationGraph* pGraph =
          static_cast<tQFAnimationGraph*>(static_cast<tQFAnimationGraph*>(pAsset)->CreateReference());
      if (pGraph) {
        Run(*pGraph, s_Fixture.m_Frame, Draw);
        pGraph->Release();
      }
    }
  }
  Block.Release();
  ListBlock.Release();
  ReleaseAll();
  tXQMem::Release(pCopy);
  tXQMem::Release(pListCopy);
  return 0;
}
