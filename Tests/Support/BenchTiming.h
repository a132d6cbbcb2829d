// Timing helpers the benchmark programs share: a steady clock, seconds since
// a start, a small xorshift generator and the median of repeated runs.
//
//   tClock::time_point t = tClock::now();
//   Work();
//   Times.push_back(Seconds(t));
//   std::printf("%.3f s\n", Median(Times));
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

using tClock = std::chrono::steady_clock;

inline double Seconds(tClock::time_point Start) { return std::chrono::duration<double>(tClock::now() - Start).count(); }

// xorshift64, its middle bits.
inline uint32_t Next(uint64_t& rState) {
  rState ^= rState << 13;
  rState ^= rState >> 7;
  rState ^= rState << 17;
  return static_cast<uint32_t>(rState >> 16);
}

inline double Median(std::vector<double> Times) {
  std::nth_element(Times.begin(), Times.begin() + Times.size() / 2, Times.end());
  return Times[Times.size() / 2];
}
