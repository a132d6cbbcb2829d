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
