// The 3D control: its nodes in the screen's scene graph, its description
// tags, the layout of its rectangle onto the node, drawing in the node's
// frame, ray hit testing and its triggers through a recording controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "InteractionFixture.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLCursorInfo.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLXML.h"
#include "MenuLibTestSupport.h"
#include "QF2D/QF2D.h"
#include "QFAnim/QFAnimTree.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/QFBitmap.h"
#include "QFCull/QFCull.h"
#include "QFMaths/QFAlgebra.h"
#include "QFLight/QFLight.h"
#include "QFMaterial/QFMaterial.h"
#include "QFMaths/QFLocator.h"
#include "QFModel/QFModel.h"
#include "QFMaths/QFTrig.h"
#include "QFParticle/QFParticle.h"
#include "QFBinSort/QFBinSort.h"
#include "QFCamera/QFCamera.h"
#include "QFWorld/QFWorld.h"
#include "Support/HeapHelpers.h"
#include "Support/RecordingAnimControl.h"
#include "Support/TestAnims.h"
#include "Support/TestBitmaps.h"
#include "Support/TestMaterials.h"
#include "Support/TestModels.h"
#include "XQMem/XQMem.h"

namespace {

typedef tQFVars::tVar V;

// The variables 3D controls bind to in these tests.
class tControl3DS : public tMLDS {
 public:
  explicit tControl3DS(const char* pName) : tMLDS(pName, true) {
    static const tQFVars::tVarCreationItemVariableSize s_Vars[] = {
        {V::TYPE_STRING, "Models", QFAsset_FourCC("Mdls"), 0, 0},
        {V::TYPE_MATRIX44, "Matrix", QFAsset_FourCC("Mtrx"), 0, 0},
        {V::TYPE_INTEGER, "Origin", QFAsset_FourCC("Orgn"), 0, 0},
        {V::TYPE_QF2DBOX, "UVs", QFAsset_FourCC("UVs "), 0, 0},
        {V::TYPE_INTEGER, "On", QFAsset_FourCC("On  "), 0, 0},
        {V::TYPE_INVALID, nullptr, 0, 0, 0},
    };
    CreateVarsFromList(s_Vars);
  }
};

const char* const STYLES = "<style Id='s'/><style Id='b' AcceptHighlight='true'/>";

class MLControl3 : public InteractionFixture {
 protected:
  void SetUp() override {
    InteractionFixture::SetUp();
    RecordingAnimControl::Uninstall();
  }
  void TearDown() override {
    if (m_pDS) {
      m_pDS->Release();
      m_pDS = nullptr;
    }
    InteractionFixture::TearDown();
    RecordingAnimControl::Uninstall();
  }
  tMLControl3* C3(const std::string& Name) const { return tMLControl3::Cast(C(Name)); }
  // The test's data source "<group>/c3ds" (made once).
  tControl3DS* DS() {
    if (!m_pDS) {
      const std::string Path = GroupPath() + "/c3ds";
      m_pDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tControl3DS(Path.c_str());
    }
    return m_pDS;
  }
  std::string Var(const char* pName) {
    DS();
    return GroupPath() + "/c3ds/" + pName;
  }
  tControl3DS* m_pDS = nullptr;
};

bool Near(float a, float b) { return std::fabs(a - b) < 1e-4f; }

// An animation of one root node.
TestAnimDesc Anim() {
  TestAnimDesc Desc;
  Desc.m_Roots = {{"world_node", 0, 1}};
  return Desc;
}

}  // namespace

// ---------------------------------------------------------------------------
// Record and screen
// ---------------------------------------------------------------------------
TEST_F(MLControl3, ANewControlOwnsAWorldNodeWithItsAnimationNodeAndHangsUnderTheScreen) {
  Load(std::string(STYLES) + "<basectrl Id='croot' Style='s'><control3 Id='orb' Style='s'/></basectrl>");
  tMLControl3* p = C3("orb");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetControl3Node(), tMLControl3::NODE_NONE);
  tQFWorldNode_List* pWorld = p->GetWorldNode();
  tQFWorldNode_List* pAnim = p->GetAnimNode();
  ASSERT_TRUE(pWorld && pAnim);
  EXPECT_STREQ(pWorld->GetName(), "orb");
  EXPECT_STREQ(pAnim->GetName(), "anim_orb");
  EXPECT_EQ(pAnim->GetpParent(), pWorld);
  EXPECT_EQ(pWorld->GetFirst(), pAnim);
  EXPECT_EQ(pWorld->GetNext(), nullptr) << "the animation node is the only child";
  for (tQFWorldNode_List* pNode : {pWorld, pAnim}) {
    EXPECT_EQ(pNode->GetFlags() & 0x10u, 0x10u);
    auto* pBox = dynamic_cast<tQFWorldAPI_BoundingBox*>(pNode->GetQFWorldProcessAPI());
    ASSERT_NE(pBox, nullptr);
    EXPECT_STREQ(pBox->GetName(), pNode->GetName());
  }

  p->LinkToScreen(m_pScreen);
  EXPECT_EQ(pWorld->GetpParent(), m_pScreen->GetWorldNode());
  EXPECT_EQ(m_pScreen->GetShadows(), pAnim) << "registered as a shadow caster";
  // Linked again under the same node: only visibility and the hidden flag.
  const int32_t Refs = pAnim->GetReferenceCount();
  p->m_SeperateWorldPlot = true;
  p->LinkToScreen(m_pScreen);
  EXPECT_EQ(pAnim->GetReferenceCount(), Refs) << "no second shadow entry";
  EXPECT_TRUE(pWorld->GetHidden());
  EXPECT_FALSE(pAnim->GetHidden());
  // A hidden ancestor hides the animation node.
  C("croot")->SetVisible(false);
  p->LinkToScreen(m_pScreen);
  EXPECT_TRUE(pAnim->GetHidden());
  C("croot")->SetVisible(true);
  p->LinkToScreen(m_pScreen);
  EXPECT_FALSE(pAnim->GetHidden());
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();

  // Unlinked from under the scene's root node: the shadow entry goes.
  ASSERT_EQ(m_pScreen->GetWorldNode()->GetpParent(), nullptr);
  p->Unlink();
  EXPECT_EQ(pWorld->GetpParent(), nullptr);
  EXPECT_EQ(m_pScreen->GetShadows(), nullptr);
  EXPECT_TRUE(pAnim->GetHidden());
  // Under a screen node that hangs below another, it stays.
  tQFWorldNode_List* pRoot = tQFAssetPool::FindOrCreate<tQFWorldNode_List>((GroupPath() + "/c3root").c_str());
  pRoot->AddChild(m_pScreen->GetWorldNode());
  p->AddControlInside(C("croot"));
  EXPECT_EQ(m_pScreen->GetShadows(), pAnim);
  p->Unlink();
  EXPECT_EQ(m_pScreen->GetShadows(), pAnim);
  m_pScreen->RemoveShadow(pAnim);
  pRoot->RemoveChild(m_pScreen->GetWorldNode());
  pRoot->Release();
  p->AddControlInside(C("croot"));
}

TEST_F(MLControl3, ANestedControlHangsUnderItsAncestorsNodeAndAnOldParentIsLeft) {
  Load(std::string(STYLES) +
       "<basectrl Id='croot' Style='s'>"
       "  <control3 Id='outer' Style='s' Node='Anim'><control3 Id='inner' Style='s'/></control3>"
       "</basectrl>");
  tMLControl3* pOuter = C3("outer");
  tMLControl3* pInner = C3("inner");
  ASSERT_TRUE(pOuter && pInner);
  pOuter->LinkToScreen(m_pScreen);
  EXPECT_EQ(pInner->GetWorldNode()->GetpParent(), pOuter->GetAnimNode());
  EXPECT_EQ(pInner->GetParentControl3(), pOuter);
  // Only the top-level control casts shadows.
  m_pScreen->RemoveShadow(pOuter->GetAnimNode());
  EXPECT_EQ(m_pScreen->GetShadows(), nullptr);
  m_pScreen->AddShadow(pOuter->GetAnimNode());

  // Still under another node: it leaves it after the report.
  tQFWorldNode_List* pOther = tQFAssetPool::FindOrCreate<tQFWorldNode_List>((GroupPath() + "/c3other").c_str());
  pOuter->GetAnimNode()->RemoveChild(pInner->GetWorldNode());
  pOther->AddChildAtEnd(pInner->GetWorldNode());
  pInner->LinkToScreen(m_pScreen);
  ExpectMessage("Control3 still attached to an old screen / control");
  EXPECT_EQ(pInner->GetWorldNode()->GetpParent(), pOuter->GetAnimNode());
  EXPECT_EQ(pOther->GetFirst(), nullptr);
  pOther->Release();
}

TEST_F(MLControl3, DestroyingAControlGivesBackEveryReferenceAndBothControllers) {
  Load(std::string(STYLES) + "<basectrl Id='croot' Style='s'/>");
  tQFAnimTree* pTree = TestAnim_NewTree("c3tree", {{"world_node spin", {Anim()}}}, nullptr,
                                        (GroupPath() + "/t/").c_str());
  ASSERT_NE(pTree, nullptr);
  DS();
  const int32_t TreeRefs = pTree->GetReferenceCount();
  const int32_t DSRefs = m_pDS->GetReferenceCount();
  RecordingAnimControl::Install();
  tQFAssetPool::SetGroup((GroupPath() + "/t").c_str());
  tMLControl3* p = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLControl3("gone", nullptr);
  ASSERT_EQ(RecordingAnimControl::Made().size(), 2u);
  p->SetControl3Variable(tMLControl3::VAR_UVS, Var("UVs").c_str());
  tMLControl3::tTrigger* pTrigger = p->AddTrigger("c3tree:world_node spin", "spin");
  ASSERT_NE(pTrigger, nullptr);
  pTrigger->SetVariable(Var("On").c_str());
  EXPECT_NE(pTrigger->m_pAnimGroups, nullptr);
  EXPECT_EQ(pTree->GetReferenceCount(), TreeRefs + 1);
  // A copy holds references of its own.
  tMLControl3* pCopy = static_cast<tMLControl3*>(p->CreateCopy("gonecopy"));
  pCopy->CopyFrom(p);
  EXPECT_EQ(pTree->GetReferenceCount(), TreeRefs + 2);
  EXPECT_EQ(m_pDS->GetReferenceCount(), DSRefs + 4);
  p->Release();
  pCopy->Release();
  EXPECT_EQ(pTree->GetReferenceCount(), TreeRefs);
  EXPECT_EQ(m_pDS->GetReferenceCount(), DSRefs);
  for (RecordingAnimControl* pCtrl : RecordingAnimControl::Made()) EXPECT_EQ(pCtrl, nullptr) << "destroyed";
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  TestAnim_Reset();
}

// ---------------------------------------------------------------------------
// Description tags
// ---------------------------------------------------------------------------
class MLControl3Tags : public MLControl3 {};

TEST_F(MLControl3Tags, AttributesAreReadInTheirOwnWays) {
  Load(std::string(STYLES) +
       "<basectrl Id='croot' Style='s'>"
       "  <control3 Id='lights' Style='s' IncludeLights='false' Node='wORLD'/>"
       "  <control3 Id='other' Style='s' Node='Other' Rotate='1,2' Scale='1,x,3'/>"
       "  <control3 Id='scaled' Style='s' Scale='2,0,4' Depth='7'/>"
       "  <control3 Id='turned' Style='s' Rotate='0,1024,0'/>"
       "  <control3 Id='whole' Style='s' UVs='0,0,1,1'/>"
       "  <control3 Id='half' Style='s' UVs='0,0,1,0.5' SeperateWorldPlot='TRUE' ScreenSpace='yes'/>"
       "</basectrl>");
  EXPECT_TRUE(C3("lights")->GetIncludeLights()) << "present means on";
  EXPECT_EQ(C3("lights")->GetControl3Node(), tMLControl3::NODE_WORLD);
  tMLControl3* pOther = C3("other");
  EXPECT_EQ(pOther->GetControl3Node(), tMLControl3::NODE_NONE);
  EXPECT_EQ(pOther->GetInternalWidth(), 0.0f);
  const msmatrix* pM = pOther->GetLocator()->GetMatrix();
  EXPECT_TRUE(Near(pM->m44[0][1], 0.0f) && Near(pM->m44[1][0], 0.0f)) << "no rotation";
  tMLControl3* pScaled = C3("scaled");
  EXPECT_EQ(pScaled->GetInternalWidth(), 2.0f);
  EXPECT_EQ(pScaled->GetInitialDepth(), 7.0f);
  EXPECT_FALSE(Near(C3("turned")->GetLocator()->GetMatrix()->m44[2][0], 0.0f)) << "turned about y";
  EXPECT_TRUE(Near(pM->m44[2][0], 0.0f));
  EXPECT_FALSE(C3("whole")->GetTransformUVs());
  EXPECT_TRUE(C3("half")->GetTransformUVs());
  EXPECT_TRUE(C3("half")->GetDoSeperateWorldPlot());
  EXPECT_FALSE(C3("half")->GetScreenSpace());
}

TEST_F(MLControl3Tags, TriggersAreReadWithTheirLimitsAndReports) {
  std::string Triggers;
  for (int32_t i = 0; i < tMLControl3::MAX_TRIGGERS + 1; ++i)
    Triggers += "<trigger Id='t" + std::to_string(i) + "' Anim='' States='Norm'/>";
  Load(std::string(STYLES) +
       "<basectrl Id='croot' Style='s'>"
       "  <control3 Id='full' Style='s'>" +
       Triggers +
       "</control3>"
       "  <control3 Id='one' Style='s'>"
       "    <trigger Id='a' Anim='' States='Norm,Bogus' SelectParam='0x10' BlendType='64' BlendDuration='250.9'/>"
       "    <trigger Id='b' Anim='' SelectParam='16' Models='TRUE' StartFrame='3.5' BlendType='-1'/>"
       "  </control3>"
       "</basectrl>");
  tMLControl3* pFull = C3("full");
  ASSERT_NE(pFull, nullptr);
  EXPECT_EQ(pFull->GetNumTriggers(), tMLControl3::MAX_TRIGGERS);
  EXPECT_EQ(pFull->GetTrigger(tMLControl3::MAX_TRIGGERS), nullptr);
  EXPECT_EQ(pFull->GetTrigger(-1), nullptr);
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(m_Asserts.CountContaining("Trigger overflow - trigger not added"), 1) << m_Asserts.Describe();
    EXPECT_TRUE(m_Asserts.Contains("Failed to decode 'Bogus' as part of a state 'Norm,Bogus'"));
  }
  tMLControl3* pOne = C3("one");
  ASSERT_EQ(pOne->GetNumTriggers(), 2);
  tMLControl3::tTrigger* pA = pOne->GetTrigger(0);
  tMLControl3::tTrigger* pB = pOne->GetTrigger(1);
  EXPECT_EQ(pA->GetStates(), 0x01u) << "Norm only";
  EXPECT_EQ(pA->GetSelectFnParam(nullptr), 16);
  EXPECT_EQ(pB->GetSelectFnParam(nullptr), 16);
  EXPECT_NE(pA->m_Flags & tMLControl3::tTrigger::FLAG_OVERRIDE_PARAM, 0u);
  EXPECT_FALSE(pA->GetEmpty()) << "a blend type from a file never sets the empty bit";
  EXPECT_EQ(pA->GetBlendType(), 0u);
  EXPECT_FALSE(pB->GetEmpty());
  EXPECT_EQ(pB->m_Flags & ~0xFFFFFu, 0u) << "nothing above the blend field";
  EXPECT_EQ(pA->GetBlendDuration(), 250);
  EXPECT_EQ(pA->GetStartFrame(), 0.0f);
  EXPECT_EQ(pB->GetStartFrame(), 3.5f);
  EXPECT_TRUE(pB->GetAnimateModels());
  EXPECT_FALSE(pA->GetAnimateModels());
  // A new trigger's values.
  tMLControl3::tTrigger Fresh;
  EXPECT_TRUE(Fresh.GetEmpty());
  EXPECT_EQ(Fresh.GetBlendType(), 0x21u);
  EXPECT_EQ(Fresh.GetBlendDuration(), 500);
  EXPECT_EQ(Fresh.GetStartFrame(), 0.0f);
}

TEST_F(MLControl3Tags, ANameOfAnotherKindGetsANew3DControlAfterTheReport) {
  Load(std::string(STYLES) +
       "<basectrl Id='croot' Style='s'><basectrl Id='dup' Style='s'/><control3 Id='dup' Style='s'/></basectrl>");
  ExpectMessage("Control 'dup' already exists but is not a Control3 at line 1 of Screens/t.xml");
  tMLControl3* pNew = nullptr;
  tMLBaseControl* pBox = nullptr;
  for (tMLBaseControl* p = C("croot")->GetChild(); p; p = p->GetNext()) {
    if (tMLControl3* p3 = tMLControl3::Cast(p)) pNew = p3;
    if (p->GetCtrlType() == tMLBaseControl::BASE) pBox = p;
  }
  ASSERT_NE(pNew, nullptr);
  ASSERT_NE(pBox, nullptr) << "the box keeps its name and place";
  EXPECT_STREQ(pNew->GetName(), "dup");
}

// ---------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------
class MLControl3Layout : public MLControl3 {};

TEST_F(MLControl3Layout, TheRectangleIsMappedOntoTheNodesScaleAndBox) {
  Load(std::string(STYLES) + "<basectrl Id='croot' Style='s'><control3 Id='c' Style='s'/></basectrl>");
  tMLControl3* p = C3("c");
  struct tCase {
    int16_t W, H;
    float iw, ih, id, Depth;
    float sx, sy, sz;
    float bw, bh, bd;
  };
  const tCase Cases[] = {
      {100, 50, 0, 0, 0, 0, 1, 1, 1, 100, 50, 50},
      {100, 50, 2, 0, 0, 0, 50, 50, 1, 2, 1, 50},
      {100, 50, 0, 0, 4, 0, 12.5f, 12.5f, 12.5f, 8, 4, 4},
      {100, 50, 0, 5, 0, 10, 10, 10, 1, 10, 5, 10},
      // 0 high: the divisor is 0, the box keeps the control's own size.
      {100, 0, 0, 0, 4, 0, 0, 0, 0, 100, 0, 4},
      {0, 50, 2, 0, 0, 0, 0, 0, 1, 2, 50, 0},
  };
  for (const tCase& r : Cases) {
    p->SetCurrentWidth(r.W);
    p->SetCurrentHeight(r.H);
    p->SetInitialDepth(r.Depth);
    p->SetInternalSize(r.iw, r.ih, r.id);
    const qfvector* pScale = p->GetLocator()->GetScale();
    ASSERT_NE(pScale, nullptr);
    EXPECT_TRUE(Near(pScale->X, r.sx) && Near(pScale->Y, -r.sy) && Near(pScale->Z, -r.sz))
        << r.W << "x" << r.H << " " << r.iw << "," << r.ih << "," << r.id << ": " << pScale->X << " " << pScale->Y
        << " " << pScale->Z;
    auto* pBox = dynamic_cast<tQFWorldAPI_BoundingBox*>(p->GetWorldNode()->GetQFWorldProcessAPI());
    const tQFCullBox& b = *pBox->GetBoundBox();
    EXPECT_TRUE(std::isfinite(b.m_Max.X) && std::isfinite(b.m_Max.Y) && std::isfinite(b.m_Max.Z));
    EXPECT_TRUE(Near(b.m_Max.X - b.m_Min.X, r.bw) && Near(b.m_Max.Y - b.m_Min.Y, r.bh) &&
                Near(b.m_Max.Z - b.m_Min.Z, r.bd))
        << r.W << "x" << r.H << " " << r.iw << "," << r.ih << "," << r.id;
  }
}

TEST_F(MLControl3Layout, TheNodeSitsAtTheCentreRelativeToA3DAncestorAndABoundMatrixResetsIt) {
  Load(std::string(STYLES) +
       "<basectrl Id='croot' Style='s'>"
       "  <control3 Id='outer' Style='s' Node='Anim'><control3 Id='inner' Style='s'/></control3>"
       "  <control3 Id='bound' Style='s'/>"
       "</basectrl>");
  Place("croot", 0, 0, 640, 480);
  Place("outer", 100, 60, 201, 101);
  Place("inner", 10, 20, 40, 30);
  Place("bound", 0, 0, 80, 60);
  tMLControl3* pOuter = C3("outer");
  tMLControl3* pInner = C3("inner");
  pOuter->LinkToScreen(m_pScreen);
  pOuter->UpdatePosition();
  pOuter->CalculateScale();
  pInner->CalculateScale();
  const qfvector* pPos = pOuter->GetLocator()->GetPosition();
#if ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(Near(pPos->X, 100 + 100.5f) && Near(pPos->Y, 60 + 50.5f));
#else
  EXPECT_TRUE(Near(pPos->X, pOuter->GetScreenX() + 100.5f) && Near(pPos->Y, pOuter->GetScreenY() + 50.5f));
#endif
  const qfvector* pIn = pInner->GetLocator()->GetPosition();
  // The corner within the ancestor (10, 20; the development build's screen
  // position counts from the screen, here 110, 80), less the ancestor's
  // halves truncated toward zero (100 and 50).
  EXPECT_EQ(pInner->GetScreenX(), 110);
  const float x = 10.0f, y = 20.0f;
  EXPECT_TRUE(Near(pIn->X, x - 100 + 20.0f)) << pIn->X;
  EXPECT_TRUE(Near(pIn->Y, 50 - y - 30 + 15.0f)) << pIn->Y;
  EXPECT_GT(pInner->GetLocator()->GetScale()->Y, 0.0f) << "nested: positive y and z";
  EXPECT_GT(pInner->GetLocator()->GetScale()->Z, 0.0f);
  EXPECT_LT(pOuter->GetLocator()->GetScale()->Y, 0.0f);

  tMLControl3* pBound = C3("bound");
  pBound->SetControl3Variable(tMLControl3::VAR_MATRIX, Var("Matrix").c_str());
  ASSERT_NE(pBound->m_pDS[tMLControl3::VAR_MATRIX], nullptr);
  pBound->SetInternalSize(2, 0, 0);
  pBound->SetVerticalPosition();
  const qfvector* pScale = pBound->GetLocator()->GetScale();
  EXPECT_TRUE(Near(pScale->X, 1) && Near(pScale->Y, -1) && Near(pScale->Z, -1));
  const qfvector* pAt = pBound->GetLocator()->GetPosition();
  EXPECT_TRUE(Near(pAt->X, 0) && Near(pAt->Y, 0) && Near(pAt->Z, 0));
  auto* pBox = dynamic_cast<tQFWorldAPI_BoundingBox*>(pBound->GetWorldNode()->GetQFWorldProcessAPI());
  EXPECT_TRUE(Near(pBox->GetBoundBox()->m_Max.X, 40) && Near(pBox->GetBoundBox()->m_Max.Y, 30) &&
              Near(pBox->GetBoundBox()->m_Max.Z, 0.5f));
}

// ---------------------------------------------------------------------------
// Drawing and hit testing
// ---------------------------------------------------------------------------
namespace {

// What the 2D renderer and the controls' drawing state were while the 3D
// control's own rendering ran.
struct tDrawState {
  bool m_Called = false;
  bool m_Has3D = false;
  msmatrix m_3D;
  int16_t m_OffsetX = 0, m_OffsetY = 0;
  bool m_Clip = false;
  bool m_Answer = true;
};
tDrawState g_Draw;

bool RecordDraw(tMLBaseControl*, uint32_t, void*) {
  g_Draw.m_Called = true;
  const msmatrix* p = QF2D_Get3D();
  g_Draw.m_Has3D = p != nullptr;
  if (p) g_Draw.m_3D = *p;
  g_Draw.m_OffsetX = tMLBaseControl::m_RenderOffsetX;
  g_Draw.m_OffsetY = tMLBaseControl::m_RenderOffsetY;
  g_Draw.m_Clip = tMLBaseControl::m_sbSoftwareClip;
  return g_Draw.m_Answer;
}

// A child that counts the times it is drawn.
class tCountedChild : public tMLBaseControl {
 public:
  tCountedChild(const char* pName, tMLStyle* pStyle) : tMLBaseControl(pName, pStyle, BASE, false) {}
  uint8_t Draw(tMLBaseControl* pScrollingBar, uint8_t ParentTransition, uint32_t Modulate) override {
    ++m_Draws;
    return tMLBaseControl::Draw(pScrollingBar, ParentTransition, Modulate);
  }
  int32_t m_Draws = 0;
};

bool SameMatrix(const msmatrix& a, const msmatrix& b) {
  for (int32_t i = 0; i < 12; ++i)
    if (!Near(a[i], b[i])) return false;
  return true;
}

}  // namespace

class MLControl3Drawing : public MLControl3 {
 protected:
  // The 3D control Name placed at (X, Y), W by H, on the screen, its node
  // placed and scaled.
  tMLControl3* Placed(const std::string& Name, int16_t X, int16_t Y, int16_t W, int16_t H) {
    Place(Name, X, Y, W, H);
    tMLControl3* p = C3(Name);
    p->LinkToScreen(m_pScreen);
    p->UpdatePosition();
    p->CalculateScale();
    return p;
  }

  MenuLibDrawing m_Drawing;
};

TEST_F(MLControl3Drawing, ChildrenAreDrawnInTheNodesFrameAndEverythingIsPutBack) {
  Load(std::string(STYLES) +
       "<basectrl Id='croot' Style='s'><control3 Id='c' Style='s'><basectrl Id='kid' Style='s'/>"
       "</control3></basectrl>");
  Place("croot", 0, 0, 640, 480);
  Place("c", 100, 40, 81, 60);
  Place("kid", 0, 0, 20, 10);
  tMLControl3* p = C3("c");
  p->SetRenderFn(tMLRenderFunc::Create((GroupPath() + "/c3draw").c_str(), RecordDraw));
  p->SetTransition(255);
  C("kid")->SetTransition(255);
  p->LinkToScreen(m_pScreen);
  p->UpdatePosition();
  p->CalculateScale();
  QF2D_Set3D(nullptr);
  tQF2DBox Clip;
  Clip.Set(1, 2, 300, 400);

  // NODE_NONE: drawn exactly as a plain control.
  g_Draw = tDrawState();
  tMLBaseControl::m_RenderOffsetX = 7;
  tMLBaseControl::m_RenderOffsetY = 9;
  p->Draw(nullptr, 255, 0xFFFFFFFF);
  EXPECT_TRUE(g_Draw.m_Called);
  EXPECT_FALSE(g_Draw.m_Has3D);

  // NODE_ANIM: the node's world matrix flipped, offsets about the centre,
  // no clip zone while drawing; all of it put back afterwards.
  struct tCase {
    bool m_ClipBefore;
  };
  for (const tCase& r : {tCase{false}, tCase{true}}) {
    p->SetControl3Node(tMLControl3::NODE_ANIM);
    tMLBaseControl::SetClipZone(r.m_ClipBefore ? &Clip : nullptr);
    g_Draw = tDrawState();
    p->Draw(nullptr, 255, 0xFFFFFFFF);
    ASSERT_TRUE(g_Draw.m_Called);
    ASSERT_TRUE(g_Draw.m_Has3D);
    msmatrix Want = *QFMatrix_GetUnity();
    QFMatrix_Multiply(&Want, p->GetAnimNode()->GetWorldMatrix(), tMLControl3::GetNegateMatrix());
    EXPECT_TRUE(SameMatrix(g_Draw.m_3D, Want));
    // Offsets of -x - W/2 (40.5 truncated) and -y - H/2 put the control's
    // own corner, seen while it renders, at minus its half size: it and its
    // children are drawn about its centre.
    EXPECT_EQ(g_Draw.m_OffsetX, -40);
    EXPECT_EQ(g_Draw.m_OffsetY, -30);
    EXPECT_FALSE(g_Draw.m_Clip);
    EXPECT_EQ(QF2D_Get3D(), nullptr);
    EXPECT_EQ(tMLBaseControl::m_RenderOffsetX, 7);
    EXPECT_EQ(tMLBaseControl::m_RenderOffsetY, 9);
    EXPECT_EQ(tMLBaseControl::m_sbSoftwareClip, r.m_ClipBefore);
    if (r.m_ClipBefore) {
      EXPECT_EQ(tMLBaseControl::GetClipZone().BotRight.Y, 400.0f);
    }
  }
  tMLBaseControl::SetClipZone(nullptr);

  // With matrix and origin bound the origin shifts the frame.
  p->SetControl3Variable(tMLControl3::VAR_MATRIX, Var("Matrix").c_str());
  p->SetControl3Variable(tMLControl3::VAR_ORIGIN, Var("Origin").c_str());
  p->m_Origin.m_Value = 0x20;  // left, bottom: +W/2, -H/2
  g_Draw = tDrawState();
  p->Draw(nullptr, 255, 0xFFFFFFFF);
  msmatrix Base = *QFMatrix_GetUnity();
  QFMatrix_Multiply(&Base, p->GetAnimNode()->GetWorldMatrix(), tMLControl3::GetNegateMatrix());
  msmatrix Shift = *QFMatrix_GetUnity();
  QFMatrix_CreateIT(&Shift, 40.5f, -30.0f, 0.0f);
  msmatrix Want = *QFMatrix_GetUnity();
  QFMatrix_Multiply(&Want, &Base, &Shift);
  EXPECT_TRUE(SameMatrix(g_Draw.m_3D, Want));

  // A render function answering false vetoes only the control's own
  // rendering: the children are still drawn (the draw answers as before).
  tCountedChild* pCounted = new (XQMEM_NORMAL, __LINE__, __FILE__) tCountedChild("counted", C("kid")->GetStyle());
  pCounted->AddControlInside(p);
  pCounted->SetTransition(255);
  for (bool Answer : {true, false}) {
    g_Draw = tDrawState();
    g_Draw.m_Answer = Answer;
    pCounted->m_Draws = 0;
    p->Draw(nullptr, 255, 0xFFFFFFFF);
    EXPECT_TRUE(g_Draw.m_Called);
    EXPECT_EQ(pCounted->m_Draws, 1) << "the render function answered " << Answer;
  }
  pCounted->Unlink();
  QFDelete(pCounted);
  tMLBaseControl::m_RenderOffsetX = 0;
  tMLBaseControl::m_RenderOffsetY = 0;
}

TEST_F(MLControl3Drawing, ARayHitsTheBoxOfTheControlAndTheCursorMapsOntoTheDrawnChild) {
  struct tSeg {
    qfvector S, D;
    bool Hit;
    const char* pWhat;
  };
  tQFCullBox Box;
  Box.m_Min = qfvector(-1, -1, -1);
  Box.m_Max = qfvector(1, 1, 1);
  const tSeg Segs[] = {
      {qfvector(0, 0, -5), qfvector(0, 0, 10), true, "through z faces"},
      {qfvector(0, -5, 0), qfvector(0, 10, 0), true, "through y faces"},
      {qfvector(5, 0.5f, 0.5f), qfvector(-10, 0, 0), true, "through x faces"},
      {qfvector(1, 1, -5), qfvector(0, 0, 10), true, "grazing an edge (inclusive)"},
      {qfvector(2, 0, -5), qfvector(0, 0, 10), false, "parallel beside a face"},
      {qfvector(0, 0, -5), qfvector(0, 0, 3), false, "ending short"},
      {qfvector(0, 0, -0.5f), qfvector(0, 0, 1), false, "wholly inside"},
  };
  for (const tSeg& r : Segs) EXPECT_EQ(tMLControl3::IntersectLineBox(&r.S, &r.D, Box), r.Hit) << r.pWhat;

  Load(std::string(STYLES) +
       "<basectrl Id='croot' Style='s'><control3 Id='c' Style='b'><basectrl Id='kid' Style='b'/></control3>"
       "</basectrl>");
  Place("croot", 0, 0, 640, 480);
  Place("kid", 10, 20, 20, 10);
  tMLControl3* p = Placed("c", 100, 40, 80, 60);
  tMLCursorInfo Ray;
  Ray.m_vStart = qfvector(140, 70, -5);
  Ray.m_vEnd = qfvector(140, 70, 5);
  EXPECT_EQ(p->IsPointInside(Ray), tMLBaseControl::INSIDE_Internals);
  Ray.m_vStart = qfvector(200, 70, -5);
  Ray.m_vEnd = qfvector(200, 70, 5);
  EXPECT_EQ(p->IsPointInside(Ray), tMLBaseControl::INSIDE_False) << "never the padding";

  // NODE_ANIM and NODE_WORLD: the point drawn at the child's centre maps
  // back onto the child's rectangle.
  for (tMLControl3::tNode Node : {tMLControl3::NODE_ANIM, tMLControl3::NODE_WORLD}) {
    p->SetControl3Node(Node);
    msmatrix M = *QFMatrix_GetUnity();
    QFMatrix_Multiply(&M, p->GetLocator()->GetMatrix(), tMLControl3::GetNegateMatrix());
    // The child's centre in the control's frame, about the control's centre.
    const qfvector Local(10 + 10 - 40.0f, 20 + 5 - 30.0f, 0.0f);
    qfvector World(0, 0, 0);
    QFVector_TransformCoord(&World, &Local, &M);
    tMLCursorInfo Cursor;
    Cursor.m_vStart = qfvector(World.X, World.Y, World.Z - 5);
    Cursor.m_vEnd = qfvector(World.X, World.Y, World.Z + 5);
    Cursor.IntersectCursorLine(Cursor.m_fPosX, Cursor.m_fPosY);
    p->TransformCursor(Cursor);
    EXPECT_TRUE(Near(Cursor.GetX(), 20.0f) && Near(Cursor.GetY(), 25.0f))
        << Node << ": " << Cursor.GetX() << "," << Cursor.GetY();
  }
}

// A control whose "Scale" gives its model's size (a unit-wide model drawn
// onto an 80 by 60 rectangle) is hit all over that rectangle, as drawn, not
// only within the model's own half unit of its centre.
TEST_F(MLControl3Drawing, AScaledModelIsHitAllOverItsRectangle) {
  Load(std::string(STYLES) +
       "<basectrl Id='croot' Style='s'><control3 Id='c' Style='b' Scale='1,1,1'/></basectrl>");
  Place("croot", 0, 0, 640, 480);
  tMLControl3* p = Placed("c", 100, 40, 80, 60);
  struct tCase {
    float X, Y;
    tMLBaseControl::tInside Inside;
  };
  const tCase Cases[] = {
      {140, 70, tMLBaseControl::INSIDE_Internals},   // the centre
      {175, 95, tMLBaseControl::INSIDE_Internals},   // near a corner
      {101, 41, tMLBaseControl::INSIDE_Internals},   // the other corner
      {185, 70, tMLBaseControl::INSIDE_False},       // right of the rectangle
      {140, 105, tMLBaseControl::INSIDE_False},      // below it
  };
  for (const tCase& r : Cases) {
    tMLCursorInfo Ray;
    Ray.m_vStart = qfvector(r.X, r.Y, -5);
    Ray.m_vEnd = qfvector(r.X, r.Y, 5);
    EXPECT_EQ(p->IsPointInside(Ray), r.Inside) << r.X << "," << r.Y;
  }
}

TEST_F(MLControl3Drawing, TheSeparatePlotClearsAndDrawsOnlyWhatIsOnScreen) {
  Load(std::string(STYLES) + "<basectrl Id='croot' Style='s'><control3 Id='c' Style='s'/></basectrl>");
  Place("croot", 0, 0, 640, 480);
  tMLControl3* p = C3("c");
  p->LinkToScreen(m_pScreen);
  struct tCase {
    int16_t X;
    bool Drawn;
  };
  for (const tCase& r : {tCase{-20000, false}, tCase{100, true}}) {
    Place("c", r.X, 40, 80, 60);
    p->UpdatePosition();
    p->CalculateScale();
    m_Drawing.Recording().Clear();
    p->RenderModel();
    EXPECT_EQ(!m_Drawing.Recording().calls.empty(), r.Drawn) << r.X;
  }
}

// The menu is drawn with re-skinning off; the separate plot draws the models
// hung under the control with it on (a skinned one, such as a frog placed
// under an anchor, kept the pose of its first draw) and puts it back.
TEST_F(MLControl3Drawing, TheSeparatePlotSkinsTheModelsUnderItAgainAndPutsTheSettingBack) {
  struct tSkinProbe : public tQFWorldProcessAPI {
    int32_t GetStackSize() override { return 1; }
    msmatrix* GetStack() override { return &m_Matrix; }
    bool GetPreBuiltStack() override { return false; }
    tQFCullResult IsVisible(tQFCullResult, qfcamera*) override { return QFCULL_ONSCREEN; }
    uint32_t Process(qfcamera*, tQFCullResult) override {
      m_Seen.push_back(tQFModel::ReskinningEnabled());
      return 1;
    }
    msmatrix m_Matrix;
    std::vector<bool> m_Seen;
  } Probe;
  Load(std::string(STYLES) + "<basectrl Id='croot' Style='s'><control3 Id='c' Style='s' Node='Anim'/></basectrl>");
  Place("croot", 0, 0, 640, 480);
  tMLControl3* p = Placed("c", 100, 40, 80, 60);
  tQFWorldNode_List Node("probe");
  Node.SetQFWorldProcessAPI(&Probe, true);
  p->GetAnimNode()->AddChildAtEnd(&Node);
  for (const bool bBefore : {false, true}) {
    Probe.m_Seen.clear();
    tQFModel::EnableReskinning(bBefore);
    p->RenderModel();
    EXPECT_EQ(Probe.m_Seen, std::vector<bool>{true}) << bBefore;
    EXPECT_EQ(tQFModel::ReskinningEnabled(), bBefore);
  }
  p->GetAnimNode()->RemoveChild(&Node);
  Node.SetQFWorldProcessAPI(nullptr, true);
}

// A nested control's separate plot clears the depth of its own rectangle on
// the screen, the one a top-level control at the same place clears (its
// corner counted from the screen instead of its ancestor's landed the
// cleared rectangle elsewhere, and what was drawn before hid the model).
TEST_F(MLControl3Drawing, ANestedControlClearsTheRectangleItStandsOn) {
  Load(std::string(STYLES) +
       "<basectrl Id='croot' Style='s'>"
       "  <control3 Id='outer' Style='s' Node='Anim'><control3 Id='inner' Style='s' Node='Anim'/></control3>"
       "  <control3 Id='alone' Style='s' Node='Anim'/>"
       "</basectrl>");
  Place("croot", 0, 0, 640, 480);
  Place("outer", 100, 60, 200, 100);
  Place("inner", 20, 30, 80, 40);
  Place("alone", 120, 90, 80, 40);
  tMLControl3* pInner = C3("inner");
  tMLControl3* pAlone = C3("alone");
  for (tMLControl3* p : {C3("outer"), pAlone}) p->LinkToScreen(m_pScreen);
  for (tMLControl3* p : {C3("outer"), pInner, pAlone}) {
    p->UpdatePosition();
    p->CalculateScale();
  }
  // The first draw of the plot is the cleared quad, in screen pixels.
  auto Cleared = [this](tMLControl3* p) {
    m_Drawing.Recording().Clear();
    p->RenderModel();
    std::vector<float> Box = {1e9f, 1e9f, -1e9f, -1e9f};
    const std::vector<HostGXRecordedDraw>& Draws = m_Drawing.Recording().draws;
    if (Draws.empty()) return Box;
    for (const HostGXRecordedVertex& v : Draws.front().vertices) {
      Box[0] = std::min(Box[0], v.pos[0]);
      Box[1] = std::min(Box[1], v.pos[1]);
      Box[2] = std::max(Box[2], v.pos[0]);
      Box[3] = std::max(Box[3], v.pos[1]);
    }
    return Box;
  };
  const std::vector<float> Alone = Cleared(pAlone);
  const std::vector<float> Inner = Cleared(pInner);
  ASSERT_LT(Alone[0], Alone[2]) << "a top-level control clears a rectangle";
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(Inner[i], Alone[i], 0.5f) << i;
}

TEST_F(MLControl3Drawing, TheMatrixOfAChildIsItsNodesFlippedAndMovedToTheCornerAndTheControlsOwnIsItsParents) {
  Load(std::string(STYLES) +
       "<basectrl Id='croot' Style='s'><control3 Id='c' Style='s'><basectrl Id='kid' Style='s'/></control3>"
       "<basectrl Id='plain' Style='s'/></basectrl>");
  Place("croot", 0, 0, 640, 480);
  Place("c", 100, 40, 81, 61);
  tMLControl3* p = C3("c");
  p->LinkToScreen(m_pScreen);
  p->UpdatePosition();
  p->CalculateScale();
  ASSERT_NE(m_pScreen->GetMatrix(), nullptr);
  EXPECT_EQ(C("kid")->GetMatrix(), m_pScreen->GetMatrix()) << "NODE_NONE: a plain frame";
  // The halves truncated toward zero: 40 and 30.
  msmatrix Half = *QFMatrix_GetUnity();
  QFMatrix_CreateIT(&Half, -40.0f, -30.0f, 0.0f);
  p->SetControl3Node(tMLControl3::NODE_ANIM);
  msmatrix Node = *QFMatrix_GetUnity();
  QFMatrix_Multiply(&Node, p->GetAnimNode()->GetWorldMatrix(), tMLControl3::GetNegateMatrix());
  msmatrix Want = *QFMatrix_GetUnity();
  QFMatrix_Multiply(&Want, &Node, &Half);
  EXPECT_TRUE(SameMatrix(*C("kid")->GetMatrix(), Want));
  // The 3D control itself is placed and drawn in its parent's frame (its
  // separate plot projects its corners through it), never its own node's.
  EXPECT_EQ(p->GetMatrix(), m_pScreen->GetMatrix());
  p->SetScreenSpace(true);
  QFMatrix_Multiply(&Want, m_pLib->GetScreenSpaceMatrix(tMLControl3::SCREEN_SPACE_DEPTH), &Half);
  EXPECT_TRUE(SameMatrix(*C("kid")->GetMatrix(), Want));
  EXPECT_EQ(C("plain")->GetMatrix(), m_pScreen->GetMatrix());
}

// ---------------------------------------------------------------------------
// Triggers
// ---------------------------------------------------------------------------
class MLControl3Triggers : public MLControl3 {
 protected:
  void SetUp() override {
    MLControl3::SetUp();
    RecordingAnimControl::Install();
    Load(std::string(STYLES) + "<basectrl Id='croot' Style='s'/>");
    tQFAssetPool::SetGroup((GroupPath() + "/t").c_str());
    TestAnimDesc One = Anim();
    TestAnimDesc Evented = Anim();
    Evented.m_EventTracks = {{1.0f}, {2.0f}};
    m_pTree = TestAnim_NewTree("c3anims",
                               {{"world_node spin", {One}},
                                {"world_node three", {Anim(), Anim(), Anim()}},
                                {"world_node events", {Evented}}},
                               &m_Anims, (GroupPath() + "/t/").c_str());
    ASSERT_NE(m_pTree, nullptr);
    ASSERT_EQ(m_Anims.size(), 5u);
    const char* const Names[] = {"spin", "three0", "three1", "three2", "events"};
    for (size_t i = 0; i < m_Anims.size(); ++i) RecordingAnimControl::Names()[m_Anims[i]] = Names[i];
    tQFAssetPool::SetGroup((GroupPath() + "/t").c_str());
    m_p = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLControl3("anim3", nullptr);
    m_p->AddControlInside(C("croot"));
    m_p->SetTransition(255);
    m_p->SetSelectFn(tMLBaseControl::CreateFunction((GroupPath() + "/c3select").c_str(), RecordSelect));
    s_Selects.clear();
    Log().clear();
  }
  void TearDown() override {
    if (m_p) m_p->Release();
    TestAnim_Reset();
    QFAlgebra_SetRndHook(nullptr);
    MLControl3::TearDown();
  }
  static void RecordSelect(tMLBaseControl*, tMLBaseControl* pParent, tAction Action, int32_t User, void*) {
    if (Action == ACTION_ANIMCOMPLETE)
      s_Selects.push_back("complete " + std::to_string(reinterpret_cast<uintptr_t>(pParent)) + " " +
                          std::to_string(User));
    if (Action == ACTION_ANIMEVENTTRIGGER) {
      const auto* pInfo = reinterpret_cast<const tMLControl3::tEventInfo*>(pParent);
      s_Selects.push_back("event " + std::to_string(pInfo->m_TriggerIndex) + " " +
                          std::to_string(pInfo->m_EventIndex) + " " +
                          (pInfo->m_pEventTrackName ? pInfo->m_pEventTrackName : "null"));
    }
  }
  static std::vector<std::string>& Log() { return RecordingAnimControl::Log(); }
  // The log lines of one frame with the lines of Animate dropped.
  static std::vector<std::string> Played() {
    std::vector<std::string> Out;
    for (const std::string& s : Log())
      if (s.find("Animate") == std::string::npos) Out.push_back(s);
    Log().clear();
    return Out;
  }
  RecordingAnimControl* Container() { return RecordingAnimControl::Made()[0]; }
  RecordingAnimControl* Models() { return RecordingAnimControl::Made()[1]; }

  tQFAnimTree* m_pTree = nullptr;
  std::vector<tQFAnim*> m_Anims;
  tMLControl3* m_p = nullptr;
  static std::vector<std::string> s_Selects;
};
std::vector<std::string> MLControl3Triggers::s_Selects;

TEST_F(MLControl3Triggers, AStateTriggerPlaysOnlyInItsStatesOnceShown) {
  tMLControl3::tTrigger* pT = m_p->AddTrigger("c3anims:world_node spin", "t");
  ASSERT_NE(pT, nullptr);
  pT->SetStates("Norm,Over");
  struct tCase {
    tMLState State;
    uint8_t Transition;
    bool Plays;
  };
  const tCase Cases[] = {{NORMAL, 255, true}, {OVER, 255, true},     {CLICKED, 255, false},
                         {DISABLED, 255, false}, {NORMAL, 128, false}};
  for (const tCase& r : Cases) {
    m_p->SetState(r.State);
    m_p->SetTransition(r.Transition);
    m_p->Animate(16.0f);
    const std::vector<std::string> Lines = Played();
    const bool Played = !Lines.empty() && Lines[0] == "0 SetAnim spin container 0 33 500 30 4";
    EXPECT_EQ(Played, r.Plays) << r.State << " " << int(r.Transition) << " " << (Lines.empty() ? "" : Lines[0]);
  }
}

TEST_F(MLControl3Triggers, AnOnTriggerFollowsTheTransitionAndAnUntouchedContainerRests) {
  tMLControl3::tTrigger* pT = m_p->AddTrigger("c3anims:world_node spin", "t");
  pT->SetStates("Norm,On");
  m_p->SetTransition(100);
  m_p->Animate(16.0f);
  EXPECT_EQ(Played(), (std::vector<std::string>{"0 InitialiseAnimation spin container", "0 SetTransitionFrame spin 100"}));
  m_p->SetTransition(255);
  m_p->Animate(16.0f);
  EXPECT_EQ(Played(), std::vector<std::string>{}) << "shown: nothing, and still touching the container";
  // No passing container trigger: the initialised container rests.
  m_p->SetState(CLICKED);
  m_p->Animate(16.0f);
  EXPECT_EQ(Played(), std::vector<std::string>{"0 SetUnityAnimation true"});
  m_p->Animate(16.0f);
  EXPECT_EQ(Played(), std::vector<std::string>{"0 SetUnityAnimation true"}) << "every update";
}

TEST_F(MLControl3Triggers, AGroupOfSeveralDrawsAgainOnlyOnceTheMemberHasLeftTheQueue) {
  std::vector<uint32_t> Draws = {1, 2, 0};
  static std::vector<uint32_t>* s_pDraws;
  s_pDraws = &Draws;
  QFAlgebra_SetRndHook([](uint32_t, uint32_t* pDraw) {
    if (s_pDraws->empty()) return false;
    *pDraw = s_pDraws->front();
    s_pDraws->erase(s_pDraws->begin());
    return true;
  });
  tMLControl3::tTrigger* pT = m_p->AddTrigger("c3anims:world_node three", "t");
  pT->SetStates("Norm");
  EXPECT_EQ(pT->m_nAnimIndex, 1);
  m_p->Animate(16.0f);
  // three1 was not queued yet: a new member is drawn at once.
  EXPECT_EQ(Played(), std::vector<std::string>{"0 SetAnim three2 container 0 33 500 30 4"});
  m_p->Animate(16.0f);
  EXPECT_EQ(Played(), std::vector<std::string>{"0 SetAnim three2 container 0 33 500 30 4"}) << "kept while queued";
  Container()->m_Queued.clear();
  m_p->Animate(16.0f);
  EXPECT_EQ(Played(), std::vector<std::string>{"0 SetAnim three0 container 0 33 500 30 4"});
  EXPECT_EQ(m_p->GetCurrentAnimType(), 0);
  // Out of range: nothing plays and the current type stays.
  m_p->PlayAnim(5);
  EXPECT_EQ(Played(), std::vector<std::string>{});
  EXPECT_EQ(m_p->GetCurrentAnimType(), 0);
}

TEST_F(MLControl3Triggers, CompletionAndEventsAreReportedToTheSelectFunction) {
  tMLControl3::tTrigger* pSpin = m_p->AddTrigger("c3anims:world_node spin", "a");
  pSpin->SetStates("Disa");
  tMLControl3::tTrigger* pEvents = m_p->AddTrigger("c3anims:world_node events", "b");
  pEvents->SetStates("Disa");
  pEvents->SetAnimateModels(true);
  m_p->SetState(DISABLED);
  struct tCase {
    bool Container, Models;
    const char* pWant;
  };
  for (const tCase& r : {tCase{true, false, "complete 1 1"}, tCase{false, true, "complete 2 1"},
                         tCase{true, true, "complete 3 1"}}) {
    Container()->m_Complete = r.Container;
    Models()->m_Complete = r.Models;
    s_Selects.clear();
    m_p->Animate(16.0f);
    EXPECT_EQ(s_Selects, std::vector<std::string>{r.pWant});
  }
  Container()->m_Complete = Models()->m_Complete = false;
  Models()->m_Events = {{0, 7}, {1, 9}};
  s_Selects.clear();
  m_p->Animate(16.0f);
  EXPECT_EQ(s_Selects, (std::vector<std::string>{"event 1 7 track0", "event 1 9 track1"}));

  // Without a factory: no controllers, nothing played or reported.
  RecordingAnimControl::Uninstall();
  tQFAssetPool::SetGroup((GroupPath() + "/t").c_str());
  tMLControl3* pBare = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLControl3("bare3", nullptr);
  EXPECT_EQ(pBare->GetContainerController(), nullptr);
  EXPECT_EQ(pBare->GetModelsController(), nullptr);
  pBare->AddTrigger("c3anims:world_node spin", "a")->SetStates("Norm");
  pBare->SetTransition(255);
  pBare->SetSelectFn(m_p->GetSelectFn());
  s_Selects.clear();
  pBare->Animate(16.0f);
  EXPECT_TRUE(s_Selects.empty());
  pBare->Release();
  m_p->Release();
  m_p = nullptr;
}

TEST_F(MLControl3Triggers, CopiesTakeAReferencePerTreeAndASecondInitKeepsOnePair) {
  m_p->AddTrigger("c3anims:world_node spin", "a");
  const int32_t Refs = m_pTree->GetReferenceCount();
  tQFAssetPool::SetGroup((GroupPath() + "/t").c_str());
  tMLControl3* pCopy = static_cast<tMLControl3*>(m_p->CreateCopy("copy3"));
  pCopy->GetAnimNode()->GetLocator().SetPosition(1, 2, 3);
  pCopy->CopyFrom(m_p);
  EXPECT_EQ(m_pTree->GetReferenceCount(), Refs + 1);
  EXPECT_EQ(pCopy->GetNumTriggers(), 1);
#if ORBIAN_RELEASE_BUILD
  EXPECT_EQ(*pCopy->GetAnimNode()->GetLocator().GetState() & tQFLocator::STATE_ZERO_POSITION,
            tQFLocator::STATE_ZERO_POSITION)
      << "a copied container trigger alone places the animation node";
#endif
  const size_t Made = RecordingAnimControl::Made().size();
  pCopy->Init(nullptr, false);
  EXPECT_EQ(RecordingAnimControl::Made().size(), Made + 2);
  EXPECT_EQ(RecordingAnimControl::Made()[Made - 2], nullptr) << "the first pair was destroyed";
  pCopy->Release();
  EXPECT_EQ(m_pTree->GetReferenceCount(), Refs);
}

// ---------------------------------------------------------------------------
// Models and texture replacement
// ---------------------------------------------------------------------------
class MLControl3Models : public MLControl3 {
 protected:
  void SetUp() override {
    MLControl3::SetUp();
    Load(std::string(STYLES) + "<basectrl Id='croot' Style='s'/>");
    m_Folder = GroupPath() + "/models";
    m_pGroup = tQFAssetPool::CreateGroup(m_Folder.c_str(), false);
    ASSERT_NE(m_pGroup, nullptr);
    // The placeholder pictures bear their materials' names.
    for (const char* pName : {"Poster!2", "Frame!1", "PosterTiger", "PosterLion"}) TestBitmap_New(pName, m_pGroup);
    TestBitmap_SetSize(TestBitmap_New("PosterSpr", m_pGroup), 64, 32, 32, 16, tQFBitmap::BITMAP_SPRITE);
    auto Material = [](const char* pName, const TestEffect& Effect) {
      const std::string s = TestMaterial_Description(pName, TestMaterialRecord{}, {Effect});
      return s.substr(s.find('\n') + 1);
    };
    const std::string Source = "astpack\n" + Material("Poster!2", TestEffect{"TEXTURED", {"Poster!2"}, {}}) +
                               Material("Frame!1", TestEffect{"UNTEXTURED", {}, {}}) +
                               "end\n"
                               "model Poster_A\n  box 1 material=Poster!2\n  lod 1 distance=1000 meshes=1\n"
                               "model Poster_B\n  box 1 material=Frame!1\n  lod 1 distance=1000 meshes=1\n"
                               "model PosterHidden flags=NOTRENDERABLE\n  box 1 material=Poster!2\n"
                               "  lod 1 distance=1000 meshes=1\n"
                               "model Other\n  box 1 material=Poster!2\n  lod 1 distance=1000 meshes=1\n";
    ASSERT_TRUE(TestModel_LoadSource(Source, m_pGroup, &m_pBytes));
    tQFAssetPool::SetGroup((GroupPath() + "/t").c_str());
    m_p = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLControl3("shown", nullptr);
    m_Prefix = m_Folder + "/Poster";
    m_Asserts.Clear();
  }
  void TearDown() override {
    for (tMLControl3* p : {m_p, m_p2})
      if (p) p->Release();
    for (int32_t i = 0; i < 4; ++i) tQFAsset::DoQueuedSafeReleases(nullptr, nullptr);
    TestBitmap_ReleaseAll();
    if (m_pGroup) {
      // Copies before their sources, models before the materials they use.
      DeleteAll([](tQFAsset* p) {
        tQFAssetReferenceable* r = p->GetAssetReferenceable();
        return p->GetTypeID() == tQFModel::TypeID && r && r->ReferenceOf();
      });
      DeleteAll([](tQFAsset* p) { return p->GetTypeID() == tQFModel::TypeID; });
      DeleteAll([](tQFAsset* p) {
        tQFAssetReferenceable* r = p->GetAssetReferenceable();
        return r && r->ReferenceOf();
      });
      DeleteAll([](tQFAsset*) { return true; });
      m_pGroup->Delete(false);
    }
    if (m_pBytes) tXQMem::Release(m_pBytes);
    MLControl3::TearDown();
  }
  template <class tPick>
  void DeleteAll(tPick Pick) {
    for (;;) {
      tQFAsset* pFound = nullptr;
      tQFAssetIteratorBase Assets(m_pGroup, true);
      while (tQFAsset* p = Assets.GetNext())
        if (Pick(p)) {
          pFound = p;
          break;
        }
      if (!pFound) return;
      QFDelete(pFound);
    }
  }
  // The models hung under the control's animation node, in order.
  static std::vector<tQFModel*> Shown(tMLControl3* p) {
    std::vector<tQFModel*> Out;
    for (tQFWorldNode_Base* n = p->GetAnimNode()->GetFirst(); n; n = p->GetAnimNode()->GetNext())
      if (tQFAsset* a = n->GetQFWorldProcessAPI()->GetAsset()) Out.push_back(static_cast<tQFModel*>(a));
    return Out;
  }
  // The material of the first mesh of the model shown whose source is Name.
  static tQFMaterial* MaterialOf(tMLControl3* p, const char* pSource) {
    for (tQFModel* m : Shown(p)) {
      const tQFModel* pFrom = m->ReferenceOf() ? static_cast<tQFModel*>(m->ReferenceOf()) : m;
      if (std::strcmp(pFrom->GetName(), pSource) == 0) return m->GetMaterial(0, 0);
    }
    return nullptr;
  }
  tQFBitmap* Picture(const char* pName) {
    tQFAssetPool::SetGroup(m_pGroup);
    tQFBitmap* p = tQFBitmap::Find(pName);
    if (p) p->DecRef();
    return p;
  }
  std::string m_Folder, m_Prefix;
  tQFAssetGroup* m_pGroup = nullptr;
  void* m_pBytes = nullptr;
  tMLControl3* m_p = nullptr;
  tMLControl3* m_p2 = nullptr;
};

TEST_F(MLControl3Models, APrefixLoadsItsVisibleModelsAndASecondControlGetsCopies) {
  m_p->SetModelPrefix(m_Prefix.c_str(), false);
  std::vector<tQFModel*> Models = Shown(m_p);
  ASSERT_EQ(Models.size(), 2u) << "poster_a and poster_b; not the hidden one, not another prefix";
  std::vector<std::string> Names;
  for (tQFModel* m : Models) Names.push_back(m->GetName());
  std::sort(Names.begin(), Names.end());
  EXPECT_EQ(Names, (std::vector<std::string>{"poster_a", "poster_b"}));
  EXPECT_EQ(m_p->GetModel(0), Models[0]);
  EXPECT_EQ(m_p->GetModel(1), Models[1]);
  for (int32_t Index : {2, 4, -1}) EXPECT_EQ(m_p->GetModel(Index), nullptr) << Index;

  tQFAssetPool::SetGroup((GroupPath() + "/t").c_str());
  m_p2 = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLControl3("second", nullptr);
  m_p2->SetModelPrefix(m_Prefix.c_str(), false);
  for (tQFModel* m : Shown(m_p2)) {
    EXPECT_EQ(std::string(m->GetName()).find("_ref"), 8u) << m->GetName();
    EXPECT_NE(m->ReferenceOf(), nullptr);
  }
  // Each control poses models on nodes of its own: the first keeps its
  // nodes, and posing one leaves the other where it was.
  EXPECT_EQ(Shown(m_p), Models) << "the first control's models stay under it";
  tQFWorldNode_List* pFirst = static_cast<tQFWorldNode_List*>(m_p->GetAnimNode()->GetFirst());
  tQFWorldNode_List* pSecond = static_cast<tQFWorldNode_List*>(m_p2->GetAnimNode()->GetFirst());
  ASSERT_TRUE(pFirst && pSecond);
  ASSERT_NE(pFirst, pSecond);
  const qfvector Before = *pSecond->GetLocator().GetPosition();
  pFirst->GetLocator().SetPosition(Before.X + 5.0f, Before.Y - 3.0f, Before.Z + 1.0f);
  const qfvector* pAfter = pSecond->GetLocator().GetPosition();
  EXPECT_TRUE(Near(pAfter->X, Before.X) && Near(pAfter->Y, Before.Y) && Near(pAfter->Z, Before.Z));
  // The same prefix again changes nothing; none at all releases everything.
  m_p->SetModelPrefix(m_Prefix.c_str(), false);
  EXPECT_EQ(Shown(m_p), Models);
  m_p->SetModelPrefix(nullptr, false);
  EXPECT_TRUE(Shown(m_p).empty());
  EXPECT_EQ(m_p->GetModel(0), nullptr);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(MLControl3Models, DestroyingAControlWithEverythingGivesBackItsBlocksAndEveryReference) {
  ASSERT_NE(TestAnim_NewTree("c3tree", {{"world_node spin", {Anim()}}}, nullptr, (GroupPath() + "/t/").c_str()),
            nullptr);
  RecordingAnimControl::Install();
  // Models of the prefix (copies, as "shown" holds them already), replaced
  // materials, a trigger and both controllers.
  auto Make = [&] {
    tQFAssetPool::SetGroup((GroupPath() + "/t").c_str());
    tMLControl3* p = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLControl3("full", nullptr);
    m_p->SetModelPrefix(m_Prefix.c_str(), false);
    p->SetModelPrefix(m_Prefix.c_str(), false);
    p->SetReplaceTextureString("Lion,Tiger", nullptr);
    EXPECT_NE(p->AddTrigger("c3tree:world_node spin", "Norm"), nullptr);
    return p;
  };
  auto Settle = [] {
    for (int32_t i = 0; i < 4; ++i) tQFAsset::DoQueuedSafeReleases(nullptr, nullptr);
  };
  // A first control makes what lives on (names, pool entries, "shown"'s models).
  Make()->Release();
  Settle();
  std::map<tQFAsset*, int32_t> Refs;
  for (tQFAssetGroup* pGroup : {m_pGroup, tQFAssetPool::CreateGroup((GroupPath() + "/t").c_str(), false)}) {
    tQFAssetIteratorBase Assets(pGroup, true);
    while (tQFAsset* a = Assets.GetNext()) Refs[a] = a->GetReferenceCount();
  }
  ASSERT_FALSE(Refs.empty());
  const int64_t Held = HeapBlocksHeld();

  tMLControl3* p = Make();
  ASSERT_EQ(Shown(p).size(), 2u);
  ASSERT_NE(p->GetContainerController(), nullptr);
  ASSERT_NE(p->GetModelsController(), nullptr);
  EXPECT_NE(HeapBlocksHeld(), Held);
  p->Release();
  Settle();
  EXPECT_EQ(HeapBlocksHeld(), Held) << "the arenas' blocks";
  for (const auto& [pAsset, Count] : Refs) EXPECT_EQ(pAsset->GetReferenceCount(), Count) << pAsset->GetName();
  RecordingAnimControl::Uninstall();
  TestAnim_Reset();
}

TEST_F(MLControl3Models, AReplacementListSwapsMarkedMaterialsPictures) {
  tQF2DBox Window;
  Window.Set(0.0f, 0.0f, 0.5f, 0.5f);
  struct tCase {
    const char* pList;
    bool Window;
    const char* pMaterial;  // the material poster_a shows
    const char* pPicture;   // in its first map (null: not checked)
    bool Transformed;
  };
  const std::string FullPath = "Lion," + m_Folder + "/PosterTiger";
  const tCase Cases[] = {
      {"Lion,Tiger", false, "postertiger", "postertiger", false},
      {"Lion", false, "poster!2", "poster!2", false},
      {"Lion,*Tiger", true, "postertiger", "postertiger", false},
      {FullPath.c_str(), false, "posterfpath", "postertiger", false},
      {"Lion,Spr", false, "posterspr_tfrm", "posterspr", true},
  };
  m_p->SetModelPrefix(m_Prefix.c_str(), false);
  for (const tCase& r : Cases) {
    m_p->SetReplaceTextureString(r.pList, r.Window ? &Window : nullptr);
    EXPECT_EQ(Shown(m_p).size(), 2u) << r.pList << ": each load shows the prefix's models, not earlier copies";
    tQFMaterial* pMat = MaterialOf(m_p, "poster_a");
    ASSERT_NE(pMat, nullptr) << r.pList;
    EXPECT_EQ(std::string(pMat->GetName()).rfind(r.pMaterial, 0), 0u) << r.pList << ": " << pMat->GetName();
    tQFMaterial::tEffect* pEffect = pMat->GetEffect(0);
    ASSERT_NE(pEffect, nullptr);
    ASSERT_NE(pEffect->GetBitmap(0), nullptr);
    EXPECT_STREQ(pEffect->GetBitmap(0)->GetName(), r.pPicture) << r.pList;
    EXPECT_EQ(pMat->GetTransformUV() != nullptr, r.Transformed) << r.pList;
  }
  // The sprite's window: sprite size over texture size.
  EXPECT_EQ(m_p->GetScaleU(), 0.5f);
  EXPECT_EQ(m_p->GetScaleV(), 0.5f);
  // Only the frame's missing "Lion" picture was reported (once a load).
  EXPECT_EQ(m_Asserts.CountContaining("Failed to find texture replace bitmap 'frameLion'"), m_Asserts.Count())
      << m_Asserts.Describe();
}

TEST_F(MLControl3Models, AWindowOverAMaterialWithoutPicturesMovesWithoutAReload) {
  m_p->SetModelPrefix(m_Prefix.c_str(), false);
  m_p->SetControl3Variable(tMLControl3::VAR_UVS, "0,0,1,0.5");
  m_p->SetControl3Variable(tMLControl3::VAR_REPLACE_TEXTURE, "Gold");
  ExpectMessage("Failed to find texture replace bitmap 'frameGold' in '" + m_Folder + "/'");
  tQFMaterial* pFrame = MaterialOf(m_p, "poster_b");
  ASSERT_NE(pFrame, nullptr);
  EXPECT_STREQ(pFrame->GetName(), "framegold_tfrm");
  ASSERT_NE(pFrame->GetTransformUV(), nullptr) << "transformed, no picture read";
  const std::vector<tQFModel*> Before = Shown(m_p);
  m_p->SetControl3Variable(tMLControl3::VAR_UVS, "0,0,0.25,0.5");
  EXPECT_EQ(Shown(m_p), Before) << "moving the window only updates the transforms";
  EXPECT_EQ(MaterialOf(m_p, "poster_b"), pFrame);
  m_p->SetControl3Variable(tMLControl3::VAR_UVS, "0,0,1,1");
  EXPECT_FALSE(m_p->GetTransformUVs());
  EXPECT_NE(MaterialOf(m_p, "poster_b"), pFrame) << "switching the window reloads";
}

TEST_F(MLControl3Models, BoundModelsAreDroppedByReleaseResourcesAndComeBack) {
  DS()->SetString(QFAsset_FourCC("Mdls"), m_Prefix.c_str());
  m_p->SetControl3Variable(tMLControl3::VAR_MODELS, Var("Models").c_str());
  EXPECT_TRUE(Shown(m_p).empty()) << "loaded at the next update";
  m_p->SetTextFromData(true);
  EXPECT_EQ(Shown(m_p).size(), 2u);
  m_p->ReleaseResources();
  EXPECT_TRUE(Shown(m_p).empty());
  m_p->SetTextFromData(true);
  EXPECT_EQ(Shown(m_p).size(), 2u);
}

TEST_F(MLControl3Models, LightsJoinAfterTheModelsOnlyWhenAskedFor) {
  tQFAssetPool::SetGroup(m_pGroup);
  tQFLight* pLamp = tQFAssetPool::FindOrCreate<tQFLight>("PosterLamp");
  ASSERT_NE(pLamp, nullptr);
  pLamp->DecRef();
  const int32_t LampRefs = pLamp->GetReferenceCount();
  m_p->SetModelPrefix(m_Prefix.c_str(), false);
  auto Assets = [&] {
    std::vector<tQFAsset*> Out;
    for (tQFWorldNode_Base* n = m_p->GetAnimNode()->GetFirst(); n; n = m_p->GetAnimNode()->GetNext())
      Out.push_back(n->GetQFWorldProcessAPI()->GetAsset());
    return Out;
  };
  EXPECT_EQ(Assets().size(), 2u) << "no lights unless asked for";
  m_p->SetIncludeLights(true);
  std::vector<tQFAsset*> With = Assets();
  ASSERT_EQ(With.size(), 3u);
  EXPECT_EQ(With[2], pLamp) << "after the models";
  EXPECT_EQ(pLamp->GetReferenceCount(), LampRefs + 1);
  m_p->SetIncludeLights(true);
  EXPECT_EQ(Assets(), With) << "the current value reloads nothing";
  m_p->SetIncludeLights(false);
  EXPECT_EQ(Assets().size(), 2u);
  EXPECT_EQ(pLamp->GetReferenceCount(), LampRefs);
}

// ---------------------------------------------------------------------------
// The emitters of a model prefix
// ---------------------------------------------------------------------------
namespace {
// A prefix's group holding, beside its models, a point, a sprite and a model
// emitter of its prefix (in the material "Frame!1", the model a box of 4
// instances) and one of another prefix.
class MLControl3Emitters : public MLControl3Models {
 protected:
  void SetUp() override {
    MLControl3Models::SetUp();
    QFTrig_Initialise();  // the bounds simulation turns its particles by the tables
    tWIIPointEmitter::GetAssetType();
    tWIISpriteEmitter::GetAssetType();
    tQFModelEmitter::GetAssetType();
    void* pBytes = nullptr;
    ASSERT_TRUE(TestModel_LoadSource(
        "model cube_model\n  instances 4 matrix\n  box 1 material=Frame!1\n  lod 1 distance=1000 meshes=1\n",
        m_pGroup, &pBytes));
    m_Bytes.push_back(pBytes);
    ASSERT_TRUE(TestModel_LoadSource("astpack\n" + Emitter("PRMD", "Poster_cubes", "cube_model") +
                                         Emitter("PRSP", "Poster_sparks", "Frame!1") +
                                         Emitter("PRPT", "Poster_dots", "Frame!1") +
                                         Emitter("PRSP", "Other_sparks", "Frame!1") + "end\n",
                                     m_pGroup, &pBytes));
    m_Bytes.push_back(pBytes);
    tQFAssetPool::SetGroup((GroupPath() + "/t").c_str());
  }
  void TearDown() override {
    // The controls first (they hold the emitters), then the emitters (they
    // hold the material and the model).
    for (tMLControl3** pp : {&m_p, &m_p2})
      if (*pp) {
        (*pp)->Release();
        *pp = nullptr;
      }
    for (int32_t i = 0; i < 4; ++i) tQFAsset::DoQueuedSafeReleases(nullptr, nullptr);
    for (uint32_t Type : {tQFPointEmitter::TypeID, tQFSpriteEmitter::TypeID, tQFModelEmitter::TypeID})
      DeleteAll([Type](tQFAsset* p) { return p->GetTypeID() == Type; });
    MLControl3Models::TearDown();
    for (void* p : m_Bytes) tXQMem::Release(p);
  }
  // An emitter record of 4 particles living 1 s, at the origin, emitting up.
  static std::string Emitter(const char* pType, const char* pName, const char* pAsset) {
    std::string s = std::string("asset ") + pType + " \"" + pName + "\" version=2\n" +
                    "  f32 0 0 0 0 0 1 0 0 0 0 10 0\n  s32 1\n  f32 1 0\n  s32 4 0 0\n  s32 0\n"
                    "  f32 0 0 0 0 0 0\n  str \"\"\n  str \"" + pAsset + "\"\n";
    const std::string Colours = "  u8 255 255 255 255 255 255 255 255 255 255 255 255\n  f32 0.5\n";
    if (std::strcmp(pType, "PRPT") == 0) return s + "  s32 1\n" + Colours;
    s += "  f32 1 0 0 0 0 0 0 0\n";
    if (std::strcmp(pType, "PRSP") == 0) return s + "  s32 1\n" + Colours;
    return s + "  s32 1\n  f32 0 0 1\n  f32 0\n";
  }
  tQFEmitter* Find(const char* pName, uint32_t Type) {
    tQFAssetPool::SetGroup(m_pGroup);
    tQFAsset* p = tQFAssetPool::Find(pName, Type);
    tQFAssetPool::SetGroup((GroupPath() + "/t").c_str());
    if (!p) return nullptr;
    p->DecRef();
    return static_cast<tQFEmitter*>(p->GetAssetReferenceable());
  }
  std::vector<void*> m_Bytes;
  MenuLibDrawing m_Drawing;
};
}  // namespace

TEST_F(MLControl3Emitters, APrefixHangsItsPointSpriteAndModelEmittersAfterItsModelsAndGivesThemBack) {
  tQFEmitter* const Emitters[] = {Find("Poster_dots", tQFPointEmitter::TypeID),
                                  Find("Poster_sparks", tQFSpriteEmitter::TypeID),
                                  Find("Poster_cubes", tQFModelEmitter::TypeID)};
  for (tQFEmitter* p : Emitters) ASSERT_NE(p, nullptr);
  tQFEmitter* pOther = Find("Other_sparks", tQFSpriteEmitter::TypeID);
  ASSERT_NE(pOther, nullptr);
  std::map<tQFAsset*, int32_t> Refs;
  {
    tQFAssetIteratorBase Assets(m_pGroup, true);
    while (tQFAsset* a = Assets.GetNext()) Refs[a] = a->GetReferenceCount();
  }
  m_p->SetModelPrefix(m_Prefix.c_str(), false);
  // The prefix's two models, then its emitters: points, sprites, models.
  std::vector<tQFAsset*> Hung;
  for (tQFWorldNode_Base* n = m_p->GetAnimNode()->GetFirst(); n; n = m_p->GetAnimNode()->GetNext())
    Hung.push_back(n->GetQFWorldProcessAPI()->GetAsset());
  ASSERT_EQ(Hung.size(), 5u);
  for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(Hung[i]->GetTypeID(), tQFModel::TypeID) << i;
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Hung[2 + i], static_cast<tQFAsset*>(Emitters[i])) << i;
    EXPECT_EQ(Emitters[i]->GetReferenceCount(), Refs[Emitters[i]] + 1) << i;
  }
  EXPECT_EQ(pOther->GetReferenceCount(), Refs[pOther]) << "another prefix's emitter stays out";

  // The control's world pass steps them and the sort draws them.
  qfcamera Camera;
  QFCamera_Initialise(&Camera);
  Camera.Location = qfvector(0, -50, 0);
  QFCamera_SetCurrent(nullptr, &Camera);
  const std::vector<float> Ages(Emitters[1]->GetAges(), Emitters[1]->GetAges() + 4);
  tQFBinSort::InitSort(8, 256, 256);
  for (int32_t Frame = 0; Frame < 3; ++Frame) {
    m_p->GetAnimNode()->ProcessWorld(&Camera, false);
    tQFBinSort::SortMeshList(0);
  }
  tQFBinSort::Release();
  for (tQFEmitter* p : Emitters) EXPECT_TRUE(p->IsActive()) << p->GetName() << ": stepped";
  EXPECT_NE(Emitters[1]->GetAges()[0], Ages[0]);
  EXPECT_GT(static_cast<tWIISpriteEmitter*>(Emitters[1])->GetXScale(), 0.0f) << "the sprites were drawn";
  EXPECT_TRUE(static_cast<tQFModel*>(static_cast<tQFAssetReferenceable*>(Emitters[2]->GetEmitAsset()))
                  ->GetUpdatedInstanceData())
      << "the cubes were drawn";
  EXPECT_FALSE(m_Drawing.Recording().draws.empty());

  m_p->Release();
  m_p = nullptr;
  for (int32_t i = 0; i < 4; ++i) tQFAsset::DoQueuedSafeReleases(nullptr, nullptr);
  for (const auto& [pAsset, Count] : Refs) EXPECT_EQ(pAsset->GetReferenceCount(), Count) << pAsset->GetName();
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}
