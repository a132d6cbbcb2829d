// State graphs and state nodes: loading, instances, commands, the list of
// blending states and the character's movement.
#include "QFAnimBlender/QFStateGraph.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "QFAnimBlender/Shared/QFGraphRecord.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "QFMaths/QFQuat.h"
#include "XQMem/XQMem.h"

namespace {
constexpr const char* kFile = "QFStateGraph";
// The node capacity of m_TempDF, the frame a state is evaluated into before it is blended over the
// others.
constexpr int32_t kScratchNodes = 100;

// Ignores case, and a null name matches nothing, not even another null.
bool SameName(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

// The name a graph is known by: an instance's is its source's.
const char* GraphName(const tQFGraph* pGraph) {
  const tQFAssetReferenceable* pSource = pGraph->ReferenceOf();
  return pSource ? pSource->GetName() : pGraph->GetName();
}
}  // namespace

// ---------------------------------------------------------------------------
// State nodes
// ---------------------------------------------------------------------------
tQFAsset::tType* tQFStateNode::GetAssetType() {
  // Built on the first call and then kept, so GetType returns the same record for every node of
  // this class.
  static tQFGraphType<tQFStateNode> s_Type("StateNode");
  return &s_Type;
}

tQFAsset::tType* tQFStateNode::GetType() const { return GetAssetType(); }

tQFStateNode::~tQFStateNode() { tQFStateNode::Reset(); }

// Undoes what StartLoad or StartReference took. An instance releases the graph reference it
// created, while a source drops the count it got from Find.
void tQFStateNode::Reset() {
  if (m_pGraph) {
    if (m_bInstance)
      m_pGraph->Release();
    else
      m_pGraph->DecRef();
  }
  m_pGraph = nullptr;
  // Instances point into the source's array, so only the source frees it; a release by an instance
  // would leave the others with a dangling pointer.
  if (!m_bInstance && m_pTransitions) tXQMem::Release(m_pTransitions);
  m_pTransitions = nullptr;
  m_nTransitions = 0;
  m_pDefaultTransition = nullptr;
  m_DefaultTransition[0] = 0;
  tQFGraphNode::Reset();
}

int32_t tQFStateNode::DoGetSize() {
  // Adds only what this class has beyond tQFGraphNode. The shared transitions are counted at the
  // source, not again for each instance.
  return tQFGraphNode::DoGetSize() + static_cast<int32_t>(sizeof(*this) - sizeof(tQFGraphNode)) +
         (m_bInstance ? 0 : m_nTransitions * static_cast<int32_t>(sizeof(tTransition)));
}

bool tQFStateNode::StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  // R is built before the base class reads, because it takes the record's end from the current
  // file position; built later, its limit would lie too far on.
  tQFGraphRecord R(rFile, DataSize, *this);
  if (!tQFGraphNode::StartLoad(rFile, DataSize, Version)) return false;
  char Name[32];
  if (!R.Name(Name, "animation graph name")) return false;
  if (Name[0]) {
    m_pGraph = tQFAnimationGraph::Find(Name);
    // A graph that is found but not valid is given back at once. The node still loads and simply
    // evaluates nothing.
    if (m_pGraph && !m_pGraph->IsValid()) {
      m_pGraph->DecRef();
      m_pGraph = nullptr;
    }
  }
  // Records of older kinds end sooner: transitions are read from kind version 2, the loop flag and
  // default name from 3.
  if (m_KindVersion >= 2) {
    int32_t n = 0;
    // Count checks the number against the bytes left before it is used to size the claim.
    if (!R.Count(n, tTransition::RECORD_BYTES, "transition count")) return false;
    if (n > 0) {
      m_pTransitions = static_cast<tTransition*>(tXQMem::Claim(n * static_cast<int32_t>(sizeof(tTransition)),
                                                               kQFGraphArrayFlags | XQMEM_ZERO_FILL, __LINE__, kFile));
      if (!m_pTransitions) return R.Damaged("no memory for the transitions");
    }
    m_nTransitions = n;
    for (int32_t i = 0; i < n; ++i) {
      tTransition& t = m_pTransitions[i];
      // This word has no use here but must be read to keep the following fields in place.
      int32_t Unused = 0;
      if (!R.S32(Unused, "transition") || !R.Name(t.m_Name, "transition name") ||
          !R.F32(t.m_fTransitionTime, "transition time") || !R.S32(t.m_FromMode, "transition") ||
          !R.S32(t.m_ToMode, "transition") || !R.Name(t.m_DestinationState, "destination name"))
        return false;
      // A negative time counts as no blend: Evaluate gives a state with duration 0 full weight at
      // once.
      if (t.m_fTransitionTime < 0.0f) t.m_fTransitionTime = 0.0f;
    }
  }
  if (m_KindVersion >= 3) {
    if (!R.Flag(m_bLoop, "loop flag") || !R.Name(m_DefaultTransition, "default transition name")) return false;
    if (m_pGraph) m_pGraph->SetLoop(m_bLoop);
  }
  // Looked up only now, as the search needs the loaded list. An empty or unknown name leaves no
  // default.
  m_pDefaultTransition = m_DefaultTransition[0] ? GetTransition(m_DefaultTransition) : nullptr;
  return true;
}

// Gives the instance its own reference of the graph but shares the source's transitions, so the
// source must outlive it.
bool tQFStateNode::StartReference(tQFAsset& rFromAsset, uint32_t Flags) {
  if (!tQFGraphNode::StartReference(rFromAsset, Flags)) return false;
  const tQFStateNode& rSource = static_cast<const tQFStateNode&>(rFromAsset);
  if (rSource.m_pGraph) {
    m_pGraph = static_cast<tQFAnimationGraph*>(rSource.m_pGraph->CreateReference());
    if (m_pGraph) m_pGraph->SetLoop(rSource.m_pGraph->GetLoop());
  }
  m_bLoop = rSource.m_bLoop;
  m_nTransitions = rSource.m_nTransitions;
  m_pTransitions = rSource.m_pTransitions;
  std::snprintf(m_DefaultTransition, sizeof(m_DefaultTransition), "%s", rSource.m_DefaultTransition);
  // The pointer can be copied as it is, since it points into the array both nodes share.
  m_pDefaultTransition = rSource.m_pDefaultTransition;
  return true;
}

void tQFStateNode::Evaluate(tQFDisplayFrame* pFrame, tQFBlendArgs& rArgs) {
  if (m_pGraph) m_pGraph->Evaluate(pFrame, rArgs);
}

tQFStateNode::tTransition* tQFStateNode::GetTransition(int32_t Index) const {
  return (Index >= 0 && Index < m_nTransitions) ? &m_pTransitions[Index] : nullptr;
}

// Names compare without case, and of two equal names the first in the list wins.
tQFStateNode::tTransition* tQFStateNode::GetTransition(const char* pName) const {
  for (int32_t i = 0; i < m_nTransitions; ++i)
    if (SameName(m_pTransitions[i].m_Name, pName)) return &m_pTransitions[i];
  return nullptr;
}

// ---------------------------------------------------------------------------
// State graphs
// ---------------------------------------------------------------------------
tQFAsset::tType* tQFStateGraph::GetAssetType() {
  static tQFGraphType<tQFStateGraph> s_Type("StateGraph");
  return &s_Type;
}

tQFAsset::tType* tQFStateGraph::GetType() const { return GetAssetType(); }

tQFStateGraph* tQFStateGraph::Find(const char* pName) {
  return static_cast<tQFStateGraph*>(tQFAssetPool::Find(pName, TypeID, false));
}

tQFStateGraph::tQFStateGraph(const char* pName) : tQFGraph(pName) {
  m_TempDF.Initialise(kScratchNodes, -1);
  // No capacity means the claim failed. The static flag limits the report to one, however many
  // graphs are made.
  if (!m_TempDF.GetMaxNodes()) {
    static bool s_bReported = false;
    if (!s_bReported) QFFAIL("No memory for a state graph's scratch display frame; it blends nothing.");
    s_bReported = true;
  }
}

tQFStateGraph::~tQFStateGraph() { tQFStateGraph::Reset(); }

void tQFStateGraph::Reset() {
  // The states refer to the nodes and variables that go now.
  for (tState& s : m_StatePool) s = tState();
  m_nStatesInList = 0;
  tQFGraph::Reset();
  QFDeleteArray(m_pVariables);
  m_pVariables = nullptr;
  m_nVariables = 0;
  m_pEditValue = nullptr;
}

int32_t tQFStateGraph::DoGetSize() {
  // Unlike a node's transitions, the variables are copied for each instance, so they count for
  // instances too.
  return tQFGraph::DoGetSize() + static_cast<int32_t>(sizeof(*this) - sizeof(tQFGraph)) +
         m_nVariables * static_cast<int32_t>(sizeof(tQFGraphValue));
}

bool tQFStateGraph::StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  tQFGraphRecord R(rFile, DataSize, *this);
  // Only the low byte is compared: 0x0102 passes with 2, and 0x0301 is refused with 1.
  if ((Version & 0xff) < 2) return R.Damaged("version");
  if (!tQFGraph::StartLoad(rFile, DataSize, Version)) return false;
  int32_t n = 0;
  if (!R.Count(n, tQFGraphValue::RECORD_BYTES, "variable count")) return false;
  if (n > 0) {
    m_pVariables = QFNewArray<tQFGraphValue>(static_cast<size_t>(n), XQMEM_NORMAL, __LINE__, kFile);
    if (!m_pVariables) return R.Damaged("no memory for the variables");
  }
  m_nVariables = n;
  // R.Left() is asked anew for each variable, so the limit shrinks as the file position moves on.
  for (int32_t i = 0; i < n; ++i)
    if (!m_pVariables[i].Load(rFile, R.Left())) return R.Damaged("variable");
  return true;
}

bool tQFStateGraph::EndLoad(bool ChunkFailed) {
  const bool bDone = tQFGraph::EndLoad(ChunkFailed);
  // Node 0 is the starting state, entered once the base class has finished. The L picks the index
  // overload; a plain 0 could as well be a null pointer and would not compile.
  ChangeState(0L, 0.0f);
  return bDone;
}

bool tQFStateGraph::StartReference(tQFAsset& rFromAsset, uint32_t Flags) {
  if (!tQFGraph::StartReference(rFromAsset, Flags)) return false;
  const tQFStateGraph& rSource = static_cast<const tQFStateGraph&>(rFromAsset);
  if (rSource.m_nVariables > 0) {
    m_pVariables = QFNewArray<tQFGraphValue>(static_cast<size_t>(rSource.m_nVariables), XQMEM_NORMAL, __LINE__, kFile);
    if (!m_pVariables) return false;
    m_nVariables = rSource.m_nVariables;
    // Values are copied, so changing a variable of one instance leaves the source and other
    // instances as they were.
    for (int32_t i = 0; i < m_nVariables; ++i) m_pVariables[i] = rSource.m_pVariables[i];
  }
  return true;
}

bool tQFStateGraph::EndReference(tQFAsset& rFromAsset, uint32_t Flags, bool ErrorOccured) {
  const bool bDone = tQFGraph::EndReference(rFromAsset, Flags, ErrorOccured);
  if (bDone) ChangeState(0L, 0.0f);
  return bDone;
}

tQFStateNode* tQFStateGraph::GetStateNode(long Index) { return static_cast<tQFStateNode*>(GetNode(Index)); }

tQFStateNode* tQFStateGraph::GetStateNode(const char* pName) {
  for (int32_t i = 0; i < m_nNodes; ++i)
    if (m_pNodes[i] && SameName(m_pNodes[i]->GetName(), pName)) return static_cast<tQFStateNode*>(m_pNodes[i]);
  return nullptr;
}

tQFStateGraph::tState* tQFStateGraph::GetStateInList(int32_t Index) const {
  return (Index >= 0 && Index < m_nStatesInList) ? m_pStateList[Index] : nullptr;
}

tQFGraphValue* tQFStateGraph::GetVariable(int32_t Index) const {
  return (Index >= 0 && Index < m_nVariables) ? &m_pVariables[Index] : nullptr;
}

tQFGraphValue* tQFStateGraph::GetVariable(const char* pName) {
  for (int32_t i = 0; i < m_nVariables; ++i)
    if (SameName(m_pVariables[i].m_Name, pName)) return &m_pVariables[i];
  return nullptr;
}

// Takes a free pool entry and appends it to the list, which makes it the last and so the current
// state. A null node or a full list changes nothing and answers false.
bool tQFStateGraph::Enter(tQFStateNode* pNode, float BlendTimeMS, tQFStateNode* pReturn) {
  if (!pNode || m_nStatesInList >= MAX_STATES) return false;
  tState* pState = nullptr;
  for (tState& s : m_StatePool)
    if (s.m_bFree) {
      pState = &s;
      break;
    }
  if (!pState) return false;
  pState->m_pReturnStateNode = pReturn;
  pState->m_pStateNode = pNode;
  pState->m_Args.Reset();
  pState->m_bFree = false;
  // Evaluate sees this flag and calls the graph's Start before the first evaluation.
  pState->m_bStart = true;
  pState->m_fBlendDuration = BlendTimeMS;
  pState->m_fBlendTime = 0.0f;
  // Not evaluated yet: no weight (a freed entry still holds its last one).
  pState->m_fBlendWeight = 0.0f;
  pState->m_Args.m_nVariables = m_nVariables;
  // The state reads the graph's variables through this pointer, so later changes reach it while it
  // plays; Reset must therefore clear the states before it deletes the variables.
  pState->m_Args.m_pVariables = m_pVariables;
  m_pStateList[m_nStatesInList++] = pState;
  return true;
}

bool tQFStateGraph::ChangeState(tQFStateNode* pNode, float BlendTimeMS) { return Enter(pNode, BlendTimeMS, nullptr); }

bool tQFStateGraph::ChangeState(const char* pName, float BlendTimeMS) {
  return Enter(GetStateNode(pName), BlendTimeMS, nullptr);
}

bool tQFStateGraph::ChangeState(long Index, float BlendTimeMS) {
  // An index outside the node list enters nothing.
  if (Index < 0 || Index >= m_nNodes) return false;
  return Enter(GetStateNode(Index), BlendTimeMS, nullptr);
}

// Remembers the node being left as the one to return to; UpdateList goes back there when the new
// state's animation runs out and it has no default transition.
void tQFStateGraph::ChangeState(const tQFStateNode::tTransition* pTransition) {
  if (!pTransition) return;
  tQFStateNode* pDestination = GetStateNode(pTransition->m_DestinationState);
  if (!pDestination || m_nStatesInList >= MAX_STATES) return;
  tState* pLast = GetLastState();
  Enter(pDestination, pTransition->m_fTransitionTime, pLast ? pLast->m_pStateNode : nullptr);
}

// Commands are the transition names of the current state's node. An unknown one is reported and
// the state stays.
void tQFStateGraph::Command(const char* pText) {
  tState* pLast = GetLastState();
  tQFStateNode* pNode = pLast ? pLast->m_pStateNode : nullptr;
  if (!pNode || !pText) return;
  if (const tQFStateNode::tTransition* pTransition = pNode->GetTransition(pText)) {
    ChangeState(pTransition);
    return;
  }
  QFFAILF("%s is not a valid command for the current state %s.", pText, pNode->GetName());
}

bool tQFStateGraph::IsLastState(const char* pName, bool bOnlyState) const {
  if (m_nStatesInList <= 0) return false;
  if (bOnlyState && m_nStatesInList > 1) return false;
  // The name compared is that of the state's animation graph, not of the state node.
  const tQFAnimationGraph* pGraph = GetLastState()->GetGraph();
  return pGraph && SameName(GraphName(pGraph), pName);
}

// Lays the states over one another from oldest to newest, then advances the blends, and last moves
// the character by the blended velocity.
void tQFStateGraph::Evaluate(tQFDisplayFrame* pFrame, float TimeStepMS) {
  if (!pFrame) return;
  for (int32_t i = 0; i < m_nStatesInList; ++i) {
    tState& s = *m_pStateList[i];
    // The oldest state is the base and has full weight. A later one that is 50 ms into a 200 ms
    // blend gets 0.25; a duration of 0 skips the division.
    s.m_fBlendWeight = (i == 0 || s.m_fBlendDuration <= 0.0f) ? 1.0f : s.m_fBlendTime / s.m_fBlendDuration;
    s.m_Args.UpdateTime(TimeStepMS);
    tQFAnimationGraph* pGraph = s.GetGraph();
    if (s.m_bStart && pGraph) {
      pGraph->Start(pFrame, s.m_Args);
      s.m_bStart = false;
    }
    if (pGraph) {
      // At full weight nothing of the earlier states has to be mixed in, so the scratch frame is
      // not needed.
      if (s.m_fBlendWeight >= 1.0f) {
        pGraph->Evaluate(pFrame, s.m_Args);
      } else {
        pGraph->Evaluate(&m_TempDF, s.m_Args);
        pFrame->Blend(*pFrame, m_TempDF, s.m_fBlendWeight, tQFDisplayFrame::BLEND_NORMAL, nullptr);
        // A copy, because the result is written into the same velocity it is blended from.
        const tQFAnimVelocity From = pFrame->m_LocatorVelocity;
        tQFAnimVelocity::Interpolate(From, m_TempDF.m_LocatorVelocity, s.m_fBlendWeight, &pFrame->m_LocatorVelocity);
      }
    }
    s.m_Args.m_bReset = false;
  }
  // Blend times advance after the evaluation, so a new state starts at weight 0: with 200 ms and
  // steps of 50 its weights are 0, 0.25, 0.5 and 0.75, then it becomes the base.
  UpdateList(TimeStepMS);
  UpdatePosition(pFrame, TimeStepMS);
}

// Advances the blends, drops the states that are fully covered, and starts the transition due at
// the end of an animation that does not loop.
void tQFStateGraph::UpdateList(float TimeStepMS) {
  // Entry 0 is the base and has nothing to blend over, so the count starts at the second.
  int32_t i = 1;
  while (i < m_nStatesInList) {
    tState& s = *m_pStateList[i];
    // The size of the step counts, so a blend also proceeds when time runs backwards.
    s.m_fBlendTime += std::fabs(TimeStepMS);
    if (s.m_fBlendTime >= s.m_fBlendDuration) {
      if (tQFAnimationGraph* pGraph = s.GetGraph()) pGraph->End();
      // The older entries are marked free before the shift below overwrites their pointers. With
      // A, B, C and C complete, A and B go back to the pool and C alone remains, as entry 0.
      for (int32_t j = 0; j < i; ++j) m_pStateList[j]->m_bFree = true;
      for (int32_t j = i; j < m_nStatesInList; ++j) m_pStateList[j - i] = m_pStateList[j];
      m_nStatesInList -= i;
      // The second entry of the shortened list is not advanced this update.
      i = 2;
    } else {
      ++i;
    }
  }
  tState* pLast = GetLastState();
  const tQFAnimationGraph* pGraph = pLast ? pLast->GetGraph() : nullptr;
  if (!pGraph || pGraph->GetLoop()) return;
  // Milliseconds left to play: at offset 0.75 of a 2000 ms animation, 500 remain.
  const float Remaining = (1.0f - pLast->m_Args.m_fAnimationOffset) * pLast->m_Args.GetAnimationDuration();
  if (const tQFStateNode::tTransition* pDefault = pLast->m_pStateNode->GetDefaultTransition()) {
    // Begins the change while there is still as much animation left as the blend takes, so the old
    // state does not run out halfway through.
    if (Remaining <= pDefault->m_fTransitionTime) ChangeState(pDefault);
  } else if (pLast->m_pReturnStateNode && Remaining < RETURN_TIME_MS) {
    // Entered without a return node of its own, so the two states do not keep sending each other
    // back.
    Enter(pLast->m_pReturnStateNode, RETURN_TIME_MS, nullptr);
  }
}

void tQFStateGraph::UpdatePosition(tQFDisplayFrame* pFrame, float TimeStepMS) {
  // Velocities are per second and the step is in milliseconds: 500 ms at a speed of 3 moves 1.5.
  const float s = TimeStepMS / 1000.0f;
  tQFAnimVelocity& rV = pFrame->m_LocatorVelocity;
  qfvector v(rV.m_T.X * s, rV.m_T.Y * s, rV.m_T.Z * s, 0.0f);
  qfquat q;
  qfvector Axis(rV.m_Q.X, rV.m_Q.Y, rV.m_Q.Z, 0.0f);
  // A velocity without a rotation axis (animations without a velocity track)
  // turns nothing.
  if (Axis.X * Axis.X + Axis.Y * Axis.Y + Axis.Z * Axis.Z > 0.0f) {
    // X, Y and Z of the velocity's m_Q are a rotation axis and W the turn per second, so m_Q is
    // not itself a rotation. The axis is copied back as QFQuat_Set leaves it.
    QFQuat_Set(&q, &Axis, rV.m_Q.W * s);
    rV.m_Q.X = Axis.X;
    rV.m_Q.Y = Axis.Y;
    rV.m_Q.Z = Axis.Z;
  } else {
    QFQuat_Identity(&q);
  }
  qfvector Moved;
  // The velocity is relative to the character, so the step is first turned by its rotation, taken
  // before this update's own turn is added.
  QFQuat_Multiply(&pFrame->m_RotationQuat, &v, &Moved);
  pFrame->m_Position.X += Moved.X;
  pFrame->m_Position.Y += Moved.Y;
  pFrame->m_Position.Z += Moved.Z;
  // The product goes to a separate quaternion because the frame's rotation is one of its inputs.
  qfquat Turned;
  QFQuat_Multiply(&pFrame->m_RotationQuat, &q, &Turned);
  pFrame->m_RotationQuat = Turned;
  pFrame->SetPosition(pFrame->m_Position, pFrame->m_RotationQuat);
}
