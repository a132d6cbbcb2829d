// Display lists: the console's primitive bytes, padding, overflow, replay of
// indexed meshes (patched in place as skinning does) and bad input.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/ByteOrder.h"
#include "Platform/GD.h"
#include "Support/GXTestSupport.h"

namespace {

struct ListBuffer {
  alignas(32) uint8_t bytes[512];
  GDLObj dl;
  explicit ListBuffer(uint32_t length = sizeof(bytes)) {
    std::memset(bytes, 0xCD, sizeof bytes);
    GDInitGDLObj(&dl, bytes, length);
    GDSetCurrent(&dl);
  }
  ~ListBuffer() { GDSetCurrent(nullptr); }
  uint32_t Used() const { return GDGetGDLObjOffset(&dl); }
};

TEST(GDList, BeginWritesTheConsolesPrimitiveBytes) {
  ListBuffer b;
  GDBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, 3);
  EXPECT_EQ(b.Used(), 3u);
  EXPECT_EQ(b.bytes[0], 0x98);
  EXPECT_EQ(b.bytes[1], 0x00);
  EXPECT_EQ(b.bytes[2], 0x03);
  GDBegin(GX_TRIANGLES, GX_VTXFMT5, 0x0102);
  EXPECT_EQ(b.bytes[3], 0x95);
  EXPECT_EQ(b.bytes[4], 0x01);
  EXPECT_EQ(b.bytes[5], 0x02);
  EXPECT_EQ(GDGetGDLObjStart(&b.dl), b.bytes);
}

TEST(GDList, PadCurr32FillsWithNoOpsToAMultipleOf32) {
  ListBuffer b;
  GDBegin(GX_TRIANGLES, GX_VTXFMT0, 1);
  GDWrite_u16(7);
  GDPadCurr32();
  ASSERT_EQ(b.Used(), 32u);
  for (uint32_t i = 5; i < 32; ++i) EXPECT_EQ(b.bytes[i], 0x00) << i;
  EXPECT_EQ(b.bytes[32], 0xCD) << "nothing written past the padding";
  GDPadCurr32();
  EXPECT_EQ(b.Used(), 32u) << "an aligned list needs no padding";
}

TEST(GDListDeathTest, WritingPastTheObjectIsFatalNotAnOverwrite) {
  EXPECT_DEATH(
      {
        ListBuffer b(4);
        GDBegin(GX_TRIANGLES, GX_VTXFMT0, 1);
        GDWrite_u16(1);  // the fifth and sixth bytes do not fit
      },
      "display list overflow");
}

// A mesh the way the engine builds one: a format list (descriptors, formats,
// arrays) and a primitive list of 16-bit indices.
class GDReplay : public ::testing::Test {
 protected:
  ScopedGX gx;
  float positions[4][3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 5}};
  uint8_t colors[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {9, 9, 9, 9}};
  ListBuffer format;
  std::vector<uint8_t> formatList;

  void SetUp() override {
    const GXVtxDescList desc[] = {{GX_VA_POS, GX_INDEX16}, {GX_VA_CLR0, GX_INDEX16}, {GX_VA_NULL, GX_NONE}};
    const GXVtxAttrFmtList fmts[] = {{GX_VA_POS, GX_POS_XYZ, GX_F32, 0},
                                     {GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0},
                                     {GX_VA_NULL, GX_POS_XYZ, GX_F32, 0}};
    GDSetVtxDescv(desc);
    GDSetVtxAttrFmtv(GX_VTXFMT0, fmts);
    GDSetArray(GX_VA_POS, positions, 12, 4);
    GDSetArray(GX_VA_CLR0, colors, 4, 4);
    GDPadCurr32();
    formatList.assign(format.bytes, format.bytes + format.Used());
    GDSetCurrent(nullptr);
  }

  // A triangle strip of the given position/colour indices.
  std::vector<uint8_t> Strip(std::initializer_list<uint16_t> indices) {
    ListBuffer b;
    GDBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, static_cast<uint16_t>(indices.size()));
    for (uint16_t i : indices) {
      GDPosition1x16(i);
      GDColor1x16(i);
    }
    GDPadCurr32();
    return std::vector<uint8_t>(b.bytes, b.bytes + b.Used());
  }

  void Replay(const std::vector<uint8_t>& list) {
    GXCallDisplayList(formatList.data(), static_cast<uint32_t>(formatList.size()));
    GXCallDisplayList(list.data(), static_cast<uint32_t>(list.size()));
  }
};

TEST_F(GDReplay, ReplaysIndexedVerticesFromTheArraysCurrentContents) {
  auto list = Strip({0, 1, 2});
  ASSERT_EQ(list.size(), 32u);
  EXPECT_EQ(list[0], 0x98);
  Replay(list);
  ASSERT_EQ(gx.Recording().draws.size(), 1u);
  const auto& d = gx.Recording().draws[0];
  EXPECT_EQ(d.primitive, static_cast<uint32_t>(GX_TRIANGLESTRIP));
  ASSERT_EQ(d.vertices.size(), 3u);
  EXPECT_EQ(d.vertices[1].pos[0], 10.0f);
  EXPECT_EQ(d.vertices[2].color[0][2], 255);

  // Morphing and skinning rewrite the arrays: the next replay reads them anew.
  positions[1][0] = 42;
  gx.Recording().Clear();
  Replay(list);
  ASSERT_EQ(gx.Recording().draws.size(), 1u);
  EXPECT_EQ(gx.Recording().draws[0].vertices[1].pos[0], 42.0f);
}

TEST_F(GDReplay, AListPatchedInPlaceReplaysTheNewIndices) {
  auto list = Strip({0, 1, 2});
  // Walk the bytes as skinning does: a 0x90/0x98 command, a big-endian count,
  // then records of position and colour indices; everything else is one byte.
  const uint32_t record = 4;
  for (size_t i = 0; i < list.size();) {
    if (list[i] == 0x90 || list[i] == 0x98) {
      uint32_t count = ByteOrder_LoadBE16(&list[i + 1]);
      for (uint32_t v = 0; v < count; ++v) {
        uint8_t* p = &list[i + 3 + v * record];
        ByteOrder_StoreBE16(p, static_cast<uint16_t>(3 - ByteOrder_LoadBE16(p)));
      }
      i += 3 + count * record;
    } else {
      ++i;
    }
  }
  Replay(list);
  ASSERT_EQ(gx.Recording().draws.size(), 1u);
  const auto& v = gx.Recording().draws[0].vertices;
  EXPECT_EQ(v[0].pos[2], 5.0f);   // position 3
  EXPECT_EQ(v[2].pos[0], 10.0f);  // position 1
  EXPECT_EQ(v[0].color[0][0], 255) << "colour indices untouched";
}

TEST_F(GDReplay, AnIndexEqualToTheCountIsSkippedNotRead) {
  ReportCapture reports;
  ListBuffer b;
  GDBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
  for (uint16_t i : {0, 4, 1}) {  // 4 is the array count
    GDPosition1x16(i);
    GDColor1x16(0);
  }
  GDBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
  for (uint16_t i : {0, 1, 2}) {
    GDPosition1x16(i);
    GDColor1x16(i);
  }
  std::vector<uint8_t> list(b.bytes, b.bytes + b.Used());
  Replay(list);
  Replay(list);
  ASSERT_EQ(gx.Recording().draws.size(), 2u) << "the good triangle is drawn each time";
  EXPECT_EQ(gx.Recording().draws[0].vertices.size(), 3u);
  size_t indexReports = 0;
  for (const auto& m : reports.Messages()) indexReports += m.find("past its array") != std::string::npos;
  EXPECT_EQ(indexReports, 1u) << "one report per list";
}

TEST_F(GDReplay, BadBytesStopTheReplayWithoutReadingPastTheList) {
  ReportCapture reports;
  // Unknown command.
  std::vector<uint8_t> unknown = {0x00, 0x61, 0x98, 0x00, 0x03};
  Replay(unknown);
  EXPECT_TRUE(reports.Contains("unknown or cut-off command 0x61"));
  // A primitive announcing more vertices than the list holds.
  auto list = Strip({0, 1, 2});
  list.resize(3 + 2 * 4 + 1);
  std::vector<uint8_t> exact(list);  // the vector's own length is the list's length
  Replay(exact);
  EXPECT_TRUE(reports.Contains("run past the list"));
  EXPECT_TRUE(gx.Recording().draws.empty());
}

TEST_F(GDReplay, ADescriptorCommandReplacesTheWholeDescriptor) {
  // Another mesh's format list described a colour (and left its array set);
  // this one describes positions only.  Its vertices hold only a position
  // index: a colour descriptor kept from before would read each record at the
  // wrong size and index the other mesh's array.
  Replay(Strip({0, 1, 2}));
  ListBuffer own;
  const GXVtxDescList desc[] = {{GX_VA_POS, GX_INDEX16}, {GX_VA_NULL, GX_NONE}};
  GDSetVtxDescv(desc);
  GDSetArray(GX_VA_POS, positions, 12, 4);
  GDBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
  for (uint16_t i : {3, 2, 1}) GDPosition1x16(i);
  GDPadCurr32();
  const std::vector<uint8_t> list(own.bytes, own.bytes + own.Used());
  ReportCapture reports;
  gx.Recording().Clear();
  GXCallDisplayList(list.data(), static_cast<uint32_t>(list.size()));
  GXAttrType colour = GX_INDEX16;
  GXGetVtxDesc(GX_VA_CLR0, &colour);
  EXPECT_EQ(colour, GX_NONE);
  ASSERT_EQ(gx.Recording().draws.size(), 1u);
  ASSERT_EQ(gx.Recording().draws[0].vertices.size(), 3u);
  EXPECT_EQ(gx.Recording().draws[0].vertices[0].pos[2], 5.0f);
  EXPECT_EQ(gx.Recording().draws[0].vertices[2].pos[0], 10.0f);
  EXPECT_TRUE(reports.Messages().empty());
}

TEST(GDReplayMerging, TheRecordingKeepsEachPrimitive) {
  ScopedGX gx;
  float pos[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  GXClearVtxDesc();
  GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
  GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
  GXSetArray(GX_VA_POS, pos, 12, 3);
  const uint8_t list[] = {0x91, 0x00, 0x03, 0, 1, 2, 0x00, 0x91, 0x00, 0x03, 2, 1, 0};
  GXCallDisplayList(list, sizeof list);
  ASSERT_EQ(gx.Recording().draws.size(), 2u);
  EXPECT_EQ(gx.Recording().draws[1].vertices[0].pos[1], 1.0f);
}

}  // namespace
