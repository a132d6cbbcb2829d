// A screen's loading: the loading manager's custom loader, the reading of
// its description, the release of its group on a reload, and the clearing of
// every shared pointer into a control tree that a reload releases.
#include <cstdio>
#include <cstring>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLKeyboard.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLXML.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAssetDebug.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "QFThread/QFMutex.h"
#include "QFWorld/QFWorld.h"
#include "XQMem/XQMem.h"

namespace {

// Loads running on the thread that holds "MLXMLMutex": nested loads share
// the reader's include cache, released when the outermost one ends.
int32_t s_LoadDepth = 0;

bool IsInGroup(const tQFAssetGroup* pGroup, const tQFAssetGroup* pWithin) {
  for (; pGroup; pGroup = pGroup->GetParent())
    if (pGroup == pWithin) return true;
  return false;
}

bool IsControlInGroup(const tMLBaseControl* pCtrl, const void* pGroup) {
  return pCtrl && IsInGroup(pCtrl->GetGroup(), static_cast<const tQFAssetGroup*>(pGroup));
}

void ClearIfInGroup(tMLBaseControl*& rCtrl, const tQFAssetGroup* pGroup) {
  if (IsControlInGroup(rCtrl, pGroup)) rCtrl = nullptr;
}

// Every pointer of the screens' shared state that names a control of the
// group (or of a group below it) is cleared before the group is released.
void ForgetControlsOf(const tQFAssetGroup* pGroup) {
  tQFAssetIterator<tMLScreen> Screens(tQFAssetPool::GetRoot(), true);
  while (tMLScreen* pScreen = Screens.GetNext()) {
    for (int32_t User = 0; User < tMenuLib::MAXUSERS; ++User) {
      ClearIfInGroup(pScreen->m_pHighlighted[User], pGroup);
      ClearIfInGroup(pScreen->m_pHighlightBeforeMouseOver[User], pGroup);
    }
    ClearIfInGroup(pScreen->m_pLastAutoClick, pGroup);
    for (auto& rLevel : pScreen->m_pScrollingBar)
      for (tMLBaseControl*& rBar : rLevel) ClearIfInGroup(rBar, pGroup);
    pScreen->m_OldHighlight.ForgetParents(IsControlInGroup, pGroup);
  }
  for (int32_t User = 0; User < tMenuLib::MAXUSERS; ++User) {
    ClearIfInGroup(tMLScreen::m_spSelectDown[User], pGroup);
    if (IsControlInGroup(tMLScreen::m_spNewHighlight[User], pGroup)) {
      tMLScreen::m_spNewHighlight[User] = nullptr;
      tMLScreen::m_sDelayedHighlights &= ~(1u << User);
    }
  }
  // The tooltip text may be the sub text of a control of the group.
  if (IsControlInGroup(tMLScreen::m_spLastToolTip, pGroup)) tMLScreen::m_spToolTipText = nullptr;
  ClearIfInGroup(tMLScreen::m_spLastToolTip, pGroup);
  // Open menus of the group leave the stack without their callbacks; the
  // keyboard forgets a text of the group it was editing.
  tMLScreen::ForgetMenusOf(IsControlInGroup, pGroup);
  tMLKeyboard::ForgetControlsOf(IsControlInGroup, pGroup);

  // The area a shortcut opened, and the shortcut collections, which the next
  // shortcut press rebuilds.
  ClearIfInGroup(tMLScreen::m_spCurrentShortCutOpenArea, pGroup);
  if (tMLScreen::m_sShortCuts.Forget(IsControlInGroup, pGroup)) tMLScreen::m_sShortCuts.Reset();
  for (tMLScreen::tHistory& rHistory : tMLScreen::m_sHistory) rHistory.m_OldHighlight.ForgetParents(IsControlInGroup, pGroup);
  for (tMLHistory* pEntry = tMLHistory::m_spFirstEntry; pEntry; pEntry = pEntry->GetNext())
    for (tMLHistory* pChild = pEntry; pChild; pChild = pChild->m_pChild)
      pChild->m_OldHighlight.ForgetParents(IsControlInGroup, pGroup);
}

// A screen found in a released group keeps its world node and the node's
// process object, which were made in the same group.
bool IsScreensWorld(const tQFAsset* pAsset, const tQFAssetGroup* pGroup) {
  tQFAssetIterator<tMLScreen> Screens(pGroup, true);
  while (const tMLScreen* pScreen = Screens.GetNext()) {
    const tQFWorldNode_List* pNode = pScreen->GetWorldNode();
    if (!pNode) continue;
    if (pNode == pAsset) return true;
    tQFWorldProcessAPI* pObject = pNode->GetQFWorldProcessAPI();
    if (pObject && pObject->GetAsset() == pAsset) return true;
  }
  return false;
}

}  // namespace

tLMFileResult tMLScreen::LMLoadFn(tLMCustomLoadParams& rParams) {
  tQFAssetGroup* pPrevious = tQFAssetPool::GetCurrentGroup();
  if (rParams.m_pAssetGroup) tQFAssetPool::SetGroup(rParams.m_pAssetGroup);
  tMLScreen* pScreen = nullptr;
  if (rParams.m_pFilename)
    pScreen = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen(rParams.m_pFilename, true, true);
  if (pPrevious) tQFAssetPool::SetGroup(pPrevious);
  if (!pScreen) return LM_RESULT_NO_FILE;
  rParams.m_pData = pScreen;
  rParams.m_DataBytes = 0;
  rParams.m_bReleaseData = false;
  return LM_RESULT_LOADED;
}

void tMLScreen::Load(bool IgnoreAssetLoad) {
  char Path[tMLXML::MAXPATH];
  const int32_t Length = snprintf(Path, sizeof(Path), "Screens/%s.xml", GetName());
  if (Length <= 0 || Length >= static_cast<int32_t>(sizeof(Path))) {
    QFFAILF("6;Could not load screen '%s'", GetName());
    return;
  }
  // A description that loads itself, directly or through other screens,
  // would never end.
  if (tMLXML::IsLoading(Path)) {
    QFFAILF("6;Screen '%s' is already being loaded from '%s' (not loaded again)", GetName(), Path);
    return;
  }
  tQFMutex& rMutex = tMLXML::GetMutex();
  rMutex.Lock(tQFMutex::WAIT_INFINITE);
  if (s_LoadDepth == 0)
    QFASSERTL(!tMenuLib::IsLockHeld(), ASSERT_ERROR,
              "A screen description is loaded by a thread that holds the menu lock");
  ClearFlagBits(FLAG_FINALISED);
  ++s_LoadDepth;
  tQFAssetGroup* pPrevious = tQFAssetPool::GetCurrentGroup();
  bool bReloadedRoot = false;
  {
    tMenuLib::tLock Lock;
    if (!m_spRootScreen) m_spRootScreen = this;
    if (GetGroup()) tQFAssetPool::SetGroup(GetGroup());
    if (m_pRoot) {
      // A reload: the old tree goes, and nothing may point into it after.
      tQFAssetGroup* pGroup = tQFAssetPool::CreateGroup(GetName(), true);
      m_pRoot = nullptr;
      if (pGroup) {
        ForgetControlsOf(pGroup);
        Release(pGroup);
      }
      bReloadedRoot = this == m_spRootScreen;
    } else {
      tQFAssetPool::CreateGroup(GetName(), true);
    }
  }
  // The root screen's reload opens the asset browser, so that what is still
  // loaded once its assets went can be looked at.  It runs outside the menu
  // lock, ending its own frames.
  if (bReloadedRoot) {
    tQFAssetGroup* pLoadGroup = tQFAssetPool::GetCurrentGroup();
    {
      tQFAssetDebug Browser;
      Browser.Display();
    }
    if (pLoadGroup) tQFAssetPool::SetGroup(pLoadGroup);
  }

  // The packages of the previous read stay held until the new read has
  // asked for its own, so the files it shares come from the cache.
  tHeldFile* pPreviousFiles = m_pHeldFiles;
  m_pHeldFiles = nullptr;
  tMLXML XML;
  XML.Load(Path, IgnoreAssetLoad, nullptr, this);
  DropHeldFiles(pPreviousFiles);

  {
    tMenuLib::tLock Lock;
    tMLBaseControl* pRoot = tMLBaseControl::Find("croot", false);
    if (!pRoot) pRoot = tMLBaseControl::Find("cscreen", false);
    if (pRoot) {
      SetRoot(pRoot);
      pRoot->DecRef();
      for (int32_t User = 0; User < tMenuLib::MAXUSERS; ++User) SetCursor(User, true, true);
    }
  }
  if (--s_LoadDepth == 0) tMLXML::ReleaseCache();
  if (pPrevious) tQFAssetPool::SetGroup(pPrevious);
  {
    tMenuLib::tLock Lock;
    for (int32_t User = 0; User < tMenuLib::MAXUSERS; ++User) m_OldHighlight.Set(User, m_pRoot, m_pHighlighted[User]);
    SetFlagBits(FLAG_FINALISED);
  }
  rMutex.Unlock();
}

void tMLScreen::HoldFile(tLMFile* pFile) {
  if (!pFile) return;
  tHeldFile* pHeld = new (XQMEM_NORMAL, __LINE__, __FILE__) tHeldFile{pFile, m_pHeldFiles};
  if (!pHeld) {
    // Without room to remember it the reference cannot be kept.
    pFile->DecRef();
    return;
  }
  m_pHeldFiles = pHeld;
}

int32_t tMLScreen::GetNumHeldFiles() const {
  int32_t Count = 0;
  for (const tHeldFile* pHeld = m_pHeldFiles; pHeld; pHeld = pHeld->m_pNext) ++Count;
  return Count;
}

void tMLScreen::DropHeldFiles(tHeldFile* pList) {
  while (pList) {
    tHeldFile* pNext = pList->m_pNext;
    // Once the manager has shut down its files are gone with it.
    if (g_pLoadingManager) pList->m_pFile->DecRef();
    QFDelete(pList);
    pList = pNext;
  }
}

void tMLScreen::Release(tQFAssetGroup* pGroup) {
  if (!pGroup) return;
  {
    tQFAssetIterator<tMLScreen> Screens(pGroup, true);
    while (tMLScreen* pScreen = Screens.GetNext()) pScreen->SetRoot(nullptr);
  }
  // One release at a time, the walk started again after each: a release may
  // destroy other assets of the group, so no pointer is kept across one.
  // Controls go first and drop what they hold (styles, functions, data).
  // Any other asset is marked for release with its count as it is: it goes
  // at once when nothing holds it, else when its last holder lets go (an
  // event slot of a screen, a control of another group), so a release never
  // takes away a reference that a holder still counts on.
  for (int32_t Pass = 0; Pass < 2; ++Pass) {
    for (;;) {
      tQFAsset* pNext = nullptr;
      {
        tQFAssetIteratorBase All(pGroup, true);
        while (tQFAsset* pAsset = All.GetNext()) {
          const uint32_t Type = pAsset->GetTypeID();
          if (Type == TypeID || (pAsset->GetFlags() & FLAG_RELEASE_PENDING)) continue;
          if ((Type == tMLBaseControl::TypeID) != (Pass == 0)) continue;
          if (Pass == 1 && IsScreensWorld(pAsset, pGroup)) continue;
          pNext = pAsset;
          break;
        }
      }
      if (!pNext) break;
      if (Pass == 1) pNext->IncRef();
      pNext->Release();
    }
  }
}
