// The game's animation controller of the menus' 3D controls.  It binds the
// nodes of an animation's skeleton to a control's scene-graph children by
// name, queues up to eight animations in a blend FIFO that cross-fades each
// new one in, and each frame poses the children: node locators, skinned
// models' matrix stacks, instanced models' instance data, model alpha and
// visibility, and morph targets.
//
//   tAnimControl::Init();                           // once, at start-up: installs the factory
//   tMLAnimControlBase* pCtrl = tMLControl3::s_pAnimCtrlFactory();
//   pCtrl->SetAnim(pAnim, pRootNode, false, 0.0f, tMLAnimControlBase::BLEND_CONTINUOUS_SMOOTH, 500, 30.0f, 4);
//   pCtrl->Animate(pWorldNode, TimeStepMS);        // each frame
//   pCtrl->Release();                              // before binding other models
//   QFDelete(pCtrl);
//
// A controller is bound by its first SetAnim or InitialiseAnimation to one
// skeleton and one node tree until Release.  An operation on a controller
// that holds nothing bound does nothing, or answers as for an empty queue.
// Main thread only; animating a bound controller claims nothing.
#pragma once

#include <cstdint>

#include "Animation/BlendTree.h"
#include "MenuLib/MLAnimControlBase.h"
#include "QFAnim/QFDisplayFrame.h"
#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFQuat.h"
#include "QFMaths/QFVector.h"

class tQFAnimSkel;
class tQFModel;
class tQFWorldNode_Base;

class tAnimControl : public tMLAnimControlBase {
 public:
  enum { NUM_BLEND_ANIMS = 8 };

  // Installs CreateAnimControlFn as the menu library's controller factory.
  static void Init();
  // A controller claimed from heap 1 (the caller's current heap is kept), or
  // null when the claim fails.
  static tMLAnimControlBase* CreateAnimControlFn();

  tAnimControl();
  ~tAnimControl() override;

  void Release() override;
  bool IsInitialised() override { return m_Initialised; }
  void InitialiseAnimation(tQFAnim* pAnim, tQFWorldNode_Base* pRootNode, bool IsContainer) override;
#if ORBIAN_RELEASE_BUILD
  void SetAnim(tQFAnim* pAnim, tQFWorldNode_Base* pRootNode, bool IsContainer, float StartFrame, tBlendFlags BlendType,
               int32_t BlendDuration, int32_t NumAnimsInGroup, tQFAnimGroup* pGroup, float AnimSpeed,
               uint32_t AnimMode) override;
#else
  void SetAnim(tQFAnim* pAnim, tQFWorldNode_Base* pRootNode, bool IsContainer, float StartFrame, tBlendFlags BlendType,
               int32_t BlendDuration, float AnimSpeed, uint32_t AnimMode) override;
#endif
  void SetUnityAnimation(bool IsContainer) override;
  void Animate(tQFWorldNode_List* pWorldNode, float fTimeStepMS) override;
  void SetTransitionFrame(tQFAnim* pAnim, uint8_t Transition) override;
  void SetPosition(const qfvector& vLoc) override { m_vAnimPosition = vLoc; }
  void SetRotation(const qfquat& qOrientation) override { m_vAnimOrientation = qOrientation; }
  void SetVisible(bool Visible) override;
#if ORBIAN_RELEASE_BUILD
  void ClearBlendQueue() override;
#endif
  bool IsComplete() override;
  int32_t GetEventTriggered(int32_t TrackIndex) override;
  bool IsAnimInQueue(tQFAnim* pAnim) override;
#if ORBIAN_RELEASE_BUILD
  float GetPlaybackPercentForLastChild() override;
#endif

  // For tests and debug output.
  const tBlendFIFO* GetBlendQueue() const { return m_pBlendQueue; }
  int32_t GetFreeQueueIndex() const { return m_FreeQueueIndex; }
  int32_t GetUniqueID() const { return m_UniqueID; }
  float GetTransitionFrame() const { return m_TransitionFrame; }
  // The scene-graph node bound to animation node Node, or null.
  tQFWorldNode_Base* GetBoundNode(int32_t Node) const;
  const qfvector& GetAnimPosition() const { return m_vAnimPosition; }
  const qfquat& GetAnimOrientation() const { return m_vAnimOrientation; }

 private:
  // True when a display frame built from pAnim writes only the bound
  // matrices: its skeleton is no larger than the bound one, root by root.
  bool FitsBinding(const tQFAnim* pAnim) const;
  // Poses the bound nodes from the matrices of each root's group.
  void Update(msmatrix** ppStack);
  // One root of InitialiseAnimation: n is the root's first matrix.
  void BindRoot(int32_t Root, int32_t n, tQFWorldNode_Base* pRootNode);
  // Binds the animation node n to the child; true when it did.
  void BindNode(int32_t n, tQFWorldNode_Base* pChild);
  void UpdateSkinnedRoot(int32_t Root, msmatrix* pGroup);
  void UpdateNode(int32_t Node);
  void UpdateInstance(int32_t Node, tQFModel* pModel);
  void UpdateMorph(int32_t Node, tQFModel* pModel, bool bReport);
  // Claims the arrays for the node and root counts; false (with nothing
  // held) when a claim fails.
  bool ClaimArrays(int32_t NumNodes, int32_t NumRoots);
  // Frees the arrays and the FIFO that are still held.
  void FreeHeld();
  // The leaf m_FreeQueueIndex, played from StartFrame and queued.
  tBlendAnim* NextLeaf();
  void QueueLeaf(tBlendAnim* pLeaf, int32_t BlendDuration, uint32_t BlendType);
  // The newest leaf in the FIFO, or null.
  tBlendAnim* NewestLeaf() const;

  tQFDisplayFrame m_DisplayFrame;
  const tQFAnimSkel* m_pSkeleton;      // of the first animation given; not owned
  msmatrix* m_pMatrixStack;            // one per animation node
  msmatrix** m_ppSubAnimStack;         // per root: its first matrix, or null
  tQFModel** m_ppModel;                // per animation node: the bound node's model
  uint8_t* m_bIsSkin;                  // per root: 1 for a skinned root
  tQFWorldNode_Base** m_pModelNodeBase;  // per animation node: the bound node
  int32_t m_nModels;                   // animation nodes
  int32_t m_nSubAnims;                 // roots
  qfquat m_vAnimOrientation;
  qfvector m_vAnimPosition;
  bool m_Initialised;
  tBlendFIFO* m_pBlendQueue;  // owned
  tBlendAnim m_BlendAnim[NUM_BLEND_ANIMS];
  int32_t m_FreeQueueIndex;  // the next leaf to use
  bool m_IsContainer;
  int32_t m_UniqueID;
  tQFAnim* m_pTransitionAnim;  // not owned
  float m_TransitionFrame;

  static int32_t m_NextUniqueID;
};
