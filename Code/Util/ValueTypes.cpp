// The game's geometry value types.
#include "Util/ValueTypes.h"

#include <cmath>

#include "QFMaths/QFAlgebra.h"

namespace {

float ClampUnit(float f) { return f < -1.0f ? -1.0f : (f > 1.0f ? 1.0f : f); }

// Below this squared length the cross product of two unit directions is
// taken as zero: the directions are parallel or opposite, and normalising
// the cross product would give no axis (or not-a-number once it underflows).
constexpr float PARALLEL_CROSS_SQ = 1e-12f;

// A unit axis perpendicular to the unit direction v: v crossed with the
// coordinate axis along which v is shortest.
pvector PerpendicularAxis(const pvector& v) {
  const float ax = std::fabs(v.X), ay = std::fabs(v.Y), az = std::fabs(v.Z);
  pvector vAxis;
  if (ax <= ay && ax <= az)
    vAxis = v ^ pvector_x;
  else if (ay <= az)
    vAxis = v ^ pvector_y;
  else
    vAxis = v ^ pvector_z;
  vAxis.Normalise();
  return vAxis;
}

}  // namespace

constinit const pvector pvector_zero(0.0f, 0.0f, 0.0f);
constinit const pvector pvector_unity(1.0f, 1.0f, 1.0f);
constinit const pvector pvector_x(1.0f, 0.0f, 0.0f);
constinit const pvector pvector_y(0.0f, 1.0f, 0.0f);
constinit const pvector pvector_z(0.0f, 0.0f, 1.0f);
constinit const pvector2d pvector2d_zero(0.0f, 0.0f);
constinit const pvector2d pvector2d_unity(1.0f, 1.0f);
constinit const pvector2d pvector2d_x(1.0f, 0.0f);
constinit const pvector2d pvector2d_y(0.0f, 1.0f);

// ---------------------------------------------------------------------------
// pvector
// ---------------------------------------------------------------------------
float pvector::Magnitude() const { return QFVector_Length(this); }

float pvector::Normalise() { return QFVector_NormaliseLength(this); }

float pvector::Magnitude2D() const { return QFAlgebra_SqrRootF(MagnitudeSQR2D()); }

float pvector::DirectionTo(const pvector& vTarget) const { return std::atan2(vTarget.Y - Y, vTarget.X - X); }

pvector& pvector::InterpTo(const pvector& vTarget, float t) {
  X += t * (vTarget.X - X);
  Y += t * (vTarget.Y - Y);
  Z += t * (vTarget.Z - Z);
  return *this;
}

void pvector::RotateByRad(float r) {
  const float c = std::cos(r), s = std::sin(r);
  const float x = X, y = Y;
  X = x * c - y * s;
  Y = x * s + y * c;
}

void pvector::Rotate(const pquat& q) {
  qfvector vResult;
  QFQuat_Multiply(&q, this, &vResult);
  X = vResult.X;
  Y = vResult.Y;
  Z = vResult.Z;
}

void pvector::Rotate(const pvector& vAxis, float fAngle) {
  pquat q;
  q.Set(vAxis, fAngle);
  Rotate(q);
}

pquat pvector::GetRotation(const pvector& vFrom, const pvector& vTo) {
  static pquat s_Rotation;
  pvector a(vFrom), b(vTo);
  a.Normalise();
  b.Normalise();
  const float fDot = ClampUnit(a * b);
  const pvector vAxis = a ^ b;
  if (vAxis.LengthSquared() >= PARALLEL_CROSS_SQ) {
    s_Rotation.Set(vAxis, std::acos(fDot));
  } else if (fDot >= 0.0f) {
    QFQuat_Identity(&s_Rotation);
  } else {
    // Opposite directions: any axis perpendicular to the first one turns it
    // onto the second by half a turn.
    const pvector vHalfTurn = PerpendicularAxis(a);
    s_Rotation = pquat(0.0f, vHalfTurn.X, vHalfTurn.Y, vHalfTurn.Z);
  }
  return s_Rotation;
}

float pvector::RadianDiff(const pvector& vFirst, const pvector& vSecond) {
  pvector a(vFirst), b(vSecond);
  a.Normalise();
  b.Normalise();
  return std::acos(ClampUnit(a * b));
}

// ---------------------------------------------------------------------------
// pvector2d
// ---------------------------------------------------------------------------
float pvector2d::Normalise() {
  const float fLength = QFAlgebra_SqrRootF(MagnitudeSQR());
  if (fLength > 0.0f) {
    const float fInv = 1.0f / fLength;
    X *= fInv;
    Y *= fInv;
  }
  return fLength;
}

float pvector2d::SRadianDiff(const pvector2d& vFirst, const pvector2d& vSecond) {
  pvector2d a(vFirst), b(vSecond);
  a.Normalise();
  b.Normalise();
  const float fAngle = std::acos(ClampUnit(a * b));
  return a.X * b.Y - a.Y * b.X < 0.0f ? -fAngle : fAngle;
}

// ---------------------------------------------------------------------------
// pquat
// ---------------------------------------------------------------------------
pquat pquat::operator*(const pquat& q) const {
  pquat r;
  QFQuat_Multiply(this, &q, &r);
  return r;
}

pquat pquat::operator*(const pvector& v) const {
  const qfquat qV{v.X, v.Y, v.Z, 0.0f};
  pquat r;
  QFQuat_Multiply(this, &qV, &r);
  return r;
}

void pquat::Set(const pvector& v, float fAngle) {
  qfvector vAxis(v.X, v.Y, v.Z);
  QFQuat_Set(this, &vAxis, fAngle);
}

void pquat::Set(float x, float y, float z, float fAngle) {
  qfvector vAxis(x, y, z);
  QFQuat_Set(this, &vAxis, fAngle);
}

// ---------------------------------------------------------------------------
// pmatrix
// ---------------------------------------------------------------------------
pmatrix::pmatrix(bool bUnity) {
  if (bUnity) msmatrix::operator=(*QFMatrix_GetUnity());
}

pmatrix pmatrix::operator*(const pmatrix& m) const {
  pmatrix r(*this);
  QFMatrix_Multiply(&r, this, &m);
  return r;
}

pvector pmatrix::operator*(const pvector& v) const {
  pvector r;
  QFVector_TransformNorm(&r, &v, this);
  return r;
}

void pmatrix::Inverse() {
  // The engine's invert writes only the three top rows, and nothing at all
  // for a matrix it cannot invert: starting from a copy keeps the bottom row
  // and leaves such a matrix as it was.
  pmatrix Result(*this);
  QFMatrix_Invert(&Result, this);
  msmatrix::operator=(Result);
}

void pmatrix::SetCol(int Index, float x, float y, float z) {
  if (Index < 0 || Index > 3) return;
  m44[0][Index] = x;
  m44[1][Index] = y;
  m44[2][Index] = z;
  m44[3][Index] = Index == 3 ? 1.0f : 0.0f;
}
