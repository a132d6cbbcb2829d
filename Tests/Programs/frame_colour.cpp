// frame_colour: the engine's whole start-up and frame end, under a main loop
// that clears each frame to a colour of its own (from the number of the frame
// being presented), so that a screenshot shows which frame it holds.  Not a
// demo: the programs' screenshot check runs it.
//
//   frame_colour_debug --headless --frames 120 --screenshot shot.png [the programs' options]
//   frame_colour_debug --check shot.png 120      // 0 when shot.png shows frame 120's colour
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Main/Main.h"
#include "Platform/OS.h"
#include "QF2D/QF2D.h"
#include "QFScreen/QFScreen.h"
#include "QFSys/QFSysEntry.h"
#include "Support/StoredImage.h"

namespace {

// Frame n's colour (0xRRGGBBAA): neighbouring frames differ in red, and none
// is black.
uint32_t FrameColour(uint32_t Frame) {
  const uint32_t Red = (Frame * 37u) & 0xFFu, Green = 0x40u + ((Frame >> 8) & 0x3Fu) * 2u;
  return (Red << 24) | (Green << 16) | (0xA0u << 8) | 0xFFu;
}

[[noreturn]] void ColouredFrames() {
  for (;;) {
    QF2D_Clear(FrameColour(HostOSFramesPresented() + 1), 7);
    QFScreen_Ready();
  }
}

// The PNG's middle pixel against frame Frame's colour.
int Check(const std::string& Path, uint32_t Frame) {
  std::vector<uint8_t> Rgba;
  uint32_t Width = 0, Height = 0;
  if (!StoredImage_ReadPNG(Path, Rgba, Width, Height)) {
    std::fprintf(stderr, "frame_colour: cannot read %s\n", Path.c_str());
    return 1;
  }
  if (Width != 640 || Height != 480) {
    std::fprintf(stderr, "frame_colour: %s is %u x %u, not 640 x 480\n", Path.c_str(), Width, Height);
    return 1;
  }
  const uint8_t* p = &Rgba[(static_cast<size_t>(Height / 2) * Width + Width / 2) * 4];
  const uint32_t Want = FrameColour(Frame);
  const uint32_t Got = (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                       (static_cast<uint32_t>(p[2]) << 8) | 0xFFu;
  for (int32_t Shift = 8; Shift <= 24; Shift += 8) {
    const int32_t Difference =
        static_cast<int32_t>((Got >> Shift) & 0xFF) - static_cast<int32_t>((Want >> Shift) & 0xFF);
    if (Difference > 2 || Difference < -2) {
      std::fprintf(stderr, "frame_colour: %s shows 0x%08X, not frame %u's 0x%08X\n", Path.c_str(),
                   static_cast<unsigned>(Got), static_cast<unsigned>(Frame), static_cast<unsigned>(Want));
      return 1;
    }
  }
  std::printf("frame_colour: %s shows frame %u\n", Path.c_str(), static_cast<unsigned>(Frame));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--check")
    return Check(argv[2], static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)));
  QFSys_Main(argc, argv, "frame_colour", {qfmainpreinit, ColouredFrames});
}
