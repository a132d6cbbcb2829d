// The recorder tMain's test observer reports to (every shell neighbour is
// built now: nothing here stands in for real code), from any thread: every
// registration the start-up runs, by its function, and the intro's steps
// while the loads are awaited ("IntroStep", answered from the state below).
//
//   FakeShell_Clear();
//   tMain::Get().InitialisePostLoad();
//   EXPECT_EQ(FakeShell_Registrations()[0], &tJigsawFrontend::InitialisePostLoad);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FakeShellState {
  // The intro's step answers false this many times, then true.
  int32_t m_IntroPolls = 0;
};
FakeShellState& FakeShell_State();

typedef void (*FakeShellRegistrationFn)();
// The registrations run since the last clear, in order.
std::vector<FakeShellRegistrationFn> FakeShell_Registrations();

void FakeShell_Record(const char* pName);
std::vector<std::string> FakeShell_Calls();
// The calls recorded whose names begin with the prefix.
std::vector<std::string> FakeShell_Calls(const std::string& Prefix);
// Forgets the calls and registrations and restores the state's defaults.
void FakeShell_Clear();
