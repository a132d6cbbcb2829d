// Table controls: construction, set-up, copies and sorting settings.
#include "MenuLib/MLTable.h"

#include "XQMem/XQMem.h"

namespace {

// Measuring sums at most this many columns, and a cell at or beyond the limit is given no width.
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
      m_pLastRow(nullptr),
      m_SortKindsDiffer(false),
      m_pReportedWideRow(nullptr) {
  // The base constructor already has the style, so Init runs without the base part and sets the
  // table's own fields.
  Init(pStyle, false);
}

tMLTable::~tMLTable() {}

// Returns the table to an empty, unsorted state. The wide-row report and the differing-kinds flag
// are not touched here: the first is reset by each measuring pass, the second by each text update.
void tMLTable::Init(tMLStyle* pStyle, bool Recurse) {
  if (Recurse) tMLBaseControl::Init(pStyle);
  m_SortColumn = -1;
  m_SortDirection = 0;
  m_SortType = SORT_NOTSETYET;
  m_RowTotalSpaceOnLeft = 0;
  m_RowTotalSpaceOnRight = 0;
  // A weight of 0 marks a column that takes no share of the spare width.
  for (int32_t i = 0; i < MAXCOLUMNS; ++i) m_ColumnWidths[i] = m_ColumnPercents[i] = 0;
  m_NumColumns = 0;
  m_NumColumnsVisible = 0;
  // With a count of 0, the next text update sees a difference for a template that has items and
  // goes through BuildRows.
  for (int32_t& rRows : m_CurrentRows) rRows = 0;
  m_NumMinColumnsRequired = DEFAULT_MIN_COLUMNS;
  m_RepeatColumns = 1;
  m_RepeatOffset = 0;
  m_TableFlags = 0;
  m_pFirstSortedRow = nullptr;
  m_pLastSortedRow = nullptr;
  m_pLastRow = nullptr;
}

// Takes the settings of another table but not its measured widths or its row pointers: the widths
// are measured anew, and the pointers refer to the source's own children.
void tMLTable::CopyFrom(tMLBaseControl* pSrc) {
  tMLBaseControl::CopyFrom(pSrc);
  const tMLTable* pTable = dynamic_cast<const tMLTable*>(pSrc);
  // A source that is not a table gives just the base part, and a table copied onto itself keeps
  // its row counts.
  if (!pTable || pTable == this) return;
  m_RepeatColumns = pTable->m_RepeatColumns;
  m_RepeatOffset = pTable->m_RepeatOffset;
  m_SortColumn = pTable->m_SortColumn;
  m_SortDirection = pTable->m_SortDirection;
  m_TableFlags = pTable->m_TableFlags;
  m_NumMinColumnsRequired = pTable->m_NumMinColumnsRequired;
  // The counts describe rows built for the source, so the copy starts from 0 and its next text
  // update compares against that.
  for (int32_t& rRows : m_CurrentRows) rRows = 0;
}

tMLBaseControl* tMLTable::CreateCopy(const char* pName) {
  return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLTable(pName, nullptr, TABLE);
}

// ---------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------
tMLTableR::tMLTableR(const char* pName, tMLStyle* pStyle, tCtrlType Type)
    : tMLBaseControl(pName, pStyle, Type, true), m_pDataStoreRow(nullptr), m_SortValue(0) {
  // A row starts a new line by default. In a table with repeat columns, the text update changes
  // this to NOBREAK for the rows that continue a line.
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
  // The number must survive a copy, because the cell's text update compares it with the table's
  // sort column to decide whether to supply a sort key.
  if (const tMLTableD* pCell = dynamic_cast<const tMLTableD*>(pSrc)) m_ColumnNumber = pCell->m_ColumnNumber;
}

tMLBaseControl* tMLTableD::CreateCopy(const char* pName) {
  return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLTableD(pName, nullptr);
}

// Passes the request to the nearest enclosing table. The walk ends at the first control of kind
// TABLE, even if the cast fails, so a header in a nested table cannot sort the outer one.
void tMLTableD::SetSortColumn(int32_t Column, int32_t Dir) {
  for (tMLBaseControl* p = GetParent(); p; p = p->GetParent()) {
    if (p->GetCtrlType() != TABLE) continue;
    // A control of another class can carry the kind TABLE.
    if (tMLTable* pTable = dynamic_cast<tMLTable*>(p)) pTable->SetSortColumn(Column, Dir);
    return;
  }
}

// ---------------------------------------------------------------------------
// Class-wide parse state
// ---------------------------------------------------------------------------
tMLTable* tMLTable::m_pTableBeingParsed = nullptr;
// Set by a row while it measures itself or updates its text; a cell in the sort column stores its
// key in this row.
tMLTableR* tMLTable::m_pRowBeingParsed = nullptr;
// The column the next cell will take. -1 means that no row is being measured; a row starts it at 0
// and each cell that fits moves it on by one.
int32_t tMLTable::m_ParseColumnNo = -1;
// The container whose side spaces were added last, so that its following rows do not add them
// again.
tMLBaseControl* tMLTable::m_pLastParsedParent = nullptr;
// How deep table text updates are nested; it becomes part of the names of generated rows.
int32_t tMLTable::m_StackLevel = 0;
// Holds a row's break around the SetIndex call on its data source; in tables flagged
// NoTableDataCtrls the row takes its break back from here.
tMLBreak tMLTable::m_RowBreak = FORCEBREAK;
int32_t tMLTable::m_RepeatColumnNo = 0;
// The template whose data source was last put in its parent's mode. A row compares its own
// template with this to see whether SetMode is needed.
tMLTableR* tMLTableR::m_pCurrentDataStoreRow = nullptr;

// ---------------------------------------------------------------------------
// Sort weights
// ---------------------------------------------------------------------------
// The rule that fills the table:
//   - code 0 weighs 0; the digits '0'-'9' weigh 2-11;
//   - apostrophe 12, hyphen 13, '!' 14; the other printable ASCII signs
//     (neither letter nor digit) 15-43 in code order; multiplication sign
//     (215) 44 and division sign (247) 45;
//   - then the letters A to Z, each as capital, small, and then the accented
//     and extended letters of codes 192-510 based on it as capital/small
//     pairs (acute, grave, circumflex, diaeresis first, then the others as
//     LETTER_VARIANTS lists them): A 46, a 47, Á 48 ... B 74, Z 308, z 309,
//     the letters ending at 315;
//   - control characters 1-31 weigh 316-346, space 347, 127 348, codes
//     128-191 349-412;
//   - codes 192-510 that no letter places weigh 413 upward in code order;
//     entry 511 is 511 (codes from 511 compare by their code).
namespace {

// One accented or extended pair. The capital gets the lower weight and the small letter the next
// one.
struct tLetterVariant {
  char m_Base;        // the capital it sorts under
  uint16_t m_Capital;
  uint16_t m_Small;
};

// Pairs chosen so that each letter's block lands on the fixed weights
// (A 13 pairs so that B is 74, Z 3 pairs so that the letters end at 315).
constexpr tLetterVariant LETTER_VARIANTS[] = {
    {'A', 193, 225}, {'A', 192, 224}, {'A', 194, 226}, {'A', 196, 228}, {'A', 195, 227}, {'A', 197, 229},
    {'A', 198, 230}, {'A', 256, 257}, {'A', 258, 259}, {'A', 260, 261}, {'A', 461, 462}, {'A', 478, 479},
    {'A', 480, 481},
    {'C', 262, 263}, {'C', 264, 265}, {'C', 199, 231}, {'C', 266, 267}, {'C', 268, 269},
    {'D', 208, 240}, {'D', 270, 271}, {'D', 272, 273},
    {'E', 201, 233}, {'E', 200, 232}, {'E', 202, 234}, {'E', 203, 235}, {'E', 274, 275}, {'E', 276, 277},
    {'E', 278, 279}, {'E', 280, 281}, {'E', 282, 283},
    {'G', 500, 501}, {'G', 284, 285}, {'G', 286, 287}, {'G', 288, 289}, {'G', 290, 291}, {'G', 484, 485},
    {'G', 486, 487},
    {'H', 292, 293}, {'H', 294, 295},
    {'I', 205, 237}, {'I', 204, 236}, {'I', 206, 238}, {'I', 207, 239}, {'I', 296, 297}, {'I', 298, 299},
    {'I', 300, 301}, {'I', 302, 303}, {'I', 304, 305}, {'I', 306, 307}, {'I', 463, 464},
    {'J', 308, 309},
    {'K', 310, 311}, {'K', 488, 489},
    {'L', 313, 314}, {'L', 315, 316}, {'L', 317, 318}, {'L', 319, 320}, {'L', 321, 322},
    {'N', 323, 324}, {'N', 209, 241}, {'N', 325, 326}, {'N', 327, 328}, {'N', 330, 331},
    {'O', 211, 243}, {'O', 210, 242}, {'O', 212, 244}, {'O', 214, 246}, {'O', 213, 245}, {'O', 216, 248},
    {'O', 332, 333}, {'O', 334, 335}, {'O', 336, 337}, {'O', 338, 339}, {'O', 465, 466}, {'O', 490, 491},
    {'O', 492, 493},
    {'R', 340, 341}, {'R', 342, 343}, {'R', 344, 345},
    {'S', 346, 347}, {'S', 348, 349}, {'S', 350, 351}, {'S', 352, 353},
    {'T', 222, 254}, {'T', 354, 355}, {'T', 356, 357}, {'T', 358, 359},
    {'U', 218, 250}, {'U', 217, 249}, {'U', 219, 251}, {'U', 220, 252}, {'U', 360, 361}, {'U', 362, 363},
    {'U', 364, 365}, {'U', 366, 367}, {'U', 368, 369}, {'U', 370, 371}, {'U', 467, 468}, {'U', 469, 470},
    {'U', 471, 472}, {'U', 473, 474}, {'U', 475, 476},
    {'W', 372, 373},
    {'Y', 221, 253}, {'Y', 374, 375}, {'Y', 376, 255},
    {'Z', 377, 378}, {'Z', 379, 380}, {'Z', 381, 382},
};

// A function cannot return a plain array, so the weights are wrapped in a struct for MakeSortTable
// to return.
struct tSortTable {
  uint16_t m_Weights[tMLTable::SORTORDER_SIZE];
};

// Space and 127 are left out, as they are placed after the letters. Of the 94 codes from 33 to
// 126, 62 are digits or letters, which leaves 32 signs.
constexpr bool IsAsciiSign(int32_t c) {
  return c > ' ' && c < 127 && !(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z');
}

// Fills the table in blocks of rising weight and notes in Placed which codes have theirs, so that
// the last loop can give the remaining weights to the codes still open.
constexpr tSortTable MakeSortTable() {
  tSortTable Table{};
  bool Placed[tMLTable::SORTORDER_SIZE] = {};
  auto Put = [&](int32_t Code, int32_t Weight) {
    Table.m_Weights[Code] = static_cast<uint16_t>(Weight);
    Placed[Code] = true;
  };
  Put(0, 0);
  for (int32_t d = 0; d < 10; ++d) Put('0' + d, 2 + d);
  Put('\'', 12);
  Put('-', 13);
  Put('!', 14);
  // Three of the 32 signs have fixed weights, so the other 29 fill 15 to 43 exactly.
  int32_t Weight = 15;
  for (int32_t c = ' ' + 1; c < 127; ++c)
    if (IsAsciiSign(c) && c != '\'' && c != '-' && c != '!') Put(c, Weight++);
  // These two lie among the accented letters by code. Placing them now keeps the last loop from
  // treating them as leftovers.
  Put(215, 44);
  Put(247, 45);
  Weight = 46;
  // A takes 46 and 47, its 13 pairs take 48 to 73, and B starts at 74. C then gets 76 and 77, its
  // five pairs 78 to 87, and D starts at 88.
  for (char Letter = 'A'; Letter <= 'Z'; ++Letter) {
    Put(Letter, Weight++);
    Put(Letter - 'A' + 'a', Weight++);
    // The whole list is scanned for each letter, so the order of pairs within one base letter sets
    // their weights, while the order of the base letters in the list has no effect.
    for (const tLetterVariant& r : LETTER_VARIANTS) {
      if (r.m_Base != Letter) continue;
      Put(r.m_Capital, Weight++);
      Put(r.m_Small, Weight++);
    }
  }
  for (int32_t c = 1; c < 32; ++c) Put(c, 315 + c);
  Put(' ', 347);
  Put(127, 348);
  // Code 128 gets 349 and code 191 gets 412, right below the leftovers.
  for (int32_t c = 128; c < 192; ++c) Put(c, 349 + (c - 128));
  Weight = 413;
  // The first leftover is code 223 with weight 413 and the next is 312 with 414, because the codes
  // between them were placed by the letter list or as the division sign.
  for (int32_t c = 192; c < tMLTable::SORTORDER_SIZE - 1; ++c)
    if (!Placed[c]) Put(c, Weight++);
  Put(tMLTable::SORTORDER_SIZE - 1, tMLTable::SORTORDER_SIZE - 1);
  return Table;
}

// Being constexpr, the table is computed while compiling, which lets the assertions below stop the
// build when an edit of LETTER_VARIANTS shifts the order.
constexpr tSortTable s_SortTable = MakeSortTable();
// The fixed points of the order.
static_assert(s_SortTable.m_Weights[static_cast<unsigned char>('B')] == 74, "A's variants fill 48-73");
static_assert(s_SortTable.m_Weights[static_cast<unsigned char>('Z')] == 308 && s_SortTable.m_Weights[static_cast<unsigned char>('z')] == 309, "Z and z");
// Code 382 is the small letter of Z's last pair, so this fails as soon as the number of pairs in
// the list changes.
static_assert(s_SortTable.m_Weights[382] == 315, "the letters end at 315");
// The tilde is the last sign in code order, so its weight confirms the count of 29.
static_assert(s_SortTable.m_Weights[static_cast<unsigned char>('~')] == 43, "the ASCII signs fill 15-43");

}  // namespace

// The macros spell out the entries as eight blocks of 64, which makes 512. If SORTORDER_SIZE grew
// without further blocks, the added entries would silently be 0.
const uint16_t tMLTable::SortOrder[SORTORDER_SIZE] = {
#define ML_SORT_ROW(n) s_SortTable.m_Weights[n], s_SortTable.m_Weights[n + 1], s_SortTable.m_Weights[n + 2], \
    s_SortTable.m_Weights[n + 3], s_SortTable.m_Weights[n + 4], s_SortTable.m_Weights[n + 5],              \
    s_SortTable.m_Weights[n + 6], s_SortTable.m_Weights[n + 7]
#define ML_SORT_BLOCK(n) ML_SORT_ROW(n), ML_SORT_ROW(n + 8), ML_SORT_ROW(n + 16), ML_SORT_ROW(n + 24), \
    ML_SORT_ROW(n + 32), ML_SORT_ROW(n + 40), ML_SORT_ROW(n + 48), ML_SORT_ROW(n + 56)
    ML_SORT_BLOCK(0),   ML_SORT_BLOCK(64),  ML_SORT_BLOCK(128), ML_SORT_BLOCK(192),
    ML_SORT_BLOCK(256), ML_SORT_BLOCK(320), ML_SORT_BLOCK(384), ML_SORT_BLOCK(448),
#undef ML_SORT_BLOCK
#undef ML_SORT_ROW
};

// Codes outside the table, negative ones included, are their own weight, so any decoded code can
// be compared without a range check by the caller.
int32_t tMLTable::SortWeight(int32_t Code) {
  return Code >= 0 && Code < SORTORDER_SIZE - 1 ? SortOrder[Code] : Code;
}
