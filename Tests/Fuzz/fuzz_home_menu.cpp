// The Home-button menu's files and controller handling: the input is the
// region byte, then the configuration, the layout and the texts, each ended
// by a 0xFF byte (which UTF-8 never holds), then the bytes that drive 300
// updates (null channels, pointer positions, held buttons), with the menu
// drawn into a recording sink and deleted and opened again on the way.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Platform/HomeMenu.h"
#include "Platform/HostReport.h"

namespace {

void FillRect(float, float, float, float, uint32_t) {}
void DrawText(float, float, float, const uint16_t*, uint32_t length, uint32_t) {
  if (length > HBM_MAX_TEXT) __builtin_trap();
}
float TextWidth(const uint16_t*, uint32_t length, float height) {
  if (length > HBM_MAX_TEXT) __builtin_trap();
  return static_cast<float>(length) * height * 0.5f;
}
void ViewExtent(float* w, float* h) {
  *w = 416.0f;
  *h = 240.0f;
}
const HostHBMDrawSink kSink = {FillRect, DrawText, TextWidth, ViewExtent};

// Reads the driving bytes round and round (zeros when there are none).
struct Bytes {
  const uint8_t* p;
  size_t n, at = 0;
  uint8_t Next() { return n ? p[at++ % n] : 0; }
  float Position() {
    static const float kSpecial[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 0.0f};
    const uint8_t b = Next();
    if (b >= 250) return kSpecial[b - 250];
    return (static_cast<float>(b) - 125.0f) / 100.0f;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = (HostSetReportQuiet(true), HostHBMSetDrawSink(&kSink), true);
  (void)started;
  if (size < 1 || size > (1u << 16)) return 0;
  const int32_t region = static_cast<int8_t>(data[0]);
  // The three files, each a copy of exactly its own bytes, so that a read
  // past its length is seen.
  std::vector<std::vector<char>> files;
  size_t at = 1;
  while (files.size() < 3) {
    const void* end = at < size ? std::memchr(data + at, 0xFF, size - at) : nullptr;
    const size_t stop = end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - data) : size;
    files.emplace_back(data + at, data + stop);
    at = stop < size ? stop + 1 : size;
  }
  Bytes drive{data + at, size - at};
  auto buffer = [](std::vector<char>& f) -> void* { return f.empty() ? nullptr : f.data(); };
  HBMDataInfo info = {};
  info.configBuf = buffer(files[0]);
  info.configBufSize = static_cast<uint32_t>(files[0].size());
  info.layoutBuf = buffer(files[1]);
  info.layoutBufSize = static_cast<uint32_t>(files[1].size());
  info.msgBuf = buffer(files[2]);
  info.msgBufSize = static_cast<uint32_t>(files[2].size());
  info.region = region;
  info.frameDelta = 1.0f + static_cast<float>(drive.Next() % 3) * 0.2f;
  HBMCreate(&info);
  HBMInit();
  KPADStatus status[HBM_NUM_CHANNELS] = {};
  HBMControllerData pads = {};
  for (int32_t update = 0; update < 300; ++update) {
    for (int32_t c = 0; c < HBM_NUM_CHANNELS; ++c) {
      const uint8_t b = drive.Next();
      pads.wiiCon[c].kpad = (b & 0x80) ? nullptr : &status[c];
      status[c].hold = static_cast<uint32_t>(drive.Next()) << 8 | drive.Next();
      pads.wiiCon[c].pos = {drive.Position(), drive.Position()};
    }
    const int32_t choice = HBMCalc(&pads);
    if (choice < -1 || choice > 2) __builtin_trap();
    if (choice != HBMGetSelectBtnNum()) __builtin_trap();
    HBMDraw();
    if (drive.Next() == 0x5A) {
      HBMDelete();
      HBMCreate(&info);
      HBMInit();
    }
  }
  HBMDelete();
  return 0;
}
