// bmpack: bitmap asset packages from a readable description, and back.
//
//   bmpack DESCRIPTION PACKAGE     the package the description describes
//   bmpack --list PACKAGE          every bitmap's header and chunks, as a description
//
// The description form is explained in BmPack.h.
#include <cstdio>
#include <string>
#include <vector>

#include "BmPack.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/WIIBitmap.h"
#include "ToolCommon.h"
#include "ToolEngine.h"

namespace {

const char kUsage[] =
    "usage: bmpack DESCRIPTION PACKAGE   write the bitmaps a description describes\n"
    "       bmpack --list PACKAGE        print a package's bitmaps as a description\n"
    "\n"
    "--list also loads the package with the engine's own reader and its\n"
    "bitmaps, as the development build loads them: every assertion raised is\n"
    "printed on standard error, and the status is 1 when the reader refuses\n"
    "the file, 0 when it loads it (with warnings or not).\n";

// True when the engine's reader loads the package.
bool EngineLoads(const std::string& Bytes, const std::string& Name) {
  // The three start calls come before the asset type, the file and the load, which run on what
  // they have set up.
  ToolEngine_Start("bmpack");
  ToolEngine_StartFiles(Name);
  ToolEngine_StartGraphics();
  // The result is dropped; the call is made for its effect, ahead of the load that needs the
  // bitmap type.
  tWIIBitmap::GetAssetType();
  // File lives until the function returns, so its path stays valid through Load, and && keeps Load
  // from running on a file that did not open.
  tToolEngineFile File(Bytes, Name);
  return File.IsOpen() && tQFAssetPool::Load(File.GetPath(), nullptr, true);
}

}  // namespace

int main(int argc, char** argv) {
  if (ToolCommon_Help(argc, argv, kUsage)) return 0;
  // Both forms take exactly two arguments, so one count serves for both; a wrong count gives
  // status 2, apart from the 1 of a failed run.
  if (argc != 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string First = argv[1];
  const std::string Input = First == "--list" ? argv[2] : First;
  std::string Text;
  if (!ToolCommon_ReadFile(Input, Text)) {
    std::fprintf(stderr, "bmpack: cannot read \"%s\"\n", Input.c_str());
    return 1;
  }
  if (First == "--list") {
    // The load comes first but does not gate the listing: a package the engine refuses is still
    // printed, and only the status tells.
    const bool bLoads = EngineLoads(Text, Input);
    std::fputs(BmPack_List(std::vector<uint8_t>(Text.begin(), Text.end())).c_str(), stdout);
    return bLoads ? 0 : 1;
  }
  // "assets/frames.txt" gives "assets"; a bare "frames.txt" gives ".".
  const size_t Slash = First.rfind('/');
  const std::string BaseDir = Slash == std::string::npos ? "." : First.substr(0, Slash);
  std::vector<tBmPackBitmap> Bitmaps;
  bool bLittle = false;
  std::string Error;
  std::vector<uint8_t> Package;
  // The || stops at the first failure, so Error holds the message of the step that failed, and a
  // faulty description never reaches the file write below.
  if (!BmPack_Parse(Text, BaseDir, Bitmaps, bLittle, Error) || !BmPack_Write(Bitmaps, bLittle, Package, Error)) {
    std::fprintf(stderr, "bmpack: %s: %s\n", First.c_str(), Error.c_str());
    return 1;
  }
  if (!ToolCommon_WriteFile(argv[2], Package)) {
    std::fprintf(stderr, "bmpack: cannot write \"%s\"\n", argv[2]);
    return 1;
  }
  return 0;
}
