// The quiz engine object: rounds by mode, the mixed quiz's series, what a
// quiz without content does, the move from question to question, pause,
// quit and end, and the answer gate.
#include <gtest/gtest.h>

#include <set>

#include "DB/DBFactFile.h"
#include "FE/FactFile.h"
#include "QFInput/QFInput.h"
#include "MenuLib/MLScreen.h"
#include "Quiz/HigherLowerQuestion.h"
#include "Quiz/MemoryQuestion.h"
#include "Quiz/StandardQuestion.h"
#include "QuizEngineFixture.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Util/Rand.h"

namespace {
typedef tScreenScoreWidget tWidget;

class QuizEngine : public QuizEngineTest {
 protected:
  // Series ids in package order, each with one episode (id 100 + index) of
  // twelve standard questions; an id listed in Empty gets no questions.
  void Content(std::initializer_list<int32_t> SeriesIDs, std::initializer_list<int32_t> Empty = {}) {
    QuizContent Content;
    int32_t Index = 0;
    for (int32_t Series : SeriesIDs) {
      const int32_t Episode = 100 + Index++;
      Content.Episode(Episode, Series);
      bool bEmpty = false;
      for (int32_t e : Empty) bEmpty = bEmpty || e == Series;
      if (bEmpty) continue;
      for (int32_t q = 0; q < 12; ++q)
        Content.Question(Episode * 100 + q, tDBQuestion::QUESTIONTYPE_STANDARD, 0, Episode);
    }
    ASSERT_TRUE(LoadContent(Content));
  }
};

TEST_F(QuizEngine, RoundModesFollowTheTableForOneTeamAndForSeveral) {
  Content({1, 2, 3, 4, 5});
  const tQuiz::tQuizRoundMode One[5] = {tQuiz::ROUND_MODE_POINTS_FOR_ALL, tQuiz::ROUND_MODE_BET_YOUR_LIFE,
                                        tQuiz::ROUND_MODE_POINTS_FOR_ALL, tQuiz::ROUND_MODE_BET_YOUR_LIFE,
                                        tQuiz::ROUND_MODE_POINTS_FOR_ALL};
  const tQuiz::tQuizRoundMode Several[5] = {tQuiz::ROUND_MODE_POINTS_FOR_ALL, tQuiz::ROUND_MODE_BET_YOUR_LIFE,
                                            tQuiz::ROUND_MODE_FASTEST_FINGER, tQuiz::ROUND_MODE_QUESTION_REVEAL,
                                            tQuiz::ROUND_MODE_THEFT};
  for (int32_t NumTeams : {1, 3}) {
    Teams(NumTeams);
    tQuizEngineTestAccess::SetQuizMode(true);
    for (uint32_t Round = 0; Round < 5; ++Round) {
      tQuizEngineTestAccess::SetSeriesOrder(static_cast<int32_t>(Round), static_cast<int32_t>(Round));
      Engine()->GenerateRound(Round);
      ASSERT_NE(Engine()->GetQuiz(), nullptr);
      EXPECT_EQ(Engine()->GetQuiz()->GetRoundMode(), NumTeams == 1 ? One[Round] : Several[Round])
          << NumTeams << " teams, round " << Round;
      EXPECT_EQ(Engine()->GetSeriesIndex(), static_cast<int32_t>(Round));
      EXPECT_EQ(Engine()->GetQuiz()->GetNumRounds(), 2) << "length 0: two mini-rounds";
    }
  }
  // The theft round forgets the last thief and victim.
  Teams(2);
  Engine()->GetQuiz()->SetRoundMode(tQuiz::ROUND_MODE_THEFT);
  // The generated quiz holds the game's own question classes.
  AnyQuestion::Answer(Engine()->GetQuiz()->GetCurrentQuestion(), 0, true);
  Engine()->ScoreQuestion();
  ASSERT_EQ(Engine()->GetTheftModeWinnerIndex(), 0);
  Engine()->GenerateRound(4);
  EXPECT_EQ(Engine()->GetTheftModeWinnerIndex(), -1);
  EXPECT_EQ(Engine()->GetTheftModeLoserIndex(), -1);

  Engine()->GenerateRound(5);
  EXPECT_EQ(Engine()->GetQuiz(), nullptr) << "round index 5 leaves no quiz";
  if (kAssertsOn) {
    EXPECT_TRUE(m_Asserts.Contains("Round index out of range"));
  }
}

TEST_F(QuizEngine, AMixedQuizNeverPlaysTheSeriesWithId6AsARoundOfItsOwn) {
  Content({1, 2, 6, 4, 5});
  Teams(2);
  // The round that drew id 6 (series index 2) takes round 2's series for
  // rounds 0 and 4, round 4's for 1 and 2, round 0's for 3.
  const int32_t Replacement[5] = {2, 4, 4, 0, 2};
  std::set<int32_t> PlacesSeen;
  for (uint32_t Seed = 1; Seed < 200 && PlacesSeen.size() < 5; ++Seed) {
    // The draw the engine makes with this seed.
    QFAlgebra_SetRand(Seed);
    int32_t Picks[5];
    tRand::Rand_GetIndices(Picks, 5, 5);
    int32_t Place = 0;
    while (Picks[Place] != 2) ++Place;

    tQuizEngineTestAccess::Reset();
    QFAlgebra_SetRand(Seed);
    Engine()->SetSeriesIndex(5);
    Engine()->InitQuiz(false);
    ASSERT_TRUE(Engine()->GetIsMegaQuiz());
    const int32_t* pOrder = tQuizEngineTestAccess::GetSeriesOrder();
    for (int32_t Round = 0; Round < 5; ++Round)
      EXPECT_EQ(pOrder[Round], Round == Place ? Picks[Replacement[Round]] : Picks[Round]) << "seed " << Seed;
    PlacesSeen.insert(Place);
  }
  EXPECT_EQ(PlacesSeen.size(), 5u) << "every place drew id 6 with some seed";
}

TEST_F(QuizEngine, AMixedQuizOfFourSeriesGivesEveryRoundAValidSeries) {
  Content({1, 2, 3, 4});
  Teams(2);
  QFAlgebra_SetRand(3);
  Engine()->SetSeriesIndex(4);
  Engine()->InitQuiz(false);
  if (kAssertsOn) {
    EXPECT_TRUE(m_Asserts.Contains("A mixed quiz needs five series"));
  }
  for (int32_t Round = 0; Round < 5; ++Round) {
    EXPECT_GE(tQuizEngineTestAccess::GetSeriesOrder()[Round], 0);
    EXPECT_LT(tQuizEngineTestAccess::GetSeriesOrder()[Round], 4);
  }
  EXPECT_NE(Engine()->GetQuiz(), nullptr);
}

TEST_F(QuizEngine, WithoutASeriesOrAnEpisodeNoQuizStarts) {
  Content({1, 2});
  Teams(2);
  for (int32_t Series : {-1, 3, 99}) {
    tQuizEngineTestAccess::Reset();
    Engine()->SetSeriesIndex(Series);
    Engine()->InitQuiz(true);
    EXPECT_EQ(Engine()->GetQuiz(), nullptr) << Series;
    EXPECT_FALSE(Engine()->isQuizRunning()) << Series;
  }
  tQuizEngineTestAccess::Reset();
  Engine()->InitQuiz(nullptr, true);
  EXPECT_EQ(Engine()->GetQuiz(), nullptr);
  EXPECT_FALSE(Engine()->isQuizRunning());
  if (kAssertsOn) {
    EXPECT_TRUE(m_Asserts.Contains("Invalid episode pointer"));
  }
}

TEST_F(QuizEngine, AnAnswerInTheQuestMakesAFactFileOfTheChosenAnswersRecord) {
  QuizContent C;
  C.Episode(100, 2);
  for (int32_t q = 0; q < 12; ++q) C.Question(10000 + q, tDBQuestion::QUESTIONTYPE_STANDARD, 0, 100);
  std::string Text = C.Text();
  // Each question's right answer names fact file 11.
  for (size_t At = Text.find("correct 1 }"); At != std::string::npos; At = Text.find("correct 1 }", At + 1))
    Text.insert(At + 10, "fact_file_id 11 ");
  ASSERT_TRUE(LoadText(Text + "fact_file { fact_file_id 11 name_string_id \"Lion\" }\n"));
  Teams(1);
  tQuiz* pQuiz = new (XQMEM_NORMAL, __LINE__, "QuizEngineTest.cpp") tQuiz();
  pQuiz->LoadQuestQuizFromDB(tDBPackage::Get().GetEpisodeByID(100));
  tQuizEngineTestAccess::SetQuiz(pQuiz, true);
  tQuestionType* pQuestion = pQuiz->GetCurrentQuestion();
  ASSERT_NE(pQuestion, nullptr);
  const tDBQuestion::tAnswer* pRight = pQuestion->GetDBQuestion()->GetAnswer(0);
  ASSERT_EQ(pRight->GetFactFileID(), 11);
  struct Chooser : tQuestionType {
    static void Choose(tQuestionType* p, const tDBQuestion::tAnswer* pAnswer) { (p->*(&Chooser::m_pChosenAnswer))[0] = pAnswer; }
  };

  Chooser::Choose(pQuestion, pRight);
  Engine()->Answered();
  tFactFile* pFile = tQuizEngineTestAccess::GetFactFile();
  ASSERT_NE(pFile, nullptr);
  EXPECT_EQ(pFile->GetFactFile(), tDBPackage::Get().GetFactFileByID(11));
  EXPECT_EQ(pFile->GetSeriesID(), 2);

  // The next answer replaces it; an answer without a fact file leaves none.
  Chooser::Choose(pQuestion, pQuestion->GetDBQuestion()->GetAnswer(1));
  Engine()->Answered();
  EXPECT_EQ(tQuizEngineTestAccess::GetFactFile(), nullptr);
}

TEST_F(QuizEngine, ForceNextQuestionMovesToTheQuestionMiniRoundRoundOrResults) {
  Content({1, 2, 3});
  Teams(2);
  // Next question: the bet in a bet round, else the question.
  EngineQuiz(tQuiz::ROUND_MODE_BET_YOUR_LIFE, 2, 2);
  Engine()->ForceNextQuestion();
  EXPECT_STREQ(State(), "tQuizBetYourLife");
  EngineQuiz(tQuiz::ROUND_MODE_POINTS_FOR_ALL, 2, 2);
  Engine()->ForceNextQuestion();
  EXPECT_STREQ(State(), "tQuizGotoQuestion");
  // Next mini-round, with the memory question's last image forgotten.
  tMemoryQuestion::m_LastImageID = 7;
  Engine()->ForceNextQuestion();
  EXPECT_STREQ(State(), "MiniRoundTransition");
  EXPECT_EQ(tMemoryQuestion::m_LastImageID, 0);
  EXPECT_EQ(Engine()->GetQuiz()->GetCurrentRound(), 1);
  // Next round while fewer than five: generated, its first question loading.
  Engine()->ForceNextQuestion();
  Engine()->ForceNextQuestion();
  EXPECT_STREQ(State(), "tQuizEndRoundTransition");
  EXPECT_EQ(Engine()->GetCurrentRoundNumber(), 1) << "round index 0 generated; the count was 0";
  // Results after the fifth round, in quiz mode and in the quest.
  tQuizEngineTestAccess::SetRound(5);
  EngineQuiz(tQuiz::ROUND_MODE_POINTS_FOR_ALL, 1, 1);
  Engine()->ForceNextQuestion();
  EXPECT_STREQ(State(), "tQuizResultsQuizSetup");
  EXPECT_FALSE(Engine()->IsRetrying());
  tQuizEngineTestAccess::SetRound(7);
  EngineQuiz(tQuiz::ROUND_MODE_POINTS_FOR_ALL, 1, 1, false);
  Engine()->ForceNextQuestion();
  EXPECT_STREQ(State(), "tQuizResultsQuest");
}

TEST_F(QuizEngine, ARoundLeftWithoutQuestionsIsSkipped) {
  Content({1, 2, 3}, {3});
  Teams(2);
  tQuizEngineTestAccess::SetSeriesOrder(2, 2);  // the empty series
  tQuizEngineTestAccess::SetSeriesOrder(3, 2);
  tQuizEngineTestAccess::SetSeriesOrder(4, 0);
  tQuizEngineTestAccess::SetRound(2);
  EngineQuiz(tQuiz::ROUND_MODE_POINTS_FOR_ALL, 1, 1);
  Engine()->ForceNextQuestion();
  EXPECT_STREQ(State(), "tQuizEndRoundTransition");
  EXPECT_EQ(Engine()->GetCurrentRoundNumber(), 5) << "rounds 3 and 4 had nothing to play";
  ASSERT_NE(Engine()->GetQuiz()->GetCurrentQuestion(), nullptr);

  // Only empty rounds left: the results follow.
  tQuizEngineTestAccess::SetSeriesOrder(4, 2);
  tQuizEngineTestAccess::SetRound(4);
  EngineQuiz(tQuiz::ROUND_MODE_POINTS_FOR_ALL, 1, 1);
  Engine()->ForceNextQuestion();
  EXPECT_STREQ(State(), "tQuizResultsQuizSetup");
  // Loading the next question with nothing to load does nothing.
  Engine()->LoadNextQuestion();
}

TEST_F(QuizEngine, PauseKeepsTheClocksAndTheMovieFlagAndIgnoresARepeat) {
  Teams(2);
  EngineQuiz(tQuiz::ROUND_MODE_POINTS_FOR_ALL, 1, 2);
  tQuizEngineTestAccess::PutInState(tRunQuestion::Instance());
  const int32_t Speeds[5] = {30000, 0, 30000, 15000, 30000};
  for (int32_t Clock = 0; Clock < 5; ++Clock) tWidget::SetTimerSpeed(Clock, Speeds[Clock]);
  Engine()->SetEnginePlayingMovie(true);

  Engine()->PauseQuiz(true);
  EXPECT_TRUE(Engine()->IsPaused());
#if ORBIAN_RELEASE_BUILD
  // The widget's own clock stands still: no speed is kept or changed.
  for (int32_t Clock = 0; Clock < 5; ++Clock) EXPECT_EQ(tWidget::GetTimerSpeed(Clock), Speeds[Clock]);
  EXPECT_TRUE(Engine()->IsEnginePlayingMovie());
  Engine()->PauseQuiz(false);
  EXPECT_FALSE(Engine()->IsPaused());
#else
  for (int32_t Clock = 0; Clock < 5; ++Clock) {
    EXPECT_EQ(tWidget::GetTimerSpeed(Clock), 0) << Clock;
    EXPECT_EQ(tQuizEngineTestAccess::GetPausedTimerValues()[Clock], Speeds[Clock]) << Clock;
  }
  EXPECT_FALSE(Engine()->IsEnginePlayingMovie());
  // A second pause keeps what the first saved.
  Engine()->PauseQuiz(true);
  EXPECT_EQ(tQuizEngineTestAccess::GetPausedTimerValues()[0], 30000);
  // While paused the question does not run.
  Answer(0, false);
  Current()->SetQuestionComplete(true);
  Frames(1);
  EXPECT_STREQ(State(), "tRunQuestion");
  Engine()->PauseQuiz(false);
  for (int32_t Clock = 0; Clock < 5; ++Clock) EXPECT_EQ(tWidget::GetTimerSpeed(Clock), Speeds[Clock]) << Clock;
  EXPECT_TRUE(Engine()->IsEnginePlayingMovie());
  // A resume while running changes nothing.
  Engine()->PauseQuiz(false);
  EXPECT_EQ(tWidget::GetTimerSpeed(3), 15000);
  EXPECT_TRUE(Engine()->IsEnginePlayingMovie());
#endif
}

TEST_F(QuizEngine, AnswersCountOnlyWhileAQuestionRuns) {
  Teams(2);
  EngineQuiz(tQuiz::ROUND_MODE_POINTS_FOR_ALL, 1, 2);
  tQuizEngineTestAccess::PutInState(tQuizGotoQuestion::Instance());
  Engine()->SelectAnswer(1, 0);
  EXPECT_EQ(Current()->m_Selects, 0);
  tQuizEngineTestAccess::PutInState(tRunQuestion::Instance());
  Engine()->SelectAnswer(1, 0);
  EXPECT_EQ(Current()->m_Selects, 1);
}

TEST_F(QuizEngine, QuittingEndsTheQuizAndAsksForASave) {
  Teams(2);
  EngineQuiz(tQuiz::ROUND_MODE_POINTS_FOR_ALL, 1, 2);
  tQuizEngineTestAccess::PutInState(tRunQuestion::Instance());
  Engine()->QuitQuiz();
  EXPECT_STREQ(State(), "Idling State");
  EXPECT_EQ(Engine()->GetQuiz(), nullptr);

  // The quest flies back through the grab-and-quit state.
  EngineQuiz(tQuiz::ROUND_MODE_POINTS_FOR_ALL, 1, 2, false);
  tQuizEngineTestAccess::PutInState(tQuizResultsQuest::Instance());
  Engine()->QuitQuiz();
  EXPECT_STREQ(State(), "tQuizGrabScreenAndQuit");
  EXPECT_EQ(Engine()->GetQuiz(), nullptr);
}

TEST_F(QuizEngine, AMissingMascotFileDoesNotHoldTheQuizUp) {
  tQuizEngineTestAccess::SetMascotFile(nullptr, false);
  EXPECT_FALSE(Engine()->IsMascotAnimsLoaded()) << "not asked for yet";
  tQuizEngineTestAccess::SetMascotFile(nullptr, true);
  EXPECT_TRUE(Engine()->IsMascotAnimsLoaded()) << "the load could not be queued";
  tQuizEngineTestAccess::SetMascotFile(nullptr, false);
}

TEST_F(QuizEngine, TheStatesAreTheTwentyThreeOfTheTable) {
  const char* const Descrip[NUM_QUIZ_STATES] = {
      "Idling State", "tQuizStartTransition", "tQuizWaitTransition", "tQuizStart", "tQuizStartRoundTransition",
      "tQuizPrepWidgets", "tQuizBetYourLife", "tQuizGotoQuestion", "tRunQuestion", "tPreAnswerNarration",
      "tAnswerScreen", "tQuizMarkTeams", "State for stealing of Points in Theft Mode", "tQuizScoreWidgetsUpdate",
      "tQuizResultNarration", "tQuizLeaveQuestion", "MiniRoundTransition", "tQuizEndRoundTransition",
      "tQuizResultsQuest", "tQuizResultsQuizSetup", "tQuizResultsQuizFrogs", "tQuizResultsQuizSingleFrog",
      "tQuizGrabScreenAndQuit"};
  tTelegram Msg(0, 0, Msg_ReleasedButtons, nullptr);
  for (int32_t i = 0; i < NUM_QUIZ_STATES; ++i) {
    ASSERT_NE(QuizState_Get(i), nullptr);
    EXPECT_STREQ(QuizState_Get(i)->Descrip(), Descrip[i]);
    EXPECT_FALSE(QuizState_Get(i)->OnMessage(Engine(), Msg));
  }
  EXPECT_EQ(QuizState_Get(NUM_QUIZ_STATES), nullptr);
}

#if ORBIAN_RELEASE_BUILD
// A quiz's ring is emptied as the quiz is prepared, before its first round
// is drawn: emptied as it starts, it would forget the first round's first
// mini-rounds, which a later round could then draw again.  The quest's start
// still empties it.
TEST_F(QuizEngine, TheReleaseQuizKeepsItsFirstRoundInTheRing) {
  Content({1, 2, 3});
  Teams(2);
  Engine()->ClearQuestionsAsked();
  tQuizEngineTestAccess::SetSeriesOrder(0, 0);
  Engine()->GenerateRound(0);
  EXPECT_GT(Engine()->GetQuestionAskedCount(), 0) << "the second generator fills the ring";
  Engine()->SetSeriesIndex(0);
  Engine()->InitQuiz(false);
  const int32_t Drawn = Engine()->GetQuestionAskedCount();
  EXPECT_GT(Drawn, 0);
  EXPECT_LE(Drawn, 8) << "the ring held only this quiz's draws";
  Engine()->StartQuiz();
  EXPECT_EQ(Engine()->GetQuestionAskedCount(), Drawn) << "the first round's draws stay in the ring";
  tQuizEngineTestAccess::SetQuizMode(false);
  Engine()->StartQuiz();
  EXPECT_EQ(Engine()->GetQuestionAskedCount(), 0) << "a quest starts with the ring empty";
}
#endif

}  // namespace

namespace {
TEST_F(QuizEngine, TheQuestionInformationToggleAtMostEvery500Ms) {
  Teams(2);
  EngineQuiz(tQuiz::ROUND_MODE_POINTS_FOR_ALL, 1, 2);
  tQuizEngineTestAccess::PutInState(tQuizGotoQuestion::Instance());
  Engine()->PauseQuiz(true);  // the state stands still
  ASSERT_TRUE(Engine()->GetShowQuestionInfo());
  Frames(1);
  EXPECT_STREQ(Engine()->GetQuestionInfo(), "QE State: tQuizGotoQuestion\n\nCurrQuestionID: 1500\nNextQuestionID: 1500");
  Press(2, tQFInput::ACTION_WINGLEFT);
  Frames(1);
  EXPECT_FALSE(Engine()->GetShowQuestionInfo());
  Frames(1, 500);
  EXPECT_FALSE(Engine()->GetShowQuestionInfo()) << "not again at 500 ms";
  Frames(1, 1);
  EXPECT_TRUE(Engine()->GetShowQuestionInfo());
  ReleaseAll();
  Engine()->PauseQuiz(false);
}
}  // namespace

namespace {
// A globe question's reason stands where the overlay's lines are: the
// overlay leaves while the reason shows (its text set and an answer's
// highlight kind right) and comes back after, as the player left it; other
// screens draw no reason, so theirs keep the overlay.
TEST_F(QuizEngine, TheQuestionInformationMakesWayForAGlobeReason) {
  typedef tScreenQuestionTypeOne tQS;
  tQS::InitialisePreLoad();
  tQS::ResetDatastores();  // the button outside the answers keeps the right kind
  Teams(1);
  EngineQuiz(tQuiz::ROUND_MODE_POINTS_FOR_ALL, 1, 2);
  tQuizEngineTestAccess::PutInState(tQuizGotoQuestion::Instance());
  Engine()->PauseQuiz(true);  // the state stands still
  tDBQuestionTestAccess::Set(m_Question, tDBQuestion::QUESTIONTYPE_GEOCHALLENGE, 1500);
  Current()->SetDBQuestion(&m_Question);
  auto Revealed = [this](const char* pReason, tQS::tHighLight_Type Kind) {
    tQS::SetReasonString(pReason);
    for (int32_t Button = 1; Button <= tQS::NUM_ANSWERS; ++Button) tQS::SetAnswerHighlighted(Button, false, tQS::tHighLight_InCorrect);
    tQS::SetAnswerHighlighted(2, true, Kind);
    Frames(1);
    return tQS::IsQuizInfoTextShown();
  };
  EXPECT_TRUE(Revealed("Its herds cross the Mara.", tQS::tHighLight_InCorrect)) << "no answer revealed right";
  EXPECT_FALSE(Revealed("Its herds cross the Mara.", tQS::tHighLight_Correct)) << "the reason shows";
  EXPECT_TRUE(Revealed("", tQS::tHighLight_Correct)) << "a globe question without a reason";
  EXPECT_TRUE(Revealed("Its herds cross the Mara.", tQS::tHighLight_InCorrect)) << "back once the reason leaves";

  // Hidden by the player, it stays hidden after the reason too.
  Press(0, tQFInput::ACTION_WINGLEFT);
  Frames(1);
  ReleaseAll();
  ASSERT_FALSE(Engine()->GetShowQuestionInfo());
  EXPECT_FALSE(Revealed("Its herds cross the Mara.", tQS::tHighLight_Correct));
  EXPECT_FALSE(Revealed("Its herds cross the Mara.", tQS::tHighLight_InCorrect));
  Frames(1, 501);
  Press(0, tQFInput::ACTION_WINGLEFT);
  Frames(1);
  ReleaseAll();
  ASSERT_TRUE(Engine()->GetShowQuestionInfo());
  EXPECT_TRUE(tQS::IsQuizInfoTextShown());

  // The standard screen draws no reason: its overlay stays.
  tDBQuestionTestAccess::Set(m_Question, tDBQuestion::QUESTIONTYPE_STANDARD, 1500);
  Current()->SetDBQuestion(&m_Question);
  EXPECT_TRUE(Revealed("Its herds cross the Mara.", tQS::tHighLight_Correct));
  tQS::SetReasonString("");
  Engine()->PauseQuiz(false);
}
}  // namespace

namespace {
TEST_F(QuizEngine, TheQuestionTypeIconWithoutAQuestionAddsNothing) {
  EXPECT_EQ(Engine()->LoadQuestionTypeImageForCurrentQuestion(), nullptr);
  EXPECT_EQ(Engine()->GetQuestionTypeImages()->GetItemCount(), 0);
  if (kAssertsOn) {
    EXPECT_TRUE(m_Asserts.Contains("No current question for the question-type icon"));
  }
  char Path[tQuizEngine::PATH_SIZE] = "x";
  Engine()->GetQuestionTypeImageAssetPath(Path);
  EXPECT_STREQ(Path, "") << "an empty set gives an empty path";
}
}  // namespace

namespace {
// Leaving a question screen for the same screen keeps it (and the question
// classes' statics), unless that screen is the fact sheet, named in any
// letter case; any other next screen removes it, and the statics are reset
// when asked.
TEST_F(QuizEngine, TheQuestionScreenStaysOnlyForItselfAndNeverForTheFactSheet) {
  const struct {
    const char* pCurrent;
    bool bNextIsCurrent;
    bool bReset;
    bool bKept;
    bool bStaticsReset;
  } Cases[] = {
      {"quiz_std_01_models", true, true, true, false},  {"Fact_Sheet", true, true, false, true},
      {"FACT_SHEET", true, false, false, false},        {"quiz_std_01_models", false, true, false, true},
      {"quiz_std_01_models", false, false, false, false},
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(std::string(c.pCurrent) + (c.bNextIsCurrent ? " to itself" : " to another") +
                 (c.bReset ? ", reset asked" : ""));
    tMLScreen* pScreen = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen(c.pCurrent, false, true);
    ASSERT_NE(pScreen, nullptr);
    tQuizEngineTestAccess::SetCurrentQuestionScreen(pScreen);
    tStandardQuestion::m_PrevImageID = 7;
    tMemoryQuestion::m_LastImageID = 8;
    tMemoryQuestion::m_HasPlayed = true;
    tHigherLowerQuestion::m_nLastAnim = 9;
    Engine()->RemoveQuestionTypeScreen(c.bNextIsCurrent ? pScreen : nullptr, c.bReset);
    EXPECT_EQ(Engine()->GetCurrentQuestionScreen() == pScreen, c.bKept);
    EXPECT_EQ(Engine()->GetHasScreenChanged(), !c.bKept);
    EXPECT_EQ(tStandardQuestion::m_PrevImageID, c.bStaticsReset ? 0 : 7);
    EXPECT_EQ(tMemoryQuestion::m_LastImageID, c.bStaticsReset ? 0 : 8);
    EXPECT_EQ(tMemoryQuestion::m_HasPlayed, !c.bStaticsReset);
    EXPECT_EQ(tHigherLowerQuestion::m_nLastAnim, c.bStaticsReset ? 0 : 9);
    tQuizEngineTestAccess::SetCurrentQuestionScreen(nullptr);
    pScreen->DecRef();
  }
}
}  // namespace
