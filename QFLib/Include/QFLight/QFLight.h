// The light asset: colours, placement, attenuation, spot cone and type, and
// the global ambient colour and multiplier, which the hardware light manager
// applies with the lights.
//
// The placement matrix holds the direction in its third column and the
// position in its fourth (x, y, z of rows 0 to 2).  Angles are in engine
// units, 4096 to a full turn.
#pragma once

#include <cstdint>

#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFVector.h"

class tWIIBitmap;

class tQFLight {
 public:
  // The type's start-up, once, in the engine's start-up order.
  static void Initialise();
  // Empties the list of lights gathered for the frame (the render sort bins
  // call it when a scene ends without keeping its lights).
  static void ClearLights();

  enum tLightType : int32_t {
    DIRECTION = 0,
    POSITION = 1,
    SPOT = 2,
  };

  // The light's shadow buffer (a render target), or null when it has none.
  tWIIBitmap* GetLightBuffer() const;
  // The texture-matrix register that maps positions into the light buffer.
  uint32_t GetLightBufferTexMtx() const;
  // Models counted as shadow occluders of the light this frame.
  int32_t GetOccluderCount() const;

  // Red, green, blue and alpha; 1.0 is full.
  struct tColour {
    float m_Red, m_Green, m_Blue, m_Alpha;
  };

  // Identity placement, black colours, attenuation 1, 0, 0, a cut-off of half
  // a turn, a directional light.
  tQFLight();

  void SetAmbient(float Red, float Green, float Blue);
  void SetAmbient(const tColour& rColour);
  void SetDiffuse(float Red, float Green, float Blue);
  void SetDiffuse(const tColour& rColour);
  void SetSpecular(float Red, float Green, float Blue);
  void SetSpecular(const tColour& rColour);
  const tColour& GetAmbient() const { return m_Ambient; }
  const tColour& GetDiffuse() const { return m_Diffuse; }
  const tColour& GetSpecular() const { return m_Specular; }
  void GetAmbient(float& rRed, float& rGreen, float& rBlue) const;
  void GetDiffuse(float& rRed, float& rGreen, float& rBlue) const;
  void GetSpecular(float& rRed, float& rGreen, float& rBlue) const;

  void SetPosition(float X, float Y, float Z);
  void SetPosition(const qfvector& rPosition);
  void SetDirection(float X, float Y, float Z);
  void SetDirection(const qfvector& rDirection);
  // W of the result is 0.
  void GetPosition(qfvector* pPosition) const;
  void GetDirection(qfvector* pDirection) const;
  const msmatrix& GetMatrix() const { return m_Matrix; }

  void SetConstantAttenuation(float Value) { m_ConstantAttenuation = Value; }
  void SetLinearAttenuation(float Value) { m_LinearAttenuation = Value; }
  void SetQuadraticAttenuation(float Value) { m_QuadraticAttenuation = Value; }
  float GetConstantAttenuation() const { return m_ConstantAttenuation; }
  float GetLinearAttenuation() const { return m_LinearAttenuation; }
  float GetQuadraticAttenuation() const { return m_QuadraticAttenuation; }

  // The spot cone's half-angle; also sets the angle scale (1024 / cut-off,
  // 0 for a cut-off of 0).
  void SetSpotCutOff(int32_t CutOff);
  int32_t GetSpotCutOff() const { return m_SpotCutOff; }
  float GetAngleScale() const { return m_AngleScale; }
  void SetSpotExponent(float Exponent) { m_SpotExponent = Exponent; }
  float GetSpotExponent() const { return m_SpotExponent; }

  // Any number may arrive from a light record; users report types they do
  // not know.
  void SetType(tLightType Type) { m_LightType = Type; }
  tLightType GetLightType() const { return m_LightType; }

  // The global ambient colour: an RGBA word, red in the top byte; 0x10101000
  // until the 3D start-up sets it.  The multiplier starts at 1.0.
  static void SetGlobalAmbient(uint32_t Colour);
  static uint32_t GetGlobalAmbient();
  // Red, green and blue of the global ambient: bits 24-31, 16-23, 8-15.
  static void GetGlobalAmbient(int32_t& rRed, int32_t& rGreen, int32_t& rBlue);
  static void SetGlobalMultiplier(float Multiplier);
  static float GetGlobalMultiplier();

 private:
  msmatrix m_Matrix;
  tColour m_Ambient;
  tColour m_Diffuse;
  tColour m_Specular;
  float m_ConstantAttenuation;
  float m_LinearAttenuation;
  float m_QuadraticAttenuation;
  int32_t m_SpotCutOff;
  float m_SpotExponent;
  tLightType m_LightType;
  float m_AngleScale;
};
