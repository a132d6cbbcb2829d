// The node kinds: their records, instances, cycle timing and poses.
#include "QFAnimBlender/QFGraphNodes.h"

#include <cmath>
#include <cstring>

#include "QFAnim/QFAnim.h"
#include "QFAnim/QFAnimList.h"
#include "QFAnimBlender/Shared/QFGraphRecord.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "QFMaths/QFAlgebra.h"
#include "XQMem/XQMem.h"

namespace {
// Implements the node kinds, which work in two passes over the same tree.
// CalculateAnimationDuration goes down first: nodes choose their active inputs, store a blend
// value and pass a time warp up. Evaluate then uses those stored choices to build poses, with the
// first input going into the caller's frame and a second into the node's own scratch frame before
// the two are combined. Loading takes input references by name, and an instance swaps them for the
// instances in the current group. Reset gives back what a node holds before running the base
// Reset.
constexpr const char* kFile = "QFGraphNodes";
// Node capacity requested for scratch frames, and the least size of a feather node's active-node
// mask.
constexpr int32_t kScratchNodes = 100;
constexpr float kDegreesToRadians = 0.0174533f;

// Starts and ends with zero slope: 0.25 gives 0.15625, 0.5 gives 0.5 and 1 gives 1. Nothing is
// clamped, so b has to lie between 0 and 1; 2 would give -4.
float Ease(float b) { return 3.0f * b * b - 2.0f * b * b * b; }

// One input reference: 32 bytes of name and the node's type code.
bool ReadInput(tQFGraphRecord& R, tQFGraphNode*& rpInput, const tQFGraphNode& rSelf) {
  char Name[32];
  int32_t Type = 0;
  if (!R.Name(Name, "input name") || !R.S32(Type, "input type")) return false;
  // Any input already held is given back before the new one is stored. A name that cannot be
  // resolved leaves a null input and still returns true; only a damaged record fails the load.
  tQFGraphNode::ReleaseInput(rpInput);
  rpInput = tQFGraphNode::FindInput(Name, static_cast<uint32_t>(Type), &rSelf);
  return true;
}

void InitScratch(tQFDisplayFrame& rFrame) {
  rFrame.Initialise(kScratchNodes, -1);
  if (!rFrame.GetMaxNodes()) {
    // Static, so the message appears once per run and not once per node.
    static bool s_bReported = false;
    if (!s_bReported) QFFAIL("No memory for a graph node's scratch display frame; it blends nothing.");
    s_bReported = true;
  }
}

// D's locator velocity moves towards rOther's by t.
void BlendVelocity(tQFDisplayFrame* pFrame, const tQFDisplayFrame& rOther, float t) {
  // Copied first because the result is written over the same velocity that serves as the starting
  // point.
  const tQFAnimVelocity From = pFrame->m_LocatorVelocity;
  tQFAnimVelocity::Interpolate(From, rOther.m_LocatorVelocity, t, &pFrame->m_LocatorVelocity);
}

// The source of an instance of the same kind, or null.
template <class T>
const T* SourceOf(tQFAsset& rFromAsset) {
  return rFromAsset.GetTypeID() == T::TypeID ? static_cast<const T*>(&rFromAsset) : nullptr;
}

// The instance's input for the source's input.
tQFGraphNode* InstanceInput(const tQFGraphNode* pSourceInput) {
  return pSourceInput ? tQFGraphNode::FindInstanceInput(pSourceInput) : nullptr;
}
}  // namespace

int32_t QFAnimBlender_BlendMode(int32_t Operation) {
  // Translates the operation stored in a record to the display frame's mode. Unknown values give
  // -1, and callers then leave out the pose blend.
  switch (Operation) {
    case BlendOp_Normal: return tQFDisplayFrame::BLEND_NORMAL;
    case BlendOp_Add: return tQFDisplayFrame::BLEND_ADD;
    case BlendOp_Subtract: return tQFDisplayFrame::BLEND_SUBTRACT;
    default: return -1;
  }
}

// Gives a class one type object, built on first use, and makes GetType return that same object, so
// the type registered at start-up is the one its nodes report.
#define QFGRAPH_NODE_TYPE(Class, Name)                    \
  tQFAsset::tType* Class::GetAssetType() {                \
    static tQFGraphType<Class> s_Type(Name);              \
    return &s_Type;                                       \
  }                                                       \
  tQFAsset::tType* Class::GetType() const { return GetAssetType(); }

QFGRAPH_NODE_TYPE(tQFAnimationNode, "AnimationNode")
QFGRAPH_NODE_TYPE(tQFBlendNode, "BlendNode")
QFGRAPH_NODE_TYPE(tQFMultiBlendNode, "MultiBlendNode")
QFGRAPH_NODE_TYPE(tQFFeatherBlendNode, "FeatherBlendNode")
QFGRAPH_NODE_TYPE(tQFControlVarsNode, "ControlVarsNode")
QFGRAPH_NODE_TYPE(tQFDirectionChangeNode, "DirectionChangeNode")
QFGRAPH_NODE_TYPE(tQFOperationNode, "OperationNode")
QFGRAPH_NODE_TYPE(tQFOutputNode, "OutputNode")
QFGRAPH_NODE_TYPE(tQFRandomizeNode, "RandomizeNode")

// ---------------------------------------------------------------------------
// Animation node
// ---------------------------------------------------------------------------
tQFAnimationNode::~tQFAnimationNode() { tQFAnimationNode::Reset(); }

void tQFAnimationNode::Reset() {
  // The list reference is dropped here because the base Reset knows nothing of it.
  SetAnim(nullptr);
  tQFGraphNode::Reset();
}

void tQFAnimationNode::SetAnim(tQFAnimList* pList) {
  // The new list is counted before the old one is let go. If both are the same list, its count
  // does not touch zero in between.
  if (pList) pList->IncRef();
  if (m_pAnimList) m_pAnimList->DecRef();
  m_pAnimList = pList;
}

tQFAnim* tQFAnimationNode::GetAnim() const {
  // The sign is tested before the cast; a negative id would otherwise turn into a large unsigned
  // number. Null stands for both a missing list and an id outside it, and the callers test for it.
  if (!m_pAnimList || m_AnimID < 0 || static_cast<uint32_t>(m_AnimID) >= m_pAnimList->GetNumAnims()) return nullptr;
  return m_pAnimList->GetAnim(m_AnimID);
}

int32_t tQFAnimationNode::DoGetSize() {
  return tQFGraphNode::DoGetSize() + static_cast<int32_t>(sizeof(*this) - sizeof(tQFGraphNode));
}

bool tQFAnimationNode::StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  // Made before the base class reads, so that both readers measure DataSize from the same start of
  // the record.
  tQFGraphRecord R(rFile, DataSize, *this);
  SetAnim(nullptr);
  m_AnimID = 0;
  if (!tQFGraphNode::StartLoad(rFile, DataSize, Version)) return false;
  // Records of kind version 0 carry no id and keep animation 0.
  if (m_KindVersion >= 1 && !R.S32(m_AnimID, "animation id")) return false;
  return true;
}

bool tQFAnimationNode::StartReference(tQFAsset& rFromAsset, uint32_t) {
  const tQFAnimationNode* pSource = SourceOf<tQFAnimationNode>(rFromAsset);
  if (!pSource) return false;
  // The base StartReference is not called, so the flag has to be set here; rectangle and plugs are
  // not taken over. The list, unlike in a graph instance, gets a reference of its own through
  // SetAnim.
  m_bInstance = true;
  m_AnimID = pSource->m_AnimID;
  SetAnim(pSource->m_pAnimList);
  return true;
}

// Measures one cycle in milliseconds and collects the event offsets used to line animations up
// with each other. Without an animation, the warp from before is passed on unchanged.
void tQFAnimationNode::CalculateAnimationDuration(tQFBlendArgs& rArgs, tQFTimeWarp* pWarp) {
  if (const tQFAnim* pAnim = GetAnim()) {
    const int32_t Frames = pAnim->NumFrames();
    const float Fps = pAnim->Fps();
    if (Frames <= 0) {
      QFFAILF("Animation %s has no frames (animation id %d) .", GetName(), m_AnimID);
      m_TimeWarp.m_fDurationMS = 1000.0f;
    } else if (!(Fps > 0.0f) || !std::isfinite(Fps)) {
      QFFAILF("Animation %s has no frame rate (animation id %d); its cycle is timed as 1000 ms.", GetName(), m_AnimID);
      m_TimeWarp.m_fDurationMS = 1000.0f;
    } else {
      // 45 frames at 30 frames a second make 1500 ms.
      m_TimeWarp.m_fDurationMS = static_cast<float>(Frames) * 1000.0f / Fps;
      m_TimeWarp.m_nEvents = 0;
      const int32_t Expected = rArgs.m_nEvents;
      if (rArgs.m_pEventTrackName && Expected > 0 && Expected <= tQFTimeWarp::MAX_EVENTS) {
        const tQFAnimEventTrack* pTrack = pAnim->GetEventTrack(rArgs.m_pEventTrackName);
        // The track is used only when it has exactly the expected number of events, since warps
        // are matched event by event. Otherwise the count stays 0 and Evaluate plays the animation
        // without mapping.
        if (pTrack && pTrack->GetNumEvents() == Expected) {
          for (int32_t i = 0; i < Expected; ++i) {
            const tQFAnimEventTrack::tEvent* pEvent = pTrack->GetEvent(i);
            m_TimeWarp.m_fEvents[i] = pEvent ? QFGraph_Finite(pEvent->m_fOffset) : 0.0f;
          }
          m_TimeWarp.m_nEvents = Expected;
        }
      }
    }
  }
  if (pWarp) *pWarp = m_TimeWarp;
}

void tQFAnimationNode::Evaluate(tQFDisplayFrame* pFrame, tQFBlendArgs& rArgs) {
  m_bActive = true;
  tQFAnim* pAnim = GetAnim();
  if (!pAnim || pAnim->NumFrames() <= 0 || !pFrame) return;
  float p = rArgs.m_fAnimationOffset;
  // The graph's offset is in the blended timing, so it is mapped to this animation's own events.
  // That needs both warps to hold the same number of events, as set by CalculateAnimationDuration.
  if (rArgs.m_TimeWarp.m_nEvents > 0 && rArgs.m_TimeWarp.m_nEvents == m_TimeWarp.m_nEvents)
    p = m_TimeWarp.MapTo(rArgs.m_TimeWarp, p);
  // The frame stays inside the animation whatever the mapping answers.
  if (!(p >= 0.0f)) p = 0.0f;
  if (p > 1.0f) p = 1.0f;
  // The offset spans the first to the last frame: with 31 frames, 0.5 gives frame 15 and 1.0 gives
  // frame 30.
  m_fFrame = p * static_cast<float>(pAnim->NumFrames() - 1);
  pFrame->Build(pAnim, m_fFrame, rArgs.m_pActiveNodes);
}

// ---------------------------------------------------------------------------
// Blend and multi-blend nodes
// ---------------------------------------------------------------------------
tQFBlendNode::tQFBlendNode(const char* pName) : tQFGraphNode(pName) { InitScratch(m_TempDF); }

tQFBlendNode::~tQFBlendNode() { tQFBlendNode::Reset(); }
tQFMultiBlendNode::~tQFMultiBlendNode() = default;

void tQFBlendNode::Reset() {
  // Inputs are given back one by one before the array goes, and m_pActive is cleared because it
  // points into that array.
  for (int32_t i = 0; i < m_nInputs && m_pInputs; ++i) ReleaseInput(m_pInputs[i].m_pInputNode);
  QFDeleteArray(m_pInputs);
  m_pInputs = nullptr;
  m_nInputs = 0;
  m_pActive[0] = m_pActive[1] = nullptr;
  tQFGraphNode::Reset();
}

int32_t tQFBlendNode::DoGetSize() {
  return tQFGraphNode::DoGetSize() + static_cast<int32_t>(sizeof(*this) - sizeof(tQFGraphNode)) +
         m_nInputs * static_cast<int32_t>(sizeof(tInput));
}

bool tQFBlendNode::StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  tQFGraphRecord R(rFile, DataSize, *this);
  if (!tQFGraphNode::StartLoad(rFile, DataSize, Version)) return false;
  if (m_KindVersion < 5) return R.Damaged("kind version");
  // An entry is a 32-byte name and a 4-byte type; from kind version 7 on, two floats with the
  // input's range follow, making 44 bytes.
  const int32_t Entry = m_KindVersion >= 7 ? 44 : 36;
  int32_t n = 0;
  if (!R.Count(n, Entry, "input count")) return false;
  if (n > 0) {
    m_pInputs = QFNewArray<tInput>(static_cast<size_t>(n), kQFGraphArrayFlags, __LINE__, kFile);
    if (!m_pInputs) return R.Damaged("no memory for the inputs");
  }
  // Set before the entries are read, so that Reset gives back the inputs already found if a later
  // entry is damaged.
  m_nInputs = n;
  for (int32_t i = 0; i < n; ++i) {
    if (!ReadInput(R, m_pInputs[i].m_pInputNode, *this)) return false;
    if (m_KindVersion >= 7 && (!R.F32(m_pInputs[i].m_Mapping.m_fStart, "input range") ||
                               !R.F32(m_pInputs[i].m_Mapping.m_fEnd, "input range")))
      return false;
  }
  if (!R.S32(m_WeightVarIndex, "weight variable")) return false;
  m_bEaseInOut = true;
  if (m_KindVersion >= 7 && !R.Flag(m_bEaseInOut, "ease flag")) return false;
  // The fields have to be read in this order: weight variable, then the ease flag from version 7,
  // then the two blend modes from version 6.
  if (m_KindVersion >= 6 && (!R.S32(m_NodeBlendMode, "node blend mode") || !R.S32(m_MorphBlendMode, "morph blend mode")))
    return false;
  if (m_KindVersion < 7) CalculateDefaultInputMapping();
  return true;
}

void tQFBlendNode::CalculateDefaultInputMapping() {
  if (m_nInputs == 1) {
    m_pInputs[0].m_Mapping = tMapping();
    return;
  }
  // Spreads the inputs evenly over 0 to 1, each range reaching to its neighbours' centres. Three
  // inputs get 0 to 0.5, 0 to 1 and 0.5 to 1, so at 0.25 the first two overlap and at 0.75 the
  // last two.
  const float e = m_nInputs > 1 ? 1.0f / static_cast<float>(m_nInputs - 1) : 0.0f;
  for (int32_t i = 0; i < m_nInputs; ++i) {
    float Start = static_cast<float>(i - 1) * e;
    float End = static_cast<float>(i + 1) * e;
    m_pInputs[i].m_Mapping.m_fStart = Start < 0.0f ? 0.0f : (Start > 1.0f ? 1.0f : Start);
    m_pInputs[i].m_Mapping.m_fEnd = End < 0.0f ? 0.0f : (End > 1.0f ? 1.0f : End);
  }
}

bool tQFBlendNode::StartReference(tQFAsset& rFromAsset, uint32_t Flags) {
  if (!tQFGraphNode::StartReference(rFromAsset, Flags)) return false;
  const tQFBlendNode& rSource = static_cast<const tQFBlendNode&>(rFromAsset);
  if (rSource.m_nInputs > 0) {
    // An instance has its own array, since its inputs are the instances from the current group and
    // not the source's nodes. An input without an instance becomes null and is passed over later.
    m_pInputs = QFNewArray<tInput>(static_cast<size_t>(rSource.m_nInputs), kQFGraphArrayFlags, __LINE__, kFile);
    if (!m_pInputs) return false;
    m_nInputs = rSource.m_nInputs;
    for (int32_t i = 0; i < m_nInputs; ++i) {
      m_pInputs[i].m_pInputNode = InstanceInput(rSource.m_pInputs[i].m_pInputNode);
      m_pInputs[i].m_Mapping = rSource.m_pInputs[i].m_Mapping;
    }
  }
  m_WeightVarIndex = rSource.m_WeightVarIndex;
  m_bEaseInOut = rSource.m_bEaseInOut;
  m_NodeBlendMode = rSource.m_NodeBlendMode;
  m_MorphBlendMode = rSource.m_MorphBlendMode;
  return true;
}

// Picks up to two inputs whose ranges hold the weight variable, in array order, and sets the blend
// value for Evaluate. With ranges 0 to 0.5 and 0 to 1 and a value of 0.25, the overlap is 0.5 and
// the blend 0.5.
void tQFBlendNode::CalculateAnimationDuration(tQFBlendArgs& rArgs, tQFTimeWarp* pWarp) {
  const float v = rArgs.GetNormalisedValue(m_WeightVarIndex);
  m_pActive[0] = m_pActive[1] = nullptr;
  int32_t Chosen = 0;
  for (int32_t i = 0; i < m_nInputs && Chosen < 2; ++i) {
    tInput& rIn = m_pInputs[i];
    // An entry whose node is not loaded is never chosen.
    if (!rIn.m_pInputNode) continue;
    // Both ends count as inside, so at a shared boundary three ranges can match; the loop stops
    // after two. With the default ranges for three inputs, 0.5 takes the first two and blends
    // wholly to the second.
    if (rIn.m_Mapping.m_fStart <= v && v <= rIn.m_Mapping.m_fEnd) m_pActive[Chosen++] = &rIn;
  }
  // Nothing matches: pWarp keeps its contents, and Evaluate leaves the frame alone because
  // m_pActive[0] is null.
  if (!Chosen) return;
  if (Chosen == 1) {
    m_fBlendValue = 1.0f;
    ComputeInput(m_pActive[0]->m_pInputNode, rArgs, pWarp);
    return;
  }
  const float Span = m_pActive[0]->m_Mapping.m_fEnd - m_pActive[1]->m_Mapping.m_fStart;
  // Ranges that only touch leave no width to divide by, so the first input plays alone. Clearing
  // the second pointer also keeps Evaluate from using it.
  if (!(Span > 0.0f)) {
    m_fBlendValue = 1.0f;
    m_pActive[1] = nullptr;
    ComputeInput(m_pActive[0]->m_pInputNode, rArgs, pWarp);
    return;
  }
  tQFTimeWarp T0, T1;
  ComputeInput(m_pActive[0]->m_pInputNode, rArgs, &T0);
  ComputeInput(m_pActive[1]->m_pInputNode, rArgs, &T1);
  // Both inputs contain v, so it lies between the second's start and the first's end, and b stays
  // between 0 and 1 as Ease requires.
  float b = (v - m_pActive[1]->m_Mapping.m_fStart) / Span;
  if (m_bEaseInOut) b = Ease(b);
  m_fBlendValue = b;
  if (pWarp) pWarp->Blend(T0, T1, b);
}

void tQFBlendNode::Evaluate(tQFDisplayFrame* pFrame, tQFBlendArgs& rArgs) {
  m_bActive = true;
  // Relies on the choices made by CalculateAnimationDuration in the same update; the pointers and
  // the blend value are not worked out again here.
  if (!m_pActive[0]) return;
  EvaluateInput(m_pActive[0]->m_pInputNode, pFrame, rArgs);
  if (!m_pActive[1] || !(m_fBlendValue > 0.0f)) return;
  // The second pose goes into this node's own scratch frame, so blend nodes nested below, which
  // have their own, do not overwrite it.
  EvaluateInput(m_pActive[1]->m_pInputNode, &m_TempDF, rArgs);
  const int32_t Mode = QFAnimBlender_BlendMode(m_NodeBlendMode);
  if (Mode >= 0)
    pFrame->Blend(*pFrame, m_TempDF, m_fBlendValue, static_cast<tQFDisplayFrame::tBlendMode>(Mode), nullptr);
  // The velocity is blended even when the stored operation is unknown and the pose blend was left
  // out.
  BlendVelocity(pFrame, m_TempDF, m_fBlendValue);
}

// ---------------------------------------------------------------------------
// Feather blend node
// ---------------------------------------------------------------------------
tQFFeatherBlendNode::tQFFeatherBlendNode(const char* pName) : tQFGraphNode(pName) { InitScratch(m_TempDF); }

tQFFeatherBlendNode::~tQFFeatherBlendNode() { tQFFeatherBlendNode::Reset(); }

void tQFFeatherBlendNode::Reset() {
  ReleaseInput(m_pInputs[0]);
  ReleaseInput(m_pInputs[1]);
  // An instance shares the weight arrays and the mask with its source. The test has to come before
  // the base Reset, which clears m_bInstance.
  if (!m_bInstance) {
    if (m_pNodeChannels) tXQMem::Release(m_pNodeChannels);
    if (m_pMorphChannels) tXQMem::Release(m_pMorphChannels);
    if (m_pActiveNodes) tXQMem::Release(m_pActiveNodes);
  }
  m_pNodeChannels = m_pMorphChannels = nullptr;
  m_pActiveNodes = nullptr;
  m_nNodeChannels = m_nMorphChannels = 0;
  tQFGraphNode::Reset();
}

int32_t tQFFeatherBlendNode::ActiveNodeCount() const {
  // The mask covers the channels and at least the scratch capacity: 60 channels give 100 bytes,
  // 140 give 140.
  return m_nNodeChannels > kScratchNodes ? m_nNodeChannels : kScratchNodes;
}

int32_t tQFFeatherBlendNode::DoGetSize() {
  int32_t Size = tQFGraphNode::DoGetSize() + static_cast<int32_t>(sizeof(*this) - sizeof(tQFGraphNode));
  if (!m_bInstance) Size += (m_nNodeChannels + m_nMorphChannels) * 4 + (m_pActiveNodes ? ActiveNodeCount() : 0);
  return Size;
}

namespace {
// C channel entries (32 bytes of name, not kept, and a weight).
bool ReadChannels(tQFGraphRecord& R, int32_t& rCount, float*& rpWeights, const char* pWhat) {
  int32_t n = 0;
  // An entry takes 36 bytes, 32 of name and 4 of weight. The names are skipped, so a weight
  // belongs to a node purely by its position.
  if (!R.Count(n, 36, pWhat)) return false;
  if (n > 0) {
    rpWeights = static_cast<float*>(tXQMem::Claim(n * 4, kQFGraphArrayFlags, __LINE__, kFile));
    if (!rpWeights) return R.Damaged("no memory for the channels");
  }
  rCount = n;
  for (int32_t i = 0; i < n; ++i)
    if (!R.Skip(32, pWhat) || !R.F32(rpWeights[i], pWhat)) return false;
  return true;
}
}  // namespace

bool tQFFeatherBlendNode::StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  tQFGraphRecord R(rFile, DataSize, *this);
  if (!tQFGraphNode::StartLoad(rFile, DataSize, Version)) return false;
  if (m_KindVersion < 5) return R.Damaged("kind version");
  if (!ReadInput(R, m_pInputs[0], *this) || !ReadInput(R, m_pInputs[1], *this)) return false;
  if (!R.S32(m_WeightVarIndex, "weight variable")) return false;
  if (!ReadChannels(R, m_nNodeChannels, m_pNodeChannels, "node channel count")) return false;
  if (!ReadChannels(R, m_nMorphChannels, m_pMorphChannels, "morph channel count")) return false;
  if (m_KindVersion >= 6 && (!R.S32(m_NodeBlendMode, "node blend mode") || !R.S32(m_MorphBlendMode, "morph blend mode")))
    return false;
  m_bEaseInOut = true;
  // One byte for every node a scratch frame holds (those past the channels
  // are not posed by input 1).
  const int32_t n = ActiveNodeCount();
  m_pActiveNodes = static_cast<uint8_t*>(tXQMem::Claim(n, kQFGraphArrayFlags | XQMEM_ZERO_FILL, __LINE__, kFile));
  if (!m_pActiveNodes) return R.Damaged("no memory for the active nodes");
  // A node is active for input 1 when its weight is above zero: weights of 0, 0.5 and 1 give 0, 1
  // and 1. The zero fill has already marked the bytes past the channels as inactive.
  for (int32_t i = 0; i < m_nNodeChannels; ++i) m_pActiveNodes[i] = m_pNodeChannels[i] > 0.0f ? 1 : 0;
  return true;
}

bool tQFFeatherBlendNode::StartReference(tQFAsset& rFromAsset, uint32_t Flags) {
  if (!tQFGraphNode::StartReference(rFromAsset, Flags)) return false;
  const tQFFeatherBlendNode& rSource = static_cast<const tQFFeatherBlendNode&>(rFromAsset);
  m_pInputs[0] = InstanceInput(rSource.m_pInputs[0]);
  m_pInputs[1] = InstanceInput(rSource.m_pInputs[1]);
  m_WeightVarIndex = rSource.m_WeightVarIndex;
  m_nNodeChannels = rSource.m_nNodeChannels;
  // Only the inputs are looked up again for the instance. The weights and the mask are the
  // source's own arrays, so the source has to outlive its instances.
  m_pNodeChannels = rSource.m_pNodeChannels;
  m_nMorphChannels = rSource.m_nMorphChannels;
  m_pMorphChannels = rSource.m_pMorphChannels;
  m_pActiveNodes = rSource.m_pActiveNodes;
  m_NodeBlendMode = rSource.m_NodeBlendMode;
  m_MorphBlendMode = rSource.m_MorphBlendMode;
  return true;
}

void tQFFeatherBlendNode::CalculateAnimationDuration(tQFBlendArgs& rArgs, tQFTimeWarp* pWarp) {
  // The eased value is the strength of input 1 over the whole pose; the channel weights then vary
  // it by node.
  const float v = Ease(rArgs.GetNormalisedValue(m_WeightVarIndex));
  m_fBlendValue = v;
  if (!m_pInputs[0]) QFASSERTL(false, ASSERT_DEFAULT, "Invalid input in blend graph, NULL pointer.");
  if (!m_pInputs[1]) QFASSERTL(false, ASSERT_DEFAULT, "Invalid input in blend graph, NULL pointer.");
  ComputeInput(m_pInputs[0], rArgs, pWarp);
  if (m_pInputs[1] && v > 0.0f) {
    // Input 0 alone sets the cycle's timing. Input 1 is still visited so that it picks its own
    // active inputs and warp before Evaluate, but what it reports is thrown away.
    tQFTimeWarp Dropped;
    ComputeInput(m_pInputs[1], rArgs, &Dropped);
  }
}

void tQFFeatherBlendNode::Evaluate(tQFDisplayFrame* pFrame, tQFBlendArgs& rArgs) {
  m_bActive = true;
  if (!m_pInputs[0]) return;
  // The caller's mask applies to input 0, and this node's mask replaces it while input 1 is
  // evaluated. It has to be put back at the end, or nodes evaluated afterwards would pose only the
  // feathered part.
  const uint8_t* pSaved = rArgs.m_pActiveNodes;
  EvaluateInput(m_pInputs[0], pFrame, rArgs);
  if (m_pInputs[1] && m_fBlendValue > 0.0f) {
    rArgs.m_pActiveNodes = m_pActiveNodes;
    EvaluateInput(m_pInputs[1], &m_TempDF, rArgs);
    const int32_t Mode = QFAnimBlender_BlendMode(m_NodeBlendMode);
    // The weights are matched to nodes by index, so the pose is blended only when input 1 used
    // exactly as many nodes as there are channels. With another count, or an unknown operation,
    // the frame keeps input 0's pose.
    if (m_TempDF.GetNumNodesUsed() == m_nNodeChannels && Mode >= 0)
      pFrame->Blend(*pFrame, m_TempDF, m_fBlendValue, static_cast<tQFDisplayFrame::tBlendMode>(Mode), m_pNodeChannels);
  }
  rArgs.m_pActiveNodes = pSaved;
}

// ---------------------------------------------------------------------------
// Control-variables node
// ---------------------------------------------------------------------------
tQFControlVarsNode::~tQFControlVarsNode() = default;

bool tQFControlVarsNode::StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  tQFGraphRecord R(rFile, DataSize, *this);
  if (!tQFGraphNode::StartLoad(rFile, DataSize, Version)) return false;
  // Nothing beyond the common node part is read here; kind versions below 2 are refused.
  if (m_KindVersion < 2) return R.Damaged("kind version");
  return true;
}

// ---------------------------------------------------------------------------
// Direction-change node
// ---------------------------------------------------------------------------
tQFDirectionChangeNode::~tQFDirectionChangeNode() { tQFDirectionChangeNode::Reset(); }

void tQFDirectionChangeNode::Reset() {
  ReleaseInput(m_pInput);
  tQFGraphNode::Reset();
}

int32_t tQFDirectionChangeNode::DoGetSize() {
  return tQFGraphNode::DoGetSize() + static_cast<int32_t>(sizeof(*this) - sizeof(tQFGraphNode));
}

bool tQFDirectionChangeNode::StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  tQFGraphRecord R(rFile, DataSize, *this);
  if (!tQFGraphNode::StartLoad(rFile, DataSize, Version)) return false;
  if (m_KindVersion < 5) return R.Damaged("kind version");
  m_Mode = PerSecond;
  float Unused = 0.0f;
  // Kind version 5 holds a float at the place where later versions store the mode. It has to be
  // read past to reach the input, and the mode stays PerSecond.
  if (m_KindVersion == 5 && !R.F32(Unused, "unused value")) return false;
  if (m_KindVersion >= 6 && !R.S32(m_Mode, "mode")) return false;
  // The operands run from left to right, which is the order of the fields in the record; a damaged
  // input ends the load before the index is read.
  return ReadInput(R, m_pInput, *this) && R.S32(m_WeightVarIndex, "weight variable");
}

bool tQFDirectionChangeNode::StartReference(tQFAsset& rFromAsset, uint32_t Flags) {
  if (!tQFGraphNode::StartReference(rFromAsset, Flags)) return false;
  const tQFDirectionChangeNode& rSource = static_cast<const tQFDirectionChangeNode&>(rFromAsset);
  m_Mode = rSource.m_Mode;
  m_WeightVarIndex = rSource.m_WeightVarIndex;
  m_pInput = InstanceInput(rSource.m_pInput);
  return true;
}

void tQFDirectionChangeNode::CalculateAnimationDuration(tQFBlendArgs& rArgs, tQFTimeWarp* pWarp) {
  // Turning does not alter the timing, so the input's warp is passed up as it is.
  ComputeInput(m_pInput, rArgs, pWarp);
}

void tQFDirectionChangeNode::Evaluate(tQFDisplayFrame* pFrame, tQFBlendArgs& rArgs) {
  if (!m_pInput) return;
  // The input comes first because the turn is added to the velocity it leaves in the frame.
  EvaluateInput(m_pInput, pFrame, rArgs);
  m_bActive = true;
  // The plain value is used, not the normalised one, because the variable holds degrees: 90 gives
  // about 1.571 radians.
  float Rate = rArgs.GetValue(m_WeightVarIndex) * kDegreesToRadians;
  if (m_Mode == PerLoop) {
    // Degrees a cycle; a cycle without a length turns nothing.
    const float d = rArgs.GetAnimationDuration();
    // Converts a turn per cycle to one per second. 90 degrees over a 500 ms cycle is 1.571 * 1000
    // / 500, about 3.142 radians a second.
    Rate = d > 0.0f ? Rate * 1000.0f / d : 0.0f;
  }
  pFrame->m_LocatorVelocity.m_Q.W += Rate;
}

// ---------------------------------------------------------------------------
// Operation node
// ---------------------------------------------------------------------------
tQFOperationNode::tQFOperationNode(const char* pName) : tQFGraphNode(pName) { InitScratch(m_TempDF); }

tQFOperationNode::~tQFOperationNode() { tQFOperationNode::Reset(); }

void tQFOperationNode::Reset() {
  ReleaseInput(m_pInputA);
  ReleaseInput(m_pInputB);
  tQFGraphNode::Reset();
}

int32_t tQFOperationNode::DoGetSize() {
  return tQFGraphNode::DoGetSize() + static_cast<int32_t>(sizeof(*this) - sizeof(tQFGraphNode));
}

bool tQFOperationNode::StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  tQFGraphRecord R(rFile, DataSize, *this);
  if (!tQFGraphNode::StartLoad(rFile, DataSize, Version)) return false;
  // Records of kind version 1 or 0 hold no operation and subtract.
  m_Operation = Mode_Subtract;
  if (m_KindVersion >= 2 && !R.S32(m_Operation, "operation")) return false;
  return ReadInput(R, m_pInputA, *this) && ReadInput(R, m_pInputB, *this);
}

bool tQFOperationNode::StartReference(tQFAsset& rFromAsset, uint32_t Flags) {
  if (!tQFGraphNode::StartReference(rFromAsset, Flags)) return false;
  const tQFOperationNode& rSource = static_cast<const tQFOperationNode&>(rFromAsset);
  m_Operation = rSource.m_Operation;
  m_pInputA = InstanceInput(rSource.m_pInputA);
  m_pInputB = InstanceInput(rSource.m_pInputB);
  return true;
}

void tQFOperationNode::CalculateAnimationDuration(tQFBlendArgs& rArgs, tQFTimeWarp* pWarp) {
  // Both inputs write to the same warp, so the order matters: A comes last and its timing wins.
  // B's stays only when A writes nothing.
  ComputeInput(m_pInputB, rArgs, pWarp);
  ComputeInput(m_pInputA, rArgs, pWarp);
}

void tQFOperationNode::Evaluate(tQFDisplayFrame* pFrame, tQFBlendArgs& rArgs) {
  m_bActive = true;
  // Without A there is nothing to operate on and the frame is left alone; without B, A's pose
  // passes through.
  if (!m_pInputA) return;
  EvaluateInput(m_pInputA, pFrame, rArgs);
  if (!m_pInputB) return;
  EvaluateInput(m_pInputB, &m_TempDF, rArgs);
  // Add and Subtract are meant for the pose alone, so A's velocity is kept aside and put back
  // after either of them. An operation other than Mode_Subtract adds.
  const tQFAnimVelocity Velocity = pFrame->m_LocatorVelocity;
  if (m_Operation == Mode_Subtract)
    pFrame->Subtract(m_TempDF);
  else
    pFrame->Add(m_TempDF);
  pFrame->m_LocatorVelocity = Velocity;
}

// ---------------------------------------------------------------------------
// Output node
// ---------------------------------------------------------------------------
tQFOutputNode::~tQFOutputNode() { tQFOutputNode::Reset(); }

void tQFOutputNode::Reset() {
  ReleaseInput(m_pInput);
  tQFGraphNode::Reset();
}

int32_t tQFOutputNode::DoGetSize() {
  return tQFGraphNode::DoGetSize() + static_cast<int32_t>(sizeof(*this) - sizeof(tQFGraphNode));
}

bool tQFOutputNode::StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  tQFGraphRecord R(rFile, DataSize, *this);
  if (!tQFGraphNode::StartLoad(rFile, DataSize, Version)) return false;
  return ReadInput(R, m_pInput, *this);
}

bool tQFOutputNode::StartReference(tQFAsset& rFromAsset, uint32_t Flags) {
  if (!tQFGraphNode::StartReference(rFromAsset, Flags)) return false;
  // The base has already checked that both nodes are of the same type, which makes the cast valid.
  m_pInput = InstanceInput(static_cast<const tQFOutputNode&>(rFromAsset).m_pInput);
  return true;
}

void tQFOutputNode::CalculateAnimationDuration(tQFBlendArgs& rArgs, tQFTimeWarp* pWarp) {
  // The root of the tree adds no timing of its own. With no input the caller's warp is left as it
  // was.
  ComputeInput(m_pInput, rArgs, pWarp);
}

void tQFOutputNode::Evaluate(tQFDisplayFrame* pFrame, tQFBlendArgs& rArgs) {
  m_bActive = true;
  EvaluateInput(m_pInput, pFrame, rArgs);
}

// ---------------------------------------------------------------------------
// Randomize node
// ---------------------------------------------------------------------------
tQFRandomizeNode::tQFRandomizeNode(const char* pName) : tQFGraphNode(pName) { InitScratch(m_TempDF); }

tQFRandomizeNode::~tQFRandomizeNode() { tQFRandomizeNode::Reset(); }

void tQFRandomizeNode::Reset() {
  for (int32_t i = 0; i < m_nInputs && m_pInputs; ++i) ReleaseInput(m_pInputs[i].m_pNode);
  QFDeleteArray(m_pInputs);
  m_pInputs = nullptr;
  m_nInputs = 0;
  // -1 stands for no input in these indices; m_LastInput is -1 whenever no cross-fade is running.
  m_CurrentInput = m_LastInput = m_StartingInput = -1;
  m_pActive[0] = m_pActive[1] = nullptr;
  m_fWeight0Total = m_fWeight1Total = 0.0f;
  tQFGraphNode::Reset();
}

int32_t tQFRandomizeNode::DoGetSize() {
  return tQFGraphNode::DoGetSize() + static_cast<int32_t>(sizeof(*this) - sizeof(tQFGraphNode)) +
         m_nInputs * static_cast<int32_t>(sizeof(tInput));
}

bool tQFRandomizeNode::StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  tQFGraphRecord R(rFile, DataSize, *this);
  if (!tQFGraphNode::StartLoad(rFile, DataSize, Version)) return false;
  if (m_KindVersion < 5) return R.Damaged("kind version");
  int32_t n = 0;
  // An input entry takes 44 bytes: name, type and the two weights that apply at either end of the
  // control variable's range.
  if (!R.S32(m_StartingInput, "starting input") || !R.F32(m_fBlendDuration, "cross-fade duration") ||
      !R.Flag(m_bNoRepeat, "no-repeat flag") || !R.Count(n, 44, "input count"))
    return false;
  if (m_fBlendDuration < 0.0f) m_fBlendDuration = 0.0f;
  if (n > 0) {
    m_pInputs = QFNewArray<tInput>(static_cast<size_t>(n), kQFGraphArrayFlags, __LINE__, kFile);
    if (!m_pInputs) return R.Damaged("no memory for the inputs");
  }
  m_nInputs = n;
  for (int32_t i = 0; i < n; ++i)
    if (!ReadInput(R, m_pInputs[i].m_pNode, *this) || !R.F32(m_pInputs[i].m_fWeight0, "weight") ||
        !R.F32(m_pInputs[i].m_fWeight1, "weight"))
      return false;
  if (!R.S32(m_WeightVarIndex, "weight variable")) return false;
  // An index outside the list becomes -1, which leaves the first choice to a random draw.
  if (m_StartingInput < -1 || m_StartingInput >= n) m_StartingInput = -1;
  m_fWeight0Total = m_fWeight1Total = 0.0f;
  for (int32_t i = 0; i < n; ++i) {
    // WeightOf goes through m_nInputs and the input nodes, so the totals can only be formed after
    // both are in place. An input that was not found counts as 0, matching SelectInput, which
    // passes over it.
    m_fWeight0Total += WeightOf(i, 0.0f);
    m_fWeight1Total += WeightOf(i, 1.0f);
  }
  m_CurrentInput = m_LastInput = -1;
  return true;
}

bool tQFRandomizeNode::StartReference(tQFAsset& rFromAsset, uint32_t Flags) {
  if (!tQFGraphNode::StartReference(rFromAsset, Flags)) return false;
  const tQFRandomizeNode& rSource = static_cast<const tQFRandomizeNode&>(rFromAsset);
  m_StartingInput = rSource.m_StartingInput;
  m_fBlendDuration = rSource.m_fBlendDuration;
  m_bNoRepeat = rSource.m_bNoRepeat;
  if (rSource.m_nInputs > 0) {
    m_pInputs = QFNewArray<tInput>(static_cast<size_t>(rSource.m_nInputs), kQFGraphArrayFlags, __LINE__, kFile);
    if (!m_pInputs) return false;
    m_nInputs = rSource.m_nInputs;
    for (int32_t i = 0; i < m_nInputs; ++i) {
      m_pInputs[i].m_pNode = InstanceInput(rSource.m_pInputs[i].m_pNode);
      m_pInputs[i].m_fWeight0 = rSource.m_pInputs[i].m_fWeight0;
      m_pInputs[i].m_fWeight1 = rSource.m_pInputs[i].m_fWeight1;
    }
  }
  m_WeightVarIndex = rSource.m_WeightVarIndex;
  m_fWeight0Total = rSource.m_fWeight0Total;
  m_fWeight1Total = rSource.m_fWeight1Total;
  // An instance begins without a choice, so it makes its own draws and does not follow its source.
  m_CurrentInput = m_LastInput = -1;
  return true;
}

tQFGraphNode* tQFRandomizeNode::InputNode(int32_t Index) const {
  return (Index >= 0 && Index < m_nInputs) ? m_pInputs[Index].m_pNode : nullptr;
}

float tQFRandomizeNode::WeightOf(int32_t Index, float v) const {
  return InputNode(Index) ? m_pInputs[Index].GetWeight(v) : 0.0f;
}

void tQFRandomizeNode::Start(tQFBlendArgs&) {
  // A node that has already chosen keeps its input and any running cross-fade when Start is called
  // again.
  if (m_CurrentInput >= 0) return;
  m_CurrentInput = m_StartingInput;
  m_LastInput = -1;
  m_fBlendTime = 0.0f;
}

// Draws an input with a chance proportional to its weight. With weights 1, 2 and 1 and the second
// excluded, the total is 2; a draw of 1.5 misses the first input's 0 to 1 and lands on the third.
int32_t tQFRandomizeNode::SelectInput(tQFBlendArgs& rArgs) {
  if (m_nInputs <= 0) return -1;
  const float v = rArgs.GetNormalisedValue(m_WeightVarIndex);
  // Interpolates between the two stored totals instead of summing again, which matches the weights
  // below as long as GetWeight is linear in v.
  float Total = m_fWeight0Total + v * (m_fWeight1Total - m_fWeight0Total);
  int32_t Excluded = -1;
  if (m_bNoRepeat && m_nInputs > 1 && m_CurrentInput >= 0) {
    Excluded = m_CurrentInput;
    // The excluded weight has to leave the total too, or draws could fall past the last remaining
    // input.
    Total -= WeightOf(m_CurrentInput, v);
  }
  const float r = QFAlgebra_RndF(Total);
  float Sum = 0.0f;
  for (int32_t i = 0; i < m_nInputs; ++i) {
    if (i == Excluded || !m_pInputs[i].m_pNode) continue;
    const float w = m_pInputs[i].GetWeight(v);
    if (Sum <= r && r <= Sum + w) return i;
    Sum += w;
  }
  // Reached when no input took the draw, for instance when none is loaded; the choice then stays
  // as it is, which may be -1.
  return m_CurrentInput;
}

void tQFRandomizeNode::CalculateAnimationDuration(tQFBlendArgs& rArgs, tQFTimeWarp* pWarp) {
  // Without inputs the frame and the timing stay as they were.
  if (m_nInputs <= 0) return;
  if (m_CurrentInput < 0 || rArgs.m_bReset) {
    m_CurrentInput = SelectInput(rArgs);
    if (tQFGraphNode* p = InputNode(m_CurrentInput)) p->Start(rArgs);
  }
  float b = 1.0f;
  if (m_fBlendDuration > 0.0f) {
    // The fade time is turned into a fraction, limited to 0 to 1 and then eased: 50 ms of a 200 ms
    // fade is 0.25 and gives about 0.156. A duration of zero keeps the blend at 1, wholly on the
    // current input.
    b = m_fBlendTime / m_fBlendDuration;
    b = b > 1.0f ? 1.0f : (b < 0.0f ? 0.0f : b);
    b = Ease(b);
  }
  m_fBlendValue = b;
  tInput* pCurrent = (m_CurrentInput >= 0 && m_CurrentInput < m_nInputs) ? &m_pInputs[m_CurrentInput] : nullptr;
  if (m_LastInput >= 0 && m_LastInput < m_nInputs) {
    // During a cross-fade the outgoing input takes the first slot and the current one the second,
    // so a rising blend value moves from old to new.
    m_pActive[0] = &m_pInputs[m_LastInput];
    m_pActive[1] = pCurrent;
    tQFTimeWarp T0, T1;
    ComputeInput(m_pActive[0]->m_pNode, rArgs, &T0);
    if (pCurrent) ComputeInput(pCurrent->m_pNode, rArgs, &T1);
    // Kept for Evaluate, which counts the fade in the outgoing animation's own time.
    m_fLastAnimLength = T0.m_fDurationMS;
    if (pWarp) pWarp->Blend(T0, T1, m_fBlendValue);
  } else {
    m_pActive[0] = pCurrent;
    m_pActive[1] = nullptr;
    if (pCurrent) ComputeInput(pCurrent->m_pNode, rArgs, pWarp);
  }
}

void tQFRandomizeNode::Evaluate(tQFDisplayFrame* pFrame, tQFBlendArgs& rArgs) {
  m_bActive = true;
  if (m_nInputs <= 0) return;
  // The pose is built from the slots filled by CalculateAnimationDuration. The changes of input
  // further down therefore show only from the next update on.
  if (m_pActive[0]) EvaluateInput(m_pActive[0]->m_pNode, pFrame, rArgs);
  if (m_pActive[1] && m_fBlendValue > 0.0f) {
    EvaluateInput(m_pActive[1]->m_pNode, &m_TempDF, rArgs);
    pFrame->Blend(*pFrame, m_TempDF, m_fBlendValue, tQFDisplayFrame::BLEND_NORMAL, nullptr);
    BlendVelocity(pFrame, m_TempDF, m_fBlendValue);
  }
  const float d = rArgs.GetAnimationDuration();
  // A cycle without a length neither starts nor advances a cross-fade.
  if (!(d > 0.0f)) return;
  // The change begins early enough for the fade to fit before the cycle's end: a 200 ms fade in a
  // 1000 ms cycle starts at 0.8.
  const float Threshold = 1.0f - m_fBlendDuration / d;
  if (m_LastInput >= 0) {
    // Elapsed time is scaled from the blended cycle to the outgoing one. With 20 ms elapsed, a
    // blended length of 1000 and an outgoing length of 800, the fade advances 16 ms.
    m_fBlendTime += rArgs.m_fElapsedTime * m_fLastAnimLength / d;
    if (m_fBlendTime >= m_fBlendDuration) {
      // Clearing m_LastInput ends the fade: the current input plays alone, and the next change can
      // be started.
      m_LastInput = -1;
      m_fBlendTime = m_fBlendDuration;
    }
  } else if (!rArgs.m_bFinished && (rArgs.m_fAnimationOffset >= Threshold || rArgs.m_bLoopTick)) {
    // The draw comes before the indices move, because SelectInput uses m_CurrentInput as the one
    // to exclude.
    const int32_t Next = SelectInput(rArgs);
    m_LastInput = m_CurrentInput;
    m_CurrentInput = Next;
    m_fBlendTime = 0.0f;
    if (tQFGraphNode* p = InputNode(Next)) p->Start(rArgs);
  }
}
