// A screen's frame work: start-up of the shared state, the per-frame
// processing of the current screen, the refresh of texts and layout, the
// select functions that open a screen, the shadow list and the asset
// browser's line.
#include <cstdio>
#include <cstdlib>

#include "MLScreenUsers.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "QF2D/QF2D.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFCallBack/QFCallBack.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFont.h"
#include "QFInput/QFInput.h"
#include "QFScreen/QFScreen.h"
#include "QFSnd/QFSnd.h"
#include "QFSys/QFSys.h"
#include "QFWorld/QFWorld.h"
#include "XQMem/XQMem.h"

// ---------------------------------------------------------------------------
// Shared state of the frame work (one set for the program)
// ---------------------------------------------------------------------------
constinit tMLBaseControl* tMLScreen::m_spSelectDown[tMenuLib::MAXUSERS] = {};
constinit tMLBaseControl* tMLScreen::m_spNewHighlight[tMenuLib::MAXUSERS] = {};
constinit int32_t tMLScreen::m_sNewLinkNo[tMenuLib::MAXUSERS] = {};
// One bit per user: user 0 has value 1, user 1 has value 2. The target and link slots above count
// only while the user's bit is set, so a null target under a set bit is still a request.
constinit uint32_t tMLScreen::m_sDelayedHighlights = 0;
constinit uint32_t tMLScreen::m_sEnsureHighlightVisible = 0;
constinit bool tMLScreen::m_sResetCursor = false;
constinit int32_t tMLScreen::m_sInitFade = 0;
constinit int32_t tMLScreen::m_sAutoMove[tMenuLib::MAXUSERS] = {};
constinit int32_t tMLScreen::m_sAutoMove2[tMenuLib::MAXUSERS] = {};
constinit int16_t tMLScreen::m_PressCursorX[tMenuLib::MAXUSERS] = {};
constinit int16_t tMLScreen::m_PressCursorY[tMenuLib::MAXUSERS] = {};
constinit int16_t tMLScreen::m_AnalogueScroll[tMenuLib::MAXUSERS] = {};
constinit bool tMLScreen::m_sPlayCloseMenu = false;
constinit bool tMLScreen::m_sIgnoreSelectButton = false;
constinit bool tMLScreen::m_sQuickNaved = false;
constinit bool tMLScreen::m_sPlayedNoMove = false;
constinit tMLScreen::tShortCut tMLScreen::m_sShortCuts = {};
constinit int8_t tMLScreen::m_sShortCutOpenMenuNo = 0;
constinit tMLBaseControl* tMLScreen::m_spCurrentShortCutOpenArea = nullptr;
constinit int32_t tMLScreen::m_sUpdateMenu[MAXMENUS] = {};
constinit bool tMLScreen::m_sUseLRAsSelBack[MAXMENUS] = {};
constinit bool tMLScreen::m_sMuteOpenMenu = false;
constinit uint32_t tMLScreen::m_sMenuFadeTime = 0;
constinit int32_t tMLScreen::m_sMenuFadeType = -1;
// The refresh sets this just before it reads the texts and puts it back to 0 right after, so it
// means something only inside that call.
constinit int8_t tMLScreen::m_sNumMenusOpenAbove = 0;
constinit bool tMLScreen::m_sUpdateModals = false;
constinit int32_t tMLScreen::m_sShadeScreen = -1;
constinit tQFAssetGroup* tMLScreen::m_spMenuParentGroups[MAXMENUPARENTS] = {};
constinit int32_t tMLScreen::m_spMenuParentTypes[MAXMENUPARENTS] = {};
constinit tMLBaseControl* tMLScreen::m_spTempMenuParent = nullptr;
constinit bool tMLScreen::m_sToolTipOpen = false;
constinit bool tMLScreen::m_sToolTipOpening = false;
constinit int8_t tMLScreen::m_sToolTipDelay = 1;
constinit int8_t tMLScreen::m_sToolTipVisible = 10;
constinit uint32_t tMLScreen::m_sToolTipOpenedTime = 0;
constinit tMLBaseControl* tMLScreen::m_spLastToolTip = nullptr;
constinit const char* tMLScreen::m_spToolTipText = nullptr;
constinit tMLScreen::tMenuCloseFn tMLScreen::m_sToolTipCloseFn = nullptr;
constinit bool tMLScreen::m_sPlotInsideSafeZoneOnly = false;
constinit bool tMLScreen::m_OverrideXMLScreenSize = false;
constinit int32_t tMLScreen::m_sChangeSizeMode = 0;
constinit tQFBitmap* tMLScreen::m_spDefaultBackground = nullptr;
constinit uint8_t tMLScreen::m_sFillColour[4] = {};
constinit tQFBitmap* tMLScreen::m_pMouseCursor = nullptr;
constinit tMLScreen* tMLScreen::m_spUpdateTextAndPositionScreen = nullptr;

namespace {

// Sounds of the menus play at full volume with these flags.
constexpr float SOUND_VOLUME = 1.0f;
constexpr uint32_t SOUND_FLAGS = 2;
// No default cursor for a highlight search.
constexpr int32_t DEFCURSOR_NONE = 0;
#if !ORBIAN_RELEASE_BUILD
// The development build's resize keys: buttons that move and that size the
// menu area together with a direction.
constexpr uint32_t RESIZE_POSITION_BUTTONS = 0x4200;
constexpr uint32_t RESIZE_SIZE_BUTTONS = 0x8100;
// The snapshot keys of the development build.
constexpr uint32_t SNAPSHOT_BUTTONS = tQFInput::ACTION_STOP | tQFInput::ACTION_LEFT;
#endif
// Room for a select function's path.
constexpr int32_t FUNC_PATH_SIZE = 256;

// A change of display mode needs nothing of the menus.
int32_t ModeChange(void*, void*) { return 0; }

// The number of menu users the frame serves.
int32_t ActiveUsers() {
  // The per-user arrays have MAXUSERS entries, so the count is capped before it serves as a loop
  // bound.
  const int32_t Active = tMenuLib::Get()->GetNumActiveUsers();
  return Active < tMenuLib::MAXUSERS ? Active : tMenuLib::MAXUSERS;
}

// Which guards Process: the number of Process calls running.
int32_t s_ProcessDepth = 0;

}  // namespace

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------
void tMLScreen::Initialise() {
  for (int32_t User = 0; User < tMenuLib::MAXUSERS; ++User) {
    m_spSelectDown[User] = nullptr;
    m_spNewHighlight[User] = nullptr;
    m_sNewLinkNo[User] = 0;
    m_sAutoMove[User] = 0;
    m_sAutoMove2[User] = 0;
  }
  tMenuLib::Get()->SetAllowedUserMask(0, 0xFFFFFFFFu);
  // Joined once, however often the library starts.
  g_QFCB_ModeChange.RemoveFn(ModeChange, nullptr);
  g_QFCB_ModeChange.AddFn(ModeChange, nullptr);
  QF2D_GetScreenRect(&m_sMaxScreen);
  SetSafeZone(true);
  tMenuLib::Get()->DebounceButtons();
  // Returns at once when the table is already set up. SetGlobalEvent runs it too, so handlers set
  // before this start-up keep their slots.
  InitialiseGlobalEvents();
}

void tMLScreen::PlayMenuSound(const char* pName) {
  if (tQFSnd* pSnd = tQFSnd::Get()) pSnd->Play(pName, SOUND_VOLUME, SOUND_FLAGS);
}

// Only records the request. ProcessSteps applies it after its next text and layout refresh. A
// second call for the same user before then replaces the first, and no reference is taken on the
// control.
void tMLScreen::DelayedSetHighlight(int32_t User, tMLBaseControl* pNewHigh, int32_t LinkNo) {
  QFASSERT(User >= 0, "User>=0");
  if (!tMenuLib::IsUser(User)) return;
  m_sDelayedHighlights |= 1u << User;
  m_spNewHighlight[User] = pNewHigh;
  m_sNewLinkNo[User] = LinkNo;
}

// ---------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------
void tMLScreen::Process() {
  // Select functions and event handlers run inside Process; one that
  // processes a screen again would run this frame's input twice.
  if (s_ProcessDepth > 0) {
    QFFAIL(
        "tMLScreen::Poll called from within tMLScreen::Poll, take a look at the call stack, it's likely you care "
        "processing screens within a selectfn or event.");
    return;
  }
  // The depth is shared by all screens, so a handler cannot process another screen either.
  // Counting here rather than in ProcessSteps means that the early return there still reaches the
  // decrement.
  ++s_ProcessDepth;
  ProcessSteps();
  --s_ProcessDepth;
}

// Runs one frame in a fixed order: deferred sounds, input poll, tool tip timeout, refresh, delayed
// highlights, highlight repair, then each user's input. A call on a screen that is not current, or
// has no root, leaves the shared requests pending.
void tMLScreen::ProcessSteps() {
  if (tMLHistory::GetCurrentScreen() != this || !m_pRoot) return;

  // Sounds deferred from the last frame.
  if (m_sPlayCloseMenu) {
    PlayMenuSound("BackAMenu");
    m_sPlayCloseMenu = false;
    // The close sound replaces a pending release sound. Without this the release sound would
    // follow one frame later.
    MuteReleaseSound();
  } else if (tMLStyle* pStyle = m_sReleaseSoundStyle) {
    m_sReleaseSoundStyle = nullptr;
    pStyle->PlayRelease(m_sReleaseDragged);
  }

  tMenuLib::Get()->PollInput();

  // The limit is m_sToolTipVisible times 1000: the initial 10 gives 10000, and the tip closes once
  // the difference exceeds that. A value below 1 means no time limit.
  if (m_sToolTipOpen && m_sToolTipVisible >= 1 &&
      QFSys_TimeDiff(m_sToolTipOpenedTime, QFSys_GetTime()) > static_cast<uint32_t>(m_sToolTipVisible) * 1000u)
    CloseToolTip();

  UpdateTextAndPosition();

  // Highlights asked for during the last frame.
  for (int32_t User = 0; m_sDelayedHighlights && User < ActiveUsers(); ++User) {
    const uint32_t Bit = 1u << User;
    if ((m_sDelayedHighlights & Bit) == 0) continue;
    m_sDelayedHighlights &= ~Bit;
    SetHighlight(User, HIGHLIGHTCHANGE_CURSOR, m_spNewHighlight[User], m_sNewLinkNo[User], true);
    m_spNewHighlight[User] = nullptr;
    EnsureHighlightVisible(User);
  }
  // Drops requests of users at or above the active count, so they cannot fire later when such a
  // user joins. Requests made by the input step below come after this line and wait for the next
  // frame.
  m_sDelayedHighlights = 0;

  // Two separate loops: KeepHighlight puts a highlighted control back to NORMAL, so in a single
  // loop a later user sharing that control would undo the state an earlier user's input had just
  // given it.
  for (int32_t User = 0; User < ActiveUsers(); ++User) KeepHighlight(User);
  for (int32_t User = 0; User < ActiveUsers(); ++User) UserInput(User);

  if (m_spLastToolTip && GetHighlighted(0) != m_spLastToolTip) {
    CloseToolTip();
    m_spLastToolTip = nullptr;
  }
  // Cleared only after the loop, so that each active user's input step sees the request.
  m_sResetCursor = false;
}

void tMLScreen::KeepHighlight(int32_t User) {
  if (tMLBaseControl* pHigh = m_pHighlighted[User]) {
    // The link count can be negative, so its size is compared: with -3, link 2 is valid and link 3
    // is not. A highlighted link of -1 passes even when there are no links.
    const bool bLinkValid = pHigh->GetHighlightedLink() < std::abs(static_cast<int32_t>(pHigh->GetNumLinks()));
    const bool bIncludeMouseOnly = pHigh != m_pHighlightBeforeMouseOver[User];
    const bool bAccepts =
        pHigh->GetAcceptHighlight(false, 0, false, bIncludeMouseOnly, User) && MLScreenUsers_ShownAndEnabled(pHigh);
    // While the whole screen is hidden or disabled the highlight waits.
    const bool bRootUsable = m_pRoot && m_pRoot->GetVisible() && !m_pRoot->GetDisabled();
    // An invalid link is handled even while the root is hidden. A refused highlight is replaced
    // only if the control has a parent and the root is usable.
    if (!bLinkValid || (!bAccepts && pHigh->GetParent() && bRootUsable)) CheckHighlight(User, pHigh, nullptr);
  }
  // Read again, because CheckHighlight may have changed the user's highlight or cleared it.
  tMLBaseControl* pHigh = m_pHighlighted[User];
  // It returns to OVER in the input step; a disabled one stays disabled.
  if (pHigh && pHigh != m_spSelectDown[User] && !pHigh->GetDisabled()) pHigh->SetState(NORMAL);
  // With menus open only the topmost is searched: two open menus give slot 1. The remembered
  // highlights are used only when no menu is open. If nothing is found, SetHighlight still runs
  // with null.
  if (!pHigh && !m_pHighlightBeforeMouseOver[User]) {
    tMLBaseControl* pFound = nullptr;
    const int32_t Open = GetNumMenusOpen();
    if (Open > 0 && Open <= MAXMENUS && m_spOpenMenus[Open - 1]) {
      pFound = m_spOpenMenus[Open - 1]->FindHighlightableControl(User, false, DEFCURSOR_NONE);
    } else if (Open <= 0) {
      pFound = m_OldHighlight.FindHighlightableControl(HIGHLIGHTCHANGE_OLDHIGHLIGHTINVALID, User, m_pRoot, false);
    }
    SetHighlight(User, HIGHLIGHTCHANGE_OLDHIGHLIGHTINVALID, pFound, -1, true);
    if (pFound) pFound->EnsureVisible(nullptr, true);
  }
  if (tMLBaseControl* pNow = m_pHighlighted[User]) pNow->CheckIfLinkNeedsToBeHighlighted();
}

void tMLScreen::UserInput(int32_t User) {
  // Taken before the input is handled, so the last line of this method can tell a press that began
  // in this frame from one already held.
  const bool bWasDragging = m_spSelectDown[User] != nullptr;
  bool bResizing = false;
#if !ORBIAN_RELEASE_BUILD
  bResizing = DebugResize(RESIZE_POSITION_BUTTONS, RESIZE_SIZE_BUTTONS);
#endif
  if (!bResizing) {
    ShortCutsPreMove(User);
    const bool bOpenMenu = Movement(User);
    ShortCutsPostMove(User);
    // Hands this frame's value on and restarts at 0. A value of 1 set during this frame's movement
    // reads as 1 in m_sAutoMove2 through the next frame's movement, then becomes 0 unless set
    // again.
    m_sAutoMove2[User] = m_sAutoMove[User];
    m_sAutoMove[User] = 0;
    // Must follow Movement, which can change the highlight, and precede the selection step.
    if (m_pLastAutoClick && m_pLastAutoClick != m_pHighlighted[User]) m_pLastAutoClick = nullptr;
    if (GetNumMenusOpen() > 0) {
      MenuSelection(User, bOpenMenu);
    } else {
      NormalSelection(User);
    }
#if !ORBIAN_RELEASE_BUILD
    if ((tMenuLib::Get()->GetNoDebounceButtons(User) & SNAPSHOT_BUTTONS) == SNAPSHOT_BUTTONS) QFScreen_SnapShot();
#endif
  }
  // Completes the NORMAL state set by KeepHighlight. A control that the steps above moved to
  // another state is left alone.
  if (tMLBaseControl* pHigh = m_pHighlighted[User]; pHigh && pHigh->GetState() == NORMAL) {
    const int32_t Top = GetNumMenusOpen();
    // The bars are indexed by the number of open menus, with level 0 for no menu. With two menus
    // open the bar is in row 2, while the menu itself is in m_spOpenMenus[1].
    const bool bDraggingBar = Top >= 0 && Top < MAXLEVELS && m_pScrollingBar[Top][User];
    if (!bDraggingBar) {
      pHigh->SetState(OVER);
      pHigh->CheckIfLinkNeedsToBeHighlighted();
    }
  }
  if (m_sInitFade && m_pRoot) m_sInitFade = m_pRoot->InitFade(m_sInitFade);
  if ((!bWasDragging && m_spSelectDown[User]) || m_sResetCursor) SetCursor(User, true, true);
}

void tMLScreen::UpdateTextAndPosition() {
  // A pause keeps the one-frame requests, so they are carried out once it ends. The missing root
  // below discards them instead.
  if (m_UpdateFlags & UPDATE_PAUSEUPDATES) return;
  // A placeholder screen, or one not loaded yet, has nothing to refresh.
  if (!m_pRoot) {
    RemoveUpdate(UPDATE_TEXTONEFRAME | UPDATE_POSITIONONEFRAME);
    return;
  }
  const bool bTextDue = (m_UpdateFlags & (UPDATE_TEXTALLWAYS | UPDATE_TEXTONEFRAME)) != 0;
  if (bTextDue && tMLHistory::GetCurrentScreen() == this) {
    // The short cuts are shared by all screens, which is why only the current screen may rescan
    // them.
    m_sShortCuts.Scan(nullptr, 0);
    m_sShortCuts.Scan(m_pRoot, 0);
  }
  // Cleared before the refresh, so a new request made by game code during it survives to the next
  // frame. bTextDue already holds the old answer.
  RemoveUpdate(UPDATE_TEXTONEFRAME);
  if (m_sToolTipOpen) m_sNumMenusOpenAbove = static_cast<int8_t>(GetNumMenusOpen() - 1);
  if (m_OverrideXMLScreenSize) {
    m_pRoot->SetPosition(m_sScreenX, m_sScreenY);
    m_pRoot->SetCurrentWidth(m_sScreenW);
    m_pRoot->SetCurrentHeight(m_sScreenH);
  }
  m_spUpdateTextAndPositionScreen = this;
  // Called on each unpaused refresh, whether or not texts are due; the argument carries the
  // difference.
  m_pRoot->SetTextFromData(bTextDue);
  m_sNumMenusOpenAbove = 0;
  // The refresh runs game code, which may take the root away.
  if (!m_pRoot) return;
  if (m_UpdateFlags & (UPDATE_POSITIONALLWAYS | UPDATE_POSITIONONEFRAME)) {
    RemoveUpdate(UPDATE_POSITIONONEFRAME);
    m_pRoot->CalcPositions();
  }
  if (m_UpdateFlags & UPDATE_SNAPMLANIMS) {
    RemoveUpdate(UPDATE_SNAPMLANIMS);
    m_pRoot->SetCheckedTransition(-1);
  }
}

// Neither branch refreshes at once. True only raises the shared flag; false marks the current
// screen for its next refresh and does nothing when there is none.
void tMLScreen::Update(bool Modals) {
  if (Modals) {
    m_sUpdateModals = true;
  } else if (tMLScreen* pCurrent = tMLHistory::GetCurrentScreen()) {
    pCurrent->AddUpdate(UPDATE_TEXTONEFRAME);
  }
}

// ---------------------------------------------------------------------------
// Select functions that open the screen
// ---------------------------------------------------------------------------
tMLSelectFunc* tMLScreen::GetGoToFunc(bool KeepCurScreenOpen) {
  // For a screen named Main, keeping the current one open gives a path ending in /FSOpenMain,
  // bound to the function of //MenuLib/FSOpen.
  const char* pFn = KeepCurScreenOpen ? "SOpen" : "GoTo";
  char ScreenPath[FUNC_PATH_SIZE];
  const int32_t PathLength = GetPath(ScreenPath, FUNC_PATH_SIZE, nullptr);
  char Path[FUNC_PATH_SIZE];
  const int32_t Length = std::snprintf(Path, sizeof(Path), "%s/F%s%s", ScreenPath, pFn, GetName());
  // Screen names come from description files and link texts.
  if (PathLength >= FUNC_PATH_SIZE || Length < 0 || Length >= FUNC_PATH_SIZE) {
    // 256 bytes hold 255 characters and the terminator, so a length of 256 is already cut. A cut
    // path could match another screen's function, so callers get null.
    QFFAILF("5;GetGoToFunc: the path of screen %s does not fit %d bytes", GetName(), FUNC_PATH_SIZE);
    return nullptr;
  }
  if (tMLSelectFunc* pExisting = tMLSelectFunc::Find(Path)) {
    // The pool keeps it; the lookup's reference goes back.
    pExisting->DecRef();
    return pExisting;
  }
  tMLSelectFunc* pFunc = tMLSelectFunc::FindOrCreate(Path);
  if (!pFunc) return nullptr;
  char BuiltIn[32];
  std::snprintf(BuiltIn, sizeof(BuiltIn), "//MenuLib/F%s", pFn);
  if (tMLSelectFunc* pBuiltIn = tMLSelectFunc::Find(BuiltIn)) {
    pFunc->SetFn(pBuiltIn->GetFnWithData());
    pBuiltIn->DecRef();
  }
  // The function pointer is shared by all such assets; this data is what ties the asset to one
  // screen.
  pFunc->SetData(this);
  // The made asset keeps its reference for the rest of the run.
  return pFunc;
}

// ---------------------------------------------------------------------------
// Shadows
// ---------------------------------------------------------------------------
void tMLScreen::AddShadow(tQFWorldNode_Base* pNode) {
  if (!pNode) return;
  tShadowEntry* pEntry = new (XQMEM_NORMAL, __LINE__, __FILE__) tShadowEntry;
  if (!pEntry) return;
  // Taken only after the entry exists, so a failed allocation leaves the node's count unchanged.
  // Adding a node twice makes two entries with a reference each.
  pNode->IncRef();
  pEntry->m_Data = pNode;
  pEntry->LinkNodeAfter(*m_Shadows.ScanToEnd());
}

// Removes the first matching entry only, with its one reference. An unknown node changes nothing.
void tMLScreen::RemoveShadow(tQFWorldNode_Base* pNode) {
  for (tShadowEntry* p = m_Shadows.GetNext(); p; p = p->GetNext()) {
    if (p->m_Data != pNode) continue;
    pNode->DecRef();
    // The entry unlinks itself.
    QFDelete(p);
    // The entry is gone, so the loop must not step on from it.
    return;
  }
}

void tMLScreen::RemoveAllShadows() {
  // Takes the first entry afresh each time, which ends only because a deleted entry unlinks itself
  // from the head.
  while (tShadowEntry* p = m_Shadows.GetNext()) {
    if (p->m_Data) p->m_Data->DecRef();
    QFDelete(p);
  }
}

// Returns the node added earliest among those left, or null. No reference is added for the caller.
tQFWorldNode_Base* tMLScreen::GetShadows() const {
  const tShadowEntry* pFirst = m_Shadows.GetNext();
  return pFirst ? pFirst->m_Data : nullptr;
}

// ---------------------------------------------------------------------------
// The asset browser
// ---------------------------------------------------------------------------
void tMLScreen::PreviewLine(char* pBuffer, int32_t Size) const {
  // Without a root both parts stay empty and the line is just the word Next and a tab. Text too
  // long for the buffer is cut but still terminated.
  if (!pBuffer || Size <= 0) return;
  char Group[FUNC_PATH_SIZE] = "";
  const char* pName = "";
  if (m_pRoot) {
    if (const tQFAssetGroup* pGroup = m_pRoot->GetGroup()) pGroup->GetPath(Group, sizeof(Group), nullptr);
    pName = m_pRoot->GetName();
  }
  std::snprintf(pBuffer, static_cast<size_t>(Size), "Next\t%s%s", Group, pName);
}

void tMLScreen::Preview(float& rX, float& rY) {
  char Line[2 * FUNC_PATH_SIZE];
  PreviewLine(Line, sizeof(Line));
  // The line goes in as an argument, so a percent sign in an asset name is not read as a format.
  rY = QFFont_DrawString(rX, rY, "%s", Line);
}
