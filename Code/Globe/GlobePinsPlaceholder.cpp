// Placeholder of the globe's pins until they are built: the home pin and one
// pin per episode, every one shown whatever the filter and the progression,
// with the nearest-pin and selection rules of shown pins.  For content whose
// episodes are all unlocked, without puzzles or cryptic clues, under a
// filter holding every series, these answer as the real pins will.
#include "DB/DBEpisode.h"
#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "Globe/GlobeMgr.h"
#include "Globe/GlobeUtils.h"
#include "XQMem/XQMem.h"

namespace {

// A pin counts as selected within this distance of the front (km).
constexpr float SELECTED_KM = 1200.0f;

}  // namespace

// Counts home as well, so the result is the size the pin array needs: two series of 6 and 10
// episodes give 17. A null series adds nothing.
int32_t tGlobeMgr::GetNumDbLocations() {
  const tDBPackage& rDB = tDBPackage::Get();
  int32_t Count = 1;
  for (int32_t s = 0; s < rDB.GetSeriesCount(); ++s)
    if (const tDBSeries* pSeries = rDB.GetSeries(s)) Count += pSeries->GetEpisodeCount();
  return Count;
}

// Rebuilds the array from scratch: home sits at index 0, then the episodes follow in series order.
// The old array, its pointer and the count go first, so a failed allocation leaves an empty globe
// that the other methods' range checks handle.
void tGlobeMgr::CreateLocations() {
  if (!m_pGlobeNode) return;
  QFDeleteArray(m_PositionList);
  m_PositionList = nullptr;
  m_nNumPins = 0;
  const int32_t Count = GetNumDbLocations();
  m_PositionList = QFNewArray<tGlobePosition>(static_cast<size_t>(Count), XQMEM_NORMAL, __LINE__, __FILE__);
  if (!m_PositionList) return;
  tGlobePosition& rHome = m_PositionList[0];
  rHome.SetLocation(pvector2d(-HOME_ROTATION_X, HOME_ROTATION_Y));
  rHome.SetObjectType(tGlobePosition::OBJECT_TYPE_HOME);
  int32_t n = 1;
  const tDBPackage& rDB = tDBPackage::Get();
  for (int32_t s = 0; s < rDB.GetSeriesCount(); ++s) {
    const tDBSeries* pSeries = rDB.GetSeries(s);
    // A null series is passed over, and n < Count keeps the writes inside the array. A null
    // episode still takes its slot, without a location being set.
    for (int32_t e = 0; pSeries && e < pSeries->GetEpisodeCount() && n < Count; ++e) {
      const tDBEpisode* pEpisode = pSeries->GetEpisode(e);
      tGlobePosition& rPin = m_PositionList[n++];
      rPin.SetObjectType(tGlobePosition::OBJECT_TYPE_EPISODE);
      rPin.SetObject(pEpisode);
      if (pEpisode)
        rPin.SetLocation(pvector2d(pEpisode->GetLongitude() * tGlobeUtils::DEGREES_TO_RADIANS,
                                   pEpisode->GetLatitude() * tGlobeUtils::DEGREES_TO_RADIANS));
    }
  }
  m_nNumPins = n;
  // Indices into the old array mean nothing in the new one.
  m_nNearestTarget = -1;
}

void tGlobeMgr::AddPins(uint32_t nFilter) {
  if (!m_pGlobeNode || !m_PositionList) return;
  for (int32_t n = 0; n < m_nNumPins; ++n) m_PositionList[n].SetVisible(true);
  // The nearest pin is forgotten only when the filter really changes, so a forced refresh with the
  // same filter keeps it.
  if (nFilter != m_nCurrentFilter) {
    m_nCurrentFilter = nFilter;
    m_nNearestTarget = -1;
  }
}

void tGlobeMgr::SetCurrentFilter(int32_t Filter, bool bForceRefresh) {
  const uint32_t nFilter = static_cast<uint32_t>(Filter);
  if (bForceRefresh || nFilter != m_nCurrentFilter) AddPins(nFilter);
}

// An index out of range gives a default point instead of a failure, so callers that need a real
// pin check the index first.
pvector2d tGlobeMgr::GetPointPos(int32_t n) {
  if (!m_PositionList || n < 0 || n >= m_nNumPins) return pvector2d();
  return m_PositionList[n].GetLocation();
}

float tGlobeMgr::CalculateTargetDistance(float fLongitude, float fLatitude, int32_t nTarget) {
  return GetGreatCircleDistance(pvector2d(fLongitude, fLatitude), GetPointPos(nTarget));
}

// A linear search over the shown pins. On equal distances the lower index stays. With no shown pin
// it returns -1 and leaves *pfDistance untouched, so callers preset it.
int32_t tGlobeMgr::CalculateNearestTarget(float fLongitude, float fLatitude, float* pfDistance, bool) {
  int32_t Nearest = -1;
  float fNearest = 0.0f;
  for (int32_t n = 0; m_PositionList && n < m_nNumPins; ++n) {
    if (!m_PositionList[n].IsVisible()) continue;
    const float fDistance = CalculateTargetDistance(fLongitude, fLatitude, n);
    if (Nearest == -1 || fDistance < fNearest) {
      Nearest = n;
      fNearest = fDistance;
    }
  }
  if (Nearest != -1 && pfDistance) *pfDistance = fNearest;
  return Nearest;
}

// Pin n must be both the nearest to the front and within reach, so at most one pin is selected at
// a time. The front's longitude is the negated X rotation.
bool tGlobeMgr::IsTargetSelected(int32_t n) {
  if (n < 0) return false;
  float fDistance = 0.0f;
  if (CalculateNearestTarget(-m_vGlobeRot.X, m_vGlobeRot.Y, &fDistance, true) != n) return false;
  return fDistance <= SELECTED_KM;
}

void tGlobeMgr::SelectTarget(int32_t n) {
  if (m_UnlockDisplay.m_eState != tGlobeUnlockDisplay::UNLOCK_STATE_FINISHED) return;
  if (n < 0 || n >= m_nNumPins) return;
  SetLastHighlightChangeTime();
  // A pin already exactly at the front needs no journey; the transition below is set up in either
  // case.
  if (CalculateTargetDistance(-m_vGlobeRot.X, m_vGlobeRot.Y, n) != 0.0f) {
    m_nStartLoc = m_nGotoLoc = n;
    const pvector2d vPin = GetPointPos(n);
    GoToLocationNow(vPin.X, vPin.Y, true);
  }
  m_bWaitingForTransition = true;
  m_nTransitionTarget = n;
}
