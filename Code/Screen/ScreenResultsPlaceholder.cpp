// Placeholder of the results screen's contents until the screen is built:
// nothing is kept or shown.
#include "Screen/ScreenResults.h"

void tScreenResults::Initialise() {}
void tScreenResults::SetResultMessage(const char*) {}
void tScreenResults::SetHeader(const char*) {}
void tScreenResults::SetTitle(const char*, uint32_t) {}
void tScreenResults::SetVideoPath(const char*) {}
void tScreenResults::SetNewValue(const char*, const char*, int32_t) {}
void tScreenResults::SetPreviousValue(const char*, const char*) {}
void tScreenResults::SetLeaveCallback(tLeaveFunc) {}
void tScreenResults::SetRetryCallback(tRetryFunc) {}
