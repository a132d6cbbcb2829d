// The package writer: a description in, the package's bytes out.
//
// Everything is written in the order the description gives it; sizes and
// counts that the description does not give are filled in when the part
// they measure ends.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "AstPack.h"
#include "AstPackCommon.h"

namespace astpack {
namespace {

// m_Text keeps the whole token with quotes removed and escapes resolved, even when it is split as
// key=value. Line and Options tell an option from a plain token by whether m_Key is empty.
struct tToken {
  std::string m_Text;
  bool m_bQuoted = false;
  // For key=value tokens: the key and the value (empty key otherwise).
  std::string m_Key;
  std::string m_Value;
  bool m_bValueQuoted = false;
};

// Splits a line into tokens; '#' outside quotes ends it.
bool Tokenise(const std::string& Line, std::vector<tToken>& rTokens, std::string& rError) {
  size_t i = 0;
  const size_t n = Line.size();
  while (i < n) {
    while (i < n && (Line[i] == ' ' || Line[i] == '\t' || Line[i] == '\r')) ++i;
    if (i >= n || Line[i] == '#') break;
    tToken Token;
    // This is an index into the unescaped m_Text, not into Line, so that it can be compared with
    // the position of '=' after the loop.
    size_t QuoteAt = std::string::npos;  // where the first quoted part began
    // A quoted part may begin or end in the middle of a token, so name="a b" is one token. The
    // inner loop consumes blanks inside quotes, and a pair of quotes with nothing between them
    // still yields a token with empty text.
    while (i < n && Line[i] != ' ' && Line[i] != '\t' && Line[i] != '\r') {
      if (Line[i] != '"') {
        Token.m_Text += Line[i++];
        continue;
      }
      if (QuoteAt == std::string::npos) QuoteAt = Token.m_Text.size();
      Token.m_bQuoted = true;
      ++i;
      for (;;) {
        if (i >= n) {
          rError = "a text is not closed";
          return false;
        }
        char c = Line[i++];
        if (c == '"') break;
        if (c != '\\') {
          Token.m_Text += c;
          continue;
        }
        if (i >= n) {
          rError = "a text ends with '\\'";
          return false;
        }
        c = Line[i++];
        switch (c) {
          case 'n': Token.m_Text += '\n'; break;
          case 't': Token.m_Text += '\t'; break;
          case 'r': Token.m_Text += '\r'; break;
          case '0': Token.m_Text += '\0'; break;
          case '\\': Token.m_Text += '\\'; break;
          case '"': Token.m_Text += '"'; break;
          case 'x': {
            // i already stands past the 'x', so two more characters must remain before Line[i + 1]
            // may be read.
            if (i + 2 > n) {
              rError = "\\x needs two hexadecimal digits";
              return false;
            }
            char Hex[3] = {Line[i], Line[i + 1], 0};
            char* pEnd;
            const long v = std::strtol(Hex, &pEnd, 16);
            if (*pEnd) {
              rError = "\\x needs two hexadecimal digits";
              return false;
            }
            Token.m_Text += char(v);
            i += 2;
            break;
          }
          default: rError = std::string("unknown escape \\") + c; return false;
        }
      }
    }
    const size_t Eq = Token.m_Text.find('=');
    // A '=' splits the token when it comes before the first quote. For parent="a=b" QuoteAt is 7
    // and the first '=' is at 6, so the key is parent and the value a=b. For "a=b" QuoteAt is 0,
    // so the token stays a quoted text. A leading '=' gives no key.
    if (Eq != std::string::npos && Eq > 0 && (QuoteAt == std::string::npos || Eq < QuoteAt)) {
      Token.m_Key = Token.m_Text.substr(0, Eq);
      Token.m_Value = Token.m_Text.substr(Eq + 1);
      // The quoted mark moves from the token to its value, so checks for a quoted text do not
      // accept an option in that place.
      Token.m_bValueQuoted = Token.m_bQuoted;
      Token.m_bQuoted = false;
    }
    rTokens.push_back(std::move(Token));
  }
  return true;
}

// A decimal (with '-') or "0x" hexadecimal integer.
bool ParseInt(const std::string& Text, int64_t& rValue) {
  if (Text.empty()) return false;
  // strtoull and strtoll report overflow through errno and do not clear it on success, so an old
  // error has to be wiped first.
  errno = 0;
  char* pEnd = nullptr;
  // A bare "0x" is too short to count as hexadecimal and goes to the decimal branch, which stops
  // at the 'x' and fails. "-0x10" fails in the same way, so a sign works with decimals only.
  const bool bHex = Text.size() > 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X');
  if (bHex) {
    const unsigned long long v = std::strtoull(Text.c_str() + 2, &pEnd, 16);
    // The 48-bit limit keeps the cast to int64_t from changing the value; ParseSized then applies
    // the real range.
    if (*pEnd || errno || v > 0xFFFFFFFFFFFFull) return false;
    rValue = int64_t(v);
    return true;
  }
  const long long v = std::strtoll(Text.c_str(), &pEnd, 10);
  if (*pEnd || errno) return false;
  rValue = v;
  return true;
}

// A number of Bits bits, signed or unsigned.
bool ParseSized(const std::string& Text, int Bits, uint32_t& rValue) {
  int64_t v;
  if (!ParseInt(Text, v)) return false;
  const int64_t Max = (int64_t(1) << Bits) - 1;
  const int64_t Min = -(int64_t(1) << (Bits - 1));
  if (v > Max || v < Min) return false;
  rValue = uint32_t(v);
  return true;
}

// A float ("0x" gives its bits).
bool ParseFloat(const std::string& Text, uint32_t& rBits) {
  if (Text.size() > 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X')) return ParseSized(Text, 32, rBits);
  if (Text.empty()) return false;
  char* pEnd = nullptr;
  const float f = std::strtof(Text.c_str(), &pEnd);
  if (*pEnd) return false;
  // The bits are copied unchanged, so a float can travel as a word and get its byte order from the
  // same writer as the integers.
  std::memcpy(&rBits, &f, 4);
  return true;
}

// Four characters, or a number with "0x".
bool ParseId(const tToken& Token, uint32_t& rId) {
  const std::string& t = Token.m_Text;
  // Quotes force the character reading: 0x12 is the number 18, while "0x12" is an id made of those
  // four characters.
  if (!Token.m_bQuoted && t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
    return ParseSized(t, 32, rId);
  if (t.size() != 4) return false;
  // The first character lands in the top byte, so MTRL becomes 0x4D54524C. A big-endian set then
  // shows the characters in reading order and a little-endian one reversed.
  rId = uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 | uint8_t(t[3]);
  return true;
}

// A value of a variable: a word, or a text that the string data will hold.
struct tVarValue {
  // Holds the number's bits or a given @ offset from the start. For a text it stays 0 until
  // FlushVars has placed the text and knows its offset.
  uint32_t m_Word = 0;
  bool m_bText = false;
  std::string m_Text;
};

// One inherit or var line, kept parsed until the block ends. It can't be written at once, because
// the block's header holds counts and a string size that depend on the lines still to come.
struct tVarLine {
  bool m_bInherit = false;
  uint32_t m_Id = 0;
  int32_t m_Type = 0;
  bool m_bRawWords = false;  // a type given by number: values as they stand
  tVarValue m_Name;
  std::optional<uint32_t> m_FlagWord;
  uint32_t m_Flags = 0;
  std::optional<uint32_t> m_Count;
  std::vector<tVarValue> m_Values;
};

// Appends bytes to m_Out line by line and keeps the positions of size and count words written as
// 0. The End functions patch those words once the part is complete. Line must get at least one
// token, and Finish has to run after the last line, or the open sizes stay 0 and a pending
// variable block is not written.
class tBuilder {
 public:
  explicit tBuilder(const std::string& BaseDir, bool bLittle = false) : m_BaseDir(BaseDir), m_bLittle(bLittle) {}

  bool Line(const std::vector<tToken>& Tokens, std::string& rError);
  bool Finish(std::string& rError) {
    // The variable block goes out first because its bytes belong to the chunk or record that is
    // still open. Patching the sizes before it would leave them short.
    if (!FlushVars(rError)) return false;
    EndRecord();
    EndSet();
    return true;
  }
  std::vector<uint8_t>& Bytes() { return m_Out; }

 private:
  enum tSection { SECTION_NONE, SECTION_DATA, SECTION_CHUNKS, SECTION_RAW };

  size_t Pos() const { return m_Out.size(); }
  void Word(uint32_t w) { PutWord(m_Out, w, m_bLittle); }
  // Takes an index and not a pointer, since m_Out may move its storage as it grows. It stores in
  // the current m_bLittle, so a part has to be closed before the byte order changes.
  void Patch(size_t At, uint32_t w) { ByteOrder_Store32(&m_Out[At], w, m_bLittle); }
  // A zero-terminated text padded with zeros to a multiple of 4.
  void PaddedText(const std::string& Text) {
    m_Out.insert(m_Out.end(), Text.begin(), Text.end());
    m_Out.push_back(0);
    // The outer % 4 turns a padding of 4 into 0. A text of 3 characters takes 4 bytes with its
    // zero and gets no padding; one of 4 characters takes 5 and gets 3 more, 8 in all. An empty
    // text takes 4 bytes.
    m_Out.insert(m_Out.end(), (4 - (Text.size() + 1) % 4) % 4, 0);
  }

  void EndChunk() {
    if (!m_bInChunk) return;
    Patch(m_ChunkSizeAt, m_ChunkSize ? *m_ChunkSize : uint32_t(Pos() - m_ChunkDataStart));
    m_bInChunk = false;
  }
  // Takes effect once per record, at the first chunk, the tail or the record's end, since it
  // leaves SECTION_DATA. Later calls must do nothing, or they would overwrite the data size and
  // move m_ChunksStart.
  void EndData() {
    if (m_Section != SECTION_DATA || !m_bInRecord) return;
    Patch(m_DataSizeAt, m_DataSize ? *m_DataSize : uint32_t(Pos() - m_DataStart));
    m_ChunksStart = Pos();
    m_Section = SECTION_CHUNKS;
  }
  // EndData has to run before the patch because it sets m_ChunksStart for a record without chunks;
  // that record then gets a chunk size of 0. Without an open record this only resets the section.
  void EndRecord() {
    EndChunk();
    EndData();
    // Counts from the first chunk entry, so the entries' own four-word headers and the tail bytes
    // are included, unlike the size in a single entry.
    if (m_bInRecord) Patch(m_ChunkSizeFieldAt, m_ChunksSize ? *m_ChunksSize : uint32_t(Pos() - m_ChunksStart));
    m_bInRecord = false;
    m_Section = SECTION_NONE;
  }
  void EndSet() {
    // m_Records counts asset, append and ref lines alike; raw parts do not add to it.
    if (m_bInSet) Patch(m_CountAt, m_Count ? *m_Count : m_Records);
    m_bInSet = false;
  }

  bool Options(const std::vector<tToken>& Tokens, size_t First, const std::vector<std::string>& Known,
               std::vector<std::optional<uint32_t>>& rValues, std::string& rError,
               std::vector<const tToken*>* pRest = nullptr, std::string* pParent = nullptr);
  bool Record(const std::vector<tToken>& Tokens, std::string& rError);
  bool Data(const std::vector<tToken>& Tokens, std::string& rError);
  bool VarLine(const std::vector<tToken>& Tokens, std::string& rError);
  bool FlushVars(std::string& rError);

  std::string m_BaseDir;
  std::vector<uint8_t> m_Out;
  bool m_bLittle = false;

  bool m_bInSet = false;
  size_t m_CountAt = 0;
  uint32_t m_Records = 0;
  std::optional<uint32_t> m_Count;

  tSection m_Section = SECTION_NONE;
  bool m_bInRecord = false;
  // m_ChunkSizeFieldAt is the record's word for all of its chunks together, while m_ChunkSizeAt
  // below belongs to the one open chunk entry. The same holds for m_ChunksSize and m_ChunkSize.
  size_t m_DataSizeAt = 0, m_ChunkSizeFieldAt = 0, m_DataStart = 0, m_ChunksStart = 0;
  std::optional<uint32_t> m_DataSize, m_ChunksSize;

  bool m_bInChunk = false;
  size_t m_ChunkSizeAt = 0, m_ChunkDataStart = 0;
  std::optional<uint32_t> m_ChunkSize;

  bool m_bInVars = false;
  std::optional<uint32_t> m_VarsLocals, m_VarsSpace, m_VarsStrings;
  std::vector<tVarLine> m_Vars;
};

// Reads the tokens from First on. rValues gets one slot per name in Known, in the same order, so
// callers pick values by index and both have to be changed together. An option given twice keeps
// its last value. Tokens without a key are an error unless pRest collects them; the pointers put
// there are valid as long as Tokens is.
bool tBuilder::Options(const std::vector<tToken>& Tokens, size_t First, const std::vector<std::string>& Known,
                       std::vector<std::optional<uint32_t>>& rValues, std::string& rError,
                       std::vector<const tToken*>* pRest, std::string* pParent) {
  rValues.assign(Known.size(), std::nullopt);
  for (size_t i = First; i < Tokens.size(); ++i) {
    const tToken& t = Tokens[i];
    if (t.m_Key.empty()) {
      if (!pRest) {
        rError = "unexpected '" + t.m_Text + "'";
        return false;
      }
      pRest->push_back(&t);
      continue;
    }
    // Checked before the known names because its value is text and not a number. Where the caller
    // passes no pParent, parent= ends up as an unknown option.
    if (pParent && t.m_Key == "parent") {
      *pParent = t.m_Value;
      continue;
    }
    size_t k = 0;
    while (k < Known.size() && Known[k] != t.m_Key) ++k;
    if (k == Known.size()) {
      rError = "unknown option " + t.m_Key + "=";
      return false;
    }
    uint32_t v;
    if (t.m_Key == "setf") {
      tToken Id;
      Id.m_Text = t.m_Value;
      Id.m_bQuoted = t.m_bValueQuoted;
      if (!ParseId(Id, v)) {
        rError = "bad id in setf=";
        return false;
      }
    } else if (!ParseSized(t.m_Value, 32, v)) {
      rError = "bad number in " + t.m_Key + "=";
      return false;
    }
    rValues[k] = v;
  }
  return true;
}

bool tBuilder::Record(const std::vector<tToken>& Tokens, std::string& rError) {
  const std::string& Kind = Tokens[0].m_Text;
  if (!m_bInSet) {
    rError = "a record outside a set";
    return false;
  }
  // The previous record is closed before anything of the new one is written, so that its sizes end
  // at the right byte.
  EndRecord();
  uint32_t Type;
  if (Tokens.size() < 3 || !ParseId(Tokens[1], Type) || !Tokens[2].m_bQuoted) {
    rError = Kind + " needs a type id and a quoted name";
    return false;
  }
  std::vector<std::optional<uint32_t>> v;
  std::string Parent;
  const bool bRef = Kind == "ref";
  if (!Options(Tokens, 3, {"version", "mask", "unused", "word", "datasize", "chunksize", "flags"}, v, rError, nullptr,
               bRef ? &Parent : nullptr))
    return false;
  // With version=2 unused=1 mask=3 the word is 0x03010002. Each field is cut to its width first,
  // so a large version can't spill into the bits above it.
  uint32_t VersionWord = (v[0].value_or(1) & 0xFFFF) | (v[2].value_or(0) & 0xFF) << 16 | (v[1].value_or(0) & 0xFF) << 24;
  if (v[3]) VersionWord = *v[3];
  // Assigned even when the option is missing, which clears a size left over from the previous
  // record.
  m_DataSize = v[4];
  m_ChunksSize = v[5];
  const std::string& Name = Tokens[2].m_Text;
  // A reference record starts with its marker alone and carries its type after the name, followed
  // by the parent's name and the flags. An append record has marker and type together at the
  // front.
  if (bRef) {
    Word(kReferenceRecord);
  } else {
    if (Kind == "append") Word(kAppendRecord);
    Word(Type);
  }
  Word(VersionWord);
  m_DataSizeAt = Pos();
  Word(0);
  m_ChunkSizeFieldAt = Pos();
  Word(0);
  PaddedText(Name);
  if (bRef) {
    Word(Type);
    PaddedText(Parent);
    Word(v[6].value_or(0));
  }
  // Taken after the name and, for a reference, after type, parent and flags, so none of these
  // count towards the data size.
  m_DataStart = Pos();
  m_bInRecord = true;
  m_Section = SECTION_DATA;
  ++m_Records;
  return true;
}

// Appends to m_Out without looking at the section. The bytes join whatever part is open simply
// because sizes are measured by position when that part ends.
bool tBuilder::Data(const std::vector<tToken>& Tokens, std::string& rError) {
  const std::string& Kind = Tokens[0].m_Text;
  auto Each = [&](auto Fn) {
    for (size_t i = 1; i < Tokens.size(); ++i)
      if (!Fn(Tokens[i])) return false;
    return true;
  };
  int Bits = 0;
  if (Kind == "u8" || Kind == "s8") Bits = 8;
  if (Kind == "u16" || Kind == "s16") Bits = 16;
  if (Kind == "u32" || Kind == "s32") Bits = 32;
  if (Bits) {
    return Each([&](const tToken& t) {
      uint32_t Value;
      if (t.m_bQuoted || !ParseSized(t.m_Text, Bits, Value)) {
        rError = "bad " + Kind + " value '" + t.m_Text + "'";
        return false;
      }
      if (Bits == 8) m_Out.push_back(uint8_t(Value));
      if (Bits == 16) PutHalf(m_Out, uint16_t(Value), m_bLittle);
      if (Bits == 32) Word(Value);
      return true;
    });
  }
  if (Kind == "f32") {
    return Each([&](const tToken& t) {
      uint32_t Value;
      if (t.m_bQuoted || !ParseFloat(t.m_Text, Value)) {
        rError = "bad f32 value '" + t.m_Text + "'";
        return false;
      }
      Word(Value);
      return true;
    });
  }
  if (Kind == "id") {
    return Each([&](const tToken& t) {
      uint32_t Value;
      if (!ParseId(t, Value)) {
        rError = "bad id '" + t.m_Text + "'";
        return false;
      }
      Word(Value);
      return true;
    });
  }
  if (Kind == "bytes") {
    return Each([&](const tToken& t) {
      const std::string& h = t.m_Text;
      // The even length makes h[i + 1] valid in the loop. Digits may be run together, so 0aff is
      // one token that gives two bytes.
      if (t.m_bQuoted || h.size() % 2) {
        rError = "bytes are pairs of hexadecimal digits";
        return false;
      }
      for (size_t i = 0; i < h.size(); i += 2) {
        char Hex[3] = {h[i], h[i + 1], 0};
        char* pEnd;
        const long b = std::strtol(Hex, &pEnd, 16);
        if (*pEnd) {
          rError = "bytes are pairs of hexadecimal digits";
          return false;
        }
        m_Out.push_back(uint8_t(b));
      }
      return true;
    });
  }
  if (Kind == "str" || Kind == "cstr" || Kind == "text" || Kind == "file") {
    if (Tokens.size() != 2 || !Tokens[1].m_bQuoted) {
      rError = Kind + " needs one quoted text";
      return false;
    }
    const std::string& t = Tokens[1].m_Text;
    if (Kind == "str") {
      PaddedText(t);
    } else if (Kind == "cstr") {
      m_Out.insert(m_Out.end(), t.begin(), t.end());
      m_Out.push_back(0);
    } else if (Kind == "text") {
      m_Out.insert(m_Out.end(), t.begin(), t.end());
    } else {
      // A path that starts with '/' is used as it stands, as is any path when no base directory is
      // given.
      const std::string Path = (t.empty() || t[0] == '/' || m_BaseDir.empty()) ? t : m_BaseDir + "/" + t;
      std::ifstream In(Path, std::ios::binary);
      if (!In) {
        rError = "cannot read " + Path;
        return false;
      }
      m_Out.insert(m_Out.end(), std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
    }
    return true;
  }
  rError = "unknown line '" + Kind + "'";
  return false;
}

// A value of a variable by the kind its type takes.
bool ParseVarValue(const tToken& t, tValueKind Kind, tVarValue& rValue, std::string& rError) {
  if (t.m_bQuoted) {
    // A type given by number comes here as KIND_NONE and so may take texts as well as numbers.
    if (Kind != KIND_TEXT && Kind != KIND_NONE) {
      rError = "a text where a number is expected";
      return false;
    }
    rValue.m_bText = true;
    rValue.m_Text = t.m_Text;
    return true;
  }
  if (!t.m_Text.empty() && t.m_Text[0] == '@') {
    // The offset goes straight into m_Word and m_bText stays false, so FlushVars neither replaces
    // it nor adds a text for it.
    if (!ParseSized(t.m_Text.substr(1), 32, rValue.m_Word)) {
      rError = "bad offset '" + t.m_Text + "'";
      return false;
    }
    return true;
  }
  bool bOk;
  if (Kind == KIND_FLOAT)
    bOk = ParseFloat(t.m_Text, rValue.m_Word);
  else if (Kind == KIND_INT || Kind == KIND_TEXT)
    bOk = Kind == KIND_INT && ParseSized(t.m_Text, 32, rValue.m_Word);
  else  // a type given by number: integers, or floats when written as such
    bOk = (t.m_Text.find_first_of(".eE") != std::string::npos && t.m_Text.find("0x") == std::string::npos)
              ? ParseFloat(t.m_Text, rValue.m_Word)
              : ParseSized(t.m_Text, 32, rValue.m_Word);
  if (!bOk) rError = "bad value '" + t.m_Text + "'";
  return bOk;
}

bool tBuilder::VarLine(const std::vector<tToken>& Tokens, std::string& rError) {
  const bool bInherit = Tokens[0].m_Text == "inherit";
  tVarLine Var;
  Var.m_bInherit = bInherit;
  // inherit ID TYPE VALUE...  |  var TYPE NAME ID VALUE...
  const size_t TypeAt = bInherit ? 2 : 1;
  const size_t IdAt = bInherit ? 1 : 3;
  const size_t ValuesAt = bInherit ? 3 : 4;
  // The size check comes first and covers all the fixed places, so the type and name tokens can be
  // read below without further checks.
  if (Tokens.size() < ValuesAt || !ParseId(Tokens[IdAt], Var.m_Id)) {
    rError = bInherit ? "inherit needs an id and a type" : "var needs a type, a name and an id";
    return false;
  }
  const std::string& TypeName = Tokens[TypeAt].m_Text;
  Var.m_Type = VarTypeByName(TypeName);
  if (Var.m_Type < 0) {
    uint32_t n;
    // The type has to fit the four bits that FlushVars gives it in the flag word. n is unsigned,
    // so a negative number turns into a large one and is refused too.
    if (!ParseSized(TypeName, 32, n) || n > 15) {
      rError = "unknown variable type '" + TypeName + "'";
      return false;
    }
    Var.m_Type = int32_t(n);
    Var.m_bRawWords = true;
  }
  if (!bInherit) {
    const tToken& Name = Tokens[2];
    if (!Name.m_bQuoted && !(Name.m_Text.size() > 1 && Name.m_Text[0] == '@')) {
      rError = "a variable's name is a quoted text or @offset";
      return false;
    }
    if (!ParseVarValue(Name, KIND_TEXT, Var.m_Name, rError)) return false;
  }
  std::vector<std::optional<uint32_t>> v;
  std::vector<const tToken*> Rest;
  if (!Options(Tokens, ValuesAt, {"flags", "flagword", "count"}, v, rError, &Rest)) return false;
  Var.m_Flags = v[0].value_or(0);
  Var.m_FlagWord = v[1];
  Var.m_Count = v[2];
  const tVarType& Type = kVarTypes[Var.m_Type];
  for (const tToken* p : Rest) {
    tVarValue Value;
    if (!ParseVarValue(*p, Var.m_bRawWords ? KIND_NONE : Type.m_Kind, Value, rError)) return false;
    Var.m_Values.push_back(Value);
  }
  // The number of values is checked for named types of fixed size. Types with m_bVariable and
  // types given by number accept any number, and count= is not compared with the values given.
  if (!Var.m_bRawWords && !Type.m_bVariable && int32_t(Var.m_Values.size()) != Type.m_Words) {
    rError = std::string("a ") + Type.m_pName + " takes " + std::to_string(Type.m_Words) + " values";
    return false;
  }
  m_Vars.push_back(std::move(Var));
  return true;
}

// Writes the collected block in one go: header, inherited values, local variables, string data.
// Text offsets have to be settled before the words are gathered, because ValueWords copies m_Word.
// Does nothing when no block is open.
bool tBuilder::FlushVars(std::string&) {
  if (!m_bInVars) return true;
  m_bInVars = false;
  // The string data: inherited texts first, then each local's name and texts.
  std::string Strings;
  // The offset is the string data's length before the text is added. With texts "abc" and "x" the
  // first is at 0, the second at 4 and the next would be at 6. Equal texts are stored again and
  // not shared.
  auto Place = [&Strings](tVarValue& rValue) {
    if (!rValue.m_bText) return;
    rValue.m_Word = uint32_t(Strings.size());
    Strings += rValue.m_Text;
    Strings += '\0';
  };
  for (tVarLine& Var : m_Vars)
    if (Var.m_bInherit)
      for (tVarValue& Value : Var.m_Values) Place(Value);
  for (tVarLine& Var : m_Vars) {
    if (Var.m_bInherit) continue;
    Place(Var.m_Name);
    for (tVarValue& Value : Var.m_Values) Place(Value);
  }
  // The count word comes before the values, and just for named types of variable length.
  auto ValueWords = [](const tVarLine& Var, std::vector<uint32_t>& rWords) {
    if (!Var.m_bRawWords && kVarTypes[Var.m_Type].m_bVariable)
      rWords.push_back(Var.m_Count.value_or(uint32_t(Var.m_Values.size())));
    for (const tVarValue& Value : Var.m_Values) rWords.push_back(Value.m_Word);
  };
  uint32_t Locals = 0, Space = 0;
  std::vector<uint32_t> InheritWords, LocalWords;
  for (const tVarLine& Var : m_Vars) {
    if (Var.m_bInherit) {
      InheritWords.push_back(Var.m_Id);
      ValueWords(Var, InheritWords);
      continue;
    }
    ++Locals;
    LocalWords.push_back(Var.m_Name.m_Word);
    LocalWords.push_back(Var.m_Id);
    // The type sits in bits 12 to 15, and those bits are cleared from the flags first. Type 3 with
    // flags=1 gives 0x3001. flagword= skips this, type bits included.
    LocalWords.push_back(Var.m_FlagWord ? *Var.m_FlagWord
                                        : ((Var.m_Flags & 0xFFFF0FFFu) | uint32_t(Var.m_Type) << 12));
    const size_t Before = LocalWords.size();
    ValueWords(Var, LocalWords);
    // Space is the number of value words of the local variables, count words included. Their name,
    // id and flag words and all inherited values stay out of it.
    Space += uint32_t(LocalWords.size() - Before);
  }
  // The inherited list has no count in the header, so this end mark is written even when the list
  // is empty.
  InheritWords.push_back(kNoMoreIds);
  PutHalf(m_Out, uint16_t(m_VarsLocals.value_or(Locals)), m_bLittle);
  PutHalf(m_Out, uint16_t(m_VarsSpace.value_or(Space)), m_bLittle);
  Word(m_VarsStrings.value_or(uint32_t(Strings.size())));
  for (uint32_t w : InheritWords) Word(w);
  for (uint32_t w : LocalWords) Word(w);
  m_Out.insert(m_Out.end(), Strings.begin(), Strings.end());
  m_Vars.clear();
  return true;
}

bool tBuilder::Line(const std::vector<tToken>& Tokens, std::string& rError) {
  const std::string& Kind = Tokens[0].m_Text;
  if (Tokens[0].m_bQuoted || !Tokens[0].m_Key.empty()) {
    rError = "a line starts with a keyword";
    return false;
  }
  // This has to come before FlushVars, since any other keyword ends the block. Comments and blank
  // lines do not, because BuildLines passes no empty lines on.
  if (m_bInVars && (Kind == "inherit" || Kind == "var")) return VarLine(Tokens, rError);
  if (Kind == "inherit" || Kind == "var") {
    rError = Kind + " outside a vars block";
    return false;
  }
  if (!FlushVars(rError)) return false;

  if (Kind == "set") {
    // The old record and set are closed while m_bLittle still has their byte order. Were it
    // changed first, their sizes and count would be patched in the new set's order.
    EndRecord();
    EndSet();
    if (Tokens.size() < 2 || (Tokens[1].m_Text != "QFAS" && Tokens[1].m_Text != "SAFQ")) {
      rError = "set needs QFAS or SAFQ";
      return false;
    }
    std::vector<std::optional<uint32_t>> v;
    if (!Options(Tokens, 2, {"version", "count", "setf"}, v, rError)) return false;
    m_bLittle = Tokens[1].m_Text == "SAFQ";
    // Written as characters and not through Word, so the mark reads the same in either byte order.
    m_Out.insert(m_Out.end(), Tokens[1].m_Text.begin(), Tokens[1].m_Text.end());
    Word(v[2].value_or(kSetWord));
    Word(v[0].value_or(1));
    m_CountAt = Pos();
    Word(0);
    m_Count = v[1];
    m_Records = 0;
    m_bInSet = true;
    return true;
  }
  if (Kind == "asset" || Kind == "append" || Kind == "ref") return Record(Tokens, rError);
  if (Kind == "chunk") {
    if (!m_bInRecord) {
      rError = "a chunk outside a record";
      return false;
    }
    EndChunk();
    // The first chunk of a record ends its data here, before the entry's header is written;
    // otherwise that header would count as record data.
    EndData();
    uint32_t Type;
    if (Tokens.size() < 2 || !ParseId(Tokens[1], Type)) {
      rError = "chunk needs a chunk type id";
      return false;
    }
    std::vector<std::optional<uint32_t>> v;
    if (!Options(Tokens, 2, {"id", "version", "size"}, v, rError)) return false;
    // The words go out as type, version, id, size, while the options are listed with id first,
    // hence v[1] before v[0].
    Word(Type);
    Word(v[1].value_or(1));
    Word(v[0].value_or(0));
    m_ChunkSizeAt = Pos();
    Word(0);
    m_ChunkSize = v[2];
    m_ChunkDataStart = Pos();
    m_bInChunk = true;
    return true;
  }
  if (Kind == "tail") {
    if (!m_bInRecord || Tokens.size() != 1) {
      rError = "tail stands alone inside a record";
      return false;
    }
    // Only the entry is closed and the record stays open, so the bytes that follow count towards
    // the record's chunk size and no entry's size.
    EndChunk();
    EndData();
    return true;
  }
  if (Kind == "raw") {
    if (Tokens.size() != 1) {
      rError = "raw stands alone";
      return false;
    }
    // The set stays open, so records may follow a raw part and are still counted, but a chunk
    // needs a new record first.
    EndRecord();
    m_Section = SECTION_RAW;
    return true;
  }
  if (Kind == "vars") {
    std::vector<std::optional<uint32_t>> v;
    if (!Options(Tokens, 1, {"locals", "space", "strings"}, v, rError)) return false;
    m_VarsLocals = v[0];
    m_VarsSpace = v[1];
    m_VarsStrings = v[2];
    m_bInVars = true;
    return true;
  }
  return Data(Tokens, rError);
}

}  // namespace

// bLittle is the byte order used until a set line chooses one. Out is assigned on success and
// keeps its old contents on a fault, whereas Error is written on a fault only.
bool BuildLines(const std::string& Text, bool bLittle, const std::string& BaseDir, std::vector<uint8_t>& Out,
                std::string& Error) {
  tBuilder Builder(BaseDir, bLittle);
  std::istringstream In(Text);
  std::string Line;
  int LineNumber = 0;
  while (std::getline(In, Line)) {
    // Counted before the line is read, and for blank and comment lines too, so the number in a
    // message matches the text, starting at 1.
    ++LineNumber;
    std::vector<tToken> Tokens;
    std::string Why;
    if (!Tokenise(Line, Tokens, Why) || (!Tokens.empty() && !Builder.Line(Tokens, Why))) {
      Error = "line " + std::to_string(LineNumber) + ": " + Why;
      return false;
    }
  }
  std::string Why;
  if (!Builder.Finish(Why)) {
    Error = "end: " + Why;
    return false;
  }
  Out = std::move(Builder.Bytes());
  return true;
}

}  // namespace astpack

bool AstPack_Build(const std::string& Text, std::vector<uint8_t>& Out, std::string& Error, const std::string& BaseDir) {
  // Data lines that come before any set line are therefore written big-endian.
  return astpack::BuildLines(Text, false, BaseDir, Out, Error);
}
