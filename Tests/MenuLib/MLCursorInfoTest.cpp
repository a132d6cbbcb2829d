// The pointer ray of a menu user: meeting the screen plane, offsets,
// moving into a control's space and back, and the ray through the menu
// camera.
#include <gtest/gtest.h>

#include "MenuLib/MLCursorInfo.h"
#include "MenuLibTestSupport.h"
#include "QFCamera/QFCamera.h"
#include "QFMaths/QFMatrix.h"

namespace {

// Builds a cursor from two points and stores as its position the place where the line through them
// meets the plane Z = 0. A ray along the plane leaves the position as it was.
tMLCursorInfo Ray(qfvector Start, qfvector End) {
  tMLCursorInfo Cursor;
  Cursor.m_vStart = Start;
  Cursor.m_vEnd = End;
  Cursor.m_pOriginalCursor = &Cursor;
  Cursor.IntersectCursorLine(Cursor.m_fPosX, Cursor.m_fPosY);
  return Cursor;
}

TEST(MLCursorInfo, ARayMeetsThePlaneUnlessItRunsAlongIt) {
  const tMLCursorInfo Cursor = Ray(qfvector(0.0f, 0.0f, -10.0f), qfvector(10.0f, 20.0f, 10.0f));
  float X = 0.0f, Y = 0.0f;
  // Z runs from -10 to 10 and reaches 0 halfway, so X is half of 10 and Y half of 20.
  ASSERT_TRUE(Cursor.IntersectCursorLine(X, Y));
  EXPECT_FLOAT_EQ(X, 5.0f);
  EXPECT_FLOAT_EQ(Y, 10.0f);
  qfvector Dir;
  Cursor.GetDirection(&Dir);
  EXPECT_FLOAT_EQ(Dir.X, 10.0f);
  EXPECT_FLOAT_EQ(Dir.Y, 20.0f);
  EXPECT_FLOAT_EQ(Dir.Z, 20.0f);
  EXPECT_EQ(Cursor.GetStart()->Z, -10.0f);

  // A depth difference as small as 0.0009, in either direction, counts as running along the plane;
  // dividing by it would throw the position far away.
  for (float dZ : {0.0f, 0.0009f, -0.0009f}) {
    const tMLCursorInfo Flat = Ray(qfvector(1.0f, 2.0f, 3.0f), qfvector(50.0f, 60.0f, 3.0f + dZ));
    // These marks show that a failed call leaves both outputs alone.
    X = 77.0f;
    Y = 88.0f;
    EXPECT_FALSE(Flat.IntersectCursorLine(X, Y)) << dZ;
    EXPECT_EQ(X, 77.0f);
    EXPECT_EQ(Y, 88.0f);
  }
}

TEST(MLCursorInfo, TransformingTakesTheOffsetBackAndResetRestoresTheOriginal) {
  tMLCursorInfo Original = Ray(qfvector(0.0f, 0.0f, -10.0f), qfvector(10.0f, 20.0f, 10.0f));
  // The offset moves the position and the ray together: 5 + 3 = 8, 10 + 4 = 14, and the end's X
  // from 10 to 13.
  Original.AddOffset(3.0f, 4.0f);
  EXPECT_FLOAT_EQ(Original.GetX(), 8.0f);
  EXPECT_FLOAT_EQ(Original.GetY(), 14.0f);
  EXPECT_FLOAT_EQ(Original.m_vEnd.X, 13.0f);
  msmatrix Identity;
  QFMatrix_Copy(&Identity, QFMatrix_GetUnity());
  // With an identity matrix, the only change left to see is the offset being taken back.
  ASSERT_TRUE(Original.TransformCursor(&Identity));
  EXPECT_FLOAT_EQ(Original.GetX(), 5.0f);
  EXPECT_FLOAT_EQ(Original.GetY(), 10.0f);
  EXPECT_EQ(Original.m_OffsetX, 0.0f);
  EXPECT_EQ(Original.m_OffsetY, 0.0f);

  // A control's copy moved into its space and back.
  tMLCursorInfo Local = Original;
  msmatrix Move;
  QFMatrix_CreateIT(&Move, 100.0f, 0.0f, 0.0f);
  ASSERT_TRUE(Local.TransformCursor(&Move));
  // The ray goes through the inverse of the control's matrix: a control moved by 100 sees the
  // pointer at 5 - 100 = -95.
  EXPECT_FLOAT_EQ(Local.GetX(), -95.0f);
  EXPECT_FLOAT_EQ(Local.GetY(), 10.0f);
  Local.ResetCursor();
  EXPECT_FLOAT_EQ(Local.GetX(), 5.0f);
  EXPECT_FLOAT_EQ(Local.GetY(), 10.0f);

  // A control scaled to nothing has no inverse: nothing moves, nothing is hit.
  tMLCursorInfo Flat = Original;
  msmatrix Zero;
  QFMatrix_CreateIS(&Zero, 0.0f, 0.0f, 0.0f);
  EXPECT_FALSE(Flat.TransformCursor(&Zero));
  // The failure has to come before either end is written, or the cursor would be left half moved.
  EXPECT_EQ(Flat.m_vStart.Z, -10.0f);
  EXPECT_EQ(Flat.m_vEnd.X, 10.0f);
  EXPECT_FLOAT_EQ(Flat.GetX(), 5.0f);

  // A parallel ray keeps its position.
  tMLCursorInfo Along = Ray(qfvector(0.0f, 0.0f, 0.0f), qfvector(1.0f, 0.0f, 0.0f));
  // Set by hand, since a parallel ray has no meeting point of its own to keep.
  Along.m_fPosX = 42.0f;
  EXPECT_FALSE(Along.TransformCursor(&Identity));
  EXPECT_EQ(Along.GetX(), 42.0f);
}

class MLCursorInfoCamera : public MenuLibFixture {
 protected:
  MenuLibDrawing m_Drawing;
};

TEST_F(MLCursorInfoCamera, TheScreenCentreMeetsThePlaneAtTheOrigin) {
  tMLCursorInfo Cursor;
  // Without an input there is no ray to build, and the call says so.
  EXPECT_FALSE(Cursor.InitCursor(nullptr));
  // The menu camera as the library sets it up (other suites move it).
  qfcamera* pCamera = m_pLib->GetCamera();
  // The library's camera is shared, so the test puts it back when it is done.
  const qfcamera Saved = *pCamera;
  QFCamera_Initialise(pCamera);
  pCamera->Location = qfvector(0.0f, 0.0f, -1150.0f);
  pCamera->Target = qfvector(0.0f, 0.0f, 0.0f);
  pCamera->Up = qfvector(0.0f, -1.0f, 0.0f);
  // The matrices follow from the three vectors above and must be made again after they change.
  QFCamera_UpdateMatrices(pCamera);
  tRecordingCursor& rInput = MenuLibTest_Cursor();
  rInput.SetBounds(0.0f, 640.0f, 0.0f, 480.0f);
  // The middle of the 640 by 480 bounds.
  rInput.SetPosition(320.0f, 240.0f);
  // An old offset that InitCursor has to clear.
  Cursor.m_OffsetX = 9.0f;
  ASSERT_TRUE(Cursor.InitCursor(&rInput));
  EXPECT_EQ(Cursor.m_pOriginalCursor, &Cursor);
  EXPECT_EQ(Cursor.m_OffsetX, 0.0f);
  EXPECT_NEAR(Cursor.GetX(), 0.0f, 0.5f);
  EXPECT_NEAR(Cursor.GetY(), 0.0f, 0.5f);
  EXPECT_LT(Cursor.GetStart()->Z, 0.0f) << "from the camera in front of the screen";
  *pCamera = Saved;
}

}  // namespace
