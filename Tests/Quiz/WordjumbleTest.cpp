// The word-jumble question: the correct answer's letters (spaces included,
// at most 21, whole characters of the engine encoding) in distinct random
// slots, all 21 slots uncovered in a random order one per 250 ms through the
// opening and the running state, the landing sounds' draws, and leaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "QFMaths/QFAlgebra.h"
#include "QuestionFamilyFixture.h"
#include "Quiz/Wordjumble.h"

namespace {

typedef tDBQuestion tDBQ;
typedef tScreenQuestionTypeOne tQS;
typedef tQuestionType tQT;

// Draws scripted for QFAlgebra_Rnd, counted.
std::vector<uint32_t> s_Draws;
int32_t s_DrawCount = 0;
bool ScriptedDraw(uint32_t, uint32_t* pDraw) {
  ++s_DrawCount;
  if (s_Draws.empty()) return false;
  *pDraw = s_Draws.front();
  s_Draws.erase(s_Draws.begin());
  return true;
}

class Wordjumble : public QuestionFamilyTest {
 protected:
  void TearDown() override {
    QFAlgebra_SetRndHook(nullptr);
    QuestionFamilyTest::TearDown();
  }
  // A word jumble whose correct answer is Word.
  tWordjumble* Load(const std::string& Word) {
    Content C;
    C.Pic(214);
    C.Question(2904, tDBQ::QUESTIONTYPE_ANAGRAM).Answer(Word, true, 214).Answer("Eland").Answer("Okapi").Answer("Kudu");
    EXPECT_TRUE(LoadFamily(C));
    tWordjumble* p = static_cast<tWordjumble*>(Make(2904));
    p->LoadData();
    // The load draws the subject; the test's word is made the right one.
    tDBQuestion* pRecord = const_cast<tDBQuestion*>(p->GetDBQuestion());
    for (int32_t i = 0; i < 4; ++i) pRecord->GetAnswer(i)->SetIsCorrect(i == 0);
    p->Setup();
    return p;
  }
  // The letters on the slots 1 to 21, "" for an empty one.
  static std::vector<std::string> Slots() {
    std::vector<std::string> Out;
    for (int32_t Slot = 1; Slot <= tWordjumble::NUM_SLOTS; ++Slot) Out.push_back(QuestionCycle::Text(tQS::ID_AGCH, Slot));
    return Out;
  }
  static std::vector<std::string> Sorted(std::vector<std::string> v) {
    v.erase(std::remove(v.begin(), v.end(), std::string()), v.end());
    std::sort(v.begin(), v.end());
    return v;
  }
};

TEST_F(Wordjumble, TheLettersOfTheAnswerTakeDistinctSlotsSpacesIncluded) {
  tWordjumble* p = Load("ARCTIC TERN");
  EXPECT_EQ(p->GetLetterCount(), 11);
  const std::vector<std::string> Letters = {" ", "A", "C", "C", "E", "I", "N", "R", "R", "T", "T"};
  EXPECT_EQ(Sorted(Slots()), Letters);
  for (int32_t n = 0; n < 11; ++n) EXPECT_EQ(p->GetLetter(n), std::string(1, "ARCTIC TERN"[n]));
  // Slot 0 is never used.
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_AGCH, 0), "");
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANST), 0);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_AST2), 0);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_IMST), 0);
  // Every answer shown, the question line hidden.
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_QUVI), 0);
  EXPECT_EQ(Reports(), 0) << m_Asserts.Describe();
}

TEST_F(Wordjumble, LongAnswersKeepTheirFirstTwentyOneWholeCharacters) {
  struct tCase {
    std::string m_Word;
    int32_t m_Count;
    std::string m_Last;
  };
  // "\xC9" is a Latin-1 É, two bytes in the engine encoding; a 300-byte
  // answer and an answer ending in a cut character.
  const std::string Accent = "\x81\x43";
  const tCase Cases[] = {
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 21, "U"},
      {std::string(300, 'x'), 21, "x"},
      {"Cr" + Accent + "me", 5, "e"},
      {"", 0, ""},
  };
  for (const tCase& c : Cases) {
    tWordjumble* p = Load(c.m_Word);
    EXPECT_EQ(p->GetLetterCount(), c.m_Count) << c.m_Word.size();
    if (c.m_Count > 0) {
      EXPECT_EQ(p->GetLetter(c.m_Count - 1), c.m_Last);
    }
    EXPECT_EQ(Sorted(Slots()).size(), static_cast<size_t>(c.m_Count));
    m_Made.pop_back();
    QFDelete(p);
  }
  tWordjumble* p = Load("Cr" + Accent + "me");
  EXPECT_EQ(p->GetLetter(2), Accent);
}

TEST_F(Wordjumble, EverySlotIsUncoveredInTheRandomOrderOnePerQuarterSecond) {
  tWordjumble* p = Load("TERN");
  p->PlayAnimation(tQT::QA_TYPE_MAIN_ON);
  // Nothing at once: the first slot after more than 250 ms.
  EXPECT_EQ(p->GetTileShownCount(), 0);
  std::vector<int32_t> Frames;
  uint32_t Expected = 0;
  for (int32_t Frame = 1; Frame <= 21 * 13 + 5; ++Frame) {
    m_Clock.AdvanceMilliseconds(20);
    const int32_t Before = p->GetTileShownCount();
    const bool bAnimating = p->UpdateWhileAnimating();
    if (p->GetTileShownCount() != Before) {
      EXPECT_FALSE(bAnimating);
      Frames.push_back(Frame);
      Expected |= 1u << (p->GetTileLookUp(Before) + 1);
      EXPECT_EQ(static_cast<uint32_t>(QuestionCycle::Int(tQS::ID_ANST)), Expected);
      EXPECT_EQ(static_cast<uint32_t>(QuestionCycle::Int(tQS::ID_IMST)), Expected);
    }
    // The first step ends the opening; the running state goes on.
    if (Frame == 13) {
      EXPECT_EQ(Frames.size(), 1u);
      p->PlayAnimation(tQT::QA_TYPE_IDLE_PLAY);
    }
  }
  ASSERT_EQ(Frames.size(), 21u);
  for (size_t i = 0; i < Frames.size(); ++i) EXPECT_EQ(Frames[i], 13 * static_cast<int32_t>(i + 1)) << i;
  // Empty slots too: all 21 bits, 1 to 21.
  EXPECT_EQ(static_cast<uint32_t>(QuestionCycle::Int(tQS::ID_ANST)), 0x3FFFFEu);
  EXPECT_FALSE(p->UpdateWhileAnimating());

  // A landing's completion toggles its bit in both states.
  p->TriggerQuestionAnim(-1, 5, 3);
  EXPECT_EQ(static_cast<uint32_t>(QuestionCycle::Int(tQS::ID_ANST)), 0x3FFFFEu & ~(1u << 5));
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_AST2), 1 << 5);
  EXPECT_TRUE(p->GetAnimComplete());

  // Leaving: only bit 23; it lasts while cursor 0's camera returns or the
  // animation has not completed (here the last landing completed it and no
  // cursor moves).
  p->PlayAnimation(tQT::QA_TYPE_MAIN_OFF);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANST), 1 << 23);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_AST2), 0);
  p->TriggerQuestionAnim(-1, 23, 3);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANST), 1 << 23);
  EXPECT_FALSE(p->UpdateWhileAnimating());
  // No camera move began, so none is returned (the cursor would report it).
  EXPECT_FALSE(p->GetHasCameraStarted());
  EXPECT_EQ(Reports(), 0) << m_Asserts.Describe();
}

TEST_F(Wordjumble, ALandingDrawsTheCoinAndOneTimeInTwoTheMetalRing) {
  struct tCase {
    uint32_t m_First, m_Second;
    const char* m_pName;
    bool m_bMetal;
  };
  const tCase Cases[] = {
      {0, 0, "UI_GENERIC_COIN_DROP_1", false},
      {1, 0, "UI_GENERIC_COIN_DROP_2", false},
      {0, 1, "UI_GENERIC_COIN_DROP_1", true},
      {1, 1, "UI_GENERIC_COIN_DROP_2", true},
  };
  QFAlgebra_SetRndHook(ScriptedDraw);
  for (const tCase& c : Cases) {
    s_Draws = {c.m_First, c.m_Second};
    char Name[32] = "";
    bool bMetal = !c.m_bMetal;
    tWordjumble::ChooseLandingSounds(Name, bMetal);
    EXPECT_STREQ(Name, c.m_pName);
    EXPECT_EQ(bMetal, c.m_bMetal) << c.m_pName;
  }
  // The event makes both draws whether or not a sound can play.
  tWordjumble* p = Load("TERN");
  s_DrawCount = 0;
  p->TriggerQuestionAnim(0, 4, 0);
  EXPECT_EQ(s_DrawCount, 2);
}

}  // namespace
