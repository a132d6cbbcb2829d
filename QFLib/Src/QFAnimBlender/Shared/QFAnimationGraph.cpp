// The animation graph: its output and control-variables nodes, its event
// track, its evaluation and its instances.
#include <cstring>

#include "QFAnim/QFDisplayFrame.h"
#include "QFAnimBlender/QFGraph.h"
#include "QFAnimBlender/QFGraphNodes.h"
#include "QFAnimBlender/QFStateGraph.h"
#include "QFAnimBlender/Shared/QFGraphRecord.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"

// Loads, references and evaluates a graph whose result is drawn from one output node. Loading and
// referencing both end by searching the node list for the output and control-variables nodes,
// because evaluation starts from the former. Evaluate then makes two passes from the output node:
// one computes timing, the other fills the display frame, with the animation offset advanced
// between them. The event track settings read at load are handed to the nodes through the blend
// arguments.
tQFAsset::tType* tQFAnimationGraph::GetAssetType() {
  static tQFGraphType<tQFAnimationGraph> s_Type("AnimationGraph");
  return &s_Type;
}

tQFAnimationGraph* tQFAnimationGraph::Find(const char* pName) {
  // The cast depends on the lookup being restricted to this class's TypeID.
  return static_cast<tQFAnimationGraph*>(tQFAssetPool::Find(pName, TypeID, false));
}

tQFAnimationGraph::tQFAnimationGraph(const char* pName) : tQFGraph(pName) {}

tQFAnimationGraph::~tQFAnimationGraph() { tQFAnimationGraph::Reset(); }

tQFAsset::tType* tQFAnimationGraph::GetType() const { return GetAssetType(); }

// State nodes are the one registered node type that is refused.
bool tQFAnimationGraph::AcceptsNode(uint32_t Type) const {
  return tQFGraphNode::IsNodeType(Type) && Type != tQFStateNode::TypeID;
}

void tQFAnimationGraph::Reset() {
  // These point at entries of the node list, so they are cleared before the base class resets the
  // graph.
  m_pOutputNode = nullptr;
  m_pControlVarsNode = nullptr;
  tQFGraph::Reset();
}

int32_t tQFAnimationGraph::DoGetSize() {
  return tQFGraph::DoGetSize() + static_cast<int32_t>(sizeof(*this) - sizeof(tQFGraph));
}

bool tQFAnimationGraph::StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  tQFGraphRecord R(rFile, DataSize, *this);
  // Cleared first, so data older than version 3, which has no such fields, ends up without an
  // event track.
  m_EventTrackName[0] = 0;
  m_nExpectedEvents = 0;
  m_bUseEventTrack = false;
  if (!tQFGraph::StartLoad(rFile, DataSize, Version)) return false;
  if (Version >= 3) {
    if (!R.Name(m_EventTrackName, "event track name") || !R.S32(m_nExpectedEvents, "expected event count"))
      return false;
  }
  m_bUseEventTrack = m_EventTrackName[0] && m_nExpectedEvents > 0;
  // Too many events do not fail the load; the graph just runs without the track.
  if (m_nExpectedEvents > tQFTimeWarp::MAX_EVENTS) {
    // A cycle's timing holds at most 10 event positions.
    QFFAILF("Animation graph '%s' expects %d events of track '%s'; at most %d are kept, so it uses no event track.",
            GetName(), m_nExpectedEvents, m_EventTrackName, tQFTimeWarp::MAX_EVENTS);
    m_nExpectedEvents = 0;
    m_bUseEventTrack = false;
  }
  return true;
}

// Node slots may be empty. If a type occurs more than once, the last one found is used.
void tQFAnimationGraph::FindSpecialNodes() {
  m_pOutputNode = nullptr;
  m_pControlVarsNode = nullptr;
  for (int32_t i = 0; i < m_nNodes; ++i) {
    tQFGraphNode* p = m_pNodes[i];
    if (!p) continue;
    if (p->GetTypeID() == tQFOutputNode::TypeID) m_pOutputNode = p;
    if (p->GetTypeID() == tQFControlVarsNode::TypeID) m_pControlVarsNode = p;
  }
}

bool tQFAnimationGraph::EndLoad(bool ChunkFailed) {
  const bool bDone = tQFGraph::EndLoad(ChunkFailed);
  FindSpecialNodes();
  return bDone;
}

// Copies the event settings but not the special node pointers, which would lead to the source's
// nodes; EndReference finds them in this graph's own list.
bool tQFAnimationGraph::StartReference(tQFAsset& rFromAsset, uint32_t Flags) {
  if (!tQFGraph::StartReference(rFromAsset, Flags)) return false;
  const tQFAnimationGraph& rSource = static_cast<const tQFAnimationGraph&>(rFromAsset);
  std::memcpy(m_EventTrackName, rSource.m_EventTrackName, sizeof(m_EventTrackName));
  m_nExpectedEvents = rSource.m_nExpectedEvents;
  m_bUseEventTrack = rSource.m_bUseEventTrack;
  return true;
}

bool tQFAnimationGraph::EndReference(tQFAsset& rFromAsset, uint32_t Flags, bool ErrorOccured) {
  FindSpecialNodes();
  return tQFGraph::EndReference(rFromAsset, Flags, ErrorOccured);
}

void tQFAnimationGraph::Start(tQFDisplayFrame*, tQFBlendArgs& rArgs) {
  for (int32_t i = 0; i < m_nNodes; ++i)
    if (m_pNodes[i]) m_pNodes[i]->Start(rArgs);
}

void tQFAnimationGraph::End() {
  for (int32_t i = 0; i < m_nNodes; ++i)
    if (m_pNodes[i]) m_pNodes[i]->End();
}

void tQFAnimationGraph::Evaluate(tQFDisplayFrame* pFrame, tQFBlendArgs& rArgs) {
  // Cleared even when there is no output node, so no node stays marked active from an earlier
  // evaluation.
  for (int32_t i = 0; i < m_nNodes; ++i)
    if (m_pNodes[i]) m_pNodes[i]->m_bActive = false;
  if (!m_pOutputNode || !pFrame) return;
  if (m_nExpectedEvents >= 1) {
    rArgs.m_pEventTrackName = m_EventTrackName;
    rArgs.m_nEvents = m_nExpectedEvents;
  } else {
    // rArgs belongs to the caller and may hold another track, so it is overwritten in this case
    // too.
    rArgs.m_pEventTrackName = nullptr;
    rArgs.m_nEvents = 0;
  }
  rArgs.m_Depth = 0;
  // Order matters: the timing pass is given m_TimeWarp to fill, the offset is updated next, and
  // only then are poses evaluated. The depth restarts at 0 for each pass.
  tQFGraphNode::ComputeInput(m_pOutputNode, rArgs, &rArgs.m_TimeWarp);
  rArgs.UpdateAnimOffset(m_bLoop);
  rArgs.m_Depth = 0;
  tQFGraphNode::EvaluateInput(m_pOutputNode, pFrame, rArgs);
}
