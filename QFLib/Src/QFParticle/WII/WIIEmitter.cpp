// The console sprite and point emitters: the records the pool makes them
// by, and the sprites' quads built in screen space and sent in batches.
#include "QFParticle/WIIEmitter.h"

#include <cmath>

#include "Platform/GX.h"
#include "QF3D/WIILightManager.h"
#include "QFAsset/QFAssetPool.h"
#include "QFCamera/QFCamera.h"
#include "QFDebug/QFDebug.h"
#include "QFMaterial/QFMaterial.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFMaths/QFTrig.h"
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

// A quad's corners: offsets along the turned axes and the texture corners.
struct tWIIEmitterCorner {
  float m_Cx, m_Sx, m_Cy, m_Sy;  // X = x + Cx·c·hx + Sx·s·hx, Y = y + Cy·c·hy + Sy·s·hy
  float m_U, m_V;
};
constexpr tWIIEmitterCorner kWIIEmitterCorners[4] = {
    {1.0f, 0.0f, 0.0f, -1.0f, 1.0f, 0.0f},
    {0.0f, -1.0f, -1.0f, 0.0f, 0.0f, 0.0f},
    {-1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f},
    {0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f},
};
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

void tWIISpriteEmitter::BuildVertices() {
  qfcamera* pCamera = QFCamera_GetCurrent();
  m_XScale = pCamera->NearPlane / pCamera->RightVector.Length();
  m_YScale = pCamera->NearPlane / pCamera->DownVector.Length();
  ResetDataPointers();
  PrepareForParticlePlot();
  if (!m_pVertexBuffer) return;
  // Positions are in the emitter's space: the view takes its matrix in for
  // the plot, and is given back bit for bit.
  const msmatrix View = pCamera->MSCamera.ViewMatrix;
  msmatrix Combined = View;
  QFMatrix_Multiply(&Combined, &View, GetStack());
  pCamera->MSCamera.ViewMatrix = Combined;
  for (int32_t i = 0; i < m_NumParticles; ++i) {
    const float Age = m_pAge[i];
    if (Age >= 0.0f && Age < m_Lifespan) PlotThisParticle(m_pPosition[i], Age, i);
  }
  pCamera->MSCamera.ViewMatrix = View;
}

void tWIISpriteEmitter::PlotThisParticle(const qfvector& rPosition, float Age, int32_t Particle) {
  if (!m_pVertexBuffer || Particle < 0 || Particle >= m_NumParticles) return;
  const qfcamera* pCamera = QFCamera_GetCurrent();
  qfvector Screen;
  float InverseW = 0.0f;
  QFCamera_WorldToScreen(&rPosition, &Screen, &InverseW);
  const float Depth = -1.0f / InverseW;
  // Written so that a point of no finite depth is skipped too.
  if (!(Depth >= pCamera->NearPlane)) return;
  const float Size = DrawnSize(Particle, Age);
  const float hx = m_XScale * Size / Depth;
  const float hy = m_YScale * Size / Depth;
  float Width = static_cast<float>(__QFScreen.Width);
  if (MSScreen_IsWideScreen() && MSScreen_GetWideScreenSquashEnabled()) Width *= WII_EMITTER_SQUASH;
  const float Height = static_cast<float>(__QFScreen.Height);
  const float Left = 320.0f - Width * 0.5f, Right = 320.0f + Width * 0.5f;
  const float Top = 240.0f - Height * 0.5f, Bottom = 240.0f + Height * 0.5f;
  if (Screen.X - hx > Right || Screen.X + hx < Left || Screen.Y - hy > Bottom || Screen.Y + hy < Top) return;
  const uint32_t Colour = ColourAt(Age);
  const float Rotation = m_pRotationAngle ? m_pRotationAngle[Particle] : 0.0f;
  const int32_t Angle = QFParticle_ToInt(static_cast<double>(2048.0f * Rotation / WII_EMITTER_PI));
  const float c = QFTrig_Cos(Angle), s = QFTrig_Sin(Angle);
  tQFParticleCoordColUVZ* pVertex = m_pVertexBuffer + m_NumVertices;
  for (const tWIIEmitterCorner& rCorner : kWIIEmitterCorners) {
    pVertex->X = Screen.X + (rCorner.m_Cx * c + rCorner.m_Sx * s) * hx;
    pVertex->Y = Screen.Y + (rCorner.m_Cy * c + rCorner.m_Sy * s) * hy;
    pVertex->Z = Screen.Z - 1.0f;
    pVertex->Colour = Colour;
    pVertex->U = rCorner.m_U;
    pVertex->V = rCorner.m_V;
    ++pVertex;
  }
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
