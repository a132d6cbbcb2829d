// A scoped timer: reports how long a block took through the debug output.
//
//   {
//     tFuncTime Timer("Quiz generation", 50);   // budget 50 ms
//     ...                                      // "Warning: Quiz generation took 51ms
//   }                                          //  to execute." only past the budget
//   { tFuncTime Timer("Database load"); ... }  // no budget: always reports
//
// Times are the engine's 32-bit milliseconds; the difference wraps correctly.
// The release build makes no report.
#pragma once

#include <cstdint>

class tFuncTime {
 public:
  explicit tFuncTime(const char* pName, uint32_t BudgetMS = 0);
  ~tFuncTime();
  tFuncTime(const tFuncTime&) = delete;
  tFuncTime& operator=(const tFuncTime&) = delete;

 private:
  const char* m_pName;  // not owned
  uint32_t m_BudgetMS;  // 0: no budget
  uint32_t m_EntryTime;
  uint32_t m_ExitTime;
};
