// The jigsaw's movie picture.  Declared here is what the main loop and the
// jigsaw's flow call of it.
//
//   if (!g_JigsawVideoManager.IsStarted()) g_JigsawVideoManager.PlayVideo();
#pragma once

class tQFBitmap;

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
  // The current puzzle's picture is a movie.
  bool HasVideo();
  // The movie has a frame in its bitmap.
  bool IsBitmapReady();
  // The movie's bitmap (null without a movie).
  tQFBitmap* GetJigsawVideoBitmap();
};

extern tJigsawVideoManager g_JigsawVideoManager;
