// What the portable and the console half of 2D drawing share: the module
// state, the placement of 2D units in the frame buffer and the checks every
// drawing call makes.
#pragma once

#include <cstdint>

#include "QF2D/QF2D.h"
#include "QFMaths/QFMatrix.h"

class tQFBitmap;
class tWIIMaterial;

// The module state (main thread only).
struct tQF2DState {
  tQF2DCoord m_Origin;
  tQF2DBox m_ClipBox;
  tQF2DBox m_ClipBoxCopy;  // what QF2D_GetClipZone hands out
  tQF2DBox m_SoftClipBox;
  bool m_bSoftClip;
  tQF2DCoord m_SafeZonePercent;
  bool m_bUse3D;
  msmatrix m_WorldMatrix;
  bool m_bDepthTest;
  tWIIMaterial* m_pTexturedMaterial;
};
tQF2DState& QF2D_State();

// (640 − W) / 2 and (480 − H) / 2 of the drawing target, rounded towards
// zero: where 2D unit 0 lies left of and above the frame buffer.
int32_t QF2D_FrameOffsetX();
int32_t QF2D_FrameOffsetY();

// The one conversion of a float bound for an integer of the hardware
// (scissor, line width, clip fitting): NaN gives 0, then the value is kept
// within Min..Max and truncated towards zero.
int32_t QF2D_ToInt(float Value, int32_t Min, int32_t Max);

// True for plot types 1 to 5.  Another value (the bitmap's own PLOTBLEND 6
// passes through unchanged) would index past the set-ups: it is reported
// and the caller draws nothing.
bool QF2D_CheckPlotType(tQF2DPlotType PlotType);

// The share of its texture that a bitmap's sprite covers (umax, vmax): a
// sprite bitmap's sprite lies in the top-left of its texture; any other
// bitmap, or a texture size of 0, covers it all.
void QF2D_GetSpriteExtent(const tQFBitmap& rBitmap, float& rUMax, float& rVMax);

// Sends the scissor of a clip box in 2D units, fitted to the frame buffer
// (console half).
void MS2D_SetScissor(const tQF2DBox& rBox);
// Builds the pipeline set-ups (console half).
void MS2D_BuildSetUps();
