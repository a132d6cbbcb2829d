// The hardware light manager, the light asset's lighting fields and the 3D
// start-up.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "QF3D/QF3D.h"
#include "QF3DFixture.h"
#include "QFSys/QFSys.h"

namespace {

// Prepares five white lights shining along negative Z, one more than the manager accepts, so a
// test can fill it and still have one to be refused. No light is added here; each test picks its
// own.
class LightManager : public QF3DFixture {
 protected:
  tWIILightManager* m_pLM = tWIILightManager::Get();
  tQFLight m_Lights[5];
  qfvector m_ObjPos{0.0f, 0.0f, 0.0f};

  LightManager() {
    for (tQFLight& l : m_Lights) {
      l.SetDiffuse(1.0f, 1.0f, 1.0f);
      l.SetDirection(0.0f, 0.0f, -1.0f);
    }
  }
};

TEST_F(LightManager, TheSameLightsAndSourcesAreLoadedOnce) {
  m_pLM->AddLight(&m_Lights[0]);
  m_pLM->AddLight(&m_Lights[1]);
  m_pLM->Apply(GX_SRC_REG, GX_SRC_VTX, &m_ObjPos);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"GXLoadLightObjImm", "GXLoadLightObjImm", "GXSetNumChans",
                                               "GXSetChanCtrl", "GXSetChanCtrl", "GXSetChanCtrl", "GXSetChanCtrl",
                                               "GXSetChanAmbColor", "GXSetChanAmbColor"}));
  EXPECT_EQ(LastArgs("GXSetNumChans"), "2");
  // The fields are channel, enable, ambient source, material source, light mask, diffuse function
  // and attenuation function. The first source given to Apply reaches channels 0 and 2, the second
  // 1 and 3. Mask 0x03 has one bit for each of the two lights, and just channel 0 is lit by them.
  EXPECT_EQ(Args("GXSetChanCtrl"),
            (std::vector<std::string>{"0, 1, 0, 0, 0x03, 2, 1", "1, 1, 0, 1, 0x00, 0, 2", "2, 0, 0, 0, 0x00, 0, 2",
                                      "3, 0, 0, 1, 0x00, 0, 2"}));
  EXPECT_EQ(Args("GXSetChanAmbColor"), (std::vector<std::string>{"4, 10101000", "5, 00000000"}));
  EXPECT_EQ(m_pLM->GetLightMask(), 0x03u);

  Rec().Clear();
  m_pLM->Apply(GX_SRC_REG, GX_SRC_VTX, &m_ObjPos);
  EXPECT_TRUE(Rec().calls.empty());

  // Only a material source changed: the channels again, the lights not.
  m_pLM->Apply(GX_SRC_REG, GX_SRC_REG, &m_ObjPos);
  // The Apply before this one sent nothing, so the recording was still empty and these counts
  // belong to a single call.
  EXPECT_EQ(Rec().Count("GXLoadLightObjImm"), 0u);
  EXPECT_EQ(Rec().Count("GXSetChanCtrl"), 4u);
  // The fourth field has gone from 1 to 0, as the second source changed from GX_SRC_VTX to
  // GX_SRC_REG.
  EXPECT_EQ(Args("GXSetChanCtrl")[1], "1, 1, 0, 0, 0x00, 0, 2");

  // SetDirty reloads them.
  Rec().Clear();
  tWIILightManager::SetDirty();
  m_pLM->Apply(GX_SRC_REG, GX_SRC_REG, &m_ObjPos);
  EXPECT_EQ(Rec().Count("GXLoadLightObjImm"), 2u);
}

TEST_F(LightManager, UnlitDrawingDisablesTheChannelAndTheNextApplyReloads) {
  m_pLM->AddLight(&m_Lights[0]);
  m_pLM->Apply(GX_SRC_REG, GX_SRC_REG, &m_ObjPos);
  Rec().Clear();
  // The unlit set-up uses one combined colour and alpha channel, number 4, with lighting off, an
  // empty mask and black ambient.
  m_pLM->DisableLights(GX_SRC_VTX);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"GXSetNumChans", "GXSetChanCtrl", "GXSetChanAmbColor"}));
  EXPECT_EQ(LastArgs("GXSetNumChans"), "1");
  EXPECT_EQ(LastArgs("GXSetChanCtrl"), "4, 0, 0, 1, 0x00, 0, 2");
  EXPECT_EQ(LastArgs("GXSetChanAmbColor"), "4, 00000000");
  EXPECT_FALSE(m_pLM->IsEnabled());
  Rec().Clear();
  // The same source again is skipped, while a different one below is sent although the lights are
  // already off.
  m_pLM->DisableLights(GX_SRC_VTX);
  EXPECT_TRUE(Rec().calls.empty());
  m_pLM->DisableLights(GX_SRC_REG);
  EXPECT_EQ(LastArgs("GXSetChanCtrl"), "4, 0, 0, 0, 0x00, 0, 2");
  Rec().Clear();
  m_pLM->Apply(GX_SRC_REG, GX_SRC_REG, &m_ObjPos);
  // The light itself has not changed since its first load. Having been disabled is enough to make
  // Apply load it again.
  EXPECT_EQ(Rec().Count("GXLoadLightObjImm"), 1u);
  EXPECT_TRUE(m_pLM->IsEnabled());
  // A reset manager that is disabled sends once more (it is dirty).
  m_pLM->Reset();
  Rec().Clear();
  m_pLM->DisableLights(GX_SRC_REG);
  EXPECT_EQ(Rec().Count("GXSetNumChans"), 1u);
}

TEST_F(LightManager, ADirectionalLightIsLoadedFarAgainstItsDirection) {
  m_pLM->AddLight(&m_Lights[0]);
  m_pLM->Apply(GX_SRC_REG, GX_SRC_REG, &m_ObjPos);
  // A directional light has no place of its own, so it is put at its direction times -1e18: (0, 0,
  // -1) gives z = +1e18. At that distance its rays are as good as parallel.
  EXPECT_EQ(LastArgs("GXLoadLightObjImm"),
            "pos (0 0 1e+18) dir (0 0 -1) colour FFFFFFFF a (1 0 0) k (1 0 0), 0x01");
  const tWIILightManager::tLight* p = m_pLM->GetLight(0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->m_Position[2], 1e18f);
  EXPECT_EQ(p->m_AttSpotFn, GX_SP_OFF);

  // Through a camera at (5, 0, 0) looking along +z with +y up, whose view
  // turns the world half round about y.
  const msmatrix View = TestCamera_MakeCurrent(qfvector(5.0f, 0.0f, 0.0f), qfvector(5.0f, 0.0f, 1.0f),
                                               qfvector(0.0f, 1.0f, 0.0f));
  EXPECT_EQ(View.m[0][0], -1.0f);
  EXPECT_EQ(View.m[2][2], -1.0f);
  EXPECT_EQ(View.m[0][3], 5.0f);
  tWIILightManager::SetDirty();
  m_pLM->Apply(GX_SRC_REG, GX_SRC_REG, &m_ObjPos);
  // The view is applied to both vectors. The position's z changes sign and its x picks up the
  // view's offset of 5, while the direction is turned without being moved.
  EXPECT_EQ(LastArgs("GXLoadLightObjImm").substr(0, 30), "pos (5 0 -1e+18) dir (0 0 1) c");
}

TEST_F(LightManager, SpotAndPositionalLightsCarryTheirConeAndAttenuation) {
  tQFLight& Spot = m_Lights[0];
  Spot.SetType(tQFLight::SPOT);
  // The cut-off is an angle with 4096 units to a full turn: 512 × 360 / 4096 = 45 degrees.
  Spot.SetSpotCutOff(512);
  Spot.SetPosition(1.0f, 2.0f, 3.0f);
  Spot.SetConstantAttenuation(2.0f);
  Spot.SetLinearAttenuation(0.5f);
  Spot.SetQuadraticAttenuation(0.25f);
  tQFLight& Point = m_Lights[1];
  Point.SetType(tQFLight::POSITION);
  Point.SetPosition(0.0f, 10.0f, 0.0f);
  Point.SetLinearAttenuation(0.1f);
  m_pLM->AddLight(&Spot);
  m_pLM->AddLight(&Point);
  const tWIILightManager::tLight* s = m_pLM->GetLight(0);
  EXPECT_FLOAT_EQ(s->m_AttCutOffAngle, 45.0f);
  EXPECT_EQ(s->m_AttSpotFn, GX_SP_COS2);
  EXPECT_EQ(s->m_K0, 2.0f);
  EXPECT_EQ(s->m_K1, 0.5f);
  EXPECT_EQ(s->m_K2, 0.25f);
  EXPECT_EQ(s->m_Position[1], 2.0f);
  const tWIILightManager::tLight* p = m_pLM->GetLight(1);
  EXPECT_EQ(p->m_AttSpotFn, GX_SP_OFF);
  EXPECT_EQ(p->m_K1, 0.1f);

  // The positional light points from itself to the object.
  const qfvector Obj(0.0f, 0.0f, 0.0f);
  m_pLM->Apply(GX_SRC_REG, GX_SRC_REG, &Obj);
  const std::vector<std::string> Loads = Args("GXLoadLightObjImm");
  ASSERT_EQ(Loads.size(), 2u);
  EXPECT_EQ(Loads[0].substr(0, 30), "pos (1 2 3) dir (0 0 -1) colou");
  // From (0, 10, 0) to the object at the origin is (0, -10, 0), which is scaled to length one. The
  // mask 0x02 is the second light's bit.
  EXPECT_EQ(Loads[1], "pos (0 10 0) dir (0 -1 0) colour FFFFFFFF a (1 0 0) k (1 0.1 0), 0x02");
  // The object on the light: the direction falls back to (0, 0, −1).
  const qfvector On(0.0f, 10.0f, 0.0f);
  // The difference between light and object is now zero and has no direction to normalise, hence
  // the fixed fallback. SetDirty makes both lights load again, so index 1 is still the positional
  // one.
  tWIILightManager::SetDirty();
  Rec().Clear();
  m_pLM->Apply(GX_SRC_REG, GX_SRC_REG, &On);
  EXPECT_EQ(Args("GXLoadLightObjImm")[1].substr(0, 26), "pos (0 10 0) dir (0 0 -1) ");
}

TEST_F(LightManager, TheFirstNonBlackSpecularLightStaysFirst) {
  m_Lights[0].SetSpecular(0.0f, 0.0f, 0.0f);
  // Half a unit of blue alone is enough to count as non-black. The brighter white light added
  // after it does not take its place, so the order of adding decides, not the strength.
  m_Lights[1].SetSpecular(0.0f, 0.0f, 0.5f);
  m_Lights[2].SetSpecular(1.0f, 1.0f, 1.0f);
  m_pLM->AddLight(&m_Lights[0]);
  EXPECT_EQ(m_pLM->GetFirstSpecularLight(), nullptr);
  m_pLM->AddLight(&m_Lights[1]);
  m_pLM->AddLight(&m_Lights[2]);
  EXPECT_EQ(m_pLM->GetFirstSpecularLight(), &m_Lights[1]);
  m_pLM->Reset();
  EXPECT_EQ(m_pLM->GetFirstSpecularLight(), nullptr);
  m_pLM->AddLight(&m_Lights[2]);
  EXPECT_EQ(m_pLM->GetFirstSpecularLight(), &m_Lights[2]);
}

TEST_F(LightManager, AFifthLightIsRefused) {
  for (int i = 0; i < 4; ++i) m_pLM->AddLight(&m_Lights[i]);
  EXPECT_EQ(m_Asserts.Count(), 0);
  // The refused light is the only one given a specular colour, so a null first specular light
  // proves that the refusal comes before that bookkeeping.
  m_Lights[4].SetSpecular(1.0f, 0.0f, 0.0f);
  m_pLM->AddLight(&m_Lights[4]);
  EXPECT_EQ(m_pLM->GetNumLights(), 4);
  EXPECT_EQ(m_pLM->GetFirstSpecularLight(), nullptr);
  EXPECT_TRUE(Reported("tWIILightManager : Too many lights!"));
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(m_Asserts.Last().m_Level, ASSERT_DEFAULT);
  }
  m_pLM->Apply(GX_SRC_REG, GX_SRC_REG, &m_ObjPos);
  EXPECT_EQ(Rec().Count("GXLoadLightObjImm"), 4u);
  EXPECT_EQ(m_pLM->GetLightMask(), 0x0Fu);
}

TEST_F(LightManager, LightsOfUnknownTypeAreReported) {
  m_Lights[0].SetType(static_cast<tQFLight::tLightType>(3));
  m_pLM->AddLight(&m_Lights[0]);
  EXPECT_EQ(m_pLM->GetNumLights(), 0);
  EXPECT_TRUE(Reported("Invalid pQFLight->GetLightType() (3)"));

  // A light whose type changes after it was added lights along (0, 0, −1).
  m_Lights[1].SetDirection(1.0f, 0.0f, 0.0f);
  m_pLM->AddLight(&m_Lights[1]);
  // The manager keeps a pointer to the light, so the new type is noticed in Apply, not when the
  // light was added. The position was worked out from (1, 0, 0) while the light was still
  // directional and stays at -1e18 in x.
  m_Lights[1].SetType(static_cast<tQFLight::tLightType>(-7));
  m_pLM->Apply(GX_SRC_REG, GX_SRC_REG, &m_ObjPos);
  EXPECT_TRUE(Reported("Invalid m_pQFLight->GetType() (-7)"));
  EXPECT_EQ(LastArgs("GXLoadLightObjImm").substr(0, 36), "pos (-1e+18 0 0) dir (0 0 -1) colour");
}

TEST_F(LightManager, ColoursAndAmbientKeepWithinAByte) {
  struct tRow {
    float m_In;
    uint8_t m_Out;
  };
  // Values are scaled by 255, truncated and kept within 0 to 255: 0.5 gives 127.5 and so 127. NaN
  // becomes 0, because converting it to an integer directly is undefined.
  const tRow Rows[] = {{1.5f, 255}, {-0.2f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {0.5f, 127},
                       {1.0f, 255}, {std::numeric_limits<float>::infinity(), 255}, {-1e30f, 0}};
  for (const tRow& r : Rows) {
    const GXColor c = tWIILightManager::ConvertColour(r.m_In, r.m_In, r.m_In);
    EXPECT_EQ(c.r, r.m_Out) << r.m_In;
    EXPECT_EQ(c.b, r.m_Out) << r.m_In;
    EXPECT_EQ(c.a, 255);
  }
  m_Lights[0].SetDiffuse(1.5f, -0.2f, std::numeric_limits<float>::quiet_NaN());
  m_pLM->AddLight(&m_Lights[0]);
  EXPECT_EQ(m_pLM->GetLight(0)->m_Diffuse.r, 255);
  EXPECT_EQ(m_pLM->GetLight(0)->m_Diffuse.g, 0);
  EXPECT_EQ(m_pLM->GetLight(0)->m_Diffuse.b, 0);
  EXPECT_EQ(m_pLM->GetLight(0)->m_Diffuse.a, 255);

  // Ambient × multiplier, truncated and kept to 255.
  tQFLight::SetGlobalAmbient(0xC8643200);
  tQFLight::SetGlobalMultiplier(2.0f);
  m_pLM->Apply(GX_SRC_REG, GX_SRC_REG, &m_ObjPos);
  // With a multiplier of 2, 0xC8 = 200 gives 400 and stops at FF, 0x64 = 100 gives C8, and 0x32 =
  // 50 gives 64.
  EXPECT_EQ(Args("GXSetChanAmbColor")[0], "4, FFC86400");
  tQFLight::SetGlobalMultiplier(0.5f);
  // A change of ambient does not make the manager dirty, so the lights are disabled first to have
  // the next Apply send the channels again.
  m_pLM->DisableLights(GX_SRC_REG);
  m_pLM->Apply(GX_SRC_REG, GX_SRC_REG, &m_ObjPos);
  EXPECT_EQ(LastArgs("GXSetChanAmbColor"), "5, 00000000");
  // The recording is not cleared in between. Each Apply adds two ambient colours and each
  // DisableLights one, so the second Apply starts at index 3 and the third at index 6.
  EXPECT_EQ(Args("GXSetChanAmbColor")[3], "4, 64321900");
  tQFLight::SetGlobalMultiplier(std::numeric_limits<float>::quiet_NaN());
  m_pLM->DisableLights(GX_SRC_REG);
  m_pLM->Apply(GX_SRC_REG, GX_SRC_REG, &m_ObjPos);
  EXPECT_EQ(Args("GXSetChanAmbColor")[6], "4, 00000000");
}

// ---------------------------------------------------------------------------
// The light asset's fields and the global ambient
// ---------------------------------------------------------------------------
class QF3DLight : public QF3DFixture {};

TEST_F(QF3DLight, DefaultsSettersAndGetters) {
  tQFLight Light;
  EXPECT_EQ(Light.GetLightType(), tQFLight::DIRECTION);
  EXPECT_EQ(Light.GetSpotCutOff(), 2048);
  // The scale matches 1024 divided by the cut-off: 1024 / 2048 = 0.5 here and 1024 / 512 = 2 at
  // the end. A cut-off of 0 gives 0 instead of a division by zero.
  EXPECT_EQ(Light.GetAngleScale(), 0.5f);
  EXPECT_EQ(Light.GetConstantAttenuation(), 1.0f);
  EXPECT_EQ(Light.GetLinearAttenuation(), 0.0f);
  EXPECT_EQ(Light.GetQuadraticAttenuation(), 0.0f);
  float r = -1, g = -1, b = -1;
  Light.GetSpecular(r, g, b);
  EXPECT_EQ(r + g + b, 0.0f);
  // In a flat 4 × 4 matrix the diagonal sits at 0, 5, 10 and 15, so this is the identity.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Light.GetMatrix()[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;

  Light.SetPosition(qfvector(1.0f, 2.0f, 3.0f));
  Light.SetDirection(4.0f, 5.0f, 6.0f);
  // Position in the fourth column, direction in the third.
  EXPECT_EQ(Light.GetMatrix().m[1][3], 2.0f);
  EXPECT_EQ(Light.GetMatrix().m[2][2], 6.0f);
  qfvector v;
  Light.GetPosition(&v);
  // One sum checks three components and their order: 1 + 10 × 2 + 100 × 3 = 321. Swapped
  // components would give another number.
  EXPECT_EQ(v.X + 10 * v.Y + 100 * v.Z, 321.0f);
  EXPECT_EQ(v.pad, 0.0f);
  Light.GetDirection(&v);
  EXPECT_EQ(v.X + 10 * v.Y + 100 * v.Z, 654.0f);
  Light.SetDiffuse(tQFLight::tColour{0.1f, 0.2f, 0.3f, 0.4f});
  Light.GetDiffuse(r, g, b);
  EXPECT_EQ(b, 0.3f);
  EXPECT_EQ(Light.GetDiffuse().m_Alpha, 0.4f);
  Light.SetSpotCutOff(0);
  EXPECT_EQ(Light.GetAngleScale(), 0.0f);
  Light.SetSpotCutOff(512);
  EXPECT_EQ(Light.GetAngleScale(), 2.0f);
}

TEST_F(QF3DLight, TheGlobalAmbientIsAnRGBAWord) {
  tQFLight::SetGlobalAmbient(0x11223344);
  EXPECT_EQ(tQFLight::GetGlobalAmbient(), 0x11223344u);
  const GXColor& c = tWIILightManager::Get()->GetAmbient();
  EXPECT_EQ(c.r, 0x11);
  EXPECT_EQ(c.a, 0x44);
  int32_t r, g, b;
  tQFLight::GetGlobalAmbient(r, g, b);
  EXPECT_EQ(r, 0x11);
  EXPECT_EQ(g, 0x22);
  EXPECT_EQ(b, 0x33);
  tQFLight::SetGlobalMultiplier(1.25f);
  EXPECT_EQ(tQFLight::GetGlobalMultiplier(), 1.25f);
  // Changing them does not reload the lights.
  tWIILightManager::Get()->Apply(GX_SRC_REG, GX_SRC_REG, nullptr);
  tQFLight::SetGlobalAmbient(0x01020300);
  EXPECT_FALSE(tWIILightManager::Get()->IsDirty());
}

// Saves the global registry before the test body and restores it afterwards. The test points it at
// an array on its own stack, which would otherwise stay referenced after the body ends.
class QF3DInitialise : public QF3DFixture {
 protected:
  int32_t m_SavedCount = g_MSSystem.NumRegs;
  tQFSys_Registry* m_pSaved = g_MSSystem.pRegistry;
  ~QF3DInitialise() override {
    g_MSSystem.NumRegs = m_SavedCount;
    g_MSSystem.pRegistry = m_pSaved;
  }
};

TEST_F(QF3DInitialise, AmbientComesFromTheRegistryWithMidGreyByDefault) {
  g_MSSystem.NumRegs = 0;
  g_MSSystem.pRegistry = nullptr;
  // Set to something other than 1 so that the check below shows QF3D_Initialise resetting it.
  tQFLight::SetGlobalMultiplier(3.0f);
  QF3D_Initialise();
  EXPECT_EQ(tQFLight::GetGlobalAmbient(), 0x80808000u);
  EXPECT_EQ(tQFLight::GetGlobalMultiplier(), 1.0f);
  int32_t r, g, b;
  tQFLight::GetGlobalAmbient(r, g, b);
  EXPECT_EQ(r + g + b, 3 * 128);
  tWIILightManager::Get()->Apply(GX_SRC_REG, GX_SRC_REG, nullptr);
  EXPECT_EQ(Args("GXSetChanAmbColor")[0], "4, 80808000");

  // The wanted key is placed second, so the lookup has to compare names and not take the first
  // entry.
  tQFSys_Registry Keys[] = {{"Other", nullptr, 5}, {"AMBIENT", nullptr, 0x40404000u}};
  g_MSSystem.NumRegs = 2;
  g_MSSystem.pRegistry = Keys;
  QF3D_Initialise();
  EXPECT_EQ(tQFLight::GetGlobalAmbient(), 0x40404000u);
}

}  // namespace
