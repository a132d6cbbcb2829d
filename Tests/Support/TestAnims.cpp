// Animation fixtures written by animpack and loaded through the asset pool.
#include "Support/TestAnims.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

#include "AnimPack.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetPool.h"
#include "QFFile/QFFile.h"
#include "XQMem/XQMem.h"

namespace {
// Turns TestAnimDesc descriptions into animpack source text, builds the text into package bytes
// and loads those through the asset pool. TestAnim_Source writes the text, AnimPack_Build packs
// it, and LoadBytes loads it and records block and bytes in the shared Loaded() list. FindList and
// FindTree then pick the wanted asset out of the block. The pointers a test gets depend on those
// entries, so they are good only until TestAnim_Reset.
struct tLoaded {
  std::unique_ptr<tQFAssetBlock> m_pBlock;
  void* m_pBytes = nullptr;
};
// The vector is reached through a pointer that is never deleted, so no destructor runs over
// leftover entries at program exit, when the pool may already be gone. TestAnim_Reset is what
// frees them.
std::vector<tLoaded>& Loaded() {
  static std::vector<tLoaded>* s_pLoaded = new std::vector<tLoaded>;
  return *s_pLoaded;
}
// Goes up on each TestAnim_New and is not set back by TestAnim_Reset, so the names testanim0,
// testanim1 and so on are not reused within a run.
int32_t s_NextName = 0;

// Nine significant digits bring a float back unchanged from text. The longest results, such as
// -1.17549435e-38, fit easily in 32 characters.
std::string Num(float v) {
  char Text[32];
  std::snprintf(Text, sizeof(Text), "%.9g", static_cast<double>(v));
  return Text;
}

// The skeleton's node names and parents.
std::vector<std::pair<std::string, int32_t>> Nodes(const TestAnimDesc& d) {
  int32_t End = 0;
  // Takes the furthest end, whatever order the roots are listed in: runs {0, 3} and {3, 1} give
  // max(3, 4) = 4 nodes.
  for (const TestAnimRoot& r : d.m_Roots) End = std::max(End, r.m_Offset + r.m_Size);
  const int32_t Count = d.m_NumNodes >= 0 ? d.m_NumNodes : End;
  std::vector<std::pair<std::string, int32_t>> Out;
  int32_t Root = -1;
  std::string RootName = "node";
  int32_t k = 0;
  for (int32_t i = 0; i < Count; ++i) {
    const TestAnimRoot* pRoot = nullptr;
    // There is no break, so of two roots with the same offset the later one wins.
    for (const TestAnimRoot& r : d.m_Roots)
      if (r.m_Offset == i) pRoot = &r;
    // Only node 0 can get here without a root of its own, and it then becomes "node0". Any other
    // node hangs under the latest root, since m_Size does not end a run: roots "hip" {0, 1} and
    // "leg" {3, 1} give hip, hip_1, hip_2, leg.
    if (pRoot || Root < 0) {
      Root = i;
      RootName = pRoot ? pRoot->m_Name : "node" + std::to_string(i);
      k = 0;
      Out.push_back({RootName, -1});
    } else {
      Out.push_back({RootName + "_" + std::to_string(++k), Root});
    }
  }
  // Added after the counted nodes so that their indices do not shift; TestAnim_Source relies on
  // the locator being the last node.
  if (!d.m_Locator.empty()) Out.push_back({"c_loc", -1});
  return Out;
}

// Writes one line per frame in each channel and holds the last key when the keys run out: two keys
// over four frames give keys 0, 1, 1, 1. Keys must not be empty, or the index would be -1; the
// callers check this.
void TrackChannels(std::ostringstream& s, const std::string& Node, const std::vector<qfvector>& Keys, int32_t Frames) {
  // Nodes are named by number: names may repeat in a skeleton.
  s << "channel " << Node << " translation\n";
  for (int32_t f = 0; f < Frames; ++f) {
    const qfvector& k = Keys[static_cast<size_t>(std::min<int32_t>(f, static_cast<int32_t>(Keys.size()) - 1))];
    s << Num(k.X) << " " << Num(k.Y) << " " << Num(k.Z) << "\n";
  }
  s << "channel " << Node << " rotation\n";
  for (int32_t f = 0; f < Frames; ++f) {
    const qfvector& k = Keys[static_cast<size_t>(std::min<int32_t>(f, static_cast<int32_t>(Keys.size()) - 1))];
    // A quaternion in x, y, z, w order for a turn of pad radians about Z, hence the half angle: a
    // half turn gives 0 0 1 and nearly 0.
    s << "0 0 " << Num(std::sin(k.pad * 0.5f)) << " " << Num(std::cos(k.pad * 0.5f)) << "\n";
  }
}

// Returns the first list in the block, or null. The type ID comparison is what makes the static
// cast valid, and empty slots are passed over.
tQFAnimList* FindList(tQFAssetBlock& rBlock) {
  for (int32_t i = 0; i < rBlock.GetNumIndicesInBlock(); ++i)
    if (tQFAsset* p = rBlock.GetAsset(i))
      if (p->GetTypeID() == tQFAnimList::TypeID) return static_cast<tQFAnimList*>(p);
  return nullptr;
}

// The same walk as FindList. Null is normal for a package built from TestAnim_Source alone, which
// writes no tree.
tQFAnimTree* FindTree(tQFAssetBlock& rBlock) {
  for (int32_t i = 0; i < rBlock.GetNumIndicesInBlock(); ++i)
    if (tQFAsset* p = rBlock.GetAsset(i))
      if (p->GetTypeID() == tQFAnimTree::TypeID) return static_cast<tQFAnimTree*>(p);
  return nullptr;
}

tQFAssetBlock* LoadBytes(const std::vector<uint8_t>& Bytes, const char* pGroupPath = nullptr) {
  tLoaded Entry;
  const int32_t Size = static_cast<int32_t>(Bytes.size());
  // The callers' byte vectors die when they return, so the package gets its own copy that lasts
  // until TestAnim_Reset. Empty input still claims one byte.
  Entry.m_pBytes = tXQMem::Claim(Size > 0 ? Size : 1, XQMEM_NORMAL, __LINE__, "TestAnims");
  if (!Entry.m_pBytes) {
    ADD_FAILURE() << "no memory for an animation package";
    return nullptr;
  }
  std::memcpy(Entry.m_pBytes, Bytes.data(), Bytes.size());
  char Path[QFFILE_MEMPATH_LENGTH];
  QFFile_CreateMemPath(Entry.m_pBytes, Size, Path);
  Entry.m_pBlock.reset(new tQFAssetBlock);
  // The current group decides where the package goes, so pGroupPath applies to this load only and
  // the caller's group is put back whether or not it worked.
  tQFAssetGroup* pBefore = tQFAssetPool::GetCurrentGroup();
  if (pGroupPath) tQFAssetPool::CreateGroup(pGroupPath, true);
  const bool bLoaded = tQFAssetPool::Load(Path, Entry.m_pBlock.get(), true);
  tQFAssetPool::SetGroup(pBefore);
  tQFAssetBlock* pBlock = Entry.m_pBlock.get();
  // Recorded even after a failed load, so that TestAnim_Reset frees the block and bytes. pBlock is
  // taken first because the move empties the entry; the block itself stays at its address when the
  // vector grows.
  Loaded().push_back(std::move(Entry));
  if (!bLoaded) {
    ADD_FAILURE() << "the animation package did not load";
    return nullptr;
  }
  return pBlock;
}
}  // namespace

// TestAnim_NewTree edits this text by its line beginnings ("list ", "skeleton s", "raw 0 ", "anim
// ") and by "raw=0", so a change of wording here needs the same change there.
std::string TestAnim_Source(const TestAnimDesc& d, const std::string& Name) {
  std::ostringstream s;
  s << "list " << Name << "\n";
  const std::vector<std::pair<std::string, int32_t>> Skel = Nodes(d);
  const int32_t Frames = d.m_NumFrames;
  if (d.m_bSkeleton) {
    s << "skeleton s\n";
    for (size_t i = 0; i < Skel.size(); ++i) {
      s << "node " << Skel[i].first << " " << (Skel[i].second < 0 ? "none" : Skel[Skel[i].second].first);
      auto It = d.m_Tran.find(static_cast<int32_t>(i));
      if (It != d.m_Tran.end()) s << " tran=" << Num(It->second.X) << "," << Num(It->second.Y) << "," << Num(It->second.Z);
      s << "\n";
    }
  }
  s << "raw 0 " << (d.m_bSkeleton ? "s" : "none") << " " << Frames << " " << Num(d.m_Fps) << "\n";
  for (size_t t = 0; t < d.m_EventTracks.size(); ++t) {
    s << "events track" << t;
    for (float f : d.m_EventTracks[t]) s << " " << Num(f) << ":0";
    s << "\n";
  }
  if (d.m_bSkeleton && Frames > 0) {
    if (!d.m_Locator.empty()) TrackChannels(s, "@" + std::to_string(Skel.size() - 1), d.m_Locator, Frames);
    if (!d.m_NodeTrack.empty() && !Skel.empty()) TrackChannels(s, "@0", d.m_NodeTrack, Frames);
    for (const auto& v : d.m_Visibility) {
      // Entries for nodes the skeleton lacks are skipped instead of failing the build. The locator
      // counts as a node here.
      if (v.first < 0 || v.first >= static_cast<int32_t>(Skel.size())) continue;
      s << "channel @" << v.first << " visibility\n";
      // The cast matters: a uint8_t would be streamed as a character, so 65 would come out as "A".
      for (int32_t f = 0; f < Frames; ++f) s << static_cast<int>(v.second) << "\n";
    }
    for (const auto& m : d.m_Morph) {
      if (m.first < 0 || m.first >= static_cast<int32_t>(Skel.size()) || m.second.empty()) continue;
      s << "channel @" << m.first << " morph\n";
      for (int32_t f = 0; f < Frames; ++f) {
        for (uint8_t b : m.second) s << static_cast<int>(b) << " ";
        s << "\n";
      }
    }
  }
  s << "anim " << d.m_ID << " flags=" << d.m_Flags << " event1=" << Num(d.m_Event1) << " event2=" << Num(d.m_Event2)
    << " raw=0\n";
  return s.str();
}

tQFAnim* TestAnim_New(const TestAnimDesc& Desc) {
  const std::string Name = "testanim" + std::to_string(s_NextName++);
  std::vector<uint8_t> Bytes;
  std::string Error;
  if (!AnimPack_Build(TestAnim_Source(Desc, Name), Name + ".anim", Bytes, Error)) {
    ADD_FAILURE() << Error;
    return nullptr;
  }
  tQFAssetBlock* pBlock = LoadBytes(Bytes);
  tQFAnimList* pList = pBlock ? FindList(*pBlock) : nullptr;
  return (pList && pList->GetNumAnims() > 0) ? pList->GetAnim(0) : nullptr;
}

// ppList is written only once the build has succeeded, so a caller should set its pointer to null
// beforehand, as TestAnim_NewTree does.
tQFAnimTree* TestAnim_LoadSource(const std::string& Source, tQFAnimList** ppList, const char* pGroupPath) {
  std::vector<uint8_t> Bytes;
  std::string Error;
  if (!AnimPack_Build(Source, "fixture.anim", Bytes, Error)) {
    ADD_FAILURE() << Error;
    return nullptr;
  }
  tQFAssetBlock* pBlock = LoadBytes(Bytes, pGroupPath);
  if (ppList) *ppList = pBlock ? FindList(*pBlock) : nullptr;
  return pBlock ? FindTree(*pBlock) : nullptr;
}

tQFAnimTree* TestAnim_NewTree(const std::string& Name,
                              const std::vector<std::pair<std::string, std::vector<TestAnimDesc>>>& Groups,
                              std::vector<tQFAnim*>* pAnims, const char* pGroupPath) {
  // One list of every group's animations (each with its own skeleton), then
  // the tree.
  std::ostringstream s;
  s << "list " << Name << "\n";
  int32_t Index = 0;
  std::ostringstream Tree;
  Tree << "tree " << Name << "\n";
  // Held back until all skeletons and raw animations are written. The lines keep the order of
  // Index, so an animation's place in the list is the number its group line gives.
  std::ostringstream Anims;
  for (const auto& Group : Groups) {
    Tree << "group " << Group.first;
    std::string Ids;
    for (const TestAnimDesc& d : Group.second) {
      const std::string One = TestAnim_Source(d, "x");
      // Rename the one-animation source's skeleton and raw animation.
      std::istringstream In(One);
      std::string Line;
      while (std::getline(In, Line)) {
        if (Line.rfind("list ", 0) == 0) continue;
        if (Line == "skeleton s") Line = "skeleton s" + std::to_string(Index);
        // With Index 1, "raw 0 s 10 30" becomes "raw 1 s1 10 30". A raw animation without a
        // skeleton says "none" there and keeps it.
        if (Line.rfind("raw 0 ", 0) == 0) {
          std::string Rest = Line.substr(6);
          if (Rest.rfind("s ", 0) == 0) Rest = "s" + std::to_string(Index) + Rest.substr(1);
          Line = "raw " + std::to_string(Index) + " " + Rest;
        }
        if (Line.rfind("anim ", 0) == 0) {
          Line.replace(Line.rfind("raw=0"), 5, "raw=" + std::to_string(Index));
          Anims << Line << "\n";
          continue;
        }
        s << Line << "\n";
      }
      // Index runs on across groups: a group of two and then a group of one give "anims=0,1" and
      // "anims=2". An empty group gets no anims field.
      Ids += (Ids.empty() ? "" : ",") + std::to_string(Index);
      ++Index;
    }
    if (!Ids.empty()) Tree << " anims=" << Ids;
    Tree << "\n";
  }
  s << Anims.str() << Tree.str();
  tQFAnimList* pList = nullptr;
  tQFAnimTree* pTree = TestAnim_LoadSource(s.str(), &pList, pGroupPath);
  if (pAnims && pList)
    for (uint32_t i = 0; i < pList->GetNumAnims(); ++i) pAnims->push_back(pList->GetAnim(static_cast<int32_t>(i)));
  return pTree;
}

// Node 0 is where TestAnim_Source puts m_NodeTrack.
const msnodedata* TestAnim_NodeTrack(const tQFAnim* pAnim) { return pAnim ? pAnim->NodeData(0) : nullptr; }

void TestAnim_Reset() {
  for (tLoaded& Entry : Loaded()) {
    // The block goes before the bytes, because its assets may still point into the memory they
    // were loaded from.
    if (Entry.m_pBlock) Entry.m_pBlock->Release();
    Entry.m_pBlock.reset();
    if (Entry.m_pBytes) tXQMem::Release(Entry.m_pBytes);
  }
  Loaded().clear();
}
