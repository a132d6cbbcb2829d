// Skin building and skinning: synthetic meshes straight through the per-mesh
// builder, skinning against a double-precision reference, and skinned models
// from packages drawn on the recording back end.
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ModelFixture.h"
#include "Platform/GXHost.h"
#include "QFAnim/QFAnim.h"
#include "QFAnimBlender/QFAnimBlender.h"
#include "QFAnim/QFAnimTree.h"
#include "QFAnim/QFDisplayFrame.h"
#include "QFAsset/QFAssetBlock.h"
#include "Platform/MTX.h"
#include "Platform/Processor.h"
#include "QF3D/TEV.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFModel/WIISkin.h"
#include "QFModel/WIISkinBuild.h"
#include "QFScreen/QFScreen.h"
#include "Support/FuzzSkinBuild.h"
#include "Support/GXTestSupport.h"
#include "Support/HeapHelpers.h"
#include "Support/TestMaterials.h"
#include "XQMem/XQMem.h"
#include "TestPaths.h"

#include "SkinFixture.h"

using namespace SkinFixture;

// --- Building ---------------------------------------------------------------------
TEST_F(SkinBuild, PositionShiftFollowsTheLargestCoordinate) {
  // The shift is the number of fraction bits that keep the largest coordinate within 16 signed
  // bits, capped at 14. For 100, 100 × 256 = 25,600 fits and 100 × 512 does not, so the answer is
  // 8. Exactly 2.0 keeps 14 although 2 × 16,384 = 32,768 is one past the top value; 40,000 gets 0
  // although it does not fit even there.
  const std::pair<float, int32_t> Cases[] = {{1.5f, 14}, {100.0f, 8}, {40000.0f, 0}, {0.0f, 14}, {2.0f, 14}, {2.5f, 13}};
  for (const auto& c : Cases) EXPECT_EQ(PositionShiftFor(c.first), c.second) << c.first;
}

// Output numbers differ from vertex numbers because each list's outputs start on a multiple of
// eight. An output vertex takes 20 bytes, so eight take 160, the smallest whole number of 32-byte
// lines. The first list's 254 outputs therefore reserve 256, and the second starts at byte 256 ×
// 20 = 5120.
TEST_F(SkinBuild, OneBoneVerticesFillListsOf254AndPadToEightOutputs) {
  SynthMesh m;
  for (int32_t i = 0; i < 300; ++i) m.Add({0.01f * i, 0, 0}, {{3, 1.0f}});
  BuiltSkin s;
  Build(m, s);
  ASSERT_TRUE(s.m_bBuilt) << m_Asserts.Describe();
  ASSERT_EQ(s->GetNumSK1List(), 2);
  EXPECT_EQ(s->GetSK1List(0)->NumVertices, 254);
  EXPECT_EQ(s->GetSK1List(1)->NumVertices, 46);
  EXPECT_EQ(s->GetSK1List(1)->OutputBase, 5120u);  // output vertex 256
  // The second list ends at 256 + 46 = 302, and the total is rounded up to a multiple of eight as
  // well. Buffers for SkinVerts are sized from this padded count, not from the 300 source
  // vertices.
  EXPECT_EQ(s->GetNumVertices(), 304);
  // The bone number is reported because all 300 vertices have bone 3 as their one influence; a
  // mesh that mixes bones answers −1.
  EXPECT_EQ(s->GetSingleBone(), 3);
  EXPECT_TRUE(ORBIAN_RELEASE_BUILD ||
              m_Asserts.Printed().find("Optimised skinned mesh because all verts are weighted to a single bone (synth)") !=
                  std::string::npos);
  // The list draws vertex 254 (the second list's first) at output 256.
  EXPECT_EQ(m.OutputOf(253), 253);
  EXPECT_EQ(m.OutputOf(254), 256);
}

// The two sizes sit on either side of a pair list's capacity: 203 vertices fill one list, and the
// 204th opens another. The weights are given with bone 5 first on purpose, so the test also shows
// that sorting the pair by bone number moves the weights along with it.
TEST_F(SkinBuild, PairListsHold203VerticesEach) {
  for (int32_t n : {203, 204}) {
    SCOPED_TRACE(n);
    SynthMesh m;
    for (int32_t i = 0; i < n; ++i) m.Add({0.01f * i, 0, 0}, {{5, 0.25f}, {2, 0.75f}});
    BuiltSkin s;
    Build(m, s);
    ASSERT_TRUE(s.m_bBuilt);
    EXPECT_EQ(s->GetNumSK1List(), 0);
    ASSERT_EQ(s->GetNumSK2List(), n == 203 ? 1 : 2);
    EXPECT_EQ(s->GetSK2List(0)->Bone1, 2);
    EXPECT_EQ(s->GetSK2List(0)->Bone2, 5);
    EXPECT_EQ(s->GetSK2List(0)->NumVertices, 203);
    // The sorted pair keeps each weight with its bone: bone 2's first.
    EXPECT_EQ(s->GetWeights()[0], QuantiseS16(0.75f, 14));
    EXPECT_EQ(s->GetWeights()[1], QuantiseS16(0.25f, 14));
    EXPECT_EQ(s->GetSingleBone(), -1);
    if (n == 204) {
      EXPECT_EQ(s->GetSK2List(1)->NumVertices, 1);
      // The 203 outputs of the first list are rounded up to 208, so the lone vertex of the second
      // list starts at byte 208 × 20 = 4160 and the patched display list must draw it as 208.
      EXPECT_EQ(s->GetSK2List(1)->OutputBase, 208u * 20u);
      EXPECT_EQ(m.OutputOf(203), 208);
    }
  }
}

// A vertex with more than two bones is split: two bones go into a pair list, which writes the
// output, and each remaining bone adds to that output through an accumulate list. These cases fix
// the choice of the pair: one that an earlier vertex already uses is taken, otherwise the two
// lowest bone numbers. With bones 9, 4 and 1 and no earlier vertex, the pair is (1, 4) and bone 9
// is accumulated.
TEST_F(SkinBuild, ThreeAndFourBoneVerticesChooseTheirPairFromEarlierVertices) {
  struct tCase {
    const char* m_pWhat;
    std::vector<std::vector<std::pair<int32_t, float>>> m_Vertices;
    int32_t m_Bone1, m_Bone2;      // the SK2 list of the last vertex
    std::vector<int32_t> m_Patches;  // its accumulate lists' bones
  };
  const tCase Cases[] = {
      {"(1, 9) used before", {{{1, 0.5f}, {9, 0.5f}}, {{9, 0.2f}, {4, 0.3f}, {1, 0.5f}}}, 1, 9, {4}},
      {"nothing used before", {{{9, 0.2f}, {4, 0.3f}, {1, 0.5f}}}, 1, 4, {9}},
      {"(4, 9) used before", {{{4, 0.5f}, {9, 0.5f}}, {{9, 0.2f}, {4, 0.3f}, {1, 0.5f}}}, 4, 9, {1}},
      {"four bones, (2, 6) used", {{{2, 0.5f}, {6, 0.5f}}, {{6, 0.1f}, {1, 0.2f}, {2, 0.3f}, {7, 0.4f}}}, 2, 6, {1, 7}},
      {"four bones, nothing used", {{{6, 0.1f}, {1, 0.2f}, {2, 0.3f}, {7, 0.4f}}}, 1, 2, {6, 7}},
  };
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_pWhat);
    SynthMesh m;
    for (const auto& v : c.m_Vertices) m.Add({1, 2, 3}, v);
    BuiltSkin s;
    Build(m, s);
    ASSERT_TRUE(s.m_bBuilt);
    const int32_t Last = static_cast<int32_t>(c.m_Vertices.size()) - 1;
    // This has to be read after Build, which has replaced the vertex numbers in the display list
    // by output numbers. Each vertex is drawn once in order, so the record at position Last
    // belongs to the last vertex.
    const uint16_t Out = m.OutputOf(Last);
    // Find the last vertex's SK2 list by its output number.
    bool bFound = false;
    for (int32_t l = 0; l < s->GetNumSK2List(); ++l) {
      const tSK2List* p = s->GetSK2List(l);
      // OutputBase is in bytes, and dividing by the 20-byte output size gives the list's first
      // output number. The lists' output ranges do not overlap, so at most one list can contain
      // Out.
      const uint32_t First = p->OutputBase / 20;
      if (Out < First || Out >= First + p->NumVertices) continue;
      bFound = true;
      EXPECT_EQ(p->Bone1, c.m_Bone1);
      EXPECT_EQ(p->Bone2, c.m_Bone2);
      // Its weights are those of its two bones.
      const int16_t* w = reinterpret_cast<const int16_t*>(p->pWeights + p->WeightOffset) + 2 * (Out - First);
      for (int32_t k = 0; k < 2; ++k) {
        const int32_t Bone = k ? p->Bone2 : p->Bone1;
        float Want = 0.0f;
        // The weight is looked up by bone number because the case lists its bones in a different
        // order from the sorted pair. A bone that the vertex does not have would leave zero here
        // and fail the comparison.
        for (const auto& b : c.m_Vertices[Last]) Want = b.first == Bone ? b.second : Want;
        EXPECT_EQ(w[k], QuantiseS16(Want, 14)) << Bone;
      }
    }
    EXPECT_TRUE(bFound);
    std::vector<int32_t> Patches;
    // The outputs that an accumulate list adds to are named by its index array, one 16-bit output
    // number per input. Bones are collected in list order, so the expected patches are in
    // ascending order, such as 6 then 7.
    for (int32_t l = 0; l < s->GetNumSKAcc1List(); ++l) {
      const tSKAccList* p = s->GetSKAcc1List(l);
      EXPECT_EQ(p->Bone2, 0xFF);
      const uint16_t* pIndex = reinterpret_cast<const uint16_t*>(p->pIndices + p->IndexOffset);
      for (int32_t k = 0; k < p->NumVertices; ++k)
        if (pIndex[k] == Out) Patches.push_back(p->Bone1);
    }
    EXPECT_EQ(Patches, c.m_Patches);
  }
}

// Walks the lists in the order SK1, SK2, accumulate with one running pointer per section. Each
// list must begin exactly where the previous one ended, which proves that the inputs are packed
// without gaps even though the list records hold a 32-byte aligned address plus a small offset.
TEST_F(SkinBuild, SectionsAndListStartsAreWhereTheRecordsSay) {
  SynthMesh m;
  std::mt19937 Random(7);
  for (int32_t i = 0; i < 700; ++i) {
    std::vector<std::pair<int32_t, float>> Bones;
    const int32_t n = 1 + i % 4;
    // The step of 3 modulo 12 keeps a vertex's bones distinct: b = 0 to 3 adds 0, 3, 6 and 9. A
    // repeated bone would change how many influences the vertex really has, and so which kinds of
    // list it reaches.
    for (int32_t b = 0; b < n; ++b) Bones.push_back({(i * 7 + b * 3) % 12, 1.0f / n});
    m.Add({float(i % 10), float(i % 7), 1.0f}, Bones);
  }
  BuiltSkin s;
  Build(m, s);
  ASSERT_TRUE(s.m_bBuilt);
  EXPECT_TRUE(Aligned(s.m_Out.m_pSkin) && Aligned(s->m_pSK1Lists) && Aligned(s->GetVertices()) && Aligned(s->GetWeights()) &&
              Aligned(s->GetIndices()) && Aligned(s.m_Out.m_pVB));
  // Lists of a kind follow one another through their sections.
  const uint8_t* pNext = reinterpret_cast<const uint8_t*>(s->GetVertices());
  const uint8_t* pWeight = reinterpret_cast<const uint8_t*>(s->GetWeights());
  const uint8_t* pIndex = reinterpret_cast<const uint8_t*>(s->GetIndices());
  for (int32_t l = 0; l < s->GetNumSK1List(); ++l) {
    const tSK1List* p = s->GetSK1List(l);
    EXPECT_TRUE(Aligned(p->pVertices) && p->IVertexOffset < 32 && p->OutputBase % 32 == 0 && p->OVertexOffset == 0);
    EXPECT_EQ(p->pVertices + p->IVertexOffset, pNext);
    // An input vertex is 12 bytes, six 16-bit values for position and normal. Only the outputs are
    // padded, so the next list's inputs follow directly, usually at an address that is not
    // aligned; IVertexOffset carries the remainder below 32.
    pNext += 12 * p->NumVertices;
  }
  std::vector<uint16_t> SK2Outputs;
  for (int32_t l = 0; l < s->GetNumSK2List(); ++l) {
    const tSK2List* p = s->GetSK2List(l);
    EXPECT_LE(p->Bone1, p->Bone2);
    EXPECT_TRUE(Aligned(p->pVertices) && Aligned(p->pWeights) && p->OutputBase % 32 == 0);
    EXPECT_EQ(p->pVertices + p->IVertexOffset, pNext);
    EXPECT_EQ(p->pWeights + p->WeightOffset, pWeight);
    pNext += 12 * p->NumVertices;
    // A pair list stores two 16-bit weights per vertex, hence 4 bytes; an accumulate list below
    // stores one, hence 2. A one-bone list stores none, so the first loop leaves pWeight where it
    // is.
    pWeight += 4 * p->NumVertices;
    // Collected for the check on the accumulate lists. Accumulating adds to a value that is
    // already in the output, so an index that no pair list has written would add to stale data.
    for (int32_t k = 0; k < p->NumVertices; ++k) SK2Outputs.push_back(static_cast<uint16_t>(p->OutputBase / 20 + k));
  }
  for (int32_t l = 0; l < s->GetNumSKAcc1List(); ++l) {
    const tSKAccList* p = s->GetSKAcc1List(l);
    EXPECT_EQ(p->pVertices + p->IVertexOffset, pNext);
    EXPECT_EQ(p->pWeights + p->WeightOffset, pWeight);
    EXPECT_EQ(p->pIndices + p->IndexOffset, pIndex);
    // Accumulate lists add into outputs an SK2 list produced.
    const uint16_t* pOut = reinterpret_cast<const uint16_t*>(pIndex);
    for (int32_t k = 0; k < p->NumVertices; ++k)
      EXPECT_NE(std::find(SK2Outputs.begin(), SK2Outputs.end(), pOut[k]), SK2Outputs.end());
    pNext += 12 * p->NumVertices;
    pWeight += 2 * p->NumVertices;
    pIndex += 2 * p->NumVertices;
  }
  // The three counts must add up to the end reached by the walk, so the input section holds
  // exactly the inputs of the lists and nothing between or after them.
  EXPECT_EQ(pNext, reinterpret_cast<const uint8_t*>(s->GetVertices() + s->GetNumSK1Vert() + s->GetNumSK2Vert() + s->GetNumSKAcc1Vert()));
  // Out-of-range list indices answer null after their report.
  EXPECT_EQ(s->GetSK1List(s->GetNumSK1List()), nullptr);
  EXPECT_EQ(s->GetSKAcc1List(-1), nullptr);
  EXPECT_TRUE(Asserted("nIndex<m_NumSK1List") && Asserted("nIndex>=0"));
}

// Covers the influence counts outside one to four. The five weights 0.1, 0.3, 0.1, 0.2, 0.3 lose
// one of the tied 0.1 entries; the remaining 0.9 is scaled back to 1, so bone 1 ends with 0.1 /
// 0.9 = 0.111. The kept bones 1, 2, 4 and 5 become the pair (1, 2) and two accumulate lists.
TEST_F(SkinBuild, VerticesOfNoBoneOrFiveBonesStillGetOutputNumbers) {
  SynthMesh m;
  m.Add({1, 0, 0}, {});
  m.Add({0, 1, 0}, {{1, 0.1f}, {2, 0.3f}, {3, 0.1f}, {4, 0.2f}, {5, 0.3f}});
  m.Add({0, 0, 1}, {{1, 1.0f}});
  BuiltSkin s;
  Build(m, s);
  ASSERT_TRUE(s.m_bBuilt);
  for (int32_t k = 0; k < 3; ++k) EXPECT_LT(m.OutputOf(k), s->GetNumVertices());
  // Vertex 0 follows bone 0 alone; vertex 1 keeps bones 2, 5, 4 and the
  // lower of the tied 1 and 3, its weights rescaled to 1.
  ASSERT_EQ(s->GetNumSK1List(), 2);
  EXPECT_EQ(s->GetSK1List(0)->Bone, 0);
  EXPECT_EQ(s->GetNumSK2List(), 1);
  ASSERT_EQ(s->GetNumSKAcc1List(), 2);
  const tSK2List* p = s->GetSK2List(0);
  const int16_t* w = reinterpret_cast<const int16_t*>(p->pWeights + p->WeightOffset);
  int32_t Sum = w[0] + w[1];
  for (int32_t l = 0; l < 2; ++l) {
    const tSKAccList* a = s->GetSKAcc1List(l);
    Sum += reinterpret_cast<const int16_t*>(a->pWeights + a->WeightOffset)[0];
  }
  // 16,384 is 1.0 with 14 fraction bits. The four weights are rounded separately, by up to half a
  // step each, so their sum may miss by as much as 2; here they round to 1820, 5461, 3641 and
  // 5461, which makes 16,383.
  EXPECT_NEAR(Sum, 16384, 2);
  EXPECT_EQ(p->Bone1, 1);
  EXPECT_EQ(p->Bone2, 2);
}

// Compares the whole list byte for byte, so it shows both that the vertex records were rewritten
// and that commands, counts and padding were left alone. Vertex 3 is drawn by both primitives and
// must become output 9 in each.
TEST_F(SkinBuild, ThePatchReplacesPositionAndNormalIndicesAcrossPadding) {
  for (bool bNormals : {false, true}) {
    SCOPED_TRACE(bNormals);
    SynthMesh m;
    m.m_bNormals = bNormals;
    for (int32_t i = 0; i < 6; ++i) m.Add({float(i), 0, 0}, {{i % 2 ? 4 : 2, 1.0f}});
    m.AddPrimitive(0x98, {0, 1, 2, 3});
    // Zero bytes between primitives do not begin a draw. The patch has to step over them one at a
    // time, or it would take the next command from the wrong place.
    m.m_List.insert(m.m_List.end(), {0, 0, 0});
    m.AddPrimitive(0x90, {5, 4, 3});
    // Source() pads the list with zeros to a multiple of 32 bytes during Build. The copy is padded
    // the same way here, otherwise the final comparison would fail on length alone.
    const std::vector<uint8_t> Before = [&] {
      std::vector<uint8_t> b = m.m_List;
      while (b.size() % 32) b.push_back(0);
      return b;
    }();
    BuiltSkin s;
    Build(m, s);
    ASSERT_TRUE(s.m_bBuilt);
    // Bone 2's vertices 0, 2, 4 take outputs 0 to 2; bone 4's list starts at 8.
    const uint16_t Want[6] = {0, 8, 1, 9, 2, 10};
    const int32_t R = m.RecordBytes();
    const std::vector<int32_t> Drawn = {0, 1, 2, 3, 5, 4, 3};
    std::vector<uint8_t> Expected = Before;
    size_t At = 3;
    for (size_t k = 0; k < Drawn.size(); ++k) {
      // With normals, the four records of the first primitive end at byte 3 + 4 × 4 = 19. Three
      // zero bytes and a three-byte head follow, so the next record is at 25. Without normals the
      // records are 2 bytes each and the same jump goes from 11 to 17.
      if (k == 4) At += 3 + 3;  // the padding and the next primitive's head
      // A record holds one 16-bit index for the position and, when the mesh has normals, a second
      // for the normal. Both receive the same output number because a skinned output holds
      // position and normal together.
      for (int32_t h = 0; h < R / 2; ++h) {
        Expected[At + 2 * h] = static_cast<uint8_t>(Want[Drawn[k]] >> 8);
        Expected[At + 2 * h + 1] = static_cast<uint8_t>(Want[Drawn[k]]);
      }
      At += R;
    }
    EXPECT_EQ(m.m_List, Expected);
  }
}

// Each case damages one input of an otherwise valid mesh. The builder must report the reason,
// return no skin or buffer, give back the memory it claimed, and leave the display list as it
// found it; a half-patched list would index outputs that do not exist.
TEST_F(SkinBuild, BadMeshesAreRefusedWithNothingLeftClaimed) {
  struct tCase {
    const char* m_pText;
    void (*m_pSpoil)(SynthMesh&, tMeshSkinSource&);
  };
  const tCase Cases[] = {
      {"iBone0 is out of range of the skeleton (40 / 30)", [](SynthMesh& m, tMeshSkinSource& s) { m.m_Records[1].m_BoneIndex[0] = 40; }},
      {"iBone1 is out of range of the skeleton (-2 / 30)", [](SynthMesh& m, tMeshSkinSource&) { m.m_Records[2].m_BoneIndex[1] = -2; }},
      {"iBone0 is out of range of the skeleton (25 / 20)", [](SynthMesh&, tMeshSkinSource& s) { s.m_NumBones = 20; }},
      {"iPos out of range (3)", [](SynthMesh& m, tMeshSkinSource&) { m.m_Pairs[2] = 3; }},
      {"Mesh is missing skinning info!", [](SynthMesh&, tMeshSkinSource& s) { s.m_pWeights = nullptr; }},
      {"More bones in model than we expected - increase the buffer (129 > 128)", [](SynthMesh&, tMeshSkinSource& s) { s.m_SkelBones = 129; }},
      {"past the end of its display list", [](SynthMesh& m, tMeshSkinSource& s) { m.m_List[2] = 200; }},
  };
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_pText);
    SynthMesh m;
    m.m_SkelBones = 30;
    m.m_bMorph = true;
    m.Add({1, 0, 0}, {{0, 1.0f}});
    m.Add({0, 1, 0}, {{25, 1.0f}});
    m.Add({0, 0, 1}, {{1, 0.5f}, {2, 0.5f}});
    tMeshSkinSource s = m.Source();
    const std::vector<uint8_t> List = m.m_List;
    // Damage is done after Source(), which rebuilds the arrays from m_Verts and would undo it. The
    // source record points into the mesh's own arrays, so changing m_Records' bones, m_Pairs or
    // m_List here changes what the builder reads.
    c.m_pSpoil(m, s);
    // Taken after the damage because one case edits the list itself: its count becomes 200, which
    // at 4 bytes a record needs 800 bytes of a 32-byte list.
    const std::vector<uint8_t> Spoilt = m.m_List;
    const int32_t Before = tXQMem::UsedMem(XQMEM_NORMAL, true);
    m_Asserts.Clear();
    tMeshSkinResult Out;
    EXPECT_FALSE(BuildMeshSkin(s, &Out));
    EXPECT_EQ(Out.m_pSkin, nullptr);
    EXPECT_EQ(Out.m_pVB, nullptr);
    EXPECT_TRUE(Asserted(c.m_pText, true)) << m_Asserts.Describe();
    EXPECT_EQ(tXQMem::UsedMem(XQMEM_NORMAL, true), Before);
    EXPECT_EQ(m.m_List, Spoilt);  // not patched
    // m_bMorph passes m_Info to the builder, so this would reveal a morph index array that was
    // attached before the refusal and then left behind.
    EXPECT_EQ(m.m_Info.pIndices, nullptr);
  }
}

TEST_F(SkinBuild, FailedClaimsLeaveNoSkinAndNothingClaimed) {
  SynthMesh m;
  for (int32_t i = 0; i < 40; ++i) m.Add({float(i), 0, 0}, {{i % 3, 0.5f}, {3, 0.5f}});
  const tMeshSkinSource s = m.Source();
  const std::vector<uint8_t> List = m.m_List;
  BuiltSkin Good;
  // This build runs Source() a second time. It clears the arrays and refills them to the same
  // sizes, so their storage stays put and the pointers in s remain valid for the failing build
  // below.
  Build(m, Good);  // built once, for the copy below
  ASSERT_TRUE(Good.m_bBuilt);
  const std::vector<uint8_t> Patched = m.m_List;
  // The successful build patched the list in place. It is put back so that the failing build reads
  // source vertex numbers, not output numbers.
  m.m_List = List;
  tMeshSkinResult Out;
  const int32_t Before = tXQMem::UsedMem(XQMEM_NORMAL, true);
  {
    HeapExhauster Full(XQMEM_NORMAL);
    EXPECT_FALSE(BuildMeshSkin(s, &Out));
    EXPECT_EQ(Out.m_pSkin, nullptr);
    EXPECT_EQ(Out.m_pVB, nullptr);
    // A copy that cannot be claimed is null, never the source.
    EXPECT_EQ(Good->Clone(), nullptr);
  }
  // Measured outside the block, once the exhauster has gone, so that the memory it held does not
  // count and a difference would come from the failed build or the failed copy.
  EXPECT_EQ(tXQMem::UsedMem(XQMEM_NORMAL, true), Before);
  EXPECT_EQ(m.m_List, List);
  // Shows that a successful build does change this list; without it, the unchanged list above
  // would prove nothing about the failure path.
  EXPECT_NE(Patched, List);
  EXPECT_TRUE(Asserted("Failed to claim", true)) << m_Asserts.Describe();
}

// The limit applies to each kind of input. Of a vertex's four bones two go to a pair list and two
// are accumulated, so the pair inputs number 33,000 and fit in 16 bits, while 2 × 33,000 = 66,000
// accumulate inputs exceed 65,535.
TEST_F(SkinBuild, CountsPast16BitsAreRefused) {
  SynthMesh m;
  // 33,000 four-bone vertices put 66,000 inputs into accumulate lists.
  for (int32_t i = 0; i < 33000; ++i) m.Add({1, 0, 0}, {{0, 0.25f}, {1, 0.25f}, {2, 0.25f}, {3, 0.25f}});
  // The list is filled rather than left empty because Source() adds a primitive of every vertex to
  // an empty one.
  m.m_List.assign(32, 0);  // draws nothing
  BuiltSkin s;
  Build(m, s);
  EXPECT_FALSE(s.m_bBuilt);
  EXPECT_TRUE(Asserted("Skinned mesh 0 of 'synth' is too large to skin (more than 65,535 inputs of a kind)"))
      << m_Asserts.Describe();
}

TEST_F(SkinBuild, TheFuzzTargetsBodyHoldsOnItsSeedsAndRandomMeshes) {
  const std::string Folder = std::string(ORBIAN_TEST_SOURCE_DIR) + "/Tests/Fuzz/corpus/fuzz_skin_build/";
  int32_t Built = 0, Seeds = 0;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder)) {
    std::ifstream In(Entry.path(), std::ios::binary);
    const std::vector<uint8_t> Bytes((std::istreambuf_iterator<char>(In)), {});
    SCOPED_TRACE(Entry.path().filename().string());
    EXPECT_TRUE(FuzzSkinBuild_Run(Bytes.data(), Bytes.size())) << m_Asserts.Describe();
    ++Seeds;
  }
  // Guards against a folder with too few files, where the loop above would pass without having
  // tried much.
  EXPECT_GE(Seeds, 3);
  std::mt19937 Random(540);
  const int32_t Before = tXQMem::UsedMem(XQMEM_NORMAL, true);
  // The kernels the random meshes' morphs run.
  static std::set<std::string> s_FuzzKernels;
  // The set is static so that the callback can reach it without a capture. It outlives the test
  // body, so it is emptied in case the test runs more than once in a process.
  s_FuzzKernels.clear();
  tWIIModel::tData::SetKernelWatch([](const char* pKernel, const tWIIModel::tData::tMorphInfo&, int32_t) { s_FuzzKernels.insert(pKernel); });
  for (int32_t i = 0; i < 300; ++i) {
    // The generator has a fixed seed, so the 300 inputs of up to 3,999 bytes come out the same on
    // every run and a failure can be repeated.
    std::vector<uint8_t> Bytes(Random() % 4000);
    for (uint8_t& b : Bytes) b = static_cast<uint8_t>(Random());
    // Small counts now and then, so that some meshes build.
    if (Bytes.size() > 8 && i % 2) Bytes[0] = 0, Bytes[1] = static_cast<uint8_t>(Bytes[1] % 64), Bytes[4] = 64, Bytes[5] = 64;
    Built += FuzzSkinBuild_Run(Bytes.data(), Bytes.size());
  }
  // The callback is removed before the results are checked, so that no later test goes on adding
  // to this set.
  tWIIModel::tData::SetKernelWatch(nullptr);
  EXPECT_EQ(tXQMem::UsedMem(XQMEM_NORMAL, true), Before);
  EXPECT_GT(Built, 0);
  // Morphed by sliders and by key frames, into the skin inputs and into the
  // streams of both formats.
  for (const char* pKind : {"Morph_?_Q_I", "MorphKey_Q_I", "Morph_?_Q_D", "Morph_n_F_D", "MorphKey_Q_D", "MorphKey_F_D"}) {
    const std::string Kind = pKind;
    const size_t Any = Kind.find('?');
    // A question mark stands for exactly one character. The name must have the same length, the
    // same text before position Any and the same text from Any + 1 on, so Morph_?_Q_I accepts
    // Morph_4_Q_I but not a name with two characters there.
    EXPECT_TRUE(std::any_of(s_FuzzKernels.begin(), s_FuzzKernels.end(), [&](const std::string& k) {
      return Any == std::string::npos ? k == Kind
                                      : k.size() == Kind.size() && k.compare(0, Any, Kind, 0, Any) == 0 &&
                                            k.compare(Any + 1, std::string::npos, Kind, Any + 1, std::string::npos) == 0;
    })) << Kind;
  }
}

// --- Skinning ---------------------------------------------------------------------
TEST_F(SkinVerts, MatchesADoublePrecisionReferenceFromTheSameInputs) {
  std::mt19937 Random(54);
  SynthMesh m;
  AddRandomVertices(m, Random, 2000, 40);
  BuiltSkin s;
  Build(m, s);
  ASSERT_TRUE(s.m_bBuilt);
  std::vector<std::array<float, 12>> Stack;
  for (int32_t b = 0; b < 40; ++b) Stack.push_back(Rigid(Random));
  s->SkinVerts(s.m_Out.m_pVB, Stack[0].data(), 40);
  const int32_t Shift = s->GetPositionShift();
  for (int32_t i = 0; i < 2000; ++i) {
    const SynthMesh::tVertex& v = m.m_Verts[i];
    std::vector<std::pair<int32_t, double>> Bones;
    // The reference starts from the weights, positions and normals as the skin stores them, after
    // rounding to 16 bits. The comparison then measures the skinning arithmetic alone; the
    // rounding is bounded separately below.
    for (const auto& b : v.m_Bones) Bones.push_back({b.first, Q(b.second, 14)});
    const double p[3] = {Q(v.m_Pos[0], Shift), Q(v.m_Pos[1], Shift), Q(v.m_Pos[2], Shift)};
    const double n[3] = {Q(v.m_Nrm[0], 14), Q(v.m_Nrm[1], 14), Q(v.m_Nrm[2], 14)};
    for (int32_t c = 0; c < 3; ++c) {
      // Rounding to the nearest step is off by at most half a step. Coordinates here stay below 6,
      // so with a largest value above 4 the shift is 12 and the bound is 2 to the power −13, about
      // 0.00012. Normals use 14 bits whatever the shift.
      EXPECT_LE(std::fabs(p[c] - v.m_Pos[c]), std::ldexp(1.0, -(Shift + 1)));
      EXPECT_LE(std::fabs(n[c] - v.m_Nrm[c]), std::ldexp(1.0, -15));
    }
    double Pos[3], Nrm[3];
    Reference(Stack, Bones, p, true, Pos);
    Reference(Stack, Bones, n, false, Nrm);
    const tSKOVertex& o = s.m_Out.m_pVB[m.OutputOf(i)];
    // Each accumulate list stores the normal again with 14 bits.
    const double NrmBound = std::ldexp(1.0, -15) * (Bones.size() <= 2 ? 2 : static_cast<double>(Bones.size()) - 1) + 1e-5;
    // The position bound grows with the value, as float error does, with 1e-5 as the floor near
    // zero. The normal bound is two half steps for up to three bones and three for four, since the
    // fourth bone adds one more store and reload.
    for (int32_t c = 0; c < 3; ++c) {
      EXPECT_NEAR(o.m_Pos[c], Pos[c], 1e-5 * (1.0 + std::fabs(Pos[c]))) << i;
      EXPECT_NEAR(std::ldexp(static_cast<double>(o.m_Nrm[c]), -14), Nrm[c], NrmBound) << i;
    }
  }
}

TEST_F(SkinVerts, HalfAndHalfOnTwoBonesIsNotRenormalised) {
  SynthMesh m;
  m.Add({1.0f, 0.5f, -0.25f}, {{5, 0.5f}, {2, 0.5f}}, {1.0f, 0.0f, 0.0f});
  BuiltSkin s;
  Build(m, s);
  ASSERT_TRUE(s.m_bBuilt);
  // Six matrices of 12 floats are needed because the highest bone is 5. Matrix b starts at 12 × b,
  // so bone 2 is at 24 and bone 5 at 60.
  std::vector<float> Stack(12 * 6, 0.0f);
  // Bone 2: identity moved by (1, 0, 0); bone 5: a quarter turn about z.
  float* m2 = &Stack[24];
  m2[0] = m2[4] = m2[8] = 1.0f, m2[9] = 1.0f;
  float* m5 = &Stack[60];
  // The layout is column by column with the translation in the last three floats. Element 1 sends
  // x to y and element 3 sends y to −x, so (1, 0.5, −0.25) becomes (−0.5, 1, −0.25).
  m5[1] = 1.0f, m5[3] = -1.0f, m5[8] = 1.0f;
  s->SkinVerts(s.m_Out.m_pVB, Stack.data(), 6);
  const tSKOVertex& o = s.m_Out.m_pVB[0];
  // 0.5·(2, 0.5, −0.25) + 0.5·(−0.5, 1, −0.25)
  EXPECT_FLOAT_EQ(o.m_Pos[0], 0.75f);
  EXPECT_FLOAT_EQ(o.m_Pos[1], 0.75f);
  EXPECT_FLOAT_EQ(o.m_Pos[2], -0.25f);
  // 0.5·(1, 0, 0) + 0.5·(0, 1, 0): length 0.707, kept.
  EXPECT_EQ(o.m_Nrm[0], 8192);
  // 0.5 with 14 fraction bits is 0.5 × 16,384 = 8192. Scaling the normal back to unit length would
  // give about 11,585 instead.
  EXPECT_EQ(o.m_Nrm[1], 8192);
  EXPECT_EQ(o.m_Nrm[2], 0);
}

// A skin input has room for a normal even when the mesh has none, and the builder fills in (0, 0,
// 1). The identity bone leaves it at 16,384 in z; bone 1 swaps y and z, so the same normal comes
// out along y.
TEST_F(SkinVerts, AMeshWithoutNormalsSkinsUp) {
  SynthMesh m;
  m.m_bNormals = false;
  m.Add({1, 2, 3}, {{0, 1.0f}});
  m.Add({1, 2, 3}, {{1, 1.0f}});
  BuiltSkin s;
  Build(m, s);
  ASSERT_TRUE(s.m_bBuilt);
  std::vector<float> Stack(24, 0.0f);
  Stack[0] = Stack[4] = Stack[8] = 1.0f;        // bone 0: identity
  Stack[12] = Stack[16 + 1] = Stack[20 - 1] = 1.0f;  // bone 1: x→x, y→z, z→y
  s->SkinVerts(s.m_Out.m_pVB, Stack.data(), 2);
  const tSKOVertex& a = s.m_Out.m_pVB[m.OutputOf(0)];
  const tSKOVertex& b = s.m_Out.m_pVB[m.OutputOf(1)];
  EXPECT_EQ(a.m_Nrm[0], 0);
  EXPECT_EQ(a.m_Nrm[2], 16384);
  EXPECT_EQ(b.m_Nrm[1], 16384);
  EXPECT_EQ(b.m_Nrm[2], 0);
}

TEST_F(SkinVerts, AFullOneBoneListRunsIntoItsInputsSafelyAndAClonesSkinsAlike) {
  std::mt19937 Random(3);
  std::uniform_real_distribution<float> P(-2.0f, 2.0f);
  SynthMesh m;
  for (int32_t i = 0; i < 254; ++i) m.Add({P(Random), P(Random), P(Random)}, {{1, 1.0f}}, {0, 1, 0});
  // Without this vertex the whole mesh would follow bone 1 and take the single-bone path. It also
  // provides a pair list, so the comparison with the copy covers both kinds.
  m.Add({0, 0, 0}, {{0, 0.5f}, {1, 0.5f}});  // one more, so the mesh is not single-bone
  BuiltSkin s;
  Build(m, s);
  ASSERT_TRUE(s.m_bBuilt);
  ASSERT_EQ(s->GetSK1List(0)->NumVertices, 254);
  std::vector<std::array<float, 12>> Stack = {Rigid(Random), Rigid(Random)};
  std::vector<float> Flat;
  for (const auto& a : Stack) Flat.insert(Flat.end(), a.begin(), a.end());
  s->SkinVerts(s.m_Out.m_pVB, Flat.data(), 2);
  const int32_t Shift = s->GetPositionShift();
  for (int32_t i = 0; i < 254; ++i) {
    const double p[3] = {Q(m.m_Verts[i].m_Pos[0], Shift), Q(m.m_Verts[i].m_Pos[1], Shift), Q(m.m_Verts[i].m_Pos[2], Shift)};
    double Want[3];
    Reference(Stack, {{1, 1.0}}, p, true, Want);
    // The output can be indexed by the vertex number because bone 1's list is the first one: its
    // 254 vertices take outputs 0 to 253 in source order.
    for (int32_t c = 0; c < 3; ++c) EXPECT_NEAR(s.m_Out.m_pVB[i].m_Pos[c], Want[c], 1e-5 * (1.0 + std::fabs(Want[c]))) << i;
  }
  // The copy's lists address its own sections and skin to the same bytes.
  tSKNHeader* pCopy = s->Clone();
  ASSERT_NE(pCopy, nullptr);
  // The list records hold absolute addresses. A copy that kept them unchanged would still read the
  // source's sections, and would break once the source was released.
  EXPECT_NE(pCopy->GetSK1List(0)->pVertices, s->GetSK1List(0)->pVertices);
  std::vector<tSKOVertex> Out(s->GetNumVertices());
  pCopy->SkinVerts(Out.data(), Flat.data(), 2);
  // Every list's outputs (a block store may bring anything into the padding
  // between lists).
  const tSK1List* a = s->GetSK1List(0);
  const tSK2List* b = s->GetSK2List(0);
  EXPECT_EQ(std::memcmp(Out.data() + a->OutputBase / 20, s.m_Out.m_pVB + a->OutputBase / 20, a->NumVertices * sizeof(tSKOVertex)), 0);
  EXPECT_EQ(std::memcmp(Out.data() + b->OutputBase / 20, s.m_Out.m_pVB + b->OutputBase / 20, b->NumVertices * sizeof(tSKOVertex)), 0);
  pCopy->Release();
  // A plot stack too short for the lists skins nothing.
  std::memset(Out.data(), 0, Out.size() * sizeof(tSKOVertex));
  // One matrix covers bone 0 only, while the lists also use bone 1. The call must write nothing
  // rather than read past the stack, so the buffer cleared above stays zero.
  s->SkinVerts(Out.data(), Flat.data(), 1);
  EXPECT_EQ(Out[0].m_Pos[0], 0.0f);
}

// QuantiseS16 and DequantiseS16 must agree bit for bit with the paired-single store and load,
// because the builder and the skinning loop share the data. The values include exact halves such
// as 0.5 / 16,384, which test the rounding of ties, and numbers beyond the 16-bit range,
// infinities and NaN.
TEST_F(SkinVerts, ConversionsAreTheLayersQuantisedLoadsAndStores) {
  const float Values[] = {0.0f, 1.0f, -1.0f, 2.5f, -2.5f, 1.99999f, -2.0f, 0.5f / 16384, 1.5f / 16384, 2.5f / 16384,
                          -0.5f / 16384, 123.456f, -40000.0f, 40000.0f, NAN, INFINITY, -INFINITY};
  for (int32_t Scale : {14, 8, 0}) {
    // Sets the same scale and type for loading and storing in the register that the calls below
    // name as 6. It has to be repeated for each scale, since the conversion reads its scale from
    // there.
    GQRSetup6(Scale, OS_GQR_S16, Scale, OS_GQR_S16);
    for (float v : Values) {
      int16_t Layer;
      HostPSQStore(&Layer, v, 6);
      EXPECT_EQ(QuantiseS16(v, Scale), Layer) << v << " at " << Scale;
      EXPECT_EQ(DequantiseS16(Layer, Scale), HostPSQLoad(&Layer, 6));
    }
  }
}

TEST_F(SkinVerts, OtherThreadsDoNotSkin) {
  SynthMesh m;
  m.Add({1, 2, 3}, {{0, 1.0f}});
  BuiltSkin s;
  Build(m, s);
  ASSERT_TRUE(s.m_bBuilt);
  const float Stack[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 5, 5};
  // The thread is joined before the buffer is read, so the zero below means that the call did
  // nothing and not that it had yet to run. The same call from the test's own thread then gives 1
  // + 5 = 6.
  std::thread([&] { s->SkinVerts(s.m_Out.m_pVB, Stack, 1); }).join();
  EXPECT_EQ(s.m_Out.m_pVB[0].m_Pos[0], 0.0f);
  s->SkinVerts(s.m_Out.m_pVB, Stack, 1);
  EXPECT_NEAR(s.m_Out.m_pVB[0].m_Pos[0], 6.0f, 1e-3f);
}

// --- Drawing ------------------------------------------------------------------------

TEST_F(SkinVertsDrawing, AMeshIsSkinnedOnceAFrameHoweverManyPassesDrawIt) {
  ASSERT_TRUE(Load(ModelDesc::Skeleton("sk", 4)));
  ASSERT_TRUE(Load(SkinnedModel("s", WeightChunk({{{0, 1.0f}}, {{0, 0.5f}, {1, 0.5f}}, {{2, 1.0f}}}))));
  tWIIModel* p = Model("s");
  tMesh* m = MeshOf("s");
  ASSERT_NE(m->GetSkinData(), nullptr);
  ASSERT_NE(m->m_pSkinVB, nullptr);
  // Two material passes make the mesh draw twice in one frame, so one flush against two draws
  // shows that the second pass reuses the skinned vertices.
  TestMaterial_SetPasses(*static_cast<tWIIMaterial*>(m->GetMaterial()), {tTEV(), tTEV()});
  Pose(p, 4);
  FlushCounter Skins(m->m_pSkinVB);
  m_GX.Recording().Clear();
  Frame(p);
  EXPECT_EQ(Skins.Count(), 1);
  ASSERT_EQ(m_GX.Recording().draws.size(), 2u);
  // Skinned vertices are in world space: the draw uses the camera's view.
  const HostGXRecordedDraw& d = m_GX.Recording().draws[0];
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(d.posMtx[r][c], m_Camera.MSCamera.ViewMatrix.m[r][c]);
  // Drawn from the output buffer: vertex 2 follows bone 2 (plot matrix 2
  // moves it by bone 2's stack translation less its bind place).
  ASSERT_EQ(d.vertices.size(), 3u);
  // Vertices 0 and 2 have one bone each, so list 0 belongs to bone 0 and list 1 to bone 2. The
  // start of list 1 is therefore the output of vertex 2.
  const tSKOVertex& o = m->m_pSkinVB[m->GetSkinData()->GetSK1List(1)->OutputBase / 20];
  EXPECT_FLOAT_EQ(d.vertices[2].pos[0], o.m_Pos[0]);
  EXPECT_FLOAT_EQ(d.vertices[2].pos[1], o.m_Pos[1]);
  EXPECT_NEAR(o.m_Pos[1], 200.0f, 1e-3f);
  // Every drawn index lies inside the arrays the format list declares.
  m->BuildFormatDL();
  const uint8_t* f = m->GetFormatDL().start;
  int32_t Arrays = 0;
  for (uint32_t i = 0; i + 18 <= m->GetFormatDL().length; ++i)
    if (f[i] == GD_CMD_ARRAY && f[i + 1] == GX_VA_POS) {
      // The count is stored as four bytes, highest first, from byte 14 of the command. The loop
      // stops 18 bytes before the end so that these reads stay inside the list.
      const uint32_t Count = (uint32_t(f[i + 14]) << 24) | (uint32_t(f[i + 15]) << 16) | (uint32_t(f[i + 16]) << 8) | f[i + 17];
      EXPECT_EQ(Count, static_cast<uint32_t>(m->GetSkinData()->GetNumVertices()));
      ++Arrays;
    }
  EXPECT_EQ(Arrays, 1);
  // The next frame skins again.
  Frame(p);
  // Frame() leaves the presented-frame counter alone, so with re-skinning on, a new processing of
  // the model is enough to skin it again. The next test covers re-skinning switched off, where the
  // counter decides.
  EXPECT_EQ(Skins.Count(), 2);
}

// The game's frame: a shadow pass (re-skinning on) may process a model, then
// the menus' draw processes it again with re-skinning off.  Vertex 2 (all on
// bone 2) is drawn where that frame's first processing put the bone, and a
// model that only the re-skinning-off pass processes (no shadow pass reached
// it) still follows its bone from one frame to the next.
TEST_F(SkinVertsDrawing, WithReskinningOffTheFirstProcessingOfAFrameStillSkins) {
  ASSERT_TRUE(Load(ModelDesc::Skeleton("sk", 4)));
  ASSERT_TRUE(Load(SkinnedModel("w", WeightChunk({{{0, 1.0f}}, {{0, 0.5f}, {1, 0.5f}}, {{2, 1.0f}}}))));
  tWIIModel* p = Model("w");
  tMesh* m = MeshOf("w");
  ASSERT_NE(m->m_pSkinVB, nullptr);
  // Declared before the counter and the switch are touched. Its destructor restores them on any
  // exit from the test, so a failed assertion cannot leave re-skinning off for later tests.
  const tFrameRestore Restore;
  FlushCounter Skins(m->m_pSkinVB);
  // Bone 2 at height Y; vertex 2's drawn height (the recording's last draw).
  auto Bone2At = [&](float Y) { QFMatrix_CreateIT(&p->GetMatrixStack()[2], 1.0f, Y, 1.0f); };
  auto DrawnY = [&]() {
    const std::vector<HostGXRecordedDraw>& Draws = m_GX.Recording().draws;
    // A missing draw gives −1, which matches none of the expected heights, so the step fails
    // instead of reading an empty recording.
    return Draws.empty() || Draws.back().vertices.size() < 3 ? -1.0f : Draws.back().vertices[2].pos[1];
  };
  Pose(p, 4);
  struct tStep {
    bool m_bNewFrame, m_bReskin;
    float m_BoneY, m_WantY;
    int32_t m_WantSkins;
  };
  // Each step: a frame ends before it (or not), the bone moves, one pass.
  const tStep Steps[] = {
      {false, true, 200.0f, 200.0f, 1},   // the shadow pass skins
      {false, false, 260.0f, 200.0f, 1},  // the menus' pass of that frame reuses it
      {true, false, 300.0f, 300.0f, 2},   // next frame, the menus' pass alone: skinned again
      {false, false, 340.0f, 300.0f, 2},  // a second pass with re-skinning off: not again
      {true, false, 400.0f, 400.0f, 3},
      {true, true, 500.0f, 500.0f, 4},
  };
  for (const tStep& Step : Steps) {
    // The counter moves before the pass because the model compares it with the frame it was last
    // skinned in. With re-skinning off, an unchanged counter means that the old vertices are
    // reused: in the second step the bone is at 260 but the vertex is still drawn at 200.
    if (Step.m_bNewFrame) ++tQFScreen::m_FrameCount;
    Bone2At(Step.m_BoneY);
    tQFModel::EnableReskinning(Step.m_bReskin);
    m_GX.Recording().Clear();
    Frame(p);
    EXPECT_EQ(Skins.Count(), Step.m_WantSkins) << "bone at " << Step.m_BoneY;
    EXPECT_NEAR(DrawnY(), Step.m_WantY, 1e-2f) << "bone at " << Step.m_BoneY;
  }
}

TEST_F(SkinVertsDrawing, ASingleBoneMeshIsSkinnedOnceAndDrawnWithItsBone) {
  ASSERT_TRUE(Load(ModelDesc::Skeleton("sk", 4)));
  ASSERT_TRUE(Load(SkinnedModel("h", WeightChunk({{{3, 1.0f}}, {{3, 1.0f}}, {{3, 1.0f}}}))));
  tWIIModel* p = Model("h");
  tMesh* m = MeshOf("h");
  ASSERT_EQ(m->GetSkinData()->GetSingleBone(), 3);
  Pose(p, 4);
  FlushCounter Skins(m->m_pSkinVB);
  m_GX.Recording().Clear();
  // The bone's movement goes into the draw matrix rather than into the vertices, so the buffer
  // does not depend on the pose. Three frames therefore give three draws but a single flush.
  for (int32_t i = 0; i < 3; ++i) Frame(p);
  EXPECT_EQ(Skins.Count(), 1);
  ASSERT_EQ(m_GX.Recording().draws.size(), 3u);
  msmatrix Want;
  // The matrix for the draw is the view times bone 3's matrix. Vertices already moved to world
  // space would be moved by the bone a second time here, which is why the buffer has to hold them
  // in the bone's own space.
  QFMatrix_Multiply(&Want, &m_Camera.MSCamera.ViewMatrix, &p->GetMatrixStack()[3]);
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 4; ++c) EXPECT_NEAR(m_GX.Recording().draws[2].posMtx[r][c], Want.m[r][c], 1e-4f);
  // The buffer holds the vertices in bone 3's space.
  const msmatrix* pInv = p->GetLOD(0)->GetSkel()->GetInvBone(3);
  // The point is the source position of vertex 1. All three vertices share one list that starts at
  // output 0, so vertex 1 is output 1 of the buffer.
  qfvector Local, One(1, 0, 0);
  QFVector_TransformCoord(&Local, &One, pInv);
  EXPECT_NEAR(m->m_pSkinVB[1].m_Pos[0], Local.X, 1e-3f);
  EXPECT_NEAR(m->m_pSkinVB[1].m_Pos[1], Local.Y, 1e-3f);
}

TEST_F(SkinVertsDrawing, MeshesThatCannotBeSkinnedAreNeverDrawn) {
  ASSERT_TRUE(Load(ModelDesc::Skeleton("sk", 30)));
  struct tCase {
    const char* m_pName;
    std::string m_Weights;
    int32_t m_WeightID;
    const char* m_pText;
  };
  // The skeleton has 30 bones. The first case names bone 40, the second has two weight records for
  // three vertices, and in the third the mesh asks for weight chunk 2 while the package holds
  // chunk 1.
  const tCase Cases[] = {
      {"bone40", WeightChunk({{{0, 1.0f}}, {{40, 1.0f}}, {{1, 1.0f}}}), 1, "iBone0 is out of range of the skeleton (40 / 30)"},
      {"short", WeightChunk({{{0, 1.0f}}, {{1, 1.0f}}}), 1, "iPos out of range (2)"},
      {"noweights", WeightChunk({{{0, 1.0f}}, {{1, 1.0f}}, {{1, 1.0f}}}), 2, "Mesh is missing skinning info!"},
  };
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_pName);
    m_Asserts.Clear();
    ASSERT_TRUE(Load(SkinnedModel(c.m_pName, c.m_Weights, c.m_WeightID)));
    EXPECT_TRUE(Asserted(c.m_pText)) << m_Asserts.Describe();
    tWIIModel* p = Model(c.m_pName);
    tMesh* m = MeshOf(c.m_pName);
    // The model keeps its skin flag although its mesh has no skin data. The drawing code therefore
    // cannot go by the flag alone and must leave out a mesh whose data is null, in each of the
    // modes tried below.
    ASSERT_TRUE(p->FlagIsSet(tWIIModel::SKIN));
    EXPECT_EQ(m->GetSkinData(), nullptr);
    EXPECT_EQ(m->m_pSkinVB, nullptr);
    EXPECT_EQ(DrawsInEveryMode(p, m), 0u);
  }
}

// The sample arm, posed by its wave at the frame that 30 presented frames
// reach (NextFrame at the display's 60 a second), draws each vertex where
// the weighted bones put it: sum of w × (pose matrix × inverse bind × p),
// computed here in double precision from the source positions of
// Data/Disc/Samples/models.mdl (within the inputs' 16-bit rounding).
// The sample disc's frog walking as the menus draw it: only the menus' pass
// (re-skinning off) processes it, one frame after another, and each frame's
// draw shows the frame's pose of its walk.
TEST_F(SkinVertsDrawing, TheSampleFrogsWalkIsDrawnFrameByFrameWithReskinningOff) {
  QFAnim_Initialise();
  // The package also holds the frog's state graph.
  QFAnimBlender_Initialise();
  std::vector<std::unique_ptr<tQFAssetBlock>> Blocks;
  tQFAssetGroup* pCaller = tQFAssetPool::GetCurrentGroup();
  tQFAssetPool::CreateGroup("//mascot", true);
  // A fatal assertion inside the helper returns only from the helper. This wrapper stops the test
  // as well, so the lookups below do not run on packages that failed to load.
  ASSERT_NO_FATAL_FAILURE(LoadDiscPackages(
      {"home/mascot/mascot_textures.ast", "home/mascot/mascot_models.ast", "home/mascot/mascot_anims.ast"}, Blocks));
  tQFAssetPool::SetGroup(pCaller);
  tWIIModel* p = Model("//mascot/mascot");
  ASSERT_NE(p, nullptr);
  tQFAnimTree* pTree = tQFAnimTree::Find("//mascot/mascot_anims");
  ASSERT_NE(pTree, nullptr);
  tQFAnimGroup* pMoves = pTree->Get("moves", false);
  ASSERT_TRUE(pMoves && pMoves->NumAnims() > 1);
  const tQFAnim* pWalk = pMoves->GetAnim(1);
  // PoseAt builds a pose for the animation's nodes and writes it to the model's matrix stack, so
  // the stack must have at least that many entries.
  ASSERT_LE(pWalk->NumNodes(), p->GetMatrixStackSize());
  const tFrameRestore Restore;
  tQFModel::EnableReskinning(false);
  // Frame f of the walk, in front of the camera, drawn as the menus draw it
  // in the next presented frame: every drawn vertex position.
  auto Drawn = [&](float AnimFrame) {
    // Pose first, then advance the counter, then draw. With re-skinning off, a draw without a new
    // counter value would show the vertices of the previous call whatever the pose.
    PoseAt(p, pWalk, AnimFrame, 1000.0f);
    ++tQFScreen::m_FrameCount;
    m_GX.Recording().Clear();
    Frame(p);
    std::vector<float> Positions;
    for (const HostGXRecordedDraw& d : m_GX.Recording().draws)
      for (const auto& v : d.vertices) Positions.insert(Positions.end(), {v.pos[0], v.pos[1], v.pos[2]});
    return Positions;
  };
  // The first two calls draw the same pose in two presented frames and must match exactly. That
  // leaves the pose a quarter of the way through the walk as the one cause of a difference in the
  // third.
  const std::vector<float> First = Drawn(0.0f), Again = Drawn(0.0f), Later = Drawn(pWalk->NumFrames() / 4.0f);
  ASSERT_FALSE(First.empty()) << "the frog is not drawn";
  EXPECT_EQ(First, Again) << "the same pose draws the same vertices";
  ASSERT_EQ(Later.size(), First.size());
  float Moved = 0.0f;
  for (size_t i = 0; i < First.size(); ++i) Moved = std::max(Moved, std::fabs(Later[i] - First[i]));
  EXPECT_GT(Moved, 1.0f) << "a later frame of the walk draws the frog in its first pose";
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  // Drops the reference taken by Find before the blocks are released and the group is deleted.
  pTree->DecRef();
  for (auto& rBlock : Blocks) rBlock->Release();
  tQFAssetPool::DeleteGroup("//mascot", false);
}

TEST_F(SkinVertsDrawing, TheSampleArmDrawsWhereItsWaveAndWeightsPutIt) {
  QFAnim_Initialise();
  std::vector<std::unique_ptr<tQFAssetBlock>> Blocks;
  ASSERT_NO_FATAL_FAILURE(LoadDiscPackages({"Samples/models.ast", "Samples/skin_anims.ast"}, Blocks));
  tWIIModel* p = Model("Samples/arm");
  ASSERT_NE(p, nullptr);
  tQFAnimTree* pTree = tQFAnimTree::Find("arm_anims");
  ASSERT_NE(pTree, nullptr);
  tQFAnimGroup* pGroup = pTree->Get("wave", false);
  ASSERT_TRUE(pGroup && pGroup->NumAnims() == 1);
  const tQFAnim* pAnim = pGroup->GetAnim(0);
  ASSERT_EQ(pAnim->NumNodes(), p->GetMatrixStackSize());
  float AnimFrame = 0.0f;
  uint32_t State = 1 | 4;
  // Each step advances by the clip's own rate divided by 60, so 30 steps cover half a second. At
  // 30 frames a second, for example, a step is half a frame and the result is frame 15.
  for (int32_t i = 0; i < 30; ++i) AnimFrame = pAnim->NextFrame(AnimFrame, pAnim->Fps() / 60.0f, &State);
  PoseAt(p, pAnim, AnimFrame, 200.0f);
  pTree->DecRef();

  m_GX.Recording().Clear();
  Frame(p);
  ASSERT_EQ(m_GX.Recording().draws.size(), 1u);
  const HostGXRecordedDraw& d = m_GX.Recording().draws[0];
  // The ribbon's eight vertices, drawn as one strip in their order.
  const double Source[8][3] = {{-0.1, 0, 0}, {0.1, 0, 0}, {-0.1, 0, 1}, {0.1, 0, 1},
                               {-0.1, 0, 2}, {0.1, 0, 2}, {-0.1, 0, 2.5}, {0.1, 0, 2.5}};
  ASSERT_EQ(d.vertices.size(), 8u);
  // The weights come from the model's weight chunk and not from the built skin, so the expected
  // positions do not depend on the builder's sorting or rounding.
  auto* pWeights = static_cast<tQFModel::tWeight*>(p->FindChunk(1, tQFModel::tWeight::TypeID, false));
  ASSERT_NE(pWeights, nullptr);
  const tQFSkeleton* pSkel = p->GetLOD(0)->GetSkel();
  ASSERT_NE(pSkel, nullptr);
  for (int32_t v = 0; v < 8; ++v) {
    SCOPED_TRACE(v);
    const tQFModel::tQFVertexWeight* w = pWeights->GetVertWeight(v);
    ASSERT_NE(w, nullptr);
    double Want[3] = {0, 0, 0};
    // For each bone the source point is first taken into the bone's space by the inverse bind
    // matrix and then placed by the posed matrix; the weighted results are summed. Both matrices
    // keep their translation in column 3.
    for (int32_t k = 0; k < w->m_NumBones; ++k) {
      const int32_t b = w->m_BoneIndex[k];
      const msmatrix& M = p->GetMatrixStack()[b];
      const msmatrix& I = *pSkel->GetInvBone(b);
      double Local[3];
      for (int32_t r = 0; r < 3; ++r)
        Local[r] = I.m[r][0] * Source[v][0] + I.m[r][1] * Source[v][1] + I.m[r][2] * Source[v][2] + I.m[r][3];
      for (int32_t r = 0; r < 3; ++r)
        Want[r] += w->m_Weight[k] * (M.m[r][0] * Local[0] + M.m[r][1] * Local[1] + M.m[r][2] * Local[2] + M.m[r][3]);
    }
    // The tolerance grows with the coordinate to allow for the 16-bit inputs and float arithmetic:
    // near the height of 200 it is about 0.2, near zero about 0.001.
    for (int32_t r = 0; r < 3; ++r) EXPECT_NEAR(d.vertices[size_t(v)].pos[r], Want[r], 1e-3 * (1.0 + std::fabs(Want[r])));
  }
  // The wave has moved the hand away from the bind pose.
  EXPECT_GT(std::fabs(d.vertices[7].pos[0]), 0.2f);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  for (auto& rBlock : Blocks) rBlock->Release();
}
