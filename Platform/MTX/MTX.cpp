// The console's matrix, vector and quaternion library on the host: plain
// single-precision C++ in the console's storage layout (see MTX.h).  Results
// are computed into locals first, so any output may alias an input.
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

// The result applies b first and then a to a column vector. The missing fourth row counts as 0 0 0
// 1, which is why a's translation is added only in column 3: b's translation is turned by a and
// then shifted.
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

void PSMTXMultVec(const Mtx m, const Vec* src, Vec* dst) {
  const Vec v = *src;
  dst->x = m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3];
  dst->y = m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3];
  dst->z = m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z + m[2][3];
}

// Leaves out the translation column, for directions, which must turn and scale but not move.
void PSMTXMultVecSR(const Mtx m, const Vec* src, Vec* dst) {
  const Vec v = *src;
  dst->x = m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z;
  dst->y = m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z;
  dst->z = m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z;
}

// Takes a quaternion of any length. For (0, 0, 1, 1), n is 2 and s is 1, so wz and zz are 1 and
// the upper rows become 0 -1 0 and 1 0 0: a quarter turn about z.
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

// The order matters: as a rotation, the product applies q first and then p, matching PSMTXConcat.
void PSQUATMultiply(const Quaternion* p, const Quaternion* q, Quaternion* pq) {
  const Quaternion a = *p, b = *q;
  pq->x = a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y;
  pq->y = a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x;
  pq->z = a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w;
  pq->w = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
}

// Expects the 3×3 part to be a pure rotation; the translation column is not read.
void C_QUATMtx(Quaternion* r, const Mtx m) {
  const f32 trace = m[0][0] + m[1][1] + m[2][2];
  // For a rotation the trace is 4w² - 1, so the root s is 2w. Each difference below is 4w times a
  // component, and 0.5 / s divides that factor out. The identity has trace 3, giving s = 2 and w =
  // 1.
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
  // j and k follow i cyclically (i = 1 gives j = 2, k = 0), so one set of formulas serves all
  // three cases with the right sign for w.
  const int j = (i + 1) % 3;
  const int k = (j + 1) % 3;
  f32 v[3];
  // The root is twice the largest component. fmax keeps rounding from pushing the argument below
  // 0, which would give NaN. A half turn about x has the diagonal 1, -1, -1: i is 0, s is 2 and x
  // comes out as 1.
  f32 s = std::sqrt(std::fmax(m[i][i] - m[j][j] - m[k][k] + 1.0f, 0.0f));
  v[i] = s * 0.5f;
  // With s at 0 the division is skipped and the remaining components become 0 instead of infinite.
  if (s != 0.0f) s = 0.5f / s;
  r->w = (m[k][j] - m[j][k]) * s;
  v[j] = (m[j][i] + m[i][j]) * s;
  v[k] = (m[k][i] + m[i][k]) * s;
  r->x = v[0];
  r->y = v[1];
  r->z = v[2];
}

// Expects unit quaternions and doesn't normalise the result. t = 0 gives p, and t = 1 gives q, or
// its negative, which is the same rotation.
void C_QUATSlerp(const Quaternion* p, const Quaternion* q, Quaternion* r, f32 t) {
  const Quaternion a = *p;
  Quaternion b = *q;
  f32 cosom = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // A quaternion and its negative are the same rotation; flipping b when the dot product is
  // negative avoids going the long way round.
  if (cosom < 0.0f) {  // the shorter arc
    cosom = -cosom;
    b.x = -b.x;
    b.y = -b.y;
    b.z = -b.z;
    b.w = -b.w;
  }
  f32 ka, kb;
  // Close to 1 the angle nears 0 and dividing by its sine would lose precision or fail, so plain
  // linear weights are used. That branch also catches a dot product rounded above 1, for which
  // acos gives NaN. With a dot product of 0 and t = 0.5, both weights are sin 45° = 0.7071.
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

// ---------------------------------------------------------------------------
// The rest of the library
// ---------------------------------------------------------------------------
namespace {

constexpr float kPi = 3.14159265358979323846f;

// Taking the array by reference keeps its size, so sizeof t is all twelve floats and not the size
// of a pointer.
void Store(const float (&t)[3][4], Mtx out) { std::memcpy(out, t, sizeof t); }

}  // namespace

// ---------------------------------------------------------------------------
// 3×4 matrices
// ---------------------------------------------------------------------------
void PSMTXConcatArray(const Mtx a, const Mtx* srcBase, Mtx* dstBase, uint32_t count) {
  // srcBase and dstBase may be the same array, because each product is finished before it is
  // stored. Partly overlapping arrays would read entries already overwritten, and a must not be
  // one of the destination entries.
  for (uint32_t i = 0; i < count; ++i) PSMTXConcat(a, srcBase[i], dstBase[i]);
}

// Transposes the 3×3 part and sets the translation to 0. For a pure rotation this is the cheap
// inverse.
void PSMTXTranspose(const Mtx src, Mtx xpose) {
  float t[3][4];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) t[r][c] = src[c][r];
    t[r][3] = 0.0f;
  }
  Store(t, xpose);
}

namespace {
// Inverse of the 3×3 part into inv3; false when the determinant is 0.
bool Invert3(const Mtx m, float inv3[3][3]) {
  // These three cofactors of the first row give the determinant and are used again as the first
  // column of the inverse.
  float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
  // Only an exact 0, an infinity or a NaN is refused; a tiny determinant is still inverted. inv3
  // is not written on refusal.
  if (det == 0.0f || !std::isfinite(det)) return false;
  float inv = 1.0f / det;
  inv3[0][0] = c00 * inv;
  inv3[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv;
  inv3[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv;
  inv3[1][0] = c01 * inv;
  inv3[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv;
  inv3[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv;
  inv3[2][0] = c02 * inv;
  inv3[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv;
  inv3[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
  return true;
}
}  // namespace

// Returns 1 on success. When the 3×3 part can't be inverted it returns 0 and leaves inv untouched,
// so callers must check before using it.
uint32_t PSMTXInverse(const Mtx src, Mtx inv) {
  float i3[3][3];
  if (!Invert3(src, i3)) return 0;
  float t[3][4];
  // With a scale of 2 and a translation of 6 on x, x' = 2x + 6, so the inverse row holds 0.5 and
  // -3.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) t[r][c] = i3[r][c];
    // The inverse translation undoes the original one after the rotation.
    t[r][3] = -(i3[r][0] * src[0][3] + i3[r][1] * src[1][3] + i3[r][2] * src[2][3]);
  }
  Store(t, inv);
  return 1;
}

// Gives the matrix for normals: the transposed inverse keeps them perpendicular to their surface
// under uneven scaling. It fails in the same way as PSMTXInverse, and the translation is 0.
uint32_t PSMTXInvXpose(const Mtx src, Mtx invX) {
  float i3[3][3];
  if (!Invert3(src, i3)) return 0;
  float t[3][4];
  for (int r = 0; r < 3; ++r) {
    // The swapped indices do the transposing while copying.
    for (int c = 0; c < 3; ++c) t[r][c] = i3[c][r];
    t[r][3] = 0.0f;
  }
  Store(t, invX);
  return 1;
}

void PSMTXScale(Mtx m, float xS, float yS, float zS) {
  PSMTXIdentity(m);
  m[0][0] = xS;
  m[1][1] = yS;
  m[2][2] = zS;
}

// Multiplies whole rows, translation included, so the scale acts after src: a translation of 3 on
// x with xS = 2 becomes 6.
void PSMTXScaleApply(const Mtx src, Mtx dst, float xS, float yS, float zS) {
  const float s[3] = {xS, yS, zS};
  float t[3][4];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) t[r][c] = src[r][c] * s[r];
  Store(t, dst);
}

void PSMTXTrans(Mtx m, float xT, float yT, float zT) {
  PSMTXIdentity(m);
  m[0][3] = xT;
  m[1][3] = yT;
  m[2][3] = zT;
}

// The shift acts after src and so is not turned or scaled by it. The sum is made in dst after the
// copy, which also works when dst is src.
void PSMTXTransApply(const Mtx src, Mtx dst, float xT, float yT, float zT) {
  PSMTXCopy(src, dst);
  dst[0][3] += xT;
  dst[1][3] += yT;
  dst[2][3] += zT;
}

// Takes the sine and cosine ready-made; a letter other than x, y or z leaves the identity. With
// sine 1 and cosine 0 about z, (1, 0, 0) goes to (0, 1, 0).
void PSMTXRotTrig(Mtx m, char axis, float sinA, float cosA) {
  PSMTXIdentity(m);
  switch (axis) {
    case 'x':
    case 'X':
      m[1][1] = cosA;
      m[1][2] = -sinA;
      m[2][1] = sinA;
      m[2][2] = cosA;
      break;
    case 'y':
    case 'Y':
      m[0][0] = cosA;
      m[0][2] = sinA;
      m[2][0] = -sinA;
      m[2][2] = cosA;
      break;
    case 'z':
    case 'Z':
      m[0][0] = cosA;
      m[0][1] = -sinA;
      m[1][0] = sinA;
      m[1][1] = cosA;
      break;
    default:
      break;
  }
}

void PSMTXRotRad(Mtx m, char axis, float rad) { PSMTXRotTrig(m, axis, std::sin(rad), std::cos(rad)); }

// Rotates about any axis through the origin. The axis may have any nonzero length, since it is
// normalised first, and m is built entirely from the angle and that unit axis.
void PSMTXRotAxisRad(Mtx m, const Vec* axis, float rad) {
  Vec a;
  PSVECNormalize(axis, &a);
  float s = std::sin(rad), c = std::cos(rad), t = 1.0f - c;
  m[0][0] = t * a.x * a.x + c;
  m[0][1] = t * a.x * a.y - s * a.z;
  m[0][2] = t * a.x * a.z + s * a.y;
  m[0][3] = 0.0f;
  m[1][0] = t * a.x * a.y + s * a.z;
  m[1][1] = t * a.y * a.y + c;
  m[1][2] = t * a.y * a.z - s * a.x;
  m[1][3] = 0.0f;
  m[2][0] = t * a.x * a.z - s * a.y;
  m[2][1] = t * a.y * a.z + s * a.x;
  m[2][2] = t * a.z * a.z + c;
  m[2][3] = 0.0f;
}

void PSMTXMultVecArray(const Mtx m, const Vec* srcBase, Vec* dstBase, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) PSMTXMultVec(m, &srcBase[i], &dstBase[i]);
}

// Builds the view matrix from three perpendicular unit rows. camUp needs neither unit length nor a
// right angle to the view, but it must not be parallel to it, and the camera must not stand on the
// target, or a cross product has no direction.
void C_MTXLookAt(Mtx m, const Vec* camPos, const Vec* camUp, const Vec* target) {
  Vec look, right, up;
  PSVECSubtract(camPos, target, &look);  // the camera looks down −z
  PSVECNormalize(&look, &look);
  PSVECCrossProduct(camUp, &look, &right);
  PSVECNormalize(&right, &right);
  // Needs no normalising: look and right are already unit length and perpendicular, so their cross
  // product is too.
  PSVECCrossProduct(&look, &right, &up);
  const Vec* rows[3] = {&right, &up, &look};
  for (int r = 0; r < 3; ++r) {
    m[r][0] = rows[r]->x;
    m[r][1] = rows[r]->y;
    m[r][2] = rows[r]->z;
    // Moves the camera to the origin. For a camera at (0, 0, 5) facing the origin, look is (0, 0,
    // 1) and this entry is -5, so the target lands at z = -5, in front of the camera.
    m[r][3] = -PSVECDotProduct(rows[r], camPos);
  }
}

// Stores the columns of src as rows, which puts the translation in row 3. The result must go to
// functions that expect this order, such as PSMTXROMultVecArray.
void PSMTXReorder(const Mtx src, ROMtx dest) {
  float t[4][3];
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 3; ++r) t[c][r] = src[r][c];
  std::memcpy(dest, t, sizeof t);
}

void PSMTXROMultVecArray(const ROMtx m, const Vec* srcBase, Vec* dstBase, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    // The copy allows transforming an array in place: y and z still need the old x after it has
    // been overwritten.
    Vec s = srcBase[i];
    dstBase[i].x = s.x * m[0][0] + s.y * m[1][0] + s.z * m[2][0] + m[3][0];
    dstBase[i].y = s.x * m[0][1] + s.y * m[1][1] + s.z * m[2][1] + m[3][1];
    dstBase[i].z = s.x * m[0][2] + s.y * m[1][2] + s.z * m[2][2] + m[3][2];
  }
}

// ---------------------------------------------------------------------------
// Projections
// ---------------------------------------------------------------------------
void C_MTXFrustum(Mtx44 m, float t, float b, float l, float r, float n, float f) {
  std::memset(m, 0, sizeof(Mtx44));
  m[0][0] = 2.0f * n / (r - l);
  m[0][2] = (r + l) / (r - l);
  m[1][1] = 2.0f * n / (t - b);
  m[1][2] = (t + b) / (t - b);
  // Depth after the divide runs from -1 at the near plane to 0 at the far one. With n = 1 and f =
  // 3 these entries are -0.5 and -1.5: z = -1 gives -1 / 1 = -1, and z = -3 gives 0 / 3 = 0.
  m[2][2] = -n / (f - n);
  m[2][3] = -(f * n) / (f - n);
  // Puts -z into w, so points in front of the camera, at negative z, get a positive divisor.
  m[3][2] = -1.0f;
}

void C_MTXPerspective(Mtx44 m, float fovY, float aspect, float n, float f) {
  // fovY is the full vertical angle in degrees, halved and turned into radians here. 90 degrees
  // gives a cotangent of 1; aspect is width over height and narrows x only.
  float cot = 1.0f / std::tan(fovY * 0.5f * kPi / 180.0f);
  std::memset(m, 0, sizeof(Mtx44));
  m[0][0] = cot / aspect;
  m[1][1] = cot;
  m[2][2] = -n / (f - n);
  m[2][3] = -(f * n) / (f - n);
  m[3][2] = -1.0f;
}

void C_MTXOrtho(Mtx44 m, float t, float b, float l, float r, float n, float f) {
  std::memset(m, 0, sizeof(Mtx44));
  // Maps l..r to -1..1: with l = 0 and r = 640 the scale is 1/320 and the offset -1, so x = 640
  // lands on 1.
  m[0][0] = 2.0f / (r - l);
  m[0][3] = -(r + l) / (r - l);
  m[1][1] = 2.0f / (t - b);
  m[1][3] = -(t + b) / (t - b);
  // Uses the same depth range as the perspective matrices: z = -n gives -1 and z = -f gives 0.
  // Here w stays 1, so depth is linear.
  m[2][2] = -1.0f / (f - n);
  m[2][3] = -f / (f - n);
  m[3][3] = 1.0f;
}

void C_MTXLightPerspective(Mtx m, float fovY, float aspect, float scaleS, float scaleT, float transS,
                           float transT) {
  // With scale and translation both 0.5, the visible range -1..1 becomes texture coordinates 0..1.
  float cot = 1.0f / std::tan(fovY * 0.5f * kPi / 180.0f);
  // s = scaleS·(cot/aspect·x) − transS·z and q = −z, so s/q = scaleS·NDC x + transS.
  m[0][0] = cot / aspect * scaleS;
  m[0][1] = 0.0f;
  m[0][2] = -transS;
  m[0][3] = 0.0f;
  m[1][0] = 0.0f;
  m[1][1] = cot * scaleT;
  m[1][2] = -transT;
  m[1][3] = 0.0f;
  m[2][0] = 0.0f;
  m[2][1] = 0.0f;
  m[2][2] = -1.0f;
  m[2][3] = 0.0f;
}

void C_MTXLightFrustum(Mtx m, float t, float b, float l, float r, float n, float scaleS, float scaleT,
                       float transS, float transT) {
  m[0][0] = 2.0f * n / (r - l) * scaleS;
  m[0][1] = 0.0f;
  // transS is subtracted because the third row makes q = -z: the division by q turns -transS·z
  // into +transS.
  m[0][2] = (r + l) / (r - l) * scaleS - transS;
  m[0][3] = 0.0f;
  m[1][0] = 0.0f;
  m[1][1] = 2.0f * n / (t - b) * scaleT;
  m[1][2] = (t + b) / (t - b) * scaleT - transT;
  m[1][3] = 0.0f;
  m[2][0] = 0.0f;
  m[2][1] = 0.0f;
  m[2][2] = -1.0f;
  m[2][3] = 0.0f;
}

void C_MTXLightOrtho(Mtx m, float t, float b, float l, float r, float scaleS, float scaleT, float transS,
                     float transT) {
  m[0][0] = 2.0f / (r - l) * scaleS;
  m[0][1] = 0.0f;
  m[0][2] = 0.0f;
  // Here q is always 1, so the translation is added directly, with the opposite sign from the two
  // projections above.
  m[0][3] = -(r + l) / (r - l) * scaleS + transS;
  m[1][0] = 0.0f;
  m[1][1] = 2.0f / (t - b) * scaleT;
  m[1][2] = 0.0f;
  m[1][3] = -(t + b) / (t - b) * scaleT + transT;
  m[2][0] = 0.0f;
  m[2][1] = 0.0f;
  m[2][2] = 0.0f;
  m[2][3] = 1.0f;
}

// ---------------------------------------------------------------------------
// 4×4 matrices
// ---------------------------------------------------------------------------
void PSMTX44Identity(Mtx44 m) {
  std::memset(m, 0, sizeof(Mtx44));
  for (int i = 0; i < 4; ++i) m[i][i] = 1.0f;
}

void PSMTX44Copy(const Mtx44 src, Mtx44 dst) {
  if (src != dst) std::memmove(dst, src, sizeof(Mtx44));
}

void PSMTX44Concat(const Mtx44 a, const Mtx44 b, Mtx44 ab) {
  float t[4][4];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      t[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c] + a[r][3] * b[3][c];
  std::memcpy(ab, t, sizeof t);
}

void PSMTX44Transpose(const Mtx44 src, Mtx44 xpose) {
  float t[4][4];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) t[r][c] = src[c][r];
  std::memcpy(xpose, t, sizeof t);
}

// Returns 1 on success; for a singular matrix it returns 0 without writing inv.
uint32_t PSMTX44Inverse(const Mtx44 src, Mtx44 inv) {
  // Gauss-Jordan elimination with partial pivoting, in double precision.
  double a[4][8];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      // The left half holds src and the right half the identity. The same row steps act on both,
      // so once the left half is the identity the right half is the inverse.
      a[r][c] = src[r][c];
      a[r][c + 4] = r == c ? 1.0 : 0.0;
    }
  }
  for (int c = 0; c < 4; ++c) {
    // Taking the largest entry of the column limits rounding errors and handles a 0 on the
    // diagonal, which alone doesn't make a matrix singular.
    int pivot = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    if (a[pivot][c] == 0.0) return 0;
    if (pivot != c)
      for (int k = 0; k < 8; ++k) std::swap(a[c][k], a[pivot][k]);
    // The divisor is saved first because the loop overwrites a[c][c] with 1 on the way; the row
    // factor f below is saved for the same reason.
    double d = a[c][c];
    for (int k = 0; k < 8; ++k) a[c][k] /= d;
    // Clears the column above and below the pivot, so no back substitution is needed afterwards.
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      double f = a[r][c];
      for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
    }
  }
  // inv is written only now, when src is no longer needed, so the two may be the same matrix.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) inv[r][c] = static_cast<float>(a[r][c + 4]);
  return 1;
}

void PSMTX44MultVec(const Mtx44 m, const Vec* src, Vec* dst) {
  Vec s = *src;
  float x = m[0][0] * s.x + m[0][1] * s.y + m[0][2] * s.z + m[0][3];
  float y = m[1][0] * s.x + m[1][1] * s.y + m[1][2] * s.z + m[1][3];
  float z = m[2][0] * s.x + m[2][1] * s.y + m[2][2] * s.z + m[2][3];
  float w = m[3][0] * s.x + m[3][1] * s.y + m[3][2] * s.z + m[3][3];
  // Divides by w to return to three dimensions. A w of 0 leaves x, y and z undivided.
  float iw = w != 0.0f ? 1.0f / w : 1.0f;
  dst->x = x * iw;
  dst->y = y * iw;
  dst->z = z * iw;
}

// ---------------------------------------------------------------------------
// Vectors
// ---------------------------------------------------------------------------
void PSVECAdd(const Vec* a, const Vec* b, Vec* ab) { *ab = Vec{a->x + b->x, a->y + b->y, a->z + b->z}; }
void PSVECSubtract(const Vec* a, const Vec* b, Vec* a_b) { *a_b = Vec{a->x - b->x, a->y - b->y, a->z - b->z}; }
// The new Vec is complete before it is assigned, so dst may be src; C_MTXLookAt relies on this
// when it normalises in place.
void PSVECScale(const Vec* src, Vec* dst, float scale) { *dst = Vec{src->x * scale, src->y * scale, src->z * scale}; }

// A zero vector stays zero instead of causing a division by 0. (3, 0, 4) has the squared length 25
// and becomes (0.6, 0, 0.8).
void PSVECNormalize(const Vec* src, Vec* unit) {
  float sq = PSVECSquareMag(src);
  if (sq <= 0.0f) {
    *unit = Vec{0.0f, 0.0f, 0.0f};
    return;
  }
  PSVECScale(src, unit, 1.0f / std::sqrt(sq));
}

float PSVECSquareMag(const Vec* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }
float PSVECMag(const Vec* v) { return std::sqrt(PSVECSquareMag(v)); }
float PSVECDotProduct(const Vec* a, const Vec* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

// Swapping a and b turns the result round: x × y gives z, y × x gives -z.
void PSVECCrossProduct(const Vec* a, const Vec* b, Vec* axb) {
  *axb = Vec{a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
}

float PSVECSquareDistance(const Vec* a, const Vec* b) {
  Vec d;
  PSVECSubtract(a, b, &d);
  return PSVECSquareMag(&d);
}

float PSVECDistance(const Vec* a, const Vec* b) { return std::sqrt(PSVECSquareDistance(a, b)); }

// The result points against the sum of the two directions: (1, 0, 0) and (0, 1, 0) give (-0.7071,
// -0.7071, 0). Exactly opposite directions cancel and give the zero vector.
void C_VECHalfAngle(const Vec* a, const Vec* b, Vec* half) {
  Vec na, nb, sum;
  PSVECNormalize(a, &na);
  PSVECNormalize(b, &nb);
  PSVECAdd(&na, &nb, &sum);
  PSVECScale(&sum, &sum, -1.0f);
  PSVECNormalize(&sum, half);
}

// Mirrors the direction of src at the surface; its length is lost, as both inputs are normalised
// first. For src (1, -1, 0) and normal (0, 1, 0), d is -1.4142 and the result is (0.7071, 0.7071,
// 0).
void C_VECReflect(const Vec* src, const Vec* normal, Vec* dst) {
  Vec n, s;
  PSVECNormalize(normal, &n);
  PSVECNormalize(src, &s);
  float d = 2.0f * PSVECDotProduct(&s, &n);
  *dst = Vec{s.x - d * n.x, s.y - d * n.y, s.z - d * n.z};
}

// ---------------------------------------------------------------------------
// Quaternions
// ---------------------------------------------------------------------------
void PSQUATAdd(const Quaternion* p, const Quaternion* q, Quaternion* r) {
  *r = Quaternion{p->x + q->x, p->y + q->y, p->z + q->z, p->w + q->w};
}

void PSQUATScale(const Quaternion* q, Quaternion* r, float scale) {
  *r = Quaternion{q->x * scale, q->y * scale, q->z * scale, q->w * scale};
}

float PSQUATDotProduct(const Quaternion* p, const Quaternion* q) {
  return p->x * q->x + p->y * q->y + p->z * q->z + p->w * q->w;
}

void PSQUATNormalize(const Quaternion* src, Quaternion* unit) {
  float sq = PSQUATDotProduct(src, src);
  if (sq <= 0.0f) {
    *unit = Quaternion{0.0f, 0.0f, 0.0f, 0.0f};
    return;
  }
  PSQUATScale(src, unit, 1.0f / std::sqrt(sq));
}

// Dividing the conjugate by the squared length makes this right for quaternions of any nonzero
// length: (0, 0, 0, 2) gives k = 0.25 and w = 0.5. A zero quaternion gives zero.
void PSQUATInverse(const Quaternion* src, Quaternion* inv) {
  float sq = PSQUATDotProduct(src, src);
  if (sq <= 0.0f) {
    *inv = Quaternion{0.0f, 0.0f, 0.0f, 0.0f};
    return;
  }
  float k = 1.0f / sq;
  *inv = Quaternion{-src->x * k, -src->y * k, -src->z * k, src->w * k};
}

void C_QUATRotAxisRad(Quaternion* r, const Vec* axis, float rad) {
  Vec a;
  PSVECNormalize(axis, &a);
  // A quaternion holds half the rotation angle, so a half turn about z gives a sine of 1 and (0,
  // 0, 1, 0) up to rounding.
  float s = std::sin(rad * 0.5f);
  *r = Quaternion{a.x * s, a.y * s, a.z * s, std::cos(rad * 0.5f)};
}

