// The light asset: records of every version, range and intensity, the
// frame's light table, the choice of lights for a sphere, the hardware
// lights and the preview.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QF3D/WIILightManager.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetPool.h"
#include "QFCamera/QFCamera.h"
#include "QFLight/QFLight.h"
#include "QFLight/WIILight.h"
#include "QFMaths/QFTrig.h"
#include "Support/TestPackages.h"
#include "Support/TestScreen.h"
#include "Support/TestSettings.h"

namespace {

// Sets up a screen, the trigonometry tables, a current camera and an empty light table for each
// test. The table is static and holds plain pointers to lights, so it has to be cleared between
// tests.
class LightFixture : public PackageTest {
 protected:
  LightFixture() : m_Screen(GXEurgb60Hz480IntDf) {}
  void SetUp() override {
    PackageTest::SetUp();
    QFTrig_Initialise();
    TestSettings_SetWideScreen(false);
    QFCamera_Initialise(&m_Camera);  // at the origin looking along +y
    QFCamera_SetCurrent(nullptr, &m_Camera);
    tQFLight::ClearLights();
  }
  void TearDown() override {
    // The table goes first, because it may still point at lights that releasing the block takes
    // away.
    tQFLight::ClearLights();
    m_Block.Release();
    PackageTest::TearDown();
  }
  bool Load(const std::string& Description) {
    return tQFAssetPool::Load(MemoryPath(TestPackage(Description)).c_str(), &m_Block, true);
  }
  tQFLight* Get(const char* pName) {
    tQFLight* p = tQFLight::Find(pName);
    // The reference from Find is dropped at once, so the caller gets a borrowed pointer. It is
    // good only as long as something else, normally m_Block, keeps the asset loaded.
    if (p) p->DecRef();
    return p;
  }
  // The data lines of a record after its placement.
  static std::string Tail(const std::string& Extra, float CutOff = 1.0f, int Type = 1) {
    // The first line holds three colours of three values each, without alpha, and then the
    // constant, linear and quadratic attenuation. Diffuse green is thus the fifth value, 0.5. The
    // cut-off is in radians, and Extra carries the fields that only later versions have.
    return "  f32 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1 0.5 0.25\n  f32 " + std::to_string(CutOff) +
           " 2\n  s32 " + std::to_string(Type) + "\n" + Extra;
  }

  ScopedTestScreen m_Screen;
  qfcamera m_Camera;
  tQFAssetBlock m_Block;
};

class LightAsset : public LightFixture {};
class LightSelect : public LightFixture {
 protected:
  // A light of that type at a position, owned by the test.
  tQFLight* Make(tQFLight::tLightType Type, const qfvector& Position, float Linear = 0.0f) {
    // The vector may move its unique_ptrs as it grows, but the lights stay where they are, so
    // pointers returned earlier remain valid. The lights outlive TearDown, which empties the table
    // that points at them.
    m_Lights.emplace_back(new tQFLight("l"));
    tQFLight* p = m_Lights.back().get();
    p->SetType(Type);
    p->SetPosition(Position);
    p->SetLinearAttenuation(Linear);
    return p;
  }
  static tQFCullSphere Sphere(float X, float Y, float Z, float R) {
    tQFCullSphere s;
    s.m_Centre = qfvector(X, Y, Z);
    s.m_Radius = R;
    return s;
  }
  std::vector<std::unique_ptr<tQFLight>> m_Lights;
};

std::vector<std::string> Preview(const tQFLight& rLight) {
  std::vector<std::string> Lines;
  // The callback has no captures and so can be passed as a plain function pointer. The vector that
  // collects the lines travels through the user pointer.
  rLight.PreviewLines(
      [](const char* pLine, float, void* pUser) { static_cast<std::vector<std::string>*>(pUser)->push_back(pLine); },
      &Lines);
  return Lines;
}

}  // namespace

TEST_F(LightAsset, ANewLightHasTheDefaults) {
  tQFLight Light("fresh");
  EXPECT_EQ(Light.GetSpotCutOff(), 2048);
  // The scale is 1024 divided by the cut-off: 1024 / 2048 = 0.5 for the default of half a turn.
  EXPECT_EQ(Light.GetAngleScale(), 0.5f);
  EXPECT_EQ(Light.GetLightType(), tQFLight::DIRECTION);
  EXPECT_EQ(Light.GetConstantAttenuation(), 1.0f);
  EXPECT_EQ(Light.GetLinearAttenuation(), 0.0f);
  EXPECT_EQ(Light.GetQuadraticAttenuation(), 0.0f);
  EXPECT_EQ(Light.GetUserGroups(), 0xFFFFFFFFu);
  EXPECT_TRUE(Light.CastShadows());
  EXPECT_EQ(Light.GetAsset(), &Light);
  EXPECT_EQ(Light.GetStack(), &Light.GetMatrix());
  EXPECT_EQ(Light.BeginShadowRendering(0, nullptr, 32.0f, 15000.0f), nullptr);
  EXPECT_EQ(Light.GetRenderBuffer(), nullptr);
}

TEST_F(LightAsset, RecordsOfEachVersionLoadTheirFields) {
  // Versions 1 to 3 place the light by six floats, position then direction, and version 4 by a
  // whole matrix. Version 2 adds the user groups and version 3 the shadow switch, so each record's
  // extra line grows with its version.
  ASSERT_TRUE(Load("set QFAS\n"
                   "asset LGHT \"v1\" version=1\n  f32 1 2 3 4 5 6\n" + Tail("") +
                   "asset LGHT \"v2\" version=2\n  f32 1 2 3 4 5 6\n" + Tail("  u32 0x5\n") +
                   "asset LGHT \"v3\" version=3\n  f32 1 2 3 4 5 6\n" + Tail("  u32 0x6 0\n", 0.5f, 2) +
                   "asset LGHT \"v4\" version=4\n  f32 1 0 0 0  0 1 0 0  0 0 1 0  5 6 7 1\n" + Tail("  u32 7 1\n")));
  tQFLight* p1 = Get("v1");
  ASSERT_NE(p1, nullptr);
  EXPECT_NE(dynamic_cast<tWIILight*>(p1), nullptr) << "the pool creates the console light";
  qfvector v;
  p1->GetPosition(&v);
  EXPECT_EQ((std::vector<float>{v.X, v.Y, v.Z}), (std::vector<float>{1.0f, 2.0f, 3.0f}));
  p1->GetDirection(&v);
  EXPECT_EQ((std::vector<float>{v.X, v.Y, v.Z}), (std::vector<float>{4.0f, 5.0f, 6.0f}));
  // Version 1 has no group field, so the default of belonging to every group stays.
  EXPECT_EQ(p1->GetUserGroups(), 0xFFFFFFFFu);
  EXPECT_EQ(p1->GetLightFlags(), 1u);
  EXPECT_EQ(p1->GetLightType(), tQFLight::POSITION);
  EXPECT_FLOAT_EQ(p1->GetDiffuse().m_Green, 0.5f);
  EXPECT_EQ(p1->GetDiffuse().m_Alpha, 0.0f) << "alpha is not read";
  EXPECT_FLOAT_EQ(p1->GetQuadraticAttenuation(), 0.25f);
  EXPECT_EQ(p1->GetSpotExponent(), 2.0f);
  // The cut-off of 1 radian is 4096 / (2 * pi) = 651.9 angle units, cut off to 651. For the same
  // reason the 0.5 radian of "v3" becomes 325.
  EXPECT_EQ(p1->GetSpotCutOff(), 651);
  tQFLight* p2 = Get("v2");
  ASSERT_NE(p2, nullptr);
  EXPECT_EQ(p2->GetUserGroups(), 5u);
  EXPECT_EQ(p2->GetLightFlags(), 1u);
  tQFLight* p3 = Get("v3");
  ASSERT_NE(p3, nullptr);
  EXPECT_EQ(p3->GetUserGroups(), 6u);
  EXPECT_FALSE(p3->CastShadows());
  EXPECT_EQ(p3->GetSpotCutOff(), 325);
  EXPECT_FLOAT_EQ(p3->GetAngleScale(), 1024.0f / 325.0f);
  tQFLight* p4 = Get("v4");
  ASSERT_NE(p4, nullptr);
  const msmatrix& M = p4->GetMatrix();
  // Elements 2, 6 and 10 form the third column, and 3, 7 and 11 the position. Negating two columns
  // together keeps the matrix a rotation, where negating one would mirror it.
  EXPECT_EQ(M[2], 0.0f);
  EXPECT_EQ(M[6], 0.0f);
  EXPECT_EQ(M[10], -1.0f) << "the third column is stored negated";
  EXPECT_EQ(M[5], -1.0f) << "and so is the second";
  EXPECT_EQ(M[3], 5.0f);
  EXPECT_EQ(M[7], 6.0f);
  EXPECT_EQ(M[11], 7.0f);
  EXPECT_EQ(p4->GetUserGroups(), 7u);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(LightAsset, UnknownVersionsAndShortRecordsFail) {
  // The result of Load is not tested; what counts is the report and the state of the asset
  // afterwards.
  Load("set SAFQ\nasset LGHT \"v5\" version=5\n  f32 1 2 3 4 5 6\n" + Tail("  u32 7 1\n"));
  EXPECT_TRUE(Asserted("Light asset version number 5 unrecognised"));
  // A version 2 record without its group field, so the data ends before the reader has everything
  // it needs.
  Load("set SAFQ\nasset LGHT \"short\" version=2\n  f32 1 2 3 4 5 6\n" + Tail(""));
  for (const char* pName : {"v5", "short"}) {
    tQFLight* p = Get(pName);
    // Either outcome counts as a failed load: the asset is not there at all, or it is there but
    // marked invalid.
    EXPECT_TRUE(p == nullptr || !p->IsValid()) << pName;
  }
}

TEST_F(LightAsset, CutOffsOutsideTheIntegersAreHeld) {
  ASSERT_TRUE(Load("set QFAS\n"
                   "asset LGHT \"nan\" version=1\n  f32 0 0 0 0 0 1\n" + Tail("", std::numeric_limits<float>::quiet_NaN()) +
                   "asset LGHT \"huge\" version=1\n  f32 0 0 0 0 0 1\n" + Tail("", 1e30f)));
  // Converting NaN or 1e30 to an integer is undefined in C++, so both are dealt with beforehand. A
  // cut-off of 0 also gets the scale 0, as 1024 cannot be divided by it.
  EXPECT_EQ(Get("nan")->GetSpotCutOff(), 0);
  EXPECT_EQ(Get("nan")->GetAngleScale(), 0.0f);
  EXPECT_EQ(Get("huge")->GetSpotCutOff(), INT32_MAX);
}

TEST_F(LightAsset, RangeAndIntensityFollowTheAttenuation) {
  tQFLight Light;
  EXPECT_EQ(Light.GetRange(), 3.4028235e38f);
  // The spot factor of 0.5 has no effect here, because the light is directional by default.
  for (float d : {0.0f, 10.0f, 1e6f}) EXPECT_EQ(Light.GetIntensity(d, 0.5f), 1.0f) << d;
  Light.SetLinearAttenuation(0.1f);
  // The range is the distance at which the intensity has dropped to one hundredth: 1 + 0.1 * d =
  // 100 gives d = 990.
  EXPECT_FLOAT_EQ(Light.GetRange(), 990.0f);
  Light.SetQuadraticAttenuation(0.0005f);
  EXPECT_FLOAT_EQ(Light.GetRange(), 990.0f) << "|q| < 0.001 is left out";
  // 1 / (1 + 0.1 * 10) = 0.5. Had the quadratic term been counted, it would add 0.05 to the
  // divisor and give about 0.488.
  EXPECT_FLOAT_EQ(Light.GetIntensity(10.0f, 1.0f), 0.5f);
  Light.SetLinearAttenuation(0.0f);
  Light.SetQuadraticAttenuation(0.01f);
  // With only the quadratic term, 1 + 0.01 * d * d = 100, so d is the square root of 9900.
  EXPECT_NEAR(Light.GetRange(), 99.4987f, 1e-3f);
  // A spot light's factor counts with exponent 1 and not with exponent 0.
  tQFLight Spot;
  Spot.SetType(tQFLight::SPOT);
  // With exponent 0 the factor is left out entirely, so even a factor of 0 leaves the full
  // intensity.
  EXPECT_EQ(Spot.GetIntensity(5.0f, 0.0f), 1.0f);
  Spot.SetSpotExponent(1.0f);
  EXPECT_EQ(Spot.GetIntensity(5.0f, 1.0f), 1.0f);
  EXPECT_EQ(Spot.GetIntensity(5.0f, 0.0f), 0.0f);
}

TEST_F(LightAsset, PreviewLinesShowTheLight) {
  tQFLight Light;
  Light.SetType(tQFLight::SPOT);
  Light.SetSpotCutOff(512);
  Light.SetPosition(1.0f, 2.0f, 3.0f);
  Light.SetDirection(0.0f, 0.0f, -1.0f);
  Light.SetDiffuse(1.0f, 0.5f, 0.25f);
  Light.SetUserGroups(0x3);
  Light.SetCastShadows(false);
  EXPECT_EQ(Preview(Light),
            (std::vector<std::string>{"Type:\t\tSpotlight", "Ambient:\t(0.00, 0.00, 0.00)", "Diffuse:\t(1.00, 0.50, 0.25)",
                                      "Specular:\t(0.00, 0.00, 0.00)", "Position:\t(1.00, 2.00, 3.00)",
                                      "Direction:\t(0.00, 0.00, -1.00)", "Constant attenuation:\t1.000000",
                                      "Linear attenuation:\t0.000000", "Quadratic attenuation:\t0.000000",
                                      "Intensity equation:\tI = ( 1.0000 )", "Spot cutoff:\t\t45 degrees",
                                      "Spot exponent:\t0.00", "User groups:\t\t0x3", "Cast shadows:\t\tNo"}));
  // A constant alone is printed as its reciprocal, so 2 gives 0.5000. Otherwise terms with a zero
  // coefficient are dropped, and a coefficient of 1 is not written out.
  struct {
    float c, l, q;
    const char* m_pLine;
  } Cases[] = {
      {1, 0, 0, "Intensity equation:\tI = ( 1.0000 )"},
      {2, 0, 0, "Intensity equation:\tI = ( 0.5000 )"},
      {1, 0.5f, 0, "Intensity equation:\tI = 1.0 / ( 1.0 + 0.5 * d )"},
      {1, 1, 0, "Intensity equation:\tI = 1.0 / ( 1.0 + d )"},
      {1, 0.5f, 0.25f, "Intensity equation:\tI = 1.0 / ( 1.0 + 0.5 * d + 0.2500 * d * d )"},
      {1, 1, 1, "Intensity equation:\tI = 1.0 / ( 1.0 + d + d * d )"},
  };
  for (const auto& c : Cases) {
    Light.SetConstantAttenuation(c.c);
    Light.SetLinearAttenuation(c.l);
    Light.SetQuadraticAttenuation(c.q);
    // Index 9 is the place of the equation in the full list above; a line added before it would
    // shift this index.
    EXPECT_EQ(Preview(Light)[9], c.m_pLine);
  }
  Light.SetType(static_cast<tQFLight::tLightType>(7));
  EXPECT_EQ(Preview(Light)[0], "Type:\t\tNo idea");
}

TEST_F(LightSelect, TheTableHoldsSixtyFourLightsAndClearLightsEmptiesIt) {
  std::vector<std::unique_ptr<tQFLight>> Lights;
  for (int i = 0; i < 65; ++i) {
    Lights.emplace_back(new tQFLight("l"));
    // Process returns 1 for the 65th light too, although the table has no room for it. The return
    // value therefore does not tell whether a light was entered.
    EXPECT_EQ(Lights.back()->Process(&m_Camera, QFCULL_UNSCISSORED), 1u);
  }
  EXPECT_TRUE(Asserted("Max lights (64) exceeded"));
  EXPECT_EQ(tQFLight::GetNumSceneLights(), 64);
  for (int i = 0; i < 64; ++i) {
    // A light's ID is its slot in the table, given in the order of entry.
    EXPECT_EQ(Lights[i]->GetID(), i);
    EXPECT_EQ(tQFLight::GetLightTable()[i].m_pLight, Lights[i].get());
  }
  tQFLight::ClearLights();
  EXPECT_EQ(tQFLight::GetNumSceneLights(), 0);
  // Plot enters a light that is not culled.
  Lights[0]->Plot();
  EXPECT_EQ(tQFLight::GetNumSceneLights(), 1);
}

TEST_F(LightSelect, DirectionalLightsAreAlwaysVisibleAndPositionalOnesByTheirRange) {
  // The camera is at the origin looking along +y, so all three lights are behind it. A direction
  // reaches everywhere, while a range of 990 from y = -1000 ends short of the camera, and from y =
  // -500 it reaches 490 units past it.
  tQFLight* pSun = Make(tQFLight::DIRECTION, qfvector(0.0f, -1000.0f, 0.0f));
  EXPECT_EQ(pSun->IsVisible(QFCULL_ONSCREEN, &m_Camera), QFCULL_UNSCISSORED);
  tQFLight* pBehind = Make(tQFLight::POSITION, qfvector(0.0f, -1000.0f, 0.0f), 0.1f);  // range 990
  EXPECT_EQ(pBehind->IsVisible(QFCULL_ONSCREEN, &m_Camera), QFCULL_CULLED);
  tQFLight* pNear = Make(tQFLight::POSITION, qfvector(0.0f, -500.0f, 0.0f), 0.1f);
  EXPECT_EQ(pNear->IsVisible(QFCULL_ONSCREEN, &m_Camera), QFCULL_UNSCISSORED);
}

TEST_F(LightSelect, TheStrongestLightsAreChosenInSlotOrder) {
  // Twenty positional lights along x, each further from the sphere.
  std::vector<tQFLight*> Lights;
  // The distance counts from the sphere's surface: light i is 10 + i from the centre and the
  // radius is 1, which leaves 9 + i. A lower index therefore means a stronger light.
  for (int i = 0; i < 20; ++i) Lights.push_back(Make(tQFLight::POSITION, qfvector(10.0f + i, 0.0f, 0.0f), 0.1f));
  // Table order mixes near and far.
  const int Order[20] = {19, 0, 18, 1, 17, 2, 16, 3, 15, 4, 14, 5, 13, 6, 12, 7, 11, 8, 10, 9};
  for (int i : Order) Lights[i]->Process(&m_Camera, QFCULL_UNSCISSORED);
  tQFLight::tLightInfo* Out[16];
  ASSERT_EQ(tQFLight::GetLights(Sphere(0, 0, 0, 1), 16, Out, 0xFFFFFFFFu), 16);
  // The first sixteen fill the slots in order; then each stronger light
  // replaces the weakest kept (19, 18, 17, 16 in their slots 0, 2, 4, 6).
  const int Expected[16] = {11, 0, 8, 1, 10, 2, 9, 3, 15, 4, 14, 5, 13, 6, 12, 7};
  // The last four in the table are 11, 8, 10 and 9. Each pushes out the weakest light left at that
  // moment, so 11 takes slot 0 from 19, 8 takes slot 2 from 18, 10 takes slot 4 from 17 and 9
  // takes slot 6 from 16. The result is not sorted by strength.
  for (int s = 0; s < 16; ++s) {
    EXPECT_EQ(Out[s]->m_pLight, Lights[Expected[s]]) << "slot " << s;
    EXPECT_FLOAT_EQ(Out[s]->m_Intensity, Lights[Expected[s]]->GetIntensity(9.0f + Expected[s], 1.0f)) << s;
  }

  // An equal light does not displace the weakest kept one.
  tQFLight::ClearLights();
  tQFLight* pA = Make(tQFLight::POSITION, qfvector(10.0f, 0.0f, 0.0f), 0.1f);
  tQFLight* pB = Make(tQFLight::POSITION, qfvector(20.0f, 0.0f, 0.0f), 0.1f);
  tQFLight* pTwin = Make(tQFLight::POSITION, qfvector(0.0f, 20.0f, 0.0f), 0.1f);
  for (tQFLight* p : {pA, pB, pTwin}) p->Process(&m_Camera, QFCULL_UNSCISSORED);
  // pTwin is as far from the sphere as pB, only along another axis, so their intensities are
  // equal. Replacing needs a strictly stronger light, which keeps the choice steady for lights
  // that tie.
  ASSERT_EQ(tQFLight::GetLights(Sphere(0, 0, 0, 1), 2, Out, 0xFFFFFFFFu), 2);
  EXPECT_EQ(Out[0]->m_pLight, pA);
  EXPECT_EQ(Out[1]->m_pLight, pB);
  // No shared user group: nothing.
  EXPECT_EQ(tQFLight::GetLights(Sphere(0, 0, 0, 1), 2, Out, 0u), 0);
}

TEST_F(LightSelect, ARequestAboveSixteenIsReportedAndServed) {
  std::vector<tQFLight*> Lights;
  for (int i = 0; i < 30; ++i) {
    Lights.push_back(Make(tQFLight::POSITION, qfvector(10.0f + i, 0.0f, 0.0f), 0.1f));
    Lights.back()->Process(&m_Camera, QFCULL_UNSCISSORED);
  }
  // 64 entries are the size of the whole table, so even the request for 1000 cannot write beyond
  // this array.
  tQFLight::tLightInfo* Out[64];
  EXPECT_EQ(tQFLight::GetLights(Sphere(0, 0, 0, 1), 20, Out, 0xFFFFFFFFu), 20);
  EXPECT_TRUE(Asserted("Request for more than 16 lights in tQFLight::GetLights"));
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Out[i]->m_pLight, Lights[i]) << i;
  EXPECT_EQ(tQFLight::GetLights(Sphere(0, 0, 0, 1), 1000, Out, 0xFFFFFFFFu), 30) << "no more than the table";
}

TEST_F(LightSelect, SpotLightsChooseSpheresInTheirCone) {
  // Pointing along +y with a cone of 45 degrees.
  tQFLight* pSpot = Make(tQFLight::SPOT, qfvector(0.0f, 0.0f, 0.0f), 0.01f);
  pSpot->SetDirection(0.0f, 1.0f, 0.0f);
  pSpot->SetSpotCutOff(512);
  pSpot->SetSpotExponent(1.0f);
  // The light has to be entered in the table first, since GetLights chooses from the table and not
  // from all existing lights.
  pSpot->Process(&m_Camera, QFCULL_UNSCISSORED);
  tQFLight::tLightInfo* Out[16];
  EXPECT_EQ(tQFLight::GetLights(Sphere(0, -50, 0, 5), 16, Out, 0xFFFFFFFFu), 0) << "behind the light";
  ASSERT_EQ(tQFLight::GetLights(Sphere(0, 50, 0, 5), 16, Out, 0xFFFFFFFFu), 1);
  // The sphere lies on the axis, so the spot factor is 1, and its surface is 50 - 5 = 45 away.
  EXPECT_NEAR(Out[0]->m_Intensity, pSpot->GetIntensity(45.0f, 1.0f), 1e-6f);
  // Centred on the light: down the axis, no NaN.
  ASSERT_EQ(tQFLight::GetLights(Sphere(0, 0, 0, 5), 16, Out, 0xFFFFFFFFu), 1);
  // At zero distance there is no direction from the light to the sphere, and normalising a zero
  // vector would divide by zero.
  EXPECT_FALSE(std::isnan(Out[0]->m_Intensity));
  EXPECT_FLOAT_EQ(Out[0]->m_Intensity, pSpot->GetIntensity(0.0f, 1.0f));
  // Beside the cone but near enough for the widened test, and far outside it.
  EXPECT_EQ(tQFLight::GetLights(Sphere(52, 50, 0, 5), 16, Out, 0xFFFFFFFFu), 1);
  // The cone is 50 wide at y = 50. A centre at x = 52 is about 1.4 outside its surface, less than
  // the radius of 5, while one at x = 80 is about 21 outside.
  EXPECT_EQ(tQFLight::GetLights(Sphere(80, 50, 0, 5), 16, Out, 0xFFFFFFFFu), 0);
}

TEST_F(LightSelect, SetLightsLoadsAtMostFourHardwareLights) {
  std::vector<tQFLight::tLightInfo*> Rows;
  for (int i = 0; i < 5; ++i) {
    Make(tQFLight::DIRECTION, qfvector(0, 0, 0))->Process(&m_Camera, QFCULL_UNSCISSORED);
    // The rows point into the static table. SetUp emptied it, so light i sits in slot i, and the
    // pointers mean something only until the table is next cleared.
    Rows.push_back(&tQFLight::GetLightTable()[i]);
  }
  tQFLight::SetLights(nullptr, 5, Rows.data());
  EXPECT_EQ(tWIILightManager::Get()->GetNumLights(), 4);
  // A call replaces the set loaded before: after four lights, a request for two leaves two.
  tQFLight::SetLights(nullptr, 2, Rows.data());
  EXPECT_EQ(tWIILightManager::Get()->GetNumLights(), 2);
}

// The default lights the start-up loads, as the build writes them onto the
// sample disc.
TEST_F(LightAsset, SampleDiscDefaultLightsLoadWithoutAReport) {
  // The file has to be in place before Initialise, which loads the default lights from it.
  ASSERT_TRUE(CopySampleDiscFile("Vantrel/Lights.ast"));
  tQFLight::Initialise();
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  EXPECT_NE(Get("//Vantrel/Lights/Default01"), nullptr);
  EXPECT_NE(Get("//Vantrel/Lights/Default02"), nullptr);
  tQFLight::Shutdown();
}
