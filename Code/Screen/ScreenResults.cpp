/*
 * Publishes the results screen's texts, bar colour, medal and video as variables of one data
 * source, and routes the screen's events and retry button to handlers. The start-up stages fill
 * the shared static pointers: first the data source, then the retry function, then the screen with
 * its leave function. The setters write through these pointers and skip the write while the one
 * they need is null, so a value set before its stage does not reach the screen.
 */
#include "Screen/ScreenResults.h"

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFDebug/QFDebugPointer.h"
#include "QFFont/QFFontEncoding.h"
#include "Quiz/QuizEngine.h"
#include "Screen/ScreenEpisode.h"
#include "Screen/ScreenUtil.h"
#include "XQMem/XQMem.h"

tMLDS* tScreenResults::s_pDS = nullptr;
tMLScreen* tScreenResults::s_pScreen = nullptr;
// Null until InitialisePostLoad finds the screen; SetLeaveFn does nothing before that.
tMLScreenEventFunc* tScreenResults::m_pLeaveFn = nullptr;
tMLSelectFunc* tScreenResults::m_pRetryFn = nullptr;
// These buffers are static because the data source's variables point into them for as long as the
// screen can show them.
char tScreenResults::s_Title[TEXT_SIZE] = {};
char tScreenResults::s_Header[TEXT_SIZE] = {};
char tScreenResults::s_NewValueLabel[TEXT_SIZE] = {};
char tScreenResults::s_NewValue[TEXT_SIZE] = {};
char tScreenResults::s_PrevValueLabel[TEXT_SIZE] = {};
char tScreenResults::s_PrevValue[TEXT_SIZE] = {};

namespace {
int32_t Id(uint32_t FourCC) { return static_cast<int32_t>(FourCC); }

// A text to read: reported and taken as "" when it is not a valid pointer.
const char* CheckedText(const char* pValue) {
  QFASSERT_POINTER(pValue);
  // A bad pointer becomes "", so the setters blank the old text instead of keeping it.
  return QFDebug_IsValidPointer(pValue) ? pValue : "";
}
}  // namespace

void tScreenResults::InitialisePreLoad() {
  // A repeated call keeps the existing data source and its current values.
  if (s_pDS) return;
  s_pDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLDS(DS_PATH, true);
  if (!s_pDS) return;
  typedef tQFVars::tVar tV;
  // The TYPE_INVALID row ends the list, so a new variable's row goes above it.
  static const tQFVars::tVarCreationItem s_Vars[] = {
      {tV::TYPE_CONSTPSTRING, "ResultString", ID_REST, 0},
      {tV::TYPE_CONSTPSTRING, "TitleString", ID_RTTL, 0},
      {tV::TYPE_CONSTPSTRING, "HeaderString", ID_RHDR, 0},
      {tV::TYPE_CONSTPSTRING, "NewValueLabelString", ID_RNVL, 0},
      {tV::TYPE_CONSTPSTRING, "NewValueString", ID_RNVS, 0},
      {tV::TYPE_CONSTPSTRING, "PrevValueLabelString", ID_RPVL, 0},
      {tV::TYPE_CONSTPSTRING, "PrevValueString", ID_RPVS, 0},
      {tV::TYPE_INTEGER, "BarColour", ID_BCOL, 0},
      {tV::TYPE_CONSTPSTRING, "Video", ID_VDEO, 0},
      {tV::TYPE_CONSTPSTRING, "Medal", ID_MEDA, 0},
      {tV::TYPE_INVALID, nullptr, 0, 0}};
  s_pDS->CreateVarsFromList(s_Vars);
  s_pDS->SetString(Id(ID_REST), "Result");
  s_pDS->SetString(Id(ID_RTTL), "Title");
  s_pDS->SetString(Id(ID_RHDR), "Header");
  s_pDS->SetString(Id(ID_RNVL), "New value label");
  s_pDS->SetString(Id(ID_RNVS), "New value");
  s_pDS->SetString(Id(ID_RPVL), "Prev Value Label");
  s_pDS->SetString(Id(ID_RPVS), "Prev Value");
  s_pDS->SetInteger(Id(ID_BCOL), 0xFFFF);
}

void tScreenResults::InitialisePreScreenFunctions() {
  tMLBaseControl::CreateFunction("//menulib/ResultScreenClick", ButtonClicked);
  // Kept, unlike the click function above, because SetRetryFn later swaps the handler inside it.
  m_pRetryFn = tMLBaseControl::CreateFunction("//menulib/ResultScreenRetry", RetryClicked);
  tScreenUtil::CreatePictureRenderFn(MEDAL_RENDER_PATH);
}

void tScreenResults::InitialisePostLoad() {
  s_pScreen = tScreenUtil::FindScreen(SCREEN_PATH);
  // Without the screen no medal package is held and no event is registered.
  if (!s_pScreen) return;
  // The medals, which only 'Meda' names.
  tScreenUtil::HoldPackage(MEDAL_PACKAGE, MEDAL_GROUP);
  m_pLeaveFn = s_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_CLOSESCREEN, OnLeave);
  s_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_GAINFOCUS, OnGainFocus);
  s_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_LOSEFOCUS, OnLoseFocus);
}

void tScreenResults::SetCopied(uint32_t ID, char* pBuffer, const char* pMessage) {
  // The buffer is filled even when there is no data source; only the variable is skipped then.
  QFFont_EncodeStringNCopy(pBuffer, CheckedText(pMessage), TEXT_SIZE);
  if (s_pDS) s_pDS->SetString(Id(ID), pBuffer);
}

void tScreenResults::SetTitleMessage(const char* pMessage, uint32_t Colour) {
  SetCopied(ID_RTTL, s_Title, pMessage);
  if (s_pDS) s_pDS->SetInteger(Id(ID_BCOL), static_cast<int32_t>(Colour));
}
void tScreenResults::SetHeaderMessage(const char* pMessage) { SetCopied(ID_RHDR, s_Header, pMessage); }
void tScreenResults::SetNewValueLabelMessage(const char* pMessage) { SetCopied(ID_RNVL, s_NewValueLabel, pMessage); }
void tScreenResults::SetNewValueMessage(const char* pMessage) { SetCopied(ID_RNVS, s_NewValue, pMessage); }
void tScreenResults::SetPrevValueLabelMessage(const char* pMessage) { SetCopied(ID_RPVL, s_PrevValueLabel, pMessage); }
void tScreenResults::SetPrevValueMessage(const char* pMessage) { SetCopied(ID_RPVS, s_PrevValue, pMessage); }

void tScreenResults::SetResultMessage(const char* pMessage) {
  const char* pText = CheckedText(pMessage);
  if (s_pDS) s_pDS->SetString(Id(ID_REST), pText);
}

void tScreenResults::SetVideoPath(const char* pPath) {
  const char* pText = CheckedText(pPath);
  if (s_pDS) s_pDS->SetString(Id(ID_VDEO), pText);
}

void tScreenResults::SetScore(int32_t Score) {
  // A score of 0 still asks for a medal; -1 stores "", which clears the medal of an earlier
  // showing.
  if (s_pDS) s_pDS->SetString(Id(ID_MEDA), Score >= 0 ? tScreenEpisode::GetMedal(Score) : "");
}

void tScreenResults::SetLeaveFn(tLeaveFn Fn, void* pData) {
  if (!m_pLeaveFn) return;
  // A null Fn restores OnLeave and also drops pData, so the default handler is not left with a
  // former caller's data.
  m_pLeaveFn->SetFn(Fn ? Fn : OnLeave);
  m_pLeaveFn->SetData(Fn ? pData : nullptr);
}

void tScreenResults::SetRetryFn(tRetryFn Fn, void* pData) {
  if (!m_pRetryFn) return;
  m_pRetryFn->SetFn(Fn ? Fn : RetryClicked);
  m_pRetryFn->SetData(Fn ? pData : nullptr);
}

// Call this before SetResultMessage and SetLeaveFn, since it overwrites both. The retry function,
// medal and other texts keep their last values.
void tScreenResults::Init() {
  SetResultMessage(DEFAULT_RESULT);
  SetLeaveFn(nullptr, nullptr);
}

void tScreenResults::GoTo() { tMenuLib::GoTo(SCREEN_PATH, 0, false); }

void tScreenResults::ButtonClicked(tMLBaseControl*, tMLBaseControl*, tAction, int32_t, void*) {}
void tScreenResults::RetryClicked(tMLBaseControl*, tMLBaseControl*, tAction, int32_t, void*) {}

void* tScreenResults::OnLeave(tMLScreen*, int32_t, void*, void*, void*) { return tScreenUtil::CloseAnswer(); }

void* tScreenResults::OnGainFocus(tMLScreen*, int32_t, void*, void*, void*) {
  tQuizEngine* pEngine = tQuizEngine::Instance();
  // Undoes the pause OnLoseFocus makes for the options screen; with no quiz running the engine is
  // left alone.
  if (pEngine->isQuizRunning()) pEngine->PauseQuiz(false);
  return nullptr;
}

void* tScreenResults::OnLoseFocus(tMLScreen*, int32_t, void*, void*, void*) {
  // Pauses only when the options screen comes next; a change to another screen leaves the quiz's
  // pause state as it is.
  if (tScreenUtil::IsOptionsScreen(tMLHistory::GetChangeScreenTo())) tQuizEngine::Instance()->PauseQuiz(true);
  return nullptr;
}
