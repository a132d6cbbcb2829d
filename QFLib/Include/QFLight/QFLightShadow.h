// Frustum utilities of the shadow camera: the eight corners of a camera's
// view frustum, its 24 face edges, the clipping of edges against planes and
// the bounding box of points.  A temporary object on the stack, on fixed
// arrays (8 corners, 24 edges, at most 48 points).
//
//   tQFLightShadow Shadow;
//   Shadow.SetScreenSize(640.0f, 480.0f);
//   qfvector Corners[tQFLightShadow::NUM_CORNERS];
//   Shadow.CreateViewFrustumPoints(Corners, pCamera);
//   tQFLightShadow::tEdge Edges[tQFLightShadow::NUM_EDGES];
//   Shadow.CreateViewFrustumEdges(Edges, Corners);
//   qfvector Points[tQFLightShadow::MAX_POINTS];
//   int32_t n = Shadow.ClipEdgesToPlanes(Points, Edges, tQFLightShadow::NUM_EDGES, &Plane, 1);
#pragma once

#include <cstdint>

#include "QFCamera/QFCamera.h"
#include "QFMaths/QFVector.h"

class tQFLightShadow {
 public:
  static constexpr int32_t NUM_CORNERS = 8;
  static constexpr int32_t NUM_EDGES = 24;
  static constexpr int32_t MAX_POINTS = 2 * NUM_EDGES;

  struct tEdge {
    qfvector A;
    qfvector B;
  };

  tQFLightShadow() : m_ScreenWidth(640.0f), m_ScreenHeight(480.0f) {}
  // The screen size in pixels that the camera's screen vectors span.
  void SetScreenSize(float Width, float Height) {
    m_ScreenWidth = Width;
    m_ScreenHeight = Height;
  }
  // Corners 0 to 3 on the near plane (top left, top right, bottom right,
  // bottom left), 4 to 7 the same on the far plane.
  void CreateViewFrustumPoints(qfvector* pPoints, const qfcamera* pCamera) const;
  // Each face's four edges (corner k to k + 1, the last back to the first),
  // the faces in the order near, far, left, right, top, bottom.
  void CreateViewFrustumEdges(tEdge* pEdges, const qfvector* pPoints) const;
  // Clips the edges against planes (X, Y, Z the normal, W the offset; the
  // side n · p + w <= 0 is kept), writing the kept end points in pairs into
  // pPoints (room for 2 × NumEdges); an edge wholly outside one plane is
  // dropped.  Answers the number of points written.
  int32_t ClipEdgesToPlanes(qfvector* pPoints, const tEdge* pEdges, int32_t NumEdges, const qfvector* pPlanes,
                            int32_t NumPlanes) const;
  // The per-axis minima and maxima of the points; of no points, min is
  // +3.4028235e38 and max −3.4028235e38 on every axis.  W of both is 0.
  void CreateAABB(qfvector* pMin, qfvector* pMax, const qfvector* pPoints, int32_t NumPoints) const;

 private:
  float m_ScreenWidth;
  float m_ScreenHeight;
};
