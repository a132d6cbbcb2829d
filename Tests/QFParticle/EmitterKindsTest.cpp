// The three emitter kinds: their settings, particle creation, colour and
// size over life, and the model kind's instance records.
#include <cmath>
#include <cstring>

#include "ParticleFixture.h"
#include "QFModel/QFModel.h"
#include "XQMem/XQMem.h"

using ParticleDesc::Emitter;
using ParticleDesc::EmitterRecord;

namespace {
// Checks what each emitter kind makes of its described settings, from birth rotation, colour and
// size to the matrices a model emitter writes for its instances. A test fills an Emitter, passes
// its record text to Load, finds the live emitter by name through Sprite, Point or ModelEmitter,
// then sets its state directly or steps it. Models are loaded ahead of the emitters that name
// them, since an emitter looks up its asset by name and reports one it can't find. Drawing is
// judged from what m_GX recorded, and expected reports from the asserts the fixture caught.
class EmitterKinds : public ParticleTest {};
constexpr float kPi = 3.14159265358979f;
}  // namespace

TEST_F(EmitterKinds, SpinAndBirthRotationFollowTheKind) {
  Emitter Still, Spinning;
  Still.m_Name = "still";
  // The fifth value is the spin, the sixth its variation and the seventh the phase. A variation of
  // 0.5 is given on purpose: with a spin of 0 it must still not make the particles turn.
  Still.m_Kind = {1, 0, 0, 0, 0, 0.5f, 0.3f, 0};  // spin 0 (with a variation), phase 0.3
  Spinning.m_Name = "spinning";
  Spinning.m_Kind = {1, 0, 0, 0, 2, 0, 4.0f, 0};  // spin 2, phase 4.0
  // The copy has the same spin and phase, so any difference in birth rotation comes from the kind
  // alone.
  Emitter Model = Spinning;
  Model.m_Name = "cubes";
  Model.m_Type = "PRMD";
  Model.m_Asset = "cube";
  ASSERT_TRUE(LoadModels(InstancedBox("cube", 10)));
  ASSERT_TRUE(Load(EmitterRecord(Still) + EmitterRecord(Spinning) + EmitterRecord(Model)));
  tQFEmitter* pStill = Sprite("still");
  tQFEmitter* pSpinning = Sprite("spinning");
  tQFEmitter* pModel = ModelEmitter("cubes");
  ASSERT_TRUE(pStill && pSpinning && pModel);
  // With a spin of 0 there is no spin array at all, so code that reads GetSpins must expect null.
  EXPECT_EQ(pStill->GetSpins(), nullptr);
  ASSERT_NE(pSpinning->GetSpins(), nullptr);
  // A sprite's birth rotation is brought into (−π, π]; a model keeps it.
  EXPECT_FLOAT_EQ(pSpinning->GetRotations()[0], 4.0f - 2.0f * kPi);
  EXPECT_FLOAT_EQ(pModel->GetRotations()[0], 4.0f);
  // Twenty steps leave the phase at 0.3, while a single step turns the spinning sprite by 2 / 60:
  // the spin is an angle per second and a step is a sixtieth.
  Step(pStill, 20);
  Step(pSpinning, 1);
  ClearQueue();
  for (int32_t i = 0; i < pStill->GetNumParticles(); ++i) EXPECT_FLOAT_EQ(pStill->GetRotations()[i], 0.3f) << i;
  EXPECT_FLOAT_EQ(pSpinning->GetRotations()[0], 4.0f - 2.0f * kPi + 2.0f / 60.0f);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(EmitterKinds, ColoursAndSizesOverLife) {
  ASSERT_TRUE(Load(ParticleDesc::Material() + EmitterRecord(Emitter())));
  tWIISpriteEmitter* p = Sprite("e");
  ASSERT_NE(p, nullptr);
  p->SetStartCol(0, 0, 0, 255);
  p->SetMidCol(255, 0, 0, 255);
  p->SetEndCol(255, 255, 255, 255);
  struct Case {
    uint32_t m_Interpolate;
    float m_Age;
    uint32_t m_Want;
  };
  // Colour words hold red in the top byte and alpha in the lowest. The middle colour sits at 0.5,
  // so 0.25 is half way to it. Half of 255 is 127.5, which is cut to 127 (0x7F), not rounded to
  // 0x80.
  const Case Cases[] = {
      {0, 0.7f, 0x000000FF}, {1, 0.7f, 0x000000FF}, {5, 0.7f, 0x000000FF},  // the start colour
      {2, 0.5f, 0x7F7F7FFF},                                                // halfway start to end
      {3, 0.25f, 0x7F0000FF},                                               // halfway start to mid
      {3, 0.75f, 0xFF7F7FFF},                                               // halfway mid to end
  };
  for (const Case& c : Cases) {
    p->SetColourInterpolate(c.m_Interpolate);
    EXPECT_EQ(p->ColourAt(c.m_Age), c.m_Want) << c.m_Interpolate << " at " << c.m_Age;
  }
  // −1 keeps a component.
  p->SetStartCol(-1, 90, -1, -1);
  uint8_t r, g, b, a;
  p->GetStartCol(&r, &g, &b, &a);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(g, 90);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(a, 255);
  // Grow over the first 0.5 s; fade over the last 0.5 s of 2.
  p->SetSize(4.0f);
  p->SetGrowTime(0.5f);
  // Half of the grow time has passed: 4 × 0.25 / 0.5 = 2.
  EXPECT_FLOAT_EQ(p->DrawnSize(-1, 0.25f), 2.0f);
  p->SetGrowTime(0.0f);
  p->SetFadeTime(0.5f);
  // A lifespan of 2 with a fade of 0.5 puts the start of the fade at 1.5, so there is room for one
  // age inside it and one before it.
  Emitter Long;
  Long.m_Name = "long";
  Long.m_Lifespan = 2;
  Long.m_Count = 2;
  ASSERT_TRUE(Load(EmitterRecord(Long)));
  tWIISpriteEmitter* pLong = Sprite("long");
  ASSERT_NE(pLong, nullptr);
  pLong->SetFadeTime(0.5f);
  // 0.25 s of life is left out of a fade of 0.5 s, so the size is 1 × 0.25 / 0.5.
  EXPECT_FLOAT_EQ(pLong->DrawnSize(0, 1.75f), 0.5f) << "size 1 halved";
  EXPECT_FLOAT_EQ(pLong->DrawnSize(0, 1.0f), 1.0f);
  // The point kind's three-colour blend works in its own order.
  Emitter Dots;
  Dots.m_Type = "PRPT";
  Dots.m_Name = "dots";
  Dots.m_Interpolate = 2;
  // Three groups of four components. The second group has alpha 0, so the expected alpha of 255
  // shows that this setting blends the first and third groups only.
  Dots.m_Colours = {0, 0, 0, 255, 0, 0, 0, 0, 255, 255, 255, 255};
  ASSERT_TRUE(Load(EmitterRecord(Dots)));
  ASSERT_NE(Point("dots"), nullptr);
  EXPECT_EQ(Point("dots")->ColourAt(0.5f, 1.0f), 0x7F7F7FFFu);
}

TEST_F(EmitterKinds, AModelEmitterFillsOneInstanceRecordPerLiveParticleInIndexOrder) {
  Emitter e;
  e.m_Type = "PRMD";
  e.m_Asset = "cube";
  e.m_Count = 5;
  // With a lifespan of 10 the age 20 set below counts as dead and the ages 1, 2 and 3 as alive.
  e.m_Lifespan = 10;
  e.m_RandomAxis = 0;
  ASSERT_TRUE(LoadModels(InstancedBox("cube", 5)));
  ASSERT_TRUE(Load(EmitterRecord(e)));
  tQFModelEmitter* p = ModelEmitter("e");
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->CanDrawModel());
  tQFModel* pModel = static_cast<tQFModel*>(static_cast<tQFAssetReferenceable*>(p->GetEmitAsset()));
  // 64 bytes are sixteen floats, one 4 × 4 matrix. The indexing by 16 × r below depends on this.
  ASSERT_EQ(pModel->GetInstancedStride(), 64);
  // Particles 0, 2 and 4 alive; 1 unborn, 3 dead.
  const float Ages[5] = {1, -1, 2, 20, 3};
  // The X position is ten times the index, so each record tells which particle filled it.
  for (int32_t i = 0; i < 5; ++i) p->SetParticle(i, qfvector(10.0f * i, 100, 0), qfvector(0, 0, 0), Ages[i]);
  // Clearing the whole block makes an unwritten record recognisable: its last float stays 0, where
  // a written one has 1.
  std::memset(pModel->GetInstancedData(), 0, 5 * 64);
  p->Render();
  const float* pRecords = static_cast<const float*>(pModel->GetInstancedData());
  const int32_t Live[3] = {0, 2, 4};
  // Records are packed without gaps: record 1 comes from particle 2 and must hold X = 20. The
  // position is in the last column of the matrix, at floats 3 and 7 for X and Y.
  for (int32_t r = 0; r < 3; ++r) {
    EXPECT_FLOAT_EQ(pRecords[16 * r + 3], 10.0f * Live[r]) << "record " << r;
    EXPECT_FLOAT_EQ(pRecords[16 * r + 7], 100.0f) << "record " << r;
    EXPECT_FLOAT_EQ(pRecords[16 * r + 15], 1.0f) << "record " << r;
    // Rotation 0 about +Z at size 1: the identity.
    EXPECT_FLOAT_EQ(pRecords[16 * r + 0], 1.0f);
    EXPECT_FLOAT_EQ(pRecords[16 * r + 5], 1.0f);
  }
  EXPECT_EQ(pRecords[16 * 3 + 15], 0.0f) << "no fourth record";
  EXPECT_TRUE(pModel->GetUpdatedInstanceData());
  EXPECT_GT(m_GX.Recording().draws.size(), 0u) << "the model is drawn";
  EXPECT_EQ(pModel->GetMaxInstances(), 5) << "the model's instance count is given back";
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(EmitterKinds, AModelWithTooFewInstancesGetsNoRecordPastItsBlock) {
  Emitter e;
  e.m_Type = "PRMD";
  e.m_Asset = "small";
  e.m_Count = 8;
  e.m_Lifespan = 10;
  // Same count and lifespan, but a model with enough instances whose records hold colours in place
  // of matrices.
  Emitter Colours = e;
  Colours.m_Name = "colours";
  Colours.m_Asset = "tinted";
  ASSERT_TRUE(LoadModels(InstancedBox("small", 4) + InstancedBox("tinted", 8, "colour")));
  ASSERT_TRUE(Load(EmitterRecord(e) + EmitterRecord(Colours)));
  EXPECT_TRUE(Asserted("Emit asset has not been sufficiently instanced (small, 4 < 8)"));
  EXPECT_TRUE(Asserted("Emit asset 'tinted' has no matrix per instance"));
  tQFModelEmitter* p = ModelEmitter("e");
  ASSERT_NE(p, nullptr);
  tQFModel* pModel = static_cast<tQFModel*>(static_cast<tQFAssetReferenceable*>(p->GetEmitAsset()));
  // All eight particles are alive, at age 1 of 10, though the block has only four records.
  for (int32_t i = 0; i < 8; ++i) p->SetParticle(i, qfvector(1.0f + i, 100, 0), qfvector(0, 0, 0), 1.0f);
  p->Render();
  const float* pRecords = static_cast<const float*>(pModel->GetInstancedData());
  // Particles 0 to 3 take the four records, X = 1 to 4; the rest get none.
  for (int32_t r = 0; r < 4; ++r) EXPECT_FLOAT_EQ(pRecords[16 * r + 3], 1.0f + r) << r;
  // Reading the records can't show an overrun. Particles 4 to 7 would write 4 × 64 = 256 bytes
  // beyond the block, which the heap check would find.
  EXPECT_TRUE(tXQMem::CheckIntegrity(true, XQMEM_NORMAL)) << "nothing written past the block";
  // A model without matrices is never written or drawn.
  tQFModelEmitter* pColours = ModelEmitter("colours");
  ASSERT_NE(pColours, nullptr);
  EXPECT_FALSE(pColours->CanDrawModel());
  // The first emitter has just been rendered, so its draws must go before the second one's are
  // counted.
  m_GX.Recording().Clear();
  Step(pColours, 10);
  pColours->Render();
  EXPECT_EQ(m_GX.Recording().draws.size(), 0u);
  ClearQueue();
}

TEST_F(EmitterKinds, AnEmitterWithoutItsMaterialOrModelStepsAndDrawsNothing) {
  Emitter Sparks, Cubes;
  Sparks.m_Name = "sparks";
  Sparks.m_Asset = "nomat";
  Cubes.m_Name = "cubes";
  Cubes.m_Type = "PRMD";
  Cubes.m_Asset = "nomodel";
  ASSERT_TRUE(Load(EmitterRecord(Sparks) + EmitterRecord(Cubes)));
  EXPECT_TRUE(Asserted("Can't find material 'nomat' to attach to emitter 'sparks'\n"));
  EXPECT_TRUE(Asserted("Can't find model 'nomodel' to attach to emitter 'cubes'"));
  // Both kinds keep the same rule, so they are checked through the base class.
  for (tQFEmitter* p : {static_cast<tQFEmitter*>(Sprite("sparks")), static_cast<tQFEmitter*>(ModelEmitter("cubes"))}) {
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetEmitAsset(), nullptr);
    m_GX.Recording().Clear();
    // A missing asset doesn't stop the emitter: it takes all 30 steps and stays active.
    EXPECT_EQ(Step(p, 30), 30);
    EXPECT_TRUE(p->IsActive());
    ClearQueue();
    // Counting calls instead of draws is the stricter check, as a state change without a draw
    // would fail it too.
    EXPECT_EQ(m_GX.Recording().calls.size(), 0u) << p->GetName() << "\n" << m_GX.Recording().Text();
  }
}
