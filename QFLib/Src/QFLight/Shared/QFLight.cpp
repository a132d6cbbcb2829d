// The light asset's colours, placement, attenuation, cone and type, and the
// global ambient colour and multiplier.
#include "QFLight/QFLight.h"

namespace {
// Main thread only, as is the hardware light manager that reads them.
uint32_t s_GlobalAmbient = 0x10101000u;
float s_GlobalMultiplier = 1.0f;
}  // namespace

tQFLight::tQFLight()
    : m_Ambient{0.0f, 0.0f, 0.0f, 0.0f},
      m_Diffuse{0.0f, 0.0f, 0.0f, 0.0f},
      m_Specular{0.0f, 0.0f, 0.0f, 0.0f},
      m_ConstantAttenuation(1.0f),
      m_LinearAttenuation(0.0f),
      m_QuadraticAttenuation(0.0f),
      m_SpotCutOff(0),
      m_SpotExponent(0.0f),
      m_LightType(DIRECTION),
      m_AngleScale(0.0f) {
  m_Matrix = *QFMatrix_GetUnity();
  SetSpotCutOff(2048);
}

void tQFLight::SetAmbient(float Red, float Green, float Blue) {
  m_Ambient.m_Red = Red;
  m_Ambient.m_Green = Green;
  m_Ambient.m_Blue = Blue;
}
void tQFLight::SetAmbient(const tColour& rColour) { m_Ambient = rColour; }

void tQFLight::SetDiffuse(float Red, float Green, float Blue) {
  m_Diffuse.m_Red = Red;
  m_Diffuse.m_Green = Green;
  m_Diffuse.m_Blue = Blue;
}
void tQFLight::SetDiffuse(const tColour& rColour) { m_Diffuse = rColour; }

void tQFLight::SetSpecular(float Red, float Green, float Blue) {
  m_Specular.m_Red = Red;
  m_Specular.m_Green = Green;
  m_Specular.m_Blue = Blue;
}
void tQFLight::SetSpecular(const tColour& rColour) { m_Specular = rColour; }

void tQFLight::GetAmbient(float& rRed, float& rGreen, float& rBlue) const {
  rRed = m_Ambient.m_Red;
  rGreen = m_Ambient.m_Green;
  rBlue = m_Ambient.m_Blue;
}

void tQFLight::GetDiffuse(float& rRed, float& rGreen, float& rBlue) const {
  rRed = m_Diffuse.m_Red;
  rGreen = m_Diffuse.m_Green;
  rBlue = m_Diffuse.m_Blue;
}

void tQFLight::GetSpecular(float& rRed, float& rGreen, float& rBlue) const {
  rRed = m_Specular.m_Red;
  rGreen = m_Specular.m_Green;
  rBlue = m_Specular.m_Blue;
}

// Position: the fourth column; direction: the third (rows 0 to 2).
void tQFLight::SetPosition(float X, float Y, float Z) {
  m_Matrix.m[0][3] = X;
  m_Matrix.m[1][3] = Y;
  m_Matrix.m[2][3] = Z;
}
void tQFLight::SetPosition(const qfvector& rPosition) { SetPosition(rPosition.X, rPosition.Y, rPosition.Z); }

void tQFLight::SetDirection(float X, float Y, float Z) {
  m_Matrix.m[0][2] = X;
  m_Matrix.m[1][2] = Y;
  m_Matrix.m[2][2] = Z;
}
void tQFLight::SetDirection(const qfvector& rDirection) { SetDirection(rDirection.X, rDirection.Y, rDirection.Z); }

void tQFLight::GetPosition(qfvector* pPosition) const {
  pPosition->Set(m_Matrix.m[0][3], m_Matrix.m[1][3], m_Matrix.m[2][3], 0.0f);
}

void tQFLight::GetDirection(qfvector* pDirection) const {
  pDirection->Set(m_Matrix.m[0][2], m_Matrix.m[1][2], m_Matrix.m[2][2], 0.0f);
}

void tQFLight::SetSpotCutOff(int32_t CutOff) {
  m_SpotCutOff = CutOff;
  m_AngleScale = CutOff != 0 ? 1024.0f / static_cast<float>(CutOff) : 0.0f;
}

void tQFLight::SetGlobalAmbient(uint32_t Colour) { s_GlobalAmbient = Colour; }

uint32_t tQFLight::GetGlobalAmbient() { return s_GlobalAmbient; }

void tQFLight::GetGlobalAmbient(int32_t& rRed, int32_t& rGreen, int32_t& rBlue) {
  const uint32_t Colour = GetGlobalAmbient();
  rRed = static_cast<int32_t>((Colour >> 24) & 0xFF);
  rGreen = static_cast<int32_t>((Colour >> 16) & 0xFF);
  rBlue = static_cast<int32_t>((Colour >> 8) & 0xFF);
}

void tQFLight::SetGlobalMultiplier(float Multiplier) { s_GlobalMultiplier = Multiplier; }

float tQFLight::GetGlobalMultiplier() { return s_GlobalMultiplier; }
