// Sets of distinct random indices, drawn with the engine's seeded generator
// (QFAlgebra_Rnd), so that a seed gives the same shuffle every time.
//
//   int32_t Order[4];
//   tRand::Rand_GetIndices(Order, 4);            // a permutation of 0 to 3
//   int32_t Picks[3];
//   tRand::Rand_GetIndices(Picks, 3, 10);        // three distinct values below 10
//
// The puzzles' shuffles depend on the exact sequence of draws.  A count of 0
// or less writes nothing.  Main thread only (the generator is shared).
#pragma once

#include <cstdint>

class tRand {
 public:
  // Fills pArray with a random permutation of 0 to NumIndices − 1.  For
  // a = 0, 1, ... it draws r below NumIndices − a and puts a into the r-th
  // entry still empty.  Defined for int16_t, int32_t and uint32_t elements.
  template <typename T>
  static void Rand_GetIndicesEx(T* pArray, int32_t NumIndices);

  static void Rand_GetIndices(int32_t* pArray, int32_t NumIndices) { Rand_GetIndicesEx(pArray, NumIndices); }
  static void Rand_GetIndices(uint32_t* pArray, int32_t NumIndices) { Rand_GetIndicesEx(pArray, NumIndices); }
  // Fills pArray with NumIndices distinct values below UpperRandValue: the
  // first NumIndices entries of a permutation of 0 to UpperRandValue − 1.
  // Asking for more values than exist is reported, and only UpperRandValue
  // entries are written.  When the temporary permutation cannot be claimed,
  // that is reported and pArray is left as it was.
  static void Rand_GetIndices(int32_t* pArray, int32_t NumIndices, int32_t UpperRandValue);
};

extern template void tRand::Rand_GetIndicesEx<int16_t>(int16_t*, int32_t);
extern template void tRand::Rand_GetIndicesEx<int32_t>(int32_t*, int32_t);
extern template void tRand::Rand_GetIndicesEx<uint32_t>(uint32_t*, int32_t);
