// Console operating-system services, provided on the host.
//
// The engine calls these with the console's names and argument orders; the
// host implementation lives in Platform/OS.  Calls whose name starts with
// "HostOS" are ours alone: start-up, test hooks and the bridge from host events
// (signals, window close, keys) to the console's reset and power buttons.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int32_t BOOL;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// ---------------------------------------------------------------------------
// Time base
// ---------------------------------------------------------------------------
typedef int64_t OSTime;   // ticks since the time base started
typedef uint32_t OSTick;  // low 32 bits of the time base

// The console's bus clock; the time base counts at a quarter of it.
constexpr uint32_t OS_BUS_CLOCK = 243000000u;
constexpr uint32_t OS_TIMER_CLOCK = OS_BUS_CLOCK / 4;  // ticks per second

constexpr OSTime OSSecondsToTicks(OSTime s) { return s * OS_TIMER_CLOCK; }
constexpr OSTime OSMillisecondsToTicks(OSTime ms) { return ms * (OS_TIMER_CLOCK / 1000); }
constexpr OSTime OSMicrosecondsToTicks(OSTime us) { return us * OS_TIMER_CLOCK / 1000000; }
constexpr OSTime OSTicksToMilliseconds(OSTime t) { return t / (OS_TIMER_CLOCK / 1000); }
constexpr OSTime OSTicksToMicroseconds(OSTime t) { return t * 1000000 / OS_TIMER_CLOCK; }

OSTime OSGetTime();
OSTick OSGetTick();

// Broken-down calendar time (local time of the host).
struct OSCalendarTime {
  int32_t sec;   // 0..59
  int32_t min;   // 0..59
  int32_t hour;  // 0..23
  int32_t mday;  // 1..31
  int32_t mon;   // 0..11 (0-based, as the console reports it)
  int32_t year;  // full year
  int32_t wday;  // 0..6, 0 = Sunday
  int32_t yday;  // 0..365
  int32_t msec;  // 0..999
  int32_t usec;  // 0..999
};

// Fills the calendar record for the current moment.
void OSGetCalendarTime(OSCalendarTime* td);

// Sleeps the calling thread.  On the virtual clock a sleep by the thread that
// runs the frames first lets each paced thread run one pass (see
// HostOSPaceAcquire) and then runs the sleep hook (see HostOSSetSleepHook);
// it moves that thread's clock only once its sleeps since the last frame add
// up to more than the stall limit (see HostOSSetVirtualClockStall), and then
// by the sleeps beyond it, so that a wait on the clock ends after the same
// sleeps every time.
void OSSleepTicks(OSTime ticks);
void OSSleepMilliseconds(uint32_t ms);

// ---------------------------------------------------------------------------
// Threads
// ---------------------------------------------------------------------------
struct OSThread;
typedef void* (*OSThreadStartFunction)(void* arg);

// Priorities: 0 is the highest, 31 the lowest.  The host keeps them for the
// record; its scheduler does not honour them.
constexpr int32_t OS_PRIORITY_MIN = 31;
constexpr int32_t OS_PRIORITY_MAX = 0;
constexpr int32_t OS_THREAD_SPECIFIC_MAX = 2;
constexpr uint16_t OS_THREAD_ATTR_DETACH = 0x0001;

// Host thread stacks are never smaller than this, whatever the console size.
constexpr uint32_t OS_HOST_MIN_STACK = 256 * 1024;

// The thread control block.  The engine places it inside its own claims, so it
// is a plain record; the host state lives behind m_pHost.
struct OSThread {
  void* m_pHost;                                  // host thread record (owned by the layer)
  void* m_apSpecific[OS_THREAD_SPECIFIC_MAX];     // per-thread slots
  int32_t m_Priority;                             // kept for the record
  uint16_t m_Attr;
  uint16_t m_Pad;
};

// Creates a thread, suspended.  Stack and StackSize describe the console stack
// (Stack is its top end); the host thread gets its own stack of at least
// OS_HOST_MIN_STACK bytes.  Returns FALSE when the host refuses.
BOOL OSCreateThread(OSThread* thread, OSThreadStartFunction fn, void* arg, void* stack,
                    uint32_t stackSize, int32_t priority, uint16_t attr);
// Decrements the suspend count; the thread runs when it reaches 0.  Returns the
// count before the call.
int32_t OSResumeThread(OSThread* thread);
// Increments the suspend count, stopping the thread at once.  Returns the count
// before the call.
int32_t OSSuspendThread(OSThread* thread);
// Waits for the thread to end; its exit value is stored in *val when val is set.
BOOL OSJoinThread(OSThread* thread, void** val);
// Ends the calling thread (which must have been made by OSCreateThread).
[[noreturn]] void OSExitThread(void* val);
BOOL OSIsThreadTerminated(OSThread* thread);
BOOL OSIsThreadSuspended(OSThread* thread);
// The calling thread's control block.  Threads the layer did not create (the
// initial thread, threads that libraries start) get one of their own on first
// call, with empty slots.
OSThread* OSGetCurrentThread();
BOOL OSSetThreadPriority(OSThread* thread, int32_t priority);
int32_t OSGetThreadPriority(OSThread* thread);
void OSSetThreadSpecific(int32_t index, void* ptr);
void* OSGetThreadSpecific(int32_t index);
void OSYieldThread();
// Releases the host record of a thread that has ended and been joined; the
// control block may then be reused or released by its owner.
void HostOSReleaseThread(OSThread* thread);

// Scheduler and interrupt switches.  On the host they form one process-wide
// recursive lock, so code that relied on "no other thread runs now" keeps a
// consistent view of what it protects.
int32_t OSDisableScheduler();
int32_t OSEnableScheduler();
BOOL OSDisableInterrupts();
BOOL OSRestoreInterrupts(BOOL level);
// Whether the calling thread holds the interrupt lock.
bool HostOSInterruptsDisabled();
// Runs pFn(pArg) on the calling thread as soon as it no longer holds the
// interrupt lock: at once when it holds none, else when its outermost
// OSRestoreInterrupts gives the lock back.  The sound layer calls voice-drop
// callbacks this way, never under a lock.
void HostOSRunWhenInterruptsRestored(void (*pFn)(void*), void* pArg);

// ---------------------------------------------------------------------------
// Mutexes, condition variables and thread queues
// ---------------------------------------------------------------------------
// The records hold host state in place; they must be initialised before use and
// never copied.  Sizes are checked against the host types in the implementation.
struct OSMutex {
  alignas(16) unsigned char m_Host[128];
};
struct OSCond {
  alignas(16) unsigned char m_Host[128];
};
struct OSThreadQueue {
  alignas(16) unsigned char m_Host[128];
};

// A mutex counts nested locks by its owner.
void OSInitMutex(OSMutex* mutex);
void OSLockMutex(OSMutex* mutex);
void OSUnlockMutex(OSMutex* mutex);
BOOL OSTryLockMutex(OSMutex* mutex);

// OSWaitCond releases the mutex completely (whatever its nesting), waits for a
// signal and takes the mutex back with the same nesting.  A signal that finds
// no waiter is remembered and ends the next wait at once, so a wake-up is never
// lost between a waiter's test and its wait: a signaller that sets its flag
// before signalling needs no lock.  Waiters must tolerate an early return, as
// with any condition variable.
void OSInitCond(OSCond* cond);
void OSWaitCond(OSCond* cond, OSMutex* mutex);
void OSSignalCond(OSCond* cond);

// A queue of sleeping threads.  OSWakeupThread wakes every sleeper; when none
// sleeps, the wake-up is remembered for the next OSSleepThread.
void OSInitThreadQueue(OSThreadQueue* queue);
void OSSleepThread(OSThreadQueue* queue);
void OSWakeupThread(OSThreadQueue* queue);

// Host bridge for tests that must know where another thread is, instead of
// guessing by time: how many threads are blocked waiting to own the mutex, and
// how many sleep on the queue (counted from the moment a wake-up reaches them).
int32_t HostOSMutexWaiters(OSMutex* mutex);
int32_t HostOSThreadQueueSleepers(OSThreadQueue* queue);

// ---------------------------------------------------------------------------
// Memory arenas
// ---------------------------------------------------------------------------
// Both arenas lie in one host reservation, each 32 KiB-aligned, so that one
// base address serves 32-bit offsets into either.  The reservation is made on
// first use.  Lo and Hi are the free range the program may still take.
void* OSGetMEM1ArenaLo();
void* OSGetMEM1ArenaHi();
void* OSGetMEM2ArenaLo();
void* OSGetMEM2ArenaHi();
void OSSetMEM1ArenaLo(void* lo);
void OSSetMEM1ArenaHi(void* hi);
void OSSetMEM2ArenaLo(void* lo);
void OSSetMEM2ArenaHi(void* hi);

// Physical addresses: the sound hardware reads its voice memory by 32-bit
// physical address.  On the host a physical address is the offset from the
// start of the arenas' reservation plus OS_PHYSICAL_BASE, so 0 is never one.
// An address outside the arenas answers 0 (reported once).  Arenas larger
// than OS_MAX_ARENA_TOTAL together are refused, so that every physical
// address doubled (the sound hardware's 4-bit sample addresses) fits 32 bits.
constexpr uint32_t OS_PHYSICAL_BASE = 0x10000000u;
constexpr uint32_t OS_MAX_ARENA_TOTAL = 0x40000000u;
uint32_t OSCachedToPhysical(const void* caddr);
// The host address of a physical address; null outside the arenas.
void* OSPhysicalToCached(uint32_t paddr);

// The memory kept over the last restart.  Always empty on the host.
void OSGetSavedRegion(void** start, void** end);

constexpr uint32_t OS_ARENA_ALIGNMENT = 32 * 1024;
constexpr uint32_t OS_DEFAULT_MEM1_SIZE = 24u * 1024 * 1024;
constexpr uint32_t OS_DEFAULT_MEM2_SIZE = 64u * 1024 * 1024;

// Sizes of the arenas; effective only before the first arena call (the
// environment variables ORBIAN_MEM1_SIZE and ORBIAN_MEM2_SIZE give them too,
// in bytes).  Each is rounded up to a multiple of 32 KiB.  Returns false when
// the reservation exists already, or when the two add up to more than
// OS_MAX_ARENA_TOTAL (environment sizes past it are refused with a message
// and the defaults used).
bool HostOSConfigureArenas(uint32_t mem1Size, uint32_t mem2Size);
// Asks for the arenas' first-touch page faults to be taken once, when the
// arenas are made (in huge pages where the host offers them), instead of one
// by one as the heaps first reach each page.  The programs ask at start-up,
// before heap 0 exists; tests do not, so that each test process starts
// quickly.  Effective only before the first arena call; returns false when the
// reservation exists already.
bool HostOSPrefaultArenas();
// The whole reservation: base and size in bytes.
uintptr_t HostOSGetArenaBase();
uint32_t HostOSGetArenaSize();
// True when [p, p + size) lies inside the reservation.
bool HostOSInArenas(const void* p, size_t size = 1);
// The original extent of each arena (before any Lo/Hi move).
void HostOSGetMEM1Extent(void** start, void** end);
void HostOSGetMEM2Extent(void** start, void** end);

// ---------------------------------------------------------------------------
// Reset and power buttons, leaving the program
// ---------------------------------------------------------------------------
typedef void (*OSPowerCallback)();
// The callback runs on the layer's own callback thread (never in a signal
// handler) when power is requested: SIGINT, SIGTERM or the window closing.
// Installing a callback installs the SIGINT/SIGTERM handlers; until then the
// signals keep their default action.
OSPowerCallback OSSetPowerCallback(OSPowerCallback callback);
// True while the reset button is held (a key on the host).
BOOL OSGetResetButtonState();

// Each ends the program: restart runs it again from its start with the same
// arguments; the others end the process with status 0, or with the status
// of a failure recorded meanwhile (HostOSSetFailureStatus).
[[noreturn]] void OSRestart(uint32_t resetCode);
[[noreturn]] void OSShutdownSystem();
[[noreturn]] void OSReturnToMenu();
[[noreturn]] void OSReturnToDataManager();
// Records that the run failed although it goes on: something the command
// line asked for (a screenshot that could not be written), or a fault a
// player was shown (a disc that cannot be read).  Shutdown and the returns to
// the console's menus then end the process with `status` instead of 0, so
// the run does not end as a good one however it is left.  The first failure
// recorded wins; 0 is ignored.  Clearing forgets it (tests that start again).
void HostOSSetFailureStatus(int status);
int HostOSGetFailureStatus();
void HostOSClearFailureStatus();

// The fatal-error screen: the text goes to standard error and the process ends
// with a non-zero status (HOST_OS_FATAL_STATUS).
constexpr int HOST_OS_FATAL_STATUS = 3;
[[noreturn]] void OSFatal(uint32_t foregroundRGBA, uint32_t backgroundRGBA, const char* msg);
[[noreturn]] void OSPanic(const char* file, int line, const char* fmt, ...);

// Debug channel output.
void OSReport(const char* fmt, ...);

// Host bridge: the reset key, power requests from host events, and whether a
// power request has been seen (the programs and tests read it).
void HostOSSetResetButton(bool down);
// How often the reset button has been read, so that a test holding the button
// knows when the engine has seen it held (its release may follow then).
uint32_t HostOSResetButtonReads();
void HostOSRequestPower();
bool HostOSPowerRequested();
// Tests that request power and go on: the request counts as never made (the
// power callback has run already).
void HostOSForgetPowerRequest();
// Installs the SIGINT/SIGTERM handlers and starts the callback thread.
void HostOSInstallSignalHandlers();

// What the leaving calls do; tests replace it to observe them without ending.
enum class HostOSExitKind { Restart, Shutdown, ReturnToMenu, ReturnToDataManager, Fatal };
typedef void (*HostOSExitHook)(HostOSExitKind kind, int status);
HostOSExitHook HostOSSetExitHook(HostOSExitHook hook);

// The program's arguments, kept for OSRestart.
void HostOSSetArguments(int argc, char** argv);

// After this many presented frames (HostOSFramePresented), headless or in a
// window, the layer presses the power button once; 0 = never.
void HostOSSetFrameLimit(int32_t frames);

// ---------------------------------------------------------------------------
// Protection ranges and the error handler
// ---------------------------------------------------------------------------
// The console protects up to four ranges (channels 0-3) against access; an
// access inside one raises the protection error, whose handler receives the
// channel as a bit of `dsisr` (1 << channel) and the faulting address as `dar`.
// On the host the ranges are the guard pages below thread stacks, which are
// inaccessible already: OSProtectRange only records them, and a fault inside
// a recorded range (SIGSEGV or SIGBUS, handled on the faulting thread's
// alternate signal stack) calls the handler.  A fault anywhere else keeps the
// default action.  The handler is not expected to return.
struct OSContext;
typedef uint16_t OSError;
constexpr OSError OS_ERROR_PROTECTION = 15;
typedef void (*OSErrorHandler)(OSError error, OSContext* context, uint32_t dsisr, uintptr_t dar);
constexpr uint32_t OS_PROTECT_CHAN_COUNT = 4;
constexpr uint32_t OS_PROTECT_CONTROL_NONE = 0;
OSErrorHandler OSSetErrorHandler(OSError error, OSErrorHandler handler);
// Records [addr, addr + nBytes) as channel `chan`; nBytes 0 clears it.
void OSProtectRange(uint32_t chan, void* addr, uint32_t nBytes, uint32_t control);

// The inaccessible guard below a thread's stack (its lowest address side),
// whole pages.  Every thread the layer starts has one and an alternate signal
// stack; for the program's initial thread the guard is the page below the
// lowest address its stack may grow to, and it gets its alternate signal
// stack here.  FALSE when the guard cannot be found.
BOOL HostOSGetStackGuard(OSThread* thread, void** start, uint32_t* size);

// ---------------------------------------------------------------------------
// Clock control
// ---------------------------------------------------------------------------
// Real: the host's monotonic clock.  Virtual (headless runs): advances by one
// frame period per presented frame.  The thread that runs the frames (the one
// that chose the virtual clock, then the one that presents) reads only that,
// however long a frame takes in real time, so a run is the same every time on
// an idle or a busy machine; other threads read it too, but follow real time
// once no frame has been presented for a second (never running back), so a
// thread that waits on the clock never waits for ever.  Manual (tests): moves
// only when told.  Every change carries the reading over; a virtual clock
// that nothing has read before starts at 0.
enum class HostOSClockMode { Real, Virtual, Manual };
void HostOSSetClockMode(HostOSClockMode mode);
// The time base as the thread that runs the frames reads it (on the virtual
// clock, without the real time that other threads follow through a stall);
// OSGetTime on the other clocks.  The null sound device mixes up to it.
OSTime HostOSFrameTime();
// Keeps the calling thread, and every thread it starts from then on, on the
// processor it runs on now (the one the system chose for the program when it
// started).  A headless run on the virtual clock calls it before it starts
// any thread: its threads take turns (each frame waits for the sound
// device's steps and the loads), and a hand-off between processors costs far
// more than the work it hands off, most of all on a busy machine (a played
// quiz on two busy processors: 45 s spread over both, 12 s kept on one).
// FALSE, changing nothing, where the system refuses.
BOOL HostOSKeepToOneProcessor();
HostOSClockMode HostOSGetClockMode();
// How long the virtual clock waits for a frame before the other threads'
// reading follows real time, and how much the frame thread may sleep within
// one frame before its sleeps move its clock (1 s at start; 0 or less puts
// that back).  After a stall the other threads' clock stands until the frames
// catch up with it, so it never runs back.
void HostOSSetVirtualClockStall(int64_t milliseconds);
// On the virtual clock: the real time, in nanoseconds, left before the other
// threads' clock starts following real time if no frame comes meanwhile (0
// once it does).
// On any other clock -1.  A thread that waits for the clock to move sleeps
// this long instead of polling it (the whole limit while the frame-end hook
// holds the clock, see HostOSSetFrameEndHook).
int64_t HostOSVirtualClockStallsIn();
// One frame was presented, headless or in a window: it counts towards the
// frame limit, and the virtual clock moves by `period` ticks; then the
// present hook runs on the presenting thread (the sound layer's null device
// mixes the audio frames the clock has reached before the present returns),
// before the paced threads' pass of the frame (HostOSPaceAcquire).
void HostOSFramePresented(OSTime period);
typedef void (*HostOSPresentHook)();
HostOSPresentHook HostOSSetPresentHook(HostOSPresentHook hook);
// On the virtual clock each sleep of the thread that runs the frames runs the
// sleep hook on that thread with the sleep's length, before the sleep (the
// sound layer's null device mixes that much sound ahead of the clock, so that
// a frame waiting for the sound ends in the same frame every time rather than
// once real time has passed).  Answers the hook it replaces.
typedef void (*HostOSSleepHook)(OSTime ticks);
HostOSSleepHook HostOSSetSleepHook(HostOSSleepHook hook);
// On the virtual clock the end of every frame (presented, or run without a
// picture) runs the frame-end hook on the thread that runs the frames, before
// the clock moves and before the present hook; the clock stands still while
// the hook runs (it neither moves nor stalls), so the hook can wait for work
// of other threads (the game waits for its loads) without that wait showing
// in the game's time.  Answers the hook it replaces.
typedef void (*HostOSFrameEndHook)();
HostOSFrameEndHook HostOSSetFrameEndHook(HostOSFrameEndHook hook);
// Frames presented since the program started (what input scripts count).
uint32_t HostOSFramesPresented();

// Paced threads.  A thread whose work must keep in step with the frames of a
// headless run (a movie's decoder, whose progress the game reads every frame)
// takes a slot before it starts and calls HostOSPaceWait before each pass of
// its work.  On the virtual clock each frame (presented, or run without a
// picture), and each sleep of the thread that runs the frames, lets every
// paced thread run one pass and returns only once that pass is done, so a
// pass falls in the same frame every time however busy the machine; a pass
// that takes more than 15 seconds (a hung thread, not a slow one) is
// reported once and not waited for until its thread waits again.  On any other clock, and once the
// slot is released, the wait is a sleep of `sleepMs`.
// A free slot, or -1 when all are taken (the thread then runs unpaced).
int32_t HostOSPaceAcquire();
void HostOSPaceWait(int32_t slot, uint32_t sleepMs);
// From any thread: the slot's thread no longer waits for frames (a thread
// being stopped must end whether or not frames come).  -1 is ignored.
void HostOSPaceRelease(int32_t slot);
// Releases the slot and lets it be taken again; by its thread as it ends.
void HostOSPaceFree(int32_t slot);
// Manual clock: move by `ticks`.
void HostOSAdvanceClock(OSTime ticks);
// Added to every reading of the time base (tests use it to reach a wrap).
void HostOSSetTimeOffset(OSTime offset);
OSTime HostOSGetTimeOffset();

// Processor set-up of the console's fast float/integer conversions: sets the
// calling thread's quantisation registers 2-5 (see Platform/Processor.h).
void OSInitFastCast();
