// Fake of the sound manager's neighbours: option curves the test fills (the
// options screen's real curve reader answers from them, through its test
// curve source), and the real background manager, whose series the test
// sets.  The pause menu is the real one (closed until a test sets
// tScreenGameOptions::m_PauseMenuState).
//
//   FakeBackground_Show(3);                        // the TJ series' background
//   FakeCurves_Set("Music Range", {0.1f, ...});    // ten values
//   FakeCurves_Clear();                            // back to step / 9
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The background manager (created when missing) shows the series index (0-4
// series, 5 home, 6 globe).
void FakeBackground_Show(int32_t Series);
// No background manager (tBackgroundManager::GetBackgroundManager answers null).
void FakeBackground_Remove();

// The curve's ten values (a step outside 0..9 reads 0.0); every curve not
// set answers step / 9.
void FakeCurves_Set(const std::string& Curve, const std::vector<float>& Values);
void FakeCurves_Clear();
// Every look-up made: "section/curve/step".
std::vector<std::string> FakeCurves_Lookups();
