// The menu users: their bindings to the input manager's users, the frame's
// input poll, the debounce with auto-repeat and the per-user times.
#include <cmath>
#include <cstdint>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLFunc.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "QFCallBack/QFCallBack.h"
#include "QFCursor/QFCursor.h"
#include "QFDebug/QFDebug.h"
#include "QFInput/QFInput.h"
#include "QFSys/QFSys.h"

namespace {

// The polls to go until the users' resting pointers count as moved: the
// poll that follows a screen change comes before the new screen has laid its
// controls out, so the test waits one poll more.  0: none asked for.
constexpr int32_t RECHECK_POLLS = 2;
int32_t s_RecheckPolls = 0;

// The input user bound at that port, or null for -1 (or when the manager
// has none).
tQFInput::tUser* InputUser(int32_t Port) {
  if (Port < 0 || Port >= tMenuLib::MAXPORTS) return nullptr;
  tQFInput* pInput = tQFInput::Get();
  return pInput ? pInput->GetUser(Port) : nullptr;
}

// The menu-user mask travels to the callback lists as their system data.
void ReportUsers(tQFCallBack& rList, uint32_t Mask) {
  if (Mask) rList.CallFns(reinterpret_cast<void*>(static_cast<uintptr_t>(Mask)));
}

// Whether the control's style repeats its select buttons.
bool AutoRepeats(const tMLBaseControl* pCtrl) {
  const tMLStyle* pStyle = pCtrl ? pCtrl->GetStyle() : nullptr;
  return pStyle && pStyle->GetAutoRepeat();
}

// The repeat interval of an analogue reading: (1 - value) x rate, truncated,
// for the actions held in that order, a later one overriding; a value
// outside 0-1 (or not a number) is limited first, so the conversion is
// always defined.
uint32_t AnalogueInterval(const tQFInput::tReadData& rRead, uint32_t Repeating) {
  struct tStep {
    uint32_t m_Action;
    int32_t m_Index;
    bool m_bAtLeastOne;
  };
  static constexpr tStep s_Steps[] = {
      {tQFInput::ACTION_UP, tQFInput::INDEX_UP, false},
      {tQFInput::ACTION_DOWN, tQFInput::INDEX_DOWN, false},
      {tQFInput::ACTION_LEFT, tQFInput::INDEX_LEFT, false},
      {tQFInput::ACTION_RIGHT, tQFInput::INDEX_RIGHT, false},
      {tQFInput::ACTION_BUTTON1, tQFInput::INDEX_BUTTON1, true},
      {tQFInput::ACTION_SELECT, tQFInput::INDEX_SELECT, true},
  };
  int32_t Interval = static_cast<int32_t>(tMenuLib::DEBOUNCE_RATE);
  for (const tStep& rStep : s_Steps) {
    if (Repeating & rStep.m_Action) {
      float Value = rRead.m_AnalogueValues[rStep.m_Index];
      if (!(Value > 0.0f)) Value = 0.0f;  // also NaN
      if (Value > 1.0f) Value = 1.0f;
      Interval = static_cast<int32_t>((1.0f - Value) * static_cast<float>(tMenuLib::DEBOUNCE_RATE));
    }
    if (rStep.m_bAtLeastOne && Interval < 1) Interval = 1;
  }
  return Interval < 1 ? 1u : static_cast<uint32_t>(Interval);
}

}  // namespace

// ---------------------------------------------------------------------------
// Bindings and per-user values
// ---------------------------------------------------------------------------
int32_t tMenuLib::GetCurrentUser(int32_t User) { return IsUser(User) ? m_Singleton.m_sCurrentUser[User] : -1; }

void tMenuLib::SetCurrentUser(int32_t User, int32_t Port) {
  // A user outside 0-3 would write past the four-entry tables.
  QFASSERT(IsUser(User), "(User>=0) && (User<tMenuLib::MAXUSERS)");
  if (!IsUser(User)) return;
  // A port the input manager cannot have is no binding.
  m_sCurrentUser[User] = Port >= -1 && Port < MAXPORTS ? Port : -1;
  if (User >= m_NumActiveUsers) m_NumActiveUsers = User + 1;
}

void tMenuLib::SetAllowedUserMask(int32_t User, uint32_t Mask) {
  QFASSERT(IsUser(User), "(User>=0) && (User<tMenuLib::MAXUSERS)");
  if (!IsUser(User)) return;
  const int32_t Port = m_sCurrentUser[User];
  // An unbound user counts as not in the mask.
  const bool bPortAllowed = Port >= 0 && Port < MAXPORTS && (Mask & (1u << Port)) != 0;
  if (!bPortAllowed) {
    m_Buttons[User] = 0;
    m_ReleasedButtons[User] = 0;
  }
  m_AllowedUsers[User] = Mask;
  if (!bPortAllowed) SetCurrentUser(User, -1);
  int32_t Active = 0;
  for (int32_t i = 0; i < MAXUSERS; ++i)
    if (m_AllowedUsers[i] != 0) Active = i + 1;
  if (Active < m_NumActiveUsers) m_NumActiveUsers = Active;
}

void tMenuLib::SetLastHighlightChangeTimeToNow(int32_t User) {
  QFASSERT(IsUser(User), "(User>=0) && (User<tMenuLib::MAXUSERS)");
  // The release build has no message; a user outside 0-3 is still refused.
  if (!IsUser(User)) return;
  m_LastHighlightChange[User] = QFSys_GetTime();
}

void tMenuLib::SetLastInputTimeToNow(int32_t User) {
  const uint32_t Now = QFSys_GetTime();
  for (int32_t u = 0; u < MAXUSERS; ++u)
    if (User == u || User == -1) m_sLastInputTime[u] = Now;
}

bool tMenuLib::GetDigitalLocked(int32_t User) const {
  if (!IsUser(User)) return false;
  // Unsigned: a time-out of 0 is never locked.
  return QFSys_TimeDiff(m_LastDigitalInputTime[User], QFSys_GetTime()) < m_DigitalInputTimeOut;
}

void tMenuLib::ResetUsers() {
  for (int32_t User = 0; User < MAXUSERS; ++User) {
    m_sCurrentUser[User] = -1;
    m_AllowedUsers[User] = 0;
    m_Buttons[User] = 0;
    m_ReleasedButtons[User] = 0;
    m_NoDebounceButtons[User] = 0;
    m_Debounce[User] = 0;
    m_MouseMoved[User] = false;
    m_LastDigitalInputTime[User] = 0;
    m_sLastInputTime[User] = 0;
    m_DebounceState[User] = {};
  }
  m_NumActiveUsers = 0;
  m_NoPadConnected = 0;
  m_PadHasBeenConnected = false;
  m_DebounceStarted = false;
}

// ---------------------------------------------------------------------------
// The frame's input
// ---------------------------------------------------------------------------
void tMenuLib::PollInput() {
  const uint32_t WasMissing = m_NoPadConnected;
  m_NoPadConnected = 0;
  const uint32_t Now = QFSys_GetTime();

  for (int32_t i = 0; i < MAXUSERS; ++i) {
    const uint32_t Bit = 1u << i;
    const int32_t Port = m_sCurrentUser[i];
    const tQFInput::tReadData* pRead = nullptr;
    if (tQFInput::tUser* pUser = InputUser(Port)) {
      pRead = pUser->ReadInput();
      if (!pUser->IsInputConnected()) {
        pRead = nullptr;
        m_NoPadConnected |= Bit;
      }
    }
    if (pRead && pRead->m_Pressed) {
      // A pointer on the screen moving the highlight with the direction pad
      // keeps the tooltip and does not count as input.
      const bool bPointerOnly = pRead->m_ValidCursorRead && (pRead->m_Pressed & ~DIRECTION_BUTTONS) == 0;
      if (!bPointerOnly) {
        tMLScreen::CloseToolTip();
        SetLastInputTimeToNow(i);
      }
      continue;
    }
    if (pRead && QFSys_TimeDiff(m_sLastInputTime[i], Now) <= IDLE_REBIND_MS) continue;
    // Pick up another allowed controller: a connected one with a button
    // held, or any connected one while unbound.
    for (int32_t j = 0; j < MAXPORTS; ++j) {
      if ((m_AllowedUsers[i] & (1u << j)) == 0) continue;
      tQFInput::tUser* pCandidate = InputUser(j);
      if (!pCandidate || !pCandidate->IsInputConnected()) continue;
      if (Port >= 0) {
        const tQFInput::tReadData* pCandidateRead = pCandidate->ReadInput();
        if (!pCandidateRead || !pCandidateRead->m_Pressed) continue;
      }
      pCandidate->Vibrate(0.0f, 0);
      SetCurrentUser(i, j);
      m_NoPadConnected &= ~Bit;
      SetLastInputTimeToNow(i);
      tMLScreen::CloseToolTip();
      break;
    }
  }

  m_NoPadConnected &= m_InsertionUsers;
  // Until a poll has seen every bound controller present, a missing one is
  // not a loss: start-up without controllers reports nothing.
  if (!m_NoPadConnected) {
    m_PadHasBeenConnected = true;
  } else if (!m_PadHasBeenConnected) {
    m_NoPadConnected = 0;
  }
  ReportUsers(g_QFCB_UsersPadRemoved, m_NoPadConnected & ~WasMissing);
  ReportUsers(g_QFCB_UsersPadInserted, WasMissing & ~m_NoPadConnected);

  const bool bRecheck = s_RecheckPolls > 0 && --s_RecheckPolls == 0;
  for (int32_t i = 0; i < MAXUSERS; ++i) {
    m_MouseMoved[i] = false;
    tQFCursor* pCursor = m_pCursors[i];
    if (!pCursor) continue;
    pCursor->Poll();
    m_MouseMoved[i] = pCursor->HasMoved();
    if (m_MouseMoved[i]) SetLastInputTimeToNow(i);
    // A pointer off the picture is not tested: the screen keeps the
    // highlight the buttons work from.
    if (!m_MouseMoved[i] && bRecheck) {
      tQFInput::tUser* pUser = InputUser(m_sCurrentUser[i]);
      const tQFInput::tReadData* pRead = pUser ? pUser->ReadInput() : nullptr;
      m_MouseMoved[i] = pRead && pRead->m_ValidCursorRead;
    }
  }

  const int32_t Active = m_NumActiveUsers < MAXUSERS ? m_NumActiveUsers : MAXUSERS;
  uint32_t Previous[MAXUSERS] = {};
  for (int32_t i = 0; i < Active; ++i) {
    Previous[i] = m_Buttons[i] | tMLScreen::GetAndZeroShortCutButtons(i);
    if (m_IgnoreInput) {
      Previous[i] = 0;
      m_ReleasedButtons[i] = 0;
    }
  }
  Debounce();
  for (int32_t i = 0; i < Active; ++i) {
    if (m_IgnoreInput) m_Buttons[i] = 0;
    m_ReleasedButtons[i] = Previous[i] & ~m_Buttons[i];
  }

  tMLScreen* pCurrent = tMLHistory::GetCurrentScreen();
  if (pCurrent) {
    pCurrent->CallEvent(EVENT_POSTREADINPUT, 0, nullptr, nullptr);
    for (int32_t u = 0; u < Active; ++u) {
      tMLBaseControl* pCtrl = pCurrent->GetHighlighted(u);
      if (tMLSelectFunc* pFunc = pCtrl ? pCtrl->GetSelectFn() : nullptr)
        pFunc->Call(pCtrl, nullptr, ACTION_POSTREADINPUT, u);
    }
  }
  for (int32_t i = 0; i < Active; ++i) {
    if ((m_Buttons[i] & DIRECTION_BUTTONS) == 0) continue;
    if (pCurrent) pCurrent->ReceivedDigitalInput(i);
    m_LastDigitalInputTime[i] = QFSys_GetTime();
  }
}

void tMenuLib::Debounce() {
  if (!m_DebounceStarted) {
    m_DebounceStarted = true;
    for (tDebounceState& rState : m_DebounceState)
      rState = {DEBOUNCE_DELAY, DEBOUNCE_DELAY, DEBOUNCE_RATE, 0, nullptr, nullptr};
  }
  tMLScreen* pCurrent = tMLHistory::GetCurrentScreen();
  const int32_t Active = m_NumActiveUsers < MAXUSERS ? m_NumActiveUsers : MAXUSERS;
  for (int32_t u = 0; u < Active; ++u) {
    tDebounceState& r = m_DebounceState[u];
    tQFInput::tUser* pUser = InputUser(m_sCurrentUser[u]);
    const tQFInput::tReadData* pRead = pUser ? pUser->ReadInput() : nullptr;
    uint32_t Pressed = pRead ? pRead->m_Pressed : 0;
    tMLBaseControl* pHigh = pCurrent ? pCurrent->GetHighlighted(u) : nullptr;

    // Buttons held since DebounceButtons stay ignored until let go.
    if (m_Debounce[u] == ALL_BUTTONS_HELD) {
      m_Debounce[u] = Pressed;
    } else {
      m_Debounce[u] &= Pressed;
    }
    Pressed &= ~m_Debounce[u];
    m_NoDebounceButtons[u] = Pressed;

    uint32_t RepeatMask = DIRECTION_BUTTONS;
    if (pHigh && AutoRepeats(pHigh) && r.m_pButtonPressedOn == pHigh) RepeatMask |= SELECT_BUTTONS;
    uint32_t Repeating = Pressed & RepeatMask;
    uint32_t Others = Pressed & ~RepeatMask;

    if (Pressed & SELECT_BUTTONS) {
      if (!r.m_pButtonPressedOn) r.m_pButtonPressedOn = pHigh;
    } else {
      r.m_pButtonPressedOn = nullptr;
    }
    if (!Repeating) {
      r.m_DebounceTimer = DEBOUNCE_DELAY;
      r.m_CurrentRate = DEBOUNCE_RATE;
    }
    // The select buttons stop repeating once the highlight moves or a
    // direction joins in; they do not count again until let go.
    if (r.m_pPreviousAutoRepeatButton &&
        ((Repeating & DIRECTION_BUTTONS) || r.m_pPreviousAutoRepeatButton != pHigh || r.m_pButtonPressedOn != pHigh)) {
      if ((Repeating | Others) & SELECT_BUTTONS) {
        Repeating &= ~SELECT_BUTTONS;
        Others &= ~SELECT_BUTTONS;
      } else {
        r.m_pPreviousAutoRepeatButton = nullptr;
      }
    }

    if (r.m_Debounce) {
      if (!r.m_pPreviousAutoRepeatButton && pHigh && AutoRepeats(pHigh) && r.m_pButtonPressedOn == pHigh)
        r.m_pPreviousAutoRepeatButton = pHigh;
      if (!Repeating) {
        r.m_Debounce = 0;
      } else if ((Pressed & tQFInput::ACTION_START) == 0) {
        const uint32_t Now = QFSys_GetTime();
        if (QFSys_TimeDiff(r.m_FrameTimer, Now) > DEBOUNCE_TICK_MS) {
          --r.m_Debounce;
          r.m_FrameTimer = Now;
        }
      }
      r.m_DebounceTimer = r.m_CurrentRate;
      Repeating = 0;
    } else if (Repeating) {
      r.m_Debounce = r.m_DebounceTimer;
      r.m_CurrentRate = DEBOUNCE_RATE;
      // Something is held, so the user is bound and has a reading.
      tQFInput* pInput = tQFInput::Get();
      tQFInput::tPort* pPort = pInput && pRead ? pInput->GetPort(m_sCurrentUser[u]) : nullptr;
      uint32_t Interval = DIGITAL_REPEAT_INTERVAL;
      if (pPort && pRead && pPort->GetType() == tQFInput::ANALOGUE) Interval = AnalogueInterval(*pRead, Repeating);
      r.m_CurrentRate = Interval;
      r.m_DebounceTimer = Interval;
    } else {
      r.m_CurrentRate = DEBOUNCE_RATE;
      r.m_DebounceTimer = DEBOUNCE_RATE;
    }
    m_Buttons[u] = Repeating | Others;
  }
}

void tMenuLib::RecheckPointers() { s_RecheckPolls = RECHECK_POLLS; }
