// The camera memory of the screen history, through the real history and its
// remembered-highlight records.
#include <gtest/gtest.h>

#include "CursorTestSupport.h"
#include "MenuLib/MLHistory.h"
#include "Screen/ScreenGameOptions.h"
#include "Support/HeapHelpers.h"
#include "XQMem/XQMem.h"

namespace {

class ScreenCameraHistory : public CursorFixture {
 protected:
  void SetUp() override {
    CursorFixture::SetUp();
    tCursor::InitMenuLibEvents();
    m_pA = MakeScreen("a", -1000, -600, 2000, 1600);
    m_pB = MakeScreen("b", -1000, -600, 2000, 1600);
    m_pPlay = MakeControl("play", m_pA->GetRoot(), tMLBaseControl::BUTTON);
    GoTo(m_pA);
    Main()->ScreenEnter(m_pA, pvector2d(100.0f, 50.0f), tCursor::GetDefaultCamDir(), 1200.0f, tCursor::DEFAULT_FOV);
    Frame();
  }
  tCursor* Main() { return Cursor(0); }
  // The remembered control of A is highlighted while A is left.
  void LeaveAFor(tMLScreen* pTo) {
    m_pA->SetHighlight(0, HIGHLIGHTCHANGE_CURSOR, m_pPlay, -1, true);
    GoTo(pTo);
  }
  // What the highlight rules do when A takes its highlight back.
  void RestoreA() { m_pA->GetOldHighlight().Use(HIGHLIGHTCHANGE_SCREENCHANGE, 0); }
  int32_t CountPrinted(const std::string& Text) const {
    int32_t Count = 0;
    const std::string All = Printed();
    for (size_t At = All.find(Text); At != std::string::npos; At = All.find(Text, At + 1)) ++Count;
    return Count;
  }

  tMLScreen* m_pA = nullptr;
  tMLScreen* m_pB = nullptr;
  tMLBaseControl* m_pPlay = nullptr;
};

TEST_F(ScreenCameraHistory, GoingBackRestoresTheCameraOfTheScreen) {
  pvector vDir;
  tCursor::GetCamDirFromAngle(&vDir, 30.0f);
  Main()->SetCameraPosition(pvector2d(300.0f, 200.0f));
  Main()->SetCameraHeightOnly(1500.0f);
  Main()->m_vCamDir = vDir;
  Frame();
  LeaveAFor(m_pB);
  ASSERT_NE(m_pA->GetOldHighlight().m_pData, nullptr) << "the record was kept";
  Main()->ScreenEnter(m_pB, pvector2d(-400.0f, 0.0f), tCursor::GetDefaultCamDir(), 900.0f, tCursor::DEFAULT_FOV);
  Frame(45);
  ASSERT_NEAR(Main()->GetCameraPosition().X, -400.0f, 1e-2f);
  Prev();
  ASSERT_EQ(tMLHistory::GetCurrentScreen(), m_pA);
  RestoreA();
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(CountPrinted("Restore X/Y (300.000000,200.000000) on screen 'a' ctrl 'play'\n"), 1) << Printed();
  }
  Frame(45);
  EXPECT_NEAR(Main()->GetCameraPosition().X, 300.0f, 1e-2f);
  EXPECT_NEAR(Main()->GetCameraPosition().Y, 200.0f, 1e-2f);
  EXPECT_NEAR(Main()->GetCameraHeight(), 1500.0f, 1e-1f);
  EXPECT_NEAR(Main()->m_vCamDir.Y, vDir.Y, 1e-4f);
  EXPECT_NEAR(Main()->m_vCamDir.Z, vDir.Z, 1e-4f);
  // Restored once in a row.
  Main()->SetCameraPosition(pvector2d(0.0f, 0.0f));
  RestoreA();
  EXPECT_EQ(Main()->GetCameraPosition().X, 0.0f);
  EXPECT_FALSE(Main()->GetPendingCameraMove());
}

TEST_F(ScreenCameraHistory, ALockedScreenGoesBackToItsDefaultPosition) {
  m_pA->SetMinCameraDist(500.0f);
  m_pA->SetMaxCameraDist(3000.0f);
  m_pA->SetDefCameraDist(800.0f);
  m_pA->SetDefCameraAngle(19.18f);
  m_pA->SetDefCameraX(-25.0f);
  m_pA->SetDefCameraY(10.0f);
  Main()->SetCameraPosition(pvector2d(300.0f, 200.0f));
  Frame();
  LeaveAFor(m_pB);
  Frame();
  m_pA->SetLockCamera(true);
  Prev();
  RestoreA();
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(CountPrinted("Restore to default on screen 'a' ctrl 'play'\n"), 1) << Printed();
  }
  EXPECT_EQ(Main()->GetCameraPosition().X, -25.0f);
  EXPECT_EQ(Main()->GetCameraPosition().Y, 10.0f);
  EXPECT_EQ(Main()->GetCameraHeight(), 800.0f);
}

TEST_F(ScreenCameraHistory, AMoveLeftForThePauseScreenResumesWhenGoingBack) {
  tMLScreen* pPause = MakeScreen("pause", -1000, -600, 2000, 1600);
  tScreenGameOptions::m_pScreen = pPause;
  Main()->BeginNonScreenCameraMove(pvector(0.0f, 0.0f, -300.0f), pvector(0.0f, 0.0f, 0.0f), 2.0f, tCursor::DEFAULT_FOV);
  Frame(10);
  const float Time = Main()->GetCameraInterpTime();
  LeaveAFor(pPause);
  // The move is put aside while the pause screen shows.
  Main()->EndCameraInterpMove();
  ASSERT_FALSE(Main()->GetCameraMoveInProgress());
  Prev();
  EXPECT_EQ(tMLHistory::GetChangeScreenReason(), tMLHistory::CHANGESCREEN_PREV);
  RestoreA();
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(CountPrinted("Restore cam interp on screen 'a' ctrl 'play'\n"), 1) << Printed();
  }
  EXPECT_TRUE(Main()->GetCameraMoveInProgress());
  EXPECT_TRUE(Main()->m_bNonScreenCameraMove);
  EXPECT_FLOAT_EQ(Main()->GetCameraInterpTime(), Time);
  // Left for another screen, the move is not remembered: going back ends it
  // with its report.
  LeaveAFor(m_pB);
  Prev();
  RestoreA();
  ExpectReport("m_bNonScreenCameraMove being reset when restoring screen history");
  EXPECT_FALSE(Main()->m_bNonScreenCameraMove);
}

TEST_F(ScreenCameraHistory, ReleaseOtherScreensAndAFailedClaim) {
  tMLBaseControl* pRoot = m_pA->GetRoot();
  void* pRecord = Main()->OldHighlightFn(tMLOldHighlight::OLDHIGHLIGHT_STORE, nullptr, m_pPlay, m_pA, pRoot);
  ASSERT_NE(pRecord, nullptr);
  EXPECT_EQ(tXQMem::GetSize(pRecord) >= static_cast<int32_t>(sizeof(tCursorOldHighlight)), true);
  // Another screen, a control inside the tree, another cursor, the event's
  // last argument: the record comes back unchanged.
  EXPECT_EQ(Main()->OldHighlightFn(tMLOldHighlight::OLDHIGHLIGHT_USE, pRecord, m_pPlay, m_pB, m_pB->GetRoot()), pRecord);
  EXPECT_EQ(Main()->OldHighlightFn(tMLOldHighlight::OLDHIGHLIGHT_STORE, pRecord, nullptr, m_pA, m_pPlay), pRecord);
  EXPECT_EQ(Cursor(2)->OldHighlightFn(tMLOldHighlight::OLDHIGHLIGHT_USE, pRecord, m_pPlay, m_pA, pRoot), pRecord);
  ExpectReport("OldHighlight (screen history) event for non-main cursor");
  tMLOldHighlight::tEventRecord Event{pRecord, m_pPlay, m_pA, pRoot};
  int32_t Last = 1;
  EXPECT_EQ(m_pA->CallEvent(tMenuLib::EVENT_OLDHIGHLIGHT, tMLOldHighlight::OLDHIGHLIGHT_RELEASE, &Event, &Last), pRecord);
  // Action 3 releases it once and answers null, the way it was claimed
  // (a record made with new is deleted, not given back as a raw block).
  EXPECT_EQ(Main()->OldHighlightFn(tMLOldHighlight::OLDHIGHLIGHT_RELEASE, pRecord, nullptr, m_pA, nullptr), nullptr);
  EXPECT_EQ(m_Asserts.CountContaining("claimed the memory using new"), 0) << m_Asserts.Describe();
  EXPECT_EQ(Main()->OldHighlightFn(tMLOldHighlight::OLDHIGHLIGHT_RELEASE, nullptr, nullptr, m_pA, nullptr), nullptr);
  // A claim that fails remembers nothing.
  {
    HeapExhauster Full(XQMEM_NORMAL);
    EXPECT_EQ(Main()->OldHighlightFn(tMLOldHighlight::OLDHIGHLIGHT_STORE, nullptr, m_pPlay, m_pA, pRoot), nullptr);
  }
  // Through the history: a screen left with nothing remembered restores
  // nothing.
  Main()->SetCameraPosition(pvector2d(77.0f, 0.0f));
  RestoreA();
  EXPECT_EQ(Main()->GetCameraPosition().X, 77.0f);
}

}  // namespace
