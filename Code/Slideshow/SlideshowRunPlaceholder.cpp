// Placeholder of the slideshow's running until it is built: it never shows.
#include "Slideshow/Slideshow.h"

void tSlideshow::Initialise() {}
void tSlideshow::Update(float) {}
void tSlideshow::Render() {}
