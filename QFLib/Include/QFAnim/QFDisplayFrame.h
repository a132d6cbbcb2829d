// Node poses and display frames: one pose of every node of a skeleton, built
// from animations, blended, placed in the world and turned into node
// matrices.
//
//   tQFDisplayFrame Frame;
//   Frame.Initialise(pAnim->NumNodes(), -1);          // claims once
//   Frame.Build(pAnim, 12.5f, nullptr);
//   Frame.SetPosition(qfvector(0, 0, 0), qfvector(0, Heading, 0));
//   Frame.BuildMatrixStack(pMatrices, nullptr);        // one matrix per node
//   Frame.Release();
//
// Building, blending and matrix building claim nothing.
#pragma once

#include <cstdint>

#include "QFAnim/QFAnim.h"
#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFQuat.h"
#include "QFMaths/QFVector.h"

// One node's pose.
class tQFRotTransScale {
 public:
  // Unit scale, no translation, identity rotations (inline: a pose makes two
  // of these for every node).
  tQFRotTransScale()
      : m_Scale(1.0f, 1.0f, 1.0f, 0.0f),
        m_Translation(0.0f, 0.0f, 0.0f, 0.0f),
        m_Rotation{0.0f, 0.0f, 0.0f, 1.0f},
        m_ScaleOrient{0.0f, 0.0f, 0.0f, 1.0f},
        m_fFov(0.0f),
        m_fRoll(0.0f),
        m_pName(nullptr),
        m_bOrientatedScale(false),
        m_bCamera(false),
        m_bTarget(false) {}

  // This record becomes the blend of a and b by t.
  void Interpolate(const tQFRotTransScale& a, const tQFRotTransScale& b, float t);
  // This record becomes a combined with b, weighted by w.
  void Add(const tQFRotTransScale& a, const tQFRotTransScale& b, float w);
  void Subtract(const tQFRotTransScale& a, const tQFRotTransScale& b, float w);
  void Add(const tQFRotTransScale& rOther);
  void Subtract(const tQFRotTransScale& rOther);
  // The node's local matrix.
  void BuildMatrix(msmatrix* pOut) const;

  void SetName(const char* pName) { m_pName = pName; }
  const char* GetName() const { return m_pName; }
  void SetHasCameraData(bool b) { m_bCamera = b; }
  void SetHasOrientatedScale(bool b) { m_bOrientatedScale = b; }

  qfvector m_Scale;
  qfvector m_Translation;
  qfquat m_Rotation;
  qfquat m_ScaleOrient;
  float m_fFov;
  float m_fRoll;
  const char* m_pName;
  bool m_bOrientatedScale;
  bool m_bCamera;
  bool m_bTarget;
};

class tQFDisplayFrame {
 public:
  enum tBlendMode { BLEND_SET = 0, BLEND_NORMAL = 1, BLEND_ADD = 2, BLEND_SUBTRACT = 3 };
  static constexpr int32_t MAX_MORPH_TARGETS = 24;

  // A node's morph record.
  struct tMorph {
    uint16_t m_NumTargets;
    const float* m_pWeights;  // m_Weights
    float m_Weights[MAX_MORPH_TARGETS];
  };
  using msmorphdisplay = tMorph;

  tQFDisplayFrame();
  ~tQFDisplayFrame();
  tQFDisplayFrame(const tQFDisplayFrame&) = delete;
  tQFDisplayFrame& operator=(const tQFDisplayFrame&) = delete;

  // Claims room for MaxNodes nodes and MaxSubAnims sub-animations (-1: as many
  // as nodes); a frame already initialised is released first.
  void Initialise(int32_t MaxNodes, int32_t MaxSubAnims);
  void Release();

  // The pose of pAnim at Frame (pActive: one byte per node, 0 keeps the node's
  // pose and visibility; null builds every node).
  void Build(const tQFAnim* pAnim, float Frame, const uint8_t* pActive = nullptr);
  void Blend(const tQFDisplayFrame& rD0, const tQFDisplayFrame& rD1, float Value, tBlendMode Mode = BLEND_NORMAL,
             const float* pWeights = nullptr);
  // pResult = pFirst blended towards pSecond by Weight (BLEND_NORMAL).
  static void Blend(tQFDisplayFrame* pResult, tQFDisplayFrame* pFirst, tQFDisplayFrame* pSecond, float Weight,
                    const float* pNodeWeights, const void* pReserved);
  void Add(const tQFDisplayFrame& rOther);
  void Subtract(const tQFDisplayFrame& rOther);

  // Placement: a matrix, a position and a quaternion, or a position and Euler
  // angles in radians (4,096 steps to the turn).
  void SetPosition(const msmatrix& Matrix);
  void SetPosition(const qfvector& Position, const qfquat& Orientation);
  void SetPosition(const qfvector& Position, const qfvector& Angles);
  void SetOriginPositionPointer(const msmatrix* pOrigin) { m_pOriginPosition = pOrigin; }
  const msmatrix& GetWorldPosition() const { return m_WorldPosition; }

  // Matrix stacks.  pScales: per frame node, a scale along the node's own x
  // axis; pSlots: where each node's matrix goes (see each form).
  // One array for every sub-animation, each at its first node's position (the
  // slot map likewise indexed from that node).
  void BuildMatrixStack(msmatrix* pMatrices, const float* pScales = nullptr, const int32_t* pSlots = nullptr);
  // One array (and one slot map) per sub-animation; a null array is skipped.
  void BuildMatrixStack(msmatrix** ppMatrices, const float* pScales, const int32_t* const* ppSlots = nullptr);
  // One sub-animation into pMatrices.
  void BuildMatrixStack(msmatrix* pMatrices, uint32_t SubAnim, const float* pScales, const int32_t* pSlots = nullptr);

  void SetFlipFlag(bool bFlip) { m_bFlip = bFlip; }
  bool GetFlipFlag() const { return m_bFlip; }
  uint8_t Visibility(int32_t Node) const;
  tQFRotTransScale* PRSData() { return m_pPRS; }
  const tQFRotTransScale* PRSData() const { return m_pPRS; }
  int32_t GetNumNodesUsed() const { return static_cast<int32_t>(m_NodesUsed); }
  int32_t GetNumSubAnims() const { return static_cast<int32_t>(m_nSubAnims); }
  int32_t GetSubAnimStart(int32_t SubAnim) const;
  int32_t GetNumSubAnimNodes(int32_t SubAnim) const;
  int32_t GetMaxNodes() const { return m_MaxNodes; }
  int32_t GetMaxSubAnims() const { return m_MaxSubAnims; }
  const int16_t* Parents() const { return m_pParents; }
  const tQFAnimVelocity& GetLocatorVelocity() const { return m_LocatorVelocity; }
  // Per node, true builds the node; null (the default) builds every node.
  void SetBuildMask(const bool* pMask) { m_pBuildMask = pMask; }

  msmatrix m_WorldPosition;
  qfvector m_Position;
  qfquat m_RotationQuat;
  const msmatrix* m_pOriginPosition;
  tQFAnimVelocity m_LocatorVelocity;
  tMorph* m_pMorph;
  const tQFAnimSkel* m_pSkeleton;
  tQFRotTransScale* m_pPRS;
  uint8_t* m_pVisibility;
  int16_t* m_pParents;
  const bool* m_pBuildMask;
  bool m_bFlip;
  uint32_t m_NodesUsed;
  uint32_t m_nSubAnims;
  uint16_t m_MaxNodes;
  uint16_t m_MaxSubAnims;
  uint16_t* m_pSubAnimStart;

  // A shared scratch frame (100 nodes from the animation start-up on).
  static tQFDisplayFrame m_WorkingFrame;

 private:
  void BuildSubAnim(msmatrix* pMatrices, uint32_t SubAnim, const float* pScales, const int32_t* pSlots);
};

// The integer angle (4,096 steps to the turn) of Radians: NaN gives 0, and the
// product is reduced by whole turns before it is truncated.
int32_t QFAnim_RadiansToAngle(float Radians);
