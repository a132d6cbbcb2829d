// The console's ribbon trail: its vertex buffer, the strip's vertices and
// their drawing, and the two class-wide set-ups.
#include "QFSwoosh/WIISwoosh.h"

#include <cmath>

#include "Platform/GX.h"
#include "QF3D/TEV.h"
#include "QF3D/WIILightManager.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFCamera/QFCamera.h"
#include "QFDebug/QFDebug.h"
#include "QFScreen/MSScreen.h"
#include "XQMem/XQMem.h"

namespace {

const char* const kFile = "WIISwoosh";
const char* const kSwooshTexture = "//Vantrel/swoosh";
// Distance to the camera at which a const-width trail is as wide as given.
constexpr float kConstWidthDistance = 1000.0f;

struct tSetUps {
  tTEV m_Default;
  tTEV m_Custom;
  // "//Vantrel/swoosh", held for the rest of the run (the set-ups point at
  // it); null when it was not loaded at the first Init.
  tWIIBitmap* m_pTexture = nullptr;
};

// Built on first use, so that nothing depends on the order of static
// initialisation across files.
tSetUps& SetUps() {
  static tSetUps s_SetUps;
  return s_SetUps;
}

// Stage 0 of both set-ups: the vertex colour, its alpha times the texture's.
void BuildFirstStage(tTEV& rTev, tWIIBitmap* pTexture, GXTexCoordID* pCoord) {
  const GXTexMapID Map = rTev.AddTexture(pTexture);
  *pCoord = rTev.AddTexCoordGen(GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
  tTEV::tStage* pStage = rTev.AddStage();
  pStage->SetTevOrder(*pCoord, Map, GX_COLOR0A0);
  pStage->SetTevColorIn(GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
  pStage->SetTevAlphaIn(GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO);
  rTev.SetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
  rTev.SetZMode(GX_TRUE, GX_LEQUAL, GX_FALSE);
}

void BuildSetUps() {
  tSetUps& r = SetUps();
  QFASSERT(r.m_Default.GetNumStages() == 0, "Swoosh render object already exists");
  r.m_Default.Reset();
  r.m_Custom.Reset();
  r.m_pTexture = static_cast<tWIIBitmap*>(tQFBitmap::Find(kSwooshTexture));
  GXTexCoordID Coord;
  BuildFirstStage(r.m_Default, r.m_pTexture, &Coord);
  BuildFirstStage(r.m_Custom, r.m_pTexture, &Coord);
  // The trail's bitmap takes the second slot at drawing time.
  const GXTexMapID Second = r.m_Custom.AddTexture(nullptr);
  tTEV::tStage* pStage = r.m_Custom.AddStage();
  pStage->SetTevOrder(Coord, Second, GX_COLOR_NULL);
  pStage->SetTevColorIn(GX_CC_ZERO, GX_CC_TEXC, GX_CC_CPREV, GX_CC_ZERO);
  pStage->SetTevAlphaIn(GX_CA_ZERO, GX_CA_TEXA, GX_CA_APREV, GX_CA_ZERO);
}

bool IsZero(const qfvector& v) { return v.X == 0.0f && v.Y == 0.0f && v.Z == 0.0f; }

// Makes v a unit vector; false (v unchanged) when it has no direction that
// can be found: zero, too short, or not finite.
bool Normalise(qfvector& v) {
  const float LengthSq = v.X * v.X + v.Y * v.Y + v.Z * v.Z;
  if (!(LengthSq > 1e-24f) || !std::isfinite(LengthSq)) return false;
  const float Inverse = 1.0f / std::sqrt(LengthSq);
  v.X *= Inverse;
  v.Y *= Inverse;
  v.Z *= Inverse;
  return true;
}

// Integer part of Alpha × Factor, held to a byte (NaN gives 0).
uint32_t FadedAlpha(uint32_t Alpha, float Factor) {
  const float f = static_cast<float>(Alpha) * Factor;
  if (!(f > 0.0f)) return 0;
  if (f >= 255.0f) return 255;
  return static_cast<uint32_t>(f);
}

}  // namespace

tQFSwoosh* tQFSwoosh::Create(uint16_t MaxPoints) {
  tWIISwoosh* pSwoosh = new (XQMEM_NORMAL | XQMem_Align(16), __LINE__, kFile) tWIISwoosh();
  if (pSwoosh) pSwoosh->Init(MaxPoints);
  return pSwoosh;
}

void tQFSwoosh::SetBitmap(tQFBitmap* pBitmap) { m_pBitmap = static_cast<tWIIBitmap*>(pBitmap); }

tWIISwoosh::tWIISwoosh() : m_pVertexBuffer(nullptr) {}

tWIISwoosh::~tWIISwoosh() {}

const tTEV& tWIISwoosh::GetDefaultTEV() { return SetUps().m_Default; }
const tTEV& tWIISwoosh::GetCustomTEV() { return SetUps().m_Custom; }

bool tWIISwoosh::Init(uint16_t MaxPoints) {
  if (MaxPoints > MAX_POINTS) {
    QFFAILF("A swoosh of %d points is longer than one strip draws: it keeps %d", MaxPoints, MAX_POINTS);
    MaxPoints = MAX_POINTS;
  }
  bool bOk = tQFSwoosh::Init(MaxPoints);
  m_pBitmap = nullptr;
  if (SetUps().m_Default.GetNumStages() == 0) BuildSetUps();
  if (m_pVertexBuffer) {
    QFFAIL("Swoosh vertex buffer already exists");
  } else if (m_MaxPoints) {
    m_pVertexBuffer = QFNewArray<tVertex>(2u * m_MaxPoints, XQMEM_NORMAL | XQMem_Align(16), __LINE__, kFile);
    // Without vertices no point may be kept either.
    if (!m_pVertexBuffer) {
      m_MaxPoints = 0;
      bOk = false;
    }
  }
  return bOk;
}

void tWIISwoosh::Release() {
  tQFSwoosh::Release();
  QFDeleteArray(m_pVertexBuffer);
  m_pVertexBuffer = nullptr;
}

void tWIISwoosh::UpdateVertexBuffer() {
  const int32_t n = m_NumPoints;
  if (n == 0 || !m_pPoints || !m_pVertexBuffer) return;
  const qfvector Eye = QFCamera_GetCurrent()->Location;
  const float FadeInScale = m_FadeInEnd != m_FadeInStart ? 1.0f / (m_FadeInEnd - m_FadeInStart) : 0.0f;
  const float FadeOutScale = m_FadeOutEnd != m_FadeOutStart ? 1.0f / (m_FadeOutEnd - m_FadeOutStart) : 0.0f;
  const bool bFixedFace = !IsZero(m_FaceDirection);
  qfvector Face(0.0f, 0.0f, 0.0f);
  QFVector_TransformNorm(&Face, &m_FaceDirection, &m_Matrix);
  const float Step = 1.0f / static_cast<float>(n > 1 ? n - 1 : 1);

  qfvector Previous(0.0f, 0.0f, 0.0f);
  for (int32_t i = 0; i < n; ++i) {
    const tSwooshPoint& rPoint = m_pPoints[i];
    // The trail's direction at the point; a zero-length step keeps the
    // previous point's.
    qfvector Line(0.0f, 0.0f, 0.0f);
    if (n > 1) {
      if (i == 0) {
        Line = m_pPoints[1].Position - rPoint.Position;
      } else {
        const qfvector Back = rPoint.Position - m_pPoints[i - 1].Position;
        if (i == n - 1) {
          Line = IsZero(Back) ? Previous : Back;
        } else {
          const qfvector Ahead = m_pPoints[i + 1].Position - rPoint.Position;
          Line = IsZero(Back) || IsZero(Ahead) ? Previous : Back + Ahead;
        }
      }
    }
    Previous = Line;

    const float t = static_cast<float>(i) * Step;
    uint32_t Alpha = rPoint.Colour & 0xFFu;
    if (t < m_FadeInStart)
      Alpha = 0;
    else if (t < m_FadeInEnd)
      Alpha = FadedAlpha(Alpha, (t - m_FadeInStart) * FadeInScale);
    else if (t > m_FadeOutEnd)
      ;
    else if (t > m_FadeOutStart)
      Alpha = FadedAlpha(Alpha, 1.0f - (t - m_FadeOutStart) * FadeOutScale);
    const uint32_t Colour = (rPoint.Colour & 0xFFFFFF00u) | Alpha;

    // Both vertices of a point share the world position, the directions and
    // the distance, so they are worked out once for the pair.
    qfvector World;
    QFVector_TransformCoord(&World, &rPoint.Position, &m_Matrix);
    const bool bLine = Normalise(Line);
    qfvector WorldLine;
    QFVector_TransformNorm(&WorldLine, &Line, &m_Matrix);
    const qfvector ToEye = Eye - World;
    qfvector View = bFixedFace ? Face : ToEye;
    const bool bView = bFixedFace || Normalise(View);
    qfvector Side = View.Cross(WorldLine);
    // A side that cannot be found leaves the pair on its point (width 0).
    if (!bLine || !bView || !Normalise(Side)) Side = qfvector(0.0f, 0.0f, 0.0f);
    const float Scale = m_bConstWidth ? ToEye.Length() / kConstWidthDistance : 1.0f;
    const float Width = rPoint.TaperWidth * Scale;

    tVertex& rFirst = m_pVertexBuffer[2 * i];
    tVertex& rSecond = m_pVertexBuffer[2 * i + 1];
    rFirst.Position = World + Side * Width;
    rSecond.Position = World - Side * Width;
    rFirst.LineVector = rSecond.LineVector = Line;
    rFirst.Taper = rPoint.TaperWidth;
    rSecond.Taper = -rPoint.TaperWidth;
    rFirst.SwooshLengthAtPoint = rSecond.SwooshLengthAtPoint = t;
    rFirst.Colour = rSecond.Colour = Colour;
    rFirst.U = rSecond.U = m_fTextureRepeat * t;
    rFirst.V = 1.0f;
    rSecond.V = 0.0f;
  }
}

void tWIISwoosh::SendVertexFormat() {
  GXClearVtxDesc();
  GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
  GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
  GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
}

void tWIISwoosh::Render() {
  UpdateVertexBuffer();
  QFASSERT(!m_bRenderToAlpha, "WIISwoosh cannot render to alpha!");
  if (m_NumPoints < 2 || !m_pVertexBuffer) return;
  // The vertices are in world space: the view matrix is the position matrix.
  msmatrix View;
  QFCamera_SetCurrent(&View, QFCamera_GetCurrent());
  MSScreen_Set3D();
  GXLoadPosMtxImm(View.m, GX_PNMTX0);
  GXSetCurrentMtx(GX_PNMTX0);
  tWIILightManager::Get()->DisableLights(GX_SRC_VTX);
  MSScreen_SetCullMode(GX_CULL_NONE);
  tSetUps& r = SetUps();
  if (m_pBitmap) {
    r.m_Custom.SetTexture(1, m_pBitmap);
    r.m_Custom.Apply();
  } else {
    r.m_Default.Apply();
  }
  SendVertexFormat();
  const int32_t NumVertices = 2 * m_NumPoints;
  GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, static_cast<uint16_t>(NumVertices));
  for (int32_t i = 0; i < NumVertices; ++i) {
    const tVertex& v = m_pVertexBuffer[i];
    GXPosition3f32(v.Position.X, v.Position.Y, v.Position.Z);
    GXColor1u32(v.Colour);
    GXTexCoord2f32(v.U, v.V);
  }
  GXEnd();
}
