// The game session: participants, teams, participating positions, the
// input-user and menu-user lookups and the indices outside 0 to 3.
#include <gtest/gtest.h>

#include "Platform/OS.h"
#include "QFSys/QFSys.h"
#include "Session/GameSession.h"
#include "Support/AssertRecorder.h"
#include "Support/FakeClock.h"
#include "MenuLib/MenuLib.h"

namespace {

// Drives the game session through joining, mode changes, lookups and out-of-range indices. Join
// takes a slot for an input user and puts that slot's participant in a team; the tests then read
// the result back through teams, positions and user lookups. Menu users live in the shared menu
// library, so they are reset before and after each test, while the session member is new for each
// one. The recorder tells a quiet nullptr from a reported one. The last test works on the shared
// instance instead.
class GameSession : public ::testing::Test {
 protected:
  void SetUp() override { tMenuLib::Get()->ResetUsers(); }
  void TearDown() override { tMenuLib::Get()->ResetUsers(); }

  // Input user User joins team Team, as the team-selection screen does it.
  void Join(int32_t User, int32_t Team) {
    // The slot follows the order of joining, not the input user's number: the first to join gets
    // slot 0. A failed assertion here leaves only Join, and the calling test runs on.
    const int32_t Slot = m_Session.AddParticipant(User);
    ASSERT_GE(Slot, 0);
    ASSERT_TRUE(m_Session.GetTeam(Team)->AddMember(m_Session.GetParticipant(Slot)));
  }

  // Declared before the session, so it is built first and destroyed last, and exists throughout
  // the session's life.
  AssertRecorder m_Asserts;
  tGameSession m_Session;
};

TEST_F(GameSession, ParticipatingTeamsKeepTheirColours) {
  m_Session.SetGameMode(tGameSession::Quiz);
  Join(0, 1);
  Join(2, 3);
  Join(3, 1);
  // Users 0 and 3 share team 1 and user 2 is alone in team 3, so three joins make two
  // participating teams.
  EXPECT_EQ(m_Session.GetNumParticipatingTeams(), 2);
  tGameSessionTeam* pFirst = m_Session.GetParticipatingTeam(0);
  tGameSessionTeam* pSecond = m_Session.GetParticipatingTeam(1);
  ASSERT_NE(pFirst, nullptr);
  ASSERT_NE(pSecond, nullptr);
  // Positions skip teams without members: position 0 is team 1 and position 1 is team 3. Index and
  // colour stay those of the team's own place in the table.
  EXPECT_EQ(pFirst->GetIndex(), 1);
  EXPECT_EQ(pFirst->GetColour(), tGameSessionTeam::Blue);
  EXPECT_EQ(pFirst->GetCount(), 2);
  EXPECT_EQ(pFirst->GetMember(1)->m_QFInputUser, 3);
  EXPECT_EQ(pFirst->GetMember(2), nullptr);
  EXPECT_EQ(pSecond->GetIndex(), 3);
  EXPECT_EQ(pSecond->GetColour(), tGameSessionTeam::Green);
  // Checked before the next lookup, which adds a report when asserts are on. Asking for member 2
  // of a team of two is therefore quiet.
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();

  EXPECT_EQ(m_Session.GetParticipatingTeam(2), nullptr);
  EXPECT_TRUE(!kAssertsOn || m_Asserts.Contains("No participating team. Returning NULL.")) << m_Asserts.Describe();
}

TEST_F(GameSession, ParticipantsAndMembers) {
  EXPECT_EQ(m_Session.AddParticipant(2), 0);
  EXPECT_EQ(m_Session.AddParticipant(2), -1);
  EXPECT_TRUE(m_Session.IsParticipant(2));
  EXPECT_FALSE(m_Session.IsParticipant(1));
  // An empty slot is still a valid participant, marked by input user -1, not a null pointer.
  EXPECT_EQ(m_Session.GetParticipant(1)->m_QFInputUser, -1);
  EXPECT_EQ(m_Session.AddParticipant(0), 1);
  EXPECT_EQ(m_Session.AddParticipant(1), 2);
  EXPECT_EQ(m_Session.AddParticipant(3), 3);
  EXPECT_EQ(m_Session.AddParticipant(3), -1);

  tGameSessionTeam* pTeam = m_Session.GetTeam(0);
  for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(pTeam->AddMember(m_Session.GetParticipant(i)));
  EXPECT_FALSE(pTeam->AddMember(m_Session.GetParticipant(0)));
  EXPECT_FALSE(m_Session.GetTeam(1)->AddMember(nullptr));
  EXPECT_EQ(pTeam->GetCount(), 4);
}

TEST_F(GameSession, SetGameModeStartsAfresh) {
  // The clock starts above zero, so a recorded start time can be told from the 0 of the untimed
  // modes.
  FakeClock Clock(OSMillisecondsToTicks(5000));
  const struct {
    tGameSession::tGameMode m_Mode;
    bool m_bTimed;
  } Cases[] = {{tGameSession::Menus, false},    {tGameSession::QuestMode, true}, {tGameSession::Quiz, true},
               {tGameSession::Zantic, false},   {tGameSession::Jigsaw, false},   {tGameSession::Globe, false}};
  for (const auto& c : Cases) {
    // Each round needs something to clear. If the previous mode change had kept user 1,
    // AddParticipant would answer -1 and Join would fail.
    Join(1, 2);
    // Moving the clock every round exposes a stale start time: Quiz follows QuestMode and must
    // record a time 250 ms later.
    Clock.AdvanceMilliseconds(250);
    m_Session.SetGameMode(c.m_Mode);
    EXPECT_EQ(m_Session.GetGameMode(), c.m_Mode);
    EXPECT_FALSE(m_Session.IsParticipant(1)) << c.m_Mode;
    EXPECT_EQ(m_Session.GetNumParticipatingTeams(), 0) << c.m_Mode;
    EXPECT_EQ(m_Session.GetTeam(2)->GetIndex(), 2);
    EXPECT_EQ(m_Session.GetStartTime(), c.m_bTimed ? QFSys_GetTime() : 0u) << c.m_Mode;
  }
  EXPECT_NE(QFSys_GetTime(), 0u);
}

TEST_F(GameSession, LookupsByInputAndMenuUser) {
  Join(2, 0);
  Join(1, 3);
  EXPECT_EQ(m_Session.GetTeamByQFInputIndex(2), m_Session.GetTeam(0));
  EXPECT_EQ(m_Session.GetTeamByQFInputIndex(1), m_Session.GetTeam(3));
  EXPECT_EQ(m_Session.GetTeamByQFInputIndex(0), nullptr);
  // No online service: no gamer for anybody.
  EXPECT_EQ(m_Session.GetParticipatingGamerByQFInputIndex(2), nullptr);
  EXPECT_EQ(m_Session.GetSession(), nullptr);

  tMenuLib::Get()->SetCurrentUser(0, 1);
  tMenuLib::Get()->SetCurrentUser(3, 2);
  // Participant 0 is input user 2, who joined first and is bound to menu user 3. Participant 1 is
  // input user 1, bound to menu user 0.
  EXPECT_EQ(m_Session.GetParticipant(0)->ToMenuLibIndex(), 3);
  EXPECT_EQ(m_Session.GetParticipant(1)->ToMenuLibIndex(), 0);
  // Empty slots match nobody, not even the unbound menu users (-1).
  EXPECT_EQ(m_Session.GetParticipant(2)->ToMenuLibIndex(), -1);
  // Unbinding shows that the menu index is looked up at each call, not remembered from the first.
  tMenuLib::Get()->SetCurrentUser(3, -1);
  EXPECT_EQ(m_Session.GetParticipant(0)->ToMenuLibIndex(), -1);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(GameSession, IndicesOutsideTheTablesAnswerNull) {
  // The lookups run while this table is built, so all their reports are recorded before the loop
  // reads them.
  const struct {
    const char* m_pName;
    bool m_bNull;
    const char* m_pReport;
  } Cases[] = {
      {"GetTeam(4)", m_Session.GetTeam(4) == nullptr, "Invalid team index."},
      {"GetTeam(-1)", m_Session.GetTeam(-1) == nullptr, "Invalid team index."},
      {"GetParticipant(-1)", m_Session.GetParticipant(-1) == nullptr, "Invalid gamer index."},
      {"GetParticipant(4)", m_Session.GetParticipant(4) == nullptr, "Invalid gamer index."},
      {"GetLeftParticipant(4)", m_Session.GetLeftParticipant(4) == nullptr, "Invalid gamer index."},
  };
  for (const auto& c : Cases) {
    EXPECT_TRUE(c.m_bNull) << c.m_pName;
    EXPECT_TRUE(!kAssertsOn || m_Asserts.Contains(c.m_pReport)) << c.m_pName;
  }
  // Rows share their texts, so Contains cannot show that each one reported; the exact count of
  // five does.
  EXPECT_EQ(m_Asserts.Count(), kAssertsOn ? 5 : 0) << m_Asserts.Describe();
  EXPECT_EQ(m_Session.GetLeftParticipant(3)->m_QFInputUser, -1);
}

TEST_F(GameSession, TheSessionIsOne) {
  tGameSession* pSession = tGameSession::Get();
  ASSERT_NE(pSession, nullptr);
  EXPECT_EQ(pSession, tGameSession::Get());
  // Closed first, because the shared instance may still carry participants from earlier use.
  pSession->CloseGameSession();
  EXPECT_EQ(pSession->GetNumParticipatingTeams(), 0);
  EXPECT_FALSE(pSession->IsStarted());
}

}  // namespace
