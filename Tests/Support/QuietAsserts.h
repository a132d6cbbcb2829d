// Fuzz targets drive the code into its checks on purpose: their assertion
// reports are expected and are dropped unprinted.
//
//   QFDEBUG_QUIET_ASSERTS();   // once, at namespace scope of the target
#pragma once

#include "QFDebug/QFDebug.h"

inline void QuietAssertReport(const char*, int32_t, const char*, const char*, int32_t*, tAssertLevel) {}

#define QFDEBUG_QUIET_ASSERTS() \
  [[maybe_unused]] static const bool s_bQuietAsserts = (QFDebug_SetReportHook(QuietAssertReport), true)
