// The engine's random generator and square root.
#include "QFMaths/QFAlgebra.h"

#include <atomic>
#include <cmath>

namespace {
// Moved by one compare-and-exchange per draw: a package loading on the
// loading thread (particle emitters simulating their bounds) draws while the
// main thread does.  The sequence is the same; which thread gets which draw
// depends on their order.
std::atomic<uint32_t> s_Rand{0};

constexpr uint32_t kRandMul = 1103515245u;
constexpr uint32_t kRandAdd = 0x40584C0Fu;  // 1,079,528,463
constexpr uint32_t kRandMod = 131071u;

uint32_t Step() {
  uint32_t Old = s_Rand.load(std::memory_order_relaxed);
  uint32_t New;
  do {
    New = Old * kRandMul + kRandAdd;  // modulo 2^32
  } while (!s_Rand.compare_exchange_weak(Old, New, std::memory_order_relaxed));
  return New % kRandMod;
}
}  // namespace

void QFAlgebra_SetRand(uint32_t Seed) { s_Rand.store(Seed, std::memory_order_relaxed); }

namespace {
// The C library's classic generator, kept apart from the engine's seed.
uint32_t s_StdRand = 1;
constexpr uint32_t kStdRandAdd = 12345u;
}  // namespace

void QFAlgebra_StdSRand(uint32_t Seed) { s_StdRand = Seed; }

int32_t QFAlgebra_StdRand() {
  s_StdRand = s_StdRand * kRandMul + kStdRandAdd;  // modulo 2^32
  return static_cast<int32_t>((s_StdRand >> 16) & 0x7FFF);
}

uint32_t QFAlgebra_GetRand() { return s_Rand.load(std::memory_order_relaxed); }

namespace {
tQFAlgebraRndHook s_pRndHook = nullptr;
}  // namespace

void QFAlgebra_SetRndHook(tQFAlgebraRndHook pHook) { s_pRndHook = pHook; }

uint32_t QFAlgebra_Rnd(uint32_t ModValue) {
  if (ModValue == 0) return 0;
  uint32_t Draw = 0;
  if (s_pRndHook && s_pRndHook(ModValue, &Draw)) return Draw % ModValue;
  return Step() % ModValue;
}

float QFAlgebra_RndF(float MaxValue) {
  const uint32_t r = Step();
  return static_cast<float>(static_cast<double>(MaxValue) * r / 131071.0);
}

float QFAlgebra_SqrRootF(float V) {
  if (V == 0.0f) return 0.0f;
  // The reciprocal of the reciprocal-square-root estimate.
  return 1.0f / (1.0f / std::sqrt(V));
}
