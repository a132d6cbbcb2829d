// Placeholder of the fact sheet's texts until the fact sheet screen is
// built: the setters keep what they are given in bounded buffers, which the
// readers return; nothing is shown.
#include "QFFont/QFFontEncoding.h"
#include "Screen/ScreenFactSheet.h"

namespace {
char s_FactStrings[tScreenFactSheet::NUM_FACTS][tScreenFactSheet::FACT_SIZE];
char s_MediaPath[tScreenFactSheet::PATH_SIZE];
}  // namespace

void tScreenFactSheet::SetFactString(int32_t FactNum, const char* pText) {
  if (FactNum < 0 || FactNum >= NUM_FACTS) return;
  QFFont_EncodeStringNCopy(s_FactStrings[FactNum], pText ? pText : "", FACT_SIZE);
}

void tScreenFactSheet::SetImage(int32_t, const char* pPath) {
  QFFont_EncodeStringNCopy(s_MediaPath, pPath ? pPath : "", PATH_SIZE);
}

const char* tScreenFactSheet::GetFactString(int32_t FactNum) {
  return FactNum >= 0 && FactNum < NUM_FACTS ? s_FactStrings[FactNum] : "";
}

const char* tScreenFactSheet::GetImage() { return s_MediaPath; }
