// Fake of the game shell's language and text tables (links in place of
// Code/Main/MainPlaceholder.cpp): the language prefix of content files, the
// main text table (unit names), the console-message text table, and the
// game's language and locality, the wide-screen state (the console's setting)
// and the editing mode.
//
//   FakeMain_SetLanguagePrefix("enGB");
//   FakeUnits_SetName("Metric1", "km");
//   FakeSaveGame_SetConsoleText("savegame_heading", "Orbian");
#pragma once

#include <string>

#include "QFSys/QFSys.h"

void FakeMain_SetLanguagePrefix(const char* pPrefix);
// The game's language and locality (tMain::GetLanguage, GetLocality);
// English in Great Britain until set.
void FakeMain_SetLanguage(tQFSysLanguage Language, tQFSysLocality Locality);
// The editing mode (tMain::GetEditing); off until set.
void FakeMain_SetEditing(bool bEditing);
// The unit names of the main text table (tMain::GetMainText), a text table
// written from the names set: as in any table, an unknown key reads as
// itself.
void FakeUnits_SetName(const char* pKey, const char* pName);
void FakeUnits_ClearNames();

// The console-message text of pID from now on (tMain::GetTRCText; every ID is
// its own text until set; clearing restores that).
void FakeSaveGame_SetConsoleText(const std::string& ID, const std::string& Text);
void FakeSaveGame_ClearConsoleTexts();
