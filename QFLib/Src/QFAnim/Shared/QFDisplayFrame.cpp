// Node poses and display frames: building a frame from an animation,
// blending and combining frames, placing them and turning them into node
// matrices.
#include "QFAnim/QFDisplayFrame.h"

#include <cmath>
#include <cstring>

#include "QFDebug/QFDebug.h"
#include "QFMaths/QFMatrix.h"
#include "XQMem/XQMem.h"

namespace {
constexpr const char* kFile = "QFDisplayFrame";
// Initialise writes only the morph weight pointers itself and runs no constructors on the claimed
// blocks, so the starting contents of the other fields come from the zero fill requested here.
constexpr int32_t kClaim = XQMEM_NORMAL | XQMEM_ZERO_FILL | XQMem_Align(16);

const qfquat kIdentity{0.0f, 0.0f, 0.0f, 1.0f};

void SetIdentity(msmatrix* pM) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) pM->m44[r][c] = r == c ? 1.0f : 0.0f;
}

// The full matrix of a quaternion with a translation (the quaternion's
// matrix writes the first three rows whole).
void QuatMatrix(const qfquat& q, const qfvector& Position, msmatrix* pM) {
  QFQuat_CreateMatrix(&q, pM);
  pM->m[0][3] = Position.X;
  pM->m[1][3] = Position.Y;
  pM->m[2][3] = Position.Z;
  pM->m44[3][0] = pM->m44[3][1] = pM->m44[3][2] = 0.0f;
  pM->m44[3][3] = 1.0f;
}

// For a unit quaternion the conjugate is the inverse rotation, which is how Subtract and the
// mirroring in Build use it.
qfquat Conjugate(const qfquat& q) { return qfquat{-q.X, -q.Y, -q.Z, q.W}; }

qfquat Times(const qfquat& a, const qfquat& b) {
  qfquat p;
  QFQuat_Multiply(&a, &b, &p);
  return p;
}

qfquat Slerp(const qfquat& a, const qfquat& b, float t) {
  qfquat r;
  QFQuat_Interpolate(&a, &b, t, &r);
  return r;
}

qfvector Lerp(const qfvector& a, const qfvector& b, float t) {
  return qfvector(a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t, a.Z + (b.Z - a.Z) * t, 0.0f);
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// The negated test also sends NaN to 0. Fractions are cut, not rounded, so 127.5 becomes 127.
uint8_t ClampByte(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<uint8_t>(v);
}
}  // namespace

// A full turn is 4096 steps (651.8986 is 4096 / 2 pi), so 1.0 radian gives 651 after truncation
// towards zero. NaN and infinity give 0.
int32_t QFAnim_RadiansToAngle(float Radians) {
  if (!std::isfinite(Radians)) return 0;
  float Steps = Radians * 651.8986f;
  // Casting a float outside the int32_t range is undefined, so huge values are first reduced by
  // whole turns, which leaves the direction unchanged.
  if (!(std::fabs(Steps) < 2147483520.0f)) Steps = std::fmod(Steps, 4096.0f);
  return static_cast<int32_t>(Steps);
}

// ---------------------------------------------------------------------------
// Poses
// ---------------------------------------------------------------------------
void tQFRotTransScale::Interpolate(const tQFRotTransScale& a, const tQFRotTransScale& b, float t) {
  // Weights outside 0 to 1 never extrapolate: from 1 upwards the result is a full copy of b,
  // including the fields that the blend below leaves alone.
  if (t >= 1.0f) {
    if (this != &b) *this = b;
    return;
  }
  // Written as a negation so that a NaN weight also ends here and yields a.
  if (!(t > 0.0f)) {
    if (this != &a) *this = a;
    return;
  }
  // Written in place: each field is made from the same fields of a and b
  // (read before it is written), so this record may be a or b, and the fields
  // the blend does not set (m_bTarget, and the camera values without a
  // camera) keep this record's.
  tQFRotTransScale& r = *this;
  r.m_Translation = Lerp(a.m_Translation, b.m_Translation, t);
  r.m_Scale = Lerp(a.m_Scale, b.m_Scale, t);
  r.m_Rotation = Slerp(a.m_Rotation, b.m_Rotation, t);
  // Camera values blend only when both poses have them. With one camera, the pose nearer in weight
  // decides: if only b has one, t = 0.3 gives no camera and t = 0.7 gives b's values unblended. At
  // exactly 0.5 the single camera is kept, whichever side it is on.
  if (a.m_bCamera && b.m_bCamera) {
    r.m_fFov = a.m_fFov + (b.m_fFov - a.m_fFov) * t;
    r.m_fRoll = a.m_fRoll + (b.m_fRoll - a.m_fRoll) * t;
    r.m_bCamera = true;
  } else if (b.m_bCamera && t >= 0.5f) {
    r.m_fFov = b.m_fFov;
    r.m_fRoll = b.m_fRoll;
    r.m_bCamera = true;
  } else if (a.m_bCamera && t <= 0.5f) {
    r.m_fFov = a.m_fFov;
    r.m_fRoll = a.m_fRoll;
    r.m_bCamera = true;
  } else {
    r.m_bCamera = false;
  }
  // One flag is enough to blend the orientation, so m_ScaleOrient of both poses is read even where
  // its own flag is clear.
  if (a.m_bOrientatedScale || b.m_bOrientatedScale) {
    r.m_ScaleOrient = Slerp(a.m_ScaleOrient, b.m_ScaleOrient, t);
    r.m_bOrientatedScale = true;
  } else {
    r.m_bOrientatedScale = false;
  }
  // A name cannot be blended; it switches to b's at the halfway point.
  r.m_pName = t >= 0.5f ? b.m_pName : a.m_pName;
}

// Applies rOther on top of this pose in place: rotations multiply with this pose on the left,
// translations add and scales multiply. The name, and the camera values unless both poses have a
// camera, stay as they were.
void tQFRotTransScale::Add(const tQFRotTransScale& rOther) {
  m_Rotation = Times(m_Rotation, rOther.m_Rotation);
  m_Translation = qfvector(m_Translation.X + rOther.m_Translation.X, m_Translation.Y + rOther.m_Translation.Y,
                           m_Translation.Z + rOther.m_Translation.Z, 0.0f);
  m_Scale = qfvector(m_Scale.X * rOther.m_Scale.X, m_Scale.Y * rOther.m_Scale.Y, m_Scale.Z * rOther.m_Scale.Z, 0.0f);
  if (m_bOrientatedScale || rOther.m_bOrientatedScale) {
    m_ScaleOrient = Times(m_ScaleOrient, rOther.m_ScaleOrient);
    m_bOrientatedScale = true;
  }
  if (m_bCamera && rOther.m_bCamera) {
    m_fFov += rOther.m_fFov;
    m_fRoll += rOther.m_fRoll;
  }
}

void tQFRotTransScale::Subtract(const tQFRotTransScale& rOther) {
  m_Rotation = Times(Conjugate(rOther.m_Rotation), m_Rotation);
  m_Translation = qfvector(m_Translation.X - rOther.m_Translation.X, m_Translation.Y - rOther.m_Translation.Y,
                           m_Translation.Z - rOther.m_Translation.Z, 0.0f);
  m_Scale = qfvector(m_Scale.X / rOther.m_Scale.X, m_Scale.Y / rOther.m_Scale.Y, m_Scale.Z / rOther.m_Scale.Z, 0.0f);
  if (m_bOrientatedScale || rOther.m_bOrientatedScale) {
    m_ScaleOrient = Times(Conjugate(rOther.m_ScaleOrient), m_ScaleOrient);
    m_bOrientatedScale = true;
  }
  if (m_bCamera && rOther.m_bCamera) {
    m_fFov -= rOther.m_fFov;
    m_fRoll -= rOther.m_fRoll;
  }
}

// Builds the full sum in a local copy, then moves from a towards it by w, so this record may be a
// or b. Translations of 2 and 4 with w = 0.5 give a sum of 6 and a result of 4. A weight of 0 or
// less gives a, and 1 or more gives the whole sum.
void tQFRotTransScale::Add(const tQFRotTransScale& a, const tQFRotTransScale& b, float w) {
  tQFRotTransScale Sum = a;
  Sum.Add(b);
  Interpolate(a, Sum, w);
}

// Works like the weighted Add: the full difference is made first, and w picks a point between a
// and that difference.
void tQFRotTransScale::Subtract(const tQFRotTransScale& a, const tQFRotTransScale& b, float w) {
  tQFRotTransScale Difference = a;
  Difference.Subtract(b);
  Interpolate(a, Difference, w);
}

// Composes translation * rotation * scale. With an orientated scale, the scale part becomes O * S
// * inverse(O), which scales along the axes of m_ScaleOrient instead of the node's own.
void tQFRotTransScale::BuildMatrix(msmatrix* pOut) const {
  const bool bUnit = m_Scale.X == 1.0f && m_Scale.Y == 1.0f && m_Scale.Z == 1.0f;
  msmatrix& R = *pOut;
  QuatMatrix(m_Rotation, qfvector(0.0f, 0.0f, 0.0f, 0.0f), &R);
  if (!m_bOrientatedScale) {
    if (!bUnit)
      for (int r = 0; r < 3; ++r) {
        // Multiplying column c by scale component c equals multiplying by a diagonal scale matrix
        // on the right, so the scale acts before the rotation.
        R.m[r][0] *= m_Scale.X;
        R.m[r][1] *= m_Scale.Y;
        R.m[r][2] *= m_Scale.Z;
      }
  } else {
    msmatrix O, OInverse, S, Work;
    QuatMatrix(m_ScaleOrient, qfvector(0.0f, 0.0f, 0.0f, 0.0f), &O);
    // The targets start as identity so that any element a helper leaves unwritten has a defined
    // value.
    SetIdentity(&OInverse);
    QFMatrix_Invert(&OInverse, &O);
    SetIdentity(&S);
    QFMatrix_CreateIS(&S, m_Scale.X, m_Scale.Y, m_Scale.Z);
    SetIdentity(&Work);
    QFMatrix_Multiply(&Work, &S, &OInverse);
    // Work is both operand and destination here, as R is in the next call, so this relies on
    // QFMatrix_Multiply allowing that.
    QFMatrix_Multiply(&Work, &O, &Work);
    QFMatrix_Multiply(&R, &R, &Work);
  }
  // The rotation matrix was made with a zero translation, so the offset enters only here and is
  // not affected by the node's own rotation or scale.
  R.m[0][3] = m_Translation.X;
  R.m[1][3] = m_Translation.Y;
  R.m[2][3] = m_Translation.Z;
}

// ---------------------------------------------------------------------------
// Frames
// ---------------------------------------------------------------------------
tQFDisplayFrame tQFDisplayFrame::m_WorkingFrame;

// A new frame owns no arrays and has a capacity of 0, so Build and Blend return at once until
// Initialise has succeeded.
tQFDisplayFrame::tQFDisplayFrame()
    : m_Position(0.0f, 0.0f, 0.0f, 0.0f),
      m_RotationQuat(kIdentity),
      m_pOriginPosition(nullptr),
      m_pMorph(nullptr),
      m_pSkeleton(nullptr),
      m_pPRS(nullptr),
      m_pVisibility(nullptr),
      m_pParents(nullptr),
      m_pBuildMask(nullptr),
      m_bFlip(false),
      m_NodesUsed(0),
      m_nSubAnims(0),
      m_MaxNodes(0),
      m_MaxSubAnims(0),
      m_pSubAnimStart(nullptr) {
  SetIdentity(&m_WorldPosition);
  m_LocatorVelocity.m_T = qfvector(0.0f, 0.0f, 0.0f, 0.0f);
  m_LocatorVelocity.m_Q = kIdentity;
}

tQFDisplayFrame::~tQFDisplayFrame() { Release(); }

// Drops the old arrays and their contents, then claims new ones. Capacities are stored in 16 bits,
// so MaxNodes is limited to 0 to 65535, and a MaxSubAnims outside that range takes the node
// capacity: (80, -1) gives room for 80 nodes and 80 runs.
void tQFDisplayFrame::Initialise(int32_t MaxNodes, int32_t MaxSubAnims) {
  Release();
  if (MaxNodes < 0) MaxNodes = 0;
  if (MaxNodes > 65535) MaxNodes = 65535;
  if (MaxSubAnims < 0 || MaxSubAnims > 65535) MaxSubAnims = MaxNodes;
  const size_t n = static_cast<size_t>(MaxNodes);
  const size_t k = static_cast<size_t>(MaxSubAnims);
  if (n) {
    m_pPRS = static_cast<tQFRotTransScale*>(tXQMem::Claim(static_cast<int32_t>(n * sizeof(tQFRotTransScale)), kClaim, __LINE__, kFile));
    m_pParents = static_cast<int16_t*>(tXQMem::Claim(static_cast<int32_t>(n * sizeof(int16_t)), kClaim, __LINE__, kFile));
    m_pMorph = static_cast<tMorph*>(tXQMem::Claim(static_cast<int32_t>(n * sizeof(tMorph)), kClaim, __LINE__, kFile));
    m_pVisibility = static_cast<uint8_t*>(tXQMem::Claim(static_cast<int32_t>(n), kClaim, __LINE__, kFile));
  }
  if (k) m_pSubAnimStart = static_cast<uint16_t*>(tXQMem::Claim(static_cast<int32_t>(k * sizeof(uint16_t)), kClaim, __LINE__, kFile));
  // All or nothing: if one claim fails, the others are given back and the capacity stays 0, so no
  // method sees a frame with only some of its arrays.
  if ((n && (!m_pPRS || !m_pParents || !m_pMorph || !m_pVisibility)) || (k && !m_pSubAnimStart)) {
    QFFAILL(ASSERT_ERROR, "No memory for a display frame");
    Release();
    return;
  }
  // Each record points at its own weight array, so a tMorph must not be copied whole from another
  // frame: the pointer would then lead into that frame's memory.
  for (size_t i = 0; i < n; ++i) m_pMorph[i].m_pWeights = m_pMorph[i].m_Weights;
  m_MaxNodes = static_cast<uint16_t>(MaxNodes);
  m_MaxSubAnims = static_cast<uint16_t>(MaxSubAnims);
  m_NodesUsed = 0;
  m_nSubAnims = 0;
  m_pSkeleton = nullptr;
}

// Gives back only the five blocks that Initialise claims. The skeleton, origin and build mask
// pointers are not owned here and are left as they are. Clearing the pointers makes a second call
// harmless.
void tQFDisplayFrame::Release() {
  void* Blocks[] = {m_pPRS, m_pParents, m_pMorph, m_pVisibility, m_pSubAnimStart};
  for (void* p : Blocks)
    if (p) tXQMem::Release(p);
  m_pPRS = nullptr;
  m_pParents = nullptr;
  m_pMorph = nullptr;
  m_pVisibility = nullptr;
  m_pSubAnimStart = nullptr;
  m_MaxNodes = 0;
  m_MaxSubAnims = 0;
  m_NodesUsed = 0;
  m_nSubAnims = 0;
}

// Nodes outside the capacity count as fully visible. The check is against the capacity, not
// m_NodesUsed.
uint8_t tQFDisplayFrame::Visibility(int32_t Node) const {
  return (m_pVisibility && Node >= 0 && Node < m_MaxNodes) ? m_pVisibility[Node] : 255;
}

// Samples pAnim at Frame into this frame's arrays in stages: run starts, node poses, root motion
// with mirroring, then morph weights. With pActive, nodes whose entry is 0 keep their earlier pose
// and visibility but still get their parent and name.
void tQFDisplayFrame::Build(const tQFAnim* pAnim, float Frame, const uint8_t* pActive) {
  if (!pAnim || !m_MaxNodes) return;
  const tQFAnimSkel* pSkel = pAnim->Skeleton();
  // The two flips cancel out: a mirrored animation in a flipped frame is played unmirrored.
  const bool bMirrored = ((pAnim->Flags() & tQFAnim::MIRRORED) != 0) != m_bFlip;
  int32_t f0 = 0, f1 = 0;
  const float t = pAnim->GetFrameNos(Frame, &f0, &f1);
  // When Frame falls exactly on a stored frame, one sample is enough and the blend is skipped.
  const bool bStep = (pAnim->Flags() & tQFAnim::NO_POSE_INTERPOLATION) || t == 0.0f;
  const bool bMorphStep = (pAnim->Flags() & tQFAnim::NO_MORPH_INTERPOLATION) || t == 0.0f;
  int32_t n = pSkel ? pSkel->NumNodes() : 0;
  if (n > m_MaxNodes) {
    QFASSERTL(false, ASSERT_DEFAULT, "Not enough space in destination DisplayFrame for build of animation.");
    n = m_MaxNodes;
  }
  const int32_t Roots = pSkel ? pSkel->NumRoots() : 0;
  if (Roots > m_MaxSubAnims)
    QFASSERTL(false, ASSERT_DEFAULT, "Not enough space in destination DisplayFrame for number of sub animations.");
  m_nSubAnims = static_cast<uint32_t>(Roots < m_MaxSubAnims ? Roots : m_MaxSubAnims);
  // The starts index the node arrays directly; GetNumSubAnimNodes later derives each run's length
  // from neighbouring starts.
  for (uint32_t r = 0; r < m_nSubAnims; ++r) m_pSubAnimStart[r] = pSkel->RootOffset(static_cast<int32_t>(r));

  for (int32_t i = 0; i < n; ++i) {
    const msnode* pNode = pSkel->Node(i);
    // A mirrored node takes its pose and visibility from its flip partner, while parent and name
    // below still come from node i, so the hierarchy is unchanged.
    const int32_t s = bMirrored ? pNode->m_FlipNode : i;
    if (!pActive || pActive[i]) {
      tQFRotTransScale a;
      if (bStep) {
        pAnim->GetNodeRotationTranslationScale(s, f0, &a);
        m_pPRS[i] = a;
      } else {
        tQFRotTransScale b;
        pAnim->GetNodeRotationTranslationScale(s, f0, f1, &a, &b);
        m_pPRS[i].Interpolate(a, b, t);
      }
      m_pVisibility[i] = static_cast<uint8_t>(pAnim->GetNodeVisibility(s, Frame));
    }
    m_pParents[i] = static_cast<int16_t>(pNode->m_ParentIndex);
    m_pPRS[i].SetName(pNode->m_Name);
  }
  m_NodesUsed = static_cast<uint32_t>(n);

  // Mirroring must touch only the poses sampled in this call. A skipped node still holds its
  // earlier pose, and negating it again would flip it back.
  auto Posed = [&](int32_t i) { return !pActive || pActive[i]; };
  // Whether the animation supplies a velocity decides which of the two mirroring schemes is used
  // below.
  if (pAnim->GetVelocity(&m_LocatorVelocity, Frame)) {
    if (bMirrored) {
      m_LocatorVelocity.m_T.Y = -m_LocatorVelocity.m_T.Y;
      // Negating W alone gives the same rotation as the conjugate, so the turn runs the other way.
      m_LocatorVelocity.m_Q.W = -m_LocatorVelocity.m_Q.W;
      qfvector Axis(1.0f, 1.0f, 1.0f, 0.0f);
      qfquat q;
      QFQuat_Set(&q, &Axis, -2.0944f);
      // q and its conjugate carry the rotation of a run's first node into a turned set of axes and
      // back, so the sign changes between them happen in those axes.
      const qfquat qc = Conjugate(q);
      for (int32_t r = 0; r < Roots; ++r) {
        const int32_t Start = pSkel->RootOffset(r);
        const int32_t End = Start + pSkel->RootSize(r);
        // n may have been cut to the capacity while the skeleton's run sizes were not, so both
        // limits are needed.
        for (int32_t i = Start; i < End && i < n; ++i) {
          if (!Posed(i)) continue;
          tQFRotTransScale& p = m_pPRS[i];
          if (i == Start) {
            qfquat Rot = Times(qc, p.m_Rotation);
            Rot.Z = -Rot.Z;
            Rot.W = -Rot.W;
            p.m_Rotation = Times(q, Rot);
            p.m_Translation.Y = -p.m_Translation.Y;
          } else {
            // A quaternion and its negative are the same rotation, so negating Z and W here equals
            // negating X and Y, as the branch without a velocity does.
            p.m_Rotation.Z = -p.m_Rotation.Z;
            p.m_Rotation.W = -p.m_Rotation.W;
            p.m_Translation.Z = -p.m_Translation.Z;
          }
        }
      }
    }
  } else {
    m_LocatorVelocity.m_T = qfvector(0.0f, 0.0f, 0.0f, 0.0f);
    m_LocatorVelocity.m_Q = kIdentity;
    if (bMirrored) {
      for (int32_t i = 0; i < n; ++i) {
        if (!Posed(i)) continue;
        tQFRotTransScale& p = m_pPRS[i];
        if (i == 0) {
          const qfquat q = p.m_Rotation;
          p.m_Rotation = qfquat{-q.W, -q.Z, -q.Y, -q.X};
          p.m_Translation.Y = -p.m_Translation.Y;
        } else {
          p.m_Rotation.X = -p.m_Rotation.X;
          p.m_Rotation.Y = -p.m_Rotation.Y;
          p.m_Translation.Z = -p.m_Translation.Z;
        }
      }
    }
  }

  const int32_t Last = pAnim->NumFrames() - 1;
  // Keeps a frame number within the stored rows, 0 to Last.
  auto Row = [&](int32_t f) { return f < 0 ? 0 : (f > Last ? Last : f); };
  for (int32_t i = 0; i < n; ++i) {
    tMorph& rMorph = m_pMorph[i];
    const uint8_t* pData = pAnim->MorphTargetData(i);
    // Without data, targets or frames there is no row to read, so the count is set to 0 and no
    // weights from an earlier build are used.
    if (!pData || pData[0] == 0 || Last < 0) {
      rMorph.m_NumTargets = 0;
      continue;
    }
    const int32_t Count = pData[0];
    int32_t k = Count;
    if (k > MAX_MORPH_TARGETS) {
      QFASSERTF(false, "6;Too many morph targets (%d) (Anim ID: %d)", static_cast<int>(k), static_cast<int>(pAnim->ID()));
      k = MAX_MORPH_TARGETS;
    }
    rMorph.m_NumTargets = static_cast<uint16_t>(k);
    // The data is one count byte followed by Count weight bytes per frame. With 3 targets, frame 2
    // starts at 1 + 2 * 3 = byte 7. The stride is the stored Count, not the limited k, or later
    // rows would be read from the wrong place.
    const uint8_t* pA = pData + 1 + static_cast<size_t>(Row(f0)) * Count;
    const uint8_t* pB = pData + 1 + static_cast<size_t>(Row(bMorphStep ? f0 : f1)) * Count;
    for (int32_t j = 0; j < k; ++j) {
      const float a = pA[j] / 255.0f, b = pB[j] / 255.0f;
      // Bytes map to 0 to 1: 51 and 102 are 0.2 and 0.4, which give 0.3 at t = 0.5. When stepping,
      // both rows are the same, so t has no effect.
      rMorph.m_Weights[j] = a + t * (b - a);
    }
  }
}

// Does nothing if one of the frames is null; the last parameter is ignored.
void tQFDisplayFrame::Blend(tQFDisplayFrame* pResult, tQFDisplayFrame* pFirst, tQFDisplayFrame* pSecond, float Weight,
                            const float* pNodeWeights, const void*) {
  if (pResult && pFirst && pSecond) pResult->Blend(*pFirst, *pSecond, Weight, BLEND_NORMAL, pNodeWeights);
}

// Combines the nodes both inputs have, then copies the rest from the longer one. Inputs of 40 and
// 60 nodes blended into a third frame with room for 80 give 40 blended nodes, 20 copied ones and
// m_NodesUsed of 60. This frame may be one of the inputs.
void tQFDisplayFrame::Blend(const tQFDisplayFrame& rD0, const tQFDisplayFrame& rD1, float Value, tBlendMode Mode,
                            const float* pWeights) {
  if (!m_MaxNodes) return;
  uint32_t n = rD0.m_NodesUsed < rD1.m_NodesUsed ? rD0.m_NodesUsed : rD1.m_NodesUsed;
  if (n > m_MaxNodes) {
    QFASSERTL(false, ASSERT_DEFAULT, "Not enough space in destination DisplayFrame for blend");
    n = m_MaxNodes;
  }
  for (uint32_t i = 0; i < n; ++i) {
    // Node weights scale Value for the pose only: 0.5 with a node weight of 0.5 blends by 0.25.
    // Morph weights and visibility below use Value alone.
    const float w = pWeights ? Value * pWeights[i] : Value;
    switch (Mode) {
      case BLEND_NORMAL: m_pPRS[i].Interpolate(rD0.m_pPRS[i], rD1.m_pPRS[i], w); break;
      case BLEND_ADD: m_pPRS[i].Add(rD0.m_pPRS[i], rD1.m_pPRS[i], w); break;
      case BLEND_SUBTRACT: m_pPRS[i].Subtract(rD0.m_pPRS[i], rD1.m_pPRS[i], w); break;
      default: break;
    }
  }
  const tQFDisplayFrame* pLonger = nullptr;
  // If the longer input is this frame, its remaining nodes are already in place and nothing needs
  // copying.
  if (rD1.m_NodesUsed > rD0.m_NodesUsed && &rD1 != this)
    pLonger = &rD1;
  else if (rD0.m_NodesUsed > rD1.m_NodesUsed && &rD0 != this)
    pLonger = &rD0;
  uint32_t LongerUsed = 0;
  if (pLonger) {
    LongerUsed = pLonger->m_NodesUsed < m_MaxNodes ? pLonger->m_NodesUsed : m_MaxNodes;
    for (uint32_t i = n; i < LongerUsed; ++i) m_pPRS[i] = pLonger->m_pPRS[i];
    m_NodesUsed = LongerUsed;
    const uint32_t Starts = pLonger->m_nSubAnims < m_MaxSubAnims ? pLonger->m_nSubAnims : m_MaxSubAnims;
    for (uint32_t k = 0; k < Starts; ++k) m_pSubAnimStart[k] = pLonger->m_pSubAnimStart[k];
    // Parents are taken for the shared nodes too, so that the whole hierarchy comes from one
    // frame.
    if (m_pParents && pLonger->m_pParents)
      for (uint32_t i = 0; i < LongerUsed; ++i) m_pParents[i] = pLonger->m_pParents[i];
  }
  for (uint32_t i = 0; i < n; ++i) {
    const tMorph& a = rD0.m_pMorph[i];
    const tMorph& b = rD1.m_pMorph[i];
    const int32_t Count = a.m_NumTargets > b.m_NumTargets ? a.m_NumTargets : b.m_NumTargets;
    for (int32_t j = 0; j < Count && j < MAX_MORPH_TARGETS; ++j) {
      // A target that one side lacks counts as weight 0, so 0.8 against a missing target at Value
      // 0.5 gives 0.4. Both weights are read before the write, which allows blending in place.
      const float wa = j < a.m_NumTargets ? a.m_Weights[j] : 0.0f;
      const float wb = j < b.m_NumTargets ? b.m_Weights[j] : 0.0f;
      float w;
      if (Mode == BLEND_ADD)
        w = wa + Value * wb > 1.0f ? 1.0f : wa + Value * wb;
      else if (Mode == BLEND_SUBTRACT)
        w = wa - Value * wb < 0.0f ? 0.0f : wa - Value * wb;
      else
        w = wa + Value * (wb - wa);
      m_pMorph[i].m_Weights[j] = w;
    }
  }
  if (pLonger)
    for (uint32_t i = n; i < LongerUsed; ++i) {
      m_pMorph[i].m_NumTargets = pLonger->m_pMorph[i].m_NumTargets;
      // Count and weights are copied separately so that m_pWeights keeps pointing into this frame.
      std::memcpy(m_pMorph[i].m_Weights, pLonger->m_pMorph[i].m_Weights, sizeof(m_pMorph[i].m_Weights));
    }
  for (uint32_t i = 0; i < n; ++i) {
    const float a = i < rD0.m_MaxNodes ? rD0.m_pVisibility[i] : 255.0f;
    const float b = i < rD1.m_MaxNodes ? rD1.m_pVisibility[i] : 255.0f;
    float v;
    if (Mode == BLEND_ADD)
      v = a + Value * b;
    else if (Mode == BLEND_SUBTRACT)
      v = a - Value * b;
    else
      v = a + Value * (b - a);
    // Limits and truncates the sum: adding 100 to 200 at Value 1 gives 300, stored as 255.
    m_pVisibility[i] = ClampByte(v);
  }
  if (pLonger)
    for (uint32_t i = n; i < LongerUsed; ++i) m_pVisibility[i] = pLonger->m_pVisibility[i];
}

namespace {
// Shared body of Add and Subtract: applies rOther at full strength, in place. Nodes of rThis
// beyond rOther's count are not touched.
void Combine(tQFDisplayFrame& rThis, const tQFDisplayFrame& rOther, bool bAdd) {
  uint32_t n = rOther.m_NodesUsed;
  if (n > rThis.m_MaxNodes) {
    QFASSERTL(false, ASSERT_DEFAULT, "Not enough space in destination DisplayFrame for blend!.");
    n = rThis.m_MaxNodes;
  }
  for (uint32_t i = 0; i < n; ++i) {
    if (bAdd)
      rThis.m_pPRS[i].Add(rOther.m_pPRS[i]);
    else
      rThis.m_pPRS[i].Subtract(rOther.m_pPRS[i]);
    tQFDisplayFrame::tMorph& a = rThis.m_pMorph[i];
    const tQFDisplayFrame::tMorph& b = rOther.m_pMorph[i];
    const int32_t Count = a.m_NumTargets > b.m_NumTargets ? a.m_NumTargets : b.m_NumTargets;
    for (int32_t j = 0; j < Count && j < tQFDisplayFrame::MAX_MORPH_TARGETS; ++j) {
      const float wa = j < a.m_NumTargets ? a.m_Weights[j] : 0.0f;
      const float wb = j < b.m_NumTargets ? b.m_Weights[j] : 0.0f;
      // Sums are capped at 1 and differences kept within 0 to 1, so 0.7 + 0.5 is stored as 1.
      a.m_Weights[j] = bAdd ? (wa + wb > 1.0f ? 1.0f : wa + wb) : Clamp01(wa - wb);
    }
    const float va = rThis.m_pVisibility[i], vb = rOther.m_pVisibility[i];
    rThis.m_pVisibility[i] = ClampByte(bAdd ? va + vb : va - vb);
  }
}
}  // namespace

void tQFDisplayFrame::Add(const tQFDisplayFrame& rOther) { Combine(*this, rOther, true); }
void tQFDisplayFrame::Subtract(const tQFDisplayFrame& rOther) { Combine(*this, rOther, false); }

void tQFDisplayFrame::SetPosition(const msmatrix& Matrix) { m_WorldPosition = Matrix; }

// BuildSubAnim applies this matrix to a run's first node, and the other nodes inherit it through
// their parents.
void tQFDisplayFrame::SetPosition(const qfvector& Position, const qfquat& Orientation) {
  QuatMatrix(Orientation, Position, &m_WorldPosition);
}

// Angles are in radians. They are turned into 4096-step units, then a matrix, then a quaternion,
// so that the overload above does the actual placing.
void tQFDisplayFrame::SetPosition(const qfvector& Position, const qfvector& Angles) {
  msmatrix M;
  SetIdentity(&M);
  QFMatrix_CreateIR(&M, QFAnim_RadiansToAngle(Angles.X), QFAnim_RadiansToAngle(Angles.Y), QFAnim_RadiansToAngle(Angles.Z));
  qfquat q;
  QFQuat_CreateQuat(&M, &q);
  SetPosition(Position, q);
}

// Both failures return 0, which is also a valid start, so the result alone does not show an error.
// The index is checked against the capacity, not the number of runs built.
int32_t tQFDisplayFrame::GetSubAnimStart(int32_t SubAnim) const {
  if (SubAnim < 0 || SubAnim >= m_MaxSubAnims) {
    QFASSERTF(false, "Invalid Index (%d)", static_cast<int>(SubAnim));
    return 0;
  }
  if (m_pSubAnimStart[SubAnim] >= m_MaxNodes) {
    QFASSERTF(false, "%s", "m_SubAnimStart is not set up - has the display frame been built?");
    return 0;
  }
  return m_pSubAnimStart[SubAnim];
}

// A run ends where the next one starts, and the last ends at m_NodesUsed. Starts 0 and 50 with 60
// nodes used give 50 and 10. If only 45 nodes fitted, the first run is cut to 45 and the second is
// empty.
int32_t tQFDisplayFrame::GetNumSubAnimNodes(int32_t SubAnim) const {
  if (SubAnim < 0 || static_cast<uint32_t>(SubAnim) >= m_nSubAnims) return 0;
  const int32_t Start = m_pSubAnimStart[SubAnim];
  const int32_t End = static_cast<uint32_t>(SubAnim) + 1 < m_nSubAnims ? m_pSubAnimStart[SubAnim + 1]
                                                                      : static_cast<int32_t>(m_NodesUsed);
  const int32_t Room = static_cast<int32_t>(m_NodesUsed) - Start;
  if (Room <= 0) return 0;
  const int32_t Count = End - Start;
  return Count < 0 ? 0 : (Count > Room ? Room : Count);
}

// Turns one run's poses into placed matrices, working in node order so that a parent's matrix is
// ready before its children use it. pM and pSlots are indexed from the run's start, while pScales
// and m_pBuildMask are indexed by node of the whole frame.
void tQFDisplayFrame::BuildSubAnim(msmatrix* pM, uint32_t SubAnim, const float* pScales, const int32_t* pSlots) {
  if (!pM || SubAnim >= m_nSubAnims || !m_NodesUsed) return;
  const int32_t n = GetNumSubAnimNodes(static_cast<int32_t>(SubAnim));
  if (n <= 0) return;
  const int32_t s = m_pSubAnimStart[SubAnim];
  auto Slot = [&](int32_t i) { return pSlots ? pSlots[i] : i; };
  auto Allowed = [&](int32_t i) { return !m_pBuildMask || m_pBuildMask[s + i]; };
  msmatrix Local;
  auto PlaceAsRoot = [&](int32_t i) {
    m_pPRS[s + i].BuildMatrix(&Local);
    msmatrix& rOut = pM[Slot(i)];
    QFMatrix_Multiply(&rOut, &m_WorldPosition, &Local);
    // Resets the bottom row to 0 0 0 1, so that the matrix passed on to children has an exact one.
    rOut.m44[3][0] = rOut.m44[3][1] = rOut.m44[3][2] = 0.0f;
    rOut.m44[3][3] = 1.0f;
    // The origin goes in front of the world position, and only for nodes placed as roots; children
    // receive it through their parent, so it is not applied twice.
    if (m_pOriginPosition) QFMatrix_Multiply(&rOut, m_pOriginPosition, &rOut);
  };
  // The first node is placed without asking the mask, because masked nodes copy its matrix.
  PlaceAsRoot(0);
  for (int32_t i = 1; i < n; ++i) {
    if (!Allowed(i)) {
      pM[Slot(i)] = pM[Slot(0)];
      continue;
    }
    // Parents are stored as frame indices and made relative to the run: with s = 50, parent 51
    // becomes 1. A negative result is no parent or one in an earlier run; p >= i would be a matrix
    // not yet built.
    const int32_t p = m_pParents[s + i] - s;
    if (p < 0 || p >= i) {
      // Not an earlier node of its own run: placed as a run's first node.
      PlaceAsRoot(i);
      continue;
    }
    m_pPRS[s + i].BuildMatrix(&Local);
    msmatrix& rOut = pM[Slot(i)];
    QFMatrix_Multiply(&rOut, &pM[Slot(p)], &Local);
    rOut.m44[3][0] = rOut.m44[3][1] = rOut.m44[3][2] = 0.0f;
    rOut.m44[3][3] = 1.0f;
  }
  // Runs after all matrices are finished, so a node's scale does not reach its children. Only
  // column 0 is multiplied, which stretches the node along its own X axis.
  if (pScales)
    for (int32_t i = 0; i < n; ++i) {
      if (!Allowed(i)) continue;
      msmatrix& rOut = pM[Slot(i)];
      const float Scale = pScales[s + i];
      for (int r = 0; r < 3; ++r) rOut.m[r][0] *= Scale;
    }
}

// Writes all runs into one array laid out like the frame's nodes. Matrices and slots are moved to
// the run's start, but pScales is not, since BuildSubAnim adds the start itself.
void tQFDisplayFrame::BuildMatrixStack(msmatrix* pMatrices, const float* pScales, const int32_t* pSlots) {
  if (!pMatrices) return;
  for (uint32_t k = 0; k < m_nSubAnims; ++k) {
    const int32_t Start = m_pSubAnimStart[k];
    BuildSubAnim(pMatrices + Start, k, pScales, pSlots ? pSlots + Start : nullptr);
  }
}

// Gives each run its own matrix array; a null entry skips that run, and a null slot table means
// nodes go to their own index.
void tQFDisplayFrame::BuildMatrixStack(msmatrix** ppMatrices, const float* pScales, const int32_t* const* ppSlots) {
  if (!ppMatrices) return;
  for (uint32_t k = 0; k < m_nSubAnims; ++k)
    if (ppMatrices[k]) BuildSubAnim(ppMatrices[k], k, pScales, ppSlots ? ppSlots[k] : nullptr);
}

// Builds a single run; pMatrices is where that run's first node goes, not the start of a
// whole-frame array.
void tQFDisplayFrame::BuildMatrixStack(msmatrix* pMatrices, uint32_t SubAnim, const float* pScales,
                                       const int32_t* pSlots) {
  BuildSubAnim(pMatrices, SubAnim, pScales, pSlots);
}
