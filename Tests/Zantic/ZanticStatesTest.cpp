// The card game's state machine with the real main frog on the sample
// disc's frog and card-game graph, the recording table and screen, frames
// of 20 ms on the fake clock.
#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "LoadingManager/LoadingManager.h"
#include "Mascot/Mascot.h"
#include "Mascot/MascotStates.h"
#include "MenuLib/MenuLib.h"
#include "QFAnimBlender/QFStateGraph.h"
#include "QFAnim/QFAnim.h"
#include "QFAnimBlender/QFAnimBlender.h"
#include "QFMaths/QFTrig.h"
#include "Platform/DVD.h"
#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetPool.h"
#include "QFInput/QFInput.h"
#include "QFScreen/QFScreen.h"
#include "Support/WaitFor.h"
#include "TestPaths.h"
#include "Util/Units.h"
#include "XQMem/XQMem.h"
#include "ZanticFixture.h"
#include "Zantic/ZanticStates.h"

namespace {

class ZanticStates : public ZanticTest {
 protected:
  // The suite's last step: the frog and the graph's load are let go before
  // the loading manager stops (the main frog is not used after this).
  static void TearDownTestSuite() {
    if (s_pGraphLoad) s_pGraphLoad->DecRef();
    s_pGraphLoad = nullptr;
    if (s_bFrogLoaded) QFDelete(tMascot::GetMascot());
    if (g_pLoadingManager) tLoadingManager::Shutdown();
  }

  void SetUp() override {
    ZanticTest::SetUp();
    HostDVDSetFolders(ORBIAN_TEST_BINARY_DIR "/disc", m_Out.Path() + "/out");
    m_KeepFPS = FPS;
    m_KeepFrameTime = g_fFrameTime;
    FPS = 50.0f;
    g_fFrameTime = 20.0f;
    QFAnim_Initialise();
    QFAnimBlender_Initialise();
    // The start-up's trigonometry tables (the frog's integer Euler turns read them).
    if (!gQFTrig.pSinTable) QFTrig_Initialise();
    if (!g_pLoadingManager) {
      tLoadingManager::Init();
      g_pLoadingManager->Initialise(true);
    }
    ASSERT_TRUE(LoadFrog()) << "build the sample disc first\n" << m_Asserts.Describe();
    ZanticRecord_SetAnimUpdates(3);
    MakeTeams(2);
    LoadCards(ZanticContent(ZanticRisingCards(6)));
  }
  void TearDown() override {
    States()->Release();
    FPS = m_KeepFPS;
    g_fFrameTime = m_KeepFrameTime;
    ZanticTest::TearDown();
  }

  static tZanticStates* States() { return tZanticStates::Instance(); }
  static tMascot* Frog() { return tMascot::GetMascot(); }

  // The main frog and the card-game graph, loaded once for the suite.
  static bool LoadFrog() {
    if (s_bFrogLoaded) return true;
    tMascot* pFrog = Frog();
    pFrog->LoadAssets();
    tQFAssetGroup* pKeep = tQFAssetPool::GetCurrentGroup();
    tQFAssetGroup* pGroup = tQFAssetPool::CreateGroup("//zantic", false);
    if (pKeep) tQFAssetPool::SetGroup(pKeep);
    tLMFile* pGraph = g_pLoadingManager->LoadFile("activities/zantic/zantic_mascot_anims", pGroup, nullptr, nullptr, nullptr);
    const bool bDone = WaitFor([&] {
      tQFAsset::FlushFinaliseList();
      g_pLoadingManager->Update();
      return pFrog->IsLoaded() && !pGraph->IsPending();
    });
    s_pGraphLoad = pGraph;
    s_bFrogLoaded = bDone && pFrog->IsLoaded() && pGraph->IsReady();
    // On the menus first, as the game's start-up leaves it (the menus' graph
    // is held from its first use on).
    pFrog->SetAnimationMode(tMascot::MODE_GLOBAL);
    return s_bFrogLoaded;
  }
  static inline bool s_bFrogLoaded = false;
  static inline tLMFile* s_pGraphLoad = nullptr;

  // One frame of the card-game screen: the loads, the frog, the states.
  void Frame() {
    m_Clock.AdvanceMilliseconds(20);
    tQFAsset::FlushFinaliseList();
    g_pLoadingManager->Update();
    Frog()->UpdateAnimation(nullptr);
    Frog()->Update();
    States()->Update(m_bPaused);
    for (int32_t User = 0; User < 4; ++User) tMenuLib::Get()->SetReleasedButtons(User, 0);
    ++m_Frame;
    tState<tZanticStates>* pState = States()->GetFSM()->CurrentState();
    if (pState != m_pLast) {
      m_Transcript << m_Frame << ": " << pState->Descrip() << "\n";
      m_pLast = pState;
      m_Since = m_Frame;
    }
  }

  std::string State() const { return States()->GetFSM()->CurrentState()->Descrip(); }

  // Frames until the machine stands in the state (false after Limit frames),
  // the human decks choosing and pressing A as players would.
  bool RunUntil(const char* pDescrip, int32_t Limit = 20000) {
    for (int32_t n = 0; n < Limit; ++n) {
      if (State() == pDescrip) return true;
      Play();
      Frame();
      if (m_Frame - m_Since > 3000) {
        ADD_FAILURE() << "3,000 frames in \"" << State() << "\"";
        return false;
      }
    }
    return State() == pDescrip;
  }

  // What the players do this frame: A on the instructions and the results,
  // and now and then a choice by one of their menu users.
  void Play() {
    tZanticMgr* pMgr = Mgr();
    const std::string Now = State();
    if (Now == "Display instructions on screen") tMenuLib::Get()->SetReleasedButtons(0, tQFInput::ACTION_BUTTON1);
    if (m_Choices() % 8 != 0) return;
    const int32_t User = static_cast<int32_t>(m_Choices() % 4);
    if (pMgr->CanCallerSelect() && pMgr->IsPlayerInControl(User) && !pMgr->HasPlayerMadeSelection(User))
      pMgr->SetStatPlayerSelection(User, static_cast<int32_t>(m_Choices() % 4));
    if (pMgr->CanPlayerSelect() && !pMgr->IsPlayerInControl(User) && !pMgr->HasPlayerMadeSelection(User)) {
      if (m_Choices() % 2) {
        pMgr->SetCardPlayerSelection(User, m_Choices() % 2 ? 0 : 3);
      } else {
        pMgr->SetCardPlayerSelection(User, static_cast<int32_t>(m_Choices() % pMgr->GetNumCardsOnView()), true);
      }
    }
  }

  void Start() {
    States()->Initialise();
    // The picture package's load ends on the loading thread: waited for
    // here, so the frames that follow do not depend on its timing.
    EXPECT_TRUE(WaitFor([] {
      tQFAsset::FlushFinaliseList();
      g_pLoadingManager->Update();
      return Mgr()->IsFileLoaded();
    }));
    m_pLast = States()->GetFSM()->CurrentState();
    m_Transcript.str("");
    m_Transcript << m_Frame << ": " << m_pLast->Descrip() << "\n";
  }

  float m_KeepFPS = 60.0f, m_KeepFrameTime = 0.0f;
  bool m_bPaused = false;
  int32_t m_Frame = 0, m_Since = 0;
  tState<tZanticStates>* m_pLast = nullptr;
  std::ostringstream m_Transcript;
  std::mt19937 m_Choices{7};
};

TEST_F(ZanticStates, TheIntroductionWaitsForTheButton) {
  Start();
  EXPECT_EQ(ZanticRecord_State().m_AnimCalls[0], "Initialise 0");
  ASSERT_TRUE(RunUntil("Display instructions on screen"));
  // Nothing advances while the pause menu is open, the pause included.
  m_bPaused = true;
  const int32_t Updates = ZanticRecord_State().m_Updates;
  for (int32_t n = 0; n < 100; ++n) {
    tMenuLib::Get()->SetReleasedButtons(0, tQFInput::ACTION_BUTTON1);
    Frame();
  }
  EXPECT_EQ(State(), "Display instructions on screen");
  EXPECT_EQ(ZanticRecord_State().m_Updates, Updates);
  m_bPaused = false;
  s_Sounds.clear();
  tMenuLib::Get()->SetReleasedButtons(0, tQFInput::ACTION_BUTTON1);
  Frame();
  EXPECT_EQ(State(), "Pause before next state");
  EXPECT_EQ(s_Sounds, (std::vector<std::string>{"UI_GENERIC_PRESSED_1#", "UI_GENERIC_RELEASED_1#"}));
  ASSERT_TRUE(RunUntil("Randomly select tha caller"));
}

TEST_F(ZanticStates, AComputerCallerPicksAtOnce) {
  MakeTeams(1);
  // The roulette's caller: the computer.
  Start();
  ASSERT_TRUE(RunUntil("Randomly select tha caller"));
  Mgr()->m_ePlayerInControl = tZanticMgr::ZANTIC_TWO_PLAYERS;
  s_Sounds.clear();
  ASSERT_TRUE(RunUntil("Start the first round", 50000));
  // The release build shuffles the cards out at the first round too.
  const bool bShuffled = std::find(s_Sounds.begin(), s_Sounds.end(), "UI_GAMES_ZANTIC_CARDS_SHUFFLE_OUT#") != s_Sounds.end();
  EXPECT_EQ(bShuffled, static_cast<bool>(ORBIAN_RELEASE_BUILD));
  ASSERT_TRUE(RunUntil("Select stat"));
  // Its first frame there already chose.
  Frame();
  EXPECT_NE(Mgr()->GetPlayerSelection(tZanticMgr::ZANTIC_TWO_PLAYERS), 4);
  EXPECT_EQ(State(), "Pause before next state");
  // 1,000 ms later the others choose.
  for (int32_t n = 0; n < 49; ++n) Frame();
  EXPECT_EQ(State(), "Pause before next state");
  Frame();
  EXPECT_EQ(State(), "Select card");
}

TEST_F(ZanticStates, ReleaseInAnyStateThenANewGame) {
  for (const char* pState : {"Drop the boxes into the scene", "Randomly select tha caller", "Start the first round",
                             "Select stat", "Compare cards", "Distribute cards"}) {
    SCOPED_TRACE(pState);
    MakeTeams(2);
    Start();
    ASSERT_TRUE(RunUntil(pState, 100000));
    States()->Release();
    EXPECT_FALSE(Mgr()->IsGameRunning());
    MakeTeams(2);
    Start();
    EXPECT_EQ(State(), "Start a new game");
    EXPECT_TRUE(Mgr()->IsGameRunning());
    States()->Release();
  }
}

TEST_F(ZanticStates, AGameWithoutTeamsGoesToTheResults) {
  tGameSession::Get()->CloseGameSession();
  Start();
  ASSERT_TRUE(RunUntil("Display results screen"));
  EXPECT_EQ(m_Transcript.str().find("Randomly select"), std::string::npos) << m_Transcript.str();
  ASSERT_TRUE(RunUntil("Game over"));
}

TEST_F(ZanticStates, TheSeriesCardPicturesAreInByTheFirstRound) {
  Start();
  ASSERT_TRUE(RunUntil("Start the first round", 50000)) << m_Transcript.str();
  EXPECT_TRUE(Mgr()->AreImagesLoaded());
}

TEST_F(ZanticStates, ADrawKeepsTheCallerAndTheFrogAtTheBack) {
  // Every card alike: every round is drawn, and the pile grows.
  std::vector<ZanticCardRow> Cards(6, ZanticCardRow{{5, 5, 5, 5}, -1});
  LoadCards(ZanticContent(Cards));
  Start();
  ASSERT_TRUE(RunUntil("Start the first round", 50000));
  const int32_t Caller = Mgr()->GetPlayerInControl();
  ASSERT_TRUE(RunUntil("Select card or stat", 50000));
  EXPECT_EQ(Mgr()->GetPlayerInControl(), Caller);
  EXPECT_EQ(ZanticPile(), 2u);
  EXPECT_EQ(Mgr()->GetMascotPos(), tZanticMgr::MASCOT_POS_TOP);
  // Three drawn rounds empty both decks: the deck shown out last wins.
  ASSERT_TRUE(RunUntil("Game over", 50000)) << m_Transcript.str();
  EXPECT_EQ(Mgr()->GetPlacing(Mgr()->GetDeckNum(static_cast<tZanticAnimControl::tDeckType>(Mgr()->GetGameWinner()))),
            1);
}

TEST_F(ZanticStates, TheLastRoundShowsItsEliminationsOnlyWhenTheCallerWins) {
  for (const bool bCallerWins : {false, true}) {
    SCOPED_TRACE(bCallerWins ? "the caller wins" : "the other deck wins");
    MakeTeams(2);
    Start();
    ASSERT_TRUE(RunUntil("Announce who the caller is", 50000));
    // Deck 1 calls; one card each, the winner's the strongest.
    Mgr()->m_ePlayerInControl = tZanticMgr::ZANTIC_TWO_PLAYERS;
    SetDeck(0, {bCallerWins ? 0 : 5});
    SetDeck(1, {bCallerWins ? 5 : 0});
    ASSERT_TRUE(RunUntil("Game over", 50000)) << m_Transcript.str();
    const std::string Transcript = m_Transcript.str();
    const size_t Eliminate = Transcript.find("Mascot Reaction to player elimination");
    EXPECT_EQ(Eliminate != std::string::npos, bCallerWins) << Transcript;
    EXPECT_EQ(Transcript.find("Swapping the old mascot") != std::string::npos, !bCallerWins) << Transcript;
    if (bCallerWins) {
      EXPECT_LT(Eliminate, Transcript.find("Clean up before Game over")) << Transcript;
    }
    EXPECT_EQ(Mgr()->GetPlacing(bCallerWins ? 1 : 0), 1);
    EXPECT_EQ(Mgr()->GetPlacing(bCallerWins ? 0 : 1), 2);
    States()->Release();
  }
}

TEST_F(ZanticStates, ACardRevealedAgainIsComparedWithoutAPause) {
  // Deck 0 calls with 5s, ties deck 1's 5s and loses to deck 2's 9s; then
  // decks 1 and 2, both shown already, meet again.
  std::vector<ZanticCardRow> Cards(4, ZanticCardRow{{5, 5, 5, 5}, -1});
  Cards.resize(6, ZanticCardRow{{9, 9, 9, 9}, -1});
  LoadCards(ZanticContent(Cards));
  MakeTeams(3);
  Start();
  ASSERT_TRUE(RunUntil("Announce who the caller is", 50000));
  Mgr()->m_ePlayerInControl = tZanticMgr::ZANTIC_ONE_PLAYER;
  SetDeck(0, {0, 1});
  SetDeck(1, {2, 3});
  SetDeck(2, {4, 5});
  ASSERT_TRUE(RunUntil("Mascot Reaction to win,lose or draw", 50000));
  ASSERT_EQ(Mgr()->GetNumPasses(), 3);
  // The line before each "Display the stats": a pause for a new card, none
  // for the third pass.
  std::vector<std::string> Lines;
  std::istringstream In(m_Transcript.str());
  for (std::string Line; std::getline(In, Line);) Lines.push_back(Line.substr(Line.find(' ') + 1));
  std::vector<std::string> Before;
  for (size_t i = 1; i < Lines.size(); ++i)
    if (Lines[i] == "Display the stats to be compared") Before.push_back(Lines[i - 1]);
  EXPECT_EQ(Before, (std::vector<std::string>{"Pause before next state", "Pause before next state", "Compare cards"}))
      << m_Transcript.str();
}

TEST_F(ZanticStates, WholeGamesReachTheirEnd) {
#if defined(ORBIAN_ASAN) && ORBIAN_ASAN
  constexpr uint32_t GAMES = 3;
#else
  constexpr uint32_t GAMES = 12;
#endif
  LoadCards(ZanticContent(ZanticRisingCards(12)));
  for (uint32_t Seed = 0; Seed < GAMES; ++Seed) {
    SCOPED_TRACE("seed " + std::to_string(Seed));
    MakeTeams(1 + static_cast<int32_t>(Seed % 4));
    Mgr()->SetGameLength(static_cast<tZanticMgr::tGameLength>(Seed % 2));
    QFAlgebra_SetRand(Seed);
    m_Choices.seed(Seed);
    const int32_t Used = tXQMem::UsedMem(XQMem_Heap(0), true) + tXQMem::UsedMem(XQMem_Heap(1), true);
    // The first game makes what stays for the next ones: the pictures' group
    // and the loading manager's cached record of the picture package.
    const bool bFirst = Seed == 0;
    Start();
    const int32_t First = m_Frame;
    ASSERT_TRUE(RunUntil("Game over", 200000)) << m_Transcript.str();
    EXPECT_LE(m_Frame - First, 200000);
    States()->Release();
    if (!bFirst) {
      EXPECT_EQ(tXQMem::UsedMem(XQMem_Heap(0), true) + tXQMem::UsedMem(XQMem_Heap(1), true), Used);
    }
  }
}

TEST_F(ZanticStates, TheTwoTeamTranscript) {
  QFAlgebra_SetRand(3);
  m_Choices.seed(3);
  Start();
  ASSERT_TRUE(RunUntil("Game over", 200000));
  const std::string Stored = std::string(ORBIAN_TEST_SOURCE_DIR "/Tests/Data/Zantic/states_2teams") +
                             (ORBIAN_RELEASE_BUILD ? "_release" : "") + ".txt";
  if (const char* pUpdate = std::getenv("ORBIAN_UPDATE_TRANSCRIPTS"); pUpdate && *pUpdate == '1') {
    std::ofstream(Stored) << m_Transcript.str();
  }
  std::ifstream In(Stored);
  std::stringstream Expected;
  Expected << In.rdbuf();
  EXPECT_EQ(m_Transcript.str(), Expected.str());
}

}  // namespace

namespace {

// The frog's slide into the upper card-game slot, asked for through the
// manager's test seam (nothing in the game asks for it).
class ZanticSlide : public ZanticStates {
 protected:
  static tMascotStates::tZanticState* Slide() { return tMascotStates::tZanticState::Instance(); }
  static bool SettledInIdle() {
    tQFStateGraph* pGraph = Frog()->GetStateGraph(tMascot::MODE_ZANTIC);
    return pGraph && pGraph->GetNumStatesInList() == 1 && Frog()->IsNode(pGraph, "idle");
  }
  void TearDown() override {
    Mgr()->SetPosCorrectionNeededForTest(false);
    Slide()->m_Blend = false;
    ZanticStates::TearDown();
  }
};

TEST_F(ZanticSlide, TheFrogSlidesIntoTheUpperSlotInTheReleaseBuildOnly) {
  Start();
  ASSERT_TRUE(RunUntil("Start the first round", 50000)) << m_Transcript.str();
  // The game waits; only the frog moves.
  m_bPaused = true;
  tMenuLib::Get()->m_TimeStepMS = 20.0f;
  ASSERT_EQ(Frog()->GetStateMachine()->CurrentState(), Slide());
  for (int32_t i = 0; i < 1000 && !SettledInIdle(); ++i) Frame();
  ASSERT_TRUE(SettledInIdle());
  // At the lower place the request waits.
  Mgr()->SetMascotPos(tZanticMgr::MASCOT_POS_BOTTOM);
  Mgr()->SetPosCorrectionNeededForTest(true);
  Frame();
  EXPECT_TRUE(Mgr()->IsPosCorrectionNeeded());
  EXPECT_FALSE(Slide()->m_Blend);
  Mgr()->SetMascotPos(tZanticMgr::MASCOT_POS_TOP);
  const qfvector Before = Frog()->GetDisplayFrame().m_Position;
  Frame();
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_TRUE(Mgr()->IsPosCorrectionNeeded()) << "the development build never slides";
    EXPECT_FALSE(Slide()->m_Blend);
    return;
  }
  EXPECT_FALSE(Mgr()->IsPosCorrectionNeeded());
  EXPECT_TRUE(Slide()->m_Blend);
  int32_t Frames = 1;
  for (; Frames < 400 && Slide()->m_Blend; ++Frames) Frame();
  EXPECT_FALSE(Slide()->m_Blend);
  EXPECT_GE(Frames, 4000 / 20);
  const qfvector After = Frog()->GetDisplayFrame().m_Position;
  EXPECT_EQ(After.Y, tMascotStates::tZanticState::UPPER_SLOT_Y);
  EXPECT_EQ(After.X, Before.X);
  EXPECT_EQ(After.Z, Before.Z);
  // A slide still running when the game is left ends with it.
  Mgr()->SetPosCorrectionNeededForTest(true);
  Frog()->SetPosition(tMascot::GetZanticMascotPosition(tZanticMgr::MASCOT_POS_BOTTOM));
  Frame();
  ASSERT_TRUE(Slide()->m_Blend);
  States()->Release();
  Frog()->GetStateMachine()->ChangeState(Slide());
  EXPECT_FALSE(Slide()->m_Blend);
}

}  // namespace
