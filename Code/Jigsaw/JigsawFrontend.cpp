#include "Jigsaw/JigsawFrontend.h"

#include "Jigsaw/JigsawManager.h"
#include "Jigsaw/JigsawSaveLoad.h"

void tJigsawFrontend::RegisterSaveChunks() {
  // The chunk's size depends on the cut.
  JigsawManager::GenerateJigsaws();
  JigsawSaveLoad::RegisterSaveData();
}
