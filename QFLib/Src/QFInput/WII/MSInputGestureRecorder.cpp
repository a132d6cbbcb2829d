// The gesture recorder of a remote channel: cutting the accelerations into
// gestures, normalising them, and watching for a steady spin.
#include "QFInput/MSInputGestureRecorder.h"

#include <cmath>
#include <cstring>

#include "QFScreen/QFScreen.h"

float tMSInputGestureRecorder::ms_GestureThreshold = 1.0f;
bool tMSInputGestureRecorder::ms_EnableSpinning = true;
qfvector tMSInputGestureRecorder::ms_SpinningGravity(0.0f, 0.0f, -1.0f);
bool tMSInputGestureRecorder::IgnoreSamples = false;

namespace {

// A gesture starts above this acceleration speed (times the threshold).
constexpr float START_SPEED = 0.45f;
// Still: an acceleration below STILL_VALUE g changing by less than STILL_SPEED.
constexpr float STILL_VALUE = 2.0f;
constexpr float STILL_SPEED = 0.05f;
constexpr int32_t STILL_SAMPLES = 3;
// Outer points of a saturated run's curve lie this share of the neighbouring
// slope further out, so that the curve rises past the limit.
constexpr float CAP_PUSH = 0.6f;
// The strength: the largest length less the resting part, over the range.
constexpr float STRENGTH_FLOOR = 2.5f;
constexpr float STRENGTH_RANGE = 3.5f;
// Spinning: every 10th sample is compared; a jump across ±π beyond this
// angle is the turn it is; slower changes are no spin; more errors than this
// in a row switch the direction.
constexpr int32_t SPIN_INTERVAL = 10;
constexpr float SPIN_WRAP_ANGLE = 2.513f;
constexpr float SPIN_MIN_SPEED = 0.005f;
constexpr int32_t SPIN_MAX_ERRORS = 3;

float Cubic(float p0, float p1, float p2, float p3, float t) {
  const float a0 = p3 - p2 - p0 + p1;
  const float a1 = p0 - p1 - a0;
  const float a2 = p2 - p0;
  const float a3 = p1;
  return ((a0 * t + a1) * t + a2) * t + a3;
}

}  // namespace

tMSInputGestureRecorder::tMSInputGestureRecorder()
    : m_NumSamplesRecorded(0),
      m_TotalSamplesRecorded(0),
      m_Samples(),
      m_LastGesture(),
      m_LastGestureMaxMagnitude(0.0f),
      m_LastPollFrame(0),
      m_NumFramesBelowThreshold(0),
      m_LastGestureValid(false),
      m_SpinDirection(tDirection_None),
      m_SpinSpeed(0.0f),
      m_SpinDuration(0.0f),
      m_SpinLastAcceleration(0.0f, 0.0f, 0.0f),
      m_SpinNumErrors(0),
      m_SpinSampleInterval(0),
      m_pStartGestureCallback(nullptr),
      m_pOnGestureStartCallback(nullptr),
      m_pOnGestureEndCallback(nullptr),
      m_pStartGestureCallbackData(nullptr),
      m_pOnGestureStartCallbackData(nullptr),
      m_pOnGestureEndCallbackData(nullptr) {}

void tMSInputGestureRecorder::Poll(const KPADStatus& Sample, float Milliseconds) {
  PollGestures(Sample);
  PollSpinning(Sample, Milliseconds);
}

void tMSInputGestureRecorder::PollGestures(const KPADStatus& Sample) {
  // Samples ignored: no gesture runs.
  if (IgnoreSamples) {
    m_NumSamplesRecorded = 0;
    return;
  }
  // A gesture starts when the start callback (or the speed threshold) says so.
  bool bRunning = m_NumSamplesRecorded > 0;
  if (!bRunning) {
    const qfvector Acc(Sample.acc.x, Sample.acc.y, Sample.acc.z);
    bRunning = m_pStartGestureCallback ? m_pStartGestureCallback(Acc, m_pStartGestureCallbackData)
                                       : Sample.acc_speed > START_SPEED * ms_GestureThreshold;
    if (bRunning) {
      m_TotalSamplesRecorded = 0;
      std::memset(m_Samples, 0, sizeof(m_Samples));
      m_NumFramesBelowThreshold = 0;
      if (m_pOnGestureStartCallback) m_pOnGestureStartCallback(this, m_pOnGestureStartCallbackData);
    }
  }
  bool bEnded = false;
  if (bRunning) {
    // Record the sample while there is room.
    ++m_NumSamplesRecorded;
    if (m_TotalSamplesRecorded < MSINPUT_GESTURE_MAX_SAMPLES) {
      m_Samples[m_TotalSamplesRecorded][0] = Sample.acc.x;
      m_Samples[m_TotalSamplesRecorded][1] = Sample.acc.y;
      m_Samples[m_TotalSamplesRecorded][2] = Sample.acc.z;
      ++m_TotalSamplesRecorded;
    }
    // Still for 3 samples in a row, or as long as a gesture may be.
    if (Sample.acc_speed >= STILL_SPEED)
      m_NumFramesBelowThreshold = 0;
    else if (Sample.acc_value < STILL_VALUE)
      ++m_NumFramesBelowThreshold;
    if (m_NumSamplesRecorded >= MSINPUT_GESTURE_SHORTEST &&
        (m_NumFramesBelowThreshold >= STILL_SAMPLES || m_NumSamplesRecorded >= MSINPUT_GESTURE_LONGEST)) {
      FixCappedIntensity();
      NormaliseLength();
      NormaliseIntensity();
      std::memcpy(m_LastGesture, m_Samples, sizeof(m_LastGesture));
      m_LastGestureValid = true;
      m_NumSamplesRecorded = 0;
      bEnded = true;
      if (m_pOnGestureEndCallback) m_pOnGestureEndCallback(this, m_pOnGestureEndCallbackData);
    }
  }
  // A finished gesture is visible for the rest of its frame only.
  const int32_t Frame = static_cast<int32_t>(QFScreen_GetFrameCount());
  if (!bEnded && Frame != m_LastPollFrame) {
    std::memset(m_LastGesture, 0, sizeof(m_LastGesture));
    m_LastGestureValid = false;
  }
  m_LastPollFrame = Frame;
}

void tMSInputGestureRecorder::FixCappedIntensity() {
  const int32_t n = m_TotalSamplesRecorded;
  for (int32_t Axis = 0; Axis < 3; ++Axis) {
    int32_t i = 1;
    while (i < n) {
      if (std::fabs(m_Samples[i][Axis]) < MSINPUT_GESTURE_CAP) {
        ++i;
        continue;
      }
      const int32_t Start = i;
      while (i < n && std::fabs(m_Samples[i][Axis]) >= MSINPUT_GESTURE_CAP) ++i;
      // A run still saturated at the last sample has no far side to curve to.
      if (i >= n) break;
      const int32_t End = i;  // the first sample after the run
      const float p1 = m_Samples[Start - 1][Axis];
      const float p2 = m_Samples[End][Axis];
      const float n0 = Start >= 2 ? m_Samples[Start - 2][Axis] : 0.0f;
      const float n3 = End + 1 < n ? m_Samples[End + 1][Axis] : 0.0f;
      const float p0 = n0 - CAP_PUSH * (p1 - n0);
      const float p3 = n3 - CAP_PUSH * (p2 - n3);
      const int32_t Length = End - Start;
      for (int32_t j = 0; j < Length; ++j) {
        const float t = static_cast<float>(j + 1) / static_cast<float>(Length + 1);
        const float v = Cubic(p0, p1, p2, p3, t);
        float& rSample = m_Samples[Start + j][Axis];
        if (std::fabs(v) >= std::fabs(rSample)) rSample = v;
      }
    }
  }
}

void tMSInputGestureRecorder::NormaliseLength() {
  const int32_t n = m_TotalSamplesRecorded;
  if (n <= 0) return;
  float Out[MSINPUT_GESTURE_SAMPLES][3] = {};
  const float Width = static_cast<float>(n) / MSINPUT_GESTURE_SAMPLES;
  for (int32_t w = 0; w < MSINPUT_GESTURE_SAMPLES; ++w) {
    const float From = w * Width, To = (w + 1) * Width;
    for (int32_t i = static_cast<int32_t>(From); i < n && static_cast<float>(i) < To; ++i) {
      // The share of sample i (covering i ... i + 1) inside the window.
      const float Low = static_cast<float>(i) > From ? static_cast<float>(i) : From;
      const float High = static_cast<float>(i + 1) < To ? static_cast<float>(i + 1) : To;
      const float Share = High - Low;
      if (Share <= 0.0f) continue;
      for (int32_t Axis = 0; Axis < 3; ++Axis) Out[w][Axis] += Share * m_Samples[i][Axis];
    }
    for (int32_t Axis = 0; Axis < 3; ++Axis) Out[w][Axis] /= Width;
  }
  std::memset(m_Samples, 0, sizeof(m_Samples));
  std::memcpy(m_Samples, Out, sizeof(Out));
  m_TotalSamplesRecorded = MSINPUT_GESTURE_SAMPLES;
}

void tMSInputGestureRecorder::NormaliseIntensity() {
  float Largest = 0.0f;
  for (int32_t i = 0; i < MSINPUT_GESTURE_SAMPLES; ++i) {
    const float* s = m_Samples[i];
    const float Length = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    if (Length > Largest) Largest = Length;
  }
  // A gesture of zero accelerations (free fall, or made-up data) has no
  // direction to scale: it stays zero with no strength.
  if (!(Largest > 0.0f)) {
    m_LastGestureMaxMagnitude = 0.0f;
    return;
  }
  for (int32_t i = 0; i < MSINPUT_GESTURE_SAMPLES; ++i)
    for (int32_t Axis = 0; Axis < 3; ++Axis) m_Samples[i][Axis] /= Largest;
  const float Floor = 2.5f * ms_GestureThreshold < STRENGTH_FLOOR ? 2.5f * ms_GestureThreshold : STRENGTH_FLOOR;
  float Strength = (Largest - Floor) / STRENGTH_RANGE;
  if (Strength < 0.0f) Strength = 0.0f;
  if (Strength > 1.0f) Strength = 1.0f;
  m_LastGestureMaxMagnitude = Strength;
}

void tMSInputGestureRecorder::PollSpinning(const KPADStatus& Sample, float Milliseconds) {
  // Spinning switched off: forget the spin.
  if (!ms_EnableSpinning) {
    m_SpinDirection = tDirection_None;
    m_SpinDuration = 0.0f;
    m_SpinLastAcceleration = qfvector(0.0f, 0.0f, 0.0f);
    m_SpinNumErrors = 0;
    m_SpinSampleInterval = 0;
    return;
  }
  // A spin in progress lasts longer.
  if (m_SpinDirection != tDirection_None) m_SpinDuration += Milliseconds;
  // Spins are judged every few samples only.
  if (++m_SpinSampleInterval < SPIN_INTERVAL) return;
  m_SpinSampleInterval = 0;
  const qfvector a(Sample.acc.x - ms_SpinningGravity.X, Sample.acc.y - ms_SpinningGravity.Y,
                   Sample.acc.z - ms_SpinningGravity.Z);
  const float Angle = std::atan2(a.Y, a.X);
  const qfvector& Last = m_SpinLastAcceleration;
  const float LastAngle = std::atan2(Last.Y, Last.X);
  tDirection Direction = tDirection_None;
  if (LastAngle > SPIN_WRAP_ANGLE && Angle < -SPIN_WRAP_ANGLE)
    Direction = tDirection_CW;
  else if (LastAngle < -SPIN_WRAP_ANGLE && Angle > SPIN_WRAP_ANGLE)
    Direction = tDirection_CCW;
  else if (Angle > LastAngle)
    Direction = tDirection_CW;
  else if (Angle < LastAngle)
    Direction = tDirection_CCW;
  const float dx = a.X - Last.X, dy = a.Y - Last.Y, dz = a.Z - Last.Z;
  m_SpinSpeed = Milliseconds > 0.0f ? std::sqrt(dx * dx + dy * dy + dz * dz) / Milliseconds : 0.0f;
  bool bStill = false;
  if (m_SpinSpeed < SPIN_MIN_SPEED) {
    Direction = tDirection_None;
    bStill = true;
  }
  // A change of direction takes hold only after several samples agree.
  if (Direction != m_SpinDirection) {
    if (++m_SpinNumErrors > SPIN_MAX_ERRORS) {
      m_SpinDirection = Direction;
      m_SpinDuration = 0.0f;
      m_SpinNumErrors = 0;
    }
  } else {
    m_SpinNumErrors = 0;
  }
  m_SpinLastAcceleration = bStill ? qfvector(0.0f, 0.0f, 0.0f) : a;
}
