// The input module afresh for one test, with its controllers injected.
//
//   InputFixture Input;                       // a new manager, every channel back to its host source
//   Input.Connect(1);                         // channel 1 delivers resting samples
//   KPADStatus k = InputFixture::Resting();
//   k.hold = KPAD_BUTTON_A;
//   HostKPADInject(1, &k, 1);
//   Input.Poll();                             // the frame's end
//   EXPECT_TRUE(Input.User(1)->ReadInput()->m_Pressed & tQFInput::ACTION_BUTTON1);
//
// While it exists the screen record (__QFScreen) is 640 × 480.  The
// destructor destroys the manager, the back end and the current cursor again
// and puts the channels, the input script, the gesture recorder's statics and
// the screen record back as they were.  Main thread only.
#pragma once

#include <cstdint>

#include "Platform/KPAD.h"
#include "QFInput/QFInputI.h"
#include "QFScreen/MSScreenRecord.h"

class InputFixture {
 public:
  InputFixture();
  ~InputFixture();
  InputFixture(const InputFixture&) = delete;
  InputFixture& operator=(const InputFixture&) = delete;

  static void ResetAll();
  // A remote at rest: level, nothing pressed, the pointer off the picture.
  static KPADStatus Resting();

  tQFInputI* Manager() const;
  tUserI* User(int32_t Index) const;
  // The user's record of this frame (ReadInput).
  const tQFInput::tReadData& Read(int32_t Index) const;
  // The frame's end: QFInputI_Poll.
  void Poll();
  // The channel repeats resting samples from now on (and is connected after
  // the next poll).
  void Connect(int32_t Channel);
  // Channels 0 to 3 connected, and one poll.
  void ConnectAll();
  // Every user rumbles at Strength for Milliseconds, and one poll.
  void RumbleAll(float Strength, int32_t Milliseconds);
  // Queues one sample with these buttons held (the rest at rest, the pointer
  // off the picture).
  void Press(int32_t Channel, uint32_t Buttons);

 private:
  tMSScreen m_SavedScreen;
};
