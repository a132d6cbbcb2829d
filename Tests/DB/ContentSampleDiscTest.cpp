// The sample disc's content package, as the build writes it.
#include <fstream>
#include <iterator>

#include "ContentFixture.h"

namespace {

TEST_F(ContentTest, ContentPackageSampleDisc) {
  std::ifstream File(ORBIAN_TEST_BINARY_DIR "/disc/DB/package_1_en.dat", std::ios::binary);
  ASSERT_TRUE(File) << "the build writes the sample disc";
  const std::vector<uint8_t> Bytes(std::istreambuf_iterator<char>(File), {});
  ASSERT_TRUE(LoadBytes(Bytes));
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  // The counts of Data/DB/package_1_en.txt.
  EXPECT_EQ(m_DB.GetSeriesCount(), 2);
  EXPECT_EQ(m_DB.GetEpisodeCount(), 6);
  EXPECT_EQ(m_DB.GetQuestionCount(), 12);
  EXPECT_EQ(m_DB.GetFactFileCount(), 4);
  EXPECT_EQ(m_DB.GetImageCount(), 4);
  EXPECT_EQ(m_DB.GetStatsCount(), 3);
  EXPECT_EQ(m_DB.GetCrypticClueCount(), 2);
  EXPECT_EQ(m_DB.GetTrumpTemplateCount(), 1);
  EXPECT_NE(m_DB.GetImageByID(64), nullptr);
  const tDBSeries* s = m_DB.GetSeries(0);
  EXPECT_STREQ(s->GetName(), "Wild Places");
  EXPECT_EQ(s->GetEpisodeCount(), 3);
  EXPECT_EQ(s->GetPuzzleCount(), 3);
  m_DB.UpdateStringFormatting();
  EXPECT_STREQ(m_DB.GetQuestionByID(1001)->GetQuestionText(), "A lion can be 2.5 metres long. True or false?");
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

}  // namespace
