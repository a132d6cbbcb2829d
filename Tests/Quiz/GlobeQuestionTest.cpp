// The globe questions: coordinates read from the answer and tag texts, the
// globe's control and node found under the fake-globe screen, the turn to
// each place with its one-sided arrival test, the move-on clock and the
// highlight of the place faced, and home location's two buttons; and the
// globe's geographic position.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Globe/GlobeUtils.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLScreen.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "QFModel/QFModel.h"
#include "QFInput/QFInput.h"
#include "QFWorld/QFWorld.h"
#include "QuestionFamilyFixture.h"
#include "Quiz/GlobeQuestion.h"
#include "Support/MenuScreens.h"
#include "Support/TestAnims.h"
#include "Support/TestMaterials.h"
#include "Support/TestModels.h"

namespace {

typedef tDBQuestion tDBQ;
typedef tScreenQuestionTypeOne tQS;
typedef tQuestionType tQT;

TEST(GlobeUtils, GeographicPositionsLieOnTheGlobe) {
  constexpr float HALF_PI = 1.5707963f;
  struct tCase {
    float m_Long, m_Lat, m_Radius;
    float m_X, m_Y, m_Z;
  };
  const tCase Cases[] = {
      {0.0f, 0.0f, 2.0f, 0.0f, 2.0f, 0.0f},
      {HALF_PI, 0.0f, 2.0f, -2.0f, 0.0f, 0.0f},
      {0.0f, HALF_PI, 2.0f, 0.0f, 0.0f, -2.0f},
      {-HALF_PI, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f},
  };
  for (const tCase& c : Cases) {
    pvector v;
    tGlobeUtils::ConvertLonLatToGlobePos(c.m_Long, c.m_Lat, c.m_Radius, v);
    EXPECT_NEAR(v.X, c.m_X, 1e-5f) << c.m_Long << " " << c.m_Lat;
    EXPECT_NEAR(v.Y, c.m_Y, 1e-5f) << c.m_Long << " " << c.m_Lat;
    EXPECT_NEAR(v.Z, c.m_Z, 1e-5f) << c.m_Long << " " << c.m_Lat;
  }
}

TEST(GlobeQuestionCoordinates, TwoFiniteNumbersAfterTheFirstBracketOrNothing) {
  struct tCase {
    const char* m_pText;
    bool m_bRead;
    float m_Lat, m_Long;
  };
  const tCase Cases[] = {
      {"Nairobi [-1.29,36.82]", true, -1.29f, 36.82f},
      {"[ 12.5, -3] and [7,8]", true, 12.5f, -3.0f},
      {"[+4,5", true, 4.0f, 5.0f},
      {"Nairobi", false, 0, 0},
      {"", false, 0, 0},
      {"[", false, 0, 0},
      {"[1,", false, 0, 0},
      {"[1 ,2]", false, 0, 0},
      {"[nan,1]", false, 0, 0},
      {"[1,inf]", false, 0, 0},
      {"[1e40,2]", false, 0, 0},
      {"[x,2]", false, 0, 0},
  };
  for (const tCase& c : Cases) {
    tGlobeQuestion::tLocation Location = {55.0f, 66.0f};
    EXPECT_EQ(tGlobeQuestion::ReadCoordinates(c.m_pText, Location), c.m_bRead) << c.m_pText;
    EXPECT_FLOAT_EQ(Location.m_Latitude, c.m_bRead ? c.m_Lat : 55.0f) << c.m_pText;
    EXPECT_FLOAT_EQ(Location.m_Longitude, c.m_bRead ? c.m_Long : 66.0f) << c.m_pText;
  }
  tGlobeQuestion::tLocation Location = {1.0f, 2.0f};
  EXPECT_FALSE(tGlobeQuestion::ReadCoordinates(nullptr, Location));
}

class GlobeQuestion : public QuestionFamilyTest {
 protected:
  void SetUp() override {
    QuestionFamilyTest::SetUp();
    tMainTestHook::SetMainText("question_yes", "Yes");
    tMainTestHook::SetMainText("question_no", "No");
    tGlobeQuestion::ResetStatics();
    // The menus' camera looks at the globe from +Z.
    qfcamera* pCam = tMenuLib::Get()->GetCamera();
    m_SavedCamera = pCam->Location;
    pCam->Location = qfvector(0.0f, 0.0f, 10.0f, 0.0f);
  }
  void TearDown() override {
    tMenuLib::Get()->GetCamera()->Location = m_SavedCamera;
    for (tQuestionType* p : m_Made) p->Release();
    if (m_pCtrl) m_pCtrl->Release();
    for (tQFWorldNode_List* p : m_Nodes) p->SafeRelease();
    for (int32_t i = 0; i < 4; ++i) tQFAsset::DoQueuedSafeReleases(nullptr, nullptr);
    if (m_pScreen) {
      m_pScreen->Release();
      QFDelete(m_pRoot);
    }
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    if (tQFAssetGroup* pGroup = tQFAssetPool::GetGroup("//quiz/geo_challenge")) {
      // The models before the materials they use.
      DeleteAll(pGroup, true);
      DeleteAll(pGroup, false);
    }
    tQFAssetPool::DeleteGroup("//quiz/geo_challenge", false);
    tQFAssetPool::DeleteGroup("//menulib/main/quiz_fake_globe", false);
    if (m_pBytes) tXQMem::Release(m_pBytes);
    QuestionFamilyTest::TearDown();
  }

  // The fake-globe screen with its control, whose animation node holds a
  // "globe_frame" node and then a "globe" node (scaled by 3, moved to
  // (4, 0, 0)); with bModel the model "globe" of radius 2 in the data group.
  void MakeGlobe(bool bScreen, bool bModel) {
    if (bScreen) m_pScreen = MenuScreens_MakeStandIn("//menulib/main", "quiz_fake_globe", &m_pRoot);
    tQFAssetPool::CreateGroup("//menulib/main/quiz_fake_globe", true);
    m_pCtrl = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLControl3("globecontrol", nullptr);
    tQFAssetPool::CreateGroup("//menulib/main/quiz_fake_globe/nodes", true);
    for (const char* pName : {"globe_frame", "globe"}) {
      tQFWorldNode_List* pNode = new (XQMEM_NORMAL, __LINE__, __FILE__) tQFWorldNode_List(pName);
      m_pCtrl->GetAnimNode()->AddChildAtEnd(pNode);
      m_Nodes.push_back(pNode);
    }
    msmatrix Placed = *QFMatrix_GetUnity();
    for (int32_t i = 0; i < 3; ++i) Placed.m44[i][i] = 3.0f;
    Placed.m44[0][3] = 4.0f;
    Globe()->GetLocator().SetMatrix(&Placed, 0);
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    if (bModel) {
      tQFAssetGroup* pGroup = tQFAssetPool::CreateGroup("//quiz/geo_challenge", false);
      const std::string Material = TestMaterial_Description("Plain", TestMaterialRecord{}, {TestEffect{"UNTEXTURED", {}, {}}});
      const std::string Source = "astpack\n" + Material.substr(Material.find('\n') + 1) +
                                 "end\nmodel globe\n  sphere 1 material=Plain radius=2\n"
                                 "  lod 1 distance=1000 meshes=1\n  bounds\n";
      ASSERT_TRUE(TestModel_LoadSource(Source, pGroup, &m_pBytes));
      tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    }
  }
  static void DeleteAll(tQFAssetGroup* pGroup, bool bModels) {
    for (;;) {
      tQFAsset* pFound = nullptr;
      tQFAssetIteratorBase Assets(pGroup, true);
      while (tQFAsset* p = Assets.GetNext())
        if (!bModels || p->GetTypeID() == tQFModel::TypeID) {
          pFound = p;
          break;
        }
      if (!pFound) return;
      QFDelete(pFound);
    }
  }
  tQFWorldNode_List* Globe() const { return m_Nodes.size() > 1 ? m_Nodes[1] : nullptr; }

  // A geo-challenge of four places, the second right, with or without its
  // fifth answer.
  void LoadGeo(bool bReason) {
    Content C;
    C.Pic(209);
    auto& Q = C.Question(2900, tDBQ::QUESTIONTYPE_GEOCHALLENGE, "Where is the tern?").Pic(209);
    Q.Answer("Nairobi [-1.29,36.82]").Answer("Lima [-12.05,-77.04]", true).Answer("Oslo [59.91,10.75]");
    Q.Answer("Perth");
    if (bReason) Q.Answer("Terns fly far.");
    C.Question(2901, tDBQ::QUESTIONTYPE_HOMELOCATION, "Is this the lion's home?").Pic(209).Tag("[-2.3,34.8]")
        .Answer("Yes, in the Serengeti.", true).Answer("No");
    C.Question(2902, tDBQ::QUESTIONTYPE_HOMELOCATION, "Is this its home?").Tag("[-2.3,")
        .Answer("It lives elsewhere.", false).Answer("No", true);
    ASSERT_TRUE(LoadFamily(C));
  }

  // Every frame of the run: the place faced and the highlighted slot,
  // recorded when either changes.
  std::vector<std::string> RunFor(QuestionCycle& Cycle, tGlobeQuestion* p, int32_t Frames) {
    std::vector<std::string> Seen;
    std::string Last;
    for (int32_t i = 0; i < Frames; ++i) {
      Cycle.Frame(20);
      const std::string Now = std::to_string(p->GetCurrentLocation()) + ":" + std::to_string(QuestionCycle::Int(tQS::ID_AST2));
      if (Now != Last) Seen.push_back(Now);
      Last = Now;
    }
    return Seen;
  }

  qfvector m_SavedCamera{};
  tMLScreen* m_pScreen = nullptr;
  tMLBaseControl* m_pRoot = nullptr;
  tMLControl3* m_pCtrl = nullptr;
  std::vector<tQFWorldNode_List*> m_Nodes;
  void* m_pBytes = nullptr;
};

TEST_F(GlobeQuestion, TheGlobeTurnsToEachPlaceInTurnAndHighlightsTheAnswerItFaces) {
  LoadGeo(true);
  MakeGlobe(true, true);
  tGlobeQuestion* p = static_cast<tGlobeQuestion*>(Make(2900));
  QuestionCycle Cycle(p, &m_Clock);
  Cycle.Load(0);
  Cycle.Setup();
  // The fixed order: the places keep their stored order on screen.
  for (int32_t Slot = 0; Slot < 4; ++Slot) EXPECT_EQ(p->GetAnswerIndex(Slot), Slot);
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANS1), "Nairobi [-1.29,36.82]");
  EXPECT_FLOAT_EQ(p->GetLocation(0).m_Latitude, -1.29f);
  EXPECT_FLOAT_EQ(p->GetLocation(0).m_Longitude, 36.82f);
  EXPECT_FLOAT_EQ(p->GetLocation(2).m_Latitude, 59.91f);
  EXPECT_FLOAT_EQ(p->GetLocation(3).m_Latitude, 0.0f);  // "Perth": no bracket
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_REAS), "Terns fly far.");
  // The "globe" node, not the frame; the radius of the model, the node's
  // orientation without its scale.
  EXPECT_EQ(tGlobeQuestion::GetGlobeNodeValue(), Globe());
  EXPECT_NEAR(tGlobeQuestion::GetGlobeRadius(), 2.0f, 0.05f);
  EXPECT_NEAR(tGlobeQuestion::GetCurrentQ().W, 1.0f, 1e-5f);
  EXPECT_EQ(p->GetCurrentLocation(), 255);

  tQuizEngineTestAccess::SetAnimTree(TestAnim_NewTree("quiz_anims", {{"camera pan_down_03", {TestAnimDesc()}}}));
  // The opening plays the camera and state 1; its completion turns to
  // place 0 (state 2), completed only by select parameter 1.
  p->PlayAnimation(tQT::QA_TYPE_MAIN_ON);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANST), 1);
  EXPECT_TRUE(p->GetHasCameraStarted());
  EXPECT_EQ(Cycle.Animate({{0, 3}}), 1);
  EXPECT_EQ(p->GetCurrentAnimation(), tQT::QA_TYPE_INTER_ON);
  EXPECT_EQ(p->GetCurrentLocation(), 0);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANST), 2);
  p->UpdateWhileAnimating();
  Cycle.Event(-1, 0, 3);
  EXPECT_TRUE(p->UpdateWhileAnimating());
  Cycle.Event(-1, 1, 3);
  EXPECT_FALSE(p->UpdateWhileAnimating());
  EXPECT_EQ(p->GetCurrentAnimation(), tQT::QA_TYPE_IDLE_PLAY);
  for (int32_t Button = 1; Button <= 4; ++Button) EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANVI, Button), 1);

  // Places 0, 1, 2, 3, 0, 2.5 s apart; each slot shown once its turn arrives.
  const std::vector<std::string> Seen = RunFor(Cycle, p, 125 * 5);
  const std::vector<std::string> Expected = {"0:0", "0:1", "1:0", "1:2", "2:0", "2:3", "3:0", "3:4", "0:0", "0:1"};
  EXPECT_EQ(Seen, Expected);
  EXPECT_EQ(Reports(), 0) << m_Asserts.Describe();
  TestAnim_Reset();
}

TEST_F(GlobeQuestion, ATurnTakesFortyUpdatesAndTheOneSidedTestMayArriveEarly) {
  LoadGeo(true);
  MakeGlobe(true, false);
  tGlobeQuestion* p = static_cast<tGlobeQuestion*>(Make(2900));
  QuestionCycle Cycle(p, &m_Clock);
  Cycle.Load(0);
  Cycle.Setup();
  // Without the model the radius stays and the node still turns.
  EXPECT_FLOAT_EQ(tGlobeQuestion::GetGlobeRadius(), 1.0f);
  p->PlayAnimation(tQT::QA_TYPE_INTER_ON);
  const pquat Goal = tGlobeQuestion::GetDesiredQ();
  // The goal brings place 0 onto the line from the globe (its place with X
  // negated, (-4, 0, 0)) to the camera.
  pvector vI;
  tGlobeUtils::ConvertLonLatToGlobePos(36.82f * 3.14159265f / 180.0f, -1.29f * 3.14159265f / 180.0f, 1.0f, vI);
  vI.Rotate(Goal);
  pvector vDir(4.0f, 0.0f, 10.0f);
  vDir.Normalise();
  EXPECT_NEAR(vI * vDir, 1.0f, 1e-4f);
  // 0.025 an update: after 40 the turn's progress is 1 (to float rounding)
  // and the next update lands on the goal.
  for (int32_t Step = 0; Step < 40; ++Step) Cycle.Event(127, 0, 0);
  EXPECT_NEAR(tGlobeQuestion::GetTurnTime(), 1.0f, 1e-5f);
  Cycle.Event(127, 0, 0);
  EXPECT_TRUE(tGlobeQuestion::GetDestinationReached());
  const pquat& Now = tGlobeQuestion::GetCurrentQ();
  EXPECT_NEAR(std::fabs(Now.X * Goal.X + Now.Y * Goal.Y + Now.Z * Goal.Z + Now.W * Goal.W), 1.0f, 1e-4f);
  // The node's locator holds the turn times its scale, its place kept.
  const msmatrix* pM = Globe()->GetLocator().GetMatrix();
  EXPECT_NEAR(pM->m44[0][3], 4.0f, 1e-5f);
  const pvector Column(pM->m44[0][0], pM->m44[1][0], pM->m44[2][0]);
  EXPECT_NEAR(Column.Magnitude(), 3.0f, 1e-4f);
  EXPECT_TRUE(Globe()->GetDirty());

  // Every current component smaller in magnitude than the goal's: arrival
  // on the first step, long before the turn ends.
  const pquat From(0.0f, 0.0f, 0.0f, 1.0f);
  const pquat To(0.098f, 0.6f, 0.6f, 0.52f);
  tGlobeQuestion::SetTurn(From, pquat(0.5f, 0.5f, 0.5f, 0.5f), To, 0.0f);
  Cycle.Event(127, 0, 0);
  EXPECT_TRUE(tGlobeQuestion::GetDestinationReached());
  EXPECT_FLOAT_EQ(tGlobeQuestion::GetTurnTime(), 0.025f);
  // One component larger: not yet.
  tGlobeQuestion::SetTurn(From, pquat(0.0f, 0.9f, 0.0f, 0.0f), To, 0.0f);
  Cycle.Event(127, 0, 0);
  EXPECT_FALSE(tGlobeQuestion::GetDestinationReached());
  // The opening's own frames do not turn the globe.
  tQuizEngineTestAccess::SetAnimTree(TestAnim_NewTree("quiz_anims", {{"camera pan_down_03", {TestAnimDesc()}}}));
  p->PlayAnimation(tQT::QA_TYPE_MAIN_ON);
  tGlobeQuestion::SetTurn(From, From, To, 0.5f);
  Cycle.Event(127, 0, 0);
  EXPECT_FLOAT_EQ(tGlobeQuestion::GetTurnTime(), 0.5f);
  EXPECT_EQ(Reports(), 0) << m_Asserts.Describe();
  TestAnim_Reset();
}

TEST_F(GlobeQuestion, HomeLocationTakesYesAndNoOnButtonsThreeAndTwo) {
  LoadGeo(false);
  MakeGlobe(true, true);
  Teams(2);
  InstallQuiz({2901, 2902}, tQuiz::ROUND_MODE_POINTS_FOR_ALL, true);
  tGlobeQuestion* p = static_cast<tGlobeQuestion*>(Engine()->GetQuiz()->GetCurrentQuestion());
  QuestionCycle Cycle(p, &m_Clock);
  Cycle.Load(0);
  Cycle.Setup();
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANS3), "Yes");
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANS2), "No");
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_QEST), "Is this the lion's home?");
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_REAS), "Yes, in the Serengeti.");
  for (int32_t n = 0; n < 4; ++n) {
    EXPECT_FLOAT_EQ(p->GetLocation(n).m_Latitude, -2.3f);
    EXPECT_FLOAT_EQ(p->GetLocation(n).m_Longitude, 34.8f);
  }
  EXPECT_EQ(p->GetAnswerIndex(0), 0);
  EXPECT_EQ(p->GetAnswerIndex(1), 1);
  p->PlayAnimation(tQT::QA_TYPE_INTER_ON);
  p->UpdateWhileAnimating();
  Cycle.Event(-1, 1, 3);
  EXPECT_FALSE(p->UpdateWhileAnimating());
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANVI, 1), 0);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANVI, 4), 0);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANVI, 3), 1);
  // The turn arrives at the one place: state 5.
  Cycle.Frames(45, 20);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_AST2), tGlobeQuestion::HOME_ARRIVED_STATE);
  // Buttons 1 and 4 record nothing.
  Cycle.Press(0, BUTTON[1]);
  Cycle.Press(0, BUTTON[4]);
  EXPECT_FALSE(p->GetTeamComplete(0));
  Cycle.Press(0, BUTTON[3]);
  Cycle.Press(1, BUTTON[2]);
  EXPECT_TRUE(p->GetAnsweredCorrect(0));
  EXPECT_EQ(p->GetChosenAnswerNum(0), 3);
  EXPECT_EQ(p->GetChosenAnswerIndex(0), static_cast<int32_t>(p->GetAnswerIndex(2)));
  EXPECT_EQ(p->GetChosenAnswer(0), nullptr);
  EXPECT_FALSE(p->GetAnsweredCorrect(1));
  EXPECT_EQ(p->GetChosenAnswerIndex(1), 1);
  EXPECT_TRUE(p->GetQuestionComplete());
  p->HighlightCorrectAnswers();
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANHC, 3), tQS::tHighLight_Correct);
  p->Release();

  // Stored answer 0 wrong: "no" is right; a cut tag text leaves (0, 0).
  tGlobeQuestion* p2 = static_cast<tGlobeQuestion*>(Make(2902));
  QuestionCycle Cycle2(p2, &m_Clock);
  Cycle2.Load(0);
  Cycle2.Setup();
  EXPECT_FLOAT_EQ(p2->GetLocation(0).m_Latitude, 0.0f);
  EXPECT_FLOAT_EQ(p2->GetLocation(3).m_Longitude, 0.0f);
  p2->SelectAnswer(2, 0);
  EXPECT_TRUE(p2->GetAnsweredCorrect(0));
  p2->HighlightCorrectAnswers();
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANHC, 2), tQS::tHighLight_Correct);
  EXPECT_EQ(Reports(), 0) << m_Asserts.Describe();
}

TEST_F(GlobeQuestion, WithoutTheScreenOrTheGlobeTheAnswersStillWork) {
  LoadGeo(false);
  tGlobeQuestion* p = static_cast<tGlobeQuestion*>(Make(2900));
  QuestionCycle Cycle(p, &m_Clock);
  Cycle.Load(0);
  Cycle.Setup();
  EXPECT_EQ(m_Asserts.Contains("quiz fake globe screen not found", true), !ORBIAN_RELEASE_BUILD) << m_Asserts.Describe();
  // No fifth answer: no reason.
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_REAS), "");
  EXPECT_EQ(tGlobeQuestion::GetGlobeNodeValue(), nullptr);
  p->PlayAnimation(tQT::QA_TYPE_INTER_ON);
  EXPECT_EQ(p->GetCurrentLocation(), 0);
  const float Before = tGlobeQuestion::GetTurnTime();
  Cycle.Frames(10, 20);
  EXPECT_FLOAT_EQ(tGlobeQuestion::GetTurnTime(), Before);
  Cycle.Press(0, BUTTON[2]);
  EXPECT_TRUE(p->GetTeamComplete(0));
  EXPECT_TRUE(p->GetAnsweredCorrect(0));  // "Lima", stored second, on slot 2
}

}  // namespace
