// The box, the sphere and the portal region as a container's object.
#include <string>
#include <vector>

#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetPool.h"
#include "WorldFixture.h"
#include "XQMem/XQMem.h"

namespace {

// Adds nothing to the fixture; it only gives the box and sphere tests a suite name of their own.
class CullVolume : public WorldTest {};

// A region and its portals, as a 'WPTL' record's data lines.
std::string PortalRecord(const std::string& Name, const qfvector& Min, const qfvector& Max,
                         const std::vector<std::vector<qfvector>>& Portals, int Count = -1) {
  // Writes six decimals, so 32.5 becomes 32.500000, and anything smaller than a millionth is lost.
  auto F = [](float v) { return std::to_string(v); };
  std::string s = "asset WPTL \"" + Name + "\"\n  f32 " + F(Min.X) + " " + F(Min.Y) + " " + F(Min.Z) + " " + F(Max.X) +
                  " " + F(Max.Y) + " " + F(Max.Z) + "\n";
  // A negative Count writes the true number of portals. Any other value is written as it stands,
  // which lets a test announce 1000 portals and supply none.
  s += "  s32 " + std::to_string(Count < 0 ? static_cast<int>(Portals.size()) : Count) + "\n";
  for (const auto& Corners : Portals) {
    s += "  s32 " + std::to_string(Corners.size()) + "\n";
    for (const qfvector& c : Corners) s += "  f32 " + F(c.X) + " " + F(c.Y) + " " + F(c.Z) + "\n";
  }
  return s;
}

class Portal : public WorldTest {
 protected:
  tQFWorldAPI_BBXPortal* Region(const std::string& Name, const qfvector& Min, const qfvector& Max,
                                const std::vector<std::vector<qfvector>>& Portals) {
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. After a failed load the lookup still runs, so callers check the pointer themselves.
    EXPECT_TRUE(LoadPackage("set QFAS\n" + PortalRecord(Name, Min, Max, Portals)));
    return Get<tQFWorldAPI_BBXPortal>(Name.c_str());
  }
  // With the default parent result the region's own box is tested first; QFCULL_ONSCREEN skips
  // that step.
  tQFCullResult Test(tQFWorldAPI_BBXPortal* pRegion, tQFCullResult Parent = QFCULL_UNDEFINED) {
    return pRegion->IsVisible(Parent, &m_Camera);
  }
};

// A square facing the camera at the origin (looking along +y), at distance Y.
std::vector<qfvector> FacingSquare(float Y, float Half) {
  // The order of the corners decides which side is the front. Seen from the origin these run from
  // bottom right to bottom left, top left and top right, and the front is towards the camera; the
  // reverse order faces away.
  return {qfvector(Half, Y, -Half), qfvector(-Half, Y, -Half), qfvector(-Half, Y, Half), qfvector(Half, Y, Half)};
}

}  // namespace

TEST_F(CullVolume, BoxesAndSpheresLoadAndTestWhereTheirContainerPlacesThem) {
  ASSERT_TRUE(LoadPackage("set SAFQ\nasset WBOX \"box\"\n  f32 -1 -1 -1 1 1 1\nasset WSPH \"ball\"\n  f32 0 0 0 2\n"));
  tQFWorldAPI_BoundingBox* pBox = Get<tQFWorldAPI_BoundingBox>("box");
  tQFWorldAPI_BoundingSphere* pBall = Get<tQFWorldAPI_BoundingSphere>("ball");
  ASSERT_NE(pBox, nullptr);
  ASSERT_NE(pBall, nullptr);
  // The cast moves the pointer to the box's tQFWorldProcessAPI part, which need not have the same
  // address as the box itself.
  EXPECT_EQ(pBox->GetProcessAPI(), static_cast<tQFWorldProcessAPI*>(pBox));
  EXPECT_FLOAT_EQ(pBall->m_Sphere.m_Radius, 2.0f);
  // Ahead of the camera, behind it, and across a limit of the view. At 32.5 the box reaches from
  // 31.5 to 33.5 and the sphere, with radius 2, from 30.5 to 34.5, so both are only partly in
  // view.
  struct {
    float m_Y;
    tQFCullResult m_Expected;
  } Cases[] = {{100.0f, QFCULL_ONSCREEN}, {-100.0f, QFCULL_CULLED}, {32.5f, QFCULL_SCISSORED}};
  for (const auto& c : Cases) {
    // New nodes for each case, so no visibility is carried over from the one before; the box and
    // the ball themselves are shared by all three.
    tQFWorldNode_List BoxNode("boxnode"), BallNode("ballnode");
    BoxNode.SetQFWorldProcessAPI(pBox, true);
    BallNode.SetQFWorldProcessAPI(pBall, true);
    for (tQFWorldNode_List* p : {&BoxNode, &BallNode}) {
      // The position must be set before ProcessWorld, since the test is made where the node places
      // the shape.
      p->GetLocator().SetPosition(0.0f, c.m_Y, 0.0f);
      p->ProcessWorld(&m_Camera, false);
      EXPECT_EQ(p->GetVisibility(), c.m_Expected) << p->GetName() << " at " << c.m_Y;
    }
    EXPECT_EQ(pBox->m_Result, c.m_Expected) << "the box keeps its result";
  }
}

TEST_F(CullVolume, ShortBoxAndSphereRecordsFail) {
  // Each record is one number short: five of the box's six and three of the sphere's four. The
  // result of the load is not looked at, only what it leaves in the pool.
  LoadPackage("set QFAS\nasset WBOX \"shortbox\"\n  f32 -1 -1 -1 1 1\nasset WSPH \"shortball\"\n  f32 0 0 0\n");
  for (const char* pName : {"shortbox", "shortball"}) {
    tQFAsset* p = tQFAssetPool::Find(pName, 0, false);
    // Two outcomes pass: the asset is not in the pool at all, or it is there and says that it is
    // not valid.
    if (p) {
      EXPECT_FALSE(p->IsValid()) << pName;
      p->DecRef();
    }
  }
}

TEST_F(Portal, ACameraOnAFaceOfTheRegionIsInsideWhereverItLooks) {
  tQFWorldAPI_BBXPortal* pRegion =
      Region("room", qfvector(-10.0f, -50.0f, -10.0f), qfvector(10.0f, 0.0f, 10.0f), {});
  ASSERT_NE(pRegion, nullptr);
  EXPECT_EQ(Test(pRegion), QFCULL_SCISSORED);
}

TEST_F(Portal, ARegionWithoutPortalsSeenFromOutsideIsCulled) {
  tQFWorldAPI_BBXPortal* pRegion =
      Region("closed", qfvector(-10.0f, 100.0f, -10.0f), qfvector(10.0f, 120.0f, 10.0f), {});
  ASSERT_NE(pRegion, nullptr);
  EXPECT_EQ(pRegion->m_NumPortals, 0);
  // The box is straight ahead at y = 100 to 120, but from outside a region is seen only through
  // its openings, and this one has none.
  EXPECT_EQ(Test(pRegion), QFCULL_CULLED);
}

TEST_F(Portal, ACameraOnAPortalsPlaneFacesIt) {
  // A horizontal opening in the plane z = 0, its front side below.
  tQFWorldAPI_BBXPortal* pRegion =
      Region("floor", qfvector(-10.0f, 100.0f, -10.0f), qfvector(10.0f, 120.0f, 10.0f),
             {{qfvector(-10.0f, 100.0f, 0.0f), qfvector(10.0f, 100.0f, 0.0f), qfvector(10.0f, 120.0f, 0.0f),
               qfvector(-10.0f, 120.0f, 0.0f)}});
  ASSERT_NE(pRegion, nullptr);
  // The camera is at z = 0, a distance of exactly 0 from the opening's plane, and that counts as
  // being on the front side.
  EXPECT_EQ(Test(pRegion), QFCULL_ONSCREEN);
  EXPECT_EQ(pRegion->m_pPortals[0].m_Visible, 1u);
  // Moves the camera up by 1 and keeps it looking along +y, so the only change that matters is the
  // side of the plane it is on.
  PlaceCamera(qfvector(0.0f, 0.0f, 1.0f), qfvector(0.0f, 1.0f, 1.0f));
  EXPECT_EQ(Test(pRegion), QFCULL_CULLED) << "just above the plane, behind the opening";
  // The flag is written anew by each test; the 1 from the first does not stay.
  EXPECT_EQ(pRegion->m_pPortals[0].m_Visible, 0u);
}

TEST_F(Portal, AnOpeningWiderThanTheViewIsFoundByClipping) {
  tQFWorldAPI_BBXPortal* pRegion = Region("hall", qfvector(-1000.0f, 200.0f, -1000.0f),
                                          qfvector(1000.0f, 300.0f, 1000.0f), {FacingSquare(200.0f, 1000.0f)});
  ASSERT_NE(pRegion, nullptr);
  EXPECT_EQ(Test(pRegion), QFCULL_SCISSORED);
  // Turned away, the same opening does not face the camera.
  tQFWorldAPI_BBXPortal* pBack =
      Region("back", qfvector(-1000.0f, 200.0f, -1000.0f), qfvector(1000.0f, 300.0f, 1000.0f),
             {{qfvector(-1000.0f, 200.0f, -1000.0f), qfvector(1000.0f, 200.0f, -1000.0f),
               qfvector(1000.0f, 200.0f, 1000.0f), qfvector(-1000.0f, 200.0f, 1000.0f)}});
  EXPECT_EQ(Test(pBack), QFCULL_CULLED);
}

TEST_F(Portal, AnOpeningBeforeTheNearPlaneIsVisible) {
  tQFWorldAPI_BBXPortal* pRegion =
      Region("close", qfvector(-2.0f, 10.0f, -2.0f), qfvector(2.0f, 50.0f, 2.0f), {FacingSquare(10.0f, 2.0f)});
  ASSERT_NE(pRegion, nullptr);
  EXPECT_EQ(Test(pRegion), QFCULL_SCISSORED);
}

TEST_F(Portal, UnderAnOnscreenParentTheBoxIsNotTested) {
  // The region's box crosses the view (scissored); its opening is in view.
  tQFWorldAPI_BBXPortal* pRegion = Region("wide", qfvector(-1000.0f, 100.0f, -10.0f),
                                          qfvector(1000.0f, 120.0f, 10.0f), {FacingSquare(100.0f, 5.0f)});
  ASSERT_NE(pRegion, nullptr);
  EXPECT_EQ(Test(pRegion), QFCULL_SCISSORED);
  // The same region and camera give another answer: the box that made the first one scissored is
  // left out, and the small opening lies fully in view.
  EXPECT_EQ(Test(pRegion, QFCULL_ONSCREEN), QFCULL_ONSCREEN);
}

TEST_F(Portal, APlacementWithAUnitDiagonalAndNoTranslationIsTheIdentity) {
  tQFWorldAPI_BBXPortal* pRegion = Region("sheared", qfvector(-1.0f, -1.0f, -1.0f), qfvector(1.0f, 1.0f, 1.0f), {});
  ASSERT_NE(pRegion, nullptr);
  pRegion->m_Matrix = *QFMatrix_GetUnity();
  // The inverse of this shear would take the point (0, 0.5, 0) to X = 0 - 100 * 0.5 = -50, far
  // outside the box. CameraInBox answering true therefore shows that the matrix was taken as the
  // identity.
  pRegion->m_Matrix.m44[0][1] = 100.0f;  // a shear the shortcut does not look at
  qfvector Local;
  EXPECT_TRUE(pRegion->CameraInBox(qfvector(0.0f, 0.5f, 0.0f), Local));
  EXPECT_EQ(Local.Y, 0.5f);
  // The translation is in the last column. Now the inverse gives Y = 0.5 - 10 = -9.5, outside the
  // box's -1 to 1.
  pRegion->m_Matrix.m44[1][3] = 10.0f;  // with a translation the inverse is used
  EXPECT_FALSE(pRegion->CameraInBox(qfvector(0.0f, 0.5f, 0.0f), Local));
}

TEST_F(Portal, LargerRegionsRebuildTheSharedBuffersAndSmallerOnesLeaveThem) {
  Region("one", qfvector(0, 0, 0), qfvector(1, 1, 1), {FacingSquare(10.0f, 1.0f)});
  // The limits are static and shared by all regions, so the exact values need them to start out
  // empty, whichever tests ran before.
  EXPECT_EQ(tQFWorldAPI_BBXPortal::m_MaxNumPortals, 1);
  EXPECT_EQ(tQFWorldAPI_BBXPortal::m_MaxPortalSize, 4);
  qfvector** pFirst = tQFWorldAPI_BBXPortal::m_WorldSpaceVerts;
  ASSERT_NE(pFirst, nullptr);
  std::vector<qfvector> Pentagon = FacingSquare(10.0f, 1.0f);
  Pentagon.push_back(qfvector(1.5f, 10.0f, 0.0f));
  // Raises both limits at once: two portals, the larger with five corners. Each limit is a maximum
  // of its own.
  Region("two", qfvector(0, 0, 0), qfvector(1, 1, 1), {Pentagon, FacingSquare(20.0f, 1.0f)});
  EXPECT_EQ(tQFWorldAPI_BBXPortal::m_MaxNumPortals, 2);
  EXPECT_EQ(tQFWorldAPI_BBXPortal::m_MaxPortalSize, 5);
  qfvector** pSecond = tQFWorldAPI_BBXPortal::m_WorldSpaceVerts;
  qfvector* pWork = tQFWorldAPI_BBXPortal::m_ClipNGonWorkArea;
  // Eleven vectors are twice the five corners plus one. The claim may be larger than asked for, so
  // this is a lower bound.
  EXPECT_GE(tXQMem::GetSize(pWork), static_cast<int32_t>(11 * sizeof(qfvector)));
  Region("small", qfvector(0, 0, 0), qfvector(1, 1, 1), {FacingSquare(10.0f, 1.0f)});
  // Unchanged addresses show that the buffers were not claimed again, and the limit below is not
  // lowered to the small region's single portal.
  EXPECT_EQ(tQFWorldAPI_BBXPortal::m_WorldSpaceVerts, pSecond);
  EXPECT_EQ(tQFWorldAPI_BBXPortal::m_ClipNGonWorkArea, pWork);
  EXPECT_EQ(tQFWorldAPI_BBXPortal::m_MaxNumPortals, 2);
}

TEST_F(Portal, APortalOfTwoCornersIsLeftOutAndCountsThatDoNotFitFail) {
  tQFWorldAPI_BBXPortal* pRegion =
      Region("thin", qfvector(-10.0f, 100.0f, -10.0f), qfvector(10.0f, 120.0f, 10.0f),
             {{qfvector(0, 100, 0), qfvector(1, 100, 0)}, FacingSquare(100.0f, 5.0f)});
  ASSERT_NE(pRegion, nullptr);
  EXPECT_TRUE(Asserted("Portal <thin>: portal 0 has 2 corners and is left out"));
  // The count covers only the portals kept, so the record's portal 1 is now m_pPortals[0].
  EXPECT_EQ(pRegion->m_NumPortals, 1);
  EXPECT_EQ(Test(pRegion), QFCULL_ONSCREEN);

  LoadPackage("set QFAS\n" + PortalRecord("toomany", qfvector(0, 0, 0), qfvector(1, 1, 1), {}, 1000));
  EXPECT_TRUE(Asserted("Portal <toomany>: 1000 portals do not fit its record"));
  // Announces 100 corners but gives the numbers for only one.
  LoadPackage("set QFAS\nasset WPTL \"bigportal\"\n  f32 0 0 0 1 1 1\n  s32 1\n  s32 100\n  f32 0 0 0\n");
  EXPECT_TRUE(Asserted("Portal <bigportal>: portal 0's 100 corners do not fit its record"));
  // The 4 comes from the square in "thin"; the 100 of the failed record must not get into the
  // shared limit.
  EXPECT_EQ(tQFWorldAPI_BBXPortal::m_MaxPortalSize, 4) << "a failed load leaves the shared buffers";
}

TEST_F(Portal, CollinearCornersNeverFaceTheCamera) {
  tQFWorldAPI_BBXPortal* pRegion =
      Region("line", qfvector(-10.0f, 100.0f, -10.0f), qfvector(10.0f, 120.0f, 10.0f),
             {{qfvector(0, 110, 0), qfvector(1, 110, 0), qfvector(2, 110, 0), qfvector(2, 110, 0)}});
  ASSERT_NE(pRegion, nullptr);
  EXPECT_EQ(Test(pRegion), QFCULL_CULLED);
}

TEST_F(Portal, AClipThatWouldOverflowTheBuffersCountsAsVisible) {
  // A zigzag in the plane y = 10 (between the eye and the near plane): its
  // corners alternate inside and outside the left plane, and every corner is
  // above or below the view, so only clipping can find it.
  std::vector<qfvector> Zigzag;
  // Even corners are at x = 0 and odd ones at x = -1000, with z rising from -10 to 9. All 20 edges
  // cross the left plane, the one from the last corner to the first included, so clipping there
  // keeps 10 corners and adds 20 crossings: 30 where the portal had 20.
  for (int i = 0; i < 20; ++i)
    Zigzag.push_back(qfvector(i % 2 ? -1000.0f : 0.0f, 10.0f, -10.0f + static_cast<float>(i)));
  tQFWorldAPI_BBXPortal* pRegion =
      Region("zigzag", qfvector(-1000.0f, 5.0f, -10.0f), qfvector(0.0f, 50.0f, 10.0f), {Zigzag});
  ASSERT_NE(pRegion, nullptr);
  // The overflow depends on buffers sized for exactly 20 corners; a larger limit would leave room
  // and test something else.
  ASSERT_EQ(tQFWorldAPI_BBXPortal::m_MaxPortalSize, 20);
  // The first three corners alone turn the front to the camera. A portal facing away would be
  // culled before any clipping.
  EXPECT_EQ(pRegion->m_pPortals[0].m_Plane.Normal.Y, -1.0f);
  EXPECT_EQ(Test(pRegion), QFCULL_SCISSORED);
}

TEST_F(Portal, ReleasedRegionsLeaveNoClaims) {
  const std::string Path = MemoryPath(TestPackage(
      "set QFAS\n" + PortalRecord("gone", qfvector(0, 0, 0), qfvector(1, 1, 1),
                                  {FacingSquare(10.0f, 1.0f), FacingSquare(5.0f, 1.0f)})));
  // The ASSERTs inside leave only the lambda, not the test.
  auto LoadAndRelease = [&]() {
    tQFAssetBlock Block;
    ASSERT_TRUE(tQFAssetPool::Load(Path.c_str(), &Block, true));
    ASSERT_NE(Get<tQFWorldAPI_BBXPortal>("gone"), nullptr);
    Block.Release();
    EXPECT_EQ(tQFAssetPool::Find("gone", tQFWorldAPI_BBXPortal::TypeID, false), nullptr);
  };
  // The first load grows the shared buffers, which stay for the run.
  LoadAndRelease();
  // Measured after the first round, so the second has to give back all it claims.
  const int32_t Used = tXQMem::UsedMem(XQMEM_NORMAL, true);
  LoadAndRelease();
  EXPECT_EQ(tXQMem::UsedMem(XQMEM_NORMAL, true), Used);
}
