// Callback lists and the engine's event lists.
#include "QFCallBack/QFCallBack.h"

#include "XQMem/XQMem.h"

// Keeps singly linked lists of function and user-data pairs and calls them in turn for an event. A
// tQFCallBack owns its nodes: AddFn allocates one at the front, and the removal methods unlink and
// delete them. CallFns walks from the newest registration to the oldest and lets a callback end
// the walk. The node's own RemoveFn returns the new head, which the list must store because the
// head itself may be the node deleted.
tQFCallBack::tQFCallBackFn* tQFCallBack::tQFCallBackFn::RemoveFn(tQFCallBackFunction pFn, void* pUserData) {
  tQFCallBackFn** ppLink = nullptr;
  tQFCallBackFn* pFirst = this;
  for (tQFCallBackFn* p = this; p; ppLink = &p->m_pNext, p = p->m_pNext) {
    if (p->m_pFn == pFn && p->m_pUserData == pUserData) {
      if (ppLink)
        *ppLink = p->m_pNext;
      else
        pFirst = p->m_pNext;
      QFDelete(p);
      break;
    }
  }
  return pFirst;
}

bool tQFCallBack::AddFn(tQFCallBackFunction pFn, void* pUserData) {
  // The new node takes the old head as its next, so the latest function added is called first.
  // Duplicates are not checked for: a pair added twice is called twice and needs two removals.
  tQFCallBackFn* pNode = new (XQMEM_NORMAL, __LINE__, "QFCallBack") tQFCallBackFn(pFn, pUserData, m_pFirstNode);
  if (!pNode) return false;
  m_pFirstNode = pNode;
  return true;
}

void tQFCallBack::RemoveFn(tQFCallBackFunction pFn, void* pUserData) {
  // The node method runs on the head, so an empty list has to be caught here. A pair that is not
  // found leaves the list unchanged.
  if (m_pFirstNode) m_pFirstNode = m_pFirstNode->RemoveFn(pFn, pUserData);
}

void tQFCallBack::RemoveAllFns() {
  while (m_pFirstNode) {
    // The link is saved first because the node that holds it is deleted on the next line.
    tQFCallBackFn* pNext = m_pFirstNode->m_pNext;
    QFDelete(m_pFirstNode);
    m_pFirstNode = pNext;
  }
}

int32_t tQFCallBack::CallFns(void* pSystemData) {
  for (tQFCallBackFn* pNode = m_pFirstNode; pNode;) {
    // Read before the call: the callback may remove its own registration.
    tQFCallBackFn* pNext = pNode->m_pNext;
    const int32_t Result = pNode->CallFn(pSystemData);
    // A non-zero result stops the walk and goes to the caller, so older registrations are not
    // called. A function added during the walk goes in front of the head and first runs at the
    // next call.
    if (Result != 0) return Result;
    pNode = pNext;
  }
  return 0;
}

// Constant-initialised (constinit), so they exist before any static
// initialiser of any file runs and may be joined from one.
constinit tQFCallBack g_QFCB_Shutdown;
// With constinit a list whose initialiser needed work at run time would fail to compile instead of
// quietly falling back to dynamic initialisation.
constinit tQFCallBack g_QFCB_VSync;
constinit tQFCallBack g_QFCB_FrameSwap;
constinit tQFCallBack g_QFCB_Focus;
constinit tQFCallBack g_QFCB_ModeChange;
constinit tQFCallBack g_QFCB_AssertClose;
constinit tQFCallBack g_QFCB_MenuLibFrame;
constinit tQFCallBack g_QFCB_PreDeleteVolatileHeap;
constinit tQFCallBack g_QFCB_PauseMusic;
constinit tQFCallBack g_QFCB_UsersPadRemoved;
constinit tQFCallBack g_QFCB_UsersPadInserted;
constinit tQFCallBack g_QFCB_MemoryCardRemoved;
constinit tQFCallBack g_QFCB_MemoryCardInserted;
constinit tQFCallBack g_QFCB_SoundLoadingProgress;
constinit tQFCallBack g_QFCB_FileReadProgress;
constinit tQFCallBack g_QFCB_EnterSleepMode;
constinit tQFCallBack g_QFCB_ReturnedFromSleepMode;
constinit tQFCallBack g_QFCB_NetworkCableRemoved;
constinit tQFCallBack g_QFCB_LowBattery;
constinit tQFCallBack g_QFCB_HighBattery;
constinit tQFCallBack g_QFCB_InputDeviceConnected;
constinit tQFCallBack g_QFCB_StorageDeviceChanged;
constinit tQFCallBack g_QFCB_SystemMenuOpen;
constinit tQFCallBack g_QFCB_SystemMenuClose;
constinit tQFCallBack g_QFCB_IncomingConnection;
constinit tQFCallBack g_QFCB_DisconnectedConnection;
constinit tQFCallBack g_QFCB_LiveInitialise;
constinit tQFCallBack g_QFCB_UserSignInChange;
constinit tQFCallBack g_QFCB_ConnectionChanged;
constinit tQFCallBack g_QFCB_SignInUIDisplayed;
constinit tQFCallBack g_QFCB_GamerJoiningSession;
constinit tQFCallBack g_QFCB_GamerJoinedSession;
constinit tQFCallBack g_QFCB_GamerLeftSession;
constinit tQFCallBack g_QFCB_SessionStarting;
constinit tQFCallBack g_QFCB_SessionEnded;
constinit tQFCallBack g_QFCB_GamerStateChanged;
constinit tQFCallBack g_QFCB_GameInvitationPending;
constinit tQFCallBack g_QFCB_GameInvitationAccepted;
constinit tQFCallBack g_QFCB_UserProfileSettingsChanged;
constinit tQFCallBack g_QFCB_FriendAddedToProfile;
constinit tQFCallBack g_QFCB_FriendRemovedFromProfile;
constinit tQFCallBack g_QFCB_MutedListChanged;
constinit tQFCallBack g_QFCB_VoiceChatChanged;
constinit tQFCallBack g_QFCB_QOSReceived;
constinit tQFCallBack g_QFCB_LobbySearchResultsChanged;
constinit tQFCallBack g_QFCB_MountExtendedFileSystems;
