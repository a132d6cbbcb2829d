// The jigsaw's movies.  Only what the main loop calls is declared so far.
#pragma once

class tJigsawVideoManager {
 public:
  // Releases a finished movie; once a frame.
  void UpdateReleaseVideo();
};

extern tJigsawVideoManager g_JigsawVideoManager;
