// Angle, vector, easing, locator and name operations of the game's
// animation blending.  Angles are in radians.
//
//   float Turn = tAnimUtil::RadianDiff(3.0f, -3.0f);            // 0.2832: the short way round
//   float Weight = tAnimUtil::EaseInOut(0.25f);                 // 0.15625
//   qfvector Root = tAnimUtil::GetLocator(pAnim, 12.0f, false); // x, y, z and the heading in W
//   char Name[ANIM_NODE_NAME_BYTES];
//   tAnimUtil::GetNameNoPostFixes(Name, "arm_bone1");           // "arm"
#pragma once

#include <cstdint>

#include "QFMaths/QFVector.h"

class tQFAnim;
class msnodedata;

// The bytes of a skeleton node's name with its terminator: names are at most
// 31 characters.
constexpr int32_t ANIM_NODE_NAME_BYTES = 32;

class tAnimUtil {
 public:
  // Turns x and y of Result about Z: x' = cos·x − sin·y, y' = sin·x + cos·y
  // (z and W unchanged).
  static void RotateByRad(qfvector& Result, float Radians);
  // The signed shortest turn from a to b, in −π … π.
  static float RadianDiff(float a, float b);
  // From turned towards To by the share Blend (0 to 1) of the short way.
  static float RadianInterp(float From, float To, float Blend);
  // x, y and z of v0 become v0·(1 − Blend) + v1·Blend (W unchanged).
  static void VectorLerp(qfvector& v0, const qfvector& v1, float Blend);
  // 3v² − 2v³ for v in 0 … 1.
  static float EaseInOut(float Value);
  // The root locator of an animation at Frame: x, y, z and the heading in W,
  // mirrored when exactly one of Flip and the animation's mirror flag is set.
  // The first form reads the locator track; the second reads pSubAnim when
  // the animation has no locator track (its skeleton must be one node).
  static qfvector GetLocator(const tQFAnim* pAnim, float Frame, bool Flip);
  static qfvector GetLocator(const tQFAnim* pAnim, const msnodedata* pSubAnim, float Frame, bool Flip);
  // Copies a node's name into pDst (ANIM_NODE_NAME_BYTES bytes; a longer
  // name is cut there) without its level-of-detail suffix ("_lod" and one
  // character), its bone suffix ("_bone" and one character) or, failing
  // those, a final "_pelvis" (case ignored).
  static void GetNameNoPostFixes(char* pDst, const char* pSrc);
};
