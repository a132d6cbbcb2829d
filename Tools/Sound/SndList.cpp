// The description of a sound file as the engine reads it.
#include "SndList.h"

#include <cstring>

#include "QFSnd/QFSndData.h"
#include "SndWriter.h"
#include "XQMem/XQMem.h"

namespace sndtool {
namespace {

// Turns a file's bytes into a readable description by letting the engine parse them. ListFile
// chooses the parser by the first four bytes and gives it a heap copy made by Image, so the
// caller's bytes stay as they are. It then walks the parsed header, with Block converting each
// variable list (a null list becomes an empty one), and releases the header only after that walk,
// because the walk reads through it. The description is turned into text last.
VarBlock Block(const tQFSnd_Variables* pVars) {
  VarBlock Out;
  for (int32_t i = 0; pVars && i < pVars->m_NumVars; ++i) {
    const tQFSnd_Variable& v = pVars->m_Vars[i];
    Var x;
    x.m_Name = v.m_pName;
    x.m_Flags = v.m_Flags;
    x.m_ID = static_cast<uint32_t>(v.m_ID);
    if (v.m_Flags & QFSND_VAR_STRING) {
      // A null string is kept apart from an empty one by its own kind, and its text is not read.
      x.m_Kind = v.m_Value.m_pString ? Var::Kind::String : Var::Kind::NoString;
      if (v.m_Value.m_pString) x.m_Text = v.m_Value.m_pString;
    } else {
      x.m_Value = v.m_Value.m_Frac;
    }
    Out.m_Vars.push_back(x);
  }
  return Out;
}

unsigned char* Image(const std::vector<uint8_t>& Bytes) {
  // Claims at least one byte, so an empty file still asks for a block of nonzero size.
  void* p = tXQMem::Claim(static_cast<int32_t>(Bytes.size() ? Bytes.size() : 1), XQMEM_NORMAL, __LINE__, "SndList.cpp");
  if (p && !Bytes.empty()) std::memcpy(p, Bytes.data(), Bytes.size());
  return static_cast<unsigned char*>(p);
}

}  // namespace

bool ListFile(const std::vector<uint8_t>& Bytes, std::string& rText, std::string& rError) {
  const int32_t Size = static_cast<int32_t>(Bytes.size());
  // Four bytes are compared, the zero byte included, and both byte orders of the magic are
  // accepted.
  const bool bEid = Size >= 4 && (std::memcmp(Bytes.data(), "EID", 4) == 0 || std::memcmp(Bytes.data(), "\0DIE", 4) == 0);
  if (!bEid) {
    tQFSnd_QFFHeader* pQFF = tQFSnd_QFFHeader::Parse(Image(Bytes), Size, nullptr);
    if (!pQFF) {
      rError = "not a sound definition file or sound block the engine accepts";
      return false;
    }
    Qff Out;
    // Only a version that differs from the engine's is noted; otherwise Out keeps its default.
    if (pQFF->m_Version != QFSND_VERSION) Out.m_Version = static_cast<uint32_t>(pQFF->m_Version);
    if (pQFF->m_Padding) Out.m_Padding = static_cast<uint32_t>(pQFF->m_Padding);
    for (int32_t t = 0; t < pQFF->m_NumTypes; ++t) {
      Type x;
      x.m_ID = static_cast<uint32_t>(pQFF->m_Types[t].m_ID);
      x.m_Vars = Block(pQFF->m_Types[t].m_pVars);
      Out.m_Types.push_back(x);
    }
    tQFSnd_QFFHeader::Release(pQFF);
    rText = DescribeQff(Out);
    return true;
  }
  tQFSnd_EIDHeader* pEID = tQFSnd_EIDHeader::Parse(Image(Bytes), Size, nullptr, false);
  if (!pEID) {
    rError = "a sound block the engine refuses";
    return false;
  }
  Eid Out;
  if (pEID->m_Version != QFSND_VERSION) Out.m_Version = static_cast<uint32_t>(pEID->m_Version);
  for (int32_t e = 0; e < pEID->m_NumEffects; ++e) {
    Effect x;
    x.m_Name = pEID->m_Effects[e].m_pName;
    x.m_Type = static_cast<uint32_t>(pEID->m_Effects[e].m_TypeID);
    x.m_Vars = Block(pEID->m_Effects[e].m_pVars);
    Out.m_Effects.push_back(x);
  }
  tQFSnd_EIDHeader::Discard(pEID);
  rText = DescribeEid(Out);
  return true;
}

}  // namespace sndtool
