// View-frustum culling against the planes of the current camera.
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "QFCamera/QFCamera.h"
#include "QFCull/QFCull.h"
#include "QFMaths/QFTrig.h"
#include "Support/AssertRecorder.h"
#include "Support/TestScreen.h"
#include "Support/TestSettings.h"

namespace {

class Cull : public ::testing::Test {
 protected:
  Cull() : m_Screen(GXEurgb60Hz480IntDf) {
    QFTrig_Initialise();  // the rotations below are made from the tables
    TestSettings_SetWideScreen(false);
    QFCamera_Initialise(&m_Camera);
    QFCamera_SetCurrent(nullptr, &m_Camera);
  }

  static tQFCullBox Box(float x0, float y0, float z0, float x1, float y1, float z1) {
    tQFCullBox b;
    b.m_Min = qfvector(x0, y0, z0);
    b.m_Max = qfvector(x1, y1, z1);
    return b;
  }
  static tQFCullSphere Sphere(float x, float y, float z, float r) {
    tQFCullSphere s;
    s.m_Centre = qfvector(x, y, z);
    s.m_Radius = r;
    return s;
  }
  static float Distance(int Plane, const qfvector& p) {
    const qfvector& n = QFCull_GetScreenPlanes()->Normal[Plane];
    return n.Dot(p) + n.pad;
  }

  ScopedTestScreen m_Screen;
  AssertRecorder m_Asserts;
  qfcamera m_Camera;
};

TEST_F(Cull, TheDefaultCamerasFrustumHasItsPlanesInOrder) {
  const qfcullplanes& p = *QFCull_GetScreenPlanes();
  // Near (4) faces back along the view at the near distance, far (5) ahead.
  EXPECT_EQ(p.Normal[4].Y, -1.0f);
  EXPECT_FLOAT_EQ(p.Normal[4].pad, 32.0f);
  EXPECT_EQ(p.Normal[5].Y, 1.0f);
  EXPECT_FLOAT_EQ(p.Normal[5].pad, -80000.0f);
  // Left, right, top, bottom face their own sides.
  EXPECT_LT(p.Normal[0].X, 0.0f);
  EXPECT_GT(p.Normal[1].X, 0.0f);
  EXPECT_GT(p.Normal[2].Z, 0.0f);
  EXPECT_LT(p.Normal[3].Z, 0.0f);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(p.Normal[i].Length(), 1.0f, 1e-6f) << i;
    EXPECT_NEAR(p.Normal[i].pad, 0.0f, 1e-4f) << i;  // through the eye at the origin
  }
  // The corner index numbers x by bit 4 and z by bit 1: the far plane's
  // normal (0, 1, 0) gives not 2 = 5, the near plane's not 0 = 7.
  EXPECT_EQ(p.NVertex[5], 5);
  EXPECT_EQ(p.NVertex[4], 7);
  EXPECT_EQ(p.NVertex[1], 3);  // the right plane's normal: +x, −y
}

TEST_F(Cull, BoxesAgainstTheDefaultCamera) {
  struct {
    const char* m_pName;
    tQFCullBox m_Box;
    tQFCullResult m_Result;
  } Cases[] = {
      {"ahead", Box(-1, 99, -1, 1, 101, 1), QFCULL_ONSCREEN},
      {"behind", Box(-1, -101, -1, 1, -99, 1), QFCULL_CULLED},
      {"corners on or outside the near plane", Box(-1, 0, -1, 1, 32, 1), QFCULL_CULLED},
      {"straddling the near plane", Box(-1, 0, -1, 1, 33, 1), QFCULL_SCISSORED},
      {"straddling the far plane", Box(-1, 79990, -1, 1, 80010, 1), QFCULL_SCISSORED},
      {"beyond the far plane", Box(-1, 80001, -1, 1, 80010, 1), QFCULL_CULLED},
      {"left of the view", Box(-500, 99, -1, -450, 101, 1), QFCULL_CULLED},
      {"across the left edge", Box(-60, 99, -1, -50, 101, 1), QFCULL_SCISSORED},
      {"around the whole view", Box(-1e5f, 1, -1e5f, 1e5f, 1e5f, 1e5f), QFCULL_SCISSORED},
  };
  for (const auto& c : Cases) {
    EXPECT_EQ(QFCull_BoxInFrustum(QFMatrix_GetUnity(), &c.m_Box, 0), c.m_Result) << c.m_pName;
    // The guard flag changes nothing (no guard band is built), nor does a
    // copy of the identity in place of the shared one.
    const msmatrix Identity = *QFMatrix_GetUnity();
    EXPECT_EQ(QFCull_BoxInFrustum(&Identity, &c.m_Box, 1), c.m_Result) << c.m_pName;
  }
  // A box placed by its matrix: moved to y = −100 it is culled.
  const tQFCullBox Ahead = Box(-1, 99, -1, 1, 101, 1);
  msmatrix Back;
  QFMatrix_CreateIT(&Back, 0.0f, -200.0f, 0.0f);
  EXPECT_EQ(QFCull_BoxInFrustum(&Back, &Ahead, 0), QFCULL_CULLED);
  // Turned half round about z, a box behind comes in front.
  msmatrix Turn;
  QFMatrix_CreateIR(&Turn, 0, 0, 2048);
  const tQFCullBox Behind = Box(-1, -101, -1, 1, -99, 1);
  EXPECT_EQ(QFCull_BoxInFrustum(&Turn, &Behind, 0), QFCULL_ONSCREEN);
}

TEST_F(Cull, CornerBoxesMatchTheirAxisAlignedBoxes) {
  std::mt19937 Random(7);
  std::uniform_real_distribution<float> Coord(-300.0f, 600.0f);
  std::uniform_int_distribution<int32_t> Angle(0, 4095);
  for (int Round = 0; Round < 200; ++Round) {
    float x0 = Coord(Random), x1 = Coord(Random), y0 = Coord(Random), y1 = Coord(Random);
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    const tQFCullBox b = Box(x0, y0, -20, x1, y1, 20);
    msmatrix M;
    QFMatrix_CreateIRT(&M, Angle(Random), Angle(Random), Angle(Random), Coord(Random), Coord(Random), 0.0f);
    tQFCullBoxNAA Corners;
    b.GetRotatedCullBox(QFMatrix_GetUnity(), Corners.m_Vertex);
    EXPECT_EQ(QFCull_NAABoxInFrustum(&M, &Corners, 0), QFCull_BoxInFrustum(&M, &b, 0)) << Round;
    // Corners already in the world are used as they are under the shared identity.
    tQFCullBoxNAA World;
    b.GetRotatedCullBox(&M, World.m_Vertex);
    EXPECT_EQ(QFCull_NAABoxInFrustum(QFMatrix_GetUnity(), &World, 0), QFCull_BoxInFrustum(&M, &b, 0)) << Round;
  }
}

TEST_F(Cull, SpheresAgainstTheDefaultCamera) {
  const tQFCullSphere Ahead = Sphere(0, 100, 0, 1);
  EXPECT_EQ(QFCull_SphereInFrustum(QFMatrix_GetUnity(), &Ahead, 0), QFCULL_ONSCREEN);
  // A centre exactly r outside the far plane is not culled by it.
  const tQFCullSphere Touching = Sphere(0, 80010, 0, 10);
  EXPECT_EQ(QFCull_SphereInFrustum(QFMatrix_GetUnity(), &Touching, 0), QFCULL_SCISSORED);
  const tQFCullSphere Beyond = Sphere(0, 80010.1f, 0, 10);
  EXPECT_EQ(QFCull_SphereInFrustum(QFMatrix_GetUnity(), &Beyond, 0), QFCULL_CULLED);

  // Under a scaling matrix a radius below 10,000 shrinks with the scale, a
  // radius of 20,000 does not.  Both centres land 19,999 behind the near
  // plane.
  msmatrix Half;
  QFMatrix_CreateIS(&Half, 0.5f, 0.5f, 0.5f);
  const float y = 2.0f * (32.0f - 19999.0f);
  const tQFCullSphere Large = Sphere(0, y, 0, 20000);
  EXPECT_EQ(QFCull_SphereInFrustum(&Half, &Large, 0), QFCULL_SCISSORED);
  const tQFCullSphere Small = Sphere(0, 2.0f * (32.0f - 4000.0f), 0, 9000);
  EXPECT_EQ(QFCull_SphereInFrustum(QFMatrix_GetUnity(), &Small, 0), QFCULL_SCISSORED);
  // 9,000 scaled by a half is 4,500: the centre, 4,000 behind, is still reached...
  EXPECT_EQ(QFCull_SphereInFrustum(&Half, &Small, 0), QFCULL_SCISSORED);
  // ...but not from 5,000 behind.
  const tQFCullSphere Farther = Sphere(0, 2.0f * (32.0f - 5000.0f), 0, 9000);
  EXPECT_EQ(QFCull_SphereInFrustum(&Half, &Farther, 0), QFCULL_CULLED);
  // A copy of the identity carries the radius through unchanged.
  const msmatrix Identity = *QFMatrix_GetUnity();
  const tQFCullSphere Reached = Sphere(0, 32.0f - 8999.0f, 0, 9000);
  EXPECT_EQ(QFCull_SphereInFrustum(&Identity, &Reached, 0), QFCULL_SCISSORED);
}

// A point is inside all six planes exactly when it projects into the screen
// rectangle, in front of the camera and between the near and far planes.
TEST_F(Cull, ThePlanesAgreeWithTheProjection) {
  struct {
    qfvector m_Location, m_Target;
  } Cameras[] = {
      {qfvector(0, 0, 0), qfvector(0, 1, 0)},
      {qfvector(500, -300, 200), qfvector(-100, 400, -50)},
  };
  std::mt19937 Random(11);
  for (const auto& Setting : Cameras) {
    m_Camera.Location = Setting.m_Location;
    m_Camera.Target = Setting.m_Target;
    m_Camera.FarPlane = 2000.0f;
    QFCamera_SetCurrent(nullptr, &m_Camera);
    std::uniform_real_distribution<float> Coord(-2500.0f, 2500.0f);
    int Tested = 0, Inside = 0;
    for (int i = 0; i < 20000; ++i) {
      const qfvector p = Setting.m_Location + qfvector(Coord(Random), Coord(Random), Coord(Random));
      const float Scale = (p - Setting.m_Location).Length() + 1.0f;
      bool bNearAPlane = false, bInPlanes = true;
      for (int Plane = 0; Plane < 6; ++Plane) {
        const float d = Distance(Plane, p);
        if (std::fabs(d) < 0.001f * Scale) bNearAPlane = true;
        if (!(d < 0.0f)) bInPlanes = false;
      }
      if (bNearAPlane) continue;
      qfvector InCamera, s;
      QFCamera_WorldToCamera(&p, &InCamera);
      QFCamera_CameraToScreen(&InCamera, &s, nullptr);
      const float Depth = -InCamera.Z;
      const bool bOnScreen = Depth >= 32.0f && Depth <= 2000.0f && s.X >= 0.0f && s.X <= 640.0f && s.Y >= 0.0f &&
                             s.Y <= 480.0f;
      EXPECT_EQ(bInPlanes, bOnScreen) << p.X << " " << p.Y << " " << p.Z;
      ++Tested;
      Inside += bInPlanes;
    }
    EXPECT_GT(Tested, 15000);
    EXPECT_GT(Inside, 100);
  }
}

TEST_F(Cull, RotatedCullBoxesAndTheLargestExtent) {
  const tQFCullBox b = Box(1, 2, 3, 4, 10, 5);
  EXPECT_EQ(b.GetMaxBound(), 8.0f);
  const tQFCullBox Copy(b);
  EXPECT_EQ(Copy.m_Max.Y, 10.0f);
  msmatrix Move;
  QFMatrix_CreateIT(&Move, 100.0f, 0.0f, 0.0f);
  qfvector Corners[8];
  b.GetRotatedCullBox(&Move, Corners);
  // Bit 1 takes the maximum along x, bit 2 along y, bit 4 along z.
  EXPECT_EQ(Corners[0].X, 101.0f);
  EXPECT_EQ(Corners[1].X, 104.0f);
  EXPECT_EQ(Corners[2].Y, 10.0f);
  EXPECT_EQ(Corners[4].Z, 5.0f);
  EXPECT_EQ(Corners[7].X, 104.0f);
  EXPECT_EQ(Corners[7].Y, 10.0f);
  EXPECT_EQ(Corners[7].Z, 5.0f);

  qfvector Untouched[8];
  for (qfvector& v : Untouched) v = qfvector(-7.0f, -7.0f, -7.0f);
  b.GetRotatedCullBox(nullptr, Untouched);
  EXPECT_EQ(Untouched[0].X, -7.0f);
  b.GetRotatedCullBox(&Move, nullptr);
  b.GetRotatedCullBox(reinterpret_cast<const msmatrix*>(~uintptr_t(0)), Untouched);
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_TRUE(m_Asserts.Contains("Invalid Pointer 'pWorldMatrix' = 0x00000000"));
    EXPECT_TRUE(m_Asserts.Contains("Invalid Pointer 'pVertices' = 0x00000000"));
    EXPECT_TRUE(m_Asserts.Contains("Invalid Pointer 'pWorldMatrix' = 0xFFFFFFFF"));
  }
}

TEST_F(Cull, PlanesBuiltFromARequest) {
  qfcullplanes Planes;
  frustuminfo Info;
  const qfcamera& c = *QFCamera_GetCurrent();
  Info.TopLeft = c.TopVector;
  Info.TopRight = c.TopVector + c.RightVector * 640.0f;
  Info.BotLeft = c.TopVector + c.DownVector * 480.0f;
  Info.BotRight = Info.BotLeft + c.RightVector * 640.0f;
  Info.pCullPlanes = &Planes;
  Info.pCamera = &c;
  Info.pVert = nullptr;
  Info.GuardPlanes = 0;
  QFCull_CreateFrustum(&Info);
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(Planes.Normal[i].X, QFCull_GetScreenPlanes()->Normal[i].X) << i;
    EXPECT_FLOAT_EQ(Planes.Normal[i].pad, QFCull_GetScreenPlanes()->Normal[i].pad) << i;
    EXPECT_EQ(Planes.NVertex[i], QFCull_GetScreenPlanes()->NVertex[i]) << i;
  }
}

}  // namespace
