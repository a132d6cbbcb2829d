// The globe's location window: the small window over the pin nearest the
// globe's front that tells what lies there.  The fields the manager reads
// and writes so far, in their order; the window's own module completes the
// record and its operations.
//
//   m_LocationInfo.m_fScale = tGlobeUtils::CalcWindowScale();   // full size
//   m_LocationInfo.m_vLastDragSpeed = pvector2d();
#pragma once

#include <cstdint>

#include "Util/ValueTypes.h"

class tMLScreen;

class tLocationInfo {
 public:
  // Once at start-up: the window's data source.
  void InitialisePreLoad();
  // Opens the window screen when it is not open.
  void LoadLocationInfoScreen(bool bQuizGlobe);

  // The window waits for the puzzle-select screen's picture.
  bool m_bWaitingForPuzzlePath = false;
  // A screen grab is shown over the image and fades out.
  bool m_bDisplayScreenGrab = false;
  // The window's size: 0 (closed) up to the full window scale.
  float m_fScale = 0.0f;
  // A hidden pin close enough to be shown, -1 none.
  int32_t m_nCurrentDiscoveredLoc = -1;
  // The image's and the screen grab's opacity, 0-255.
  int32_t m_nEpisodeImgAlpha = 0;
  int32_t m_nScreenGrabAlpha = 0;
  // The smoothed drag speed (radians a drag step).
  pvector2d m_vLastDragSpeed;
  // The window screen, null when it is not open.
  tMLScreen* m_pLocationInfo = nullptr;
};
