// Animation data: skeletons, raw animations (per-node key channels, a locator
// velocity track and event tracks) and the playable animations over them, as
// an animation list (QFAnim/QFAnimList.h) loads them.
//
//   tQFAnim* pAnim = pList->GetAnim(0);
//   uint32_t Mode = 1 | 4;                        // first call, loop
//   float Frame = pAnim->NextFrame(0.0f, pAnim->Fps() * StepMS / 1000.0f, &Mode);
//   tQFRotTransScale Pose;
//   pAnim->GetNodeRotationTranslationScale(0, static_cast<int32_t>(Frame), &Pose);
//   const tQFAnimSkel* pSkel = pAnim->Skeleton();
//   for (int32_t r = 0; r < pSkel->NumRoots(); ++r) Use(pSkel->RootNode(r)->m_Name, pSkel->RootOffset(r), pSkel->RootSize(r));
//
// Play-state words of NextFrame: 1 shows the start frame once, 4 loops, 256 is
// a play-once animation that reached its end.
//
// The node-data block stays as the file holds it (big-endian); each raw
// animation with a skeleton keeps one msnodedata per node that points into
// it, checked once at load so that sampling reads only inside the block.
// Every key read takes its frame clamped into the animation.
#pragma once

#include <cstdint>

#include "QFMaths/QFQuat.h"
#include "QFMaths/QFVector.h"

class tQFAssetFile;
class tQFRotTransScale;

// The animation module's start-up: the quaternion tables, the list and tree
// asset types and the shared working display frame.
void QFAnim_Initialise();

// The engine's animation frame rate in frames per second: 60.0 from the
// start, and the game sets it each frame.
extern float g_QFAnimFPS;

// One skeleton node.
struct msnode {
  char m_Name[32];
  int32_t m_Index;
  int32_t m_ParentIndex;  // -1 for a root
  int32_t m_FlipNode;     // the node whose data this one takes when mirrored
  int32_t m_Flags;
  float m_scaleX, m_scaleY, m_scaleZ;
  float m_tranX, m_tranY, m_tranZ;
  qfvector Scale() const { return qfvector(m_scaleX, m_scaleY, m_scaleZ, 0.0f); }
  qfvector Tran() const { return qfvector(m_tranX, m_tranY, m_tranZ, 0.0f); }
};

// The hierarchy an animation poses: its nodes in runs, one run per root.
class tQFAnimSkel {
 public:
  static constexpr int32_t NODE_BYTES = 80;
  // Parents must fit the display frame's signed 16-bit parents.
  static constexpr int32_t MAX_NODES = 32767;

  tQFAnimSkel() = default;
  ~tQFAnimSkel() { Reset(); }
  tQFAnimSkel(const tQFAnimSkel&) = delete;
  tQFAnimSkel& operator=(const tQFAnimSkel&) = delete;

  // One skeleton record from pData (Size bytes left); answers the bytes read,
  // or -1 with the fault in pWhy when the record does not fit or is unsound.
  int32_t Load(const uint8_t* pData, int64_t Size, const char** ppWhy);
  void Reset();
  int32_t NumNodes() const { return m_NumNodes; }
  const msnode* Node(int32_t Index) const {
    return (Index >= 0 && Index < m_NumNodes) ? &m_pNodes[Index] : nullptr;
  }
  int32_t NumRoots() const { return static_cast<int32_t>(m_NumRoots); }
  // Root r's node index, node record (null outside), and nodes in its run.
  uint16_t RootOffset(int32_t Root) const;
  const msnode* RootNode(int32_t Root) const;
  int32_t RootSize(int32_t Root) const;
  uint16_t Flags() const { return m_Flags; }
  void SetUpVector(uint16_t Bits) { m_Flags = static_cast<uint16_t>((m_Flags & ~0x7u) | (Bits & 0x7u)); }
  void SetFwdVector(uint16_t Bits) { m_Flags = static_cast<uint16_t>((m_Flags & ~0x38u) | ((Bits & 0x7u) << 3)); }
  int32_t DoGetSize() const;

  uint16_t m_NumNodes = 0;
  uint16_t m_Flags = 0;
  uint32_t m_NumRoots = 0;
  msnode* m_pNodes = nullptr;
  uint16_t* m_pRoots = nullptr;
};

// The header of a vector or quaternion channel in the per-channel layout.
struct tChannelData {
  enum : int16_t { PACKED = 0x1, LUT = 0x2 };
  // The keys of the channel whose header starts at pHeader: with OldFormat the
  // header itself, else the first key (after the look-up table's offset with
  // LUT, after the first four bytes without).
  static const uint8_t* GetData(const uint8_t* pHeader, bool OldFormat);
};

// The channels of one node: pointers into the raw animation's block.
class msnodedata {
 public:
  enum : uint32_t {
    CHANNEL_HEADERS = 28,    // bit: every channel has a 4-byte header
    PACKED_QUATS = 29,       // bit (without headers): quaternion keys packed
    PACKED_VECTORS = 30,     // bit (without headers): vector keys packed
  };
  enum : int32_t {
    CH_TRANSLATION = 0,
    CH_ROTATION = 1,
    CH_MORPH = 3,
    CH_VISIBILITY = 4,
    CH_SCALE = 8,
    CH_SCALE_ORIENT = 10,
    CH_CAMERA = 14,
  };

  uint32_t m_ActiveData = 0;
  const uint8_t* m_pBlock = nullptr;       // the raw animation's node-data block
  const uint8_t* m_pDataOffset = nullptr;  // big-endian signed 16-bit word offsets
  const uint8_t* m_pData = nullptr;
  const uint8_t* m_pEnd = nullptr;  // the block's end
  uint32_t m_nFrames = 0;           // frames of the owning animation (reads are clamped to them)

  bool GetFlag(int32_t Bit) const { return (m_ActiveData >> Bit) & 1u; }
  // Position of the channel among the node's offsets (-1 when absent).
  int32_t GetNodeChannelLUT(int32_t Channel) const;
  // The channel's data (after its header with SkipHeader), or null.
  const uint8_t* ChannelData(int32_t Channel, bool SkipHeader) const;
  bool GetVector(int32_t Frame, int32_t Channel, qfvector* pOut) const;
  bool GetQuat(int32_t Frame, int32_t Channel, qfquat* pOut) const;
  bool GetTranslation(int32_t Frame, qfvector* pOut) const { return GetVector(Frame, CH_TRANSLATION, pOut); }
  bool GetRotation(int32_t Frame, qfquat* pOut) const { return GetQuat(Frame, CH_ROTATION, pOut); }
  bool GetScale(int32_t Frame, qfvector* pOut) const { return GetVector(Frame, CH_SCALE, pOut); }
  bool GetScaleOrientation(int32_t Frame, qfquat* pOut) const { return GetQuat(Frame, CH_SCALE_ORIENT, pOut); }
  bool GetCameraData(float Frame, float* pFov, float* pRoll) const;
  int32_t GetVisibility(float Frame) const;
  void GetPRS(int32_t Frame, tQFRotTransScale* pOut) const;
  void GetPRS(float Frame, tQFRotTransScale* pOut) const;
  // GetPRS at two frames, finding each channel once.
  void GetPRS(int32_t Frame0, int32_t Frame1, tQFRotTransScale* pA, tQFRotTransScale* pB) const;
  void GetPRS(float Frame, tQFRotTransScale& rOut) const { GetPRS(Frame, &rOut); }
  void GetTranslation(float Frame, qfvector* pOut) const;
  // The morph channel (count byte, then the rows), or null.
  const uint8_t* MorphTargetData() const;

  // Checks, once at load, that every read sampling can make for frames 0 to
  // Frames - 1 lies inside [m_pBlock, m_pEnd); null when sound, else the fault.
  const char* Check(uint32_t Frames) const;

 private:
  int32_t ClampFrame(int32_t Frame) const {
    if (Frame < 0) return 0;
    if (static_cast<uint32_t>(Frame) >= m_nFrames) return static_cast<int32_t>(m_nFrames) - 1;
    return Frame;
  }
};

// The two key unpackers: an 8-byte packed vector and a 6-byte packed
// quaternion, both big-endian.
void MSPNTRAN_UnPack(const uint8_t* pKey, qfvector* pOut);
void MSPNROT_UnPack2(const uint8_t* pKey, qfquat* pOut);

// The locator's velocity at one frame.
struct tQFAnimVelocity {
  qfvector m_T;
  qfquat m_Q;
  static void Interpolate(const tQFAnimVelocity& rFrom, const tQFAnimVelocity& rTo, float t, tQFAnimVelocity* pDest);
};

// Named events of an animation.
class tQFAnimEventTrack {
 public:
  struct tEvent {
#if ORBIAN_RELEASE_BUILD
    tEvent() : m_fFrame(0.0f), m_fOffset(0.0f), m_Spare(0) {}
#endif
    float m_fFrame;
    float m_fOffset;  // position in the animation's cycle, 0 to 1
#if ORBIAN_RELEASE_BUILD
    uint32_t m_Spare;  // not in the file; nothing reads it
#endif
  };

  tQFAnimEventTrack() = default;
  ~tQFAnimEventTrack();
  tQFAnimEventTrack(const tQFAnimEventTrack&) = delete;
  tQFAnimEventTrack& operator=(const tQFAnimEventTrack&) = delete;

  // One track record; the bytes read or -1 (the fault in pWhy).
  int32_t Load(const uint8_t* pData, int64_t Size, const char** ppWhy);
  const char* GetName() const { return m_Name; }
  int32_t GetNumEvents() const { return m_nEvents; }
  // Event Index, or null outside the track.
  const tEvent* GetEvent(int32_t Index) const;
  // The first event in (LastFrame, Frame], or -1.
  int32_t GetEventIndex(float LastFrame, float Frame) const;

  char m_Name[32] = {};
  int32_t m_nEvents = 0;
  tEvent* m_pEvents = nullptr;
};

// One raw animation: node channels over a skeleton.
class tQFAnimRaw {
 public:
  tQFAnimRaw() = default;
  ~tQFAnimRaw() { Reset(); }
  tQFAnimRaw(const tQFAnimRaw&) = delete;
  tQFAnimRaw& operator=(const tQFAnimRaw&) = delete;

  // The heap a raw animation's load claims from (the caller's heap comes back
  // afterwards).
  static int32_t s_HeapIndex;

  // One raw-animation record of a chunk of Version; bytes read or -1.
  int32_t Load(const uint8_t* pData, int64_t Size, int32_t Version, tQFAnimSkel* pSkeletons, int32_t NumSkeletons,
               const char** ppWhy);
  void ChooseSkeleton(tQFAnimSkel* pSkeletons, int32_t NumSkeletons);
  void Reset();
  int32_t GetNumEventTracks() const { return m_nEventTracks; }
  const tQFAnimEventTrack* GetEventTrack(int32_t Index) const;
  const tQFAnimEventTrack* GetEventTrack(const char* pName) const;
  int32_t DoGetSize() const;
  // The node's channels, or null (no skeleton, or a node outside it).
  const msnodedata* NodeData(int32_t Node) const {
    if (!m_pNodes || !m_pSkeleton || Node < 0 || Node >= m_pSkeleton->NumNodes()) return nullptr;
    return &m_pNodes[Node];
  }

  int32_t m_ID = 0;
  int32_t m_SkeletonIndex = -1;
  tQFAnimSkel* m_pSkeleton = nullptr;
  uint32_t m_nFrames = 0;
  float m_fFps = 0.0f;
  uint8_t* m_pNodeData = nullptr;
  int32_t m_NodeDataSize = 0;
  msnodedata* m_pNodes = nullptr;  // one per skeleton node
  tQFAnimVelocity* m_pVelocity = nullptr;
  int32_t m_nVelocity = 0;
  int32_t m_nEventTracks = 0;
  tQFAnimEventTrack* m_pEventTracks = nullptr;
};

// A playable animation.
class tQFAnim {
 public:
  enum : uint32_t {
    MIRRORED = 0x1,
    LOOPING = 0x8,
    RIGHT_HANDED = 0x40000,
    NO_POSE_INTERPOLATION = 0x80000,
    NO_MORPH_INTERPOLATION = 0x100000,
  };
  enum : uint32_t { PLAY_FIRST = 1, PLAY_LOOP = 4, PLAY_DONE = 256 };

  static constexpr int32_t RECORD_BYTES = 20;

  // The five fields of a record (pData holds 20 bytes).
  void Load(const uint8_t* pData);

  int32_t ID() const { return m_ID; }
  uint32_t Flags() const { return m_Flags; }
  float Fps() const { return m_pRawAnim ? m_pRawAnim->m_fFps : 0.0f; }
  int32_t NumFrames() const { return m_pRawAnim ? static_cast<int32_t>(m_pRawAnim->m_nFrames) : 0; }
  float Event1Frame() const { return m_fEvent1Frame; }
  float Event2Frame() const { return m_fEvent2Frame; }
  const tQFAnimSkel* Skeleton() const { return m_pRawAnim ? m_pRawAnim->m_pSkeleton : nullptr; }
  int32_t NumNodes() const { return Skeleton() ? Skeleton()->NumNodes() : 0; }
  int32_t NumRoots() const { return Skeleton() ? Skeleton()->NumRoots() : 0; }
  const msnodedata* NodeData(int32_t Node) const { return m_pRawAnim ? m_pRawAnim->NodeData(Node) : nullptr; }
  const msnodedata* RootNode(int32_t Root) const;
  const tQFAnimRaw* GetRawAnim() const { return m_pRawAnim; }
  uint32_t GetRawAnimIndex() const { return m_RawIndex; }
  void SetRawAnim(tQFAnimRaw* pRaw) { m_pRawAnim = pRaw; }

  int32_t FindRootNode(const char* pName) const;
  int32_t FindNode(const char* pName) const;
  const msnodedata* GetCLocAnim() const;
  float GetFrameNos(float Frame, int32_t* pLower, int32_t* pUpper) const;
  void GetNodeRotationTranslationScale(int32_t Node, int32_t Frame, tQFRotTransScale* pOut) const;
  // The same at two frames at once (what a pose between two frames reads).
  void GetNodeRotationTranslationScale(int32_t Node, int32_t Frame0, int32_t Frame1, tQFRotTransScale* pA,
                                       tQFRotTransScale* pB) const;
  void GetNodeTranslation(int32_t Node, int32_t Frame, qfvector* pOut) const;
  // Inline, with the channel flag first: a pose asks both of every node, and
  // most nodes have neither channel.
  int32_t GetNodeVisibility(int32_t Node, float Frame) const {
    const msnodedata* pData = NodeData(Node);
    return pData && pData->GetFlag(msnodedata::CH_VISIBILITY) ? pData->GetVisibility(Frame) : 255;
  }
  const uint8_t* MorphTargetData(int32_t Node) const {
    const msnodedata* pData = NodeData(Node);
    return pData && pData->GetFlag(msnodedata::CH_MORPH) ? pData->MorphTargetData() : nullptr;
  }
  float NextFrame(float Frame, float Speed, uint32_t* pState) const;
  float NextFrame(float Frame, float Speed, uint32_t& rState) const { return NextFrame(Frame, Speed, &rState); }
  bool GetCamera(const char* pName, qfvector* pLocation, float* pFov, float* pRoll, float Frame,
                 qfvector* pTarget = nullptr) const;
  bool GetVelocity(tQFAnimVelocity* pOut, float Frame) const;
  int32_t GetNumEventTracks() const { return m_pRawAnim ? m_pRawAnim->GetNumEventTracks() : 0; }
  const tQFAnimEventTrack* GetEventTrack(int32_t Index) const;
  const tQFAnimEventTrack* GetEventTrack(const char* pName) const;

  int32_t m_ID = 0;
  uint32_t m_Flags = 0;
  float m_fEvent1Frame = 0.0f;
  float m_fEvent2Frame = 0.0f;
  uint32_t m_RawIndex = 0;
  tQFAnimRaw* m_pRawAnim = nullptr;
};

// Animations linked to animations; a tree may hold one (nothing fills it).
class tQFAnimGraph {
 public:
  struct tAnimInst {
    tQFAnim* m_pAnim;
    int32_t m_nLinkAnims;
    tQFAnim** m_ppLinkAnims;
  };
  ~tQFAnimGraph();
  int32_t m_nAnims = 0;
  tAnimInst* m_pAnimInsts = nullptr;
};

// The float-to-integer conversions of the module: NaN gives 0, and values
// beyond the integer range give its ends.
int32_t QFAnim_FloatToInt(float Value);
