#include "Jigsaw/JigsawManager.h"

#include "QFDebug/QFDebug.h"

namespace {
constexpr tJigsawSizes s_JigsawSizes[JigsawManager::NUM_SIZES] = {
    {6, 4, 0, 0, 0},
    {7, 5, 0, 14, 1},
    {9, 6, 0, 25, 2},
    {10, 7, 0, 32, 3},
    {12, 8, 0, 20, 4},
};
}  // namespace

const tJigsawSizes* JigsawManager::GetJigsawInfo(int32_t SizeIndex) {
  if (SizeIndex == -1) return nullptr;
  if (SizeIndex < 0 || SizeIndex >= NUM_SIZES) {
    QFFAILF("Invalid jigsaw size %d", SizeIndex);
    return nullptr;
  }
  return &s_JigsawSizes[SizeIndex];
}
