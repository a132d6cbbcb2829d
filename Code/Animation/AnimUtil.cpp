// Angle, vector, easing, locator and name operations of the blend tree.
#include "Animation/AnimUtil.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "QFAnim/QFAnim.h"
#include "QFAnim/QFDisplayFrame.h"
#include "QFDebug/QFDebug.h"
#include "QFMaths/QFQuat.h"

namespace {
constexpr float PI = 3.14159265f;
constexpr float TWO_PI = 6.2831853f;

// The angle less its whole turns (the quotient truncated toward zero), then
// above π taken one turn down.
float ReduceAngle(float Angle) {
  Angle -= TWO_PI * std::trunc(Angle / TWO_PI);
  if (Angle > PI) Angle -= TWO_PI;
  return Angle;
}

// True when the Length characters of pText at Offset equal pSuffix's first
// Length characters without regard to case.
bool SpanIs(const char* pText, size_t Offset, const char* pSuffix, size_t Length) {
  return strncasecmp(pText + Offset, pSuffix, Length) == 0;
}
}  // namespace

void tAnimUtil::RotateByRad(qfvector& Result, float Radians) {
  float c = std::cos(Radians);
  float s = std::sin(Radians);
  float x = Result.X;
  float y = Result.Y;
  Result.X = c * x - s * y;
  Result.Y = s * x + c * y;
}

float tAnimUtil::RadianDiff(float a, float b) {
  float d = ReduceAngle(b) - ReduceAngle(a);
  if (d > PI)
    d -= TWO_PI;
  else if (d < -PI)
    d += TWO_PI;
  return d;
}

float tAnimUtil::RadianInterp(float From, float To, float Blend) {
  QFASSERTF(Blend >= 0.0f && Blend <= 1.0f, "Invalid Blend (%.03f)", Blend);
  float Result = From + Blend * RadianDiff(From, To);
  if (Result > PI) Result -= TWO_PI;
  return Result;
}

void tAnimUtil::VectorLerp(qfvector& v0, const qfvector& v1, float Blend) {
  QFASSERTF(Blend >= 0.0f && Blend <= 1.0f, "Invalid Blend (%.03f)", Blend);
  float Keep = 1.0f - Blend;
  v0.X = v0.X * Keep + v1.X * Blend;
  v0.Y = v0.Y * Keep + v1.Y * Blend;
  v0.Z = v0.Z * Keep + v1.Z * Blend;
}

float tAnimUtil::EaseInOut(float Value) {
  QFASSERTF(Value >= 0.0f && Value <= 1.0f, "Invalid Value (%.03f)", Value);
  return Value * Value * (3.0f - 2.0f * Value);
}

qfvector tAnimUtil::GetLocator(const tQFAnim* pAnim, float Frame, bool Flip) {
  return GetLocator(pAnim, pAnim ? pAnim->GetCLocAnim() : nullptr, Frame, Flip);
}

qfvector tAnimUtil::GetLocator(const tQFAnim* pAnim, const msnodedata* pSubAnim, float Frame, bool Flip) {
  qfvector Result(0.0f, 0.0f, 0.0f, 0.0f);
  if (!pAnim) return Result;
  QFASSERTF(Frame >= 0.0f && Frame <= static_cast<float>(pAnim->NumFrames() - 1), "Invalid Frame (%.03f)", Frame);
  const msnodedata* pTrack = pAnim->GetCLocAnim();
  bool bLocatorTrack = pTrack != nullptr;
  if (!bLocatorTrack) {
    const tQFAnimSkel* pSkel = pAnim->Skeleton();
    QFASSERT(pSkel && pSkel->NumNodes() == 1, "0;Character animation is missing its locator box");
    pTrack = pSubAnim;
  }
  if (!pTrack) return Result;
  tQFRotTransScale PRS;
  pTrack->GetPRS(Frame, PRS);
  msmatrix M;
  QFQuat_CreateMatrix(&PRS.m_Rotation, &M);
  // Read as the console stores it: m[row][column].
  float Heading = bLocatorTrack ? std::atan2(M.m[1][0], M.m[0][0]) : std::atan2(M.m[1][1], M.m[0][1]);
  Result = qfvector(PRS.m_Translation.X, PRS.m_Translation.Y, PRS.m_Translation.Z, Heading);
  bool bMirrored = (pAnim->Flags() & tQFAnim::MIRRORED) != 0;
  if (Flip != bMirrored) {
    Result.Y = -Result.Y;
    Result.pad = -Result.pad;
  }
  if (!bLocatorTrack) Result.Z = 0.0f;
  return Result;
}

void tAnimUtil::GetNameNoPostFixes(char* pDst, const char* pSrc) {
  QFASSERT(pDst, "No destination string");
  QFASSERT(pSrc, "No source string");
  if (!pDst) return;
  if (!pSrc) {
    pDst[0] = '\0';
    return;
  }
  size_t Length = std::strlen(pSrc);
  // Each rule only for a name long enough for its span; the first that
  // matches cuts the name.
  if (Length >= 5 && SpanIs(pSrc, Length - 5, "_lod", 4))
    Length -= 5;
  else if (Length >= 6 && SpanIs(pSrc, Length - 6, "_bone", 5))
    Length -= 6;
  else if (Length >= 7 && SpanIs(pSrc, Length - 7, "_pelvis", 7))
    Length -= 7;
  if (Length > static_cast<size_t>(ANIM_NODE_NAME_BYTES - 1)) Length = ANIM_NODE_NAME_BYTES - 1;
  std::memcpy(pDst, pSrc, Length);
  pDst[Length] = '\0';
}
