/*
 * Keeps track of who is playing and on which team. The session owns the participant slots, and a
 * team holds only pointers to them, so InitSession empties the slots and the teams together. Calls
 * have an order: SetGameMode wipes the session, AddParticipant then fills a slot, and that slot's
 * address goes to a team's AddMember. Later lookups walk the teams in index order and compare
 * input users through those pointers.
 */
#include "Session/GameSession.h"

#include <new>

#include "MenuLib/MenuLib.h"
#include "QFDebug/QFDebug.h"
#include "QFSys/QFSys.h"

namespace {
// One range check serves users, slots and teams alike, which holds only while MAX_PARTICIPANTS
// equals MAX_TEAMS.
bool IsIndex(int32_t Index) { return Index >= 0 && Index < tGameSession::MAX_TEAMS; }
}  // namespace

// ---------------------------------------------------------------------------
// Teams
// ---------------------------------------------------------------------------
int32_t tGameSessionTeam::tParticipant::ToMenuLibIndex() const {
  // An empty slot matches no menu user, bound or not.
  if (m_QFInputUser == -1) return -1;
  for (int32_t User = 0; User < tMenuLib::MAXUSERS; ++User)
    if (tMenuLib::GetCurrentUser(User) == m_QFInputUser) return User;
  return -1;
}

// The constructor relies on this to null the member pointers, which have no initialiser of their
// own. The team index is left alone.
void tGameSessionTeam::Clear() {
  for (const tParticipant*& rpMember : m_pMembers) rpMember = nullptr;
  m_Count = 0;
}

// Stores the pointer itself, so the participant must stay in place for as long as it is a member.
bool tGameSessionTeam::AddMember(const tParticipant* pParticipant) {
  if (!pParticipant) return false;
  for (const tParticipant*& rpMember : m_pMembers) {
    if (!rpMember) {
      rpMember = pParticipant;
      ++m_Count;
      return true;
    }
  }
  return false;
}

const tGameSessionTeam::tParticipant* tGameSessionTeam::GetMember(int32_t n) const {
  // The count drops only at filled slots, because && skips the decrement for a null one. With
  // slots {null, A, null, B} and n = 1, A lowers n to 0 and B is returned. A negative n never
  // meets 0 and ends in null.
  for (const tParticipant* pMember : m_pMembers)
    if (pMember && n-- == 0) return pMember;
  return nullptr;
}

// ---------------------------------------------------------------------------
// The session
// ---------------------------------------------------------------------------
tGameSession* tGameSession::Get() {
  // Built on first use and never destroyed: screens and the quiz ask for it
  // for the whole run.
  alignas(tGameSession) static unsigned char s_Storage[sizeof(tGameSession)];
  static tGameSession* s_pSession = new (s_Storage) tGameSession();
  return s_pSession;
}

// Gives the teams their indices 0 to 3; until then each has the default 0.
tGameSession::tGameSession() { InitSession(); }

tGameSession::~tGameSession() {
  // A virtual call made in a destructor runs this class's own version, not an override.
  CloseGameSession();
  for (tGameSessionTeam& rTeam : m_Teams) rTeam.Clear();
}

// The mode and start time are not touched, so they outlast CloseGameSession.
void tGameSession::InitSession() {
  m_Started = false;
  for (tParticipant& r : m_Participants) {
    r.m_QFInputUser = -1;
    r.m_LeftGame = false;
  }
  for (tParticipant& r : m_ParticipantsLeft) r.m_QFInputUser = -1;
  // The left slots are emptied, so their count goes with them.
  m_NumParticipantsLeft = 0;
  for (int32_t i = 0; i < MAX_TEAMS; ++i) {
    m_Teams[i].Clear();
    m_Teams[i].SetIndex(i);
  }
}

void tGameSession::SetGameMode(tGameMode Mode) {
  // Comes first because it drops all participants and teams; users added before a mode change are
  // lost.
  InitSession();
  m_GameMode = Mode;
  m_StartTime = Mode == QuestMode || Mode == Quiz ? QFSys_GetTime() : 0;
}

// Takes the lowest empty slot: users 2 and then 0 get slots 0 and 1, and adding 2 again gives -1.
int32_t tGameSession::AddParticipant(int32_t User) {
  QFASSERT(IsIndex(User), "Invalid gamer index.");
  if (IsParticipant(User)) return -1;
  for (int32_t i = 0; i < MAX_PARTICIPANTS; ++i) {
    if (m_Participants[i].m_QFInputUser == -1) {
      m_Participants[i].m_QFInputUser = User;
      return i;
    }
  }
  return -1;
}

bool tGameSession::IsParticipant(int32_t User) const {
  QFASSERT(IsIndex(User), "Invalid gamer index.");
  for (const tParticipant& r : m_Participants)
    if (r.m_QFInputUser == User) return true;
  return false;
}

tGameSession::tParticipant* tGameSession::GetParticipant(int32_t Slot) {
  QFASSERT(IsIndex(Slot), "Invalid gamer index.");
  // Hands out the slot itself, not a copy, so a team member sees later changes to it.
  return IsIndex(Slot) ? &m_Participants[Slot] : nullptr;
}

tGameSession::tParticipant* tGameSession::GetLeftParticipant(int32_t Slot) {
  QFASSERT(IsIndex(Slot), "Invalid gamer index.");
  return IsIndex(Slot) ? &m_ParticipantsLeft[Slot] : nullptr;
}

tGameSessionTeam* tGameSession::GetTeam(int32_t Index) {
  QFASSERT(IsIndex(Index), "Invalid team index.");
  return IsIndex(Index) ? &m_Teams[Index] : nullptr;
}

int32_t tGameSession::GetNumParticipatingTeams() const {
  int32_t Count = 0;
  for (const tGameSessionTeam& rTeam : m_Teams)
    if (rTeam.GetCount() > 0) ++Count;
  return Count;
}

tGameSessionTeam* tGameSession::GetParticipatingTeam(int32_t n) {
  QFASSERT(IsIndex(n), "Invalid team index.");
  int32_t Position = 0;
  for (tGameSessionTeam& rTeam : m_Teams) {
    if (rTeam.GetCount() == 0) continue;
    // Position advances only for teams with members. With teams 1 and 3 filled and n = 1, team 1
    // is position 0 and team 3 is returned; n = 2 runs out and reports.
    if (Position++ == n) return &rTeam;
  }
  QFFAIL("No participating team. Returning NULL.");
  return nullptr;
}

// GetMember cannot return null here, since m stays below the number of filled slots. *pMember is
// written only on a match, so it must not be read after a null result.
tGameSessionTeam* tGameSession::FindMember(int32_t User, int32_t* pMember) {
  for (tGameSessionTeam& rTeam : m_Teams) {
    for (int32_t m = 0; m < rTeam.GetCount(); ++m) {
      if (rTeam.GetMember(m)->m_QFInputUser == User) {
        *pMember = m;
        return &rTeam;
      }
    }
  }
  return nullptr;
}

tGameSessionTeam* tGameSession::GetTeamByQFInputIndex(int32_t User) {
  QFASSERT(IsIndex(User), "Invalid gamer index.");
  int32_t Member;
  return FindMember(User, &Member);
}

void* tGameSession::GetParticipatingGamer(int32_t, int32_t) const { return nullptr; }

void* tGameSession::GetParticipatingGamerByQFInputIndex(int32_t User) {
  int32_t Member;
  const tGameSessionTeam* pTeam = FindMember(User, &Member);
  return pTeam ? GetParticipatingGamer(pTeam->GetIndex(), Member) : nullptr;
}

void tGameSession::CloseGameSession() {
  if (m_pSession) {
    m_pSession = nullptr;
    m_Started = false;
  }
  // Runs whether or not a session was held, so closing always empties the slots and teams.
  InitSession();
}
