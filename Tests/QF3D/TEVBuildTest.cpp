// Building pixel-pipeline set-ups: defaults, stage inputs, limits, konstant
// allocation, material blends, generator sorting and the light-buffer copy.
#include <cmath>
#include <limits>

#include "QF3DFixture.h"

namespace {

using tStage = tTEV::tStage;
using tBlend = tQFMaterial::tEffect::tBlend;

// Holds four stage inputs in a, b, c, d order. Plain bytes let one type carry either GX_CC_ colour
// or GX_CA_ alpha selectors, so the caller must know which set it passes.
struct tIn {
  uint8_t a, b, c, d;
};
void ExpectInputs(const tStage::tInput& In, tIn Want, const char* pWhat);
// Compares the inputs of both halves, the colour operation, both destination registers and the
// konstant colour selection. Bias, scale, clamp and the texture order are not part of the
// comparison.
void ExpectSameStage(const tStage& a, const tStage& b) {
  ExpectInputs(a.m_ColorIn, {b.m_ColorIn.a, b.m_ColorIn.b, b.m_ColorIn.c, b.m_ColorIn.d}, "colour");
  ExpectInputs(a.m_AlphaIn, {b.m_AlphaIn.a, b.m_AlphaIn.b, b.m_AlphaIn.c, b.m_AlphaIn.d}, "alpha");
  EXPECT_EQ(a.m_ColorOp.m_Op, b.m_ColorOp.m_Op);
  EXPECT_EQ(a.m_ColorOp.m_Reg, b.m_ColorOp.m_Reg);
  EXPECT_EQ(a.m_AlphaOp.m_Reg, b.m_AlphaOp.m_Reg);
  EXPECT_EQ(a.m_TevKColorSel, b.m_TevKColorSel);
}

// Uses EXPECT rather than ASSERT so that one wrong input does not hide the other three. Selectors
// print as bare numbers, so pWhat is what tells a colour failure from an alpha failure.
void ExpectInputs(const tStage::tInput& In, tIn Want, const char* pWhat) {
  EXPECT_EQ(In.a, Want.a) << pWhat;
  EXPECT_EQ(In.b, Want.b) << pWhat;
  EXPECT_EQ(In.c, Want.c) << pWhat;
  EXPECT_EQ(In.d, Want.d) << pWhat;
}

class TEVBuild : public QF3DFixture {};

TEST_F(TEVBuild, ResetSetUpHoldsOneIdentitySwapTableAndNothingElse) {
  tTEV Tev;
  EXPECT_EQ(Tev.GetNumSwapTables(), 1);
  EXPECT_EQ(*Tev.GetSwapTable(0), (tTEV::tSwapTable{}));
  // The comparison above sets one default table against another, so red and alpha are also checked
  // against literal channels to pin what the default holds.
  EXPECT_EQ(Tev.GetSwapTable(0)->m_Red, GX_CH_RED);
  EXPECT_EQ(Tev.GetSwapTable(0)->m_Alpha, GX_CH_ALPHA);
  EXPECT_EQ(Tev.GetNumStages(), 0);
  EXPECT_EQ(Tev.GetNumTextures(), 0);
  EXPECT_EQ(Tev.GetNumTexGens(), 0);
  EXPECT_EQ(Tev.GetNumKonstants(), 0);
  EXPECT_EQ(Tev.GetNumIndirectStages(), 0);
  // With nothing added, the remaining counts equal the limits. Stages and textures stop at 15 and
  // 7, one below the 16 stages and 8 maps that GX offers.
  EXPECT_EQ(Tev.GetNumRemainingStages(), 15);
  EXPECT_EQ(Tev.GetNumRemainingTextures(), 7);
  EXPECT_EQ(Tev.GetNumRemainingTexGens(), 8);
  EXPECT_EQ(Tev.GetNumRemainingIndirectStages(), 3);
  // A new set-up starts out modified, so a test that wants to see the flag being set has to call
  // Apply first to clear it.
  EXPECT_TRUE(Tev.IsModified());
  EXPECT_EQ(Tev.GetBlendType(), GX_BM_NONE);
  EXPECT_EQ(Tev.GetBlendSrcFactor(), GX_BL_ONE);
  EXPECT_EQ(Tev.GetBlendDstFactor(), GX_BL_ZERO);
  EXPECT_EQ(Tev.GetColourUpdate(), GX_TRUE);
  EXPECT_EQ(Tev.GetAlphaUpdate(), GX_FALSE);
  EXPECT_EQ(Tev.GetZTestEnable(), GX_TRUE);
  EXPECT_EQ(Tev.GetZTestFunc(), GX_LEQUAL);
  EXPECT_EQ(Tev.GetZTestWrite(), GX_TRUE);
  EXPECT_FALSE(Tev.IsAlphaTestActive());
  EXPECT_EQ(Tev.GetSpecularMtxID(), GX_IDENTITY);
  EXPECT_EQ(Tev.GetReflectionMtxID(), GX_IDENTITY);

  // Reset after building gives the same again; a copy is member-wise.
  Tev.AddStage();
  // A null bitmap is accepted and still takes a slot; the assert count at the end of the test
  // shows that it raises no report.
  Tev.AddTexture(nullptr);
  Tev.AddSwapTable(GX_CH_ALPHA, GX_CH_ALPHA, GX_CH_ALPHA, GX_CH_ALPHA);
  // Copy is built first and assigned afterwards, so this exercises assignment over an existing
  // set-up rather than copy construction.
  tTEV Copy;
  Copy = Tev;
  EXPECT_EQ(Copy.GetNumStages(), 1);
  EXPECT_EQ(Copy.GetNumSwapTables(), 2);
  Tev.Reset();
  EXPECT_EQ(Tev.GetNumStages(), 0);
  EXPECT_EQ(Tev.GetNumTextures(), 0);
  // One table, not zero: Reset drops the added table but puts the identity table back in slot 0.
  EXPECT_EQ(Tev.GetNumSwapTables(), 1);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(TEVBuild, SettersMarkTheSetUpModifiedOnlyOnChange) {
  tTEV Tev;
  Tev.Apply();
  EXPECT_FALSE(Tev.IsModified());
  // These calls repeat the reset values, so each setter has to compare before it stores. A setter
  // that marked without comparing would fail the check below.
  Tev.SetColourUpdate(GX_TRUE);
  Tev.SetAlphaUpdate(GX_FALSE);
  Tev.SetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
  Tev.SetDstAlpha(GX_FALSE, 0);
  Tev.SetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
  // The argument is GX_TEXMTX1 while the reset specular matrix is GX_IDENTITY, and the flag is
  // still expected to stay clear: this setter does not mark the set-up.
  Tev.SetSpecularShader(GX_TEXMTX1);
  EXPECT_FALSE(Tev.IsModified());
  Tev.SetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);  // always marks
  EXPECT_TRUE(Tev.IsModified());
  Tev.Apply();
  // Only the compare function differs from the current state, GX_LESS against GX_LEQUAL; one
  // changed argument out of three is enough to mark.
  Tev.SetZMode(GX_TRUE, GX_LESS, GX_TRUE);
  EXPECT_TRUE(Tev.IsModified());
}

TEST_F(TEVBuild, StageZeroReadsTheRasterisedColourInPlaceOfThePreviousStage) {
  tTEV Tev;
  // p0 is used again after the second AddStage, so adding a stage must not move the stages already
  // handed out.
  tStage* p0 = Tev.AddStage();
  tStage* p1 = Tev.AddStage();
  ASSERT_TRUE(p0 && p1);
  EXPECT_EQ(p0->GetStageID(), GX_TEVSTAGE0);
  EXPECT_EQ(p1->GetStageID(), GX_TEVSTAGE1);
  // A reset stage passes its colour through.
  ExpectInputs(p0->m_ColorIn, {GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC}, "stage 0 colour");
  // A stage computes d + (1 - c) * a + c * b. With a, b and c at zero only d is left, so the value
  // in d passes through unchanged.
  ExpectInputs(p0->m_AlphaIn, {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA}, "stage 0 alpha");
  ExpectInputs(p1->m_ColorIn, {GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV}, "stage 1 colour");
  ExpectInputs(p1->m_AlphaIn, {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV}, "stage 1 alpha");
  // A reset stage names no coordinate and no map; a texture is read only after SetTevOrder or the
  // single setters have named them.
  EXPECT_EQ(p0->GetTexCoordID(), GX_TEXCOORD_NULL);
  EXPECT_EQ(p0->GetTexMapID(), GX_TEXMAP_NULL);
  EXPECT_EQ(p0->GetColourChannel(), GX_COLOR0A0);
  EXPECT_EQ(p0->m_TevKColorSel, GX_TEV_KCSEL_1);

  // Explicit inputs: on stage 0 CPREV, APREV (colour) and APREV (alpha) are
  // rewritten; elsewhere they stay.
  p0->SetTevColorIn(GX_CC_CPREV, GX_CC_APREV, GX_CC_TEXC, GX_CC_C0);
  // The rewrite works selector by selector: both APREV inputs become RASA, while TEXA and A0 in
  // the same call are kept.
  p0->SetTevAlphaIn(GX_CA_APREV, GX_CA_TEXA, GX_CA_APREV, GX_CA_A0);
  ExpectInputs(p0->m_ColorIn, {GX_CC_RASC, GX_CC_RASA, GX_CC_TEXC, GX_CC_C0}, "stage 0 colour in");
  ExpectInputs(p0->m_AlphaIn, {GX_CA_RASA, GX_CA_TEXA, GX_CA_RASA, GX_CA_A0}, "stage 0 alpha in");
  // The same colour arguments as for stage 0, so the only thing that can explain a different
  // result is the stage's position.
  p1->SetTevColorIn(GX_CC_CPREV, GX_CC_APREV, GX_CC_TEXC, GX_CC_C0);
  ExpectInputs(p1->m_ColorIn, {GX_CC_CPREV, GX_CC_APREV, GX_CC_TEXC, GX_CC_C0}, "stage 1 colour in");
}

TEST_F(TEVBuild, SetTevOpGivesTheFivePresets) {
  struct tRow {
    GXTevMode m_Mode;
    tIn m_Colour, m_Alpha;
  };
  // With d + (1 - c) * a + c * b, GX_MODULATE gives CPREV * TEXC and GX_DECAL mixes by texture
  // alpha: at TEXA = 0.25 the result is 0.75 of the previous colour plus 0.25 of the texture.
  // GX_BLEND mixes towards one by TEXC. GX_REPLACE and GX_PASSCLR put their source in d alone.
  const tRow Rows[] = {
      {GX_MODULATE, {GX_CC_ZERO, GX_CC_CPREV, GX_CC_TEXC, GX_CC_ZERO}, {GX_CA_ZERO, GX_CA_APREV, GX_CA_TEXA, GX_CA_ZERO}},
      {GX_DECAL, {GX_CC_CPREV, GX_CC_TEXC, GX_CC_TEXA, GX_CC_ZERO}, {GX_CA_APREV, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO}},
      {GX_BLEND, {GX_CC_CPREV, GX_CC_ONE, GX_CC_TEXC, GX_CC_ZERO}, {GX_CA_ZERO, GX_CA_APREV, GX_CA_TEXA, GX_CA_ZERO}},
      {GX_REPLACE, {GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC}, {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA}},
      {GX_PASSCLR, {GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV}, {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV}},
  };
  tTEV Tev;
  Tev.AddStage();
  tStage* p = Tev.AddStage();  // stage 1: inputs as the table gives them
  for (const tRow& r : Rows) {
    // Sets every field of the colour operation to something other than the preset's value, so the
    // checks below show that SetTevOp rewrites the operation too and not just the inputs.
    p->SetTevColorOp(GX_TEV_SUB, GX_TB_ADDHALF, GX_CS_SCALE_4, GX_FALSE, GX_TEVREG1);
    p->SetTevOp(r.m_Mode);
    ExpectInputs(p->m_ColorIn, r.m_Colour, "colour");
    ExpectInputs(p->m_AlphaIn, r.m_Alpha, "alpha");
    for (const tStage::tOp& Op : {p->m_ColorOp, p->m_AlphaOp}) {
      EXPECT_EQ(Op.m_Op, GX_TEV_ADD);
      EXPECT_EQ(Op.m_Bias, GX_TB_ZERO);
      EXPECT_EQ(Op.m_Scale, GX_CS_SCALE_1);
      EXPECT_EQ(Op.m_Clamp, GX_TRUE);
      EXPECT_EQ(Op.m_Reg, GX_TEVPREV);
    }
  }
  // On stage 0 the preset's CPREV reads RASC (DECAL keeps its TEXA).
  tStage* p0 = Tev.GetStage(0);
  // The preset goes through the same stage 0 substitution as explicit inputs: colour a turns from
  // CPREV to RASC and alpha a from APREV to RASA.
  p0->SetTevOp(GX_DECAL);
  ExpectInputs(p0->m_ColorIn, {GX_CC_RASC, GX_CC_TEXC, GX_CC_TEXA, GX_CC_ZERO}, "stage 0 decal");
  ExpectInputs(p0->m_AlphaIn, {GX_CA_RASA, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO}, "stage 0 decal alpha");
  // A mode outside the presets changes nothing.
  const tStage Before = *p;
  // p still holds the GX_PASSCLR inputs of the last row. The value 5 lies just past that mode, and
  // 0xFFFFFFFF would show up a signed comparison or an unchecked table index.
  p->SetTevOp(static_cast<GXTevMode>(5));
  p->SetTevOp(static_cast<GXTevMode>(0xFFFFFFFF));
  ExpectInputs(p->m_ColorIn, {Before.m_ColorIn.a, Before.m_ColorIn.b, Before.m_ColorIn.c, Before.m_ColorIn.d}, "kept");
}

TEST_F(TEVBuild, AddsBeyondALimitReportAndLeaveTheSetUpAsItWas) {
  tTEV Tev;
  for (int i = 0; i < 15; ++i) ASSERT_NE(Tev.AddStage(), nullptr);
  // Adds return identifiers in order from 0, so the index of an added texture or generator can
  // stand as its GX identifier.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Tev.AddTexture(nullptr), static_cast<GXTexMapID>(i));
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(Tev.AddTexCoordGen(GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY),
              static_cast<GXTexCoordID>(i));
  // Starts at 1 because reset already put the identity table in slot 0; three more adds reach the
  // limit of four.
  for (int i = 1; i < 4; ++i) EXPECT_EQ(Tev.AddSwapTable(GX_CH_RED, GX_CH_RED, GX_CH_RED, GX_CH_RED), i);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(Tev.AddIndirectStage(), nullptr);
    EXPECT_NE(Tev.AddIndirectMatrix(), nullptr);
  }
  // Filling up to the limits must be silent, otherwise the reports looked for below could have
  // come from these adds and not from the ones that go over.
  ASSERT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();

  // Each kind of add fails in its own way: null for stages and indirect entries, GX_TEXMAP_NULL
  // and GX_TEXCOORD_NULL for textures and generators, -1 for swap tables. Callers have to test for
  // the one that fits.
  EXPECT_EQ(Tev.AddStage(), nullptr);
  EXPECT_EQ(Tev.AddTexture(nullptr), GX_TEXMAP_NULL);
  EXPECT_EQ(Tev.AddTexCoordGen(GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY), GX_TEXCOORD_NULL);
  EXPECT_EQ(Tev.AddSwapTable(GX_CH_RED, GX_CH_RED, GX_CH_RED, GX_CH_RED), -1);
  EXPECT_EQ(Tev.AddIndirectStage(), nullptr);
  EXPECT_EQ(Tev.AddIndirectMatrix(), nullptr);
  // The counts still stand at the limits, so a refused add must check before it increments.
  EXPECT_EQ(Tev.GetNumStages(), 15);
  EXPECT_EQ(Tev.GetNumTextures(), 7);
  EXPECT_EQ(Tev.GetNumTexGens(), 8);
  EXPECT_EQ(Tev.GetNumSwapTables(), 4);
  EXPECT_EQ(Tev.GetNumIndirectStages(), 3);
  EXPECT_EQ(Tev.GetNumIndirectMatrices(), 3);

  // Lookups out of range.
  EXPECT_EQ(Tev.GetStage(15), nullptr);
  // Indices are signed, so both ends need a check: 15 is the first index past the stages and -1
  // lies below them.
  EXPECT_EQ(Tev.GetStage(-1), nullptr);
  EXPECT_EQ(Tev.GetTexGen(8), nullptr);
  EXPECT_EQ(Tev.GetTexture(7), nullptr);
  EXPECT_EQ(Tev.GetSwapTable(4), nullptr);
  EXPECT_EQ(Tev.GetIndirectStage(3), nullptr);
  EXPECT_EQ(Tev.GetIndirectMatrix(-1), nullptr);
  // SetTexture returns nothing, so the report is the only sign of refusal. Index 9 with 7 textures
  // and the null bitmap give the last two texts in the list below; AddTexture was silent about
  // null.
  Tev.SetTexture(9, nullptr);

  // The texts are looked for only outside a release build, while the return values and counts
  // above are expected in both.
  if (!ORBIAN_RELEASE_BUILD) {
    for (const char* pText :
         {"m_NumStages < MAX_STAGES", "m_NumTextures < MAX_TEXTURES", "m_NumTexGens < MAX_TEXCOORDS",
          "m_NumSwapTables < MAX_SWAPTABLES", "m_NumIndirectStages < MAX_INDIRECTSTAGES",
          "iStage >= 0 && iStage < m_NumStages", "iCoord >= 0 && iCoord < m_NumTexGens",
          "iTexture >= 0 && iTexture < m_NumTextures", "iTable >= 0 && iTable < m_NumSwapTables",
          "iStage >= 0 && iStage < m_NumIndirectStages", "iMatrix >= 0 && iMatrix < m_NumIndirectMatrices",
          "iTexture < m_NumTextures", "pTexture"})
      EXPECT_TRUE(m_Asserts.Contains(pText)) << pText;
    // Twice, because AddIndirectStage and AddIndirectMatrix report the same condition text when
    // full, and each went over once.
    EXPECT_EQ(m_Asserts.CountContaining("m_NumIndirectStages < MAX_INDIRECTSTAGES"), 2);
    // Limit and range failures carry the level ASSERT_CONDITION, unlike the refused konstant
    // writes further down, which carry ASSERT_ERROR.
    for (const RecordedAssert& a : m_Asserts.Asserts()) EXPECT_EQ(a.m_Level, ASSERT_CONDITION) << a.m_Message;
  }
}

TEST_F(TEVBuild, SetTextureMarksOnlyAChange) {
  tTEV Tev;
  tWIIBitmap* pA = FakeGraphics_NewBitmap("a", nullptr);
  tWIIBitmap* pB = FakeGraphics_NewBitmap("b", nullptr);
  Tev.AddTexture(pA);
  Tev.Apply();
  // Setting the bitmap that is already in the slot must leave the flag clear, so the new pointer
  // is compared with the held one before it is stored.
  Tev.SetTexture(0, pA);
  EXPECT_FALSE(Tev.IsModified());
  Tev.SetTexture(0, pB);
  EXPECT_TRUE(Tev.IsModified());
  EXPECT_EQ(Tev.GetTexture(0), pB);
}

// ---------------------------------------------------------------------------
// Konstants
// ---------------------------------------------------------------------------
class TEVKonstant : public QF3DFixture {};

TEST_F(TEVKonstant, EightBitValuesUseFixedFractionsOrShareChannels) {
  tTEV Tev;
  // The outputs start at selections that no row of the loop expects, so a call that succeeds
  // without writing them would fail the checks.
  GXTevKColorSel c = GX_TEV_KCSEL_K3;
  GXTevKAlphaSel a = GX_TEV_KASEL_K3_R;
  // Fixed fractions: no register.
  const uint8_t Fixed[8] = {0xFF, 0xE0, 0xC0, 0xA0, 0x80, 0x60, 0x40, 0x20};
  // Entry i stands for (8 - i) / 8: entry 1 is 0xE0, or 7/8, and entry 7 is 0x20, or 1/8. Entry 0
  // is 0xFF because 0x100 does not fit a byte. The fraction selectors run from 0 to 7 in the same
  // order for colour and alpha.
  for (uint32_t i = 0; i < 8; ++i) {
    ASSERT_TRUE(Tev.AddKonstant8(Fixed[i], &c, &a));
    EXPECT_EQ(c, static_cast<GXTevKColorSel>(i));
    EXPECT_EQ(a, static_cast<GXTevKAlphaSel>(i));
  }
  EXPECT_EQ(Tev.GetNumKonstants(), 0);

  // Two values share one register: alpha, then red; a repeat finds its channel.
  ASSERT_TRUE(Tev.AddKonstant8(0x11, &c, &a));
  EXPECT_EQ(c, GX_TEV_KCSEL_K0_A);
  EXPECT_EQ(a, GX_TEV_KASEL_K0_A);
  // The alpha selection is optional; a null pointer just leaves it out.
  ASSERT_TRUE(Tev.AddKonstant8(0x22, &c, nullptr));
  EXPECT_EQ(c, GX_TEV_KCSEL_K0_R);
  ASSERT_TRUE(Tev.AddKonstant8(0x11, &c, nullptr));
  EXPECT_EQ(c, GX_TEV_KCSEL_K0_A);
  EXPECT_EQ(Tev.GetNumKonstants(), 1);
  // Alpha and red are taken, 0xFF000000 | 0x00FF0000. The repeated 0x11 added no bit, as it was
  // found in alpha.
  EXPECT_EQ(Tev.GetKonstantMask(0), 0xFFFF0000u);
  EXPECT_EQ(Tev.GetKonstant(0).a, 0x11);
  EXPECT_EQ(Tev.GetKonstant(0).r, 0x22);
}

TEST_F(TEVKonstant, SixteenDistinctValuesFillFourRegisters) {
  tTEV Tev;
  // Order within a register: alpha, red, green, blue.
  const uint32_t Bases[4] = {GX_TEV_KCSEL_K0_A, GX_TEV_KCSEL_K0_R, GX_TEV_KCSEL_K0_G, GX_TEV_KCSEL_K0_B};
  // The values 1 to 16 are distinct and all lie below 0x20, the smallest fixed fraction, so each
  // one needs a channel of its own.
  for (uint32_t i = 0; i < 16; ++i) {
    GXTevKColorSel c;
    ASSERT_TRUE(Tev.AddKonstant8(static_cast<uint8_t>(1 + i), &c, nullptr)) << i;
    // Selectors for one channel in successive registers are successive numbers. For i = 6, i % 4 =
    // 2 picks green and i / 4 = 1 picks register 1, which gives GX_TEV_KCSEL_K1_G.
    EXPECT_EQ(c, static_cast<GXTevKColorSel>(Bases[i % 4] + i / 4)) << i;
  }
  EXPECT_EQ(Tev.GetNumKonstants(), 4);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(Tev.GetKonstantMask(k), 0xFFFFFFFFu);
  GXTevKColorSel c;
  // 0x77 is neither a fixed fraction nor held in a channel, so with all sixteen channels taken
  // there is nowhere to put it.
  EXPECT_FALSE(Tev.AddKonstant8(0x77, &c, nullptr));
  // Values already held and fixed fractions still succeed.
  EXPECT_TRUE(Tev.AddKonstant8(5, &c, nullptr));
  EXPECT_TRUE(Tev.AddKonstant8(0x80, &c, nullptr));
  EXPECT_EQ(m_Asserts.Count(), 0) << "exhaustion is a result, not a report";
}

TEST_F(TEVKonstant, ColoursTakeRegistersOrChannelsAsTheyCan) {
  tTEV Tev;
  GXTevKColorSel c = GX_TEV_KCSEL_1;
  GXTevKAlphaSel a = GX_TEV_KASEL_1;
  // An opaque grey with sharing takes one channel for both selections.
  ASSERT_TRUE(Tev.AddKonstant32(GXColor{0x55, 0x55, 0x55, 0x55}, &c, &a, true));
  EXPECT_EQ(c, GX_TEV_KCSEL_K0_A);
  EXPECT_EQ(a, GX_TEV_KASEL_K0_A);
  // Only alpha is taken, although the colour has four bytes. That leaves red, green and blue of
  // register 0 free, which the 24-bit colour below depends on.
  EXPECT_EQ(Tev.GetKonstantMask(0), 0xFF000000u);

  // A grey 24-bit colour with a fixed fraction uses no register.
  ASSERT_TRUE(Tev.AddKonstant24(GXColor{0x40, 0x40, 0x40, 0x99}, &c));
  // 0x40 is 2/8. The fourth byte, 0x99, plays no part in a 24-bit konstant; otherwise the colour
  // would not count as grey.
  EXPECT_EQ(c, GX_TEV_KCSEL_2_8);
  EXPECT_EQ(Tev.GetNumKonstants(), 1);

  // A colour: the first register whose red, green and blue are free; the
  // same colour again shares it.
  ASSERT_TRUE(Tev.AddKonstant24(GXColor{1, 2, 3, 4}, &c));
  EXPECT_EQ(c, GX_TEV_KCSEL_K0);
  // The colour went in beside the 0x55 already held in alpha: 0xFF000000 | 0x00FFFFFF fills
  // register 0.
  EXPECT_EQ(Tev.GetKonstantMask(0), 0xFFFFFFFFu);
  // The alpha byte differs from the earlier 4, yet the colour still matches, since only red, green
  // and blue are compared.
  ASSERT_TRUE(Tev.AddKonstant24(GXColor{1, 2, 3, 9}, &c));
  EXPECT_EQ(c, GX_TEV_KCSEL_K0);
  // Register 0 has no free colour channels left and holds a different colour, so this one opens
  // register 1.
  ASSERT_TRUE(Tev.AddKonstant24(GXColor{7, 8, 9, 10}, &c));
  EXPECT_EQ(c, GX_TEV_KCSEL_K1);
  EXPECT_EQ(Tev.GetKonstantMask(1), 0x00FFFFFFu);
  // Its alpha is free for an 8-bit konstant.
  ASSERT_TRUE(Tev.AddKonstant8(0x33, &c, nullptr));
  // Register 0 is full, so the first free channel is the alpha that the 24-bit colour left open in
  // register 1.
  EXPECT_EQ(c, GX_TEV_KCSEL_K1_A);

  // Shared colour and alpha: the colour part and the alpha part separately.
  ASSERT_TRUE(Tev.AddKonstant32(GXColor{7, 8, 9, 0x33}, &c, &a, true));
  // Both parts are already in register 1, put there by two separate calls, so this is a lookup for
  // each part and needs no free channel.
  EXPECT_EQ(c, GX_TEV_KCSEL_K1);
  EXPECT_EQ(a, GX_TEV_KASEL_K1_A);
}

TEST_F(TEVKonstant, UnsharedColoursTakeAWholeRegisterEach) {
  tTEV Tev;
  for (uint32_t k = 0; k < 4; ++k) {
    GXTevKColorSel c;
    GXTevKAlphaSel a;
    // The same colour is added each time. With sharing off it must not be matched against an
    // earlier register, so every pass uses up another one.
    ASSERT_TRUE(Tev.AddKonstant32(GXColor{0x11, 0x22, 0x33, 0x44}, &c, &a, false));
    EXPECT_EQ(c, static_cast<GXTevKColorSel>(GX_TEV_KCSEL_K0 + k));
    EXPECT_EQ(a, static_cast<GXTevKAlphaSel>(GX_TEV_KASEL_K0_A + k));
    EXPECT_EQ(Tev.GetKonstantMask(static_cast<int32_t>(k)), 0xFFFFFFFFu);
  }
  GXTevKColorSel c;
  GXTevKAlphaSel a;
  EXPECT_FALSE(Tev.AddKonstant32(GXColor{0x11, 0x22, 0x33, 0x44}, &c, &a, false));
  // Red is 0x12 rather than 0x11 so that no register holds this colour and a match cannot satisfy
  // the call; it needs free channels and there are none.
  EXPECT_FALSE(Tev.AddKonstant24(GXColor{0x12, 0x22, 0x33, 0x44}, &c));
  Tev.ClearKonstants();
  EXPECT_EQ(Tev.GetNumKonstants(), 0);
  // The mask of register 3 can be read even though no konstants are counted, and it must be zero
  // or the next allocation would skip those channels.
  EXPECT_EQ(Tev.GetKonstantMask(3), 0u);
  EXPECT_TRUE(Tev.IsModified());
}

TEST_F(TEVKonstant, SettingAKonstantNeedsAnAllocatedChannel) {
  tTEV Tev;
  GXTevKColorSel c;
  ASSERT_TRUE(Tev.AddKonstant8(0x11, &c, nullptr));  // register 0, alpha
  // Clears the modified flag, so that the check after the table can show whether writing a
  // konstant sets it.
  Tev.Apply();

  struct tRow {
    // Kept as a plain number because some rows use values that name no selector, such as 8 and
    // 0xFFFFFFFF; the cast is made at the call.
    uint32_t m_Sel;
    bool m_bResult;
    const char* m_pReport;  // null: none
  };
  const tRow Rows[] = {
      {GX_TEV_KCSEL_K0_A, true, nullptr},
      {GX_TEV_KCSEL_K0_R, false, "SetKonstant: Konstant has not been added to TEV"},
      {GX_TEV_KCSEL_K1_A, false, "SetKonstant: Konstant has not been added to TEV"},
      {GX_TEV_KCSEL_K0, false, "SetKonstant: Konstant has not been added to TEV"},  // only alpha is ours
      {GX_TEV_KCSEL_1_2, false, "SetKonstant: Invalid Register (READONLY)"},
      {8, false, "SetKonstant: Invalid Register (READONLY)"},
      {0xFFFFFFFF, false, "SetKonstant: Invalid Register (READONLY)"},
  };
  for (const tRow& r : Rows) {
    // Cleared for each row so that a report can only come from that row's call. The konstant
    // itself carries over from row to row.
    m_Asserts.Clear();
    EXPECT_EQ(Tev.SetKonstant32(GXColor{0xA1, 0xA2, 0xA3, 0xA4}, static_cast<GXTevKColorSel>(r.m_Sel)), r.m_bResult)
        << r.m_Sel;
    if (r.m_pReport) {
      EXPECT_TRUE(Reported(r.m_pReport)) << r.m_Sel << m_Asserts.Describe();
      if (!ORBIAN_RELEASE_BUILD) {
    // A refused write is reported at the error level. The last report is read only outside a
    // release build, as with the other checks of recorded asserts.
    EXPECT_EQ(m_Asserts.Last().m_Level, ASSERT_ERROR);
  }
    } else {
      EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
    }
  }
  // The alpha channel took the alpha byte (and, through the whole-register
  // selector, again); nothing else changed, and the set-up is not marked.
  EXPECT_EQ(Tev.GetKonstant(0).a, 0xA4);
  // Red was refused because its mask byte is not set, and the refusal must leave the stored byte
  // at zero.
  EXPECT_EQ(Tev.GetKonstant(0).r, 0);
  EXPECT_FALSE(Tev.IsModified());

  // SetKonstantColour8 outside the channel selectors is refused the same way.
  m_Asserts.Clear();
  // SetKonstant32 treats GX_TEV_KCSEL_K0 as a register whose channels were not added; the 8-bit
  // call reports the same selector as read-only, because it takes single channels only.
  EXPECT_FALSE(Tev.SetKonstantColour8(0x10, GX_TEV_KCSEL_K0));
  EXPECT_TRUE(Reported("SetKonstant: Invalid Register (READONLY)"));
  EXPECT_TRUE(Tev.SetKonstantColour8(0x10, GX_TEV_KCSEL_K0_A));
  EXPECT_EQ(Tev.GetKonstant(0).a, 0x10);
  EXPECT_EQ(Tev.GetKonstant(0).b, 0);
}

// ---------------------------------------------------------------------------
// Material blends
// ---------------------------------------------------------------------------
class TEVBlend : public QF3DFixture {};

// The level is the value times 256, held within 0 to 255, and 0, 0.5 and 1 have colour inputs of
// their own. Those rows need no konstant, so the stage keeps its reset selection GX_TEV_KCSEL_1.
// NaN has to end at zero, so the clamping must not let it through to the integer conversion.
TEST_F(TEVBlend, BlendedValuesBecomeFixedInputsOrAKonstant) {
  struct tRow {
    float m_Value;
    uint8_t m_C;             // colour input c
    uint32_t m_KSel;         // konstant selection of the stage
    int32_t m_NumKonstants;  // registers used
  };
  const float NaN = std::numeric_limits<float>::quiet_NaN();
  const tRow Rows[] = {
      {0.5f, GX_CC_HALF, GX_TEV_KCSEL_1, 0},
      {1.0f, GX_CC_ONE, GX_TEV_KCSEL_1, 0},     // 256 is kept to 255
      {7.0f, GX_CC_ONE, GX_TEV_KCSEL_1, 0},
      {0.0f, GX_CC_ZERO, GX_TEV_KCSEL_1, 0},
      {-3.0f, GX_CC_ZERO, GX_TEV_KCSEL_1, 0},
      {NaN, GX_CC_ZERO, GX_TEV_KCSEL_1, 0},
      {std::numeric_limits<float>::infinity(), GX_CC_ONE, GX_TEV_KCSEL_1, 0},
      {0.25f, GX_CC_KONST, GX_TEV_KCSEL_2_8, 0},  // level 0x40: a fixed fraction
      {0.3f, GX_CC_KONST, GX_TEV_KCSEL_K0_A, 1},  // level 76: a register channel
  };
  for (const tRow& r : Rows) {
    tTEV Tev;
    // The set-up needs a texture for the alpha inputs to use TEXA; without one they would use
    // RASA.
    Tev.AddTexture(nullptr);
    // Takes up stage 0, where CPREV would turn into RASC and the expected inputs below would not
    // match.
    Tev.AddStage();
    tStage* p = Tev.AddStage();
    const tQFMaterial::tEffect::tMaterialBlend Blend{tQFMaterial::tEffect::BLEND_BLENDED, r.m_Value};
    ASSERT_TRUE(Tev.SetBlendSettings(p, &Blend, GX_CC_CPREV, GX_CC_TEXC, GX_CC_TEXA, GX_TEVREG0)) << r.m_Value;
    // The previous colour sits in a, the texture in b and the level in c, giving (1 - c) *
    // previous + c * texture. A value of 0.25 keeps three quarters of the previous colour.
    ExpectInputs(p->m_ColorIn, {GX_CC_CPREV, GX_CC_TEXC, r.m_C, GX_CC_ZERO}, "blended");
    ExpectInputs(p->m_AlphaIn, {GX_CA_ZERO, GX_CA_APREV, GX_CA_TEXA, GX_CA_ZERO}, "blended alpha");
    EXPECT_EQ(p->m_TevKColorSel, static_cast<GXTevKColorSel>(r.m_KSel)) << r.m_Value;
    EXPECT_EQ(Tev.GetNumKonstants(), r.m_NumKonstants) << r.m_Value;
    // GX_TEVREG0 is not the reset destination, so these checks show that the register is passed on
    // to both the colour and the alpha operation.
    EXPECT_EQ(p->m_ColorOp.m_Reg, GX_TEVREG0);
    EXPECT_EQ(p->m_AlphaOp.m_Reg, GX_TEVREG0);
    EXPECT_EQ(p->m_ColorOp.m_Op, GX_TEV_ADD);
  }
  // 0.3 is 76.8 steps of 256: the register holds 76.
  tTEV Tev;
  tStage* p = Tev.AddStage();
  const tQFMaterial::tEffect::tMaterialBlend Blend{tQFMaterial::tEffect::BLEND_BLENDED, 0.3f};
  ASSERT_TRUE(Tev.SetBlendSettings(p, &Blend, GX_CC_CPREV, GX_CC_TEXC, GX_CC_TEXA, GX_TEVPREV));
  EXPECT_EQ(Tev.GetKonstant(0).a, 76);
}

TEST_F(TEVBlend, EachBlendTypeGivesItsInputs) {
  struct tRow {
    int32_t m_Type;
    // Part of the row because it decides the result for BLEND_AVERAGED: with TEXC the texture
    // alpha mixes the two colours, with RASC the given colour is used alone.
    GXTevColorArg m_TexC;
    tIn m_Colour;
    tIn m_Alpha;
    uint8_t m_ColourOp;
  };
  // Stage 1 of a set-up with a texture; PrevC = CPREV, TexA = TEXA.
  const tRow Rows[] = {
      {tQFMaterial::tEffect::BLEND_NONE, GX_CC_TEXC, {GX_CC_TEXC, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO},
       {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV}, GX_TEV_ADD},
      {tQFMaterial::tEffect::BLEND_ADDITIVE, GX_CC_TEXC, {GX_CC_TEXC, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV},
       {GX_CA_ZERO, GX_CA_APREV, GX_CA_TEXA, GX_CA_ZERO}, GX_TEV_ADD},
      {tQFMaterial::tEffect::BLEND_SUBTRACTIVE, GX_CC_TEXC, {GX_CC_TEXC, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV},
       {GX_CA_ZERO, GX_CA_APREV, GX_CA_TEXA, GX_CA_ZERO}, GX_TEV_SUB},
      {tQFMaterial::tEffect::BLEND_AVERAGED, GX_CC_TEXC, {GX_CC_CPREV, GX_CC_TEXC, GX_CC_TEXA, GX_CC_ZERO},
       {GX_CA_APREV, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO}, GX_TEV_ADD},
      {tQFMaterial::tEffect::BLEND_AVERAGED, GX_CC_RASC, {GX_CC_RASC, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO},
       {GX_CA_ZERO, GX_CA_APREV, GX_CA_TEXA, GX_CA_ZERO}, GX_TEV_ADD},
      {tQFMaterial::tEffect::BLEND_LIGHTMAP, GX_CC_TEXC, {GX_CC_ZERO, GX_CC_CPREV, GX_CC_TEXC, GX_CC_ZERO},
       {GX_CA_ZERO, GX_CA_APREV, GX_CA_TEXA, GX_CA_ZERO}, GX_TEV_ADD},
      {tQFMaterial::tEffect::BLEND_MODULATEADD, GX_CC_TEXC, {GX_CC_ZERO, GX_CC_CPREV, GX_CC_TEXA, GX_CC_TEXC},
       {GX_CA_ZERO, GX_CA_APREV, GX_CA_TEXA, GX_CA_ZERO}, GX_TEV_ADD},
  };
  // Read the rows as d plus or minus the mix of a and b. With previous 0.5 and texture 0.25,
  // BLEND_ADDITIVE gives 0.75 and BLEND_SUBTRACTIVE gives 0.5 - 0.25 = 0.25. BLEND_LIGHTMAP
  // multiplies the two, and BLEND_MODULATEADD adds the texture to the previous colour times
  // texture alpha.
  for (const tRow& r : Rows) {
    tTEV Tev;
    Tev.AddTexture(nullptr);
    Tev.AddStage();
    tStage* p = Tev.AddStage();
    // The value 0.5 would appear as GX_CC_HALF if it were used; no row expects that, so these
    // types ignore it.
    const tQFMaterial::tEffect::tMaterialBlend Blend{static_cast<tBlend>(r.m_Type), 0.5f};
    ASSERT_TRUE(Tev.SetBlendSettings(p, &Blend, GX_CC_CPREV, r.m_TexC, GX_CC_TEXA, GX_TEVPREV)) << r.m_Type;
    ExpectInputs(p->m_ColorIn, r.m_Colour, "colour");
    ExpectInputs(p->m_AlphaIn, r.m_Alpha, "alpha");
    EXPECT_EQ(p->m_ColorOp.m_Op, r.m_ColourOp) << r.m_Type;
    // Only the colour half subtracts for BLEND_SUBTRACTIVE; alpha keeps adding for every type in
    // the table.
    EXPECT_EQ(p->m_AlphaOp.m_Op, GX_TEV_ADD);
    EXPECT_EQ(p->m_ColorOp.m_Clamp, GX_TRUE);
  }
  // Without a texture the texture alpha is the rasterised alpha.
  tTEV Tev;
  // No AddTexture before this, which is the one thing that turns TEXA into RASA in the alpha
  // inputs.
  Tev.AddStage();
  tStage* p = Tev.AddStage();
  const tQFMaterial::tEffect::tMaterialBlend Add{tQFMaterial::tEffect::BLEND_ADDITIVE, 0.0f};
  ASSERT_TRUE(Tev.SetBlendSettings(p, &Add, GX_CC_CPREV, GX_CC_RASC, GX_CC_RASA, GX_TEVPREV));
  ExpectInputs(p->m_AlphaIn, {GX_CA_ZERO, GX_CA_APREV, GX_CA_RASA, GX_CA_ZERO}, "untextured alpha");
}

TEST_F(TEVBlend, UnhandledBlendsAndExhaustedKonstantsLeaveTheStageAlone) {
  tTEV Tev;
  tStage* p = Tev.AddStage();
  // A copy by value, taken before the failing calls, so it keeps the reset state even if p is
  // written.
  const tStage Before = *p;
  for (int32_t Type : {7, 8, -1, 0x7FFFFFFF}) {
    const tQFMaterial::tEffect::tMaterialBlend Blend{static_cast<tBlend>(Type), 0.5f};
    // GX_TEVREG2 is not the reset destination, so a call that wrote the operation before refusing
    // would show up in ExpectSameStage.
    EXPECT_FALSE(Tev.SetBlendSettings(p, &Blend, GX_CC_CPREV, GX_CC_TEXC, GX_CC_TEXA, GX_TEVREG2)) << Type;
  }
  // Sharing is off, so four equal colours still fill all four registers. Both output pointers may
  // be null when the caller does not need the selections.
  for (uint32_t i = 0; i < 4; ++i) ASSERT_TRUE(Tev.AddKonstant32(GXColor{1, 2, 3, 4}, nullptr, nullptr, false));
  // 0.3 gives level 76, which is no fixed fraction and is not among the held bytes 1 to 4, so it
  // needs a free channel. A value such as 0.5 would succeed even with full registers.
  const tQFMaterial::tEffect::tMaterialBlend Blend{tQFMaterial::tEffect::BLEND_BLENDED, 0.3f};
  EXPECT_FALSE(Tev.SetBlendSettings(p, &Blend, GX_CC_CPREV, GX_CC_TEXC, GX_CC_TEXA, GX_TEVREG2));
  ExpectSameStage(*p, Before);
  // The konstants are still full, so false alone would not show which check refused the call; the
  // report on pStage does.
  EXPECT_FALSE(Tev.SetBlendSettings(nullptr, &Blend, GX_CC_CPREV, GX_CC_TEXC, GX_CC_TEXA, GX_TEVREG2));
  EXPECT_TRUE(Reported("Invalid Pointer 'pStage' = 0x00000000"));
}

// ---------------------------------------------------------------------------
// Alpha test, generator sorting, light-buffer copy
// ---------------------------------------------------------------------------
TEST_F(TEVBuild, AlphaTestIsActiveOnlyWhenItCanRejectPixels) {
  struct tRow {
    GXCompare c0;
    GXAlphaOp Op;
    GXCompare c1;
    bool m_bActive;
  };
  const tRow Rows[] = {
      {GX_ALWAYS, GX_AOP_OR, GX_GREATER, false}, {GX_GREATER, GX_AOP_OR, GX_LESS, true},
      {GX_GREATER, GX_AOP_AND, GX_ALWAYS, true}, {GX_ALWAYS, GX_AOP_AND, GX_ALWAYS, false},
      {GX_ALWAYS, GX_AOP_XOR, GX_NEVER, true},   {GX_ALWAYS, GX_AOP_XNOR, GX_ALWAYS, false},
  };
  // With OR, one GX_ALWAYS side is enough to make the test inactive; with AND both sides must be
  // GX_ALWAYS, so GX_GREATER with GX_ALWAYS counts as active. The references 10 and 20 stay the
  // same throughout, so the rows differ only in the comparisons and the operator.
  for (const tRow& r : Rows) {
    tTEV Tev;
    Tev.SetAlphaCompare(r.c0, 10, r.Op, r.c1, 20);
    EXPECT_EQ(Tev.IsAlphaTestActive(), r.m_bActive) << r.c0 << " " << r.Op << " " << r.c1;
  }
}

TEST_F(TEVBuild, SortingGeneratorsRepointsTheirCoordinates) {
  tTEV Tev;
  Tev.AddTexCoordGen(GX_TG_SRTG, GX_TG_COLOR0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);        // 0
  Tev.AddTexCoordGen(GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX1, GX_FALSE, GX_PTIDENTITY);         // 1
  Tev.AddTexCoordGen(GX_TG_MTX3x4, GX_TG_NRM, GX_TEXMTX2, GX_TRUE, GX_PTTEXMTX0);            // 2
  Tev.AddTexCoordGen(GX_TG_BUMP0, GX_TG_TEXCOORD1, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);     // 3, reads 1
  // Stage i starts on coordinate i, so after sorting the coordinate of stage i is the new place of
  // old generator i.
  for (GXTexCoordID Coord : {GX_TEXCOORD0, GX_TEXCOORD1, GX_TEXCOORD2, GX_TEXCOORD3})
    Tev.AddStage()->SetTexCoordID(Coord);
  // Indirect stages name coordinates as well, so sorting has to renumber them along with the
  // ordinary stages.
  Tev.AddIndirectStage()->SetIndTexOrder(GX_TEXCOORD2, GX_TEXMAP1);
  Tev.Apply();

  // Moving a generator changes the coordinate it produces. Whatever names a coordinate has to be
  // renumbered in the same step, or it would go on to read another generator's output.
  Tev.SortTexCoordGens();
  EXPECT_TRUE(Tev.IsModified());
  // The 3x4 matrix generators come first, then 2x4, then bump, then SRTG. The bump generator thus
  // stays behind generator 1, whose coordinate it reads.
  const GXTexGenType Funcs[4] = {GX_TG_MTX3x4, GX_TG_MTX2x4, GX_TG_BUMP0, GX_TG_SRTG};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Tev.GetTexGen(i)->GetFunc(), Funcs[i]) << i;
  // The matrix and the post-transform matrix moved together with the function, so whole entries
  // are reordered.
  EXPECT_EQ(Tev.GetTexGen(0)->GetMtxID(), GX_TEXMTX2);
  EXPECT_EQ(Tev.GetTexGen(0)->GetPTMtxID(), GX_PTTEXMTX0);
  // Old 0 (SRTG) is now 3, old 1 is 1, old 2 is 0, old 3 (bump) is 2.
  const GXTexCoordID Stages[4] = {GX_TEXCOORD3, GX_TEXCOORD1, GX_TEXCOORD0, GX_TEXCOORD2};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Tev.GetStage(i)->GetTexCoordID(), Stages[i]) << i;
  EXPECT_EQ(Tev.GetIndirectStage(0)->GetTexCoordID(), GX_TEXCOORD0);
  // The bump generator still reads the coordinate of the old generator 1.
  EXPECT_EQ(Tev.GetTexGen(2)->GetSrcParam(), GX_TG_TEXCOORD1);
  // The source of this generator is a colour channel, not a coordinate, so renumbering must leave
  // it alone.
  EXPECT_EQ(Tev.GetTexGen(3)->GetSrcParam(), GX_TG_COLOR0);
}

TEST_F(TEVBuild, SortingPutsMatrixGeneratorsBeforeSRTG) {
  tTEV Tev;
  Tev.AddTexCoordGen(GX_TG_SRTG, GX_TG_TEXCOORD1, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
  Tev.AddTexCoordGen(GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
  Tev.AddTexCoordGen(GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX0, GX_FALSE, GX_PTIDENTITY);
  // Names the 3x4 generator, which moves from 2 to 0. The input is in exactly the reverse of the
  // sorted order, so the outer two swap and the middle one stays.
  Tev.AddStage()->SetTexCoordID(GX_TEXCOORD2);
  Tev.SortTexCoordGens();
  EXPECT_EQ(Tev.GetTexGen(0)->GetFunc(), GX_TG_MTX3x4);
  EXPECT_EQ(Tev.GetTexGen(1)->GetFunc(), GX_TG_MTX2x4);
  EXPECT_EQ(Tev.GetTexGen(2)->GetFunc(), GX_TG_SRTG);
  EXPECT_EQ(Tev.GetStage(0)->GetTexCoordID(), GX_TEXCOORD0);
  EXPECT_EQ(Tev.GetTexGen(2)->GetSrcParam(), GX_TG_TEXCOORD1);  // the 2×4 generator stayed at 1
}

class TEVLightBuffer : public QF3DFixture {};

TEST_F(TEVLightBuffer, CopiesAlphaTestAndTheIdentityGeneratorOfTheMapZeroStage) {
  tWIIBitmap* pOther = FakeGraphics_NewBitmap("other", nullptr);
  tWIIBitmap* pCutout = FakeGraphics_NewBitmap("cutout", nullptr);
  tTEV Src;
  Src.AddTexture(pOther);   // map 0
  Src.AddTexture(pCutout);  // map 1
  Src.AddTexCoordGen(GX_TG_MTX2x4, GX_TG_TEX1, GX_TEXMTX3, GX_FALSE, GX_PTIDENTITY);  // coord 0
  Src.AddTexCoordGen(GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);  // coord 1
  tStage* p0 = Src.AddStage();
  // The stages and maps are crossed: stage 0 samples map 1 and stage 1 samples map 0. This shows
  // that the stage to copy is found by its map and not by its own number.
  p0->SetTevOrder(GX_TEXCOORD0, GX_TEXMAP1, GX_COLOR0A0);
  tStage* p1 = Src.AddStage();
  p1->SetTevOrder(GX_TEXCOORD1, GX_TEXMAP0, GX_COLOR0A0);
  // Neither c input, GX_CC_ONE here or GX_CA_A0 below, is the texture alpha that the copy is
  // expected to have, so the checks can tell a replaced c from one carried over.
  p1->SetTevColorIn(GX_CC_CPREV, GX_CC_TEXC, GX_CC_ONE, GX_CC_APREV);
  p1->SetTevAlphaIn(GX_CA_APREV, GX_CA_TEXA, GX_CA_A0, GX_CA_APREV);
  p1->SetTevKColorSel(GX_TEV_KCSEL_K2);
  Src.SetAlphaCompare(GX_GREATER, 100, GX_AOP_AND, GX_ALWAYS, 0);

  tTEV Dst;
  Dst.Apply();
  Dst.CopyLightBufferParams(&Src);
  EXPECT_TRUE(Dst.IsModified());
  EXPECT_TRUE(Dst.IsAlphaTestActive());
  EXPECT_EQ(Dst.GetAlphaComp0(), GX_GREATER);
  EXPECT_EQ(Dst.GetAlphaRef0(), 100);
  ASSERT_EQ(Dst.GetNumTextures(), 1);
  EXPECT_EQ(Dst.GetTexture(0), pOther);  // the source's texture 0
  ASSERT_EQ(Dst.GetNumTexGens(), 1);
  EXPECT_EQ(Dst.GetTexGen(0)->GetSrcParam(), GX_TG_TEX0);
  ASSERT_EQ(Dst.GetNumStages(), 1);
  // The source was stage 1 on coordinate 1. The copy has one stage and one generator, so it must
  // be renumbered to stage 0 and coordinate 0 to read the generator that came with it.
  const tStage* d = Dst.GetStage(0);
  EXPECT_EQ(d->GetStageID(), GX_TEVSTAGE0);
  EXPECT_EQ(d->GetTexCoordID(), GX_TEXCOORD0);
  EXPECT_EQ(d->GetTexMapID(), GX_TEXMAP0);
  EXPECT_EQ(d->m_TevKColorSel, GX_TEV_KCSEL_K2);
  // As the copy is stage 0, CPREV in a becomes RASC, and c becomes TEXA in place of ONE. APREV in
  // d is expected to stay as it is, unlike with SetTevColorIn on stage 0.
  ExpectInputs(d->m_ColorIn, {GX_CC_RASC, GX_CC_TEXC, GX_CC_TEXA, GX_CC_APREV}, "colour");
  // Here both APREV inputs become RASA, and c goes from A0 to TEXA as it does in the colour half.
  ExpectInputs(d->m_AlphaIn, {GX_CA_RASA, GX_CA_TEXA, GX_CA_TEXA, GX_CA_RASA}, "alpha");
}

TEST_F(TEVLightBuffer, TakesNothingWhenTheGeneratorIsTransformed) {
  tWIIBitmap* pTex = FakeGraphics_NewBitmap("tex", nullptr);
  tTEV Src;
  Src.AddTexture(pTex);
  // Same source and function as a generator that would be copied; only GX_TEXMTX0 in place of
  // GX_IDENTITY rules it out.
  Src.AddTexCoordGen(GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0, GX_FALSE, GX_PTIDENTITY);
  Src.AddStage()->SetTevOrder(GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
  tTEV Dst;
  // The destination starts with a texture and an identity generator of its own, so the zero counts
  // below show that the copy clears old contents even when it takes nothing new.
  Dst.AddTexture(pTex);
  Dst.AddTexCoordGen(GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
  Dst.CopyLightBufferParams(&Src);
  EXPECT_EQ(Dst.GetNumTextures(), 0);
  EXPECT_EQ(Dst.GetNumTexGens(), 0);
  // The stage is still copied when its texture and generator are not, so the destination has one
  // stage with nothing to sample.
  EXPECT_EQ(Dst.GetNumStages(), 1);
  EXPECT_EQ(Dst.GetStage(0)->GetTexCoordID(), GX_TEXCOORD0);  // the source's, kept
  // With no texture taken, c becomes zero in both halves instead of texture alpha, so the stage
  // does not depend on a texture that is not there.
  EXPECT_EQ(Dst.GetStage(0)->m_ColorIn.c, GX_CC_ZERO);
  EXPECT_EQ(Dst.GetStage(0)->m_AlphaIn.c, GX_CA_ZERO);

  // A stage coordinate that names no generator of the source takes nothing.
  tTEV Bad;
  Bad.AddTexture(pTex);
  // This source has no generators at all, so coordinate 5 is out of range for it.
  Bad.AddStage()->SetTevOrder(GX_TEXCOORD5, GX_TEXMAP0, GX_COLOR0A0);
  Dst.CopyLightBufferParams(&Bad);
  EXPECT_EQ(Dst.GetNumTexGens(), 0);
  EXPECT_EQ(Dst.GetNumTextures(), 0);
  // GetTexGen reports an index out of range, so a count of zero shows that the copy tests the
  // coordinate before it looks the generator up.
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(TEVLightBuffer, AnInvalidOrEmptySourceIsReported) {
  tTEV Dst;
  Dst.AddStage();
  Dst.AddStage();
  // Gives the destination two stages and a compare that differs from the reset state, so that any
  // partial copy or early reset would be seen below.
  Dst.SetAlphaCompare(GX_LESS, 3, GX_AOP_OR, GX_LESS, 4);
  Dst.Apply();
  // An invalid pointer leaves this set-up as it was.
  for (uintptr_t Bad : {uintptr_t(0), ~uintptr_t(0), uintptr_t(0xA110CCEDA110CCEDull)}) {
    m_Asserts.Clear();
    Dst.CopyLightBufferParams(reinterpret_cast<const tTEV*>(Bad));
    EXPECT_TRUE(Reported("Invalid Pointer 'pSrc' = 0x")) << m_Asserts.Describe();
    EXPECT_EQ(Dst.GetNumStages(), 2);
    // The flag is still clear after Apply, so the pointer check must come before the first write
    // to the destination.
    EXPECT_FALSE(Dst.IsModified());
    EXPECT_EQ(Dst.GetAlphaComp0(), GX_LESS);
  }
  if (!ORBIAN_RELEASE_BUILD) {
    m_Asserts.Clear();
    Dst.CopyLightBufferParams(reinterpret_cast<const tTEV*>(uintptr_t(0xA110CCEDA110CCEDull)));
    // Only the first eight digits are looked for, so the text matches whether the pointer is
    // printed with 32 or 64 bits.
    EXPECT_TRUE(m_Asserts.Contains("Invalid Pointer 'pSrc' = 0xA110CCED"));
  }
  m_Asserts.Clear();
  tTEV Empty;
  // A valid source without stages is reported, but unlike an invalid pointer it does not leave the
  // destination alone: the two stages are replaced by one, without a texture.
  Dst.CopyLightBufferParams(&Empty);
  EXPECT_TRUE(Reported("Expected source TEV to have some stages!"));
  EXPECT_EQ(Dst.GetNumStages(), 1);
  EXPECT_EQ(Dst.GetNumTextures(), 0);
}

}  // namespace
