// What the files of the pixel-pipeline set-up share and no caller outside
// them needs.
#pragma once

// Makes the depth-bias texture on first use: a full reset and the first
// apply with a depth bias both need it.
void QF3D_InitBiasTexture();
