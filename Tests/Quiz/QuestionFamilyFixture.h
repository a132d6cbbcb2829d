// The question families' tests: the quiz engine's fixture with content
// written by dbpack from the records the test describes, each picture's file
// an empty package on the disc (so that media items name their files at
// once and nothing is read later), the loading manager without its thread,
// the main texts the classes show, a display rate of 60 Hz, and questions
// made by the quiz's factory and played through QuestionCycle.
//
//   Content C;
//   C.Pic(201);
//   C.Question(1900, tDBQuestion::QUESTIONTYPE_STANDARD).Answer("Lion", true, 201).Answer("Tern");
//   ASSERT_TRUE(LoadFamily(C));
//   tQuestionType* pQ = Make(1900);     // initialised, owned by the fixture
//   QuestionCycle Cycle(pQ, &m_Clock);
#pragma once

#include <string>
#include <vector>

#include "LoadingManager/LoadingManager.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLHistory.h"
#include "QFInput/QFInput.h"
#include "QFScreen/QFScreen.h"
#include "QuizEngineFixture.h"
#include "Quiz/Quiz.h"
#include "Support/MainTestHook.h"
#include "Support/QuestionCycle.h"
#include "Support/TestPackages.h"

// The button that answers from each slot (1 to 4; 0 is none).
constexpr uint32_t BUTTON[5] = {0, tQFInput::ACTION_DOWN, tQFInput::ACTION_RIGHT, tQFInput::ACTION_LEFT,
                                tQFInput::ACTION_UP};

struct Content {
  struct tAnswerRow {
    std::string m_Text;
    bool m_bCorrect;
    int32_t m_Picture;
    int32_t m_Order;
  };
  struct tQuestionRow {
    int32_t m_ID;
    int32_t m_Type;
    int32_t m_Picture = -1;
    int32_t m_Episode = 0;
    std::string m_Text;
    std::string m_Tag;
    std::vector<tAnswerRow> m_Answers;
    std::vector<std::pair<std::string, int32_t>> m_Facts;
    tQuestionRow& Answer(const std::string& Text, bool bCorrect = false, int32_t Picture = -1, int32_t Order = -1) {
      m_Answers.push_back({Text, bCorrect, Picture, Order < 0 ? static_cast<int32_t>(m_Answers.size()) : Order});
      return *this;
    }
    tQuestionRow& Fact(const std::string& Text, int32_t Order) {
      m_Facts.push_back({Text, Order});
      return *this;
    }
    tQuestionRow& Pic(int32_t Picture) {
      m_Picture = Picture;
      return *this;
    }
    tQuestionRow& Tag(const std::string& Text) {
      m_Tag = Text;
      return *this;
    }
    tQuestionRow& In(int32_t Episode) {
      m_Episode = Episode;
      return *this;
    }
  };
  std::vector<int32_t> m_Pictures;
  std::vector<int32_t> m_Videos;
  std::vector<tQuestionRow> m_Questions;
  std::string m_Extra;

  void Pic(int32_t ID, bool bVideo = false) {
    m_Pictures.push_back(ID);
    if (bVideo) m_Videos.push_back(ID);
  }
  tQuestionRow& Question(int32_t ID, int32_t Type, const std::string& Text = "") {
    m_Questions.push_back({ID, Type});
    m_Questions.back().m_Text = Text.empty() ? "Q" + std::to_string(ID) : Text;
    return m_Questions.back();
  }
  // An episode of series 1 holding the listed pictures, with a fact file of
  // that long description (none when empty).
  void Episode(int32_t ID, const std::vector<int32_t>& Pictures, const std::string& FactDescription = "") {
    std::string Ids;
    for (int32_t p : Pictures) Ids += " " + std::to_string(p);
    const int32_t FactFile = FactDescription.empty() ? -1 : ID;
    m_Extra += "episode { episode_id " + std::to_string(ID) + " series_id 1 fact_file_id " + std::to_string(FactFile) +
               " picture_ids [" + Ids + " ] }\n";
    if (!FactDescription.empty())
      m_Extra += "fact_file { fact_file_id " + std::to_string(ID) + " name_string_id \"F\" long_description_string_id \"" +
                 FactDescription + "\" }\n";
  }

  static std::string Quoted(const std::string& Text) { return "\"" + Text + "\""; }
  std::string Text() const {
    std::string Out = "series { series_id 1 question_ids [";
    for (const tQuestionRow& q : m_Questions) Out += " " + std::to_string(q.m_ID);
    Out += " ] }\n" + m_Extra;
    for (int32_t p : m_Pictures) {
      bool bVideo = false;
      for (int32_t v : m_Videos) bVideo = bVideo || v == p;
      Out += "picture { picture_id " + std::to_string(p) + " asset_file_name \"images/1/" + std::to_string(p) +
             "\" width 256 height 192" + (bVideo ? " has_video 1" : "") + " aspect { aspect 7 x 0.25 y 0.5 width 0.5 height 0.25 } }\n";
    }
    for (const tQuestionRow& q : m_Questions) {
      Out += "question { question_id " + std::to_string(q.m_ID) + " question_string_id " + Quoted(q.m_Text) +
             " question_type " + std::to_string(q.m_Type) + " difficulty 0 episode_id " + std::to_string(q.m_Episode) +
             " picture_id " + std::to_string(q.m_Picture);
      if (!q.m_Tag.empty()) Out += " tag_string_id " + Quoted(q.m_Tag);
      int32_t n = 0;
      for (const tAnswerRow& a : q.m_Answers)
        Out += "\n  answer { answer_id " + std::to_string(++n) + " string_id " + Quoted(a.m_Text) + " order " +
               std::to_string(a.m_Order) + " picture_id " + std::to_string(a.m_Picture) + " correct " +
               (a.m_bCorrect ? "1" : "0") + " }";
      for (const auto& f : q.m_Facts)
        Out += "\n  fact { string_id " + Quoted(f.first) + " order " + std::to_string(f.second) + " }";
      Out += " }\n";
    }
    return Out;
  }
};

class QuestionFamilyTest : public QuizEngineTest {
 protected:
  void SetUp() override {
    QuizEngineTest::SetUp();
    m_SavedFps = FPS;
    FPS = 60.0f;
    m_pSavedTree = Engine()->GetAnimTree();
    tMainTestHook::SetMainText("what_is_it_intro", "What is it?");
    tMainTestHook::SetMainText("facts_intro", "Guess from the facts");
    tMainTestHook::SetMainText("true_text", "True");
    tMainTestHook::SetMainText("false_text", "False");
    tLoadingManager::Init();
    g_pLoadingManager->Initialise(false);
    tStandardQuestion_ResetStatics();
  }
  void TearDown() override {
    for (tQuestionType* p : m_Made) QFDelete(p);
    m_Made.clear();
    tQuizEngineTestAccess::Reset();
    tQuizEngineTestAccess::SetAnimTree(m_pSavedTree);
    tQuizEngineTestAccess::SetEngineMovingCamera(false);
    tQuizEngineTestAccess::SetQuizScreen(nullptr);
    tMLHistory::m_spCurrentScreen = nullptr;
    tLoadingManager::Shutdown();
    tMainTestHook::ClearMainTexts();
    tStandardQuestion_ResetStatics();
    FPS = m_SavedFps;
    QuizEngineTest::TearDown();
  }
  static void tStandardQuestion_ResetStatics() { tQuizEngine::ResetQuestionStatics(); }

  // Every picture's file on the disc, then the content.
  bool LoadFamily(const Content& rContent) {
    const std::vector<uint8_t> Empty = TestPackage("set QFAS\n");
    for (int32_t p : rContent.m_Pictures)
      m_Disc.WriteBytes("images/1/" + std::to_string(p) + ".ast", Empty.data(), Empty.size());
    RefreshDisc();
    return LoadText(rContent.Text());
  }
  // A question object of the content question's class, initialised; the
  // fixture deletes it.
  tQuestionType* Make(int32_t ID) {
    const tDBQuestion* pQuestion = Q(ID);
    EXPECT_NE(pQuestion, nullptr) << ID;
    if (!pQuestion) return nullptr;
    tQuestionType* p = tQuiz::GenerateQuestionType(pQuestion->GetQuestionType());
    if (p) {
      p->Initialise(pQuestion);
      m_Made.push_back(p);
    }
    return p;
  }
  // A quiz in the engine whose one mini-round holds the content questions
  // (the quiz owns them), the first current.
  tQuiz* InstallQuiz(const std::vector<int32_t>& IDs, tQuiz::tQuizRoundMode Mode, bool bQuizMode) {
    tQuiz* pQuiz = new (XQMEM_NORMAL, __LINE__, "QuestionFamilyFixture.h") tQuiz();
    pQuiz->CreateRounds(1);
    pQuiz->SetRoundMode(Mode);
    tMiniRound* pRound = pQuiz->GetMiniRound(0);
    pRound->InitialiseMiniRound(static_cast<int32_t>(IDs.size()));
    for (int32_t ID : IDs) {
      tQuestionType* p = tQuiz::GenerateQuestionType(Q(ID)->GetQuestionType());
      p->Initialise(Q(ID));
      pRound->AddQuestion(p);
    }
    pQuiz->Start();
    tQuizEngineTestAccess::SetQuiz(pQuiz, true);
    tQuizEngineTestAccess::SetQuizMode(bQuizMode);
    return pQuiz;
  }
  // The reports of the test, but for the empty picture files (too short to
  // be asset files) and the quiz sound's missing sound manager, which this
  // suite does not make.
  int32_t Reports() const {
    return m_Asserts.Count() - m_Asserts.CountContaining("is not an asset file") -
           m_Asserts.CountContaining("Sound Manager not created yet");
  }
  // A picture's path in the media sets' group.
  static std::string GalleryPath(int32_t ID) { return "\\\\gallery\\" + std::to_string(ID); }
  static std::string Path(tFEMediaItem* pItem) {
    char Buffer[96] = "";
    if (pItem) pItem->GetPath(Buffer);
    return Buffer;
  }

  float m_SavedFps = 60.0f;
  tQFAnimTree* m_pSavedTree = nullptr;
  std::vector<tQuestionType*> m_Made;
};
