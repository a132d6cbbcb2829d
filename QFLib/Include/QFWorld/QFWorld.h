// The world: the tree of nodes that everything drawn in 3D hangs in.  A node
// is an asset; the container tQFWorldNode_List ('WLST') carries a locator, at
// most one object that it culls and draws (a tQFWorldProcessAPI), and its
// children.  Each type registers its asset type when the engine starts.
//
//   tQFWorldNode_List* pRoot = tQFAssetPool::FindOrCreate<tQFWorldNode_List>("//Menulib/World");
//   tQFWorldAPI_BoundingBox* pBox = tQFAssetPool::FindOrCreate<tQFWorldAPI_BoundingBox>("//Menulib/WorldBBox");
//   pRoot->SetQFWorldProcessAPI(pBox, true);     // the node is culled through the box
//   pRoot->AddChildAtEnd(pNode);
//   tQFWorldNode_LightList* pLights = new (XQMEM_NORMAL, __LINE__, __FILE__) tQFWorldNode_LightList(pRoot);
//   pLights->Process(pCamera);                   // the lights first
//   pRoot->ProcessWorld(pCamera, false);         // then the tree, queued for drawing
#pragma once

#include <cstdint>

#include "QFAsset/QFAsset.h"
#include "QFAsset/QFFourCC.h"
#include "QFMaths/QFLocator.h"
#include "QFMaths/QFMatrix.h"

struct qfcamera;

// An object a container culls and draws (models, emitters, lights, cull
// volumes).
class tQFWorldProcessAPI {
 public:
  virtual ~tQFWorldProcessAPI() {}
  // The object's matrix stack; its first matrix places the object in the world.
  virtual msmatrix* GetStack() = 0;
  // The asset that carries the object (null here).
  virtual tQFAsset* GetAsset() { return nullptr; }
};

// A world node.
class tQFWorldNode_Base : public tQFAsset {
 public:
  explicit tQFWorldNode_Base(const char* pName);
  ~tQFWorldNode_Base() override;

  tQFLocator& GetLocator() { return m_Locator; }
  // The low five bits of the node flags.
  uint32_t GetFlags() const { return m_Flags & 0x1F; }
  // ORs the value into the flags above bit 4 and replaces the low five bits.
  virtual void SetFlags(uint32_t Flags);
  tQFWorldNode_Base* GetpParent() const { return m_pParent; }
  // Marks the node (and a container's subtree) for re-evaluation.
  virtual void SetDirty() { m_Dirty = true; }
  bool GetDirty() const { return m_Dirty; }
  // Hides or shows the node and its subtree.
  virtual void SetHidden(bool Hidden);
  // Queues the drawing of the node and everything under it with the camera.
  void ProcessWorld(qfcamera* pCamera, bool ShadowPass);
  virtual void Process(qfcamera* pCamera);

  tQFLocator m_Locator;
  bool m_Dirty;
  tQFWorldNode_Base* m_pParent;
  uint32_t m_Flags;
  // The next child of the same parent (the parent's list of children).
  tQFWorldNode_Base* m_pNextSibling;
};

// The container node.
class tQFWorldNode_List : public tQFWorldNode_Base {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("WLST");

  class tType : public tQFAsset::tType {
   public:
    tType();
    tQFAsset* DoCreate(const char* pName) override;
  };
  static tType m_Type;

  explicit tQFWorldNode_List(const char* pName);
  // Detaches its children.
  ~tQFWorldNode_List() override;
  tQFAsset::tType* GetType() const override { return &m_Type; }
  tQFWorldProcessAPI* GetProcessAPI() override { return m_pObjectToRender; }

  // Attaches at the front (AddChild) or the end (AddChildAtEnd) of the
  // children; a node attached elsewhere is refused.
  void AddChild(tQFWorldNode_Base* pChild);
  void AddChildAtEnd(tQFWorldNode_Base* pChild);
  // A node that is not a child is ignored.
  void RemoveChild(tQFWorldNode_Base* pChild);
  // The children in order: GetFirst, then GetNext until null.
  tQFWorldNode_Base* GetFirst();
  tQFWorldNode_Base* GetNext();
  // The object the node culls and draws; with UpdateMatrixStack the node's
  // world matrix is the object's first stack matrix.
  void SetQFWorldProcessAPI(tQFWorldProcessAPI* pObject, bool UpdateMatrixStack);
  tQFWorldProcessAPI* GetQFWorldProcessAPI() const { return m_pObjectToRender; }
  // The node and its subtree.
  void SetDirty() override;
  // The node's matrix in the world.
  msmatrix* GetWorldMatrix();

  // Registers the type (it registers itself when the program starts).
  static void Initialise();

  tQFWorldProcessAPI* m_pObjectToRender;
  tQFWorldNode_Base* m_pFirstChild;
  tQFWorldNode_Base* m_pLastItem;
};

// The lights of a tree, processed once before the tree.
class tQFWorldNode_LightList {
 public:
  // Collects the light nodes under pRoot.
  explicit tQFWorldNode_LightList(tQFWorldNode_List* pRoot);
  ~tQFWorldNode_LightList();
  tQFWorldNode_LightList(const tQFWorldNode_LightList&) = delete;
  tQFWorldNode_LightList& operator=(const tQFWorldNode_LightList&) = delete;

  void Process(qfcamera* pCamera);

  tQFWorldNode_List* m_pRoot;
};

// A cull volume: a box that decides whether its container is drawn.
class tQFWorldAPI_BoundingBox : public tQFAsset, public tQFWorldProcessAPI {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("WBOX");

  class tType : public tQFAsset::tType {
   public:
    tType();
    tQFAsset* DoCreate(const char* pName) override;
  };
  static tType m_Type;

  explicit tQFWorldAPI_BoundingBox(const char* pName);
  ~tQFWorldAPI_BoundingBox() override;
  tQFAsset::tType* GetType() const override { return &m_Type; }
  tQFWorldProcessAPI* GetProcessAPI() override { return this; }
  msmatrix* GetStack() override { return &m_Matrix; }
  tQFAsset* GetAsset() override { return this; }

  static void Initialise();

  msmatrix m_Matrix;
};

class tQFWorldAPI_BBXPortal {
 public:
  static void Initialise();
};
class tQFWorldAPI_BoundingSphere {
 public:
  static void Initialise();
};
