// The gallery screen.  Only what the cursors read is declared so far.
#pragma once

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
};
