#include "Support/DemoRun.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Platform/GXHost.h"
#include "Platform/OS.h"
#include "Support/StoredImage.h"

tDemoRun::tDemoRun(const char* pProgram) : m_Config(HostGetConfig()), m_pProgram(pProgram) {}

bool tDemoRun::Take(int& i, int argc, char** argv) {
  const std::string Arg = argv[i];
  const bool bValue = i + 1 < argc;
  if (Arg == "--headless") {
    m_Config.headless = true;
  } else if (Arg == "--frames" && bValue) {
    m_Frames = std::atoi(argv[++i]);
  } else if (Arg == "--screenshot" && bValue) {
    m_Screenshot = argv[++i];
  } else if (Arg == "--expect" && bValue) {
    m_Expect = argv[++i];
  } else if (Arg == "--aspect" && bValue) {
    const std::string Aspect = argv[++i];
    if (Aspect == "4:3" || Aspect == "16:9")
      m_Config.aspect = Aspect == "16:9" ? SC_ASPECT_RATIO_16x9 : SC_ASPECT_RATIO_4x3;
    else
      m_Problem = "the aspect is 4:3 or 16:9";
  } else {
    return false;
  }
  return true;
}

void tDemoRun::Start(int32_t HeadlessFrames) {
  if (m_Frames < 0) m_Frames = m_Config.headless ? HeadlessFrames : 0;
  HostSetConfig(m_Config);
  HostOSInstallSignalHandlers();
  if (m_Config.headless) HostOSSetClockMode(HostOSClockMode::Virtual);
}

bool tDemoRun::Continues(int32_t Frame) const { return (m_Frames == 0 || Frame < m_Frames) && !HostOSPowerRequested(); }

int tDemoRun::Finish() const {
  if (m_Screenshot.empty() && m_Expect.empty()) return 0;
  std::vector<uint8_t> Rgba;
  uint32_t Width = 0, Height = 0;
  if (!HostGXReadShownPicture(Rgba, Width, Height)) {
    std::fprintf(stderr, "%s: cannot read the picture back\n", m_pProgram);
    return 1;
  }
  int Status = 0;
  if (!m_Screenshot.empty() && !HostGXWritePNG(m_Screenshot, Rgba.data(), Width, Height)) {
    std::fprintf(stderr, "%s: cannot write %s\n", m_pProgram, m_Screenshot.c_str());
    Status = 1;
  }
  if (!m_Expect.empty()) {
    const std::string Failure = StoredImage_Compare(Rgba, Width, Height, m_Expect);
    if (!Failure.empty()) {
      std::fprintf(stderr, "%s: the picture differs from %s: %s\n", m_pProgram, m_Expect.c_str(), Failure.c_str());
      Status = 1;
    } else {
      std::printf("%s: the picture matches %s\n", m_pProgram, m_Expect.c_str());
    }
  }
  return Status;
}
