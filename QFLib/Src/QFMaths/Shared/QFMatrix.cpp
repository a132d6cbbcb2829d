// Matrix functions of the engine's maths.  Products and inverses go to the
// console's matrix library, which works on the same storage.
#include "QFMaths/QFMatrix.h"

#include <cstring>

#include "Platform/MTX.h"
#include "QFMaths/QFTrig.h"

namespace {
// Kept apart from the other writers because not all builders call it: QFMatrix_CreateIT and
// QFMatrix_CreateIS leave the fourth row of their target as it was.
void WriteFourthRow(msmatrix* pM) {
  pM->m44[3][0] = 0.0f;
  pM->m44[3][1] = 0.0f;
  pM->m44[3][2] = 0.0f;
  pM->m44[3][3] = 1.0f;
}

void WriteTranslation(msmatrix* pM, float TX, float TY, float TZ) {
  pM->m44[0][3] = TX;
  pM->m44[1][3] = TY;
  pM->m44[2][3] = TZ;
}

// The identity rows with a scale on the diagonal and a translation.
void WriteScaleRows(msmatrix* pM, float SX, float SY, float SZ, float TX, float TY, float TZ) {
  pM->m44[0][0] = SX;
  pM->m44[0][1] = 0.0f;
  pM->m44[0][2] = 0.0f;
  pM->m44[1][0] = 0.0f;
  pM->m44[1][1] = SY;
  pM->m44[1][2] = 0.0f;
  pM->m44[2][0] = 0.0f;
  pM->m44[2][1] = 0.0f;
  pM->m44[2][2] = SZ;
  WriteTranslation(pM, TX, TY, TZ);
}
}  // namespace

// Built once, on the first call, and shared by all callers, hence the const pointer; copy it to
// get a matrix to change.
const msmatrix* QFMatrix_GetUnity() {
  static const msmatrix s_Unity = [] {
    msmatrix m;
    WriteScaleRows(&m, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    WriteFourthRow(&m);
    return m;
  }();
  return &s_Unity;
}

// Copies three rows of four floats. The fourth row of pMD is not touched, so it must be set
// already if it will be read.
msmatrix* QFMatrix_Copy(msmatrix* pMD, const msmatrix* pMS) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) pMD->m[r][c] = pMS->m[r][c];
  return pMD;
}

msmatrix* QFMatrix_Invert(msmatrix* pMD, const msmatrix* pMS) {
  PSMTXInverse(pMS->m, pMD->m);
  return pMD;
}

// The product applies pM2 to a point first and pM1 second. RotationAbout passes one matrix as both
// result and left operand, so this has to keep working in place.
msmatrix* QFMatrix_Multiply(msmatrix* pM, const msmatrix* pM1, const msmatrix* pM2) {
  PSMTXConcat(pM1->m, pM2->m, pM->m);
  return pM;
}

// Swaps the operands so that the arguments read in the order of application: pA first, then pB.
msmatrix* QFMatrix_MultiplyLogicalOrder(msmatrix* pOut, const msmatrix* pA, const msmatrix* pB) {
  return QFMatrix_Multiply(pOut, pB, pA);
}

msmatrix* QFMatrix_CreateIT(msmatrix* pM, float TX, float TY, float TZ) {
  WriteScaleRows(pM, 1.0f, 1.0f, 1.0f, TX, TY, TZ);
  return pM;
}

msmatrix* QFMatrix_CreateIS(msmatrix* pM, float SX, float SY, float SZ) {
  WriteScaleRows(pM, SX, SY, SZ, 0.0f, 0.0f, 0.0f);
  return pM;
}

msmatrix* QFMatrix_CreateIRST(msmatrix* pM, int32_t RX, int32_t RY, int32_t RZ, float SX, float SY, float SZ,
                              float TX, float TY, float TZ) {
  QFMatrix_WriteRotationRows(pM, QFTrig_Sin(RX), QFTrig_Cos(RX), QFTrig_Sin(RY), QFTrig_Cos(RY), QFTrig_Sin(RZ),
                             QFTrig_Cos(RZ), SX, SY, SZ);
  WriteTranslation(pM, TX, TY, TZ);
  WriteFourthRow(pM);
  return pM;
}

msmatrix* QFMatrix_CreateIRT(msmatrix* pM, int32_t RX, int32_t RY, int32_t RZ, float TX, float TY, float TZ) {
  return QFMatrix_CreateIRST(pM, RX, RY, RZ, 1.0f, 1.0f, 1.0f, TX, TY, TZ);
}

msmatrix* QFMatrix_CreateIR(msmatrix* pM, int32_t RX, int32_t RY, int32_t RZ) {
  return QFMatrix_CreateIRST(pM, RX, RY, RZ, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
}

// Transposes: float 12 of the source (r = 3, c = 0) lands in m44[0][3], the translation column
// used here. The local copies let source and result share storage.
msmatrix* QFMatrix_QFToMS(msmatrix* pResult, const qfmatrix* pQFMatrix) {
  float src[16];
  std::memcpy(src, pQFMatrix, sizeof(src));
  msmatrix t;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) t.m44[c][r] = src[4 * r + c];
  *pResult = t;
  return pResult;
}
