// Placeholder of the gallery's picture offers until the gallery is built:
// a picture offered for tagging is not kept, so none is withdrawn.
#include "Screen/ScreenGallery.h"

void tScreenGallery::RegisterTaggableImage(int32_t, int32_t) {}
void tScreenGallery::UnregisterTaggableImage(int32_t) {}
