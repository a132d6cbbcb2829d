// Sets of distinct random indices.
#include "Util/Rand.h"

#include "QFDebug/QFDebug.h"
#include "QFMaths/QFAlgebra.h"
#include "XQMem/XQMem.h"

template <typename T>
void tRand::Rand_GetIndicesEx(T* pArray, int32_t NumIndices) {
  // All bits set marks an entry still empty (−1 for the signed types).
  const T Empty = static_cast<T>(~T(0));
  for (int32_t i = 0; i < NumIndices; ++i) pArray[i] = Empty;
  for (int32_t a = 0; a < NumIndices; ++a) {
    uint32_t Skip = QFAlgebra_Rnd(static_cast<uint32_t>(NumIndices - a));
    bool bPlaced = false;
    for (int32_t i = 0; i < NumIndices; ++i) {
      if (pArray[i] != Empty) continue;
      if (Skip == 0) {
        pArray[i] = static_cast<T>(a);
        bPlaced = true;
        break;
      }
      --Skip;
    }
    QFASSERT(bPlaced, "Random indices generation suspect");
  }
}

template void tRand::Rand_GetIndicesEx<int16_t>(int16_t*, int32_t);
template void tRand::Rand_GetIndicesEx<int32_t>(int32_t*, int32_t);
template void tRand::Rand_GetIndicesEx<uint32_t>(uint32_t*, int32_t);

void tRand::Rand_GetIndices(int32_t* pArray, int32_t NumIndices, int32_t UpperRandValue) {
  if (NumIndices > UpperRandValue) {
    QFFAIL("7^util;UpperRandValue should not be smaller than NumIndices. Setting NumIndices equal to UpperRandValue.");
    NumIndices = UpperRandValue;
  }
  // The permutation is drawn whenever there is one to draw, also for a count
  // of 0, so that the generator moves the same way.
  if (UpperRandValue <= 0) return;
  int32_t* pPermutation =
      QFNewArray<int32_t>(static_cast<size_t>(UpperRandValue), XQMem_Align(16), __LINE__, "Rand.cpp");
  if (!pPermutation) {
    QFFAILF("6util;Cannot claim %d random indices", UpperRandValue);
    return;
  }
  Rand_GetIndicesEx(pPermutation, UpperRandValue);
  for (int32_t i = 0; i < NumIndices; ++i) pArray[i] = pPermutation[i];
  QFDeleteArray(pPermutation);
}
