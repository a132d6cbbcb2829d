// The animation controller of a 3D control: the menu library's abstract
// interface, which the game implements and installs through a factory.
//
//   tMLControl3::SetAnimControllerFactory(MyCreateFn);          // once, at start-up
//   tMLAnimControlBase* pCtrl = tMLControl3::s_pAnimCtrlFactory();  // by each 3D control
//   if (!pCtrl->IsInitialised()) pCtrl->InitialiseAnimation(pAnim, pRootNode, true);
//   pCtrl->SetAnim(pAnim, pRootNode, true, 0.0f, tMLAnimControlBase::BLEND_CONTINUOUS_SMOOTH, 500, 30.0f, 4);
//   pCtrl->Animate(pWorldNode, TimeStepMS);                     // each frame
//   if (pCtrl->IsComplete()) ...;
//
// The release build's SetAnim also takes the group that the animation was
// drawn from and its animation count (before the speed), and the interface
// gains ClearBlendQueue and GetPlaybackPercentForLastChild.
#pragma once

#include <cstdint>

#include "QFDebug/QFDebug.h"
#include "QFMaths/QFQuat.h"
#include "QFMaths/QFVector.h"

class tQFAnim;
class tQFAnimGroup;
class tQFWorldNode_Base;
class tQFWorldNode_List;

class tMLAnimControlBase {
 public:
  // How a newly queued animation blends in over the old one.
  enum tBlendFlags : uint32_t {
    BLEND_CONTINUOUS = 0x1,  // old and new both play
    BLEND_PAUSE_NEW = 0x2,   // old plays, new held
    BLEND_PAUSE_OLD = 0x4,   // old held, new plays
    BLEND_PAUSE_BOTH = 0x8,  // both held
    BLEND_SMOOTH = 0x20,     // the weight eased in and out (with one of the above)
    BLEND_CONTINUOUS_SMOOTH = 0x21,
    BLEND_PAUSE_NEW_SMOOTH = 0x22,
    BLEND_PAUSE_OLD_SMOOTH = 0x24,
    BLEND_PAUSE_BOTH_SMOOTH = 0x28,
  };

  tMLAnimControlBase() {}
  virtual ~tMLAnimControlBase() {}
  tMLAnimControlBase(const tMLAnimControlBase&) = delete;
  tMLAnimControlBase& operator=(const tMLAnimControlBase&) = delete;

  // Lets go of the binding, so that InitialiseAnimation binds afresh.
  virtual void Release() = 0;
  // True once InitialiseAnimation bound the controller.
  virtual bool IsInitialised() = 0;
  // Binds the controller to the node tree under pRootNode for pAnim's
  // skeleton (IsContainer: the root's first child takes the whole animation).
  virtual void InitialiseAnimation(tQFAnim* pAnim, tQFWorldNode_Base* pRootNode, bool IsContainer) = 0;
  // Queues pAnim, blending from what plays (BlendDuration in milliseconds).
#if ORBIAN_RELEASE_BUILD
  virtual void SetAnim(tQFAnim* pAnim, tQFWorldNode_Base* pRootNode, bool IsContainer, float StartFrame,
                       tBlendFlags BlendType, int32_t BlendDuration, int32_t NumAnimsInGroup, tQFAnimGroup* pGroup,
                       float AnimSpeed, uint32_t AnimMode) = 0;
#else
  virtual void SetAnim(tQFAnim* pAnim, tQFWorldNode_Base* pRootNode, bool IsContainer, float StartFrame,
                       tBlendFlags BlendType, int32_t BlendDuration, float AnimSpeed, uint32_t AnimMode) = 0;
#endif
  // Returns the animated nodes to their rest pose.
  virtual void SetUnityAnimation(bool IsContainer) = 0;
  // Advances by the time step and poses the nodes.
  virtual void Animate(tQFWorldNode_List* pWorldNode, float fTimeStepMS) = 0;
  // Poses pAnim at the point a transition value (0 to 255) gives.
  virtual void SetTransitionFrame(tQFAnim* pAnim, uint8_t Transition) = 0;
  virtual void SetPosition(const qfvector& vLoc) = 0;
  virtual void SetRotation(const qfquat& qOrientation) = 0;
  virtual void SetVisible(bool Visible) = 0;
#if ORBIAN_RELEASE_BUILD
  // Empties the queue.
  virtual void ClearBlendQueue() = 0;
#endif
  // The queued animation has finished.
  virtual bool IsComplete() = 0;
  // The event that event track TrackIndex fired during the last Animate, or -1.
  virtual int32_t GetEventTriggered(int32_t TrackIndex) = 0;
  // pAnim is still queued or playing.
  virtual bool IsAnimInQueue(tQFAnim* pAnim) = 0;
#if ORBIAN_RELEASE_BUILD
  // How far the newest queued animation has played, 0 to 100.
  virtual float GetPlaybackPercentForLastChild() = 0;
#endif
};
