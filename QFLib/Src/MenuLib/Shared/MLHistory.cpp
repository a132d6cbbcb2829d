// The screen history: its entries, the changes of screen it makes, going
// back, and the remembered highlights each screen keeps.
#include "MenuLib/MLHistory.h"

#include <cstring>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "XQMem/XQMem.h"

// Keeps the visited screens as a list of entries, each able to carry a chain of child entries for
// sub screens, and changes the screen by moving along it. GoTo and Prev share one path: LoseFocus
// saves the old screen's data and highlights in the current entry, then ChangeScreen inserts the
// new screen and raises its events. The position lives in statics, so LoseFocus must run while
// m_spCurrentEntry still names the entry being left. Alongside, tMLOldHighlight remembers, per
// parent control and user, what was highlighted, in a linked list whose head is reused rather than
// deleted.
constinit tMLScreen* tMLHistory::m_spCurrentScreen = nullptr;
constinit tMLHistory::tChangeScreenReason tMLHistory::m_sChangeScreenReason = tMLHistory::CHANGESCREEN_GOTO;
constinit tMLScreen* tMLHistory::m_spChangeScreenTo = nullptr;
constinit bool tMLHistory::m_sOpenAsSubScreen = false;
// May be a child entry; the list neighbours that matter for going back or forward are those of
// GetRootHistory().
constinit tMLHistory* tMLHistory::m_spCurrentEntry = nullptr;
constinit tMLHistory* tMLHistory::m_spFirstEntry = nullptr;
// Set by GoTo and played later by PlaySound. The pointer is kept, not a copy, so the string must
// live until then.
constinit const char* tMLHistory::m_spPlaySound = nullptr;

constinit int32_t tMLProgress::m_TimerBarMin = 0;
constinit int32_t tMLProgress::m_TimerBarMax = 0;
constinit int32_t tMLProgress::m_TimerBarValue = 0;

namespace {

// No default cursor for a highlight search.
constexpr int32_t DEFCURSOR_NONE = 0;

tMLHistory* DeepestChild(tMLHistory* pEntry) {
  while (pEntry && pEntry->m_pChild) pEntry = pEntry->m_pChild;
  return pEntry;
}

bool IsUserOrAll(int32_t User, int32_t u) { return User == -1 || User == u; }

}  // namespace

// --- Entries ---

tMLHistory::tMLHistory() {
  // Linking directly behind the current root puts the new entry ahead of any forward entries.
  // RemoveAfter below then deletes those, since it works from m_spCurrentEntry, which must be set
  // first.
  if (tMLHistory* pRoot = GetRootHistory()) LinkNodeAfter(*pRoot);
  m_spCurrentEntry = this;
  if (!m_spFirstEntry) m_spFirstEntry = this;
  RemoveAfter();
}

// Unlike the default constructor this leaves m_spCurrentEntry alone, so the caller has to set it.
// A parent has one child at most: an earlier one is deleted together with its own children.
tMLHistory::tMLHistory(tMLHistory* pParent) {
  if (!pParent) return;
  delete pParent->m_pChild;
  pParent->m_pChild = this;
  m_pParent = pParent;
}

tMLHistory::~tMLHistory() {
  delete m_pChild;
  if (m_pParent && m_pParent->m_pChild == this) m_pParent->m_pChild = nullptr;
  if (m_pScreen) m_pScreen->ReleaseHistory(m_Data1, m_pData);
  // If the current entry dies, the position falls back to its parent, or else to the entry before
  // it. The links are still readable here because the entry is unlinked only after this body.
  if (m_spCurrentEntry == this) m_spCurrentEntry = m_pParent ? m_pParent : GetPrev();
  if (m_spFirstEntry == this) m_spFirstEntry = GetNext();
}

// Deletes this entry's children, but the entries that follow the root of the current entry, not of
// this one. Call it on the current entry. The loop relies on deletion unlinking the entry.
void tMLHistory::RemoveAfter() {
  delete m_pChild;
  m_pChild = nullptr;
  tMLHistory* pRoot = GetRootHistory();
  if (!pRoot) return;
  while (tMLHistory* pNext = pRoot->GetNext()) delete pNext;
}

tMLHistory* tMLHistory::GetRootHistory() {
  tMLHistory* pEntry = m_spCurrentEntry;
  while (pEntry && pEntry->m_pParent) pEntry = pEntry->m_pParent;
  return pEntry;
}

// --- Changes of screen ---

void tMLHistory::GoTo(tMLScreen* pScreen, int32_t Data1, void* pHistory, bool NoSound) {
  if (!NoSound) {
    m_spPlaySound = "GoTo";
    tMLScreen::MuteReleaseSound();
  }
  if (!pScreen || !pScreen->GetRoot()) {
    QFFAILF("Tried to go to screen %s which has no root control", pScreen ? pScreen->GetName() : "(null)");
    return;
  }
  LoseFocus(CHANGESCREEN_GOTO, pScreen);
  // Going to a screen discards whatever could still be reached by going forward.
  if (m_spCurrentEntry) m_spCurrentEntry->RemoveAfter();
  // A sub screen leaves its parents on display. Otherwise the screens of the whole parent chain
  // are removed, from the current entry upwards.
  if (!m_sOpenAsSubScreen) {
    tMLHistory* pEntry = m_spCurrentEntry;
    while (pEntry) {
      // Read the links first: the entry may be deleted below.
      tMLHistory* pParent = pEntry->m_pParent;
      tMLHistory* pPrev = pEntry->GetPrev();
      if (pEntry->m_pScreen) tMenuLib::Get()->RemoveScreen(pEntry->m_pScreen, pEntry);
      // An entry marked with NoHistoryData() is dropped, so going back skips it. The position is
      // moved off it before the delete, which also takes any children with it.
      if (pEntry->m_pData == NoHistoryData()) {
        m_spCurrentEntry = pParent ? pParent : pPrev;
        delete pEntry;
      }
      pEntry = pParent;
    }
  }
  if (!pScreen->GetDontClearHighlightHistoryOnGoto()) pScreen->ClearHighlightHistory(-1);
  ChangeScreen(CHANGESCREEN_GOTO, pScreen, Data1, pHistory, nullptr);
}

void tMLHistory::LoseFocus(tChangeScreenReason Reason, tMLScreen* pChangeToScreen) {
  while (tMLScreen::GetNumMenusOpen() > 0) {
    const int32_t Before = tMLScreen::GetNumMenusOpen();
    tMLScreen::CloseMenu(true, false, 0, false);
    // Without this test a menu that refuses to close would keep the loop running for ever.
    if (tMLScreen::GetNumMenusOpen() >= Before) break;  // a menu that will not close
  }
  m_sChangeScreenReason = Reason;
  m_spChangeScreenTo = pChangeToScreen;
  tMLScreen* pScreen = m_spCurrentScreen;
  if (!pScreen) return;
  pScreen->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
  for (int32_t User = 0; User < tMenuLib::MAXUSERS; ++User) {
    tMLBaseControl* pCtrl = pScreen->GetHighlighted(User);
    // While the mouse has taken the highlight away, the one held before it is remembered instead.
    if (!pCtrl) pCtrl = pScreen->GetHighlightedBeforeMouseOver(User);
    pScreen->StoreOldHighlight(User, pScreen->GetRoot(), pCtrl);
  }
  if (tMLHistory* pEntry = m_spCurrentEntry) {
    // The screen's answer replaces the entry's data, and ChangeScreen passes it to the screen's
    // insertion when Prev returns here. Answering NoHistoryData() marks the entry for deletion in
    // GoTo.
    pEntry->m_pData = pScreen->CallEvent(tMenuLib::EVENT_LOSEFOCUS, Reason,
                                         reinterpret_cast<void*>(static_cast<intptr_t>(pEntry->m_Data1)),
                                         pEntry->m_pData);
    pEntry->m_OldHighlight.CopyFrom(&pScreen->GetOldHighlight());
  }
  // Comes last because the loop above reads the highlights that this clears for all users.
  pScreen->SetHighlight(-1, HIGHLIGHTCHANGE_SCREENCHANGE, nullptr, -1, true);
}

void tMLHistory::ChangeScreen(tChangeScreenReason Reason, tMLScreen* pScreen, int32_t Data1, void* pData,
                              tMLOldHighlight* pOldHighlight) {
  if (!pScreen || pScreen == m_spCurrentScreen) return;
  m_sChangeScreenReason = Reason;
  pScreen->ResetAutoClick();
  // Only a go-to makes an entry. Prev has already set m_spCurrentEntry to its target, so the
  // assignments below then refresh that entry.
  if (Reason == CHANGESCREEN_GOTO) {
    tMLHistory* pEntry = (m_sOpenAsSubScreen && m_spCurrentEntry) ? new tMLHistory(m_spCurrentEntry) : new tMLHistory();
    m_spCurrentEntry = pEntry;
    pEntry->RemoveAfter();
  }
  if (tMLHistory* pEntry = m_spCurrentEntry) {
    pEntry->m_pScreen = pScreen;
    pEntry->m_pData = pData;
    pEntry->m_Data1 = Data1;
  }
  if (pOldHighlight) pScreen->CopyOldHighlightFrom(pOldHighlight);
  tMenuLib* pLib = tMenuLib::Get();
  int32_t Position = pScreen->GetInsertPosition();
  // A negative position means directly after the current screen: with that at index 2 the new one
  // goes to 3. This must be worked out before m_spCurrentScreen changes.
  if (Position < 0) {
    const int32_t Current = pLib->GetScreenIndex(m_spCurrentScreen);
    Position = Current >= 0 ? Current + 1 : tMLScreen::INSERT_LAST;
  }
  m_spCurrentScreen = pScreen;
  pLib->DoInsertScreen(pScreen, Position, Data1, pData, false);
  pLib->SetLastInputTimeToNow(-1);
  for (int32_t User = 0; User < tMenuLib::MAXUSERS; ++User) pLib->SetLastHighlightChangeTimeToNow(User);
  SetDataStore();
  pScreen->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
  pScreen->CallEvent(tMenuLib::EVENT_GAINFOCUS, 0, nullptr, nullptr);
#if ORBIAN_RELEASE_BUILD
  pScreen->ResetHighlight(-1, HIGHLIGHTCHANGE_SCREENCHANGE);
#else
  pScreen->ResetHighlight(-1);
#endif
  // A pointer resting where the new screen's controls now lie takes them.
  tMenuLib::RecheckPointers();
}

// Each step goes from a child to its parent, or from a top entry to the deepest child of the one
// before. With A holding child A1, followed by B, two steps from B visit A1 and then A. At the
// first entry nothing more happens, so the returned count can be below NumScreens.
int32_t tMLHistory::Prev(bool AllowNext, int32_t NumScreens) {
  tMLScreen::PlayMenuSound("UI_GENERIC_RELEASED_BACK_1");
  tMenuLib* pLib = tMenuLib::Get();
  int32_t Steps = 0;
  for (int32_t i = 0; i < NumScreens; ++i) {
    tMLHistory* pCurrent = m_spCurrentEntry;
    if (!pCurrent) break;
    tMLHistory* pTarget = nullptr;
    if (tMLHistory* pParent = pCurrent->m_pParent) {
      pTarget = pParent;
      LoseFocus(CHANGESCREEN_PREV, pParent->m_pScreen);
      if (pCurrent->m_pScreen) pLib->RemoveScreen(pCurrent->m_pScreen, pCurrent);
    } else if (tMLHistory* pPrev = pCurrent->GetPrev()) {
      tMLHistory* pDeepest = DeepestChild(pPrev);
      LoseFocus(CHANGESCREEN_PREV, pDeepest->m_pScreen);
      if (m_spCurrentScreen) pLib->RemoveScreen(m_spCurrentScreen, pCurrent);
      // Leaving a top entry by GoTo removed its whole chain of screens, so the parents are
      // inserted again from the top down. The deepest screen is left to ChangeScreen.
      for (tMLHistory* pEntry = pPrev; pEntry != pDeepest; pEntry = pEntry->m_pChild)
        if (pEntry->m_pScreen)
          pLib->DoInsertScreen(pEntry->m_pScreen, pEntry->m_pScreen->GetInsertPosition(), pEntry->m_Data1,
                               pEntry->m_pData, false);
      pTarget = pDeepest;
    }
    if (!pTarget) continue;
    // Must precede ChangeScreen, which writes the screen and data into the current entry and would
    // otherwise overwrite the one being left.
    m_spCurrentEntry = pTarget;
    ChangeScreen(CHANGESCREEN_PREV, pTarget->m_pScreen, pTarget->m_Data1, pTarget->m_pData, &pTarget->m_OldHighlight);
    ++Steps;
    // With the target now current, this deletes the entries just stepped back from, so there is no
    // way forward to them.
    if (!AllowNext) pTarget->RemoveAfter();
    pLib->SetLastInputTimeToNow(-1);
  }
  return Steps;
}

int32_t tMLHistory::Prev(bool AllowNext, tMLScreen* pScreen) {
  QFASSERT(pScreen, "Null pScreen passsed to tMLHistory::Prev");
  if (!pScreen) return 0;
  int32_t Count = 0;
  tMLHistory* pEntry = m_spCurrentEntry;
  // Counts along the same path that Prev walks. The current entry itself is not tested, and a
  // screen that is not found gives a count past the start, which takes Prev back to the first
  // entry.
  while (pEntry) {
    pEntry = pEntry->m_pParent ? pEntry->m_pParent : DeepestChild(pEntry->GetPrev());
    ++Count;
    if (pEntry && pEntry->m_pScreen == pScreen) break;
  }
  return Prev(AllowNext, Count);
}

void tMLHistory::Next() { QFFAIL("Next screen not re-implimented yet."); }

void tMLHistory::CallLeaveEvent() {
  if (!m_pScreen) return;
  void* pAnswer = m_pScreen->CallEvent(tMenuLib::EVENT_CLOSESCREEN, m_sChangeScreenReason,
                                       reinterpret_cast<void*>(static_cast<intptr_t>(m_Data1)), m_pData);
  // A null answer must not wipe out a NoHistoryData() mark, or GoTo would keep the entry. In other
  // cases the answer is taken, null included.
  if (pAnswer || m_pData != NoHistoryData()) m_pData = pAnswer;
}

void tMLHistory::PlaySound() {
  if (!m_spPlaySound) return;
  tMLScreen::PlayMenuSound(m_spPlaySound);
  m_spPlaySound = nullptr;
}

// Follows the same rule as one step of Prev, without changing anything.
tMLScreen* tMLHistory::GetPrevScreen() {
  tMLHistory* pEntry = m_spCurrentEntry;
  if (!pEntry) return nullptr;
  if (pEntry->m_pParent) return pEntry->m_pParent->m_pScreen;
  tMLHistory* pPrev = DeepestChild(pEntry->GetPrev());
  return pPrev ? pPrev->m_pScreen : nullptr;
}

void tMLHistory::SetDataStore() {
  tMLGlobalDS* pDS = tMenuLib::GetGlobalDS();
  if (!pDS) return;
  tMLHistory* pRoot = GetRootHistory();
  const bool bAllow = tMenuLib::GetAllowNextPrevButtons();
  // Judged by the root entry's neighbours, so a parent to return to does not count here.
  pDS->SetNextPrev(bAllow && pRoot && pRoot->GetNext(), bAllow && pRoot && pRoot->GetPrev());
}

// --- Remembered highlights ---

tMLOldHighlight::tMLOldHighlight()
    : m_pParent(nullptr), m_HighlightLinkNum{-1, -1, -1, -1}, m_pData(nullptr), m_pNext(nullptr) {}

tMLOldHighlight::tMLOldHighlight(tMLBaseControl* pParent, tMLBaseControl* pHighlighted) : tMLOldHighlight() {
  for (int32_t User = 0; User < MAXUSERS; ++User) Set(User, pParent, pHighlighted);
}

// Frees its own data but not the records behind it, because Store and DropEmptyRecords delete
// single records out of a list. DeleteSuccessors clears the rest.
tMLOldHighlight::~tMLOldHighlight() {
  if (m_pData) tXQMem::Release(m_pData);
}

void tMLOldHighlight::DeleteSuccessors() {
  while (tMLOldHighlight* p = m_pNext) {
    m_pNext = p->m_pNext;
    p->m_pNext = nullptr;
    delete p;
  }
}

// Returns whether any user still has a name in this record, which Store uses to decide between
// keeping and deleting it.
bool tMLOldHighlight::Set(int32_t User, tMLBaseControl* pParent, tMLBaseControl* pHighlighted) {
  m_pParent = pParent;
  if (User >= 0 && User < MAXUSERS) {
    // The name is kept rather than the pointer, and Use looks the control up again. The parent,
    // however, is a raw pointer.
    m_HighlightedName[User].SetName(pHighlighted ? pHighlighted->GetName() : nullptr);
    m_HighlightLinkNum[User] = pHighlighted ? pHighlighted->GetHighlightedLink() : -1;
  }
  tMLScreen* pScreen = pParent ? pParent->GetScreen() : nullptr;
  if (pScreen && tMLScreen::GetGlobalEvent(tMenuLib::EVENT_OLDHIGHLIGHT)) {
    tEventRecord Record{m_pData, pHighlighted, pScreen, m_pParent};
    // The handler is given the old data in the record, and its answer becomes the data this record
    // owns.
    m_pData = pScreen->CallEvent(tMenuLib::EVENT_OLDHIGHLIGHT, OLDHIGHLIGHT_STORE, &Record, nullptr);
  } else if (m_pData) {
    tXQMem::Release(m_pData);
    m_pData = nullptr;
  }
  if (pHighlighted) return true;
  for (int32_t u = 0; u < MAXUSERS; ++u)
    if (m_HighlightedName[u].GetName()[0] != '\0') return true;
  return false;
}

tMLOldHighlight* tMLOldHighlight::Find(tMLBaseControl* pParent, tMLOldHighlight** ppPrevious) {
  // A head without a parent is unused and is claimed for pParent, so this search can change the
  // list. ppPrevious is written only when a record is returned.
  if (!m_pParent) {
    m_pParent = pParent;
    if (ppPrevious) *ppPrevious = nullptr;
    return this;
  }
  tMLOldHighlight* pPrevious = nullptr;
  for (tMLOldHighlight* p = this; p; pPrevious = p, p = p->m_pNext)
    if (p->m_pParent == pParent) {
      if (ppPrevious) *ppPrevious = pPrevious;
      return p;
    }
  return nullptr;
}

void tMLOldHighlight::Store(int32_t User, tMLBaseControl* pParent, tMLBaseControl* pHighlighted) {
  tMLOldHighlight* pPrevious = nullptr;
  tMLOldHighlight* pFound = Find(pParent, &pPrevious);
  if (!pFound) {
    tMLOldHighlight* pNew = new tMLOldHighlight(pParent, pHighlighted);
    pNew->m_pNext = m_pNext;
    m_pNext = pNew;
    return;
  }
  const bool bKeep = pFound->Set(User, pParent, pHighlighted);
  // The head stays in place whatever it holds, as it cannot be unlinked or deleted from here.
  if (pFound == this || !pPrevious || (!bKeep && !pParent)) return;
  pPrevious->m_pNext = pFound->m_pNext;
  // A kept record moves to just behind the head, where PopQuickNav looks for the latest one. With
  // head H and records A, B, C, storing into C gives H, C, A, B.
  if (bKeep) {
    pFound->m_pNext = m_pNext;
    m_pNext = pFound;
  } else {
    delete pFound;
  }
}

tMLBaseControl* tMLOldHighlight::Use(tHighlightChangeReason Reason, int32_t User) {
  tMLScreen* pScreen = m_pParent ? m_pParent->GetScreen() : nullptr;
  if (!pScreen || User < 0 || User >= MAXUSERS) return nullptr;
  // A user who had nothing highlighted gets nothing, but the screen still
  // hears of the use: its game data (the camera of a screen with nothing to
  // highlight, such as the title) is restored all the same.
  const bool bNamed = m_HighlightedName[User].GetName()[0] != '\0';
  tMLBaseControl* pResult = nullptr;
  // The current asset group is put back after the lookup, so the caller finds it unchanged.
  tQFAssetGroup* pOldGroup = tQFAssetPool::GetCurrentGroup();
  if (bNamed) {
    tQFAssetGroup* pGroup = m_pParent->GetGroup();
    tQFAsset* pFound = pGroup ? pGroup->FindAsset(m_HighlightedName[User], tMLBaseControl::TypeID) : nullptr;
    if (pFound) {
      tMLBaseControl* pCtrl = static_cast<tMLBaseControl*>(pFound);
      bool bUsable = pCtrl->GetAcceptHighlight(false, 0, false, false, User);
      // One hidden or disabled ancestor is enough to rule the control out. The result is then
      // null; the parent is searched only if the name is not found at all.
      for (tMLBaseControl* p = pCtrl; bUsable && p; p = p->GetParent())
        if (!p->GetVisible() || p->GetDisabled()) bUsable = false;
      // A negative count stands for links whose layout is stale, so its size is what matters: -3
      // counts as 3. A stored -1, meaning no link, passes even with no links.
      const int32_t Links = pCtrl->GetNumLinks() < 0 ? -pCtrl->GetNumLinks() : pCtrl->GetNumLinks();
      if (bUsable && Links >= m_HighlightLinkNum[User]) {
        pResult = pCtrl;
        pCtrl->SetHighlightedLink(static_cast<int8_t>(m_HighlightLinkNum[User]));
      }
      pFound->DecRef();
    } else {
      pResult = m_pParent->FindHighlightableControl(User, true, DEFCURSOR_NONE);
    }
  }
  if (pOldGroup) tQFAssetPool::SetGroup(pOldGroup);
  tEventRecord Record{m_pData, pResult, pScreen, m_pParent};
  pScreen->CallEvent(tMenuLib::EVENT_OLDHIGHLIGHT,
                     Reason == HIGHLIGHTCHANGE_SCREENCHANGE ? OLDHIGHLIGHT_USE_SCREENCHANGE : OLDHIGHLIGHT_USE,
                     &Record, nullptr);
  return pResult;
}

tMLBaseControl* tMLOldHighlight::FindHighlightableControl(tHighlightChangeReason Reason, int32_t User,
                                                          tMLBaseControl* pCtrl, bool PrefferVisible) {
  if (!pCtrl) return nullptr;
  tMLOldHighlight* pRecord = nullptr;
  // Searches by hand instead of calling Find, which would claim an unused head for pCtrl.
  for (tMLOldHighlight* p = this; p && !pRecord; p = p->m_pNext)
    if (p->m_pParent == pCtrl) pRecord = p;
  tMLBaseControl* pResult = pRecord ? pRecord->Use(Reason, User) : nullptr;
  return pResult ? pResult : pCtrl->FindHighlightableControl(User, PrefferVisible, DEFCURSOR_NONE);
}

void tMLOldHighlight::PopQuickNav(int32_t User, tMLScreen* pScreen) {
  if (!pScreen || !tMenuLib::IsUser(User)) return;
  tMLBaseControl* pResult = m_pNext ? m_pNext->Use(HIGHLIGHTCHANGE_POPQUICKNAV, User) : nullptr;
  if (pResult == pScreen->GetHighlighted(User)) pResult = nullptr;
  pScreen->SetHighlight(User, HIGHLIGHTCHANGE_POPQUICKNAV, pResult, -1, true);
}

void tMLOldHighlight::ClearHighlightHistory(int32_t User) {
  for (tMLOldHighlight* p = this; p; p = p->m_pNext)
    for (int32_t u = 0; u < MAXUSERS; ++u)
      if (IsUserOrAll(User, u)) {
        p->m_HighlightedName[u].SetName(nullptr);
        p->m_HighlightLinkNum[u] = -1;
      }
  // A record survives as long as another user still has a name in it.
  DropEmptyRecords();
}

// Call this while the matching parents are still alive: dropping their records asks each parent
// for its screen.
void tMLOldHighlight::ForgetParents(bool (*pMatch)(const tMLBaseControl* pParent, const void* pData),
                                    const void* pData) {
  for (tMLOldHighlight* p = this; p; p = p->m_pNext) {
    if (!p->m_pParent || !pMatch(p->m_pParent, pData)) continue;
    for (int32_t u = 0; u < MAXUSERS; ++u) {
      p->m_HighlightedName[u].SetName(nullptr);
      p->m_HighlightLinkNum[u] = -1;
    }
  }
  DropEmptyRecords();
}

void tMLOldHighlight::DropEmptyRecords() {
  auto IsEmpty = [](const tMLOldHighlight* p) {
    for (int32_t u = 0; u < MAXUSERS; ++u)
      if (p->m_HighlightedName[u].GetName()[0] != '\0') return false;
    return true;
  };
  auto Release = [](tMLOldHighlight* p) {
    tMLScreen* pScreen = p->m_pParent ? p->m_pParent->GetScreen() : nullptr;
    if (!pScreen) return;
    // The screen may release or replace the data; whatever it answers is still owned by the
    // record.
    tEventRecord Record{p->m_pData, nullptr, pScreen, nullptr};
    p->m_pData = pScreen->CallEvent(tMenuLib::EVENT_OLDHIGHLIGHT, OLDHIGHLIGHT_RELEASE, &Record, nullptr);
  };
  // Records after the head first.
  tMLOldHighlight* pKept = this;
  while (tMLOldHighlight* p = pKept->m_pNext) {
    if (!IsEmpty(p)) {
      pKept = p;
      continue;
    }
    Release(p);
    pKept->m_pNext = p->m_pNext;
    delete p;
  }
  // An empty head takes its successor's content.
  while (m_pParent && IsEmpty(this)) {
    Release(this);
    tMLOldHighlight* pNext = m_pNext;
    if (!pNext) {
      m_pParent = nullptr;
      break;
    }
    if (m_pData) tXQMem::Release(m_pData);
    m_pParent = pNext->m_pParent;
    for (int32_t u = 0; u < MAXUSERS; ++u) {
      m_HighlightedName[u] = pNext->m_HighlightedName[u];
      m_HighlightLinkNum[u] = pNext->m_HighlightLinkNum[u];
    }
    m_pData = pNext->m_pData;
    // The data now belongs to the head; left set, it would be freed by the delete below.
    pNext->m_pData = nullptr;
    m_pNext = pNext->m_pNext;
    delete pNext;
  }
}

// Copies this one record and leaves m_pNext alone on both sides. The data is duplicated so that
// each record can free its own block.
void tMLOldHighlight::CopyFrom(const tMLOldHighlight* pFrom) {
  if (!pFrom || pFrom == this) return;
  m_pParent = pFrom->m_pParent;
  for (int32_t u = 0; u < MAXUSERS; ++u) {
    m_HighlightedName[u] = pFrom->m_HighlightedName[u];
    m_HighlightLinkNum[u] = pFrom->m_HighlightLinkNum[u];
  }
  if (!pFrom->m_pData) {
    if (m_pData) tXQMem::Release(m_pData);
    m_pData = nullptr;
    return;
  }
  const int32_t Size = tXQMem::GetSize(pFrom->m_pData);
  // A block of the right size is reused. If a new one cannot be claimed, the record is left
  // without data.
  if (!m_pData || tXQMem::GetSize(m_pData) != Size) {
    if (m_pData) tXQMem::Release(m_pData);
    m_pData = tXQMem::Claim(Size, XQMEM_NORMAL, __LINE__, "OldHighlight data");
  }
  if (m_pData) std::memcpy(m_pData, pFrom->m_pData, static_cast<size_t>(Size));
}
