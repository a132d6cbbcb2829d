// Table text update: template rows made and released as their data sources'
// item counts change, rows bound to their items, sort values gathered from
// the sort column's cells, the sorted run ordered by exchanging row data,
// header restyling and the release of generated rows.
#include <cstdio>
#include <cstring>

#include "MenuLib/MLDS.h"
#include "MenuLib/MLFunc.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MLTable.h"
#include "MenuLib/MenuLib.h"
#include "MLTableState.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFontEncoding.h"

namespace {

// Sort keys: an integer in the low 32 bits (sign-extended), a float's bits
// in the low 32 bits, or a text's address.
int32_t IntegerKey(intptr_t Key) { return static_cast<int32_t>(Key); }

// The bits are copied rather than converted, since a cast from the integer would change the value.
float FloatKey(intptr_t Key) {
  const uint32_t Bits = static_cast<uint32_t>(static_cast<uintptr_t>(Key));
  float Value;
  std::memcpy(&Value, &Bits, sizeof(Value));
  return Value;
}

// A leading "{...}" then a leading "[...]" group is skipped (a doubled
// opening character is text); a group without its closing character ends
// at the terminator.
const char* SkipGroup(const char* p, char Open, char Close) {
  // An empty text ends at the first test, so p[1] is not read past the terminator. "{a}[b]Text"
  // becomes "Text" after both calls, while "{{a" stays whole.
  if (p[0] != Open || p[1] == Open) return p;
  const char* pClose = std::strchr(p + 1, Close);
  return pClose ? pClose + 1 : p + std::strlen(p);
}

// Compares character by character by sort weight, and the first difference decides. "a" (47) comes
// before "B" (74), but "ab" comes after "Ac", because a small letter weighs more than its capital.
int32_t CompareTexts(const char* a, const char* b) {
  // A missing text sorts before a present one, and two missing texts are equal.
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  a = SkipGroup(SkipGroup(a, '{', '}'), '[', ']');
  b = SkipGroup(SkipGroup(b, '{', '}'), '[', ']');
  for (;;) {
    const int32_t ca = QFFont_DecodeChar(&a);
    const int32_t cb = QFFont_DecodeChar(&b);
    // The end of a text is tested before the weights, so a text sorts before a longer one that
    // begins with it.
    if (ca == 0 || cb == 0) return (ca != 0) - (cb != 0);
    const int32_t wa = tMLTable::SortWeight(ca);
    const int32_t wb = tMLTable::SortWeight(cb);
    if (wa != wb) return wa < wb ? -1 : 1;
  }
}

// A control not yet attached to a screen uses the one now being updated; the answer can still be
// null.
tMLScreen* ScreenOf(tMLBaseControl* pCtrl) {
  if (tMLScreen* pScreen = pCtrl->GetScreen()) return pScreen;
  return tMLScreen::GetUpdateTextAndPositionScreen();
}

void AskPositionRefresh(tMLBaseControl* pCtrl) {
  if (tMLScreen* pScreen = ScreenOf(pCtrl)) pScreen->AddUpdate(tMLScreen::UPDATE_POSITIONONEFRAME);
}

// Generated rows are recognised by being marked as not saved, which keeps rows written by hand
// from being released.
bool IsGeneratedRow(const tMLBaseControl* p) {
  const tMLBaseControl::tCtrlType Type = p->GetCtrlType();
  return (Type == tMLBaseControl::TABLER || Type == tMLBaseControl::MENUITEM) && p->GetNoSave();
}

// The break of the row at that position of a repeat line.
void SetBreakAt(tMLBaseControl* pRow, int32_t& rPosition, int32_t BreakEvery) {
  const tMLTable* pTable = tMLTable::m_pTableBeingParsed;
  // With three rows to a line, positions 0, 1 and 2 give one forced break and two rows that
  // continue the line. Tables flagged NoTableDataCtrls keep the breaks their rows have.
  if (!pTable || !pTable->GetNoTableDataCtrls()) pRow->SetBreak(rPosition == 0 ? FORCEBREAK : NOBREAK);
  // The position moves on even when no break was set, so it stays in step with the rows.
  if (++rPosition >= BreakEvery) rPosition = 0;
}

// The siblings from pFirst on: rows get their breaks until a template is
// met (answered); nested tables are skipped; other controls are searched
// without setting breaks.
tMLBaseControl* SearchSiblings(tMLBaseControl* pFirst, int32_t& rPosition, int32_t BreakEvery, bool SetBreaks) {
  for (tMLBaseControl* p = pFirst; p; p = p->GetNext()) {
    const tMLBaseControl::tCtrlType Type = p->GetCtrlType();
    if (Type == tMLBaseControl::TABLER) {
      // A row with a data source and no variable is a template, and the search stops there without
      // setting its break; BuildRows does that once the item count is known.
      if (p->GetDataStore() && !p->GetVariable()) return p;
      if (SetBreaks) SetBreakAt(p, rPosition, BreakEvery);
      continue;
    }
    // A nested table handles its own templates in its own text update.
    if (Type == tMLBaseControl::TABLE) continue;
    if (tMLBaseControl* pFound = p->FindDataStoreRow()) return pFound;
  }
  return nullptr;
}

int32_t RepeatOf(const tMLTable* pTable) { return pTable->m_RepeatColumns < 1 ? 1 : pTable->m_RepeatColumns; }

}  // namespace

// ---------------------------------------------------------------------------
// Helpers of the control record
// ---------------------------------------------------------------------------
tMLBaseControl* tMLBaseControl::FindDataStoreRowAndSetBreaks(int32_t& rPosition, int32_t BreakEvery) {
  // At least 1, so that the position returns to 0 after each row when there are no repeat columns.
  return SearchSiblings(m_pChild, rPosition, BreakEvery < 1 ? 1 : BreakEvery, true);
}

// Walks the tree while counting cells down in rNumber, which is shared by the recursion. With
// column 2, the cells see 2, 1 and 0, so the third gets the direction. A sort column of -1 never
// reaches 0, and every header goes back to the unsorted style.
void tMLBaseControl::FindColumnAndSetSortStyle(int32_t& rNumber, int32_t Dir, tMLSelectFunc* pSortFunc) {
  for (tMLBaseControl* p = m_pChild; p; p = p->m_pNext) {
    if (p->GetCtrlType() == TABLED) {
      // Cells without the sort function are not restyled, but they still count as columns.
      if (p->m_pSelectFn == pSortFunc)
        if (tMLTableD* pCell = dynamic_cast<tMLTableD*>(p)) pCell->SetSortStyle(rNumber == 0 ? Dir : 0);
      --rNumber;
    }
    p->FindColumnAndSetSortStyle(rNumber, Dir, pSortFunc);
  }
}

intptr_t tMLBaseControl::tDataType::GetSort(tMLBaseControl* pCtrl, tSortType& rSort) {
  tDataType* pType = pCtrl ? GetDataType(pCtrl->m_DataType) : nullptr;
  if (!pType) {
    QFFAILF("4;GetSort: data type %d is not registered", pCtrl ? static_cast<int32_t>(pCtrl->m_DataType) : -1);
    // SORT_NONE makes Compare answer 0, so a control of an unknown type leaves the order alone.
    rSort = SORT_NONE;
    return 0;
  }
  return pType->DoGetSort(pCtrl, rSort);
}

// ---------------------------------------------------------------------------
// Comparing sort keys
// ---------------------------------------------------------------------------
int32_t tMLTable::Compare(tSortType Kind, intptr_t a, intptr_t b) {
  // Both keys must be of the given kind, as the same bits are read as a number, a float or an
  // address. A kind without a case compares equal, so its rows are not moved.
  switch (Kind) {
    case SORT_INTEGER: {
      // By sign: a difference of keys far apart would overflow.
      const int32_t x = IntegerKey(a);
      const int32_t y = IntegerKey(b);
      return (x > y) - (x < y);
    }
    case SORT_FLOAT: {
      const float x = FloatKey(a);
      const float y = FloatKey(b);
      // A NaN compares false both ways and so counts as equal.
      return (x > y) - (x < y);
    }
    case SORT_STRING:
      return CompareTexts(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// The table's text update
// ---------------------------------------------------------------------------
void tMLTable::HideTemplate(tMLTableR* pTemplate) {
  pTemplate->SetColumnHidden(true);
  if (tMLScreen* pScreen = pTemplate->GetScreen()) pScreen->CheckHighlight(-1, pTemplate, nullptr);
  // With a parameter of -1 the row's text update does not call SetIndex, and without a template
  // row it does not set a mode either.
  pTemplate->SetSelectFnParam(-1);
  pTemplate->m_pDataStoreRow = nullptr;
}

void tMLTable::BuildRows(tMLTableR* pTemplate, int32_t TemplateNo, int32_t Count, int32_t& rPosition,
                         tMLTableR*& rpLast, const int32_t* pHighChild, tMLBaseControl* pHighRow,
                         int32_t* pHighLink) {
  // Brings the rows behind one template to Count: the template itself shows the first item,
  // existing generated rows are used again, missing ones are copied and surplus ones released. On
  // return rpLast is the last row kept, where the search for the next template goes on.
  const int32_t Repeat = RepeatOf(this);
  AskPositionRefresh(this);
  if (Count >= 1) {
    SetBreakAt(pTemplate, rPosition, Repeat);
    pTemplate->SetSelectFnParam(m_RepeatOffset);
    pTemplate->m_pDataStoreRow = pTemplate;
    pTemplate->SetColumnHidden(false);
  }
  // The difference has to be taken before the stored count is overwritten.
  const int32_t Diff = Count - m_CurrentRows[TemplateNo];
  m_CurrentRows[TemplateNo] = Count;

  // Rows added at top: the highlight moves Diff rows on, to the control at
  // the same child position, so that it stays on the same item.
  int32_t HighIndex = pHighRow == pTemplate ? 0 : -1;
  tMLTableR* pCurrent = pTemplate;
  for (int32_t k = 1; k < Count; ++k) {
    tMLBaseControl* pNext = pCurrent->GetNext();
    tMLTableR* pRow = nullptr;
    // A following row marked as not saved was generated earlier and can be used again.
    if (pNext && pNext->GetCtrlType() == TABLER && pNext->GetNoSave()) pRow = dynamic_cast<tMLTableR*>(pNext);
    if (!pRow) {
      char Postfix[32];
      // Nesting level and item number tell the copies apart: the third item in an outermost table
      // gets "[1:2]".
      std::snprintf(Postfix, sizeof(Postfix), "[%d:%d]", static_cast<int>(m_StackLevel), static_cast<int>(k));
      tMLBaseControl* pCopy = pTemplate->Copy("", Postfix, true, nullptr);
      pRow = dynamic_cast<tMLTableR*>(pCopy);
      if (!pRow) {
        if (pCopy) pCopy->ReleaseWithChildren();
        // At this point k rows exist, counting the template. Storing k makes the next update see a
        // difference and try again.
        m_CurrentRows[TemplateNo] = k;
        break;
      }
      pRow->AddControlAfter(pCurrent);
    }
    pRow->m_pDataStoreRow = pTemplate;
    SetBreakAt(pRow, rPosition, Repeat);
    // The parameter is the item number that the row later passes to SetIndex.
    pRow->SetSelectFnParam(k);
    pRow->SetColumnHidden(false);
    if (pHighRow == pRow) HighIndex = k;
    // When a table grows from 5 to 8 rows with the highlight in row 2, Diff is 3 and the highlight
    // moves to row 5, where the same item now is. HighIndex is known by then because row 2 was
    // passed earlier.
    if (HighIndex >= 0 && Diff > 0 && k == HighIndex + Diff) {
      for (int32_t User = 0; User < tMenuLib::MAXUSERS; ++User) {
        if (pHighChild[User] < 0) continue;
        tMLBaseControl* pTarget = pRow->GetChild();
        for (int32_t i = 0; pTarget && i < pHighChild[User]; ++i) pTarget = pTarget->GetNext();
        // A row with fewer children than the remembered position gives no target, and the
        // highlight is not moved.
        if (pTarget) tMLScreen::DelayedSetHighlight(User, pTarget, pHighLink[User]);
      }
    }
    pCurrent = pRow;
  }
  rpLast = pCurrent;
  // Set just when the last line of repeat columns is not full: four rows at three to a line leave
  // the position at 1, so the fourth row is kept here.
  m_pLastRow = (Count >= 1 && rPosition != 0) ? pCurrent : nullptr;
  // Releases generated rows beyond the new count and stops at the first control that was not
  // generated, such as the next template.
  while (tMLBaseControl* pNext = pCurrent->GetNext()) {
    if (!IsGeneratedRow(pNext)) break;
    pNext->ReleaseWithChildren();
  }
}

// First makes the number of rows match the data, then lets the base class update rows and cells,
// which gather the sorted run and its keys, and last sorts that run. This order matters, as keys
// can be read just from rows bound to their items.
void tMLTable::SetTextFromData(bool UpdateThisControl) {
  MLScoped<tMLTable*> KeepTable(m_pTableBeingParsed, this);
  MLScoped<int32_t> KeepLevel(m_StackLevel, m_StackLevel + 1);
  MLScoped<tMLTableR*> KeepCurrent(tMLTableR::m_pCurrentDataStoreRow, tMLTableR::m_pCurrentDataStoreRow);
  // The sort state is built anew by the rows and cells during the base call, so nothing from an
  // earlier update may remain.
  m_SortType = SORT_NOTSETYET;
  m_SortKindsDiffer = false;
  m_pFirstSortedRow = nullptr;
  m_pLastSortedRow = nullptr;
  // Runs when asked for, when a text update is pending or when the table updates each frame.
  // Otherwise the children are still visited, but no rows are made or sorted.
  const bool bRun = UpdateThisControl || (m_Flags & FLAG_TEXT_PENDING) || GetUpdateTextPerFrame();
  if (bRun) {
    const int32_t Repeat = RepeatOf(this);
    int32_t Position = 0;
    tMLBaseControl* pFound = FindDataStoreRowAndSetBreaks(Position, Repeat);

    // Rows added at top: the row holding a highlight and the highlighted
    // control's place among the row's children.
    tMLBaseControl* pHighRow = nullptr;
    int32_t HighChild[tMenuLib::MAXUSERS];
    int32_t HighLink[tMenuLib::MAXUSERS];
    // -1 means that a user has no highlight to move.
    for (int32_t User = 0; User < tMenuLib::MAXUSERS; ++User) HighChild[User] = HighLink[User] = -1;
    tMLScreen* pScreen = GetRowsAddedAtTop() ? GetScreen() : nullptr;
    if (pScreen) {
      for (int32_t User = 0; User < tMenuLib::MAXUSERS; ++User) {
        tMLBaseControl* pHigh = pScreen->GetHighlighted(User);
        // A highlight elsewhere on the screen is not affected by this table's rows.
        if (!pHigh || !IsSelfOrInside(pHigh)) continue;
        tMLBaseControl* pRow = pHigh->FindParentDataStoreRow();
        if (!pRow) continue;
        pHighRow = pRow;
        if (pHigh->GetParent() != pRow) {
          QFFAILF("4;Rows added at top: highlighted control '%s' is not a direct child of its row '%s'",
                  pHigh->GetName(), pRow->GetName());
          continue;
        }
        int32_t Index = 0;
        for (tMLBaseControl* p = pRow->GetChild(); p && p != pHigh; p = p->GetNext()) ++Index;
        HighChild[User] = Index;
        HighLink[User] = pHigh->GetHighlightedLink();
      }
    }

    for (int32_t TemplateNo = 0; pFound && pFound->GetDataStore(); ++TemplateNo) {
      tMLTableR* pTemplate = dynamic_cast<tMLTableR*>(pFound);
      if (!pTemplate) break;
      tMLTableR* pLast = pTemplate;
      if (TemplateNo >= MAXTEMPLATEROWS) {
        // Only MAXTEMPLATEROWS counts are kept: a further template shows
        // no items.
        QFFAILF("4;Table '%s' has more than %d template rows: '%s' is hidden", GetName(),
                static_cast<int>(MAXTEMPLATEROWS), pTemplate->GetName());
        HideTemplate(pTemplate);
        while (tMLBaseControl* pNext = pLast->GetNext()) {
          if (!IsGeneratedRow(pNext)) break;
          pNext->ReleaseWithChildren();
        }
      } else {
        tMLBaseControl* pParent = pTemplate->GetParent();
        // The parent's parameter goes to the data source as its mode, so a template below a
        // generated row counts the items that belong to that row.
        int32_t Count = pTemplate->GetDataStore()->GetNumIndices(pParent ? pParent->GetSelectFnParam() : -1);
        if (Count < MINITEMS || Count >= MAXITEMS) QFFAILF("4;GetNumIndices Returned bad count: %d", Count);
        // One bad count would make that many copies of the template's tree.
        if (Count >= MAXITEMS) Count = MAXITEMS - 1;
        // This lets the rows of this template find their source current, so they need not set the
        // mode again.
        tMLTableR::m_pCurrentDataStoreRow = pTemplate;
        // Also reached by a negative count, which is then stored as 0.
        if (Count < 1) {
          HideTemplate(pTemplate);
          Count = 0;
        }
        // The second condition covers sorting just switched off: the row count is the same, but
        // sorting has exchanged data between rows, so BuildRows gives each row its item number
        // again in data order.
        if (Count != m_CurrentRows[TemplateNo] || (m_SortDirection == 0 && m_SortColumn >= 0)) {
          BuildRows(pTemplate, TemplateNo, Count, Position, pLast, HighChild, pHighRow, HighLink);
        } else {
          // Unchanged: the generated rows still follow the template.
          while (pLast->GetNext() && pLast->GetNext()->GetCtrlType() == TABLER && pLast->GetNext()->GetNoSave())
            pLast = static_cast<tMLTableR*>(pLast->GetNext());
          // The position must move on as if the rows had been built: four unchanged rows at three
          // to a line take it from 0 to 1.
          for (int32_t k = 0; k < Count; ++k) {
            if (++Position >= Repeat) Position = 0;
          }
        }
      }
      // The next template: after this one's rows, then after each parent
      // up to the table.
      pFound = nullptr;
      // Climbing from the last row finds templates beside the enclosing containers too. The walk
      // ends at this table, so templates outside it are left to their own table.
      for (tMLBaseControl* pLevel = pLast; pLevel && pLevel != this && !pFound; pLevel = pLevel->GetParent())
        pFound = SearchSiblings(pLevel->GetNext(), Position, Repeat, true);
    }
    // Clearing the column makes the rebuild after unsorting happen once and not at each update.
    if (m_SortDirection == 0 && m_SortColumn >= 0) m_SortColumn = -1;
  }

  tMLBaseControl::SetTextFromData(UpdateThisControl);

  // A run of one row needs no sorting, and keys of differing kinds cannot be compared with each
  // other.
  if (bRun && m_SortColumn >= 0 && m_pFirstSortedRow && m_pFirstSortedRow != m_pLastSortedRow &&
      !m_SortKindsDiffer)
    SortRun();
}

void tMLTable::SortRun() {
  // The run ends at its last row, or earlier at a sibling that is not a sortable row.
  auto NextInRun = [this](tMLTableR* pRow) -> tMLTableR* {
    if (pRow == m_pLastSortedRow) return nullptr;
    tMLBaseControl* pNext = pRow->GetNext();
    if (!pNext || !pNext->GetSort() || pNext->GetCtrlType() != TABLER) return nullptr;
    return dynamic_cast<tMLTableR*>(pNext);
  };
  // Bubble passes; each pass ends where the last one swapped, as the rows
  // beyond are in their places.
  tMLTableR* pStop = nullptr;
  for (;;) {
    tMLTableR* pLastSwap = nullptr;
    for (tMLTableR* a = m_pFirstSortedRow; a && a != pStop;) {
      tMLTableR* b = NextInRun(a);
      if (!b) break;
      // A direction of -1 turns the comparison round. Equal keys are not exchanged, so such rows
      // keep their order.
      if (m_SortDirection * Compare(m_SortType, a->m_SortValue, b->m_SortValue) > 0) {
        const intptr_t Key = a->m_SortValue;
        a->m_SortValue = b->m_SortValue;
        b->m_SortValue = Key;
        // The row controls stay where they are and exchange their contents. The keys must move
        // along with the data, since later comparisons read them.
        a->RecursiveSwapData(b);
        pLastSwap = a;
      }
      a = b;
    }
    // A last exchange at the first row means that everything after it is in place. For keys 3, 1,
    // 2 the first pass gives 1, 2, 3 with its last exchange at the second row; the next pass
    // exchanges nothing and ends the sort.
    if (!pLastSwap || pLastSwap == m_pFirstSortedRow) break;
    pStop = pLastSwap;
  }
}

// ---------------------------------------------------------------------------
// Rows and cells
// ---------------------------------------------------------------------------
void tMLTableR::SetTextFromData(bool UpdateThisControl) {
  tMLTable* pTable = tMLTable::m_pTableBeingParsed;
  if (pTable && GetSort()) {
    // Sortable rows announce themselves in order, and each must be the direct sibling of the one
    // before. A row that breaks the chain is reported and left out of the run.
    if (!pTable->m_pFirstSortedRow) {
      pTable->m_pFirstSortedRow = pTable->m_pLastSortedRow = this;
    } else if (pTable->m_pLastSortedRow->GetNext() == this) {
      pTable->m_pLastSortedRow = this;
    } else if (pTable->m_pLastSortedRow != this) {
      QFFAILF(
          "4;THIS WILL FAIL IN RELEASE BUILD IF NOT FIXED IN THE XML.\nSortable rows must be consecutive '%s' is "
          "not straight afer '%s'",
          GetName(), pTable->m_pFirstSortedRow->GetName());
    }
  }
  // Cells store their sort key in the row named here; the scope puts back an outer row after a
  // nested table.
  MLScoped<tMLTableR*> KeepRow(tMLTable::m_pRowBeingParsed, this);
  MLScoped<tMLBreak> KeepBreak(tMLTable::m_RowBreak, tMLTable::m_RowBreak);
  const bool bRun = UpdateThisControl || (m_Flags & FLAG_TEXT_PENDING) || GetUpdateTextPerFrame();
  if (!bRun) {
    tMLBaseControl::SetTextFromData(UpdateThisControl);
    return;
  }
  // A value from an earlier update (perhaps a text since freed) never
  // sorts this row.
  m_SortValue = 0;
  // The source must be in the mode of the template's parent before SetIndex picks an item. Rows of
  // the same template find it current and skip this.
  if (m_pDataStoreRow && m_pDataStoreRow != m_pCurrentDataStoreRow) {
    tMLBaseControl* pParent = m_pDataStoreRow->GetParent();
    if (tMLDS* pDS = m_pDataStoreRow->GetDataStore()) pDS->SetMode(pParent ? pParent->GetSelectFnParam() : -1);
    if (tMLTableR* pSource = dynamic_cast<tMLTableR*>(m_pDataStoreRow)) m_pCurrentDataStoreRow = pSource;
  }
  // Templates and their copies bind to their item here; -1 marks a hidden template, which has
  // none.
  if (GetDataStore() && !GetVariable() && GetSelectFnParam() != -1) {
    // The row's break is offered in m_RowBreak while SetIndex runs, and read back after it for
    // tables flagged NoTableDataCtrls.
    tMLTable::m_RowBreak = GetBreak();
    GetDataStore()->SetIndex(GetSelectFnParam(), this);
    if (pTable && pTable->GetNoTableDataCtrls()) SetBreak(tMLTable::m_RowBreak);
  }
  // Updating the children can make another template current, so this row's own is put back for its
  // siblings.
  tMLTableR* const pBefore = m_pCurrentDataStoreRow;
  tMLBaseControl::SetTextFromData(UpdateThisControl);
  tMLTableR* const pNow = m_pCurrentDataStoreRow;
  m_pCurrentDataStoreRow = pBefore;
  // The same source in another parent's mode: the next row sets it again.
  if (pNow && pBefore && pNow != pBefore && pNow->GetDataStore() == pBefore->GetDataStore()) {
    const tMLBaseControl* pNowParent = pNow->GetParent();
    const tMLBaseControl* pBeforeParent = pBefore->GetParent();
    const int32_t NowMode = pNowParent ? pNowParent->GetSelectFnParam() : -1;
    const int32_t BeforeMode = pBeforeParent ? pBeforeParent->GetSelectFnParam() : -1;
    // Null matches no template, which forces the next row to call SetMode.
    if (NowMode != BeforeMode) m_pCurrentDataStoreRow = nullptr;
  }
}

// Updates the cell's contents through the base class, then supplies the row's sort key if this is
// the sort column, and sets or clears the mark of a sorted cell.
void tMLTableD::SetTextFromData(bool UpdateThisControl) {
  const bool bRun = UpdateThisControl || (m_Flags & FLAG_TEXT_PENDING) || GetUpdateTextPerFrame();
  tMLBaseControl::SetTextFromData(UpdateThisControl);
  tMLTable* pTable = tMLTable::m_pTableBeingParsed;
  if (!bRun || !pTable) return;
  uint8_t Bits = 0;
  // Styles that alternate lines have bit 0 cleared by the row layout, so their sort mark is bit 1.
  if (pTable->GetAlterStateSetOnSort()) Bits = (m_pStyle && m_pStyle->GetAlternateLines()) ? 2 : 1;
  if (m_ColumnNumber == pTable->m_SortColumn && GetSort()) {
    tMLBaseControl* pSortable = FindSortableControl();
    tSortType Kind = SORT_NONE;
    // A cell without a sortable variable hands in this key with SORT_NONE, so the kind in the
    // table still shows that the column is mixed.
    intptr_t Key = 1;
    if (pSortable && pSortable->GetVariable()) Key = tDataType::GetSort(pSortable, Kind);
    if (tMLTableR* pRow = tMLTable::m_pRowBeingParsed) pRow->m_SortValue = Key;
    if (pTable->m_SortType != SORT_NOTSETYET && pTable->m_SortType != Kind) {
      QFFAILF("4;Differing sort Value types in column. Sort will fail");
      // The flag stops the table from sorting, because one kind's key, such as a text's address,
      // would be read as another's.
      pTable->m_SortKindsDiffer = true;
    }
    pTable->m_SortType = Kind;
    m_StateSet = static_cast<uint8_t>(m_StateSet | Bits);
  } else {
    m_StateSet = static_cast<uint8_t>(m_StateSet & ~Bits);
  }
}

// ---------------------------------------------------------------------------
// Sort column and header styles
// ---------------------------------------------------------------------------
int32_t tMLTable::SetSortColumn(int32_t Column, int32_t Dir) {
  // A given direction is taken as it is; 0 asks for the next one in turn, or for ascending when
  // the column changes.
  if (Dir != 0) {
    m_SortDirection = Dir;
  } else if (Column == m_SortColumn) {
    // 1 -> -1 -> 0 -> 1; a table that must sort never rests unsorted.
    m_SortDirection = m_SortDirection == 1 ? -1 : (m_SortDirection == -1 ? 0 : 1);
    if (m_SortDirection == 0 && GetMustSort()) m_SortDirection = 1;
  } else {
    m_SortDirection = 1;
  }
  // The column is kept even when the direction is now 0. The next text update needs both to see
  // that the rows must be rebuilt in data order, and then sets the column to -1.
  m_SortColumn = Column;
  // Must come after both fields are set, as it reads them.
  RestyleHeaders();
  return m_SortDirection;
}

void tMLTable::RestyleHeaders() {
  tMLSelectFunc* pFunc = tMLSelectFunc::Find("//MenuLib/FSortColumn");
  if (!pFunc) return;
  // Function assets live in the asset tree for the run.
  pFunc->DecRef();
  tMLBaseControl* pUser = SearchForSelectFn(pFunc, false, false);
  if (!pUser) return;
  tMLBaseControl* pFirstCell = pUser;
  while (pFirstCell->GetPrev() && pFirstCell->GetPrev()->GetCtrlType() == TABLED) pFirstCell = pFirstCell->GetPrev();
  tMLBaseControl* pRow = pFirstCell->GetParent();
  if (!pRow) return;
  // With repeat columns the header may occur once for each of them, so the siblings from this row
  // on are restyled too.
  const bool bEveryRow = m_RepeatColumns > 1;
  for (tMLBaseControl* p = pRow; p; p = bEveryRow ? p->GetNext() : nullptr) {
    // Counted down by the search, so each row needs a fresh copy.
    int32_t Number = m_SortColumn;
    p->FindColumnAndSetSortStyle(Number, m_SortDirection, pFunc);
  }
}

// The last character of the style's name is the sort mark: with direction 1 a style named "Head-"
// is replaced by "HeadU" from the same group. If that group has no such style, the cell keeps the
// one it has.
void tMLTableD::SetSortStyle(int32_t Dir) {
  if (!m_pStyle) return;
  const char Mark = Dir < 0 ? 'D' : (Dir == 0 ? '-' : 'U');
  const char* pName = m_pStyle->GetName();
  const size_t Length = pName ? std::strlen(pName) : 0;
  char Name[tQFAssetName::MAX_LENGTH + 1];
  // An empty name or one that does not fit restyles nothing.
  if (Length == 0 || Length >= sizeof(Name) || pName[Length - 1] == Mark) return;
  std::memcpy(Name, pName, Length + 1);
  Name[Length - 1] = Mark;
  tQFAssetGroup* pGroup = m_pStyle->GetGroup();
  if (!pGroup) return;
  tQFAsset* pFound = pGroup->FindAsset(Name, tMLStyle::TypeID);
  if (!pFound) return;
  SetStyle(static_cast<tMLStyle*>(pFound), false);
  // SetStyle took its own reference.
  pFound->DecRef();
  tMLScreen::Update(false);
}

// ---------------------------------------------------------------------------
// Release
// ---------------------------------------------------------------------------
void tMLTable::ReleaseResources() {
  int32_t Position = 0;
  // Goes through the templates in the same order as the text update, so that TemplateNo matches
  // the entries of m_CurrentRows.
  tMLBaseControl* pFound = FindDataStoreRow();
  for (int32_t TemplateNo = 0; pFound; ++TemplateNo) {
    tMLTableR* pTemplate = dynamic_cast<tMLTableR*>(pFound);
    if (!pTemplate) break;
    tMLDS* pDS = pTemplate->GetDataStore();
    HideTemplate(pTemplate);
    while (tMLBaseControl* pNext = pTemplate->GetNext()) {
      const tCtrlType Type = pNext->GetCtrlType();
      // Generated from this template: same source, not saved.
      if ((Type != TABLER && Type != MENUITEM) || pNext->GetDataStore() != pDS || !pNext->GetNoSave()) break;
      pNext->ReleaseWithChildren();
    }
    // A count of 0 makes the next text update build the rows again if the source has items.
    if (TemplateNo < MAXTEMPLATEROWS) m_CurrentRows[TemplateNo] = 0;
    m_pLastRow = nullptr;
    pFound = nullptr;
    // No breaks are set on this walk, so the position stays unused.
    for (tMLBaseControl* pLevel = pTemplate; pLevel && pLevel != this && !pFound; pLevel = pLevel->GetParent())
      pFound = SearchSiblings(pLevel->GetNext(), Position, 1, false);
  }
  // The base class runs last, when the generated rows are gone and the templates are hidden.
  tMLBaseControl::ReleaseResources();
}
