// Memory and observation questions with the movie control's states
// scripted: the clip is asked for through answer image 4, answers wait for
// it (and the narration), the next question on the same clip answers at
// once, the observation card waits 3 s, and every clip that cannot play
// (no picture, no video, failure, silence for 10 s) gives way to the sting;
// a movie control showing answer image 4 ends the clip's stream when the
// question leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuLib/MLVideo.h"
#include "QFInput/QFInput.h"
#include "QuestionFamilyFixture.h"
#include "Quiz/MemoryQuestion.h"
#include "Screen/ScreenScoreWidget.h"
#include "Support/FakeMovieStream.h"
#include "XQMem/XQMem.h"

namespace {

typedef tDBQuestion tDBQ;
typedef tScreenQuestionTypeOne tQS;
typedef tMemoryQuestion tMQ;

void SetVideoState(int32_t State) {
  tQS::GetDataSource()->SetInteger(static_cast<int32_t>(tQS::ID_VIST), State);
}

class MemoryQuestion : public QuestionFamilyTest {
 protected:
  void SetUp() override {
    QuestionFamilyTest::SetUp();
    tMainTestHook::SetMainText("observation_description", "Watch closely");
    SetVideoState(STATE_WAITING);
  }
  void TearDown() override {
    SetVideoState(STATE_WAITING);
    QuestionFamilyTest::TearDown();
  }
  // Pictures 214 (with video), 215 (with video), 216 (without) and the
  // observation type picture 1516; memory tests 2905 and 2906 on 214, the
  // observation 2907 on 215, memory tests 2908 on 216 and 2909 without a
  // picture.
  void LoadMemory() {
    Content C;
    C.Pic(214, true);
    C.Pic(215, true);
    C.Pic(216);
    C.Pic(1516);
    C.Question(2905, tDBQ::QUESTIONTYPE_MEMORYTEST, "What colour was the boat?")
        .Pic(214).Tag("NARRATION_MEMORY_TEST").Answer("Red", true).Answer("Blue").Answer("Green").Answer("White");
    C.Question(2906, tDBQ::QUESTIONTYPE_MEMORYTEST, "How many people?")
        .Pic(214).Answer("Two").Answer("Three", true).Answer("Four").Answer("Five");
    C.Question(2907, tDBQ::QUESTIONTYPE_OBSERVATION, "Which bird flew past?")
        .Pic(215).Answer("Tern", true).Answer("Gull").Answer("Crow").Answer("Owl");
    C.Question(2908, tDBQ::QUESTIONTYPE_MEMORYTEST).Pic(216).Answer("A", true).Answer("B").Answer("C").Answer("D");
    C.Question(2909, tDBQ::QUESTIONTYPE_MEMORYTEST).Answer("A", true).Answer("B").Answer("C").Answer("D");
    ASSERT_TRUE(LoadFamily(C));
  }
  tMQ* Start(QuestionCycle& rCycle) {
    rCycle.Load(0);
    rCycle.Setup();
    return static_cast<tMQ*>(rCycle.Question());
  }
  // The slot showing the correct answer, as a button mask.
  static uint32_t CorrectButton(tQuestionType* p) {
    static constexpr uint32_t BUTTON[4] = {tQFInput::ACTION_DOWN, tQFInput::ACTION_RIGHT, tQFInput::ACTION_LEFT,
                                           tQFInput::ACTION_UP};
    return BUTTON[p->GetCorrectAnswer()];
  }
  static bool AnswersShown() {
    for (int32_t Button = 1; Button <= 4; ++Button)
      if (QuestionCycle::Int(tQS::ID_ANVI, Button) != 1) return false;
    return true;
  }
};

TEST_F(MemoryQuestion, TheClipPlaysBeforeAnswersAndTheNextQuestionOnItAnswersAtOnce) {
  LoadMemory();
  Teams(2);
  tQuiz* pQuiz = InstallQuiz({2905, 2906}, tQuiz::ROUND_MODE_POINTS_FOR_ALL, true);
  QuestionCycle First(pQuiz->GetCurrentQuestion(), &m_Clock);
  tMQ* p = Start(First);
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANI4), "video/1/214");
  EXPECT_EQ(p->GetVideoState(), tMQ::VIDEO_PRE_START);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_QUVI), 0);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANVI, 1), 0);
  EXPECT_EQ(tMQ::m_LastImageID, 214);
  EXPECT_FALSE(tMQ::m_HasPlayed);
  // No sound manager here: no narration is claimed.
  EXPECT_EQ(p->GetNarration(), nullptr);

  // While the control buffers and plays, presses are no answers.
  SetVideoState(STATE_BUFFERING);
  First.Frames(5);
  First.Press(0, CorrectButton(p));
  EXPECT_EQ(p->GetVideoState(), tMQ::VIDEO_PRE_START);
  SetVideoState(STATE_PLAYING);
  First.Frame();
  EXPECT_EQ(p->GetVideoState(), tMQ::VIDEO_PLAYING);
  EXPECT_TRUE(Engine()->IsEnginePlayingMovie());
  EXPECT_TRUE(tMQ::m_HasPlayed);
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_QEST), "What colour was the boat?");
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_QUVI), 0);
  First.Press(0, CorrectButton(p));
  EXPECT_FALSE(p->GetTeamComplete(0));
  EXPECT_EQ(tScreenScoreWidget::GetTimerSpeed(tQuizEngine::MAIN_CLOCK), 0);

  // The clip has played once: answers, question, timers.
  SetVideoState(STATE_PLAYREPEATED);
  First.Frame();
  EXPECT_EQ(p->GetVideoState(), tMQ::VIDEO_COMPLETE);
  EXPECT_FALSE(Engine()->IsEnginePlayingMovie());
  EXPECT_TRUE(AnswersShown());
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_QUVI), 1);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_IMST), 0);
  EXPECT_NE(tScreenScoreWidget::GetTimerSpeed(tQuizEngine::MAIN_CLOCK), 0);
  First.Press(0, CorrectButton(p));
  First.Press(1, CorrectButton(p) == tQFInput::ACTION_DOWN ? tQFInput::ACTION_UP : tQFInput::ACTION_DOWN);
  EXPECT_TRUE(p->GetAnsweredCorrect(0));
  EXPECT_FALSE(p->GetAnsweredCorrect(1));
  EXPECT_TRUE(p->GetQuestionComplete());
  First.Release();

  // The next question on picture 214 starts with its answers shown.
  SetVideoState(STATE_WAITING);
  QuestionCycle Second(Make(2906), &m_Clock);
  tMQ* q = Start(Second);
  EXPECT_EQ(q->GetVideoState(), tMQ::VIDEO_COMPLETE);
  EXPECT_EQ(q->GetNarration(), nullptr);
  EXPECT_TRUE(AnswersShown());
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_QEST), "How many people?");
  // The engine leaves its clocks to it: they start with its first frame,
  // so that a team that never answers cannot hold the quiz.
  for (int32_t Clock = 0; Clock < tQuizEngine::NUM_CLOCKS; ++Clock) {
    tScreenScoreWidget::SetTimerSpeed(Clock, 0);
    tScreenScoreWidget::ResetTimer(Clock);
  }
  Second.Frame();
  EXPECT_NE(tScreenScoreWidget::GetTimerSpeed(tQuizEngine::MAIN_CLOCK), 0);
  Second.Press(0, CorrectButton(q));
  EXPECT_TRUE(q->GetAnsweredCorrect(0));
  EXPECT_EQ(Reports(), 0) << m_Asserts.Describe();
}

TEST_F(MemoryQuestion, AnObservationShowsItsCardForThreeSecondsBeforeTheClip) {
  LoadMemory();
  QuestionCycle Cycle(Make(2907), &m_Clock);
  tMQ* p = Start(Cycle);
  const std::string TypePicture = GalleryPath(1516);
  EXPECT_EQ(p->GetVideoState(), tMQ::VIDEO_12345);
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_QEST), "Watch closely");
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_QUVI), 1);
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANI4), TypePicture);
  // A movie control already playing changes nothing during the card.
  SetVideoState(STATE_PLAYING);
  Cycle.Frame(2999);
  EXPECT_EQ(p->GetVideoState(), tMQ::VIDEO_12345);
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANI4), TypePicture);
  Cycle.Frame(1);
  EXPECT_EQ(p->GetVideoState(), tMQ::VIDEO_PRE_START);
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANI4), "video/1/215");
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_QUVI), 0);
  // The requested clip, too, is taken up only 3 s after the request.
  Cycle.Frame(2999);
  EXPECT_EQ(p->GetVideoState(), tMQ::VIDEO_PRE_START);
  Cycle.Frame(1);
  EXPECT_EQ(p->GetVideoState(), tMQ::VIDEO_PLAYING);
  SetVideoState(STATE_PLAYREPEATED);
  Cycle.Frame();
  EXPECT_EQ(p->GetVideoState(), tMQ::VIDEO_COMPLETE);
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANI4), TypePicture);
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_QEST), "Which bird flew past?");
  EXPECT_TRUE(AnswersShown());
  // The quest is complete at the first answer.
  Cycle.Press(0, CorrectButton(p));
  EXPECT_TRUE(p->GetAnsweredCorrect(0));
  EXPECT_TRUE(p->GetQuestionComplete());
  EXPECT_EQ(Reports(), 0) << m_Asserts.Describe();
}

TEST_F(MemoryQuestion, AClipThatCannotPlayGivesWayToTheSting) {
  LoadMemory();
  struct tCase {
    const char* m_pName;
    int32_t m_Question;
    int32_t m_VideoState;    // what the movie control reports
    int64_t m_WaitMs;        // before the clip counts as started
    const char* m_pRequest;  // answer image 4 at Setup
    const char* m_pReport;   // the development report
  };
  const tCase Cases[] = {
      {"failed clip", 2905, STATE_FAIL, 0, "video/1/214", "Memory question 2905: its clip did not play"},
      {"silent clip", 2905, STATE_WAITING, 10000, "video/1/214", "Memory question 2905: its clip did not play"},
      {"no video", 2908, STATE_FAIL, 0, tMQ::STING_PATH, "Memory question 2908: its picture has no video"},
      {"no picture", 2909, STATE_FAIL, 0, tMQ::STING_PATH, "Memory question 2909 has no picture"},
  };
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_pName);
    tQuizEngine::ResetQuestionStatics();
    m_Asserts.Clear();
    SetVideoState(STATE_WAITING);
    QuestionCycle Cycle(Make(c.m_Question), &m_Clock);
    tMQ* p = Start(Cycle);
    EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANI4), c.m_pRequest);
    SetVideoState(c.m_VideoState);
    if (c.m_WaitMs > 0) {
      Cycle.Frame(c.m_WaitMs - 1);
      EXPECT_EQ(p->GetVideoState(), tMQ::VIDEO_PRE_START);
    }
    Cycle.Frame(c.m_WaitMs > 0 ? 1 : 16);
    EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANI4), tMQ::STING_PATH);
    EXPECT_EQ(p->GetVideoState(), tMQ::VIDEO_PLAYING);
    EXPECT_EQ(m_Asserts.CountContaining(c.m_pReport) > 0, kAssertsOn) << m_Asserts.Describe();
    // The sting plays once and the question goes on.
    SetVideoState(STATE_PLAYREPEATED);
    Cycle.Frame();
    EXPECT_EQ(p->GetVideoState(), tMQ::VIDEO_COMPLETE);
    EXPECT_TRUE(AnswersShown());
    Cycle.Release();
  }
}

TEST_F(MemoryQuestion, OnlyTimeWithoutPlayingCountsTowardsGivingUp) {
  LoadMemory();
  QuestionCycle Cycle(Make(2905), &m_Clock);
  tMQ* p = Start(Cycle);
  SetVideoState(STATE_PLAYING);
  Cycle.Frame();
  ASSERT_EQ(p->GetVideoState(), tMQ::VIDEO_PLAYING);
  // A 30 s clip that keeps playing is never cut.
  Cycle.Frames(300, 100);
  EXPECT_EQ(p->GetVideoState(), tMQ::VIDEO_PLAYING);
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANI4), "video/1/214");
  // A control that stops reporting for 10 s lets the question go on.
  SetVideoState(STATE_BUFFERING);
  Cycle.Frame(9999);
  EXPECT_EQ(p->GetVideoState(), tMQ::VIDEO_PLAYING);
  Cycle.Frame(1);
  EXPECT_EQ(p->GetVideoState(), tMQ::VIDEO_COMPLETE);
  EXPECT_EQ(Reports(), 0) << m_Asserts.Describe();
}

// The question-type screen's movie control, on scripted streams: the clip's
// stream opens with the question and is gone as soon as the question leaves
// (the engine then loads the next question, whose files must not be read
// while a movie plays), for the follow-up on the same clip too.
TEST_F(MemoryQuestion, TheClipsStreamEndsWhenTheQuestionLeaves) {
  LoadMemory();
  Teams(1);
  tQuiz* pQuiz = InstallQuiz({2905, 2906}, tQuiz::ROUND_MODE_POINTS_FOR_ALL, true);
  struct tClip {
    tClip() {
      FakeMovie_Use(256, 144, tQFFMV::READY, 2000);
      m_p = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLVideo("memory_clip", nullptr);
      m_p->SetCheckedWithoutDS(true);
      m_p->SetVideoVariable(tMLVideo::VAR_VIDEO, "//Menulib/Main/Quiz/QuestionTypeDS/AnswerImageFour");
      m_p->SetVideoVariable(tMLVideo::VAR_STATE, "//Menulib/Main/Quiz/QuestionTypeDS/VideoState");
    }
    ~tClip() {
      if (m_p) m_p->Release();
      FakeMovie_Stop();
    }
    // The screen's text update and drawing, then the movies' poll.
    void Show() {
      m_p->SetTextFromData(true);
      m_p->ClaimResources();
      tMLVideo::ProcessPlayingVideos();
    }
    tMLVideo* m_p = nullptr;
  } Clip;
  ASSERT_NE(Clip.m_p, nullptr);

  QuestionCycle First(pQuiz->GetCurrentQuestion(), &m_Clock);
  tMQ* p = Start(First);
  Clip.Show();
  EXPECT_EQ(FakeMovie_Opened(), (std::vector<std::string>{"video/1/214,2,1,0"}));
  ASSERT_EQ(FakeMovie_Live().size(), 1u);
  FakeMovieStream* pStream = FakeMovie_Live()[0];
  // The clip plays, reaches its end and starts over: the answers come.
  for (int32_t n = 0; n < 4 && p->GetVideoState() != tMQ::VIDEO_PLAYING; ++n) {
    Clip.Show();
    First.Frame();
  }
  ASSERT_EQ(p->GetVideoState(), tMQ::VIDEO_PLAYING);
  pStream->SetTime(1900);
  Clip.Show();
  pStream->SetTime(100);
  Clip.Show();
  First.Frame();
  ASSERT_EQ(p->GetVideoState(), tMQ::VIDEO_COMPLETE);
  First.Press(0, CorrectButton(p));
  EXPECT_TRUE(p->GetQuestionComplete());
  EXPECT_EQ(tQFFMV::tStream::GetStreamCount(), 1);

  // Leaving for the next question of its kind: the stream ends.
  p->PlayAnimation(tQuestionType::QA_TYPE_INTER_OFF);
  Clip.Show();
  EXPECT_TRUE(FakeMovie_Live().empty());
  EXPECT_EQ(FakeMovie_Deleted(), 1);
  EXPECT_EQ(tQFFMV::tStream::GetStreamCount(), 0);
  First.Release();

  // The follow-up shows the clip again and lets it go as the quiz leaves it.
  QuestionCycle Second(Make(2906), &m_Clock);
  tMQ* q = Start(Second);
  EXPECT_EQ(q->GetVideoState(), tMQ::VIDEO_COMPLETE);
  Clip.Show();
  EXPECT_EQ(FakeMovie_Live().size(), 1u);
  q->PlayAnimation(tQuestionType::QA_TYPE_MAIN_OFF);
  Clip.Show();
  EXPECT_TRUE(FakeMovie_Live().empty());
  EXPECT_EQ(tQFFMV::tStream::GetStreamCount(), 0);
  EXPECT_EQ(Reports(), 0) << m_Asserts.Describe();
}

}  // namespace
