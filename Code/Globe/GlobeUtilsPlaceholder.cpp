// Placeholder of the globe's geometry until it is built: the geographic
// position's point in its closed form.
#include <cmath>

#include "Globe/GlobeUtils.h"

void tGlobeUtils::ConvertLonLatToGlobePos(float fLongitude, float fLatitude, float fGlobeRadius, pvector& vPos) {
  const float CosLat = std::cos(fLatitude);
  vPos = pvector(-fGlobeRadius * CosLat * std::sin(fLongitude), fGlobeRadius * CosLat * std::cos(fLongitude),
                 -fGlobeRadius * std::sin(fLatitude));
}
