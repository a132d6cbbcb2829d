// What a style draws and hands to text: a control's background and side
// images, the background colour with the highlight cross-fade, the text
// style of a state, and a control's fade and transition steps.
#include "MenuLib/MLAnim.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLBitmap.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "QF2D/QF2D.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFont.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFMaths/QFTrig.h"
#include "QFSys/QFSys.h"

namespace {

// A modulate colour that changes nothing, skipped.
constexpr uint32_t NO_MODULATION = 0xFFFFFFFF;
// The checked bit of a state and the bit that tells a highlight from its
// partner (NORMAL and OVER, NORMALC and OVERC).
constexpr uint32_t STATE_HIGHLIGHT_BIT = 1;
// The alpha mask's texture in the alpha material.
constexpr int32_t ALPHA_MASK_TEXTURE = 1;
// The pulse: a factor of 206 +- 50 (out of 255) running through a turn of
// the sine table every 4096 / 3 ms.
constexpr int32_t PULSE_RATE = 3;
constexpr float PULSE_DEPTH = 50.0f;
constexpr int32_t PULSE_CENTRE = 206;
// A blur is stored in hundredths.
constexpr float BLUR_SCALE = 100.0f;

bool IsNormal(tMLState State) { return State == NORMAL || State == NORMALC; }
bool IsHighlight(tMLState State) { return State == OVER || State == OVERC; }
tMLState Partner(tMLState State) { return static_cast<tMLState>(State ^ STATE_HIGHLIGHT_BIT); }

uint32_t ModulateIfAsked(uint32_t Colour, uint32_t ModulateColour) {
  return ModulateColour == NO_MODULATION ? Colour : tMLStyle::Modulate(Colour, ModulateColour);
}

// Red, green and blue times the pulse factor / 255, each limited to 255 (a
// factor of 256 would carry a full channel over to 0).
uint32_t Pulse(uint32_t Colour) {
  const int32_t Angle = static_cast<int32_t>((PULSE_RATE * QFSys_GetTime()) % QFTRIG_TURN);
  const uint32_t Factor = static_cast<uint32_t>(static_cast<int32_t>(PULSE_DEPTH * QFTrig_Sin(Angle)) + PULSE_CENTRE);
  uint32_t Result = Colour & 0xFF;
  for (uint32_t Shift = 8; Shift < 32; Shift += 8) {
    uint32_t Channel = ((Colour >> Shift) & 0xFF) * Factor / 255;
    if (Channel > 255) Channel = 255;
    Result |= Channel << Shift;
  }
  return Result;
}

}  // namespace

uint32_t tMLStyle::GetBGColour(tMLState State, int32_t StateSet, float HighTrans, uint32_t ModulateColour,
                               bool Interpolate) const {
  uint32_t Colour = GetColour(State, StateSet);
  if (IsHighlight(State) && HighTrans != 0.0f) {
    if (Interpolate) {
      const uint32_t Other = GetColour(Partner(State), StateSet);
      uint32_t Mixed = 0;
      for (uint32_t Shift = 0; Shift < 32; Shift += 8) {
        const float c = static_cast<float>((Colour >> Shift) & 0xFF);
        const float o = static_cast<float>((Other >> Shift) & 0xFF);
        const uint32_t Channel = static_cast<uint32_t>(static_cast<int32_t>(c * HighTrans + o * (1.0f - HighTrans)));
        Mixed |= (Channel & 0xFF) << Shift;
      }
      Colour = Mixed;
    } else {
      const uint32_t Alpha = static_cast<uint32_t>(static_cast<int32_t>(static_cast<float>(Colour & 0xFF) * HighTrans));
      Colour = (Colour & 0xFFFFFF00) | (Alpha & 0xFF);
    }
  }
  return ModulateIfAsked(Colour, ModulateColour);
}

void tMLStyle::DrawPass(int16_t X, int16_t Y, int16_t Width, int16_t Height, tMLState State, int32_t StateSet,
                        float HighTrans, uint32_t ModulateColour, bool Interpolate) {
  const uint32_t Colour = GetBGColour(State, StateSet, HighTrans, ModulateColour, Interpolate);
  tMLBitmap* pImage = m_pSets[StateSet].m_pOverrideBitmap ? m_pSets[StateSet].m_pOverrideBitmap : m_pImages[IMAGE_MAIN];
  tQFBitmap* pAlpha = m_pImages[IMAGE_ALPHA] ? m_pImages[IMAGE_ALPHA]->GetQFBitmap(State) : nullptr;
  tQFMaterial* pAlphaMaterial = pAlpha ? tMenuLib::Get()->GetAlphaMaterial() : nullptr;
  if (pAlpha && !pAlphaMaterial) QFFAIL("Alpha bitmap not supported yet on this platform!");
  tWIIMaterial* pPrevious = nullptr;
  if (pAlphaMaterial) {
    pPrevious = QF2D_GetTexturedMaterial();
    QF2D_SetTexturedMaterial(static_cast<tWIIMaterial*>(pAlphaMaterial));
    QF2D_SetExtraBitmap(ALPHA_MASK_TEXTURE, pAlpha);
  }
  if (pImage)
    pImage->DrawScaled(static_cast<float>(X), static_cast<float>(Y), static_cast<float>(X + Width),
                       static_cast<float>(Y + Height), State, Colour);
  if (pAlphaMaterial) QF2D_SetTexturedMaterial(pPrevious);
}

void tMLStyle::Draw(int16_t X, int16_t Y, int16_t Width, int16_t Height, tMLState State, int32_t StateSet,
                    float HighTrans, uint32_t ModulateColour, bool RenderLCR) {
  StateSet = ClampSet(StateSet);
  // The state given by the caller stays for the side images.
  tMLState PassState = State;
  const bool Fading = HighTrans > 0.0f && HighTrans < 1.0f;
  bool Interpolate = false;
  bool OnePass = false;
  if (Fading) {
    if (IsHighlight(PassState)) PassState = Partner(PassState);
    // One picture for both states: one pass in the mixed colour.
    const tMLBitmap* pMain = m_pImages[IMAGE_MAIN];
    if (IsNormal(PassState) && pMain && pMain->GetQFBitmap(PassState) == pMain->GetQFBitmap(Partner(PassState))) {
      PassState = Partner(PassState);
      Interpolate = true;
      OnePass = true;
    }
  }
  DrawPass(X, Y, Width, Height, PassState, StateSet, HighTrans, ModulateColour, Interpolate);
  // The highlight over the normal pass, its alpha scaled by HighTrans.
  if (Fading && !OnePass && IsNormal(PassState))
    DrawPass(X, Y, Width, Height, Partner(PassState), StateSet, HighTrans, ModulateColour, false);
  if (RenderLCR)
    DrawLCRImages(static_cast<float>(X + m_PadLeft), static_cast<float>(Y + m_PadTop),
                  static_cast<float>(Width - m_PadWidth), static_cast<float>(Height - m_PadHeight), State, StateSet,
                  ModulateColour);
}

void tMLStyle::DrawLCRImages(float X, float Y, float Width, float Height, tMLState State, int32_t StateSet,
                             uint32_t ModulateColour) {
  StateSet = ClampSet(StateSet);
  const tState& r = GetState(State, StateSet);
  struct tSide {
    tGraphic m_Position;
    uint32_t m_Colour;
  };
  const tSide Sides[] = {{IMAGE_LEFT, r.m_ILColour}, {IMAGE_RIGHT, r.m_IRColour}, {IMAGE_CENTRE, r.m_IMColour}};
  for (const tSide& rSide : Sides) {
    const tMLBitmap* pImage = m_pImages[rSide.m_Position];
    if (!pImage) continue;
    const float ImageWidth = pImage->GetWidth();
    const float Top = Y + Height * 0.5f - pImage->GetHeight() * 0.5f;
    float Left = 0.0f;
    switch (rSide.m_Position) {
      case IMAGE_LEFT: Left = X - ImageWidth - m_ImageRightMargin[IMAGE_LEFT]; break;
      case IMAGE_RIGHT: Left = X + Width + m_ImageLeftMargin[IMAGE_RIGHT]; break;
      default: Left = X + (Width - ImageWidth) * 0.5f + m_ImageLeftMargin[IMAGE_CENTRE]; break;
    }
    uint32_t Colour = rSide.m_Colour;
    if (GetPulsing(rSide.m_Position, State)) Colour = Pulse(Colour);
    pImage->Draw(Left, Top, State, ModulateIfAsked(Colour, ModulateColour));
  }
}

qffontstyle* tMLStyle::GetQFFontStyle(tMLState RenderState, int32_t StateSet, uint32_t ModulateColour) const {
  static qffontstyle s_FontStyle;
  const tState& r = GetState(RenderState, StateSet);
  qffontstyle& rStyle = s_FontStyle;
  rStyle.BGColour = 0;
  rStyle.FGColour = ModulateIfAsked(r.m_FGColour, ModulateColour);
  rStyle.m_FirstCharBGColour = r.m_FirstCharColour ? ModulateIfAsked(r.m_FirstCharColour, ModulateColour) : 0;
  rStyle.ShadowColour = r.m_ShadowColour ? ModulateIfAsked(r.m_ShadowColour, ModulateColour) : 0;
  if (const tFont* pFont = GetFont(RenderState, StateSet, 0)) {
    rStyle.pFont = pFont->m_pFont;
    rStyle.m_XTextScale = pFont->m_XTextScale;
    rStyle.m_YTextScale = pFont->m_YTextScale;
    rStyle.m_Italic = pFont->m_Italic;
  } else {
    rStyle.pFont = nullptr;
    rStyle.m_XTextScale = 1.0f;
    rStyle.m_YTextScale = 1.0f;
    rStyle.m_Italic = 0.0f;
  }
  rStyle.Format = m_TextFormat;
  const float Texel = tMenuLib::Get()->GetTexelSize();
  rStyle.m_XScale = Texel;
  rStyle.m_YScale = Texel;
  rStyle.LineSpacing = m_LineSpacing;
  // Widths in menu units become texels; a texel size of 0 gives none.
  rStyle.m_FirstCharWidth = Texel > 0.0f ? static_cast<int16_t>(static_cast<float>(m_FirstCharWidth) / Texel) : 0;
  rStyle.m_FirstGapWidth = (rStyle.m_FirstCharWidth != 0)
                               ? static_cast<int16_t>(static_cast<float>(m_FirstGapWidth) / Texel)
                               : static_cast<int16_t>(0);
  rStyle.m_ShadowBlur = static_cast<float>(m_ShadowBlur) / BLUR_SCALE;
  rStyle.m_ShadowXOffset = m_ShadowXOffset;
  rStyle.m_ShadowYOffset = m_ShadowYOffset;
  return &rStyle;
}

void tMLStyle::Fade(uint8_t ParentTransition, int32_t Step, tMLBaseControl* pCtrl) {
  if (!pCtrl) return;
  const int32_t Amount = Step * m_TransitionSpeed;
  if (m_pTransitionDelayFn) m_pTransitionDelayFn->Call(pCtrl, Amount, ParentTransition);
  const int32_t Old = pCtrl->GetTransition();
  // A control that has not started waits for its parent to come far enough.
  if (Old == 0 && ParentTransition < m_TransitionDelay) return;
  const int32_t Level = Amount + Old;
  if (Level >= 255) {
    pCtrl->SetTransition(255);
    if (Old != 255) pCtrl->CallSelectFn(ANIMCOMPLETE_SHOWN, pCtrl, ACTION_ANIMCOMPLETE);
  } else if (Level <= 0) {
    pCtrl->SetTransition(0);
    if (Old != 0) pCtrl->CallSelectFn(ANIMCOMPLETE_HIDDEN, pCtrl, ACTION_ANIMCOMPLETE);
  } else {
    pCtrl->SetTransition(static_cast<uint8_t>(Level));
  }
}

void tMLStyle::DoTransition(tMLBaseControl* pCtrl, tMLAnimTransition& rTransition) {
  if (m_pTransitionFn) m_pTransitionFn->Call(pCtrl, &rTransition);
  if (m_pAnim && pCtrl) m_pAnim->DoAnim(pCtrl, rTransition, pCtrl->GetTransition(), 0);
}
