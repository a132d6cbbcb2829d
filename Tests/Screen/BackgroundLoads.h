// Background loads in the screen suites: the real loading manager that an
// earlier suite of the process may have started runs the loads a screen asks
// for on its own thread.  A test that starts some lets them end before it
// does, so that what they report stays the test's.
//
//   tScreenTeamSelect::InitialisePostLoad();     // queues the frogs' animations
//   BackgroundLoads_Finish();                    // ... loaded (or failed) now
#pragma once

#include <gtest/gtest.h>

#include "LoadingManager/LoadingManager.h"
#include "QFAsset/QFAsset.h"
#include "Support/WaitFor.h"

// Waits (polling the manager, not the clock) until no load is pending,
// running the main loop's frame end meanwhile; nothing without a manager.
inline void BackgroundLoads_Finish() {
  if (!g_pLoadingManager) return;
  EXPECT_TRUE(WaitFor([] {
    tQFAsset::FlushFinaliseList();
    g_pLoadingManager->Update();
    return !g_pLoadingManager->AreFileLoadsPending();
  }));
}
