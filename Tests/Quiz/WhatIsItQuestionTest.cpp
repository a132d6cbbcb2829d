// The what-is-it question: the hidden picture and its cover, the tiles'
// drop-in in the seeded order and the wait for every drop report, the
// reveal clock by difficulty and its cycle, the tiles closed by their
// animation's end, leaving by rows, the correct icon and the gallery offer;
// select parameters from the screen file outside the tiles change nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "MenuLib/MLBaseControl.h"
#include "QuestionFamilyFixture.h"
#include "Quiz/WhatIsItQuestion.h"
#include "Support/GalleryTestSupport.h"
#include "Support/Fakes/FakeQuizNeighbours.h"

namespace {

typedef tDBQuestion tDBQ;
typedef tScreenQuestionTypeOne tQS;
typedef tQuestionType tQT;

constexpr uint32_t ALL_DROPS = 0x1FFFFFEu;  // bits 1 to 24

class WhatIsItQuestion : public QuestionFamilyTest {
 protected:
  void SetUp() override {
    QuestionFamilyTest::SetUp();
    FPS = 50.0f;
    GalleryTest_ResetTaggable();
  }
  void TearDown() override {
    for (tMLBaseControl* p : m_Tiles) QFDelete(p);
    QuestionFamilyTest::TearDown();
  }
  void LoadWhatIsIt(bool bCover) {
    Content C;
    for (int32_t Pic = 210; Pic <= 213; ++Pic) C.Pic(Pic);
    if (bCover) C.Pic(tWhatIsItQuestion::COVER_IMAGE_ID);
    C.Question(2902, tDBQ::QUESTIONTYPE_WHATISIT)
        .Answer("Lion", true, 210)
        .Answer("Tern", false, 211)
        .Answer("Eland", false, 212)
        .Answer("Okapi", false, 213);
    ASSERT_TRUE(LoadFamily(C));
  }
  // The question, loaded and set up.
  tWhatIsItQuestion* SetUpQuestion(tQuestionType* pQuestion) {
    tWhatIsItQuestion* p = static_cast<tWhatIsItQuestion*>(pQuestion);
    p->LoadData();
    p->Setup();
    return p;
  }
  // A tile control of the screen with that select parameter.
  tMLBaseControl* Tile(int32_t SelectParam) {
    tMLBaseControl* p = new (XQMEM_NORMAL, __LINE__, __FILE__)
        tMLBaseControl(("tile" + std::to_string(m_Tiles.size())).c_str(), nullptr, tMLBaseControl::BASE, false);
    p->SetSelectFnParam(SelectParam);
    m_Tiles.push_back(p);
    return p;
  }
  // The tile's animation ends with that kind of completion.
  void EndTileAnimation(int32_t Tile, int32_t Kind) {
    tWhatIsItQuestion::ResetTile(this->Tile(Tile), reinterpret_cast<tMLBaseControl*>(static_cast<intptr_t>(Kind)),
                                 ACTION_ANIMCOMPLETE, 0);
  }
  static uint32_t State() { return static_cast<uint32_t>(QuestionCycle::Int(tQS::ID_ANST)); }
  static uint32_t StateTwo() { return static_cast<uint32_t>(QuestionCycle::Int(tQS::ID_AST2)); }
  // Running frames at 50 Hz until a tile opens: the frames it took.
  int32_t FramesToNextFlip(tWhatIsItQuestion* p, int32_t Limit = 200) {
    const uint32_t Before = State();
    for (int32_t Frame = 1; Frame <= Limit; ++Frame) {
      m_Clock.AdvanceMilliseconds(20);
      p->RunLogic();
      if (State() != Before) return Frame;
    }
    return -1;
  }

  std::vector<tMLBaseControl*> m_Tiles;
};

TEST_F(WhatIsItQuestion, TilesDropInTheSeededOrderAndTheQuestionWaitsForEveryReport) {
  LoadWhatIsIt(true);
  tWhatIsItQuestion* p = SetUpQuestion(Make(2902));
  // The hidden picture, then the cover.
  const int32_t Hidden = p->GetAnswerMedia(0)->GetImageID();
  EXPECT_GE(Hidden, 210);
  EXPECT_LE(Hidden, 213);
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANI4), GalleryPath(Hidden) + "," + GalleryPath(4411));
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_QEST), "What is it?");
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_CAID), 0);
  EXPECT_EQ(State(), 1u);  // the on-animation
  // The look-up is an order of all 24 tiles.
  uint32_t Seen = 0;
  for (int32_t n = 0; n < 24; ++n) Seen |= 1u << p->GetTileLookUp(n);
  EXPECT_EQ(Seen, 0xFFFFFFu);

  // The first tile drops at once, each next one after more than 50 ms:
  // every third frame at 50 Hz.
  p->PlayAnimation(tQT::QA_TYPE_MAIN_ON);
  EXPECT_EQ(p->GetTileShownCount(), 1);
  EXPECT_EQ(StateTwo(), 1u << (p->GetTileLookUp(0) + 1));
  std::vector<int32_t> DropFrames;
  uint32_t Expected = StateTwo();
  for (int32_t Frame = 1; Frame <= 80; ++Frame) {
    m_Clock.AdvanceMilliseconds(20);
    const int32_t Before = p->GetTileShownCount();
    EXPECT_TRUE(p->UpdateWhileAnimating());
    if (p->GetTileShownCount() != Before) {
      DropFrames.push_back(Frame);
      Expected |= 1u << (p->GetTileLookUp(Before) + 1);
      EXPECT_EQ(StateTwo(), Expected) << Frame;
    }
  }
  ASSERT_EQ(DropFrames.size(), 23u);
  for (size_t i = 0; i < DropFrames.size(); ++i) EXPECT_EQ(DropFrames[i], 3 * static_cast<int32_t>(i + 1));
  EXPECT_EQ(StateTwo(), ALL_DROPS);
  EXPECT_EQ(static_cast<uint32_t>(QuestionCycle::Int(tQS::ID_IMST)), ALL_DROPS);

  // Reports outside 1 to 24 mark no tile; the question goes idle only once
  // all 24 are reported and the last report completed the animation.
  for (int32_t Param : {0, 25, 200, -1}) p->TriggerQuestionAnim(-1, Param, 3);
  for (int32_t n = 0; n < 24; ++n) EXPECT_FALSE(p->GetTileDropped(n));
  for (int32_t Tile = 1; Tile < 24; ++Tile) p->TriggerQuestionAnim(-1, Tile, 3);
  EXPECT_TRUE(p->UpdateWhileAnimating());
  p->TriggerQuestionAnim(-1, 24, 3);
  EXPECT_FALSE(p->UpdateWhileAnimating());
  EXPECT_EQ(p->GetCurrentAnimation(), tQT::QA_TYPE_IDLE_PLAY);
  EXPECT_EQ(StateTwo(), 0u);
  for (int32_t Button = 1; Button <= 4; ++Button) EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANVI, Button), 1);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_QSFO), 1);
  // The drop sound needs no sound manager to be asked for.
  p->TriggerQuestionAnim(0, 3, 0);
  EXPECT_EQ(Reports(), 0) << m_Asserts.Describe();
}

TEST_F(WhatIsItQuestion, TilesOpenByTheDifficultysClockAndCloseAtTheEndOfTheirAnimation) {
  LoadWhatIsIt(false);
  tQuizEngineTestAccess::SetDifficulty(tProfile::DIFFICULTY_ADULT);
  InstallQuiz({2902}, tQuiz::ROUND_MODE_POINTS_FOR_ALL, false);
  tQuizEngineTestAccess::PutInState(tRunQuestion::Instance());
  tWhatIsItQuestion* p = SetUpQuestion(Engine()->GetQuiz()->GetCurrentQuestion());
  // Without the cover only the hidden picture is named.
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_ANI4), GalleryPath(p->GetAnswerMedia(0)->GetImageID()));
  tQS::SetAnimationState(0, false);
  // More than 900 ms: the 46th frame at 50 Hz, not the 45th.
  EXPECT_EQ(FramesToNextFlip(p), 46);
  uint32_t Open = State();
  ASSERT_EQ(tWhatIsItQuestion::GetFlippedCount(), 1);
  int32_t Tile = 0;
  while (!((Open >> Tile) & 1u)) ++Tile;
  // A completion of kind 1 leaves the tile open; kinds 2 and 3 close it.
  EndTileAnimation(Tile, 1);
  EXPECT_EQ(State(), Open);
  EndTileAnimation(Tile, 2);
  EXPECT_EQ(State(), 0u);
  tQS::SetAnimationState(Tile, true);
  EndTileAnimation(Tile, 3);
  EXPECT_EQ(State(), 0u);
  // Tiles outside 0 to 23 are never put back.
  tQS::SetAnimationState(-1, false);
  for (int32_t Param : {24, 32, 200, -1}) EndTileAnimation(Param, 3);
  EXPECT_EQ(State(), 0xFFFFFFFFu);
  tQS::SetAnimationState(0, false);

  // Every tile opens once in a cycle; then the cycle starts again and any
  // tile may open.
  uint32_t Cycle = 1u << Tile;
  for (int32_t n = 1; n < 24; ++n) {
    ASSERT_EQ(FramesToNextFlip(p), 46) << n;
    const uint32_t Now = State();
    EXPECT_EQ(Now & Cycle, 0u) << "a tile opened twice in a cycle";
    Cycle |= Now;
    int32_t Opened = 0;
    while (!((Now >> Opened) & 1u)) ++Opened;
    EndTileAnimation(Opened, 3);
  }
  EXPECT_EQ(tWhatIsItQuestion::GetFlipped(), 0xFFFFFFu);
  EXPECT_EQ(FramesToNextFlip(p), 46);
  EXPECT_EQ(tWhatIsItQuestion::GetFlippedCount(), 1);

  // Once the question is complete no tile opens or closes by itself.
  Open = State();
  p->SelectAnswer(p->GetCorrectAnswerNum(), 0);
  ASSERT_TRUE(p->GetQuestionComplete());
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_CAID), 1);
  tQS::SetAnimationState(static_cast<int32_t>(Open), false);
  for (int32_t n = 0; n < 24; ++n) EndTileAnimation(n, 3);
  EXPECT_EQ(State(), Open);
  EXPECT_EQ(FramesToNextFlip(p, 100), -1);
  EXPECT_EQ(Reports(), 0) << m_Asserts.Describe();
}

TEST_F(WhatIsItQuestion, LeavingDropsSixRowsAndPutsEveryTileBack) {
  LoadWhatIsIt(true);
  tWhatIsItQuestion* p = SetUpQuestion(Make(2902));
  // A wrong answer of team 0 in the quest: no correct icon.
  const int32_t Wrong = p->GetCorrectAnswerNum() == 1 ? 2 : 1;
  p->SelectAnswer(Wrong, 0);
  EXPECT_TRUE(p->GetQuestionComplete());
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_CAID), 0);
  p->RegisterImagesWithGallery();
  EXPECT_EQ(GalleryTest_TaggableImages(),
            std::vector<std::string>{std::to_string(p->GetAnswerMedia(0)->GetImageID()) + " 0"});

  tQS::SetAnimationState(0x00F0F0F0, false);
  p->PlayAnimation(tQT::QA_TYPE_MAIN_OFF);
  std::vector<int32_t> RowFrames;
  int32_t Frame = 0;
  while (p->GetRowsLeft() < 6 && Frame < 200) {
    ++Frame;
    m_Clock.AdvanceMilliseconds(20);
    const int32_t Before = p->GetRowsLeft();
    EXPECT_TRUE(p->UpdateWhileAnimating());
    if (p->GetRowsLeft() != Before) RowFrames.push_back(Frame);
  }
  // After 1000 ms, then 150 ms (counted in whole frames) apart.
  EXPECT_EQ(RowFrames, (std::vector<int32_t>{52, 61, 70, 79, 88, 97}));
  EXPECT_EQ(StateTwo(), 0x7Eu << 24);
  // The rows' end: only select parameter 24 with kind 1 or 3.
  EXPECT_TRUE(p->UpdateWhileAnimating());
  p->TriggerQuestionAnim(-1, 24, 2);
  p->TriggerQuestionAnim(-1, 5, 3);
  for (int32_t i = 0; i < 20; ++i) EXPECT_TRUE(p->UpdateWhileAnimating());
  p->TriggerQuestionAnim(-1, 24, 1);
  EXPECT_FALSE(p->UpdateWhileAnimating());
  // Every tile back, then the on-animation.
  EXPECT_EQ(State(), 1u);
  EXPECT_FLOAT_EQ(p->GetTimer(), 0.0f);
  EXPECT_EQ(Reports(), 0) << m_Asserts.Describe();
}

TEST_F(WhatIsItQuestion, ARightAnswerOfTeamZeroInTheQuestSetsTheCorrectIcon) {
  LoadWhatIsIt(true);
  tWhatIsItQuestion* p = SetUpQuestion(Make(2902));
  p->SelectAnswer(p->GetCorrectAnswerNum(), 0);
  EXPECT_TRUE(p->GetAnsweredCorrect(0));
  EXPECT_TRUE(p->GetQuestionComplete());
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_CAID), 1);
  EXPECT_EQ(State(), 1u);
}

}  // namespace
