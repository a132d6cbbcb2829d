#include "LoadingManager/LoadingManager.h"

// No loading thread exists yet, so no caller can be it.
void tLoadingManager::LoadingSuspendedCheck() {}
