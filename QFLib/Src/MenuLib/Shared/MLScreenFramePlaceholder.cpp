// Placeholder of a screen's frame work until it is built: processing,
// refreshing and drawing do nothing, and a screen's world matrix is the
// identity.
#include "MenuLib/MLScreen.h"

void tMLScreen::Initialise() {}

void tMLScreen::Process() {}

void tMLScreen::UpdateTextAndPosition() {}

void tMLScreen::Render(bool, bool, bool) {}

const msmatrix* tMLScreen::GetMatrix() { return QFMatrix_GetUnity(); }
