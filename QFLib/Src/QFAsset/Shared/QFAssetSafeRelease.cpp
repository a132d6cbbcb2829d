// The safe-release queue (a ring of three frame slots) and the finalise list.
//
// Any thread may queue the release of one reference with SafeRelease; the
// graphics thread drops it in the frame-swap pass three swaps later, when no
// other thread can still be using what the frame drew.  Assets whose last load
// step needs the graphics hardware wait on the finalise list for the end of
// the frame.  "AssetMutex" guards both, and the per-asset counts of entries.
#include "QFAsset/Shared/QFAssetSafeRelease.h"

#include <new>

#include "QFCallBack/QFCallBack.h"
#include "QFDebug/QFDebug.h"
#include "QFList/QFDLList.h"
#include "QFList/QFPrevNext.h"
#include "QFThread/QFMutex.h"
#include "QFThread/QFThread.h"
#include "XQMem/XQMem.h"

namespace {

constexpr int32_t kNumSlots = 3;

typedef tQFTypedDLList<tQFAsset*> tEntry;

struct tHandOver {
  tQFMutex m_Mutex{"AssetMutex"};
  // Slot heads; entries follow each head newest first.
  tEntry m_SafeRelease[kNumSlots];
  // The entries of the slot being released, oldest first.  They leave the
  // slot under the mutex before the first is released, so nothing that a
  // release does (or another thread's RemoveFromSafeRelease) changes a list
  // that is being walked.
  tEntry m_InPass;
  int32_t m_SafeReleaseCurrentFrame = 0;
  // DoQueuedSafeReleases is on g_QFCB_FrameSwap, or a thread other than the
  // graphics thread asked for it (the list belongs to the graphics thread).
  bool m_bJoined = false;
  bool m_bJoinWanted = false;
  // Finalise list: oldest after the head; m_pFinaliseList is the newest node.
  tQFDLList m_FinaliseHead;
  tQFDLList* m_pFinaliseList = nullptr;
};

// Built on first use and never destroyed: assets may be released from static
// initialisers and exit-time destructors.
tHandOver& HandOver() {
  alignas(tHandOver) static unsigned char s_Storage[sizeof(tHandOver)];
  static tHandOver* s_pHandOver = new (s_Storage) tHandOver();
  return *s_pHandOver;
}

// Joins the frame-swap list (graphics thread, mutex held).
void Join(tHandOver& H) {
  if (g_QFCB_FrameSwap.AddFn(tQFAsset::DoQueuedSafeReleases, nullptr)) {
    H.m_bJoined = true;
    H.m_bJoinWanted = false;
  }
}

// Removes every entry of pAsset from one list; answers how many (mutex held).
int32_t RemoveEntries(tEntry& rHead, const tQFAsset* pAsset) {
  int32_t Found = 0;
  for (tEntry* p = rHead.GetNext(); p;) {
    tEntry* pNext = p->GetNext();
    if (p->m_Data == pAsset) {
      p->ReleaseNodeFwd();
      ++Found;
    }
    p = pNext;
  }
  return Found;
}

int32_t RemoveAllEntries(tHandOver& H, const tQFAsset* pAsset) {
  int32_t Found = RemoveEntries(H.m_InPass, pAsset);
  for (tEntry& rSlot : H.m_SafeRelease) Found += RemoveEntries(rSlot, pAsset);
  return Found;
}

void RemoveFinaliseNode(tHandOver& H, tQFDLList* pNode) {
  if (pNode == H.m_pFinaliseList) {
    tQFDLList* pPrev = pNode->GetPrev();
    H.m_pFinaliseList = pPrev == &H.m_FinaliseHead ? nullptr : pPrev;
  }
  pNode->ReleaseNodeFwd();
}

}  // namespace

tQFMutex& tQFAsset::GetFinaliseMutex() { return HandOver().m_Mutex; }

// ---------------------------------------------------------------------------
// Safe release
// ---------------------------------------------------------------------------

void tQFAsset::SafeRelease() {
  tHandOver& H = HandOver();
  H.m_Mutex.Lock(tQFMutex::WAIT_INFINITE);
  if (!H.m_bJoined) {
    if (tQFThread::IsGraphicsThread())
      Join(H);
    else
      H.m_bJoinWanted = true;
  }
  tEntry* pEntry = new (XQMEM_NORMAL, __LINE__, "QFAsset") tEntry();
  if (!pEntry) {
    H.m_Mutex.Unlock();
    QFFAILF("Could not queue the release of asset %s: out of memory", GetName());
    return;
  }
  pEntry->m_Data = this;
  const int32_t Slot = H.m_SafeReleaseCurrentFrame - 1 < 0 ? kNumSlots - 1 : H.m_SafeReleaseCurrentFrame - 1;
  pEntry->LinkNodeAfter(H.m_SafeRelease[Slot]);
  ++m_QueueEntries;
  SetFlagBits(FLAG_QUEUED);
  H.m_Mutex.Unlock();
}

void tQFAsset::RemoveFromSafeRelease() {
  tHandOver& H = HandOver();
  bool bMissing = false;
  H.m_Mutex.Lock(tQFMutex::WAIT_INFINITE);
  if (GetFlags() & FLAG_QUEUED) {
    bMissing = RemoveAllEntries(H, this) == 0;
    m_QueueEntries = 0;
    ClearFlagBits(FLAG_QUEUED);
  }
  H.m_Mutex.Unlock();
  QFASSERT(!bMissing, "Failed to find asset in safe release - bug threaded?");
}

int32_t tQFAsset::DoQueuedSafeReleases(void*, void*) {
  tHandOver& H = HandOver();
  H.m_Mutex.Lock(tQFMutex::WAIT_INFINITE);
  tEntry& rSlot = H.m_SafeRelease[H.m_SafeReleaseCurrentFrame];
  while (tEntry* pEntry = rSlot.GetNext()) {
    pEntry->UnLinkNodeFwd();
    pEntry->LinkNodeAfter(H.m_InPass);
  }
  while (tEntry* pEntry = H.m_InPass.GetNext()) {
    tQFAsset* pAsset = pEntry->m_Data;
    pEntry->ReleaseNodeFwd();
    // The queued bit stays while the asset has entries in other slots, so a
    // release to zero before their passes still removes them.
    if (pAsset->m_QueueEntries > 0 && --pAsset->m_QueueEntries == 0) pAsset->ClearFlagBits(FLAG_QUEUED);
    H.m_Mutex.Unlock();
    pAsset->Release();
    H.m_Mutex.Lock(tQFMutex::WAIT_INFINITE);
  }
  H.m_SafeReleaseCurrentFrame = (H.m_SafeReleaseCurrentFrame + 1) % kNumSlots;
  H.m_Mutex.Unlock();
  return 0;
}

// ---------------------------------------------------------------------------
// Finalise list
// ---------------------------------------------------------------------------

void tQFAsset::AddToFinaliseList(tQFAsset* pAsset) {
  if (!pAsset) return;
  tHandOver& H = HandOver();
  H.m_Mutex.Lock(tQFMutex::WAIT_INFINITE);
  tQFDLList* pNode = new (XQMEM_NORMAL, __LINE__, "QFAsset") tQFDLList();
  if (!pNode) {
    H.m_Mutex.Unlock();
    QFFAILF("Could not queue asset %s to be finalised: out of memory", pAsset->GetName());
    return;
  }
  pNode->LinkData(pAsset, false);
  pNode->LinkNodeAfter(H.m_pFinaliseList ? *H.m_pFinaliseList : H.m_FinaliseHead);
  H.m_pFinaliseList = pNode;
  ++pAsset->m_FinaliseEntries;
  H.m_Mutex.Unlock();
}

bool tQFAsset::FlushFinaliseList(bool bWaitForMutex) {
  if (!tQFThread::IsGraphicsThread()) {
    QFFAIL("Cannot finalise assets in a thread other than graphics owner");
    return false;
  }
  tHandOver& H = HandOver();
  if (!H.m_Mutex.Lock(bWaitForMutex ? tQFMutex::WAIT_INFINITE : tQFMutex::WAIT_NONE)) return false;
  if (H.m_bJoinWanted && !H.m_bJoined) Join(H);
  // One node at a time from the front: Finalise may queue further assets
  // (they are finalised in this flush too) or destroy queued ones (their
  // nodes go with them).
  while (tQFDLList* pNode = H.m_FinaliseHead.GetNext()) {
    tQFAsset* pAsset = static_cast<tQFAsset*>(pNode->m_pData);
    RemoveFinaliseNode(H, pNode);
    --pAsset->m_FinaliseEntries;
    pAsset->Finalise();
  }
  H.m_Mutex.Unlock();
  return true;
}

// ---------------------------------------------------------------------------
// Destruction
// ---------------------------------------------------------------------------

void tQFAssetSafeRelease::Forget(tQFAsset& rAsset) {
  tHandOver& H = HandOver();
  H.m_Mutex.Lock(tQFMutex::WAIT_INFINITE);
  if (rAsset.m_QueueEntries > 0 || (rAsset.GetFlags() & tQFAsset::FLAG_QUEUED)) {
    RemoveAllEntries(H, &rAsset);
    rAsset.m_QueueEntries = 0;
    rAsset.ClearFlagBits(tQFAsset::FLAG_QUEUED);
  }
  if (rAsset.m_FinaliseEntries > 0) {
    for (tQFDLList* p = H.m_FinaliseHead.GetNext(); p;) {
      tQFDLList* pNext = p->GetNext();
      if (p->m_pData == &rAsset) RemoveFinaliseNode(H, p);
      p = pNext;
    }
    rAsset.m_FinaliseEntries = 0;
  }
  H.m_Mutex.Unlock();
}
