// The hardware light manager.
#include "QF3D/WIILightManager.h"

#include <cstring>

#include "QF3D/TEV.h"
#include "QF3DInternal.h"
#include "QFCamera/QFCamera.h"
#include "QFDebug/QFDebug.h"
#include "QFDebug/QFDebugPointer.h"
#include "QFLight/QFLight.h"

namespace {

// Hardware light of each slot.
const GXLightID gs_LightIDTable[8] = {GX_LIGHT0, GX_LIGHT1, GX_LIGHT2, GX_LIGHT3,
                                      GX_LIGHT4, GX_LIGHT5, GX_LIGHT6, GX_LIGHT7};

// A directional light sits this far against its direction: far enough that
// every lit point sees the same direction to it.
constexpr float kFarAway = 1e18f;
// Below this squared length a vector has no usable direction.
constexpr float kMinSquareLength = 1e-5f;

// A shorter vector is left as it is, since normalising it would divide by almost zero.
void NormaliseIfLong(Vec& v) {
  if (PSVECSquareMag(&v) > kMinSquareLength) PSVECNormalize(&v, &v);
}

}  // namespace

// ---------------------------------------------------------------------------
// Slots
// ---------------------------------------------------------------------------
void tWIILightManager::tLight::Reset() {
  m_pQFLight = nullptr;
  for (int i = 0; i < 3; ++i) m_Position[i] = m_Direction[i] = 0.0f;
  m_Diffuse = GXColor{0, 0, 0, 0};
  m_AttCutOffAngle = 0.0f;
  m_AttSpotFn = GX_SP_OFF;
  // These values make the distance attenuation 1 / (K0 + K1 * d + K2 * d * d) equal to 1 at every
  // distance. Directional lights keep them and depend on that, as they are placed extremely far
  // away.
  m_K0 = 1.0f;
  m_K1 = 0.0f;
  m_K2 = 0.0f;
  std::memset(&m_LightObj, 0, sizeof m_LightObj);
}

void tWIILightManager::tLight::Apply(const msmatrix* pView, const msmatrix* pViewIT, int32_t LightTableIndex,
                                     const qfvector* pObjPos) {
  Vec Position = {m_Position[0], m_Position[1], m_Position[2]};
  Vec Direction = {m_Direction[0], m_Direction[1], m_Direction[2]};
  // The hardware lights in view space. Only the local copies are transformed: the members stay in
  // world space, so the slot can be applied again under another camera.
  PSMTXMultVec(pView->m, &Position, &Position);

  // The type is read again here: the light may have changed since it was
  // added.
  const int32_t Type = m_pQFLight ? m_pQFLight->GetLightType() : tQFLight::DIRECTION;
  switch (Type) {
    case tQFLight::DIRECTION:
    case tQFLight::SPOT:
      PSMTXMultVecSR(pViewIT->m, &Direction, &Direction);
      NormaliseIfLong(Direction);
      break;
    case tQFLight::POSITION: {
      // From the light towards the lit object.
      Vec Towards = {0.0f, 0.0f, -1.0f};
      // Without an object position, or with one practically at the light, the world direction (0,
      // 0, -1) stands in.
      if (pObjPos) {
        const Vec Obj = {pObjPos->X, pObjPos->Y, pObjPos->Z};
        const Vec World = {m_Position[0], m_Position[1], m_Position[2]};
        Vec Diff;
        PSVECSubtract(&Obj, &World, &Diff);
        if (PSVECSquareMag(&Diff) > kMinSquareLength) PSVECNormalize(&Diff, &Towards);
      }
      PSMTXMultVecSR(pViewIT->m, &Towards, &Direction);
      NormaliseIfLong(Direction);
      break;
    }
    default:
      QFFAILF("Invalid m_pQFLight->GetType() (%d)", Type);
      Direction = Vec{0.0f, 0.0f, -1.0f};
      break;
  }

  GXInitLightDir(&m_LightObj, Direction.x, Direction.y, Direction.z);
  GXInitLightPos(&m_LightObj, Position.x, Position.y, Position.z);
  GXInitLightColor(&m_LightObj, m_Diffuse);
  GXInitLightSpot(&m_LightObj, m_AttCutOffAngle, m_AttSpotFn);
  GXInitLightAttnK(&m_LightObj, m_K0, m_K1, m_K2);
  // The calls above only fill m_LightObj; this one sends it to the hardware and so must come last.
  // The mask keeps the index within the table of eight.
  GXLoadLightObjImm(&m_LightObj, gs_LightIDTable[LightTableIndex & 7]);
}

// ---------------------------------------------------------------------------
// The manager
// ---------------------------------------------------------------------------
tWIILightManager* tWIILightManager::Get() {
  // Built on the first call, so it does not depend on the order in which static initialisers run.
  static tWIILightManager s_Singleton;
  return &s_Singleton;
}

// Apply and DisableLights skip work that seems already done, so a change they cannot see, such as
// a moved camera, has to be reported here. For a light that moved or changed colour this is not
// enough: AddLight copied its values, so it needs Reset and AddLight again.
void tWIILightManager::SetDirty() { Get()->m_bDirty = true; }

// The masks are set here because Reset leaves them alone; Apply rebuilds them when it loads the
// lights.
tWIILightManager::tWIILightManager() : m_LightMask1(0), m_LightMask2(0) { Reset(); }

void tWIILightManager::SetAmbient(const GXColor& rAmbient) {
  // Red goes in the top byte and alpha in the lowest: {0x10, 0x20, 0x30, 0xFF} becomes 0x102030FF.
  // GetAmbient unpacks the same layout.
  tQFLight::SetGlobalAmbient((uint32_t(rAmbient.r) << 24) | (uint32_t(rAmbient.g) << 16) |
                             (uint32_t(rAmbient.b) << 8) | rAmbient.a);
}

GXColor tWIILightManager::GetAmbient() {
  const uint32_t Colour = tQFLight::GetGlobalAmbient();
  return GXColor{static_cast<uint8_t>(Colour >> 24), static_cast<uint8_t>(Colour >> 16),
                 static_cast<uint8_t>(Colour >> 8), static_cast<uint8_t>(Colour)};
}

void tWIILightManager::SetMultiplier(float Multiplier) { tQFLight::SetGlobalMultiplier(Multiplier); }

float tWIILightManager::GetMultiplier() { return tQFLight::GetGlobalMultiplier(); }

// The slots keep their old contents; a count of zero is enough, as AddLight resets each slot
// before filling it. The dirty flag makes the next Apply or DisableLights send its state whatever
// was set before.
void tWIILightManager::Reset() {
  m_bDirty = true;
  m_bEnabled = false;
  m_MaterialSourceDiffuse = GX_SRC_REG;
  m_MaterialSourceSpecular = GX_SRC_REG;
  m_NumLights = 0;
  m_pFirstSpecularLight = nullptr;
}

GXColor tWIILightManager::ConvertColour(float Red, float Green, float Blue) {
  return GXColor{QF3D_ClampToByte(Red * 255.0f), QF3D_ClampToByte(Green * 255.0f), QF3D_ClampToByte(Blue * 255.0f),
                 255};
}

void tWIILightManager::AddLight(tQFLight* pQFLight) {
  QFASSERT_POINTER(pQFLight);
  if (!QFDebug_IsValidPointer(pQFLight)) return;
  // Four slots: a fifth light is not stored.
  if (m_NumLights >= MAX_LIGHTS) {
    QFFAIL("tWIILightManager : Too many lights!");
    return;
  }
  tLight& Slot = m_Lights[m_NumLights];
  Slot.Reset();
  Slot.m_pQFLight = pQFLight;

  qfvector Position, Direction;
  pQFLight->GetPosition(&Position);
  pQFLight->GetDirection(&Direction);
  const int32_t Type = pQFLight->GetLightType();
  switch (Type) {
    case tQFLight::DIRECTION:
      Slot.m_Direction[0] = Direction.X;
      Slot.m_Direction[1] = Direction.Y;
      Slot.m_Direction[2] = Direction.Z;
      // The light is placed backwards along its direction: one shining down, (0, -1, 0), sits at
      // (0, 1e18, 0).
      Slot.m_Position[0] = Direction.X * -kFarAway;
      Slot.m_Position[1] = Direction.Y * -kFarAway;
      Slot.m_Position[2] = Direction.Z * -kFarAway;
      break;
    case tQFLight::SPOT:
      // Engine angle units, 4096 to a turn, to degrees.
      Slot.m_AttCutOffAngle = static_cast<float>(pQFLight->GetSpotCutOff()) * 360.0f / 4096.0f;
      // The conversion above turns a cut-off of 512 into 45 degrees. Only spot lights get a
      // falloff function; a POSITION light enters below and keeps GX_SP_OFF from Reset.
      Slot.m_AttSpotFn = GX_SP_COS2;
      [[fallthrough]];
    case tQFLight::POSITION:
      Slot.m_Position[0] = Position.X;
      Slot.m_Position[1] = Position.Y;
      Slot.m_Position[2] = Position.Z;
      // Apply uses this direction for spot lights. For a POSITION light it works out its own,
      // towards the lit object.
      Slot.m_Direction[0] = Direction.X;
      Slot.m_Direction[1] = Direction.Y;
      Slot.m_Direction[2] = Direction.Z;
      Slot.m_K0 = pQFLight->GetConstantAttenuation();
      Slot.m_K1 = pQFLight->GetLinearAttenuation();
      Slot.m_K2 = pQFLight->GetQuadraticAttenuation();
      break;
    default:
      QFFAILF("Invalid pQFLight->GetLightType() (%d)", Type);
      Slot.Reset();
      return;
  }

  const tQFLight::tColour& Diffuse = pQFLight->GetDiffuse();
  Slot.m_Diffuse = ConvertColour(Diffuse.m_Red, Diffuse.m_Green, Diffuse.m_Blue);

  float SpecRed, SpecGreen, SpecBlue;
  pQFLight->GetSpecular(SpecRed, SpecGreen, SpecBlue);
  // The first light added with a specular colour wins. The specular matrix is built for one light,
  // so the order of the AddLight calls decides which one makes the highlight.
  if (!m_pFirstSpecularLight && (SpecRed != 0.0f || SpecGreen != 0.0f || SpecBlue != 0.0f))
    m_pFirstSpecularLight = pQFLight;

  // Counted only once the slot is complete: an invalid type has returned above, and the next light
  // reuses its slot.
  ++m_NumLights;
  // The set of lights changed: the next Apply loads them.
  m_bDirty = true;
}

void tWIILightManager::Apply(GXColorSrc MaterialSourceDiffuse, GXColorSrc MaterialSourceSpecular,
                             const qfvector* pObjPos) {
  // Nothing is sent if the lights are on, unchanged and used with the same material sources.
  // pObjPos is not part of the test: a new object position alone does not reload the lights, which
  // takes SetDirty first.
  if (!m_bDirty && m_bEnabled && MaterialSourceDiffuse == m_MaterialSourceDiffuse &&
      MaterialSourceSpecular == m_MaterialSourceSpecular)
    return;

  // Only a change of material source leaves the loaded lights as they are.
  if (m_bDirty || !m_bEnabled) {
    const msmatrix& View = QFCamera_GetCurrent()->MSCamera.ViewMatrix;
    msmatrix ViewIT = View;
    // Leaves a zero matrix, not a copy of the view, if the view has no inverse.
    std::memset(ViewIT.m, 0, sizeof ViewIT.m);
    PSMTXInvXpose(View.m, ViewIT.m);
    m_LightMask1 = 0;
    m_LightMask2 = 0;
    for (int32_t i = 0; i < m_NumLights; ++i) {
      m_Lights[i].Apply(&View, &ViewIT, i, pObjPos);
      // Collects one bit for each loaded light; two lights give GX_LIGHT0 | GX_LIGHT1, which is 3.
      // The mask is kept for later calls that change only the material source.
      m_LightMask1 |= gs_LightIDTable[i];
    }
  }

  // A multiplier above 1.0 brightens the ambient up to full.
  const GXColor Global = GetAmbient();
  const float Multiplier = GetMultiplier();
  const GXColor Ambient = {QF3D_ClampToByte(Global.r * Multiplier), QF3D_ClampToByte(Global.g * Multiplier),
                           QF3D_ClampToByte(Global.b * Multiplier), QF3D_ClampToByte(Global.a * Multiplier)};

  GXSetNumChans(2);
  // Channel 0 multiplies the material colour by the ambient plus the lights in the mask.
  // GX_AF_SPOT brings in the angle and distance terms that were set for each light.
  GXSetChanCtrl(GX_COLOR0, GX_ENABLE, GX_SRC_REG, MaterialSourceDiffuse, m_LightMask1, GX_DF_CLAMP, GX_AF_SPOT);
  GXSetChanCtrl(GX_COLOR1, GX_ENABLE, GX_SRC_REG, MaterialSourceSpecular, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
  // With lighting disabled the material's alpha passes through, so lights do not alter
  // transparency.
  GXSetChanCtrl(GX_ALPHA0, GX_DISABLE, GX_SRC_REG, MaterialSourceDiffuse, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
  GXSetChanCtrl(GX_ALPHA1, GX_DISABLE, GX_SRC_REG, MaterialSourceSpecular, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
  tTEV::SendChanAmbColor(GX_COLOR0A0, Ambient);
  tTEV::SendChanAmbColor(GX_COLOR1A1, GXColor{0, 0, 0, 0});

  // Recorded only after everything has been sent, as the early return above relies on these values
  // matching the hardware.
  m_bDirty = false;
  m_bEnabled = true;
  m_MaterialSourceDiffuse = MaterialSourceDiffuse;
  m_MaterialSourceSpecular = MaterialSourceSpecular;
}

// Switches to a single unlit channel, which passes the material colour on unchanged. It returns
// early if that state is already set with the same source.
void tWIILightManager::DisableLights(GXColorSrc MaterialSourceDiffuse) {
  if (!m_bDirty && !m_bEnabled && MaterialSourceDiffuse == m_MaterialSourceDiffuse) return;
  GXSetNumChans(1);
  GXSetChanCtrl(GX_COLOR0A0, GX_DISABLE, GX_SRC_REG, MaterialSourceDiffuse, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
  tTEV::SendChanAmbColor(GX_COLOR0A0, GXColor{0, 0, 0, 0});
  // Clearing the flag loses no pending change of the lights, because Apply reloads them whenever
  // m_bEnabled is false.
  m_bDirty = false;
  m_bEnabled = false;
  m_MaterialSourceDiffuse = MaterialSourceDiffuse;
}
