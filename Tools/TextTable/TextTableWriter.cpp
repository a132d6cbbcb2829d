// The string-table writer.  Layout: see QFText/QFTextStringTable.cpp.
#include "TextTableWriter.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "Platform/ByteOrder.h"
#include "QFFont/QFFontCodec.h"

namespace {
std::string AtLine(int32_t Line, const std::string& What) { return "line " + std::to_string(Line) + ": " + What; }

// UTF-8 to the engine's text encoding; false for malformed UTF-8 or a
// character the encoding cannot hold (above U+FFFF) or a NUL.
bool Encode(const std::string& Utf8, std::string& Out, std::string& Problem) {
  Out.clear();
  for (size_t i = 0; i < Utf8.size();) {
    const uint8_t b = static_cast<uint8_t>(Utf8[i]);
    uint32_t Code;
    size_t Length;
    if (b < 0x80) {
      Code = b, Length = 1;
    } else if ((b & 0xE0) == 0xC0) {
      // The lead byte gives the length and the top bits of the code; each following byte adds six.
      // For C3 A9 the code starts as 3 and becomes 3 * 64 + 0x29 = 0xE9.
      Code = b & 0x1F, Length = 2;
    } else if ((b & 0xF0) == 0xE0) {
      Code = b & 0x0F, Length = 3;
    } else if ((b & 0xF8) == 0xF0) {
      Code = b & 0x07, Length = 4;
    } else {
      Problem = "malformed UTF-8";
      return false;
    }
    // Checked before the following bytes are read, so a character cut off at the end is refused.
    if (i + Length > Utf8.size()) {
      Problem = "malformed UTF-8";
      return false;
    }
    for (size_t k = 1; k < Length; ++k) {
      const uint8_t c = static_cast<uint8_t>(Utf8[i + k]);
      if ((c & 0xC0) != 0x80) {
        Problem = "malformed UTF-8";
        return false;
      }
      Code = (Code << 6) | (c & 0x3F);
    }
    // The smallest code that needs each length, indexed by length. C0 80 decodes to 0 in two
    // bytes, below 0x80, and is refused as an overlong form. Surrogate codes are refused with it.
    static const uint32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (Code < kShortest[Length] || (Code >= 0xD800 && Code <= 0xDFFF)) {
      Problem = "malformed UTF-8";
      return false;
    }
    if (Code > 0xFFFF) {
      Problem = "a character above U+FFFF, which the engine's text cannot hold";
      return false;
    }
    if (Code == 0) {
      Problem = "a NUL character";
      return false;
    }
    char Bytes[3];
    // The tests above leave a code of at most 0xFFFF, so the cast loses nothing.
    Out.append(Bytes, QFFontCodec_Encode(static_cast<uint16_t>(Code), Bytes));
    i += Length;
  }
  return true;
}

void Append(std::vector<uint8_t>& v, const std::string& Text) {
  v.insert(v.end(), Text.begin(), Text.end());
  v.push_back(0);
}
// Decimal digits only, without sign or blank. The limit of ten digits keeps strtoull from
// overflowing: 4294967295 is accepted, 4294967296 is not.
bool ParseNumber(const std::string& Text, uint32_t& Value) {
  if (Text.empty() || Text.find_first_not_of("0123456789") != std::string::npos || Text.size() > 10) return false;
  const unsigned long long v = std::strtoull(Text.c_str(), nullptr, 10);
  if (v > 0xFFFFFFFFull) return false;
  Value = static_cast<uint32_t>(v);
  return true;
}
}  // namespace

// Reads settings (@key value) and strings (ID, tab, phrases separated by tabs) line by line. Out
// is reset first, and after a failure it holds the strings read up to the bad line.
bool TextTable_ParseSource(const std::string& Text, tTextTableSource& Out, std::string& Error) {
  Out = tTextTableSource();
  size_t Pos = 0;
  int32_t LineNumber = 0;
  while (Pos < Text.size()) {
    size_t End = Text.find('\n', Pos);
    if (End == std::string::npos) End = Text.size();
    std::string Line = Text.substr(Pos, End - Pos);
    // For a last line without a newline this is one past the end, which stops the loop.
    Pos = End + 1;
    ++LineNumber;
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    // Has to go before the first character is tested, or a '#' or '@' on the first line would be
    // missed.
    if (LineNumber == 1 && Line.compare(0, 3, "\xEF\xBB\xBF") == 0) Line.erase(0, 3);  // a byte-order mark
    if (Line.empty() || Line[0] == '#') continue;
    if (Line[0] == '@') {
      const size_t Space = Line.find(' ');
      // Without a blank, Space is npos and the whole line is the key; the empty value then fails
      // ParseNumber.
      const std::string Key = Line.substr(0, Space);
      const std::string Value = Space == std::string::npos ? "" : Line.substr(Space + 1);
      uint32_t Number;
      if (Key == "@version" && ParseNumber(Value, Number)) {
        Out.m_Version = Number;
      } else if (Key == "@fileversion" && ParseNumber(Value, Number) && Number <= 1) {
        Out.m_FileVersion = Number;
      } else {
        Error = AtLine(LineNumber, "unknown setting '" + Line + "'");
        return false;
      }
      continue;
    }
    tTextTableString String;
    // Kept so that TextTable_Write can name the source line in its own errors.
    String.m_Line = LineNumber;
    size_t Tab = Line.find('\t');
    if (Tab == std::string::npos) {
      Error = AtLine(LineNumber, "a string without a phrase");
      return false;
    }
    const std::string ID = Line.substr(0, Tab);
    if (ID.empty()) {
      Error = AtLine(LineNumber, "an empty ID (write - for none)");
      return false;
    }
    // A "-" leaves m_ID empty, which TextTable_Write takes as no ID.
    if (ID != "-") {
      std::string Problem;
      std::string Encoded;
      // The encoding serves as a check only; the ID is stored with its UTF-8 bytes, unlike the
      // phrases.
      if (!Encode(ID, Encoded, Problem)) {
        Error = AtLine(LineNumber, "ID: " + Problem);
        return false;
      }
      String.m_ID = ID;
    }
    size_t Start = Tab + 1;
    for (;;) {
      Tab = Line.find('\t', Start);
      // Empty phrases count: a tab at the end of the line adds one.
      const std::string Phrase = Line.substr(Start, Tab == std::string::npos ? std::string::npos : Tab - Start);
      std::string Encoded, Problem;
      if (!Encode(Phrase, Encoded, Problem)) {
        Error = AtLine(LineNumber, Problem);
        return false;
      }
      String.m_Phrases.push_back(Encoded);
      if (Tab == std::string::npos) break;
      Start = Tab + 1;
    }
    Out.m_Strings.push_back(String);
  }
  return true;
}

// Data collects all that follows the header: the string offset table, the string blocks, the ID
// entries and the ID texts. The header is put in front last, when the ID table's place is known.
// Out is not touched before that, so a failure leaves it as it was.
bool TextTable_Write(const tTextTableSource& Source, std::vector<uint8_t>& Out, std::string& Error) {
  constexpr size_t kHeader = 20;
  const size_t Count = Source.m_Strings.size();
  std::vector<uint8_t> Data(4 * Count);  // the string offset table, filled below
  const size_t Base = Data.size();

  for (size_t s = 0; s < Count; ++s) {
    const tTextTableString& String = Source.m_Strings[s];
    const size_t Phrases = String.m_Phrases.size();
    if (Phrases == 0) {
      Error = AtLine(String.m_Line, "a string without a phrase");
      return false;
    }
    // The phrase count has only the top 8 bits of the table word.
    if (Phrases > 255) {
      Error = AtLine(String.m_Line, "more than 255 phrases");
      return false;
    }
    // A block with phrase offsets starts on an even offset (the data starts
    // on an even address).
    if (Phrases > 1 && (Data.size() & 1)) Data.push_back(0);
    const size_t Block = Data.size();
    if (Block - Base > 0xFFFFFF) {
      Error = AtLine(String.m_Line, "the string lies beyond the 24-bit string offsets");
      return false;
    }
    // Count and offset share a word, the offset counted from the end of this table. Two phrases in
    // a block at offset 6 give 0x02000006.
    ByteOrder_StoreLE32(Data.data() + 4 * s, static_cast<uint32_t>(Phrases << 24 | (Block - Base)));
    // Makes room for one 16-bit offset for each phrase but the first, which needs none because it
    // starts right behind them. For "ab" and "c" the offset takes bytes 0 and 1, "ab" starts at 2
    // and "c" at 5, so 5 is stored.
    Data.resize(Block + 2 * (Phrases - 1));
    Append(Data, String.m_Phrases[0]);
    for (size_t k = 1; k < Phrases; ++k) {
      const size_t Offset = Data.size() - Block;
      if (Offset > 0xFFFF) {
        Error = AtLine(String.m_Line, "a phrase lies beyond the 16-bit phrase offsets");
        return false;
      }
      // The address is taken anew for each phrase because Append may move the buffer.
      ByteOrder_StoreLE16(Data.data() + Block + 2 * (k - 1), static_cast<uint16_t>(Offset));
      Append(Data, String.m_Phrases[k]);
    }
  }

  // The textual-ID table: entries sorted by ID text in byte order.
  std::vector<size_t> WithID;
  // Maps each ID to its line, for the message about a duplicate.
  std::map<std::string, int32_t> Seen;
  for (size_t s = 0; s < Count; ++s) {
    const tTextTableString& String = Source.m_Strings[s];
    if (String.m_ID.empty()) continue;
    auto Found = Seen.find(String.m_ID);
    if (Found != Seen.end()) {
      Error = AtLine(String.m_Line, "duplicate ID '" + String.m_ID + "' (first on line " +
                                        std::to_string(Found->second) + ")");
      return false;
    }
    Seen[String.m_ID] = String.m_Line;
    // Only strings with an ID are held to 16-bit numbers; those without one may lie beyond.
    if (s > 0xFFFF) {
      Error = AtLine(String.m_Line, "an ID names a string beyond the 16-bit string indices");
      return false;
    }
    WithID.push_back(s);
  }
  if (WithID.size() > 0xFFFF) {
    // The list is still in source order here, so this names the first ID that is too many.
    Error = AtLine(Source.m_Strings[WithID[0xFFFF]].m_Line, "more IDs than the 16-bit ID count holds");
    return false;
  }
  std::sort(WithID.begin(), WithID.end(), [&](size_t a, size_t b) {
    return Source.m_Strings[a].m_ID < Source.m_Strings[b].m_ID;  // std::string compares bytes as unsigned
  });
  // Zero stands for no ID table. A real one cannot start there, since a string with an ID has put
  // at least its table word in front.
  uint32_t IDTableOffset = 0;
  if (!WithID.empty()) {
    if (Data.size() & 1) Data.push_back(0);
    IDTableOffset = static_cast<uint32_t>(Data.size());
    // Version 0 entries are a 16-bit text offset and a 16-bit string number; version 1 widens the
    // text offset to 32 bits.
    const size_t EntrySize = Source.m_FileVersion == 0 ? 4 : 6;
    const size_t Entries = Data.size();
    Data.resize(Entries + EntrySize * WithID.size());
    const size_t Texts = Data.size();
    for (size_t e = 0; e < WithID.size(); ++e) {
      const tTextTableString& String = Source.m_Strings[WithID[e]];
      // Text offsets count from the end of the entries, so the first ID has offset 0.
      const size_t Offset = Data.size() - Texts;
      const size_t At = Entries + EntrySize * e;
      if (Source.m_FileVersion == 0) {
        if (Offset > 0xFFFF) {
          Error = AtLine(String.m_Line, "the ID text lies beyond the 16-bit ID text offsets of file version 0");
          return false;
        }
        ByteOrder_StoreLE16(Data.data() + At, static_cast<uint16_t>(Offset));
        ByteOrder_StoreLE16(Data.data() + At + 2, static_cast<uint16_t>(WithID[e]));
      } else {
        ByteOrder_StoreLE32(Data.data() + At, static_cast<uint32_t>(Offset));  // the low half first
        ByteOrder_StoreLE16(Data.data() + At + 4, static_cast<uint16_t>(WithID[e]));
      }
      Append(Data, String.m_ID);
    }
  }

  Out.assign(kHeader, 0);
  Out[0] = static_cast<uint8_t>(Source.m_FileVersion);
  Out[1] = 0;
  ByteOrder_StoreLE16(Out.data() + 2, static_cast<uint16_t>(WithID.size()));
  ByteOrder_StoreLE32(Out.data() + 4, Source.m_Version);
  ByteOrder_StoreLE32(Out.data() + 8, static_cast<uint32_t>(Count));
  // Counted from the end of the header, like Data itself.
  ByteOrder_StoreLE32(Out.data() + 12, IDTableOffset);
  ByteOrder_StoreLE32(Out.data() + 16, 0);
  Out.insert(Out.end(), Data.begin(), Data.end());
  return true;
}

bool TextTable_Build(const std::string& SourceText, std::vector<uint8_t>& Out, std::string& Error) {
  tTextTableSource Source;
  return TextTable_ParseSource(SourceText, Source, Error) && TextTable_Write(Source, Out, Error);
}

std::string TextTable_ToUTF8(const char* pEngineText) {
  std::string Out;
  int32_t Code;
  // Each call moves the pointer past one character; the zero at the end of the text stops the
  // loop.
  while ((Code = QFFontCodec_Decode(&pEngineText)) != 0) {
    const uint32_t c = static_cast<uint32_t>(Code);
    if (c < 0x80) {
      Out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      // The reverse of Encode: 0xE9 gives C3 and A9.
      Out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      Out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000 && !(c >= 0xD800 && c <= 0xDFFF)) {
      Out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      Out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      Out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      Out += "\xEF\xBF\xBD";  // U+FFFD: not a character the tables hold
    }
  }
  return Out;
}
