// Fake of the jigsaw's neighbours not built yet (links in place of the
// placeholders of its renderer, screen state, lid, sounds, camera and movie):
// every call is recorded by name with its arguments, and a test sets the
// answers (a fade still running, a camera still moving, files loading, the
// side models' boxes).
//
//   FakeJigsawNeighbours_Reset();
//   FakeJigsawNeighbours_SetFadeComplete(false);   // the lid is still fading
//   ... FakeJigsawNeighbours_Calls() holds "JigsawCover::FadeCover(0, 2000)" ...
#pragma once

#include <cstdint>
#include <string>
#include <vector>

void FakeJigsawNeighbours_Reset();
std::vector<std::string> FakeJigsawNeighbours_Calls();
// Whether a call of this exact text was made.
bool FakeJigsawNeighbours_Called(const std::string& Call);
void FakeJigsawNeighbours_SetFadeComplete(bool bComplete);
void FakeJigsawNeighbours_SetCameraFinished(bool bFinished);
void FakeJigsawNeighbours_SetLoadingFiles(bool bLoading);
// What AreResourcesLoaded answers (true after a reset; an unload clears it).
void FakeJigsawNeighbours_SetResourcesLoaded(bool bLoaded);
// Every side model of every set answers this box (none while unset).
void FakeJigsawNeighbours_SetSideBox(float MinX, float MinY, float MaxX, float MaxY);
