// Materials and shader scripts may give pipeline set-ups and lights any
// value: random sequences of set-up and light-manager operations with
// arbitrary enumerations, indices and floats (NaN and infinities included),
// applied to the recording back end.  Nothing may crash or leave its arrays.
#include <cstdint>
#include <cstring>

#include "QF3D/TEV.h"
#include "QF3D/WIILightManager.h"
#include "QFCamera/QFCamera.h"
#include "QFDebug/QFDebug.h"
#include "QFLight/QFLight.h"
#include "QFMaterial/WIIMaterial.h"
#include "Support/Fakes/FakeGraphicsNeighbours.h"
#include "Support/FuzzInput.h"
#include "Support/GXTestSupport.h"
#include "Support/TestModels.h"

namespace {

// Every report is an expected outcome here; the report must simply return.
void QuietHook(const char*, int32_t, const char*, const char*, int32_t*, tAssertLevel) {}

// Mostly small values (valid enumerations), sometimes anything.
uint32_t E(FuzzInput& in) {
  // Bytes 0 to 199 fold to 0..39, so 85 gives 5; from 200 up, a full 32-bit value is read instead.
  // Small numbers let set-ups get past the setters and interact, while the rest reach values no
  // enumeration has.
  const uint8_t b = in.U8();
  return b < 200 ? b % 40 : in.U32();
}
// Indices: mostly in or near range, sometimes anything.
int32_t I(FuzzInput& in) {
  // The folded range is -2..17: byte 0 gives -2, byte 22 gives 0 and byte 19 gives 17, so both
  // ends of a short array are overstepped often. Bytes from 240 up pass any 32-bit pattern, large
  // negatives included.
  const uint8_t b = in.U8();
  return b < 240 ? static_cast<int32_t>(b % 20) - 2 : static_cast<int32_t>(in.U32());
}
// Floats: mostly tame, sometimes NaN, infinities or any bit pattern.
float F(FuzzInput& in) {
  // The remainder picks the class: three of eight give the special values, one a raw float from
  // the input, and the other four a sixteenth-step number from -8 to 7.9375, so a second byte of
  // 24 becomes 1.5.
  const uint8_t b = in.U8();
  switch (b % 8) {
    case 0:
      return __builtin_nanf("");
    case 1:
      return __builtin_inff();
    case 2:
      return -__builtin_inff();
    case 3:
      return in.F();
    default:
      return static_cast<float>(static_cast<int8_t>(in.U8())) / 16.0f;
  }
}
// Braces evaluate their initialisers left to right, so the four bytes fill the colour's members in
// input order.
GXColor C(FuzzInput& in) { return GXColor{in.U8(), in.U8(), in.U8(), in.U8()}; }

// Casts without a range check on purpose: a number outside the enumerators has to reach the setter
// unchanged.
template <typename T>
T As(uint32_t v) {
  return static_cast<T>(v);
}

// Everything one input works on, built anew for each run. The bitmap and model pointers start
// unset and must be filled before the first operation; the struct deletes neither.
struct tWorld {
  tTEV m_Tev[3];
  tQFLight m_Lights[6];
  tWIIBitmap* m_pBitmaps[2];
  tWIIModel m_Plain[2];     // no matrix stack, no bounds
  // Each entry points either into m_Plain or at a test model that outlives the run, so both
  // entries may name the same model.
  tWIIModel* m_Models[2];   // these, or real models
  tWIIMaterial m_Materials[2]{tWIIMaterial("m0"), tWIIMaterial("m1")};
  msmatrix m_ModelView;
};

// Changes one stage by one random setter. Callers hand over the result of AddStage or GetStage
// directly, so null is expected; it returns before reading, and the next byte then starts the next
// operation.
void StageOp(FuzzInput& in, tTEV::tStage* p) {
  if (!p) return;
  switch (in.U8() % 10) {
    case 0: p->SetTevOp(As<GXTevMode>(E(in))); break;
    case 1: p->SetTevColorIn(As<GXTevColorArg>(E(in)), As<GXTevColorArg>(E(in)), As<GXTevColorArg>(E(in)), As<GXTevColorArg>(E(in))); break;
    case 2: p->SetTevAlphaIn(As<GXTevAlphaArg>(E(in)), As<GXTevAlphaArg>(E(in)), As<GXTevAlphaArg>(E(in)), As<GXTevAlphaArg>(E(in))); break;
    case 3: p->SetTevColorOp(As<GXTevOp>(E(in)), As<GXTevBias>(E(in)), As<GXTevScale>(E(in)), in.U8(), As<GXTevRegID>(E(in))); break;
    case 4: p->SetTevAlphaOp(As<GXTevOp>(E(in)), As<GXTevBias>(E(in)), As<GXTevScale>(E(in)), in.U8(), As<GXTevRegID>(E(in))); break;
    case 5: p->SetTevOrder(As<GXTexCoordID>(E(in)), As<GXTexMapID>(E(in)), As<GXChannelID>(E(in))); break;
    case 6: p->SetTevKColorSel(As<GXTevKColorSel>(E(in))); p->SetTevKAlphaSel(As<GXTevKAlphaSel>(E(in))); break;
    case 7: p->SetColorSwapTableID(As<GXTevSwapSel>(E(in))); p->SetTextureSwapTableID(As<GXTevSwapSel>(E(in))); break;
    case 8: p->SetTexCoordID(As<GXTexCoordID>(E(in))); break;
    default: p->Reset(); break;
  }
}

// Runs one operation on t, chosen by a byte modulo 30: 0 to 28 have their own case and 29 falls to
// the default. The other pipelines in w serve only as a copy source.
void TevOp(FuzzInput& in, tWorld& w, tTEV& t) {
  switch (in.U8() % 30) {
    case 0: t.Reset(in.U8() & 1); break;
    case 1: StageOp(in, t.AddStage()); break;
    case 2: StageOp(in, t.GetStage(I(in))); break;
    case 3: t.AddTexture(in.U8() & 1 ? w.m_pBitmaps[in.U8() & 1] : nullptr); break;
    // The first byte's low bit decides between a bitmap and null; only for a bitmap is another
    // byte read to pick which of the two.
    case 4: t.SetTexture(I(in), in.U8() & 1 ? w.m_pBitmaps[in.U8() & 1] : nullptr); break;
    case 5: t.AddTexCoordGen(As<GXTexGenType>(E(in)), As<GXTexGenSrc>(E(in)), E(in), in.U8(), E(in)); break;
    case 6:
      if (tTEV::tTexGen* g = t.GetTexGen(I(in))) g->SetParams(As<GXTexGenType>(E(in)), As<GXTexGenSrc>(E(in)), E(in), in.U8(), E(in));
      break;
    case 7: t.AddSwapTable(As<GXTevColorChan>(E(in)), As<GXTevColorChan>(E(in)), As<GXTevColorChan>(E(in)), As<GXTevColorChan>(E(in))); break;
    case 8:
      if (tTEV::tSwapTable* s = t.GetSwapTable(I(in))) s->SetParams(As<GXTevColorChan>(E(in)), As<GXTevColorChan>(E(in)), As<GXTevColorChan>(E(in)), As<GXTevColorChan>(E(in)));
      break;
    case 9:
      // An odd byte adds a stage, an even one fetches by an index that may be out of range. On
      // null the parameters are not read.
      if (tTEV::tIndirectStage* s = in.U8() & 1 ? t.AddIndirectStage() : t.GetIndirectStage(I(in))) {
        s->SetIndTexOrder(As<GXTexCoordID>(E(in)), As<GXTexMapID>(E(in)));
        s->SetIndTexCoordScale(As<GXIndTexScale>(E(in)), As<GXIndTexScale>(E(in)));
        s->SetTevIndirect(As<GXTevStageID>(E(in)), As<GXIndTexFormat>(E(in)), As<GXIndTexBiasSel>(E(in)), As<GXIndTexMtxID>(E(in)), As<GXIndTexWrap>(E(in)), As<GXIndTexWrap>(E(in)), in.U8(), in.U8(), As<GXIndTexAlphaSel>(E(in)));
      }
      break;
    case 10:
      if (tTEV::tIndirectMatrix* m = in.U8() & 1 ? t.AddIndirectMatrix() : t.GetIndirectMatrix(I(in))) {
        const float M[2][3] = {{F(in), F(in), F(in)}, {F(in), F(in), F(in)}};
        m->SetParams(M, static_cast<int8_t>(in.U8()));
      }
      break;
    case 11: {
      GXTevKColorSel c;
      GXTevKAlphaSel a;
      // Either selector output may be null, so the call is tried with both, one or neither. The
      // values written to c and a are dropped.
      t.AddKonstant8(in.U8(), in.U8() & 1 ? &c : nullptr, in.U8() & 1 ? &a : nullptr);
      break;
    }
    case 12: {
      GXTevKColorSel c;
      t.AddKonstant24(C(in), &c);
      break;
    }
    case 13: {
      GXTevKColorSel c;
      GXTevKAlphaSel a;
      t.AddKonstant32(C(in), &c, &a, in.U8() & 1);
      break;
    }
    case 14: t.SetKonstant32(C(in), As<GXTevKColorSel>(E(in))); break;
    case 15: t.SetKonstantColour8(in.U8(), As<GXTevKColorSel>(E(in))); break;
    case 16: t.ClearKonstants(); break;
    case 17: {
      // The blend is held to 0..11, but the stage is passed on without a null check, unlike in
      // StageOp.
      const tQFMaterial::tEffect::tMaterialBlend Blend{As<tQFMaterial::tEffect::tBlend>(E(in) % 12), F(in)};
      t.SetBlendSettings(t.GetStage(I(in)), &Blend, As<GXTevColorArg>(E(in)), As<GXTevColorArg>(E(in)), As<GXTevColorArg>(E(in)), As<GXTevRegID>(E(in)));
      break;
    }
    case 18: t.SortTexCoordGens(); break;
    // The source is any of the three pipelines, t itself included, so copying onto itself is
    // covered.
    case 19: t.CopyLightBufferParams(&w.m_Tev[in.U8() % 3]); break;
    case 20: t.SetBlendMode(As<GXBlendMode>(E(in)), As<GXBlendFactor>(E(in)), As<GXBlendFactor>(E(in)), As<GXLogicOp>(E(in))); break;
    case 21: t.SetZMode(in.U8(), As<GXCompare>(E(in)), in.U8()); break;
    case 22: t.SetAlphaCompare(As<GXCompare>(E(in)), in.U8(), As<GXAlphaOp>(E(in)), As<GXCompare>(E(in)), in.U8()); break;
    case 23: t.SetDstAlpha(in.U8(), in.U8()); t.SetColourUpdate(in.U8()); t.SetAlphaUpdate(in.U8()); break;
    // GX numbers its matrices in steps of three, one per row, hence the factor: 10 becomes 30,
    // which is GX_TEXMTX0.
    case 24: t.SetSpecularShader(in.U8() & 1 ? GX_IDENTITY : E(in) * 3); break;
    case 25: t.SetReflectionShader(in.U8() & 1 ? GX_IDENTITY : E(in) * 3); break;
    case 26: {
      // One byte holds all the optional arguments: bits 0, 2 and 4 say whether model, material and
      // matrix are given, bits 1 and 3 which model and material. For example, 13 passes model 0,
      // material 1 and no matrix.
      const uint8_t Which = in.U8();
      t.Apply(in.U8() & 1 ? in.U32() : 0, Which & 1 ? w.m_Models[(Which >> 1) & 1] : nullptr,
              Which & 4 ? &w.m_Materials[(Which >> 3) & 1] : nullptr, Which & 16 ? &w.m_ModelView : nullptr);
      break;
    }
    case 27: tTEV::SetDirty(); break;
    case 28: t.SetupSpecularShader(w.m_Models[in.U8() & 1], &w.m_Materials[in.U8() & 1]); break;
    default: {
      // Assigns over a fresh set-up and applies the copy with default arguments; the copy is
      // destroyed at the end of the case while t lives on.
      tTEV Copy;
      Copy = t;
      Copy.Apply();
      break;
    }
  }
}

// Works on the one shared light manager, so its state builds up across operations. A light is
// picked before the operation, which costs a byte even where no light is used; the same light may
// be added repeatedly.
void LightOp(FuzzInput& in, tWorld& w) {
  tWIILightManager* pLM = tWIILightManager::Get();
  tQFLight& l = w.m_Lights[in.U8() % 6];
  switch (in.U8() % 12) {
    case 0: pLM->Reset(); break;
    case 1: pLM->AddLight(&l); break;
    case 2: {
      const qfvector Pos(F(in), F(in), F(in));
      pLM->Apply(As<GXColorSrc>(E(in)), As<GXColorSrc>(E(in)), in.U8() & 1 ? &Pos : nullptr);
      break;
    }
    case 3: pLM->DisableLights(As<GXColorSrc>(E(in))); break;
    case 4: tQFLight::SetGlobalAmbient(in.U32()); tQFLight::SetGlobalMultiplier(F(in)); break;
    case 5: l.SetType(As<tQFLight::tLightType>(E(in) % 5)); break;
    case 6: l.SetPosition(F(in), F(in), F(in)); l.SetDirection(F(in), F(in), F(in)); break;
    case 7: l.SetDiffuse(F(in), F(in), F(in)); l.SetSpecular(F(in), F(in), F(in)); break;
    case 8: l.SetConstantAttenuation(F(in)); l.SetLinearAttenuation(F(in)); l.SetQuadraticAttenuation(F(in)); break;
    case 9: l.SetSpotCutOff(static_cast<int32_t>(in.U32())); break;
    case 10: tWIILightManager::SetDirty(); break;
    default: {
      msmatrix View;
      for (int i = 0; i < 16; ++i) View[i] = F(in);
      // This camera is shared and outlives the input, which is why each run begins by putting the
      // unit matrix back.
      QFCamera_GetCurrent()->MSCamera.ViewMatrix = View;
      break;
    }
  }
}

}  // namespace

// Decodes one input into a world and a sequence of operations. Pipeline, light and camera state is
// shared between runs, so it is reset first; otherwise a result could depend on earlier inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartRecordingGXOnce();
  QFDebug_SetReportHook(QuietHook);
  FakeGraphics_Reset();
  QFCamera_GetCurrent()->MSCamera.ViewMatrix = *QFMatrix_GetUnity();
  tTEV::SetDirty();
  tWIILightManager::Get()->Reset();

  FuzzInput in{data, size};
  tWorld w;
  w.m_pBitmaps[0] = FakeGraphics_NewBitmap("a", nullptr);
  w.m_pBitmaps[1] = FakeGraphics_NewBitmap("b", nullptr);
  // Indices 0, 5, 10 and 15 are the diagonal, so this is the identity.
  for (int i = 0; i < 16; ++i) w.m_ModelView[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  // Real models written by mdlpack, one without bounds and one with; each
  // input places them anywhere (NaN and infinities included).
  static TestModel s_Bare;
  static const qfvector s_Centre(0.0f, 0.0f, 1.0f);
  // Both test models are static and keep the matrix and flags of earlier inputs until the loop
  // below overwrites them.
  static TestModel s_Bounded(&s_Centre);
  for (int i = 0; i < 2; ++i) {
    const uint8_t Kind = in.U8() % 3;
    tWIIModel* pModel = Kind == 0 ? &w.m_Plain[i] : Kind == 1 ? s_Bare.Get() : s_Bounded.Get();
    // Falls back to the plain model when a test model is not available, so m_Models never holds
    // null.
    if (!pModel) pModel = &w.m_Plain[i];
    // Plain models have no stack and read no floats here.
    if (msmatrix* pStack = pModel->GetMatrixStack())
      for (int k = 0; k < 16; ++k) (*pStack)[k] = F(in);
    w.m_Models[i] = pModel;
    pModel->ModifyFlags(0xFFFFFFFFu, in.U32());
    w.m_Materials[i].SetFlags(in.U32());
    w.m_Materials[i].SetSpecular(in.U32());
    w.m_Materials[i].SetShininess(F(in));
  }

  int Ops = 0;
  // The cap of 300 operations bounds the time a long input can take.
  while (in.More() && Ops++ < 300) {
    const uint8_t Kind = in.U8();
    // About four in five operations go to a pipeline, and the same byte picks it: 199 selects
    // m_Tev[1].
    if (Kind < 200)
      TevOp(in, w, w.m_Tev[Kind % 3]);
    else
      LightOp(in, w);
  }
  // The shutdown and resets run while w still exists, so the lights and bitmaps handed out are
  // alive until then.
  tTEV::Shutdown();
  tWIILightManager::Get()->Reset();
  FakeGraphics_Reset();
  // Empties the recording so that drawing from this input is not carried into the next.
  if (HostGXRecording* r = HostGXGetRecording()) r->Clear();
  return 0;
}
