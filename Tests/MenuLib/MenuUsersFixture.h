// A menu library fixture with the input module afresh and a manual clock:
// every menu user reset, controllers injected frame by frame, and the shared
// screen state a frame leaves behind cleared after each test.
//
//   class MyTest : public MenuUsersFixture {};
//   TEST_F(MyTest, Binds) {
//     Connect(0);
//     m_pLib->SetAllowedUserMask(0, 1);
//     Frame({{0, KPAD_BUTTON_A}});   // channel 0 holds A for one frame; the menus poll
//   }
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "MenuLibTestSupport.h"
#include "Platform/KPAD.h"
#include "Support/FakeClock.h"
#include "Support/InputFixture.h"

class tMLStyle;

class MenuUsersFixture : public MenuLibFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The samples of one frame (a channel's held buttons, or resting for every
  // other connected channel) and the input layer's poll at the frame's end.
  void Inject(std::initializer_list<std::pair<int32_t, uint32_t>> Held = {});
  // One frame of the menus' input: Inject, PollInput, one frame (16.667 ms)
  // of time.
  void Frame(std::initializer_list<std::pair<int32_t, uint32_t>> Held = {});
  // The channel repeats resting samples from now on (connected after a poll).
  void Connect(int32_t Channel);
  // The channel reads nothing (the layer gives it up after a run of empty
  // reads).
  void Disconnect(int32_t Channel);
  // A control named Name (not registered), deleted after the test; its
  // style (made when asked) takes the highlight and auto-repeats when
  // bAutoRepeat.
  tMLBaseControl* MakeControl(const char* pName, tMLBaseControl* pParent, bool bStyle, bool bAutoRepeat);
  // A screen that is the history's current screen, with a highlighted
  // control "item" for user 0, the buttons' highlight as well (its style
  // auto-repeats when asked).
  tMLBaseControl* CurrentScreenWithHighlight(bool bAutoRepeat);

  std::unique_ptr<InputFixture> m_pInput;
  uint32_t m_Connected = 0;
  FakeClock m_Clock;
  tQFCursor* m_SavedCursor = nullptr;
  std::vector<tMLBaseControl*> m_Controls;
  std::vector<tMLStyle*> m_Styles;
};
