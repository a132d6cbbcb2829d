// What the release build adds to the content: the series' episodes by
// progression index, downloaded puzzles merged while a series has room, and
// the content service closing its packages.
#include <filesystem>
#include <string>

#include "ContentFixture.h"
#include "QFSys/QFLive.h"
#include "TestPaths.h"
#include "XQMem/XQMem.h"

namespace {

using ContentRelease = ContentTest;

TEST_F(ContentRelease, SeriesListsItsEpisodesByProgressionIndex) {
  ASSERT_TRUE(Load(R"(
series { series_id 1 }
episode { episode_id 30 series_id 1 progression_index 3 }
episode { episode_id 10 series_id 1 progression_index 1 }
episode { episode_id 20 series_id 1 progression_index 2 }
)"));
  const tDBSeries* pSeries = m_DB.GetSeriesByID(1);
  ASSERT_EQ(pSeries->GetEpisodeCount(), 3);
  for (int32_t n = 0; n < 3; ++n) {
    const tDBEpisode* pEpisode = pSeries->GetEpisodeByProgression(n);
    if (ORBIAN_RELEASE_BUILD) {
      ASSERT_NE(pEpisode, nullptr);
      EXPECT_EQ(pEpisode->GetProgressionIndex(), n + 1);
    } else {
      EXPECT_EQ(pEpisode, nullptr);  // the development build keeps no such list
    }
  }
  EXPECT_EQ(pSeries->GetEpisodeByProgression(3), nullptr);
  EXPECT_EQ(pSeries->GetEpisodeByProgression(-1), nullptr);

  // The comparator's three answers.
  const tDBEpisode* pFirst = m_DB.GetEpisodeByID(10);
  const tDBEpisode* pSecond = m_DB.GetEpisodeByID(20);
  EXPECT_EQ(tDBSeries::SortEpisodeByProgressionIndex(&pFirst, &pSecond), -1);
  EXPECT_EQ(tDBSeries::SortEpisodeByProgressionIndex(&pSecond, &pFirst), 1);
  EXPECT_EQ(tDBSeries::SortEpisodeByProgressionIndex(&pFirst, &pFirst), 0);
}

// A series holding Held puzzles (jigsaws 0, 1, ... and one squares puzzle of
// index 6) takes three incoming jigsaws.
TEST_F(ContentRelease, DownloadedPuzzlesJoinASeriesWithRoom) {
  struct tCase {
    int32_t m_Held;
    int32_t m_AppendedRelease;
    int32_t m_AppendedDevelopment;
  } Cases[] = {{33, 2, 2}, {34, 0, 1}, {10, 3, 3}};
  for (const tCase& c : Cases) {
    std::string Held = "series { series_id 1\n  puzzle { type 1 progression_index 6 }\n";
    for (int32_t i = 1; i < c.m_Held; ++i) Held += "  puzzle { type 0 progression_index " + std::to_string(i - 1) + " }\n";
    Held += "}\n";
    ASSERT_TRUE(Load(Held));
    ASSERT_TRUE(Add(R"(
series { series_id 1
  puzzle { type 0 progression_index 5 }
  puzzle { type 0 progression_index 7 }
  puzzle { type 1 progression_index 0 } }
)"));
    const tDBSeries* pSeries = m_DB.GetSeriesByID(1);
    const int32_t Appended = ORBIAN_RELEASE_BUILD ? c.m_AppendedRelease : c.m_AppendedDevelopment;
    ASSERT_EQ(pSeries->GetPuzzleCount(), c.m_Held + Appended) << c.m_Held;
    const int32_t HighestJigsaw = c.m_Held - 2;
    for (int32_t n = 0; n < c.m_Held; ++n) EXPECT_FALSE(pSeries->GetPuzzleByIndex(n)->GetDLC());
    for (int32_t a = 0; a < Appended; ++a) {
      const tDBPuzzle* pPuzzle = pSeries->GetPuzzleByIndex(c.m_Held + a);
      EXPECT_EQ(pPuzzle->GetDLC(), ORBIAN_RELEASE_BUILD != 0) << c.m_Held;
      if (!ORBIAN_RELEASE_BUILD) continue;
      // One above the highest of its type held, counting those just added.
      const int32_t Expected = pPuzzle->GetType() == tDBPackage::Squares ? 7 : HighestJigsaw + 1 + a;
      EXPECT_EQ(pPuzzle->GetProgressionIndex(), Expected) << c.m_Held << " " << a;
    }
  }
}

TEST_F(ContentRelease, ContentServiceReleaseDeletesEveryPackageAndEmptiesTheSlots) {
  tQFContent Content;
  Content.m_pContentPackages[0] = new (XQMEM_NORMAL, __LINE__, "ContentReleaseTest") tQFContentPackage();
  Content.m_pContentPackages[2] = new (XQMEM_NORMAL, __LINE__, "ContentReleaseTest") tQFContentPackage();
  Content.m_Count = 2;
  Content.m_AvailableCount = 2;
  Content.Release();
  for (tQFContentPackage* pPackage : Content.m_pContentPackages) EXPECT_EQ(pPackage, nullptr);
  EXPECT_EQ(Content.GetCount(), 0);
  Content.Release();  // nothing left: nothing happens
  EXPECT_EQ(Content.GetCount(), 0);
  // The empty stand-in the service had before is gone from the tree.
  EXPECT_FALSE(std::filesystem::exists(ORBIAN_TEST_SOURCE_DIR "/QFLib/Src/QFSys/Shared/QFContentPlaceholder.cpp"));
}

}  // namespace
