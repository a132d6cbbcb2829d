// Resolution variants: a name that begins with '!' opens the variant made for
// the display nearest to the one in use, trying the others in order of
// preference.  The records come from "MultiRes/Res.txt" (one folder name per
// line, "854_480", "w854_480_2", a leading '!' marking the start-up choice)
// and from QFFile_MultiResAddPath (name suffixes such as "_480").
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "QFFile/RedirectFileSystems.h"
#include "QFScreen/MSScreenRecord.h"
#include "QFSys/QFSys.h"
#include "XQMem/XQMem.h"

namespace {

// The records are set up on the main thread, but the first variant name may
// be met on the loading thread: one lock covers reading, adding and ordering.
std::recursive_mutex s_MultiResMutex;

bool s_Initialised = false;
char* s_pFileContents = nullptr;  // kept for the run: records point into it
int32_t s_MaxIndex = 0;
tResolution* s_pResolutions = nullptr;
tResolution** s_ppPrioritisedResolutions = nullptr;  // same claim, after the records
int32_t s_StartIndex = -1;

constexpr const char* kResFile = "MultiRes/Res.txt";

// Room for Count records and their preference list in one claim.
tResolution* ClaimRecords(int32_t Count) {
  const int64_t Bytes = static_cast<int64_t>(Count) * static_cast<int64_t>(sizeof(tResolution) + sizeof(tResolution*));
  if (Bytes > 0x7FFFFFFF) return nullptr;
  return static_cast<tResolution*>(tXQMem::Claim(static_cast<int32_t>(Bytes), XQMEM_NORMAL, __LINE__, "MultiRes"));
}

tResolution** ListOf(tResolution* pRecords, int32_t Count) {
  return reinterpret_cast<tResolution**>(pRecords + Count);
}

// Reads "%d" as sscanf would (blanks, sign, digits), saturating instead of
// overflowing; false when no digit follows.
bool ReadNumber(const char*& p, int32_t& Value) {
  const char* q = p;
  while (*q == ' ') ++q;
  bool bNegative = false;
  if (*q == '+' || *q == '-') bNegative = *q++ == '-';
  if (*q < '0' || *q > '9') return false;
  int64_t v = 0;
  for (; *q >= '0' && *q <= '9'; ++q) {
    v = v * 10 + (*q - '0');
    if (v > 0x80000000LL) v = 0x80000000LL;
  }
  if (bNegative) v = -v;
  if (v > 0x7FFFFFFF) v = 0x7FFFFFFF;
  Value = static_cast<int32_t>(v);
  p = q;
  return true;
}

// One line of the file (already cut at its end): "[!][w]X_Y[_ID]".
void ParseRecord(char* pLine, tResolution& Record, bool& bStart) {
  bStart = pLine[0] == '!';
  if (bStart) ++pLine;
  Record.m_Widescreen = pLine[0] == 'w' || pLine[0] == 'W';
  Record.m_Postfix = false;
  // Numbers that do not read count as 0; the ID stays "not given".
  Record.m_X = 0;
  Record.m_Y = 0;
  Record.m_ID = -1;
  const char* p = pLine + (Record.m_Widescreen ? 1 : 0);
  if (ReadNumber(p, Record.m_X) && *p == '_' && ReadNumber(++p, Record.m_Y) && *p == '_') ReadNumber(++p, Record.m_ID);
  Record.m_pPath = pLine;
}

int64_t Distance(int64_t a, int64_t b) { return a > b ? a - b : b - a; }

// Chooses the best record (locked).
void SetResolutionLocked(int32_t X, int32_t Y, bool bWidescreen, int32_t ID) {
  if (s_MaxIndex <= 0) return;
  int32_t Best = -1;
  // A display of height 0 (before the screen exists) has no aspect ratio, and
  // neither has a record of height 0: neither can be compared.
  if (Y != 0) {
    const float Target = static_cast<float>(X) / static_cast<float>(Y);
    float BestD = 100000.0f;
    int64_t BestDx = 10000, BestDid = 10000;
    for (int32_t i = 0; i < s_MaxIndex; ++i) {
      const tResolution& r = s_pResolutions[i];
      if (r.m_Y == 0) continue;
      const float d = std::fabs(static_cast<float>(r.m_X) / static_cast<float>(r.m_Y) - Target);
      const int64_t dx = Distance(r.m_X, X);
      const int64_t did = Distance(r.m_ID, ID);
      if (!(d <= BestD)) continue;
      bool bBecomes;
      if (d < BestD) {
        bBecomes = dx <= BestDx;
      } else {
        bBecomes = dx < BestDx || (dx == BestDx && did < BestDid);
        if (Best >= 0) {
          const tResolution& b = s_pResolutions[Best];
          if (b.m_Widescreen != bWidescreen && r.m_Widescreen == bWidescreen) bBecomes = true;
          if (1.7f - Target < 0.2f && b.m_Widescreen == bWidescreen && r.m_Widescreen != bWidescreen) bBecomes = true;
        }
      }
      if (bBecomes) {
        BestD = d;
        BestDx = dx;
        BestDid = did;
        Best = i;
      }
    }
  }
  // With no record chosen, the first in file order leads.
  if (Best < 0) Best = 0;

  // The best first, then alternately the nearest unused record below and above.
  int32_t n = 0;
  s_ppPrioritisedResolutions[n++] = &s_pResolutions[Best];
  int32_t Below = Best - 1, Above = Best + 1;
  bool bTakeBelow = true;
  while (n < s_MaxIndex) {
    if ((bTakeBelow && Below >= 0) || Above >= s_MaxIndex)
      s_ppPrioritisedResolutions[n++] = &s_pResolutions[Below--];
    else
      s_ppPrioritisedResolutions[n++] = &s_pResolutions[Above++];
    bTakeBelow = !bTakeBelow;
  }
}

void ParseLocked(char* pContents, int32_t Size) {
  s_Initialised = true;
  if (!pContents || Size <= 0) {
    if (pContents) tXQMem::Release(pContents);
    return;
  }
  s_pFileContents = pContents;
  // Lines end at any byte of 0x1F or below; a last line without such a byte
  // after it is not a record.
  int32_t Lines = 0;
  int32_t LineStart = 0;
  for (int32_t i = 0; i < Size; ++i) {
    if (static_cast<unsigned char>(pContents[i]) > 0x1F) continue;
    if (i > LineStart) ++Lines;
    LineStart = i + 1;
  }
  if (LineStart < Size) QFFAIL("4;MultiRes/Res.txt must end in a blank line");
  if (Lines == 0) return;

  tResolution* pRecords = ClaimRecords(Lines);
  if (!pRecords) return;
  s_pResolutions = pRecords;
  s_ppPrioritisedResolutions = ListOf(pRecords, Lines);
  int32_t Index = 0;
  LineStart = 0;
  for (int32_t i = 0; i < Size && Index < Lines; ++i) {
    if (static_cast<unsigned char>(pContents[i]) > 0x1F) continue;
    pContents[i] = '\0';
    if (i > LineStart) {
      bool bStart = false;
      ParseRecord(pContents + LineStart, s_pResolutions[Index], bStart);
      s_ppPrioritisedResolutions[Index] = &s_pResolutions[Index];
      if (bStart) s_StartIndex = Index;
      ++Index;
    }
    LineStart = i + 1;
  }
  s_MaxIndex = Index;

  if (s_StartIndex >= 0) {
    const tResolution& Start = s_pResolutions[s_StartIndex];
    SetResolutionLocked(Start.m_X, Start.m_Y, Start.m_Widescreen, Start.m_ID);
  } else {
    SetResolutionLocked(__QFScreen.Width, __QFScreen.Height,
                        QFSys_RestoreScreenAspect(QFSYS_SCREENASPECT_NORMAL), 0);
  }
}

void InitLocked() {
  if (s_Initialised) return;
  s_Initialised = true;
  char* pContents = nullptr;
  int32_t Size = 0;
  if (QFFile_GetSize(kResFile) > 0) {
    void* pBuffer = nullptr;
    Size = QFFile_ReadAll(kResFile, XQMEM_NORMAL, &pBuffer, 1);
    pContents = static_cast<char*>(pBuffer);
  }
  ParseLocked(pContents, Size);
}

// Builds candidate Index of a variant name (locked).
bool CandidateLocked(const char* pPath, int32_t Index, char* pResult, int32_t ResultSize) {
  const char* pName = pPath + 1;
  int Written;
  if (s_MaxIndex == 0) {
    if (Index != 0) return false;
    Written = std::snprintf(pResult, static_cast<size_t>(ResultSize), "%s", pName);
  } else {
    if (Index < 0 || Index >= s_MaxIndex) return false;
    const tResolution& r = *s_ppPrioritisedResolutions[Index];
    if (r.m_Postfix) {
      const char* pDot = std::strrchr(pName, '.');
      if (pDot)
        Written = std::snprintf(pResult, static_cast<size_t>(ResultSize), "%.*s%s.%s",
                                static_cast<int>(pDot - pName), pName, r.m_pPath, pDot + 1);
      else
        Written = std::snprintf(pResult, static_cast<size_t>(ResultSize), "%s%s", pName, r.m_pPath);
    } else {
      Written = std::snprintf(pResult, static_cast<size_t>(ResultSize), "MultiRes/%s/%s", r.m_pPath, pName);
    }
  }
  return Written >= 0 && Written < ResultSize;
}

}  // namespace

void QFFile_InitMultiRes() {
  std::lock_guard<std::recursive_mutex> Lock(s_MultiResMutex);
  InitLocked();
}

void QFFile_ParseMultiRes(char* pContents, int32_t Size) {
  std::lock_guard<std::recursive_mutex> Lock(s_MultiResMutex);
  QFFile_ReleaseMultiRes();
  ParseLocked(pContents, Size);
}

void QFFile_ReleaseMultiRes() {
  std::lock_guard<std::recursive_mutex> Lock(s_MultiResMutex);
  tXQMem::Release(s_pResolutions);
  tXQMem::Release(s_pFileContents);
  s_pResolutions = nullptr;
  s_ppPrioritisedResolutions = nullptr;
  s_pFileContents = nullptr;
  s_MaxIndex = 0;
  s_StartIndex = -1;
  s_Initialised = false;
}

void QFFile_MultiResAddPath(const char* pPath, int32_t X, int32_t Y, int32_t ID, bool Widescreen, bool Postfix) {
  std::lock_guard<std::recursive_mutex> Lock(s_MultiResMutex);
  InitLocked();
  const int32_t Count = s_MaxIndex + 1;
  tResolution* pRecords = ClaimRecords(Count);
  if (!pRecords) return;
  tResolution** ppList = ListOf(pRecords, Count);
  for (int32_t i = 0; i < s_MaxIndex; ++i) {
    pRecords[i] = s_pResolutions[i];
    ppList[i] = pRecords + (s_ppPrioritisedResolutions[i] - s_pResolutions);
  }
  tResolution& r = pRecords[s_MaxIndex];
  r.m_X = X;
  r.m_Y = Y;
  r.m_ID = ID;
  r.m_Widescreen = Widescreen;
  r.m_Postfix = Postfix;
  r.m_pPath = pPath ? pPath : "";
  ppList[s_MaxIndex] = &r;
  tXQMem::Release(s_pResolutions);
  s_pResolutions = pRecords;
  s_ppPrioritisedResolutions = ppList;
  s_MaxIndex = Count;
}

void QFFile_SetResolution(int32_t X, int32_t Y, bool Widescreen, int32_t ID) {
  std::lock_guard<std::recursive_mutex> Lock(s_MultiResMutex);
  SetResolutionLocked(X, Y, Widescreen, ID);
}

bool QFFile_MultiResCandidate(const char* pPath, int32_t Index, char* pResult, int32_t ResultSize) {
  if (!pPath || pPath[0] != '!' || !pResult || ResultSize <= 0) return false;
  std::lock_guard<std::recursive_mutex> Lock(s_MultiResMutex);
  InitLocked();
  return CandidateLocked(pPath, Index, pResult, ResultSize);
}

int32_t QFFile_MultiResCandidateCount() {
  std::lock_guard<std::recursive_mutex> Lock(s_MultiResMutex);
  InitLocked();
  return s_MaxIndex > 0 ? s_MaxIndex : 1;
}

const char* QFFile_StartMultiRes(const char* pPath) {
  if (!pPath || pPath[0] != '!') return pPath;
  thread_local char t_NewPath[QFFILE_MAX_PATH];
  const int32_t Count = QFFile_MultiResCandidateCount();
  for (int32_t i = 0; i < Count; ++i)
    if (QFFile_MultiResCandidate(pPath, i, t_NewPath, QFFILE_MAX_PATH)) return t_NewPath;
  // No candidate fits: the name stands for nothing.
  t_NewPath[0] = '\0';
  return t_NewPath;
}

// ---------------------------------------------------------------------------
// tMultiresSystem
// ---------------------------------------------------------------------------
bool tMultiresSystem::tMultiresSystemFileHandle::OpenRead(const char* pName, uint32_t Flags) {
  if (!pName || pName[0] != '!') return false;
  // The candidate and the place in the preference list belong to this open.
  char Candidate[QFFILE_MAX_PATH];
  const int32_t Count = QFFile_MultiResCandidateCount();
  for (int32_t i = 0; i < Count; ++i) {
    if (!QFFile_MultiResCandidate(pName, i, Candidate, QFFILE_MAX_PATH)) continue;
    m_pParent = QFFile_OpenRedirected(Candidate, Flags);
    if (m_pParent) return true;
  }
  return false;
}

tMultiresSystem::tMultiresSystem() { CreateFileHandles(); }

tMultiresSystem::~tMultiresSystem() = default;

tFileSystem::tFileHandle* tMultiresSystem::CreateFileHandle() {
  return new (XQMEM_NORMAL, __LINE__, "tMultiresSystem") tMultiresSystemFileHandle(this);
}
