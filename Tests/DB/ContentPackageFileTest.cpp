// Content packages read from the disc through the file layer.
#include "ContentFixture.h"

namespace {

class ContentPackageFile : public ContentTest {
 protected:
  void Put(const std::string& Name, const std::vector<uint8_t>& Bytes) {
    m_Disc.Write(Name, std::string(Bytes.begin(), Bytes.end()));
    RefreshDisc();
  }
};

TEST_F(ContentPackageFile, ContentPackageLoadsFromTheDiscOnce) {
  Put("DB/package_1_enGB.dat", PackBytes("series { series_id 4 }\nstring 1 \"one\""));
  tDBPackage DB;
  DB.Load(1);
  ASSERT_EQ(DB.GetSeriesCount(), 1);
  EXPECT_STREQ(DB.GetString(1), "one");
  // A second load without a change in between does not read the file again.
  Put("DB/package_1_enGB.dat", PackBytes("series { series_id 5 }\nseries { series_id 6 }"));
  DB.Load(1);
  EXPECT_EQ(DB.GetSeriesCount(), 1);
  EXPECT_EQ(DB.GetSeries(0)->GetSeriesID(), 4);
  // A merge from the disc, then a load reads again.
  Put("DB/package_2_enGB.dat", PackBytes("series { series_id 7 }"));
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
  Put("DB/package_1_enGB.dat", Bytes);
  DB.Load(1);
  EXPECT_EQ(DB.GetSeriesCount(), 0);
  if (kReports) { EXPECT_TRUE(m_Asserts.Contains("Data misaligned.")); }
}

TEST_F(ContentPackageFile, ContentPackageLargerThanTheReadBuffer) {
  // Records on both sides of the file reader's buffer, and a text block
  // larger than the buffer, read in one go past it.
  const std::string Long(9000, 'x');
  std::string Source = "string 1 \"" + Long + "\"\n";
  for (int32_t q = 1; q <= 200; ++q)
    Source += "question { question_id " + std::to_string(q) + " question_string_id \"Question " + std::to_string(q) +
              "\" answer { answer_id 1 string_id \"Answer\" correct 1 } }\n";
  const std::vector<uint8_t> Bytes = PackBytes(Source);
  ASSERT_GT(Bytes.size(), 3u * 4096u);
  Put("DB/package_1_enGB.dat", Bytes);
  tDBPackage DB;
  DB.Load(1);
  ASSERT_EQ(DB.GetQuestionCount(), 200);
  EXPECT_EQ(std::string(DB.GetString(1)), Long);
  for (int32_t q = 1; q <= 200; ++q) {
    const tDBQuestion* pQuestion = DB.GetQuestionByID(q);
    ASSERT_NE(pQuestion, nullptr) << q;
    EXPECT_EQ(std::string(pQuestion->GetQuestionText()), "Question " + std::to_string(q));
    ASSERT_EQ(pQuestion->GetNumAnswers(), 1) << q;
    EXPECT_STREQ(pQuestion->GetAnswer(0)->GetAnswerText(), "Answer");
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

}  // namespace
