// The frustum utilities of the shadow camera.
#include "QFLight/QFLightShadow.h"

namespace {

// The view frustum's faces by corner number: near, far, left, right, top,
// bottom.
constexpr int32_t kFaces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7}, {1, 5, 6, 2}, {4, 5, 1, 0}, {3, 2, 6, 7}};

// Starting value for CreateAABB's inverted box, which any ordinary point replaces.
constexpr float kLargest = 3.4028235e38f;

qfvector Add(const qfvector& a, const qfvector& b) { return qfvector(a.X + b.X, a.Y + b.Y, a.Z + b.Z); }
qfvector Scale(const qfvector& a, float s) { return qfvector(a.X * s, a.Y * s, a.Z * s); }
// Leaves out the fourth component; for a plane the caller adds it separately.
float Dot(const qfvector& a, const qfvector& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
// a + (b − a) × t
qfvector Towards(const qfvector& a, const qfvector& b, float t) {
  return qfvector(a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t, a.Z + (b.Z - a.Z) * t);
}

}  // namespace

// SetScreenSize must come first, as the screen size stretches the camera's right and down vectors.
// Points 0 to 3 run top left, top right, bottom right, bottom left; 4 to 7 lie on the same rays,
// further out by far / near. A near distance of 32 and a far one of 3200 give a factor of 100.
void tQFLightShadow::CreateViewFrustumPoints(qfvector* pPoints, const qfcamera* pCamera) const {
  const qfvector Right = Scale(pCamera->RightVector, m_ScreenWidth);
  const qfvector Down = Scale(pCamera->DownVector, m_ScreenHeight);
  const qfvector Rays[4] = {pCamera->TopVector, Add(pCamera->TopVector, Right),
                            Add(Add(pCamera->TopVector, Right), Down), Add(pCamera->TopVector, Down)};
  const float Far = pCamera->NearPlane != 0.0f ? pCamera->FarPlane / pCamera->NearPlane : 0.0f;
  for (int32_t i = 0; i < 4; ++i) {
    pPoints[i] = Add(pCamera->Location, Rays[i]);
    pPoints[i + 4] = Add(pCamera->Location, Scale(Rays[i], Far));
  }
}

// Writes 24 edges, four for each of six faces. Each edge of the frustum appears twice, since two
// faces share it.
void tQFLightShadow::CreateViewFrustumEdges(tEdge* pEdges, const qfvector* pPoints) const {
  int32_t e = 0;
  for (const auto& rFace : kFaces)
    for (int32_t k = 0; k < 4; ++k) pEdges[e++] = tEdge{pPoints[rFace[k]], pPoints[rFace[(k + 1) & 3]]};
}

// Keeps the part of each edge where dot + W is 0 or less for all planes. The result is a count of
// points, two per kept edge, and pPoints needs room for 2 * NumEdges.
int32_t tQFLightShadow::ClipEdgesToPlanes(qfvector* pPoints, const tEdge* pEdges, int32_t NumEdges,
                                          const qfvector* pPlanes, int32_t NumPlanes) const {
  int32_t Count = 0;
  for (int32_t e = 0; e < NumEdges; ++e) {
    // Edges are clipped in place in the output; a dropped one does not advance Count, so the next
    // overwrites it.
    qfvector& a = pPoints[Count];
    qfvector& b = pPoints[Count + 1];
    a = pEdges[e].A;
    b = pEdges[e].B;
    bool bKept = true;
    for (int32_t p = 0; p < NumPlanes && bKept; ++p) {
      const float da = Dot(pPlanes[p], a) + pPlanes[p].GetW();
      const float db = Dot(pPlanes[p], b) + pPlanes[p].GetW();
      if (da <= 0.0f && db <= 0.0f) continue;
      // Moves the outer end onto the plane: da = -1 and db = 3 give t = 0.75, three quarters of
      // the way from b to a.
      if (da <= 0.0f)
        b = Towards(b, a, db / (db - da));
      else if (db <= 0.0f)
        a = Towards(a, b, da / (da - db));
      else
        bKept = false;
    }
    if (bKept) Count += 2;
  }
  return Count;
}

void tQFLightShadow::CreateAABB(qfvector* pMin, qfvector* pMax, const qfvector* pPoints, int32_t NumPoints) const {
  *pMin = qfvector(kLargest, kLargest, kLargest, 0.0f);
  *pMax = qfvector(-kLargest, -kLargest, -kLargest, 0.0f);
  // With no points the box stays inverted, minimum above maximum, which a caller can test for.
  for (int32_t i = 0; i < NumPoints; ++i) {
    const qfvector& p = pPoints[i];
    if (p.X < pMin->X) pMin->X = p.X;
    if (p.Y < pMin->Y) pMin->Y = p.Y;
    if (p.Z < pMin->Z) pMin->Z = p.Z;
    if (p.X > pMax->X) pMax->X = p.X;
    if (p.Y > pMax->Y) pMax->Y = p.Y;
    if (p.Z > pMax->Z) pMax->Z = p.Z;
  }
}
