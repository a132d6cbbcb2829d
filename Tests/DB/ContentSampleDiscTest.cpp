// The sample disc's content package, as the build writes it, loaded from the
// disc folder under the names the game asks for in English.
#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "ContentFixture.h"
#include "DB/DBEpisode.h"
#include "DB/DBSeries.h"
#include "Platform/DVD.h"
#include "TestPaths.h"

namespace {

TEST_F(ContentTest, ContentPackageSampleDisc) {
  HostDVDSetFolders(ORBIAN_TEST_BINARY_DIR "/disc", m_Out.Path() + "/out");
  for (const char* pPrefix : {"enGB", "enUS"}) {
    SCOPED_TRACE(pPrefix);
    tMainTestHook::SetLanguagePrefix(pPrefix);
    tDBPackage DB;
    DB.Load(1);
    EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
    // The counts of Data/DB/package_1_enGB.txt with what the animal tables
    // (Data/DB/animals_<n>.animals) add: their questions, the fact files of
    // their episodes' animals, the pictures of their 100 animals and the
    // stills of their 50 clips.
    ASSERT_EQ(DB.GetSeriesCount(), 5) << "the build writes the sample disc";
    EXPECT_EQ(DB.GetEpisodeCount(), 17);
    EXPECT_EQ(DB.GetQuestionCount(), 5457);
    EXPECT_EQ(DB.GetFactFileCount(), 16 + 14);
    // 104 is the attract movie's picture; 201-213 the question kinds', 214-215
    // the clips', 4411 a cover, 9101-9110 and 9201-9204 the cards', 790-791
    // the jigsaws', 780-784 the slide puzzles', 4378 the home pin's window.
    EXPECT_EQ(DB.GetImageCount(), 55 + 100 + 50 + 6);
    EXPECT_EQ(DB.GetStatsCount(), 5);
    EXPECT_EQ(DB.GetCrypticClueCount(), 2);
    EXPECT_EQ(DB.GetTrumpTemplateCount(), 1);
    EXPECT_NE(DB.GetImageByID(64), nullptr);
    const tDBSeries* s = DB.GetSeries(0);
    EXPECT_STREQ(s->GetName(), "Wild Places");
    EXPECT_EQ(s->GetEpisodeCount(), 4);
    // A jigsaw of each of the first three levels, squares and five slide puzzles.
    EXPECT_EQ(s->GetPuzzleCount(), 9);
    // Every puzzle has a place of its own on the globe, and the two
    // episodes with clues a clue place a few hundred kilometres off.
    std::vector<std::pair<float, float>> Places;
    for (int32_t i = 0; i < DB.GetSeriesCount(); ++i) {
      for (int32_t p = 0; p < DB.GetSeries(i)->GetPuzzleCount(); ++p) {
        const tDBPuzzle* pPuzzle = DB.GetSeries(i)->GetPuzzleByIndex(p);
        ASSERT_NE(pPuzzle, nullptr);
        const std::pair<float, float> Place{pPuzzle->GetLatitude(), pPuzzle->GetLongitude()};
        EXPECT_NE(Place, std::make_pair(0.0f, 0.0f)) << i << " " << p;
        EXPECT_EQ(std::count(Places.begin(), Places.end(), Place), 0) << i << " " << p;
        Places.push_back(Place);
      }
    }
    EXPECT_EQ(Places.size(), 21u);
    for (const auto& [ID, Lat, Long] : {std::tuple{100, -1.0f, 39.0f}, std::tuple{105, 54.0f, -130.0f}}) {
      const tDBEpisode* pEpisode = DB.GetEpisodeByID(ID);
      ASSERT_NE(pEpisode, nullptr);
      ASSERT_NE(pEpisode->GetCrypticClue(), nullptr) << ID;
      EXPECT_EQ(pEpisode->GetCrypticClueLatitude(), Lat) << ID;
      EXPECT_EQ(pEpisode->GetCrypticClueLongitude(), Long) << ID;
    }
    DB.UpdateStringFormatting();
    EXPECT_STREQ(DB.GetQuestionByID(1001)->GetQuestionText(), "A lion can be 2.5 metres long. True or false?");
    EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  }
}

}  // namespace
