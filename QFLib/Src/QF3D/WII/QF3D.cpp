// Start-up of the 3D module.
#include "QF3D/QF3D.h"

#include "QFLight/QFLight.h"
#include "QFSys/QFSys.h"

void QF3D_Initialise() {
  // Red, green, blue and alpha from the top byte down: mid grey, alpha 0.
  const uint32_t kDefaultAmbient = 0x80808000u;
  const uint32_t Ambient = static_cast<uint32_t>(QFSys_GetRegInt("ambient", static_cast<int32_t>(kDefaultAmbient)));
  tQFLight::SetGlobalAmbient(Ambient);
  tQFLight::SetGlobalMultiplier(1.0f);
}
