// What the package writer and lister share: words, variable types and the
// spelling of numbers, ids and texts in descriptions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/ByteOrder.h"

namespace astpack {

constexpr uint32_t FourCC(const char (&Id)[5]) {
  return (uint32_t(uint8_t(Id[0])) << 24) | (uint32_t(uint8_t(Id[1])) << 16) | (uint32_t(uint8_t(Id[2])) << 8) |
         uint32_t(uint8_t(Id[3]));
}

constexpr uint32_t kSetWord = FourCC("SETF");
constexpr uint32_t kReferenceRecord = FourCC("REF@");
constexpr uint32_t kAppendRecord = FourCC("APP@");
constexpr uint32_t kNoMoreIds = 0xFFFFFFFFu;

// Variable types of a variable block.
enum tValueKind { KIND_NONE, KIND_INT, KIND_FLOAT, KIND_TEXT };
struct tVarType {
  const char* m_pName;
  int32_t m_Words;  // fixed words; 0 for the variable-size types
  bool m_bVariable;
  tValueKind m_Kind;
};
// Indexed by the type number 0 to 15.
extern const tVarType kVarTypes[16];
// The type number of a name, or -1.
int32_t VarTypeByName(const std::string& Name);

// Words appended in a set's byte order.
inline void PutWord(std::vector<uint8_t>& Out, uint32_t Word, bool bLittle) {
  uint8_t Bytes[4];
  ByteOrder_Store32(Bytes, Word, bLittle);
  Out.insert(Out.end(), Bytes, Bytes + 4);
}
inline void PutHalf(std::vector<uint8_t>& Out, uint16_t Half, bool bLittle) {
  uint8_t Bytes[2];
  ByteOrder_Store16(Bytes, Half, bLittle);
  Out.insert(Out.end(), Bytes, Bytes + 2);
}

// Spellings in descriptions.
std::string IdText(uint32_t Id);        // MTRL, or 0x... when not four graphic characters
std::string QuotedText(const std::string& Text);
std::string FloatText(uint32_t Bits);   // a decimal that reads back exactly, or 0x...
std::string HexText(uint32_t Value);    // 0x...

// Writes description lines as AstPack_Build does, starting in the given byte
// order outside any set (a part of a record's data, for instance).
bool BuildLines(const std::string& Text, bool bLittle, const std::string& BaseDir, std::vector<uint8_t>& Out,
                std::string& Error);

}  // namespace astpack
