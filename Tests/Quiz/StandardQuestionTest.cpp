// The standard question family: pictures by image mode, the answers shown
// and judged, the question reveal, the camera moves, the animation states
// and their completion, classes, facts and standard-3.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Cursor/Cursor.h"
#include "QFInput/QFInput.h"
#include "QFMaths/QFAlgebra.h"
#include "QuestionFamilyFixture.h"
#include "Quiz/ClassesQuestion.h"
#include "Quiz/FactQuestion.h"
#include "Quiz/Standard3Question.h"
#include "Quiz/StandardQuestion.h"
#include "Screen/ScreenFactSheet.h"
#include "Support/TestAnims.h"

namespace {

typedef tDBQuestion tDBQ;
typedef tScreenQuestionTypeOne tQS;
typedef tQuestionType tQT;

class StandardQuestion : public QuestionFamilyTest {
 protected:
  // Four answers, each with its picture 201..204, the first right.
  Content FourPictures(int32_t Type) {
    Content C;
    for (int32_t p = 201; p <= 206; ++p) C.Pic(p);
    C.Question(1900, Type).Pic(205).Tag("The odd one").Answer("A0", true, 201).Answer("A1", false, 202)
        .Answer("A2", false, 203).Answer("A3", false, 204);
    return C;
  }
  static tStandardQuestion* Std(tQuestionType* p) { return static_cast<tStandardQuestion*>(p); }
  // The paths of the answers in display order, joined.
  static std::string JoinedPaths(tStandardQuestion* p) {
    std::string Out;
    for (int32_t Slot = 0; Slot < 4; ++Slot) {
      const std::string Path = StandardQuestion::Path(p->GetAnswerMedia(p->GetAnswerIndex(Slot)));
      if (Path.empty()) continue;
      if (!Out.empty()) Out += ",";
      Out += Path;
    }
    return Out;
  }
};

TEST_F(StandardQuestion, PicturesFollowTheImageModeOfTheType) {
  const struct {
    int32_t m_Type;
    tStandardQuestion::tStandardQuestionMode m_Mode;
    const char* m_Slot;  // which answer image the question sets
  } Rows[] = {
      {tDBQ::QUESTIONTYPE_STANDARD, tStandardQuestion::STANDARD_FOUR_IMAGE, "AnI1"},
      {tDBQ::QUESTIONTYPE_ODDONEOUT, tStandardQuestion::STANDARD_FOUR_IMAGE, "AnI1"},
      {tDBQ::QUESTIONTYPE_FACTS, tStandardQuestion::STANDARD_FOUR_IMAGE, "AnI1"},
      {tDBQ::QUESTIONTYPE_STANDARD2, tStandardQuestion::STANDARD_ONE_IMAGE, "AnI4"},
      {tDBQ::QUESTIONTYPE_LOST, tStandardQuestion::STANDARD_ONE_IMAGE, "AnI4"},
      {tDBQ::QUESTIONTYPE_ANIMALCLASSES, tStandardQuestion::STANDARD_ONE_IMAGE, "AnI4"},
      {tDBQ::QUESTIONTYPE_FASTFOCUS, tStandardQuestion::STANDARD_RANDOM_IMAGE, "AnI4"},
      {tDBQ::QUESTIONTYPE_STANDARD3, tStandardQuestion::STANDARD_NO_IMAGE, ""},
  };
  for (const auto& rRow : Rows) {
    SCOPED_TRACE(rRow.m_Type);
    ASSERT_TRUE(LoadFamily(FourPictures(rRow.m_Type)));
    tScreenQuestionTypeOne::ResetDatastores();
    tStandardQuestion* p = Std(Make(1900));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetStandardMode(), rRow.m_Mode);
    QuestionCycle Cycle(p, &m_Clock);
    Cycle.Load(0);
    Cycle.Setup();
    const std::string Default = tQS::DEFAULT_ANSWER_IMAGE;
    const std::string One = QuestionCycle::Text(tQS::ID_ANI1), Four = QuestionCycle::Text(tQS::ID_ANI4);
    if (std::strcmp(rRow.m_Slot, "AnI1") == 0) {
      EXPECT_EQ(One, JoinedPaths(p));
      EXPECT_EQ(std::count(One.begin(), One.end(), ','), 3) << One;
      EXPECT_EQ(Four, Default);
    } else if (rRow.m_Type == tDBQ::QUESTIONTYPE_FASTFOCUS) {
      // The subject drawn at load is the correct answer; its picture shows.
      const int32_t Subject = p->GetAnswerIndex(p->GetCorrectAnswerNum() - 1);
      EXPECT_EQ(Four, GalleryPath(201 + Subject)) << Four;
      EXPECT_EQ(One, Default);
    } else if (rRow.m_Slot[0]) {
      EXPECT_EQ(Four, GalleryPath(205));
      EXPECT_EQ(One, Default);
    } else {
      EXPECT_EQ(One, Default);
      EXPECT_EQ(Four, Default);
    }
    Cycle.Release();
  }
  EXPECT_EQ(Reports(), 0) << m_Asserts.Describe();
}

// Answer n draws entry n of the list.  An answer without a picture of its
// own (the package gives it the stand-by picture, which the disc has) keeps
// its entry empty: it once showed the stand-by picture, and a list that
// left it out moved the later answers' pictures onto the wrong buttons.
TEST_F(StandardQuestion, AnAnswerWithoutAPictureOfItsOwnLeavesItsEntryEmpty) {
  Content C;
  C.Pic(201);
  C.Pic(203);
  C.Pic(tDBPackage::DEFAULT_IMAGE_ID);
  C.Question(1900, tDBQ::QUESTIONTYPE_STANDARD).Answer("A0", true, 201).Answer("A1").Answer("A2", false, 203).Answer("A3");
  C.Question(1901, tDBQ::QUESTIONTYPE_STANDARD).Answer("B0", true).Answer("B1").Answer("B2").Answer("B3");
  ASSERT_TRUE(LoadFamily(C));
  tStandardQuestion* p = Std(Make(1900));
  QuestionCycle Cycle(p, &m_Clock);
  Cycle.Load(0);
  Cycle.Setup();
  std::string Expected;
  for (int32_t Slot = 0; Slot < 4; ++Slot) {
    const int32_t Stored = static_cast<int32_t>(p->GetAnswerIndex(Slot));
    ASSERT_EQ(Q(1900)->GetAnswer(Stored)->GetImageID() == tDBPackage::DEFAULT_IMAGE_ID, Stored % 2 == 1);
    if (Slot > 0) Expected += ",";
    if (Stored % 2 == 0) Expected += Path(p->GetAnswerMedia(Stored));
  }
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANI1), Expected);
  // The transition path is the first shown answer's picture, the stand-by
  // picture included.
  char Buffer[64] = "untouched";
  p->GetTransitionAssetPath(Buffer);
  EXPECT_EQ(std::string(Buffer), Path(p->GetAnswerMedia(p->GetAnswerIndex(0))));
  Cycle.Release();

  // Text answers alone: no answer shows a picture.
  tStandardQuestion* pText = Std(Make(1901));
  QuestionCycle TextCycle(pText, &m_Clock);
  TextCycle.Load(0);
  TextCycle.Setup();
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANI1), ",,,");
  TextCycle.Release();
  EXPECT_EQ(Reports(), 0) << m_Asserts.Describe();
}

TEST_F(StandardQuestion, FastFocusDrawsItsSubjectAtEveryLoadAndTheRecordFollows) {
  ASSERT_TRUE(LoadFamily(FourPictures(tDBQ::QUESTIONTYPE_FASTFOCUS)));
  std::vector<int32_t> Subjects;
  for (uint32_t Seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    QFAlgebra_SetRand(Seed);
    tStandardQuestion* p = Std(Make(1900));
    p->LoadData();
    int32_t NumCorrect = 0, Subject = -1;
    for (int32_t i = 0; i < 4; ++i)
      if (Q(1900)->GetAnswer(i)->IsCorrect()) {
        ++NumCorrect;
        Subject = i;
      }
    EXPECT_EQ(NumCorrect, 1);
    ASSERT_GE(p->GetCorrectAnswerNum(), 1);
    EXPECT_EQ(p->GetAnswerIndex(p->GetCorrectAnswerNum() - 1), Subject);
    EXPECT_EQ(p->GetAnswerMedia(0)->GetImageID(), 201 + Subject);
    Subjects.push_back(Subject);
  }
  // The draws differ between seeds: not every load picks the same subject.
  EXPECT_NE(std::count(Subjects.begin(), Subjects.end(), Subjects[0]), 6);
}

TEST_F(StandardQuestion, AShortQuestionFillsItsSlotsAndLeavesTheOthers) {
  Content C;
  C.Question(1900, tDBQ::QUESTIONTYPE_STANDARD).Answer("Wrong").Answer("Right", true);
  ASSERT_TRUE(LoadFamily(C));
  tQS::SetAnswerString(3, "old three");
  tQS::SetAnswerString(4, "old four");
  tStandardQuestion* p = Std(Make(1900));
  QuestionCycle Cycle(p, &m_Clock);
  Cycle.Load(0);
  // Only the two answers are ordered; the other slots name none.
  EXPECT_LT(p->GetAnswerIndex(0), 2);
  EXPECT_LT(p->GetAnswerIndex(1), 2);
  EXPECT_EQ(p->GetAnswerIndex(2), 2);
  EXPECT_EQ(p->GetAnswerIndex(3), 3);
  Cycle.Setup();
  const int32_t RightSlot = p->GetAnswerIndex(0) == 1 ? 0 : 1;
  EXPECT_EQ(QuestionCycle::Text(RightSlot == 0 ? tQS::ID_ANS1 : tQS::ID_ANS2), "Right");
  EXPECT_EQ(QuestionCycle::Text(RightSlot == 0 ? tQS::ID_ANS2 : tQS::ID_ANS1), "Wrong");
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANS3), "old three");
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANS4), "old four");
  EXPECT_EQ(p->GetCorrectAnswer(), RightSlot);
  // A press on a slot that names no answer records nothing.
  Cycle.Press(0, tQFInput::ACTION_LEFT);
  EXPECT_FALSE(p->GetTeamComplete(0));
  EXPECT_FALSE(p->GetQuestionComplete());
  Cycle.Press(0, RightSlot == 0 ? tQFInput::ACTION_DOWN : tQFInput::ACTION_RIGHT);
  EXPECT_TRUE(p->GetAnsweredCorrect(0));
  EXPECT_TRUE(p->GetQuestionComplete());
  EXPECT_EQ(Reports(), 0) << m_Asserts.Describe();
}

TEST_F(StandardQuestion, IntroTextsAndAPressMadeBeforeTheQuestion) {
  const struct {
    int32_t m_Type;
    const char* m_Line;
  } Rows[] = {{tDBQ::QUESTIONTYPE_FASTFOCUS, "What is it?"},
              {tDBQ::QUESTIONTYPE_FACTS, "Guess from the facts"},
              {tDBQ::QUESTIONTYPE_STANDARD, "Q1900"}};
  for (const auto& rRow : Rows) {
    SCOPED_TRACE(rRow.m_Type);
    ASSERT_TRUE(LoadFamily(FourPictures(rRow.m_Type)));
    tStandardQuestion* p = Std(Make(1900));
    QuestionCycle Cycle(p, &m_Clock);
    Cycle.Load(0);
    Press(0, tQFInput::ACTION_DOWN);
    Cycle.Setup();
    EXPECT_EQ(tMenuLib::Get()->GetReleasedButtons(0), 0u);
    EXPECT_EQ(QuestionCycle::Text(tQS::ID_QEST), rRow.m_Line);
    Cycle.Release();
  }
}

TEST_F(StandardQuestion, QuestionRevealGrowsByWholeCharactersAndEndsAtTheFirstRightAnswer) {
  Content C;
  // "Ab", a two-byte character of the engine encoding, "c".
  C.Question(1900, tDBQ::QUESTIONTYPE_STANDARD, "Ab\xE9\x41" "c").Answer("Right", true).Answer("Wrong").Answer("W2").Answer("W3");
  ASSERT_TRUE(LoadFamily(C));
  Teams(2);
  InstallQuiz({1900}, tQuiz::ROUND_MODE_QUESTION_REVEAL, true);
  FPS = 50.0f;
  tStandardQuestion* p = Std(Engine()->GetQuiz()->GetCurrentQuestion());
  QuestionCycle Cycle(p, &m_Clock);
  Cycle.Load(0);
  Cycle.Setup();
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_QEST), "");
  // 20 ms a frame at 50 Hz: one more character every 10 frames.
  Cycle.Frames(9);
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_QEST), "");
  Cycle.Frame();
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_QEST), "A");
  Cycle.Frames(20);
  EXPECT_EQ(p->GetRevealedCharCount(), 3u);
  // The two-byte character appeared whole.
  const std::string Three = QuestionCycle::Text(tQS::ID_QEST);
  const std::string Whole = Q(1900)->GetQuestionText();
  EXPECT_EQ(Three, Whole.substr(0, Whole.size() - 1));
  const int32_t RightButton[4] = {tQFInput::ACTION_DOWN, tQFInput::ACTION_RIGHT, tQFInput::ACTION_LEFT,
                                  tQFInput::ACTION_UP};
  const int32_t RightSlot = p->GetCorrectAnswerNum() - 1;
  // A wrong answer leaves the reveal running.
  Cycle.Press(1, RightButton[(RightSlot + 1) % 4]);
  EXPECT_TRUE(p->GetTeamComplete(1));
  EXPECT_FALSE(p->GetQuestionComplete());
  // A right one completes the question at once and shows it whole.
  Cycle.Press(0, RightButton[RightSlot]);
  EXPECT_TRUE(p->GetQuestionComplete());
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_QEST), Whole);
}

TEST_F(StandardQuestion, TheCameraMoveOfEachTypeStartsOnceWhenTheScreenIsReady) {
  const struct {
    int32_t m_Type;
    const char* m_Group;  // null: no camera animation
  } Rows[] = {{tDBQ::QUESTIONTYPE_STANDARD2, "camera pan_down_01"},
              {tDBQ::QUESTIONTYPE_STANDARD, "camera pan_down_02"},
              {tDBQ::QUESTIONTYPE_ODDONEOUT, "camera pan_down_02"},
              {tDBQ::QUESTIONTYPE_STANDARD3, "camera standard_03_pan_01"},
              {tDBQ::QUESTIONTYPE_FACTS, "camera pan_down_02"},
              {tDBQ::QUESTIONTYPE_FASTFOCUS, nullptr},
              {tDBQ::QUESTIONTYPE_LOST, nullptr}};
  tMLScreen* pQuizScreen = reinterpret_cast<tMLScreen*>(&m_Made);  // compared, never used
  for (const auto& rRow : Rows) {
    SCOPED_TRACE(rRow.m_Type);
    ASSERT_TRUE(LoadFamily(FourPictures(rRow.m_Type)));
    tQFAnimTree* pTree = nullptr;
    if (rRow.m_Group) {
      TestAnimDesc Anim;
      pTree = TestAnim_NewTree("quiz_anims", {{rRow.m_Group, {Anim}}});
      ASSERT_NE(pTree, nullptr);
    }
    tQuizEngineTestAccess::SetAnimTree(pTree);
    tQuizEngineTestAccess::SetQuizScreen(pQuizScreen);
    tQuizEngineTestAccess::SetEngineMovingCamera(false);
    tStandardQuestion* p = Std(Make(1900));
    QuestionCycle Cycle(p, &m_Clock);
    Cycle.Load(0);
    Cycle.Setup();
    // Not while another screen is current, the icon is on or the engine moves the camera.
    tMLHistory::m_spCurrentScreen = nullptr;
    Cycle.Frame();
    tMLHistory::m_spCurrentScreen = pQuizScreen;
    tQuizEngineTestAccess::SetQuizIconAnimInProgress(true);
    Cycle.Frame();
    tQuizEngineTestAccess::SetQuizIconAnimInProgress(false);
    tQuizEngineTestAccess::SetEngineMovingCamera(true);
    Cycle.Frame();
    EXPECT_FALSE(p->GetHasCameraStarted());
    tQuizEngineTestAccess::SetEngineMovingCamera(false);
    Cycle.Frame();
    EXPECT_TRUE(p->GetHasCameraStarted());
    // The animation was found under its name: the engine now moves the camera.
    EXPECT_EQ(Engine()->GetIsEngineMovingCamera(), rRow.m_Group != nullptr);
    tQuizEngineTestAccess::SetEngineMovingCamera(false);
    Cycle.Frames(3);
    EXPECT_FALSE(Engine()->GetIsEngineMovingCamera());  // started once
    Cycle.Release();
    TestAnim_Reset();
  }
  EXPECT_EQ(Reports(), 0) << m_Asserts.Describe();
}

// A team may answer while the quiz icon still plays, before the question's
// camera move began: the answer's camera return then has no move to end, and
// the camera stays where it is.
TEST_F(StandardQuestion, OnlyACameraMoveThatBeganIsReturnedFrom) {
  ASSERT_TRUE(LoadFamily(FourPictures(tDBQ::QUESTIONTYPE_STANDARD)));
  tCursor* pCursor = tCursor::Claim();
  ASSERT_NE(pCursor, nullptr);
  tMenuLib::Get()->SetCursor(0, pCursor);
  TestAnimDesc Anim;
  tQFAnimTree* pTree = TestAnim_NewTree("quiz_anims", {{"camera pan_down_02", {Anim}}});
  ASSERT_NE(pTree, nullptr);
  tQuizEngineTestAccess::SetAnimTree(pTree);
  for (bool bMoveBegan : {false, true}) {
    SCOPED_TRACE(bMoveBegan);
    tQuizEngineTestAccess::SetEngineMovingCamera(false);
    tStandardQuestion* p = Std(Make(1900));
    QuestionCycle Cycle(p, &m_Clock);
    Cycle.Load(0);
    Cycle.Setup();
    if (bMoveBegan) Engine()->PlayCameraAnimation("camera pan_down_02");
    // A standard question returns its camera as the answer is shown.
    p->PlayAnimation(tQT::QA_TYPE_QUESTION_ANSWER_01);
    EXPECT_FALSE(Engine()->GetIsEngineMovingCamera());
    EXPECT_EQ(pCursor->GetCameraMoveInProgress(), bMoveBegan);
    Cycle.Release();
  }
  EXPECT_FALSE(m_Asserts.Contains("Expected BeginNonScreenCameraReturn")) << m_Asserts.Describe();
  tMenuLib::Get()->SetCursor(0, nullptr);
  QFDelete(pCursor);
  TestAnim_Reset();
}

TEST_F(StandardQuestion, StandardTwoKeepsTheSamePictureOnScreenAcrossQuestions) {
  Content C;
  C.Pic(205);
  C.Pic(206);
  C.Question(1900, tDBQ::QUESTIONTYPE_STANDARD2).Pic(205).Answer("A", true).Answer("B").Answer("C").Answer("D");
  C.Question(1901, tDBQ::QUESTIONTYPE_STANDARD2).Pic(205).Answer("A", true).Answer("B").Answer("C").Answer("D");
  C.Question(1902, tDBQ::QUESTIONTYPE_STANDARD2).Answer("A", true).Answer("B").Answer("C").Answer("D");
  C.Question(1903, tDBQ::QUESTIONTYPE_STANDARD).Answer("A", true).Answer("B").Answer("C").Answer("D");
  ASSERT_TRUE(LoadFamily(C));
  tQuiz* pQuiz = InstallQuiz({1900, 1901, 1902, 1903}, tQuiz::ROUND_MODE_POINTS_FOR_ALL, false);
  // First: its own intro (state 1); it leaves in state 3, the next shows the same picture.
  QuestionCycle First(pQuiz->GetCurrentQuestion(), &m_Clock);
  First.Load(0);
  First.Setup();
  First.Open(true, {{0, 0}});
  EXPECT_EQ(First.Close(false, {{0, 3}}), 0);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANST), 3);
  EXPECT_EQ(tStandardQuestion::m_PrevImageID, 205);
  // Second: starts in state 3 with its intro complete.
  QuestionCycle Second(pQuiz->MoveToNextQuestion(), &m_Clock);
  Second.Load(0);
  Second.Setup();
  Second.Question()->PlayAnimation(tQT::QA_TYPE_INTER_ON);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANST), 3);
  EXPECT_TRUE(Std(Second.Question())->GetAnimComplete());
  EXPECT_EQ(Second.Animate({}), 0);
  EXPECT_EQ(Second.Question()->GetCurrentAnimation(), tQT::QA_TYPE_IDLE_PLAY);
  // Its successor has no picture: a different one.
  Second.Question()->PlayAnimation(tQT::QA_TYPE_INTER_OFF);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANST), 4);
  QuestionCycle Third(pQuiz->MoveToNextQuestion(), &m_Clock);
  Third.Load(0);
  Third.Setup();
  Third.Question()->PlayAnimation(tQT::QA_TYPE_INTER_ON);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANST), 1);
  Third.Question()->PlayAnimation(tQT::QA_TYPE_MAIN_OFF);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANST), 4);
  EXPECT_EQ(tStandardQuestion::m_PrevImageID, tStandardQuestion::NO_IMAGE);
}

TEST_F(StandardQuestion, AnimationsCompleteByTheirEventsAndStates) {
  ASSERT_TRUE(LoadFamily(FourPictures(tDBQ::QUESTIONTYPE_STANDARD)));
  tStandardQuestion* p = Std(Make(1900));
  QuestionCycle Cycle(p, &m_Clock);
  Cycle.Load(0);
  Cycle.Setup();
  p->PlayAnimation(tQT::QA_TYPE_MAIN_ON);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANST), 1);
  // An event before the first update changes nothing.
  Cycle.Event(-1, 0, 0);
  EXPECT_FALSE(p->GetAnimComplete());
  // Opening modes run the question at once; the idle play follows completion.
  EXPECT_FALSE(p->UpdateWhileAnimating());
  Cycle.Event(5, 0, 0);  // a keyed event is no completion
  EXPECT_FALSE(p->GetAnimComplete());
  Cycle.Event(-1, 0, 0);
  Cycle.Frame();
  EXPECT_EQ(p->GetCurrentAnimation(), tQT::QA_TYPE_IDLE_PLAY);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANST), 3);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_QUVI), 1);
  // A standard MAIN_OFF ends only on kind 3.
  p->PlayAnimation(tQT::QA_TYPE_MAIN_OFF);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANST), 4);
  EXPECT_TRUE(p->UpdateWhileAnimating());
  Cycle.Event(-1, 0, 2);
  EXPECT_TRUE(p->UpdateWhileAnimating());
  Cycle.Event(-1, 0, 3);
  EXPECT_FALSE(p->UpdateWhileAnimating());
  // Answer modes show states 8 to 11.
  for (int32_t Mode = tQT::QA_TYPE_QUESTION_ANSWER_01; Mode <= tQT::QA_TYPE_QUESTION_ANSWER_04; ++Mode) {
    p->PlayAnimation(static_cast<tQT::tAnimationMode>(Mode));
    EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANST), 8 + Mode - tQT::QA_TYPE_QUESTION_ANSWER_01);
  }
}

TEST_F(StandardQuestion, FastFocusIdleFadesTheLineThenShowsItsStateByMode) {
  for (bool bQuizMode : {true, false}) {
    SCOPED_TRACE(bQuizMode);
    ASSERT_TRUE(LoadFamily(FourPictures(tDBQ::QUESTIONTYPE_FASTFOCUS)));
    tQuizEngineTestAccess::SetQuizMode(bQuizMode);
    tStandardQuestion* p = Std(Make(1900));
    QuestionCycle Cycle(p, &m_Clock);
    Cycle.Load(0);
    Cycle.Setup();
    p->PlayAnimation(tQT::QA_TYPE_IDLE_PLAY);
    EXPECT_EQ(QuestionCycle::Int(tQS::ID_QSFO), 1);
    EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANST), 3);
    EXPECT_FALSE(p->UpdateWhileAnimating());
    Cycle.Event(-1, 0, 1);  // fast-focus completes on kind 3 only
    EXPECT_FALSE(p->GetAnimComplete());
    Cycle.Event(-1, 0, 3);
    EXPECT_FALSE(p->UpdateWhileAnimating());
    EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANST), bQuizMode ? 7 : 6);
    EXPECT_FALSE(p->GetAnimComplete());
    // Its answer reveal is state 7.
    p->PlayAnimation(tQT::QA_TYPE_QUESTION_ANSWER_02);
    EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANST), 7);
  }
}

TEST_F(StandardQuestion, OddOneOutSwapsTheLineForItsTagOnceFadedOut) {
  ASSERT_TRUE(LoadFamily(FourPictures(tDBQ::QUESTIONTYPE_ODDONEOUT)));
  tQuizEngineTestAccess::SetQuizMode(true);
  // An empty control stands at the question line's path.
  tMLBaseControl* pLine = tMLBaseControl::Find(tStandardQuestion::QUESTION_LINE_PATH, true);
  ASSERT_NE(pLine, nullptr);
  pLine->SetCheckedTransition(0);
  tStandardQuestion* p = Std(Make(1900));
  QuestionCycle Cycle(p, &m_Clock);
  Cycle.Load(0);
  Cycle.Setup();
  p->PlayAnimation(tQT::QA_TYPE_QUESTION_ANSWER_01);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_QSFO), 1);
  EXPECT_EQ(p->GetQuestionTextState(), 1);
  p->UpdateWhileAnimating();
  EXPECT_EQ(p->GetQuestionTextState(), 1);  // still fading
  pLine->SetCheckedTransition(255);
  p->UpdateWhileAnimating();
  EXPECT_EQ(p->GetQuestionTextState(), 2);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_QSFO), 0);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_QUVI), 0);
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_QEST), "The odd one");
  p->UpdateWhileAnimating();
  EXPECT_EQ(p->GetQuestionTextState(), 0);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_QUVI), 1);
  // Release drops the line's reference: only the test's own is left.
  const int32_t Before = pLine->GetReferenceCount();
  Cycle.Release();
  EXPECT_EQ(pLine->GetReferenceCount(), Before - 1);
  pLine->DecRef();
}

TEST_F(StandardQuestion, ClassesKeepTheStoredOrderAndTheirOwnStates) {
  Content C;
  C.Pic(207);
  C.Question(1900, tDBQ::QUESTIONTYPE_ANIMALCLASSES).Pic(207).Answer("A", true).Answer("B").Answer("C").Answer("D");
  ASSERT_TRUE(LoadFamily(C));
  tQS::SetModelAsset("elsewhere");
  tQuestionType* p = Make(1900);
  QuestionCycle Cycle(p, &m_Clock);
  Cycle.Load(0);
  for (int32_t Slot = 0; Slot < 4; ++Slot) EXPECT_EQ(p->GetAnswerIndex(Slot), Slot);
  Cycle.Setup();
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_MDNA), tStandardQuestion::CLASSES_MODEL_FOLDER);
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANS1), "A");
  const struct {
    tQT::tAnimationMode m_Mode;
    int32_t m_State;
  } Rows[] = {{tQT::QA_TYPE_MAIN_ON, 1},    {tQT::QA_TYPE_MAIN_OFF, 8},  {tQT::QA_TYPE_INTER_ON, 2},
              {tQT::QA_TYPE_INTER_OFF, 0},  {tQT::QA_TYPE_IDLE_PLAY, 3}, {tQT::QA_TYPE_QUESTION_ANSWER_01, 3},
              {tQT::QA_TYPE_QUESTION_ANSWER_04, 6}, {tQT::QA_TYPE_RUN, 0}};
  for (const auto& rRow : Rows) {
    tQS::SetAnimationState(99, false);
    p->PlayAnimation(rRow.m_Mode);
    EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANST), rRow.m_State) << rRow.m_Mode;
  }
  // The opening runs on into INTER_ON once complete.
  p->PlayAnimation(tQT::QA_TYPE_MAIN_ON);
  EXPECT_EQ(Cycle.Animate({{0, 0}}), 2);
  EXPECT_EQ(p->GetCurrentAnimation(), tQT::QA_TYPE_INTER_ON);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANST), 2);
}

TEST_F(StandardQuestion, FactCluesRotateEveryFourAndAHalfSeconds) {
  Content C;
  C.Question(1900, tDBQ::QUESTIONTYPE_FACTS).Answer("A", true).Answer("B").Answer("C").Answer("D")
      .Fact("Fact zero", 0).Fact("Fact one", 1).Fact("Fact two", 2);
  ASSERT_TRUE(LoadFamily(C));
  tMLBaseControl* pLine = tMLBaseControl::Find(tStandardQuestion::QUESTION_LINE_PATH, true);
  ASSERT_NE(pLine, nullptr);
  pLine->SetCheckedTransition(255);
  tFactQuestion* p = static_cast<tFactQuestion*>(Make(1900));
  QuestionCycle Cycle(p, &m_Clock);
  Cycle.Load(0);
  Cycle.Setup();
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_QEST), "Guess from the facts");
  p->PlayAnimation(tQT::QA_TYPE_IDLE_PLAY);
  // The clock starts 3 s ahead: overdue at once, so the first frame shows fact 1.
  auto ClueFrame = [&] {
    Cycle.Frame(0);  // the clue advances
    Cycle.Frame(0);  // faded: the text swaps
    Cycle.Frame(0);  // shown again
  };
  ClueFrame();
  EXPECT_EQ(p->GetClueReveal(), 1);
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_QEST), "Fact one");
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_QUVI), 1);
  m_Clock.AdvanceMilliseconds(4500);
  ClueFrame();
  EXPECT_EQ(p->GetClueReveal(), 1);  // not more than 4.5 s yet
  const char* pExpected[] = {"Fact two", "Fact two", "Fact two", "Fact zero", "Fact one"};
  for (int32_t n = 0; n < 5; ++n) {
    m_Clock.AdvanceMilliseconds(4501);
    ClueFrame();
    EXPECT_EQ(p->GetClueReveal(), (2 + n) % 5);
    EXPECT_EQ(QuestionCycle::Text(tQS::ID_QEST), pExpected[n]) << n;
  }
  Cycle.Release();
  pLine->DecRef();
}

TEST_F(StandardQuestion, StandardThreeTakesEpisodePicturesAndFallsBack) {
  const struct {
    std::vector<int32_t> m_Pictures;
    std::vector<int32_t> m_Videos;
    int32_t m_Episode;
    std::vector<int32_t> m_Expected;  // empty: three distinct of the pictures
  } Rows[] = {
      {{201, 202, 203, 204, 205}, {}, 121, {}},
      {{201, 202, 203, 204}, {202, 204}, 121, {201, 203, 64}},
      {{201, 202, 203}, {}, 121, {201, 202, 203}},
      {{201}, {}, 121, {201, 64, 64}},
      {{201, 202}, {}, 0, {-1, -1, -1}},
  };
  for (const auto& rRow : Rows) {
    SCOPED_TRACE(rRow.m_Pictures.size());
    Content C;
    C.Pic(64);
    for (int32_t Pic : rRow.m_Pictures) {
      bool bVideo = false;
      for (int32_t v : rRow.m_Videos) bVideo = bVideo || v == Pic;
      C.Pic(Pic, bVideo);
    }
    C.Episode(121, rRow.m_Pictures, "Intro |1|a|1||2|b|2|");
    C.Question(1900, tDBQ::QUESTIONTYPE_STANDARD3).In(rRow.m_Episode).Answer("A", true).Answer("B").Answer("C").Answer("D");
    ASSERT_TRUE(LoadFamily(C));
    tScreenFactSheet::SetFactString(5, "stale");
    tStandard3Question* p = static_cast<tStandard3Question*>(Make(1900));
    QuestionCycle Cycle(p, &m_Clock);
    Cycle.Load(0);
    std::vector<int32_t> Got = {p->GetPictureID(0), p->GetPictureID(1), p->GetPictureID(2)};
    if (rRow.m_Expected.empty()) {
      EXPECT_NE(Got[0], Got[1]);
      EXPECT_NE(Got[1], Got[2]);
      EXPECT_NE(Got[0], Got[2]);
      for (int32_t ID : Got) EXPECT_TRUE(ID >= 201 && ID <= 205) << ID;
    } else {
      EXPECT_EQ(Got, rRow.m_Expected);
    }
    Cycle.Setup();
    EXPECT_EQ(std::string(tScreenFactSheet::GetFactString(0)), rRow.m_Episode ? "a" : "");
    EXPECT_EQ(std::string(tScreenFactSheet::GetFactString(1)), rRow.m_Episode ? "b" : "");
    EXPECT_EQ(std::string(tScreenFactSheet::GetFactString(5)), "");
    const std::string Images = tScreenFactSheet::GetImage();
    EXPECT_EQ(std::count(Images.begin(), Images.end(), ','), rRow.m_Episode ? 2 : 0) << Images;
    Cycle.Release();
  }
}

TEST_F(StandardQuestion, FactsBetweenTagsAreFoundInTheirPairsAndCutOnWholeCharacters) {
  char Out[512];
  EXPECT_TRUE(tStandard3Question::GetStringBetweenTags("x|1|a|1||2|b|2|", "|2|", "|2|", Out, sizeof(Out)));
  EXPECT_STREQ(Out, "b");
  EXPECT_FALSE(tStandard3Question::GetStringBetweenTags("x|1|a only", "|1|", "|1|", Out, sizeof(Out)));
  EXPECT_STREQ(Out, "");
  EXPECT_FALSE(tStandard3Question::GetStringBetweenTags("no tags", "|1|", "|1|", Out, sizeof(Out)));
  // |1| does not match inside |10|'s text, and |10| is found.
  EXPECT_TRUE(tStandard3Question::GetStringBetweenTags("|10|ten|10|", "|10|", "|10|", Out, sizeof(Out)));
  EXPECT_STREQ(Out, "ten");
  // A 600-byte fact of two-byte characters keeps 511 bytes at most, ending whole.
  std::string Long = "|1|";
  for (int32_t i = 0; i < 300; ++i) Long += "\xC3\x40";
  Long += "|1|";
  EXPECT_TRUE(tStandard3Question::GetStringBetweenTags(Long.c_str(), "|1|", "|1|", Out, sizeof(Out)));
  EXPECT_EQ(std::strlen(Out), 510u);
  // Without tags the ten facts stay empty.
  Content C;
  C.Episode(121, {}, "A description without tags");
  ASSERT_TRUE(LoadFamily(C));
  tScreenFactSheet::SetFactString(0, "stale");
  tStandard3Question::SetUpFacts(tDBPackage::Get().GetEpisodeByID(121));
  for (int32_t n = 0; n < 10; ++n) EXPECT_STREQ(tScreenFactSheet::GetFactString(n), "");
}

}  // namespace

// The screen set's packages are held by nothing once they have loaded, so the
// loading cache may drop the camera moves' tree long before a question plays
// one: the engine keeps a reference of its own from start-up on.
TEST_F(StandardQuestion, TheEngineHoldsItsCameraTreeWhenThePackageGoes) {
  TestAnimDesc Anim;
  tQFAnimTree* pTree = TestAnim_NewTree("quiz_anims", {{"camera pan_down_01", {Anim}}}, nullptr, "//quiz/quiz_anims");
  ASSERT_NE(pTree, nullptr);
  tQuizEngineTestAccess::SetAnimTree(nullptr);
  const int32_t Before = pTree->GetReferenceCount();
  Engine()->Initialise();
  EXPECT_EQ(Engine()->GetAnimTree(), pTree);
  EXPECT_EQ(pTree->GetReferenceCount(), Before + 1);
  // A second start-up keeps the one reference.
  Engine()->Initialise();
  EXPECT_EQ(pTree->GetReferenceCount(), Before + 1);
  // The package's own references gone, the engine's tree still plays.
  pTree->DecRef();
  EXPECT_EQ(pTree->GetReferenceCount(), Before);
  m_Asserts.Clear();
  Engine()->PlayCameraAnimation("camera pan_down_01");
  EXPECT_TRUE(Engine()->GetIsEngineMovingCamera());
  EXPECT_FALSE(m_Asserts.Contains("Camera animation group not found")) << m_Asserts.Describe();
  tQuizEngineTestAccess::SetEngineMovingCamera(false);
  // The fixture's release of its trees drops the reference left, the engine's.
}
