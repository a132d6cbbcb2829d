// The environment table.
#include "QFEnv/QFEnv.h"

#include <cmath>

#include "QFDebug/QFDebug.h"

// Builds a climate of twelve monthly temperatures and rainfalls from a handful of extremes, each
// as a cosine wave that peaks in its given month, and keeps the parameters last used.
qfenvlocation g_Location;
qfenvparams g_Params;
uint32_t g_bInitialised = 0;
uint32_t g_WeatherFlags = 0;
uint32_t g_bClockSet = 0;
msenvconditions g_Conditions;
msenvdaywind g_DayWind;
const int32_t g_MonthLength[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

void QFEnv_Initialise() {
  // Set first, since QFEnv_CreateClimate asserts on it.
  g_bInitialised = 1;
  g_Params = {QFENVMONTH_JULY, 20.0f, -3.0f, QFENVMONTH_OCTOBER, 20.0f, 10.0f};
  QFEnv_CreateClimate(&g_Location.Climate, &g_Params);
  g_Location.Longitude = 0;
  g_Location.Latitude = 70;
  g_WeatherFlags = 0;
  g_bClockSet = 0;
}

void QFEnv_CreateClimate(qfenvclimate* pClimate, const qfenvparams* pParams) {
  QFASSERT(g_bInitialised != 0, "QFEnv not initialised");
  if (!pClimate || !pParams) {
    // There is nothing to build from or into.
    QFFAIL("Invalid parameters");
    return;
  }
  QFEnv_CalculateClimateWave(pClimate->Temperature, pParams->MaxTemp, pParams->MinTemp, pParams->HotMonth);
  QFEnv_CalculateClimateWave(pClimate->RainFall, pParams->MaxFall, pParams->MinFall, pParams->WetMonth);
  const qfenvparams Params = *pParams;
  g_Params = Params;
}

void QFEnv_CalculateClimateWave(float* pMonth, float Max, float Min, qfenvmonth MaxMonth) {
  const float Step = 3.14159265f / 6.0f;
  // At i equal to MaxMonth the angle is a full turn, so the cosine is 1 and gives Max; six months
  // away it is -1 and gives Min. With 20 and -3, three months away gives 8.5.
  for (int32_t i = 0; i < 12; ++i)
    pMonth[i] = Min + (Max - Min) / 2.0f * (1.0f + std::cos(Step * static_cast<float>(i + 12 - MaxMonth)));
}
