/*
 * Carries a demo program from its command line to its exit status. ReadOptions gathers settings
 * into m_Config and the private fields; Start or StartScreen then hands them to the console layer,
 * so changes to m_Config must come before that. Continues bounds the frame loop, and Finish must
 * run before StopScreen because it reads the shown picture back from the graphics layer.
 */
#include "Support/DemoRun.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Platform/DVD.h"
#include "Platform/GXHost.h"
#include "Platform/HostInputScript.h"
#include "Platform/OS.h"
#include "Platform/VI.h"
#include "QF2D/QF2D.h"
#include "QFFile/QFFile.h"
#include "QFScreen/QFScreen.h"
#include "Support/StoredImage.h"

tDemoRun::tDemoRun(const char* pProgram, const char* pOwnOptions, const char* pNotes)
    : m_Config(HostGetConfig()), m_Camera(), m_pProgram(pProgram), m_pOwnOptions(pOwnOptions), m_pNotes(pNotes) {}

int tDemoRun::ReadOptions(int argc, char** argv, const tOwnOptions& Own) {
  // Whether a disc was named beforehand decides if --disc is accepted here and listed by Usage, so
  // m_Disc has to be set before this call.
  m_bDiscOption = !m_Disc.empty();
  for (int i = 1; i < argc; ++i) {
    const std::string Arg = argv[i];
    // Shared options are tried first, so a program's own option with the same name and a value
    // would not reach Own.
    if (Take(i, argc, argv) || (Own && Own(i, argc, argv))) continue;
    if (Arg == "--disc" && m_bDiscOption && i + 1 < argc) {
      m_Disc = argv[++i];
    } else if (Arg == "--help") {
      return Usage(nullptr);
    } else {
      // An option whose value is missing at the end of the line also lands here: a final
      // "--frames" is reported as unknown.
      return Usage(("unknown option " + Arg).c_str());
    }
  }
  // A wrong value is reported after the whole line is read, so a --help or an unknown option
  // further on is answered first.
  if (!m_Problem.empty()) return Usage(m_Problem.c_str());
  return -1;
}

int tDemoRun::Usage(const char* pProblem) const {
  if (pProblem) std::fprintf(stderr, "%s: %s\n", m_pProgram, pProblem);
  // The "%*s" prints an empty string padded to the length of the program name, which lines the
  // second row up under the options of the first: "draw2d_demo" gives 11 spaces.
  std::fprintf(pProblem ? stderr : stdout,
               "usage: %s [--headless] [--frames N] [--draw-from N] [--screenshot FILE.png] [--expect STORED.png]\n"
               "       %*s [--aspect 4:3|16:9]%s%s%s\n%s",
               m_pProgram, static_cast<int>(std::string(m_pProgram).size()), "", m_bDiscOption ? " [--disc DIR]" : "",
               *m_pOwnOptions ? " " : "", m_pOwnOptions, m_pNotes);
  return pProblem ? 2 : 0;
}

bool tDemoRun::Take(int& i, int argc, char** argv) {
  const std::string Arg = argv[i];
  const bool bValue = i + 1 < argc;
  if (Arg == "--headless") {
    m_Config.headless = true;
  } else if (Arg == "--frames" && bValue) {
    m_Frames = std::atoi(argv[++i]);
  } else if (Arg == "--draw-from" && bValue) {
    m_Config.drawFrom = std::atoi(argv[++i]);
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
  // m_Frames is -1 until --frames is read. Without it a headless run gets HeadlessFrames, and a
  // window gets 0, which Continues takes as no limit.
  if (m_Frames < 0) m_Frames = m_Config.headless ? HeadlessFrames : 0;
  HostSetConfig(m_Config);
  HostOSInstallSignalHandlers();
  if (m_Config.headless) {
    HostOSSetClockMode(HostOSClockMode::Virtual);
    HostOSKeepToOneProcessor();
  }
}

bool tDemoRun::StartScreen(int32_t HeadlessFrames) {
  Start(HeadlessFrames);
  if (!m_Disc.empty()) {
    HostDVDSetFolders(m_Disc, m_Disc);
    QFFile_Initialise();
  }
  // The screen comes before 2D drawing and the camera, and the check between them ends the start
  // early when there is no graphics output to draw on.
  QFScreen_Initialise(false);
  if (!HostGXIsInitialised()) {
    std::fprintf(stderr, "%s: no video output\n", m_pProgram);
    return false;
  }
  QF2D_Initialise();
  QFCamera_Initialise(&m_Camera);
  QFCamera_SetCurrent(nullptr, &m_Camera);
  return true;
}

void tDemoRun::StopScreen() {
  HostGXShutdown();
  HostVIShutdown();
}

bool tDemoRun::PlayInputScript(const std::string& File) const {
  if (File.empty()) return true;
  std::vector<HostInputStep> Steps;
  std::string Message;
  if (!HostLoadInputScript(File, Steps, Message)) {
    std::fprintf(stderr, "%s: %s\n", m_pProgram, Message.c_str());
    return false;
  }
  HostSetInputScript(Steps);
  return true;
}

std::string tDemoRun::BesideProgram(const char* pFile) {
  char Self[4096];
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t Length = readlink("/proc/self/exe", Self, sizeof(Self) - 1);
  if (Length <= 0) return pFile;
  std::string Path(Self, static_cast<size_t>(Length));
  // Keeps the path up to and including its last slash: "/a/b/demo" with "../disc" gives
  // "/a/b/../disc".
  return Path.substr(0, Path.rfind('/') + 1) + pFile;
}

// Frame counts from 0, so a limit of 3 draws frames 0, 1 and 2.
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
  // The comparison runs even when the screenshot could not be written, so one run reports both
  // failures.
  if (!m_Expect.empty()) {
    const std::string Failure = StoredImage_Compare(Rgba, Width, Height, m_Expect, m_Tolerance);
    if (!Failure.empty()) {
      std::fprintf(stderr, "%s: the picture differs from %s: %s\n", m_pProgram, m_Expect.c_str(), Failure.c_str());
      Status = 1;
    } else {
      std::printf("%s: the picture matches %s\n", m_pProgram, m_Expect.c_str());
    }
  }
  return Status;
}
