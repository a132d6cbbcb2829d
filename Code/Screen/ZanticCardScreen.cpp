/*
 * Feeds the card game's tables and screen variables from the game manager, and hands the players'
 * picks back to it. Four row data sources are filled by SetIndex one row at a time, so their
 * variables hold the row filled last; the fifth holds screen-wide values such as prompts, round
 * digits and hint icons. The Display functions write the fifth through SetInt and SetText, which
 * do nothing until InitialisePreLoad has made it. InitScreenDS decides whether there is a round
 * count to show, and the later round functions obey its flag.
 */
#include "Screen/ZanticCardScreen.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLTable.h"
#include "QF2D/QF2DTypes.h"
#include "QFAsset/QFFourCC.h"
#include "QFAsset/QFVars.h"
#include "QFDebug/QFDebug.h"
#include "QFMaths/QFMatrix.h"
#include "Screen/ScreenUtil.h"
#include "XQMem/XQMem.h"
#include "Zantic/ZanticAnimControl.h"
#include "Zantic/ZanticMenu.h"
#include "Zantic/ZanticMgr.h"

tZanticCardScreen::tZanticCardFrontDS* tZanticCardScreen::m_pFrontCardDS = nullptr;
tZanticCardScreen::tZanticCardBackDS* tZanticCardScreen::m_pBackCardDS = nullptr;
tZanticCardScreen::tZanticLeftBoxDS* tZanticCardScreen::m_pLeftBoxDS = nullptr;
tZanticCardScreen::tZanticRightBoxDS* tZanticCardScreen::m_pRightBoxDS = nullptr;
// Made last in InitialisePreLoad, which also uses it as the sign that all five data sources exist.
tZanticCardScreen::tZanticScreenDS* tZanticCardScreen::m_pZanticScreenDS = nullptr;
// Set by InitScreenDS when the game has a round count. While it is false, UpdateRoundNumber,
// HideRoundNumbers and DisplaySuddenDeath return without changing anything.
bool tZanticCardScreen::m_bDisplayRoundsLeft = false;
bool tZanticCardScreen::m_bDisplayWinningDeck = false;
// Mirrors the ShowPlayerIcon variables, so that adding an icon twice or removing one that is not
// shown has no effect.
bool tZanticCardScreen::m_bDisplayingIcons[tZanticCardScreen::NUM_PLAYERS] = {};
// The icon variables keep pointers into these buffers, so the text has to live in static storage
// and not in a local.
char tZanticCardScreen::m_szPlayerIcons[tZanticCardScreen::NUM_PLAYERS][tZanticCardScreen::ICON_SIZE] = {};

// Optional hook that receives the text of each traced call; while it is null, Trace returns before
// formatting.
tZanticCardScreen::tCallTrace tZanticCardScreen::s_pCallTrace = nullptr;

namespace {

typedef tQFVars::tVar tV;

void Trace(const char* pFormat, ...) {
  if (!tZanticCardScreen::s_pCallTrace) return;
  // Longer texts are cut to 63 characters and a terminator. The buffer is local, so a hook that
  // wants to keep the text must copy it.
  char Call[64];
  va_list Args;
  va_start(Args, pFormat);
  std::vsnprintf(Call, sizeof(Call), pFormat, Args);
  va_end(Args);
  tZanticCardScreen::s_pCallTrace(Call);
}
typedef tZanticAnimControl tAnims;

// The data source setters take signed IDs while the tags are unsigned, hence the cast in one
// place.
constexpr int32_t Id(uint32_t FourCC) { return static_cast<int32_t>(FourCC); }

// The card-front variables.
constexpr int32_t ID_FPMT = Id(QFAsset_FourCC("FPmt"));
constexpr int32_t ID_CTIT = Id(QFAsset_FourCC("CTit"));
// Indexed by stat, 0 to 3, in step with the number and checked arrays below, so one loop counter
// addresses the same stat in all three.
constexpr int32_t ID_STAT_TEXT[4] = {Id(QFAsset_FourCC("SOnt")), Id(QFAsset_FourCC("STwt")),
                                     Id(QFAsset_FourCC("STht")), Id(QFAsset_FourCC("SFot"))};
constexpr int32_t ID_STAT_NUM[4] = {Id(QFAsset_FourCC("SOnn")), Id(QFAsset_FourCC("STwn")),
                                    Id(QFAsset_FourCC("SThn")), Id(QFAsset_FourCC("SFon"))};
constexpr int32_t ID_IMPA = Id(QFAsset_FourCC("IMpa"));
constexpr int32_t ID_IREC = Id(QFAsset_FourCC("IRec"));
// Belongs to the variable named "Disabled", so its sense is the reverse of the tag: 1 switches the
// card off and 0 makes it selectable.
constexpr int32_t ID_ENAB = Id(QFAsset_FourCC("Enab"));
constexpr int32_t ID_STAT_CHECKED[4] = {Id(QFAsset_FourCC("SOnC")), Id(QFAsset_FourCC("STwC")),
                                        Id(QFAsset_FourCC("SThC")), Id(QFAsset_FourCC("SFoC"))};
constexpr int32_t ID_DNUM = Id(QFAsset_FourCC("DNum"));
constexpr int32_t ID_DCLW = Id(QFAsset_FourCC("DClw"));
constexpr int32_t ID_CDIO = Id(QFAsset_FourCC("CDiO"));
constexpr int32_t ID_CDIT = Id(QFAsset_FourCC("CDiT"));
constexpr int32_t ID_CDIH = Id(QFAsset_FourCC("CDiH"));
constexpr int32_t ID_STDI = Id(QFAsset_FourCC("STDi"));
constexpr int32_t ID_INEG = Id(QFAsset_FourCC("INeg"));
constexpr int32_t ID_BNST = Id(QFAsset_FourCC("BnSt"));
// The card-back variables.
constexpr int32_t ID_BPMT = Id(QFAsset_FourCC("BPmt"));
constexpr int32_t ID_BUTT = Id(QFAsset_FourCC("Butt"));
// The box variables.
constexpr int32_t ID_LPMT = Id(QFAsset_FourCC("LPmt"));
constexpr int32_t ID_RPMT = Id(QFAsset_FourCC("RPmt"));
// Shared tag with two types: the box rows declare these digits as strings, the screen data source
// as integers. The setter has to match the data source being written.
constexpr int32_t ID_DIGO = Id(QFAsset_FourCC("DigO"));
constexpr int32_t ID_DIGT = Id(QFAsset_FourCC("DigT"));
// The screen variables.
constexpr int32_t ID_DDIG = Id(QFAsset_FourCC("DDig"));
constexpr int32_t ID_SUDE = Id(QFAsset_FourCC("SuDe"));
constexpr int32_t ID_DTIT = Id(QFAsset_FourCC("DTit"));
constexpr int32_t ID_WPMT = Id(QFAsset_FourCC("WPmt"));
constexpr int32_t ID_DWIN = Id(QFAsset_FourCC("DWin"));
constexpr int32_t ID_CONP = Id(QFAsset_FourCC("ConP"));
constexpr int32_t ID_EGTX = Id(QFAsset_FourCC("EGTx"));
constexpr int32_t ID_ENDP = Id(QFAsset_FourCC("EndP"));
constexpr int32_t ID_DITU = Id(QFAsset_FourCC("DiTu"));
// Indexed by player, in the same order as ID_SHOW_ICON.
constexpr int32_t ID_ICON[4] = {Id(QFAsset_FourCC("POnI")), Id(QFAsset_FourCC("PTwI")), Id(QFAsset_FourCC("PThI")),
                                Id(QFAsset_FourCC("PFoI"))};
constexpr int32_t ID_SHOW_ICON[4] = {Id(QFAsset_FourCC("SPOn")), Id(QFAsset_FourCC("SPTw")),
                                     Id(QFAsset_FourCC("SPTh")), Id(QFAsset_FourCC("SPFo"))};
constexpr int32_t ID_HINT = Id(QFAsset_FourCC("HinT"));
constexpr int32_t ID_DIHI = Id(QFAsset_FourCC("DiHi"));
#if ORBIAN_RELEASE_BUILD
constexpr int32_t ID_DIDI = Id(QFAsset_FourCC("DiDi"));
constexpr int32_t ID_DIIH = Id(QFAsset_FourCC("DiIH"));
#endif
constexpr int32_t ID_DIIN = Id(QFAsset_FourCC("DiIn"));
constexpr int32_t ID_DSPA = Id(QFAsset_FourCC("DSpa"));
constexpr int32_t ID_DICH = Id(QFAsset_FourCC("DIcH"));

// AddPlayerHintIcon indexes this by team colour, so the entries must stay in the order of
// tTeamColour.
const char* const HAND_ICONS[4] = {"{//gui/ingame/frog_hand_red}", "{//gui/ingame/frog_hand_blue}",
                                   "{//gui/ingame/frog_hand_yellow}", "{//gui/ingame/frog_hand_green}"};
// Indexed by the HINT_TEXT value, so a new hint needs its key at the matching place and a wider
// range check in DisplayHints. Entry 0 has no key.
const char* const HINT_KEYS[5] = {nullptr, "zantic_hint_001", "zantic_hint_002", "zantic_hint_003",
                                  "zantic_hint_004"};

tZanticMgr* Mgr() { return tZanticMgr::Instance(); }

tMLDS* ScreenDS() { return tZanticCardScreen::m_pZanticScreenDS; }

void SetInt(int32_t ID, int32_t Value) {
  if (tMLDS* pDS = ScreenDS()) pDS->SetInteger(ID, Value);
}
// Reads as 0 while there is no screen data source, which callers take as "not displayed".
int32_t GetInt(int32_t ID) { return ScreenDS() ? ScreenDS()->GetInteger(ID) : 0; }
// The variables written here keep the pointer they are given, so the text must outlive the call;
// MainText's table does.
void SetText(int32_t ID, const char* pKey) {
  if (tMLDS* pDS = ScreenDS()) pDS->SetString(ID, tScreenUtil::MainText(pKey));
}

// Snaps a control's checked transition to its state, where the control exists.
void SnapControl(const char* pPath) {
  if (tMLBaseControl* pCtrl = tMLBaseControl::Find(pPath, false)) {
    pCtrl->SetCheckedTransition(-1);
    // Gives back the reference that came with the found control.
    pCtrl->DecRef();
  }
}

// The card of a stat or card control: the select parameter of its nearest
// table row with a data source.
int32_t RowParam(tMLBaseControl* pCtrl) {
  // A control outside any data row gives -1, which is not a valid row, so callers that compute a
  // card from the result have to test for it.
  tMLBaseControl* pRow = pCtrl ? pCtrl->FindParentDataStoreRow() : nullptr;
  return pRow ? pRow->GetSelectFnParam() : -1;
}

}  // namespace

// --- The data sources ---

tZanticCardScreen::tZanticCardFrontDS::tZanticCardFrontDS(const char* pName, bool bRegister)
    : tMLDS(pName, bRegister) {
  // The TYPE_INVALID entry ends the list, since no count is passed. Each type here has to agree
  // with the setter that SetIndex uses for that tag.
  static const tQFVars::tVarCreationItem s_Vars[] = {
      {tV::TYPE_MATRIX44, "PosMatrix", QFAsset_FourCC("FPmt"), 0},
      {tV::TYPE_STRING, "CardTitle", QFAsset_FourCC("CTit"), 0},
      {tV::TYPE_STRING, "StatOneText", QFAsset_FourCC("SOnt"), 0},
      {tV::TYPE_STRING, "StatTwoText", QFAsset_FourCC("STwt"), 0},
      {tV::TYPE_STRING, "StatThreeText", QFAsset_FourCC("STht"), 0},
      {tV::TYPE_STRING, "StatFourText", QFAsset_FourCC("SFot"), 0},
      {tV::TYPE_INTEGER, "StatOneNum", QFAsset_FourCC("SOnn"), 0},
      {tV::TYPE_INTEGER, "StatTwoNum", QFAsset_FourCC("STwn"), 0},
      {tV::TYPE_INTEGER, "StatThreeNum", QFAsset_FourCC("SThn"), 0},
      {tV::TYPE_INTEGER, "StatFourNum", QFAsset_FourCC("SFon"), 0},
      {tV::TYPE_STRING, "ImagePath", QFAsset_FourCC("IMpa"), 0},
      {tV::TYPE_QF2DBOX, "ImageRect", QFAsset_FourCC("IRec"), 0},
      {tV::TYPE_INTEGER, "Disabled", QFAsset_FourCC("Enab"), 0},
      {tV::TYPE_INTEGER, "StateOneChecked", QFAsset_FourCC("SOnC"), 0},
      {tV::TYPE_INTEGER, "StateTwoChecked", QFAsset_FourCC("STwC"), 0},
      {tV::TYPE_INTEGER, "StateThreeChecked", QFAsset_FourCC("SThC"), 0},
      {tV::TYPE_INTEGER, "StateFourChecked", QFAsset_FourCC("SFoC"), 0},
      {tV::TYPE_INTEGER, "DisplayNumbers", QFAsset_FourCC("DNum"), 0},
      {tV::TYPE_INTEGER, "DisplayClaws", QFAsset_FourCC("DClw"), 0},
      {tV::TYPE_STRING, "CompareDigit1", QFAsset_FourCC("CDiO"), 0},
      {tV::TYPE_STRING, "CompareDigit2", QFAsset_FourCC("CDiT"), 0},
      {tV::TYPE_STRING, "CompareDigit3", QFAsset_FourCC("CDiH"), 0},
      {tV::TYPE_INTEGER, "ShowThirdDigit", QFAsset_FourCC("STDi"), 0},
      {tV::TYPE_INTEGER, "IsNegative", QFAsset_FourCC("INeg"), 0},
      {tV::TYPE_INTEGER, "ButtonSet", QFAsset_FourCC("BnSt"), 0},
      {tV::TYPE_INVALID, nullptr, 0, 0}};
  CreateVarsFromList(s_Vars);
}

// Copies one card's state into variables that all rows share. Without a running game nothing is
// written; an empty slot gets blank values; otherwise the card's texts, numbers, comparison digits
// and flags are set. A value added to the filled path usually needs a blank counterpart in the
// empty one, or it carries over from another row.
void tZanticCardScreen::tZanticCardFrontDS::SetIndex(int32_t Index, tMLTableR* pRowCtrl) {
  tZanticMgr* pMgr = Mgr();
  msmatrix Matrix;
  if (!pMgr->IsGameRunning()) return;
  if (!pMgr->GetCardMatrix(Index, &Matrix, true)) {
    // An empty slot (a deck down to one card has no second card): the row
    // would otherwise show the card of the row filled before it.  The scale
    // writes three rows only: the fourth is the identity's.
    Matrix = *QFMatrix_GetUnity();
    // A scale of zero collapses the card to a point, so the row draws nothing visible.
    QFMatrix_CreateIS(&Matrix, 0.0f, 0.0f, 0.0f);
    SetMSMatrix(ID_FPMT, &Matrix);
    SetString(ID_CTIT, "");
    for (int32_t n = 0; n < 4; ++n) {
      SetString(ID_STAT_TEXT[n], "");
      SetInteger(ID_STAT_NUM[n], 0);
      SetInteger(ID_STAT_CHECKED[n], 0);
    }
    SetString(ID_IMPA, "");
    SetInteger(ID_DNUM, 0);
    SetInteger(ID_DCLW, 0);
    // 1 means disabled: an empty slot must not be selectable.
    SetInteger(ID_ENAB, 1);
    return;
  }
  const bool bChanged = pMgr->HasCardNumChanged(Index);
  SetMSMatrix(ID_FPMT, &Matrix);
  SetString(ID_CTIT, pMgr->GetCardTitle(Index, true));
  for (int32_t n = 0; n < 4; ++n) {
    SetString(ID_STAT_TEXT[n], pMgr->GetStatText(Index, n));
    SetInteger(ID_STAT_NUM[n], pMgr->GetStatNum(Index, n));
  }
  SetString(ID_IMPA, pMgr->GetCardImage(Index, true));
  // Starts as the full image, from corner 0,0 to corner 1,1, in case the manager leaves part of it
  // unset.
  tQF2DBox Box = {{0.0f, 0.0f}, {1.0f, 1.0f}};
  if (pMgr->GetCardImageRect(Index, &Box)) SetQF2DBox(ID_IREC, &Box);
  SetInteger(ID_BNST, pMgr->AreButtonsReversed() ? 1 : 0);
  if (pMgr->GetIsCardBeingCompared(Index)) {
    SetInteger(ID_DNUM, 1);
    SetString(ID_CDIO, pMgr->GetCompareDigit(Index, 1));
    SetString(ID_CDIT, pMgr->GetCompareDigit(Index, 2));
    // With fewer than three digits the third is hidden by its flag, and its text is not fetched.
    if (pMgr->DisplayDigits(Index) < 3) {
      SetInteger(ID_STDI, 0);
    } else {
      SetInteger(ID_STDI, 1);
      SetString(ID_CDIH, pMgr->GetCompareDigit(Index, 3));
    }
    SetInteger(ID_INEG, pMgr->IsCompareNumNegative(Index) ? 1 : 0);
    const int32_t Stat = pMgr->GetCompareStat();
    // Marks the compared stat and clears the other three in the same pass: stat 2 gives 0, 0, 1,
    // 0.
    for (int32_t n = 0; n < 4; ++n) SetInteger(ID_STAT_CHECKED[n], Stat == n ? 1 : 0);
  } else {
    SetInteger(ID_DNUM, 0);
    // Clears marks that a compared card in another row may have left in the shared variables.
    for (int32_t n = 0; n < 4; ++n) SetInteger(ID_STAT_CHECKED[n], 0);
  }
  SetInteger(ID_DCLW, pMgr->GetIsCardEliminated(Index) ? 1 : 0);
  // Done after the checked values are written, so a row that has just taken on a different card
  // jumps to its state and does not animate from the previous card's.
  if (bChanged && pRowCtrl) pRowCtrl->SetCheckedTransition(-1);
  SetInteger(ID_ENAB, pMgr->IsActive(Index, tAnims::FRONT) ? 0 : 1);
}

// The back table returns the same count, which the reversed row numbering of the backs depends on.
int32_t tZanticCardScreen::tZanticCardFrontDS::GetNumIndices(int32_t) { return Mgr()->GetNumCardsOnView(); }

tZanticCardScreen::tZanticCardBackDS::tZanticCardBackDS(const char* pName, bool bRegister) : tMLDS(pName, bRegister) {
  static const tQFVars::tVarCreationItem s_Vars[] = {
      {tV::TYPE_MATRIX44, "PosMatrix", QFAsset_FourCC("BPmt"), 0},
      {tV::TYPE_STRING, "CardTitle", QFAsset_FourCC("CTit"), 0},
      {tV::TYPE_STRING, "ImagePath", QFAsset_FourCC("IMpa"), 0},
      {tV::TYPE_INTEGER, "Disabled", QFAsset_FourCC("Enab"), 0},
      {tV::TYPE_INTEGER, "Button", QFAsset_FourCC("Butt"), 0},
      {tV::TYPE_INVALID, nullptr, 0, 0}};
  CreateVarsFromList(s_Vars);
}

// Fills one card back. The row number is mirrored to find the card: with five cards on view, row 0
// shows card 4 and row 4 shows card 0. CardSelected repeats this sum to turn a pressed row into a
// card, so the two must change together.
void tZanticCardScreen::tZanticCardBackDS::SetIndex(int32_t Index, tMLTableR*) {
  tZanticMgr* pMgr = Mgr();
  // The back rows run in reverse order.
  const int32_t Card = pMgr->GetNumCardsOnView() - (Index + 1);
  msmatrix Matrix;
  if (!pMgr->IsGameRunning()) return;
  if (!pMgr->GetCardMatrix(Card, &Matrix, false)) {
    // An empty slot shows nothing and picks nothing.
    Matrix = *QFMatrix_GetUnity();
    QFMatrix_CreateIS(&Matrix, 0.0f, 0.0f, 0.0f);
    SetMSMatrix(ID_BPMT, &Matrix);
    SetString(ID_CTIT, "");
    SetString(ID_IMPA, "");
    SetInteger(ID_ENAB, 1);
    return;
  }
  SetMSMatrix(ID_BPMT, &Matrix);
  SetString(ID_CTIT, pMgr->GetCardTitle(Card, false));
  SetString(ID_IMPA, pMgr->GetCardImage(Card, false));
  // Activity is asked for the back face here and for the front face in the front data source, so
  // one card can be selectable on one side and not on the other.
  if (pMgr->IsActive(Card, tAnims::BACK)) {
    SetInteger(ID_ENAB, 0);
    SetInteger(ID_BUTT, pMgr->GetCardButton(Card));
  } else {
    SetInteger(ID_ENAB, 1);
  }
}

int32_t tZanticCardScreen::tZanticCardBackDS::GetNumIndices(int32_t) { return Mgr()->GetNumCardsOnView(); }

namespace {

// Hands out one of two static lists, which stay valid after the return. They differ in the tag of
// the position matrix; the digit tags are the same.
void BoxVars(const tQFVars::tVarCreationItem*& rpList, bool bLeft) {
  static const tQFVars::tVarCreationItem s_Left[] = {
      {tV::TYPE_MATRIX44, "PosMatrix", QFAsset_FourCC("LPmt"), 0},
      {tV::TYPE_STRING, "Digit1", QFAsset_FourCC("DigO"), 0},
      {tV::TYPE_STRING, "Digit2", QFAsset_FourCC("DigT"), 0},
      {tV::TYPE_INVALID, nullptr, 0, 0}};
  static const tQFVars::tVarCreationItem s_Right[] = {
      {tV::TYPE_MATRIX44, "PosMatrix", QFAsset_FourCC("RPmt"), 0},
      {tV::TYPE_STRING, "Digit1", QFAsset_FourCC("DigO"), 0},
      {tV::TYPE_STRING, "Digit2", QFAsset_FourCC("DigT"), 0},
      {tV::TYPE_INVALID, nullptr, 0, 0}};
  rpList = bLeft ? s_Left : s_Right;
}

// Serves both box tables. bLeft has to agree with the data source passed in, because LPmt is
// declared on the left one and RPmt on the right one.
void FillBoxRow(tMLDS* pDS, int32_t Index, bool bLeft) {
  tZanticMgr* pMgr = Mgr();
  msmatrix Matrix;
  if (pMgr->IsGameRunning() && pMgr->GetBoxMatrix(Index, &Matrix, bLeft))
    pDS->SetMSMatrix(bLeft ? ID_LPMT : ID_RPMT, &Matrix);
  if (pMgr->UpdateBoxDigits(Index, bLeft)) {
    // A null digit is skipped and not passed to SetString, so the variable keeps its text.
    if (const char* pDigit = pMgr->GetBoxDigit(Index, bLeft, 1)) pDS->SetString(ID_DIGO, pDigit);
    if (const char* pDigit = pMgr->GetBoxDigit(Index, bLeft, 2)) pDS->SetString(ID_DIGT, pDigit);
  }
}

}  // namespace

tZanticCardScreen::tZanticLeftBoxDS::tZanticLeftBoxDS(const char* pName, bool bRegister) : tMLDS(pName, bRegister) {
  const tQFVars::tVarCreationItem* pList = nullptr;
  BoxVars(pList, true);
  CreateVarsFromList(pList);
}

void tZanticCardScreen::tZanticLeftBoxDS::SetIndex(int32_t Index, tMLTableR*) { FillBoxRow(this, Index, true); }

int32_t tZanticCardScreen::tZanticLeftBoxDS::GetNumIndices(int32_t) { return Mgr()->GetNumLeftBoxes(); }

tZanticCardScreen::tZanticRightBoxDS::tZanticRightBoxDS(const char* pName, bool bRegister) : tMLDS(pName, bRegister) {
  const tQFVars::tVarCreationItem* pList = nullptr;
  BoxVars(pList, false);
  CreateVarsFromList(pList);
}

void tZanticCardScreen::tZanticRightBoxDS::SetIndex(int32_t Index, tMLTableR*) { FillBoxRow(this, Index, false); }

int32_t tZanticCardScreen::tZanticRightBoxDS::GetNumIndices(int32_t) { return Mgr()->GetNumRightBoxes(); }

// The screen's texts come from the text table, which lives for the run: the
// variables keep pointers.  The rows' texts may live in a game's packs and
// passes, which the game frees: those variables keep copies.
tZanticCardScreen::tZanticScreenDS::tZanticScreenDS(const char* pName, bool bRegister) : tMLDS(pName, bRegister) {
  // The disclaimer and instruction header entries are compiled under the same condition as their
  // IDs and the code that writes them; the three places have to stay in step.
  static const tQFVars::tVarCreationItem s_Vars[] = {
      {tV::TYPE_INTEGER, "Digit1", QFAsset_FourCC("DigO"), 0},
      {tV::TYPE_INTEGER, "Digit2", QFAsset_FourCC("DigT"), 0},
      {tV::TYPE_INTEGER, "DisplayDigits", QFAsset_FourCC("DDig"), 0},
      {tV::TYPE_INTEGER, "SuddenDeath", QFAsset_FourCC("SuDe"), 0},
      {tV::TYPE_CONSTPSTRING, "DigitTitle", QFAsset_FourCC("DTit"), 0},
      {tV::TYPE_MATRIX44, "WinnerPosMatrix", QFAsset_FourCC("WPmt"), 0},
      {tV::TYPE_INTEGER, "DisplayWinner", QFAsset_FourCC("DWin"), 0},
      {tV::TYPE_INTEGER, "CongratsPrompt", QFAsset_FourCC("ConP"), 0},
      {tV::TYPE_CONSTPSTRING, "EndGameText", QFAsset_FourCC("EGTx"), 0},
      {tV::TYPE_INTEGER, "EndGamePrompt", QFAsset_FourCC("EndP"), 0},
      {tV::TYPE_INTEGER, "DispTurns", QFAsset_FourCC("DiTu"), 0},
      {tV::TYPE_CONSTPSTRING, "Player1Icon", QFAsset_FourCC("POnI"), 0},
      {tV::TYPE_CONSTPSTRING, "Player2Icon", QFAsset_FourCC("PTwI"), 0},
      {tV::TYPE_CONSTPSTRING, "Player3Icon", QFAsset_FourCC("PThI"), 0},
      {tV::TYPE_CONSTPSTRING, "Player4Icon", QFAsset_FourCC("PFoI"), 0},
      {tV::TYPE_INTEGER, "ShowPlayer1Icon", QFAsset_FourCC("SPOn"), 0},
      {tV::TYPE_INTEGER, "ShowPlayer2Icon", QFAsset_FourCC("SPTw"), 0},
      {tV::TYPE_INTEGER, "ShowPlayer3Icon", QFAsset_FourCC("SPTh"), 0},
      {tV::TYPE_INTEGER, "ShowPlayer4Icon", QFAsset_FourCC("SPFo"), 0},
      {tV::TYPE_CONSTPSTRING, "HintText", QFAsset_FourCC("HinT"), 0},
      {tV::TYPE_INTEGER, "DispHints", QFAsset_FourCC("DiHi"), 0},
#if ORBIAN_RELEASE_BUILD
      {tV::TYPE_INTEGER, "DispDisclaimer", QFAsset_FourCC("DiDi"), 0},
#endif
      {tV::TYPE_INTEGER, "DispInstructions", QFAsset_FourCC("DiIn"), 0},
#if ORBIAN_RELEASE_BUILD
      {tV::TYPE_INTEGER, "DispInstructionsHeader", QFAsset_FourCC("DiIH"), 0},
#endif
      {tV::TYPE_INTEGER, "DispSpacer", QFAsset_FourCC("DSpa"), 0},
      {tV::TYPE_INTEGER, "DispIconHolder", QFAsset_FourCC("DIcH"), 0},
      {tV::TYPE_INVALID, nullptr, 0, 0}};
  CreateVarsFromList(s_Vars);
}

// --- Start-up ---

void tZanticCardScreen::InitialisePreScreenFunctions() {
  tMLBaseControl::CreateFunction(STAT_FUNC_PATH, StatSelected);
  tMLBaseControl::CreateFunction(CARD_FUNC_PATH, CardSelected);
}

void tZanticCardScreen::InitialisePreLoad() {
  // A second pre-load finds everything made.
  if (m_pZanticScreenDS) return;
  // The four row data sources come before the screen one tested above, so once that pointer is set
  // the others exist too.
  m_pFrontCardDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tZanticCardFrontDS(FRONT_DS_PATH, true);
  m_pBackCardDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tZanticCardBackDS(BACK_DS_PATH, true);
  m_pLeftBoxDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tZanticLeftBoxDS(LEFT_BOX_DS_PATH, true);
  m_pRightBoxDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tZanticRightBoxDS(RIGHT_BOX_DS_PATH, true);
  m_pZanticScreenDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tZanticScreenDS(SCREEN_DS_PATH, true);
  // Binds each icon variable to its static buffer at once, so it has a valid string to point at
  // before any icon is added.
  for (int32_t Player = 0; Player < NUM_PLAYERS; ++Player)
    m_pZanticScreenDS->SetString(ID_ICON[Player], m_szPlayerIcons[Player]);
}

// --- The select functions ---

void tZanticCardScreen::StatSelected(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t User, void*) {
  if (!pCtrl) return;
  tZanticMgr* pMgr = Mgr();
  // Sent before the control takes focus. On a card that is not this user's, the accept highlight
  // is suppressed; nothing is selected in this branch.
  if (Action == ACTION_PREGAINFOCUS) {
    if (!pMgr->IsUsersCard(User, RowParam(pCtrl))) tMLBaseControl::SetIgnoreAcceptHighlight(true);
    return;
  }
  // A user gets one selection: further presses are dropped until the manager no longer reports one
  // as made.
  if (Action != ACTION_MAINACTION || pMgr->HasPlayerMadeSelection(User)) return;
  if (pMgr->IsPlayerInControl(User)) {
    // The player in control names the stat, taken from the control's own select parameter.
    // Pressing at the wrong moment does nothing and does not fall through to the card choice
    // below.
    if (pMgr->CanCallerSelect()) pMgr->SetStatPlayerSelection(User, pCtrl->GetSelectFnParam());
  } else if (pMgr->CanPlayerSelect()) {
    pMgr->SetCardPlayerSelection(User, pCtrl->GetSelectFnParam());
  }
}

// Handles the card backs, whose rows run opposite to the cards. With five cards on view, row 1
// stands for card 5 - 1 - 1 = 3, both for the highlight and for the pick.
void tZanticCardScreen::CardSelected(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t User, void*) {
  if (!pCtrl) return;
  tZanticMgr* pMgr = Mgr();
  if (Action == ACTION_PREGAINFOCUS) {
    const int32_t Row = RowParam(pCtrl);
    if (!pMgr->IsUsersCard(User, pMgr->GetNumCardsOnView() - Row - 1))
      tMLBaseControl::SetIgnoreAcceptHighlight(true);
    return;
  }
  if (Action != ACTION_MAINACTION || !pMgr->CanPlayerSelect() || pMgr->HasPlayerMadeSelection(User)) return;
  // The card is its row's, as for the highlight: the control that picks it
  // is the card's face inside the row.
  const int32_t Row = RowParam(pCtrl);
  // Without this test a missing row would be computed as a card: with five cards, 5 - (-1) - 1
  // gives 5, one past the last card, 4.
  if (Row < 0) return;
  pMgr->SetCardPlayerSelection(User, pMgr->GetNumCardsOnView() - Row - 1, true);
}

// --- The hint line ---

void tZanticCardScreen::DisplayHints(bool bShow, HINT_TEXT Hint) {
  Trace("DisplayHints %d %d", bShow ? 1 : 0, static_cast<int>(Hint));
  if (bShow) {
    // Records whether the round digits are on display at the moment the hint appears; hiding the
    // hint clears it again.
    tZanticMenu::m_bHiddingTurns = GetInt(ID_DDIG) != 0;
    // Each show starts without player icons, so AddPlayerHintIcon has to be called after
    // DisplayHints(true), not before. Hiding leaves the icons' flags as they are.
    for (int32_t Player = 0; Player < NUM_PLAYERS; ++Player) {
      SetInt(ID_SHOW_ICON[Player], 0);
      m_bDisplayingIcons[Player] = false;
    }
    // Keeps the index inside HINT_KEYS. A hint outside this range still opens the line, but with
    // the text and icon holder it had before.
    if (Hint >= HINT_TEXT_SELECTING_ATTACKER && Hint <= HINT_TEXT_CHOOSE_CARD) {
      SetText(ID_HINT, HINT_KEYS[Hint]);
      // The icon holder is hidden while the attacker is being selected and shown for the other
      // hints.
      SetInt(ID_DICH, Hint == HINT_TEXT_SELECTING_ATTACKER ? 0 : 1);
    }
  } else {
    tZanticMenu::m_bHiddingTurns = false;
  }
  SetInt(ID_DIHI, bShow ? 1 : 0);
  // The manager is asked about the spacer last, and just for the two choosing hints; hiding the
  // line clears the spacer too.
  const bool bSpacer =
      bShow && (Hint == HINT_TEXT_CHOOSE_STAT || Hint == HINT_TEXT_CHOOSE_CARD) && Mgr()->DisplaySpacer();
  SetInt(ID_DSPA, bSpacer ? 1 : 0);
  // Comes after the variables are written, so the control snaps to the hidden state.
  if (!bShow) SnapControl("//menulib/main/zantic/2d_02");
}

void tZanticCardScreen::AddPlayerHintIcon(int32_t Player) {
  Trace("AddPlayerHintIcon %d", static_cast<int>(Player));
  // An icon already on display returns here, so its text is not rewritten and no further screen
  // update is requested.
  if (Player < 0 || Player >= NUM_PLAYERS || m_bDisplayingIcons[Player]) return;
  const tGameSessionTeam::tTeamColour Colour = tAnims::GetColour(Mgr()->GetDeckType(Player));
  // A deck whose colour is outside the team range gets no icon; the test also keeps the index
  // inside HAND_ICONS.
  if (Colour < tGameSessionTeam::Red || Colour >= tGameSessionTeam::tTeamColour_Max) return;
  std::snprintf(m_szPlayerIcons[Player], ICON_SIZE, "%s", HAND_ICONS[Colour]);
  if (tMLDS* pDS = ScreenDS()) pDS->SetString(ID_ICON[Player], m_szPlayerIcons[Player]);
  SetInt(ID_SHOW_ICON[Player], 1);
  m_bDisplayingIcons[Player] = true;
  // The new icon needs a refresh of text and positions; before the menu screen exists there is
  // nothing to refresh.
  if (tZanticMenu::m_pScreen) tZanticMenu::m_pScreen->AddUpdate(tMLScreen::UPDATE_TEXTANDPOSITIONONEFRAME);
}

void tZanticCardScreen::RemovePlayerHintIcon(int32_t Player) {
  Trace("RemovePlayerHintIcon %d", static_cast<int>(Player));
  if (Player < 0 || Player >= NUM_PLAYERS || !m_bDisplayingIcons[Player]) return;
  // Hiding is enough: the icon text stays in its buffer until AddPlayerHintIcon writes it again.
  SetInt(ID_SHOW_ICON[Player], 0);
  m_bDisplayingIcons[Player] = false;
}

// --- Prompts and the round display ---

void tZanticCardScreen::DisplayIntro(bool bShow) {
  Trace("DisplayIntro %d", bShow ? 1 : 0);
#if ORBIAN_RELEASE_BUILD
  // The intro replaces the disclaimer when it opens. Closing the intro does not touch the
  // disclaimer's flag.
  if (bShow) SetInt(ID_DIDI, 0);
  SetInt(ID_DIIH, bShow ? 1 : 0);
#endif
  // DisplayDisclaimer and DisplayEndGamePrompt write this prompt flag too, so the last call wins.
  // When one panel follows another, close the old one before opening the new, or the late close
  // takes the prompt away.
  SetInt(ID_ENDP, bShow ? 1 : 0);
  SetInt(ID_DIIN, bShow ? 1 : 0);
}

#if ORBIAN_RELEASE_BUILD
void tZanticCardScreen::DisplayDisclaimer(bool bShow) {
  if (bShow) {
    // The disclaimer and the instruction header swap places inside the same panel, whose two flags
    // are set below.
    SetInt(ID_DIDI, 1);
    SetInt(ID_DIIH, 0);
  }
  SetInt(ID_ENDP, bShow ? 1 : 0);
  SetInt(ID_DIIN, bShow ? 1 : 0);
}
#endif

void tZanticCardScreen::DisplayEndGamePrompt(bool bShow) {
  Trace("DisplayEndGamePrompt %d", bShow ? 1 : 0);
  // The text is chosen on opening, so the manager must already know the winner; closing leaves it
  // unchanged.
  if (bShow) SetText(ID_EGTX, Mgr()->IsWinnerAI() ? "zantic_lose" : "congratulations_heading");
  SetInt(ID_ENDP, bShow ? 1 : 0);
  SetInt(ID_CONP, bShow ? 1 : 0);
  // Runs opposite to the prompt: the turns display gives way while the prompt is up and returns
  // when it closes.
  SetInt(ID_DITU, bShow ? 0 : 1);
}

void tZanticCardScreen::ResetScreenDS() {
  // Switches off the digits, the winner and both prompts in one go; the turns display is switched
  // back on separately, as its resting value is 1.
  for (int32_t ID : {ID_DDIG, ID_SUDE, ID_DWIN, ID_CONP, ID_ENDP}) SetInt(ID, 0);
  SetInt(ID_DITU, 1);
  SetText(ID_DTIT, "turns_left_title");
  SetInt(ID_DIHI, 0);
  m_bDisplayRoundsLeft = false;
  m_bDisplayWinningDeck = false;
  // The controls are snapped after the variables are reset, so they take the reset state at once
  // and do not play a transition from the last game.
  SnapControl("//menulib/main/zantic/2d_01");
  SnapControl("//menulib/main/zantic/2d_02");
}

void tZanticCardScreen::InitScreenDS() {
  Trace("InitScreenDS");
  // A count of -1 means the game has no round limit to show, so the digits and their title stay
  // off.
  if (Mgr()->GetRoundsLeft() == -1) {
    m_bDisplayRoundsLeft = false;
    SetInt(ID_DDIG, 0);
    SetInt(ID_SUDE, 0);
  } else {
    m_bDisplayRoundsLeft = true;
    SetInt(ID_DDIG, 1);
    // This flag is on during the ordinary count as well as in sudden death; what tells them apart
    // is the title text, set on the next line and replaced by DisplaySuddenDeath.
    SetInt(ID_SUDE, 1);
    SetText(ID_DTIT, "turns_left_title");
  }
  SetInt(ID_DWIN, 0);
  m_bDisplayWinningDeck = false;
  // Has to follow the choice above, because it returns early unless m_bDisplayRoundsLeft is set.
  UpdateRoundNumber();
}

void tZanticCardScreen::UpdateRoundNumber() {
  Trace("UpdateRoundNumber");
  const int32_t Rounds = Mgr()->GetRoundsLeft();
  if (!m_bDisplayRoundsLeft || Rounds == -1) return;
  // Digit1 takes the units and Digit2 the tens: 12 rounds give 2 and 1, and 7 rounds give 7 and 0.
  // Counts above 99 would put more than one digit in the tens.
  SetInt(ID_DIGO, Rounds % 10);
  SetInt(ID_DIGT, Rounds / 10);
}

void tZanticCardScreen::HideRoundNumbers() {
  Trace("HideRoundNumbers");
  if (!m_bDisplayRoundsLeft) return;
  // m_bDisplayRoundsLeft stays true, so the digits are still kept up to date while hidden and
  // DisplaySuddenDeath can still bring the title back.
  SetInt(ID_DDIG, 0);
  SetInt(ID_SUDE, 0);
}

void tZanticCardScreen::DisplaySuddenDeath() {
  Trace("DisplaySuddenDeath");
  if (!m_bDisplayRoundsLeft) return;
  // The digits' own flag is left alone, so after HideRoundNumbers the title appears without a
  // number.
  SetInt(ID_SUDE, 1);
  SetText(ID_DTIT, "sudden_death_title");
}

void tZanticCardScreen::DisplayWinningDeck() {
  Trace("DisplayWinningDeck");
  // Must be set before the position update below, which does nothing while it is false.
  m_bDisplayWinningDeck = true;
  SetInt(ID_DWIN, 1);
  UpdateWinningDeckPosition();
}

// Can be called at any time: it returns unless the winning deck is displayed and a game is
// running. When the manager has no matrix for the box, the deck keeps its last position.
void tZanticCardScreen::UpdateWinningDeckPosition() {
  if (!m_bDisplayWinningDeck || !Mgr()->IsGameRunning()) return;
  msmatrix Matrix;
  if (Mgr()->GetWinningBoxMatrix(&Matrix))
    if (tMLDS* pDS = ScreenDS()) pDS->SetMSMatrix(ID_WPMT, &Matrix);
}
