// Integer angles (4,096 units to the turn) served by tables.
#pragma once

#include <cstdint>

constexpr int32_t QFTRIG_TURN = 4096;
constexpr int32_t QFTRIG_MASK = QFTRIG_TURN - 1;

struct qftrig_globals {
  float* pSinTable;       // 5,120 entries: sin(2π·i/4,096)
  float* pCosTable;       // pSinTable + 1,024, so both take indices 0..4,095
  int32_t* pATan2Table;   // 2,049 entries: atan(k/2,048) in angle units
};
extern qftrig_globals gQFTrig;

// Builds the tables that are not built yet.  Called once at start-up, before
// any angle is looked up.
void QFTrig_Initialise();

// The angle (0..4,095) of the point (X, Y) seen from the origin, 0 along +X
// and 1,024 along +Y.  Any input, NaN and infinities included, gives an angle
// of that range.
int32_t QFTrig_ATan2(float Y, float X);

// Sine and cosine of an angle from the tables (its low 12 bits).
inline float QFTrig_Sin(int32_t Angle) { return gQFTrig.pSinTable[Angle & QFTRIG_MASK]; }
inline float QFTrig_Cos(int32_t Angle) { return gQFTrig.pCosTable[Angle & QFTRIG_MASK]; }
