// Fake of the jigsaw's neighbours not built yet (links in place of the
// placeholders of its renderer, screen state and movie):
// every call is recorded by name with its arguments, and a test sets the
// answers (files loading, the side models' boxes).
//
//   FakeJigsawNeighbours_Reset();
//   FakeJigsawNeighbours_SetLoadingFiles(true);    // a background load runs
//   ... FakeJigsawNeighbours_Calls() holds "tJigsawVideoManager::RestartVideo" ...
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class tQFBitmap;

void FakeJigsawNeighbours_Reset();
std::vector<std::string> FakeJigsawNeighbours_Calls();
// Whether a call of this exact text was made.
bool FakeJigsawNeighbours_Called(const std::string& Call);
void FakeJigsawNeighbours_SetLoadingFiles(bool bLoading);
// The movie has this frame ready (null: no movie frame).
void FakeJigsawNeighbours_SetVideoBitmap(tQFBitmap* pBitmap);
// What AreResourcesLoaded answers (true after a reset; an unload clears it).
void FakeJigsawNeighbours_SetResourcesLoaded(bool bLoaded);
// Every side model of every set answers this box (none while unset).
void FakeJigsawNeighbours_SetSideBox(float MinX, float MinY, float MaxX, float MaxY);
