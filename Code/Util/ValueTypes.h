// The game's geometry value types: thin layers over the engine's vector,
// quaternion and matrix.
//
//   pvector vPos(10.0f, 0.0f, 5.0f);
//   vPos.RotateByRad(0.5f);                        // about Z, counter-clockwise
//   pquat q;
//   q.Set(pvector_z, 0.5f);                        // the same turn as a quaternion
//   pvector vDir = pvector_x;
//   vDir.Rotate(q);
//   const pquat qTurn = pvector::GetRotation(pvector_x, vDir);   // x onto vDir
//   pmatrix m(true);                               // identity
//   m.SetCol(3, vPos);                             // translation
//
// `pvector` is a `qfvector` and adds no members.  Its fourth word (`pad`):
// every operation that builds or assigns a `pvector` from components, or
// returns a new one, sets it to 0; only the copy constructor and the
// constructor from a `qfvector` pointer copy all four words.  In-place
// operations (`+=`, `Normalise`, `Rotate`...) leave it as it is.
//
// `pquat` is a `qfquat` (stored X, Y, Z, W); its four-float constructor takes
// the scalar first: pquat(w, x, y, z).
//
// `pmatrix` is an `msmatrix` with a virtual destructor: m44[row][col], vectors
// are columns, column 3 is the translation (floats 3, 7 and 11).  It is an
// in-memory type only.
//
// Everything here is main-thread code; `GetRotation` keeps one static
// quaternion and is not re-entrant.
#pragma once

#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFQuat.h"
#include "QFMaths/QFVector.h"

class pvector2d;
class pquat;

class pvector : public qfvector {
 public:
  constexpr pvector() : qfvector(0.0f, 0.0f, 0.0f, 0.0f) {}
  constexpr pvector(const float& x, const float& y, const float& z) : qfvector(x, y, z, 0.0f) {}
  constexpr pvector(const qfvector& v) : qfvector(v.X, v.Y, v.Z, 0.0f) {}
  constexpr pvector(const pvector& v) : qfvector(v.X, v.Y, v.Z, v.pad) {}
  explicit constexpr pvector(const qfvector* pV) : qfvector(pV->X, pV->Y, pV->Z, pV->pad) {}

  pvector& operator=(const pvector& v) {
    Set(v.X, v.Y, v.Z, 0.0f);
    return *this;
  }
  pvector& operator=(const qfvector& v) {
    Set(v.X, v.Y, v.Z, 0.0f);
    return *this;
  }
  pvector& operator=(const pvector2d& v);

  pvector operator+(const pvector& v) const { return pvector(X + v.X, Y + v.Y, Z + v.Z); }
  pvector operator-(const pvector& v) const { return pvector(X - v.X, Y - v.Y, Z - v.Z); }
  pvector operator-(const qfvector& v) const { return pvector(X - v.X, Y - v.Y, Z - v.Z); }
  pvector operator*(float s) const { return pvector(X * s, Y * s, Z * s); }
  pvector operator-() const { return pvector(-X, -Y, -Z); }
  void Reverse() {
    X = -X;
    Y = -Y;
    Z = -Z;
  }

  pvector& operator+=(const pvector& v) {
    X += v.X;
    Y += v.Y;
    Z += v.Z;
    return *this;
  }
  pvector& operator-=(const pvector& v) {
    X -= v.X;
    Y -= v.Y;
    Z -= v.Z;
    return *this;
  }
  pvector& operator*=(float s) {
    X *= s;
    Y *= s;
    Z *= s;
    return *this;
  }

  // Dot product.
  float operator*(const pvector& v) const { return X * v.X + Y * v.Y + Z * v.Z; }
  static float Dot(const pvector& a, const pvector& b) { return a * b; }
  // Cross product this × v.
  pvector operator^(const pvector& v) const {
    return pvector(Y * v.Z - Z * v.Y, Z * v.X - X * v.Z, X * v.Y - Y * v.X);
  }

  float Magnitude() const;
  // Normalises in place and returns the former length; a zero vector stays
  // zero and gives 0.
  float Normalise();
  // Length and squared length in the x-y plane; Z is ignored.
  float Magnitude2D() const;
  float MagnitudeSQR2D() const { return X * X + Y * Y; }
  // Heading towards vTarget in the x-y plane, radians from +X towards +Y.
  float DirectionTo(const pvector& vTarget) const;
  // Moves t of the way towards vTarget; returns itself.
  pvector& InterpTo(const pvector& vTarget, float t);
  // Rotates about Z by r radians, counter-clockwise from X towards Y.
  void RotateByRad(float r);
  // Rotates by q: the vector part of q ⊗ (v, 0) ⊗ ~q.
  void Rotate(const pquat& q);
  // Rotates by fAngle radians about vAxis (which need not be unit length).
  void Rotate(const pvector& vAxis, float fAngle);
  // The rotation that turns the direction vFrom into the direction vTo.
  // Parallel directions give the identity, opposite ones a half turn about
  // an axis perpendicular to vFrom.
  static pquat GetRotation(const pvector& vFrom, const pvector& vTo);
  // The unsigned angle between two directions, in radians.
  static float RadianDiff(const pvector& vFirst, const pvector& vSecond);
  void Zero() { Set(0.0f, 0.0f, 0.0f, 0.0f); }
};
static_assert(sizeof(pvector) == sizeof(qfvector), "pvector adds no members to qfvector");

class pvector2d {
 public:
  float X, Y;

  constexpr pvector2d() : X(0.0f), Y(0.0f) {}
  constexpr pvector2d(const float& x, const float& y) : X(x), Y(y) {}
  constexpr pvector2d(const pvector2d& v) = default;
  constexpr pvector2d(const pvector& v) : X(v.X), Y(v.Y) {}

  pvector2d& operator=(const pvector2d& v) = default;
  pvector2d& operator=(const pvector& v) {
    X = v.X;
    Y = v.Y;
    return *this;
  }

  float GetX() const { return X; }
  float GetY() const { return Y; }

  pvector2d operator+(const pvector2d& v) const { return pvector2d(X + v.X, Y + v.Y); }
  pvector2d operator-(const pvector2d& v) const { return pvector2d(X - v.X, Y - v.Y); }
  pvector2d operator*(float s) const { return pvector2d(X * s, Y * s); }
  friend pvector2d operator*(float s, const pvector2d& v) { return v * s; }
  pvector2d& operator+=(const pvector2d& v) {
    X += v.X;
    Y += v.Y;
    return *this;
  }
  pvector2d& operator-=(const pvector2d& v) {
    X -= v.X;
    Y -= v.Y;
    return *this;
  }
  pvector2d& operator*=(float s) {
    X *= s;
    Y *= s;
    return *this;
  }
  // Dot product.
  float operator*(const pvector2d& v) const { return X * v.X + Y * v.Y; }
  float MagnitudeSQR() const { return X * X + Y * Y; }
  // Normalises in place and returns the former length; a zero vector is
  // left as it is and gives 0.
  float Normalise();
  // The signed angle from the direction vFirst to vSecond, in [−π, π]:
  // positive when vSecond lies counter-clockwise of vFirst.
  static float SRadianDiff(const pvector2d& vFirst, const pvector2d& vSecond);
};

inline pvector& pvector::operator=(const pvector2d& v) {
  Set(v.X, v.Y, 0.0f, 0.0f);
  return *this;
}

class pquat : public qfquat {
 public:
  pquat() {}  // components unset
  pquat(float w, float x, float y, float z) {
    X = x;
    Y = y;
    Z = z;
    W = w;
  }
  pquat(const pquat& q) = default;
  pquat& operator=(const pquat& q) = default;

  // The conjugate (−X, −Y, −Z, W).
  pquat operator~() const { return pquat(W, -X, -Y, -Z); }
  // The Hamilton product this ⊗ q.
  pquat operator*(const pquat& q) const;
  // The product this ⊗ (v, 0), a full quaternion.
  pquat operator*(const pvector& v) const;
  // The rotation by fAngle radians about v (normalised here; the caller's
  // vector is not changed).
  void Set(const pvector& v, float fAngle);
  void Set(float x, float y, float z, float fAngle);
};
static_assert(sizeof(pquat) == sizeof(qfquat), "pquat adds no members to qfquat");

class pmatrix : public msmatrix {
 public:
  pmatrix() {}  // elements unset
  // The identity when bUnity is true; unset elements otherwise.
  explicit pmatrix(bool bUnity);
  pmatrix(const pmatrix& m) : msmatrix(m) {}
  pmatrix& operator=(const pmatrix& m) {
    msmatrix::operator=(m);
    return *this;
  }
  virtual ~pmatrix() {}

  // The product this × m: a vector is transformed by m, then by this.  The
  // result's bottom row is this matrix's (the engine's multiply writes only
  // the three top rows).
  pmatrix operator*(const pmatrix& m) const;
  // v transformed by the upper-left 3×3 only: no translation.
  pvector operator*(const pvector& v) const;
  // Inverts in place (affine inverse of the three top rows); the bottom row
  // is kept, and a matrix that cannot be inverted is left as it was.
  void Inverse();
  // Writes column Index (0 to 3): rows 0-2 get X, Y, Z and row 3 gets 1 for
  // column 3, 0 for the others.  Another index changes nothing.
  void SetCol(int Index, const pvector& v) { SetCol(Index, v.X, v.Y, v.Z); }
  void SetCol(int Index, float x, float y, float z);
  // The top three rows of columns 0, 1 and 2.
  pvector GetRight() const { return pvector(m44[0][0], m44[1][0], m44[2][0]); }
  pvector GetUp() const { return pvector(m44[0][1], m44[1][1], m44[2][1]); }
  pvector GetLook() const { return pvector(m44[0][2], m44[1][2], m44[2][2]); }
};

// Constant-initialised (no code runs to build them), so any static object
// may use them.
extern const pvector pvector_zero;   // (0, 0, 0)
extern const pvector pvector_unity;  // (1, 1, 1)
extern const pvector pvector_x;      // (1, 0, 0)
extern const pvector pvector_y;      // (0, 1, 0)
extern const pvector pvector_z;      // (0, 0, 1)
extern const pvector2d pvector2d_zero;   // (0, 0)
extern const pvector2d pvector2d_unity;  // (1, 1)
extern const pvector2d pvector2d_x;      // (1, 0)
extern const pvector2d pvector2d_y;      // (0, 1)
