// The game's animation controller of the menus' 3D controls.
#include "Animation/AnimControl.h"

#include <cstring>
#include <strings.h>

#include "Animation/AnimUtil.h"
#include "MenuLib/MLControl3.h"
#include "QFAnim/QFAnim.h"
#include "QFAnim/QFAnimTree.h"
#include "QFDebug/QFDebug.h"
#include "QFModel/QFModel.h"
#include "QFWorld/QFWorld.h"
#include "XQMem/XQMem.h"

namespace {
// The controller itself: Normal memory, 16-byte aligned, from heap 1.
constexpr int32_t CONTROLLER_CLAIM = XQMEM_NORMAL | XQMem_Align(16);
constexpr int32_t CONTROLLER_HEAP = 1;
// The arrays of pointers and flags: zeroed and 16-byte aligned; the matrices
// 16-byte aligned.
constexpr int32_t ARRAY_CLAIM = XQMEM_ZERO_FILL | XQMem_Align(16);
constexpr int32_t MATRIX_CLAIM = XQMem_Align(16);
static_assert(CONTROLLER_CLAIM == static_cast<int32_t>(0x80000400u));
static_assert(ARRAY_CLAIM == 0x100400 && MATRIX_CLAIM == 0x400);

// A skinned character's root node name ends in this (case ignored).
constexpr char SKIN_ROOT_SUFFIX[] = "_pelvis";
constexpr size_t SKIN_ROOT_SUFFIX_LENGTH = sizeof(SKIN_ROOT_SUFFIX) - 1;
// A child named like a node and then this is a reference of the node's model.
constexpr char REFERENCE_SUFFIX[] = "_ref";
constexpr size_t REFERENCE_SUFFIX_LENGTH = sizeof(REFERENCE_SUFFIX) - 1;

// The rest pose that SetUnityAnimation queues.
constexpr char UNITY_TREE[] = "//menu/items/items_anims";
constexpr char UNITY_GROUP[] = "world_node idle";
constexpr float UNITY_SPEED = 30.0f;
constexpr int32_t UNITY_BLEND_MS = 500;

constexpr uint8_t TRANSITION_SHOWN = 255;

// The model that the node draws, or null.
tQFModel* ModelOf(tQFWorldNode_Base* pNode) { return dynamic_cast<tQFModel*>(pNode->GetProcessAPI()); }

// A child named like the node, or like it followed by "_ref".
bool NamesNode(const char* pChildName, const char* pStripped) {
  size_t Length = std::strlen(pStripped);
  if (strncasecmp(pChildName, pStripped, Length) != 0) return false;
  const char* pRest = pChildName + Length;
  return *pRest == '\0' || strncasecmp(pRest, REFERENCE_SUFFIX, REFERENCE_SUFFIX_LENGTH) == 0;
}

// An instanced model's name: the start of the node's name, up to its end or
// a '_'.
bool NamesInstances(const char* pChildName, const char* pStripped) {
  size_t Length = std::strlen(pChildName);
  if (Length > std::strlen(pStripped) || strncasecmp(pChildName, pStripped, Length) != 0) return false;
  return pStripped[Length] == '\0' || pStripped[Length] == '_';
}

bool IsSkinRoot(const char* pName) {
  size_t Length = std::strlen(pName);
  return Length >= SKIN_ROOT_SUFFIX_LENGTH && strcasecmp(pName + Length - SKIN_ROOT_SUFFIX_LENGTH, SKIN_ROOT_SUFFIX) == 0;
}

template <typename T>
void ReleaseArray(T*& p) {
  if (p) tXQMem::Release(p);
  p = nullptr;
}

template <typename T>
T* ClaimArray(int32_t Count, int32_t Type) {
  int64_t Bytes = static_cast<int64_t>(Count) * static_cast<int64_t>(sizeof(T));
  if (Count <= 0 || Bytes > INT32_MAX) return nullptr;
  return static_cast<T*>(tXQMem::Claim(static_cast<int32_t>(Bytes), Type, __LINE__, __FILE__));
}
}  // namespace

int32_t tAnimControl::m_NextUniqueID = 0;

void tAnimControl::Init() { tMLControl3::SetAnimControllerFactory(CreateAnimControlFn); }

tMLAnimControlBase* tAnimControl::CreateAnimControlFn() {
  int32_t PreviousHeap = tXQMem::GetCurrentHeap();
  tXQMem::SetCurrentHeap(CONTROLLER_HEAP);
  tAnimControl* pControl = new (CONTROLLER_CLAIM, __LINE__, __FILE__) tAnimControl();
  tXQMem::SetCurrentHeap(PreviousHeap);
  return pControl;
}

tAnimControl::tAnimControl()
    : m_pSkeleton(nullptr),
      m_pMatrixStack(nullptr),
      m_ppSubAnimStack(nullptr),
      m_ppModel(nullptr),
      m_bIsSkin(nullptr),
      m_pModelNodeBase(nullptr),
      m_nModels(0),
      m_nSubAnims(0),
      m_vAnimOrientation{0.0f, 0.0f, 1.0f, 0.0f},
      m_vAnimPosition(0.0f, 0.0f, 0.0f, 0.0f),
      m_Initialised(false),
      m_pBlendQueue(nullptr),
      m_FreeQueueIndex(0),
      m_IsContainer(false),
      m_UniqueID(m_NextUniqueID++),
      m_pTransitionAnim(nullptr),
      m_TransitionFrame(0.0f) {}

// What the bindings claimed goes with the controller, released or not.
tAnimControl::~tAnimControl() { FreeHeld(); }

void tAnimControl::FreeHeld() {
  ReleaseArray(m_ppSubAnimStack);
  ReleaseArray(m_pMatrixStack);
  ReleaseArray(m_pModelNodeBase);
  ReleaseArray(m_ppModel);
  ReleaseArray(m_bIsSkin);
  QFDelete(m_pBlendQueue);
  m_pBlendQueue = nullptr;
  m_nModels = 0;
  m_nSubAnims = 0;
}

void tAnimControl::Release() {
  m_DisplayFrame.Release();
  if (m_pModelNodeBase)
    for (int32_t i = 0; i < m_nModels; ++i) m_pModelNodeBase[i] = nullptr;
  FreeHeld();
  // The still pose belonged to the released binding's skeleton.
  m_pTransitionAnim = nullptr;
  m_TransitionFrame = 0.0f;
  // Nothing is bound any more: the 3D control binds a released controller
  // again only when it answers that it is not initialised.
  m_Initialised = false;
}

bool tAnimControl::ClaimArrays(int32_t NumNodes, int32_t NumRoots) {
  m_pMatrixStack = ClaimArray<msmatrix>(NumNodes, MATRIX_CLAIM);
  m_ppSubAnimStack = ClaimArray<msmatrix*>(NumRoots, ARRAY_CLAIM);
  m_ppModel = ClaimArray<tQFModel*>(NumNodes, ARRAY_CLAIM);
  m_bIsSkin = ClaimArray<uint8_t>(NumRoots, ARRAY_CLAIM);
  m_pModelNodeBase = ClaimArray<tQFWorldNode_Base*>(NumNodes, ARRAY_CLAIM);
  if (!m_pMatrixStack || !m_ppSubAnimStack || !m_ppModel || !m_bIsSkin || !m_pModelNodeBase) return false;
  m_nModels = NumNodes;
  m_nSubAnims = NumRoots;
  return true;
}

void tAnimControl::InitialiseAnimation(tQFAnim* pAnim, tQFWorldNode_Base* pRootNode, bool IsContainer) {
  // Binding again lets go of what the last binding held.
  if (m_Initialised || m_pBlendQueue) Release();
  m_pBlendQueue = new (XQMEM_NORMAL, __LINE__, __FILE__) tBlendFIFO("BlendQueue", tBlendFIFO::tMode_Immediate);
  QFASSERT(m_pBlendQueue, "Failed to claim the animation controller's blend queue");
  if (!m_pBlendQueue) return;
  m_IsContainer = IsContainer;
  m_pSkeleton = pAnim ? pAnim->Skeleton() : nullptr;
  int32_t NumNodes = pAnim ? pAnim->NumNodes() : 0;
  int32_t NumRoots = pAnim ? pAnim->NumRoots() : 0;
  // An animation without a skeleton, nodes or roots binds nothing.
  if (m_pSkeleton && NumNodes > 0 && NumRoots > 0) {
    if (!ClaimArrays(NumNodes, NumRoots)) {
      QFFAILF("Failed to claim the animation arrays (%d nodes, %d roots)", static_cast<int>(NumNodes),
              static_cast<int>(NumRoots));
      FreeHeld();
      return;
    }
    int64_t n = 0;
    for (int32_t r = 0; r < m_nSubAnims; ++r) {
      BindRoot(r, static_cast<int32_t>(n < m_nModels ? n : m_nModels), pRootNode);
      int32_t Size = r < m_pSkeleton->NumRoots() ? m_pSkeleton->RootSize(r) : 0;
      if (Size > 0) n += Size;
    }
    m_DisplayFrame.Initialise(m_nModels, -1);
  }
  m_Initialised = true;
}

void tAnimControl::BindNode(int32_t n, tQFWorldNode_Base* pChild) {
  m_pModelNodeBase[n] = pChild;
  m_ppModel[n] = ModelOf(pChild);
  m_pMatrixStack[n] = *pChild->GetLocator().GetMatrix();
}

void tAnimControl::BindRoot(int32_t Root, int32_t n, tQFWorldNode_Base* pRootNode) {
  m_ppSubAnimStack[Root] = nullptr;
  m_bIsSkin[Root] = 0;
  bool bInSkeleton = Root < m_pSkeleton->NumRoots();
  int32_t Size = bInSkeleton ? m_pSkeleton->RootSize(Root) : 0;
  int32_t Offset = bInSkeleton ? m_pSkeleton->RootOffset(Root) : 0;
  // A root whose run of nodes leaves the animation's nodes is not bound and
  // gets no matrices.
  if (!bInSkeleton || Size <= 0 || Size > m_nModels - n || Size > m_nModels - Offset) {
    QFFAILF("Animation root %d (nodes %d to %d) lies outside the animation's %d nodes", static_cast<int>(Root),
            static_cast<int>(Offset), static_cast<int>(Offset + Size - 1), static_cast<int>(m_nModels));
    return;
  }
  m_ppSubAnimStack[Root] = &m_pMatrixStack[n];
  tQFWorldNode_List* pList = dynamic_cast<tQFWorldNode_List*>(pRootNode);
  if (m_IsContainer) {
    // The root node's first child takes the whole animation as entry 0.
    tQFWorldNode_Base* pChild = pList ? pList->GetFirst() : nullptr;
    if (pChild) {
      m_pModelNodeBase[0] = pChild;
      m_pMatrixStack[0] = *pChild->GetLocator().GetMatrix();
    }
    return;
  }
  const msnode* pNode = m_pSkeleton->RootNode(Root);
  const char* pName = pNode ? pNode->m_Name : "";
  m_bIsSkin[Root] = IsSkinRoot(pName) ? 1 : 0;
  char Stripped[ANIM_NODE_NAME_BYTES];
  tAnimUtil::GetNameNoPostFixes(Stripped, pName);
  if (pList) {
    for (tQFWorldNode_Base* pChild = pList->GetFirst(); pChild; pChild = pList->GetNext()) {
      if (!NamesNode(pChild->GetName(), Stripped)) continue;
      BindNode(n, pChild);
      return;
    }
    for (tQFWorldNode_Base* pChild = pList->GetFirst(); pChild; pChild = pList->GetNext()) {
      tQFModel* pModel = ModelOf(pChild);
      if (!pModel || !(pModel->GetModelFlags() & tQFModel::MODEL_INSTANCED)) continue;
      if (!NamesInstances(pChild->GetName(), Stripped)) continue;
      BindNode(n, pChild);
      // The picking colour counts the instances posed this frame.
      pModel->SetPickingCol(0);
      return;
    }
  }
  QFFAILF("5;Failed to find QFWorld node to match anim node \"%s\"", Stripped);
}

tBlendAnim* tAnimControl::NextLeaf() { return &m_BlendAnim[m_FreeQueueIndex]; }

void tAnimControl::QueueLeaf(tBlendAnim* pLeaf, int32_t BlendDuration, uint32_t BlendType) {
  m_pBlendQueue->AddChild(pLeaf, BlendDuration, BlendType);
  m_FreeQueueIndex = (m_FreeQueueIndex + 1) % NUM_BLEND_ANIMS;
}

#if ORBIAN_RELEASE_BUILD
void tAnimControl::SetAnim(tQFAnim* pAnim, tQFWorldNode_Base* pRootNode, bool IsContainer, float StartFrame,
                           tBlendFlags BlendType, int32_t BlendDuration, int32_t NumAnimsInGroup, tQFAnimGroup* pGroup,
                           float, uint32_t AnimMode) {
#else
void tAnimControl::SetAnim(tQFAnim* pAnim, tQFWorldNode_Base* pRootNode, bool IsContainer, float StartFrame,
                           tBlendFlags BlendType, int32_t BlendDuration, float, uint32_t AnimMode) {
#endif
  if (!m_Initialised) InitialiseAnimation(pAnim, pRootNode, IsContainer);
  if (!m_pBlendQueue) return;
  if (m_FreeQueueIndex >= NUM_BLEND_ANIMS || IsAnimInQueue(pAnim)) return;
  // AnimSpeed × (rate / AnimSpeed): the animation's own rate whatever speed
  // is asked for, 0 included.
  float Speed = pAnim ? pAnim->Fps() : 0.0f;
  tBlendAnim* pLeaf = NextLeaf();
#if ORBIAN_RELEASE_BUILD
  pLeaf->SetAnim(pAnim, Speed, AnimMode, NumAnimsInGroup, pGroup);
#else
  pLeaf->SetAnim(pAnim, Speed, AnimMode);
#endif
  pLeaf->SetFrame(StartFrame);
  QueueLeaf(pLeaf, BlendDuration, BlendType);
}

void tAnimControl::SetUnityAnimation(bool IsContainer) {
  if (!m_pBlendQueue) return;
  // Only a container has a rest pose to return to: a leaf without an
  // animation would stop at the blend node's assertion.
  if (!IsContainer) return;
  static bool s_bReportedNoTree = false;
  static bool s_bReportedNoGroup = false;
  tQFAnimTree* pTree = tQFAnimTree::Find(UNITY_TREE);
  if (!pTree) {
    QFASSERTF(s_bReportedNoTree, "Animation tree \"%s\" is missing: 3D containers have no rest pose", UNITY_TREE);
    s_bReportedNoTree = true;
    return;
  }
  tQFAnimGroup* pGroup = pTree->Get(UNITY_GROUP, true);
  tQFAnim* pAnim = (pGroup && pGroup->NumAnims() > 0) ? pGroup->GetAnim(0) : nullptr;
  // The lookup's reference: the package that loaded the tree keeps it.
  pTree->DecRef();
  if (!pAnim) {
    QFASSERTF(s_bReportedNoGroup, "AnimGroup - \"%s\" does not exist in \"%s\": 3D containers have no rest pose",
              UNITY_GROUP, UNITY_TREE);
    s_bReportedNoGroup = true;
    return;
  }
  if (m_FreeQueueIndex >= NUM_BLEND_ANIMS || IsAnimInQueue(pAnim)) return;
  tBlendAnim* pLeaf = NextLeaf();
#if ORBIAN_RELEASE_BUILD
  pLeaf->SetAnim(pAnim, UNITY_SPEED, tBlendAnim::MODE_ONCE, 0, nullptr);
#else
  pLeaf->SetAnim(pAnim, UNITY_SPEED, tBlendAnim::MODE_ONCE);
#endif
  QueueLeaf(pLeaf, UNITY_BLEND_MS, BLEND_CONTINUOUS_SMOOTH);
}

bool tAnimControl::FitsBinding(const tQFAnim* pAnim) const {
  const tQFAnimSkel* pSkel = pAnim ? pAnim->Skeleton() : nullptr;
  if (!pAnim || pSkel == m_pSkeleton) return true;
  bool bFits = pSkel && pAnim->NumNodes() <= m_nModels && pSkel->NumRoots() <= m_nSubAnims;
  for (int32_t r = 0; bFits && r < pSkel->NumRoots(); ++r)
    bFits = !m_ppSubAnimStack[r] || pSkel->RootSize(r) <= m_pSkeleton->RootSize(r);
  QFASSERTF(bFits, "Animation %d does not fit the skeleton the controller is bound to: not posed",
            static_cast<int>(pAnim->ID()));
  return bFits;
}

void tAnimControl::Animate(tQFWorldNode_List* pWorldNode, float fTimeStepMS) {
  if (!m_Initialised || !m_pBlendQueue) return;
  if (m_pBlendQueue->GetNumChildren() > 0) {
    m_pBlendQueue->Animate(fTimeStepMS);
    if (!m_pMatrixStack) return;  // nothing bound to pose
    tBlendNode::tAnimList List;
    m_pBlendQueue->Flatten(1.0f, &List);
    // A display frame built from a larger skeleton than the bound one would
    // write past the matrices.
    for (int32_t i = 0; i < List.GetNumAnims(); ++i)
      if (!FitsBinding(List.GetAnim(i)->GetAnim())) return;
    m_vAnimOrientation = List.BuildDF(&m_DisplayFrame, &m_vAnimPosition, false);
    m_DisplayFrame.SetPosition(m_vAnimPosition, m_vAnimOrientation);
  } else if (m_pTransitionAnim && m_pMatrixStack) {
    if (!FitsBinding(m_pTransitionAnim)) return;
    m_DisplayFrame.Build(m_pTransitionAnim, m_TransitionFrame, nullptr);
  } else {
    return;
  }
  bool bSkinned = m_bIsSkin[0] != 0 && m_ppSubAnimStack[0] && pWorldNode;
  const msmatrix* pWorld = bSkinned ? pWorldNode->GetWorldMatrix() : nullptr;
  if (pWorld) m_DisplayFrame.SetPosition(*pWorld);
  m_DisplayFrame.BuildMatrixStack(m_ppSubAnimStack, nullptr);
  if (pWorld) {
    // A skinned root is posed in the world node's space.
    msmatrix Inverse = *QFMatrix_GetUnity();
    QFMatrix_Invert(&Inverse, pWorld);
    msmatrix Pose = *m_ppSubAnimStack[0];
    QFMatrix_Multiply(m_ppSubAnimStack[0], &Inverse, &Pose);
  }
  if (!m_IsContainer) {
    Update(m_ppSubAnimStack);
  } else if (tQFWorldNode_Base* pNode = m_pModelNodeBase[0]) {
    pNode->GetLocator().SetMatrix(&m_pMatrixStack[0], 0);
    pNode->SetDirty();
  }
}

void tAnimControl::Update(msmatrix** ppStack) {
  if (!m_pSkeleton || !ppStack) return;
  for (int32_t r = 0; r < m_nSubAnims; ++r) {
    if (!ppStack[r]) continue;  // an unbound root
    if (m_bIsSkin[r]) {
      UpdateSkinnedRoot(r, ppStack[r]);
      continue;
    }
    int32_t First = m_pSkeleton->RootOffset(r);
    int32_t Size = m_pSkeleton->RootSize(r);
    for (int32_t i = First; i < First + Size; ++i)
      if (m_ppModel[i]) UpdateNode(i);
  }
}

void tAnimControl::UpdateSkinnedRoot(int32_t Root, msmatrix* pGroup) {
  int32_t h = m_pSkeleton->RootOffset(Root);
  tQFModel* pModel = m_ppModel[h];
  if (!pModel) return;
  // At most as many matrices as the model's stack holds.
  int32_t Count = m_pSkeleton->RootSize(Root);
  int32_t Room = pModel->GetMatrixStackSize();
  if (Count > Room) Count = Room;
  msmatrix* pStack = pModel->GetMatrixStack();
  if (pStack && Count > 0) tXQMem::Copy(pStack, pGroup, Count * static_cast<int32_t>(sizeof(msmatrix)));
  m_pModelNodeBase[h]->GetLocator().SetMatrix(pGroup, 0);
  UpdateMorph(h, pModel, false);
}

void tAnimControl::UpdateNode(int32_t Node) {
  tQFModel* pModel = m_ppModel[Node];
  tQFWorldNode_Base* pNode = m_pModelNodeBase[Node];
  uint8_t Alpha = m_DisplayFrame.Visibility(Node);
  pModel->SetAlpha(Alpha);
  if (Alpha == 0) {
    pNode->SetHidden(true);
  } else {
    pNode->SetHidden(false);
    // A model with room for no instance is posed as any other.
    if ((pModel->GetModelFlags() & tQFModel::MODEL_INSTANCED) && pModel->GetMaxInstances() > 0)
      UpdateInstance(Node, pModel);
    else
      pNode->GetLocator().SetMatrix(&m_pMatrixStack[Node], 0);
  }
  UpdateMorph(Node, pModel, true);
}

void tAnimControl::UpdateInstance(int32_t Node, tQFModel* pModel) {
  tQFWorldNode_Base* pNode = m_pModelNodeBase[Node];
  const msmatrix& rMatrix = m_pMatrixStack[Node];
  uint32_t MaxInstances = pModel->GetMaxInstances();
  uint32_t Slot = pModel->GetPickingCol() % MaxInstances;
  pNode->GetLocator().SetMatrix(QFMatrix_GetUnity(), 0);
  uint8_t Stream = pModel->GetInstancedStreams();
  if (Stream == tQFModel::INSTANCE_STREAM_MATRIX || Stream == tQFModel::INSTANCE_STREAM_TRANSLATION) {
    const float Translation[3] = {rMatrix.m[0][3], rMatrix.m[1][3], rMatrix.m[2][3]};
    const void* pSource = Stream == tQFModel::INSTANCE_STREAM_MATRIX ? static_cast<const void*>(&rMatrix)
                                                                       : static_cast<const void*>(Translation);
    int64_t Bytes = Stream == tQFModel::INSTANCE_STREAM_MATRIX ? sizeof(msmatrix) : sizeof(Translation);
    int64_t Stride = pModel->GetInstancedStride();
    unsigned char* pData = static_cast<unsigned char*>(pModel->GetInstancedData());
    // The data holds MaxInstances slots of Stride bytes: a slot is written
    // only when what its stream writes lies inside them.
    if (pData && Stride >= 0 && Slot * Stride + Bytes <= MaxInstances * Stride) {
      tXQMem::Copy(pData + Slot * Stride, pSource, static_cast<int32_t>(Bytes));
      pModel->SetUpdatedInstanceData();
    } else {
      QFFAILF("Instance %u of %s does not fit its instance data (stride %d)", static_cast<unsigned>(Slot),
              pNode->GetName(), static_cast<int>(Stride));
    }
  } else {
    pNode->GetLocator().SetMatrix(&rMatrix, 0);
  }
  pModel->SetPickingCol(Slot + 1);
}

void tAnimControl::UpdateMorph(int32_t Node, tQFModel* pModel, bool bReport) {
  if (!m_DisplayFrame.m_pMorph) return;
  const tQFDisplayFrame::tMorph& rMorph = m_DisplayFrame.m_pMorph[Node];
  if (rMorph.m_NumTargets == 0) return;
  int32_t ModelTargets = pModel->GetNumMorphTargets();
  bool bAgree = ModelTargets == rMorph.m_NumTargets;
  if (bReport)
    QFASSERTF(bAgree, "6;Num of Morph Targets do not match %s Model=%d Anim=%d", m_pModelNodeBase[Node]->GetName(),
              static_cast<int>(ModelTargets), static_cast<int>(rMorph.m_NumTargets));
  if (bAgree && rMorph.m_pWeights) pModel->Morph(rMorph.m_pWeights);
}

void tAnimControl::SetTransitionFrame(tQFAnim* pAnim, uint8_t Transition) {
  if (!m_pBlendQueue) return;
  m_pBlendQueue->RemoveAll();
  m_FreeQueueIndex = 0;
  m_pTransitionAnim = pAnim;
  int32_t NumFrames = pAnim ? pAnim->NumFrames() : 0;
  if (NumFrames <= 0) {
    m_TransitionFrame = 0.0f;
    return;
  }
  float Frame = static_cast<float>(NumFrames) * static_cast<float>(Transition) / static_cast<float>(TRANSITION_SHOWN);
  float Last = static_cast<float>(NumFrames - 1);
  m_TransitionFrame = Frame > Last ? Last : Frame;
}

void tAnimControl::SetVisible(bool Visible) {
  if (!m_pModelNodeBase) return;
  for (int32_t i = 0; i < m_nModels; ++i)
    if (m_pModelNodeBase[i]) m_pModelNodeBase[i]->SetHidden(!Visible);
}

tBlendAnim* tAnimControl::NewestLeaf() const {
  tBlendNode* pNewest = m_pBlendQueue ? m_pBlendQueue->GetLastChild() : nullptr;
  return (pNewest && pNewest->IsAnimation()) ? static_cast<tBlendAnim*>(pNewest) : nullptr;
}

bool tAnimControl::IsComplete() {
  if (!m_pBlendQueue || m_pBlendQueue->GetNumChildren() != 1) return false;
  tBlendAnim* pLeaf = NewestLeaf();
  return pLeaf && pLeaf->GetAnimMode() == tBlendAnim::MODE_FINISHED;
}

int32_t tAnimControl::GetEventTriggered(int32_t TrackIndex) {
  tBlendAnim* pLeaf = NewestLeaf();
  const tQFAnim* pAnim = pLeaf ? pLeaf->GetAnim() : nullptr;
  // The caller walks the tracks of its own animation, which need not be the
  // one the newest leaf plays.
  if (!pAnim || TrackIndex < 0 || TrackIndex >= pAnim->GetNumEventTracks()) return -1;
  const tQFAnimEventTrack* pTrack = pAnim->GetEventTrack(TrackIndex);
  return pTrack ? pTrack->GetEventIndex(pLeaf->LastFrame(), pLeaf->Frame()) : -1;
}

bool tAnimControl::IsAnimInQueue(tQFAnim* pAnim) {
  if (!m_Initialised || !m_pBlendQueue) return false;
  for (int32_t i = 0; i < m_pBlendQueue->GetNumChildren(); ++i) {
    const tBlendNode* pChild = m_pBlendQueue->GetChild(i);
    if (pChild->IsAnimation() && static_cast<const tBlendAnim*>(pChild)->GetAnim() == pAnim) return true;
  }
  return false;
}

tQFWorldNode_Base* tAnimControl::GetBoundNode(int32_t Node) const {
  return (m_pModelNodeBase && Node >= 0 && Node < m_nModels) ? m_pModelNodeBase[Node] : nullptr;
}

#if ORBIAN_RELEASE_BUILD
void tAnimControl::ClearBlendQueue() {
  if (!m_pBlendQueue) return;
  m_pBlendQueue->RemoveAll();
  m_FreeQueueIndex = 0;
}

float tAnimControl::GetPlaybackPercentForLastChild() {
  tBlendAnim* pLeaf = NewestLeaf();
  int32_t NumFrames = pLeaf ? pLeaf->NumFrames() : 0;
  return NumFrames > 0 ? 100.0f * pLeaf->Frame() / static_cast<float>(NumFrames) : 0.0f;
}
#endif
