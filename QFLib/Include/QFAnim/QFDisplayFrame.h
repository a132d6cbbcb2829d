// A display frame: one pose of every node of a skeleton, built from
// animations, blended, placed in the world and turned into node matrices.
//
//   tQFDisplayFrame Frame;
//   Frame.Initialise(pAnim->NumNodes(), -1);
//   Frame.Build(pAnim, 12.0f, nullptr);
//   Frame.SetPosition(qfvector(0, 0, 0), qfvector(0, 0, Heading));
//   Frame.BuildMatrixStack(ppRootMatrices, nullptr);   // a group of matrices per root
//   Frame.Release();
#pragma once

#include <cstdint>

#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFQuat.h"
#include "QFMaths/QFVector.h"

class tQFAnim;

class tQFDisplayFrame {
 public:
  // A node's morph record: how many morph targets the pose weighs and their
  // weights.
  struct tMorph {
    uint16_t m_NumTargets;
    const float* m_pWeights;
  };

  tQFDisplayFrame();
  ~tQFDisplayFrame();
  tQFDisplayFrame(const tQFDisplayFrame&) = delete;
  tQFDisplayFrame& operator=(const tQFDisplayFrame&) = delete;

  // Room for NumNodes nodes (Flags -1: every part of the pose).
  void Initialise(int32_t NumNodes, int32_t Flags);
  void Release();
  // The pose of pAnim at Frame (pMask: the nodes to build, null for all).
  void Build(const tQFAnim* pAnim, float Frame, const uint32_t* pMask);
  // pResult = pFirst blended towards pSecond by Weight (pNodeWeights: per
  // node weights, or null).
  static void Blend(tQFDisplayFrame* pResult, tQFDisplayFrame* pFirst, tQFDisplayFrame* pSecond, float Weight,
                    const float* pNodeWeights, const void* pReserved);
  // Places the pose: at Position turned by the Euler angles of Rotation (in
  // radians), by a quaternion, or by a matrix.
  void SetPosition(const qfvector& Position, const qfvector& Rotation);
  void SetPosition(const qfvector& Position, const qfquat& Orientation);
  void SetPosition(const msmatrix& Matrix);
  // Fills, for each root of the built skeleton, the group of matrices that
  // ppRootMatrices[root] points at (one per node of the root's run); a root
  // whose pointer is null gets no matrices.
  void BuildMatrixStack(msmatrix** ppRootMatrices, const float* pReserved);
  // The node's visibility, 0 (hidden) to 255.
  uint8_t Visibility(int32_t Node) const;
  bool GetFlipFlag() const { return m_bFlip; }
  void SetFlipFlag(bool bFlip) { m_bFlip = bFlip; }

  // Per node, or null when the pose weighs no morph targets.
  tMorph* m_pMorph;
  // A shared scratch frame for building a pose to blend with.
  static tQFDisplayFrame m_WorkingFrame;

 private:
  bool m_bFlip;
};
