// What the sample and Ogg Vorbis modules share.
#include "NTSndStream.h"

#include <cmath>
#include <cstring>
#include <new>

#include "QFFile/QFFile.h"
#include "QFMaths/QFTrig.h"
#include "QFSnd/QFSndData.h"

namespace NTSnd {

namespace {
constexpr const char* FILE_NAME = "NTSndStream.cpp";
constexpr float PI = 3.14159265358979f;
}  // namespace

const char* FileVariable(tQFSnd_Effect* pEffect, const char* pVarName) {
  tQFSnd_Variable* pVar = nullptr;
  if (!pEffect || pEffect->FindVar(pVarName, pVar) < 0 || !pVar) return nullptr;
  if (!(pVar->m_Flags & QFSND_VAR_STRING)) return nullptr;
  return pVar->m_Value.GetString();
}

void CopyName(char* pOut, const char* pName) {
  // A null name gives an empty string, and a longer one is cut at NAME_SIZE - 1 characters, which
  // leaves room for the terminator.
  int32_t i = 0;
  for (; pName && pName[i] && i < NAME_SIZE - 1; ++i) pOut[i] = pName[i] == '\\' ? '/' : pName[i];
  pOut[i] = 0;
}

// The length test counts the extension even if the name already carries one: with "ogg", a name of
// 251 characters needs 251 + 1 + 3 + 1 = 256 and passes, while one of 252 is refused. pOut is an
// empty string whenever the result is false.
bool FileName(tQFSnd_Effect* pEffect, const char* pVarName, const char* pExtension, char* pOut) {
  pOut[0] = 0;
  const char* pName = FileVariable(pEffect, pVarName);
  if (!pName || !*pName) return false;
  // The name, a '.', the extension and the terminator must fit.
  if (std::strlen(pName) + 1 + std::strlen(pExtension) + 1 > static_cast<size_t>(NAME_SIZE)) return false;
  char Extended[NAME_SIZE];
  QFFile_AddExtension(pName, pExtension, Extended);
  CopyName(pOut, Extended);
  return true;
}

bool Flag(tQFSnd_Effect* pEffect, const char* pVarName) {
  tQFSnd_Variable* pVar = nullptr;
  if (!pEffect || pEffect->FindVar(pVarName, pVar) < 0 || !pVar) return false;
  if (pVar->m_Flags & QFSND_VAR_STRING) return false;
  return pVar->m_Value.GetFraction() >= 1.0f;
}

int32_t ToInt(float Value) {
  // NaN compares false with both limits and would reach the cast, which is undefined for it.
  if (std::isnan(Value)) return 0;
  // As a float this limit is 2147483648, so a value that gets past both tests fits an int32_t.
  if (Value >= 2147483647.0f) return INT32_MAX;
  if (Value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(Value);
}

void Write3D(AXART3D& rArt, const qfvector& rPosition) {
  const float Distance =
      std::sqrt(rPosition.X * rPosition.X + rPosition.Y * rPosition.Y + rPosition.Z * rPosition.Z);
  const float Horizontal =
      static_cast<float>(QFTrig_ATan2(rPosition.X, rPosition.Z)) + (rPosition.X > 0.0f ? PI : -PI);
  const float Vertical = static_cast<float>(QFTrig_ATan2(rPosition.Y, rPosition.Z)) + (rPosition.Y > 0.0f ? PI : -PI);
  tInterruptsOff Off;
  // The old distance must be read before it is overwritten below: going from 10 to 8 gives a
  // closing speed of 2, positive when the sound comes nearer.
  rArt.closingSpeed = rArt.dist - Distance;
  rArt.hAngle = Horizontal;
  rArt.vAngle = Vertical;
  rArt.dist = Distance;
  rArt.update = 1;
}

int32_t ReadWholeFile(const char* pName, uint8_t*& rpData, bool& rbClaimFailed) {
  rpData = nullptr;
  rbClaimFailed = false;
  const uint32_t File = QFFile_Open(pName);
  if (!File) return -1;
  const int32_t Size = QFFile_GetSize(File);
  if (Size > 0) rpData = static_cast<uint8_t*>(tXQMem::Claim(Size, CLAIM_BUFFER, __LINE__, FILE_NAME));
  rbClaimFailed = Size > 0 && !rpData;
  const int32_t Read = rpData ? QFFile_ReadBytes(File, rpData, Size) : 0;
  QFFile_Close(File);
  // A failed read drops the claim, so the caller gets no buffer without data. A short read keeps
  // it and returns the smaller count.
  if (Read <= 0 && rpData) {
    tXQMem::Release(rpData);
    rpData = nullptr;
  }
  return rpData ? Read : 0;
}

}  // namespace NTSnd
