// Placeholder of the control animations until they are built: the list
// holds nothing that advances.
#include "MenuLib/MLAnim.h"

void tMLAnimInstance::Advance(float) {}
