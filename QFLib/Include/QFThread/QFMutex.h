// Mutexes and events over the console layer's mutex and condition variable.
//
//   tQFMutex Mutex("FileMutex");
//   Mutex.Lock(tQFMutex::WAIT_INFINITE);      // blocks; the owner may lock again
//   if (Mutex.Lock(tQFMutex::WAIT_NONE)) ...  // tries once
//   Mutex.Unlock();
//
// An event has one waiting thread, which holds the event's mutex whenever it is
// not waiting (from its first WaitOnSignal on):
//
//   waiter:   for (;;) { Event.WaitOnSignal(); Event.Reset(); DoWork(); }
//   others:   Event.Signal();
//             if (Event.GetMutex().Lock(tQFMutex::WAIT_NONE)) { ...; Event.GetMutex().Unlock(); }
//
// so another thread that locks GetMutex() runs only while the waiter waits.
#pragma once

#include <atomic>
#include <cstdint>

#include "Platform/OS.h"

class tQFMutex {
 public:
  enum tWait { WAIT_NONE = 0, WAIT_INFINITE = 1 };

  // The name is not kept.
  explicit tQFMutex(const char* pName = nullptr);
  ~tQFMutex();
  tQFMutex(const tQFMutex&) = delete;
  tQFMutex& operator=(const tQFMutex&) = delete;

  // WAIT_INFINITE blocks until the mutex is owned and answers true; any other
  // value tries once and answers whether the mutex was taken.  The owner may
  // lock again (each Lock needs an Unlock).
  bool Lock(tWait Wait = WAIT_INFINITE);
  void Unlock();
  OSMutex* GetID() { return &m_MutexID; }

 private:
  OSMutex m_MutexID;
};

class tQFEvent {
 public:
  // The name is not kept.
  explicit tQFEvent(const char* pName = nullptr);
  ~tQFEvent();
  tQFEvent(const tQFEvent&) = delete;
  tQFEvent& operator=(const tQFEvent&) = delete;

  // Sets the event and wakes its waiter; never waits for the event's mutex.
  void Signal();
  // Clears the event.  It stays set until then, however often it is signalled.
  void Reset();
  // Returns once the event is set.  The first call takes the event's mutex for
  // the calling thread, which then holds it at all times except while it
  // waits in here.
  void WaitOnSignal();
  tQFMutex& GetMutex() { return m_Mutex; }

 private:
  bool IsSignalled();

  std::atomic<bool> m_bSignal;
  bool m_bInitialLock;  // the waiting thread holds m_Mutex (touched by the waiter only)
  tQFMutex m_Mutex;
  OSCond m_Cond;
};
