// The intro list: arbitrary bytes as "Startup/<prefix>.txt", parsed by the
// intro's constructor, then every entry's fields read; a strap-reminder name
// must have become the suffix's package, every name terminated in its field.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <strings.h>

#include "Main/StartUp.h"
#include "Support/FuzzFileLayer.h"
#include "Support/MainTestHook.h"
#include "XQMem/XQMem.h"

namespace {

struct tFixture {
  TempFolder m_Root{"orbian-fuzz-intro"};
  tFixture() {
    FuzzFileLayer_Start(m_Root);
    tMainTestHook::SetLangAbbrev("enGB");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFixture s_Fixture;
  if (Size > (1u << 20)) return 0;
  char Path[QFFILE_MEMPATH_LENGTH];
  void* pCopy = FuzzFileLayer_Copy(pData, Size, Path);
  size_t Sum = 0;
  {
    tStartUp Intro(Path);
    if (Intro.GetNumScreens() < 0) __builtin_trap();
    for (int32_t i = 0; i < Intro.GetNumScreens(); ++i) {
      const tStartUp::tScreen* pScreen = Intro.GetScreen(i);
      const size_t Length = strnlen(pScreen->m_pName, sizeof(pScreen->m_pName));
      if (Length >= sizeof(pScreen->m_pName)) __builtin_trap();  // always terminated in its field
      if (strncasecmp(pScreen->m_pName, "strap_reminder", 14) == 0) __builtin_trap();  // localised
      Sum += Length + pScreen->m_Buttons + pScreen->m_Length + pScreen->m_Start + pScreen->m_End +
             static_cast<uint32_t>(pScreen->m_Repeat);
      if (pScreen->m_pLMFile) __builtin_trap();
    }
  }
  tXQMem::Release(pCopy);
  return Sum == 1 ? 1 : 0;
}
