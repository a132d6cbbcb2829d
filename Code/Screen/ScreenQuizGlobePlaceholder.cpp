// Placeholder of the quiz globe screen until it is built: it waits for nothing.
#include "Screen/ScreenQuizGlobe.h"

void tScreenQuizGlobe::SetWaitingForGlobeTransition() {}
