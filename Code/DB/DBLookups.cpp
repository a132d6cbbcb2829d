// Lookups of the content database by index and by id.
#include <algorithm>

#include "DB/DBMemory.h"
#include "DB/DBRecords.h"
#include "QFDebug/QFDebug.h"

namespace {

// The record at Index of an array, or null (with an assertion) outside it.
template <typename T>
T* AtIndex(T* const* ppRecords, int32_t Count, int32_t Index, const char* pWhat) {
  if (Index < 0 || Index >= Count || !ppRecords) {
    QFFAILF("Invalid %s index %d", pWhat, Index);
    return nullptr;
  }
  return ppRecords[Index];
}

// The first record with the id: a scan, or a search of an id index.
template <typename T, typename IdFn>
int32_t FindIndex(T* const* ppRecords, int32_t Count, const tDBPackage::tIDIndex& rIndex, int32_t ID, IdFn Id) {
  if (!rIndex.m_pEntries) {
    for (int32_t i = 0; i < Count; ++i)
      if (ppRecords[i] && Id(*ppRecords[i]) == ID) return i;
    return -1;
  }
  typedef tDBPackage::tIDIndex::tEntry tEntry;
  if (rIndex.m_bDense) {
    // Every id from the first on has its entry, in order.
    const int64_t k = static_cast<int64_t>(ID) - (rIndex.m_Count ? rIndex.m_pEntries[0].m_ID : 0);
    return k >= 0 && k < rIndex.m_Count ? rIndex.m_pEntries[k].m_Index : -1;
  }
  const tEntry* pBegin = rIndex.m_pEntries;
  const tEntry* pEnd = pBegin + rIndex.m_Count;
  const tEntry* p = std::lower_bound(pBegin, pEnd, ID, [](const tEntry& e, int32_t Wanted) { return e.m_ID < Wanted; });
  return p != pEnd && p->m_ID == ID ? p->m_Index : -1;
}

// The index of a record array: each record's id beside its position, ordered
// by id and then position.  Records are usually stored in id order already,
// and then the sort is skipped; when their ids also follow each other without
// a gap or a repeat, a lookup goes straight to its entry.
template <typename T, typename IdFn>
void BuildIndex(tDBPackage::tIDIndex& rIndex, T* const* ppRecords, int32_t Count, IdFn Id) {
  typedef tDBPackage::tIDIndex::tEntry tEntry;
  rIndex.m_Count = 0;
  rIndex.m_bDense = false;
  rIndex.m_pEntries = DBMem::ClaimArray<tEntry>(Count);
  if (!rIndex.m_pEntries) return;
  bool bSorted = true;
  bool bDense = true;
  for (int32_t i = 0; i < Count; ++i) {
    if (!ppRecords[i]) continue;
    const tEntry e = {Id(*ppRecords[i]), i};
    if (rIndex.m_Count > 0) {
      const int32_t Last = rIndex.m_pEntries[rIndex.m_Count - 1].m_ID;
      if (e.m_ID < Last) bSorted = false;
      if (static_cast<int64_t>(e.m_ID) != static_cast<int64_t>(Last) + 1) bDense = false;
    }
    rIndex.m_pEntries[rIndex.m_Count++] = e;
  }
  if (!bSorted)
    std::sort(rIndex.m_pEntries, rIndex.m_pEntries + rIndex.m_Count, [](const tEntry& a, const tEntry& b) {
      return a.m_ID != b.m_ID ? a.m_ID < b.m_ID : a.m_Index < b.m_Index;
    });
  rIndex.m_bDense = bDense;
}

auto EpisodeID = [](const tDBEpisode& r) { return r.GetEpisodeID(); };
auto QuestionID = [](const tDBQuestion& r) { return r.GetQuestionID(); };
auto ImageID = [](const tDBImage& r) { return r.GetImageID(); };
auto FactFileID = [](const tDBFactFile& r) { return r.GetFactFileID(); };
auto StatID = [](const tDBStat& r) { return r.GetID(); };
auto ClueEpisodeID = [](const tDBCrypticClue& r) { return r.GetEpisodeID(); };

}  // namespace

void tDBPackage::BuildIndices() {
  BuildIndex(m_EpisodeIndex, m_ppEpisode, m_EpisodeCount, EpisodeID);
  BuildIndex(m_QuestionIndex, m_ppQuestion, m_QuestionCount, QuestionID);
  BuildIndex(m_ImageIndex, m_ppImages, m_ImageCount, ImageID);
  BuildIndex(m_FactFileIndex, m_ppFactFile, m_FactFileCount, FactFileID);
  BuildIndex(m_StatIndex, m_ppStat, m_StatsCount, StatID);
  BuildIndex(m_ClueByEpisodeIndex, m_ppCrypticClue, m_NumCrypticClues, ClueEpisodeID);
}

void tDBPackage::ReleaseIndices() {
  for (tIDIndex* p : {&m_EpisodeIndex, &m_QuestionIndex, &m_ImageIndex, &m_FactFileIndex, &m_StatIndex,
                      &m_ClueByEpisodeIndex}) {
    DBMem::Release(p->m_pEntries);
    *p = tIDIndex();
  }
}

int32_t tDBPackage::FindEpisodeIndex(int32_t ID) const {
  return FindIndex(m_ppEpisode, m_EpisodeCount, m_EpisodeIndex, ID, EpisodeID);
}

tDBCrypticClue* tDBPackage::FindFirstClueOfEpisode(int32_t EpisodeID) const {
  const int32_t i = FindIndex(m_ppCrypticClue, m_NumCrypticClues, m_ClueByEpisodeIndex, EpisodeID, ClueEpisodeID);
  return i < 0 ? nullptr : m_ppCrypticClue[i];
}

tDBSeries* tDBPackage::GetSeries(int32_t Index) const {
  if (Index < 0 || Index >= m_SeriesCount) {
    QFFAIL("Invalid series index supplied.");
    return nullptr;
  }
  return m_ppSeries[Index];
}

tDBSeries* tDBPackage::GetSeriesByID(int32_t ID) const {
  for (int32_t i = 0; i < m_SeriesCount; ++i)
    if (m_ppSeries[i] && m_ppSeries[i]->GetSeriesID() == ID) return m_ppSeries[i];
  return nullptr;
}

tDBEpisode* tDBPackage::GetEpisodeByIndex(int32_t Index) const {
  return AtIndex(m_ppEpisode, m_EpisodeCount, Index, "episode");
}
tDBQuestion* tDBPackage::GetQuestionByIndex(int32_t Index) const {
  return AtIndex(m_ppQuestion, m_QuestionCount, Index, "question");
}
tDBTrumpTemplate* tDBPackage::GetTrumpTemplate(int32_t Index) const {
  return AtIndex(m_ppTrumpTemplate, m_TrumpTemplateCount, Index, "card template");
}
tDBCrypticClue* tDBPackage::GetCrypticClue(int32_t Index) const {
  return AtIndex(m_ppCrypticClue, m_NumCrypticClues, Index, "cryptic clue");
}
tDBFactFile* tDBPackage::GetFactFileByIndex(int32_t Index) const {
  return AtIndex(m_ppFactFile, m_FactFileCount, Index, "fact file");
}
tDBStat* tDBPackage::GetStatByIndex(int32_t Index) const { return AtIndex(m_ppStat, m_StatsCount, Index, "stat"); }
tDBQuiz* tDBPackage::GetQuizByIndex(int32_t Index) const { return AtIndex(m_ppQuiz, m_QuizCount, Index, "quiz"); }

const tDBVideo* tDBPackage::GetVideoByIndex(int32_t Index) const {
  if (Index < 0 || Index >= m_VideoCount) {
    QFFAILF("Invalid video index %d", Index);
    return nullptr;
  }
  return &m_pVideos[Index];
}

tDBEpisode* tDBPackage::GetEpisodeByID(int32_t ID) const {
  const int32_t i = FindEpisodeIndex(ID);
  return i < 0 ? nullptr : m_ppEpisode[i];
}

int32_t tDBPackage::GetEpisodeIndex(const tDBEpisode* pEpisode) const {
  for (int32_t i = 0; i < m_EpisodeCount; ++i)
    if (m_ppEpisode[i] == pEpisode) return i;
  QFFAIL("5;Invalid episode pointer");
  return -1;
}

tDBQuestion* tDBPackage::GetQuestionByID(int32_t ID) const {
  const int32_t i = FindIndex(m_ppQuestion, m_QuestionCount, m_QuestionIndex, ID, QuestionID);
  return i < 0 ? nullptr : m_ppQuestion[i];
}

tDBImage* tDBPackage::GetImageByID(int32_t ID) const {
  if (ID == -1) return nullptr;
  const int32_t i = FindIndex(m_ppImages, m_ImageCount, m_ImageIndex, ID, ImageID);
  return i < 0 ? nullptr : m_ppImages[i];
}

tDBImage* tDBPackage::GetImageByIndex(int32_t Index) const {
  if (Index < 0 || Index >= m_ImageCount) {
    QFFAILF("Image %d out of range", Index);
    return nullptr;
  }
  return m_ppImages[Index];
}

tDBStat* tDBPackage::GetStatByID(int32_t ID) const {
  if (ID == -1) return nullptr;
  const int32_t i = FindIndex(m_ppStat, m_StatsCount, m_StatIndex, ID, StatID);
  return i < 0 ? nullptr : m_ppStat[i];
}

tDBFactFile* tDBPackage::GetFactFileByID(int32_t ID) const {
  if (ID == -1) return nullptr;
  const int32_t i = FindIndex(m_ppFactFile, m_FactFileCount, m_FactFileIndex, ID, FactFileID);
  return i < 0 ? nullptr : m_ppFactFile[i];
}

const tDBVideo* tDBPackage::GetVideoByID(int32_t ID) const {
  for (int32_t i = 0; i < m_VideoCount; ++i)
    if (m_pVideos[i].GetVideoID() == ID) return &m_pVideos[i];
  return nullptr;
}

tDBTrumpTemplate* tDBPackage::GetTrumpTemplateByID(int32_t ID) const {
  for (int32_t i = 0; i < m_TrumpTemplateCount; ++i)
    if (m_ppTrumpTemplate[i] && m_ppTrumpTemplate[i]->GetID() == ID) return m_ppTrumpTemplate[i];
  return nullptr;
}

tDBCrypticClue* tDBPackage::GetCrypticClueByID(int32_t ID) const {
  for (int32_t i = 0; i < m_NumCrypticClues; ++i)
    if (m_ppCrypticClue[i] && m_ppCrypticClue[i]->GetID() == ID) return m_ppCrypticClue[i];
  return nullptr;
}

bool tDBPackage::IsQuizPresent(int32_t ID) const {
  for (int32_t i = 0; i < m_QuizCount; ++i)
    if (m_ppQuiz[i] && m_ppQuiz[i]->GetID() == ID) return true;
  return false;
}
