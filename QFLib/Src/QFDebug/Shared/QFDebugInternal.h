// Shared between the files of the debug module.
#pragma once

#include <cstdint>
#include <mutex>

#include "QFDebug/QFDebug.h"

// Serialises everything written on the debug channel and into the debug log,
// and the collection of early reports.  Recursive: an output may report.
std::recursive_mutex& QFDebug_OutputMutex();

// One scope of what the program is doing.
struct tScope {
  const char* m_pName;
  tWarningLevel m_WarningLevel;
  const char* m_pOwner;  // owner tags; empty for the global scope, may be null
};
// The innermost scope (entry 0, "GLOBAL", when none is open).
const tScope& QFDebug_CurrentScope();

// Each file's part of QFDebug_ResetState.
void MSDebug_ResetReportState();
void MSDebug_ResetScreenState();
void QFDebug_ResetStreams();

// Writes a finished text on the debug channel (the print hook when set, else
// standard error).
void MSDebug_WriteChannel(const char* pText);

// Bounded formatting: never writes past Size characters (terminator included),
// cuts the text when it does not fit, and leaves an empty text on a format
// error.
int32_t QFDebug_Format(char* pBuffer, int32_t Size, const char* pFormat, ...) QFDEBUG_PRINTF_FORMAT(3, 4);
int32_t QFDebug_VFormat(char* pBuffer, int32_t Size, const char* pFormat, va_list Args) QFDEBUG_PRINTF_FORMAT(3, 0);
