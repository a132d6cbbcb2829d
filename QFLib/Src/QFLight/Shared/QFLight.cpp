// The light asset's record, colours, placement, attenuation, cone and type,
// the default lights, and the global ambient colour and multiplier.
#include "QFLight/QFLight.h"

#include <cmath>
#include <cstdint>

#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetFile.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFLight/WIILight.h"
#include "XQMem/XQMem.h"

// Keeps a light's properties and the ambient colour and multiplier shared by all lights, and fills
// a light from its asset file. Initialise loads the default lights into one block that Shutdown
// releases; DoCreate makes a record holding the constructor's defaults and StartLoad then
// overwrites them. Position and direction have no fields of their own: they are columns of
// m_Matrix, so their setters and the file's matrix write the same memory. The cut-off must go
// through SetSpotCutOff, which keeps m_AngleScale in step with it.
bool g_bFrustumClipShadows = false;

namespace {
const char* const kFile = "QFLight";
// Main thread only, as is the hardware light manager that reads them.
uint32_t s_GlobalAmbient = 0x10101000u;
// Only stored and handed back: GetIntensity does not apply it.
float s_GlobalMultiplier = 1.0f;
// The block holding the default lights.
tQFAssetBlock* s_pLightsAB = nullptr;
// Engine angle units per radian (4096 / 2 pi).
constexpr float UNITS_PER_RADIAN = 651.8986f;

// Registers both records whenever this file is linked; the console one last.
[[maybe_unused]] const bool s_bRegistered = (tWIILight::GetAssetType(), true);

// The integer part of Radians in engine units; NaN gives 0 and the result is
// held to the 32-bit range.
int32_t RadiansToUnits(float Radians) {
  // Worked in double because a float cannot hold 2147483647 exactly. For example, 1.0 gives 651
  // and -1.0 gives -651, as the cast drops the fraction.
  const double Units = static_cast<double>(Radians) * static_cast<double>(UNITS_PER_RADIAN);
  // Tested first, since NaN fails both range tests below and would reach the cast, where the
  // result is undefined.
  if (std::isnan(Units)) return 0;
  if (Units >= 2147483647.0) return INT32_MAX;
  if (Units <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(Units);
}
}  // namespace

// Registration is a side effect of construction, so it happens once, when GetAssetType first
// builds its static.
tQFLight::tType::tType() : tQFAsset::tType(TypeID, "Light") { tQFAssetPool::RegisterAssetType(*this); }

tQFAsset* tQFLight::tType::DoCreate(const char* pName) {
  return new (XQMEM_NORMAL | XQMem_Align(16), __LINE__, kFile) tQFLight(pName);
}

tQFAsset::tType* tQFLight::GetAssetType() {
  static tType s_Type;
  return &s_Type;
}

// A second call without a Shutdown between them keeps the block and loads into it again. The root
// group is set at the end even when no block could be made.
void tQFLight::Initialise() {
  tQFAssetPool::CreateGroup("//Vantrel/Lights", true);
  if (!s_pLightsAB) s_pLightsAB = new (XQMEM_NORMAL, __LINE__, kFile) tQFAssetBlock();
  if (s_pLightsAB) tQFAssetPool::Load("Vantrel/Lights", s_pLightsAB, true);
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
}

// The block is released before it is deleted. Clearing the pointer makes a repeated call do
// nothing and lets a later Initialise make a new block.
void tQFLight::Shutdown() {
  if (!s_pLightsAB) return;
  s_pLightsAB->Release();
  QFDelete(s_pLightsAB);
  s_pLightsAB = nullptr;
}

tQFLight* tQFLight::Find(const char* pName) { return tQFAssetPool::Find<tQFLight>(pName); }

// The defaults give a directional light of constant intensity 1 that belongs to every user group
// and casts shadows. Files of older versions rely on them for the values they lack. An m_ID of -1
// means that Process has not yet given the light a table row.
tQFLight::tQFLight(const char* pName)
    : tQFAssetReferenceable(pName),
      m_Ambient{0.0f, 0.0f, 0.0f, 0.0f},
      m_Diffuse{0.0f, 0.0f, 0.0f, 0.0f},
      m_Specular{0.0f, 0.0f, 0.0f, 0.0f},
      m_ConstantAttenuation(1.0f),
      m_LinearAttenuation(0.0f),
      m_QuadraticAttenuation(0.0f),
      m_SpotCutOff(0),
      m_SpotExponent(0.0f),
      m_LightType(DIRECTION),
      m_UserGroups(0xFFFFFFFFu),
      m_Flags(FLAG_CAST_SHADOWS),
      m_ShadowParams{0, 0, SHADOW_TYPE_NORMAL, 0, 0.0f},
      m_AngleScale(0.0f),
      m_LightNumber(0),
      m_Dynamic(0),
      m_Target(0.0f, 0.0f, 0.0f, 0.0f),
      m_ID(-1),
      m_NearestShadowZ(0),
      m_ShadowRange(0),
      m_ShadowOccluders(0) {
  // The whole matrix needs a value here because files before version 4 set only the position and
  // direction columns.
  m_Matrix = *QFMatrix_GetUnity();
  // Goes through the setter so that m_AngleScale is set too: 1024 / 2048 = 0.5.
  SetSpotCutOff(2048);
}

tQFLight::~tQFLight() {}

// The shadow side is the console light's; any other light has none.
tWIIBitmap* tQFLight::GetLightBuffer() const {
  const tWIILight* pLight = tWIILight::FromLight(this);
  // The light answers only one of the screen's buffers, which the screen
  // makes as console bitmaps.
  return pLight ? static_cast<tWIIBitmap*>(pLight->GetRenderTarget(0)) : nullptr;
}

uint32_t tQFLight::GetLightBufferTexMtx() const {
  const tWIILight* pLight = tWIILight::FromLight(this);
  return pLight ? pLight->m_uTextureMatrixReg : 0u;
}

int32_t tQFLight::GetOccluderCount() const { return m_ShadowOccluders; }

// Version 2 added the user groups, version 3 the flags, and version 4 replaced position and
// direction with a full matrix. The placement is stored as soon as it is read, the other values
// only after every read has succeeded.
bool tQFLight::StartLoad(tQFAssetFile& rFile, int32_t, int32_t Version) {
  if (Version < 1 || Version > 4) {
    QFASSERTF(false, "Light asset version number %d unrecognised", Version);
    return false;
  }
  if (Version == 4) {
    // Column by column in the file; the second and third columns' first
    // three rows are stored negated.
    float File[16];
    if (!rFile.Get32s(File, 16)) return false;
    // Turns the file's columns into the matrix's rows: File[12], File[13] and File[14] land in the
    // fourth column, which is the position.
    for (int32_t c = 0; c < 4; ++c)
      for (int32_t r = 0; r < 4; ++r) m_Matrix.m44[r][c] = File[4 * c + r];
    // The third column is the direction, so a stored (0, 0, -1) becomes (0, 0, 1). The bottom row
    // keeps its sign.
    for (int32_t r = 0; r < 3; ++r) {
      m_Matrix.m44[r][1] = -m_Matrix.m44[r][1];
      m_Matrix.m44[r][2] = -m_Matrix.m44[r][2];
    }
  } else {
    float Place[6];
    if (!rFile.Get32s(Place, 6)) return false;
    SetPosition(Place[0], Place[1], Place[2]);
    SetDirection(Place[3], Place[4], Place[5]);
  }
  // Three values each of ambient, diffuse and specular, then the constant, linear and quadratic
  // attenuation.
  float Values[12];
  float CutOff = 0.0f;
  float Exponent = 0.0f;
  int32_t Type = 0;
  if (!rFile.Get32s(Values, 12) || !rFile.Get32(&CutOff) || !rFile.Get32(&Exponent) || !rFile.Get32(&Type))
    return false;
  // Start from the present values, so a version without these fields leaves them as they were.
  uint32_t Groups = m_UserGroups;
  uint32_t Flags = m_Flags;
  if (Version >= 2 && !rFile.Get32(&Groups)) return false;
  if (Version >= 3 && !rFile.Get32(&Flags)) return false;
  SetAmbient(Values[0], Values[1], Values[2]);
  SetDiffuse(Values[3], Values[4], Values[5]);
  SetSpecular(Values[6], Values[7], Values[8]);
  m_ConstantAttenuation = Values[9];
  m_LinearAttenuation = Values[10];
  m_QuadraticAttenuation = Values[11];
  // The file holds radians: 0.5 becomes 325 units.
  SetSpotCutOff(RadiansToUnits(CutOff));
  m_SpotExponent = Exponent;
  // The number is not checked against the known types; GetLights passes over a light whose type it
  // does not know.
  m_LightType = static_cast<tLightType>(Type);
  m_UserGroups = Groups;
  m_Flags = Flags;
  return true;
}

// The three-value setters leave the colour's fourth component alone, while the tColour overloads
// replace the whole colour.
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

// Stored as given, without normalising. GetLights uses a dot product with it as a cosine, so a
// spot light's angle is true only for a direction of unit length.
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
  // The scale stretches the cut-off to 1024 units, a quarter turn, where the cosine reaches 0. A
  // cut-off of 512 gives 2, so an angle of 256 is read as 512. A cut-off of 0 gives 0 instead of a
  // division by zero.
  m_AngleScale = CutOff != 0 ? 1024.0f / static_cast<float>(CutOff) : 0.0f;
}

void tQFLight::SetGlobalAmbient(uint32_t Colour) { s_GlobalAmbient = Colour; }

uint32_t tQFLight::GetGlobalAmbient() { return s_GlobalAmbient; }

// Red is in the top byte and the lowest byte is dropped: 0x10203040 gives 16, 32 and 48.
void tQFLight::GetGlobalAmbient(int32_t& rRed, int32_t& rGreen, int32_t& rBlue) {
  const uint32_t Colour = GetGlobalAmbient();
  rRed = static_cast<int32_t>((Colour >> 24) & 0xFF);
  rGreen = static_cast<int32_t>((Colour >> 16) & 0xFF);
  rBlue = static_cast<int32_t>((Colour >> 8) & 0xFF);
}

void tQFLight::SetGlobalMultiplier(float Multiplier) { s_GlobalMultiplier = Multiplier; }

float tQFLight::GetGlobalMultiplier() { return s_GlobalMultiplier; }
