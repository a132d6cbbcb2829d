// The flattened blend tree: builds one display frame from weighted leaves.
#include <cmath>

#include "Animation/AnimUtil.h"
#include "Animation/BlendTree.h"
#include "QFAnim/QFAnim.h"
#include "QFAnim/QFDisplayFrame.h"
#include "QFDebug/QFDebug.h"

namespace {
// −90° about Z, in radians, as the frame is turned for Rotate90.
constexpr float TURN_90 = -1.5708f;
// Radians to the engine's integer angle (4,096 units a turn).
constexpr float RADIANS_TO_ANGLE = 651.899f;
constexpr float TWO_PI = 6.2831853f;

// The engine angle of a heading, truncated toward zero.  Weights that a
// child added twice inflates can turn the heading by more than an integer
// angle holds: such a heading is first brought into one turn; an undefined
// one counts as none.
int32_t EngineAngle(float Heading) {
  if (!std::isfinite(Heading)) return 0;
  float Angle = Heading * RADIANS_TO_ANGLE;
  if (!(std::fabs(Angle) < 2147483520.0f)) Angle = std::remainder(Heading, TWO_PI) * RADIANS_TO_ANGLE;
  return static_cast<int32_t>(Angle);
}

// The root locator of the leaf at Frame, read with the display frame's flip.
qfvector LocatorAt(const tBlendAnim* pLeaf, float Frame, bool Flip) {
  qfvector Locator(0.0f, 0.0f, 0.0f, 0.0f);
  pLeaf->GetLocator(Frame, Locator, Flip);
  return Locator;
}

// How far the leaf's root locator moved in its last step, turned by the
// leaf's heading; a step that wrapped past the end counts both pieces.
qfvector LocatorDelta(const tBlendAnim* pLeaf, bool Flip) {
  qfvector Delta(0.0f, 0.0f, 0.0f, 0.0f);
  if (!pLeaf->GetAnim()->GetCLocAnim()) return Delta;
  float Frame = pLeaf->Frame();
  float Last = pLeaf->LastFrame();
  if (Frame >= Last) {
    Delta = LocatorAt(pLeaf, Frame, Flip) - LocatorAt(pLeaf, Last, Flip);
  } else {
    float End = static_cast<float>(pLeaf->NumFrames() - 1);
    Delta = (LocatorAt(pLeaf, Frame, Flip) - LocatorAt(pLeaf, 0.0f, Flip)) +
            (LocatorAt(pLeaf, End, Flip) - LocatorAt(pLeaf, Last, Flip));
  }
  tAnimUtil::RotateByRad(Delta, pLeaf->GetAnimRotation());
  return Delta;
}
}  // namespace

void tBlendNode::tAnimList::Add(tBlendAnim* pAnim) {
  QFASSERT(pAnim, "NULL pAnim");
  QFASSERT(m_NumAnims < MAX_ANIMS, "Anim blend list is full");
  if (!pAnim || m_NumAnims >= MAX_ANIMS) return;
  m_pAnims[m_NumAnims++] = pAnim;
}

qfquat tBlendNode::tAnimList::BuildDF(tQFDisplayFrame* pDF, qfvector* pPositionDelta, bool Rotate90) {
  qfvector Motion(0.0f, 0.0f, 0.0f, 0.0f);
  float Heading = 0.0f;
  float Total = 0.0f;
  int32_t Built = 0;
  bool Flip = pDF && pDF->GetFlipFlag();
  for (int32_t i = 0; i < m_NumAnims; ++i) {
    tBlendAnim* pLeaf = m_pAnims[i];
    float Weight = pLeaf->GetBlendWeight();
    Total += Weight;
    if (Total > 1.0f) Total = 1.0f;
    float Relative = Total > 0.0f ? Weight / Total : 0.0f;
    // A leaf without an animation has nothing to build from.
    if (!(Relative > 0.0f) || !pLeaf->GetAnim() || !pDF) continue;
    qfvector Delta = LocatorDelta(pLeaf, Flip);
    Heading = tAnimUtil::RadianInterp(Heading, pLeaf->AlignCLoc(Delta, pLeaf->GetAnimRotation(), Flip), Relative);
    qfvector Rotation(0.0f, 0.0f, pLeaf->GetAnimRotation(), 0.0f);
    if (Built == 0) {
      pDF->Build(pLeaf->GetAnim(), pLeaf->Frame(), nullptr);
      pDF->SetPosition(pLeaf->GetAnimPosition(), Rotation);
    } else {
      tQFDisplayFrame& rWorking = tQFDisplayFrame::m_WorkingFrame;
      rWorking.SetFlipFlag(Flip);
      rWorking.Build(pLeaf->GetAnim(), pLeaf->Frame(), nullptr);
      rWorking.SetPosition(pLeaf->GetAnimPosition(), Rotation);
      tQFDisplayFrame::Blend(pDF, pDF, &rWorking, Relative, nullptr, nullptr);
    }
    tAnimUtil::VectorLerp(Motion, Delta, Relative);
    ++Built;
  }
  if (Rotate90) {
    if (pDF) pDF->SetPosition(qfvector(0.0f, 0.0f, 0.0f, 0.0f), qfvector(0.0f, 0.0f, TURN_90, 0.0f));
    tAnimUtil::RotateByRad(Motion, TURN_90);
  }
  if (pPositionDelta) *pPositionDelta = Motion;
  qfquat Result;
  QFQuat_EulerToQuat(&Result, 0, 0, EngineAngle(Heading));
  return Result;
}
