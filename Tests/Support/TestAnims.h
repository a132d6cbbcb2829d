// Animation fixtures: lists and trees written by animpack (Tools/AnimPack)
// and loaded through the asset pool from memory paths.  The file layer and
// the asset pool must be up (PackageTest).
//
//   TestAnimDesc Desc;
//   Desc.m_NumFrames = 40;
//   Desc.m_Roots = {{"Frog_pelvis", 0, 3}, {"leg_bone1", 3, 1}};
//   Desc.m_Tran[3] = qfvector(1, 2, 3);          // node 3's rest translation
//   Desc.m_Visibility[3] = 0;                     // node 3 hidden on every frame
//   tQFAnim* pAnim = TestAnim_New(Desc);          // held until TestAnim_Reset
//   tQFAnimTree* pTree = TestAnim_NewTree("idle_anims", {{"world_node idle", {pAnim}}});
//
// A root run of Size nodes is the root (named) and Size - 1 children of it
// (named after it with "_1", "_2", ...).  A locator track is a root "c_loc"
// after the runs, with a translation per frame and a turn about Z by the
// fourth value; the node track gives node 0 the same channels.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "QFAnim/QFAnim.h"
#include "QFAnim/QFAnimList.h"
#include "QFAnim/QFAnimTree.h"
#include "QFMaths/QFVector.h"

struct TestAnimRoot {
  std::string m_Name;
  int32_t m_Offset;
  int32_t m_Size;
};

struct TestAnimDesc {
  int32_t m_NumFrames = 10;
  float m_Fps = 30.0f;
  uint32_t m_Flags = 0;
  int32_t m_ID = 0;
  float m_Event1 = -1.0f;
  float m_Event2 = -1.0f;
  bool m_bSkeleton = true;
  std::vector<TestAnimRoot> m_Roots;
  int32_t m_NumNodes = -1;  // -1: the end of the last root's run
  std::vector<qfvector> m_Locator;
  std::vector<qfvector> m_NodeTrack;
  // Event tracks ("track0", "track1", ...): their event frames.
  std::vector<std::vector<float>> m_EventTracks;
  // Per node: the rest translation, a visibility and morph weights (bytes,
  // weight = byte / 255) held on every frame.
  std::map<int32_t, qfvector> m_Tran;
  std::map<int32_t, uint8_t> m_Visibility;
  std::map<int32_t, std::vector<uint8_t>> m_Morph;
};

// The animpack source of a one-animation list named Name.
std::string TestAnim_Source(const TestAnimDesc& Desc, const std::string& Name);
// Writes, loads and holds a list of one animation; null (a test failure) when
// it does not load.
tQFAnim* TestAnim_New(const TestAnimDesc& Desc);
// A list and tree of the source's name loaded from animpack source; the tree
// (or null).
tQFAnimTree* TestAnim_LoadSource(const std::string& Source, tQFAnimList** ppList = nullptr,
                                 const char* pGroupPath = nullptr);
// A tree whose groups (path, animation descriptions) refer to one list of the
// tree's name that holds the animations (in pAnims, in group order), loaded
// into the asset group pGroupPath (made when missing; null: the current one).
tQFAnimTree* TestAnim_NewTree(const std::string& Name,
                              const std::vector<std::pair<std::string, std::vector<TestAnimDesc>>>& Groups,
                              std::vector<tQFAnim*>* pAnims = nullptr, const char* pGroupPath = nullptr);
// The first node's own track of an animation made with one, else null.
const msnodedata* TestAnim_NodeTrack(const tQFAnim* pAnim);
// Releases every list and tree the fixtures loaded.
void TestAnim_Reset();
