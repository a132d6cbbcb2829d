// The console light's shadow side: the extents a shadow must cover, the
// shadow camera and the matrix that maps world positions into the light
// buffer, and the switching of light-buffer rendering.
//
// A light buffer is an intensity picture: the casters are drawn from the
// light as a flat red ink into the frame buffer, inside a viewport two pixels
// in from every edge, and the frame buffer is copied at half size (a
// two-by-two reduction) into the 320 × 240 buffer.  The border left by the
// viewport becomes a one-texel border of 0 (no shadow), which the buffer's
// clamp mode then reads everywhere outside the picture.
#include <cmath>
#include <cstdio>

#include "Platform/GX.h"
#include "Platform/MTX.h"
#include "QF2D/QF2D.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFLight/QFLightShadow.h"
#include "QFLight/WIILight.h"
#include "QFModel/WIIModel.h"
#include "QFScreen/MSScreen.h"
#include "QFScreen/MSScreenRecord.h"
#include "QFScreen/QFScreen.h"

namespace {

constexpr int32_t kNumBuffers = 3;
constexpr uint32_t kTexMtxRegs[kNumBuffers] = {GX_TEXMTX7, GX_TEXMTX8, GX_TEXMTX9};
// The distance of a directional light's shadow camera from the extents.
constexpr float kSunDistance = 10000.0f;
// The near distance at which a point or spot light's frustum is measured.
constexpr float kFrustumNear = 32.0f;
// A spot cut-off of 0 is taken as an eighth of a turn.
constexpr int32_t kDefaultCutOff = 512;
constexpr double kTwoPi = 6.283185307179586;
// Engine angle units (4096 a turn) to degrees.
constexpr double kDegreesPerUnit = 360.0 / 4096.0;
// The near and far distances a switch through SetRenderingMode begins with.
constexpr float kSwitchNear = 32.0f;
constexpr float kSwitchFar = 80000.0f;
// Shadow extents beyond these are reported (development build).
constexpr float kLargeValue = 999999.0f;

// The buffer index last begun (255: light-buffer rendering off), whether a
// drawn buffer awaits its copy, and the bitmap awaiting it.  Main thread.
int32_t s_LastRenderMode = tQFLight::RENDER_MODE_OFF;
bool s_bBufferSet = false;
tQFBitmap* s_pLightBuffer = nullptr;

bool Finite(const qfvector& v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }

bool Finite(const msmatrix& m) {
  for (int32_t i = 0; i < 16; ++i)
    if (!std::isfinite(m[i])) return false;
  return true;
}

bool IsZero(const qfvector& v) { return v.X == 0.0f && v.Y == 0.0f && v.Z == 0.0f; }

// A console 3×4 matrix as an engine matrix with the last row (0, 0, 0, 1).
msmatrix FromRows(const Mtx Rows) {
  msmatrix m;
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 4; ++c) m.m44[r][c] = Rows[r][c];
  m.m44[3][0] = m.m44[3][1] = m.m44[3][2] = 0.0f;
  m.m44[3][3] = 1.0f;
  return m;
}

msmatrix FromRows44(const Mtx44 Rows) {
  msmatrix m;
  for (int32_t r = 0; r < 4; ++r)
    for (int32_t c = 0; c < 4; ++c) m.m44[r][c] = Rows[r][c];
  return m;
}

// Rows 0 to 2 of a × b, b being affine (its last row 0, 0, 0, 1); the last
// row of the result is (0, 0, 0, 1).
msmatrix Product(const msmatrix& a, const msmatrix& b) {
  msmatrix m;
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 4; ++c)
      m.m44[r][c] = a.m44[r][0] * b.m44[0][c] + a.m44[r][1] * b.m44[1][c] + a.m44[r][2] * b.m44[2][c] +
                    (c == 3 ? a.m44[r][3] : 0.0f);
  m.m44[3][0] = m.m44[3][1] = m.m44[3][2] = 0.0f;
  m.m44[3][3] = 1.0f;
  return m;
}

qfvector Transform(const msmatrix& m, const qfvector& p) {
  return qfvector(m.m44[0][0] * p.X + m.m44[0][1] * p.Y + m.m44[0][2] * p.Z + m.m44[0][3],
                  m.m44[1][0] * p.X + m.m44[1][1] * p.Y + m.m44[1][2] * p.Z + m.m44[1][3],
                  m.m44[2][0] * p.X + m.m44[2][1] * p.Y + m.m44[2][2] * p.Z + m.m44[2][3]);
}

// 0.9 / Extent, or 1 when the extent gives no scale (zero, tiny or not
// finite: every corner on the light's axis).
float ScaleFor(float Extent) { return Extent > 1e-6f && std::isfinite(Extent) ? 0.9f / Extent : 1.0f; }

// Numerator / Z for a corner in front of or beside the camera: at Z = 0 the
// ratio is ±Limit by the sign of the numerator (0 for 0).
float Ratio(float Numerator, float Z, float Limit) {
  if (Z == 0.0f) return Numerator > 0.0f ? Limit : (Numerator < 0.0f ? -Limit : 0.0f);
  return Numerator / Z;
}

float Clamp(float Value, float Limit) { return Value < -Limit ? -Limit : (Value > Limit ? Limit : Value); }

// True while the bitmap is one of the screen's light buffers (the screen
// frees and makes them again when its start-up runs again).
bool IsScreenBuffer(const tQFBitmap* pBitmap) {
  for (int32_t i = 0; i < kNumBuffers && pBitmap; ++i)
    if (QFScreen_GetLightBuffer(i) == pBitmap) return true;
  return false;
}

// The pixel size of the drawing target, 640 × 480 while the screen is not
// set up.
void TargetSize(int32_t* pWidth, int32_t* pHeight) {
  const bool bSet = __QFScreen.Width > 4 && __QFScreen.Height > 4;
  *pWidth = bSet ? __QFScreen.Width : 640;
  *pHeight = bSet ? __QFScreen.Height : 480;
}

}  // namespace

// ---------------------------------------------------------------------------
// Extents
// ---------------------------------------------------------------------------
void tWIILight::SetShadowExtents(const qfvector& rCentre, float Radius) {
  QFASSERT(!(Radius >= kLargeValue), "Large radius");
  QFASSERT(!(std::fabs(rCentre.X) >= kLargeValue), "Large centre x position");
  QFASSERT(!(std::fabs(rCentre.Y) >= kLargeValue), "Large centre y position");
  QFASSERT(!(std::fabs(rCentre.Z) >= kLargeValue), "Large centre z position");
  const qfvector Low(rCentre.X - Radius, rCentre.Y - Radius, rCentre.Z - Radius);
  const qfvector High(rCentre.X + Radius, rCentre.Y + Radius, rCentre.Z + Radius);
  if (m_ResetExtents) {
    m_ShadowExtents.Min = Low;
    m_ShadowExtents.Max = High;
    m_ResetExtents = 0;
    return;
  }
  qfvector& rMin = m_ShadowExtents.Min;
  qfvector& rMax = m_ShadowExtents.Max;
  if (Low.X < rMin.X) rMin.X = Low.X;
  if (Low.Y < rMin.Y) rMin.Y = Low.Y;
  if (Low.Z < rMin.Z) rMin.Z = Low.Z;
  if (High.X > rMax.X) rMax.X = High.X;
  if (High.Y > rMax.Y) rMax.Y = High.Y;
  if (High.Z > rMax.Z) rMax.Z = High.Z;
}

// ---------------------------------------------------------------------------
// The light buffer
// ---------------------------------------------------------------------------
tQFBitmap* tWIILight::GetRenderTarget(int32_t) const {
  if (!m_pRenderTarget || QFScreen_GetLightBuffer(m_RenderTargetIndex) != m_pRenderTarget) return nullptr;
  return m_pRenderTarget;
}

void tWIILight::SetRenderTarget(int32_t Index, tQFBitmap* pBitmap) {
  m_pRenderTarget = pBitmap;
  m_RenderTargetIndex = Index;
}

// ---------------------------------------------------------------------------
// The shadow camera
// ---------------------------------------------------------------------------
qfcamera* tWIILight::SetupShadowCamera(int32_t, float Near, float Far) {
  const qfvector& rMin = m_ShadowExtents.Min;
  const qfvector& rMax = m_ShadowExtents.Max;
  QFASSERT(!IsZero(rMin) && !IsZero(rMax), "Invalid shadow bounds");
  qfvector Direction, Position;
  GetDirection(&Direction);
  GetPosition(&Position);
  if (m_LightType != DIRECTION && m_LightType != POSITION && m_LightType != SPOT) {
    QFASSERTF(false, "Invalid light type for shadows (%d)", static_cast<int32_t>(m_LightType));
    return nullptr;
  }
  // A placement from a file or game code may give no camera: a zero
  // direction (the target at the location) or numbers that are not finite.
  const float Length2 = Direction.X * Direction.X + Direction.Y * Direction.Y + Direction.Z * Direction.Z;
  if (!(Length2 >= 1e-5f) || !Finite(Direction) || !Finite(Position) || !Finite(rMin) || !Finite(rMax) ||
      !std::isfinite(Near) || !std::isfinite(Far)) {
    QFASSERTF(false, "Light %s has no placement a shadow camera can take", GetName());
    return nullptr;
  }
  const qfvector Centre(rMin.X + (rMax.X - rMin.X) * 0.5f, rMin.Y + (rMax.Y - rMin.Y) * 0.5f,
                        rMin.Z + (rMax.Z - rMin.Z) * 0.5f);

  QFCamera_Initialise(&m_Cam);
  if (m_LightType == DIRECTION) {
    m_Cam.Location = qfvector(Centre.X + Direction.X * kSunDistance, Centre.Y + Direction.Y * kSunDistance,
                              Centre.Z + Direction.Z * kSunDistance);
    m_Cam.Target = Centre;
  } else {
    m_Cam.Location = Position;
    m_Cam.Target = qfvector(Position.X + Direction.X, Position.Y + Direction.Y, Position.Z + Direction.Z);
  }
  m_Target = m_Cam.Target;
  m_Cam.NearPlane = Near;
  m_Cam.FarPlane = Far;
  m_Cam.AspectRatio = 1.0f;
  if (Direction.Z >= 0.9f)
    m_Cam.Up = qfvector(0.0f, 1.0f, 0.0f);
  else if (Direction.Z <= -0.9f)
    m_Cam.Up = qfvector(0.0f, -1.0f, 0.0f);
  // The cut-off as read may be any 32-bit value: doubled in floating point,
  // and the clamp below takes its magnitude.
  const double CutOff = m_SpotCutOff != 0 ? static_cast<double>(m_SpotCutOff) : static_cast<double>(kDefaultCutOff);
  if (m_LightType != DIRECTION) {
    const double Fov = 2.0 * CutOff > 1.0 ? 2.0 * CutOff : 1.0;
    m_Cam.SetFovf(static_cast<float>(Fov * kTwoPi / 4096.0));
  }
  QFCamera_UpdateMatrices(&m_Cam);
  const msmatrix& rView = m_Cam.MSCamera.ViewMatrix;

  qfvector Corners[tQFLightShadow::NUM_CORNERS];
  for (int32_t i = 0; i < tQFLightShadow::NUM_CORNERS; ++i)
    Corners[i] = qfvector(i & 4 ? rMax.X : rMin.X, i & 2 ? rMax.Y : rMin.Y, i & 1 ? rMax.Z : rMin.Z);

  msmatrix Lookup;
  msmatrix Projection;
  if (m_LightType == DIRECTION) {
    Mtx Ortho;
    C_MTXLightOrtho(Ortho, 32.0f, -32.0f, -32.0f, 32.0f, 1.0f, -1.0f, 0.0f, 0.0f);
    const msmatrix ToLight = Product(FromRows(Ortho), rView);
    float ExtentX = 0.0f, ExtentY = 0.0f;
    for (const qfvector& rCorner : Corners) {
      const qfvector p = Transform(ToLight, rCorner);
      if (std::fabs(p.X) > ExtentX) ExtentX = std::fabs(p.X);
      if (std::fabs(p.Y) > ExtentY) ExtentY = std::fabs(p.Y);
    }
    const float ScaleX = ScaleFor(ExtentX);
    const float ScaleY = ScaleFor(ExtentY);
    C_MTXLightOrtho(Ortho, 32.0f, -32.0f, -32.0f, 32.0f, 0.5f * ScaleX, -0.5f * ScaleY, 0.5f, 0.5f);
    Lookup = Product(FromRows(Ortho), rView);
    Mtx44 Proj;
    C_MTXOrtho(Proj, 32.0f, -32.0f, -32.0f, 32.0f, Near, Far);
    for (int32_t c = 0; c < 4; ++c) {
      Proj[0][c] *= ScaleX;
      Proj[1][c] *= ScaleY;
    }
    Projection = FromRows44(Proj);
  } else {
    const float Limit = static_cast<float>(std::fabs(CutOff * kDegreesPerUnit) / 32.0);
    float MinX = Limit, MaxX = -Limit, MinY = Limit, MaxY = -Limit;
    for (const qfvector& rCorner : Corners) {
      const qfvector p = Transform(rView, rCorner);
      const float x = Clamp(Ratio(p.X, p.Z, Limit), Limit);
      const float y = Clamp(Ratio(p.Y, p.Z, Limit), Limit);
      if (x < MinX) MinX = x;
      if (x > MaxX) MaxX = x;
      if (y < MinY) MinY = y;
      if (y > MaxY) MaxY = y;
    }
    float Top = -kFrustumNear * MinY, Bottom = -kFrustumNear * MaxY;
    float Left = -kFrustumNear * MaxX, Right = -kFrustumNear * MinX;
    // Corners that all meet one ray (extents never grown, or seen edge on)
    // give a frustum of no size: the whole cone is taken instead.
    if (!(Top > Bottom)) Top = kFrustumNear * Limit, Bottom = -kFrustumNear * Limit;
    if (!(Right > Left)) Right = kFrustumNear * Limit, Left = -kFrustumNear * Limit;

    if (g_bFrustumClipShadows) {
      // The part of the viewer's frustum on the light's side of the plane
      // through the shadow camera's top-left screen vector, seen from the
      // light, may tighten the frustum.
      tQFLightShadow Shadow;
      Shadow.SetScreenSize(static_cast<float>(MSCamera_GetDisplayWidth()),
                           static_cast<float>(MSCamera_GetDisplayHeight()));
      qfvector Points[tQFLightShadow::NUM_CORNERS];
      Shadow.CreateViewFrustumPoints(Points, QFCamera_GetCurrent());
      tQFLightShadow::tEdge Edges[tQFLightShadow::NUM_EDGES];
      Shadow.CreateViewFrustumEdges(Edges, Points);
      const qfvector Normal(-Direction.X, -Direction.Y, -Direction.Z);
      const qfvector& rOn = m_Cam.TopVector;
      const qfvector Plane(Normal.X, Normal.Y, Normal.Z, -(Normal.X * rOn.X + Normal.Y * rOn.Y + Normal.Z * rOn.Z));
      qfvector Kept[tQFLightShadow::MAX_POINTS];
      const int32_t NumKept = Shadow.ClipEdgesToPlanes(Kept, Edges, tQFLightShadow::NUM_EDGES, &Plane, 1);
      const msmatrix& rProj = m_Cam.MSCamera.ProjMatrix;
      qfvector Seen[tQFLightShadow::MAX_POINTS];
      int32_t NumSeen = 0;
      for (int32_t i = 0; i < NumKept; ++i) {
        const qfvector v = Transform(rView, Kept[i]);
        const float W = -v.Z;
        if (W == 0.0f || !std::isfinite(W)) continue;
        const qfvector c = Transform(rProj, v);
        Seen[NumSeen++] = qfvector(c.X / W, c.Y / W, c.Z / W);
      }
      qfvector Low, High;
      Shadow.CreateAABB(&Low, &High, Seen, NumSeen);
      if (NumSeen > 0 && Low.X <= High.X && Low.Y <= High.Y) {
        const float ClipTop = std::fmin(Top, kFrustumNear * Clamp(High.Y, 1.0f));
        const float ClipBottom = std::fmax(Bottom, kFrustumNear * Clamp(Low.Y, 1.0f));
        const float ClipLeft = std::fmax(Left, kFrustumNear * Clamp(Low.X, 1.0f));
        const float ClipRight = std::fmin(Right, kFrustumNear * Clamp(High.X, 1.0f));
        // A clip that leaves no frustum keeps the one above: the viewer
        // sees nothing of the light's side, so any valid buffer will do.
        if (ClipTop > ClipBottom && ClipRight > ClipLeft) {
          Top = ClipTop, Bottom = ClipBottom, Left = ClipLeft, Right = ClipRight;
        }
      }
    }
    Mtx Frustum;
    C_MTXLightFrustum(Frustum, Top, Bottom, Left, Right, Near, 0.5f, -0.5f, 0.5f, 0.5f);
    Lookup = Product(FromRows(Frustum), rView);
    Mtx44 Proj;
    C_MTXFrustum(Proj, Top, Bottom, Left, Right, Near, Far);
    Projection = FromRows44(Proj);
  }
  if (!Finite(Lookup) || !Finite(Projection) || !Finite(rView)) {
    QFASSERTF(false, "Light %s has no placement a shadow camera can take", GetName());
    return nullptr;
  }
  m_Cam.MSCamera.ProjMatrix = Projection;
  m_ShadowUVMatrix = Lookup;
  return &m_Cam;
}

// ---------------------------------------------------------------------------
// Beginning and ending
// ---------------------------------------------------------------------------
qfcamera* tWIILight::BeginShadowRendering(int32_t BufferIndex, const tQFScene_Extents* pBox, float Near, float Far) {
  if (pBox) m_ShadowExtents = *pBox;
  if (BufferIndex < 0 || BufferIndex >= kNumBuffers) {
    QFASSERTF(false, "Failed to locate light-buffer for light #%d", static_cast<int>(m_ID));
    QFASSERTF(false, "Light-buffer index %d is not one of the three buffers", static_cast<int>(BufferIndex));
    SetRenderTarget(0, nullptr);
    return nullptr;
  }
  char Name[40];
  std::snprintf(Name, sizeof(Name), "//Vantrel/LightBuffer%d", static_cast<int>(BufferIndex));
  tQFBitmap* pBuffer = tQFBitmap::Find(Name);
  // The light keeps no reference: the screen owns its buffers, and
  // GetRenderTarget answers the pointer only while the screen still has it.
  // A bitmap of that name that is not the screen's buffer (one the screen
  // has let go) would never be copied into: it counts as missing.
  if (pBuffer) pBuffer->DecRef();
  if (pBuffer != QFScreen_GetLightBuffer(BufferIndex)) pBuffer = nullptr;
  SetRenderTarget(BufferIndex, pBuffer);
  m_uTextureMatrixReg = kTexMtxRegs[BufferIndex];
  if (!pBuffer) {
    QFASSERTF(false, "Failed to locate light-buffer for light #%d", static_cast<int>(m_ID));
    return nullptr;
  }
  qfcamera* pCamera = SetupShadowCamera(BufferIndex, Near, Far);
  m_ResetExtents = 1;
  if (!pCamera) {
    SetRenderTarget(0, nullptr);
    return nullptr;
  }
  // A buffer still awaiting its copy is copied before this one is cleared.
  if (s_bBufferSet && IsScreenBuffer(s_pLightBuffer)) MSScreen_CaptureFrameBuffer(s_pLightBuffer, true, true, false);
  s_pLightBuffer = pBuffer;
  QF2D_Clear(0, 15);
  s_bBufferSet = true;

  tWIIModel::tMesh::SetLightBufferLight(this);
  tWIIModel::tMesh::SetLightBufferCamera(&m_Cam);
  MSScreen_SetDirty();

  GXSetProjection(m_Cam.MSCamera.ProjMatrix.m44, m_LightType == DIRECTION ? GX_ORTHOGRAPHIC : GX_PERSPECTIVE);
  int32_t Width, Height;
  TargetSize(&Width, &Height);
  GXSetViewport(2.0f, 2.0f, static_cast<float>(Width - 4), static_cast<float>(Height - 4), 0.0f, 1.0f);
  GXSetScissor(2, 2, static_cast<uint32_t>(Width - 4), static_cast<uint32_t>(Height - 4));
  GXFlush();
  s_LastRenderMode = BufferIndex;
  return &m_Cam;
}

void tWIILight::EndShadowRendering() { tQFLight::SetRenderingMode(RENDER_MODE_OFF); }

// ---------------------------------------------------------------------------
// Switching
// ---------------------------------------------------------------------------
void tQFLight::SetRenderingMode(int32_t Row) {
  if (s_bBufferSet && s_LastRenderMode != RENDER_MODE_OFF && Row != s_LastRenderMode) {
    // The frame buffer now holds the casters drawn from the light: it
    // becomes the buffer's picture, and the copy's clear gives the frame its
    // clear colour and depth back.
    if (IsScreenBuffer(s_pLightBuffer)) MSScreen_CaptureFrameBuffer(s_pLightBuffer, true, true, false);
    s_bBufferSet = false;
    s_pLightBuffer = nullptr;
    s_LastRenderMode = RENDER_MODE_OFF;
  }
  if (Row == RENDER_MODE_OFF) {
    QF2D_SetClipZone(nullptr);
    MSScreen_RenderBufferChanged();
    tWIIModel::tMesh::SetLightBufferLight(nullptr);
    tWIIModel::tMesh::SetLightBufferCamera(nullptr);
    return;
  }
  tLightInfo* pRow = GetSceneLight(Row);
  if (!pRow || !pRow->m_pLight) {
    QFASSERTF(false, "Light table row %d is not in this frame's table", static_cast<int>(Row));
    return;
  }
  int32_t Buffer = 0;
  for (int32_t r = 0; r < Row; ++r) {
    const tQFLight* pLight = GetLightTable()[r].m_pLight;
    if (pLight && pLight->CastShadows()) ++Buffer;
  }
  if (Buffer < kNumBuffers) pRow->m_pLight->BeginShadowRendering(Buffer, nullptr, kSwitchNear, kSwitchFar);
}
