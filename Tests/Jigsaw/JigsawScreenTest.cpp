// The jigsaw's screen: its navigation bar, its named functions, the entry's
// checks and state, the frame's input rules and clock, and the high scores.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "JigsawFixture.h"
#include "DB/DBPackage.h"
#include "Jigsaw/JigsawRender.h"
#include "MenuLib/MLDS.h"
#include "QFInput/QFInput.h"
#include "QFMaths/QFAlgebra.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "SaveGame/ProfileShared.h"
#include "Screen/ScreenSeriesSelect.h"
#include "Support/FakeClock.h"
#include "Support/FileLayerFixture.h"
#include "Support/FreshContent.h"
#include "Support/MainTestHook.h"

namespace {
// The tests reach the screen through static members of this class. Their values outlive a test,
// which is why the fixture sets the ones it relies on each time.
typedef tJigsawFrontend tJF;

int32_t Int(uint32_t ID) { return tJF::m_pDS->GetInteger(static_cast<int32_t>(ID)); }
std::string Str(uint32_t ID) {
  // A null from the data store becomes an empty string, since a std::string must not be built from
  // a null pointer. A variable without a string therefore compares equal to "".
  const char* p = tJF::m_pDS->GetString(static_cast<int32_t>(ID));
  return p ? p : "";
}
// The file layer the content database reads its package through.
class tContentFiles : public FileLayerTest {
 public:
  // The constructor and destructor run the fixture's SetUp and TearDown, so a test of another
  // fixture can hold the file layer as a local object and have it taken down at the end of its
  // scope.
  tContentFiles() { SetUp(); }
  ~tContentFiles() override { TearDown(); }
  // Google Test declares TestBody pure virtual; without this empty body the class could not be
  // instantiated by hand.
  void TestBody() override {}
};
}  // namespace

// Fixture for the screen's tests. It puts the shared flags, texts and buttons into a known state
// around each test, and calls the screen's functions directly instead of running the menus. Press
// imitates a control's main action, and Hold imitates a picked piece.
class JigsawScreen : public JigsawTest {
 protected:
  void SetUp() override {
    JigsawTest::SetUp();
    tJF::InitialisePreLoad();
    // %0 marks where the count goes: with two pieces in the basket the navigation bar test expects
    // "Found 2".
    tMainTestHook::SetMainText("jigsaw_found_pieces", "Found %0");
    tMainTestHook::SetMainText("hint_clue", "Clue");
    tMainTestHook::SetMainText("start_puzzle", "Start");
    tMainTestHook::SetMainText("continue_game", "Continue");
    tJF::m_bCombineButtons = false;
    tJF::m_bLoadingResources = false;
    tJF::m_FlagLeaving = false;
    tJF::m_bWaitingForScreenGrab = false;
    tJF::m_bSaveRequired = false;
    // With no previous frame time set, the first FrameElapse of a test has nothing to measure from
    // and gives 0.
    tJF::m_bPrevFrameTimeSet = false;
    // The tests below take 1 as the view without the basket and 0 as the basket view.
    JigsawInput::Get()->m_Viewing = 1;
    // The menu library is one shared object, so a button left released by an earlier test would be
    // seen by the next JigsawUpdate.
    for (int32_t u = 0; u < 4; ++u) tMenuLib::Get()->SetReleasedButtons(u, 0);
  }
  // The screen's own state is cleared before the base fixture takes the jigsaws down, the reverse
  // of the order in SetUp.
  void TearDown() override {
    tJF::m_bCombineButtons = false;
    tJF::m_bLoadingResources = false;
    tMainTestHook::ClearMainTexts();
    for (int32_t u = 0; u < 4; ++u) tMenuLib::Get()->SetReleasedButtons(u, 0);
    JigsawTest::TearDown();
  }
  static void Press(void (*pFn)(tMLBaseControl*, tMLBaseControl*, tAction, int32_t, void*)) {
    pFn(nullptr, nullptr, ACTION_MAINACTION, 0, nullptr);
  }
  // Holds (or lets go of) user 0's pick of the current jigsaw's first loose piece.
  static void Hold(bool bHold) {
    JigsawLogic* pJig = Current();
    JigsawLogic::Piece* pPiece = nullptr;
    // The loop stops at the first piece without PF_MISSING. If all were missing, pPiece would stay
    // null and Hold(true) would pick nothing.
    for (int32_t i = 0; i < pJig->GetNumPieces() && !pPiece; ++i)
      if (!(pJig->m_pieces[i].m_PieceFlags & JigsawLogic::PF_MISSING)) pPiece = &pJig->m_pieces[i];
    g_JigsawManager.GetPiecePicked(0)->SetPiece(bHold ? pPiece : nullptr);
  }
};

// One row: the jigsaw's situation and the variables it gives.
struct tNaviCase {
  const char* m_pName;
  uint32_t m_State;
  bool m_bSquare;
  bool m_bCombined;
  int32_t m_Basket;  // pieces moved into the basket
  bool m_bHeld;
  // Goes into tJF::m_bLoadingResources, the flag that stays set until a press of Start is
  // accepted.
  bool m_bWaiting;
  bool m_bModelsAdded;
  int32_t m_AllowFP;
  int32_t m_ShowHint;
  int32_t m_Start;
  const char* m_pStartButton;  // null: not written
  const char* m_pFound;        // null: left as it was
};

TEST_F(JigsawScreen, NaviBarFollowsTheStateThePuzzleAndTheButtons) {
  // The rows vary one condition at a time. In the play rows, separate buttons leave ID_SHOW_HINT
  // at 1, while the combined button drops it to 0 and sets ID_ALLOW_FP instead. A held piece
  // changes the text to "Clue" only in the combined case. While waiting, ID_START depends on the
  // models being added, and the state picks "Start" or "Continue".
  const tNaviCase Cases[] = {
      {"waiting, models not in", 0, false, false, 2, false, true, false, 0, 0, 0, nullptr, nullptr},
      {"waiting, models in", 0, false, false, 2, false, true, true, 0, 0, 1, "Start", nullptr},
      {"waiting to continue", 6, false, false, 2, false, true, true, 0, 0, 1, "Continue", nullptr},
      {"play with basket", 6, false, false, 2, false, false, true, 1, 1, 0, nullptr, "Found 2"},
      {"play, empty basket", 6, false, false, 0, false, false, true, 0, 1, 0, nullptr, nullptr},
      {"hint shown", 14, false, false, 3, false, false, true, 1, 1, 0, nullptr, "Found 3"},
      {"square", 6, true, false, 0, false, false, true, 0, 1, 0, nullptr, nullptr},
      {"square, combined", 6, true, true, 0, false, false, true, 1, 0, 0, nullptr, nullptr},
      {"combined, held", 6, false, true, 0, true, false, true, 1, 0, 0, nullptr, "Clue"},
      {"combined, basket", 13, false, true, 1, false, false, true, 1, 0, 0, nullptr, "Found 1"},
      {"not combined, held", 6, false, false, 1, true, false, true, 1, 1, 0, nullptr, "Found 1"},
      {"dropping", 4, false, false, 2, false, false, true, 0, 0, 0, nullptr, nullptr},
      {"play again", 12, false, false, 2, false, false, true, 0, 0, 1, "Start", nullptr},
  };
  for (const tNaviCase& c : Cases) {
    SCOPED_TRACE(c.m_pName);
    // Rebuilds the jigsaws for each row; pieces unlocked by an earlier row would otherwise be
    // added to this row's count.
    JigsawManager::GenerateJigsaws();
    JigsawLogic* pJig = Choose(0, 2, c.m_bSquare);
    // Each call moves one more piece into the basket. ASSERT stops the test if a piece cannot be
    // moved, because the expected "Found" text would then be wrong for the setup.
    for (int32_t k = 0; k < c.m_Basket; ++k) ASSERT_TRUE(pJig->UnlockAPiece());
    pJig->SetState(c.m_State);
    tJF::m_bCombineButtons = c.m_bCombined;
    tJF::m_bLoadingResources = c.m_bWaiting;
    g_JigsawManager.m_bModelsAdded = c.m_bModelsAdded;
    Hold(c.m_bHeld);
    // A marker the bar itself does not write. It tells a string that was left alone from one that
    // was set, which the null entries of the table rely on.
    tJF::m_pDS->SetString(static_cast<int32_t>(tJF::ID_PIECES_FOUND), "before");
    tJF::m_pDS->SetString(static_cast<int32_t>(tJF::ID_START_BUTTON), "before");
    tJF::UpdateNaviBar(false);
    EXPECT_EQ(Int(tJF::ID_ALLOW_FP), c.m_AllowFP);
    EXPECT_EQ(Int(tJF::ID_SHOW_HINT), c.m_ShowHint);
    EXPECT_EQ(Int(tJF::ID_START), c.m_Start);
    EXPECT_EQ(Str(tJF::ID_START_BUTTON), c.m_pStartButton ? c.m_pStartButton : "before");
    EXPECT_EQ(Str(tJF::ID_PIECES_FOUND), c.m_pFound ? c.m_pFound : "before");
    EXPECT_EQ(Int(tJF::ID_SHORTCUT_BAR), 1);
    EXPECT_EQ(Int(tJF::ID_PIECES_FOUND_AREA), 1);
    // Lets go before the next row's GenerateJigsaws, so the pick does not outlive the jigsaw state
    // it was made in, and none is left after the last row.
    Hold(false);
  }
}

TEST_F(JigsawScreen, StartActsOnlyWhileWaitingAndNotLoading) {
  JigsawLogic* pJig = Current();
  pJig->SetState(JigsawManager::STATE_WAIT_START);
  // Not waiting: nothing.
  Press(tJF::StartFn);
  EXPECT_EQ(pJig->GetState(), JigsawManager::STATE_WAIT_START);
  // Waiting while the renderer loads its files: nothing.
  tJF::m_bLoadingResources = true;
  // Two flags are in play: the screen's own says it waits for Start, the renderer's says its files
  // are still loading. Start needs the first set and the second clear.
  tJigsawRender::Get()->m_LoadingFiles = true;
  Press(tJF::StartFn);
  EXPECT_EQ(pJig->GetState(), JigsawManager::STATE_WAIT_START);
  EXPECT_TRUE(tJF::m_bLoadingResources);
  tJigsawRender::Get()->m_LoadingFiles = false;
  // Another action of the control: nothing.
  tJF::StartFn(nullptr, nullptr, static_cast<tAction>(1), 0, nullptr);
  EXPECT_EQ(pJig->GetState(), JigsawManager::STATE_WAIT_START);
  // Everything is as it was for the refused call just before except the action, so the action
  // alone made the difference.
  Press(tJF::StartFn);
  EXPECT_EQ(pJig->GetState(), JigsawManager::STATE_SCATTER);
  EXPECT_FALSE(tJF::m_bLoadingResources);
}

TEST_F(JigsawScreen, StartContinuesAJigsawInPlayByFadingTheLidOut) {
  JigsawLogic* pJig = Current();
  pJig->SetState(JigsawManager::STATE_PLAY);
  tJF::m_bLoadingResources = true;
  Press(tJF::StartFn);
  EXPECT_EQ(pJig->GetState(), JigsawManager::STATE_PLAY);
  // Only the fade's target is checked. No frame runs in this test to move the alpha itself.
  EXPECT_EQ(GetJigsawCover()->GetTargetAlpha(), 0.0f);
  EXPECT_FALSE(tJF::m_bLoadingResources);
}

TEST_F(JigsawScreen, HintTogglesBetweenPlayAndTheHint) {
  JigsawLogic* pJig = Choose(0, 1, false);
  pJig->SetState(JigsawManager::STATE_PLAY);
  Press(tJF::ToggleHintFn);
  EXPECT_EQ(pJig->GetState(), JigsawManager::STATE_HINT_REQUESTED);
  // Requested but not shown yet: a second press waits.
  Press(tJF::ToggleHintFn);
  EXPECT_EQ(pJig->GetState(), JigsawManager::STATE_HINT_REQUESTED);
  // Set by hand, because no frame runs here to carry the request on to the shown hint.
  pJig->SetState(JigsawManager::STATE_HINT_SHOWN);
  Press(tJF::ToggleHintFn);
  EXPECT_EQ(pJig->GetState(), JigsawManager::STATE_PLAY);
  // A finished jigsaw gives no hint.
  pJig->BuildJigsaw();
  Press(tJF::ToggleHintFn);
  EXPECT_EQ(pJig->GetState(), JigsawManager::STATE_PLAY);
}

TEST_F(JigsawScreen, CombinedButtonGivesTheHintWhenThereIsNoBasketToView) {
  JigsawLogic* pJig = Current();
  pJig->SetState(JigsawManager::STATE_PLAY);
  tJF::m_bCombineButtons = true;
  // No basket pieces in the series: the hint.
  Press(tJF::ToggleBasketAreaFn);
  EXPECT_EQ(pJig->GetState(), JigsawManager::STATE_HINT_REQUESTED);
  EXPECT_EQ(JigsawInput::Get()->m_Viewing, 1);
  // With basket pieces: the basket view.
  pJig->SetState(JigsawManager::STATE_PLAY);
  ASSERT_TRUE(pJig->UnlockAPiece());
  Press(tJF::ToggleBasketAreaFn);
  EXPECT_EQ(pJig->GetState(), JigsawManager::STATE_PLAY);
  EXPECT_EQ(JigsawInput::Get()->m_Viewing, 0);
  // Outside the play states: nothing.
  pJig->SetState(JigsawManager::STATE_DROPPING);
  // m_Viewing is already 0 from the step before, so a press that toggled the view would move it
  // away from 0 and fail the check.
  Press(tJF::ToggleBasketAreaFn);
  EXPECT_EQ(JigsawInput::Get()->m_Viewing, 0);
}

TEST_F(JigsawScreen, OnlyUserZeroKeepsBack) {
  tMenuLib* pLib = tMenuLib::Get();
  const uint32_t A = tQFInput::ACTION_BUTTON1;
  // The second button bit shows that only Back is taken from the other users: the value afterwards
  // must be exactly A, not merely free of Back.
  for (int32_t u = 1; u < 4; ++u) pLib->SetReleasedButtons(u, tQFInput::ACTION_BACK | A);
  tJF::JigsawUpdate(nullptr, 0, nullptr, nullptr, nullptr);
  for (int32_t u = 1; u < 4; ++u) EXPECT_EQ(pLib->GetReleasedButtons(u), A) << "user " << u;
  EXPECT_FALSE(tJF::m_FlagLeaving);
  // User 0's Back asks to leave; the press is used up.
  pLib->SetReleasedButtons(0, tQFInput::ACTION_BACK);
  tJF::JigsawUpdate(nullptr, 0, nullptr, nullptr, nullptr);
  EXPECT_TRUE(tJF::m_FlagLeaving);
  EXPECT_EQ(pLib->GetReleasedButtons(0) & tQFInput::ACTION_BACK, 0u);
  // TearDown does not reset this flag, so the test clears it itself.
  tJF::m_FlagLeaving = false;
}

TEST_F(JigsawScreen, FrameTimeIsCappedAtThirtyMilliseconds) {
  FakeClock Clock(0);
  EXPECT_EQ(tJF::FrameElapse(), 0u);
  Clock.AdvanceMilliseconds(17);
  EXPECT_EQ(tJF::FrameElapse(), 17u);
  // A long gap, such as a stall of 500 ms, counts as one frame of MAX_FRAME_MS, so the jigsaw does
  // not jump ahead by the whole gap.
  Clock.AdvanceMilliseconds(500);
  EXPECT_EQ(tJF::FrameElapse(), tJF::MAX_FRAME_MS);
  // A frame of exactly the limit passes unshortened.
  Clock.AdvanceMilliseconds(30);
  EXPECT_EQ(tJF::FrameElapse(), 30u);
}

TEST_F(JigsawScreen, EntryOfALevelWithoutAPuzzleFails) {
  // Must exist before the content is loaded. As a local it is destroyed at the end of the test,
  // after FreshContent_Reset has run.
  tContentFiles Files;
  std::string Error;
  ASSERT_TRUE(FreshContent_LoadText("series { series_id 1 name_string_id \"S\"\n"
                                    "puzzle { series_id 1 name_string_id \"P\" type 0 jigsaw_level 0 "
                                    "progression_index 0 } }\n",
                                    Error))
      << Error;
  // The content holds a single series with a single puzzle, at level 0 and progression index 0.
  // Each parameter has one argument other than 0, and so asks for something that content lacks.
  for (int32_t Param : {tScreenSeriesSelect::MakeParam(0, 0, 3), tScreenSeriesSelect::MakeParam(0, 1, 0),
                        tScreenSeriesSelect::MakeParam(4, 0, 0), tScreenSeriesSelect::MakeParam(0, 0, 9),
                        tScreenSeriesSelect::MakeParam(7, 0, 0)}) {
    SCOPED_TRACE(Param);
    EXPECT_EQ(tJF::JigsawEnter(nullptr, Param, nullptr, nullptr, nullptr), nullptr);
  }
  FreshContent_Reset();
}

TEST_F(JigsawScreen, ReEntryShowsAFinishedJigsawAssembledAtTheCentre) {
  JigsawLogic* pJig = Choose(0, 1, false);
  for (uint32_t State : {9u, 10u, 11u, 12u}) {
    SCOPED_TRACE(State);
    // RestoreEntryState changes the state and the placing, so the finished jigsaw is set up anew
    // for each of the four states.
    pJig->BuildJigsaw();
    const pvector Away(300.0f, -200.0f, 0.0f);
    // Puts the jigsaw off-centre first; otherwise the checks below could pass on the placing left
    // by BuildJigsaw.
    pJig->SetJisgawPosition(&Away, 1.0f);
    pJig->SetState(State);
    tJF::RestoreEntryState(pJig);
    EXPECT_EQ(pJig->GetState(), JigsawManager::STATE_PLAY_AGAIN);
    EXPECT_EQ(pJig->m_pieces[0].m_fRotation, 0.0f);
    // The picture's centre at the origin.
    const float S = pJig->GetPitch();
    // Piece 0 sits in the corner with the lowest X and Y, and its position is its own centre, half
    // a pitch in from the edge. For a jigsaw 6 wide and 4 high, X is S/2 - 3S = -2.5S and Y is S/2
    // - 2S = -1.5S.
    EXPECT_NEAR(pJig->m_pieces[0].m_vPosition.X, S / 2 - S * pJig->m_Width / 2, 0.01f);
    EXPECT_NEAR(pJig->m_pieces[0].m_vPosition.Y, S / 2 - S * pJig->m_Height / 2, 0.01f);
  }
  for (uint32_t State : {13u, 14u}) {
    Current()->SetState(State);
    tJF::RestoreEntryState(Current());
    EXPECT_EQ(Current()->GetState(), JigsawManager::STATE_PLAY);
  }
  // A state in neither group comes back unchanged.
  Current()->SetState(4);
  tJF::RestoreEntryState(Current());
  EXPECT_EQ(Current()->GetState(), 4u);
}

TEST_F(JigsawScreen, ARankingTimeIsEnteredOnceAndSavedAtOnce) {
  tProfileShared* pShared = tOrbianSaveSystem::Get()->GetProfileShared();
  JigsawLogic* pJig = Choose(1, 1, false);
  pJig->BuildJigsaw();
  // UpdateHighScore enters a time only while the score is not marked as saved, so the mark is
  // cleared to let it act.
  pJig->SetScoreSaved(false);
  pJig->m_Time = 61000;
  tJF::m_bSaveRequired = true;
  tJF::m_bEnteredWithJigInProgress = false;
  tJF::UpdateHighScore();
  EXPECT_TRUE(pJig->GetScoreSaved());
  const tProfileShared::tHighScore* pBest = pShared->GetJigsawHighScore(1, 1);
  ASSERT_NE(pBest, nullptr);
  EXPECT_EQ(pBest->Time, 61000u);
  // The cleared request shows that the ranking time was saved at once and no longer waits for the
  // player to leave.
  EXPECT_FALSE(tJF::m_bSaveRequired);
  EXPECT_TRUE(tJF::m_bEnteredWithJigInProgress);
  // A slower time that does not rank waits for the save on leaving.
  pJig->SetScoreSaved(false);
  pJig->m_Time = 359999000u;
  tJF::m_bSaveRequired = true;
  tJF::m_bEnteredWithJigInProgress = false;
  tJF::UpdateHighScore();
  EXPECT_TRUE(tJF::m_bSaveRequired);
  EXPECT_FALSE(tJF::m_bEnteredWithJigInProgress);
  // Entered once: nothing more while the score stays saved.
  pJig->m_Time = 10;
  tJF::UpdateHighScore();
  EXPECT_EQ(pShared->GetJigsawHighScore(1, 1)->Time, 61000u);
}

#if ORBIAN_RELEASE_BUILD
TEST_F(JigsawScreen, ScatterLandsInTheZoneAroundTheInnerRectangle) {
  // The inner rectangle touches the outer one's top edge and covers X -300 to 300 and Y -300 to
  // -100. That leaves a strip 100 wide on either side and the area below it.
  tJF::m_vOuterTopLeft = pvector(-400.0f, -300.0f, 0.0f);
  // The extra half unit is not to be used: the check below still requires X to stay under 400.
  tJF::m_vOuterBottomRight = pvector(400.5f, 300.0f, 0.0f);
  tJF::m_vInnerTopLeft = pvector(-300.0f, -300.0f, 0.0f);
  tJF::m_vInnerBottomRight = pvector(300.0f, -100.0f, 0.0f);
  ASSERT_TRUE(tJF::CheckScatterZone());
  JigsawLogic* pJig = Current();
  for (uint32_t Seed = 1; Seed <= 1000; ++Seed) {
    // Seeding by the loop counter makes each scatter repeatable, and a failure prints the seed and
    // the piece to replay.
    QFAlgebra_StdSRand(Seed);
    pJig->ResetJigsaw(false);
    JigsawInput::Get()->Scatter(pJig);
    for (int32_t i = 0; i < pJig->GetNumPieces(); ++i) {
      const JigsawLogic::Piece& p = pJig->m_pieces[i];
      if (p.m_PieceFlags & (JigsawLogic::PF_MISSING | JigsawLogic::PF_IN_BASKET)) continue;
      const pvector& v = p.m_vPosition;
      // The outer range is half-open: -400 is allowed and 400 is not. The inner test is open on
      // all sides, so a piece exactly on the inner edge passes.
      ASSERT_TRUE(v.X >= -400.0f && v.X < 400.0f && v.Y >= -300.0f && v.Y < 300.0f) << Seed << " " << i;
      ASSERT_FALSE(v.X > -300.0f && v.X < 300.0f && v.Y > -300.0f && v.Y < -100.0f) << Seed << " " << i;
      // Pieces lie on five levels, 100 apart from 2000 up. A Z of 2300 gives a lift of exactly 3;
      // these values are exact in a float, so == is sound here.
      const float Lift = (v.Z - 2000.0f) / 100.0f;
      ASSERT_TRUE(Lift == 0.0f || Lift == 1.0f || Lift == 2.0f || Lift == 3.0f || Lift == 4.0f) << v.Z;
      ASSERT_TRUE(p.m_PieceFlags & JigsawLogic::PF_HELD_UP);
    }
  }
  JigsawInput::Get()->FreeScatter();
}

TEST_F(JigsawScreen, AnEmptyOrCoveredZoneScattersFromTheBoard) {
  struct tZone {
    pvector m_OuterTL, m_OuterBR, m_InnerTL, m_InnerBR;
  };
  // The first zone is only half a unit wide. In the second the inner rectangle reaches past or up
  // to each side of the outer one, so nothing is left between them.
  const tZone Zones[] = {
      {{-400.0f, -300.0f, 0.0f}, {-399.5f, 300.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
      {{-400.0f, -300.0f, 0.0f}, {400.0f, 300.0f, 0.0f}, {-500.0f, -300.0f, 0.0f}, {400.0f, 310.0f, 0.0f}},
  };
  for (const tZone& z : Zones) {
    tJF::m_vOuterTopLeft = z.m_OuterTL;
    tJF::m_vOuterBottomRight = z.m_OuterBR;
    tJF::m_vInnerTopLeft = z.m_InnerTL;
    tJF::m_vInnerBottomRight = z.m_InnerBR;
    EXPECT_FALSE(tJF::CheckScatterZone());
    // The board's own scatter: each piece pushed outwards from its place.
    JigsawLogic* pJig = Current();
    pJig->ResetJigsaw(false);
    g_JigsawManager.ArrangePlayArea();
    QFAlgebra_StdSRand(7);
    JigsawInput::Get()->Scatter(pJig);
    // The refused zone must not stop the scatter: pieces are still set in motion, from their
    // places on the board.
    EXPECT_GT(JigsawInput::Get()->m_ScatterCount, 0);
    bool bOutside = false;
    for (int32_t i = 0; i < pJig->GetNumPieces(); ++i) bOutside |= pJig->m_pieces[i].m_vPosition.X < -400.0f;
    EXPECT_FALSE(bOutside);
    JigsawInput::Get()->FreeScatter();
  }
  // SetUp does not set this flag itself, so it is cleared here to leave later tests without a
  // zone.
  tJF::m_bScatterZoneValid = false;
}
#endif
