// The environment table: a location and a twelve-month climate built from a
// few parameters at start-up.
#pragma once

#include <cstdint>

#include "QFMaths/QFVector.h"

enum qfenvmonth : int32_t {
  QFENVMONTH_JANUARY = 1,
  QFENVMONTH_FEBUARY = 2,
  QFENVMONTH_MARCH = 3,
  QFENVMONTH_APRIL = 4,
  QFENVMONTH_MAY = 5,
  QFENVMONTH_JUNE = 6,
  QFENVMONTH_JULY = 7,
  QFENVMONTH_AUGUST = 8,
  QFENVMONTH_SEPTEMBER = 9,
  QFENVMONTH_OCTOBER = 10,
  QFENVMONTH_NOVEMBER = 11,
  QFENVMONTH_DECEMBER = 12,
};

// The climate's shape: the hottest and wettest months and the extremes.
struct qfenvparams {
  qfenvmonth HotMonth;
  float MaxTemp;
  float MinTemp;
  qfenvmonth WetMonth;
  float MaxFall;
  float MinFall;
};

// Twelve monthly values each.
struct qfenvclimate {
  float RainFall[12];
  float Temperature[12];
};

struct qfenvlocation {
  int32_t Longitude;
  int32_t Latitude;
  qfenvclimate Climate;
  void* History;  // not used
};

struct msenvconditions {
  qfvector WindDirection;
  qfvector SunPosition;
  qfvector MoonPosition;
  float CloudCover;
  int32_t PrecipType;
  float PrecipIntensity;
  float Temperature;
  float FogIntensity;
  float WindSpeed;
  float AmbientLight;
};

struct msenvdaywind {
  float Hour[24];
  float Delta[24];
  qfvector Direction;
  float Max;
};

extern qfenvlocation g_Location;
extern qfenvparams g_Params;
extern uint32_t g_bInitialised;
extern uint32_t g_WeatherFlags;
extern uint32_t g_bClockSet;
extern msenvconditions g_Conditions;  // not used
extern msenvdaywind g_DayWind;        // not used
extern const int32_t g_MonthLength[12];

// Sets the start-up climate: hottest in July (20.0 down to -3.0), wettest in
// October (20.0 down to 10.0), at longitude 0 and latitude 70.
void QFEnv_Initialise();
// Builds a climate from its parameters, which become the current ones.
void QFEnv_CreateClimate(qfenvclimate* pClimate, const qfenvparams* pParams);
// Twelve entries along a cosine: Max at entry MaxMonth (taken modulo 12), Min
// six entries away.  Computed in single precision.
void QFEnv_CalculateClimateWave(float* pMonth, float Max, float Min, qfenvmonth MaxMonth);
