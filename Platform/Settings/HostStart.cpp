// Start-up of the programs: configuration, arguments and power signals.
#include "Platform/Settings.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// The folder of the running executable, where the build writes the sample disc.
std::string ProgramDir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return ".";
  buf[n] = '\0';
  std::string path(buf);
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

int HostStartProgram(int argc, char** argv, const char* programName) {
  HostOSSetArguments(argc, argv);
  HostConfig config = HostDefaultConfig(ProgramDir());
  std::string message;
  switch (HostParseConfig(argc, argv, config, message)) {
    case HostParseResult::Help: {
      std::string text = HostHelpText(programName, HostDefaultConfig(ProgramDir()));
      std::fputs(text.c_str(), stdout);
      return 0;
    }
    case HostParseResult::Error:
      std::fprintf(stderr, "%s: %s\n", programName, message.c_str());
      return 2;
    case HostParseResult::Ok:
      break;
  }
  HostSetConfig(config);
  if (config.headless) HostOSSetClockMode(HostOSClockMode::Virtual);
  HostOSInstallSignalHandlers();
  return -1;
}
