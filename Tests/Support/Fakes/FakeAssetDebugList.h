// A recording fake of the development tools' list: it keeps the rows it is
// given and, when run, chooses the row a test named.  Links in place of the
// placeholder of QFAsset (QFAssetDebugListPlaceholder.cpp).
//
//   FakeDebugList_Choose(1);                 // Run selects the second row once
//   pSnd->Debug(nullptr);
//   EXPECT_EQ(FakeDebugList_Rows(), (std::vector<std::string>{"A", "B"}));
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The rows of the last list, in their order after sorting.
const std::vector<std::string>& FakeDebugList_Rows();
// The sorts asked for: first key, second key, reversed.
struct FakeDebugListSort {
  int32_t m_First, m_Second;
  bool m_bReverse;
};
const std::vector<FakeDebugListSort>& FakeDebugList_Sorts();
// Run selects this row (−1: none) and answers what its select function does.
void FakeDebugList_Choose(int32_t Row);
void FakeDebugList_Reset();
