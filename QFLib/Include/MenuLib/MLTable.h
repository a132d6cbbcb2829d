// Table controls: the table (TABLE), its rows (TABLER) and its cells
// (TABLED), as the screen descriptions make and set them up.
//
//   tMLTable* pTable = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLTable("list", pStyle, tMLBaseControl::TABLE);
//   pTable->SetRepeat(2, 0);                                // two rows per line
//   pTable->SetSortColumn(1, -1);                           // column 1, descending
//   static_cast<tMLTableD*>(pCell)->SetSortColumn(2, 0);    // the cell's table sorts on column 2
//
// Each constructor registers the control under its name in the current
// asset group; CreateCopy makes an empty control of the same class (no
// style).  Until the table's own layout, text update and drawing exist they
// lay out and draw as plain controls.  Main thread (or the description
// reader, under the menu lock).
#pragma once

#include <cstdint>

#include "MenuLib/MLBaseControl.h"

class tMLTableR;

class tMLTable : public tMLBaseControl {
 public:
  // At most this many columns and this many template rows.
  static constexpr int32_t MAXCOLUMNS = 32;
  static constexpr int32_t MAXTEMPLATEROWS = 4;
  // Bits of m_TableFlags.
  enum : uint32_t {
    TABLEFLAG_ROWS_ADDED_AT_TOP = 0x1,
    TABLEFLAG_ESTIMATE_NUM_ROWS = 0x2,
    TABLEFLAG_MUST_SORT = 0x4,
    TABLEFLAG_ALTER_STATE_SET_ON_SORT = 0x8,
    TABLEFLAG_NO_TABLE_DATA_CTRLS = 0x10,
  };

  tMLTable(const char* pName, tMLStyle* pStyle, tCtrlType Type);
  ~tMLTable() override;
  int32_t DoGetSize() override { return static_cast<int32_t>(sizeof(*this)); }
  // From another table: repeat columns and offset, sort column and
  // direction, flags and minimum columns; the item counts are cleared.
  void CopyFrom(tMLBaseControl* pSrc) override;
  tMLBaseControl* CreateCopy(const char* pName) override;

  // Sort column -1, direction 0, columns and counts cleared, 32 minimum
  // columns, repeat 1 with offset 0, flags 0, no last row; with Recurse the
  // plain control is set up again first.
  void Init(tMLStyle* pStyle, bool Recurse);

  void SetRepeat(int32_t Columns, int32_t Offset) {
    m_RepeatColumns = Columns;
    m_RepeatOffset = Offset;
  }
  int32_t GetRepeatColumns() const { return m_RepeatColumns; }
  int32_t GetRepeatOffset() const { return m_RepeatOffset; }
  void SetMinColumnsRequired(int32_t Columns) { m_NumMinColumnsRequired = Columns; }
  int32_t GetMinColumnsRequired() const { return m_NumMinColumnsRequired; }
  // A non-zero Dir is stored; 0 cycles the same column 1, -1, 0 (with must
  // sort 1, -1, 1) and starts another column at 1.  Answers the direction.
  int32_t SetSortColumn(int32_t Column, int32_t Dir);
  int32_t GetSortColumn() const { return m_SortColumn; }
  int32_t GetSortDirection() const { return m_SortDirection; }
  void SetRowsAddedAtTop(bool On) { SetTableFlag(TABLEFLAG_ROWS_ADDED_AT_TOP, On); }
  bool GetRowsAddedAtTop() const { return (m_TableFlags & TABLEFLAG_ROWS_ADDED_AT_TOP) != 0; }
  void SetEstimateNumRows(bool On) { SetTableFlag(TABLEFLAG_ESTIMATE_NUM_ROWS, On); }
  bool GetEstimateNumRows() const { return (m_TableFlags & TABLEFLAG_ESTIMATE_NUM_ROWS) != 0; }
  void SetMustSort(bool On) { SetTableFlag(TABLEFLAG_MUST_SORT, On); }
  bool GetMustSort() const { return (m_TableFlags & TABLEFLAG_MUST_SORT) != 0; }
  void SetAlterStateSetOnSort(bool On) { SetTableFlag(TABLEFLAG_ALTER_STATE_SET_ON_SORT, On); }
  bool GetAlterStateSetOnSort() const { return (m_TableFlags & TABLEFLAG_ALTER_STATE_SET_ON_SORT) != 0; }
  void SetNoTableDataCtrls(bool On) { SetTableFlag(TABLEFLAG_NO_TABLE_DATA_CTRLS, On); }
  bool GetNoTableDataCtrls() const { return (m_TableFlags & TABLEFLAG_NO_TABLE_DATA_CTRLS) != 0; }
  uint32_t GetTableFlags() const { return m_TableFlags; }

  int16_t m_RowTotalSpaceOnLeft;
  int16_t m_RowTotalSpaceOnRight;
  int16_t m_ColumnWidths[MAXCOLUMNS];
  int16_t m_ColumnPercents[MAXCOLUMNS];
  int32_t m_NumMinColumnsRequired;
  int32_t m_NumColumns;
  int32_t m_NumColumnsVisible;
  uint32_t m_TableFlags;
  tMLTableR* m_pFirstSortedRow;
  tMLTableR* m_pLastSortedRow;
  int32_t m_CurrentRows[MAXTEMPLATEROWS];
  int32_t m_RepeatColumns;
  int32_t m_RepeatOffset;
  int32_t m_SortColumn;
  tSortType m_SortType;
  int32_t m_SortDirection;
  tMLTableR* m_pLastRow;

 private:
  void SetTableFlag(uint32_t Flag, bool On) { m_TableFlags = On ? (m_TableFlags | Flag) : (m_TableFlags & ~Flag); }
};

// A table row: a data source loads its variables for the row it shows.
class tMLTableR : public tMLBaseControl {
 public:
  // Break FORCEBREAK, width -100.
  tMLTableR(const char* pName, tMLStyle* pStyle, tCtrlType Type);
  ~tMLTableR() override;
  int32_t DoGetSize() override { return static_cast<int32_t>(sizeof(*this)); }
  tMLBaseControl* CreateCopy(const char* pName) override;

  // The template row whose data source feeds this row (null: none).
  tMLBaseControl* m_pDataStoreRow;
  // An integer (sign-extended), a float's bits (low half) or a text's
  // address, by the table's sort kind: pointer-wide for the address.
  intptr_t m_SortValue;
};

// A table cell.
class tMLTableD : public tMLBaseControl {
 public:
  // Width -1, column 0.
  tMLTableD(const char* pName, tMLStyle* pStyle);
  ~tMLTableD() override;
  int32_t DoGetSize() override { return static_cast<int32_t>(sizeof(*this)); }
  // From another cell: the column number.
  void CopyFrom(tMLBaseControl* pSrc) override;
  tMLBaseControl* CreateCopy(const char* pName) override;

  // From the cell up through its parents, the first TABLE control sorts on
  // that column in that direction (nothing without one).
  void SetSortColumn(int32_t Column, int32_t Dir);

  // Its index among the cells of its row.
  int8_t m_ColumnNumber;
};
