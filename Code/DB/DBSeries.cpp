// Series and their puzzles: loading, merging and linking (episode lists,
// unlock depths and the hand-out of jigsaw pieces).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "DB/DBMemory.h"
#include "DB/DBRecords.h"
#include "Jigsaw/JigsawManager.h"
#include "QFDebug/QFDebug.h"

// --- Puzzles ---------------------------------------------------------------

// The fixed fields, an empty text, three empty lists make the smallest puzzle.
static_assert(tDBPuzzle::MIN_BYTES == 4 * (tDBPuzzle::HEAD_WORDS + 1 + 3));

tDBPuzzle::tDBPuzzle()
    : m_SeriesID(0),
      m_DLC(false),
      m_Index(0),
      m_NameStringID(-1),
      m_DescriptionStringID(-1),
      m_TimerNumSecs(0),
      m_Type(tDBPackage::Jigsaw),
      m_JigsawLevel(0),
      m_ProgressionIndex(0),
      m_pStopPoints(nullptr),
      m_Starter(false),
      m_Latitude(0.0f),
      m_Longitude(0.0f),
      m_NumImages(0),
      m_pImageIds(nullptr),
      m_NumVideos(0),
      m_pVideoIds(nullptr),
      m_NumUnlockIds(0),
      m_pUnlockIds(nullptr) {}

// The stop points and the lists lie in the package's store.
tDBPuzzle::~tDBPuzzle() = default;

void tDBPuzzle::Load(tDBReader& rFile, int32_t Package) {
  tDBReader::tFields Head = rFile.Fields(HEAD_WORDS);
  m_SeriesID = Head.Word();
  m_NameStringID = DBShift::Apply(Head.Word(), Package, DBShift::TEXT);
  m_DescriptionStringID = DBShift::Apply(Head.Word(), Package, DBShift::TEXT);
  m_Type = static_cast<tDBPackage::tDBPuzzleType>(Head.Word());
  m_TimerNumSecs = Head.Word();
  m_JigsawLevel = Head.Word();
  m_Latitude = Head.Float();
  m_Longitude = Head.Float();
  m_ProgressionIndex = Head.Word();
  QFASSERTF(m_ProgressionIndex >= 0, "Invalid progression index of %d.", m_ProgressionIndex);
  m_Starter = Head.Bool();
  m_pStopPoints = DBMem::ReadText(rFile);
  m_pImageIds = DBMem::ReadIDList(rFile, &m_NumImages);
  m_pVideoIds = DBMem::ReadIDList(rFile, &m_NumVideos);
  m_pUnlockIds = DBMem::ReadIDList(rFile, &m_NumUnlockIds);
}

int32_t tDBPuzzle::GetImage(int32_t n) const {
  if (!IsImageIndexValid(n)) {
    QFFAILF("Invalid puzzle picture index %d", n);
    return -1;
  }
  return m_pImageIds[n];
}

int32_t tDBPuzzle::GetVideo(int32_t n) const {
  if (n < 0 || n >= m_NumVideos) {
    QFFAILF("Invalid puzzle video index %d", n);
    return -1;
  }
  return m_pVideoIds[n];
}

int32_t tDBPuzzle::GetUnlockId(int32_t n) const {
  if (n < 0 || n >= m_NumUnlockIds) {
    QFFAILF("Invalid puzzle unlock index %d", n);
    return -1;
  }
  return m_pUnlockIds[n];
}

// --- Series ----------------------------------------------------------------

// The fixed fields, no puzzle, an empty question list, no fact file and the
// marker make the smallest series.
static_assert(tDBSeries::MIN_BYTES == 4 * (tDBSeries::HEAD_WORDS + 1 + 1 + 1));

tDBSeries::tDBSeries()
    : m_pPackage(nullptr),
      m_SeriesIndex(0),
      m_SeriesID(0),
      m_NameStringID(0),
      m_DescriptionID(0),
      m_ThemeImageID(0),
      m_IntroVideoID(0),
      m_TrumpTemplateID(0),
      m_PackageID(0),
      m_LightAmbientColour(0),
      m_LightFillColour(0),
      m_LightBackColour(0),
      m_LightCursorColour(0),
      m_LightAmbientIntensity(0.0f),
      m_LightFillIntensity(0.0f),
      m_LightBackIntensity(0.0f),
      m_LightCursorIntensity(0.0f),
      m_PaletteColour{},
      m_pPuzzles{},
      m_NumPuzzles(0),
      m_EpisodeCount(0),
      m_pEpisode(nullptr),
      m_pEpisodeByProgression(nullptr),
      m_QuestionCount(0),
      m_pQuestionIDs(nullptr),
      m_pQuestions(nullptr),
      m_FactFileCount(0),
      m_pFactFiles(nullptr) {}

// The puzzles and the lists read with the series lie in the package's store;
// the lists that linking makes are the series' own.
tDBSeries::~tDBSeries() {
  for (tDBPuzzle* pPuzzle : m_pPuzzles)
    if (pPuzzle) pPuzzle->~tDBPuzzle();
  DBMem::Release(m_pEpisode);
  DBMem::Release(m_pEpisodeByProgression);
  DBMem::Release(m_pQuestions);
}

void tDBSeries::Load(tDBReader& rFile, int32_t Package, tDBPackage* pPackage, int32_t SeriesIndex) {
  (void)Package;  // series texts are not shifted
  m_pPackage = pPackage;
  m_SeriesIndex = SeriesIndex;
  tDBReader::tFields Head = rFile.Fields(HEAD_WORDS);
  Head.Reserved(3);
  m_SeriesID = Head.Word();
  m_NameStringID = Head.Word();
  m_DescriptionID = Head.Word();
  m_ThemeImageID = Head.Word();
  m_IntroVideoID = Head.Word();
  m_TrumpTemplateID = Head.Word();
  m_PackageID = Head.Word();
  m_LightAmbientColour = tDBPackage::ColourConversion(Head.UWord());
  m_LightFillColour = tDBPackage::ColourConversion(Head.UWord());
  m_LightBackColour = tDBPackage::ColourConversion(Head.UWord());
  m_LightCursorColour = tDBPackage::ColourConversion(Head.UWord());
  m_LightAmbientIntensity = Head.Float();
  m_LightFillIntensity = Head.Float();
  m_LightBackIntensity = Head.Float();
  m_LightCursorIntensity = Head.Float();
  for (uint32_t& rColour : m_PaletteColour) rColour = tDBPackage::ColourConversion(Head.UWord());

  // A series holds 35 puzzles; further records are read and dropped so that
  // the rest of the series is read where it lies.
  const int32_t Puzzles = Head.Word();
  QFASSERT(Puzzles < MAX_PUZZLES, "Too many puzzles have been exported for this series.");
  if (rFile.CheckCount(Puzzles, tDBPuzzle::MIN_BYTES)) {
    for (int32_t i = 0; i < Puzzles && !rFile.Failed(); ++i) {
      if (i < MAX_PUZZLES) {
        tDBPuzzle* pPuzzle = DBMem::NewArray<tDBPuzzle>(rFile, 1);
        if (!pPuzzle) break;
        m_pPuzzles[m_NumPuzzles++] = pPuzzle;
        pPuzzle->Load(rFile, Package);
      } else {
        tDBPuzzle Dropped;
        Dropped.Load(rFile, Package);
      }
    }
  }

  m_pQuestionIDs = DBMem::ReadIDList(rFile, &m_QuestionCount);

  const int32_t FactFiles = rFile.Word();
  if (FactFiles > 0 && rFile.CheckCount(FactFiles, FACT_FILE_BYTES)) {
    m_pFactFiles = rFile.Store().Claim<tSeriesFactFile>(FactFiles);
    if (!m_pFactFiles) rFile.Fail();
    for (int32_t i = 0; m_pFactFiles && i < FactFiles; ++i) {
      tDBReader::tFields Entry = rFile.Fields(FACT_FILE_BYTES / 4);
      m_pFactFiles[i].m_FactFileID = Entry.Word();
      m_pFactFiles[i].m_ProgressionIndex = Entry.Word();
      m_pFactFiles[i].m_IsTrump = Entry.Bool();
      m_pFactFiles[i].m_StarterPuzzle = Entry.Bool();
    }
    if (m_pFactFiles) m_FactFileCount = FactFiles;
  }
  tDBPackage::ReadFooter(rFile);
}

void tDBSeries::MergeSeries(tDBSeries& rIncoming) {
#if ORBIAN_RELEASE_BUILD
  // Downloaded puzzles join a series that still has room (fewer than 34);
  // each is numbered after the highest of its type already held.  Past the
  // table's 35 entries the rest are dropped.
  const bool bAppend = m_NumPuzzles < MAX_PUZZLES - 1;
#endif
  for (int32_t i = 0; i < MAX_PUZZLES; ++i) {
    tDBPuzzle* pPuzzle = rIncoming.m_pPuzzles[i];
    if (!pPuzzle) continue;
    rIncoming.m_pPuzzles[i] = nullptr;
#if ORBIAN_RELEASE_BUILD
    if (!bAppend || m_NumPuzzles >= MAX_PUZZLES) {
#else
    if (m_NumPuzzles >= MAX_PUZZLES) {
#endif
      pPuzzle->~tDBPuzzle();
      continue;
    }
    int32_t Highest = 0;
    for (int32_t h = 0; h < m_NumPuzzles; ++h)
      if (m_pPuzzles[h] && m_pPuzzles[h]->GetType() == pPuzzle->GetType())
        Highest = std::max(Highest, m_pPuzzles[h]->GetProgressionIndex());
#if ORBIAN_RELEASE_BUILD
    pPuzzle->SetDLC(true);
    pPuzzle->SetProgressionIndex(Highest + 1);
#else
    pPuzzle->SetProgressionIndex(pPuzzle->GetProgressionIndex() + Highest + 1);
#endif
    m_pPuzzles[m_NumPuzzles++] = pPuzzle;
  }
  rIncoming.m_NumPuzzles = 0;

  if (rIncoming.m_QuestionCount > 0) {
    // The merged list joins the package's store, as the lists it replaces.
    int32_t* pIDs = m_pPackage->m_Store.Claim<int32_t>(m_QuestionCount + rIncoming.m_QuestionCount);
    if (!pIDs) {
      QFFAIL("Unable to allocate the merged question list");
      return;
    }
    if (m_QuestionCount) std::memcpy(pIDs, m_pQuestionIDs, sizeof(int32_t) * static_cast<size_t>(m_QuestionCount));
    std::memcpy(pIDs + m_QuestionCount, rIncoming.m_pQuestionIDs,
                sizeof(int32_t) * static_cast<size_t>(rIncoming.m_QuestionCount));
    m_pQuestionIDs = pIDs;
    m_QuestionCount += rIncoming.m_QuestionCount;
  }
}

const char* tDBSeries::GetName() const { return m_pPackage ? m_pPackage->GetString(m_NameStringID) : nullptr; }
const char* tDBSeries::GetDescription() const { return m_pPackage ? m_pPackage->GetString(m_DescriptionID) : nullptr; }

uint32_t tDBSeries::GetPaletteColour(int32_t n) const {
  if (n < 0 || n >= 4) {
    QFFAILF("Invalid palette colour %d", n);
    return 0;
  }
  return m_PaletteColour[n];
}

tDBEpisode* tDBSeries::GetEpisode(int32_t n) const {
  if (n < 0 || n >= m_EpisodeCount || !m_pEpisode) {
    QFFAILF("Invalid episode index %d", n);
    return nullptr;
  }
  return m_pEpisode[n];
}

int32_t tDBSeries::GetQuestionID(int32_t n) const {
  if (n < 0 || n >= m_QuestionCount) {
    QFFAILF("Invalid question index %d", n);
    return -1;
  }
  return m_pQuestionIDs[n];
}

tDBQuestion* tDBSeries::GetQuestion(int32_t n) const {
  if (n < 0 || n >= m_QuestionCount || !m_pQuestions) {
    QFFAILF("Invalid question index %d", n);
    return nullptr;
  }
  return m_pQuestions[n];
}

const tDBSeries::tSeriesFactFile* tDBSeries::GetFactFile(int32_t n) const {
  if (n < 0 || n >= m_FactFileCount) {
    QFFAILF("Invalid fact file index %d", n);
    return nullptr;
  }
  return &m_pFactFiles[n];
}

int32_t tDBSeries::GetPuzzleCount(tDBPackage::tDBPuzzleType Type) const {
  int32_t Count = 0;
  for (const tDBPuzzle* pPuzzle : m_pPuzzles)
    if (pPuzzle && pPuzzle->GetType() == Type) ++Count;
  return Count;
}

tDBPuzzle* tDBSeries::GetPuzzleByIndex(int32_t n) const {
  if (n < 0 || n >= MAX_PUZZLES) {
    QFFAILF("Invalid puzzle index %d", n);
    return nullptr;
  }
  return m_pPuzzles[n];
}

tDBPuzzle* tDBSeries::GetPuzzle(int32_t n, tDBPackage::tDBPuzzleType Type) const {
  for (tDBPuzzle* pPuzzle : m_pPuzzles)
    if (pPuzzle && pPuzzle->GetType() == Type && n-- == 0) return pPuzzle;
  return nullptr;
}

// --- Linking ---------------------------------------------------------------

void tDBSeries::PostLoad() {
  tDBPackage& DB = *m_pPackage;

  // The quiz questions by id; a missing one leaves a null slot.
  DBMem::Release(m_pQuestions);
  m_pQuestions = DBMem::ClaimArray<tDBQuestion*>(m_QuestionCount, true);
  for (int32_t i = 0; m_pQuestions && i < m_QuestionCount; ++i) {
    m_pQuestions[i] = DB.GetQuestionByID(m_pQuestionIDs[i]);
    if (m_pQuestions[i]) m_pQuestions[i]->SetIndex(i);
  }

  // 2-3. The series' episodes in package order.
  DBMem::Release(m_pEpisode);
  m_pEpisode = nullptr;
  DBMem::Release(m_pEpisodeByProgression);
  m_pEpisodeByProgression = nullptr;
  m_EpisodeCount = 0;
  int32_t Count = 0;
  for (int32_t i = 0; i < DB.m_EpisodeCount; ++i) {
    tDBEpisode* pEpisode = DB.m_ppEpisode[i];
    if (pEpisode && pEpisode->GetSeriesItemID() == m_SeriesID) {
      ++Count;
      pEpisode->m_UnlockDepth = tDBEpisode::UNREACHED_DEPTH;
      for (tDBEpisode::tPuzzlePiece& rSlot : pEpisode->m_PuzzleUnlock) rSlot = {nullptr, -1};
    }
  }
  if (Count == 0) return;
  m_pEpisode = DBMem::ClaimArray<tDBEpisode*>(Count);
  if (!m_pEpisode) {
    QFFAIL("Unable to allocate the series' episode list");
    return;
  }
  for (int32_t i = 0; i < DB.m_EpisodeCount; ++i) {
    tDBEpisode* pEpisode = DB.m_ppEpisode[i];
    if (pEpisode && pEpisode->GetSeriesItemID() == m_SeriesID) m_pEpisode[m_EpisodeCount++] = pEpisode;
  }
  QFDebug_Printf("Series %d - Num. Episodes: %d\n", m_SeriesID, m_EpisodeCount);

  // 4-5. Unlock depths, then the episodes ordered by depth (package order
  // among equal depths: the list is in package order, so the position
  // breaks ties).
  CalculateDificulty();
  struct tByDepth {
    int32_t m_Depth;
    int32_t m_Position;
    tDBEpisode* m_pEpisode;
  };
  tByDepth* pOrder = DBMem::ClaimArray<tByDepth>(m_EpisodeCount);
  if (pOrder) {
    for (int32_t i = 0; i < m_EpisodeCount; ++i) pOrder[i] = {m_pEpisode[i]->m_UnlockDepth, i, m_pEpisode[i]};
    std::sort(pOrder, pOrder + m_EpisodeCount, [](const tByDepth& a, const tByDepth& b) {
      return a.m_Depth != b.m_Depth ? a.m_Depth < b.m_Depth : a.m_Position < b.m_Position;
    });
    for (int32_t i = 0; i < m_EpisodeCount; ++i) m_pEpisode[i] = pOrder[i].m_pEpisode;
    DBMem::Release(pOrder);
  }

  // 6-7. Jigsaw pieces (slots left unfilled are already empty).
  HandOutJigsawPieces();

#if ORBIAN_RELEASE_BUILD
  // The release build also lists the episodes by progression index.
  m_pEpisodeByProgression = DBMem::ClaimArray<tDBEpisode*>(m_EpisodeCount);
  if (!m_pEpisodeByProgression) {
    QFFAIL("Unable to allocate the series' progression list");
    return;
  }
  std::copy(m_pEpisode, m_pEpisode + m_EpisodeCount, m_pEpisodeByProgression);
  std::qsort(m_pEpisodeByProgression, static_cast<size_t>(m_EpisodeCount), sizeof(tDBEpisode*),
             SortEpisodeByProgressionIndex);
#endif
}

int tDBSeries::SortEpisodeByProgressionIndex(const void* pA, const void* pB) {
  const int32_t A = (*static_cast<tDBEpisode* const*>(pA))->GetProgressionIndex();
  const int32_t B = (*static_cast<tDBEpisode* const*>(pB))->GetProgressionIndex();
  return A < B ? -1 : A > B ? 1 : 0;
}

tDBEpisode* tDBSeries::GetEpisodeByProgression(int32_t n) const {
  if (n < 0 || n >= m_EpisodeCount || !m_pEpisodeByProgression) return nullptr;
  return m_pEpisodeByProgression[n];
}

void tDBSeries::CalculateDificulty() {
  // The same smallest depths as a walk from every root along the unlock
  // links (each link adds 1, entering a downloadable-content episode 100),
  // found without recursion and in time proportional to the links: a
  // shortest-path search with a heap ordered by depth, so any link
  // structure ends, cycles included.
  tDBPackage& DB = *m_pPackage;
  const int32_t Episodes = DB.m_EpisodeCount;
  int64_t Links = 0;
  for (int32_t i = 0; i < Episodes; ++i)
    if (DB.m_ppEpisode[i]) Links += DB.m_ppEpisode[i]->m_UnlockEpisodeCount;

  struct tEntry {
    int64_t m_Depth;
    int32_t m_Index;  // in the package
  };
  const int64_t Capacity = Links + m_EpisodeCount;
  int64_t* pBest = DBMem::ClaimArray<int64_t>(Episodes);
  tEntry* pHeap = Capacity < INT32_MAX / 16 ? DBMem::ClaimArray<tEntry>(static_cast<int32_t>(Capacity)) : nullptr;
  // Every id that an episode of the series unlocks, sorted: the roots are
  // the episodes whose ids are not among them.
  int32_t Unlocked = 0;
  for (int32_t i = 0; i < m_EpisodeCount; ++i) Unlocked += m_pEpisode[i]->m_UnlockEpisodeCount;
  int32_t* pUnlocked = DBMem::ClaimArray<int32_t>(Unlocked);
  if (!pBest || !pHeap || (Unlocked > 0 && !pUnlocked)) {
    QFFAIL("Unable to allocate the unlock depth search");
    DBMem::Release(pBest);
    DBMem::Release(pHeap);
    DBMem::Release(pUnlocked);
    return;
  }
  int32_t n = 0;
  for (int32_t i = 0; i < m_EpisodeCount; ++i) {
    const tDBEpisode* pEpisode = m_pEpisode[i];
    for (int32_t u = 0; u < pEpisode->m_UnlockEpisodeCount; ++u) pUnlocked[n++] = pEpisode->m_pUnlockEpisodeID[u];
  }
  std::sort(pUnlocked, pUnlocked + n);

  constexpr int64_t NONE = INT64_MAX;
  for (int32_t i = 0; i < Episodes; ++i) pBest[i] = NONE;
  auto Later = [](const tEntry& a, const tEntry& b) { return a.m_Depth > b.m_Depth; };
  int32_t HeapSize = 0;
  auto Push = [&](int32_t Index, int64_t Depth) {
    if (Depth >= pBest[Index]) return;
    pBest[Index] = Depth;
    pHeap[HeapSize++] = {Depth, Index};
    std::push_heap(pHeap, pHeap + HeapSize, Later);
  };
  for (int32_t i = 0; i < Episodes; ++i) {
    tDBEpisode* pEpisode = DB.m_ppEpisode[i];
    if (pEpisode && pEpisode->m_SeriesItemID == m_SeriesID &&
        !std::binary_search(pUnlocked, pUnlocked + n, pEpisode->m_EpisodeID))
      Push(i, pEpisode->m_DLC ? 100 : 0);
  }
  while (HeapSize > 0) {
    std::pop_heap(pHeap, pHeap + HeapSize, Later);
    const tEntry Top = pHeap[--HeapSize];
    if (Top.m_Depth != pBest[Top.m_Index]) continue;  // a shorter way was found meanwhile
    const tDBEpisode* pFrom = DB.m_ppEpisode[Top.m_Index];
    for (int32_t u = 0; u < pFrom->m_UnlockEpisodeCount; ++u) {
      const int32_t To = DB.FindEpisodeIndex(pFrom->m_pUnlockEpisodeID[u]);
      if (To < 0) continue;
      Push(To, Top.m_Depth + 1 + (DB.m_ppEpisode[To]->m_DLC ? 100 : 0));
    }
  }
  for (int32_t i = 0; i < Episodes; ++i) {
    if (pBest[i] == NONE) continue;
    tDBEpisode* pEpisode = DB.m_ppEpisode[i];
    const int32_t Depth = pBest[i] > INT32_MAX ? INT32_MAX : static_cast<int32_t>(pBest[i]);
    if (Depth < pEpisode->m_UnlockDepth) pEpisode->m_UnlockDepth = Depth;
  }
  DBMem::Release(pBest);
  DBMem::Release(pHeap);
  DBMem::Release(pUnlocked);
}

void tDBSeries::HandOutJigsawPieces() {
  int32_t Episode = 0;
  int32_t Slot = 0;
  for (int32_t Level = 1; Level <= JigsawManager::NUM_SIZES; ++Level) {
    const tJigsawSizes* pSize = JigsawManager::GetJigsawInfo(Level - 1);
    const int32_t Missing = pSize ? pSize->m_TotalMissing : 0;
    for (tDBPuzzle* pPuzzle : m_pPuzzles) {
      if (!pPuzzle || pPuzzle->GetType() != tDBPackage::Jigsaw || pPuzzle->GetLevel() != Level) continue;
      for (int32_t Piece = Missing - 1; Piece >= 0; --Piece) {
        if (Episode >= m_EpisodeCount) {
          const char* pName = GetName();
          QFFAILF("Run out of episodes to assign jigsaws pieces to in series %s. You will not be able to unlock all "
                  "the pieces",
                  pName ? pName : "");
          return;
        }
        m_pEpisode[Episode]->m_PuzzleUnlock[Slot] = {pPuzzle, Piece};
        if (++Slot == tDBEpisode::NUM_PUZZLE_UNLOCKS) {
          Slot = 0;
          ++Episode;
        }
      }
    }
  }
}
