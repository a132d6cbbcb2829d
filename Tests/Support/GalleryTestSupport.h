// The gallery's taggable pictures as tests read them.
#pragma once

#include <string>
#include <vector>

#include "Screen/Gallery.h"
#include "Screen/ScreenGallery.h"

// Empties the pictures offered for tagging (making the lists first).
inline void GalleryTest_ResetTaggable() {
  tScreenGallery::CreateLists();
  tScreenGallery::UnregisterAllTaggableImages();
}

// The offered pictures in order, "<image id> <series index>".
inline std::vector<std::string> GalleryTest_TaggableImages() {
  std::vector<std::string> Out;
  const tGallery* pList = tScreenGallery::GetTaggableGallery();
  for (int32_t i = 0; pList && i < pList->GetImageCount(false); ++i) {
    const tGallery::tGalleryItem* pItem = pList->GetImage(i);
    Out.push_back(std::to_string(pItem->imageId) + " " + std::to_string(pItem->seriesId));
  }
  return Out;
}
