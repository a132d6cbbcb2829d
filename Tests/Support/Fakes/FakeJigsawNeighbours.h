// Fake of the jigsaw's screen state until the screen is built (links in
// place of its placeholder): every call is recorded by name.
//
//   FakeJigsawNeighbours_Reset();
//   ... FakeJigsawNeighbours_Calls() holds "tJigsawFrontend::SetJigsawInfo" ...
#pragma once

#include <string>
#include <vector>

void FakeJigsawNeighbours_Reset();
std::vector<std::string> FakeJigsawNeighbours_Calls();
// Whether a call of this exact text was made.
bool FakeJigsawNeighbours_Called(const std::string& Call);
