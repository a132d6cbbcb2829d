// The screen-description reader's preprocessor: text sources (files,
// cached includes and template bodies), defines and their levels, and the
// include, define, template, use-template and parameter elements, with the
// recording of a template's body.
#include <cstdio>
#include <cstring>

#include "MLXMLInternal.h"
#include "MenuLib/MLXML.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "XQMem/XQMem.h"

// Feeds the reader from a stack of text sources linked through m_pPreviousFile, with m_pTextFile
// on top; an include or a used template pushes a new top. A template is registered by
// ParseTemplateTag, recorded through RecordTag and RecordClose into one shared buffer, and stored
// by EndTemplate. Its use runs in a fixed order: ParseUseTemplateTag selects it and clears old
// values, ParseParamTag fills them in, and UseTemplate expands the body and pushes it. Defines sit
// on a separate static list with levels, and template bodies keep references to them unexpanded.
tMLXML::tDefine* tMLXML::tDefine::m_pList = nullptr;
// Stamped on each new define; SetLevel changes it and deletes the defines above it.
int32_t tMLXML::tDefine::m_GlobalLevel = 0;

namespace {

// The body of the template being recorded.
char* s_pRecord = nullptr;
// Counts the text without its terminator. Capacity is the size of the whole block, terminator
// included.
int32_t s_RecordLength = 0;
int32_t s_RecordCapacity = 0;
int32_t s_RecordDepth = 0;
// Stays set until the next reset, so a body with a piece missing is thrown away by EndTemplate
// instead of being stored.
bool s_RecordFailed = false;

// Appends to the recorded body; false (and the recording fails) when no room
// can be claimed.
bool Record(const char* pText, int32_t Length) {
  if (Length <= 0) return true;
  if (s_RecordFailed) return false;
  // The extra byte is for the terminator. With 1000 bytes held in a block of 1024, adding 100
  // needs 1101, so the capacity doubles to 2048.
  if (s_RecordLength + Length + 1 > s_RecordCapacity) {
    int64_t Capacity = s_RecordCapacity ? s_RecordCapacity : 1024;
    while (Capacity < s_RecordLength + Length + 1) Capacity *= 2;
    // A capacity beyond the 32-bit range is treated like a failed claim. The old block stays in
    // place then, so a later recording can still use it.
    char* pNew = Capacity <= INT32_MAX ? static_cast<char*>(MLXML_Claim(static_cast<int32_t>(Capacity))) : nullptr;
    if (!pNew) {
      s_RecordFailed = true;
      return false;
    }
    if (s_pRecord) {
      memcpy(pNew, s_pRecord, static_cast<size_t>(s_RecordLength));
      MLXML_Release(s_pRecord);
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

}  // namespace

void MLXML_ResetRecord() {
  // The block and its capacity are kept, so the next recording writes over the same memory.
  s_RecordLength = 0;
  s_RecordDepth = 0;
  s_RecordFailed = false;
}

// ---------------------------------------------------------------------------
// Text sources
// ---------------------------------------------------------------------------
static void ClearSource(tMLXML::tTextFile& rFile, tMLXML* pMLXML) {
  // Both constructors begin with this, so one that gives up early leaves a source with no text and
  // null blocks, which the destructor can release.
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
  // A null path takes the same way out as a missing file. Every early return from here on leaves
  // m_pData null, and the object still exists and is linked to the previous source.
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
    MLXML_Release(pData);
    return;
  }
  m_pData = static_cast<char*>(pData);
  m_pEnd = m_pData + Size;
  *m_pEnd = 0;
  m_pFile = m_pLine = m_pData;
  // The copy has to be made before reading starts, because the reader changes the text in place.
  // It has no terminator of its own; UseAgain writes that again.
  if (Cache) memcpy(m_pData + CopyOffset, m_pData, static_cast<size_t>(Size));
}

tMLXML::tTextFile::tTextFile(tMLXML* pMLXML, const char* pName, int32_t NumParameters) {
  ClearSource(*this, pMLXML);
  m_Template = true;
  snprintf(m_Path, sizeof(m_Path), "%s", pName ? pName : "");
  if (NumParameters > 0) {
    m_pParameters = static_cast<tParameter*>(MLXML_Claim(NumParameters * static_cast<int32_t>(sizeof(tParameter))));
    // If the claim fails, m_NumParameters stays 0, so SetContent registers no parameter and does
    // not touch the null array.
    if (m_pParameters) {
      m_NumParameters = NumParameters;
      memset(m_pParameters, 0, static_cast<size_t>(NumParameters) * sizeof(tParameter));
    }
  }
}

tMLXML::tTextFile::~tTextFile() {
  MLXML_Release(m_pCache);
  m_pCache = nullptr;
  // Templates defined in this source go with it. Each one deleted runs this destructor too, and so
  // releases the templates defined inside its own expansion.
  ReleaseTemplatesThatUse(this);
  MLXML_Release(m_pParameters);
  MLXML_Release(m_pData);
}

// Starts again from the head after each deletion, because a deleted template's destructor comes
// back here and may remove more entries, which would leave p and ppLink pointing at freed ones.
void tMLXML::tTextFile::ReleaseTemplatesThatUse(tTextFile* pSource) {
  bool Found = true;
  while (Found) {
    Found = false;
    tTextFile** ppLink = &m_pTemplates;
    for (tTextFile* p = m_pTemplates; p; ppLink = &p->m_pNextTemplate, p = p->m_pNextTemplate) {
      if (p->m_pCacheContainedWithin != pSource) continue;
      *ppLink = p->m_pNextTemplate;
      // Already off the list at this point, so the nested pass started by its destructor cannot
      // meet it again.
      QFDelete(p);
      Found = true;
      break;
    }
  }
}

// Matches without letter case, unlike FindReference, so a value given for "title" reaches the
// parameter written as "|Title|" in the body. The search covers the parameters registered by
// SetContent, not the unused slots.
tMLXML::tTextFile::tParameter* tMLXML::tTextFile::FindParameter(const char* pName) {
  for (int32_t i = 0; i < m_ParameterNum; ++i)
    if (strcasecmp(m_pParameters[i].m_Name, pName) == 0) return &m_pParameters[i];
  return nullptr;
}

namespace {

// One pair of '|' in a template body from Start: the name between them
// (Start + 1 to End), or false when no second '|' follows.
bool FindPipePair(const char* pBody, int32_t Length, int32_t Start, int32_t* pEnd) {
  // Starting one past the opening mark lets "||" count as a pair with an empty name.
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
  // Stored names are cut in the same way, so long names that agree in their first 31 characters
  // mean the same parameter.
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

// Copies the body and registers its parameters in order of first use, up to the number the
// template was declared with. The text passed in can be reused afterwards, as the recording buffer
// is.
void tMLXML::tTextFile::SetContent(const char* pText, int32_t Length, tTextFile* pContainedWithin) {
  MLXML_Release(m_pCache);
  m_pCache = nullptr;
  m_CacheLength = 0;
  m_ParameterNum = 0;
  m_NonParameterCharacterCount = 0;
  // Set before the return for an empty body, so that an empty template is also released with the
  // source that defined it.
  m_pCacheContainedWithin = pContainedWithin;
  if (!pText || Length <= 0) return;
  m_pCache = static_cast<char*>(MLXML_Claim(Length + 1));
  if (!m_pCache) return;
  memcpy(m_pCache, pText, static_cast<size_t>(Length));
  m_pCache[Length] = 0;
  m_CacheLength = Length;

  const int32_t Line = pContainedWithin ? pContainedWithin->m_LineNumber : 0;
  const char* pPath = pContainedWithin ? pContainedWithin->m_Path : "";
  int32_t i = 0;
  // Traced on "a|x1|b": "a" is counted, the pair from 1 to 4 registers "x1", and reading goes on
  // at 5 with "b", which makes a count of 2. A mark with no partner is counted as an ordinary
  // character.
  while (i < Length) {
    int32_t End = 0;
    if (m_pCache[i] != '|' || !FindPipePair(m_pCache, Length, i, &End)) {
      ++m_NonParameterCharacterCount;
      ++i;
      continue;
    }
    const char* pName = m_pCache + i + 1;
    const int32_t NameLength = End - i - 1;
    // A name already defined at this moment is not registered, so it takes no parameter slot and
    // no Param element can set it.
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
  // UseAgain runs this twice, first to measure and then to write. Put advances the length in both
  // runs, so they must meet the same parameters, values and defines to agree.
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
      // Parameters are looked up before defines here, so a name registered by SetContent stays a
      // parameter even if a define of that name was added later. One without a value expands to
      // nothing.
      if (pParameter->m_pValue) Put(pParameter->m_pValue, static_cast<int64_t>(strlen(pParameter->m_pValue)));
    } else if (tMLXML::tDefine::Find(pName, NameLength)) {
      // Copied with both marks, hence the 2, so the reference is still there when the expansion is
      // read.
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
  // For a cached include this overwrites the link of the cache list, so the caller has to take it
  // off that list first.
  m_pPreviousFile = pPreviousFile;
  m_LineNumber = 1;
  m_OpenPending = false;
  if (!m_Template) {
    // A cached file: its untouched copy back over the text.
    if (m_pData) {
      const int64_t Size = m_pEnd - m_pData;
      const int64_t CopyOffset = (Size + 1 + 3) & ~static_cast<int64_t>(3);
      // Relies on the copy that the file constructor places behind the text when asked to cache,
      // so the offset must be worked out exactly as it is there.
      memcpy(m_pData, m_pData + CopyOffset, static_cast<size_t>(Size));
      *m_pEnd = 0;
    }
    m_pFile = m_pLine = m_pData;
    return;
  }
  // Frees the expansion of the last use, which is why a template still in a chain of sources must
  // not get here.
  MLXML_Release(m_pData);
  m_pData = m_pFile = m_pEnd = m_pLine = nullptr;
  const int64_t Length = ExpandTemplate(*this, nullptr, true);
  // An empty expansion leaves the source without text. The upper limit keeps room for the
  // terminator within 32 bits.
  if (Length <= 0 || Length >= INT32_MAX) return;
  m_pData = static_cast<char*>(MLXML_Claim(static_cast<int32_t>(Length) + 1));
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
  // Name and value share one block: "Size" and "12" take 4 + 2 + 2 = 8 bytes, with the value at
  // offset 5. When no block can be had, the node stays off the list with a null name.
  if (IDLength + ValueLength + 2 > static_cast<size_t>(INT32_MAX)) return;
  char* pText = static_cast<char*>(MLXML_Claim(static_cast<int32_t>(IDLength + ValueLength + 2)));
  if (!pText) return;
  memcpy(pText, pID, IDLength + 1);
  memcpy(pText + IDLength + 1, pValue, ValueLength + 1);
  m_pID = pText;
  m_pValue = pText + IDLength + 1;
  // New defines go to the head, so Find meets the newest first: a repeated name hides the older
  // one until the newer is deleted.
  if (m_pList) LinkNodeBefore(*m_pList);
  m_pList = this;
}

tMLXML::tDefine::~tDefine() {
  // The head has to move on before the node is unlinked, while its successor can still be asked
  // for.
  if (m_pList == this) m_pList = GetNext();
  UnLinkNodeFwd();
  // Frees the value too, as it lies in the same block.
  MLXML_Release(m_pID);
}

tMLXML::tDefine* tMLXML::tDefine::Find(const char* pID, int32_t Length) {
  if (!pID) return nullptr;
  // A negative length means a terminated name. An explicit one lets a name be looked up where it
  // stands between two marks. Letter case counts.
  const size_t Count = Length < 0 ? strlen(pID) : static_cast<size_t>(Length);
  for (tDefine* p = m_pList; p; p = p->GetNext())
    if (strlen(p->m_pID) == Count && strncmp(p->m_pID, pID, Count) == 0) return p;
  return nullptr;
}

void tMLXML::tDefine::SetLevel(int32_t Level) {
  m_GlobalLevel = Level;
  tDefine* p = m_pList;
  while (p) {
    // Taken before the node may be deleted. With defines at levels 0, 1 and 2, SetLevel(1) deletes
    // the last and keeps the other two.
    tDefine* pNext = p->GetNext();
    if (p->m_Level > Level) QFDelete(p);
    p = pNext;
  }
}

// Ends because each define's destructor moves the head on to the next one.
void tMLXML::tDefine::ReleaseAll() {
  while (m_pList) QFDelete(m_pList);
}

// ---------------------------------------------------------------------------
// Includes, defines and templates
// ---------------------------------------------------------------------------
void tMLXML::ParseIncludeTag(char*) {
  const char* pFile = FindAttribute("File");
  // The element is consumed before a new source is pushed, because from then on reading continues
  // in the included text.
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
    // Templates keep their name in m_Path too, so they are passed over here; one named like the
    // file does not block the include.
    if (!p->m_Template && strcasecmp(p->m_Path, pFile) == 0) {
      QFFAILF("6;'%s' includes itself on line %d of %s (not included)", pFile, GetLineNumber(), GetPath());
      return;
    }
  }
  // The cache list is linked through the same field as the chain of sources. A cached file is
  // therefore unlinked before UseAgain sets that field to the source it now interrupts.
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
  // The constructor copies both strings and puts the define on the list itself, so the pointer is
  // needed here just to delete one that could not claim its text.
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
  // Newest first, so when a name is defined twice ParseUseTemplateTag finds the later template.
  pTemplate->m_pNextTemplate = m_pTemplates;
  m_pTemplates = pTemplate;
  if (pQuoted) {
    // A body given in the attribute is stored at once and no recording starts. The current source
    // is noted as its container and decides how long the template lives.
    pTemplate->SetContent(pQuoted, static_cast<int32_t>(strlen(pQuoted)), m_pTextFile);
    return;
  }
  m_pParsingTemplate = pTemplate;
  MLXML_ResetRecord();
}

void tMLXML::RecordTag(const char* pName, const char* pContents) {
  if (!m_pParsingTemplate) return;
  // The depth goes on counting after a failure so that it still matches the closes, while the
  // report is made once.
  if (++s_RecordDepth > MAXTEMPLATEDEPTH && !s_RecordFailed) {
    QFFAILF("6;Template '%s' nests more than %d elements on line %d of %s (the template is not kept)",
            m_pParsingTemplate->m_Path, MAXTEMPLATEDEPTH, GetLineNumber(), GetPath());
    s_RecordFailed = true;
  }
  // Builds the markup again from its parts: the tag "text" with the contents Id="A" is recorded as
  // <text Id="A"> and one space.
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
  // The element's name is not passed in, so the same closing mark is written for every element.
  Record("</all>");
}

void tMLXML::EndTemplate() {
  tTextFile* pTemplate = m_pParsingTemplate;
  if (!pTemplate) return;
  m_pParsingTemplate = nullptr;
  if (s_RecordFailed) {
    // The failed template was put on the list when its element was read, so it has to be unlinked
    // before it is deleted.
    tTextFile** ppLink = &m_pTemplates;
    while (*ppLink && *ppLink != pTemplate) ppLink = &(*ppLink)->m_pNextTemplate;
    if (*ppLink) *ppLink = pTemplate->m_pNextTemplate;
    QFDelete(pTemplate);
  } else {
    // SetContent makes its own copy, so the shared buffer is free for the next template after the
    // reset.
    pTemplate->SetContent(s_pRecord, s_RecordLength, m_pTextFile);
  }
  MLXML_ResetRecord();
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
  if (MLXML_IsInAnyChain(pTemplate)) {
    QFFAILF("6;Template '%s' is used inside its own expansion on line %d of %s (not expanded)", pID,
            GetLineNumber(), GetPath());
    return;
  }
  m_pUsingTemplate = pTemplate;
  // Values point into the parameter buffer, which is rewound on the next line, so those of an
  // earlier use have to be cleared first. A parameter not set this time then expands to nothing.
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
  // The length needs one more byte for the terminator. A value that does not fit leaves the
  // parameter as it was.
  if (!m_pBuffer || static_cast<size_t>(m_pBufferEnd - m_pBuffer) < Length + 1) {
    QFFAILF("9;Parameter buffer not large enough to parse xml (parameter ignored)");
    return;
  }
  memcpy(m_pBuffer, pValue, Length + 1);
  // Points into the shared buffer, so the value lasts until the next UseTemplate element rewinds
  // it. A second Param for the same name takes new space and replaces the first.
  pParameter->m_pValue = m_pBuffer;
  m_pBuffer += Length + 1;
}

void tMLXML::UseTemplate() {
  tTextFile* pTemplate = m_pUsingTemplate;
  m_pUsingTemplate = nullptr;
  // The chain is tested again because UseAgain frees the template's text, which must not happen
  // while that text is being read.
  if (!pTemplate || MLXML_IsInAnyChain(pTemplate)) return;
  pTemplate->UseAgain(m_pTextFile);
  // Pushed after the expansion, so reading carries on in the template's text with the source it
  // was used from as its previous one.
  m_pTextFile = pTemplate;
}
