// The question screen: its setters, the answer buttons and its handlers.
#include <cstring>
#include <string>

#include "MenuLib/MLControl3.h"
#include "MenuLib/MLHistory.h"
#include "QF2D/QF2DTypes.h"
#include "QFAsset/QFAssetPool.h"
#include "QFFont/QFFontEncoding.h"
#include "Quiz/Quiz.h"
#include "Quiz/QuizStates.h"
#include "Screen/BackgroundLoads.h"
#include "Screen/ScreenQuestionTypeOne.h"
#include "Screen/ScreenUtil.h"
#include "ScreenFixture.h"
#include "Support/Fakes/FakeQuizNeighbours.h"
#include "Support/QuizEngineTestAccess.h"
#include "XQMem/XQMem.h"

namespace {

typedef tScreenQuestionTypeOne tQS;

// Drives the question screen's static setters and reads the results back from its data source,
// with the quiz engine's neighbours faked. The data source and the modes are static, so a value
// set in one test can still be there in a later one.
class ScreenQuestion : public ScreenFixture {
 protected:
  static tQS::tScreenQuestionDS* DS() { return tQS::GetDataSource(); }
  static int32_t Int(uint32_t ID) { return DS()->GetInteger(static_cast<int32_t>(ID)); }
  static int32_t Int(uint32_t ID, int32_t Index) { return DS()->GetInteger(static_cast<int32_t>(ID), Index); }
  // A null string comes back as a visible marker, so a missing value cannot pass for an empty one.
  static std::string Str(uint32_t ID) {
    const char* p = DS()->GetString(static_cast<int32_t>(ID));
    return p ? p : "(null)";
  }
  // An element of a string array.
  static const char* StrAt(uint32_t ID, int32_t Index) {
    // Walks the variables until the ID matches and gives the element's own pointer, not a copy,
    // because the reset test compares addresses. An unknown ID gives null.
    for (int32_t i = 0; i < DS()->GetNumVars(); ++i) {
      tQFVars::tVar* pVar = DS()->GetVar(i);
      if (static_cast<uint32_t>(pVar->GetID()) == ID) return pVar->GetString(DS()->GetValues(), Index);
    }
    return nullptr;
  }
  // The screen's refresh request, cleared.
  static bool TakeRefresh() {
    tMLScreen* pScreen = tQS::GetScreen();
    // The request is read before it is cleared, so each call tells whether a refresh was asked for
    // since the last one.
    const bool bAsked = pScreen->GetUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
    pScreen->RemoveUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
    return bAsked;
  }
  static void Click(const char* pButton, int32_t User = 0, tAction Action = ACTION_MAINACTION) {
    // Calls the answer handler directly with the named button. User is the menu user who clicked,
    // and the handler works out the answer number from the button.
    tQS::AnswerSelected(Control("quiz_standard", pButton), nullptr, Action, User, nullptr);
  }
};

TEST_F(ScreenQuestion, AnswerTextsLoseTheirBraceAndLineBreaksAndAreCutOnAWholeCharacter) {
  tQS::SetAnswerString(1, "{Answer\r\n");
  EXPECT_EQ(Str(tQS::ID_ANS1), "Answer");

  // 200 bytes: 125 plain ones, then two-byte characters.  The buffer keeps
  // 127 bytes at most, and a two-byte character straddling the cut goes.
  std::string Long(125, 'a');
  // Two bytes for the encoded character and one for the terminator.
  char Two[3] = {};
  QFFont_EncodeChar(0xE9, Two);
  while (Long.size() < 200) Long += Two;
  tQS::SetAnswerString(4, Long.c_str());
  const std::string Kept = Str(tQS::ID_ANS4);
  EXPECT_EQ(Kept.size(), 127u);
  EXPECT_EQ(Kept.substr(0, 125), std::string(125, 'a'));
  // The 125 plain bytes and one two-byte character fill the 127 bytes exactly, so the last
  // character kept is a whole one.
  EXPECT_EQ(Kept.substr(125), std::string(Two));

  // Answers 0 and 5 change nothing.
  tQS::SetAnswerString(5, "x");
  tQS::SetAnswerString(0, "x");
  EXPECT_EQ(Str(tQS::ID_ANS1), "Answer");
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(ScreenQuestion, AnInvalidTextIsReportedAndShownEmpty) {
  // A valid text goes in first, so the empty string found later shows that the invalid pointer
  // replaced it.
  tQS::SetQuestionString("Question");
  tQS::SetQuestionString(nullptr);
  tQS::SetAnswerString(2, nullptr);
  // An all-ones pointer counts as invalid just as null does. It must be recognised by its value,
  // since reading through it would fault.
  tQS::SetAnswerImage(3, reinterpret_cast<const char*>(static_cast<intptr_t>(-1)));
  EXPECT_EQ(Str(tQS::ID_QEST), "");
  EXPECT_EQ(Str(tQS::ID_ANS2), "");
  EXPECT_EQ(Str(tQS::ID_ANI3), "");
  if (ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(m_Asserts.Count(), 0);
  } else {
    // One report for each of the three bad calls: two with null and one with the all-ones pointer.
    EXPECT_EQ(m_Asserts.Count(), 3) << m_Asserts.Describe();
    EXPECT_TRUE(m_Asserts.Contains("Invalid Pointer 'pValue' = 0x00000000")) << m_Asserts.Describe();
    EXPECT_TRUE(m_Asserts.Contains("Invalid Pointer 'pValue' = 0xFFFFFFFF")) << m_Asserts.Describe();
  }
}

TEST_F(ScreenQuestion, QuestionVisibilityFollowsTheRevealMode) {
  const struct {
    int32_t m_RoundMode;
    bool m_bShow;
    // The two columns are the expected ID_QUVI and ID_QURM. In the reveal mode the first stays 0
    // and the second follows the call; in the other mode it is the other way round.
    int32_t m_QuVi, m_QuRM;
  } Rows[] = {{tQuiz::ROUND_MODE_QUESTION_REVEAL, true, 0, 1},
              {tQuiz::ROUND_MODE_QUESTION_REVEAL, false, 0, 0},
              {tQuiz::ROUND_MODE_POINTS_FOR_ALL, true, 1, 0},
              {tQuiz::ROUND_MODE_POINTS_FOR_ALL, false, 0, 0}};
  for (const auto& rRow : Rows) {
    tQS::SetQuizRoundMode(rRow.m_RoundMode);
    // The opposite value is set first, so a row cannot pass on what the row before it left behind.
    tQS::SetQuestionVisible(!rRow.m_bShow);
    tQS::SetQuestionVisible(rRow.m_bShow);
    EXPECT_EQ(Int(tQS::ID_QUVI), rRow.m_QuVi) << rRow.m_RoundMode << " " << rRow.m_bShow;
    EXPECT_EQ(Int(tQS::ID_QURM), rRow.m_QuRM) << rRow.m_RoundMode << " " << rRow.m_bShow;
  }
  // The round mode is static, so it is put back for the tests that follow.
  tQS::SetQuizRoundMode(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
}

TEST_F(ScreenQuestion, StateWordsToggleBitsOrTakeTheNumber) {
  // With false the number replaces the whole word; with true it names a bit to flip. Here 5 is
  // stored and bit 3, worth 8, is flipped, which gives 13.
  tQS::SetAnimationState(5, false);
  tQS::SetAnimationState(3, true);
  EXPECT_EQ(tQS::GetAnimationState(), 5 ^ 8);
  tQS::SetAnimationState(3, true);
  EXPECT_EQ(tQS::GetAnimationState(), 5) << "toggled twice: as it was";
  tQS::SetAnimationState(40, true);
  tQS::SetAnimationState(-1, true);
  EXPECT_EQ(tQS::GetAnimationState(), 5) << "a bit outside the word changes nothing";
  // Storing 3 replaces the 5 outright; the old bits are not merged in.
  tQS::SetAnimationState(3, false);
  EXPECT_EQ(tQS::GetAnimationState(), 3);
  tQS::SetAnimationStateTwo(31, true);
  // Bit 31 is the sign bit, so the word is compared as unsigned. The expected value also relies on
  // the second word being 0 before the toggle.
  EXPECT_EQ(static_cast<uint32_t>(tQS::GetAnimationStateTwo()), 0x80000000u);
  tQS::SetImageFullScreen(true);
  EXPECT_EQ(Int(tQS::ID_IMST), 1);
  // This shares the word with SetAnimationState: false leaves 0 where the 3 was.
  tQS::PlayOnAnimation(false);
  EXPECT_EQ(tQS::GetAnimationState(), 0);
}

TEST_F(ScreenQuestion, NumbersOutsideTheirRangesChangeNothing) {
  // The answer buttons are numbered 0 to 4 and the letter slots 0 to 21, so these calls try the
  // first number past an end or the one below zero.
  tQS::SetAnswerVisible(5, false);
  tQS::SetAnswerDisabled(-1, false);
  tQS::SetAnswerHighlighted(5, true, tQS::tHighLight_InCorrect);
  tQS::SetButtons(4, 9);
  tQS::SetAnagramChar(22, 'x');
  tQS::SetAnagramChar(-1, 'x');
  // Visible 1, disabled 1 and highlight 0 are the values a reset gives, so a write that slipped
  // through to any of the five buttons would show.
  for (int32_t Button = 0; Button < 5; ++Button) {
    EXPECT_EQ(Int(tQS::ID_ANVI, Button), 1);
    EXPECT_EQ(Int(tQS::ID_ANDI, Button), 1);
    EXPECT_EQ(Int(tQS::ID_ANHI, Button), 0);
  }
  for (int32_t Slot = 0; Slot < 22; ++Slot) EXPECT_STRNE(StrAt(tQS::ID_AGCH, Slot), "x");
  // Within range.
  tQS::SetAnswerHighlighted(4, true, tQS::tHighLight_InCorrect);
  // Button 4 and slot 21 are the last valid numbers, so the range checks must let them through.
  EXPECT_EQ(Int(tQS::ID_ANHI, 4), 1);
  EXPECT_EQ(Int(tQS::ID_ANHC, 4), tQS::tHighLight_InCorrect);
  tQS::SetAnagramChar(21, 0x2019);
  // Three bytes for the character and one for the terminator: the same four bytes that separate
  // one letter slot from the next.
  char Three[4] = {};
  QFFont_EncodeChar(0x2019, Three);
  EXPECT_STREQ(StrAt(tQS::ID_AGCH, 21), Three) << "a three-byte character fills a slot";
}

TEST_F(ScreenQuestion, ResetGivesTheTablesValuesWithEveryLetterOnItsSlot) {
  // Values are moved away from their defaults first, so the checks after the reset do not merely
  // see what was there already.
  tQS::SetAnswerString(1, "a");
  tQS::SetAnswerVisible(2, false);
  tQS::SetAnswerHighlighted(3, true, tQS::tHighLight_InCorrect);
  tQS::SetQuestionFadeOUt(true);
  tQS::SetQuizRoundNumber(4);
  tQS::ShowQuizInfoText(true);
  tQS::SetAnagramChar(0, 'q');
  tQS::ResetDatastores();
  EXPECT_EQ(Str(tQS::ID_ANS1), "");
  EXPECT_EQ(Str(tQS::ID_QEST), "");
  for (uint32_t ID : {tQS::ID_ANI1, tQS::ID_ANI2, tQS::ID_ANI3, tQS::ID_ANI4})
    EXPECT_EQ(Str(ID), "//gui/ingame/title_logo");
  EXPECT_EQ(Str(tQS::ID_MDNA), "..\\..\\..\\quiz\\classes/");
  EXPECT_EQ(Int(tQS::ID_QUVI), 1);
  for (int32_t Button = 0; Button < 5; ++Button) {
    EXPECT_EQ(Int(tQS::ID_ANVI, Button), 1);
    EXPECT_EQ(Int(tQS::ID_ANDI, Button), 1);
    EXPECT_EQ(Int(tQS::ID_ANHI, Button), 0);
    EXPECT_EQ(Int(tQS::ID_ANHC, Button), 1);
  }
  for (uint32_t ID : {tQS::ID_QUSM, tQS::ID_DISE, tQS::ID_CAID, tQS::ID_AGVI, tQS::ID_PLOA, tQS::ID_ANST,
                      tQS::ID_AST2, tQS::ID_QSFO, tQS::ID_EOQU, tQS::ID_QIVI, tQS::ID_QURN, tQS::ID_BIGB})
    EXPECT_EQ(Int(ID), 0);
  // The letter slots keep their letters; each element points at its slot.
  EXPECT_STREQ(StrAt(tQS::ID_AGCH, 0), "q");
  const char* pFirst = StrAt(tQS::ID_AGCH, 0);
  // The slots lie one after another, four bytes each, so slot 1 is at pFirst + 4 and slot 21 at
  // pFirst + 84. Comparing addresses and not text catches an element that points at another slot
  // holding the same letter.
  for (int32_t Slot = 1; Slot < 22; ++Slot) EXPECT_EQ(StrAt(tQS::ID_AGCH, Slot), pFirst + 4 * Slot);
}

// Every operation that sets the question screen's variables, and whether it
// asks the screen for a text refresh.
const struct {
  // Printed when a row fails, since the function pointer alone would not tell which setter it was.
  const char* m_pName;
  // The lambdas capture nothing, which is what lets them convert to a plain function pointer.
  void (*m_Fn)();
  // Asking for a refresh does not depend on a value having changed: SetAnswerString asks even for
  // answer 5, which it ignores, while SetAnswerVisible does not ask for button 5.
  bool m_bRefresh;
} s_QuestionRefreshRows[] = {
    {"SetQuestion", [] { tQS::SetQuestion(nullptr); }, true},
    {"SetQuestionString", [] { tQS::SetQuestionString("q"); }, true},
    {"SetAnswerString", [] { tQS::SetAnswerString(1, "a"); }, true},
    {"SetAnswerString of answer 5", [] { tQS::SetAnswerString(5, "a"); }, true},
    {"SetAnswerImage", [] { tQS::SetAnswerImage(1, "a"); }, true},
    {"ResetAllAnswerImages", [] { tQS::ResetAllAnswerImages(); }, true},
    {"SetAnswerImageRect", [] { tQS::SetAnswerImageRect(1, tQF2DBox{}); }, false},
    {"SetCorrectAnswerIcon", [] { tQS::SetCorrectAnswerIcon(1); }, true},
    {"SetReasonString", [] { tQS::SetReasonString("r"); }, true},
    {"SetButtons", [] { tQS::SetButtons(1, 2); }, true},
    {"SetAnagramChar", [] { tQS::SetAnagramChar(1, 'a'); }, false},
    {"SetAnswerVisible", [] { tQS::SetAnswerVisible(1, true); }, true},
    {"SetAnswerVisible of button 5", [] { tQS::SetAnswerVisible(5, true); }, false},
    {"SetAnswerDisabled", [] { tQS::SetAnswerDisabled(1, false); }, true},
    {"SetAnswerHighlighted", [] { tQS::SetAnswerHighlighted(1, true, tQS::tHighLight_Correct); }, true},
    {"SetQuestionVisible", [] { tQS::SetQuestionVisible(true); }, true},
    {"SetQuizRoundMode", [] { tQS::SetQuizRoundMode(0); }, false},
    {"SetQuizScoringMode", [] { tQS::SetQuizScoringMode(1); }, true},
    {"SetQuizRoundNumber", [] { tQS::SetQuizRoundNumber(2); }, true},
    {"SetQuizInfoText", [] { tQS::SetQuizInfoText("i"); }, false},
    {"ShowQuizInfoText", [] { tQS::ShowQuizInfoText(true); }, true},
    {"SetEndOfQuiz", [] { tQS::SetEndOfQuiz(true); }, false},
    {"SetQuestionFadeOUt", [] { tQS::SetQuestionFadeOUt(true); }, true},
    {"SetModelAsset", [] { tQS::SetModelAsset("m"); }, false},
    {"SetAnimationState", [] { tQS::SetAnimationState(1, false); }, true},
    {"SetAnimationStateTwo", [] { tQS::SetAnimationStateTwo(2, true); }, true},
    {"SetImageState", [] { tQS::SetImageState(1, true); }, true},
    {"SetImageFullScreen", [] { tQS::SetImageFullScreen(true); }, true},
    {"PlayOnAnimation", [] { tQS::PlayOnAnimation(true); }, true},
    {"SetBigButtonControllerVariable", [] { tQS::SetBigButtonControllerVariable(); }, false},
    {"ResetDatastores", [] { tQS::ResetDatastores(); }, true},
};

TEST_F(ScreenQuestion, RefreshesAreAskedWhereTheTableSays) {
  // Drops a request left over from set-up, which would otherwise be counted against the first row.
  TakeRefresh();
  for (const auto& rRow : s_QuestionRefreshRows) {
    rRow.m_Fn();
    // Taking the request also clears it, so every row starts with none pending.
    EXPECT_EQ(TakeRefresh(), rRow.m_bRefresh) << rRow.m_pName;
  }
}

// A disc without the question screen's file: the post-load keeps no screen
// and binds nothing, and the setters refresh nothing, not even the screen
// read afterwards until a post-load finds it.
TEST_F(ScreenQuestion, APostLoadWithoutItsScreenKeepsNoneBindsNothingAndRefreshesNothing) {
  // The screen and its controls released, as if its file had not loaded.
  tQFAssetGroup* pControls = tQFAssetPool::GetGroup("//MenuLib/Main/quiz_standard");
  ASSERT_NE(pControls, nullptr);
  // Releasing the group frees the controls, the screen's root among them. That is why the root
  // pointer is cleared before the screen itself is released.
  tMLScreen::Release(pControls);
  Screen("quiz_standard")->SetRoot(nullptr);  // its root went with the group
  Screen("quiz_standard")->Release();
  // The rest of the test depends on the screen really being gone: another reference would keep it
  // findable and the post-load would bind to it.
  ASSERT_EQ(Screen("quiz_standard"), nullptr);
  tQS::InitialisePostLoad();
  EXPECT_EQ(tQS::GetScreen(), nullptr);
  for (tMenuLib::tEvents Event : {tMenuLib::EVENT_LOSEFOCUS, tMenuLib::EVENT_GAINFOCUS}) {
    const std::string Path = std::string("//MenuLib/Main/quiz_standard/Event") + tMenuLib::s_pEventNames[Event];
    tMLScreenEventFunc* pFn = tMLScreenEventFunc::Find(Path.c_str());
    EXPECT_EQ(pFn, nullptr) << "no handler was made: " << Path;
    // A handler that is found comes with a reference, which is dropped here so that a failing
    // check does not also leak.
    if (pFn) pFn->DecRef();
  }
  // With no screen kept, each setter must still run through without reaching for one.
  for (const auto& rRow : s_QuestionRefreshRows) rRow.m_Fn();

  // Read again, the screen has no handler and is asked for nothing.
  tQFAssetPool::SetGroup("//MenuLib/Main");
  // The new screen joins the current asset group, and //MenuLib/Main is where the screen is looked
  // up by name.
  new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen("quiz_standard", true, true);
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  tMLScreen* pScreen = Screen("quiz_standard");
  ASSERT_NE(pScreen, nullptr);
  // Reading the screen may itself ask for a refresh, so that is cleared before the setters are
  // watched.
  pScreen->RemoveUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
  for (const auto& rRow : s_QuestionRefreshRows) {
    rRow.m_Fn();
    EXPECT_FALSE(pScreen->GetUpdate(tMLScreen::UPDATE_TEXTONEFRAME)) << rRow.m_pName;
  }
  // The new screen has the same name as the old one, but handlers are bound by the post-load,
  // which has not run since.
  for (tMenuLib::tEvents Event : {tMenuLib::EVENT_LOSEFOCUS, tMenuLib::EVENT_GAINFOCUS,
                                  tMenuLib::EVENT_OPENSCREENPOSTUPDATE, tMenuLib::EVENT_PRERENDER})
    EXPECT_EQ(pScreen->GetScreenEvent(Event), nullptr) << Event;

  // Back as it was for the other tests: the post-load finds it now.
  tQS::InitialisePostLoad();
  EXPECT_EQ(tQS::GetScreen(), pScreen);
  EXPECT_NE(pScreen->GetScreenEvent(tMenuLib::EVENT_GAINFOCUS), nullptr);
  // The post-load also holds the answers' picture package: where an earlier
  // suite has started a loading manager, its load is waited for and let go,
  // so that nothing of it reaches later tests.
  BackgroundLoads_Finish();
  tScreenUtil::ReleaseHeldPackages();
  // The table's setters have run twice by now, so the variables are returned to their defaults.
  // The refresh this asks for also shows that the setters reach the new screen.
  tQS::ResetDatastores();
  EXPECT_TRUE(TakeRefresh());
}

TEST_F(ScreenQuestion, AClickIsPrintedAndReachesTheEngineOnlyOnTheMainActionWhileTheAnswersAreStill) {
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  // Outside quiz mode the clicks are counted for team 0, which is the second number in the
  // expected selections.
  FakeQuiz_SetQuizMode(false);
  // The action is checked before the click is printed, so a second action leaves no trace at all.
  Click("standard_answer3", 0, ACTION_SECONDACTION);
  EXPECT_EQ(m_Asserts.Printed(), "");
  FakeQuestionScreen_SetAnimating(true);
  Click("standard_answer3");
  EXPECT_EQ(FakeQuiz_Selections(), std::vector<std::string>{}) << "ignored while the second answer moves";
  FakeQuestionScreen_SetAnimating(false);
  Click("standard_answer3");
  Click("standard_answer9");
  // A quest's click is team 0's; a number outside 1-4 goes to the engine,
  // which takes answers only while it runs a question.
  EXPECT_EQ(FakeQuiz_Selections(), (std::vector<std::string>{"3 0", "9 0"}));
  if (!ORBIAN_RELEASE_BUILD) {
    // Three lines for two selections: the click made during the animation is printed too, so
    // printing comes before the check that the answers are still.
    EXPECT_EQ(m_Asserts.Printed(), "Answer 3 was chosen.\nAnswer 3 was chosen.\nAnswer 9 was chosen.\n");
  }
}

TEST_F(ScreenQuestion, InAQuizTheClickIsTheTeamsAndDuringTheBetItIsTheBet) {
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  FakeQuiz_SetNumTeams(2);
  tMenuLib::Get()->SetCurrentUser(0, 1);  // menu user 0 plays with input user 1: team 1
  tMenuLib::Get()->SetCurrentUser(1, 5);  // input user 5 is in no team
  Click("standard_answer2", 1);
  Click("standard_answer2", 0);
  // Menu user 1 leads to input user 5, who has no team, so that click is dropped. Menu user 0
  // leads to input user 1, which gives answer 2 for team 1.
  EXPECT_EQ(FakeQuiz_Selections(), (std::vector<std::string>{"2 1"}));

  // The engine is put straight into the betting state, so no round has to be played to reach it.
  tQuizEngineTestAccess::PutInState(tQuizBetYourLife::Instance());
  // No bet may exist yet for team 1, or the check after the click would prove nothing.
  ASSERT_FALSE(tQuizBetYourLife::Instance()->HasBet(1));
  Click("standard_answer4", 0);
  EXPECT_TRUE(tQuizBetYourLife::Instance()->HasBet(1));
  EXPECT_EQ(FakeQuiz_Selections().size(), 1u) << "a bet selects no answer";
}

TEST_F(ScreenQuestion, FindingTheAnswerButtonKeepsNoReference) {
  // Answer 2 is watched although answer 1 is clicked, because the handler looks at the second
  // answer to see whether the answers are moving.
  tMLBaseControl* pCtrl = Control("quiz_standard", "standard_answer2");
  const int32_t Before = pCtrl->GetReferenceCount();
  // One reference kept per click would raise the count by 100, far too much to be hidden by
  // anything else.
  for (int32_t i = 0; i < 100; ++i) Click("standard_answer1");
  EXPECT_EQ(pCtrl->GetReferenceCount(), Before);
}

TEST_F(ScreenQuestion, LeavingForThePauseMenuPausesAndComingBackResumes) {
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  // These screen changes go through the menu library, so the pause and the resume are reached
  // through the screen's bound handlers and not by direct calls.
  GoTo("quiz_standard");
  EXPECT_FALSE(FakeQuiz_Engine()->IsPaused());
  GoTo("options");
  EXPECT_TRUE(FakeQuiz_Engine()->IsPaused());
  Back();
  EXPECT_FALSE(FakeQuiz_Engine()->IsPaused());

  // Elsewhere: the close answer is -1 and nothing pauses.
  tMLHistory::m_spChangeScreenTo = Screen("results");
  // OnLeave is called directly here, with the destination set by hand just before, so its return
  // value can be checked. It depends on the destination: results gives the close answer and
  // options gives null.
  EXPECT_EQ(tQS::OnLeave(Screen("quiz_standard"), 0, nullptr, nullptr, nullptr), tScreenUtil::CloseAnswer());
  tMLHistory::m_spChangeScreenTo = Screen("options");
  EXPECT_EQ(tQS::OnLeave(Screen("quiz_standard"), 0, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(ScreenQuestion, AnimationsReachTheRunningQuestion) {
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  tMLBaseControl* pAnswer = Control("quiz_standard", "standard_answer4");
  // The 3D control's mask of completed animations and its event record
  // travel in place of the second control.
  tMLBaseControl* pMask = reinterpret_cast<tMLBaseControl*>(static_cast<intptr_t>(3));
  // The 7 identifies the event and comes back as the first number of the trigger it causes.
  tMLControl3::tEventInfo Event{0, 7, nullptr};
  tQS::SetOnAnimComplete(pAnswer, pMask, ACTION_ANIMCOMPLETE, 0, nullptr);
  tQS::SetOnAnimComplete(pAnswer, pMask, ACTION_ANIMCOMPLETE, -1, nullptr);
  tQS::SetOnAnimComplete(pAnswer, reinterpret_cast<tMLBaseControl*>(&Event), ACTION_ANIMEVENTTRIGGER, -1, nullptr);
  tQS::SetOnAnimComplete(pAnswer, pMask, ACTION_MAINACTION, 0, nullptr);
  tQS::OnUpdate(Screen("quiz_standard"), 0, nullptr, nullptr, nullptr);
  // An entry starts with the event number and the answer. The two completion calls leave a single
  // entry, -1 for answer 4 with the mask 3, and the event record gives 7 for answer 4 with no
  // mask.
  EXPECT_EQ(FakeQuiz_AnimTriggers(), (std::vector<std::string>{"-1 4 3", "7 4 0", "127 0 0"}));
}

}  // namespace
