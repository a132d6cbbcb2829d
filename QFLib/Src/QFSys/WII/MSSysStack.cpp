// Stack guards: four protection channels, each guarding the end of one
// thread's stack.  A thread that runs into its guard stops the program with a
// report naming the thread.
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "Platform/OS.h"
#include "QFDebug/QFDebug.h"
#include "QFSys/MSSys.h"

namespace {
bool s_bEnabledChannels[MSSYS_PROTECT_CHANNELS];
const char* s_pProtectThreads[MSSYS_PROTECT_CHANNELS];

void WriteAll(int Fd, const char* pText, size_t Length) {
  while (Length > 0) {
    const ssize_t Written = write(Fd, pText, Length);
    if (Written <= 0) return;
    pText += Written;
    Length -= static_cast<size_t>(Written);
  }
}
}  // namespace

void MSSys_ProtectStack(OSThread* pThread, int32_t Chan, const char* pName) {
  if (Chan < 0 || Chan >= MSSYS_PROTECT_CHANNELS) {
    // Only four channels exist; marking one outside them would write past the
    // channel tables.
    QFFAILF("Invalid Chan (%d)", Chan);
    return;
  }
  QFASSERTF(!s_bEnabledChannels[Chan], "Channel is already protecting a stack (%d)", Chan);
  s_bEnabledChannels[Chan] = true;
  s_pProtectThreads[Chan] = pName;
  // The console guards 1,024 bytes at the stack's end; the host's guard is
  // the whole pages below the stack, which are inaccessible already.
  void* pStart = nullptr;
  uint32_t Size = 0;
  if (HostOSGetStackGuard(pThread, &pStart, &Size))
    OSProtectRange(static_cast<uint32_t>(Chan), pStart, Size, OS_PROTECT_CONTROL_NONE);
  OSSetErrorHandler(OS_ERROR_PROTECTION, MSSys_ProtectStackErrorHandler);
}

// Runs on the faulting thread's alternate signal stack: it formats into a
// local buffer and writes without the standard streams' locks.
void MSSys_ProtectStackErrorHandler(OSError Error, OSContext*, uint32_t Dsisr, uintptr_t Dar) {
  if (Error != OS_ERROR_PROTECTION) return;
  const char* pLabel = "Unknown";
  for (int32_t Chan = 0; Chan < MSSYS_PROTECT_CHANNELS; ++Chan)
    if ((Dsisr & (1u << Chan)) && s_pProtectThreads[Chan]) {
      pLabel = s_pProtectThreads[Chan];
      break;
    }
  char Text[256];
  const int Length =
      std::snprintf(Text, sizeof(Text), "STACK OVERWRITE: Detected on %s thread at 0x%08" PRIXPTR "\n", pLabel, Dar);
  if (Length > 0) WriteAll(STDOUT_FILENO, Text, static_cast<size_t>(Length) < sizeof(Text) ? Length : sizeof(Text) - 1);
  WriteAll(STDERR_FILENO, "STOP\n", 5);
  std::abort();
}

void MSSys_UnprotectStack(int32_t Chan) {
  if (Chan < 0 || Chan >= MSSYS_PROTECT_CHANNELS) return;
  s_bEnabledChannels[Chan] = false;
  s_pProtectThreads[Chan] = nullptr;
  OSProtectRange(static_cast<uint32_t>(Chan), nullptr, 0, OS_PROTECT_CONTROL_NONE);
}

void MSSys_ResetStackGuards() {
  for (int32_t Chan = 0; Chan < MSSYS_PROTECT_CHANNELS; ++Chan) {
    s_bEnabledChannels[Chan] = false;
    s_pProtectThreads[Chan] = nullptr;
    OSProtectRange(static_cast<uint32_t>(Chan), nullptr, 0, OS_PROTECT_CONTROL_NONE);
  }
}

const char* MSSys_GetProtectedLabel(int32_t Chan) {
  if (Chan < 0 || Chan >= MSSYS_PROTECT_CHANNELS || !s_bEnabledChannels[Chan]) return nullptr;
  return s_pProtectThreads[Chan];
}
