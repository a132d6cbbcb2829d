// Statistic values of fact files as shown, with their unit names.
#include <cstdio>
#include <cstring>

#include "DB/DBRecords.h"
#include "Main/Main.h"
#include "QFDebug/QFDebug.h"
#include "QFText/QFText.h"

namespace {

// The unit option that governs each metric unit: 0 distance, 1 speed,
// 2 temperature.
constexpr int32_t MetricTypes[16] = {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
constexpr char OPTION_LETTERS[] = {'m', 's', 't'};

void CopyText(char* pBuffer, int32_t Size, const char* pText) {
  if (!pBuffer || Size <= 0) return;
  std::snprintf(pBuffer, static_cast<size_t>(Size), "%s", pText ? pText : "");
}

}  // namespace

const char* DB_GetUnitName(const char* pKey) {
  // Like an unknown id of a table, a key shows as itself while there is no
  // main text table.
  tQFText* pText = tMain::GetMainText();
  return pText ? pText->MessageLookUp(pKey) : pKey;
}

void tDBFactFileStat::GetValue(char* pBuffer, int32_t Size) const {
  // An unknown stat, like a stat without a metric unit, shows the entry's
  // own text.
  const tDBStat* pStat = m_pPackage ? m_pPackage->GetStatByID(m_ID) : nullptr;
  if (!pStat || pStat->GetMetricUnit() == -1) {
    CopyText(pBuffer, Size, GetString());
    return;
  }
  const int32_t MetricUnit = pStat->GetMetricUnit();
  // A unit outside the table is governed by no option and shown in metric.
  const bool bMetric = MetricUnit < 0 || MetricUnit >= 16 || UsingMetricOption(OPTION_LETTERS[MetricTypes[MetricUnit]]);
  char Key[32];
  std::snprintf(Key, sizeof(Key), bMetric ? "Metric%d" : "Imperial%d",
                bMetric ? MetricUnit : pStat->GetImperialUnit());
  char Number[64];
  std::snprintf(Number, sizeof(Number), "%.2f", static_cast<double>(bMetric ? m_MetricValue : m_ImperialValue));
  const size_t Length = std::strlen(Number);
  if (Length >= 3 && Number[Length - 1] == '0' && Number[Length - 2] == '0') Number[Length - 3] = 0;
  if (!pBuffer || Size <= 0) return;
  const char* pUnit = DB_GetUnitName(Key);
  std::snprintf(pBuffer, static_cast<size_t>(Size), "%s%s", Number, pUnit ? pUnit : "");
}
