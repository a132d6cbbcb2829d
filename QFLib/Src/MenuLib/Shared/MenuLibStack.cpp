// The open-screen stack: up to 16 screens, each with the two parameters it
// was opened with, updated and drawn every frame in stack order (index 0
// underneath).  An open screen holds one reference on itself and its world
// node hangs under the menu world's root.
#include <cstdint>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFDebug/QFDebug.h"

void tMenuLib::InsertScreen(tMLScreen* pScreen, int32_t Index, bool MoveIfAlreadyExists) {
  DoInsertScreen(pScreen, Index, 0, nullptr, MoveIfAlreadyExists);
}

void tMenuLib::DoInsertScreen(tMLScreen* pScreen, int32_t Index, int32_t ScreenParam1, void* pHistory,
                              bool MoveIfAlreadyExists) {
  tLock Lock;
  QFASSERT(pScreen != nullptr, "pScreen must be non zero in InsertScreen");
  if (!pScreen) return;

  const int32_t Existing = GetScreenIndex(pScreen);
  if (Existing >= 0) {
    if (!MoveIfAlreadyExists) return;
    RemoveScreen(Existing, nullptr);
  }

  int32_t Position = Index;
  if (Position < 0) {
    const int32_t Current = GetCurrentScreenIndex();
    Position = Current >= 0 ? Current + 1 : m_NumScreens;
  }
  if (Position > m_NumScreens) Position = m_NumScreens;
  // Only the top of a full stack can give 16: the screen is refused there, so
  // nothing is written past the 16 slots.
  QFASSERT(Position < MAXSCREENS, "Tried to open too many screens simultaneously.");
  if (Position >= MAXSCREENS) return;

  if (Position < m_NumScreens) {
    if (m_NumScreens == MAXSCREENS) DropLastScreen();
    for (int32_t i = m_NumScreens; i > Position; --i) {
      m_pScreens[i] = m_pScreens[i - 1];
      m_ScreenData1[i] = m_ScreenData1[i - 1];
      m_pScreenData[i] = m_pScreenData[i - 1];
    }
  }
  m_pScreens[Position] = pScreen;
  m_ScreenData1[Position] = ScreenParam1;
  m_pScreenData[Position] = pHistory;
  AddNode(pScreen->GetWorldNode());
  pScreen->IncRef();
  ++m_NumScreens;

  // A placeholder screen, or one not loaded yet, has no tree: its events,
  // reference, node and light list still apply.
  tMLBaseControl* pRoot = pScreen->GetRoot();
  if (pRoot) pRoot->ResetNonVisibleTransitions(false);
  pScreen->CallEvent(EVENT_OPENSCREEN, ScreenParam1, pHistory, nullptr);
  pScreen->AddUpdate(tMLScreen::UPDATE_TEXTANDPOSITIONONEFRAME);
  if (pRoot) {
    pScreen->UpdateTextAndPosition();
    pRoot->ClaimResources();
  }
  pScreen->CallEvent(EVENT_OPENSCREENPOSTUPDATE, 0, nullptr, nullptr);
  RefreshLightList();
}

void tMenuLib::DropLastScreen() {
  QFFAIL("Too many screens, oldest one lost!");
  tMLScreen* pLast = m_pScreens[MAXSCREENS - 1];
  m_pScreens[MAXSCREENS - 1] = nullptr;
  m_ScreenData1[MAXSCREENS - 1] = 0;
  m_pScreenData[MAXSCREENS - 1] = nullptr;
  --m_NumScreens;
  RemoveNode(pLast->GetWorldNode());
  pLast->DecRef();
}

void tMenuLib::RemoveScreen(int32_t Index, tMLHistory* pHistory) {
  tLock Lock;
  const tMLHistory::tChangeScreenReason PreviousReason = tMLHistory::m_sChangeScreenReason;
  if (!pHistory) tMLHistory::m_sChangeScreenReason = tMLHistory::CHANGESCREEN_USER;

  QFASSERT(Index >= 0 && Index < m_NumScreens, "Index out of range.");
  if (Index >= 0 && Index < m_NumScreens) {
    tMLScreen* pScreen = m_pScreens[Index];
    const int32_t ScreenParam1 = m_ScreenData1[Index];
    void* pScreenData = m_pScreenData[Index];
    // Held until its close event has run: dropping the stack's reference
    // must not destroy a screen whose release is pending while it is used.
    pScreen->IncRef();
    RemoveNode(pScreen->GetWorldNode());
    if (tMLBaseControl* pRoot = pScreen->GetRoot()) {
      pRoot->ReleaseResources();
      pRoot->ResetNonVisibleTransitions(false);
    }
    pScreen->DecRef();

    for (int32_t i = Index; i < m_NumScreens - 1; ++i) {
      m_pScreens[i] = m_pScreens[i + 1];
      m_ScreenData1[i] = m_ScreenData1[i + 1];
      m_pScreenData[i] = m_pScreenData[i + 1];
    }
    --m_NumScreens;
    m_pScreens[m_NumScreens] = nullptr;
    m_ScreenData1[m_NumScreens] = 0;
    m_pScreenData[m_NumScreens] = nullptr;

    if (pHistory) {
      pHistory->CallLeaveEvent();
    } else {
      // The close handler answers history data that the screen owns.
      void* pAnswer = pScreen->CallEvent(EVENT_CLOSESCREEN, tMLHistory::GetChangeScreenReason(),
                                         reinterpret_cast<void*>(static_cast<intptr_t>(ScreenParam1)), pScreenData);
      if (pAnswer) pScreen->ReleaseHistory(ScreenParam1, pAnswer);
    }
    pScreen->DecRef();
  }
  RefreshLightList();
  tMLHistory::m_sChangeScreenReason = PreviousReason;
}

void tMenuLib::RemoveScreen(tMLScreen* pScreen, tMLHistory* pHistory) {
  tLock Lock;
  const int32_t Index = GetScreenIndex(pScreen);
  if (Index >= 0) RemoveScreen(Index, pHistory);
}

int32_t tMenuLib::GetScreenIndex(const tMLScreen* pScreen) const {
  if (!pScreen) return -1;
  for (int32_t i = 0; i < m_NumScreens; ++i)
    if (m_pScreens[i] == pScreen) return i;
  return -1;
}

int32_t tMenuLib::GetCurrentScreenIndex() const { return GetScreenIndex(tMLHistory::GetCurrentScreen()); }
