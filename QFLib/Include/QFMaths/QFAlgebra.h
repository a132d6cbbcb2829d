// Small numeric helpers, the engine's square root and its seeded random
// generator (a linear congruential generator whose exact sequence the game's
// shuffles depend on).
#pragma once

#include <cstdint>

// Random numbers.  Every caller shares one seed.
void QFAlgebra_SetRand(uint32_t Seed);
uint32_t QFAlgebra_GetRand();
// A number below ModValue; 0 when ModValue is 0, the seed then not moving.
uint32_t QFAlgebra_Rnd(uint32_t ModValue);
// A number in [0, MaxValue).
float QFAlgebra_RndF(float MaxValue);
// Test hook: while set, QFAlgebra_Rnd asks it first; when it answers true
// with a draw, that draw (modulo ModValue) is the result and the seed does
// not move.  Null removes it.  QFAlgebra_RndF never asks.
typedef bool (*tQFAlgebraRndHook)(uint32_t ModValue, uint32_t* pDraw);
void QFAlgebra_SetRndHook(tQFAlgebraRndHook pHook);

// The standard C generator's sequence, with a state of its own (the soak
// test's input and the jigsaw's cuts depend on it exactly): the state moves
// as state × 1103515245 + 12345 and a draw is (state >> 16) & 0x7FFF, 0 to
// Seeding sets the state; it starts at 1.
void QFAlgebra_StdSRand(uint32_t Seed);
int32_t QFAlgebra_StdRand();

// Square root of a float; 0 gives 0.
float QFAlgebra_SqrRootF(float V);

inline int32_t QFAlgebra_Min(int32_t A, int32_t B) { return A < B ? A : B; }
inline uint32_t QFAlgebra_Min(uint32_t A, uint32_t B) { return A < B ? A : B; }
inline float QFAlgebra_Min(float A, float B) { return A < B ? A : B; }
inline int32_t QFAlgebra_Max(int32_t A, int32_t B) { return A > B ? A : B; }
inline uint32_t QFAlgebra_Max(uint32_t A, uint32_t B) { return A > B ? A : B; }
inline float QFAlgebra_Max(float A, float B) { return A > B ? A : B; }
// A clamped to [B, C]: Min(Max(A, B), C).
inline int32_t QFAlgebra_MinMax(int32_t A, int32_t B, int32_t C) { return QFAlgebra_Min(QFAlgebra_Max(A, B), C); }
inline uint32_t QFAlgebra_MinMax(uint32_t A, uint32_t B, uint32_t C) {
  return QFAlgebra_Min(QFAlgebra_Max(A, B), C);
}
inline float QFAlgebra_MinMax(float A, float B, float C) { return QFAlgebra_Min(QFAlgebra_Max(A, B), C); }
// The absolute value; the most negative integer stays as it is (its negation
// does not fit).
inline int32_t QFAlgebra_Abs(int32_t A) { return A < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(A)) : A; }
inline uint32_t QFAlgebra_Abs(uint32_t A) { return A; }
inline float QFAlgebra_Abs(float A) { return A < 0.0f ? -A : A; }
inline float QFAlgebra_AbsF(float A) { return A < 0.0f ? -A : A; }
// The square; integer squares wrap modulo 2^32.
inline int32_t QFAlgebra_Sqr(int32_t A) {
  return static_cast<int32_t>(static_cast<uint32_t>(A) * static_cast<uint32_t>(A));
}
inline uint32_t QFAlgebra_Sqr(uint32_t A) { return A * A; }
inline float QFAlgebra_Sqr(float A) { return A * A; }
// True when -0.001 < A < 0.001.
inline bool QFAlgebra_IsZero(float A) { return A > -0.001f && A < 0.001f; }

// The console's paired single: two floats worked on together.
struct qfpairedsingle {
  float ps0, ps1;
};
inline qfpairedsingle init_ps(float ps0, float ps1) { return qfpairedsingle{ps0, ps1}; }
