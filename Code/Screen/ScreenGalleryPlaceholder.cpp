// Placeholder of the gallery until it is built: never in selection mode, and
// no picture is ever tagged.
#include "Screen/ScreenGallery.h"

bool tScreenGallery::IsInSelectionMode() { return false; }
void tScreenGallery::RegisterTaggableMediaSet(tFEMediaItemSet*, int32_t) {}
void tScreenGallery::UnregisterAllTaggableImages() {}
uint32_t tScreenGallery::GetTaggedImageSeriesFlags() { return 0; }
