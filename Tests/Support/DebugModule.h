// The debug module in a known state for one test.
//
//   DebugModule Debug;                       // state as before start-up, channel captured
//   Debug.SetReg("User", "ui");              // registry keys the module reads
//   QFDebug_Initialise();
//   MSDebug_AssertFired("file.cpp", 10, "Fn", "boom", &Flag, ASSERT_DEFAULT);
//   EXPECT_EQ(Debug.Channel(), "Thread: Main\n...");
//
// While it exists, the registry holds only the keys set through it and
// everything written on the debug channel is captured instead of printed.  It
// resets the module's state (QFDebug_ResetState) when made and when destroyed,
// and puts back the registry, the print hook and the disc folders.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "QFDebug/QFDebug.h"
#include "QFSys/QFSys.h"

class DebugModule {
 public:
  DebugModule();
  ~DebugModule();
  DebugModule(const DebugModule&) = delete;
  DebugModule& operator=(const DebugModule&) = delete;

  void SetReg(const char* pKey, const char* pValue);
  // Files the program writes go to Out (the disc folder is an empty one).
  void UseWriteFolder(const std::string& Disc, const std::string& Out);

  std::string Channel() const;
  int32_t CountInChannel(const std::string& Text) const;
  void ClearChannel();

 private:
  static void Capture(const char* pText);

  mutable std::mutex m_Mutex;
  std::string m_Channel;
  std::deque<std::string> m_Strings;
  std::vector<tQFSys_Registry> m_Registry;
  tQFSys_Registry* m_pSavedRegistry;
  int32_t m_SavedNumRegs;
  tQFDebugPrintHook m_pSavedHook;
  DebugModule* m_pPrevious;
  bool m_bFoldersChanged = false;
};
