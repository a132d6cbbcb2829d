// Graphs and graph nodes: the record reader, control variables, time warps,
// blend arguments, the node and graph bases with their instances, and the
// module's start-up.
#include "QFAnimBlender/QFGraph.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "QFAnim/QFAnimList.h"
#include "QFAnimBlender/QFAnimBlender.h"
#include "QFAnimBlender/QFGraphNodes.h"
#include "QFAnimBlender/QFStateGraph.h"
#include "QFAnimBlender/Shared/QFGraphRecord.h"
#include "QFAsset/QFAssetFile.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "XQMem/XQMem.h"

namespace {
// Reads graph and node records, makes instances that share their source's data, and keeps the
// cycle clock. Records are read through tQFGraphRecord; a graph then looks up its nodes in the
// asset pool by name and type, as nodes do for their inputs. Instancing a graph creates a group,
// makes it current and references the nodes there, so node instances can find one another by name.
// During an update tQFBlendArgs carries the control variables, cycle position and nesting depth
// through ComputeInput and EvaluateInput. The m_bInstance flag decides what Reset may free.
constexpr const char* kFile = "QFGraph";

// The base types are not made: their factories report and make nothing.
class tBaseType : public tQFAsset::tType {
 public:
  tBaseType(uint32_t ID, const char* pName) : tQFAsset::tType(ID, pName) {}
  tQFAsset* DoCreate(const char*) override {
    QFASSERTL(false, ASSERT_DEFAULT, "Should not be creating base type.");
    return nullptr;
  }
};
}  // namespace

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------
bool tQFGraphRecord::Damaged(const char* pWhat) const {
  // The result is false in every case, so a reader can report and fail in one statement: return
  // R.Damaged(...).
  QFFAILF("Graph asset '%s' is damaged: %s", m_rAsset.GetName(), pWhat);
  return false;
}

bool tQFGraphRecord::S32(int32_t& rValue, const char* pWhat) {
  // Left() is tested before the file is touched, so a short record fails here instead of taking
  // bytes that belong to whatever follows it.
  if (Left() < 4 || !m_rFile.Get32(&rValue)) return Damaged(pWhat);
  return true;
}

bool tQFGraphRecord::F32(float& rValue, const char* pWhat) {
  if (Left() < 4 || !m_rFile.Get32(&rValue)) return Damaged(pWhat);
  rValue = QFGraph_Finite(rValue);
  return true;
}

bool tQFGraphRecord::Skip(int32_t Bytes, const char* pWhat) {
  if (Left() < Bytes || !m_rFile.Skip(Bytes)) return Damaged(pWhat);
  return true;
}

bool tQFGraphRecord::Flag(bool& rValue, const char* pWhat) {
  int32_t Word = 0;
  if (!S32(Word, pWhat)) return false;
  rValue = Word != 0;
  return true;
}

bool tQFGraphRecord::Name(char* pName32, const char* pWhat) {
  // A name field is a fixed 32 bytes and has to hold its own terminator. Without one the last byte
  // is overwritten with zero, so the buffer can still be printed, but the read fails.
  if (Left() < 32 || !m_rFile.Get8s(pName32, 32)) return Damaged(pWhat);
  if (!std::memchr(pName32, 0, 32)) {
    pName32[31] = 0;
    return Damaged(pWhat);
  }
  return true;
}

bool tQFGraphRecord::Count(int32_t& rCount, int32_t EntryBytes, const char* pWhat) {
  if (!S32(rCount, pWhat)) return false;
  // The product is formed in 64 bits because a large count times the entry size can overflow 32.
  // With 44-byte entries and 100 bytes left, a count of 2 (88 bytes) passes and 3 (132 bytes) is
  // damaged. Bounding the count here also bounds the arrays that callers claim from it.
  if (rCount < 0 || static_cast<int64_t>(rCount) * EntryBytes > Left()) {
    // The count is zeroed on failure so that a caller cannot go on to loop over entries that are
    // not there.
    rCount = 0;
    return Damaged(pWhat);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Control variables, time warps and blend arguments
// ---------------------------------------------------------------------------
bool tQFGraphValue::Load(tQFAssetFile& rFile, int32_t Left) {
  // The fields read below take 48 bytes: a word that is dropped, a 32-byte name and three floats
  // in the order minimum, maximum, value.
  if (Left < RECORD_BYTES) return false;
  uint32_t Unused;
  float Values[3];
  if (!rFile.Get32(&Unused) || !rFile.Get8s(m_Name, 32) || !rFile.Get32s(Values, 3)) return false;
  // The terminator is looked for before the last byte is forced to zero; afterwards the search
  // would succeed for any name. An unterminated name makes the result false, though the fields are
  // still filled in.
  const bool bNamed = std::memchr(m_Name, 0, 32) != nullptr;
  m_Name[31] = 0;
  m_fMinValue = QFGraph_Finite(Values[0]);
  m_fMaxValue = QFGraph_Finite(Values[1]);
  m_fValue = QFGraph_Finite(Values[2]);
  return bNamed;
}

void tQFGraphValue::SetValue(float Value) {
  // The limits may be stored in either order, so they are sorted first. With a minimum of 10 and a
  // maximum of -10, a value of 15 becomes 10.
  const float Low = m_fMinValue < m_fMaxValue ? m_fMinValue : m_fMaxValue;
  const float High = m_fMinValue < m_fMaxValue ? m_fMaxValue : m_fMinValue;
  m_fValue = Value < Low ? Low : (Value > High ? High : Value);
}

void tQFTimeWarp::Blend(const tQFTimeWarp& a, const tQFTimeWarp& b, float t) {
  // Moves linearly from a to b: durations of 1000 and 600 ms with t = 0.25 give 900 ms. The event
  // count is taken from b and held within the array.
  m_fDurationMS = a.m_fDurationMS + t * (b.m_fDurationMS - a.m_fDurationMS);
  const int32_t n = b.m_nEvents < 0 ? 0 : (b.m_nEvents > MAX_EVENTS ? MAX_EVENTS : b.m_nEvents);
  for (int32_t i = 0; i < n; ++i) m_fEvents[i] = a.m_fEvents[i] + t * (b.m_fEvents[i] - a.m_fEvents[i]);
  m_nEvents = n;
}

// Converts a cycle position in rSource's timing to the same point between events in this warp's
// timing. With source events 0.2 and 0.7 and own events 0.1 and 0.5, x = 0.45 lies halfway between
// the source pair and gives 0.3. The position comes back unchanged when the source has no events
// or this warp has fewer than the source.
float tQFTimeWarp::MapTo(const tQFTimeWarp& rSource, float x) const {
  const int32_t n = rSource.m_nEvents > MAX_EVENTS ? MAX_EVENTS : rSource.m_nEvents;
  if (n <= 0 || m_nEvents < n) return x;
  const float* s = rSource.m_fEvents;
  bool bWrapped = false;
  // A position before the first event belongs to the interval that runs from the last event over
  // the cycle's end, so it is moved one cycle on. In the example above, x = 0.1 becomes 1.1 and
  // falls between 0.7 and 1.2.
  if (s[0] < s[n - 1] && x < s[0]) {
    x += 1.0f;
    bWrapped = true;
  }
  for (int32_t i = 0; i < n; ++i) {
    const float Start = s[i];
    float End = s[(i + 1) % n];
    if (!(End > Start)) End += 1.0f;
    if (x >= Start && x < End) {
      float Span = m_fEvents[(i + 1) % n] - m_fEvents[i];
      // The same wrap applies on this side: from 0.5 to 0.1 is -0.4, which becomes 0.6. For x =
      // 1.1 that gives 0.5 + 0.8 * 0.6 = 0.98.
      if (!(Span > 0.0f)) Span += 1.0f;
      float y = m_fEvents[i] + (x - Start) / (End - Start) * Span;
      // An exact 1.0 is kept as the end of the cycle unless x was wrapped; in that case it means
      // the start and becomes 0.
      if (y > 1.0f || (y >= 1.0f && bWrapped)) y -= 1.0f;
      return y;
    }
  }
  return x;
}

void tQFBlendArgs::Reset() {
  m_fAnimationOffset = m_fNextOffset = m_fElapsedTime = m_fTime = 0.0f;
  m_TimeWarp = tQFTimeWarp();
  m_pActiveNodes = nullptr;
  m_bFinished = false;
  m_bReset = true;
  m_nEvents = 0;
  m_pEventTrackName = nullptr;
  m_nVariables = 0;
  m_pVariables = nullptr;
  m_Depth = 0;
  m_bDepthReported = false;
}

void tQFBlendArgs::UpdateTime(float TimeMS) {
  m_fElapsedTime = TimeMS;
  m_fTime += TimeMS;
}

// Takes one step along the cycle, using the elapsed time from UpdateTime and the duration in
// m_TimeWarp, so both must be set beforehand. The position reached by the previous step becomes
// m_fAnimationOffset, and the new one waits in m_fNextOffset.
void tQFBlendArgs::UpdateAnimOffset(bool bLoop) {
  const float d = m_TimeWarp.m_fDurationMS;
  m_fAnimationOffset = m_fNextOffset;
  m_bLoopTick = false;
  // A cycle without a length (nothing under the output has an animation)
  // does not move.
  if (!(d > 0.0f) || !std::isfinite(d)) return;
  // Offsets are fractions of a cycle: 100 ms of a 1000 ms cycle adds 0.1, so 0.95 becomes 1.05 and
  // wraps to 0.05 with m_bLoopTick set.
  m_fNextOffset += m_fElapsedTime / d;
  if (!std::isfinite(m_fNextOffset)) m_fNextOffset = 0.0f;
  if (bLoop) {
    if (m_fNextOffset > 1.0f) {
      m_fNextOffset -= std::floor(m_fNextOffset);
      m_bLoopTick = true;
    } else if (m_fNextOffset < 0.0f) {
      // Time can run backwards: -0.25 becomes 0.75. A whole negative number such as -1.0 comes out
      // of this line as 1.0, which the next line turns into 0.
      m_fNextOffset = m_fNextOffset - std::trunc(m_fNextOffset) + 1.0f;
      if (m_fNextOffset >= 1.0f) m_fNextOffset -= 1.0f;
      m_bLoopTick = true;
    }
  } else if (m_fNextOffset > 1.0f) {
    m_fNextOffset = 1.0f;
    m_bFinished = true;
  } else if (m_fNextOffset < 0.0f) {
    m_fNextOffset = 0.0f;
  }
}

float tQFBlendArgs::GetValue(int32_t Index) const {
  if (!m_pVariables || Index < 0 || Index >= m_nVariables) {
    QFASSERTL(false, ASSERT_DEFAULT, "Control variable out of range in animation blend graph.");
    return 0.0f;
  }
  return m_pVariables[Index].m_fValue;
}

// Gives the value's place between its limits: 90 in a range of -180 to 180 is 0.75. A reversed
// range works too, as both differences change sign.
float tQFBlendArgs::GetNormalisedValue(int32_t Index) const {
  if (!m_pVariables || Index < 0 || Index >= m_nVariables) {
    QFASSERTL(false, ASSERT_DEFAULT, "Control variable out of range in animation blend graph.");
    return 0.0f;
  }
  const tQFGraphValue& v = m_pVariables[Index];
  const float Range = v.m_fMaxValue - v.m_fMinValue;
  if (Range == 0.0f) return v.m_fMinValue;
  return (v.m_fValue - v.m_fMinValue) / Range;
}

// ---------------------------------------------------------------------------
// Graph nodes
// ---------------------------------------------------------------------------
float tQFGraphNode::m_fDisplayScale = 0.75f;

tQFAsset::tType* tQFGraphNode::GetAssetType() {
  static tBaseType s_Type(TypeID, "GraphNode");
  return &s_Type;
}

// Lists the type codes that may be treated as a tQFGraphNode. FindInput relies on it before
// casting what the pool returns, so a new node kind has to be added here.
bool tQFGraphNode::IsNodeType(uint32_t Type) {
  switch (Type) {
    case tQFAnimationNode::TypeID:
    case tQFBlendNode::TypeID:
    case tQFMultiBlendNode::TypeID:
    case tQFFeatherBlendNode::TypeID:
    case tQFControlVarsNode::TypeID:
    case tQFDirectionChangeNode::TypeID:
    case tQFOperationNode::TypeID:
    case tQFOutputNode::TypeID:
    case tQFRandomizeNode::TypeID:
    case tQFStateNode::TypeID: return true;
    default: return false;
  }
}

tQFGraphNode::tQFGraphNode(const char* pName) : tQFAssetReferenceable(pName) {}

tQFGraphNode::~tQFGraphNode() { tQFGraphNode::Reset(); }

tQFAsset::tType* tQFGraphNode::GetType() const { return GetAssetType(); }

void tQFGraphNode::Reset() {
  // An instance points at its source's plugs and must not free them. The flag is cleared below, so
  // a derived Reset that depends on m_bInstance has to do its own work before calling this one.
  if (!m_bInstance && m_pPlugs) tXQMem::Release(m_pPlugs);
  m_pPlugs = nullptr;
  m_nPlugs = 0;
  m_bInstance = false;
}

int32_t tQFGraphNode::DoGetSize() {
  return static_cast<int32_t>(sizeof(tQFGraphNode) + (m_bInstance ? 0 : m_nPlugs * sizeof(tQFNodePlug)));
}

bool tQFGraphNode::StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  tQFGraphRecord R(rFile, DataSize, *this);
  // The version word is packed: the low byte is the version of the common node part, the bits
  // above it that of the node kind. 0x0702 means common version 2 and kind version 7.
  m_KindVersion = Version >> 8;
  if ((Version & 0xff) < 1) return R.Damaged("version");
  float Rect[4];
  for (float& f : Rect)
    if (!R.F32(f, "rectangle")) return false;
  m_fX = Rect[0];
  m_fY = Rect[1];
  m_fWidth = Rect[2];
  m_fHeight = Rect[3];
  int32_t n = 0;
  if (!R.Count(n, 8, "plug count")) return false;
  if (n > 0) {
    m_pPlugs = static_cast<tQFNodePlug*>(
        tXQMem::Claim(n * static_cast<int32_t>(sizeof(tQFNodePlug)), kQFGraphArrayFlags, __LINE__, kFile));
    if (!m_pPlugs) return R.Damaged("no memory for the plugs");
  }
  m_nPlugs = n;
  for (int32_t i = 0; i < n; ++i) {
    if (!R.F32(m_pPlugs[i].m_fX, "plug") || !R.F32(m_pPlugs[i].m_fY, "plug")) return false;
    // Half the node's size is added to the stored position. On a node 100 wide, a stored x of -50
    // becomes 0 and 50 becomes 100.
    m_pPlugs[i].m_fX += m_fWidth * 0.5f;
    m_pPlugs[i].m_fY += m_fHeight * 0.5f;
  }
  return true;
}

bool tQFGraphNode::EndLoad(bool) { return true; }

bool tQFGraphNode::StartReference(tQFAsset& rFromAsset, uint32_t) {
  if (rFromAsset.GetTypeID() != GetTypeID()) return false;
  const tQFGraphNode& rSource = static_cast<const tQFGraphNode&>(rFromAsset);
  m_fX = rSource.m_fX;
  m_fY = rSource.m_fY;
  m_fWidth = rSource.m_fWidth;
  m_fHeight = rSource.m_fHeight;
  m_nPlugs = rSource.m_nPlugs;
  // The plug array is shared, not copied, so the source has to outlive the instance. m_bInstance
  // records this for Reset and DoGetSize.
  m_pPlugs = rSource.m_pPlugs;
  m_bInstance = true;
  return true;
}

bool tQFGraphNode::EndReference(tQFAsset&, uint32_t, bool ErrorOccured) { return !ErrorOccured; }

void tQFGraphNode::Start(tQFBlendArgs&) {}
void tQFGraphNode::End() {}
float tQFGraphNode::GetValue(long) { return 0.0f; }
float tQFGraphNode::GetNormalisedValue(long) { return 0.0f; }

tQFGraphNode* tQFGraphNode::CreateReference() {
  // The instance keeps the source's name. FindInstanceInput depends on that to match an instance
  // with its source.
  return static_cast<tQFGraphNode*>(tQFAssetPool::Reference(GetName(), GetTypeID(), *this, 0));
}

namespace {
// One level deeper, or false (reported once per evaluation) past the limit.
bool Descend(tQFBlendArgs& rArgs) {
  // The limit also ends the recursion when nodes feed one another in a ring. m_bDepthReported
  // keeps the message from being repeated for the other branches.
  if (rArgs.m_Depth >= tQFBlendArgs::MAX_DEPTH) {
    if (!rArgs.m_bDepthReported) QFFAIL("Animation blend graph nodes are nested too deeply.");
    rArgs.m_bDepthReported = true;
    return false;
  }
  ++rArgs.m_Depth;
  return true;
}
}  // namespace

void tQFGraphNode::ComputeInput(tQFGraphNode* pInput, tQFBlendArgs& rArgs, tQFTimeWarp* pWarp) {
  // A missing input or one past the depth limit leaves pWarp as it was, so callers pass a warp
  // that already holds something usable.
  if (!pInput || !Descend(rArgs)) return;
  pInput->CalculateAnimationDuration(rArgs, pWarp);
  --rArgs.m_Depth;
}

void tQFGraphNode::EvaluateInput(tQFGraphNode* pInput, tQFDisplayFrame* pFrame, tQFBlendArgs& rArgs) {
  if (!pInput || !Descend(rArgs)) return;
  pInput->Evaluate(pFrame, rArgs);
  --rArgs.m_Depth;
}

tQFGraphNode* tQFGraphNode::FindInput(const char* pName, uint32_t Type, const tQFGraphNode* pSelf) {
  // An empty name is an input that is not connected.
  if (!pName[0]) return nullptr;
  // State nodes are node kinds but cannot serve as inputs, so they are refused along with unknown
  // type codes before the pool is asked.
  if (!IsNodeType(Type) || Type == tQFStateNode::TypeID) {
    QFFAILF("Graph node '%s' takes '%s' of type %08x as an input, which is no node kind.", pSelf->GetName(), pName,
            static_cast<unsigned>(Type));
    return nullptr;
  }
  tQFAsset* pAsset = tQFAssetPool::Find(pName, Type, false);
  if (!pAsset) return nullptr;
  // The reference that came with the pool's answer is given back on both rejecting paths. On
  // success it passes to the caller, who returns it through ReleaseInput.
  if (pAsset == pSelf) {
    QFFAILF("Graph node '%s' takes itself as an input.", pSelf->GetName());
    pAsset->DecRef();
    return nullptr;
  }
  if (!pAsset->IsValid()) {
    pAsset->DecRef();
    return nullptr;
  }
  return static_cast<tQFGraphNode*>(pAsset);
}

tQFGraphNode* tQFGraphNode::FindInstanceInput(const tQFGraphNode* pSource) {
  // The search is made in the current group, which tQFGraph::StartReference has set to the
  // instance's own. Inputs are looked up while their user is being made, so an input has to come
  // before its users in the graph's node list.
  tQFAssetGroup* pGroup = tQFAssetPool::GetCurrentGroup();
  if (!pSource || !pGroup) return nullptr;
  return static_cast<tQFGraphNode*>(pGroup->FindAsset(pSource->GetAName(), pSource->GetTypeID()));
}

void tQFGraphNode::ReleaseInput(tQFGraphNode*& rpInput) {
  if (rpInput) rpInput->DecRef();
  rpInput = nullptr;
}

// ---------------------------------------------------------------------------
// Graphs
// ---------------------------------------------------------------------------
tQFAsset::tType* tQFGraph::GetAssetType() {
  static tBaseType s_Type(TypeID, "Graph");
  return &s_Type;
}

tQFGraph::tQFGraph(const char* pName) : tQFAssetReferenceable(pName) {}

tQFGraph::~tQFGraph() { tQFGraph::Reset(); }

tQFAsset::tType* tQFGraph::GetType() const { return GetAssetType(); }

tQFGraphNode* tQFGraph::GetNode(long Index) {
  return (Index >= 0 && Index < m_nNodes && m_pNodes) ? m_pNodes[Index] : nullptr;
}

void tQFGraph::Debug(float, float) {}

tQFGraph* tQFGraph::CreateReference() {
  return static_cast<tQFGraph*>(tQFAssetPool::Reference(nullptr, GetTypeID(), *this, 0));
}

namespace {
// StartReference and Reset both build the group name here. They must agree, even when a long name
// is cut to the buffer, or Reset would not find the group to delete.
void DataGroupName(const tQFAsset& rAsset, char* pOut, size_t Size) {
  std::snprintf(pOut, Size, "%sData", rAsset.GetName());
}
}  // namespace

void tQFGraph::Reset() {
  for (int32_t i = 0; i < m_nNodes && m_pNodes; ++i) {
    tQFGraphNode* p = m_pNodes[i];
    m_pNodes[i] = nullptr;
    if (!p) continue;
    // Node instances were made for this graph and are released; nodes found in the pool only lose
    // the reference taken by StartLoad.
    if (m_bInstance)
      p->Release();
    else
      p->DecRef();
  }
  if (m_pNodes) tXQMem::Release(m_pNodes);
  m_pNodes = nullptr;
  m_nNodes = 0;
  // An instance borrows its source's animation list without counting it, so only a loaded graph
  // gives a reference back.
  if (!m_bInstance && m_pAnimList) m_pAnimList->DecRef();
  if (m_bInstance) {
    char Name[64];
    DataGroupName(*this, Name, sizeof(Name));
    tQFAssetGroup* pOwn = GetGroup();
    // The group goes after its nodes have been released, and m_bInstance is cleared last because
    // the steps above still need it.
    tQFAssetGroup* pData = pOwn ? pOwn->FindGroup(tQFAssetName(Name)) : nullptr;
    if (pData && !pData->Delete(false)) QFFAILF("Graph '%s' could not delete its group '%s'.", GetName(), Name);
  }
  m_pAnimList = nullptr;
  m_bInstance = false;
}

int32_t tQFGraph::DoGetSize() {
  return static_cast<int32_t>(sizeof(*this) + m_nNodes * sizeof(tQFGraphNode*));
}

bool tQFGraph::StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  tQFGraphRecord R(rFile, DataSize, *this);
  if ((Version & 0xffff) < 1) return R.Damaged("version");
  if (!R.Name(m_AnimationListAssetName, "animation list name")) return false;
  int32_t n = 0;
  if (!R.Count(n, tQFGraphNode::ENTRY_BYTES, "node count")) return false;
  if (n > 0) {
    // Zero-filled so that Reset finds null in the slots not reached when a later entry turns out
    // to be damaged.
    m_pNodes = static_cast<tQFGraphNode**>(tXQMem::Claim(n * static_cast<int32_t>(sizeof(tQFGraphNode*)),
                                                         XQMEM_NORMAL | XQMEM_ZERO_FILL, __LINE__, kFile));
    if (!m_pNodes) return R.Damaged("no memory for the nodes");
  }
  m_nNodes = n;
  for (int32_t i = 0; i < n; ++i) {
    char Name[32];
    int32_t Type = 0;
    if (!R.Name(Name, "node name") || !R.S32(Type, "node type")) return false;
    const uint32_t Code = static_cast<uint32_t>(Type);
    if (!AcceptsNode(Code)) {
      QFFAILF("Graph '%s' lists '%s' of type %08x, which is not one of its node kinds.", GetName(), Name,
              static_cast<unsigned>(Code));
      // An entry of a foreign kind leaves a null slot and loading goes on. The same happens for a
      // node that is not found or not valid, so users of m_pNodes have to test for null.
      continue;
    }
    tQFAsset* pAsset = tQFAssetPool::Find(Name, Code, false);
    if (pAsset && !pAsset->IsValid()) {
      pAsset->DecRef();
      pAsset = nullptr;
    }
    m_pNodes[i] = static_cast<tQFGraphNode*>(pAsset);
  }
  return true;
}

bool tQFGraph::EndLoad(bool) {
  if (m_pAnimList) m_pAnimList->DecRef();
  // The list is looked up here by the name StartLoad kept, then handed to the animation nodes,
  // which take their own references. An empty name hands them null.
  m_pAnimList = m_AnimationListAssetName[0] ? tQFAnimList::Find(m_AnimationListAssetName) : nullptr;
  for (int32_t i = 0; i < m_nNodes; ++i) {
    tQFGraphNode* p = m_pNodes[i];
    if (!p || p->GetTypeID() != tQFAnimationNode::TypeID) continue;
    static_cast<tQFAnimationNode*>(p)->SetAnim(m_pAnimList);
  }
  return true;
}

bool tQFGraph::StartReference(tQFAsset& rFromAsset, uint32_t) {
  if (rFromAsset.GetTypeID() != GetTypeID()) return false;
  tQFGraph& rSource = static_cast<tQFGraph&>(rFromAsset);
  tQFAssetGroup* pOwn = GetGroup();
  if (!pOwn) return false;
  tQFAssetGroup* pBefore = tQFAssetPool::GetCurrentGroup();
  char Name[64];
  DataGroupName(*this, Name, sizeof(Name));
  tQFAssetGroup* pData = pOwn->CreateGroup(tQFAssetName(Name), false, true);
  if (!pData) return false;
  // Set as soon as the group exists, so that Reset deletes it if a later step fails.
  m_bInstance = true;
  tQFAssetPool::SetGroup(pData);
  std::memcpy(m_AnimationListAssetName, rSource.m_AnimationListAssetName, sizeof(m_AnimationListAssetName));
  m_pAnimList = rSource.m_pAnimList;
  bool bOk = true;
  if (rSource.m_nNodes > 0) {
    m_pNodes = static_cast<tQFGraphNode**>(
        tXQMem::Claim(rSource.m_nNodes * static_cast<int32_t>(sizeof(tQFGraphNode*)), XQMEM_NORMAL | XQMEM_ZERO_FILL,
                      __LINE__, kFile));
    bOk = m_pNodes != nullptr;
  }
  if (bOk) {
    m_nNodes = rSource.m_nNodes;
    for (int32_t i = 0; i < m_nNodes; ++i)
      m_pNodes[i] = rSource.m_pNodes[i] ? rSource.m_pNodes[i]->CreateReference() : nullptr;
  }
  // The previous group is restored on failure as well; otherwise later lookups would land in this
  // instance's group. The root is the fallback when the previous group cannot be set.
  if (!tQFAssetPool::SetGroup(pBefore)) tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  return bOk;
}

bool tQFGraph::EndReference(tQFAsset&, uint32_t, bool ErrorOccured) { return !ErrorOccured; }

void tQFGraph::Preview(float& rX, float& rY) {
  for (int32_t i = 0; i < m_nNodes; ++i)
    if (m_pNodes[i]) m_pNodes[i]->Preview(rX, rY);
}

// ---------------------------------------------------------------------------
// The module's start-up
// ---------------------------------------------------------------------------
void tQFStateGraph::Initialise() { tQFAssetPool::RegisterAssetType(*GetAssetType()); }

void QFAnimBlender_Initialise() {
  // Registers the concrete kinds and the two bases; the factories of GraphNode and Graph only
  // report when asked to create.
  tQFAssetPool::RegisterAssetType(*tQFGraphNode::GetAssetType());
  tQFAssetPool::RegisterAssetType(*tQFAnimationNode::GetAssetType());
  tQFAssetPool::RegisterAssetType(*tQFBlendNode::GetAssetType());
  tQFAssetPool::RegisterAssetType(*tQFMultiBlendNode::GetAssetType());
  tQFAssetPool::RegisterAssetType(*tQFOutputNode::GetAssetType());
  tQFAssetPool::RegisterAssetType(*tQFControlVarsNode::GetAssetType());
  tQFAssetPool::RegisterAssetType(*tQFFeatherBlendNode::GetAssetType());
  tQFAssetPool::RegisterAssetType(*tQFStateNode::GetAssetType());
  tQFAssetPool::RegisterAssetType(*tQFDirectionChangeNode::GetAssetType());
  tQFAssetPool::RegisterAssetType(*tQFRandomizeNode::GetAssetType());
  tQFAssetPool::RegisterAssetType(*tQFOperationNode::GetAssetType());
  tQFAssetPool::RegisterAssetType(*tQFGraph::GetAssetType());
  tQFAssetPool::RegisterAssetType(*tQFAnimationGraph::GetAssetType());
  tQFStateGraph::Initialise();
}
