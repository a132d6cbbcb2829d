// mdlpack: writes a package of models and skeletons from a readable source
// (see MdlPack.h), or prints the astpack description it makes.
//
//   mdlpack SOURCE OUT.ast        the package
//   mdlpack --astpack SOURCE      the astpack description, on standard output
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MdlPack.h"

namespace {

const char kUsage[] =
    "usage: mdlpack SOURCE PACKAGE     write the package of a model source\n"
    "       mdlpack --astpack SOURCE   print its astpack description\n"
    "\n"
    "A fault in the source is printed as FILE:LINE: what is wrong, and the\n"
    "status is 1.\n";

bool ReadFile(const std::string& Path, std::string& rText) {
  std::ifstream In(Path, std::ios::binary);
  if (!In) return false;
  std::stringstream Text;
  Text << In.rdbuf();
  rText = Text.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const bool bDescribe = std::string(argv[1]) == "--astpack";
  const std::string SourcePath = bDescribe ? argv[2] : argv[1];
  std::string Source, Error;
  if (!ReadFile(SourcePath, Source)) {
    std::fprintf(stderr, "mdlpack: cannot read %s\n", SourcePath.c_str());
    return 1;
  }
  if (bDescribe) {
    std::string Description;
    if (!MdlPack_Describe(Source, SourcePath, Description, Error)) {
      std::fprintf(stderr, "%s\n", Error.c_str());
      return 1;
    }
    std::fwrite(Description.data(), 1, Description.size(), stdout);
    return 0;
  }
  std::vector<uint8_t> Out;
  if (!MdlPack_Build(Source, SourcePath, Out, Error)) {
    std::fprintf(stderr, "%s\n", Error.c_str());
    return 1;
  }
  std::ofstream File(argv[2], std::ios::binary | std::ios::trunc);
  File.write(reinterpret_cast<const char*>(Out.data()), static_cast<std::streamsize>(Out.size()));
  if (!File) {
    std::fprintf(stderr, "mdlpack: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
