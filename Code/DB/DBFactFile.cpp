// Fact files with their positions and statistics.
#include "DB/DBMemory.h"
#include "DB/DBRecords.h"
#include "QFDebug/QFDebug.h"

// The fixed fields, no position, no statistic, two empty lists and the
// marker make the smallest record.
static_assert(tDBFactFile::MIN_BYTES == 4 * (tDBFactFile::HEAD_WORDS + 1 + 2 + 1));

// Reads a fact file record and answers for its texts, map positions, statistics, series and
// pictures. Load fills everything in one pass and no linking step follows, because series and
// pictures are kept as IDs and texts are fetched from the package when asked for. Each statistic
// carries its own package pointer, so it can find its text without the fact file that holds it.
// Arrays live in the reader's store, and each count guards its array in the accessors.
tDBFactFile::tDBFactFile()
    : m_pPackage(nullptr),
      m_FactFileID(0),
      m_PackageID(0),
      m_NameStringID(0),
      m_DescriptionStringID(0),
      m_LongDescriptionStringID(0),
      m_pLongitudeLatitude(nullptr),
      m_NumPositions(0),
      m_NumStats(0),
      m_pStats(nullptr),
      m_SeriesCount(0),
      m_pSeriesID(nullptr),
      m_ImageCount(0),
      m_pImageID(nullptr) {}

// The positions, statistics and lists lie in the package's store.
tDBFactFile::~tDBFactFile() = default;

// The statistics must follow the fact file to the new package, or their texts would still be
// looked up in the old one.
void tDBFactFile::SetPackage(tDBPackage* pPackage) {
  m_pPackage = pPackage;
  for (int32_t i = 0; i < m_NumStats; ++i) m_pStats[i].m_pPackage = pPackage;
}

void tDBFactFile::Load(tDBReader& rFile, int32_t Package, tDBPackage* pPackage) {
  m_pPackage = pPackage;
  tDBReader::tFields Head = rFile.Fields(HEAD_WORDS);
  Head.Reserved(3);
  m_FactFileID = Head.Word();
  m_NameStringID = DBShift::Apply(Head.Word(), Package, DBShift::TEXT);
  m_DescriptionStringID = DBShift::Apply(Head.Word(), Package, DBShift::TEXT);
  m_LongDescriptionStringID = DBShift::Apply(Head.Word(), Package, DBShift::TEXT);
  m_PackageID = Head.Word();

  // The last word of the head is already the count of the positions that follow; the statistics
  // have a count word of their own.
  const int32_t Positions = Head.Word();
  if (Positions > 0 && rFile.CheckCount(Positions, POSITION_BYTES)) {
    m_pLongitudeLatitude = rFile.Store().Claim<tLongitudeLatitude>(Positions);
    if (!m_pLongitudeLatitude) rFile.Fail();
    for (int32_t i = 0; m_pLongitudeLatitude && i < Positions; ++i) {
      tDBReader::tFields Entry = rFile.Fields(POSITION_BYTES / 4);
      // The file holds latitude before longitude, the reverse of the order in the type's name.
      m_pLongitudeLatitude[i].m_Latitude = Entry.Float();
      m_pLongitudeLatitude[i].m_Longitude = Entry.Float();
    }
    // The count is published only with an array behind it, so a failed claim leaves no positions.
    if (m_pLongitudeLatitude) m_NumPositions = Positions;
  }

  const int32_t Stats = rFile.Word();
  if (Stats > 0 && rFile.CheckCount(Stats, STAT_BYTES)) {
    m_pStats = DBMem::NewArray<tDBFactFileStat>(rFile, Stats);
    for (int32_t i = 0; m_pStats && i < Stats; ++i) {
      tDBReader::tFields Entry = rFile.Fields(STAT_BYTES / 4);
      tDBFactFileStat& s = m_pStats[i];
      // Set for each entry here, since GetString of a statistic works from this pointer alone.
      s.m_pPackage = pPackage;
      s.m_ID = Entry.Word();
      s.m_ImperialValue = Entry.Float();
      s.m_MetricValue = Entry.Float();
      s.m_StringID = DBShift::Apply(Entry.Word(), Package, DBShift::TEXT);
    }
    if (m_pStats) m_NumStats = Stats;
  }

  m_pSeriesID = DBMem::ReadIDList(rFile, &m_SeriesCount);
  m_pImageID = DBMem::ReadIDList(rFile, &m_ImageCount);
  // A fact file without pictures shows the default picture.
  if (m_ImageCount == 0 && !rFile.Failed()) {
    // A list of one, so that GetImageID(0) works as for a picture from the file. It takes no bytes
    // from the record, so the footer is still read from the right place.
    m_pImageID = rFile.Store().Claim<int32_t>(1);
    if (!m_pImageID) {
      rFile.Fail();
    } else {
      m_pImageID[0] = tDBPackage::DEFAULT_IMAGE_ID;
      m_ImageCount = 1;
    }
  }
  tDBPackage::ReadFooter(rFile);
}

// Null when no package is set, which is also reported as a failure.
const char* tDBFactFile::GetName() const {
  if (!m_pPackage) {
    QFFAIL("7;No package");
    return nullptr;
  }
  return m_pPackage->GetString(m_NameStringID);
}

const char* tDBFactFile::GetDescription() const {
  if (!m_pPackage) {
    QFFAIL("7;No package");
    return nullptr;
  }
  return m_pPackage->GetString(m_DescriptionStringID);
}

const char* tDBFactFile::GetLongDescription() const {
  if (!m_pPackage) {
    QFFAIL("7;No package");
    return nullptr;
  }
  return m_pPackage->GetString(m_LongDescriptionStringID);
}

// A fact file without positions gives 0.0 without a report, and a bad index gives 0.0 with one. As
// 0.0 is also a real coordinate, the position count has to tell them apart.
float tDBFactFile::GetLatitude(int32_t n) const {
  if (!m_pLongitudeLatitude) return 0.0f;
  if (n < 0 || n >= m_NumPositions) {
    QFFAILF("Invalid fact file position %d", n);
    return 0.0f;
  }
  return m_pLongitudeLatitude[n].m_Latitude;
}

float tDBFactFile::GetLongitude(int32_t n) const {
  if (!m_pLongitudeLatitude) return 0.0f;
  if (n < 0 || n >= m_NumPositions) {
    QFFAILF("Invalid fact file position %d", n);
    return 0.0f;
  }
  return m_pLongitudeLatitude[n].m_Longitude;
}

const tDBFactFileStat* tDBFactFile::GetStat(int32_t n) const {
  if (n < 0 || n >= m_NumStats) {
    QFFAILF("Invalid fact file stat %d", n);
    return nullptr;
  }
  return &m_pStats[n];
}

// Searches in file order, so the first of several entries with the same ID wins. An unknown ID
// gives null without a report, unlike a bad index in GetStat.
const tDBFactFileStat* tDBFactFile::GetStatByID(int32_t StatID) const {
  for (int32_t i = 0; i < m_NumStats; ++i)
    if (m_pStats[i].m_ID == StatID) return &m_pStats[i];
  return nullptr;
}

int32_t tDBFactFile::GetSeriesID(int32_t n) const {
  if (n < 0 || n >= m_SeriesCount) {
    QFFAILF("Invalid fact file series %d", n);
    return -1;
  }
  return m_pSeriesID[n];
}

// Answers -1 quietly when there is no list, as on an object not yet loaded.
int32_t tDBFactFile::GetImageID(int32_t n) const {
  if (!m_pImageID) return -1;
  if (n < 0 || n >= m_ImageCount) {
    QFFAILF("Invalid fact file picture %d", n);
    return -1;
  }
  return m_pImageID[n];
}

const char* tDBFactFileStat::GetString() const {
  // Tested before the package, so a statistic without text gives null and no failure report even
  // when no package is set.
  if (m_StringID == -1) return nullptr;
  if (!m_pPackage) {
    QFFAIL("7;No package");
    return nullptr;
  }
  return m_pPackage->GetString(m_StringID);
}
