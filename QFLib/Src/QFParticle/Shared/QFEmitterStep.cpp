// The emitter's simulation: creating particles and their emission points,
// the wobble, the forces, the step with its plane hits, the bounds found by
// simulating ahead, and the world-process calls that cull and step.
#include <cfloat>
#include <cmath>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "QFBinSort/QFBinSort.h"
#include "QFCull/QFCull.h"
#include "QFDebug/QFDebug.h"
#include "QFMaths/QFTrig.h"
#include "QFParticle/QFEmitter.h"
#include "QFParticle/Shared/QFParticleInternal.h"

namespace {
constexpr float STEP_PI = 3.14159265358979f;
// Particles a block of the step holds.
constexpr int32_t STEP_BLOCK = 64;

// A point through the emitter's matrix (bWorld) or as it is: the
// arithmetic of QFVector_TransformCoord, in line (the step does it twice a
// particle).
inline qfvector StepPoint(const qfvector& rPoint, const msmatrix& rMatrix, bool bWorld) {
  if (!bWorld) return rPoint;
  const float x = rPoint.X, y = rPoint.Y, z = rPoint.Z;
  const float(&m)[4][4] = rMatrix.m44;
  return qfvector(x * m[0][0] + y * m[0][1] + z * m[0][2] + m[0][3], x * m[1][0] + y * m[1][1] + z * m[1][2] + m[1][3],
                  x * m[2][0] + y * m[2][1] + z * m[2][2] + m[2][3], 0.0f);
}
}  // namespace

// ---------------------------------------------------------------------------
// Creating particles
// ---------------------------------------------------------------------------
void tQFEmitter::CreateParticle(int32_t Particle) {
  const msmatrix* pFrame = &m_Axis;
  if (m_pCurrentPosition) {
    const msmatrix* pPolygonAxis = m_EmitType != EMIT_AT_LOCATION ? GetEmitPoint(m_pCurrentPosition) : nullptr;
    if (pPolygonAxis) {
      pFrame = pPolygonAxis;
    } else {
      // Emit type 0, or a polygon list with no polygons: at the location.
      m_pCurrentPosition->Set(m_Axis.m44[0][3], m_Axis.m44[1][3], m_Axis.m44[2][3], 0.0f);
    }
  }
  // Angles wrap as the console's do: only their low 12 bits are used.
  const uint32_t AxisVariation = static_cast<uint32_t>(m_OffAxisVariation);
  const uint32_t PlaneVariation = static_cast<uint32_t>(m_OffPlaneVariation);
  const uint32_t a = static_cast<uint32_t>(m_OffAxis) - AxisVariation + Rand(2u * AxisVariation);
  const uint32_t p = static_cast<uint32_t>(m_OffPlane) - PlaneVariation + Rand(2u * PlaneVariation);
  msmatrix R;
  QFMatrix_CreateIR(&R, static_cast<int32_t>(a & QFTRIG_MASK), 0, static_cast<int32_t>(p & QFTRIG_MASK));
  // The direction: the Z column of frame × R.
  const msmatrix& F = *pFrame;
  qfvector Direction;
  Direction.X = F.m44[0][0] * R.m44[0][2] + F.m44[0][1] * R.m44[1][2] + F.m44[0][2] * R.m44[2][2];
  Direction.Y = F.m44[1][0] * R.m44[0][2] + F.m44[1][1] * R.m44[1][2] + F.m44[1][2] * R.m44[2][2];
  Direction.Z = F.m44[2][0] * R.m44[0][2] + F.m44[2][1] * R.m44[1][2] + F.m44[2][2] * R.m44[2][2];
  Direction.pad = 0.0f;
  if (m_pCurrentVelocity) *m_pCurrentVelocity = Direction * ((1.0f - RandF(m_EmitVariation)) * m_EmitSpeedFC);
  if (m_pCurrentAge) {
    // A reborn particle keeps its overshoot; a new one starts at 0.
    const float Age = *m_pCurrentAge - m_Lifespan;
    *m_pCurrentAge = Age < 0.0f ? 0.0f : Age;
  }
  if (m_pBubbleMotion) InitialiseBubbleMotion(Particle, pFrame);
}

const msmatrix* tQFEmitter::GetEmitPoint(qfvector* pOut) {
  const tQFPolygon::tPolygon* pPolygon = m_pEmitPolygon ? m_pEmitPolygon->GetRandomPolygon() : nullptr;
  if (!pPolygon) return nullptr;
  const qfvector& P = pPolygon->GetPosition();
  const qfvector& E1 = pPolygon->GetEdge1();
  const qfvector& E2 = pPolygon->GetEdge2();
  const int32_t Edges = pPolygon->GetNumEdges();
  switch (m_EmitType) {
    case EMIT_AT_CORNER:
      *pOut = P;
      break;
    case EMIT_ON_EDGE: {
      const uint32_t Edge = Rand(static_cast<uint32_t>(Edges));
      const float t = RandF(1.0f);
      switch (Edge) {
        case 0:
          *pOut = P + E1 * t;
          break;
        case 1:
          *pOut = P + E2 * t;
          break;
        case 2:
          *pOut = Edges == 3 ? P + E2 + (E1 - E2) * t : P + E1 + E2 * t;
          break;
        case 3:
          *pOut = P + E2 + E1 * t;
          break;
        default:
          QFFAIL("Crazy edge number");
          break;
      }
      break;
    }
    case EMIT_INSIDE: {
      float u = RandF(1.0f);
      float v = RandF(1.0f);
      if (Edges == 3 && u + v > 1.0f) {
        u = 1.0f - u;
        v = 1.0f - v;
      }
      *pOut = P + E1 * u + E2 * v;
      break;
    }
    default:
      QFFAIL("Crazy emit type");
      break;
  }
  return &pPolygon->GetAxisMatrix();
}

// ---------------------------------------------------------------------------
// Wobble
// ---------------------------------------------------------------------------
void tQFEmitter::InitialiseBubbleMotion(int32_t Particle, const msmatrix* pFrame) {
  if (Particle < 0 || Particle >= m_NumParticles || !m_pBubbleMotion) {
    QFFAILF("Invalid Particle (%d)", Particle);
    return;
  }
  tBubbleMotion& b = m_pBubbleMotion[Particle];
  const float A = m_BubbleAmplitude, Av = m_BubbleAmplitudeVariation;
  const float P = m_BubblePeriod, Pv = m_BubblePeriodVariation;
  const float Ph = static_cast<float>(m_BubblePhase), Phv = m_BubblePhaseVariation;
  b.Amplitude = A + RandF(A * Av) - 0.5f * Av;
  b.Period = P + RandF(P * Pv) - 0.5f * Pv;
  b.Phase = QFParticle_ToInt(static_cast<double>(Ph + RandF(Ph * Phv) - 0.5f * Phv));
  if (!(b.Amplitude >= 0.0f)) b.Amplitude = 0.0f;
  if (!(b.Period >= 0.0f)) b.Period = 0.0f;
  if (b.Phase < 0) b.Phase = 0;
  if (b.Phase > QFTRIG_MASK) b.Phase = QFTRIG_MASK;
  b.Motion = qfvector(0.0f, 0.0f, 0.0f, 0.0f);
  const int32_t Angle = static_cast<int32_t>(Rand(QFTRIG_TURN));
  const qfvector Flat(QFTrig_Cos(Angle), QFTrig_Sin(Angle), 0.0f);
  QFVector_TransformNorm(&b.Direction, &Flat, pFrame);
  b.Direction.pad = 0.0f;
}

void tQFEmitter::ApplyBubbleMotion(qfvector* pPosition, tBubbleMotion* pBubble, float Age) {
  *pPosition -= pBubble->Motion;
  const float Phase = static_cast<float>(pBubble->Phase) / 4096.0f;
  // A period of 0 keeps the wobble where its phase puts it.
  float c = pBubble->Period > 0.0f ? Age / pBubble->Period + Phase : Phase;
  c = c - std::trunc(c);
  const int32_t Angle = QFParticle_ToInt(static_cast<double>(4096.0f * c));
  pBubble->Motion = pBubble->Direction * (QFTrig_Sin(Angle) * pBubble->Amplitude);
  *pPosition += pBubble->Motion;
}

// ---------------------------------------------------------------------------
// Forces
// ---------------------------------------------------------------------------
void tQFEmitter::GatherForces(tStepForces& rForces, qfvector* pDirections) {
  rForces.m_Uniform = qfvector(0.0f, 0.0f, 0.0f, 0.0f);
  rForces.m_NumNonUniform = 0;
  m_NonUniformForces = 0;
  for (int32_t i = 0; i < m_NumForces; ++i) {
    tQFForce* pForce = m_pForce[i];
    qfvector Current = pDirections ? pDirections[i] : pForce->GetCurrentDirection();
    const float Strength = pForce->GetStrength();
    const bool bNonUniform = pForce->GetDecay() > 0.0f || pForce->GetForceType() == tQFForce::FORCE_SPHERICAL;
    if (bNonUniform)
      m_pNUForce[m_NonUniformForces++] = pForce;
    else
      rForces.m_Uniform += Current * (Strength / 900.0f);
    const float Turbulence = pForce->GetTurbulence();
    if (Turbulence > 0.0f && Strength != 0.0f) {
      const float T = Turbulence / std::fabs(Strength / 900.0f);
      const float r = 0.25f * T * pForce->GetTurbulenceSpeed();
      const qfvector Before = Current;
      Current.X += RandF(2.0f * r) - r;
      Current.Y += RandF(2.0f * r) - r;
      Current.Z += RandF(2.0f * r) - r;
      const float a = 3.0f * T;
      const float l = 0.4f * T;
      if (Current.Dot(pForce->GetDirection()) < 1.0f - a) {
        Current = Before;
      } else if (std::fabs(Current.LengthSquared() - 1.0f) > l * l) {
        QFVector_Normalise(&Current);
        Current *= 1.0f + l;
      }
      if (pDirections)
        pDirections[i] = Current;
      else
        pForce->SetCurrentDirection(Current);
    }
    if (bNonUniform) {
      rForces.m_pNonUniform[rForces.m_NumNonUniform] = pForce;
      rForces.m_Direction[rForces.m_NumNonUniform] = Current;
      ++rForces.m_NumNonUniform;
    }
  }
}

void tQFEmitter::GetForce(qfvector* pOut) {
  tStepForces Forces;
  GatherForces(Forces, nullptr);
  *pOut = Forces.m_Uniform;
}

namespace {
// A non-uniform force as the step reads it, copied out of the force once a
// step: the particles' stores cannot then be taken to change it, and the
// compiler keeps it in registers.
struct tStepForce {
  qfvector m_Location;
  qfvector m_Direction;
  float m_Strength;  // the force's strength / 30
  float m_Decay;
  bool m_bSpherical;
};

// A plane as the step reads it; the normal is also taken through the
// emitter's matrix once a step, for the step's collisions in world space.
struct tStepPlane {
  const tQFPlane* m_pPlane;
  qfvector m_Push;  // the normal that a hit pushes the particle along
  float m_Elasticity;
  float m_Friction;
};

// The non-uniform forces on one particle.
// f is (30 / frame rate)².
inline void StepNonUniform(float f, int32_t Count, const tStepForce* pForces, const qfvector& rPosition,
                           qfvector& rVelocity) {
  for (int32_t i = 0; i < Count; ++i) {
    const tStepForce& rForce = pForces[i];
    qfvector v = rForce.m_Location - rPosition;
    const float L = v.Length();
    const float Fall = 1.0f + L * rForce.m_Decay;
    const float s = rForce.m_Strength / (Fall * Fall);
    if (rForce.m_bSpherical) {
      // At the centre itself a spherical force has no direction.
      if (!(L > 0.0f)) continue;
      v = v * (s / L);
    } else {
      v = rForce.m_Direction * s;
    }
    rVelocity += v * f;
  }
}

// Copies the non-uniform forces for the step; the count copied.
int32_t CopyStepForces(int32_t Count, tQFForce* const* ppForces, const qfvector* pDirections, tStepForce* pOut) {
  for (int32_t i = 0; i < Count; ++i) {
    const tQFForce* pForce = ppForces[i];
    pOut[i].m_Location = pForce->GetLocation();
    pOut[i].m_Direction = pDirections[i];
    pOut[i].m_Strength = pForce->GetStrength() / 30.0f;
    pOut[i].m_Decay = pForce->GetDecay();
    pOut[i].m_bSpherical = pForce->GetForceType() == tQFForce::FORCE_SPHERICAL;
  }
  return Count;
}

// A plane that a particle's move from Old to New crosses, inside the
// plane's edges: its distances of both points, or false.
inline bool StepCrossing(const tQFPlane& rPlane, const qfvector& rOld, const qfvector& rNew, float& rD0, float& rD1) {
  const float d0 = rPlane.GetDistance(rOld);
  const float d1 = rPlane.GetDistance(rNew);
  if (!((d0 >= 0.0f && d1 <= 0.0f) || (d0 <= 0.0f && d1 >= 0.0f))) return false;
  for (int32_t e = 0; e < rPlane.GetNumEdges(); ++e)
    if (!(rPlane.GetEdgeDistance(e, rNew) >= 0.0f)) return false;
  rD0 = d0;
  rD1 = d1;
  return true;
}

// A hit: the particle put back on the side it came from, one unit off the
// plane.
inline void StepPushBack(const tStepPlane& rPlane, float d0, float d1, qfvector& rPosition) {
  const qfvector& n = rPlane.m_Push;
  rPosition += n * (-d1);
  if (d0 >= 0.0f)
    rPosition += n;
  else
    rPosition -= n;
}

// A hit that does not kill: the velocity bounced off the plane, its part
// along the normal turned by the elasticity, the rest slowed by friction.
inline void StepBounce(const tStepPlane& rPlane, qfvector& rVelocity) {
  const qfvector& n = rPlane.m_Push;
  const qfvector vn = n * rVelocity.Dot(n);
  const qfvector vp = rVelocity - vn;
  rVelocity = vn * (-rPlane.m_Elasticity) + vp * (1.0f - rPlane.m_Friction);
}

#if defined(__SSE2__)
// Four particles' vectors as rows of X, Y, Z and the pads, and back.
struct tStepFour {
  __m128 x, y, z, w;
  explicit tStepFour(const qfvector* p)
      : x(_mm_loadu_ps(&p[0].X)), y(_mm_loadu_ps(&p[1].X)), z(_mm_loadu_ps(&p[2].X)), w(_mm_loadu_ps(&p[3].X)) {
    _MM_TRANSPOSE4_PS(x, y, z, w);
  }
  tStepFour(__m128 X, __m128 Y, __m128 Z, __m128 W) : x(X), y(Y), z(Z), w(W) {}
  void Store(qfvector* p) const {
    __m128 a = x, b = y, c = z, d = w;
    _MM_TRANSPOSE4_PS(a, b, c, d);
    _mm_storeu_ps(&p[0].X, a);
    _mm_storeu_ps(&p[1].X, b);
    _mm_storeu_ps(&p[2].X, c);
    _mm_storeu_ps(&p[3].X, d);
  }
};

// Mask ? a : b, lane by lane.
inline __m128 StepSelect(__m128 Mask, __m128 a, __m128 b) {
  return _mm_or_ps(_mm_and_ps(Mask, a), _mm_andnot_ps(Mask, b));
}

// StepNonUniform for four particles, lane by lane the same operations in
// the same order.
inline void StepNonUniformFour(float f, int32_t Count, const tStepForce* pForces, const tStepFour& rPosition,
                               tStepFour& rVelocity) {
  const __m128 F = _mm_set1_ps(f), One = _mm_set1_ps(1.0f), Zero = _mm_setzero_ps();
  for (int32_t i = 0; i < Count; ++i) {
    const tStepForce& rForce = pForces[i];
    const __m128 vx = _mm_sub_ps(_mm_set1_ps(rForce.m_Location.X), rPosition.x);
    const __m128 vy = _mm_sub_ps(_mm_set1_ps(rForce.m_Location.Y), rPosition.y);
    const __m128 vz = _mm_sub_ps(_mm_set1_ps(rForce.m_Location.Z), rPosition.z);
    const __m128 L =
        _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(vx, vx), _mm_mul_ps(vy, vy)), _mm_mul_ps(vz, vz)));
    const __m128 Fall = _mm_add_ps(One, _mm_mul_ps(L, _mm_set1_ps(rForce.m_Decay)));
    const __m128 s = _mm_div_ps(_mm_set1_ps(rForce.m_Strength), _mm_mul_ps(Fall, Fall));
    if (rForce.m_bSpherical) {
      const __m128 Pulled = _mm_cmpgt_ps(L, Zero);
      const __m128 t = _mm_div_ps(s, L);
      rVelocity.x = StepSelect(Pulled, _mm_add_ps(rVelocity.x, _mm_mul_ps(_mm_mul_ps(vx, t), F)), rVelocity.x);
      rVelocity.y = StepSelect(Pulled, _mm_add_ps(rVelocity.y, _mm_mul_ps(_mm_mul_ps(vy, t), F)), rVelocity.y);
      rVelocity.z = StepSelect(Pulled, _mm_add_ps(rVelocity.z, _mm_mul_ps(_mm_mul_ps(vz, t), F)), rVelocity.z);
    } else {
      rVelocity.x = _mm_add_ps(rVelocity.x, _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(rForce.m_Direction.X), s), F));
      rVelocity.y = _mm_add_ps(rVelocity.y, _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(rForce.m_Direction.Y), s), F));
      rVelocity.z = _mm_add_ps(rVelocity.z, _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(rForce.m_Direction.Z), s), F));
    }
  }
}

// StepPoint for four particles (the pads are not read).
inline void StepPointFour(const tStepFour& rPoint, const msmatrix& rMatrix, __m128& rX, __m128& rY, __m128& rZ) {
  const float(&m)[4][4] = rMatrix.m44;
  const auto Row = [&](int r) {
    return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(rPoint.x, _mm_set1_ps(m[r][0])),
                                            _mm_mul_ps(rPoint.y, _mm_set1_ps(m[r][1]))),
                                 _mm_mul_ps(rPoint.z, _mm_set1_ps(m[r][2]))),
                      _mm_set1_ps(m[r][3]));
  };
  rX = Row(0);
  rY = Row(1);
  rZ = Row(2);
}

// The lanes (bit n: particle n) whose move from Old to New crosses the
// plane's infinite extent; the edges are left to the particle's own test.
inline int StepCrossesFour(const tQFPlane& rPlane, __m128 ox, __m128 oy, __m128 oz, __m128 nx, __m128 ny, __m128 nz) {
  const qfvector& n = rPlane.GetNormal();
  const __m128 Nx = _mm_set1_ps(n.X), Ny = _mm_set1_ps(n.Y), Nz = _mm_set1_ps(n.Z);
  const __m128 Distance = _mm_set1_ps(rPlane.GetPlaneDistance()), Zero = _mm_setzero_ps();
  const __m128 d0 = _mm_sub_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(Nx, ox), _mm_mul_ps(Ny, oy)), _mm_mul_ps(Nz, oz)), Distance);
  const __m128 d1 = _mm_sub_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(Nx, nx), _mm_mul_ps(Ny, ny)), _mm_mul_ps(Nz, nz)), Distance);
  const __m128 Down = _mm_and_ps(_mm_cmpge_ps(d0, Zero), _mm_cmple_ps(d1, Zero));
  const __m128 Up = _mm_and_ps(_mm_cmple_ps(d0, Zero), _mm_cmpge_ps(d1, Zero));
  return _mm_movemask_ps(_mm_or_ps(Down, Up));
}

// What the four-at-a-time pass of a block reads.
struct tStepFours {
  qfvector* m_pPositions;
  qfvector* m_pVelocities;
  qfvector m_Uniform;  // the uniform forces' pull on each velocity
  float m_f;           // (30 / frame rate)²
  float m_Drag;
  const msmatrix* m_pMatrix;
  bool m_bWorld;
  const tStepForce* m_pForces;
  int32_t m_NumForces;
  const tStepPlane* m_pPlanes;
  int32_t m_NumPlanes;
};

// The forces, the moves and the planes' crossings of a block's particles
// First to Last (those of pStep), four at a time, lane by lane the same
// arithmetic as one particle's; answers the first particle left to the
// caller (fewer than four remain).  A four with a particle that does not
// step goes one by one through rStepOne.  It goes in three passes, each
// particle in the same order as in one: the forces of every four, whose
// divisions then overlap, as no branch waits on them; the moves, the drag
// and the crossings of the planes' extents; then the few particles that
// cross (or, with bWobble, every particle) finished one by one, the wobble
// (rWobble) first.  No particle touches another.
template <class tStepOne, class tWobble>
int32_t StepFours(const tStepFours& r, int32_t First, int32_t Last, const bool* pStep, const tStepOne& rStepOne,
                  const tWobble& rWobble, bool bWobble) {
  constexpr int32_t GROUPS = STEP_BLOCK / 4;
  const int32_t Groups = (Last - First) / 4;
  const bool bPlanes = r.m_NumPlanes > 0;
  bool bWhole[GROUPS];
  alignas(16) float Moved[GROUPS][8][4];  // positions and velocities after the forces, as rows
  for (int32_t g = 0; g < Groups; ++g) {
    const bool* p = pStep + 4 * g;
    bWhole[g] = p[0] && p[1] && p[2] && p[3];
    if (!bWhole[g]) continue;
    const int32_t i = First + 4 * g;
    const tStepFour Position(r.m_pPositions + i);
    tStepFour Velocity(r.m_pVelocities + i);
    Velocity.x = _mm_add_ps(Velocity.x, _mm_set1_ps(r.m_Uniform.X));
    Velocity.y = _mm_add_ps(Velocity.y, _mm_set1_ps(r.m_Uniform.Y));
    Velocity.z = _mm_add_ps(Velocity.z, _mm_set1_ps(r.m_Uniform.Z));
    if (r.m_NumForces > 0) StepNonUniformFour(r.m_f, r.m_NumForces, r.m_pForces, Position, Velocity);
    float(&rMoved)[8][4] = Moved[g];
    _mm_store_ps(rMoved[0], Position.x);
    _mm_store_ps(rMoved[1], Position.y);
    _mm_store_ps(rMoved[2], Position.z);
    _mm_store_ps(rMoved[3], Position.w);
    _mm_store_ps(rMoved[4], Velocity.x);
    _mm_store_ps(rMoved[5], Velocity.y);
    _mm_store_ps(rMoved[6], Velocity.z);
    _mm_store_ps(rMoved[7], Velocity.w);
  }
  // Bits 0-3: the lanes to finish; bits 4-7: the lanes that cross.
  int Finish[GROUPS];
  alignas(16) float Ends[GROUPS][6][4];
  const __m128 Drag = _mm_set1_ps(r.m_Drag);
  for (int32_t g = 0; g < Groups; ++g) {
    const int32_t i = First + 4 * g;
    Finish[g] = 0;
    if (!bWhole[g]) {
      for (int32_t n = 0; n < 4; ++n)
        if (pStep[4 * g + n]) rStepOne(i + n);
      continue;
    }
    const float(&rMoved)[8][4] = Moved[g];
    tStepFour Position(_mm_load_ps(rMoved[0]), _mm_load_ps(rMoved[1]), _mm_load_ps(rMoved[2]), _mm_load_ps(rMoved[3]));
    tStepFour Velocity(_mm_load_ps(rMoved[4]), _mm_load_ps(rMoved[5]), _mm_load_ps(rMoved[6]), _mm_load_ps(rMoved[7]));
    __m128 ox = Position.x, oy = Position.y, oz = Position.z;
    if (bPlanes && r.m_bWorld) StepPointFour(Position, *r.m_pMatrix, ox, oy, oz);
    Position.x = _mm_add_ps(Position.x, Velocity.x);
    Position.y = _mm_add_ps(Position.y, Velocity.y);
    Position.z = _mm_add_ps(Position.z, Velocity.z);
    __m128 nx = Position.x, ny = Position.y, nz = Position.z;
    if (bPlanes && r.m_bWorld) StepPointFour(Position, *r.m_pMatrix, nx, ny, nz);
    Velocity.x = _mm_mul_ps(Velocity.x, Drag);
    Velocity.y = _mm_mul_ps(Velocity.y, Drag);
    Velocity.z = _mm_mul_ps(Velocity.z, Drag);
    Position.Store(r.m_pPositions + i);
    Velocity.Store(r.m_pVelocities + i);
    int Crossing = 0;
    for (int32_t p = 0; p < r.m_NumPlanes; ++p)
      Crossing |= StepCrossesFour(*r.m_pPlanes[p].m_pPlane, ox, oy, oz, nx, ny, nz);
    Finish[g] = (bWobble ? 15 : Crossing) | Crossing << 4;
    float(&rEnds)[6][4] = Ends[g];
    _mm_store_ps(rEnds[0], ox);
    _mm_store_ps(rEnds[1], oy);
    _mm_store_ps(rEnds[2], oz);
    _mm_store_ps(rEnds[3], nx);
    _mm_store_ps(rEnds[4], ny);
    _mm_store_ps(rEnds[5], nz);
  }
  for (int32_t g = 0; g < Groups; ++g) {
    if (!Finish[g]) continue;
    const float(&rEnds)[6][4] = Ends[g];
    for (int32_t n = 0; n < 4; ++n) {
      if (!(Finish[g] >> n & 1)) continue;
      const int32_t i = First + 4 * g + n;
      rWobble(i);
      if (!(Finish[g] >> (4 + n) & 1)) continue;
      const qfvector OldPoint(rEnds[0][n], rEnds[1][n], rEnds[2][n], 0.0f);
      const qfvector NewPoint(rEnds[3][n], rEnds[4][n], rEnds[5][n], 0.0f);
      for (int32_t p = 0; p < r.m_NumPlanes; ++p) {
        float d0, d1;
        if (!StepCrossing(*r.m_pPlanes[p].m_pPlane, OldPoint, NewPoint, d0, d1)) continue;
        StepPushBack(r.m_pPlanes[p], d0, d1, r.m_pPositions[i]);
        StepBounce(r.m_pPlanes[p], r.m_pVelocities[i]);
      }
    }
  }
  return First + 4 * Groups;
}
#endif
}  // namespace

void tQFEmitter::ApplyNonUniformForces() {
  if (!m_pCurrentPosition || !m_pCurrentVelocity) return;
  qfvector Directions[MAX_FORCES];
  for (int32_t i = 0; i < m_NonUniformForces; ++i) Directions[i] = m_pNUForce[i]->GetCurrentDirection();
  tStepForce Forces[MAX_FORCES];
  const int32_t Count = CopyStepForces(m_NonUniformForces, m_pNUForce, Directions, Forces);
  const float Scale = 30.0f / m_FrameRate;
  StepNonUniform(Scale * Scale, Count, Forces, *m_pCurrentPosition, *m_pCurrentVelocity);
}

// ---------------------------------------------------------------------------
// The step
// ---------------------------------------------------------------------------
// Everything the loop reads of the emitter is copied into locals first: the
// particles' positions and velocities are floats, as the emitter's own fields
// are, so each store through them would otherwise make the compiler read
// every field again.  Only the rare births call back into the emitter.
void tQFEmitter::StepParticles(const tStepForces& rForces, bool bWorld) {
  const int32_t Count = m_NumParticles;
  if (Count < 1 || !m_pPosition || !m_pVelocity || !m_pAge) return;
  const float Scale = 30.0f / m_FrameRate;
  const float f = Scale * Scale;
  const qfvector F = rForces.m_Uniform * f;
  const float dt = 1.0f / m_FrameRate;
  const bool bAwake = !m_Dormant;
  const bool bReborn = m_Respawn && bAwake;
  const bool bDieOnCollision = m_DieOnCollision;
  const float Lifespan = m_Lifespan;
  const float Drag = m_DragFC;
  const msmatrix M = m_Matrix;
  qfvector* const pPositions = m_pPosition;
  qfvector* const pVelocities = m_pVelocity;
  float* const pAges = m_pAge;
  tBubbleMotion* const pBubbles = m_pBubbleMotion;
  tStepForce Forces[MAX_FORCES];
  const int32_t NumForces = CopyStepForces(rForces.m_NumNonUniform, rForces.m_pNonUniform, rForces.m_Direction, Forces);
  tStepPlane Planes[MAX_PLANES];
  const int32_t NumPlanes = m_NumPlanes;
  for (int32_t p = 0; p < NumPlanes; ++p) {
    const tQFPlane* pPlane = m_pPlane[p];
    Planes[p].m_pPlane = pPlane;
    qfvector n = pPlane->GetNormal();
    if (bWorld) {
      const qfvector Normal = n;
      QFVector_TransformNorm(&n, &Normal, &M);
      n.pad = 0.0f;
    }
    Planes[p].m_Push = n;
    Planes[p].m_Elasticity = pPlane->GetElasticity();
    Planes[p].m_Friction = pPlane->GetFriction();
  }
  const bool bPlanes = NumPlanes > 0;
  // The particles go in blocks, each in two passes: ages and births, then
  // the forces, the move and the planes, four particles at a time where
  // they can.  A particle's arithmetic is the same as in one pass.  An
  // emitter whose particles are reborn on a collision draws random numbers
  // in the second pass too, so its blocks hold one particle: the births
  // then come in the particles' order, as they must for the same random
  // numbers.
  const int32_t Block = bDieOnCollision && bReborn ? 1 : STEP_BLOCK;
  bool bStep[STEP_BLOCK];
  for (int32_t First = 0; First < Count; First += Block) {
    const int32_t Last = First + Block < Count ? First + Block : Count;
    // A particle's age, and its birth or end.
    const auto AgeOne = [&](int32_t i) {
      float Age = pAges[i];
      const bool bAlive = Age >= 0.0f;
      if (bAwake || bAlive) Age += dt;
      pAges[i] = Age;
      // A birth sets the particle's age too (a reborn one keeps its overshoot).
      if (!bAlive && Age >= 0.0f) {
        SetDataPointers(i);
        SetVelocityPointer(i);
        CreateParticle(i);
        Age = pAges[i];
      }
      bStep[i - First] = true;
      if (Age >= Lifespan) {
        if (!bReborn) {
          bStep[i - First] = false;
          return;
        }
        SetDataPointers(i);
        SetVelocityPointer(i);
        CreateParticle(i);
      }
    };
    int32_t i = First;
#if defined(__SSE2__)
    // Four ages at a time; four with a birth or an end among them go one by
    // one, from their ages as they were.
    for (; i + 4 <= Last; i += 4) {
      const __m128 Ages = _mm_loadu_ps(pAges + i);
      const __m128 Alive = _mm_cmpge_ps(Ages, _mm_setzero_ps());
      const __m128 Older = _mm_add_ps(Ages, _mm_set1_ps(dt));
      const __m128 Aged = bAwake ? Older : StepSelect(Alive, Older, Ages);
      const __m128 Born = _mm_andnot_ps(Alive, _mm_cmpge_ps(Aged, _mm_setzero_ps()));
      const __m128 Ended = _mm_cmpge_ps(Aged, _mm_set1_ps(Lifespan));
      if (_mm_movemask_ps(_mm_or_ps(Born, Ended))) {
        for (int32_t n = 0; n < 4; ++n) AgeOne(i + n);
        continue;
      }
      _mm_storeu_ps(pAges + i, Aged);
      for (int32_t n = 0; n < 4; ++n) bStep[i - First + n] = true;
    }
#endif
    for (; i < Last; ++i) AgeOne(i);
    // The forces, the move and the planes, one particle.
    const auto StepOne = [&](int32_t i) {
      qfvector Position = pPositions[i];
      qfvector Velocity = pVelocities[i];
      Velocity += F;
      if (NumForces > 0) StepNonUniform(f, NumForces, Forces, Position, Velocity);
      const qfvector Old = bPlanes ? StepPoint(Position, M, bWorld) : Position;
      Position += Velocity;
      const qfvector New = bPlanes ? StepPoint(Position, M, bWorld) : Position;
      Velocity *= Drag;
      if (pBubbles) ApplyBubbleMotion(&Position, &pBubbles[i], pAges[i]);
      for (int32_t p = 0; p < NumPlanes; ++p) {
        float d0, d1;
        if (!StepCrossing(*Planes[p].m_pPlane, Old, New, d0, d1)) continue;
        StepPushBack(Planes[p], d0, d1, Position);
        if (bDieOnCollision) {
          pPositions[i] = Position;
          pVelocities[i] = Velocity;
          if (bReborn) {
            SetDataPointers(i);
            SetVelocityPointer(i);
            CreateParticle(i);
            Position = pPositions[i];
            Velocity = pVelocities[i];
          } else {
            pAges[i] = Lifespan;
          }
          break;
        }
        StepBounce(Planes[p], Velocity);
      }
      pPositions[i] = Position;
      pVelocities[i] = Velocity;
    };
    // A particle's step touches no other particle (a birth on a collision,
    // which draws random numbers, comes in blocks of one).
    i = First;
#if defined(__SSE2__)
    if (!bDieOnCollision) {
      const tStepFours Fours = {pPositions, pVelocities, F, f, Drag, &M, bWorld, Forces, NumForces, Planes, NumPlanes};
      const auto Wobble = [&](int32_t n) {
        if (pBubbles) ApplyBubbleMotion(&pPositions[n], &pBubbles[n], pAges[n]);
      };
      i = StepFours(Fours, First, Last, bStep, StepOne, Wobble, pBubbles != nullptr);
    }
#endif
    for (; i < Last; ++i)
      if (bStep[i - First]) StepOne(i);
  }
}

void tQFEmitter::ApplyForces() {
  tStepForces Forces;
  GatherForces(Forces, nullptr);
  StepParticles(Forces, true);
}

void tQFEmitter::PreApplyForces(qfvector* pDirections) {
  tStepForces Forces;
  GatherForces(Forces, pDirections);
  StepParticles(Forces, false);
}

void tQFEmitter::PreRender() {
  ApplyForces();
  if (!m_pSpin || !m_pRotationAngle) return;
  const float PerFrame = 1.0f / m_FrameRate;
  float* const pRotations = m_pRotationAngle;
  const float* const pSpins = m_pSpin;
  const int32_t Count = m_NumParticles;
  int32_t i = 0;
#if defined(__SSE2__)
  // Four at a time, lane by lane the same arithmetic.
  const __m128 PerFrameFour = _mm_set1_ps(PerFrame), Pi = _mm_set1_ps(STEP_PI), Turn = _mm_set1_ps(2.0f * STEP_PI);
  for (; i + 4 <= Count; i += 4) {
    const __m128 Rotation = _mm_add_ps(_mm_loadu_ps(pRotations + i), _mm_mul_ps(_mm_loadu_ps(pSpins + i), PerFrameFour));
    _mm_storeu_ps(pRotations + i, StepSelect(_mm_cmpgt_ps(Rotation, Pi), _mm_sub_ps(Rotation, Turn), Rotation));
  }
#endif
  for (; i < Count; ++i) {
    float Rotation = pRotations[i] + pSpins[i] * PerFrame;
    if (Rotation > STEP_PI) Rotation -= 2.0f * STEP_PI;
    pRotations[i] = Rotation;
  }
}

// ---------------------------------------------------------------------------
// Bounds
// ---------------------------------------------------------------------------
void tQFEmitter::SetBounds() {
  const int32_t Count = m_NumParticles;
  if (Count < 1 || !m_pAge || !m_pPosition) return;
  // The simulation turns copies of the forces' directions: the forces
  // themselves belong to the main thread's steps.
  qfvector Directions[MAX_FORCES];
  for (int32_t i = 0; i < m_NumForces; ++i) Directions[i] = m_pForce[i]->GetCurrentDirection();
  for (int32_t i = 0; i < Count; ++i) {
    SetDataPointers(i);
    SetVelocityPointer(i);
    CreateParticle(i);
  }
  for (int32_t i = 0; i < Count; ++i) m_pAge[i] = 0.0f;
  int32_t Frames = BoundsFrames(Count, m_Lifespan, m_FrameRate);
  if (static_cast<int64_t>(Frames) * Count > MAX_BOUNDS_STEPS)
    Frames = static_cast<int32_t>(MAX_BOUNDS_STEPS / Count);
  qfvector Min(FLT_MAX, FLT_MAX, FLT_MAX, 0.0f);
  qfvector Max(-FLT_MAX, -FLT_MAX, -FLT_MAX, 0.0f);
  bool bWidened = false;
  for (int32_t Frame = 0; Frame < Frames; ++Frame) {
    PreApplyForces(Directions);
    for (int32_t i = 0; i < Count; ++i) {
      if (!(m_pAge[i] < m_Lifespan)) continue;
      Min = Min.Min(m_pPosition[i]);
      Max = Max.Max(m_pPosition[i]);
      bWidened = true;
    }
  }
  Min -= 100.0f;
  Max += 100.0f;
  SetBoundingBox(Min, Max);
  if (!bWidened) QFFAILF("Emitter '%s' did not initialise a bounding box", GetName());
}

int32_t tQFEmitter::BoundsFrames(int32_t Count, float Lifespan, float FrameRate) {
  if (Count < 1) return 0;
  int32_t Frames = 10000 / Count;
  const int32_t LifeFrames = QFParticle_ToInt(static_cast<double>(Lifespan * FrameRate));
  if (Frames < LifeFrames)
    Frames = LifeFrames;
  else if (Frames > 1000)
    Frames = 1000;
  return Frames;
}

void tQFEmitter::SetBoundingBox(const qfvector& rMin, const qfvector& rMax) {
  m_CullBox.m_Min = rMin;
  m_CullBox.m_Max = rMax;
  m_CullBox.m_Min.pad = m_CullBox.m_Max.pad = 0.0f;
  m_CullSphere.m_Centre = (rMin + rMax) * 0.5f;
  m_CullSphere.m_Radius = (rMax - m_CullSphere.m_Centre).Length();
}

// ---------------------------------------------------------------------------
// The world pass
// ---------------------------------------------------------------------------
tQFCullResult tQFEmitter::IsVisible(tQFCullResult, qfcamera*) {
  if (m_NumParticles < 1 || !m_pAge) {
    m_CullResult = QFCULL_CULLED;
    return QFCULL_CULLED;
  }
  m_CullResult = QFCull_SphereInFrustum(GetStack(), &m_CullSphere, 1);
  // A sleeping emitter with nothing alive costs only this test.
  if (m_CullResult != QFCULL_CULLED && m_Dormant && !IsActive()) return QFCULL_CULLED;
  return m_CullResult;
}

uint32_t tQFEmitter::Process(qfcamera*, tQFCullResult) {
  PreRender();
  tQFBinSort::AddAPISortCall(SORT_BIN, this, nullptr, SORT_KEY, SORT_KEY);
  return 1;
}

float tQFEmitter::SizeOverLife(float Size, float Age, float GrowTime, float FadeTime) const {
  if (GrowTime > 0.0f && Age < GrowTime) return Size * Age / GrowTime;
  if (FadeTime > 0.0f && Age > m_Lifespan - FadeTime) return Size * (m_Lifespan - Age) / FadeTime;
  return Size;
}
