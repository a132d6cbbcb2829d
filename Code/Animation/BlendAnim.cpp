// The blend tree's animation leaf.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Animation/AnimUtil.h"
#include "Animation/BlendTree.h"
#include "QFAnim/QFAnim.h"
#include "QFAnim/QFAnimTree.h"
#include "QFDebug/QFDebug.h"
#include "QFMaths/QFAlgebra.h"

namespace {
constexpr float TWO_PI = 6.2831853f;
constexpr float MS_PER_SECOND = 1000.0f;
// SetAnim's speed that asks for the animation's own frame rate.
constexpr float OWN_RATE = -1.0f;
}  // namespace

tBlendAnim::tBlendAnim() { Reset(); }

tBlendAnim::~tBlendAnim() {}

bool tBlendAnim::IsAnimation() const { return true; }

void tBlendAnim::Reset() {
  m_pAnim = nullptr;
  m_Frame = 0.0f;
  m_LastFrame = 0.0f;
  m_AnimSpeed = 0.0f;
  m_AnimMode = MODE_LOOP;
  m_AnimRotation = 0.0f;
  m_AnimPosition = qfvector(0.0f, 0.0f, 0.0f, 0.0f);
#if ORBIAN_RELEASE_BUILD
  m_NumAnimsInGroup = 0;
  m_pAnimGroup = nullptr;
#endif
}

#if ORBIAN_RELEASE_BUILD
void tBlendAnim::SetAnim(tQFAnim* pAnim, float AnimSpeed, uint32_t, int32_t NumAnimsInGroup, tQFAnimGroup* pGroup) {
  m_NumAnimsInGroup = NumAnimsInGroup;
  m_pAnimGroup = pGroup;
#else
void tBlendAnim::SetAnim(tQFAnim* pAnim, float AnimSpeed, uint32_t) {
#endif
  m_pAnim = pAnim;
  if (AnimSpeed == OWN_RATE) AnimSpeed = pAnim ? pAnim->Fps() : 0.0f;
  m_AnimSpeed = AnimSpeed;
  m_Frame = 0.0f;
  m_LastFrame = 0.0f;
  m_BlendWeight = 1.0f;
  m_AnimMode = (pAnim && (pAnim->Flags() & tQFAnim::LOOPING)) ? MODE_LOOP : MODE_ONCE;
  char Descrip[DESCRIP_BYTES];
  std::snprintf(Descrip, sizeof(Descrip), "Anim %d", pAnim ? static_cast<int>(pAnim->ID()) : -1);
  SetDescrip(Descrip);
}

void tBlendAnim::SetFrame(float Frame) {
  QFASSERT(m_pAnim, "8;No m_pAnim");
  float Last = static_cast<float>(NumFrames() - 1);
  QFASSERTF(m_Frame >= 0.0f && m_Frame <= Last, "6;Invalid m_Frame (%.03f)", m_Frame);
  QFASSERTF(Frame >= 0.0f && Frame <= Last, "6;Invalid Frame (%.03f)", Frame);
  m_LastFrame = m_Frame;
  m_Frame = Frame;
}

int32_t tBlendAnim::NumFrames() const { return m_pAnim ? m_pAnim->NumFrames() : 0; }

#if ORBIAN_RELEASE_BUILD
void tBlendAnim::VaryInGroup() {
  if (m_AnimMode != MODE_LOOP || !m_pAnimGroup || m_NumAnimsInGroup <= 1) return;
  if (m_Frame + m_AnimSpeed < static_cast<float>(NumFrames()) - 1.0f) return;
  tQFAnim* pNext = m_pAnimGroup->GetAnim(static_cast<int32_t>(QFAlgebra_Rnd(static_cast<uint32_t>(m_NumAnimsInGroup))));
  // A pick that gives no animation keeps the current one.
  if (!pNext) return;
  // The blend's weight of this frame stays the leaf's.
  float Weight = m_BlendWeight;
  SetAnim(pNext, m_AnimSpeed, m_AnimMode, m_NumAnimsInGroup, m_pAnimGroup);
  m_BlendWeight = Weight;
}
#endif

void tBlendAnim::ShowEvents() {
  const float Events[2] = {m_pAnim->Event1Frame(), m_pAnim->Event2Frame()};
  for (float Event : Events) {
    if (Event < 0.0f) continue;
    if (m_LastFrame < Event && Event <= m_Frame) {
      m_Frame = Event;
      m_AnimMode &= ~MODE_FINISHED;
    }
  }
}

void tBlendAnim::Animate(float TimeStepMS) {
  if (!m_pAnim || GetPause()) return;
#if ORBIAN_RELEASE_BUILD
  VaryInGroup();
#else
  QFASSERTF(m_Frame >= 0.0f && m_Frame <= static_cast<float>(NumFrames() - 1), "Invalid m_Frame (%.03f)", m_Frame);
#endif
  // Speed / (1,000 / step), written so that a step of 0 divides by nothing.
  float FrameStep = m_AnimSpeed * TimeStepMS / MS_PER_SECOND;
  m_LastFrame = m_Frame;
  m_Frame = m_pAnim->NextFrame(m_Frame, FrameStep, m_AnimMode);
  ShowEvents();
}

float tBlendAnim::TimeRemainingMS() const {
  if (!(m_AnimSpeed > 0.0f)) return FLT_MAX;
  return MS_PER_SECOND * (static_cast<float>(NumFrames() - 1) - m_Frame) / m_AnimSpeed;
}

void tBlendAnim::SetDirection(float Direction) {
  // A remainder rather than repeated turns, so that a huge angle costs no
  // more than a small one.
  m_AnimRotation = std::isfinite(Direction) ? std::remainder(Direction, TWO_PI) : 0.0f;
}

void tBlendAnim::Flatten(float CurrentWeight, tAnimList* pList) {
  QFASSERTF(CurrentWeight >= 0.0f && CurrentWeight <= 1.0f, "Invalid CurrentWeight (%.03f)", CurrentWeight);
  m_BlendWeight = CurrentWeight;
  if (pList) pList->Add(this);
}

void tBlendAnim::GetLocator(float Frame, qfvector& rLocator, bool Flip) const {
  if (m_pAnim) rLocator = tAnimUtil::GetLocator(m_pAnim, Frame, Flip);
}

float tBlendAnim::AlignCLoc(const qfvector& ActorLoc, float AnimDirection, bool Flip) {
  if (!m_pAnim || !m_pAnim->GetCLocAnim()) return 0.0f;
  qfvector Locator(0.0f, 0.0f, 0.0f, 0.0f);
  GetLocator(m_Frame, Locator, Flip);
  tAnimUtil::RotateByRad(Locator, AnimDirection);
  m_AnimPosition = qfvector(ActorLoc.X - Locator.X, ActorLoc.Y - Locator.Y, ActorLoc.Z - Locator.Z, ActorLoc.pad);
  m_AnimRotation = AnimDirection;
  return AnimDirection + Locator.pad;
}

int32_t tBlendAnim::Size() { return static_cast<int32_t>(sizeof(tBlendAnim)); }

void tBlendAnim::Save(void* pDest) { SaveImage(pDest, Size()); }

void tBlendAnim::Load(const void* pSrc) { LoadImage(pSrc, Size()); }
