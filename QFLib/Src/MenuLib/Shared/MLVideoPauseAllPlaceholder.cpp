// Placeholder of the movie controls' pause until they are built: no movie
// plays, so nothing pauses.
#include "MenuLib/MLVideo.h"

void tMLVideo::PauseAll(bool) {}
