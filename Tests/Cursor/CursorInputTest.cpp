// The cursors' reading of their controllers: buttons, connection, zoom,
// extra players' activity, the mouse emulation, tilt and the drag history.
#include <gtest/gtest.h>

#include <cmath>

#include "CursorTestSupport.h"
#include "MenuLib/MLHistory.h"
#include "Platform/OS.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "SaveGame/Profile.h"
#include "Support/FakeClock.h"
#include "Support/MainTestHook.h"
#include "Util/Units.h"

namespace {

// Checks what the cursors make of their controllers, from raw remote state through to smoothed
// tilt. Most tests write fields of Remote(i), run Frame() so that the input layer and the cursors
// take the new state in, then compare the cursor's members. Pressed, released, idle and smoothed
// values depend on earlier frames, so the rows and steps inside a test must keep their order. The
// activity tests add a fake clock, and the tilt tests also go through the shared save system and
// the editing switch. The drag history is tested by itself, without remotes or frames.
class CursorInput : public CursorFixture {};

constexpr uint32_t HELD_A = tQFInput::ACTION_BUTTON1 | tQFInput::ACTION_SELECT;  // 0x400010
constexpr uint32_t HELD_B = tQFInput::ACTION_BUTTON2 | tQFInput::ACTION_BACK;    // 0x800020

TEST_F(CursorInput, HeldPressedAndReleasedFollowTheRecordFromFrameToFrame) {
  Remote(0).m_bConnected = true;
  struct tRow {
    uint32_t m_Hold;
    uint32_t m_Held, m_Pressed, m_Released;
  };
  // Each row is judged against the one before it: pressed is what is held now and was not before,
  // released is the reverse. Going from A and B to B alone gives held HELD_B, pressed 0 and
  // released HELD_A. Reordering the rows changes the right answers.
  const tRow Rows[] = {
      {KPAD_BUTTON_A, HELD_A, HELD_A, 0},
      {KPAD_BUTTON_A | KPAD_BUTTON_B, HELD_A | HELD_B, HELD_B, 0},
      {KPAD_BUTTON_B, HELD_B, 0, HELD_A},
      {0, 0, 0, HELD_B},
      {0, 0, 0, 0},
  };
  tCursor* pMain = Cursor(0);
  for (const tRow& r : Rows) {
    Remote(0).m_Hold = r.m_Hold;
    Frame();
    EXPECT_EQ(pMain->GetButtonStates(), r.m_Held) << std::hex << r.m_Hold;
    EXPECT_EQ(pMain->m_ButtonsPressed, r.m_Pressed) << std::hex << r.m_Hold;
    EXPECT_EQ(pMain->GetButtonsReleased(), r.m_Released) << std::hex << r.m_Hold;
    EXPECT_EQ(pMain->m_PadButtons, r.m_Held);
    EXPECT_EQ(pMain->m_PadButtonsReleased, r.m_Released);
    EXPECT_EQ(pMain->GetButtons(), r.m_Held) << "the record's held buttons";
  }
}

TEST_F(CursorInput, AnUnpluggedControllerClearsAllFiveButtonSetsAtOnce) {
  Remote(0).m_bConnected = true;
  Remote(0).m_Hold = KPAD_BUTTON_A;
  Frame();
  // Swapping A for B within one frame makes the held and the released sets both nonzero, so the
  // two asserts below start from real content.
  Remote(0).m_Hold = KPAD_BUTTON_B;
  Frame();
  tCursor* pMain = Cursor(0);
  ASSERT_NE(pMain->GetButtonStates(), 0u);
  ASSERT_NE(pMain->GetButtonsReleased(), 0u);
  // The layer reports a remote gone after 62 polls without a sample (the
  // last state repeats until then).
  Remote(0).m_bConnected = false;
  Frame(61);
  EXPECT_TRUE(pMain->m_bControllerConnected);
  EXPECT_NE(pMain->GetButtonStates(), 0u);
  // This is the 62nd frame without a sample, the one at which the remote counts as gone.
  Frame();
  EXPECT_FALSE(pMain->m_bControllerConnected);
  // The five sets are joined with OR, so a single bit left in one of them fails the check.
  EXPECT_EQ(pMain->m_Buttons | pMain->m_ButtonsPressed | pMain->m_ButtonsReleased | pMain->m_PadButtons |
                pMain->m_PadButtonsReleased,
            0u);
  EXPECT_TRUE(pMain->IsCursorOffScreen());
}

TEST_F(CursorInput, OnlyTheMainCursorCountsAsConnectedWithoutMultiUserInput) {
  for (int32_t i = 0; i < 4; ++i) Remote(i).m_bConnected = true;
  Frame();
  EXPECT_TRUE(Cursor(0)->m_bControllerConnected);
  for (int32_t i = 1; i < 4; ++i) EXPECT_FALSE(Cursor(i)->m_bControllerConnected) << i;
  tCursor::SetMultiUserInput(true);
  Frame();
  for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(Cursor(i)->m_bControllerConnected) << i;
}

TEST_F(CursorInput, AnExtraCursorThatConnectsLandsBesideTheMainCursorsPlanePointOnce) {
  tCursor::SetMultiUserInput(true);
  tCursor* pMain = Cursor(0);
  pMain->m_vPlanePos = pvector2d(100.0f, 50.0f);
  pMain->m_fScreenMetres = 2.0f;
  Remote(1).m_bConnected = true;
  // The main cursor keeps its plane point: no screen is current.
  for (tCursor* p : m_apCursors) p->m_fScreenMetres = 2.0f;
  // The layer and cursor 1 are polled by hand instead of through Frame(), so the main cursor is
  // not polled and the plane point set above stays as it is.
  m_Input.Connect(1);
  m_Input.Poll();
  Cursor(1)->Poll();
  EXPECT_TRUE(Cursor(1)->m_bControllerConnected);
  // The new cursor lands 20 to each side of the main one: 100 + 20 = 120 and 50 + 20 = 70.
  EXPECT_FLOAT_EQ(Cursor(1)->m_vPlanePos.X, 120.0f);
  EXPECT_FLOAT_EQ(Cursor(1)->m_vPlanePos.Y, 70.0f);
  EXPECT_TRUE(std::isfinite(Cursor(1)->m_vPos.X) && std::isfinite(Cursor(1)->m_vPos.Y));
  // Connected already: no second placement.
  pMain->m_vPlanePos = pvector2d(-300.0f, 0.0f);
  m_Input.Poll();
  Cursor(1)->Poll();
  // A second placement would have followed the moved main cursor to -300 + 20 = -280.
  EXPECT_FLOAT_EQ(Cursor(1)->m_vPlanePos.X, 120.0f);
}

// The jigsaw's camera and the gallery strips' flight into a frame (on the
// gallery and the episode screens) read the zoom buttons; other screens see
// no zoom.
TEST_F(CursorInput, TheZoomButtonsWorkOnTheJigsawAndTheGalleryStripsScreens) {
  tMLScreen* pJigsaw = MakeScreen("jigsaw", -1000, -600, 2000, 1600);
  tMLScreen* pGallery = MakeScreen("gallery", -1000, -600, 2000, 1600);
  tMLScreen* pEpisode = MakeScreen("Episode", -1000, -600, 2000, 1600);
  tMLScreen* pOther = MakeScreen("mainmenu", -1000, -600, 2000, 1600);
  Remote(0).m_bConnected = true;
  struct tRow {
    tMLScreen* m_pScreen;
    uint32_t m_Hold;
    float m_Zoom;
  };
  // Minus gives 1 and plus gives -1; held together they cancel to 0.
  const tRow Rows[] = {
      {pJigsaw, KPAD_BUTTON_MINUS, 1.0f},   {pJigsaw, KPAD_BUTTON_PLUS, -1.0f},
      {pJigsaw, KPAD_BUTTON_MINUS | KPAD_BUTTON_PLUS, 0.0f}, {pJigsaw, 0, 0.0f},
      {pGallery, KPAD_BUTTON_PLUS, -1.0f},  {pGallery, KPAD_BUTTON_MINUS, 1.0f},
      {pEpisode, KPAD_BUTTON_PLUS, -1.0f},  {pOther, KPAD_BUTTON_MINUS, 0.0f},
      {pOther, KPAD_BUTTON_PLUS, 0.0f},
  };
  for (const tRow& r : Rows) {
    // The current screen is set before the frame because the zoom read in that frame depends on
    // it.
    tMLHistory::m_spCurrentScreen = r.m_pScreen;
    Remote(0).m_Hold = r.m_Hold;
    Frame();
    EXPECT_EQ(Cursor(0)->GetZoomInOut(), r.m_Zoom) << r.m_pScreen->GetName() << " " << r.m_Hold;
    EXPECT_EQ(Cursor(0)->GetStick().X, 0.0f);
  }
}

// An extra player's cursor while the main cursor hides inactive ones.
class CursorActivity : public CursorFixture {
 protected:
  // Multi-user input has to be on, or cursor 1 would not count as connected. The hiding of
  // inactive cursors is a setting of the main cursor, though it acts on the others.
  void SetUp() override {
    CursorFixture::SetUp();
    tCursor::SetMultiUserInput(true);
    Cursor(0)->SetHideInactiveCursors(true);
    Remote(0).m_bConnected = true;
    Remote(1).m_bConnected = true;
  }
};

TEST_F(CursorActivity, IdleForMoreThanAMinuteMakesItInactiveAlsoAcrossTheClocksWrap) {
  for (const bool bWrap : {false, true}) {
    FakeClock Clock;
    if (bWrap) {
      const uint32_t Now = QFSys_GetTime();
      // Moves the millisecond clock to 0xFFFFFFF0, 16 ms before its 32-bit wrap. The distance is
      // widened to OSTime before it is multiplied by the ticks per millisecond, since the product
      // can exceed 32 bits.
      Clock.SetOffset(static_cast<OSTime>(0xFFFFFFF0u - Now) * (OS_TIMER_CLOCK / 1000));
    }
    // All four bits are set again in each pass; the first pass ends with bit 1 cleared, and the
    // second must see it being cleared anew.
    m_pLib->SetInsertionUserMask(0xF);
    Frame();
    Cursor(1)->KeepCursorActive();
    Clock.AdvanceMilliseconds(60000);
    Frame();
    EXPECT_TRUE(Cursor(1)->m_bIsCursorActive) << "60,000 ms is not more than a minute";
    Clock.AdvanceMilliseconds(1);
    if (bWrap) {
      EXPECT_LT(QFSys_GetTime(), 0x10000u) << "the clock has wrapped";
    }
    // In the wrapped pass the clock now reads 59,985, below the start value. Only an unsigned
    // difference still gives 60,001 ms, one more than the limit.
    Frame();
    EXPECT_FALSE(Cursor(1)->m_bIsCursorActive) << bWrap;
    // 0xF without bit 1, the bit of user 1, is 0xD.
    EXPECT_EQ(m_pLib->GetInsertionUserMask(), 0xDu) << bWrap;
  }
}

TEST_F(CursorActivity, ReleasingTheBackButtonMakesItInactiveAndAReleaseBringsItBack) {
  FakeClock Clock;
  Frame();
  Cursor(1)->KeepCursorActive();
  Remote(1).m_Hold = KPAD_BUTTON_B;  // BACK, 0x800000
  Frame();
  EXPECT_TRUE(Cursor(1)->m_bIsCursorActive);
  // It is the release that counts: the cursor was still active in the frame where the button was
  // held.
  Remote(1).m_Hold = 0;
  Frame();
  EXPECT_FALSE(Cursor(1)->m_bIsCursorActive);
  EXPECT_EQ(m_pLib->GetInsertionUserMask() & 2u, 0u);
  // Resting, nothing released: stays inactive.
  Frame(3);
  EXPECT_FALSE(Cursor(1)->m_bIsCursorActive);
  // A released button wakes it, with its number sprite refreshed and its
  // bit back in the mask.
  Remote(1).m_Hold = KPAD_BUTTON_1;
  Frame();
  EXPECT_FALSE(Cursor(1)->m_bIsCursorActive) << "pressed, not yet released";
  Remote(1).m_Hold = 0;
  // Taken before the frame, so that the time stamped on waking can be compared exactly.
  const uint32_t Now = QFSys_GetTime();
  Frame();
  EXPECT_TRUE(Cursor(1)->m_bIsCursorActive);
  EXPECT_EQ(Cursor(1)->m_nCursorLastActive, Now);
  EXPECT_EQ(m_pLib->GetInsertionUserMask() & 2u, 2u);
}

TEST_F(CursorInput, MouseEmulationSetsAndClearsTheButtonBits) {
  tCursor* pCursor = Cursor(0);
  pCursor->SetMouseButtons(true, false, false, true, false);
  EXPECT_EQ(pCursor->GetMouseButtons(), 0xC00090u);
  EXPECT_EQ(pCursor->m_MouseClear, 0x160u);
  // A false argument takes no bit away; it only puts the bit in the clear set. The first call set
  // 0xC00090, this one adds 0x160, and together they make 0xC001F0.
  pCursor->SetMouseButtons(false, true, true, false, true);
  EXPECT_EQ(pCursor->GetMouseButtons(), 0xC001F0u) << "bits stay until the emulation clears them";
  EXPECT_EQ(pCursor->m_MouseClear, 0xC00090u);
  pCursor->SetMousePosition(12.0f, 34.0f);
  EXPECT_TRUE(pCursor->GetInside());
  EXPECT_EQ(pCursor->GetMousePositionX(), 12.0f);
  EXPECT_EQ(pCursor->GetMousePositionY(), 34.0f);
  pCursor->SetMouseOutside();
  EXPECT_FALSE(pCursor->GetInside());
  pCursor->m_MouseReadData.m_AnalogueValues[tQFInput::INDEX_BUTTON7] = 0.75f;
  pCursor->m_MouseReadData.m_AnalogueValues[tQFInput::INDEX_BUTTON8] = 0.25f;
  // The wheel is the difference of the two analogue values: 0.75 - 0.25 = 0.5.
  EXPECT_EQ(pCursor->GetMouseWheel(), 0.5f);
}

TEST_F(CursorInput, CursorTypesAndTeamsStayWithinTheirTables) {
  tCursor* pCursor = Cursor(1);
  EXPECT_EQ(pCursor->GetCursorType(), tCursor::tCursorType_GlowModel);
  // Asking for the glow model yields the pointer, so the starting type cannot be chosen again
  // through the setter.
  pCursor->SetCursorType(tCursor::tCursorType_GlowModel);
  EXPECT_EQ(pCursor->GetCursorType(), tCursor::tCursorType_Pointer);
  pCursor->SetCursorType(tCursor::tCursorType_Number);
  EXPECT_EQ(pCursor->GetCursorType(), tCursor::tCursorType_Number);
  // A refused type leaves the last valid one in place. For the team 4 is replaced by 5, so the
  // teams tried are -1, 5 and 1000.
  for (const int32_t Bad : {-1, 4, 1000}) {
    pCursor->SetCursorType(static_cast<tCursor::tCursorType>(Bad));
    EXPECT_EQ(pCursor->GetCursorType(), tCursor::tCursorType_Number) << Bad;
    pCursor->SetTeam(Bad == 4 ? 5 : Bad);
  }
  ExpectReport("Cursor type -1 does not exist");
  ExpectReport("Cursor team 5 does not exist");
}

TEST_F(CursorInput, PointerBoundsComeFromTheDisplaySize) {
  tCursor* pCursor = Cursor(0);
  EXPECT_EQ(pCursor->m_BoundMinX, 0.0f);
  EXPECT_EQ(pCursor->m_BoundMaxX, 640.0f);
  EXPECT_EQ(pCursor->m_BoundMinY, 0.0f);
  EXPECT_EQ(pCursor->m_BoundMaxY, 480.0f);
  __QFScreen.Width = 601;
  __QFScreen.Height = 447;
  // The bounds follow the display size at the time a cursor is claimed, so a new one is needed
  // after the change.
  tCursor* pSmall = tCursor::Claim();
  ASSERT_NE(pSmall, nullptr);
  // The area is centred in 640 x 480 with halved sizes: 601 / 2 = 300 gives 320 - 300 = 20 and 320
  // + 300 = 620; 447 / 2 = 223 gives 240 - 223 = 17 and 240 + 223 = 463.
  EXPECT_EQ(pSmall->m_BoundMinX, 20.0f) << "halves truncated";
  EXPECT_EQ(pSmall->m_BoundMaxX, 620.0f);
  EXPECT_EQ(pSmall->m_BoundMinY, 17.0f);
  EXPECT_EQ(pSmall->m_BoundMaxY, 463.0f);
  pSmall->SetPosition(-5.0f, 1000.0f);
  float X = 0.0f, Y = 0.0f;
  pSmall->GetPosition(X, Y);
  EXPECT_EQ(X, 20.0f);
  EXPECT_EQ(Y, 463.0f);
  // The claimed cursor belongs to the test, which has to delete it.
  QFDelete(pSmall);
}

// --- Tilt ---

class CursorTilt : public CursorFixture {
 protected:
  void SetUp() override {
    CursorFixture::SetUp();
    Remote(0).m_bConnected = true;
    tOrbianSaveSystem::Get()->SetActiveProfile(-1);
  }
  // The active profile and the editing mode live outside the fixture, so they are put back for the
  // tests that follow.
  void TearDown() override {
    tOrbianSaveSystem::Get()->SetActiveProfile(-1);
    tMainTestHook::SetEditing(false);
    CursorFixture::TearDown();
  }
};

TEST_F(CursorTilt, EachCallerVetoesWithItsOwnBitAndOnlyBitsBelow32Count) {
  tCursor* pCursor = Cursor(0);
  pCursor->SetEnableTilt(1, false);
  pCursor->SetEnableTilt(2, false);
  EXPECT_FALSE(pCursor->m_bEnableTilt);
  // One bit per vetoing caller: 1 << 1 and 1 << 2 make 6. Tilt is enabled only while no bit is
  // set.
  EXPECT_EQ(pCursor->m_EnableTiltFlags, 6u);
  pCursor->SetEnableTilt(1, true);
  EXPECT_FALSE(pCursor->m_bEnableTilt) << "caller 2 still vetoes";
  // Callers are taken modulo 64: 40 stays 40, -1 and 63 become 63, and 96 becomes 32. None is
  // below 32, so the veto of caller 2 remains the only one.
  for (const int32_t Caller : {40, -1, 63, 96}) {
    pCursor->SetEnableTilt(Caller, false);
    EXPECT_EQ(pCursor->m_EnableTiltFlags, 4u) << Caller;
  }
  pCursor->SetEnableTilt(2, true);
  EXPECT_TRUE(pCursor->m_bEnableTilt);
  EXPECT_EQ(pCursor->m_EnableTiltFlags, 0u);
  // -63 + 64 = 1, hence flag value 2.
  pCursor->SetEnableTilt(-63, false);  // modulo 64: bit 1
  EXPECT_EQ(pCursor->m_EnableTiltFlags, 2u);
}

TEST_F(CursorTilt, TheSmoothedTiltApproachesTheRequestAtTwiceTheFrameTime) {
  tCursor* pCursor = Cursor(0);
  Remote(0).m_AccX = 0.5f;
  Remote(0).m_AccY = -0.9f;
  // An X acceleration of 0.5 asks for asin(0.5) / 6, about 0.0873.
  const float Want = -std::asin(-0.5f) / 6.0f;
  float Expected = 0.0f;
  for (int32_t i = 0; i < 5; ++i) {
    Frame();
    // Each frame closes 2/60 of the remaining gap: about 0.0029 after the first frame and 0.0057
    // after the second.
    Expected += 2.0f * (1.0f / 60.0f) * (Want - Expected);
    EXPECT_NEAR(pCursor->m_vInputTilt.X, Want, 1e-5f);
    EXPECT_NEAR(pCursor->m_vCurTilt.X, Expected, 1e-5f) << i;
  }
  EXPECT_GT(std::fabs(pCursor->m_vCamDirTilted.X - pCursor->m_vCamDir.X), 0.0f) << "the direction turned";
  // Held upright (Y acceleration 0.15 or more): the request stays.
  Remote(0).m_AccX = -0.8f;
  Remote(0).m_AccY = 0.15f;
  Frame();
  EXPECT_NEAR(pCursor->m_vInputTilt.X, Want, 1e-5f);
  // Accelerations beyond ±1 are clamped before asin.
  Remote(0).m_AccX = 3.0f;
  Remote(0).m_AccY = 0.0f;
  Remote(0).m_AccZ = -7.0f;
  Frame();
  // Without the clamp asin would return NaN for 3 and -7, and the smoothed tilt would carry it on.
  // Clamped, both axes give asin(1) / 6, about 0.262.
  EXPECT_NEAR(pCursor->m_vInputTilt.X, -std::asin(-1.0f) / 6.0f, 1e-5f);
  EXPECT_NEAR(pCursor->m_vInputTilt.Y, -std::asin(-1.0f) / 6.0f, 1e-5f);
}

TEST_F(CursorTilt, TiltIsOffWhenTheProfileForbidsItDuringANonScreenMoveAndInEditingMode) {
  tCursor* pCursor = Cursor(0);
  Remote(0).m_AccX = 0.5f;
  Remote(0).m_AccY = -0.9f;
  // Runs one frame and expects the tilt to be exactly zero, so switching off resets it at once and
  // does not let it fade through the smoothing.
  auto ExpectOff = [&](const char* pWhy) {
    Frame();
    EXPECT_EQ(pCursor->m_vCurTilt.X, 0.0f) << pWhy;
    EXPECT_EQ(pCursor->m_vInputTilt.X, 0.0f) << pWhy;
    EXPECT_EQ(pCursor->m_vCamDirTilted.X, pCursor->m_vCamDir.X) << pWhy;
  };
  // Builds up a tilt first, so that the first zero below is a change.
  Frame();
  EXPECT_NE(pCursor->m_vCurTilt.X, 0.0f) << "no active profile: allowed";
  // A profile that forbids tilt.
  tOrbianSaveSystem* pSave = tOrbianSaveSystem::Get();
  pSave->SetActiveProfile(0);
  if (tProfile* pProfile = pSave->GetActiveProfile()) {
    pProfile->SetEnableTilt(false);
    ExpectOff("profile");
    // Each cause is lifted before the next one is set, so only one is in force at a time.
    pProfile->SetEnableTilt(true);
  }
  pSave->SetActiveProfile(-1);
  pCursor->m_bNonScreenCameraMove = true;
  ExpectOff("non-screen move");
  pCursor->m_bNonScreenCameraMove = false;
  tMainTestHook::SetEditing(true);
  ExpectOff("editing");
  tMainTestHook::SetEditing(false);
  pCursor->SetEnableTilt(3, false);
  ExpectOff("vetoed");
}

// --- The drag history ---

TEST(DragHistory, KeepsTheLastThirtyNewestFirst) {
  tDragHistory History;
  // 31 entries go into room for 30, so the entry with time 1 drops out. Index 0 is the newest,
  // time 31, and index 29 is 31 - 29 = 2.
  for (int32_t i = 1; i <= 31; ++i) History.Add(tDragPos{pvector2d(static_cast<float>(i), 0.0f), static_cast<uint32_t>(i)});
  EXPECT_EQ(History.GetCount(), 30);
  EXPECT_EQ(History.Get(0).m_Time, 31u);
  EXPECT_EQ(History.Get(29).m_Time, 2u) << "the second added";
  AssertRecorder Asserts;
  // 30 is the first index past the end. An index out of range returns a zeroed entry.
  for (const int32_t Bad : {30, -1}) {
    const tDragPos Entry = History.Get(Bad);
    EXPECT_EQ(Entry.m_Time, 0u);
    EXPECT_EQ(Entry.m_vPos.X, 0.0f);
  }
  // The two reports are expected only outside release builds, while the zeroed entry is expected
  // in every build.
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(Asserts.CountContaining("Drag history entry"), 2) << Asserts.Describe();
  }
  History.Clear();
  EXPECT_EQ(History.GetCount(), 0);
}

}  // namespace
