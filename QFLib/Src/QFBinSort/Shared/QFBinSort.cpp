// Render sort bins: the entry pool and chains, queueing, the bucket sort by
// high-order key and the calls.
#include "QFBinSort/QFBinSort.h"

#include "QFDebug/QFDebug.h"
#include "QFDebug/QFDebugPointer.h"
#include "QFLight/QFLight.h"
#include "QFModel/QFModel.h"
#include "XQMem/XQMem.h"

// Calls are queued into numbered bins and later handed back to their callers in key order.
// DoAddAPISortCall takes an entry from a shared pool and pushes it on the low-order chain of its
// bin; DoSortMeshList then has SortBin move each used bin's entries to its high-order chains and
// CallBin walk those. The static functions forward to whichever object m_pCurrentBin selects.
// DoInitSort must succeed before calls are queued, and its count must be matched by DoRelease.
constinit tQFBinSort tQFBinSort::m_DefaultBin;
constinit tQFBinSort* tQFBinSort::m_pCurrentBin = &tQFBinSort::m_DefaultBin;

namespace {

// The bins and the entry pool, and the chain heads (which start empty).
constexpr int32_t CLAIM_TABLES = XQMEM_NORMAL | XQMem_Align(64);
// The zero fill matters for the high-order chains: SortBin pushes onto their heads without
// emptying them first. The low-order heads are emptied again when a bin is opened.
constexpr int32_t CLAIM_CHAINS = XQMEM_NORMAL | XQMEM_ZERO_FILL | XQMem_Align(64);
static_assert(CLAIM_TABLES == static_cast<int32_t>(0x80000600u) &&
              CLAIM_CHAINS == static_cast<int32_t>(0x80100600u), "the bin sort's claim flag words");

// Keys and bin numbers are kept in 16 bits.
constexpr int32_t MAX_KEYS = 32767;
constexpr int32_t MAX_BINS = 32767;
// The entry pool's size in bytes must fit a claim.
constexpr int32_t MAX_ENTRIES = 1 << 24;

template <typename T>
T* ClaimArray(int32_t Count, int32_t Flags) {
  // The byte count is a 32-bit product and nothing is constructed, so DoInitSort bounds the counts
  // first and fills in the bin fields afterwards.
  return static_cast<T*>(tXQMem::Claim(static_cast<int32_t>(sizeof(T)) * Count, Flags, __LINE__, "QFBinSort.cpp"));
}

// Where a bin number out of range points the key counters, so that a caller
// holding the reference writes nowhere that matters.
int16_t s_ScratchCounter = 0;

}  // namespace

// ---------------------------------------------------------------------------
// The current bin sort
// ---------------------------------------------------------------------------
int32_t tQFBinSort::InitSort(int32_t NumberofBins, int32_t BinSize, int32_t NumMeshes) {
  return m_pCurrentBin->DoInitSort(NumberofBins, BinSize, NumMeshes);
}

int32_t tQFBinSort::Release() { return m_pCurrentBin->DoRelease(); }

void tQFBinSort::AddAPISortCall(int32_t BinNumber, tQFSortBinAPI* Caller, void* pParameter, int32_t LowOrderSort,
                                int32_t HighOrderSort) {
  m_pCurrentBin->DoAddAPISortCall(BinNumber, Caller, pParameter, LowOrderSort, HighOrderSort);
}

void tQFBinSort::SortMeshList(uint32_t Flags) { m_pCurrentBin->DoSortMeshList(Flags); }

// The reference points into the bin table, so it must not be held past the release that frees the
// storage. SortBin sets the counter back to 0.
int16_t& tQFBinSort::GetNextLowSortEntry(int32_t Bin) {
  tQFBinSort& s = *m_pCurrentBin;
  const bool bValid = Bin >= 0 && Bin < s.m_NumBins;
  QFASSERTF(bValid, "Invalid sort bin (%d)", Bin);
  return bValid ? s.m_Bin[Bin].m_NextLowEntry : s_ScratchCounter;
}

int16_t& tQFBinSort::GetNextHighSortEntry(int32_t Bin) {
  tQFBinSort& s = *m_pCurrentBin;
  const bool bValid = Bin >= 0 && Bin < s.m_NumBins;
  QFASSERTF(bValid, "Invalid sort bin (%d)", Bin);
  return bValid ? s.m_Bin[Bin].m_NextHighEntry : s_ScratchCounter;
}

// Null selects the default bin sort, because the static functions use the pointer without checking
// it.
void tQFBinSort::SetSortBin(tQFBinSort* pBin) { m_pCurrentBin = pBin ? pBin : &m_DefaultBin; }

tQFBinSort* tQFBinSort::GetSortBin() { return m_pCurrentBin; }

// ---------------------------------------------------------------------------
// Storage
// ---------------------------------------------------------------------------
int32_t tQFBinSort::DoInitSort(int32_t NumberofBins, int32_t BinSize, int32_t NumMeshes) {
  const int32_t Previous = m_Initialised;
  if (Previous > 0) {
    ++m_Initialised;
    return Previous;
  }
  const bool bValid = NumberofBins >= 1 && NumberofBins <= MAX_BINS && BinSize >= 1 && BinSize <= MAX_KEYS &&
                      NumMeshes >= 0 && NumMeshes <= MAX_ENTRIES;
  QFASSERTF(bValid, "Invalid sort bin sizes (%d bins, %d keys, %d entries)", NumberofBins, BinSize, NumMeshes);
  if (!bValid) return Previous;

  m_NumBins = NumberofBins;
  m_BinSize = BinSize;
  m_NumMeshEntries = NumMeshes;
  m_Bin = ClaimArray<tMeshBin>(NumberofBins, CLAIM_TABLES);
  m_pMeshEntries = NumMeshes > 0 ? ClaimArray<tSortEntry>(NumMeshes, CLAIM_TABLES) : nullptr;
  bool bClaimed = m_Bin != nullptr && (NumMeshes == 0 || m_pMeshEntries != nullptr);
  // The loop goes on after a failed claim so that every bin's two chain pointers get written. The
  // table is not zero-filled, and FreeStorage passes both pointers of each bin to Release.
  for (int32_t i = 0; m_Bin && i < NumberofBins; ++i) {
    tMeshBin& rBin = m_Bin[i];
    rBin.m_pChain = bClaimed ? ClaimArray<tMeshChain>(BinSize, CLAIM_CHAINS) : nullptr;
    rBin.m_pChain2 = bClaimed ? ClaimArray<tMeshChain>(BinSize, CLAIM_CHAINS) : nullptr;
    bClaimed = bClaimed && rBin.m_pChain && rBin.m_pChain2;
    // First key above last key means an empty range: with 8 keys, 8 and 0 give SortBin's downward
    // loop nothing to visit.
    rBin.m_FirstChain = static_cast<int16_t>(BinSize);
    rBin.m_LastChain = 0;
    rBin.m_Used = false;
    rBin.m_Enabled = true;
    rBin.m_NextLowEntry = 0;
    rBin.m_NextHighEntry = 0;
    rBin.m_FinalBinExtent = 0;
  }
  QFASSERTF(bClaimed, "Cannot claim the sort bins (%d bins, %d keys, %d entries)", NumberofBins, BinSize, NumMeshes);
  if (!bClaimed) {
    FreeStorage();
    return Previous;
  }
  m_CurrentMeshEntry = 0;
  m_bHighChainsKept = false;
  m_Initialised = 1;
  return Previous;
}

// Returns the number of initialisations still open; the storage goes only when that reaches 0.
int32_t tQFBinSort::DoRelease() {
  QFASSERT(m_Initialised > 0, "Releasing a sort bin that is not initialised");
  if (m_Initialised <= 0) return 0;
  if (--m_Initialised == 0) FreeStorage();
  return m_Initialised;
}

void tQFBinSort::FreeStorage() {
  // The chains go before the bin table, which holds the only pointers to them.
  for (int32_t i = 0; m_Bin && i < m_NumBins; ++i) {
    tXQMem::Release(m_Bin[i].m_pChain);
    tXQMem::Release(m_Bin[i].m_pChain2);
  }
  tXQMem::Release(m_pMeshEntries);
  tXQMem::Release(m_Bin);
  m_pMeshEntries = nullptr;
  m_Bin = nullptr;
  m_NumBins = 0;
  m_BinSize = 0;
  m_NumMeshEntries = 0;
  m_CurrentMeshEntry = 0;
  m_bHighChainsKept = false;
}

void tQFBinSort::SetBinEnabled(int32_t Bin, bool bEnabled) {
  const bool bValid = Bin >= 0 && Bin < m_NumBins;
  QFASSERTF(bValid, "Invalid sort bin (%d)", Bin);
  // A disabled bin still accepts, sorts and clears entries; CallBin merely skips the callbacks.
  if (bValid) m_Bin[Bin].m_Enabled = bEnabled;
}

// ---------------------------------------------------------------------------
// Queueing
// ---------------------------------------------------------------------------
void tQFBinSort::ReportRefusedCall(int32_t BinNumber, const tQFSortBinAPI* Caller, int32_t LowOrderSort,
                                   int32_t HighOrderSort) const {
  // Without storage the sizes are 0 and the range checks below would fail too, so this cause is
  // reported alone.
  if (m_Initialised <= 0) {
    QFFAIL("QFSortBin has not been initialised, has tQFBinSort::InitSort been called from the application ?");
    return;
  }
  QFASSERT(LowOrderSort >= 0 && LowOrderSort < m_BinSize, "LowSortOrder is invalid");
  QFASSERT(HighOrderSort >= -1 && HighOrderSort < m_BinSize, "HighOrderSort is invalid");
  QFASSERTF(BinNumber >= 0 && BinNumber < m_NumBins, "Invalid sort bin (%d)", BinNumber);
  QFASSERTF(m_CurrentMeshEntry < m_NumMeshEntries, "Sort bin entry pool full (%d entries): the call is not queued",
            m_NumMeshEntries);
  QFASSERTF(QFDebug_IsValidPointer(Caller), "Invalid Pointer '%s' = 0x%08X", "Caller", QFDebug_PointerLow32(Caller));
}

// Marking each bin unused makes the next call queued to it wipe its low-order heads, which still
// point at pool entries from the earlier sort.
void tQFBinSort::EmptyKeptHighChains() {
  for (int32_t i = 0; i < m_NumBins; ++i) {
    tMeshBin& rBin = m_Bin[i];
    for (int32_t Key = 0; Key < m_BinSize; ++Key) rBin.m_pChain2[Key].m_pEntry = nullptr;
    rBin.m_Used = false;
    rBin.m_FinalBinExtent = 0;
  }
  m_bHighChainsKept = false;
}

void tQFBinSort::DoAddAPISortCall(int32_t BinNumber, tQFSortBinAPI* Caller, void* pParameter, int32_t LowOrderSort,
                                  int32_t HighOrderSort) {
  // Each of these would index a chain, a bin or the pool out of range, or
  // call back through a pointer that names no caller.
  const bool bValid = m_Initialised > 0 && LowOrderSort >= 0 && LowOrderSort < m_BinSize && HighOrderSort >= -1 &&
                      HighOrderSort < m_BinSize && BinNumber >= 0 && BinNumber < m_NumBins &&
                      m_CurrentMeshEntry < m_NumMeshEntries && QFDebug_IsValidPointer(Caller);
  if (!bValid) {
    ReportRefusedCall(BinNumber, Caller, LowOrderSort, HighOrderSort);
    return;
  }
  // The pool is reused from its start after every sort: entries a sort kept
  // in the high-order chains must leave them before one is reused, and the
  // bins are opened again with empty low-order chains.
  if (m_bHighChainsKept) EmptyKeptHighChains();

  tSortEntry& rEntry = m_pMeshEntries[m_CurrentMeshEntry++];
  tMeshBin& rBin = m_Bin[BinNumber];
  // The first call to a bin since it was last emptied opens it. SortBin leaves the low-order heads
  // as they were, so they are wiped here before anything is linked to them.
  if (!rBin.m_Used) {
    for (int32_t Key = 0; Key < m_BinSize; ++Key) rBin.m_pChain[Key].m_pEntry = nullptr;
    rBin.m_Used = true;
    rBin.m_FirstChain = static_cast<int16_t>(m_BinSize);
    rBin.m_LastChain = 0;
  }
  // The range limits SortBin to keys in use: calls with keys 5 and 2 leave first 2 and last 5.
  if (LowOrderSort < rBin.m_FirstChain) rBin.m_FirstChain = static_cast<int16_t>(LowOrderSort);
  if (LowOrderSort > rBin.m_LastChain) rBin.m_LastChain = static_cast<int16_t>(LowOrderSort);
  tMeshChain& rChain = rBin.m_pChain[LowOrderSort];
  // Pushing at the front leaves the newest entry first, an order SortBin reverses. A high-order
  // key of -1 is stored as it is and settled during the sort.
  rEntry = tSortEntry{Caller, pParameter, static_cast<int16_t>(HighOrderSort), rChain.m_pEntry};
  rChain.m_pEntry = &rEntry;
}

// ---------------------------------------------------------------------------
// Sorting and calling
// ---------------------------------------------------------------------------
void tQFBinSort::SortBin(tMeshBin& rBin) {
  // Kept in locals: the entries written below could otherwise alias them.
  const int32_t BinSize = m_BinSize;
  tMeshChain* const pLowChains = rBin.m_pChain;
  tMeshChain* const pHighChains = rBin.m_pChain2;
  int32_t Highest = 0;
  // From the highest low-order key down, each chain from its front: pushed
  // at the front of the high-order chains, the entries end in ascending
  // low-order key and in queue order within a key.
  for (int32_t Key = rBin.m_LastChain; Key >= rBin.m_FirstChain; --Key) {
    // For example, A and B queued with low key 2, then C with 5, all with high key 3: C is pushed
    // first, then B, then A, so the chain reads A, B, C.
    tSortEntry* pEntry = pLowChains[Key].m_pEntry;
    while (pEntry) {
      // The link is saved first because the push below overwrites it.
      tSortEntry* pNext = pEntry->m_pNext;
      int32_t High = pEntry->m_HighOrderSort;
      // With -1 the caller is asked for the key only now, at sort time.
      if (High == -1) {
        pEntry->API->GetHighOrderSort(pEntry->m_Param, pEntry->m_HighOrderSort);
        High = pEntry->m_HighOrderSort;
        // The caller's answer indexes the high-order chains.
        QFASSERTF(High >= 0 && High < BinSize, "High-order sort key %d out of range 0-%d: clamped", High,
                  BinSize - 1);
        // With 8 keys, an answer of 9 becomes 7 and a negative one becomes 0.
        High = High < 0 ? 0 : (High >= BinSize ? BinSize - 1 : High);
        pEntry->m_HighOrderSort = static_cast<int16_t>(High);
      }
      pEntry->m_pNext = pHighChains[High].m_pEntry;
      pHighChains[High].m_pEntry = pEntry;
      if (High > Highest) Highest = High;
      pEntry = pNext;
    }
  }
  rBin.m_FirstChain = static_cast<int16_t>(BinSize);
  rBin.m_LastChain = 0;
  rBin.m_NextLowEntry = 0;
  rBin.m_NextHighEntry = 0;
  // CallBin calls and clears no key above this one.
  rBin.m_FinalBinExtent = Highest;
}

void tQFBinSort::CallBin(tMeshBin& rBin, bool bClear) {
  tMeshChain* const pHighChains = rBin.m_pChain2;
  const int32_t Last = rBin.m_FinalBinExtent < m_BinSize ? rBin.m_FinalBinExtent : m_BinSize - 1;
  // Read once, so a callback that switches this bin on or off takes effect only at the next
  // CallBin.
  const bool bEnabled = rBin.m_Enabled;
  for (int32_t Key = 0; Key <= Last; ++Key) {
    if (bEnabled)
      for (tSortEntry* pEntry = pHighChains[Key].m_pEntry; pEntry; pEntry = pEntry->m_pNext)
        pEntry->API->ProcessSortBin(pEntry->m_Param, Key);
    // Heads are emptied for disabled bins too, so their entries do not reappear in a later sort.
    if (bClear) pHighChains[Key].m_pEntry = nullptr;
  }
}

void tQFBinSort::DoSortMeshList(uint32_t Flags) {
  // CALL_ONLY by itself prevents this default, so chains kept by an earlier SORT without CLEAR are
  // called again, neither sorted nor emptied.
  if ((Flags & (SORT | CLEAR | CALL_ONLY)) == 0) Flags |= SORT | CLEAR;
  if (Flags & START_SCENE) tQFModel::StartScene();
  const bool bSort = (Flags & SORT) != 0;
  const bool bClear = (Flags & CLEAR) != 0;
  // The loop counter is a member, so during the callbacks it holds the number of the bin being
  // called.
  for (m_CurrentSortBin = 0; m_CurrentSortBin < m_NumBins; ++m_CurrentSortBin) {
    tMeshBin& rBin = m_Bin[m_CurrentSortBin];
    if (!rBin.m_Used) continue;
    if (bSort) SortBin(rBin);
    CallBin(rBin, bClear);
    if (bClear) rBin.m_Used = false;
  }
  if (bSort && !bClear) m_bHighChainsKept = true;
  // This rewinds the pool without touching its entries, so kept chains remain usable until the
  // next call is queued.
  m_CurrentMeshEntry = 0;
  if (Flags & END_SCENE) {
    if (!(Flags & KEEP_LIGHTS)) tQFLight::ClearLights();
    tQFModel::EndScene();
  }
}
