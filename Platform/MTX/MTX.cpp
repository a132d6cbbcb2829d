// The console's matrix and quaternion library on the host: plain single
// precision C++ in the console's storage layout (see MTX.h).
#include "Platform/MTX.h"

#include <cmath>
#include <cstring>

void PSMTXIdentity(Mtx m) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = (r == c) ? 1.0f : 0.0f;
}

void PSMTXCopy(const Mtx src, Mtx dst) {
  if (src == dst) return;
  std::memmove(dst, src, sizeof(Mtx));
}

void PSMTXConcat(const Mtx a, const Mtx b, Mtx ab) {
  Mtx t;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      f32 v = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
      if (c == 3) v += a[r][3];
      t[r][c] = v;
    }
  }
  std::memcpy(ab, t, sizeof(Mtx));
}

u32 PSMTXInverse(const Mtx src, Mtx inv) {
  // Cofactors of the rotation-scale part.
  const f32 c00 = src[1][1] * src[2][2] - src[1][2] * src[2][1];
  const f32 c01 = src[1][2] * src[2][0] - src[1][0] * src[2][2];
  const f32 c02 = src[1][0] * src[2][1] - src[1][1] * src[2][0];
  const f32 det = src[0][0] * c00 + src[0][1] * c01 + src[0][2] * c02;
  if (det == 0.0f || !std::isfinite(det)) return 0;
  const f32 d = 1.0f / det;

  Mtx t;
  t[0][0] = c00 * d;
  t[0][1] = (src[0][2] * src[2][1] - src[0][1] * src[2][2]) * d;
  t[0][2] = (src[0][1] * src[1][2] - src[0][2] * src[1][1]) * d;
  t[1][0] = c01 * d;
  t[1][1] = (src[0][0] * src[2][2] - src[0][2] * src[2][0]) * d;
  t[1][2] = (src[0][2] * src[1][0] - src[0][0] * src[1][2]) * d;
  t[2][0] = c02 * d;
  t[2][1] = (src[0][1] * src[2][0] - src[0][0] * src[2][1]) * d;
  t[2][2] = (src[0][0] * src[1][1] - src[0][1] * src[1][0]) * d;
  // The inverse translation undoes the original one after the rotation.
  for (int r = 0; r < 3; ++r)
    t[r][3] = -(t[r][0] * src[0][3] + t[r][1] * src[1][3] + t[r][2] * src[2][3]);
  std::memcpy(inv, t, sizeof(Mtx));
  return 1;
}

void PSMTXMultVec(const Mtx m, const Vec* src, Vec* dst) {
  const Vec v = *src;
  dst->x = m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3];
  dst->y = m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3];
  dst->z = m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z + m[2][3];
}

void PSMTXMultVecSR(const Mtx m, const Vec* src, Vec* dst) {
  const Vec v = *src;
  dst->x = m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z;
  dst->y = m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z;
  dst->z = m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z;
}

void PSMTXQuat(Mtx m, const Quaternion* q) {
  const f32 n = q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w;
  // s = 2 / |q|² folds the normalisation into the products; a zero
  // quaternion gives the identity.
  const f32 s = (n > 0.0f) ? 2.0f / n : 0.0f;
  const f32 xs = q->x * s, ys = q->y * s, zs = q->z * s;
  const f32 wx = q->w * xs, wy = q->w * ys, wz = q->w * zs;
  const f32 xx = q->x * xs, xy = q->x * ys, xz = q->x * zs;
  const f32 yy = q->y * ys, yz = q->y * zs, zz = q->z * zs;

  m[0][0] = 1.0f - (yy + zz);
  m[0][1] = xy - wz;
  m[0][2] = xz + wy;
  m[0][3] = 0.0f;
  m[1][0] = xy + wz;
  m[1][1] = 1.0f - (xx + zz);
  m[1][2] = yz - wx;
  m[1][3] = 0.0f;
  m[2][0] = xz - wy;
  m[2][1] = yz + wx;
  m[2][2] = 1.0f - (xx + yy);
  m[2][3] = 0.0f;
}

void PSQUATMultiply(const Quaternion* p, const Quaternion* q, Quaternion* pq) {
  const Quaternion a = *p, b = *q;
  pq->x = a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y;
  pq->y = a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x;
  pq->z = a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w;
  pq->w = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
}

void C_QUATMtx(Quaternion* r, const Mtx m) {
  const f32 trace = m[0][0] + m[1][1] + m[2][2];
  if (trace > 0.0f) {
    f32 s = std::sqrt(trace + 1.0f);
    r->w = s * 0.5f;
    s = 0.5f / s;
    r->x = (m[2][1] - m[1][2]) * s;
    r->y = (m[0][2] - m[2][0]) * s;
    r->z = (m[1][0] - m[0][1]) * s;
    return;
  }
  // Build from the largest diagonal element, which keeps the root away from 0.
  int i = 0;
  if (m[1][1] > m[0][0]) i = 1;
  if (m[2][2] > m[i][i]) i = 2;
  const int j = (i + 1) % 3;
  const int k = (j + 1) % 3;
  f32 v[3];
  f32 s = std::sqrt(std::fmax(m[i][i] - m[j][j] - m[k][k] + 1.0f, 0.0f));
  v[i] = s * 0.5f;
  if (s != 0.0f) s = 0.5f / s;
  r->w = (m[k][j] - m[j][k]) * s;
  v[j] = (m[j][i] + m[i][j]) * s;
  v[k] = (m[k][i] + m[i][k]) * s;
  r->x = v[0];
  r->y = v[1];
  r->z = v[2];
}

void C_QUATSlerp(const Quaternion* p, const Quaternion* q, Quaternion* r, f32 t) {
  const Quaternion a = *p;
  Quaternion b = *q;
  f32 cosom = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  if (cosom < 0.0f) {  // the shorter arc
    cosom = -cosom;
    b.x = -b.x;
    b.y = -b.y;
    b.z = -b.z;
    b.w = -b.w;
  }
  f32 ka, kb;
  if (cosom < 0.9999f) {
    const f32 omega = std::acos(cosom);
    const f32 sinom = std::sin(omega);
    ka = std::sin((1.0f - t) * omega) / sinom;
    kb = std::sin(t * omega) / sinom;
  } else {
    ka = 1.0f - t;
    kb = t;
  }
  r->x = ka * a.x + kb * b.x;
  r->y = ka * a.y + kb * b.y;
  r->z = ka * a.z + kb * b.z;
  r->w = ka * a.w + kb * b.w;
}
