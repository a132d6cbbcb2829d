// The console's matrix, vector and quaternion library, provided on the host.
//
// Storage is the console graphics library's: a matrix `Mtx` is three rows of
// four floats, points are column vectors (p' = M·p) and the translation is the
// fourth float of each row.  `Mtx44` adds a fourth row.  The engine's own
// matrix type overlays this storage, so the layout must not change.
//
// Every function allows its output to be one of its inputs.
#pragma once

#include <cstdint>

typedef float f32;
typedef uint32_t u32;

typedef f32 Mtx[3][4];
typedef f32 (*MtxPtr)[4];
typedef f32 Mtx44[4][4];

struct Vec {
  f32 x, y, z;
};

struct Quaternion {
  f32 x, y, z, w;
};

// ---------------------------------------------------------------------------
// Matrices
// ---------------------------------------------------------------------------
void PSMTXIdentity(Mtx m);
void PSMTXCopy(const Mtx src, Mtx dst);
// ab = a · b: a point is transformed by b first, then by a.
void PSMTXConcat(const Mtx a, const Mtx b, Mtx ab);
// Inverse of an affine matrix (rotation-scale part and translation).  Returns
// 0 and leaves `inv` unchanged when the matrix cannot be inverted, else 1.
u32 PSMTXInverse(const Mtx src, Mtx inv);
// dst = m · src as a point (with translation) / as a direction (without).
void PSMTXMultVec(const Mtx m, const Vec* src, Vec* dst);
void PSMTXMultVecSR(const Mtx m, const Vec* src, Vec* dst);
// Rotation matrix of a quaternion; the translation becomes 0.  The quaternion
// need not be of unit length: it is normalised on the way.
void PSMTXQuat(Mtx m, const Quaternion* q);

inline void C_MTXIdentity(Mtx m) { PSMTXIdentity(m); }
inline void C_MTXCopy(const Mtx src, Mtx dst) { PSMTXCopy(src, dst); }
inline void C_MTXConcat(const Mtx a, const Mtx b, Mtx ab) { PSMTXConcat(a, b, ab); }
inline u32 C_MTXInverse(const Mtx src, Mtx inv) { return PSMTXInverse(src, inv); }
inline void C_MTXMultVec(const Mtx m, const Vec* src, Vec* dst) { PSMTXMultVec(m, src, dst); }
inline void C_MTXMultVecSR(const Mtx m, const Vec* src, Vec* dst) { PSMTXMultVecSR(m, src, dst); }
inline void C_MTXQuat(Mtx m, const Quaternion* q) { PSMTXQuat(m, q); }

// ---------------------------------------------------------------------------
// Quaternions (x, y, z vector part, w scalar part)
// ---------------------------------------------------------------------------
// pq = p · q (Hamilton product): rotating by pq rotates by q first, then by p.
void PSQUATMultiply(const Quaternion* p, const Quaternion* q, Quaternion* pq);
// Unit quaternion of the rotation part of a matrix (rows and columns 0-2).
void C_QUATMtx(Quaternion* r, const Mtx m);
// Spherical linear interpolation from p (t = 0) to q (t = 1) along the shorter
// arc; nearly equal quaternions are interpolated linearly.
void C_QUATSlerp(const Quaternion* p, const Quaternion* q, Quaternion* r, f32 t);

inline void C_QUATMultiply(const Quaternion* p, const Quaternion* q, Quaternion* pq) { PSQUATMultiply(p, q, pq); }

typedef f32 Mtx33[3][3];
// The reordered 3×4 matrix read by skinning: the four columns of a Mtx one
// after the other, (M00, M10, M20), (M01, M11, M21), (M02, M12, M22), and the
// translation (M03, M13, M23).
typedef f32 ROMtx[4][3];
typedef const f32 (*CMtxPtr)[4];
typedef f32 (*ROMtxPtr)[3];
typedef Vec* VecPtr;
typedef Quaternion* QuaternionPtr;

// ---------------------------------------------------------------------------
// More 3×4 matrices
// ---------------------------------------------------------------------------
// Concatenates count pairs: dstBase[i] = a × srcBase[i].
void PSMTXConcatArray(const Mtx a, const Mtx* srcBase, Mtx* dstBase, u32 count);
// Transpose of the 3×3 part; the translation of the result is 0.
void PSMTXTranspose(const Mtx src, Mtx xpose);
// Inverse transpose of the 3×3 part (the matrix for normals), translation 0.
// Answers 0 and leaves the result untouched when src is singular.
u32 PSMTXInvXpose(const Mtx src, Mtx invX);
void PSMTXScale(Mtx m, f32 xS, f32 yS, f32 zS);
// dst = scale × src.
void PSMTXScaleApply(const Mtx src, Mtx dst, f32 xS, f32 yS, f32 zS);
void PSMTXTrans(Mtx m, f32 xT, f32 yT, f32 zT);
// dst = translation × src.
void PSMTXTransApply(const Mtx src, Mtx dst, f32 xT, f32 yT, f32 zT);
// Rotation about 'x', 'y' or 'z' (either case) by an angle in radians; any
// other axis gives the identity.
void PSMTXRotRad(Mtx m, char axis, f32 rad);
void PSMTXRotTrig(Mtx m, char axis, f32 sinA, f32 cosA);
// Rotation about an arbitrary axis (normalised here).
void PSMTXRotAxisRad(Mtx m, const Vec* axis, f32 rad);
void PSMTXMultVecArray(const Mtx m, const Vec* srcBase, Vec* dstBase, u32 count);
// A look-at view matrix: the camera at camPos looking at target, y up along camUp.
void C_MTXLookAt(Mtx m, const Vec* camPos, const Vec* camUp, const Vec* target);
// The reordered form used by skinning (see ROMtx).
void PSMTXReorder(const Mtx src, ROMtx dest);
void PSMTXROMultVecArray(const ROMtx m, const Vec* srcBase, Vec* dstBase, u32 count);

// ---------------------------------------------------------------------------
// Projections.  Clip depth runs from −w at the near plane to 0 at the far
// plane (P22 = −n/(f − n), P23 = −f·n/(f − n) for the perspective kinds).
// ---------------------------------------------------------------------------
// Vertical field of view in degrees, aspect = width / height.
void C_MTXPerspective(Mtx44 m, f32 fovY, f32 aspect, f32 n, f32 f);
void C_MTXFrustum(Mtx44 m, f32 t, f32 b, f32 l, f32 r, f32 n, f32 f);
void C_MTXOrtho(Mtx44 m, f32 t, f32 b, f32 l, f32 r, f32 n, f32 f);
// Texture matrices that project into a light's view: s/q = scaleS × NDC x +
// transS and t/q = scaleT × NDC y + transT.
void C_MTXLightPerspective(Mtx m, f32 fovY, f32 aspect, f32 scaleS, f32 scaleT, f32 transS, f32 transT);
void C_MTXLightFrustum(Mtx m, f32 t, f32 b, f32 l, f32 r, f32 n, f32 scaleS, f32 scaleT, f32 transS, f32 transT);
void C_MTXLightOrtho(Mtx m, f32 t, f32 b, f32 l, f32 r, f32 scaleS, f32 scaleT, f32 transS, f32 transT);

// ---------------------------------------------------------------------------
// 4×4 matrices
// ---------------------------------------------------------------------------
void PSMTX44Identity(Mtx44 m);
void PSMTX44Copy(const Mtx44 src, Mtx44 dst);
void PSMTX44Concat(const Mtx44 a, const Mtx44 b, Mtx44 ab);
void PSMTX44Transpose(const Mtx44 src, Mtx44 xpose);
// Full 4×4 inverse; answers 0 and leaves inv untouched when singular.
u32 PSMTX44Inverse(const Mtx44 src, Mtx44 inv);
// Point transform with the perspective division.
void PSMTX44MultVec(const Mtx44 m, const Vec* src, Vec* dst);

// ---------------------------------------------------------------------------
// Vectors
// ---------------------------------------------------------------------------
void PSVECAdd(const Vec* a, const Vec* b, Vec* ab);
void PSVECSubtract(const Vec* a, const Vec* b, Vec* a_b);
void PSVECScale(const Vec* src, Vec* dst, f32 scale);
// A zero vector stays zero.
void PSVECNormalize(const Vec* src, Vec* unit);
f32 PSVECSquareMag(const Vec* v);
f32 PSVECMag(const Vec* v);
f32 PSVECDotProduct(const Vec* a, const Vec* b);
void PSVECCrossProduct(const Vec* a, const Vec* b, Vec* axb);
f32 PSVECSquareDistance(const Vec* a, const Vec* b);
f32 PSVECDistance(const Vec* a, const Vec* b);
// Half-angle vector of two incident directions: normalise(−(â + b̂)); zero
// when they cancel.
void C_VECHalfAngle(const Vec* a, const Vec* b, Vec* half);
// Reflection of the incident direction src about the normal.
void C_VECReflect(const Vec* src, const Vec* normal, Vec* dst);

// ---------------------------------------------------------------------------
// More quaternions
// ---------------------------------------------------------------------------
void PSQUATAdd(const Quaternion* p, const Quaternion* q, Quaternion* r);
void PSQUATScale(const Quaternion* q, Quaternion* r, f32 scale);
f32 PSQUATDotProduct(const Quaternion* p, const Quaternion* q);
void PSQUATNormalize(const Quaternion* src, Quaternion* unit);
void PSQUATInverse(const Quaternion* src, Quaternion* inv);
void C_QUATRotAxisRad(Quaternion* r, const Vec* axis, f32 rad);
