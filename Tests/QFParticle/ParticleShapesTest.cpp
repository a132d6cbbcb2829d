// Forces, planes and emission polygon lists: their records and their own
// operations, and the emission points an emitter takes from a list.
#include <cmath>

#include "ParticleFixture.h"

using ParticleDesc::Emitter;
using ParticleDesc::EmitterRecord;

namespace {
class ParticleForce : public ParticleTest {};
class ParticlePlane : public ParticleTest {};
class ParticlePolygon : public ParticleTest {};
}  // namespace

TEST_F(ParticleForce, TheRecordSetsEveryFieldAndTheCurrentDirection) {
  ASSERT_TRUE(Load(ParticleDesc::Force("f", {1, 2, 3}, {0, 0.6f, 0.8f}, 25, 1, 0.5f, 0.3f, 0.2f)));
  tQFForce* p = Force("f");
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(Same(p->GetLocation(), qfvector(1, 2, 3, 0)));
  EXPECT_TRUE(Same(p->GetDirection(), qfvector(0, 0.6f, 0.8f, 0)));
  EXPECT_TRUE(Same(p->GetCurrentDirection(), p->GetDirection()));
  EXPECT_EQ(p->GetStrength(), 25.0f);
  EXPECT_EQ(p->GetForceType(), 1);
  EXPECT_EQ(p->GetTurbulence(), 0.5f);
  EXPECT_EQ(p->GetTurbulenceSpeed(), 0.3f);
  EXPECT_EQ(p->GetDecay(), 0.2f);
#if !ORBIAN_RELEASE_BUILD
  // The editor's setters: with no turbulence left the direction comes back.
  p->SetCurrentDirection(qfvector(1, 0, 0));
  p->SetTurbulence(0.0f);
  EXPECT_TRUE(Same(p->GetCurrentDirection(), p->GetDirection()));
#endif
  // A short record fails, and the package reader reports it.
  Load("asset FRCE \"short\"\n  f32 0 0 0 0 0 1 10\n");
  EXPECT_TRUE(Asserted("while loading asset 'short'", true)) << m_Asserts.Describe();
}

TEST_F(ParticlePlane, EdgesBoundThePlaneAndAFifthIsRefused) {
  const std::vector<std::vector<float>> Square = {
      {0, -1, 0, -1, 0, 0}, {1, 0, 0, 0, -1, 0}, {0, 1, 0, 1, 0, 0}, {-1, 0, 0, 0, 1, 0}, {0, 0, 0, 1, 0, 0}};
  ASSERT_TRUE(Load(ParticleDesc::Plane("p", {0, 0, 2}, {0, 0, 1}, 0.5f, 0.1f, Square)));
  EXPECT_TRUE(Asserted("Max plane edges (4) exceeded"));
  tQFPlane* p = Plane("p");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetNumEdges(), 4);
  EXPECT_EQ(p->GetDistance(qfvector(7, 7, 5)), 3.0f);
  EXPECT_EQ(p->GetElasticity(), 0.5f);
  EXPECT_EQ(p->GetFriction(), 0.1f);
  for (int32_t e = 0; e < 4; ++e) EXPECT_GE(p->GetEdgeDistance(e, qfvector(0.5f, -0.5f, 2)), 0.0f) << e;
  EXPECT_LT(p->GetEdgeDistance(1, qfvector(1.5f, 0, 2)), 0.0f);
  // Counts the record cannot hold fail it; a negative count reads as none.
  Load(ParticleDesc::Plane("big", {0, 0, 0}, {0, 0, 1}, 0.5f, 0.1f, {}, 1000000));
  EXPECT_TRUE(Asserted("while loading asset 'big'", true)) << m_Asserts.Describe();
  EXPECT_TRUE(Load(ParticleDesc::Plane("neg", {0, 0, 0}, {0, 0, 1}, 0.5f, 0.1f, {}, -3)));
  ASSERT_NE(Plane("neg"), nullptr);
  EXPECT_EQ(Plane("neg")->GetNumEdges(), 0);
}

TEST_F(ParticlePolygon, TheDistributionGivesSlotsByAreaAndEveryPolygonOne) {
  struct Case {
    const char* m_Name;
    std::vector<std::vector<float>> m_List;
    std::vector<std::pair<int32_t, int32_t>> m_Slots;  // (first slot, polygon)
  };
  const Case Cases[] = {
      {"quad", {{4, 0, 0, 0, 2, 0, 0, 0, 3, 0}}, {{0, 0}, {255, 0}}},
      {"one_three",
       {{4, 0, 0, 0, 1, 0, 0, 0, 1, 0}, {4, 0, 0, 0, 3, 0, 0, 0, 1, 0}},
       {{0, 0}, {63, 0}, {64, 1}, {255, 1}}},
      {"tiny", {{4, 0, 0, 0, 0.001f, 0, 0, 0, 1, 0}, {4, 0, 0, 0, 100, 0, 0, 0, 1, 0}}, {{0, 0}, {1, 1}, {255, 1}}},
      {"triangle_line", {{3, 0, 0, 0, 2, 0, 0, 0, 2, 0}, {2, 0, 0, 0, 2, 0, 0, 0, 0, 1}}, {{0, 0}, {127, 0}, {128, 1}}},
      {"no_area", {{2, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {2, 0, 0, 0, 0, 0, 0, 0, 0, 1}}, {{0, 0}, {255, 0}}},
  };
  std::string Records;
  for (const Case& c : Cases) Records += ParticleDesc::Polygons(c.m_Name, c.m_List);
  ASSERT_TRUE(Load(Records));
  for (const Case& c : Cases) {
    tQFPolygon* p = Polygon(c.m_Name);
    ASSERT_NE(p, nullptr) << c.m_Name;
    for (auto [Slot, Want] : c.m_Slots) EXPECT_EQ(p->GetSlot(Slot), Want) << c.m_Name << " slot " << Slot;
  }
  // Areas are from the edges' lengths: a triangle is half, a line its length.
  EXPECT_EQ(Polygon("triangle_line")->GetPolygon(0)->GetArea(), 2.0f);
  EXPECT_EQ(Polygon("triangle_line")->GetPolygon(1)->GetArea(), 2.0f);
  EXPECT_EQ(Polygon("quad")->GetPolygon(0)->GetArea(), 6.0f);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(ParticlePolygon, ListsAreBoundedAndBadPolygonsRefused) {
  std::vector<std::vector<float>> Many(129, std::vector<float>{4, 0, 0, 0, 1, 0, 0, 0, 1, 0});
  Many[1][0] = 7;  // not 2 to 4 edges
  ASSERT_TRUE(Load(ParticleDesc::Polygons("many", Many)));
  tQFPolygon* p = Polygon("many");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetNumPolygons(), 127) << "the first 128 are read, one refused";
  EXPECT_TRUE(Asserted("holds 129 polygons", true));
  EXPECT_TRUE(Asserted("Invalid number of edges"));
  // A negative count adds none; a count beyond the record fails it.
  EXPECT_TRUE(Load(ParticleDesc::Polygons("neg", {}, -4)));
  EXPECT_EQ(Polygon("neg")->GetNumPolygons(), 0);
  EXPECT_EQ(Polygon("neg")->GetRandomPolygon(), nullptr);
  Load(ParticleDesc::Polygons("cut", {{4, 0, 0, 0, 1, 0, 0, 0, 1, 0}}, 50000000));
  EXPECT_TRUE(Asserted("while loading asset 'cut'", true)) << m_Asserts.Describe();
  // Adding to a list with no room.
  const qfvector Zero(0, 0, 0);
  EXPECT_FALSE(Polygon("neg")->AddPolygon(4, &Zero, &Zero, &Zero));
  EXPECT_TRUE(Asserted("No polys claimed"));
}

TEST_F(ParticlePolygon, EmittersTakeTheirPointsFromTheListByEmitType) {
  // A line polygon along +X from (0, 0, 10) of length 4 whose particles
  // leave along +Y.
  std::string Records = ParticleDesc::Material() + ParticleDesc::Polygons("line", {{2, 0, 0, 10, 4, 0, 0, 0, 1, 0}});
  for (int32_t Type : {1, 2, 3}) {
    Emitter e;
    e.m_Name = "t" + std::to_string(Type);
    e.m_EmitType = Type;
    e.m_Polygon = "line";
    e.m_Count = 40;
    Records += EmitterRecord(e);
  }
  Emitter Missing;
  Missing.m_Name = "missing";
  Missing.m_EmitType = 3;
  Missing.m_Polygon = "nowhere";
  Missing.m_Location = {5, 6, 7};
  Records += EmitterRecord(Missing);
  ASSERT_TRUE(Load(Records));
  for (int32_t Type : {1, 2, 3}) {
    tQFEmitter* p = Sprite(("t" + std::to_string(Type)).c_str());
    ASSERT_NE(p, nullptr);
    for (int32_t i = 0; i < p->GetNumParticles(); ++i) {
      const qfvector& v = p->GetPositions()[i];
      EXPECT_EQ(v.Y, 0.0f) << Type << " " << i;
      EXPECT_EQ(v.Z, 10.0f) << Type << " " << i;
      if (Type == 1) {
        EXPECT_EQ(v.X, 0.0f) << i;
      }
      EXPECT_GE(v.X, 0.0f);
      EXPECT_LE(v.X, Type == 3 ? 8.0f : 4.0f);
      // The polygon's axis: out along its normal.
      EXPECT_GT(p->GetVelocities()[i].Y, 0.0f);
    }
  }
  // A list no package holds is made empty: its particles start at the
  // emitter's location, along its direction.
  tQFEmitter* p = Sprite("missing");
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->GetEmitPolygon(), nullptr);
  EXPECT_EQ(p->GetEmitPolygon()->GetNumPolygons(), 0);
  for (int32_t i = 0; i < p->GetNumParticles(); ++i) {
    EXPECT_TRUE(Same(p->GetPositions()[i], qfvector(5, 6, 7, 0))) << i;
    EXPECT_GT(p->GetVelocities()[i].Y, 0.0f) << i;
  }
  EXPECT_EQ(Step(p, 30), 30);
  ClearQueue();
}
