/*
 * Feeds remote 0 from a script, one sample at each frame swap, and steps the fake clock with it.
 * The constructor hooks NextSample up last and the destructor unhooks it first, so the callback
 * does not meet a member that is unmade or deleted.
 */
#include "Support/ToolDriver.h"

#include "QFCallBack/QFCallBack.h"
#include "Support/FakeClock.h"
#include "Support/GXTestSupport.h"
#include "Support/InputFixture.h"
#include "Support/TestCamera.h"
#include "Support/TestScreen.h"

ToolDriver::ToolDriver(HostGXBackendKind Kind) {
  m_pClock = new FakeClock();
  m_pGX = new ScopedGX(Kind, &GXNtsc480IntDf);
  m_pScreen = new ScopedTestScreen(GXNtsc480IntDf);
  TestCamera_MakeIdentityCurrent();
  m_pInput = new InputFixture();
  m_pInput->Connect(0);
  g_QFCB_FrameSwap.AddFn(NextSample, this);
}

ToolDriver::~ToolDriver() {
  g_QFCB_FrameSwap.RemoveFn(NextSample, this);
  delete m_pInput;
  delete m_pScreen;
  delete m_pGX;
  delete m_pClock;
}

void ToolDriver::Hold(uint32_t Buttons, int32_t Frames) {
  KPADStatus k = KPADRestingSample();
  k.hold = Buttons;
  for (int32_t i = 0; i < Frames; ++i) m_Script.push_back(k);
}

HostGXRecording& ToolDriver::Recording() { return m_pGX->Recording(); }

int32_t ToolDriver::NextSample(void*, void* pUser) {
  ToolDriver& d = *static_cast<ToolDriver*>(pUser);
  if (d.m_Frame < d.m_Script.size()) {
    HostKPADInject(0, &d.m_Script[d.m_Frame], 1);
  } else {
    KPADStatus k = KPADRestingSample();
    // Buttons alternate so that a tool waiting for a fresh press gets one: after a script of 4
    // samples, m_Frame 305 holds them and 306 lets go.
    if (d.m_Frame > d.m_Script.size() + 300) k.hold = d.m_Frame % 2 ? (KPAD_BUTTON_B | KPAD_BUTTON_HOME) : 0;
    HostKPADInject(0, &k, 1);
  }
  ++d.m_Frame;
  d.m_pClock->AdvanceMilliseconds(30);
  if (d.m_OnFrame) d.m_OnFrame(d.m_Frame);
  return 0;
}
