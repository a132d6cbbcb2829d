// The kit's timers on the console's time base.
#include <new>

#include "QFDebug/QFDebug.h"
#include "QFFMV/CriSmpMvWii.h"

namespace {
constexpr uint64_t MICROSECONDS = 1000000;
}

// With a 243 MHz bus, for example, the time base gives 60750000 ticks a second, and 60750000 * 8 /
// 486 is 1000000.
uint64_t CriSmpTimerLoc::NowMicroseconds() {
  // Ticks x 8 / (bus clock / 500000): the time base runs at a quarter of the
  // bus clock.
  return uint64_t(OSGetTime()) * 8 / (OS_BUS_CLOCK / 500000);
}

CriSmpTimer* CriSmpTimer::Create(CriMv::CriHeap heap) {
  void* pMem = CriMv::HeapAllocFix(heap, sizeof(CriSmpTimerLoc), "CriSmpTimer", 8);
  if (!pMem) return nullptr;
  CriSmpTimerLoc* p = new (pMem) CriSmpTimerLoc;
  p->heap = heap;
  p->Start();
  return p;
}

void CriSmpTimerLoc::Destroy() {
  // The heap is copied out first, because the member may not be read once the destructor has run.
  CriMv::CriHeap Heap = heap;
  this->~CriSmpTimerLoc();
  CriMv::HeapFree(Heap, this);
}
void CriSmpTimerLoc::Start() {
  start_cnt = NowMicroseconds();
  cnt_flag = 1;
}
void CriSmpTimerLoc::Stop() {
  stop_cnt = NowMicroseconds();
  cnt_flag = 0;
}
void CriSmpTimerLoc::GetTime(uint64_t& count, uint64_t& unit) {
  const uint64_t End = cnt_flag ? NowMicroseconds() : stop_cnt;
  // Clamped at zero, since an end before the start would wrap the unsigned difference to a huge
  // count.
  count = End >= start_cnt ? End - start_cnt : 0;
  unit = MICROSECONDS;
}
double CriSmpTimerLoc::GetElapseMsTime() {
  uint64_t Count, Unit;
  GetTime(Count, Unit);
  return double(Count) / 1000.0;
}
void CriSmpTimerLoc::PrintElapseMsTime() { QFDebug_Printf("Elapse Time = %f\n", GetElapseMsTime()); }

// ---------------------------------------------------------------------------
CriSmpMvSystemTimerLoc* CriSmpMvSystemTimerLoc::Create(CriMv::CriHeap heap) {
  void* pMem = CriMv::HeapAllocFix(heap, sizeof(CriSmpMvSystemTimerLoc), "CriSmpMvSystemTimer", 8);
  if (!pMem) return nullptr;
  CriSmpMvSystemTimerLoc* p = new (pMem) CriSmpMvSystemTimerLoc;
  p->heap = heap;
  return p;
}

void CriSmpMvSystemTimerLoc::Start() {
  // The inner timer is made on the first Start and reused afterwards; if it cannot be made,
  // GetTime reports 0 at a unit of 1000.
  if (!smptim) smptim = CriSmpTimer::Create(heap);
  total_count = 0;
  pause_flag = 0;
  if (smptim) smptim->Start();
}
void CriSmpMvSystemTimerLoc::Stop() {
  if (smptim) smptim->Stop();
  total_count = 0;
}
// Only 1 pauses; other values resume. The inner timer measures one running stretch and total_count
// sums the finished ones: 300 ms, a pause, then 200 ms more reads as 300000 + 200000 microseconds.
void CriSmpMvSystemTimerLoc::Pause(int32_t sw) {
  if (!smptim) return;
  if (sw == 1) {
    if (pause_flag) return;
    pause_flag = 1;
    smptim->Stop();
    uint64_t Count, Unit;
    smptim->GetTime(Count, Unit);
    total_count += Count;
  } else if (pause_flag) {
    pause_flag = 0;
    smptim->Start();
  }
}
void CriSmpMvSystemTimerLoc::GetTime(uint64_t& count, uint64_t& unit) {
  if (!smptim) {
    count = 0;
    unit = 1000;
    return;
  }
  uint64_t Count, Unit;
  smptim->GetTime(Count, Unit);
  // While paused, the stopped inner timer still reports the stretch that Pause has already added,
  // so adding Count would count it twice.
  count = pause_flag ? total_count : total_count + Count;
  unit = Unit;
  time_count = count;
  time_unit = unit;
}
CriSmpMvSystemTimerLoc::~CriSmpMvSystemTimerLoc() {
  if (smptim) smptim->Destroy();
}
void CriSmpMvSystemTimerLoc::Destroy() {
  CriMv::CriHeap Heap = heap;
  this->~CriSmpMvSystemTimerLoc();
  CriMv::HeapFree(Heap, this);
}
