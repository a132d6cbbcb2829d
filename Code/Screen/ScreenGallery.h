// The gallery screen.  Only what the cursors and the quiz's questions call is
// declared so far.
#pragma once

#include <cstdint>

class tFEMediaItemSet;

class tScreenGallery {
 public:
  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();
  // Registers its save chunks.
  static void RegisterSaveChunks();
  // The gallery is in its selection mode (the cursors hide).
  static bool IsInSelectionMode();
  // The pictures of a question that the players may tag, with the series
  // index they belong to; and forgetting them all.
  static void RegisterTaggableMediaSet(tFEMediaItemSet* pSet, int32_t SeriesIndex);
  static void UnregisterAllTaggableImages();
  // Offers one content picture for tagging, with its series index.
  static void RegisterTaggableImage(int32_t ImageID, int32_t SeriesIndex);
  // Withdraws one offered picture.
  static void UnregisterTaggableImage(int32_t ImageID);
  // The series that have pictures tagged in the gallery, one bit a series
  // index (0-31).
  static uint32_t GetTaggedImageSeriesFlags();
};
