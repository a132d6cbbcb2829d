// Table controls: the table, its rows (TABLER) and its cells (TABLED).
//
//   static_cast<tMLTableD*>(pCell)->SetSortColumn(2, 0);   // the cell's table sorts on column 2
#pragma once

#include <cstdint>

#include "MenuLib/MLBaseControl.h"

// A table row: a data source loads its variables for the row it shows.
class tMLTableR : public tMLBaseControl {};

// A table cell.
class tMLTableD : public tMLBaseControl {
 public:
  using tMLBaseControl::tMLBaseControl;
  // From the cell up through its parents, the first TABLE control sorts on
  // that column in that direction.
  void SetSortColumn(int32_t Column, int32_t Dir);
};
