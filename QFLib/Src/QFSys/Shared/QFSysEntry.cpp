// Program entry of both deliverables.
//
// Until the engine's start-up order is in place, the program starts the
// console layer, prints its build and settings and then runs frames until a
// power request or the frame limit.
#include <atomic>
#include <cstdio>

#include "Platform/OS.h"
#include "Platform/Settings.h"

#ifndef ORBIAN_PROGRAM_NAME
#define ORBIAN_PROGRAM_NAME "orbian"
#endif

namespace {
std::atomic<bool> s_bPowerPressed{false};
void PowerCallBack() { s_bPowerPressed = true; }
}  // namespace

int main(int argc, char** argv) {
  int status = HostStartProgram(argc, argv, ORBIAN_PROGRAM_NAME);
  if (status >= 0) return status;
  OSSetPowerCallback(PowerCallBack);

  const HostConfig& config = HostGetConfig();
  std::printf("%s (%s build)\n", ORBIAN_PROGRAM_NAME, ORBIAN_RELEASE_BUILD ? "release" : "development");
  std::fputs(HostDescribeConfig(config).c_str(), stdout);
  std::fflush(stdout);

  const OSTime framePeriod = OS_TIMER_CLOCK / (config.mode60Hz || config.tv != VI_PAL ? 60 : 50);
  for (int32_t frame = 0; frame < config.frames; ++frame) {
    if (s_bPowerPressed || HostOSPowerRequested()) break;
    OSSleepTicks(framePeriod);
    if (config.headless) HostOSFramePresented(framePeriod);
  }
  if (s_bPowerPressed || HostOSPowerRequested()) std::printf("Power button pressed: shutting down\n");
  std::fflush(stdout);
  OSShutdownSystem();
}
