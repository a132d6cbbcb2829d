// The screen-description reader: text sources, the tokeniser, attributes,
// the text and parameter buffers, defines, templates, includes and the
// reader's class-wide state.  The "MenuLib" element and the load elements are
// in MLXMLMenuLib.cpp, the value conversions in MLXMLValues.cpp.
#include "MenuLib/MLXML.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "MLXMLInternal.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "QFSys/MSSys.h"
#include "QFThread/QFMutex.h"
#include "XQMem/XQMem.h"

char* const tMLXML::CLOSED = reinterpret_cast<char*>(static_cast<intptr_t>(-1));

tMLScreen* tMLXML::m_pScreen = nullptr;
tMLXML::tTextFile* tMLXML::m_pCachedIncludes = nullptr;
tMLXML::tTextFile* tMLXML::m_pTemplates = nullptr;
tMLXML::tPollLoadFn tMLXML::m_pPollLoadFn = nullptr;
void* tMLXML::m_pLoadFnData = nullptr;
int32_t tMLXML::m_MinLoadPercent = 0;
int32_t tMLXML::m_MaxLoadPercent = 100;
int32_t tMLXML::m_PercentLoaded = 0;
char* tMLXML::m_pTextBuffer = nullptr;
char* tMLXML::m_pTextBufferEnd = nullptr;
char* tMLXML::m_pCurrentTextBufferPos = nullptr;
int32_t tMLXML::m_Level = 0;
char* tMLXML::m_pBuffer = nullptr;
char* tMLXML::m_pBufferStart = nullptr;
char* tMLXML::m_pBufferEnd = nullptr;
tMLXML::tDefine* tMLXML::tDefine::m_pList = nullptr;
int32_t tMLXML::tDefine::m_GlobalLevel = 0;

namespace {

// The running loads of the thread that holds "MLXMLMutex", outermost first,
// with the description file each reads.
struct tRunningLoad {
  tMLXML* m_pXML;
  char m_Path[tMLXML::MAXPATH];
};
tRunningLoad s_Running[tMLXML::MAXSCREENLOADS + 1];
int32_t s_NumRunning = 0;

// The text buffer: blocks chained in the order they are used.
struct tTextBlock {
  tTextBlock* m_pNext;
  int32_t m_Size;
  char* Data() { return reinterpret_cast<char*>(this + 1); }
};
tTextBlock* s_pFirstBlock = nullptr;
tTextBlock* s_pCurrentBlock = nullptr;

// The body of the template being recorded.
char* s_pRecord = nullptr;
int32_t s_RecordLength = 0;
int32_t s_RecordCapacity = 0;
int32_t s_RecordDepth = 0;
bool s_RecordFailed = false;

constexpr char ENTITY_NAMES[][6] = {"amp;", "lt;", "gt;", "quot;", "apos;"};
constexpr char ENTITY_CHARS[] = {'&', '<', '>', '"', '\''};

// The entity at p (just after its '&', before pEnd): its character and
// length after the '&', or 0.
int32_t MatchEntity(const char* p, const char* pEnd, char* pChar) {
  for (int32_t i = 0; i < 5; ++i) {
    const int32_t Length = static_cast<int32_t>(strlen(ENTITY_NAMES[i]));
    if (pEnd - p >= Length && strncasecmp(p, ENTITY_NAMES[i], static_cast<size_t>(Length)) == 0) {
      *pChar = ENTITY_CHARS[i];
      return Length;
    }
  }
  return 0;
}

void* Claim(int32_t Bytes) {
  if (Bytes <= 0) return nullptr;
  return tXQMem::Claim(Bytes, XQMEM_NORMAL, __LINE__, "MLXML.cpp");
}

void Release(void* p) {
  if (p) tXQMem::Release(p);
}

// Appends to the recorded body; false (and the recording fails) when no room
// can be claimed.
bool Record(const char* pText, int32_t Length) {
  if (Length <= 0) return true;
  if (s_RecordFailed) return false;
  if (s_RecordLength + Length + 1 > s_RecordCapacity) {
    int64_t Capacity = s_RecordCapacity ? s_RecordCapacity : 1024;
    while (Capacity < s_RecordLength + Length + 1) Capacity *= 2;
    char* pNew = Capacity <= INT32_MAX ? static_cast<char*>(Claim(static_cast<int32_t>(Capacity))) : nullptr;
    if (!pNew) {
      s_RecordFailed = true;
      return false;
    }
    if (s_pRecord) {
      memcpy(pNew, s_pRecord, static_cast<size_t>(s_RecordLength));
      Release(s_pRecord);
    }
    s_pRecord = pNew;
    s_RecordCapacity = static_cast<int32_t>(Capacity);
  }
  memcpy(s_pRecord + s_RecordLength, pText, static_cast<size_t>(Length));
  s_RecordLength += Length;
  s_pRecord[s_RecordLength] = 0;
  return true;
}

void Record(const char* pText) { Record(pText, static_cast<int32_t>(strlen(pText))); }

void ResetRecord() {
  s_RecordLength = 0;
  s_RecordDepth = 0;
  s_RecordFailed = false;
}

// The source is in the chain of one of the running loads.
bool IsInAnyChain(const tMLXML::tTextFile* pSource) {
  for (int32_t i = 0; i < s_NumRunning; ++i)
    for (const tMLXML::tTextFile* p = s_Running[i].m_pXML->m_pTextFile; p; p = p->m_pPreviousFile)
      if (p == pSource) return true;
  return false;
}

}  // namespace

bool MLXML_IsWhite(char c) { return static_cast<int8_t>(c) <= 32; }

// ---------------------------------------------------------------------------
// Text sources
// ---------------------------------------------------------------------------
static void ClearSource(tMLXML::tTextFile& rFile, tMLXML* pMLXML) {
  rFile.m_Version = 1;
  rFile.m_Template = false;
  rFile.m_Path[0] = 0;
  rFile.m_ParameterNum = 0;
  rFile.m_NumParameters = 0;
  rFile.m_pData = nullptr;
  rFile.m_pCache = nullptr;
  rFile.m_pCacheContainedWithin = nullptr;
  rFile.m_pFile = nullptr;
  rFile.m_pEnd = nullptr;
  rFile.m_pLine = nullptr;
  rFile.m_LoadedAssets = false;
  rFile.m_pParameters = nullptr;
  rFile.m_LineNumber = 1;
  rFile.m_pPreviousFile = nullptr;
  rFile.m_pNextTemplate = nullptr;
  rFile.m_pMLXML = pMLXML;
  rFile.m_NonParameterCharacterCount = 0;
  rFile.m_CacheLength = 0;
  rFile.m_Cached = false;
  rFile.m_OpenPending = false;
}

tMLXML::tTextFile::tTextFile(tMLXML* pMLXML, const char* pPath, tTextFile* pPreviousFile, bool Cache) {
  ClearSource(*this, pMLXML);
  if (m_pPollLoadFn) m_pPollLoadFn(m_PercentLoaded, m_pLoadFnData);
  snprintf(m_Path, sizeof(m_Path), "%s", pPath ? pPath : "");
  m_pPreviousFile = pPreviousFile;
  m_Cached = Cache;
  const int32_t Size = pPath ? QFFile_GetSize(pPath) : -1;
  // Screen descriptions are the disc's: one that is missing or empty is a
  // disc that cannot be read, which the game cannot go on without.
  if (Size < 1) {
    MSSys_ReportUnreadableDisc("the screen file %s is missing or empty", m_Path);
    QFFAILF("6;Could not load screen '%s'", m_Path);
    return;
  }
  // The text and its terminator; a cached file keeps an untouched copy
  // after them, 4-aligned, to be copied back when it is included again.
  const int64_t CopyOffset = (static_cast<int64_t>(Size) + 1 + 3) & ~static_cast<int64_t>(3);
  const int64_t Extra = Cache ? CopyOffset : 1;
  if (static_cast<int64_t>(Size) + Extra > INT32_MAX) {
    QFFAILF("6;Could not load screen '%s'", m_Path);
    return;
  }
  void* pData = nullptr;
  const int32_t Read = QFFile_ReadAll(m_Path, XQMEM_NORMAL, &pData, static_cast<int32_t>(Extra));
  // A file that changed size since it was measured is not trusted.
  if (Read != Size) {
    MSSys_ReportUnreadableDisc("the screen file %s cannot be read whole", m_Path);
    Release(pData);
    return;
  }
  m_pData = static_cast<char*>(pData);
  m_pEnd = m_pData + Size;
  *m_pEnd = 0;
  m_pFile = m_pLine = m_pData;
  if (Cache) memcpy(m_pData + CopyOffset, m_pData, static_cast<size_t>(Size));
}

tMLXML::tTextFile::tTextFile(tMLXML* pMLXML, const char* pName, int32_t NumParameters) {
  ClearSource(*this, pMLXML);
  m_Template = true;
  snprintf(m_Path, sizeof(m_Path), "%s", pName ? pName : "");
  if (NumParameters > 0) {
    m_pParameters = static_cast<tParameter*>(Claim(NumParameters * static_cast<int32_t>(sizeof(tParameter))));
    if (m_pParameters) {
      m_NumParameters = NumParameters;
      memset(m_pParameters, 0, static_cast<size_t>(NumParameters) * sizeof(tParameter));
    }
  }
}

tMLXML::tTextFile::~tTextFile() {
  Release(m_pCache);
  m_pCache = nullptr;
  ReleaseTemplatesThatUse(this);
  Release(m_pParameters);
  Release(m_pData);
}

void tMLXML::tTextFile::ReleaseTemplatesThatUse(tTextFile* pSource) {
  bool Found = true;
  while (Found) {
    Found = false;
    tTextFile** ppLink = &m_pTemplates;
    for (tTextFile* p = m_pTemplates; p; ppLink = &p->m_pNextTemplate, p = p->m_pNextTemplate) {
      if (p->m_pCacheContainedWithin != pSource) continue;
      *ppLink = p->m_pNextTemplate;
      QFDelete(p);
      Found = true;
      break;
    }
  }
}

tMLXML::tTextFile::tParameter* tMLXML::tTextFile::FindParameter(const char* pName) {
  for (int32_t i = 0; i < m_ParameterNum; ++i)
    if (strcasecmp(m_pParameters[i].m_Name, pName) == 0) return &m_pParameters[i];
  return nullptr;
}

namespace {

// One pair of '|' in a template body from Start: the name between them
// (Start + 1 to End), or false when no second '|' follows.
bool FindPipePair(const char* pBody, int32_t Length, int32_t Start, int32_t* pEnd) {
  for (int32_t i = Start + 1; i < Length; ++i)
    if (pBody[i] == '|') {
      *pEnd = i;
      return true;
    }
  return false;
}

// The registered parameter of a reference (the name cut to 31 characters,
// letter case counting), or null.
tMLXML::tTextFile::tParameter* FindReference(tMLXML::tTextFile& rTemplate, const char* pName, int32_t Length) {
  if (Length >= tMLXML::MAXNAME) Length = tMLXML::MAXNAME - 1;
  for (int32_t i = 0; i < rTemplate.m_ParameterNum; ++i) {
    tMLXML::tTextFile::tParameter& rParameter = rTemplate.m_pParameters[i];
    if (static_cast<int32_t>(strlen(rParameter.m_Name)) == Length &&
        strncmp(rParameter.m_Name, pName, static_cast<size_t>(Length)) == 0)
      return &rParameter;
  }
  return nullptr;
}

}  // namespace

void tMLXML::tTextFile::SetContent(const char* pText, int32_t Length, tTextFile* pContainedWithin) {
  Release(m_pCache);
  m_pCache = nullptr;
  m_CacheLength = 0;
  m_ParameterNum = 0;
  m_NonParameterCharacterCount = 0;
  m_pCacheContainedWithin = pContainedWithin;
  if (!pText || Length <= 0) return;
  m_pCache = static_cast<char*>(Claim(Length + 1));
  if (!m_pCache) return;
  memcpy(m_pCache, pText, static_cast<size_t>(Length));
  m_pCache[Length] = 0;
  m_CacheLength = Length;

  const int32_t Line = pContainedWithin ? pContainedWithin->m_LineNumber : 0;
  const char* pPath = pContainedWithin ? pContainedWithin->m_Path : "";
  int32_t i = 0;
  while (i < Length) {
    int32_t End = 0;
    if (m_pCache[i] != '|' || !FindPipePair(m_pCache, Length, i, &End)) {
      ++m_NonParameterCharacterCount;
      ++i;
      continue;
    }
    const char* pName = m_pCache + i + 1;
    const int32_t NameLength = End - i - 1;
    if (NameLength < 2 || tDefine::Find(pName, NameLength)) {
      // "||" and a one-letter name become one '|'; a define stays as written.
      m_NonParameterCharacterCount += NameLength < 2 ? 1 : NameLength + 2;
      i = End + 1;
      continue;
    }
    if (NameLength >= MAXNAME) QFFAILF("6;Parameter names must be less than 32 characters at line %d of %s", Line, pPath);
    if (tParameter* pParameter = FindReference(*this, pName, NameLength)) {
      ++pParameter->m_TimesUsed;
    } else if (m_ParameterNum < m_NumParameters) {
      tParameter& rNew = m_pParameters[m_ParameterNum++];
      const int32_t Kept = NameLength < MAXNAME ? NameLength : MAXNAME - 1;
      memcpy(rNew.m_Name, pName, static_cast<size_t>(Kept));
      rNew.m_Name[Kept] = 0;
      rNew.m_pValue = nullptr;
      rNew.m_TimesUsed = 1;
    } else if (pContainedWithin) {
      QFFAILF("6;Too many parameters added to '%s' template defined at line %d of '%s'", m_Path, Line, pPath);
    } else {
      QFFAILF("6;Too many parameters added to '%s' template", m_Path);
    }
    i = End + 1;
  }
}

namespace {

// The expansion of a template body into pOut (null: only measured); answers
// its length.
int64_t ExpandTemplate(tMLXML::tTextFile& rTemplate, char* pOut, bool Report) {
  const char* pBody = rTemplate.m_pCache;
  const int32_t Length = rTemplate.m_CacheLength;
  int64_t Out = 0;
  auto Put = [&](const char* p, int64_t Count) {
    if (pOut) memcpy(pOut + Out, p, static_cast<size_t>(Count));
    Out += Count;
  };
  int32_t i = 0;
  while (i < Length) {
    int32_t End = 0;
    if (pBody[i] != '|' || !FindPipePair(pBody, Length, i, &End)) {
      Put(pBody + i, 1);
      ++i;
      continue;
    }
    const char* pName = pBody + i + 1;
    const int32_t NameLength = End - i - 1;
    if (NameLength < 2) {
      Put("|", 1);
    } else if (tMLXML::tTextFile::tParameter* pParameter = FindReference(rTemplate, pName, NameLength)) {
      if (pParameter->m_pValue) Put(pParameter->m_pValue, static_cast<int64_t>(strlen(pParameter->m_pValue)));
    } else if (tMLXML::tDefine::Find(pName, NameLength)) {
      Put(pBody + i, NameLength + 2);
    } else if (Report && rTemplate.m_ParameterNum < rTemplate.m_NumParameters) {
      // Neither a parameter nor a define, though the template had room for it.
      QFFAILF("6;Bug!");
    }
    i = End + 1;
  }
  return Out;
}

}  // namespace

void tMLXML::tTextFile::UseAgain(tTextFile* pPreviousFile) {
  m_pPreviousFile = pPreviousFile;
  m_LineNumber = 1;
  m_OpenPending = false;
  if (!m_Template) {
    // A cached file: its untouched copy back over the text.
    if (m_pData) {
      const int64_t Size = m_pEnd - m_pData;
      const int64_t CopyOffset = (Size + 1 + 3) & ~static_cast<int64_t>(3);
      memcpy(m_pData, m_pData + CopyOffset, static_cast<size_t>(Size));
      *m_pEnd = 0;
    }
    m_pFile = m_pLine = m_pData;
    return;
  }
  Release(m_pData);
  m_pData = m_pFile = m_pEnd = m_pLine = nullptr;
  const int64_t Length = ExpandTemplate(*this, nullptr, true);
  if (Length <= 0 || Length >= INT32_MAX) return;
  m_pData = static_cast<char*>(Claim(static_cast<int32_t>(Length) + 1));
  if (!m_pData) return;
  ExpandTemplate(*this, m_pData, false);
  m_pEnd = m_pData + Length;
  *m_pEnd = 0;
  m_pFile = m_pLine = m_pData;
}

// ---------------------------------------------------------------------------
// Defines
// ---------------------------------------------------------------------------
tMLXML::tDefine::tDefine(const char* pID, const char* pValue) : m_pID(nullptr), m_pValue(nullptr), m_Level(m_GlobalLevel) {
  const size_t IDLength = strlen(pID);
  const size_t ValueLength = strlen(pValue);
  if (IDLength + ValueLength + 2 > static_cast<size_t>(INT32_MAX)) return;
  char* pText = static_cast<char*>(Claim(static_cast<int32_t>(IDLength + ValueLength + 2)));
  if (!pText) return;
  memcpy(pText, pID, IDLength + 1);
  memcpy(pText + IDLength + 1, pValue, ValueLength + 1);
  m_pID = pText;
  m_pValue = pText + IDLength + 1;
  if (m_pList) LinkNodeBefore(*m_pList);
  m_pList = this;
}

tMLXML::tDefine::~tDefine() {
  if (m_pList == this) m_pList = GetNext();
  UnLinkNodeFwd();
  Release(m_pID);
}

tMLXML::tDefine* tMLXML::tDefine::Find(const char* pID, int32_t Length) {
  if (!pID) return nullptr;
  const size_t Count = Length < 0 ? strlen(pID) : static_cast<size_t>(Length);
  for (tDefine* p = m_pList; p; p = p->GetNext())
    if (strlen(p->m_pID) == Count && strncmp(p->m_pID, pID, Count) == 0) return p;
  return nullptr;
}

void tMLXML::tDefine::SetLevel(int32_t Level) {
  m_GlobalLevel = Level;
  tDefine* p = m_pList;
  while (p) {
    tDefine* pNext = p->GetNext();
    if (p->m_Level > Level) QFDelete(p);
    p = pNext;
  }
}

void tMLXML::tDefine::ReleaseAll() {
  while (m_pList) QFDelete(m_pList);
}

// ---------------------------------------------------------------------------
// The reader
// ---------------------------------------------------------------------------
void tMLXML::ClaimBuffer(int32_t Size) {
  Release(m_pBufferStart);
  m_pBuffer = m_pBufferStart = m_pBufferEnd = nullptr;
  if (Size <= 0) return;
  m_pBufferStart = static_cast<char*>(Claim(Size));
  if (!m_pBufferStart) return;
  m_pBuffer = m_pBufferStart;
  m_pBufferEnd = m_pBufferStart + Size;
}

tMLXML::tMLXML()
    : m_pTextFile(nullptr),
      m_pParsingTemplate(nullptr),
      m_pUsingTemplate(nullptr),
      m_IgnoreTags(false),
      m_NumAttributes(0),
      m_IgnoreAssets(false),
      m_AutoClose(false),
      m_pAttributes{},
      m_pValues{},
      m_pParent(nullptr),
      m_pAttachAfter(nullptr) {
  tQFMutex& rMutex = GetMutex();
  rMutex.Lock(tQFMutex::WAIT_INFINITE);
  if (m_Level == 0) ClaimBuffer(PARAMETERBUFFERSIZE);
  ++m_Level;
  rMutex.Unlock();
}

tMLXML::~tMLXML() {
  tQFMutex& rMutex = GetMutex();
  rMutex.Lock(tQFMutex::WAIT_INFINITE);
  // Sources left by a load that was not finished go with the reader.
  while (m_pTextFile) {
    tTextFile* p = m_pTextFile;
    m_pTextFile = p->m_pPreviousFile;
    p->m_pPreviousFile = nullptr;
    if (!p->m_Template) QFDelete(p);
  }
  if (--m_Level == 0) ClaimBuffer(0);
  rMutex.Unlock();
}

tQFMutex& tMLXML::GetMutex() {
  static tQFMutex s_Mutex("MLXMLMutex");
  return s_Mutex;
}

void tMLXML::SetLoadPollFn(tPollLoadFn pFn, void* pData) {
  m_pPollLoadFn = pFn;
  m_pLoadFnData = pData;
}

bool tMLXML::IsLoading(const char* pPath) {
  if (!pPath) return false;
  tQFMutex& rMutex = GetMutex();
  // Only the thread that runs the loads can see them: another thread waits
  // here until they are over.
  rMutex.Lock(tQFMutex::WAIT_INFINITE);
  bool Found = false;
  for (int32_t i = 0; i < s_NumRunning && !Found; ++i) Found = strcasecmp(s_Running[i].m_Path, pPath) == 0;
  rMutex.Unlock();
  return Found;
}

int32_t tMLXML::GetLoadDepth() { return s_NumRunning; }

int32_t tMLXML::GetLineNumber() const { return m_pTextFile ? m_pTextFile->m_LineNumber : 0; }

const char* tMLXML::GetPath() const { return m_pTextFile ? m_pTextFile->m_Path : ""; }

void tMLXML::ReleaseCache() {
  tQFMutex& rMutex = GetMutex();
  rMutex.Lock(tQFMutex::WAIT_INFINITE);
  while (tTextFile* p = m_pCachedIncludes) {
    m_pCachedIncludes = p->m_pPreviousFile;
    p->m_pPreviousFile = nullptr;
    QFDelete(p);
  }
  rMutex.Unlock();
}

void tMLXML::Load(const char* pPath, bool IgnoreAssets, tMLBaseControl* pParent, tMLScreen* pScreen) {
  if (!pPath) return;
  tQFMutex& rMutex = GetMutex();
  rMutex.Lock(tQFMutex::WAIT_INFINITE);
  if (strlen(pPath) >= MAXPATH || s_NumRunning > MAXSCREENLOADS) {
    QFFAILF("6;Could not load screen '%s'", pPath);
    rMutex.Unlock();
    return;
  }
  // The menu lock comes after this reader's mutex: a thread that holds it
  // could wait here for a load on another thread that waits for it.
  QFASSERTL(s_NumRunning > 0 || !tMenuLib::IsLockHeld(), ASSERT_ERROR,
            "A screen description is loaded by a thread that holds the menu lock");
  char Scope[MAXPATH + 16];
  snprintf(Scope, sizeof(Scope), "Load XML '%s'", pPath);
  QFDebug_StartScope(Scope, "menulib");

  tRunningLoad& rRunning = s_Running[s_NumRunning++];
  rRunning.m_pXML = this;
  snprintf(rRunning.m_Path, sizeof(rRunning.m_Path), "%s", pPath);

  tMLScreen* pSavedScreen = m_pScreen;
  m_pScreen = pScreen;
  m_AutoClose = false;
  m_IgnoreAssets = IgnoreAssets;
  m_pParent = pParent;
  m_pTextFile = new (XQMEM_NORMAL, __LINE__, __FILE__) tTextFile(this, pPath, nullptr, false);
  while (m_pTextFile) {
    while (m_pTextFile && !(m_pTextFile->IsUsedUp() && !m_pTextFile->m_OpenPending)) {
      char* pContents = nullptr;
      // At the top level any closing tag is taken without a report: the
      // elements around "MenuLib" are skipped token by token.
      char* pTag = Parse(&pContents, "all");
      if (pTag && pTag != CLOSED && strcasecmp(pTag, "menulib") == 0) {
        ReadAttributes(&pContents);
        ParseMenuLibTag(pContents);
      }
    }
    if (!m_pTextFile) break;
    tTextFile* pDone = m_pTextFile;
    m_pTextFile = pDone->m_pPreviousFile;
    pDone->m_pPreviousFile = nullptr;
    if (pDone->m_Template) continue;
    if (pDone->m_Cached) {
      pDone->m_pPreviousFile = m_pCachedIncludes;
      m_pCachedIncludes = pDone;
    } else {
      QFDelete(pDone);
    }
  }
  m_pParsingTemplate = nullptr;
  m_pUsingTemplate = nullptr;
  ResetRecord();

  m_pScreen = pSavedScreen;
  --s_NumRunning;
  if (!m_pScreen) tPlaceHolder::ReportErrors(true);
  QFDebug_EndScope();
  rMutex.Unlock();
}

// ---------------------------------------------------------------------------
// Tokens
// ---------------------------------------------------------------------------
void tMLXML::SkipWhiteSpace() {
  tTextFile* pFile = m_pTextFile;
  if (!pFile || pFile->m_OpenPending) return;
  while (pFile->m_pFile < pFile->m_pEnd && MLXML_IsWhite(*pFile->m_pFile)) {
    if (*pFile->m_pFile == '\r') ++pFile->m_LineNumber;
    ++pFile->m_pFile;
  }
}

bool tMLXML::NextSource() {
  tTextFile* pDone = m_pTextFile;
  if (!pDone || !pDone->m_pPreviousFile) return false;
  m_pTextFile = pDone->m_pPreviousFile;
  pDone->m_pPreviousFile = nullptr;
  if (!pDone->m_Template) {
    pDone->m_pPreviousFile = m_pCachedIncludes;
    m_pCachedIncludes = pDone;
  }
  return true;
}

char* tMLXML::Parse(char** ppContents, const char* pOpenElement) {
  char* pDummy = nullptr;
  char*& rContents = ppContents ? *ppContents : pDummy;
  rContents = nullptr;
  if (m_AutoClose) {
    m_AutoClose = false;
    return CLOSED;
  }
  for (;;) {
    SkipWhiteSpace();
    // Used up: back to the source this one was entered from; at the end of
    // all text every open element counts as closed.
    while (!m_pTextFile || (m_pTextFile->IsUsedUp() && !m_pTextFile->m_OpenPending)) {
      if (!NextSource()) return CLOSED;
      SkipWhiteSpace();
    }
    tTextFile& rFile = *m_pTextFile;
    // A comment: "<!--" up to the first "-->", whose dashes may be the
    // opener's.
    char* pRead = rFile.m_pFile;
    const char* pEnd = rFile.m_pEnd;
    const bool Pending = rFile.m_OpenPending;
    const bool Comment = Pending ? (pEnd - pRead >= 3 && strncmp(pRead, "!--", 3) == 0)
                                 : (pEnd - pRead >= 4 && strncmp(pRead, "<!--", 4) == 0);
    if (!Comment) break;
    rFile.m_OpenPending = false;
    char* p = pRead + (Pending ? 1 : 2);
    while (p < pEnd && !(pEnd - p >= 3 && strncmp(p, "-->", 3) == 0)) {
      if (*p == '\r') ++rFile.m_LineNumber;
      ++p;
    }
    rFile.m_pFile = p < pEnd ? p + 3 : const_cast<char*>(pEnd);
  }

  tTextFile& rFile = *m_pTextFile;
  char* pRead = rFile.m_pFile;
  char* const pEnd = rFile.m_pEnd;
  // The token is rewritten in place from its first byte; it never grows, so
  // the writing stays at or behind the reading.
  char* pStart = rFile.m_OpenPending ? pRead - 1 : pRead;
  char* pWrite = pStart;
  rFile.m_pLine = pStart;
  if (rFile.m_OpenPending) {
    *pWrite++ = '<';
    rFile.m_OpenPending = false;
  }
  char Quotes[MAXQUOTES];
  int32_t Depth = 0;
  bool EndedAtClose = false;
  bool InSpace = false;
  while (pRead < pEnd) {
    const char c = *pRead;
    if (c == '<') {
      if (pWrite != pStart) break;
      *pWrite++ = *pRead++;
      continue;
    }
    if (c == '>' && Depth == 0) {
      ++pRead;
      EndedAtClose = true;
      break;
    }
    if (MLXML_IsWhite(c)) {
      if (c == '\r') ++rFile.m_LineNumber;
      ++pRead;
      if (!InSpace) *pWrite++ = ' ';
      InSpace = true;
      continue;
    }
    InSpace = false;
    // Entities stay as written here (so "&gt;" never ends the tag nor
    // "&quot;" opens a quote); attribute values decode them.
    if (c == '"' || c == '\'') {
      if (Depth > 0 && Quotes[Depth - 1] == c) {
        --Depth;
      } else if (Depth < MAXQUOTES) {
        Quotes[Depth++] = c;
      } else {
        QFFAILF("6;Maximum level of quote recursion reached at line %d of %s", rFile.m_LineNumber, rFile.m_Path);
      }
    }
    *pWrite++ = *pRead++;
  }

  if (!EndedAtClose) {
    // Data, up to a '<' or the end of the text.
    if (pRead < pEnd && *pRead == '<') {
      if (Depth > 0)
        QFFAILF("7;Unmattched quotes. < found before closing quote. Line %d of %s", rFile.m_LineNumber, rFile.m_Path);
      if (pWrite == pRead) {
        // The terminator takes the place of the '<' that starts the next token.
        rFile.m_OpenPending = true;
        ++pRead;
      }
    }
    *pWrite = 0;
    rFile.m_pFile = pRead;
    rContents = pStart[0] ? pStart : nullptr;
    return nullptr;
  }

  *pWrite = 0;
  rFile.m_pFile = pRead;
  char* pName = pStart;
  if (*pName == '<') {
    ++pName;
  } else {
    QFFAILF("7;Closing > found without opening < at line %d of %s", rFile.m_LineNumber, rFile.m_Path);
  }
  if (*pName == '/') {
    ++pName;
    char* pCut = pName;
    while (*pCut && *pCut != ' ') ++pCut;
    *pCut = 0;
    if (pCut - pName >= MAXNAME) pName[MAXNAME - 1] = 0;
    if (!pOpenElement) {
      QFFAILF("7;Found closing tag '%s' when tag not open at line %d of %s", pName, rFile.m_LineNumber, rFile.m_Path);
    } else if (strcasecmp(pOpenElement, "all") != 0 && strcasecmp(pName, "all") != 0 &&
               strncasecmp(pOpenElement, pName, MAXNAME - 1) != 0) {
      QFFAILF("6;Expected closing of %s and found %s instead at line %d of %s", pOpenElement, pName,
              rFile.m_LineNumber, rFile.m_Path);
    }
    return CLOSED;
  }
  if (pWrite > pName && pWrite[-1] == '/') {
    m_AutoClose = true;
    *--pWrite = 0;
  }
  char* pSpace = pName;
  while (*pSpace && *pSpace != ' ') ++pSpace;
  char* pAttributes = nullptr;
  if (*pSpace) {
    *pSpace = 0;
    pAttributes = pSpace + 1;
    if (!*pAttributes) pAttributes = nullptr;
  }
  if (pSpace - pName >= MAXNAME) pName[MAXNAME - 1] = 0;
  rContents = pAttributes;
  return pName;
}

bool tMLXML::SkipBody(const char* pName) {
  bool Any = false;
  int32_t Depth = 0;
  for (;;) {
    char* pContents = nullptr;
    char* pTag = Parse(&pContents, Depth == 0 ? pName : "all");
    if (pTag == CLOSED) {
      if (Depth == 0) break;
      --Depth;
      continue;
    }
    if (pTag) {
      Any = true;
      ++Depth;
    } else if (pContents) {
      Any = true;
    }
  }
  return Any;
}

// ---------------------------------------------------------------------------
// The text buffer and attributes
// ---------------------------------------------------------------------------
void tMLXML::EmptyTextBuffer() {
  s_pCurrentBlock = s_pFirstBlock;
  if (s_pCurrentBlock) {
    m_pTextBuffer = m_pCurrentTextBufferPos = s_pCurrentBlock->Data();
    m_pTextBufferEnd = m_pTextBuffer + s_pCurrentBlock->m_Size;
  } else {
    m_pTextBuffer = m_pCurrentTextBufferPos = m_pTextBufferEnd = nullptr;
  }
}

char* MLXML_ClaimText(int32_t Length) {
  if (Length < 0) return nullptr;
  const int64_t Needed = static_cast<int64_t>(Length) + 1;
  if (s_pCurrentBlock && tMLXML::m_pTextBufferEnd - tMLXML::m_pCurrentTextBufferPos >= Needed) {
    char* p = tMLXML::m_pCurrentTextBufferPos;
    tMLXML::m_pCurrentTextBufferPos += Needed;
    return p;
  }
  // The next block of the chain when it is large enough, else a new one
  // after the current; stored values never move.
  tTextBlock* pNext = s_pCurrentBlock ? s_pCurrentBlock->m_pNext : s_pFirstBlock;
  if (!pNext || pNext->m_Size < Needed) {
    const int64_t Size = Needed > tMLXML::TEXTBLOCKSIZE ? Needed : tMLXML::TEXTBLOCKSIZE;
    if (Size + static_cast<int64_t>(sizeof(tTextBlock)) > INT32_MAX) return nullptr;
    tTextBlock* pNew = static_cast<tTextBlock*>(Claim(static_cast<int32_t>(Size + sizeof(tTextBlock))));
    if (!pNew) return nullptr;
    pNew->m_Size = static_cast<int32_t>(Size);
    pNew->m_pNext = pNext;
    if (s_pCurrentBlock) {
      s_pCurrentBlock->m_pNext = pNew;
    } else {
      s_pFirstBlock = pNew;
    }
    pNext = pNew;
  }
  s_pCurrentBlock = pNext;
  tMLXML::m_pTextBuffer = pNext->Data();
  tMLXML::m_pTextBufferEnd = tMLXML::m_pTextBuffer + pNext->m_Size;
  tMLXML::m_pCurrentTextBufferPos = tMLXML::m_pTextBuffer + Needed;
  return tMLXML::m_pTextBuffer;
}

char* tMLXML::AddText(const char* pText, int32_t Length) {
  char* p = MLXML_ClaimText(Length);
  if (!p) return nullptr;
  if (Length > 0) memcpy(p, pText, static_cast<size_t>(Length));
  p[Length] = 0;
  return p;
}

namespace {

// Define references of a decoded value written into pOut (null: measured):
// "||" is one '|', "|name|" the value of the define name when there is one.
int64_t SubstituteDefines(const char* pValue, char* pOut) {
  int64_t Out = 0;
  auto Put = [&](const char* p, int64_t Count) {
    if (pOut) memcpy(pOut + Out, p, static_cast<size_t>(Count));
    Out += Count;
  };
  const char* p = pValue;
  while (*p) {
    if (*p != '|') {
      Put(p++, 1);
      continue;
    }
    if (p[1] == '|') {
      Put("|", 1);
      p += 2;
      continue;
    }
    const char* pClose = strchr(p + 1, '|');
    if (!pClose) {
      Put(p++, 1);
      continue;
    }
    const tMLXML::tDefine* pDefine = tMLXML::tDefine::Find(p + 1, static_cast<int32_t>(pClose - p - 1));
    if (pDefine) {
      Put(pDefine->m_pValue, static_cast<int64_t>(strlen(pDefine->m_pValue)));
    } else {
      Put(p, pClose - p + 1);
    }
    p = pClose + 1;
  }
  return Out;
}

}  // namespace

void tMLXML::ReadAttributes(char** ppContents) {
  EmptyTextBuffer();
  m_NumAttributes = 0;
  for (int32_t i = 0; i < MAXATTRIBUTES; ++i) m_pAttributes[i] = m_pValues[i] = nullptr;
  char* p = ppContents ? *ppContents : nullptr;
  if (!p || p == CLOSED) return;
  while (*p && m_NumAttributes < MAXKEPTATTRIBUTES) {
    while (*p && MLXML_IsWhite(*p)) ++p;
    if (!*p) break;
    char* pName = p;
    while (*p && !MLXML_IsWhite(*p) && *p != '=') ++p;
    char* pNameEnd = p;
    while (*p && MLXML_IsWhite(*p)) ++p;
    bool Quoted = *p == '=';
    if (Quoted) {
      ++p;
      while (*p && MLXML_IsWhite(*p)) ++p;
      Quoted = *p == '"' || *p == '\'';
    }
    if (!Quoted) {
      // Every value is quoted: a name without one drops the rest of the tag.
      const int32_t Shown = pNameEnd - pName > 64 ? 64 : static_cast<int32_t>(pNameEnd - pName);
      QFFAILF("1;Attribute '%.*s' has no quoted value; it and the rest of the tag are ignored on line %d of %s",
              Shown, pName, GetLineNumber(), GetPath());
      break;
    }
    const char Enclosing = *p++;
    // The value decoded in place: quotes removed, a doubled enclosing quote
    // read as one, quotes of the other kind nested and kept.
    char Quotes[MAXQUOTES];
    Quotes[0] = Enclosing;
    int32_t Depth = 1;
    char* pValue = p;
    char* pWrite = p;
    while (*p) {
      const char c = *p;
      if (c == '&') {
        char Decoded = 0;
        if (const int32_t Length = MatchEntity(p + 1, p + 1 + strnlen(p + 1, 6), &Decoded)) {
          // A decoded character never opens or closes a quote.
          *pWrite++ = Decoded;
          p += 1 + Length;
          continue;
        }
      }
      if (c == '"' || c == '\'') {
        if (Depth == 1 && c == Enclosing) {
          if (p[1] == Enclosing) {
            *pWrite++ = c;
            p += 2;
            continue;
          }
          ++p;
          Depth = 0;
          break;
        }
        if (c == Quotes[Depth - 1]) {
          --Depth;
        } else if (Depth < MAXQUOTES) {
          Quotes[Depth++] = c;
        } else {
          QFFAILF("4;Maximum number of nested quotes reached");
        }
      }
      *pWrite++ = *p++;
    }
    // The name ends before its '=' or white space, both already read; the
    // value's end is at or behind the reading.
    *pNameEnd = 0;
    *pWrite = 0;
    const int64_t Length = SubstituteDefines(pValue, nullptr);
    if (Length <= 0 || Length >= INT32_MAX) continue;
    char* pStored = MLXML_ClaimText(static_cast<int32_t>(Length));
    if (!pStored) continue;
    SubstituteDefines(pValue, pStored);
    pStored[Length] = 0;
    m_pAttributes[m_NumAttributes] = pName;
    m_pValues[m_NumAttributes] = pStored;
    ++m_NumAttributes;
  }
}

char* tMLXML::FindAttribute(const char* pName) {
  if (!pName) return nullptr;
  for (int32_t i = 0; i < m_NumAttributes; ++i) {
    char* pAttribute = m_pAttributes[i];
    if (pAttribute && pAttribute[0] && strcasecmp(pAttribute, pName) == 0) {
      pAttribute[0] = 0;
      return m_pValues[i];
    }
  }
  return nullptr;
}

void tMLXML::CheckAttributesUsed(const char* pTagName) {
  for (int32_t i = 0; i < m_NumAttributes; ++i) {
    char* pAttribute = m_pAttributes[i];
    if (!pAttribute || !pAttribute[0]) continue;
    QFFAILF("1;'%s' attribute not understood in tag '%s' (so ignored) on line %d of %s", pAttribute,
            pTagName ? pTagName : "", GetLineNumber(), GetPath());
    pAttribute[0] = 0;
  }
}

// ---------------------------------------------------------------------------
// Includes, defines and templates
// ---------------------------------------------------------------------------
void tMLXML::ParseIncludeTag(char*) {
  const char* pFile = FindAttribute("File");
  if (SkipBody("include"))
    QFFAILF("7;include tag should not contain any data or tags on line %d of %s", GetLineNumber(), GetPath());
  if (!pFile) {
    QFFAILF("7;include tag must contain a File attribute on line %d of %s", GetLineNumber(), GetPath());
    return;
  }
  if (strlen(pFile) >= MAXPATH) {
    QFFAILF("6;include path longer than %d characters on line %d of %s (nothing included)", MAXPATH - 1,
            GetLineNumber(), GetPath());
    return;
  }
  // A file that is being read cannot be included again: it would never end.
  for (const tTextFile* p = m_pTextFile; p; p = p->m_pPreviousFile) {
    if (!p->m_Template && strcasecmp(p->m_Path, pFile) == 0) {
      QFFAILF("6;'%s' includes itself on line %d of %s (not included)", pFile, GetLineNumber(), GetPath());
      return;
    }
  }
  tTextFile** ppLink = &m_pCachedIncludes;
  for (tTextFile* p = m_pCachedIncludes; p; ppLink = &p->m_pPreviousFile, p = p->m_pPreviousFile) {
    if (strcasecmp(p->m_Path, pFile) != 0) continue;
    *ppLink = p->m_pPreviousFile;
    p->UseAgain(m_pTextFile);
    m_pTextFile = p;
    return;
  }
  tTextFile* pNew = new (XQMEM_NORMAL, __LINE__, __FILE__) tTextFile(this, pFile, m_pTextFile, true);
  if (pNew) m_pTextFile = pNew;
}

void tMLXML::ParseDefineTag(char*) {
  const char* pID = FindAttribute("Id");
  const char* pValue = FindAttribute("Value");
  if (!pID) {
    QFFAILF("7;<Define> tag must contain an id attribute on line %d of %s", GetLineNumber(), GetPath());
    return;
  }
  if (!pValue) {
    QFFAILF("7;<Define> tag must contain an value attribute on line %d of %s", GetLineNumber(), GetPath());
    return;
  }
  tDefine* pDefine = new (XQMEM_NORMAL, __LINE__, __FILE__) tDefine(pID, pValue);
  if (pDefine && !pDefine->IsValid()) QFDelete(pDefine);
}

void tMLXML::ParseTemplateTag(char*) {
  const char* pID = FindAttribute("Id");
  const char* pParameters = FindAttribute("Parameters");
  const char* pQuoted = FindAttribute("quoted");
  if (!pID) {
    QFFAILF("7;<Template> tag must contain an id attribute on line %d of %s", GetLineNumber(), GetPath());
    return;
  }
  if (strlen(pID) >= MAXPATH) {
    QFFAILF("6;Template name longer than %d characters on line %d of %s (not defined)", MAXPATH - 1, GetLineNumber(),
            GetPath());
    return;
  }
  if (m_pParsingTemplate) {
    QFFAILF("7;<Template> tags can not be nested. Allready inside template '%s' on line %d in file '%s'",
            m_pParsingTemplate->m_Path, GetLineNumber(), GetPath());
    EndTemplate();
  }
  int32_t NumParameters = pParameters ? ToSInt32(pParameters) : 0;
  // Each parameter takes at least three bytes of the value buffer ("|x|"
  // names and a terminator), which bounds how many can ever be set.
  if (NumParameters < 0) NumParameters = 0;
  if (NumParameters > PARAMETERBUFFERSIZE) NumParameters = PARAMETERBUFFERSIZE;
  tTextFile* pTemplate = new (XQMEM_NORMAL, __LINE__, __FILE__) tTextFile(this, pID, NumParameters);
  if (!pTemplate) return;
  pTemplate->m_pNextTemplate = m_pTemplates;
  m_pTemplates = pTemplate;
  if (pQuoted) {
    pTemplate->SetContent(pQuoted, static_cast<int32_t>(strlen(pQuoted)), m_pTextFile);
    return;
  }
  m_pParsingTemplate = pTemplate;
  ResetRecord();
}

void tMLXML::RecordTag(const char* pName, const char* pContents) {
  if (!m_pParsingTemplate) return;
  if (++s_RecordDepth > MAXTEMPLATEDEPTH && !s_RecordFailed) {
    QFFAILF("6;Template '%s' nests more than %d elements on line %d of %s (the template is not kept)",
            m_pParsingTemplate->m_Path, MAXTEMPLATEDEPTH, GetLineNumber(), GetPath());
    s_RecordFailed = true;
  }
  Record("<");
  Record(pName ? pName : "");
  Record(" ");
  // The attribute text as written: quoted, its entities and define
  // references still in it.
  if (pContents) Record(pContents);
  Record("> ");
}

void tMLXML::RecordClose() {
  if (!m_pParsingTemplate) return;
  if (s_RecordDepth > 0) --s_RecordDepth;
  Record("</all>");
}

void tMLXML::EndTemplate() {
  tTextFile* pTemplate = m_pParsingTemplate;
  if (!pTemplate) return;
  m_pParsingTemplate = nullptr;
  if (s_RecordFailed) {
    tTextFile** ppLink = &m_pTemplates;
    while (*ppLink && *ppLink != pTemplate) ppLink = &(*ppLink)->m_pNextTemplate;
    if (*ppLink) *ppLink = pTemplate->m_pNextTemplate;
    QFDelete(pTemplate);
  } else {
    pTemplate->SetContent(s_pRecord, s_RecordLength, m_pTextFile);
  }
  ResetRecord();
}

void tMLXML::ParseUseTemplateTag(char*) {
  const char* pID = FindAttribute("Id");
  if (!pID) {
    QFFAILF("7;<UseTemplate> tag must contain an id attribute on line %d of %s", GetLineNumber(), GetPath());
    return;
  }
  if (m_pUsingTemplate)
    QFFAILF("7;<UseTemplate> tags can not be nested or used inside a template tag on line %d in file '%s'",
            GetLineNumber(), GetPath());
  m_pUsingTemplate = nullptr;
  tTextFile* pTemplate = m_pTemplates;
  while (pTemplate && strcasecmp(pTemplate->m_Path, pID) != 0) pTemplate = pTemplate->m_pNextTemplate;
  if (!pTemplate) {
    QFFAILF("7;<UseTemplate> tag uses template '%s' which has not been defined on line %d of %s", pID,
            GetLineNumber(), GetPath());
    return;
  }
  // A template being read cannot be expanded inside itself: it would never end.
  if (IsInAnyChain(pTemplate)) {
    QFFAILF("6;Template '%s' is used inside its own expansion on line %d of %s (not expanded)", pID,
            GetLineNumber(), GetPath());
    return;
  }
  m_pUsingTemplate = pTemplate;
  for (int32_t i = 0; i < pTemplate->m_ParameterNum; ++i) pTemplate->m_pParameters[i].m_pValue = nullptr;
  m_pBuffer = m_pBufferStart;
}

void tMLXML::ParseParamTag(char*) {
  const char* pID = FindAttribute("Id");
  const char* pValue = FindAttribute("Value");
  if (!m_pUsingTemplate) {
    QFFAILF("7;<Param> tags can only exist inside a template on line %d in file '%s'", GetLineNumber(), GetPath());
    return;
  }
  if (!pID) {
    QFFAILF("7;<Param> tag must contain an id attribute on line %d of %s", GetLineNumber(), GetPath());
    return;
  }
  if (!pValue) {
    QFFAILF("7;<Param> tag must contain a value attribute on line %d of %s", GetLineNumber(), GetPath());
    return;
  }
  tTextFile::tParameter* pParameter = m_pUsingTemplate->FindParameter(pID);
  if (!pParameter) {
    QFFAILF("7;<Param> tag tried to define a parameter '%s' which does not exisit in template '%s' on line %d of %s",
            pID, m_pUsingTemplate->m_Path, GetLineNumber(), GetPath());
    return;
  }
  const size_t Length = strlen(pValue);
  if (!m_pBuffer || static_cast<size_t>(m_pBufferEnd - m_pBuffer) < Length + 1) {
    QFFAILF("9;Parameter buffer not large enough to parse xml (parameter ignored)");
    return;
  }
  memcpy(m_pBuffer, pValue, Length + 1);
  pParameter->m_pValue = m_pBuffer;
  m_pBuffer += Length + 1;
}

void tMLXML::UseTemplate() {
  tTextFile* pTemplate = m_pUsingTemplate;
  m_pUsingTemplate = nullptr;
  if (!pTemplate || IsInAnyChain(pTemplate)) return;
  pTemplate->UseAgain(m_pTextFile);
  m_pTextFile = pTemplate;
}
