// The Home-button menu's three files: configuration, layout and texts.  Every
// read stays within the length given; numbers go through our own bounded
// conversion, never through the C library's (which would read past the
// length looking for a terminator).
#include <cstring>

#include "Platform/HomeMenu.h"
#include "Platform/HostText.h"

namespace {

// Checks three small text formats and turns them into a look, a layout and a table of UTF-16
// texts. Each parser first passes the whole buffer through Start, then takes lines from a
// LineReader, cuts them into Spans and converts those. Results gather in a local copy that is
// assigned to the caller's object as the last step, so a refused file changes nothing there and
// leaves its reason in `why`. LineReader::Next answers false both at the end and on an overlong
// line, so each parser must ask Bad() after its loop.
constexpr int32_t MAX_X = 416;
constexpr int32_t MAX_Y = 240;
constexpr int32_t MIN_TEXT_HEIGHT = 8;
constexpr int32_t MAX_TEXT_HEIGHT = 64;
constexpr int32_t MAX_FADE_IN = 60;

// A view of bytes inside a file.
struct Span {
  // Points into the caller's buffer, without a terminator and without ownership, so a Span is good
  // only while that buffer lives.
  const char* p = nullptr;
  uint32_t n = 0;
  // The lengths are compared first, so memcmp stays inside both strings. The match is exact: case
  // counts and a prefix is not enough.
  bool Is(const char* word) const { return std::strlen(word) == n && std::memcmp(p, word, n) == 0; }
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

Span Trim(Span s) {
  while (s.n && IsBlank(s.p[0])) ++s.p, --s.n;
  while (s.n && IsBlank(s.p[s.n - 1])) --s.n;
  return s;
}

// The whole file is UTF-8 without a NUL; with bmpOnly no four-byte character.
// Overlong forms and surrogate halves are refused.
bool CheckUtf8(const char* text, uint32_t length, bool bmpOnly, std::string& why) {
  const auto* u = reinterpret_cast<const uint8_t*>(text);
  for (uint32_t i = 0; i < length;) {
    const uint8_t c = u[i];
    if (c == 0) {
      why = "a NUL byte at offset " + std::to_string(i);
      return false;
    }
    // `extra` is the number of continuation bytes, `code` starts with the lead byte's payload
    // bits, and `min` is the smallest code point that needs this length.
    uint32_t extra = 0, code = 0, min = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, code = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, code = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0 && !bmpOnly) {
      extra = 3, code = c & 0x07, min = 0x10000;
    } else {
      why = "invalid UTF-8 (or a character beyond the basic plane) at offset " + std::to_string(i);
      return false;
    }
    // The lead byte itself counts in length - i, hence <= and not <: a three-byte character (extra
    // 2) with only 2 bytes left is cut short. This test must come before the loop below, which
    // reads u[i + extra].
    if (length - i <= extra) {
      why = "a UTF-8 character cut short at offset " + std::to_string(i);
      return false;
    }
    for (uint32_t k = 1; k <= extra; ++k) {
      if ((u[i + k] & 0xC0) != 0x80) {
        why = "invalid UTF-8 at offset " + std::to_string(i);
        return false;
      }
      code = (code << 6) | (u[i + k] & 0x3F);
    }
    // The shape of the bytes is right by now, but not yet the value. C0 80 gives code 0, below min
    // 0x80, so it is overlong; ED A0 80 gives 0xD800, a surrogate half.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      why = "invalid UTF-8 at offset " + std::to_string(i);
      return false;
    }
    i += extra + 1;
  }
  return true;
}

// Walks a file's lines (LF or CR LF), skipping blank and '#' lines.
class LineReader {
 public:
  LineReader(const char* text, uint32_t length) : m_p(text), m_End(text + length) {}
  // False at the end of the file or on a line that is too long (`why` set).
  bool Next(Span& line, std::string& why) {
    while (m_p < m_End) {
      const char* start = m_p;
      const void* nl = std::memchr(m_p, '\n', static_cast<size_t>(m_End - m_p));
      const char* end = nl ? static_cast<const char*>(nl) : m_End;
      // Moves on before any return or continue, so the next call starts after this line. A last
      // line without LF ends at m_End.
      m_p = nl ? end + 1 : m_End;
      // Skipped lines are counted too, so the number in a message is the line's place in the file.
      ++m_Number;
      Span s{start, static_cast<uint32_t>(end - start)};
      // The CR goes before the length test and so does not count towards HBM_MAX_LINE. Blanks at
      // the ends do count, and so do overlong comment lines, since trimming comes later.
      if (s.n && s.p[s.n - 1] == '\r') --s.n;
      if (s.n > HBM_MAX_LINE) {
        why = "line " + std::to_string(m_Number) + " is longer than 256 bytes";
        m_Bad = true;
        return false;
      }
      s = Trim(s);
      if (s.n == 0 || s.p[0] == '#') continue;
      line = s;
      return true;
    }
    return false;
  }
  // Tells a line that was too long from the plain end of the file, once Next has answered false.
  bool Bad() const { return m_Bad; }
  int32_t Number() const { return m_Number; }

 private:
  const char* m_p;
  const char* m_End;
  int32_t m_Number = 0;
  bool m_Bad = false;
};

// Splits off the next blank-separated word.
bool NextWord(Span& rest, Span& word) {
  rest = Trim(rest);
  if (!rest.n) return false;
  uint32_t k = 0;
  while (k < rest.n && !IsBlank(rest.p[k])) ++k;
  word = Span{rest.p, k};
  rest = Span{rest.p + k, rest.n - k};
  return true;
}

// A decimal integer with an optional sign, at most 6 digits.
bool ParseInt(Span s, int32_t& value) {
  uint32_t i = 0;
  bool negative = false;
  // Either sign is stepped over; only '-' sets the flag.
  if (i < s.n && (s.p[i] == '-' || s.p[i] == '+')) negative = s.p[i++] == '-';
  // Refuses an empty text or a sign alone. The limit of six digits keeps the largest value at
  // 999999, so the sum below cannot overflow an int32_t.
  if (i == s.n || s.n - i > 6) return false;
  int32_t v = 0;
  for (; i < s.n; ++i) {
    if (s.p[i] < '0' || s.p[i] > '9') return false;
    v = v * 10 + (s.p[i] - '0');
  }
  value = negative ? -v : v;
  return true;
}

bool ParseColour(Span s, uint32_t& value) {
  return s.n <= 8 && HostReadHexColour(s.p, static_cast<int32_t>(s.n), value);
}

std::string Text(Span s) { return std::string(s.p, s.n); }

// The check common to the three parsers. It must pass before any line is read, because Utf16
// depends on well-formed input.
bool Start(const char* text, uint32_t length, bool bmpOnly, std::string& why) {
  if (!text || length == 0) {
    why = "the file is empty";
    return false;
  }
  return CheckUtf8(text, length, bmpOnly, why);
}

// UTF-8 (checked) to UTF-16 units of the basic plane.
std::u16string Utf16(Span s) {
  std::u16string out;
  const auto* u = reinterpret_cast<const uint8_t*>(s.p);
  for (uint32_t i = 0; i < s.n;) {
    const uint8_t c = u[i];
    if (c < 0x80) {
      out += static_cast<char16_t>(c);
      i += 1;
    } else if ((c & 0xE0) == 0xC0) {
      out += static_cast<char16_t>(((c & 0x1F) << 6) | (u[i + 1] & 0x3F));
      i += 2;
    } else {
      out += static_cast<char16_t>(((c & 0x0F) << 12) | ((u[i + 1] & 0x3F) << 6) | (u[i + 2] & 0x3F));
      i += 3;
    }
  }
  return out;
}

}  // namespace

bool HostHBMParseConfig(const char* text, uint32_t length, HostHBMLook& look, std::string& why) {
  if (!Start(text, length, false, why)) return false;
  // Starts from the caller's values, so a key that the file leaves out keeps its present setting.
  // The tables below point into this copy, not into `look`. A key given twice is accepted and the
  // later line wins.
  HostHBMLook out = look;
  struct Colour {
    const char* name;
    uint32_t* value;
  };
  const Colour colours[] = {{"dim", &out.dim},
                            {"panel", &out.panel},
                            {"button", &out.button},
                            {"highlight", &out.highlight},
                            {"text", &out.text}};
  struct Number {
    const char* name;
    int32_t* value;
    int32_t min, max;
  };
  const Number numbers[] = {{"text_height", &out.textHeight, MIN_TEXT_HEIGHT, MAX_TEXT_HEIGHT},
                            {"title_height", &out.titleHeight, MIN_TEXT_HEIGHT, MAX_TEXT_HEIGHT},
                            {"fade_in", &out.fadeIn, 0, MAX_FADE_IN}};
  LineReader lines(text, length);
  Span line;
  while (lines.Next(line, why)) {
    const std::string where = "line " + std::to_string(lines.Number()) + ": ";
    const void* eq = std::memchr(line.p, '=', line.n);
    if (!eq) {
      why = where + "no '=' in \"" + Text(line) + "\"";
      return false;
    }
    // Only the first '=' divides the line. For "fade_in=30", `at` is 7, the name is the first 7
    // bytes and the value the 10 - 7 - 1 = 2 bytes after the sign.
    const uint32_t at = static_cast<uint32_t>(static_cast<const char*>(eq) - line.p);
    const Span name = Trim(Span{line.p, at});
    const Span value = Trim(Span{line.p + at + 1, line.n - at - 1});
    bool known = false;
    for (const Colour& c : colours) {
      if (!name.Is(c.name)) continue;
      known = true;
      if (!ParseColour(value, *c.value)) {
        why = where + c.name + " is not 8 hexadecimal digits: \"" + Text(value) + "\"";
        return false;
      }
    }
    for (const Number& n : numbers) {
      if (!name.Is(n.name)) continue;
      known = true;
      int32_t v = 0;
      if (!ParseInt(value, v) || v < n.min || v > n.max) {
        why = where + n.name + " is not a number from " + std::to_string(n.min) + " to " + std::to_string(n.max) +
              ": \"" + Text(value) + "\"";
        return false;
      }
      *n.value = v;
    }
    if (!known) {
      why = where + "unknown key \"" + Text(name) + "\"";
      return false;
    }
  }
  if (lines.Bad()) return false;
  look = out;
  return true;
}

bool HostHBMParseLayout(const char* text, uint32_t length, HostHBMLayout& layout, std::string& why) {
  if (!Start(text, length, false, why)) return false;
  HostHBMLayout out = {};
  // panel, button 0-2, title, note: each exactly once.
  bool seen[6] = {};
  LineReader lines(text, length);
  Span line;
  while (lines.Next(line, why)) {
    const std::string where = "line " + std::to_string(lines.Number()) + ": ";
    Span rest = line, key, word;
    NextWord(rest, key);
    // Five is the longest list: a button's number and its four coordinates.
    int32_t values[5] = {};
    int32_t count = 0;
    while (NextWord(rest, word)) {
      // The count is tested first, so a sixth word is refused before values[5] could be written.
      if (count == 5 || !ParseInt(word, values[count])) {
        why = where + "bad or extra number \"" + Text(word) + "\"";
        return false;
      }
      ++count;
    }
    // `slot` indexes `seen`: 0 panel, 1-3 buttons, 4 title, 5 note. `need` is how many numbers the
    // key takes.
    int32_t slot = -1, need = 0;
    const int32_t* coords = values;
    if (key.Is("panel")) {
      slot = 0, need = 4;
    } else if (key.Is("button")) {
      // Without the count test a bare "button" would pass as button 0, since `values` starts
      // zeroed.
      if (count < 1 || values[0] < 0 || values[0] >= HBM_NUM_BUTTONS) {
        why = where + "a button number must be 0, 1 or 2";
        return false;
      }
      // Skips the button's number so that `coords` starts at the first x. "button 2 10 20 110 60"
      // gives slot 3 and coords 10, 20, 110, 60. Slots 4 and 5 are fixed numbers, so more buttons
      // would mean moving them and enlarging `seen`.
      slot = 1 + values[0], need = 5, coords = values + 1;
    } else if (key.Is("title")) {
      slot = 4, need = 2;
    } else if (key.Is("note")) {
      slot = 5, need = 2;
    } else {
      why = where + "unknown key \"" + Text(key) + "\"";
      return false;
    }
    if (count != need) {
      why = where + "\"" + Text(key) + "\" takes " + std::to_string(need) + " numbers";
      return false;
    }
    if (seen[slot]) {
      why = where + "\"" + Text(key) + "\" given twice";
      return false;
    }
    seen[slot] = true;
    // Counts x/y pairs, leaving out a button's number: panel 4 / 2 = 2, button (5 - 1) / 2 = 2,
    // title or note 2 / 2 = 1. Two points make a rectangle, one a position.
    const int32_t points = (need - (slot >= 1 && slot <= 3 ? 1 : 0)) / 2;
    for (int32_t k = 0; k < points; ++k) {
      // The limits themselves are allowed: x = 416 passes, 417 does not.
      if (coords[2 * k] < -MAX_X || coords[2 * k] > MAX_X || coords[2 * k + 1] < -MAX_Y ||
          coords[2 * k + 1] > MAX_Y) {
        why = where + "a point outside x ±416, y ±240";
        return false;
      }
    }
    if (points == 2) {
      const HostHBMRect r = {coords[0], coords[1], coords[2], coords[3]};
      if (r.x0 >= r.x1 || r.y0 >= r.y1) {
        why = where + "an empty rectangle (X0 < X1 and Y0 < Y1)";
        return false;
      }
      (slot == 0 ? out.panel : out.button[slot - 1]) = r;
    } else {
      (slot == 4 ? out.title : out.note) = HostHBMPoint{coords[0], coords[1]};
    }
  }
  if (lines.Bad()) return false;
  // `out` began zeroed, so without this test a forgotten line would leave a rectangle or point of
  // zeros.
  for (bool s : seen) {
    if (!s) {
      why = "the layout lacks a panel, button, title or note line";
      return false;
    }
  }
  layout = out;
  return true;
}

bool HostHBMParseTexts(const char* text, uint32_t length, int32_t region,
                       std::u16string (&texts)[static_cast<int32_t>(HostHBMText::Count)], std::string& why) {
  // bmpOnly is set because Utf16 makes one unit of each character and has no surrogate pairs.
  if (!Start(text, length, true, why)) return false;
  constexpr int32_t ROWS = static_cast<int32_t>(HostHBMText::Count);
  // The position of a name here is the index of its text in `texts`, so the order must stay in
  // step with HostHBMText.
  static const char* const kRows[ROWS] = {"TITLE", "CLOSE", "QUIT", "RESET", "NOTE"};
  constexpr int32_t FIELDS = 1 + HBM_NUM_LANGUAGES;
  std::u16string out[ROWS];
  bool seen[ROWS] = {};
  bool header = false;
  // A region outside the language columns falls back to English and is not an error.
  const int32_t column = region >= 0 && region < HBM_NUM_LANGUAGES ? region : HBM_LANGUAGE_ENGLISH;
  LineReader lines(text, length);
  Span line;
  while (lines.Next(line, why)) {
    const std::string where = "line " + std::to_string(lines.Number()) + ": ";
    Span fields[FIELDS];
    int32_t count = 0;
    // Cuts at each comma and ends after the piece that has none behind it. A trailing comma
    // therefore yields one more, empty field: "a,b," gives "a", "b" and "".
    for (uint32_t start = 0;;) {
      const void* comma = std::memchr(line.p + start, ',', line.n - start);
      const uint32_t end = comma ? static_cast<uint32_t>(static_cast<const char*>(comma) - line.p) : line.n;
      // Tested before the store below, so `fields` is never written past its end.
      if (count == FIELDS) {
        why = where + "more than 11 fields (a cell holds no comma)";
        return false;
      }
      fields[count++] = Trim(Span{line.p + start, end - start});
      if (!comma) break;
      start = end + 1;
    }
    if (count != FIELDS) {
      why = where + "a row has 11 fields: the id and languages 0-9";
      return false;
    }
    // The first line that is neither blank nor a comment must be the header; rows are accepted
    // only after it.
    if (!header) {
      static const char* const kHeader[FIELDS] = {"id", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
      for (int32_t k = 0; k < FIELDS; ++k) {
        if (!fields[k].Is(kHeader[k])) {
          why = where + "the header is id,0,1,2,3,4,5,6,7,8,9";
          return false;
        }
      }
      header = true;
      continue;
    }
    int32_t row = -1;
    for (int32_t r = 0; r < ROWS; ++r)
      if (fields[0].Is(kRows[r])) row = r;
    if (row < 0) {
      why = where + "unknown row \"" + Text(fields[0]) + "\"";
      return false;
    }
    if (seen[row]) {
      why = where + "row " + kRows[row] + " given twice";
      return false;
    }
    seen[row] = true;
    // Checks the cells of every language, not just the chosen one, so whether a file is accepted
    // does not depend on the region.
    for (int32_t k = 1; k < FIELDS; ++k) {
      if (fields[k].n > HBM_MAX_TEXT) {
        why = where + "a cell longer than 48 bytes";
        return false;
      }
      if (std::memchr(fields[k].p, '"', fields[k].n)) {
        why = where + "a cell holds a quote";
        return false;
      }
    }
    // English stands in for any empty cell, so it must be there itself.
    if (fields[1 + HBM_LANGUAGE_ENGLISH].n == 0) {
      why = where + "the English cell of " + kRows[row] + " is empty";
      return false;
    }
    // Field 0 is the id, so language c sits in field 1 + c.
    const Span chosen = fields[1 + column].n ? fields[1 + column] : fields[1 + HBM_LANGUAGE_ENGLISH];
    out[row] = Utf16(chosen);
  }
  if (lines.Bad()) return false;
  // Reached without a header when the file holds only blank lines and comments.
  if (!header) {
    why = "no header line";
    return false;
  }
  for (int32_t r = 0; r < ROWS; ++r) {
    if (!seen[r]) {
      why = std::string("row ") + kRows[r] + " is missing";
      return false;
    }
  }
  for (int32_t r = 0; r < ROWS; ++r) texts[r] = out[r];
  return true;
}
