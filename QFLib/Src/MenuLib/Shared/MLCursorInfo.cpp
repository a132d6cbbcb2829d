// The pointer ray of a menu user: built through the menu camera, moved into
// a control's space, met with the plane z = 0.
#include "MenuLib/MLCursorInfo.h"

#include <cmath>

#include "MenuLib/MenuLib.h"
#include "QFCursor/QFCursor.h"

namespace {

// Below this the ray runs along the plane.
constexpr float PARALLEL_LIMIT = 0.001f;
// A matrix whose 3 x 3 part has a determinant this small has no usable
// inverse.
constexpr float SINGULAR_LIMIT = 1.0e-12f;

float Determinant(const msmatrix& rM) {
  const float(*m)[4] = rM.m;
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

}  // namespace

bool tMLCursorInfo::InitCursor(const tQFCursor* pCursor) {
  if (!pCursor) return false;
  m_OffsetX = 0.0f;
  m_OffsetY = 0.0f;
  m_pOriginalCursor = this;
  pCursor->GetPosition3DLine(m_vStart, m_vEnd, tMenuLib::Get()->GetCamera());
  return IntersectCursorLine(m_fPosX, m_fPosY);
}

bool tMLCursorInfo::IntersectCursorLine(float& fPosX, float& fPosY) const {
  const float dX = m_vEnd.X - m_vStart.X;
  const float dY = m_vEnd.Y - m_vStart.Y;
  const float dZ = m_vEnd.Z - m_vStart.Z;
  if (std::fabs(dZ) < PARALLEL_LIMIT) return false;
  const float t = -m_vStart.Z / dZ;
  fPosX = m_vStart.X + t * dX;
  fPosY = m_vStart.Y + t * dY;
  return true;
}

bool tMLCursorInfo::TransformCursor(const msmatrix* pM) {
  AddOffset(-m_OffsetX, -m_OffsetY);
  if (!pM) return IntersectCursorLine(m_fPosX, m_fPosY);
  // A control scaled to nothing has no inverse: the ray stays and nothing
  // is hit.
  if (std::fabs(Determinant(*pM)) < SINGULAR_LIMIT) return false;
  msmatrix Inverse;
  QFMatrix_Invert(&Inverse, pM);
  qfvector Start = m_vStart;
  qfvector End = m_vEnd;
  QFVector_TransformCoord(&m_vStart, &Start, &Inverse);
  QFVector_TransformCoord(&m_vEnd, &End, &Inverse);
  return IntersectCursorLine(m_fPosX, m_fPosY);
}

void tMLCursorInfo::ResetCursor() {
  if (m_pOriginalCursor && m_pOriginalCursor != this) *this = *m_pOriginalCursor;
}

void tMLCursorInfo::GetDirection(qfvector* pDir) const {
  *pDir = m_vEnd;
  *pDir -= m_vStart;
}

void tMLCursorInfo::AddOffset(float fX, float fY) {
  m_vStart.X += fX;
  m_vEnd.X += fX;
  m_fPosX += fX;
  m_OffsetX += fX;
  m_vStart.Y += fY;
  m_vEnd.Y += fY;
  m_fPosY += fY;
  m_OffsetY += fY;
}
