// Placeholder of the menu users until they are built: no menu user is bound
// to an input user.
#include "MenuLib/MenuLib.h"

int32_t tMenuLib::GetCurrentUser(int32_t) { return -1; }
