// Control animations: the running animations of the menu controls, kept in
// one list that the menu library advances once a frame.
//
//   tMenuLib* pLib = tMenuLib::Get();
//   if (tMLAnimInstance* pList = pLib->GetAnimList()) pList->Advance(pLib->GetTimeStepMS());
#pragma once

#include "QFList/QFPrevNext.h"

class tMLBaseControl;

class tMLAnimInstance : public tQFTypedPrevNext<tMLAnimInstance> {
 public:
  // On the head of the library's list: advances every instance of the list by
  // Time milliseconds (an instance may delete itself meanwhile).
  void Advance(float Time);
  // A copy of this list (from its last instance back to this one) running on
  // pCtrl; the new list's head, or null.
  tMLAnimInstance* CopyList(tMLBaseControl* pCtrl);
};
