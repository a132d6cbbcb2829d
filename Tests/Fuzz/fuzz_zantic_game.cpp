// The card game's rules over arbitrary content: the input is read as
// content package 1 (the whole of it, or, when that does not load, all but
// its last 16 bytes), and its last 16 bytes choose the series, one to four
// teams of one or two members, the game length and the seed of the choices.
// With every card of the series unlocked and the recording table, a game is
// created and played to its end through the rules, in the order the states
// play it, the human decks choosing at random through buttons, statistics
// and pointer slots (out-of-range ones included), capped at 2,000 rounds,
// then released.  Nothing may crash, read out of bounds or break the rules'
// invariants (a broken one aborts).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "DB/DBPackage.h"
#include "MenuLib/MenuLib.h"
#include "QFMaths/QFAlgebra.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Session/GameSession.h"
#include "Support/FakeClock.h"
#include "Zantic/ZanticRecorder.h"
#include "Support/FreshContent.h"
#include "Support/FuzzDraws.h"
#include "Support/FuzzFileLayer.h"
#include "Zantic/ZanticGames.h"
#include "Zantic/ZanticMgr.h"

namespace {
constexpr size_t CONTROL_BYTES = 16;
constexpr int32_t MAX_ROUNDS = 2000;

struct tFixture {
  TempFolder m_Root{"orbian-fuzz-zantic-game"};
  tFixture() { FuzzFileLayer_Start(m_Root); }
};

typedef FuzzDraws tDraws;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFixture s_Fixture;
  if (Size < CONTROL_BYTES || Size > (1u << 20)) return 0;
  if (!FreshContent_Load(pData, Size) && !FreshContent_Load(pData, Size - CONTROL_BYTES)) return 0;
  const uint8_t* pControl = pData + Size - CONTROL_BYTES;
  FakeClock Clock;
  ZanticRecord_Reset();
  ZanticRecord_SetAnimUpdates(0);

  tDBPackage& rDB = tDBPackage::Get();
  tOrbianSaveSystem::Get()->SetActiveProfile(0);
  tOrbianSaveSystem::Get()->GetProfile(0)->Initialise(0);
  const int32_t SeriesCount = rDB.GetSeriesCount();
  const int32_t Series = SeriesCount > 0 ? pControl[0] % SeriesCount : 0;
  if (SeriesCount > 0) rDB.GetProgression().UnlockAllZanticByCheating(rDB.GetSeries(Series));
  const int32_t Teams = 1 + pControl[1] % 4;
  tGameSession* pSession = tGameSession::Get();
  pSession->CloseGameSession();
  for (int32_t User = 0; User < 4; ++User) {
    if (User >= Teams && !(pControl[2] & (1 << User))) continue;
    const int32_t Slot = pSession->AddParticipant(User);
    if (Slot >= 0) pSession->GetTeam(User % Teams)->AddMember(pSession->GetParticipant(Slot));
    tMenuLib::Get()->SetCurrentUser(User, User);
  }
  tZanticMgr* pMgr = tZanticMgr::Instance();
  pMgr->SetSeries(Series);
  pMgr->SetGameLength(static_cast<tZanticMgr::tGameLength>(pControl[3] % 3));
  QFAlgebra_SetRand(static_cast<uint32_t>(pControl[4]) | static_cast<uint32_t>(pControl[5]) << 8);
  tDraws Draws{1u + (static_cast<uint32_t>(pControl[6]) | static_cast<uint32_t>(pControl[7]) << 8 |
                     static_cast<uint32_t>(pControl[8]) << 16)};

  pMgr->CreateGame();
  if (pMgr->IsGameRunning()) {
    ZanticRulesGame Game([&Draws](uint32_t Range) { return Draws.Next(Range); });
    const ZanticGameResult Result = Game.Play(MAX_ROUNDS);
    if (!Result.m_Fault.empty()) {
      std::fprintf(stderr, "fuzz_zantic_game: %s\n", Result.m_Fault.c_str());
      std::abort();
    }
    pMgr->UpdatePlayerStats();
    pMgr->ReleaseGame();
  }
  pSession->CloseGameSession();
  tMenuLib::Get()->ResetUsers();
  tOrbianSaveSystem::Get()->GetProfile(0)->Initialise(0);
  FreshContent_Reset();
  return 0;
}
