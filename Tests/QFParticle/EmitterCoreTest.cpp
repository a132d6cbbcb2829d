// The emitter core: its generator, its record and references, birth and
// rate, and the step of one particle.
#include <cmath>
#include <map>

#include "LoadingManager/LoadingManager.h"
#include "ParticleFixture.h"
#include "QFAsset/QFAssetPool.h"
#include "QFMaths/QFTrig.h"
#include "QFScreen/QFScreen.h"
#include "Support/HeapHelpers.h"
#include "Support/WaitFor.h"

using ParticleDesc::Emitter;
using ParticleDesc::EmitterRecord;

namespace {
// One step of the generator, written out here so that a test can predict the seed after a known
// number of draws. The unsigned arithmetic wraps modulo 2^32, which the sequence depends on. From
// seed 0 the product vanishes and only the addend is left, 1079528463, the value the first test
// expects after one draw.
uint32_t NextSeed(uint32_t Seed) { return Seed * 1103515245u + 0x40584C0Fu; }

// Adds nothing to ParticleTest. It is a type of its own because TEST_F groups tests by fixture
// class, which keeps these apart from the single-particle tests further down.
class QFParticleCore : public ParticleTest {};
}  // namespace

// Both kinds of draw start again from seed 0, so they must rest on the same raw number. RandF (1)
// gives 27707 out of 131071, and 27707 leaves 7 when divided by 100, which is what Rand (100) has
// to return.
TEST_F(QFParticleCore, TheGeneratorFollowsTheEnginesSequenceWithItsOwnSeed) {
  tQFEmitter::SetRandSeed(0);
  EXPECT_EQ(tQFEmitter::RandF(1.0f), 27707.0f / 131071.0f);
  EXPECT_EQ(tQFEmitter::GetRandSeed(), 1079528463u);
  tQFEmitter::SetRandSeed(0);
  EXPECT_EQ(tQFEmitter::Rand(100), 7u);
  const uint32_t Seed = tQFEmitter::GetRandSeed();
  EXPECT_EQ(tQFEmitter::Rand(0), 0u);
  EXPECT_EQ(tQFEmitter::GetRandSeed(), Seed) << "Rand (0) draws nothing";
}

// Two records that differ in version, bubble block and spawn name are loaded together, so each
// value read from the second has its absent counterpart in the first. Two copies its angles from
// One and then replaces only what the later blocks carry.
TEST_F(QFParticleCore, TheRecordStoresAnglesInEngineUnitsAndReadsTheBlocksByVersionAndSpawnName) {
  Emitter One;
  One.m_Name = "one";
  One.m_Version = 1;
  One.m_Angles = {1.0f, -1.0f, 0.5f, 0.0f};
  Emitter Two = One;
  Two.m_Name = "two";
  Two.m_Version = 2;
  // Amplitude, period and phase are the first, third and fifth values: 5, 1.5 and 1.0. The phase
  // is an angle, so it is converted like the emission angles and reads back as 651.
  Two.m_Bubble = {5, 0.5f, 1.5f, 0.1f, 1.0f, 0.2f};
  // The die-on-collision flag belongs to the spawn block, so it needs a spawn name that is not
  // empty; without one the flag would not be read.
  Two.m_Spawn = "spawner";
  Two.m_DieOnCollision = 1;
  ASSERT_TRUE(Load(ParticleDesc::Material() + EmitterRecord(One) + EmitterRecord(Two)));
  tQFEmitter* p1 = Sprite("one");
  tQFEmitter* p2 = Sprite("two");
  ASSERT_TRUE(p1 && p2);
  // At 4096 units to a turn one radian is 651.9 units, and the fraction is cut towards zero: 1.0
  // gives 651, -1.0 gives -651 rather than -652, and 0.5 gives 325 rather than 326.
  EXPECT_EQ(p1->GetOffAxis(), 651);
  EXPECT_EQ(p1->GetOffAxisVariation(), -651);
  EXPECT_EQ(p1->GetOffPlane(), 325);
  // Version 1: no bubble block, so no bubble array; an empty spawn name
  // skips the spawn block.
  EXPECT_EQ(p1->GetBubbleAmplitude(), 0.0f);
  EXPECT_EQ(p1->GetBubblePeriod(), 0.0f);
  EXPECT_EQ(p1->GetBubblePhase(), 0);
  EXPECT_EQ(p1->GetBubbles(), nullptr);
  EXPECT_FALSE(p1->GetDieOnCollision());
  EXPECT_EQ(p2->GetBubbleAmplitude(), 5.0f);
  EXPECT_EQ(p2->GetBubblePeriod(), 1.5f);
  EXPECT_EQ(p2->GetBubblePhase(), 651);
  EXPECT_NE(p2->GetBubbles(), nullptr);
  EXPECT_TRUE(p2->GetDieOnCollision());
  // Loaded emitters are awake.
  EXPECT_FALSE(p1->GetDormant());
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// Follows one reference through its whole life: made from a source, compared field by field,
// reset, and released. The record's values are mostly distinct from one another, so that a field
// copied into the wrong place shows up.
TEST_F(QFParticleCore, AReferenceCopiesTheRecordKeepsItsOwnDragAndResetGivesEverythingBack) {
  Emitter e;
  e.m_Angles = {0.3f, 0.1f, 0.2f, 0.05f};
  e.m_Speed = 45;
  e.m_Variation = 0.3f;
  e.m_Respawn = 0;
  e.m_Lifespan = 3;
  e.m_Rate = 4;
  e.m_Count = 12;
  e.m_Forces = {"g"};
  e.m_Planes = {"floor", "wall"};
  e.m_EmitType = 3;
  e.m_Bubble = {2, 0.1f, 1, 0.2f, 0.4f, 0.3f};
  e.m_Spawn = "s";
  e.m_DieOnCollision = 1;
  ASSERT_TRUE(Load(ParticleDesc::Material() + ParticleDesc::Force("g", {0, 0, 0}, {0, 0, -1}, 30) +
                   ParticleDesc::Plane("floor", {0, 0, -50}, {0, 0, 1}, 0.5f, 0.1f) +
                   ParticleDesc::Plane("wall", {50, 0, 0}, {-1, 0, 0}, 0.5f, 0.1f) +
                   ParticleDesc::Polygons("poly", {{4, 0, 0, 0, 1, 0, 0, 0, 1, 0}}) + EmitterRecord(e)));
  tQFSpriteEmitter* pSource = Sprite("e");
  ASSERT_NE(pSource, nullptr);
  // Gives the source a drag that is not 0. Without this the later check that the copy's drag is 0
  // would pass even if drag were copied.
  pSource->SetDrag(0.4f);
  std::vector<tQFAsset*> Shared = {pSource->GetAttachedForce(0), pSource->GetPlane(0), pSource->GetPlane(1),
                                   pSource->GetEmitPolygon(), pSource->GetEmitAsset()};
  // Counts before the copy exists. The test compares differences, not absolute numbers, because
  // the source and the pool may hold references of their own.
  std::map<tQFAsset*, int32_t> Before;
  for (tQFAsset* a : Shared) {
    ASSERT_NE(a, nullptr);
    Before[a] = a->GetReferenceCount();
  }
  // Taken after Shared and Before have allocated their storage and before the copy is made, so the
  // containers of the test do not enter the difference. The later Before[a] lookups find keys that
  // are already there and so insert nothing.
  const int64_t Held = HeapBlocksHeld();

  tQFSpriteEmitter* pCopy = tQFAssetPool::Reference<tQFSpriteEmitter>("copy", *pSource, 0);
  ASSERT_NE(pCopy, nullptr);
  EXPECT_TRUE(Same(pCopy->GetLocation(), pSource->GetLocation()));
  EXPECT_TRUE(Same(pCopy->GetDirection(), pSource->GetDirection()));
  EXPECT_EQ(pCopy->GetOffAxis(), pSource->GetOffAxis());
  EXPECT_EQ(pCopy->GetOffAxisVariation(), pSource->GetOffAxisVariation());
  EXPECT_EQ(pCopy->GetOffPlane(), pSource->GetOffPlane());
  EXPECT_EQ(pCopy->GetOffPlaneVariation(), pSource->GetOffPlaneVariation());
  EXPECT_EQ(pCopy->GetEmitSpeed(), 45.0f);
  EXPECT_EQ(pCopy->GetEmitVariation(), pSource->GetEmitVariation());
  EXPECT_FALSE(pCopy->GetRespawn());
  EXPECT_EQ(pCopy->GetLifespan(), pSource->GetLifespan());
  EXPECT_EQ(pCopy->GetEmitRate(), pSource->GetEmitRate());
  EXPECT_EQ(pCopy->GetNumParticles(), 12);
  EXPECT_EQ(pCopy->GetEmitType(), 3);
  EXPECT_EQ(pCopy->GetBubbleAmplitude(), 2.0f);
  EXPECT_EQ(pCopy->GetBubbleAmplitudeVariation(), pSource->GetBubbleAmplitudeVariation());
  EXPECT_EQ(pCopy->GetBubblePeriod(), pSource->GetBubblePeriod());
  EXPECT_EQ(pCopy->GetBubblePeriodVariation(), pSource->GetBubblePeriodVariation());
  EXPECT_EQ(pCopy->GetBubblePhase(), pSource->GetBubblePhase());
  EXPECT_EQ(pCopy->GetBubblePhaseVariation(), pSource->GetBubblePhaseVariation());
  EXPECT_TRUE(pCopy->GetDieOnCollision());
  float SpawnSource[6], SpawnCopy[6];
  pSource->GetSpawnSettings(SpawnSource);
  pCopy->GetSpawnSettings(SpawnCopy);
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(SpawnCopy[i], SpawnSource[i]) << i;
  EXPECT_EQ(pCopy->GetSpawnMultiplier(), pSource->GetSpawnMultiplier());
  // Drag and frame rate are the reference's own defaults.
  EXPECT_EQ(pCopy->GetDrag(), 0.0f);
  EXPECT_EQ(pCopy->GetFrameRate(), FPS);
  // The same forces, planes, polygon list and material, one more reference each.
  EXPECT_EQ(pCopy->GetAttachedForce(0), pSource->GetAttachedForce(0));
  EXPECT_EQ(pCopy->GetPlane(1), pSource->GetPlane(1));
  EXPECT_EQ(pCopy->GetEmitPolygon(), pSource->GetEmitPolygon());
  for (tQFAsset* a : Shared) EXPECT_EQ(a->GetReferenceCount(), Before[a] + 1) << a->GetName();

  // Reset must drop the shared assets while the emitter object itself still exists, so the counts
  // are checked here, ahead of Release. Checking only at the end could not tell which of the two
  // calls gave them back.
  pCopy->Reset();
  for (tQFAsset* a : Shared) EXPECT_EQ(a->GetReferenceCount(), Before[a]) << a->GetName();
  EXPECT_EQ(pCopy->GetNumParticles(), 0);
  EXPECT_EQ(pCopy->GetNumForces(), 0);
  EXPECT_EQ(pCopy->GetNumPlanes(), 0);
  pCopy->Release();
  // The heap is compared only after the queue of safe releases has been run, four rounds of it, so
  // that blocks whose release was put off are not counted as still held.
  for (int32_t i = 0; i < 4; ++i) tQFAsset::DoQueuedSafeReleases(nullptr, nullptr);
  EXPECT_EQ(HeapBlocksHeld(), Held) << "the reference's arrays and object are given back";
}

// How the record's rate, lifespan and count are reconciled.
TEST_F(QFParticleCore, RateAndLifespanAreReconciledWithTheCount) {
  // The second case depends on this rate: 10 particles at 60 frames a second give the ceiling of
  // 600 births a second.
  ASSERT_EQ(FPS, 60.0f);
  struct Case {
    float m_Rate, m_Lifespan;
    int32_t m_Count;
    float m_WantRate, m_WantLifespan;
  };
  // For 10 particles living 1 second the rate may lie from 10 (count / lifespan) to 600 (count ×
  // frame rate). 20 is inside and stays, and 1000 comes down to 600. 2 is too low, but there the
  // rate is kept and the lifespan becomes 10 / 2 = 5 seconds, so that all 10 can be alive
  // together.
  const Case Cases[] = {
      {0, 2, 10, 5, 2},        // rate 0: count / lifespan
      {1000, 1, 10, 600, 1},   // above count × frame rate: lowered to it
      {2, 1, 10, 2, 5},        // below count / lifespan: the lifespan lengthens
      {20, 1, 10, 20, 1},      // in between: kept
  };
  std::string Records = ParticleDesc::Material();
  for (size_t i = 0; i < std::size(Cases); ++i) {
    Emitter e;
    e.m_Name = "r" + std::to_string(i);
    e.m_Rate = Cases[i].m_Rate;
    e.m_Lifespan = Cases[i].m_Lifespan;
    e.m_Count = Cases[i].m_Count;
    Records += EmitterRecord(e);
  }
  ASSERT_TRUE(Load(Records));
  for (size_t i = 0; i < std::size(Cases); ++i) {
    tQFEmitter* p = Sprite(("r" + std::to_string(i)).c_str());
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->GetEmitRate(), Cases[i].m_WantRate) << i;
    EXPECT_FLOAT_EQ(p->GetLifespan(), Cases[i].m_WantLifespan) << i;
  }
}

// Birth is driven by age alone: particles start with negative ages, staggered by 1 / rate, and
// count as born once the age reaches 0. Here 6 / 5 = 1.2 is below the rate of 20, so neither rate
// nor lifespan is adjusted, and 20 frames are a third of a second, too short for a particle to die
// and blur the record.
TEST_F(QFParticleCore, ParticleIIsBornIOverTheRateAfterTheFirstStep) {
  Emitter e;
  e.m_Rate = 20;  // one birth every three steps at 60 Hz
  e.m_Lifespan = 5;
  e.m_Count = 6;
  ASSERT_TRUE(Load(ParticleDesc::Material() + EmitterRecord(e)));
  tQFEmitter* p = Sprite("e");
  ASSERT_NE(p, nullptr);
  // The extra 0.0001 keeps births off the exact step boundary. Particle 1 starts at -0.0501; three
  // steps of 1/60 bring it to about -0.0001, still unborn, and the fourth takes it past 0.
  for (int32_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(p->GetAges()[i], -(i / 20.0f) - 0.0001f) << i;
  // Track the step on which each particle first reaches age 0.
  std::vector<int32_t> BornOn(6, -1);
  for (int32_t Frame = 1; Frame <= 20; ++Frame) {
    ASSERT_EQ(Step(p, 1), 1);
    for (int32_t i = 0; i < 6; ++i)
      if (BornOn[i] < 0 && p->GetAges()[i] >= 0.0f) BornOn[i] = Frame;
  }
  ClearQueue();
  for (int32_t i = 0; i < 6; ++i) {
    // The first step whose accumulated time reaches i / rate + 0.0001.
    int32_t Want = 1;
    float Age = -(i / 20.0f) - 0.0001f;
    while ((Age += 1.0f / 60.0f) < 0.0f) ++Want;
    // Want is found by adding 1/60 again and again, as the ages themselves grow, and not by a
    // division, whose rounding could land on the neighbouring step. The last particle starts at
    // -0.2501 and comes on step 16, well inside the 20 frames watched.
    EXPECT_EQ(BornOn[i], Want) << i;
  }
  EXPECT_EQ(BornOn[0], 1);
  EXPECT_EQ(BornOn[1], 4);
}

TEST_F(QFParticleCore, AnOffAxisVariationOfZeroGivesExactlyTheOffAxisAngle) {
  Emitter e;
  e.m_Angles = {0.5f, 0.0f, 0.0f, 0.0f};
  // At 60 steps a second a speed of 60 is 1 unit a step, and velocities are held per step, so they
  // can be compared with the cosine and sine directly.
  e.m_Speed = 60;
  ASSERT_TRUE(Load(ParticleDesc::Material() + EmitterRecord(e)));
  tQFEmitter* p = Sprite("e");
  ASSERT_NE(p, nullptr);
  // Direction +Y: the axis frame's X is +X and its Y is −Z, so a tilt a
  // about X leans the direction to (0, cos a, sin a).
  const int32_t a = 325;
  // No step has been made yet: the velocities are already set when the emitter has loaded, for
  // unborn particles too.
  for (int32_t i = 0; i < p->GetNumParticles(); ++i) {
    const qfvector& v = p->GetVelocities()[i];
    EXPECT_NEAR(v.X, 0.0f, 1e-6f) << i;
    EXPECT_NEAR(v.Y, QFTrig_Cos(a), 1e-5f) << i;
    EXPECT_NEAR(v.Z, QFTrig_Sin(a), 1e-5f) << i;
  }
}

TEST_F(QFParticleCore, ADormantEmitterAgesOnlyItsLiveParticlesAndIsCulledWhenNoneIsLeft) {
  Emitter e;
  e.m_Rate = 30;
  e.m_Lifespan = 1;
  e.m_Count = 30;
  ASSERT_TRUE(Load(ParticleDesc::Material() + EmitterRecord(e)));
  tQFEmitter* p = Sprite("e");
  ASSERT_NE(p, nullptr);
  // Ten steps are a sixth of a second. At 30 births a second particles 0 to 4 are alive by then,
  // while particle 5 stands at about -0.0001 and is still unborn, so the loop below meets both
  // kinds.
  ASSERT_EQ(Step(p, 10), 10);
  p->SetDormant(true);
  // A copy, because GetAges points into the array the next step writes to.
  const std::vector<float> Ages(p->GetAges(), p->GetAges() + 30);
  ASSERT_EQ(Step(p, 1), 1);
  for (int32_t i = 0; i < 30; ++i) {
    if (Ages[i] < 0.0f)
      EXPECT_EQ(p->GetAges()[i], Ages[i]) << "unborn particle " << i << " stays unborn";
    else
      EXPECT_FLOAT_EQ(p->GetAges()[i], Ages[i] + 1.0f / 60.0f) << i;
  }
  // The live ones live out their lifespan; then the emitter is culled.
  Step(p, 70);
  // The youngest live particle was about 0.03 seconds old when the emitter went dormant, so 71
  // steps carry all five past their lifespan of 1 second. The number of steps made is not checked,
  // since the emitter is culled part of the way through.
  EXPECT_FALSE(p->IsActive());
  EXPECT_EQ(p->IsVisible(QFCULL_ONSCREEN, QFCamera_GetCurrent()), QFCULL_CULLED);
  // Waking is enough to make it visible again: the unborn particles kept their negative ages and
  // still have their births ahead of them.
  p->SetDormant(false);
  EXPECT_NE(p->IsVisible(QFCULL_ONSCREEN, QFCamera_GetCurrent()), QFCULL_CULLED);
  ClearQueue();
}

TEST_F(QFParticleCore, ACulledEmitterIsNotStepped) {
  Emitter e;
  e.m_Location = {0, 100, 0};
  ASSERT_TRUE(Load(ParticleDesc::Material() + EmitterRecord(e)));
  tQFEmitter* p = Sprite("e");
  ASSERT_NE(p, nullptr);
  // Shows that the emitter is stepped while in view. Otherwise the 0 expected after the move could
  // come from an emitter that never stepped at all.
  ASSERT_EQ(Step(p, 30), 30);
  ClearQueue();
  // Far behind the camera.
  msmatrix Behind = *QFMatrix_GetUnity();
  Behind.m44[1][3] = -100000.0f;
  *p->GetStack() = Behind;
  const std::vector<qfvector> Positions(p->GetPositions(), p->GetPositions() + p->GetNumParticles());
  const std::vector<float> Ages(p->GetAges(), p->GetAges() + p->GetNumParticles());
  EXPECT_EQ(Step(p, 10), 0);
  for (int32_t i = 0; i < p->GetNumParticles(); ++i) {
    EXPECT_TRUE(Same(p->GetPositions()[i], Positions[i])) << i;
    EXPECT_EQ(p->GetAges()[i], Ages[i]) << i;
  }
}

// ---------------------------------------------------------------------------
// The step of one particle
// ---------------------------------------------------------------------------
namespace {
// Fixture for tests that place a single particle by hand, make one step and compare the result
// with worked numbers.
class QFParticleStep : public ParticleTest {
 protected:
  // A one-particle emitter at (0, 0, 50) whose particle is set by hand.
  tQFEmitter* OneParticle(Emitter e, const std::string& More = "") {
    e.m_Count = 1;
    // A lifespan of 1 is replaced by 10, even when the caller set it on purpose. Particles placed
    // at age 1 are then well inside their life. A test that needs the real value has to read it
    // back from the emitter.
    e.m_Lifespan = e.m_Lifespan == 1.0f ? 10.0f : e.m_Lifespan;
    e.m_Location = {0, 0, 50};
    if (!Load(ParticleDesc::Material() + More + EmitterRecord(e))) return nullptr;
    tQFEmitter* p = Sprite(e.m_Name.c_str());
    // Particle 0 starts at -0.0001 whatever the rate, so a single step of 1/60 is enough for its
    // birth. Being born here, it does not have its hand-set position and velocity replaced by a
    // birth later.
    if (p) Step(p, 1);  // born
    ClearQueue();
    return p;
  }
  // One step of the emitter's own (it is at the identity).
  static void Once(tQFEmitter* p) { p->PreRender(); }
};

// Compares component by component, not by distance. A component that is not a number fails the
// comparison, so broken arithmetic cannot pass as near.
bool Near(const qfvector& a, const qfvector& b, float Tolerance = 1e-5f) {
  return std::fabs(a.X - b.X) <= Tolerance && std::fabs(a.Y - b.Y) <= Tolerance && std::fabs(a.Z - b.Z) <= Tolerance;
}
}  // namespace

TEST_F(QFParticleStep, PlaneHitsBounceAndFiniteEdgesLetParticlesThrough) {
  // Four edges, six floats each, around the square from -1 to 1 in X and Y. A particle at X 0.5 is
  // therefore inside every edge and one at X 5 is beyond one of them.
  const std::vector<std::vector<float>> Square = {
      {0, -1, 0, -1, 0, 0}, {1, 0, 0, 0, -1, 0}, {0, 1, 0, 1, 0, 0}, {-1, 0, 0, 0, 1, 0}};
  struct Case {
    const char* m_What;
    bool m_bFinite;
    qfvector m_Position, m_Velocity;
    qfvector m_WantPosition, m_WantVelocity;
  };
  const float e = 0.5f, f = 0.25f;
  // A hit flips the velocity along the normal and scales it by e, while the part along the plane
  // loses the share f: (1, 0, -1) becomes (0.75, 0, 0.5). The particle keeps its movement along
  // the plane but ends 1 unit off it, on the side it came from: Z 1 from above, -1 from below.
  // Starting and ending on the plane counts as coming from above.
  const Case Cases[] = {
      {"from 1 to 0: a hit, bounced", false, {0, 0, 1}, {1, 0, -1}, {1, 0, 1}, {1 - f, 0, e}},
      {"both distances 0: a hit", false, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {1 - f, 0, 0}},
      {"from below: pushed back below", false, {0, 0, -1}, {0, 0, 2}, {0, 0, -1}, {0, 0, -2 * e}},
      {"inside every edge of a finite plane: a hit", true, {0.5f, 0, 1}, {0, 0, -2}, {0.5f, 0, 1}, {0, 0, 2 * e}},
      {"outside one edge: passes through", true, {5, 0, 1}, {0, 0, -2}, {5, 0, -1}, {0, 0, -2}},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.m_What);
    const std::string Name = c.m_bFinite ? "sq" : "inf";
    Emitter em;
    // The case's index in the array makes the name unique, since all five emitters are loaded
    // within the same test.
    em.m_Name = std::string("p") + std::to_string(&c - Cases);
    em.m_Planes = {Name};
    // Cases share the two planes, so a plane's record is added only for the first case that names
    // it; afterwards the lookup finds it and the string stays empty.
    const std::string Planes = Plane(Name.c_str()) ? std::string()
                               : c.m_bFinite     ? ParticleDesc::Plane(Name, {0, 0, 0}, {0, 0, 1}, e, f, Square)
                                                 : ParticleDesc::Plane(Name, {0, 0, 0}, {0, 0, 1}, e, f);
    tQFEmitter* p = OneParticle(em, Planes);
    ASSERT_NE(p, nullptr);
    p->SetParticle(0, c.m_Position, c.m_Velocity, 1.0f);
    Once(p);
    EXPECT_TRUE(Near(p->GetPositions()[0], c.m_WantPosition))
        << p->GetPositions()[0].X << " " << p->GetPositions()[0].Y << " " << p->GetPositions()[0].Z;
    EXPECT_TRUE(Near(p->GetVelocities()[0], c.m_WantVelocity))
        << p->GetVelocities()[0].X << " " << p->GetVelocities()[0].Y << " " << p->GetVelocities()[0].Z;
  }
}

// A hit ends the particle by setting its age to the lifespan. With respawn off nothing brings it
// back, so the emitter turns inactive, stays so over further steps and draws nothing.
TEST_F(QFParticleStep, DyingOnAHitWithoutRespawnEndsTheParticleForGood) {
  Emitter e;
  e.m_Respawn = 0;
  e.m_Spawn = "s";
  e.m_DieOnCollision = 1;
  e.m_Planes = {"floor"};
  tQFEmitter* p = OneParticle(e, ParticleDesc::Plane("floor", {0, 0, 0}, {0, 0, 1}, 0.5f, 0.1f));
  ASSERT_NE(p, nullptr);
  // Z goes from 1 to -1 in one step, which crosses the floor. The plane has no edges, so the 100
  // in Y does not matter.
  p->SetParticle(0, qfvector(0, 100, 1), qfvector(0, 0, -2), 1.0f);
  Once(p);
  EXPECT_EQ(p->GetAges()[0], p->GetLifespan());
  EXPECT_FALSE(p->IsActive());
  for (int32_t i = 0; i < 5; ++i) Once(p);
  EXPECT_FALSE(p->IsActive());
  m_GX.Recording().Clear();
  p->Render();
  EXPECT_EQ(m_GX.Recording().draws.size(), 0u) << "never drawn again";
}

// A step takes at most one lifespan off a particle's age, however far past its end it is, so a
// long overdue particle needs several steps to come back into range.
TEST_F(QFParticleStep, AParticleDeadForThreeLifespansIsRebornOnThreeConsecutiveSteps) {
  Emitter e;
  e.m_Lifespan = 1.0f;
  e.m_Rate = 1.0f;
  tQFEmitter* p = OneParticle(e);
  ASSERT_NE(p, nullptr);
  // Read back from the emitter because OneParticle has turned the 1 into 10. The age starts at 35,
  // and the steps leave about 25.02, 15.03 and 5.05; the fourth finds it below 10 and only adds
  // 1/60, giving about 5.07.
  const float L = p->GetLifespan(), dt = 1.0f / 60.0f;
  p->SetParticle(0, qfvector(0, 0, 0), qfvector(0, 0, 0), 3.5f * L);
  for (int32_t Step = 1; Step <= 4; ++Step) {
    Once(p);
    const float Want = Step <= 3 ? (3.5f - Step) * L + Step * dt : 0.5f * L + Step * dt;
    EXPECT_NEAR(p->GetAges()[0], Want, 1e-4f) << "step " << Step;
  }
}

TEST_F(QFParticleStep, DragAndForcesChangeTheVelocityByTheirFormulas) {
  ASSERT_EQ(FPS, 60.0f);
  {
    tQFEmitter* p = OneParticle(Emitter());
    ASSERT_NE(p, nullptr);
    p->SetDrag(0.5f);
    p->SetParticle(0, qfvector(0, 100, 0), qfvector(4, 0, 0), 1.0f);
    Once(p);
    // At 60 steps a second a drag of 0.5 takes a quarter of the present velocity each step, not a
    // fixed amount: 4 becomes 3, then 2.25.
    EXPECT_FLOAT_EQ(p->GetVelocities()[0].X, 3.0f);
    Once(p);
    EXPECT_FLOAT_EQ(p->GetVelocities()[0].X, 2.25f);
  }
  {
    // Spherical with decay: (strength / 30) / (1 + L × decay)² towards the
    // location, times (30 / 60)².
    Emitter e;
    e.m_Name = "sph";
    e.m_Forces = {"pull"};
    tQFEmitter* p = OneParticle(e, ParticleDesc::Force("pull", {0, 100, 0}, {0, 0, 1}, 300, 1, 0, 0.1f, 0.2f));
    ASSERT_NE(p, nullptr);
    p->SetParticle(0, qfvector(10, 100, 0), qfvector(0, 0, 0), 1.0f);
    Once(p);
    // The particle is 10 units away and the decay is 0.2, so the divisor is 3 × 3 = 9 and s is 10
    // / 9, about 1.11. A quarter of that, about 0.28, is gained in one step, and it is negative
    // because the force lies towards -X.
    const float s = (300.0f / 30.0f) / ((1.0f + 10.0f * 0.2f) * (1.0f + 10.0f * 0.2f));
    EXPECT_NEAR(p->GetVelocities()[0].X, -s * 0.25f, 1e-5f);
    EXPECT_NEAR(p->GetVelocities()[0].Y, 0.0f, 1e-6f);
  }
}

// The turbulence state lives in the force, not in the emitter, so two emitters sharing a force
// move it twice a frame. The last pass returns to the first emitter to show that the other's step
// in between changes nothing about this.
TEST_F(QFParticleStep, AForceSharedByTwoEmittersMovesItsTurbulenceOncePerEmitterStep) {
  Emitter a, b;
  a.m_Name = "a";
  b.m_Name = "b";
  a.m_Forces = b.m_Forces = {"wind"};
  // With one particle living 100 seconds no rebirth falls within the test. A rebirth could draw
  // from the generator as well and upset the count of three draws.
  a.m_Lifespan = b.m_Lifespan = 100;
  a.m_Count = b.m_Count = 1;
  ASSERT_TRUE(Load(ParticleDesc::Material() + ParticleDesc::Force("wind", {0, 0, 0}, {1, 0, 0}, 30, 0, 0.01f, 1.0f) +
                   EmitterRecord(a) + EmitterRecord(b)));
  tQFEmitter* pa = Sprite("a");
  tQFEmitter* pb = Sprite("b");
  tQFForce* pWind = Force("wind");
  ASSERT_TRUE(pa && pb && pWind);
  pa->PreRender();  // both born: from now on a step draws only the turbulence
  pb->PreRender();
  for (tQFEmitter* p : {pa, pb, pa}) {
    const qfvector Before = pWind->GetCurrentDirection();
    const uint32_t Seed = tQFEmitter::GetRandSeed();
    p->PreRender();
    EXPECT_EQ(tQFEmitter::GetRandSeed(), NextSeed(NextSeed(NextSeed(Seed)))) << "three draws, one per axis";
    EXPECT_FALSE(Same(pWind->GetCurrentDirection(), Before)) << p->GetName();
  }
}

TEST_F(QFParticleStep, TheBoundsSimulationRunsItsFramesByCountAndLifespan) {
  struct Case {
    int32_t m_Count;
    float m_Lifespan;
    int32_t m_Want;
  };
  // The lifespan in frames is the least that is run: 2 seconds give 120 and 40 seconds give 2400.
  // Short lives are run for longer, and the fewer the particles the more frames they get: 100
  // frames for 100 particles, 1000 for 5, though 1 second is only 60.
  const Case Cases[] = {{100, 1, 100}, {400, 2, 120}, {5, 1, 1000}, {5, 40, 2400}};
  for (const Case& c : Cases)
    EXPECT_EQ(tQFEmitter::BoundsFrames(c.m_Count, c.m_Lifespan, 60.0f), c.m_Want) << c.m_Count << " " << c.m_Lifespan;
  // An emitter's cull sphere holds every position its simulation reached.
  Emitter e;
  e.m_Forces = {"g"};
  e.m_Lifespan = 2;
  ASSERT_TRUE(Load(ParticleDesc::Material() + ParticleDesc::Force("g", {0, 0, 0}, {0, 0, -1}, 30) + EmitterRecord(e)));
  tQFEmitter* p = Sprite("e");
  ASSERT_NE(p, nullptr);
  // The test has not stepped this emitter, so the extent of the box comes from the simulation made
  // while loading.
  const tQFCullBox& Box = p->GetCullBox();
  EXPECT_LT(Box.m_Min.Z, -100.0f) << "gravity pulled the particles down";
  EXPECT_GT(Box.m_Max.Y, 100.0f) << "they flew out along +Y";
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// ---------------------------------------------------------------------------
// Loading beside the main thread
// ---------------------------------------------------------------------------
TEST_F(QFParticleCore, EmittersLoadOnTheLoadingThreadWhileTheMainThreadStepsOneSharingTheirForce) {
  Emitter Main;
  Main.m_Name = "main";
  Main.m_Forces = {"wind"};
  Main.m_Count = 50;
  ASSERT_TRUE(Load(ParticleDesc::Material() +
                   ParticleDesc::Force("wind", {0, 0, 0}, {0, 0, -1}, 30, 0, 0.01f, 1.0f) + EmitterRecord(Main)));
  std::string Records;
  for (int32_t i = 0; i < 4; ++i) {
    Emitter e;
    e.m_Name = "late" + std::to_string(i);
    e.m_Forces = {"wind"};
    e.m_Count = 400;
    e.m_Lifespan = 2;
    e.m_EmitType = 3;
    e.m_Polygon = "strip";
    Records += EmitterRecord(e);
  }
  // The package brings its own polygon list but no record for the wind, so the late emitters have
  // to find the force that is already loaded.
  WritePackage("late.ast", "set QFAS\n" + ParticleDesc::Polygons("strip", {{4, 0, 0, 0, 3, 0, 0, 0, 1, 0}}) + Records);
  tQFEmitter* pMain = Sprite("main");
  ASSERT_NE(pMain, nullptr);
  tLoadingManager::Init();
  g_pLoadingManager->Initialise(true);
  // The completion callback writes to this through its last argument, so it must outlive the load.
  bool bLoaded = false;
  tLMFile* pFile = g_pLoadingManager->LoadFile(
      "late.ast", tQFAssetPool::GetCurrentGroup(), nullptr,
      [](tLMFileResult, tLMFile*, void* pDone) { *static_cast<bool*>(pDone) = true; }, &bLoaded);
  ASSERT_NE(pFile, nullptr);
  // The main thread steps (moving the wind's turbulence and drawing from
  // both generators) until the package has come.
  int32_t Steps = 0;
  // Each try makes one step, empties the queue that the step filled and then calls Update, which
  // moves the load forward. Without Update in the loop the wait could run out with the package
  // never reported.
  EXPECT_TRUE(WaitFor([&] {
    Step(pMain, 1);
    ClearQueue();
    ++Steps;
    g_pLoadingManager->Update();
    return bLoaded;
  }));
  EXPECT_GT(Steps, 0);
  for (int32_t i = 0; i < 4; ++i) {
    tQFEmitter* p = Sprite(("late" + std::to_string(i)).c_str());
    ASSERT_NE(p, nullptr) << i;
    EXPECT_EQ(p->GetNumParticles(), 400);
    EXPECT_EQ(p->GetAttachedForce(0), pMain->GetAttachedForce(0)) << "one wind";
    EXPECT_EQ(Step(p, 2), 2);
  }
  ClearQueue();
  // The test gives up its hold on the file first, then the cache is flushed, and the manager is
  // shut down last, since both earlier calls need it to exist.
  pFile->DecRef();
  g_pLoadingManager->FileCacheFlush();
  tLoadingManager::Shutdown();
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// ---------------------------------------------------------------------------
// Outside input
// ---------------------------------------------------------------------------
TEST_F(QFParticleCore, RecordsOutsideTheirBoundsAreRefusedOrReplacedAndReported) {
  Emitter LongName;
  LongName.m_Name = "long_name";
  // The overlong name is that of a force the record refers to; the emitter's own name is short, so
  // the report can still say which asset failed.
  LongName.m_Forces = {std::string(300, 'f')};
  Emitter NoParticles;
  NoParticles.m_Name = "none";
  NoParticles.m_Count = 0;
  Emitter TooMany = NoParticles;
  TooMany.m_Name = "too_many";
  TooMany.m_Count = 70000;
  Emitter BadTimes;
  BadTimes.m_Name = "bad_times";
  BadTimes.m_Lifespan = -1.0f;
  BadTimes.m_Rate = INFINITY;
  Emitter Still;
  Still.m_Name = "still";
  Still.m_Bubble = {5, 0, 0, 0, 0, 0};  // a wobble with no period
  Emitter Crowded;
  Crowded.m_Name = "crowded";
  // One more than the limit in each list: five forces against 4, seventeen planes against 16. No
  // records define them here, yet each name up to the limit still takes a place.
  Crowded.m_Forces = {"f1", "f2", "f3", "f4", "f5"};
  for (int32_t i = 0; i < 17; ++i) Crowded.m_Planes.push_back("p" + std::to_string(i));
  Emitter CutShort;
  CutShort.m_Name = "cut_short";
  // The record claims a million forces but does not hold that many names, so reading by the count
  // would run past its end.
  CutShort.m_ForceCount = 1000000;
  // The load as a whole succeeds although two of its records are refused: a bad record costs only
  // its own emitter, and the others in the package still arrive.
  ASSERT_TRUE(Load(ParticleDesc::Material() + EmitterRecord(LongName) + EmitterRecord(NoParticles) +
                   EmitterRecord(TooMany) + EmitterRecord(BadTimes) + EmitterRecord(Still) + EmitterRecord(Crowded) +
                   EmitterRecord(CutShort)));
  // A name past 255 characters or counts past the record fail the record.
  for (const char* pName : {"long_name", "cut_short"})
    EXPECT_TRUE(Asserted(std::string("while loading asset '") + pName + "'", true)) << pName;
  EXPECT_TRUE(Asserted("names an asset of more than 255 characters", true));
  // Counts outside 1 to 65,536 claim nothing: never visible, never stepped.
  for (const char* pName : {"none", "too_many"}) {
    tQFEmitter* p = Sprite(pName);
    ASSERT_NE(p, nullptr) << pName;
    EXPECT_EQ(p->GetNumParticles(), 0) << pName;
    EXPECT_EQ(p->IsVisible(QFCULL_ONSCREEN, QFCamera_GetCurrent()), QFCULL_CULLED) << pName;
    EXPECT_EQ(Step(p, 3), 0) << pName;
  }
  EXPECT_TRUE(Asserted("Emitter 'none' cannot have 0 particles (1 to 65536): it has none"));
  EXPECT_TRUE(Asserted("Emitter 'too_many' cannot have 70000 particles (1 to 65536): it has none"));
  // A lifespan not above 0 is 1; a rate that is not finite is 0 (so count / lifespan).
  tQFEmitter* pTimes = Sprite("bad_times");
  ASSERT_NE(pTimes, nullptr);
  EXPECT_EQ(pTimes->GetLifespan(), 1.0f);
  // Both replacements work together: the infinite rate becomes 0, which asks for count / lifespan,
  // and the lifespan is by then 1 and not -1, so 10 particles give a rate of 10.
  EXPECT_EQ(pTimes->GetEmitRate(), 10.0f);
  EXPECT_TRUE(Asserted("Emitter 'bad_times' has a lifespan of -1 seconds: 1 is used"));
  // A wobble of period 0 stays where its phase puts it: no division by 0.
  tQFEmitter* pStill = Sprite("still");
  ASSERT_NE(pStill, nullptr);
  ASSERT_NE(pStill->GetBubbles(), nullptr);
  Step(pStill, 30);
  ClearQueue();
  for (int32_t i = 0; i < pStill->GetNumParticles(); ++i)
    EXPECT_TRUE(std::isfinite(pStill->GetPositions()[i].X) && std::isfinite(pStill->GetPositions()[i].Z)) << i;
  // A fifth force and a seventeenth plane are refused.
  tQFEmitter* pCrowded = Sprite("crowded");
  ASSERT_NE(pCrowded, nullptr);
  EXPECT_EQ(pCrowded->GetNumForces(), 4);
  EXPECT_EQ(pCrowded->GetNumPlanes(), 16);
  EXPECT_TRUE(Asserted("Max forces (4) exceeded"));
  EXPECT_TRUE(Asserted("Max planes (16) exceeded"));
  // A null force or plane is refused.
  EXPECT_FALSE(pCrowded->AttachForce(nullptr));
  EXPECT_FALSE(pCrowded->AttachPlane(nullptr));
  EXPECT_TRUE(Asserted("Attaching NULL force", true));
  EXPECT_TRUE(Asserted("Attaching NULL plane", true));
}
