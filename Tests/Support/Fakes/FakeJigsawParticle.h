// Fake of the jigsaw's success sparks (links in place of their placeholder):
// records every call.
//
//   FakeJigsawParticle_Reset();
//   ... FakeJigsawParticle_Calls() holds "EnableParticles(1, 500)" ...
#pragma once

#include <string>
#include <vector>

void FakeJigsawParticle_Reset();
std::vector<std::string> FakeJigsawParticle_Calls();
