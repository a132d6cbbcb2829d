/*
 * Connects one model to the scene: SetModel stores the model and its process interface,
 * CreateNodes makes nodes that call back into this wrapper, and IsVisible and Process pass those
 * calls on to the model. A placement goes to the model's matrix and to each node's locator alike.
 * RemoveFromScene undoes the connection and also runs from the destructor.
 */
#include "Render/RenderModel.h"

#include <cstdio>
#include <cstring>

#include "QFAsset/QFAssetPool.h"
#include "QFMaterial/QFMaterial.h"
#include "QFMaths/QFLocator.h"
#include "QFModel/QFModel.h"
#include "QFWorld/QFWorld.h"

int32_t tModel::m_UniqueID = 0;

tModel::tModel() : m_ID(m_UniqueID++) { m_Name[0] = '\0'; }

tModel::~tModel() {
  if (m_pPrev) m_pPrev->m_pNext = m_pNext;
  if (m_pNext) m_pNext->m_pPrev = m_pPrev;
  m_pPrev = m_pNext = nullptr;
  RemoveFromScene();
}

void tModel::SetName(const char* pName) { std::snprintf(m_Name, sizeof(m_Name), "%s", pName ? pName : ""); }

bool tModel::SetModel(tQFModel* pModel) {
  m_pModel = pModel;
  m_pAPI = pModel ? pModel->GetProcessAPI() : nullptr;
  // The node gets this wrapper rather than the model's own interface, so that its calls pass the
  // m_bVisible test first.
  if (m_pNode) m_pNode->SetQFWorldProcessAPI(this, false);
  return pModel != nullptr;
}

bool tModel::SetModel(const char* pInstanceName, const char* pAssetName, bool bReference) {
  // The lookup's reference is dropped at once: the asset group keeps the
  // model for the run, and only a reference made here is held (and released
  // by RemoveFromScene).
  tQFModel* pModel = tQFModel::Find(pAssetName);
  if (pModel) pModel->Release();
  if (pModel && bReference) {
    char RefName[NAME_LENGTH + 8];
    std::snprintf(RefName, sizeof(RefName), "%s_ref", pInstanceName);
    pModel = tQFAssetPool::Reference<tQFModel>(RefName, *pModel, 0);
    m_pBackModel = pModel;  // the reference this wrapper owns
  }
  SetName(pInstanceName);
  return SetModel(pModel);
}

tQFWorldNode_List* tModel::MakeNode(const char* pName, tQFWorldNode_Base* pParent, tQFLocator*& rpLoc) {
  tQFAssetGroup* pKeep = tQFAssetPool::GetCurrentGroup();
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  tQFWorldNode_List* pNode = tQFAssetPool::FindOrCreate<tQFWorldNode_List>(pName);
  tQFAssetPool::SetGroup(pKeep);
  if (!pNode) return nullptr;
  pNode->SetFlags(NODE_FLAGS);
  pNode->SetQFWorldProcessAPI(this, false);
  rpLoc = &pNode->GetLocator();
  rpLoc->SetMatrix(QFMatrix_GetUnity(), 0);
  // A node found under its name may already hang somewhere; it is then left under that parent and
  // not added a second time.
  if (pParent && !pNode->GetpParent()) static_cast<tQFWorldNode_List*>(pParent)->AddChildAtEnd(pNode);
  return pNode;
}

void tModel::CreateNodes(tQFWorldNode_Base* pParent, tQFWorldNode_Base* pShadowParent,
                         tQFWorldNode_Base* pReflectionParent) {
  char Name[NAME_LENGTH + 32];
  std::snprintf(Name, sizeof(Name), "%s_Node_%d", m_Name, m_ID);
  const size_t Length = std::strlen(Name);
  // Cutting the front keeps the id at the end, which tells wrappers of one name apart: a name of
  // 40 characters starts at its 11th.
  const char* pTail = Length > MAX_NODE_NAME ? Name + (Length - MAX_NODE_NAME) : Name;
  m_pNode = MakeNode(pTail, pParent, m_pLoc);
  if (pReflectionParent) {
    std::snprintf(Name, sizeof(Name), "%s_RefNode_%d", m_Name, m_ID);
    m_pReflectionNode = MakeNode(Name, pReflectionParent, m_pRefLoc);
  }
  if (pShadowParent) {
    std::snprintf(Name, sizeof(Name), "%s_ShadowNode_%d", m_Name, m_ID);
    m_pShadowNode = MakeNode(Name, pShadowParent, m_pShadowLoc);
  }
  // Gives the new locators the position kept in m_vLoc, which may have been set before the nodes
  // existed; without a model matrix nothing is passed on.
  SetPosition(m_vLoc);
}

msmatrix* tModel::GetMatrix() { return m_pModel ? m_pModel->GetMatrixStack() : nullptr; }

void tModel::SetPosition(const pvector& rPos) {
  m_vLoc = rPos;
  if (!GetMatrix()) return;
  msmatrix Matrix = *QFMatrix_GetUnity();
  QFMatrix_CreateIT(&Matrix, rPos.X, rPos.Y, rPos.Z);
  SetMatrix(Matrix);
}

// Leaves m_vLoc as it was, so with a model set, a later SetPosition or CreateNodes replaces this
// matrix with a plain translation.
void tModel::SetMatrix(const msmatrix& rMatrix) {
  if (msmatrix* pModelMatrix = GetMatrix()) *pModelMatrix = rMatrix;
  if (m_pLoc) m_pLoc->SetMatrix(&rMatrix, 0);
  if (m_pRefLoc) m_pRefLoc->SetMatrix(&rMatrix, 0);
  if (m_pShadowLoc) m_pShadowLoc->SetMatrix(&rMatrix, 0);
}

// Takes the node from its parent and clears its link to the wrapper before dropping the reference,
// because another holder may keep the node alive and it would otherwise call a destroyed wrapper.
void tModel::ReleaseNode(tQFWorldNode_List* pNode) {
  if (!pNode) return;
  if (tQFWorldNode_Base* pParent = pNode->GetpParent()) pParent->RemoveChild(pNode);
  pNode->SetQFWorldProcessAPI(nullptr, false);
  pNode->Release();
}

void tModel::RemoveModelFromScene() {
  // Only the "_ref" reference is owned; the plain model belongs to its group.
  m_pModel = nullptr;
  m_pAPI = nullptr;
}

void tModel::RemoveBackModelFromScene() {
  if (m_pBackModel) m_pBackModel->Release();
  m_pBackModel = nullptr;
}

// The model pointer goes first because it may be the very reference released next. The locators
// come from the nodes and are cleared with them. With the pointers null, a second call releases
// nothing.
void tModel::RemoveFromScene() {
  RemoveModelFromScene();
  RemoveBackModelFromScene();
  ReleaseNode(m_pNode);
  ReleaseNode(m_pReflectionNode);
  ReleaseNode(m_pShadowNode);
  m_pNode = m_pReflectionNode = m_pShadowNode = nullptr;
  m_pRefLoc = m_pShadowLoc = nullptr;
  if (m_pMaterial) m_pMaterial->Release();
  m_pMaterial = nullptr;
  m_pLoc = nullptr;
}

int32_t tModel::GetStackSize() { return m_pAPI ? m_pAPI->GetStackSize() : 0; }

msmatrix* tModel::GetStack() { return m_pAPI ? m_pAPI->GetStack() : nullptr; }

tQFCullResult tModel::IsVisible(tQFCullResult ParentResult, qfcamera* pCamera) {
  if (!m_pAPI || !m_bVisible) return QFCULL_CULLED;
  return m_pAPI->IsVisible(ParentResult, pCamera);
}

uint32_t tModel::Process(qfcamera* pCamera, tQFCullResult Result) {
  if (!m_pAPI || !m_bVisible) return 0;
  return m_pAPI->Process(pCamera, Result);
}

tQFAsset* tModel::GetAsset() { return m_pModel; }
