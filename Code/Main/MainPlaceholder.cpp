// Placeholder of the game shell's language and text tables until the shell
// exists: content files carry the current language's abbreviation, no text
// table is loaded (every lookup shows its id), the language and locality are
// the system's, the display is wide when the console is set to 16:9, and
// the editing mode is off.
#include "Main/Main.h"
#include "QFScreen/MSScreen.h"
#include "QFText/QFText.h"

const char* tMain::GetLanguagePrefix() { return tQFText::GetLanguageAbbreviation(); }

tQFText* tMain::GetMainText() { return nullptr; }

tQFText* tMain::GetTRCText() { return nullptr; }

tQFSysLanguage tMain::GetLanguage() { return QFSys_GetLanguage(); }

tQFSysLocality tMain::GetLocality() { return QFSys_GetLocality(); }

bool tMain::RunningInWideScreen() { return MSScreen_IsWideScreen(); }

bool tMain::GetEditing() { return false; }
