// astpack: writes an asset package from a readable description, or lists a
// package in the description form.
//
//   astpack IN.astpack OUT.ast     the package IN describes
//   astpack --list IN.ast          the description, on standard output
//
// The description form is explained in AstPack.h.  --list also loads the
// package with the engine's own reader (the development build's, with every
// asset type the engine registers) and prints what it reports.
#include <cstdio>
#include <string>
#include <vector>

#include "AstPack.h"
#include "QFAsset/QFAssetEx.h"
#include "QFAsset/QFAssetPool.h"
#include "ToolCommon.h"
#include "ToolEngine.h"

namespace {

const char kUsage[] =
    "usage: astpack DESCRIPTION PACKAGE   write the package a description describes\n"
    "       astpack --list PACKAGE        print a package as a description\n"
    "\n"
    "--list also loads the package with the engine's own reader, as the\n"
    "development build loads it: every assertion the reader raises is printed\n"
    "on standard error, and the status is 1 when the reader refuses the file,\n"
    "0 when it loads it (with warnings or not).  The listing is printed either\n"
    "way; what the reader cannot read is shown as bytes.\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// True when the engine's reader loads the package.  The types that register
// while the engine starts are registered first; the others register while
// the program is built (the tool links every object of the engine).
bool EngineLoads(const std::string& Bytes, const std::string& Name) {
  ToolEngine_Start("astpack");
  ToolEngine_StartFiles(Name);
  tQFAssetEx::Initialise();
  tToolEngineFile File(Bytes, Name);
  return File.IsOpen() && tQFAssetPool::Load(File.GetPath(), nullptr, true);
}

}  // namespace

int main(int argc, char** argv) {
  if (ToolCommon_Help(argc, argv, kUsage)) return 0;
  if (argc != 3) return Usage();
  const std::string First = argv[1];
  if (First == "--list") {
    std::string Bytes;
    if (!ToolCommon_ReadFile(argv[2], Bytes)) {
      std::fprintf(stderr, "astpack: cannot read %s\n", argv[2]);
      return 1;
    }
    const bool bLoads = EngineLoads(Bytes, argv[2]);
    const std::string Text = AstPack_List(std::vector<uint8_t>(Bytes.begin(), Bytes.end()));
    std::fwrite(Text.data(), 1, Text.size(), stdout);
    return bLoads ? 0 : 1;
  }
  std::string Text;
  if (!ToolCommon_ReadFile(First, Text)) {
    std::fprintf(stderr, "astpack: cannot read %s\n", First.c_str());
    return 1;
  }
  const size_t Slash = First.find_last_of('/');
  const std::string BaseDir = Slash == std::string::npos ? std::string(".") : First.substr(0, Slash);
  std::vector<uint8_t> Out;
  std::string Error;
  if (!AstPack_Build(Text, Out, Error, BaseDir)) {
    std::fprintf(stderr, "%s:%s\n", First.c_str(), Error.c_str() + (Error.rfind("line ", 0) == 0 ? 4 : 0));
    return 1;
  }
  if (!ToolCommon_WriteFile(argv[2], Out)) {
    std::fprintf(stderr, "astpack: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
