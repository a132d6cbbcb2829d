/*
 * Lets up to four controllers join coloured teams, shows a frog per team that reacts to who has
 * joined it, and builds the game session from the result. The pre-load step makes the data source,
 * the post-load step registers the screen's handlers and requests the frog animations, and Enter
 * then makes the frogs and resets the players. Menu callbacks end in SelectTeam, which writes the
 * team both to m_Player, for the start check and the session, and to the data source, from which
 * Update works out the frogs' reactions. Leave unhooks and deletes what Enter made.
 */
#include "Screen/ScreenTeamSelect.h"

#include <cstdio>
#include <cstring>

#include "Audio/MascotSound.h"
#include "Audio/SoundManager.h"
#include "Cursor/Cursor.h"
#include "Main/Main.h"
#include "Mascot/Mascot.h"
#include "MenuLib/MLAnim.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAssetGroupKeeper.h"
#include "QFAsset/QFAssetPool.h"
#include "QFCallBack/QFCallBack.h"
#include "QFDebug/QFDebug.h"
#include "QFInput/QFInput.h"
#include "QFMaths/QFMatrix.h"
#include "QFScreen/QFScreen.h"
#include "QFWorld/QFWorld.h"
#include "Quiz/QuizEngine.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenUtil.h"
#include "Session/GameSession.h"
#include "XQMem/XQMem.h"
#include "Zantic/ZanticAnimControl.h"

// Indexed by controller port, not by menu user. The two can differ, so callbacks translate with
// GetCurrentUser first, and m_UserIndex keeps the way back.
tScreenTeamSelect::tPlayer tScreenTeamSelect::m_Player[CONTROLLERS] = {};
tMascot* tScreenTeamSelect::m_pMascots[CONTROLLERS] = {};
char tScreenTeamSelect::m_Profiles[CONTROLLERS][16] = {};
tScreenTeamSelect::tNextScreen tScreenTeamSelect::m_NextScreen = tScreenTeamSelect::QuizScreen;
// One byte per controller, and within it bit Team - 1 for the team joined. Controller 2 in team 3
// gives bit 8 * 2 + 2 = 18. It holds the state of the last Update, which compares against it.
uint32_t tScreenTeamSelect::m_TeamHoverMask = 0;
bool tScreenTeamSelect::m_AllowBigButtonDownToRed[CONTROLLERS] = {};
bool tScreenTeamSelect::m_UsingBigButton = false;
bool tScreenTeamSelect::m_UpdateProfiles = false;
tLMFile* tScreenTeamSelect::m_pFiles = nullptr;
// Atomic because LoadCallback sets it with a release store: a reader that sees true through an
// acquire load also sees what the load wrote before it.
std::atomic<bool> tScreenTeamSelect::m_bLoaded{false};
tMLScreen* tScreenTeamSelect::m_pScreen = nullptr;
tScreenTeamSelect::tScreenTeamSelectDS* tScreenTeamSelect::m_pTeamSelectDS = nullptr;
int32_t tScreenTeamSelect::m_MascotState[CONTROLLERS] = {-1, -1, -1, -1};
int32_t tScreenTeamSelect::m_Croaks = 0;
char tScreenTeamSelect::m_DovrinPath[80] = {};
// A value of 0 or more replaces the port type that the input system reports in IsBigButtonPad; -1
// leaves the real type in force.
int32_t tScreenTeamSelect::m_PortTypeForTest[CONTROLLERS] = {-1, -1, -1, -1};

namespace {

typedef tScreenTeamSelect tTS;

int32_t Id(uint32_t FourCC) { return static_cast<int32_t>(FourCC); }

const char* const s_TeamNames[tTS::TEAMS] = {"noteam", "redteam", "blueteam", "yellowteam", "greenteam"};

// The frogs under their anchors, by team index: position, then the engine's
// integer angles.
const struct {
  float m_X, m_Y, m_Z;
  int32_t m_AX, m_AY, m_AZ;
} s_Placement[tTS::CONTROLLERS] = {
    {-5.0f, 80.0f, 0.0f, 0, 0, 3811},
    {5.0f, 50.0f, 0.0f, 0, 0, 2332},
    {-5.0f, 0.0f, 0.0f, 0, 0, 91},
    {5.0f, 30.0f, 0.0f, 0, 0, 2218},
};

// The big-button pad's team for each port: green, red, blue, yellow.
const int32_t s_BigButtonTeam[tTS::CONTROLLERS] = {4, 1, 2, 3};

// The frogs' placements, worked out once in Enter and read by Update at each frame. The index is
// the team number less one, as for m_pMascots.
msmatrix s_MascotMatrix[tTS::CONTROLLERS];

tMLDS* DS() { return tTS::GetDataSource(); }

void DSSetInt(uint32_t ID, int32_t Value) {
  if (DS()) DS()->SetInteger(Id(ID), Value);
}
// Without a data source this reads as 0, which callers take as no team or not visible.
int32_t DSInt(uint32_t ID) { return DS() ? DS()->GetInteger(Id(ID)) : 0; }

bool IsConnected(int32_t Port) {
  tQFInput* pInput = tQFInput::Get();
  tQFInput::tUser* pUser = pInput ? pInput->GetUser(Port) : nullptr;
  return pUser && pUser->IsInputConnected();
}

void SetRandomHighlights(bool bActive) {
#if ORBIAN_RELEASE_BUILD
  if (tSoundManager* pSM = tSoundManager::GetIfCreated()) pSM->SetRandomHighlightsActive(bActive);
#else
  (void)bActive;
#endif
}

}  // namespace

// ---------------------------------------------------------------------------
// The data source
// ---------------------------------------------------------------------------
tScreenTeamSelect::tScreenTeamSelectDS::tScreenTeamSelectDS(const char* pName, bool bRegister)
    : tMLDS(pName, bRegister), m_pTeamSelect(nullptr), m_pSignInPlayer(nullptr) {
  typedef tQFVars::tVar tV;
  // The TYPE_INVALID row ends the list, so new variables go above it.
  static const tQFVars::tVarCreationItem s_Vars[] = {
      {tV::TYPE_CONSTPSTRING, "Profile1", QFAsset_FourCC("PRO1"), 0},
      {tV::TYPE_CONSTPSTRING, "Profile2", QFAsset_FourCC("PRO2"), 0},
      {tV::TYPE_CONSTPSTRING, "Profile3", QFAsset_FourCC("PRO3"), 0},
      {tV::TYPE_CONSTPSTRING, "Profile4", QFAsset_FourCC("PRO4"), 0},
      {tV::TYPE_INTEGER, "Controller1Dissabled", QFAsset_FourCC("CDi1"), 0},
      {tV::TYPE_INTEGER, "Controller2Dissabled", QFAsset_FourCC("CDi2"), 0},
      {tV::TYPE_INTEGER, "Controller3Dissabled", QFAsset_FourCC("CDi3"), 0},
      {tV::TYPE_INTEGER, "Controller4Dissabled", QFAsset_FourCC("CDi4"), 0},
      {tV::TYPE_INTEGER, "Controller1Team", QFAsset_FourCC("CTe1"), 0},
      {tV::TYPE_INTEGER, "Controller2Team", QFAsset_FourCC("CTe2"), 0},
      {tV::TYPE_INTEGER, "Controller3Team", QFAsset_FourCC("CTe3"), 0},
      {tV::TYPE_INTEGER, "Controller4Team", QFAsset_FourCC("CTe4"), 0},
      {tV::TYPE_INTEGER, "signinvisible", ID_SIVI, 0},
      {tV::TYPE_INTEGER, "SelectVisible", ID_SVIS, 0},
      {tV::TYPE_CONSTPSTRING, "DovrinConnected", ID_DOVR, 0},
      {tV::TYPE_INTEGER, "StartButton", ID_SBUT, 0},
      {tV::TYPE_INVALID, nullptr, 0, 0}};
  CreateVarsFromList(s_Vars);
  m_pTeamSelect = tMLBaseControl::CreateFunction("//func/SelectTeam", SelectTeamFn);
  tMLSelectFunc* pMouseOver = tMLBaseControl::CreateFunction("//MenuLib/Main/teamselect/MouseOverTeam", MouseOverTeam);
  tMLSelectFunc* pStart = tMLBaseControl::CreateFunction("//func/StartGame", StartGame);
  m_pSignInPlayer = tMLBaseControl::CreateFunction("//func/SignInPlayer", SignInPlayer);
  // CreateFunction's result is checked one by one, so a callback that could not be made does not
  // stop the others from getting their data pointer.
  for (tMLSelectFunc* pFn : {m_pTeamSelect, pMouseOver, pStart, m_pSignInPlayer})
    if (pFn) pFn->SetData(this);
}

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------
void tScreenTeamSelect::InitialisePreLoad() {
  // A second pre-load finds everything made.
  if (m_pTeamSelectDS) return;
  m_pTeamSelectDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tScreenTeamSelectDS(DS_PATH, true);
  DSSetInt(ID_SVIS, 0);
  for (int32_t Port = 0; Port < CONTROLLERS; ++Port) {
    DSSetInt(TeamID(Port), 0);
    // The buffer has static storage, so the pointer handed over stays valid for the whole run.
    // Later changes of the text are followed by another SetString.
    m_pTeamSelectDS->SetString(Id(ProfileID(Port)), m_Profiles[Port]);
  }
  // The icon path stays empty until Enter calls UpdateBigButtonController(true).
  m_DovrinPath[0] = '\0';
  m_pTeamSelectDS->SetString(Id(ID_DOVR), m_DovrinPath);
  DSSetInt(ID_SBUT, 1);
}

void tScreenTeamSelect::InitialisePostLoad() {
  // Without the screen no handler is registered, but the animation load below is still requested.
  m_pScreen = tScreenUtil::FindScreen(SCREEN_PATH);
  if (m_pScreen) {
    m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_CLOSESCREEN, Leave);
    m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_OPENSCREEN, Enter);
    m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_POSTREADINPUT, Update);
  }
  // m_pFiles doubles as the mark that the load was requested, so a repeated call does not queue
  // the file again.
  if (!g_pLoadingManager || m_pFiles) return;
  tQFAssetGroup* pGroup = tQFAssetPool::CreateGroup(ASSET_GROUP, false);
  m_pFiles = g_pLoadingManager->LoadFileCustom(ANIMS_FILE, pGroup, nullptr, LoadCallback, nullptr, nullptr, nullptr);
}

// Loads the file into the group that the request named. The pool has one current group, so the
// previous one is kept and put back afterwards; otherwise later loads would land in the team
// select group.
tLMFileResult tScreenTeamSelect::LoadCallback(tLMCustomLoadParams& rParams) {
  tQFAssetGroup* pKeep = tQFAssetPool::GetCurrentGroup();
  if (rParams.m_pAssetGroup) tQFAssetPool::SetGroup(rParams.m_pAssetGroup);
  const bool bLoaded = tQFAssetPool::Load(rParams.m_pFilename, rParams.m_pAssetBlock, true);
  if (pKeep) tQFAssetPool::SetGroup(pKeep);
  QFASSERT(bLoaded, "7;Unable to load file");
  // A failed load still lets the screen open.
  m_bLoaded.store(true, std::memory_order_release);
  return bLoaded ? LM_RESULT_LOADED : LM_RESULT_NO_FILE;
}

// ---------------------------------------------------------------------------
// Small helpers
// ---------------------------------------------------------------------------
void tScreenTeamSelect::Refresh() {
  // m_pScreen is null until InitialisePostLoad has found the screen, and callers need not check
  // for that.
  if (m_pScreen) m_pScreen->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
}

// pFormat must hold exactly one %d. Callers pass the port plus one, so port 0 looks for
// controller1 or mascot1. The path is cut at 95 characters. The result carries no reference, so
// the caller must not release it.
tMLBaseControl* tScreenTeamSelect::FindControl(const char* pFormat, int32_t n) {
  char Path[96];
  std::snprintf(Path, sizeof(Path), pFormat, n);
  tMLBaseControl* pCtrl = tMLBaseControl::Find(Path, false);
  // The screen's tree keeps the control alive.
  if (pCtrl) pCtrl->DecRef();
  return pCtrl;
}

// The range check comes first because it guards the index into m_PortTypeForTest. A port outside
// the range skips the override and goes to the input system.
bool tScreenTeamSelect::IsBigButtonPad(int32_t Port) {
  if (Port >= 0 && Port < CONTROLLERS && m_PortTypeForTest[Port] >= 0)
    return m_PortTypeForTest[Port] == tQFInput::DOVRIN;
  tQFInput* pInput = tQFInput::Get();
  tQFInput::tPort* pPort = pInput ? pInput->GetPort(Port) : nullptr;
  return pPort && pPort->GetType() == tQFInput::DOVRIN;
}

// Team 0 is the no-team row, so a player there does not count.
bool tScreenTeamSelect::IsOnePlayerInATeam() {
  for (const tPlayer& rPlayer : m_Player)
    if (rPlayer.m_TeamNumber > 0) return true;
  return false;
}

// Update calls this at each frame to show or hide the start prompt, and StartGame calls it again
// on the press, so both follow the same rule.
bool tScreenTeamSelect::CanStart() {
  if (!IsOnePlayerInATeam()) return false;
  // The animations requested in Enter may still be loading after the players have chosen. The quiz
  // has no such wait.
  if (m_NextScreen == ZanticScreen) {
    tZanticAnimControl* pAnims = tZanticAnimControl::GetZanticAnimControl();
    if (!pAnims || !pAnims->IsLoadComplete()) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Joining a team
// ---------------------------------------------------------------------------
void tScreenTeamSelect::SelectTeam(int32_t User, int32_t Team) {
  // Team indexes s_TeamNames, 0 for no team and 1 to 4 for the colours. Team 2, for example, leads
  // to the control named blueteam.
  if (Team < 0 || Team >= TEAMS) return;
  char Path[96];
  std::snprintf(Path, sizeof(Path), "//menulib/main/teamselect/%s", s_TeamNames[Team]);
  tMLBaseControl* pTeamCtrl = tMLBaseControl::Find(Path, false);
  // The screen's tree keeps the control alive.
  if (pTeamCtrl) pTeamCtrl->DecRef();
  // A missing row ends the call before anything has changed, so the player record, the data source
  // and the cursor keep agreeing.
  if (!pTeamCtrl) return;
  // From here on two indices are in use: the record, icon and team value go by port, the highlight
  // and cursor by menu user.
  const int32_t Port = tMenuLib::GetCurrentUser(User);
  if (Port < 0 || Port >= CONTROLLERS) return;
  // The icon glides to the team's row.
  if (tMLBaseControl* pIcon = FindControl("//menulib/main/teamselect/controller%d", Port + 1)) {
    // The target keeps the icon's own X and takes only the row's Y, so the icon moves straight up
    // or down.
    if (tMLAnim2DVec* pAnim = tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_POSITION, pIcon, true))
      pAnim->SetTarget(pIcon->GetRelativeX(), pTeamCtrl->GetRelativeY(), 0.01f);
    if (pIcon->GetRelativeY() != pTeamCtrl->GetRelativeY()) pIcon->ResetNonVisibleTransitions(false);
  }
  // The user is stored with the team because ResetController needs it to clear the highlight and
  // CreateGameSession to build the input mask.
  m_Player[Port].m_UserIndex = User;
  m_Player[Port].m_TeamNumber = Team;
  if (tMLScreen* pScreen = pTeamCtrl->GetScreen())
    pScreen->SetHighlight(User, HIGHLIGHTCHANGE_CURSOR, pTeamCtrl, -1, true);
  // Update reads this value, not m_Player, to decide which frogs react, so the frog answers at the
  // next Update.
  DSSetInt(TeamID(Port), Team);
  if (tCursor* pCursor = GetUserCursor(User)) pCursor->SetTeam(Team);
  Refresh();
}

// Works as a toggle: a player in any team goes back to team 0, and one without a team joins the
// fixed colour of the port. Port 0 joins team 4 and port 1 team 1.
void tScreenTeamSelect::PressBigButton(int32_t User) {
  const int32_t Port = tMenuLib::GetCurrentUser(User);
  if (Port < 0 || Port >= CONTROLLERS) return;
  SelectTeam(User, m_Player[Port].m_TeamNumber > 0 ? 0 : s_BigButtonTeam[Port]);
}

void tScreenTeamSelect::SelectTeamFn(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t User, void*) {
  // The team is chosen by moving the highlight onto its row, so gaining focus is the event that
  // counts. The row's parameter is the team number.
  if (Action != ACTION_GAINEDFOCUS || !pCtrl) return;
  const int32_t Port = tMenuLib::GetCurrentUser(User);
  if (Port < 0 || Port >= CONTROLLERS) return;
  const int32_t Team = pCtrl->GetSelectFnParam();
  // A team outside 0-4 (a faulty description) is ignored.
  if (Team < 0 || Team >= TEAMS) return;
  tPlayer& rPlayer = m_Player[Port];
  // A big-button pad without a team joins its port's own colour whichever team row gained focus.
  // On port 0, focus on row 1 therefore gives team 4. Once the flag is set, the row itself
  // decides.
  if (Team > 0 && rPlayer.m_TeamNumber == 0 && IsBigButtonPad(Port) && !m_AllowBigButtonDownToRed[Port]) {
    PressBigButton(User);
    return;
  }
  // Stepping from red back to no team sets the flag, so the next move down can join red instead of
  // being redirected to the port's colour. Enter clears it again.
  if (rPlayer.m_TeamNumber == 1 && Team == 0) m_AllowBigButtonDownToRed[Port] = true;
  SelectTeam(User, Team);
}

void tScreenTeamSelect::MouseOverTeam(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User,
                                      void* pData) {
  // A click on a row is passed on as if the row had gained focus, so the cursor and the pad share
  // one set of rules.
  if (Action != ACTION_MAINACTION) return;
  SelectTeamFn(pCtrl, pParent, ACTION_GAINEDFOCUS, User, pData);
}

void tScreenTeamSelect::SignInPlayer(tMLBaseControl*, tMLBaseControl*, tAction, int32_t, void*) {}

int32_t tScreenTeamSelect::UserSignInChange(void*, void*) {
  // The callback just leaves a mark; the next Update refreshes the screen and clears it.
  m_UpdateProfiles = true;
  return 0;
}

// ---------------------------------------------------------------------------
// Starting
// ---------------------------------------------------------------------------
void tScreenTeamSelect::StartGame(tMLBaseControl*, tMLBaseControl*, tAction Action, int32_t User, void*) {
  if (Action != ACTION_MAINACTION || !CanStart()) return;
  const int32_t Port = tMenuLib::GetCurrentUser(User);
  // The player who presses must be in a team; another player's team is not enough.
  if (Port < 0 || Port >= CONTROLLERS || m_Player[Port].m_TeamNumber <= 0) return;
  // The session is filled before the next screen or the quiz is started, while the team choices
  // are still in m_Player.
  CreateGameSession();
  if (m_NextScreen == ZanticScreen) {
    tMenuLib::GoTo("//menulib/main/zantic", 0, false);
  } else {
    tQuizEngine::Instance()->InitQuiz(true);
  }
}

void tScreenTeamSelect::CreateGameSession() {
  tGameSession* pSession = tGameSession::Get();
  if (!pSession) return;
  pSession->SetGameMode(m_NextScreen == ZanticScreen ? tGameSession::Zantic : tGameSession::Quiz);
  uint32_t Mask = 0;
  for (int32_t Port = 0; Port < CONTROLLERS; ++Port) {
    const tPlayer& rPlayer = m_Player[Port];
    // Both conditions are needed for a place in the session: a controller that is connected and a
    // team above 0.
    if (!rPlayer.m_Connected || rPlayer.m_TeamNumber <= 0) continue;
    const int32_t Slot = pSession->AddParticipant(Port);
    // Session teams count from 0 and the screen's from 1, so red, team 1, becomes index 0.
    if (tGameSessionTeam* pTeam = pSession->GetTeam(rPlayer.m_TeamNumber - 1))
      pTeam->AddMember(pSession->GetParticipant(Slot));
    // The range check keeps the shift defined, since m_UserIndex is -1 until a user is known.
    // Users 0 and 2 give the mask 5.
    if (rPlayer.m_UserIndex >= 0 && rPlayer.m_UserIndex < 32) Mask |= 1u << rPlayer.m_UserIndex;
  }
  tMenuLib* pLib = tMenuLib::Get();
  for (int32_t User = 0; User < CONTROLLERS; ++User) {
    const int32_t Port = tMenuLib::GetCurrentUser(User);
    // Users whose port has no team get an empty mask, while those in a team keep the one they had.
    if (Port < 0 || Port >= CONTROLLERS || m_Player[Port].m_TeamNumber <= 0) pLib->SetAllowedUserMask(User, 0);
  }
  pLib->SetInsertionUserMask(Mask);
#if !ORBIAN_RELEASE_BUILD
  for (int32_t n = 0; n < pSession->GetNumParticipatingTeams(); ++n) {
    const tGameSessionTeam* pTeam = pSession->GetParticipatingTeam(n);
    if (!pTeam || pTeam->GetCount() < 1) continue;
    QFDebug_Printf("Team %d - colour %08x\n", static_cast<int>(pTeam->GetIndex()),
                   static_cast<unsigned>(pTeam->GetColour()));
    for (int32_t m = 0; m < pTeam->GetCount(); ++m)
      if (const tGameSession::tParticipant* pMember = pTeam->GetMember(m))
        QFDebug_Printf("\tMember %d\n", static_cast<int>(pMember->m_QFInputUser));
  }
#endif
}

// ---------------------------------------------------------------------------
// Controllers
// ---------------------------------------------------------------------------
void tScreenTeamSelect::ResetController(int32_t Port) {
  if (Port < 0 || Port >= CONTROLLERS) return;
  // Puts the icon back at once, whereas SelectTeam lets it glide.
  if (tMLBaseControl* pIcon = FindControl("//menulib/main/teamselect/controller%d", Port + 1)) pIcon->SetRelativeY(0);
  DSSetInt(TeamID(Port), 0);
  // Still -1 while Enter has not yet joined the user to the no-team row; there is then no
  // highlight to reset.
  const int32_t User = m_Player[Port].m_UserIndex;
  if (User >= 0 && m_pScreen) {
    m_pScreen->ClearHighlightHistory(User);
#if ORBIAN_RELEASE_BUILD
    m_pScreen->ResetHighlight(User, HIGHLIGHTCHANGE_RESETHIGHLIGHT);
#else
    m_pScreen->ResetHighlight(User);
#endif
  }
}

void tScreenTeamSelect::UpdateBigButtonController(bool bForce) {
  // Port 0 alone decides which icon is shown.
  const bool bBig = IsBigButtonPad(0);
  // Enter forces the update because the flag may already match while the path is still empty: at
  // the first visit with an ordinary pad both sides are false, and the icon would never be set.
  if (!bForce && bBig == m_UsingBigButton) return;
  m_UsingBigButton = bBig;
  std::snprintf(m_DovrinPath, sizeof(m_DovrinPath), "%s", bBig ? SPECIAL_ICON_PATH : ICON_PATH);
  if (DS()) DS()->SetString(Id(ID_DOVR), m_DovrinPath);
  Refresh();
}

// ---------------------------------------------------------------------------
// Handlers
// ---------------------------------------------------------------------------
void* tScreenTeamSelect::Enter(tMLScreen*, int32_t, void*, void*, void*) {
  tScreenGameOptions::EnablePause(false);
  SetRandomHighlights(false);
#if ORBIAN_RELEASE_BUILD
  if (tMascot* pMain = tMascot::GetMascot()) {
    pMain->StopAIAndHide();
  }
#endif
  QFASSERT(AssetsLoaded(), "7;Team select assets are not loaded!");
  DSSetInt(ID_SVIS, 0);
  UpdateBigButtonController(true);
  for (int32_t Port = 0; Port < CONTROLLERS; ++Port) {
    m_AllowBigButtonDownToRed[Port] = false;
    m_Profiles[Port][0] = '\0';
    if (DS()) DS()->SetString(Id(ProfileID(Port)), m_Profiles[Port]);
    m_Player[Port].m_TeamNumber = 0;
    // Starting as not connected and disabled makes the first Update treat each connected
    // controller as a change and enable it. One that is absent shows no change and stays disabled.
    m_Player[Port].m_Connected = false;
    m_Player[Port].m_UserIndex = -1;
    DSSetInt(DisabledID(Port), 1);
    m_MascotState[Port] = -1;
    // The team's frog under its anchor; without the anchor it is made but
    // not placed.
    tMascot* pMascot = tMascot::CreateMascot();
    m_pMascots[Port] = pMascot;
    if (!pMascot) continue;
    pMascot->GetMascotSound()->SetOwner(Port);
    {
      // The inner braces end Keep right after Initialise, so the switch to the team select group
      // covers just this frog's set-up.
      tQFAssetGroupKeeper Keep;
      tQFAssetPool::SetGroup(ASSET_GROUP);
      pMascot->Initialise(tMascot::MODE_TEAMSELECT);
    }
    pMascot->SetEnableAI(false);
    tMLBaseControl* pAnchor = FindControl("//menulib/main/teamselect/mascot%d", Port + 1);
    QFASSERT(pAnchor, "7;FROG CONTROL NOT FOUND");
    tQFWorldNode_Base* pParent = pAnchor ? tMLControl3::GetAnimNode(pAnchor) : nullptr;
    // The angles and position come from the table by team index. The result is kept even without
    // an anchor, because Update then uses it alone.
    QFMatrix_CreateIRT(&s_MascotMatrix[Port], s_Placement[Port].m_AX, s_Placement[Port].m_AY, s_Placement[Port].m_AZ,
                       s_Placement[Port].m_X, s_Placement[Port].m_Y, s_Placement[Port].m_Z);
    if (const msmatrix* pNegate = pAnchor ? tMLControl3::GetNegateMatrix(pAnchor) : nullptr) {
      // The product goes to a local first, since s_MascotMatrix[Port] is also one of its inputs.
      msmatrix Placed;
      QFMatrix_Multiply(&Placed, &s_MascotMatrix[Port], pNegate);
      s_MascotMatrix[Port] = Placed;
    }
    if (tQFWorldNode_List* pNode = pMascot->GetNode()) {
      if (m_pScreen) m_pScreen->AddShadow(pNode);
      if (pParent) pParent->AddChild(pNode);
    }
    // Here the loop index stands for a team, not a controller: frog 0 is red and belongs to team
    // 1.
    pMascot->SetMascotColour(static_cast<tMascot::tMascotColour>(tMascot::MASCOT_RED + Port));
  }
  if (m_NextScreen == ZanticScreen)
    if (tZanticAnimControl* pAnims = tZanticAnimControl::GetZanticAnimControl())
      pAnims->LoadAssets(tZanticAnimControl::SECOND_LOAD);
  tMain::Get().EnableMultiUserInput(true);
  for (int32_t n = 0; n < CONTROLLERS; ++n) {
    // The reset comes before SelectTeam, which sets the row, the highlight and the user index
    // anew.
    ResetController(n);
    if (tCursor* pCursor = GetUserCursor(n)) pCursor->SetTeam(0);
    // Menu user n joins the no-team row: its controller's record learns the
    // user, so that later resets and the session find it, and its highlight
    // starts on that row.
    SelectTeam(n, 0);
  }
  // With no bits set and all teams at 0, the first Update finds no change, so a frog gets its
  // first Play when the players in its team change.
  m_TeamHoverMask = 0;
  // Leave removes the callback with the same function and data pair; both calls must stay in step.
  g_QFCB_UserSignInChange.AddFn(UserSignInChange, nullptr);
  m_UpdateProfiles = true;
  DSSetInt(ID_SIVI, 0);
  return nullptr;
}

void* tScreenTeamSelect::Leave(tMLScreen*, int32_t, void*, void*, void*) {
  tScreenGameOptions::EnablePause(true);
  SetRandomHighlights(true);
  // Drawing must have ended before the frogs are taken apart, since a frame in progress may still
  // use their nodes.
  QFScreen_WaitFinishedDrawing();
  for (int32_t Port = 0; Port < CONTROLLERS; ++Port) {
    tMascot* pMascot = m_pMascots[Port];
    if (!pMascot) continue;
    tMLBaseControl* pAnchor = FindControl("//menulib/main/teamselect/mascot%d", Port + 1);
    QFASSERT(pAnchor, "7;FROG CONTROL NOT FOUND");
    if (tQFWorldNode_List* pNode = pMascot->GetNode()) {
      // The shadow and the anchor's link go before the frog is deleted; otherwise the screen and
      // the anchor would keep pointers to its node.
      if (m_pScreen) m_pScreen->RemoveShadow(pNode);
      // A frog that was never placed is in no anchor's list.
      if (tQFWorldNode_Base* pParent = pAnchor ? tMLControl3::GetAnimNode(pAnchor) : nullptr)
        if (pNode->GetpParent() == pParent) pParent->RemoveChild(pNode);
    }
    QFDelete(pMascot);
    // Update and a later Leave skip null entries.
    m_pMascots[Port] = nullptr;
  }
  g_QFCB_UserSignInChange.RemoveFn(UserSignInChange, nullptr);
  // Going back gives up multi-user input and the Zantic animations. Going forward keeps both, as
  // the game that follows was chosen with them.
  if (tMLHistory::GetChangeScreenReason() == tMLHistory::CHANGESCREEN_PREV) {
    tMain::Get().EnableMultiUserInput(false);
    if (tZanticAnimControl* pAnims = tZanticAnimControl::GetZanticAnimControl()) pAnims->ReleaseAssets();
  }
  return nullptr;
}

void* tScreenTeamSelect::Update(tMLScreen*, int32_t, void*, void*, void*) {
  if (m_UpdateProfiles) {
    Refresh();
    m_UpdateProfiles = false;
  }
  for (int32_t Port = 0; Port < CONTROLLERS; ++Port) {
    const bool bConnected = IsConnected(Port);
    // The rest of the loop runs just on a change, so the data source and the screen are not
    // touched at each frame.
    if (bConnected == m_Player[Port].m_Connected) continue;
    UpdateBigButtonController(false);
    DSSetInt(DisabledID(Port), bConnected ? 0 : 1);
    if (!bConnected) {
      std::snprintf(m_Profiles[Port], sizeof(m_Profiles[Port]), "%s", "Disconnected");
      if (DS()) DS()->SetString(Id(ProfileID(Port)), m_Profiles[Port]);
      ResetController(Port);
    }
    m_Player[Port].m_Connected = bConnected;
    Refresh();
  }
  const int32_t Visible = CanStart() ? 1 : 0;
  // The prompt is compared with its last value, so the refresh comes once per change. It can
  // appear without a key press, when the animations finish loading.
  if (DSInt(ID_SVIS) != Visible) {
    DSSetInt(ID_SVIS, Visible);
    Refresh();
  }
  // The frogs follow the controllers in their teams.
  uint32_t Mask = 0;
  for (int32_t c = 0; c < CONTROLLERS; ++c) {
    const int32_t Team = DSInt(TeamID(c));
    // Controller 1 in team 4 sets bit 8 + 3 = 11, which is 0x800. Team 0 sets no bit.
    if (Team > 0 && Team < TEAMS) Mask |= 1u << (8 * c + Team - 1);
  }
  for (int32_t t = 0; t < CONTROLLERS; ++t) {
    uint32_t Bits = 0;
    // Collects one team's bit from each controller's byte. For t = 0 these are bits 0, 8, 16 and
    // 24, or 0x01010101.
    for (int32_t c = 0; c < CONTROLLERS; ++c) Bits |= 1u << (8 * c + t);
    // Compares who is in the team, not how many: if one controller leaves as another joins, the
    // frog still reacts. Without a change its animation is not started again.
    if ((Mask & Bits) == (m_TeamHoverMask & Bits)) continue;
    int32_t Count = 0;
    for (int32_t c = 0; c < CONTROLLERS; ++c)
      if (Mask & (1u << (8 * c + t))) ++Count;
    const tMascot::tCommandState State = Count == 0   ? tMascot::TEAM_SELECT_IDLE_STATE
                                         : Count == 1 ? tMascot::TEAM_SELECT_HOVER_STATE
                                                      : tMascot::TEAM_SELECT_MULTI_HOVER_STATE;
    m_MascotState[t] = State;
    tMascot* pMascot = m_pMascots[t];
    if (pMascot) pMascot->Play(State, -1);
    // A frog also croaks when a player leaves and another stays, for example from two to one. An
    // emptied team returns to idle silently.
    if (Count > 0) {
      ++m_Croaks;
      if (pMascot) {
        qfvector Where = pMascot->GetCurrentLocation();
        pMascot->GetMascotSound()->TriggerCroak(&Where);
      }
    }
  }
  for (int32_t t = 0; t < CONTROLLERS; ++t) {
    tMascot* pMascot = m_pMascots[t];
    if (!pMascot) continue;
    // The placement is the frog's place within its anchor: its pose stands
    // where the anchor's animation node puts that place in the world (a
    // frog never placed under an anchor keeps the placement alone).
    msmatrix Origin = s_MascotMatrix[t];
    tQFWorldNode_List* pNode = pMascot->GetNode();
    if (tQFWorldNode_Base* pAnchor = pNode ? pNode->GetpParent() : nullptr)
      QFMatrix_Multiply(&Origin, pAnchor->GetWorldMatrix(), &s_MascotMatrix[t]);
    // The pose is updated at each frame, also for frogs whose team did not change, because the
    // anchor may have moved.
    pMascot->UpdateAnimation(&Origin);
    pMascot->Update();
  }
  // Stored after the comparison above; stored earlier, it would equal Mask and no frog would
  // react.
  m_TeamHoverMask = Mask;
  return nullptr;
}
