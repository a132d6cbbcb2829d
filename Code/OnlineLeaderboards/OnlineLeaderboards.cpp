// Online leaderboards (see OnlineLeaderboards.h).  Nothing on this console
// creates a query, a column or a stat manager: the arrays hold null pointers
// for the whole run, and releasing them only clears them.
#include "OnlineLeaderboards/OnlineLeaderboards.h"

#include "QFDebug/QFDebug.h"
#include "XQMem/XQMem.h"

namespace {
// The arrays: Normal memory, zero-filled (every pointer null).
constexpr int32_t ARRAY_CLAIM = XQMEM_NORMAL | XQMEM_ZERO_FILL;
}  // namespace

// Built before the entry function runs; the heaps are built on first use, so
// the arrays' claims are safe then.
tOnlineLeaderboards tOnlineLeaderboards::m_OnlineLeaderboards;

tOnlineLeaderboards::tOnlineLeaderboards()
    : m_ppLeaderboardColumn(QFNewArray<tQFLeaderboardColumn*>(NUM_COLUMNS, ARRAY_CLAIM, __LINE__, __FILE__)),
      m_iNumColumns(NUM_COLUMNS),
      m_ppQuery(QFNewArray<tQFLeaderboardQuery*>(NUM_COLUMNS, ARRAY_CLAIM, __LINE__, __FILE__)),
      m_State(Initialised),
      m_iQueryIndex(0),
      m_pSeries(nullptr),
      m_iStartRank(1),
      m_QueryFilter(tQFLeaderboard::Complete),
      m_bIsQuest(false),
      m_pUploadStatManager(nullptr) {
  // A failed claim leaves a null array; every use checks it.
  if (!m_ppLeaderboardColumn) m_iNumColumns = 0;
}

tOnlineLeaderboards::~tOnlineLeaderboards() {
  QFDeleteArray(m_ppLeaderboardColumn);
  QFDeleteArray(m_ppQuery);
}

void tOnlineLeaderboards::ReleaseQueries() {
  for (int32_t i = 0; i < m_iNumColumns; ++i) m_ppLeaderboardColumn[i] = nullptr;
  if (m_ppQuery)
    for (int32_t i = 0; i < NUM_COLUMNS; ++i) m_ppQuery[i] = nullptr;
}

int32_t tOnlineLeaderboards::GetState() {
  m_State = NoService;
  return m_State;
}

int32_t tOnlineLeaderboards::StartDownload(const tDBSeries* pSeries, tQFLeaderboard::tLeaderboardType Filter,
                                           int32_t StartRank, bool bQuest) {
  if (m_State != Initialised) return m_State;
  ReleaseQueries();
  m_pSeries = pSeries;
  m_QueryFilter = Filter;
  m_iStartRank = StartRank;
  m_bIsQuest = bQuest;
  return 0;
}

#if ORBIAN_RELEASE_BUILD
int32_t tOnlineLeaderboards::StartDownload(const tDBSeries*, tQFLeaderboard::tLeaderboardType, const char*, bool) {
  if (m_State != Initialised) return m_State;
  ReleaseQueries();
  m_State = Initialised;
  return 0;
}

void tOnlineLeaderboards::CancelAllDownloads() {
  if (m_State != 1) return;
  // Cancelling a query releases it; none exists here.
  ReleaseQueries();
  m_State = 3;
}

bool tOnlineLeaderboards::AreQueriesPending() const {
  // A query's done flag is all that would be asked; no query object exists.
  if (m_ppQuery)
    for (int32_t i = 0; i < NUM_COLUMNS; ++i)
      if (m_ppQuery[i]) return true;
  return false;
}
#endif

void tOnlineLeaderboards::StartUpload(const tDBSeries*, int32_t, int32_t, bool) {}

int32_t tOnlineLeaderboards::SubmitQuery() { return m_State; }

int32_t tOnlineLeaderboards::Process() {
  // Without queries the uploading, downloading and no-service states have
  // nothing to advance; finished states fall back to Initialised.
  if (m_State == Uploaded || m_State == Downloaded) m_State = Initialised;
  return m_State;
}

void tOnlineLeaderboards::Reset() {
  ReleaseQueries();
  m_iQueryIndex = 0;
  m_State = Initialised;
}

tQFLeaderboardQuery* tOnlineLeaderboards::GetQuery(int32_t Column) {
  if (Column < 0 || Column >= NUM_COLUMNS) {
    QFFAILL(ASSERT_IMPORTANT, "column index out of range");
    return nullptr;
  }
  if (m_State == Uploading || m_State == NoService || !m_ppQuery) return nullptr;
  return m_ppQuery[Column];
}
