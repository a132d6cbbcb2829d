// Placeholder of the autosave warning's data source until the warning screen
// is built: there is none, and its switches change nothing.
#include "Screen/ScreenSaveWarning.h"

tScreenSaveWarning::tSaveWarningDS* tScreenSaveWarning::GetDataStore() { return nullptr; }
void tScreenSaveWarning::tSaveWarningDS::HideWarningFrame(bool) {}
void tScreenSaveWarning::tSaveWarningDS::ShowText(bool) {}
