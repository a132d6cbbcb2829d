// Display lists with mesh indices from model files: random primitives,
// descriptors, formats, counts and vertex bytes replayed through the
// recording back end.  Array commands carry host pointers that only engine
// code writes, so the harness sets the arrays itself (with random counts)
// and never lets the input forge one.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Platform/ByteOrder.h"
#include "Platform/GD.h"
#include "Platform/GXHost.h"
#include "Platform/HostReport.h"
#include "Support/FuzzInput.h"
#include "Support/GXTestSupport.h"

namespace {

alignas(32) uint8_t s_Arrays[8][4096];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartRecordingGXOnce();
  FuzzInput in{data, size};
  // Arrays: strides of at least the largest element (nine floats), counts
  // that keep every element inside its buffer.
  const GXAttr arrayAttrs[8] = {GX_VA_POS, GX_VA_NRM, GX_VA_NBT, GX_VA_CLR0, GX_VA_CLR1, GX_VA_TEX0, GX_VA_TEX1, GX_VA_TEX7};
  for (int i = 0; i < 8; ++i) {
    uint32_t stride = 36 + in.U8() % 16;
    uint32_t maxCount = (sizeof s_Arrays[i] - 36) / stride + 1;
    uint32_t count = in.U8() % (maxCount + 1);
    for (size_t b = 0; b < sizeof s_Arrays[i]; ++b) s_Arrays[i][b] = static_cast<uint8_t>(b * 31 + i);
    GXSetArray(arrayAttrs[i], s_Arrays[i], stride, count);
  }
  std::vector<uint8_t> list;
  while (in.More() && list.size() < 65536) {
    uint8_t kind = in.U8();
    switch (kind % 5) {
      case 0: {  // a primitive with random vertex bytes (possibly too few)
        list.push_back(static_cast<uint8_t>(0x80 | (in.U8() & 0x3F)));
        uint16_t count = in.U16() % 512;
        list.resize(list.size() + 2);
        ByteOrder_StoreBE16(&list[list.size() - 2], count);
        uint32_t bytes = in.U16() % 4096;
        for (uint32_t b = 0; b < bytes && in.More(); ++b) {
          uint8_t v = in.U8();
          list.push_back(v == GD_CMD_ARRAY ? GX_NOP : v);  // may be read as a command
        }
        break;
      }
      case 1: {  // descriptors
        uint8_t n = in.U8() % 8;
        list.push_back(GD_CMD_VTX_DESC);
        list.push_back(n);
        for (int i = 0; i < n; ++i) {
          list.push_back(in.U8() % 24);
          list.push_back(in.U8() % 5);
        }
        break;
      }
      case 2: {  // formats
        uint8_t n = in.U8() % 8;
        list.push_back(GD_CMD_VTX_ATTR_FMT);
        list.push_back(in.U8() % 9);
        list.push_back(n);
        for (int i = 0; i < n; ++i) {
          list.push_back(in.U8() % 24);
          list.push_back(in.U8() % 4);
          list.push_back(in.U8() % 7);
          list.push_back(in.U8());
        }
        break;
      }
      case 3:
        list.push_back(GX_NOP);
        break;
      default: {  // any other byte, except the array command
        uint8_t b = in.U8();
        list.push_back(b == GD_CMD_ARRAY ? GX_NOP : b);
        break;
      }
    }
  }
  if (!list.empty()) GXCallDisplayList(list.data(), static_cast<uint32_t>(list.size()));
  if (HostGXRecording* r = HostGXGetRecording()) r->Clear();
  return 0;
}
