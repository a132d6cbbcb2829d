// Angle tables: sine (and cosine, a quarter turn further on) and arc tangent.
#include "QFMaths/QFTrig.h"

#include <cmath>

#include "XQMem/XQMem.h"


qftrig_globals gQFTrig = {nullptr, nullptr, nullptr};

namespace {
constexpr int32_t kSinEntries = 5120;   // a turn and a quarter
constexpr int32_t kATanSteps = 2048;    // table index of tan = 1
constexpr double kSnap = 0.0001;        // values closer to 0 are stored as 0

double Snap(double v) { return (v > -kSnap && v < kSnap) ? 0.0 : v; }

// Table index 2,048·Num/Den for 0 <= Num <= Den, kept inside 0..2,048 for
// any input: a NaN (from 0/0 or inf/inf) gives 0.
int32_t ATanIndex(float Num, float Den) {
  const float r = static_cast<float>(kATanSteps) * Num / Den;
  if (!(r >= 0.0f)) return 0;
  if (r >= static_cast<float>(kATanSteps)) return kATanSteps;
  return static_cast<int32_t>(r);
}
}  // namespace

void QFTrig_Initialise() {
  if (gQFTrig.pSinTable == nullptr) {
    // 16-byte aligned.  Start-up cannot go on without the tables, so a failed
    // claim is not handled.
    float* pSin = static_cast<float*>(tXQMem::Claim(kSinEntries * static_cast<int32_t>(sizeof(float)),
                                                    XQMEM_NORMAL | XQMem_Align(16), __LINE__, "QFTrig"));
    for (int32_t i = 0; i < kSinEntries; ++i)
      pSin[i] = static_cast<float>(Snap(std::sin(2.0 * M_PI * i / QFTRIG_TURN)));
    gQFTrig.pSinTable = pSin;
    gQFTrig.pCosTable = pSin + QFTRIG_TURN / 4;
  }
  if (gQFTrig.pATan2Table == nullptr) {
    int32_t* pATan = static_cast<int32_t*>(
        tXQMem::Claim((kATanSteps + 1) * static_cast<int32_t>(sizeof(int32_t)), XQMEM_NORMAL, __LINE__, "QFTrig"));
    for (int32_t k = 0; k <= kATanSteps; ++k)
      pATan[k] = static_cast<int32_t>(Snap(QFTRIG_TURN * std::atan2(double(k), double(kATanSteps)) / (2.0 * M_PI)));
    // An eighth of a turn exactly; the rounding of π in the formula could
    // otherwise truncate it to 511.
    pATan[kATanSteps] = QFTRIG_TURN / 8;
    gQFTrig.pATan2Table = pATan;
  }
}

int32_t QFTrig_ATan2(float Y, float X) {
  if (X == 0.0f) {
    if (Y > 0.0f) return 1024;
    if (Y < 0.0f) return 3072;
    return 0;
  }
  enum { kFirst, kSecond, kThird, kFourth } quadrant = kFirst;
  if (X < 0.0f && Y < 0.0f) {
    quadrant = kThird;
    X = -X;
    Y = -Y;
  } else if (X < 0.0f) {
    quadrant = kSecond;
    X = -X;
  } else if (Y < 0.0f) {
    quadrant = kFourth;
    Y = -Y;
  }
  const int32_t* pTable = gQFTrig.pATan2Table;
  int32_t a = (Y > X) ? 1024 - pTable[ATanIndex(X, Y)] : pTable[ATanIndex(Y, X)];
  switch (quadrant) {
    case kSecond: a = 2048 - a; break;
    case kThird: a = 2048 + a; break;
    case kFourth: a = 4096 - a; break;
    case kFirst: break;
  }
  return a & QFTRIG_MASK;
}
