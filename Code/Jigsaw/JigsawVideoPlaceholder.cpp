// Placeholder of the jigsaw's movie picture until it is built: no movie.
#include "Jigsaw/JigsawVideoManager.h"

bool tJigsawVideoManager::IsStopped() { return true; }
bool tJigsawVideoManager::IsStarted() { return true; }
bool tJigsawVideoManager::IsNewStopTimeAvailable() { return false; }
void tJigsawVideoManager::PlayVideo() {}
void tJigsawVideoManager::RestartVideo() {}
void tJigsawVideoManager::Release() {}
bool tJigsawVideoManager::HasVideo() { return false; }
bool tJigsawVideoManager::IsBitmapReady() { return false; }
tQFBitmap* tJigsawVideoManager::GetJigsawVideoBitmap() { return nullptr; }
