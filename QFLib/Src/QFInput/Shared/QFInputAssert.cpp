// The assertion loop's interface to the controllers (QFDebug/QFDebugScreen.h).
//
// On the main thread it polls the controllers itself and reads every user.
// On any other thread (a thread waiting for its report) it never touches the
// controllers: it answers the pressed masks that the main thread published
// when it last assembled each user's record.  A report raised on the main
// thread inside a poll or a read (an input event callback that asserts)
// cannot poll inside the poll: it reads the remotes' buttons straight from
// the console layer instead, taking samples the game then never sees.
#include <atomic>
#include <cstdio>

#include "Platform/KPAD.h"
#include "Platform/VI.h"
#include "QFDebug/QFDebugScreen.h"
#include "QFInput/MSInput.h"
#include "QFInput/QFInputI.h"
#include "QFInput/Shared/QFInputInternal.h"
#include "QFThread/QFThread.h"

static_assert(QFDEBUG_ACTION_BUTTON2 == tQFInput::ACTION_BUTTON2 && QFDEBUG_ACTION_BUTTON3 == tQFInput::ACTION_BUTTON3,
              "the assertion loop's buttons are the input manager's actions");
static_assert(QFDEBUG_ASSERT_IGNORE_MASK == (tQFInput::ACTION_BUTTON2 | tQFInput::ACTION_BACK),
              "silencing a site is BUTTON2 or BACK");
static_assert(QFDEBUG_ASSERT_CLOSE_MASK == 0x43FF90 && QFDEBUG_ASSERT_DISARM_MASK == 0xC3FFF0 &&
                  (QFDEBUG_ASSERT_CLOSE_MASK & tQFInput::ACTION_SELECT) && (QFDEBUG_ASSERT_DISARM_MASK & tQFInput::ACTION_BACK),
              "the assertion loop's masks are made of the input manager's actions");

namespace {

std::atomic<uint32_t> s_Published[tQFInput::NUM_USERS];
// Main thread only: polls and reads under way.
int32_t s_Busy = 0;

bool OnMainThread() { return tQFThread::IsGraphicsThread(); }

void ReadPublished(uint32_t aPressed[tQFInput::NUM_USERS]) {
  for (int32_t User = 0; User < tQFInput::NUM_USERS; ++User)
    aPressed[User] = s_Published[User].load(std::memory_order_acquire);
}

// Main thread inside a poll or a read: each remote's buttons held in the
// samples since the last look (none without a device), through every user's
// mapping.
void ReadChannelsDirectly(tQFInputI* pInput, uint32_t aPressed[tQFInput::NUM_USERS]) {
  HostVIPumpEvents();
  uint32_t aHold[MSINPUT_NUM_CHANNELS] = {};
  for (int32_t Channel = 0; Channel < MSINPUT_NUM_CHANNELS; ++Channel) {
    KPADStatus aSamples[KPAD_MAX_READ_BUFS];
    const int32_t n = KPADRead(Channel, aSamples, KPAD_MAX_READ_BUFS);
    for (int32_t i = 0; i < n; ++i)
      if (aSamples[i].wpad_err == 0) aHold[Channel] |= aSamples[i].hold;
  }
  for (int32_t User = 0; User < tQFInput::NUM_USERS; ++User) {
    tUserI& rUser = pInput->m_pUsers[User];
    aPressed[User] = 0;
    for (int32_t i = 0; i < rUser.m_NumPorts; ++i) {
      const int32_t Port = rUser.m_PortIndices[i];
      if (Port < 0 || Port >= MSINPUT_NUM_CHANNELS || !pInput->m_pMSInput) continue;
      aPressed[User] |= pInput->m_pMSInput->GetPort(Port)->ButtonsHeld(rUser.m_Mapping, rUser.m_RawMap, aHold[Port]);
    }
  }
}

// Main thread: one poll of the controllers and a read of every user.
void PollNow(uint32_t aPressed[tQFInput::NUM_USERS]) {
  tQFInputI* pInput = QFInput_GetManager();
  if (!pInput || !pInput->m_pUsers) {
    ReadPublished(aPressed);
    return;
  }
  if (s_Busy > 0) {
    ReadChannelsDirectly(pInput, aPressed);
    return;
  }
  // The window's events (a released key) arrive only through the pump.
  HostVIPumpEvents();
  QFInputI_Poll(nullptr, nullptr);
  for (int32_t User = 0; User < tQFInput::NUM_USERS; ++User)
    aPressed[User] = pInput->m_pUsers ? pInput->m_pUsers[User].ReadInput()->m_Pressed : 0;
}

class tInputAssert : public tQFDebugAssertInput {
 public:
  void Poll(uint32_t aPressed[NUM_USERS]) override {
    if (OnMainThread())
      PollNow(aPressed);
    else
      ReadPublished(aPressed);
  }

  // The font's inline icon of the button, "{controller/BUTTONB}".  Each
  // action has a text of its own, so that the icons of several actions can
  // be asked for in one expression (the help line asks for two).
  const char* ActionToSpriteName(uint32_t Action) override {
    tQFInputI* pInput = QFInput_GetManager();
    if (!pInput || !pInput->m_pUsers) return "";
    int32_t Index = 0;
    for (uint32_t Bits = Action; Bits > 1; Bits >>= 1) ++Index;
    static char s_Icons[32][48];  // graphics thread only
    std::snprintf(s_Icons[Index], sizeof(s_Icons[Index]), "{controller/%s}",
                  pInput->m_pUsers[0].ActionToSpriteName(static_cast<tQFInput::tAction>(Action)));
    return s_Icons[Index];
  }
};

tInputAssert s_AssertInput;

}  // namespace

void QFInput_InstallAssertInput() {
  for (std::atomic<uint32_t>& rMask : s_Published) rMask.store(0, std::memory_order_relaxed);
  QFDebug_SetAssertInput(&s_AssertInput);
}

void QFInput_RemoveAssertInput() {
  if (QFDebug_GetAssertInput() == &s_AssertInput) QFDebug_SetAssertInput(nullptr);
  s_Busy = 0;
}

void QFInput_EnterPoll() {
  if (OnMainThread()) ++s_Busy;
}

void QFInput_LeavePoll() {
  if (OnMainThread() && s_Busy > 0) --s_Busy;
}

void QFInput_Publish(int32_t User, uint32_t Pressed) {
  if (User >= 0 && User < tQFInput::NUM_USERS) s_Published[User].store(Pressed, std::memory_order_release);
}
