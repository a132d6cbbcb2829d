// Paced threads: a thread whose work must keep in step with the frames of a
// headless run (see HostOSPaceAcquire in Platform/OS.h).
//
// Each slot counts the passes its frames have let run (m_Go) and the passes
// its thread has finished (m_Done).  A frame on the virtual clock waits until
// the thread waits (its last pass done), lets one pass run and waits until the
// thread waits again.  A thread that does not come back within the pass limit
// is late: it is reported once, and frames neither wait for it nor let it run
// until it waits again, when it takes up its pace with the next frame.
//
// The limit only guards against a thread that hangs.  A pass that is merely
// slow (a movie frame decoded on a machine whose processors are all busy, or
// under a sanitizer) must still be waited for: a frame that goes on without
// it makes the run differ from the same run on a quiet machine.  A second
// was seen to be too short on a loaded two-processor machine; fifteen leaves
// a wide margin and costs nothing while passes end in time.
#include "Platform/OS.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "OSInternal.h"
#include "Platform/HostReport.h"

namespace {

constexpr int32_t kPaceSlots = 8;
constexpr auto kPassLimit = std::chrono::seconds(15);

enum class SlotState { Free, Paced, Released };

struct Slot {
  SlotState m_State = SlotState::Free;
  uint64_t m_Go = 0;
  uint64_t m_Done = 0;
  bool m_bWaiting = false;
  bool m_bLate = false;
};

struct Pace {
  std::mutex m_Lock;
  std::condition_variable m_Go;    // a frame let a pass run, or a slot was released
  std::condition_variable m_Done;  // a thread waits again, or its slot changed
  Slot m_Slots[kPaceSlots];
  int32_t m_NumPaced = 0;
};

// Made once and never destroyed: paced threads may still wait on it while
// the program exits.
Pace& Pacing() {
  static Pace* s_pPace = new Pace;
  return *s_pPace;
}

bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kPaceSlots; }

void Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

int32_t HostOSPaceAcquire() {
  Pace& p = Pacing();
  std::lock_guard<std::mutex> Lock(p.m_Lock);
  for (int32_t i = 0; i < kPaceSlots; ++i) {
    Slot& s = p.m_Slots[i];
    if (s.m_State != SlotState::Free) continue;
    s = Slot();
    s.m_State = SlotState::Paced;
    ++p.m_NumPaced;
    return i;
  }
  HOST_REPORT_ONCE("OS: every pace slot is taken; a paced thread runs unpaced");
  return -1;
}

void HostOSPaceWait(int32_t slot, uint32_t sleepMs) {
  if (!ValidSlot(slot) || HostOSGetClockMode() != HostOSClockMode::Virtual) {
    Sleep(sleepMs);
    return;
  }
  Pace& p = Pacing();
  std::unique_lock<std::mutex> Lock(p.m_Lock);
  Slot& s = p.m_Slots[slot];
  if (s.m_State != SlotState::Paced) {
    Lock.unlock();
    Sleep(sleepMs);
    return;
  }
  s.m_Done = s.m_Go;
  s.m_bWaiting = true;
  s.m_bLate = false;
  p.m_Done.notify_all();
  p.m_Go.wait(Lock, [&s] { return s.m_Go > s.m_Done || s.m_State != SlotState::Paced; });
  s.m_bWaiting = false;
}

void HostOSPaceRelease(int32_t slot) {
  if (!ValidSlot(slot)) return;
  Pace& p = Pacing();
  {
    std::lock_guard<std::mutex> Lock(p.m_Lock);
    Slot& s = p.m_Slots[slot];
    if (s.m_State != SlotState::Paced) return;
    s.m_State = SlotState::Released;
    --p.m_NumPaced;
  }
  p.m_Go.notify_all();
  p.m_Done.notify_all();
}

void HostOSPaceFree(int32_t slot) {
  if (!ValidSlot(slot)) return;
  HostOSPaceRelease(slot);
  Pace& p = Pacing();
  std::lock_guard<std::mutex> Lock(p.m_Lock);
  p.m_Slots[slot].m_State = SlotState::Free;
}

void HostOSPaceFrame() {
  Pace& p = Pacing();
  std::unique_lock<std::mutex> Lock(p.m_Lock);
  if (p.m_NumPaced == 0) return;
  for (Slot& s : p.m_Slots) {
    if (s.m_State != SlotState::Paced) continue;
    const auto Deadline = std::chrono::steady_clock::now() + kPassLimit;
    // A new thread may not have reached its first wait yet.
    if (!s.m_bLate && !p.m_Done.wait_until(Lock, Deadline, [&s] { return s.m_bWaiting || s.m_State != SlotState::Paced; }))
      s.m_bLate = true;
    if (s.m_State != SlotState::Paced || !s.m_bWaiting) {
      if (s.m_bLate) HOST_REPORT_ONCE("OS: a paced thread's pass did not end within 15 seconds; not waited for until it ends");
      continue;
    }
    const uint64_t Pass = ++s.m_Go;
    p.m_Go.notify_all();
    if (!p.m_Done.wait_until(Lock, Deadline + kPassLimit, [&s, Pass] {
          return (s.m_bWaiting && s.m_Done >= Pass) || s.m_State != SlotState::Paced;
        })) {
      s.m_bLate = true;
      HOST_REPORT_ONCE("OS: a paced thread's pass did not end within 15 seconds; not waited for until it ends");
    }
  }
}
