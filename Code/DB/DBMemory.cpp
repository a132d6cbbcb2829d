#include "DB/DBMemory.h"

namespace DBMem {

int32_t* ReadIDList(tDBReader& rFile, int32_t* pCount) {
  *pCount = 0;
  const int32_t Count = rFile.Word();
  if (Count <= 0 || !rFile.CheckCount(Count, 4)) return nullptr;
  int32_t* pIDs = rFile.Store().Claim<int32_t>(Count);
  if (!pIDs) {
    rFile.Fail();
    return nullptr;
  }
  if (!rFile.Words(pIDs, Count)) return nullptr;
  *pCount = Count;
  return pIDs;
}

char* ReadText(tDBReader& rFile) {
  const int32_t Length = rFile.Word();
  // The length is checked against the file before the copy is claimed.
  if (Length <= 0 || !rFile.CheckCount(Length, 1)) return nullptr;
  char* pText = rFile.Store().Claim<char>(Length + 1);
  if (!pText) {
    rFile.Fail();
    return nullptr;
  }
  if (!rFile.Bytes(pText, Length)) return nullptr;
  pText[Length] = 0;
  return pText;
}

void ReadFixedText(tDBReader& rFile, char* pField, int32_t Size) {
  pField[0] = 0;
  const int32_t Length = rFile.Word();
  if (Length <= 0 || !rFile.CheckCount(Length, 1)) return;
  const int32_t Kept = Length < Size - 1 ? Length : Size - 1;
  if (!rFile.Bytes(pField, Kept)) {
    pField[0] = 0;
    return;
  }
  pField[Kept] = 0;
  rFile.Skip(Length - Kept);
}

}  // namespace DBMem
