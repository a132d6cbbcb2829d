// The sound files' writer: definition files and sound blocks from a readable
// description, in either byte order, with every count, offset, tag and flag
// word open to an explicit value so that broken files can be described too.
//
//   sndtool::Qff Qff;
//   std::string Error;
//   sndtool::ParseQff("qff\ntype MCS\n  var VOL flags=0x10 id=VOL value=1\n", Qff, Error);
//   std::vector<uint8_t> Bytes = sndtool::WriteQff(Qff, /*bLittle=*/false);
//
// The description, one record a line ('#' starts a comment, fields are
// key=value, texts may be quoted with "..."):
//
//   qff [magic=W] [version=N] [padding=N] [count=N]
//   type ID [tag=W] [module=W] [vars=OFFSET] [varstag=W] [varscount=N]
//     var NAME [flags=W] [id=ID] [value=FLOAT | string=TEXT | nostring | word=W] [name=OFFSET]
//   eid [magic=W] [version=N] [next=W] [sound=W] [count=N]
//   effect NAME type=ID [modeffect=W] [curhandle=W] [name=OFFSET] [vars=OFFSET] [varstag=W] [varscount=N]
//     var ...
//
// An ID is up to four characters ('VOL' is 0x564F4C00) or a number (0x...).
// Unset counts, offsets and tags take their right values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sndtool {

struct Var {
  std::string m_Name;
  uint32_t m_Flags = 0;
  uint32_t m_ID = 0;
  enum class Kind { Number, String, NoString, Word } m_Kind = Kind::Number;
  float m_Value = 0.0f;
  std::string m_Text;
  uint32_t m_Word = 0;
  std::optional<uint32_t> m_NameOffset;
};

struct VarBlock {
  std::vector<Var> m_Vars;
  std::optional<uint32_t> m_Offset, m_Tag, m_Count;
};

struct Type {
  uint32_t m_ID = 0;
  VarBlock m_Vars;
  std::optional<uint32_t> m_Tag, m_Module;
};

struct Qff {
  std::vector<Type> m_Types;
  std::optional<uint32_t> m_Magic, m_Version, m_Padding, m_Count;
};

struct Effect {
  std::string m_Name;
  uint32_t m_Type = 0;
  VarBlock m_Vars;
  std::optional<uint32_t> m_NameOffset, m_ModEffect, m_CurHandle;
};

struct Eid {
  std::vector<Effect> m_Effects;
  std::optional<uint32_t> m_Magic, m_Version, m_Next, m_Sound, m_Count;
};

std::vector<uint8_t> WriteQff(const Qff& rQff, bool bLittle);
std::vector<uint8_t> WriteEid(const Eid& rEid, bool bLittle);

bool ParseQff(const std::string& Text, Qff& rQff, std::string& rError);
bool ParseEid(const std::string& Text, Eid& rEid, std::string& rError);

// The description form (what ParseQff and ParseEid read back).
std::string DescribeQff(const Qff& rQff);
std::string DescribeEid(const Eid& rEid);

// "VOL" -> 0x564F4C00, "0x10" -> 16; false when it is neither.
bool ParseId(const std::string& Text, uint32_t& rId);
// The id as characters when they are printable (trailing zeros dropped),
// else as a hexadecimal number.
std::string FormatId(uint32_t Id);

}  // namespace sndtool
