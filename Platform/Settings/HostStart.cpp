// Start-up of the programs: configuration, arguments and power signals.
#include "Platform/Settings.h"

#include "Platform/HostInputScript.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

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

// Creates a folder that the program writes into, with its missing parents; false
// with the reason when it cannot be created (or is not a folder).
bool CreateFolder(const std::string& path, std::string& why) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (!ec && std::filesystem::is_directory(path, ec)) return true;
  why = ec ? ec.message() : std::strerror(ENOTDIR);
  return false;
}

}  // namespace

int HostStartProgram(int argc, char** argv, const char* programName, const char* flavour) {
  HostOSSetArguments(argc, argv);
  const std::string flavourName = flavour ? flavour : "";
  HostConfig config = HostDefaultConfig(ProgramDir(), flavourName);
  std::string message;
  switch (HostParseConfig(argc, argv, config, message)) {
    case HostParseResult::Help: {
      std::string text = HostHelpText(programName, HostDefaultConfig(ProgramDir(), flavourName));
      std::fputs(text.c_str(), stdout);
      return 0;
    }
    case HostParseResult::Error:
      std::fprintf(stderr, "%s: %s\n", programName, message.c_str());
      return 2;
    case HostParseResult::Ok:
      break;
  }
  // The disc folder must be there before anything starts on it, and hold
  // something: an empty folder is a drive without a disc.
  DIR* pDisc = opendir(config.disc.c_str());
  if (!pDisc) {
    std::fprintf(stderr, "%s: the disc folder %s cannot be read (%s)\n", programName, config.disc.c_str(),
                 std::strerror(errno));
    return 2;
  }
  bool bHoldsSomething = false;
  while (const dirent* pEntry = readdir(pDisc)) {
    if (std::strcmp(pEntry->d_name, ".") != 0 && std::strcmp(pEntry->d_name, "..") != 0) {
      bHoldsSomething = true;
      break;
    }
  }
  closedir(pDisc);
  if (!bHoldsSomething) {
    std::fprintf(stderr, "%s: no disc in %s (the folder is empty)\n", programName, config.disc.c_str());
    return 2;
  }
  // A script is read whole before anything starts: a refused line ends the
  // program with nothing of the script applied.
  std::vector<HostInputStep> script;
  if (!config.inputScript.empty() && !HostLoadInputScript(config.inputScript, script, message)) {
    std::fprintf(stderr, "%s: %s\n", programName, message.c_str());
    return 2;
  }
  // The folders it writes into are created last (nothing is created for a
  // refused command line): a program that could never save must not start
  // as if it could.
  const std::pair<const char*, const std::string*> written[] = {{"save", &config.save}, {"output", &config.out}};
  for (const auto& [what, path] : written) {
    std::string why;
    if (!CreateFolder(*path, why)) {
      std::fprintf(stderr, "%s: the %s folder %s cannot be created (%s)\n", programName, what, path->c_str(),
                   why.c_str());
      return 2;
    }
  }
  HostSetInputScript(script);
  HostSetConfig(config);
  // Only headless runs are paced by the virtual clock, on one processor; a
  // window runs in real time.  Both count the frames they present and press
  // power after the last one asked for.
  if (config.headless) {
    HostOSSetClockMode(HostOSClockMode::Virtual);
    HostOSKeepToOneProcessor();
  }
  HostOSSetFrameLimit(config.frames);
  return -1;
}
