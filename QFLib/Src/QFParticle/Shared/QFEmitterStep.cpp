// The emitter's simulation: creating particles and their emission points,
// the wobble, the forces, the step with its plane hits, the bounds found by
// simulating ahead, and the world-process calls that cull and step.
#include <cfloat>
#include <cmath>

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
  // The particles go in blocks, each in three passes: ages and births, then
  // the forces, then the move and the planes.  A particle's arithmetic is
  // the same as in one pass, but each pass is short enough for the
  // processor to work on several particles at once, where one long pass
  // waits on each particle's chain of square root and divisions.  An
  // emitter whose particles are reborn on a collision draws random numbers
  // in the last pass, so it keeps one pass: the births then come in the
  // particles' order, as they must for the same random numbers.
  const int32_t Block = bDieOnCollision && bReborn ? 1 : STEP_BLOCK;
  bool bStep[STEP_BLOCK];
  for (int32_t First = 0; First < Count; First += Block) {
    const int32_t Last = First + Block < Count ? First + Block : Count;
    for (int32_t i = First; i < Last; ++i) {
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
          continue;
        }
        SetDataPointers(i);
        SetVelocityPointer(i);
        CreateParticle(i);
      }
    }
    for (int32_t i = First; i < Last; ++i) {
      if (!bStep[i - First]) continue;
      qfvector Velocity = pVelocities[i];
      Velocity += F;
      if (NumForces > 0) StepNonUniform(f, NumForces, Forces, pPositions[i], Velocity);
      pVelocities[i] = Velocity;
    }
    for (int32_t i = First; i < Last; ++i) {
      if (!bStep[i - First]) continue;
      qfvector Position = pPositions[i];
      qfvector Velocity = pVelocities[i];
      const qfvector Old = bPlanes ? StepPoint(Position, M, bWorld) : Position;
      Position += Velocity;
      const qfvector New = bPlanes ? StepPoint(Position, M, bWorld) : Position;
      Velocity *= Drag;
      if (pBubbles) ApplyBubbleMotion(&Position, &pBubbles[i], pAges[i]);
      for (int32_t p = 0; p < NumPlanes; ++p) {
        const tQFPlane* pPlane = Planes[p].m_pPlane;
        const float d0 = pPlane->GetDistance(Old);
        const float d1 = pPlane->GetDistance(New);
        if (!((d0 >= 0.0f && d1 <= 0.0f) || (d0 <= 0.0f && d1 >= 0.0f))) continue;
        bool bInside = true;
        for (int32_t e = 0; e < pPlane->GetNumEdges() && bInside; ++e)
          bInside = pPlane->GetEdgeDistance(e, New) >= 0.0f;
        if (!bInside) continue;
        const qfvector& n = Planes[p].m_Push;
        Position += n * (-d1);
        if (d0 >= 0.0f)
          Position += n;
        else
          Position -= n;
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
        const qfvector vn = n * Velocity.Dot(n);
        const qfvector vp = Velocity - vn;
        Velocity = vn * (-Planes[p].m_Elasticity) + vp * (1.0f - Planes[p].m_Friction);
      }
      pPositions[i] = Position;
      pVelocities[i] = Velocity;
    }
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
  for (int32_t i = 0; i < m_NumParticles; ++i) {
    float Rotation = m_pRotationAngle[i] + m_pSpin[i] * PerFrame;
    if (Rotation > STEP_PI) Rotation -= 2.0f * STEP_PI;
    m_pRotationAngle[i] = Rotation;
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
