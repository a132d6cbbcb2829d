// The emitter operations that only the particle editor uses (development
// build): setters that do nothing for an unchanged value, the bounds taken
// from the live particles, the live count and the attached forces.
#include "QFParticle/QFEmitter.h"

#if !ORBIAN_RELEASE_BUILD

#include <cmath>

#include "QFDebug/QFDebug.h"
#include "QFMaths/QFAlgebra.h"

namespace {
// A float setter's new value is the same as the old one within 0.001.
bool EditUnchanged(float Old, float New) { return QFAlgebra_IsZero(New - Old); }
}  // namespace

// The emit rate may not fall below Count / Lifespan, the rate at which the whole set goes out once
// per lifespan. With 100 particles, a lifespan of 2 raises a rate of 30 to 50, while a higher rate
// is kept. SetAges comes last because both fields must be final by then.
void tQFEmitter::SetLifespan(float Lifespan) {
  if (EditUnchanged(m_Lifespan, Lifespan)) return;
  QFASSERTF(Lifespan > 0.0f, "Lifespan (%.2f) must be > QFFRAC_ZERO", static_cast<double>(Lifespan));
  if (!(Lifespan > 0.0f)) return;
  m_Lifespan = Lifespan;
  const float Count = static_cast<float>(m_NumParticles);
  if (m_EmitRate < Count / Lifespan) m_EmitRate = Count / Lifespan;
  SetAges();
}

// Returns the rate now in force, which may differ from the one asked for. The cap is one emission
// per particle per frame: 100 particles at 60 frames a second allow 6000.
float tQFEmitter::SetEmitRate(float Rate) {
  if (EditUnchanged(m_EmitRate, Rate)) return Rate;
  QFASSERTF(Rate > 0.0f, "Invalid emitter rate (%d)", static_cast<int>(QFParticle_ToInt(static_cast<double>(Rate))));
  if (!(Rate > 0.0f)) return m_EmitRate;
  const float Count = static_cast<float>(m_NumParticles);
  if (Rate > Count * m_FrameRate) {
    // A rate too low for the lifespan stretches the lifespan instead of being refused. With 100
    // particles and a lifespan of 2, a rate of 30 is below 50, so the lifespan becomes trunc(3.33)
    // = 3.
    m_EmitRate = Count * m_FrameRate;
  } else if (m_Lifespan > 0.0f && Rate < Count / m_Lifespan) {
    // Whole seconds: a rate above the count gives a lifespan of 0, which
    // the editor raises to one frame in its next frame.
    m_Lifespan = std::trunc(Count / Rate);
    m_EmitRate = Rate;
  } else {
    m_EmitRate = Rate;
  }
  SetAges();
  return m_EmitRate;
}

// The clamp to 5, which also catches NaN, comes before the comparison, so asking for 3 while
// already at 5 changes nothing.
void tQFEmitter::SetFrameRate(float FrameRate) {
  if (!(FrameRate >= 5.0f)) FrameRate = 5.0f;
  if (EditUnchanged(m_FrameRate, FrameRate)) return;
  const float Old = m_FrameRate;
  m_FrameRate = FrameRate;
  // Passes the drag its own value again, after m_FrameRate is stored, so that SetDrag runs against
  // the new rate.
  SetDrag(m_Drag);
  // Velocities are steps per frame, so they scale by old over new to keep the speed per second:
  // going from 60 to 30 doubles each step.
  const float Scale = Old / FrameRate;
  for (int32_t i = 0; i < m_NumParticles && m_pVelocity; ++i) m_pVelocity[i] *= Scale;
  UpdateEmitSpeed();
}

void tQFEmitter::SetDirection(const qfvector* pDirection) {
  if (!pDirection) return;
  // A direction of no length has none to take.
  if (!(pDirection->LengthSquared() > 0.0f)) return;
  const qfvector Direction = pDirection->Normalised();
  // Compared after normalising and without tolerance, so the length of the given vector does not
  // matter and even a tiny turn rebuilds the axis matrix.
  if (Direction.X == m_Direction.X && Direction.Y == m_Direction.Y && Direction.Z == m_Direction.Z) return;
  m_Direction = Direction;
  CreateAxisMatrix(&m_Axis, m_Location, m_Direction);
}

void tQFEmitter::SetOffAxis(int32_t Angle) { m_OffAxis = Angle; }
void tQFEmitter::SetOffAxisVariation(int32_t Angle) { m_OffAxisVariation = Angle; }
void tQFEmitter::SetOffPlane(int32_t Angle) { m_OffPlane = Angle; }
void tQFEmitter::SetOffPlaneVariation(int32_t Angle) { m_OffPlaneVariation = Angle; }
void tQFEmitter::SetEmitType(int32_t Type) { m_EmitType = Type; }
void tQFEmitter::SetBubblePhase(int32_t Phase) { m_BubblePhase = Phase; }

void tQFEmitter::SetEmitVariation(float Variation) {
  if (!EditUnchanged(m_EmitVariation, Variation)) m_EmitVariation = Variation;
}

void tQFEmitter::SetEmitSpeed(float Speed) {
  if (EditUnchanged(m_EmitSpeed, Speed)) return;
  m_EmitSpeed = Speed;
  UpdateEmitSpeed();
}

void tQFEmitter::SetBubbleAmplitude(float Amplitude) {
  if (!EditUnchanged(m_BubbleAmplitude, Amplitude)) m_BubbleAmplitude = Amplitude;
}
void tQFEmitter::SetBubbleAmplitudeVariation(float Variation) {
  if (!EditUnchanged(m_BubbleAmplitudeVariation, Variation)) m_BubbleAmplitudeVariation = Variation;
}
void tQFEmitter::SetBubblePeriod(float Period) {
  if (!EditUnchanged(m_BubblePeriod, Period)) m_BubblePeriod = Period;
}
void tQFEmitter::SetBubblePeriodVariation(float Variation) {
  if (!EditUnchanged(m_BubblePeriodVariation, Variation)) m_BubblePeriodVariation = Variation;
}
void tQFEmitter::SetBubblePhaseVariation(float Variation) {
  if (!EditUnchanged(m_BubblePhaseVariation, Variation)) m_BubblePhaseVariation = Variation;
}

void tQFEmitter::UpdateBounds() {
  // Without particles there is no particle 0 to start from.
  if (m_NumParticles < 1 || !m_pPosition || !m_pAge) return;
  // Particle 0 seeds both corners whatever its age, so the box has a definite place even if no
  // other particle passes the age test.
  qfvector Min = m_pPosition[0];
  qfvector Max = m_pPosition[0];
  for (int32_t i = 1; i < m_NumParticles; ++i) {
    if (!(m_pAge[i] < m_Lifespan)) continue;
    const qfvector& p = m_pPosition[i];
    Min.X = std::fmin(Min.X, p.X);
    Min.Y = std::fmin(Min.Y, p.Y);
    Min.Z = std::fmin(Min.Z, p.Z);
    Max.X = std::fmax(Max.X, p.X);
    Max.Y = std::fmax(Max.Y, p.Y);
    Max.Z = std::fmax(Max.Z, p.Z);
  }
  // Widens the box by 100 on each side: X from -20 to 30 becomes -120 to 130.
  const qfvector Margin(100.0f, 100.0f, 100.0f, 0.0f);
  SetBoundingBox(Min - Margin, Max + Margin);
}

// A particle counts from age 0 up to, but not including, the lifespan; a negative age does not
// count. Without an age array the result is 0.
int32_t tQFEmitter::GetNumActive() const {
  int32_t Active = 0;
  for (int32_t i = 0; i < m_NumParticles && m_pAge; ++i)
    if (m_pAge[i] >= 0.0f && m_pAge[i] < m_Lifespan) ++Active;
  return Active;
}

tQFForce* tQFEmitter::GetForce(int32_t Index) const {
  QFASSERTL(Index >= 0 && Index < m_NumForces, ASSERT_DEFAULT, "Invalid force");
  return GetAttachedForce(Index);
}

#endif
