// Content packages read from the disc through the file layer.
#include <fstream>
#include <iterator>

#include "ContentFixture.h"
#include "Support/FileLayerFixture.h"

namespace {

class ContentPackageFile : public FileLayerTest {
 protected:
  void SetUp() override {
    FileLayerTest::SetUp();
    FakeMain_SetLanguagePrefix("en");
  }
  void Put(const std::string& Name, const std::vector<uint8_t>& Bytes) {
    m_Disc.Write(Name, std::string(Bytes.begin(), Bytes.end()));
    RefreshDisc();
  }
};

TEST_F(ContentPackageFile, ContentPackageLoadsFromTheDiscOnce) {
  Put("DB/package_1_en.dat", PackBytes("series { series_id 4 }\nstring 1 \"one\""));
  tDBPackage DB;
  DB.Load(1);
  ASSERT_EQ(DB.GetSeriesCount(), 1);
  EXPECT_STREQ(DB.GetString(1), "one");
  // A second load without a change in between does not read the file again.
  Put("DB/package_1_en.dat", PackBytes("series { series_id 5 }\nseries { series_id 6 }"));
  DB.Load(1);
  EXPECT_EQ(DB.GetSeriesCount(), 1);
  EXPECT_EQ(DB.GetSeries(0)->GetSeriesID(), 4);
  // A merge from the disc, then a load reads again.
  Put("DB/package_2_en.dat", PackBytes("series { series_id 7 }"));
  DB.Add(2);
  EXPECT_EQ(DB.GetSeriesCount(), 2);
  DB.Add(3);  // missing: nothing changes
  EXPECT_EQ(DB.GetSeriesCount(), 2);
  DB.Load(1);
  EXPECT_EQ(DB.GetSeriesCount(), 2);
  EXPECT_EQ(DB.GetSeries(1)->GetSeriesID(), 6);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(ContentPackageFile, ContentPackageMissingOrBrokenFileLeavesItEmpty) {
  tDBPackage DB;
  DB.Load(1);
  EXPECT_EQ(DB.GetSeriesCount() + DB.GetStringCount(), 0);
  EXPECT_TRUE(DB.GetModifiedByDLC());
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  std::vector<uint8_t> Bytes = PackBytes("series { series_id 4 }");
  Bytes.resize(Bytes.size() - 2);
  Put("DB/package_1_en.dat", Bytes);
  DB.Load(1);
  EXPECT_EQ(DB.GetSeriesCount(), 0);
  if (kReports) { EXPECT_TRUE(m_Asserts.Contains("Data misaligned.")); }
}

TEST_F(ContentPackageFile, ContentPackageSampleDiscFromTheDiscFolder) {
  std::ifstream File(ORBIAN_TEST_BINARY_DIR "/disc/DB/package_1_en.dat", std::ios::binary);
  ASSERT_TRUE(File) << "the build writes the sample disc";
  Put("DB/package_1_en.dat", std::vector<uint8_t>(std::istreambuf_iterator<char>(File), {}));
  tDBPackage DB;
  DB.Load(1);
  EXPECT_EQ(DB.GetSeriesCount(), 2);
  EXPECT_EQ(DB.GetEpisodeCount(), 6);
  EXPECT_EQ(DB.GetQuestionCount(), 12);
  EXPECT_EQ(DB.GetFactFileCount(), 4);
  EXPECT_EQ(DB.GetImageCount(), 4);
}

}  // namespace
