// The jigsaw's movie picture.  Declared here is what the main loop and the
// jigsaw's flow call of it.
//
//   if (!g_JigsawVideoManager.IsStarted()) g_JigsawVideoManager.PlayVideo();
#pragma once

class tJigsawVideoManager {
 public:
  // Releases a finished movie; once a frame.
  void UpdateReleaseVideo();
  bool IsStopped();
  bool IsStarted();
  bool IsNewStopTimeAvailable();
  void PlayVideo();
  void RestartVideo();
  void Release();
};

extern tJigsawVideoManager g_JigsawVideoManager;
