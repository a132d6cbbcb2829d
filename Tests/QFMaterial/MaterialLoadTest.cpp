// Material records and effect chunks as packages hold them, and the
// material's run-time changes: bitmaps, UV transforms, constants, sorting
// and reference copies.
#include <cstring>

#include "MaterialFixture.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFFMV/WIIFMVStream.h"
#include "Support/TestBitmaps.h"

namespace {

TestEffect Textured(const std::vector<std::string>& Maps) { return TestEffect{"TEXTURED", Maps, {}}; }

}  // namespace

TEST_F(MaterialTest, TheConstructorGivesTheDefaults) {
  // Built directly, with no record loaded, so these are the constructor's values alone.
  tWIIMaterial m("fresh");
  EXPECT_EQ(m.GetAmbient(), 0u);
  EXPECT_EQ(m.GetDiffuse(), 0x90909090u);
  EXPECT_EQ(m.GetSpecular(), 0xE0E0E0E0u);
  EXPECT_EQ(m.GetShininess(), 1.0f);
  EXPECT_EQ(m.GetSpecularPower(), 1.0f);
  EXPECT_EQ(m.GetCullMode(), tQFMaterial::CULL_CW);
  // Minus one marks a material that Sort has not numbered yet.
  EXPECT_EQ(m.GetSortIndex(), -1);
  EXPECT_EQ(m.GetAlphaFunc(), 5u);
  EXPECT_EQ(m.GetAlphaRef(), 0u);
  EXPECT_EQ(m.GetNumEffects(), 0);
  EXPECT_FALSE(m.IsTransparent());
  EXPECT_EQ(m.GetTransformUV(), nullptr);
  EXPECT_EQ(m.GetConstantData().m_Type, 0);
}

TEST_F(MaterialTest, RecordVersionsSetTheCullModeAndSpecularPowerTheyHold) {
  TestMaterialRecord V1;
  V1.m_Version = 1;
  V1.m_Cull = tQFMaterial::CULL_NONE;  // not in a version-1 record
  V1.m_Specular = 0x10101000;
  tWIIMaterial* p1 = Load("v1", V1, {Textured({"tex"})});
  ASSERT_NE(p1, nullptr);
  // The record asked for CULL_NONE, so CULL_CW here shows that the loader kept the default and did
  // not read a field version 1 lacks.
  EXPECT_EQ(p1->GetCullMode(), tQFMaterial::CULL_CW);
  EXPECT_EQ(p1->GetSpecularPower(), 1.0f);

  TestMaterialRecord V4;
  V4.m_Cull = tQFMaterial::CULL_NONE;
  V4.m_SpecularPower = 2.0f;
  V4.m_Specular = 0x00102030;  // alpha, blue, green, red as the file holds them
  tWIIMaterial* p4 = Load("v4", V4, {Textured({"tex"})});
  ASSERT_NE(p4, nullptr);
  EXPECT_EQ(p4->GetCullMode(), tQFMaterial::CULL_NONE);
  EXPECT_EQ(p4->GetSpecularPower(), 2.0f);
  // Red 0x30, green 0x20, blue 0x10 doubled.
  EXPECT_EQ(p4->GetSpecular(), 0x60402000u);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(MaterialTest, AnUnknownVersionIsSkippedAndAWrongSizeOnlyReported) {
  TestMaterialRecord V5;
  V5.m_Version = 5;
  // The whole asset is dropped, so the lookup by name finds no usable material.
  EXPECT_EQ(Load("v5", V5, {Textured({"tex"})}), nullptr);
  EXPECT_TRUE(Asserted("Unknown version 5 in material asset"));

  // Version 4 with two words too many: reported, loaded.
  m_Asserts.Clear();
  std::string Text = TestMaterial_Description("long", TestMaterialRecord{}, {Textured({"tex"})});
  const size_t At = Text.find("chunk EFCT");
  // The words go in before the first chunk and so lengthen the record itself. Its seven words are
  // 28 bytes, and two more make 36.
  Text.insert(At, "  s32 0 0\n");
  EXPECT_NE(LoadDescription("long", Text), nullptr);
  EXPECT_TRUE(Asserted("Material asset size (36) does not match expected size (28)"));
}

TEST_F(MaterialTest, AColourFollowsFromTheFileWordToTheDrawnPixel) {
  TestMaterialRecord r;
  r.m_Diffuse = 0x80402010;
  // UNTEXTURED is needed to see the diffuse colour, as textured passes draw white.
  tWIIMaterial* p = Load("plain", r, {TestEffect{"UNTEXTURED", {}, {}, {}}});
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetDiffuse(), 0x10204080u);  // red 0x10, green 0x20, blue 0x40, alpha 0x80
  p->ApplyPass(0, 0, nullptr, nullptr, false);
  EXPECT_EQ(MaterialColour(GX_COLOR0A0), "10204080");
}

TEST_F(MaterialTest, MapsBeyondTheCountAreEmptyAndMissingMapsTakeTheDefault) {
  Bitmap("tex");
  // The first map is a bitmap that exists; the second has a movie's file name and no bitmap behind
  // it.
  TestEffect e{"DUALPASS", {"tex", "intro.avi"}, {}};
  tWIIMaterial* p = Load("maps", TestMaterialRecord{}, {e});
  ASSERT_NE(p, nullptr);
  tQFMaterial::tEffect* pEffect = p->GetEffect(0);
  ASSERT_NE(pEffect, nullptr);
  EXPECT_EQ(pEffect->GetNumMaps(), 2);
  for (int32_t i = 2; i < 8; ++i) EXPECT_EQ(pEffect->GetBitmap(i), nullptr) << i;
  // A movie map is the bitmap the movie module plays the movie into, named
  // after it; it has no texels until the movie's size is known.
  tQFBitmap* pMovie = pEffect->GetBitmap(1);
  ASSERT_NE(pMovie, nullptr);
  EXPECT_NE(pMovie, m_pDefault);
  EXPECT_EQ(pMovie, tQFBitmap::Find("intro.avi"));
  pMovie->DecRef();  // the lookup's
  EXPECT_EQ(static_cast<tWIIBitmap*>(pMovie)->GetImageData(), nullptr);
  // Once the material lets go, the movie stops with the next frame.
  const int32_t Streams = tQFFMV::tStream::GetStreamCount();
  EXPECT_GE(Streams, 1);
  p->Release();
  QFFMV_Callback(nullptr, nullptr);
  EXPECT_EQ(tQFFMV::tStream::GetStreamCount(), Streams - 1);

  // A missing map of another name takes the default.
  TestEffect Missing{"DUALPASS", {"nothing", "other.png"}, {}};
  tWIIMaterial* q = Load("missing", TestMaterialRecord{}, {Missing});
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->GetEffect(0)->GetBitmap(0), m_pDefault);
  EXPECT_EQ(q->GetEffect(0)->GetBitmap(1), m_pDefault);
}

TEST_F(MaterialTest, CountsOutsideTheArraysFailTheLoad) {
  struct tCase {
    const char* m_pName;
    int32_t m_EffectCount;
    int32_t m_MapCount;
    const char* m_pReport;
  };
  // Each count is just past one end of its range: 17 effects against 16, 9 maps against 8, and
  // negative numbers for both.
  const tCase Cases[] = {
      {"effects17", 17, 1, "More than 16 shaders in material"},
      {"effectsneg", -1, 1, "Negative number of shaders (-1) in material"},
      {"maps9", 1, 9, "Number of maps in material (9) greater than MAX_PASSES (8)"},
      {"mapsneg", 1, -2, "Number of maps in material (-2) is negative!"},
  };
  for (const tCase& c : Cases) {
    // Cleared for each case, so that a report left by an earlier one cannot satisfy the check.
    m_Asserts.Clear();
    TestMaterialRecord r;
    // Only the number written in the record changes. The package still holds one effect chunk, so
    // the loader has to refuse the count itself.
    r.m_EffectCount = c.m_EffectCount;
    TestEffect e = Textured({"tex"});
    e.m_MapCount = c.m_MapCount;
    std::string Text = TestMaterial_Description(c.m_pName, r, {e});
    if (c.m_EffectCount < 0) {
      // The writer takes -1 as "work it out": write the word itself.
      const size_t At = Text.find("  s32 1 1\n");
      ASSERT_NE(At, std::string::npos);
      Text.replace(At, 10, "  s32 1 -1\n");
    }
    EXPECT_EQ(LoadDescription(c.m_pName, Text), nullptr) << c.m_pName;
    EXPECT_TRUE(Asserted(c.m_pReport)) << c.m_pName << "\n" << m_Asserts.Describe();
  }
}

TEST_F(MaterialTest, ChangeBitmapMovesReferencesWithTheSlots) {
  tWIIBitmap* pOld = Bitmap("old");
  tWIIBitmap* pNew = Bitmap("new");
  // The same bitmap in both maps lets one call change two slots.
  tWIIMaterial* p = Load("change", TestMaterialRecord{}, {TestEffect{"DUALPASS", {"old", "old"}, {}}});
  ASSERT_NE(p, nullptr);
  // Counted after the load, so the material's own references are already in the numbers.
  const int32_t OldRefs = pOld->GetReferenceCount(), NewRefs = pNew->GetReferenceCount();
  EXPECT_TRUE(p->ChangeBitmap(pOld, pNew));
  // Two references move for two map slots. The pass textures change as well but add nothing to the
  // count, so passes hold bitmaps without a reference of their own.
  EXPECT_EQ(pOld->GetReferenceCount(), OldRefs - 2);
  EXPECT_EQ(pNew->GetReferenceCount(), NewRefs + 2);
  EXPECT_EQ(p->GetPass(0)->GetTexture(0), pNew);
  EXPECT_EQ(p->GetPass(0)->GetTexture(1), pNew);
  // No slot holds pOld any more, so there is nothing to change and the answer is false.
  EXPECT_FALSE(p->ChangeBitmap(pOld, pNew));

  // By slot: the passes follow, and the call says whether a pass held it.
  tWIIBitmap* pThird = Bitmap("third");
  const int32_t ThirdRefs = pThird->GetReferenceCount();
  EXPECT_TRUE(p->ChangeBitmap(0, 1, pThird));
  EXPECT_EQ(p->GetPass(0)->GetTexture(0), pThird);
  EXPECT_EQ(pThird->GetReferenceCount(), ThirdRefs + 1);
  // Of the two references pNew gained above, one is given up and one stays, as only a single slot
  // changed.
  EXPECT_EQ(pNew->GetReferenceCount(), NewRefs + 1);
}

TEST_F(MaterialTest, ChangeBitmapOfASlotNoPassHoldsStillMovesItsReference) {
  tWIIBitmap* pOld = Bitmap("old");
  tWIIBitmap* pNew = Bitmap("new");
  // UNTEXTURED binds no texture.
  tWIIMaterial* p = Load("untex", TestMaterialRecord{}, {TestEffect{"UNTEXTURED", {"old"}, {}}});
  ASSERT_NE(p, nullptr);
  const int32_t OldRefs = pOld->GetReferenceCount(), NewRefs = pNew->GetReferenceCount();
  // False means only that no pass held the old bitmap. The effect's slot and both reference counts
  // change all the same, so a caller must not take false for "nothing happened".
  EXPECT_FALSE(p->ChangeBitmap(0, 0, pNew));
  EXPECT_TRUE(Asserted("Couldn't find bitmap in TEV's"));
  EXPECT_EQ(p->GetEffect(0)->GetBitmap(0), pNew);
  EXPECT_EQ(pOld->GetReferenceCount(), OldRefs - 1);
  EXPECT_EQ(pNew->GetReferenceCount(), NewRefs + 1);
}

TEST_F(MaterialTest, UVTransformsAnswerWhetherAnythingChanged) {
  tWIIMaterial m("uv");
  EXPECT_TRUE(m.SetTransformUV(true, nullptr, 1));
  EXPECT_NE(m.GetTransformUV(), nullptr);
  // Asking for the state it is already in changes nothing, hence false.
  EXPECT_FALSE(m.SetTransformUV(true, nullptr, 1));
  EXPECT_TRUE(m.SetTransformUV(false, nullptr, 1));
  EXPECT_EQ(m.GetTransformUV(), nullptr);

  tWIIMaterial Never("never");
  // Switching off transforms that were never on is no change either, and it allocates none.
  EXPECT_FALSE(Never.SetTransformUV(false, nullptr, 1));
  EXPECT_EQ(Never.GetTransformUVSize(), 0);

  // Parameters reach the entries of the bitmap given, and all without one.
  tQFBitmap* pA = Bitmap("a");
  tQFBitmap* pB = Bitmap("b");
  tQFBitmap* List[2] = {pA, pB};
  EXPECT_TRUE(m.SetTransformUV(true, List, 2));
  // Rotation wraps at 4096: 5120 becomes 1024. The bitmap pB is second in the list, so entry 1
  // takes the values and entry 0 keeps its rotation of 0.
  m.SetTransformUVParam(4096 + 1024, 0.5f, 0.25f, 2.0f, 3.0f, pB);
  EXPECT_EQ(m.GetTransformUV()[0].TransformRotation, 0);
  EXPECT_EQ(m.GetTransformUV()[1].TransformRotation, 1024);
  EXPECT_EQ(m.GetTransformUV()[1].TransformScale[1], 3.0f);
  m.SetTransformUVParam(7, 0, 0, 1, 1, nullptr);
  EXPECT_EQ(m.GetTransformUV()[0].TransformRotation, 7);
  EXPECT_EQ(m.GetTransformUV()[1].TransformRotation, 7);
}

TEST_F(MaterialTest, TheConstantSlotHoldsOneConstant) {
  tWIIMaterial m("const");
  const uint32_t Values[2] = {1, 2};
  m.SetConstantData(1, 12, Values, 2, 2, false, 0);
  // Another ID while the slot is taken is refused with a report, and the constant with ID 12
  // stays.
  m.SetConstantData(1, 13, Values, 2, 2, false, 0);
  EXPECT_TRUE(Asserted("Too much constant data has been set for this material"));
  EXPECT_EQ(m.GetConstantData().m_ID, 12);
  // Owned values are a copy: the caller's array may change.
  const uint32_t Changed[2] = {5, 6};
  // The same ID may be set again, which replaces the stored values.
  m.SetConstantData(1, 12, Changed, 2, 2, false, 0);
  EXPECT_EQ(static_cast<const uint32_t*>(m.GetConstantData().m_pConstVal)[0], 5u);
  m.ClearConstData();
  // Type 0 marks the slot as empty, as it is after construction.
  EXPECT_EQ(m.GetConstantData().m_Type, 0);
}

TEST_F(MaterialTest, SortingGivesFreshMaterialsTheCounterOnce) {
  tWIIMaterial a("a"), b("b"), c("c");
  // The odd start values show what Sort writes: Sub must become 0, while Second must still be 9
  // afterwards.
  int16_t Counter = 0, Second = 9, Index = -5, Sub = -5;
  // Each unsorted material takes the counter's value and moves it on, giving 0, 1 and 2 and
  // leaving the counter at 3.
  for (tWIIMaterial* p : {&a, &b, &c}) p->Sort(Counter, Second, Index, Sub);
  EXPECT_EQ(a.GetSortIndex(), 0);
  EXPECT_EQ(b.GetSortIndex(), 1);
  EXPECT_EQ(c.GetSortIndex(), 2);
  EXPECT_EQ(Sub, 0);
  EXPECT_EQ(Second, 9);
  // Materials that already have an index keep it, so this second round leaves the counter at 3.
  for (tWIIMaterial* p : {&a, &b, &c}) p->Sort(Counter, Second, Index, Sub);
  EXPECT_EQ(c.GetSortIndex(), 2);
  EXPECT_EQ(Counter, 3);
  c.ResetSort();
  // Back at -1, the material counts as unsorted and would take a new number from the next Sort.
  EXPECT_EQ(c.GetSortIndex(), -1);
}

TEST_F(MaterialTest, AReferenceCopyOwnsItsConstantsAndPasses) {
  Bitmap("tex");
  tWIIMaterial* p = Load("source", TestMaterialRecord{}, {Textured({"tex"})});
  ASSERT_NE(p, nullptr);
  const uint32_t Values[1] = {0x11223344};
  p->SetConstantData(1, 12, Values, 2, 1, false, 0);
  tWIIMaterial* q = static_cast<tWIIMaterial*>(tQFAssetPool::Reference<tQFMaterial>("copy", *p, 0));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->GetNumPasses(), p->GetNumPasses());
  // Different addresses matter because a pass can be changed after loading. With shared passes, a
  // change to the copy would show in its source.
  EXPECT_NE(q->GetPass(0), p->GetPass(0));
  EXPECT_NE(q->GetConstantData().m_pConstVal, p->GetConstantData().m_pConstVal);
  EXPECT_EQ(static_cast<const uint32_t*>(q->GetConstantData().m_pConstVal)[0], 0x11223344u);
  // Changes the copy only; the source must not show this comparison and reference value.
  q->SetAlphaTest(128, 7);
  EXPECT_FALSE(p->GetPass(0)->GetAlphaComp0() == GX_GEQUAL && p->GetPass(0)->GetAlphaRef0() == 128);
  // The reference copy belongs to the caller, unlike the material from Load.
  q->DecRef();
}

TEST_F(MaterialTest, PreviewLinesNameTheRecordAndEffects) {
  Bitmap("tex");
  tWIIMaterial* p =
      Load("preview", TestMaterialRecord{}, {TestEffect{"TEXTURED", {"tex"}, {{9, 0.5f}}, {{4, 0}, {3, 1}, {77, 0}}}});
  ASSERT_NE(p, nullptr);
  std::vector<std::string> Lines;
  // The lambda captures nothing, so it can be passed as a plain function. The vector reaches it
  // through the user pointer.
  auto Collect = [](const char* pLine, float, void* pUser) {
    static_cast<std::vector<std::string>*>(pUser)->push_back(pLine);
  };
  p->PreviewLines(Collect, &Lines);
  // Stops the test here if there are too few lines, since index 10 is read below.
  ASSERT_GE(Lines.size(), 11u);
  EXPECT_EQ(Lines[0], "Num Effects:\t\t1");
  EXPECT_EQ(Lines[7], "Cull mode:\tClockwise");
  EXPECT_EQ(Lines[9], "\tShader 'textured'");
  EXPECT_EQ(Lines[10], "\tMap 0 'tex'");
  Lines.clear();
  p->GetEffect(0)->PreviewLines(Collect, &Lines);
  EXPECT_EQ(Lines, (std::vector<std::string>{"Shader name:\ttextured", "Map 0 name:\ttex", "Blend 0 type:\tI have no idea",
                                             "Blend 0 value:\t0.50", "Stream 0:\tDATA_UV (ID:0)",
                                             "Stream 1:\tDATA_RGBA (ID:1)"}));
}
