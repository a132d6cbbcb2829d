// mdlpack: writes a package of models and skeletons from a readable source
// (see MdlPack.h), or prints the astpack description it makes.
//
//   mdlpack SOURCE OUT.ast        the package
//   mdlpack --astpack SOURCE      the astpack description, on standard output
#include <cstdio>
#include <string>
#include <vector>

#include "MdlPack.h"
#include "ToolCommon.h"

namespace {

const char kUsage[] =
    "usage: mdlpack SOURCE PACKAGE     write the package of a model source\n"
    "       mdlpack --astpack SOURCE   print its astpack description\n"
    "\n"
    "A fault in the source is printed as FILE:LINE: what is wrong, and the\n"
    "status is 1.\n";

}  // namespace

int main(int argc, char** argv) {
  if (ToolCommon_Help(argc, argv, kUsage)) return 0;
  if (argc != 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const bool bDescribe = std::string(argv[1]) == "--astpack";
  const std::string SourcePath = bDescribe ? argv[2] : argv[1];
  std::string Source, Error;
  if (!ToolCommon_ReadFile(SourcePath, Source)) {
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
  if (!ToolCommon_WriteFile(argv[2], Out)) {
    std::fprintf(stderr, "mdlpack: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
