// The engine's vector: four floats X, Y, Z and a fourth component `pad` (W).
//
// Only X, Y and Z take part in the arithmetic unless a member names W.  The
// three-float constructor and every operator that builds a new vector set W
// to 0; the compound operators leave it alone.
#pragma once

#include <cmath>

#include "QFDebug/QFDebug.h"
#include "QFMaths/QFMatrix.h"

struct qfvector {
  float X, Y, Z, pad;

  qfvector() {}  // components unset
  // Constant expressions, so that game constants built on the vector are
  // constant-initialised and usable by any static object.
  constexpr qfvector(float x, float y, float z) : X(x), Y(y), Z(z), pad(0.0f) {}
  constexpr qfvector(float x, float y, float z, float w) : X(x), Y(y), Z(z), pad(w) {}
  qfvector(const qfvector& o) = default;
  qfvector& operator=(const qfvector& o) = default;

  float GetX() const { return X; }
  float GetY() const { return Y; }
  float GetZ() const { return Z; }
  float GetW() const { return pad; }
  void SetX(float v) { X = v; }
  void SetY(float v) { Y = v; }
  void SetZ(float v) { Z = v; }
  void SetW(float v) { pad = v; }
  void ChangeX(float d) { X += d; }
  void ChangeY(float d) { Y += d; }
  void ChangeZ(float d) { Z += d; }
  void Set(float x, float y, float z, float w) {
    X = x;
    Y = y;
    Z = z;
    pad = w;
  }
  void Load4(const float* p) { Set(p[0], p[1], p[2], p[3]); }

  qfvector& operator+=(const qfvector& v) {
    X += v.X;
    Y += v.Y;
    Z += v.Z;
    return *this;
  }
  qfvector& operator-=(const qfvector& v) {
    X -= v.X;
    Y -= v.Y;
    Z -= v.Z;
    return *this;
  }
  qfvector& operator*=(float s) {
    X *= s;
    Y *= s;
    Z *= s;
    return *this;
  }
  qfvector& operator+=(float s) {
    X += s;
    Y += s;
    Z += s;
    return *this;
  }
  qfvector& operator-=(float s) {
    X -= s;
    Y -= s;
    Z -= s;
    return *this;
  }

  qfvector operator+(const qfvector& v) const { return qfvector(X + v.X, Y + v.Y, Z + v.Z); }
  qfvector operator-(const qfvector& v) const { return qfvector(X - v.X, Y - v.Y, Z - v.Z); }
  qfvector operator-() const { return qfvector(-X, -Y, -Z); }
  qfvector operator*(float s) const { return qfvector(X * s, Y * s, Z * s); }
  friend qfvector operator*(float s, const qfvector& v) { return v * s; }

  float Dot(const qfvector& v) const { return X * v.X + Y * v.Y + Z * v.Z; }
  qfvector Cross(const qfvector& v) const {
    return qfvector(Y * v.Z - Z * v.Y, Z * v.X - X * v.Z, X * v.Y - Y * v.X);
  }
  float LengthSquared() const { return X * X + Y * Y + Z * Z; }
  float Length() const { return std::sqrt(LengthSquared()); }
  float Magnitude() const { return std::sqrt(LengthSquared()); }
  qfvector Min(const qfvector& v) const {
    return qfvector(X < v.X ? X : v.X, Y < v.Y ? Y : v.Y, Z < v.Z ? Z : v.Z);
  }
  qfvector Max(const qfvector& v) const {
    return qfvector(X > v.X ? X : v.X, Y > v.Y ? Y : v.Y, Z > v.Z ? Z : v.Z);
  }
  // The unit vector in this direction, W = 0; a zero vector (or one whose
  // length is not above 0) gives (0, 0, 0, 0).
  qfvector Normalised() const {
    const float len = Length();
    if (!(len > 0.0f)) {
      QFFAIL("Normalizing a zero vector");
      return qfvector(0.0f, 0.0f, 0.0f, 0.0f);
    }
    const float inv = 1.0f / len;
    return qfvector(X * inv, Y * inv, Z * inv, 0.0f);
  }
};
static_assert(sizeof(qfvector) == 16, "qfvector is four floats");

// Result first; each returns its result argument.
qfvector* QFVector_Add(qfvector* pA, const qfvector* pB, const qfvector* pC);
qfvector* QFVector_Sub(qfvector* pA, const qfvector* pB, const qfvector* pC);
qfvector* QFVector_Scale(qfvector* pA, const qfvector* pB, float S);
qfvector* QFVector_Copy(qfvector* pA, const qfvector* pB);
qfvector* QFVector_Set(qfvector* pV, float X, float Y, float Z);
qfvector* QFVector_Neg(qfvector* pA);
float QFVector_Dot(const qfvector* pA, const qfvector* pB);
// A = B × C.
qfvector* QFVector_Cross(qfvector* pA, const qfvector* pB, const qfvector* pC);
bool QFVector_IsEqual(const qfvector* pA, const qfvector* pB);
float QFVector_LengthSquared(const qfvector* pV);
float QFVector_Length(const qfvector* pV);
// Normalises X, Y, Z in place and returns the former length; a vector whose
// X, Y and Z are all 0 is left as it is and gives 0.  W is never touched.
float QFVector_NormaliseLength(qfvector* pV);
qfvector* QFVector_Normalise(qfvector* pV);
// A = B·C as a point (with translation) / as a direction (without); no
// division by W.
qfvector* QFVector_TransformCoord(qfvector* pA, const qfvector* pB, const msmatrix* pC);
qfvector* QFVector_TransformNorm(qfvector* pA, const qfvector* pB, const msmatrix* pC);
