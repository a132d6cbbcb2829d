// A small generator of a fuzz target's actions, seeded by its input
// (xorshift; a zero state is never used).
//
//   FuzzDraws Draws{Seed ? Seed : 1};
//   const uint32_t Press = Draws.Next(6);   // 0 to 5
#pragma once

#include <cstdint>

struct FuzzDraws {
  uint32_t m_State;
  // A number below Range; 0 for a Range of 0.
  uint32_t Next(uint32_t Range) {
    m_State ^= m_State << 13;
    m_State ^= m_State >> 17;
    m_State ^= m_State << 5;
    return Range ? m_State % Range : 0;
  }
};
