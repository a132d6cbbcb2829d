// A named wrapper around one engine model with world nodes of its own: the
// main node (and optionally a reflection and a shadow node) hang under the
// renderer's root nodes and draw the wrapped model through this wrapper's
// world-process interface.
//
//   tModel Piece;
//   Piece.SetModel("s_01_frame_010", "s_01_frame_01", true);   // a "%s_ref" reference of the asset
//   Piece.CreateNodes(pRender->GetRootNode(), pRender->GetShadowRootNode(), nullptr);
//   Piece.SetPosition(pvector(-20.0f, 60.0f, 0.0f));
//
// Every wrapper takes a unique id from tModel::m_UniqueID, so wrappers of one
// model name still get distinct node names ("<name>_Node_<id>").  The main
// node's name keeps only its last 30 characters (the asset layer keeps 31 of
// any name); the reflection and shadow node names are used whole.  A wrapper
// without a model, or hidden, answers QFCULL_CULLED and draws nothing.
#pragma once

#include <cstdint>

#include "QFMaths/QFMatrix.h"
#include "QFWorld/QFWorldProcessAPI.h"
#include "Util/ValueTypes.h"

class tQFLocator;
class tQFMaterial;
class tQFModel;
class tQFWorldNode_Base;
class tQFWorldNode_List;

class tModel : public tQFWorldProcessAPI {
 public:
  static constexpr int32_t NAME_LENGTH = 64;
  // The longest main node name kept (its tail).
  static constexpr int32_t MAX_NODE_NAME = 30;
  // The node flag of the wrapper's own nodes.
  static constexpr uint32_t NODE_FLAGS = 8;

  tModel();
  ~tModel() override;
  tModel(const tModel&) = delete;
  tModel& operator=(const tModel&) = delete;

  void SetName(const char* pName);
  const char* GetName() const { return m_Name; }
  // Keeps the model (null: none) and its process interface; true when not null.
  bool SetModel(tQFModel* pModel);
  // The model asset pAssetName; with bReference a new referencing asset
  // "<pInstanceName>_ref" of it is used instead.  The wrapper is named pInstanceName.
  bool SetModel(const char* pInstanceName, const char* pAssetName, bool bReference);
  void CreateNodes(tQFWorldNode_Base* pParent, tQFWorldNode_Base* pShadowParent, tQFWorldNode_Base* pReflectionParent);
  void SetPosition(const pvector& rPos);
  void SetMatrix(const msmatrix& rMatrix);
  // The wrapped model's placing matrix (null without one).
  msmatrix* GetMatrix();
  void SetVisible(bool bVisible) { m_bVisible = bVisible; }
  bool GetVisible() const { return m_bVisible; }
  tQFModel* GetModel() const { return m_pModel; }
  int32_t GetID() const { return m_ID; }
  tQFWorldNode_List* GetNode() const { return m_pNode; }
  tQFWorldNode_List* GetShadowNode() const { return m_pShadowNode; }
  tQFWorldNode_List* GetRefNode() const { return m_pReflectionNode; }
  tQFLocator* GetLocator() const { return m_pLoc; }
  tQFLocator* GetRefLocator() const { return m_pRefLoc; }
  tQFLocator* GetShadowLocator() const { return m_pShadowLoc; }
  tQFWorldProcessAPI* GetProcessAPI() { return this; }
  // Releases the models, the nodes (taken from their parents) and the material.
  void RemoveFromScene();
  void RemoveModelFromScene();
  void RemoveBackModelFromScene();
  static void ReleaseNode(tQFWorldNode_List* pNode);
  tModel* GetPrev() const { return m_pPrev; }
  tModel* GetNext() const { return m_pNext; }
  void SetPrev(tModel* pPrev) { m_pPrev = pPrev; }
  void SetNext(tModel* pNext) { m_pNext = pNext; }

  // The world-process interface.
  int32_t GetStackSize() override;
  msmatrix* GetStack() override;
  bool GetPreBuiltStack() override { return false; }
  tQFCullResult IsVisible(tQFCullResult ParentResult, qfcamera* pCamera) override;
  uint32_t Process(qfcamera* pCamera, tQFCullResult Result) override;
  uint32_t CallBack(uint32_t) override { return 0; }
  tQFAsset* GetAsset() override;

  // Counts every wrapper ever constructed; the next wrapper's id.
  static int32_t m_UniqueID;

 private:
  // Finds or makes the node pName, hangs it at the end of pParent's children.
  tQFWorldNode_List* MakeNode(const char* pName, tQFWorldNode_Base* pParent, tQFLocator*& rpLoc);

  char m_Name[NAME_LENGTH];
  pvector m_vLoc;
  bool m_bVisible = true;
  int32_t m_ID;
  tModel* m_pPrev = nullptr;
  tModel* m_pNext = nullptr;
  int32_t m_DeletionCountDown = 0;
  int32_t m_nIndices = 0;
  int32_t m_nVerts = 0;
  int32_t m_nMeshes = 0;
  tQFMaterial* m_pMaterial = nullptr;
  tQFModel* m_pModel = nullptr;
  tQFModel* m_pBackModel = nullptr;
  tQFWorldProcessAPI* m_pAPI = nullptr;
  tQFWorldNode_List* m_pShadowNode = nullptr;
  tQFWorldNode_List* m_pReflectionNode = nullptr;
  tQFWorldNode_List* m_pNode = nullptr;
  tQFLocator* m_pShadowLoc = nullptr;
  tQFLocator* m_pRefLoc = nullptr;
  tQFLocator* m_pLoc = nullptr;
};
