// The card game's rules over content packages of the test's own: cards
// written from rows by the dbpack format library, profile 0 active with its
// cards unlocked, sessions built as team select builds them (input user u is
// menu user u), the fake clock, the recording table and screen, and every
// sound the card game plays.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "MenuLib/MenuLib.h"
#include "QFMaths/QFAlgebra.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Session/GameSession.h"
#include "Support/GalleryTestSupport.h"
#include "Support/FakeClock.h"
#include "Support/Fakes/FakeQuizNeighbours.h"
#include "Zantic/ZanticRecorder.h"
#include "Support/FileLayerFixture.h"
#include "Support/FreshContent.h"
#include "Support/MainTestHook.h"
#include "Zantic/ZanticMgr.h"

// One card: its four statistic values (NaN: the fact file lacks that
// statistic) and its picture (-1: none).
struct ZanticCardRow {
  float m_Stats[4];
  int32_t m_Picture = -1;
};

// A series (id 1, index 0) of the cards in order, fact files 100 on, with a
// card template (id 1) of the given statistic ids; statistics 1 to 6 exist.
inline std::string ZanticContent(const std::vector<ZanticCardRow>& rCards, const std::string& TemplateStats = "1 2 3 4",
                                 bool bTemplate = true) {
  std::string Out;
  for (int32_t s = 1; s <= 6; ++s)
    Out += "stat { stat_id " + std::to_string(s) + " name_string_id \"Stat " + std::to_string(s) +
           "\" type 0 imperial_unit 6 metric_unit 5 }\n";
  Out += "template { template_id 1 string_id \"Cards\" stat_ids [" + TemplateStats + "] }\n";
  Out += std::string("series { series_id 1 name_string_id \"Animals\"") + (bTemplate ? " card_template_id 1" : "") + "\n";
  for (size_t c = 0; c < rCards.size(); ++c)
    Out += "  fact_file { fact_file_id " + std::to_string(100 + c) + " progression_index " + std::to_string(c) +
           " is_card 1 }\n";
  Out += "}\n";
  char Value[64];
  for (size_t c = 0; c < rCards.size(); ++c) {
    Out += "fact_file { fact_file_id " + std::to_string(100 + c) + " name_string_id \"Card " + std::to_string(c) +
           "\" package_id 1\n";
    for (int32_t s = 0; s < 4; ++s) {
      if (std::isnan(rCards[c].m_Stats[s])) continue;
      std::snprintf(Value, sizeof(Value), "%.3f", static_cast<double>(rCards[c].m_Stats[s]));
      Out += "  stat { stat_id " + std::to_string(s + 1) + " imperial_value 0.0 metric_value " + Value +
             " string_id -1 }\n";
    }
    if (rCards[c].m_Picture >= 0) Out += "  picture_ids [" + std::to_string(rCards[c].m_Picture) + "]\n";
    Out += "  series_ids [1] }\n";
  }
  for (const ZanticCardRow& rCard : rCards) {
    if (rCard.m_Picture < 0 || rCard.m_Picture == 999) continue;  // 999: a picture without a record
    Out += "picture { picture_id " + std::to_string(rCard.m_Picture) + " asset_file_name \"images/1/" +
           std::to_string(rCard.m_Picture) +
           "\" width 256 height 384 thumbnail_width 64 thumbnail_height 96 aspect { aspect 5 x 0.25 y 0.0 width 0.5 "
           "height 1.0 } }\n";
  }
  return Out;
}

// n cards whose statistics are c, 2c, 3c and 4c for card c (so no two tie).
inline std::vector<ZanticCardRow> ZanticRisingCards(int32_t n) {
  std::vector<ZanticCardRow> Cards;
  for (int32_t c = 0; c < n; ++c) {
    const float v = static_cast<float>(c + 1);
    Cards.push_back({{v, 2 * v, 3 * v, 4 * v}, 500 + c});
  }
  return Cards;
}

class ZanticTest : public FileLayerTest {
 protected:
  void SetUp() override {
    FileLayerTest::SetUp();
    tMainTestHook::SetLanguagePrefix("enGB");
    ZanticRecord_Reset();
    GalleryTest_ResetTaggable();
    tMenuLib::Get()->ResetUsers();
    tGameSession::Get()->CloseGameSession();
    tOrbianSaveSystem::Get()->SetActiveProfile(0);
    Profile()->Initialise(0);
    s_Sounds.clear();
    tZanticMgr::SetSoundTrace(&RecordSound);
    QFAlgebra_SetRand(1);
    Mgr()->SetSeries(0);
    Mgr()->SetGameLength(tZanticMgr::GAME_LEN_SHORT);
  }
  void TearDown() override {
    if (Mgr()->IsGameRunning()) Mgr()->ReleaseGame();
    QFAlgebra_SetRndHook(nullptr);
    tZanticMgr::SetSoundTrace(nullptr);
    tGameSession::Get()->CloseGameSession();
    tMenuLib::Get()->ResetUsers();
    Profile()->Initialise(0);
    tOrbianSaveSystem::Get()->SetActiveProfile(-1);
    FreshContent_Reset();
    ZanticRecord_End();
    FileLayerTest::TearDown();
  }

  static tZanticMgr* Mgr() { return tZanticMgr::Instance(); }
  static tProfile* Profile() { return tOrbianSaveSystem::Get()->GetProfile(0); }
  static tDBPackage::tProgression& Progression() { return tDBPackage::Get().GetProgression(); }

  // The content loaded and every card of series 0 unlocked.
  void LoadCards(const std::string& Source, bool bUnlockAll = true) {
    std::string Error;
    ASSERT_TRUE(FreshContent_LoadText(Source, Error)) << Error;
    if (bUnlockAll) Progression().UnlockAllZanticByCheating(tDBPackage::Get().GetSeries(0));
  }

  // Teams by index, each a list of input users; input user u is menu user u.
  static void MakeSession(const std::vector<std::vector<int32_t>>& rTeams, int32_t FirstTeam = 0) {
    tGameSession* pSession = tGameSession::Get();
    pSession->CloseGameSession();
    pSession->SetGameMode(tGameSession::Zantic);
    for (size_t t = 0; t < rTeams.size(); ++t) {
      for (int32_t User : rTeams[t]) {
        const int32_t Slot = pSession->AddParticipant(User);
        pSession->GetTeam(FirstTeam + static_cast<int32_t>(t))->AddMember(pSession->GetParticipant(Slot));
        tMenuLib::Get()->SetCurrentUser(User, User);
      }
    }
  }
  // n teams of one member each: team t is input user t.
  static void MakeTeams(int32_t n) {
    std::vector<std::vector<int32_t>> Teams;
    for (int32_t t = 0; t < n; ++t) Teams.push_back({t});
    MakeSession(Teams);
  }

  // The card indices of a deck, top first.
  static std::vector<int32_t> DeckCards(int32_t Deck) {
    std::vector<int32_t> Out;
    const tZanticPack* pPack = Mgr()->GetPack(Deck);
    for (int32_t i = 0; pPack && i < pPack->m_nNumCards; ++i) Out.push_back(pPack->m_aCardIdx[i]);
    return Out;
  }

  // Sets a deck's cards (indices of the built cards, top first).
  static void SetDeck(int32_t Deck, const std::vector<int32_t>& rCards) {
    tZanticPack* pPack = const_cast<tZanticPack*>(Mgr()->GetPack(Deck));
    ASSERT_NE(pPack, nullptr);
    pPack->m_nNumCards = static_cast<int32_t>(rCards.size());
    for (size_t i = 0; i < rCards.size(); ++i) pPack->m_aCardIdx[i] = rCards[i];
    pPack->m_bIsEliminated = rCards.empty();
  }

  static void RecordSound(const char* pName) { s_Sounds.push_back(pName); }
  static inline std::vector<std::string> s_Sounds;

  FakeClock m_Clock{0};
};
