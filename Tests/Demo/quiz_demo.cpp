// quiz_demo: what quiz generation makes from a disc's content package, and
// a quiz played headless by scripted players.
//
//   quiz_demo --generate --quest 100 --difficulty 0 --seed 3
//   quiz_demo --generate --series 0 --length 1 --mode 3 --play-through
//   quiz_demo --generate --series 0 --rounds 5 --length 0 --teams 2
//   quiz_demo --headless --save DIR --quest 100 --answers cwcccwccwc --seed 1
//   quiz_demo --headless --save DIR --teams 2 --series 0 --answers c,wn
//
// Generation (--generate): one line per mini-round, "mini-round %d type %d: "
// and the question ids of its slots ("-" for an empty one).  A quest prints
// its one mini-round; a round prints its mini-rounds as generated, or with
// --play-through each as play reaches it (its questions recorded as asked,
// then the move regenerating the mini-round two ahead); --rounds 5 plays
// five rounds in the modes the quiz engine gives the teams, over one asked
// record (and, in the release build, one ring), and ends with "asked %d".  A
// series index equal to the number of series plays each series in turn.
//
// Play (without --generate): the whole program starts as the game does (the
// programs' options: --disc, --save, --out, --headless, --frames,
// --screenshot, --aspect, --60hz, --input-script ...), loads the saved game,
// then the quiz engine plays a quest (--quest EPISODE_ID) or a quiz of
// --teams teams (--series INDEX, --length L, --difficulty D) with the
// generator seeded by --seed.  The players press through the input layer,
// as remotes do: --answers gives one word per team, one letter a question
// ('c' right, 'w' wrong, 'n' none; a word repeats when used up); team i
// presses --delay F x (i + 1) frames into each question and again every 10
// frames until it has answered; bets come from --bets (levels 1 to 4 per
// team), the thief presses A --theft-delay frames into a theft, and remote
// 0 presses A every 30 frames where the quiz waits for it.  Standard output
// is the transcript: the asked record's count at the start (and a quest's
// previous best), then states, questions, answers, scores, standings and
// medals, the count at the end, and "saved" once the saved game is written
// (or why it was not: a save that fails ends the run with status 1).
// A state held for more than 3,600 frames prints "stuck in" and ends with
// status 3.  Headless, a frame is drawn only when a screen grab or the
// screenshot needs it, and at the end of a round and in the quiz's results
// (the release build's awards come as the menus draw the feedback).
// --results-screenshot FILE writes the picture of the quiz's results as
// the players see them before they leave (the frame 25 frames into the
// results state once the single frogs' medals are given, before remote 0's
// first A there): the one frame drawn, whatever --draw-from says.
// quiz_demo_release does the same with the release build.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DB/DBEpisode.h"
#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "Platform/DVD.h"
#include "Platform/GXHost.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "QFMaths/QFAlgebra.h"
#include "Quiz/MemoryQuestion.h"
#include "Quiz/QuestionType.h"
#include "Quiz/QuestionsAsked.h"
#include "Quiz/Quiz.h"
#include "Quiz/QuizEngine.h"
#include "Quiz/QuizSizeMeUp.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Main/Main.h"
#include "MenuLib/MenuLib.h"
#include "Platform/KPAD.h"
#include "Platform/OS.h"
#include "Platform/Settings.h"
#include "QFInput/QFInput.h"
#include "QFSys/QFSys.h"
#include "QFSys/QFSysEntry.h"
#include "Quiz/QuizStates.h"
#include "SaveGame/OrbianGame.h"
#include "Screen/ScreenQuestionTypeOne.h"
#include "Screen/ScreenScoreWidget.h"
#include "Session/GameSession.h"
#include "Support/DemoGameStart.h"
#include "Support/MainTestHook.h"

#ifndef ORBIAN_DEMO_DISC
#define ORBIAN_DEMO_DISC "disc"
#endif

namespace {

const char* s_pProgram = ORBIAN_RELEASE_BUILD ? "quiz_demo_release" : "quiz_demo";

int Usage(const char* pError) {
  if (pError) std::fprintf(stderr, "%s: %s\n", s_pProgram, pError);
  std::fprintf(pError ? stderr : stdout,
               "usage: %s --generate [--disc DIR] [--difficulty D] [--seed S]\n"
               "         (--quest EPISODE_ID | --series INDEX [--length L] [--mode M] [--play-through]\n"
               "          [--rounds 5] [--teams N])\n"
               "  --disc DIR      the disc folder (default: the build's sample disc)\n"
               "  --difficulty D  the active profile's age group, 0 to 3 (default 0)\n"
               "  --seed S        the generator's seed (default 0)\n"
               "  --length L      the round length setting, 0 to 2: L + 2 mini-rounds (default 0)\n"
               "  --mode M        the round mode of a single round, 0 to 4 (default 0)\n"
               "  --teams N       the teams whose round modes --rounds plays (default 2)\n",
               s_pProgram);
  return pError ? 2 : 0;
}

void PrintMiniRound(int32_t Index, int32_t Type, tMiniRound* pRound) {
  std::string Line = "mini-round " + std::to_string(Index) + " type " + std::to_string(Type) + ":";
  const int32_t Slots = pRound && pRound->GetMaxQuestions() > 4 ? pRound->GetMaxQuestions() : 4;
  for (int32_t i = 0; i < Slots; ++i) {
    tQuestionType* pQuestion = pRound && i < pRound->GetNumQuestions() ? pRound->GetQuestion(i) : nullptr;
    const tDBQuestion* pDB = pQuestion ? pQuestion->GetDBQuestion() : nullptr;
    Line += pDB ? " " + std::to_string(pDB->GetQuestionID()) : " -";
  }
  std::printf("%s\n", Line.c_str());
}

void GenerateRound(tQuiz& rQuiz, int32_t SeriesID, int32_t Length, tProfile::tQuestionDifficulty Difficulty) {
#if ORBIAN_RELEASE_BUILD
  rQuiz.GenerateQuizQuestionsV2(SeriesID, static_cast<uint32_t>(Length + 2), Difficulty);
#else
  rQuiz.GenerateQuizQuestions(SeriesID, static_cast<uint32_t>(Length + 2), Difficulty);
#endif
}

// Each mini-round as play reaches it; its questions are recorded as asked
// (as the quiz records them when it asks them) before play moves on.
void PlayThrough(tQuiz& rQuiz) {
  for (int32_t r = 0; r < rQuiz.GetNumRounds(); ++r) {
    tMiniRound* pRound = rQuiz.GetCurrentMiniRound();
    PrintMiniRound(r, rQuiz.GetRoundType(r), pRound);
    for (int32_t q = 0; pRound && q < pRound->GetNumQuestions(); ++q)
      tQuestionsAsked::Instance()->AddQuestionAsked(pRound->GetQuestion(q)->GetDBQuestion());
    rQuiz.MoveToNextMiniRound();
  }
}

// The round mode of round index Round as the quiz engine gives it.
tQuiz::tQuizRoundMode ModeOfRound(int32_t Round, int32_t Teams) {
  static const tQuiz::tQuizRoundMode One[5] = {tQuiz::ROUND_MODE_POINTS_FOR_ALL, tQuiz::ROUND_MODE_BET_YOUR_LIFE,
                                               tQuiz::ROUND_MODE_POINTS_FOR_ALL, tQuiz::ROUND_MODE_BET_YOUR_LIFE,
                                               tQuiz::ROUND_MODE_POINTS_FOR_ALL};
  static const tQuiz::tQuizRoundMode Several[5] = {tQuiz::ROUND_MODE_POINTS_FOR_ALL, tQuiz::ROUND_MODE_BET_YOUR_LIFE,
                                                   tQuiz::ROUND_MODE_FASTEST_FINGER, tQuiz::ROUND_MODE_QUESTION_REVEAL,
                                                   tQuiz::ROUND_MODE_THEFT};
  return Teams > 1 ? Several[Round] : One[Round];
}

// Assertion reports go to standard error, one a line; of the engine's other
// debug prints only the jigsaw's unlocks are shown there (the quest's checks
// count them), the rest not.
void ReportToStandardError(const char*, int32_t, const char*, const char* pMessage, int32_t*, tAssertLevel) {
  std::fprintf(stderr, "%s: assertion: %s\n", s_pProgram, pMessage);
}
void DropPrint(const char* pText) {
  if (std::strncmp(pText, "unlocking piece ", 16) == 0 || std::strncmp(pText, "Unlocking a piece of jigsaw ", 28) == 0)
    std::fputs(pText, stderr);
}

int GenerateMain(int argc, char** argv) {
  std::string Disc = ORBIAN_DEMO_DISC;
  bool bGenerate = false, bPlayThrough = false;
  int32_t Difficulty = 0, Seed = 0, Quest = -1, Series = -1, Length = 0, Mode = 0, Rounds = 0, Teams = 2;
  for (int i = 1; i < argc; ++i) {
    const std::string Option = argv[i];
    if (Option == "--help") return Usage(nullptr);
    if (Option == "--generate") {
      bGenerate = true;
      continue;
    }
    if (Option == "--play-through") {
      bPlayThrough = true;
      continue;
    }
    if (i + 1 >= argc) return Usage(("missing value of " + Option).c_str());
    const char* pValue = argv[++i];
    int32_t* pNumber = Option == "--difficulty" ? &Difficulty
                       : Option == "--seed"     ? &Seed
                       : Option == "--quest"    ? &Quest
                       : Option == "--series"   ? &Series
                       : Option == "--length"   ? &Length
                       : Option == "--mode"     ? &Mode
                       : Option == "--rounds"   ? &Rounds
                       : Option == "--teams"    ? &Teams
                                                : nullptr;
    if (Option == "--disc") {
      Disc = pValue;
    } else if (!pNumber) {
      return Usage(("unknown option " + Option).c_str());
    } else if (!DemoGame_ReadNumber(pValue, *pNumber)) {
      return Usage((Option + " takes a number").c_str());
    }
  }
  if (!bGenerate) return Usage("--generate is the only mode");
  if ((Quest < 0) == (Series < 0)) return Usage("name one of --quest and --series");
  if (Difficulty < 0 || Difficulty > 3) return Usage("--difficulty takes 0 to 3");
  if (Length < 0 || Length > 2) return Usage("--length takes 0 to 2");
  if (Mode < 0 || Mode > 4) return Usage("--mode takes 0 to 4");
  if (Rounds != 0 && Rounds != 5) return Usage("--rounds takes 5");
  if (Teams < 1 || Teams > 4) return Usage("--teams takes 1 to 4");

  QFDebug_SetReportHook(ReportToStandardError);
  QFDebug_SetPrintHook(DropPrint);
  // The file systems over the disc, and its English content package.
  HostDVDSetFolders(Disc, Disc + "/../demos/quiz_demo_out");
  QFFile_Initialise();
  tMainTestHook::SetLanguagePrefix("enGB");
  std::ifstream In(Disc + "/DB/package_1_enGB.dat", std::ios::binary);
  const std::vector<uint8_t> Content((std::istreambuf_iterator<char>(In)), {});
  tDBPackage& DB = tDBPackage::Get();
  if (Content.empty() || !DB.LoadFromBuffer(1, Content.data(), static_cast<int32_t>(Content.size()))) {
    std::fprintf(stderr, "%s: no content package on the disc %s\n", s_pProgram, Disc.c_str());
    return 1;
  }
  tOrbianSaveSystem* pSave = tOrbianSaveSystem::Get();
  pSave->SetActiveProfile(0);
  const auto AgeGroup = static_cast<tProfile::tQuestionDifficulty>(Difficulty);
  pSave->GetProfile(0)->SetDifficulty(AgeGroup);
  QFAlgebra_SetRand(static_cast<uint32_t>(Seed));
  // The question screen's data source, which the quiz's rounds set, as the
  // game's start-up makes it (no screen file is read).
  tScreenQuestionTypeOne::InitialisePreLoad();

  if (Quest >= 0) {
    const tDBEpisode* pEpisode = DB.GetEpisodeByID(Quest);
    if (!pEpisode) return Usage("--quest names no episode");
    tQuiz Quiz;
    Quiz.LoadQuestQuizFromDB(pEpisode);
    PrintMiniRound(0, Quiz.GetRoundType(0), Quiz.GetMiniRound(0));
    return 0;
  }

  const int32_t NumSeries = DB.GetSeriesCount();
  if (Series > NumSeries) return Usage("--series names no series");
  auto SeriesOfRound = [&](int32_t Round) {
    return DB.GetSeries(Series == NumSeries ? Round % NumSeries : Series)->GetSeriesID();
  };
  if (Rounds == 0) {
    tQuiz Quiz;
    Quiz.SetRoundMode(static_cast<tQuiz::tQuizRoundMode>(Mode));
    GenerateRound(Quiz, SeriesOfRound(0), Length, AgeGroup);
    if (bPlayThrough) {
      PlayThrough(Quiz);
    } else {
      for (int32_t r = 0; r < Quiz.GetNumRounds(); ++r) PrintMiniRound(r, Quiz.GetRoundType(r), Quiz.GetMiniRound(r));
    }
    return 0;
  }
  tQuestionsAsked::Instance()->BeginQuiz();
#if ORBIAN_RELEASE_BUILD
  // The ring is zeroed once, as a quiz starts.
  tQuizEngine::Instance()->ClearQuestionsAsked();
#endif
  for (int32_t Round = 0; Round < Rounds; ++Round) {
    tQuiz Quiz;
    const tQuiz::tQuizRoundMode RoundMode = ModeOfRound(Round, Teams);
    Quiz.SetRoundMode(RoundMode);
    const int32_t SeriesID = SeriesOfRound(Round);
    std::printf("round %d mode %d series %d\n", Round, static_cast<int32_t>(RoundMode), SeriesID);
    GenerateRound(Quiz, SeriesID, Length, AgeGroup);
    PlayThrough(Quiz);
  }
  std::printf("asked %d\n", tQuestionsAsked::Instance()->GetCount());
  return 0;
}

// --- Play ---

// The options of a played quiz (the programs' own options go to the
// program's start-up).
struct tPlayOptions {
  int32_t m_Quest = -1;
  int32_t m_Series = -1;
  int32_t m_Length = 0;
  int32_t m_Difficulty = 0;
  int32_t m_Teams = 2;
  int32_t m_Seed = 0;
  int32_t m_Delay = 30;
  int32_t m_TheftDelay = 10;
  std::vector<std::string> m_Answers;
  std::vector<int32_t> m_Bets = {1, 2, 3, 4};
  bool m_bHeadless = false;
  bool m_bScreenshot = false;
  std::string m_ResultsShot;  // --results-screenshot FILE
};
tPlayOptions s_Play;

// A state held longer than this is stuck.
constexpr int32_t STUCK_FRAMES = 3600;
// Presses repeat this often until they are taken.
constexpr int32_t REPEAT_FRAMES = 10;
// Remote 0's A where the quiz waits for it.
constexpr int32_t CONTINUE_FRAMES = 30;
// The answer slots' buttons (slot 1 to 4) as the question reads them.
constexpr uint32_t SLOT_ACTIONS[5] = {0, tQFInput::ACTION_DOWN, tQFInput::ACTION_RIGHT, tQFInput::ACTION_LEFT,
                                      tQFInput::ACTION_UP};

// The remote's button that gives an action.
uint32_t ButtonOfAction(uint32_t Action) {
  switch (Action) {
    case tQFInput::ACTION_DOWN: return KPAD_BUTTON_DOWN;
    case tQFInput::ACTION_RIGHT: return KPAD_BUTTON_RIGHT;
    case tQFInput::ACTION_LEFT: return KPAD_BUTTON_LEFT;
    case tQFInput::ACTION_UP: return KPAD_BUTTON_UP;
    default: return KPAD_BUTTON_A;
  }
}

// The channels whose button is held this frame, released at the next.
bool s_Held[4] = {};

// Button held on Channel from the next input poll, released a frame later
// (the menu library sees a release of what it saw held).
void Press(int32_t Channel, uint32_t Button) {
  if (Channel < 0 || Channel > 3) return;
  KPADStatus Sample = KPADRestingSample();
  Sample.hold = Button;
  HostKPADInject(Channel, &Sample, 1);
  s_Held[Channel] = true;
}
void ReleaseHeld() {
  for (int32_t Channel = 0; Channel < 4; ++Channel) {
    if (!s_Held[Channel]) continue;
    const KPADStatus Sample = KPADRestingSample();
    HostKPADInject(Channel, &Sample, 1);
    s_Held[Channel] = false;
  }
}

bool ReadList(const char* pText, std::vector<int32_t>& rOut) {
  rOut.clear();
  std::string Item;
  for (const char* p = pText;; ++p) {
    if (*p == ',' || !*p) {
      int32_t Value = 0;
      if (!DemoGame_ReadNumber(Item.c_str(), Value)) return false;
      rOut.push_back(Value);
      Item.clear();
      if (!*p) return true;
    } else {
      Item += *p;
    }
  }
}

const char* StateName() {
  tState<tQuizEngine>* pState = tQuizEngine::Instance()->GetFSM()->CurrentState();
  return pState ? pState->Descrip() : "";
}
bool InState(const char* pName) { return std::strcmp(StateName(), pName) == 0; }

// What the transcript has shown, to print only changes.
struct tWatch {
  std::string m_State;
  int32_t m_StateFrames = 0;
  bool m_bLeftIdle = false;
  bool m_bIdle = true;
  int32_t m_MiniRound = -1;
  int32_t m_QuestionsSeen = 0;
  int32_t m_StateFrame = 0;  // frames since the state began
  bool m_Answered[4] = {};
  bool m_BetPressed[4] = {};
  bool m_TheftPressed = false;
  int32_t m_Overall[4] = {};
  int32_t m_TheftStart[4] = {};
  int32_t m_Medals = 0;
  bool m_bFrogsDone = false;  // the results' single frogs have had their medals
};
tWatch s_Watch;

tGameSession* Session() { return tGameSession::Get(); }
int32_t NumTeams() { return tQuizEngine::Instance()->GetNumTeams(); }
int32_t TeamAtPosition(int32_t Position) {
  const tGameSessionTeam* pTeam = Session()->GetParticipatingTeam(Position);
  return pTeam ? pTeam->GetIndex() : -1;
}
tQuestionType* CurrentQuestion() {
  tQuiz* pQuiz = tQuizEngine::Instance()->GetQuiz();
  return pQuiz ? pQuiz->GetCurrentQuestion() : nullptr;
}
int32_t Overall(int32_t Team) {
  const tPlayerStats* pStats = tQuizEngine::Instance()->GetRoundStats(static_cast<uint32_t>(Team));
  return pStats ? pStats->m_OverallScore : 0;
}

// The letter of a team for the question the quiz is on.
char Letter(int32_t Position) {
  if (Position < 0 || Position >= static_cast<int32_t>(s_Play.m_Answers.size())) return 'n';
  const std::string& rWord = s_Play.m_Answers[static_cast<size_t>(Position)];
  if (rWord.empty()) return 'n';
  return rWord[static_cast<size_t>(s_Watch.m_QuestionsSeen - 1) % rWord.size()];
}

// The slot (1 to 4) a team presses for its letter, 0 for none: the first
// slot showing a right (or wrong) answer of the question.  The two-button
// questions (true-or-false, higher-or-lower) take button 3 or 2: 'c' the
// right one, 'w' the other; a home-location question likewise, button 3
// being right when stored answer 0 is correct, else button 2.
int32_t SlotOfLetter(tQuestionType* pQuestion, char Letter) {
  const tDBQuestion* pDB = pQuestion ? pQuestion->GetDBQuestion() : nullptr;
  if (!pDB || Letter == 'n') return 0;
  if (pDB->GetQuestionType() == tDBQuestion::QUESTIONTYPE_TRUEORFALSE ||
      pDB->GetQuestionType() == tDBQuestion::QUESTIONTYPE_HIGHERORLOWER) {
    const int32_t Right = pQuestion->GetCorrectAnswerNum();
    return Letter == 'c' ? Right : (Right == 3 ? 2 : 3);
  }
  if (pDB->GetQuestionType() == tDBQuestion::QUESTIONTYPE_HOMELOCATION) {
    const int32_t Right = pDB->GetNumAnswers() > 0 && pDB->GetAnswer(0)->IsCorrect() ? 3 : 2;
    return Letter == 'c' ? Right : (Right == 3 ? 2 : 3);
  }
  for (int32_t Slot = 0; Slot < 4; ++Slot) {
    const int32_t Index = pQuestion->GetAnswerIndex(Slot);
    if (Index < 0 || Index >= pDB->GetNumAnswers()) continue;
    const tDBQuestion::tAnswer* pAnswer = pDB->GetAnswer(Index);
    if (pAnswer && pAnswer->IsCorrect() == (Letter == 'c')) return Slot + 1;
  }
  return 0;
}

// A size-me-up question's press for a team's next pick (0 to 3): 'c' the
// slots in the correct order (for r = 0 to 3 the slot whose stored answer
// has order r), 'w' the slots 1, 2, 3, 4 (4, 3, 2, 1 when that is the
// correct order).
int32_t SizeMeUpSlot(tQuestionType* pQuestion, char Letter, int32_t Pick) {
  const tDBQuestion* pDB = pQuestion->GetDBQuestion();
  int32_t Correct[4] = {1, 2, 3, 4};
  for (int32_t Slot = 0; Slot < 4; ++Slot) {
    const int32_t Index = pQuestion->GetAnswerIndex(Slot);
    if (Index < 0 || Index >= pDB->GetNumAnswers()) continue;
    const int32_t Order = pDB->GetAnswer(Index)->GetOrder();
    if (Order >= 0 && Order < 4) Correct[Order] = Slot + 1;
  }
  if (Letter == 'c') return Correct[Pick];
  const bool bIdentity = Correct[0] == 1 && Correct[1] == 2 && Correct[2] == 3 && Correct[3] == 4;
  return bIdentity ? 4 - Pick : Pick + 1;
}

// The presses of this frame, from the state the quiz is in.
void Players() {
  tQuizEngine* pEngine = tQuizEngine::Instance();
  const int32_t Frame = s_Watch.m_StateFrame;
  if (InState("tRunQuestion")) {
    tQuestionType* pQuestion = CurrentQuestion();
    if (!pQuestion || pQuestion->GetQuestionComplete()) return;
    const int32_t Teams = pEngine->isQuizMode() ? NumTeams() : 1;
    for (int32_t n = 0; n < Teams; ++n) {
      const int32_t Team = pEngine->isQuizMode() ? TeamAtPosition(n) : 0;
      if (Team < 0 || pQuestion->GetTeamComplete(Team)) continue;
      const int32_t First = s_Play.m_Delay * (n + 1);
      if (Frame < First || (Frame - First) % REPEAT_FRAMES != 0) continue;
      const tDBQuestion* pDB = pQuestion->GetDBQuestion();
      if (pDB && pDB->GetQuestionType() == tDBQuestion::QUESTIONTYPE_SIZEMEUP) {
        // Four presses 10 frames apart; a press the question did not take is
        // made again, as the team's pick count tells.
        const int32_t Pick = static_cast<tQuizSizeMeUp*>(pQuestion)->GetCountAnswered(Team);
        if (Letter(n) != 'n' && Pick >= 0 && Pick < 4)
          Press(Team, ButtonOfAction(SLOT_ACTIONS[SizeMeUpSlot(pQuestion, Letter(n), Pick)]));
        continue;
      }
      const int32_t Slot = SlotOfLetter(pQuestion, Letter(n));
      if (Slot > 0 && Slot <= 4) Press(Team, ButtonOfAction(SLOT_ACTIONS[Slot]));
    }
  } else if (InState("tQuizBetYourLife")) {
    for (int32_t n = 0; n < NumTeams(); ++n) {
      const int32_t Team = TeamAtPosition(n);
      if (Team < 0 || s_Watch.m_BetPressed[Team] || Frame != REPEAT_FRAMES * (n + 1)) continue;
      int32_t Level = n < static_cast<int32_t>(s_Play.m_Bets.size()) ? s_Play.m_Bets[static_cast<size_t>(n)] : 1;
      if (Level < 1 || Level > 4) Level = 1;
      Press(Team, ButtonOfAction(SLOT_ACTIONS[Level]));
      s_Watch.m_BetPressed[Team] = true;
      std::printf("bet team %d level %d\n", Team, Level);
    }
  } else if (InState(tQuizTheftMode::Instance()->Descrip())) {
    const int32_t Winner = pEngine->GetTheftModeWinnerIndex();
    if (Winner >= 0 && !s_Watch.m_TheftPressed && Frame == s_Play.m_TheftDelay) {
      Press(TeamAtPosition(Winner), KPAD_BUTTON_A);
      s_Watch.m_TheftPressed = true;
    }
  } else if (InState("tQuizStart") || InState("tQuizEndRoundTransition") || InState("tQuizResultNarration") ||
             InState("tQuizResultsQuest") || InState(tQuizResultsQuizRun::Instance()->Descrip())) {
    if (Frame > 0 && Frame % CONTINUE_FRAMES == 0) Press(0, KPAD_BUTTON_A);
  }
}

void PrintScores() {
  tQuizEngine* pEngine = tQuizEngine::Instance();
  for (int32_t n = 0; n < NumTeams(); ++n) {
    const int32_t Team = TeamAtPosition(n);
    if (Team < 0) continue;
    const int32_t Now = Overall(Team);
    std::printf("score team %d add %d round %d overall %d\n", Team, Now - s_Watch.m_Overall[Team],
                pEngine->GetScoreThisRound(static_cast<uint32_t>(Team)), Now);
    s_Watch.m_Overall[Team] = Now;
  }
}

// The quest's result: correct answers, the best kept and whether the
// episode counts as completed.
void PrintQuestResult() {
  tQuiz* pQuiz = tQuizEngine::Instance()->GetQuiz();
  if (!pQuiz) return;
  tDBPackage& rDB = tDBPackage::Get();
  const tDBEpisode* pEpisode = rDB.GetEpisodeByID(pQuiz->GetEpisodeID());
  tDBPackage::tProgression& rProgress = rDB.GetProgression();
  std::printf("quest correct %d of %d best %d completed %d\n", pQuiz->GetNumCorrectQuestions(),
              pQuiz->GetNumQuestions(), pEpisode ? rProgress.GetQuizScore(pEpisode) : -1,
              pEpisode && rProgress.IsEpisodeCompleted(pEpisode) ? 1 : 0);
}

// The transcript lines of the frame just run.
void Observe() {
  tQuizEngine* pEngine = tQuizEngine::Instance();
  tQuiz* pQuiz = pEngine->GetQuiz();
  const std::string State = StateName();
  s_Watch.m_bIdle = pEngine->GetFSM()->CurrentState() == tIdle::Instance();
  const std::string Previous = s_Watch.m_State;
  const bool bChanged = State != Previous;
  // A round is named as it starts, its mini-rounds as their first question
  // begins.
  if (bChanged && State == "tQuizStartRoundTransition" && pQuiz && pEngine->isQuizMode()) {
    s_Watch.m_MiniRound = -1;
    char Mode[64] = "";
    pQuiz->GetRoundModeString(Mode);
    const tDBSeries* pSeries = tDBPackage::Get().GetSeries(pEngine->GetSeriesIndex());
    std::printf("round %d mode %s series %d\n", pEngine->GetCurrentRoundNumber(), Mode,
                pSeries ? pSeries->GetSeriesID() : -1);
  }
  tQuestionType* pQuestion = CurrentQuestion();
  if (bChanged && State == "tRunQuestion" && pQuestion) {
    if (pQuiz && pQuiz->GetCurrentRound() != s_Watch.m_MiniRound) {
      s_Watch.m_MiniRound = pQuiz->GetCurrentRound();
      std::printf("mini-round %d type %d\n", s_Watch.m_MiniRound,
                  static_cast<int32_t>(pQuiz->GetRoundType(s_Watch.m_MiniRound)));
    }
    ++s_Watch.m_QuestionsSeen;
    for (bool& b : s_Watch.m_Answered) b = false;
    const tDBQuestion* pDB = pQuestion->GetDBQuestion();
    std::printf("question %d type %d\n", pDB ? pDB->GetQuestionID() : -1,
                static_cast<int32_t>(pQuestion->GetQuestionType()));
  }
  if (pQuestion && (State == "tRunQuestion" || Previous == "tRunQuestion")) {
    for (int32_t Team = 0; Team < 4; ++Team) {
      if (s_Watch.m_Answered[Team] || !pQuestion->GetTeamComplete(Team)) continue;
      s_Watch.m_Answered[Team] = true;
      std::printf("answer team %d slot %d correct %d\n", Team, pQuestion->GetChosenAnswerNum(Team),
                  pQuestion->GetAnsweredCorrect(Team) ? 1 : 0);
    }
  }
  if (bChanged && Previous == "tRunQuestion" && pEngine->isQuizMode()) PrintScores();
  if (bChanged && Previous == tQuizTheftMode::Instance()->Descrip()) {
    const int32_t Thief = TeamAtPosition(pEngine->GetTheftModeWinnerIndex());
    const int32_t Victim = TeamAtPosition(pEngine->GetTheftModeLoserIndex());
    if (Thief >= 0 && Victim >= 0 && s_Watch.m_TheftPressed)
      std::printf("theft thief %d victim %d points %d\n", Thief, Victim, Overall(Thief) - s_Watch.m_TheftStart[Thief]);
    PrintScores();
  }
  if (bChanged && State == tQuizTheftMode::Instance()->Descrip()) {
    s_Watch.m_TheftPressed = false;
    for (int32_t Team = 0; Team < 4; ++Team) s_Watch.m_TheftStart[Team] = Overall(Team);
  }
  if (bChanged && State == "tQuizBetYourLife")
    for (bool& b : s_Watch.m_BetPressed) b = false;
  if (bChanged && State == "tQuizEndRoundTransition") {
    std::printf("standings %d %d %d %d\n", tScreenScoreWidget::GetTeamOrder(0), tScreenScoreWidget::GetTeamOrder(1),
                tScreenScoreWidget::GetTeamOrder(2), tScreenScoreWidget::GetTeamOrder(3));
  }
  if (bChanged && Previous == "tQuizResultsQuizSingleFrog" && State == tQuizResultsQuizRun::Instance()->Descrip()) {
    s_Watch.m_bFrogsDone = true;
    const int32_t Standing = pEngine->GetTagInt();
    std::printf("medal team %d standing %d medal %d\n", tScreenScoreWidget::GetTeamOrder(Standing), Standing,
                tQuizResultsQuizSingleFrog::MedalOf(Standing));
  }
  if (bChanged && State == "tQuizResultsQuest") PrintQuestResult();
  if (bChanged) {
    std::printf("state %s\n", State.c_str());
    s_Watch.m_State = State;
    s_Watch.m_StateFrame = 0;
    if (!s_Watch.m_bIdle) s_Watch.m_bLeftIdle = true;
  } else {
    ++s_Watch.m_StateFrame;
  }
}

// One frame of the game; headless, drawn only when a grab or the screenshot
// needs the picture, at the end of a round and in the quiz's results (there
// the release build hands the awards out as the feedback texts appear, which
// the menus see as they draw), and while a memory question's clip is asked
// for or plays (the movie control opens and runs its stream as it draws).
// Those frames' pictures are seen by nobody, so their draws write no pixels
// (the software renderer's work was most of a played quiz's time).
bool ClipGoing() {
  const tMemoryQuestion* pMemory = dynamic_cast<const tMemoryQuestion*>(CurrentQuestion());
  return pMemory && (pMemory->GetVideoState() == tMemoryQuestion::VIDEO_PRE_START ||
                     pMemory->GetVideoState() == tMemoryQuestion::VIDEO_PLAYING);
}
void Frame() {
  DemoGame_WaitForLoads(s_pProgram);
  tMain& rMain = tMain::Get();
  const bool bMenus = InState("tQuizEndRoundTransition") || InState(tQuizResultsQuizRun::Instance()->Descrip()) ||
                      ClipGoing();
  // The results' picture: the results state, after the single frogs, one
  // frame before the first continue press.
  const bool bResultsShot = !s_Play.m_ResultsShot.empty() && s_Watch.m_bFrogsDone &&
                            InState(tQuizResultsQuizRun::Instance()->Descrip()) &&
                            s_Watch.m_StateFrame == CONTINUE_FRAMES - 5;
  const bool bPicture = !s_Play.m_bHeadless || s_Play.m_bScreenshot || rMain.IsGrabScreenSet() || bResultsShot;
  const bool bWasDiscarded = HostGXDrawsDiscarded();
  HostGXSetDrawsDiscarded(!bResultsShot && (bWasDiscarded || (!bPicture && bMenus)));
  rMain.MainLoop(bPicture || bMenus);
  HostGXSetDrawsDiscarded(bWasDiscarded);
  if (bResultsShot && !HostGXSaveScreenshot(s_Play.m_ResultsShot)) {
    std::fprintf(stderr, "%s: the results' picture could not be written\n", s_pProgram);
    DemoGame_End(1);
  }
}

// Frames until the saved-game driver is idle.
void WaitForSaves() {
  for (int32_t i = 0; i < STUCK_FRAMES && GetSaveData()->Busy(); ++i) Frame();
}

// What became of the save written at the end, as the transcript's last line:
// "saved", or why not (then the run fails: the played quiz was not kept).
int ReportSave(const tOrbianSaveSystem& rSave) {
  if (!rSave.IsSavingEnabled()) {
    std::printf("not saved: saving is disabled\n");
  } else if (rSave.Busy()) {
    std::printf("not saved: the save did not end\n");
  } else if (rSave.IsSavePending()) {
    std::printf("not saved: no save device\n");
  } else if (rSave.GetResult() != tSaveUtil::RES_Success) {
    std::printf("not saved: %s\n", tSaveUtil::GetResultName(rSave.GetResult()));
  } else {
    std::printf("saved\n");
    return 0;
  }
  return 1;
}

// The game's main hook for a played quiz: the start-up as the game's, the
// saved game loaded, the quiz started, then frames until the quiz is over.
void PlayGame() {
  DemoGame_StartUp(Frame, STUCK_FRAMES);
  tMain& rMain = tMain::Get();
  tOrbianSaveSystem* pSave = GetSaveData();

  // The players: remote i is input user i and menu user i.
  for (int32_t Channel = 0; Channel < 4; ++Channel) HostKPADSetConnected(Channel, Channel < s_Play.m_Teams);
  rMain.SetMenuLibUserThatOwnsTheProfile(0);
  rMain.EnableMultiUserInput(true);
  // Profile 0 plays, with its progress from the saved game (as the profile
  // screen's choice gives it).
  pSave->SetActiveProfile(0);
  pSave->LoadProfile(0);
  const auto Difficulty = static_cast<tProfile::tQuestionDifficulty>(s_Play.m_Difficulty);
  if (tProfile* pProfile = pSave->GetProfile(0)) pProfile->SetDifficulty(Difficulty);
  tQuizEngine* pEngine = tQuizEngine::Instance();
  tDBPackage& rDB = tDBPackage::Get();
  std::printf("asked at start %d\n", tQuestionsAsked::Instance()->GetCount());
  if (s_Play.m_Quest >= 0) {
    tDBEpisode* pEpisode = rDB.GetEpisodeByID(s_Play.m_Quest);
    if (!pEpisode) {
      std::fprintf(stderr, "%s: --quest names no episode\n", s_pProgram);
      DemoGame_End(2);
    }
    std::printf("quiz quest teams 1 series %d length 0 difficulty %d\n",
                pEpisode->GetSeries() ? pEpisode->GetSeries()->GetSeriesID() : -1, s_Play.m_Difficulty);
    std::printf("previous best %d\n", rDB.GetProgression().GetQuizScore(pEpisode));
    QFAlgebra_SetRand(static_cast<uint32_t>(s_Play.m_Seed));
    pEngine->InitQuiz(pEpisode, true);
  } else {
    tGameSession* pSession = Session();
    pSession->SetGameMode(tGameSession::Quiz);
    for (int32_t Team = 0; Team < s_Play.m_Teams; ++Team) {
      const int32_t Slot = pSession->AddParticipant(Team);
      if (tGameSessionTeam* pTeam = pSession->GetTeam(Team)) pTeam->AddMember(pSession->GetParticipant(Slot));
    }
    std::printf("quiz quiz teams %d series %d length %d difficulty %d\n", s_Play.m_Teams, s_Play.m_Series,
                s_Play.m_Length, s_Play.m_Difficulty);
    pEngine->SetSeriesIndex(s_Play.m_Series);
    pEngine->SetRoundLength(static_cast<uint32_t>(s_Play.m_Length));
    pEngine->SetDifficulty(Difficulty);
    QFAlgebra_SetRand(static_cast<uint32_t>(s_Play.m_Seed));
    pEngine->InitQuiz(true);
  }

  for (;;) {
    ReleaseHeld();
    Players();
    Frame();
    Observe();
    if (s_Watch.m_bLeftIdle && s_Watch.m_bIdle) break;
    if (s_Watch.m_StateFrame > STUCK_FRAMES) {
      std::printf("stuck in %s\n", s_Watch.m_State.c_str());
      DemoGame_End(3);
    }
  }
  std::printf("asked %d\n", tQuestionsAsked::Instance()->GetCount());
  // The play is saved now, whatever the game saved meanwhile: what became of
  // this save is the transcript's last line.
  WaitForSaves();
  pSave->SaveProgress();
  pSave->CheckForPendingSave(true);
  WaitForSaves();
  DemoGame_End(ReportSave(*pSave));
}

int PlayMain(int argc, char** argv) {
  std::vector<char*> Program = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string Option = argv[i];
    int32_t* pNumber = Option == "--difficulty"    ? &s_Play.m_Difficulty
                       : Option == "--seed"        ? &s_Play.m_Seed
                       : Option == "--quest"       ? &s_Play.m_Quest
                       : Option == "--series"      ? &s_Play.m_Series
                       : Option == "--length"      ? &s_Play.m_Length
                       : Option == "--teams"       ? &s_Play.m_Teams
                       : Option == "--delay"       ? &s_Play.m_Delay
                       : Option == "--theft-delay" ? &s_Play.m_TheftDelay
                                                   : nullptr;
    const bool bOwn = pNumber || Option == "--answers" || Option == "--bets" || Option == "--results-screenshot";
    if (!bOwn) {
      if (Option == "--headless") s_Play.m_bHeadless = true;
      if (Option == "--screenshot") s_Play.m_bScreenshot = true;
      Program.push_back(argv[i]);
      continue;
    }
    if (i + 1 >= argc) return Usage(("missing value of " + Option).c_str());
    const char* pValue = argv[++i];
    if (Option == "--results-screenshot") {
      s_Play.m_ResultsShot = pValue;
    } else if (Option == "--answers") {
      s_Play.m_Answers.clear();
      std::string Word;
      for (const char* p = pValue;; ++p) {
        if (*p == ',' || !*p) {
          if (Word.find_first_not_of("cwn") != std::string::npos) return Usage("--answers takes letters c, w and n");
          s_Play.m_Answers.push_back(Word);
          Word.clear();
          if (!*p) break;
        } else {
          Word += *p;
        }
      }
    } else if (Option == "--bets") {
      if (!ReadList(pValue, s_Play.m_Bets)) return Usage("--bets takes levels separated by commas");
    } else if (!DemoGame_ReadNumber(pValue, *pNumber)) {
      return Usage((Option + " takes a number").c_str());
    }
  }
  if ((s_Play.m_Quest < 0) == (s_Play.m_Series < 0)) return Usage("name one of --quest and --series");
  if (s_Play.m_Difficulty < 0 || s_Play.m_Difficulty > 3) return Usage("--difficulty takes 0 to 3");
  if (s_Play.m_Length < 0 || s_Play.m_Length > 2) return Usage("--length takes 0 to 2");
  if (s_Play.m_Teams < 1 || s_Play.m_Teams > 4) return Usage("--teams takes 1 to 4");
  if (s_Play.m_Delay < 1 || s_Play.m_TheftDelay < 1) return Usage("the delays take 1 or more frames");
  if (s_Play.m_Quest >= 0) {
    s_Play.m_Teams = 1;
    for (const std::string& rWord : s_Play.m_Answers)
      if (rWord.find('n') != std::string::npos) return Usage("a quest never times out: --answers takes c and w");
  }
  if (const char* pEnv = std::getenv("ORBIAN_HEADLESS")) s_Play.m_bHeadless |= *pEnv && std::strcmp(pEnv, "0") != 0;
  // An assertion is reported on standard error and the run goes on.
  QFDebug_SetReportHook(ReportToStandardError);
  QFDebug_SetPrintHook(DropPrint);
  // The build's sample disc unless another is named.
  DemoGame_Run(Program, ORBIAN_DEMO_DISC, s_pProgram, {qfmainpreinit, PlayGame});
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--generate") == 0) return GenerateMain(argc, argv);
  return PlayMain(argc, argv);
}
