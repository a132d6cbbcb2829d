// The scoped timer.
#include "Util/FuncTime.h"

#include "QFDebug/QFDebug.h"
#include "QFSys/QFSys.h"

// Stores the name as a bare pointer, so the string must outlive the timer.
tFuncTime::tFuncTime(const char* pName, uint32_t BudgetMS)
    : m_pName(pName), m_BudgetMS(BudgetMS), m_EntryTime(QFSys_GetTime()), m_ExitTime(0) {}

tFuncTime::~tFuncTime() {
  // The clock is read before any printing, so the report's own cost is not counted.
  m_ExitTime = QFSys_GetTime();
#if !ORBIAN_RELEASE_BUILD
  const uint32_t Elapsed = QFSys_TimeDiff(m_EntryTime, m_ExitTime);
  // Exactly meeting the budget stays silent.
  if (m_BudgetMS == 0)
    QFDebug_Printf("%s%s took %dms to execute.\n", "", m_pName, static_cast<int32_t>(Elapsed));
  else if (Elapsed > m_BudgetMS)
    QFDebug_Printf("%s%s took %dms to execute.\n", "Warning: ", m_pName, static_cast<int32_t>(Elapsed));
#endif
}
