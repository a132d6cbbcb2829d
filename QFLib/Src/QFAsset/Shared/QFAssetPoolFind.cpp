// The asset pool's lookups: assets by path and type (with placeholders),
// references between assets, groups made and deleted by path, and the
// secondary search group.
#include <atomic>
#include <cstdio>
#include <optional>

#include "Platform/ByteOrder.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "QFAsset/Shared/QFAssetPoolInternal.h"
#include "QFAsset/Shared/QFAssetTree.h"
#include "QFDebug/QFDebug.h"
#include "XQMem/XQMem.h"

namespace {

// One value for all threads: the loading manager sets it around a load.
constinit std::atomic<tQFAssetGroup*> s_pSecondSearchGroup{nullptr};
// Made reference names count up from here.
constinit std::atomic<uint32_t> s_AutoNameCounter{QFASSETPOOL_FIRST_AUTONAME};

tQFAssetGroup* CurrentGroupOrRoot() {
  if (!tQFAssetPool::GetCurrentGroup()) tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  return tQFAssetPool::GetCurrentGroup();
}

// A character of a type id as the assertion shows it.
char Shown(uint32_t Id, int32_t Shift) {
  const uint8_t c = static_cast<uint8_t>(Id >> Shift);
  return (c <= 0x20 || c >= 0x7F) ? '-' : static_cast<char>(c);
}

}  // namespace

void QFAssetPool_SetAutoNameCounter(uint32_t Next) { s_AutoNameCounter.store(Next); }

tQFAssetGroup* tQFAssetPool::GetSecondarySearchGroup() { return s_pSecondSearchGroup.load(std::memory_order_acquire); }

void tQFAssetPool::SetSecondarySearchGroup(tQFAssetGroup* pGroup) {
  s_pSecondSearchGroup.store(pGroup, std::memory_order_release);
}

tQFAsset* tQFAssetPool::MakePlaceHolder(tQFAssetGroup& rGroup, const tQFAssetName& rName, uint32_t Type) {
  tQFAsset::tType* pTypes = tQFAssetPool::GetAssetTypes();
  tQFAsset::tType* pType = pTypes ? pTypes->Find(Type) : nullptr;
  if (!pType) {
    const uint32_t Swapped = ByteOrder_Swap32(Type);
    if (pTypes && Swapped != Type && pTypes->Find(Swapped)) {
      QFFAILF("Couldn't find type %c%c%c%c, Although the endian swapped type %c%c%c%c was found\n"
              "Did you load in endian swapped data?\n"
              "If your using QFAssetPool::Load then the endian should have been detected automatically.",
              Shown(Type, 24), Shown(Type, 16), Shown(Type, 8), Shown(Type, 0), Shown(Swapped, 24),
              Shown(Swapped, 16), Shown(Swapped, 8), Shown(Swapped, 0));
    }
    return nullptr;
  }
  // The asset is made outside the tree's lock (its constructor is the type's
  // own code); when another thread inserted the same name meanwhile, that
  // one is used.
  tQFAsset* pNew = pType->DoCreate(rName.GetName());
  if (!pNew) return nullptr;
  tQFAsset* pFound;
  {
    tQFAssetTree::tLock Lock(tQFAssetTree::EXCLUSIVE);
    pFound = rGroup.FindAssetLocked(rName, Type);
    if (pFound) {
      pFound->IncRef();
    } else {
      rGroup.InsertAssetLocked(*pNew);
      pNew->IncRef();
    }
  }
  if (pFound) {
    QFDelete(pNew);
    return pFound;
  }
  return pNew;
}

tQFAsset* tQFAssetPool::Find(const char* pName, uint32_t Type, bool ReturnPlaceHolder) {
  tQFAssetGroup* pCurrent = CurrentGroupOrRoot();
  // A look-up that makes nothing only reads the tree: it takes the tree's
  // lock once, and the name's and the group's locks nest in it.  (A
  // placeholder is made under the exclusive lock, which may not nest in a
  // shared one.)
  std::optional<tQFAssetTree::tLock> ReadLock;
  if (!ReturnPlaceHolder) ReadLock.emplace(tQFAssetTree::SHARED);
  tQFAssetGroup* pGroup = pCurrent;
  tQFAssetName Name(pName, &pGroup, ReturnPlaceHolder);
  tQFAsset* pAsset = nullptr;
  if (pGroup) {
    // The asset's group is current while it may be made, so that a type
    // that makes assets of its own makes them beside it.
    SetGroup(pGroup);
    pAsset = pGroup->FindAsset(Name, Type);
    if (!pAsset && ReturnPlaceHolder) pAsset = MakePlaceHolder(*pGroup, Name, Type);
    SetGroup(pCurrent);
  }
  tQFAssetGroup* pSecond = GetSecondarySearchGroup();
  if (!pAsset && pSecond && pCurrent != pSecond) {
    SetGroup(pSecond);
    pAsset = Find(pName, Type, ReturnPlaceHolder);
    SetGroup(pCurrent);
  }
  return pAsset;
}

tQFAssetReferenceable* tQFAssetPool::Reference(const char* pName, uint32_t Type, tQFAssetReferenceable& rFromAsset,
                                               uint32_t Flags) {
  char MadeName[48];
  if (!pName) {
    std::snprintf(MadeName, sizeof(MadeName), "%.21s^%x", rFromAsset.GetName(), s_AutoNameCounter.fetch_add(1));
    pName = MadeName;
    if (tQFAsset* pClash = Find(pName, Type, false)) {
      QFFAILL(ASSERT_DEFAULT, "Asset found using reserved character '^' clashes with autoname");
      pClash->DecRef();
    }
  }
  tQFAsset* pAsset = Find(pName, Type, true);
  if (!pAsset) return nullptr;
  tQFAssetReferenceable* pReference = pAsset->GetAssetReferenceable();
  if (!pReference) {
    // Only a referenceable asset can refer to another; the lookup's
    // reference goes back.
    QFFAILF("9;Asset '%s' of type %08x can not be made a reference", pAsset->GetName(), Type);
    pAsset->DecRef();
    return nullptr;
  }
  if (!pReference->Reference(rFromAsset, Flags)) {
    QFFAILL(ASSERT_FATAL, "What should we do if reference failed?");
    pAsset->DecRef();
    return nullptr;
  }
  return pReference;
}

tQFAssetGroup* tQFAssetPool::CreateGroup(const char* pPath, bool bSetCurrent) {
  tQFAssetGroup* pGroup = CurrentGroupOrRoot();
  {
    tQFAssetTree::tLock Lock(tQFAssetTree::EXCLUSIVE);
    tQFAssetName Name;
    Name.SetName(pPath, &pGroup, true);
    if (pGroup && Name.GetName()[0]) pGroup = pGroup->CreateGroupLocked(Name, false, true);
    if (pGroup) pGroup->m_AutoDelete = 1;  // stays when it becomes empty
  }
  if (pGroup && bSetCurrent) SetGroup(pGroup);
  return pGroup;
}

bool tQFAssetPool::DeleteGroup(const char* pPath, bool AssertOnError) {
  tQFAssetGroup* pGroup = GetGroup(pPath);
  return pGroup ? pGroup->Delete(AssertOnError) : false;
}
