// Placeholder of the game shell's language and text tables until the shell
// exists: content files carry the current language's abbreviation, and no
// text table is loaded (every lookup shows its id).
#include "Main/Main.h"
#include "QFText/QFText.h"

const char* tMain::GetLanguagePrefix() { return tQFText::GetLanguageAbbreviation(); }

tQFText* tMain::GetMainText() { return nullptr; }

tQFText* tMain::GetTRCText() { return nullptr; }
