// Loading, merging and releasing the content database.
#include "DB/DBPackage.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

#include "DB/DBMemory.h"
#include "DB/DBRecords.h"
#include "Platform/OS.h"
#include "QFAsset/QFAssetFile.h"
#include "QFDebug/QFDebug.h"

// Record arrays of one package as read, before the database holds them.
struct tDBPackage::tContents {
  int32_t m_SeriesCount = 0;
  tDBSeries** m_ppSeries = nullptr;
  int32_t m_StringCount = 0;
  tStringEntry* m_pStringTable = nullptr;
  int32_t m_StringsSize = 0;
  char* m_pStrings = nullptr;
  int32_t m_ImageCount = 0;
  tDBImage** m_ppImages = nullptr;
  int32_t m_VideoCount = 0;
  tDBVideo* m_pVideos = nullptr;
  int32_t m_StatsCount = 0;
  tDBStat** m_ppStat = nullptr;
  int32_t m_EpisodeCount = 0;
  tDBEpisode** m_ppEpisode = nullptr;
  int32_t m_FactFileCount = 0;
  tDBFactFile** m_ppFactFile = nullptr;
  int32_t m_QuestionCount = 0;
  tDBQuestion** m_ppQuestion = nullptr;
  int32_t m_QuizCount = 0;
  tDBQuiz** m_ppQuiz = nullptr;
  int32_t m_NumCrypticClues = 0;
  tDBCrypticClue** m_ppCrypticClue = nullptr;
  int32_t m_TrumpTemplateCount = 0;
  tDBTrumpTemplate** m_ppTrumpTemplate = nullptr;
  bool m_bCheckSorted = true;
  // The records, their lists and their texts.
  tDBStore m_Store;

  // Drops every array (now held elsewhere); the store is left as it is.
  void Forget() {
    m_SeriesCount = m_StringCount = m_StringsSize = m_ImageCount = m_VideoCount = m_StatsCount = 0;
    m_EpisodeCount = m_FactFileCount = m_QuestionCount = m_QuizCount = m_NumCrypticClues = 0;
    m_TrumpTemplateCount = 0;
    m_ppSeries = nullptr;
    m_pStringTable = nullptr;
    m_pStrings = nullptr;
    m_ppImages = nullptr;
    m_pVideos = nullptr;
    m_ppStat = nullptr;
    m_ppEpisode = nullptr;
    m_ppFactFile = nullptr;
    m_ppQuestion = nullptr;
    m_ppQuiz = nullptr;
    m_ppCrypticClue = nullptr;
    m_ppTrumpTemplate = nullptr;
  }
};

namespace {

// Claims the pointer array of a section of Count records of at least
// MinBytes bytes each and room for the records, in one array in the reader's
// store, then builds and reads each record in its place.  The pointer array
// is zero-filled, so that a record not reached leaves a null slot and the
// arrays stay releasable whatever happens.
template <typename T, typename LoadFn>
T** ReadRecords(tDBReader& rFile, int32_t* pCount, int32_t MinBytes, LoadFn Load) {
  *pCount = 0;
  const int32_t Count = rFile.Word();
  if (Count <= 0 || !rFile.CheckCount(Count, MinBytes)) return nullptr;
  T** ppRecords = DBMem::ClaimArray<T*>(Count, true);
  T* pRecords = rFile.Store().Claim<T>(Count);
  if (!ppRecords || !pRecords) {
    DBMem::Release(ppRecords);
    rFile.Fail();
    return nullptr;
  }
  *pCount = Count;
  for (int32_t i = 0; i < Count && !rFile.Failed(); ++i) {
    T* pRecord = new (&pRecords[i]) T();
    ppRecords[i] = pRecord;
    Load(*pRecord, i);
  }
  return ppRecords;
}

// Destroys the records (their room is the store's) and releases the array.
template <typename T>
void ReleaseRecords(T**& rppRecords, int32_t& rCount) {
  if (rppRecords) {
    for (int32_t i = 0; i < rCount; ++i)
      if (rppRecords[i]) rppRecords[i]->~T();
    DBMem::Release(rppRecords);
  }
  rppRecords = nullptr;
  rCount = 0;
}

// Appends the records of the incoming array that Keep accepts to the held
// array; the others are destroyed.  The incoming array is emptied.
template <typename T, typename KeepFn>
bool AppendRecords(T**& rppHeld, int32_t& rHeldCount, T**& rppIn, int32_t& rInCount, KeepFn Keep) {
  int32_t Kept = 0;
  for (int32_t i = 0; i < rInCount; ++i) {
    if (rppIn[i] && Keep(*rppIn[i])) {
      ++Kept;
    } else {
      if (rppIn[i]) rppIn[i]->~T();
      rppIn[i] = nullptr;
    }
  }
  if (Kept > 0) {
    T** ppNew = DBMem::ClaimArray<T*>(rHeldCount + Kept, true);
    if (!ppNew) {
      ReleaseRecords(rppIn, rInCount);
      return false;
    }
    for (int32_t i = 0; i < rHeldCount; ++i) ppNew[i] = rppHeld[i];
    int32_t n = rHeldCount;
    for (int32_t i = 0; i < rInCount; ++i)
      if (rppIn[i]) ppNew[n++] = rppIn[i];
    DBMem::Release(rppHeld);
    rppHeld = ppNew;
    rHeldCount = n;
  }
  DBMem::Release(rppIn);
  rppIn = nullptr;
  rInCount = 0;
  return true;
}

}  // namespace

tDBPackage::tDBPackage()
    : m_ModifiedByDLC(true),
      m_Progression(this),
      m_SeriesCount(0),
      m_FactFileCount(0),
      m_EpisodeCount(0),
      m_StatsCount(0),
      m_QuestionCount(0),
      m_QuizCount(0),
      m_ppSeries(nullptr),
      m_ppEpisode(nullptr),
      m_ppFactFile(nullptr),
      m_ppStat(nullptr),
      m_ppQuiz(nullptr),
      m_ppQuestion(nullptr),
      m_pStringTable(nullptr),
      m_StringCount(0),
      m_pStrings(nullptr),
      m_StringsSize(0),
      m_TrumpTemplateCount(0),
      m_ImageCount(0),
      m_ppImages(nullptr),
      m_VideoCount(0),
      m_pVideos(nullptr),
      m_NumCrypticClues(0),
      m_ppCrypticClue(nullptr),
      m_ppTrumpTemplate(nullptr),
      m_EpisodeIndex(),
      m_QuestionIndex(),
      m_ImageIndex(),
      m_FactFileIndex(),
      m_StatIndex(),
      m_ClueByEpisodeIndex() {}

tDBPackage::~tDBPackage() { Clear(); }

tDBPackage& tDBPackage::Get() {
  // Built on first use and never destroyed: the database lives for the run,
  // and its records are the heaps', which outlive every static object.
  alignas(tDBPackage) static unsigned char s_Storage[sizeof(tDBPackage)];
  static tDBPackage* s_pPackage = new (s_Storage) tDBPackage();
  return *s_pPackage;
}

void tDBPackage::Clear() {
  tContents All;
  All.m_SeriesCount = m_SeriesCount;
  All.m_ppSeries = m_ppSeries;
  All.m_StringCount = m_StringCount;
  All.m_pStringTable = m_pStringTable;
  All.m_StringsSize = m_StringsSize;
  All.m_pStrings = m_pStrings;
  All.m_ImageCount = m_ImageCount;
  All.m_ppImages = m_ppImages;
  All.m_VideoCount = m_VideoCount;
  All.m_pVideos = m_pVideos;
  All.m_StatsCount = m_StatsCount;
  All.m_ppStat = m_ppStat;
  All.m_EpisodeCount = m_EpisodeCount;
  All.m_ppEpisode = m_ppEpisode;
  All.m_FactFileCount = m_FactFileCount;
  All.m_ppFactFile = m_ppFactFile;
  All.m_QuestionCount = m_QuestionCount;
  All.m_ppQuestion = m_ppQuestion;
  All.m_QuizCount = m_QuizCount;
  All.m_ppQuiz = m_ppQuiz;
  All.m_NumCrypticClues = m_NumCrypticClues;
  All.m_ppCrypticClue = m_ppCrypticClue;
  All.m_TrumpTemplateCount = m_TrumpTemplateCount;
  All.m_ppTrumpTemplate = m_ppTrumpTemplate;
  All.m_Store.Take(m_Store);
  ReleaseContents(All);
  m_SeriesCount = m_FactFileCount = m_EpisodeCount = m_StatsCount = m_QuestionCount = m_QuizCount = 0;
  m_ppSeries = nullptr;
  m_ppEpisode = nullptr;
  m_ppFactFile = nullptr;
  m_ppStat = nullptr;
  m_ppQuiz = nullptr;
  m_ppQuestion = nullptr;
  m_pStringTable = nullptr;
  m_StringCount = 0;
  m_pStrings = nullptr;
  m_StringsSize = 0;
  m_TrumpTemplateCount = m_ImageCount = m_VideoCount = m_NumCrypticClues = 0;
  m_ppImages = nullptr;
  m_pVideos = nullptr;
  m_ppCrypticClue = nullptr;
  m_ppTrumpTemplate = nullptr;
}

void tDBPackage::ReleaseContents(tContents& r) {
  ReleaseRecords(r.m_ppSeries, r.m_SeriesCount);
  ReleaseRecords(r.m_ppImages, r.m_ImageCount);
  ReleaseRecords(r.m_ppStat, r.m_StatsCount);
  ReleaseRecords(r.m_ppEpisode, r.m_EpisodeCount);
  ReleaseRecords(r.m_ppFactFile, r.m_FactFileCount);
  ReleaseRecords(r.m_ppQuestion, r.m_QuestionCount);
  ReleaseRecords(r.m_ppQuiz, r.m_QuizCount);
  ReleaseRecords(r.m_ppCrypticClue, r.m_NumCrypticClues);
  ReleaseRecords(r.m_ppTrumpTemplate, r.m_TrumpTemplateCount);
  static_assert(std::is_trivially_destructible_v<tDBVideo>, "videos lie in the store and are not destroyed");
  r.m_pVideos = nullptr;
  r.m_VideoCount = 0;
  DBMem::Release(r.m_pStringTable);
  r.m_pStringTable = nullptr;
  r.m_StringCount = 0;
  DBMem::Release(r.m_pStrings);
  r.m_pStrings = nullptr;
  r.m_StringsSize = 0;
  // Last: the records destroyed above lay in it.
  r.m_Store.Release();
}

bool tDBPackage::ReadFooter(tDBReader& rFile) {
  const uint32_t Word = rFile.UWord();
  // Past the end of a package cut short every marker reads wrong: the load
  // that refuses such a package says so once.
  if (rFile.Failed()) return false;
  if (Word != MARKER) {
    QFFAIL("Data misaligned.");
    return false;
  }
  return true;
}

bool tDBPackage::ReadPackage(tDBReader& rFile, int32_t Number, tContents& r) {
  // Series, each closed by its own marker.
  r.m_ppSeries = ReadRecords<tDBSeries>(rFile, &r.m_SeriesCount, tDBSeries::MIN_BYTES,
                                        [&](tDBSeries& s, int32_t i) { s.Load(rFile, Number, this, i); });

  // The text table: entries, then the text bytes.  The block gets a zero
  // byte after its last byte, where entries that point nowhere read empty.
  {
    const OSTime Start = OSGetTime();
    rFile.Reserved(3);
    const int32_t Count = rFile.Word();
    if (Count > 0 && rFile.CheckCount(Count, 8)) {
      r.m_pStringTable = DBMem::ClaimArray<tStringEntry>(Count);
      if (!r.m_pStringTable) rFile.Fail();
      for (int32_t i = 0; r.m_pStringTable && i < Count; ++i) {
        tStringEntry& e = r.m_pStringTable[i];
        e.uStringID = DBShift::Apply(rFile.Word(), Number, DBShift::TEXT);
        e.uOffset = rFile.Word();
        e.uSubCount = UNCONVERTED;
        if (r.m_bCheckSorted && i > 0) QFASSERT(e.uStringID > r.m_pStringTable[i - 1].uStringID, "6;String IDs are not sorted!");
      }
      if (r.m_pStringTable) r.m_StringCount = Count;
    }
    int32_t Size = rFile.Word();
    if (Size < 0) Size = 0;
    if (rFile.CheckCount(Size, 1)) r.m_pStrings = DBMem::ClaimArray<char>(Size + 1);
    if (!r.m_pStrings || !rFile.Bytes(r.m_pStrings, Size)) {
      rFile.Fail();
    } else {
      r.m_pStrings[Size] = 0;
      r.m_StringsSize = Size;
      for (int32_t i = 0; i < r.m_StringCount; ++i) {
        tStringEntry& e = r.m_pStringTable[i];
        const bool bInside = e.uOffset >= 0 && e.uOffset < Size &&
                             std::memchr(r.m_pStrings + e.uOffset, 0, static_cast<size_t>(Size - e.uOffset)) != nullptr;
        if (!bInside) {
          QFFAILF("Text %d lies outside the text table", e.uStringID);
          e.uOffset = Size;
        }
      }
    }
    ReadFooter(rFile);
    if (!ORBIAN_RELEASE_BUILD)
      QFDebug_Printf("STRINGTABLE took %dms\n", static_cast<int32_t>(OSTicksToMilliseconds(OSGetTime() - Start)));
  }

  // 3-5. Pictures, videos and statistic definitions.
  rFile.Reserved(3);
  r.m_ppImages = ReadRecords<tDBImage>(rFile, &r.m_ImageCount, tDBImage::MIN_BYTES,
                                       [&](tDBImage& Image, int32_t) { Image.Load(rFile); });
  ReadFooter(rFile);

  rFile.Reserved(3);
  {
    const int32_t Count = rFile.Word();
    if (Count > 0 && rFile.CheckCount(Count, tDBVideo::MIN_BYTES)) {
      r.m_pVideos = DBMem::NewArray<tDBVideo>(rFile, Count);
      for (int32_t i = 0; r.m_pVideos && i < Count && !rFile.Failed(); ++i) r.m_pVideos[i].Load(rFile);
      if (r.m_pVideos) r.m_VideoCount = Count;
    }
  }
  ReadFooter(rFile);

  rFile.Reserved(3);
  r.m_ppStat = ReadRecords<tDBStat>(rFile, &r.m_StatsCount, tDBStat::MIN_BYTES,
                                    [&](tDBStat& s, int32_t) { s.Load(rFile, Number, this); });
  ReadFooter(rFile);

  // 6-9. Episodes, fact files and questions (each closed by its own marker),
  // quizzes.
  r.m_ppEpisode = ReadRecords<tDBEpisode>(rFile, &r.m_EpisodeCount, tDBEpisode::MIN_BYTES,
                                          [&](tDBEpisode& e, int32_t) { e.Load(rFile, Number, this); });
  r.m_ppFactFile = ReadRecords<tDBFactFile>(rFile, &r.m_FactFileCount, tDBFactFile::MIN_BYTES,
                                            [&](tDBFactFile& f, int32_t) { f.Load(rFile, Number, this); });
  r.m_ppQuestion = ReadRecords<tDBQuestion>(rFile, &r.m_QuestionCount, tDBQuestion::MIN_BYTES,
                                            [&](tDBQuestion& q, int32_t) { q.Load(rFile, Number, this); });
  r.m_ppQuiz = ReadRecords<tDBQuiz>(rFile, &r.m_QuizCount, tDBQuiz::MIN_BYTES,
                                    [&](tDBQuiz& q, int32_t) { q.Load(rFile, Number, this); });

  // 10-11. Cryptic clues and card templates.
  rFile.Reserved(3);
  r.m_ppCrypticClue = ReadRecords<tDBCrypticClue>(rFile, &r.m_NumCrypticClues, tDBCrypticClue::MIN_BYTES,
                                                  [&](tDBCrypticClue& c, int32_t) { c.Load(rFile, Number, this); });
  ReadFooter(rFile);
  rFile.Reserved(3);
  r.m_ppTrumpTemplate = ReadRecords<tDBTrumpTemplate>(rFile, &r.m_TrumpTemplateCount, tDBTrumpTemplate::MIN_BYTES,
                                                      [&](tDBTrumpTemplate& t, int32_t) { t.Load(rFile, this); });
  ReadFooter(rFile);

  return !rFile.Failed();
}

void tDBPackage::TakeContents(tContents& r) {
  m_SeriesCount = r.m_SeriesCount;
  m_ppSeries = r.m_ppSeries;
  m_StringCount = r.m_StringCount;
  m_pStringTable = r.m_pStringTable;
  m_StringsSize = r.m_StringsSize;
  m_pStrings = r.m_pStrings;
  m_ImageCount = r.m_ImageCount;
  m_ppImages = r.m_ppImages;
  m_VideoCount = r.m_VideoCount;
  m_pVideos = r.m_pVideos;
  m_StatsCount = r.m_StatsCount;
  m_ppStat = r.m_ppStat;
  m_EpisodeCount = r.m_EpisodeCount;
  m_ppEpisode = r.m_ppEpisode;
  m_FactFileCount = r.m_FactFileCount;
  m_ppFactFile = r.m_ppFactFile;
  m_QuestionCount = r.m_QuestionCount;
  m_ppQuestion = r.m_ppQuestion;
  m_QuizCount = r.m_QuizCount;
  m_ppQuiz = r.m_ppQuiz;
  m_NumCrypticClues = r.m_NumCrypticClues;
  m_ppCrypticClue = r.m_ppCrypticClue;
  m_TrumpTemplateCount = r.m_TrumpTemplateCount;
  m_ppTrumpTemplate = r.m_ppTrumpTemplate;
  m_Store.Take(r.m_Store);
  r.Forget();
}

bool tDBPackage::LoadFromFile(int32_t Number, tQFAssetFile& rFile) {
  m_ModifiedByDLC = false;
  rFile.SetSwap(true);
  tContents Read;
  tDBReader File(rFile, Read.m_Store);
  const bool bRead = ReadPackage(File, Number, Read);
  rFile.Close();
  if (!bRead) {
    // A package cut short or with counts its bytes cannot hold is refused
    // whole: the database stays empty, as for a missing file.
    QFFAIL("Data misaligned.");
    ReleaseContents(Read);
    m_ModifiedByDLC = true;
    return false;
  }
  TakeContents(Read);
  Link();
  m_Progression.SetHasParentFlagForAllSeries();
  return true;
}

bool tDBPackage::AddFromFile(int32_t Number, tQFAssetFile& rFile) {
  rFile.SetSwap(true);
  tContents Read;
  tDBReader File(rFile, Read.m_Store);
  Read.m_bCheckSorted = false;
  const bool bRead = ReadPackage(File, Number, Read);
  rFile.Close();
  if (!bRead) {
    QFFAIL("Data misaligned.");
    ReleaseContents(Read);
    return false;
  }
  m_ModifiedByDLC = true;
  MergeContents(Read);
  ReleaseContents(Read);
  Link();
  m_Progression.SetHasParentFlagForAllSeries();
  return true;
}

void tDBPackage::MergeContents(tContents& r) {
  // The incoming records' room joins the held store: the records kept stay
  // where they were read, those dropped are destroyed in their place.
  m_Store.Take(r.m_Store);
  // Series: a known series takes the incoming one's puzzles and questions;
  // new series are appended.
  for (int32_t i = 0; i < r.m_SeriesCount; ++i) {
    tDBSeries* pIncoming = r.m_ppSeries[i];
    if (!pIncoming) continue;
    if (tDBSeries* pHeld = GetSeriesByID(pIncoming->GetSeriesID())) {
      pHeld->MergeSeries(*pIncoming);
      pIncoming->~tDBSeries();
      r.m_ppSeries[i] = nullptr;
    }
  }
  const int32_t HeldSeries = m_SeriesCount;
  AppendRecords(m_ppSeries, m_SeriesCount, r.m_ppSeries, r.m_SeriesCount, [](tDBSeries&) { return true; });
  for (int32_t i = HeldSeries; i < m_SeriesCount; ++i) m_ppSeries[i]->SetIndex(i);

  // Texts: appended after the held block (and its closing zero byte), with
  // their offsets moved by what they follow.
  if (r.m_StringCount > 0 || r.m_StringsSize > 0) {
    const int32_t HeldBytes = m_pStrings ? m_StringsSize + 1 : 0;
    const int64_t NewSize = static_cast<int64_t>(HeldBytes) + r.m_StringsSize;
    tStringEntry* pTable = DBMem::ClaimArray<tStringEntry>(m_StringCount + r.m_StringCount);
    char* pStrings = NewSize < INT32_MAX ? DBMem::ClaimArray<char>(static_cast<int32_t>(NewSize) + 1) : nullptr;
    if (pTable && pStrings) {
      if (m_StringCount) std::memcpy(pTable, m_pStringTable, sizeof(tStringEntry) * static_cast<size_t>(m_StringCount));
      for (int32_t i = 0; i < r.m_StringCount; ++i) {
        pTable[m_StringCount + i] = r.m_pStringTable[i];
        pTable[m_StringCount + i].uOffset += HeldBytes;
      }
      if (HeldBytes) std::memcpy(pStrings, m_pStrings, static_cast<size_t>(HeldBytes));
      std::memcpy(pStrings + HeldBytes, r.m_pStrings, static_cast<size_t>(r.m_StringsSize) + 1);
      DBMem::Release(m_pStringTable);
      DBMem::Release(m_pStrings);
      m_pStringTable = pTable;
      m_pStrings = pStrings;
      m_StringCount += r.m_StringCount;
      m_StringsSize = static_cast<int32_t>(NewSize);
    } else {
      QFFAIL("Unable to allocate the merged text table");
      DBMem::Release(pTable);
      DBMem::Release(pStrings);
    }
  }

  // Records already held by id are discarded; the rest are appended.
  AppendRecords(m_ppImages, m_ImageCount, r.m_ppImages, r.m_ImageCount,
                [this](tDBImage& x) { return !IsImagePresent(x.GetImageID()); });
  AppendRecords(m_ppStat, m_StatsCount, r.m_ppStat, r.m_StatsCount,
                [this](tDBStat& x) { return GetStatByID(x.GetID()) == nullptr; });
  AppendRecords(m_ppEpisode, m_EpisodeCount, r.m_ppEpisode, r.m_EpisodeCount,
                [this](tDBEpisode& x) { return !IsEpisodePresent(x.GetEpisodeID()); });
  AppendRecords(m_ppFactFile, m_FactFileCount, r.m_ppFactFile, r.m_FactFileCount,
                [this](tDBFactFile& x) { return !IsFactFilePresent(x.GetFactFileID()); });
  AppendRecords(m_ppQuestion, m_QuestionCount, r.m_ppQuestion, r.m_QuestionCount,
                [this](tDBQuestion& x) { return GetQuestionByID(x.GetQuestionID()) == nullptr; });
  AppendRecords(m_ppCrypticClue, m_NumCrypticClues, r.m_ppCrypticClue, r.m_NumCrypticClues,
                [this](tDBCrypticClue& x) { return !IsCrypticCluePresent(x.GetID()); });
  // Videos, quizzes and card templates of a merged package are read but not
  // kept: the caller releases them with the rest of what was read.
}

void tDBPackage::Link() {
  BuildIndices();
  for (int32_t i = 0; i < m_EpisodeCount; ++i)
    if (m_ppEpisode[i]) m_ppEpisode[i]->PostLoad();
  for (int32_t i = 0; i < m_SeriesCount; ++i)
    if (m_ppSeries[i]) m_ppSeries[i]->PostLoad();
  for (int32_t i = 0; i < m_QuestionCount; ++i)
    if (m_ppQuestion[i]) m_ppQuestion[i]->PostLoad();
  for (int32_t i = 0; i < m_NumCrypticClues; ++i)
    if (m_ppCrypticClue[i]) m_ppCrypticClue[i]->PostLoad();
  for (int32_t i = 0; i < m_TrumpTemplateCount; ++i)
    if (m_ppTrumpTemplate[i]) m_ppTrumpTemplate[i]->PostLoad();
  ReleaseIndices();
}

void tDBPackage::tProgression::SetHasParentFlagForAllSeries() {
  tDBPackage& DB = *m_pPackage;
  for (int32_t s = 0; s < DB.GetSeriesCount(); ++s) {
    const tDBSeries* pSeries = DB.GetSeries(s);
    if (!pSeries) continue;
    const int32_t Count = pSeries->GetEpisodeCount();
    // Every id that an episode of the series unlocks, sorted for searching.
    int64_t Links = 0;
    for (int32_t e = 0; e < Count; ++e) Links += pSeries->GetEpisode(e)->GetUnlockEpisodeCount();
    int32_t* pUnlocked = Links < INT32_MAX / 4 ? DBMem::ClaimArray<int32_t>(static_cast<int32_t>(Links)) : nullptr;
    int32_t n = 0;
    if (pUnlocked) {
      for (int32_t e = 0; e < Count; ++e) {
        const tDBEpisode* pEpisode = pSeries->GetEpisode(e);
        for (int32_t u = 0; u < pEpisode->GetUnlockEpisodeCount(); ++u) pUnlocked[n++] = pEpisode->GetUnlockEpisode(u);
      }
      std::sort(pUnlocked, pUnlocked + n);
    }
    for (int32_t e = 0; e < Count; ++e) {
      tDBEpisode* pEpisode = pSeries->GetEpisode(e);
      pEpisode->SetHasParent(std::binary_search(pUnlocked, pUnlocked + n, pEpisode->GetEpisodeID()));
    }
    DBMem::Release(pUnlocked);
  }
}
