// Statistic definitions, card templates, cryptic clues and quizzes.
#include "DB/DBMemory.h"
#include "DB/DBRecords.h"
#include "QFDebug/QFDebug.h"

tDBStat::tDBStat() : m_ID(-1), m_StringID(-1), m_Type(0), m_ImperialUnit(0), m_MetricUnit(0), m_pPackage(nullptr) {}

void tDBStat::Load(tDBReader& rFile, int32_t Package, tDBPackage* pPackage) {
  m_pPackage = pPackage;
  tDBReader::tFields Fields = rFile.Fields(MIN_BYTES / 4);
  m_ID = Fields.Word();
  m_StringID = DBShift::Apply(Fields.Word(), Package, DBShift::STAT_NAME);
  m_Type = Fields.Word();
  m_ImperialUnit = Fields.Word();
  m_MetricUnit = Fields.Word();
}

const char* tDBStat::GetName() const {
  if (!m_pPackage) {
    QFFAILF("Invalid Pointer '%s' = 0x%08X", "m_pPackage", 0u);
    return nullptr;
  }
  return m_pPackage->GetString(m_StringID);
}

tDBTrumpTemplate::tDBTrumpTemplate()
    : m_ID(0), m_StringID(0), m_StatsCount(0), m_pStatIDs(nullptr), m_pStats(nullptr), m_pPackage(nullptr) {}

// The stat ids lie in the package's store; the linked stats are the
// template's own.
tDBTrumpTemplate::~tDBTrumpTemplate() { DBMem::Release(m_pStats); }

void tDBTrumpTemplate::Load(tDBReader& rFile, tDBPackage* pPackage) {
  m_pPackage = pPackage;
  tDBReader::tFields Fields = rFile.Fields(2);
  m_ID = Fields.Word();
  m_StringID = Fields.Word();  // not shifted
  m_pStatIDs = DBMem::ReadIDList(rFile, &m_StatsCount);
}

void tDBTrumpTemplate::PostLoad() {
  if (!m_pStatIDs) return;  // linked already (or no stats)
  m_pStats = DBMem::ClaimArray<tDBStat*>(m_StatsCount, true);
  if (!m_pStats) {
    QFFAIL("Unable to allocate the card template's stats");
    m_StatsCount = 0;
  }
  for (int32_t i = 0; i < m_StatsCount; ++i) m_pStats[i] = m_pPackage->GetStatByID(m_pStatIDs[i]);
  m_pStatIDs = nullptr;
}

tDBStat* tDBTrumpTemplate::GetStat(int32_t n) const {
  if (n < 0 || n >= m_StatsCount || !m_pStats) {
    QFFAILF("Invalid card template stat index %d", n);
    return nullptr;
  }
  return m_pStats[n];
}

tDBCrypticClue::tDBCrypticClue()
    : m_ID(0), m_StringID(0), m_EpisodeID(0), m_pEpisode(nullptr), m_PackageID(0), m_pPackage(nullptr) {}

void tDBCrypticClue::Load(tDBReader& rFile, int32_t Package, tDBPackage* pPackage) {
  m_pPackage = pPackage;
  tDBReader::tFields Fields = rFile.Fields(MIN_BYTES / 4);
  m_ID = Fields.Word();
  m_StringID = DBShift::Apply(Fields.Word(), Package, DBShift::CLUE);
  m_PackageID = Fields.Word();
  m_EpisodeID = Fields.Word();
}

void tDBCrypticClue::PostLoad() { m_pEpisode = m_pPackage->GetEpisodeByID(m_EpisodeID); }

const char* tDBCrypticClue::GetString() const { return m_pPackage ? m_pPackage->GetString(m_StringID) : nullptr; }

tDBQuiz::tDBQuiz() : m_ID(0), m_NameStringID(0), m_DescriptionStringID(0), m_pPackage(nullptr), m_PackageID(0) {}

void tDBQuiz::Load(tDBReader& rFile, int32_t Package, tDBPackage* pPackage) {
  m_pPackage = pPackage;
  tDBReader::tFields Fields = rFile.Fields(MIN_BYTES / 4);
  m_ID = Fields.Word();
  m_NameStringID = DBShift::Apply(Fields.Word(), Package, DBShift::TEXT);
  m_DescriptionStringID = DBShift::Apply(Fields.Word(), Package, DBShift::TEXT);
  m_PackageID = Fields.Word();
}
