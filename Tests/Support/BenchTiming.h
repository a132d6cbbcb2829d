// Timing helpers the benchmark programs share: a steady clock, seconds since
// a start, a small xorshift generator, the median of repeated runs and two
// ways of doing one job timed in turn.
//
//   tClock::time_point t = tClock::now();
//   Work();
//   Times.push_back(Seconds(t));
//   std::printf("%.3f s\n", Median(Times));
//   const auto [Engine, Layer] = MediansInTurn(30, [&] { return EngineFrame(); }, [&] { return LayerFrame(); });
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>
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

// RunA and RunB (each answering the seconds it took) once each to warm the
// caches, then Runs times each in turn, so that a busy machine slows both
// alike; the medians of the two.
template <typename tRunA, typename tRunB>
std::pair<double, double> MediansInTurn(int32_t Runs, tRunA&& RunA, tRunB&& RunB) {
  RunA();
  RunB();
  std::vector<double> TimesA, TimesB;
  for (int32_t Run = 0; Run < Runs; ++Run) {
    TimesA.push_back(RunA());
    TimesB.push_back(RunB());
  }
  return {Median(TimesA), Median(TimesB)};
}
