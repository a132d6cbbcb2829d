// Fuzz target: arbitrary bytes read as a ".fnt" file with a fixed one-page
// package; every code 0-0xFFFF is then mapped, kerned and measured, a marked-
// up text laid out and drawn on the recording back end, the replacement
// applied and the font released.  Nothing may read or write outside its
// buffers.
#include <cstdint>
#include <cstring>

#include "QFFont/QFFont.h"
#include "QFFont/QFFontEncoding.h"
#include "Support/FuzzFonts.h"
#include "XQMem/XQMem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static FuzzFonts s_Fonts;
  if (Size > 1 << 20) return 0;
  // A claim of exactly the input's size, so that a read past its end is seen.
  uint8_t* pCopy = static_cast<uint8_t*>(tXQMem::Claim(Size ? static_cast<int32_t>(Size) : 1, XQMEM_NORMAL, __LINE__, "fuzz"));
  if (Size) std::memcpy(pCopy, pData, Size);
  msfont* pFont = s_Fonts.Attach(QFFont_ParseFont(pCopy, static_cast<int32_t>(Size), "fuzz.fnt"));
  tXQMem::Release(pCopy);
  if (!pFont) return 0;
  qffontstyle Style;
  Style.pFont = pFont;
  for (int32_t Code = 0; Code <= 0xFFFF; ++Code) {
    const int32_t Glyph = QFFont_FixupUnicode(pFont, Code);
    QFFont_FixupUnicodeWErr(pFont, Code);
    QFFont_GetKernedWidth(pFont, Glyph + 32, (Code & 0xFF) + 32);
    char Text[8] = {};
    QFFont_EncodeChar(static_cast<uint16_t>(Code), Text);
    QFFont_GetWidth(&Style, Text, nullptr);
    const char* p = Text;
    QFFont_GetOneCharWidth(&Style, p);
  }
  FuzzFonts::Exercise(pFont, "Quiz {go/}night{} \xE9\x41-t\tab\n{//fuzzfont/page0#} {{x}} [tag] \x7F");
  QFFont_SetUnmappedCharReplacement(pFont, static_cast<uint16_t>('?'));
  QFFont_SetUnmappedCharReplacement(pFont, static_cast<uint16_t>(0x20AC));
  QFFont_ReleaseFont(pFont);
  return 0;
}
