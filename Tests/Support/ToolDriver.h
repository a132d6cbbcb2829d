// Runs a development tool (a debug list, the browser, a viewer) as a player
// would: remote 0's samples from a script, one per frame, on the recording
// back end with the fake clock stepping 30 ms a frame.
//
//   ToolDriver Driver;
//   Driver.Press(KPAD_BUTTON_DOWN);         // a frame held, a frame let go
//   Driver.Press(KPAD_BUTTON_A);
//   Driver.Press(KPAD_BUTTON_B);
//   List.Run();
//   EXPECT_LT(Driver.Frame(), Driver.Length() + 10);
//
// A tool still running 300 frames after the script ends is sent HOME and B
// every other frame, so that a test never hangs.  Main thread only; one
// driver at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Platform/KPAD.h"
#include "Platform/GXHost.h"

class ScopedGX;
class ScopedTestScreen;
class InputFixture;
class FakeClock;

class ToolDriver {
 public:
  // The null back end (draws nothing, records nothing) serves a test of
  // walks that draw far more than a recording could hold.
  explicit ToolDriver(HostGXBackendKind Kind = HostGXBackendKind::Recording);
  ~ToolDriver();
  ToolDriver(const ToolDriver&) = delete;
  ToolDriver& operator=(const ToolDriver&) = delete;

  // Frames of these buttons held.
  void Hold(uint32_t Buttons, int32_t Frames);
  // One frame held, one let go.
  void Press(uint32_t Buttons) {
    Hold(Buttons, 1);
    Hold(0, 1);
  }
  // Called at every frame end with the frame's number (from 1).
  void OnFrame(std::function<void(size_t)> Fn) { m_OnFrame = std::move(Fn); }
  void Restart() {
    m_Script.clear();
    m_Frame = 0;
  }

  size_t Frame() const { return m_Frame; }
  size_t Length() const { return m_Script.size(); }
  // The recording back end's calls and draws.
  HostGXRecording& Recording();
  FakeClock& Clock() { return *m_pClock; }

 private:
  static int32_t NextSample(void*, void* pUser);

  std::vector<KPADStatus> m_Script;
  size_t m_Frame = 0;
  std::function<void(size_t)> m_OnFrame;
  FakeClock* m_pClock;
  ScopedGX* m_pGX;
  ScopedTestScreen* m_pScreen;
  InputFixture* m_pInput;
};
