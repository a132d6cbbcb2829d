// The world: the tree of nodes that everything drawn in 3D hangs in.  A node
// is an asset; the container tQFWorldNode_List ('WLST') carries a locator, a
// world matrix kept up to date lazily, at most one object that it culls and
// draws (a tQFWorldProcessAPI), and three lists of children: those that take
// over its visibility, those that test their own, and hidden ones.  Three
// small assets stand in a tree as a container's object and decide visibility
// only: a box ('WBOX'), a sphere ('WSPH') and a box-shaped region seen from
// outside only through its portals ('WPTL').  Each type registers itself with
// the asset pool when the program starts.
//
//   tQFWorldNode_List* pRoot = tQFAssetPool::FindOrCreate<tQFWorldNode_List>("//Menulib/World");
//   tQFWorldAPI_BoundingBox* pBox = tQFAssetPool::FindOrCreate<tQFWorldAPI_BoundingBox>("//Menulib/WorldBBox");
//   pRoot->SetQFWorldProcessAPI(pBox, true);     // the node is culled through the box
//   pRoot->AddChildAtEnd(pNode);
//   tQFWorldNode_LightList* pLights = new (XQMEM_NORMAL, __LINE__, __FILE__) tQFWorldNode_LightList(pRoot);
//   pLights->Process(pCamera);                   // the lights first
//   pRoot->ProcessWorld(pCamera, false);         // then the tree, queued for drawing
//
// Trees are built and processed on the main thread.  A tree never has a
// loop: such links are refused.  Its walks keep their own stacks, so a tree
// of any depth is processed without recursion.
#pragma once

#include <cstdint>

#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetDebugList.h"
#include "QFAsset/QFFourCC.h"
#include "QFCull/QFCull.h"
#include "QFList/QFPrevNext.h"
#include "QFMaths/QFLocator.h"
#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFVector.h"
#include "QFWorld/QFWorldProcessAPI.h"
#include "QFAsset/QFPreview.h"

struct qfcamera;

// Lines of an asset's page in the asset browser, handed one by one.

// The shared stand-in for a container without an object: one identity
// matrix, always unscissored, nothing to draw.
class tNullNodeAPI : public tQFWorldProcessAPI {
 public:
  int32_t GetStackSize() override { return 1; }
  msmatrix* GetStack() override { return &m_Matrix; }
  bool GetPreBuiltStack() override { return false; }
  tQFCullResult IsVisible(tQFCullResult, qfcamera*) override { return QFCULL_UNSCISSORED; }
  uint32_t Process(qfcamera*, tQFCullResult) override { return 1; }

  static tNullNodeAPI& Get();

  msmatrix m_Matrix;
};

// A world node.
class tQFWorldNode_Base : public tQFAsset {
 public:
  // Node flags.
  enum : uint32_t {
    FLAG_INHERIT_MASK = 0x0F,   // the parent's results taken over without a test
    FLAG_INHERITS = 0x01,       // the bit that decides which list the node is in
    FLAG_LOCAL_SPACE = 0x10,    // world matrix under the parent's (clear: under the identity)
    FLAG_HIDDEN = 0x20,         // hidden by SetHidden
    FLAG_FILE_HIDDEN = 0x40,    // hidden by its file; SetHidden leaves it
    FLAG_LIGHT = 0x80,          // its object is processed by a light list
    FLAG_LOW_BITS = 0x1F,       // what SetFlags replaces
  };

  explicit tQFWorldNode_Base(const char* pName);
  ~tQFWorldNode_Base() override;

  // The root of a tree that the main thread processes every frame (the menu
  // framework's world): the development build reports a node attached
  // anywhere under it from another thread, since a pass may be walking the
  // lists it changes.  Null (the start): no tree is watched.  A watched
  // root that is destroyed stops being watched.
  static void SetMainThreadRoot(const tQFWorldNode_Base* pRoot);

  // --- Operations of every node ---
  virtual void Process(qfcamera* pCamera) = 0;
  virtual void AddChild(tQFWorldNode_Base* pChild) = 0;
  virtual void HideChild(tQFWorldNode_Base* pChild) = 0;
  virtual void RemoveChild(tQFWorldNode_Base* pChild) = 0;
  virtual void UnHideChild(tQFWorldNode_Base* pChild) = 0;
  virtual msmatrix* GetWorldMatrix() = 0;
  virtual tQFCullResult IsVisible(tQFCullResult ParentResult, qfcamera* pCamera) = 0;
  virtual tQFWorldNode_Base* GetFirst() = 0;
  virtual tQFWorldNode_Base* GetNext() = 0;
  // Marks the node (and a container's whole subtree) dirty.
  virtual void SetDirty() = 0;
  virtual tQFWorldProcessAPI* GetQFWorldProcessAPI() const { return nullptr; }
  // Sets or clears the hidden bit (5).
  virtual void SetHidden(bool Hidden);
  // ORs the value into the flags above bit 4 and replaces the low five bits.
  virtual void SetFlags(uint32_t Flags);

  // Reads the node header of a 'WLST' record and attaches the node to the
  // parent it names.
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  void EndAssetBrowser() override { m_Dirty = true; }

  tQFLocator& GetLocator() { return m_Locator; }
  // The low five bits of the node flags.
  uint32_t GetFlags() const { return m_Flags & FLAG_LOW_BITS; }
  // Every bit of the node flags.
  uint32_t GetAllFlags() const { return m_Flags; }
  tQFWorldNode_Base* GetpParent() const { return m_pParent; }
  bool GetHidden() const { return (m_Flags & (FLAG_HIDDEN | FLAG_FILE_HIDDEN)) != 0; }
  bool GetDirty() const { return m_Dirty; }
  void SetDirty(bool Dirty) { m_Dirty = Dirty; }
  uint32_t GetLastUpdate() const { return m_LastUpdate; }
  static uint32_t GetUpdateCounter() { return m_UpdateCounter; }
  void* GetAnonymousData() const { return m_AnonymousData; }
  uint32_t GetVisibilityInheritance() const { return m_Flags & FLAG_INHERIT_MASK; }
  tQFCullResult GetVisibility() const { return m_Visibility; }
  static bool IsShadowPass() { return m_RenderingShadows; }
  // Queues the drawing of the node and everything under it with the camera;
  // the node never takes over a parent's culled result.
  void ProcessWorld(qfcamera* pCamera, bool ShadowPass);

  // The link record that holds the node in its parent's list; null while
  // unattached.
  void* m_AnonymousData;
  uint32_t m_LastUpdate;
  tQFLocator m_Locator;
  bool m_Dirty;
  tQFWorldNode_Base* m_pParent;
  uint32_t m_Flags;
  tQFCullResult m_Visibility;

  static uint32_t m_UpdateCounter;
  static bool m_RenderingShadows;
};

// The container node.
class tQFWorldNode_List : public tQFWorldNode_Base {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("WLST");
  typedef tQFTypedDLList<tQFWorldNode_Base*> tLink;

  class tType : public tQFAsset::tType {
   public:
    tType();
    tQFAsset* DoCreate(const char* pName) override;
  };
  static tQFAsset::tType* GetAssetType();

  explicit tQFWorldNode_List(const char* pName);
  // Detaches its children, frees an owned world matrix and drops the
  // reference its load took on its object's asset.
  ~tQFWorldNode_List() override;
  tQFAsset::tType* GetType() const override { return GetAssetType(); }
  tQFWorldProcessAPI* GetProcessAPI() override { return m_ObjectToRender; }
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  int32_t DoGetSize() override { return static_cast<int32_t>(sizeof(*this)); }
  void Preview(float& rX, float& rY) override;
  // The preview's lines, in order.
  void PreviewLines(tPreviewLineFn pFn, void* pUser);
  // The asset browser's row "Display Tree", which opens the scene-graph
  // viewer (QFWorld/QFWorldTreeViewer.h) on this container; the viewer
  // answers RETTYPE_NONE, so the browser stays on its page.
  void DebugSelectAsset(tQFAssetDebugList& rList) override;
  static tQFAssetDebugList::RetType DisplayTree(void* pUserData);
  // Stamps the subtree's visibility into its nodes: a node without a result
  // takes its parent's, and a node hidden or culled gets the file-hidden bit
  // (6), which later passes honour; the others lose it.  Hidden children are
  // not visited, nor a child that is the node itself (reported).
  void PreserveInvisInfoForDebug(qfcamera* pCamera);

  // Attaches at the front (AddChild) or the end (AddChildAtEnd) of the list
  // the child's inheritance bits choose.  A node attached elsewhere and a
  // node that is this node or one of its ancestors are refused with a report.
  void AddChild(tQFWorldNode_Base* pChild) override { DoAddChild(pChild, false); }
  void AddChildAtEnd(tQFWorldNode_Base* pChild) { DoAddChild(pChild, true); }
  // A node that is not a child is ignored.
  void RemoveChild(tQFWorldNode_Base* pChild) override;
  void HideChild(tQFWorldNode_Base* pChild) override;
  void UnHideChild(tQFWorldNode_Base* pChild) override;
  void SetHidden(bool Hidden) override;
  // The object the node culls and draws (null: the shared null object); with
  // UpdateMatrixStack the node's world matrix is the object's first stack
  // matrix, otherwise one of the node's own.
  void SetQFWorldProcessAPI(tQFWorldProcessAPI* pObject, bool UpdateMatrixStack);
  tQFWorldProcessAPI* GetQFWorldProcessAPI() const override { return m_ObjectToRender; }
  // The node's matrix in the world, brought up to date.  A node in its
  // parent's space checks the run of such containers above it first, so a
  // pass over a run n deep in local space makes n²/2 checks.
  msmatrix* GetWorldMatrix() override;
  tQFCullResult IsVisible(tQFCullResult ParentResult, qfcamera* pCamera) override {
    return m_ObjectToRender->IsVisible(ParentResult, pCamera);
  }
  void Process(qfcamera* pCamera) override;
  using tQFWorldNode_Base::SetDirty;
  void SetDirty() override;
  // The children: inheriting, then independent, then hidden; null at the end.
  tQFWorldNode_Base* GetFirst() override;
  tQFWorldNode_Base* GetNext() override;

  // Calls pFn with each node from pRoot down (a node before its independent
  // children, then its inheriting ones; hidden ones never); a false answer
  // skips the node's children.
  typedef bool (*tEnumerateFn)(tQFWorldNode_Base* pNode, void* pUserData);
  static void EnumerateNodes(tEnumerateFn pFn, tQFWorldNode_Base* pRoot, void* pUserData);

  // Registration happens when the program starts; this does nothing.
  static void Initialise();

  // Lengths of the three lists.
  int32_t CountInheriting() const { return Count(m_InheritVisibilityChild); }
  int32_t CountIndependent() const { return Count(m_NOInheritVisibilityChild); }
  int32_t CountHidden() const { return Count(m_HiddenChild); }

  tQFWorldProcessAPI* m_ObjectToRender;
  tLink m_InheritVisibilityChild;
  tLink m_NOInheritVisibilityChild;
  tLink m_HiddenChild;
  uint8_t m_ListNo;
  uint8_t m_FlagsWNList;  // bit 0: the node owns its world matrix
  uint16_t m_Padding;
  tLink* m_pList[3];
  tLink* m_pLastItem;
  msmatrix* m_pWorldMatrix;
  // The asset whose reference the node's load took (null when none).
  tQFAsset* m_pObjectAsset;
  // The world matrix of a node whose object gives it none (the null object
  // or an object attached without its stack): each node keeps its own, so
  // nodes never share the result of another.
  msmatrix m_OwnWorldMatrix;

 private:
  enum : uint8_t { OWNS_WORLD_MATRIX = 0x01 };
  void DoAddChild(tQFWorldNode_Base* pChild, bool AtEnd);
  static int32_t Count(const tLink& rHead);
  // The world matrix of a node in its parent's space, given the parent's.
  msmatrix* UpdateUnderParent(const msmatrix* pParentMatrix);
  // The node's result: its parent's where it takes that over, else its
  // object's answer.
  tQFCullResult CullResult(qfcamera* pCamera);
};

// The lights of a tree, collected once and processed before the tree.
class tQFWorldNode_LightList {
 public:
  // Collects the containers under pRoot whose objects are light assets and
  // marks them as light nodes.
  explicit tQFWorldNode_LightList(tQFWorldNode_List* pRoot);
  ~tQFWorldNode_LightList();
  tQFWorldNode_LightList(const tQFWorldNode_LightList&) = delete;
  tQFWorldNode_LightList& operator=(const tQFWorldNode_LightList&) = delete;

  // Each light that is not culled is processed with its result.
  void Process(qfcamera* pCamera);
  int32_t GetCount() const;

  typedef tQFTypedDLList<tQFWorldNode_List*> tLink;
  tLink m_pPreProcess;  // fixed head of a ring
};

// What the cull volumes share: an asset that is its own world-process
// object, whose stack is one matrix of its own (the region's placement) and
// whose pass does nothing; each volume answers IsVisible its own way.
class tQFWorldCullVolume : public tQFAsset, public tQFWorldProcessAPI {
 public:
  explicit tQFWorldCullVolume(const char* pName) : tQFAsset(pName), m_Matrix(*QFMatrix_GetUnity()) {}
  tQFWorldProcessAPI* GetProcessAPI() override { return this; }
  int32_t GetStackSize() override { return 1; }
  msmatrix* GetStack() override { return &m_Matrix; }
  bool GetPreBuiltStack() override { return false; }
  uint32_t Process(qfcamera*, tQFCullResult) override { return 1; }
  tQFAsset* GetAsset() override { return this; }

  msmatrix m_Matrix;
};

// A cull volume: a box.
class tQFWorldAPI_BoundingBox : public tQFWorldCullVolume {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("WBOX");
  class tType : public tQFAsset::tType {
   public:
    tType();
    tQFAsset* DoCreate(const char* pName) override;
  };
  static tQFAsset::tType* GetAssetType();

  explicit tQFWorldAPI_BoundingBox(const char* pName);
  ~tQFWorldAPI_BoundingBox() override {}
  tQFAsset::tType* GetType() const override { return GetAssetType(); }
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  int32_t DoGetSize() override { return static_cast<int32_t>(sizeof(*this)); }

  tQFCullResult IsVisible(tQFCullResult ParentResult, qfcamera* pCamera) override;

  tQFCullBox* GetBoundBox() { return &m_Box; }
  static void Initialise();

  tQFCullBox m_Box;
  tQFCullResult m_Result;
};

// A cull volume: a sphere.
class tQFWorldAPI_BoundingSphere : public tQFWorldCullVolume {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("WSPH");
  class tType : public tQFAsset::tType {
   public:
    tType();
    tQFAsset* DoCreate(const char* pName) override;
  };
  static tQFAsset::tType* GetAssetType();

  explicit tQFWorldAPI_BoundingSphere(const char* pName);
  ~tQFWorldAPI_BoundingSphere() override {}
  tQFAsset::tType* GetType() const override { return GetAssetType(); }
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  int32_t DoGetSize() override { return static_cast<int32_t>(sizeof(*this)); }

  tQFCullResult IsVisible(tQFCullResult ParentResult, qfcamera* pCamera) override;

  static void Initialise();

  tQFCullSphere m_Sphere;
};

// A box-shaped region seen from outside only through the portal polygons
// that face the camera and cross the view.
class tQFWorldAPI_BBXPortal : public tQFWorldCullVolume {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("WPTL");
  class tType : public tQFAsset::tType {
   public:
    tType();
    tQFAsset* DoCreate(const char* pName) override;
  };
  static tQFAsset::tType* GetAssetType();

  // A point p is on the front side when Normal · p + D >= 0.
  struct tPlane {
    qfvector Normal;
    float D;
  };
  struct tPortal {
    uint32_t m_Visible;  // the camera was on the front side at the last test
    tPlane m_Plane;
    int32_t m_NumVertices;
    qfvector* m_pVertices;
  };

  explicit tQFWorldAPI_BBXPortal(const char* pName);
  // Releases the portal records and their corners.
  ~tQFWorldAPI_BBXPortal() override;
  tQFAsset::tType* GetType() const override { return GetAssetType(); }
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;

  tQFCullResult IsVisible(tQFCullResult ParentResult, qfcamera* pCamera) override;

  // Whether the world position lies in the box (bounds included); the
  // position in the region's own space is written to rLocal.
  bool CameraInBox(const qfvector& rPosition, qfvector& rLocal) const;
  static void ClipLine(qfvector& rNew, const qfvector& rA, const qfvector& rB, float Ratio);
  // Clips the polygon in place against the current frustum's planes but the
  // near one; false when nothing of it is left.  Output that would not fit
  // the buffers ends the clip with true.
  static bool ClipNGon(qfvector* pVertices, qfvector* pWorkArea, int32_t& rCount);

  static void Initialise();
  // Releases the shared buffers (for the end of a run).
  static void ReleaseSharedBuffers();

  tQFCullBox m_Box;
  int32_t m_NumPortals;
  tPortal* m_pPortals;

  static int32_t m_MaxPortalSize;
  static int32_t m_MaxNumPortals;
  static qfvector** m_WorldSpaceVerts;
  static qfvector* m_ClipNGonWorkArea;

 private:
  void ReleasePortals();
};
