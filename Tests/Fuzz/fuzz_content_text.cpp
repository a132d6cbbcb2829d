// Content texts: an arbitrary text converted, then its alternatives swapped
// with the unit options flipped and swapped back; the bytes must come back
// as they were after the conversion, and nothing is read or written outside
// the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "DB/DBPackage.h"
#include "QFDebug/QFDebug.h"
#include "SaveGame/OrbianSaveSystem.h"

namespace {
void QuietReport(const char*, int32_t, const char*, const char*, int32_t*, tAssertLevel) {}
[[maybe_unused]] const bool s_bQuiet = (QFDebug_SetReportHook(QuietReport), true);

void Units(bool bDistance, bool bSpeed, bool bTemperature) {
  tOrbianSaveSystem* pSave = tOrbianSaveSystem::Get();
  pSave->SetActiveProfile(0);
  tProfile* p = pSave->GetProfile(0);
  p->SetUseMetricDistance(bDistance);
  p->SetUseMetricSpeed(bSpeed);
  p->SetUseMetricTemperature(bTemperature);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  if (Size < 1) return 0;
  // The first byte chooses the options; the rest, cut at its first zero, is
  // the text, in a buffer of exactly its bytes.
  const uint8_t Options = pData[0];
  const char* pText = reinterpret_cast<const char*>(pData + 1);
  const size_t Length = strnlen(pText, Size - 1);
  std::vector<char> Text(pText, pText + Length);
  Text.push_back(0);
  const bool d = Options & 1, s = Options & 2, t = Options & 4;
  Units(d, s, t);
  const uint32_t Blocks = tDBPackage::ConvertRawString(Text.data(), 0);
  const std::vector<char> Converted = Text;
  const char* pEnd = Text.data() + Text.size();
  Units(!d, !s, !t);
  tDBPackage::ConvertFormattedString(Text.data(), Blocks, pEnd);
  Units(d, s, t);
  tDBPackage::ConvertFormattedString(Text.data(), Blocks, pEnd);
  if (Text != Converted) std::abort();
  tOrbianSaveSystem::Get()->SetActiveProfile(-1);
  return 0;
}
