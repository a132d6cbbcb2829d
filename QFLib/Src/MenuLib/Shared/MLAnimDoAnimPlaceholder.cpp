// Placeholder of the key-frame animations until they are built: an
// animation changes nothing.
#include "MenuLib/MLAnim.h"

void tMLAnim::DoAnim(tMLBaseControl*, tMLAnimTransition&, int32_t, uint32_t) {}
