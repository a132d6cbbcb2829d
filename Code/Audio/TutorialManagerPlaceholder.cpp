// Placeholder of the tutorial narration manager until it is built: nothing
// is read and nothing is queued.
#include "Audio/TutorialManager.h"

bool tTutorialManager::Initialise() { return true; }
bool tTutorialManager::LoadXML() { return false; }
void tTutorialManager::UpdateNarrationQueue() {}
