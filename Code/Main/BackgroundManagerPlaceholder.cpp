// Placeholder of the menu backgrounds until they are built: there is no
// background manager.
#include "Main/BackgroundManager.h"

tBackgroundManager* tBackgroundManager::GetBackgroundManager() { return nullptr; }
int32_t tBackgroundManager::GetBackgroundSeriesID() { return 5; }
void tBackgroundManager::CreateBackgroundManager() {}
void tBackgroundManager::SetBackground(const char*) {}
void tBackgroundManager::Poll(int32_t) {}
