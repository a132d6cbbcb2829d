// Error reports of the console layer's graphics, display-list and texture
// services, and the window that a run opened.
//
// The console services cannot use the engine's assertions (the engine sits on
// top of them), so they report through this small channel: every report goes
// to standard error with a "GX:" style prefix and, when set, to a hook that
// tests read.  Reports of bad input that can repeat every frame (an invalid
// enumeration in a setter, a call from the wrong thread) are made once per
// site; HostReportRearmSites lets a test see them again.
#pragma once

#include <atomic>
#include <cstdint>

typedef void (*HostReportHook)(const char* message);

// Sets the hook that receives every report (after it is printed); returns the
// previous one.  Null removes it.
HostReportHook HostSetReportHook(HostReportHook hook);
// Silences the standard-error copy (tests that provoke reports on purpose).
void HostSetReportQuiet(bool quiet);
// Number of reports made since the start of the program.
uint32_t HostReportCount();

// printf-style report.
void HostReport(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// One report site: reports only the first time it fires in a "generation".
struct HostReportSite {
  std::atomic<uint32_t> generation{0};
  // True when the site should report now (and marks it reported).
  bool Arm();
};
// Lets every once-per-site report fire again.
void HostReportRearmSites();

// Reports once per site: HOST_REPORT_ONCE("fmt", args...).
#define HOST_REPORT_ONCE(...)                      \
  do {                                             \
    static HostReportSite hostReportSite_;         \
    if (hostReportSite_.Arm()) HostReport(__VA_ARGS__); \
  } while (0)
