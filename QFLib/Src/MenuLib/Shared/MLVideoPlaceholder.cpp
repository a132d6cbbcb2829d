// Placeholder of the movie control until it is built: no movie plays.
#include "MenuLib/MLVideo.h"

void tMLVideo::ProcessPlayingVideos() {}
