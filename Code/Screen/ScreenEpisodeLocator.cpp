/*
 * Feeds two row-based data sources from the globe and steps the values of the current label. A
 * table asks a source for its row count, then has it set one row at a time, which loads that row's
 * values into the source's variables. Label text goes through the front end's text table and then
 * the choice between metric and imperial form. The two select functions pass the control's
 * parameter to one stepping routine, which changes the label held by the globe and then refreshes
 * the editor's variables. Everything is static, so the data sources must exist before the rest has
 * any effect on screen.
 */
#include "Screen/ScreenEpisodeLocator.h"

#include <algorithm>
#include <cstring>

#include "DB/DBPackage.h"
#include "Globe/GlobeMgr.h"
#include "Globe/GlobeText.h"
#include "Globe/GlobeUtils.h"
#include "Main/Main.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFFont/QFFontEncoding.h"
#include "QFMaths/QFMatrix.h"
#include "QFText/QFText.h"
#include "Screen/ScreenUtil.h"
#include "XQMem/XQMem.h"

// Short name for the free helpers below, which are not members and so reach the class through its
// public constants and accessors.
typedef tScreenEpisodeLocator tEL;

// The three sources stay null until the pre-load stage has run.
tScreenEpisodeLocator::tEpisodeLocDS* tScreenEpisodeLocator::m_pEpisodeDS = nullptr;
tScreenEpisodeLocator::tGlobeTextDS* tScreenEpisodeLocator::m_pGlobeTextDS = nullptr;
tMLDS* tScreenEpisodeLocator::m_pTextEditorDS = nullptr;
// An index into the labels of the current overlay, so the same number means another label once the
// overlay changes.
int32_t tScreenEpisodeLocator::m_nCurrentTextString = 0;
tMLScreen* tScreenEpisodeLocator::m_pScreen = nullptr;
// One buffer serves all rows: it holds the text of the row set last.
char tScreenEpisodeLocator::s_GlobeString[GLOBE_STRING_SIZE] = {};
char tScreenEpisodeLocator::s_IconImage[ICON_SIZE] = {};

namespace {

// The label's angles are in radians, so the steps are too.
constexpr float TENTH_DEGREE = 0.0017453294f;
constexpr float ONE_DEGREE = 0.017453292f;
// 89 degrees: labels never reach the poles.
constexpr float MAX_LATITUDE = 1.5533431f;
// One step moves the editor's shown scale by one, as it shows the scale times 100: 0.5 appears as
// 50.
constexpr float SCALE_STEP = 0.01f;
constexpr float RADIANS_TO_DEGREES = 57.29578f;
constexpr int32_t MAX_ZOOM = 100;
constexpr int32_t MAX_JUSTIFY = tGlobeString::TEXT_JUSTIFY_RIGHT;
constexpr float PI = tGlobeUtils::PI;

int32_t Id(uint32_t FourCC) { return static_cast<int32_t>(FourCC); }

bool IsSeparator(char c) { return c == ';' || c == '#'; }

// The end of the form starting at p: its first separator or the text's
// end, stepping by whole characters.
const char* FormEnd(const char* p) {
  while (*p && !IsSeparator(*p)) p = QFFont_EncodeStringNextChar(p);
  // For "20°C;68°F" this points at the semicolon; for "68°F" it points at the terminator, so the
  // caller can tell from the byte there whether another form may follow.
  return p;
}

// [pFrom, pTo) into the label buffer, cut on a whole character.
void CopyForm(char* pBuffer, const char* pFrom, const char* pTo) {
  // A form of 300 bytes is cut by stepping back from byte 255 to the start of a character, which
  // leaves room for the terminator and no partial character. Shorter forms are copied whole.
  const char* pCut = pTo;
  if (pCut - pFrom > tEL::GLOBE_STRING_SIZE - 1)
    pCut = QFFont_EncodeStringPrevChar(pFrom + tEL::GLOBE_STRING_SIZE - 1, pFrom);
  const size_t Length = static_cast<size_t>(pCut - pFrom);
  std::memcpy(pBuffer, pFrom, Length);
  pBuffer[Length] = '\0';
}

// The label being edited, or null.
tGlobeString* CurrentLabel() {
  // Looked up afresh at each call, because both the overlay and the index can change between
  // calls. Callers must be ready for null.
  return tGlobeText::Instance()->GetGlobeString(tGlobeMgr::Instance()->GetCurrentOverlay(), tEL::GetCurrentTextString());
}

// Drops the fraction towards zero: 12.7 degrees shows as 12 and -12.7 as -12, so a tenth-degree
// step often leaves the shown number as it was.
int32_t Truncated(float f) { return static_cast<int32_t>(f); }

// A step that stops at its bounds: up while below Max, down while above Min.
template <typename T>
T Bounded(T Value, T Step, T Min, T Max, bool bIncrease) {
  // The last step is shortened to land on the bound: a scale of 0.995 raised by 0.01 gives 1.0. A
  // value already beyond the bound in the direction of the step is left alone, not pulled back.
  if (bIncrease) return Value < Max ? std::min(Value + Step, Max) : Value;
  return Value > Min ? std::max(Value - Step, Min) : Value;
}

// A step that wraps by a whole turn past its bounds.
float Wrapped(float Value, float Step, float Min, float Max, bool bIncrease) {
  // One correction is enough while the value starts within its bounds, since a step is far less
  // than a turn. Rotation 0 lowered by one degree becomes 359; longitude 180 raised by a tenth
  // becomes -179.9.
  Value += bIncrease ? Step : -Step;
  if (Value > Max) Value -= 2.0f * PI;
  if (Value < Min) Value += 2.0f * PI;
  return Value;
}

}  // namespace

// ---------------------------------------------------------------------------
// The data sources
// ---------------------------------------------------------------------------
tScreenEpisodeLocator::tEpisodeLocDS::tEpisodeLocDS(const char* pName, bool bRegister) : tMLDS(pName, bRegister) {
  typedef tQFVars::tVar tV;
  // No count is passed, so the TYPE_INVALID entry has to stay last to end the list.
  static const tQFVars::tVarCreationItem s_Vars[] = {{tV::TYPE_CONSTPSTRING, "IconImage", ID_IIMG, 0},
                                                     {tV::TYPE_MATRIX44, "PosMatrix", ID_PMAT, 0},
                                                     {tV::TYPE_INVALID, nullptr, 0, 0}};
  CreateVarsFromList(s_Vars);
  SetString(Id(ID_IIMG), s_IconImage);
}

int32_t tScreenEpisodeLocator::tEpisodeLocDS::GetNumIndices(int32_t) {
  // Asked of the globe at each call, so the row count follows the pins visible at that moment.
  return tGlobeMgr::Instance()->GetNumVisiblePoints();
}

void tScreenEpisodeLocator::tEpisodeLocDS::SetIndex(int32_t Index, tMLTableR*) {
  tGlobeMgr* pGlobe = tGlobeMgr::Instance();
  const char* pIcon = pGlobe->GetEpisodeIcon(Index);
  // A missing icon becomes an empty text; otherwise the previous row's icon would remain in the
  // shared buffer.
  QFFont_EncodeStringNCopy(s_IconImage, pIcon ? pIcon : "", ICON_SIZE);
  SetString(Id(ID_IIMG), s_IconImage);
  msmatrix m;
  // Cleared first so that the row never receives leftover stack contents, whatever the globe
  // writes.
  std::memset(&m, 0, sizeof(m));
  pGlobe->SetEpisodeMatrix(Index, &m);
  SetMSMatrix(Id(ID_PMAT), &m);
}

tScreenEpisodeLocator::tGlobeTextDS::tGlobeTextDS(const char* pName, bool bRegister) : tMLDS(pName, bRegister) {
  typedef tQFVars::tVar tV;
  static const tQFVars::tVarCreationItem s_Vars[] = {
      {tV::TYPE_MATRIX44, "PosMatrix", ID_TPMT, 0},   {tV::TYPE_INTEGER, "TextVisible", ID_TVIS, 0},
      {tV::TYPE_CONSTPSTRING, "GlobeStr", ID_GSTR, 0}, {tV::TYPE_INTEGER, "TextJustify", ID_TJUS, 0},
      {tV::TYPE_INVALID, nullptr, 0, 0}};
  CreateVarsFromList(s_Vars);
  SetString(Id(ID_GSTR), s_GlobeString);
}

int32_t tScreenEpisodeLocator::tGlobeTextDS::GetNumIndices(int32_t) {
  return tGlobeMgr::Instance()->GetNumGlobeTextStrings();
}

void tScreenEpisodeLocator::tGlobeTextDS::SetIndex(int32_t Index, tMLTableR*) {
  tGlobeMgr* pGlobe = tGlobeMgr::Instance();
  msmatrix m;
  std::memset(&m, 0, sizeof(m));
  pGlobe->SetGlobeTextStringMatrix(Index, &m);
  SetMSMatrix(Id(ID_TPMT), &m);
  // The variable is inverted against the query: 0 for a visible label, 1 for one that is not.
  SetInteger(Id(ID_TVIS), pGlobe->IsTextVisible(Index) ? 0 : 1);
  // The key's text from the front end's table; the table's result is
  // shared, so it is copied before anything else looks a text up.
  const char* pKey = pGlobe->GetGlobeTextString(Index);
  tQFText* pText = tMain::GetMainText();
  // Without a text table the key itself is shown, and a null key ends up as an empty text.
  const char* pLooked = pText && pKey ? pText->MessageToString(pKey) : pKey;
  char Looked[GLOBE_STRING_SIZE];
  // The cut comes before the form is chosen, so the marker and both forms of a temperature label
  // share this one buffer size.
  QFFont_EncodeStringNCopy(Looked, pLooked ? pLooked : "", GLOBE_STRING_SIZE);
  GetGlobeString(Looked, s_GlobeString);
  SetString(Id(ID_GSTR), s_GlobeString);
  const tGlobeString* pLabel = pGlobe->GetGlobeString(Index);
  // An index without a label falls back to left justification.
  SetInteger(Id(ID_TJUS), pLabel ? pLabel->GetJustify() : tGlobeString::TEXT_JUSTIFY_LEFT);
}

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------
void tScreenEpisodeLocator::InitialisePreLoad() {
  // A second pre-load finds everything made.
  if (m_pTextEditorDS) return;
  m_pEpisodeDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tEpisodeLocDS(EPISODE_DS_PATH, true);
  m_pGlobeTextDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tGlobeTextDS(GLOBE_TEXT_DS_PATH, true);
  // Made last because the guard above tests this pointer: once it is set, the other two sources
  // have been through their creation as well.
  m_pTextEditorDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLDS(TEXT_EDITOR_DS_PATH, true);
  if (!m_pTextEditorDS) return;
  typedef tQFVars::tVar tV;
  static const tQFVars::tVarCreationItem s_Vars[] = {
      {tV::TYPE_INTEGER, "DispEditorBtn", ID_DEBN, 0}, {tV::TYPE_INTEGER, "EditorVisible", ID_EVIS, 0},
      {tV::TYPE_INTEGER, "CurrentTextItem", ID_CTXT, 0}, {tV::TYPE_INTEGER, "TextScale", ID_TXSC, 0},
      {tV::TYPE_INTEGER, "TextLatitude", ID_TXLA, 0},   {tV::TYPE_INTEGER, "TextLongitude", ID_TXLO, 0},
      {tV::TYPE_INTEGER, "TextRotation", ID_TXRO, 0},   {tV::TYPE_INTEGER, "TextMinZoom", ID_TXMI, 0},
      {tV::TYPE_INTEGER, "TextMaxZoom", ID_TXMA, 0},    {tV::TYPE_INTEGER, "TextJustify", ID_TXJU, 0},
      {tV::TYPE_INVALID, nullptr, 0, 0}};
  m_pTextEditorDS->CreateVarsFromList(s_Vars);
}

void tScreenEpisodeLocator::InitialisePreScreenFunctions() {
  tMLBaseControl::CreateFunction(INC_FUNC_PATH, IncFunc);
  tMLBaseControl::CreateFunction(DEC_FUNC_PATH, DecFunc);
}

// Kept only after loading, as the screen has to exist to be found. The editor uses it to request a
// text update and does without it when null.
void tScreenEpisodeLocator::InitialisePostLoad() { m_pScreen = tScreenUtil::FindScreen(SCREEN_PATH); }

// ---------------------------------------------------------------------------
// The label text
// ---------------------------------------------------------------------------
void tScreenEpisodeLocator::GetGlobeString(const char* pText, char* pBuffer) {
  // The unit setting is read at each call, so a changed option takes effect the next time a row is
  // set.
  GetGlobeString(pText, pBuffer, UsingMetricOption('t'));
}

void tScreenEpisodeLocator::GetGlobeString(const char* pText, char* pBuffer, bool bMetric) {
  if (!pText || !pBuffer) return;
  // The output is emptied before the input is read, so the two must not be the same memory; this
  // is why the row code passes a separate copy.
  pBuffer[0] = '\0';
  const size_t MarkerLength = std::strlen(TEMPERATURE_MARKER);
  // The marker counts only at the text's start.
  if (std::strncmp(pText, TEMPERATURE_MARKER, MarkerLength) != 0) {
    QFFont_EncodeStringNCopy(pBuffer, pText, GLOBE_STRING_SIZE);
    return;
  }
  // With "#t;20°C;68°F" the first form runs from the 2 to the semicolon, giving "20°C" for metric
  // units.
  const char* pForm = pText + MarkerLength;
  const char* pEnd = FormEnd(pForm);
  // The second form for imperial units; a label with one form shows it
  // either way.
  if (!bMetric && *pEnd) {
    // Separators are one byte long, so the second form starts right after: "68°F" in the same
    // example. A text ending in its separator, such as "#t;20°C;", gives an empty label for
    // imperial units.
    pForm = pEnd + 1;
    pEnd = FormEnd(pForm);
  }
  CopyForm(pBuffer, pForm, pEnd);
}

// ---------------------------------------------------------------------------
// The editor
// ---------------------------------------------------------------------------
void tScreenEpisodeLocator::InitTextEditor() {
  // Reset even when there is no editor source, since stepping uses the index regardless of it.
  m_nCurrentTextString = 0;
  if (!m_pTextEditorDS) return;
  m_pTextEditorDS->SetInteger(Id(ID_EVIS), 0);
  m_pTextEditorDS->SetInteger(Id(ID_DEBN), 0);
}

void tScreenEpisodeLocator::UpdateTextEditor() {
  // Only the display depends on this flag; stepping a field still changes the label while the
  // editor is hidden.
  if (!m_pTextEditorDS || m_pTextEditorDS->GetInteger(Id(ID_EVIS)) == 0) return;
  const tGlobeString* pLabel = CurrentLabel();
  // With no current label the variables keep their last values.
  if (!pLabel) return;
  tMLDS* pDS = m_pTextEditorDS;
  pDS->SetInteger(Id(ID_CTXT), m_nCurrentTextString);
  pDS->SetInteger(Id(ID_TXSC), Truncated(pLabel->GetScale() * 100.0f));
  pDS->SetInteger(Id(ID_TXLA), Truncated(pLabel->GetLatitude() * RADIANS_TO_DEGREES));
  pDS->SetInteger(Id(ID_TXLO), Truncated(pLabel->GetLongitude() * RADIANS_TO_DEGREES));
  pDS->SetInteger(Id(ID_TXRO), Truncated(pLabel->GetRotation() * RADIANS_TO_DEGREES));
  pDS->SetInteger(Id(ID_TXMI), pLabel->GetMinZoom());
  pDS->SetInteger(Id(ID_TXMA), pLabel->GetMaxZoom());
  pDS->SetInteger(Id(ID_TXJU), pLabel->GetJustify());
  if (m_pScreen) m_pScreen->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
}

void tScreenEpisodeLocator::StepField(int32_t Field, bool bIncrease) {
  tGlobeMgr* pGlobe = tGlobeMgr::Instance();
  // May be null, for instance on an overlay without labels. The label field works without it; the
  // other fields check it before use.
  tGlobeString* pLabel = CurrentLabel();
  switch (Field) {
    case EDIT_LABEL: {
      const int32_t Count = pGlobe->GetNumGlobeTextStrings();
      const int32_t Next = m_nCurrentTextString + (bIncrease ? 1 : -1);
      // Stepping stops at the ends instead of wrapping: with three labels, a step up from index 2
      // is refused and the globe is not moved. With none, nothing passes.
      if (Next >= 0 && Next < Count) {
        m_nCurrentTextString = Next;
        pGlobe->GoToGlobeString(Next);
      }
      break;
    }
    case EDIT_SCALE:
      if (pLabel) pLabel->SetScale(Bounded(pLabel->GetScale(), SCALE_STEP, 0.0f, 1.0f, bIncrease));
      break;
    case EDIT_LATITUDE:
      if (pLabel) pLabel->SetLatitude(Bounded(pLabel->GetLatitude(), TENTH_DEGREE, -MAX_LATITUDE, MAX_LATITUDE, bIncrease));
      break;
    case EDIT_LONGITUDE:
      // Longitude wraps so that stepping can go round the globe, whereas latitude stops at its
      // limits.
      if (pLabel) pLabel->SetLongitude(Wrapped(pLabel->GetLongitude(), TENTH_DEGREE, -PI, PI, bIncrease));
      break;
    case EDIT_ROTATION:
      if (pLabel) pLabel->SetRotation(Wrapped(pLabel->GetRotation(), ONE_DEGREE, 0.0f, 2.0f * PI, bIncrease));
      break;
    case EDIT_MIN_ZOOM:
      if (pLabel) pLabel->SetMinZoom(Bounded(pLabel->GetMinZoom(), 1, 0, MAX_ZOOM, bIncrease));
      break;
    case EDIT_MAX_ZOOM:
      if (pLabel) pLabel->SetMaxZoom(Bounded(pLabel->GetMaxZoom(), 1, 0, MAX_ZOOM, bIncrease));
      break;
    case EDIT_JUSTIFY:
      // The type is given explicitly because the justification is an enumeration and the limit an
      // integer, so the template could not deduce one type from both.
      if (pLabel)
        pLabel->SetJustify(static_cast<tGlobeString::tTextJustification>(
            Bounded<int32_t>(pLabel->GetJustify(), 1, 0, MAX_JUSTIFY, bIncrease)));
      break;
    default:
      // Outside the fields nothing changes.
      break;
  }
  // Fetches the label again instead of using the pointer above, which still refers to the old
  // label after a change of index.
  UpdateTextEditor();
}

void tScreenEpisodeLocator::IncFunc(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t, void*) {
  // Other actions sent to the control are ignored. The field comes from the control's own
  // parameter, so one function serves all the editor's increase buttons.
  if (Action == ACTION_MAINACTION && pCtrl) StepField(pCtrl->GetSelectFnParam(), true);
}

void tScreenEpisodeLocator::DecFunc(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t, void*) {
  // The counterpart for stepping down, with the same parameter values.
  if (Action == ACTION_MAINACTION && pCtrl) StepField(pCtrl->GetSelectFnParam(), false);
}
