// The sound files' writer and their description form.
#include "SndWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "Platform/ByteOrder.h"
#include "QFSnd/QFSndFormat.h"

namespace sndtool {
namespace {

using namespace QFSndFile;

// A file being written: words in the chosen order, texts appended.
struct Out {
  // The file built so far. Its size is the offset that the next appended text gets, so all offsets
  // count from the start of the file.
  std::vector<uint8_t> m_Bytes;
  bool m_bLittle;
  // Stores a word at a fixed offset, growing the buffer with zeros when the word would pass its
  // end. The writers reserve their records first and fill them in through this once the offsets
  // are known. They keep offsets, not pointers, because each append may move the buffer.
  void Word(size_t At, uint32_t Value) {
    if (m_Bytes.size() < At + 4) m_Bytes.resize(At + 4);
    if (m_bLittle)
      ByteOrder_StoreLE32(&m_Bytes[At], Value);
    else
      ByteOrder_StoreBE32(&m_Bytes[At], Value);
  }
  // Appends the characters and a closing zero and answers where they start. Equal texts are not
  // shared, so each call adds its own copy. The end may be left off a four-byte boundary, which is
  // why WriteVars aligns first.
  uint32_t Text(const std::string& Text) {
    const uint32_t At = static_cast<uint32_t>(m_Bytes.size());
    m_Bytes.insert(m_Bytes.end(), Text.begin(), Text.end());
    m_Bytes.push_back(0);
    return At;
  }
  void Align4() {
    while (m_Bytes.size() % 4) m_Bytes.push_back(0);
  }
};

// Writes a variable block at the end of the file; answers its offset.
uint32_t WriteVars(Out& o, const VarBlock& Block) {
  // The texts of the record before may have ended at an odd offset.
  o.Align4();
  const uint32_t At = static_cast<uint32_t>(o.m_Bytes.size());
  const size_t Records = At + VARS_HEADER;
  // Header and records are reserved together before any text is appended. Texts then land behind
  // the last record, and the records stay contiguous. A block without variables still gets its
  // header, with a count of 0.
  o.m_Bytes.resize(Records + Block.m_Vars.size() * VAR_RECORD, 0);
  o.Word(At + VARS_TAG, Block.m_Tag.value_or(QFSND_TAG_VARS));
  // An explicit count changes this word only; the records written are still those in m_Vars.
  o.Word(At + VARS_COUNT, Block.m_Count.value_or(static_cast<uint32_t>(Block.m_Vars.size())));
  for (size_t i = 0; i < Block.m_Vars.size(); ++i) {
    const Var& v = Block.m_Vars[i];
    const size_t R = Records + i * VAR_RECORD;
    // An explicit offset goes in as it is and the name text is not appended. Otherwise the name
    // comes before the variable's own string value.
    const uint32_t Name = v.m_NameOffset ? *v.m_NameOffset : o.Text(v.m_Name);
    o.Word(R + VAR_NAME, Name);
    o.Word(R + VAR_FLAGS, v.m_Flags);
    o.Word(R + VAR_ID, v.m_ID);
    uint32_t Value = 0;
    switch (v.m_Kind) {
      // The float's bits are copied unchanged so that Word can put them in the chosen byte order:
      // 1.0 becomes the word 0x3F800000.
      case Var::Kind::Number: std::memcpy(&Value, &v.m_Value, 4); break;
      case Var::Kind::String: Value = o.Text(v.m_Text); break;
      case Var::Kind::NoString: Value = 0; break;
      case Var::Kind::Word: Value = v.m_Word; break;
    }
    o.Word(R + VAR_VALUE, Value);
  }
  return At;
}

// Tokens of one line: words, key=value pairs, quoted texts.
bool Tokens(const std::string& Line, std::vector<std::string>& rOut, std::string& rError) {
  // ParseLines passes the same vector for every line, so the tokens of the line before must go.
  rOut.clear();
  size_t i = 0;
  while (i < Line.size()) {
    if (Line[i] == ' ' || Line[i] == '\t' || Line[i] == '\r') {
      ++i;
      continue;
    }
    // A '#' starts a comment only where a token would begin; in a#b it is an ordinary character.
    if (Line[i] == '#') break;
    std::string Token;
    while (i < Line.size() && Line[i] != ' ' && Line[i] != '\t' && Line[i] != '\r') {
      // Quotes may open in the middle of a token, and the marks themselves are dropped: string="a
      // b" gives the single token string=a b. An empty pair "" still gives a token, an empty one,
      // which is how an empty name is written.
      if (Line[i] == '"') {
        ++i;
        for (;; ++i) {
          if (i >= Line.size()) {
            rError = "a quoted text does not end";
            return false;
          }
          if (Line[i] == '"') break;
          if (Line[i] == '\\' && i + 1 < Line.size()) ++i;
          Token += Line[i];
        }
        ++i;
      } else {
        Token += Line[i++];
      }
    }
    rOut.push_back(Token);
  }
  return true;
}

// Reads a whole text as a 32-bit number, leaving rValue alone on failure. Base 0 means 0x for
// hexadecimal, a leading 0 for octal and decimal otherwise, so 010 is 8.
bool Number(const std::string& Text, uint32_t& rValue) {
  if (Text.empty()) return false;
  char* pEnd = nullptr;
  const bool bNegative = Text[0] == '-';
  const unsigned long long v = std::strtoull(Text.c_str() + (bNegative ? 1 : 0), &pEnd, 0);
  // Trailing characters and values above 32 bits are refused. On overflow strtoull answers its
  // largest value, which this test refuses too.
  if (*pEnd || v > 0xFFFFFFFFull) return false;
  // A minus sign wraps round 32 bits: -1 becomes 0xFFFFFFFF.
  rValue = bNegative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(v)) : static_cast<uint32_t>(v);
  return true;
}

struct Field {
  std::string m_Key, m_Value;
  // Tells a bare word from a key with an empty value: nostring is accepted by ParseVar, nostring=
  // is not.
  bool m_bHasValue;
};

// Cuts at the first '=', so the value may hold more of them: string=a=b has the value a=b. Tokens
// has removed the quotes by now, so a quoted '=' is seen here like any other.
Field Split(const std::string& Token) {
  const size_t Eq = Token.find('=');
  if (Eq == std::string::npos) return Field{Token, "", false};
  return Field{Token.substr(0, Eq), Token.substr(Eq + 1), true};
}

// Fills an optional word, which makes the writers use it in place of their default. Numbers are
// tried first, then the characters of an ID, so a tag can be given either way. An empty value is
// neither and fails.
bool SetWord(const Field& f, std::optional<uint32_t>& rOut, std::string& rError) {
  uint32_t v;
  if (!Number(f.m_Value, v) && !ParseId(f.m_Value, v)) {
    rError = "\"" + f.m_Value + "\" is not a number for " + f.m_Key;
    return false;
  }
  rOut = v;
  return true;
}

// Reads the name from the second token and the fields from the rest, in any order. The value,
// string, nostring and word fields each set the kind, so the last of them on the line decides what
// is written.
bool ParseVar(const std::vector<std::string>& T, Var& v, std::string& rError) {
  if (T.size() < 2) {
    rError = "a var needs a name";
    return false;
  }
  v.m_Name = T[1];
  for (size_t i = 2; i < T.size(); ++i) {
    const Field f = Split(T[i]);
    std::optional<uint32_t> Word;
    if (f.m_Key == "nostring" && !f.m_bHasValue) {
      v.m_Kind = Var::Kind::NoString;
    } else if (f.m_Key == "string") {
      v.m_Kind = Var::Kind::String;
      v.m_Text = f.m_Value;
    } else if (f.m_Key == "value") {
      char* pEnd = nullptr;
      v.m_Kind = Var::Kind::Number;
      v.m_Value = std::strtof(f.m_Value.c_str(), &pEnd);
      // The whole text has to be a number: 1.5x stops strtof at the x and is refused.
      if (f.m_Value.empty() || *pEnd) {
        rError = "\"" + f.m_Value + "\" is not a number";
        return false;
      }
    } else if (f.m_Key == "flags" || f.m_Key == "word" || f.m_Key == "name") {
      if (!SetWord(f, Word, rError)) return false;
      if (f.m_Key == "flags") v.m_Flags = *Word;
      if (f.m_Key == "word") {
        v.m_Kind = Var::Kind::Word;
        v.m_Word = *Word;
      }
      // Only the offset word is overridden. The name read from the line stays in m_Name, so a
      // description can still show it.
      if (f.m_Key == "name") v.m_NameOffset = Word;
    } else if (f.m_Key == "id") {
      if (!ParseId(f.m_Value, v.m_ID)) {
        rError = "\"" + f.m_Value + "\" is not an id";
        return false;
      }
    } else {
      rError = "unknown field " + f.m_Key + " of a var";
      return false;
    }
  }
  return true;
}

// The block fields shared by types and effects.
bool BlockField(const Field& f, VarBlock& rBlock, bool& rbUsed, std::string& rError) {
  // Two answers are given: rbUsed says whether the key belongs to the block, the result whether
  // its value could be read. The caller tests the result first and tries its own keys only when
  // rbUsed is false.
  rbUsed = true;
  if (f.m_Key == "vars") return SetWord(f, rBlock.m_Offset, rError);
  if (f.m_Key == "varstag") return SetWord(f, rBlock.m_Tag, rError);
  if (f.m_Key == "varscount") return SetWord(f, rBlock.m_Count, rError);
  rbUsed = false;
  return true;
}

// The line reader behind ParseQff and ParseEid. The two forms differ in the header word, the
// record word and the three functions passed in; var lines are handled here for both. rRecords is
// a member of rHeader's object, so both are filled in one pass. On failure the records read so far
// stay in it.
template <class Header, class Record>
bool ParseLines(const std::string& Text, const char* pHeader, const char* pRecord, Header& rHeader,
                std::vector<Record>& rRecords, std::string& rError,
                bool (*HeaderField)(const Field&, Header&, std::string&),
                bool (*RecordLine)(const std::vector<std::string>&, Record&, std::string&),
                VarBlock& (*BlockOf)(Record&)) {
  std::istringstream In(Text);
  std::string Line;
  int32_t Number = 0;
  bool bHeader = false;
  std::vector<std::string> T;
  while (std::getline(In, Line)) {
    // Counts blank and comment lines too, so that messages match the text as an editor shows it.
    ++Number;
    std::string Error;
    if (!Tokens(Line, T, Error)) {
      rError = "line " + std::to_string(Number) + ": " + Error;
      return false;
    }
    if (T.empty()) continue;
    bool bOk = true;
    if (T[0] == pHeader) {
      // The header line may stand anywhere, even behind records; only its absence is an error,
      // found after the last line.
      bHeader = true;
      for (size_t i = 1; i < T.size() && bOk; ++i) bOk = HeaderField(Split(T[i]), rHeader, Error);
    } else if (T[0] == pRecord) {
      // The record is added before it is parsed, so that the var lines below find it as the last
      // one.
      rRecords.emplace_back();
      bOk = RecordLine(T, rRecords.back(), Error);
    } else if (T[0] == "var") {
      if (rRecords.empty()) {
        Error = std::string("a var before any ") + pRecord;
        bOk = false;
      } else {
        // A var belongs to the nearest record above it. BlockOf picks that record's block, so this
        // code needs no knowledge of the record type.
        BlockOf(rRecords.back()).m_Vars.emplace_back();
        bOk = ParseVar(T, BlockOf(rRecords.back()).m_Vars.back(), Error);
      }
    } else {
      Error = "unknown record " + T[0];
      bOk = false;
    }
    if (!bOk) {
      rError = "line " + std::to_string(Number) + ": " + Error;
      return false;
    }
  }
  if (!bHeader) {
    rError = std::string("no \"") + pHeader + "\" line";
    return false;
  }
  return true;
}

bool QffField(const Field& f, Qff& q, std::string& e) {
  if (f.m_Key == "magic") return SetWord(f, q.m_Magic, e);
  if (f.m_Key == "version") return SetWord(f, q.m_Version, e);
  if (f.m_Key == "padding") return SetWord(f, q.m_Padding, e);
  if (f.m_Key == "count") return SetWord(f, q.m_Count, e);
  e = "unknown field " + f.m_Key + " of qff";
  return false;
}

// Reads the ID from the second token, then offers each field to BlockField before its own keys.
// Here tag is the type record's tag, while varstag is that of its variable block.
bool TypeLine(const std::vector<std::string>& T, Type& t, std::string& e) {
  if (T.size() < 2 || !ParseId(T[1], t.m_ID)) {
    e = "a type needs an id";
    return false;
  }
  for (size_t i = 2; i < T.size(); ++i) {
    const Field f = Split(T[i]);
    bool bUsed;
    if (!BlockField(f, t.m_Vars, bUsed, e)) return false;
    if (bUsed) continue;
    if (f.m_Key == "tag") {
      if (!SetWord(f, t.m_Tag, e)) return false;
    } else if (f.m_Key == "module") {
      if (!SetWord(f, t.m_Module, e)) return false;
    } else {
      e = "unknown field " + f.m_Key + " of a type";
      return false;
    }
  }
  return true;
}

bool EidField(const Field& f, Eid& q, std::string& e) {
  if (f.m_Key == "magic") return SetWord(f, q.m_Magic, e);
  if (f.m_Key == "version") return SetWord(f, q.m_Version, e);
  if (f.m_Key == "next") return SetWord(f, q.m_Next, e);
  if (f.m_Key == "sound") return SetWord(f, q.m_Sound, e);
  if (f.m_Key == "count") return SetWord(f, q.m_Count, e);
  e = "unknown field " + f.m_Key + " of eid";
  return false;
}

bool EffectLine(const std::vector<std::string>& T, Effect& x, std::string& e) {
  if (T.size() < 2) {
    e = "an effect needs a name";
    return false;
  }
  x.m_Name = T[1];
  // The type has no usable default, so it is noted when given and its absence fails the line at
  // the end.
  bool bType = false;
  for (size_t i = 2; i < T.size(); ++i) {
    const Field f = Split(T[i]);
    bool bUsed;
    if (!BlockField(f, x.m_Vars, bUsed, e)) return false;
    if (bUsed) continue;
    if (f.m_Key == "type") {
      if (!ParseId(f.m_Value, x.m_Type)) {
        e = "\"" + f.m_Value + "\" is not a type id";
        return false;
      }
      bType = true;
    } else if (f.m_Key == "name") {
      if (!SetWord(f, x.m_NameOffset, e)) return false;
    } else if (f.m_Key == "modeffect") {
      if (!SetWord(f, x.m_ModEffect, e)) return false;
    } else if (f.m_Key == "curhandle") {
      if (!SetWord(f, x.m_CurHandle, e)) return false;
    } else {
      e = "unknown field " + f.m_Key + " of an effect";
      return false;
    }
  }
  if (!bType) e = "an effect needs type=ID";
  return bType;
}

VarBlock& TypeBlock(Type& t) { return t.m_Vars; }
VarBlock& EffectBlock(Effect& x) { return x.m_Vars; }

std::string Hex(uint32_t v) {
  char Buffer[16];
  std::snprintf(Buffer, sizeof(Buffer), "0x%X", v);
  return Buffer;
}

// Writes a text so that Tokens reads it back as one token. Empty texts and those with a blank,
// tab, quote, backslash, '#' or '=' get quotes, and a quote or backslash inside gets a backslash
// before it: a"b becomes "a\"b".
std::string Quote(const std::string& Text) {
  bool bPlain = !Text.empty();
  for (char c : Text)
    if (c == ' ' || c == '"' || c == '\\' || c == '#' || c == '\t' || c == '=') bPlain = false;
  if (bPlain) return Text;
  std::string Out = "\"";
  for (char c : Text) {
    if (c == '"' || c == '\\') Out += '\\';
    Out += c;
  }
  return Out + "\"";
}

std::string Float(float v) {
  char Buffer[32];
  // Nine significant digits are enough to bring back the same float: 0.1f is written as
  // 0.100000001.
  std::snprintf(Buffer, sizeof(Buffer), "%.9g", static_cast<double>(v));
  return Buffer;
}

// Only the words that are set are written. An unset one stays unset when the text is parsed again,
// and the writer works it out anew.
void DescribeBlockFields(std::ostringstream& o, const VarBlock& b) {
  if (b.m_Offset) o << " vars=" << Hex(*b.m_Offset);
  if (b.m_Tag) o << " varstag=" << Hex(*b.m_Tag);
  if (b.m_Count) o << " varscount=" << *b.m_Count;
}

void DescribeVars(std::ostringstream& o, const VarBlock& b) {
  for (const Var& v : b.m_Vars) {
    o << "  var " << Quote(v.m_Name);
    // Zero flags are left out because a parsed Var starts with 0.
    if (v.m_Flags) o << " flags=" << Hex(v.m_Flags);
    o << " id=" << FormatId(v.m_ID);
    switch (v.m_Kind) {
      case Var::Kind::Number: o << " value=" << Float(v.m_Value); break;
      case Var::Kind::String: o << " string=" << Quote(v.m_Text); break;
      case Var::Kind::NoString: o << " nostring"; break;
      case Var::Kind::Word: o << " word=" << Hex(v.m_Word); break;
    }
    if (v.m_NameOffset) o << " name=" << Hex(*v.m_NameOffset);
    o << "\n";
  }
}

}  // namespace

bool ParseId(const std::string& Text, uint32_t& rId) {
  if (Text.empty()) return false;
  // A leading digit always means a number, so an ID that starts with one cannot be given as
  // characters.
  if (Text[0] >= '0' && Text[0] <= '9') return Number(Text, rId);
  std::string Chars;
  for (size_t i = 0; i < Text.size(); ++i) {
    // A backslash and the digit 0 stand for a zero byte, which could not be typed otherwise.
    if (Text[i] == '\\' && i + 1 < Text.size() && Text[i + 1] == '0') {
      Chars += '\0';
      ++i;
    } else {
      Chars += Text[i];
    }
  }
  if (Chars.size() > 4) return false;
  // Short IDs are filled up with zero bytes on the right: MCS becomes 0x4D435300.
  Chars.resize(4, '\0');
  rId = QFSnd_FourCC(Chars[0], Chars[1], Chars[2], Chars[3]);
  return true;
}

std::string FormatId(uint32_t Id) {
  const char c[4] = {static_cast<char>(Id >> 24), static_cast<char>(Id >> 16), static_cast<char>(Id >> 8),
                     static_cast<char>(Id)};
  // Only zeros at the end are dropped; ParseId puts them back. A zero in the middle fails the
  // character test below, and an ID of 0 has no length left, so both come out in hexadecimal.
  int32_t Length = 4;
  while (Length > 0 && c[Length - 1] == 0) --Length;
  // Upper-case letters, digits and '_', not starting with a digit (that
  // would read back as a number).
  bool bText = Length > 0 && !(c[0] >= '0' && c[0] <= '9');
  for (int32_t i = 0; i < Length; ++i)
    if (!((c[i] >= 'A' && c[i] <= 'Z') || (c[i] >= '0' && c[i] <= '9') || c[i] == '_')) bText = false;
  return bText ? std::string(c, static_cast<size_t>(Length)) : Hex(Id);
}

std::vector<uint8_t> WriteQff(const Qff& q, bool bLittle) {
  Out o{{}, bLittle};
  // The header and all type records are reserved first, so the records lie side by side behind the
  // header. The variable blocks and their texts follow, type by type.
  o.m_Bytes.resize(QFF_HEADER + q.m_Types.size() * TYPE_RECORD, 0);
  o.Word(QFF_MAGIC, q.m_Magic.value_or(QFSND_MAGIC_QFF));
  o.Word(QFF_VERSION, q.m_Version.value_or(QFSND_VERSION));
  o.Word(QFF_PADDING, q.m_Padding.value_or(0));
  o.Word(QFF_NUMTYPES, q.m_Count.value_or(static_cast<uint32_t>(q.m_Types.size())));
  for (size_t t = 0; t < q.m_Types.size(); ++t) {
    const Type& Type = q.m_Types[t];
    const size_t R = QFF_HEADER + t * TYPE_RECORD;
    o.Word(R + TYPE_TAG, Type.m_Tag.value_or(QFSND_TAG_TYPE));
    o.Word(R + TYPE_ID, Type.m_ID);
    o.Word(R + TYPE_MODULE, Type.m_Module.value_or(0));
    const uint32_t Vars = WriteVars(o, Type.m_Vars);
    // The block has been written even when an explicit offset is given; that offset only changes
    // where the record points.
    o.Word(R + TYPE_VARS, Type.m_Vars.m_Offset.value_or(Vars));
  }
  return o.m_Bytes;
}

std::vector<uint8_t> WriteEid(const Eid& q, bool bLittle) {
  Out o{{}, bLittle};
  o.m_Bytes.resize(EID_HEADER + q.m_Effects.size() * EFFECT_RECORD, 0);
  o.Word(EID_MAGIC, q.m_Magic.value_or(QFSND_MAGIC_EID));
  o.Word(EID_VERSION, q.m_Version.value_or(QFSND_VERSION));
  o.Word(EID_NEXT, q.m_Next.value_or(0));
  o.Word(EID_SOUND, q.m_Sound.value_or(0));
  o.Word(EID_NUMEFFECTS, q.m_Count.value_or(static_cast<uint32_t>(q.m_Effects.size())));
  for (size_t e = 0; e < q.m_Effects.size(); ++e) {
    const Effect& x = q.m_Effects[e];
    const size_t R = EID_HEADER + e * EFFECT_RECORD;
    o.Word(R + EFFECT_MODEFFECT, x.m_ModEffect.value_or(0));
    // The effect's name is appended ahead of its variable block, unless an explicit offset
    // replaces it.
    const uint32_t Name = x.m_NameOffset ? *x.m_NameOffset : o.Text(x.m_Name);
    o.Word(R + EFFECT_NAME, Name);
    o.Word(R + EFFECT_TYPE, x.m_Type);
    const uint32_t Vars = WriteVars(o, x.m_Vars);
    o.Word(R + EFFECT_VARS, x.m_Vars.m_Offset.value_or(Vars));
    o.Word(R + EFFECT_CURHANDLE, x.m_CurHandle.value_or(0));
  }
  return o.m_Bytes;
}

bool ParseQff(const std::string& Text, Qff& rQff, std::string& rError) {
  // Starts from an empty description, so no record or explicit word of an earlier parse lives on.
  rQff = Qff();
  return ParseLines<Qff, Type>(Text, "qff", "type", rQff, rQff.m_Types, rError, QffField, TypeLine, TypeBlock);
}

bool ParseEid(const std::string& Text, Eid& rEid, std::string& rError) {
  rEid = Eid();
  return ParseLines<Eid, Effect>(Text, "eid", "effect", rEid, rEid.m_Effects, rError, EidField, EffectLine,
                                 EffectBlock);
}

// Writes lines that ParseQff reads back. Explicit words appear only when set, so defaults remain
// defaults after a round trip.
std::string DescribeQff(const Qff& q) {
  std::ostringstream o;
  o << "qff";
  if (q.m_Magic) o << " magic=" << Hex(*q.m_Magic);
  if (q.m_Version) o << " version=" << *q.m_Version;
  if (q.m_Padding) o << " padding=" << *q.m_Padding;
  if (q.m_Count) o << " count=" << *q.m_Count;
  o << "\n";
  for (const Type& t : q.m_Types) {
    o << "type " << FormatId(t.m_ID);
    if (t.m_Tag) o << " tag=" << Hex(*t.m_Tag);
    if (t.m_Module) o << " module=" << Hex(*t.m_Module);
    DescribeBlockFields(o, t.m_Vars);
    o << "\n";
    DescribeVars(o, t.m_Vars);
  }
  return o.str();
}

std::string DescribeEid(const Eid& q) {
  std::ostringstream o;
  o << "eid";
  if (q.m_Magic) o << " magic=" << Hex(*q.m_Magic);
  if (q.m_Version) o << " version=" << *q.m_Version;
  if (q.m_Next) o << " next=" << Hex(*q.m_Next);
  if (q.m_Sound) o << " sound=" << Hex(*q.m_Sound);
  if (q.m_Count) o << " count=" << *q.m_Count;
  o << "\n";
  for (const Effect& x : q.m_Effects) {
    o << "effect " << Quote(x.m_Name) << " type=" << FormatId(x.m_Type);
    if (x.m_ModEffect) o << " modeffect=" << Hex(*x.m_ModEffect);
    if (x.m_CurHandle) o << " curhandle=" << Hex(*x.m_CurHandle);
    // The name text stands on the line as well, because EffectLine needs it even when the offset
    // is explicit.
    if (x.m_NameOffset) o << " name=" << Hex(*x.m_NameOffset);
    DescribeBlockFields(o, x.m_Vars);
    o << "\n";
    DescribeVars(o, x.m_Vars);
  }
  return o.str();
}

}  // namespace sndtool
