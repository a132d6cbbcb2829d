// The globe's labels (see GlobeText.h).
#include "Globe/GlobeText.h"

#include <locale.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Globe/GlobeUtils.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "XQMem/XQMem.h"

// Turns a comma-separated label file into sets of globe labels and answers lookups by set and
// index. Initialise reads the file into a buffer and passes it to Parse, which builds a temporary
// list of labels with a parallel list of their set types; Load on each set then copies out the
// labels of its own type. The field readers share a line cursor and a flag that ends the scan at
// the first field that does not read cleanly, so later values keep their defaults. Lookups pick a
// set through GetSet and then rely on that set's bounds check.
const char tGlobeText::aszTextHeadings[NUM_HEADINGS][32] = {"Text ID",  "Text",     "Scale",    "Latitude", "Longitude",
                                                            "Rotation", "Min Zoom", "Max Zoom", "Justify"};
// Compared case-sensitively with the start of a key, so "RIVERS_NILE" falls under "RIVERS". The
// index found here also selects from PREFIX_SETS, so the two lists must change together.
const char tGlobeText::aszTextPrefixes[NUM_PREFIXES][128] = {"GLOBAL",   "WEATHER",   "TEMPERATURE", "RIVERS",
                                                             "TECTONIC", "MOUNTAINS", "GEOGRAPHIC"};
// An index into this list is cast straight to tTextJustification, so the order must follow that
// enum.
const char tGlobeText::aszJustifyText[NUM_JUSTIFY][32] = {"Left", "Center", "Right"};

namespace {

// The set each prefix of aszTextPrefixes names, in its order.
constexpr tGlobeFilterText::tGeoOverlays PREFIX_SETS[tGlobeText::NUM_PREFIXES] = {
    tGlobeFilterText::GLOBE_TEXT,      tGlobeFilterText::OVERLAY_RAINFALL, tGlobeFilterText::OVERLAY_TEMPERATURE,
    tGlobeFilterText::OVERLAY_RIVERS,  tGlobeFilterText::OVERLAY_TECTONIC, tGlobeFilterText::OVERLAY_MOUNTAINS,
    tGlobeFilterText::OVERLAY_POLITICAL};
// The file's buffer carries one zero byte after the data.
constexpr int32_t FILE_TERMINATOR = 1;

// Numbers are read in the "C" locale whatever the process's.
locale_t CLocale() {
  // Created on the first call and then reused. Under a locale with a decimal comma, "1.5" would
  // otherwise read as 1 and stop at the point.
  static const locale_t s_Locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return s_Locale;
}

// One line of the file, with a cursor over it (never past its end).
struct tLine {
  // The range runs from p up to, but not including, pEnd and points into the file's buffer, so a
  // line has no zero byte of its own at its end.
  const char* p;
  const char* pEnd;

  bool AtEnd() const { return p >= pEnd; }
  // Up to the next comma (the comma taken too); false when there is none.
  bool SkipField() {
    while (p < pEnd && *p != ',') ++p;
    if (p >= pEnd) return false;
    ++p;
    return true;
  }
  // A field's text copied into rField (terminated); false at the line's end.
  bool Next(char* pField, size_t Size) {
    const char* pStart = p;
    while (p < pEnd && *p != ',') ++p;
    const size_t Length = static_cast<size_t>(p - pStart);
    // An overlong field is cut to Size - 1 characters, yet the cursor still passes the whole of
    // it, so the next read starts at the right field. Size must be at least 1, or the unsigned
    // subtraction wraps.
    const size_t Copy = Length < Size - 1 ? Length : Size - 1;
    std::memcpy(pField, pStart, Copy);
    pField[Copy] = 0;
    if (p < pEnd) ++p;  // the comma
    return true;
  }
};

// Fields are short; a longer one is not a number anyway.
constexpr size_t NUMBER_FIELD = 64;

// The line's next field as a float, as "%f" reads it; false when it does not
// read (the scan then stops).
bool ReadFloat(tLine& rLine, float& rValue, bool& rMore) {
  // rValue is written only when a number was read, so the caller's default survives a missing or
  // unreadable field.
  if (!rMore || rLine.AtEnd()) return rMore = false;
  char Field[NUMBER_FIELD];
  // Next has already stepped over the comma, so the character behind the cursor tells whether the
  // field ended at one or at the line's end.
  const bool bComma = [&] {
    const char* pStart = rLine.p;
    rLine.Next(Field, sizeof(Field));
    return rLine.p > pStart && rLine.p[-1] == ',';
  }();
  char* pAfter = nullptr;
  const float f = strtof_l(Field, &pAfter, CLocale());
  if (pAfter == Field) return rMore = false;
  // A number with trailing characters still counts, but ends the scan: "1.5x,20" stores 1.5 and
  // clears rMore, so 20 is not read.
  rValue = f;
  // "%f,%f" goes on only where a comma follows the number itself.
  rMore = bComma && *pAfter == 0;
  return true;
}

// Follows the same rules as ReadFloat, in base 10. "2.5," gives 2 and ends the scan, because the
// point is left over after the digits.
bool ReadInt(tLine& rLine, int32_t& rValue, bool& rMore) {
  if (!rMore || rLine.AtEnd()) return rMore = false;
  const char* pStart = rLine.p;
  char Field[NUMBER_FIELD];
  rLine.Next(Field, sizeof(Field));
  const bool bComma = rLine.p > pStart && rLine.p[-1] == ',';
  char* pAfter = nullptr;
  errno = 0;
  const long long n = strtoll(Field, &pAfter, 10);
  if (pAfter == Field) return rMore = false;
  // Out-of-range values are clamped rather than wrapped: 3000000000 becomes 2147483647.
  rValue = n > INT32_MAX ? INT32_MAX : (n < INT32_MIN ? INT32_MIN : static_cast<int32_t>(n));
  rMore = bComma && *pAfter == 0;
  return true;
}

// The justification word: after blanks, up to a blank, at most 31
// characters (as "%31s" reads it).
void ReadWord(tLine& rLine, char (&Word)[32]) {
  // Works on a copy of the cursor, so the line's own position does not move; this is the last read
  // made on a line.
  const char* p = rLine.p;
  while (p < rLine.pEnd && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\v' || *p == '\f')) ++p;
  size_t n = 0;
  // A comma does not end the word, so "Right,x" is taken whole. The carriage return of a CRLF line
  // does end it.
  while (p < rLine.pEnd && n < sizeof(Word) - 1 && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\v' &&
         *p != '\f')
    Word[n++] = *p++;
  Word[n] = 0;
}

float Radians(float fDegrees) { return fDegrees * tGlobeUtils::DEGREES_TO_RADIANS; }

}  // namespace

// ---------------------------------------------------------------------------
// One label
// ---------------------------------------------------------------------------
tGlobeString::tGlobeString()
    : m_szText(),
      m_fScale(1.0f),
      m_fLongitude(0.0f),
      m_fLatitude(0.0f),
      m_fRotation(0.0f),
      m_nMinZoom(0),
      m_nMaxZoom(100),
      m_eJustify(TEXT_JUSTIFY_LEFT),
      m_nCol(0),
      m_nSize(0),
      m_nXOffset(0),
      m_nYOffset(0) {}

// Null is stored as an empty text, and a text longer than TEXT_SIZE - 1 characters is cut to fit
// with its terminator.
void tGlobeString::SetString(const char* pText) {
  if (!pText) pText = "";
  const size_t Length = strnlen(pText, TEXT_SIZE - 1);
  std::memcpy(m_szText, pText, Length);
  m_szText[Length] = 0;
}

// ---------------------------------------------------------------------------
// One set
// ---------------------------------------------------------------------------
void tGlobeFilterText::Load(const tGlobeString* pStrings, const tGeoOverlays* pTypes, int32_t Count,
                            tGeoOverlays Key) {
  // Checked before Release, so a call with unusable arguments leaves the present contents alone.
  // Past this point the old labels are gone, even if nothing matches.
  if (!pStrings || !pTypes || Count <= 0) return;
  Release();
  int32_t Matches = 0;
  // Counted first so that the array is allocated at its exact size. Types {A, B, A} with key A
  // give two entries, from positions 0 and 2, in that order.
  for (int32_t i = 0; i < Count; ++i)
    if (pTypes[i] == Key) ++Matches;
  if (Matches == 0) return;
  m_GlobeStrings = QFNewArray<tGlobeString>(static_cast<size_t>(Matches), XQMEM_NORMAL, __LINE__, __FILE__);
  if (!m_GlobeStrings) return;
  // m_nNumStrings was zeroed by Release and serves as the write index, ending equal to Matches.
  // The labels are copied, so the caller may free its lists afterwards.
  for (int32_t i = 0; i < Count; ++i)
    if (pTypes[i] == Key) m_GlobeStrings[m_nNumStrings++] = pStrings[i];
}

void tGlobeFilterText::Release() {
  QFDeleteArray(m_GlobeStrings);
  m_GlobeStrings = nullptr;
  m_nNumStrings = 0;
}

// The pointer leads into the set's own array, so it is invalid after the next Release or a Load
// that replaces the contents.
tGlobeString* tGlobeFilterText::GetGlobeString(int32_t n) const {
  if (!m_GlobeStrings || n < 0 || n >= m_nNumStrings) return nullptr;
  return &m_GlobeStrings[n];
}

// A bad index gives null here but 0 from the numeric getters, where 0 can also be a real value;
// use GetNumStrings to tell them apart.
const char* tGlobeFilterText::GetString(int32_t n) const {
  const tGlobeString* p = GetGlobeString(n);
  return p ? p->GetString() : nullptr;
}
float tGlobeFilterText::GetScale(int32_t n) const {
  const tGlobeString* p = GetGlobeString(n);
  return p ? p->GetScale() : 0.0f;
}
float tGlobeFilterText::GetLongitude(int32_t n) const {
  const tGlobeString* p = GetGlobeString(n);
  return p ? p->GetLongitude() : 0.0f;
}
float tGlobeFilterText::GetLatitude(int32_t n) const {
  const tGlobeString* p = GetGlobeString(n);
  return p ? p->GetLatitude() : 0.0f;
}
float tGlobeFilterText::GetRotation(int32_t n) const {
  const tGlobeString* p = GetGlobeString(n);
  return p ? p->GetRotation() : 0.0f;
}
int32_t tGlobeFilterText::GetMinZoom(int32_t n) const {
  const tGlobeString* p = GetGlobeString(n);
  return p ? p->GetMinZoom() : 0;
}
int32_t tGlobeFilterText::GetMaxZoom(int32_t n) const {
  const tGlobeString* p = GetGlobeString(n);
  return p ? p->GetMaxZoom() : 0;
}

// ---------------------------------------------------------------------------
// The sets
// ---------------------------------------------------------------------------
tGlobeText* tGlobeText::Instance() {
  // Made once, on the loading thread at start-up, and kept for the run.
  static tGlobeText* const s_pText = new (XQMEM_NORMAL, __LINE__, __FILE__) tGlobeText();
  return s_pText;
}

void tGlobeText::Initialise() { Initialise(FILE_NAME); }

void tGlobeText::Initialise(const char* pFileName) {
  // The sets are emptied before the read, so a file that fails to load leaves no labels from an
  // earlier one.
  Release();
  void* pBuffer = nullptr;
  const int32_t Size = QFFile_ReadAll(pFileName, XQMEM_NORMAL, &pBuffer, FILE_TERMINATOR);
  if (Size > 0 && pBuffer) Parse(static_cast<const char*>(pBuffer), Size);
  // Can be freed at once because Parse copies what it keeps, and is freed even when the reported
  // size was not positive.
  if (pBuffer) tXQMem::Release(pBuffer);
}

void tGlobeText::Release() {
  m_GlobeText.Release();
  for (tGlobeFilterText& rSet : m_FilterText) rSet.Release();
}

void tGlobeText::Parse(const char* pText, int32_t Size) {
  Release();
  if (!pText || Size <= 0) return;
  // The text ends at the first zero byte or after Size bytes, whichever comes first.
  const char* const pEnd = pText + strnlen(pText, static_cast<size_t>(Size));
  tGlobeString* pStrings = QFNewArray<tGlobeString>(MAX_STRINGS, XQMEM_NORMAL, __LINE__, __FILE__);
  tGlobeFilterText::tGeoOverlays* pTypes =
      QFNewArray<tGlobeFilterText::tGeoOverlays>(MAX_STRINGS, XQMEM_NORMAL, __LINE__, __FILE__);
  if (!pStrings || !pTypes) {
    QFDeleteArray(pStrings);
    QFDeleteArray(pTypes);
    return;
  }
  int32_t Count = 0;
  int32_t LineNumber = 0;
  // Only accepted labels count towards MAX_STRINGS; once it is reached, the remaining lines are
  // ignored.
  for (const char* p = pText; p < pEnd && Count < MAX_STRINGS;) {
    const char* pLineEnd = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(pEnd - p)));
    if (!pLineEnd) pLineEnd = pEnd;
    tLine Line{p, pLineEnd};
    // Moved on before any of the checks below, so each "continue" goes to the next line. A last
    // line without a newline ends at pEnd.
    p = pLineEnd < pEnd ? pLineEnd + 1 : pEnd;
    ++LineNumber;
    // The heading line, and blank lines, hold no label.
    if (LineNumber == 1) continue;
    const int32_t Length = static_cast<int32_t>(Line.pEnd - Line.p);
    // With CRLF line ends, a blank line still holds its carriage return.
    if (Length == 0 || (Length == 1 && *Line.p == '\r')) continue;
    if (Length > MAX_LINE) {
      QFFAILF("6;Globe labels: line %d is longer than %d characters: skipped", LineNumber, MAX_LINE);
      continue;
    }
    // The key, up to the first comma.
    const char* pComma = static_cast<const char*>(std::memchr(Line.p, ',', static_cast<size_t>(Length)));
    const int32_t KeyLength = static_cast<int32_t>((pComma ? pComma : Line.pEnd) - Line.p);
    // Rejected rather than cut, which also keeps the copy into Key within its bounds, terminator
    // included.
    if (KeyLength > tGlobeString::TEXT_SIZE - 1) {
      QFFAILF("6;Globe labels: line %d has a key longer than %d characters: skipped", LineNumber,
              tGlobeString::TEXT_SIZE - 1);
      continue;
    }
    char Key[tGlobeString::TEXT_SIZE];
    std::memcpy(Key, Line.p, static_cast<size_t>(KeyLength));
    Key[KeyLength] = 0;
    int32_t Set = -1;
    for (int32_t i = 0; i < NUM_PREFIXES; ++i)
      if (std::strncmp(Key, aszTextPrefixes[i], std::strlen(aszTextPrefixes[i])) == 0) Set = i;
    if (Set < 0) {
      QFFAILF("6;Globe labels: line %d's key '%s' names no label set: skipped", LineNumber, Key);
      continue;
    }

    tGlobeString Label;
    // The label stores the key, not the display text, which is skipped below.
    Label.SetString(Key);
    Line.SkipField();  // the key
    bool bMore = Line.SkipField();  // the display text
    // Starting from the constructor's values means a line with only a key still makes a label:
    // scale 1, angles 0, zoom 0 to 100, left-justified.
    float fScale = Label.GetScale(), fLat = 0.0f, fLong = 0.0f, fRot = 0.0f;
    int32_t MinZoom = Label.GetMinZoom(), MaxZoom = Label.GetMaxZoom();
    char Word[32] = "";
    // Fields are read by position, latitude before longitude, and the first failure skips the
    // rest. The closing bMore matters because ReadInt succeeds even without a clean comma after
    // it: with a maximum zoom of "100x,Right", 100 is kept but the word is not read.
    if (ReadFloat(Line, fScale, bMore) && ReadFloat(Line, fLat, bMore) && ReadFloat(Line, fLong, bMore) &&
        ReadFloat(Line, fRot, bMore) && ReadInt(Line, MinZoom, bMore) && ReadInt(Line, MaxZoom, bMore) && bMore)
      ReadWord(Line, Word);
    // strtof_l accepts "nan" and "inf" and returns infinity for overflow such as "1e50", so a
    // field that read successfully can still be unusable.
    if (!std::isfinite(fScale) || !std::isfinite(fLat) || !std::isfinite(fLong) || !std::isfinite(fRot)) {
      QFFAILF("6;Globe labels: line %d has a scale or angle that is not a number: skipped", LineNumber);
      continue;
    }
    Label.SetScale(fScale);
    // The file gives angles in degrees; the label holds them in radians.
    Label.SetLatitude(Radians(fLat));
    Label.SetLongitude(Radians(fLong));
    Label.SetRotation(Radians(fRot));
    Label.SetMinZoom(MinZoom);
    Label.SetMaxZoom(MaxZoom);
    // Matches on the start of the word. An empty or unknown word matches nothing, leaving the
    // label at left.
    for (int32_t j = 0; j < NUM_JUSTIFY; ++j) {
      if (std::strncmp(Word, aszJustifyText[j], std::strlen(aszJustifyText[j])) == 0) {
        Label.SetJustify(static_cast<tGlobeString::tTextJustification>(j));
        break;
      }
    }
    pStrings[Count] = Label;
    pTypes[Count] = PREFIX_SETS[Set];
    ++Count;
  }
  if (Count > 0) {
    m_GlobeText.Load(pStrings, pTypes, Count, tGlobeFilterText::GLOBE_TEXT);
    // Each set is stored at the index equal to its enum value, which is how GetSet finds it.
    for (int32_t i = 0; i < tGlobeFilterText::NUM_GEOGRAPHICAL_OVERLAYS; ++i)
      m_FilterText[i].Load(pStrings, pTypes, Count, static_cast<tGlobeFilterText::tGeoOverlays>(i));
  }
  QFDeleteArray(pStrings);
  QFDeleteArray(pTypes);
}

// Both GLOBE_TEXT and -1 select the general set, tested before the overlay range. Any other value
// outside that range gives null, which the getters below turn into null or zero.
const tGlobeFilterText* tGlobeText::GetSet(int32_t Set) const {
  if (Set == tGlobeFilterText::GLOBE_TEXT || Set == -1) return &m_GlobeText;
  if (Set >= 0 && Set < tGlobeFilterText::NUM_GEOGRAPHICAL_OVERLAYS) return &m_FilterText[Set];
  return nullptr;
}

int32_t tGlobeText::GetNumStrings(int32_t Set) const {
  const tGlobeFilterText* p = GetSet(Set);
  return p ? p->GetNumStrings() : 0;
}
tGlobeString* tGlobeText::GetGlobeString(int32_t Set, int32_t n) const {
  const tGlobeFilterText* p = GetSet(Set);
  return p ? p->GetGlobeString(n) : nullptr;
}
const char* tGlobeText::GetString(int32_t Set, int32_t n) const {
  const tGlobeFilterText* p = GetSet(Set);
  return p ? p->GetString(n) : nullptr;
}
float tGlobeText::GetScale(int32_t Set, int32_t n) const {
  const tGlobeFilterText* p = GetSet(Set);
  return p ? p->GetScale(n) : 0.0f;
}
float tGlobeText::GetLongitude(int32_t Set, int32_t n) const {
  const tGlobeFilterText* p = GetSet(Set);
  return p ? p->GetLongitude(n) : 0.0f;
}
float tGlobeText::GetLatitude(int32_t Set, int32_t n) const {
  const tGlobeFilterText* p = GetSet(Set);
  return p ? p->GetLatitude(n) : 0.0f;
}
float tGlobeText::GetRotation(int32_t Set, int32_t n) const {
  const tGlobeFilterText* p = GetSet(Set);
  return p ? p->GetRotation(n) : 0.0f;
}
int32_t tGlobeText::GetMinZoom(int32_t Set, int32_t n) const {
  const tGlobeFilterText* p = GetSet(Set);
  return p ? p->GetMinZoom(n) : 0;
}
int32_t tGlobeText::GetMaxZoom(int32_t Set, int32_t n) const {
  const tGlobeFilterText* p = GetSet(Set);
  return p ? p->GetMaxZoom(n) : 0;
}
