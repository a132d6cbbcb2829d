// The globe's own light.
#include "Globe/GlobeLight.h"

#include "Main/LightsManager.h"
#include "QFDebug/QFDebug.h"

void tGlobeLight::Initialise() {
  m_pGlobeLight = tQFLight::Find(LIGHT_NAME);
  if (!m_pGlobeLight) {
    QFFAILL(ASSERT_WARNING, "Globe Light missing");
    return;
  }
  m_pGlobeLight->DecRef();
  // Read before any switching: SwitchGlobeLightOff blackens the light itself, so its own colour
  // could not be read back later.
  m_GlobeLightColour = m_pGlobeLight->GetDiffuse();
  SwitchGlobeLightOn();
}

void tGlobeLight::SwitchGlobeLightOn() {
  if (!m_pGlobeLight) return;
  m_pGlobeLight->SetDiffuse(m_GlobeLightColour);
  GetLightsManager()->ChangeFillLightColour(tQFLight::tColour{0.0f, 0.0f, 0.0f, 1.0f});
}

void tGlobeLight::SwitchGlobeLightOff() {
  // Returning here leaves the fill light alone too, matching SwitchGlobeLightOn, which does not
  // darken it without a globe light.
  if (!m_pGlobeLight) return;
  m_pGlobeLight->SetDiffuse(0.0f, 0.0f, 0.0f);
  GetLightsManager()->ChangeFillLightColour(tLightsManager::GetHomeFillColour());
}
