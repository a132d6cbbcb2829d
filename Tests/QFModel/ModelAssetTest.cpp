// The model asset: header versions, shadow names, instancing, the LOD table
// and choice, culling and the keys meshes are queued with, and references.
#include <cmath>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "QFLight/QFLight.h"
#include "QFMaterial/QFMaterial.h"
#include "QFModel/QFModel.h"
#include "XQMem/XQMem.h"

using namespace ModelDesc;

namespace {

// Two empty fixtures that differ in name alone, so the tests fall into two groups, asset loading
// and bounds with queueing. Both take the camera, the assert log, the load helpers and the queue
// helpers from ModelTest.
class ModelAsset : public ModelTest {};
class ModelBounds : public ModelTest {};

TEST_F(ModelAsset, HeaderVersionsLoadInBothByteOrders) {
  // Eight versions in two byte orders make sixteen loads. Each model gets a name of its own, such
  // as "m3l" for version 3 in the SAFQ set, so a lookup by name can't find the model of an earlier
  // pass.
  for (bool bLittle : {false, true})
    for (int32_t v = 0; v <= 7; ++v) {
      SCOPED_TRACE("version " + std::to_string(v) + (bLittle ? " SAFQ" : " QFAS"));
      const std::string Name = "m" + std::to_string(v) + (bLittle ? "l" : "b");
      ASSERT_TRUE(LoadSource(std::string("set ") + (bLittle ? "SAFQ" : "QFAS") + "\n" +
                             OneMesh(Name, "version=" + std::to_string(v) + (v >= 3 ? " flags=COLLISION" : ""))));
      tWIIModel* p = Model(Name.c_str());
      ASSERT_NE(p, nullptr);
      EXPECT_TRUE(p->IsUsable());
      EXPECT_TRUE(p->IsValid());
      EXPECT_EQ(p->GetNumLODs(), 1);
      EXPECT_EQ(p->GetNumMeshes(0), 1);
      EXPECT_EQ(p->GetStackSize(), 1);
      // The COLLISION flag goes into the source from version 3 on, and 0x100 is how it comes back.
      // For versions 0 to 2 the source sets no flag, so any bit here would mean that the reader
      // took some other word for the flags.
      EXPECT_EQ(p->GetModelFlags(), v >= 3 ? 0x100u : 0u);
      ASSERT_NE(p->GetMaterial(0, 0), nullptr);
      EXPECT_STREQ(p->GetMaterial(0, 0)->GetName(), "mat");
    }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(ModelAsset, VersionEightIsRefused) {
  // The edit is made on the text that Describe returns, not on the model source, so the version
  // number is changed to 8 after the asset has been written out as a version 7 one.
  LoadDescription(Edit(Describe(OneMesh("m8")), "\"m8\" version=7", "\"m8\" version=8"));
  EXPECT_TRUE(Asserted("Model asset version number 8 unrecognised"));
  tWIIModel* p = Model("m8");
  // Refusal may leave no model at all or one that isn't valid. Both are accepted, and the report
  // checked above is what ties the refusal to the version number.
  EXPECT_TRUE(!p || !p->IsValid());
}

TEST_F(ModelAsset, SelfShadowAndShadowReference) {
  ASSERT_TRUE(LoadSource(OneMesh("caster", "version=5 shadow=CASTER")));
  tWIIModel* p = Model("caster");
  ASSERT_NE(p, nullptr);
  // The shadow name CASTER differs from the model's name in case alone, and the model still takes
  // itself as its shadow. Both flags must be set, hence the mask on both sides.
  EXPECT_EQ(p->GetModelFlags() & (tQFModel::CANUSESELFASSHADOW | tQFModel::CASTS_SHADOW),
            tQFModel::CANUSESELFASSHADOW | tQFModel::CASTS_SHADOW);
  EXPECT_EQ(p->GetShadowObject(), p);
  // The shadow model is made by this call, from the shadow object that loading found.
  // GetShadowModel is asked after it, and the result is a separate object that refers back to p.
  p->CreateShadowReference(p);
  tQFModel* s = p->GetShadowModel();
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->GetName(), "caster_shadow_");
  EXPECT_EQ(s->GetFromModel(), p);
  // 0x81 is 0x80 with 0x01. ReferenceChunkRules shows what each does: 0x80 shares the source's
  // matrix stack, and 0x01 gives the reference its own LOD, mesh and weight chunks.
  EXPECT_EQ(s->GetRefFlags(), 0x81);
  EXPECT_TRUE(s->GetModelFlags() & tQFModel::NOTRENDERABLE);
  EXPECT_EQ(s->GetMatrixStack(), p->GetMatrixStack());
  // A shadow model queues nothing.
  Place(p, 0, 10, 0);
  // Process is handed QFCULL_ONSCREEN directly and the caster stands in front of the camera, so
  // culling can't be the reason why the queue stays empty.
  s->Process(&m_Camera, QFCULL_ONSCREEN);
  EXPECT_TRUE(Queued().empty());
}

TEST_F(ModelAsset, MissingShadowModelIsReportedAndKeepsTheFlag) {
  ASSERT_TRUE(LoadSource(OneMesh("lonely", "version=5 shadow=nothere")));
  EXPECT_TRUE(Asserted("Shadow 'nothere' must be loaded before model 'lonely'\n"));
  tWIIModel* p = Model("lonely");
  ASSERT_NE(p, nullptr);
  // The flag records what the asset asked for, while WillCastShadow gives the usable answer. Code
  // that tests the flag alone would take this model for a caster although its shadow was not
  // found.
  EXPECT_TRUE(p->GetModelFlags() & tQFModel::CASTS_SHADOW);
  EXPECT_FALSE(p->WillCastShadow());
}

TEST_F(ModelAsset, ShadowOfAnotherModelDrawsWithTheCastersStacks) {
  // The shadow object has a stack of 3 (a skeleton); the caster one matrix.
  ASSERT_TRUE(LoadSource("skeleton sk\n  bone b0 - 1\n  bone b1 b0 2 at=1,0,0\n  bone b2 b1 3 at=2,0,0\n" +
                         Edit(OneMesh("blob", "version=5"), "meshes=1", "meshes=1 skeleton=sk") +
                         OneMesh("caster", "version=5 shadow=blob")));
  tWIIModel* pBlob = Model("blob");
  tWIIModel* pCaster = Model("caster");
  ASSERT_NE(pCaster, nullptr);
  // The test depends on the two stack sizes being different, 3 for the blob and 1 for the caster.
  // With equal sizes the check of GetStackSize below could not tell whose stack the shadow model
  // uses.
  ASSERT_EQ(pBlob->GetStackSize(), 3);
  EXPECT_EQ(pCaster->GetShadowObject(), pBlob);
  pCaster->CreateShadowReference(pCaster);
  tQFModel* s = pCaster->GetShadowModel();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetMatrixStack(), pCaster->GetMatrixStack());
  EXPECT_EQ(s->GetStackSize(), 1);
  // This is a copy, not a pointer, so it keeps the blob's first matrix as it was before the caster
  // moves. Placing the caster at x = 5 must leave the blob's own x translation as it was.
  const msmatrix Before = pBlob->GetMatrixStack()[0];
  Place(pCaster, 5, 6, 7);
  EXPECT_EQ(pBlob->GetMatrixStack()[0].m[0][3], Before.m[0][3]);
}

// The header of version 7 with an instancing block, written by hand for the
// blocks mdlpack will not write.
std::string Instanced(const std::string& Name, int32_t Count, const std::vector<int32_t>& List,
                      const std::string& Streams) {
  std::string s = "  s32 " + std::to_string(Count) + "\n";
  // A count above 0 is followed by the length of the stream list, its entries as signed bytes, and
  // then the stream data. For Count 2 and List {1, 2} the text is "s32 2", "s32 2", "s8 1 2" and
  // then Streams. With a count of 0 the block ends after its first word.
  if (Count > 0) {
    s += "  s32 " + std::to_string(List.size()) + "\n  s8";
    for (int32_t k : List) s += " " + std::to_string(k);
    s += "\n" + Streams;
  }
  // These header words follow with or without an instancing block, so a reader that misjudges the
  // length of the block takes its next values from the wrong place.
  s += "  u32 0 0\n  str \"\"\n  s32 1\n  u32 0xFFFFFF\n  s32 0\n";
  return Asset(Name, 7, s) + LODChunk(1, 10.0f, "", {1}) + MeshChunk(1, Mesh()) + BoundsChunk();
}

TEST_F(ModelAsset, InstancingBlock) {
  // Count 0 is one word.
  ASSERT_TRUE(LoadSource(OneMesh("none", "version=7")));
  EXPECT_EQ(Model("none")->GetMaxInstances(), 0);
  // Matrix, UV offset, UV scale: stride 80; colour adds COLORMODIFIER.
  // The matrices are given row by row: the fourth column is the translation.
  const std::string Instance = "  instance 1 0 0 7 0 1 0 8 0 0 1 9 0 0 0 1 0.5 0.5 2 2\n";
  // The instances are put in just before the line of data 1, and the same record is given twice.
  // The second copy lets the test read a matrix at the stride as well as at the start of the
  // block.
  ASSERT_TRUE(LoadSource(Edit(OneMesh("inst", "version=7"), "  data 1",
                              "  instances 2 matrix,uvoffset,uvscale\n" + Instance + Instance + "  data 1")));
  tWIIModel* p = Model("inst");
  EXPECT_EQ(p->GetMaxInstances(), 2);
  // 16 matrix floats, 2 for the UV offset and 2 for the UV scale make 20 floats, and 20 * 4 = 80
  // bytes.
  EXPECT_EQ(p->GetInstancedStride(), 80);
  EXPECT_EQ(p->GetInstancedStreams(), tQFModel::INSTANCE_STREAM_MATRIX);
  EXPECT_TRUE(p->GetModelFlags() & tQFModel::MULTIPLEINSTANCE);
  EXPECT_FALSE(p->GetModelFlags() & tQFModel::COLORMODIFIER);
  const msmatrix* m = static_cast<const msmatrix*>(p->GetInstancedData());
  EXPECT_EQ(m->m[0][3], 7.0f);  // stored column by column: the fourth column is the translation
  EXPECT_EQ(m->m[2][3], 9.0f);
  // The step is taken in bytes, hence the cast to uint8_t first. Adding 1 to a msmatrix pointer
  // would move by the size of the matrix and land on the first record's UV values.
  const msmatrix* m1 = reinterpret_cast<const msmatrix*>(static_cast<const uint8_t*>(p->GetInstancedData()) + 80);
  EXPECT_EQ(m1->m[1][3], 8.0f);
  ASSERT_TRUE(LoadSource(Edit(OneMesh("col", "version=7"), "  data 1", "  instances 5 matrix,colour\n  data 1")));
  // 64 bytes of matrix and 4 bytes of colour. Colour is one packed word here, not four floats,
  // which would give 80.
  EXPECT_EQ(Model("col")->GetInstancedStride(), 68);
  EXPECT_TRUE(Model("col")->GetModelFlags() & tQFModel::COLORMODIFIER);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(ModelAsset, InstancingBlockRefusals) {
  struct {
    const char* m_pName;
    int32_t m_Count;
    std::vector<int32_t> m_List;
  } Cases[] = {
      {"noend", 2, {1, 2}},          // no terminator at the last byte
      {"badkind", 2, {9, -128}},     // kind out of range
      {"toomany", 40000, {4, -128}}, // past the 16-bit count
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.m_pName);
    // Load takes the handwritten description as it is. In each case the fault lies in the count or
    // the list, and the stream byte that follows is the same 0.
    Load(Instanced(c.m_pName, c.m_Count, c.m_List, "  u8 0\n"));
    tWIIModel* p = Model(c.m_pName);
    EXPECT_TRUE(!p || !p->IsValid());
  }
  // A present stream whose records pass the record fails too.
  Load(Instanced("short", 1000, {0, -128}, "  u8 1\n  f32 1 2 3\n"));
  EXPECT_TRUE(!Model("short") || !Model("short")->IsValid());
}

TEST_F(ModelAsset, InitialiseInstancingFromCode) {
  ASSERT_TRUE(LoadSource(OneMesh("i")));
  tWIIModel* p = Model("i");
  // An unterminated list: reported, the first 64 entries used, and the copy ends.
  std::vector<int8_t> Long(70, tQFModel::INSTANCED_COLOUR);
  // The list has 70 entries and no INSTANCED_END, so the limit of 64 entries is what stops the
  // read. The call still takes effect after its report, as the stride and the list show.
  p->InitialiseInstancing(3, Long.data());
  EXPECT_TRUE(Asserted("Instanced stream data must be terminated with INSTANCED_END"));
  EXPECT_EQ(p->GetInstancedStride(), 64 * 4);
  // Index 64 is the 65th entry, so the stored list needs room for 64 kinds and the terminator.
  // Code that walks the list relies on finding that end mark.
  EXPECT_EQ(p->GetInstancedStreamList()[64], tQFModel::INSTANCED_END);
  // A kind outside 0 to 6 does nothing.
  const int8_t Bad[] = {7, tQFModel::INSTANCED_END};
  p->InitialiseInstancing(2, Bad);
  // The rejected call asked for 2 instances. The count is still the 3 of the call before, so the
  // kinds are checked before any of the old state is replaced.
  EXPECT_EQ(p->GetMaxInstances(), 3);
  // A second call frees the first list and block (no leak under the sanitizers).
  const int8_t Pick[] = {tQFModel::INSTANCED_POSITION, tQFModel::INSTANCED_PICKINGCOL, tQFModel::INSTANCED_END};
  p->InitialiseInstancing(4, Pick);
  EXPECT_EQ(p->GetInstancedStride(), 16);
  EXPECT_TRUE(p->GetInstancedPicking());
  // The count is held to the block's capacity.
  p->SetMaxInstances(9);
  // The block was made for 4 instances, so 9 is cut to 4 and a write within the count stays inside
  // the memory. A smaller count, such as the 2 below, is taken as given.
  EXPECT_EQ(p->GetMaxInstances(), 4);
  p->SetMaxInstances(2);
  EXPECT_EQ(p->GetMaxInstances(), 2);
}

TEST_F(ModelAsset, RestPoseFillsTheStack) {
  // Version 6 with 2 pose matrices; the stack holds 3 (skeleton): the third is identity.
  const std::string Skeleton3 = "skeleton sk3\n  bone b0 - 1\n  bone b1 b0 2 at=1,0,0\n  bone b2 b1 3 at=2,0,0\n";
  // The inner edit adds the skeleton to the header and the outer one puts the two pose matrices
  // before data 1. The three bones ask for a stack of 3 while the file brings 2 matrices.
  ASSERT_TRUE(LoadSource(Skeleton3 +
                         Edit(Edit(OneMesh("posed", "version=6"), "meshes=1", "meshes=1 skeleton=sk3"), "  data 1",
                              "  pose 1 0 0 4 0 1 0 5 0 0 1 6 0 0 0 1\n  pose 1 0 0 1 0 1 0 2 0 0 1 3 0 0 0 1\n  data 1")));
  tWIIModel* p = Model("posed");
  ASSERT_EQ(p->GetStackSize(), 3);
  // The loaded size is the number of matrices in the file, and GetStackSize is the number the
  // model holds. Entries from the first up to the second have to be filled by the loader.
  EXPECT_EQ(p->GetLoadedStackSize(), 2);
  EXPECT_EQ(p->GetMatrixStack()[0].m[0][3], 4.0f);
  EXPECT_EQ(p->GetMatrixStack()[1].m[2][3], 3.0f);
  EXPECT_EQ(p->GetMatrixStack()[2].m[0][3], 0.0f);
  EXPECT_EQ(p->GetMatrixStack()[2].m[1][1], 1.0f);
  // A pose that claims more matrices than the record holds fails.
  const std::string OnePose = Describe(
      Edit(OneMesh("toolong", "version=6"), "  data 1", "  pose 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n  data 1"));
  // The word before the count is part of the search text so that the match falls on the pose count
  // and not on some other 1. The count goes from 1 to 0x3e8, which is 1000, while the record still
  // holds one matrix.
  LoadDescription(EditBytes(OnePose, "\"toolong\"",
                            [](std::string& Hex) { ReplaceHex(Hex, "00ffffff00000001", "00ffffff000003e8"); }));
  EXPECT_TRUE(!Model("toolong") || !Model("toolong")->IsValid());
}

TEST_F(ModelAsset, EndLoadCentreMorphKindAndDepthBias) {
  // Data 2 is key-framed and data 3 delta-morphed: the delta one decides.
  const std::string Vertices = "    v 0 0 0\n    v 1 0 0\n    v 0 0 1\n";
  ASSERT_TRUE(LoadSource("model mk\n  data 1 streams=pos\n" + Vertices + "  data 2 streams=pos flags=keyframed\n" +
                         Vertices + "  data 3 streams=pos flags=delta\n" + Vertices +
                         "  mesh 1 material=mat\n    use 1\n    tris 0 1 2\n  lod 1 distance=1 meshes=1\n"
                         "  bounds min=0,2,4 max=2,6,8 centre=1,4,6 radius=3\n"));
  tWIIModel* p = Model("mk");
  // The key-framed chunk comes before the delta-morphed one in the source, so a rule that takes
  // the first morph flag it meets would answer MORPH_KEYFRAME here.
  EXPECT_EQ(p->GetMorphType(), tQFModel::MORPH_DELTA);
  // The stored centre is also the middle of the box: (0 + 2) / 2 = 1, (2 + 6) / 2 = 4 and (4 + 8)
  // / 2 = 6.
  EXPECT_FLOAT_EQ(p->GetCentre().X, 1.0f);
  EXPECT_FLOAT_EQ(p->GetCentre().Y, 4.0f);
  EXPECT_FLOAT_EQ(p->GetCentre().Z, 6.0f);
  ASSERT_TRUE(LoadSource(Edit(OneMesh("kf"), "streams=pos", "streams=pos flags=keyframed")));
  EXPECT_EQ(Model("kf")->GetMorphType(), tQFModel::MORPH_KEYFRAME);
  EXPECT_EQ(Model("kf")->GetLOD(0)->GetMesh(0)->GetBiasZ(), 0);
  // NaN has no integer value, and converting it to an integer type is undefined in C++. The bias
  // must stay at 0.
  Model("kf")->SetZBias(std::nanf(""));
  EXPECT_EQ(Model("kf")->GetLOD(0)->GetMesh(0)->GetBiasZ(), 0);
  // The fraction is dropped towards zero, so -3.7 gives -3. Rounding down or to the nearest
  // integer would give -4.
  Model("kf")->SetZBias(-3.7f);
  EXPECT_EQ(Model("kf")->GetLOD(0)->GetMesh(0)->GetBiasZ(), -3);
}

TEST_F(ModelAsset, ExportInfoStaysOnlyInTheDevelopmentBuild) {
  ASSERT_TRUE(LoadSource(OneMesh("rock") +
                         "  info date=2026-12-14 time=13:00 user=me exporter=exp exporterversion=1.0 comment=\"a rock\"\n"));
  // The last argument is false in the calls of FindChunk that may find nothing, and the absence of
  // the chunk is then tested as a plain null result.
  tQFAsset::tChunk* p = Model("rock")->FindChunk(1, tQFModel::tInfo::TypeID, false);
  if (ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(p, nullptr);
  } else {
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(static_cast<tQFModel::tInfo*>(p)->m_pComment, "a rock");
    EXPECT_STREQ(static_cast<tQFModel::tInfo*>(p)->m_pDate, "2026-12-14");
  }
}

// --- LODs and keys -------------------------------------------------------------

TEST_F(ModelBounds, LODNumberingAndChoice) {
  // Ids 1 and 2 in that order: the first becomes LOD 1.
  ASSERT_TRUE(LoadSource(
      "model two\n  data 1 streams=pos\n    v 0 0 0\n    v 1 0 0\n    v 0 0 1\n"
      "  mesh 1 material=mat\n    use 1\n    tris 0 1 2\n  mesh 2 material=mat\n    use 1\n    tris 0 1 2\n"
      "  lod 1 distance=50 meshes=2\n  lod 2 distance=5 meshes=1\n  bounds\n"));
  tWIIModel* p = Model("two");
  ASSERT_EQ(p->GetNumLODs(), 2);
  // The table has as many entries as the largest LOD id, and the chunks fill it from the last
  // entry down in the order they come. Ids 1 and 2 give two entries: the first chunk takes entry 1
  // and the second entry 0.
  EXPECT_EQ(p->GetLOD(1)->GetUniqueID(), 1);
  EXPECT_EQ(p->GetLOD(0)->GetUniqueID(), 2);
  // Scale 20: switch distance 5 holds below 100.
  EXPECT_EQ(p->GetRequiredLOD(99.9f), 0);
  // The comparison is strict. 5 * 20 = 100, so 99.9 still gives LOD 0 and exactly 100 gives LOD 1.
  EXPECT_EQ(p->GetRequiredLOD(100.0f), 1);
  tQFModel::SetLODDistance(10000.0f);
  EXPECT_FLOAT_EQ(tQFModel::GetLODScale(), 100.0f);
  // With the scale at 100, the switch distance 5 now holds below 500. The setting is static, so it
  // isn't tied to this one model.
  EXPECT_EQ(p->GetRequiredLOD(499.0f), 0);
  // A fixed LOD.
  p->FixLOD(true);
  p->SetLODNumber(1);
  // Distance 0 would give LOD 0 by the table, so the answer 1 can come from the fixed number
  // alone.
  EXPECT_EQ(p->GetRequiredLOD(0.0f), 1);
  p->FixLOD(false);
  // Camera distance: the centre ahead along +y, and behind the camera gives 0.
  float d = -1;
  Place(p, 0, 300, 0);
  // The distance comes back through the pointer. d starts at -1, which is neither of the expected
  // results, so a call that wrote nothing would be noticed.
  p->GetRequiredLOD(&m_Camera, &d);
  EXPECT_NEAR(d, 300.0f, 1e-3);
  Place(p, 0, -300, 0);
  EXPECT_EQ(p->GetRequiredLOD(&m_Camera, &d), 0);
  EXPECT_EQ(d, 0.0f);
  // One LOD always gives LOD 0.
  ASSERT_TRUE(LoadSource(OneMesh("one")));
  EXPECT_EQ(Model("one")->GetRequiredLOD(1e9f), 0);
}

TEST_F(ModelBounds, LODTableFaults) {
  // A missing LOD entry is reported; the choice skips it and loading succeeds.
  ASSERT_TRUE(LoadSource(Edit(OneMesh("gap"), "  lod 1 distance=10 meshes=1\n  bounds\n",
                              "  lod 3 distance=1 meshes=1\n  lod 1 distance=1 meshes=1\n"
                              "  bounds min=-1,-1,-1 max=1,1,1 centre=0,0,0 radius=2\n")));
  // The largest id is 3, so the table has three entries. The two chunks fill entries 2 and 1, and
  // entry 0 is left without a chunk.
  EXPECT_TRUE(Asserted("LOD number 0 is never referenced in any LOD chunks (gap)"));
  tWIIModel* p = Model("gap");
  ASSERT_TRUE(p->IsUsable());
  // Distance 0 would fall to entry 0, which is empty, so the choice moves on to the next entry
  // that has a chunk. Asking the empty entry for its meshes or materials gives 0 or null.
  EXPECT_EQ(p->GetRequiredLOD(0.0f), 1);
  EXPECT_EQ(p->GetNumMeshes(0), 0);
  EXPECT_EQ(p->GetMaterial(0, 0), nullptr);
  // Three LOD chunks with id 1: refused, the model stays unusable.
  Load(Asset("three", 5, Header(5)) + LODChunk(1, 1, "", {1}) + LODChunk(1, 1, "", {1}) + MeshChunk(1, Mesh()));
  // (a package holds one chunk per id: the second replaces the first, so
  // build the case from code below)
  // No LOD chunk: unusable, culled, queues nothing.
  m_Asserts.Clear();
  // This description has meshes and bounds but no LOD chunk. The model is still found by name, so
  // callers have to ask IsUsable, since a non-null pointer doesn't tell them enough.
  Load(Asset("nolod", 5, Header(5)) + MeshChunk(1, Mesh()) + BoundsChunk());  // mdlpack writes a LOD always
  tWIIModel* q = Model("nolod");
  ASSERT_NE(q, nullptr);
  EXPECT_FALSE(q->IsUsable());
  EXPECT_FALSE(q->IsValid());
  EXPECT_TRUE(q->GetModelFlags() & tQFModel::NOTRENDERABLE);
  EXPECT_EQ(q->IsVisible(QFCULL_ONSCREEN, &m_Camera), QFCULL_CULLED);
  // The result is 1 although nothing is queued. Code that needs the number of queued calls has to
  // look at the queue, not at this value.
  EXPECT_EQ(q->Process(&m_Camera, QFCULL_ONSCREEN), 1u);
  EXPECT_EQ(q->GetNumLODs(), 0);
  // With no entries in the table even index 0 is out of range: the call reports it and returns
  // null.
  EXPECT_EQ(q->GetLOD(0), nullptr);
  EXPECT_TRUE(Asserted("Index out of range"));
  EXPECT_TRUE(Queued().empty());
}

TEST_F(ModelBounds, MoreLODChunksThanTheLargestIdAreRefused) {
  ASSERT_TRUE(LoadSource(OneMesh("many")));
  tWIIModel* p = Model("many");
  // Two more LOD chunks of id 1 made by hand: three chunks for a count of 1.
  p->CreateChunk(tQFModel::tLOD::TypeID, 1);
  p->CreateChunk(tQFModel::tLOD::TypeID, 1);
  p->Reset();
  m_Asserts.Clear();
  // EndLoad returns true even when it refuses the LOD chunks. The refusal shows in IsUsable and in
  // the report. A table of one entry has no room for three chunks, which is why the count is
  // checked.
  EXPECT_TRUE(p->EndLoad(false));
  EXPECT_FALSE(p->IsUsable());
  EXPECT_TRUE(Asserted("has 3 LOD chunks for a largest LOD id of 1", true));
}

TEST_F(ModelBounds, CullingUsesBoxOrSphere) {
  // The two models differ in their bounds line alone: "s" is tested by its sphere and "b" by its
  // box. Both must give the same answers at 200 ahead of the camera and 200 behind it.
  ASSERT_TRUE(LoadSource(OneMesh("s") + Edit(OneMesh("b"), "  bounds\n", "  bounds box\n")));
  for (const char* pName : {"s", "b"}) {
    tWIIModel* p = Model(pName);
    Place(p, 0, 200, 0);
    EXPECT_EQ(p->IsVisible(QFCULL_ONSCREEN, &m_Camera), QFCULL_ONSCREEN) << pName;
    Place(p, 0, -200, 0);
    EXPECT_EQ(p->IsVisible(QFCULL_ONSCREEN, &m_Camera), QFCULL_CULLED) << pName;
  }
}

TEST_F(ModelBounds, SortKeys) {
  ASSERT_TRUE(LoadSource(OneMesh("d")));
  tWIIModel* p = Model("d");
  tQFModel::tMesh* pMesh = p->GetLOD(0)->GetMesh(0);
  Place(p, 0, 300.7f, 0);
  // For SORT_DISTANCE 300.7 is cut to 300 = 1 * 256 + 44, and each half is taken from 255: low is
  // 255 - 44 = 211 and high is 255 - 1 = 254. A greater distance so gives smaller keys. With a
  // bias of 400 the difference is negative and counts as 0, which gives 255 and 255.
  struct {
    int32_t m_Bin;
    float m_Bias;
    int32_t m_Low, m_High;
  } Cases[] = {
      {2, 0.0f, 211, 254},    // SORT_DISTANCE at 300.7
      {2, 400.0f, 255, 255},  // below its bias
      {3, 0.0f, 1, -1},       // SORT_DISTMAT: (300 div 256) mod 256
      {0, 0.0f, 0, 0},        // SORT_NONE
      {9, 0.0f, 0, 0},        // a bin outside 0 to 7 reads SORT_NONE
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.m_Bin);
    pMesh->SetSortBin(c.m_Bin);
    pMesh->m_BiasSort = c.m_Bias;
    p->Process(&m_Camera, QFCULL_ONSCREEN);
    std::vector<QueuedCall> q = Queued();
    // The queue stays empty for bin 9, so the keys in its row are not compared.
    if (c.m_Bin >= 8) {
      EXPECT_TRUE(q.empty());  // the bin sort refuses it
    } else {
      ASSERT_EQ(q.size(), 1u);
      EXPECT_EQ(q[0].m_Bin, c.m_Bin);
      EXPECT_EQ(q[0].m_Low, c.m_Low);
      EXPECT_EQ(q[0].m_High, c.m_High);
      EXPECT_EQ(q[0].m_pMesh, pMesh);
    }
    // Reading the queue doesn't empty it. Without this the next case would find the call of this
    // one as well and fail the check for a size of 1.
    ClearQueue();
  }
  // SORT_LIGHT: 1 and the nearest light (none here: -1, with the report
  // that the question is obsolete).
  tQFModel::tMesh::SetSortType(4, tQFModel::tMesh::SORT_LIGHT);
  // SORT_LIGHT was set for bin 4 and not for the mesh. The kind belongs to the bin, and a mesh
  // gets it through the bin it is put in.
  pMesh->SetSortBin(4);
  p->Process(&m_Camera, QFCULL_ONSCREEN);
  ASSERT_EQ(Queued().size(), 1u);
  EXPECT_EQ(Queued()[0].m_Low, 1);
  EXPECT_EQ(Queued()[0].m_High, -1);
  EXPECT_TRUE(Asserted("Obsolete - this probably doesn't return what you want it to"));
  ClearQueue();
  // Bins run from 0 to 7, so 8 is the first number that must be refused.
  tQFModel::tMesh::SetSortType(8, 1);
  EXPECT_TRUE(Asserted("Sort bin 8 out of range"));
}

TEST_F(ModelBounds, MaterialKeysTakeTheBinsCounters) {
  ASSERT_TRUE(LoadSource(OneMesh("m")));
  tWIIModel* p = Model("m");
  tQFModel::tMesh* pMesh = p->GetLOD(0)->GetMesh(0);
  tQFMaterial* pMat = pMesh->GetMaterial();
  Place(p, 0, 10, 0);
  pMesh->SetSortBin(1);
  // An index of -1 marks a material that has no number yet. Queueing then gives it the bin's next
  // low entry, 5, and moves the counter on to 6. The material keeps the number as its sort index.
  pMat->SetSortIndex(-1);
  // The counter is returned by reference, so the test can set it. 5 is a start value that a fresh
  // counter or an unset index is unlikely to show by chance.
  tQFBinSort::GetNextLowSortEntry(1) = 5;
  p->Process(&m_Camera, QFCULL_ONSCREEN);
  EXPECT_EQ(pMat->GetSortIndex(), 5);
  EXPECT_EQ(tQFBinSort::GetNextLowSortEntry(1), 6);
  ASSERT_EQ(Queued().size(), 1u);
  EXPECT_EQ(Queued()[0].m_Low, 5);
  ClearQueue();
  // GetHighOrderSort under SORT_DISTMAT takes the high counter.
  pMesh->SetSortBin(3);
  // The material still has number 5 from the first half. It is set back to -1 so that a new number
  // has to be drawn, this time from the high counter of bin 3.
  pMat->SetSortIndex(-1);
  tQFBinSort::GetNextHighSortEntry(3) = 9;
  int16_t High = 77;
  p->GetHighOrderSort(pMesh, High);
  EXPECT_EQ(High, 9);
  EXPECT_EQ(tQFBinSort::GetNextHighSortEntry(3), 10);
  // Other kinds leave it.
  pMesh->SetSortBin(2);
  // Bin 2 sorts by distance, and for that kind the call leaves its output argument alone. Callers
  // must give the variable a value before the call, as 77 does here.
  High = 77;
  p->GetHighOrderSort(pMesh, High);
  EXPECT_EQ(High, 77);
}

TEST_F(ModelBounds, HiddenOrMaterialLessMeshesAreNotQueued) {
  // The mesh loads without a material and the model exists all the same. The loss is reported at
  // load time, and Process has to pass over such a mesh later.
  ASSERT_TRUE(LoadSource(Edit(OneMesh("nomat"), "material=mat", "material=\"\"") + OneMesh("hid")));
  EXPECT_TRUE(Asserted("Mesh Loaded with no Material Assigned (nomat)"));
  Place(Model("nomat"), 0, 10, 0);
  Model("nomat")->Process(&m_Camera, QFCULL_ONSCREEN);
  EXPECT_TRUE(Queued().empty());
  tWIIModel* p = Model("hid");
  Place(p, 0, 10, 0);
  p->GetLOD(0)->GetMesh(0)->SetVisibility(false);
  p->Process(&m_Camera, QFCULL_ONSCREEN);
  EXPECT_TRUE(Queued().empty());
  // The mesh is shown again before the material is hidden, so each of the two switches is tested
  // alone.
  p->GetLOD(0)->GetMesh(0)->SetVisibility(true);
  p->GetMaterial(0, 0)->SetHidden(true);
  p->Process(&m_Camera, QFCULL_ONSCREEN);
  EXPECT_TRUE(Queued().empty());
  p->GetMaterial(0, 0)->SetHidden(false);
  // With both switches back the same model in the same place queues one call. The empty queues
  // before this came from the switches and not from culling.
  p->Process(&m_Camera, QFCULL_ONSCREEN);
  EXPECT_EQ(Queued().size(), 1u);
}

// Records the morph calls Process makes.
class MorphRecorder : public tWIIModel {
 public:
  explicit MorphRecorder(const char* pName) : tWIIModel(pName) {}
  // The two overrides note the kind of morph and the LOD and don't call the base class, so no
  // vertex is touched. The model needs no morph targets for the test.
  void ApplyMorph(int32_t Lod) override { m_Calls.push_back("delta " + std::to_string(Lod)); }
  void ApplyKeyFrameMorph(int32_t Lod) override { m_Calls.push_back("key " + std::to_string(Lod)); }
  std::vector<std::string> m_Calls;
};

TEST_F(ModelBounds, MorphedModelsApplyTheirMorphAfterQueueing) {
  ASSERT_TRUE(LoadSource(OneMesh("base")));
  MorphRecorder Recorder("rec");
  tWIIModel* pBase = Model("base");
  ASSERT_TRUE(Recorder.Reference(*pBase, 0));
  Place(&Recorder, 0, 10, 0);
  // The source model doesn't morph, so the kind is written straight into the field. Process
  // chooses between the two morph calls by this field.
  Recorder.m_MorphType = tQFModel::MORPH_DELTA;
  Recorder.Process(&m_Camera, QFCULL_ONSCREEN);
  Recorder.m_MorphType = tQFModel::MORPH_KEYFRAME;
  Recorder.Process(&m_Camera, QFCULL_ONSCREEN);
  EXPECT_EQ(Recorder.m_Calls, (std::vector<std::string>{"delta 0", "key 0"}));
  ClearQueue();
  // The recorder is a local object and not one from the asset pool, so no Release is called for
  // it. It is reset by hand while the model it refers to still exists.
  Recorder.StartReset();
}

TEST_F(ModelBounds, PlotModelFixesAndUnfixes) {
  ASSERT_TRUE(LoadSource(OneMesh("plot")));
  tWIIModel* p = Model("plot");
  // The unity matrix is copied into a local one before it is changed. A write through the returned
  // pointer would alter the matrix for its other users too.
  msmatrix M = *QFMatrix_GetUnity();
  M.m[1][3] = 100.0f;
  p->PlotModel(&M, 0, nullptr);
  EXPECT_EQ(Queued().size(), 1u);
  EXPECT_EQ(p->GetMatrixStack()[0].m[1][3], 100.0f);
  // PlotModel sets a LOD and a mesh for the length of the call. Both must be undone on return, or
  // later calls of Process would keep drawing that choice.
  EXPECT_EQ(p->GetFixedMesh(), nullptr);
  ClearQueue();
  p->SetModelFlags(p->GetModelFlags() | tQFModel::NOTRENDERABLE);
  p->PlotModel(&M, 0, nullptr);
  EXPECT_TRUE(Queued().empty());
}

TEST_F(ModelBounds, ProjectionDistance) {
  const qfvector Plane(0, 0, 1, 2);
  // The expected value is the largest float, the answer for no hit. The start lies above the plane
  // and the direction points further up, so the line moves away from it.
  EXPECT_EQ(tQFModel::GetProjectionDistance(qfvector(0, 0, 10), qfvector(0, 0, 1), Plane, 0.0f), 3.4028235e38f);
  // The height 10, less the plane's fourth value 2 and the last argument 1, is divided by the
  // direction's z: (10 - 2 - 1) / -2 = -3.5. A hit ahead so gives a negative number, in units of
  // the direction's length.
  EXPECT_FLOAT_EQ(tQFModel::GetProjectionDistance(qfvector(0, 0, 10), qfvector(0, 0, -2), Plane, 1.0f), -3.5f);
}

// --- References --------------------------------------------------------------

TEST_F(ModelAsset, ReferenceWithoutFlagsBorrowsTheLODTable) {
  ASSERT_TRUE(LoadSource(OneMesh("src")));
  tWIIModel* pSrc = Model("src");
  tQFModel* r = tQFAssetPool::Reference<tQFModel>("ref", *pSrc, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetLOD(0), pSrc->GetLOD(0));
  // The matrices are the one part checked here that isn't shared. Each reference can so stand in
  // its own place while it draws from the same LOD table.
  EXPECT_NE(r->GetMatrixStack(), pSrc->GetMatrixStack());
  EXPECT_EQ(r->GetBound(), pSrc->GetBound());
  r->Release();
  // The source's table survives the reference's release.
  EXPECT_EQ(pSrc->GetLOD(0)->GetNumMeshes(), 1);
}

TEST_F(ModelAsset, ReferenceChunkRules) {
  // Data 1 is editable and data 2 delta-morphed; the mesh draws data 3.
  const std::string Vertices = "    v 0 0 0\n    v 1 0 0\n    v 0 0 1\n";
  ASSERT_TRUE(LoadSource("model src\n  data 1 streams=pos flags=editable\n" + Vertices +
                         "  data 2 streams=pos flags=delta\n" + Vertices + "  data 3 streams=pos\n" + Vertices +
                         "  weights 1\n  mesh 1 material=mat\n    use 3\n    tris 0 1 2\n"
                         "  lod 1 distance=1 meshes=1 groups=1\n    group 1 4\n  bounds\n  rtree\n"));
  tWIIModel* pSrc = Model("src");
  // The four booleans say whether the reference holds its own LOD, mesh, weight and bounds chunk.
  // 0x02, for example, gives its own LOD, weights and bounds but draws the source's mesh.
  struct {
    uint32_t m_Flags;
    bool m_OwnLOD, m_OwnMesh, m_OwnWeights, m_OwnBounds;
  } Cases[] = {
      {0x00, false, false, false, false}, {0x01, true, true, true, false}, {0x02, true, false, true, true},
      {0x08, true, true, false, false},   {0x10, false, false, false, false}, {0x80, false, false, false, false},
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.m_Flags);
    m_Asserts.Clear();
    tQFModel* r = tQFAssetPool::Reference<tQFModel>("r", *pSrc, c.m_Flags);
    ASSERT_NE(r, nullptr);
    // FindChunk on the reference sees the chunks it holds itself. A null result means that the
    // chunk is borrowed from the source or absent, not that the reference can't draw.
    EXPECT_EQ(r->FindChunk(1, tQFModel::tLOD::TypeID, false) != nullptr, c.m_OwnLOD);
    EXPECT_EQ(r->FindChunk(1, tQFModel::tMesh::TypeID, false) != nullptr, c.m_OwnMesh);
    EXPECT_EQ(r->FindChunk(1, tQFModel::tWeight::TypeID, false) != nullptr, c.m_OwnWeights);
    EXPECT_EQ(r->FindChunk(1, tQFModel::tBounds::TypeID, false) != nullptr, c.m_OwnBounds);
    EXPECT_EQ(r->FindChunk(1, tQFModel::tInfo::TypeID, false), nullptr);
    EXPECT_NE(r->FindChunk(1, tQFModel::tRTree::TypeID, false), nullptr);
    if (c.m_OwnLOD) {
      tQFModel::tLOD* pLOD = r->GetLOD(0);
      EXPECT_NE(pLOD, pSrc->GetLOD(0));
      tQFAsset::tChunk* pOwnMesh = r->FindChunk(1, tQFModel::tMesh::TypeID, false);
      // The mesh slot of an own LOD must point to the reference's own mesh if it has one, and
      // otherwise to the source's. A copied table with its old pointers would make a change to the
      // reference's mesh go unseen when drawing.
      EXPECT_EQ(pLOD->GetMesh(0), pOwnMesh ? pOwnMesh : pSrc->GetLOD(0)->GetMesh(0));
    }
    if (c.m_Flags == 0x02) {
      // The editable chunk is copied; the other is shared (the console copies
      // only what SetVertex can write).
      tQFAsset::tChunk* d1 = r->FindChunk(1, tQFModel::tData::TypeID, false);
      ASSERT_NE(d1, nullptr);
      EXPECT_TRUE(static_cast<tQFModel::tData*>(d1)->IsEditable());
      EXPECT_EQ(r->FindChunk(2, tQFModel::tData::TypeID, false), nullptr);
      // Own group records point at own data chunks.
      EXPECT_EQ(r->GetLOD(0)->GetGroupData(0), r->FindChunk(1, tQFModel::tData::TypeID, false));
    }
    if (c.m_Flags == 0x80) {
      // 0x80 shares the matrix stack, so placing either model moves both.
      EXPECT_EQ(r->GetMatrixStack(), pSrc->GetMatrixStack());
    }
    if (c.m_Flags == 0x10) {
      EXPECT_EQ(r->GetInstancedData(), nullptr);
    }
    r->Release();
  }
  // The material was shared with each reference in turn. It must still be set on the source's mesh
  // after six releases.
  EXPECT_NE(pSrc->GetLOD(0)->GetMesh(0)->GetMaterial(), nullptr);
}

TEST_F(ModelAsset, ReferenceOwnInstancesAndPermission) {
  ASSERT_TRUE(LoadSource(OneMesh("src")));
  tWIIModel* pSrc = Model("src");
  const int8_t Streams[] = {tQFModel::INSTANCED_POSITION, tQFModel::INSTANCED_END};
  pSrc->InitialiseInstancing(4, Streams);
  tQFModel* r = tQFAssetPool::Reference<tQFModel>("own", *pSrc, tQFModel::REF_OWN_INSTANCES);
  ASSERT_NE(r, nullptr);
  // The instance data is a block of its own with the source's count of 4, while the list of
  // streams is the same pointer. The source's list therefore has to stay alive and unchanged while
  // the reference uses it.
  EXPECT_NE(r->GetInstancedData(), pSrc->GetInstancedData());
  EXPECT_EQ(r->GetMaxInstances(), 4);
  EXPECT_EQ(r->GetInstancedStreamList(), pSrc->GetInstancedStreamList());
  r->Release();
  ASSERT_TRUE(LoadSource(OneMesh("private", "version=5 permit=0")));
  // With permit=0 in the source the call reports the refusal and returns null, so a caller has to
  // test the result before using it.
  EXPECT_EQ(tQFAssetPool::Reference<tQFModel>("no", *Model("private"), 0), nullptr);
  EXPECT_TRUE(Asserted("Reference of 'private' is not permitted"));
}

TEST_F(ModelAsset, StoredReferencePoses) {
  const std::string Src = Describe("skeleton sk2\n  bone b0 - 1\n  bone b1 b0 2 at=1,0,0\n" +
                                   Edit(OneMesh("src"), "meshes=1", "meshes=1 skeleton=sk2"));
  // In the file the translation is in the 13th to 15th float: (1, 2, 3) for M1 and (4, 5, 6) for
  // M2. In memory it is found in m[0][3], m[1][3] and m[2][3], and the tests tell the two matrices
  // apart by m[0][3].
  const std::string M1 = Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
  const std::string M2 = Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1});
  ASSERT_TRUE(LoadDescription(Src + "ref 0x4d444c00 \"eq\" parent=\"src\"\n  s32 2\n" + M1 + M2));
  EXPECT_EQ(Model("eq")->GetMatrixStack()[1].m[0][3], 4.0f);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  // The parent was loaded with the first package and is found by name. It has a stack of 2 and the
  // reference brings 1 matrix: this is reported, the matrix goes into entry 0 and loading goes on.
  ASSERT_TRUE(Load("ref 0x4d444c00 \"small\" parent=\"src\"\n  s32 1\n" + M2));
  EXPECT_TRUE(Asserted("Expected referenced StackSize to match owner stack size!"));
  EXPECT_EQ(Model("small")->GetMatrixStack()[0].m[0][3], 4.0f);
  m_Asserts.Clear();
  // A model after the reference in the same package.
  const std::string After = Describe(OneMesh("after"));
  // Three matrices are stored for a stack of 2, so M2 and the first M1 are kept and the last M1
  // has to be read past. The first line of the second description is cut off so that its assets
  // follow in this package.
  ASSERT_TRUE(Load("ref 0x4d444c00 \"large\" parent=\"src\"\n  s32 3\n" + M2 + M1 + M1 + After.substr(After.find('\n') + 1)));
  EXPECT_TRUE(Asserted("Expected referenced StackSize to match owner stack size!"));
  EXPECT_EQ(Model("large")->GetMatrixStack()[1].m[0][3], 1.0f);
  EXPECT_NE(Model("after"), nullptr);  // the extra matrix was skipped
}

}  // namespace

namespace {

TEST_F(ModelBounds, AFrameOfAThousandModelsClaimsNothing) {
  ASSERT_TRUE(LoadSource(OneMesh("many")));
  // The list starts with the source model itself, and 999 references without a name follow it.
  std::vector<tQFModel*> Models{Model("many")};
  for (int i = 1; i < 1000; ++i) {
    Models.push_back(tQFAssetPool::Reference<tQFModel>(nullptr, *Model("many"), 0));
    ASSERT_NE(Models.back(), nullptr);
  }
  // The models stand at y from 100 to 1099 with x from 0 to 9, in front of the camera, so the
  // frame is expected to cull none of them.
  for (size_t i = 0; i < Models.size(); ++i) Place(Models[i], static_cast<float>(i % 10), 100.0f + static_cast<float>(i), 0);
  // The memory is read after the references are made and placed. The comparison below so covers
  // culling and queueing and leaves out what the setup claimed.
  const int32_t Before = tXQMem::UsedMem(XQMEM_NORMAL, true);
  // This counter hides the helper Queued() for the rest of the test, which is why the size of the
  // queue is read from the bin sort below.
  int32_t Queued = 0;
  for (tQFModel* p : Models) {
    const tQFCullResult r = p->IsVisible(QFCULL_ONSCREEN, &m_Camera);
    // The culling result is passed on to Process, and each call adds 1. The sum is checked against
    // the entries of the bin sort, as Process alone can return 1 without queueing.
    if (r != QFCULL_CULLED) Queued += static_cast<int32_t>(p->Process(&m_Camera, r));
  }
  EXPECT_EQ(tXQMem::UsedMem(XQMEM_NORMAL, true), Before);
  EXPECT_EQ(Queued, 1000);
  EXPECT_EQ(tQFBinSort::GetSortBin()->GetCurrentMeshEntry(), 1000);
  ClearQueue();
  // The loop starts at 1 because entry 0 is the loaded model, which the test found by name and
  // holds no reference for. The queue is emptied first, while the queued models still exist.
  for (size_t i = 1; i < Models.size(); ++i) Models[i]->Release();
}

}  // namespace

// --- Cases whose packages mdlpack writes ---------------------------------------

namespace {

// A model that answers the nearest light as the portable model does (the
// console model's answer is obsolete and reported).
class PortableLightModel : public tWIIModel {
 public:
  explicit PortableLightModel(const char* pName) : tWIIModel(pName) {}
  // The qualified name calls the version of tQFModel directly. It passes by the one of tWIIModel,
  // which makes the report about being obsolete.
  int32_t GetNearestLightID() override { return tQFModel::GetNearestLightID(); }
};

TEST_F(ModelBounds, LightKeysAreOneAndTheNearestLight) {
  ASSERT_TRUE(LoadSource(OneMesh("lit")));
  tWIIModel* pLit = Model("lit");
  ASSERT_NE(pLit, nullptr);
  PortableLightModel Portable("portable");
  ASSERT_TRUE(Portable.Reference(*pLit, 0));
  tQFModel::tMesh::SetSortType(4, tQFModel::tMesh::SORT_LIGHT);
  // Setting the bin on the console model's mesh is enough for both. The portable model is a
  // reference with no flags and borrows the LOD table, so it draws this same mesh.
  pLit->GetLOD(0)->GetMesh(0)->SetSortBin(4);
  Place(pLit, 0, 10, 0);
  Place(&Portable, 0, 10, 0);
  std::unique_ptr<tQFLight> pLight(new tQFLight("l"));
  pLight->SetID(5);
  tQFLight::tLightInfo Row{pLight.get(), 0.0f, 1.0f};
  tQFLight::tLightInfo* Rows[1] = {&Row};
  // Without a light the portable model gives 0 and the console model -1. With one light the high
  // key is the light's id, 5. The console model makes its report whether it has a light or not.
  struct {
    const char* m_pWhat;
    tQFModel* m_pModel;
    int32_t m_Lights;
    int32_t m_High;
    bool m_bObsolete;
  } Cases[] = {
      {"the portable model", &Portable, 0, 0, false},
      {"the console model without a light", pLit, 0, -1, true},
      {"the console model with light 5 gathered", pLit, 1, 5, true},
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.m_pWhat);
    m_Asserts.Clear();
    // The count decides how many of the rows are used, so 0 takes the light away without a second
    // array. It is set in each case, as the model would otherwise keep what the case before gave
    // it.
    pLit->SetLights(c.m_Lights, Rows);
    c.m_pModel->Process(&m_Camera, QFCULL_ONSCREEN);
    const std::vector<QueuedCall> q = Queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].m_Bin, 4);
    EXPECT_EQ(q[0].m_Low, 1);
    EXPECT_EQ(q[0].m_High, c.m_High);
    // Release builds skip this check and still compare the keys.
    if (!ORBIAN_RELEASE_BUILD) {
      EXPECT_EQ(m_Asserts.Contains("Obsolete - this probably doesn't return what you want it to"), c.m_bObsolete)
          << m_Asserts.Describe();
    }
    ClearQueue();
  }
  Portable.StartReset();
}

TEST_F(ModelBounds, AFixedLODWithoutAChunkQueuesNothing) {
  // LOD chunks of ids 3 and 1 are LODs 2 and 1: entry 0 stays empty.
  ASSERT_TRUE(LoadSource("model gap\n" + Triangle() +
                         "  lod 3 distance=1 meshes=1\n  lod 1 distance=1 meshes=1\n"
                         "  bounds min=-1,-1,-1 max=1,1,1 centre=0,0,0 radius=2\n"));
  EXPECT_TRUE(Asserted("LOD number 0 is never referenced in any LOD chunks (gap)"));
  tWIIModel* p = Model("gap");
  ASSERT_TRUE(p && p->IsUsable());
  tQFModel::tMesh* pMesh = p->GetLOD(1)->GetMesh(0);
  Place(p, 0, 10, 0);
  p->FixLOD(true);
  // Two LODs, each with and without a fixed mesh, make four cases. The mesh comes from LOD 1, so
  // on LOD 0 a fixed mesh could only be drawn if the missing chunk were ignored.
  for (int32_t Lod : {0, 1}) {
    p->SetLODNumber(Lod);
    // The cast gives both entries of the braced list the same type. With a bare nullptr the type
    // of the list could not be deduced.
    for (tQFModel::tMesh* pFixed : {static_cast<tQFModel::tMesh*>(nullptr), pMesh}) {
      SCOPED_TRACE("LOD " + std::to_string(Lod) + (pFixed ? " with its mesh fixed" : ""));
      p->FixMesh(pFixed);
      // The result is 1 in all four cases, also where the queue stays empty.
      EXPECT_EQ(p->Process(&m_Camera, QFCULL_ONSCREEN), 1u);
      EXPECT_EQ(Queued().size(), Lod == 0 ? 0u : 1u);
      ClearQueue();
    }
  }
  // Both fixes are taken back here, so what follows depends on the LOD and the mesh that PlotModel
  // sets for itself.
  p->FixMesh(nullptr);
  p->FixLOD(false);
  // PlotModel fixes the LOD it is given.
  msmatrix M = *QFMatrix_GetUnity();
  M.m[1][3] = 100.0f;
  p->PlotModel(&M, 0, nullptr);
  p->PlotModel(&M, 0, pMesh);
  // Checked once for the two calls before it. LOD 0 has no chunk, and neither a null mesh nor a
  // mesh from another LOD makes up for that.
  EXPECT_TRUE(Queued().empty());
  p->PlotModel(&M, 1, nullptr);
  EXPECT_EQ(Queued().size(), 1u);
  ClearQueue();
}

TEST_F(ModelAsset, MorphReferencesOwnTheirGroupRecords) {
  // Data 1 is delta-morphed (one target); data 2 does not morph.
  ASSERT_TRUE(LoadSource(
      "model src\n"
      "  data 1 streams=pos flags=delta\n    v 0 0 0\n    v 1 0 0\n    v 0 0 1\n    morph 1 verts=all\n"
      "    move 0 0 1\n"
      "  data 2 streams=pos\n    v 0 0 0\n    v 1 0 0\n    v 0 0 1\n"
      "  mesh 1 material=mat\n    use 1\n    tris 0 1 2\n"
      "  lod 1 distance=10 meshes=1 groups=1\n    group 1 3\n    group 2 6\n"
      "  bounds\n"));
  tWIIModel* pSrc = Model("src");
  ASSERT_TRUE(pSrc && pSrc->IsUsable());
  const tQFModel::tLOD* pSrcLOD = pSrc->GetLOD(0);
  // The source's pointers are kept to compare with later. Group 0 stands for data 1 with the range
  // 3, and group 1 for data 2 with the range 6.
  tQFModel::tData* pSrcData1 = pSrcLOD->GetGroupData(0);
  tQFModel::tData* pSrcData2 = pSrcLOD->GetGroupData(1);
  ASSERT_NE(pSrcData1, nullptr);
  tQFModel* pMorph = tQFAssetPool::Reference<tQFModel>("morph", *pSrc, tQFModel::REF_MORPH);
  tQFModel* pMeshes = tQFAssetPool::Reference<tQFModel>("meshes", *pSrc, tQFModel::REF_OWN_MESHES);
  ASSERT_NE(pMorph, nullptr);
  ASSERT_NE(pMeshes, nullptr);
  // REF_MORPH of a model with targets: own LOD and bounds, own records whose
  // morphable data chunk is the reference's own copy.
  EXPECT_GT(pMorph->GetNumMorphTargets(), 0);
  const tQFModel::tLOD* pLOD = pMorph->GetLOD(0);
  ASSERT_NE(pLOD, pSrcLOD);
  EXPECT_NE(pMorph->FindChunk(1, tQFModel::tBounds::TypeID, false), nullptr);
  // The records hold pointers to data chunks. A reference with its own copy of data 1 needs its
  // own records, or its groups would still draw the source's unmorphed vertices.
  EXPECT_NE(pLOD->m_pGroupInfo, pSrcLOD->m_pGroupInfo);
  tQFAsset::tChunk* pOwnData = pMorph->FindChunk(1, tQFModel::tData::TypeID, false);
  ASSERT_NE(pOwnData, nullptr);
  EXPECT_EQ(pLOD->GetGroupData(0), pOwnData);
  // Data 2 doesn't morph, so it isn't copied and the reference's own record points to the source's
  // chunk. The source has to outlive the reference for this.
  EXPECT_EQ(pLOD->GetGroupData(1), pSrcData2);
  ASSERT_NE(pLOD->GetGroupRanges(static_cast<tQFModel::tData*>(pOwnData)), nullptr);
  // The ranges are looked up by the address of the data chunk. The reference's own copy finds the
  // range 3, and the source's data 1, which its records no longer name, finds nothing.
  EXPECT_EQ(pLOD->GetGroupRanges(static_cast<tQFModel::tData*>(pOwnData))[0], 3);
  EXPECT_EQ(pLOD->GetGroupRanges(pSrcData1), nullptr);
  // Without it: an own LOD chunk over the one shared set.
  const tQFModel::tLOD* pShared = pMeshes->GetLOD(0);
  ASSERT_NE(pShared, pSrcLOD);
  // Here the LOD chunk is a new one but the records are the source's, so releasing the reference
  // must not free them.
  EXPECT_EQ(pShared->m_pGroupInfo, pSrcLOD->m_pGroupInfo);
  EXPECT_EQ(pShared->GetGroupData(0), pSrcData1);
  pMorph->Release();
  pMeshes->Release();
  // The source's records outlive both.
  EXPECT_EQ(pSrcLOD->GetGroupRanges(pSrcData2)[0], 6);
}

TEST_F(ModelAsset, ModifyVertsOfDataThatIsNotEditableIsReported) {
  const std::string Text =
      "7;MODIFY_VERTS Specified but the data chunk we are referencing is not editable.\n"
      "Should the editable flag have been set in max ?";
  const std::string Note =
      "\n\nNote: You only need to specify MODIFY_VERTS when using SetVertex (referenced morphs take care of "
      "themselves)";
  // Both kinds of morph give the first text, and the note about referenced morphs is added for
  // delta-morphed data alone.
  struct {
    const char* m_pFlags;
    std::string m_Report;
  } Cases[] = {
      {"delta", Text + Note},
      {"keyframed", Text},
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.m_pFlags);
    const std::string Name = std::string("m") + c.m_pFlags;
    ASSERT_TRUE(LoadSource("model " + Name + "\n  data 1 streams=pos flags=" + c.m_pFlags +
                           "\n    v 0 0 0\n    v 1 0 0\n    v 0 0 1\n    morph 1 verts=all\n    move 0 0 1\n"
                           "  mesh 1 material=mat\n    use 1\n    tris 0 1 2\n  lod 1 distance=10 meshes=1\n"
                           "  bounds\n"));
    m_Asserts.Clear();
    // REF_MORPH gives the reference its own copy of the data chunk, and MODIFY_VERTS asks to write
    // to it. Neither source sets the editable flag, and that is what the report is about.
    tQFModel* r = tQFAssetPool::Reference<tQFModel>("r", *Model(Name.c_str()),
                                                    tQFModel::REF_MORPH | tQFModel::MODIFY_VERTS);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(Asserted(c.m_Report)) << m_Asserts.Describe();
    auto* pOwn = static_cast<tQFModel::tData*>(r->FindChunk(1, tQFModel::tData::TypeID, false));
    ASSERT_NE(pOwn, nullptr);
    // The call goes on after the report, and the reference's own copy comes out marked as
    // editable.
    EXPECT_TRUE(pOwn->IsEditable());
    r->Release();
  }
}

TEST_F(ModelAsset, AReferenceSharesTheSpatialIndexRecords) {
  ASSERT_TRUE(LoadSource(OneMesh("rock", "flags=COLLISION") + "  rtree\n"));
  tWIIModel* pRock = Model("rock");
  ASSERT_TRUE(pRock && pRock->IsUsable());
  auto* pTree = static_cast<tQFModel::tRTree*>(pRock->FindChunk(1, tQFModel::tRTree::TypeID, false));
  ASSERT_NE(pTree, nullptr);
  ASSERT_EQ(pTree->m_RecordCount, 2u) << "a root over the triangle's leaf";
  for (uint32_t Flags : {0x00u, 0x01u, 0x02u, 0x04u, 0x08u, 0x10u, 0x80u}) {
    SCOPED_TRACE(Flags);
    tQFModel* r = tQFAssetPool::Reference<tQFModel>("r", *pRock, Flags);
    ASSERT_NE(r, nullptr);
    auto* pOwn = static_cast<tQFModel::tRTree*>(r->FindChunk(1, tQFModel::tRTree::TypeID, false));
    ASSERT_NE(pOwn, nullptr);
    // The chunk is the reference's own while the records in it are the source's. All seven flag
    // values must give this same split.
    EXPECT_NE(pOwn, pTree);
    EXPECT_EQ(pOwn->m_pRecords, pTree->m_pRecords);
    EXPECT_EQ(pOwn->m_RecordCount, 2u);
    EXPECT_EQ(pOwn->m_RootIndex, pTree->m_RootIndex);
    // The size is that of the structure alone. If the shared records were counted here too, they
    // would appear once more for each reference.
    EXPECT_EQ(pOwn->DoGetSize(), static_cast<int32_t>(sizeof(tQFModel::tRTree))) << "the records are not its own";
    r->Release();
  }
  // The records outlive every reference (the sanitizer build sees a second free).
  EXPECT_EQ(pTree->m_pRecords[1].m_Index, 0u) << "mesh 0, triangle 0";
  // Record 0 is the root and its first child is record 1, the leaf. Reading both after seven
  // releases shows that their contents are unchanged.
  EXPECT_EQ(pTree->m_pRecords[0].m_FirstChildIndex, 1);
}

}  // namespace
