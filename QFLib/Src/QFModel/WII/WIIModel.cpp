// The console model: its type record, visibility with skinned bounds and
// projected shadows, per-frame plot matrices and lights, the sort-bin
// callback that draws a mesh, the alpha override and the morph target store.
#include "QFModel/WIIModel.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "Platform/MTX.h"
#include "QF3D/TEV.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBinSort/QFBinSort.h"
#include "QFCamera/QFCamera.h"
#include "QFDebug/QFDebug.h"
#include "QFLight/QFLight.h"
#include "QFLight/WIILight.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFModel/QFSkeleton.h"
#include "QFModel/Shared/QFModelInternal.h"
#include "QFScreen/QFScreen.h"
#include "QFSys/MSSys.h"
#include "QFWorld/QFWorld.h"
#include "XQMem/XQMem.h"

namespace {
constexpr const char* kFile = "WIIModel";
constexpr int32_t kArrayClaim = XQMEM_NORMAL;
constexpr int32_t kPlotClaim = XQMEM_NORMAL | XQMem_Align(16);

// The comma expression calls GetAssetType for its side effect, so the type record is built and
// registered during static initialisation; the stored value is just true.
[[maybe_unused]] const bool s_bRegistered = (tWIIModel::GetAssetType(), true);

// Skinned bounds grow by these parts of their extent (x, y; below and above
// in z).
constexpr float kGrowXY = 0.2f;
constexpr float kGrowBelow = 0.1f;
constexpr float kGrowAbove = 0.4f;
// A slider above this much is active.
constexpr float kActiveSlider = 0.001f;

// One box serves all models. CreateShadowCullBox overwrites it on success, so a caller must use
// the result before the next light or model is tried.
tQFCullBoxNAA& ShadowBox() {
  static tQFCullBoxNAA s_Box;
  return s_Box;
}

// The negated compare sends NaN to 0 along with zero and negatives, and the upper clamp keeps the
// cast in range. The fraction is cut, not rounded: 127.5 gives 127.
int32_t ToAlpha(float f) {
  if (!(f > 0.0f)) return 0;
  if (f >= 255.0f) return 255;
  return static_cast<int32_t>(f);
}

qfvector Add(const qfvector& a, const qfvector& b) { return qfvector(a.X + b.X, a.Y + b.Y, a.Z + b.Z); }
qfvector Sub(const qfvector& a, const qfvector& b) { return qfvector(a.X - b.X, a.Y - b.Y, a.Z - b.Z); }
qfvector Scale(const qfvector& a, float s) { return qfvector(a.X * s, a.Y * s, a.Z * s); }
// The result shrinks to zero as the two vectors become parallel, so callers that normalise it must
// pick inputs that are well apart.
qfvector CrossOf(const qfvector& a, const qfvector& b) {
  return qfvector(a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X);
}
// Takes its argument by value, so the caller's vector keeps its length.
qfvector Normalised(qfvector v) {
  QFVector_NormaliseLength(&v);
  return v;
}
}  // namespace

// --- Type record ---------------------------------------------------------------
tWIIModel::tType::tType() : tQFAsset::tType(tQFModel::TypeID, "Model") {
  RegisterChunkType(&tWIIModel::tData::ChunkType());
  RegisterChunkType(&tWIIModel::tMesh::ChunkType());
  RegisterChunkType(&tQFModel::BoundsType());
  RegisterChunkType(&tQFModel::LODType());
  RegisterChunkType(&tQFModel::WeightType());
  RegisterChunkType(&tQFModel::InfoType());
  RegisterChunkType(&tQFModel::RTreeType());
  // Comes last, so the pool is handed a record that already knows its chunk types.
  tQFAssetPool::RegisterAssetType(*this);
}

tQFAsset* tWIIModel::tType::DoCreate(const char* pName) {
  return new (XQMEM_NORMAL, __LINE__, kFile) tWIIModel(pName);
}

// A function-local static is built on the first call, so the record exists for whoever asks first,
// whatever order the static initialisers run in.
tQFAsset::tType* tWIIModel::GetAssetType() {
  static tType s_Type;
  return &s_Type;
}

tQFAsset::tType* tWIIModel::GetType() const { return GetAssetType(); }

// One reset stage writing colour only: what the light and picking buffers'
// set-ups start from.
static void StartColourOnlyTEV(tTEV& rTEV) {
  rTEV.Reset();
  // AddStage can yield null, in which case the TEV is left without the reset stage and the
  // remaining settings are still made.
  if (tTEV::tStage* pStage = rTEV.AddStage()) pStage->Reset();
  rTEV.SetColourUpdate(GX_TRUE);
  rTEV.SetAlphaUpdate(GX_FALSE);
  rTEV.SetDstAlpha(GX_FALSE, 0);
}

// The lambda runs once, on the first call, and fills a TEV of static storage, so the returned
// reference stays valid and later calls cost no set-up. Callers share this one object, so a change
// made through the reference stays for the next user.
tTEV& tWIIModel::LightBufferTEV() {
  static tTEV* s_pTEV = [] {
    static tTEV s_TEV;
    StartColourOnlyTEV(s_TEV);
    s_TEV.SetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ONE, GX_LO_CLEAR);
    // Depth is neither tested nor written, so what is drawn with this set-up lands whatever the
    // depth buffer holds.
    s_TEV.SetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    return &s_TEV;
  }();
  return *s_pTEV;
}

tTEV& tWIIModel::PickingBufferTEV() {
  static tTEV* s_pTEV = [] {
    static tTEV s_TEV;
    StartColourOnlyTEV(s_TEV);
    // Unlike the light buffer, depth is tested and written here, so the nearest surface is the one
    // left in the picking buffer.
    s_TEV.SetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    return &s_TEV;
  }();
  return *s_pTEV;
}

void tWIIModel::Initialise() {
  tQFSkeleton::Initialise();
  tQFModel::tMesh::SetNumSortBins(NUM_SORT_BINS);
  tQFModel::tMesh::SetSortType(0, tQFModel::tMesh::SORT_LIGHT);
  tQFModel::tMesh::SetSortType(1, tQFModel::tMesh::SORT_NONE);
  tQFModel::tMesh::SetSortType(2, tQFModel::tMesh::SORT_DISTMAT);
  tQFModel::tMesh::SetSortType(3, tQFModel::tMesh::SORT_DISTANCE);
  tQFModel::tMesh::SetSortType(4, tQFModel::tMesh::SORT_NONE);
  // The returned references are dropped: both calls are there to build the two set-ups now instead
  // of during the first draw that needs them.
  LightBufferTEV();
  PickingBufferTEV();
}

// --- Life --------------------------------------------------------------------
tWIIModel::tWIIModel(const char* pName)
    : tQFModel(pName),
      m_Flags(0),
      m_NumLights(0),
      m_fShadowOpacity(1.0f),
      m_pCastor(nullptr),
      m_pMorph(nullptr),
      m_pROPlotStack(nullptr),
      m_LightsCreated(0),
      m_ROPlotStackSize(0),
      m_bOwnMorph(false),
      m_bLCEnabled(false),
      m_bReported(false),
      m_bReskinFrameSet(false),
      m_ReskinFrame(0) {
  // Slot 0 holds the model's own result and slot 1 that of its shadow. Both start as culled, so
  // Process queues no shadow until IsVisible has found one in view.
  m_CullResult[0] = m_CullResult[1] = QFCULL_CULLED;
  m_pLights[0] = m_pLights[1] = nullptr;
}

tWIIModel::~tWIIModel() { tWIIModel::Reset(); }

// Used for failures that would come back each frame: the mark stays set until Reset, so a model
// reports its first such failure and keeps quiet about later ones, even when their reason differs.
void tWIIModel::ReportOnce(const char* pWhy) {
  if (!m_bReported) QFFAILF("Model '%s': %s", GetName(), pWhy);
  m_bReported = true;
}

// Gives back what the model owns and returns the fields to their constructor values. Pointers are
// nulled and ownership marks cleared as it goes, so a second call, such as the destructor's, finds
// nothing left to free. The base class is reset last.
void tWIIModel::Reset() {
  // Pairs with the MSSys_LCEnable call made in EndLoad or EndReference; the mark keeps a repeated
  // Reset from disabling a second time.
  if (m_bLCEnabled) MSSys_LCDisable();
  m_bLCEnabled = false;
  // A shadow model's plot matrices are lent to it by its castor in Process, so just the castor
  // frees them. This test needs m_Flags as it was, hence it must run before the flags are cleared
  // below.
  if (!(m_Flags & SHADOW)) QFModel_Free(m_pROPlotStack);
  m_pROPlotStack = nullptr;
  m_ROPlotStackSize = 0;
  // A store shared with the source model is the source's (and may already be
  // gone with it): only an own store is walked and freed.
  if (m_pMorph && m_bOwnMorph) {
    // The list may have been copied from a source model by SetUpMorphData, so it can name chunks
    // of another parent. Those are left alone, and just the chunks of this model lose their
    // registered mark.
    for (int32_t i = 0; i < m_pMorph->m_NumDataChunks; ++i)
      if (m_pMorph->m_pDataChunks[i] && m_pMorph->m_pDataChunks[i]->GetParent() == this)
        m_pMorph->m_pDataChunks[i]->m_bRegistered = false;
    // The two arrays go first, because their pointers live in the store that is freed after them.
    QFModel_Free(m_pMorph->m_pTargetValue);
    QFModel_Free(m_pMorph->m_pTargets);
    QFModel_Free(m_pMorph);
  }
  m_pMorph = nullptr;
  m_bOwnMorph = false;
  m_Flags = 0;
  m_fShadowOpacity = 1.0f;
  m_pCastor = nullptr;
  m_LightsCreated = 0;
  m_NumLights = 0;
  m_pLights[0] = m_pLights[1] = nullptr;
  m_CullResult[0] = m_CullResult[1] = QFCULL_CULLED;
  m_bReported = false;
  m_bReskinFrameSet = false;
  m_ReskinFrame = 0;
  tQFModel::Reset();
}

int32_t tWIIModel::DoGetSize() {
  // The difference of the two sizes adds just the fields this class has on top of the base class,
  // which reports its own part.
  int32_t Size = tQFModel::DoGetSize() + static_cast<int32_t>(sizeof(tWIIModel) - sizeof(tQFModel));
  // A store shared with the source model is left out here, or its memory would be counted once for
  // each reference.
  if (m_pMorph && m_bOwnMorph)
    Size += tXQMem::GetSize(m_pMorph) + tXQMem::GetSize(m_pMorph->m_pTargetValue) + tXQMem::GetSize(m_pMorph->m_pTargets);
  return Size;
}

// Bits are removed before others are added, so a bit named in both ends up set. With flags 0110,
// Remove 0010 and Add 0001 the result is 0101, and 0110 is returned so that the caller can put it
// back later.
uint32_t tWIIModel::ModifyFlags(uint32_t Remove, uint32_t Add) {
  const uint32_t Previous = m_Flags;
  m_Flags = (m_Flags & ~Remove) | Add;
  return Previous;
}

const tQFLight* tWIIModel::GetLight(int32_t Index) const {
  if (Index < 0 || Index >= m_NumLights || !m_pLights[Index]) return nullptr;
  return m_pLights[Index]->m_pLight;
}

tWIIMaterialDraw tWIIModel::MaterialDraw() {
  tWIIMaterialDraw Draw;
  Draw.m_pModel = this;
  Draw.m_ModelFlags = GetModelFlags();
  // A light that GetLight reports as null still takes its slot, so the numbering in the draw
  // record matches the model's, and its entries may be null.
  for (int32_t i = 0; i < m_NumLights && i < tWIIMaterialDraw::MAX_LIGHTS; ++i) Draw.m_pLights[Draw.m_NumLights++] = GetLight(i);
  Draw.m_bHighestShadowQuality = GetShadowQuality() == SHADOW_QUALITY_HIGHEST;
  return Draw;
}

// Replaces the gathered lights by the caller's. Entries past the second are ignored, and a null
// array leaves the model unlit. Setting m_LightsCreated keeps GatherLights from overwriting the
// choice until IsVisible clears the mark again.
void tWIIModel::SetLights(int32_t Count, tQFLight::tLightInfo* const* ppLights) {
  m_NumLights = 0;
  for (int32_t i = 0; i < Count && i < 2 && ppLights; ++i) m_pLights[m_NumLights++] = ppLights[i];
  m_LightsCreated = 1;
}

#if ORBIAN_RELEASE_BUILD
void tWIIModel::EnableLighting(bool bEnable) {
  if (bEnable)
    m_Flags |= LIGHTING;
  else
    m_Flags &= ~LIGHTING;
}
#endif

// Turns this model into a shadow. Besides marking the meshes, the SHADOW flag tells Reset that the
// plot matrices are borrowed, and dropping LIGHTING keeps Process from gathering lights for it.
// The chunk list is walked instead of the levels, so meshes are found whether or not a level names
// them.
void tWIIModel::SetShadow(tQFModel*) {
  m_Flags = (m_Flags & ~LIGHTING) | SHADOW;
  for (tChunk* p = GetChunks(); p; p = p->Next())
    if (p->GetTypeID() == tQFModel::tMesh::TypeID) static_cast<tMesh*>(p)->SetShadow();
}

int32_t tWIIModel::GetNearestLightID() {
  QFFAIL("Obsolete - this probably doesn't return what you want it to");
  // Reads the first slot without gathering, so the answer depends on an earlier GatherLights or
  // SetLights; −1 stands for no light.
  return m_NumLights > 0 && m_pLights[0] && m_pLights[0]->m_pLight ? m_pLights[0]->m_pLight->GetID() : -1;
}

// --- Loading and references ----------------------------------------------------
bool tWIIModel::EndLoad(bool ChunkFailed) {
  const bool bResult = tQFModel::EndLoad(ChunkFailed);
  // An unusable model gets none of the set-up below, and the base class's result is passed on as
  // it is.
  if (!IsUsable()) return bResult;
  ForEachMesh([](tQFModel::tMesh* pMesh) { static_cast<tMesh*>(pMesh)->EndLoadProcess(); });
  if (m_Flags & SKIN) {
    // Enabled ahead of BuildSkinData, and remembered so that Reset can undo it.
    MSSys_LCEnable();
    m_bLCEnabled = true;
    if (m_MorphType != MORPH_NONE)
      ForEachMesh([](tQFModel::tMesh* pBase) { static_cast<tMesh*>(pBase)->CreateMorphLOD(); });
    BuildSkinData();
    // The meshes loaded here are the owners of their skinned vertices. A mesh without this mark is
    // followed through ReferenceOf to its owner when Process clears the skinned marks.
    ForEachMesh([](tQFModel::tMesh* pBase) {
      tMesh* pMesh = static_cast<tMesh*>(pBase);
      pMesh->m_bOwnSkinVB = true;
    });
  }
  SetUpMorphData();
  // At the highest quality no shadow model is made, and IsVisible skips the shadow test to match.
  // Otherwise CASTS_SHADOW is set just when the reference exists, since IsShadowVisible and the
  // shadow pass in Process go by that flag.
  if (GetShadowQuality() != SHADOW_QUALITY_HIGHEST) {
    CreateShadowReference(this);
    if (m_pShadow) {
      static_cast<tWIIModel*>(m_pShadow)->m_pCastor = this;
      m_ModelFlags |= CASTS_SHADOW;
    }
  }
  return bResult;
}

bool tWIIModel::StartReference(tQFAsset& rFromAsset, uint32_t Flags) {
  if (!tQFModel::StartReference(rFromAsset, Flags)) return false;
  // The flags must be here before EndReference, which decides by SKIN whether this model needs its
  // own MSSys_LCEnable.
  m_Flags = static_cast<tWIIModel&>(rFromAsset).m_Flags;
  return true;
}

bool tWIIModel::EndReference(tQFAsset& rFromAsset, uint32_t Flags, bool ErrorOccured) {
  if (ErrorOccured) return false;
  if (!tQFModel::EndReference(rFromAsset, Flags, ErrorOccured)) return false;
  tWIIModel& rFrom = static_cast<tWIIModel&>(rFromAsset);
  // REF_MORPH asks for sliders of its own, so SetUpMorphData builds the arrays for this model.
  // Without it the model moves with the source: a slider set on either is seen by both.
  if (Flags & REF_MORPH) {
    SetUpMorphData();
  } else {
    // An own store is freed before its pointer is replaced, or it would be lost. The shared one is
    // then marked as not owned, so Reset leaves it to the source.
    if (m_pMorph && m_bOwnMorph) {
      QFModel_Free(m_pMorph->m_pTargetValue);
      QFModel_Free(m_pMorph->m_pTargets);
      QFModel_Free(m_pMorph);
    }
    m_pMorph = rFrom.m_pMorph;
    m_bOwnMorph = false;
  }
  // The mark is per model, so a skinned reference makes its own enable call and its own Reset
  // makes the matching disable.
  if (m_Flags & SKIN) {
    MSSys_LCEnable();
    m_bLCEnabled = true;
  }
  // A reference that shares its source's stacks gets no shadow model of its own.
  if (!(Flags & REF_SHARE_STACKS) && GetShadowQuality() != SHADOW_QUALITY_HIGHEST) {
    CreateShadowReference(this);
    if (m_pShadow) {
      static_cast<tWIIModel*>(m_pShadow)->m_pCastor = this;
      m_ModelFlags |= CASTS_SHADOW;
    }
  }
  return true;
}

// --- Visibility ----------------------------------------------------------------
tQFCullSphere tWIIModel::WorldSphere() const {
  tQFCullSphere Sphere;
  const qfvector Local = m_pBounds ? m_pBounds->GetCullSphere().m_Centre : m_Centre;
  // The radius is taken over as stored; just the centre goes through the root matrix. Without
  // bounds the result is a point of radius zero at m_Centre.
  Sphere.m_Radius = m_pBounds ? m_pBounds->GetCullSphere().m_Radius : 0.0f;
  if (m_pMatrixStack)
    QFVector_TransformCoord(&Sphere.m_Centre, &Local, &m_pMatrixStack[0]);
  else
    Sphere.m_Centre = Local;
  return Sphere;
}

// Runs on first need, from IsShadowVisible or from Process, whichever comes first. The mark makes
// further calls free until IsVisible clears it.
void tWIIModel::GatherLights() {
  if (m_LightsCreated) return;
  const tQFCullSphere Sphere = WorldSphere();
  m_NumLights = tQFLight::GetLights(Sphere, 2, m_pLights, GetUserGroups());
  // The count is held to 0 to 2 because later loops index the two-slot m_pLights with it.
  if (m_NumLights < 0) m_NumLights = 0;
  if (m_NumLights > 2) m_NumLights = 2;
  m_LightsCreated = 1;
}

// Finds whether the model or its shadow can be seen. A skinned model first has its bounds rebuilt
// from the bones' present positions; then box or sphere is tested, and last the shadow, which can
// raise the result. The incoming result is not used. Hidden, fully transparent or unfinished
// models leave early as culled.
tQFCullResult tWIIModel::IsVisible(tQFCullResult, qfcamera* pCamera) {
  m_CullResult[0] = m_CullResult[1] = QFCULL_CULLED;
  if (!m_Visible || m_Alpha == 0 || !m_ppLODs || !m_pMatrixStack) return QFCULL_CULLED;
  tQFCullResult Result = QFCULL_UNDEFINED;
  // Without bounds there is nothing to test, so the model is passed on as scissored instead of
  // being dropped.
  if (!m_pBounds) {
    Result = QFCULL_SCISSORED;
  } else {
    if (m_Flags & SKIN) {
      // A cheap first test: a sphere of the greatest radius about the root. When it is out of view
      // the walk over the bones is skipped and the bounds keep their last values.
      tQFCullSphere Origin;
      Origin.m_Centre = qfvector(0.0f, 0.0f, 0.0f);
      Origin.m_Radius = m_pBounds->GetMaxRadius();
      if (QFCull_SphereInFrustum(&m_pMatrixStack[0], &Origin, 1) == QFCULL_CULLED) {
        Result = QFCULL_CULLED;
      } else {
        // Level 0 supplies the bone count whichever level is drawn. Without a skeleton the root
        // matrix alone is used, and the stack size caps the count so that no matrix past its end
        // is read.
        int32_t Bones = m_ppLODs[0] && m_ppLODs[0]->GetSkel() ? m_ppLODs[0]->GetSkel()->GetNumBones() : 1;
        if (Bones > m_StackSize) Bones = m_StackSize;
        // Per axis in arrays: a vector's members are not an array to index.
        float Lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, Hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
        for (int32_t b = 0; b < Bones; ++b) {
          for (int32_t a = 0; a < 3; ++a) {
            // Column 3 of a matrix is its translation, so this collects the extent of the bones'
            // positions.
            const float T = m_pMatrixStack[b].m[a][3];
            if (T < Lo[a]) Lo[a] = T;
            if (T > Hi[a]) Hi[a] = T;
          }
        }
        const qfvector Min(Lo[0], Lo[1], Lo[2]), Max(Hi[0], Hi[1], Hi[2]);
        tQFCullBox Box;
        // The bones span less than the skin around them, so the box is widened by parts of its own
        // extent. Bones from 0 to 10 on each axis give −2 to 12 in x and y, and −1 to 14 in z.
        Box.m_Min = qfvector((1 + kGrowXY) * Min.X - kGrowXY * Max.X, (1 + kGrowXY) * Min.Y - kGrowXY * Max.Y,
                             (1 + kGrowBelow) * Min.Z - kGrowBelow * Max.Z);
        Box.m_Max = qfvector((1 + kGrowXY) * Max.X - kGrowXY * Min.X, (1 + kGrowXY) * Max.Y - kGrowXY * Min.Y,
                             (1 + kGrowAbove) * Max.Z - kGrowAbove * Min.Z);
        m_pBounds->m_Min = Box.m_Min;
        m_pBounds->m_Max = Box.m_Max;
        const float Largest = Box.GetMaxBound();
        // Bones that all sit at one point have no extent; the negated compare reports NaN too, and
        // the radius below becomes zero in both cases.
        if (!(Largest > 0.0f)) QFFAILF("7;Skinned model has no translation on any of its bones! (%s)", GetName());
        const qfvector Centre((Box.m_Min.X + Box.m_Max.X) * 0.5f, (Box.m_Min.Y + Box.m_Max.Y) * 0.5f,
                              (Box.m_Min.Z + Box.m_Max.Z) * 0.5f);
        // The box is in the space of the bone matrices, but WorldSphere and the sphere test put
        // the centre through the root matrix. Taking it back through the inverse first makes those
        // transforms land on the box's middle.
        msmatrix Inverse = *QFMatrix_GetUnity();
        QFMatrix_Invert(&Inverse, &m_pMatrixStack[0]);
        qfvector Local;
        QFVector_TransformCoord(&Local, &Centre, &Inverse);
        m_pBounds->m_Radius = Largest > 0.0f ? Largest * 0.5f : 0.0f;
        m_pBounds->m_Centre = Local;
        m_Centre = Local;
      }
    }
    if (Result != QFCULL_CULLED) {
      // A model drawn as several instances is tested with the bounds of the whole group, or
      // instances in view could vanish with the first one.
      const bool bGroup = (m_ModelFlags & MULTIPLEINSTANCE) != 0;
      if (m_pBounds->GetFlags() & tBounds::CULL_BOX) {
        // A skinned box was built from the bone matrices and is already placed, so it is tested
        // with the unit matrix. Putting it through the root matrix would move it twice.
        if (m_Flags & SKIN)
          Result = QFCull_BoxInFrustum(QFMatrix_GetUnity(), &m_pBounds->GetCullBox(), 1);
        else
          Result = QFCull_BoxInFrustum(&m_pMatrixStack[0], bGroup ? &m_pBounds->GetGroupCullBox() : &m_pBounds->GetCullBox(), 1);
      } else {
        Result = QFCull_SphereInFrustum(&m_pMatrixStack[0],
                                        bGroup ? &m_pBounds->GetGroupCullSphere() : &m_pBounds->GetCullSphere(), 1);
      }
    }
  }
  // Stored before the shadow test, which may raise Result, so slot 0 keeps the model's own
  // visibility.
  m_CullResult[0] = Result;
  // Forgets the lights of the last pass. This has to come before IsShadowVisible, which gathers
  // them afresh.
  m_LightsCreated = 0;
  // Result goes in by reference: a model out of view whose shadow falls into view is returned as
  // visible, so that it is still processed.
  if (m_bRenderShadows && GetShadowQuality() != SHADOW_QUALITY_HIGHEST) IsShadowVisible(Result, pCamera);
  return Result;
}

// Full strength up to nine tenths of the cull distance, then a straight fall to zero at the
// distance itself. With a distance of 100 and m_ShadowOpacity 0.8, a model 95 away gets 0.8 × (1 −
// 5/10) = 0.4. A distance of zero switches the fading off and gives 1.
float tWIIModel::GetShadowOpacity(const qfcamera* pCamera) const {
  const float D = m_ShadowCullDistance;
  if (D == 0.0f) return 1.0f;
  const qfvector World = WorldSphere().m_Centre;
  const qfvector Eye = pCamera ? pCamera->Location : qfvector(0.0f, 0.0f, 0.0f);
  const qfvector Apart = Sub(World, Eye);
  const float d = QFVector_Length(&Apart);
  if (d >= D) return 0.0f;
  if (d > 0.9f * D) return m_ShadowOpacity * (1.0f - (d - 0.9f * D) / (0.1f * D));
  return m_ShadowOpacity;
}

const tQFCullBoxNAA& tWIIModel::GetShadowCullBox() { return ShadowBox(); }

// Sweeps the model's bounding sphere along the light's direction up to the nearest plane that
// stops it, and stores the box around that path in ShadowBox. Returns false, leaving box and
// distance untouched, when no plane lies ahead. The direction must have unit length, as it is
// scaled by distances.
bool tWIIModel::CreateShadowCullBox(const msmatrix* pStack, const qfvector& rDirection, float* pDistance) {
  tQFCullSphere Sphere;
  Sphere.m_Radius = m_pBounds ? m_pBounds->GetCullSphere().m_Radius : 0.0f;
  const qfvector Local = m_pBounds ? m_pBounds->GetCullSphere().m_Centre : m_Centre;
  QFVector_TransformCoord(&Sphere.m_Centre, &Local, pStack ? pStack : QFMatrix_GetUnity());
  const float r = Sphere.m_Radius;
  const qfvector c = Sphere.m_Centre;
  float Best = -FLT_MAX;
  auto Try = [&](const qfvector& n, const qfvector& rPlane) {
    // The point of the sphere farthest along the normal is the last to cross the plane, so the
    // sweep ends once the whole sphere is through.
    const qfvector p = Add(c, Scale(n, r));
    const float d = GetProjectionDistance(p, rDirection, rPlane, 0.0f);
    // Planes ahead give negative distances, and the one nearest to zero wins: of −12, −5 and 3,
    // Best ends at −5 and D becomes 5.
    if (d < 0.0f && d > Best) Best = d;
  };
  if (const qfcullplanes* pPlanes = QFCull_GetScreenPlanes())
    for (int32_t i = 0; i < 6; ++i) {
      // The frustum's planes face inwards (inside: n·x + pad ≥ 0); the
      // projection distance reads a plane as n·x = pad.
      const qfvector& rN = pPlanes->Normal[i];
      qfvector Plane(rN.X, rN.Y, rN.Z);
      Plane.pad = -rN.pad;
      Try(qfvector(rN.X, rN.Y, rN.Z), Plane);
    }
  // The shadow plane takes part like the six screen planes, so the box need not reach beyond it.
  Try(m_ShadowPlane, m_ShadowPlane);
  const float D = -Best;
  // Best still has its starting value, so no plane counted. The exact compare works because
  // negating a float loses nothing.
  if (D == FLT_MAX) return false;
  if (pDistance) *pDistance = D;
  // The near face lies r behind the centre, so an offset of D + r puts the far face D ahead of it.
  // With r = 2 and D = 10 the box runs from −2 to 10 along the direction.
  const qfvector e = Scale(rDirection, D + r);
  // The helper axis must not be near parallel to the direction, or the cross products below would
  // have almost no length to normalise. Z serves for flat directions, X for steep ones.
  const qfvector Aux = rDirection.Z > -0.707f && rDirection.Z < 0.707f ? qfvector(0.0f, 0.0f, 1.0f) : qfvector(1.0f, 0.0f, 0.0f);
  const qfvector s = Scale(Normalised(CrossOf(rDirection, Aux)), r);
  const qfvector u = Scale(Normalised(CrossOf(rDirection, Normalised(CrossOf(rDirection, Aux)))), r);
  const qfvector f = Scale(rDirection, r);
  tQFCullBoxNAA& rBox = ShadowBox();
  // Corner numbers work as bits: 1 adds the full width along s, 2 the full width along u, and 4
  // the sweep along the direction. Corner 5, for example, is corner 1 at the far end.
  rBox.m_Vertex[0] = Sub(Sub(Sub(c, s), u), f);
  rBox.m_Vertex[1] = Add(rBox.m_Vertex[0], Scale(s, 2.0f));
  rBox.m_Vertex[2] = Add(rBox.m_Vertex[0], Scale(u, 2.0f));
  rBox.m_Vertex[3] = Add(rBox.m_Vertex[2], Scale(s, 2.0f));
  for (int32_t i = 0; i < 4; ++i) rBox.m_Vertex[4 + i] = Add(rBox.m_Vertex[i], e);
  return true;
}

void tWIIModel::IsShadowVisible(tQFCullResult& rResult, qfcamera* pCamera) {
  // Zeroed first, so each early return below leaves the shadow invisible.
  m_fShadowOpacity = 0.0f;
  if (!(m_ModelFlags & CASTS_SHADOW)) return;
  m_fShadowOpacity = GetShadowOpacity(pCamera);
  if (m_fShadowOpacity == 0.0f) return;
  const tQFCullSphere Sphere = WorldSphere();
  // Needed here because Process, the other caller, runs after the visibility test.
  GatherLights();
  tWIIModel* pShadow = static_cast<tWIIModel*>(m_pShadow);
  if (!pShadow) return;
  // The shadow model's list is built anew from the lights whose shadow is in view, and Process
  // queues its draws from that list.
  pShadow->m_NumLights = 0;
  m_CullResult[1] = QFCULL_CULLED;
  for (int32_t l = 0; l < m_NumLights; ++l) {
    tQFLight* pLight = m_pLights[l] ? m_pLights[l]->m_pLight : nullptr;
    if (!pLight || !pLight->CastShadows()) continue;
    qfvector Direction;
    if (pLight->GetLightType() == tQFLight::DIRECTION) {
      pLight->GetDirection(&Direction);
    } else {
      qfvector Position;
      pLight->GetPosition(&Position);
      // A light without a direction of its own shines from its position towards the middle of the
      // model.
      Direction = Normalised(Sub(Sphere.m_Centre, Position));
    }
    // Written as a negated compare so that a NaN direction is turned away too, before it spoils
    // the box.
    if (!(QFVector_LengthSquared(&Direction) > 0.001f)) {
      QFFAILF("Light has no direction! (%s) (omni lights can only be used as shadow casters if their direction has been set)",
              pLight->GetName());
      continue;
    }
    float Distance;
    if (!CreateShadowCullBox(m_pMatrixStack, Direction, &Distance)) continue;
    const tQFCullResult r = QFCull_NAABoxInFrustum(QFMatrix_GetUnity(), &ShadowBox(), 1);
    // Cull results are compared as ranks, a greater one being more visible, so over several lights
    // the most visible one is kept.
    if (r > m_CullResult[1]) m_CullResult[1] = r;
    if (r != QFCULL_CULLED) {
      pLight->IncOccluderCount();
      // The shadow model has two light slots, the same as its castor.
      if (pShadow->m_NumLights < 2) pShadow->m_pLights[pShadow->m_NumLights++] = m_pLights[l];
    }
  }
  // Raises the caller's result but does not lower it, so a visible model stays visible when its
  // shadow is culled.
  if (m_CullResult[1] > rResult) rResult = m_CullResult[1];
}

// Hands the eight corners of the castor's box to each light of the shadow model, which can then
// cover the castor. Skinned bounds are already placed by their bones, so they are turned with the
// unit matrix.
void tWIIModel::UpdateShadowExtents(tWIIModel* pShadow) {
  if (!m_pBounds || !pShadow) return;
  qfvector Corners[8];
  m_pBounds->GetCullBox().GetRotatedCullBox((m_Flags & SKIN) || !m_pMatrixStack ? QFMatrix_GetUnity() : &m_pMatrixStack[0],
                                            Corners);
  for (int32_t l = 0; l < pShadow->m_NumLights; ++l) {
    tWIILight* pLight = pShadow->m_pLights[l] ? tWIILight::FromLight(pShadow->m_pLights[l]->m_pLight) : nullptr;
    if (!pLight) continue;
    for (const qfvector& rCorner : Corners) pLight->SetShadowExtents(rCorner, 0.0f);
  }
}

// --- Processing ------------------------------------------------------------------
uint32_t tWIIModel::Process(qfcamera* pCamera, tQFCullResult Result) {
  // A model that casts nothing has no work in the shadow pass. This is the one exit that returns
  // 0.
  if (tQFWorldNode_Base::IsShadowPass() && !(m_ModelFlags & CASTS_SHADOW)) return 0;
  if (m_ModelFlags & NOTRENDERABLE) {
    if (IsUsable()) QFFAILF("Don't process a model that isn't renderable (%s)", GetName());
    return 1;
  }
  if (!m_ppLODs || !m_pMatrixStack) return 1;
  const int32_t Lod = m_LODNumber;
  tLOD* pLevel = Lod >= 0 && Lod < m_NumLODs ? m_ppLODs[Lod] : nullptr;
  int32_t Bones = 0;
  if (m_Flags & SKIN) {
    Bones = pLevel && pLevel->GetSkel() ? pLevel->GetSkel()->GetNumBones() : 0;
    // The reordered matrices are as many as the stack holds, whichever level
    // is drawn first: a later level of more bones than the first one drawn
    // still gets all the matrices the stack has.
    if (Bones > 0 && m_StackSize > 0 && !m_pROPlotStack) {
      // A matrix takes 12 floats, so 40 bones need 1920 bytes; the count is widened to 64 bits
      // before the product. When the claim fails the model is not drawn, and the next call tries
      // again because the pointer is still null.
      m_pROPlotStack =
          static_cast<float*>(QFModel_Claim(static_cast<int64_t>(m_StackSize) * 12 * sizeof(float), kPlotClaim, kFile));
      m_ROPlotStackSize = m_pROPlotStack ? m_StackSize : 0;
      if (!m_pROPlotStack) {
        ReportOnce("its plot matrices could not be claimed");
        return 1;
      }
    }
  }
  m_CullResult[0] = Result;
  // A culled result skips the base class's processing alone; the matrices and the shadow calls
  // below are still handled.
  if (Result != QFCULL_CULLED)
    tQFModel::Process(pCamera, Result);
  else
    QFFAILL(ASSERT_DEFAULT, "Calling process on a culled model - has IsVisible been queried?");
  // Read again after the base class's Process, so that a level changed there is the one whose
  // skeleton and meshes are used from here on.
  const int32_t Level = m_LODNumber;
  pLevel = Level >= 0 && Level < m_NumLODs ? m_ppLODs[Level] : nullptr;
  if (m_Flags & SKIN) {
    Bones = pLevel && pLevel->GetSkel() ? pLevel->GetSkel()->GetNumBones() : 0;
    // Another level may have more bones than the stacks hold: use the smaller.
    int32_t Count = Bones;
    if (Count > m_StackSize) Count = m_StackSize;
    if (Count > m_ROPlotStackSize) Count = m_ROPlotStackSize;
    if (Count < Bones) ReportOnce("a level has more bones than its matrix stack");
    const tQFSkeleton* pSkel = pLevel ? pLevel->GetSkel() : nullptr;
    for (int32_t b = 0; b < Count && pSkel; ++b) {
      const msmatrix* pInverse = pSkel->GetInvBone(b);
      // The inverse bone matrix acts first and takes a vertex into the bone's own space; the
      // bone's current matrix then carries it to its present place. A bone without an inverse uses
      // the unit matrix.
      QFMatrix_Multiply(&m_pPlotStack[b], &m_pMatrixStack[b], pInverse ? pInverse : QFMatrix_GetUnity());
      // PSMTXReorder rewrites the 3×4 matrix in column order. Matrices are packed 12 floats apart,
      // so bone 2 starts at float 24.
      PSMTXReorder(m_pPlotStack[b].m, reinterpret_cast<ROMtxPtr>(m_pROPlotStack + 12 * b));
    }
    // Skinned vertices are made at most once a frame, by the first draw
    // after the marks are cleared.  A pass that switches re-skinning off
    // (the menus' draw after the shadow pass) reuses what an earlier pass of
    // the same frame skinned; but when no earlier pass processed the model
    // this frame (a model without a shadow model, which the shadow pass
    // skips, or no shadow pass at all) its first processing of the frame
    // clears the marks all the same, or the model would keep the pose of
    // its first draw for ever.
    const uint32_t Frame = QFScreen_GetFrameCount();
    if (m_EnableReskinning || !m_bReskinFrameSet || m_ReskinFrame != Frame) {
      m_bReskinFrameSet = true;
      m_ReskinFrame = Frame;
      auto Clear = [](tLOD* pLOD) {
        for (int32_t m = 0; pLOD && m < pLOD->m_NumMeshes; ++m) {
          tMesh* pMesh = static_cast<tMesh*>(pLOD->m_ppMeshes[m]);
          // Referencing meshes share the skinned vertices of their source, so the mark is cleared
          // on the mesh that owns them.
          while (pMesh && !pMesh->m_bOwnSkinVB && pMesh->ReferenceOf())
            pMesh = static_cast<tMesh*>(pMesh->ReferenceOf());
          if (pMesh) pMesh->m_Skinned = false;
        }
      };
      Clear(pLevel);
      // The shadow model's meshes of the same level are cleared along with the castor's, so that
      // its shadow follows the new pose.
      if (m_pShadow && Level < m_pShadow->m_NumLODs && m_pShadow->m_ppLODs) Clear(m_pShadow->m_ppLODs[Level]);
    }
  } else if (m_pPlotStack && m_pPlotStack != m_pMatrixStack) {
    std::memcpy(static_cast<void*>(m_pPlotStack), m_pMatrixStack, static_cast<size_t>(m_StackSize) * sizeof(msmatrix));
  }
  // Lights are not gathered while a light buffer is drawn at the highest quality, nor when
  // IsShadowVisible has already done it in this pass.
  if (!(GetShadowQuality() == SHADOW_QUALITY_HIGHEST && tMesh::GetLightBufferCamera()) && (m_Flags & LIGHTING) &&
      !m_LightsCreated)
    GatherLights();
  tWIIModel* pShadow = static_cast<tWIIModel*>(m_pShadow);
  if (pShadow && m_CullResult[1] != QFCULL_CULLED) {
    // A shadow model that shares the castor's stack needs no copy, and memcpy must not be given
    // overlapping ranges. For separate stacks the smaller size sets the count.
    if (pShadow->m_pMatrixStack && pShadow->m_pMatrixStack != m_pMatrixStack) {
      const int32_t n = pShadow->m_StackSize < m_StackSize ? pShadow->m_StackSize : m_StackSize;
      std::memcpy(static_cast<void*>(pShadow->m_pMatrixStack), m_pMatrixStack, static_cast<size_t>(n) * sizeof(msmatrix));
      if (pShadow->m_pPlotStack && m_pPlotStack)
        std::memcpy(static_cast<void*>(pShadow->m_pPlotStack), m_pPlotStack, static_cast<size_t>(n) * sizeof(msmatrix));
    }
    // Lent, not handed over: the castor keeps ownership, and Reset of a model flagged SHADOW does
    // not free it.
    pShadow->m_pROPlotStack = m_pROPlotStack;
    pShadow->m_ROPlotStackSize = m_ROPlotStackSize;
    pShadow->m_fShadowOpacity = m_fShadowOpacity;
    const int32_t Alpha = ToAlpha(255.0f * m_fShadowOpacity);
    if (pShadow->m_NumLights > 0 && pShadow->m_ppLODs && pShadow->m_NumLODs > 0) {
      // The shadow model may have fewer levels, in which case its last one stands in: level 3 with
      // two shadow levels draws level 1.
      const int32_t ShadowLevel = Level < pShadow->m_NumLODs - 1 ? Level : pShadow->m_NumLODs - 1;
      tLOD* pShadowLOD = pShadow->m_ppLODs[ShadowLevel < 0 ? 0 : ShadowLevel];
      for (int32_t m = 0; pShadowLOD && m < pShadowLOD->m_NumMeshes; ++m) {
        tQFModel::tMesh* pMesh = pShadowLOD->m_ppMeshes[m];
        if (!pMesh || !pMesh->IsDrawable()) continue;
        if (pMesh->GetSortBin() != BIN_SHADOW) QFFAILF("Shadow model is in the wrong sort bin! (%s)", GetName());
        // A mesh is queued once per light, so three meshes under two lights make six calls, told
        // apart by the light's ID.
        for (int32_t l = 0; l < pShadow->m_NumLights; ++l)
          if (pShadow->m_pLights[l] && pShadow->m_pLights[l]->m_pLight)
            tQFBinSort::AddAPISortCall(pMesh->GetSortBin(), pShadow, pMesh, Alpha, pShadow->m_pLights[l]->m_pLight->GetID());
      }
      UpdateShadowExtents(pShadow);
    }
  }
  return 1;
}

void tWIIModel::ProcessSortBin(void* pParam, int32_t HighOrderSort) {
  // The lights' rendering mode last set (−1: none).
  static int32_t s_LightMode = -1;
  tMesh* pMesh = static_cast<tMesh*>(pParam);
  if (!pMesh) return;
  // While picking, the lights' rendering mode is left as it is.
  if (!Picking()) {
    // A shadow mesh draws into its light's buffer (the high-order key is the
    // light's row of the frame's table); the first mesh of another bin ends
    // light-buffer rendering.
    if (pMesh->GetSortBin() == BIN_SHADOW) {
      if (HighOrderSort != s_LightMode) {
        s_LightMode = HighOrderSort;
        tQFLight::SetRenderingMode(HighOrderSort);
      }
    } else if (s_LightMode != -1) {
      tQFLight::SetRenderingMode(tQFLight::RENDER_MODE_OFF);
      s_LightMode = -1;
    }
  }
  const int32_t Kind = pMesh->GetSortType();
  if ((Kind == tQFModel::tMesh::SORT_MATERIAL || Kind == tQFModel::tMesh::SORT_DISTMAT) && pMesh->GetMaterial())
    pMesh->GetMaterial()->ResetSort();
  pMesh->Plot(this);
}

// --- Alpha -------------------------------------------------------------------------
void tWIIModel::SetAlpha(uint8_t Alpha) {
  // Besides saving work, this means the materials are touched just on a change; a material altered
  // elsewhere is not put right by setting the same alpha again.
  if (Alpha == m_Alpha) return;
  m_Alpha = Alpha;
  // The changes are made in the material itself, so another mesh using the same material shows
  // them too.
  ForEachMesh([&](tQFModel::tMesh* pMesh) {
    tWIIMaterial* pMaterial = static_cast<tWIIMaterial*>(pMesh->GetMaterial());
    // A mesh without material, or a material without effects, has no pass
    // to blend.
    if (!pMaterial || pMaterial->GetNumEffects() < 1) return;
    tQFMaterial::tEffect* pEffect = pMaterial->GetEffect(0);
    tQFMaterial::tEffect::tMaterialBlend* pBlend = pEffect ? pEffect->GetBlend(0) : nullptr;
    tTEV* pPass = pMaterial->GetPass(0);
    if (!pBlend) return;
    // Full alpha goes back to the blend type the material was loaded with, undoing what an earlier
    // lower alpha switched.
    if (Alpha == 255) {
      pMaterial->SetTransparent(pMaterial->GetLoadedBlendType() != tQFMaterial::tEffect::BLEND_NONE);
      pBlend->m_BlendType = static_cast<tQFMaterial::tEffect::tBlend>(pMaterial->GetLoadedBlendType());
    } else {
      pMaterial->SetTransparent(true);
      const int32_t Type = pBlend->m_BlendType;
#if !ORBIAN_RELEASE_BUILD
      if (Type != tQFMaterial::tEffect::BLEND_NONE && Type != tQFMaterial::tEffect::BLEND_AVERAGED &&
          Type != tQFMaterial::tEffect::BLEND_BLENDED)
        QFFAILF("SetAlpha can only be used on models that use solid, averaged or blended material types (%s)", GetName());
#endif
      // Solid and averaged types make way for blended so that the blend value takes effect. Other
      // types keep their own blending.
      if (Type == tQFMaterial::tEffect::BLEND_NONE || Type == tQFMaterial::tEffect::BLEND_AVERAGED)
        pBlend->m_BlendType = tQFMaterial::tEffect::BLEND_BLENDED;
    }
    pMaterial->SetOverrideAlpha(true);
    pBlend->m_BlendValue = static_cast<float>(Alpha) / 255.0f;
    if (pPass) {
      tWIIMaterial::SetBlendMode(pPass, pBlend->m_BlendType);
      // Transparent surfaces test depth but do not write it, so what lies behind them can still be
      // drawn afterwards.
      pPass->SetZMode(GX_TRUE, GX_LEQUAL, pMaterial->IsTransparent() ? GX_FALSE : GX_TRUE);
    }
    // The bin has to follow the transparency, or a fading mesh would still be drawn among the
    // opaque ones.
    pMesh->SetSortBin(pMaterial->IsTransparent() ? BIN_TRANSPARENT : BIN_OPAQUE);
  });
}

// --- Morph store -------------------------------------------------------------------
bool tWIIModel::AddMorphChunk(tData* pData) {
  if (!pData) return false;
  if (!m_pMorph) {
    // Claimed with the first chunk and zero-filled, so the counts start at zero and the array
    // pointers at null.
    m_pMorph = static_cast<tMorph*>(QFModel_Claim(sizeof(tMorph), XQMEM_NORMAL | XQMEM_ZERO_FILL, kFile));
    if (!m_pMorph) return false;
    m_bOwnMorph = true;
  }
  // Several meshes can use the same chunk; a second entry would have it morphed twice.
  for (int32_t i = 0; i < m_pMorph->m_NumDataChunks; ++i)
    if (m_pMorph->m_pDataChunks[i] == pData) return false;
  if (m_pMorph->m_NumDataChunks >= MAX_MORPH_CHUNKS) {
    QFFAILL(ASSERT_DEFAULT, "Too many Data Chunks containing morph data in this model.");
    return false;
  }
  m_pMorph->m_pDataChunks[m_pMorph->m_NumDataChunks++] = pData;
  // The store holds the highest target count of its chunks: chunks of 4 and 9 targets give 9
  // sliders.
  if (pData->GetMaxTarget() > m_pMorph->m_NumTargets) m_pMorph->m_NumTargets = pData->GetMaxTarget();
  return true;
}

// Closes the gap and keeps the order, which matters because the first chunk decides between
// key-frame and delta morphing. The target count is not lowered, so it still agrees with the
// arrays already claimed.
bool tWIIModel::RemoveMorphChunk(tData* pData) {
  if (!m_pMorph) return false;
  for (int32_t i = 0; i < m_pMorph->m_NumDataChunks; ++i) {
    if (m_pMorph->m_pDataChunks[i] != pData) continue;
    for (int32_t j = i + 1; j < m_pMorph->m_NumDataChunks; ++j) m_pMorph->m_pDataChunks[j - 1] = m_pMorph->m_pDataChunks[j];
    m_pMorph->m_pDataChunks[--m_pMorph->m_NumDataChunks] = nullptr;
    return true;
  }
  return false;
}

void tWIIModel::SetUpMorphData() {
  if (!m_pMorph) return;
  if (!m_bOwnMorph) {
    // A reference with its own targets copies the shared store's chunk list.
    tMorph* pOwn = static_cast<tMorph*>(QFModel_Claim(sizeof(tMorph), XQMEM_NORMAL | XQMEM_ZERO_FILL, kFile));
    if (!pOwn) {
      // The old pointer is the source's store, so it is dropped without being freed.
      m_pMorph = nullptr;
      return;
    }
    *pOwn = *m_pMorph;
    // The copied pointers are the source's arrays; without this the frees just below would release
    // them under the source.
    pOwn->m_pTargetValue = pOwn->m_pTargets = nullptr;
    m_pMorph = pOwn;
    m_bOwnMorph = true;
  }
  QFModel_Free(m_pMorph->m_pTargetValue);
  QFModel_Free(m_pMorph->m_pTargets);
  m_pMorph->m_pTargetValue = m_pMorph->m_pTargets = nullptr;
  // Stays zero unless both the count and the array below are in place, so after a failed claim
  // Morph copies nothing.
  m_pMorph->m_ValuesPerLevel = 0;
  m_pMorph->m_bKeyFramed = false;
  const int32_t Levels = m_NumLODs > 0 ? m_NumLODs : 1;
  int64_t Values;
  // The first chunk speaks for the whole store.
  if (m_pMorph->m_NumDataChunks > 0 && m_pMorph->m_pDataChunks[0]->IsKeyFramed()) {
    ++m_pMorph->m_NumTargets;
    m_pMorph->m_bKeyFramed = true;
    // Three values per level: the two frames and the interpolation last applied.
    Values = 3 * static_cast<int64_t>(Levels);
  } else {
    // One slider per target serves all levels, while the values last applied are kept per level.
    // With 5 targets and 3 levels that is 5 sliders and 15 values, those of level 2 starting at
    // 10.
    m_pMorph->m_pTargets = static_cast<float*>(
        QFModel_Claim(static_cast<int64_t>(m_pMorph->m_NumTargets) * sizeof(float), kArrayClaim | XQMEM_ZERO_FILL, kFile));
    Values = static_cast<int64_t>(m_pMorph->m_NumTargets) * Levels;
  }
  m_pMorph->m_pTargetValue = static_cast<float*>(QFModel_Claim(Values * static_cast<int64_t>(sizeof(float)), kArrayClaim, kFile));
  if (!m_pMorph->m_pTargetValue) {
    ReportOnce("its morph target arrays could not be claimed");
    return;
  }
  // The sliders start at 0, so −1 differs from them and the first ApplyMorph of each level treats
  // all its targets as changed.
  for (int64_t i = 0; i < Values; ++i) m_pMorph->m_pTargetValue[i] = -1.0f;
  m_pMorph->m_ValuesPerLevel = m_pMorph->m_bKeyFramed ? 3 : m_pMorph->m_NumTargets;
}

// Rebuilds the morph store from the meshes' present data. An own store is emptied but kept, the
// levels are walked to collect their chunks, and SetUpMorphData comes last because the array sizes
// depend on the target count found on the way.
void tWIIModel::UpdateMeshInfo() {
  if (m_pMorph && m_bOwnMorph) {
    m_pMorph->m_NumDataChunks = 0;
    m_pMorph->m_NumTargets = 0;
    QFModel_Free(m_pMorph->m_pTargetValue);
    QFModel_Free(m_pMorph->m_pTargets);
    m_pMorph->m_pTargetValue = m_pMorph->m_pTargets = nullptr;
    m_pMorph->m_ValuesPerLevel = 0;
    m_pMorph->m_bKeyFramed = false;
  }
  m_MorphType = MORPH_NONE;
  for (int32_t l = 0; m_ppLODs && l < m_NumLODs; ++l) {
    tLOD* pLOD = m_ppLODs[l];
    if (!pLOD) continue;
    tQFModel::tData* List[256];
    int32_t Count = 0;
    bool bReported = false;
    for (int32_t m = 0; m < pLOD->m_NumMeshes; ++m) {
      tQFModel::tMesh* pMesh = pLOD->m_ppMeshes[m];
      for (int32_t d = 0; pMesh && d < tQFModel::tMesh::MAX_DATA_IDS; ++d) {
        tData* pData = static_cast<tData*>(pMesh->GetDataID(d).m_pData);
        if (!pData || !(pData->IsEditable() || pData->IsMorphable())) continue;
        const int32_t Kind = pData->IsDeltaMorphed() ? MORPH_DELTA : MORPH_KEYFRAME;
        if (m_MorphType != MORPH_NONE && m_MorphType != Kind)
          QFFAILL(ASSERT_DEFAULT, "Model consists of a mix of morph types");
        m_MorphType = Kind;
        // A chunk already in the store is refused, so one used by several meshes is listed once.
        if (!AddMorphChunk(pData)) continue;
        // The list is a fixed array on the stack, so chunks beyond it are left out and reported
        // once per level.
        if (Count >= 256) {
          if (!bReported) QFFAILL(ASSERT_CONDITION, "NumDataChunks < 256");
          bReported = true;
          continue;
        }
        List[Count++] = pData;
      }
    }
    pLOD->UpdateDataChunkInfo(List, Count, l);
  }
  SetUpMorphData();
}

int32_t tWIIModel::GetNumMorphTargets() { return m_pMorph ? m_pMorph->m_NumTargets : 0; }

// Just stores the sliders; the vertices change when ApplyMorph next finds a difference. The caller
// must supply as many weights as there are targets, and null leaves the sliders as they are.
void tWIIModel::Morph(const float* pWeights) {
  if (!m_pMorph || !m_pMorph->m_pTargets) {
    QFFAILF("Not a valid delta morph model (%s)", GetName());
    return;
  }
  // The sliders array holds the targets counted at set-up.
  if (pWeights) std::memcpy(m_pMorph->m_pTargets, pWeights, static_cast<size_t>(m_pMorph->m_ValuesPerLevel) * sizeof(float));
}

// Hands out the live slider array, so values written through it are picked up by the next
// ApplyMorph. The pointer ends with the next SetUpMorphData or Reset, which free the array.
void* tWIIModel::GetMorph() {
  if (!m_pMorph || !m_pMorph->m_pTargets) {
    QFFAILF("Not a valid delta morph model (%s)", GetName());
    return nullptr;
  }
  return m_pMorph->m_pTargets;
}

// Records the request for ApplyKeyFrameMorph. The frame numbers are kept in 16 bits, so larger
// ones do not fit.
void tWIIModel::KeyFrameMorph(int32_t TargetA, int32_t TargetB, float Interpolation) {
  if (!m_pMorph) {
    QFFAILF("Not a valid key-frame morph model (%s)", GetName());
    return;
  }
  m_pMorph->m_TargetA = static_cast<int16_t>(TargetA);
  m_pMorph->m_TargetB = static_cast<int16_t>(TargetB);
  m_pMorph->m_Interp = Interpolation;
}

// Builds one bit per slider and brings pLast up to date in the same pass, so a second call with
// equal sliders reports no change. Sliders 0, 0.5, 0.5 against last values 0, 0, 0.5 give Active
// 110 and Changed 010 in binary. Sliders from the 33rd on are stored but have no bit.
void tWIIModel::CompareSliders(const float* pSliders, float* pLast, int32_t Count, uint32_t& rActive,
                               uint32_t& rChanged) {
  rActive = rChanged = 0;
  for (int32_t i = 0; i < Count; ++i) {
    const float Slider = pSliders[i];
    if (i < 32 && Slider > kActiveSlider) rActive |= 1u << i;
    if (Slider != pLast[i]) {
      pLast[i] = Slider;
      if (i < 32) rChanged |= 1u << i;
    }
  }
}

void tWIIModel::ApplyMorph(int32_t Lod) {
  if (!m_pMorph || m_pMorph->m_bKeyFramed || !m_pMorph->m_pTargets || !m_pMorph->m_pTargetValue || Lod < 0 ||
      Lod >= (m_NumLODs > 0 ? m_NumLODs : 1))
    return;
  const int32_t n = m_pMorph->m_ValuesPerLevel;
  // Each level remembers what it was last morphed with, so a level that was not drawn for a while
  // catches up when its turn comes.
  float* pLast = m_pMorph->m_pTargetValue + static_cast<int64_t>(Lod) * n;
  uint32_t Active = 0, Changed = 0;
  CompareSliders(m_pMorph->m_pTargets, pLast, n, Active, Changed);
  if (!Changed) return;
  if (m_Flags & SKIN) {
    // Each mesh's table says where its morph points land among its skin
    // inputs.
    tLOD* pLOD = m_ppLODs ? m_ppLODs[Lod] : nullptr;
    for (int32_t m = 0; pLOD && m < pLOD->m_NumMeshes; ++m) {
      tMesh* pMesh = static_cast<tMesh*>(pLOD->m_ppMeshes[m]);
      if (!pMesh || !pMesh->m_pMorphLOD) continue;
      for (int32_t c = 0; c < m_pMorph->m_NumDataChunks; ++c)
        if (tMesh::tMorphLOD::tChunkInfo* pInfo = pMesh->m_pMorphLOD->Find(m_pMorph->m_pDataChunks[c]))
          m_pMorph->m_pDataChunks[c]->Morph(m_pMorph->m_pTargets, Changed, Active, Lod, pInfo);
    }
    return;
  }
  for (int32_t c = 0; c < m_pMorph->m_NumDataChunks; ++c)
    m_pMorph->m_pDataChunks[c]->Morph(m_pMorph->m_pTargets, Changed, Active, Lod, nullptr);
}

void tWIIModel::ApplyKeyFrameMorph(int32_t Lod) {
  // A delta model's store keeps its target count per LOD, not three values.
  if (!m_pMorph || !m_pMorph->m_bKeyFramed || !m_pMorph->m_pTargetValue || Lod < 0 ||
      Lod >= (m_NumLODs > 0 ? m_NumLODs : 1))
    return;
  float* pLast = m_pMorph->m_pTargetValue + 3 * static_cast<int64_t>(Lod);
  // A 16-bit integer converts to float exactly, so the compare with the stored values below is
  // dependable.
  const float A = m_pMorph->m_TargetA, B = m_pMorph->m_TargetB, t = m_pMorph->m_Interp;
  if (pLast[0] == A && pLast[1] == B && pLast[2] == t) return;
  pLast[0] = A;
  pLast[1] = B;
  pLast[2] = t;
  tLOD* pLOD = m_ppLODs ? m_ppLODs[Lod] : nullptr;
  if (!pLOD) return;
  // An unskinned model has no morph-level tables: its chunks are morphed in
  // their own arrays.
  if (!(m_Flags & SKIN)) {
    // Just the chunks that have group ranges in this level are morphed; others belong to other
    // levels.
    for (int32_t c = 0; c < m_pMorph->m_NumDataChunks; ++c)
      if (pLOD->GetGroupRanges(m_pMorph->m_pDataChunks[c]))
        m_pMorph->m_pDataChunks[c]->KeyFrameMorph(m_pMorph->m_TargetA, m_pMorph->m_TargetB, t, Lod, nullptr);
    return;
  }
  for (int32_t m = 0; m < pLOD->m_NumMeshes; ++m) {
    tMesh* pMesh = static_cast<tMesh*>(pLOD->m_ppMeshes[m]);
    if (!pMesh || !pMesh->m_pMorphLOD) continue;
    for (int32_t c = 0; c < m_pMorph->m_NumDataChunks; ++c) {
      tData* pData = m_pMorph->m_pDataChunks[c];
      tMesh::tMorphLOD::tChunkInfo* pInfo = pMesh->m_pMorphLOD->Find(pData);
      // The chunk needs both an entry in the mesh's table, which says where the results go, and
      // group ranges in this level.
      if (pInfo && pLOD->GetGroupRanges(pData))
        pData->KeyFrameMorph(m_pMorph->m_TargetA, m_pMorph->m_TargetB, t, Lod, pInfo);
    }
  }
}

void tWIIModel::EnableMorphingStream(int32_t Stream, bool bEnable) {
  if (!m_pMorph) return;
  // Without a single morph table among the meshes the call does nothing, which is the case for
  // unskinned models, as EndLoad makes the tables for skinned ones.
  bool bTables = false;
  ForEachMesh([&bTables](tQFModel::tMesh* pMesh) { bTables |= static_cast<tMesh*>(pMesh)->m_pMorphLOD != nullptr; });
  if (!bTables) return;
  for (int32_t c = 0; c < m_pMorph->m_NumDataChunks; ++c) {
    tData* pData = m_pMorph->m_pDataChunks[c];
    for (int32_t s = 0; s < tData::MAX_STREAMS; ++s) {
      if (pData->GetStreamType(s) != Stream) continue;
      // The switch sits in the chunk's delta groups, so it holds for all models that morph the
      // same chunk.
      for (int32_t g = 0; g < pData->GetNumDeltaGroups(); ++g) pData->GetDeltaGroup(g)->m_bMorphing[s] = bEnable;
    }
  }
}
