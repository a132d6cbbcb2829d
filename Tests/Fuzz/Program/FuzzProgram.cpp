// The fuzzing program of one flavour: every fuzz target of Tests/Fuzz linked
// into one libFuzzer program, so that a build links the engine once per
// flavour instead of once per target.  Each target's source is compiled with
// its LLVMFuzzerTestOneInput renamed to a name of its own (Tests/CMakeLists.txt),
// and the build writes the table of those names (FuzzTargets.inc).
//
// The target is chosen by the name the program is started under: the build
// makes a link fuzz/<target>_<flavour> to the program for every target, so
//   fuzz/fuzz_xml_release -max_total_time=5 corpus/
// fuzzes the XML reader as a program of its own would.  Started under its
// own name, the program takes the target from an option instead:
//   orbian_fuzz_release --target=fuzz_xml crash-0123
// and --list prints every target's name, one a line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using tFuzzTarget = int (*)(const uint8_t*, size_t);

struct tFuzzEntry {
  const char* m_pName;
  tFuzzTarget m_pTarget;
};

}  // namespace

#define ORBIAN_FUZZ_TARGET(Name) extern "C" int OrbianFuzzTarget_##Name(const uint8_t* pData, size_t Size);
#include "FuzzTargets.inc"
#undef ORBIAN_FUZZ_TARGET

namespace {

#define ORBIAN_FUZZ_TARGET(Name) {#Name, OrbianFuzzTarget_##Name},
const tFuzzEntry s_Targets[] = {
#include "FuzzTargets.inc"
};
#undef ORBIAN_FUZZ_TARGET

#if ORBIAN_RELEASE_BUILD
const char kFlavourSuffix[] = "_release";
#else
const char kFlavourSuffix[] = "_debug";
#endif

tFuzzTarget s_pChosen = nullptr;

// The target of that name, with or without the flavour's suffix; null when
// there is none.
tFuzzTarget FindTarget(const char* pName) {
  size_t Length = std::strlen(pName);
  const size_t SuffixLength = sizeof(kFlavourSuffix) - 1;
  if (Length > SuffixLength && std::strcmp(pName + Length - SuffixLength, kFlavourSuffix) == 0)
    Length -= SuffixLength;
  for (const tFuzzEntry& rEntry : s_Targets)
    if (std::strlen(rEntry.m_pName) == Length && std::strncmp(rEntry.m_pName, pName, Length) == 0)
      return rEntry.m_pTarget;
  return nullptr;
}

const char* BaseName(const char* pPath) {
  const char* pSlash = std::strrchr(pPath, '/');
  return pSlash ? pSlash + 1 : pPath;
}

void PrintTargets(FILE* pOut) {
  for (const tFuzzEntry& rEntry : s_Targets) std::fprintf(pOut, "%s\n", rEntry.m_pName);
}

}  // namespace

// libFuzzer calls this before it reads its own options, which it does not
// change: it ignores those that start with "--", and a forked or repeated
// run of libFuzzer's own is started with them again.
extern "C" int LLVMFuzzerInitialize(int* pArgc, char*** pArgv) {
  char** Argv = *pArgv;
  const char* pProgram = BaseName(Argv[0]);
  s_pChosen = FindTarget(pProgram);
  if (s_pChosen) return 0;
  const char kTargetOption[] = "--target=";
  const char* pAsked = nullptr;
  for (int i = 1; i < *pArgc; ++i) {
    if (std::strcmp(Argv[i], "--list") == 0) {
      PrintTargets(stdout);
      std::exit(0);
    }
    if (std::strncmp(Argv[i], kTargetOption, sizeof(kTargetOption) - 1) == 0)
      pAsked = Argv[i] + sizeof(kTargetOption) - 1;
  }
  if (pAsked) {
    s_pChosen = FindTarget(pAsked);
    if (s_pChosen) return 0;
    std::fprintf(stderr, "%s: no fuzz target is named '%s'; the targets are:\n", pProgram, pAsked);
  } else {
    std::fprintf(stderr,
                 "%s: start it through a target's link (fuzz/<target>%s) or name the target "
                 "(--target=<target>); the targets are:\n",
                 pProgram, kFlavourSuffix);
  }
  PrintTargets(stderr);
  std::exit(2);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) { return s_pChosen(pData, Size); }
