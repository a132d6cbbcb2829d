// The console half of 2D drawing: the ten pipeline set-ups, binding a
// primitive, the projection, vertices, lines, strips, software clipping,
// clears, the scissor, plain sprites and the textured material's extra
// bitmaps.
#include <cstdint>

#include "Platform/GX.h"
#include "QF2D/QF2D.h"
#include "QF2D/Shared/QF2DInternal.h"
#include "QF3D/TEV.h"
#include "QF3D/WIILightManager.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFCamera/QFCamera.h"
#include "QFDebug/QFDebug.h"
#include "QFDebug/QFDebugPointer.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFScreen/MSScreenProjection.h"
#include "QFScreen/MSScreenRecord.h"

namespace {

// The set-ups, built by QF2D_Initialise.
tTEV s_TEV_Clear;
tTEV s_TEV_Tex_Solid;
tTEV s_TEV_Tex_Modulate;
tTEV s_TEV_Tex_AddModulate;
tTEV s_TEV_Tex_AddModulateAlpha;
tTEV s_TEV_UTex_Solid;
tTEV s_TEV_UTex_Modulate;
tTEV s_TEV_UTex_ModulateAlpha;
tTEV s_TEV_UTex_AddModulate;
tTEV s_TEV_UTex_AddModulateAlpha;

// Each plot type's set-ups and the colours ORed into its vertex colours.
struct tPlotSetUp {
  tTEV* m_pUntextured;
  uint32_t m_UntexturedOr;
  tTEV* m_pTextured;
  uint32_t m_TexturedOr;
};
constexpr tPlotSetUp PLOT_SETUPS[QF2D_PLOTADDMODULATEALPHA + 1] = {
    {nullptr, 0, nullptr, 0},                                                          // QF2D_INVALID
    {&s_TEV_UTex_Solid, 0x000000FFu, &s_TEV_Tex_Solid, 0xFFFFFFFFu},                   // QF2D_PLOTSOLID
    {&s_TEV_UTex_Modulate, 0x000000FFu, &s_TEV_Tex_Modulate, 0x000000FFu},             // QF2D_PLOTMODULATE
    {&s_TEV_UTex_ModulateAlpha, 0, &s_TEV_Tex_Modulate, 0},                            // QF2D_PLOTMODULATEALPHA
    {&s_TEV_UTex_AddModulate, 0, &s_TEV_Tex_AddModulate, 0},                           // QF2D_PLOTADDMODULATE
    {&s_TEV_UTex_AddModulateAlpha, 0, &s_TEV_Tex_AddModulateAlpha, 0},                 // QF2D_PLOTADDMODULATEALPHA
};

// One pixel in sixths of a pixel, the unit of the hardware's line width.
constexpr int32_t LINE_WIDTH_ONE_PIXEL = 6;
// Clears are drawn just in front of the far plane.
constexpr float CLEAR_DEPTH = -0.999999f;
// The most points one GXBegin takes.
constexpr int32_t MAX_PRIMITIVE_POINTS = 0xFFFF;
// The software clip works on a copy of at most this many points.
constexpr int32_t MAX_CLIPPED_POINTS = 255;

GXColor ToGXColor(uint32_t Colour) {
  return GXColor{static_cast<uint8_t>(Colour >> 24), static_cast<uint8_t>(Colour >> 16),
                 static_cast<uint8_t>(Colour >> 8), static_cast<uint8_t>(Colour)};
}

void BuildUntextured(tTEV& rTev, GXBlendMode Mode, GXBlendFactor Src, GXBlendFactor Dst, GXLogicOp LogicOp) {
  rTev.Reset();
  tTEV::tStage* pStage = rTev.AddStage();
  pStage->SetTevOrder(GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
  pStage->SetTevOp(GX_PASSCLR);
  rTev.SetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
  rTev.SetBlendMode(Mode, Src, Dst, LogicOp);
}

void BuildTextured(tTEV& rTev, GXTevMode StageMode, GXBlendFactor Dst) {
  rTev.Reset();
  const GXTexMapID Map = rTev.AddTexture(nullptr);
  const GXTexCoordID Coord = rTev.AddTexCoordGen(GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
  tTEV::tStage* pStage = rTev.AddStage();
  pStage->SetTevOrder(Coord, Map, GX_COLOR0A0);
  pStage->SetTevOp(StageMode);
  rTev.SetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
  rTev.SetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, Dst, GX_LO_NOOP);
}

// In the 3D plane with the depth test on, drawing is tested against the
// scene's depth without writing it.
void SetDepthMode(tTEV& rTev) {
  const tQF2DState& s = QF2D_State();
  if (s.m_bUse3D && s.m_bDepthTest)
    rTev.SetZMode(GX_TRUE, GX_LEQUAL, GX_FALSE);
  else
    rTev.SetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
}

// Direct positions (two or three floats), an RGBA8 colour and, when
// textured, two float texture coordinates, in vertex format 0.
void DescribeVertices(bool bDepth, bool bTextured) {
  GXClearVtxDesc();
  GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
  GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
  if (bTextured) GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, bDepth ? GX_POS_XYZ : GX_POS_XY, GX_F32, 0);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
  if (bTextured) GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
}

// Where 2D units land: the origin added, the frame-buffer centring taken off.
struct tPlacement {
  float m_X;
  float m_Y;
  tPlacement() {
    const tQF2DCoord& Origin = QF2D_State().m_Origin;
    m_X = Origin.X - static_cast<float>(QF2D_FrameOffsetX());
    m_Y = Origin.Y - static_cast<float>(QF2D_FrameOffsetY());
  }
};

void SendPoint(const tPlacement& rAt, float X, float Y, uint32_t Colour) {
  GXPosition2f32(X + rAt.m_X, Y + rAt.m_Y);
  GXColor1u32(Colour);
}

void SendPoint(const tPlacement& rAt, const tQF2DCoordCol& rPoint, uint32_t OrColour) {
  SendPoint(rAt, rPoint.X, rPoint.Y, rPoint.Colour | OrColour);
}

void SendPoint(const tPlacement& rAt, const tQF2DCoordColUV& rPoint, uint32_t OrColour) {
  SendPoint(rAt, rPoint.X, rPoint.Y, rPoint.Colour | OrColour);
  GXTexCoord2f32(rPoint.U, rPoint.V);
}

template <typename tPoint>
void DrawStrip(const tPoint* pPoints, int32_t Count, uint32_t OrColour, bool bTextured) {
  DescribeVertices(false, bTextured);
  const tPlacement At;
  GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, static_cast<uint16_t>(Count));
  for (int32_t i = 0; i < Count; ++i) SendPoint(At, pPoints[i], OrColour);
  GXEnd();
}

// Binds a plot type for a one-pixel line and begins the line's two points
// (two or three position floats); answers the OR colour.
uint32_t BeginOnePixelLine(tQF2DPlotType PlotType, bool bDepth) {
  const uint32_t OrColour = QF2D_BindTEVUntextured(PlotType);
  GXSetLineWidth(LINE_WIDTH_ONE_PIXEL, GX_TO_ZERO);
  DescribeVertices(bDepth, false);
  GXBegin(GX_LINES, GX_VTXFMT0, 2);
  return OrColour;
}

// A strip is drawn in one primitive, whose point count is 16 bits.
bool CheckStrip(const void* pCoords, int32_t Count) {
  QFASSERTL(pCoords != nullptr, ASSERT_CONDITION, "pCoords");
  const bool bValid = Count >= 0 && Count <= MAX_PRIMITIVE_POINTS;
  QFASSERTF(bValid, "Invalid strip length (%d): nothing is drawn", Count);
  return pCoords && bValid && Count > 0;
}

// ---------------------------------------------------------------------------
// Software clipping
// ---------------------------------------------------------------------------
bool InsideSoftClip(const tQF2DBox& rBox, float X, float Y) {
  return X >= rBox.TopLeft.X && X <= rBox.BotRight.X && Y >= rBox.TopLeft.Y && Y <= rBox.BotRight.Y;
}

float Clamp(float Value, float Low, float High) { return Value < Low ? Low : (Value > High ? High : Value); }

// The position and texture deltas across one quad of a strip, from its first
// point i: along x to the neighbour a that differs in x, along y to the other
// neighbour b.  Both texture coordinates are taken along both axes, so that a
// quad whose texture runs across it (a sprite turned a quarter) is cut as
// truly as one whose texture runs along it.
struct tQuadDeltas {
  float m_DX, m_DUx, m_DVx;  // along x: position, u and v deltas
  float m_DY, m_DUy, m_DVy;  // along y
};

tQuadDeltas QuadDeltas(const tQF2DCoordColUV* pPoints, int32_t i, int32_t Count) {
  // A strip of fewer than three points has no quad: nothing to adjust by.
  if (i + 2 >= Count) return tQuadDeltas{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  const int32_t a = pPoints[i + 1].X == pPoints[i].X ? 2 : 1;
  const int32_t b = 3 - a;
  const tQF2DCoordColUV& p0 = pPoints[i];
  const tQF2DCoordColUV& pa = pPoints[i + a];
  const tQF2DCoordColUV& pb = pPoints[i + b];
  return tQuadDeltas{pa.X - p0.X, pa.U - p0.U, pa.V - p0.V, pb.Y - p0.Y, pb.U - p0.U, pb.V - p0.V};
}

// Moves a point's texture coordinates with a move of its position along one
// axis: by the quad's gradient when the move runs the same way as the quad's
// delta, else by the previous quad's.  An axis whose delta is 0 (a
// zero-width or zero-height quad) has no gradient and keeps the coordinates.
void ShiftTexture(tQF2DCoordColUV& rPoint, float Moved, float Delta, float DU, float DV, float PrevDelta,
                  float PrevDU, float PrevDV) {
  if (Moved == 0.0f) return;
  const bool bSameSign = Moved * Delta > 0.0f;
  const float D = bSameSign ? Delta : PrevDelta;
  if (D == 0.0f) return;
  rPoint.U += (bSameSign ? DU : PrevDU) * Moved / D;
  rPoint.V += (bSameSign ? DV : PrevDV) * Moved / D;
}

void ClampPoint(const tQF2DBox& rBox, tQF2DCoordCol& rPoint, const tQuadDeltas&, const tQuadDeltas&) {
  rPoint.X = Clamp(rPoint.X, rBox.TopLeft.X, rBox.BotRight.X);
  rPoint.Y = Clamp(rPoint.Y, rBox.TopLeft.Y, rBox.BotRight.Y);
}

void ClampPoint(const tQF2DBox& rBox, tQF2DCoordColUV& rPoint, const tQuadDeltas& c, const tQuadDeltas& p) {
  const float X = Clamp(rPoint.X, rBox.TopLeft.X, rBox.BotRight.X);
  const float Y = Clamp(rPoint.Y, rBox.TopLeft.Y, rBox.BotRight.Y);
  ShiftTexture(rPoint, X - rPoint.X, c.m_DX, c.m_DUx, c.m_DVx, p.m_DX, p.m_DUx, p.m_DVx);
  ShiftTexture(rPoint, Y - rPoint.Y, c.m_DY, c.m_DUy, c.m_DVy, p.m_DY, p.m_DUy, p.m_DVy);
  rPoint.X = X;
  rPoint.Y = Y;
}

tQuadDeltas QuadDeltas(const tQF2DCoordCol*, int32_t, int32_t) { return tQuadDeltas{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}; }

template <typename tPoint>
bool PlotClippedQuadStrip(const tPoint* pPoints, int32_t Count, uint32_t OrColour, bool bTextured) {
  if (!pPoints || Count <= 0) return false;
  const tQF2DBox& Box = QF2D_State().m_SoftClipBox;
  if (InsideSoftClip(Box, pPoints[0].X, pPoints[0].Y) && InsideSoftClip(Box, pPoints[Count - 1].X, pPoints[Count - 1].Y))
    return false;
  // The copy lives on the stack; a longer strip is refused, not drawn past it.
  QFASSERTL(Count < 256, ASSERT_CONDITION, "Num < 256");
  if (Count > MAX_CLIPPED_POINTS) return true;
  tPoint Copy[MAX_CLIPPED_POINTS];
  // Before the first recomputation the previous deltas are the first quad's
  // own.
  tQuadDeltas Current = QuadDeltas(pPoints, 0, Count);
  tQuadDeltas Previous = Current;
  for (int32_t i = 0; i < Count; ++i) {
    if (i > 0 && (i & 1) == 0 && i < Count - 2) {
      Previous = Current;
      Current = QuadDeltas(pPoints, i, Count);
    }
    Copy[i] = pPoints[i];
    ClampPoint(Box, Copy[i], Current, Previous);
  }
  DrawStrip(Copy, Count, OrColour, bTextured);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Set-ups and binding
// ---------------------------------------------------------------------------
void MS2D_BuildSetUps() {
  BuildUntextured(s_TEV_UTex_Solid, GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
  BuildUntextured(s_TEV_UTex_Modulate, GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
  BuildUntextured(s_TEV_UTex_ModulateAlpha, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
  BuildUntextured(s_TEV_UTex_AddModulate, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE, GX_LO_NOOP);
  BuildUntextured(s_TEV_UTex_AddModulateAlpha, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE, GX_LO_NOOP);
  BuildTextured(s_TEV_Tex_Solid, GX_REPLACE, GX_BL_INVSRCALPHA);
  BuildTextured(s_TEV_Tex_Modulate, GX_MODULATE, GX_BL_INVSRCALPHA);
  BuildTextured(s_TEV_Tex_AddModulate, GX_MODULATE, GX_BL_ONE);
  BuildTextured(s_TEV_Tex_AddModulateAlpha, GX_MODULATE, GX_BL_ONE);
  BuildUntextured(s_TEV_Clear, GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
}

void MS2D_SetRenderMatrix(tWIIMaterial* pMaterial) {
  const tQF2DState& s = QF2D_State();
  if (s.m_bUse3D) {
    MSScreen_Set3D();
    msmatrix Position = *QFMatrix_GetUnity();
    QFMatrix_Multiply(&Position, &QFCamera_GetCurrent()->MSCamera.ViewMatrix, &s.m_WorldMatrix);
    GXLoadPosMtxImm(Position.m, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    MSScreen_SetCullMode(GX_CULL_NONE);
  } else {
    MSScreen_Set2D(true, true);
  }
  if (pMaterial) pMaterial->ApplyCullMode();
}

uint32_t QF2D_BindTEVUntextured(tQF2DPlotType PlotType) {
  if (!QF2D_CheckPlotType(PlotType)) return 0;
  const tPlotSetUp& SetUp = PLOT_SETUPS[PlotType];
  SetDepthMode(*SetUp.m_pUntextured);
  MS2D_SetRenderMatrix(nullptr);
  SetUp.m_pUntextured->Apply();
  tWIILightManager::Get()->DisableLights(GX_SRC_VTX);
  return SetUp.m_UntexturedOr;
}

uint32_t QF2D_BindTEVTextured(tQF2DPlotType PlotType, tQFBitmap* pBitmap) {
  if (!QF2D_CheckPlotType(PlotType)) return 0;
  const tPlotSetUp& SetUp = PLOT_SETUPS[PlotType];
  tTEV* pTev = SetUp.m_pTextured;
  uint32_t OrColour = SetUp.m_TexturedOr;
  tWIIMaterial* pMaterial = QF2D_State().m_pTexturedMaterial;
  // A material without passes draws with the plot type's own set-up.
  if (tTEV* pPass = pMaterial ? pMaterial->GetPass(0) : nullptr) {
    pTev = pPass;
    OrColour = 0;
  }
  SetDepthMode(*pTev);
  MS2D_SetRenderMatrix(pMaterial);
  QFASSERTF(QFDebug_IsValidPointer(pBitmap), "Invalid Pointer '%s' = 0x%08X", "pBitmap",
            QFDebug_PointerLow32(pBitmap));
  if (QFDebug_IsValidPointer(pBitmap) && pTev->GetNumTextures() > 0)
    pTev->SetTexture(0, static_cast<tWIIBitmap*>(pBitmap));
  pTev->Apply();
  tWIILightManager::Get()->DisableLights(GX_SRC_VTX);
  return OrColour;
}

// ---------------------------------------------------------------------------
// Lines and strips
// ---------------------------------------------------------------------------
void QF2D_PlotLine(const tQF2DCoord* pStart, const tQF2DCoord* pEnd, uint32_t Colour, float Width) {
  QFASSERTL(pStart != nullptr && pEnd != nullptr, ASSERT_CONDITION, "pStart && pEnd");
  if (!pStart || !pEnd) return;
  // Only the plot type's set-up: the line is drawn in its own colour.
  QF2D_BindTEVUntextured(QF2D_PLOTMODULATE);
  const int32_t Sixths = QF2D_ToInt(Width * LINE_WIDTH_ONE_PIXEL, LINE_WIDTH_ONE_PIXEL, UINT8_MAX);
  GXSetLineWidth(static_cast<uint8_t>(Sixths), GX_TO_ZERO);
  DescribeVertices(false, false);
  const tPlacement At;
  GXBegin(GX_LINES, GX_VTXFMT0, 2);
  SendPoint(At, pStart->X, pStart->Y, Colour);
  SendPoint(At, pEnd->X, pEnd->Y, Colour);
  GXEnd();
}

void QF2D_PlotLine(const tQF2DCoordCol* pStart, const tQF2DCoordCol* pEnd, tQF2DPlotType PlotType) {
  QFASSERTL(pStart != nullptr && pEnd != nullptr, ASSERT_CONDITION, "pStart && pEnd");
  if (!pStart || !pEnd || !QF2D_CheckPlotType(PlotType)) return;
  const uint32_t OrColour = BeginOnePixelLine(PlotType, false);
  const tPlacement At;
  SendPoint(At, *pStart, OrColour);
  SendPoint(At, *pEnd, OrColour);
  GXEnd();
}

void QF2D_PlotLine(const tQF2DCoordColZ* pStart, const tQF2DCoordColZ* pEnd, tQF2DPlotType PlotType) {
  QFASSERTL(pStart != nullptr && pEnd != nullptr, ASSERT_CONDITION, "pStart && pEnd");
  if (!pStart || !pEnd || !QF2D_CheckPlotType(PlotType)) return;
  const uint32_t OrColour = BeginOnePixelLine(PlotType, true);
  const tPlacement At;
  for (const tQF2DCoordColZ* p : {pStart, pEnd}) {
    GXPosition3f32(p->X + At.m_X, p->Y + At.m_Y, -p->Z);
    GXColor1u32(p->Colour | OrColour);
  }
  GXEnd();
}

void QF2D_PlotStrip(const tQF2DCoordCol* pCoords, int32_t Count, tQF2DPlotType PlotType) {
  if (!QF2D_CheckPlotType(PlotType) || !CheckStrip(pCoords, Count)) return;
  const uint32_t OrColour = QF2D_BindTEVUntextured(PlotType);
  if (QF2D_State().m_bSoftClip && MS2D_PlotClippedQuadStrip(pCoords, Count, OrColour)) return;
  DrawStrip(pCoords, Count, OrColour, false);
}

void QF2D_PlotTexturedStrip(tQFBitmap* pBitmap, const tQF2DCoordColUV* pCoords, int32_t Count,
                            tQF2DPlotType PlotType) {
  if (!QF2D_CheckPlotType(PlotType) || !CheckStrip(pCoords, Count)) return;
  const uint32_t OrColour = QF2D_BindTEVTextured(PlotType, pBitmap);
  if (QF2D_State().m_bSoftClip && MS2D_PlotClippedQuadStrip(pCoords, Count, OrColour)) return;
  DrawStrip(pCoords, Count, OrColour, true);
}

bool MS2D_PlotClippedQuadStrip(const tQF2DCoordCol* pCoords, int32_t Count, uint32_t OrColour) {
  return PlotClippedQuadStrip(pCoords, Count, OrColour, false);
}

bool MS2D_PlotClippedQuadStrip(const tQF2DCoordColUV* pCoords, int32_t Count, uint32_t OrColour) {
  return PlotClippedQuadStrip(pCoords, Count, OrColour, true);
}

// ---------------------------------------------------------------------------
// Sprites
// ---------------------------------------------------------------------------
void QF2D_SpriteScale(tQFBitmap* pBitmap, const tQF2DBox* pBox, tQF2DPlotType PlotType, uint32_t Colour) {
  QFASSERT(pBox != nullptr, "Invalid Box");
  if (!pBox || !QF2D_CheckPlotType(PlotType)) return;
  const uint32_t OrColour = QF2D_BindTEVTextured(PlotType, pBitmap);
  float UMax = 1.0f, VMax = 1.0f;
  if (QFDebug_IsValidPointer(pBitmap)) QF2D_GetSpriteExtent(*pBitmap, UMax, VMax);
  const float Left = pBox->TopLeft.X, Top = pBox->TopLeft.Y, Right = pBox->BotRight.X, Bottom = pBox->BotRight.Y;
  const tQF2DCoordColUV Corners[4] = {
      {Left, Top, Colour, 0.0f, 0.0f},
      {Left, Bottom, Colour, 0.0f, VMax},
      {Right, Bottom, Colour, UMax, VMax},
      {Right, Top, Colour, UMax, 0.0f},
  };
  DescribeVertices(false, true);
  const tPlacement At;
  GXBegin(GX_QUADS, GX_VTXFMT0, 4);
  for (const tQF2DCoordColUV& Corner : Corners) SendPoint(At, Corner, OrColour);
  GXEnd();
}

// ---------------------------------------------------------------------------
// Clears and the scissor
// ---------------------------------------------------------------------------
void QF2D_ClearRegion(const tQF2DBox* pBox, uint32_t Colour, uint32_t Flags) {
  QFASSERTL(pBox != nullptr, ASSERT_CONDITION, "pBox");
  if (!pBox || Flags == 0) return;
  MSScreen_Set2D(false, true);
  s_TEV_Clear.SetColourUpdate((Flags & 1) ? GX_TRUE : GX_FALSE);
  s_TEV_Clear.SetAlphaUpdate((Flags & 2) ? GX_TRUE : GX_FALSE);
  if (Flags & 4)
    s_TEV_Clear.SetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
  else
    s_TEV_Clear.SetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
  s_TEV_Clear.SetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
  s_TEV_Clear.Apply();
  // The colour comes from the material register, whatever the vertices say.
  tWIILightManager::Get()->DisableLights(GX_SRC_REG);
  tTEV::SetChanMatColor(GX_COLOR0A0, ToGXColor(Colour));
  DescribeVertices(true, false);
  const tPlacement At;
  const float Left = pBox->TopLeft.X + At.m_X, Top = pBox->TopLeft.Y + At.m_Y;
  const float Right = pBox->BotRight.X + At.m_X, Bottom = pBox->BotRight.Y + At.m_Y;
  const float Corners[4][2] = {{Left, Top}, {Left, Bottom}, {Right, Bottom}, {Right, Top}};
  GXBegin(GX_QUADS, GX_VTXFMT0, 4);
  for (const auto& Corner : Corners) {
    GXPosition3f32(Corner[0], Corner[1], CLEAR_DEPTH);
    GXColor1u32(Colour);
  }
  GXEnd();
}

void MS2D_SetScissor(const tQF2DBox& rBox) {
  const int32_t FrameWidth = __QFScreen.Width > 0 ? __QFScreen.Width : 0;
  const int32_t FrameHeight = __QFScreen.Height > 0 ? __QFScreen.Height : 0;
  const float OffsetX = static_cast<float>(QF2D_FrameOffsetX());
  const float OffsetY = static_cast<float>(QF2D_FrameOffsetY());
  // Edges far outside any frame buffer (infinities too) are moved in to a
  // bound where the sums below stay exact and cannot overflow.
  constexpr float EDGE = 16777216.0f;
  const float Left = Clamp(rBox.TopLeft.X, -EDGE, EDGE), Right = Clamp(rBox.BotRight.X, -EDGE, EDGE);
  const float Top = Clamp(rBox.TopLeft.Y, -EDGE, EDGE), Bottom = Clamp(rBox.BotRight.Y, -EDGE, EDGE);
  constexpr int32_t LIMIT = 1 << 26;
  int32_t X = QF2D_ToInt(Left - OffsetX, -LIMIT, LIMIT);
  int32_t Y = QF2D_ToInt(Top - OffsetY, -LIMIT, LIMIT);
  int32_t Width = QF2D_ToInt(Right - Left, -LIMIT, LIMIT);
  int32_t Height = QF2D_ToInt(Bottom - Top, -LIMIT, LIMIT);
  // An inverted or empty box clips everything away.
  const bool bEmpty = Width <= 0 || Height <= 0;
  if (X < 0) {
    Width = Width + X < 2 ? 2 : Width + X;
    X = 0;
  }
  if (Y < 0) {
    Height = Height + Y < 2 ? 2 : Height + Y;
    Y = 0;
  }
  if (X > FrameWidth) X = FrameWidth;
  if (Y > FrameHeight) Y = FrameHeight;
  if (X + Width > FrameWidth) Width = FrameWidth - X;
  if (Y + Height > FrameHeight) Height = FrameHeight - Y;
  // The hardware takes even positions and sizes: the rectangle grows to
  // cover an odd edge.
  Width = (Width + (X & 1) + 1) & ~1;
  X &= ~1;
  Height = (Height + (Y & 1) + 1) & ~1;
  Y &= ~1;
  if (bEmpty || Width <= 0 || Height <= 0) Width = Height = 0;
  GXSetScissor(static_cast<uint32_t>(X), static_cast<uint32_t>(Y), static_cast<uint32_t>(Width),
               static_cast<uint32_t>(Height));
}

// ---------------------------------------------------------------------------
// Extra bitmaps of the textured material
// ---------------------------------------------------------------------------
void QF2D_SetExtraBitmap(int32_t Index, tQFBitmap* pBitmap) {
  tWIIMaterial* pMaterial = QF2D_State().m_pTexturedMaterial;
  QFASSERT(pMaterial != nullptr, "Expected textured material to be setup when using QF2D_SetExtraBitmap");
  QFASSERTF(Index >= 0 && Index < 1024, "Invalid Index (%d)", Index);
  QFASSERT(Index != 0, "Do not set 0 Index, this is set through the QF2D_PlotTexturedX API");
  if (!pMaterial || Index <= 0 || Index >= 1024) return;
  // Textures are numbered across the passes in order; a material has fewer
  // passes than the index can name.
  for (int32_t Pass = 0; Pass < 1024; ++Pass) {
    tTEV* pTev = pMaterial->GetPass(Pass);
    if (!pTev) return;
    const int32_t NumTextures = pTev->GetNumTextures();
    if (Index < NumTextures) {
      pTev->SetTexture(Index, static_cast<tWIIBitmap*>(pBitmap));
      return;
    }
    Index -= NumTextures;
  }
}
