// The system record: language, locality and registry look-ups; byte order.
#include "QFSys/QFSys.h"

#include <strings.h>

// While pRegistry is null, every registry look-up answers with the caller's default.
tMSSystem g_MSSystem = {QFSYS_ENGLISH, QFSYS_DEFAULTLOCALITY, 0, 0, nullptr};

tQFSysLanguage QFSys_GetLanguage() { return g_MSSystem.Language; }

bool QFSys_SetLanguage(tQFSysLanguage Language) {
  g_MSSystem.Language = Language;
  return true;
}

tQFSysLocality QFSys_GetLocality() { return g_MSSystem.Locality; }

void QFSys_SetLocality(tQFSysLocality Locality) { g_MSSystem.Locality = Locality; }

namespace {
const tQFSys_Registry* FindRegEntry(const char* ID) {
  if (ID == nullptr || g_MSSystem.pRegistry == nullptr) return nullptr;
  // Names match without regard to case, and the first of any duplicates wins.
  for (int32_t i = 0; i < g_MSSystem.NumRegs; ++i)
    if (strcasecmp(g_MSSystem.pRegistry[i].pID, ID) == 0) return &g_MSSystem.pRegistry[i];
  return nullptr;
}
}  // namespace

// An entry parsed from a dword: value has null pData, so finding one returns null, not Default.
const char* QFSys_GetRegString(const char* ID, const char* Default) {
  const tQFSys_Registry* pEntry = FindRegEntry(ID);
  return pEntry ? pEntry->pData : Default;
}

// String and hex: entries are parsed with Int 0, so they give 0 here, not Default; dword:ffffffff
// gives -1.
int32_t QFSys_GetRegInt(const char* ID, int32_t Default) {
  const tQFSys_Registry* pEntry = FindRegEntry(ID);
  return pEntry ? static_cast<int32_t>(pEntry->Int) : Default;
}

int32_t QFSys_SetRegInt(const char* ID, int32_t Value) { return 0; }

// Count is in words, not bytes: 11 22 33 44 becomes 44 33 22 11 in place. Working bytewise, it
// needs no alignment.
void QFSys_Reverse32(void* pWords, int32_t Count) {
  uint8_t* p = static_cast<uint8_t*>(pWords);
  for (int32_t i = 0; i < Count; ++i, p += 4) {
    uint8_t t = p[0];
    p[0] = p[3];
    p[3] = t;
    t = p[1];
    p[1] = p[2];
    p[2] = t;
  }
}

// Count is in 16-bit values; zero or less changes nothing.
void QFSys_Reverse16(void* pValues, int32_t Count) {
  uint8_t* p = static_cast<uint8_t*>(pValues);
  for (int32_t i = 0; i < Count; ++i, p += 2) {
    const uint8_t t = p[0];
    p[0] = p[1];
    p[1] = t;
  }
}
