// Recording fakes of what styles call of modules that are not built yet:
// the key-frame animations.  Links in place of MLAnimDoAnimPlaceholder.
//
//   FakeStyle_Reset();
//   pStyle->DoTransition(pCtrl, Transition);
//   EXPECT_EQ(FakeStyle_Log(), (std::vector<std::string>{"DoAnim moved 77 0"}));
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MenuLib/MLAnim.h"
#include "MenuLib/MLStyle.h"

// Forgets the log.
void FakeStyle_Reset();
// Lines of DoAnim calls ("DoAnim <control name> <time> <parts>") and of the
// test's own FakeStyle_Record calls, in order.
void FakeStyle_Record(const std::string& Text);
const std::vector<std::string>& FakeStyle_Log();
