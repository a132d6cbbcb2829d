// The command-line options that the demo programs share:
//
//   DemoOptions Options;                        // the layer's configuration, no frame count
//   for (int i = 1; i < argc; ++i) {
//     const DemoOptionResult r = DemoParseOption(argc, argv, i, Options);
//     if (r == DemoOptionResult::Bad) return Usage(Options.m_Problem.c_str());
//     if (r == DemoOptionResult::NotMine) ... the demo's own options ...
//   }
//
// --headless, --frames N, --screenshot FILE and --aspect 4:3|16:9.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/Settings.h"

struct DemoOptions {
  HostConfig m_Config = HostGetConfig();
  int32_t m_Frames = -1;  // not given
  std::string m_Screenshot;
  std::string m_Problem;  // what was wrong, with DemoOptionResult::Bad
};

enum class DemoOptionResult { Taken, NotMine, Bad };

// Takes argv[i] (and its value, moving i past it) when it is a shared option.
DemoOptionResult DemoParseOption(int argc, char** argv, int& i, DemoOptions& Options);
