// Engine threads.
//
//   static void LoadingThread(void* pData) { ... }
//   tQFThread* pThread = tQFThread::Create(LoadingThread, pManager, 0x10000, "Background loading");
//   pThread->SetPriority(tQFThread::PRIORITY_LOWEST);
//   ...                                     // the function returns when told to
//   pThread->Release();                     // joins it and releases its claim
//
// Each engine thread has one claim (heap 1, zero-filled) holding its record,
// the console layer's thread control block, its own copy of the thread
// variables (see "XQMem/QFThreadVar.h") and its name.  Its stack is the
// console layer's: at least 256 KiB on the host, never smaller than asked for.
// The record keeps the sizes the claim was laid out with.
//
// Engine threads form a list, newest first.  Create and Release change it and
// SuspendAllThreads walks it; the reset handling calls the latter on the main
// thread, which is not in the list.
#pragma once

#include <atomic>
#include <cstdint>

#include "Platform/OS.h"
#include "QFList/QFPrevNext.h"

// A thread's function; the thread ends when it returns.
typedef void (*tQFThreadFn)(void* pData);

class tQFThread : public tQFTypedPrevNext<tQFThread> {
 public:
  enum tPriority {
    PRIORITY_LOWEST = 0,   // OS priority 31
    PRIORITY_LOW = 1,      // 23
    PRIORITY_NORMAL = 2,   // 15: every thread starts here
    PRIORITY_HIGH = 3,     // 7
    PRIORITY_HIGHEST = 4,  // 0
  };
  static const int32_t s_Priorities[5];

  // Creates and starts a thread running pFn(pData).  StackSize 0 means 4096
  // (rounded up to a multiple of 4); a null name means "Unnamed"; Processor is
  // not used.  Null when the claim or the thread cannot be made.  Returns once
  // the thread runs: its start record has been given back by then.
  static tQFThread* Create(tQFThreadFn pFn, void* pData, uint32_t StackSize = 0, const char* pName = nullptr,
                           int32_t Processor = 0);
  // Waits until the thread's function has returned, unlinks the thread and
  // releases its claim.  Never called by the thread itself.
  void Release();
  // Applies the OS priority of s_Priorities.
  void SetPriority(tPriority Priority);

  // The calling thread sleeps Wait milliseconds.
  static void Sleep(uint32_t Wait);
  // Stops every engine thread, newest first; they are never resumed (the
  // console restarts or shuts down next).  The caller goes on.
  static void SuspendAllThreads();

  OSThread* GetID() const { return m_ThreadID; }
  static OSThread* GetCurrentThreadID();
  // True on the thread that owns the graphics context: the one the graphics
  // layer records with SetGraphicsThread, until then the thread that started
  // the program.
  static bool IsGraphicsThread();
  static void SetGraphicsThread(OSThread* pThread);
  // The calling thread's name; "Main" on a thread without one.
  static const char* GetThreadName();

  // The newest engine thread (the head of the list), null when there is none.
  static tQFThread* GetFirstThread() { return s_pFirstThread; }

  // The layout of the claim.
  uint32_t GetStackSize() const { return m_StackSize; }
  uint32_t GetThreadVarSize() const { return m_ThreadVarSize; }
  uint32_t GetNameSize() const { return m_NameSize; }
  const char* GetName() const { return m_pName; }
  void* GetThreadVarBlock() const { return m_pThreadVars; }

 private:
  friend struct tThreadHeaders;
  tQFThread();
  ~tQFThread() override;

  OSThread* m_ThreadID;    // the thread's control block
  uint32_t m_ThreadID2;    // not used; zero
  uint32_t m_StackSize;    // as asked for, defaulted and rounded
  uint32_t m_ThreadVarSize;
  uint32_t m_NameSize;     // length + 1, rounded up to a multiple of 4
  void* m_pThreadVars;
  const char* m_pName;
  void* m_pClaim;          // the whole claim, headers first

  static tQFThread* s_pFirstThread;
};

// The start of an engine thread's claim.
struct tThreadHeaders {
  tQFThread m_QFThread;
  OSThread m_OSThread;
  // Set by the new thread once it has given its start record back (Create
  // waits for it); lives as long as the claim, which outlives the thread.
  std::atomic<bool> m_bStartGivenBack{false};
};
