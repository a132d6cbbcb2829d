// The jigsaw sizes: how a jigsaw of each size is cut and how many of its
// pieces are withheld until episodes unlock them.
//
//   const tJigsawSizes* pSize = JigsawManager::GetJigsawInfo(1);   // 7 x 5, 14 missing
#pragma once

#include <cstdint>

class JigsawLogic;

struct tJigsawSizes {
  int32_t m_Width;         // pieces across
  int32_t m_Height;        // pieces down
  int32_t m_Total;         // unused: 0 in every size
  int32_t m_TotalMissing;  // pieces withheld from a jigsaw (square-piece puzzles withhold none)
  int32_t m_Level;
};

class JigsawManager {
 public:
  static constexpr int32_t NUM_SIZES = 5;

  // The size record of a size index 0 to 4; null for -1 (no size), and null
  // with an assertion for any other index.
  static const tJigsawSizes* GetJigsawInfo(int32_t SizeIndex);
  // The jigsaw of a puzzle (its progression index) in a series (index), of
  // the square-piece kind or not; null when there is none.
  static JigsawLogic* GetJigsaw(int32_t Index, int32_t Series, bool bIsSquare);
  // The missing pieces still locked in a series' (index) jigsaws.
  static int32_t NumJigsawsPiecesLeftForSeries(int32_t Series);
  // A puzzle's jigsaw (its progression index) in a series (index), of the
  // square-piece kind or not, still has locked pieces.
  static bool IsLocked(int32_t Series, int32_t Index, bool bIsSquare);
};
