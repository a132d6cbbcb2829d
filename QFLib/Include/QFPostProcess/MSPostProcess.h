// The console's post-processing set-ups: four pixel-pipeline set-ups for
// bloom and depth of field, built once at start-up (MSPostProcess_Initialise,
// the engine's last step before the game) and kept for the whole run.
//
//   tTEV Read = MSPostProcess_GetBloomRead();     // a copy to fill in
//   GXTevKColorSel Threshold = GX_TEV_KCSEL_K0;
//   Read.SetKonstant32(GXColor{64, 64, 64, 255}, Threshold);
//   Read.SetTexture(0, pSceneTarget);
//   Read.Apply();
//   ... a full-target quad with texture coordinate 0 ...
//
// What each computes (texture slots are left empty: whoever applies a set-up
// binds its textures, and an empty slot binds the default texture):
// - bloom read: one texture through coordinate 0; colour = (texture −
//   konstant colour K0) × 2, clamped; alpha 0.  No blending; depth test and
//   writes off.
// - bloom write: one texture read through coordinates 0 to 7 (vertex texture
//   coordinates 0 to 7, offset by the caller); colour = the first sample plus
//   54/255 of each of the other seven, clamped; alpha 54/255 (255 × 0.85 / 4
//   iterations).  Blended by source alpha; depth test and writes off.
// - bloom plot: one texture through coordinate 0 times the rasterised colour
//   and alpha (channel 0); added by source alpha.  Depth test and writes off.
// - depth of field: four textures.  T0 at coordinate 0, offset by the
//   indirect stage (T1 at coordinate 1, 8-bit offsets, indirect matrix 0,
//   scale 1), into register 0; T2 at coordinate 2 into register 1; register
//   2 = ¼ of T3 at each of coordinates 3 to 6 (vertex texture coordinate 3
//   through texture matrices 0 to 3); the result is register 1 blended
//   towards register 2 by register 0.  Alpha 0 throughout.  No blending;
//   depth test and writes off.
// Main (graphics) thread only.
#pragma once

#include <cstdint>

class tTEV;

// The number of blur passes the bloom write's konstant is divided among.
constexpr int32_t MSPOSTPROCESS_BLOOM_ITERATIONS = 4;

// Builds the four set-ups, in the order read, write, plot, depth of field
// (again from scratch when called again).
void MSPostProcess_Initialise();

// The set-ups as built (empty before the start-up).
const tTEV& MSPostProcess_GetBloomRead();
const tTEV& MSPostProcess_GetBloomWrite();
const tTEV& MSPostProcess_GetBloomPlot();
const tTEV& MSPostProcess_GetDepthOfField();
