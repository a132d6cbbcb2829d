// The input manager: creation, the frame poll, ports and users, the usage
// check of ScanPorts and the input trace of scripted runs.
#include "QFInput/QFInput.h"

#include <atomic>

#include "Platform/HostInputScript.h"
#include "Platform/OS.h"
#include "QFDebug/QFDebug.h"
#include "QFInput/MSInput.h"
#include "QFInput/QFInputI.h"
#include "QFInput/Shared/QFInputInternal.h"
#include "QFMaths/QFTrig.h"
#include "XQMem/XQMem.h"

tQFInput::tMappingArray g_DefaultMapping;

namespace {

tQFInputI* s_pInput = nullptr;
// The frame counter of the last ScanPorts call (none yet: far from any).
uint32_t s_LastScanFrame = 0xFFFFFFF0u;

#if !ORBIAN_RELEASE_BUILD
// The input trace of a scripted run: the first four users' held actions and
// pointer, printed when they change, so that a headless run's input can be
// followed and compared from run to run.  Each poll traces the records of the
// frame that ends (assembled now for a user no one read), under the number of
// the frame whose poll fed them: a script's step at frame F shows at F.
struct tTraced {
  uint32_t m_Pressed = 0;
  bool m_bValid = false;
  float m_X = 0.0f, m_Y = 0.0f;
};
tTraced s_Traced[4];
uint32_t s_PolledFrame = 0;  // frames presented at the last poll

void TraceUsers(tQFInputI* pInput) {
  if (HostGetInputScript().empty() || !pInput->m_pUsers) return;
  for (int32_t User = 0; User < 4; ++User) {
    const tQFInput::tReadData* pRead = pInput->m_pUsers[User].ReadInput();
    tTraced Now;
    Now.m_Pressed = pRead->m_Pressed;
    Now.m_bValid = pRead->m_ValidCursorRead;
    Now.m_X = Now.m_bValid ? pRead->m_XCursor : 0.0f;
    Now.m_Y = Now.m_bValid ? pRead->m_YCursor : 0.0f;
    tTraced& Was = s_Traced[User];
    if (Now.m_Pressed == Was.m_Pressed && Now.m_bValid == Was.m_bValid && Now.m_X == Was.m_X && Now.m_Y == Was.m_Y)
      continue;
    Was = Now;
    if (Now.m_bValid)
      QFDebug_Printf("Input frame %u: user %d pressed 0x%07x cursor (%.2f, %.2f)\n", s_PolledFrame, User,
                     Now.m_Pressed, Now.m_X, Now.m_Y);
    else
      QFDebug_Printf("Input frame %u: user %d pressed 0x%07x cursor off\n", s_PolledFrame, User, Now.m_Pressed);
  }
}
#endif

}  // namespace

// ---------------------------------------------------------------------------
// tQFInput
// ---------------------------------------------------------------------------
tQFInput* tQFInput::Get() {
  if (!s_pInput) {
    s_pInput = new (XQMEM_NORMAL, __LINE__, "QFInput.cpp") tQFInputI();
    if (s_pInput) QFInput_InstallAssertInput();
  }
  return s_pInput;
}

float tQFInput::ScaleAnalogue(float Value, float Min, float Max, float OutMin, float OutMax, float DeadZone) {
  if (Value < 0.0f) {
    if (Value > -DeadZone) return 0.0f;
    if (Value < Min) return OutMin;
    return OutMin * (Value + DeadZone) / (Min + DeadZone);
  }
  if (Value < DeadZone) return 0.0f;
  if (Value > Max) return OutMax;
  return OutMax * (Value - DeadZone) / (Max - DeadZone);
}

void tQFInput::tUser::PortRead(tPort* pPort, const tMappingArray& rMapping, tReadData& rData) {
  pPort->Read(rMapping, m_RawMap, rData);
}
void tQFInput::tUser::PortEnablePressedHistory(tPort* pPort, bool bEnable, uint32_t Count) {
  pPort->EnablePressedHistory(bEnable, Count);
}
void tQFInput::tUser::PortGetKeyPressedHistory(tPort* pPort, int32_t* pCount, tKeyHistory* pHistory) {
  pPort->GetKeyPressedHistory(pCount, pHistory);
}
void tQFInput::tUser::PortVibrate(tPort* pPort, float Intensity) { pPort->Vibrate(Intensity); }

// ---------------------------------------------------------------------------
// tQFInputI
// ---------------------------------------------------------------------------
tQFInputI::tQFInputI() : m_pUsers(nullptr), m_pMSInput(nullptr), m_ReadFlag(), m_FrameCounter(0) {
  // The event list is a member; the back end.  A stick's angle reads the
  // trigonometry tables, which the start-up order builds only after the
  // input: frames presented in between read the users too.
  QFTrig_Initialise();
  m_KeySuspended = false;
  m_pMSInput = tMSInput::Get();
  // Ports know their numbers.
  for (int32_t Port = 0; Port < NUM_PORTS; ++Port)
    if (tPort* pPort = GetPort(Port)) PortSetID(pPort, Port);
  // The shared default mapping, on no port yet.
  for (int32_t i = 0; i < NUM_INDICES; ++i) {
    g_DefaultMapping.m_Map[i].m_ID = static_cast<tID>(ID_LEFT + i);
    g_DefaultMapping.m_Map[i].m_Port = -1;
  }
  // The users: user n reads port n.
  m_pUsers = QFNewArray<tUserI>(NUM_USERS, XQMEM_NORMAL, __LINE__, "QFInput.cpp");
  QFASSERT(m_pUsers, "The input users could not be created");
  for (int32_t User = 0; m_pUsers && User < NUM_USERS; ++User) {
    tUserI& rUser = m_pUsers[User];
    rUser.m_pQFInputI = this;
    tPort* pPort = GetPort(User);
    if (pPort)
      rUser.SetMapping(pPort->GetDefaultMapping());
    else
      rUser.SetMapping(g_DefaultMapping);
    UserSetID(&rUser, User);
  }
  // The default mapping now names port 0; nothing is read yet.
  for (int32_t i = 0; i < NUM_INDICES; ++i) g_DefaultMapping.m_Map[i].m_Port = 0;
  for (bool& bRead : m_ReadFlag) bRead = false;
  m_FrameCounter = 0;
  // Polled at every frame's end.
  g_QFCB_FrameSwap.AddFn(QFInputI_Poll, nullptr);
}

tQFInputI::~tQFInputI() {
  g_QFCB_FrameSwap.RemoveFn(QFInputI_Poll, nullptr);
  QFDeleteArray(m_pUsers);
  m_pUsers = nullptr;
  tMSInput::CloseDown();
  m_pMSInput = nullptr;
  m_CBL.RemoveAllFns();
}

tQFInput::tUser* tQFInputI::GetUser(int32_t Index) {
  if (Index < 0 || Index >= NUM_USERS || !m_pUsers) {
    QFFAILF("There are only %d input users; user %d does not exist", NUM_USERS, Index);
    return nullptr;
  }
  return &m_pUsers[Index];
}

tQFInput::tPort* tQFInputI::GetPort(int32_t Index) {
  if (Index < 0 || Index >= NUM_PORTS) {
    QFFAILF("There are only %d input ports; port %d does not exist", NUM_PORTS, Index);
    return nullptr;
  }
  return m_pMSInput ? m_pMSInput->GetPort(Index) : nullptr;
}

void tQFInputI::ScanPorts() {
  // A rescan every frame would stall the game: callers scan at most every
  // other frame.
  const bool bTooSoon = s_LastScanFrame == m_FrameCounter - 1;
  s_LastScanFrame = m_FrameCounter;
  if (bTooSoon) {
    QFFAIL("ScanPorts was called in two frames in a row; it is not meant to be called every frame");
    return;
  }
  if (m_pMSInput) m_pMSInput->ScanPorts();
}

void tQFInputI::SetReadFlag(int32_t User, bool bRead) {
  if (User >= 0 && User < NUM_USERS) m_ReadFlag[User] = bRead;
}

bool tQFInputI::GetReadFlag(int32_t User) const { return User >= 0 && User < NUM_USERS && m_ReadFlag[User]; }

void tQFInputI::PostPoll() {
  for (bool& bRead : m_ReadFlag) bRead = false;
  ++m_FrameCounter;
}

int32_t QFInputI_Poll(void*, void*) {
  tQFInputI* pInput = s_pInput;
  if (!pInput) return 0;
  QFInput_EnterPoll();
#if !ORBIAN_RELEASE_BUILD
  TraceUsers(pInput);
#endif
  if (pInput->m_pMSInput) pInput->m_pMSInput->Poll();
  for (int32_t User = 0; pInput->m_pUsers && User < tQFInput::NUM_USERS; ++User) pInput->m_pUsers[User].PollVibrate();
  pInput->PostPoll();
#if !ORBIAN_RELEASE_BUILD
  s_PolledFrame = HostOSFramesPresented();
#endif
  QFInput_LeavePoll();
  return 0;
}

tQFInputI* QFInput_GetManager() { return s_pInput; }

bool QFInput_IsCreated() { return s_pInput != nullptr; }

void QFInput_DestroyForTests() {
  QFInput_RemoveAssertInput();
  QFDelete(s_pInput);
  s_pInput = nullptr;
  s_LastScanFrame = 0xFFFFFFF0u;
  QFInput_ResetUserStatics();
#if !ORBIAN_RELEASE_BUILD
  for (tTraced& rTraced : s_Traced) rTraced = tTraced();
  s_PolledFrame = 0;
#endif
}
