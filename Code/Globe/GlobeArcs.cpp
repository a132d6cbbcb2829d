// The globe's arcs (see GlobeArcMgr.h).
#include <cmath>
#include <cstdio>

#include "DB/DBEpisode.h"
#include "DB/DBMinor.h"
#include "DB/DBPackage.h"
#include "Globe/GlobeArcMgr.h"
#include "Globe/GlobeMgr.h"
#include "Globe/GlobePosition.h"
#include "Globe/GlobeUtils.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLControl3.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFSwoosh/QFSwoosh.h"
#include "QFWorld/QFWorld.h"
#include "XQMem/XQMem.h"

namespace {

// Below this squared length (relative to the squared radius) the cross
// product of the two end points gives no axis: the places are the same or
// opposite.
constexpr float NO_AXIS_SQ = 1e-10f;
// The longest arc, half a circle, has this many segments; a count outside
// 0 to it (an angle that is not a number) is no count.
constexpr int32_t MOST_STEPS = 53;
// Ample for the manager's names: "Anim_Line_99", the longest, takes 13 bytes with its terminator.
constexpr int32_t NODE_NAME_SIZE = 32;

// The world node of the globe's 3D control, or null when the control is
// missing.
tQFWorldNode_List* GlobeControlNode() {
  tMLBaseControl* pCtrl = tMLBaseControl::Find(tGlobeArc::GLOBE_CONTROL, false);
  if (!pCtrl) return nullptr;
  pCtrl->DecRef();
  tQFWorldNode_Base* pWorld = tMLControl3::GetWorldNode(pCtrl);
  // The type is compared first because static_cast checks nothing itself.
  if (!pWorld || pWorld->GetTypeID() != tQFWorldNode_List::TypeID) return nullptr;
  return static_cast<tQFWorldNode_List*>(pWorld);
}

}  // namespace

// ---------------------------------------------------------------------------
// One line
// ---------------------------------------------------------------------------
pvector tGlobeArc::PointAt(int32_t k) const {
  // Each point is turned afresh from m_vStart and not from the point before it, so rounding does
  // not add up along the line.
  pvector p = m_vStart;
  p.Rotate(m_vRotationAxis, m_fAngleChange * static_cast<float>(k));
  return p;
}

// Lays m_nCurrStep points, the start and the turned points 1 to m_nCurrStep - 1, and then m_vEnd
// itself when bEnd is set. A finished line of 10 segments so has 11 points, while a growing line
// at step 2 has two points and shows one segment.
void tGlobeArc::AddPoints(bool bEnd) {
  m_pSwoosh->AddPoint(m_vStart, TAPER_WIDTH, COLOUR, false, false);
  for (int32_t k = 1; k < m_nCurrStep; ++k) m_pSwoosh->AddPoint(PointAt(k), TAPER_WIDTH, COLOUR, false, false);
  if (bEnd) m_pSwoosh->AddPoint(m_vEnd, TAPER_WIDTH, COLOUR, false, false);
  // The repeat equals the number of points just laid, so it grows with the line: 2 at the first
  // growing draw, 11 for a finished line of 10 segments.
  m_pSwoosh->SetTextureRepeat(static_cast<float>(bEnd ? m_nCurrStep + 1 : m_nCurrStep));
}

void tGlobeArc::CreateLine(const pvector2d& vStart, const pvector2d& vEnd, float fGlobeRadius, int32_t nLineIdx,
                           bool bAnimating) {
  // Arc slots are used again, so the former node and trail must go before their pointers are
  // overwritten.
  DestroyLine();
  const float fRadius = fGlobeRadius + LIFT;
  // The drawn frame mirrors longitude: both ends are made from the negated
  // longitude, as the node's turn negates the globe's rotation.
  tGlobeUtils::ConvertLonLatToGlobePos(-vStart.X, vStart.Y, fRadius, m_vStart);
  tGlobeUtils::ConvertLonLatToGlobePos(-vEnd.X, vEnd.Y, fRadius, m_vEnd);
  m_fAngle = pvector::RadianDiff(m_vStart, m_vEnd);
  // The cross product's length is the squared radius times the sine of the angle. It vanishes for
  // equal and for opposite ends alike, and would then give PointAt no axis to turn about.
  m_vRotationAxis = m_vStart ^ m_vEnd;
  if (m_vRotationAxis * m_vRotationAxis < NO_AXIS_SQ * fRadius * fRadius) {
    // Opposite places: any great circle through both will do.
    pvector vDir = m_vStart;
    // A copy is normalised, since m_vStart has to keep its length to stay at the drawn radius.
    vDir.Normalise();
    m_vRotationAxis = tGlobeUtils::PerpendicularTo(vDir);
  }
  const float fSteps = m_fAngle / SEGMENT_ANGLE;
  // The bounds come before the cast because converting a float that does not fit the integer is
  // undefined. The cast rounds down: an angle of 1 radian is 16.85 segments and makes 16.
  m_nMaxSteps = std::isfinite(fSteps) ? static_cast<int32_t>(std::fmin(std::fmax(fSteps, 0.0f), MOST_STEPS)) : 0;
  // Places under one segment apart (or the same place) make one segment.
  if (m_nMaxSteps < 1) m_nMaxSteps = 1;
  // Sharing the whole angle over the whole segments makes the last one end at m_vEnd: 1 radian
  // over 16 segments gives 0.0625 each, slightly more than SEGMENT_ANGLE.
  m_fAngleChange = m_fAngle / static_cast<float>(m_nMaxSteps);

  int32_t nSteps = m_nMaxSteps;
  if (bAnimating && m_nMaxSteps <= 2) bAnimating = false;
  if (bAnimating) nSteps = 2;

  // One point more than there are segments, for the end point.
  m_pSwoosh = tQFSwoosh::Create(static_cast<uint16_t>(m_nMaxSteps + 1));
  // Without a trail the arc gets no node and does not animate. The manager still counts it, and
  // both update methods pass over it.
  if (!m_pSwoosh) {
    QFFAILF("6;Globe line %d: no memory for its trail", nLineIdx);
    return;
  }
  tQFBitmap* pBitmap = tQFBitmap::Find(TEXTURE);
  QFASSERT(pBitmap, "Unable to find globe line texture");
  if (pBitmap) {
    // The asset group keeps the bitmap; the trail only draws with it.
    pBitmap->DecRef();
    m_pSwoosh->SetBitmap(pBitmap);
  }
  // Must be set before AddPoints, which reads it to know how many points to lay.
  m_nCurrStep = nSteps;
  AddPoints(!bAnimating);
  m_pSwoosh->UpdateVertexBuffer();
  m_bIsAnimating = bAnimating;

  char Name[NODE_NAME_SIZE];
  std::snprintf(Name, sizeof(Name), bAnimating ? ANIM_NODE_NAME : NODE_NAME, nLineIdx);
  m_pNode = tQFAssetPool::FindOrCreate<tQFWorldNode_List>(Name);
  if (!m_pNode) return;
  m_pNode->SetQFWorldProcessAPI(m_pSwoosh, true);
  m_pNode->SetFlags(0);
  // A node already hung elsewhere (a name found again) is taken off first.
  if (tQFWorldNode_Base* pParent = m_pNode->GetpParent()) pParent->RemoveChild(m_pNode);
  if (tQFWorldNode_List* pGlobe = GlobeControlNode()) pGlobe->AddChildAtEnd(m_pNode);
}

// Lays the whole line again, one segment longer, until m_nCurrStep reaches m_nMaxSteps; the call
// after that adds m_vEnd and ends the growth. A line of 5 segments starts at step 2, reaches 5 in
// three calls and finishes in the fourth.
void tGlobeArc::UpdateLineAnimation(float) {
  if (!m_pSwoosh || !m_bIsAnimating) return;
  m_pSwoosh->ClearPoints();
  bool bEnd = false;
  if (m_nCurrStep < m_nMaxSteps)
    ++m_nCurrStep;
  else
    bEnd = true;
  AddPoints(bEnd);
  if (bEnd) m_bIsAnimating = false;
  m_pSwoosh->UpdateVertexBuffer();
}

// Turns just the node, so the trail's points need not be laid again as the globe moves. The
// longitude is negated to match the mirrored ends from CreateLine, and the order of the product
// matters because turns about different axes do not commute.
void tGlobeArc::UpdateLine(const pvector2d& vGlobeRot) {
  if (!m_pSwoosh || !m_pNode) return;
  msmatrix Lat, Long, M = *QFMatrix_GetUnity();
  tGlobeUtils::CreateIR(&Lat, vGlobeRot.Y, 0.0f, 0.0f);
  tGlobeUtils::CreateIR(&Long, 0.0f, 0.0f, -vGlobeRot.X);
  QFMatrix_Multiply(&M, &Lat, &Long);
  m_pNode->GetLocator().SetMatrix(&M, 0);
  m_pNode->SetDirty();
}

// A second call finds both pointers null and frees nothing again, which CreateLine and the
// destructor rely on.
void tGlobeArc::DestroyLine() {
  if (m_pNode) {
    // The node never outlives its trail as its drawing object, and leaves
    // whichever parent it has (none when the control was missing).
    m_pNode->SetQFWorldProcessAPI(nullptr, true);
    if (tQFWorldNode_Base* pParent = m_pNode->GetpParent()) pParent->RemoveChild(m_pNode);
    m_pNode->Release();
    m_pNode = nullptr;
  }
  if (m_pSwoosh) {
    m_pSwoosh->Release();
    QFDelete(m_pSwoosh);
    m_pSwoosh = nullptr;
  }
  m_bIsAnimating = false;
  m_nCurrStep = 0;
}

// ---------------------------------------------------------------------------
// The lines of the globe
// ---------------------------------------------------------------------------
bool tGlobeArcMgr::AddLine(const pvector2d& vStart, const pvector2d& vEnd, float fGlobeRadius) {
  if (m_nNumVisibleLines >= MAX_ARCS) return false;
  m_GlobeArcs[m_nNumVisibleLines].CreateLine(vStart, vEnd, fGlobeRadius, m_nNumVisibleLines, false);
  ++m_nNumVisibleLines;
  // False also when this line has just taken the last arc, so the caller stops at once: with 99 in
  // use the line is made and the answer is still false.
  return m_nNumVisibleLines < MAX_ARCS;
}

void tGlobeArcMgr::CreateGlobeArcLines(tGlobePosition* PositionList, int32_t nNumPos, float fGlobeRadius) {
  DestroyGlobeArcLines();
  if (!PositionList) return;
  // HOME_ROTATION_X is a rotation of the globe, the negative of a longitude, so it is negated to
  // give a place.
  const pvector2d vHome(-tGlobeMgr::HOME_ROTATION_X, tGlobeMgr::HOME_ROTATION_Y);
  for (int32_t n = 0; n < nNumPos; ++n) {
    const tGlobePosition& rPin = PositionList[n];
    if (!rPin.IsVisible() || rPin.GetObjectType() != tGlobePosition::OBJECT_TYPE_EPISODE) continue;
    const tDBEpisode* pEpisode = static_cast<const tDBEpisode*>(rPin.GetObject());
    if (!pEpisode) continue;
    // An episode without a parent is joined to home. Running out of arcs ends the whole build, as
    // later pins could get none either.
    if (!pEpisode->HasParent() && !AddLine(rPin.GetLocation(), vHome, fGlobeRadius)) return;
    for (int32_t u = 0; u < pEpisode->GetUnlockEpisodeCount(); ++u) {
      const int32_t ID = pEpisode->GetUnlockEpisode(u);
      // One unlock can give two lines, to the episode's own pin and to its clue's pin; -1 means
      // there is no such end to draw to.
      const int32_t p = GetUnlockedEpisodeIdx(ID, PositionList, nNumPos, false);
      if (p != -1 && !AddLine(rPin.GetLocation(), PositionList[p].GetLocation(), fGlobeRadius)) return;
      const int32_t c = GetUnlockedEpisodeIdx(ID, PositionList, nNumPos, true);
      if (c != -1 && !AddLine(rPin.GetLocation(), PositionList[c].GetLocation(), fGlobeRadius)) return;
    }
  }
}

void tGlobeArcMgr::CreateAnimatingGlobeLine(const pvector2d& vStartLoc, const pvector2d& vEndLoc,
                                            float fGlobeRadius) {
  if (m_nNumVisibleLines >= MAX_ARCS) {
    QFFAILF("6;Globe: all %d lines are in use, no growing line is made", MAX_ARCS);
    return;
  }
  m_GlobeArcs[m_nNumVisibleLines].CreateLine(vStartLoc, vEndLoc, fGlobeRadius, m_nNumVisibleLines, true);
  ++m_nNumVisibleLines;
}

void tGlobeArcMgr::UpdateGlobeLines(const pvector2d& vGlobeRot) {
  for (int32_t n = 0; n < m_nNumVisibleLines; ++n) m_GlobeArcs[n].UpdateLine(vGlobeRot);
}

void tGlobeArcMgr::UpdateAnimatingGlobeLines(float fGlobeRadius) {
  for (int32_t n = 0; n < m_nNumVisibleLines; ++n)
    if (m_GlobeArcs[n].IsAnimating()) m_GlobeArcs[n].UpdateLineAnimation(fGlobeRadius);
}

// True as well when no line is in use.
bool tGlobeArcMgr::FinishedAnimatingGlobeLines() const {
  for (int32_t n = 0; n < m_nNumVisibleLines; ++n)
    if (m_GlobeArcs[n].IsAnimating()) return false;
  return true;
}

void tGlobeArcMgr::DestroyGlobeArcLines() {
  for (int32_t n = 0; n < m_nNumVisibleLines; ++n) m_GlobeArcs[n].DestroyLine();
  m_nNumVisibleLines = 0;
}

int32_t tGlobeArcMgr::GetUnlockedEpisodeIdx(int32_t nEpisodeID, const tGlobePosition* PositionList, int32_t nNumPos,
                                            bool bCryptic) {
  tDBPackage::tProgression& rProgression = tDBPackage::Get().GetProgression();
  for (int32_t e = 0; e < rProgression.GetNumEvents(); ++e) {
    const tDBPackage::tUnlockEvent* pEvent = rProgression.PeekEvent(e);
    if (!pEvent || pEvent->m_Type != tDBPackage::EpisodeUnlocked || !pEvent->m_Data) continue;
    if (static_cast<const tDBEpisode*>(pEvent->m_Data)->GetEpisodeID() == nEpisodeID) return -1;
  }
  if (!PositionList) return -1;
  // The first matching pin in list order wins. The object type is tested before each cast, since
  // it tells what GetObject points to.
  for (int32_t n = 0; n < nNumPos; ++n) {
    const tGlobePosition& rPin = PositionList[n];
    if (!rPin.IsVisible() || !rPin.GetObject()) continue;
    if (!bCryptic && rPin.GetObjectType() == tGlobePosition::OBJECT_TYPE_EPISODE &&
        static_cast<const tDBEpisode*>(rPin.GetObject())->GetEpisodeID() == nEpisodeID)
      return n;
    if (bCryptic && rPin.GetObjectType() == tGlobePosition::OBJECT_TYPE_CRYPTIC &&
        static_cast<const tDBCrypticClue*>(rPin.GetObject())->GetEpisodeID() == nEpisodeID)
      return n;
  }
  return -1;
}
