// A state machine's table of steps, one entry per state, checked at compile
// time to list the states in their own order (so that the state indexes it):
//
//   static constexpr tStepEntry s_Steps[] = {{STATE_A, &tX::StepA}, {STATE_B, &tX::StepB}};
//   static_assert(StepTable_InStateOrder(s_Steps), "the steps are listed in the order of the states");
#pragma once

#include <cstddef>

// True when entry i of the table is the step of state i, for every i.
template <typename tEntry, size_t N>
constexpr bool StepTable_InStateOrder(const tEntry (&Table)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (static_cast<size_t>(Table[i].m_State) != i) return false;
  return true;
}
