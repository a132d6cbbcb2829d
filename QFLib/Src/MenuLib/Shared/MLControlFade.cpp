// A control tree's fades: the visibility levels of a subtree, the
// checked-state level, one fade step per frame, and the wipes that menus
// draw themselves through.
#include <cmath>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLStyle.h"
#include "QF2D/QF2D.h"
#include "QF2D/Shared/QF2DInternal.h"
#include "QFSys/QFSys.h"

namespace {

constexpr int32_t FULLY_SHOWN = 255;
// The InitFade types.
constexpr int32_t FADE_FROM_NOTHING = 1;
// Any other type leaves the levels and the clock alone.
constexpr int32_t FADE_HIDDEN_ONLY = 2;
// The wipe types of StartFade.
enum : int32_t { WIPE_CENTRE = 0, WIPE_TOP = 1, WIPE_BOTTOM = 2, WIPE_LEFT = 3, WIPE_RIGHT = 4 };

// The 2D clip zone and origin that a wipe replaced.
tQF2DBox s_OldBox = {{0.0f, 0.0f}, {0.0f, 0.0f}};
// One saved pair serves every control, so each StartFade needs its EndFade before the next
// StartFade; a nested one would overwrite the outer zone and origin.
tQF2DCoord s_Origin = {0.0f, 0.0f};

// The nearest whole pixel (NaN gives 0).
float Round(float Value) {
  // Halves go up: 2.5 gives 3 and -2.5 gives -2. The result stays within 16 bits.
  return static_cast<float>(QF2D_ToInt(std::floor(Value + 0.5f), INT16_MIN, INT16_MAX));
}

}  // namespace

void tMLBaseControl::InitFade() {
  m_Transition = 0;
  for (tMLBaseControl* pChild = m_pChild; pChild; pChild = pChild->m_pNext) pChild->InitFade();
}

int32_t tMLBaseControl::InitFade(int32_t Type) {
  if (Type == FADE_FROM_NOTHING) {
    InitFade();
    // 0 means no fade: a clock started at time 0 counts from 1.
    const uint32_t Now = QFSys_GetTime();
    m_FadeStartTime = Now ? Now : 1;
  } else if (Type == FADE_HIDDEN_ONLY) {
    ResetNonVisibleTransitions(true);
  }
  return 0;
}

// bVisible tells whether every control above this one, up to the start of the walk, is visible. A
// visible control below visible ones keeps its level; a hidden one drops to 0 and passes false
// down, so its whole subtree is reset whatever its own visibility.
void tMLBaseControl::ResetNonVisibleTransitions(bool bVisible) {
  bool bPassOn = false;
  if (bVisible) {
    if (!GetVisible())
      m_Transition = 0;
    else
      bPassOn = true;
  } else {
    m_Transition = (m_pStyle && m_pStyle->GetTransitionSpeed() == FULLY_SHOWN) ? FULLY_SHOWN : 0;
  }
  for (tMLBaseControl* pChild = m_pChild; pChild; pChild = pChild->m_pNext) pChild->ResetNonVisibleTransitions(bPassOn);
}

// -1 snaps each control to its own checked state. Other values are clamped, so -2 gives 0 and 300
// gives 255; the children get the raw value, which keeps -1 meaningful all the way down.
void tMLBaseControl::SetCheckedTransition(int32_t Transition) {
  if (Transition == -1) {
    UpdateChecked();
    m_CheckedTransition = GetChecked() ? FULLY_SHOWN : 0;
  } else {
    m_CheckedTransition = static_cast<uint8_t>(Transition < 0 ? 0 : (Transition > FULLY_SHOWN ? FULLY_SHOWN : Transition));
  }
  for (tMLBaseControl* pChild = m_pChild; pChild; pChild = pChild->m_pNext) pChild->SetCheckedTransition(Transition);
}

// Returns the level that the caller hands to the next sibling as its ParentTransition, so siblings
// fade in a chain. A hidden control reports 255 and so does not hold back the one after it.
uint8_t tMLBaseControl::UpdateFade(uint8_t ParentTransition, bool Recurse, bool UpdateThis) {
  const bool Visible = GetVisible();
  if (Visible) {
    if (UpdateThis && m_pStyle) {
      int32_t Step = m_AnimStep;
      // Shown only while it fades out, or scrolled wholly above its parent's top.
      const bool FadingOut = !GetVisibleIgnoringColumnAndTransition();
      const bool AboveScrollingParent = m_pParent && m_pParent->GetScrollV() && m_Y + m_Height < 0;
      if (FadingOut || AboveScrollingParent) Step = -Step;
      m_pStyle->Fade(ParentTransition, Step, this);
      // A control short of 255 clears the flag, as EndFrame zeroes m_FadeStartTime when it finds
      // it set.
      if (m_Transition < FULLY_SHOWN) m_FadeEnded = false;
    }
  } else {
    m_HighlightTransition = 0;
  }
  uint8_t Last = Visible ? m_Transition : static_cast<uint8_t>(FULLY_SHOWN);
  // The first child is given this control's level, each later one the result of the child before
  // it.
  if (Recurse)
    for (tMLBaseControl* pChild = m_pChild; pChild; pChild = pChild->m_pNext) Last = pChild->UpdateFade(Last, true, true);
  // With this style flag the next sibling is given the last child's result instead of this
  // control's own level.
  if (m_pStyle && m_pStyle->GetFadeWaitForContents()) return Last;
  return Visible ? m_Transition : static_cast<uint8_t>(FULLY_SHOWN);
}

// FadeAmount runs from 0, nothing shown, to 1, the whole box. The clip zone and origin stay
// changed until EndFade.
void tMLBaseControl::StartFade(float FadeAmount, int32_t Type) {
  s_OldBox = *QF2D_GetClipZone();
  s_Origin = *QF2D_GetOrigin();
  tQF2DBox Box;
  GetRect(&Box);
  Box.Set(Box.TopLeft.X + s_Origin.X, Box.TopLeft.Y + s_Origin.Y, Box.BotRight.X + s_Origin.X + 1.0f,
          Box.BotRight.Y + s_Origin.Y + 1.0f);
  // k is the hidden share: at FadeAmount 0.25 a centre wipe 100 wide loses 37.5 on each side and
  // shows the middle 25.
  const float k = 1.0f - FadeAmount;
  const float w = Box.BotRight.X - Box.TopLeft.X;
  const float h = Box.BotRight.Y - Box.TopLeft.Y;
  tQF2DCoord Origin = s_Origin;
  switch (Type) {
    case WIPE_CENTRE:
      Box.Set(Box.TopLeft.X + k * 0.5f * w, Box.TopLeft.Y + k * 0.5f * h, Box.BotRight.X - k * 0.5f * w,
              Box.BotRight.Y - k * 0.5f * h);
      break;
    case WIPE_TOP:
      // Edge and origin move together, so the content slides. With h 40 and k 0.75 the lowest 10
      // rows of the box show the first 10 rows of the content.
      Box.TopLeft.Y += k * h;
      Origin.Y += k * h;
      break;
    case WIPE_BOTTOM:
      Box.BotRight.Y -= k * h;
      Origin.Y -= k * h;
      break;
    case WIPE_LEFT:
      Box.TopLeft.X += k * w;
      Origin.X += k * w;
      break;
    case WIPE_RIGHT:
      Box.BotRight.X -= k * w;
      Origin.X -= k * w;
      break;
    default:
      break;
  }
  // Within the zone in force; an empty result clips everything away.
  if (s_OldBox.TopLeft.X > Box.TopLeft.X) Box.TopLeft.X = s_OldBox.TopLeft.X;
  if (s_OldBox.TopLeft.Y > Box.TopLeft.Y) Box.TopLeft.Y = s_OldBox.TopLeft.Y;
  if (s_OldBox.BotRight.X < Box.BotRight.X) Box.BotRight.X = s_OldBox.BotRight.X;
  if (s_OldBox.BotRight.Y < Box.BotRight.Y) Box.BotRight.Y = s_OldBox.BotRight.Y;
  // Only the clip edges are rounded; the origin keeps its fraction.
  Box.Set(Round(Box.TopLeft.X), Round(Box.TopLeft.Y), Round(Box.BotRight.X), Round(Box.BotRight.Y));
  QF2D_SetClipZone(&Box);
  QF2D_SetOrigin(Origin.X, Origin.Y);
}

void tMLBaseControl::EndFade() {
  QF2D_SetOrigin(s_Origin.X, s_Origin.Y);
  QF2D_SetClipZone(&s_OldBox);
}

void tMLBaseControl::Fade(tMLBaseControl* pScrollingBar, float FadeAmount, int32_t Type) {
  StartFade(FadeAmount, Type);
  // The level and colour passed do not depend on FadeAmount: the wipe acts through the clip zone
  // and origin alone.
  Draw(pScrollingBar, 255, 0xFFFFFFFF);
  EndFade();
}
