// Fake of the title and options screens' neighbours that are not built yet
// (links in place of the placeholders of the keyboard's files, the profile
// screen's selection and the globe menu's overlay): states the test sets and
// the calls the screens make, in order.
//
//   FakeScreen_Reset();
//   FakeScreen_State().m_bKeyboardLoading = true;
//   EXPECT_EQ(FakeScreen_State().m_Calls, (std::vector<std::string>{"LoadResourceFiles"}));
#pragma once

#include <string>
#include <vector>

struct FakeScreenState {
  bool m_bKeyboardLoading = false;  // tKeyboardManager::BusyLoadingFiles
  std::vector<std::string> m_Calls;
};

FakeScreenState& FakeScreen_State();
void FakeScreen_Reset();
