// What the package writer and lister share: words, variable types and the
// spelling of numbers, ids and texts in descriptions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// Words in a set's byte order.
inline void PutWord(std::vector<uint8_t>& Out, uint32_t Word, bool bLittle) {
  for (int i = 0; i < 4; ++i) Out.push_back(uint8_t(bLittle ? Word >> (8 * i) : Word >> (24 - 8 * i)));
}
inline void PutHalf(std::vector<uint8_t>& Out, uint16_t Half, bool bLittle) {
  Out.push_back(uint8_t(bLittle ? Half : Half >> 8));
  Out.push_back(uint8_t(bLittle ? Half >> 8 : Half));
}
inline uint32_t GetWord(const uint8_t* p, bool bLittle) {
  return bLittle ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                 : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
inline uint16_t GetHalf(const uint8_t* p, bool bLittle) {
  return bLittle ? uint16_t(p[0] | p[1] << 8) : uint16_t(p[0] << 8 | p[1]);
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
