// Passes built when a material finishes loading, and what applying and
// changing them sends to the graphics layer.
#include <cmath>
#include <limits>
#include <new>

#include "MaterialFixture.h"
#include "QFLight/QFLight.h"
#include "QFLight/WIILight.h"
#include "QFScreen/QFScreen.h"
#include "QFModel/WIIModel.h"
#include "Support/TestBitmaps.h"
#include "XQMem/XQMem.h"

namespace {

// Gives a console light the screen's light buffer Index, as a shadow pass
// over a small box does, and Occluders counted this frame.
void GiveLightBuffer(tWIILight& rLight, int32_t Index, int32_t Occluders) {
  // The screen's light buffers are made on first use and then shared by the tests that follow.
  if (!QFScreen_GetLightBuffer(Index)) QFScreen_CreateLightBuffers();
  const tQFScene_Extents Box{qfvector(-10.0f, -10.0f, -10.0f), qfvector(10.0f, 10.0f, 10.0f)};
  // One begin and end pair is enough to tie the light to the buffer; nothing is drawn in between.
  rLight.BeginShadowRendering(Index, &Box, 32.0f, 15000.0f);
  rLight.EndShadowRendering();
  // Cleared after the shadow pass, so that the count ends up as exactly Occluders, including zero.
  rLight.ClearOccluderCount();
  for (int32_t i = 0; i < Occluders; ++i) rLight.IncOccluderCount();
}

}  // namespace

namespace {

TestEffect Effect(const char* pShader, std::vector<std::string> Maps, std::vector<std::pair<int32_t, float>> Blends = {}) {
  return TestEffect{pShader, std::move(Maps), std::move(Blends)};
}

const int32_t kBlendNone = tQFMaterial::tEffect::BLEND_NONE;
const int32_t kBlendAdditive = tQFMaterial::tEffect::BLEND_ADDITIVE;
const int32_t kBlendSubtractive = tQFMaterial::tEffect::BLEND_SUBTRACTIVE;
const int32_t kBlendAveraged = tQFMaterial::tEffect::BLEND_AVERAGED;
const int32_t kBlendBlended = tQFMaterial::tEffect::BLEND_BLENDED;
const int32_t kBlendModulateAdd = tQFMaterial::tEffect::BLEND_MODULATEADD;

}  // namespace

TEST_F(MaterialTest, EffectsFillPassesInOrder) {
  Bitmap("a");
  Bitmap("b");
  tWIIMaterial* pOne = Load("one", TestMaterialRecord{}, {Effect("TEXTURED", {"a"})});
  ASSERT_NE(pOne, nullptr);
  EXPECT_EQ(pOne->GetNumPasses(), 1);
  EXPECT_EQ(pOne->GetPass(0)->GetNumStages(), 1);

  // Two QUADPASS effects fill a pass each (four stages, textures and
  // generators: the second does not fit beside the first, whose pass holds
  // seven textures), the third another.
  const std::vector<std::string> Four = {"a", "b", "a", "b"};
  tWIIMaterial* pThree = Load("three", TestMaterialRecord{},
                              {Effect("QUADPASS", Four), Effect("QUADPASS", Four), Effect("QUADPASS", Four)});
  ASSERT_NE(pThree, nullptr);
  EXPECT_EQ(pThree->GetNumPasses(), 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(pThree->GetPass(i)->GetNumStages(), 4) << i;
  // An index just past the last pass gives null and not a stale pass.
  EXPECT_EQ(pThree->GetPass(3), nullptr);
}

TEST_F(MaterialTest, AnEffectThatFitsNoPassLeavesOneDefaultPass) {
  // The script is named after the shader and not after the material "nofit", so it cannot be
  // picked up as the material's own script.
  WriteScript("scriptonly", "<WiiShader><Pass><TevStage/></Pass></WiiShader>");
  // The effect names a scripted shader, which adds no stages of its own.
  tQFShader* pShader = tQFShader::Find("//Vantrel/scriptonly", true);
  ASSERT_NE(pShader, nullptr);
  tWIIMaterial* p = Load("nofit", TestMaterialRecord{}, {Effect("scriptonly", {})});
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(Asserted("Couldn't add effect to TEV-block!"));
  // The load still succeeds, with one pass of zero stages in place of none, so code that asks for
  // pass 0 gets one.
  EXPECT_EQ(p->GetNumPasses(), 1);
  EXPECT_EQ(p->GetPass(0)->GetNumStages(), 0);
  pShader->DecRef();
}

TEST_F(MaterialTest, TheFirstEffectSetsUpBlendDepthAndAlphaTest) {
  Bitmap("alpha", true);
  Bitmap("plain");
  struct tCase {
    const char* m_pName;
    const char* m_pMap;
    int32_t m_Blend;
    bool m_bTransparent;
    bool m_bAlphaTest;
  };
  // A map with alpha leads to an alpha test only while the material is opaque. Once the blend
  // makes it transparent, depth writing goes off and the alpha test is not set.
  const tCase Cases[] = {
      {"opaquealpha", "alpha", kBlendNone, false, true},
      {"opaqueplain", "plain", kBlendNone, false, false},
      {"blendedalpha", "alpha", kBlendAveraged, true, false},
  };
  for (const tCase& c : Cases) {
    tWIIMaterial* p = Load(c.m_pName, TestMaterialRecord{}, {Effect("TEXTURED", {c.m_pMap}, {{c.m_Blend, 0.5f}})});
    ASSERT_NE(p, nullptr) << c.m_pName;
    const tTEV* pPass = p->GetPass(0);
    EXPECT_EQ(p->IsTransparent(), c.m_bTransparent) << c.m_pName;
    EXPECT_EQ(pPass->GetZTestFunc(), GX_LEQUAL);
    EXPECT_EQ(pPass->GetZTestWrite(), c.m_bTransparent ? GX_FALSE : GX_TRUE) << c.m_pName;
    EXPECT_EQ(pPass->GetAlphaComp0(), c.m_bAlphaTest ? GX_GEQUAL : GX_ALWAYS) << c.m_pName;
    // The opaque material with an alpha map keeps pixels whose alpha is at least 9. In the other
    // cases the comparison lets all pixels pass.
    EXPECT_EQ(pPass->GetAlphaRef0(), c.m_bAlphaTest ? 9 : 0) << c.m_pName;
    EXPECT_EQ(pPass->GetBlendType(), c.m_bTransparent ? GX_BM_BLEND : GX_BM_NONE) << c.m_pName;
  }
}

TEST_F(MaterialTest, TheSpecularLookupFollowsTheSpecularColour) {
  Bitmap("a");
  TestMaterialRecord Black;
  tWIIMaterial* pBlack = Load("black", Black, {Effect("TEXTURED", {"a"})});
  ASSERT_NE(pBlack, nullptr);
  EXPECT_EQ(pBlack->GetPass(0)->GetNumStages(), 1);
  // GX_IDENTITY means that the pass has no specular lookup and needs no matrix for one.
  EXPECT_EQ(pBlack->GetPass(0)->GetSpecularMtxID(), GX_IDENTITY);

  TestMaterialRecord Shiny;
  Shiny.m_Specular = 0xFF000000;  // alpha only in the file's order: black
  tWIIMaterial* pAlpha = Load("alphaonly", Shiny, {Effect("TEXTURED", {"a"})});
  ASSERT_NE(pAlpha, nullptr);
  EXPECT_EQ(pAlpha->GetPass(0)->GetNumStages(), 1);

  Shiny.m_Specular = 0x00000080;  // red
  tWIIMaterial* pRed = Load("red", Shiny, {Effect("TEXTURED", {"a"})});
  ASSERT_NE(pRed, nullptr);
  const tTEV* pPass = pRed->GetPass(0);
  // One stage for the texture and one for the lookup, which comes last.
  ASSERT_EQ(pPass->GetNumStages(), 2);
  EXPECT_EQ(pPass->GetSpecularMtxID(), GX_TEXMTX0);
  EXPECT_EQ(pPass->GetTexture(1), m_pSpecular);
  // GetStage is not const, hence the cast. The stage is copied, so the pass itself stays
  // untouched.
  tTEV::tStage Last = *const_cast<tTEV*>(pPass)->GetStage(1);
  EXPECT_EQ(Last.GetColourChannel(), GX_COLOR1A1);
  // The lookup stage works on the lit colour of the second channel and adds the previous stage's
  // result through input d, so the highlight lies on top of the texture colour.
  EXPECT_EQ(Last.m_ColorIn.b, GX_CC_RASC);
  EXPECT_EQ(Last.m_ColorIn.d, GX_CC_CPREV);

  // A last pass of fifteen stages: the lookup opens a pass of its own.
  tWIIMaterial* pFull = Load("fullpass", Shiny, std::vector<TestEffect>(15, Effect("UNTEXTURED", {})));
  ASSERT_NE(pFull, nullptr);
  ASSERT_EQ(pFull->GetNumPasses(), 2);
  EXPECT_EQ(pFull->GetPass(0)->GetNumStages(), 15);
  EXPECT_EQ(pFull->GetPass(1)->GetNumStages(), 1);
  // The lookup is alone in the new pass, so its bitmap is texture 0 there and not texture 1.
  EXPECT_EQ(pFull->GetPass(1)->GetTexture(0), m_pSpecular);

  // A specular effect takes the place of the lookup.
  tWIIMaterial* pMask = Load("mask", Shiny, {Effect("SPECULARMASK", {"a"})});
  ASSERT_NE(pMask, nullptr);
  // Both stages are the effect's own. A lookup added as well would have made three.
  EXPECT_EQ(pMask->GetPass(0)->GetNumStages(), 2);
}

TEST_F(MaterialTest, ScriptsAreChosenByDollarOrByTheirOwnFile) {
  Bitmap("a");
  // The scripts differ in passes and stages, so the counts below tell which one was used: two
  // passes for "shared", one pass of three stages for "own", and a single stage when the effect
  // itself builds the pass.
  const std::string TwoPasses = "<WiiShader><Pass><TevStage/></Pass><Pass><TevStage/><TevStage/></Pass></WiiShader>";
  WriteScript("shared", TwoPasses);
  WriteScript("own", "<WiiShader><Pass><TevStage/><TevStage/><TevStage/></Pass></WiiShader>");
  WriteScript("mat$shared", "<WiiShader/>");  // a file of the material's own name is not read

  // The part after the dollar sign names the script, which lets several materials share one.
  tWIIMaterial* pDollar = Load("mat$shared", TestMaterialRecord{}, {Effect("TEXTURED", {"a"})});
  ASSERT_NE(pDollar, nullptr);
  EXPECT_EQ(pDollar->GetNumPasses(), 2);

  tWIIMaterial* pOwn = Load("own", TestMaterialRecord{}, {Effect("TEXTURED", {"a"})});
  ASSERT_NE(pOwn, nullptr);
  ASSERT_EQ(pOwn->GetNumPasses(), 1);
  EXPECT_EQ(pOwn->GetPass(0)->GetNumStages(), 3);

  // With no dollar sign and no script of its own name, the passes come from the effects.
  tWIIMaterial* pNone = Load("noscript", TestMaterialRecord{}, {Effect("TEXTURED", {"a"})});
  ASSERT_NE(pNone, nullptr);
  ASSERT_EQ(pNone->GetNumPasses(), 1);
  EXPECT_EQ(pNone->GetPass(0)->GetNumStages(), 1);
}

TEST_F(MaterialTest, TheBlendTableSetsEachPassBlend) {
  struct tRow {
    int32_t m_Type;
    GXBlendMode m_Mode;
    GXBlendFactor m_Src, m_Dst;
  };
  const tRow Rows[] = {
      {kBlendNone, GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO},
      {kBlendAdditive, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE},
      {kBlendSubtractive, GX_BM_SUBTRACT, GX_BL_SRCALPHA, GX_BL_ONE},
      {kBlendAveraged, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA},
      {kBlendBlended, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA},
      {tQFMaterial::tEffect::BLEND_LIGHTMAP, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA},
      {kBlendModulateAdd, GX_BM_BLEND, GX_BL_ONE, GX_BL_SRCALPHA},
  };
  for (const tRow& r : Rows) {
    tTEV Tev;
    // An alpha test is set beforehand to show what the blend call does to it. BLEND_NONE resets it
    // to GX_ALWAYS and the other rows keep it, so code that wants an alpha test together with
    // BLEND_NONE has to set it after this call.
    Tev.SetAlphaCompare(GX_GEQUAL, 9, GX_AOP_AND, GX_ALWAYS, 0);
    tWIIMaterial::SetBlendMode(&Tev, r.m_Type);
    EXPECT_EQ(Tev.GetBlendType(), r.m_Mode) << r.m_Type;
    EXPECT_EQ(Tev.GetBlendSrcFactor(), r.m_Src) << r.m_Type;
    EXPECT_EQ(Tev.GetBlendDstFactor(), r.m_Dst) << r.m_Type;
    EXPECT_EQ(Tev.GetBlendLogicOp(), GX_LO_NOOP) << r.m_Type;
    EXPECT_EQ(Tev.GetAlphaComp0(), r.m_Type == kBlendNone ? GX_ALWAYS : GX_GEQUAL) << r.m_Type;
  }
  // BLEND_MODULATE and others leave the pass's blend as it was.
  tTEV Tev;
  // None of the rows above sets this mode, so finding it unchanged proves that the calls below did
  // not write to the pass.
  Tev.SetBlendMode(GX_BM_LOGIC, GX_BL_DSTALPHA, GX_BL_DSTALPHA, GX_LO_SET);
  tWIIMaterial::SetBlendMode(&Tev, tQFMaterial::tEffect::BLEND_MODULATE);
  tWIIMaterial::SetBlendMode(&Tev, 99);
  EXPECT_EQ(Tev.GetBlendType(), GX_BM_LOGIC);
  EXPECT_EQ(Tev.GetBlendLogicOp(), GX_LO_SET);
}

TEST_F(MaterialTest, ApplyPassAddsALightBufferLookupPerChosenLight) {
  Bitmap("a");
  tWIIMaterial* p = Load("shadowed", TestMaterialRecord{}, {Effect("TEXTURED", {"a"})});
  ASSERT_NE(p, nullptr);
  // A model chooses at most two lights.
  tWIIModel Model;
  tWIILight Lights[4] = {tWIILight("l0"), tWIILight("l1"), tWIILight("l2"), tWIILight("l3")};
  std::vector<const tQFLight*> Chosen;
  for (int32_t i = 0; i < 4; ++i) {
    // Four lights share buffers 0, 1 and 2, the last going back to 0. Each has one occluder, so it
    // can take part at the usual quality.
    GiveLightBuffer(Lights[i], i % 3, 1);
    Chosen.push_back(&Lights[i]);
  }
  Rec().Clear();
  FakeGraphics_SetModelLights(&Model, Chosen);
  // Taken after the lights are chosen. Each later change of lights or quality is followed by a new
  // MaterialDraw too.
  const tWIIMaterialDraw Draw1 = Model.MaterialDraw();
  p->ApplyPass(0, 0, &Draw1, nullptr, true);
  // One stage of the pass and one for each of the two lights the model keeps make three; the same
  // sum holds for the generators.
  EXPECT_EQ(LastArgs("GXSetNumTevStages"), "3");
  EXPECT_EQ(LastArgs("GXSetNumTexGens"), "3");
  EXPECT_EQ(Args("GXSetTexCoordGen2").size(), 3u);
  // Without the flag, or with a depth bias, the pass alone.
  Rec().Clear();
  // Marked dirty so that the pass is sent again in full and the cleared recording holds the calls
  // read below.
  tTEV::SetDirty();
  const tWIIMaterialDraw Draw2 = Model.MaterialDraw();
  p->ApplyPass(0, 0, &Draw2, nullptr, false);
  EXPECT_EQ(LastArgs("GXSetNumTevStages"), "1");

  // A light without occluders takes part only at the highest quality.
  GiveLightBuffer(Lights[0], 0, 0);
  // This light has a buffer but no occluders, so only the quality setting decides whether it is
  // looked up.
  FakeGraphics_SetModelLights(&Model, {&Lights[0]});
  Rec().Clear();
  tTEV::SetDirty();
  const tWIIMaterialDraw Draw3 = Model.MaterialDraw();
  p->ApplyPass(0, 0, &Draw3, nullptr, true);
  EXPECT_EQ(LastArgs("GXSetNumTevStages"), "1");
  FakeGraphics_SetShadowQuality(tWIIModel::SHADOW_QUALITY_HIGHEST);
  Rec().Clear();
  tTEV::SetDirty();
  const tWIIMaterialDraw Draw4 = Model.MaterialDraw();
  p->ApplyPass(0, 0, &Draw4, nullptr, true);
  // One stage of the pass and one for the single light, now that the highest quality lets it in.
  EXPECT_EQ(LastArgs("GXSetNumTevStages"), "2");
}

TEST_F(MaterialTest, LightBufferLookupsStayWithinTheHardware) {
  tWIIMaterial m("full");
  // A pass at its limits: 15 stages, 7 textures, 7 generators.
  tTEV Full;
  // Each light buffer lookup needs a texture, a generator and a stage, so all three are filled to
  // one below the limit.
  for (int32_t i = 0; i < 7; ++i) {
    Full.AddTexture(nullptr);
    Full.AddTexCoordGen(GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
  }
  for (int32_t i = 0; i < 15; ++i) Full.AddStage();
  // The pass is put into the material by hand, since this material has not gone through a load.
  // The count in nTEVs has to match what was built here, as ApplyPass checks its index against it.
  m.m_WII.pTEVs = static_cast<tTEV*>(tXQMem::Claim(sizeof(tTEV), XQMEM_NORMAL, __LINE__, "MaterialPassTest"));
  new (m.m_WII.pTEVs) tTEV(Full);
  m.m_WII.nTEVs = 1;
  tWIIModel Model;
  tWIILight Lights[2] = {tWIILight("l0"), tWIILight("l1")};
  GiveLightBuffer(Lights[0], 0, 1);
  GiveLightBuffer(Lights[1], 1, 1);
  Rec().Clear();
  FakeGraphics_SetModelLights(&Model, {&Lights[0], &Lights[1]});
  const tWIIMaterialDraw Draw = Model.MaterialDraw();
  m.ApplyPass(0, 0, &Draw, nullptr, true);
  // The first light takes the last free stage and generator, 15 + 1 and 7 + 1. The second would
  // need a seventeenth stage, so it is left out with a report and the pass is still drawn.
  EXPECT_EQ(LastArgs("GXSetNumTevStages"), "16");
  EXPECT_EQ(LastArgs("GXSetNumTexGens"), "8");
  EXPECT_TRUE(Asserted("Light buffers of material full left out: the pass has no room for them"));
}

TEST_F(MaterialTest, ApplyPassOutsideThePassesDoesNothing) {
  tWIIMaterial m("nopasses");
  m.ApplyPass(0, 0, nullptr, nullptr, false);
  EXPECT_TRUE(Asserted("iPass >= 0 && iPass < m_WII.nTEVs"));
  // The index is checked before the graphics layer is touched, so a refused call leaves no
  // half-applied pass.
  EXPECT_TRUE(Rec().calls.empty());
}

TEST_F(MaterialTest, BlendedHalvesTheDiffuseAlphaOfEveryPass) {
  Bitmap("a");
  TestMaterialRecord r;
  r.m_Diffuse = 0xFF808080;  // alpha 0xFF once converted
  tWIIMaterial* p = Load("halved", r, {Effect("UNTEXTURED", {}, {{kBlendBlended, 0.5f}})});
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->GetOverrideAlpha());
  p->ApplyPass(0, 0, nullptr, nullptr, false);
  // Alpha 0xFF is 255, and half of it rounds down to 127, which is 0x7F. The colour part stays as
  // it was.
  EXPECT_EQ(MaterialColour(GX_COLOR0A0), "8080807F");
  // With false as the last argument the alpha comes back whole, so the stored diffuse colour has
  // not been changed by the halving.
  EXPECT_EQ(p->GetDiffuseColour(p->GetPass(0), nullptr, false), 0x808080FFu);
  // Textured passes draw white, with the same alpha.
  tWIIMaterial* q = Load("halvedtex", r, {Effect("TEXTURED", {"a"}, {{kBlendBlended, 0.5f}})});
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->GetDiffuseColour(q->GetPass(0), nullptr, true), 0xFFFFFF7Fu);
}

TEST_F(MaterialTest, TheAlphaTestFollowsTheFunction) {
  Bitmap("a");
  tWIIMaterial* p = Load("alphatest", TestMaterialRecord{}, {Effect("TEXTURED", {"a"})});
  ASSERT_NE(p, nullptr);
  // The reference value comes first and the function second. Function 7 keeps pixels whose alpha
  // is at or above the reference.
  p->SetAlphaTest(128, 7);
  EXPECT_EQ(p->GetPass(0)->GetAlphaComp0(), GX_GEQUAL);
  EXPECT_EQ(p->GetPass(0)->GetAlphaRef0(), 128);
  EXPECT_EQ(p->GetAlphaFunc(), 7u);
  // An unknown function is refused as a whole: neither the reference value 50 nor the function 9
  // is stored.
  p->SetAlphaTest(50, 9);
  EXPECT_TRUE(Asserted("Unexpected AlphaFunc (9)"));
  EXPECT_EQ(p->GetPass(0)->GetAlphaRef0(), 128);
  EXPECT_EQ(p->GetAlphaFunc(), 7u);
  p->SetAlphaTest(50, 8);
  EXPECT_EQ(p->GetPass(0)->GetAlphaComp0(), GX_ALWAYS);
  // Function 8 passes all pixels, so the reference value 50 is dropped and 0 is stored.
  EXPECT_EQ(p->GetPass(0)->GetAlphaRef0(), 0);
}

TEST_F(MaterialTest, ShaderConstantsReachKonstantsAndTextureMatrices) {
  Bitmap("a");
  // A script's konstant colours are the registers the constants fill.
  WriteScript("konstants", "<WiiShader><Pass><KColor colour=\"270544960\"/><KColor colour=\"270544960\"/>"
                           "<TevStage/></Pass></WiiShader>");
  tWIIMaterial* p = Load("konst$konstants", TestMaterialRecord{}, {Effect("TEXTURED", {"a"})});
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->GetPass(0)->GetNumKonstants(), 2);
  const float Half = 0.5f;
  // One float is spread over the colour's channels: 0.5 × 255 is 127.5, cut to 127.
  p->SetMShaderConstant(1, GX_TEV_KCSEL_K0, &Half, 1, 1, false, 0);
  const GXColor k = p->GetPass(0)->GetKonstant(0);
  EXPECT_EQ(k.r, 127);
  EXPECT_EQ(k.a, 127);
  const uint32_t Word = 0x10203040;
  // An integer word is taken apart as red, green, blue, alpha from the top byte down, so green is
  // 0x20.
  p->SetMShaderConstant(1, GX_TEV_KCSEL_K1, &Word, 2, 1, false, 0);
  EXPECT_EQ(p->GetPass(0)->GetKonstant(1).g, 0x20);

  float Rows[12];
  for (int32_t i = 0; i < 12; ++i) Rows[i] = static_cast<float>(i + 1);
  Rec().Clear();
  // The size selects the matrix form: eight floats are loaded as a 2 × 4 matrix, recorded as type
  // 1, and twelve as a 3 × 4 matrix, recorded as type 0. The first number is the matrix's
  // register, 42 for GX_TEXMTX4.
  p->SetMShaderConstant(1, GX_TEXMTX4, Rows, 1, 8, false, 0);
  EXPECT_EQ(LastArgs("GXLoadTexMtxImm"), "42, 1");
  p->SetMShaderConstant(1, GX_TEXMTX5, Rows, 1, 12, false, 0);
  EXPECT_EQ(LastArgs("GXLoadTexMtxImm"), "45, 0");

  // Misuses change nothing.
  struct tBad {
    int32_t m_Unit, m_Type, m_Size, m_Effect;
    const char* m_pReport;
  };
  const float Two = 2.0f, NaN = std::numeric_limits<float>::quiet_NaN();
  // Each row breaks one rule: the unit, the size, the type for a konstant, the type for a matrix,
  // and an effect index past the only effect.
  const tBad Bad[] = {
      {0, 1, 1, 0, "WII hardware does not support vertex shaders"}, {1, 1, 4, 0, "Size does not match supported inputs"},
      {1, 3, 1, 0, "Unsupported type - Konstants must have integer values"},
      {1, 2, 8, 0, "Unsupported type - Matrices must have floating point values"},
      {1, 1, 1, 1, "Invalid effect index"},
  };
  Rec().Clear();
  for (const tBad& b : Bad) {
    p->SetMShaderConstant(b.m_Unit, GX_TEV_KCSEL_K0, Rows, b.m_Type, b.m_Size, false, b.m_Effect);
    EXPECT_TRUE(Asserted(b.m_pReport)) << b.m_pReport;
  }
  p->SetMShaderConstant(1, GX_TEV_KCSEL_K0, &Two, 1, 1, false, 0);
  // NaN compares false with both 0 and 1, so a check written only as "below 0 or above 1" would
  // let it through.
  p->SetMShaderConstant(1, GX_TEV_KCSEL_K0, &NaN, 1, 1, false, 0);
  EXPECT_TRUE(Asserted("float multiplers must be in the range of 0-1 on Wii"));
  p->SetMShaderConstant(1, GX_TEV_KCSEL_K0, nullptr, 1, 1, false, 0);
  EXPECT_TRUE(Asserted("pValues cannot be NULL"));
  // Still the 127 from the first call, so none of the refused values reached the register.
  EXPECT_EQ(p->GetPass(0)->GetKonstant(0).r, 127);
  EXPECT_EQ(Args("GXLoadTexMtxImm").size(), 0u);
}

TEST_F(MaterialTest, UVTransformsMoveIdentityGeneratorsToTheirMatrices) {
  tWIIBitmap* pA = Bitmap("a");
  tWIIBitmap* pB = Bitmap("b");
  tWIIMaterial* p = Load("moving", TestMaterialRecord{}, {Effect("DUALPASS", {"a", "b"})});
  ASSERT_NE(p, nullptr);
  // The list is in the opposite order to the maps, to show that a matrix follows the place in the
  // list and not the texture slot.
  tQFBitmap* List[2] = {pB, pA};
  EXPECT_TRUE(p->SetTransformUV(true, List, 2));
  tTEV* pPass = p->GetPass(0);
  const int32_t CoordA = pPass->GetStage(0)->GetTexCoordID();
  const int32_t CoordB = pPass->GetStage(1)->GetTexCoordID();
  // Matrices are given out from GX_TEXMTX2 upwards: pB is entry 0 and gets GX_TEXMTX2, pA is entry
  // 1 and gets GX_TEXMTX3.
  EXPECT_EQ(pPass->GetTexGen(CoordA)->GetMtxID(), GX_TEXMTX3);
  EXPECT_EQ(pPass->GetTexGen(CoordB)->GetMtxID(), GX_TEXMTX2);
  p->SetTransformUVParam(1024, 0.0f, 0.0f, 2.0f, 2.0f, pB);
  Rec().Clear();
  p->ApplyPass(0, 0, nullptr, nullptr, false);
  // Both matrices are loaded, also the one for pA whose parameters were not set. The registers 36
  // and 39 are GX_TEXMTX2 and GX_TEXMTX3.
  EXPECT_EQ(Args("GXLoadTexMtxImm"), (std::vector<std::string>{"36, 1", "39, 1"}));
  // Switching off has to put the generators back on GX_IDENTITY, or they would go on using
  // matrices that are no longer loaded.
  EXPECT_TRUE(p->SetTransformUV(false, nullptr, 1));
  EXPECT_EQ(pPass->GetTexGen(CoordA)->GetMtxID(), GX_IDENTITY);
  EXPECT_EQ(pPass->GetTexGen(CoordB)->GetMtxID(), GX_IDENTITY);

  // A sixth transform is reported and left unbound.
  tQFBitmap* Six[6] = {pA, pA, pA, pA, pA, pB};
  p->SetTransformUV(true, Six, 6);
  EXPECT_TRUE(Asserted("Too many UV Transforms for Wii"));
  EXPECT_EQ(pPass->GetTexGen(CoordB)->GetMtxID(), GX_IDENTITY);
  Rec().Clear();
  p->ApplyPass(0, 0, nullptr, nullptr, false);
  // The five bound transforms are still loaded; the one too many does not cancel the rest.
  EXPECT_EQ(Args("GXLoadTexMtxImm").size(), 5u);
}

TEST_F(MaterialTest, RenderSendsAFourVertexStripPerPass) {
  Bitmap("a");
  WriteScript("twopass", "<WiiShader><Pass><TevStage/></Pass><Pass><TevStage/></Pass></WiiShader>");
  tWIIMaterial* p = Load("drawn$twopass", TestMaterialRecord{}, {Effect("TEXTURED", {"a"})});
  ASSERT_NE(p, nullptr);
  Rec().Clear();
  // One call draws the rectangle once for each pass, so the script's two passes give two draws.
  p->Render(10.0f, 20.0f, 30.0f, 40.0f);
  ASSERT_EQ(Rec().draws.size(), 2u);
  for (const HostGXRecordedDraw& d : Rec().draws) EXPECT_EQ(d.vertices.size(), 4u);
}

TEST_F(MaterialTest, SetBlendModeStoresAndAppliesTheFirstBlend) {
  Bitmap("a");
  tWIIMaterial* p = Load("modes", TestMaterialRecord{}, {Effect("TEXTURED", {"a"})});
  ASSERT_NE(p, nullptr);
  // One call has to update the effect's first blend, the loaded blend type and the pass. The
  // checks below read each of them.
  p->SetBlendMode(kBlendAdditive);
  EXPECT_EQ(p->GetLoadedBlendType(), kBlendAdditive);
  EXPECT_EQ(p->GetEffect(0)->GetBlend(0)->m_BlendType, kBlendAdditive);
  Rec().Clear();
  p->ApplyPass(0, 0, nullptr, nullptr, false);
  EXPECT_EQ(LastArgs("GXSetBlendMode"), "1, 4, 1, 5");  // BLEND, SRCALPHA, ONE, NOOP
}

TEST_F(MaterialTest, AMaterialWithoutEffectsHasNoPasses) {
  tWIIMaterial* p = Load("empty", TestMaterialRecord{}, {});
  ASSERT_NE(p, nullptr);
  // No default pass is made here, unlike for an effect that fits no pass.
  EXPECT_EQ(p->GetNumPasses(), 0);
  EXPECT_FALSE(p->IsTransparent());
  Rec().Clear();
  // With no passes there is nothing to draw, and Render must cope with that without reading pass
  // 0.
  p->Render(0, 0, 8, 8);
  EXPECT_TRUE(Rec().draws.empty());
}

TEST_F(MaterialTest, AnEffectWithoutShaderIsLeftOut) {
  Bitmap("a");
  tWIIMaterial* p = Load("noshader", TestMaterialRecord{}, {Effect("", {"a"}), Effect("TEXTURED", {"a"})});
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(Asserted("Effect 0 of material noshader has no shader: it is left out"));
  // The effect left out does not stop the load. The TEXTURED effect after it still gives its one
  // stage.
  ASSERT_EQ(p->GetNumPasses(), 1);
  EXPECT_EQ(p->GetPass(0)->GetNumStages(), 1);
}
