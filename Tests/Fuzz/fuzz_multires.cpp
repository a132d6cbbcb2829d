// "MultiRes/Res.txt" from arbitrary bytes, on a display size taken from the
// input; then a choice for another display and the candidates of variant
// names.  Nothing may read past the text or divide by zero, and every
// candidate must fit its buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Platform/ByteOrder.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/FileSystem.h"
#include "QFFile/QFFile.h"
#include "QFScreen/QFScreen.h"
#include "Support/TestSettings.h"
#include "XQMem/XQMem.h"

namespace {
void QuietReport(const char*, int32_t, const char*, const char*, int32_t*, tAssertLevel) {}
[[maybe_unused]] const bool s_bQuiet = (QFDebug_SetReportHook(QuietReport), true);

int32_t Read32(const uint8_t* p) { return static_cast<int32_t>(ByteOrder_LoadLE32(p)); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  if (Size < 17) return 0;
  __QFScreen.Width = Read32(pData);
  __QFScreen.Height = Read32(pData + 4);
  const int32_t X = Read32(pData + 8);
  const int32_t Y = Read32(pData + 12);
  const uint8_t Flags = pData[16];
  TestSettings_SetWideScreen(Flags & 1);
  pData += 17;
  Size -= 17;

  // The variants keep the text: it is handed over in a claim of its exact size.
  char* pText = nullptr;
  if (Size > 0) {
    pText = static_cast<char*>(tXQMem::Claim(static_cast<int32_t>(Size), XQMEM_NORMAL, __LINE__, "fuzz"));
    if (!pText) return 0;
    std::memcpy(pText, pData, Size);
  }
  QFFile_ParseMultiRes(pText, static_cast<int32_t>(Size));
  if (Flags & 2) QFFile_MultiResAddPath("_480", X, Y, -1, (Flags & 4) != 0, true);
  if (Flags & 8) QFFile_SetResolution(X, Y, (Flags & 16) != 0, static_cast<int8_t>(Flags));

  char Candidate[QFFILE_MAX_PATH];
  for (const char* pName : {"!fonts\\title.fnt", "!noextension", "!a.b\\c"}) {
    const int32_t Count = QFFile_MultiResCandidateCount();
    for (int32_t i = 0; i < Count; ++i)
      if (QFFile_MultiResCandidate(pName, i, Candidate, sizeof(Candidate)) &&
          std::strlen(Candidate) >= sizeof(Candidate))
        std::abort();
    if (std::strlen(QFFile_StartMultiRes(pName)) >= QFFILE_MAX_PATH) std::abort();
  }
  QFFile_ReleaseMultiRes();
  return 0;
}
