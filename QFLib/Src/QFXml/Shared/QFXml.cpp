// The XML loader: the whole file through the file layer, a nesting scan, then
// TinyXML.
#include "QFXml/QFXml.h"

#include <algorithm>

#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "XQMem/XQMem.h"

namespace {

// The scan follows TinyXML's own reading of markup, so that every element
// TinyXML would descend into is counted: wherever TinyXML gives up on a
// document (and so descends no further) the scan may stop too, and wherever
// the two could part it counts more, never less.  Only bytes below 127 are
// classified; TinyXML takes every byte from 127 up as a letter.
class tNestingScan {
 public:
  tNestingScan(const char* pText, int32_t Size, int32_t Limit)
      : m_p(reinterpret_cast<const unsigned char*>(pText)),
        m_pEnd(reinterpret_cast<const unsigned char*>(pText) + std::max(Size, 0)),
        m_Limit(Limit) {
    // TinyXML reads up to the first zero byte.
    const unsigned char* pZero = std::find(m_p, m_pEnd, 0);
    m_pEnd = pZero;
  }

  int32_t Run() {
    while (m_p < m_pEnd && m_Deepest <= m_Limit) {
      if (*m_p != '<') {
        ++m_p;
        continue;
      }
      if (!Markup()) break;
    }
    return m_Deepest;
  }

 private:
  static bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  static bool IsNameStart(unsigned char c) {
    return c >= 127 || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  }
  static bool IsNameChar(unsigned char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
  }
  static unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

  bool StartsWith(const char* pText, bool bIgnoreCase = false) const {
    const unsigned char* p = m_p;
    for (; *pText; ++pText, ++p) {
      if (p >= m_pEnd) return false;
      const unsigned char c = static_cast<unsigned char>(*pText);
      if (bIgnoreCase ? Lower(*p) != Lower(c) : *p != c) return false;
    }
    return true;
  }
  // Moves past the next occurrence of pEnd; false (at the end) when there is none.
  bool SkipPast(const char* pEndText) {
    while (m_p < m_pEnd) {
      if (StartsWith(pEndText)) {
        while (*pEndText++) ++m_p;
        return true;
      }
      ++m_p;
    }
    return false;
  }
  void SkipSpace() {
    while (m_p < m_pEnd && IsSpace(*m_p)) ++m_p;
  }
  void SkipName() {
    while (m_p < m_pEnd && IsNameChar(*m_p)) ++m_p;
  }

  // One attribute, name = value, as TinyXML reads it; false where TinyXML
  // reports an error and stops.
  bool Attribute() {
    if (m_p >= m_pEnd || !IsNameStart(*m_p)) return false;
    SkipName();
    SkipSpace();
    if (m_p >= m_pEnd || *m_p != '=') return false;
    ++m_p;
    SkipSpace();
    if (m_p >= m_pEnd) return false;
    if (*m_p == '"' || *m_p == '\'') {
      const char Quote[2] = {static_cast<char>(*m_p), 0};
      ++m_p;
      SkipPast(Quote);
      return true;
    }
    // An unquoted value ends at a blank or the tag's end; a quote in it is an
    // error.
    while (m_p < m_pEnd && !IsSpace(*m_p) && *m_p != '/' && *m_p != '>') {
      if (*m_p == '"' || *m_p == '\'') return false;
      ++m_p;
    }
    return true;
  }

  // The markup at '<'; false when TinyXML stops reading the document there.
  bool Markup() {
    if (StartsWith("<?xml", true)) return Declaration();
    if (StartsWith("<!--")) {
      m_p += 4;
      return SkipPast("-->");
    }
    if (StartsWith("<![CDATA[")) {
      m_p += 9;
      return SkipPast("]]>");
    }
    if (StartsWith("</")) {
      m_Depth = std::max(m_Depth - 1, 0);
      return SkipPast(">");
    }
    if (m_p + 1 < m_pEnd && IsNameStart(m_p[1])) return Element();
    // Everything else ("<!DOCTYPE", other "<?", a stray '<') runs to '>'.
    return SkipPast(">");
  }

  bool Declaration() {
    m_p += 5;
    while (m_p < m_pEnd) {
      if (*m_p == '>') {
        ++m_p;
        return true;
      }
      SkipSpace();
      if (StartsWith("version", true) || StartsWith("encoding", true) || StartsWith("standalone", true)) {
        if (!Attribute()) return false;
      } else {
        while (m_p < m_pEnd && *m_p != '>' && !IsSpace(*m_p)) ++m_p;
      }
    }
    return false;
  }

  // Every element is a level, empty or not, and even when TinyXML stops
  // inside its start tag (it has descended into the element by then).
  bool Element() {
    ++m_p;
    SkipName();
    m_Deepest = std::max(m_Deepest, m_Depth + 1);
    while (m_p < m_pEnd) {
      SkipSpace();
      if (m_p >= m_pEnd) break;
      if (*m_p == '/') {
        // "/>" closes an empty element; anything else after '/' is an error.
        if (m_p + 1 >= m_pEnd || m_p[1] != '>') return false;
        m_p += 2;
        return true;
      }
      if (*m_p == '>') {
        ++m_p;
        ++m_Depth;
        return true;
      }
      if (!Attribute()) return false;
    }
    return false;
  }

  const unsigned char* m_p;
  const unsigned char* m_pEnd;
  int32_t m_Limit;
  int32_t m_Depth = 0;
  int32_t m_Deepest = 0;
};

}  // namespace

int32_t QFXml_NestingDepth(const char* pText, int32_t Size, int32_t Limit) {
  if (!pText || Size <= 0) return 0;
  return tNestingScan(pText, Size, Limit).Run();
}

bool QFXml_Parse(const char* pText, int32_t Size, const char* pName, TiXmlDocument& rDocument) {
  rDocument.Clear();
  rDocument.ClearError();
  if (!pName) pName = "(memory)";
  if (!pText || Size <= 0) {
    QFFAILF("6;XML file '%s' is empty", pName);
    return false;
  }
  if (QFXml_NestingDepth(pText, Size, QFXML_MAX_DEPTH) > QFXML_MAX_DEPTH) {
    QFFAILF("6;XML file '%s' nests elements deeper than %d", pName, QFXML_MAX_DEPTH);
    return false;
  }
  // The legacy encoding reads one byte at a time: TinyXML's UTF-8 reading
  // would take a lead byte's followers whole, markup characters included,
  // and so see elements where the scan saw a comment.
  rDocument.Parse(pText, nullptr, TIXML_ENCODING_LEGACY);
  if (rDocument.Error()) {
    QFFAILF("6;XML file '%s' is not well formed: %s (row %d, column %d)", pName, rDocument.ErrorDesc(),
            rDocument.ErrorRow(), rDocument.ErrorCol());
    return false;
  }
  return true;
}

bool QFXml_Load(const char* pFilename, TiXmlDocument& rDocument) {
  rDocument.Clear();
  if (!pFilename) return false;
  void* pBuffer = nullptr;
  // One zero byte after the text: TinyXML reads to a terminator.
  const int32_t Size = QFFile_ReadAll(pFilename, XQMEM_NORMAL, &pBuffer, 1);
  if (!pBuffer) {
    QFFAILF("6;XML file '%s' could not be read", pFilename);
    return false;
  }
  const bool bLoaded = QFXml_Parse(static_cast<const char*>(pBuffer), Size, pFilename, rDocument);
  tXQMem::Release(pBuffer);
  return bLoaded;
}
