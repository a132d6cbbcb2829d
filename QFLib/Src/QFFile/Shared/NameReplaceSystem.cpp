// Name remapping: whole names replaced by others from a table the game
// installs while its fonts start.
#include <cstring>
#include <mutex>

#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "QFFile/RedirectFileSystems.h"
#include "XQMem/XQMem.h"

namespace {

// Installed on the main thread, looked up by every open on any thread.
std::mutex s_RemapMutex;
const char* s_pReplacePairs[MAX_REPLACEPAIRS][2];
int32_t s_NumReplacePairs = 0;

char FoldChar(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  if (c == '\\') return '/';
  return c;
}

// Equal length, equal but for the case of A-Z, '\\' and '/' alike.
bool SameName(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (FoldChar(*a) != FoldChar(*b)) return false;
  return *a == *b;
}

}  // namespace

void QFFile_SetupNameRemapping(const char** pReplacePairs, bool Append) {
  std::lock_guard<std::mutex> Lock(s_RemapMutex);
  if (!Append) s_NumReplacePairs = 0;
  if (!pReplacePairs) return;
  for (const char** pp = pReplacePairs; pp[0]; pp += 2) {
    int32_t Index = s_NumReplacePairs;
    if (Index >= MAX_REPLACEPAIRS) {
      QFFAILF("QFFile_SetupNameRemapping: Maximum number of replace pairs reached (MAX_REPLACEPAIRS = %d)",
              MAX_REPLACEPAIRS);
      Index = MAX_REPLACEPAIRS - 1;
    } else {
      ++s_NumReplacePairs;
    }
    s_pReplacePairs[Index][0] = pp[0];
    s_pReplacePairs[Index][1] = pp[1] ? pp[1] : pp[0];
    // A from-name without a to-name maps to itself and ends the array.
    if (!pp[1]) break;
  }
}

const char* QFFile_CheckForRemappedName(const char* pFileName) {
  if (!pFileName) return pFileName;
  std::lock_guard<std::mutex> Lock(s_RemapMutex);
  for (int32_t i = 0; i < s_NumReplacePairs; ++i) {
    if (!SameName(pFileName, s_pReplacePairs[i][0])) continue;
    const char* pTo = s_pReplacePairs[i][1];
    // A replacement that names the name itself would reach this file system
    // again from the head of the chain: it counts as none.
    return SameName(pTo, pFileName) ? pFileName : pTo;
  }
  return pFileName;
}

bool tNameReplaceSystem::tNameReplaceFileHandle::OpenRead(const char* pName, uint32_t Flags) {
  const char* pReplacement = QFFile_CheckForRemappedName(pName);
  if (!pReplacement || pReplacement == pName) return false;
  m_pParent = QFFile_OpenRedirected(pReplacement, Flags);
  return m_pParent != nullptr;
}

tNameReplaceSystem::tNameReplaceSystem() { CreateFileHandles(); }

tNameReplaceSystem::~tNameReplaceSystem() = default;

tFileSystem::tFileHandle* tNameReplaceSystem::CreateFileHandle() {
  return new (XQMEM_NORMAL, __LINE__, "tNameReplaceSystem") tNameReplaceFileHandle(this);
}
