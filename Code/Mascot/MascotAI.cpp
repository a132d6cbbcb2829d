// The main mascot's walking brain: obstacles, outlines, destinations, paths.
#include "Mascot/MascotAI.h"

#include <cmath>
#include <cstring>

#include "Cursor/Cursor.h"
#include "Mascot/Mascot.h"
#include "Mascot/MascotStates.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "Messaging/StateMachine.h"
#include "QFDebug/QFDebug.h"
#include "QFMaths/QFAlgebra.h"
#include "QFScreen/QFScreen.h"
#include "Util/Util.h"
#include "XQMem/XQMem.h"

namespace {

// The corner and path lists hold vectors: claimed 16-byte aligned.
constexpr int32_t ARRAY_CLAIM = XQMEM_NORMAL | XQMem_Align(16);
// The first open screen that can hold obstacles (the two below are the
// backgrounds).
constexpr int32_t FIRST_OBSTACLE_SCREEN = 2;

// Skips the square root, so callers compare with squared limits: ARRIVAL_SQ 40000 stands for 200
// units and MIN_MOVE_SQ 120000 for about 346.
float DistSq(const qfvector& rA, const qfvector& rB) {
  const float DX = rA.X - rB.X;
  const float DY = rA.Y - rB.Y;
  return DX * DX + DY * DY;
}

qfvector Flat(const qfvector& rV) { return qfvector(rV.X, rV.Y, 0.0f, 0.0f); }

bool IsRightHand(uint32_t Corner) { return Corner == tMascotAI::TOP_RIGHT || Corner == tMascotAI::BOT_RIGHT; }

// The comparison is exact, with no tolerance: a matrix that is off by a rounding error already
// counts as changed.
bool IsIdentity(const msmatrix& rM) {
  for (int32_t Row = 0; Row < 4; ++Row)
    for (int32_t Col = 0; Col < 4; ++Col)
      if (rM.m44[Row][Col] != (Row == Col ? 1.0f : 0.0f)) return false;
  return true;
}

}  // namespace

tMascotAI::tPathTrace tMascotAI::s_pPathTrace = nullptr;
void* tMascotAI::s_pPathTraceUser = nullptr;

qfvector tMascotAI::StartMenuSpot(int32_t Index) {
  static const float Spots[NUM_START_MENU_SPOTS][2] = {{-901.0f, -340.0f}, {-876.0f, 218.0f}, {893.0f, -383.0f},
                                                        {794.0f, 393.0f}};
  // Any index outside 0 to 3 falls back to the first spot.
  if (Index < 0 || Index >= NUM_START_MENU_SPOTS) Index = 0;
  return qfvector(Spots[Index][0], Spots[Index][1], 0.0f, 0.0f);
}

tMascotAI::tMascotAI(tMascot* pMascot)
    : m_pMascot(pMascot),
      m_pControlList(nullptr),
      m_nControls(0),
      m_bUpdateControlList(false),
      m_NumJumpstoReachSafeLoc(0),
      m_pGroup(nullptr),
      m_nGroups(0),
      m_nValidPointsInGroup{},
      m_pValidPoints(nullptr),
      m_nValidPoints(0),
      m_nValidPointsOnRHS{},
      m_AIWaitTimer(0.0f),
      m_SelectDestinationWaitTimer(0.0f),
      m_Destination(0.0f, 0.0f, 0.0f, 0.0f),
      m_DestinationSet(false),
      m_PathChanged(false),
      m_IsStartMenu(false),
      m_StartMenuDestinationIndex(-1),
      m_ValidPointCapacity(0) {
  QFASSERT(pMascot, "The walking AI needs a mascot");
  if (!pMascot) return;
  QFASSERT(!pMascot->GetAI(), "The mascot already has a walking AI");
  // An AI that is already attached stays in place; this one then remains unattached.
  if (!pMascot->GetAI()) pMascot->SetAI(this);
}

tMascotAI::~tMascotAI() {
  FreeControls();
  FreePath();
}

// Boxes, corners and groups go together, because corners and group nodes point at boxes. m_pGroup
// belongs to m_RDC, so it is only cleared here, not released. Safe to call twice, since the
// pointers are nulled.
void tMascotAI::FreeControls() {
  if (m_pControlList) tXQMem::Release(m_pControlList);
  if (m_pValidPoints) tXQMem::Release(m_pValidPoints);
  m_pControlList = nullptr;
  m_pValidPoints = nullptr;
  m_nControls = 0;
  m_nValidPoints = 0;
  m_ValidPointCapacity = 0;
  m_pGroup = nullptr;
  m_nGroups = 0;
  m_RDC.Destroy();
}

// Assigning a fresh tPath nulls the pointer and zeroes both counts, so a second call releases
// nothing.
void tMascotAI::FreePath() {
  if (m_Path.m_pPoint) tXQMem::Release(m_Path.m_pPoint);
  m_Path = tPath();
}

bool tMascotAI::NewPath() {
  FreePath();
  // CalculatePath takes at most one step per corner; the extra slot holds the destination. With no
  // corners there is still room for the single point that JumpToASafeLocation writes.
  const uint32_t Room = m_nValidPoints + 1;
  m_Path.m_pPoint = static_cast<qfvector*>(
      tXQMem::Claim(static_cast<int32_t>(sizeof(qfvector) * Room), ARRAY_CLAIM, __LINE__, __FILE__));
  if (!m_Path.m_pPoint) {
    QFFAIL("Mascot AI: no memory for a path");
    return false;
  }
  return true;
}

// Overwrites both list pointers, so FreeControls must have run before. A count of zero succeeds
// with nothing claimed and a capacity of 0.
bool tMascotAI::PrepareControls(uint32_t Count) {
  if (Count == 0) return true;
  m_pControlList = static_cast<tRDC::tObjectInfo*>(tXQMem::Claim(
      static_cast<int32_t>(sizeof(tRDC::tObjectInfo) * Count), ARRAY_CLAIM, __LINE__, __FILE__));
  m_pValidPoints = static_cast<tValidPoint*>(
      tXQMem::Claim(static_cast<int32_t>(sizeof(tValidPoint) * Count * 4), ARRAY_CLAIM, __LINE__, __FILE__));
  if (!m_pControlList || !m_pValidPoints) {
    QFFAIL("Mascot AI: no memory for the obstacles");
    // One of the two claims may have succeeded; this gives it back and leaves the lists empty.
    FreeControls();
    return false;
  }
  m_ValidPointCapacity = Count * 4;
  // More boxes than the clustering takes give no groups: the frog then
  // walks only to destinations in direct sight.
  m_RDC.Create(static_cast<int32_t>(Count));
  return true;
}

// --- Obstacles ---
bool tMascotAI::IsObstacle(tMLBaseControl* pControl) {
  // StoreBox works from position and size alone and takes no matrix into account, so only visible
  // controls with an identity matrix that are not in screen space become boxes.
  if (pControl->GetCtrlType() != tMLBaseControl::CONTROL3 || !pControl->GetVisible()) return false;
  const msmatrix* pMatrix = pControl->GetMatrix();
  if (!pMatrix || !IsIdentity(*pMatrix)) return false;
  return !tMLControl3::GetScreenSpace(pControl);
}

// The margin is added to the full size, which makes 150 units on each side, while the centre stays
// that of the bare rectangle. Example: x 100, y 200, width 400, height 100 gives centre (300, 250)
// and size 700 by 400, so the box spans x -50 to 650 and y 50 to 450. The caller checks that there
// is room.
void tMascotAI::StoreBox(float X, float Y, float Width, float Height) {
  tRDC::tObjectInfo& rBox = m_pControlList[m_nControls];
  rBox.m_Width = Width + OBSTACLE_MARGIN;
  rBox.m_Height = Height + OBSTACLE_MARGIN;
  rBox.m_Location = qfvector(X + Width / 2.0f, Y + Height / 2.0f, 0.0f, 0.0f);
  rBox.m_index = static_cast<int32_t>(m_nControls);
  ++m_nControls;
}

// Walks the sibling list and recurses into the children, also below controls that are no obstacle
// themselves. The result counts every obstacle found, whether or not it was stored.
uint32_t tMascotAI::CountObstacles(tMLBaseControl* pControl, bool bStore) {
  uint32_t Count = 0;
  for (; pControl; pControl = pControl->GetNext()) {
    if (IsObstacle(pControl)) {
      ++Count;
      // Capacity / 4 is the box count PrepareControls was given (12 corners mean 3 boxes), so
      // storing stops there even if this pass finds more controls than the counting pass did.
      if (bStore && m_nControls < m_ValidPointCapacity / 4)
        StoreBox(pControl->GetScreenX(), pControl->GetScreenY(), pControl->GetCurrentWidth(),
                 pControl->GetCurrentHeight());
    }
    Count += CountObstacles(pControl->GetChild(), bStore);
  }
  return Count;
}

void tMascotAI::BuildControlList() {
  FreeControls();
  tMenuLib* pLib = tMenuLib::Get();
  uint32_t Count = 0;
  // The first pass only counts, so that the lists can be claimed at their exact size before the
  // second pass stores the boxes. Both passes must visit the same controls.
  for (int32_t Pass = 0; Pass < 2; ++Pass) {
    if (Pass == 1 && !PrepareControls(Count)) return;
    for (int32_t Index = FIRST_OBSTACLE_SCREEN; Index < pLib->GetNumScreens(); ++Index) {
      tMLScreen* pScreen = pLib->GetScreen(Index);
      tMLBaseControl* pRoot = pScreen ? pScreen->GetRoot() : nullptr;
      if (!pRoot) continue;
      // The root alone, then its children (its siblings are not the screen's).
      if (Pass == 0) {
        Count += IsObstacle(pRoot) ? 1 : 0;
        Count += CountObstacles(pRoot->GetChild(), false);
      } else {
        if (IsObstacle(pRoot) && m_nControls < Count)
          StoreBox(pRoot->GetScreenX(), pRoot->GetScreenY(), pRoot->GetCurrentWidth(), pRoot->GetCurrentHeight());
        CountObstacles(pRoot->GetChild(), true);
      }
    }
  }
}

// Null rectangles leave no obstacles at all. The old groups and corners are gone afterwards, so
// ValidatePoints has to run before paths are sought.
void tMascotAI::SetControlRects(const float* pRects, uint32_t Count) {
  FreeControls();
  if (!pRects || !PrepareControls(Count)) return;
  for (uint32_t i = 0; i < Count; ++i) StoreBox(pRects[4 * i], pRects[4 * i + 1], pRects[4 * i + 2], pRects[4 * i + 3]);
}

// --- Outlines ---
bool tMascotAI::IsPointInsideObject(const qfvector& rPoint, const tRDC::tObjectInfo& rBox) const {
  // The edges belong to the box: a point exactly on the border counts as inside.
  return std::fabs(rPoint.X - rBox.m_Location.X) <= rBox.m_Width / 2.0f &&
         std::fabs(rPoint.Y - rBox.m_Location.Y) <= rBox.m_Height / 2.0f;
}

// The owner is left out because a box's own corners lie on its border and would always count as
// inside it.
bool tMascotAI::IsPointValid(const qfvector& rPoint, const tRDC::tObjectInfo* pOwner) const {
  for (uint32_t i = 0; i < m_nControls; ++i)
    if (&m_pControlList[i] != pOwner && IsPointInsideObject(rPoint, m_pControlList[i])) return false;
  return true;
}

// The groups' corners lie back to back in one list, so a group starts after the sum of the earlier
// counts: with counts 4 and 6, group 2 starts at 10.
uint32_t tMascotAI::GroupStart(uint32_t Group) const {
  uint32_t Start = 0;
  for (uint32_t g = 0; g < Group && g < MAX_GROUPS; ++g) Start += m_nValidPointsInGroup[g];
  return Start;
}

void tMascotAI::ValidatePoints() {
  int32_t Groups = 0;
  // The groups point into the current box list, so this must run again whenever that list is
  // rebuilt. Without boxes or without a clustering result there are no groups and no corners.
  m_pGroup = m_nControls ? m_RDC.RDC(m_pControlList, Groups) : nullptr;
  m_nGroups = m_pGroup ? static_cast<uint32_t>(Groups) : 0;
  std::memset(m_nValidPointsInGroup, 0, sizeof(m_nValidPointsInGroup));
  std::memset(m_nValidPointsOnRHS, 0, sizeof(m_nValidPointsOnRHS));
  m_nValidPoints = 0;
  for (uint32_t g = 0; g < m_nGroups && g < MAX_GROUPS; ++g) {
    const tRDC::tGroup& rGroup = m_pGroup[g];
    for (int32_t n = 0; n < rGroup.m_nNodes; ++n) {
      tRDC::tObjectInfo* pBox = rGroup.m_ppLListNode[n]->m_pObjectList;
      const float HW = pBox->m_Width / 2.0f;
      const float HH = pBox->m_Height / 2.0f;
      const qfvector& C = pBox->m_Location;
      // The order matches CORNER_TYPE, clockwise on the screen from the top left, so the loop
      // index below doubles as the corner type.
      const qfvector Corners[4] = {qfvector(C.X - HW, C.Y - HH, 0.0f, 0.0f), qfvector(C.X + HW, C.Y - HH, 0.0f, 0.0f),
                                   qfvector(C.X + HW, C.Y + HH, 0.0f, 0.0f), qfvector(C.X - HW, C.Y + HH, 0.0f, 0.0f)};
      for (uint32_t Corner = TOP_LEFT; Corner <= BOT_LEFT; ++Corner) {
        // A corner buried in another box is not on the group's outline. Example: boxes spanning 0
        // to 100 and 50 to 150 in both x and y lose (100, 100) and (50, 50), which leaves six
        // corners. A box alone in its group keeps all four without a test.
        if (rGroup.m_nNodes > 1 && !IsPointValid(Corners[Corner], pBox)) continue;
        if (m_nValidPoints >= m_ValidPointCapacity) break;
        tValidPoint& rPoint = m_pValidPoints[m_nValidPoints++];
        rPoint.m_Location = Corners[Corner];
        rPoint.m_CornerType = Corner;
        rPoint.m_InSight = false;
        rPoint.m_ConsideredForPath = false;
        rPoint.m_pOwnerControl = pBox;
        ++m_nValidPointsInGroup[g];
        if (IsRightHand(Corner)) ++m_nValidPointsOnRHS[g];
      }
    }
  }
  // Ordering waits for this second loop because it needs each group's final count and right-hand
  // count.
  uint32_t Start = 0;
  for (uint32_t g = 0; g < m_nGroups && g < MAX_GROUPS; ++g) {
    OrderGroupOutline(Start, m_nValidPointsInGroup[g], m_nValidPointsOnRHS[g]);
    Start += m_nValidPointsInGroup[g];
  }
}

// Sorts a group's corners into a closed outline: down the right side, then up the left. RightHand
// must be the number of right-hand corners among Count. The six corners of the two boxes above end
// up as (100, 0), (150, 50), (150, 150), (50, 150), (0, 100), (0, 0).
void tMascotAI::OrderGroupOutline(uint32_t Start, uint32_t Count, uint32_t RightHand) {
  if (Count < 2) return;
  tValidPoint* P = m_pValidPoints + Start;
  auto Swap = [P](uint32_t a, uint32_t b) {
    const tValidPoint Keep = P[a];
    P[a] = P[b];
    P[b] = Keep;
  };
  // Right-hand corners to the front.
  for (uint32_t i = 0; i < Count; ++i) {
    if (IsRightHand(P[i].m_CornerType)) continue;
    uint32_t j = i + 1;
    while (j < Count && !IsRightHand(P[j].m_CornerType)) ++j;
    // No right-hand corner is left behind i, so the front block is complete.
    if (j >= Count) break;
    Swap(i, j);
  }
  // The right-hand block top to bottom.
  for (bool bSwapped = true; bSwapped;) {
    bSwapped = false;
    // Written as i + 1 < RightHand because RightHand - 1 would wrap around for a group with no
    // right-hand corners.
    for (uint32_t i = 0; i + 1 < RightHand; ++i)
      if (P[i].m_Location.Y > P[i + 1].m_Location.Y) {
        Swap(i, i + 1);
        bSwapped = true;
      }
  }
  // Nearest-neighbour chains: down the right side, then back up the left.
  auto Chain = [&](uint32_t From, uint32_t End) {
    // Each round swaps the nearest of the remaining points into place i + 1, so the point at From
    // stays put and the chain grows from it.
    for (uint32_t i = From; i + 1 < End; ++i)
      for (uint32_t j = i + 2; j < End; ++j)
        if (DistSq(P[j].m_Location, P[i].m_Location) < DistSq(P[i + 1].m_Location, P[i].m_Location)) Swap(i + 1, j);
  };
  if (RightHand > 0) Chain(0, RightHand);
  // Starts at the last right-hand point rather than after it, so that the left side is joined on
  // where the right side ended.
  Chain(RightHand > 0 ? RightHand - 1 : 0, Count);
}

// Adds up the angles under which the point sees each outline edge. From the middle of a square
// that is four times 90, or 360 degrees; from outside a convex outline the sum stays below 360.
bool tMascotAI::IsPointInsideGroupPoly(const qfvector& rPoint, uint32_t Group) const {
  if (Group >= m_nGroups || Group >= MAX_GROUPS) return false;
  const uint32_t Count = m_nValidPointsInGroup[Group];
  if (Count == 0) return false;
  const tValidPoint* P = m_pValidPoints + GroupStart(Group);
  float Sum = 0.0f;
  for (uint32_t i = 0; i < Count; ++i) {
    const qfvector& A = P[i].m_Location;
    // The modulo closes the outline by joining the last corner to the first.
    const qfvector& B = P[(i + 1) % Count].m_Location;
    const float AX = A.X - rPoint.X, AY = A.Y - rPoint.Y;
    const float BX = B.X - rPoint.X, BY = B.Y - rPoint.Y;
    const float LA = std::sqrt(AX * AX + AY * AY);
    const float LB = std::sqrt(BX * BX + BY * BY);
    // On a corner: no angle to take; the point counts as inside.
    if (LA == 0.0f || LB == 0.0f) return true;
    float Cos = (AX * BX + AY * BY) / (LA * LB);
    // Rounding can push the cosine slightly past 1 or -1, where acos would return NaN.
    Cos = Cos > 1.0f ? 1.0f : (Cos < -1.0f ? -1.0f : Cos);
    Sum += std::acos(Cos) * RADIANS_TO_DEGREES;
  }
  const float Rounded = Sum + 0.5f;
  // Adding 0.5 and truncating accepts sums from 359.5 to just under 360.5. The range is tested
  // first because converting a float that does not fit, or a NaN, to an unsigned integer is
  // undefined.
  return Rounded >= 0.0f && Rounded < 4.0e9f && static_cast<uint32_t>(Rounded) == 360u;
}

int32_t tMascotAI::FindGroupContaining(const qfvector& rPoint) const {
  // Should outlines overlap, the lowest group index wins.
  for (uint32_t g = 0; g < m_nGroups && g < MAX_GROUPS; ++g)
    if (IsPointInsideGroupPoly(rPoint, g)) return static_cast<int32_t>(g);
  return -1;
}

int32_t tMascotAI::FindBoxContaining(const qfvector& rPoint) const {
  for (uint32_t i = 0; i < m_nControls; ++i)
    if (IsPointInsideObject(rPoint, m_pControlList[i])) return static_cast<int32_t>(i);
  return -1;
}

// Projects the point onto every outline edge and keeps the nearest result. Example: for the edge
// (0, 0) to (100, 0) and the point (30, 40), t is 3000 / 10000 = 0.3, which gives (30, 0) at
// squared distance 1600. On false, rResult is left untouched.
bool tMascotAI::FindPointClosestToDestination(const qfvector& rPoint, uint32_t Group, qfvector& rResult) const {
  if (Group >= m_nGroups || Group >= MAX_GROUPS) return false;
  const uint32_t Count = m_nValidPointsInGroup[Group];
  if (Count == 0) return false;
  const tValidPoint* P = m_pValidPoints + GroupStart(Group);
  float Best = 0.0f;
  bool bFound = false;
  for (uint32_t i = 0; i < Count; ++i) {
    const qfvector& A = P[i].m_Location;
    const qfvector& B = P[(i + 1) % Count].m_Location;
    const float EX = B.X - A.X, EY = B.Y - A.Y;
    const float Length = EX * EX + EY * EY;
    // Length is the squared edge length. It is zero when a group has a single corner or two
    // corners coincide; t = 0 then picks the corner itself and avoids dividing by zero.
    float t = Length > 0.0f ? ((rPoint.X - A.X) * EX + (rPoint.Y - A.Y) * EY) / Length : 0.0f;
    // Keeps the result on the edge: a projection beyond either end becomes that end's corner.
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const qfvector Near(A.X + t * EX, A.Y + t * EY, 0.0f, 0.0f);
    const float D = DistSq(Near, rPoint);
    if (!bFound || D < Best) {
      Best = D;
      rResult = Near;
      bFound = true;
    }
  }
  return bFound;
}

// Intersects the segment with the four border lines; t is the place along the segment and s the
// place along the border, both from 0 to 1. Example: from (0, 0) to (100, 100) past a box spanning
// x 40 to 60 and y 20 to 80, the left border gives t = 0.4 and s = 20 / 60, so it crosses.
bool tMascotAI::SegmentCrossesBox(const qfvector& rA, const qfvector& rB, const tRDC::tObjectInfo& rBox) const {
  const float X0 = rBox.m_Location.X - rBox.m_Width / 2.0f, X1 = rBox.m_Location.X + rBox.m_Width / 2.0f;
  const float Y0 = rBox.m_Location.Y - rBox.m_Height / 2.0f, Y1 = rBox.m_Location.Y + rBox.m_Height / 2.0f;
  const float DX = rB.X - rA.X, DY = rB.Y - rA.Y;
  // A segment without vertical extent never meets the top or bottom line, and dividing by DY would
  // fail; the left and right borders below decide for it.
  if (std::fabs(DY) > PARALLEL_TOLERANCE && std::fabs(X1 - X0) > PARALLEL_TOLERANCE) {
    for (const float Y : {Y0, Y1}) {
      const float t = (Y - rA.Y) / DY;
      const float s = (rA.X + t * DX - X0) / (X1 - X0);
      // The strict comparisons leave out the ends, so a segment that starts or stops on a border
      // does not count as crossing there. That lets a path go from corner to corner along a box's
      // own edge.
      if (t > 0.0f && t < 1.0f && s > 0.0f && s < 1.0f) return true;
    }
  }
  if (std::fabs(DX) > PARALLEL_TOLERANCE && std::fabs(Y1 - Y0) > PARALLEL_TOLERANCE) {
    for (const float X : {X0, X1}) {
      const float t = (X - rA.X) / DX;
      const float s = (rA.Y + t * DY - Y0) / (Y1 - Y0);
      if (t > 0.0f && t < 1.0f && s > 0.0f && s < 1.0f) return true;
    }
  }
  return false;
}

bool tMascotAI::IsPointInSight(const qfvector& rA, const qfvector& rB) const {
  for (uint32_t i = 0; i < m_nControls; ++i)
    if (SegmentCrossesBox(rA, rB, m_pControlList[i])) return false;
  return true;
}

// --- Destinations ---
bool tMascotAI::CheckForNewDestinationCursorPos() {
  // A destination stays until it is reached or reset, so pointer movement during a walk is
  // ignored.
  if (m_DestinationSet) return false;
#if ORBIAN_RELEASE_BUILD
  const float Delay = RELEASE_FIRST_WALK_DELAY_MS;
#else
  const float Delay = FIRST_WALK_DELAY_MS;
#endif
  // Reset leaves m_AIWaitTimer alone, so this delay holds back the first walk only, not later
  // ones.
  if (m_AIWaitTimer < Delay) return false;
  if (m_SelectDestinationWaitTimer < IDLE_PAUSE_MS) {
    // Adds the nominal frame length, not the measured one: if FPS were 60, the 2000 ms pause would
    // take about 120 calls.
    m_SelectDestinationWaitTimer += 1000.0f / FPS;
    return false;
  }
  tCursor* pCursor = GetUserCursor(0);
  if (!pCursor) return false;
  const qfvector Target = Flat(pCursor->Get3DCursorPos());
  const qfvector Location = Flat(m_pMascot->GetCurrentLocation());
  // Too near to be worth a walk, under about 346 units. The pause timer stays full, so the test
  // repeats on the next update until the pointer has moved far enough.
  if (DistSq(Target, Location) <= MIN_MOVE_SQ) return false;
  const int32_t Group = FindGroupContaining(Target);
  if (Group < 0) {
    SetDestination(Target);
    return true;
  }
  // The pointer is over a group, so the walk goes to the nearest place on its outline instead.
  // That place needs its own distance test: it can be close to the mascot although the pointer is
  // not.
  qfvector Near;
  if (!FindPointClosestToDestination(Target, static_cast<uint32_t>(Group), Near)) return false;
  if (DistSq(Near, Location) <= MIN_MOVE_SQ) return false;
  SetDestination(Near);
  return true;
}

bool tMascotAI::CheckForNewDestinationStartMenu() {
  if (m_DestinationSet) return false;
  if (m_SelectDestinationWaitTimer < START_MENU_IDLE_PAUSE_MS) {
    m_SelectDestinationWaitTimer += 1000.0f / FPS;
    return false;
  }
  int32_t Index;
  // Draws again until the spot differs from the last one, so the mascot does not pick the place it
  // was just sent to.
  do {
    Index = static_cast<int32_t>(QFAlgebra_Rnd(NUM_START_MENU_SPOTS));
  } while (Index == m_StartMenuDestinationIndex);
  m_StartMenuDestinationIndex = Index;
  SetDestination(StartMenuSpot(Index));
  return true;
}

void tMascotAI::SetEnableStartMenuAI(bool bEnable) {
  m_IsStartMenu = bEnable;
  // -1 matches no spot, so the first draw after switching is accepted whatever it is.
  m_StartMenuDestinationIndex = -1;
}

// Drops the walk but keeps the boxes, groups and m_AIWaitTimer. m_Destination also keeps its old
// value; m_DestinationSet tells whether it counts.
void tMascotAI::Reset() {
  m_DestinationSet = false;
  m_PathChanged = false;
  m_SelectDestinationWaitTimer = 0.0f;
  FreePath();
  if (m_pMascot) m_pMascot->Stop();
}

void tMascotAI::SetDestination(const qfvector& rDestination) {
  // Must come first: Reset clears both flags that are set below.
  Reset();
  m_Destination = Flat(rDestination);
  m_DestinationSet = true;
  m_PathChanged = true;
}

// --- Paths ---
qfvector tMascotAI::PathStart() const {
  const qfvector Location = Flat(m_pMascot->GetCurrentLocation());
  // A line out of a box crosses its border, so a path begun inside would find nothing beyond the
  // border in sight. Starting from the outline avoids that.
  const int32_t Box = FindBoxContaining(Location);
  if (Box < 0) return Location;
  const tRDC::tObjectInfo* pBox = &m_pControlList[Box];
  for (uint32_t g = 0; g < m_nGroups && g < MAX_GROUPS; ++g) {
    const tRDC::tGroup& rGroup = m_pGroup[g];
    for (int32_t n = 0; n < rGroup.m_nNodes; ++n) {
      if (rGroup.m_ppLListNode[n]->m_pObjectList != pBox) continue;
      // A group without an outline leaves the start where the mascot is.
      qfvector Near;
      return FindPointClosestToDestination(Location, g, Near) ? Near : Location;
    }
  }
  return Location;
}

bool tMascotAI::CalculatePath() {
  // The search is greedy: while the destination is hidden, it steps to the visible corner nearest
  // to it. Example: with a box spanning 0 to 100 both ways, start (-50, 50) and destination (150,
  // 60), it takes (0, 100), then (100, 100), and from there sees the destination. Every failure
  // goes through Reset, which drops the destination so that another can be chosen.
  if (!NewPath()) {
    Reset();
    return false;
  }
  const uint32_t Room = m_nValidPoints + 1;
  const qfvector Location = Flat(m_pMascot->GetCurrentLocation());
  qfvector Current = PathStart();
  for (uint32_t i = 0; i < m_nValidPoints; ++i) m_pValidPoints[i].m_ConsideredForPath = false;
  uint32_t Taken = 0;
  for (;;) {
    if (IsPointInSight(Current, m_Destination)) {
      m_Path.m_pPoint[m_Path.m_nPoints++] = m_Destination;
      break;
    }
    QFASSERT(m_nValidPoints > 0, "Mascot AI: no corner points to find a path with");
    int32_t Candidate = -1;
    for (uint32_t i = 0; i < m_nValidPoints; ++i) {
      tValidPoint& rPoint = m_pValidPoints[i];
      rPoint.m_InSight = IsPointInSight(Current, rPoint.m_Location);
      if (!rPoint.m_InSight) continue;
      if (Candidate < 0) {
        Candidate = static_cast<int32_t>(i);
        continue;
      }
      if (rPoint.m_ConsideredForPath) continue;
      bool bOnPath = false;
      // Compares places as well as the flag, because corners of two boxes can share one spot.
      // Exact equality works since path points are plain copies of corner locations.
      for (uint32_t k = 0; k < m_Path.m_nPoints && !bOnPath; ++k)
        bOnPath = m_Path.m_pPoint[k].X == rPoint.m_Location.X && m_Path.m_pPoint[k].Y == rPoint.m_Location.Y;
      if (bOnPath) continue;
      if (DistSq(rPoint.m_Location, m_Destination) <
          DistSq(m_pValidPoints[Candidate].m_Location, m_Destination))
        Candidate = static_cast<int32_t>(i);
    }
    // Limiting the steps to the number of corners guarantees that the loop ends. With no corners
    // and a hidden destination, Candidate is still -1 and the search fails here too.
    if (Candidate < 0 || Taken + 1 > m_nValidPoints) {
      Reset();
      return false;
    }
    const qfvector Point = m_pValidPoints[Candidate].m_Location;
    if (m_Path.m_nPoints > 0) {
      // Shortens the path as it grows: if the point before the last one already sees the new
      // corner, the last one is a detour and is dropped. A path P1, P2 with new corner P3 becomes
      // P1, P3. For the first path point, the mascot's location takes that role.
      const qfvector Before = m_Path.m_nPoints > 1 ? m_Path.m_pPoint[m_Path.m_nPoints - 2] : Location;
      if (IsPointInSight(Before, Point)) --m_Path.m_nPoints;
    }
    // Keeps one slot free for the destination, which is appended without a check of its own.
    if (m_Path.m_nPoints + 1 >= Room) {
      QFFAIL("Mascot AI: the path would outgrow its buffer");
      Reset();
      return false;
    }
    m_Path.m_pPoint[m_Path.m_nPoints++] = Point;
    // The mark stays even if a later step cuts this corner from the path again.
    m_pValidPoints[Candidate].m_ConsideredForPath = true;
    ++Taken;
    Current = Point;
  }
  m_Path.m_CurrentPointIndex = 0;
  // Cleared so that Update computes the path once per destination, not every frame.
  m_PathChanged = false;
  if (s_pPathTrace) s_pPathTrace(this, s_pPathTraceUser);
  return true;
}

void tMascotAI::PrepareMovement() {
  // Set before the state change, so the angle is in place when the new state starts.
  m_pMascot->SetRotateAngle(ComputeRotateAngle());
  if (tStateMachine<tMascot>* pStates = m_pMascot->GetStateMachine())
    pStates->ChangeState(tMascotStates::tMascotPreWalk::Instance());
}

// Gives the turn in degrees from the facing direction to the current path point, or 0 when there
// is no point left. Since y runs downwards, atan2 angles grow clockwise on the screen: facing (1,
// 0) with the point straight below is a quarter turn.
float tMascotAI::ComputeRotateAngle() {
  if (!m_Path.m_pPoint || m_Path.m_CurrentPointIndex >= m_Path.m_nPoints) return 0.0f;
  const qfvector& rPoint = m_Path.m_pPoint[m_Path.m_CurrentPointIndex];
  const qfvector Location = m_pMascot->GetCurrentLocation();
  const qfvector Facing = m_pMascot->GetCurrentDirection();
  const float Wanted = std::atan2(rPoint.Y - Location.Y, rPoint.X - Location.X);
  const float Heading = std::atan2(Facing.Y, Facing.X);
  return tUtil::SRadianDiff(Heading, Wanted) * RADIANS_TO_DEGREES;
}

// Also moves the walk along: on arrival at a point within 200 units it steps to the next one, at
// most one per call, and returns true only at the last. Without a path it reports true at once.
bool tMascotAI::HasReachedDestination() {
  if (!m_Path.m_pPoint || m_Path.m_CurrentPointIndex >= m_Path.m_nPoints) return true;
  const qfvector Location = m_pMascot->GetCurrentLocation();
  if (DistSq(m_Path.m_pPoint[m_Path.m_CurrentPointIndex], Location) >= ARRIVAL_SQ) return false;
  if (m_Path.m_CurrentPointIndex + 1 >= m_Path.m_nPoints) {
    // Frees the way for the next destination, but only after a new idle pause.
    m_DestinationSet = false;
    m_SelectDestinationWaitTimer = 0.0f;
    return true;
  }
  ++m_Path.m_CurrentPointIndex;
  return false;
}

bool tMascotAI::CanJump() {
  if (!m_DestinationSet || !m_Path.m_pPoint || m_Path.m_CurrentPointIndex >= m_Path.m_nPoints) return true;
  const qfvector& rPoint = m_Path.m_pPoint[m_Path.m_CurrentPointIndex];
  const qfvector Location = m_pMascot->GetCurrentLocation();
  const qfvector Facing = m_pMascot->GetCurrentDirection();
  // Landing place minus path point; its dot product with the facing direction is positive when the
  // jump lands beyond the point. Example: from the origin facing (1, 0), a point at x 2000 gives
  // -202.72 and the jump is allowed, while a point at x 1500 gives 297.28 and it is refused.
  const float AheadX = Location.X + Facing.X * JUMP_REACH - rPoint.X;
  const float AheadY = Location.Y + Facing.Y * JUMP_REACH - rPoint.Y;
  // Pointing forwards from the path point: the jump would overshoot it.
  return AheadX * Facing.X + AheadY * Facing.Y <= 0.0f;
}

void tMascotAI::JumpToASafeLocation() {
  m_NumJumpstoReachSafeLoc = 0;
  const qfvector Location = Flat(m_pMascot->GetCurrentLocation());
  if (FindBoxContaining(Location) < 0) {
    // The mascot stands free, but its current path was computed against the old boxes, so the walk
    // is dropped.
    Reset();
    return;
  }
  const qfvector Facing = m_pMascot->GetCurrentDirection();
  // Tries up to nine places straight ahead, 1897.28 units apart, and takes the first outside all
  // boxes. The step number is also the number of jumps: a free place at k = 2 lies 3794.56 units
  // away and takes two.
  for (uint32_t k = 1; k <= JUMP_OFF_CANDIDATES; ++k) {
    const float Reach = JUMP_OFF_STEP * static_cast<float>(k);
    const qfvector Candidate(Location.X + Facing.X * Reach, Location.Y + Facing.Y * Reach, 0.0f, 0.0f);
    if (FindBoxContaining(Candidate) >= 0) continue;
    SetDestination(Candidate);
    // If the claim fails, m_PathChanged is still set, so Update tries CalculatePath for this
    // destination instead.
    if (!NewPath()) return;
    m_Path.m_pPoint[0] = Candidate;
    m_Path.m_nPoints = 1;
    m_Path.m_CurrentPointIndex = 0;
    // SetDestination raised this flag; left set, Update would replace the one-point path made here
    // with a computed one.
    m_PathChanged = false;
    m_NumJumpstoReachSafeLoc = k;
    if (tStateMachine<tMascot>* pAnim = m_pMascot->GetAnimStateMachine())
      pAnim->ChangeState(tMascotAnimStates::tJumpOff::Instance());
    if (tStateMachine<tMascot>* pStates = m_pMascot->GetStateMachine())
      pStates->ChangeState(tMascotStates::tMascotIdle::Instance());
    return;
  }
}

// --- The frame ---
void tMascotAI::Update(float FrameTimeMS) {
  m_AIWaitTimer += FrameTimeMS;
  // Requests since the last frame collapse into one rebuild. The order matters: BuildControlList
  // discards the groups and corners, ValidatePoints makes new ones from the new boxes, and only
  // then is the mascot's position tested against them.
  if (m_bUpdateControlList) {
    BuildControlList();
    m_bUpdateControlList = false;
    ValidatePoints();
    JumpToASafeLocation();
  }
#if ORBIAN_RELEASE_BUILD
  if (m_IsStartMenu)
    CheckForNewDestinationStartMenu();
  else
    CheckForNewDestinationCursorPos();
#else
  CheckForNewDestinationCursorPos();
#endif
  // A destination chosen above gets its path and starts the walk in the same frame. If no path is
  // found, CalculatePath has already reset the walk.
  if (m_PathChanged && CalculatePath()) PrepareMovement();
}
