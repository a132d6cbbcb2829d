// Team select over the real menu library and input: its screen read from a
// small description (the fourth frog's anchor left out), controllers
// injected on channels 0-3 bound to menu users 0-3, and the game session.
// No frog model is loaded here, so the frogs are made but never ready: the
// screen's record of the state each frog was given stands for them.
#include <string>

#include "Mascot/Mascot.h"
#include "Platform/KPAD.h"
#include "Screen/BackgroundLoads.h"
#include "Screen/HubScreenFixture.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenTeamSelect.h"
#include "Zantic/ZanticAnimControl.h"
#include "Session/GameSession.h"
#include "Support/Fakes/FakeScreenNeighbours.h"
#include "Support/InputFixture.h"

namespace {

typedef tScreenTeamSelect tTS;

// SelectParam is the team number given to the select function: 0 for no team, 1 to 4 for red,
// blue, yellow and green. The badteam control asks for 7, outside that range, on purpose. The
// tests find controls by these ids through Ctrl, so an id changed here has to change there too.
const char* const kTeams =
    "<basectrl Id='croot' Style='s'>"
    "<basectrl Id='noteam' Style='s' Pos='0,0' SelectFn='//func/SelectTeam' SelectParam='0'/>"
    "<basectrl Id='redteam' Style='s' Pos='0,100' SelectFn='//func/SelectTeam' SelectParam='1'/>"
    "<basectrl Id='blueteam' Style='s' Pos='0,200' SelectFn='//func/SelectTeam' SelectParam='2'/>"
    "<basectrl Id='yellowteam' Style='s' Pos='0,300' SelectFn='//func/SelectTeam' SelectParam='3'/>"
    "<basectrl Id='greenteam' Style='s' Pos='0,400' SelectFn='//func/SelectTeam' SelectParam='4'/>"
    "<basectrl Id='badteam' Style='s' Pos='0,500' SelectFn='//func/SelectTeam' SelectParam='7'/>"
    "<basectrl Id='controller1' Style='s' Pos='100,0'/>"
    "<basectrl Id='controller2' Style='s' Pos='200,0'/>"
    "<basectrl Id='controller3' Style='s' Pos='300,0'/>"
    "<basectrl Id='controller4' Style='s' Pos='400,0'/>"
    "<control3 Id='mascot1' Style='s'/>"
    "<control3 Id='mascot2' Style='s'/>"
    "<control3 Id='mascot3' Style='s'/>"
    "<basectrl Id='start' Style='s' SelectFn='//func/StartGame'/>"
    "</basectrl>";

class ScreenTeamSelect : public HubScreenFixture {
 protected:
  // The order counts: the channels are connected before the first poll, the pre-load stage comes
  // before the description is read and the post-load stage after it, and the users are bound
  // before team select is entered, because entry puts them in the no-team row.
  void SetUp() override {
    HubScreenFixture::SetUp();
    m_pInput = new InputFixture();
    m_pInput->ConnectAll();
    tTS::InitialisePreLoad();
    m_pBefore = MakeScreen("quiz_length");
    m_pTeams = ReadScreen("teamselect", kTeams);
    tTS::InitialisePostLoad();
    tTS::SetAssetsLoaded(true);
    tTS::SetNextScreen(tTS::QuizScreen);
    tGameSession::Get()->SetGameMode(tGameSession::Menus);
    // User n drives controller n, which lets the tests use one number for the port, the user and
    // the player record.
    for (int32_t User = 0; User < 4; ++User) tMenuLib::Get()->SetCurrentUser(User, User);
    // This screen lies under team select in the history, so that Prev in Reenter, TearDown and the
    // last test has a screen to go back to and team select is really left.
    tMLHistory::GoTo(m_pBefore, 0, nullptr, true);
    tMLHistory::GoTo(m_pTeams, 0, nullptr, true);
    Frame();
    m_pDS = tTS::GetDataSource();
  }
  void TearDown() override {
    // The post-load's load of the frogs' animations runs on the loading
    // thread where an earlier suite has started a loading manager: it ends
    // with the test, so that its reports stay the test's.
    BackgroundLoads_Finish();
    // -1 takes away a pad type forced by a test; left in place it would make that port a
    // big-button pad for the next test.
    for (int32_t Port = 0; Port < 4; ++Port) tTS::SetPortTypeForTest(Port, -1);
    tMLHistory::Prev(false, 1);
    for (int32_t User = 0; User < 4; ++User) tMenuLib::Get()->SetCurrentUser(User, -1);
    // Leaving team select switches pausing on, as AFaultyTeamParameterChangesNothing checks, so
    // the flag is cleared after Prev and not before.
    tScreenGameOptions::m_bEnablePause = false;
    delete m_pInput;
    HubScreenFixture::TearDown();
  }

  // Find hands back a counted reference, which is dropped at once: the pointer returned is
  // borrowed and lasts only while the screen keeps the control. An unknown name gives null.
  tMLBaseControl* Ctrl(const char* pName) {
    tMLBaseControl* p = tMLBaseControl::Find((std::string("//menulib/main/teamselect/") + pName).c_str(), false);
    if (p) p->DecRef();
    return p;
  }
  // Menu user User's pointer rests on a team control.
  void Point(int32_t User, const char* pTeam) { tTS::SelectTeamFn(Ctrl(pTeam), nullptr, ACTION_GAINEDFOCUS, User, nullptr); }
  // Polling comes first so that Update sees this frame's connections. A team number changes
  // already in Point and can be read without a frame; the tests read the hover mask, the frogs'
  // states and ID_SVIS after one.
  void Frame() {
    m_pInput->Poll();
    tTS::Update(m_pTeams, 0, nullptr, nullptr, nullptr);
  }
  // Reads the team the screen shows. The player record's m_TeamNumber is kept apart from it: after
  // a disconnection this gives 0 while the record still has its team.
  int32_t Team(int32_t Port) { return Int(m_pDS, tTS::TeamID(Port)); }
  // Team select opened again (after the test changed what entry reads).
  void Reenter() {
    tMLHistory::Prev(false, 1);
    tMLHistory::GoTo(m_pTeams, 0, nullptr, true);
    Frame();
  }

  InputFixture* m_pInput = nullptr;
  tMLScreen* m_pBefore = nullptr;
  tMLScreen* m_pTeams = nullptr;
  tMLDS* m_pDS = nullptr;
};

TEST_F(ScreenTeamSelect, EnteringResetsTheControllersAndTheLastTeamPointedAtHolds) {
  EXPECT_FALSE(tScreenGameOptions::m_bEnablePause);
  for (int32_t Port = 0; Port < 4; ++Port) {
    EXPECT_TRUE(tTS::GetPlayer(Port).m_Connected) << Port;
    EXPECT_EQ(Int(m_pDS, tTS::DisabledID(Port)), 0) << Port;
    EXPECT_EQ(Team(Port), 0) << Port;
  }
  EXPECT_EQ(Str(m_pDS, tTS::ID_DOVR), tTS::ICON_PATH);
  EXPECT_EQ(Int(m_pDS, tTS::ID_SVIS), 0);
  EXPECT_FALSE(tTS::IsOnePlayerInATeam());

  Point(0, "redteam");
  Frame();
  // Red is team 1 but bit 0 of the mask and frog 0: both count the teams from 0 and have no place
  // for the no-team row.
  EXPECT_EQ(tTS::GetTeamHoverMask(), 1u << 0);
  EXPECT_EQ(tTS::GetMascotState(0), tMascot::TEAM_SELECT_HOVER_STATE);
  Point(0, "blueteam");
  Frame();
  EXPECT_EQ(Team(0), 2);
  EXPECT_EQ(tTS::GetPlayer(0).m_TeamNumber, 2);
  EXPECT_EQ(tTS::GetPlayer(0).m_UserIndex, 0);
  EXPECT_EQ(tTS::GetTeamHoverMask(), 1u << 1) << "controller 0's bit of the blue team";
  EXPECT_EQ(tTS::GetMascotState(0), tMascot::TEAM_SELECT_IDLE_STATE);
  EXPECT_EQ(tTS::GetMascotState(1), tMascot::TEAM_SELECT_HOVER_STATE);
  EXPECT_EQ(m_pTeams->GetHighlighted(0), Ctrl("blueteam"));
  EXPECT_EQ(Int(m_pDS, tTS::ID_SVIS), 1) << "a controller is in a team";
  EXPECT_TRUE(tTS::IsOnePlayerInATeam());
  // The fourth frog's anchor is missing: reported once, the frog not placed.
  EXPECT_EQ(m_Asserts.CountContaining("FROG CONTROL NOT FOUND"), ORBIAN_RELEASE_BUILD ? 0 : 1);
}

// On entry every menu user joins the no-team row: the controller's record
// names the user driving it (a reset of that controller then finds the
// user) and the team is 0, whatever was pointed at on the last visit.
TEST_F(ScreenTeamSelect, OnEntryEveryMenuUserJoinsTheNoTeamRow) {
  Point(0, "blueteam");
  Point(1, "redteam");
  Reenter();
  for (int32_t User = 0; User < 4; ++User) {
    EXPECT_EQ(tTS::GetPlayer(User).m_UserIndex, User) << User;
    EXPECT_EQ(tTS::GetPlayer(User).m_TeamNumber, 0) << User;
    EXPECT_EQ(Team(User), 0) << User;
  }
  EXPECT_FALSE(tTS::IsOnePlayerInATeam());
}

TEST_F(ScreenTeamSelect, TwoControllersInATeamHoverTogetherAndOneLeavingCroaks) {
  Point(0, "blueteam");
  Point(2, "blueteam");
  Frame();
  EXPECT_EQ(tTS::GetMascotState(1), tMascot::TEAM_SELECT_MULTI_HOVER_STATE);
  // The bit is 8 times the controller plus the team number less 1: blue is team 2, so controller 0
  // sets bit 1 and controller 2 sets bit 2 * 8 + 1 = 17.
  EXPECT_EQ(tTS::GetTeamHoverMask(), (1u << 1) | (1u << 17));
  const int32_t Croaks = tTS::GetCroaks();
  Point(2, "noteam");
  Frame();
  EXPECT_EQ(tTS::GetMascotState(1), tMascot::TEAM_SELECT_HOVER_STATE);
  EXPECT_EQ(tTS::GetCroaks(), Croaks + 1);
  // An unchanged frame changes nothing.
  Frame();
  EXPECT_EQ(tTS::GetCroaks(), Croaks + 1);
}

TEST_F(ScreenTeamSelect, StartingNeedsThePressingControllerInATeam) {
  Point(1, "redteam");
  Frame();
  // User 0 presses start while only user 1 is in a team. One controller in a team is enough to set
  // ID_SVIS, but not for another controller to start the game.
  tTS::StartGame(Ctrl("start"), nullptr, ACTION_MAINACTION, 0, nullptr);
  EXPECT_EQ(tGameSession::Get()->GetGameMode(), tGameSession::Menus) << "no session made";
  EXPECT_FALSE(tGameSession::Get()->IsParticipant(1));
}

TEST_F(ScreenTeamSelect, ForTheCardGameNothingStartsUntilItsAnimationsHaveLoaded) {
  MakeScreen("zantic");
  tTS::SetNextScreen(tTS::ZanticScreen);
  if (!tZanticAnimControl::GetZanticAnimControl()) tZanticAnimControl::CreateZanticAnimControl();
  tZanticAnimControl* pAnims = tZanticAnimControl::GetZanticAnimControl();
  // 0 stands for loading and 1 for loaded; -1 at the end lifts the forced value. It is set before
  // Reenter so that entry already finds the animations not loaded.
  pAnims->SetLoadCompleteForTest(0);
  Reenter();
  if (g_pLoadingManager) {
    EXPECT_TRUE(pAnims->m_pFileTextures && pAnims->m_pFileModels && pAnims->m_pFileMascotAnims)
        << "entry starts the second load";
  }
  Point(0, "redteam");
  Frame();
  EXPECT_EQ(Int(m_pDS, tTS::ID_SVIS), 0) << "a controller in a team, the animations loading";
  tTS::StartGame(Ctrl("start"), nullptr, ACTION_MAINACTION, 0, nullptr);
  EXPECT_EQ(tGameSession::Get()->GetGameMode(), tGameSession::Menus) << "no session made";
  EXPECT_EQ(tMenuLib::GetGoToScreen(), nullptr);
  pAnims->SetLoadCompleteForTest(1);
  Frame();
  EXPECT_EQ(Int(m_pDS, tTS::ID_SVIS), 1);
  tTS::StartGame(Ctrl("start"), nullptr, ACTION_MAINACTION, 0, nullptr);
  EXPECT_EQ(tGameSession::Get()->GetGameMode(), tGameSession::Zantic);
  ASSERT_NE(tMenuLib::GetGoToScreen(), nullptr);
  EXPECT_STREQ(tMenuLib::GetGoToScreen()->GetName(), "zantic");
  EXPECT_FALSE(tMenuLib::GetKeepCurScreenOpen());
  // StartGame leaves a request to go to the card game's screen; it is withdrawn so that no later
  // menu update acts on it.
  tMenuLib::m_pGoToScreen = nullptr;
  BackgroundLoads_Finish();
  pAnims->ReleaseAssets();
  pAnims->SetLoadCompleteForTest(-1);
}

TEST_F(ScreenTeamSelect, ABigButtonPadJoinsItsPortsTeamUntilItLeavesRedForNoTeam) {
  // A pad on port 0 shows the special icon from entry.
  tTS::SetPortTypeForTest(0, tQFInput::DOVRIN);
  Reenter();
  EXPECT_EQ(Str(m_pDS, tTS::ID_DOVR), tTS::SPECIAL_ICON_PATH);
  // A pad's own team is 4, 1, 2 and 3 for ports 0 to 3. From no team it joins that one, whatever
  // is pointed at. The exception goes by the team it was in, not the one pointed at: port 0
  // pointing at blue gets green, so no team and then yellow gives green again, while port 1
  // pointing at blue gets red, so no team and then blue gives 2. Port 0 must first move on to red
  // for the same effect.
  const struct {
    const char* m_pCase;
    int32_t m_Port;
    std::vector<const char*> m_Pointed;
    int32_t m_Team;
  } Cases[] = {
      {"port 0 from no team onto blue: green", 0, {"blueteam"}, 4},
      {"port 1 onto yellow: red", 1, {"yellowteam"}, 1},
      {"port 2 onto green: blue", 2, {"greenteam"}, 2},
      {"port 3 onto red: yellow", 3, {"redteam"}, 3},
      {"in a team it moves as pointed", 0, {"redteam", "blueteam"}, 2},
      {"back to no team, then its port's team again", 0, {"blueteam", "noteam", "yellowteam"}, 4},
      {"leaving red for no team lets it join the team pointed at", 1, {"blueteam", "noteam", "blueteam"}, 2},
      {"port 0 through red to no team, then the team pointed at", 0, {"blueteam", "redteam", "noteam", "yellowteam"}, 3},
  };
  for (const auto& rCase : Cases) {
    Reenter();
    tTS::SetPortTypeForTest(rCase.m_Port, tQFInput::DOVRIN);
    for (const char* pTeam : rCase.m_Pointed) Point(rCase.m_Port, pTeam);
    EXPECT_EQ(Team(rCase.m_Port), rCase.m_Team) << rCase.m_pCase;
    EXPECT_EQ(tTS::GetPlayer(rCase.m_Port).m_TeamNumber, rCase.m_Team) << rCase.m_pCase;
    tTS::SetPortTypeForTest(rCase.m_Port, -1);
  }
  // An ordinary controller joins the team pointed at.
  Reenter();
  Point(1, "yellowteam");
  EXPECT_EQ(Team(1), 3);
  tTS::SetPortTypeForTest(0, -1);
  Reenter();
  EXPECT_EQ(Str(m_pDS, tTS::ID_DOVR), tTS::ICON_PATH);
}

TEST_F(ScreenTeamSelect, ADisconnectedControllerShowsSoAndTakesNoPart) {
  Point(1, "redteam");
  Frame();
  // A silent channel counts as gone after a run of empty polls.
  HostKPADSetConnected(1, false);
  // The limit of 600 polls keeps a channel that never drops out from hanging the test; the
  // assertion after the loop then reports it.
  for (int32_t Poll = 0; Poll < 600 && m_pInput->User(1)->IsInputConnected(); ++Poll) m_pInput->Poll();
  ASSERT_FALSE(m_pInput->User(1)->IsInputConnected());
  Frame();
  EXPECT_FALSE(tTS::GetPlayer(1).m_Connected);
  EXPECT_EQ(Str(m_pDS, tTS::ProfileID(1)), "Disconnected");
  EXPECT_EQ(Int(m_pDS, tTS::DisabledID(1)), 1);
  EXPECT_EQ(Team(1), 0);
  EXPECT_EQ(Ctrl("controller2")->GetRelativeY(), 0);
  EXPECT_EQ(Int(m_pDS, tTS::ID_SVIS), 1) << "the record keeps its team";
  Point(0, "yellowteam");
  // Controller 1's record still says red, so a team number alone is not enough to take part: the
  // session also leaves out a controller that is not connected.
  tTS::CreateGameSession();
  EXPECT_FALSE(tGameSession::Get()->IsParticipant(1));
  EXPECT_TRUE(tGameSession::Get()->IsParticipant(0));
}

TEST_F(ScreenTeamSelect, TheSessionTakesTheControllersInTeamsAndLocksOutTheOthers) {
  Point(0, "redteam");
  Point(2, "blueteam");
  m_Asserts.Clear();
  tTS::CreateGameSession();
  tGameSession* pSession = tGameSession::Get();
  EXPECT_EQ(pSession->GetGameMode(), tGameSession::Quiz);
  EXPECT_TRUE(pSession->IsParticipant(0));
  EXPECT_TRUE(pSession->IsParticipant(2));
  EXPECT_FALSE(pSession->IsParticipant(1));
  // The session counts teams from 0: red, team 1 on the screen, is its team 0, and blue its team
  // 1.
  ASSERT_EQ(pSession->GetTeam(0)->GetCount(), 1);
  EXPECT_EQ(pSession->GetTeam(0)->GetMember(0)->m_QFInputUser, 0);
  ASSERT_EQ(pSession->GetTeam(1)->GetCount(), 1);
  EXPECT_EQ(pSession->GetTeam(1)->GetMember(0)->m_QFInputUser, 2);
  tMenuLib* pLib = tMenuLib::Get();
  // 0x5 is bits 0 and 2, the two users in teams. Users 1 and 3 are shut out through an allowed
  // mask of 0.
  EXPECT_EQ(pLib->GetInsertionUserMask(), 0x5u);
  EXPECT_EQ(pLib->GetAllowedUserMask(1), 0u);
  EXPECT_EQ(pLib->GetAllowedUserMask(3), 0u);
  EXPECT_NE(pLib->GetAllowedUserMask(0), 0u);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_EQ(m_Asserts.Printed(), "Team 0 - colour 00000000\n\tMember 0\nTeam 1 - colour 00000001\n\tMember 2\n");
#else
  EXPECT_EQ(m_Asserts.Printed(), "");
#endif
  tTS::SetNextScreen(tTS::ZanticScreen);
  tTS::CreateGameSession();
  EXPECT_EQ(pSession->GetGameMode(), tGameSession::Zantic);
}

TEST_F(ScreenTeamSelect, AFaultyTeamParameterChangesNothing) {
  Point(0, "redteam");
  Point(0, "badteam");
  // The same refusal without the menu in between: 7 lies above the teams and -1 below the no-team
  // row, and red, chosen first, stays.
  tTS::SelectTeam(0, 7);
  tTS::SelectTeam(0, -1);
  EXPECT_EQ(Team(0), 1);
  EXPECT_EQ(tTS::GetPlayer(0).m_TeamNumber, 1);
  Frame();
  EXPECT_EQ(tTS::GetTeamHoverMask(), 1u);
  // Leaving with the unplaced frog runs clean.
  tMLHistory::Prev(false, 1);
  EXPECT_EQ(tTS::GetMascot(3), nullptr);
  EXPECT_TRUE(tScreenGameOptions::m_bEnablePause);
  // TearDown goes back one screen, so team select has to be open again by then.
  tMLHistory::GoTo(m_pTeams, 0, nullptr, true);
}

}  // namespace
