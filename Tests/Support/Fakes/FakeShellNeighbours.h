// Recording fake of the game shell's neighbours that are not built yet: the
// front-end screens' registrations, the globe, the quiz engine's start-up and
// tick, the puzzles, the card game, the
// slideshow and the intro screens.  Each
// call is recorded by name ("tScreenMainMenu::InitialisePreLoad"), in order,
// from any thread.
//
//   FakeShell_Clear();
//   tMain::InitialisePostLoad();
//   EXPECT_EQ(FakeShell_Calls()[0], "tScreenStartMenu::InitialisePostLoad");
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FakeShellState {
  // tStartUp::DoPoll answers false this many times, then true.
  int32_t m_IntroPolls = 0;
};
FakeShellState& FakeShell_State();

void FakeShell_Record(const char* pName);
std::vector<std::string> FakeShell_Calls();
// The calls recorded whose names begin with the prefix.
std::vector<std::string> FakeShell_Calls(const std::string& Prefix);
// Forgets the calls and restores the state's defaults.
void FakeShell_Clear();
