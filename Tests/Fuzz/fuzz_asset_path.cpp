// Fuzz target: arbitrary bytes resolved as an asset path from the root with
// group creation, looked up again, inserted as an asset, iterated, released,
// and the groups it made deleted.  Every stored name must be at most 31
// lower-case characters whose hash recomputes equal, and the tree must stay
// consistent and end as it started.  The tree may start with what the
// engine's static set-up made (the built-in shaders, for one): those groups
// and assets are counted once and left alone.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "Support/TestAssets.h"

namespace {

void Check(bool bCondition, const char* pWhat) {
  if (!bCondition) {
    std::fprintf(stderr, "fuzz_asset_path: %s\n", pWhat);
    std::abort();
  }
}

void CheckName(const tQFAssetName& rName) {
  const char* pText = rName.GetName();
  const size_t Length = std::strlen(pText);
  Check(Length <= 31, "name longer than 31 characters");
  for (size_t i = 0; i < Length; ++i) Check(!(pText[i] >= 'A' && pText[i] <= 'Z'), "upper-case character in a name");
  for (size_t i = Length; i < 32; ++i) Check(pText[i] == 0, "name not zero-filled");
  Check(rName.GetHash() == tQFAssetName::HashOf(pText, static_cast<int32_t>(Length)), "hash does not recompute");
}

// Walks the subtree: links agree both ways, names are sound, counts add up.
int32_t CheckTree(const tQFAssetGroup* pGroup, int32_t Depth) {
  Check(Depth < 100000, "group tree too deep");
  CheckName(pGroup->GetAName());
  int32_t Assets = 0;
  for (int32_t b = 0; b < tQFAssetGroup::NUM_BUCKETS; ++b) {
    for (tQFAsset* p = pGroup->GetBucket(b); p; p = p->GetNextInChain()) {
      Check(p->GetGroup() == pGroup, "asset in the wrong group");
      Check(static_cast<int32_t>(p->GetAName().GetHash() & 63) == b, "asset in the wrong bucket");
      if (p->GetNextInChain()) Check(p->GetNextInChain()->GetPrevInChain() == p, "chain links disagree");
      CheckName(p->GetAName());
      ++Assets;
    }
  }
  Check(Assets == pGroup->GetNumAssets(), "asset count wrong");
  int32_t Total = Assets;
  const tQFAssetGroup* pPrev = nullptr;
  for (const tQFAssetGroup* p = pGroup->GetChild(); p; pPrev = p, p = p->GetNext()) {
    Check(p->GetParent() == pGroup, "child's parent wrong");
    (void)pPrev;
    Total += CheckTree(p, Depth + 1);
  }
  return Total;
}

// The groups of the tree as the static set-up left it.
std::set<const tQFAssetGroup*>& StartGroups() {
  static std::set<const tQFAssetGroup*> s_Groups;
  return s_Groups;
}

void NoteStartGroups(const tQFAssetGroup* pGroup) {
  StartGroups().insert(pGroup);
  for (const tQFAssetGroup* p = pGroup->GetChild(); p; p = p->GetNext()) NoteStartGroups(p);
}

// Deletes every group below pGroup that the static set-up did not make.
void DeleteNewGroups(tQFAssetGroup* pGroup) {
  for (tQFAssetGroup* p = pGroup->GetChild(); p;) {
    tQFAssetGroup* pNext = p->GetNext();
    if (StartGroups().count(p)) {
      DeleteNewGroups(p);
    } else {
      Check(p->Delete(true), "an empty group was not deleted");
    }
    p = pNext;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static const bool s_Registered = (TestAssets_Register(), true);
  (void)s_Registered;
  const std::string Path(reinterpret_cast<const char*>(pData), Size);  // read up to the first zero
  tQFAssetGroup* pRoot = tQFAssetPool::GetRoot();
  tQFAssetPool::SetGroup(pRoot);
  static const int32_t s_StartAssets = (NoteStartGroups(pRoot), CheckTree(pRoot, 0));

  tQFAssetGroup* pGroup = pRoot;
  tQFAssetName Name(Path.c_str(), &pGroup, true);
  CheckName(Name);
  CheckTree(pRoot, 0);

  if (pGroup) {
    tQFAssetGroup* pAgain = pRoot;
    tQFAssetName Again(Path.c_str(), &pAgain, false);
    Check(pAgain == pGroup, "second resolution found another group");
    Check(Again.Compare(Name) == 0, "second resolution gave another name");

    tQFAsset* pAsset = TestAsset::GetAssetType()->DoCreate(Name.GetName());
    Check(pAsset != nullptr, "no asset");
    pGroup->InsertAsset(*pAsset);
    pAsset->IncRef();
    Check(CheckTree(pRoot, 0) == s_StartAssets + 1, "inserted asset not in the tree");
    tQFAsset* pFound = pRoot->FindAsset(Path.c_str(), TestAsset::TypeID);
    Check(pFound == pAsset, "inserted asset not found by its path");
    pFound->DecRef();
    int32_t Seen = 0;
    tQFAssetIteratorBase All(pRoot, true);
    while (All.GetNext()) ++Seen;
    Check(Seen == s_StartAssets + 1, "iteration did not see exactly the one asset more");
    char Small[8];
    pAsset->GetPath(Small, sizeof(Small));
    Check(std::strlen(Small) < sizeof(Small), "path not terminated");
    Check(pAsset->Release(), "release did not destroy the asset");
  } else {
    Check(pRoot->FindAsset(Path.c_str(), 0) == nullptr, "a path without a group found an asset");
  }

  DeleteNewGroups(pRoot);
  Check(CheckTree(pRoot, 0) == s_StartAssets, "tree not as it started at the end");
  Check(TestAsset::s_Live == 0, "an asset leaked");
  Check(tQFAssetPool::GetCurrentGroup() == pRoot, "current group moved");
  return 0;
}
