// The board areas, the layouts, the play timer and the jigsaw's play flow,
// with the lid, camera, sounds and sparks recorded by the fakes.
#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "JigsawFixture.h"
#include "QFInput/QFInput.h"
#include "QFMaths/QFAlgebra.h"
#include "QFSys/QFSys.h"
#include "Support/FakeClock.h"
#include "Support/TestBitmaps.h"

namespace {

// Adds nothing to the fixture; the separate suite name lets the layout cases be filtered and
// reported apart from the play flow.
class JigsawAreas : public JigsawTest {};
// Drives the state machine by hand. Step advances only the jigsaw's state, so a case must itself
// move the lid fade, the camera and the clock between steps.
class JigsawFlow : public JigsawTest {
 protected:
  // One frame of the current jigsaw's state.
  static void Step(uint32_t Elapse = 17) { JigsawInput::Get()->UpdateState(Current(), Elapse); }
  static uint32_t State() { return Current()->GetState(); }
  static void Press(uint32_t Buttons) {
    // The users live in the input singleton and outlast a case, so the old presses of all of them
    // are cleared before user 0 gets the new ones. A case that presses a button should end with
    // Press(0).
    for (JigsawInput::JigsawUsers& r : JigsawInput::Get()->m_Users) r.m_Pressed = 0;
    JigsawInput::Get()->m_Users[0].m_Pressed = Buttons;
  }
};

TEST_F(JigsawAreas, BasketGridStartsASecondLayerWhenFull) {
  JigsawLogic* pJig = JigsawManager::GetJigsaw(2, 0, false);
  // The pieces must be unlocked before the Choose below. SetUp has already chosen a jigsaw, and
  // only another Choose rebuilds the groups and the collision list that the loop further down
  // reads.
  for (int32_t k = 0; k < 5; ++k) ASSERT_TRUE(pJig->UnlockAPiece());
  Choose(0, 2, false);
  JigsawManager& rMgr = g_JigsawManager;
  rMgr.m_BasketArea = pvector(0.0f, 0.0f, 0.0f);
  rMgr.m_BasketAreaMax = pvector(160.0f, 160.0f, 0.0f);
  ASSERT_TRUE(rMgr.LayBasketPieces());
  std::vector<std::pair<float, float>> Laid;
  std::vector<float> Heights;
  for (int32_t i = 0; i < g_JigsawCollision.m_TotalNumPieces; ++i) {
    // The list's order decides the order of Laid, and the vectors are compared element by element,
    // so the expected positions also fix which grid cell is filled after which.
    const JigsawLogic::Piece* p = g_JigsawCollision.m_ppPieceSortedIndices[i];
    if (!(p->m_PieceFlags & JigsawLogic::PF_IN_BASKET)) continue;
    Laid.push_back({p->m_vPosition.X, p->m_vPosition.Y});
    Heights.push_back(p->m_vPosition.Z);
  }
  // Pitch 40 from 40 units inside the corner; the fifth piece begins a layer
  // offset by 10 and 1.5 piece heights up.
  EXPECT_EQ(Laid, (std::vector<std::pair<float, float>>{{40, 40}, {80, 40}, {40, 80}, {80, 80}, {50, 50}}));
  // With a piece height of 25 the second layer lies at 1.5 * 25 = 37.5.
  EXPECT_EQ(Heights, (std::vector<float>{0, 0, 0, 0, 37.5f}));
  for (const auto& xy : Laid) {
    // The probe keeps Z at 0 even for the piece of the raised layer, so this checks the laid X and
    // Y only.
    JigsawLogic::Piece Probe;
    Probe.m_vPosition = pvector(xy.first, xy.second, 0.0f);
    EXPECT_TRUE(rMgr.IsInBasketArea(&Probe));
  }
}

TEST_F(JigsawAreas, MissingPiecesAreParkedAndSquarePuzzlesHaveNoBasket) {
  JigsawManager& rMgr = g_JigsawManager;
  JigsawLogic* pJig = Choose(0, 2, false);
  ASSERT_TRUE(rMgr.ArrangeMissingPieces());
  float y = 0.0f;
  // The parked pieces form a column in piece order: the first missing piece is at Y 0, the next at
  // 400, and so on. Pieces that are not missing use up no place.
  for (int32_t i = 0; i < pJig->GetNumPieces(); ++i) {
    const JigsawLogic::Piece& p = pJig->m_pieces[i];
    if (!(p.m_PieceFlags & JigsawLogic::PF_MISSING)) continue;
    EXPECT_EQ(p.m_vPosition.X, -4000.0f);
    EXPECT_EQ(p.m_vPosition.Y, y);
    EXPECT_EQ(p.m_vPosition.Z, 0.0f);
    y += 400.0f;
  }
  // The running Y doubles as a count: 14 missing pieces leave it at 5600, with the last one parked
  // at 5200. Without this check the loop would pass even if no piece were missing.
  EXPECT_EQ(y, 14 * 400.0f);
  rMgr.m_BorderAreaMin = pvector(-300.0f, -300.0f, 0.0f);
  rMgr.m_BorderAreaMax = pvector(300.0f, 200.0f, 0.0f);
  JigsawLogic::Piece Outside;
  Outside.m_vPosition = pvector(0.0f, 250.0f, 0.0f);
  // True means beyond the rectangle: X 0 is within -300 to 300, but Y 250 exceeds the maximum of
  // 200. A null piece gives false.
  EXPECT_TRUE(rMgr.IsInBorderArea(&Outside));
  EXPECT_FALSE(rMgr.IsInBorderArea(nullptr));
  // The square kind: the border never refuses, nothing is parked.
  JigsawLogic* pSquare = Choose(0, 2, true);
  // The flag is set by hand so that there is a missing piece that could be parked; an unchanged X
  // then shows that the square kind skips the parking.
  pSquare->m_pieces[9].m_PieceFlags |= JigsawLogic::PF_MISSING;
  const pvector Home = pSquare->m_pieces[9].m_vPosition;
  ASSERT_TRUE(rMgr.ArrangeMissingPieces());
  EXPECT_EQ(pSquare->m_pieces[9].m_vPosition.X, Home.X);
  // The same piece and the same limits gave true above; only the choice of a square puzzle has
  // changed.
  EXPECT_FALSE(rMgr.IsInBorderArea(&Outside));
  EXPECT_FALSE(rMgr.HaveBasketPiecesForSeries(0));
}

TEST_F(JigsawAreas, BasketPiecesOfOtherLevelsGetGroupsOfTheirOwn) {
  JigsawLogic* pOther = JigsawManager::GetJigsaw(3, 0, false);
  pOther->m_JigsawEnabled = true;
  ASSERT_TRUE(pOther->UnlockAPiece());
  ASSERT_TRUE(pOther->UnlockAPiece());
  JigsawLogic* pJig = Choose(0, 2, false);
  std::vector<int32_t> Groups;
  for (int32_t i = 0; i < pOther->GetNumPieces(); ++i)
    if (pOther->m_pieces[i].m_PieceFlags & JigsawLogic::PF_IN_BASKET)
      Groups.push_back(pOther->m_pieces[i].m_GroupIndex);
  // The basket pieces are numbered on from the current jigsaw's piece count, one index each in
  // piece order. With 24 pieces, for example, they would get 24 and 25.
  EXPECT_EQ(Groups, (std::vector<int32_t>{pJig->GetNumPieces(), pJig->GetNumPieces() + 1}));
  EXPECT_TRUE(g_JigsawManager.HaveBasketPiecesForSeries(0));
  EXPECT_FALSE(g_JigsawManager.HaveBasketPiecesForSeries(1));
  EXPECT_FALSE(g_JigsawManager.HaveBasketPiecesForSeries(5));
  // Both basket pieces are in play: listed for the physics and the pointers.
  EXPECT_EQ(g_JigsawCollision.m_TotalNumPieces, pJig->GetNumPieces() - 14 + 14 + 2);
}

TEST_F(JigsawAreas, ScatterHoldsUpTurnsAndShufflesTheLoosePieces) {
  JigsawLogic* pJig = Choose(0, 0, false);
  // Scatter shuffles which piece takes which place, so the places are compared as a multiset,
  // which ignores order but keeps duplicates.
  std::multiset<std::pair<float, float>> Expected;
  for (int32_t i = 0; i < pJig->GetNumPieces(); ++i) {
    pvector Home = pJig->m_pieces[i].m_vPosition;
    pvector Dir(Home.X, Home.Y, 0.0f);
    Dir.Normalise();
    Dir.Y *= 0.5f;
    // Each place is the home position pushed 25 units outwards, with the Y part halved after
    // normalising. A home of (30, 40) has direction (0.6, 0.8), which becomes (0.6, 0.4) and gives
    // (45, 50). The floats are compared exactly, so the order of the operations here matters.
    Expected.insert({Home.X + 25.0f * Dir.X, Home.Y + 25.0f * Dir.Y});
  }
  QFAlgebra_StdSRand(7);
  JigsawInput::Get()->Scatter(pJig);
  std::multiset<std::pair<float, float>> Got;
  for (int32_t i = 0; i < pJig->GetNumPieces(); ++i) {
    const JigsawLogic::Piece& p = pJig->m_pieces[i];
    EXPECT_TRUE(p.m_PieceFlags & JigsawLogic::PF_HELD_UP);
    // The lift is one of ten steps, 0 to 900 by hundreds, above a base of 2000.
    const float Lift = p.m_vPosition.Z - 2000.0f;
    EXPECT_TRUE(Lift >= 0.0f && Lift <= 900.0f && std::fmod(Lift, 100.0f) == 0.0f) << Lift;
    // Rotations are whole thousandths of a turn: a quarter turn reads 250. The tolerance below
    // absorbs float rounding.
    const float Thousandths = p.m_fRotation * 1000.0f / tUtil::TWO_PI;
    EXPECT_NEAR(Thousandths, std::round(Thousandths), 2e-3f);
    Got.insert({p.m_vPosition.X, p.m_vPosition.Y});
  }
  EXPECT_EQ(Got, Expected);
  JigsawInput::Get()->FreeScatter();
}

TEST_F(JigsawFlow, TimerRunsOnlyInPlayAtRestAndHolds) {
  FakeClock Clock;
  JigsawManager& rMgr = g_JigsawManager;
  JigsawLogic* pJig = Current();
  rMgr.m_bModelsAdded = true;
  rMgr.JigsawTimerInit();
  // Before the start: nothing.
  pJig->SetState(JigsawManager::STATE_WAIT_START);
  for (int32_t f = 0; f < 3; ++f) {
    rMgr.UpdateJigsawTimer();
    Clock.AdvanceMilliseconds(100);
  }
  EXPECT_EQ(pJig->m_Time, 0u);
  // A falling piece holds it.
  pJig->SetState(JigsawManager::STATE_PLAY);
  // One physics update is needed after lifting the piece, so that the physics no longer counts the
  // pieces as at rest when the timer asks.
  pJig->m_pieces[0].m_vPosition.Z = 500.0f;
  tJigsawPhysics::UpdatePhysics(17);
  rMgr.UpdateJigsawTimer();
  Clock.AdvanceMilliseconds(100);
  rMgr.UpdateJigsawTimer();
  EXPECT_EQ(pJig->m_Time, 0u);
  // At rest it runs.
  for (int32_t f = 0; f < 200 && !tJigsawPhysics::AllPiecesAtRest(); ++f) tJigsawPhysics::UpdatePhysics(17);
  // This call only sets the starting point; the timer adds the time between two updates, so the
  // 250 ms up to the next one count in full.
  rMgr.UpdateJigsawTimer();
  Clock.AdvanceMilliseconds(250);
  rMgr.UpdateJigsawTimer();
  EXPECT_EQ(pJig->m_Time, 250u);
  EXPECT_TRUE(tJigsawFrontend::m_bSaveRequired);
  // Across the wrap of the millisecond clock.
  // (paused while the clock is moved there, so the move itself is not counted)
  rMgr.JisgawTimerPause(true);
  Clock.SetOffset(static_cast<OSTime>(0xFFFFFFF0u - QFSys_GetTime()) * (OS_TIMER_CLOCK / 1000));
  // This update takes the moved clock as its new starting point and uses up the pause: nothing
  // lifts the pause explicitly, yet the next 40 ms are counted.
  rMgr.UpdateJigsawTimer();
  // The target reading 0xFFFFFFF0 is 16 ms short of the 32-bit wrap, so 40 ms later the clock
  // would read 24. Unsigned subtraction still yields 40, and 250 + 40 = 290.
  Clock.AdvanceMilliseconds(40);
  rMgr.UpdateJigsawTimer();
  EXPECT_EQ(pJig->m_Time, 290u);
  // Outside play it stops; at 99:59:59 it holds.
  pJig->SetState(JigsawManager::STATE_HINT_SHOWN);
  Clock.AdvanceMilliseconds(100);
  rMgr.UpdateJigsawTimer();
  EXPECT_EQ(pJig->m_Time, 290u);
  pJig->SetState(JigsawManager::STATE_PLAY);
  pJig->m_Time = JigsawManager::MAX_TIME_MS - 10;
  Clock.AdvanceMilliseconds(100);
  rMgr.UpdateJigsawTimer();
  EXPECT_EQ(pJig->m_Time, JigsawManager::MAX_TIME_MS);
  // Adding 100 to this value in 32 bits would wrap to 84, which a limit applied only after the sum
  // would let through.
  pJig->m_Time = 0xFFFFFFF0u;
  Clock.AdvanceMilliseconds(100);
  rMgr.UpdateJigsawTimer();
  EXPECT_EQ(pJig->m_Time, JigsawManager::MAX_TIME_MS);
}

TEST_F(JigsawFlow, FromStartThroughPlayAndCompletionToPlayingAgain) {
  JigsawLogic* pJig = Choose(0, 0, false);
  // The lid shows the movie's first frame over the board.
  tWIIBitmap* pFrame = TestBitmap_New("movie_frame", nullptr);
  TestBitmap_SetSize(pFrame, 256, 256, 240, 160, tQFBitmap::BITMAP_SPRITE);
  SetMovieFrame(pFrame);
  JigsawCover* pCover = GetJigsawCover();
  ASSERT_TRUE(pCover->AddCover(pJig));
  ASSERT_TRUE(pCover->FadeCover(true, 0));
  pJig->SetState(JigsawManager::STATE_SCATTER);
  Step();
  EXPECT_EQ(State(), JigsawManager::STATE_COVER_FADING);
  EXPECT_EQ(pCover->GetTargetAlpha(), 0.0f);
  Step();
  EXPECT_EQ(State(), JigsawManager::STATE_WAIT_COVER);
  Step();
  EXPECT_EQ(State(), JigsawManager::STATE_WAIT_COVER);
  // Step does not advance the lid's fade, which is why the state held above; finishing the fade
  // here is what releases the pieces.
  pCover->UpdateFade(2000);
  Step();
  EXPECT_EQ(State(), JigsawManager::STATE_DROPPING);
  // The movie is restarted at the stop of the jigsaw's completion.
  EXPECT_EQ(g_JigsawVideoManager.GetVideo().GetState(), tJigsawVideo::STATE_RESTART);
  int32_t Frames = 0;
  // The frame limit, 400 * 17 ms = 6.8 s, turns a drop that never ends into a failed check instead
  // of a hang.
  for (; State() == JigsawManager::STATE_DROPPING && Frames < 400; ++Frames) Step();
  // 24 pieces let go one every 50 ms, then a fall of up to 2925 units.
  EXPECT_GT(Frames, 24 * 50 / 17);
  EXPECT_EQ(State(), JigsawManager::STATE_SETTLE);
#if ORBIAN_RELEASE_BUILD
  EXPECT_FALSE(s_Sounds.empty());
#else
  EXPECT_TRUE(Played("UI_GENERIC_WOODENFALL#"));
#endif
  // Landed on the table or on each other.
  for (int32_t i = 0; i < pJig->GetNumPieces(); ++i) {
    // Heights are whole multiples of the piece height of 25: 0 on the table, 25 on one piece, 50
    // on two.
    EXPECT_EQ(std::fmod(pJig->m_pieces[i].m_vPosition.Z, 25.0f), 0.0f) << i;
    EXPECT_FALSE(pJig->m_pieces[i].m_PieceFlags & JigsawLogic::PF_HELD_UP) << i;
  }
  Step();
  EXPECT_EQ(State(), JigsawManager::STATE_PLAY);
  EXPECT_EQ(JigsawInput::Get()->m_pScatter, nullptr);
#if ORBIAN_RELEASE_BUILD
  // In play the sparks follow the pieces' centre.
  Step();
  pvector vCentre;
  for (int32_t i = 0; i < pJig->GetNumPieces(); ++i) vCentre += pJig->m_pieces[i].m_vPosition;
  vCentre *= 1.0f / static_cast<float>(pJig->GetNumPieces());
  EXPECT_NEAR(g_jigsawparticle.GetOffset().X, vCentre.X, 1e-2f);
  EXPECT_NEAR(g_jigsawparticle.GetOffset().Y, vCentre.Y, 1e-2f);
#endif

  // The hint and back.
  pJig->SetState(JigsawManager::STATE_HINT_REQUESTED);
  Step();
  EXPECT_EQ(State(), JigsawManager::STATE_HINT_SHOWN);
  EXPECT_EQ(pCover->GetTargetAlpha(), 1.0f);
  EXPECT_FALSE(pCover->IsFadeComplete());
  pCover->UpdateFade(1000);
  EXPECT_EQ(pCover->GetCurrentAlpha(), 1.0f);
  pJig->SetState(JigsawManager::STATE_PLAY);

  // Assembled: the glide, the lid, the camera and a new start.
  pJig->BuildJigsaw();
  Step();
  EXPECT_EQ(State(), JigsawManager::STATE_GLIDING);
  EXPECT_EQ(g_jigsawparticle.GetBlastTime(), 500);
  for (Frames = 0; State() == JigsawManager::STATE_GLIDING && Frames < 100; ++Frames) Step();
  EXPECT_EQ(State(), JigsawManager::STATE_COVER_SETTLING);
  EXPECT_EQ(pCover->GetTargetAlpha(), 1.0f);
  pCover->UpdateFade(2000);
  // The move has to be under way before the next Step, so that the camera state finds it
  // incomplete and holds for a second frame.
  SetCameraMoving(true);
  Step();
  EXPECT_EQ(State(), JigsawManager::STATE_CAMERA_IN);
  Step();
  EXPECT_EQ(State(), JigsawManager::STATE_CAMERA_IN);
  SetCameraMoving(false);
  Step();
  EXPECT_EQ(State(), JigsawManager::STATE_CAMERA_TURNING);
  Step();
  EXPECT_EQ(State(), JigsawManager::STATE_PLAY_AGAIN);
  Press(0);
  Step();
  EXPECT_EQ(State(), JigsawManager::STATE_PLAY_AGAIN);
  Press(tQFInput::ACTION_BUTTON1);
  Step();
  // The button leads back to the state this case began with, and the completion is undone on the
  // way.
  EXPECT_EQ(State(), JigsawManager::STATE_SCATTER);
  EXPECT_FALSE(pJig->Completed());
  EXPECT_TRUE(pCover->IsVideoImage());
  // The cover lets go of the frame first, then the video manager's pointer is cleared, and only
  // then are the bitmaps released. The video manager is global and takes no reference, so another
  // order could leave it pointing at a freed bitmap.
  pCover->ReleaseCover();
  SetMovieFrame(nullptr);
  TestBitmap_ReleaseAll();
  EXPECT_TRUE(tJigsawFrontend::m_bLoadingResources);
  Press(0);
}

TEST_F(JigsawFlow, TheShortcutSequences) {
  JigsawInput* pInput = JigsawInput::Get();
  JigsawManager& rMgr = g_JigsawManager;
  JigsawLogic* pJig = Choose(0, 2, false);
  auto Play = [&](int32_t Sequence, int32_t Presses) {
    for (int32_t k = 0; k < Presses; ++k) pInput->UpdateShortcuts(g_Test[Sequence][k]);
  };
  // A wrong press restarts a sequence.
  Play(0, 10);
  pInput->UpdateShortcuts(tQFInput::ACTION_SELECT);
  // Ten and six correct presses make sixteen in total, but the wrong one between them discards the
  // first ten, so nothing unlocks.
  Play(0, 6);
  EXPECT_FALSE(rMgr.m_AllJigsawsUnlocked);
  // Drops the progress left by the six presses, so that the full sequence is matched from its
  // first press.
  pInput->ClearShortcuts();
  Play(0, 16);
  EXPECT_TRUE(rMgr.m_AllJigsawsUnlocked);
  pInput->ClearShortcuts();
  Play(1, 16);
  EXPECT_EQ(JigsawManager::NumJigsawsPiecesLeftForSeries(0), 0);
  // The second sequence moves all 14 missing pieces of the current jigsaw to the basket; the
  // third, run on that result, completes it.
  EXPECT_EQ(pJig->GetNumBasketPieces(), 14);
  pInput->ClearShortcuts();
  Play(2, 16);
  EXPECT_TRUE(pJig->Completed());
}

}  // namespace
