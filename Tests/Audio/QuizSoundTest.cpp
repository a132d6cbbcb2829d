// The quiz's narration chooser over a fake quiz state: which cue each
// situation gives, with the engine's draws scripted.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Audio/MascotSound.h"
#include "Audio/QuizSound.h"
#include "NarrationFixture.h"
#include "Quiz/Quiz.h"
#include "Screen/ScreenScoreWidget.h"
#include "Session/GameSession.h"
#include "Support/Fakes/FakeQuizNeighbours.h"
#include "Support/ScriptedDraws.h"

namespace {

// Short names for the round modes, to keep the tables below readable.
constexpr int32_t PFA = tQuiz::ROUND_MODE_POINTS_FOR_ALL;
constexpr int32_t FF = tQuiz::ROUND_MODE_FASTEST_FINGER;
constexpr int32_t QR = tQuiz::ROUND_MODE_QUESTION_REVEAL;
constexpr int32_t THEFT = tQuiz::ROUND_MODE_THEFT;
constexpr int32_t BYL = tQuiz::ROUND_MODE_BET_YOUR_LIFE;
// Stands in the place of an answer index for a team that gave no answer.
constexpr int32_t SILENT = -1;

#if ORBIAN_RELEASE_BUILD
constexpr int32_t kTakes = 3;  // the numbered takes that exist
#else
// This build draws a take from 1 to 9, so all nine have to exist.
constexpr int32_t kTakes = 9;
#endif

// Every cue the tests expect to hear.
std::vector<std::string> QuizCues() {
  // The cues are real effects in a loaded block, because a cue that is not found is reported and
  // never reaches the queue. A new expected line has to be added here too.
  std::vector<std::string> Cues = {
      "NARRATION_ROUND_1", "NARRATION_ROUND_2", "NARRATION_ROUND_INTRO_PFA", "NARRATION_ROUND_INTRO_FF",
      "NARRATION_ROUND_INTRO_QR", "NARRATION_ROUND_INTRO_T", "NARRATION_ROUND_INTRO_BYL",
      "NARRATION_ROUND_ADVICE_PFA", "NARRATION_ROUND_ADVICE_FF", "NARRATION_ROUND_ADVICE_T",
      "NARRATION_ROUND_ADVICE_BYL", "NARRATION_QUESTION_INTRO", "NARRATION_GENERIC_BET",
      "NARRATION_THEFT_PRE_GENERAL", "NARRATION_PREREVEAL_NOANSALL", "NARRATION_PREREVEAL_ASAMEA",
      "NARRATION_PREREVEAL_ALLWRONG", "NARRATION_PREREVEAL_ONEPCORRECT", "NARRATION_PREREVEAL_MULTPCORRECT",
      "NARRATION_PREREVEAL_ONEPLAYERWRONG", "NARRATION_POINTSSTEAL_NEGPOINTS", "NARRATION_POINTSSTEAL_OFF_SECOND",
      "NARRATION_POINTSSTEAL_LEADER", "NARRATION_POINTSSTEAL_LASTPLACE", "NARRATION_QUESTION_ALL_WIN",
      "NARRATION_QUESTION_ALL_LOSE", "NARRATION_ROUND_TIE", "NARRATION_OVERALL_NEW_LEADER",
      "NARRATION_RESULT_SINGLE_PLAYER", "NARRATION_RESULT_TIE"};
  for (int32_t n = 1; n <= 7; ++n) Cues.push_back("NARRATION_RESULT_" + std::to_string(n));
  for (int32_t n = 1; n <= kTakes; ++n) {
    Cues.push_back("NARRATION_QUESTION_CORRECT_" + std::to_string(n));
    Cues.push_back("NARRATION_QUESTION_WRONG_" + std::to_string(n));
  }
  // These stems are completed with a team colour. In the tests below team 0 is red, team 1 blue
  // and team 2 yellow.
  const char* const Coloured[] = {"NARRATION_TIMER_",          "NARRATION_QUESTION_GSTREAK_",
                                  "NARRATION_QUESTION_LSTREAK_", "NARRATION_QUESTION_ONE_WIN_",
                                  "NARRATION_QUESTION_ONE_LOSE_", "NARRATION_BET_HCORRECT_",
                                  "NARRATION_BET_HWRONG_",     "NARRATION_BET_MCORRECT_",
                                  "NARRATION_BET_MWRONG_",     "NARRATION_BET_LCORRECT_",
                                  "NARRATION_BET_LWRONG_",     "NARRATION_FCORRECT_",
                                  "NARRATION_FWRONG_",         "NARRATION_SLOW_CORRECT_",
                                  "NARRATION_SLOW_WRONG_",     "NARRATION_RESULT_CONGRAT_",
                                  "NARRATION_OVERALL_LEADING_", "NARRATION_RESULT_LOSE_",
                                  "NARRATION_OVERALL_LAGGING_", "NARRATION_ENDOFGAME_WIN_"};
  for (const char* pStem : Coloured)
    for (const char* pColour : {"RED", "BLUE", "YELLOW", "GREEN"}) Cues.push_back(std::string(pStem) + pColour);
  return Cues;
}

// One team's answer: the chosen answer index (SILENT: none), whether it was
// right, and its speed points.
struct Answer {
  int32_t m_Index;
  bool m_bCorrect;
  uint32_t m_Points = 0;
};

// Puts a real chooser between a fake quiz and the real narration queue. A test sets the teams,
// answers, scores and random draws, calls one method of the chooser and reads the queued cues with
// Said(). No frame is needed for that, since lines are queued by the call itself.
class QuizSound : public NarrationTest {
 protected:
  void SetUp() override {
    NarrationTest::SetUp();
    WriteBlock("Sound/EN/NARRATION_QUIZ", QuizCues());
    ASSERT_NE(m_pSnd->LoadSoundBlock("Sound/EN/NARRATION_QUIZ"), nullptr);
    WriteBlock("Sound/UI_QUIZ_TEST", {"UI_GENERIC_MULTISELECT_2_3", "UI_GENERIC_TRANSITIONWIND_RTOC",
                                      "UI_GENERIC_TRANSITIONWIND_CTOL", "UI_GENERIC_SELECT_PHOTO_1",
                                      "UI_GENERIC_NEWLEADER_1", "MASCOT_RIBBIT_2"});
    ASSERT_NE(m_pSnd->LoadSoundBlock("Sound/UI_QUIZ_TEST"), nullptr);
    // Scores, bets and mascots are static and may hold values of an earlier test, so they are
    // cleared before the quiz starts and again in TearDown().
    ResetWidgets();
    FakeQuiz_Start(PFA);
    Teams(2);
    m_Sound.Initialise(FakeQuiz_Engine());
  }
  void TearDown() override {
    // Called only to empty the queue and give its entities back while the sound manager still
    // runs.
    Said();
    FakeQuiz_Reset();
    ResetWidgets();
    tGameSession::Get()->InitSession();
    NarrationTest::TearDown();
  }
  // The score widgets' scores and bets cleared, no team mascot.
  static void ResetWidgets() {
    tScreenScoreWidget::ResetDataSource();
    for (tMascot*& rMascot : tScreenScoreWidget::m_pMascots) rMascot = nullptr;
  }
  // Teams 0 to Count - 1 take part.
  static void Teams(int32_t Count) {
    tGameSession* pSession = tGameSession::Get();
    // The session is started afresh, so a later call replaces the teams instead of adding to them.
    pSession->InitSession();
    for (int32_t Team = 0; Team < Count; ++Team)
      pSession->GetTeam(Team)->AddMember(pSession->GetParticipant(pSession->AddParticipant(Team)));
  }
  // The participating teams (0 up) and their answers.
  static void Answers(const std::vector<Answer>& rAnswers) {
    // The number of rows sets the number of teams; a team without a row does not take part. Any
    // call replaces the teams of the one before.
    Teams(static_cast<int32_t>(rAnswers.size()));
    for (int32_t Team = 0; Team < static_cast<int32_t>(rAnswers.size()); ++Team) {
      FakeQuiz_SetAnswer(Team, rAnswers[Team].m_Index, rAnswers[Team].m_bCorrect);
      FakeQuiz_SetPoints(Team, rAnswers[Team].m_Points);
    }
  }
  static void Standings(const std::vector<int32_t>& rScores) {
    Teams(static_cast<int32_t>(rScores.size()));
    for (int32_t Team = 0; Team < static_cast<int32_t>(rScores.size()); ++Team)
      FakeQuiz_Stats(Team).m_OverallScore = static_cast<uint32_t>(rScores[Team]);
  }
  // The cues queued since the last call (the queue is emptied).
  std::vector<std::string> Said() {
    // The names are read first, because they come from the entities' handles and the loop below
    // resets those.
    std::vector<std::string> Out = Queued();
    // Taken by reference, so that the queue's own entries become null rather than copies of them.
    for (tSoundEntity*& rpEntity : TM()->m_pNarrationQueue) {
      if (rpEntity) rpEntity->Reset();
      rpEntity = nullptr;
    }
    return Out;
  }
  // The development build's chance gate draws first: it passes on 0.
  static std::vector<uint32_t> Gated(std::vector<uint32_t> Draws) {
#if !ORBIAN_RELEASE_BUILD
    // The draw 0 passes the gate. A table row with the draws {1} thus runs as {0, 1} here and as
    // {1} in a release build, which lets both share the tables.
    Draws.insert(Draws.begin(), 0);
#endif
    return Draws;
  }
  // End of round or quiz again: the flag re-armed and the last jingle's
  // entity given back.
  void NextRound() {
    m_Sound.SetDoneEndOfRoundNarration(false);
    // The frame lets the sound manager take back what has ended; lines still queued are then
    // thrown away so that they cannot appear in the next result.
    Frame();
    Said();
  }

  // A fresh chooser (no last cue types) hears one situation with its draws.
  template <typename tCall>
  std::vector<std::string> Hear(int32_t Mode, const std::vector<Answer>& rAnswers, std::vector<uint32_t> Draws,
                                tCall Call) {
    // A chooser remembers what it said last and may refuse to repeat it. A new one for each
    // situation keeps the rows independent of their order.
    tQuizSound Sound;
    Sound.Initialise(FakeQuiz_Engine());
    FakeQuiz_SetRoundMode(Mode);
    Answers(rAnswers);
    // The scripted draws are in force while this object lives, so it is made just before the call.
    ScriptedDraws Scripted(Gated(std::move(Draws)));
    (Sound.*Call)();
    // Draws left over mean that the chooser took another path than the row describes, even if the
    // cue happens to be right.
    EXPECT_EQ(Scripted.Left(), 0u) << "every scripted draw was asked for";
    return Said();
  }

  // One situation of a table: the round, the answers, the draws and the
  // cues said.
  struct tHeard {
    const char* m_pWhat;
    int32_t m_Mode;
    std::vector<Answer> m_Answers;
    std::vector<uint32_t> m_Draws;
    std::vector<std::string> m_Said;
  };
  // Each row heard by a fresh chooser through Call.
  template <typename tCall>
  void ExpectHeard(const std::vector<tHeard>& rRows, tCall Call) {
    for (const tHeard& rRow : rRows) {
      SCOPED_TRACE(rRow.m_pWhat);
      EXPECT_EQ(Hear(rRow.m_Mode, rRow.m_Answers, rRow.m_Draws, Call), rRow.m_Said);
    }
  }

  // Unlike the chooser in Hear(), this one keeps its memory from call to call within a test, which
  // the tests about repeated lines need.
  tQuizSound m_Sound;
};

using Cues = std::vector<std::string>;

// The limit itself still passes: with 20, the draws 0 to 20 play and 21 does not, which makes 21
// cases out of 100.
TEST_F(QuizSound, ShouldPlayNarrationNowIsADrawOutOf100) {
  for (uint32_t Draw = 0; Draw <= 21; ++Draw) {
    ScriptedDraws Draws({Draw});
    EXPECT_EQ(m_Sound.ShouldPlayNarrationNow(20), Draw <= 20) << Draw;
    EXPECT_EQ(Draws.Moduli(), (std::vector<uint32_t>{100}));
  }
}

TEST_F(QuizSound, AnswerSituationBits) {
  struct tRow {
    std::vector<Answer> m_Answers;
    uint32_t m_Bits;
  };
  // In these rows 0x01 goes with no team right, 0x02 with the same answer from all, 0x04 with
  // several right, 0x08 with all silent, 0x10 with one silent among others, 0x20 with several but
  // not all silent, 0x40 with exactly one right and 0x80 with exactly one not right. One right and
  // one silent team thus give 0x40 + 0x80 + 0x10 = 0xD0. A silent team counts as not right.
  const tRow Rows[] = {
      {{{1, true}}, 0x42},
      {{{1, false}}, 0x83},
      {{{SILENT, false}}, 0x8B},
      {{{1, true}, {1, true}}, 0x06},
      {{{0, true}, {2, false}}, 0xC0},
      {{{2, false}, {2, false}}, 0x03},
      {{{2, false}, {3, false}}, 0x01},
      {{{0, true}, {SILENT, false}}, 0xD0},
      {{{SILENT, false}, {SILENT, false}, {SILENT, false}}, 0x0B},
      {{{SILENT, false}, {2, false}, {SILENT, false}}, 0x21},
      {{{1, true}, {1, true}, {1, true}}, 0x06},
      {{{1, true}, {1, true}, {2, false}, {SILENT, false}}, 0x14},
      {{{0, true}, {1, false}, {2, false}, {3, false}}, 0x40},
      {{{0, true}, {0, true}, {0, true}, {1, false}}, 0x84},
  };
  for (const tRow& rRow : Rows) {
    Answers(rRow.m_Answers);
    EXPECT_EQ(m_Sound.GetAnswerSituation(), rRow.m_Bits) << "teams " << rRow.m_Answers.size() << " bits "
                                                         << rRow.m_Bits;
  }
}

TEST_F(QuizSound, PreRevealChoice) {
  // A draw is listed only where two remarks fit. With one right and one wrong, 1 takes the correct
  // side and 0 the wrong one; a single silent team is named without a draw. One team alone hears
  // nothing, nor do the fastest finger, reveal and theft rounds.
  const std::vector<tHeard> Rows = {
      {"one right, one wrong: correct side", PFA, {{0, true}, {2, false}}, {1}, {"NARRATION_PREREVEAL_ONEPCORRECT"}},
      {"one right, one wrong: wrong side", PFA, {{0, true}, {2, false}}, {0}, {"NARRATION_PREREVEAL_ONEPLAYERWRONG"}},
      {"nobody answered", PFA, {{SILENT, false}, {SILENT, false}}, {}, {"NARRATION_PREREVEAL_NOANSALL"}},
      {"one silent", BYL, {{0, true}, {SILENT, false}, {1, false}}, {}, {"NARRATION_TIMER_BLUE"}},
      {"all wrong, same answer, draw 0", PFA, {{2, false}, {2, false}}, {0}, {"NARRATION_PREREVEAL_ASAMEA"}},
      {"all wrong, same answer, draw 1", PFA, {{2, false}, {2, false}}, {1}, {"NARRATION_PREREVEAL_ALLWRONG"}},
      {"all wrong", PFA, {{2, false}, {3, false}}, {}, {"NARRATION_PREREVEAL_ALLWRONG"}},
      {"all right, same answer", PFA, {{1, true}, {1, true}}, {}, {"NARRATION_PREREVEAL_ASAMEA"}},
      {"three right", PFA, {{1, true}, {0, true}, {2, true}}, {}, {"NARRATION_PREREVEAL_MULTPCORRECT"}},
      {"two right, one wrong", PFA, {{1, true}, {0, true}, {3, false}}, {1}, {"NARRATION_PREREVEAL_MULTPCORRECT"}},
      {"one team", PFA, {{0, true}}, {}, {}},
      {"fastest finger", FF, {{0, true}, {2, false}}, {}, {}},
      {"question reveal", QR, {{0, true}, {2, false}}, {}, {}},
      {"theft", THEFT, {{0, true}, {2, false}}, {}, {}},
  };
  ExpectHeard(Rows, &tQuizSound::PlayPreAnswerRevealNarration);
  // The last row left the theft mode set, which is silent anyway. Points for all is restored so
  // that only the question type can explain the silence.
  FakeQuiz_SetRoundMode(PFA);
  FakeQuiz_SetQuestionType(tDBQuestion::QUESTIONTYPE_SIZEMEUP);
  Answers({{0, true}, {2, false}});
  ScriptedDraws Draws(Gated({1}));
  m_Sound.PlayPreAnswerRevealNarration();
  EXPECT_TRUE(Said().empty()) << "no remark for a size-me-up question";
}

#if !ORBIAN_RELEASE_BUILD
TEST_F(QuizSound, PreRevealChanceGate) {
  Answers({{SILENT, false}, {SILENT, false}});
  // One past the limit of 20, so the gate closes and nothing is said. The 20 added below just
  // passes.
  ScriptedDraws Draws({21});
  m_Sound.PlayPreAnswerRevealNarration();
  EXPECT_TRUE(Said().empty());
  Draws.Add({20});
  m_Sound.PlayPreAnswerRevealNarration();
  EXPECT_EQ(Said(), Cues{"NARRATION_PREREVEAL_NOANSALL"});
}

TEST_F(QuizSound, OneTeamHearsANumberedTakeFrom1To9) {
  for (const auto& [Draw, bCorrect, Cue] :
       std::vector<std::tuple<uint32_t, bool, std::string>>{{0, true, "NARRATION_QUESTION_CORRECT_1"},
                                                            {8, true, "NARRATION_QUESTION_CORRECT_9"},
                                                            {4, false, "NARRATION_QUESTION_WRONG_5"}}) {
    Answers({{1, bCorrect}});
    // The first 0 opens the gate. The second draw is out of nine and one is added to it: 8 gives
    // take 9, and 4 gives take 5.
    ScriptedDraws Draws({0, Draw});
    m_Sound.PlayResultFeedbackNarration();
    EXPECT_EQ(Said(), Cues{Cue});
    EXPECT_EQ(Draws.Moduli(), (std::vector<uint32_t>{100, 9}));
  }
}

TEST_F(QuizSound, NegativePointsOnADrawOf0OutOf5) {
  Answers({{0, true, 80}, {SILENT, false}});
  // Only a score below zero makes this line possible; team 1 stands at -10.
  tScreenScoreWidget::SetScore(1, -10, false);
  ScriptedDraws Draws({0, 0});
  m_Sound.PlayResultFeedbackNarration();
  EXPECT_EQ(Said(), Cues{"NARRATION_POINTSSTEAL_NEGPOINTS"});
  EXPECT_EQ(Draws.Moduli(), (std::vector<uint32_t>{100, 5}));
  // After the gate, 1 is not the 0 that the negative line needs. The last 1 then picks the simple
  // response, which names the one team that was right.
  Draws.Add({0, 1, 1});
  m_Sound.PlayResultFeedbackNarration();
  EXPECT_EQ(Said(), Cues{"NARRATION_QUESTION_ONE_WIN_RED"}) << "another draw: the feedback goes on";
}
#endif

TEST_F(QuizSound, FeedbackByRound) {
  // In the points for all rows the first draw decides between the lines about speed (0) and the
  // simple response (1). For speed, the second draw takes the fast (1) or slow (0) side, and a
  // third of 1 turns to the silent team instead. So {0, 0, 0} gives the slow line. It names blue
  // with 10 points, not yellow, who has none but did not answer.
  const std::vector<tHeard> Rows = {
      {"theft round", THEFT, {{0, true, 80}, {1, false, 10}}, {}, {}},
      // No timer line: the simple response without a draw.
      {"fastest finger", FF, {{0, true, 80}, {SILENT, false}}, {}, {"NARRATION_QUESTION_ONE_WIN_RED"}},
      {"question reveal", QR, {{0, true, 80}, {SILENT, false}}, {}, {"NARRATION_QUESTION_ONE_WIN_RED"}},
      {"fast line", PFA, {{0, true, 80}, {1, false, 10}, {SILENT, false}}, {0, 1, 0}, {"NARRATION_FCORRECT_RED"}},
      {"slow line", PFA, {{0, true, 80}, {1, false, 10}, {SILENT, false}}, {0, 0, 0}, {"NARRATION_SLOW_WRONG_BLUE"}},
      {"timer line", PFA, {{0, true, 80}, {1, false, 10}, {SILENT, false}}, {0, 1, 1}, {"NARRATION_TIMER_YELLOW"}},
      {"all right", PFA, {{0, true, 80}, {0, true, 10}}, {1}, {"NARRATION_QUESTION_ALL_WIN"}},
      {"all wrong", PFA, {{1, false, 80}, {2, false, 10}}, {1}, {"NARRATION_QUESTION_ALL_LOSE"}},
      {"one wrong of two", PFA, {{0, true, 80}, {1, false, 10}}, {1, 0}, {"NARRATION_QUESTION_ONE_LOSE_BLUE"}},
  };
  ExpectHeard(Rows, &tQuizSound::PlayResultFeedbackNarration);
}

TEST_F(QuizSound, Streaks) {
  for (const auto& [Streak, Cue] : std::vector<std::pair<uint32_t, std::string>>{
           {3, "NARRATION_QUESTION_GSTREAK_RED"}, {2, "NARRATION_QUESTION_ONE_WIN_RED"}}) {
    // Three right answers in a row earn the streak line, two do not. The draw of 1 leads to the
    // simple response, where the streak is looked at.
    FakeQuiz_Stats(0).m_CorrectStreak = Streak;
    EXPECT_EQ(Hear(PFA, {{0, true, 80}, {SILENT, false}}, {1}, &tQuizSound::PlayResultFeedbackNarration), Cues{Cue});
  }
}

TEST_F(QuizSound, Bets) {
  struct tRow {
    uint32_t m_Bet;
    bool m_bCorrect;
    Cues m_Said;
  };
#if ORBIAN_RELEASE_BUILD
  const Cues Medium = {};  // formed, not spoken
#else
  const Cues Medium = {"NARRATION_BET_MCORRECT_RED"};
#endif
  // The rows sit on the edges of the bands: 49 is a low bet, 50 and 99 are medium ones and 100 is
  // a high one. The cue also depends on whether the answer was right.
  const tRow Rows[] = {{49, true, {"NARRATION_BET_LCORRECT_RED"}},
                       {50, true, Medium},
                       {99, true, Medium},
                       {100, false, {"NARRATION_BET_HWRONG_RED"}}};
  for (const tRow& rRow : Rows) {
    SCOPED_TRACE(rRow.m_Bet);
    tScreenScoreWidget::SetWidgetBetScore(0, rRow.m_Bet);
    EXPECT_EQ(Hear(BYL, {{0, rRow.m_bCorrect, 80}, {SILENT, false}}, {0}, &tQuizSound::PlayResultFeedbackNarration),
              rRow.m_Said);
  }
  // A high and a low bettor: one draw picks.
  for (const auto& [Draw, Cue] : std::vector<std::pair<uint32_t, std::string>>{
           {1, "NARRATION_BET_HWRONG_RED"}, {0, "NARRATION_BET_LCORRECT_BLUE"}}) {
    // Team 0 bets high and is wrong, team 1 bets low and is right. The second draw chooses whose
    // bet is mentioned: 1 the high one, 0 the low one.
    tScreenScoreWidget::SetWidgetBetScore(0, 100);
    tScreenScoreWidget::SetWidgetBetScore(1, 20);
    EXPECT_EQ(Hear(BYL, {{0, false, 80}, {1, true, 10}}, {0, Draw}, &tQuizSound::PlayResultFeedbackNarration),
              Cues{Cue});
  }
}

TEST_F(QuizSound, RoundIntroductionForEachMode) {
  struct tRow {
    int32_t m_Mode;
    Cues m_Said;
  };
  // Each introduction names the round, then its mode, then gives advice. The reveal round has no
  // advice line, so its row is one cue shorter.
  const tRow Rows[] = {
      {PFA, {"NARRATION_ROUND_1", "NARRATION_ROUND_INTRO_PFA", "NARRATION_ROUND_ADVICE_PFA"}},
      {FF, {"NARRATION_ROUND_1", "NARRATION_ROUND_INTRO_FF", "NARRATION_ROUND_ADVICE_FF"}},
      {QR, {"NARRATION_ROUND_1", "NARRATION_ROUND_INTRO_QR"}},
      {THEFT, {"NARRATION_ROUND_1", "NARRATION_ROUND_INTRO_T", "NARRATION_ROUND_ADVICE_T"}},
      {BYL, {"NARRATION_ROUND_1", "NARRATION_ROUND_INTRO_BYL", "NARRATION_ROUND_ADVICE_BYL"}},
  };
  for (const tRow& rRow : Rows) {
    SCOPED_TRACE(rRow.m_Mode);
    // Reports are counted for each mode on its own, so those of an earlier row must be gone.
    m_Asserts.Clear();
    FakeQuiz_SetRoundMode(rRow.m_Mode);
    m_Sound.PlayRoundIntro();
    // The line that explains the mode has to be heard in full.
    EXPECT_FALSE(TM()->m_bNarrationInQueueSkipable[1]);
    if (rRow.m_Said.size() == 3) {
      EXPECT_TRUE(TM()->m_bNarrationInQueueSkipable[2]) << "the advice may be cut short";
#if ORBIAN_RELEASE_BUILD
      // The advice waits 800 after the line before it, while the explanation follows with no delay
      // of its own.
      EXPECT_EQ(TM()->m_sDelays[2], 800);
      EXPECT_EQ(TM()->m_sDelays[1], -1);
#endif
    }
    EXPECT_EQ(Said(), rRow.m_Said);
    // "NONE" is no cue: it is never asked for, so nothing reports it missing.
    EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  }
}

TEST_F(QuizSound, PreQuestionLineOncePerQuiz) {
  m_Sound.PlayPreQuestionNarration();
  // The second call adds nothing, because the chooser remembers that the quiz has started.
  // ResetStartedQuiz() clears that memory and the line can be heard again.
  m_Sound.PlayPreQuestionNarration();
  EXPECT_EQ(Said(), Cues{"NARRATION_QUESTION_INTRO"});
  m_Sound.ResetStartedQuiz();
  m_Sound.PlayPreQuestionNarration();
  EXPECT_EQ(Said(), Cues{"NARRATION_QUESTION_INTRO"});
}

TEST_F(QuizSound, EndOfRoundNarrationPlaysOnceWithAGoodShortJingle) {
  Standings({0, 0});
  ScriptedDraws Draws({0});
  m_Sound.PlayPostRoundNarration();
  // The jingle is chosen before the narration, so its draw comes first. Other tests of this method
  // start their scripts with a 0 for it.
  EXPECT_EQ(Draws.Moduli().front(), 5u) << "a good jingle is drawn out of five";
  EXPECT_EQ(Said(), Cues{"NARRATION_ROUND_TIE"});
  // The flag set by the first call holds the narration back until NextRound() clears it, however
  // often the method is called.
  m_Sound.PlayPostRoundNarration();
  m_Sound.PlayPostRoundNarration();
  EXPECT_TRUE(Said().empty());
  NextRound();
  m_Sound.PlayPostRoundNarration();
  EXPECT_EQ(Said(), Cues{"NARRATION_ROUND_TIE"});
}

TEST_F(QuizSound, OneTeamQuarterBands) {
  Teams(1);
#if ORBIAN_RELEASE_BUILD
  // A quarter of the 1000 points that can be reached.
  const int32_t Quarter = 250;  // ten questions of 100
#else
  // A quarter of 10 x 10 x 100 = 10000 points.
  const int32_t Quarter = 2500;  // ten questions of a maximum of ten, of 100
#endif
  struct tRow {
    int32_t m_Score;
    uint32_t m_Draw;
    const char* m_pCue;
  };
  const tRow Rows[] = {{Quarter, 0, "NARRATION_RESULT_1"},     {Quarter, 1, "NARRATION_RESULT_5"},
                       {Quarter, 2, "NARRATION_RESULT_7"},     {Quarter + 1, 1, "NARRATION_RESULT_3"},
                       {Quarter + 1, 0, "NARRATION_RESULT_2"}, {2 * Quarter + 1, 1, "NARRATION_RESULT_4"},
                       {2 * Quarter + 1, 0, "NARRATION_RESULT_6"}, {-40, 0, "NARRATION_RESULT_1"}};
  for (const tRow& rRow : Rows) {
    SCOPED_TRACE(rRow.m_Score);
    NextRound();
    // The field is unsigned, so -40 is stored wrapped round to a huge number. The row expects the
    // lowest band, so the score has to be read back as signed.
    FakeQuiz_Stats(0).m_Score = static_cast<uint32_t>(rRow.m_Score);
    ScriptedDraws Draws({0, rRow.m_Draw});
    m_Sound.PlayPostRoundNarration();
    EXPECT_EQ(Said(), Cues{rRow.m_pCue});
  }
}

TEST_F(QuizSound, SeveralTeamsLeaderAndLagger) {
  // The first call records the leader without a line of its own.
  struct tRow {
    std::vector<int32_t> m_Totals;
    std::vector<uint32_t> m_Draws;
    Cues m_Said;
  };
#if ORBIAN_RELEASE_BUILD
  // A leader alone: a draw between the leader and the lagger line, then (for
  // the leader line) the congratulation's coin.
  const std::vector<tRow> Rows = {
      {{500, 300, 300}, {0, 1, 0}, {"NARRATION_OVERALL_LEADING_RED"}},
      {{500, 300, 300}, {0, 0, 1}, {"NARRATION_RESULT_LOSE_BLUE"}},
      {{500, 400, 100}, {0, 0, 0}, {"NARRATION_OVERALL_LAGGING_YELLOW"}},
      {{500, 400, 100}, {0, 1, 1}, {"NARRATION_OVERALL_LEADING_RED"}},
  };
#else
  // The first draw is the jingle's. With a single lowest team, the second picks the lagger (0) or
  // the leader (1) and the third picks the wording. With a shared lowest place there is no lagger
  // to name, so the second draw already picks the wording.
  const std::vector<tRow> Rows = {
      // The lowest is shared: always the leader line.
      {{500, 300, 300}, {0, 1}, {"NARRATION_RESULT_CONGRAT_RED"}},
      {{500, 300, 300}, {0, 0}, {"NARRATION_OVERALL_LEADING_RED"}},
      {{500, 400, 100}, {0, 0, 1}, {"NARRATION_RESULT_LOSE_YELLOW"}},
      {{500, 400, 100}, {0, 0, 0}, {"NARRATION_OVERALL_LAGGING_YELLOW"}},
      {{500, 400, 100}, {0, 1, 1}, {"NARRATION_RESULT_CONGRAT_RED"}},
  };
#endif
  for (const tRow& rRow : Rows) {
    SCOPED_TRACE(rRow.m_Draws.size());
    // A new chooser has no leader from an earlier round, so no row can set off the line for a new
    // leader. NextRound() still matters, since it gives the jingle's entity back.
    tQuizSound Sound;
    Sound.Initialise(FakeQuiz_Engine());
    NextRound();
    Standings(rRow.m_Totals);
    ScriptedDraws Draws(rRow.m_Draws);
    Sound.PlayPostRoundNarration();
    EXPECT_EQ(Said(), rRow.m_Said);
    EXPECT_EQ(Draws.Left(), 0u);
  }
}

TEST_F(QuizSound, ANewOverallLeaderIsAnnounced) {
  Standings({500, 400});
  ScriptedDraws Draws({0, 1, 1, 0, 1, 1});
  m_Sound.PlayPostRoundNarration();
  // The first round only records team 0 as leader. This is what the next round's result is
  // compared with.
  EXPECT_EQ(m_Sound.GetWinnerLastRound(), 0);
  Said();
  NextRound();
  // Team 1 passes the 500 points of team 0, so the leader changes.
  FakeQuiz_Stats(1).m_OverallScore = 900;
  m_Sound.PlayPostRoundNarration();
  const Cues Heard = Said();
  ASSERT_FALSE(Heard.empty());
  // Just the first cue is checked, as the usual line about the standings may follow it.
  EXPECT_EQ(Heard.front(), "NARRATION_OVERALL_NEW_LEADER");
  EXPECT_EQ(m_Sound.GetWinnerLastRound(), 1);
}

TEST_F(QuizSound, Thefts) {
  struct tRow {
    std::vector<int32_t> m_Totals;
    int32_t m_Thief, m_Victim;
    Cues m_Said;
  };
  // The place of the victim decides, not that of the thief. With 500, 300 and 100, robbing team 1
  // is taking from second place. A shared lowest score still counts as last, third of four gets no
  // remark, and neither does a victim that does not take part.
  const tRow Rows[] = {
      {{500, 300, 100}, 0, 1, {"NARRATION_POINTSSTEAL_OFF_SECOND"}},
      {{500, 300, 100}, 1, 0, {"NARRATION_POINTSSTEAL_LEADER"}},
      {{500, 300, 100}, 1, 2, {"NARRATION_POINTSSTEAL_LASTPLACE"}},
      {{500, 100, 100}, 2, 1, {"NARRATION_POINTSSTEAL_LASTPLACE"}},
      {{500, 300, 200, 100}, 3, 2, {}},
      {{500, 300}, 0, 7, {}},
  };
  for (const tRow& rRow : Rows) {
    SCOPED_TRACE(rRow.m_Victim);
    Standings(rRow.m_Totals);
    m_Sound.PlayPostTheftNarration(rRow.m_Thief, rRow.m_Victim);
    EXPECT_EQ(Said(), rRow.m_Said);
  }
}

TEST_F(QuizSound, EndOfQuiz) {
  struct tRow {
    std::vector<int32_t> m_Totals;
    Cues m_Said;
  };
  // A lone team gets its own line even with no points. Otherwise the highest total wins, such as
  // 300 for team 1, which is blue. If no team has scored nothing is said, and for a tie at the top
  // the builds differ: one announces the tie, the other names the first team.
  const tRow Rows[] = {
      {{0}, {"NARRATION_RESULT_SINGLE_PLAYER"}},
      {{0, 300, 200}, {"NARRATION_ENDOFGAME_WIN_BLUE"}},
      {{0, 0, 0}, {}},
#if ORBIAN_RELEASE_BUILD
      {{300, 300}, {"NARRATION_RESULT_TIE"}},
#else
      {{300, 300}, {"NARRATION_ENDOFGAME_WIN_RED"}},
#endif
  };
  for (const tRow& rRow : Rows) {
    SCOPED_TRACE(rRow.m_Totals.size());
    NextRound();
    Standings(rRow.m_Totals);
    m_Sound.PlayEndOfQuizNarration();
    // The second call must add nothing, so each row still expects at most one cue.
    m_Sound.PlayEndOfQuizNarration();
    EXPECT_EQ(Said(), rRow.m_Said);
  }
}

TEST_F(QuizSound, SelectedAnswer) {
  // With true as the last argument the interface sound for the answer plays; with false the team's
  // mascot croaks instead. Answer 3 leads to the effect that ends in 3, and 5 is out of range and
  // is reported.
  m_Sound.PlaySelectedAnswer(3, 1, true);
  EXPECT_TRUE(m_pSM->IsThereInstancesOf("UI_GENERIC_MULTISELECT_2_3"));
  m_Sound.PlaySelectedAnswer(5, 1, true);
  EXPECT_TRUE(AUDIO_REPORTED("SOUND ERROR: AnswerNum is invalid!"));
  m_Sound.PlaySelectedAnswer(2, 1, false);
  EXPECT_EQ(FakeMascot_Sound(1)->GetCroak(), nullptr) << "a team without a mascot: nothing";
  // The same call as before now has a mascot to work with, so the difference comes from the
  // widget's entry alone.
  tScreenScoreWidget::m_pMascots[1] = FakeMascot_Get(1);
  m_Sound.PlaySelectedAnswer(2, 1, false);
  ASSERT_NE(FakeMascot_Sound(1)->GetCroak(), nullptr);
  EXPECT_EQ(Effect(FakeMascot_Sound(1)->GetCroak()), "MASCOT_RIBBIT_2");
  // The test gives the croak's entity back itself before the next frame runs.
  FakeMascot_Sound(1)->GetCroak()->Reset();
  Frame();
}

TEST_F(QuizSound, AnimationAudio) {
  struct tRow {
    tQuestionType::tAnimationMode m_Mode;
    tDBQuestion::tQuestionType m_Type;
    const char* m_pSound;
  };
  // Turning on plays the RTOC sound and turning off the CTOL one, for main and intermediate
  // animations alike. The idle mode is silent, and so are the two question types in the last rows.
  const tRow Rows[] = {
      {tQuestionType::QA_TYPE_MAIN_ON, tDBQuestion::QUESTIONTYPE_STANDARD, "UI_GENERIC_TRANSITIONWIND_RTOC"},
      {tQuestionType::QA_TYPE_INTER_ON, tDBQuestion::QUESTIONTYPE_SIZEMEUP, "UI_GENERIC_TRANSITIONWIND_RTOC"},
      {tQuestionType::QA_TYPE_MAIN_OFF, tDBQuestion::QUESTIONTYPE_FACTS, "UI_GENERIC_TRANSITIONWIND_CTOL"},
      {tQuestionType::QA_TYPE_INTER_OFF, tDBQuestion::QUESTIONTYPE_STANDARD, "UI_GENERIC_TRANSITIONWIND_CTOL"},
      {tQuestionType::QA_TYPE_IDLE_PLAY, tDBQuestion::QUESTIONTYPE_STANDARD, nullptr},
      {tQuestionType::QA_TYPE_MAIN_ON, tDBQuestion::QUESTIONTYPE_WHATISIT, nullptr},
      {tQuestionType::QA_TYPE_MAIN_OFF, tDBQuestion::QUESTIONTYPE_ANAGRAM, nullptr},
  };
  for (const tRow& rRow : Rows) {
    SCOPED_TRACE(rRow.m_Mode);
    // Sounds of the row before would still count as instances, so both are stopped and a frame is
    // run to clear them away.
    m_pSM->StopAllInstancesOf("UI_GENERIC_TRANSITIONWIND_RTOC", false);
    m_pSM->StopAllInstancesOf("UI_GENERIC_TRANSITIONWIND_CTOL", false);
    Frame();
    m_Sound.PlayAnimationAudio(rRow.m_Mode, rRow.m_Type);
    // A row without a sound expects false from both checks. Otherwise exactly one of the two is
    // expected, found by the ending of its name.
    EXPECT_EQ(m_pSM->IsThereInstancesOf("UI_GENERIC_TRANSITIONWIND_RTOC"),
              rRow.m_pSound && std::string(rRow.m_pSound).find("RTOC") != std::string::npos);
    EXPECT_EQ(m_pSM->IsThereInstancesOf("UI_GENERIC_TRANSITIONWIND_CTOL"),
              rRow.m_pSound && std::string(rRow.m_pSound).find("CTOL") != std::string::npos);
  }
}

TEST_F(QuizSound, InterfaceSounds) {
  m_Sound.PlayPointsStolen();
  EXPECT_TRUE(m_pSM->IsThereInstancesOf("UI_GENERIC_SELECT_PHOTO_1"));
  m_Sound.PlayWidgetOpenClose(false);
  EXPECT_TRUE(m_pSM->IsThereInstancesOf("UI_GENERIC_NEWLEADER_1"));
  m_Sound.PlayPlaceBetNarration();
  m_Sound.PlayPreTheftNarration();
  // Both lines are queued by their calls, in the order of the calls.
  EXPECT_EQ(Said(), (Cues{"NARRATION_GENERIC_BET", "NARRATION_THEFT_PRE_GENERAL"}));
}

#if ORBIAN_RELEASE_BUILD
// The chooser keeps the type of its last remark before the reveal and refuses the same type again.
// No draws are scripted, since this situation leaves no choice and a release build has no chance
// gate.
TEST_F(QuizSound, ReleaseNobodyAnsweringTwiceIsSaidOnce) {
  Answers({{SILENT, false}, {SILENT, false}});
  m_Sound.PlayPreAnswerRevealNarration();
  m_Sound.PlayPreAnswerRevealNarration();
  EXPECT_EQ(Said(), Cues{"NARRATION_PREREVEAL_NOANSALL"});
}

TEST_F(QuizSound, ReleaseAllWrongRemarkSuppressesAllLose) {
  Answers({{2, false, 10}, {3, false, 10}});
  m_Sound.PlayPreAnswerRevealNarration();
  EXPECT_EQ(Said(), Cues{"NARRATION_PREREVEAL_ALLWRONG"});
  // A draw of 1 would normally lead to the line that all have lost. As the remark before the
  // reveal has already said so, that line is refused and the slow one is used. Both teams have 10
  // points, and the first of them is named.
  ScriptedDraws Draws({1});
  m_Sound.PlayResultFeedbackNarration();
  EXPECT_EQ(Said(), Cues{"NARRATION_SLOW_WRONG_RED"}) << "the feedback goes on to another line";
}

// Release takes are counted instead of drawn: five right answers give 1, 2, 3, 1, 2, because only
// three takes exist.
TEST_F(QuizSound, ReleaseTakesCycleThroughThoseThatExist) {
  Answers({{1, true}});
  Cues Heard;
  for (int32_t i = 0; i < 5; ++i) {
    m_Sound.PlayResultFeedbackNarration();
    for (const std::string& rCue : Said()) Heard.push_back(rCue);
  }
  EXPECT_EQ(Heard, (Cues{"NARRATION_QUESTION_CORRECT_1", "NARRATION_QUESTION_CORRECT_2",
                         "NARRATION_QUESTION_CORRECT_3", "NARRATION_QUESTION_CORRECT_1",
                         "NARRATION_QUESTION_CORRECT_2"}));
  Answers({{1, false}});
  m_Sound.PlayResultFeedbackNarration();
  EXPECT_EQ(Said(), Cues{"NARRATION_QUESTION_WRONG_1"}) << "the wrong takes count on their own";
  // Take 3 is next for a right answer; the wrong answer in between did not move this counter.
  EXPECT_EQ(m_Sound.m_uNextCorrectSample, 3u);
}

TEST_F(QuizSound, ReleaseNegativePointsOneInThreeAndRefusedGoesOn) {
  Answers({{0, true, 80}, {SILENT, false}});
  tScreenScoreWidget::SetScore(1, -10, false);
  // There is no gate here, so the first draw is already the one out of three that picks the
  // negative line on 0.
  ScriptedDraws Draws({0});
  m_Sound.PlayResultFeedbackNarration();
  EXPECT_EQ(Said(), Cues{"NARRATION_POINTSSTEAL_NEGPOINTS"});
  EXPECT_EQ(Draws.Moduli(), (std::vector<uint32_t>{3}));
  // The 0 picks the negative line again, but that was the last type said, so it is refused. The 1
  // then leads to the simple response.
  Draws.Add({0, 1});
  m_Sound.PlayResultFeedbackNarration();
  EXPECT_EQ(Said(), Cues{"NARRATION_QUESTION_ONE_WIN_RED"}) << "the same type is refused and the choice goes on";
}

TEST_F(QuizSound, ReleaseOneSilentTeamHearsTheTimerLineEitherWay) {
  Answers({{SILENT, false}});
  // The draw changes only which record the line goes into. With 0 it is kept as the last feedback
  // type, with 1 as the last remark before the reveal, so the same cue can follow itself here
  // without being refused.
  ScriptedDraws Draws({0});
  m_Sound.PlayResultFeedbackNarration();
  EXPECT_EQ(Said(), Cues{"NARRATION_TIMER_RED"});
  EXPECT_EQ(m_Sound.m_eLastResultFeedbackType, tQuizSound::AS_FBT_TIMER_NORESPONSE);
  Draws.Add({1});
  m_Sound.PlayResultFeedbackNarration();
  EXPECT_EQ(Said(), Cues{"NARRATION_TIMER_RED"});
  EXPECT_EQ(m_Sound.m_eLastPreRevealType, tQuizSound::AS_PR_TIMER);
}

TEST_F(QuizSound, ReleaseFastestIsTheMostPoints) {
  // Teams 1 and 2 both have 90 points and the lower number is returned. Whether the answer was
  // right plays no part in the speed.
  Answers({{0, true, 80}, {0, true, 90}, {1, false, 90}});
  EXPECT_EQ(m_Sound.GetATeamThatAnsweredFastOrSlow(true), 1);
  // Again a tie, this time for the fewest points: teams 1 and 2 have 20 each and team 1 is
  // returned.
  Answers({{0, true, 30}, {0, true, 20}, {1, false, 20}, {1, false, 70}});
  EXPECT_EQ(m_Sound.GetATeamThatAnsweredFastOrSlow(false), 1);
}

TEST_F(QuizSound, ReleaseCongratulationNeedsASecondRoundLed) {
  Standings({500, 400, 100});
  // The last 1 asks for the congratulation, but the team has led just one round so far, so the
  // plain leader line is said instead.
  ScriptedDraws Draws({0, 1, 1});
  m_Sound.PlayPostRoundNarration();
  EXPECT_EQ(Said(), Cues{"NARRATION_OVERALL_LEADING_RED"});
  // The leaders are stored by round counted from zero, so round 1 is entry 0.
  EXPECT_EQ(m_Sound.m_sRoundWinnersParticpTeamIndex[0], 0);
  NextRound();
  FakeQuiz_SetRound(2);
  // The same three draws as in the first round now give the congratulation, because team 0 has led
  // twice.
  Draws.Add({0, 1, 1});
  m_Sound.PlayPostRoundNarration();
  EXPECT_EQ(Said(), Cues{"NARRATION_RESULT_CONGRAT_RED"});
  NextRound();
  FakeQuiz_SetRound(3);
  Standings({500, 500, 100});
  Draws.Add({0});
  m_Sound.PlayPostRoundNarration();
  EXPECT_EQ(m_Sound.m_sRoundWinnersParticpTeamIndex[2], -1) << "a shared top has no round leader";
}

TEST_F(QuizSound, ReleaseResetKeepsOrClearsTheQuizRecords) {
  // Every field is set to something other than its reset value, so that what each form of Reset()
  // clears or keeps can be told apart.
  m_Sound.m_sRoundWinnersParticpTeamIndex[0] = 2;
  m_Sound.m_bStartedQuiz = true;
  m_Sound.m_sWinnerLastRound = 1;
  m_Sound.m_uNextCorrectSample = 3;
  m_Sound.m_eLastPreRevealType = tQuizSound::AS_PR_TIMER;
  m_Sound.m_bDoneEndOfRoundNarration = true;
  // With false only what belongs to the round is cleared, such as the last remark and the flag for
  // the end of the round. The round leaders and the started flag belong to the quiz and survive.
  m_Sound.Reset(false);
  EXPECT_EQ(m_Sound.m_sRoundWinnersParticpTeamIndex[0], 2);
  EXPECT_TRUE(m_Sound.m_bStartedQuiz);
  EXPECT_EQ(m_Sound.m_eLastPreRevealType, tQuizSound::AS_PR_NONE);
  EXPECT_FALSE(m_Sound.m_bDoneEndOfRoundNarration);
  m_Sound.Reset(true);
  EXPECT_EQ(m_Sound.m_sRoundWinnersParticpTeamIndex[0], -1);
  EXPECT_FALSE(m_Sound.m_bStartedQuiz);
  EXPECT_EQ(m_Sound.m_sWinnerLastRound, -1);
  EXPECT_EQ(m_Sound.m_nRounds, 0);
  EXPECT_EQ(m_Sound.m_uNextCorrectSample, 3u) << "the take counters keep counting";
}

TEST_F(QuizSound, ReleaseMediumBetIsSilentButCounts) {
  // The result tells whether the type was accepted, not whether a cue was queued. The medium bet
  // is accepted in silence and recorded, so the same type is refused directly afterwards.
  EXPECT_TRUE(m_Sound.ExecuteResultFeedbackNarration(tQuizSound::AS_FBT_BET_M_CORRECT, 0));
  EXPECT_TRUE(Said().empty());
  EXPECT_FALSE(m_Sound.ExecuteResultFeedbackNarration(tQuizSound::AS_FBT_BET_M_CORRECT, 0));
  // Team 9 has no colour to complete the cue's name with, so the call fails and nothing is queued.
  EXPECT_FALSE(m_Sound.ExecuteResultFeedbackNarration(tQuizSound::AS_FBT_ONEWIN, 9)) << "no colour: nothing said";
  EXPECT_TRUE(Said().empty());
}
#endif

}  // namespace
