// What the package writer and lister share.
#include "AstPackCommon.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace astpack {

// Numbers the variable types and spells a package's words as description text. A type's number is
// its position in this table, and the lister indexes it with a four-bit field, so the entries must
// keep their order and their count of 16. The spelling functions share no state; an id or float
// with no readable form falls back to hexadecimal.
const tVarType kVarTypes[16] = {
    {"invalid", 0, false, KIND_INT},     {"conststring", 1, false, KIND_TEXT}, {"integer", 1, false, KIND_INT},
    {"float", 1, false, KIND_FLOAT},     {"vector2", 2, false, KIND_FLOAT},    {"vector3", 3, false, KIND_FLOAT},
    {"vector4", 4, false, KIND_FLOAT},   {"matrix22", 4, false, KIND_FLOAT},   {"matrix33", 9, false, KIND_FLOAT},
    {"matrix43", 12, false, KIND_FLOAT}, {"matrix44", 16, false, KIND_FLOAT},  {"data", 0, true, KIND_INT},
    {"intarray", 0, true, KIND_INT},     {"stringarray", 0, true, KIND_TEXT},  {"box", 4, false, KIND_FLOAT},
    {"string", 1, false, KIND_TEXT},
};

// The search skips entry 0, so "invalid" gives -1 like an unknown name.
int32_t VarTypeByName(const std::string& Name) {
  for (int32_t i = 1; i < 16; ++i)
    if (Name == kVarTypes[i].m_pName) return i;
  return -1;
}

namespace {

// Characters an id may show as itself: nothing that a description reads
// specially (quotes, '#', '=', '@', '\', blanks) and no leading "0x".
bool IdChar(uint8_t c) {
  return c > 0x20 && c < 0x7F && c != '"' && c != '#' && c != '=' && c != '\\' && c != '@';
}

}  // namespace

std::string IdText(uint32_t Id) {
  char Chars[5] = {char(Id >> 24), char(Id >> 16), char(Id >> 8), char(Id), 0};
  bool bPlain = true;
  for (int i = 0; i < 4; ++i) bPlain &= IdChar(uint8_t(Chars[i]));
  // An id made of the characters 0x12 would look like a number, so it becomes 0x30783132; the
  // model type, with its zero byte, becomes 0x4d444c00.
  if (bPlain && !(Chars[0] == '0' && (Chars[1] == 'x' || Chars[1] == 'X'))) return Chars;
  char Text[16];
  std::snprintf(Text, sizeof(Text), "0x%08x", Id);
  return Text;
}

std::string HexText(uint32_t Value) {
  char Text[16];
  std::snprintf(Text, sizeof(Text), "0x%x", Value);
  return Text;
}

std::string QuotedText(const std::string& Text) {
  std::string Out = "\"";
  // The bytes must be unsigned: as a negative char, 0xE9 would print as more than two hexadecimal
  // digits.
  for (unsigned char c : Text) {
    switch (c) {
      case '\\': Out += "\\\\"; break;
      case '"': Out += "\\\""; break;
      case '\n': Out += "\\n"; break;
      case '\t': Out += "\\t"; break;
      case '\r': Out += "\\r"; break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          char Hex[8];
          std::snprintf(Hex, sizeof(Hex), "\\x%02x", c);
          Out += Hex;
        } else {
          Out += char(c);
        }
    }
  }
  return Out + "\"";
}

std::string FloatText(uint32_t Bits) {
  float Value;
  std::memcpy(&Value, &Bits, 4);
  if (std::isfinite(Value)) {
    // The shortest plain number that reads back to the same bits, without an
    // exponent where nine digits allow.
    std::string Best;
    // For 100, one and two digits give "1e+02", kept as a fallback, then three give "100" and end
    // the search. 1e10 needs an exponent at all nine precisions and stays "1e+10".
    for (int Digits = 1; Digits <= 9; ++Digits) {
      char Text[48];
      std::snprintf(Text, sizeof(Text), "%.*g", Digits, double(Value));
      const float Back = std::strtof(Text, nullptr);
      uint32_t BackBits;
      std::memcpy(&BackBits, &Back, 4);
      // Comparing bits instead of values keeps the sign of -0.0.
      if (BackBits != Bits) continue;
      const bool bExponent = std::strchr(Text, 'e') != nullptr;
      if (Best.empty()) Best = Text;
      if (!bExponent) {
        Best = Text;
        break;
      }
    }
    if (!Best.empty()) {
      // Keep a float recognisable as one.
      if (Best.find_first_of(".eE") == std::string::npos) Best += ".0";
      return Best;
    }
  }
  // Infinities and NaNs end here, so a NaN keeps its exact bits.
  return HexText(Bits);
}

}  // namespace astpack
