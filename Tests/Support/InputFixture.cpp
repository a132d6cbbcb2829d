/*
 * Gives each test a fresh input manager by running the same reset before and after it. Samples are
 * injected per channel and reach the users' records through Poll.
 */
#include "Support/InputFixture.h"

#include "Platform/HostInputScript.h"
#include "QFCursor/QFCursor.h"
#include "QFInput/MSInputGestureRecorder.h"

void InputFixture::ResetAll() {
  tQFCursor::SetCursor(nullptr, true);
  QFInput_DestroyForTests();
  HostSetInputScript({});
  HostKPADReset();
  tMSInputGestureRecorder::IgnoreSamples = false;
  tMSInputGestureRecorder::s_SaveCounter = 0;
}

// The screen record is copied in the initialiser list, before the body overwrites its size.
InputFixture::InputFixture() : m_SavedScreen(__QFScreen) {
  __QFScreen.Width = 640;
  __QFScreen.Height = 480;
  ResetAll();
  tQFInput::Get();
}

InputFixture::~InputFixture() {
  ResetAll();
  __QFScreen = m_SavedScreen;
}

KPADStatus InputFixture::Resting() { return KPADRestingSample(); }

tQFInputI* InputFixture::Manager() const { return static_cast<tQFInputI*>(tQFInput::Get()); }

// Index is not checked, so it must be below tQFInput::NUM_USERS.
tUserI* InputFixture::User(int32_t Index) const { return &Manager()->m_pUsers[Index]; }

const tQFInput::tReadData& InputFixture::Read(int32_t Index) const { return *User(Index)->ReadInput(); }

void InputFixture::Poll() { QFInputI_Poll(nullptr, nullptr); }

void InputFixture::Connect(int32_t Channel) { HostKPADSetConnected(Channel, true); }

void InputFixture::ConnectAll() {
  for (int32_t Channel = 0; Channel < 4; ++Channel) Connect(Channel);
  // One poll after the loop takes up all four channels together.
  Poll();
}

void InputFixture::RumbleAll(float Strength, int32_t Milliseconds) {
  for (int32_t Index = 0; Index < tQFInput::NUM_USERS; ++Index) User(Index)->Vibrate(Strength, Milliseconds);
  Poll();
}

void InputFixture::Press(int32_t Channel, uint32_t Buttons) {
  KPADStatus k = Resting();
  // Only the held buttons are set; the sample waits for the next Poll.
  k.hold = Buttons;
  HostKPADInject(Channel, &k, 1);
}
