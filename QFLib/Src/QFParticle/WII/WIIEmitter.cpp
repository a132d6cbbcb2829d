// The console sprite and point emitters: the records the pool makes them
// by, and the sprites' quads built in screen space and sent in batches.
#include "QFParticle/WIIEmitter.h"

#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Platform/GX.h"
#include "QF3D/WIILightManager.h"
#include "QFAsset/QFAssetPool.h"
#include "QFCamera/QFCamera.h"
#include "QFDebug/QFDebug.h"
#include "QFMaterial/QFMaterial.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFMaths/QFTrig.h"
#include "QF2D/QF2D.h"
#include "QFParticle/Shared/QFParticleInternal.h"
#include "QFScreen/MSScreen.h"
#include "QFScreen/MSScreenRecord.h"
#include "XQMem/XQMem.h"

namespace {
constexpr float WII_EMITTER_PI = 3.14159265358979f;
// The 4:3 picture squashed into a 16:9 output spans a third more.
constexpr float WII_EMITTER_SQUASH = 1.3333334f;

// Both console records are registered whenever this file is linked.
[[maybe_unused]] const bool s_bConsoleEmittersRegistered =
    (tWIISpriteEmitter::GetAssetType(), tWIIPointEmitter::GetAssetType(), true);

// A quad's texture corners, in the order its corners are written.
struct tWIIEmitterCorner {
  float m_U, m_V;
};
constexpr tWIIEmitterCorner kWIIEmitterCorners[4] = {{1.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
}  // namespace

// ---------------------------------------------------------------------------
// Sprite emitter
// ---------------------------------------------------------------------------
tWIISpriteEmitter::tType::tType() { tQFAssetPool::RegisterAssetType(*this); }

tQFAsset* tWIISpriteEmitter::tType::DoCreate(const char* pName) {
  return new (QFPARTICLE_OBJECT_CLAIM, __LINE__, QFPARTICLE_CLAIM_NAME) tWIISpriteEmitter(pName);
}

tQFAsset::tType* tWIISpriteEmitter::GetAssetType() {
  static tType s_Type;
  return &s_Type;
}

void tWIISpriteEmitter::Initialise() {}

tWIISpriteEmitter::tWIISpriteEmitter(const char* pName)
    : tQFSpriteEmitter(pName), m_pVertexBuffer(nullptr), m_NumVertices(0) {}

tWIISpriteEmitter::~tWIISpriteEmitter() {
  if (m_pVertexBuffer) tXQMem::Release(m_pVertexBuffer);
  m_pVertexBuffer = nullptr;
  m_NumVertices = 0;
}

void tWIISpriteEmitter::Reset() {
  if (m_pVertexBuffer) tXQMem::Release(m_pVertexBuffer);
  m_pVertexBuffer = nullptr;
  m_NumVertices = 0;
  tQFSpriteEmitter::Reset();
}

int32_t tWIISpriteEmitter::DoGetSize() {
  int64_t Bytes = tQFSpriteEmitter::DoGetSize() + static_cast<int64_t>(sizeof(tWIISpriteEmitter) - sizeof(tQFSpriteEmitter));
  if (m_pVertexBuffer) Bytes += 4 * static_cast<int64_t>(m_NumParticles) * static_cast<int64_t>(sizeof(tQFParticleCoordColUVZ));
  return static_cast<int32_t>(Bytes);
}

void tWIISpriteEmitter::ClaimParticles(int32_t Count, bool bForReference) {
  if (m_pVertexBuffer) tXQMem::Release(m_pVertexBuffer);
  m_pVertexBuffer = nullptr;
  m_NumVertices = 0;
  tQFSpriteEmitter::ClaimParticles(Count, bForReference);
  if (m_NumParticles < 1) return;
  m_pVertexBuffer = static_cast<tQFParticleCoordColUVZ*>(
      tXQMem::Claim(4 * m_NumParticles * static_cast<int32_t>(sizeof(tQFParticleCoordColUVZ)), QFPARTICLE_VECTOR_CLAIM,
                    __LINE__, QFPARTICLE_CLAIM_NAME));
  if (!m_pVertexBuffer) {
    QFFAILF("Emitter '%s' could not claim %d particles", GetName(), m_NumParticles);
    FreeParticles();
    return;
  }
  InitialiseParticles();
}

void tWIISpriteEmitter::Render() {
  // Without its material the emitter draws nothing.
  if (!m_pEmitAsset || m_NumParticles < 1 || !m_pVertexBuffer) return;
  BuildVertices();
  PlotAllParticles();
}

namespace {
// What every particle of one vertex build shares, worked out once: the
// camera's matrices and the screen as the camera's projection to the screen
// reads them (the same arithmetic, so the same quads).
struct tWIISpriteFrame {
  msmatrix m_View;  // the particles' space to the camera's
  float m_P00, m_P02, m_P11, m_P12, m_P22, m_P23, m_P32;
  float m_ScreenLeft, m_ScreenTop, m_HalfWidth, m_HalfHeight;
  float m_Near;
  float m_ClipLeft, m_ClipRight, m_ClipTop, m_ClipBottom;
  float m_XScale, m_YScale;

  tWIISpriteFrame(const qfcamera& rCamera, const msmatrix& rView, float XScale, float YScale) : m_View(rView) {
    const float(&P)[4][4] = rCamera.MSCamera.ProjMatrix.m44;
    m_P00 = P[0][0];
    m_P02 = P[0][2];
    m_P11 = P[1][1];
    m_P12 = P[1][2];
    m_P22 = P[2][2];
    m_P23 = P[2][3];
    m_P32 = P[3][2];
    tQF2DBox Screen;
    QF2D_GetScreenRect(&Screen);
    const bool bSquashed = MSScreen_IsWideScreen() && MSScreen_GetWideScreenSquashEnabled();
    float Width = static_cast<float>(__QFScreen.Width);
    const float Height = static_cast<float>(__QFScreen.Height);
    m_ScreenLeft = Screen.TopLeft.X;
    m_ScreenTop = Screen.TopLeft.Y;
    // Squashed 4:3 drawing spans a third more than the display, centred.
    if (bSquashed) {
      const float Squashed = Width * 4.0f / 3.0f;
      m_ScreenLeft = (640.0f - Squashed) / 2.0f;
      m_HalfWidth = Squashed / 2.0f;
    } else {
      m_HalfWidth = Width / 2.0f;
    }
    m_HalfHeight = Height / 2.0f;
    m_Near = rCamera.NearPlane;
    if (bSquashed) Width *= WII_EMITTER_SQUASH;
    m_ClipLeft = 320.0f - Width * 0.5f;
    m_ClipRight = 320.0f + Width * 0.5f;
    m_ClipTop = 240.0f - Height * 0.5f;
    m_ClipBottom = 240.0f + Height * 0.5f;
    m_XScale = XScale;
    m_YScale = YScale;
  }

  // A particle's centre on the screen and its half sizes; false when it is
  // nearer than the near plane (or of no finite depth) or wholly off the
  // screen rectangle.
  bool Project(const qfvector& rPosition, float Size, float& rX, float& rY, float& rZ, float& rHx, float& rHy) const {
    const float x = rPosition.X, y = rPosition.Y, z = rPosition.Z;
    const float(&m)[4][4] = m_View.m44;
    const float cx = x * m[0][0] + y * m[0][1] + z * m[0][2] + m[0][3];
    const float cy = x * m[1][0] + y * m[1][1] + z * m[1][2] + m[1][3];
    const float cz = x * m[2][0] + y * m[2][1] + z * m[2][2] + m[2][3];
    const float InverseW = -1.0f / (m_P32 * cz);
    const float Depth = -1.0f / InverseW;
    if (!(Depth >= m_Near)) return false;
    const float sx = (m_P00 * cx + m_P02 * cz) * InverseW;
    const float sy = (m_P11 * cy + m_P12 * cz) * InverseW;
    rZ = (m_P22 * cz + m_P23) * InverseW;
    rX = m_ScreenLeft + m_HalfWidth * (1.0f - sx);
    rY = m_ScreenTop + m_HalfHeight * (1.0f + sy);
    rHx = m_XScale * Size / Depth;
    rHy = m_YScale * Size / Depth;
    return !(rX - rHx > m_ClipRight || rX + rHx < m_ClipLeft || rY - rHy > m_ClipBottom || rY + rHy < m_ClipTop);
  }
};

#if defined(__SSE2__)
// Four particles at once through the frame's arithmetic, lane by lane the
// same operations in the same order as Project, so the same quads.
struct tWIISpriteLanes {
  __m128 m_X, m_Y, m_Z, m_Hx, m_Hy;
  int m_Drawn;  // bit n: particle n is drawn
};

// The frame's figures, each in all four lanes, made once for a vertex build.
struct tWIISpriteFrameFour {
  __m128 m_View[3][4];
  __m128 m_P00, m_P02, m_P11, m_P12, m_P22, m_P23, m_P32;
  __m128 m_ScreenLeft, m_ScreenTop, m_HalfWidth, m_HalfHeight;
  __m128 m_Near;
  __m128 m_ClipLeft, m_ClipRight, m_ClipTop, m_ClipBottom;
  __m128 m_XScale, m_YScale;

  explicit tWIISpriteFrameFour(const tWIISpriteFrame& rFrame) {
    for (int32_t r = 0; r < 3; ++r)
      for (int32_t c = 0; c < 4; ++c) m_View[r][c] = _mm_set1_ps(rFrame.m_View.m44[r][c]);
    m_P00 = _mm_set1_ps(rFrame.m_P00);
    m_P02 = _mm_set1_ps(rFrame.m_P02);
    m_P11 = _mm_set1_ps(rFrame.m_P11);
    m_P12 = _mm_set1_ps(rFrame.m_P12);
    m_P22 = _mm_set1_ps(rFrame.m_P22);
    m_P23 = _mm_set1_ps(rFrame.m_P23);
    m_P32 = _mm_set1_ps(rFrame.m_P32);
    m_ScreenLeft = _mm_set1_ps(rFrame.m_ScreenLeft);
    m_ScreenTop = _mm_set1_ps(rFrame.m_ScreenTop);
    m_HalfWidth = _mm_set1_ps(rFrame.m_HalfWidth);
    m_HalfHeight = _mm_set1_ps(rFrame.m_HalfHeight);
    m_Near = _mm_set1_ps(rFrame.m_Near);
    m_ClipLeft = _mm_set1_ps(rFrame.m_ClipLeft);
    m_ClipRight = _mm_set1_ps(rFrame.m_ClipRight);
    m_ClipTop = _mm_set1_ps(rFrame.m_ClipTop);
    m_ClipBottom = _mm_set1_ps(rFrame.m_ClipBottom);
    m_XScale = _mm_set1_ps(rFrame.m_XScale);
    m_YScale = _mm_set1_ps(rFrame.m_YScale);
  }
};

inline tWIISpriteLanes WIIProjectFour(const tWIISpriteFrameFour& rFrame, const qfvector* pPositions, __m128 Size,
                                      int AliveMask) {
  __m128 x = _mm_loadu_ps(&pPositions[0].X);
  __m128 y = _mm_loadu_ps(&pPositions[1].X);
  __m128 z = _mm_loadu_ps(&pPositions[2].X);
  __m128 w = _mm_loadu_ps(&pPositions[3].X);
  _MM_TRANSPOSE4_PS(x, y, z, w);
  const auto Row = [&](int r) {
    const __m128(&m)[4] = rFrame.m_View[r];
    return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, m[0]), _mm_mul_ps(y, m[1])), _mm_mul_ps(z, m[2])), m[3]);
  };
  const __m128 cx = Row(0), cy = Row(1), cz = Row(2);
  const __m128 MinusOne = _mm_set1_ps(-1.0f), One = _mm_set1_ps(1.0f);
  const __m128 InverseW = _mm_div_ps(MinusOne, _mm_mul_ps(rFrame.m_P32, cz));
  const __m128 Depth = _mm_div_ps(MinusOne, InverseW);
  const __m128 sx = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(rFrame.m_P00, cx), _mm_mul_ps(rFrame.m_P02, cz)), InverseW);
  const __m128 sy = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(rFrame.m_P11, cy), _mm_mul_ps(rFrame.m_P12, cz)), InverseW);
  tWIISpriteLanes Out;
  Out.m_Z = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(rFrame.m_P22, cz), rFrame.m_P23), InverseW);
  Out.m_X = _mm_add_ps(rFrame.m_ScreenLeft, _mm_mul_ps(rFrame.m_HalfWidth, _mm_sub_ps(One, sx)));
  Out.m_Y = _mm_add_ps(rFrame.m_ScreenTop, _mm_mul_ps(rFrame.m_HalfHeight, _mm_add_ps(One, sy)));
  Out.m_Hx = _mm_div_ps(_mm_mul_ps(rFrame.m_XScale, Size), Depth);
  Out.m_Hy = _mm_div_ps(_mm_mul_ps(rFrame.m_YScale, Size), Depth);
  // Drawn: at or beyond the near plane (a depth that is no number is not),
  // and not wholly off any side of the screen rectangle.
  const __m128 Off =
      _mm_or_ps(_mm_or_ps(_mm_cmpgt_ps(_mm_sub_ps(Out.m_X, Out.m_Hx), rFrame.m_ClipRight),
                          _mm_cmplt_ps(_mm_add_ps(Out.m_X, Out.m_Hx), rFrame.m_ClipLeft)),
                _mm_or_ps(_mm_cmpgt_ps(_mm_sub_ps(Out.m_Y, Out.m_Hy), rFrame.m_ClipBottom),
                          _mm_cmplt_ps(_mm_add_ps(Out.m_Y, Out.m_Hy), rFrame.m_ClipTop)));
  const __m128 Near = _mm_cmpge_ps(Depth, rFrame.m_Near);
  Out.m_Drawn = _mm_movemask_ps(_mm_andnot_ps(Off, Near)) & AliveMask;
  return Out;
}

// The rotations of four particles as angles of the trigonometric tables,
// each as WIIWriteQuad converts its own.
inline void WIIAnglesFour(const float* pRotations, int32_t* pAngles) {
  alignas(16) float Turns[4];
  const __m128 a = _mm_div_ps(_mm_mul_ps(_mm_set1_ps(2048.0f), _mm_loadu_ps(pRotations)), _mm_set1_ps(WII_EMITTER_PI));
  _mm_store_si128(reinterpret_cast<__m128i*>(pAngles), _mm_cvttps_epi32(a));
  // Beyond the 32-bit range (or no number) the conversion holds the value
  // as QFParticle_ToInt does; the truncation agrees everywhere else.
  const __m128 Limit = _mm_set1_ps(2147483648.0f);
  const int Outside = _mm_movemask_ps(_mm_or_ps(_mm_cmpnlt_ps(a, Limit), _mm_cmpngt_ps(a, _mm_sub_ps(_mm_setzero_ps(), Limit))));
  if (!Outside) return;
  _mm_store_ps(Turns, a);
  for (int32_t n = 0; n < 4; ++n)
    if (Outside >> n & 1) pAngles[n] = QFParticle_ToInt(static_cast<double>(Turns[n]));
}

// Four particles' quads, of the lanes drawn, written in order from pVertex;
// the vertices past the last written.  Each quad is the same as
// WIIWriteQuad's: the corners' sums are the same (a difference is the sum
// with the negated term), each vertex goes in as whole 16-byte stores.
inline tQFParticleCoordColUVZ* WIIWriteQuadsFour(tQFParticleCoordColUVZ* pVertex, const tWIISpriteLanes& rLanes,
                                                 const uint32_t* pColours, const int32_t* pAngles) {
  // Rows of four particles turned into one vector per particle:
  // (X, Y, Hx, Hy) and (depth, colour, cos, sin).
  __m128 a = rLanes.m_X, b = rLanes.m_Y, c = rLanes.m_Hx, d = rLanes.m_Hy;
  _MM_TRANSPOSE4_PS(a, b, c, d);
  const __m128 Centre[4] = {a, b, c, d};
  a = _mm_sub_ps(rLanes.m_Z, _mm_set1_ps(1.0f));
  b = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pColours)));
  c = _mm_setr_ps(QFTrig_Cos(pAngles[0]), QFTrig_Cos(pAngles[1]), QFTrig_Cos(pAngles[2]), QFTrig_Cos(pAngles[3]));
  d = _mm_setr_ps(QFTrig_Sin(pAngles[0]), QFTrig_Sin(pAngles[1]), QFTrig_Sin(pAngles[2]), QFTrig_Sin(pAngles[3]));
  _MM_TRANSPOSE4_PS(a, b, c, d);
  const __m128 Rest[4] = {a, b, c, d};
  const __m128 Zero = _mm_setzero_ps(), One = _mm_set1_ps(1.0f);
  const __m128 U1V0 = _mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f), U0V1 = _mm_setr_ps(0.0f, 1.0f, 0.0f, 0.0f);
  // Signs of the offsets (cx, sy, sx, cy) in the first two corners'
  // (X, Y, X, Y) and in the last two's.
  const __m128 FirstSigns = _mm_castsi128_ps(_mm_setr_epi32(0, INT32_MIN, INT32_MIN, INT32_MIN));
  const __m128 LastSigns = _mm_castsi128_ps(_mm_setr_epi32(INT32_MIN, 0, 0, 0));
  for (int32_t n = 0; n < 4; ++n) {
    if (!(rLanes.m_Drawn >> n & 1)) continue;
    const __m128 XY = _mm_shuffle_ps(Centre[n], Centre[n], _MM_SHUFFLE(1, 0, 1, 0));
    const __m128 H = _mm_shuffle_ps(Centre[n], Centre[n], _MM_SHUFFLE(3, 2, 3, 2));
    const __m128 ZC = _mm_shuffle_ps(Rest[n], Rest[n], _MM_SHUFFLE(1, 0, 1, 0));
    const __m128 CS = _mm_shuffle_ps(Rest[n], Rest[n], _MM_SHUFFLE(2, 3, 3, 2));
    // (c Hx, s Hy, s Hx, c Hy)
    const __m128 Offsets = _mm_mul_ps(CS, H);
    const __m128 First = _mm_add_ps(XY, _mm_xor_ps(Offsets, FirstSigns));
    const __m128 Last = _mm_add_ps(XY, _mm_xor_ps(Offsets, LastSigns));
    float* p = &pVertex->X;
    _mm_storeu_ps(p, _mm_movelh_ps(First, ZC));
    _mm_storeu_ps(p + 4, _mm_shuffle_ps(U1V0, First, _MM_SHUFFLE(3, 2, 1, 0)));
    _mm_storeu_ps(p + 8, _mm_movelh_ps(ZC, Zero));
    _mm_storeu_ps(p + 12, _mm_movelh_ps(Last, ZC));
    _mm_storeu_ps(p + 16, _mm_shuffle_ps(U0V1, Last, _MM_SHUFFLE(3, 2, 1, 0)));
    _mm_storeu_ps(p + 20, _mm_movelh_ps(ZC, One));
    pVertex += 4;
  }
  return pVertex;
}
#endif

// A particle's quad: its corners turned by the rotation about the centre.
// The corners' offsets are ±c and ±s along each axis (the table's factors
// are 1, -1 and 0), written out so that no product by 0 is worked.
inline void WIIWriteQuad(tQFParticleCoordColUVZ* pVertex, float X, float Y, float Z, float Hx, float Hy,
                         uint32_t Colour, float Rotation) {
  const int32_t Angle = QFParticle_ToInt(static_cast<double>(2048.0f * Rotation / WII_EMITTER_PI));
  const float c = QFTrig_Cos(Angle), s = QFTrig_Sin(Angle);
  const float cx = c * Hx, sx = s * Hx, cy = c * Hy, sy = s * Hy;
  const float Depth = Z - 1.0f;
  const float Xs[4] = {X + cx, X - sx, X - cx, X + sx};
  const float Ys[4] = {Y - sy, Y - cy, Y + sy, Y + cy};
  for (int32_t Corner = 0; Corner < 4; ++Corner) {
    pVertex[Corner].X = Xs[Corner];
    pVertex[Corner].Y = Ys[Corner];
    pVertex[Corner].Z = Depth;
    pVertex[Corner].Colour = Colour;
    pVertex[Corner].U = kWIIEmitterCorners[Corner].m_U;
    pVertex[Corner].V = kWIIEmitterCorners[Corner].m_V;
  }
}
}  // namespace

void tWIISpriteEmitter::BuildVertices() {
  qfcamera* pCamera = QFCamera_GetCurrent();
  m_XScale = pCamera->NearPlane / pCamera->RightVector.Length();
  m_YScale = pCamera->NearPlane / pCamera->DownVector.Length();
  ResetDataPointers();
  PrepareForParticlePlot();
  if (!m_pVertexBuffer) return;
  // Positions are in the emitter's space: the view takes its matrix in.
  const msmatrix& rView = pCamera->MSCamera.ViewMatrix;
  msmatrix Combined = rView;
  QFMatrix_Multiply(&Combined, &rView, GetStack());
  const tWIISpriteFrame Frame(*pCamera, Combined, m_XScale, m_YScale);
  tQFParticleColourRamp Ramp;
  Ramp.Prepare(m_StartCol, m_MidCol, m_EndCol, m_ColourInterpolate, m_MidPoint, true);
  // Everything the loop reads of the emitter, in locals: the vertices are
  // floats, as the emitter's fields are, so each store through them would
  // otherwise make the compiler read every field again.
  const int32_t Count = m_NumParticles;
  const float Lifespan = m_Lifespan;
  const float GrowTime = m_GrowTime, FadeTime = m_FadeTime, FixedSize = m_Size;
  const float* const pAges = m_pAge;
  const float* const pSizes = m_pSize;
  const float* const pRotations = m_pRotationAngle;
  const qfvector* const pPositions = m_pPosition;
  tQFParticleCoordColUVZ* pVertex = m_pVertexBuffer;
  // The drawn size: grown in, faded out.
  const auto SizeAt = [&](int32_t i, float Age) {
    const float Size = pSizes ? pSizes[i] : FixedSize;
    if (GrowTime > 0.0f && Age < GrowTime) return Size * Age / GrowTime;
    if (FadeTime > 0.0f && Age > Lifespan - FadeTime) return Size * (Lifespan - Age) / FadeTime;
    return Size;
  };
  int32_t i = 0;
#if defined(__SSE2__)
  // Four at a time, then the rest one by one.  The fours go in runs: the
  // quads of a run are written once all its fours are worked out, so that
  // no branch of the working waits on the projection's divisions.
  const __m128 LifespanFour = _mm_set1_ps(Lifespan);
  const tWIISpriteFrameFour FrameFour(Frame);
  constexpr int32_t RUN = 16;
  tWIISpriteLanes Lanes[RUN];
  alignas(16) uint32_t Colours[RUN][4];
  alignas(16) int32_t Angles[RUN][4];
  while (i + 4 <= Count) {
    int32_t Fours = 0;
    for (; Fours < RUN && i + 4 <= Count; ++Fours, i += 4) {
      Lanes[Fours].m_Drawn = 0;
      const __m128 Ages = _mm_loadu_ps(pAges + i);
      const __m128 AliveLanes = _mm_and_ps(_mm_cmpge_ps(Ages, _mm_setzero_ps()), _mm_cmplt_ps(Ages, LifespanFour));
      const int Alive = _mm_movemask_ps(AliveLanes);
      if (!Alive) continue;
      // The drawn sizes, as SizeAt works them out lane by lane; 0 where
      // dead (the divisions only where some lane grows or fades).
      const __m128 Size = pSizes ? _mm_loadu_ps(pSizes + i) : _mm_set1_ps(FixedSize);
      __m128 Sizes = Size;
      if (FadeTime > 0.0f) {
        const __m128 Fading = _mm_cmpgt_ps(Ages, _mm_set1_ps(Lifespan - FadeTime));
        if (_mm_movemask_ps(Fading)) {
          const __m128 Faded = _mm_div_ps(_mm_mul_ps(Size, _mm_sub_ps(LifespanFour, Ages)), _mm_set1_ps(FadeTime));
          Sizes = _mm_or_ps(_mm_and_ps(Fading, Faded), _mm_andnot_ps(Fading, Sizes));
        }
      }
      if (GrowTime > 0.0f) {
        const __m128 Growing = _mm_cmplt_ps(Ages, _mm_set1_ps(GrowTime));
        if (_mm_movemask_ps(Growing)) {
          const __m128 Grown = _mm_div_ps(_mm_mul_ps(Size, Ages), _mm_set1_ps(GrowTime));
          Sizes = _mm_or_ps(_mm_and_ps(Growing, Grown), _mm_andnot_ps(Growing, Sizes));
        }
      }
      Lanes[Fours] = WIIProjectFour(FrameFour, pPositions + i, _mm_and_ps(AliveLanes, Sizes), Alive);
      Ramp.AtFour(_mm_div_ps(Ages, LifespanFour), Colours[Fours]);
      if (pRotations)
        WIIAnglesFour(pRotations + i, Angles[Fours]);
      else
        _mm_store_si128(reinterpret_cast<__m128i*>(Angles[Fours]), _mm_setzero_si128());
    }
    for (int32_t n = 0; n < Fours; ++n)
      if (Lanes[n].m_Drawn) pVertex = WIIWriteQuadsFour(pVertex, Lanes[n], Colours[n], Angles[n]);
  }
#endif
  for (; i < Count; ++i) {
    const float Age = pAges[i];
    if (!(Age >= 0.0f && Age < Lifespan)) continue;
    float X, Y, Z, Hx, Hy;
    if (!Frame.Project(pPositions[i], SizeAt(i, Age), X, Y, Z, Hx, Hy)) continue;
    WIIWriteQuad(pVertex, X, Y, Z, Hx, Hy, Ramp.At(Age / Lifespan), pRotations ? pRotations[i] : 0.0f);
    pVertex += 4;
  }
  m_NumVertices = static_cast<int32_t>(pVertex - m_pVertexBuffer);
}

void tWIISpriteEmitter::PlotThisParticle(const qfvector& rPosition, float Age, int32_t Particle) {
  if (!m_pVertexBuffer || Particle < 0 || Particle >= m_NumParticles) return;
  const qfcamera* pCamera = QFCamera_GetCurrent();
  const tWIISpriteFrame Frame(*pCamera, pCamera->MSCamera.ViewMatrix, m_XScale, m_YScale);
  float X, Y, Z, Hx, Hy;
  if (!Frame.Project(rPosition, DrawnSize(Particle, Age), X, Y, Z, Hx, Hy)) return;
  WIIWriteQuad(m_pVertexBuffer + m_NumVertices, X, Y, Z, Hx, Hy, ColourAt(Age),
               m_pRotationAngle ? m_pRotationAngle[Particle] : 0.0f);
  m_NumVertices += 4;
}

void tWIISpriteEmitter::PlotAllParticles() {
  if (m_NumVertices < 4 || !m_pEmitAsset || m_pEmitAsset->GetTypeID() != tQFMaterial::TypeID) return;
  tWIIMaterial* pMaterial = static_cast<tWIIMaterial*>(static_cast<tQFAssetReferenceable*>(m_pEmitAsset));
  if (pMaterial->GetNumPasses() < 1) return;
  MSScreen_Set2D(true, false);
  tWIILightManager::Get()->DisableLights(GX_SRC_VTX);
  pMaterial->ApplyPass(0, 0, nullptr, nullptr, false);
  const float ox = static_cast<float>((640 - __QFScreen.Width) / 2);
  const float oy = static_cast<float>((480 - __QFScreen.Height) / 2);
  GXClearVtxDesc();
  GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
  GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
  GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
  // The console counts a batch's vertices in 16 bits: more quads than one
  // batch holds go in several.
  const tQFParticleCoordColUVZ* pVertex = m_pVertexBuffer;
  for (int32_t Left = m_NumVertices / 4; Left > 0;) {
    const int32_t Quads = Left < MAX_BATCH_QUADS ? Left : MAX_BATCH_QUADS;
    GXBegin(GX_QUADS, GX_VTXFMT0, static_cast<uint16_t>(4 * Quads));
    for (int32_t v = 0; v < 4 * Quads; ++v, ++pVertex) {
      GXPosition3f32(pVertex->X - ox, pVertex->Y - oy, pVertex->Z);
      GXColor1u32(pVertex->Colour);
      GXTexCoord2f32(pVertex->U, pVertex->V);
    }
    GXEnd();
    Left -= Quads;
  }
}

// ---------------------------------------------------------------------------
// Point emitter
// ---------------------------------------------------------------------------
tWIIPointEmitter::tType::tType() { tQFAssetPool::RegisterAssetType(*this); }

tQFAsset* tWIIPointEmitter::tType::DoCreate(const char* pName) {
  return new (QFPARTICLE_OBJECT_CLAIM, __LINE__, QFPARTICLE_CLAIM_NAME) tWIIPointEmitter(pName);
}

tQFAsset::tType* tWIIPointEmitter::GetAssetType() {
  static tType s_Type;
  return &s_Type;
}

void tWIIPointEmitter::Initialise() {}

tWIIPointEmitter::tWIIPointEmitter(const char* pName) : tQFPointEmitter(pName) {}

tWIIPointEmitter::~tWIIPointEmitter() {}

void tWIIPointEmitter::ClaimParticles(int32_t Count, bool bForReference) {
  tQFPointEmitter::ClaimParticles(Count, bForReference);
  if (m_NumParticles > 0) InitialiseParticles();
}

int32_t tWIIPointEmitter::DoGetSize() {
  return tQFPointEmitter::DoGetSize() + static_cast<int32_t>(sizeof(tWIIPointEmitter) - sizeof(tQFPointEmitter));
}
