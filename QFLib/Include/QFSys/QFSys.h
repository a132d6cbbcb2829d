// The engine's system module: the system record with language, locality and
// the registry, the system enumerations and small byte-order helpers.
#pragma once

#include <cstdint>

enum tQFSysLanguage : int32_t {
  QFSYS_LANG_NOTSUPPORTED = -1,
  QFSYS_ENGLISH = 0,
  QFSYS_GERMAN = 1,
  QFSYS_FRENCH = 2,
  QFSYS_SPANISH = 3,
  QFSYS_ITALIAN = 4,
  QFSYS_JAPANESE = 5,
  QFSYS_DANISH = 6,
  QFSYS_SWEDISH = 7,
  QFSYS_DUTCH = 8,
  QFSYS_NORWEGIAN = 9,
  QFSYS_PORTUGUESE = 10,
  QFSYS_NUMLANGUAGES = 11,
};

enum tQFSysLocality : int32_t {
  QFSYS_DEFAULTLOCALITY = -1,
  QFSYS_GB = 0,
  QFSYS_US = 1,
  QFSYS_CA = 2,
  QFSYS_NUMLOCALITIES = 3,
};

enum tQFSysTerritory : int32_t {
  QFSYS_AMERICA = 0,
  QFSYS_EUROPE = 1,
  QFSYS_JAPAN = 2,
  QFSYS_CHINA = 3,
  QFSYS_KOREA = 4,
};

enum tQFSysDevSystem : int32_t {
  QFSYS_UNKNOWNDEVSYSTEM = 0,
  QFSYS_RETAIL = 1,
  QFSYS_DEBUG = 2,
  QFSYS_DEVKIT = 3,
};

enum tQFSysPlatform : int32_t {
  QFSYS_PS2 = 0,
  QFSYS_PC = 1,
  QFSYS_XBOX = 2,
  QFSYS_WII = 3,
  QFSYS_WINCE = 4,
  QFSYS_PSP = 5,
  QFSYS_XB360 = 6,
  QFSYS_DS = 7,
};

enum tQFSysSoundMode : int32_t {
  QFSYS_SOUND_NOTSUPPORTED = -1,
  QFSYS_MONO = 0,
  QFSYS_STEREO = 1,
  QFSYS_3DSTEREO = 2,
  QFSYS_DOLBYSURROUND = 3,
  QFSYS_FOURCHANNELSURROUND = 4,
  QFSYS_DOLBYPROLOGICII = 5,
  QFSYS_DOLBYDIGITAL = 6,
  QFSYS_DTS = 7,
};

enum tQFSysScreenAspect : int32_t {
  QFSYS_SCREENASPECT_NOTSUPPORTED = -1,
  QFSYS_SCREENASPECT_NORMAL = 0,
  QFSYS_SCREENASPECT_WIDESCREEN = 1,
  QFSYS_SCREENASPECT_LETTERBOX = 2,
};

// One registry entry: a name and a string or byte value (pData), or an
// integer (Int, with pData null).
struct tQFSys_Registry {
  const char* pID;
  const char* pData;
  uint32_t Int;
};

// The system module's record.
struct tMSSystem {
  tQFSysLanguage Language;
  tQFSysLocality Locality;  // QFSYS_DEFAULTLOCALITY when none is set
  int32_t FrameTime;        // not used
  int32_t NumRegs;          // registry entries; 0 until the registry is read
  tQFSys_Registry* pRegistry;
};
extern tMSSystem g_MSSystem;

tQFSysLanguage QFSys_GetLanguage();
bool QFSys_SetLanguage(tQFSysLanguage Language);
tQFSysLocality QFSys_GetLocality();
void QFSys_SetLocality(tQFSysLocality Locality);

// Registry look-ups: the first entry whose name equals ID without regard to
// case, in file order; Default when there is none.  A string key read as an
// integer answers 0, an integer key read as a string null.
const char* QFSys_GetRegString(const char* ID, const char* Default);
int32_t QFSys_GetRegInt(const char* ID, int32_t Default);
// Keeps nothing; returns 0.
int32_t QFSys_SetRegInt(const char* ID, int32_t Value);

// Reads the registry file ("QF.reg" for a null name; "*<address>,<size>" in
// hexadecimal names a block of memory) and returns its table, setting the
// count; null and 0 when there is nothing to read.  The table lives for the
// whole run.
tQFSys_Registry* QFSys_ReadConfig(int32_t& NumRegs, const char* pFileName);
// Parses registry text already in memory.  pText holds Size bytes of text
// and room for at least QFSYS_CONFIG_SPARE more; it is changed in place.
constexpr int32_t QFSYS_CONFIG_SPARE = 64;
tQFSys_Registry* QFSys_ParseConfig(int32_t& NumRegs, char* pText, int32_t Size);
// The next line of in-place text from the cursor, up to pEnd: line breaks
// (CR, LF, CR LF) and NULs before it are skipped, NULs inside it dropped, and
// it is moved back to the cursor and zero-terminated there.  The cursor is
// left after the line's break.  Returns null at pEnd.  pEnd must be writable.
char* MSSys_ReadLine(char** ppCursor, char* pEnd);

// Reverses the byte order of Count 32-bit (16-bit) values in place.
void QFSys_Reverse32(void* pWords, int32_t Count);
void QFSys_Reverse16(void* pValues, int32_t Count);

// ---------------------------------------------------------------------------
// Time
// ---------------------------------------------------------------------------
// Milliseconds since MSSys_InitialiseTimers, in 32 bits (it wraps after about
// 49 days; compare times with QFSys_TimeDiff).  Any thread may call it.  While
// the remote debugging link plays a recording back, the recorded time answers.
uint32_t QFSys_GetTime();
// Second - First in unsigned arithmetic, so a wrap of the clock between the
// two is handled.
uint32_t QFSys_TimeDiff(uint32_t First, uint32_t Second);
// The processor's tick counter and its ticks per second.
uint32_t QFSys_GetFastTime();
uint32_t QFSys_GetFastTimeFrequency();
// Scale × the video line being scanned now / 320.
uint32_t QFSys_GetFramePosition(uint32_t Scale);
// Sleeps the calling thread.
void QFSys_Sleep(uint32_t Milliseconds);

// ---------------------------------------------------------------------------
// Console settings
// ---------------------------------------------------------------------------
// The territory from the console's country code (QFSYS_AMERICA when the
// console cannot report one).
tQFSysTerritory QFSys_GetTerritory();
tQFSysPlatform QFSys_GetPlatform();
// The sound mode from the console setting; Mode is not used.
tQFSysSoundMode QFSys_RestoreSoundMode(tQFSysSoundMode Mode);
// True when the display runs in widescreen; Aspect is not used.
bool QFSys_RestoreScreenAspect(tQFSysScreenAspect Aspect);

// The calendar: the system date and time from the console's clock.
struct tQFRTC {
  int16_t m_Year;  // full year
  int8_t m_Month;  // 1..12
  int8_t m_Day;    // day of the month
  int8_t m_Hour;
  int8_t m_Minute;
  int8_t m_Second;
  int8_t m_DayOfWeek;  // 0 = Sunday
};
// Fills and returns one static record, overwritten by every call.
tQFRTC* QFSys_GetDate();
// The program's version text, shown on the assertion screen and in the debug
// log.  The development build only.
const char* QFSys_GetProgramVersionName();

// The game's first intro screen, shown during the engine's start-up.
class tQFIntroScreens {
 public:
  // Set by the game before the engine asks for it; null until then.
  static bool (*m_spDisplayFirstScreenFn)();
  // Runs the game's first screen; true when it showed one.
  static bool ShowInitialScreen();
};

// The kind of console the program runs on: a development kit, always.
tQFSysDevSystem QFSys_GetDevSystem();
