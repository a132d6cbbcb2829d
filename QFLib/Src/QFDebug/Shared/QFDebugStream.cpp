// Debug streams: the debug channel, the debug log and the assertion stream.
#include "QFDebug/QFDebugStream.h"

#include <atomic>
#include <cstring>

#include "QFDebug/QFDebug.h"
#include "QFDebug/Shared/QFDebugInternal.h"
#include "QFFile/QFFile.h"
#include "QFSys/QFSys.h"

namespace {
// Holds the installed debug streams and the code behind them: one writes to the debug channel, one
// appends to a log file, one raises an assertion from the text it is given. The stream pointers
// are stored with release and loaded with acquire, so a thread that picks up a stream also sees
// what was written to it before it was installed. Channel and log output take the shared output
// mutex, and both drop text while their active flag is off.
std::atomic<tQFDebugStream*> s_pTTyStream{nullptr};
std::atomic<tQFDebugStream*> s_pFileStream{nullptr};
std::atomic<tQFDebugStream*> s_pAssertStream{nullptr};

// The longest name the log takes, before its extension: the file name with
// ".txt" must fit the stream's 128 characters.
constexpr size_t MAX_LOG_NAME = 120;
// Text of one log output before its closing "\r\n\r\n".
[[maybe_unused]] constexpr int32_t MAX_LOG_TEXT = 1016;
}  // namespace

// ---------------------------------------------------------------------------
// The installed streams
// ---------------------------------------------------------------------------
tQFDebugStream* tQFDebug::GetTTyStream() {
  // With nothing installed the built-in channel stream answers, so this getter does not return
  // null, while the file and assertion getters can.
  if (tQFDebugStream* pStream = s_pTTyStream.load(std::memory_order_acquire)) return pStream;
  static tDebugTTyStream s_TTyStream;
  return &s_TTyStream;
}
void tQFDebug::SetTTyStream(tQFDebugStream* pStream) { s_pTTyStream.store(pStream, std::memory_order_release); }
tQFDebugStream* tQFDebug::GetFileStream() { return s_pFileStream.load(std::memory_order_acquire); }
void tQFDebug::SetFileStream(tQFDebugStream* pStream) { s_pFileStream.store(pStream, std::memory_order_release); }
tQFDebugStream* tQFDebug::GetAssertStream() { return s_pAssertStream.load(std::memory_order_acquire); }
void tQFDebug::SetAssertStream(tQFDebugStream* pStream) { s_pAssertStream.store(pStream, std::memory_order_release); }

void QFDebug_ResetStreams() {
  s_pTTyStream = nullptr;
  s_pFileStream = nullptr;
  s_pAssertStream = nullptr;
  // The slot was emptied above, so this opens the built-in stream rather than a previously
  // installed one.
  tQFDebug::GetTTyStream()->Open("");
}

void tDebugSwitchedStream::Open(const char*) { m_Active = true; }
void tDebugSwitchedStream::Close() { m_Active = false; }
bool tDebugSwitchedStream::Active() { return m_Active; }

// ---------------------------------------------------------------------------
// The debug channel
// ---------------------------------------------------------------------------
void tDebugTTyStream::Output(const char* pText) {
  if (!m_Active || !pText) return;
  // The mutex is recursive, so a print hook that writes debug text itself can take it again on the
  // same thread.
  std::lock_guard<std::recursive_mutex> Lock(QFDebug_OutputMutex());
  MSDebug_WriteChannel(pText);
}

// ---------------------------------------------------------------------------
// The debug log
// ---------------------------------------------------------------------------
bool QFDebug_IsValidLogName(const char* pName) {
  if (!pName || !pName[0] || pName[0] == '.') return false;
  // Looks at no more than 121 characters, enough to tell that a name is too long. The longest
  // accepted name needs 120 + 4 + 1 = 125 characters with its extension and terminator.
  const size_t Length = strnlen(pName, MAX_LOG_NAME + 1);
  if (Length > MAX_LOG_NAME) return false;
  if (std::strpbrk(pName, "/\\") || std::strstr(pName, "..")) return false;
  return true;
}

void tDebugFileStream::Open(const char* pName) {
#if !ORBIAN_RELEASE_BUILD
  // A refused name changes nothing: a log that is already open keeps its file and stays active.
  if (!QFDebug_IsValidLogName(pName)) return;
  QFFile_AddExtension(pName, "txt", m_Filename);
  // Must come before the header lines, which go through this stream's own Output and would be
  // dropped while it is inactive.
  m_Active = true;
  const tQFRTC* pDate = QFSys_GetDate();
  QFDebug_Printf(this, "------------------------------------------\n");
  QFDebug_Printf(this, "DEBUG LOG for version '%s'\n", QFSys_GetProgramVersionName());
  QFDebug_Printf(this, "Created : %d/%d/%d %d:%d:%d\n", pDate->m_Day, pDate->m_Month, pDate->m_Year, pDate->m_Hour,
                 pDate->m_Minute, pDate->m_Second);
  QFDebug_Printf(this, "------------------------------------------\n");
#else
  (void)pName;
#endif
}

void tDebugFileStream::Output(const char* pText) {
#if !ORBIAN_RELEASE_BUILD
  if (!m_Active || !pText) return;
  char Buffer[MAX_LOG_TEXT + 8];
  int32_t Length = 0;
  for (const char* p = pText; *p; ++p) {
    // A newline is written as "\r\n" and is taken whole or not at all. With Length at 1015 it
    // would need 1017 characters, so the text ends there without a lone '\r'.
    const int32_t Needed = *p == '\n' ? 2 : 1;
    if (Length + Needed > MAX_LOG_TEXT) break;
    if (*p == '\n') Buffer[Length++] = '\r';
    Buffer[Length++] = *p;
  }
  // The fifth byte is the terminator. At most 1016 + 5 = 1021 of the buffer's 1024 bytes are used.
  std::memcpy(Buffer + Length, "\r\n\r\n", 5);
  std::lock_guard<std::recursive_mutex> Lock(QFDebug_OutputMutex());
  MSDebug_AppendStringToFile(m_Filename, Buffer);
#else
  (void)pText;
#endif
}


// ---------------------------------------------------------------------------
// The assertion stream
// ---------------------------------------------------------------------------
void tDebugAssertStream::Output(const char* pText) {
  // One flag serves the whole function, so all text sent through this stream counts as the same
  // assertion site.
  static int32_t s_IgnoreAlways = 0;
  if (!MSDebug_SiteFailed(&s_IgnoreAlways))
    MSDebug_AssertFired(QFDEBUG_SITE_FILE_, __LINE__, "Output", pText, &s_IgnoreAlways, ASSERT_DEFAULT);
}
