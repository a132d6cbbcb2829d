// The attributes every control tag of a screen description accepts: sizes,
// layout, scrolling, the select function, bindings to data sources, texts,
// the data type and the control's flags.
#include <strings.h>

#include <cstring>

#include "MLXMLInternal.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLFunc.h"
#include "MenuLib/MLKeyboard.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLXML.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"

namespace {

// "[Edit]" followed by the room of an editable text.
constexpr const char* EDIT_PREFIX = "[Edit]";
// Must equal the length of EDIT_PREFIX, since SetTexts reads the number from this offset: in
// "[Edit]20" the digits start at index 6.
constexpr int32_t EDIT_PREFIX_LENGTH = 6;
// SetTexts reports a length outside this range and moves it to the nearer limit, so "[Edit]0"
// gives 1 and "[Edit]300" gives 255.
constexpr int32_t MIN_EDIT_LENGTH = 1;
constexpr int32_t MAX_EDIT_LENGTH = 255;
// The data type whose editable text keeps room for the edit.
constexpr const char* STRING_DATA_TYPE = "string";

bool Is(const char* pValue, const char* pWord) { return MLXML_Is(pValue, pWord); }
bool IsTrue(const char* pValue) { return MLXML_IsTrue(pValue); }
// Compares without regard to case. A value shorter than the prefix differs at its terminator, so
// after a match at least Length characters are known to be there.
bool StartsWith(const char* pValue, const char* pPrefix, int32_t Length) {
  return strncasecmp(pValue, pPrefix, static_cast<size_t>(Length)) == 0;
}

int16_t Saturate16(int32_t Value) { return MLXML_Saturate16(Value); }

// A size in description pixels, scaled to the menu screen vertically.
int16_t ScaledY(const char* pValue) {
  return Saturate16(tMLScreen::ScaleY(static_cast<float>(tMLXML::ToSInt32(pValue))));
}

typedef tMLXMLWord tWord;
// N is deduced from the table, so a word can be added to a table without changing a count. Callers
// take a negative result as an unknown word.
template <size_t N>
int32_t Lookup(const char* pValue, const tWord (&Words)[N]) {
  return MLXML_Lookup(pValue, Words);
}

// There is no word for "no break": ParseDefaultAttributes turns any word not listed here into
// NOBREAK.
const tWord s_Breaks[] = {{"optional", OPTIONALBREAK}, {"force", FORCEBREAK}, {"paragraph", PARAGRAPHBREAK}};
const tWord s_ZTests[] = {{"ignore", tMLBaseControl::ZBUFFER_IGNORE}, {"test", tMLBaseControl::ZBUFFER_TEST}};
const tWord s_Moves[] = {{"left", tMLBaseControl::DIR_LEFT},
                         {"right", tMLBaseControl::DIR_RIGHT},
                         {"up", tMLBaseControl::DIR_UP},
                         {"down", tMLBaseControl::DIR_DOWN},
                         {"start", tMLBaseControl::DIR_START}};
const tWord s_Cursors[] = {{"checked", tMenuLib::DEFCURSOR_CHECKED},
                           {"clicked", tMenuLib::DEFCURSOR_CLICKED},
                           {"any", tMenuLib::DEFCURSOR_ANY},
                           {"lowpriority", tMenuLib::DEFCURSOR_LOWPRIORITY},
                           {"none", tMenuLib::DEFCURSOR_NONE}};
const tWord s_HScrolls[] = {{"auto", tMLBaseControl::SCROLLH_AUTO},
                            {"on", tMLBaseControl::SCROLLH_ALLWAYS},
                            {"onifclipped", tMLBaseControl::SCROLLH_AUTOALLWAYS},
                            {"clip", tMLBaseControl::SCROLLH_CLIP}};

// Clears one bit and keeps the others, for example flags 0x07 with Bit 0x02 become 0x05. It is
// called when the tag itself gives a property that a style could also supply.
void ClearFromStyle(tMLBaseControl* pCtrl, uint8_t Bit) {
  pCtrl->SetFromStyle(static_cast<uint8_t>(pCtrl->GetFromStyle() & ~Bit));
}

// These steps are declared here and defined after ParseDefaultAttributes; both unnamed namespaces
// of a source file are the same one.
int16_t MeasureSampleText(tMLBaseControl* pCtrl, const char* pSample);
tMLSelectFunc* FindSelectFunction(tMLXML& rXML, const char* pName);
void BindData(tMLXML& rXML, tMLBaseControl* pCtrl, const char* pData);
void SetTexts(tMLXML& rXML, tMLBaseControl* pCtrl, const char* pText, const char* pSubText, bool bHasData);
void SetDataType(tMLXML& rXML, tMLBaseControl* pCtrl, const char* pName);

}  // namespace

// Works on the attributes the last ReadAttributes call stored. FindAttribute blanks the name it
// finds, so each attribute is taken once and CheckAttributesUsed can report what is left over. The
// order of the steps matters: Width before Text, Data before Text and DataType, Editable before
// DataType, Dragable and Checkable before RadioGroup. With a null control nothing is taken.
void tMLXML::ParseDefaultAttributes(tMLBaseControl* pCtrl, tMLBaseControl* pParent) {
  if (!pCtrl) return;
  // A top-level "croot" or "cscreen" roots the screen being loaded, unless
  // it has a root already.
  if (!pParent && m_pScreen && !m_pScreen->GetRoot() &&
      (Is(pCtrl->GetName(), "croot") || Is(pCtrl->GetName(), "cscreen")))
    m_pScreen->SetRoot(pCtrl);

  if (const char* p = FindAttribute("LineHeight")) {
    pCtrl->SetLineHeight(ScaledY(p));
    ClearFromStyle(pCtrl, tMLBaseControl::FROMSTYLE_LINEHEIGHT);
  }
  if (const char* p = FindAttribute("Height")) {
    pCtrl->SetHeight(Saturate16(ParseHeight(p)));
    ClearFromStyle(pCtrl, tMLBaseControl::FROMSTYLE_HEIGHT);
  }
  if (const char* p = FindAttribute("Width")) {
    // A value that still starts with a quote is a sample text to measure. Width='"0000"' loses
    // only its outer quotes in ReadAttributes, so p is "0000" with its quotes and the measuring
    // starts at the first 0. Other values go through ParseWidth. This has to come before the Text
    // attribute, because the sample is put into the control's own text for a moment.
    pCtrl->SetWidth(p[0] == '"' || p[0] == '\'' ? MeasureSampleText(pCtrl, p + 1) : Saturate16(ParseWidth(p)));
    ClearFromStyle(pCtrl, tMLBaseControl::FROMSTYLE_WIDTH);
  }
  if (const char* p = FindAttribute("Break")) {
    const int32_t Break = Lookup(p, s_Breaks);
    // An unknown word sets NOBREAK, unlike ZTest, Move and HScroll below, where it leaves the
    // control's setting alone.
    pCtrl->SetBreak(Break < 0 ? NOBREAK : static_cast<tMLBreak>(Break));
    ClearFromStyle(pCtrl, tMLBaseControl::FROMSTYLE_BREAK);
  }
  if (const char* p = FindAttribute("ZTest")) {
    const int32_t ZTest = Lookup(p, s_ZTests);
    if (ZTest >= 0) pCtrl->SetZBuffer(static_cast<tMLBaseControl::tZBufferSetting>(ZTest));
  }
  if (const char* p = FindAttribute("Move")) {
    const int32_t Move = Lookup(p, s_Moves);
    if (Move >= 0) pCtrl->SetMove(static_cast<tMLBaseControl::tDir>(Move));
  }
  if (const char* p = FindAttribute("DefaultCursor")) {
    const int32_t Cursor = Lookup(p, s_Cursors);
    if (Cursor >= 0) pCtrl->SetDefaultCursor(Cursor);
    ClearFromStyle(pCtrl, tMLBaseControl::FROMSTYLE_DEFAULTCURSOR);
  }
  if (const char* p = FindAttribute("HideScrollBar")) pCtrl->SetHideScrollBar(IsTrue(p));
  // The three words exclude each other, so at most one call is made; another word leaves the
  // vertical scrolling as it was.
  if (const char* p = FindAttribute("VScroll")) {
    if (Is(p, "off")) pCtrl->SetScrollV(false, false);
    if (Is(p, "on")) pCtrl->SetScrollV(false, true);
    if (Is(p, "auto")) pCtrl->SetScrollV(true, false);
  }
  if (const char* p = FindAttribute("HScroll")) {
    const int32_t Mode = Lookup(p, s_HScrolls);
    if (Mode >= 0) pCtrl->SetScrollH(static_cast<tMLBaseControl::tScrollH>(Mode));
  }
  if (const char* p = FindAttribute("HScrollCheckParent")) pCtrl->SetScrollCheckParent(IsTrue(p));
  if (const char* p = FindAttribute("SelectFn")) pCtrl->SetSelectFn(FindSelectFunction(*this, p));
  // An 'x' as second character selects hexadecimal, so "0x10" gives 16 and "10" gives 10. The
  // first character is tested so that an empty value is not read past its terminator. ToHex gets
  // the whole value, prefix included.
  if (const char* p = FindAttribute("SelectParam"))
    pCtrl->SetSelectFnParam(p[0] && p[1] == 'x' ? ToHex(p) : ToSInt32(p));
  if (const char* p = FindAttribute("StateSet")) pCtrl->SetStateSet(p);
  if (const char* p = FindAttribute("MinWidthIsWidth")) pCtrl->SetMinWidthIsWidth(IsTrue(p));
  if (const char* p = FindAttribute("Visible")) {
    if (!pCtrl->SetVisible(p))
      QFFAILF("8;Visibile attribute '%s' for control '%s' on line '%d' of %s can not be evaluated.", p,
              pCtrl->GetName(), GetLineNumber(), GetPath());
  }
  if (const char* p = FindAttribute("Checked")) {
    if (!pCtrl->SetChecked(p))
      QFFAILF(
          "8;Checked attribute '%s' for control '%s' on line '%d' of %s can not be evaluated. (Does the variable "
          "exist in code?)",
          p, pCtrl->GetName(), GetLineNumber(), GetPath());
  }
  if (const char* p = FindAttribute("Disabled")) {
    if (!pCtrl->SetDisabled(p))
      QFFAILF("8;Disabled attribute '%s' for control '%s' on line '%d' of %s can not be evaluated.", p,
              pCtrl->GetName(), GetLineNumber(), GetPath());
  }
  // Bound before the texts and the data type are handled, as SetDataType and the check for a
  // missing DataType ask the control for its variable. The pointer stays usable after later
  // FindAttribute calls, which blank names and not values.
  const char* pData = FindAttribute("Data");
  if (pData) BindData(*this, pCtrl, pData);
  // Both texts are fetched first and handed over together, because SetTexts sizes the two buffers
  // in one call.
  const char* pSubText = FindAttribute("SubText");
  const char* pText = FindAttribute("Text");
  if (pText || pSubText) SetTexts(*this, pCtrl, pText, pSubText, pData != nullptr);
  // Has to precede DataType: SetDataType uses the edit length to size the buffer of an editable
  // string.
  if (const char* p = FindAttribute("Editable")) pCtrl->SetEditLength(ToSInt32(p));
  if (const char* p = FindAttribute("DataType")) {
    SetDataType(*this, pCtrl, p);
  } else if (pCtrl->GetVariable()) {
    QFFAILF("8;Variable used without DataType in control '%s' on line %d of '%s'", pCtrl->GetName(), GetLineNumber(),
            GetPath());
  }
  if (const char* p = FindAttribute("Dragable")) pCtrl->SetAllowDrag(IsTrue(p));
  if (const char* p = FindAttribute("VisibleIfCurrent")) pCtrl->SetVisibleIfCurrentScreen(IsTrue(p));
  // Without the attribute the control takes over its parent's setting; a control without a parent
  // keeps its own.
  if (const char* p = FindAttribute("TextUpdate")) {
    pCtrl->SetUpdateTextPerFrame(IsTrue(p));
  } else if (pParent) {
    pCtrl->SetUpdateTextPerFrame(pParent->GetUpdateTextPerFrame());
  }
  // Checked here because both the data type and the update setting, possibly inherited, are
  // settled by now. It only reports; the control keeps updating its text per frame.
  if (pCtrl->GetDataType() != tMLBaseControl::NO_DATA_TYPE && pCtrl->GetUpdateTextPerFrame()) {
    tMLBaseControl::tDataType* pType = tMLBaseControl::tDataType::GetDataType(pCtrl->GetDataType());
    if (pType && pType->TextUpdateIsSlow())
      QFFAILF("0;Text update with a datatype that is slow to update in control '%s' on line %d of '%s'",
              pCtrl->GetName(), GetLineNumber(), GetPath());
  }
  if (const char* p = FindAttribute("Checkable")) {
    pCtrl->SetCheckable(IsTrue(p));
    ClearFromStyle(pCtrl, tMLBaseControl::FROMSTYLE_CHECKABLE);
  }
  // The lookup still takes the attribute, so CheckAttributesUsed does not report it a second time.
  if (FindAttribute("QuickNav"))
    QFFAILF("7;QuickNav no longer supported on controls use a style instead. in control '%s' on line %d of '%s'",
            pCtrl->GetName(), GetLineNumber(), GetPath());
  if (const char* p = FindAttribute("CopyStateFromVisible")) pCtrl->SetCopyStateFromVisible(IsTrue(p));
  if (const char* p = FindAttribute("InheritRenderState")) pCtrl->SetInheritRenderState(IsTrue(p));
  if (const char* p = FindAttribute("Sort")) pCtrl->SetSort(IsTrue(p));
  if (const char* p = FindAttribute("AutoClick")) pCtrl->SetAutoClick(IsTrue(p));
  if (const char* p = FindAttribute("TransitionHidden")) pCtrl->SetTransitionHidden(IsTrue(p));
  if (const char* p = FindAttribute("ArrayIndexFromRow")) pCtrl->SetArrayIndexComesFromRow(IsTrue(p));
  if (const char* p = FindAttribute("SecondAction")) pCtrl->SetSecondAction(IsTrue(p));
  if (const char* p = FindAttribute("GainFocus")) pCtrl->SetGainFocus(IsTrue(p));
  if (const char* p = FindAttribute("AutoPosChildren")) pCtrl->SetAutoPositionChildren(IsTrue(p));
  if (const char* p = FindAttribute("DelayRender")) {
    pCtrl->SetDelayRender(IsTrue(p));
    ClearFromStyle(pCtrl, tMLBaseControl::FROMSTYLE_DELAYRENDER);
  }
  if (const char* p = FindAttribute("NoScrollJumpTopBot")) pCtrl->SetNoScrollJumpTopBot(IsTrue(p));
  if (const char* p = FindAttribute("ScrollHeight")) pCtrl->SetScrollMaxRequiredHeight(ScaledY(p));
  // For "10,-4" the first scan stops at the comma, pNext steps over it and the second scan gives
  // -4. The position is set only when both numbers were read; otherwise it stays unchanged.
  if (const char* p = FindAttribute("Pos")) {
    int32_t X = 0, Y = 0;
    const char* pNext = p;
    // "%d,%d": the comma directly after the first number.
    if (ScanSInt32(&pNext, &X) && *pNext == ',' && (++pNext, ScanSInt32(&pNext, &Y)))
      pCtrl->SetPosition(tMLScreen::ScaleAllowNegX(static_cast<float>(X)),
                         tMLScreen::ScaleAllowNegY(static_cast<float>(Y)));
  }
  if (const char* p = FindAttribute("RadioGroup")) {
    // The number is cut to 8 bits and kept as unsigned: -1 becomes 255 and 300 becomes 44.
    pCtrl->SetRadioGroup(static_cast<uint8_t>(static_cast<int8_t>(ToSInt32(p))));
    // Dragable was read above, so its value counts here. For a control that cannot be dragged this
    // overrides an earlier Checkable="false".
    if (!pCtrl->GetAllowDrag()) pCtrl->SetCheckable(true);
  }
}

// ---------------------------------------------------------------------------
// The steps of the common attributes
// ---------------------------------------------------------------------------
namespace {

// Measures by making the sample the control's text for a moment, asking for the minimum width and
// then giving the text up again, so the control's own settings enter into the result.
int16_t MeasureSampleText(tMLBaseControl* pCtrl, const char* pSample) {
  // The sample runs to the next quote of either kind or the end.
  size_t Length = 0;
  while (pSample[Length] && pSample[Length] != '"' && pSample[Length] != '\'') ++Length;
  // The sample would overwrite a text that was already there.
  QFASSERTF(!pCtrl->GetText(), "7;Text pointer should not be set yet");
  pCtrl->EnsureDataLargeEnough(static_cast<int32_t>(Length + 1), -1, false, true);
  if (char* pText = pCtrl->GetText()) {
    std::memcpy(pText, pSample, Length);
    pText[Length] = 0;
  }
  // Read while the sample is still in place; the next call asks for no room for either text.
  const int16_t Width = pCtrl->GetMinWidth();
  pCtrl->EnsureDataLargeEnough(0, 0, false, false);
  return Width;
}

// Tries an existing function of that name, then the prefixes, and at last makes an empty function
// and reports it. "FSOpenOptions" gives the go-to function of screen "Options" with the current
// screen kept open.
tMLSelectFunc* FindSelectFunction(tMLXML& rXML, const char* pName) {
  if (tMLSelectFunc* pFunc = tMLSelectFunc::Find(pName)) {
    // Function assets stay in the asset tree for the run.
    pFunc->DecRef();
    return pFunc;
  }
  struct tPrefix {
    const char* m_pPrefix;
    bool m_bScreen;          // a screen's go-to function, else a menu function
    bool m_bKeepOpen;        // FSOpen: the current screen stays open
    const char* m_pBuiltIn;  // the function a menu function runs
  };
  static const tPrefix s_Prefixes[] = {{"FGoTo", true, false, nullptr},
                                       {"FSOpen", true, true, nullptr},
                                       {"FMenu", false, false, "//Menulib/FMenu"},
                                       {"FOpen", false, false, "//Menulib/FOpen"}};
  // None of the prefixes begins another, so at most one row matches and the order of the table
  // does not matter.
  for (const tPrefix& rPrefix : s_Prefixes) {
    const int32_t Length = static_cast<int32_t>(std::strlen(rPrefix.m_pPrefix));
    const char* pRest = pName + Length;
    // The rest is read only after the prefix matched. A bare prefix such as "FOpen" names no
    // target and ends in the report below.
    if (!StartsWith(pName, rPrefix.m_pPrefix, Length) || !*pRest) continue;
    if (rPrefix.m_bScreen) {
      tMLScreen* pScreen = tMLScreen::Find(pRest, true);
      if (!pScreen) break;
      tMLSelectFunc* pFunc = pScreen->GetGoToFunc(rPrefix.m_bKeepOpen);
      // The screen stays in its group; the function keeps it as its data.
      pScreen->DecRef();
      return pFunc;
    }
    // Created under the full name, prefix included, so functions for different menus stay separate
    // assets.
    tMLSelectFunc* pFunc = tMLSelectFunc::FindOrCreate(pName);
    if (!pFunc) break;
    if (tMLSelectFunc* pBuiltIn = tMLSelectFunc::Find(rPrefix.m_pBuiltIn)) {
      // The function is copied out before the reference that Find took on the built-in one is
      // given back.
      pFunc->SetFn(pBuiltIn->GetFnWithData());
      pBuiltIn->DecRef();
    }
    // The menu, made when it is described later; the function asset keeps
    // this reference (and its own) for the run.
    pFunc->SetData(tMLBaseControl::Find(pRest, true));
    return pFunc;
  }
  // Reached when no prefix fits, or when the screen or the menu function could not be obtained.
  QFFAILF("5;Select function '%s' is not defined but called at line %d of %s", pName, rXML.GetLineNumber(),
          rXML.GetPath());
  tMLSelectFunc* pFunc = tMLSelectFunc::FindOrCreate(pName);
  // Code fills it later; the tree keeps it.
  return pFunc;
}

// Splits the value at its last separator: "//Game/Player/Name" looks up the data source
// "//Game/Player" and its variable "Name". On each failure the control keeps the binding it had,
// and a reference taken by the lookup is given back.
void BindData(tMLXML& rXML, tMLBaseControl* pCtrl, const char* pData) {
  const char* pSlash = std::strrchr(pData, '/');
  const char* pBackSlash = std::strrchr(pData, '\\');
  // Either slash may separate, so the one further right counts: "A/B\C" gives path "A/B" and
  // variable "C".
  const char* pSeparator = pSlash > pBackSlash ? pSlash : pBackSlash;
  if (!pSeparator) {
    QFFAILF(
        "1;Data attribute for control '%s' must contain the dataset name and path followed by a \\ or / and the "
        "variable name on line %d of %s",
        pCtrl->GetName(), rXML.GetLineNumber(), rXML.GetPath());
    return;
  }
  char Path[tMLXML::MAXPATH];
  const size_t PathLength = static_cast<size_t>(pSeparator - pData);
  // A path longer than any asset path finds nothing.
  const bool bFits = PathLength < sizeof(Path);
  // Path is filled only when the text and its terminator fit, which is why the report below prints
  // pData otherwise.
  if (bFits) {
    std::memcpy(Path, pData, PathLength);
    Path[PathLength] = 0;
  }
  tQFAsset* pAsset = bFits ? tQFAssetPool::Find(Path, 0, false) : nullptr;
  // Only a data source holds variables a control can show.
  tMLDS* pDS = pAsset ? dynamic_cast<tMLDS*>(pAsset) : nullptr;
  if (!pDS) {
    if (pAsset) pAsset->DecRef();
    QFFAILF("8;Data store '%s' not found for control '%s' on line %d of %s", bFits ? Path : pData, pCtrl->GetName(),
            rXML.GetLineNumber(), rXML.GetPath());
    return;
  }
  const char* pVarName = pSeparator + 1;
  tQFVars::tVar* pVar = nullptr;
  // "[rows]" binds the data source itself: pVar stays null and no variable is looked up.
  if (!Is(pVarName, "[rows]")) {
    pVar = pDS->tQFVars::FindVar(pVarName);
    if (!pVar) {
      QFFAILF("8;Variable '%s' not found in '%s' for control '%s' on line %d of %s", pVarName, Path, pCtrl->GetName(),
              rXML.GetLineNumber(), rXML.GetPath());
      pDS->DecRef();
      return;
    }
  }
  // The control holds one reference on its data source.
  if (tMLDS* pOld = pCtrl->GetDataStore()) pOld->DecRef();
  pCtrl->SetVariable(pVar, pDS);
}

void SetTexts(tMLXML& rXML, tMLBaseControl* pCtrl, const char* pText, const char* pSubText, bool bHasData) {
  // "[Edit]N": an empty editable text with room for N characters and the
  // caret; its id stays as it is.
  if (pText && StartsWith(pText, EDIT_PREFIX, EDIT_PREFIX_LENGTH)) {
    int32_t Length = tMLXML::ToSInt32(pText + EDIT_PREFIX_LENGTH);
    if (Length < MIN_EDIT_LENGTH || Length > MAX_EDIT_LENGTH) {
      QFFAILF("5;Edit length %d of control '%s' is outside %d-%d on line %d of %s", Length, pCtrl->GetName(),
              MIN_EDIT_LENGTH, MAX_EDIT_LENGTH, rXML.GetLineNumber(), rXML.GetPath());
      Length = Length < MIN_EDIT_LENGTH ? MIN_EDIT_LENGTH : MAX_EDIT_LENGTH;
    }
    // Room for the characters, the caret's name and the terminator. The text starts empty.
    pCtrl->EnsureDataLargeEnough(Length + tMLKeyboard::CaretNameLength() + 1, -1, false, true);
    if (char* p = pCtrl->GetText()) p[0] = 0;
    // The main text is done; with null here the steps below handle the sub text alone.
    pText = nullptr;
  }
  uint16_t MainID = tMLBaseControl::NO_TEXT_ID, SubID = tMLBaseControl::NO_TEXT_ID;
  const char* pMain = pText ? rXML.LookUpText(pText, pCtrl, true, bHasData, &MainID) : nullptr;
  const char* pSub = pSubText ? rXML.LookUpText(pSubText, pCtrl, false, bHasData, &SubID) : nullptr;
  const size_t MainLength = pMain ? std::strlen(pMain) : 0;
  const size_t SubLength = pSub ? std::strlen(pSub) : 0;
  if (!pMain && !pSub) return;
  // Texts longer than a buffer's 16-bit sizes are cut.
  const size_t MaxLength = static_cast<size_t>(INT16_MAX - 1);
  // The limit is 32766, so that the size with its terminator is at most 32767, the largest 16-bit
  // value.
  const size_t MainBytes = pMain ? (MainLength < MaxLength ? MainLength : MaxLength) : 0;
  const size_t SubBytes = pSub ? (SubLength < MaxLength ? SubLength : MaxLength) : 0;
  // One call sizes both buffers. The last two arguments are true for a text that gets no new value
  // here, such as the editable one prepared above.
  pCtrl->EnsureDataLargeEnough(pMain ? static_cast<int32_t>(MainBytes + 1) : 0,
                               pSub ? static_cast<int32_t>(SubBytes + 1) : -1, !pMain, !pSub);
  if (pMain) {
    // The buffer is asked for after the sizing call and may be null; then the copy is skipped.
    if (char* p = pCtrl->GetText()) {
      std::memcpy(p, pMain, MainBytes);
      p[MainBytes] = 0;
    }
    pCtrl->SetMainTextID(MainID, false);
  }
  if (pSub) {
    if (char* p = pCtrl->GetSubText()) {
      std::memcpy(p, pSub, SubBytes);
      p[SubBytes] = 0;
    }
    pCtrl->SetSubTextID(SubID, false);
  }
}

// Sets the type only when it is known and either a variable is bound or the type can do without
// one; otherwise the control keeps its present type.
void SetDataType(tMLXML& rXML, tMLBaseControl* pCtrl, const char* pName) {
  const int32_t Index = tMLBaseControl::tDataType::Find(pName);
  tMLBaseControl::tDataType* pType =
      Index == tMLBaseControl::NO_DATA_TYPE ? nullptr : tMLBaseControl::tDataType::GetDataType(Index);
  if (!pType) {
    QFFAILF("5;Data type '%s' of control '%s' is not known on line %d of %s", pName, pCtrl->GetName(),
            rXML.GetLineNumber(), rXML.GetPath());
    return;
  }
  if (!pCtrl->GetVariable() && !pType->AllowNoDataStore()) {
    // Types with this permission are skipped without a report, but the type is not set for them
    // either.
    if (!pType->AllowNoDataStoreInXMLOnly())
      QFFAILF("5;DataType set but no data value set in control '%s' on line %d of '%s'", pCtrl->GetName(),
              rXML.GetLineNumber(), rXML.GetPath());
    return;
  }
  pCtrl->SetDataType(Index);
  // The text of an editable string must hold what the user may type, not just its present content:
  // with an edit length of 20 the room is 20, the caret's name and the terminator.
  if (Is(pName, STRING_DATA_TYPE) && pCtrl->GetEditable())
    pCtrl->EnsureDataLargeEnough(pCtrl->GetEditLength() + tMLKeyboard::CaretNameLength() + 1, -1, true, true);
}

}  // namespace
