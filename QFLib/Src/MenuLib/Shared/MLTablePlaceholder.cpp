// Placeholder of the table control until it is built: sorting does nothing.
#include "MenuLib/MLTable.h"

void tMLTableD::SetSortColumn(int32_t, int32_t) {}
