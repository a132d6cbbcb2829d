// What the particle module's sources share: record reads that stop at the
// record's end, saturating conversions and the claim flags.  Names carry the
// module's prefix: the engine's sources are compiled in batches.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "QFAsset/QFAssetFile.h"
#include "QFCull/QFCull.h"
#include "QFMaths/QFVector.h"
#include "XQMem/XQMem.h"

// The owner name of the module's claims.
inline const char* const QFPARTICLE_CLAIM_NAME = "QFParticle";
// Vector arrays and the objects: 16-byte aligned; everything zero-filled.
constexpr int32_t QFPARTICLE_VECTOR_CLAIM = XQMEM_NORMAL | XQMEM_ZERO_FILL | XQMem_Align(16);
constexpr int32_t QFPARTICLE_FLOAT_CLAIM = XQMEM_NORMAL | XQMEM_ZERO_FILL;
constexpr int32_t QFPARTICLE_OBJECT_CLAIM = XQMEM_NORMAL | XQMem_Align(16);

// The integer part (toward zero) of a value, held to the 32-bit range; NaN
// gives 0.  File values go through it, so no conversion is undefined.
inline int32_t QFParticle_ToInt(double Value) {
  if (std::isnan(Value)) return 0;
  if (Value >= 2147483647.0) return INT32_MAX;
  if (Value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(Value);
}

// A colour over life made ready once for many particles: the channels of the
// start, middle and end colours and their differences, as the blend reads
// them.  Interpolate 2 blends start to end, 3 start to middle to end, any
// other value keeps the start colour.  bSpriteSums picks the sprite's
// arithmetic of the three-colour blend (the fraction first) over the point's
// (the product first); each gives the same words as the blend worked out
// whole for every particle.
struct tQFParticleColourRamp {
  template <class tColour>
  void Prepare(const tColour& rStart, const tColour& rMid, const tColour& rEnd, int32_t Interpolate, float MidPoint,
               bool bSpriteSums) {
    // The channels are kept in the order of the word's bytes in memory
    // (alpha first), so that four bytes packed in that order are the word.
    const int32_t s[4] = {rStart.A, rStart.B, rStart.G, rStart.R};
    const int32_t m[4] = {rMid.A, rMid.B, rMid.G, rMid.R};
    const int32_t e[4] = {rEnd.A, rEnd.B, rEnd.G, rEnd.R};
    for (int32_t i = 0; i < 4; ++i) {
      m_Start[i] = s[i];
      m_Mid[i] = m[i];
      m_StartToEnd[i] = static_cast<float>(e[i] - s[i]);
      m_StartToMid[i] = static_cast<float>(m[i] - s[i]);
      m_MidToEnd[i] = static_cast<float>(e[i] - m[i]);
    }
    m_Interpolate = Interpolate;
    m_MidPoint = MidPoint;
    m_bSpriteSums = bSpriteSums;
  }

  // The colour word (0xRRGGBBAA) at t, the fraction of the life lived.
  uint32_t At(float t) const {
    int32_t c[4];
    if (m_Interpolate == 2) return Blend(m_Start, t, m_StartToEnd);
    if (m_Interpolate == 3 && t < m_MidPoint) {
      if (m_bSpriteSums) return Blend(m_Start, t / m_MidPoint, m_StartToMid);
      for (int32_t i = 0; i < 4; ++i)
        c[i] = m_Start[i] + QFParticle_ToInt(static_cast<double>(t * m_StartToMid[i] / m_MidPoint));
    } else if (m_Interpolate == 3) {
      if (m_bSpriteSums) return Blend(m_Mid, (t - m_MidPoint) / (1.0f - m_MidPoint), m_MidToEnd);
      for (int32_t i = 0; i < 4; ++i)
        c[i] = m_Mid[i] + QFParticle_ToInt(static_cast<double>(m_MidToEnd[i] * (t - m_MidPoint) / (1.0f - m_MidPoint)));
    } else {
      for (int32_t i = 0; i < 4; ++i) c[i] = m_Start[i];
    }
    return Word(c);
  }

#if defined(__SSE2__)
  // The colour words of four particles at t (lane by lane), each the same
  // as At's, into pOut.
  [[gnu::always_inline]] void AtFour(__m128 t, uint32_t* pOut) const {
    __m128 q, Lower;
    if (m_Interpolate == 2) {
      q = t;
      Lower = _mm_castsi128_ps(_mm_set1_epi32(-1));
    } else if (m_Interpolate == 3 && m_bSpriteSums) {
      const __m128 Mid = _mm_set1_ps(m_MidPoint);
      Lower = _mm_cmplt_ps(t, Mid);
      // Only the halves some lane is in are divided out (neighbouring
      // particles are nearly always in the same one).
      const int LowerLanes = _mm_movemask_ps(Lower);
      if (LowerLanes == 15) {
        q = _mm_div_ps(t, Mid);
      } else if (LowerLanes == 0) {
        q = _mm_div_ps(_mm_sub_ps(t, Mid), _mm_set1_ps(1.0f - m_MidPoint));
      } else {
        q = _mm_or_ps(_mm_and_ps(Lower, _mm_div_ps(t, Mid)),
                      _mm_andnot_ps(Lower, _mm_div_ps(_mm_sub_ps(t, Mid), _mm_set1_ps(1.0f - m_MidPoint))));
      }
    } else {
      q = Lower = _mm_setzero_ps();
    }
    const int InRange = _mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(q, _mm_set1_ps(-1.0e6f)), _mm_cmple_ps(q, _mm_set1_ps(1.0e6f))));
    alignas(16) float Q[4];
    _mm_store_ps(Q, m_Interpolate == 2 || (m_Interpolate == 3 && m_bSpriteSums) ? q : t);
    if (InRange != 15 || !(m_Interpolate == 2 || (m_Interpolate == 3 && m_bSpriteSums))) {
      // Another blend, or a fraction far out: one particle at a time.
      alignas(16) float T[4];
      _mm_store_ps(T, t);
      for (int32_t n = 0; n < 4; ++n) pOut[n] = At(T[n]);
      return;
    }
    const int LowerBits = _mm_movemask_ps(Lower);
    __m128i Sums[4];
    for (int32_t n = 0; n < 4; ++n) {
      const bool bLower = LowerBits >> n & 1;
      const int32_t* pBase = bLower ? m_Start : m_Mid;
      const float* pDiff = m_Interpolate == 2 ? m_StartToEnd : (bLower ? m_StartToMid : m_MidToEnd);
      Sums[n] = _mm_add_epi32(_mm_cvttps_epi32(_mm_mul_ps(_mm_set1_ps(Q[n]), _mm_load_ps(pDiff))),
                              _mm_load_si128(reinterpret_cast<const __m128i*>(pBase)));
    }
    const __m128i Bytes = _mm_packus_epi16(_mm_packs_epi32(Sums[0], Sums[1]), _mm_packs_epi32(Sums[2], Sums[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut), Bytes);
  }
#endif

 private:
  // Base + the integer part of q × Diff, channel by channel, as a word.
  // Where every product is a number well inside the 32-bit range (the
  // differences are at most 255 either way), the four channels are worked
  // at once: truncation, the sums and the hold to a byte (two saturating
  // packs) are the same as the conversion's, one channel at a time.
  static uint32_t Blend(const int32_t* pBase, float q, const float* pDiff) {
#if defined(__SSE2__)
    if (q >= -1.0e6f && q <= 1.0e6f) {
      const __m128i Sum = _mm_add_epi32(_mm_cvttps_epi32(_mm_mul_ps(_mm_set1_ps(q), _mm_load_ps(pDiff))),
                                        _mm_load_si128(reinterpret_cast<const __m128i*>(pBase)));
      const __m128i Halves = _mm_packs_epi32(Sum, Sum);
      return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(Halves, Halves)));
    }
#endif
    int32_t c[4];
    for (int32_t i = 0; i < 4; ++i) c[i] = pBase[i] + QFParticle_ToInt(static_cast<double>(q * pDiff[i]));
    return Word(c);
  }
  // The word of channels held in the word's memory order (alpha first).
  static uint32_t Word(const int32_t c[4]) {
    return Channel(c[3]) << 24 | Channel(c[2]) << 16 | Channel(c[1]) << 8 | Channel(c[0]);
  }
  // A channel held to a byte.
  static uint32_t Channel(int32_t Value) { return static_cast<uint32_t>(Value < 0 ? 0 : (Value > 255 ? 255 : Value)); }

  alignas(16) int32_t m_Start[4];
  alignas(16) int32_t m_Mid[4];
  alignas(16) float m_StartToEnd[4];
  alignas(16) float m_StartToMid[4];
  alignas(16) float m_MidToEnd[4];
  int32_t m_Interpolate;
  float m_MidPoint;
  bool m_bSpriteSums;
};

// Bytes left in the loader's window.
inline int64_t QFParticle_BytesLeft(const tQFAssetFile& rFile) {
  const int32_t Limit = rFile.GetReadLimit() < rFile.GetSize() ? rFile.GetReadLimit() : rFile.GetSize();
  return static_cast<int64_t>(Limit) - rFile.GetCurrentPtr();
}

// Three floats; W 0.
inline bool QFParticle_ReadVector(tQFAssetFile& rFile, qfvector* pVector) {
  float v[3];
  if (!rFile.Get32s(v, 3)) return false;
  pVector->Set(v[0], v[1], v[2], 0.0f);
  return true;
}

// A record's string: zero-terminated, padded to a multiple of 4 bytes, at
// most 255 characters, inside the window.  pName holds 257 bytes; false
// when the read fails or the string is longer.
constexpr int32_t QFPARTICLE_NAME_BUFFER = 257;
inline bool QFParticle_ReadString(tQFAssetFile& rFile, char* pName) {
  if (!rFile.GetStringRounded(pName, QFPARTICLE_NAME_BUFFER)) return false;
  return std::strlen(pName) <= 255;
}

// A box's middle and its largest extent (maximum − minimum over the three
// axes): what the preview's and the editor's cameras frame.
inline void QFParticle_BoxCentreAndSize(const tQFCullBox& rBox, qfvector* pCentre, float* pSize) {
  *pCentre = (rBox.m_Min + rBox.m_Max) * 0.5f;
  const qfvector Extent = rBox.m_Max - rBox.m_Min;
  *pSize = std::fmax(Extent.X, std::fmax(Extent.Y, Extent.Z));
}
