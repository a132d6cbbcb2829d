// The shader kinds: names, what each adds to a pass, and the copy of a
// script's passes into a material.
#include "MaterialFixture.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"

namespace {

// An effect of a material that the test does not load: maps and streams set
// by hand.
class ShaderKinds : public MaterialTest {
 protected:
  // The base fixture is set up first, because Bitmap belongs to it. The maps alternate a, b, a, b,
  // so a shader that takes the wrong neighbour gets a different bitmap. The stream list is a
  // colour, then UV set 1, then the end mark.
  void SetUp() override {
    MaterialTest::SetUp();
    m_pEffect = new tWIIMaterial::tEffect(1, m_Material);
    m_pA = Bitmap("a");
    m_pB = Bitmap("b");
    for (int32_t i = 0; i < 4; ++i) m_pEffect->SetBitmap(i, i % 2 ? m_pB : m_pA);
    m_pEffect->SetNumMaps(4);
    m_pEffect->SetStream(0, 0, tQFMaterial::DATA_RGBA);
    m_pEffect->SetStream(1, 1, tQFMaterial::DATA_UV);
    m_pEffect->SetStream(2, 0, tQFMaterial::DATA_END);
  }
  void TearDown() override {
    // The test owns the effect and deletes it before the base fixture goes, in the reverse order
    // of SetUp.
    delete m_pEffect;
    MaterialTest::TearDown();
  }
  // Find adds a reference, which is given back at once. The result is borrowed: it stays valid
  // because the built-in shaders are held elsewhere, and a caller must not release it again.
  tWIIShader* Shader(const char* pName) {
    tQFShader* p = tQFShader::Find((std::string("//Vantrel/") + pName).c_str(), false);
    if (p) p->DecRef();
    return static_cast<tWIIShader*>(p);
  }
  // Adds the kind to m_Tev from BaseTexCoord; answers the counter after.
  int32_t Add(const char* pName, int32_t Base, bool* pResult = nullptr) {
    tWIIShader* p = Shader(pName);
    EXPECT_NE(p, nullptr) << pName;
    if (!p) return -1;
    // AddToTEV moves Base on by the coordinate sets it takes. Base is this helper's own copy, so
    // the new value reaches the test through the return value.
    const bool bResult = p->AddToTEV(&m_Tev, m_pEffect, Base);
    if (pResult) *pResult = bResult;
    return Base;
  }
  // Goes from the stage to its texture coordinate and from there to the generator of the same
  // number. The stage must have a coordinate, since the ID is used directly as an index.
  GXTexGenSrc SourceOf(int32_t Stage) {
    return m_Tev.GetTexGen(m_Tev.GetStage(Stage)->GetTexCoordID())->GetSrcParam();
  }

  tWIIMaterial m_Material{"kinds"};
  tWIIMaterial::tEffect* m_pEffect = nullptr;
  tWIIBitmap* m_pA = nullptr;
  tWIIBitmap* m_pB = nullptr;
  tTEV m_Tev;
};

}  // namespace

TEST_F(ShaderKinds, NamesMatchWholeAndInAnyCase) {
  EXPECT_EQ(tWIIShader::GetShaderID("textured"), tWIIShader::SHADER_TEXTURED);
  EXPECT_EQ(tWIIShader::GetShaderID("Textured"), tWIIShader::SHADER_TEXTURED);
  // One letter too many or too few is no near match: any name outside the table counts as the name
  // of a script.
  EXPECT_EQ(tWIIShader::GetShaderID("TEXTUREDX"), tWIIShader::SHADER_SCRIPTED);
  EXPECT_EQ(tWIIShader::GetShaderID("TEXTURE"), tWIIShader::SHADER_SCRIPTED);
  // Every built-in kind exists before the tests start, under "//Vantrel".
  for (int32_t i = 0; i < tWIIShader::NUM_BUILTIN; ++i) {
    tWIIShader* p = Shader(tWIIShader::s_ShaderNames[i]);
    ASSERT_NE(p, nullptr) << tWIIShader::s_ShaderNames[i];
    // The place in s_ShaderNames is the shader ID, so the table has to keep the order of the
    // enumeration.
    EXPECT_EQ(p->GetShaderID(), i);
    EXPECT_EQ(p->IsSpecular(), i == tWIIShader::SHADER_SPECULARMASK || i == tWIIShader::SHADER_SPECULARMASKDUP);
    EXPECT_EQ(p->IsUntextured(), i == tWIIShader::SHADER_UNTEXTURED);
  }
}

TEST_F(ShaderKinds, KindsTakeTheTextureCoordinateSetsTheyNeed) {
  struct tCase {
    const char* m_pName;
    int32_t m_Base, m_After;
  };
  // The difference between the two numbers is how many sets a kind takes, such as four for
  // QUADPASS from 2 to 6. SPECULARMASKDUP uses the set before it again, so 1 stays 1. From 0 there
  // is none before, so it is reported and takes set 0, ending at 1.
  const tCase Cases[] = {
      {"DUALPASS", 1, 3},   {"TRIPASS", 0, 3},      {"QUADPASS", 2, 6},         {"TEXTURED", 4, 5},
      {"UNTEXTURED", 2, 2}, {"REFLECTION", 2, 2},   {"SELFILLUMINATION", 2, 2}, {"DEPTHSHADER", 2, 2},
      {"SPECULARMASK", 1, 2}, {"SPECULARMASKDUP", 1, 1}, {"SPECULARMASKDUP", 0, 1},
  };
  for (const tCase& c : Cases) {
    // Each kind starts from an empty TEV, otherwise the stages of the earlier rows would pile up
    // in it.
    m_Tev.Reset();
    EXPECT_EQ(Add(c.m_pName, c.m_Base), c.m_After) << c.m_pName << " from " << c.m_Base;
  }
  EXPECT_TRUE(Asserted("No Previous texture coordinates to use - should be in Shader_SpecularMask case"));
  // DUALPASS from 1 reads sets 1 and 2.
  m_Tev.Reset();
  Add("DUALPASS", 1);
  EXPECT_EQ(SourceOf(0), GX_TG_TEX1);
  EXPECT_EQ(SourceOf(1), GX_TG_TEX2);
  EXPECT_EQ(m_Tev.GetTexture(0), m_pA);
  EXPECT_EQ(m_Tev.GetTexture(1), m_pB);
  // SELFILLUMINATION reads the set before, or the first.
  m_Tev.Reset();
  Add("SELFILLUMINATION", 3);
  EXPECT_EQ(SourceOf(0), GX_TG_TEX2);
  m_Tev.Reset();
  Add("SELFILLUMINATION", 0);
  EXPECT_EQ(SourceOf(0), GX_TG_TEX0);
}

TEST_F(ShaderKinds, ReflectionMaskRoutesTheReflectionThroughTheMask) {
  Add("REFLECTION", 2);
  EXPECT_EQ(m_Tev.GetReflectionMtxID(), GX_TEXMTX1);
  // The mask reads set 0 and leaves the counter alone, so an effect added after it carries on from
  // the same set.
  EXPECT_EQ(Add("REFLECTIONMASK", 2), 2);
  ASSERT_EQ(m_Tev.GetNumStages(), 2);
  // REFLECTION wrote to the previous-colour register until now. Adding the mask changes that
  // earlier stage so that its result waits in register 1.
  EXPECT_EQ(m_Tev.GetStage(0)->m_ColorOp.m_Reg, GX_TEVREG1);
  EXPECT_EQ(m_Tev.GetStage(0)->m_AlphaOp.m_Reg, GX_TEVREG1);
  // A TEV stage that adds gives d + (1 - c) * a + c * b. With register 1 in b, the mask texture in
  // c and the previous colour in d, the reflection is scaled by the mask and added to what was
  // there before.
  const tTEV::tStage Mask = *m_Tev.GetStage(1);
  EXPECT_EQ(Mask.m_ColorIn.b, GX_CC_C1);
  EXPECT_EQ(Mask.m_ColorIn.c, GX_CC_TEXC);
  EXPECT_EQ(Mask.m_ColorIn.d, GX_CC_CPREV);
  EXPECT_EQ(SourceOf(1), GX_TG_TEX0);  // from set 0 whatever the counter
  // Without a reflection before it: reported, the mask still added.
  m_Tev.Reset();
  Add("REFLECTIONMASK", 0);
  EXPECT_TRUE(Asserted("Failed to find any reflection to mask"));
  EXPECT_EQ(m_Tev.GetNumStages(), 1);
}

TEST_F(ShaderKinds, BumpTakesItsSetFromTheFirstUVStream) {
  // The UV stream is second in the list: a counter above 2 goes up by one.
  EXPECT_EQ(Add("BUMP", 5), 6);
  m_Tev.Reset();
  EXPECT_EQ(Add("BUMP", 1), 1);
  ASSERT_EQ(m_Tev.GetNumStages(), 2);
  EXPECT_EQ(SourceOf(0), GX_TG_TEX1);
  // The second generator takes its source from a generated coordinate and not from the vertex
  // data, and its stage subtracts its sample from the result of the first.
  EXPECT_EQ(SourceOf(1), GX_TG_TEXCOORD1);
  EXPECT_EQ(m_Tev.GetStage(1)->m_ColorOp.m_Op, GX_TEV_SUB);
  // No UV stream: reported, nothing added, false.
  m_pEffect->SetStream(1, 0, tQFMaterial::DATA_END);
  m_Tev.Reset();
  bool bResult = true;
  Add("BUMP", 0, &bResult);
  EXPECT_FALSE(bResult);
  EXPECT_EQ(m_Tev.GetNumStages(), 0);
  // No texture was added either, so the missing stream is noticed before the TEV is touched.
  EXPECT_EQ(m_Tev.GetNumTextures(), 0);
}

TEST_F(ShaderKinds, CopyTEVsGivesEachPassItsOwnTextures) {
  WriteScript("pair",
              "<WiiShader><CullMode mode=\"CULL_NONE\"/>"
              "<Pass><Texture src=\"Texture1\"/><Texture src=\"Specular\"/><TevStage/></Pass>"
              "<Pass><Texture src=\"Texture0\"/><TevStage/></Pass></WiiShader>");
  tQFAssetGroup* pPrevious = tQFAssetPool::GetCurrentGroup();
  // The current group is global, and the script's shader has to be created in "//Vantrel". The
  // previous group is put back at once so that the material loaded below does not end up there.
  tQFAssetPool::SetGroup("//Vantrel");
  tWIIShader* p = static_cast<tWIIShader*>(tQFShader::Find("pair", true));
  tQFAssetPool::SetGroup(pPrevious);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetNumPasses(), 2);
  // A scripted shader asks for no stages, although its passes have some, because its passes are
  // copied whole and not added to an existing one.
  EXPECT_EQ(p->GetNumStagesReqd(), 0);
  m_Material.SetCullMode(tQFMaterial::CULL_CW);
  // The material's first effect supplies the maps.
  tWIIMaterial* pMat = Load("holder", TestMaterialRecord{}, {TestEffect{"TEXTURED", {"a", "b"}, {}}});
  ASSERT_NE(pMat, nullptr);
  EXPECT_TRUE(p->CopyTEVs(pMat));
  ASSERT_EQ(pMat->GetNumPasses(), 2);
  ASSERT_EQ(pMat->GetPass(0)->GetNumTextures(), 2);
  // Texture1 is the second map of the effect, "b". Specular is not one of the effect's maps: it
  // gives the fixture's shared specular bitmap.
  EXPECT_EQ(pMat->GetPass(0)->GetTexture(0), m_pB);
  EXPECT_EQ(pMat->GetPass(0)->GetTexture(1), m_pSpecular);
  // The second pass has just its own texture. The two of the first pass are not carried over.
  ASSERT_EQ(pMat->GetPass(1)->GetNumTextures(), 1);
  EXPECT_EQ(pMat->GetPass(1)->GetTexture(0), m_pA);
  EXPECT_EQ(pMat->GetCullMode(), tQFMaterial::CULL_NONE);

  // A script without a cull mode keeps the material's.
  WriteScript("nocull", "<WiiShader><Pass><TevStage/></Pass></WiiShader>");
  tWIIMaterial* pKeep = Load("keep$nocull", TestMaterialRecord{}, {TestEffect{"TEXTURED", {"a"}, {}}});
  ASSERT_NE(pKeep, nullptr);
  EXPECT_EQ(pKeep->GetCullMode(), tQFMaterial::CULL_CW);
  // This gives back the reference from Find, so it has to come after the last use of p.
  p->DecRef();
}

TEST_F(ShaderKinds, ABuiltInShaderCopiesNoPasses) {
  // The name after the dollar sign may also be that of a built-in kind. The material still loads,
  // but it is left without passes and the wrong use is reported.
  tWIIMaterial* pMat = Load("builtin$textured", TestMaterialRecord{}, {TestEffect{"TEXTURED", {"a"}, {}}});
  ASSERT_NE(pMat, nullptr);
  EXPECT_TRUE(Asserted("Not a scripted TEV - use AddToTEV"));
  EXPECT_EQ(pMat->GetNumPasses(), 0);
  // A null material is caught with a report of its own, and the call returns false.
  EXPECT_FALSE(Shader("TEXTURED")->CopyTEVs(nullptr));
  EXPECT_TRUE(Asserted("pMaterial cannot be NULL"));
}
