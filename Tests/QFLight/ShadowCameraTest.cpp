// The console light's shadow extents, its shadow camera and the lookup
// matrix into its light buffer, and the frustum utilities.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "QFLight/QFLightShadow.h"
#include "ShadowFixture.h"

// Drives tWIILight from the outside: a light is placed, its extents are grown by spheres or handed
// to BeginShadowRendering, and the camera, buffer and lookup matrix are read back, mostly after
// EndShadowRendering. The lookup test compares that matrix with the camera's own projection and
// view, so the two must stay in step. The frustum tests use tQFLightShadow directly: corners
// become edges, edges are clipped to points, and points are boxed. The clip flag and the current
// camera are global state that some rows change and ShadowTest's SetUp sets again for the next
// test.
class ShadowExtents : public ShadowTest {};
class ShadowCamera : public ShadowTest {};
class LightShadowFrustum : public ShadowTest {};

namespace {

// Compares exactly, without a tolerance, so callers should pick values a float holds exactly.
// Components 0 to 2 are Min and 3 to 5 are Max.
void ExpectBox(const tQFScene_Extents& e, const float Want[6]) {
  const float Got[6] = {e.Min.X, e.Min.Y, e.Min.Z, e.Max.X, e.Max.Y, e.Max.Z};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(Got[i], Want[i]) << "component " << i;
}

}  // namespace

TEST_F(ShadowExtents, SpheresGrowTheExtentsUntilTheNextBegin) {
  tWIILight Sun("sun");
  Place(Sun, tQFLight::DIRECTION, qfvector(0, 0, 0), qfvector(0, 0, -1));
  Sun.SetShadowExtents(qfvector(0, 0, 0), 1.0f);
  Sun.SetShadowExtents(qfvector(10, 0, 0), 2.0f);
  // The first sphere spans -1 to 1 on each axis. The second spans 8 to 12 in x and -2 to 2 in y
  // and z, so the union runs from (-1, -2, -2) to (12, 2, 2).
  const float Grown[6] = {-1, -2, -2, 12, 2, 2};
  ExpectBox(Sun.GetShadowExtents(), Grown);

  // After a begin the next sphere starts new extents.
  ASSERT_NE(Sun.BeginShadowRendering(0, nullptr, 32.0f, 15000.0f), nullptr);
  Sun.EndShadowRendering();
  Sun.SetShadowExtents(qfvector(100, 100, 100), 5.0f);
  // This is 100 ± 5. Had the earlier spheres survived the begin, Min would still be (-1, -2, -2).
  const float Fresh[6] = {95, 95, 95, 105, 105, 105};
  ExpectBox(Sun.GetShadowExtents(), Fresh);

  // A box given to the begin becomes the extents, and a reset starts anew.
  const tQFScene_Extents Given = Box(-4600, -4600, -400, 4600, 4600, 400);
  ASSERT_NE(Sun.BeginShadowRendering(0, &Given, 32.0f, 15000.0f), nullptr);
  Sun.EndShadowRendering();
  const float Taken[6] = {-4600, -4600, -400, 4600, 4600, 400};
  ExpectBox(Sun.GetShadowExtents(), Taken);
  // Spheres of radius 0 act as points. These two would leave a box from (-1, 0, 3) to (1, 2, 5),
  // so a reset that did nothing would show in the next comparison as a Min other than 6.
  Sun.SetShadowExtents(qfvector(1, 2, 3), 0.0f);
  Sun.SetShadowExtents(qfvector(-1, 0, 5), 0.0f);
  Sun.ResetShadowExtents();
  Sun.SetShadowExtents(qfvector(7, 7, 7), 1.0f);
  const float Reset[6] = {6, 6, 6, 8, 8, 8};
  ExpectBox(Sun.GetShadowExtents(), Reset);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(ShadowExtents, FarSpheresAndZeroBoundsAreReported) {
  struct tCase {
    qfvector m_Centre;
    float m_Radius;
    const char* m_pReport;
  };
  // Each row puts a single value out of range and keeps the others small, so exactly one report is
  // expected and its text tells which check fired.
  const tCase Cases[] = {
      {qfvector(0, 0, 0), 999999.0f, "Large radius"},
      {qfvector(-999999.0f, 0, 0), 1.0f, "Large centre x position"},
      {qfvector(0, 999999.0f, 0), 1.0f, "Large centre y position"},
      {qfvector(0, 0, -2e6f), 1.0f, "Large centre z position"},
  };
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_pReport);
    // A new light for each row keeps one row's huge extents out of the next.
    tWIILight Light("far");
    m_Asserts.Clear();
    Light.SetShadowExtents(c.m_Centre, c.m_Radius);
    // Comparing with kAssertsOn covers both builds: the report must appear when asserts are on and
    // must be absent when they are off.
    EXPECT_EQ(m_Asserts.Contains(c.m_pReport), kAssertsOn) << m_Asserts.Describe();
    EXPECT_EQ(m_Asserts.Count(), kAssertsOn ? 1 : 0) << m_Asserts.Describe();
  }
  // Min or Max at the origin: the bounds are reported, and the camera is
  // still made (finite) over them.
  for (const tQFScene_Extents& e : {Box(0, 0, 0, 10, 10, 10), Box(-10, -10, -10, 0, 0, 0)}) {
    tWIILight Sun("zero");
    Place(Sun, tQFLight::DIRECTION, qfvector(0, 0, 0), qfvector(0.3f, 0.2f, -0.93f));
    m_Asserts.Clear();
    ASSERT_NE(Sun.BeginShadowRendering(0, &e, 32.0f, 15000.0f), nullptr);
    Sun.EndShadowRendering();
    EXPECT_EQ(m_Asserts.Contains("Invalid shadow bounds"), kAssertsOn) << m_Asserts.Describe();
    msmatrix UV;
    Sun.GetShadowUVMatrix(&UV);
    EXPECT_TRUE(Finite(UV));
  }
}

// The camera and the lookup matrix over a table of lights.
TEST_F(ShadowCamera, TheBufferIsLookedUpWhereThePointWasDrawn) {
  struct tCase {
    const char* m_pName;
    tQFLight::tLightType m_Type;
    qfvector m_Position, m_Direction;
    int32_t m_CutOff;
    bool m_bClip;
    float m_UpY;  // the camera's up: y of (0, ±1, 0), or 0 for the default (0, 0, 1)
  };
  // Makes (s, 0, -0.5) a unit vector: s is about 0.866, and 0.75 + 0.25 = 1.
  const float s = std::sqrt(1.0f - 0.25f);
  // A view direction parallel to the up vector gives no sideways axis, so the steep rows expect an
  // up along y: -1 when looking straight down, +1 at a z of 0.95 upwards. Directions with a z of
  // -0.5 or -0.866 keep the default up along z.
  const tCase Cases[] = {
      {"sun straight down", tQFLight::DIRECTION, qfvector(0, 0, 0), qfvector(0, 0, -1), 0, false, -1.0f},
      {"sun low", tQFLight::DIRECTION, qfvector(0, 0, 0), qfvector(s, 0, -0.5f), 0, false, 0.0f},
      {"sun from below", tQFLight::DIRECTION, qfvector(0, 0, 0), qfvector(0.3122f, 0, 0.95f), 0, false, 1.0f},
      {"point", tQFLight::POSITION, qfvector(300, -400, 900), qfvector(-0.3f, 0.4f, -0.866f), 0, false, 0.0f},
      {"spot 256", tQFLight::SPOT, qfvector(100, 50, 1000), qfvector(0, 0, -1), 256, false, -1.0f},
      {"spot 0", tQFLight::SPOT, qfvector(100, 50, 1000), qfvector(0, 0, -1), 0, false, -1.0f},
      {"point, clipped", tQFLight::POSITION, qfvector(300, -400, 900), qfvector(-0.3f, 0.4f, -0.866f), 0, true, 0.0f},
      {"spot 256, clipped", tQFLight::SPOT, qfvector(100, 50, 1000), qfvector(0, 0, -1), 256, true, -1.0f},
  };
  // The box is off the origin and has a different size on each axis (450, 250 and 300), so a
  // swapped axis or a lost offset changes the result.
  const tQFScene_Extents Extents = Box(-200, -150, 0, 250, 100, 300);
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_pName);
    g_bFrustumClipShadows = c.m_bClip;
    tWIILight Light(c.m_pName);
    Place(Light, c.m_Type, c.m_Position, c.m_Direction, c.m_CutOff);
    qfcamera* pCam = Light.BeginShadowRendering(0, &Extents, 32.0f, 15000.0f);
    ASSERT_NE(pCam, nullptr);
    Light.EndShadowRendering();
    // The camera is read after the end call, so what it holds must outlast the begin and end pair.
    EXPECT_EQ(pCam->Up.X, 0.0f);
    EXPECT_EQ(pCam->Up.Y, c.m_UpY);
    EXPECT_EQ(pCam->Up.Z, c.m_UpY == 0.0f ? 1.0f : 0.0f);
    msmatrix UV;
    Light.GetShadowUVMatrix(&UV);
    EXPECT_EQ(UV.m44[3][0], 0.0f);
    EXPECT_EQ(UV.m44[3][3], 1.0f);
    msmatrix Clip;
    QFMatrix_Multiply(&Clip, &pCam->MSCamera.ProjMatrix, &pCam->MSCamera.ViewMatrix);
    // QFMatrix_Multiply leaves the fourth row: the projection's, over an
    // affine view.
    for (int32_t k = 0; k < 4; ++k) {
      const msmatrix& P = pCam->MSCamera.ProjMatrix;
      const msmatrix& V = pCam->MSCamera.ViewMatrix;
      // An affine view has (0, 0, 0, 1) as its fourth row, so the projection's last term counts in
      // column 3 alone. Without this row c4[3] would not be the w that the divisions below need.
      Clip.m44[3][k] = P.m44[3][0] * V.m44[0][k] + P.m44[3][1] * V.m44[1][k] + P.m44[3][2] * V.m44[2][k] +
                       (k == 3 ? P.m44[3][3] : 0.0f);
    }
    float MinU = 1e9f, MaxU = -1e9f, MinV = 1e9f, MaxV = -1e9f;
    // The index is read as three base-3 digits, x fastest. For i = 14 the digits are 2, 1 and 1,
    // so f is (1, 0.5, 0.5) and the point is (250, -25, 150).
    for (int32_t i = 0; i < 27; ++i) {
      // The corners, the edges' middles and the centre.
      const float f[3] = {static_cast<float>(i % 3) * 0.5f, static_cast<float>((i / 3) % 3) * 0.5f,
                          static_cast<float>(i / 9) * 0.5f};
      const qfvector p(Extents.Min.X + f[0] * (Extents.Max.X - Extents.Min.X),
                       Extents.Min.Y + f[1] * (Extents.Max.Y - Extents.Min.Y),
                       Extents.Min.Z + f[2] * (Extents.Max.Z - Extents.Min.Z));
      float uvq[4], c4[4];
      Apply(UV, p, uvq);
      Apply(Clip, p, c4);
      // The third row of the lookup gives the divisor q, so a zero here must stop the test before
      // the division.
      ASSERT_NE(uvq[2], 0.0f);
      const float u = uvq[0] / uvq[2], v = uvq[1] / uvq[2];
      // Clip x from -1 to 1 maps to u from 0 to 1. In v the sign is turned because clip y grows
      // upwards and v grows downwards: a point at x/w = -1, y/w = 1 lands on (0, 0).
      EXPECT_NEAR(u, 0.5f + 0.5f * c4[0] / c4[3], 1e-4f) << i;
      EXPECT_NEAR(v, 0.5f - 0.5f * c4[1] / c4[3], 1e-4f) << i;
      // A directional light projects in parallel, so q must stay 1 at every depth.
      if (c.m_Type == tQFLight::DIRECTION) {
        EXPECT_NEAR(uvq[2], 1.0f, 1e-6f) << i;
      }
      MinU = std::fmin(MinU, u), MaxU = std::fmax(MaxU, u), MinV = std::fmin(MinV, v), MaxV = std::fmax(MaxV, v);
    }
    if (c.m_Type == tQFLight::DIRECTION) {
      // The extents fill 90 % of the buffer, reaching an end on each axis.
      EXPECT_GE(MinU, 0.05f - 1e-5f);
      EXPECT_LE(MaxU, 0.95f + 1e-5f);
      EXPECT_GE(MinV, 0.05f - 1e-5f);
      EXPECT_LE(MaxV, 0.95f + 1e-5f);
      // Either end will do, because a box that is off-centre in the view touches the margin on one
      // side only.
      EXPECT_TRUE(std::fabs(MinU - 0.05f) < 1e-4f || std::fabs(MaxU - 0.95f) < 1e-4f);
      EXPECT_TRUE(std::fabs(MinV - 0.05f) < 1e-4f || std::fabs(MaxV - 0.95f) < 1e-4f);
    }
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(ShadowCamera, ASpotLightsFrustumFitsTheExtentsWithinItsCone) {
  struct tCase {
    int32_t m_CutOff;
    float m_Height;
    tQFScene_Extents m_Extents;
    float m_Edge;  // top = right = −bottom = −left
  };
  // In the first row the box's top is 1000 - 20 = 980 below the light, so its half width of 100
  // shrinks to 32 × 100 / 980 = 3.2653 on the near plane. In the others it would need 32 × 1000 /
  // 80 = 400, and the cone holds the edge to 45. A cut-off of 0 is expected to give the same limit
  // as 512.
  const tCase Cases[] = {
      {512, 1000.0f, Box(-100, -100, 0, 100, 100, 20), 3.2653f},
      {512, 100.0f, Box(-1000, -1000, 0, 1000, 1000, 20), 45.0f},
      {0, 100.0f, Box(-1000, -1000, 0, 1000, 1000, 20), 45.0f},
  };
  for (const tCase& c : Cases) {
    // The sum is only a label that differs for each row: 515.2653, 557 and 45.
    SCOPED_TRACE(c.m_Edge + c.m_CutOff);
    tWIILight Spot("spot");
    Place(Spot, tQFLight::SPOT, qfvector(0, 0, c.m_Height), qfvector(0, 0, -1), c.m_CutOff);
    qfcamera* pCam = Spot.BeginShadowRendering(0, &c.m_Extents, 32.0f, 15000.0f);
    ASSERT_NE(pCam, nullptr);
    Spot.EndShadowRendering();
    Mtx44 Want;
    // C_MTXFrustum takes top, bottom, left and right in that order, then near and far.
    C_MTXFrustum(Want, c.m_Edge, -c.m_Edge, -c.m_Edge, c.m_Edge, 32.0f, 15000.0f);
    // The tolerance grows with the expected element, so large entries get a relative margin while
    // zeros still get 0.001.
    for (int32_t r = 0; r < 4; ++r)
      for (int32_t k = 0; k < 4; ++k)
        EXPECT_NEAR(pCam->MSCamera.ProjMatrix.m44[r][k], Want[r][k], 1e-3f * (1.0f + std::fabs(Want[r][k]))) << r << k;
    if (c.m_Edge == 45.0f) {
      // 1024 of 4096 units is a quarter turn, about 1.5708 radians.
      EXPECT_NEAR(pCam->GetFovf(), 1024.0f * 6.2831853f / 4096.0f, 1e-6f);
    }
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// Lights whose type or placement give no camera begin nothing: no buffer,
// so receivers add no lookup; every matrix made stays finite.
TEST_F(ShadowCamera, UnknownTypesAndDegeneratePlacementsBeginNothing) {
  const float Nan = std::numeric_limits<float>::quiet_NaN();
  struct tCase {
    const char* m_pName;
    // Held as an integer so that a row can carry 3, and cast to the enumeration only when the
    // light is placed.
    int32_t m_Type;
    qfvector m_Position, m_Direction;
    const char* m_pReport;  // null: begun, with finite matrices
  };
  const tCase Cases[] = {
      {"type 3", 3, qfvector(0, 0, 100), qfvector(0, 0, -1), "Invalid light type for shadows (3)"},
      {"spot at its target", tQFLight::SPOT, qfvector(0, 0, 100), qfvector(0, 0, 0), "has no placement"},
      {"sun without direction", tQFLight::DIRECTION, qfvector(0, 0, 0), qfvector(0, 0, 1e-4f), "has no placement"},
      {"point not finite", tQFLight::POSITION, qfvector(Nan, 0, 100), qfvector(0, 0, -1), "has no placement"},
  };
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_pName);
    tWIILight Light(c.m_pName);
    Place(Light, static_cast<tQFLight::tLightType>(c.m_Type), c.m_Position, c.m_Direction);
    // Neither corner is at the origin, so the box itself does not cause the bounds report.
    const tQFScene_Extents Extents = Box(-10, -10, 1, 10, 10, 20);
    m_Asserts.Clear();
    // A null result means nothing was begun, so no end call follows. The light and the mesh class
    // must both be left without a light buffer.
    EXPECT_EQ(Light.BeginShadowRendering(0, &Extents, 32.0f, 15000.0f), nullptr);
    EXPECT_EQ(Light.GetLightBuffer(), nullptr);
    EXPECT_EQ(tWIIModel::tMesh::GetLightBufferLight(), nullptr);
    if (kAssertsOn) {
      EXPECT_TRUE(m_Asserts.Contains(c.m_pReport, true)) << m_Asserts.Describe();
    }
  }
}

TEST_F(ShadowCamera, ExtentsOnTheLightsAxisAndEmptyClipsKeepFiniteMatrices) {
  struct tCase {
    const char* m_pName;
    tQFLight::tLightType m_Type;
    qfvector m_Position, m_Direction;
    int32_t m_CutOff;
    bool m_bGrow;   // false: extents never grown (all zero)
    bool m_bClip;
  };
  // These rows give a fit nothing to measure: extents of no size, or a clip that leaves no points.
  // INT32_MIN is included because its negation does not fit in an int32_t.
  const tCase Cases[] = {
      {"sun over new extents", tQFLight::DIRECTION, qfvector(0, 0, 0), qfvector(0, 0, -1), 0, false, false},
      {"sun over a point below", tQFLight::DIRECTION, qfvector(0, 0, 0), qfvector(0, 0, -1), 0, true, false},
      {"spot over new extents", tQFLight::SPOT, qfvector(0, 0, 500), qfvector(0, 0, -1), 256, false, false},
      {"spot, the viewer all behind the plane", tQFLight::SPOT, qfvector(0, 0, 500), qfvector(0, -1, 0), 256, true,
       true},
      {"spot of the widest cut-off", tQFLight::SPOT, qfvector(0, 0, 500), qfvector(0, 0, -1), INT32_MIN, true, true},
  };
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_pName);
    g_bFrustumClipShadows = c.m_bClip;
    // The viewer looks along +y from y = 5000: all of its frustum lies past
    // a spot light's plane when the light looks along −y.
    qfcamera Viewer = m_Viewer;
    Viewer.Location = qfvector(0, 5000, 500);
    Viewer.Target = qfvector(0, 10000, 500);
    // Set for each row, so an unclipped row does not depend on the viewer of the row before it.
    QFCamera_SetCurrent(nullptr, c.m_bClip ? &Viewer : &m_Viewer);
    tWIILight Light(c.m_pName);
    Place(Light, c.m_Type, c.m_Position, c.m_Direction, c.m_CutOff);
    // Radius 0 makes the extents a single point away from the origin. Rows that skip this begin
    // with the light's untouched extents, since the begin call is given none.
    if (c.m_bGrow) Light.SetShadowExtents(qfvector(0, -1000, 0), 0.0f);
    qfcamera* pCam = Light.BeginShadowRendering(0, nullptr, 32.0f, 15000.0f);
    ASSERT_NE(pCam, nullptr);
    Light.EndShadowRendering();
    msmatrix UV;
    Light.GetShadowUVMatrix(&UV);
    EXPECT_TRUE(Finite(UV));
    EXPECT_TRUE(Finite(pCam->MSCamera.ProjMatrix));
    EXPECT_TRUE(Finite(pCam->MSCamera.ViewMatrix));
    EXPECT_NE(Light.GetLightBuffer(), nullptr);
  }
}

// --- The frustum utilities ----------------------------------------------------------
TEST_F(LightShadowFrustum, CornersLieOnTheScreensCornersAndTheFarPlane) {
  qfcamera Cam;
  QFCamera_Initialise(&Cam);
  Cam.Location = qfvector(1, -5, 2);
  Cam.Target = qfvector(0, 0, 0);
  Cam.NearPlane = 10.0f;
  Cam.FarPlane = 400.0f;
  QFCamera_SetCurrent(nullptr, &Cam);
  tQFLightShadow Shadow;
  Shadow.SetScreenSize(640.0f, 480.0f);
  qfvector Corners[tQFLightShadow::NUM_CORNERS];
  Shadow.CreateViewFrustumPoints(Corners, QFCamera_GetCurrent());
  // Corners 0 to 3 go round the screen in this order, and corner i + 4 is the far partner of
  // corner i. The edge table below relies on the same numbering.
  const float Screen[4][2] = {{0, 0}, {640, 0}, {640, 480}, {0, 480}};
  for (int32_t i = 0; i < 4; ++i) {
    qfvector s;
    QFCamera_WorldToScreen(&Corners[i], &s, nullptr);
    EXPECT_NEAR(s.X, Screen[i][0], 1e-3f) << i;
    EXPECT_NEAR(s.Y, Screen[i][1], 1e-3f) << i;
    // The far corner lies on the same ray, on the far plane.
    qfvector Near, Far;
    QFCamera_WorldToCamera(&Corners[i], &Near);
    QFCamera_WorldToCamera(&Corners[i + 4], &Far);
    // The camera looks along its negative z, so the planes lie at -10 and -400. Their ratio of 40
    // also scales x and y along the ray.
    EXPECT_NEAR(Near.Z, -10.0f, 1e-3f) << i;
    EXPECT_NEAR(Far.Z, -400.0f, 2e-2f) << i;
    EXPECT_NEAR(Far.X, Near.X * 40.0f, 2e-2f) << i;
    EXPECT_NEAR(Far.Y, Near.Y * 40.0f, 2e-2f) << i;
  }
  // The edges follow the face table.
  tQFLightShadow::tEdge Edges[tQFLightShadow::NUM_EDGES];
  Shadow.CreateViewFrustumEdges(Edges, Corners);
  // Edge 4 * f + k joins corner k of face f to the next one, and k = 3 closes the loop: edge 11
  // runs from corner 7 to corner 4. Each of the 12 frustum edges appears twice, once in each
  // direction, because two faces share it.
  const int32_t Faces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7}, {1, 5, 6, 2}, {4, 5, 1, 0}, {3, 2, 6, 7}};
  for (int32_t f = 0; f < 6; ++f)
    for (int32_t k = 0; k < 4; ++k) {
      const tQFLightShadow::tEdge& e = Edges[4 * f + k];
      EXPECT_TRUE(QFVector_IsEqual(&e.A, &Corners[Faces[f][k]])) << f << k;
      EXPECT_TRUE(QFVector_IsEqual(&e.B, &Corners[Faces[f][(k + 1) % 4]])) << f << k;
    }
}

TEST_F(LightShadowFrustum, EdgesAreClippedToTheKeptSideOfThePlanes) {
  tQFLightShadow Shadow;
  // Keep x <= 10 (x − 10 <= 0), and z >= 0 (−z <= 0).
  const qfvector Planes[2] = {qfvector(1, 0, 0, -10), qfvector(0, 0, -1, 0)};
  const tQFLightShadow::tEdge Edges[] = {
      {qfvector(0, 0, 1), qfvector(5, 0, 1)},     // inside: kept
      {qfvector(0, 0, 1), qfvector(20, 0, 1)},    // leaves the first plane: b moves
      {qfvector(30, 4, 2), qfvector(0, 4, 2)},    // enters it: a moves
      {qfvector(15, 0, 1), qfvector(25, 0, 1)},   // outside the first: dropped
      {qfvector(0, 0, 1), qfvector(0, 0, -3)},    // crosses the second
      {qfvector(20, 0, 1), qfvector(0, 0, -1)},   // clipped by both down to one point
  };
  // Every edge yields two points at most, so six edges need room for twelve.
  qfvector Points[2 * 6];
  const int32_t n = Shadow.ClipEdgesToPlanes(Points, Edges, 6, Planes, 2);
  // Points come in pairs in the order of the edges, and the dropped edge leaves no gap. The last
  // edge meets x = 10 halfway, at (10, 0, 0), which already lies on the second plane. It therefore
  // shrinks to two equal points but still counts as a pair.
  const qfvector Want[] = {qfvector(0, 0, 1),  qfvector(5, 0, 1), qfvector(0, 0, 1), qfvector(10, 0, 1),
                           qfvector(10, 4, 2), qfvector(0, 4, 2), qfvector(0, 0, 1), qfvector(0, 0, 0),
                           qfvector(10, 0, 0), qfvector(10, 0, 0)};
  // Five surviving edges give ten points. The assertion stops the test before the loop could read
  // past Want.
  ASSERT_EQ(n, 10);
  for (int32_t i = 0; i < n; ++i) {
    EXPECT_FLOAT_EQ(Points[i].X, Want[i].X) << i;
    EXPECT_FLOAT_EQ(Points[i].Y, Want[i].Y) << i;
    EXPECT_FLOAT_EQ(Points[i].Z, Want[i].Z) << i;
  }
  // The box of no points is inverted; of some, their extremes.
  qfvector Min, Max;
  // Min starts at the largest float and Max at its negative, so any real point replaces both. A
  // caller must handle the empty case, because Max - Min overflows.
  Shadow.CreateAABB(&Min, &Max, Points, 0);
  EXPECT_EQ(Min.X, 3.4028235e38f);
  EXPECT_EQ(Min.Z, 3.4028235e38f);
  EXPECT_EQ(Max.Y, -3.4028235e38f);
  EXPECT_EQ(Min.GetW(), 0.0f);
  EXPECT_EQ(Max.GetW(), 0.0f);
  Shadow.CreateAABB(&Min, &Max, Points, n);
  EXPECT_EQ(Min.X, 0.0f);
  EXPECT_EQ(Max.X, 10.0f);
  EXPECT_EQ(Max.Y, 4.0f);
  EXPECT_EQ(Max.Z, 2.0f);
  EXPECT_EQ(Min.Z, 0.0f);
}
