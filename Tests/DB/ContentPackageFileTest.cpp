// Content packages read from the disc through the file layer.
#include "ContentFixture.h"
#include "XQMem/Shared/XQMemHeap.h"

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
  if (kAssertsOn) { EXPECT_TRUE(m_Asserts.Contains("Data misaligned.")); }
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

TEST_F(ContentPackageFile, ContentPackageLargerThanTheReaderWindow) {
  // Many windows' worth of records, so that fixed fields, entries and id
  // lists lie across the edges of the reader's window; a text longer than
  // the window, read past it straight from the file; then cuts of the whole
  // package spread over it.
  const std::string Long(40000, 'y');
  std::string Source = "string 1 \"" + Long + "\"\nstring 2 \"Short\"\nseries { series_id 1 }\n";
  constexpr int32_t EPISODES = 400;
  constexpr int32_t QUESTIONS = 1500;
  for (int32_t e = 1; e <= EPISODES; ++e) {
    const std::string E = std::to_string(e);
    Source += "episode { episode_id " + E + " series_id 1 order " + E + " narrator_sound_file \"narration_" + E +
              "\" picture_ids [" + E + " " + std::to_string(e + 1) + "] unlock_episode_ids [" +
              std::to_string(e + 1) + "] quiz_question { episode_id " + E + " question_id " + E +
              " difficulty 2 sort_order 3 } }\n";
  }
  for (int32_t q = 1; q <= QUESTIONS; ++q) {
    const std::string Q = std::to_string(q);
    Source += "question { question_id " + Q + " question_string_id 2 episode_id " +
              std::to_string(1 + q % EPISODES) + " parent_question_id " + std::to_string(q * 3) +
              " answer { answer_id " + Q + " string_id 1 order " + std::to_string(q % 5) +
              " correct 1 } answer { answer_id 7 string_id 2 fact_file_id " + Q + " } fact { string_id " + Q +
              " order 2 } }\n";
  }
  const std::vector<uint8_t> Bytes = PackBytes(Source);
  ASSERT_GT(Bytes.size(), 8u * 16384u);
  Put("DB/package_1_enGB.dat", Bytes);
  tXQMem_Heap* pHeap = tXQMem::GetGlobalHeap();
  const int32_t Before = pHeap->NumBlocks(XQMEM_NORMAL, true);
  tDBPackage DB;
  DB.Load(1);
  ASSERT_EQ(DB.GetEpisodeCount(), EPISODES);
  ASSERT_EQ(DB.GetQuestionCount(), QUESTIONS);
  // Some two thousand records with their lists and texts are held in a few
  // dozen heap blocks: records of a kind in one array, lists and texts packed
  // together (a block each would be several thousand).
  EXPECT_LT(pHeap->NumBlocks(XQMEM_NORMAL, true) - Before, 64);
  EXPECT_EQ(std::string(DB.GetString(1)), Long);
  for (int32_t e = 1; e <= EPISODES; ++e) {
    const tDBEpisode* p = DB.GetEpisodeByIndex(e - 1);
    ASSERT_EQ(p->GetEpisodeID(), e);
    EXPECT_EQ(p->GetOrder(), e);
    EXPECT_EQ(std::string(p->GetNarratorSoundFile()), "narration_" + std::to_string(e));
    ASSERT_EQ(p->GetImageCount(), 2) << e;
    EXPECT_EQ(p->GetImageID(1), e + 1);
    EXPECT_EQ(p->GetUnlockEpisode(0), e + 1);
    ASSERT_EQ(p->GetQuizQuestionCount(), 1) << e;
    EXPECT_EQ(p->GetQuizQuestion(0)->GetQuestion(), DB.GetQuestionByID(e));
    EXPECT_EQ(p->GetQuizQuestion(0)->GetSortOrder(), 3);
  }
  for (int32_t q = 1; q <= QUESTIONS; ++q) {
    const tDBQuestion* p = DB.GetQuestionByIndex(q - 1);
    ASSERT_EQ(p->GetQuestionID(), q);
    EXPECT_EQ(p->GetEpisode(), DB.GetEpisodeByID(1 + q % EPISODES));
    EXPECT_EQ(p->GetParentQuestionID(), q * 3);
    ASSERT_EQ(p->GetNumAnswers(), 2) << q;
    EXPECT_EQ(p->GetAnswer(0)->GetAnswerID(), q);
    EXPECT_EQ(p->GetAnswer(0)->GetOrder(), q % 5);
    EXPECT_TRUE(p->GetAnswer(0)->IsCorrect());
    EXPECT_EQ(p->GetAnswer(1)->GetFactFileID(), q);
    EXPECT_STREQ(p->GetAnswer(1)->GetAnswerText(), "Short");
    ASSERT_EQ(p->GetNumFacts(), 1) << q;
    EXPECT_EQ(p->GetFact(0)->GetStringID(), q);
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();

  for (size_t Size = 4; Size < Bytes.size(); Size += 1997) {
    tDBPackage Cut;
    EXPECT_FALSE(Cut.LoadFromBuffer(1, Bytes.data(), static_cast<int32_t>(Size))) << Size;
    EXPECT_EQ(Cut.GetStringCount() + Cut.GetEpisodeCount() + Cut.GetQuestionCount(), 0) << Size;
  }
}

}  // namespace
