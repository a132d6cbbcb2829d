// Render sort bins: renderers queue their draws instead of drawing when the
// scene graph visits them, and have them called back in order at the end of
// the pass.
//
//   tQFBinSort::InitSort(NumBins, 256, 2048);                 // once per owner
//   ...
//   tQFBinSort::AddAPISortCall(Bin, this, pMesh, Material, -1); // -1: ask GetHighOrderSort at the sort
//   ...
//   tQFBinSort::SortMeshList(0);                              // sort, call, clear (flags 0x18)
//   ...
//   tQFBinSort::Release();
//
// Bins give the coarse order (in bin number order); inside a bin the calls
// are called in ascending high-order key, calls of equal high-order key in
// ascending low-order key and then in the order they were queued.  A bin sort
// is a pool of entries and chains claimed once: nothing is claimed per frame.
//
// There is one current bin sort, which the static operations act on; a
// renderer that needs its own queue swaps one in with SetSortBin and restores
// the previous one afterwards.  A call that fails a check (bin sort not
// initialised, key, bin or caller out of range, entry pool full) is reported
// and not queued.  Main thread only.
#pragma once

#include <cstdint>

// What a queued call calls back.  Implemented by models, particle emitters
// and ribbon trails.
class tQFSortBinAPI {
 public:
  virtual ~tQFSortBinAPI() {}
  // Draws the queued call now.
  virtual void ProcessSortBin(void* pParam, int32_t HighOrderSort) = 0;
  // Gives the high-order key of a call queued with -1 (asked once, at the
  // sort).
  virtual void GetHighOrderSort(void* pParam, int16_t& rHighOrderSort) = 0;
};

class tQFBinSort {
 public:
  // Flags of SortMeshList.  Without any of SORT, CLEAR and CALL_ONLY, SORT
  // and CLEAR are meant.
  enum : uint32_t {
    START_SCENE = 0x1,  // start the model scene first
    END_SCENE = 0x2,    // end the model scene afterwards
    KEEP_LIGHTS = 0x4,  // with END_SCENE: keep the frame's lights (else they are cleared first)
    SORT = 0x8,         // move the queued calls into high-order key order
    CLEAR = 0x10,       // empty the sorted calls and free the bins after calling
    CALL_ONLY = 0x20,   // call without sorting or clearing
  };

  struct tSortEntry {
    tQFSortBinAPI* API;
    void* m_Param;
    int16_t m_HighOrderSort;  // -1: ask the caller at the sort
    tSortEntry* m_pNext;      // next entry of its chain
  };

  // The first entry of a chain.
  struct tMeshChain {
    tSortEntry* m_pEntry;
  };

  struct tMeshBin {
    int16_t m_FirstChain;  // lowest low-order key queued since the last sort
    int16_t m_LastChain;   // highest
    tMeshChain* m_pChain;  // m_BinSize chain heads by low-order key
    tMeshChain* m_pChain2; // m_BinSize chain heads by high-order key
    bool m_Used;           // the bin holds queued calls
    bool m_Enabled;        // calls of this bin are made
    int16_t m_NextLowEntry;   // key counters handed to renderers, zeroed by each sort
    int16_t m_NextHighEntry;
    int32_t m_FinalBinExtent;  // highest high-order key found by the last sort
  };

  // Empty: no storage until the first InitSort.  The storage is the
  // owner's to release (DoRelease down to 0); destruction does not free it.
  constexpr tQFBinSort() {}
  tQFBinSort(const tQFBinSort&) = delete;
  tQFBinSort& operator=(const tQFBinSort&) = delete;

  // The current bin sort's operations.
  static int32_t InitSort(int32_t NumberofBins, int32_t BinSize, int32_t NumMeshes);
  static int32_t Release();
  static void AddAPISortCall(int32_t BinNumber, tQFSortBinAPI* Caller, void* pParameter, int32_t LowOrderSort,
                             int32_t HighOrderSort);
  static void SortMeshList(uint32_t Flags);
  // The key counters of a bin, which renderers read and advance to number
  // their keys (a bin out of range is reported and answers a scratch value).
  static int16_t& GetNextLowSortEntry(int32_t Bin);
  static int16_t& GetNextHighSortEntry(int32_t Bin);
  // The current bin sort; null makes the default one current again.
  static void SetSortBin(tQFBinSort* pBin);
  static tQFBinSort* GetSortBin();

  // Counts an initialisation and answers the count before it.  Only the
  // first (count 0) claims storage: NumberofBins bins (1 to 32,767) of
  // BinSize keys (1 to 32,767) and a pool of NumMeshes entries; later calls
  // only count.  Sizes out of range, or a failed claim, are reported and
  // leave the bin sort empty and uncounted.
  int32_t DoInitSort(int32_t NumberofBins, int32_t BinSize, int32_t NumMeshes);
  // Takes one initialisation back and answers the count left; at 0 the
  // storage is freed.
  int32_t DoRelease();
  void DoAddAPISortCall(int32_t BinNumber, tQFSortBinAPI* Caller, void* pParameter, int32_t LowOrderSort,
                        int32_t HighOrderSort);
  void DoSortMeshList(uint32_t Flags);
  // Whether a bin's calls are made (all are, from the initialisation); a
  // disabled bin's calls are dropped by the clear.
  void SetBinEnabled(int32_t Bin, bool bEnabled);

  int32_t GetInitialised() const { return m_Initialised; }
  int32_t GetNumBins() const { return m_NumBins; }
  int32_t GetBinSize() const { return m_BinSize; }
  int32_t GetNumMeshEntries() const { return m_NumMeshEntries; }
  // The next free entry of the pool: the calls queued since the last sort.
  int32_t GetCurrentMeshEntry() const { return m_CurrentMeshEntry; }
  const tSortEntry* GetMeshEntries() const { return m_pMeshEntries; }
  const tMeshBin* GetBin(int32_t Bin) const { return Bin >= 0 && Bin < m_NumBins ? &m_Bin[Bin] : nullptr; }

  // Constant-initialised, so that renderers built during other files' static
  // initialisation can reach it.
  static tQFBinSort m_DefaultBin;
  static tQFBinSort* m_pCurrentBin;

 private:
  // Reports what refused a call (the development build's reports).
  void ReportRefusedCall(int32_t BinNumber, const tQFSortBinAPI* Caller, int32_t LowOrderSort,
                         int32_t HighOrderSort) const;
  void FreeStorage();
  void EmptyKeptHighChains();
  void SortBin(tMeshBin& rBin);
  void CallBin(tMeshBin& rBin, bool bClear);

  int32_t m_LastFrame = 0;         // not used by the operations
  int32_t m_Initialised = 0;       // initialisation count (0: no storage)
  int32_t m_CurrentSortBin = 0;    // the bin being processed by a sort
  int32_t m_BinSize = 0;           // key slots per bin (keys 0 to m_BinSize - 1)
  int32_t m_NumBins = 0;
  int32_t m_CurrentMeshEntry = 0;  // next free entry of m_pMeshEntries
  tSortEntry* m_pMeshEntries = nullptr;
  tMeshBin* m_Bin = nullptr;
  // The size of the entry pool, against which queueing is checked.
  int32_t m_NumMeshEntries = 0;
  // A sort with SORT but without CLEAR left calls in the high-order chains
  // while the pool is reused: the next queueing empties them first.
  bool m_bHighChainsKept = false;
};
