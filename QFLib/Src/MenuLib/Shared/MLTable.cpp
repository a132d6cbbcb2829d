// Table controls: construction, set-up, copies and sorting settings.
#include "MenuLib/MLTable.h"

#include "XQMem/XQMem.h"

namespace {

constexpr int32_t DEFAULT_MIN_COLUMNS = 32;
// A row spans its table; a cell sizes to its contents.
constexpr int16_t ROW_WIDTH = -100;
constexpr int16_t CELL_WIDTH = -1;

}  // namespace

// ---------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------
tMLTable::tMLTable(const char* pName, tMLStyle* pStyle, tCtrlType Type)
    : tMLBaseControl(pName, pStyle, Type, true),
      m_RowTotalSpaceOnLeft(0),
      m_RowTotalSpaceOnRight(0),
      m_ColumnWidths{},
      m_ColumnPercents{},
      m_NumMinColumnsRequired(DEFAULT_MIN_COLUMNS),
      m_NumColumns(0),
      m_NumColumnsVisible(0),
      m_TableFlags(0),
      m_pFirstSortedRow(nullptr),
      m_pLastSortedRow(nullptr),
      m_CurrentRows{},
      m_RepeatColumns(1),
      m_RepeatOffset(0),
      m_SortColumn(-1),
      m_SortType(SORT_NOTSETYET),
      m_SortDirection(0),
      m_pLastRow(nullptr) {
  Init(pStyle, false);
}

tMLTable::~tMLTable() {}

void tMLTable::Init(tMLStyle* pStyle, bool Recurse) {
  if (Recurse) tMLBaseControl::Init(pStyle);
  m_SortColumn = -1;
  m_SortDirection = 0;
  m_SortType = SORT_NOTSETYET;
  m_RowTotalSpaceOnLeft = 0;
  m_RowTotalSpaceOnRight = 0;
  for (int32_t i = 0; i < MAXCOLUMNS; ++i) m_ColumnWidths[i] = m_ColumnPercents[i] = 0;
  m_NumColumns = 0;
  m_NumColumnsVisible = 0;
  for (int32_t& rRows : m_CurrentRows) rRows = 0;
  m_NumMinColumnsRequired = DEFAULT_MIN_COLUMNS;
  m_RepeatColumns = 1;
  m_RepeatOffset = 0;
  m_TableFlags = 0;
  m_pFirstSortedRow = nullptr;
  m_pLastSortedRow = nullptr;
  m_pLastRow = nullptr;
}

void tMLTable::CopyFrom(tMLBaseControl* pSrc) {
  tMLBaseControl::CopyFrom(pSrc);
  const tMLTable* pTable = dynamic_cast<const tMLTable*>(pSrc);
  if (!pTable || pTable == this) return;
  m_RepeatColumns = pTable->m_RepeatColumns;
  m_RepeatOffset = pTable->m_RepeatOffset;
  m_SortColumn = pTable->m_SortColumn;
  m_SortDirection = pTable->m_SortDirection;
  m_TableFlags = pTable->m_TableFlags;
  m_NumMinColumnsRequired = pTable->m_NumMinColumnsRequired;
  for (int32_t& rRows : m_CurrentRows) rRows = 0;
}

tMLBaseControl* tMLTable::CreateCopy(const char* pName) {
  return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLTable(pName, nullptr, TABLE);
}

int32_t tMLTable::SetSortColumn(int32_t Column, int32_t Dir) {
  if (Dir != 0) {
    m_SortDirection = Dir;
  } else if (Column == m_SortColumn) {
    // 1 -> -1 -> 0 -> 1; a table that must sort never rests unsorted.
    m_SortDirection = m_SortDirection == 1 ? -1 : (m_SortDirection == -1 ? 0 : 1);
    if (m_SortDirection == 0 && GetMustSort()) m_SortDirection = 1;
  } else {
    m_SortDirection = 1;
  }
  m_SortColumn = Column;
  return m_SortDirection;
}

// ---------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------
tMLTableR::tMLTableR(const char* pName, tMLStyle* pStyle, tCtrlType Type)
    : tMLBaseControl(pName, pStyle, Type, true), m_pDataStoreRow(nullptr), m_SortValue(0) {
  SetBreak(FORCEBREAK);
  SetWidth(ROW_WIDTH);
}

tMLTableR::~tMLTableR() {}

tMLBaseControl* tMLTableR::CreateCopy(const char* pName) {
  return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLTableR(pName, nullptr, TABLER);
}

// ---------------------------------------------------------------------------
// Cells
// ---------------------------------------------------------------------------
tMLTableD::tMLTableD(const char* pName, tMLStyle* pStyle)
    : tMLBaseControl(pName, pStyle, TABLED, true), m_ColumnNumber(0) {
  SetWidth(CELL_WIDTH);
}

tMLTableD::~tMLTableD() {}

void tMLTableD::CopyFrom(tMLBaseControl* pSrc) {
  tMLBaseControl::CopyFrom(pSrc);
  if (const tMLTableD* pCell = dynamic_cast<const tMLTableD*>(pSrc)) m_ColumnNumber = pCell->m_ColumnNumber;
}

tMLBaseControl* tMLTableD::CreateCopy(const char* pName) {
  return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLTableD(pName, nullptr);
}

void tMLTableD::SetSortColumn(int32_t Column, int32_t Dir) {
  for (tMLBaseControl* p = GetParent(); p; p = p->GetParent()) {
    if (p->GetCtrlType() != TABLE) continue;
    // A control of another class can carry the kind TABLE.
    if (tMLTable* pTable = dynamic_cast<tMLTable*>(p)) pTable->SetSortColumn(Column, Dir);
    return;
  }
}
