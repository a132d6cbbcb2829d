// Callback lists: the engine's publish-and-subscribe mechanism.
//
//   int32_t OnFrameSwap(void* pSystemData, void* pUserData) { ...; return 0; }
//   g_QFCB_FrameSwap.AddFn(OnFrameSwap, this);      // join
//   g_QFCB_FrameSwap.CallFns(nullptr);              // fire (the owner of the event)
//   g_QFCB_FrameSwap.RemoveFn(OnFrameSwap, this);   // leave
//
// A pass calls the newest registration first; the first nonzero answer ends
// the pass and is returned (0 when every function answers 0 or the list is
// empty).  A callback may remove its own registration while it runs, or add
// new ones (they are not called in the current pass); it must not remove an
// older one.  Lists take no lock: a list is joined, left and fired on one
// thread (the main thread, except the two loading-progress lists, which belong
// to the thread that loads a sound block).
//
// The global lists are constant-initialised, so any static initialiser of any
// file may join them.  At program exit they release their registrations.
#pragma once

#include <cstdint>

// pSystemData comes from the code that fires the list, pUserData from AddFn.
typedef int32_t (*tQFCallBackFunction)(void* pSystemData, void* pUserData);

class tQFCallBack {
 public:
  // One registration.
  class tQFCallBackFn {
   public:
    tQFCallBackFn(tQFCallBackFunction pFn, void* pUserData, tQFCallBackFn* pNext)
        : m_pNext(pNext), m_pUserData(pUserData), m_pFn(pFn) {}

    int32_t CallFn(void* pSystemData) { return m_pFn(pSystemData, m_pUserData); }
    tQFCallBackFn* GetNext() { return m_pNext; }
    // Removes and releases the first node of the chain starting here whose
    // function and user data both match; returns the chain's new first node.
    tQFCallBackFn* RemoveFn(tQFCallBackFunction pFn, void* pUserData);

    tQFCallBackFn* m_pNext;  // the next older registration
    void* m_pUserData;
    tQFCallBackFunction m_pFn;
  };

  constexpr tQFCallBack() : m_pFirstNode(nullptr) {}
  ~tQFCallBack() { RemoveAllFns(); }
  tQFCallBack(const tQFCallBack&) = delete;
  tQFCallBack& operator=(const tQFCallBack&) = delete;

  // Registers the pair ahead of every earlier registration.  False, with the
  // list unchanged, when the registration cannot be claimed.  A pair added
  // twice is called twice and must be removed twice.
  bool AddFn(tQFCallBackFunction pFn, void* pUserData);
  // Removes the newest registration of exactly this pair; nothing when none.
  void RemoveFn(tQFCallBackFunction pFn, void* pUserData);
  void RemoveAllFns();
  // Calls the registrations newest first; see above.
  int32_t CallFns(void* pSystemData);

  // The newest registration (null when the list is empty).
  tQFCallBackFn* GetFirstFn() { return m_pFirstNode; }

 private:
  tQFCallBackFn* m_pFirstNode;
};

// The engine's event lists.
extern tQFCallBack g_QFCB_Shutdown;
extern tQFCallBack g_QFCB_VSync;
extern tQFCallBack g_QFCB_FrameSwap;
extern tQFCallBack g_QFCB_Focus;
extern tQFCallBack g_QFCB_ModeChange;
extern tQFCallBack g_QFCB_AssertClose;
extern tQFCallBack g_QFCB_MenuLibFrame;
extern tQFCallBack g_QFCB_PreDeleteVolatileHeap;
extern tQFCallBack g_QFCB_PauseMusic;
extern tQFCallBack g_QFCB_UsersPadRemoved;
extern tQFCallBack g_QFCB_UsersPadInserted;
extern tQFCallBack g_QFCB_MemoryCardRemoved;
extern tQFCallBack g_QFCB_MemoryCardInserted;
extern tQFCallBack g_QFCB_SoundLoadingProgress;
extern tQFCallBack g_QFCB_FileReadProgress;
extern tQFCallBack g_QFCB_EnterSleepMode;
extern tQFCallBack g_QFCB_ReturnedFromSleepMode;
extern tQFCallBack g_QFCB_NetworkCableRemoved;
extern tQFCallBack g_QFCB_LowBattery;
extern tQFCallBack g_QFCB_HighBattery;
extern tQFCallBack g_QFCB_InputDeviceConnected;
extern tQFCallBack g_QFCB_StorageDeviceChanged;
extern tQFCallBack g_QFCB_SystemMenuOpen;
extern tQFCallBack g_QFCB_SystemMenuClose;
extern tQFCallBack g_QFCB_IncomingConnection;
extern tQFCallBack g_QFCB_DisconnectedConnection;
extern tQFCallBack g_QFCB_LiveInitialise;
extern tQFCallBack g_QFCB_UserSignInChange;
extern tQFCallBack g_QFCB_ConnectionChanged;
extern tQFCallBack g_QFCB_SignInUIDisplayed;
extern tQFCallBack g_QFCB_GamerJoiningSession;
extern tQFCallBack g_QFCB_GamerJoinedSession;
extern tQFCallBack g_QFCB_GamerLeftSession;
extern tQFCallBack g_QFCB_SessionStarting;
extern tQFCallBack g_QFCB_SessionEnded;
extern tQFCallBack g_QFCB_GamerStateChanged;
extern tQFCallBack g_QFCB_GameInvitationPending;
extern tQFCallBack g_QFCB_GameInvitationAccepted;
extern tQFCallBack g_QFCB_UserProfileSettingsChanged;
extern tQFCallBack g_QFCB_FriendAddedToProfile;
extern tQFCallBack g_QFCB_FriendRemovedFromProfile;
extern tQFCallBack g_QFCB_MutedListChanged;
extern tQFCallBack g_QFCB_VoiceChatChanged;
extern tQFCallBack g_QFCB_QOSReceived;
extern tQFCallBack g_QFCB_LobbySearchResultsChanged;
extern tQFCallBack g_QFCB_MountExtendedFileSystems;
