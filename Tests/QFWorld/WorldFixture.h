// World trees for tests: objects that record what a pass asks of them, the
// default camera made current (at the origin looking along +y, z up, near
// plane 32, far 80,000), packages written by astpack, and the world assets a
// test leaves behind destroyed at its end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetPool.h"
#include "QFCamera/QFCamera.h"
#include "QFLight/QFLight.h"
#include "QFWorld/QFWorld.h"
#include "Support/TestPackages.h"
#include "Support/TestScreen.h"

// An object that answers a fixed cull result and logs "vis NAME PARENT" and
// "proc NAME RESULT".
class RecordingObject : public tQFWorldProcessAPI {
 public:
  RecordingObject(std::vector<std::string>& rLog, const std::string& Name, tQFCullResult Answer)
      : m_rLog(rLog), m_Name(Name), m_Answer(Answer) {
    m_Matrix = *QFMatrix_GetUnity();
  }
  int32_t GetStackSize() override { return 1; }
  msmatrix* GetStack() override { return &m_Matrix; }
  bool GetPreBuiltStack() override { return false; }
  tQFCullResult IsVisible(tQFCullResult Parent, qfcamera*) override {
    m_rLog.push_back("vis " + m_Name + " " + std::to_string(Parent));
    return m_Answer;
  }
  uint32_t Process(qfcamera*, tQFCullResult Result) override {
    m_rLog.push_back("proc " + m_Name + " " + std::to_string(Result));
    return 1;
  }

  std::vector<std::string>& m_rLog;
  std::string m_Name;
  tQFCullResult m_Answer;
  msmatrix m_Matrix;
};

class WorldTest : public PackageTest {
 protected:
  WorldTest();
  void SetUp() override;
  void TearDown() override;

  // Makes the default camera current, moved to Location looking at Target.
  void PlaceCamera(const qfvector& Location, const qfvector& Target, const qfvector& Up = qfvector(0.0f, 0.0f, 1.0f));
  // Loads a package from a description into a block kept until the end of
  // the test; false when the load fails.
  bool LoadPackage(const std::string& Description);
  // The loaded asset of that name and type, without a reference.
  template <class T>
  T* Get(const char* pName) {
    T* p = tQFAssetPool::Find<T>(pName);
    if (p) p->DecRef();
    return p;
  }
  // A container with a recording object.
  tQFWorldNode_List* Node(const std::string& Name, uint32_t Flags, tQFCullResult Answer);

  std::vector<std::string> m_Log;
  qfcamera m_Camera;
  ScopedTestScreen m_Screen;

 private:
  std::vector<tQFAssetBlock*> m_Blocks;
  std::vector<tQFWorldNode_List*> m_Nodes;
  std::vector<RecordingObject*> m_Objects;
};

// The words of a 'WLST' record: flags, the 16 floats, the parent and the
// object.
std::string WorldTest_ContainerLines(uint32_t Flags, const msmatrix& Matrix, const std::string& ParentType,
                                     const std::string& Parent, const std::string& ObjectType,
                                     const std::string& Object);
// A matrix that moves by (X, Y, Z): floats 3, 7 and 11.
msmatrix WorldTest_Move(float X, float Y, float Z);

// A chain of containers hung under a top node, each the only child of the
// one above, far deeper than a recursive walk could go on the main thread's
// stack.  The links live on the host's heap (that many containers outgrow
// the console's arenas); the chain leaves the top node when it goes.
class WorldChain {
 public:
  WorldChain(tQFWorldNode_List* pTop, int32_t Links, uint32_t Flags);
  ~WorldChain();
  WorldChain(const WorldChain&) = delete;
  WorldChain& operator=(const WorldChain&) = delete;

  tQFWorldNode_List* Bottom() const { return m_Links.empty() ? m_pTop : m_Links.back().get(); }
  // Sets every link's low flag bits (each stays in the list it is in).
  void SetFlags(uint32_t Flags);
  // Places every link at height Z in its own space.
  void SetHeight(float Z);

 private:
  tQFWorldNode_List* m_pTop;
  std::vector<std::unique_ptr<tQFWorldNode_List>> m_Links;
};
