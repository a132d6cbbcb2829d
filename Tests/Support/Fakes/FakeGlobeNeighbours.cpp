// Fake of the globe manager's neighbours (see FakeGlobeNeighbours.h).
#include "Support/Fakes/FakeGlobeNeighbours.h"

#include <cstdio>

#include "Screen/ScreenGlobeMenu.h"

namespace {
void Record(const std::string& Call) { FakeGlobe_Calls().push_back(Call); }
std::string Flag(bool b) { return b ? "1" : "0"; }
}  // namespace

std::vector<std::string>& FakeGlobe_Calls() {
  static std::vector<std::string>* s_pCalls = new std::vector<std::string>();
  return *s_pCalls;
}

void FakeGlobe_Reset() { FakeGlobe_Calls().clear(); }

// --- The globe menu's bar ---
void tScreenGlobeMenu::DisplayMenuBar(bool bDisplay) { Record("DisplayMenuBar " + Flag(bDisplay)); }
