// The screen-description reader: the tokeniser, attributes, the text and
// parameter buffers and the reader's class-wide state.  Text sources,
// defines, templates and includes (the preprocessor) are in
// MLXMLPreprocess.cpp, the "MenuLib" element and the load elements in
// MLXMLMenuLib.cpp, the value conversions in MLXMLValues.cpp.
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

}  // namespace

bool MLXML_IsWhite(char c) { return static_cast<int8_t>(c) <= 32; }

void* MLXML_Claim(int32_t Bytes) {
  if (Bytes <= 0) return nullptr;
  return tXQMem::Claim(Bytes, XQMEM_NORMAL, __LINE__, "MLXML.cpp");
}

void MLXML_Release(void* p) {
  if (p) tXQMem::Release(p);
}

// The source is in the chain of one of the running loads.
bool MLXML_IsInAnyChain(const tMLXML::tTextFile* pSource) {
  for (int32_t i = 0; i < s_NumRunning; ++i)
    for (const tMLXML::tTextFile* p = s_Running[i].m_pXML->m_pTextFile; p; p = p->m_pPreviousFile)
      if (p == pSource) return true;
  return false;
}

// ---------------------------------------------------------------------------
// The reader
// ---------------------------------------------------------------------------
void tMLXML::ClaimBuffer(int32_t Size) {
  MLXML_Release(m_pBufferStart);
  m_pBuffer = m_pBufferStart = m_pBufferEnd = nullptr;
  if (Size <= 0) return;
  m_pBufferStart = static_cast<char*>(MLXML_Claim(Size));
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
  MLXML_ResetRecord();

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
    tTextBlock* pNew = static_cast<tTextBlock*>(MLXML_Claim(static_cast<int32_t>(Size + sizeof(tTextBlock))));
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
