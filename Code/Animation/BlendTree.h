// The game's animation blend tree: a first-in-first-out blend node
// (tBlendFIFO) of up to eight animation leaves (tBlendAnim) that cross-fades
// each new leaf in over its blend time, advances every leaf's frame and drops
// the older leaves once a newer one has blended in.  Each frame the tree is
// flattened into a weighted list (tBlendNode::tAnimList) that builds one
// display frame, the frame's root motion and a heading.
//
//   tBlendFIFO Queue("BlendQueue", tBlendFIFO::tMode_Immediate);
//   tBlendAnim Leaf;
//   Leaf.SetAnim(pAnim, -1.0f, 0);                  // the animation's own rate
//   Queue.AddChild(&Leaf, 500, tMLAnimControlBase::BLEND_CONTINUOUS_SMOOTH);
//   Queue.Animate(StepMS);
//   tBlendNode::tAnimList List;
//   Queue.Flatten(1.0f, &List);
//   qfvector Motion;
//   qfquat Heading = List.BuildDF(&DisplayFrame, &Motion, false);
//
// The tree does not own its nodes: a FIFO's leaves belong to its user.  Main
// thread only.  The release build's leaf also keeps the group its animation
// was drawn from, and varies a looping animation among the group's members.
#pragma once

#include <cstdint>

#include "MenuLib/MLAnimControlBase.h"
#include "QFMaths/QFQuat.h"
#include "QFMaths/QFVector.h"

class tQFAnim;
class tQFAnimGroup;
class tQFDisplayFrame;
class tBlendAnim;

class tBlendNode {
 public:
  // The flattened tree: the leaves to build a frame from, in flattening
  // order (oldest first from a FIFO), each with its weight.
  class tAnimList {
   public:
    enum { MAX_ANIMS = 20 };

    tAnimList() { Reset(); }
    void Reset() { m_NumAnims = 0; }
    // Appends the leaf; a null leaf or a full list is reported and ignored.
    void Add(tBlendAnim* pAnim);
    int32_t GetNumAnims() const { return m_NumAnims; }
    tBlendAnim* GetAnim(int32_t Index) const { return m_pAnims[Index]; }
    // Builds pDF from the listed leaves by their weights, with the root
    // motion of the frame into pPositionDelta (when given); Rotate90 places
    // the frame at the origin turned by −90° about Z.  Returns the heading as
    // a rotation about Z.
    qfquat BuildDF(tQFDisplayFrame* pDF, qfvector* pPositionDelta, bool Rotate90);

   private:
    int32_t m_NumAnims;
    tBlendAnim* m_pAnims[MAX_ANIMS];
  };

  tBlendNode();
  virtual ~tBlendNode();
  tBlendNode(const tBlendNode&) = delete;
  tBlendNode& operator=(const tBlendNode&) = delete;

  // True only for a leaf (tBlendAnim).
  virtual bool IsAnimation() const;
  // Stores CurrentWeight (0 to 1) as the node's weight and appends its
  // leaves to pList.
  virtual void Flatten(float CurrentWeight, tAnimList* pList) = 0;
  virtual void Animate(float TimeStepMS) = 0;
  virtual void SetDirection(float Direction) = 0;

  // A paused node does not advance.
  void SetPause(bool Pause) { m_Pause = Pause ? 1u : 0u; }
  bool GetPause() const { return m_Pause != 0; }
  // The description for debug output: at most 31 characters are kept.
  void SetDescrip(const char* pDescrip);
  const char* GetDescrip() const { return m_Descrip; }
  float GetBlendWeight() const { return m_BlendWeight; }
  void SetBlendWeight(float Weight) { m_BlendWeight = Weight; }

 protected:
  enum { DESCRIP_BYTES = 32 };

  // Copies the object's Bytes bytes out as a raw image (pointers included).
  void SaveImage(void* pDest, int32_t Bytes) const;
  // Writes back every data member of the node from a raw image of an object
  // of the same class that Size and Save made (the virtual-table pointer
  // stays this object's own).
  void LoadImage(const void* pSrc, int32_t Bytes);

  // The node's first 32-bit word: the pause bit on top, 31 spare bits below
  // it (declared first: the compiler fills a word from its lowest bit).
  uint32_t m_Spare : 31;
  uint32_t m_Pause : 1;
  float m_BlendWeight;
  char m_Descrip[DESCRIP_BYTES];
};

// An inner node with up to eight children, oldest first, and a blend record
// per child.  Only used as the base of tBlendFIFO.
class tBlendFunc : public tBlendNode {
 public:
  enum { MAX_CHILDREN = 8 };

  // How far the child at the same index has blended in.
  class tBlend {
   public:
    tBlend() : m_Duration(1.0f), m_Type(tMLAnimControlBase::BLEND_CONTINUOUS_SMOOTH), m_Time(1.0f), m_Value(1.0f) {}
    tBlend(float Duration, uint32_t Type, float Time, float Value)
        : m_Duration(Duration), m_Type(Type), m_Time(Time), m_Value(Value) {}
    float m_Duration;  // milliseconds
    uint32_t m_Type;   // tMLAnimControlBase::tBlendFlags
    float m_Time;      // milliseconds blended so far
    float m_Value;     // progress, 0 to 1
  };

  tBlendFunc();
  ~tBlendFunc() override;

  // Flattens each child with its share of the children's weights.
  void Flatten(float CurrentWeight, tAnimList* pList) override;
  void Animate(float TimeStepMS) override;
  void SetDirection(float Direction) override;
  // Animates every child with the step, in order.
  virtual void AnimateChildren(float TimeStepMS);
  // Appends a child (a ninth is reported and never appended).  The blend time
  // and type are kept by tBlendFIFO, which sets the child's record first.
  virtual void AddChild(tBlendNode* pNode, int32_t BlendTimeMS, uint32_t BlendType);
  // The object's bytes as a raw image (pointers included); Load writes the
  // data members back from such an image.  Nothing calls them.
  virtual int32_t Size();
  virtual void Save(void* pDest);
  virtual void Load(const void* pSrc);

  // Closes the gap the child leaves, moving the later children and their
  // blend records down; nothing when it is not a child.
  void RemoveChild(tBlendNode* pNode);
  // Forgets every child (the children are not touched).
  void RemoveAll() { m_NumChildren = 0; }
  // The child's index, or -1.
  int32_t FindChild(const tBlendNode* pNode) const;
  // The child at Index, or null outside 0 … GetNumChildren() − 1.
  tBlendNode* GetChild(int32_t Index) const;
  int32_t GetNumChildren() const { return m_NumChildren; }
  // The newest child, or null.
  tBlendNode* GetLastChild() const { return m_NumChildren > 0 ? m_pChildren[m_NumChildren - 1] : nullptr; }
  const tBlend& GetBlend(int32_t Index) const { return m_Blend[Index]; }

 protected:
  // Removes the children below Count, moving the later ones down.
  void RemoveOldest(int32_t Count);

  int32_t m_NumChildren;
  tBlendNode* m_pChildren[MAX_CHILDREN];
  tBlend m_Blend[MAX_CHILDREN];
};

// A first-in-first-out blend node: each new child blends in over the older
// ones, which are dropped once it has.  In queue mode a new child waits
// until the one before it is about to end.
class tBlendFIFO : public tBlendFunc {
 public:
  enum tMode : int32_t {
    tMode_Immediate = 0,  // a new child starts blending in at once
    tMode_Queue = 1,      // a new child starts blending as the one before it ends
  };

  tBlendFIFO(const char* pDescrip, tMode Mode);
  ~tBlendFIFO() override;

  // Steps every blend, drops the children that a newer one has replaced,
  // weighs and pauses the rest and animates them.
  void Animate(float TimeStepMS) override;
  // Appends the child with a fresh blend of BlendTimeMS (a negative time
  // counts as 0) in the style BlendType; with eight children the oldest is
  // dropped first.
  void AddChild(tBlendNode* pNode, int32_t BlendTimeMS, uint32_t BlendType) override;
  int32_t Size() override;
  void Save(void* pDest) override;
  void Load(const void* pSrc) override;

  tMode GetMode() const { return m_Mode; }

 private:
  // The blend's time grows by the step (half the step on its first step).
  static void AdvanceBlend(tBlend& rBlend, float TimeStepMS);
  // The steps of the children in queue mode.
  void QueueSteps(float TimeStepMS, float* pSteps);
  // Drops the children that a newer one has fully replaced.
  void Retire();
  // The children's weights and pause bits from their blends.
  void Weigh();

  tMode m_Mode;
};

// A leaf that plays one animation.
class tBlendAnim : public tBlendNode {
 public:
  // Play modes (see tQFAnim::NextFrame).
  enum : uint32_t {
    MODE_HOLD = 0x1,
    MODE_ONCE = 0x2,
    MODE_LOOP = 0x4,
    MODE_FINISHED = 0x100,
  };

  tBlendAnim();
  ~tBlendAnim() override;

  bool IsAnimation() const override;
  // Stores the weight and appends the leaf to pList.
  void Flatten(float CurrentWeight, tAnimList* pList) override;
  // Steps the frame by the animation's speed, showing each event frame it
  // crosses once.  Nothing without an animation or while paused.
  void Animate(float TimeStepMS) override;
  // Stores the heading brought into −π … π (an infinite or undefined angle
  // counts as 0).
  void SetDirection(float Direction) override;
  virtual int32_t Size();
  virtual void Save(void* pDest);
  virtual void Load(const void* pSrc);

  // Frame 0, speed 0, mode loop, no animation, at the origin, heading 0.
  void Reset();
  // Plays pAnim from frame 0: AnimSpeed frames per second (−1: the
  // animation's own rate), weight 1, looping or once by the animation's
  // flag; the mode argument is not used and the pause bit is kept.  The
  // release build also keeps the group the animation was drawn from.
#if ORBIAN_RELEASE_BUILD
  void SetAnim(tQFAnim* pAnim, float AnimSpeed, uint32_t Mode, int32_t NumAnimsInGroup, tQFAnimGroup* pGroup);
#else
  void SetAnim(tQFAnim* pAnim, float AnimSpeed, uint32_t Mode);
#endif
  // The last frame becomes the current one and the current one Frame.
  void SetFrame(float Frame);
  // The mode shows that a play-once animation has ended.
  bool IsComplete() const { return (m_AnimMode & MODE_FINISHED) != 0; }
  // Milliseconds to the last frame; the largest float at a speed of 0 or below.
  float TimeRemainingMS() const;
  // Locator (x, y, z, heading) of the animation at Frame; unchanged without
  // an animation.
  void GetLocator(float Frame, qfvector& rLocator, bool Flip) const;
  // Places the animation so that its root locator sits at ActorLoc, turned
  // by AnimDirection; returns the resulting heading (0 without an animation
  // or locator track).
  float AlignCLoc(const qfvector& ActorLoc, float AnimDirection, bool Flip);

  tQFAnim* GetAnim() const { return m_pAnim; }
  float Frame() const { return m_Frame; }
  float LastFrame() const { return m_LastFrame; }
  float GetAnimSpeed() const { return m_AnimSpeed; }
  uint32_t GetAnimMode() const { return m_AnimMode; }
  const qfvector& GetAnimPosition() const { return m_AnimPosition; }
  float GetAnimRotation() const { return m_AnimRotation; }
  // The animation's frame count (0 without animation).
  int32_t NumFrames() const;
#if ORBIAN_RELEASE_BUILD
  int32_t GetNumAnimsInGroup() const { return m_NumAnimsInGroup; }
  tQFAnimGroup* GetAnimGroup() const { return m_pAnimGroup; }
#endif

 private:
#if ORBIAN_RELEASE_BUILD
  // Near the end of a loop, a random member of the group takes over.
  void VaryInGroup();
#endif
  // Shows each event frame that the last step crossed.
  void ShowEvents();

  tQFAnim* m_pAnim;  // not owned
  float m_Frame;
  float m_LastFrame;
  float m_AnimSpeed;  // frames per second
  uint32_t m_AnimMode;
  float m_AnimRotation;
  qfvector m_AnimPosition;  // W: a heading
#if ORBIAN_RELEASE_BUILD
  int32_t m_NumAnimsInGroup;
  tQFAnimGroup* m_pAnimGroup;  // not owned
#endif
};
