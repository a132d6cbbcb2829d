// The development profiler's lanes and tags.
#include "QFProfile/QFProfile.h"

#if !ORBIAN_RELEASE_BUILD

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "QFSys/QFSys.h"

namespace {

msprofile_perf s_PerfTimer[2];
msprofile_perf* s_pPerf = &s_PerfTimer[0];
msprofile_tag s_Tags[QFPROFILE_TAGS];
int32_t s_Profiling = 0;
// Index of the slot the next SetTag fills. It stops at the last slot, so a write through it stays
// inside s_Tags.
int32_t s_CurrentTag = 0;
bool s_NewTag = false;
// Slot that takes the next tagged time in place of the latest tag; -1 means none is chosen.
int32_t s_NextTag = -1;
bool s_Absolute = false;
float s_TagX = 64.0f;
float s_TagY = 32.0f;

bool ValidLane(int32_t TimerID) { return TimerID >= 0 && TimerID < QFPROFILE_LANES; }

}  // namespace

void QFProfile_DisplayTimers(int32_t Timers) { s_Profiling = Timers; }
int32_t QFProfile_GetTimers() { return s_Profiling; }

void QFProfile_StartCPUTimer(int32_t TimerID) {
  if (!s_Profiling || !ValidLane(TimerID)) return;
  msprofile_timer& t = s_pPerf->Timers[TimerID];
  // Start only stamps the open mark and doesn't advance the index, so a second start before a stop
  // simply moves the mark's beginning.
  if (t.Index < QFPROFILE_MARKS) t.Times[t.Index].Start = QFSys_GetFramePosition(QFPROFILE_SCALE);
}

void QFProfile_StopCPUTimer(int32_t TimerID, uint32_t Colour) {
  if (!s_Profiling || !ValidLane(TimerID)) return;
  const uint32_t Now = QFSys_GetFramePosition(QFPROFILE_SCALE);
  msprofile_timer& t = s_pPerf->Timers[TimerID];
  // The last mark is never closed, because closing one also writes the start of the mark after it.
  // On a full lane the pending tag stays pending.
  if (t.Index >= QFPROFILE_MARKS - 1) return;
  msprofile_timing& m = t.Times[t.Index];
  if (s_NewTag) {
    int32_t Tag = s_CurrentTag - 1;
    // An index chosen with SetNextTag wins over the latest tag and serves one stop only.
    if (s_NextTag != -1) {
      Tag = s_NextTag;
      s_NextTag = -1;
    }
    if (Tag >= 0 && Tag < QFPROFILE_TAGS) {
      msprofile_tag& g = s_Tags[Tag];
      // With a start at 100 and a stop at 140, a normal tag gains 40 and an absolute one gains
      // 140. Totals add up until QFProfile_Reset.
      g.CurrentTotal += static_cast<int32_t>(g.Absolute ? Now : Now - m.Start);
      g.Timer = TimerID;
      g.Colour = Colour;
    }
    s_NewTag = false;
  }
  m.End = Now;
  m.Colour = Colour;
  t.pLabel = nullptr;
  ++t.Index;
  // The next mark begins where this one ended, so successive stops without a start give adjoining
  // spans.
  t.Times[t.Index].Start = Now;
}

void QFProfile_SetTag(const char* pTag, ...) {
  if (!s_Profiling || !pTag) return;
  msprofile_tag& g = s_Tags[s_CurrentTag];
  va_list Args;
  va_start(Args, pTag);
  std::vsnprintf(g.Name, sizeof g.Name, pTag, Args);
  va_end(Args);
  // The mode is copied at naming time; a later SetAbsoluteTags leaves this tag as it is.
  g.Absolute = s_Absolute;
  if (s_CurrentTag < QFPROFILE_TAGS - 1) ++s_CurrentTag;
  s_NewTag = true;
}

void QFProfile_SetNextTag(int32_t Index) {
  // An index out of range counts as -1, which cancels an earlier choice.
  if (s_Profiling) s_NextTag = Index >= -1 && Index < QFPROFILE_TAGS ? Index : -1;
}
void QFProfile_SetAbsoluteTags(bool Absolute) {
  if (s_Profiling) s_Absolute = Absolute;
}
void QFProfile_SetTagPosition(float X, float Y) {
  if (!s_Profiling) return;
  s_TagX = X;
  s_TagY = Y;
}
void QFProfile_GetTagPosition(float* pX, float* pY) {
  if (pX) *pX = s_TagX;
  if (pY) *pY = s_TagY;
}
void QFProfile_RegisterGPUTime() {}

const msprofile_perf* QFProfile_GetPerf() { return s_pPerf; }
const msprofile_tag* QFProfile_GetTag(int32_t Index) {
  return Index >= 0 && Index < QFPROFILE_TAGS ? &s_Tags[Index] : nullptr;
}
int32_t QFProfile_GetNumTags() { return s_CurrentTag; }

// Marks, tags and tag modes go back to empty, while the lane selection and the tag position are
// kept.
void QFProfile_Reset() {
  std::memset(s_PerfTimer, 0, sizeof s_PerfTimer);
  std::memset(s_Tags, 0, sizeof s_Tags);
  s_CurrentTag = 0;
  s_NewTag = false;
  s_NextTag = -1;
  s_Absolute = false;
}

#endif
