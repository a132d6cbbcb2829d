// Online play and downloadable content: services this console does not have.
// Both accessors answer null, and every caller skips its online or
// downloadable-content work when they do.
#pragma once

#include <cstdint>

class tQFLive {
 public:
  static tQFLive* Get();
  // The signed-in gamer of controller 0-3; null for any other index.
  void* GetLocalGamer(int32_t Controller) const;

  void* m_pLocalGamer[4] = {};
  void* m_pSession = nullptr;
  bool m_SignUIVisible = false;
  bool m_bIsUpdating = false;
};

class tQFContentPackage {
 public:
  bool m_Corrupted = false;
};

class tQFContent {
 public:
  static tQFContent* Get();
  int32_t GetCount() const { return m_Count; }
  int32_t GetAvailableCount() const { return m_AvailableCount; }
  // The caller keeps Index below GetCount().
  tQFContentPackage* GetPackage(int32_t Index) const;
  // Closes every content package and empties the four slots.
  void Release();

  tQFContentPackage* m_pContentPackages[4] = {};
  int32_t m_Count = 0;
  int32_t m_AvailableCount = 0;
};

// Online score tables (never created on this console: the drivers that would
// use them hold only null pointers).
class tQFLeaderboardQuery;
class tQFLeaderboardColumn;
class tQFLeaderboardStatManager;

class tQFLeaderboard {
 public:
  // Whose scores a query reads.
  enum tLeaderboardType : int32_t { Complete = 0, XB360Friends = 1, XB360GamerOnly = 2, StatsReadingWriting = 3 };
};
