/*
 * Gives world tests a known starting state and takes apart what they leave behind. SetUp resets
 * the trigonometry, screen shape, camera, scene lights and portal buffers, while Node and
 * LoadPackage note each object they create. TearDown uses those notes, then searches the asset
 * pool for what the packages created. WorldChain instead owns its links and has to go while its
 * top node still exists.
 */
#include "WorldFixture.h"

#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "QFMaths/QFTrig.h"
#include "Support/TestSettings.h"
#include "XQMem/XQMem.h"

WorldTest::WorldTest() : m_Screen(GXEurgb60Hz480IntDf) {}

void WorldTest::SetUp() {
  PackageTest::SetUp();
  QFTrig_Initialise();
  TestSettings_SetWideScreen(false);
  PlaceCamera(qfvector(0.0f, 0.0f, 0.0f), qfvector(0.0f, 1.0f, 0.0f));
  tQFLight::ClearLights();
  tQFWorldAPI_BBXPortal::ReleaseSharedBuffers();
}

void WorldTest::TearDown() {
  // Nodes go before the recording objects they point to, and both go before the package blocks.
  for (tQFWorldNode_List* p : m_Nodes) QFDelete(p);
  m_Nodes.clear();
  for (RecordingObject* p : m_Objects) delete p;
  m_Objects.clear();
  for (tQFAssetBlock* p : m_Blocks) {
    p->Release();
    QFDelete(p);
  }
  m_Blocks.clear();
  // Containers first (they hold references on their objects), then the rest.
  for (uint32_t Type : {tQFWorldNode_List::TypeID, tQFWorldAPI_BoundingBox::TypeID,
                        tQFWorldAPI_BoundingSphere::TypeID, tQFWorldAPI_BBXPortal::TypeID, tQFLight::TypeID}) {
    // Each round deletes one asset and starts a fresh iterator, so no iterator is advanced after a
    // deletion has changed the pool. The loop ends when a full walk finds none of this type.
    for (;;) {
      tQFAssetIteratorBase Assets(tQFAssetPool::GetRoot(), true);
      tQFAsset* pFound = nullptr;
      while (tQFAsset* p = Assets.GetNext())
        if (p->GetTypeID() == Type) {
          pFound = p;
          break;
        }
      if (!pFound) break;
      QFDelete(pFound);
    }
  }
  tQFLight::ClearLights();
  tQFWorldAPI_BBXPortal::ReleaseSharedBuffers();
  PackageTest::TearDown();
}

void WorldTest::PlaceCamera(const qfvector& Location, const qfvector& Target, const qfvector& Up) {
  QFCamera_Initialise(&m_Camera);
  m_Camera.Location = Location;
  m_Camera.Target = Target;
  m_Camera.Up = Up;
  QFCamera_SetCurrent(nullptr, &m_Camera);
}

bool WorldTest::LoadPackage(const std::string& Description) {
  tQFAssetBlock* pBlock = new (XQMEM_NORMAL, __LINE__, "WorldTest") tQFAssetBlock();
  // Noted before the load, so a block whose load fails is still released in TearDown.
  m_Blocks.push_back(pBlock);
  return tQFAssetPool::Load(MemoryPath(TestPackage(Description)).c_str(), pBlock, true);
}

tQFWorldNode_List* WorldTest::Node(const std::string& Name, uint32_t Flags, tQFCullResult Answer) {
  tQFWorldNode_List* pNode = new (XQMEM_NORMAL, __LINE__, "WorldTest") tQFWorldNode_List(Name.c_str());
  m_Nodes.push_back(pNode);
  m_Objects.push_back(new RecordingObject(m_Log, Name, Answer));
  pNode->SetQFWorldProcessAPI(m_Objects.back(), true);
  pNode->SetFlags(Flags);
  return pNode;
}

std::string WorldTest_ContainerLines(uint32_t Flags, const msmatrix& Matrix, const std::string& ParentType,
                                     const std::string& Parent, const std::string& ObjectType,
                                     const std::string& Object) {
  std::string s = "  u32 " + std::to_string(Flags) + "\n  f32";
  for (int i = 0; i < 16; ++i) s += " " + std::to_string(Matrix[i]);
  s += "\n";
  s += ParentType.empty() ? "  u32 0\n" : "  id " + ParentType + "\n";
  s += "  str \"" + Parent + "\"\n";
  s += "  id " + ObjectType + "\n";
  s += "  str \"" + Object + "\"\n";
  return s;
}

msmatrix WorldTest_Move(float X, float Y, float Z) {
  msmatrix m = *QFMatrix_GetUnity();
  m[3] = X;
  m[7] = Y;
  m[11] = Z;
  return m;
}

WorldChain::WorldChain(tQFWorldNode_List* pTop, int32_t Links, uint32_t Flags) : m_pTop(pTop) {
  m_Links.reserve(static_cast<size_t>(Links));
  for (int32_t i = 0; i < Links; ++i) {
    // Taken before the push, because afterwards Bottom() would return the new link itself. For the
    // first link it is the top node.
    tQFWorldNode_List* pAbove = Bottom();
    m_Links.push_back(std::make_unique<tQFWorldNode_List>("link"));
    m_Links.back()->SetFlags(Flags);
    pAbove->AddChild(m_Links.back().get());
  }
}

WorldChain::~WorldChain() {
  // Only the first link hangs on a node outside the chain. Cutting it here keeps the top node from
  // pointing at links that m_Links is about to destroy.
  if (!m_Links.empty()) m_pTop->RemoveChild(m_Links.front().get());
}

void WorldChain::SetFlags(uint32_t Flags) {
  for (auto& rLink : m_Links) rLink->SetFlags(Flags);
}

void WorldChain::SetHeight(float Z) {
  for (auto& rLink : m_Links) rLink->GetLocator().SetPosition(0.0f, 0.0f, Z);
}
