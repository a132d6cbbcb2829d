// Applying pixel-pipeline set-ups to the recording back end: the order of
// the steps, what the mirror saves, depth modes and bias, and the specular
// and reflection matrices.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "QF3DFixture.h"
#include "Support/TestModels.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetName.h"
#include "QFAsset/QFAssetPool.h"

namespace {

using tStage = tTEV::tStage;

std::vector<std::string> Repeat(const std::string& Name, size_t n) { return std::vector<std::string>(n, Name); }
void Append(std::vector<std::string>& v, const std::vector<std::string>& w) { v.insert(v.end(), w.begin(), w.end()); }
const std::vector<std::string> kStageCalls = {"GXSetTevColorIn", "GXSetTevAlphaIn",   "GXSetTevColorOp",
                                              "GXSetTevAlphaOp", "GXSetTevOrder",     "GXSetTevSwapMode",
                                              "GXSetTevKColorSel", "GXSetTevKAlphaSel"};

class TEVApply : public QF3DFixture {
 protected:
  tWIIBitmap* m_pBitmap = FakeGraphics_NewBitmap("tex", nullptr);

  // Two stages, one texture, one generator, two swap tables, one konstant.
  void Build(tTEV& Tev) {
    Tev.AddTexture(m_pBitmap);
    Tev.AddTexCoordGen(GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
    Tev.AddSwapTable(GX_CH_ALPHA, GX_CH_ALPHA, GX_CH_ALPHA, GX_CH_ALPHA);
    GXTevKColorSel Sel;
    Tev.AddKonstant24(GXColor{10, 20, 30, 0}, &Sel);
    tStage* p0 = Tev.AddStage();
    p0->SetTevOrder(GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    p0->SetTevOp(GX_MODULATE);
    tStage* p1 = Tev.AddStage();
    p1->SetTevKColorSel(Sel);
    p1->SetTevColorIn(GX_CC_ZERO, GX_CC_CPREV, GX_CC_KONST, GX_CC_ZERO);
    p1->SetTextureSwapTableID(GX_TEV_SWAP1);
    Tev.SetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
  }

  std::vector<std::string> FullSequence() {
    std::vector<std::string> v = Repeat("GXSetTevDirect", 16);
    Append(v, {"GXSetZMode", "GXSetTevSwapModeTable", "GXSetTevSwapModeTable", "GXSetTevKColor", "GXLoadTexObj",
               "GXSetNumTexGens", "GXSetTexCoordGen2", "GXSetNumIndStages", "GXSetNumTevStages"});
    Append(v, kStageCalls);
    Append(v, kStageCalls);
    Append(v, {"GXSetZTexture", "GXSetAlphaCompare", "GXSetZCompLoc", "GXSetBlendMode", "GXSetColorUpdate",
               "GXSetAlphaUpdate", "GXSetDstAlpha"});
    return v;
  }
};

TEST_F(TEVApply, AResetSetUpPassesTheRasterisedColourThroughOneStage) {
  tTEV Tev;
  Tev.Apply();
  EXPECT_EQ(LastArgs("GXSetNumTevStages"), "1");
  EXPECT_EQ(LastArgs("GXSetTevColorIn"), "0, 15, 15, 15, 10");  // ZERO, ZERO, ZERO, RASC
  EXPECT_EQ(LastArgs("GXSetTevAlphaIn"), "0, 7, 7, 7, 5");      // ZERO, ZERO, ZERO, RASA
  EXPECT_EQ(LastArgs("GXSetTevOrder"), "0, 255, 255, 4");       // no coordinate or map, COLOR0A0
  EXPECT_EQ(LastArgs("GXSetTevSwapMode"), "0, 0, 0");
  EXPECT_EQ(LastArgs("GXSetNumTexGens"), "0");
  EXPECT_EQ(Rec().Count("GXSetTevSwapModeTable"), 1u);
  EXPECT_EQ(LastArgs("GXSetTevSwapModeTable"), "0, 0, 1, 2, 3");
  EXPECT_EQ(Rec().Count("GXLoadTexObj"), 0u);
  EXPECT_EQ(LastArgs("GXSetZMode"), "1, 3, 1");

  // After a set-up of three stages, an empty one brings the count back to
  // one, so no stage of the other set-up runs after it.
  tTEV Three;
  for (int i = 0; i < 3; ++i) Three.AddStage();
  Three.Apply();
  EXPECT_EQ(LastArgs("GXSetNumTevStages"), "3");
  Rec().Clear();
  Tev.Apply();
  EXPECT_EQ(Args("GXSetNumTevStages"), std::vector<std::string>{"1"});
  EXPECT_EQ(Args("GXSetTevColorIn"), std::vector<std::string>{"0, 15, 15, 15, 10"});
  // With a bias the stage after the pass-through adds it.
  Rec().Clear();
  Tev.Apply(0x10);
  EXPECT_EQ(LastArgs("GXSetNumTevStages"), "2");
  EXPECT_EQ(LastArgs("GXSetTevOrder"), "1, 0, 0, 255");
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(TEVApply, TheFirstApplySendsEveryStepInOrder) {
  tTEV Tev;
  Build(Tev);
  Tev.Apply();
  EXPECT_EQ(Calls(), FullSequence());
  EXPECT_EQ(Args("GXSetTevSwapModeTable"), (std::vector<std::string>{"0, 0, 1, 2, 3", "1, 3, 3, 3, 3"}));
  EXPECT_EQ(LastArgs("GXSetTevKColor"), "0, 0A141E00");
  EXPECT_EQ(LastArgs("GXSetNumTexGens"), "1");
  EXPECT_EQ(LastArgs("GXSetTexCoordGen2"), "0, 1, 4, 60, 0, 125");
  EXPECT_EQ(LastArgs("GXSetNumIndStages"), "0");
  EXPECT_EQ(LastArgs("GXSetNumTevStages"), "2");
  EXPECT_EQ(Args("GXSetTevColorIn"), (std::vector<std::string>{"0, 15, 10, 8, 15", "1, 15, 0, 14, 15"}));
  EXPECT_EQ(Args("GXSetTevKColorSel"), (std::vector<std::string>{"0, 0", "1, 12"}));
  EXPECT_EQ(Args("GXSetTevSwapMode"), (std::vector<std::string>{"0, 0, 0", "1, 0, 1"}));
  EXPECT_EQ(LastArgs("GXSetZTexture"), "0, 17, 0x000000");
  EXPECT_EQ(LastArgs("GXSetZCompLoc"), "1");
  EXPECT_EQ(LastArgs("GXSetBlendMode"), "1, 4, 5, 0");
  const std::vector<TestTextureLoad> Loads = TestBitmap_Loads(Rec());
  ASSERT_EQ(Loads.size(), 1u);
  EXPECT_EQ(Loads[0].m_pImage, m_pBitmap->GetImageData());
  EXPECT_EQ(Loads[0].m_Map, uint32_t(GX_TEXMAP0));
  EXPECT_FALSE(Tev.IsModified());
}

TEST_F(TEVApply, TexturesWithoutABitmapBindTheDefaultTexture) {
  tTEV Tev;
  Tev.AddTexture(nullptr);
  Tev.AddTexture(m_pBitmap);
  Tev.AddTexture(nullptr);
  // Without a default texture those maps are left alone.
  Tev.Apply();
  std::vector<TestTextureLoad> Loads = TestBitmap_Loads(Rec());
  ASSERT_EQ(Loads.size(), 1u);
  EXPECT_EQ(Loads[0].m_pImage, m_pBitmap->GetImageData());
  EXPECT_EQ(Loads[0].m_Map, uint32_t(GX_TEXMAP1));

  tQFAssetGroup* pVantrel = tQFAssetPool::GetRoot()->CreateGroup(tQFAssetName("Vantrel"), false, false);
  ASSERT_NE(pVantrel, nullptr);
  tWIIBitmap* pDefault = FakeGraphics_NewBitmap("Default", pVantrel);
  tQFAssetGroup* pCurrent = tQFAssetPool::GetCurrentGroup();
  tTEV::SetDirty();
  Rec().Clear();
  Tev.Apply();
  Loads = TestBitmap_Loads(Rec());
  ASSERT_EQ(Loads.size(), 3u);
  EXPECT_EQ(Loads[0].m_pImage, pDefault->GetImageData());
  EXPECT_EQ(Loads[0].m_Map, uint32_t(GX_TEXMAP0));
  EXPECT_EQ(Loads[1].m_pImage, m_pBitmap->GetImageData());
  EXPECT_EQ(Loads[2].m_pImage, pDefault->GetImageData());
  EXPECT_EQ(Loads[2].m_Map, uint32_t(GX_TEXMAP2));
  EXPECT_EQ(pDefault->GetReferenceCount(), 1);  // found once, and kept
  EXPECT_EQ(tQFAssetPool::GetCurrentGroup(), pCurrent);

  tTEV::Shutdown();
  EXPECT_EQ(pDefault->GetReferenceCount(), 0);
  FakeGraphics_Reset();
  pVantrel->Delete(false);
}

TEST_F(TEVApply, ApplyingAgainSendsOnlyThePerDrawMatrices) {
  tTEV Tev;
  Build(Tev);
  Tev.SetSpecularShader(GX_TEXMTX1);
  Tev.SetReflectionShader(GX_TEXMTX2);
  TestModel Model;  // its stack the identity
  tWIIMaterial Material{"material"};
  Model->ModifyFlags(0xFFFFFFFFu, 0);  // no console flags
  msmatrix ModelView = *QFMatrix_GetUnity();

  Tev.Apply(0, Model.Get(), &Material, &ModelView);
  std::vector<std::string> First = Calls();
  Rec().Clear();
  Tev.Apply(0, Model.Get(), &Material, &ModelView);
  EXPECT_EQ(Calls(), Repeat("GXLoadTexMtxImm", 3));
  EXPECT_EQ(Args("GXLoadTexMtxImm"), (std::vector<std::string>{"33, 1", "36, 0", "64, 0"}));

  // Without the matrices nothing at all.
  tTEV Plain;
  Build(Plain);
  Plain.Apply();
  Rec().Clear();
  Plain.Apply();
  EXPECT_TRUE(Rec().calls.empty());
  // Texture bindings happen on full applies only.
  Rec().Clear();
  Plain.Apply();
  EXPECT_TRUE(TestBitmap_Loads(Rec()).empty());

  // After SetDirty everything again, and the pipeline's mirror is trusted
  // afterwards.
  tTEV::SetDirty();
  Rec().Clear();
  Tev.Apply(0, Model.Get(), &Material, &ModelView);
  EXPECT_EQ(Calls(), First);
  Rec().Clear();
  Tev.Apply(0, Model.Get(), &Material, &ModelView);
  EXPECT_EQ(Rec().calls.size(), 3u);
  // A change through an operation, or another bias, takes the full path.
  Tev.SetColourUpdate(GX_FALSE);
  Rec().Clear();
  Tev.Apply(0, Model.Get(), &Material, &ModelView);
  EXPECT_EQ(Args("GXSetColorUpdate"), std::vector<std::string>{"0"});
  EXPECT_EQ(Rec().Count("GXSetTevDirect"), 16u);
  Rec().Clear();
  Tev.Apply(0x20, Model.Get(), &Material, &ModelView);
  EXPECT_EQ(Rec().Count("GXSetTevDirect"), 16u);
}

TEST_F(TEVApply, AnotherSetUpSendsOnlyWhatDiffers) {
  tTEV A, B;
  Build(A);
  Build(B);
  A.Apply();
  Rec().Clear();
  B.Apply();
  // Stages, generators, textures and direct stages always; the rest only
  // when it differs from the mirror.
  for (const char* pName : {"GXSetZMode", "GXSetTevKColor", "GXSetNumTexGens", "GXSetNumIndStages",
                            "GXSetNumTevStages", "GXSetZTexture", "GXSetAlphaCompare", "GXSetZCompLoc",
                            "GXSetBlendMode", "GXSetColorUpdate", "GXSetAlphaUpdate", "GXSetDstAlpha"})
    EXPECT_EQ(Rec().Count(pName), 0u) << pName;
  EXPECT_EQ(Rec().Count("GXSetTevSwapModeTable"), 0u);
  EXPECT_EQ(Rec().Count("GXSetTevDirect"), 16u);
  EXPECT_EQ(Rec().Count("GXSetTevColorIn"), 2u);
  EXPECT_EQ(Rec().Count("GXSetTexCoordGen2"), 1u);
  EXPECT_EQ(Rec().Count("GXLoadTexObj"), 1u);

  // A different konstant value and swap table are sent, and only they.
  GXTevKColorSel Sel;
  B.ClearKonstants();
  B.AddKonstant24(GXColor{99, 20, 30, 0}, &Sel);
  B.GetSwapTable(1)->SetParams(GX_CH_BLUE, GX_CH_BLUE, GX_CH_BLUE, GX_CH_BLUE);
  A.Apply();
  Rec().Clear();
  B.Apply();
  EXPECT_EQ(Args("GXSetTevKColor"), std::vector<std::string>{"0, 63141E00"});
  EXPECT_EQ(Args("GXSetTevSwapModeTable"), std::vector<std::string>{"1, 2, 2, 2, 2"});
}

// Channel colours go out once while they stay the same; a different colour,
// SetDirty, a half channel or a Send form puts the next one out again.
TEST_F(TEVApply, ChannelColoursAreSentWhenTheyDiffer) {
  const GXColor Red{255, 0, 0, 255}, Blue{0, 0, 255, 128};
  tTEV::SetChanMatColor(GX_COLOR0A0, Red);
  tTEV::SetChanMatColor(GX_COLOR0A0, Red);
  tTEV::SetChanAmbColor(GX_COLOR0A0, Red);  // the ambient colour is its own
  tTEV::SetChanMatColor(GX_COLOR1A1, Red);  // and so is the other channel
  tTEV::SetChanMatColor(GX_COLOR0A0, Blue);
  tTEV::SetChanMatColor(GX_COLOR0A0, Blue);
  EXPECT_EQ(Args("GXSetChanMatColor"), (std::vector<std::string>{"4, FF0000FF", "5, FF0000FF", "4, 0000FF80"}));
  EXPECT_EQ(Args("GXSetChanAmbColor"), std::vector<std::string>{"4, FF0000FF"});

  Rec().Clear();
  tTEV::SetDirty();
  tTEV::SetChanMatColor(GX_COLOR0A0, Blue);
  tTEV::SetChanMatColor(GX_COLOR0, Red);   // only half of the pair is known now
  tTEV::SetChanMatColor(GX_COLOR0A0, Blue);
  tTEV::SendChanAmbColor(GX_COLOR0A0, Red);  // sent although it is known
  tTEV::SetChanAmbColor(GX_COLOR0A0, Red);
  EXPECT_EQ(Args("GXSetChanMatColor"), (std::vector<std::string>{"4, 0000FF80", "0, FF0000FF", "4, 0000FF80"}));
  EXPECT_EQ(Args("GXSetChanAmbColor"), std::vector<std::string>{"4, FF0000FF"});
}

// A pass's three channel colours at once: all three known puts nothing out;
// otherwise only those that differ go, in the order of the single forms.
TEST_F(TEVApply, PassChannelColoursSendOnlyWhatDiffers) {
  tTEV::SetDirty();
  tTEV::SetPassChanColours(0x10203040u, 0xFFFFFFFFu, 0xE0E0E0FFu);
  EXPECT_EQ(Args("GXSetChanMatColor"), (std::vector<std::string>{"4, 10203040", "5, FFFFFFFF"}));
  EXPECT_EQ(Args("GXSetChanAmbColor"), std::vector<std::string>{"5, E0E0E0FF"});

  Rec().Clear();
  tTEV::SetPassChanColours(0x10203040u, 0xFFFFFFFFu, 0xE0E0E0FFu);
  tTEV::SetChanMatColor(GX_COLOR0A0, GXColor{0x10, 0x20, 0x30, 0x40});
  EXPECT_TRUE(Args("GXSetChanMatColor").empty());
  EXPECT_TRUE(Args("GXSetChanAmbColor").empty());

  tTEV::SetPassChanColours(0x10203041u, 0xFFFFFFFFu, 0xE0E0E0FFu);  // the diffuse colour alone changed
  tTEV::SetChanAmbColor(GX_COLOR1, GXColor{1, 2, 3, 4});             // half of the second pair is unknown now
  tTEV::SetPassChanColours(0x10203041u, 0xFFFFFFFFu, 0xE0E0E0FFu);
  EXPECT_EQ(Args("GXSetChanMatColor"), std::vector<std::string>{"4, 10203041"});
  EXPECT_EQ(Args("GXSetChanAmbColor"), (std::vector<std::string>{"1, 01020304", "5, E0E0E0FF"}));
}

TEST_F(TEVApply, BlendModesAreResentByWhatTheirTypeUses) {
  struct tBlend {
    GXBlendMode m_Type;
    GXBlendFactor m_Src, m_Dst;
    GXLogicOp m_Op;
  };
  struct tRow {
    tBlend m_From, m_To;
    bool m_bSent;
  };
  const tRow Rows[] = {
      {{GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR}, {GX_BM_NONE, GX_BL_SRCALPHA, GX_BL_ONE, GX_LO_SET}, false},
      {{GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR}, {GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR}, true},
      {{GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR}, {GX_BM_SUBTRACT, GX_BL_ZERO, GX_BL_ONE, GX_LO_OR}, false},
      {{GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR},
       {GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_COPY}, false},
      {{GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR},
       {GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE, GX_LO_CLEAR}, true},
      {{GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE, GX_LO_CLEAR}, {GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_CLEAR}, true},
      {{GX_BM_NONE, GX_BL_SRCALPHA, GX_BL_ONE, GX_LO_CLEAR}, {GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE, GX_LO_CLEAR}, true},
      {{GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_AND}, {GX_BM_LOGIC, GX_BL_ZERO, GX_BL_ONE, GX_LO_AND}, false},
      {{GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_AND}, {GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_OR}, true},
      {{GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_CLEAR}, {static_cast<GXBlendMode>(9), GX_BL_ONE, GX_BL_ONE, GX_LO_CLEAR},
       false},
  };
  ReportCapture LayerReports;  // the unknown type, while the mirror is untrusted
  for (const tRow& r : Rows) {
    tTEV From, To;
    From.SetBlendMode(r.m_From.m_Type, r.m_From.m_Src, r.m_From.m_Dst, r.m_From.m_Op);
    To.SetBlendMode(r.m_To.m_Type, r.m_To.m_Src, r.m_To.m_Dst, r.m_To.m_Op);
    From.Apply();
    Rec().Clear();
    To.Apply();
    EXPECT_EQ(Rec().Count("GXSetBlendMode"), r.m_bSent ? 1u : 0u) << r.m_From.m_Type << " to " << r.m_To.m_Type;
  }
  // An untrusted mirror sends any type; the layer checks it.
  tTEV Odd;
  Odd.SetBlendMode(static_cast<GXBlendMode>(9), GX_BL_ONE, GX_BL_ONE, GX_LO_CLEAR);
  tTEV::SetDirty();
  Rec().Clear();
  Odd.Apply();
  EXPECT_EQ(Rec().Count("GXSetBlendMode"), 1u);
  EXPECT_TRUE(LayerReports.Contains("GXSetBlendMode: invalid mode 9"));
}

TEST_F(TEVApply, AnActiveAlphaTestComparesDepthAfterTexturing) {
  tTEV Inactive, Active;
  Inactive.SetAlphaCompare(GX_ALWAYS, 0, GX_AOP_OR, GX_GREATER, 10);
  Active.SetAlphaCompare(GX_GREATER, 10, GX_AOP_AND, GX_ALWAYS, 0);
  Inactive.Apply();
  EXPECT_EQ(LastArgs("GXSetAlphaCompare"), "7, 0, 1, 4, 10");
  EXPECT_EQ(LastArgs("GXSetZCompLoc"), "1");
  Rec().Clear();
  Active.Apply();
  EXPECT_EQ(LastArgs("GXSetAlphaCompare"), "4, 10, 0, 7, 0");
  EXPECT_EQ(LastArgs("GXSetZCompLoc"), "0");
  Rec().Clear();
  Inactive.Apply();
  EXPECT_EQ(LastArgs("GXSetZCompLoc"), "1");
}

// ---------------------------------------------------------------------------
// Depth
// ---------------------------------------------------------------------------
class TEVDepth : public QF3DFixture {
 protected:
  tWIIBitmap* m_pBitmap = FakeGraphics_NewBitmap("tex", nullptr);
  tTEV m_Tev;

  TEVDepth() {
    m_Tev.AddTexture(m_pBitmap);
    m_Tev.AddTexCoordGen(GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
    tStage* p = m_Tev.AddStage();
    p->SetTevOrder(GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    p->SetTevOp(GX_MODULATE);
  }

  void ExpectBias(const std::string& Bias) {
    EXPECT_EQ(LastArgs("GXSetNumTexGens"), "2");
    EXPECT_EQ(LastArgs("GXSetNumTevStages"), "2");
    const std::vector<std::string> Loads = Args("GXLoadTexObj");
    ASSERT_EQ(Loads.size(), 2u);
    // The zero depth texture on map 1.
    EXPECT_NE(Loads[1].find(" 8x8 format 17 levels 1 wrap 0/0"), std::string::npos) << Loads[1];
    EXPECT_EQ(Loads[1].substr(Loads[1].size() - 3), ", 1");
    EXPECT_EQ(Args("GXSetTexCoordGen2"), (std::vector<std::string>{"0, 1, 4, 60, 0, 125", "1, 1, 0, 60, 0, 125"}));
    EXPECT_EQ(LastArgs("GXSetTevOrder"), "1, 1, 1, 255");       // coordinate 1, map 1, no channel
    EXPECT_EQ(LastArgs("GXSetTevColorIn"), "1, 15, 15, 15, 0");  // GX_PASSCLR of the previous stage
    EXPECT_EQ(LastArgs("GXSetZTexture"), "1, 17, " + Bias);
    EXPECT_EQ(LastArgs("GXSetZCompLoc"), "0");
  }
};

TEST_F(TEVDepth, ABiasAddsAZeroDepthTextureStage) {
  m_Tev.Apply(0x1234);
  ExpectBias("0x001234");
  // Bits above the low 24 are dropped before anything else.
  Rec().Clear();
  tTEV::SetDirty();
  m_Tev.Apply(0xFF001234);
  ExpectBias("0x001234");
  // Back without a bias: the z texture is switched off.
  Rec().Clear();
  m_Tev.Apply(0);
  EXPECT_EQ(LastArgs("GXSetZTexture"), "0, 17, 0x000000");
  EXPECT_EQ(LastArgs("GXSetNumTevStages"), "1");
  EXPECT_EQ(LastArgs("GXSetNumTexGens"), "1");
  EXPECT_EQ(LastArgs("GXSetZCompLoc"), "1");
}

TEST_F(TEVDepth, AHighBiasWithZeroLowBitsIsNoBias) {
  m_Tev.Apply(0x1000000);
  EXPECT_EQ(LastArgs("GXSetNumTexGens"), "1");
  EXPECT_EQ(LastArgs("GXSetNumTevStages"), "1");
  EXPECT_EQ(LastArgs("GXSetZTexture"), "0, 17, 0x000000");
  EXPECT_EQ(Rec().Count("GXLoadTexObj"), 1u);
}

TEST_F(TEVDepth, ModelAndMaterialFlagsSwitchTheDepthTestAndWrites) {
  tWIIModel Always, NoWrite, Both, Plain;
  Always.ModifyFlags(0xFFFFFFFFu, tWIIModel::PLOTALWAYS);
  NoWrite.ModifyFlags(0xFFFFFFFFu, tWIIModel::NOZWRITE);
  Both.ModifyFlags(0xFFFFFFFFu, tWIIModel::PLOTALWAYS | tWIIModel::NOZWRITE);
  tWIIMaterial NoTest{"notest"}, Other{"other"};
  SetMaterial(NoTest, tQFMaterial::FLAG_NOZTEST, 0, 1.0f);
  SetMaterial(Other, tQFMaterial::FLAG_TRANSFORMUV, 0, 1.0f);

  struct tRow {
    tWIIModel* m_pModel;
    tWIIMaterial* m_pMaterial;
    const char* m_pZMode;
    bool m_bBias;
  };
  const tRow Rows[] = {
      {&Plain, &Other, "1, 3, 1", true},   {&Always, nullptr, "0, 3, 1", false},
      {&NoWrite, nullptr, "1, 3, 0", true}, {&Both, nullptr, "0, 3, 0", false},
      {nullptr, &NoTest, "0, 3, 1", false}, {nullptr, nullptr, "1, 3, 1", true},
  };
  for (const tRow& r : Rows) {
    tTEV::SetDirty();
    Rec().Clear();
    m_Tev.Apply(0x1234, r.m_pModel, r.m_pMaterial, nullptr);
    EXPECT_EQ(LastArgs("GXSetZMode"), r.m_pZMode);
    EXPECT_EQ(LastArgs("GXSetNumTevStages"), r.m_bBias ? "2" : "1") << r.m_pZMode;
    EXPECT_EQ(LastArgs("GXSetZTexture"), r.m_bBias ? "1, 17, 0x001234" : "0, 17, 0x000000");
  }
}

TEST_F(TEVDepth, TheSameSetUpForAModelDrawnAlwaysIsNotTakenAsUnchanged) {
  tWIIModel Plain, Always;
  Always.ModifyFlags(0xFFFFFFFFu, tWIIModel::PLOTALWAYS);
  m_Tev.Apply(0x1234, &Plain);
  Rec().Clear();
  m_Tev.Apply(0x1234, &Always);
  EXPECT_EQ(Args("GXSetZMode"), std::vector<std::string>{"0, 3, 1"});
  EXPECT_EQ(LastArgs("GXSetNumTevStages"), "1");
  // And again for the same model: nothing more to send.
  Rec().Clear();
  m_Tev.Apply(0x1234, &Always);
  EXPECT_TRUE(Rec().calls.empty());
  Rec().Clear();
  m_Tev.Apply(0x1234, &Plain);
  EXPECT_EQ(Args("GXSetZMode"), std::vector<std::string>{"1, 3, 1"});
  EXPECT_EQ(LastArgs("GXSetZTexture"), "1, 17, 0x001234");
}

// The set-up applied last, not modified since, yet holding another depth
// function than the pipeline (here by taking over another set-up's values):
// the depth mode is sent again, not skipped as the quick path's.
TEST_F(TEVDepth, ASetUpWithAnotherDepthFunctionSendsItsDepthMode) {
  tTEV Lequal, Always;
  Always.SetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
  Always.Apply();
  Lequal.Apply();
  Lequal = Always;
  Rec().Clear();
  Lequal.Apply();
  EXPECT_EQ(Args("GXSetZMode"), std::vector<std::string>{"1, 7, 1"});
}

// ---------------------------------------------------------------------------
// Specular and reflection matrices
// ---------------------------------------------------------------------------
class TEVMatrix : public QF3DFixture {
 protected:
  // A model at the origin, its bounds centred there.
  const qfvector m_Origin{0.0f, 0.0f, 0.0f};
  std::unique_ptr<TestModel> m_pModel = std::make_unique<TestModel>(&m_Origin);
  tWIIMaterial m_Material{"material"};
  tQFLight m_Light;
  tTEV m_Tev;

  TEVMatrix() {
    m_pModel->Get()->ModifyFlags(0xFFFFFFFFu, 0);  // no console flags
    SetMaterial(m_Material, 0, 0xFFFFFFFF, 1.0f);
    m_Light.SetDiffuse(1.0f, 1.0f, 1.0f);
    m_Light.SetSpecular(1.0f, 1.0f, 1.0f);
    m_Light.SetDirection(0.0f, 0.0f, -1.0f);
    m_Tev.SetSpecularShader(GX_TEXMTX3);
  }
  void UseLight() {
    tWIILightManager::Get()->Reset();
    tWIILightManager::Get()->AddLight(&m_Light);
  }
  // The specular matrix as loaded (texture matrix 3).
  std::vector<float> Specular() {
    m_Tev.SetupSpecularShader(m_pModel->Get(), &m_Material);
    const HostGXRecordedDraw& d = CaptureDraw();
    std::vector<float> v;
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 4; ++c) v.push_back(d.texMtx[3][r][c]);
    return v;
  }
  static std::vector<float> Zeros() { return std::vector<float>(8, 0.0f); }
};

TEST_F(TEVMatrix, ALightFacingTheViewerCentresTheHighlight) {
  UseLight();
  EXPECT_EQ(Specular(), (std::vector<float>{7.5f, 0, 0, 0.5f, 0, 7.5f, 0, 0.5f}));
  EXPECT_EQ(LastArgs("GXLoadTexMtxImm"), "39, 1");
  // Shininess scales the look-up.
  SetMaterial(m_Material, 0, 0xFFFFFFFF, 2.0f);
  EXPECT_EQ(Specular(), (std::vector<float>{14.5f, 0, 0, 0.5f, 0, 14.5f, 0, 0.5f}));
}

TEST_F(TEVMatrix, NoHighlightFromBehindOrForABlackMaterial) {
  m_Light.SetDirection(0.0f, 0.0f, 1.0f);
  UseLight();
  EXPECT_EQ(Specular(), Zeros());
  m_Light.SetDirection(0.0f, 0.0f, -1.0f);
  SetMaterial(m_Material, 0, 0x000000FF, 1.0f);  // only alpha
  EXPECT_EQ(Specular(), Zeros());
  // No specular light at all.
  SetMaterial(m_Material, 0, 0xFFFFFFFF, 1.0f);
  tWIILightManager::Get()->Reset();
  EXPECT_EQ(Specular(), Zeros());
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(TEVMatrix, TheHalfAngleNormalLooksUpTheCentre) {
  // A light at 60° to the view: the normal halfway between light and view
  // finds the centre of the texture, and the normal facing the viewer does not.
  const float s = std::sin(1.0471976f), c = std::cos(1.0471976f);
  m_Light.SetDirection(s, 0.0f, -c);
  UseLight();
  const std::vector<float> M = Specular();
  const float hx = s, hz = -c - 1.0f;
  const float Len = std::sqrt(hx * hx + hz * hz);
  // h points at the light's source: −(L + V) normalised is the normal that
  // reflects the light into the eye.
  const float nx = -hx / Len, nz = -hz / Len;
  EXPECT_NEAR(M[0] * nx + M[2] * nz + M[3], 0.5f, 1e-4f);
  EXPECT_NEAR(M[4] * nx + M[6] * nz + M[7], 0.5f, 1e-4f);
  EXPECT_GT(std::fabs(M[2] + M[3] - 0.5f), 0.1f);
}

TEST_F(TEVMatrix, APositionalLightShinesFromItsPositionToTheModel) {
  m_Light.SetType(tQFLight::POSITION);
  m_Light.SetPosition(0.0f, 0.0f, 10.0f);
  const qfvector Centre(0.0f, 0.0f, 3.0f);
  m_pModel = std::make_unique<TestModel>(&Centre);
  msmatrix Stack = *QFMatrix_GetUnity();
  Stack.m[2][3] = -5.0f;  // the centre is at z = −2 in the world
  (*m_pModel)->GetMatrixStack()[0] = Stack;
  UseLight();
  const std::vector<float> M = Specular();
  EXPECT_NEAR(M[0], 7.5f, 1e-5f);
  EXPECT_NEAR(M[3], 0.5f, 1e-5f);
  EXPECT_NEAR(M[5], 7.5f, 1e-5f);
  // At the centre itself the light has no direction: no highlight, no NaN.
  m_Light.SetPosition(0.0f, 0.0f, -2.0f);
  EXPECT_EQ(Specular(), Zeros());
}

TEST_F(TEVMatrix, InvalidSlotsAndPointersAreReported) {
  UseLight();
  m_Tev.SetSpecularShader(GX_IDENTITY);
  m_Tev.SetupSpecularShader(m_pModel->Get(), &m_Material);
  EXPECT_TRUE(Reported("Invalid Specular Matrix ID"));
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(m_Asserts.Last().m_Level, ASSERT_LIFE);
  }
  EXPECT_EQ(Rec().Count("GXLoadTexMtxImm"), 0u);  // the identity slot is left alone
  m_Asserts.Clear();
  m_Tev.SetupSpecularShader(nullptr, &m_Material);
  EXPECT_TRUE(Reported("Invalid Pointer 'pModel' = 0x00000000"));
  m_Tev.SetupSpecularShader(m_pModel->Get(), nullptr);
  EXPECT_TRUE(Reported("Invalid Pointer 'pMaterial' = 0x00000000"));
  m_Tev.SetupReflectionShader(nullptr);
  EXPECT_TRUE(Reported("Invalid Reflection Matrix ID"));
  EXPECT_EQ(Rec().Count("GXLoadTexMtxImm"), 1u);  // only the post-transform matrix
}

TEST_F(TEVMatrix, ReflectionLoadsTheInverseTransposeAndTheSphereMapping) {
  m_Tev.SetReflectionShader(GX_TEXMTX4);
  msmatrix ModelView;
  PSMTXScale(ModelView.m, 2.0f, 4.0f, 0.5f);
  ModelView.m[0][3] = 9.0f;
  m_Tev.SetupReflectionShader(&ModelView);
  const HostGXRecordedDraw& d = CaptureDraw();
  const float IT[3][4] = {{0.5f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 2.0f, 0}};
  const float Post[3][4] = {{0.5f, 0, 0, 0.5f}, {0, -0.5f, 0, 0.5f}, {0, 0, 0, 1}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) {
      EXPECT_FLOAT_EQ(d.texMtx[4][r][c], IT[r][c]) << r << c;
      EXPECT_FLOAT_EQ(d.postMtx[0][r][c], Post[r][c]) << r << c;
    }
  EXPECT_EQ(Args("GXLoadTexMtxImm"), (std::vector<std::string>{"42, 0", "64, 0"}));
}

TEST_F(TEVMatrix, SetTextureMtxLoadsAtOnce) {
  msmatrix m = *QFMatrix_GetUnity();
  m.m[1][3] = 0.25f;
  tTEV::SetTextureMtx(GX_TEXMTX5, GX_MTX2x4, &m);
  EXPECT_EQ(LastArgs("GXLoadTexMtxImm"), "45, 1");
  EXPECT_FLOAT_EQ(CaptureDraw().texMtx[5][1][3], 0.25f);
}

}  // namespace
