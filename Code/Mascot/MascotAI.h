// The main mascot's walking brain.  It treats the open screens' 3-D controls
// as obstacles (padded boxes), clusters overlapping boxes into groups and
// outlines each group with corner points; when the mascot is idle it picks a
// destination near the main pointer (or, on the title screen of the release
// build, one of four fixed spots), finds a path of corner points that
// crosses no box, and hands it to the mascot's state machines.  A screen
// change that leaves the mascot inside a box makes it hop out.
//
//   tMascotAI* pAI = new (XQMEM_NORMAL, __LINE__, __FILE__) tMascotAI(pMascot);  // attaches itself
//   pAI->RefreshControlList();        // a screen opened or closed
//   pAI->Update(g_fFrameTime);        // tMascot::Update, while the AI is on
//
// Everything works in the menus' plane: x to the right, y downwards; z is
// ignored.  Squared distances are compared where the design gives squares.
// Main thread only.  Frames between two path computations claim nothing.
#pragma once

#include <cstdint>

#include "QFMaths/QFVector.h"
#include "Util/RDC.h"

class tMascot;
class tMLBaseControl;

class tMascotAI {
 public:
  enum CORNER_TYPE : uint32_t { TOP_LEFT = 0, TOP_RIGHT = 1, BOT_RIGHT = 2, BOT_LEFT = 3 };

  class tValidPoint {
   public:
    qfvector m_Location;
    uint32_t m_CornerType;
    bool m_InSight;
    bool m_ConsideredForPath;
    tRDC::tObjectInfo* m_pOwnerControl;
  };

  class tPath {
   public:
    qfvector* m_pPoint = nullptr;
    uint32_t m_nPoints = 0;
    uint32_t m_CurrentPointIndex = 0;
  };

  // Per-group arrays: at most this many groups receive corner points.
  static constexpr uint32_t MAX_GROUPS = 100;
  static constexpr float OBSTACLE_MARGIN = 300.0f;
  static constexpr float FIRST_WALK_DELAY_MS = 10000.0f;
  static constexpr float RELEASE_FIRST_WALK_DELAY_MS = 5000.0f;
  static constexpr float IDLE_PAUSE_MS = 2000.0f;
  static constexpr float START_MENU_IDLE_PAUSE_MS = 5000.0f;
  static constexpr float MIN_MOVE_SQ = 120000.0f;
  static constexpr float ARRIVAL_SQ = 40000.0f;
  static constexpr float JUMP_REACH = 1797.28f;
  static constexpr float JUMP_OFF_STEP = 1897.28f;
  static constexpr uint32_t JUMP_OFF_CANDIDATES = 9;
  static constexpr float PARALLEL_TOLERANCE = 0.001f;
  static constexpr float RADIANS_TO_DEGREES = 57.2958f;
  // The title screen's four spots, in index order.
  static constexpr int32_t NUM_START_MENU_SPOTS = 4;
  static qfvector StartMenuSpot(int32_t Index);

  // Attaches itself to the mascot (which must have no AI yet).
  explicit tMascotAI(tMascot* pMascot);
  ~tMascotAI();
  tMascotAI(const tMascotAI&) = delete;
  tMascotAI& operator=(const tMascotAI&) = delete;

  void RefreshControlList() { m_bUpdateControlList = true; }
  void Update(float FrameTimeMS);
  void Reset();
  void SetDestination(const qfvector& rDestination);
  bool CanJump();
  bool HasReachedDestination();
  float ComputeRotateAngle();
  void PrepareMovement();
  uint32_t GetNumJumpsToReachSafeLocation() const { return m_NumJumpstoReachSafeLoc; }
  void ReduceNumJumpsToReachSafeLocation() {
    if (m_NumJumpstoReachSafeLoc > 0) --m_NumJumpstoReachSafeLoc;
  }
  void SetEnableStartMenuAI(bool bEnable);

  // --- Steps, open for the tests and the demo ---
  // Rebuilds the obstacle boxes from the open screens (from the third on).
  void BuildControlList();
  // Replaces the obstacle boxes by these controls' rectangles (screen x, y,
  // width, height each), as the menus would give them.
  void SetControlRects(const float* pRects, uint32_t Count);
  void ValidatePoints();
  void JumpToASafeLocation();
  bool CheckForNewDestinationCursorPos();
  bool CheckForNewDestinationStartMenu();
  bool CalculatePath();
  bool IsPointInsideObject(const qfvector& rPoint, const tRDC::tObjectInfo& rBox) const;
  bool IsPointInsideGroupPoly(const qfvector& rPoint, uint32_t Group) const;
  bool IsPointInSight(const qfvector& rA, const qfvector& rB) const;
  bool FindPointClosestToDestination(const qfvector& rPoint, uint32_t Group, qfvector& rResult) const;
  // The first group whose outline holds the point, or -1.
  int32_t FindGroupContaining(const qfvector& rPoint) const;
  // The box index that holds the point, or -1.
  int32_t FindBoxContaining(const qfvector& rPoint) const;

  // --- Queries ---
  uint32_t GetNumControls() const { return m_nControls; }
  const tRDC::tObjectInfo* GetControl(uint32_t Index) const {
    return Index < m_nControls ? &m_pControlList[Index] : nullptr;
  }
  uint32_t GetNumGroups() const { return m_nGroups; }
  uint32_t GetNumValidPoints() const { return m_nValidPoints; }
  uint32_t GetNumValidPointsInGroup(uint32_t Group) const {
    return Group < MAX_GROUPS && Group < m_nGroups ? m_nValidPointsInGroup[Group] : 0;
  }
  uint32_t GetNumValidPointsOnRHS(uint32_t Group) const {
    return Group < MAX_GROUPS && Group < m_nGroups ? m_nValidPointsOnRHS[Group] : 0;
  }
  // The first point of a group in the corner list.
  uint32_t GroupStart(uint32_t Group) const;
  const tValidPoint* GetValidPoint(uint32_t Index) const {
    return Index < m_nValidPoints ? &m_pValidPoints[Index] : nullptr;
  }
  const tPath& GetPath() const { return m_Path; }
  bool IsDestinationSet() const { return m_DestinationSet; }
  bool IsPathChanged() const { return m_PathChanged; }
  const qfvector& GetDestination() const { return m_Destination; }
  float GetAIWaitTimer() const { return m_AIWaitTimer; }
  float GetSelectDestinationWaitTimer() const { return m_SelectDestinationWaitTimer; }
  bool IsStartMenu() const { return m_IsStartMenu; }
  int32_t GetStartMenuDestinationIndex() const { return m_StartMenuDestinationIndex; }
  bool IsRebuildRequested() const { return m_bUpdateControlList; }

  // Called with each path computed (the demo prints them).
  typedef void (*tPathTrace)(const tMascotAI* pAI, void* pUser);
  static void SetPathTrace(tPathTrace pTrace, void* pUser) {
    s_pPathTrace = pTrace;
    s_pPathTraceUser = pUser;
  }

 private:
  void FreeControls();
  void FreePath();
  // A path buffer with room for every corner point plus one; false when the
  // claim fails.
  bool NewPath();
  // Claims the room that Count boxes need (corner list, clustering).
  bool PrepareControls(uint32_t Count);
  uint32_t CountObstacles(tMLBaseControl* pControl, bool bStore);
  bool IsObstacle(tMLBaseControl* pControl);
  void StoreBox(float X, float Y, float Width, float Height);
  bool IsPointValid(const qfvector& rPoint, const tRDC::tObjectInfo* pOwner) const;
  void OrderGroupOutline(uint32_t Start, uint32_t Count, uint32_t RightHand);
  // The start of a path: the location, or the nearest outline point of the
  // group of a box the location lies in.
  qfvector PathStart() const;
  bool SegmentCrossesBox(const qfvector& rA, const qfvector& rB, const tRDC::tObjectInfo& rBox) const;

 public:
  // Fields in the order of the design.
  tMascot* m_pMascot;
  tRDC::tObjectInfo* m_pControlList;
  uint32_t m_nControls;
  bool m_bUpdateControlList;
  uint32_t m_NumJumpstoReachSafeLoc;
  tRDC m_RDC;
  tRDC::tGroup* m_pGroup;
  uint32_t m_nGroups;
  uint32_t m_nValidPointsInGroup[MAX_GROUPS];
  tValidPoint* m_pValidPoints;
  uint32_t m_nValidPoints;
  uint32_t m_nValidPointsOnRHS[MAX_GROUPS];
  tPath m_Path;
  float m_AIWaitTimer;
  float m_SelectDestinationWaitTimer;
  qfvector m_Destination;
  bool m_DestinationSet;
  bool m_PathChanged;
  // The release build's title-screen walk.
  bool m_IsStartMenu;
  int32_t m_StartMenuDestinationIndex;

 private:
  // Room claimed for corner points (4 per box).
  uint32_t m_ValidPointCapacity;
  static tPathTrace s_pPathTrace;
  static void* s_pPathTraceUser;
};
