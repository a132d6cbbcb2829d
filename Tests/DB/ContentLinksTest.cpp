// Linking: episode lists, unlock depths, their order, jigsaw pieces, clues,
// question lists and card templates.
#include <string>
#include <vector>

#include "ContentFixture.h"

namespace {

// Builds small packages from source text, loads them and checks the links that loading makes
// between records. tEp and Episodes write the episode graph as source, Load puts it into m_DB, and
// Order reads back the sequence and depths the series ended up with. An episode that none of its
// own series unlocks starts at depth 0, each link adds 1, a downloadable episode adds 100 more,
// and what is never reached stays at 10,000. Each Load replaces the database, so record pointers
// taken before it must not be used afterwards.
struct tEp {
  int32_t m_ID;
  // The episodes this one opens, not those that open it.
  std::vector<int32_t> m_Unlocks;
  int32_t m_DLC = 0;
  // Last, with a default, so that only the cases with a second series have to give it.
  int32_t m_Series = 1;
};

// Episodes are written in the order of the list. That order matters, as it decides between
// episodes of equal depth.
std::string Episodes(const std::vector<tEp>& List) {
  std::string s;
  for (const tEp& e : List) {
    s += "episode { episode_id " + std::to_string(e.m_ID) + " series_id " + std::to_string(e.m_Series) +
         " dlc " + std::to_string(e.m_DLC) + " unlock_episode_ids [";
    for (int32_t u : e.m_Unlocks) s += std::to_string(u) + " ";
    s += "] }\n";
  }
  return s;
}

// The series' episodes in their order, with their depths.
std::vector<std::pair<int32_t, int32_t>> Order(const tDBSeries* pSeries) {
  std::vector<std::pair<int32_t, int32_t>> Out;
  // A missing series gives an empty list, so the comparison fails with a message instead of the
  // test crashing.
  if (!pSeries) return Out;
  for (int32_t i = 0; i < pSeries->GetEpisodeCount(); ++i)
    Out.push_back({pSeries->GetEpisode(i)->GetEpisodeID(), pSeries->GetEpisode(i)->GetUnlockDepth()});
  return Out;
}

using tOrder = std::vector<std::pair<int32_t, int32_t>>;

// Compares ids and depths together, so a case fails on a wrong depth even where the order comes
// out right.
TEST_F(ContentTest, ContentLinksUnlockDepthsAndOrder) {
  struct tCase {
    const char* m_pName;
    std::vector<tEp> m_Episodes;
    tOrder m_Expected;  // {episode id, depth} in the series' order
  };
  // In the downloadable chain episode 2 gets 0 + 1 + 100 = 101 and hands it on, so 3 and 4 get 102
  // and 103. In the cycle 3 leads back to 2 at depth 3, but 2 keeps its lower 1. Where the
  // shortest way wins, 3 is 1 straight from 1 and not 3 by way of 2 and 4. Episodes 5 and 6 only
  // unlock each other, so neither is a start and both stay at 10,000. The link through episode 50
  // of series 2 does not count, which makes 2 a start of its own.
  const tCase Cases[] = {
      {"chain", {{3, {4}}, {1, {2}}, {2, {3}}, {4, {}}}, {{1, 0}, {2, 1}, {3, 2}, {4, 3}}},
      {"downloadable in the chain", {{1, {2}}, {2, {3}, 1}, {3, {4}}, {4, {}}}, {{1, 0}, {2, 101}, {3, 102}, {4, 103}}},
      {"downloadable root", {{1, {2}, 1}, {2, {}}}, {{1, 100}, {2, 101}}},
      {"cycle with a root", {{1, {2}}, {2, {3}}, {3, {2}}}, {{1, 0}, {2, 1}, {3, 2}}},
      {"shortest way wins", {{1, {2, 3}}, {2, {4}}, {3, {}}, {4, {3}}}, {{1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {"unreached last, equal depths in package order",
       {{5, {6}}, {6, {5}}, {2, {}}, {1, {}}, {7, {}}},
       {{2, 0}, {1, 0}, {7, 0}, {5, 10000}, {6, 10000}}},
      {"links leave the series", {{1, {50}}, {50, {2}, 0, 2}, {2, {}}}, {{1, 0}, {2, 0}}},
      {"unknown ids skipped", {{1, {99, 2}}, {2, {}}}, {{1, 0}, {2, 1}}},
  };
  for (const tCase& c : Cases) {
    // Series 2 is there in every case, though only the one whose links leave the series uses it.
    ASSERT_TRUE(Load("series { series_id 1 }\nseries { series_id 2 }\n" + Episodes(c.m_Episodes))) << c.m_pName;
    EXPECT_EQ(Order(m_DB.GetSeriesByID(1)), c.m_Expected) << c.m_pName << m_Asserts.Describe();
  }
}

TEST_F(ContentTest, ContentLinksParentFlags) {
  // Episode 3 of series 2 unlocks 1 of series 1, which gives 1 no parent. Episode 2 has one, as 1
  // is in its own series.
  ASSERT_TRUE(Load("series { series_id 1 }\nseries { series_id 2 }\n" +
                   Episodes({{1, {2}}, {2, {}}, {3, {1}, 0, 2}, {4, {}, 0, 2}})));
  EXPECT_FALSE(m_DB.GetEpisodeByID(1)->HasParent());  // unlocked only from another series
  EXPECT_TRUE(m_DB.GetEpisodeByID(2)->HasParent());
  EXPECT_FALSE(m_DB.GetEpisodeByID(3)->HasParent());
  EXPECT_FALSE(m_DB.GetEpisodeByID(4)->HasParent());
}

TEST_F(ContentTest, ContentLinksLongChainsAndDenseGraphs) {
  // A chain of 100,000 episodes: no recursion, so no stack to run out of.
  constexpr int32_t kChain = 100000;
  std::string Source = "series { series_id 1 }\n";
  Source.reserve(kChain * 64);
  // The last episode names id 100000, which no record has, so the chain simply ends there.
  for (int32_t i = 0; i < kChain; ++i)
    Source += "episode { episode_id " + std::to_string(i) + " series_id 1 unlock_episode_ids [" +
              std::to_string(i + 1) + "] }\n";
  ASSERT_TRUE(Load(Source));
  const tDBSeries* s = m_DB.GetSeriesByID(1);
  ASSERT_EQ(s->GetEpisodeCount(), kChain);
  EXPECT_EQ(s->GetEpisode(0)->GetUnlockDepth(), 0);
  // Depths only ever come down from 10,000, so the far end of the chain
  // stays there, in package order.
  EXPECT_EQ(s->GetEpisode(9999)->GetUnlockDepth(), 9999);
  // From episode 10,000 on the depths are all equal, so only a sort that keeps equal entries in
  // place leaves the last episode at the end.
  EXPECT_EQ(s->GetEpisode(kChain - 1)->GetEpisodeID(), kChain - 1);
  EXPECT_EQ(s->GetEpisode(kChain - 1)->GetUnlockDepth(), 10000);

  // Every episode unlocking every other: a walk of all paths would never end.
  std::vector<tEp> Dense;
  for (int32_t i = 0; i < 60; ++i) {
    tEp e{i, {}};
    // Starts at 1, so nothing unlocks episode 0 and the graph keeps one start. The other 59 are
    // each one step away from it, hence the depth of 1 below.
    for (int32_t j = 1; j < 60; ++j)
      if (j != i) e.m_Unlocks.push_back(j);
    Dense.push_back(e);
  }
  ASSERT_TRUE(Load("series { series_id 1 }\n" + Episodes(Dense)));
  EXPECT_EQ(m_DB.GetSeriesByID(1)->GetEpisode(59)->GetUnlockDepth(), 1);
}

TEST_F(ContentTest, ContentLinksJigsawPiecesHandedOut) {
  std::string Source = R"(
string 1 "Wildlife"
series { series_id 1 name_string_id 1
  puzzle { type 1 jigsaw_level 2 }
  puzzle { type 0 jigsaw_level 2 progression_index 0 }
  puzzle { type 0 jigsaw_level 1 }
  puzzle { type 0 jigsaw_level 2 progression_index 1 }
  puzzle { type 0 jigsaw_level 2 progression_index 2 }
}
)";
  std::vector<tEp> Chain;
  // Written from 10 down to 1, each unlocking the next lower id. Episode 1 names 0, which does not
  // exist, and ends the chain. Depth and package order agree here, so pieces are handed out from
  // episode 10 on.
  for (int32_t i = 0; i < 10; ++i) Chain.push_back({10 - i, {i == 9 ? 0 : 9 - i}});  // 10 unlocks 9 ... 1
  ASSERT_TRUE(Load(Source + Episodes(Chain)));
  const tDBSeries* s = m_DB.GetSeriesByID(1);
  const tDBPuzzle* First = s->GetPuzzle(0, tDBPackage::Jigsaw);
  // Index 2 among the jigsaws only: index 1 is the one of level 1, which gets no pieces handed
  // out, and neither does the puzzle of type 1.
  const tDBPuzzle* Second = s->GetPuzzle(2, tDBPackage::Jigsaw);
  ASSERT_EQ(s->GetEpisode(0)->GetEpisodeID(), 10);

  // 40 slots: the first jigsaw's 14 pieces, the second's 14, then 12 of
  // the third, whose last two find no episode.
  std::vector<std::pair<const tDBPuzzle*, int32_t>> Got, Expected;
  for (int32_t e = 0; e < 10; ++e)
    for (int32_t slot = 0; slot < 4; ++slot) {
      const tDBEpisode::tPuzzlePiece* p = s->GetEpisode(e)->GetPuzzlePieceByIndex(slot);
      Got.push_back({p->m_pPuzzle, p->m_PieceNumber});
    }
  // Pieces go out from the highest number down. 14 + 14 + 12 makes the 40 slots of ten episodes,
  // so the third jigsaw stops at piece 2 and its pieces 1 and 0 are left over.
  for (int32_t n = 13; n >= 0; --n) Expected.push_back({First, n});
  for (int32_t n = 13; n >= 0; --n) Expected.push_back({Second, n});
  for (int32_t n = 13; n >= 2; --n) Expected.push_back({s->GetPuzzle(3, tDBPackage::Jigsaw), n});
  EXPECT_EQ(Got, Expected);
  // Two pieces are left over, but the complaint comes once for the series. The text can only be
  // looked for in builds that have asserts.
  if (kAssertsOn) {
    EXPECT_EQ(m_Asserts.CountContaining("Run out of episodes to assign jigsaws pieces to in series Wildlife. You will "
                                        "not be able to unlock all the pieces"),
              1); }

  // Slots nothing fills are empty.
  ASSERT_TRUE(Load("series { series_id 1 puzzle { type 0 jigsaw_level 2 } }\n" + Episodes({{1, {}}, {2, {}}, {3, {}}, {4, {}}})));
  const tDBEpisode* Last = m_DB.GetSeriesByID(1)->GetEpisode(3);
  EXPECT_EQ(Last->GetPuzzlePieceByIndex(1)->m_PieceNumber, 0);
  for (int32_t slot = 2; slot < 4; ++slot) {
    EXPECT_EQ(Last->GetPuzzlePieceByIndex(slot)->m_pPuzzle, nullptr);
    EXPECT_EQ(Last->GetPuzzlePieceByIndex(slot)->m_PieceNumber, -1);
  }
}

TEST_F(ContentTest, ContentLinksCluesQuestionsAndTemplates) {
  // Clue 1 of episode 101 has an empty text and clue 2 a good one, yet the episode ends without a
  // clue: the second does not step in. Clue 4 points to string 55, which does not exist.
  ASSERT_TRUE(Load(R"(
string 1 "A clue"
string 2 ""
series { series_id 1 question_ids [10 99 11] }
episode { episode_id 100 series_id 1 }
episode { episode_id 101 series_id 1 }
episode { episode_id 102 series_id 1 }
question { question_id 10 }
question { question_id 11 }
stat { stat_id 7 }
clue { clue_id 1 episode_id 101 string_id 2 }
clue { clue_id 2 episode_id 101 string_id 1 }
clue { clue_id 3 episode_id 100 string_id 1 }
clue { clue_id 4 episode_id 102 string_id 55 }
template { template_id 1 stat_ids [7 8 7] }
)"));
  EXPECT_EQ(m_DB.GetEpisodeByID(100)->GetCrypticClue(), m_DB.GetCrypticClueByID(3));
  // Only the first clue of an episode counts, and an empty or missing text
  // drops it.
  EXPECT_EQ(m_DB.GetEpisodeByID(101)->GetCrypticClue(), nullptr);
  EXPECT_EQ(m_DB.GetEpisodeByID(102)->GetCrypticClue(), nullptr);
  if (kAssertsOn) {
    EXPECT_NE(m_Asserts.Printed().find("Cryptic clue removed for episode 101.\n"), std::string::npos);
    EXPECT_NE(m_Asserts.Printed().find("Cryptic clue removed for episode 102.\n"), std::string::npos);
  }
  const tDBSeries* s = m_DB.GetSeriesByID(1);
  EXPECT_EQ(s->GetQuestion(0), m_DB.GetQuestionByID(10));
  // An unknown id keeps its place in the list as null. That is why question 11 has index 2 and not
  // 1, and code that walks the list must expect gaps.
  EXPECT_EQ(s->GetQuestion(1), nullptr);
  EXPECT_EQ(s->GetQuestion(2), m_DB.GetQuestionByID(11));
  EXPECT_EQ(m_DB.GetQuestionByID(10)->GetIndex(), 0);
  EXPECT_EQ(m_DB.GetQuestionByID(11)->GetIndex(), 2);
  const tDBTrumpTemplate* t = m_DB.GetTrumpTemplate(0);
  ASSERT_EQ(t->GetStatsCount(), 3);
  EXPECT_EQ(t->GetStat(0), m_DB.GetStatByID(7));
  // The same holds for a template: unknown stat 8 leaves a null in the middle, and stat 7 may be
  // listed twice.
  EXPECT_EQ(t->GetStat(1), nullptr);
  EXPECT_EQ(t->GetStat(2), m_DB.GetStatByID(7));
}

TEST_F(ContentTest, ContentLinksFindTheFirstRecordOfAnID) {
  // Linking looks records up by id through an index: ids that run on one by
  // one are found directly, others by a search.  Either way a link reaches
  // the first record with its id, and an id no record has reaches none.
  struct tCase {
    const char* m_pName;
    std::vector<int32_t> m_IDs;
  };
  // The lists probe how an id index decides between the two ways. Four records with a gap span
  // five ids, four with a repeat only three, so neither can be found by subtracting the first id.
  // The last list spans more than a 32-bit int can hold, so a plain difference of its ends would
  // overflow. Among the negative ids -1 is a real one, and a link to it has to arrive.
  const tCase Cases[] = {
      {"one by one", {7, 8, 9, 10}},
      {"with a gap", {7, 8, 10, 11}},
      {"out of order", {9, 7, 10, 8}},
      {"repeated", {7, 8, 8, 9}},
      {"repeated first", {7, 7, 8}},
      {"negative", {-3, -2, -1, 0}},
      {"far apart", {-2147483647, 0, 2147483647}},
  };
  for (const tCase& c : Cases) {
    std::string Source;
    for (int32_t ID : c.m_IDs) Source += "episode { episode_id " + std::to_string(ID) + " }\n";
    std::vector<int32_t> Wanted = c.m_IDs;
    Wanted.push_back(6);           // below them all
    Wanted.push_back(2147483646);  // between or above
    // One question for each id wanted, in the same order, so question q links to Wanted[q].
    for (size_t q = 0; q < Wanted.size(); ++q)
      Source += "question { question_id " + std::to_string(q + 1) + " episode_id " + std::to_string(Wanted[q]) + " }\n";
    ASSERT_TRUE(Load(Source)) << c.m_pName;
    for (size_t q = 0; q < Wanted.size(); ++q) {
      // The expected record comes from a plain walk in package order that stops at the first
      // match. It stays null where no record has the id, and the link must then be null too.
      const tDBEpisode* pFirst = nullptr;
      for (int32_t i = 0; i < m_DB.GetEpisodeCount() && !pFirst; ++i)
        if (m_DB.GetEpisodeByIndex(i)->GetEpisodeID() == Wanted[q]) pFirst = m_DB.GetEpisodeByIndex(i);
      EXPECT_EQ(m_DB.GetQuestionByIndex(static_cast<int32_t>(q))->GetEpisode(), pFirst)
          << c.m_pName << ", episode " << Wanted[q];
    }
  }
}

}  // namespace
