// Overlay files: the version rule, both vertex forms, the links, the blend
// modes, the viewport fit and broken files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Overlay/Overlay.h"
#include "Support/AssertRecorder.h"
#include "Support/FileLayerFixture.h"
#include "TestPaths.h"

namespace {
// An overlay file written field by field, little-endian.
class OverlayBytes {
 public:
  OverlayBytes& U32(uint32_t v) {
    // The lowest byte goes first: 3010, which is 0xBC2, is written as C2 0B 00 00.
    for (int32_t i = 0; i < 4; ++i) m_Bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  OverlayBytes& S32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  OverlayBytes& F32(float f) {
    uint32_t v;
    // Copies the bits of the float as they are; a cast would convert the number instead.
    std::memcpy(&v, &f, 4);
    return U32(v);
  }
  OverlayBytes& U16(uint16_t v) {
    m_Bytes.push_back(static_cast<uint8_t>(v));
    m_Bytes.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
  }
  // A name fills exactly 32 bytes. "not_loaded_picture" has 18 characters and gets 14 zeros after
  // it; unterminated, it is filled up with 'x' and holds no zero at all.
  OverlayBytes& Name(const std::string& s, bool bTerminated = true) {
    std::string Padded = s;
    Padded.resize(32, bTerminated ? '\0' : 'x');
    m_Bytes.insert(m_Bytes.end(), Padded.begin(), Padded.end());
    return *this;
  }
  OverlayBytes& Bytes(uint32_t Count, uint8_t v = 0) {
    m_Bytes.insert(m_Bytes.end(), Count, v);
    return *this;
  }
  std::vector<uint8_t> m_Bytes;
};

// The defaults describe a file that loads without a report; a test changes just the field it is
// about.
struct Shape {
  int32_t Version = 3010;
  uint32_t Frames = 2;
  uint32_t Nodes = 3;
  int32_t ParentOfNode1 = 0;  // node 1's parent (0: node 0)
  uint32_t VertexWord = 0;    // version 3000: node 0's position word
  uint16_t Blend = 0x10;
  bool bTerminatedName = true;
  uint32_t MaterialCount = 1;
};

// Three nodes: a list, a string and a geometry node of one face data;
// one material of one texture instance; one texture; two groups.
std::vector<uint8_t> MakeFile(const Shape& s) {
  OverlayBytes b;
  // The version sits at offset 0 and the frame count at offset 4, which the broken-file test
  // relies on when it overwrites the count.
  b.S32(s.Version).U32(s.Frames).F32(30.0f);
  b.U32(s.MaterialCount);
  if (s.MaterialCount == 1) {
    b.Name("fade_mat").U32(s.Frames).Bytes(4 * s.Frames, 0xFF).U32(1);
    b.S32(0).U16(0).U16(s.Blend).Bytes(s.Frames, 0x80);
  }
  b.U32(1).Name("not_loaded_picture", s.bTerminatedName);
  b.U32(2).U32(1);
  // Links are written as indexes, with -1 for none; the loader turns them into pointers. The 2 in
  // this group is its current node, and the second group names group 0 as its parent.
  b.S32(1).U32(0).F32(0).F32(10).F32(0).F32(1).S32(0).S32(-1).S32(2).S32(-1).S32(1).S32(-1).S32(1);
  b.S32(2).U32(0).F32(0).F32(0).F32(0).F32(0).S32(-1).S32(-1).S32(-1).S32(0).S32(-1).S32(0).S32(-1);
  b.U32(s.Nodes);
  for (uint32_t n = 0; n < s.Nodes; ++n) {
    b.Name("node" + std::to_string(n));
    for (uint32_t f = 0; f < s.Frames; ++f) {
      // Version 3000 packs a position into one 32-bit word, while the later versions write X, Y
      // and alpha as 16-bit values.
      if (s.Version == 3000)
        b.U32(n == 0 ? s.VertexWord : 0);
      else
        b.U16(32).U16(32).U16(127);
    }
    for (uint32_t f = 0; f < s.Frames; ++f) b.U16(0).U16(0).U16(10).U16(10);
    b.U32(0).U16(0).U16(uint16_t(s.Frames - 1));
    // Only node 1 takes its parent from the shape; the others have none.
    const int32_t Parent = n == 1 ? s.ParentOfNode1 : -1;
    b.S32(Parent).S32(-1).S32(n == 0 ? 1 : -1).S32(0).S32(-1).S32(-1).S32(-1).S32(-1);
    b.Name("").Name("").U16(0).U16(0).S32(-1).U32(1).U32(0).U32(0);  // clip, one material, its 8 bytes
    const uint32_t Type = n == 0 ? 0 : n == 1 ? 1 : 2;
    b.U32(Type);
    if (Type == 0) {
      // The closing 2 is the index of the node that the list highlights.
      b.U16(0).U16(0).U16(0).U16(0).S32(2);
    } else if (Type == 1) {
      b.Name("fade_text").U16(0).U16(0);
    } else {
      b.U32(1).U16(4).U16(2);
      for (int32_t v = 0; v < 4; ++v) {
        if (s.Version == 3000)
          b.U32(0);
        else
          b.U16(0).U16(0).U16(0);
      }
      // Two triangles, 0-1-2 and 0-2-3, over the four vertices, each followed by a zero word.
      b.U16(0).U16(1).U16(2).U16(0).U16(0).U16(2).U16(3).U16(0);
      b.U32(1).U16(4).U16(2).Bytes(16).Bytes(16);
      // Every frame points at face data 0 and mapping 0, so the frames share the single copy of
      // each.
      for (uint32_t f = 0; f < s.Frames; ++f) b.S32(0).U32(1).S32(0);
    }
  }
  b.Bytes(32);
  // The draw order has one entry per node and frame: 2 frames of 3 nodes make the 6 entries that
  // the link test counts.
  for (uint32_t f = 0; f < s.Frames; ++f)
    for (uint32_t n = 0; n < s.Nodes; ++n) b.U16(uint16_t(n));
  b.U32(1).U32(2).Bytes(40);
  // The font comes last in the file, so cutting bytes off the end damages this record first.
  b.U32(1).Name("font").F32(12.0f);
  return b.m_Bytes;
}

// The name given here is the one that the broken-file test expects in the reports.
tOverlay* Load(const std::vector<uint8_t>& Bytes) {
  return tOverlay::LoadFromMemory(Bytes.data(), uint32_t(Bytes.size()), "test.dat");
}
}  // namespace

class OverlayFile : public FileLayerTest {};

TEST_F(OverlayFile, ACurrentFileLinksEverythingItNames) {
  tOverlay* p = Load(MakeFile(Shape{}));
  ASSERT_NE(p, nullptr) << m_Asserts.Describe();
  EXPECT_EQ(m_Asserts.Count(), 0);
  EXPECT_EQ(p->m_NumFrames, 2u);
  EXPECT_FLOAT_EQ(p->m_fFps, 30.0f);
  ASSERT_EQ(p->m_NumNodes, 3u);
  tOverlay::tNode& n0 = p->m_pNodes[0];
  EXPECT_EQ(n0.m_pChild, &p->m_pNodes[1]);
  EXPECT_EQ(p->m_pNodes[1].m_pParent, &n0);
  EXPECT_EQ(n0.m_pParent, nullptr) << "-1 is no link";
  EXPECT_EQ(n0.m_pGroup, &p->m_pGroups[0]);
  EXPECT_EQ(n0.m_pOverlay, p);
  ASSERT_NE(n0.m_pList, nullptr);
  EXPECT_EQ(n0.m_pList->m_pHighlight, &p->m_pNodes[2]);
  ASSERT_NE(p->m_pNodes[1].m_pString, nullptr);
  EXPECT_STREQ(p->m_pNodes[1].m_pString->m_ID, "fade_text");
  EXPECT_EQ(p->m_pNodes[2].m_pFrames.size(), 2u);
  EXPECT_EQ(p->m_pNodes[2].m_pFrames[1].m_pFaceData, &p->m_pNodes[2].m_pUniqueFaceData[0]);
  EXPECT_EQ(p->m_pNodes[2].m_pFrames[1].m_MappingData.m_pMaps[0], &p->m_pNodes[2].m_pUniqueMappingData[0]);
  EXPECT_EQ(p->m_pGroups[0].m_pCurrentNode, &p->m_pNodes[2]);
  EXPECT_EQ(p->m_pGroups[0].m_pNext, &p->m_pGroups[1]);
  EXPECT_EQ(p->m_pGroups[1].m_pParent, &p->m_pGroups[0]);
  EXPECT_EQ(p->m_pDrawOrder.size(), 6u);
  EXPECT_EQ(p->m_pMaterials[0].m_pTextures[0].m_pTexture, &p->m_pTextures[0]);
  EXPECT_EQ(p->m_pTextures[0].m_pBitmap, nullptr) << "a picture that is not loaded stays null";
  EXPECT_EQ(p->m_pFonts[0].m_fSize, 12.0f);
  EXPECT_FLOAT_EQ(p->m_pNodes[1].m_fDesiredFrame, -1.0f);
  tOverlay::Release(p);
}

TEST_F(OverlayFile, VerticesInBothForms) {
  Shape Packed;
  Packed.Version = 3000;
  // X takes the low 12 bits, Y the next 12 and alpha the top 8. A packed step of 1 becomes 32 in
  // the loaded position, so this file gives the same 32, 32, 127 as the wide form.
  Packed.VertexWord = 1u | (1u << 12) | (127u << 24);
  tOverlay* p = Load(MakeFile(Packed));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->m_pNodes[0].m_pPos[0].X, 32);
  EXPECT_EQ(p->m_pNodes[0].m_pPos[0].Y, 32);
  EXPECT_EQ(p->m_pNodes[0].m_pPos[0].Alpha, 127);
  tOverlay::Release(p);
  // The packed parts are signed: 4095 is -1 in 12 bits and becomes -32, 4094 is -2 and becomes
  // -64, and the byte 0x80 is -128.
  Packed.VertexWord = 4095u | (4094u << 12) | (0x80u << 24);
  p = Load(MakeFile(Packed));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->m_pNodes[0].m_pPos[0].X, -32);
  EXPECT_EQ(p->m_pNodes[0].m_pPos[0].Y, -64);
  EXPECT_EQ(p->m_pNodes[0].m_pPos[0].Alpha, -128);
  tOverlay::Release(p);
  Shape Wide;
  // The wide form already applies to 3001. Reading the second position also shows that the first
  // was consumed at its full size.
  Wide.Version = 3001;
  p = Load(MakeFile(Wide));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->m_pNodes[0].m_pPos[1].X, 32);
  EXPECT_EQ(p->m_pNodes[0].m_pPos[1].Y, 32);
  EXPECT_EQ(p->m_pNodes[0].m_pPos[1].Alpha, 127);
  tOverlay::Release(p);
}

TEST_F(OverlayFile, TheVersionDecidesAndIsReported) {
  const struct {
    int32_t Version;
    bool bLoads;
    const char* pReport;
  } Cases[] = {{2999, false, "Overlay file version is OBSOLETE, won't load."},
               {3005, true, "Overlay file version is OLDER than code version, should load ok though."},
               {3010, true, nullptr},
               {3011, false, "Overlay file version is NEWER than code version, won't load."}};
  // Versions 3000 to 3010 load, and those below 3010 do so with a report. Each case has a recorder
  // of its own, so reports do not add up from one version to the next.
  for (const auto& c : Cases) {
    AssertRecorder Asserts;
    Shape s;
    s.Version = c.Version;
    tOverlay* p = Load(MakeFile(s));
    EXPECT_EQ(p != nullptr, c.bLoads) << c.Version;
    if (p) {
      EXPECT_EQ(p->m_nVersion, c.Version);
    }
    if (kAssertsOn && c.pReport) {
      EXPECT_TRUE(Asserts.Contains(c.pReport)) << c.Version;
    }
    EXPECT_EQ(Asserts.Count(), kAssertsOn && c.pReport ? 1 : 0) << c.Version;
    tOverlay::Release(p);
  }
}

TEST_F(OverlayFile, BlendModesBecomeAddOrBlend) {
  const struct {
    uint16_t In, Out;
  } Cases[] = {{0x10, 4}, {0x04, 4}, {0x14, 4}, {0x01, 3}, {0x00, 3}, {0x08, 3}};
  // In these cases a value with bit 0x04 or 0x10 set becomes 4, and one with neither becomes 3.
  for (const auto& c : Cases) {
    Shape s;
    s.Blend = c.In;
    tOverlay* p = Load(MakeFile(s));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_pMaterials[0].m_pTextures[0].m_BlendMode, c.Out) << c.In;
    tOverlay::Release(p);
  }
}

TEST_F(OverlayFile, BrokenFilesGiveNullAndAReport) {
  std::vector<std::pair<const char*, std::vector<uint8_t>>> Cases;
  {
    std::vector<uint8_t> b = MakeFile(Shape{});
    // The font record is 36 bytes long, a 32-byte name and a float, so 26 of them remain.
    b.resize(b.size() - 10);
    Cases.push_back({"font", b});
  }
  {
    std::vector<uint8_t> b = MakeFile(Shape{});
    // The fields up to the material count take 16 bytes, so the file ends 4 bytes into the
    // material's name.
    b.resize(20);
    Cases.push_back({"material", b});
  }
  {
    Shape s;
    // The file has nodes 0 to 2, so 7 points at no node.
    s.ParentOfNode1 = 7;
    Cases.push_back({"link", MakeFile(s)});
  }
  {
    // Frames × nodes far past the file: refused before anything is claimed.
    std::vector<uint8_t> b = MakeFile(Shape{});
    const uint32_t Huge = 0x7FFFFFFFu;
    std::memcpy(b.data() + 4, &Huge, 4);
    Cases.push_back({"", b});
  }
  {
    Shape s;
    s.bTerminatedName = false;
    Cases.push_back({"texture name", MakeFile(s)});
  }
  // Two bytes are only half of the version field.
  Cases.push_back({"version", std::vector<uint8_t>{0xBA, 0x0B}});
  for (const auto& c : Cases) {
    AssertRecorder Asserts;
    EXPECT_EQ(Load(c.second), nullptr) << c.first;
    if (kAssertsOn) {
      // The case with an empty name does not pin down which part is reported; the count below
      // still demands exactly one report from it.
      EXPECT_TRUE(Asserts.Contains(std::string("Overlay file test.dat is broken (") + c.first, true) || !*c.first)
          << c.first << ": " << Asserts.Describe();
      EXPECT_EQ(Asserts.CountContaining("is broken"), 1) << c.first;
    }
  }
}

TEST_F(OverlayFile, TheFuzzSeedsLoadInEveryVersion) {
  for (int32_t Version : {3000, 3001, 3010}) {
    std::ifstream In(std::string(ORBIAN_TEST_SOURCE_DIR) + "/Tests/Fuzz/corpus/fuzz_overlay/overlay_" +
                         std::to_string(Version) + ".dat",
                     std::ios::binary);
    // The extra parentheses keep this from being read as the declaration of a function. If the
    // seed cannot be opened, the vector is empty and the load check below fails.
    const std::vector<uint8_t> Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    tOverlay* p = Load(Bytes);
    ASSERT_NE(p, nullptr) << Version;
    EXPECT_EQ(p->m_NumFrames, 4u);
    EXPECT_EQ(p->m_pNodes[0].m_pUniqueFaceData[0].m_NumFaces, 2u);
    EXPECT_EQ(p->m_pNodes[1].m_pPos[3].Alpha, 96) << Version;
    tOverlay::Release(p);
  }
}

TEST_F(OverlayFile, AMissingFileGivesNullQuietly) {
  EXPECT_EQ(tOverlay::Load("GUI/Overlays/transition_fade.dat"), nullptr);
  EXPECT_EQ(m_Asserts.Count(), 0);
}

class OverlayViewport : public FileLayerTest {};

TEST_F(OverlayViewport, FitModesPlaceTheMovieOnTheScreen) {
  tOverlay Overlay;
  // A new overlay fills the 4:3 screen with its 16:9 movie.
  EXPECT_NEAR(Overlay.GetRenderBox().TopLeft.X, -106.67f, 0.01f);
  // At a height of 480 the movie is 853.33 wide; the 213.33 beyond the 640 of the screen is split
  // evenly, 106.67 on each side.
  EXPECT_NEAR(Overlay.GetRenderBox().BotRight.X, 746.67f, 0.01f);
  EXPECT_FLOAT_EQ(Overlay.GetRenderBox().TopLeft.Y, 0.0f);
  EXPECT_FLOAT_EQ(Overlay.GetRenderBox().BotRight.Y, 480.0f);
  const struct {
    uint32_t Mode;
    float RW, RH, L, T, R, B;
  } Cases[] = {
      {0x40, 640, 480, 0, 60, 640, 420},          // letterboxed inside
      {0xC0, 640, 480, 0, 0, 640, 480},           // both: the render size
      {0x00, 640, 480, -320, -120, 960, 600},     // neither: the movie size, centred
      {0x40 | 0x01, 320, 480, 160, 150, 480, 330},  // left-aligned in a narrow render
      {0x40 | 0x02, 320, 480, 160, 150, 480, 330},  // right-aligned: the width fills it anyway
      {0x80 | 0x08, 640, 240, 0, 120, 640, 480},  // fill a wide render from its top
      {0x80 | 0x10, 640, 240, 0, 0, 640, 360},    // fill it from its bottom
  };
  for (const auto& c : Cases) {
    // 0x40 scales the 1280 by 720 movie by the smaller ratio, to fit inside the render size, and
    // 0x80 by the larger one, to cover it. In the first case the ratios are 0.5 and 0.667, so the
    // movie becomes 640 by 360 and is centred from 60 to 420. A render of 640 by 240 lies from 120
    // to 360 on the screen, so covering it from its top gives 120 to 480, and from its bottom 0 to
    // 360.
    Overlay.SetViewport(1280, 720, c.RW, c.RH, c.Mode);
    const tQF2DBox& b = Overlay.GetRenderBox();
    EXPECT_NEAR(b.TopLeft.X, c.L, 0.01f) << c.Mode;
    EXPECT_NEAR(b.TopLeft.Y, c.T, 0.01f) << c.Mode;
    EXPECT_NEAR(b.BotRight.X, c.R, 0.01f) << c.Mode;
    EXPECT_NEAR(b.BotRight.Y, c.B, 0.01f) << c.Mode;
  }
}
