// Every quiz the menus offer, played to its end on the sample disc's content:
// each series and the mixed quiz, each length, each difficulty, one to four
// teams.  The quiz engine runs its own states, generation and question
// classes frame by frame on a virtual clock, with nothing drawn; the players
// press as remotes do (the right answer, or a wrong one in turn, and the
// continue button), and the question screens' animation and clip events
// arrive as the screens send them.  No assertion may be raised (but those of
// the neighbours this suite does not make, which the programs have), every
// round is played, and no quiz asks a question twice.  (The programs play a
// few of these quizzes whole: the QuizRun checks.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "DB/DBSeries.h"
#include "MenuLib/MLVideo.h"
#include "QFInput/QFInput.h"
#include "QuestionFamilyFixture.h"
#include "Screen/ScreenLeaderboard.h"
#include "Quiz/MemoryQuestion.h"
#include "Quiz/QuizSizeMeUp.h"
#include "Support/MainTestHook.h"
#include "Util/Units.h"

namespace {

using T = tDBQuestion;
typedef tScreenQuestionTypeOne tQS;
// The frames of a console in its 50 Hz mode.
constexpr float FRAMES_A_SECOND = 50.0f;
constexpr int64_t FRAME_MS = 20;
// A quiz longer than this is stuck.
constexpr int32_t MAX_FRAMES = 200000;
// The answer buttons of slots 1 to 4.
constexpr uint32_t SLOT_BUTTONS[5] = {0, tQFInput::ACTION_DOWN, tQFInput::ACTION_RIGHT, tQFInput::ACTION_LEFT,
                                      tQFInput::ACTION_UP};

class tCombinations : public QuestionFamilyTest {
 protected:
  void SetUp() override {
    QuestionFamilyTest::SetUp();
    Units_SetFPS(FRAMES_A_SECOND);
    ASSERT_TRUE(LoadSampleDisc()) << "the build writes the sample disc";
    tQuizEngineTestAccess::SetMascotFile(nullptr, true);
    // The local leaderboards, as the start-up makes them (the results of a
    // one-team quiz enter its score there).
    tScreenLeaderboard::InitialiseScores();
  }
  void TearDown() override {
    tQuizEngineTestAccess::SetMascotFile(nullptr, false);
    tQS::GetDataSource()->SetInteger(static_cast<int32_t>(tQS::ID_VIST), STATE_WAITING);
    tMainTestHook::FinishGrabScreen();
    QuestionFamilyTest::TearDown();
  }

  void PlaySeries(int32_t Series);

  // The reports of the play, but for the neighbours this suite does not
  // make: the sound manager, the screens (the score widgets' award controls,
  // the fake globe, the options' set-up), the quiz's spot light and camera
  // animations, the archive that holds the default scores (the programs
  // have them all).
  int32_t Reports() const {
    int32_t Count = m_Asserts.Count();
    for (const char* pKnown : {"Sound Manager not created yet", "Award control //menulib/main/score_widgets/",
                               "Cannot be called before InitialisePostLoad", "Light //quiz/quiz_models/spot01 not found",
                               "quiz fake globe screen not found", "Camera animation group not found",
                               "Scores.txt not read",
                               // The suite opens neither globe screen nor the window's: the camera's
                               // legs find no window control, no screen to return to and no way in
                               // to fly out of.
                               "Failed to find video control on episode_locator screen",
                               "Failed to find globe screen", "Previous Orbian window position, etc, not available"})
      Count -= m_Asserts.CountContaining(pKnown);
    return Count;
  }

  struct tPlayed {
    std::vector<int32_t> m_Asked;  // question ids as they started to run
    std::vector<std::string> m_States;
    int32_t m_Frames = 0;
  };

  // The slot a team presses: the right answer, or a wrong one when Wrong.
  static int32_t Slot(tQuestionType* pQuestion, bool bWrong) {
    const tDBQuestion* pDB = pQuestion->GetDBQuestion();
    const int32_t Type = pDB->GetQuestionType();
    if (Type == T::QUESTIONTYPE_TRUEORFALSE || Type == T::QUESTIONTYPE_HIGHERORLOWER ||
        Type == T::QUESTIONTYPE_HOMELOCATION) {
      const int32_t Right = Type == T::QUESTIONTYPE_HOMELOCATION ? (pDB->GetAnswer(0)->IsCorrect() ? 3 : 2)
                                                                : pQuestion->GetCorrectAnswerNum();
      return bWrong ? 5 - Right : Right;
    }
    for (int32_t Slot = 0; Slot < 4; ++Slot) {
      const int32_t Index = pQuestion->GetAnswerIndex(Slot);
      if (Index >= 0 && Index < pDB->GetNumAnswers() && pDB->GetAnswer(Index)->IsCorrect() != bWrong) return Slot + 1;
    }
    return 1;
  }
  // A size-me-up team's next pick: the items in their right order.
  static int32_t NextPick(tQuestionType* pQuestion, int32_t Team) {
    const tDBQuestion* pDB = pQuestion->GetDBQuestion();
    const int32_t Pick = static_cast<tQuizSizeMeUp*>(pQuestion)->GetCountAnswered(Team);
    for (int32_t Slot = 0; Slot < 4; ++Slot) {
      const int32_t Index = pQuestion->GetAnswerIndex(Slot);
      if (Index >= 0 && Index < pDB->GetNumAnswers() && pDB->GetAnswer(Index)->GetOrder() == Pick) return Slot + 1;
    }
    return 1;
  }

  // Plays the quiz the engine holds to its end.  Team n presses its answer on
  // the question's tenth frame and after (team n + 1 each question a wrong
  // one in turn), remote 0 the continue button every frame; a clip that is
  // asked for plays through at once.
  tPlayed Play() {
    tPlayed Out;
    tQuizEngine* pEngine = Engine();
    int32_t QuestionFrames = 0;
    for (; Out.m_Frames < MAX_FRAMES && pEngine->isQuizRunning(); ++Out.m_Frames) {
      tQuestionType* pQuestion = pEngine->GetQuiz() ? pEngine->GetQuiz()->GetCurrentQuestion() : nullptr;
      const bool bRunning = std::strcmp(State(), "tRunQuestion") == 0;
      QuestionFrames = bRunning ? QuestionFrames + 1 : 0;
      ReleaseAll();
      for (int32_t n = 0; n < pEngine->GetNumTeams(); ++n) {
        uint32_t Buttons = tQFInput::ACTION_BUTTON1;
        if (bRunning && pQuestion && pQuestion->GetDBQuestion() && QuestionFrames >= 10 && QuestionFrames % 2 == 0) {
          const bool bSizeMeUp = pQuestion->GetDBQuestion()->GetQuestionType() == T::QUESTIONTYPE_SIZEMEUP;
          const bool bWrong = (static_cast<int32_t>(Out.m_Asked.size()) + n) % 3 == 2;
          Buttons = SLOT_BUTTONS[bSizeMeUp ? NextPick(pQuestion, n) : Slot(pQuestion, bWrong)];
        } else if (std::strcmp(State(), "tQuizBetYourLife") == 0) {
          Buttons = SLOT_BUTTONS[1 + n % 4];
        }
        Press(n, Buttons);
      }
      // The movie control's report of a clip that is asked for: it plays,
      // then it has played once.
      if (const tMemoryQuestion* pMemory = dynamic_cast<const tMemoryQuestion*>(pQuestion)) {
        const int32_t Video = pMemory->GetVideoState() == tMemoryQuestion::VIDEO_PRE_START ? STATE_PLAYING
                              : pMemory->GetVideoState() == tMemoryQuestion::VIDEO_PLAYING ? STATE_PLAYREPEATED
                                                                                            : STATE_WAITING;
        tQS::GetDataSource()->SetInteger(static_cast<int32_t>(tQS::ID_VIST), Video);
      }
#if ORBIAN_RELEASE_BUILD
      // The end-of-round feedback lines hand the awards out as they show.
      tScreenScoreWidget::m_GoodAwardsGiven = tScreenScoreWidget::m_BadAwardsGiven = true;
#endif
      Frames(1, FRAME_MS);
      g_pLoadingManager->Update();
      // The question screens' controls report their animations' ends (the
      // container and models, select parameters 0 and 1, and the what-is-it
      // tiles, 1 to 24) and each size-me-up item its rise.
      tQuestionType* pShown = pEngine->GetQuiz() ? pEngine->GetQuiz()->GetCurrentQuestion() : nullptr;
      const bool bTiles = pShown && pShown->GetQuestionType() == T::QUESTIONTYPE_WHATISIT;
      for (int32_t Control = 0; Control <= (bTiles ? 24 : 1); ++Control) pEngine->TriggerQuestionAnim(-1, Control, 3);
      for (int32_t Item = 0; Item < 4; ++Item) pEngine->TriggerQuestionAnim(0, Item, 0);
      tMainTestHook::FinishGrabScreen();
      const std::string Now = State();
      if (Out.m_States.empty() || Out.m_States.back() != Now) {
        tQuestionType* pNow = pEngine->GetQuiz() ? pEngine->GetQuiz()->GetCurrentQuestion() : nullptr;
        if (Now == "tRunQuestion" && pNow && pNow->GetDBQuestion())
          Out.m_Asked.push_back(pNow->GetDBQuestion()->GetQuestionID());
        Out.m_States.push_back(Now);
      }
    }
    return Out;
  }
};

// Every quiz of one series choice (a series index, or the number of series
// for the mixed quiz): each length, difficulty and team count, in turn over
// one asked record, as one console's saved game keeps it.
void tCombinations::PlaySeries(int32_t Series) {
  uint32_t Seed = static_cast<uint32_t>(Series) * 100;
  for (int32_t Length = 0; Length <= 2; ++Length) {
    for (int32_t Difficulty = 0; Difficulty <= 2; ++Difficulty) {
      for (int32_t Teams = 1; Teams <= 4; ++Teams) {
        SCOPED_TRACE("series " + std::to_string(Series) + " length " + std::to_string(Length) + " difficulty " +
                     std::to_string(Difficulty) + " teams " + std::to_string(Teams));
        QuizEngineTest::Teams(Teams);
        QFAlgebra_SetRand(++Seed);
        Engine()->SetSeriesIndex(Series);
        Engine()->SetRoundLength(static_cast<uint32_t>(Length));
        Engine()->SetDifficulty(static_cast<tProfile::tQuestionDifficulty>(Difficulty));
        // The mascots' animations are not this suite's: the quiz goes on
        // without them, as after a failed load.
        tQuizEngineTestAccess::SetMascotFile(nullptr, true);
        Engine()->InitQuiz(true);
        ASSERT_TRUE(Engine()->isQuizRunning());
        const tPlayed Played = Play();
        ASSERT_FALSE(Engine()->isQuizRunning()) << "stuck in " << State() << " after " << Played.m_Frames << " frames";
        EXPECT_EQ(Engine()->GetCurrentRoundNumber(), 5u);
        EXPECT_NE(std::find(Played.m_States.begin(), Played.m_States.end(), "tQuizResultsQuizSingleFrog"),
                  Played.m_States.end());
        // Four questions a mini-round, Length + 2 mini-rounds a round.
        EXPECT_EQ(static_cast<int32_t>(Played.m_Asked.size()), 5 * (Length + 2) * 4);
        const std::set<int32_t> Distinct(Played.m_Asked.begin(), Played.m_Asked.end());
        std::string Twice;
        for (size_t a = 0; a < Played.m_Asked.size(); ++a)
          for (size_t b = 0; b < a; ++b)
            if (Played.m_Asked[a] == Played.m_Asked[b]) Twice += " " + std::to_string(Played.m_Asked[a]);
        EXPECT_EQ(Distinct.size(), Played.m_Asked.size()) << "asked twice:" << Twice;
        EXPECT_EQ(Reports(), 0) << m_Asserts.Describe();
      }
    }
  }
}

class QuizEveryCombinationSeries1 : public tCombinations {};
class QuizEveryCombinationSeries2 : public tCombinations {};
class QuizEveryCombinationSeries3 : public tCombinations {};
class QuizEveryCombinationSeries4 : public tCombinations {};
class QuizEveryCombinationSeries5 : public tCombinations {};
class QuizEveryCombinationMixed : public tCombinations {};

TEST_F(QuizEveryCombinationSeries1, PlaysEveryLengthDifficultyAndTeamCount) { PlaySeries(0); }
TEST_F(QuizEveryCombinationSeries2, PlaysEveryLengthDifficultyAndTeamCount) { PlaySeries(1); }
TEST_F(QuizEveryCombinationSeries3, PlaysEveryLengthDifficultyAndTeamCount) { PlaySeries(2); }
TEST_F(QuizEveryCombinationSeries4, PlaysEveryLengthDifficultyAndTeamCount) { PlaySeries(3); }
TEST_F(QuizEveryCombinationSeries5, PlaysEveryLengthDifficultyAndTeamCount) { PlaySeries(4); }
TEST_F(QuizEveryCombinationMixed, PlaysEveryLengthDifficultyAndTeamCount) {
  ASSERT_EQ(tDBPackage::Get().GetSeriesCount(), 5);
  PlaySeries(5);
}

}  // namespace
