// Fake of the jigsaw's neighbours not built yet (links in place of the
// placeholders of its screen state and movie): every call is recorded by
// name with its arguments, and a test sets the movie's frame.
//
//   FakeJigsawNeighbours_Reset();
//   FakeJigsawNeighbours_SetVideoBitmap(pFrame);   // the movie has a frame
//   ... FakeJigsawNeighbours_Calls() holds "tJigsawVideoManager::RestartVideo" ...
#pragma once

#include <string>
#include <vector>

class tQFBitmap;

void FakeJigsawNeighbours_Reset();
std::vector<std::string> FakeJigsawNeighbours_Calls();
// Whether a call of this exact text was made.
bool FakeJigsawNeighbours_Called(const std::string& Call);
// The movie has this frame ready (null: no movie frame).
void FakeJigsawNeighbours_SetVideoBitmap(tQFBitmap* pBitmap);
