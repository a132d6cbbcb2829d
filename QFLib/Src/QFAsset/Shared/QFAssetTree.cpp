// The lock of the group tree.
#include "QFAsset/Shared/QFAssetTree.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <shared_mutex>

#include "Platform/OS.h"
#include "QFDebug/QFDebug.h"

namespace {

// Built on first use and never destroyed, so that static initialisers and
// exit-time destructors of any file may look assets up.
std::shared_mutex& TreeMutex() {
  alignas(std::shared_mutex) static unsigned char s_Storage[sizeof(std::shared_mutex)];
  static std::shared_mutex* s_pMutex = new (s_Storage) std::shared_mutex();
  return *s_pMutex;
}

struct tThreadState {
  int32_t m_Depth = 0;
  tQFAssetTree::tMode m_Mode = tQFAssetTree::SHARED;
#if !ORBIAN_RELEASE_BUILD
  static constexpr int32_t MAX_DEFERRED = 8;
  static constexpr int32_t TEXT_SIZE = 320;
  int32_t m_NumDeferred = 0;
  tQFAssetTree::tDeferred m_Id[MAX_DEFERRED];
  char m_Text[MAX_DEFERRED][TEXT_SIZE];
#endif
};
thread_local tThreadState t_State;

#if !ORBIAN_RELEASE_BUILD
void Report(tQFAssetTree::tDeferred Id, const char* pText) {
  switch (Id) {
    case tQFAssetTree::INSERT_EXISTS:
      QFFAILL(ASSERT_FATAL, "InsertAsset called to insert an asset that already exists");
      break;
    case tQFAssetTree::STUCK_IN_LOOP:
      QFFAILL(ASSERT_DEFAULT, "tQFAsset::Find, Asset linked list fault, Stuck in loop");
      break;
    case tQFAssetTree::GROUP_HAS_ASSETS:
      QFFAILL(ASSERT_FATAL, "You can not delete a group which contains assets");
      break;
    case tQFAssetTree::GROUP_HAS_CHILDREN:
      QFFAILL(ASSERT_FATAL, "You can not delete a group which has a child group, delete the child(ren) first");
      break;
    case tQFAssetTree::DELETE_HAS_ASSETS:
      QFFAILL(ASSERT_DEFAULT, pText);
      break;
    case tQFAssetTree::DELETE_HAS_CHILDREN:
      QFFAILL(ASSERT_DEFAULT, pText);
      break;
  }
}
#endif

}  // namespace

tQFAssetTree::tLock::tLock(tMode Mode) : m_bOuter(false) {
  tThreadState& State = t_State;
  if (State.m_Depth > 0) {
    // Taking the lock alone while holding it shared would wait for ourselves.
    if (Mode == EXCLUSIVE && State.m_Mode == SHARED)
      OSPanic(__FILE__, __LINE__, "Asset tree lock: exclusive lock asked for under a shared one");
    ++State.m_Depth;
    return;
  }
  if (Mode == EXCLUSIVE)
    TreeMutex().lock();
  else
    TreeMutex().lock_shared();
  State.m_Mode = Mode;
  State.m_Depth = 1;
  m_bOuter = true;
}

tQFAssetTree::tLock::~tLock() {
  tThreadState& State = t_State;
  --State.m_Depth;
  if (!m_bOuter) return;
  if (State.m_Mode == EXCLUSIVE)
    TreeMutex().unlock();
  else
    TreeMutex().unlock_shared();
#if !ORBIAN_RELEASE_BUILD
  // A report may look assets up again (and defer more), so take the list
  // first.
  while (State.m_NumDeferred > 0) {
    const int32_t Count = State.m_NumDeferred;
    tDeferred Id[tThreadState::MAX_DEFERRED];
    char Text[tThreadState::MAX_DEFERRED][tThreadState::TEXT_SIZE];
    for (int32_t i = 0; i < Count; ++i) {
      Id[i] = State.m_Id[i];
      std::memcpy(Text[i], State.m_Text[i], sizeof(Text[i]));
    }
    State.m_NumDeferred = 0;
    for (int32_t i = 0; i < Count; ++i) Report(Id[i], Text[i]);
  }
#endif
}

void tQFAssetTree::Defer(tDeferred Id, const char* pText) {
#if !ORBIAN_RELEASE_BUILD
  tThreadState& State = t_State;
  // Reports beyond the first few of one locked operation are dropped; they
  // repeat the same fault.
  if (State.m_NumDeferred >= tThreadState::MAX_DEFERRED) return;
  State.m_Id[State.m_NumDeferred] = Id;
  std::snprintf(State.m_Text[State.m_NumDeferred], tThreadState::TEXT_SIZE, "%s", pText ? pText : "");
  ++State.m_NumDeferred;
#else
  (void)Id;
  (void)pText;
#endif
}
