// 2D drawing: lines, coloured and textured triangle strips and quads,
// sprites from bitmaps and filled rectangles that clear colour, alpha or
// depth, for the menus, the HUDs, the fonts and the debug displays.
//
//   QF2D_Clear(0x000000FF, 1);                                  // the clip zone, black
//   tQF2DCoordCol Quad[4] = {{0, 0, 0xFF0000FF}, {100, 0, 0xFF0000FF},
//                            {0, 50, 0x0000FFFF}, {100, 50, 0x0000FFFF}};
//   QF2D_PlotStrip(Quad, 4, QF2D_PLOTMODULATEALPHA);            // a triangle strip
//   QF2D_SpritePlot(pBitmap, 320.0f, 240.0f, QF2D_PLOTMODULATE, 0xFFFFFFFF);
//   tQF2DBox Zone = {{40, 40}, {600, 440}};
//   QF2D_SetClipZone(&Zone);                                    // hardware clip (scissor)
//   QF2D_SetSoftwareClipZone(&Zone);                            // exact clip of textured strips
//
// The 2D space is 640 × 480 units centred in the frame buffer: a point
// (x, y) is drawn at frame-buffer position (x + origin.x − (640 − W) / 2,
// y + origin.y − (480 − H) / 2), W and H being the drawing target's size
// (the screen record, QFScreen/MSScreenRecord.h) and the halves integer
// divisions.  The origin applies to lines, strips, quads, sprites and clears;
// clip zones, the screen rectangle and the safe zone are in 2D units without
// it.  With a 3D plane set (QF2D_Set3D) drawing goes through the current
// camera's view times the plane's matrix instead.
//
// Plot types 1 to 5 (QF2D/QF2DTypes.h) choose one of ten prebuilt pipeline
// set-ups; another value is reported and draws nothing.  Sizes and positions
// that reach the hardware as integers (scissor, line width) are converted
// with NaN as 0 and clamped to the hardware's range.
//
// Main (graphics) thread only; the module state is unguarded.
#pragma once

#include <cstdint>

#include "QF2D/QF2DTypes.h"
#include "QFMaths/QFMatrix.h"

class tQFBitmap;
class tWIIMaterial;

// Origin (0, 0), clip zone off (the whole frame buffer), the title-safe
// fractions of the output aspect (0.87 × 0.87 at 16:9, else 0.844 × 0.808)
// and the pipeline set-ups.  Called once by the engine start-up, after the
// display.
void QF2D_Initialise();

// The one conversion of a float to an integer that the 2D code and its users
// share: NaN gives 0, then the value is kept within Min..Max and truncated
// towards zero.
int32_t QF2D_ToInt(float Value, int32_t Min, int32_t Max);

// The offset added to every drawn point.
void QF2D_SetOrigin(float X, float Y);
const tQF2DCoord* QF2D_GetOrigin();

// The hardware clip zone: the box, or with null the whole frame buffer.  The
// getter answers a copy of the box in force.  An inverted or empty box clips
// everything away.
void QF2D_SetClipZone(const tQF2DBox* pBox);
const tQF2DBox* QF2D_GetClipZone();
// The software clip zone, which clips textured strips exactly (texture
// coordinates follow the cut); null switches it off.  The getter answers null
// while it is off.
void QF2D_SetSoftwareClipZone(const tQF2DBox* pBox);
const tQF2DBox* QF2D_GetSoftwareClipZone();

// The frame buffer in 2D units: ((640 − W) / 2, (480 − H) / 2) to
// (640 − (640 − W) / 2, 480 − (480 − H) / 2).
void QF2D_GetScreenRect(tQF2DBox* pBox);
// The screen rectangle less the title-safe margins.
void QF2D_GetSafeZone(tQF2DBox* pBox);

// Clears within a box (QF2D_Clear: the clip zone): Flags bit 0 colour, bit 1
// alpha, bit 2 depth (to the farthest depth); Flags 0 does nothing.
void QF2D_Clear(uint32_t Colour, uint32_t Flags);
void QF2D_ClearRegion(const tQF2DBox* pBox, uint32_t Colour, uint32_t Flags);

// A line Width pixels wide (at least one) in one colour.
void QF2D_PlotLine(const tQF2DCoord* pStart, const tQF2DCoord* pEnd, uint32_t Colour, float Width);
// One-pixel lines with a colour per end; the second form gives a depth per
// end, for the 3D plane.
void QF2D_PlotLine(const tQF2DCoordCol* pStart, const tQF2DCoordCol* pEnd, tQF2DPlotType PlotType);
void QF2D_PlotLine(const tQF2DCoordColZ* pStart, const tQF2DCoordColZ* pEnd, tQF2DPlotType PlotType);

// A triangle strip of Count points (at most 65,535).  With the software clip
// zone on, a strip of axis-aligned quads whose first or last point lies
// outside it is clipped (at most 255 points).
void QF2D_PlotStrip(const tQF2DCoordCol* pCoords, int32_t Count, tQF2DPlotType PlotType);
// A strip of four: top-left, top-right, bottom-left, bottom-right.
void QF2D_PlotQuad(const tQF2DCoordCol* pCoords, tQF2DPlotType PlotType);
void QF2D_PlotTexturedStrip(tQFBitmap* pBitmap, const tQF2DCoordColUV* pCoords, int32_t Count,
                            tQF2DPlotType PlotType);

// A bitmap's sprite with its top-left at (X, Y), at its own size.  Rotate90
// (0-3) turns it by quarter turns clockwise; the rotating forms are
// software-clipped.
void QF2D_SpritePlot(tQFBitmap* pBitmap, float X, float Y, tQF2DPlotType PlotType, uint32_t Colour);
void QF2D_SpritePlot(tQFBitmap* pBitmap, float X, float Y, tQF2DPlotType PlotType, uint32_t Colour,
                     int32_t Rotate90);
// A bitmap's sprite stretched over a box.
void QF2D_SpriteScale(tQFBitmap* pBitmap, const tQF2DBox* pBox, tQF2DPlotType PlotType, uint32_t Colour);
void QF2D_SpriteScale(tQFBitmap* pBitmap, const tQF2DBox* pBox, tQF2DPlotType PlotType, uint32_t Colour,
                      int32_t Rotate90);

// Places 2D drawing in a 3D plane: the matrix takes 2D points (z = 0) into
// the world, seen by the current camera; null returns to screen space (the
// matrix becomes the identity).  The getter answers the matrix in 3D mode,
// else null.
void QF2D_Set3D(const msmatrix* pMatrix);
const msmatrix* QF2D_Get3D();
// Depth-test 2D drawing in the 3D plane (no depth writes).
void QF2D_SetDepthTest(bool bDepthTest);
bool QF2D_GetDepthTest();

// Textured drawing through pass 0 of a material (not owned) instead of the
// plot types' set-ups; null returns to them.
void QF2D_SetTexturedMaterial(tWIIMaterial* pMaterial);
tWIIMaterial* QF2D_GetTexturedMaterial();
// Sets texture Index of the textured material, textures being numbered
// across its passes in order (1 to 1,023; 0 is the plotted bitmap).
void QF2D_SetExtraBitmap(int32_t Index, tQFBitmap* pBitmap);

// ---------------------------------------------------------------------------
// The drawing paths' own steps
// ---------------------------------------------------------------------------
// Bind the pipeline for one primitive of a plot type (1-5) and answer the
// colour ORed into its vertex colours.
uint32_t QF2D_BindTEVUntextured(tQF2DPlotType PlotType);
uint32_t QF2D_BindTEVTextured(tQF2DPlotType PlotType, tQFBitmap* pBitmap);
// The console halves of the 3D plane.
void MS2D_Set3D(const msmatrix* pMatrix);
const msmatrix* MS2D_Get3D();
// The projection for 2D drawing (the 3D plane's or the screen's); a material
// then applies its own cull mode.
void MS2D_SetRenderMatrix(tWIIMaterial* pMaterial);
// Software clipping of a strip of axis-aligned quads against the software
// clip zone: false when its first and last points both lie inside (edges
// included) and the caller draws it as it is; true when it was clipped and
// drawn here (or refused: a strip of 256 points or more is reported and not
// drawn).  OrColour is ORed into every vertex colour.
bool MS2D_PlotClippedQuadStrip(const tQF2DCoordCol* pCoords, int32_t Count, uint32_t OrColour);
bool MS2D_PlotClippedQuadStrip(const tQF2DCoordColUV* pCoords, int32_t Count, uint32_t OrColour);
