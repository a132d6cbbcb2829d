// Placeholder of the gallery until it is built: never in selection mode.
#include "Screen/ScreenGallery.h"

bool tScreenGallery::IsInSelectionMode() { return false; }
