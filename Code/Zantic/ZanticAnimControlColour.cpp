// The deck colours of the card-game table, from the game session's teams.
#include "Zantic/ZanticAnimControl.h"

tGameSessionTeam::tTeamColour tZanticAnimControl::GetColour(tDeckType Deck) {
  constexpr tGameSessionTeam::tTeamColour NONE = tGameSessionTeam::tTeamColour_Max;
  if (Deck < DECK1 || Deck > DECK4) return NONE;
  tGameSession* pSession = tGameSession::Get();
  const int32_t NumTeams = pSession->GetNumParticipatingTeams();
  // The participating team whose deck stands at that place, or -1.
  int32_t Team = -1;
  switch (NumTeams) {
    case 1:
      if (Deck == DECK3) {
        Team = 0;
      } else if (Deck == DECK4) {
        // The computer's deck: Blue against a Red team, Red against any other.
        const tGameSessionTeam* pTeam = pSession->GetParticipatingTeam(0);
        return pTeam && pTeam->GetColour() == tGameSessionTeam::Red ? tGameSessionTeam::Blue
                                                                       : tGameSessionTeam::Red;
      }
      break;
    case 2:
      if (Deck == DECK3 || Deck == DECK4) Team = Deck - DECK3;
      break;
    case 3:
      if (Deck != DECK4) Team = Deck;
      break;
    case 4:
      Team = Deck;
      break;
    default:
      break;
  }
  const tGameSessionTeam* pTeam = Team >= 0 ? pSession->GetParticipatingTeam(Team) : nullptr;
  return pTeam ? pTeam->GetColour() : NONE;
}
