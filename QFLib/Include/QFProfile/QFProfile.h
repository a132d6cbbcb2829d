// The development profiler: CPU timing marks of up to three lanes per frame
// and up to 16 named tags that accumulate the time of the marks they label.
// Nothing draws the records; a debugger or a tool reads them.  Every call
// does nothing while profiling is off (QFProfile_DisplayTimers(0)).  The
// release build has no profiler.
//
//   QFProfile_DisplayTimers(1);
//   QFProfile_StartCPUTimer(0);
//   QFProfile_SetTag("Sort bins %d", Bin);
//   ...
//   QFProfile_StopCPUTimer(0, 0xFF0000FF);   // charges the tag
//
// Times are frame positions: thousandths of a frame (QFSys_GetFramePosition).
// Main thread only.
#pragma once

#include <cstdint>

#if !ORBIAN_RELEASE_BUILD

constexpr int32_t QFPROFILE_LANES = 3;
constexpr int32_t QFPROFILE_MARKS = 1024;
constexpr int32_t QFPROFILE_TAGS = 16;
constexpr uint32_t QFPROFILE_SCALE = 1000;

struct msprofile_timing {
  uint32_t Start;
  uint32_t End;
  uint32_t Colour;
};
struct msprofile_timer {
  const char* pLabel;
  uint32_t Index;  // completed marks
  msprofile_timing Times[QFPROFILE_MARKS];
};
struct msprofile_perf {
  msprofile_timer Timers[QFPROFILE_LANES];
};
struct msprofile_tag {
  char Name[32];
  int32_t AverageTime;
  int32_t CurrentTotal;
  uint32_t Colour;
  int32_t Timer;
  bool Absolute;
};

void QFProfile_DisplayTimers(int32_t Timers);
int32_t QFProfile_GetTimers();
void QFProfile_StartCPUTimer(int32_t TimerID);
void QFProfile_StopCPUTimer(int32_t TimerID, uint32_t Colour);
void QFProfile_SetTag(const char* pTag, ...) __attribute__((format(printf, 1, 2)));
// The next stop charges tag Index instead of the last one set (-1: none).
void QFProfile_SetNextTag(int32_t Index);
void QFProfile_SetAbsoluteTags(bool Absolute);
void QFProfile_SetTagPosition(float X, float Y);
// The screen position given for the tags (either pointer may be null).
void QFProfile_GetTagPosition(float* pX, float* pY);
// The console measures no GPU time here: nothing happens.
void QFProfile_RegisterGPUTime();

// The records, for tools and tests.
const msprofile_perf* QFProfile_GetPerf();
const msprofile_tag* QFProfile_GetTag(int32_t Index);
int32_t QFProfile_GetNumTags();
// Clears every lane and tag (profiling stays as it is).
void QFProfile_Reset();

#endif
