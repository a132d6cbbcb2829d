// Placeholder of copying a control's animations until they are built: no
// animation runs, so a copy runs none.
#include "MenuLib/MLAnim.h"

tMLAnimInstance* tMLAnimInstance::CopyList(tMLBaseControl*) { return nullptr; }
