// quiz_demo: what quiz generation makes from a disc's content package.
//
//   quiz_demo --generate --quest 100 --difficulty 0 --seed 3
//   quiz_demo --generate --series 0 --length 1 --mode 3 --play-through
//   quiz_demo --generate --series 0 --rounds 5 --length 0 --teams 2
//
// One line per mini-round, "mini-round %d type %d: " and the question ids of
// its slots ("-" for an empty one).  A quest prints its one mini-round; a
// round prints its mini-rounds as generated, or with --play-through each as
// play reaches it (every move regenerating the mini-round two ahead);
// --rounds 5 plays five rounds in the modes the quiz engine gives the teams,
// over one asked record (and, in the release build, one ring), and ends with
// "asked %d".  A series index equal to the number of series plays each
// series in turn.  quiz_demo_release does the same with the release build's
// generator.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "Platform/DVD.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "QFMaths/QFAlgebra.h"
#include "Quiz/QuestionType.h"
#include "Quiz/QuestionsAsked.h"
#include "Quiz/Quiz.h"
#include "Quiz/QuizEngine.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Screen/ScreenQuestionTypeOne.h"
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

void PlayThrough(tQuiz& rQuiz) {
  for (int32_t r = 0; r < rQuiz.GetNumRounds(); ++r) {
    PrintMiniRound(r, rQuiz.GetRoundType(r), rQuiz.GetCurrentMiniRound());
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

// Assertion reports go to standard error, one a line; the engine's other
// debug prints are not shown.
void ReportToStandardError(const char*, int32_t, const char*, const char* pMessage, int32_t*, tAssertLevel) {
  std::fprintf(stderr, "%s: assertion: %s\n", s_pProgram, pMessage);
}
void DropPrint(const char*) {}

bool ReadNumber(const char* pText, int32_t& rOut) {
  char* pEnd = nullptr;
  const long Value = std::strtol(pText, &pEnd, 10);
  if (!*pText || *pEnd) return false;
  rOut = static_cast<int32_t>(Value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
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
    } else if (!ReadNumber(pValue, *pNumber)) {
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
