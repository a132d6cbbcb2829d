// The sample disc's registry ("QF.reg"): every key of the engine's table at
// its default, checked on the table installed in the system record.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "QFSys/QFSys.h"

inline void ExpectSampleRegistryDefaults() {
  EXPECT_STREQ(QFSys_GetRegString("warninglevel", nullptr), "normal");
  EXPECT_STREQ(QFSys_GetRegString("debuglog", nullptr), "none");
  EXPECT_STREQ(QFSys_GetRegString("User", nullptr), "");
  EXPECT_STREQ(QFSys_GetRegString("mcardassetpath", nullptr), "//");
  EXPECT_STREQ(QFSys_GetRegString("mcardiconpath", nullptr), "");
  EXPECT_STREQ(QFSys_GetRegString("mcardbannerpath", nullptr), "");
  EXPECT_EQ(QFSys_GetRegInt("mcardiconspeed", 0), 2);
  EXPECT_EQ(QFSys_GetRegInt("ambient", 0), static_cast<int32_t>(0x80808000u));
  EXPECT_EQ(QFSys_GetRegInt("GPI", 1), 0);
  EXPECT_EQ(QFSys_GetRegInt("soaktest", 0), -1);
}
