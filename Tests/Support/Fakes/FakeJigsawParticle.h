// Fake of the success sparks (links in place of their placeholder): records
// every call with its arguments, "EnableParticles 1 500", "UpdateParticles 30",
// "InitParticles 4 3", "ReleaseParticles".  A fake that keeps its own ordered
// list of calls (the slide presentation's) has them copied there too.
//
//   FakeJigsawParticle_Reset();
//   ... FakeJigsawParticle_Calls() holds "EnableParticles 1 500" ...
#pragma once

#include <string>
#include <vector>

void FakeJigsawParticle_Reset();
std::vector<std::string> FakeJigsawParticle_Calls();
// Every later call is also appended to *pCalls (null: to no other list).
void FakeJigsawParticle_AlsoRecordInto(std::vector<std::string>* pCalls);
