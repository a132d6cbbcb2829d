// The lock of the group tree and the assertions raised while it is held.
//
//   {
//     tQFAssetTree::tLock Lock(tQFAssetTree::EXCLUSIVE);
//     ...change chains and groups...
//     tQFAssetTree::Defer(tQFAssetTree::INSERT_EXISTS);
//   }   // unlocked; the deferred assertion is reported now
//
// One reader-writer lock guards every group's chains, counts and links.  A
// thread that holds it may take it again (nested locks are free) unless it
// holds it shared and asks for it alone, which is a fault in the caller.
// Assertions found under the lock are reported once the thread's outermost
// lock has gone: a report may present frames, and the frame-swap work takes
// the lock itself.
#pragma once

#include <cstdint>

class tQFAssetTree {
 public:
  enum tMode { SHARED, EXCLUSIVE };

  class tLock {
   public:
    explicit tLock(tMode Mode);
    ~tLock();
    tLock(const tLock&) = delete;
    tLock& operator=(const tLock&) = delete;

   private:
    bool m_bOuter;  // this lock took the tree's lock
  };

  enum tDeferred {
    INSERT_EXISTS,
    STUCK_IN_LOOP,
    GROUP_HAS_ASSETS,
    GROUP_HAS_CHILDREN,
    DELETE_HAS_ASSETS,
    DELETE_HAS_CHILDREN,
  };
  // Records an assertion (with its formatted text where it has one) for the
  // end of the calling thread's outermost lock.
  static void Defer(tDeferred Id, const char* pText = nullptr);
};
