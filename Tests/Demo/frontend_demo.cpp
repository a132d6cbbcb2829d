// frontend_demo: the game's own screens on the sample disc, one at a time,
// drawn by the whole program as the game starts it.
//
//   frontend_demo --screen quiz_length [--headless] [--frames N] [--screenshot FILE.png] [--aspect 16:9]
//   frontend_demo --screen quiz_standard --question [--input-script FILE]
//   frontend_demo --widgets scores|clock|marking|feedback|complete
//   frontend_demo --quest EPISODE_ID [--seed S]
//   frontend_demo --globe menu|quiz|factsheet:LON,LAT [--check-memory] [--unlock-episodes]
//   frontend_demo --gallery PARAM [--keep IDS] [--offer IDS]
//   frontend_demo --card-game [--teams N] [--series INDEX] [--length 0..2] [--cards starters|all] [--seed S] [--auto]
//   frontend_demo --compare SHOT.png STORED.png
//
// The program starts as the game does (its own options: --disc, --save,
// --out, --headless, --screenshot, --aspect, ... as orbian_debug reads them;
// the build's sample disc unless --disc names another), with remote 0 as
// menu user 0 and the owner of the active profile 0, and waits for the start
// menu.  Then:
//   --screen NAME   goes to "//MenuLib/Main/NAME", whose open event receives
//                   the parameter N of --param N (default 0: the
//                   leaderboards' table, the puzzle select's series and
//                   type as the series hub makes them).  "results" is filled
//                   through the results screen's setters first (a score of 10:
//                   the diamond medal); "quiz_globe" opens under the score
//                   widgets' screen, as a quiz does; "quiz_standard" with
//                   --question is filled through the question screen's
//                   operations as a standard question fills it: the content's
//                   first question and its four answers, answer 2 revealed
//                   as the right one and answer 3 marked as a wrong pick,
//                   round 2 and a quiz information line
//                   (the answer pictures keep their start values).
//   --awards IDS    the awards IDS (0,2,38) unlocked for the active profile
//                   before the screen opens (the awards list greys the
//                   others).
//   --widgets SCENARIO  opens the score widgets over "quiz_standard" (filled
//                   as for --question, without the answers marked) and drives
//                   them as the quiz engine's states do, three teams with the
//                   scores 40, 10 and 25 in a points-for-all round, the
//                   frogs hopping on at frame 2: "scores" (the scores come in
//                   at frame 20 and the widgets sort themselves by score at
//                   frame 40), "clock" (at frame 60 the clocks started, team
//                   1 answering after 22.5 s and the question clock stopped
//                   there, at 750; at frame 236 the loudest heartbeat, which
//                   the release build shows as a red glow on the clocks of
//                   the teams still answering), "marking" (teams 2, 0 and 1 answering
//                   at frames 80, 120 and 130, team 2 right; the marking
//                   starts at frame 140 and reveals 2, then 0), "feedback" (the end of the round: drawers
//                   open, awards shown, the frogs back, then a feedback
//                   message every 40 frames from frame 70) or "complete"
//                   (the end of the quiz, as its results state shows it:
//                   the widgets sorted with their totals counting up, the
//                   drawers open, a feedback message every 40 frames from
//                   frame 70 and, in the release flavour, the gradient and
//                   the quiz-complete particles, their generators seeded 0
//                   at frame 0).
//   --quest ID      plays that episode as a quest through the real quiz engine
//                   and its screens, with remote 0's pointer and buttons.  The
//                   quest starts from the random generator's seed S (--seed,
//                   default 0), where the game seeds it from the clock, so its
//                   choices and shuffles are the same every run.
//   --globe MODE    opens "//MenuLib/Main/globe", enters the main cursor
//                   into the globe's view and binds the interactive globe to
//                   the screen's "globecontrol" as the screen of that mode
//                   binds it, updating it every frame and releasing it after
//                   the last: "menu" the globe menu's (turned home, the
//                   pointer, stick, directions and zoom turn it; the first
//                   series is unlocked, as for a profile that has begun the
//                   quest, so its first episodes show joined to home), "quiz" the
//                   quiz globe's between rounds (its political overlay; the
//                   idle spin east from frame 30), "factsheet:LON,LAT" the
//                   fact sheet's (the place at longitude LON, latitude LAT,
//                   in degrees, kept under the fact sheet's screen point,
//                   under which the view moves the globe at frame 50, as the
//                   fact sheet lays it out).  After each frame whose globe
//                   rotation or camera height changed it prints "frame N
//                   rotation X Y height H".  --check-memory: the heaps hold
//                   no more after the last frame than halfway through the
//                   run (status 1 otherwise; they may hold less, as the
//                   sound fades that the screen's opening started end and
//                   free their automation).  The location window loads what
//                   its pin needs once the globe rests, so the run's first
//                   half settles what the second half must keep steady.
//   --unlock-episodes  before the globe binds (or the screen opens), every
//                   series of the active profile 0 is unlocked by the
//                   progression's development unlocks (every episode, every
//                   clue solved); the globe's pin filter then takes every
//                   series, so every episode's pin and link arc shows.
//   --globe-at E    with --globe menu: the globe turned to episode E's place
//                   (the location window at its full size) instead of home.
//   --globe-events EVENTS  with --globe menu: unlock events queued before
//                   the first globe frame, comma-separated: piece:E:K
//                   (episode E's piece slot K), card, episode:E, clue:E
//                   (E's cryptic clue completed), series, complete; an
//                   unknown word or id ends the demo with status 2.
//   --globe-return E1,E2,...  with --globe quiz: after the first globe
//                   frame, the incoming transition over those episodes (no
//                   idle spin).  In the development flavour the demo prints
//                   "unlock state N" and "globe transition N" as those
//                   states change, "notification TEXT" as the unlock bar
//                   shows a text and "notification hidden" as it closes,
//                   and "globe exiting" once the globe is left for a chosen
//                   pin.
//   --gallery PARAM opens "//menulib/main/gallery" with that screen
//                   parameter (its low byte the series, 255 every series; 256
//                   the tagging of the offered pictures), after the pictures
//                   of --keep IDS were tagged in the active profile's gallery
//                   and those of --offer IDS offered for tagging, as a game
//                   offers them (both with series index 0).  IDS is a list of
//                   image ids and ranges: "201-215", "201,202,203".
//   --card-game     plays a card game as the main menu's card-game item,
//                   the series hub, the length screen and team select set
//                   it up: --teams N teams (1 to 4, default 2; team i one
//                   member on remote i, menu user i; one team plays the
//                   computer), the series of index --series (default 0),
//                   the length --length (0 short, 1 medium, 2 no limit), the
//                   active profile's cards (--cards starters: those a new
//                   profile gets, the default; all: every card of the
//                   series, as the cheat unlocks them) and the generator's
//                   seed --seed (default 0).  Once the table's props have
//                   loaded, "//menulib/main/zantic" opens over the main
//                   menu; the run ends when the game leaves it (or at
//                   --frames).  --auto: each human deck chooses by a
//                   draw of the demo's own, seeded by --seed, and remote 0
//                   presses A when the game waits for a button, so a whole
//                   game plays with no script.  Headless, a run without
//                   --frames draws no picture at all.
// Frames are counted from the moment the screen (or the quest's first
// question) is up and every load has finished (on the episode page, every
// load but those it holds back while its opening video streams): --frames N ends the run N
// frames later (the screenshot shows that frame), and the steps of
// --input-script FILE count from there too (frame 0 is the first frame
// after it), so a run is the same however long the start-up took.
// Headless, the frames before them draw no picture (their draws
// discarded), nor do the counted ones but the last ten with --frames (the
// screenshot shows the last).  Before each frame the
// loading manager finishes what is queued.  Windowed unless --headless;
// without --frames the window stays until it is closed.
//
// Standard output: the question screen's "Answer %d was chosen." lines and
// "on screen NAME" once the screen is up and at each later change of the
// current screen (the credits' return to the start menu, a flight's landing
// on the episode screen); in the development flavour "transition STATE" at
// each change of the camera transition's state (its description: "Idling
// State", "MoveToWindow", ...); with --widgets, after each frame,
// what changed: "order %d %d %d %d" (the teams in places 0 to 3),
// "timer %d %d" (clock, value), "mark %d" (a team's answer revealed),
// "feedback %d %s" (the feedback's message index after the update, and the
// message it showed) and "award %s %d" (good or bad, the team given it);
// with --quest, after each frame whose quiz state or question changed,
// "frame N state NAME" and "frame N question ID type T" (N counted as
// --frames counts); with --card-game, "frame N state DESCRIP" at each
// change of the card game's state, "round R caller C stat S winner W cards
// A,B,..." as each round's cards are given out (decks by number, 4 for a
// draw or none; the cards each deck holds), "winner W places P,Q,..." at the
// results and, once the screen is left and the game's autosave written and
// read back from the save folder, "card games won W lost L" of the active
// profile's first guest record; assertion reports go to standard error.  --compare checks
// a screenshot against a stored image (with ORBIAN_UPDATE_IMAGES=1 it
// rewrites the stored image) and answers 0 when they match.
// frontend_demo_release is the release flavour's.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Cursor/Cursor.h"
#include "DB/DBEpisode.h"
#include "DB/DBPackage.h"
#include "DB/DBQuestion.h"
#include "DB/DBSeries.h"
#include "FE/FETransition.h"
#include "Globe/GlobeMgr.h"
#include "Globe/GlobeUtils.h"
#include "LoadingManager/LoadingManager.h"
#include "Main/Main.h"
#include "QFAsset/QFAssetPool.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "Platform/GXHost.h"
#include "Platform/HostInputScript.h"
#include "Platform/KPAD.h"
#include "Platform/OS.h"
#include "Platform/Settings.h"
#include "Platform/VI.h"
#include "QFCamera/QFCamera.h"
#include "QFDebug/QFDebug.h"
#include "QFMaths/QFAlgebra.h"
#include "QFParticle/QFParticle.h"
#include "QFSys/QFSys.h"
#include "QFSys/QFSysEntry.h"
#include "QFWorld/QFWorld.h"
#include "Quiz/Quiz.h"
#include "Quiz/QuizEngine.h"
#include "Quiz/QuizStates.h"
#include "SaveGame/OrbianGame.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Screen/Gallery.h"
#include "DB/DBFactFile.h"
#include "FE/FactFile.h"
#include "Quiz/Standard3Question.h"
#include "Screen/ScreenEpisode.h"
#include "Screen/ScreenFactSheet.h"
#include "Screen/ScreenGallery.h"
#include "Screen/ScreenGlobe.h"
#include "Screen/ScreenGlobeMenu.h"
#include "Screen/ScreenNotification.h"
#include "Screen/ScreenQuestionTypeOne.h"
#include "Screen/ScreenResults.h"
#include "Screen/ScreenScoreWidget.h"
#include "Screen/ScreenPuzzleSelect.h"
#include "Screen/ScreenSeriesSelect.h"
#include "Screen/ScreenStartMenu.h"
#include "Jigsaw/JigsawLogic.h"
#include "Jigsaw/JigsawManager.h"
#include "Jigsaw/JigsawRender.h"
#include "Jigsaw/JigsawVideoManager.h"
#include "Slide/SlidePuzzle.h"
#include "Slide/SlidePuzzleMgr.h"
#include "Support/DemoGameStart.h"
#include "Support/Fakes/FakeQuizNeighbours.h"
#include "Support/QuizEngineTestAccess.h"
#include "Support/StoredImage.h"
#include "Session/GameSession.h"
#include "Util/Util.h"
#include "XQMem/XQMem.h"
#include "Zantic/ZanticAnimControl.h"
#include "Zantic/ZanticMenu.h"
#include "Zantic/ZanticMgr.h"
#include "Zantic/ZanticStates.h"

#ifndef ORBIAN_DEMO_DISC
#define ORBIAN_DEMO_DISC "disc"
#endif

namespace {

const char* s_pProgram = ORBIAN_RELEASE_BUILD ? "frontend_demo_release" : "frontend_demo";

struct tOptions {
  std::string m_Screen;
  bool m_bQuestion = false;
  int32_t m_Quest = -1;
  int32_t m_Episode = -1;    // --episode: the episode page opened; -1: none
  int32_t m_Attempted = -1;  // --attempted: its quest's best score first; -1: not attempted
  int32_t m_FactSheet = -1;  // --fact-sheet: the fact file shown; -1: none
  int32_t m_Seed = 0;
  int32_t m_Frames = 0;
  int32_t m_Param = 0;
  std::string m_Script;
  std::string m_Widgets;
  std::string m_Globe;  // menu, quiz or factsheet
  float m_fGlobeLong = 0.0f, m_fGlobeLat = 0.0f;  // the fact sheet's place, degrees
  bool m_bCheckMemory = false;
  bool m_bUnlockEpisodes = false;
  int32_t m_GlobeAt = -1;               // --globe-at: the episode turned to instead of home
  std::vector<int32_t> m_GlobeReturn;   // --globe-return: the episodes of the incoming transition
  std::string m_GlobeEvents;            // --globe-events: the unlock events queued before the first frame
  int32_t m_Gallery = -1;           // the gallery's screen parameter; -1: not opened
  std::vector<int32_t> m_Keep;      // pictures tagged in the profile's gallery
  std::vector<int32_t> m_Offer;     // pictures offered for tagging
  std::vector<int32_t> m_Awards;    // awards unlocked before the screen opens
  bool m_bCardGame = false;
  int32_t m_Teams = 2;       // the card game's teams, 1 to 4
  int32_t m_Series = 0;      // its series index
  int32_t m_Length = 0;      // its length, 0 to 2
  bool m_bAllCards = false;  // every card of the series, not the starters
  bool m_bAuto = false;      // the human decks play themselves
  // --slide or --jigsaw: the puzzle shown (its series, number and kind); -1: none
  int32_t m_PuzzleSeries = -1, m_PuzzleNumber = -1;
  int32_t m_PuzzleType = tDBPackage::SlidePuzzle;
};
tOptions s_Options;
// The presented frame at which the screen was up (frame 0 of the counts).
int32_t s_StartFrame = 0;

// A frame of the start-up or of the screen that stays longer than this means
// the program is stuck.
constexpr int32_t STUCK_FRAMES = 3600;
// Headless with --frames: how many of the last counted frames are drawn.
constexpr int32_t DRAWN_FRAMES = 10;

// "201-215" or "201,202,203" (or both mixed) into ids; false for anything else.
bool ReadIds(const char* pText, std::vector<int32_t>& rIds) {
  std::string Text(pText);
  size_t Start = 0;
  while (Start <= Text.size()) {
    const size_t End = Text.find(',', Start);
    const std::string Part = Text.substr(Start, End == std::string::npos ? std::string::npos : End - Start);
    const size_t Dash = Part.find('-', 1);
    int32_t First = 0, Last = 0;
    if (!DemoGame_ReadNumber(Part.substr(0, Dash).c_str(), First)) return false;
    Last = First;
    if (Dash != std::string::npos && !DemoGame_ReadNumber(Part.substr(Dash + 1).c_str(), Last)) return false;
    if (Last < First || Last - First > 1000) return false;
    for (int32_t Id = First; Id <= Last; ++Id) rIds.push_back(Id);
    if (End == std::string::npos) break;
    Start = End + 1;
  }
  return !rIds.empty();
}

int Usage(const char* pError) {
  if (pError) std::fprintf(stderr, "%s: %s\n", s_pProgram, pError);
  std::fprintf(pError ? stderr : stdout,
               "usage: %s (--screen NAME [--question] [--param N] [--awards IDS] | --slide SERIES:NUMBER | --jigsaw SERIES:NUMBER\n"
               "         | --widgets SCENARIO\n"
               "         | --quest EPISODE_ID [--seed S]\n"
               "         | --episode EPISODE_ID [--attempted SCORE] | --fact-sheet FACT_FILE_ID\n"
               "         | --globe menu|quiz|factsheet:LON,LAT [--check-memory] | --gallery PARAM [--keep IDS] [--offer IDS]\n"
               "         | --card-game [--teams N] [--series INDEX] [--length L] [--cards starters|all] [--seed S] [--auto])\n"
               "         [--unlock-episodes] [--globe-at EPISODE] [--globe-events EVENTS] [--globe-return IDS]\n"
               "         [--frames N] [--input-script FILE]\n"
               "         [the program's options: --headless, --screenshot FILE.png, --aspect A, --disc DIR ...]\n"
               "       %s --compare SHOT.png STORED.png\n",
               s_pProgram, s_pProgram);
  return pError ? 2 : 0;
}

// Assertion reports on standard error; of the other debug output only the
// question screen's answer lines are shown.
void ReportToStandardError(const char*, int32_t, const char*, const char* pMessage, int32_t*, tAssertLevel) {
  std::fprintf(stderr, "%s: assertion: %s\n", s_pProgram, pMessage ? pMessage : "");
}
void PrintAnswerLines(const char* pText) {
  if (pText && std::strncmp(pText, "Answer ", 7) == 0) {
    std::fputs(pText, stdout);
    std::fflush(stdout);
  }
}

// Headless, the widgets' frames step the game's clock by exactly one frame
// each (StepTheClock): the virtual clock also follows real time once a frame
// takes over a second, which on a busy machine would move the clocks their
// log prints.  A quest keeps the virtual clock, on which a movie's decoder
// runs one pass a frame.
bool s_bStepClock = false;
// A quest's loads run only between its frames (the loading thread suspended
// while a frame runs): a load asked for within a frame is then finished, and
// its assets finalised, in the same frame every run, however fast the
// loading thread is.
bool s_bLoadsBetweenFrames = false;

void Frame() {
  if (s_bLoadsBetweenFrames && g_pLoadingManager) g_pLoadingManager->SuspendLoading(false);
  DemoGame_WaitForLoads(s_pProgram);
  if (s_bLoadsBetweenFrames && g_pLoadingManager) g_pLoadingManager->SuspendLoading(true);
  if (s_bStepClock) HostOSAdvanceClock(HostVIGetRetracePeriod());
  tMain::Get().MainLoop(true);
}

void StepTheClock() {
  if (HostOSGetClockMode() != HostOSClockMode::Virtual) return;
  HostOSSetClockMode(HostOSClockMode::Manual);
  // From the start of a millisecond: the game's millisecond clock then reads
  // the same every run, whatever part of a millisecond the start-up left
  // over.
  const uint32_t Ms = QFSys_GetTime();
  for (OSTime Tick = 0; Tick < OSMillisecondsToTicks(1) && QFSys_GetTime() == Ms; ++Tick) HostOSAdvanceClock(1);
  s_bStepClock = true;
}

tMLScreen* FindScreen(const std::string& Path) {
  tMLScreen* pScreen = tMLScreen::Find(Path.c_str(), false);
  if (pScreen) pScreen->DecRef();  // the pool keeps it
  return pScreen;
}

// The question screen as a standard question fills it (with answer 2 marked
// right and answer 3 wrong unless the widgets' marking does the marking).
void FillQuestion(bool bMarked) {
  typedef tScreenQuestionTypeOne tQS;
  tDBPackage& rDB = tDBPackage::Get();
  const tDBQuestion* pQuestion = rDB.GetQuestionCount() > 0 ? rDB.GetQuestionByIndex(0) : nullptr;
  if (!pQuestion) {
    std::fprintf(stderr, "%s: the content package has no question\n", s_pProgram);
    DemoGame_End(1);
  }
  tQS::ResetDatastores();
  tQS::SetQuizRoundMode(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  tQS::SetQuizRoundNumber(2);
  static const char s_Info[] = "Round 2: points for all";
  tQS::SetQuizInfoText(s_Info);
  tQS::ShowQuizInfoText(true);
  tQS::SetQuestionString(pQuestion->GetQuestionText());
  for (int32_t Answer = 1; Answer <= 4; ++Answer) {
    const tDBQuestion::tAnswer* pAnswer =
        Answer <= pQuestion->GetNumAnswers() ? pQuestion->GetAnswer(Answer - 1) : nullptr;
    const char* pText = pAnswer ? pAnswer->GetAnswerText() : nullptr;
    tQS::SetAnswerString(Answer, pText ? pText : "");
    tQS::SetAnswerVisible(Answer, true);
    tQS::SetAnswerDisabled(Answer, false);
    // As the quiz starts a question: no answer highlighted, none shown right.
    tQS::SetAnswerHighlighted(Answer, false, tQS::tHighLight_InCorrect);
  }
  tQS::SetQuestionVisible(true);
  if (!bMarked) return;
  // After the answers: answer 2 revealed as the right one, answer 3 a wrong
  // pick being marked.
  tQS::SetAnswerHighlighted(2, false, tQS::tHighLight_Correct);
  tQS::SetAnswerHighlighted(3, true, tQS::tHighLight_InCorrect);
}

// The results screen as the quest's results fill it.
void FillResults() {
  typedef tScreenResults tRS;
  tRS::SetTitleMessage("Episode complete", 0x40A0E0FFu);
  tRS::Init();
  tRS::SetHeaderMessage("Your score");
  tRS::SetNewValueLabelMessage("This time");
  tRS::SetNewValueMessage("10 / 10");
  tRS::SetPrevValueLabelMessage("Best so far");
  tRS::SetPrevValueMessage("7 / 10");
  tRS::SetScore(10);
}

// --- The score widgets (--widgets SCENARIO) ---
//
// The widgets are driven through their static operations with the calls the
// quiz engine's states make, in their order, on a quiz scene of the real
// engine (Support/Fakes/FakeQuizNeighbours.h): three teams in a
// points-for-all round, the question's answers written by the demo.  The
// engine itself is held in a state that does nothing each frame (or, for the
// feedback, in the end-of-round state with no question loaded, which waits),
// so only the demo moves the widgets on.
typedef tScreenScoreWidget tSW;

const char* const WIDGET_SCENARIOS[] = {"scores", "clock", "marking", "feedback", "complete"};
constexpr int32_t NUM_DEMO_TEAMS = 3;
const int32_t DEMO_SCORES[NUM_DEMO_TEAMS] = {40, 10, 25};

// A quiz state that waits: the engine's frame update leaves the widgets to
// the demo.
class tHoldState : public tState<tQuizEngine> {
 public:
  const char* Descrip() override { return "tHoldState"; }
  bool OnMessage(tQuizEngine*, tTelegram&) override { return false; }
  void Enter(tQuizEngine*) override {}
  void Execute(tQuizEngine*) override {}
  void Exit(tQuizEngine*) override {}
};
tHoldState s_Hold;

// A quiz with one empty mini-round: no current question, so the end-of-round
// state waits for a question that never loads.
tQuiz& EmptyQuiz() {
  static tQuiz* s_pQuiz = nullptr;
  if (!s_pQuiz) {
    s_pQuiz = new tQuiz();
    s_pQuiz->CreateRounds(1);
    s_pQuiz->SetRoundMode(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  }
  return *s_pQuiz;
}

bool IsWidgetScenario(const std::string& Name) {
  for (const char* pName : WIDGET_SCENARIOS)
    if (Name == pName) return true;
  return false;
}

// What the log has shown, to print only changes.
struct tWidgetWatch {
  int32_t m_Order[tSW::NUM_TEAMS] = {-2, -2, -2, -2};
  int32_t m_Timer[tSW::NUM_TIMERS] = {0, 0, 0, 0, 0};
  uint32_t m_HighLight = 0;
  int32_t m_FeedBackIndex = 0;
  std::string m_Good, m_Bad;
  int32_t m_Awards[2][tSW::NUM_TEAMS] = {};
};
tWidgetWatch s_Watch;

int32_t Children(const char* pFormat, int32_t Number) {
  char Path[128];
  std::snprintf(Path, sizeof(Path), pFormat, static_cast<int>(Number));
  tMLBaseControl* pCtrl = tMLBaseControl::Find(Path, false);
  if (!pCtrl) return 0;
  pCtrl->DecRef();
  int32_t Count = 0;
  for (tMLBaseControl* p = pCtrl->GetChild(); p; p = p->GetNext()) ++Count;
  return Count;
}

// "order", "timer", "mark", "feedback" and "award" lines for what changed.
void PrintWidgetChanges() {
  tMLDS* pDS = tSW::GetDataSource();
  if (!pDS) return;
  bool bOrder = false;
  for (int32_t Place = 0; Place < tSW::NUM_TEAMS; ++Place) {
    bOrder |= s_Watch.m_Order[Place] != tSW::GetTeamOrder(Place);
    s_Watch.m_Order[Place] = tSW::GetTeamOrder(Place);
  }
  if (bOrder)
    std::printf("order %d %d %d %d\n", s_Watch.m_Order[0], s_Watch.m_Order[1], s_Watch.m_Order[2], s_Watch.m_Order[3]);
  for (int32_t Clock = 0; Clock < tSW::NUM_TIMERS; ++Clock) {
    const int32_t Value = tSW::GetTimerValue(Clock);
    if (Value != s_Watch.m_Timer[Clock]) std::printf("timer %d %d\n", Clock, Value);
    s_Watch.m_Timer[Clock] = Value;
  }
  // A team's widget lights up as its answer is revealed.
  const uint32_t HighLight = static_cast<uint32_t>(pDS->GetInteger(static_cast<int32_t>(tSW::ID_WIHI)));
  for (int32_t Team = 0; Team < tSW::NUM_TEAMS; ++Team)
    if ((HighLight & ~s_Watch.m_HighLight) & (1u << Team)) std::printf("mark %d\n", Team);
  s_Watch.m_HighLight = HighLight;
  const char* pGood = pDS->GetString(static_cast<int32_t>(tSW::ID_ERGM));
  const char* pBad = pDS->GetString(static_cast<int32_t>(tSW::ID_ERBM));
  const std::string Good = pGood ? pGood : "", Bad = pBad ? pBad : "";
  if (Good != s_Watch.m_Good && !Good.empty()) std::printf("feedback %d %s\n", tSW::m_FeedBackIndex, Good.c_str());
  if (Bad != s_Watch.m_Bad && !Bad.empty()) std::printf("feedback %d %s\n", tSW::m_FeedBackIndex, Bad.c_str());
  s_Watch.m_Good = Good;
  s_Watch.m_Bad = Bad;
  for (int32_t Kind = 0; Kind < 2; ++Kind)
    for (int32_t Team = 0; Team < tSW::NUM_TEAMS; ++Team) {
      const int32_t Count =
          Children(Kind ? "//menulib/main/score_widgets/goodawards%d" : "//menulib/main/score_widgets/badawards%d",
                   Team + 1);
      if (Count > s_Watch.m_Awards[Kind][Team]) std::printf("award %s %d\n", Kind ? "good" : "bad", Team);
      s_Watch.m_Awards[Kind][Team] = Count;
    }
  std::fflush(stdout);
}

// A team answers as a question's answer does: the flash, the question mark,
// its clock stopped and its frog's pick.
void TeamAnswers(int32_t Team, int32_t AnswerNum, bool bCorrect) {
  FakeQuiz_SetAnswered(Team, AnswerNum, bCorrect);
  tSW::ShowFlash(Team);
  tSW::SetWidgetMainState(tSW::WIDGET_ICON_QUESTIONMARK, Team);
  tSW::StopTimer(Team);
  tSW::PlaySelectAnimForMascot(Team);
}

// The quiz scene, before the screens open: three teams of a points-for-all
// round in a multi-team quiz.
void StartWidgetScene() {
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  FakeQuiz_SetNumTeams(NUM_DEMO_TEAMS);
  tQuizEngineTestAccess::PutInState(&s_Hold);
  // The frogs' quiz animations, which the quiz's start loads.
  tQFAssetGroup* pGroup = tQFAssetPool::CreateGroup(tQuizEngine::MASCOT_GROUP, false);
  tLMFile* pFile = g_pLoadingManager && !tQuizEngineTestAccess::GetMascotFile()
                       ? g_pLoadingManager->LoadFile(tQuizEngine::MASCOT_FILE, pGroup, nullptr, nullptr, nullptr)
                       : tQuizEngineTestAccess::GetMascotFile();
  tQuizEngineTestAccess::SetMascotFile(pFile, pFile == nullptr);
}

// The scenario's calls at frame Frame (0: the first frame after the screens
// are up and every load has finished).
void DriveWidgets(int32_t Frame) {
  tQuizEngine* pEngine = tQuizEngine::Instance();
  const std::string& Scenario = s_Options.m_Widgets;
  if (Frame == 0) {
    // The quiz's start.
    for (int32_t Place = 0; Place < tSW::NUM_TEAMS; ++Place) tSW::SetTeamOrder(Place, -1);
    tSW::UpdatePrevOrder();
    for (int32_t Team = 0; Team < NUM_DEMO_TEAMS; ++Team) {
      tSW::SetScore(Team, 0, true);
      tSW::SetSubScore(Team, 0, true);
    }
    tSW::SetPlaceWidgetsAutomatically(true);
    pEngine->ResetWidget();
    // The round's start: the frogs ready for the quiz, the widgets shown and
    // each team's frog brought in.
    for (int32_t Team = 0; Team < NUM_DEMO_TEAMS; ++Team) tSW::SetMascotsReadyForQuiz(Team);
    pEngine->HideWidgets(false);
    // The scores so far.
    if (Scenario != "scores")
      for (int32_t Team = 0; Team < NUM_DEMO_TEAMS; ++Team) {
        tSW::SetScore(Team, DEMO_SCORES[Team], true);
        FakeQuiz_Stats(Team).m_OverallScore = DEMO_SCORES[Team];
      }
    if (Scenario != "scores") {
      pEngine->CalculateOverallPosition();
      tSW::SortWidgetOrder(true, true, false);
    }
  }
  // The frogs hop on (at the end of a round they are still hidden).
  if (Frame == 2 && Scenario != "feedback" && Scenario != "complete")
    for (int32_t Team = 0; Team < NUM_DEMO_TEAMS; ++Team) tSW::SetMascotTransition(Team, 0);
  if (Scenario == "scores") {
    // The scores come in, then the widgets sort themselves by score.
    if (Frame == 20)
      for (int32_t Team = 0; Team < NUM_DEMO_TEAMS; ++Team) tSW::SetScore(Team, DEMO_SCORES[Team], true);
    if (Frame == 40) tSW::SortWidgetOrder(false, false, false);
  } else if (Scenario == "clock") {
    if (Frame == 60) {
      // The question's clocks start; 22.5 s later team 1 answers and the
      // question clock stops at 750.
      pEngine->StartTimers();
      HostOSSetTimeOffset(HostOSGetTimeOffset() + OSMillisecondsToTicks(22500));
      tSW::WidgetUpdate(nullptr, 0, nullptr, nullptr, nullptr);
      tSW::UpdateTimerValue(-1);
      TeamAnswers(1, 2, true);
      tSW::StopTimer(tSW::QUESTION_TIMER);
    }
    // Near the end the heartbeat beats at its loudest: the teams still
    // answering (0 and 2) feel it, and in the release build their clocks
    // glow red while team 1's stays in its own colours.
    if (Frame == 236) tSW::CheckTeamsForVibration(1.0f);
  } else if (Scenario == "marking") {
    // Teams 2, 0 and 1 answer, in that order; team 2 is right.  (With one
    // team left to answer the answered frogs would yawn, and a yawn still
    // playing when a team's answer is revealed refuses the reveal's
    // command.)
    if (Frame == 60) pEngine->StartTimers();
    if (Frame == 80) TeamAnswers(2, 2, true);
    if (Frame == 120) TeamAnswers(0, 3, false);
    if (Frame == 130) TeamAnswers(1, 4, false);
    if (Frame == 135) {
      // The question ends: its points, then the answer screen's icons.
      pEngine->ResetTimers();
      tSW::SetScoreToAdd(2, 20);
      tSW::SetScoreToAdd(0, 0);
      tSW::SetScoreToAdd(1, 0);
      tQuestionType* pQuestion = pEngine->GetQuiz() ? pEngine->GetQuiz()->GetCurrentQuestion() : nullptr;
      for (int32_t Order = 0; pQuestion && Order < pQuestion->GetNumTeamsAnswered(); ++Order)
        tSW::SetIcon(pQuestion->GetTeamByAnswerOrder(Order), false);
    }
    if (Frame == 140) pEngine->MarkTeams();
    if (Frame > 140) pEngine->MarkingDone();
  } else if (Scenario == "feedback") {
    if (Frame == 0) {
      // The round's statistics.
      for (int32_t Team = 0; Team < NUM_DEMO_TEAMS; ++Team) {
        tPlayerStats& rStats = FakeQuiz_Stats(Team);
        rStats.m_Score = DEMO_SCORES[Team];
        rStats.m_NumAnsweredCorrectly = static_cast<uint32_t>(DEMO_SCORES[Team] / 5);
        rStats.m_NumAnsweredIncorrectly = static_cast<uint32_t>(8 - DEMO_SCORES[Team] / 5);
        rStats.m_HighestCorrectStreak = static_cast<uint32_t>(DEMO_SCORES[Team] / 10);
        rStats.m_HishestIncorrectStreak = 2;
      }
      // The end-of-round state's entry (its question is not loaded, so the
      // state itself waits).
      tQuizEngineTestAccess::SetQuiz(&EmptyQuiz(), false);
      tQuizEngineTestAccess::PutInState(tQuizEndRoundTransition::Instance());
      for (int32_t Team = 0; Team < NUM_DEMO_TEAMS; ++Team) tSW::SetWidgetBetVisible(Team, false);
      pEngine->HideWidgets(true);
      tSW::SetEndOfRoundSpacer(true);
      tSW::SortWidgetOrder(true, false, false);
      tSW::SetMascotsUnhidden(false);
      tSW::PrepareFeedBack();
#if ORBIAN_RELEASE_BUILD
      tSW::SetEndRoundGradientBGVisible(true);
      tSW::FindEndRoundAwardTakers(true);
#endif
    }
    if (Frame == 1) {
      tSW::SetEndOfRoundPanel(true);
      tSW::SetContinuePrompt(true);
      pEngine->ResetTimers();
      for (int32_t Team = 0; Team < NUM_DEMO_TEAMS; ++Team) tSW::SetWidgetDrawerOpen(true, Team, false, false);
    }
    if (Frame == 30) {
      tSW::SortWidgetOrder(true, false, true);
      for (int32_t Team = 0; Team < NUM_DEMO_TEAMS; ++Team) tSW::ShowEndRoundAwards(Team, true);
    }
    if (Frame == 60) {
      const bool bEqual = tSW::AllScoresEqual();
      for (int32_t Standing = 0; Standing < NUM_DEMO_TEAMS; ++Standing) {
        tMascot::tCommandState Command = tMascot::QUIZ_SCREEN_ON_NEUTRAL_STATE;
        if (!bEqual && Standing == NUM_DEMO_TEAMS - 1)
          Command = tMascot::QUIZ_SCREEN_ON_ROUND_LOSE_STATE;
        else if (!bEqual && Standing == 0)
          Command = tMascot::QUIZ_SCREEN_ON_ROUND_WIN_STATE;
        tSW::UnHideMascot(static_cast<uint32_t>(tSW::GetTeamOrder(Standing)), Command);
      }
      tSW::SetMascotsUnhidden(true);
    }
    // A message every 40 frames (the game shows each for 3 s).
    if (Frame >= 70 && (Frame - 70) % 40 == 0) tSW::UpdateFeedBack();
  } else if (Scenario == "complete") {
    if (Frame == 0) {
      // The quiz's results state: the widgets sorted, each total moved into
      // the sub-score to count up, the feedback prepared.
      for (int32_t Team = 0; Team < NUM_DEMO_TEAMS; ++Team) {
        tPlayerStats& rStats = FakeQuiz_Stats(Team);
        rStats.m_Score = DEMO_SCORES[Team];
        rStats.m_NumAnsweredCorrectly = static_cast<uint32_t>(DEMO_SCORES[Team] / 5);
        rStats.m_NumAnsweredIncorrectly = static_cast<uint32_t>(8 - DEMO_SCORES[Team] / 5);
      }
      tQuizEngineTestAccess::SetQuiz(&EmptyQuiz(), false);
      tQuizEngineTestAccess::PutInState(&s_Hold);
      pEngine->HideWidgets(true);
      tSW::SetEndOfRoundSpacer(true);
      tSW::SortWidgetOrder(true, true, true);
      for (int32_t Team = 0; Team < NUM_DEMO_TEAMS; ++Team) {
        tSW::SetSubScore(Team, DEMO_SCORES[Team], false);
        tSW::SetScore(Team, 0, true);
      }
      tSW::AllocateEndOfQuizCountUpTime();
      pEngine->ResetTimers();
      for (int32_t Team = 0; Team < NUM_DEMO_TEAMS; ++Team) {
        tSW::SetWidgetVisible(Team, false);
        tSW::SetWidgetBetVisible(Team, false);
      }
      tSW::PrepareFeedBack();
      // The particles' draws (the emitters' own generator and the engine's)
      // from fixed seeds, so that the picture is the same at every run.
      tQFEmitter::SetRandSeed(0);
      QFAlgebra_SetRand(0);
    }
    if (Frame == 1) {
      // The results state's run: the panel, and in the release build the
      // gradient and the particles.
      tSW::SetEndOfRoundPanel(true);
#if ORBIAN_RELEASE_BUILD
      tSW::SetEndRoundGradientBGVisible(true);
      tSW::SetQuizCompleteParticlesVisible(true);
#endif
      for (int32_t Team = 0; Team < NUM_DEMO_TEAMS; ++Team) tSW::SetWidgetDrawerOpen(true, Team, false, false);
    }
    if (Frame >= 70 && (Frame - 70) % 40 == 0) tSW::UpdateFeedBack();
  }
}

// --- The interactive globe (--globe MODE) ---
//
// The globe screen's control bound as each mode's screen binds it; the
// screen's own event after the input calls the globe's update each frame.
const char* const GLOBE_CONTROL = "//menulib/main/globe/globecontrol";
// The quiz's states start the idle spin once the standings are up.
constexpr int32_t QUIZ_SPIN_FRAME = 30;
// The fact sheet lays its globe out under its screen point: once the
// cursor's flight to the globe's view has ended, the view moves so.
constexpr int32_t FACT_SHEET_VIEW_FRAME = 50;

bool IsGlobeMode(const std::string& Mode) {
  if (Mode == "menu" || Mode == "quiz") return true;
  float fLong = 0.0f, fLat = 0.0f;
  char Tail = 0;
  if (std::sscanf(Mode.c_str(), "factsheet:%f,%f%c", &fLong, &fLat, &Tail) != 2) return false;
  s_Options.m_fGlobeLong = fLong;
  s_Options.m_fGlobeLat = fLat;
  return std::isfinite(fLong) && std::isfinite(fLat);
}

bool GlobeFactSheet() { return s_Options.m_Globe.rfind("factsheet", 0) == 0; }

// One word of --globe-events queued; false for an unknown word or id.
bool QueueGlobeEvent(const std::string& Word) {
  tDBPackage& rDB = tDBPackage::Get();
  tDBPackage::tProgression& rProgression = rDB.GetProgression();
  int32_t ID = -1, Slot = -1;
  char Extra = 0;
  if (Word == "card") {
    rProgression.EnqueueEvent(tDBPackage::ZanticCardUnlocked, nullptr);
  } else if (Word == "series") {
    rProgression.EnqueueEvent(tDBPackage::SeriesUnlocked, nullptr);
  } else if (Word == "complete") {
    rProgression.EnqueueEvent(tDBPackage::GameCompleted, nullptr);
  } else if (std::sscanf(Word.c_str(), "piece:%d:%d%c", &ID, &Slot, &Extra) == 2) {
    const tDBEpisode* pEpisode = rDB.GetEpisodeByID(ID);
    if (!pEpisode || Slot < 0 || Slot >= tDBEpisode::NUM_PUZZLE_UNLOCKS) return false;
    rProgression.EnqueueEvent(tDBPackage::JigsawPieceUnlocked, pEpisode->GetPuzzlePieceByIndex(Slot));
  } else if (std::sscanf(Word.c_str(), "episode:%d%c", &ID, &Extra) == 1) {
    const tDBEpisode* pEpisode = rDB.GetEpisodeByID(ID);
    if (!pEpisode) return false;
    rProgression.EnqueueEvent(tDBPackage::EpisodeUnlocked, pEpisode);
  } else if (std::sscanf(Word.c_str(), "clue:%d%c", &ID, &Extra) == 1) {
    const tDBEpisode* pEpisode = rDB.GetEpisodeByID(ID);
    if (!pEpisode || !pEpisode->GetCrypticClue()) return false;
    rProgression.EnqueueEvent(tDBPackage::CrypticClueCompleted, pEpisode->GetCrypticClue());
  } else {
    return false;
  }
  return true;
}

// --globe-events: the comma-separated events queued; an unknown word or id
// ends the demo with status 2.
void QueueGlobeEvents() {
  std::string Rest = s_Options.m_GlobeEvents;
  while (!Rest.empty()) {
    const size_t Comma = Rest.find(',');
    const std::string Word = Rest.substr(0, Comma);
    Rest = Comma == std::string::npos ? "" : Rest.substr(Comma + 1);
    if (QueueGlobeEvent(Word)) continue;
    std::fprintf(stderr, "%s: --globe-events: unknown event '%s'\n", s_pProgram, Word.c_str());
    DemoGame_End(2);
  }
}

void* GlobeUpdate(tMLScreen*, int32_t, void*, void*, void*) {
  tGlobeMgr::Instance()->UpdateGlobe(s_Options.m_Globe == "menu", !GlobeFactSheet());
  return nullptr;
}

void BindGlobe(const std::string& ScreenPath) {
  tMLScreen* pScreen = FindScreen(ScreenPath);
  tMLBaseControl* pCtrl = tMLBaseControl::Find(GLOBE_CONTROL, false);
  if (pCtrl) pCtrl->DecRef();  // the screen keeps it
  tQFWorldNode_Base* pWorld = tMLControl3::GetWorldNode(pCtrl);
  tQFWorldNode_Base* pAnim = tMLControl3::GetAnimNode(pCtrl);
  if (!pScreen || !pWorld || !pAnim) {
    std::fprintf(stderr, "%s: the globe screen has no globe control\n", s_pProgram);
    DemoGame_End(1);
  }
  const bool bQuiz = s_Options.m_Globe == "quiz";
  // The main cursor looks at the globe and holds still, as over the quiz
  // globe: the globe turns and zooms itself.
  if (tCursor* pCursor = GetUserCursor(0)) {
    pvector2d vPlane;
    pvector vDir;
    float fHeight = 0.0f;
    tScreenGlobeMenu::GetCursorScreenEnterParams(pWorld, bQuiz, &vPlane, &vDir, &fHeight);
    pCursor->ScreenEnter(pScreen, vPlane, vDir, fHeight, tCursor::DEFAULT_FOV);
    pCursor->SetEnableMotion(false);
    pCursor->SetEnableTilt(0, false);
  }
  tGlobeMgr* pGlobe = tGlobeMgr::Instance();
  if (s_Options.m_Globe == "menu") {
    pGlobe->Initialise(pAnim, pWorld, true, true, true, false);
    pGlobe->SetGlobeLocationToHome();
    if (const tDBEpisode* pAt = tDBPackage::Get().GetEpisodeByID(s_Options.m_GlobeAt))
      pGlobe->SetGlobeLocation(pAt->GetLongitude() * tGlobeUtils::DEGREES_TO_RADIANS,
                               pAt->GetLatitude() * tGlobeUtils::DEGREES_TO_RADIANS, true);
  } else if (bQuiz) {
    pGlobe->Initialise(pAnim, pWorld, true, true, false, true);
  } else {
    pGlobe->Initialise(pAnim, pWorld, true, false, false, false);
    pGlobe->SetNewLookAt(s_Options.m_fGlobeLong * tGlobeUtils::DEGREES_TO_RADIANS,
                         s_Options.m_fGlobeLat * tGlobeUtils::DEGREES_TO_RADIANS);
  }
  // The globe screen's own (empty) update gives way to the demo's.
  if (tMLScreenEventFunc* pUpdate = pScreen->GetScreenEvent(tMenuLib::EVENT_POSTREADINPUT))
    pUpdate->SetFn(GlobeUpdate);
  else
    pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_POSTREADINPUT, GlobeUpdate);
}

// The demo binds the globe itself, as the screen it stands for binds it: the
// globe screen's own binding on focus is taken off first.
void TakeOffGlobeScreenBinding() {
  tMLScreen* pScreen = FindScreen(tScreenGlobe::SCREEN_PATH);
  if (!pScreen) return;
  pScreen->SetScreenEvent(tMenuLib::EVENT_GAINFOCUS, nullptr);
  pScreen->SetScreenEvent(tMenuLib::EVENT_LOSEFOCUS, nullptr);
}

// The start menu's title lies over the screens outside the history; the
// demo leaves the start menu for a screen or a quest, where the game's main
// menu would have taken it away as it closed.
void RemoveTitle() {
  if (tMLScreen* pTitle = FindScreen(tScreenStartMenu::LOGO_PATH)) tMenuLib::Get()->RemoveScreen(pTitle, nullptr);
}

// The puzzle of --slide or --jigsaw prepared as the puzzle select screen
// prepares a chosen box (its picture loaded, and for a jigsaw the pieces'
// background load begun), and the puzzle screen's parameter.
void PreparePuzzleScreen() {
  const int32_t Series = s_Options.m_PuzzleSeries, Number = s_Options.m_PuzzleNumber;
  const int32_t Type = s_Options.m_PuzzleType;
  const char* pKind = Type == tDBPackage::SlidePuzzle ? "slide puzzle" : "jigsaw";
  const bool bSlide = Type == tDBPackage::SlidePuzzle;
  if (!tScreenPuzzleSelect::PreparePuzzle(Series, Number, Type)) {
    std::fprintf(stderr, "%s: the disc has no %s %d:%d\n", s_pProgram, pKind, Series, Number);
    DemoGame_End(1);
  }
  // A jigsaw's lid finds its picture among the series' boxes, which the
  // puzzle select fills in level order.
  if (!bSlide) tScreenPuzzleSelect::SelectPuzzles();
  for (int32_t i = 0;; ++i) {
    if (bSlide ? tScreenPuzzleSelect::IsSelectedPuzzleReady()
               : !tScreenPuzzleSelect::IsPuzzleBitmapLoading(Number) && tScreenPuzzleSelect::GetLoadedPuzzleBitmap(Number))
      break;
    if (i > STUCK_FRAMES) {
      std::fprintf(stderr, "%s: the %s's picture did not load\n", s_pProgram, pKind);
      DemoGame_End(3);
    }
    Frame();
  }
  if (!bSlide) {
    g_JigsawManager.m_SeriesIndex = Series;
    g_JigsawManager.m_bIsSquarePuzzle = Type == tDBPackage::Squares;
    tJigsawRender::Get()->BeginLoadingResources();
  }
  s_Options.m_Param = tScreenSeriesSelect::MakeParam(Series, Type, Number);
}

// The puzzle's state (the active slide puzzle's, or the current jigsaw's),
// printed at each change.
void PrintPuzzleState() {
  static int32_t s_State = -1;
  int32_t State = -1;
  const char* pKind = "slider";
  if (s_Options.m_PuzzleType == tDBPackage::SlidePuzzle) {
    tSlidePuzzle* pBoard = tSlidePuzzleMgr::Instance()->GetActivePuzzle();
    if (!pBoard) return;
    State = static_cast<int32_t>(pBoard->GetState());
  } else {
    const JigsawLogic* pJigsaw = g_JigsawManager.GetCurrentJigsaw();
    if (!pJigsaw) return;
    State = static_cast<int32_t>(pJigsaw->GetState());
    pKind = "jigsaw";
    // The jigsaw's movie, at each pause at one of its stop times.
    static tJigsawVideo::tState s_MovieState = tJigsawVideo::STATE_NONE;
    const tJigsawVideo& rMovie = g_JigsawVideoManager.GetVideo();
    if (rMovie.GetState() == tJigsawVideo::STATE_PAUSED && s_MovieState != tJigsawVideo::STATE_PAUSED) {
      std::printf("jigsaw movie stop %u\n", rMovie.m_CurrentStopTime);
      std::fflush(stdout);
    }
    s_MovieState = rMovie.GetState();
  }
  if (s_State >= 0 && State != s_State) {
    std::printf("%s state %d -> %d\n", pKind, s_State, State);
    std::fflush(stdout);
  }
  s_State = State;
}

// The screen asked for, opened from the start menu; its path.
std::string OpenScreen() {
  tMenuLib* pLib = tMenuLib::Get();
  const std::string Path = "//MenuLib/Main/" + s_Options.m_Screen;
  tMLScreen* pScreen = FindScreen(Path);
  if (!pScreen) {
    std::fprintf(stderr, "%s: the disc has no screen %s\n", s_pProgram, s_Options.m_Screen.c_str());
    DemoGame_End(1);
  }
  RemoveTitle();
  const bool bWidgets = !s_Options.m_Widgets.empty();
  if (bWidgets) StartWidgetScene();
  if (s_Options.m_bQuestion || bWidgets) FillQuestion(!bWidgets);
  if (s_Options.m_Screen == "results") FillResults();
  if (s_Options.m_Screen == "quiz_globe") {
    // The score widgets lie over the quiz globe, as a quiz opens them.
    if (tMLScreen* pWidgets = FindScreen("//menulib/main/score_widgets")) {
      const int32_t Index = pLib->GetScreenIndex(tMLHistory::GetCurrentScreen());
      pLib->InsertScreen(pWidgets, Index >= 0 ? Index : 0, false);
    }
  }
  if (s_Options.m_PuzzleSeries >= 0) PreparePuzzleScreen();
  for (int32_t Award : s_Options.m_Awards) tDBPackage::Get().GetProgression().AchievementUnlock(0, Award);
  tMenuLib::GoTo(pScreen, s_Options.m_Param, false);
  return Path;
}

// --- The episode page (--episode, --attempted) and the fact sheet (--fact-sheet) ---

// A quest's ten questions, the round length its score is recorded with.
constexpr int32_t QUEST_ROUND_LENGTH = 10;

// What a quest's start prepares: the title gone, the texts' unit
// alternatives chosen and the random numbers seeded.  The loads run between
// frames as the game's headless frames run them, which keeps the page's own
// pause of the picture loads while its movie plays.
void PrepareQuest() {
  RemoveTitle();
  tDBPackage::Get().UpdateStringFormatting();
  QFAlgebra_SetRand(static_cast<uint32_t>(s_Options.m_Seed));
}

// The episode's series open and, with --attempted, its quest attempted with
// that best score; then the page opens as the globe's flight into the
// episode's window ends: the video handed over, the camera's flight ending
// on the video full screen.  (The globe menu's exit has taken the globe
// screen away by then.)
void OpenEpisode() {
  tDBPackage& rDB = tDBPackage::Get();
  tDBEpisode* pEpisode = rDB.GetEpisodeByID(s_Options.m_Episode);
  if (!pEpisode || !pEpisode->GetSeries()) {
    std::fprintf(stderr, "%s: --episode names no episode of a series\n", s_pProgram);
    DemoGame_End(2);
  }
  PrepareQuest();
  tDBPackage::tProgression& rProgress = rDB.GetProgression();
  rProgress.UnlockSeries(pEpisode->GetSeries());
  if (s_Options.m_Attempted >= 0) {
    rProgress.SetQuizScore(pEpisode, pEpisode->GetSeries()->GetIndex(), s_Options.m_Attempted,
                           QUEST_ROUND_LENGTH, 0);
    rProgress.EpisodeAttempted(pEpisode);
  }
  tScreenEpisode::HandOverVideoFromGlobeScreen(pEpisode);
  tMenuLib::GoTo(tScreenEpisode::SCREEN_PATH, tScreenEpisode::EpisodeToParam(pEpisode), false);
  if (tCursor* pCursor = GetUserCursor(0)) pCursor->SetNonScreenCameraMoveToViewVideoFullScreen(true);
}

// The fact file of --fact-sheet for its first series, the sheet's fact lines
// set up for an episode of that series (the one whose fact file it is, else
// its first), and the sheet opened with it over the globe.
void OpenFactSheet() {
  tDBPackage& rDB = tDBPackage::Get();
  const tDBFactFile* pRecord = rDB.GetFactFileByID(s_Options.m_FactSheet);
  if (!pRecord) {
    std::fprintf(stderr, "%s: --fact-sheet names no fact file\n", s_pProgram);
    DemoGame_End(2);
  }
  PrepareQuest();
  const int32_t SeriesID = pRecord->GetSeriesCount() > 0 ? pRecord->GetSeriesID(0) : -1;
  const tDBEpisode* pEpisode = nullptr;
  for (int32_t i = 0; i < rDB.GetEpisodeCount(); ++i) {
    const tDBEpisode* p = rDB.GetEpisodeByIndex(i);
    if (!p || !p->GetSeries() || p->GetSeries()->GetSeriesID() != SeriesID) continue;
    const bool bOwn = p->GetFactFileID() == s_Options.m_FactSheet;
    if (!pEpisode || bOwn) pEpisode = p;
    if (bOwn) break;
  }
  tStandard3Question::SetUpFacts(pEpisode);
  static tFactFile s_FactFile;
  s_FactFile.Initialise(pRecord, SeriesID);
  tMenuLib::GoTo(tScreenFactSheet::SCREEN_PATH, tFactFile::ToParam(&s_FactFile), false);
}

// Frames until the screen (or the quest's first question) is up and every
// load has finished; then the frame limit and the input script count from
// here.
void StartCounting(const std::string& ScreenPath) {
  tMLScreen* pScreen = ScreenPath.empty() ? nullptr : FindScreen(ScreenPath);
  bool bWidgetsWait = !s_Options.m_Widgets.empty();
  for (int32_t i = 0;; ++i) {
    Frame();
    // A quest is up once its first question runs: how many frames the quiz
    // takes to prepare its widgets and go to the question depends on when
    // its loads finish, and the script counts from the question.
    bool bUp = pScreen ? tMLHistory::GetCurrentScreen() == pScreen && !tMenuLib::GetGoToScreen()
                       : tQuizEngine::Instance()->isQuizRunning() &&
                             tQuizEngine::Instance()->GetFSM()->CurrentState() == tRunQuestion::Instance();
    // The episode page holds its picture loads back while its opening video
    // streams: those wait for the video, and the count starts with it.
    const bool bHeldBack = s_Options.m_Episode >= 0 && g_pLoadingManager && g_pLoadingManager->IsLoadingSuspended();
    const bool bLoading = g_pLoadingManager && g_pLoadingManager->AreFileLoadsPending() && !bHeldBack;
    if (bUp && bWidgetsWait && !bLoading) {
      // The score widgets open just above the question screen, as the quiz
      // engine opens them over its quiz screen once the frogs' quiz
      // animations are in.
      tMenuLib* pLib = tMenuLib::Get();
      if (tMLScreen* pWidgets = FindScreen(tScreenScoreWidget::SCREEN_PATH))
        pLib->InsertScreen(pWidgets, pLib->GetScreenIndex(pScreen) + 1, false);
      bWidgetsWait = false;
      bUp = false;
    }
    if (bUp && !bLoading) break;
    if (i > STUCK_FRAMES) {
      std::fprintf(stderr, "%s: %s did not come up\n", s_pProgram,
                   ScreenPath.empty() ? "the quest" : ScreenPath.c_str());
      DemoGame_End(3);
    }
  }
  // A whole card game run headless draws no picture.
  HostGXSetDrawsDiscarded(s_Options.m_bCardGame && s_Options.m_Frames == 0 && HostGetConfig().headless);
  std::printf("on screen %s\n", pScreen ? (s_Options.m_Gallery >= 0 ? "gallery" : s_Options.m_Screen.c_str()) : "quest");
  std::fflush(stdout);
  const int32_t Now = static_cast<int32_t>(HostOSFramesPresented());
  s_StartFrame = Now;
  if (!s_Options.m_Script.empty()) {
    std::vector<HostInputStep> Steps;
    std::string Message;
    if (!HostLoadInputScript(s_Options.m_Script, Steps, Message)) {
      std::fprintf(stderr, "%s: %s\n", s_pProgram, Message.c_str());
      DemoGame_End(2);
    }
    for (HostInputStep& rStep : Steps) rStep.frame += Now;
    HostSetInputScript(Steps);
  }
  if (s_Options.m_Frames > 0) HostOSSetFrameLimit(s_Options.m_Frames);
}

// The quest's progress after a frame: the quiz engine's state and the
// question it is on, printed when either changed.
void PrintQuestProgress(int32_t Frame) {
  static std::string s_State;
  static int32_t s_QuestionID = 0;
  tQuizEngine* pEngine = tQuizEngine::Instance();
  tState<tQuizEngine>* pState = pEngine->GetFSM()->CurrentState();
  const std::string State = pState ? pState->Descrip() : "";
  if (State != s_State) {
    s_State = State;
    std::printf("frame %d state %s\n", Frame, State.c_str());
  }
  tQuiz* pQuiz = pEngine->GetQuiz();
  const tQuestionType* pQuestion = pQuiz ? pQuiz->GetCurrentQuestion() : nullptr;
  const tDBQuestion* pDB = pQuestion ? pQuestion->GetDBQuestion() : nullptr;
  const int32_t ID = pDB ? pDB->GetQuestionID() : 0;
  if (ID != s_QuestionID) {
    s_QuestionID = ID;
    if (ID)
      std::printf("frame %d question %d type %d\n", Frame, ID, static_cast<int32_t>(pQuestion->GetQuestionType()));
  }
  std::fflush(stdout);
}

// The camera's plane moved until the globe's centre is drawn at the fact
// sheet's screen point.
void PlaceFactSheetView() {
  tCursor* pCursor = GetUserCursor(0);
  tMLBaseControl* pCtrl = tMLBaseControl::Find(GLOBE_CONTROL, false);
  if (pCtrl) pCtrl->DecRef();
  tQFWorldNode_Base* pWorld = tMLControl3::GetWorldNode(pCtrl);
  if (!pCursor || !pWorld) return;
  const msmatrix* pMatrix = pWorld->GetWorldMatrix();
  const pvector vCentre(pMatrix->m44[0][3], pMatrix->m44[1][3], pMatrix->m44[2][3]);
  const pvector2d vPoint = tGlobeMgr::Instance()->GetScreenLookAtPoint();
  for (int32_t i = 0; i < 8; ++i) {
    pvector vAt;
    QFCamera_SetCurrent(nullptr, tMenuLib::Get()->GetCamera());
    tUtil::ConvertTo2D(vAt, vCentre, nullptr);
    // A pixel is about three quarters of a plane unit at the globe's height.
    const pvector2d vPlane = pCursor->GetCameraPosition();
    pCursor->SetCameraPosition(vPlane + pvector2d((vAt.X - vPoint.X) * 0.75f, (vAt.Y - vPoint.Y) * 0.75f));
    pCursor->UpdateCamera();
  }
}

// The globe's frames: the quiz spin's start, the fact sheet's view, the
// rotation and height as they change, and after the last frame the heaps'
// check and the release.
// The development flavour's lines of the globe's sequences: the unlock
// display's and the transition's states as they change, and the way out.
#if !ORBIAN_RELEASE_BUILD
// The unlock bar as its data source shows it: "notification TEXT" when it
// opens or its text changes while open, "notification hidden" when it
// closes.
void PrintNotification() {
  static bool s_bShown = false;
  static std::string s_Text;
  tMLDS* pDS = tScreenNotification::m_pDS;
  if (!pDS) return;
  const bool bShown = pDS->GetInteger(static_cast<int32_t>(tScreenNotification::ID_VISIBLE)) != 0;
  const char* pText = pDS->GetString(static_cast<int32_t>(tScreenNotification::ID_TEXT));
  const std::string Text = pText ? pText : "";
  if (bShown && (!s_bShown || Text != s_Text)) std::printf("notification %s\n", Text.c_str());
  if (!bShown && s_bShown) std::printf("notification hidden\n");
  s_bShown = bShown;
  s_Text = Text;
}
#endif

void PrintGlobeStates() {
#if !ORBIAN_RELEASE_BUILD
  static int32_t s_Unlock = -1, s_Transition = -1;
  static bool s_bExiting = false;
  tGlobeMgr* pGlobe = tGlobeMgr::Instance();
  if (pGlobe->GetUnlockState() != s_Unlock) {
    s_Unlock = pGlobe->GetUnlockState();
    std::printf("unlock state %d\n", s_Unlock);
  }
  if (pGlobe->GetTransitionState() != s_Transition) {
    s_Transition = pGlobe->GetTransitionState();
    std::printf("globe transition %d\n", s_Transition);
  }
  if (pGlobe->IsExitingGlobe() && !s_bExiting) std::printf("globe exiting\n");
  s_bExiting = pGlobe->IsExitingGlobe();
  PrintNotification();
  std::fflush(stdout);
#endif
}

// --globe-return: after the first globe frame, the incoming transition over
// the listed episodes, as the camera transition's pre-move state starts it.
void StartGlobeReturn() {
  std::vector<const tDBEpisode*> Episodes;
  for (int32_t ID : s_Options.m_GlobeReturn) Episodes.push_back(tDBPackage::Get().GetEpisodeByID(ID));
  tGlobeMgr::Instance()->StartGlobeTransition(Episodes.data(), static_cast<int32_t>(Episodes.size()));
}

void DriveGlobe(int32_t Frame) {
  static int32_t s_Halfway = 0;
  static pvector2d s_vRotation(100.0f, 100.0f);
  static float s_fHeight = 0.0f;
  const int32_t Used = tXQMem::UsedMem(XQMEM_NORMAL, true);
  if (Frame == (s_Options.m_Frames > 1 ? s_Options.m_Frames / 2 : 1)) s_Halfway = Used;
  tGlobeMgr* pGlobe = tGlobeMgr::Instance();
  const pvector2d vRotation = pGlobe->GetGlobeRotation();
  const tCursor* pCursor = GetUserCursor(0);
  const float fHeight = pCursor ? pCursor->GetCameraHeight() : 0.0f;
  if (vRotation.X != s_vRotation.X || vRotation.Y != s_vRotation.Y || fHeight != s_fHeight) {
    std::printf("frame %d rotation %.5f %.5f height %.2f\n", Frame, vRotation.X, vRotation.Y, fHeight);
    std::fflush(stdout);
    s_vRotation = vRotation;
    s_fHeight = fHeight;
  }
  // The events after the game's start-up made its new game (which empties
  // the queue), before the globe's next update.
  if (Frame == 1) QueueGlobeEvents();
  if (Frame == 1 && !s_Options.m_GlobeReturn.empty()) StartGlobeReturn();
  PrintGlobeStates();
  if (Frame == QUIZ_SPIN_FRAME && s_Options.m_Globe == "quiz" && s_Options.m_GlobeReturn.empty())
    pGlobe->StartGlobeQuizSpin();
  if (Frame == FACT_SHEET_VIEW_FRAME && GlobeFactSheet()) PlaceFactSheetView();
  if (s_Options.m_Frames == 0 || Frame != s_Options.m_Frames) return;
  if (s_Options.m_bCheckMemory) {
    std::printf("%s: %d bytes held halfway, %d after frame %d\n", s_pProgram, s_Halfway, Used, Frame);
    std::fflush(stdout);
    if (Used > s_Halfway) DemoGame_End(1);
  }
  tGlobeMgr::Instance()->Release(true);
}

// "on screen NAME" when the current screen changed since the last frame.
void PrintScreenChange() {
  static const tMLScreen* s_pShown = tMLHistory::GetCurrentScreen();
  const tMLScreen* pScreen = tMLHistory::GetCurrentScreen();
  if (pScreen == s_pShown) return;
  s_pShown = pScreen;
  if (!pScreen) return;
  std::printf("on screen %s\n", pScreen->GetName());
  std::fflush(stdout);
}

// "transition STATE" (the state's description) each time the camera
// transition changes state; the development program's only.
void PrintTransitionChange() {
#if !ORBIAN_RELEASE_BUILD
  static std::string s_Shown = g_FETransition.GetStateDescription();
  const char* pState = g_FETransition.GetStateDescription();
  if (s_Shown == pState) return;
  s_Shown = pState;
  std::printf("transition %s\n", pState);
  std::fflush(stdout);
#endif
}

// --- The card game (--card-game) ---
//
// The game is set up as the series hub, the length screen and team select
// leave it (the series, the length, the profile's cards and the session's
// teams: team i one member on remote i, menu user i), the table's second
// load is waited for, and the card-game screen opens over the main menu.
// Its progress is printed from the states and the rules.  With --auto the
// human decks choose by the demo's own seeded draw (the game's generator
// draws only what the game draws) and press A on their remote when the game
// waits for a button.

constexpr const char* CARD_GAME_PATH = "//menulib/main/zantic";
constexpr int32_t CARD_GAME_REMOTES = 4;
// With --auto a deck chooses, and a remote presses A, this many frames after
// the game began to wait for it (a press the game missed is made again).
constexpr int32_t AUTO_WAIT_FRAMES = 30;
constexpr int32_t AUTO_PRESS_AGAIN_FRAMES = 120;

// Frames until the saved-game driver is idle.
void WaitForSaves() {
  for (int32_t i = 0; i < STUCK_FRAMES && GetSaveData()->Busy(); ++i) Frame();
}

// The game's autosave written now, then read back from the save folder
// through the save system: "card games won W lost L" of the profile's first
// guest record.  The run ends.
[[noreturn]] void ReportCardGameRecord() {
  tOrbianSaveSystem* pSave = GetSaveData();
  WaitForSaves();
  pSave->SaveProgress();
  pSave->CheckForPendingSave(true);
  WaitForSaves();
  tGuestProfileData* pRecord = tDBPackage::Get().GetProgression().GetGuestProfileData(nullptr);
  // Forgotten here, so that what is printed is what the folder gave back.
  pRecord->m_NumZanticGamesWon = 0;
  pRecord->m_NumZanticGamesLost = 0;
  pSave->TriggerAutoload();
  WaitForSaves();
  pSave->LoadProfile(0);
  pRecord = tDBPackage::Get().GetProgression().GetGuestProfileData(nullptr);
  std::printf("card games won %d lost %d\n", static_cast<int>(pRecord->m_NumZanticGamesWon),
              static_cast<int>(pRecord->m_NumZanticGamesLost));
  DemoGame_End(0);
}

struct tCardGameWatch {
  const tState<tZanticStates>* m_pState = nullptr;
  int32_t m_StateFrames = 0;  // frames the state has lasted
  int32_t m_Rounds = 0;
  int32_t m_Caller = tZanticMgr::NONE;
  int32_t m_Stat = -1;
  bool m_bCallSeen = false;  // this round's caller and statistic are noted
  bool m_bResolved = false;  // this round's cards were given out
  uint32_t m_Draw = 0;  // the --auto generator
  bool m_bUp = false;   // the card-game screen has been up
};
tCardGameWatch s_Card;

// The --auto draw: 0 to Range - 1.
uint32_t AutoDraw(uint32_t Range) {
  s_Card.m_Draw = s_Card.m_Draw * 1664525u + 1013904223u;
  return Range ? (s_Card.m_Draw >> 16) % Range : 0;
}

// Frames until the screen is current and every load has finished.
void WaitForScreen(const char* pPath) {
  tMLScreen* pScreen = FindScreen(pPath);
  for (int32_t i = 0; !pScreen || tMLHistory::GetCurrentScreen() != pScreen || tMenuLib::GetGoToScreen() ||
                      (g_pLoadingManager && g_pLoadingManager->AreFileLoadsPending());
       ++i) {
    if (!pScreen || i > STUCK_FRAMES) {
      std::fprintf(stderr, "%s: %s did not come up\n", s_pProgram, pPath);
      DemoGame_End(3);
    }
    Frame();
  }
}

// The main menu, then the game set up as the screens before it leave it,
// the table's props loaded and the card-game screen opened.
void OpenCardGame() {
  tDBPackage& rDB = tDBPackage::Get();
  const tDBSeries* pSeries = s_Options.m_Series < rDB.GetSeriesCount() ? rDB.GetSeries(s_Options.m_Series) : nullptr;
  if (!pSeries) {
    std::fprintf(stderr, "%s: --series names no series of the disc\n", s_pProgram);
    DemoGame_End(2);
  }
  RemoveTitle();
  tMenuLib::GoTo(tZanticMenu::MAIN_MENU_PATH, 0, false);
  WaitForScreen(tZanticMenu::MAIN_MENU_PATH);

  for (int32_t Remote = 0; Remote < CARD_GAME_REMOTES; ++Remote)
    HostKPADSetConnected(Remote, Remote < s_Options.m_Teams);
  tMain::Get().EnableMultiUserInput(true);
  tMenuLib* pLib = tMenuLib::Get();
  for (int32_t User = 0; User < CARD_GAME_REMOTES; ++User) pLib->SetCurrentUser(User, User);
  tGameSession* pSession = tGameSession::Get();
  pSession->CloseGameSession();
  pSession->SetGameMode(tGameSession::Zantic);
  for (int32_t Team = 0; Team < s_Options.m_Teams; ++Team) {
    const int32_t Slot = pSession->AddParticipant(Team);
    if (tGameSessionTeam* pTeam = pSession->GetTeam(Team)) pTeam->AddMember(pSession->GetParticipant(Slot));
  }
  tDBPackage::tProgression& rProgression = rDB.GetProgression();
  if (s_Options.m_bAllCards)
    rProgression.UnlockAllZanticByCheating(pSeries);
  else
    rProgression.UnlockZanticStarterCards();
  tZanticMgr* pMgr = tZanticMgr::Instance();
  pMgr->SetSeries(s_Options.m_Series);
  pMgr->SetGameLength(static_cast<tZanticMgr::tGameLength>(s_Options.m_Length));

  tZanticAnimControl* pAnims = tZanticAnimControl::GetZanticAnimControl();
  if (!pAnims) {
    std::fprintf(stderr, "%s: the start-up made no card-game table\n", s_pProgram);
    DemoGame_End(1);
  }
  pAnims->LoadAssets(tZanticAnimControl::SECOND_LOAD);
  for (int32_t i = 0; !pAnims->IsLoadComplete(); ++i) {
    if (i > STUCK_FRAMES) {
      std::fprintf(stderr, "%s: the card game's props did not load\n", s_pProgram);
      DemoGame_End(3);
    }
    Frame();
  }
  QFAlgebra_SetRand(static_cast<uint32_t>(s_Options.m_Seed));
  s_Card.m_Draw = static_cast<uint32_t>(s_Options.m_Seed);
  tMenuLib::GoTo(CARD_GAME_PATH, 0, false);
}

// "a,b,c": a value per deck.
std::string PerDeck(int32_t (*pValue)(int32_t Deck)) {
  std::string Out;
  for (int32_t Deck = 0; Deck < tZanticMgr::Instance()->GetNumDecks(); ++Deck)
    Out += (Deck ? "," : "") + std::to_string(pValue(Deck));
  return Out;
}
int32_t CardsOfDeck(int32_t Deck) { return tZanticMgr::Instance()->GetPlayerCardsRemaining(Deck); }
int32_t PlaceOfDeck(int32_t Deck) { return tZanticMgr::Instance()->GetPlacing(Deck); }

// What the game shows after a frame: the round's call once the cards are
// being shown, its result once its cards are given out (a state that
// leaves within the frame it began is not seen, so the rules are asked).
void CardGameRound(const tState<tZanticStates>* pState) {
  tZanticMgr* pMgr = tZanticMgr::Instance();
  if (!s_Card.m_bCallSeen && (pState == tShowCards::Instance() || pState == tRevealCompareCard::Instance() ||
                              pState == tCompareCards::Instance())) {
    s_Card.m_bCallSeen = true;
    s_Card.m_Caller = pMgr->GetPlayerInControl();
    s_Card.m_Stat = pMgr->GetPlayerSelection(static_cast<tZanticMgr::tZanticPlayers>(s_Card.m_Caller));
  }
  const bool bResolved = pMgr->IsGameRunning() && pMgr->CardsResolved();
  if (bResolved && !s_Card.m_bResolved) {
    s_Card.m_bCallSeen = false;
    std::printf("round %d caller %d stat %d winner %d cards %s\n", ++s_Card.m_Rounds, s_Card.m_Caller, s_Card.m_Stat,
                static_cast<int>(pMgr->GetLastRoundWinner()), PerDeck(CardsOfDeck).c_str());
  }
  s_Card.m_bResolved = bResolved;
}

// The places, at the results.
void CardGameStateEntered(const tState<tZanticStates>* pState) {
  tZanticMgr* pMgr = tZanticMgr::Instance();
  if (pState == tResults::Instance()) {
    const int32_t Winner = pMgr->GetGameWinner();
    std::printf("winner %d places %s\n",
                Winner == tZanticMgr::NONE ? tZanticMgr::NONE
                                           : pMgr->GetDeckNum(static_cast<tZanticMgr::tDeckType>(Winner)),
                PerDeck(PlaceOfDeck).c_str());
  }
}

// Remote Remote presses and releases A over the next frames.
void AutoPressA(int32_t Remote) {
  std::vector<HostInputStep> Steps = HostGetInputScript();
  const int32_t Now = static_cast<int32_t>(HostOSFramesPresented());
  for (const HostInputStep::Kind Kind : {HostInputStep::Press, HostInputStep::Release}) {
    HostInputStep Step = {};
    Step.frame = Now + (Kind == HostInputStep::Press ? 1 : 3);
    Step.channel = Remote;
    Step.kind = Kind;
    Step.buttons = KPAD_BUTTON_A;
    // After every step already due, so none is played twice.
    const auto At = std::upper_bound(Steps.begin(), Steps.end(), Step.frame,
                                     [](int32_t Frame, const HostInputStep& r) { return Frame < r.frame; });
    Steps.insert(At, Step);
  }
  HostSetInputScript(Steps);
}

// --auto: the human decks that may choose and have not, by the draw; the
// caller a statistic, the others their top or second card.
void AutoChoose() {
  tZanticMgr* pMgr = tZanticMgr::Instance();
  for (int32_t Deck = 0; Deck < pMgr->GetNumDecks(); ++Deck) {
    const tZanticPack* pPack = pMgr->GetPack(Deck);
    const tGameSessionTeam::tParticipant* pMember =
        pPack && !pPack->m_bIsAI && pPack->m_pTeam ? pPack->m_pTeam->GetMember(0) : nullptr;
    const int32_t User = pMember ? pMember->ToMenuLibIndex() : -1;
    if (User < 0 || pMgr->HasPlayerMadeSelection(User)) continue;
    if (pMgr->IsPlayerInControl(User)) {
      if (!pMgr->CanCallerSelect()) continue;
      const int32_t Stats = pMgr->GetNumTemplateStats() > 0 ? pMgr->GetNumTemplateStats() : tZanticMgr::NUM_STATS;
      pMgr->SetStatPlayerSelection(User, static_cast<int32_t>(AutoDraw(static_cast<uint32_t>(Stats))));
    } else if (pMgr->CanPlayerSelect()) {
      pMgr->SetCardPlayerSelection(User, AutoDraw(2) ? 3 : 0);
    }
  }
}

// After each frame of the card game: "frame N state DESCRIP" at a change of
// state, what the state shows, the --auto players, and once the screen is
// left the profile's card-game record as the save folder holds it.
void DriveCardGame(int32_t Frame) {
  tMLScreen* pScreen = FindScreen(CARD_GAME_PATH);
  if (tMLHistory::GetCurrentScreen() == pScreen) s_Card.m_bUp = true;
  if (s_Card.m_bUp && tMLHistory::GetCurrentScreen() != pScreen && !tMenuLib::GetGoToScreen()) ReportCardGameRecord();
  tState<tZanticStates>* pState = tZanticStates::Instance()->GetFSM()->CurrentState();
  if (pState != s_Card.m_pState) {
    s_Card.m_pState = pState;
    s_Card.m_StateFrames = 0;
    std::printf("frame %d state %s\n", Frame, pState ? pState->Descrip() : "");
    CardGameStateEntered(pState);
  } else {
    ++s_Card.m_StateFrames;
  }
  CardGameRound(pState);
  std::fflush(stdout);
  if (!s_Options.m_bAuto) return;
  if (s_Card.m_StateFrames > STUCK_FRAMES) {
    std::printf("stuck in %s\n", pState ? pState->Descrip() : "no state");
    DemoGame_End(3);
  }
  const int32_t Waited = s_Card.m_StateFrames - AUTO_WAIT_FRAMES;
  if (Waited < 0) return;
  if (pState == tDisplayInstruction::Instance() || pState == tGameOver::Instance()) {
    if (Waited % AUTO_PRESS_AGAIN_FRAMES == 0) AutoPressA(0);
  } else if (pState == tMakeCallerSelection::Instance() || pState == tMakeSelection::Instance() ||
             pState == tMakePlayerSelection::Instance()) {
    AutoChoose();
  }
}

// The game's main hook: the start-up as the game's, the saved game loaded,
// then the screen or the quest; the frames go on until the power button
// (the frame limit, or the window closed).
void FrontendGame() {
  DemoGame_StartUp(Frame, STUCK_FRAMES);
  // Headless, nothing sees the frames before the counted ones: they run
  // with their draws discarded (the software renderer's work saved).
  if (HostGetConfig().headless) HostGXSetDrawsDiscarded(true);
  tMain& rMain = tMain::Get();
  tOrbianSaveSystem* pSave = GetSaveData();

  // Remote 0 is menu user 0 and owns the active profile 0.
  rMain.SetMenuLibUserThatOwnsTheProfile(0);
  pSave->SetActiveProfile(0);
  pSave->LoadProfile(0);

  if (s_Options.m_Quest >= 0) {
    tDBEpisode* pEpisode = tDBPackage::Get().GetEpisodeByID(s_Options.m_Quest);
    if (!pEpisode) {
      std::fprintf(stderr, "%s: --quest names no episode\n", s_pProgram);
      DemoGame_End(2);
    }
    RemoveTitle();
    s_bLoadsBetweenFrames = true;
    // The texts' unit alternatives are chosen by the profile's options, as
    // the main menu chooses them on its arrival (until then a text shows its
    // raw markers).
    tDBPackage::Get().UpdateStringFormatting();
    QFAlgebra_SetRand(static_cast<uint32_t>(s_Options.m_Seed));
    tQuizEngine::Instance()->InitQuiz(pEpisode, true);
    StartCounting("");
  } else if (s_Options.m_Episode >= 0) {
    OpenEpisode();
    StartCounting(tScreenEpisode::SCREEN_PATH);
  } else if (s_Options.m_FactSheet >= 0) {
    OpenFactSheet();
    StartCounting(tScreenFactSheet::SCREEN_PATH);
  } else if (s_Options.m_bCardGame) {
    // Its loads run between frames, as a quest's, so the card pictures come
    // in at the same frame every run.
    s_bLoadsBetweenFrames = true;
    OpenCardGame();
    StartCounting(CARD_GAME_PATH);
  } else if (s_Options.m_Gallery >= 0) {
    RemoveTitle();
    tScreenGallery::CreateLists();
    for (int32_t Id : s_Options.m_Keep) tScreenGallery::GetUserGallery()->AddImage(Id, 0, true);
    for (int32_t Id : s_Options.m_Offer) tScreenGallery::RegisterTaggableImage(Id, 0);
    const std::string Path = tScreenGallery::SCREEN_PATH;
    tMenuLib::GoTo(Path.c_str(), s_Options.m_Gallery, false);
    StartCounting(Path);
  } else {
    if (s_Options.m_bUnlockEpisodes) {
      tDBPackage& rDB = tDBPackage::Get();
      for (int32_t i = 0; i < rDB.GetSeriesCount(); ++i) rDB.GetProgression().UnlockAllEpisodesByCheating(rDB.GetSeries(i));
    } else if (s_Options.m_Globe == "menu" && tDBPackage::Get().GetSeriesCount() > 0) {
      // The globe menu is reached by a profile that has begun the quest: its
      // first series is open, so the roots of its chains show, each joined
      // to home.
      tDBPackage::Get().GetProgression().UnlockSeries(tDBPackage::Get().GetSeries(0));
    }
    if (!s_Options.m_Globe.empty()) TakeOffGlobeScreenBinding();
    const std::string Path = OpenScreen();
    StartCounting(Path);
    if (!s_Options.m_Globe.empty()) {
      BindGlobe(Path);
      if (s_Options.m_bUnlockEpisodes) tGlobeMgr::Instance()->SetCurrentFilter(-1, true);
    }
  }
  // The widgets' scenario steps by presented frame, up to the frame limit
  // (after it the power button ends the run), on the stepped clock from the
  // moment the screen is up.
  const bool bWidgets = !s_Options.m_Widgets.empty();
  if (bWidgets) StepTheClock();
  const bool bDrawLast = HostGetConfig().headless && s_Options.m_Frames > 0;
  for (int32_t Driven = -1;;) {
    const int32_t Presented = static_cast<int32_t>(HostOSFramesPresented()) - s_StartFrame;
    const bool bLive = bWidgets && (s_Options.m_Frames == 0 || Presented < s_Options.m_Frames);
    for (; bLive && Driven < Presented; ++Driven) DriveWidgets(Driven + 1);
    // Headless, only the last counted frames are drawn: the screenshot shows
    // the last, and no picture before them is ever read back.
    if (bDrawLast) HostGXSetDrawsDiscarded(Presented < s_Options.m_Frames - DRAWN_FRAMES);
    Frame();
    PrintTransitionChange();
    PrintScreenChange();
    if (bLive) PrintWidgetChanges();
    if (s_Options.m_PuzzleSeries >= 0) PrintPuzzleState();
    if (s_Options.m_Quest >= 0) PrintQuestProgress(Presented + 1);
    if (!s_Options.m_Globe.empty()) DriveGlobe(Presented + 1);
    if (s_Options.m_bCardGame) DriveCardGame(Presented + 1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--compare") == 0)
    return StoredImage_CompareFile(s_pProgram, argv[2], argv[3]);
  std::vector<char*> Program = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string Option = argv[i];
    if (Option == "--help") return Usage(nullptr);
    if (Option == "--question") {
      s_Options.m_bQuestion = true;
      continue;
    }
    if (Option == "--check-memory") {
      s_Options.m_bCheckMemory = true;
      continue;
    }
    if (Option == "--unlock-episodes") {
      s_Options.m_bUnlockEpisodes = true;
      continue;
    }
    if (Option == "--card-game" || Option == "--auto") {
      (Option == "--auto" ? s_Options.m_bAuto : s_Options.m_bCardGame) = true;
      continue;
    }
    const bool bOwn = Option == "--screen" || Option == "--quest" || Option == "--seed" || Option == "--frames" ||
                      Option == "--input-script" || Option == "--widgets" || Option == "--globe" ||
                      Option == "--gallery" || Option == "--keep" || Option == "--offer" || Option == "--param" ||
                      Option == "--teams" || Option == "--series" || Option == "--length" || Option == "--cards" ||
                      Option == "--slide" || Option == "--jigsaw" || Option == "--globe-at" || Option == "--globe-return" ||
                      Option == "--globe-events" || Option == "--awards" || Option == "--episode" ||
                      Option == "--attempted" || Option == "--fact-sheet";
    if (!bOwn) {
      Program.push_back(argv[i]);
      continue;
    }
    if (i + 1 >= argc) return Usage(("missing value of " + Option).c_str());
    const char* pValue = argv[++i];
    if (Option == "--screen") {
      if (s_Options.m_PuzzleSeries >= 0) return Usage("--slide and --jigsaw open their own screen");
      s_Options.m_Screen = pValue;
    } else if (Option == "--widgets") {
      if (!IsWidgetScenario(pValue)) return Usage("--widgets takes scores, clock, marking, feedback or complete");
      s_Options.m_Widgets = pValue;
    } else if (Option == "--globe") {
      if (!IsGlobeMode(pValue)) return Usage("--globe takes menu, quiz or factsheet:LON,LAT");
      s_Options.m_Globe = pValue;
    } else if (Option == "--slide" || Option == "--jigsaw") {
      const char* pColon = std::strchr(pValue, ':');
      if (!pColon || !DemoGame_ReadNumber(std::string(pValue, pColon).c_str(), s_Options.m_PuzzleSeries) ||
          !DemoGame_ReadNumber(pColon + 1, s_Options.m_PuzzleNumber) || s_Options.m_PuzzleSeries < 0 ||
          s_Options.m_PuzzleNumber < 0)
        return Usage((Option + " takes SERIES:NUMBER").c_str());
      if (!s_Options.m_Screen.empty()) return Usage("--slide and --jigsaw open their own screen");
      const bool bSlide = Option == "--slide";
      s_Options.m_PuzzleType = bSlide ? tDBPackage::SlidePuzzle : tDBPackage::Jigsaw;
      s_Options.m_Screen = bSlide ? "slider" : "jigsaw";
    } else if (Option == "--globe-at") {
      if (!DemoGame_ReadNumber(pValue, s_Options.m_GlobeAt) || s_Options.m_GlobeAt < 0)
        return Usage("--globe-at takes an episode id");
    } else if (Option == "--globe-events") {
      s_Options.m_GlobeEvents = pValue;
    } else if (Option == "--globe-return") {
      if (!ReadIds(pValue, s_Options.m_GlobeReturn)) return Usage("--globe-return takes episode ids (103,104)");
    } else if (Option == "--input-script") {
      s_Options.m_Script = pValue;
    } else if (Option == "--gallery") {
      if (!DemoGame_ReadNumber(pValue, s_Options.m_Gallery) || s_Options.m_Gallery < 0)
        return Usage("--gallery takes a screen parameter of 0 or more");
    } else if (Option == "--keep" || Option == "--offer") {
      if (!ReadIds(pValue, Option == "--keep" ? s_Options.m_Keep : s_Options.m_Offer))
        return Usage((Option + " takes image ids and ranges (201-215,220)").c_str());
    } else if (Option == "--awards") {
      if (!ReadIds(pValue, s_Options.m_Awards)) return Usage("--awards takes award numbers (0,2,38)");
    } else if (Option == "--cards") {
      if (std::strcmp(pValue, "starters") != 0 && std::strcmp(pValue, "all") != 0)
        return Usage("--cards takes starters or all");
      s_Options.m_bAllCards = std::strcmp(pValue, "all") == 0;
    } else if (!DemoGame_ReadNumber(pValue, Option == "--quest"    ? s_Options.m_Quest
                                            : Option == "--seed"   ? s_Options.m_Seed
                                            : Option == "--param"  ? s_Options.m_Param
                                            : Option == "--teams"  ? s_Options.m_Teams
                                            : Option == "--series" ? s_Options.m_Series
                                            : Option == "--length" ? s_Options.m_Length
                                            : Option == "--episode"    ? s_Options.m_Episode
                                            : Option == "--attempted"  ? s_Options.m_Attempted
                                            : Option == "--fact-sheet" ? s_Options.m_FactSheet
                                                                   : s_Options.m_Frames)) {
      return Usage((Option + " takes a number").c_str());
    }
  }
  if (!s_Options.m_Widgets.empty()) {
    if (!s_Options.m_Screen.empty() || s_Options.m_Quest >= 0 || s_Options.m_bQuestion)
      return Usage("--widgets opens its own screens");
    s_Options.m_Screen = "quiz_standard";
  }
  if (!s_Options.m_Globe.empty()) {
    if (!s_Options.m_Screen.empty() || s_Options.m_Quest >= 0 || s_Options.m_bQuestion || !s_Options.m_Widgets.empty())
      return Usage("--globe opens its own screen");
    s_Options.m_Screen = "globe";
  }
  if (s_Options.m_bCheckMemory && s_Options.m_Globe.empty()) return Usage("--check-memory goes with --globe");
  if (s_Options.m_bCardGame) {
    if (!s_Options.m_Screen.empty() || s_Options.m_Quest >= 0 || s_Options.m_Gallery >= 0)
      return Usage("--card-game opens its own screen");
    if (s_Options.m_Teams < 1 || s_Options.m_Teams > 4) return Usage("--teams takes 1 to 4");
    if (s_Options.m_Length < 0 || s_Options.m_Length > 2) return Usage("--length takes 0 to 2");
    if (s_Options.m_Series < 0) return Usage("--series takes 0 or more");
    s_Options.m_Screen = "zantic";
  } else if (s_Options.m_bAuto) {
    return Usage("--auto goes with --card-game");
  }
  if (s_Options.m_GlobeAt >= 0 && s_Options.m_Globe != "menu") return Usage("--globe-at goes with --globe menu");
  if (!s_Options.m_GlobeEvents.empty() && s_Options.m_Globe != "menu")
    return Usage("--globe-events goes with --globe menu");
  if (!s_Options.m_GlobeReturn.empty() && s_Options.m_Globe != "quiz")
    return Usage("--globe-return goes with --globe quiz");
  if ((!s_Options.m_Keep.empty() || !s_Options.m_Offer.empty()) && s_Options.m_Gallery < 0)
    return Usage("--keep and --offer go with --gallery");
  if (s_Options.m_Attempted >= 0 && s_Options.m_Episode < 0) return Usage("--attempted goes with --episode");
  if ((s_Options.m_Gallery >= 0) + !s_Options.m_Screen.empty() + (s_Options.m_Quest >= 0) +
          (s_Options.m_Episode >= 0) + (s_Options.m_FactSheet >= 0) !=
      1)
    return Usage("name one of --screen, --widgets, --globe, --quest, --episode, --fact-sheet and --gallery");
  if (s_Options.m_bQuestion && s_Options.m_Screen != "quiz_standard")
    return Usage("--question fills the screen quiz_standard");
  if (s_Options.m_Frames < 0) return Usage("--frames takes 0 or more");
  if (s_Options.m_Script.empty() && std::getenv("ORBIAN_INPUT_SCRIPT")) {
    s_Options.m_Script = std::getenv("ORBIAN_INPUT_SCRIPT");
    unsetenv("ORBIAN_INPUT_SCRIPT");
  }
  if (const char* pFrames = std::getenv("ORBIAN_FRAMES")) {
    if (s_Options.m_Frames == 0 && !DemoGame_ReadNumber(pFrames, s_Options.m_Frames)) return Usage("ORBIAN_FRAMES takes a number");
    unsetenv("ORBIAN_FRAMES");
  }
  QFDebug_SetReportHook(ReportToStandardError);
  QFDebug_SetPrintHook(PrintAnswerLines);
  DemoGame_Run(Program, ORBIAN_DEMO_DISC, s_pProgram, {qfmainpreinit, FrontendGame});
}
