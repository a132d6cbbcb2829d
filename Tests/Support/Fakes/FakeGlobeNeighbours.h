// Fake of the globe manager's neighbour that is not built yet (links in
// place of the globe menu bar's placeholder): its calls recorded in order.
//
//   FakeGlobe_Reset();
//   pGlobe->StartUnlockDisplay(tGlobeUnlockDisplay::PUZZLE_UNLOCK_NONE);
//   EXPECT_EQ(FakeGlobe_Calls(), (std::vector<std::string>{"DisplayMenuBar 0"}));
//
// Records: "DisplayMenuBar <0/1>".
#pragma once

#include <string>
#include <vector>

std::vector<std::string>& FakeGlobe_Calls();
void FakeGlobe_Reset();
