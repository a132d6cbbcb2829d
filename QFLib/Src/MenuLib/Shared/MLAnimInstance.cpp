// Running animations: the library's list of instances and the eased
// 2D-vector animation that glides a control's scroll offset, position or
// size to a target.
#include <cmath>

#include "MenuLib/MLAnim.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MenuLib.h"
#include "QF2D/Shared/QF2DInternal.h"
#include "XQMem/XQMem.h"

namespace {

// A value eased in floating point as a 16-bit field (NaN gives 0).
int16_t ToField(float Value) { return static_cast<int16_t>(QF2D_ToInt(Value, INT16_MIN, INT16_MAX)); }

}  // namespace

// ---------------------------------------------------------------------------
// The list
// ---------------------------------------------------------------------------
tMLAnimInstance::tMLAnimInstance(tType Type, tMLAnimInstance* pBefore)
    : tQFTypedPrevNext<tMLAnimInstance>(nullptr, pBefore), m_State(ANIMSTATE_Finished), m_Type(Type) {}

// The base class with the list links is destroyed after this body, so GetNext still gives the
// successor. Without this step the library would keep a head that points at freed memory.
tMLAnimInstance::~tMLAnimInstance() {
  tMenuLib* pLib = tMenuLib::Get();
  if (pLib->GetAnimList() == this) pLib->SetAnimList(GetNext());
}

// The base instance reports itself finished but does not delete itself, unlike tMLAnim2DVec.
tMLAnimInstance::tAnimState tMLAnimInstance::DoAdvance(float) { return ANIMSTATE_Finished; }

// A null result tells CopyList to leave this instance out of the copied chain.
tMLAnimInstance* tMLAnimInstance::Copy(tMLBaseControl*, tMLAnimInstance*) { return nullptr; }

// Covers this instance and those after it, so it has to be called on the head to reach the whole
// list. The returned states are not needed, because a finished tMLAnim2DVec removes itself.
void tMLAnimInstance::Advance(float Time) {
  tMLAnimInstance* pInstance = this;
  while (pInstance) {
    // The successor first: the instance may delete itself.
    tMLAnimInstance* pNext = pInstance->GetNext();
    pInstance->DoAdvance(Time);
    pInstance = pNext;
  }
}

// The search includes pCurrent itself, so continuing after a hit means passing the hit's
// successor. A null pCurrent starts again from this instance.
tMLAnimInstance* tMLAnimInstance::Find(tType Type, tMLAnimInstance* pCurrent) {
  for (tMLAnimInstance* p = pCurrent ? pCurrent : this; p; p = p->GetNext())
    if (p->m_Type == Type) return p;
  return nullptr;
}

tMLAnimInstance* tMLAnimInstance::CopyList(tMLBaseControl* pCtrl) {
  // Copying runs from the tail back to this instance, because each copy is inserted before the
  // previous one. A, B, C are copied as C, B, A and come out in the order A, B, C.
  tMLAnimInstance* pLast = this;
  while (pLast->GetNext()) pLast = pLast->GetNext();
  tMLAnimInstance* pFirstCopy = nullptr;
  // The walk ends at this instance, so earlier members of the list are not copied. The new chain
  // is returned and not entered in the library's list.
  for (tMLAnimInstance* p = pLast; p; p = (p == this) ? nullptr : p->GetPrev())
    if (tMLAnimInstance* pCopy = p->Copy(pCtrl, pFirstCopy)) pFirstCopy = pCopy;
  return pFirstCopy;
}

void tMLAnimInstance::RemoveForControl(const tMLBaseControl* pCtrl) {
  if (!pCtrl) return;
  tMLAnimInstance* p = tMenuLib::Get()->GetAnimList();
  while (p) {
    // The successor is read before the delete, and the destructor moves the library's head on if
    // the head itself goes.
    tMLAnimInstance* pNext = p->GetNext();
    if (p->GetControl() == pCtrl) QFDelete(p);
    p = pNext;
  }
}

// ---------------------------------------------------------------------------
// Eased 2D-vector animations
// ---------------------------------------------------------------------------
tMLAnim2DVec::tMLAnim2DVec(tMode Mode, tMLBaseControl* pCtrl, tMLAnimInstance* pBefore)
    : tMLAnimInstance(ANIMINSTANCE_SCROLL, pBefore),
      m_Mode(Mode),
      m_pCtrl(pCtrl),
      m_VelocityX(0.0f),
      m_VelocityY(0.0f),
      m_CurOffsetX(0.0f),
      m_CurOffsetY(0.0f),
      m_TargetX(0.0f),
      m_TargetY(0.0f),
      m_Accelerate(DEFAULT_ACCELERATE),
      m_MaxSpeed(DEFAULT_MAX_SPEED) {
  // The glide starts from where the control is now. The target stays at 0, 0 until the caller sets
  // it, and without a control the start is 0, 0 too.
  if (!pCtrl) return;
  switch (Mode) {
    case ANIM_SCROLL:
      m_CurOffsetX = pCtrl->GetHScrollOffset();
      m_CurOffsetY = pCtrl->GetVScrollOffset();
      break;
    case ANIM_POSITION:
      m_CurOffsetX = pCtrl->GetRelativeX();
      m_CurOffsetY = pCtrl->GetRelativeY();
      break;
    case ANIM_SIZE:
      m_CurOffsetX = pCtrl->GetCurrentWidth();
      m_CurOffsetY = pCtrl->GetCurrentHeight();
      break;
  }
}

// Looks for the one instance per control and mode before making another, so a running glide is
// reused with its present offset and velocity.
tMLAnim2DVec* tMLAnim2DVec::Find(tMode Mode, tMLBaseControl* pCtrl, bool Create) {
  tMenuLib* pLib = tMenuLib::Get();
  tMLAnimInstance* pHead = pLib->GetAnimList();
  if (pHead) {
    // The test for a successor is needed because Find reads null as a restart from the head, which
    // would make this loop endless.
    for (tMLAnimInstance* p = pHead->Find(ANIMINSTANCE_SCROLL, nullptr); p;
         p = p->GetNext() ? pHead->Find(ANIMINSTANCE_SCROLL, p->GetNext()) : nullptr) {
      tMLAnim2DVec* pVec = static_cast<tMLAnim2DVec*>(p);
      if (pVec->m_pCtrl == pCtrl && pVec->m_Mode == Mode) return pVec;
    }
  }
  if (!Create) return nullptr;
  // The new instance is linked in front of the old head and then becomes the head itself.
  tMLAnim2DVec* pNew = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLAnim2DVec(Mode, pCtrl, pHead);
  if (pNew) pLib->SetAnimList(pNew);
  return pNew;
}

// Speeds up toward the target, then brakes at the same rate to arrive with no speed. From 0 to 100
// with Accel 100 it reaches 50 at speed 100 after time 1, and stands at 100 after time 2.
void tMLAnim2DVec::EaseTo(float Time, float& Accel, float Target, float& Current, float& Velocity) {
  if (Current == Target && Velocity == 0.0f) return;
  // No acceleration would divide by zero and never come to rest.
  if (!(Accel > 0.0f)) {
    Current = Target;
    Velocity = 0.0f;
    return;
  }
  // The sign of a follows the side the target is on, so a * d is not negative and the square root
  // below stays real.
  const float a = Target < Current ? -Accel : Accel;
  const float d = Target - Current;
  const float v = Velocity;
  // Time left until braking must begin. For a = 100, d = 100 and v = 0 this is the root of 20000 /
  // 20000, which is 1; zero or less means braking is already due.
  const float t1 = std::sqrt((2.0f * a * d + v * v) / (2.0f * a * a)) - v / a;
  if (t1 > 0.0f) {
    const float p = t1 < Time ? t1 : Time;
    Current += p * (v + a * p * 0.5f);
    Velocity += a * p;
    // One call may cross the braking point; the time not used for speeding up goes to the braking
    // below.
    Time -= p;
  }
  if (Time > 0.0f) {
    const float t2 = Velocity / a;
    if (t2 <= Time) {
      // Sets the exact target and an exact zero, since rounding would leave a remainder and
      // DoAdvance compares the velocity with zero to finish.
      Current = Target;
      Velocity = 0.0f;
    } else {
      // Partial braking: from 50 at speed 100 with a = 100, a time of 0.5 leads to 87.5 and speed
      // 50.
      Current += Time * (Velocity - a * Time * 0.5f);
      Velocity -= a * Time;
    }
  }
}

tMLAnimInstance::tAnimState tMLAnim2DVec::DoAdvance(float Time) {
  EaseTo(Time, m_Accelerate, m_TargetX, m_CurOffsetX, m_VelocityX);
  EaseTo(Time, m_Accelerate, m_TargetY, m_CurOffsetY, m_VelocityY);
  if (m_VelocityX > m_MaxSpeed) m_VelocityX = m_MaxSpeed;
  if (m_VelocityY > m_MaxSpeed) m_VelocityY = m_MaxSpeed;
  if (m_pCtrl) {
    // The control receives whole numbers while the fractions stay in the float offsets, so steps
    // smaller than one unit still add up.
    const int16_t X = ToField(m_CurOffsetX);
    const int16_t Y = ToField(m_CurOffsetY);
    switch (m_Mode) {
      case ANIM_SCROLL: {
        m_pCtrl->SetHScrollOffset(X);
        m_pCtrl->SetVScrollOffset(Y);
        // At the bottom once the offset shows the end of the content.
        const int32_t Inner = m_pCtrl->GetStyle() ? m_pCtrl->GetStyle()->GetInternalHeight(m_pCtrl->GetCurrentHeight())
                                                  : m_pCtrl->GetCurrentHeight();
        // With a total height of 500 and 200 visible, the flag is set from offset 300 on.
        m_pCtrl->UpdateScrollBarAtBotFlag(Y >= m_pCtrl->GetTotalHeight() - Inner);
        break;
      }
      case ANIM_POSITION:
        m_pCtrl->SetPosition(X, Y);
        break;
      case ANIM_SIZE:
        m_pCtrl->SetCurrentWidth(X);
        m_pCtrl->SetCurrentHeight(Y);
        break;
    }
  }
  // Both axes must be at rest; the one that arrives first waits at its target.
  if (m_VelocityX == 0.0f && m_VelocityY == 0.0f) {
    m_State = ANIMSTATE_Finished;
    // Requires an instance made with new. After the delete no member may be touched, hence the
    // constant in the return, and a pointer kept from Find is no longer valid.
    QFDelete(this);
    return ANIMSTATE_Finished;
  }
  m_State = ANIMSTATE_Playing;
  return ANIMSTATE_Playing;
}

// The constructor reads the start from the new control, but the source's offsets replace it below,
// so the copy continues the source's glide at the same point and speed.
tMLAnimInstance* tMLAnim2DVec::Copy(tMLBaseControl* pCtrl, tMLAnimInstance* pBeforeMe) {
  tMLAnim2DVec* pCopy = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLAnim2DVec(m_Mode, pCtrl, pBeforeMe);
  if (!pCopy) return nullptr;
  pCopy->m_CurOffsetX = m_CurOffsetX;
  pCopy->m_CurOffsetY = m_CurOffsetY;
  pCopy->m_VelocityX = m_VelocityX;
  pCopy->m_VelocityY = m_VelocityY;
  pCopy->m_TargetX = m_TargetX;
  pCopy->m_TargetY = m_TargetY;
  pCopy->m_Accelerate = m_Accelerate;
  return pCopy;
}
