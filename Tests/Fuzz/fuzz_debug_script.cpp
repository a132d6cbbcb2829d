// Fuzz target: arbitrary bytes as a debug script, read through the file layer
// (QFScript_Load) and from a claim of exactly the data and its spare byte
// (QFScript_SetData), each parsed to the end.  Every token must be non-empty,
// hold no byte of 32 or less and no ';', and the two reads must agree.  The
// copy is then read again as the model viewer's "lights.txt" into its light
// records, whose light multiplier never passes its clamp of 511.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "QFModel/QFModelViewer.h"
#include "QFScript/QFScript.h"
#include "Support/FuzzFileLayer.h"
#include "XQMem/XQMem.h"

namespace {

struct tFixture {
  TempFolder m_Root{"orbian-fuzz-script"};
  tFixture() { FuzzFileLayer_Start(m_Root); }
};

std::vector<std::string> ParseAll() {
  std::vector<std::string> Tokens;
  while (const char* p = QFScript_Parse()) {
    const size_t n = std::strlen(p);
    if (n == 0) __builtin_trap();
    for (size_t i = 0; i < n; ++i)
      if (static_cast<unsigned char>(p[i]) <= 32 || p[i] == ';') __builtin_trap();
    Tokens.emplace_back(p, n);
  }
  return Tokens;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFixture s_Fixture;
  if (Size > (1u << 16)) return 0;
  s_Fixture.m_Root.WriteBytes("disc/script.txt", pData, Size);
  std::vector<std::string> FromFile;
  if (QFScript_Load("script") == static_cast<int32_t>(Size)) FromFile = ParseAll();

  char* pCopy = static_cast<char*>(tXQMem::Claim(static_cast<int32_t>(Size) + 1, XQMEM_NORMAL, __LINE__, "fuzz"));
  if (!pCopy) return 0;
  if (Size) std::memcpy(pCopy, pData, Size);
  pCopy[Size] = 0;
  QFScript_SetData(pCopy, static_cast<int32_t>(Size));
  const std::vector<std::string> FromCopy = ParseAll();
  if (Size) std::memcpy(pCopy, pData, Size);
  pCopy[Size] = 0;
  QFScript_SetData(pCopy, static_cast<int32_t>(Size));
  tQFModelViewer::s_AmbientCol[3] = 0;
  QFModel_ParseLights();
  if (tQFModelViewer::s_AmbientCol[3] > 511) __builtin_trap();
  QFScript_SetData(nullptr, 0);
  tXQMem::Release(pCopy);
  if (Size && FromFile != FromCopy) __builtin_trap();
  return 0;
}
