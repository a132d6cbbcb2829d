// The menus' movie control.
//
//   tMLVideo::ProcessPlayingVideos();   // once a frame, from the menu library's Update
#pragma once

class tMLVideo {
 public:
  // Polls every running movie control once.
  static void ProcessPlayingVideos();
};
