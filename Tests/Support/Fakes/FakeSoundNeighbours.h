// Fake of the sound manager's neighbours that are not built yet (links in
// place of Code/Main/BackgroundManagerPlaceholder.cpp and
// Code/Screen/ScreenGameOptionsPlaceholder.cpp): a background manager whose
// series the test sets, option curves the test fills, and the pause menu's
// state (tScreenGameOptions::m_PauseMenuState, 0 until a test sets it).
//
//   FakeBackground_Show(3);                        // the TJ series' background
//   FakeCurves_Set("Music Range", {0.1f, ...});    // ten values
//   FakeCurves_Clear();                            // back to step / 9
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A background manager showing the series index (0-4 series, 5 home, 6 globe).
void FakeBackground_Show(int32_t Series);
// No background manager (tBackgroundManager::GetBackgroundManager answers null).
void FakeBackground_Remove();

// The curve's ten values (a step outside 0..9 reads 0.0); every curve not
// set answers step / 9.
void FakeCurves_Set(const std::string& Curve, const std::vector<float>& Values);
void FakeCurves_Clear();
// Every look-up made: "section/curve/step".
std::vector<std::string> FakeCurves_Lookups();
