/*
 * Converts a content package between a readable source text and its little-endian bytes, in both
 * directions from one set of record layouts. Going to bytes, Parser turns the text into a tree of
 * DBPackValue, and Writer walks the layouts, looks up each field by name in that tree and emits
 * words. Going back, Reader and ReadRecord walk the same layouts over the bytes to rebuild such a
 * tree, which Print turns into source. Where bytes differ from what the writer would derive, the
 * dump adds extra keys such as ".count", ".marker" or "strings.raw", and the writer obeys them in
 * place of its defaults. Changing a layout therefore changes the source language and the binary
 * format together.
 */
#include "DBPackFormat.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "Platform/ByteOrder.h"

namespace {

// Closing word of many records and sections. The writer supplies it when the source gives no
// marker, and the dump mentions a marker only when it differs from this value.
constexpr uint32_t MARKER = 0xE0FE0FE0u;

// --- The layout of the records ----------------------------------------------

enum class F { WORD, HEX, FLOAT, BOOL, STRID, TEXT, IDLIST, RESERVED, MARKER, GROUP };

struct Record;
// m_Name is the key in the source as well as the name used for lookup, so two fields of one record
// must not share it.
struct Field {
  const char* m_Name;
  F m_Kind;
  int m_Count;  // words of a RESERVED field
  // Layout of the repeated child records of a GROUP; null for the other kinds.
  const Record* m_pSub;
};
// The order of m_Fields is the order of the bytes. The source may give the keys in another order,
// since the writer looks each one up by name.
struct Record {
  const char* m_Name;
  std::vector<Field> m_Fields;
};

Field W(const char* n) { return {n, F::WORD, 1, nullptr}; }
Field H(const char* n) { return {n, F::HEX, 1, nullptr}; }
Field Fl(const char* n) { return {n, F::FLOAT, 1, nullptr}; }
Field B(const char* n) { return {n, F::BOOL, 1, nullptr}; }
Field S(const char* n) { return {n, F::STRID, 1, nullptr}; }
Field T(const char* n) { return {n, F::TEXT, 1, nullptr}; }
Field L(const char* n) { return {n, F::IDLIST, 1, nullptr}; }
// Takes a name because a record with two reserved fields needs two different keys.
Field R(int c, const char* n = "reserved") { return {n, F::RESERVED, c, nullptr}; }
Field M() { return {"marker", F::MARKER, 1, nullptr}; }
Field G(const char* n, const Record* r) { return {n, F::GROUP, 1, r}; }

// With empty texts and lists this record takes 14 words, 56 bytes, which is the figure MinBytes
// gives for it.
const Record s_Puzzle{"puzzle",
                      {W("series_id"), S("name_string_id"), S("description_string_id"), W("type"), W("timer"),
                       W("jigsaw_level"), Fl("latitude"), Fl("longitude"), W("progression_index"), B("starter"),
                       T("stop_points"), L("picture_ids"), L("video_ids"), L("unlock_ids")}};
const Record s_SeriesFactFile{"fact_file", {W("fact_file_id"), W("progression_index"), B("is_card"), B("starter_puzzle")}};
// The reserved words and the marker belong to each record here, so the series entry in s_Sections
// has neither flag set. Episodes, fact files and questions are laid out the same way.
const Record s_Series{"series",
                      {R(3), W("series_id"), S("name_string_id"), S("description_string_id"), W("theme_picture_id"),
                       W("intro_video_id"), W("card_template_id"), W("package_id"), H("light_colour_ambient"),
                       H("light_colour_fill"), H("light_colour_back"), H("light_colour_cursor"),
                       Fl("light_intensity_ambient"), Fl("light_intensity_fill"), Fl("light_intensity_back"),
                       Fl("light_intensity_cursor"), H("palette_colour_0"), H("palette_colour_1"),
                       H("palette_colour_2"), H("palette_colour_3"), G("puzzle", &s_Puzzle), L("question_ids"),
                       G("fact_file", &s_SeriesFactFile), M()}};
const Record s_Aspect{"aspect", {R(1), W("aspect"), Fl("x"), Fl("y"), Fl("width"), Fl("height")}};
const Record s_Picture{"picture",
                       {W("picture_id"), T("asset_file_name"), W("width"), W("height"), W("thumbnail_x"),
                        W("thumbnail_y"), W("thumbnail_width"), W("thumbnail_height"), W("land_pan_focus_x"),
                        W("land_pan_focus_y"), W("land_pan_focus_width"), W("land_pan_focus_height"),
                        B("has_video"), B("not_content"), G("aspect", &s_Aspect)}};
const Record s_Video{"video", {W("video_id"), T("name"), T("sd_file_name"), T("hd_file_name")}};
const Record s_Stat{"stat", {W("stat_id"), S("name_string_id"), W("type"), W("imperial_unit"), W("metric_unit")}};
const Record s_QuizQuestion{"quiz_question", {R(1), W("episode_id"), W("question_id"), W("difficulty"), W("sort_order")}};
const Record s_Episode{"episode",
                       {R(3), W("episode_id"), S("name_string_id"), S("description_string_id"), W("series_id"),
                        W("package_id"), W("order"), Fl("latitude"), Fl("longitude"), W("progression_index"),
                        T("narrator_sound_file"), W("dlc"), W("fact_file_id"), Fl("clue_latitude"),
                        Fl("clue_longitude"), L("picture_ids"), L("video_ids"), G("quiz_question", &s_QuizQuestion),
                        L("unlock_episode_ids"), M()}};
const Record s_Position{"position", {Fl("latitude"), Fl("longitude")}};
const Record s_FactStat{"stat", {W("stat_id"), Fl("imperial_value"), Fl("metric_value"), S("string_id")}};
const Record s_FactFile{"fact_file",
                        {R(3), W("fact_file_id"), S("name_string_id"), S("description_string_id"),
                         S("long_description_string_id"), W("package_id"), G("position", &s_Position),
                         G("stat", &s_FactStat), L("series_ids"), L("picture_ids"), M()}};
const Record s_Answer{"answer",
                      {W("answer_id"), S("string_id"), R(1), W("order"), W("fact_file_id"), W("picture_id"),
                       B("correct")}};
const Record s_Fact{"fact", {S("string_id"), W("order")}};
// The second reserved word is called reserved_b because Find returns the first item with a given
// key. Under the same name, the writer would take both fields from the first one's values.
const Record s_Question{"question",
                        {R(3), W("question_id"), S("question_string_id"), W("question_type"), W("difficulty"),
                         R(1, "reserved_b"), W("episode_id"), W("picture_id"), S("tag_string_id"),
                         W("parent_question_id"), W("child_question_id"), G("answer", &s_Answer),
                         G("fact", &s_Fact), M()}};
const Record s_Quiz{"quiz", {W("quiz_id"), S("name_string_id"), S("description_string_id"), W("package_id")}};
const Record s_Clue{"clue", {W("clue_id"), S("string_id"), W("package_id"), W("episode_id")}};
const Record s_Template{"template", {W("template_id"), S("string_id"), L("stat_ids")}};

// One top-level run of records: three reserved words if m_bReserved, the count, the records, then
// a marker word if m_bMarker.
struct Section {
  const char* m_Key;
  const Record* m_pRecord;  // null: the text table
  bool m_bReserved;
  bool m_bMarker;
};
// The order is the order in the file. The text table must stay at index 1, because DBPack_Write
// fills Parts[1] with it.
const Section s_Sections[] = {
    {"series", &s_Series, false, false},       {"strings", nullptr, true, true},
    {"picture", &s_Picture, true, true},       {"video", &s_Video, true, true},
    {"stat", &s_Stat, true, true},             {"episode", &s_Episode, false, false},
    {"fact_file", &s_FactFile, false, false},  {"question", &s_Question, false, false},
    {"quiz", &s_Quiz, false, false},           {"clue", &s_Clue, true, true},
    {"template", &s_Template, true, true},
};

// Smallest size a record can have: each field takes one word, a reserved field m_Count words, and
// texts, lists and groups are counted as empty. A quiz_question takes 4 + 4 * 4 = 20 bytes.
// Reader::Count uses it to reject counts that the remaining bytes cannot hold.
int32_t MinBytes(const Record& r) {
  int32_t n = 0;
  for (const Field& f : r.m_Fields) n += f.m_Kind == F::RESERVED ? 4 * f.m_Count : 4;
  return n;
}

// --- Parsing the source ----------------------------------------------------

struct Parser {
  const std::string& m_Text;
  size_t m_Pos = 0;
  int m_Line = 1;
  std::string m_Error;

  // Counts lines as it goes, for the error messages. A '#' starts a comment only where a token
  // could start; inside a word it is an ordinary character, as Word does not stop at it.
  void Skip() {
    while (m_Pos < m_Text.size()) {
      const char c = m_Text[m_Pos];
      if (c == '\n') {
        ++m_Line;
        ++m_Pos;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++m_Pos;
      } else if (c == '#') {
        while (m_Pos < m_Text.size() && m_Text[m_Pos] != '\n') ++m_Pos;
      } else {
        break;
      }
    }
  }
  // Keeps the first error, so an outer call that fails afterwards cannot replace the more exact
  // message. Returns false so that callers can return it directly.
  bool Fail(const std::string& Why) {
    if (m_Error.empty()) m_Error = "line " + std::to_string(m_Line) + ": " + Why;
    return false;
  }
  bool AtEnd() {
    Skip();
    return m_Pos >= m_Text.size();
  }
  // Gives 0 at the end of the text, so loops that wait for a closing character must also test
  // AtEnd.
  char Peek() {
    Skip();
    return m_Pos < m_Text.size() ? m_Text[m_Pos] : 0;
  }
  // Returns an empty string at the end of the text or when a bracket, brace or quote comes next;
  // callers report that as a missing key or value.
  std::string Word() {
    Skip();
    const size_t Start = m_Pos;
    while (m_Pos < m_Text.size()) {
      const char c = m_Text[m_Pos];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '{' || c == '}' || c == '[' || c == ']' || c == '"')
        break;
      ++m_Pos;
    }
    return m_Text.substr(Start, m_Pos - Start);
  }
  // Must be called with m_Pos on the opening quote. Appends to rOut, and accepts line breaks
  // inside the text. This undoes what Quote does when printing.
  bool String(std::string& rOut) {
    ++m_Pos;  // the opening quote
    while (m_Pos < m_Text.size() && m_Text[m_Pos] != '"') {
      char c = m_Text[m_Pos++];
      if (c == '\n') ++m_Line;
      if (c == '\\' && m_Pos < m_Text.size()) {
        const char e = m_Text[m_Pos++];
        if (e == 'n') {
          c = '\n';
        } else if (e == 't') {
          // Takes exactly two digits, so characters after them stay text: \x0141 gives the byte 1
          // followed by "41".
          c = '\t';
        } else if (e == 'x' && m_Pos + 2 <= m_Text.size()) {
          c = static_cast<char>(std::stoi(m_Text.substr(m_Pos, 2), nullptr, 16));
          m_Pos += 2;
        } else {
          // Any other escaped character stands for itself, which is how a quote or a backslash
          // gets into a text.
          c = e;
        }
      }
      rOut += c;
    }
    if (m_Pos >= m_Text.size()) return Fail("unterminated text");
    ++m_Pos;
    return true;
  }
  // The first character decides between text, list and block; the rest is a token tried as raw
  // float bits, then as an integer, then as a float. Lists and blocks come back here for their
  // contents, so they can nest.
  bool Value(DBPackValue& rOut) {
    const char c = Peek();
    if (c == '"') {
      rOut.m_Kind = DBPackValue::TEXT;
      return String(rOut.m_Text);
    }
    if (c == '[') {
      ++m_Pos;
      rOut.m_Kind = DBPackValue::LIST;
      while (Peek() != ']') {
        // Peek gives 0 at the end of the text, which is not ']', so without this test the end
        // would be reported as a missing value instead of an open list.
        if (AtEnd()) return Fail("unterminated list");
        DBPackValue Item;
        if (!Value(Item)) return false;
        rOut.m_List.push_back(Item);
      }
      ++m_Pos;
      return true;
    }
    if (c == '{') {
      ++m_Pos;
      rOut.m_Kind = DBPackValue::BLOCK;
      return Items(rOut, true);
    }
    const std::string Token = Word();
    if (Token.empty()) return Fail("a value is missing");
    // Carries a float by its exact bits, for values whose decimal form would not bring them back,
    // such as a NaN. FloatText prints this form.
    if (Token.rfind("bits:", 0) == 0) {
      rOut.m_Kind = DBPackValue::FLOAT;
      rOut.m_FloatBits = static_cast<uint32_t>(std::stoul(Token.substr(5), nullptr, 0));
      return true;
    }
    char* pEnd = nullptr;
    // Base 0 lets the prefix choose the base: 0x10 is 16 and 010 is 8. A token such as 1.5 stops
    // at the point, leaves *pEnd non-zero and goes on to the float attempt.
    const long long Int = std::strtoll(Token.c_str(), &pEnd, 0);
    if (*pEnd == 0) {
      rOut.m_Kind = DBPackValue::INT;
      rOut.m_Int = Int;
      return true;
    }
    const float Float = std::strtof(Token.c_str(), &pEnd);
    if (*pEnd == 0) {
      rOut.m_Kind = DBPackValue::FLOAT;
      std::memcpy(&rOut.m_FloatBits, &Float, 4);
      return true;
    }
    return Fail("not a value: " + Token);
  }
  // Reads key and value pairs. With bClosed the block must end with '}' and the end of the text is
  // an error; without it, for the whole source, it is the other way round. Repeated keys are all
  // kept in order, since that is how a source lists several records of one kind.
  bool Items(DBPackValue& rBlock, bool bClosed) {
    rBlock.m_Kind = DBPackValue::BLOCK;
    for (;;) {
      if (AtEnd()) return bClosed ? Fail("unterminated block") : true;
      if (Peek() == '}') {
        if (!bClosed) return Fail("unexpected }");
        ++m_Pos;
        return true;
      }
      const std::string Key = Word();
      if (Key.empty()) return Fail("a key is missing");
      DBPackValue Item;
      // Allows the code without quotes, as in: language en. Value would reject such a bare word.
      if (Key == "language" && Peek() != '"') {
        Item.m_Kind = DBPackValue::TEXT;
        Item.m_Text = Word();
      } else if (Key == "string" && Peek() != '{') {
        // string <id> "<text>"
        DBPackValue ID, Text;
        if (!Value(ID) || !Value(Text)) return false;
        Item.m_Kind = DBPackValue::BLOCK;
        Item.m_Block.push_back({"id", ID});
        Item.m_Block.push_back({"text", Text});
      } else if (!Value(Item)) {
        return false;
      }
      rBlock.m_Block.push_back({Key, Item});
    }
  }
};

// --- Writing -----------------------------------------------------------------

struct Writer {
  std::vector<uint8_t>* m_pOut = nullptr;
  std::vector<std::pair<int32_t, std::string>>* m_pStrings = nullptr;
  int32_t m_NextID = 1;
  std::string m_Error;

  void Word(uint32_t w) {
    uint8_t Bytes[4];
    ByteOrder_StoreLE32(Bytes, w);
    m_pOut->insert(m_pOut->end(), Bytes, Bytes + 4);
  }
  void Bytes(const std::string& s) { m_pOut->insert(m_pOut->end(), s.begin(), s.end()); }

  // Keeps the low 32 bits of an integer, so -1 and 0xFFFFFFFF give the same word. A float is cut
  // towards zero, 3.7 becoming 3. A missing value, text, list or block gives Default, which is how
  // counts and markers are derived when the source is silent.
  static uint32_t IntOf(const DBPackValue* p, uint32_t Default) {
    if (!p) return Default;
    if (p->m_Kind == DBPackValue::INT) return static_cast<uint32_t>(p->m_Int);
    if (p->m_Kind == DBPackValue::FLOAT) {
      float f;
      std::memcpy(&f, &p->m_FloatBits, 4);
      return static_cast<uint32_t>(static_cast<int32_t>(f));
    }
    return Default;
  }
  // Float bits pass through untouched, so special values survive. An integer is converted by
  // value: 5 becomes 5.0, not the float whose bits are 5.
  static uint32_t FloatOf(const DBPackValue* p) {
    if (!p) return 0;
    if (p->m_Kind == DBPackValue::FLOAT) return p->m_FloatBits;
    const float f = static_cast<float>(p->m_Int);
    uint32_t Bits;
    std::memcpy(&Bits, &f, 4);
    return Bits;
  }
  // An inline text gets the next free id and joins the text table; a number is taken as an id
  // already. Equal texts are not merged, so the same text given twice gets two ids.
  uint32_t StringID(const DBPackValue* p) {
    if (p && p->m_Kind == DBPackValue::TEXT) {
      const int32_t ID = m_NextID++;
      m_pStrings->push_back({ID, p->m_Text});
      return static_cast<uint32_t>(ID);
    }
    return IntOf(p, 0);
  }

  // Goes by the layout, not by the source: a missing field is written as its default, and a key
  // the layout does not know is ignored. The type is written ::Record because this method hides
  // its name.
  void Record(const ::Record& r, const DBPackValue& v) {
    for (const Field& f : r.m_Fields) {
      const DBPackValue* p = v.Find(f.m_Name);
      const std::string Name = f.m_Name;
      switch (f.m_Kind) {
        case F::WORD:
        case F::HEX:
        case F::BOOL: Word(IntOf(p, 0)); break;
        case F::FLOAT: Word(FloatOf(p)); break;
        case F::STRID: Word(StringID(p)); break;
        case F::MARKER: Word(IntOf(p, MARKER)); break;
        // Accepts a list or a single number and fills up with zeros: for three words, both
        // "reserved 5" and "reserved [5]" give 5 0 0.
        case F::RESERVED:
          for (int i = 0; i < f.m_Count; ++i)
            Word(p && p->m_Kind == DBPackValue::LIST && i < static_cast<int>(p->m_List.size()) ? IntOf(&p->m_List[i], 0)
                                                                                          : (i == 0 ? IntOf(p, 0) : 0));
          break;
        // The ".length" key changes the length word alone; the bytes that follow are still those
        // of the text. No ending zero is written here, unlike in the text table.
        case F::TEXT: {
          const std::string Text = p && p->m_Kind == DBPackValue::TEXT ? p->m_Text : std::string();
          Word(IntOf(v.Find(Name + ".length"), static_cast<uint32_t>(Text.size())));
          Bytes(Text);
          break;
        }
        case F::IDLIST: {
          const size_t Count = p && p->m_Kind == DBPackValue::LIST ? p->m_List.size() : 0;
          Word(IntOf(v.Find(Name + ".count"), static_cast<uint32_t>(Count)));
          for (size_t i = 0; i < Count; ++i) Word(IntOf(&p->m_List[i], 0));
          break;
        }
        // The children are gathered first because their count goes ahead of them. They keep their
        // order in the source, even with other keys between them.
        case F::GROUP: {
          std::vector<const DBPackValue*> Children;
          for (const auto& Item : v.m_Block)
            if (Item.first == Name && Item.second.m_Kind == DBPackValue::BLOCK) Children.push_back(&Item.second);
          Word(IntOf(v.Find(Name + ".count"), static_cast<uint32_t>(Children.size())));
          for (const DBPackValue* c : Children) Record(*f.m_pSub, *c);
          break;
        }
      }
    }
  }
};

// --- Reading a package back --------------------------------------------------

struct Reader {
  const uint8_t* m_p;
  size_t m_Size;
  size_t m_Pos = 0;
  bool m_bFailed = false;

  // Past the end it returns 0 and leaves m_Pos where it is, so a caller must not take a 0 as data
  // before looking at m_bFailed.
  uint32_t Word() {
    if (m_Size - m_Pos < 4) {
      m_bFailed = true;
      return 0;
    }
    const uint8_t* p = m_p + m_Pos;
    m_Pos += 4;
    return ByteOrder_LoadLE32(p);
  }
  // Checks a count before a loop trusts it: n records of at least Bytes bytes must fit in what is
  // left. The product is made in 64 bits because n can be near 2^31. A negative count passes, as
  // the loops then run zero times and the dump records the number. Also returns false after an
  // earlier failure.
  bool Count(int32_t n, int32_t Bytes) {
    if (n > 0 && static_cast<int64_t>(n) * Bytes > static_cast<int64_t>(m_Size - m_Pos)) m_bFailed = true;
    return !m_bFailed;
  }
  // A zero or negative length gives an empty text without failing; the caller keeps a negative
  // length under its own key.
  std::string Bytes(int32_t n) {
    if (n <= 0) return std::string();
    if (static_cast<size_t>(n) > m_Size - m_Pos) {
      m_bFailed = true;
      return std::string();
    }
    std::string s(reinterpret_cast<const char*>(m_p + m_Pos), static_cast<size_t>(n));
    m_Pos += static_cast<size_t>(n);
    return s;
  }
};

// For an integer, m_Text serves as a print flag: Print looks for "hex" in it.
DBPackValue IntValue(int64_t i, bool bHex = false) {
  DBPackValue v;
  v.m_Kind = DBPackValue::INT;
  v.m_Int = i;
  if (bHex) v.m_Text = "hex";  // printed in hexadecimal
  return v;
}

// The counterpart of Writer::Record. It leaves out what the writer supplies by itself, such as
// empty texts and lists, zero reserved words and the usual marker. Returns false once the bytes
// run out, with rOut filled in part.
bool ReadRecord(const Record& r, Reader& rIn, DBPackValue& rOut) {
  rOut.m_Kind = DBPackValue::BLOCK;
  for (const Field& f : r.m_Fields) {
    if (rIn.m_bFailed) return false;
    const std::string Name = f.m_Name;
    switch (f.m_Kind) {
      case F::WORD:
      case F::BOOL:
      // The cast to int32_t comes before the widening to 64 bits, so the word 0xFFFFFFFF shows as
      // -1 and not as 4294967295.
      case F::STRID: rOut.m_Block.push_back({Name, IntValue(static_cast<int32_t>(rIn.Word()))}); break;
      case F::HEX: rOut.m_Block.push_back({Name, IntValue(rIn.Word(), true)}); break;
      case F::FLOAT: {
        DBPackValue v;
        v.m_Kind = DBPackValue::FLOAT;
        v.m_FloatBits = rIn.Word();
        rOut.m_Block.push_back({Name, v});
        break;
      }
      case F::MARKER: {
        const uint32_t w = rIn.Word();
        if (w != MARKER) rOut.m_Block.push_back({Name, IntValue(w, true)});
        break;
      }
      case F::RESERVED: {
        DBPackValue v;
        v.m_Kind = DBPackValue::LIST;
        bool bAny = false;
        for (int i = 0; i < f.m_Count; ++i) {
          const uint32_t w = rIn.Word();
          bAny |= w != 0;
          v.m_List.push_back(IntValue(static_cast<int32_t>(w)));
        }
        if (bAny) rOut.m_Block.push_back({Name, v});
        break;
      }
      case F::TEXT: {
        const int32_t n = static_cast<int32_t>(rIn.Word());
        // A negative length has no bytes to show, so it is kept as a ".length" key; otherwise
        // writing the dump again would put 0 there. Lists and groups do the same with ".count".
        if (n < 0) rOut.m_Block.push_back({Name + ".length", IntValue(n)});
        DBPackValue v;
        v.m_Kind = DBPackValue::TEXT;
        v.m_Text = rIn.Bytes(n);
        if (n > 0) rOut.m_Block.push_back({Name, v});
        break;
      }
      case F::IDLIST: {
        const int32_t n = static_cast<int32_t>(rIn.Word());
        if (n < 0) rOut.m_Block.push_back({Name + ".count", IntValue(n)});
        if (!rIn.Count(n, 4)) return false;
        DBPackValue v;
        v.m_Kind = DBPackValue::LIST;
        for (int32_t i = 0; i < n; ++i) v.m_List.push_back(IntValue(static_cast<int32_t>(rIn.Word())));
        if (n > 0) rOut.m_Block.push_back({Name, v});
        break;
      }
      case F::GROUP: {
        const int32_t n = static_cast<int32_t>(rIn.Word());
        if (n < 0) rOut.m_Block.push_back({Name + ".count", IntValue(n)});
        // Tested with the smallest child size, so a false count fails here before the loop builds
        // children. Larger children can still run out of bytes, which the nested ReadRecord
        // reports.
        if (!rIn.Count(n, MinBytes(*f.m_pSub))) return false;
        for (int32_t i = 0; i < n; ++i) {
          DBPackValue Child;
          if (!ReadRecord(*f.m_pSub, rIn, Child)) return false;
          rOut.m_Block.push_back({Name, Child});
        }
        break;
      }
    }
  }
  return !rIn.m_bFailed;
}

// --- Printing ------------------------------------------------------------------

std::string Quote(const std::string& s) {
  std::string Out = "\"";
  for (const char c : s) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test for control
    // characters below.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      Out += '\\';
      Out += c;
    } else if (c == '\n') {
      Out += "\\n";
    } else if (u < 0x20 || u == 0x7F) {
      char Hex[8];
      std::snprintf(Hex, sizeof(Hex), "\\x%02x", u);
      Out += Hex;
    } else {
      Out += c;
    }
  }
  return Out + "\"";
}

// Prints a float so that the same bits come back: nine significant digits are enough for any
// finite float, and the text is parsed again to confirm it. Infinities, NaNs and negative zero use
// the raw form, negative zero giving bits:0x80000000.
std::string FloatText(uint32_t Bits) {
  float f;
  std::memcpy(&f, &Bits, 4);
  char Text[48];
  if (std::isfinite(f) && !(f == 0.0f && (Bits >> 31))) {
    std::snprintf(Text, sizeof(Text), "%.9g", static_cast<double>(f));
    // A whole number reads back as an integer, which is the same float; the
    // text only has to look like a float to a reader.
    if (!std::strpbrk(Text, ".en")) std::strcat(Text, ".0");
    float Back = std::strtof(Text, nullptr);
    uint32_t BackBits;
    std::memcpy(&BackBits, &Back, 4);
    if (BackBits == Bits) return Text;
  }
  std::snprintf(Text, sizeof(Text), "bits:0x%08" PRIX32, Bits);
  return Text;
}

void Print(const DBPackValue& v, std::string& rOut, int Indent);

// One "key value" pair per line, two spaces for each level. Works in turn with Print, which calls
// it for the inside of a block.
void PrintItems(const DBPackValue& Block, std::string& rOut, int Indent) {
  for (const auto& Item : Block.m_Block) {
    rOut.append(static_cast<size_t>(Indent) * 2, ' ');
    rOut += Item.first;
    rOut += ' ';
    Print(Item.second, rOut, Indent);
    rOut += '\n';
  }
}

// Indent is the level of the line the value starts on: the contents of a block go one level
// deeper, and its closing brace returns to this level. Lists stay on one line.
void Print(const DBPackValue& v, std::string& rOut, int Indent) {
  char Text[32];
  switch (v.m_Kind) {
    case DBPackValue::INT:
      if (v.m_Text == "hex")
        std::snprintf(Text, sizeof(Text), "0x%08" PRIX32, static_cast<uint32_t>(v.m_Int));
      else
        std::snprintf(Text, sizeof(Text), "%" PRId64, v.m_Int);
      rOut += Text;
      break;
    case DBPackValue::FLOAT: rOut += FloatText(v.m_FloatBits); break;
    case DBPackValue::TEXT: rOut += Quote(v.m_Text); break;
    case DBPackValue::LIST:
      rOut += '[';
      for (size_t i = 0; i < v.m_List.size(); ++i) {
        if (i) rOut += ' ';
        Print(v.m_List[i], rOut, Indent);
      }
      rOut += ']';
      break;
    case DBPackValue::BLOCK:
      rOut += "{\n";
      PrintItems(v, rOut, Indent + 1);
      rOut.append(static_cast<size_t>(Indent) * 2, ' ');
      rOut += '}';
      break;
  }
}

}  // namespace

// Returns the first item with the key, or null. Code that needs repeated keys, such as the records
// of a section, walks m_Block itself. The pointer leads into this value and is good until m_Block
// changes.
const DBPackValue* DBPackValue::Find(const std::string& Key) const {
  for (const auto& Item : m_Block)
    if (Item.first == Key) return &Item.second;
  return nullptr;
}

// The path is relative to the output folder: package 2 in "en" gives DB/package_2_en.dat.
std::string DBPack_FileName(int32_t Package, const std::string& Language) {
  return "DB/package_" + std::to_string(Package) + "_" + Language + ".dat";
}

// Checks syntax and the language, not the names of the keys or whether values suit their fields.
// Without a package or language key, rOut keeps the values of a fresh DBPackSource.
bool DBPack_Parse(const std::string& Text, DBPackSource& rOut, std::string& rError) {
  Parser P{Text};
  rOut = DBPackSource();
  if (!P.Items(rOut.m_Root, false)) {
    rError = P.m_Error;
    return false;
  }
  if (const DBPackValue* p = rOut.m_Root.Find("package")) rOut.m_Package = static_cast<int32_t>(p->m_Int);
  if (const DBPackValue* p = rOut.m_Root.Find("language")) {
    rOut.m_Language = p->m_Kind == DBPackValue::TEXT ? p->m_Text : std::string();
    if (rOut.m_Language.empty()) {
      rError = "the language must be a text";
      return false;
    }
  }
  return true;
}

// Works in three steps whose order matters: collect the explicit texts, write the records, which
// may add inline texts, then write the text table. The parts are joined in file order at the end.
bool DBPack_Write(const DBPackSource& Source, std::vector<uint8_t>& rOut, std::string& rError) {
  const DBPackValue& Root = Source.m_Root;
  // Explicit texts first: inline texts are numbered after the highest id.
  std::vector<std::pair<int32_t, std::string>> Strings;
  // Runs parallel to the explicit entries of Strings. Inline texts are added to Strings alone, so
  // this vector can end up shorter.
  std::vector<std::optional<int32_t>> Offsets;  // explicit offsets (raw form)
  int64_t Highest = 0;
  for (const auto& Item : Root.m_Block) {
    if (Item.first != "string") continue;
    const DBPackValue* pID = Item.second.Find("id");
    if (!pID) {
      rError = "a string has no id";
      return false;
    }
    const DBPackValue* pText = Item.second.Find("text");
    const DBPackValue* pOffset = Item.second.Find("offset");
    Strings.push_back({static_cast<int32_t>(pID->m_Int), pText ? pText->m_Text : std::string()});
    Offsets.push_back(pOffset ? std::optional<int32_t>(static_cast<int32_t>(pOffset->m_Int)) : std::nullopt);
    // Starting from 0, negative ids have no effect and inline ids begin at 1 or above. With
    // explicit ids 10 and 25, the first inline text gets 26.
    if (pID->m_Int > Highest) Highest = pID->m_Int;
  }

  Writer Out;
  Out.m_pStrings = &Strings;
  Out.m_NextID = static_cast<int32_t>(Highest + 1);
  // One buffer per section, because the text table comes second in the file but is complete only
  // when all the other sections have been written.
  std::vector<std::vector<uint8_t>> Parts(std::size(s_Sections));
  for (size_t s = 0; s < std::size(s_Sections); ++s) {
    const Section& Sec = s_Sections[s];
    if (!Sec.m_pRecord) continue;
    Out.m_pOut = &Parts[s];
    const std::string Key = Sec.m_Key;
    if (Sec.m_bReserved) {
      const DBPackValue* p = Root.Find(Key + ".reserved");
      for (int i = 0; i < 3; ++i)
        Out.Word(p && p->m_Kind == DBPackValue::LIST && i < static_cast<int>(p->m_List.size())
                     ? Writer::IntOf(&p->m_List[i], 0)
                     : 0);
    }
    std::vector<const DBPackValue*> Records;
    for (const auto& Item : Root.m_Block)
      if (Item.first == Key && Item.second.m_Kind == DBPackValue::BLOCK) Records.push_back(&Item.second);
    // A ".count" key replaces the count word, but the records written after it are still those in
    // the source.
    Out.Word(Writer::IntOf(Root.Find(Key + ".count"), static_cast<uint32_t>(Records.size())));
    for (const DBPackValue* r : Records) Out.Record(*Sec.m_pRecord, *r);
    if (Sec.m_bMarker) Out.Word(Writer::IntOf(Root.Find(Key + ".marker"), MARKER));
  }

  // The text table: canonical offsets, or the raw bytes with their offsets.
  {
    std::vector<uint8_t>& Bytes = Parts[1];
    Out.m_pOut = &Bytes;
    const DBPackValue* pReserved = Root.Find("strings.reserved");
    for (int i = 0; i < 3; ++i)
      Out.Word(pReserved && pReserved->m_Kind == DBPackValue::LIST && i < static_cast<int>(pReserved->m_List.size())
                   ? Writer::IntOf(&pReserved->m_List[i], 0)
                   : 0);
    const DBPackValue* pRaw = Root.Find("strings.raw");
    std::string Block;
    Out.Word(Writer::IntOf(Root.Find("strings.count"), static_cast<uint32_t>(Strings.size())));
    for (size_t i = 0; i < Strings.size(); ++i) {
      // Without an explicit offset, a text starts where the block ends so far: "Hi" and "Yes" get
      // 0 and 3, and the block is 7 bytes with both ending zeros. The size test is there for the
      // inline texts, which have no entry in Offsets.
      const int32_t Offset = i < Offsets.size() && Offsets[i] ? *Offsets[i] : static_cast<int32_t>(Block.size());
      Out.Word(static_cast<uint32_t>(Strings[i].first));
      Out.Word(static_cast<uint32_t>(Offset));
      if (!pRaw) {
        Block += Strings[i].second;
        Block += '\0';
      }
    }
    // The raw block replaces the joined texts whole, so entries that come with it need their
    // offsets spelled out.
    if (pRaw) Block = pRaw->m_Text;
    Out.Word(Writer::IntOf(Root.Find("strings.size"), static_cast<uint32_t>(Block.size())));
    Out.Bytes(Block);
    Out.Word(Writer::IntOf(Root.Find("strings.marker"), MARKER));
  }

  rOut.clear();
  for (const auto& Part : Parts) rOut.insert(rOut.end(), Part.begin(), Part.end());
  // Extra words go after the last section, and truncate is applied after them, so it counts bytes
  // of the complete result. It can shorten the package but not lengthen it.
  if (const DBPackValue* p = Root.Find("append")) {
    Out.m_pOut = &rOut;
    for (const DBPackValue& w : p->m_List) Out.Word(Writer::IntOf(&w, 0));
  }
  if (const DBPackValue* p = Root.Find("truncate"))
    if (p->m_Int >= 0 && static_cast<size_t>(p->m_Int) < rOut.size()) rOut.resize(static_cast<size_t>(p->m_Int));
  return true;
}

// The second step runs only if the first succeeds, so rError comes from the step that failed.
bool DBPack_WriteText(const std::string& Text, std::vector<uint8_t>& rOut, std::string& rError) {
  DBPackSource Source;
  return DBPack_Parse(Text, Source, rError) && DBPack_Write(Source, rOut, rError);
}

// Reads all sections into a tree first and prints it at the end, so rOut is left untouched when
// the bytes are refused. Package and Language come from the caller and are just printed at the
// head.
bool DBPack_Dump(const uint8_t* pData, size_t Size, int32_t Package, const std::string& Language, std::string& rOut,
                 std::string& rError) {
  Reader In{pData, Size};
  DBPackValue Root;
  Root.m_Kind = DBPackValue::BLOCK;
  Root.m_Block.push_back({"package", IntValue(Package)});
  DBPackValue Lang;
  Lang.m_Kind = DBPackValue::TEXT;
  Lang.m_Text = Language;
  Root.m_Block.push_back({"language", Lang});

  for (const Section& Sec : s_Sections) {
    const std::string Key = Sec.m_Key;
    if (Sec.m_bReserved) {
      DBPackValue v;
      v.m_Kind = DBPackValue::LIST;
      bool bAny = false;
      for (int i = 0; i < 3; ++i) {
        const uint32_t w = In.Word();
        bAny |= w != 0;
        v.m_List.push_back(IntValue(static_cast<int32_t>(w)));
      }
      if (bAny) Root.m_Block.push_back({Key + ".reserved", v});
    }
    const int32_t Count = static_cast<int32_t>(In.Word());
    if (Count < 0) Root.m_Block.push_back({Key + ".count", IntValue(Count)});
    if (!Sec.m_pRecord) {
      // The text table.
      if (!In.Count(Count, 8)) break;
      std::vector<std::pair<int32_t, int32_t>> Entries;
      for (int32_t i = 0; i < Count; ++i) {
        const int32_t ID = static_cast<int32_t>(In.Word());
        const int32_t Offset = static_cast<int32_t>(In.Word());
        Entries.push_back({ID, Offset});
      }
      const int32_t TextSize = static_cast<int32_t>(In.Word());
      if (TextSize < 0) Root.m_Block.push_back({"strings.size", IntValue(TextSize)});
      const std::string Block = In.Bytes(TextSize);
      // Canonical: the texts follow each other, each ended by its zero.
      bool bCanonical = true;
      size_t Expected = 0;
      for (const auto& e : Entries) {
        // Each text must begin right where the one before it ended, since those are the offsets
        // the writer derives. Two ids that share an offset, or a gap between texts, make the table
        // non-canonical.
        if (e.second < 0 || static_cast<size_t>(e.second) != Expected || Expected >= Block.size()) {
          bCanonical = false;
          break;
        }
        const size_t End = Block.find('\0', Expected);
        if (End == std::string::npos) {
          bCanonical = false;
          break;
        }
        Expected = End + 1;
      }
      // Bytes left over after the last text would be lost in the short form, so they also call for
      // the raw one.
      bCanonical = bCanonical && Expected == Block.size();
      if (!bCanonical) {
        DBPackValue Raw;
        Raw.m_Kind = DBPackValue::TEXT;
        Raw.m_Text = Block;
        Root.m_Block.push_back({"strings.raw", Raw});
      }
      for (const auto& e : Entries) {
        DBPackValue s;
        s.m_Kind = DBPackValue::BLOCK;
        s.m_Block.push_back({"id", IntValue(e.first)});
        if (bCanonical) {
          DBPackValue t;
          t.m_Kind = DBPackValue::TEXT;
          // c_str() cuts the copy at its first zero, which leaves this entry's text without those
          // that follow it.
          t.m_Text = Block.substr(static_cast<size_t>(e.second)).c_str();
          s.m_Block.push_back({"text", t});
        } else {
          s.m_Block.push_back({"offset", IntValue(e.second)});
        }
        Root.m_Block.push_back({"string", s});
      }
    } else {
      if (!In.Count(Count, MinBytes(*Sec.m_pRecord))) break;
      for (int32_t i = 0; i < Count; ++i) {
        DBPackValue r;
        // Leaves just the loop over records; the failure flag then ends the loop over sections
        // below.
        if (!ReadRecord(*Sec.m_pRecord, In, r)) break;
        Root.m_Block.push_back({Key, r});
      }
    }
    if (Sec.m_bMarker) {
      const uint32_t w = In.Word();
      if (w != MARKER) Root.m_Block.push_back({Key + ".marker", IntValue(w, true)});
    }
    if (In.m_bFailed) break;
  }
  if (In.m_bFailed) {
    rError = "the package ends early or holds a count its bytes cannot hold";
    return false;
  }
  // Whole words after the last section are kept under "append", which the writer puts back. One to
  // three odd bytes cannot be expressed that way, so they are refused.
  if (In.m_Pos < Size) {
    DBPackValue Tail;
    Tail.m_Kind = DBPackValue::LIST;
    while (Size - In.m_Pos >= 4) Tail.m_List.push_back(IntValue(static_cast<int32_t>(In.Word()), true));
    if (In.m_Pos < Size) {
      rError = "the package ends with a part of a word";
      return false;
    }
    Root.m_Block.push_back({"append", Tail});
  }

  rOut.clear();
  for (const auto& Item : Root.m_Block) {
    // Entries of a canonical table take the short one-line form. Those of a raw table have an
    // offset and no text, so they are printed as blocks like the other items.
    if (Item.first == "string" && Item.second.Find("text")) {
      rOut += "string " + std::to_string(Item.second.Find("id")->m_Int) + " " + Quote(Item.second.Find("text")->m_Text) +
              "\n";
      continue;
    }
    rOut += Item.first + " ";
    Print(Item.second, rOut, 0);
    rOut += '\n';
  }
  return true;
}
