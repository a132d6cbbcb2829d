// Placeholder of the animation blender's start-up until the module exists.
#include "QFAnimBlender/QFAnimBlender.h"

void QFAnimBlender_Initialise() {}
