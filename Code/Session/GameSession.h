// The game session: the mode being played, the console's input users taking
// part and the four teams they play in.
//
//   tGameSession* pSession = tGameSession::Get();
//   pSession->SetGameMode(tGameSession::Quiz);
//   const int32_t Slot = pSession->AddParticipant(2);             // input user 2
//   pSession->GetTeam(1)->AddMember(pSession->GetParticipant(Slot));
//   tGameSessionTeam* pFirst = pSession->GetParticipatingTeam(0);  // the blue team
//
// A team's index is also its colour.  Teams without members do not take part,
// and the participating ones keep their colours: participating position n is
// the n-th team with members in index order, not team n.  Indices outside 0
// to 3 are reported ("Invalid team index." or "Invalid gamer index."); the
// lookups that would index an array with them answer null.  Main thread only.
#pragma once

#include <cstdint>

class tGameSessionTeam {
 public:
  enum tTeamColour : int32_t { Red = 0, Blue = 1, Yellow = 2, Green = 3, tTeamColour_Max = 4 };
  static constexpr int32_t MAX_MEMBERS = 4;

  // One input user taking part.
  class tParticipant {
   public:
    // The menu user (0 to 3) whose input user is this participant's; -1 when
    // none is, or when the slot is empty.
    int32_t ToMenuLibIndex() const;

    int32_t m_QFInputUser = -1;  // the engine's input user, 0 to 3; -1: an empty slot
    bool m_LeftGame = false;
  };

  tGameSessionTeam() { Clear(); }
  ~tGameSessionTeam() { Clear(); }
  tGameSessionTeam(const tGameSessionTeam&) = delete;
  tGameSessionTeam& operator=(const tGameSessionTeam&) = delete;

  // No members.
  void Clear();
  // Fills the first empty member slot; false for null or a full team.
  bool AddMember(const tParticipant* pParticipant);
  // The n-th member present (slots need not be packed), or null.
  const tParticipant* GetMember(int32_t n) const;
  int32_t GetCount() const { return m_Count; }
  int32_t GetIndex() const { return m_TeamIndex; }
  void SetIndex(int32_t Index) { m_TeamIndex = Index; }
  tTeamColour GetColour() const { return static_cast<tTeamColour>(m_TeamIndex); }

 private:
  // Tests place members in chosen slots: nothing in the game empties a
  // slot, but every reader must take members as the n-th present.
  friend struct tGameSessionTeamTestAccess;

  const tParticipant* m_pMembers[MAX_MEMBERS];
  int32_t m_Count = 0;
  int32_t m_TeamIndex = 0;
};

class tGameSession {
 public:
  enum tGameMode : int32_t {
    Menus = 0,
    Idle = 1,
    Credits = 2,
    QuestMode = 3,
    Quiz = 4,
    Zantic = 5,
    Jigsaw = 6,
    Squares = 7,
    Sliders = 8,
    Gallery = 9,
    Leaderboards = 10,
    Globe = 11,
  };
  static constexpr int32_t MAX_PARTICIPANTS = 4;
  static constexpr int32_t MAX_TEAMS = 4;
  typedef tGameSessionTeam::tParticipant tParticipant;

  // The one session, built on first use.
  static tGameSession* Get();

  tGameSession();
  tGameSession(const tGameSession&) = delete;
  tGameSession& operator=(const tGameSession&) = delete;

  // Virtual operations, in their slot order.
  virtual ~tGameSession();
  // InitSession, then the mode; the start time is now for QuestMode and
  // Quiz, 0 for any other mode.
  virtual void SetGameMode(tGameMode Mode);
  // The slot (0 to 3) the user takes; -1 when the user already takes part or
  // every slot is taken.
  virtual int32_t AddParticipant(int32_t User);
  virtual tParticipant* GetParticipant(int32_t Slot);
  virtual tParticipant* GetLeftParticipant(int32_t Slot);
  // Forgets an engine session when one is held, then InitSession.
  virtual void CloseGameSession();

  // Not started, every slot empty, every team empty with its index 0 to 3.
  void InitSession();
  bool IsParticipant(int32_t User) const;
  tGameSessionTeam* GetTeam(int32_t Index);
  int32_t GetNumParticipatingTeams() const;
  // The n-th team with members, in index order; null when there are fewer.
  tGameSessionTeam* GetParticipatingTeam(int32_t n);
  // The first team, in index order, with a member of that input user.
  tGameSessionTeam* GetTeamByQFInputIndex(int32_t User);
  // The online service's gamer of a member: always null on this console,
  // which has no online service.
  void* GetParticipatingGamer(int32_t Team, int32_t Member) const;
  void* GetParticipatingGamerByQFInputIndex(int32_t User);
  // The engine's network session: never set on this console.
  void* GetSession() const { return m_pSession; }

  tGameMode GetGameMode() const { return m_GameMode; }
  bool IsStarted() const { return m_Started; }
  uint32_t GetStartTime() const { return m_StartTime; }

 private:
  // The first team, in index order, with a member of that input user, and
  // the member's position in it.
  tGameSessionTeam* FindMember(int32_t User, int32_t* pMember);

  void* m_pSession = nullptr;
  tGameMode m_GameMode = Menus;
  bool m_Started = false;
  uint32_t m_StartTime = 0;
  tParticipant m_Participants[MAX_PARTICIPANTS];
  tParticipant m_ParticipantsLeft[MAX_PARTICIPANTS];
  int32_t m_NumParticipantsLeft = 0;
  tGameSessionTeam m_Teams[MAX_TEAMS];
};
