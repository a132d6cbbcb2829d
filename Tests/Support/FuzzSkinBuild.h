// The body of the skin-building fuzz target, shared with the suite that runs
// it on random bytes: the bytes become a synthetic skinned mesh (vertex and
// morph-point counts, weight records with any bone numbers and counts, a
// skeleton and stack size, skin-index pairs, a display list of strips and
// lists with padding, an optional morph-level entry, the position chunk's
// delta or key-frame groups with the level's ranges) built through the
// per-mesh builder, checked (every patched index below the output count),
// skinned with finite matrices, morphed with sliders (0, 0.5, 1, 2, −1, NaN)
// and key frames (−1, 0, 2, 32, 33, 1000 at −0.5, 0.25, 1.5) into the skin
// inputs and skinned again, morphed into the chunk's own streams, cloned and
// released.  Runs on the graphics thread (SkinVerts does nothing elsewhere).
#pragma once

#include <cstddef>
#include <cstdint>

// Answers whether the mesh was built (false: refused, nothing left claimed).
// Aborts when a patched index lies at or past the output count.
bool FuzzSkinBuild_Run(const uint8_t* pData, size_t Size);
