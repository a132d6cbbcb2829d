// What the screen suites share: the real menu library with small screen
// files read from a disc the fixture writes (once per process), the screen
// classes' start-up stages run over them, the main cursor, the quiz scene of
// the quiz engine and the recording neighbours, all reset for every test.
//
//   class MyTest : public ScreenFixture {};
//   TEST_F(MyTest, Leaves) {
//     GoTo("quiz_standard");                                // through the history, now
//     EXPECT_EQ(Screen("quiz_standard"), tMLHistory::GetCurrentScreen());
//   }
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"
#include "Support/AssertRecorder.h"

class tCursor;

class ScreenFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // "//MenuLib/Main/<Name>" (null when the fixture's disc has no such file).
  static tMLScreen* Screen(const std::string& Name);
  // "//menulib/main/<Screen>/<Name>".
  static tMLBaseControl* Control(const std::string& ScreenName, const std::string& Name);
  // Changes to the screen now, through the history (as tMenuLib::DoGoTo).
  static void GoTo(const std::string& Name, int32_t Data1 = 0);
  // Goes back one screen.
  static void Back();
  static tCursor* Cursor();

  AssertRecorder m_Asserts;
};
