// The globe's geometry helpers.  Only what the quiz's globe question calls is
// declared so far.
//
//   pvector vPos;
//   tGlobeUtils::ConvertLonLatToGlobePos(fLong, fLat, fRadius, vPos);   // radians
#pragma once

#include "Util/ValueTypes.h"

class tGlobeUtils {
 public:
  // The model-space point of a geographic position (radians) on a globe of
  // that radius: (0, R, 0) turned about X by −latitude, then about Z by
  // +longitude, so (−R·cos φ·sin λ, R·cos φ·cos λ, −R·sin φ).
  static void ConvertLonLatToGlobePos(float fLongitude, float fLatitude, float fGlobeRadius, pvector& vPos);
};
