// Console settings that tests choose, through the console layer's
// configuration (Platform/Settings.h), as a player would at the console.
#pragma once

#include <cstdint>

// Country codes of the console that tests set: one in the Americas, one
// European.
constexpr uint8_t COUNTRY_USA = 0x31;
constexpr uint8_t COUNTRY_UK = 0x6E;

// 16:9 (true) or 4:3 output from now on: the console setting, which the
// screen module (MSScreen_IsWideScreen) is made to read again.
void TestSettings_SetWideScreen(bool bWide);
