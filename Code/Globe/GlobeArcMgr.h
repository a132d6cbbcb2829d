// The globe's arcs: lines along great circles between places, turned with
// the globe.  The operations the manager calls so far; the arcs' own module
// completes the record.
//
//   m_GlobeArc.UpdateGlobeLines(m_vLookAt + m_vGlobeRot);   // every frame
//   m_GlobeArc.DestroyGlobeArcLines();                       // on release
#pragma once

#include <cstdint>

#include "Util/ValueTypes.h"

class tGlobeArcMgr {
 public:
  // Turns the lines with the globe: vRotation is the globe's rotation plus
  // the camera correction (radians).
  void UpdateGlobeLines(const pvector2d& vRotation);
  // Removes every line.
  void DestroyGlobeArcLines();

  // The lines in use, always the first of the array.
  int32_t m_nNumVisibleLines = 0;
};
