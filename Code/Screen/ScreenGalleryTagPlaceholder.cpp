// Placeholder of the gallery's picture offers until the gallery is built:
// a picture offered for tagging is not kept.
#include "Screen/ScreenGallery.h"

void tScreenGallery::RegisterTaggableImage(int32_t, int32_t) {}
