// The pointer of one menu user as controls see it: a ray from the menu
// camera through the pointer, and where it meets the plane z = 0 of the
// space it is in.  A control moves a copy into its own space to test it.
//
//   tMLCursorInfo Cursor;
//   if (Cursor.InitCursor(tQFInput::GetUserCursor(0))) {   // through tMenuLib's camera
//     tMLCursorInfo Local = Cursor;
//     if (Local.TransformCursor(pCtrlMatrix)) Hit = Inside(Local.GetX(), Local.GetY());
//   }
//
// A parallel ray (|dz| below 0.001) meets nothing: the calls answer false
// and the position stays as it was.  A matrix without an inverse moves
// nothing and answers false.
#pragma once

#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFVector.h"

class tQFCursor;

class tMLCursorInfo {
 public:
  tMLCursorInfo() = default;
  tMLCursorInfo(const tMLCursorInfo&) = default;
  tMLCursorInfo& operator=(const tMLCursorInfo&) = default;

  // The cursor's ray through the menu camera, untransformed (this record is
  // its own original); false for a null cursor or a ray that misses.
  bool InitCursor(const tQFCursor* pCursor);
  // The point where the ray meets z = 0 into the outputs; false (outputs
  // untouched) for a ray parallel to the plane.
  bool IntersectCursorLine(float& fPosX, float& fPosY) const;
  // Takes the offset back, moves the ray by the inverse of pM and meets the
  // plane again.
  bool TransformCursor(const msmatrix* pM);
  // Back to the record this one was copied from.
  void ResetCursor();
  // End minus start.
  void GetDirection(qfvector* pDir) const;
  // Moves the ray and the position by (fX, fY).
  void AddOffset(float fX, float fY);
  float GetX() const { return m_fPosX; }
  float GetY() const { return m_fPosY; }
  const qfvector* GetStart() const { return &m_vStart; }

  qfvector m_vStart{0.0f, 0.0f, 0.0f};
  qfvector m_vEnd{0.0f, 0.0f, 0.0f};
  tMLCursorInfo* m_pOriginalCursor = nullptr;
  float m_fPosX = 0.0f;
  float m_fPosY = 0.0f;
  float m_OffsetX = 0.0f;
  float m_OffsetY = 0.0f;
};
