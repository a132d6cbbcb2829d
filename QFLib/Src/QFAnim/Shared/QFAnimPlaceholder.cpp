// Placeholder of the animation module's start-up until the module exists.
#include "QFAnim/QFAnim.h"

void QFAnim_Initialise() {}
