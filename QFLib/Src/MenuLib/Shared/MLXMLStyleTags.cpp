// The "style", "state", "anim" and "AnimKey" elements of the screen
// descriptions: the named looks of controls and their key-frame animations.
// A style or animation named before its definition exists as a placeholder
// with a pending report, which the definition fills and settles.
#include <cstdint>
#include <cstring>

#include "MLXMLInternal.h"
#include "MenuLib/MLAnim.h"
#include "MenuLib/MLBitmap.h"
#include "MenuLib/MLFunc.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MLXML.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFont.h"
#include "QFScreen/QFScreen.h"
#include "XQMem/XQMem.h"

namespace {

// "Frames" without numbers: one frame at 60 a second.
constexpr int32_t DEFAULT_FRAMES = 1;
constexpr int32_t DEFAULT_FRAME_RATE = 60;
// Side, centre and alpha images are single frames at the default rate.
constexpr int32_t IMAGE_FRAMES = 1;
constexpr int32_t IMAGE_RATE = 60;
// Speeds changed meaning in version 10 of the description files.
constexpr int32_t SPEED_FORMAT_VERSION = 10;
// A key's time is 8 bits, so an animation holds at most this many keys.
constexpr int32_t MAX_ANIM_KEYS = 256;
// A colour number that a value leaves out.
constexpr int32_t COLOUR_DEFAULT = 255;

const tMLXMLWord s_HAligns[] = {{"left", 0}, {"centre", 1}, {"right", 2}};
const tMLXMLWord s_VAligns[] = {{"top", 0}, {"middle", 1}, {"bottom", 2}};
const tMLXMLWord s_Rotations[] = {
    {"cw90", tMLStyle::ROTATE_CW90}, {"cw180", tMLStyle::ROTATE_CW180}, {"cw270", tMLStyle::ROTATE_CW270}};
// The text format bits of the font plotter: text "right" is 1 and "centre" 2.
const tMLXMLWord s_TextHAligns[] = {{"left", 0}, {"centre", 2}, {"right", 1}, {"full", 4}, {"fulspace", 8}};
const tMLXMLWord s_TextVAligns[] = {{"top", 0x10}, {"middle", 0x40}, {"bottom", 0x20}, {"baseline", 0x80}};
constexpr int32_t TEXT_VALIGN_DEFAULT = 0x40;
const tMLXMLWord s_DefaultCursors[] = {{"checked", 3}, {"clicked", 1}, {"any", 2}};
const tMLXMLWord s_MenuArrows[] = {{"up", 1}, {"down", 2}, {"left", 3}, {"right", 4}};
const tMLXMLWord s_Breaks[] = {{"optional", OPTIONALBREAK}, {"force", FORCEBREAK}, {"paragraph", PARAGRAPHBREAK}};
const tMLXMLWord s_States[] = {{"normal", NORMAL},   {"over", OVER},       {"clicked", CLICKED},
                               {"disabled", DISABLED}, {"normalc", NORMALC}, {"overc", OVERC},
                               {"clickedc", CLICKEDC}, {"disabledc", DISABLEDC}};

// The speeds of files before version 10 read the same as later ones.
uint8_t ConvertPreV10Speed(int32_t Speed) { return static_cast<uint8_t>(Speed); }

// A "%d" value, or Default when the value holds no number.
int32_t NumberOr(const char* pValue, int32_t Default) {
  int32_t Value = Default;
  tMLXML::ScanSInt32(&pValue, &Value);
  return Value;
}

// A colour "%d,%d,%d,%d": red, green, blue, alpha, each 255 when missing;
// one number alone gives all four.  Built unsigned, so no number can shift
// into a sign bit.
uint32_t ReadColour(const char* pValue) {
  int32_t Numbers[4] = {COLOUR_DEFAULT, COLOUR_DEFAULT, COLOUR_DEFAULT, COLOUR_DEFAULT};
  const int32_t Read = MLXML_ScanList(pValue, Numbers, 4);
  if (Read == 1) Numbers[1] = Numbers[2] = Numbers[3] = Numbers[0];
  return (static_cast<uint32_t>(Numbers[0]) << 24) | (static_cast<uint32_t>(Numbers[1]) << 16) |
         (static_cast<uint32_t>(Numbers[2]) << 8) | static_cast<uint32_t>(Numbers[3]);
}

// "Pad" and "Margin": one to three numbers give all four sides the first.
// False when the value holds no number.
bool ReadSides(const char* pValue, int16_t (&Sides)[4]) {
  int32_t Numbers[4] = {};
  const int32_t Read = MLXML_ScanList(pValue, Numbers, 4);
  if (Read == 0) return false;
  if (Read < 4) Numbers[1] = Numbers[2] = Numbers[3] = Numbers[0];
  Sides[0] = tMLScreen::ScaleAllowNegX(static_cast<float>(Numbers[0]));
  Sides[1] = tMLScreen::ScaleAllowNegY(static_cast<float>(Numbers[1]));
  Sides[2] = tMLScreen::ScaleAllowNegX(static_cast<float>(Numbers[2]));
  Sides[3] = tMLScreen::ScaleAllowNegY(static_cast<float>(Numbers[3]));
  return true;
}

int16_t ScaledHeight(const char* pValue) {
  return MLXML_Saturate16(tMLScreen::ScaleY(tMLXML::ToFloat(pValue)));
}

// The sample text of a "Width" value that starts with a quote: up to the
// next quote or the end, measured in the style's NORMAL text of set 0.  The
// value itself is not changed.  The width (the widest word's for a
// multi-line style), truncated.
int32_t MeasureSample(const tMLStyle& rStyle, const char* pValue) {
  const char* pStart = pValue + 1;
  size_t Length = 0;
  while (pStart[Length] && pStart[Length] != '"' && pStart[Length] != '\'') ++Length;
  char* pText = static_cast<char*>(
      tXQMem::Claim(static_cast<int32_t>(Length + 1), XQMEM_NORMAL, __LINE__, "MLXML sample width"));
  if (!pText) return 0;
  std::memcpy(pText, pStart, Length);
  pText[Length] = 0;
  float MinWidth = 0.0f;
  const float Width = QFFont_GetWidth(rStyle.GetQFFontStyle(NORMAL, 0, 0xFFFFFFFF), pText, &MinWidth);
  tXQMem::Release(pText);
  return static_cast<int32_t>(rStyle.GetMultiLine() ? MinWidth : Width);
}

// The function asset of a style attribute: found, else reported and made
// empty for code to fill later; the style takes the asset by its name.
template <class F>
void SetStyleFunction(tMLXML& rXML, tMLStyle& rStyle, const char* pName, const char* pWhat,
                      void (tMLStyle::*pSetter)(const char*)) {
  F* pFn = F::Find(pName);
  if (!pFn)
    QFFAILF("5;%s '%s' not found at line %d of %s", pWhat, pName, rXML.GetLineNumber(), rXML.GetPath());
  (rStyle.*pSetter)(pName);
  if (pFn) pFn->DecRef();
}

// An animation of a style attribute: the look-up's reference goes once the
// style holds its own.
void SetStyleAnim(tMLXML& rXML, tMLStyle& rStyle, const char* pName, const char* pWhat,
                  void (tMLStyle::*pSetter)(tMLAnim*)) {
  tMLAnim* pAnim = rXML.FindAnim(pName);
  if (!pAnim) QFFAILF("5;%s '%s' not found at line %d of %s", pWhat, pName, rXML.GetLineNumber(), rXML.GetPath());
  (rStyle.*pSetter)(pAnim);
  if (pAnim) pAnim->DecRef();
}

// Reads an element that should hold nothing to its end: every child tag
// (skipped with its body) and every non-empty text is reported.
void ReadEmptyBody(tMLXML& rXML, const char* pReport) {
  for (;;) {
    char* pContents = nullptr;
    // Any closing tag ends it: the element may carry another name.
    char* pTag = rXML.Parse(&pContents, "all");
    if (pTag == tMLXML::CLOSED) return;
    if (!pTag && !pContents) continue;
    QFFAILF("7;%s on line %d of %s", pReport, rXML.GetLineNumber(), rXML.GetPath());
    if (pTag) {
      char Name[tMLXML::MAXNAME];
      std::strncpy(Name, pTag, sizeof(Name) - 1);
      Name[sizeof(Name) - 1] = 0;
      rXML.SkipBody(Name);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// "style"
// ---------------------------------------------------------------------------
void tMLXML::ParseStyleTag(char*) {
  const char* pIdValue = FindAttribute("Id");
  if (!pIdValue) {
    // Nothing is looked up or registered without a name.
    QFFAILF("7;<style> tag must contain an id attribute on line %d of %s", GetLineNumber(), GetPath());
    m_NumAttributes = 0;
    SkipBody("style");
    return;
  }
  // Reports quote the name after the text buffer has been reused.
  char Id[MAXPATH];
  std::strncpy(Id, pIdValue, sizeof(Id) - 1);
  Id[sizeof(Id) - 1] = 0;

  int32_t Frames[2] = {DEFAULT_FRAMES, DEFAULT_FRAME_RATE};
  if (const char* pFrames = FindAttribute("Frames")) MLXML_ScanList(pFrames, Frames, 2);
  const int8_t FrameCount = static_cast<int8_t>(Frames[0]);
  const int8_t FrameRate = static_cast<int8_t>(Frames[1]);
  const char* pImage = FindAttribute("Image");

  tQFAssetGroup* pRoot = nullptr;
  tMLStyle* pStyle = tMLStyle::Find(Id, false);
  if (!pStyle) {
    pStyle = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle(Id, pImage, true, FrameCount, FrameRate);
    if (!pStyle) {
      m_NumAttributes = 0;
      SkipBody("style");
      return;
    }
    // The group holds the registration's reference; this one is the reader's.
    pStyle->IncRef();
  } else {
    pRoot = tQFAssetPool::GetGroup("//");
    pStyle->SetGraphic(pImage, tMLStyle::IMAGE_MAIN, FrameCount, static_cast<int32_t>(FPS));
    if (!tPlaceHolder::Release(pStyle))
      QFFAILF("9;<style> tag defined multiple times on line %d of %s", GetLineNumber(), GetPath());
  }
  ApplyStyleAttributes(*pStyle);

  char* pContents = nullptr;
  for (char* pTag = Parse(&pContents, "Style"); pTag != CLOSED; pTag = Parse(&pContents, "Style")) {
    if (!pTag) {
      if (pContents)
        QFFAILF("7;<style> tag '%s' should not contain any data other than tags on line %d of %s", Id,
                GetLineNumber(), GetPath());
      continue;
    }
    if (!MLXML_Is(pTag, "state"))
      QFFAILF("7;<style> tag '%s' can only contain state tags on line %d of %s", Id, GetLineNumber(), GetPath());
    ParseStateTag(pContents, pStyle);
  }

  if (pRoot) pStyle->UpdateControlsUsingStyle(pRoot);
  pStyle->DecRef();
}

void tMLXML::ApplyStyleAttributes(tMLStyle& rStyle) {
  const char* p = nullptr;
  if ((p = FindAttribute("Alpha"))) rStyle.SetGraphic(p, tMLStyle::IMAGE_ALPHA, IMAGE_FRAMES, IMAGE_RATE);
  if ((p = FindAttribute("Width"))) {
    if (p[0] == '"' || p[0] == '\'')
      rStyle.SetInitialWidth(rStyle.GetExternalWidth(static_cast<int16_t>(MeasureSample(rStyle, p))));
    else
      rStyle.SetInitialWidth(static_cast<int16_t>(ParseWidth(p)));
  }
  if ((p = FindAttribute("Height"))) rStyle.SetInitialHeight(static_cast<int16_t>(ParseHeight(p)));
  // "DefHeight" wins; "MinHeight" is then left untaken.
  if ((p = FindAttribute("DefHeight")) || (p = FindAttribute("MinHeight")))
    rStyle.SetMinHeight(static_cast<int16_t>(ParseHeight(p)));
  if ((p = FindAttribute("MinWidth"))) rStyle.SetMinWidth(static_cast<int16_t>(ParseWidth(p)));
  if ((p = FindAttribute("HAlign"))) {
    switch (MLXML_Lookup(p, s_HAligns)) {
      case 0: rStyle.SetLeft(); break;
      case 1: rStyle.SetCentred(); break;
      case 2: rStyle.SetRight(); break;
      default: break;
    }
  }
  if ((p = FindAttribute("VAlign"))) {
    switch (MLXML_Lookup(p, s_VAligns)) {
      case 0: rStyle.SetTop(); break;
      case 1: rStyle.SetMiddle(); break;
      case 2: rStyle.SetBottom(); break;
      default: break;
    }
  }
  if ((p = FindAttribute("Rotate"))) {
    const int32_t Rotation = MLXML_Lookup(p, s_Rotations);
    if (Rotation >= 0) rStyle.SetRotation(static_cast<tMLStyle::tRotate>(Rotation));
  }
  {
    // Written for every element: a style defined again without these
    // attributes returns to the defaults.
    const char* pH = FindAttribute("TextHAlign");
    const char* pV = FindAttribute("TextVAlign");
    const int32_t H = pH ? MLXML_Lookup(pH, s_TextHAligns) : 0;
    const int32_t V = pV ? MLXML_Lookup(pV, s_TextVAligns) : TEXT_VALIGN_DEFAULT;
    rStyle.SetTextFormatting(static_cast<uint32_t>((H < 0 ? 0 : H) | (V < 0 ? TEXT_VALIGN_DEFAULT : V)));
  }
  int16_t Sides[4] = {};
  if ((p = FindAttribute("Pad")) && ReadSides(p, Sides)) rStyle.SetPadding(Sides[0], Sides[1], Sides[2], Sides[3]);
  if ((p = FindAttribute("DefaultCursor"))) {
    const int32_t Cursor = MLXML_Lookup(p, s_DefaultCursors);
    if (Cursor >= 0) rStyle.SetDefaultCursor(Cursor);
  }
  if ((p = FindAttribute("Margin")) && ReadSides(p, Sides)) rStyle.SetMargin(Sides[0], Sides[1], Sides[2], Sides[3]);
  if ((p = FindAttribute("Material"))) {
    // The style stores the bitmap without a reference; the loaded bitmap's
    // group keeps it.
    if (tQFBitmap* pMaterial = tQFBitmap::Find(p)) {
      rStyle.SetMaterial(pMaterial);
      pMaterial->DecRef();
    }
  }
  if ((p = FindAttribute("MultiLine"))) rStyle.SetMultiLine(MLXML_IsTrue(p));
  if ((p = FindAttribute("DelayRender"))) rStyle.SetDelayRender(MLXML_IsTrue(p));
  if ((p = FindAttribute("AllowCR"))) rStyle.SetAllowCR(MLXML_IsTrue(p));
  if ((p = FindAttribute("JumpInWithoutScroll"))) rStyle.SetJumpInWithoutScroll(MLXML_IsTrue(p));
  if ((p = FindAttribute("MenuArrow"))) {
    const int32_t Arrow = MLXML_Lookup(p, s_MenuArrows);
    rStyle.SetMenuArrow(Arrow < 0 ? 0 : Arrow);
  }
  if ((p = FindAttribute("IgnoreContentSize"))) rStyle.SetIgnoreContentsSize(MLXML_IsTrue(p));
  if ((p = FindAttribute("AcceptHighlight"))) rStyle.SetAcceptHighlight(MLXML_IsTrue(p));
  {
    const char* pNormal = FindAttribute("LineSpacing");
    const char* pParagraph = FindAttribute("LineSpacingP");
    if (pNormal || pParagraph)
      rStyle.SetLineSpacing(pNormal ? ScaledHeight(pNormal) : 0, pParagraph ? ScaledHeight(pParagraph) : 0);
  }
  if ((p = FindAttribute("LineHeight"))) rStyle.SetLineHeight(ScaledHeight(p));
  if ((p = FindAttribute("AlternateLines"))) rStyle.SetAlternateLines(MLXML_IsTrue(p));
  if ((p = FindAttribute("UserFlag1"))) rStyle.SetUserFlag1(MLXML_IsTrue(p));
  if ((p = FindAttribute("UserFlag2"))) rStyle.SetUserFlag2(MLXML_IsTrue(p));
  if ((p = FindAttribute("TransitionWaitOnContents"))) rStyle.SetFadeWaitForContents(MLXML_IsTrue(p));
  if ((p = FindAttribute("QuickNav"))) {
    const bool On = MLXML_IsTrue(p);
    rStyle.SetQuickNavDefault(On);
    if (On) rStyle.SetShortCut(static_cast<int32_t>(tMLStyle::SHORTCUT_BUTTON4));
  }
  if ((p = FindAttribute("MouseOnly"))) rStyle.SetMouseOnly(MLXML_IsTrue(p));
  if ((p = FindAttribute("ShortCutAction")) && !rStyle.SetShortCutAction(p))
    QFFAILF("7;Unknown shortcut action '%s' on line %d of %s", p, GetLineNumber(), GetPath());
  if ((p = FindAttribute("ShortCut")) && !rStyle.SetShortCut(p))
    QFFAILF("7;Unknown shortcut '%s' on line %d of %s", p, GetLineNumber(), GetPath());
  if ((p = FindAttribute("ShortCutDistance"))) rStyle.SetShortCutDistance(static_cast<int8_t>(NumberOr(p, -1)));
  if ((p = FindAttribute("FirstCharWidth"))) rStyle.SetFirstCharWidth(static_cast<uint8_t>(NumberOr(p, 0)));
  if ((p = FindAttribute("FirstGapWidth"))) rStyle.SetFirstGapWidth(static_cast<uint8_t>(NumberOr(p, 0)));
  if ((p = FindAttribute("ResetNonVisibleTransitions"))) rStyle.SetResetNonVisibleTransitions(MLXML_IsTrue(p));
  if ((p = FindAttribute("TransitionDelay"))) rStyle.SetTransitionDelay(static_cast<uint8_t>(NumberOr(p, 0)));
  {
    // The four speeds; files before version 10 convert theirs.
    const bool OldSpeeds = m_pTextFile && m_pTextFile->m_Version < SPEED_FORMAT_VERSION;
    auto Speed = [OldSpeeds](const char* pValue) {
      const int32_t Value = NumberOr(pValue, 0);
      return OldSpeeds ? ConvertPreV10Speed(Value) : static_cast<uint8_t>(Value);
    };
    if ((p = FindAttribute("TransitionSpeed"))) rStyle.SetTransitionSpeed(Speed(p));
    if ((p = FindAttribute("HighlightAnimSpeed"))) rStyle.SetHighlightAnimSpeed(Speed(p));
    if ((p = FindAttribute("CheckedAnimSpeed"))) rStyle.SetCheckedAnimSpeed(Speed(p));
    if ((p = FindAttribute("ScrollSpeed"))) rStyle.SetScrollSpeed(Speed(p));
  }
  if ((p = FindAttribute("TransitionDelayFn")))
    SetStyleFunction<tMLTransitionTimingFunc>(*this, rStyle, p, "TransitionDelayFunction",
                                              &tMLStyle::SetTransitionDelayFn);
  if ((p = FindAttribute("TransitionFn")))
    SetStyleFunction<tMLTransitionFunc>(*this, rStyle, p, "TransitionFunction", &tMLStyle::SetTransitionFn);
  if ((p = FindAttribute("Anim"))) SetStyleAnim(*this, rStyle, p, "Anim", &tMLStyle::SetAnim);
  if ((p = FindAttribute("HighlightAnim")))
    SetStyleAnim(*this, rStyle, p, "HighlightAnim", &tMLStyle::SetHighlightAnim);
  if ((p = FindAttribute("CheckedAnim"))) SetStyleAnim(*this, rStyle, p, "CheckedAnim", &tMLStyle::SetCheckedAnim);
  if ((p = FindAttribute("Break"))) {
    const int32_t Break = MLXML_Lookup(p, s_Breaks);
    rStyle.SetBreak(static_cast<tMLBreak>(Break < 0 ? NOBREAK : Break));
  }
  // At least one set: the style's drawing and setters need set 0.
  if ((p = FindAttribute("Sets"))) rStyle.SetNumSets(ToSInt32(p));
  if ((p = FindAttribute("LeftImage"))) rStyle.SetGraphic(p, tMLStyle::IMAGE_LEFT, IMAGE_FRAMES, IMAGE_RATE);
  if ((p = FindAttribute("CentreImage"))) rStyle.SetGraphic(p, tMLStyle::IMAGE_CENTRE, IMAGE_FRAMES, IMAGE_RATE);
  if ((p = FindAttribute("RightImage"))) rStyle.SetGraphic(p, tMLStyle::IMAGE_RIGHT, IMAGE_FRAMES, IMAGE_RATE);
  if ((p = FindAttribute("Checkable"))) rStyle.SetCheckableDefault(MLXML_IsTrue(p));
  if ((p = FindAttribute("AllowAutoMenu"))) rStyle.SetAllowAutoMenu(MLXML_IsTrue(p));
  if ((p = FindAttribute("UseMinHeight"))) rStyle.SetUseMinHeight(MLXML_IsTrue(p));
  if ((p = FindAttribute("AutoRepeat"))) rStyle.SetAutoRepeat(MLXML_IsTrue(p));
  for (int32_t Sound = 0; Sound < tMLStyle::SOUND_NUMTYPES; ++Sound)
    if ((p = FindAttribute(tMLStyle::m_SoundParams[Sound]))) rStyle.SetSound(static_cast<tMLStyle::tSound>(Sound), p);
  if ((p = FindAttribute("CentreOnHighlight"))) rStyle.SetCentreOnHighlight(MLXML_IsTrue(p));
  if ((p = FindAttribute("CentreOnChecked"))) rStyle.SetCentreOnChecked(MLXML_IsTrue(p));
  if ((p = FindAttribute("TextBlur"))) rStyle.SetTextBlur(static_cast<int8_t>(NumberOr(p, -1)));
  if ((p = FindAttribute("ShadowBlur"))) rStyle.SetShadowBlur(static_cast<int8_t>(NumberOr(p, -1)));
  if ((p = FindAttribute("Shadow"))) {
    int32_t Offsets[2] = {0, 0};
    MLXML_ScanList(p, Offsets, 2);
    rStyle.SetShadowOffsetX(static_cast<int16_t>(Offsets[0]));
    rStyle.SetShadowOffsetY(static_cast<int16_t>(Offsets[1]));
  }
}

// ---------------------------------------------------------------------------
// "state"
// ---------------------------------------------------------------------------
void tMLXML::ParseStateTag(char* pContents, tMLStyle* pStyle) {
  ReadAttributes(&pContents);
  const char* pState = FindAttribute("State");
  const char* pFontSize = FindAttribute("FontSize");
  const char* pFontStyle = FindAttribute("FontStyle");
  // In the order the colours are applied.
  static const char* const s_ColourNames[] = {"FGColour", "IMColour",      "ILColour", "IRColour",
                                              "BGColour", "SpecularScale", "FCColour", "ShadowColour"};
  static void (tMLStyle::*const s_ColourSetters[])(uint32_t, int32_t, int32_t) = {
      &tMLStyle::SetFontColour, &tMLStyle::SetImageColour, &tMLStyle::SetImageLeftColour,
      &tMLStyle::SetImageRightColour, &tMLStyle::SetColour, &tMLStyle::SetSpecular,
      &tMLStyle::SetFirstCharColour, &tMLStyle::SetShadowColour};
  static_assert(sizeof(s_ColourNames) / sizeof(s_ColourNames[0]) == sizeof(s_ColourSetters) / sizeof(s_ColourSetters[0]),
                "one setter per colour");
  const char* pColours[sizeof(s_ColourNames) / sizeof(s_ColourNames[0])];
  for (size_t i = 0; i < sizeof(s_ColourNames) / sizeof(s_ColourNames[0]); ++i) pColours[i] = FindAttribute(s_ColourNames[i]);
  const char* pOverride = FindAttribute("OverrideImage");
  FindAttribute("Name");
  const char* pSet = FindAttribute("Set");
  CheckAttributesUsed("State");

  int32_t State = pState ? MLXML_Lookup(pState, s_States) : -1;
  if (State < 0) State = MAXSTATES;
  const int32_t Set = pSet ? ToSInt32(pSet) : tMLStyle::ALL_SETS;
  // A set the style does not have takes nothing (below -1 silently).
  bool SetExists = pStyle && Set >= tMLStyle::ALL_SETS;
  if (pStyle && Set >= pStyle->GetNumSets()) {
    QFFAILF("7;<state> contains a set attribute larger than number of sets specified for style on line %d of %s",
            GetLineNumber(), GetPath());
    SetExists = false;
  }
  if (SetExists) {
    if (pFontSize || pFontStyle)
      pStyle->SetFont(pFontSize ? ToSInt32(pFontSize) : 0, pFontStyle ? ToSInt32(pFontStyle) : 0, State, Set);
    for (size_t i = 0; i < sizeof(s_ColourNames) / sizeof(s_ColourNames[0]); ++i)
      if (pColours[i]) (pStyle->*s_ColourSetters[i])(ReadColour(pColours[i]), State, Set);
  }
  if (pOverride) {
    if (State != NORMAL) QFFAILF("4;Invalid state for override bitmap");
    // The style stores the image without a usage: the usage made here stays
    // with the image for as long as the program runs.
    if (SetExists) pStyle->SetOverrideBitmap(tMLBitmap::MakeOrFind(pOverride, 1, 0), Set);
  }
  ReadEmptyBody(*this, "<state> tag should not contain anything");
}

// ---------------------------------------------------------------------------
// "anim" and "AnimKey"
// ---------------------------------------------------------------------------
void tMLXML::ParseAnimTag(char*) {
  const char* pIdValue = FindAttribute("Id");
  if (!pIdValue) {
    QFFAILF("7;<anim> tag must contain an id attribute on line %d of %s", GetLineNumber(), GetPath());
    m_NumAttributes = 0;
    SkipBody("anim");
    return;
  }
  char Id[MAXPATH];
  std::strncpy(Id, pIdValue, sizeof(Id) - 1);
  Id[sizeof(Id) - 1] = 0;

  tMLAnim* pAnim = tMLAnim::Find(Id, false);
  if (!pAnim) {
    pAnim = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLAnim(Id, true);
    if (!pAnim) {
      m_NumAttributes = 0;
      SkipBody("anim");
      return;
    }
    pAnim->IncRef();
  } else if (!tPlaceHolder::Release(pAnim)) {
    QFFAILF("9;<anim> tag defined multiple times on line %d of %s", GetLineNumber(), GetPath());
  }
  const char* p = nullptr;
  if ((p = FindAttribute("ClipChildren"))) pAnim->SetPart(tMLAnim::ANIMPART_ClipChildren, MLXML_IsTrue(p));
  if ((p = FindAttribute("ClipBox"))) pAnim->SetPart(tMLAnim::ANIMPART_ClipBox, MLXML_IsTrue(p));
  if ((p = FindAttribute("Children"))) pAnim->SetPart(tMLAnim::ANIMPART_Children, MLXML_IsTrue(p));
  if ((p = FindAttribute("AllwaysPlay"))) pAnim->SetAllwaysPlay(MLXML_IsTrue(p));
  if ((p = FindAttribute("Loop"))) pAnim->SetLoop(static_cast<uint8_t>(ToSInt32(p)));

  char* pContents = nullptr;
  for (char* pTag = Parse(&pContents, "Anim"); pTag != CLOSED; pTag = Parse(&pContents, "Anim")) {
    if (!pTag) continue;
    if (!MLXML_Is(pTag, "AnimKey"))
      QFFAILF("7;<Anim> tag '%s' can only contain AnimKey tags on line %d of %s", Id, GetLineNumber(), GetPath());
    ParseAnimKeyTag(pContents, pAnim);
  }
  pAnim->DecRef();
}

void tMLXML::ParseAnimKeyTag(char* pContents, tMLAnim* pAnim) {
  ReadAttributes(&pContents);
  tMLAnimKey* pKey = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLAnimKey;
  const char* p = nullptr;
  if (pKey) {
    if ((p = FindAttribute("Time"))) pKey->m_Time = static_cast<uint8_t>(ToSInt32(p));
    if ((p = FindAttribute("Pixels"))) pKey->m_Pixels = static_cast<uint16_t>(ToSInt32(p));
    // The sixteen coordinates in the transition's order: four boxes, each
    // top-left X, Y then bottom-right X, Y.
    static const char* const s_Coords[tMLAnimTransition::NUM_COORDS] = {
        "BoxX",      "BoxY",      "BoxW",      "BoxH",      "ClipBoxX",      "ClipBoxY",      "ClipBoxW",      "ClipBoxH",
        "ChildBoxX", "ChildBoxY", "ChildBoxW", "ChildBoxH", "ChildClipBoxX", "ChildClipBoxY", "ChildClipBoxW", "ChildClipBoxH"};
    for (int32_t i = 0; i < tMLAnimTransition::NUM_COORDS; ++i)
      if ((p = FindAttribute(s_Coords[i]))) pKey->m_Transition.m_Values.m_Coords[i] = ToFloat(p);
    if ((p = FindAttribute("Modulate"))) pKey->m_Transition.m_Combined.m_Modulate = ReadColour(p);
    if ((p = FindAttribute("childModulate"))) pKey->m_Transition.m_Combined.m_ChildModulate = ReadColour(p);
    int32_t Keys = 0;
    for (tMLAnimKey* pOld = pAnim ? pAnim->GetKeys() : nullptr; pOld && Keys < MAX_ANIM_KEYS; pOld = pOld->GetNext())
      ++Keys;
    if (!pAnim || Keys >= MAX_ANIM_KEYS) {
      QFFAILF("7;<AnimKey> beyond the %d keys of an animation dropped on line %d of %s", MAX_ANIM_KEYS,
              GetLineNumber(), GetPath());
      QFDelete(pKey);
    } else {
      pAnim->InsertKeyAtEnd(pKey);
    }
  }
  CheckAttributesUsed("AnimKey");
  ReadEmptyBody(*this, "<AnimKey> tag should not contain anything");
}
