// What the drawing benchmarks share: the graphics layer on the headless
// OpenGL back end when there is one (else, or with --null as the first
// argument, the null back end, which measures the CPU's work alone), and a
// test font written to a disc folder of the run and loaded.
//
//   bool bGL = false;
//   std::unique_ptr<ScopedGX> pGX = BenchGraphics_Start(argc, argv, &bGL);
//   ScopedTestScreen Screen(GXEurgb60Hz480IntDf);
//   TempFolder Disc("orbian-bench-x");
//   msfont* pFont = BenchGraphics_LoadFont(Disc);   // null: said on standard error
#pragma once

#include <memory>

#include "Support/GXTestSupport.h"

struct msfont;
class TempFolder;

// The layer at the 640 x 480 test mode; *pbGL tells which back end runs.
std::unique_ptr<ScopedGX> BenchGraphics_Start(int argc, char** argv, bool* pbGL);
// Starts 2D drawing, mounts Disc as the disc, writes the kerned test font
// (7 wide, 14 high, advance 8) there as "bench" and loads it with room for
// NumChars characters; null when it does not load.
msfont* BenchGraphics_LoadFont(TempFolder& Disc, int32_t NumChars);
