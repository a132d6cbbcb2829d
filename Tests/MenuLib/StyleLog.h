// A log the style suites write their own lines into (their recording select
// and event functions), read back in order.
//
//   FakeStyle_Reset();
//   FakeStyle_Record("Select 3");
//   EXPECT_EQ(FakeStyle_Log(), (std::vector<std::string>{"Select 3"}));
#pragma once

#include <string>
#include <vector>

// Forgets the log.
void FakeStyle_Reset();
void FakeStyle_Record(const std::string& Text);
const std::vector<std::string>& FakeStyle_Log();
