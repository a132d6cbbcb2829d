// Control animations: the running animations of the menu controls, kept in
// one list that the menu library advances once a frame.
//
//   tMenuLib* pLib = tMenuLib::Get();
//   if (tMLAnimInstance* pList = pLib->GetAnimList()) pList->Advance(pLib->GetTimeStepMS());
#pragma once

#include <cstdint>

#include "QFAsset/QFAsset.h"
#include "QFAsset/QFFourCC.h"
#include "QFList/QFPrevNext.h"

class tMLBaseControl;
class tMLAnimTransition;

// A key-frame animation of a control's boxes and colours, an asset of type
// 'MLAN' that styles refer to (holding one reference each).
class tMLAnim : public tQFAsset {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("MLAN");
  // An animation without keys; Register inserts it into the current group.
  tMLAnim(const char* pName, bool Register);
  ~tMLAnim() override;
  tQFAsset::tType* GetType() const override;
  // The animation of that path (one reference); with PlaceHolder an empty
  // one is made when there is none, else null.
  static tMLAnim* Find(const char* pName, bool PlaceHolder);
  // Applies the animation at Time (0-255) to rTransition, which holds the
  // control's base transition on entry.
  void DoAnim(tMLBaseControl* pCtrl, tMLAnimTransition& rTransition, int32_t Time, uint32_t Parts);
};

class tMLAnimInstance : public tQFTypedPrevNext<tMLAnimInstance> {
 public:
  // On the head of the library's list: advances every instance of the list by
  // Time milliseconds (an instance may delete itself meanwhile).
  void Advance(float Time);
  // A copy of this list (from its last instance back to this one) running on
  // pCtrl; the new list's head, or null.
  tMLAnimInstance* CopyList(tMLBaseControl* pCtrl);
};
