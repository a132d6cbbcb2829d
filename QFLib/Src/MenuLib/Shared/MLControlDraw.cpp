// A control tree's drawing: the frame's animation steps, the clip zone, and
// Draw with its steps (transition set-up, scrolling, animations, clipping,
// background, contents, scroll bar and corner sprite).
#include <cmath>

#include "MenuLib/MLAnim.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLBitmap.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "QF2D/QF2D.h"
#include "QF2D/Shared/QF2DInternal.h"
#include "QFDebug/QFDebug.h"
#include "QFSys/QFSys.h"

namespace {

// Animation steps per second, and the most one frame advances.
constexpr double STEPS_PER_SECOND = 60.0;
// At 60 steps a second, 50 steps are about 833 ms. After a longer stall the animations advance by
// this much and the rest of the time is dropped. The value must also fit the 8 bits of m_AnimStep.
constexpr int32_t MAX_JUMP = 50;
// The clip box in force while no clip zone is set.
constexpr float NO_CLIP_EXTENT = 10000.0f;
// The text-format flag of a too-wide text that does not scroll.
constexpr uint32_t TEXTFORMAT_NO_HSCROLL = 0x8000;
// The acceleration of the scroll that centres a highlighted or checked child.
constexpr float CENTRE_ACCELERATE = 0.01f;
// The corner sprite's plot.
constexpr uint32_t SPRITE_COLOUR = 0xFFFFFFFF;
// The most a highlight fraction reaches (1 would stop the cross-fade).
constexpr float MAX_HIGHLIGHT_FRACTION = 0.999f;
// The select function's users for the end of a checked animation.
constexpr int32_t CHECKED_ANIM_SHOWN = -4;
constexpr int32_t CHECKED_ANIM_HIDDEN = -3;
// The top of the 8-bit scale on which m_Transition and m_CheckedTransition run; 0 is the other
// end.
constexpr int32_t FULLY_SHOWN = 255;

// A coordinate as a whole pixel of a 16-bit field (NaN gives 0).
int16_t Pixel(float Value) { return static_cast<int16_t>(QF2D_ToInt(Value, INT16_MIN, INT16_MAX)); }

bool IsOverOrClicked(tMLState State) {
  // The low two bits hold the base state and bit 4 the checked mark, so a checked control that is
  // highlighted counts too.
  const int32_t Base = State & 3;
  return Base == OVER || Base == CLICKED;
}

// rBox limited to rZone; false when nothing is left.
bool IntersectBox(tQF2DBox& rBox, const tQF2DBox& rZone) {
  // A box from 0 to 100 in a zone from 50 to 200 becomes 50 to 100. In a zone from 100 to 200 it
  // shrinks to no width and gives false: edges that only touch do not overlap. rBox is changed in
  // either case.
  if (rZone.TopLeft.X > rBox.TopLeft.X) rBox.TopLeft.X = rZone.TopLeft.X;
  if (rZone.TopLeft.Y > rBox.TopLeft.Y) rBox.TopLeft.Y = rZone.TopLeft.Y;
  if (rZone.BotRight.X < rBox.BotRight.X) rBox.BotRight.X = rZone.BotRight.X;
  if (rZone.BotRight.Y < rBox.BotRight.Y) rBox.BotRight.Y = rZone.BotRight.Y;
  return rBox.BotRight.X > rBox.TopLeft.X && rBox.BotRight.Y > rBox.TopLeft.Y;
}

}  // namespace

// ---------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------
void tMLBaseControl::StartFrame(int32_t TimeStep) {
  static const double Speed = STEPS_PER_SECOND;
  static const int32_t MaxJump = MAX_JUMP;
  // The milliseconds not yet spent on a whole step.
  static int32_t TimeRemainder = 0;
  // The rest from the last frame is added so that short frames are not lost. A 20 ms frame is 1.2
  // steps: one step is taken and 3 ms stay over. The next 20 ms make 23, which is again one step,
  // with 6 left.
  int32_t Time = TimeStep + TimeRemainder;
  if (Time < 0) Time = 0;
  const double Steps = std::floor(static_cast<double>(Time) * Speed / 1000.0);
  if (Steps > MaxJump) {
    m_AnimStep = static_cast<uint8_t>(MaxJump);
    TimeRemainder = 0;
  } else {
    m_AnimStep = static_cast<uint8_t>(Steps);
    TimeRemainder = static_cast<int32_t>(static_cast<double>(Time) - m_AnimStep * 1000.0 / Speed);
  }
  // Marks the fade as finished in advance. If the mark still stands when the frame ends, EndFrame
  // stops the clock.
  if (m_FadeStartTime) m_FadeEnded = true;
}

void tMLBaseControl::EndFrame() {
  // The clock is cleared after the drawing and not during it, because Draw and Draw_Animate test
  // it to decide whether a control still fades.
  if (m_FadeEnded) {
    m_FadeStartTime = 0;
    m_FadeEnded = false;
  }
  tMLStyle::PlaySpecular();
  tMLScreen::PlotMouseCursor();
}

void tMLBaseControl::SetClipZone(const tQF2DBox* pClipBox) {
  QF2D_SetSoftwareClipZone(pClipBox);
  if (pClipBox) {
    // The box is copied, so the zone stays readable after the caller's box is gone. Draw
    // intersects new zones with it and restores it later. Without a zone the huge box stands in,
    // so that an intersection leaves ordinary boxes unchanged and needs no special case.
    m_sClipBox = *pClipBox;
    m_sbSoftwareClip = true;
  } else {
    m_sClipBox.Set(-NO_CLIP_EXTENT, -NO_CLIP_EXTENT, NO_CLIP_EXTENT, NO_CLIP_EXTENT);
    m_sbSoftwareClip = false;
  }
}

// ---------------------------------------------------------------------------
// Draw
// ---------------------------------------------------------------------------
uint8_t tMLBaseControl::Draw(tMLBaseControl* pScrollingBar, uint8_t ParentTransition, uint32_t Modulate) {
  // Only the root of a tree sets the starting values. Its descendants find the offsets, clip zone
  // and depth test as their parent left them.
  if (!m_pParent) {
    m_RenderOffsetX = 0;
    m_RenderOffsetY = 0;
    SetClipZone(nullptr);
    m_CurrentZTest = true;
    QF2D_SetDepthTest(true);
  }
  // The lowest fade level met so far in this subtree. It goes to the children as their parent's
  // level, falls with what they return, and is the result for a style that waits for its contents.
  uint8_t Smallest = m_Transition;
  bool ChildrenDrawn = false;
  if (!GetVisible()) {
    // A hidden control loses its highlight level, so its highlight animation starts from 0 when it
    // is shown again.
    m_HighlightTransition = 0;
  } else {
    const bool OldZTest = m_CurrentZTest;
    const bool HasZSetting = (m_Flags & (FLAG_ZBUFFER_TEST | FLAG_ZBUFFER_IGNORE)) != 0;
    if (HasZSetting) {
      // When both depth flags are set, IGNORE wins. The previous setting is put back at the end,
      // so the choice reaches this subtree but not the siblings.
      m_CurrentZTest = (m_Flags & FLAG_ZBUFFER_IGNORE) == 0;
      QF2D_SetDepthTest(m_CurrentZTest);
    }
    if (!m_pStyle) {
      QFFAILF("Control %s has no style", GetName());
    } else {
      // A control below the full level with no clock running gets one here, or its fade would
      // never move on.
      if (m_Transition < FULLY_SHOWN && m_FadeStartTime == 0) {
        // 0 means no fade: a clock started at time 0 counts from 1.
        const uint32_t Now = QFSys_GetTime();
        m_FadeStartTime = Now ? Now : 1;
        m_FadeEnded = true;
      }
      // These offsets are the parent's content origin. They are overwritten for the children
      // further down and must be restored, because the next sibling is placed from them.
      const int16_t OldOffsetX = m_RenderOffsetX;
      const int16_t OldOffsetY = m_RenderOffsetY;
      tMLAnimTransition T;
      // The order matters. The boxes are laid out first, then narrowed for the scroll bar, then
      // moved by the animations, and only the final boxes are cut to the clip zone.
      Draw_SetUpTransition(T, Modulate);
      Draw_UpdateScrollBars(T);
      Draw_Animate(T, ParentTransition);

      // The zone in force, given back as it was (none when none was set).
      tQF2DBox OldBox = m_sClipBox;
      const bool OldClipOn = m_sbSoftwareClip;
      bool ChildrenVisible = true;
      bool ControlVisible = true;
      Draw_ClipTransition(OldBox, T, ChildrenVisible, ControlVisible);
      if (ControlVisible) {
        tMLState State = GetRenderState();
        // This call can also change State to its highlighted form, so it has to come before the
        // background is drawn with that state.
        const bool PlotSprite = m_pStyle->GetQuickNavCornerSprite() && Draw_CheckQuickNavCornerSprite(State);
        if (T.m_ClipControl) SetClipZone(&T.m_Combined.m_ClipBox);
        Draw_Background(T, State, GetHighlightFraction());

        if (ChildrenVisible) {
          // The children's origin is the content box less the scroll offset. With the box at 120
          // and an offset of 30 it is 90, so a child with m_X 40 appears at 130.
          const int16_t ContentX = static_cast<int16_t>(Pixel(T.m_Combined.m_ChildBox.TopLeft.X) - m_HorizOffset);
          const int16_t ContentY = static_cast<int16_t>(Pixel(T.m_Combined.m_ChildBox.TopLeft.Y) - m_VertOffset);
          m_RenderOffsetX = ContentX;
          m_RenderOffsetY = ContentY;
          tMLBaseControl* pCentre = nullptr;
          if (m_pStyle->GetCentreOnHighlight()) {
            for (tMLBaseControl* p = m_pChild; p && !pCentre; p = p->m_pNext) pCentre = p->FindOverOrClicked(true);
          } else if (m_pStyle->GetCentreOnChecked()) {
            for (tMLBaseControl* p = m_pChild; p && !pCentre; p = p->m_pNext) pCentre = p->FindChecked(true);
          }
          if (pCentre) {
            // The child's centre in this control's content.
            int32_t ChildX = pCentre->m_Width / 2;
            int32_t ChildY = pCentre->m_Height / 2;
            // Positions are relative to the parent, so those of all ancestors below this control
            // are added up. This control's own position is left out, as the target is measured
            // inside it.
            for (const tMLBaseControl* p = pCentre; p && p != this; p = p->m_pParent) {
              ChildX += p->m_X;
              ChildY += p->m_Y;
            }
            const int32_t TargetX = m_Width / 2 - ChildX;
            const int32_t TargetY = m_Height / 2 - ChildY;
            if (m_HorizOffset != TargetX || m_VertOffset != TargetY) {
              if (tMLAnim2DVec* pScroll = tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_SCROLL, this, true))
                pScroll->SetTarget(static_cast<float>(TargetX), static_cast<float>(TargetY), CENTRE_ACCELERATE);
              tMLScreen* pScreen = GetScreen();
              if (!pScreen) pScreen = tMLHistory::GetCurrentScreen();
              if (pScreen) pScreen->SetCursor(-1, true, true);
            }
          }
          if (T.m_ClipChildren)
            SetClipZone(&T.m_Combined.m_ChildClipBox);
          else
            T.m_Combined.m_ChildClipBox = m_sClipBox;

          // A text wider than its box and scrolling round is drawn a second
          // time after its end, so that it wraps seamlessly.
          const tScrollH Mode = GetScrollH();
          // Take a text 300 wide and a gap of 40. The second copy starts 340 to the right, and
          // Draw_UpdateScrollBars puts the offset back to 0 on reaching 340. The second copy then
          // stands where the first one starts again, so no jump is seen.
          const int32_t Passes =
              (m_TotalWidth > m_Width && (Mode == SCROLLH_AUTO || Mode == SCROLLH_AUTOALLWAYS)) ? 2 : 1;
          for (int32_t Pass = 0; Pass < Passes; ++Pass) {
            m_RenderOffsetX = static_cast<int16_t>(
                ContentX + (Pass ? m_TotalWidth + tMLStyle::GetSpaceBeforeRepeat() : 0));
            m_RenderOffsetY = ContentY;
            // The control's own contents normally lie beneath its children. With the delay set
            // they are drawn after them, and so on top.
            if (!GetDelayRender()) Render(T.m_Combined.m_ChildModulate);
            for (tMLBaseControl* pChild = m_pChild; pChild; pChild = pChild->m_pNext) {
              // A child that drew nothing returns 255, the highest level, and therefore does not
              // hold back a parent that waits for its contents.
              const uint8_t Got = pChild->Draw(pScrollingBar, Smallest, T.m_Combined.m_ChildModulate);
              if (Got < Smallest) Smallest = Got;
            }
            if (GetDelayRender()) {
              m_RenderOffsetX = static_cast<int16_t>(
                  ContentX + (Pass ? m_TotalWidth + tMLStyle::GetSpaceBeforeRepeat() : 0));
              m_RenderOffsetY = ContentY;
              Render(T.m_Combined.m_ChildModulate);
            }
          }
          ChildrenDrawn = true;
          // The children's zone must end before the scroll bar is drawn: that zone was narrowed by
          // the bar's width and would cut the bar away. What returns is the control's own zone,
          // else the one from outside, else none.
          if (T.m_ClipChildren) SetClipZone(T.m_ClipControl ? &T.m_Combined.m_ClipBox : (OldClipOn ? &OldBox : nullptr));
        }
        m_RenderOffsetX = Pixel(T.m_Combined.m_Box.TopLeft.X);
        m_RenderOffsetY = Pixel(T.m_Combined.m_Box.TopLeft.Y);
        Draw_RenderScrollBars(pScrollingBar, T);

        // Placed from the saved offsets, so the animations do not move it. Its right edge meets
        // the control's: offset 10, m_X 50, width 100 and a sprite 16 wide give 10 + 50 + 100 - 16
        // = 144.
        if (PlotSprite) {
          tMLBitmap* pSprite = m_pStyle->GetQuickNavCornerSprite();
          QFASSERT(pSprite != nullptr, "pStyle->GetQuickNavCornerSprite() returned NULL");
          if (pSprite)
            if (tQFBitmap* pBitmap = pSprite->GetQFBitmap(NORMAL))
              QF2D_SpritePlot(pBitmap, static_cast<float>(OldOffsetX + m_X + m_Width) - pSprite->GetWidth(),
                              static_cast<float>(OldOffsetY + m_Y), QF2D_PLOTMODULATEALPHA, SPRITE_COLOUR);
        }
        if (T.m_ClipControl) SetClipZone(OldClipOn ? &OldBox : nullptr);
      }
      m_RenderOffsetX = OldOffsetX;
      m_RenderOffsetY = OldOffsetY;
    }
    if (HasZSetting) {
      m_CurrentZTest = OldZTest;
      QF2D_SetDepthTest(OldZTest);
    }
  }
  // A subtree that was not drawn still fades.
  if (m_FadeStartTime && !ChildrenDrawn) Smallest = UpdateFade(ParentTransition, true, false);
  // A style that waits for its contents reports the lowest level of the subtree; otherwise a
  // control reports its own. One whose contents were not drawn gives 255, so that nothing waits
  // for it.
  if (m_pStyle && m_pStyle->GetFadeWaitForContents()) return Smallest;
  return ChildrenDrawn ? m_Transition : static_cast<uint8_t>(FULLY_SHOWN);
}

// Lays out the outer box, inside the margins, and the content box, inside the style's inner edges.
// With offset 100, m_X 20, left margin 5, width 200 and margins of 10 in all, the outer box runs
// from 125 to 315. The style must exist; Draw has tested that. Both clip flags start false, and
// later steps turn them on.
void tMLBaseControl::Draw_SetUpTransition(tMLAnimTransition& rTransition, uint32_t Modulate) {
  tMLAnimTransition::tCombined& r = rTransition.m_Combined;
  r.m_Modulate = Modulate;
  r.m_ChildModulate = Modulate;
  const float X = static_cast<float>(m_RenderOffsetX + m_X + m_pStyle->GetMarginLeft());
  const float Y = static_cast<float>(m_RenderOffsetY + m_Y + m_pStyle->GetMarginTop());
  r.m_Box.Set(X, Y, X + static_cast<float>(m_Width - m_pStyle->GetMarginWidth()),
              Y + static_cast<float>(m_Height - m_pStyle->GetMarginHeight()));
  r.m_ClipBox = r.m_Box;
  const float CX = static_cast<float>(m_RenderOffsetX + m_X + m_pStyle->GetInternalLeft());
  const float CY = static_cast<float>(m_RenderOffsetY + m_Y + m_pStyle->GetInternalTop());
  r.m_ChildBox.Set(CX, CY, CX + static_cast<float>(m_pStyle->GetInternalWidth(m_Width)),
                   CY + static_cast<float>(m_pStyle->GetInternalHeight(m_Height)));
  r.m_ChildClipBox = r.m_ChildBox;
  rTransition.m_ClipChildren = false;
  rTransition.m_ClipControl = false;
}

void tMLBaseControl::Draw_UpdateScrollBars(tMLAnimTransition& rTransition) {
  m_TextFormat = 0;
  tMLAnimTransition::tCombined& r = rTransition.m_Combined;
  const int32_t InnerHeight = m_pStyle->GetInternalHeight(m_Height);
  if (GetScrollV()) {
    // A list at its end stays there as it grows. With 500 of content in a box of 200 the last
    // offset is 300; if the content grows to 560 while the at-bottom flag holds, the offset
    // follows to 360. An offset past the end is pulled back as well.
    if (GetScrollBarAtBot() || m_VertOffset >= m_TotalHeight - InnerHeight) {
      UpdateScrollBarAtBotFlag(true);
      // Content shorter than the box stays at the top: a negative offset
      // would push it down and draw the thumb above its track.
      const int32_t Bottom = m_TotalHeight - InnerHeight;
      m_VertOffset = static_cast<int16_t>(Bottom > 0 ? Bottom : 0);
    }
    // The bar takes its width from the right of the content box, and the clip box shrinks with it,
    // so that the contents cannot run under the bar.
    if (!GetHideScrollBar()) {
      rTransition.m_ClipChildren = true;
      r.m_ChildBox.BotRight.X -= m_VScrollBarWidth;
      r.m_ChildClipBox.BotRight.X -= m_VScrollBarWidth;
    }
  }
  const int32_t Speed = m_pStyle->GetScrollSpeed();
  const tScrollH Mode = GetScrollH();
  if (Mode == SCROLLH_ALLWAYS) {
    if (m_AnimStep) {
      rTransition.m_ClipChildren = true;
      // The text runs out to the left and comes in again from the right. If the style takes
      // nothing off the width, a text of 300 in a control of 200 runs to offset 300 and restarts
      // at -200, just beyond the right edge.
      int32_t Offset = m_HorizOffset + m_AnimStep * Speed;
      if (Offset > m_pStyle->GetInternalWidth(static_cast<int16_t>(m_TotalWidth + m_Width)) - m_Width)
        Offset = -m_pStyle->GetInternalWidth(0) - m_Width;
      m_HorizOffset = static_cast<int16_t>(Offset);
    }
  } else if ((Mode == SCROLLH_AUTO || Mode == SCROLLH_CLIP || Mode == SCROLLH_AUTOALLWAYS) && m_TotalWidth > m_Width) {
    rTransition.m_ClipChildren = true;
    bool Scrolls = Mode == SCROLLH_AUTOALLWAYS;
    // In this mode the text moves only while the control is highlighted or clicked. With
    // GetScrollCheckParent, a highlight on the parent or on a sibling counts as well, so the
    // controls of one row can scroll together.
    if (Mode == SCROLLH_CLIP) {
      Scrolls = IsOverOrClicked(GetRenderState());
      if (!Scrolls && GetScrollCheckParent() && m_pParent) {
        Scrolls = IsOverOrClicked(m_pParent->GetRenderState());
        for (tMLBaseControl* p = m_pParent->m_pChild; p && !Scrolls; p = p->m_pNext)
          Scrolls = IsOverOrClicked(p->GetRenderState());
      }
    }
    if (Scrolls) {
      if (m_AnimStep) {
        int32_t Offset = m_HorizOffset + m_AnimStep * Speed;
        if (Offset >= m_TotalWidth + tMLStyle::GetSpaceBeforeRepeat()) Offset = 0;
        m_HorizOffset = static_cast<int16_t>(Offset);
      }
    } else {
      m_TextFormat = TEXTFORMAT_NO_HSCROLL;
    }
  }
  if (m_TotalHeight > m_Height || GetMinWidthIsWidth() || m_pStyle->GetCentreOnHighlight())
    rTransition.m_ClipChildren = true;
}

void tMLBaseControl::Draw_Animate(tMLAnimTransition& rTransition, uint8_t ParentTransition) {
  const tMLState RenderState = GetRenderState();
  if (tMLAnim* pHighlight = m_pStyle->GetHighlightAnim()) {
    // The level moves with the animation steps and so does not depend on the frame rate. It rises
    // through Advance while the control is highlighted and falls otherwise. The fall is held at 0
    // before the cast: level 10 less 15 would wrap to 251 in 8 bits.
    const int32_t Step = m_AnimStep * m_pStyle->GetHighlightAnimSpeed();
    if ((RenderState & 3) == OVER) {
      m_HighlightTransition = pHighlight->Advance(m_HighlightTransition, Step);
    } else {
      const int32_t Level = m_HighlightTransition - Step;
      m_HighlightTransition = static_cast<uint8_t>(Level > 0 ? Level : 0);
    }
    pHighlight->DoAnim(this, rTransition, m_HighlightTransition, 0);
  } else {
    m_HighlightTransition = 0;
  }

  if (tMLAnim* pChecked = m_pStyle->GetCheckedAnim()) {
    const int32_t Step = m_AnimStep * m_pStyle->GetCheckedAnimSpeed();
    const int32_t Old = m_CheckedTransition;
    if (GetChecked()) {
      const int32_t Level = Old + Step;
      // On reaching 255 the level goes to the animation's loop point and the select function is
      // told. With a loop point of 255, Old is no longer below 255 next time, so the report comes
      // once. With a lower one the level climbs again and each arrival is reported.
      if (Level >= FULLY_SHOWN) {
        m_CheckedTransition = pChecked->GetLoop();
        if (Old < FULLY_SHOWN) CallSelectFn(CHECKED_ANIM_SHOWN, nullptr, ACTION_ANIMCOMPLETE);
      } else {
        m_CheckedTransition = static_cast<uint8_t>(Level);
      }
    } else {
      const int32_t Level = Old - Step;
      m_CheckedTransition = static_cast<uint8_t>(Level > 0 ? Level : 0);
      // Reported only on the step that reaches 0; a level already at 0 stays silent.
      if (m_CheckedTransition == 0 && Old > 0) CallSelectFn(CHECKED_ANIM_HIDDEN, nullptr, ACTION_ANIMCOMPLETE);
    }
    // At level 0 the animation has no effect on the boxes unless it is marked to play always.
    if (m_CheckedTransition || pChecked->GetAllwaysPlay()) pChecked->DoAnim(this, rTransition, m_CheckedTransition, 0);
  }

  // The level is moved on first, so the style's transition draws with this frame's value. A root
  // control fades in level but gets no transition of its own.
  if (m_FadeStartTime) {
    UpdateFade(ParentTransition, false, true);
    if (m_Transition < FULLY_SHOWN && m_pParent) m_pStyle->DoTransition(this, rTransition);
  }

  // While something is clipped, the fractions left by the animations are removed, so clip edges
  // and contents lie on whole pixels.
  if (rTransition.m_ClipChildren || rTransition.m_ClipControl)
    for (float& rCoord : rTransition.m_Values.m_Coords) rCoord = static_cast<float>(Pixel(rCoord));
}

void tMLBaseControl::Draw_ClipTransition(tQF2DBox& rOldBox, tMLAnimTransition& rTransition, bool& rChildrenVisible,
                                         bool& rControlVisible) {
  // Without clipping the zone in force stays as it is, and Draw's initial values for both visible
  // flags stand.
  if (!rTransition.m_ClipControl && !rTransition.m_ClipChildren) return;
  rOldBox = m_sClipBox;
  tQF2DBox Zone = m_sClipBox;
  if (rTransition.m_ClipControl) {
    // Nothing of the control lies in the zone: Draw then skips its background, contents and scroll
    // bar, and no zone is set that would have to be undone.
    if (!IntersectBox(rTransition.m_Combined.m_ClipBox, m_sClipBox)) {
      rTransition.m_ClipControl = false;
      rControlVisible = false;
    } else {
      Zone = rTransition.m_Combined.m_ClipBox;
    }
  }
  // The children are cut to the control's zone, which was itself cut to the outer one, so nested
  // zones can shrink but not grow. If nothing is left for the children, the background is still
  // drawn.
  if (rTransition.m_ClipChildren && rChildrenVisible)
    if (!IntersectBox(rTransition.m_Combined.m_ChildClipBox, Zone)) rChildrenVisible = false;
}

// True means that the sprite is to be plotted. While user 0's highlight is on this control or
// inside it, the sprite is left out and rState becomes the highlighted state instead. The checked
// mark is kept, and a disabled control keeps its state.
bool tMLBaseControl::Draw_CheckQuickNavCornerSprite(tMLState& rState) {
  if (!m_pStyle || !m_pStyle->GetQuickNavCornerSprite() || !m_pStyle->GetQuickNavDefault() ||
      !tMenuLib::GetDisplayQuickNavShortCut())
    return false;
  tMLScreen* pScreen = tMLHistory::GetCurrentScreen();
  const tMLBaseControl* pHighlight = pScreen ? pScreen->GetHighlighted(0) : nullptr;
  if (pHighlight && IsSelfOrInside(pHighlight)) {
    if (rState & 4) {
      if (rState != DISABLEDC) rState = OVERC;
    } else if (rState != DISABLED) {
      rState = OVER;
    }
    return false;
  }
  return true;
}

void tMLBaseControl::Draw_Background(const tMLAnimTransition& rTransition, tMLState State, float Fraction) {
  const tMLAnimTransition::tCombined& r = rTransition.m_Combined;
  // Width and height are differences between whole-pixel edges, not sizes converted on their own,
  // so two boxes that share an edge meet on the same pixel.
  const int16_t X = Pixel(r.m_Box.TopLeft.X);
  const int16_t Y = Pixel(r.m_Box.TopLeft.Y);
  m_pStyle->Draw(X, Y, static_cast<int16_t>(Pixel(r.m_Box.BotRight.X) - X),
                 static_cast<int16_t>(Pixel(r.m_Box.BotRight.Y) - Y), State, m_StateSet, Fraction, r.m_Modulate, false);
  if (m_pStyle->GetHasLCRImage())
    m_pStyle->DrawLCRImages(r.m_ChildBox.TopLeft.X, r.m_ChildBox.TopLeft.Y,
                            r.m_ChildBox.BotRight.X - r.m_ChildBox.TopLeft.X,
                            r.m_ChildBox.BotRight.Y - r.m_ChildBox.TopLeft.Y, State, m_StateSet, r.m_Modulate);
}

void tMLBaseControl::Draw_RenderScrollBars(tMLBaseControl* pScrollingBar, tMLAnimTransition& rTransition) {
  if (!GetScrollV() || GetHideScrollBar() || !m_pScrollV_Body || !m_pScrollV_Thumb) return;
  const tMLAnimTransition::tCombined& r = rTransition.m_Combined;
  const uint32_t Modulate = r.m_Modulate;
  const int16_t InnerLeft = Pixel(r.m_ChildBox.TopLeft.X);
  const int16_t InnerTop = Pixel(r.m_ChildBox.TopLeft.Y);
  const int16_t InnerRight = Pixel(r.m_ChildBox.BotRight.X);  // the bar's left edge
  const int16_t InnerBottom = Pixel(r.m_ChildBox.BotRight.Y);
  const int16_t BarHeight = static_cast<int16_t>(InnerBottom - InnerTop);
  const int32_t InnerHeight = m_pStyle->GetInternalHeight(m_Height);
  // A drag can belong to the thumb or to an arrow. When just one of the two direction flags is
  // set, that arrow is shown highlighted; with neither or both it is the thumb.
  const bool Dragged = pScrollingBar == this;
  const bool OnlyUp = GetScrollHighlightUp() && !GetScrollHighlightDown();
  const bool OnlyDown = GetScrollHighlightDown() && !GetScrollHighlightUp();

  // The track.
  m_pScrollV_Body->Draw(InnerRight, InnerTop, m_VScrollBarWidth, BarHeight, GetRenderState(), 0, 0.0f, Modulate, false);
  // The thumb, inside the track's padding.
  const int32_t TrackLength = m_pScrollV_Body->GetInternalHeight(BarHeight);
  const int32_t TrackTop = InnerTop + m_pScrollV_Body->GetInternalTop();
  int32_t ThumbStart = TrackTop;
  int32_t ThumbLength = 0;
  // An empty list would divide by zero. It is reported, and the thumb gets no length.
  if (m_TotalHeight <= 0) {
    QFFAILF("tMLBaseControl::Draw() - %s has zero height", GetName());
  } else {
    // A track of 180 for 600 of content in a box of 200 gives a thumb 60 long; at offset 150 it
    // starts 45 down. At the last offset, 400, it starts at 120 and ends exactly at 180.
    // Multiplying before dividing keeps the fraction from being lost.
    ThumbStart = TrackTop + m_VertOffset * TrackLength / m_TotalHeight;
    ThumbLength = TrackLength * InnerHeight / m_TotalHeight;
  }
  m_pScrollV_Thumb->Draw(static_cast<int16_t>(InnerRight + m_pScrollV_Body->GetInternalLeft()),
                         static_cast<int16_t>(ThumbStart), m_pScrollV_Body->GetInternalWidth(m_VScrollBarWidth),
                         static_cast<int16_t>(ThumbLength), (Dragged && !OnlyUp && !OnlyDown) ? OVER : NORMAL, 0, 0.0f,
                         Modulate, false);

  // The arrows, while user 0's highlight is here.
  tMLScreen* pScreen = tMLHistory::GetCurrentScreen();
  const tMLBaseControl* pHighlight = pScreen ? pScreen->GetHighlighted(0) : nullptr;
  if (!pHighlight || !IsSelfOrInside(pHighlight)) return;
  const int16_t Width = static_cast<int16_t>(InnerRight - InnerLeft);
  // The upper arrow shows once something lies above the box, the lower one while something lies
  // below it. With 600 of content in a box of 200, the lower one disappears at offset 400.
  if (m_VertOffset != 0 && m_pScrollV_Less)
    m_pScrollV_Less->Draw(InnerLeft, InnerTop, Width, m_VScrollBarLessHeight, (Dragged && OnlyUp) ? OVER : NORMAL, 0,
                          0.0f, Modulate, false);
  if (m_VertOffset < m_TotalHeight - InnerHeight && m_pScrollV_More)
    m_pScrollV_More->Draw(InnerLeft, static_cast<int16_t>(InnerBottom - m_VScrollBarMoreHeight), Width,
                          m_VScrollBarMoreHeight, (Dragged && OnlyDown) ? OVER : NORMAL, 0, 0.0f, Modulate, false);
}

float tMLBaseControl::GetHighlightFraction() const {
  const tMLAnim* pHighlight = m_pStyle ? m_pStyle->GetHighlightAnim() : nullptr;
  if (!pHighlight) return 0.0f;
  // A loop point of 0 would divide by zero.
  if (pHighlight->GetLoop() == 0) return m_HighlightTransition ? MAX_HIGHLIGHT_FRACTION : 0.0f;
  // The level is measured against the loop point: 50 of 200 gives 0.25. A level at or beyond the
  // loop point would give 1 or more and is held just under 1.
  const float Fraction = static_cast<float>(m_HighlightTransition) / static_cast<float>(pHighlight->GetLoop());
  return Fraction < MAX_HIGHLIGHT_FRACTION ? Fraction : MAX_HIGHLIGHT_FRACTION;
}

bool tMLBaseControl::IsSelfOrInside(const tMLBaseControl* pCtrl) const {
  // Climbs from pCtrl through its parents until it meets this control. A null pointer gives false.
  for (; pCtrl; pCtrl = pCtrl->m_pParent)
    if (pCtrl == this) return true;
  return false;
}
