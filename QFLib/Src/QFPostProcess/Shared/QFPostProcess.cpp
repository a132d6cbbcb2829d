// Post-processing chains: the stages, the chain's frame steps and the pool of
// render targets the chains share.
#include "QFPostProcess/QFPostProcess.h"

#include <cstdio>

#include "QF2D/QF2D.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFMaterial/QFMaterial.h"
#include "QFScreen/QFScreen.h"
#include "XQMem/XQMem.h"

namespace {

const char* const kFile = "QFPostProcess";
const char* const kPoolGroup = "//PostProcess";
// tQFBitmap::CreateBitmap's portable format code of RGBA8.
constexpr int32_t kFormatRGBA8 = 2;
// The 2D screen's centre, on which every stage's rectangle is centred.
constexpr int32_t kCentreX = 320;
constexpr int32_t kCentreY = 240;
// Clear bits of QF2D_Clear: colour and alpha, and all four buffers.
constexpr uint32_t kClearColourAlpha = 0x3;
constexpr uint32_t kClearAll = 0xF;

// Draws the material on the W × H rectangle centred on the screen's centre
// (halves rounded toward zero).
void DrawCentred(tQFMaterial* pMaterial, int32_t W, int32_t H) {
  pMaterial->Render(static_cast<float>(kCentreX - W / 2), static_cast<float>(kCentreY - H / 2),
                    static_cast<float>(W), static_cast<float>(H));
}

}  // namespace

tQFBitmap** tQFPostProcess::s_ppRenderTargetPool = nullptr;

// ---------------------------------------------------------------------------
// Stages
// ---------------------------------------------------------------------------
void tQFPostProcessStage::Process() {
  if (!m_pRenderTarget) return;
  if (!m_pMaterial) {
    QFFAIL("Post process stage was not created properly");
    return;
  }
  QFScreen_SetRenderBuffer(m_pRenderTarget, false, nullptr, 0);
  QF2D_Clear(0, kClearColourAlpha);
  DrawCentred(m_pMaterial, m_pRenderTarget->GetWidth(), m_pRenderTarget->GetHeight());
  QFScreen_RenderBufferReady();
  QFScreen_SetRenderBuffer(nullptr, false, nullptr, 0);
}

void tQFPostProcessStage::Plot() {
  if (!m_pMaterial) {
    QFFAIL("Post process stage was not created properly");
    return;
  }
  DrawCentred(m_pMaterial, __QFScreen.Width, __QFScreen.Height);
}

// ---------------------------------------------------------------------------
// The chain
// ---------------------------------------------------------------------------
tQFPostProcess::tQFPostProcess()
    : m_pStages(nullptr), m_NumStages(0), m_MaxStages(0), m_Flags(0), m_pInputRenderTarget(nullptr) {}

tQFPostProcess::~tQFPostProcess() { Release(); }

void tQFPostProcess::Init(uint16_t Width, uint16_t Height, uint16_t NumStages, tQFBitmap* pInput) {
  if (m_pStages) {
    QFFAIL("Post process already initialised or not destroyed properly");
    // The old stages' targets and the old input go back to the pool first,
    // or their slots would be lost for the rest of the run.
    Release();
  }
  m_NumStages = 0;
  m_pStages = QFNewArray<tQFPostProcessStage>(NumStages, XQMEM_NORMAL, __LINE__, kFile);
  m_MaxStages = m_pStages ? NumStages : 0;
  m_Flags = 1;
  m_pInputRenderTarget = pInput ? pInput : CreateRenderTargetFromPool(Width, Height);
}

tQFPostProcessStage* tQFPostProcess::AddStage(tQFMaterial* pMaterial, uint16_t Width, uint16_t Height) {
  if (!m_pStages || m_NumStages >= m_MaxStages) return nullptr;
  tQFBitmap* pTarget = CreateRenderTargetFromPool(Width, Height);
  if (!pTarget) return nullptr;
  tQFPostProcessStage& rStage = m_pStages[m_NumStages++];
  rStage.m_pMaterial = pMaterial;
  rStage.m_pRenderTarget = pTarget;
  return &rStage;
}

void tQFPostProcess::BeginInput(uint32_t Colour) {
  QFASSERT(m_pInputRenderTarget, "Post process input render target has not  been allocated");
  QFScreen_SetRenderBuffer(m_pInputRenderTarget, false, nullptr, 0);
  QF2D_Clear(Colour, kClearAll);
}

void tQFPostProcess::EndInput() {
  QFASSERT(m_pInputRenderTarget, "Post process input render target has not  been allocated");
  // Without a target the copy would be the frame's end: the screen keeps
  // the drawing instead.
  if (m_pInputRenderTarget) QFScreen_RenderBufferReady();
  QFScreen_SetRenderBuffer(nullptr, false, nullptr, 0);
}

void tQFPostProcess::Process() {
  QFASSERT(m_pStages, "Post process was not initialised");
  if (!m_pStages) return;
  for (uint16_t i = 0; i < m_NumStages; ++i) m_pStages[i].Process();
}

void tQFPostProcess::Render() {
  QFASSERT(m_pStages, "Post process was not initialised");
  if (!m_pStages || m_NumStages == 0) return;
  m_pStages[m_NumStages - 1].Plot();
}

tQFBitmap* tQFPostProcess::OutputRenderTarget() {
  QFASSERT(m_pStages, "Post process was not initialised");
  if (!m_pStages || m_NumStages == 0) return nullptr;
  return m_pStages[m_NumStages - 1].RenderTarget();
}

tQFPostProcessStage* tQFPostProcess::Stage(int32_t Index) {
  QFASSERT(m_pStages, "Post process was not initialised");
  QFASSERT(Index >= 0 && Index < m_NumStages, "Invalid postprocessstage ID");
  // A stage not yet in use is still a stage; past the array there is none.
  if (!m_pStages || Index < 0 || Index >= m_MaxStages) return nullptr;
  return &m_pStages[Index];
}

void tQFPostProcess::Release() {
  if (m_pStages) {
    for (uint16_t i = 0; i < m_NumStages; ++i)
      if (m_pStages[i].m_pRenderTarget) ReleaseRenderTargetFromPool(m_pStages[i].m_pRenderTarget);
    QFDeleteArray(m_pStages);
    m_pStages = nullptr;
  }
  // A caller's input bitmap is in no slot, so the pool leaves it alone.
  if (m_pInputRenderTarget) ReleaseRenderTargetFromPool(m_pInputRenderTarget);
  m_pInputRenderTarget = nullptr;
  m_NumStages = 0;
  m_MaxStages = 0;
}

// ---------------------------------------------------------------------------
// The pool
// ---------------------------------------------------------------------------
tQFBitmap* tQFPostProcess::PoolSlot(int32_t Slot) {
  if (!s_ppRenderTargetPool || Slot < 0 || Slot >= POOL_SIZE) return nullptr;
  return s_ppRenderTargetPool[Slot];
}

namespace {

bool PoolIsEmpty(tQFBitmap* const* ppPool) {
  for (int32_t i = 0; i < tQFPostProcess::POOL_SIZE; ++i)
    if (ppPool[i]) return false;
  return true;
}

}  // namespace

tQFBitmap* tQFPostProcess::CreateRenderTargetFromPool(uint16_t Width, uint16_t Height) {
  // A side below 16 would be cut to 0: no target of that size holds a
  // picture, so none is made and no slot is taken.
  const int32_t W = Width & ~(TARGET_GRANULE - 1);
  const int32_t H = Height & ~(TARGET_GRANULE - 1);
  if (W == 0 || H == 0) {
    QFFAILF("Post process render target of %dx%d is smaller than %d pixels on a side", Width, Height,
            TARGET_GRANULE);
    return nullptr;
  }
  if (!s_ppRenderTargetPool) {
    s_ppRenderTargetPool = static_cast<tQFBitmap**>(tXQMem::Claim(
        static_cast<int32_t>(POOL_SIZE * sizeof(tQFBitmap*)), XQMEM_NORMAL | XQMEM_ZERO_FILL, __LINE__, kFile));
    if (!s_ppRenderTargetPool) return nullptr;
  }
  int32_t Slot = 0;
  while (Slot < POOL_SIZE && s_ppRenderTargetPool[Slot]) ++Slot;
  if (Slot == POOL_SIZE) {
    QFFAIL("Could not allocate a post process render target, post process render target pool empty");
    return nullptr;
  }
  tQFAssetGroup* pCaller = tQFAssetPool::GetCurrentGroup();
  tQFAssetPool::CreateGroup(kPoolGroup, true);
  char Name[32];
  std::snprintf(Name, sizeof(Name), "PostProcessRenderTarget%d", Slot);
  tQFBitmap* pBitmap = tQFBitmap::CreateBitmap(Name, W, H, tQFBitmap::BITMAP_RENDERBUFFER, kFormatRGBA8, nullptr,
                                               nullptr);
  if (pBitmap) {
    pBitmap->SetFilterMode(tQFBitmap::FILTER_BILINEAR);
    pBitmap->SetClamp(1, 1);
  }
  tQFAssetPool::SetGroup(pCaller ? pCaller : tQFAssetPool::GetRoot());
  s_ppRenderTargetPool[Slot] = pBitmap;
  // A target the bitmap layer could not make leaves the pool as it was.
  if (!pBitmap && PoolIsEmpty(s_ppRenderTargetPool)) {
    tXQMem::Release(s_ppRenderTargetPool);
    s_ppRenderTargetPool = nullptr;
  }
  return pBitmap;
}

void tQFPostProcess::ReleaseRenderTargetFromPool(tQFBitmap* pBitmap) {
  QFASSERT(pBitmap, "Render target pointer is NULL");
  if (!pBitmap || !s_ppRenderTargetPool) return;
  for (int32_t i = 0; i < POOL_SIZE; ++i)
    if (s_ppRenderTargetPool[i] == pBitmap) {
      pBitmap->Release();
      s_ppRenderTargetPool[i] = nullptr;
    }
  if (PoolIsEmpty(s_ppRenderTargetPool)) {
    tXQMem::Release(s_ppRenderTargetPool);
    s_ppRenderTargetPool = nullptr;
  }
}
