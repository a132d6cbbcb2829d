// Control animations: key-frame animations that reshape a control's boxes
// and tint its colours over a normalised time of 0-255, and eased 2D-vector
// animations that glide a control's scroll offset, position or size to a
// target, kept in one list that the menu library advances once a frame.
//
//   tMLAnimTransition T;
//   T.Init();                                       // the control's own boxes go here
//   pStyle->GetHighlightAnim()->DoAnim(pCtrl, T, 128, 0);
//
//   tMLAnim2DVec* pScroll = tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_SCROLL, pCtrl, true);
//   pScroll->SetTarget(0.0f, 300.0f, 0.01f);        // eases there, then deletes itself
//
//   tMenuLib* pLib = tMenuLib::Get();
//   if (tMLAnimInstance* pList = pLib->GetAnimList()) pList->Advance(pLib->GetTimeStepMS());
//
// Key values are relative to the control's own box: a box's top-left is the
// base top-left plus the value (pixels when the key's pixel bit for that
// coordinate is set, else a fraction of the base size); its bottom-right is
// that new top-left plus the value in the same way.  A key made by Init
// therefore reproduces the base.  Everything here runs on the main thread.
#pragma once

#include <cstdint>

#include "QF2D/QF2DTypes.h"
#include "QFAsset/QFAsset.h"
#include "QFAsset/QFFourCC.h"
#include "QFList/QFPrevNext.h"

class tMLBaseControl;

// The geometry and colours of one control for one frame (or of one key).
class tMLAnimTransition {
 public:
  enum : int32_t { NUM_COORDS = 16, NUM_COLOUR_COMPONENTS = 8, COORDS_PER_BOX = 4 };
  struct tCombined {
    tQF2DBox m_Box;
    tQF2DBox m_ClipBox;
    tQF2DBox m_ChildBox;
    tQF2DBox m_ChildClipBox;
    uint32_t m_Modulate;
    uint32_t m_ChildModulate;
  };
  struct tValues {
    float m_Coords[NUM_COORDS];
    uint8_t m_ColourComponents[NUM_COLOUR_COMPONENTS];
  };
  // Two views of the same storage: the four boxes in order, each top-left X,
  // Y then bottom-right X, Y, then the two colours.
  union {
    tCombined m_Combined;
    tValues m_Values;
  };
  bool m_ClipChildren;
  bool m_ClipControl;

  tMLAnimTransition() : m_Combined(), m_ClipChildren(false), m_ClipControl(false) {}
  tMLAnimTransition(const tMLAnimTransition& rOther) : m_Combined(rOther.m_Combined) {
    m_ClipChildren = rOther.m_ClipChildren;
    m_ClipControl = rOther.m_ClipControl;
  }
  tMLAnimTransition& operator=(const tMLAnimTransition& rOther) {
    m_Combined = rOther.m_Combined;
    m_ClipChildren = rOther.m_ClipChildren;
    m_ClipControl = rOther.m_ClipControl;
    return *this;
  }
  // Every box (0, 0)-(1, 1), both colours 0xFFFFFFFF (the flags untouched).
  void Init();
};
static_assert(sizeof(tMLAnimTransition::tCombined) == sizeof(tMLAnimTransition::tValues),
              "the two views cover the same bytes");

// One key of a key-frame animation.
class tMLAnimKey : public tQFTypedPrevNext<tMLAnimKey> {
 public:
  // The Init transition, time 0, no pixel bits.
  tMLAnimKey();
  ~tMLAnimKey() override {}

  // The key that frames Time: with Before the last key at or before it, else
  // the first key after it; null (rOutput untouched) when there is none.
  // Otherwise rOutput holds rInput moved by that key for the parts asked,
  // and both colours modulated by the key's.
  tMLAnimKey* FindKey(int32_t Time, bool Before, tMLBaseControl* pCtrl, tMLAnimTransition& rInput,
                      tMLAnimTransition& rOutput, uint32_t Parts);
  // rTransition between rBefore (at the previous key's time, 0 without one)
  // and rAfter (at the next key's time, 255 without one) at Time.
  static void Interpolate(tMLAnimKey* pPrevKey, tMLAnimKey* pNextKey, int32_t Time, tMLAnimTransition& rBefore,
                          tMLAnimTransition& rAfter, tMLAnimTransition& rTransition, uint32_t Parts);

  tMLAnimTransition m_Transition;
  uint8_t m_Time;
  // Bit n set: coordinate n of the transition is in pixels.
  uint16_t m_Pixels;
};

// A key-frame animation of a control's boxes and colours, an asset of type
// 'MLAN' that styles refer to (holding one reference each).
class tMLAnim : public tQFAsset {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("MLAN");
  enum tPart : int32_t {
    ANIMPART_Box = 0,
    ANIMPART_ClipBox = 1,
    ANIMPART_Children = 2,
    ANIMPART_ClipChildren = 3,
    ANIMPART_NumParts = 4,
  };
  // No loop point.
  enum : uint8_t { NO_LOOP = 255 };

  // The type record 'MLAN' "MLAnim", registered with the pool when the
  // program starts; its factory makes an unregistered animation.
  class tType : public tQFAsset::tType {
   public:
    tType();
    tQFAsset* DoCreate(const char* pName) override;
  };

  // An animation without keys; Register inserts it into the current group.
  tMLAnim(const char* pName, bool Register);
  // Deletes its keys.
  ~tMLAnim() override;
  tQFAsset::tType* GetType() const override { return &m_Type; }
  // The animation of that path (one reference); with PlaceHolder an empty
  // one is made when there is none, else null.
  static tMLAnim* Find(const char* pName, bool PlaceHolder);
  // Inserts into the group of the path (groups made) and keeps one
  // reference for the run; a second animation of that name is fatal.
  void RegisterAsset(const char* pName);
  // No keys, the box only, no loop point.
  void Init();

  // With pBefore, pKey goes right after it; without, it becomes the first.
  void InsertKey(tMLAnimKey* pBefore, tMLAnimKey* pKey);
  void InsertKeyAtEnd(tMLAnimKey* pKey);
  tMLAnimKey* GetKeys() const { return m_pKeys; }

  bool GetPart(tPart Part) const { return (m_Parts & (1u << Part)) != 0; }
  void SetPart(tPart Part, bool On) { m_Parts = On ? (m_Parts | (1u << Part)) : (m_Parts & ~(1u << Part)); }
  uint8_t GetLoop() const { return m_LoopPoint; }
  void SetLoop(uint8_t Loop) { m_LoopPoint = Loop; }
  bool GetAllwaysPlay() const { return m_AllwaysPlay != 0; }
  void SetAllwaysPlay(bool On) { m_AllwaysPlay = On ? 1 : 0; }

  // Applies the animation at Time (0-255) to rTransition, which holds the
  // control's base transition on entry; Parts 0 means the animation's own.
  // The clip flags of the animation's parts are set in every case.
  void DoAnim(tMLBaseControl* pCtrl, tMLAnimTransition& rTransition, int32_t Time, uint32_t Parts);
  // A position advanced by Step: past 255 it stays at 255 without a loop
  // point, else it wraps into loop point .. 255.
  uint8_t Advance(int32_t Position, int32_t Step) const;

  tMLAnimKey* m_pKeys;
  uint32_t m_Parts;
  uint8_t m_LoopPoint;
  uint8_t m_AllwaysPlay;

  static tType m_Type;
};

// A running animation in the library's list.
class tMLAnimInstance : public tQFTypedPrevNext<tMLAnimInstance> {
 public:
  enum tAnimState : int32_t {
    ANIMSTATE_Waiting = 0,
    ANIMSTATE_Finished = 1,
    ANIMSTATE_Playing = 2,
    ANIMSTATE_LastFrame = 3,
  };
  enum tType : int32_t { ANIMINSTANCE_SCROLL = 0 };

  // Linked in front of pBefore (unlinked without one); the caller makes it
  // the head of that list.
  tMLAnimInstance(tType Type, tMLAnimInstance* pBefore);
  // Unlinks; the library's head moves on when it was this one.
  ~tMLAnimInstance() override;

  // One frame of Time milliseconds (base: finished).
  virtual tAnimState DoAdvance(float Time);
  // A copy for pCtrl placed before pBeforeMe (base: none).
  virtual tMLAnimInstance* Copy(tMLBaseControl* pCtrl, tMLAnimInstance* pBeforeMe);

  // On the head of the library's list: advances every instance of the list
  // by Time milliseconds (an instance may delete itself meanwhile).
  void Advance(float Time);
  // The first instance of Type from pCurrent on (null: from this one).
  tMLAnimInstance* Find(tType Type, tMLAnimInstance* pCurrent);
  // A copy of this list (from its last instance back to this one) running on
  // pCtrl, in the same order; the new list's head, or null.
  tMLAnimInstance* CopyList(tMLBaseControl* pCtrl);
  // Deletes every instance of the library's list that moves pCtrl.
  static void RemoveForControl(const tMLBaseControl* pCtrl);

  tAnimState m_State;
  tType m_Type;

 protected:
  // The control moved (null for the base).
  virtual tMLBaseControl* GetControl() const { return nullptr; }
};

// An eased 2D-vector animation: accelerates toward its target and
// decelerates to stop on it, then deletes itself.
class tMLAnim2DVec : public tMLAnimInstance {
 public:
  enum tMode : int32_t { ANIM_SCROLL = 0, ANIM_POSITION = 1, ANIM_SIZE = 2 };
  static constexpr float DEFAULT_ACCELERATE = 0.002f;
  static constexpr float DEFAULT_MAX_SPEED = 100000.0f;

  // Starts at the control's current value for the mode, at rest, target 0.
  tMLAnim2DVec(tMode Mode, tMLBaseControl* pCtrl, tMLAnimInstance* pBefore);

  // The library's animation of Mode on pCtrl; with Create one is made at
  // the head of the list when there is none, else null.
  static tMLAnim2DVec* Find(tMode Mode, tMLBaseControl* pCtrl, bool Create);
  void SetTarget(float X, float Y, float Accelerate) {
    m_TargetX = X;
    m_TargetY = Y;
    m_Accelerate = Accelerate;
  }
  void SetMaxSpeed(float MaxSpeed) { m_MaxSpeed = MaxSpeed; }
  // Moves Current toward Target for Time milliseconds, accelerating at Accel
  // and then decelerating so as to stop on the target.  An acceleration that
  // is not above 0 puts Current on the target at rest.
  static void EaseTo(float Time, float& Accel, float Target, float& Current, float& Velocity);

  tAnimState DoAdvance(float Time) override;
  tMLAnimInstance* Copy(tMLBaseControl* pCtrl, tMLAnimInstance* pBeforeMe) override;

  tMode m_Mode;
  tMLBaseControl* m_pCtrl;
  float m_VelocityX;
  float m_VelocityY;
  float m_CurOffsetX;
  float m_CurOffsetY;
  float m_TargetX;
  float m_TargetY;
  float m_Accelerate;
  float m_MaxSpeed;

 protected:
  tMLBaseControl* GetControl() const override { return m_pCtrl; }
};
