// The 2D module's state: origin, clip zones, screen rectangle, safe zone, the
// 3D plane and the textured material; and the sprites, which become quads
// and strips.
#include "QF2D/QF2D.h"

#include <cmath>
#include <utility>

#include "QF2DInternal.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFDebug/QFDebugPointer.h"
#include "QFScreen/MSScreenProjection.h"
#include "QFScreen/MSScreenRecord.h"

namespace {

// The title-safe share of the picture in each direction.
constexpr tQF2DCoord SAFE_ZONE_WIDE = {0.87f, 0.87f};
constexpr tQF2DCoord SAFE_ZONE_NORMAL = {0.844f, 0.808f};

// The values are matched to tQF2DState by position, so a field added to or moved in the struct
// must be added or moved here too.
tQF2DState s_State = {
    {0.0f, 0.0f}, {{0.0f, 0.0f}, {640.0f, 480.0f}}, {}, {}, false, SAFE_ZONE_NORMAL, false, {}, false, nullptr};

// Which corner of the box each vertex of a rotated sprite takes: texture
// corners (0, 0), (umax, 0), (0, vmax), (umax, vmax) in turn.
enum tCorner { TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT };
// Rows are picked by Rotate90 and columns by vertex. Row 1 puts texture corner (0, 0) at the box's
// top right, a quarter turn clockwise; row 2 is a half turn and row 3 a quarter turn
// anticlockwise.
constexpr tCorner ROTATE90_CORNERS[4][4] = {
    {TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT},
    {TOP_RIGHT, BOTTOM_RIGHT, TOP_LEFT, BOTTOM_LEFT},
    {BOTTOM_RIGHT, BOTTOM_LEFT, TOP_RIGHT, TOP_LEFT},
    {BOTTOM_LEFT, TOP_LEFT, BOTTOM_RIGHT, TOP_RIGHT},
};

}  // namespace

tQF2DState& QF2D_State() { return s_State; }

// A 608-wide target gives 16; one wider than 640 gives a negative offset, as 720 gives -40.
int32_t QF2D_FrameOffsetX() { return (640 - __QFScreen.Width) / 2; }

int32_t QF2D_FrameOffsetY() { return (480 - __QFScreen.Height) / 2; }

int32_t QF2D_ToInt(float Value, int32_t Min, int32_t Max) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it, as for
  // values outside the integer's range.
  if (std::isnan(Value)) Value = 0.0f;
  if (Value <= static_cast<float>(Min)) return Min;
  if (Value >= static_cast<float>(Max)) return Max;
  return static_cast<int32_t>(Value);
}

bool QF2D_CheckPlotType(tQF2DPlotType PlotType) {
  const bool bValid = PlotType >= QF2D_PLOTSOLID && PlotType <= QF2D_PLOTADDMODULATEALPHA;
  QFASSERTF(bValid, "Invalid 2D plot type (%d): nothing is drawn", static_cast<int32_t>(PlotType));
  return bValid;
}

// The screen record must hold its size before this runs, because the null clip zone is taken from
// it. Software clipping, the 3D plane, the depth test and the textured material keep their values.
void QF2D_Initialise() {
  s_State.m_Origin = tQF2DCoord{0.0f, 0.0f};
  QF2D_SetClipZone(nullptr);
  s_State.m_SafeZonePercent = MSScreen_IsWideScreen() ? SAFE_ZONE_WIDE : SAFE_ZONE_NORMAL;
  MS2D_BuildSetUps();
}

// The origin is added as vertices are sent, so it moves later drawing and the software clip box
// with it, but not the scissor.
void QF2D_SetOrigin(float X, float Y) { s_State.m_Origin = tQF2DCoord{X, Y}; }

const tQF2DCoord* QF2D_GetOrigin() { return &s_State.m_Origin; }

void QF2D_SetClipZone(const tQF2DBox* pBox) {
  if (pBox)
    s_State.m_ClipBox = *pBox;
  else
    QF2D_GetScreenRect(&s_State.m_ClipBox);
  MS2D_SetScissor(s_State.m_ClipBox);
}

const tQF2DBox* QF2D_GetClipZone() {
  // Handing out a copy lets a caller keep the pointer, set another zone and then pass the pointer
  // back to restore the old one. The next call here overwrites that copy.
  s_State.m_ClipBoxCopy = s_State.m_ClipBox;
  return &s_State.m_ClipBoxCopy;
}

// Only strips are cut to this box, and with it rotated sprites; lines and the plain quad sprite
// ignore it.
void QF2D_SetSoftwareClipZone(const tQF2DBox* pBox) {
  s_State.m_bSoftClip = pBox != nullptr;
  if (pBox) s_State.m_SoftClipBox = *pBox;
}

// Unlike the clip zone, this points at the live box, so a later set shows through it.
const tQF2DBox* QF2D_GetSoftwareClipZone() { return s_State.m_bSoftClip ? &s_State.m_SoftClipBox : nullptr; }

void QF2D_GetScreenRect(tQF2DBox* pBox) {
  QFASSERTL(pBox != nullptr, ASSERT_FATAL, "pBox");
  if (!pBox) return;
  const float Left = static_cast<float>(QF2D_FrameOffsetX());
  const float Top = static_cast<float>(QF2D_FrameOffsetY());
  pBox->Set(Left, Top, 640.0f - Left, 480.0f - Top);
}

void QF2D_GetSafeZone(tQF2DBox* pBox) {
  QF2D_GetScreenRect(pBox);
  if (!pBox) return;
  // Half of the unsafe share goes to each side, rounded down to whole units: 640 wide at 0.844
  // gives 49.92, so 49.
  const float MarginX = std::floor(0.5f * static_cast<float>(__QFScreen.Width) * (1.0f - s_State.m_SafeZonePercent.X));
  const float MarginY =
      std::floor(0.5f * static_cast<float>(__QFScreen.Height) * (1.0f - s_State.m_SafeZonePercent.Y));
  pBox->Set(pBox->TopLeft.X + MarginX, pBox->TopLeft.Y + MarginY, pBox->BotRight.X - MarginX,
            pBox->BotRight.Y - MarginY);
}

// Flag bit 1 writes colour, 2 alpha and 4 depth; 0 draws nothing.
void QF2D_Clear(uint32_t Colour, uint32_t Flags) { QF2D_ClearRegion(&s_State.m_ClipBox, Colour, Flags); }

// Points go in strip order, such as top left, top right, bottom left, bottom right; going round
// the edge would fold the quad.
void QF2D_PlotQuad(const tQF2DCoordCol* pCoords, tQF2DPlotType PlotType) { QF2D_PlotStrip(pCoords, 4, PlotType); }

// ---------------------------------------------------------------------------
// Sprites
// ---------------------------------------------------------------------------
void QF2D_GetSpriteExtent(const tQFBitmap& rBitmap, float& rUMax, float& rVMax) {
  // Full extent is set first, so each early exit or skipped division leaves it. A sprite 48 wide
  // in a 64-wide texture gives 0.75.
  rUMax = 1.0f;
  rVMax = 1.0f;
  if (rBitmap.GetBitmapType() != tQFBitmap::BITMAP_SPRITE) return;
  // A texture size of 0 would divide by zero: the whole texture is drawn.
  if (rBitmap.GetWidth() > 0) rUMax = static_cast<float>(rBitmap.GetSpriteWidth()) / rBitmap.GetWidth();
  if (rBitmap.GetHeight() > 0) rVMax = static_cast<float>(rBitmap.GetSpriteHeight()) / rBitmap.GetHeight();
}

void QF2D_SpritePlot(tQFBitmap* pBitmap, float X, float Y, tQF2DPlotType PlotType, uint32_t Colour) {
  QF2D_SpritePlot(pBitmap, X, Y, PlotType, Colour, 0);
}

void QF2D_SpritePlot(tQFBitmap* pBitmap, float X, float Y, tQF2DPlotType PlotType, uint32_t Colour,
                     int32_t Rotate90) {
  QFASSERT(QFDebug_IsValidPointer(pBitmap), "Invalid Sprite");
  if (!QFDebug_IsValidPointer(pBitmap)) return;
  float Width = pBitmap->GetSpriteWidth();
  float Height = pBitmap->GetSpriteHeight();
  // A 64 by 32 sprite turned a quarter fills 32 by 64, with X, Y still the top left of the turned
  // box. Rotations out of range are refused in QF2D_SpriteScale.
  if (Rotate90 == 1 || Rotate90 == 3) std::swap(Width, Height);
  tQF2DBox Box;
  Box.Set(X, Y, X + Width, Y + Height);
  QF2D_SpriteScale(pBitmap, &Box, PlotType, Colour, Rotate90);
}

void QF2D_SpriteScale(tQFBitmap* pBitmap, const tQF2DBox* pBox, tQF2DPlotType PlotType, uint32_t Colour,
                      int32_t Rotate90) {
  QFASSERT(QFDebug_IsValidPointer(pBitmap), "Invalid Sprite");
  QFASSERT(pBox != nullptr, "Invalid Box");
  if (!QFDebug_IsValidPointer(pBitmap) || !pBox) return;
  // Only four rotations exist: another value would index past the table.
  const bool bValidRotation = Rotate90 >= 0 && Rotate90 < 4;
  QFASSERTF(bValidRotation, "Invalid sprite rotation (%d): nothing is drawn", Rotate90);
  if (!bValidRotation) return;
  float UMax = 1.0f, VMax = 1.0f;
  QF2D_GetSpriteExtent(*pBitmap, UMax, VMax);
  // The order must match tCorner, whose values index this array.
  const tQF2DCoord Corners[4] = {
      {pBox->TopLeft.X, pBox->TopLeft.Y},
      {pBox->BotRight.X, pBox->TopLeft.Y},
      {pBox->TopLeft.X, pBox->BotRight.Y},
      {pBox->BotRight.X, pBox->BotRight.Y},
  };
  const tQF2DCoord TexCoords[4] = {{0.0f, 0.0f}, {UMax, 0.0f}, {0.0f, VMax}, {UMax, VMax}};
  tQF2DCoordColUV Vertices[4];
  for (int32_t i = 0; i < 4; ++i) {
    // Texture coordinates stay fixed per vertex and only positions turn. After a quarter turn the
    // first two points share X instead of Y, which the clipper's QuadDeltas allows for.
    const tQF2DCoord& Corner = Corners[ROTATE90_CORNERS[Rotate90][i]];
    Vertices[i] = tQF2DCoordColUV{Corner.X, Corner.Y, Colour, TexCoords[i].X, TexCoords[i].Y};
  }
  QF2D_PlotTexturedStrip(pBitmap, Vertices, 4, PlotType);
}

// ---------------------------------------------------------------------------
// The 3D plane, depth test and textured material
// ---------------------------------------------------------------------------
void QF2D_Set3D(const msmatrix* pMatrix) { MS2D_Set3D(pMatrix); }

const msmatrix* QF2D_Get3D() { return MS2D_Get3D(); }

void MS2D_Set3D(const msmatrix* pMatrix) {
  s_State.m_bUse3D = pMatrix != nullptr;
  // The matrix is copied, so the caller's may go away afterwards. It is combined with the current
  // camera's view at each binding, not here.
  s_State.m_WorldMatrix = pMatrix ? *pMatrix : *QFMatrix_GetUnity();
}

const msmatrix* MS2D_Get3D() { return s_State.m_bUse3D ? &s_State.m_WorldMatrix : nullptr; }

// The flag has no effect until a 3D matrix is set, and is read at the next binding.
void QF2D_SetDepthTest(bool bDepthTest) { s_State.m_bDepthTest = bDepthTest; }

bool QF2D_GetDepthTest() { return s_State.m_bDepthTest; }

// Only the pointer is kept, so the material must outlive its use here or be replaced by null.
// While set, its first pass, if it has one, replaces the plot type's textured set-up and OR
// colour. QF2D_SetExtraBitmap needs it set first.
void QF2D_SetTexturedMaterial(tWIIMaterial* pMaterial) { s_State.m_pTexturedMaterial = pMaterial; }

tWIIMaterial* QF2D_GetTexturedMaterial() { return s_State.m_pTexturedMaterial; }
