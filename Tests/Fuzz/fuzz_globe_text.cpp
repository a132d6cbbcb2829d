// The globe's label file: arbitrary bytes read as "globe\globe_text.csv"
// from a memory file, then every query of every set value around the valid
// ones, and the manager's label operations (visibility and matrices at the
// closest and farthest camera heights, going to each label) over what was
// read.  Every key must be terminated within its field and every label
// finite where it was read.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzGlobe.h"
#include "Globe/GlobeText.h"
#include "Globe/GlobeUtils.h"

namespace {
volatile float s_Sink;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFuzzGlobe s_Globe("orbian-fuzz-globe-text");
  static const bool s_bBound = (s_Globe.Bind(false), true);
  (void)s_bBound;
  if (Size > (1u << 20)) return 0;
  char Path[QFFILE_MEMPATH_LENGTH];
  void* pCopy = FuzzFileLayer_Copy(pData, Size, Path);
  tGlobeText* pText = tGlobeText::Instance();
  pText->Initialise(Path);
  tXQMem::Release(pCopy);

  float fSum = 0.0f;
  for (int32_t Set = -2; Set <= 8; ++Set) {
    const int32_t Count = pText->GetNumStrings(Set);
    if (Count < 0 || Count > tGlobeText::MAX_STRINGS) __builtin_trap();
    for (int32_t n = -1; n <= 401; ++n) {
      const tGlobeString* pLabel = pText->GetGlobeString(Set, n);
      if ((pLabel != nullptr) != (n >= 0 && n < Count)) __builtin_trap();
      if (const char* pKey = pText->GetString(Set, n))
        if (strnlen(pKey, tGlobeString::TEXT_SIZE) >= static_cast<size_t>(tGlobeString::TEXT_SIZE)) __builtin_trap();
      if (pLabel && !(std::isfinite(pLabel->GetScale()) && std::isfinite(pLabel->GetLatitude()) &&
                      std::isfinite(pLabel->GetLongitude()) && std::isfinite(pLabel->GetRotation())))
        __builtin_trap();
      fSum += pText->GetScale(Set, n) + pText->GetLongitude(Set, n) + pText->GetLatitude(Set, n) +
              pText->GetRotation(Set, n) + static_cast<float>(pText->GetMinZoom(Set, n) % 7) +
              static_cast<float>(pText->GetMaxZoom(Set, n) % 7);
    }
  }

  tGlobeMgr* pGlobe = tGlobeMgr::Instance();
  for (int32_t Overlay : {-1, 0, 2, 5, 6, 7}) {
    pGlobe->DisplayGeographicalOverlay(Overlay);
    const int32_t Count = pGlobe->GetNumGlobeTextStrings();
    for (float fHeight : {tGlobeUtils::MIN_CAMERA_HEIGHT, tGlobeUtils::MAX_CAMERA_HEIGHT}) {
      s_Globe.SetHeight(fHeight);
      for (int32_t n = -1; n <= Count; ++n) {
        fSum += pGlobe->IsTextVisible(n) ? 1.0f : 0.0f;
        msmatrix M = *QFMatrix_GetUnity();
        pGlobe->SetGlobeTextStringMatrix(n, &M);
        fSum += M[3] + static_cast<float>(std::strlen(pGlobe->GetGlobeTextString(n)));
      }
    }
    for (int32_t n = -1; n <= Count; ++n) pGlobe->GoToGlobeString(n);
    pGlobe->RotateGlobeAbs(0.0f, 0.0f);
  }
  pGlobe->DisplayGeographicalOverlay(-1);
  s_Sink = fSum;
  return 0;
}
