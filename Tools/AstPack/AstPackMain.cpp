// astpack: writes an asset package from a readable description, or lists a
// package in the description form.
//
//   astpack IN.astpack OUT.ast     the package IN describes
//   astpack --list IN.ast          the description, on standard output
//
// The description form is explained in AstPack.h.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "AstPack.h"

namespace {

bool ReadFile(const std::string& Path, std::string& rText) {
  std::ifstream In(Path, std::ios::binary);
  if (!In) return false;
  std::ostringstream s;
  s << In.rdbuf();
  rText = s.str();
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: astpack DESCRIPTION PACKAGE   write the package a description describes\n"
               "       astpack --list PACKAGE        print a package as a description\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Usage();
  const std::string First = argv[1];
  if (First == "--help" || First == "-h") return Usage();
  if (First == "--list") {
    std::string Bytes;
    if (!ReadFile(argv[2], Bytes)) {
      std::fprintf(stderr, "astpack: cannot read %s\n", argv[2]);
      return 1;
    }
    const std::string Text = AstPack_List(std::vector<uint8_t>(Bytes.begin(), Bytes.end()));
    std::fwrite(Text.data(), 1, Text.size(), stdout);
    return 0;
  }
  std::string Text;
  if (!ReadFile(First, Text)) {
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
  std::ofstream Dest(argv[2], std::ios::binary | std::ios::trunc);
  Dest.write(reinterpret_cast<const char*>(Out.data()), std::streamsize(Out.size()));
  if (!Dest) {
    std::fprintf(stderr, "astpack: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
