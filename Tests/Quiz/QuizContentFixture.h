// Content for the quiz's tests: packages written by the dbpack format library
// from a small description, loaded as the game's content database.
//
//   QuizContent Content;
//   Content.Episode(100, 1);                                 // episode 100 of series 1
//   Content.Question(1500, tDBQuestion::QUESTIONTYPE_STANDARD, 0, 100);
//   ASSERT_TRUE(LoadContent(Content));                       // in a QuizContentTest
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "DB/DBPackage.h"
#include "DBPackFormat.h"
#include "Platform/DVD.h"
#include "QFMaths/QFAlgebra.h"
#include "Quiz/QuestionsAsked.h"
#include "Quiz/QuizEngine.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Support/FileLayerFixture.h"
#include "Support/Fakes/FakeQuizNeighbours.h"
#include "Support/MainTestHook.h"
#include "TestPaths.h"

// Builds small content databases for tests: a description of series, episodes and questions
// becomes package source text, is packed to bytes and loaded as the game's database. Episode,
// Question and Chain only append rows; Text() resolves the links between them, so an episode may
// be described after its questions. The fixture sets up the global state around this, such as
// language, profile and random seed, and each load replaces the previous content.
struct QuizContent {
  struct tQuestion {
    int32_t m_ID, m_Type, m_Difficulty, m_Episode, m_Parent, m_Child, m_NumAnswers, m_EntryDifficulty;
  };
  struct tEpisode {
    int32_t m_ID, m_Series, m_DLC;
  };
  std::vector<int32_t> m_Series;
  std::vector<tEpisode> m_Episodes;
  std::vector<tQuestion> m_Questions;

  // A series is listed once, at its first episode, so the order in which series are first named is
  // their order in the package.
  void Episode(int32_t ID, int32_t Series, int32_t DLC = 0) {
    bool bKnown = false;
    for (int32_t S : m_Series) bKnown = bKnown || S == Series;
    if (!bKnown) m_Series.push_back(Series);
    m_Episodes.push_back({ID, Series, DLC});
  }
  // The entry's difficulty in the episode is the question's unless given.
  void Question(int32_t ID, int32_t Type, int32_t Difficulty, int32_t Episode, int32_t Parent = 0, int32_t Child = 0,
                int32_t NumAnswers = 4, int32_t EntryDifficulty = -100) {
    // -100 stands for no value given, so other numbers, -1 included, can be passed as the entry's
    // own difficulty.
    m_Questions.push_back({ID, Type, Difficulty, Episode, Parent, Child, NumAnswers,
                           EntryDifficulty == -100 ? Difficulty : EntryDifficulty});
  }
  // A chain of n parts of one type, ids First, First + 1, ...
  void Chain(int32_t First, int32_t n, int32_t Type, int32_t Difficulty, int32_t Episode) {
    // Each part names its neighbours, with 0 at the ends: First 1500 and n 3 give 1500 (parent 0,
    // child 1501), 1501 (1500, 1502) and 1502 (1501, 0).
    for (int32_t i = 0; i < n; ++i)
      Question(First + i, Type, Difficulty, Episode, i > 0 ? First + i - 1 : 0, i + 1 < n ? First + i + 1 : 0);
  }
  int32_t SeriesOf(int32_t Episode) const {
    for (const tEpisode& r : m_Episodes)
      if (r.m_ID == Episode) return r.m_Series;
    return -1;
  }

  std::string Text() const {
    std::string Out;
    for (int32_t Series : m_Series) {
      Out += "series { series_id " + std::to_string(Series) + " question_ids [";
      // A question whose episode was not described gets -1 from SeriesOf, so it joins no series
      // list, though its own record is still written below.
      for (const tQuestion& q : m_Questions)
        if (SeriesOf(q.m_Episode) == Series) Out += " " + std::to_string(q.m_ID);
      Out += " ] }\n";
    }
    for (const tEpisode& e : m_Episodes) {
      Out += "episode { episode_id " + std::to_string(e.m_ID) + " series_id " + std::to_string(e.m_Series) + " dlc " +
             std::to_string(e.m_DLC);
      // Counts only this episode's questions, so sort_order runs from 0 without gaps, in the order
      // they were described.
      int32_t Order = 0;
      for (const tQuestion& q : m_Questions)
        if (q.m_Episode == e.m_ID)
          Out += "\n  quiz_question { episode_id " + std::to_string(e.m_ID) + " question_id " + std::to_string(q.m_ID) +
                 " difficulty " + std::to_string(q.m_EntryDifficulty) + " sort_order " + std::to_string(Order++) + " }";
      Out += " }\n";
    }
    for (const tQuestion& q : m_Questions) {
      Out += "question { question_id " + std::to_string(q.m_ID) + " question_string_id \"Q" + std::to_string(q.m_ID) +
             "\" question_type " + std::to_string(q.m_Type) + " difficulty " + std::to_string(q.m_Difficulty) +
             " episode_id " + std::to_string(q.m_Episode) + " parent_question_id " + std::to_string(q.m_Parent) +
             " child_question_id " + std::to_string(q.m_Child);
      // The first answer is the right one. Ids run from 1, while the order and the texts A0, A1
      // and so on run from 0.
      for (int32_t a = 0; a < q.m_NumAnswers; ++a)
        Out += "\n  answer { answer_id " + std::to_string(a + 1) + " string_id \"A" + std::to_string(a) +
               "\" order " + std::to_string(a) + " correct " + (a == 0 ? "1" : "0") + " }";
      Out += " }\n";
    }
    return Out;
  }
};

// The file layer, the content database, profile 0 active at a child's age
// group, an empty asked record and ring, a seeded generator.
class QuizContentTest : public FileLayerTest {
 protected:
  void SetUp() override {
    FileLayerTest::SetUp();
    tMainTestHook::SetLanguagePrefix("enGB");
    FakeQuiz_Reset();
    SetProfile(tProfile::DIFFICULTY_CHILD);
    tQuestionsAsked::Instance()->ClearQuestionsAsked();
#if ORBIAN_RELEASE_BUILD
    tQuizEngine::Instance()->ClearQuestionsAsked();
#endif
    // A fixed seed makes random draws repeat from run to run.
    QFAlgebra_SetRand(1);
  }
  void TearDown() override {
    ResetDB();
    tQuestionsAsked::Instance()->ClearQuestionsAsked();
    tOrbianSaveSystem::Get()->SetActiveProfile(-1);
    FileLayerTest::TearDown();
  }
  // Destroys the one database object and builds a new one in the same storage, so questions
  // fetched before the reset must be looked up again.
  static void ResetDB() {
    tDBPackage& DB = tDBPackage::Get();
    DB.~tDBPackage();
    new (&DB) tDBPackage();
  }
  static void SetProfile(tProfile::tQuestionDifficulty AgeGroup) {
    tOrbianSaveSystem* pSave = tOrbianSaveSystem::Get();
    pSave->SetActiveProfile(0);
    pSave->GetProfile(0)->SetDifficulty(AgeGroup);
  }
  bool LoadText(const std::string& Source) {
    std::vector<uint8_t> Bytes;
    std::string Error;
    // The header's package number and language match the 1 passed to LoadFromBuffer and the prefix
    // set in SetUp. A failed write is reported with the writer's message but does not stop the
    // load.
    EXPECT_TRUE(DBPack_WriteText("package 1\nlanguage enGB\n" + Source, Bytes, Error)) << Error;
    ResetDB();
    return tDBPackage::Get().LoadFromBuffer(1, Bytes.data(), static_cast<int32_t>(Bytes.size()));
  }
  bool LoadContent(const QuizContent& rContent) { return LoadText(rContent.Text()); }
  // The sample disc that the build writes: its folder is the disc, and its
  // package is the content database.
  bool LoadSampleDisc() {
    const std::string Disc = ORBIAN_TEST_BINARY_DIR "/disc";
    HostDVDSetFolders(Disc, m_Out.Path() + "/out");
    // Binary mode keeps the package bytes unchanged; a file that cannot be opened gives an empty
    // buffer, not an error at this point.
    std::ifstream In(Disc + "/DB/package_1_enGB.dat", std::ios::binary);
    const std::vector<uint8_t> Bytes((std::istreambuf_iterator<char>(In)), {});
    ResetDB();
    return tDBPackage::Get().LoadFromBuffer(1, Bytes.data(), static_cast<int32_t>(Bytes.size()));
  }
  static const tDBQuestion* Q(int32_t ID) { return tDBPackage::Get().GetQuestionByID(ID); }
};
