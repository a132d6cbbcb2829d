// The frame's light table and the choice of lights for a bounding sphere.
#include <cmath>
#include <limits>

#include "QF3D/WIILightManager.h"
#include "QFDebug/QFDebug.h"
#include "QFLight/QFLight.h"
#include "QFMaths/QFTrig.h"

namespace {
// Main thread only: filled by the world pass, read by models, emptied after
// the frame's sort bins are drawn.
tQFLight::tLightInfo s_LightTable[tQFLight::MAX_LIGHTS];
// Both the number of rows in use and the index of the next free one.
int32_t s_NumSceneLights = 0;
// The quadratic term is left out below this size.
constexpr float MIN_QUADRATIC = 0.001f;
// With no quadratic term, a linear term smaller than this counts as none, which keeps GetRange
// from dividing by almost nothing.
constexpr float MIN_LINEAR = 0.001f;
constexpr float UNITS_PER_RADIAN = 651.8986f;
}  // namespace

int32_t tQFLight::GetNumSceneLights() { return s_NumSceneLights; }

tQFLight::tLightInfo* tQFLight::GetLightTable() { return s_LightTable; }

// Rows at or past this frame's count are kept from earlier frames and may
// name lights that are gone.
tQFLight::tLightInfo* tQFLight::GetSceneLight(int32_t Row) {
  return Row >= 0 && Row < s_NumSceneLights ? &s_LightTable[Row] : nullptr;
}

// Only the count is reset; the rows are overwritten as Process fills them again.
void tQFLight::ClearLights() { s_NumSceneLights = 0; }

// Solves constant + linear * d + quadratic * d * d = 100, the distance at which the intensity has
// fallen to 1/100. Constant 1 and quadratic 1 give about 9.95; constant 1 and linear 0.5 give 198.
// A light without fall-off gets the largest float.
float tQFLight::GetRange() const {
  const float c = m_ConstantAttenuation - 100.0f;
  const float l = m_LinearAttenuation;
  const float q = m_QuadraticAttenuation;
  if (std::fabs(q) >= MIN_QUADRATIC) return (-l + std::sqrt(l * l - 4.0f * q * c)) / (2.0f * q);
  if (std::fabs(l) >= MIN_LINEAR) return -c / l;
  return std::numeric_limits<float>::max();
}

float tQFLight::GetIntensity(float Distance, float SpotFactor) const {
  float Divisor = m_ConstantAttenuation + m_LinearAttenuation * Distance;
  // Uses the same threshold as GetRange, so both work from the same equation.
  if (std::fabs(m_QuadraticAttenuation) >= MIN_QUADRATIC) Divisor += m_QuadraticAttenuation * Distance * Distance;
  float Intensity = 1.0f / Divisor;
  // SpotFactor counts for spot lights alone; other types ignore it.
  if (m_LightType == SPOT) Intensity *= std::pow(SpotFactor, m_SpotExponent);
  return Intensity;
}

// Neither argument is used. A directional light has no place to test and always passes; any other
// is tested as a sphere with the radius of its range.
tQFCullResult tQFLight::IsVisible(tQFCullResult, qfcamera*) {
  if (m_LightType == DIRECTION) return QFCULL_UNSCISSORED;
  tQFCullSphere Sphere;
  GetPosition(&Sphere.m_Centre);
  Sphere.m_Radius = GetRange();
  return QFCull_SphereInFrustum(QFMatrix_GetUnity(), &Sphere, 0) == QFCULL_CULLED ? QFCULL_CULLED
                                                                                  : QFCULL_UNSCISSORED;
}

// Takes the next row and makes its index the light's m_ID. With the table full the light is left
// out and keeps its former m_ID. Nothing looks for an earlier entry, so a light processed twice in
// a frame takes two rows.
uint32_t tQFLight::Process(qfcamera*, tQFCullResult) {
  if (s_NumSceneLights >= MAX_LIGHTS) {
    QFASSERTF(false, "Max lights (%d) exceeded", MAX_LIGHTS);
    return 1;
  }
  tLightInfo& rRow = s_LightTable[s_NumSceneLights];
  rRow.m_pLight = this;
  rRow.m_Range = GetRange();
  rRow.m_Intensity = 0.0f;
  m_ID = s_NumSceneLights++;
  m_ShadowOccluders = 0;
  return 1;
}

void tQFLight::Plot() {
  if (IsVisible(QFCULL_UNDEFINED, nullptr) != QFCULL_CULLED) Process(nullptr, QFCULL_UNSCISSORED);
}

// Keeps the strongest lights that share a user group with the request and reach the sphere. The
// result is not sorted by strength, and ppOut needs room for MaxLights pointers. These point into
// the table itself, so they hold good only until its rows are filled again.
int32_t tQFLight::GetLights(const tQFCullSphere& rSphere, int32_t MaxLights, tLightInfo** ppOut, uint32_t UserGroups) {
  QFASSERTF(MaxLights <= MAX_REQUEST, "Request for more than 16 lights in tQFLight::GetLights");
  // No more lights exist than the table's rows.
  if (MaxLights > MAX_LIGHTS) MaxLights = MAX_LIGHTS;
  if (MaxLights <= 0 || !ppOut) return 0;
  float Score[MAX_LIGHTS];
  int32_t Row[MAX_LIGHTS];
  for (int32_t s = 0; s < MaxLights; ++s) {
    // Marks a free slot: below the 0 of a light that reaches the sphere but adds nothing, so even
    // that light can take it.
    Score[s] = -1.0f;
    Row[s] = 0;
  }
  const qfvector& C = rSphere.m_Centre;
  const float Radius = rSphere.m_Radius;
  for (int32_t i = 0; i < s_NumSceneLights; ++i) {
    tLightInfo& rInfo = s_LightTable[i];
    const tQFLight* pLight = rInfo.m_pLight;
    if (!(pLight->m_UserGroups & UserGroups)) continue;
    float Intensity = 0.0f;
    if (pLight->m_LightType == DIRECTION) {
      Intensity = 1.0f;
    } else if (pLight->m_LightType == POSITION || pLight->m_LightType == SPOT) {
      qfvector Position;
      pLight->GetPosition(&Position);
      qfvector V(C.X - Position.X, C.Y - Position.Y, C.Z - Position.Z, 0.0f);
      const float D = std::sqrt(V.X * V.X + V.Y * V.Y + V.Z * V.Z);
      // Distance to the sphere's nearest point, negative when the light is inside the sphere.
      const float d = D - Radius;
      // Written as a negated test so that a NaN distance or range also rejects the light.
      if (!(d < rInfo.m_Range)) continue;
      const float Distance = d > 0.0f ? d : 0.0f;
      if (pLight->m_LightType == POSITION) {
        Intensity = pLight->GetIntensity(Distance, 1.0f);
      } else {
        qfvector Direction;
        pLight->GetDirection(&Direction);
        // A sphere centred on the light contains it: straight down the axis.
        float CosA = 1.0f;
        if (D > 0.0f) CosA = (V.X * Direction.X + V.Y * Direction.Y + V.Z * Direction.Z) / D;
        // The clamps keep acos within its domain when rounding or a direction longer than one unit
        // pushes the value out; NaN becomes -1.
        if (!(CosA > -1.0f)) CosA = -1.0f;
        if (!(CosA < 1.0f)) CosA = 1.0f;
        const int32_t A = static_cast<int32_t>(std::acos(CosA) * UNITS_PER_RADIAN);
        const int32_t CutOff = pLight->m_SpotCutOff;
        const float CosCut = QFTrig_Cos(static_cast<int32_t>(static_cast<uint32_t>(CutOff) & 0xFFFu));
        bool bInside = CosA > CosCut || d < 0.0f;
        // The centre is outside the cone, but the sphere may still touch it. X is the centre's
        // distance along the axis and Wide the cone's radius there, widened by the sphere. With a
        // cut-off of 45 degrees, X = 10 and Radius = 1, Wide is about 11.41.
        if (!bInside && CosA > 0.0f && CosCut > 0.0f) {
          const float X = D * QFTrig_Cos(A);
          const float SinCut = QFTrig_Sin(static_cast<int32_t>(static_cast<uint32_t>(CutOff) & 0xFFFu));
          const float Wide = X * (SinCut / CosCut) + Radius / CosCut;
          bInside = D * D <= X * X + Wide * Wide;
        }
        if (!bInside) continue;
        // A centre beyond the cut-off is held to it, which scales to 1024 and a spot factor of
        // about 0.
        const int32_t Clamped = A < CutOff ? A : CutOff;
        const float Scaled = static_cast<float>(Clamped) * pLight->m_AngleScale;
        const int32_t Angle = std::isfinite(Scaled) && std::fabs(Scaled) < 1.0e9f ? static_cast<int32_t>(Scaled) : 0;
        Intensity = pLight->GetIntensity(Distance, QFTrig_Cos(Angle));
      }
    } else {
      continue;  // a type this module does not know is never chosen
    }
    rInfo.m_Intensity = Intensity;
    int32_t Best = -1;
    // Picks the weakest slot that this light beats, free ones first. With two slots, intensities
    // 0.2, 0.9 and 0.5 end as 0.5 and 0.9. An equal score replaces nothing, so the earlier row
    // wins a tie.
    for (int32_t s = 0; s < MaxLights; ++s)
      if (Intensity > Score[s] && (Best < 0 || Score[s] < Score[Best])) Best = s;
    if (Best >= 0) {
      Score[Best] = Intensity;
      Row[Best] = i;
    }
  }
  int32_t Written = 0;
  // Slots fill from the front, so the first free one ends the list.
  for (int32_t s = 0; s < MaxLights && Score[s] >= 0.0f; ++s) ppOut[Written++] = &s_LightTable[Row[s]];
  return Written;
}

// The manager is reset first, so an empty or null list leaves it with no lights. Empty entries are
// skipped and the rest go in array order.
void tQFLight::SetLights(const qfvector*, int32_t NumLights, tLightInfo** ppLights) {
  tWIILightManager* pManager = tWIILightManager::Get();
  pManager->Reset();
  for (int32_t i = 0; i < NumLights && ppLights; ++i)
    if (ppLights[i] && ppLights[i]->m_pLight) pManager->AddLight(ppLights[i]->m_pLight);
}
