// Fuzz target: arbitrary bytes as a text in the fixture font, measured and
// plotted with every alignment, rotation, spreading and ellipsis flag, with
// and without a link array of the measured size, then each link drawn
// highlighted.  Nothing may read past the text's terminator or write past the
// stores and the link array.
#include <cstdint>
#include <cstring>

#include "QFFont/QFFont.h"
#include "Support/FuzzFonts.h"
#include "XQMem/XQMem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static FuzzFonts s_Fonts;
  if (Size > 1 << 16) return 0;
  char* pText = static_cast<char*>(tXQMem::Claim(static_cast<int32_t>(Size) + 1, XQMEM_NORMAL, __LINE__, "fuzz"));
  if (Size) std::memcpy(pText, pData, Size);
  pText[Size] = 0;
  FuzzFonts::Exercise(s_Fonts.Fixture(), pText);
  tXQMem::Release(pText);
  return 0;
}
