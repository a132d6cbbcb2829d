// A memory test's narration on the running sound manager: claimed at load
// from the tag text and kept by the question, handed to the narration queue
// once the clip plays (the answers wait for it), and given back when the
// question is left before its clip started.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "DB/DBPackage.h"
#include "DBPackFormat.h"
#include "MenuLib/MLVideo.h"
#include "NarrationFixture.h"
#include "Quiz/MemoryQuestion.h"
#include "Quiz/Quiz.h"
#include "Quiz/QuizEngine.h"
#include "Screen/ScreenQuestionTypeOne.h"
#include "XQMem/XQMem.h"

namespace {

typedef tScreenQuestionTypeOne tQS;

class MemoryQuestionNarration : public NarrationTest {
 protected:
  void SetUp() override {
    NarrationTest::SetUp();
    tQuizEngine::ResetQuestionStatics();
    std::vector<uint8_t> Bytes;
    std::string Error;
    std::string Text =
        "package 1\nlanguage enGB\nseries { series_id 1 question_ids [ 2905 ] }\n"
        "picture { picture_id 214 asset_file_name \"images/1/214\" width 256 height 192 has_video 1 }\n"
        "question { question_id 2905 question_string_id \"Q\" question_type 11 difficulty 0 episode_id 0 "
        "picture_id 214 tag_string_id \"NARRATION_A\"";
    for (int32_t a = 0; a < 4; ++a)
      Text += "\n  answer { answer_id " + std::to_string(a + 1) + " string_id \"A" + std::to_string(a) + "\" order " +
              std::to_string(a) + " correct " + (a == 0 ? "1" : "0") + " }";
    Text += " }\n";
    ASSERT_TRUE(DBPack_WriteText(Text, Bytes, Error)) << Error;
    ResetDB();
    ASSERT_TRUE(tDBPackage::Get().LoadFromBuffer(1, Bytes.data(), static_cast<int32_t>(Bytes.size())));
    tQS::InitialisePreLoad();
    SetVideoState(STATE_WAITING);
  }
  void TearDown() override {
    if (m_pQuestion) QFDelete(m_pQuestion);
    SetVideoState(STATE_WAITING);
    tQuizEngine::ResetQuestionStatics();
    ResetDB();
    NarrationTest::TearDown();
  }
  static void ResetDB() {
    tDBPackage& DB = tDBPackage::Get();
    DB.~tDBPackage();
    new (&DB) tDBPackage();
  }
  static void SetVideoState(int32_t State) {
    tQS::GetDataSource()->SetInteger(static_cast<int32_t>(tQS::ID_VIST), State);
  }
  tMemoryQuestion* Load() {
    m_pQuestion = tQuiz::GenerateQuestionType(tDBQuestion::QUESTIONTYPE_MEMORYTEST);
    m_pQuestion->Initialise(tDBPackage::Get().GetQuestionByID(2905));
    m_pQuestion->LoadData();
    return static_cast<tMemoryQuestion*>(m_pQuestion);
  }

  tQuestionType* m_pQuestion = nullptr;
};

TEST_F(MemoryQuestionNarration, AQuestionLeftBeforeItsClipGivesItsNarrationBack) {
  const int32_t Free = FreeEntities();
  tMemoryQuestion* p = Load();
  ASSERT_NE(p->GetNarration(), nullptr);
  EXPECT_EQ(Effect(p->GetNarration()), "NARRATION_A");
  EXPECT_EQ(FreeEntities(), Free - 1);
  // The manager's poll never takes it back: the question owns it.
  Frame(16.0f);
  Frame(16.0f);
  EXPECT_EQ(FreeEntities(), Free - 1);
  p->Setup();
  EXPECT_EQ(p->GetVideoState(), tMemoryQuestion::VIDEO_PRE_START);
  p->Release();
  EXPECT_EQ(p->GetNarration(), nullptr);
  EXPECT_EQ(FreeEntities(), Free);
  EXPECT_TRUE(Queued().empty());
}

TEST_F(MemoryQuestionNarration, TheNarrationPlaysWithTheClipAndTheQueueGivesItBack) {
  const int32_t Free = FreeEntities();
  tMemoryQuestion* p = Load();
  tSoundEntity* pNarration = p->GetNarration();
  ASSERT_NE(pNarration, nullptr);
  p->Setup();
  Frame(16.0f);
  SetVideoState(STATE_PLAYING);
  p->RunLogic();
  ASSERT_EQ(p->GetVideoState(), tMemoryQuestion::VIDEO_PLAYING);
  EXPECT_EQ(Queued(), (std::vector<std::string>{"NARRATION_A"}));
  // The clip has played, the narration has not: no answers yet.
  SetVideoState(STATE_PLAYREPEATED);
  Frame(16.0f);
  p->RunLogic();
  EXPECT_EQ(p->GetVideoState(), tMemoryQuestion::VIDEO_PLAYING);
  Finish(pNarration);
  Frame(16.0f);
  p->RunLogic();
  EXPECT_EQ(p->GetVideoState(), tMemoryQuestion::VIDEO_COMPLETE);
  // The queue gave it back; leaving the question resets nothing twice.
  EXPECT_EQ(FreeEntities(), Free);
  p->Release();
  EXPECT_EQ(FreeEntities(), Free);
}

}  // namespace
