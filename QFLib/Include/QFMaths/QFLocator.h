// The locator: where a thing is (position, scale, rotation as three integer
// Euler angles or a quaternion) and the matrix made from them.
//
// State bits say which parts are valid and which are known to be trivial.
// The matrix is rebuilt lazily, on the first GetMatrix or CalculateWorld after
// a change, by one of 32 builders chosen by which parts are trivial and which
// angles are zero, so a zero angle costs no table look-up and no product.
#pragma once

#include <cstdint>

#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFQuat.h"
#include "QFMaths/QFVector.h"

// Three Euler angles, 4,096 units to the turn.
struct sintVector {
  int32_t X, Y, Z;
};

// The locator's matrix with its builders.
class tMatrixOpt {
 public:
  typedef void (*tCreateIRFn)(msmatrix* pM, int32_t AX, int32_t AY, int32_t AZ);
  typedef void (*tCreateIRSFn)(msmatrix* pM, int32_t AX, int32_t AY, int32_t AZ, float SX, float SY, float SZ);
  typedef void (*tCreateIRTFn)(msmatrix* pM, int32_t AX, int32_t AY, int32_t AZ, float TX, float TY, float TZ);
  typedef void (*tCreateIRSTFn)(msmatrix* pM, int32_t AX, int32_t AY, int32_t AZ, float SX, float SY, float SZ,
                                float TX, float TY, float TZ);

  // Builders indexed by the locator's rotate mask (bit 2: X angle zero, bit 1:
  // Y, bit 0: Z).  Each writes what QFMatrix_CreateIRST writes into the three
  // rotation-scale rows, and the translation when it has one; builders
  // without a translation leave floats 3, 7, 11 alone.  The fourth row is
  // never written.
  static tCreateIRFn CreateIRFn[8];
  static tCreateIRSFn CreateIRSFn[8];
  static tCreateIRTFn CreateIRTFn[8];
  static tCreateIRSTFn CreateIRSTFn[8];

#define QFLOCATOR_DECLARE_BUILDERS(Angles)                                                                    \
  static void CreateIR##Angles(msmatrix* pM, int32_t AX, int32_t AY, int32_t AZ);                            \
  static void CreateIRS##Angles(msmatrix* pM, int32_t AX, int32_t AY, int32_t AZ, float SX, float SY, float SZ); \
  static void CreateIRT##Angles(msmatrix* pM, int32_t AX, int32_t AY, int32_t AZ, float TX, float TY, float TZ); \
  static void CreateIRST##Angles(msmatrix* pM, int32_t AX, int32_t AY, int32_t AZ, float SX, float SY, float SZ, \
                                 float TX, float TY, float TZ);
  QFLOCATOR_DECLARE_BUILDERS(XYZ)
  QFLOCATOR_DECLARE_BUILDERS(XY0)
  QFLOCATOR_DECLARE_BUILDERS(X0Z)
  QFLOCATOR_DECLARE_BUILDERS(X00)
  QFLOCATOR_DECLARE_BUILDERS(0YZ)
  QFLOCATOR_DECLARE_BUILDERS(0Y0)
  QFLOCATOR_DECLARE_BUILDERS(00Z)
  QFLOCATOR_DECLARE_BUILDERS(000)
#undef QFLOCATOR_DECLARE_BUILDERS

  // Without rotation: scale only (translation left alone), translation only
  // (identity rotation), both.
  static void CreateIS(msmatrix* pM, float SX, float SY, float SZ);
  static void CreateIT(msmatrix* pM, float TX, float TY, float TZ);
  static void CreateIST(msmatrix* pM, float SX, float SY, float SZ, float TX, float TY, float TZ);

  // Elements in the engine's row-column naming (m<R><C> at float 4·C + R).
  float GetM00() const { return m_Matrix.mat.m00; }
  float GetM01() const { return m_Matrix.mat.m01; }
  float GetM02() const { return m_Matrix.mat.m02; }
  float GetM10() const { return m_Matrix.mat.m10; }
  float GetM11() const { return m_Matrix.mat.m11; }
  float GetM12() const { return m_Matrix.mat.m12; }
  float GetM20() const { return m_Matrix.mat.m20; }
  float GetM21() const { return m_Matrix.mat.m21; }
  float GetM22() const { return m_Matrix.mat.m22; }
  void SetM00(float v) { m_Matrix.mat.m00 = v; }
  void SetM01(float v) { m_Matrix.mat.m01 = v; }
  void SetM02(float v) { m_Matrix.mat.m02 = v; }
  void SetM10(float v) { m_Matrix.mat.m10 = v; }
  void SetM11(float v) { m_Matrix.mat.m11 = v; }
  void SetM12(float v) { m_Matrix.mat.m12 = v; }
  void SetM20(float v) { m_Matrix.mat.m20 = v; }
  void SetM21(float v) { m_Matrix.mat.m21 = v; }
  void SetM22(float v) { m_Matrix.mat.m22 = v; }
  void SetM30(float v) { m_Matrix.mat.X = v; }
  void SetM31(float v) { m_Matrix.mat.Y = v; }
  void SetM32(float v) { m_Matrix.mat.Z = v; }

  msmatrix m_Matrix;
};

class tQFLocator {
 public:
  enum : uint32_t {
    STATE_NOT_INITIALISED = 0x8,  // a state equal to this: never initialised
    STATE_MATRIX = 0x10,          // the matrix is valid
    STATE_EULER = 0x20,           // the Euler angles are valid
    STATE_POSITION = 0x40,        // the position is valid
    STATE_SCALE = 0x80,           // the scale is valid
    STATE_QUATERNION = 0x100,     // the quaternion is valid
    STATE_UNIT_SCALE = 0x200,     // the scale is known to be (1, 1, 1)
    STATE_ZERO_POSITION = 0x400,  // the position is known to be (0, 0, 0)
    STATE_ZERO_ROTATION = 0x800,  // the rotation is known to be zero
    STATE_WORLD = 0x1000,         // a world matrix was computed from the matrix
  };

  tQFLocator() { Initialise(); }

  // Unit scale, zero angles and position, identity matrix and quaternion.
  void Initialise();

  void SetPosition(float PX, float PY, float PZ);
  void SetPosition(const qfvector& rVector) { SetPosition(rVector.X, rVector.Y, rVector.Z); }
  void SetScale(float SX, float SY, float SZ);
  void SetEulerAngles(int32_t AX, int32_t AY, int32_t AZ);
  // Copies the three rows of Mat.  Hint 0: only the matrix is known.  Hint
  // bits STATE_UNIT_SCALE, STATE_ZERO_POSITION, STATE_ZERO_ROTATION say the
  // matrix has that trivial part, which then becomes valid.
  void SetMatrix(const msmatrix* pMat, uint32_t Hint);

#if ORBIAN_RELEASE_BUILD
  // Mark a part as trivial.  The matrix goes stale only when the part was
  // not already known to be trivial (the angles: always).
  void SetNoScale();
  void SetNoPosition();
  void SetNoEulerAngles();
#endif

  // Null (after an assertion) when the part cannot be derived.
  qfvector* GetPosition();
  qfvector* GetScale();
  msmatrix* GetMatrix();

  // pResult = pParentMatrix × own matrix: the locator's transform first, then
  // the parent's.
  void CalculateWorld(msmatrix* pResult, const msmatrix* pParentMatrix);

  uint32_t* GetState() { return &m_State; }
  uint32_t GetRotateMask() const { return m_RotateMask; }

 private:
  qfvector m_Position;
  qfvector m_Scale;
  qfquat m_Quaternion;
  sintVector m_Rotation;
  uint32_t m_State;
  uint32_t m_RotateMask;
  tMatrixOpt m_Matrix;
};
