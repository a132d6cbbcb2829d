// The console mesh's drawing: matrices, lights, each material pass with one
// display-list call, instances, picking colours and light-buffer ink.  The
// mesh's loading, lists, skinning and references are in WIIModelMesh.cpp.
#include <cmath>
#include <cstring>

#include "Platform/GX.h"
#include "Platform/MTX.h"
#include "QF3D/TEV.h"
#include "QF3D/WIILightManager.h"
#include "QFCamera/QFCamera.h"
#include "QFCull/QFCull.h"
#include "QFDebug/QFDebug.h"
#include "QFLight/QFLight.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFModel/WIIModel.h"
#include "QFModel/Shared/QFModelInternal.h"
#include "QFScreen/MSScreenProjection.h"

namespace {

using tMesh = tWIIModel::tMesh;

// An unchecked cast: materials given to a console mesh must be console materials. Null stays null,
// and the callers test for it.
tWIIMaterial* ConsoleMaterial(tQFMaterial* pMaterial) { return static_cast<tWIIMaterial*>(pMaterial); }

// An empty list is passed over, which covers a format list that could not be claimed.
void CallList(const GDLObj& rList) {
  if (rList.start && rList.length) GXCallDisplayList(rList.start, rList.length);
}

// A float as a byte: NaN gives 0, the rest is truncated and clamped.
uint8_t ToByte(float f) {
  // The negated test is deliberate. Comparisons with NaN are false, so a plain f <= 0 would let
  // NaN through to the cast, where the result is undefined.
  if (!(f > 0.0f)) return 0;
  if (f >= 255.0f) return 255;
  return static_cast<uint8_t>(f);
}

void LoadPosition(const msmatrix& rView) {
  GXLoadPosMtxImm(rView.m, GX_PNMTX0);
  GXSetCurrentMtx(GX_PNMTX0);
}

}  // namespace

// A non-null light means that the light-buffer pass is running. Plot then draws ink instead of
// materials, and the view comes from the camera beside it.
tQFLight* tWIIModel::tMesh::s_pLightBufferLight = nullptr;
qfcamera* tWIIModel::tMesh::s_pLightBufferCamera = nullptr;

// A test per mesh only pays when the model is partly in view and has several meshes; for one mesh
// the model's own test has already answered. Skinned vertices also move in ways the mesh's fixed
// bounds do not follow.
bool tWIIModel::tMesh::CanCheckFrustum(tWIIModel* pModel) const {
  return pModel->GetNumMeshes(pModel->GetLODNumber()) >= 2 && pModel->GetCullResult(0) == QFCULL_SCISSORED &&
         !pModel->FlagIsSet(SKIN | SHADOW);
}

bool tWIIModel::tMesh::InFrustum(const msmatrix* pMatrix) const {
  return QFCull_BoxInFrustum(pMatrix, &m_Bounds, 0) != QFCULL_CULLED;
}

// Must run before the display list is called, since that list holds nothing but indices. The
// format list called here tells the hardware which arrays and formats they refer to. Skinning
// comes first so that those arrays hold this draw's vertices.
void tWIIModel::tMesh::PlotSetup(tWIIModel* pModel) {
  if (pModel->FlagIsSet(SKIN)) UpdateSkinnedVertices(pModel);
  if (!tQFModel::Picking() && pModel->FlagIsSet(LIGHTING))
    tQFLight::SetLights(nullptr, pModel->GetNumLights(), pModel->GetLightInfos());
  if (!m_FormatDL.start) BuildFormatDL();
  CallList(m_FormatDL);
}

void tWIIModel::tMesh::CalculateViewMatrix(tWIIModel* pModel, msmatrix* pView) const {
  const qfcamera* pCamera = s_pLightBufferLight ? s_pLightBufferCamera : QFCamera_GetCurrent();
  const msmatrix& rCamera = pCamera ? pCamera->MSCamera.ViewMatrix : *QFMatrix_GetUnity();
  const msmatrix* pStack = pModel->GetMatrixStack();
  const int32_t StackSize = pModel->GetMatrixStackSize();
  if (pModel->FlagIsSet(SKIN)) {
    WIISkin::tSKNHeader* pSkin = GetSkinData();
    const int32_t Bone = pSkin ? pSkin->GetSingleBone() : -1;
    // Single-bone vertices are stored in the bone's space, so the bone's matrix carries them into
    // the world. A bone outside the stack falls back to the camera alone.
    if (Bone >= 0 && pStack && Bone < StackSize) {
      QFMatrix_Multiply(pView, &rCamera, &pStack[Bone]);
    } else {
      // Skinned vertices are in model space.
      *pView = rCamera;
    }
    return;
  }
  if (pStack)
    QFMatrix_Multiply(pView, &rCamera, &pStack[0]);
  else
    *pView = rCamera;
  pView->m44[3][0] = pView->m44[3][1] = pView->m44[3][2] = 0.0f;
  pView->m44[3][3] = 1.0f;
}

// Makes a billboard face the viewer by replacing the rotation and keeping the translation in
// column 3. Each axis keeps only its length, so scale survives: a first column of (0, 0, 2)
// becomes (2, 0, 0). The model's z axis turns to the view's y, and its y to the view's z.
void tWIIModel::tMesh::CalculateBillBoardMatrix(tWIIModel* pModel, msmatrix* pView) {
  if (!(pModel->GetModelFlags() & tQFModel::BILLBOARD)) return;
  float L[3];
  for (int32_t c = 0; c < 3; ++c)
    L[c] = std::sqrt(pView->m[0][c] * pView->m[0][c] + pView->m[1][c] * pView->m[1][c] + pView->m[2][c] * pView->m[2][c]);
  const float Rows[3][3] = {{L[0], 0.0f, 0.0f}, {0.0f, 0.0f, L[2]}, {0.0f, L[1], 0.0f}};
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 3; ++c) pView->m[r][c] = Rows[r][c];
}

void tWIIModel::tMesh::CalculateShadowAmbient(tWIIModel* pModel) {
  // With lighting off and the colour taken from the register, the ink sent below is what colours
  // the mesh.
  tWIILightManager::Get()->DisableLights(GX_SRC_REG);
  int32_t R, G, B;
  tQFLight::GetGlobalAmbient(R, G, B);
  // Integer weights keep the grey exact (128, 128, 128 is grey 128).
  const int32_t Grey = (30 * R + 59 * G + 11 * B) / 100;
  // A darker ambient gives more ink. Grey 128 at opacity 1 gives 0.9 * 127 = 114.3, sent as 114,
  // while grey 255 gives none.
  const float Ink = 0.9f * (static_cast<float>(255 - Grey) * pModel->GetShadowOpacityValue());
  tTEV::SendChanMatColor(GX_COLOR0A0, GXColor{ToByte(Ink), 0, 0, 255});
}

void tWIIModel::tMesh::ApplyShadowTEV() {
  tWIIMaterial* pMaterial = ConsoleMaterial(m_pMaterial);
  tTEV& rTEV = tWIIModel::LightBufferTEV();
  if (pMaterial && pMaterial->GetPass(0)) rTEV.CopyLightBufferParams(pMaterial->GetPass(0));
  rTEV.Apply(0, nullptr, nullptr, nullptr);
  // Transparent materials keep their own cull mode; opaque meshes, and those without a material,
  // are drawn from both sides.
  if (pMaterial && pMaterial->IsTransparent())
    pMaterial->ApplyCullMode();
  else
    MSScreen_SetCullMode(GX_CULL_NONE);
}

void tWIIModel::tMesh::ApplyPickingTEV() {
  tWIIModel::PickingBufferTEV().Apply(0, nullptr, nullptr, nullptr);
  if (tWIIMaterial* pMaterial = ConsoleMaterial(m_pMaterial)) pMaterial->ApplyCullMode();
}

// The top byte is red and the lowest alpha: 0x11223344 sends 0x11, 0x22, 0x33 and 0x44.
void tWIIModel::tMesh::ApplyPickingColour(uint32_t Colour) {
  tTEV::SendChanMatColor(GX_COLOR0A0, GXColor{static_cast<uint8_t>(Colour >> 24), static_cast<uint8_t>(Colour >> 16),
                                               static_cast<uint8_t>(Colour >> 8), static_cast<uint8_t>(Colour)});
}

void tWIIModel::tMesh::CalculateNormalMatrix(tWIIModel* pModel, const msmatrix* pView) const {
  if (tQFModel::Picking() || !pModel->FlagIsSet(LIGHTING)) return;
  msmatrix Normal;
  if (m_VertexFlags & (1u << SLOT_NBT)) {
    msmatrix Scale;
    QFMatrix_CreateIS(&Scale, 0.01f, 0.01f, 0.01f);
    QFMatrix_Multiply(&Normal, pView, &Scale);
  } else if (m_VertexFlags & (1u << SLOT_NRM)) {
    // Plain normals need the inverse transpose, or uneven scale would tilt them off the surface: a
    // scale of (2, 1, 1) becomes (0.5, 1, 1). The matrix starts as the identity so that it is
    // defined even if the inversion writes nothing.
    msmatrix Inverse = *QFMatrix_GetUnity();
    QFMatrix_Invert(&Inverse, pView);
    for (int32_t r = 0; r < 3; ++r)
      for (int32_t c = 0; c < 3; ++c) Normal.m[r][c] = Inverse.m[c][r];
    Normal.m[0][3] = Normal.m[1][3] = Normal.m[2][3] = 0.0f;
  } else {
    return;
  }
  GXLoadNrmMtxImm(Normal.m, GX_PNMTX0);
}

bool tWIIModel::tMesh::ReceivesShadows(const tWIIModel* pModel) {
  // Either flag set means no shadow receiving.
  return !tQFModel::Picking() &&
         !(pModel->m_ModelFlags & (tQFModel::RECEIVES_SHADOW | tQFModel::NOTSHADOWED)) &&
         !pModel->FlagIsSet(SKIN) && tQFModel::RenderShadows();
}

// Sets the colour sources and lights, then loads a shadow matrix for up to three lights. The
// result tells the material pass whether any shadow was loaded.
bool tWIIModel::tMesh::CalculateLighting(tWIIModel* pModel, const msmatrix* pWorld) const {
  const bool bPicking = tQFModel::Picking();
  // Picking ignores vertex colours, because the register then carries the colour that identifies
  // the model.
  const GXColorSrc Diffuse = (m_VertexFlags & (1u << SLOT_CLR0)) && !bPicking ? GX_SRC_VTX : GX_SRC_REG;
  const GXColorSrc Specular = (m_VertexFlags & (1u << SLOT_CLR1)) && !bPicking ? GX_SRC_VTX : GX_SRC_REG;
  if (!bPicking && pModel->FlagIsSet(LIGHTING)) {
    qfvector Centre;
    const qfvector Local = pModel->GetCentre();
    QFVector_TransformCoord(&Centre, &Local, pWorld);
    tWIILightManager::Get()->Apply(Diffuse, Specular, &Centre);
  } else {
    tWIILightManager::Get()->DisableLights(Diffuse);
  }
  if (!ReceivesShadows(pModel)) return false;
  int32_t Loaded = 0;
  for (int32_t l = 0; l < pModel->GetNumLights() && Loaded < 3; ++l) {
    tQFLight* pLight = const_cast<tQFLight*>(pModel->GetLight(l));
    // Lights passed over here or on the next line do not use up one of the three places. A light
    // without occluders counts only at the highest shadow quality.
    if (!pLight || !pLight->GetLightBuffer()) continue;
    if (pLight->GetOccluderCount() <= 0 && tWIIModel::GetShadowQuality() != SHADOW_QUALITY_HIGHEST) continue;
    msmatrix UV = *QFMatrix_GetUnity(), Shadow;
    pLight->GetShadowUVMatrix(&UV);
    // The world matrix applies first, so the loaded matrix takes model-space positions straight to
    // the light buffer's coordinates.
    QFMatrix_Multiply(&Shadow, &UV, pWorld);
    GXLoadTexMtxImm(Shadow.m, pLight->GetLightBufferTexMtx(), GX_MTX3x4);
    ++Loaded;
  }
  return Loaded > 0;
}

// Rejects what cannot be drawn before touching the hardware, then sets up arrays, matrices and
// lights, and calls the same display list once per material pass. The light-buffer and picking
// branches use their own TEV set-up, so they need just one call.
void tWIIModel::tMesh::Plot(tQFModel* pBase) {
  tWIIModel* pModel = static_cast<tWIIModel*>(pBase);
  if (tQFModel::Picking() && s_pLightBufferLight) return;
  if (!IsDrawable() || !CanDrawSkinned(pModel)) return;
  if (pModel->GetModelFlags() & tQFModel::MULTIPLEINSTANCE) {
    PlotInstances(pModel);
    return;
  }
  const msmatrix* pStack = pModel->GetMatrixStack();
  const msmatrix& rWorld = pStack ? pStack[0] : *QFMatrix_GetUnity();
  if (CanCheckFrustum(pModel) && !InFrustum(&rWorld)) return;
  tWIIMaterial* pMaterial = ConsoleMaterial(m_pMaterial);
  if (!pMaterial) {
    QFFAILF("Invalid Pointer '%s' = 0x%08X", "pMaterial", 0u);
    return;
  }
#if !ORBIAN_RELEASE_BUILD
  if (!(m_VertexFlags & ((1u << SLOT_NRM) | (1u << SLOT_NBT))))
    for (int32_t p = 0; p < pMaterial->GetNumPasses(); ++p) {
      tTEV* pPass = pMaterial->GetPass(p);
      for (int32_t g = 0; pPass && g < pPass->GetNumTexGens(); ++g)
        if (pPass->GetTexGen(g) && pPass->GetTexGen(g)->GetSrcParam() == GX_TG_NRM)
          QFFAILF("Mesh is using a material that requires normals, but none have been exported.\nRemember, specular and "
                  "reflection effects require normals!\nModel: %s\nMaterial: %s",
                  pModel->GetName(), pMaterial->GetName());
    }
#endif
  PlotSetup(pModel);
  msmatrix View;
  CalculateViewMatrix(pModel, &View);
  // Works on the finished view matrix, so it must come after the camera is applied and before the
  // matrix is loaded.
  CalculateBillBoardMatrix(pModel, &View);
  LoadPosition(View);
  if (s_pLightBufferLight) {
    CalculateShadowAmbient(pModel);
    ApplyShadowTEV();
    CallList(m_DisplayList);
    return;
  }
  QFASSERT(!pModel->FlagIsSet(SHADOW), "A shadow model drawn outside the light-buffer pass");
  MSScreen_Set3D();
  CalculateNormalMatrix(pModel, &View);
  const bool bShadows = CalculateLighting(pModel, &rWorld);
  if (tQFModel::Picking()) {
    ApplyPickingColour(pModel->GetPickingCol());
    ApplyPickingTEV();
    CallList(m_DisplayList);
    return;
  }
  const tWIIMaterialDraw Draw = pModel->MaterialDraw();
  for (int32_t p = 0; p < pMaterial->GetNumPasses(); ++p) {
    pMaterial->ApplyPass(p, static_cast<uint32_t>(GetBiasZ()), &Draw, &View, bShadows);
    CallList(m_DisplayList);
  }
}

// Draws the mesh once per instance record and pass. Set-up common to all instances is done once
// before the loops; matrices, lights and colours change inside them.
void tWIIModel::tMesh::PlotInstances(tWIIModel* pModel) {
  tWIIMaterial* pMaterial = ConsoleMaterial(m_pMaterial);
  const uint8_t* pBlock = static_cast<const uint8_t*>(pModel->GetInstancedData());
  const int8_t* pKinds = pModel->GetInstancedStreamList();
  if (!pMaterial || !pBlock || !pKinds || !CanDrawSkinned(pModel)) return;
  const bool bCheck = CanCheckFrustum(pModel);
  PlotSetup(pModel);
  msmatrix View0;
  CalculateViewMatrix(pModel, &View0);
  // -1 marks a stream the records do not have, as 0 is a valid offset.
  int32_t Offset[tQFModel::INSTANCED_MAX];
  for (int32_t& r : Offset) r = -1;
  int32_t Running = 0;
  for (int32_t k = 0; k < tQFModel::MAX_INSTANCED_STREAMS && pKinds[k] != tQFModel::INSTANCED_END; ++k) {
    const int8_t Kind = pKinds[k];
    if (Kind < 0 || Kind >= tQFModel::INSTANCED_MAX) break;
    if (Offset[Kind] >= 0)
      QFFAILF("4;Wii does not currently support multiple instancing streams of the same type (%s)", pModel->GetName());
    // Streams lie one after another in each record, so the offset is the sum of the sizes before
    // it: a colour right after a 12-byte position starts at 12. If a kind occurs twice, the later
    // offset replaces the earlier.
    Offset[Kind] = Running;
    Running += tQFModel::s_InstancedStreamSizes[Kind];
  }
  const bool bLightBuffer = s_pLightBufferLight != nullptr;
  const bool bPicking = tQFModel::Picking();
  bool bUV = Offset[tQFModel::INSTANCED_UVOFFSET] >= 0 || Offset[tQFModel::INSTANCED_UVSCALE] >= 0;
  if (bUV) {
    tTEV* pPass0 = pMaterial->GetPass(0);
    tWIIBitmap* pTexture = pPass0 && pPass0->GetNumTextures() > 0 ? pPass0->GetTexture(0) : nullptr;
    if (!pTexture) {
#if !ORBIAN_RELEASE_BUILD
      static bool s_bReported = false;
      QFDebug_Printf("Untextured model has been plotted with UV instancing streams\n");
      if (!s_bReported) QFFAIL("Untextured model has been plotted with UV instancing streams");
      s_bReported = true;
#endif
      bUV = false;
    } else {
      tQFBitmap* Bitmaps[1] = {reinterpret_cast<tQFBitmap*>(pTexture)};
      pMaterial->SetTransformUV(true, Bitmaps, 1);
    }
  }
  // Light-buffer and picking draws take one pass; only normal drawing goes through all of the
  // material's.
  int32_t Passes = 1;
  if (bLightBuffer) {
    CalculateShadowAmbient(pModel);
    ApplyShadowTEV();
  } else {
    QFASSERT(!pModel->FlagIsSet(SHADOW), "A shadow model drawn outside the light-buffer pass");
    MSScreen_Set3D();
    if (bPicking) {
      ApplyPickingColour(pModel->GetPickingCol());
      ApplyPickingTEV();
    } else {
      Passes = pMaterial->GetNumPasses();
    }
  }
  if (Offset[tQFModel::INSTANCED_POSITION] < 0 && Offset[tQFModel::INSTANCED_MATRIX] < 0)
    QFFAILF("Expected either matrix or position instancing, otherwise all instances will be on top of eachother? (%s)",
            pModel->GetName());
  const msmatrix* pStack = pModel->GetMatrixStack();
  const msmatrix& rWorld = pStack ? pStack[0] : *QFMatrix_GetUnity();
  const int32_t Stride = pModel->GetInstancedStride();
  int32_t Count = pModel->GetMaxInstances();
  // The number drawn never exceeds the number of records the block can hold.
  if (Count > pModel->GetInstanceCapacity()) Count = pModel->GetInstanceCapacity();
  for (int32_t p = 0; p < Passes; ++p) {
    for (int32_t i = 0; i < Count; ++i) {
      // Every stream of a culled instance is passed over with it.
      const uint8_t* pRecord = pBlock + static_cast<int64_t>(i) * Stride;
      msmatrix M = *QFMatrix_GetUnity();
      if (Offset[tQFModel::INSTANCED_POSITION] >= 0) {
        float T[3];
        std::memcpy(T, pRecord + Offset[tQFModel::INSTANCED_POSITION], sizeof(T));
        // Column 3 holds the translation. If records have both a position and a matrix, the
        // position is used and the matrix ignored.
        M.m[0][3] = T[0], M.m[1][3] = T[1], M.m[2][3] = T[2];
      } else if (Offset[tQFModel::INSTANCED_MATRIX] >= 0) {
        std::memcpy(&M, pRecord + Offset[tQFModel::INSTANCED_MATRIX], sizeof(M));
      }
      msmatrix World;
      // The instance's matrix applies first and the model's second, so instances are placed
      // relative to the model. The view matrix below is combined in the same order.
      QFMatrix_Multiply(&World, &rWorld, &M);
      if (bCheck && !InFrustum(&World)) continue;
      msmatrix View;
      QFMatrix_Multiply(&View, &View0, &M);
      CalculateBillBoardMatrix(pModel, &View);
      LoadPosition(View);
      bool bShadows = false;
      if (!bLightBuffer) {
        CalculateNormalMatrix(pModel, &View);
        bShadows = CalculateLighting(pModel, &World);
      }
      if (!bPicking && !bLightBuffer) {
        if (bUV) {
          // Offset 0 and scale 1 leave the texture where it is, so a record may supply just one of
          // the two streams.
          float UV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
          if (Offset[tQFModel::INSTANCED_UVOFFSET] >= 0)
            std::memcpy(UV, pRecord + Offset[tQFModel::INSTANCED_UVOFFSET], 2 * sizeof(float));
          if (Offset[tQFModel::INSTANCED_UVSCALE] >= 0)
            std::memcpy(UV + 2, pRecord + Offset[tQFModel::INSTANCED_UVSCALE], 2 * sizeof(float));
          pMaterial->SetTransformUVParam(0, UV[0], UV[1], UV[2], UV[3], nullptr);
        }
        const tWIIMaterialDraw Draw = pModel->MaterialDraw();
        pMaterial->ApplyPass(p, static_cast<uint32_t>(GetBiasZ()), &Draw, &View, bShadows);
        if (Offset[tQFModel::INSTANCED_COLOUR] >= 0) {
          // The instance block holds each colour as a word, red in its top byte.
          uint32_t Word;
          std::memcpy(&Word, pRecord + Offset[tQFModel::INSTANCED_COLOUR], sizeof(Word));
          const uint32_t Diffuse = pMaterial->GetDiffuseColour(pMaterial->GetPass(p), &Draw, false);
          uint8_t Out[4];
          for (int32_t c = 0; c < 4; ++c) {
            const int32_t Shift = 24 - 8 * c;
            // Each channel is multiplied as a fraction of 255: 200 with 128 gives 25600 / 255 =
            // 100, and 255 leaves the material's value unchanged.
            Out[c] = static_cast<uint8_t>(((Diffuse >> Shift) & 0xFFu) * ((Word >> Shift) & 0xFFu) / 255u);
          }
          // Sent after ApplyPass, so the tinted colour is the one in the register when the list is
          // called.
          tTEV::SendChanMatColor(GX_COLOR0A0, GXColor{Out[0], Out[1], Out[2], Out[3]});
        }
      } else if (bPicking && Offset[tQFModel::INSTANCED_PICKINGCOL] >= 0) {
        // Records without this stream keep the model's picking colour, which was sent before the
        // loops.
        uint32_t Colour;
        std::memcpy(&Colour, pRecord + Offset[tQFModel::INSTANCED_PICKINGCOL], sizeof(Colour));
        ApplyPickingColour(Colour);
      }
      CallList(m_DisplayList);
    }
  }
}

void tWIIModel::tMesh::SetShadow() { SetSortBin(BIN_SHADOW); }

void tWIIModel::tMesh::ChangeMaterial(tQFMaterial* pMaterial) {
  // The new reference is taken first: changing to the material the mesh
  // holds must not destroy it.
  SetCountedMaterial(pMaterial);
  // The sort bin has to follow the material, or a mesh made transparent would still be sorted with
  // the opaque ones. No material counts as opaque, as in Load.
  SetSortBin(pMaterial && pMaterial->IsTransparent() ? BIN_TRANSPARENT : BIN_OPAQUE);
}
