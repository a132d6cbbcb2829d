// Placeholder of the slideshow until it is built: it never shows.
#include "Slideshow/Slideshow.h"

bool tSlideshow::IsOn() { return false; }
