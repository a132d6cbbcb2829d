// Award rules: arbitrary bytes as the rules file, through the XML loader,
// then every award evaluated (in the release flavour: the development one
// grants nothing) over a small package, a session of two teams and a fixed
// record.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Achievements/AchievementRules.h"
#include "DB/DBRecords.h"
#include "FuzzProgressionPackage.h"
#include "Session/GameSession.h"

namespace {
struct tFixture {
  TempFolder m_Root{"orbian-fuzz-awards"};
  tDBPackage m_DB;
  tProfileProgression m_Record;
  tFixture() {
    FuzzProgression_Start(m_Root, m_DB);
    tGameSession* pSession = tGameSession::Get();
    pSession->SetGameMode(tGameSession::Quiz);
    pSession->GetTeam(1)->AddMember(pSession->GetParticipant(pSession->AddParticipant(1)));
    pSession->GetTeam(3)->AddMember(pSession->GetParticipant(pSession->AddParticipant(2)));
    // A record with something in most statistics.
    tDBPackage::tProgression& P = m_DB.GetProgression();
    P.UnlockSeries(m_DB.GetSeries(0));
    P.SetQuizScore(m_DB.GetEpisodeByID(1), 0, 10, 0, 2);
    P.EpisodeCompleted(m_DB.GetEpisodeByID(1), 10);
    P.PuzzleCompleted(m_DB.GetSeries(0)->GetPuzzleByIndex(0));
    P.EarntFastestPuzzle();
    P.FastAnswer(this);
    P.SetQuizAchievementProgress(this, 4, 2, 2, 3300, true, true, true);
    P.WonZanticGame(this, true);
    m_Record = P.GetProfileProgression();
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFixture s_Fixture;
  if (Size > (1u << 20)) return 0;
  s_Fixture.m_Root.WriteBytes("disc/awards.xml", pData, Size);
  tAchievementRules& Rules = tAchievementRules::Get();
  Rules.Clear();
  Rules.Load("awards.xml");
  tDBPackage::tProgression& P = s_Fixture.m_DB.GetProgression();
  P.GetProfileProgression() = s_Fixture.m_Record;
  const int32_t Granted = Rules.Process(P);
  if (Granted < 0 || Granted > Rules.GetNumAwards() * tAchievementRules::NUM_PLAYERS) __builtin_trap();
  if (Rules.Process(P) != 0) __builtin_trap();  // never twice
  P.ClearEvents();
  return 0;
}
