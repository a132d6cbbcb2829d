// The console back end's poll: the remote channels read and merged, their
// connection, battery information and rumble, and the connection events.
#include "QFInput/MSInput.h"

#include <cstring>

#include "Platform/PAD.h"
#include "QFCallBack/QFCallBack.h"
#include "QFCursor/QFCursor.h"
#include "QFDebug/QFDebug.h"
#include "QFInput/QFInputI.h"
#include "QFInput/Shared/QFInputInternal.h"
#include "QFScreen/MSScreen.h"
#include "QFScreen/QFScreen.h"
#include "QFSys/QFSys.h"
#include "XQMem/XQMem.h"

namespace {

tMSInput* s_pMSInput = nullptr;
// The extension counts as attached for this many polls after a sample showed it.
constexpr uint8_t NUNCHUK_POLLS = 5;

void AddVec3(KPADVec3& rSum, const KPADVec3& v) {
  rSum.x += v.x;
  rSum.y += v.y;
  rSum.z += v.z;
}
void ScaleVec3(KPADVec3& v, float s) {
  v.x *= s;
  v.y *= s;
  v.z *= s;
}

}  // namespace

float MSInput_PointerSpanWidth() {
  const float Width = static_cast<float>(__QFScreen.Width);
  return MSScreen_IsWideScreen() && MSScreen_GetWideScreenSquashEnabled() ? Width * 4.0f / 3.0f : Width;
}

tMSInput* tMSInput::Get() {
  if (!s_pMSInput) s_pMSInput = new (XQMEM_NORMAL, __LINE__, "MSInput.cpp") tMSInput();
  return s_pMSInput;
}

void tMSInput::CloseDown() {
  tMSInput* p = s_pMSInput;
  s_pMSInput = nullptr;
  QFDelete(p);
}

tMSInput::tMSInput()
    : m_pPorts(nullptr),
      m_NumStoredAccelerations(),
      m_KPadStatus(),
      m_PadErr(),
      m_WPADInfo(),
      m_WPADInfoPending(),
      m_WPADInfoLastTime(),
      m_NumBadReads(),
      m_EventData(),
      m_GestureRecorder(nullptr) {
  // One gesture recorder for each channel.
  m_GestureRecorder =
      QFNewArray<tMSInputGestureRecorder>(MSINPUT_NUM_CHANNELS, XQMEM_NORMAL, __LINE__, "MSInput.cpp");
  // The pads' allocator and start-up.
  WPADRegisterAllocator(MSInput_Alloc32, MSInput_Free32);
  PADInit();
  KPADInit();
  // The pads' smoothing of distance, acceleration and position.
  for (int32_t Channel = 0; Channel < MSINPUT_NUM_CHANNELS; ++Channel) {
    KPADSetDistParam(Channel, 0.02f, 0.98f);
    KPADSetAccParam(Channel, 0.05f, 0.95f);
    KPADSetPosParam(Channel, 0.05f, 0.95f);
  }
  // The ports, each reading its channel's status.
  m_pPorts = QFNewArray<tPortI>(tQFInput::NUM_PORTS, XQMEM_NORMAL, __LINE__, "MSInput.cpp");
  QFASSERT(m_pPorts && m_GestureRecorder, "The input ports could not be created");
  for (int32_t Channel = 0; m_pPorts && Channel < MSINPUT_NUM_CHANNELS; ++Channel) {
    m_pPorts[Channel].m_pKPadStatus = &m_KPadStatus[Channel];
    m_pPorts[Channel].m_pWPADInfo = &m_WPADInfo[Channel];
    m_PadErr[Channel] = MSINPUT_PADERR_UNSEEN;
    m_NumBadReads[Channel] = 0;
    m_WPADInfoLastTime[Channel] = 0;
  }
}

tMSInput::~tMSInput() {
  QFDeleteArray(m_pPorts);
  QFDeleteArray(m_GestureRecorder);
}

KPADStatus* tMSInput::GetKPadStatus(int32_t Channel) {
  if (Channel < 0 || Channel >= MSINPUT_NUM_CHANNELS) return nullptr;
  return &m_KPadStatus[Channel];
}

tMSInputGestureRecorder* tMSInput::GetGestureRecorder(int32_t Channel) {
  if (Channel < 0 || Channel >= MSINPUT_NUM_CHANNELS || !m_GestureRecorder) {
    QFFAILF("There are gesture recorders for channels 0 to 3 only; channel %d has none", Channel);
    return nullptr;
  }
  return &m_GestureRecorder[Channel];
}

void tMSInput::Poll() {
  if (!m_pPorts) return;
  // The pointer's span for the layer's mouse and scripts.
  HostKPADSetPointerSpan(MSInput_PointerSpanWidth(), static_cast<float>(__QFScreen.Height));
  // No insertion or removal seen yet this poll.
  m_EventData.m_PortInsertion = 0;
  m_EventData.m_PortRemoval = 0;
  // Read every channel.
  for (int32_t Channel = 0; Channel < MSINPUT_NUM_CHANNELS; ++Channel) PollChannel(Channel);
  // Report what was inserted or removed, then hand the mouse over.
  ProcessDeviceChanges();
  HandOverMouse();
}

void tMSInput::PollChannel(int32_t c) {
  tPortI& rPort = m_pPorts[c];
  KPADStatus& rStatus = m_KPadStatus[c];
  // 2.1
  KPADStatus aSamples[KPAD_MAX_READ_BUFS];
  const int32_t n = KPADRead(c, aSamples, KPAD_MAX_READ_BUFS);
  bool bStick = false;
  if (n <= 0) {
    // 2.2 The remote is gone after 61 empty polls; the record repeats until then.
    const int32_t Before = m_NumBadReads[c];
    if (m_NumBadReads[c] < INT32_MAX) ++m_NumBadReads[c];
    if (Before > MSINPUT_MAX_BAD_READS && rPort.IsDeviceConnected()) {
      rPort.m_DeviceType = MSINPUT_DEVICE_NONE;
      m_EventData.m_PortRemoval |= 1u << c;
      m_PadErr[c] = -1;
      std::memset(&rStatus, 0, sizeof(rStatus));
      std::memset(&m_WPADInfo[c], 0, sizeof(m_WPADInfo[c]));
      m_WPADInfoLastTime[c] = 0;
      rPort.m_NunChukConnect = 0;
    }
  } else {
    // 2.3
    if (!rPort.IsDeviceConnected()) {
      rPort.m_DeviceType = MSINPUT_DEVICE_REMOTE;
      m_EventData.m_PortInsertion |= 1u << c;
      m_PadErr[c] = 0;
      std::memset(&m_WPADInfo[c], 0, sizeof(m_WPADInfo[c]));
      m_WPADInfoLastTime[c] = 0;
    }
    m_NumBadReads[c] = 0;
    std::memset(&rStatus, 0, sizeof(rStatus));
    // 2.4 Merge, oldest first.
    uint32_t Hold = 0, Trig = 0, Release = 0;
    KPADVec3 AccSum{0, 0, 0}, ExAccSum{0, 0, 0};
    KPADVec2 PosSum{0, 0}, HorizonSum{0, 0};
    float DistSum = 0.0f, SpeedSum = 0.0f, ExSpeedSum = 0.0f;
    int32_t Taken = 0;
    m_NumStoredAccelerations[c] = 0;
    tMSInputGestureRecorder* pRecorder = m_GestureRecorder ? &m_GestureRecorder[c] : nullptr;
    const float StepMs = (1000.0f / FPS) / static_cast<float>(n);
    for (int32_t i = 0; i < n; ++i) {
      KPADStatus Sample = aSamples[i];
      if (Sample.wpad_err != 0) continue;
      bool bHasStick = false;
      if (Sample.dev_type == WPAD_DEV_STICK_EXTENSION) {
        bHasStick = true;
        bStick = true;
      } else if (Sample.dev_type == WPAD_DEV_TWO_STICKS) {
        // That layout's sticks read as centred.
        std::memset(&Sample.ex_status, 0, sizeof(Sample.ex_status));
      } else if (Sample.dev_type != WPAD_DEV_REMOTE) {
        continue;
      }
      if (pRecorder) pRecorder->Poll(Sample, StepMs);
      rStatus = Sample;
      Hold |= Sample.hold;
      Trig |= Sample.trig;
      Release |= Sample.release;
      DistSum += Sample.dist;
      PosSum.x += Sample.pos.x;
      PosSum.y += Sample.pos.y;
      HorizonSum.x += Sample.horizon.x;
      HorizonSum.y += Sample.horizon.y;
      AddVec3(AccSum, Sample.acc);
      SpeedSum += Sample.acc_speed;
      if (bHasStick) {
        AddVec3(ExAccSum, Sample.ex_status.stick_ext.acc);
        ExSpeedSum += Sample.ex_status.stick_ext.acc_speed;
      }
      if (m_NumStoredAccelerations[c] < MSINPUT_MAX_STORED_ACCELERATIONS)
        m_StoredAccelerations[c][m_NumStoredAccelerations[c]++] = qfvector(Sample.acc.x, Sample.acc.y, Sample.acc.z);
      ++Taken;
    }
    // 2.5 Averages, and the speeds' sums: the change over the whole frame.
    if (Taken > 0) {
      const float Inverse = 1.0f / static_cast<float>(Taken);
      rStatus.hold = Hold;
      rStatus.trig = Trig;
      rStatus.release = Release;
      rStatus.dist = DistSum * Inverse;
      rStatus.pos = KPADVec2{PosSum.x * Inverse, PosSum.y * Inverse};
      rStatus.horizon = KPADVec2{HorizonSum.x * Inverse, HorizonSum.y * Inverse};
      ScaleVec3(AccSum, Inverse);
      rStatus.acc = AccSum;
      rStatus.acc_speed = SpeedSum;
      if (bStick) {
        ScaleVec3(ExAccSum, Inverse);
        rStatus.ex_status.stick_ext.acc = ExAccSum;
        rStatus.ex_status.stick_ext.acc_speed = ExSpeedSum;
      }
    }
  }
  // 2.6 The extension is taken for attached until 4 polls after the last
  // sample that showed it.
  if (bStick)
    rPort.m_NunChukConnect = NUNCHUK_POLLS;
  else if (rPort.m_NunChukConnect > 0)
    --rPort.m_NunChukConnect;
  // 2.7 The battery every 30 s.
  const uint32_t Now = QFSys_GetTime();
  if (QFSys_TimeDiff(m_WPADInfoLastTime[c], Now) > MSINPUT_INFO_INTERVAL) {
    m_WPADInfoLastTime[c] = Now;
    WPADGetInfoAsync(c, &m_WPADInfoPending[c], WPADGetInfoFinished);
  }
  // 2.8
  rPort.PollVibrate();
}

void tMSInput::ProcessDeviceChanges() {
  if (m_EventData.m_PortInsertion == 0 && m_EventData.m_PortRemoval == 0) return;
  m_EventData.m_UserInsertion = 0;
  m_EventData.m_UserRemoval = 0;
  tQFInputI* pInput = QFInput_GetManager();
  for (int32_t User = 0; pInput && pInput->m_pUsers && User < tQFInput::NUM_USERS; ++User) {
    const tUserI& rUser = pInput->m_pUsers[User];
    for (int32_t i = 0; i < rUser.m_NumPorts; ++i) {
      const int32_t Port = rUser.m_PortIndices[i];
      if (Port < 0 || Port >= 32) continue;
      if (m_EventData.m_PortRemoval & (1u << Port)) m_EventData.m_UserRemoval |= 1u << User;
      if (m_EventData.m_PortInsertion & (1u << Port)) {
        QFDebug_Printf("New connection detected... ");
        // The channel offered, and disconnected on refusal, is the port's own.
        intptr_t Channel = Port;
        if (g_QFCB_InputDeviceConnected.CallFns(reinterpret_cast<void*>(Channel)) == 0) {
          m_EventData.m_UserInsertion |= 1u << User;
          QFDebug_Printf("ACCEPTED!\n");
        } else {
          if (Port < MSINPUT_NUM_CHANNELS) WPADDisconnect(Port);
          m_pPorts[Port].m_DeviceType = MSINPUT_DEVICE_NONE;
          QFDebug_Printf("REJECTED!\n");
        }
      }
    }
  }
  if (pInput) pInput->GetCallBackList()->CallFns(&m_EventData);
}

// The engine's own cursor in mouse mode follows the host's mouse: its place
// on the picture (less the offset that mouse mode adds back), its buttons, a
// click between two polls as a press and then a release, and the wheel.
void tMSInput::HandOverMouse() {
  tQFCursorI* pCursor = dynamic_cast<tQFCursorI*>(tQFCursor::m_pCursor);
  if (!pCursor || pCursor->m_User >= 0) return;
  HostKPADMouse Mouse;
  HostKPADTakeMouse(Mouse);
  if (Mouse.onPicture)
    pCursor->SetMousePosition(Mouse.x - static_cast<float>((640 - __QFScreen.Width) / 2),
                              Mouse.y - static_cast<float>((480 - __QFScreen.Height) / 2));
  else
    pCursor->SetMouseOutside();
  auto Down = [](uint32_t Buttons, uint32_t Bit) { return (Buttons & Bit) != 0; };
  const uint32_t Seen = Mouse.held | Mouse.clicked;
  pCursor->SetMouseButtons(Down(Seen, 1), Down(Seen, 2), Down(Seen, 4), Down(Seen, 8), Down(Seen, 16));
  if (Mouse.clicked & ~Mouse.held)
    pCursor->SetMouseButtons(Down(Mouse.held, 1), Down(Mouse.held, 2), Down(Mouse.held, 4), Down(Mouse.held, 8),
                             Down(Mouse.held, 16));
  if (Mouse.wheel != 0.0f) pCursor->SetMouseWheel(Mouse.wheel);
}

void* MSInput_Alloc32(uint32_t Size) {
  if (Size > static_cast<uint32_t>(INT32_MAX)) return nullptr;
  return tXQMem::Claim(static_cast<int32_t>(Size), MSINPUT_CLAIM_FLAGS, __LINE__, "MSInput.cpp");
}

uint8_t MSInput_Free32(void* pBlock) {
  tXQMem::Release(pBlock);
  return 1;
}

void WPADGetInfoFinished(int32_t Channel, int32_t) {
  if (!s_pMSInput || Channel < 0 || Channel >= MSINPUT_NUM_CHANNELS) return;
  s_pMSInput->m_WPADInfo[Channel] = s_pMSInput->m_WPADInfoPending[Channel];
}
