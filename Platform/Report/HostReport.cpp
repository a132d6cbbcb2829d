// Error reports of the console layer (see HostReport.h).
#include "Platform/HostReport.h"

#include <cstdarg>
#include <cstdio>

namespace {
std::atomic<HostReportHook> s_Hook{nullptr};
std::atomic<bool> s_Quiet{false};
std::atomic<uint32_t> s_Count{0};
// Sites compare their own generation with this one; 0 is never current, so a
// fresh site always reports once.
std::atomic<uint32_t> s_Generation{1};
}  // namespace

HostReportHook HostSetReportHook(HostReportHook hook) { return s_Hook.exchange(hook); }
void HostSetReportQuiet(bool quiet) { s_Quiet = quiet; }
uint32_t HostReportCount() { return s_Count.load(); }

void HostReport(const char* fmt, ...) {
  char text[1024];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(text, sizeof text, fmt ? fmt : "(no text)", ap);
  va_end(ap);
  s_Count.fetch_add(1);
  if (!s_Quiet.load()) std::fprintf(stderr, "%s\n", text);
  if (HostReportHook hook = s_Hook.load()) hook(text);
}

bool HostReportSite::Arm() {
  uint32_t current = s_Generation.load(std::memory_order_relaxed);
  uint32_t seen = generation.load(std::memory_order_relaxed);
  if (seen == current) return false;
  return generation.compare_exchange_strong(seen, current);
}

void HostReportRearmSites() { s_Generation.fetch_add(1); }
