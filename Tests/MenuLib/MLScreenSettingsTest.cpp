// A screen's settings and their defaults, the shared history table, and
// binding game functions to a screen's events.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "MenuLib/MLScreen.h"
#include "MenuLibTestSupport.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "XQMem/XQMem.h"

namespace {

// Checks how a screen's settings start out and affect one another, what the static history and
// parent-name tables hold, and how a game function becomes the handler of a screen event. Both
// fixture classes build on MenuLibFixture, which supplies the screens and the recorded asserts.
// The event test depends on its order: it creates the screen in one asset group, switches to
// another, then registers handlers that it finds again by path. Assert counts build up until
// cleared, so each count covers the steps since the last clear.
class MLScreenSettings : public MenuLibFixture {};

TEST_F(MLScreenSettings, ANewScreenHasTheDefaults) {
  tMLScreen* p = MakeScreen("settings", false);
  EXPECT_EQ(p->GetInsertPosition(), tMLScreen::INSERT_CURRENT);
  EXPECT_EQ(p->GetLeaveOption(), tMLScreen::LEAVE_REMOVE);
  EXPECT_EQ(p->GetScale(), 1.0f);
  EXPECT_EQ(p->GetScreenSpace(), 0.0f);
  for (float Value : {p->GetMinCameraDist(), p->GetMaxCameraDist(), p->GetDefCameraDist(), p->GetDefCameraAngle(),
                      p->GetDefCameraX(), p->GetDefCameraY()})
    EXPECT_EQ(Value, 0.0f);
  EXPECT_FALSE(p->GetLockCamera());
  EXPECT_EQ(p->m_ScreenFlags, 0u);

  // Two unrelated bits are set first to show that the setter changes bit 0 alone: 0x30 becomes
  // 0x31, then 0x30 again.
  p->m_ScreenFlags = 0x30;
  p->SetDontClearHighlightHistoryOnGoto(true);
  EXPECT_EQ(p->m_ScreenFlags, 0x31u);
  EXPECT_TRUE(p->GetDontClearHighlightHistoryOnGoto());
  p->SetDontClearHighlightHistoryOnGoto(false);
  EXPECT_EQ(p->m_ScreenFlags, 0x30u);

  p->SetScale(2.5f);
  EXPECT_EQ(p->GetScale(), 2.5f);
  p->SetInsertPosition(tMLScreen::INSERT_LAST);
  p->SetLeaveOption(tMLScreen::LEAVE_GOTO);
  // No lock setter is called here: GetLockCamera was false at a screen space of 0 and turns true
  // through this value alone.
  p->SetScreenSpace(1000.0f);
  EXPECT_EQ(p->GetInsertPosition(), tMLScreen::INSERT_LAST);
  EXPECT_EQ(p->GetLeaveOption(), tMLScreen::LEAVE_GOTO);
  EXPECT_TRUE(p->GetLockCamera()) << "a screen in screen space keeps its camera";
}

TEST_F(MLScreenSettings, TheHistoryTableExistsBeforeTheProgramStarts) {
  EXPECT_EQ(std::size(tMLScreen::m_sHistory), 40u);
  EXPECT_EQ(std::size(tMLScreen::m_sMenuParentNames), 10u);
  for (const tMLScreen::tHistory& r : tMLScreen::m_sHistory) {
    EXPECT_EQ(r.m_OldHighlight.m_pNext, nullptr);
    EXPECT_EQ(r.m_OldHighlight.m_HighlightLinkNum[0], -1);
    EXPECT_EQ(r.m_pScreen, nullptr);
  }
  for (const tQFAssetName& r : tMLScreen::m_sMenuParentNames) EXPECT_STREQ(r.GetName(), "");
}

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------
class MLEvents : public MenuLibFixture {
 protected:
  // The address 1 is a marker that is only compared, never dereferenced; being non-null, it shows
  // that the handler really ran.
  static void* First(tMLScreen*, int32_t, void*, void*, void*) { return reinterpret_cast<void*>(uintptr_t{1}); }
  // Returning pData when there is one lets the caller see whether a user value reached the
  // handler.
  static void* Second(tMLScreen*, int32_t, void*, void* pParam3, void* pData) {
    return pData ? pData : pParam3;
  }
};

TEST_F(MLEvents, AnEventBindsItsHandlerBesideTheScreensControls) {
  tQFAssetPool::CreateGroup("//MenuLib/main", true);
  tMLScreen* pScreen = new (XQMEM_NORMAL, __LINE__, __FILE__) tTestScreen("startmenu");
  // Switching groups after creating the screen gives the later check something to prove:
  // registration must find the screen's own group, then put this one back.
  tQFAssetPool::SetGroup(GroupPath().c_str());
  tQFAssetGroup* const pCurrent = tQFAssetPool::GetCurrentGroup();

  tMLScreenEventFunc* pFunc = pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_GAINFOCUS, First);
  ASSERT_NE(pFunc, nullptr);
  EXPECT_EQ(tQFAssetPool::GetCurrentGroup(), pCurrent) << "the caller's group comes back";
  tMLScreenEventFunc* pFound = tMLScreenEventFunc::Find("//MenuLib/main/startmenu/EventGainFocus");
  EXPECT_EQ(pFound, pFunc);
  // Drops one reference on the found handler; the screen's table still holds it and calls it
  // below.
  if (pFound) pFound->DecRef();
  EXPECT_EQ(pScreen->m_pEvents[0][tMenuLib::EVENT_GAINFOCUS], pFunc);
  EXPECT_EQ(pScreen->CallEvent(tMenuLib::EVENT_GAINFOCUS, 0, nullptr, nullptr), reinterpret_cast<void*>(uintptr_t{1}));
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();

  // Again: the second function wins, with both warnings; the data form gets
  // the asset's user value.
  EXPECT_EQ(pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_GAINFOCUS, Second), pFunc);
  ExpectMessage("Warning creating Event Fn when one already exists with a function pointer assigned!");
  ExpectMessage(
      "Warning using CreateAndRegisterEvent to override an event that is already set up! Check which is right, "
      "remember the XML can also set this up.");
  // Release builds are left out of the count. Elsewhere it was 0 before the second registration,
  // so 2 means one assert per warning.
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(m_Asserts.Count(), 2);
    for (const RecordedAssert& r : m_Asserts.Asserts()) EXPECT_EQ(r.m_EffectiveLevel, ASSERT_DEFAULT);
  }
  int Marker = 0;
  pFunc->SetData(&Marker);
  // Both pointer arguments are null, so Second can return &Marker only if the value from SetData
  // arrived as pData.
  EXPECT_EQ(pScreen->CallEvent(tMenuLib::EVENT_GAINFOCUS, 0, nullptr, nullptr), &Marker);

  // The other events have their own handlers.
  tMLScreenEventFunc* pMouse = pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_MOUSEHIGHLIGHT, First);
  ASSERT_NE(pMouse, nullptr);
  EXPECT_STREQ(pMouse->GetName(), "eventmousehighlight");

  // An event outside the table binds nothing.
  m_Asserts.Clear();
  // One index above the table and one below it: each must return null and, outside release builds,
  // record one assert.
  EXPECT_EQ(pScreen->CreateAndRegisterEvent(static_cast<tMenuLib::tEvents>(15), First), nullptr);
  EXPECT_EQ(pScreen->CreateAndRegisterEvent(static_cast<tMenuLib::tEvents>(-1), First), nullptr);
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(m_Asserts.Count(), 2);
    EXPECT_EQ(m_Asserts.Last().m_EffectiveLevel, ASSERT_DEFAULT);
  }
  // The rejected registrations must leave the current group alone too.
  EXPECT_EQ(tQFAssetPool::GetCurrentGroup(), pCurrent);

  // The screen goes first; the handlers are then looked up by path, without using pScreen again,
  // and one that is already gone is skipped.
  pScreen->Release();
  // The handlers go, so that a repeated run starts afresh.
  for (const char* pPath : {"//MenuLib/main/startmenu/EventGainFocus", "//MenuLib/main/startmenu/EventMouseHighlight"})
    if (tMLScreenEventFunc* pHandler = tMLScreenEventFunc::Find(pPath)) pHandler->Release();
}

}  // namespace
