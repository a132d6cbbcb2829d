// The pixel-pipeline set-up's material set-ups: the stage of a material
// blend, the light-buffer copy of a set-up and the specular and reflection
// matrices.
#include "QF3D/TEV.h"

#include <cmath>
#include <cstring>

#include "QF3D/WIILightManager.h"
#include "QF3DInternal.h"
#include "QFCamera/QFCamera.h"
#include "QFDebug/QFDebug.h"
#include "QFDebug/QFDebugPointer.h"
#include "QFLight/QFLight.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFModel/WIIModel.h"

namespace {

void ZeroMtx(Mtx m) { std::memset(m, 0, sizeof(Mtx)); }

}  // namespace

// ---------------------------------------------------------------------------
// Material helpers
// ---------------------------------------------------------------------------
bool tTEV::SetBlendSettings(tStage* pStage, const tQFMaterial::tEffect::tMaterialBlend* pBlend, GXTevColorArg PrevC,
                            GXTevColorArg TexC, GXTevColorArg TexA, GXTevRegID OutputReg) {
  QFASSERT_POINTER(pStage);
  QFASSERT_POINTER(pBlend);
  if (!QFDebug_IsValidPointer(pStage) || !QFDebug_IsValidPointer(pBlend)) return false;
  const GXTevAlphaArg TexAlpha = m_NumTextures > 0 ? GX_CA_TEXA : GX_CA_RASA;
  // A stage computes d + (1 - c) * a + c * b, or d minus that mix for GX_TEV_SUB. With c zero the
  // default colour is TexC alone; the default alpha is the previous alpha times TexAlpha.
  GXTevColorArg Colour[4] = {TexC, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO};
  GXTevAlphaArg Alpha[4] = {GX_CA_ZERO, GX_CA_APREV, TexAlpha, GX_CA_ZERO};
  GXTevOp ColourOp = GX_TEV_ADD;
  switch (pBlend->m_BlendType) {
    case tQFMaterial::tEffect::BLEND_NONE:
      // Only d is left, so the previous alpha passes through, while the colour is replaced by
      // TexC.
      Alpha[0] = Alpha[1] = Alpha[2] = GX_CA_ZERO;
      Alpha[3] = GX_CA_APREV;
      break;
    case tQFMaterial::tEffect::BLEND_ADDITIVE:
      Colour[3] = PrevC;
      break;
    case tQFMaterial::tEffect::BLEND_SUBTRACTIVE:
      Colour[3] = PrevC;
      // Gives PrevC - TexC; the clamp set below stops it at zero.
      ColourOp = GX_TEV_SUB;
      break;
    case tQFMaterial::tEffect::BLEND_AVERAGED:
      if (TexC == GX_CC_RASC) break;  // RASC, ZERO, ZERO, ZERO with the default alpha
      // Gives PrevC * (1 - TexA) + TexC * TexA: the texture's alpha sets the mix for each pixel,
      // and the previous alpha is kept.
      Colour[0] = PrevC;
      Colour[1] = TexC;
      Colour[2] = TexA;
      Alpha[0] = GX_CA_APREV;
      Alpha[1] = Alpha[2] = GX_CA_ZERO;
      break;
    case tQFMaterial::tEffect::BLEND_BLENDED: {
      // The blend value as a level of 256 steps.
      const uint8_t Level = QF3D_ClampToByte(pBlend->m_BlendValue * 256.0f);
      // The three values with a built-in input need no konstant: 0.5 * 256 is 0x80 and becomes
      // GX_CC_HALF. A blend value of 0.25 gives 0x40, for which AddKonstant8 returns the fixed
      // 2/8.
      GXTevColorArg Weight = GX_CC_KONST;
      if (Level == 0) {
        Weight = GX_CC_ZERO;
      } else if (Level == 0x80) {
        Weight = GX_CC_HALF;
      } else if (Level == 0xFF) {
        Weight = GX_CC_ONE;
      } else {
        GXTevKColorSel Sel;
        // Fails when the level needs a new register and none is left. The stage has not been
        // touched at that point.
        if (!AddKonstant8(Level, &Sel, nullptr)) return false;
        pStage->SetTevKColorSel(Sel);
      }
      Colour[0] = PrevC;
      Colour[1] = TexC;
      Colour[2] = Weight;
      break;
    }
    case tQFMaterial::tEffect::BLEND_LIGHTMAP:
      Colour[0] = GX_CC_ZERO;
      // With a and d zero the result is the product PrevC * TexC.
      Colour[1] = PrevC;
      Colour[2] = TexC;
      break;
    case tQFMaterial::tEffect::BLEND_MODULATEADD:
      // Gives TexC + PrevC * TexA.
      Colour[0] = GX_CC_ZERO;
      Colour[1] = PrevC;
      Colour[2] = TexA;
      Colour[3] = TexC;
      break;
    default:
      return false;
  }
  pStage->SetTevColorIn(Colour[0], Colour[1], Colour[2], Colour[3]);
  pStage->SetTevAlphaIn(Alpha[0], Alpha[1], Alpha[2], Alpha[3]);
  pStage->SetTevColorOp(ColourOp, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, OutputReg);
  pStage->SetTevAlphaOp(GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, OutputReg);
  return true;
}

void tTEV::CopyLightBufferParams(const tTEV* pSrc) {
  QFASSERT_POINTER(pSrc);
  if (!QFDebug_IsValidPointer(pSrc)) return;
  m_bModified = true;

  m_bAlphaTest = pSrc->m_bAlphaTest;
  m_AlphaTest_Comp0 = pSrc->m_AlphaTest_Comp0;
  m_AlphaTest_Ref0 = pSrc->m_AlphaTest_Ref0;
  m_AlphaTest_Op = pSrc->m_AlphaTest_Op;
  m_AlphaTest_Comp1 = pSrc->m_AlphaTest_Comp1;
  m_AlphaTest_Ref1 = pSrc->m_AlphaTest_Ref1;

  // The stage that samples texture map 0, else the first.
  const tStage* pSrcStage = &pSrc->m_Stages[0];
  if (pSrc->m_NumTextures > 0)
    for (int32_t i = 0; i < pSrc->m_NumStages; ++i)
      if (pSrc->m_Stages[i].m_TexMap == GX_TEXMAP0) {
        pSrcStage = &pSrc->m_Stages[i];
        break;
      }
  // Its generator; a coordinate from a shader script may name one the
  // source does not have.
  const tTexGen* pSrcGen = nullptr;
  const uint32_t Coord = pSrcStage->m_TexCoord;
  if (pSrc->m_NumStages > 0 && Coord != GX_TEXCOORD_NULL && Coord < static_cast<uint32_t>(pSrc->m_NumTexGens))
    pSrcGen = &pSrc->m_TexGens[Coord];

  bool bTexture = false, bGenerator = false;
  m_NumTextures = 0;
  m_NumTexGens = 0;
  // No texture matrix is copied here, so only a generator that uses the identity can be taken
  // over. With another matrix the copy ends up with no texture and no generator.
  if (pSrcGen && pSrcGen->m_MtxID == GX_IDENTITY) {
    if (pSrc->m_NumTextures > 0) {
      m_pTextures[0] = pSrc->m_pTextures[0];
      m_NumTextures = 1;
      bTexture = true;
    }
    m_TexGens[0] = *pSrcGen;
    m_NumTexGens = 1;
    bGenerator = true;
  }

  QFASSERT(pSrc->m_NumStages > 0, "Expected source TEV to have some stages!");
  tStage& Stage = m_Stages[0];
  Stage = *pSrcStage;
  Stage.m_StageID = GX_TEVSTAGE0;
  m_NumStages = 1;
  // The generator has moved to slot 0 and the stage must follow: one that read coordinate 2 now
  // reads coordinate 0.
  if (bGenerator) Stage.m_TexCoord = GX_TEXCOORD0;
  // Input c is the weight between a and b. The texture's alpha takes that place here, and without
  // a texture the zero selects a.
  Stage.m_ColorIn.c = bTexture ? GX_CC_TEXA : GX_CC_ZERO;
  Stage.m_AlphaIn.c = bTexture ? GX_CA_TEXA : GX_CA_ZERO;
  // As the only stage it has no previous result to read, so such inputs take the rasterised colour
  // or alpha instead.
  for (uint8_t* p : {&Stage.m_ColorIn.a, &Stage.m_ColorIn.b, &Stage.m_ColorIn.c, &Stage.m_ColorIn.d})
    if (*p == GX_CC_CPREV) *p = GX_CC_RASC;
  for (uint8_t* p : {&Stage.m_AlphaIn.a, &Stage.m_AlphaIn.b, &Stage.m_AlphaIn.c, &Stage.m_AlphaIn.d})
    if (*p == GX_CA_APREV) *p = GX_CA_RASA;
}

// Builds the matrix that turns model-space normals into coordinates of a highlight texture.
// Normals go to view space and are rotated so that one along the half-way vector lands on the view
// axis; they are then scaled by shininess and shifted so that this axis meets the texture's
// centre.
void tTEV::SetupSpecularShader(tWIIModel* pModel, tWIIMaterial* pMaterial) const {
  QFASSERT_POINTER(pModel);
  QFASSERT_POINTER(pMaterial);
  if (!QFDebug_IsValidPointer(pModel) || !QFDebug_IsValidPointer(pMaterial)) return;

  // Without a light, or with the light behind the surface, the matrix is
  // zero: every normal looks up the texture's corner, which holds no
  // highlight.
  Mtx Result;
  ZeroMtx(Result);
  // Only the upper 24 bits count: a specular value with nothing but its low byte set asks for no
  // light.
  const tQFLight* pLight =
      (pMaterial->GetSpecular() & 0xFFFFFF00u) ? tWIILightManager::Get()->GetFirstSpecularLight() : nullptr;
  if (pLight) {
    const msmatrix& View = QFCamera_GetCurrent()->MSCamera.ViewMatrix;
    Mtx Model;
    const msmatrix* pStack = pModel->GetMatrixStack();
    if (pStack)
      PSMTXCopy(pStack->m, Model);
    else
      PSMTXIdentity(Model);

    Vec Light = {0.0f, 0.0f, 0.0f};
    bool bHaveVector = true;
    if (pLight->GetLightType() == tQFLight::POSITION) {
      const tQFModel::tBounds* pBound = pModel->GetBound();
      Vec Centre = {0.0f, 0.0f, 0.0f};
      if (pBound) {
        const qfvector& C = pBound->GetCentre();
        Centre = Vec{C.X, C.Y, C.Z};
      }
      PSMTXMultVec(Model, &Centre, &Centre);
      qfvector Pos;
      pLight->GetPosition(&Pos);
      const Vec LightPos = {Pos.X, Pos.Y, Pos.Z};
      // The vector runs from the light to the model, the same sense as the direction used in the
      // other branch.
      PSVECSubtract(&Centre, &LightPos, &Light);
      // A light at the bound centre gives no direction to light from.
      if (PSVECSquareMag(&Light) > 1e-5f)
        PSVECNormalize(&Light, &Light);
      else
        bHaveVector = false;
    } else {
      qfvector Dir;
      pLight->GetDirection(&Dir);
      Light = Vec{Dir.X, Dir.Y, Dir.Z};
    }

    if (bHaveVector) {
      // The SR form leaves out the translation, which must not affect a direction.
      PSMTXMultVecSR(View.m, &Light, &Light);
      const Vec ViewVec = {0.0f, 0.0f, -1.0f};
      const float d = PSVECDotProduct(&Light, &ViewVec);
      // Near -1 the light travels straight towards the viewer. The two vectors then almost cancel
      // and have no usable half-way vector.
      if (d > -0.999f) {
        Vec Half;
        C_VECHalfAngle(&Light, &ViewVec, &Half);
        // C_VECHalfAngle gives a vector that points away from the surface. Negated, it runs the
        // same way as ViewVec, so a light 60 degrees off the view axis leads to a rotation of 30
        // degrees.
        PSVECScale(&Half, &Half, -1.0f);
        Mtx ModelView, Normal;
        PSMTXConcat(View.m, Model, ModelView);
        // Gives the matrix defined contents if ModelView has no inverse and PSMTXInvXpose writes
        // nothing.
        ZeroMtx(Normal);
        PSMTXInvXpose(ModelView, Normal);
        Mtx Rotation;
        // Half and ViewVec nearly coincide here, so their cross product would be too short to
        // serve as an axis.
        if (d >= 0.999f) {
          PSMTXIdentity(Rotation);
        } else {
          Vec Axis;
          PSVECCrossProduct(&Half, &ViewVec, &Axis);
          float Cos = PSVECDotProduct(&ViewVec, &Half);
          // Rounding can push the product slightly past 1, where acos returns NaN.
          Cos = Cos < -1.0f ? -1.0f : (Cos > 1.0f ? 1.0f : Cos);
          PSMTXRotAxisRad(Rotation, &Axis, std::acos(Cos));
        }
        // A shininess of 0 gives 0.5, which with the shift below maps -1..1 onto 0..1. A shininess
        // of 1 gives 7.5: normals leave the texture much sooner and the highlight shrinks.
        const float Scale = 7.0f * pMaterial->GetShininess() + 0.5f;
        Mtx ScaleMtx;
        PSMTXScale(ScaleMtx, Scale, Scale, 1.0f);
        // The right-hand matrix acts first, so the order is normal matrix, rotation, scale and
        // then shift. Scaling after the shift would move the highlight off the centre.
        PSMTXConcat(Rotation, Normal, Result);
        PSMTXConcat(ScaleMtx, Result, Result);
        PSMTXTransApply(Result, Result, 0.5f, 0.5f, 0.0f);
      }
    }
  }
  // Loading into the identity slot would change every generator that relies
  // on it.
  if (m_SpecularMatrixID == GX_IDENTITY) {
    QFFAILL(ASSERT_LIFE, "Invalid Specular Matrix ID");
    return;
  }
  // A zero matrix is loaded too, so that no highlight remains from the model drawn before.
  GXLoadTexMtxImm(Result, m_SpecularMatrixID, GX_MTX2x4);
}

// Uses two steps: the reflection matrix takes normals to view space, and the post-transform matrix
// maps the result to the texture. The second is loaded even when the first cannot be.
void tTEV::SetupReflectionShader(const msmatrix* pModelView) const {
  QFASSERT_POINTER(pModelView);
  if (m_ReflectionMatrixID == GX_IDENTITY) {
    QFFAILL(ASSERT_LIFE, "Invalid Reflection Matrix ID");
  } else if (QFDebug_IsValidPointer(pModelView)) {
    Mtx Normal;
    ZeroMtx(Normal);
    PSMTXInvXpose(pModelView->m, Normal);
    GXLoadTexMtxImm(Normal, m_ReflectionMatrixID, GX_MTX3x4);
  }
  // From view-space normals (-1..1) to texture coordinates (0..1), t down.
  Mtx Post;
  // A normal (0, 0, 1) facing the viewer maps to the centre (0.5, 0.5), and (0, 1, 0) to (0.5, 0).
  // Scaling z by zero and adding 1 holds the third coordinate at 1, so dividing by it changes
  // nothing.
  PSMTXScale(Post, 0.5f, -0.5f, 0.0f);
  PSMTXTransApply(Post, Post, 0.5f, 0.5f, 1.0f);
  GXLoadTexMtxImm(Post, GX_PTTEXMTX0, GX_MTX3x4);
}
