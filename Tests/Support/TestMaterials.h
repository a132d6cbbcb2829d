// Console materials with passes made by a test.
//
//   tWIIMaterial Material("mat");
//   tTEV Pass;
//   Pass.AddTexture(nullptr);
//   TestMaterial_SetPasses(Material, {Pass});
//   tTEV* pPass = Material.GetPass(0);       // the material's own copy
#pragma once

#include <vector>

#include "QF3D/TEV.h"
#include "QFMaterial/WIIMaterial.h"

// Gives the material copies of the passes, claimed as the material claims
// its own (the passes it had are released).
void TestMaterial_SetPasses(tWIIMaterial& rMaterial, const std::vector<tTEV>& Passes);
