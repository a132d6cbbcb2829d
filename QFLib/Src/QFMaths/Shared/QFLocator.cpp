// The locator and its matrix builders.
#include "QFMaths/QFLocator.h"

#include "QFDebug/QFDebug.h"
#include "QFMaths/QFTrig.h"

namespace {
// One builder: bX, bY, bZ say which angles are not zero (a zero angle is put
// in as sine 0 and cosine 1, without a table look-up); bScale and bTrans say
// whether the builder has a scale and a translation.  The rows come from the
// same expression as QFMatrix_CreateIRST, so both give the same floats.
template <bool bX, bool bY, bool bZ, bool bScale, bool bTrans>
void Build(msmatrix* pM, int32_t AX, int32_t AY, int32_t AZ, float SX, float SY, float SZ, float TX, float TY,
           float TZ) {
  // The flags are template constants, so an angle whose flag is false is not read at all. A
  // builder picked with the wrong mask would drop that turn silently.
  const float sx = bX ? QFTrig_Sin(AX) : 0.0f, cx = bX ? QFTrig_Cos(AX) : 1.0f;
  const float sy = bY ? QFTrig_Sin(AY) : 0.0f, cy = bY ? QFTrig_Cos(AY) : 1.0f;
  const float sz = bZ ? QFTrig_Sin(AZ) : 0.0f, cz = bZ ? QFTrig_Cos(AZ) : 1.0f;
  if (bScale)
    QFMatrix_WriteRotationRows(pM, sx, cx, sy, cy, sz, cz, SX, SY, SZ);
  else
    QFMatrix_WriteRotationRows(pM, sx, cx, sy, cy, sz, cz, 1.0f, 1.0f, 1.0f);
  // Without bTrans the last column keeps what pM held before, so a caller that needs a zero
  // translation has to write it itself.
  if (bTrans) {
    pM->m44[0][3] = TX;
    pM->m44[1][3] = TY;
    pM->m44[2][3] = TZ;
  }
}
}  // namespace

// Stamps out four public builders for one pattern of angles: rotation only, with scale, with
// translation, and with both. In the suffix a letter marks an angle that is used and a 0 one that
// is taken as zero; the three flags must agree with it.
#define QFLOCATOR_DEFINE_BUILDERS(Angles, bX, bY, bZ)                                                             \
  void tMatrixOpt::CreateIR##Angles(msmatrix* pM, int32_t AX, int32_t AY, int32_t AZ) {                          \
    Build<bX, bY, bZ, false, false>(pM, AX, AY, AZ, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);                         \
  }                                                                                                              \
  void tMatrixOpt::CreateIRS##Angles(msmatrix* pM, int32_t AX, int32_t AY, int32_t AZ, float SX, float SY,       \
                                     float SZ) {                                                                 \
    Build<bX, bY, bZ, true, false>(pM, AX, AY, AZ, SX, SY, SZ, 0.0f, 0.0f, 0.0f);                                \
  }                                                                                                              \
  void tMatrixOpt::CreateIRT##Angles(msmatrix* pM, int32_t AX, int32_t AY, int32_t AZ, float TX, float TY,       \
                                     float TZ) {                                                                 \
    Build<bX, bY, bZ, false, true>(pM, AX, AY, AZ, 1.0f, 1.0f, 1.0f, TX, TY, TZ);                                \
  }                                                                                                              \
  void tMatrixOpt::CreateIRST##Angles(msmatrix* pM, int32_t AX, int32_t AY, int32_t AZ, float SX, float SY,      \
                                      float SZ, float TX, float TY, float TZ) {                                  \
    Build<bX, bY, bZ, true, true>(pM, AX, AY, AZ, SX, SY, SZ, TX, TY, TZ);                                       \
  }
// The eight patterns cover each combination of zero and non-zero angles, so each table below can
// be filled for mask values 0 to 7.
QFLOCATOR_DEFINE_BUILDERS(XYZ, true, true, true)
QFLOCATOR_DEFINE_BUILDERS(XY0, true, true, false)
QFLOCATOR_DEFINE_BUILDERS(X0Z, true, false, true)
QFLOCATOR_DEFINE_BUILDERS(X00, true, false, false)
QFLOCATOR_DEFINE_BUILDERS(0YZ, false, true, true)
QFLOCATOR_DEFINE_BUILDERS(0Y0, false, true, false)
QFLOCATOR_DEFINE_BUILDERS(00Z, false, false, true)
QFLOCATOR_DEFINE_BUILDERS(000, false, false, false)
#undef QFLOCATOR_DEFINE_BUILDERS

tMatrixOpt::tCreateIRFn tMatrixOpt::CreateIRFn[8] = {CreateIRXYZ, CreateIRXY0, CreateIRX0Z, CreateIRX00,
                                                     CreateIR0YZ, CreateIR0Y0, CreateIR00Z, CreateIR000};
// The four tables share one order, and it must match m_RotateMask: 4 for a zero X angle, 2 for a
// zero Y and 1 for a zero Z. Entry 3 (2 + 1) is therefore the X00 builder.
tMatrixOpt::tCreateIRSFn tMatrixOpt::CreateIRSFn[8] = {CreateIRSXYZ, CreateIRSXY0, CreateIRSX0Z, CreateIRSX00,
                                                       CreateIRS0YZ, CreateIRS0Y0, CreateIRS00Z, CreateIRS000};
tMatrixOpt::tCreateIRTFn tMatrixOpt::CreateIRTFn[8] = {CreateIRTXYZ, CreateIRTXY0, CreateIRTX0Z, CreateIRTX00,
                                                       CreateIRT0YZ, CreateIRT0Y0, CreateIRT00Z, CreateIRT000};
tMatrixOpt::tCreateIRSTFn tMatrixOpt::CreateIRSTFn[8] = {CreateIRSTXYZ, CreateIRSTXY0, CreateIRSTX0Z,
                                                         CreateIRSTX00, CreateIRST0YZ, CreateIRST0Y0,
                                                         CreateIRST00Z, CreateIRST000};

// The translation column stays as it was; GetMatrix clears it afterwards when the position is
// known to be zero.
void tMatrixOpt::CreateIS(msmatrix* pM, float SX, float SY, float SZ) {
  Build<false, false, false, true, false>(pM, 0, 0, 0, SX, SY, SZ, 0.0f, 0.0f, 0.0f);
}

// With all angle flags false no sine or cosine is looked up, and the angles passed as 0 are only
// placeholders.
void tMatrixOpt::CreateIT(msmatrix* pM, float TX, float TY, float TZ) {
  Build<false, false, false, false, true>(pM, 0, 0, 0, 1.0f, 1.0f, 1.0f, TX, TY, TZ);
}

void tMatrixOpt::CreateIST(msmatrix* pM, float SX, float SY, float SZ, float TX, float TY, float TZ) {
  Build<false, false, false, true, true>(pM, 0, 0, 0, SX, SY, SZ, TX, TY, TZ);
}

// Puts the scale, both forms of the rotation, the position and the matrix into agreement at
// identity, so each of them can be marked valid at once. STATE_WORLD stays clear, because no world
// matrix has been made yet.
void tQFLocator::Initialise() {
  m_Scale = qfvector(1.0f, 1.0f, 1.0f);
  m_Rotation = sintVector{0, 0, 0};
  // 7 is 4 + 2 + 1: all three angles are zero.
  m_RotateMask = 7;
  m_Position = qfvector(0.0f, 0.0f, 0.0f);
  // A whole-struct assignment, which also sets the fourth row. QFMatrix_Copy, used by SetMatrix,
  // writes only three rows and relies on the fourth being there already.
  m_Matrix.m_Matrix = *QFMatrix_GetUnity();
  QFQuat_Identity(&m_Quaternion);
  m_State = STATE_SCALE | STATE_EULER | STATE_POSITION | STATE_MATRIX | STATE_QUATERNION | STATE_UNIT_SCALE |
            STATE_ZERO_POSITION | STATE_ZERO_ROTATION;
}

// Marks the cached matrix stale instead of rebuilding it; the next GetMatrix does that work. The
// rotation and scale need valid bits of their own by then. The zero flag is cleared even for (0,
// 0, 0), which only costs the shortcut, not the result.
void tQFLocator::SetPosition(float PX, float PY, float PZ) {
  m_Position.X = PX;
  m_Position.Y = PY;
  m_Position.Z = PZ;
  m_State |= STATE_POSITION;
  m_State &= ~(STATE_MATRIX | STATE_ZERO_POSITION | STATE_WORLD);
}

// As in SetPosition, the unit flag is dropped without looking at the values, so a scale of (1, 1,
// 1) takes the general scaling path.
void tQFLocator::SetScale(float SX, float SY, float SZ) {
  m_Scale.X = SX;
  m_Scale.Y = SY;
  m_Scale.Z = SZ;
  m_State |= STATE_SCALE;
  m_State &= ~(STATE_MATRIX | STATE_UNIT_SCALE | STATE_WORLD);
}

// The quaternion described the old rotation, so its bit goes together with the matrix. From here
// on the angles are the only valid source of the rotation.
void tQFLocator::SetEulerAngles(int32_t AX, int32_t AY, int32_t AZ) {
  m_Rotation = sintVector{AX, AY, AZ};
  m_State |= STATE_EULER;
  m_State &= ~(STATE_MATRIX | STATE_QUATERNION | STATE_ZERO_ROTATION | STATE_WORLD);
  // Angles (0, 512, 0) give 4 + 0 + 1 = 5, which selects the 0Y0 entry of the builder tables.
  // Three zero angles give 7 and the 000 entry.
  m_RotateMask = (AX == 0 ? 4u : 0u) + (AY == 0 ? 2u : 0u) + (AZ == 0 ? 1u : 0u);
}

// The matrix becomes the one source of truth and the separate parts lose their valid bits. Hint is
// a promise by the caller that some parts are trivial; it is not checked against the matrix.
void tQFLocator::SetMatrix(const msmatrix* pMat, uint32_t Hint) {
  QFMatrix_Copy(&m_Matrix.m_Matrix, pMat);
  m_State &= ~(STATE_QUATERNION | STATE_WORLD);
  m_State |= STATE_MATRIX;
  m_State &= ~(STATE_EULER | STATE_POSITION | STATE_SCALE | STATE_UNIT_SCALE | STATE_ZERO_POSITION |
               STATE_ZERO_ROTATION);
  // A promised part is stored with its trivial value as well as flagged, so it stays usable after
  // a later setter makes the matrix stale.
  if (Hint & STATE_UNIT_SCALE) {
    m_Scale = qfvector(1.0f, 1.0f, 1.0f);
    m_State |= STATE_SCALE | STATE_UNIT_SCALE;
  }
  if (Hint & STATE_ZERO_POSITION) {
    m_Position = qfvector(0.0f, 0.0f, 0.0f);
    m_State |= STATE_POSITION | STATE_ZERO_POSITION;
  }
  // Only the angles are restored here. The quaternion stays invalid, so a later rebuild takes the
  // Euler path.
  if (Hint & STATE_ZERO_ROTATION) {
    m_Rotation = sintVector{0, 0, 0};
    m_RotateMask = 7;
    m_State |= STATE_EULER | STATE_ZERO_ROTATION;
  }
}

#if ORBIAN_RELEASE_BUILD
// Keeps the cached matrix if it was already known to have unit scale. The test must come before
// the flag is set below, or a scaled matrix would be kept.
void tQFLocator::SetNoScale() {
  if ((m_State & STATE_MATRIX) && !(m_State & STATE_UNIT_SCALE)) m_State &= ~(STATE_MATRIX | STATE_WORLD);
  m_State |= STATE_UNIT_SCALE | STATE_SCALE;
  m_Scale = qfvector(1.0f, 1.0f, 1.0f);
}

// Same scheme as SetNoScale: a matrix is dropped unless its position was already known to be zero.
void tQFLocator::SetNoPosition() {
  if ((m_State & STATE_MATRIX) && !(m_State & STATE_ZERO_POSITION)) m_State &= ~(STATE_MATRIX | STATE_WORLD);
  m_State |= STATE_ZERO_POSITION | STATE_POSITION;
  m_Position = qfvector(0.0f, 0.0f, 0.0f);
}

// Unlike the two methods above, this drops the matrix without testing whether the rotation was
// zero already.
void tQFLocator::SetNoEulerAngles() {
  m_Rotation = sintVector{0, 0, 0};
  m_State &= ~(STATE_WORLD | STATE_QUATERNION | STATE_MATRIX);
  m_State |= STATE_ZERO_ROTATION | STATE_EULER;
  m_RotateMask = 7;
}
#endif

// Returns the cached matrix, building it first if a setter made it stale. The pointer is to the
// locator's own storage, so its contents change with later calls.
msmatrix* tQFLocator::GetMatrix() {
  msmatrix* pM = &m_Matrix.m_Matrix;
  if (m_State & STATE_MATRIX) return pM;

  const bool bUnitScale = (m_State & STATE_UNIT_SCALE) != 0;
  const bool bZeroPosition = (m_State & STATE_ZERO_POSITION) != 0;
  const qfvector& S = m_Scale;
  const qfvector& P = m_Position;

  // The angles win when both they and the quaternion are valid. Scale and position must be valid
  // too, since the build uses all three parts.
  if ((m_State & (STATE_EULER | STATE_POSITION | STATE_SCALE)) == (STATE_EULER | STATE_POSITION | STATE_SCALE)) {
    m_State |= STATE_MATRIX;
    const sintVector& R = m_Rotation;
    // The mask indexes tables of eight entries; the & 7 keeps it inside them.
    const uint32_t mask = m_RotateMask & 7;
    // The flag gives the shortest way. Zero angles set through SetEulerAngles lack it and arrive
    // with mask 7 instead, which leads to the same rotation.
    if (m_State & STATE_ZERO_ROTATION) {
      if (bZeroPosition) {
        if (bUnitScale)
          QFMatrix_Copy(pM, QFMatrix_GetUnity());
        else
          tMatrixOpt::CreateIS(pM, S.X, S.Y, S.Z);
      } else if (bUnitScale) {
        tMatrixOpt::CreateIT(pM, P.X, P.Y, P.Z);
      } else {
        tMatrixOpt::CreateIST(pM, S.X, S.Y, S.Z, P.X, P.Y, P.Z);
      }
    } else if (bZeroPosition) {
      // Angles (100, 0, 0) have mask 3, so CreateIRX00 or CreateIRSX00 runs and only the X sine
      // and cosine are looked up.
      if (bUnitScale)
        tMatrixOpt::CreateIRFn[mask](pM, R.X, R.Y, R.Z);
      else
        tMatrixOpt::CreateIRSFn[mask](pM, R.X, R.Y, R.Z, S.X, S.Y, S.Z);
    } else if (bUnitScale) {
      tMatrixOpt::CreateIRTFn[mask](pM, R.X, R.Y, R.Z, P.X, P.Y, P.Z);
    } else {
      tMatrixOpt::CreateIRSTFn[mask](pM, R.X, R.Y, R.Z, S.X, S.Y, S.Z, P.X, P.Y, P.Z);
    }
    // The builders without a translation keep floats 3, 7, 11 as they were,
    // which may be an old position (a matrix set directly, or a position
    // since reset); a position known to be zero is written as zero.
    if (bZeroPosition) {
      m_Matrix.SetM30(0.0f);
      m_Matrix.SetM31(0.0f);
      m_Matrix.SetM32(0.0f);
    }
    return pM;
  }

  if ((m_State & (STATE_QUATERNION | STATE_POSITION | STATE_SCALE)) ==
      (STATE_QUATERNION | STATE_POSITION | STATE_SCALE)) {
    // The conversion writes into the same matrix, so translation and scale have to be put in after
    // it.
    QFQuat_CreateMatrix(&m_Quaternion, pM);
    const float tx = bZeroPosition ? 0.0f : P.X, ty = bZeroPosition ? 0.0f : P.Y, tz = bZeroPosition ? 0.0f : P.Z;
    m_Matrix.SetM30(tx);
    m_Matrix.SetM31(ty);
    m_Matrix.SetM32(tz);
    if (!bUnitScale) {
      // S.X goes to the same three terms whose length GetScale takes as X, so apart from sign and
      // rounding the factors can be read back from the matrix.
      m_Matrix.SetM00(m_Matrix.GetM00() * S.X);
      m_Matrix.SetM10(m_Matrix.GetM10() * S.X);
      m_Matrix.SetM20(m_Matrix.GetM20() * S.X);
      m_Matrix.SetM01(m_Matrix.GetM01() * S.Y);
      m_Matrix.SetM11(m_Matrix.GetM11() * S.Y);
      m_Matrix.SetM21(m_Matrix.GetM21() * S.Y);
      m_Matrix.SetM02(m_Matrix.GetM02() * S.Z);
      m_Matrix.SetM12(m_Matrix.GetM12() * S.Z);
      m_Matrix.SetM22(m_Matrix.GetM22() * S.Z);
    }
    m_State |= STATE_MATRIX;
    return pM;
  }

  // Reached when neither set of parts is complete, for example after SetMatrix with a hint of 0
  // followed by SetScale: the matrix is then stale and no rotation is known.
  QFFAIL("Locator has no valid rotation and/or scale info!");
  return nullptr;
}

// Takes the position from the matrix on the first request and keeps it. Writing through the
// returned pointer changes no state bits, so the matrix would not follow; SetPosition is the way
// to move the locator.
qfvector* tQFLocator::GetPosition() {
  QFASSERT(m_State != STATE_NOT_INITIALISED, "Locator not initialised!");
  if (m_State & STATE_POSITION) return &m_Position;
  if (m_State & STATE_MATRIX) {
    const msmatrix& M = m_Matrix.m_Matrix;
    m_Position.X = M.mat.X;
    m_Position.Y = M.mat.Y;
    m_Position.Z = M.mat.Z;
    m_State |= STATE_POSITION;
    // The value read may be non-zero, and a set zero flag would make a later rebuild ignore it.
    m_State &= ~STATE_ZERO_POSITION;
    return &m_Position;
  }
  QFFAIL("No position set in Locator!");
  return nullptr;
}

// A scale read back from the matrix comes from lengths, so it is never negative: a factor of -2
// comes back as 2.
qfvector* tQFLocator::GetScale() {
  QFASSERT(m_State != STATE_NOT_INITIALISED, "Locator not initialised!");
  if (m_State & STATE_SCALE) return &m_Scale;
  if (m_State & STATE_MATRIX) {
    const tMatrixOpt& M = m_Matrix;
    const qfvector c0(M.GetM00(), M.GetM10(), M.GetM20());
    const qfvector c1(M.GetM01(), M.GetM11(), M.GetM21());
    const qfvector c2(M.GetM02(), M.GetM12(), M.GetM22());
    m_Scale.X = QFVector_Length(&c0);
    m_Scale.Y = QFVector_Length(&c1);
    m_Scale.Z = QFVector_Length(&c2);
    // STATE_UNIT_SCALE is not set even if all three lengths are 1; a rebuild then simply
    // multiplies by them.
    m_State |= STATE_SCALE;
    return &m_Scale;
  }
  QFFAIL("No scale set in Locator!");
  return nullptr;
}

// Gives parent × local, so a point goes through the locator first and the parent second. The
// result goes only to pResult; the locator keeps just the flag, which the setters clear when they
// drop the matrix.
void tQFLocator::CalculateWorld(msmatrix* pResult, const msmatrix* pParentMatrix) {
  if (!(m_State & STATE_MATRIX)) GetMatrix();
  QFMatrix_Multiply(pResult, pParentMatrix, &m_Matrix.m_Matrix);
  m_State |= STATE_WORLD;
}
