// Fake of the sound manager's neighbours: option curves the test fills and
// the pause menu's state (tScreenGameOptions::m_PauseMenuState, 0 until a
// test sets it); and the real background manager, whose series the test
// sets.  It replaces no placeholder: its curves and pause-menu switches are
// second definitions of the real ones in Code/Screen/ScreenGameOptionsCurves.cpp
// (listed as such where Tests/CMakeLists.txt checks the fakes), until the
// options screen gives the sound manager's tests a seam.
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
