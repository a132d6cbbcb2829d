// The debug script reader.  The buffer is read with one spare zero byte after
// the data, so that a token that ends the file is terminated inside it.
#include "QFScript/QFScript.h"

#include <cstring>

#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "XQMem/XQMem.h"

namespace {

char* s_pScriptData = nullptr;
bool s_bScriptDataOwned = false;
char* s_pScriptPtr = nullptr;
char* s_pScriptEnd = nullptr;

void ReleaseScript() {
  if (s_bScriptDataOwned && s_pScriptData) tXQMem::Release(s_pScriptData);
  s_pScriptData = s_pScriptPtr = s_pScriptEnd = nullptr;
  s_bScriptDataOwned = false;
}

}  // namespace

int32_t QFScript_Load(const char* pFileName) {
  if (!pFileName) return 0;
  char Name[512];
  const size_t Length = std::strlen(pFileName);
  if (Length + 5 > sizeof Name) return 0;
  QFFile_AddExtension(pFileName, "txt", Name);
  ReleaseScript();
  void* pData = nullptr;
  const int32_t Size = QFFile_ReadAll(Name, XQMEM_NORMAL, &pData, 1);
  if (Size <= 0 || !pData) {
    if (pData) tXQMem::Release(pData);
    return 0;
  }
  s_pScriptData = static_cast<char*>(pData);
  s_bScriptDataOwned = true;
  s_pScriptPtr = s_pScriptData;
  s_pScriptEnd = s_pScriptData + Size;
  return Size;
}

void QFScript_SetData(char* pData, int32_t Size) {
  ReleaseScript();
  if (!pData || Size < 0) return;
  s_pScriptData = pData;
  s_pScriptPtr = pData;
  s_pScriptEnd = pData + Size;
}

char* QFScript_Parse() {
  if (!s_pScriptData) {
    QFFAIL("No script file loaded");
    return nullptr;
  }
  if (s_pScriptPtr >= s_pScriptEnd) return nullptr;
  char* pToken = nullptr;
  while (s_pScriptPtr < s_pScriptEnd) {
    char* p = s_pScriptPtr++;
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == ';') {
      // The comment runs to the end of the line.
      *p = 0;
      while (s_pScriptPtr < s_pScriptEnd && *s_pScriptPtr != '\n') ++s_pScriptPtr;
      if (pToken) return pToken;
      continue;
    }
    if (c > 32) {
      if (!pToken) pToken = p;
      continue;
    }
    if (pToken) {
      *p = 0;
      return pToken;
    }
  }
  // The spare byte after the data terminates a token that ends the file.
  if (pToken) *s_pScriptEnd = 0;
  return pToken;
}
