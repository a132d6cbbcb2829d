// The asked-questions record: adding, looking up and removing ids, a full
// record, and its save chunk as bytes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/ByteOrder.h"
#include "Quiz/QuestionsAsked.h"
#include "Support/AssertRecorder.h"
#include "Support/DBQuestionTestAccess.h"

namespace {

// Checks the record of asked question ids through its one shared instance, which the fixture
// empties before and after each test so that no ids leak between them. Tests fill the record
// through throwaway questions, then read it back as a plain list or as save-chunk bytes. Saving,
// loading and resetting are static calls on that same instance, so their effect shows in IDs().
class QuestionsAsked : public ::testing::Test {
 protected:
  void SetUp() override { m_pAsked->ClearQuestionsAsked(); }
  void TearDown() override { m_pAsked->ClearQuestionsAsked(); }

  // Makes a new object at each call, so two calls with one id give different pointers and a match
  // can only come from the id. The fixture keeps the objects alive until the test ends.
  const tDBQuestion* Q(int32_t ID) {
    m_Questions.emplace_back(new tDBQuestion());
    tDBQuestionTestAccess::Set(*m_Questions.back(), tDBQuestion::QUESTIONTYPE_STANDARD, ID);
    return m_Questions.back().get();
  }
  std::vector<int32_t> IDs() const {
    std::vector<int32_t> Out;
    for (int32_t i = 0; i < m_pAsked->GetCount(); ++i) Out.push_back(m_pAsked->GetID(i));
    return Out;
  }
  // The buffer starts as 0xEE bytes, so a byte that SaveData leaves unwritten can be told from a
  // saved zero.
  std::vector<uint8_t> Saved() const {
    std::vector<uint8_t> Bytes(tQuestionsAsked::CHUNK_SIZE, 0xEE);
    tQuestionsAsked::SaveData(Bytes.data(), static_cast<int32_t>(Bytes.size()), nullptr);
    return Bytes;
  }

  AssertRecorder m_Asserts;
  tQuestionsAsked* m_pAsked = tQuestionsAsked::Instance();
  std::vector<std::unique_ptr<tDBQuestion>> m_Questions;
};

TEST_F(QuestionsAsked, RemovingTakesEveryEntryOfTheIdAndKeepsTheOrder) {
  for (int32_t ID : {5, 7, 9, 7, 11}) m_pAsked->AddQuestionAsked(Q(ID));
  m_pAsked->AddQuestionAsked(nullptr);
  EXPECT_TRUE(m_pAsked->HasQuestionBeenAsked(Q(7)));
  EXPECT_FALSE(m_pAsked->HasQuestionBeenAsked(nullptr));
  m_pAsked->RemoveQuestionAsked(Q(7));
  EXPECT_EQ(IDs(), (std::vector<int32_t>{5, 9, 11}));
  m_pAsked->RemoveQuestionAsked(Q(8));
  m_pAsked->RemoveQuestionAsked(nullptr);
  EXPECT_EQ(IDs(), (std::vector<int32_t>{5, 9, 11}));
  EXPECT_FALSE(m_pAsked->HasQuestionBeenAsked(Q(7)));
}

TEST_F(QuestionsAsked, TheCurrentQuizsIdsSurviveARefillFromEarlierQuizzes) {
  for (int32_t ID : {5, 7, 9}) m_pAsked->AddQuestionAsked(Q(ID));
  m_pAsked->BeginQuiz();
  for (int32_t ID : {7, 11}) m_pAsked->AddQuestionAsked(Q(ID));
  EXPECT_EQ(m_pAsked->GetQuizStart(), 3);
  // The record is 5, 7, 9, then 7, 11 from the mark at 3. Only the 7 at place 1 lies before the
  // mark, so it goes and the mark drops to 2; 11 belongs to the current quiz and stays.
  m_pAsked->RemoveQuestionAskedBeforeQuiz(Q(7));
  m_pAsked->RemoveQuestionAskedBeforeQuiz(Q(11));
  EXPECT_EQ(IDs(), (std::vector<int32_t>{5, 9, 7, 11}));
  EXPECT_EQ(m_pAsked->GetQuizStart(), 2);
  // A full removal takes the quiz's ids too; the mark follows what it took.
  m_pAsked->RemoveQuestionAsked(Q(5));
  // Removing 5 took the mark from 2 to 1; this 7 stands at place 1, on the quiz's side, so the
  // mark stays at 1.
  m_pAsked->RemoveQuestionAsked(Q(7));
  EXPECT_EQ(IDs(), (std::vector<int32_t>{9, 11}));
  EXPECT_EQ(m_pAsked->GetQuizStart(), 1);
  // A loaded record is all earlier quizzes'.
  const std::vector<uint8_t> Bytes = Saved();
  m_pAsked->BeginQuiz();
  m_pAsked->AddQuestionAsked(Q(13));
  ASSERT_TRUE(tQuestionsAsked::LoadData(Bytes.data(), static_cast<int32_t>(Bytes.size()), nullptr));
  EXPECT_EQ(m_pAsked->GetQuizStart(), 2);
}

TEST_F(QuestionsAsked, AFullRecordDropsItsOldestId) {
  for (int32_t i = 0; i < tQuestionsAsked::MAX_QUESTIONS; ++i) m_pAsked->AddQuestionAsked(Q(1000 + i));
  EXPECT_EQ(m_pAsked->GetCount(), 7500);
  // The record holds ids 1000 to 8499 here, so 99 pushes out 1000 and takes place 7499.
  m_pAsked->AddQuestionAsked(Q(99));
  EXPECT_EQ(m_pAsked->GetCount(), 7500);
  EXPECT_FALSE(m_pAsked->HasQuestionBeenAsked(Q(1000)));
  EXPECT_TRUE(m_pAsked->HasQuestionBeenAsked(Q(1001)));
  EXPECT_EQ(m_pAsked->GetID(0), 1001);
  EXPECT_EQ(m_pAsked->GetID(7499), 99);
}

TEST_F(QuestionsAsked, TheChunkIsTheIdsThenTheCountBigEndian) {
  for (int32_t ID : {1234, 2, 3}) m_pAsked->AddQuestionAsked(Q(ID));
  const std::vector<uint8_t> Bytes = Saved();
  // 1234 is 0x04D2, high byte first. At four bytes each, 7500 ids fill bytes 0 to 29999, and the
  // count follows at 30000, which makes 30004 bytes.
  EXPECT_EQ((std::vector<uint8_t>(Bytes.begin(), Bytes.begin() + 4)), (std::vector<uint8_t>{0x00, 0x00, 0x04, 0xD2}));
  EXPECT_EQ(ByteOrder_LoadBE32(Bytes.data() + 8), 3u);
  EXPECT_EQ(ByteOrder_LoadBE32(Bytes.data() + 12), 0u) << "entries past the count are saved as they stand";
  EXPECT_EQ(ByteOrder_LoadBE32(Bytes.data() + 30000), 3u);

  tQuestionsAsked::ResetData(nullptr);
  EXPECT_EQ(m_pAsked->GetCount(), 0);
  ASSERT_TRUE(tQuestionsAsked::LoadData(Bytes.data(), 30004, nullptr));
  for (int32_t ID : {1234, 2, 3}) EXPECT_TRUE(m_pAsked->HasQuestionBeenAsked(Q(ID))) << ID;
  EXPECT_FALSE(m_pAsked->HasQuestionBeenAsked(Q(0))) << "zeroed entries past the count mean nothing";
  EXPECT_EQ(m_Asserts.Count(), 0);
}

TEST_F(QuestionsAsked, ABadChunkIsRefusedAndTheRecordStays) {
  m_pAsked->AddQuestionAsked(Q(42));
  std::vector<uint8_t> Bytes = Saved();
  // The chunk's first id now differs from the record's 42, so a load that copied ids before
  // refusing would show.
  ByteOrder_StoreBE32(Bytes.data(), 77);
  const struct {
    int32_t m_Size;
    int32_t m_Count;
  } Rows[] = {{30000, 1}, {30008, 1}, {30004, 7501}, {30004, -1}};
  for (const auto& rRow : Rows) {
    SCOPED_TRACE(std::to_string(rRow.m_Size) + " bytes, count " + std::to_string(rRow.m_Count));
    std::vector<uint8_t> Chunk = Bytes;
    Chunk.resize(static_cast<size_t>(rRow.m_Size), 0);
    // The count belongs at byte 30000, but the 30000-byte chunk ends there, so its last four bytes
    // take it and the write stays inside the buffer.
    ByteOrder_StoreBE32(Chunk.data() + 30000 - (rRow.m_Size < 30004 ? 4 : 0), static_cast<uint32_t>(rRow.m_Count));
    EXPECT_FALSE(tQuestionsAsked::LoadData(Chunk.data(), rRow.m_Size, nullptr));
    EXPECT_EQ(IDs(), (std::vector<int32_t>{42}));
  }
  EXPECT_EQ(m_Asserts.Count(), kAssertsOn ? 4 : 0);
  if (kAssertsOn) {
    EXPECT_TRUE(m_Asserts.Contains("Incorrect data size in tQuestionAnsked::LoadData()"));
  }
  // A full count loads.
  ByteOrder_StoreBE32(Bytes.data() + 30000, 7500);
  // 7500 is the largest count accepted, one below the refused 7501.
  EXPECT_TRUE(tQuestionsAsked::LoadData(Bytes.data(), 30004, nullptr));
  EXPECT_EQ(m_pAsked->GetCount(), 7500);
}

}  // namespace
