// The asset pool's group front: the root, each thread's current group,
// registration of assets and of asset types.
#include "QFAsset/QFAssetPool.h"

#include <atomic>
#include <new>

#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/Shared/QFAssetTree.h"
#include "XQMem/QFThreadVar.h"

namespace {

// The calling thread's current group.  Built on first use (a type record made
// by another file's static initialiser may register first) and at the latest
// while this file's static objects are built, so that the variable is
// registered before any engine thread copies the thread variables.
tQFThreadVar<tQFAssetGroup*>& CurGroup() {
  alignas(tQFThreadVar<tQFAssetGroup*>) static unsigned char s_Storage[sizeof(tQFThreadVar<tQFAssetGroup*>)];
  static tQFThreadVar<tQFAssetGroup*>* s_pVar = new (s_Storage) tQFThreadVar<tQFAssetGroup*>(nullptr);
  return *s_pVar;
}
const bool s_CurGroupRegistered = (CurGroup(), true);

// Constant-initialised: registration may run before any dynamic initialiser.
constinit std::atomic<tQFAsset::tType*> s_pAssetTypes{nullptr};

tQFAssetGroup* CurrentOrRoot() {
  tQFAssetGroup* pGroup = CurGroup();
  return pGroup ? pGroup : tQFAssetPool::GetRoot();
}

}  // namespace

tQFAssetGroup* tQFAssetPool::GetRoot() {
  // Never destroyed: it may hold assets until the process ends.
  alignas(tQFAssetGroup) static unsigned char s_Storage[sizeof(tQFAssetGroup)];
  static tQFAssetGroup* s_pRoot = new (s_Storage) tQFAssetGroup(tQFAssetName("//"), nullptr, true);
  return s_pRoot;
}

tQFAssetGroup* tQFAssetPool::GetCurrentGroup() { return CurGroup(); }

bool tQFAssetPool::SetGroup(tQFAssetGroup* pGroup) {
  if (!pGroup) return false;
  CurGroup() = pGroup;
  return true;
}

tQFAssetGroup* tQFAssetPool::GetGroup(const char* pPath) {
  tQFAssetGroup* pGroup = CurrentOrRoot();
  tQFAssetTree::tLock Lock(tQFAssetTree::SHARED);
  tQFAssetName Name;
  Name.SetName(pPath, &pGroup, false);
  if (pGroup && Name.GetName()[0]) pGroup = pGroup->FindGroupLocked(Name);
  return pGroup;
}

bool tQFAssetPool::SetGroup(const char* pPath) { return SetGroup(GetGroup(pPath)); }

void tQFAssetPool::RegisterAsset(tQFAsset& rAsset, const char* pPath) {
  tQFAssetGroup* pGroup = CurrentOrRoot();
  tQFAssetTree::tLock Lock(tQFAssetTree::EXCLUSIVE);
  if (pPath) {
    tQFAssetName Ignored;
    Ignored.SetName(pPath, &pGroup, true);
  }
  if (pGroup) pGroup->InsertAssetLocked(rAsset);
}

void tQFAssetPool::RegisterAssetType(tQFAsset::tType& rType) {
  if (!GetCurrentGroup()) SetGroup(GetRoot());
  tQFAsset::tType* pHead = s_pAssetTypes.load(std::memory_order_acquire);
  do {
    for (tQFAsset::tType* p = pHead; p; p = p->m_pNext)
      if (p == &rType) return;
    rType.m_pNext = pHead;
  } while (!s_pAssetTypes.compare_exchange_weak(pHead, &rType, std::memory_order_acq_rel));
}

tQFAsset::tType* tQFAssetPool::GetAssetTypes() { return s_pAssetTypes.load(std::memory_order_acquire); }
