/*
 * Matches one argument against the options shared by the demos and stores its value in Options,
 * leaving i on the last argument used so that the caller's loop steps past it.
 */
#include "Support/DemoOptions.h"

#include <cstdlib>

DemoOptionResult DemoParseOption(int argc, char** argv, int& i, DemoOptions& Options) {
  const std::string Arg = argv[i];
  // A value option given last, without its value, matches no branch and comes back as NotMine.
  const bool bValue = i + 1 < argc;
  if (Arg == "--headless") {
    Options.m_Config.headless = true;
  } else if (Arg == "--frames" && bValue) {
    Options.m_Frames = std::atoi(argv[++i]);
  } else if (Arg == "--screenshot" && bValue) {
    Options.m_Screenshot = argv[++i];
  } else if (Arg == "--aspect" && bValue) {
    const std::string Aspect = argv[++i];
    if (Aspect != "4:3" && Aspect != "16:9") {
      Options.m_Problem = "the aspect is 4:3 or 16:9";
      return DemoOptionResult::Bad;
    }
    Options.m_Config.aspect = Aspect == "16:9" ? SC_ASPECT_RATIO_16x9 : SC_ASPECT_RATIO_4x3;
  } else {
    return DemoOptionResult::NotMine;
  }
  return DemoOptionResult::Taken;
}
