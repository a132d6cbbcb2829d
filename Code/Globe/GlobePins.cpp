// The globe's pins and labels: the places of the content, which of them
// show, the nearest to the front, choosing one, and the label operations
// the episode locator calls (see GlobeMgr.h, GlobePosition.h, GlobeText.h).
#include <cmath>
#include <cstdio>

#include "Cursor/Cursor.h"
#include "DB/DBEpisode.h"
#include "DB/DBMinor.h"
#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "Globe/GlobeMgr.h"
#include "Globe/GlobeUtils.h"
#include "Jigsaw/JigsawManager.h"
#include "QFDebug/QFDebug.h"
#include "QFModel/QFModel.h"
#include "QFWorld/QFWorld.h"
#include "Quiz/QuizEngine.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "SaveGame/Profile.h"
#include "XQMem/XQMem.h"

// Builds the array of globe pins from the content database, decides which pins show, and finds,
// selects or centres one of them. CreateLocations fills the array, and AddPins must run after it,
// because only then does the series filter and the player's progression decide what is visible.
// The locator's point operations, the nearest-target search and selection then read that same
// array. Places are in radians, X for longitude and Y for latitude, and the longitude at the front
// of the globe is the negated X of m_vGlobeRot. Labels come from a separate text table but use the
// same matrix building and camera height.
const float tGlobeMgr::fHiddenSelectedDist[3] = {1200.0f, 900.0f, 600.0f};
const float tGlobeMgr::fHiddenScaleDist[3] = {1300.0f, 1000.0f, 700.0f};
const float tGlobeMgr::fHiddenClickDist[3] = {1200.0f, 900.0f, 600.0f};

namespace {

typedef tGlobePosition tPin;
typedef tDBPackage::tProgression tProgression;

// A visible pin counts as selected this near the front (km).
constexpr float VISIBLE_SELECTED_KM = 1200.0f;
// Pins and labels stand this far from the globe's centre, pins at this
// scale.
constexpr float SURFACE_DISTANCE = 111.0f;
constexpr float PIN_SCALE = 0.061f;
// A label shows within this angle of the front's longitude (35°).
constexpr float LABEL_VISIBLE_ANGLE = 0.6108653f;
// Zoom runs from 0 with the camera farthest to 100 with it nearest, the scale in which
// IsTextVisible compares a label's limits.
constexpr float FULL_ZOOM_PERCENT = 100.0f;
constexpr int32_t FILTER_BITS = 32;
// The puzzle kinds in the pin array's order, with their pin types.
constexpr tDBPackage::tDBPuzzleType PUZZLE_ORDER[3] = {tDBPackage::SlidePuzzle, tDBPackage::Jigsaw,
                                                       tDBPackage::Squares};
// Must stay parallel to PUZZLE_ORDER, since CreateLocations uses one index for both arrays.
constexpr tPin::tObjectType PUZZLE_PINS[3] = {tPin::OBJECT_TYPE_SLIDEPUZZLE, tPin::OBJECT_TYPE_JIGSAWPUZZLE,
                                              tPin::OBJECT_TYPE_SQUAREPUZZLE};

tProgression& Progression() { return tDBPackage::Get().GetProgression(); }

// The filter bit of a series index; none for an index outside 0 to 31.
uint32_t SeriesBit(int32_t Index) {
  // Index 3 gives 8. The -1 of a missing series gives 0, so such a pin matches no filter, and the
  // range test also avoids a shift by 32 or more, which is undefined.
  return Index >= 0 && Index < FILTER_BITS ? (1u << static_cast<uint32_t>(Index)) : 0u;
}

// The pin holds an untyped pointer, so its object type is what makes the cast valid. Callers use
// the null result both as a type test and as a guard against a pin without a record.
const tDBEpisode* EpisodeOf(const tPin& rPin) {
  return rPin.GetObjectType() == tPin::OBJECT_TYPE_EPISODE ? static_cast<const tDBEpisode*>(rPin.GetObject())
                                                           : nullptr;
}
const tDBPuzzle* PuzzleOf(const tPin& rPin) {
  const tPin::tObjectType Type = rPin.GetObjectType();
  // The three puzzle kinds share one record type. A jigsaw piece is not among them and yields
  // null.
  const bool bPuzzle = Type == tPin::OBJECT_TYPE_SLIDEPUZZLE || Type == tPin::OBJECT_TYPE_JIGSAWPUZZLE ||
                       Type == tPin::OBJECT_TYPE_SQUAREPUZZLE;
  return bPuzzle ? static_cast<const tDBPuzzle*>(rPin.GetObject()) : nullptr;
}
const tDBCrypticClue* ClueOf(const tPin& rPin) {
  return rPin.GetObjectType() == tPin::OBJECT_TYPE_CRYPTIC ? static_cast<const tDBCrypticClue*>(rPin.GetObject())
                                                           : nullptr;
}

int32_t SeriesIndexOf(const tDBEpisode* pEpisode) {
  // The -1 for no episode or no series turns into an empty bit in SeriesBit.
  return pEpisode && pEpisode->GetSeries() ? pEpisode->GetSeries()->GetIndex() : -1;
}
int32_t SeriesIndexOf(const tDBPuzzle* pPuzzle) {
  // A puzzle gives its series by ID, so the series has to be looked up in the package before its
  // index is known.
  const tDBSeries* pSeries = pPuzzle ? tDBPackage::Get().GetSeriesByID(pPuzzle->GetSeriesID()) : nullptr;
  return pSeries ? pSeries->GetIndex() : -1;
}

// The jigsaw of a puzzle has pieces still locked (no series: locked).
bool IsJigsawLocked(const tDBPuzzle* pPuzzle) {
  const int32_t Series = SeriesIndexOf(pPuzzle);
  // A null puzzle has series -1, so the first test also keeps the second from dereferencing it.
  return Series < 0 || g_JigsawManager.IsLocked(Series, pPuzzle->GetProgressionIndex(), false);
}

// A content place (degrees) in radians; a coordinate that is not a number
// is 0, reported with its record.
pvector2d ContentPlace(float fLongDeg, float fLatDeg, const char* pKind, int32_t ID) {
  // Each coordinate is replaced on its own, so a good latitude survives a bad longitude. A NaN
  // that reached a distance would upset the nearest search, because every comparison with it is
  // false.
  if (!std::isfinite(fLongDeg) || !std::isfinite(fLatDeg)) {
    QFFAILF("6;Globe pin of %s %d: a position that is not a number is taken as 0", pKind, ID);
    if (!std::isfinite(fLongDeg)) fLongDeg = 0.0f;
    if (!std::isfinite(fLatDeg)) fLatDeg = 0.0f;
  }
  return pvector2d(fLongDeg * tGlobeUtils::DEGREES_TO_RADIANS, fLatDeg * tGlobeUtils::DEGREES_TO_RADIANS);
}

// Hides a pin, releasing any node (taken off the globe node) and model set
// on it.
void HidePin(tGlobePosition& rPin, tQFWorldNode_List* pGlobeNode) {
  // The node leaves its parent before its release, and the pointer is cleared afterwards, so
  // hiding the same pin twice does not release anything twice.
  if (tQFWorldNode_List* pNode = rPin.GetPinNode()) {
    if (pGlobeNode) pGlobeNode->RemoveChild(pNode);
    pNode->Release();
    rPin.SetPinNode(nullptr);
  }
  if (tQFModel* pModel = rPin.GetPinModel()) {
    pModel->Release();
    rPin.SetPinModel(nullptr);
  }
  rPin.SetVisible(false);
}

// The camera height of the main cursor (the farthest without one).
float CameraHeight() {
  const tCursor* pCursor = GetUserCursor(0);
  return pCursor ? pCursor->GetCameraHeight() : tGlobeUtils::MAX_CAMERA_HEIGHT;
}

}  // namespace

// ---------------------------------------------------------------------------
// A pin
// ---------------------------------------------------------------------------
tGlobePosition::tGlobePosition()
    : m_bAnimating(false),
      m_bVisible(false),
      m_szIconStr(),
      m_pPinModel(nullptr),
      m_pPinNode(nullptr),
      m_Object(nullptr),
      m_ObjectType(OBJECT_TYPE_UNKNOWN) {}

void tGlobePosition::SetIconStr() {
  // The name used for clue pins, and also for any type the switch does not list.
  const char* pName = "cryptic";
  switch (m_ObjectType) {
    case OBJECT_TYPE_EPISODE: {
      const tDBEpisode* pEpisode = static_cast<const tDBEpisode*>(m_Object);
      // Without a record the old icon string stays as it was.
      if (!pEpisode) return;
      const float fQuestions = static_cast<float>(tQuizEngine::Instance()->GetQuestionCount());
      // The score becomes tenths of the question count and is cut, not rounded: 3 of 4 gives 7.5
      // and so the ending 07.
      float fTenths = static_cast<float>(Progression().GetQuizScore(pEpisode)) / fQuestions * 10.0f;
      // Written as a negated test so that NaN, from a score of 0 over 0 questions, also becomes 0.
      // A positive score over 0 questions is infinite and is capped at 10 below.
      if (!(fTenths > 0.0f)) fTenths = 0.0f;
      if (fTenths > 10.0f) fTenths = 10.0f;
      std::snprintf(m_szIconStr, sizeof(m_szIconStr), "{%s%02d}", ICON_PREFIX, static_cast<int32_t>(fTenths));
      return;
    }
    case OBJECT_TYPE_SLIDEPUZZLE:
      pName = "slider";
      break;
    case OBJECT_TYPE_JIGSAWPUZZLE:
    case OBJECT_TYPE_JIGSAWPUZZLEPIECE:
      pName = "jigsaw";
      break;
    case OBJECT_TYPE_SQUAREPUZZLE:
      pName = "squares";
      break;
    case OBJECT_TYPE_HOME:
      pName = "home";
      break;
    case OBJECT_TYPE_ZANTICCARD:
      pName = "zantic";
      break;
    default:
      break;
  }
  std::snprintf(m_szIconStr, sizeof(m_szIconStr), "{%s%s}", ICON_PREFIX, pName);
}

// ---------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------
int32_t tGlobeMgr::DifficultyIndex() {
  // The result indexes the distance tables of three entries, so a value outside the child to adult
  // range must not get through.
  tOrbianSaveSystem* pSave = GetSaveData();
  const tProfile* pProfile = pSave ? pSave->GetActiveProfile() : nullptr;
  const int32_t Difficulty = pProfile ? pProfile->GetDifficulty() : tProfile::DIFFICULTY_NOTSET;
  // A profile that never chose (or no profile) counts as the middle one.
  if (Difficulty < tProfile::DIFFICULTY_CHILD || Difficulty > tProfile::DIFFICULTY_ADULT)
    return tProfile::DIFFICULTY_TEEN;
  return Difficulty;
}

int32_t tGlobeMgr::GetNumDbLocations() {
  const tDBPackage& rDB = tDBPackage::Get();
  // Starts at 1 for the home pin. This count sizes the array, so it has to cover what
  // CreateLocations adds: a single series with 4 episodes, 3 puzzles and 2 clues needs 1 + 4 + 3 +
  // 2 = 10.
  int32_t Count = 1;
  for (int32_t s = 0; s < rDB.GetSeriesCount(); ++s) {
    const tDBSeries* pSeries = rDB.GetSeries(s);
    if (!pSeries) continue;
    Count += pSeries->GetEpisodeCount();
    for (tDBPackage::tDBPuzzleType Type : PUZZLE_ORDER) Count += pSeries->GetPuzzleCount(Type);
    for (int32_t e = 0; e < pSeries->GetEpisodeCount(); ++e) {
      const tDBEpisode* pEpisode = pSeries->GetEpisode(e);
      if (pEpisode && pEpisode->GetCrypticClue()) ++Count;
    }
  }
  return Count;
}

void tGlobeMgr::DestroyLocations() {
  if (!m_PositionList) return;
  // Nodes and models are released through the pins, so this has to come before the array is
  // deleted.
  for (int32_t n = 0; n < m_nNumPins; ++n) HidePin(m_PositionList[n], m_pGlobeNode);
  QFDeleteArray(m_PositionList);
  m_PositionList = nullptr;
  m_nNumPins = 0;
}

void tGlobeMgr::CreateLocations() {
  if (!m_pGlobeNode) return;
  // The old pins go first, while their array is still reachable; the allocation below overwrites
  // the pointer.
  DestroyLocations();
  const int32_t Count = GetNumDbLocations();
  m_PositionList = QFNewArray<tGlobePosition>(static_cast<size_t>(Count), XQMEM_NORMAL, __LINE__, __FILE__);
  // The index referred to the old array and means nothing in the new one.
  m_nNearestTarget = -1;
  if (!m_PositionList) return;
  int32_t n = 0;
  auto Add = [&](const void* pObject, tGlobePosition::tObjectType Type, const pvector2d& vPlace) {
    // Guards the end of the array should the passes below ever add more than GetNumDbLocations
    // counted.
    if (n >= Count) return;
    tGlobePosition& rPin = m_PositionList[n++];
    rPin.SetObject(pObject);
    rPin.SetObjectType(Type);
    rPin.SetLocation(vPlace);
  };
  // Home is pin 0. Its X is negated for the same reason as at the front of the globe: a rotation
  // is minus the longitude it brings forward.
  Add(nullptr, tGlobePosition::OBJECT_TYPE_HOME, pvector2d(-HOME_ROTATION_X, HOME_ROTATION_Y));

  const tDBPackage& rDB = tDBPackage::Get();
  for (int32_t s = 0; s < rDB.GetSeriesCount(); ++s) {
    const tDBSeries* pSeries = rDB.GetSeries(s);
    for (int32_t e = 0; pSeries && e < pSeries->GetEpisodeCount(); ++e) {
      const tDBEpisode* pEpisode = pSeries->GetEpisode(e);
      // A null episode still takes a slot, as it was counted. With no record behind it, EpisodeOf
      // returns null and AddPins never shows it.
      Add(pEpisode, tGlobePosition::OBJECT_TYPE_EPISODE,
          pEpisode ? ContentPlace(pEpisode->GetLongitude(), pEpisode->GetLatitude(), "episode",
                                  pEpisode->GetEpisodeID())
                   : pvector2d());
    }
  }
  // The kind is the outer loop, so the array holds all slide puzzles, then all jigsaws, then all
  // squares, each group in series order.
  for (int32_t k = 0; k < 3; ++k) {
    for (int32_t s = 0; s < rDB.GetSeriesCount(); ++s) {
      const tDBSeries* pSeries = rDB.GetSeries(s);
      for (int32_t p = 0; pSeries && p < pSeries->GetPuzzleCount(PUZZLE_ORDER[k]); ++p) {
        const tDBPuzzle* pPuzzle = pSeries->GetPuzzle(p, PUZZLE_ORDER[k]);
        Add(pPuzzle, PUZZLE_PINS[k],
            pPuzzle ? ContentPlace(pPuzzle->GetLongitude(), pPuzzle->GetLatitude(), "puzzle", pPuzzle->GetIndex())
                    : pvector2d());
      }
    }
  }
  for (int32_t s = 0; s < rDB.GetSeriesCount(); ++s) {
    const tDBSeries* pSeries = rDB.GetSeries(s);
    for (int32_t e = 0; pSeries && e < pSeries->GetEpisodeCount(); ++e) {
      const tDBEpisode* pEpisode = pSeries->GetEpisode(e);
      // The same condition as in GetNumDbLocations; the two must change together.
      if (!pEpisode || !pEpisode->GetCrypticClue()) continue;
      Add(pEpisode->GetCrypticClue(), tGlobePosition::OBJECT_TYPE_CRYPTIC,
          ContentPlace(pEpisode->GetCrypticClueLongitude(), pEpisode->GetCrypticClueLatitude(), "episode clue",
                       pEpisode->GetEpisodeID()));
    }
  }
  m_nNumPins = n;
}

pvector2d tGlobeMgr::GetPointPos(int32_t n) {
  // A bad index gives a default place instead of a failure, so callers that need to tell the
  // difference check the index themselves.
  if (!m_PositionList || n < 0 || n >= m_nNumPins) return pvector2d();
  return m_PositionList[n].GetLocation();
}

// ---------------------------------------------------------------------------
// Visibility
// ---------------------------------------------------------------------------
void tGlobeMgr::AddPins(uint32_t nFilter) {
  if (!m_pGlobeNode || !m_PositionList) return;
  tProgression& rProgression = Progression();
  // Every pin is hidden before any is judged, which also drops nodes and models left from the
  // previous filter.
  for (int32_t n = 0; n < m_nNumPins; ++n) HidePin(m_PositionList[n], m_pGlobeNode);
  for (int32_t n = 0; n < m_nNumPins; ++n) {
    tGlobePosition& rPin = m_PositionList[n];
    bool bShow = false;
    switch (rPin.GetObjectType()) {
      case tGlobePosition::OBJECT_TYPE_HOME:
        // Home ignores the filter, the progression and the extras switch.
        bShow = true;
        break;
      case tGlobePosition::OBJECT_TYPE_EPISODE: {
        const tDBEpisode* pEpisode = EpisodeOf(rPin);
        rPin.SetAnimating(false);
        // The series must be in the filter, the episode unlocked and its clue completed. Until the
        // clue is solved the episode pin stays hidden, though CalculateNearestTarget can still
        // find it.
        bShow = pEpisode && (nFilter & SeriesBit(SeriesIndexOf(pEpisode))) && rProgression.IsEpisodeUnlocked(pEpisode) &&
                rProgression.IsCrypticClueCompleted(pEpisode->GetCrypticClue());
        // The icon carries the quiz score, so it is rebuilt each time the pin is shown here.
        if (bShow) rPin.SetIconStr();
        break;
      }
      case tGlobePosition::OBJECT_TYPE_SLIDEPUZZLE: {
        const tDBPuzzle* pPuzzle = PuzzleOf(rPin);
        // Puzzle pins depend on the extras switch as well as on filter and unlocking, so turning
        // extras off leaves them hidden at the next AddPins.
        bShow = pPuzzle && (nFilter & SeriesBit(SeriesIndexOf(pPuzzle))) && rProgression.IsSlidePuzzleUnlocked(pPuzzle) &&
                m_bShowGlobeExtras;
        break;
      }
      case tGlobePosition::OBJECT_TYPE_JIGSAWPUZZLE: {
        const tDBPuzzle* pPuzzle = PuzzleOf(rPin);
        bShow = pPuzzle && (nFilter & SeriesBit(SeriesIndexOf(pPuzzle))) && !IsJigsawLocked(pPuzzle) &&
                m_bShowGlobeExtras;
        break;
      }
      case tGlobePosition::OBJECT_TYPE_SQUAREPUZZLE: {
        const tDBPuzzle* pPuzzle = PuzzleOf(rPin);
        bShow = pPuzzle && (nFilter & SeriesBit(SeriesIndexOf(pPuzzle))) &&
                rProgression.IsSquarePuzzleUnlocked(pPuzzle) && m_bShowGlobeExtras;
        break;
      }
      case tGlobePosition::OBJECT_TYPE_CRYPTIC: {
        const tDBCrypticClue* pClue = ClueOf(rPin);
        const tDBEpisode* pEpisode = pClue ? pClue->GetEpisode() : nullptr;
        // IsClueInUnlockList comes last on purpose: it raises the flag for
        // ShowUnlockedCrypticClues as a side effect, which should happen only for a clue that
        // would otherwise show now.
        bShow = pEpisode && (nFilter & SeriesBit(SeriesIndexOf(pEpisode))) &&
                rProgression.IsEpisodeUnlocked(pEpisode) && m_bShowGlobeExtras && !IsClueInUnlockList(pClue);
        break;
      }
      default:
        break;
    }
    rPin.SetVisible(bShow);
  }
  // A nearest target found under another filter may now be hidden, so it is forgotten. A refresh
  // with the same filter keeps it.
  if (nFilter != m_nCurrentFilter) {
    m_nCurrentFilter = nFilter;
    m_nNearestTarget = -1;
  }
  // Done after the loop, so the arcs are given the pins with their new visibility.
  if (m_bShowGlobeExtras)
    m_GlobeArc.CreateGlobeArcLines(m_PositionList, m_nNumPins, m_fGlobeRadius);
  else
    m_GlobeArc.DestroyGlobeArcLines();
  m_GlobeArc.UpdateGlobeLines(m_vLookAt + m_vGlobeRot);
}

void tGlobeMgr::SetCurrentFilter(int32_t Filter, bool bForceRefresh) {
  // The cast keeps the bits, so -1 selects all 32 series.
  const uint32_t nFilter = static_cast<uint32_t>(Filter);
  // Forcing is needed when the progression or the extras switch changed but the filter did not.
  if (bForceRefresh || nFilter != m_nCurrentFilter) AddPins(nFilter);
}

bool tGlobeMgr::IsClueInUnlockList(const void* pClue) {
  if (!pClue) return false;
  tProgression& rProgression = Progression();
  bool bFound = false;
  // Events are only peeked at, so the queue stays as it is for whoever handles the unlocks.
  for (int32_t e = 0; e < rProgression.GetNumEvents() && !bFound; ++e) {
    const tDBPackage::tUnlockEvent* pEvent = rProgression.PeekEvent(e);
    if (!pEvent || pEvent->m_Type != tDBPackage::EpisodeUnlocked || !pEvent->m_Data) continue;
    const tDBCrypticClue* pEventClue = static_cast<const tDBEpisode*>(pEvent->m_Data)->GetCrypticClue();
    // The clue is matched by address, and one already completed is not held back.
    bFound = pEventClue == pClue && !rProgression.IsCrypticClueCompleted(pEventClue);
  }
  // Not a pure query: without this flag ShowUnlockedCrypticClues returns at once and the held-back
  // clue would stay hidden.
  if (bFound) m_UnlockDisplay.m_bWaitingToShowCryptic = true;
  return bFound;
}

void tGlobeMgr::ShowUnlockedCrypticClues() {
  tProgression& rProgression = Progression();
  // The flag is cleared at the end, so a second call does nothing until AddPins holds back another
  // clue.
  if (rProgression.GetNumEvents() <= 0 || !m_UnlockDisplay.m_bWaitingToShowCryptic) return;
  for (int32_t e = 0; e < rProgression.GetNumEvents(); ++e) {
    const tDBPackage::tUnlockEvent* pEvent = rProgression.PeekEvent(e);
    if (!pEvent || pEvent->m_Type != tDBPackage::EpisodeUnlocked || !pEvent->m_Data) continue;
    const tDBCrypticClue* pClue = static_cast<const tDBEpisode*>(pEvent->m_Data)->GetCrypticClue();
    // Visibility is set directly. Going through AddPins would hide the clue again for as long as
    // its event is in the queue.
    for (int32_t n = 0; pClue && m_PositionList && n < m_nNumPins; ++n)
      if (ClueOf(m_PositionList[n]) == pClue) m_PositionList[n].SetVisible(true);
  }
  m_UnlockDisplay.m_bWaitingToShowCryptic = false;
}

// ---------------------------------------------------------------------------
// The locator's points
// ---------------------------------------------------------------------------
tGlobePosition* tGlobeMgr::VisiblePoint(int32_t n) {
  if (n < 0) return nullptr;
  // Points are numbered with the animating unlock icons first and the visible pins after them.
  // With 2 icons, point 3 becomes 1 after the subtraction, which is the second visible pin. The
  // clamp keeps the index inside the icon array.
  int32_t Icons = m_UnlockDisplay.m_nAnimatingIcons;
  if (Icons < 0) Icons = 0;
  if (Icons > tGlobeUnlockDisplay::MAX_ICONS) Icons = tGlobeUnlockDisplay::MAX_ICONS;
  if (n < Icons) return &m_UnlockDisplay.m_PositionList[n];
  n -= Icons;
  for (int32_t p = 0; m_PositionList && p < m_nNumPins; ++p) {
    if (!m_PositionList[p].IsVisible()) continue;
    if (n-- == 0) return &m_PositionList[p];
  }
  return nullptr;
}

int32_t tGlobeMgr::GetNumVisiblePoints() {
  // Clamped exactly as in VisiblePoint, so that each index below this count finds a point there.
  int32_t Count = m_UnlockDisplay.m_nAnimatingIcons;
  if (Count < 0) Count = 0;
  if (Count > tGlobeUnlockDisplay::MAX_ICONS) Count = tGlobeUnlockDisplay::MAX_ICONS;
  for (int32_t p = 0; m_PositionList && p < m_nNumPins; ++p)
    if (m_PositionList[p].IsVisible()) ++Count;
  return Count;
}

const char* tGlobeMgr::GetEpisodeIcon(int32_t n) {
  const tGlobePosition* pPoint = VisiblePoint(n);
  return pPoint ? pPoint->GetIconStr() : "";
}

void tGlobeMgr::PlaceMatrix(float fLongitude, float fLatitude, float fScale, msmatrix* pmResult) {
  msmatrix Turn, Lift, Scale, M = *QFMatrix_GetUnity();
  // The tilt is measured from the pole: latitude 90° gives none and the equator gives a quarter
  // turn. The node is used unchecked here, so callers test it first.
  tGlobeUtils::CreateIR(&Turn, tGlobeUtils::HALF_PI - fLatitude, 0.0f, fLongitude);
  QFMatrix_CreateIT(&Lift, 0.0f, 0.0f, SURFACE_DISTANCE);
  QFMatrix_CreateIS(&Scale, fScale, fScale, fScale);
  // Read from right to left for a point of the model: it is scaled, lifted to the surface
  // distance, turned to its place, then moved with the globe. Scaling after the lift would change
  // the distance from the centre too.
  QFMatrix_Multiply(&M, m_pGlobeNode->GetWorldMatrix(), &Turn);
  QFMatrix_Multiply(&M, &M, &Lift);
  QFMatrix_Multiply(&M, &M, &Scale);
  *pmResult = M;
}

void tGlobeMgr::SetEpisodeMatrix(int32_t nLocIdx, msmatrix* pmResult) {
  const tGlobePosition* pPoint = VisiblePoint(nLocIdx);
  if (!pPoint || !pmResult || !m_pGlobeNode) return;
  const pvector2d& vPlace = pPoint->GetAnimating() ? pPoint->GetAnimLocation() : pPoint->GetLocation();
  // VisiblePoint returns a pointer into one of two arrays, so the address range tells an unlock
  // icon from a pin.
  const bool bIcon = pPoint >= m_UnlockDisplay.m_PositionList &&
                     pPoint < m_UnlockDisplay.m_PositionList + tGlobeUnlockDisplay::MAX_ICONS;
  // A pin on its way (animated) hides while the location window shows.
  const float fScale = !bIcon && pPoint->GetAnimating() && m_LocationInfo.m_fScale > 0.0f ? 0.0f : PIN_SCALE;
  PlaceMatrix(vPlace.X, vPlace.Y, fScale, pmResult);
}

// ---------------------------------------------------------------------------
// Nearest, selected, chosen
// ---------------------------------------------------------------------------
float tGlobeMgr::CalculateTargetDistance(float fLongitude, float fLatitude, int32_t nTarget) {
  return GetGreatCircleDistance(pvector2d(fLongitude, fLatitude), GetPointPos(nTarget));
}

int32_t tGlobeMgr::CalculateNearestTarget(float fLongitude, float fLatitude, float* pfDistance, bool bIncludeCryptic) {
  // Returns the index in the pin array, or -1 when no pin qualifies, in which case the distance is
  // left unwritten.
  if (!m_PositionList) return -1;
  tProgression& rProgression = Progression();
  // An exact match, so hidden puzzles join the search only with the camera fully in.
  const bool bFullyIn = CameraHeight() == tGlobeUtils::MIN_CAMERA_HEIGHT;
  int32_t Nearest = -1;
  float fNearest = 0.0f;
  for (int32_t n = 0; n < m_nNumPins; ++n) {
    const tGlobePosition& rPin = m_PositionList[n];
    bool bEligible = rPin.IsVisible();
    if (!bEligible && bIncludeCryptic) {
      if (const tDBEpisode* pEpisode = EpisodeOf(rPin)) {
        const tDBCrypticClue* pClue = pEpisode->GetCrypticClue();
        // A hidden episode can be found when it is in the filter, unlocked and has a clue that is
        // unsolved or whose series is filtered out. This lets the player hunt for the episode's
        // place before its pin shows.
        bEligible = (m_nCurrentFilter & SeriesBit(SeriesIndexOf(pEpisode))) && rProgression.IsEpisodeUnlocked(pEpisode) &&
                    pClue &&
                    (!(m_nCurrentFilter & SeriesBit(SeriesIndexOf(pClue->GetEpisode()))) ||
                     !rProgression.IsCrypticClueCompleted(pClue));
      } else if (const tDBPuzzle* pPuzzle = PuzzleOf(rPin); pPuzzle && bFullyIn) {
        // Only locked slide and square puzzles qualify. A hidden jigsaw matches neither branch and
        // stays ineligible.
        if (rPin.GetObjectType() == tGlobePosition::OBJECT_TYPE_SLIDEPUZZLE)
          bEligible = !rProgression.IsSlidePuzzleUnlocked(pPuzzle);
        else if (rPin.GetObjectType() == tGlobePosition::OBJECT_TYPE_SQUAREPUZZLE)
          bEligible = !rProgression.IsSquarePuzzleUnlocked(pPuzzle);
        bEligible = bEligible && (m_nCurrentFilter & SeriesBit(SeriesIndexOf(pPuzzle)));
      }
    }
    if (!bEligible) continue;
    const float fDistance = CalculateTargetDistance(fLongitude, fLatitude, n);
    // The strict comparison lets the earlier pin win a tie, so home comes before episodes, and
    // episodes before puzzles and clues.
    if (Nearest == -1 || fDistance < fNearest) {
      Nearest = n;
      fNearest = fDistance;
    }
  }
  if (Nearest != -1 && pfDistance) *pfDistance = fNearest;
  return Nearest;
}

bool tGlobeMgr::IsTargetSelected(int32_t n) {
  if (n < 0 || n >= m_nNumPins || !m_PositionList) return false;
  float fDistance = 0.0f;
  // Only the nearest target can be selected, so at most one index passes at a time. Hidden
  // candidates take part too and can win over a visible pin farther off.
  if (CalculateNearestTarget(-m_vGlobeRot.X, m_vGlobeRot.Y, &fDistance, true) != n) return false;
  // A visible pin has a fixed reach, while a hidden one's depends on difficulty. With the last
  // table entry, 600 km, a hidden episode 700 km away is not selected, but a visible one is.
  const float fReach = m_PositionList[n].IsVisible() ? VISIBLE_SELECTED_KM : fHiddenSelectedDist[DifficultyIndex()];
  return fDistance <= fReach;
}

void tGlobeMgr::SelectTarget(int32_t n) {
  // Selections are ignored until the unlock display has finished.
  if (m_UnlockDisplay.m_eState != tGlobeUnlockDisplay::UNLOCK_STATE_FINISHED) return;
  if (n < 0 || n >= m_nNumPins || !m_PositionList) return;
  SetLastHighlightChangeTime();
  // The globe moves only if the pin is not already exactly at the front.
  if (CalculateTargetDistance(-m_vGlobeRot.X, m_vGlobeRot.Y, n) != 0.0f) {
    m_nStartLoc = m_nGotoLoc = n;
    const pvector2d vPin = GetPointPos(n);
    GoToLocationNow(vPin.X, vPin.Y, true);
  }
  const tGlobePosition& rPin = m_PositionList[n];
  if (const tDBEpisode* pEpisode = EpisodeOf(rPin)) {
    tProgression& rProgression = Progression();
    const tDBCrypticClue* pClue = pEpisode->GetCrypticClue();
    if (pClue && !rProgression.IsCrypticClueCompleted(pClue)) {
      // The clue is solved here: its announcement follows, and no episode
      // opens.
      rProgression.CrypticClueCompleted(pClue);
      m_bShouldDoCCFound = true;
      // Must follow the completion above, because AddPins reads the progression to decide whether
      // the episode's pin may show.
      AddPins(m_nCurrentFilter);
      return;
    }
    if (!m_bAudioTriggered) StartAudioLoad();
  }
  if (rPin.GetObjectType() == tGlobePosition::OBJECT_TYPE_HOME) LoadHomeTransitionImage();
  // The target is only recorded here, for the transition to pick up. The solved-clue path above
  // returns before this point.
  m_bWaitingForTransition = true;
  m_nTransitionTarget = n;
}

void tGlobeMgr::GoToPin(int32_t n, tGlobePosition::tObjectType Type) {
  if (n < 0 || !m_PositionList) return;
  for (int32_t p = 0; p < m_nNumPins; ++p) {
    const tGlobePosition& rPin = m_PositionList[p];
    if (!rPin.IsVisible() || rPin.GetObjectType() != Type) continue;
    // Counts down over visible pins of the type, so n = 1 passes the first and goes to the second.
    // With too few matches the globe stays where it is.
    if (n-- > 0) continue;
    GoToLocationNow(rPin.GetLocation().X, rPin.GetLocation().Y, true);
    return;
  }
}

bool tGlobeMgr::HaveAllPuzzlesBeenUnlocked(tGlobePosition::tObjectType Type) {
  tProgression& rProgression = Progression();
  // Looks at all series whatever the filter. With no pins, or a type that is not a puzzle, nothing
  // can fail and the answer is true.
  for (int32_t n = 0; m_PositionList && n < m_nNumPins; ++n) {
    const tGlobePosition& rPin = m_PositionList[n];
    if (rPin.GetObjectType() != Type) continue;
    const tDBPuzzle* pPuzzle = PuzzleOf(rPin);
    if (!pPuzzle) continue;
    if (Type == tGlobePosition::OBJECT_TYPE_SLIDEPUZZLE && !rProgression.IsSlidePuzzleUnlocked(pPuzzle)) return false;
    if (Type == tGlobePosition::OBJECT_TYPE_SQUAREPUZZLE && !rProgression.IsSquarePuzzleUnlocked(pPuzzle)) return false;
    if (Type == tGlobePosition::OBJECT_TYPE_JIGSAWPUZZLE && IsJigsawLocked(pPuzzle)) return false;
  }
  return true;
}

bool tGlobeMgr::AllSquarePuzzlesUnlocked() {
  tProgression& rProgression = Progression();
  for (int32_t n = 0; m_PositionList && n < m_nNumPins; ++n) {
    const tDBPuzzle* pPuzzle = PuzzleOf(m_PositionList[n]);
    if (!pPuzzle || m_PositionList[n].GetObjectType() != tGlobePosition::OBJECT_TYPE_SQUAREPUZZLE) continue;
    // Unlike HaveAllPuzzlesBeenUnlocked, a locked puzzle outside the current filter does not
    // count, so a filter without square puzzles gives true.
    if ((m_nCurrentFilter & SeriesBit(SeriesIndexOf(pPuzzle))) && !rProgression.IsSquarePuzzleUnlocked(pPuzzle))
      return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Labels
// ---------------------------------------------------------------------------
int32_t tGlobeMgr::LabelSet() const { return m_nCurrOverlay; }

int32_t tGlobeMgr::GetNumGlobeTextStrings() {
  // During the spinning quiz no labels are counted, although GetGlobeString still answers for an
  // index.
  if (m_bSpinningGlobeQuiz) return 0;
  return tGlobeText::Instance()->GetNumStrings(LabelSet());
}

const tGlobeString* tGlobeMgr::GetGlobeString(int32_t n) {
  return tGlobeText::Instance()->GetGlobeString(LabelSet(), n);
}

const char* tGlobeMgr::GetGlobeTextString(int32_t n) {
  const tGlobeString* pLabel = GetGlobeString(n);
  return pLabel ? pLabel->GetString() : "";
}

bool tGlobeMgr::IsTextVisible(int32_t n) {
  const tGlobeString* pLabel = GetGlobeString(n);
  if (!pLabel) return false;
  const float f = -m_vGlobeRot.X;
  float l = pLabel->GetLongitude();
  // Both longitudes are in radians. With the front at 3.0 and a label at -3.0 the difference is
  // 6.0, more than half a turn, so the label is moved to 3.0 + 0.283 = 3.283 and is close enough
  // to show.
  const float fDiff = std::fabs(l - f);
  // Across the date line the label is measured the short way round.
  if (fDiff > tGlobeUtils::PI) l = f > 0.0f ? f + (tGlobeUtils::TWO_PI - fDiff) : f - (tGlobeUtils::TWO_PI - fDiff);
  float t = (CameraHeight() - tGlobeUtils::MIN_CAMERA_HEIGHT) / tGlobeUtils::CAMERA_HEIGHT_SPAN;
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  // A camera a quarter of the span above its lowest height has t = 0.25 and so a zoom of 75.
  const float z = (1.0f - t) * FULL_ZOOM_PERCENT;
  const bool bInZoom = z >= static_cast<float>(pLabel->GetMinZoom()) && z <= static_cast<float>(pLabel->GetMaxZoom());
  // Only longitude is compared, so a label near a pole shows as readily as one on the equator.
  return bInZoom && std::fabs(l - f) <= LABEL_VISIBLE_ANGLE;
}

void tGlobeMgr::SetGlobeTextStringMatrix(int32_t n, msmatrix* pmResult) {
  const tGlobeString* pLabel = GetGlobeString(n);
  if (!pLabel || !pmResult || !m_pGlobeNode) return;
  PlaceMatrix(pLabel->GetLongitude(), pLabel->GetLatitude(), pLabel->GetScale(), pmResult);
  float r = pLabel->GetRotation();
  // The negated test also catches NaN, so a rotation that is invalid or out of range leaves the
  // label unturned.
  if (!(r >= 0.0f && r <= tGlobeUtils::TWO_PI)) r = 0.0f;
  if (r != 0.0f) {
    // The label turns about its outward axis.
    msmatrix Turn;
    // Subtracting from a full turn reverses the direction: a quarter turn becomes three quarters.
    // Multiplying on the right keeps the turn in the label's own axes, after it has been placed.
    tGlobeUtils::CreateIR(&Turn, 0.0f, 0.0f, tGlobeUtils::TWO_PI - r);
    QFMatrix_Multiply(pmResult, pmResult, &Turn);
  }
}

void tGlobeMgr::GoToGlobeString(int32_t n) {
  const tGlobeString* pLabel = GetGlobeString(n);
  if (!pLabel) return;
  GoToLocationNow(pLabel->GetLongitude(), pLabel->GetLatitude(), true);
  // A label has no pin index, so start and goal both take the current nearest target, which may be
  // -1.
  m_nStartLoc = m_nGotoLoc = m_nNearestTarget;
}
