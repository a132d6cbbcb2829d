// The engine's matrices.
//
// `msmatrix` is stored as the console graphics library stores a matrix: three
// rows of four floats with the translation in floats 3, 7 and 11, then a
// fourth row (floats 12-15) that the engine keeps at (0, 0, 0, 1).  Read as a
// console matrix (`m`, `m44`), points are column vectors.  The engine names the
// elements after the row-vector form of the same matrix (v' = v·M, translation
// in row 3): element m<R><C> lives at float 4·C + R, so `mat.m10` is float 1
// and `mat.X` (= m30) is float 3.
//
// `qfmatrix` is a plain row-major 4×4 matrix in the row-vector form.
#pragma once

#include <cstdint>

struct msmatrix {
  // Elements in memory order, named in the engine's row-vector form.
  struct tElements {
    float m00, m10, m20, X;
    float m01, m11, m21, Y;
    float m02, m12, m22, Z;
    float m03, m13, m23, W;
  };
  union {
    tElements mat;
    float m44[4][4];  // [storage row][float of the row]
    float m[3][4];    // the three rows the console's matrix library works on
  };

  msmatrix() {}  // elements unset, like the console's
  msmatrix(const msmatrix& o) { *this = o; }
  msmatrix& operator=(const msmatrix& o) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) m44[r][c] = o.m44[r][c];
    return *this;
  }
  // Float i of the 16, in memory order.
  float& operator[](int i) { return m44[i >> 2][i & 3]; }
  float operator[](int i) const { return m44[i >> 2][i & 3]; }
};
static_assert(sizeof(msmatrix) == 64, "msmatrix is 16 floats");

struct qfmatrix {
  float M00, M01, M02, M03;
  float M10, M11, M12, M13;
  float M20, M21, M22, M23;
  float M30, M31, M32, M33;
};
static_assert(sizeof(qfmatrix) == 64, "qfmatrix is 16 floats");

// The shared identity matrix (all 16 floats).  Some callers test for it by
// address.
const msmatrix* QFMatrix_GetUnity();

// Floats 0-11; the destination's fourth row is left as it was.
msmatrix* QFMatrix_Copy(msmatrix* pMD, const msmatrix* pMS);
// Affine inverse of the three rows; a matrix that cannot be inverted leaves
// the destination unchanged (nothing is reported).
msmatrix* QFMatrix_Invert(msmatrix* pMD, const msmatrix* pMS);
// M = M1 × M2 in storage order: a point is transformed by M2, then by M1.
// The result may be one of the operands; floats 12-15 of M are left alone.
msmatrix* QFMatrix_Multiply(msmatrix* pM, const msmatrix* pM1, const msmatrix* pM2);
// pOut = pB × pA: a point is transformed by pA first, then by pB.
msmatrix* QFMatrix_MultiplyLogicalOrder(msmatrix* pOut, const msmatrix* pA, const msmatrix* pB);

// Identity rows with a translation / a scale (three rows written).
msmatrix* QFMatrix_CreateIT(msmatrix* pM, float TX, float TY, float TZ);
msmatrix* QFMatrix_CreateIS(msmatrix* pM, float SX, float SY, float SZ);
// Rotation about X, then Y, then Z (angles of 4,096 units to the turn), each
// counter-clockwise seen from the positive axis; with a scale applied after
// the rotation along the fixed axes and a translation.  All 16 floats written.
msmatrix* QFMatrix_CreateIR(msmatrix* pM, int32_t RX, int32_t RY, int32_t RZ);
msmatrix* QFMatrix_CreateIRT(msmatrix* pM, int32_t RX, int32_t RY, int32_t RZ, float TX, float TY, float TZ);
msmatrix* QFMatrix_CreateIRST(msmatrix* pM, int32_t RX, int32_t RY, int32_t RZ, float SX, float SY, float SZ,
                              float TX, float TY, float TZ);

// The same logical matrix moved from qfmatrix storage to msmatrix storage.
msmatrix* QFMatrix_QFToMS(msmatrix* pResult, const qfmatrix* pQFMatrix);

// The three rotation rows of QFMatrix_CreateIRST from the sines and cosines
// of the three angles, rows scaled by SX, SY, SZ.  The locator's builders call
// it with constants for zero angles so that both give the same floats.
inline void QFMatrix_WriteRotationRows(msmatrix* pM, float sx, float cx, float sy, float cy, float sz, float cz,
                                       float SX, float SY, float SZ) {
  pM->m44[0][0] = (cz * cy) * SX;
  pM->m44[0][1] = (cz * sx * sy - sz * cx) * SX;
  pM->m44[0][2] = (sz * sx + cz * cx * sy) * SX;
  pM->m44[1][0] = (sz * cy) * SY;
  pM->m44[1][1] = (cz * cx + sz * sx * sy) * SY;
  pM->m44[1][2] = (sz * cx * sy - cz * sx) * SY;
  pM->m44[2][0] = (-sy) * SZ;
  pM->m44[2][1] = (cy * sx) * SZ;
  pM->m44[2][2] = (cy * cx) * SZ;
}
