// Placeholder of the jigsaws until they are built: there is no jigsaw, so
// no piece is unlocked, none is left and none is locked.
#include "Jigsaw/JigsawLogic.h"
#include "Jigsaw/JigsawManager.h"

JigsawLogic* JigsawManager::GetJigsaw(int32_t, int32_t, bool) { return nullptr; }

int32_t JigsawManager::NumJigsawsPiecesLeftForSeries(int32_t) { return 0; }

bool JigsawManager::IsLocked(int32_t, int32_t, bool) { return false; }

bool JigsawLogic::UnlockAPiece() { return false; }
