// INI files: the reader and its tree.
#include "QFIni/QFIni.h"

#include <strings.h>

#include <cstring>

#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "XQMem/XQMem.h"

namespace {

// Blanks are the bytes up to 32 and from 128 up, taken unsigned.
inline bool IsBlank(char c) {
  // Line breaks and the zero byte count as blanks too, so code that must stay on its line also
  // asks IsLineBreak.
  const uint8_t b = static_cast<uint8_t>(c);
  return b <= 32 || b >= 128;
}
inline bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// The caller owns the copy. Null stays null while "" becomes a real empty string, which keeps a
// missing comment distinct from an empty one.
char* CopyText(const char* pText) {
  if (pText == nullptr) return nullptr;
  const size_t Length = std::strlen(pText);
  char* pCopy = static_cast<char*>(tXQMem::Claim(static_cast<int32_t>(Length + 1), XQMEM_NORMAL, __LINE__, "QFIni"));
  if (pCopy) std::memcpy(pCopy, pText, Length + 1);
  return pCopy;
}

// The old text is released before the new one is read, so pNew must not point into it.
void ReplaceText(char*& rpText, const char* pNew) {
  tXQMem::Release(rpText);
  rpText = CopyText(pNew);
}
}  // namespace

// ---------------------------------------------------------------------------
// Variables and sections
// ---------------------------------------------------------------------------
tQFIni::tVariable::tVariable(const char* pName, const char* pValue, const char* pComment)
    : m_pName(CopyText(pName)), m_pComment(CopyText(pComment)), m_pValue(CopyText(pValue)) {}

tQFIni::tVariable::~tVariable() {
  tXQMem::Release(m_pName);
  tXQMem::Release(m_pComment);
  tXQMem::Release(m_pValue);
}

void tQFIni::tVariable::SetName(const char* pName) { ReplaceText(m_pName, pName); }
void tQFIni::tVariable::SetString(const char* pValue) { ReplaceText(m_pValue, pValue); }
void tQFIni::tVariable::SetComment(const char* pComment) { ReplaceText(m_pComment, pComment); }

// The words must be the whole value, in any letter case; other text is read as a number.
int32_t tQFIni::tVariable::GetInteger() const {
  const char* p = m_pValue;
  if (p == nullptr) return 0;
  if (strcasecmp(p, "TRUE") == 0 || strcasecmp(p, "YES") == 0) return 1;
  if (strcasecmp(p, "FALSE") == 0 || strcasecmp(p, "NO") == 0) return 0;
  return QFIni_ParseInteger(p);
}

// Reads blanks, one optional sign and then digits up to the first other character: "12abc" gives
// 12 and "abc" gives 0.
int32_t QFIni_ParseInteger(const char* p) {
  if (p == nullptr) return 0;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  const bool bNegative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int64_t Value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    Value = Value * 10 + (*p - '0');
    // Holding the value at 2147483648 keeps the 64-bit sum from overflowing on long digit runs,
    // yet leaves room for INT32_MIN once negated. A positive value is cut to INT32_MAX below.
    if (Value > int64_t(INT32_MAX) + 1) Value = int64_t(INT32_MAX) + 1;
  }
  if (bNegative) return static_cast<int32_t>(-Value);
  return static_cast<int32_t>(Value > INT32_MAX ? INT32_MAX : Value);
}

tQFIni::tSection::tSection(const char* pName) : m_pName(CopyText(pName)) {}

tQFIni::tSection::~tSection() {
  if (m_pVariable) m_pVariable->ReleaseList();
  tXQMem::Release(m_pName);
}

// The newest variable comes first in the list, so of two with the same name the later one in the
// text is found.
tQFIni::tVariable* tQFIni::tSection::GetVariable(const char* pName) {
  for (tVariable* p = m_pVariable; p; p = p->GetNextVariable())
    if (p->GetName() && pName && strcasecmp(p->GetName(), pName) == 0) return p;
  return nullptr;
}

tQFIni::tVariable* tQFIni::tSection::AddVariable(const char* pName, const char* pValue, const char* pComment) {
  tVariable* pVariable = new (XQMEM_NORMAL, __LINE__, "QFIni") tVariable(pName, pValue, pComment);
  if (pVariable == nullptr) return nullptr;
  pVariable->Init(nullptr, m_pVariable);  // before the newest
  m_pVariable = pVariable;
  return pVariable;
}

// ---------------------------------------------------------------------------
// The file
// ---------------------------------------------------------------------------
tQFIni::tQFIni() {}

tQFIni::tQFIni(const char* pFileName) {
  void* pBuffer = nullptr;
  // One spare byte: the zero after the text.
  const int32_t Size = QFFile_ReadAll(pFileName, XQMEM_NORMAL, &pBuffer, 1);
  if (Size > 0 && pBuffer) {
    m_pTextStart = static_cast<char*>(pBuffer);
    m_pTextEnd = m_pTextStart + Size;
    ParseText();
  }
  tXQMem::Release(pBuffer);
  // The tree holds its own copies, so the buffer can go; these pointers must not outlive it.
  m_pTextStart = m_pTextEnd = nullptr;
}

tQFIni::~tQFIni() {
  if (m_pRootSection) m_pRootSection->ReleaseList();
}

// Works on a copy because ParseText writes zeros into its text. The tree is added to, not
// replaced: lines before the first header join the newest section already there.
void tQFIni::Parse(const char* pText, int32_t Size) {
  if (pText == nullptr || Size <= 0) return;
  char* pCopy = static_cast<char*>(tXQMem::Claim(Size + 1, XQMEM_NORMAL, __LINE__, "QFIni"));
  if (pCopy == nullptr) return;
  std::memcpy(pCopy, pText, Size);
  pCopy[Size] = 0;
  m_pTextStart = pCopy;
  m_pTextEnd = pCopy + Size;
  ParseText();
  tXQMem::Release(pCopy);
  m_pTextStart = m_pTextEnd = nullptr;
}

// Sections of the same name are not merged; the one added last is found.
tQFIni::tSection* tQFIni::GetSection(const char* pName) {
  for (tSection* p = m_pRootSection; p; p = p->GetNextSection())
    if (p->GetName() && pName && strcasecmp(p->GetName(), pName) == 0) return p;
  return nullptr;
}

tQFIni::tSection* tQFIni::AddSection(const char* pName) {
  tSection* pSection = new (XQMEM_NORMAL, __LINE__, "QFIni") tSection(pName);
  if (pSection == nullptr) return nullptr;
  pSection->Init(nullptr, m_pRootSection);  // before the newest
  m_pRootSection = pSection;
  return pSection;
}

// Stops at a line break, so "name =" gives an empty value instead of taking the next line's text.
char* tQFIni::SkipWhiteSpace(char* p) {
  while (p < m_pTextEnd && IsBlank(*p) && !IsLineBreak(*p)) ++p;
  return p;
}

// Ends a string at p and zeroes the blanks before it: "speed  = 5" cut at the '=' leaves "speed".
// The character at p is lost, so callers look at it first.
void tQFIni::TerminateAndTruncateString(char* p) {
  *p = 0;
  while (p > m_pTextStart && IsBlank(p[-1]) && !IsLineBreak(p[-1])) *--p = 0;
}

// Cuts the text into strings in place, then adds copies of them to the tree. The byte at pEnd must
// be writable, since the last string may be ended there.
void tQFIni::ParseText() {
  char* const pEnd = m_pTextEnd;  // *pEnd is the zero after the text
  char* p = m_pTextStart;
  for (;;) {
    while (p < pEnd && IsBlank(*p)) ++p;
    if (p >= pEnd) break;

    if (*p == '[') {
      char* pName = p + 1;
      char* q = pName;
      bool bReported = false;
      for (; q < pEnd && *q != ']'; ++q) {
        // The header's line ends before its bracket: the name runs on to the
        // next ']' of the file (or its end).
        if (static_cast<uint8_t>(*q) < 32 && !bReported) {
          QFFAIL("Missing closing ]");
          bReported = true;
        }
      }
      *q = 0;
      // The name is kept untrimmed. The new section becomes the root, so the variables that follow
      // go into it, even one on the header's own line.
      AddSection(pName);
      p = q < pEnd ? q + 1 : pEnd;
      continue;
    }

    // A variable line: name = value ; comment
    char* pName = p;
    // Whichever of '=' and ';' comes first decides: "a;b=1" is just a comment, while "a=b=c" has
    // the value "b=c".
    char* q = p;
    while (q < pEnd && *q != '=' && *q != ';' && !IsLineBreak(*q)) ++q;
    char* pValue = nullptr;
    char* pComment = nullptr;
    char* v = q;
    // For "speed = 5 ; fast" the name ends at the '=', the value "5" at the ';', and the comment
    // is "fast".
    if (q < pEnd && *q == '=') {
      TerminateAndTruncateString(q);
      pValue = SkipWhiteSpace(q + 1);
      v = pValue;
      while (v < pEnd && *v != ';' && !IsLineBreak(*v)) ++v;
    }
    if (v < pEnd && *v == ';') {
      TerminateAndTruncateString(v);
      pComment = SkipWhiteSpace(v + 1);
      char* c = pComment;
      while (c < pEnd && !IsLineBreak(*c)) ++c;
      TerminateAndTruncateString(c);
      // The line break here is now zero, which the blank skip at the top of the loop passes over.
      p = c;
    } else {
      TerminateAndTruncateString(v);
      p = v;
    }
    // A line without '=' defines no variable.
    if (pValue == nullptr) continue;
    // Variables ahead of any header need a home, so a section with an empty name is made for them.
    if (m_pRootSection == nullptr && AddSection("") == nullptr) continue;
    m_pRootSection->AddVariable(pName, pValue, pComment);
  }
}
