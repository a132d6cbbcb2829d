// Control animations: the running animations of the menu controls, kept in
// one list that the menu library advances once a frame.
//
//   tMenuLib* pLib = tMenuLib::Get();
//   if (tMLAnimInstance* pList = pLib->GetAnimList()) pList->Advance(pLib->GetTimeStepMS());
#pragma once

#include "QFList/QFPrevNext.h"

class tMLAnimInstance : public tQFTypedPrevNext<tMLAnimInstance> {
 public:
  // On the head of the library's list: advances every instance of the list by
  // Time milliseconds (an instance may delete itself meanwhile).
  void Advance(float Time);
};
