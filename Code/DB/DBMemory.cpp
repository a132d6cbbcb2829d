#include "DB/DBMemory.h"

#include <cstring>

namespace DBMem {

int32_t* ReadIDList(tDBReader& rFile, int32_t* pCount) {
  *pCount = 0;
  const int32_t Count = rFile.Word();
  if (Count <= 0 || !rFile.CheckCount(Count, 4)) return nullptr;
  int32_t* pIDs = ClaimArray<int32_t>(Count);
  if (!pIDs) {
    rFile.Fail();
    return nullptr;
  }
  for (int32_t i = 0; i < Count; ++i) pIDs[i] = rFile.Word();
  *pCount = Count;
  return pIDs;
}

char* ReadText(tDBReader& rFile) {
  const int32_t Length = rFile.Word();
  if (Length <= 0) return nullptr;
  const uint8_t* pBytes = rFile.Take(Length);
  if (!pBytes) return nullptr;
  char* pText = ClaimArray<char>(Length + 1);
  if (!pText) {
    rFile.Fail();
    return nullptr;
  }
  std::memcpy(pText, pBytes, static_cast<size_t>(Length));
  pText[Length] = 0;
  return pText;
}

void ReadFixedText(tDBReader& rFile, char* pField, int32_t Size) {
  pField[0] = 0;
  const int32_t Length = rFile.Word();
  if (Length <= 0) return;
  const uint8_t* pBytes = rFile.Take(Length);
  if (!pBytes) return;
  const int32_t Kept = Length < Size - 1 ? Length : Size - 1;
  std::memcpy(pField, pBytes, static_cast<size_t>(Kept));
  pField[Kept] = 0;
}

}  // namespace DBMem
