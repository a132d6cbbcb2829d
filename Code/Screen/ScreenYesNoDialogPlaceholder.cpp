// Placeholder of the yes/no dialog's texts until the dialog screens are
// built: the texts go nowhere and no callback reaches the buttons.
#include "Screen/ScreenYesNoDialog.h"

void tScreenYesNoDialog::Reset(const char*, const char*) {}
void tScreenYesNoDialog::SetButtonOneText(const char*) {}
void tScreenYesNoDialog::SetButtonTwoText(const char*) {}
int32_t tScreenYesNoDialog::CallbackToParam(tMLSelectFunc*) { return 0; }
