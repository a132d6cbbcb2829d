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
// style).
//
// Template rows.  A row bound to a data source without a variable of its own
// is a template: each text update of the table asks the source for its item
// count (GetNumIndices) and keeps that many rows, the template and copies of
// it named with the postfix "[level:k]", each showing one item (its select
// parameter).  At most MAXTEMPLATEROWS templates a table and MAXITEMS items a
// template; at most MAXCOLUMNS columns.
//
// Columns take the width of their widest cell; cells declared -2 or below
// share the spare width by weight; rows flow in m_RepeatColumns columns.  A
// header cell using "//MenuLib/FSortColumn" sorts its column: the rows'
// data are exchanged (never the rows), stable, by the sort kind of the
// cells' data types.
//
// Main thread (or the description reader, under the menu lock).  The
// class-wide parse state is main-thread state, restored by every operation
// that changes it, so tables nest.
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

  // A count of this or more from GetNumIndices is reported and cut to
  // MAXITEMS - 1; below MINITEMS it is reported too.
  static constexpr int32_t MAXITEMS = 2000;
  static constexpr int32_t MINITEMS = -10;
  // Sort weights of character codes 0 ... 510 (511 and above compare by code).
  static constexpr int32_t SORTORDER_SIZE = 512;
  static const uint16_t SortOrder[SORTORDER_SIZE];
  // The weight of a character code.
  static int32_t SortWeight(int32_t Code);
  // <0, 0 or >0 as key a sorts before, with or after key b for that kind
  // (SORT_NONE and SORT_NOTSETYET: always 0).
  static int32_t Compare(tSortType Kind, intptr_t a, intptr_t b);

  tMLTable(const char* pName, tMLStyle* pStyle, tCtrlType Type);
  ~tMLTable() override;
  int32_t DoGetSize() override { return static_cast<int32_t>(sizeof(*this)); }
  // Hides every template, releases the rows made from it; the next text
  // update builds them again.
  void ReleaseResources() override;
  void SetHorizontalSize() override;
  void CalcMinHorizontalSize() override;
  // From another table: repeat columns and offset, sort column and
  // direction, flags and minimum columns; the item counts are cleared.
  void CopyFrom(tMLBaseControl* pSrc) override;
  tMLBaseControl* CreateCopy(const char* pName) override;
  // Builds the template rows, updates every row and sorts the sortable run.
  void SetTextFromData(bool UpdateThisControl) override;
  uint8_t Draw(tMLBaseControl* pScrollingBar, uint8_t ParentTransition, uint32_t Modulate) override;

  // A data source's SetIndex may change the break the bound row gets (used
  // for tables with no table-data controls).
  static void SetRowBreak(tMLBreak Break) { m_RowBreak = Break; }
  static tMLBreak GetRowBreak() { return m_RowBreak; }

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
  // sort 1, -1, 1) and starts another column at 1.  The header cells using
  // "//MenuLib/FSortColumn" take their direction's style.  Answers the
  // direction.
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

  // Class-wide parse state (main thread).
  static tMLTable* m_pTableBeingParsed;
  static tMLTableR* m_pRowBeingParsed;
  static int32_t m_ParseColumnNo;
  static tMLBaseControl* m_pLastParsedParent;
  static int32_t m_StackLevel;
  static tMLBreak m_RowBreak;
  static int32_t m_RepeatColumnNo;

 private:
  // The cells of the sort column gave different kinds in this update: the
  // run is not sorted (an integer would be read as a text's address).
  bool m_SortKindsDiffer;
  // The row whose 33rd cell was reported in this measuring pass.
  const tMLBaseControl* m_pReportedWideRow;
  friend class tMLTableR;
  friend class tMLTableD;
  // The header cells in the row of the first one using the sort function.
  void RestyleHeaders();
  // The rows of one template rebuilt for Count items.
  void BuildRows(tMLTableR* pTemplate, int32_t TemplateNo, int32_t Count, int32_t& rPosition,
                 tMLTableR*& rpLast, const int32_t* pHighChild, tMLBaseControl* pHighRow, int32_t* pHighLink);
  // Hides a template and releases what follows it from the same source.
  static void HideTemplate(tMLTableR* pTemplate);
  void SortRun();
  void SetTableFlag(uint32_t Flag, bool On) { m_TableFlags = On ? (m_TableFlags | Flag) : (m_TableFlags & ~Flag); }
};

// A table row: a data source loads its variables for the row it shows.
class tMLTableR : public tMLBaseControl {
 public:
  // Break FORCEBREAK, width -100.
  tMLTableR(const char* pName, tMLStyle* pStyle, tCtrlType Type);
  ~tMLTableR() override;
  int32_t DoGetSize() override { return static_cast<int32_t>(sizeof(*this)); }
  void SetHorizontalSize() override;
  void CalcMinHorizontalSize() override;
  tMLBaseControl* CreateCopy(const char* pName) override;
  // Joins the sorted run, puts its source on its item and updates its cells.
  void SetTextFromData(bool UpdateThisControl) override;
  // A row goes only inside a table (containers between allowed, no row or
  // cell between); a refused insertion answers false and changes nothing.
  bool AddControlAfter(tMLBaseControl* pCtrl) override;
  bool AddControlBefore(tMLBaseControl* pCtrl) override;
  bool AddControlInside(tMLBaseControl* pParent) override;
  uint8_t Draw(tMLBaseControl* pScrollingBar, uint8_t ParentTransition, uint32_t Modulate) override;

  // The template row whose source was last put into the mode of its parent.
  static tMLTableR* m_pCurrentDataStoreRow;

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
  void CalcMinHorizontalSize() override;
  // From another cell: the column number.
  void CopyFrom(tMLBaseControl* pSrc) override;
  tMLBaseControl* CreateCopy(const char* pName) override;
  // Gives the row its sort value when the cell is in the sort column.
  void SetTextFromData(bool UpdateThisControl) override;
  // A cell goes only inside a row (no table between); its column number is
  // one more than the previous cell sibling's, or 0.
  bool AddControlAfter(tMLBaseControl* pCtrl) override;
  bool AddControlBefore(tMLBaseControl* pCtrl) override;
  bool AddControlInside(tMLBaseControl* pParent) override;

  // The style named like the cell's with its last character replaced by
  // "D" (-1), "-" (0) or "U" (1), from the style's group, without its
  // defaults; nothing when there is none.
  void SetSortStyle(int32_t Dir);

  // From the cell up through its parents, the first TABLE control sorts on
  // that column in that direction (nothing without one).
  void SetSortColumn(int32_t Column, int32_t Dir);

  // Its index among the cells of its row.
  int8_t m_ColumnNumber;
};
