// The globe's pins and arcs over a content package: arbitrary bytes read as
// package 1 (as fuzz_content_package reads them), a progression with every
// unlock bit set and two events queued, then the pins built and shown under
// several filters with and without the globe extras (which build the link
// arcs), the nearest pin from a 30° grid of fronts, every locator point's
// icon text and matrix and a go-to of every pin type.  Every icon text is
// terminated in its field and every pin's place is finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "FuzzGlobe.h"
#include "Globe/GlobeUtils.h"
#include "Support/FreshContent.h"
#include "Support/GlobeMgrTestAccess.h"

namespace {
volatile float s_Sink;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFuzzGlobe s_Globe("orbian-fuzz-globe-content");
  // The sample disc's package (under 2 MiB) is a seed.
  if (Size > (1u << 22)) return 0;
  tGlobeMgr* pGlobe = tGlobeMgr::Instance();
  // The last input's pins are made again (Bind) before any use.
  if (!FreshContent_Load(pData, Size)) return 0;
  tDBPackage& rDB = tDBPackage::Get();
  tDBPackage::tProgression& rProgression = rDB.GetProgression();
  for (int32_t s = 0; s < rDB.GetSeriesCount(); ++s) {
    rProgression.UnlockAllEpisodesByCheating(rDB.GetSeries(s));
    rProgression.UnlockAllPuzzlesByCheating(rDB.GetSeries(s));
  }
  rProgression.ClearEvents();
  const tDBEpisode* pFirst = rDB.GetEpisodeCount() > 0 ? rDB.GetEpisodeByIndex(0) : nullptr;
  rProgression.EnqueueEvent(tDBPackage::EpisodeUnlocked, pFirst);
  rProgression.EnqueueEvent(tDBPackage::EpisodeUnlocked, nullptr);

  float fSum = 0.0f;
  for (bool bExtras : {true, false}) {
    s_Globe.Bind(bExtras);
    for (int32_t Filter : {0, 1, -1}) {
      pGlobe->SetCurrentFilter(Filter, true);
      for (int32_t n = 0; n < pGlobe->GetNumPoints(); ++n) {
        const pvector2d v = pGlobe->GetPointPos(n);
        if (!std::isfinite(v.X) || !std::isfinite(v.Y)) __builtin_trap();
      }
      for (float fHeight : {tGlobeUtils::MIN_CAMERA_HEIGHT, tGlobeUtils::MAX_CAMERA_HEIGHT}) {
        s_Globe.SetHeight(fHeight);
        for (int32_t Lat = -90; Lat <= 90; Lat += 30)
          for (int32_t Long = -180; Long < 180; Long += 30)
            for (bool bClues : {false, true}) {
              float fDistance = 0.0f;
              const int32_t n = pGlobe->CalculateNearestTarget(Long * tGlobeUtils::DEGREES_TO_RADIANS,
                                                               Lat * tGlobeUtils::DEGREES_TO_RADIANS, &fDistance, bClues);
              if (n < -1 || n >= pGlobe->GetNumPoints()) __builtin_trap();
              fSum += fDistance + (pGlobe->IsTargetSelected(n) ? 1.0f : 0.0f);
            }
      }
      const int32_t Points = pGlobe->GetNumVisiblePoints();
      for (int32_t n = -1; n <= Points; ++n) {
        const char* pIcon = pGlobe->GetEpisodeIcon(n);
        if (strnlen(pIcon, tGlobePosition::ICON_STR_SIZE) >= static_cast<size_t>(tGlobePosition::ICON_STR_SIZE))
          __builtin_trap();
        msmatrix M = *QFMatrix_GetUnity();
        pGlobe->SetEpisodeMatrix(n, &M);
        fSum += M[3] + M[7] + M[11];
      }
      for (int32_t Type = tGlobePosition::OBJECT_TYPE_EPISODE; Type <= tGlobePosition::OBJECT_TYPE_UNKNOWN; ++Type)
        for (int32_t n : {-1, 0, 1, 1000}) pGlobe->GoToPin(n, static_cast<tGlobePosition::tObjectType>(Type));
      pGlobe->RotateGlobeAbs(0.0f, 0.0f);
      fSum += static_cast<float>(pGlobe->GetGlobeArcs().GetNumVisibleLines());
      fSum += pGlobe->HaveAllPuzzlesBeenUnlocked(tGlobePosition::OBJECT_TYPE_JIGSAWPUZZLE) ? 1.0f : 0.0f;
      fSum += pGlobe->AllSquarePuzzlesUnlocked() ? 1.0f : 0.0f;
    }
    pGlobe->ShowUnlockedCrypticClues();
  }
  s_Sink = fSum;
  return 0;
}
