// Mutexes and events.
#include "QFThread/QFMutex.h"

tQFMutex::tQFMutex(const char*) { OSInitMutex(&m_MutexID); }

tQFMutex::~tQFMutex() {}

bool tQFMutex::Lock(tWait Wait) {
  if (Wait == WAIT_INFINITE) {
    OSLockMutex(&m_MutexID);
    return true;
  }
  return OSTryLockMutex(&m_MutexID) != FALSE;
}

void tQFMutex::Unlock() { OSUnlockMutex(&m_MutexID); }

// The signaller sets the flag and then signals; the waiter tests the flag
// before each wait.  A signal that comes between that test and the wait finds
// no waiter on the condition; the console layer keeps it and the wait returns
// at once, so no wake-up is lost.  The waiter tests the flag again after every
// wake-up, so neither a stale kept signal nor a spurious wake-up reads as the
// event being set.  The flag is a single atomic word: a lock around it would
// make the woken waiter, testing the flag, block on the lock the signaller
// still holds, and cost every signal a second wake-up.
tQFEvent::tQFEvent(const char*) : m_bSignal(false), m_bInitialLock(false), m_Mutex() { OSInitCond(&m_Cond); }

tQFEvent::~tQFEvent() {}

void tQFEvent::Signal() {
  m_bSignal.store(true);
  OSSignalCond(&m_Cond);
}

void tQFEvent::Reset() { m_bSignal.store(false); }

bool tQFEvent::IsSignalled() { return m_bSignal.load(); }

void tQFEvent::WaitOnSignal() {
  if (!m_bInitialLock) {
    m_Mutex.Lock(tQFMutex::WAIT_INFINITE);
    m_bInitialLock = true;
  }
  // The wait releases m_Mutex completely and takes it back as it was held.
  while (!IsSignalled()) OSWaitCond(&m_Cond, m_Mutex.GetID());
}
