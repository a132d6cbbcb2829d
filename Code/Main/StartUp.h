// The intro screens that play while the game loads.  Only what the start-up
// sequence calls is declared so far.
//
//   tStartUp* pIntro = new (...) tStartUp(ListFileName);
//   tMLXML::SetLoadPollFn(tStartUp::Poll, pIntro);   // polled while screen files load
//   pIntro->BeginLoadingImages(pStrap, StrapTime);
//   while (!pIntro->DoPoll(Progress)) ...             // true once the intro has finished
#pragma once

#include <cstdint>

class tQFBitmap;

class tStartUp {
 public:
  // Reads the intro list of that file (a missing file gives an empty list).
  explicit tStartUp(const char* pListFileName);
  ~tStartUp();
  tStartUp(const tStartUp&) = delete;
  tStartUp& operator=(const tStartUp&) = delete;

  // Queues the loads of the pictures; the initial bitmap is already showing
  // since its time.
  void BeginLoadingImages(tQFBitmap* pInitial, uint32_t InitialTime);
  // The load-poll function of the screen-file loader (pData is the intro).
  static bool Poll(int32_t Percent, void* pData);
  // One step of the intro, with the loading progress (100 when loading is
  // complete, negative for the stored progress): true once it has finished.
  bool DoPoll(int32_t Percent);
  // Polls the input: the buttons pressed by input users 0 to 3.
  static uint32_t CheckPads();
};
