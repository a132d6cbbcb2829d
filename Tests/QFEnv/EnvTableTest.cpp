// The environment table's start-up climate and its wave.
#include <gtest/gtest.h>

#include "QFEnv/QFEnv.h"
#include "Support/AssertRecorder.h"

// Checks the climate QFEnv_Initialise sets up, then one built by QFEnv_CreateClimate from given
// parameters. Both work on globals, so the tests first set the flags they depend on; here the
// weather and clock flags start nonzero to show that they get cleared. The climate arrays are
// indexed by month number, with December at 0.
TEST(EnvTable, StartUpClimate) {
  AssertRecorder Asserts;
  g_WeatherFlags = 7;
  g_bClockSet = 1;
  QFEnv_Initialise();
  EXPECT_EQ(g_bInitialised, 1u);
  EXPECT_FLOAT_EQ(g_Location.Climate.Temperature[7], 20.0f);
  EXPECT_FLOAT_EQ(g_Location.Climate.Temperature[1], -3.0f);
  EXPECT_FLOAT_EQ(g_Location.Climate.RainFall[10], 20.0f);
  EXPECT_FLOAT_EQ(g_Location.Climate.RainFall[4], 10.0f);
  // The wave is symmetric about July: k = 1 compares entries 6 and 8, and k = 5 compares 2 with 12
  // % 12 = 0.
  for (int32_t k = 1; k < 6; ++k)
    EXPECT_NEAR(g_Location.Climate.Temperature[7 - k], g_Location.Climate.Temperature[(7 + k) % 12], 1e-4) << k;
  EXPECT_EQ(g_Location.Longitude, 0);
  EXPECT_EQ(g_Location.Latitude, 70);
  EXPECT_EQ(g_Params.HotMonth, QFENVMONTH_JULY);
  EXPECT_EQ(g_Params.WetMonth, QFENVMONTH_OCTOBER);
  EXPECT_FLOAT_EQ(g_Params.MinFall, 10.0f);
  EXPECT_EQ(g_WeatherFlags, 0u);
  EXPECT_EQ(g_bClockSet, 0u);
  EXPECT_EQ(g_MonthLength[1], 29);
  EXPECT_EQ(Asserts.Count(), 0);
}

TEST(EnvTable, CreateClimateChecksAndCopiesItsParameters) {
  AssertRecorder Asserts;
  QFEnv_Initialise();
  const qfenvparams Params = {QFENVMONTH_FEBUARY, 30.0f, 10.0f, QFENVMONTH_DECEMBER, 5.0f, 1.0f};
  qfenvclimate Climate = {};
  g_bInitialised = 0;
  QFEnv_CreateClimate(&Climate, &Params);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(Asserts.Contains("QFEnv not initialised"));
#endif
  EXPECT_FLOAT_EQ(Climate.Temperature[2], 30.0f) << "the work goes on";
  EXPECT_FLOAT_EQ(Climate.Temperature[8], 10.0f);
  // May lies a quarter of the year from the February peak, so it gets the midpoint, (30 + 10) / 2
  // = 20.
  EXPECT_FLOAT_EQ(Climate.Temperature[5], 20.0f);
  EXPECT_FLOAT_EQ(Climate.RainFall[0], 5.0f) << "month 12 wraps onto entry 0";
  EXPECT_EQ(g_Params.HotMonth, QFENVMONTH_FEBUARY);

  // With the flag back and the recorder cleared, the two null calls account for the two reports.
  g_bInitialised = 1;
  Asserts.Clear();
  QFEnv_CreateClimate(nullptr, &Params);
  QFEnv_CreateClimate(&Climate, nullptr);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_EQ(Asserts.CountContaining("Invalid parameters"), 2);
#endif
}
