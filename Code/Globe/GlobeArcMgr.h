// The globe's arcs: thin textured lines along great circles, just above the
// globe's surface, showing how the quest's places are linked (home to each
// first episode of a chain, each episode to the episodes and clues it
// unlocks).  Each arc is one ribbon trail in a scene node of its own, hung
// under the world node of the globe's 3D control and turned with the globe
// every frame.  Growing arcs are drawn a segment per update to announce new
// unlocks.
//
//   m_GlobeArc.CreateGlobeArcLines(m_PositionList, m_nNumPins, m_fGlobeRadius);
//   m_GlobeArc.UpdateGlobeLines(m_vLookAt + m_vGlobeRot);   // every frame
//   m_GlobeArc.CreateAnimatingGlobeLine(vFrom, vTo, m_fGlobeRadius);
//   m_GlobeArc.UpdateAnimatingGlobeLines(m_fGlobeRadius);    // until FinishedAnimatingGlobeLines
//   m_GlobeArc.DestroyGlobeArcLines();                       // on release
//
// Places are (x longitude, y latitude) radians.  A line whose places are
// under one segment apart is one segment; two opposite places turn about an
// axis perpendicular to the start.  At most MAX_ARCS lines exist; a growing
// line asked for beyond them is refused with a report.
//
// Main thread only (the trails draw on it).
#pragma once

#include <cstdint>

#include "Util/ValueTypes.h"

class tGlobePosition;
class tQFSwoosh;
class tQFWorldNode_List;

class tGlobeArc {
 public:
  // One segment's angle: 3.4°.
  static constexpr float SEGMENT_ANGLE = 0.059341196f;
  // The line rides this far above the globe's surface.
  static constexpr float LIFT = 1.0f;
  static constexpr float TAPER_WIDTH = 3.0f;
  static constexpr uint32_t COLOUR = 0xFFFFFFFF;
  static constexpr const char* TEXTURE = "//menu/globe/globe_lines";
  static constexpr const char* NODE_NAME = "Line_%d";
  static constexpr const char* ANIM_NODE_NAME = "Anim_Line_%d";
  static constexpr const char* GLOBE_CONTROL = "//menulib/main/globe/globecontrol";

  tGlobeArc() = default;
  ~tGlobeArc() { DestroyLine(); }
  tGlobeArc(const tGlobeArc&) = delete;
  tGlobeArc& operator=(const tGlobeArc&) = delete;

  // Builds the line from vStart to vEnd on a globe of that radius, named by
  // nLineIdx; with bAnimating it grows from two segments (a line of one or
  // two segments is made whole and fixed).
  void CreateLine(const pvector2d& vStart, const pvector2d& vEnd, float fGlobeRadius, int32_t nLineIdx,
                  bool bAnimating);
  // Grows a growing line by one segment, or plots its end point.
  void UpdateLineAnimation(float fGlobeRadius);
  // Turns the node for the globe's rotation (x longitude, y latitude angle).
  void UpdateLine(const pvector2d& vGlobeRot);
  // Detaches and frees the node and the trail.
  void DestroyLine();
  bool IsAnimating() const { return m_bIsAnimating; }

  int32_t GetMaxSteps() const { return m_nMaxSteps; }
  int32_t GetCurrStep() const { return m_nCurrStep; }
  tQFSwoosh* GetSwoosh() const { return m_pSwoosh; }
  tQFWorldNode_List* GetNode() const { return m_pNode; }
  const pvector& GetStart() const { return m_vStart; }
  const pvector& GetEnd() const { return m_vEnd; }

 private:
  // The start point turned k segments along the arc.
  pvector PointAt(int32_t k) const;
  // The points of the segments drawn now, and the end point when plotted.
  void AddPoints(bool bEnd);

  bool m_bIsAnimating = false;
  int32_t m_nMaxSteps = 0;
  int32_t m_nCurrStep = 0;
  float m_fAngle = 0.0f;
  float m_fAngleChange = 0.0f;
  tQFSwoosh* m_pSwoosh = nullptr;
  pvector m_vRotationAxis;
  pvector m_vStart, m_vEnd;
  tQFWorldNode_List* m_pNode = nullptr;
};

class tGlobeArcMgr {
 public:
  static constexpr int32_t MAX_ARCS = 100;

  // Replaces every line by the link lines of the visible episode pins.
  void CreateGlobeArcLines(tGlobePosition* PositionList, int32_t nNumPos, float fGlobeRadius);
  // Appends one growing line (refused, with a report, when all are in use).
  void CreateAnimatingGlobeLine(const pvector2d& vStartLoc, const pvector2d& vEndLoc, float fGlobeRadius);
  // Turns the lines with the globe: vGlobeRot is the globe's rotation plus
  // the camera correction (radians).
  void UpdateGlobeLines(const pvector2d& vGlobeRot);
  void UpdateAnimatingGlobeLines(float fGlobeRadius);
  // No line in use is growing.
  bool FinishedAnimatingGlobeLines() const;
  // Removes every line.
  void DestroyGlobeArcLines();
  // The pin a link to episode nEpisodeID ends at (the episode's pin, or with
  // bCryptic its clue's), or -1; -1 too while the episode's unlock waits in
  // the progression's queue to be announced.
  static int32_t GetUnlockedEpisodeIdx(int32_t nEpisodeID, const tGlobePosition* PositionList, int32_t nNumPos,
                                       bool bCryptic);

  int32_t GetNumVisibleLines() const { return m_nNumVisibleLines; }
  const tGlobeArc& GetArc(int32_t n) const { return m_GlobeArcs[n]; }

  // The lines in use, always the first of the array.
  int32_t m_nNumVisibleLines = 0;
  tGlobeArc m_GlobeArcs[MAX_ARCS];

 private:
  // A fixed line at the next free arc; false once every arc is in use.
  bool AddLine(const pvector2d& vStart, const pvector2d& vEnd, float fGlobeRadius);
};
