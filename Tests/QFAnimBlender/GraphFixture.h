// The blend-graph suites' fixture: the asset pool and file layer, the
// animation and blender start-ups, and packages written by animpack (lists,
// trees and graphs) loaded from memory paths.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AnimPack.h"
#include "AstPack.h"
#include "QFAnim/QFAnim.h"
#include "QFAnim/QFAnimList.h"
#include "QFAnim/QFDisplayFrame.h"
#include "QFAnimBlender/QFAnimBlender.h"
#include "QFAnimBlender/QFGraph.h"
#include "QFAnimBlender/QFGraphNodes.h"
#include "QFAnimBlender/QFStateGraph.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "QFFile/QFFile.h"
#include "Support/TestAnims.h"
#include "Support/TestPackages.h"
#include "XQMem/XQMem.h"

// One animation of a fixture list.  Node 0 is translated along x by Base +
// frame on every frame, so a pose tells which animation and frame made it;
// node 1 by -(Base + frame).  A velocity track gives every frame Velocity
// (translation x, y, z, rotation axis x, y, z, w).
struct GraphAnim {
  int m_Frames = 31;
  float m_Fps = 30.0f;
  float m_Base = 0.0f;
  int m_Nodes = 4;
  std::vector<std::string> m_Tracks;  // "NAME OFFSET OFFSET ..."
  std::vector<float> m_Velocity;      // 7 values, or none
};

// The animpack source of a list (and of a tree "NAME" with a group "idle"
// holding animation 0) over a skeleton of m_Nodes nodes.
inline std::string GraphListSource(const std::string& Name, const std::vector<GraphAnim>& Anims) {
  std::ostringstream s;
  s << "list " << Name << "\n";
  int Nodes = 1;
  for (const GraphAnim& a : Anims) Nodes = std::max(Nodes, a.m_Nodes);
  for (size_t i = 0; i < Anims.size(); ++i) {
    s << "skeleton s" << i << "\n";
    for (int n = 0; n < Anims[i].m_Nodes; ++n) s << "node n" << n << " " << (n ? "n0" : "none") << "\n";
  }
  for (size_t i = 0; i < Anims.size(); ++i) {
    const GraphAnim& a = Anims[i];
    s << "raw " << i << " s" << i << " " << a.m_Frames << " " << a.m_Fps << "\n";
    if (!a.m_Velocity.empty())
      for (int f = 0; f < a.m_Frames; ++f) {
        s << "velocity";
        for (float v : a.m_Velocity) s << " " << v;
        s << "\n";
      }
    for (const std::string& t : a.m_Tracks) {
      std::istringstream In(t);
      std::string TrackName;
      In >> TrackName;
      s << "events " << TrackName;
      float Offset;
      while (In >> Offset) s << " " << Offset * static_cast<float>(a.m_Frames - 1) << ":" << Offset;
      s << "\n";
    }
    if (a.m_Frames > 0)
      for (int n = 0; n < 2 && n < a.m_Nodes; ++n) {
        s << "channel n" << n << " translation\n";
        for (int f = 0; f < a.m_Frames; ++f) s << (n ? -1.0f : 1.0f) * (a.m_Base + static_cast<float>(f)) << " 0 0\n";
      }
    s << "anim " << i << " raw=" << i << "\n";
  }
  s << "tree " << Name << "\ngroup idle anims=0\n";
  return s.str();
}

class GraphFixture : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    QFAnim_Initialise();
    QFAnimBlender_Initialise();
    tQFGraphNode::m_fDisplayScale = 0.75f;
  }
  void TearDown() override {
    for (auto& p : m_Blocks) p->Release();
    m_Blocks.clear();
    for (void* p : m_Bytes) tXQMem::Release(p);
    m_Bytes.clear();
    TestAnim_Reset();
    PackageTest::TearDown();
  }

  // The astpack description of an animpack source (a failure when refused).
  static std::string Describe(const std::string& Source) {
    std::string Desc, Error;
    EXPECT_TRUE(AnimPack_Describe(Source, "fixture.anim", Desc, Error)) << Error;
    return Desc;
  }
  // Loads a description into the current group; the load's answer.
  bool LoadDescription(const std::string& Desc) {
    std::vector<uint8_t> Bytes;
    std::string Error;
    if (!AstPack_Build(Desc, Bytes, Error)) {
      ADD_FAILURE() << Error;
      return false;
    }
    return LoadBytes(Bytes);
  }
  // Loads a package's bytes into the current group; the load's answer.
  bool LoadBytes(const std::vector<uint8_t>& Bytes) {
    void* p = tXQMem::Claim(static_cast<int32_t>(Bytes.size()), XQMEM_NORMAL, __LINE__, "GraphFixture");
    std::memcpy(p, Bytes.data(), Bytes.size());
    m_Bytes.push_back(p);
    char Path[QFFILE_MEMPATH_LENGTH];
    QFFile_CreateMemPath(p, static_cast<int32_t>(Bytes.size()), Path);
    m_Blocks.push_back(std::make_unique<tQFAssetBlock>());
    return tQFAssetPool::Load(Path, m_Blocks.back().get(), true);
  }
  bool Load(const std::string& Source) { return LoadDescription(Describe(Source)); }
  // Replaces the first Old of the description with New (a failure when absent).
  static std::string Edit(std::string Desc, const std::string& Old, const std::string& New) {
    const size_t At = Desc.find(Old);
    EXPECT_NE(At, std::string::npos) << Old;
    if (At != std::string::npos) Desc.replace(At, Old.size(), New);
    return Desc;
  }

  template <class T>
  T* Get(const char* pName) {
    tQFAsset* p = tQFAssetPool::Find(pName, T::TypeID, false);
    if (p) p->DecRef();  // the blocks hold them
    return static_cast<T*>(p);
  }

  std::vector<std::unique_ptr<tQFAssetBlock>> m_Blocks;
  std::vector<void*> m_Bytes;
};

// A display frame of 100 nodes.
struct Frame100 {
  Frame100() { m_Frame.Initialise(100, -1); }
  tQFDisplayFrame m_Frame;
  tQFDisplayFrame* operator->() { return &m_Frame; }
  tQFDisplayFrame* get() { return &m_Frame; }
};

inline float NodeX(const tQFDisplayFrame& rFrame, int Node) { return rFrame.PRSData()[Node].m_Translation.X; }
