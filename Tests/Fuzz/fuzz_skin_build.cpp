// Fuzz target: bytes decoded into a synthetic skinned mesh and built through
// the per-mesh skin builder, then skinned, morphed by sliders and key frames,
// skinned again and cloned (Support/FuzzSkinBuild.h).
// Nothing may read or write outside its blocks, every patched index must be
// below the output count, and a refused mesh leaves nothing claimed.
#include <cstddef>
#include <cstdint>

#include "Support/FuzzSkinBuild.h"
#include "Support/GXTestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static const bool s_bStarted = [] {
    StartRecordingGXOnce();
    return true;
  }();
  (void)s_bStarted;
  FuzzSkinBuild_Run(pData, Size);
  return 0;
}
