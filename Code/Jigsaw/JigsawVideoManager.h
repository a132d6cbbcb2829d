// The jigsaw's picture as a movie.  When a jigsaw's picture has a movie, the
// pieces show its first frame while the jigsaw is fresh, and each further
// fifth of the jigsaw completed plays the movie on to its next stop time,
// where it pauses.  For a picture without a movie only the still picture is
// loaded and handed out.
//
//   g_JigsawVideoManager.InitVideoForPuzzle(JigsawIndex, ImageID, pStopPoints);  // the screen's entry
//   g_JigsawVideoManager.UpdateVideos();                                        // the screen's frames
//   if (!g_JigsawVideoManager.IsStarted()) g_JigsawVideoManager.PlayVideo();
//   g_JigsawVideoManager.Release();               // leaving: a playing movie stops first
//   g_JigsawVideoManager.UpdateReleaseVideo();    // the main loop: lets a stopped movie go
//
// The stream is "video/1/<image id>" (the movie kit), its frames are copied
// into the movie bitmap "puzzle_video_<image id>_<n>" of the group "//Jigsaw".
#pragma once

#include <cstdint>

#include "Jigsaw/JigsawStopTimes.h"
#include "QFFMV/QFFMV.h"

class tLMFile;
class tQFBitmap;

class tJigsawVideo {
 public:
  enum tState : int32_t {
    STATE_NONE = 0,
    STATE_FAIL = 1,
    STATE_RESTART = 2,
    STATE_OPENING_STREAM = 3,
    STATE_PAUSED = 4,
    STATE_PLAYING = 5,
    STATE_STOPPING = 6,
    STATE_STOPPED = 7,
  };
  static constexpr uint32_t NO_TIME = 0xFFFFFFFFu;
  static constexpr uint32_t NO_JIGSAW = 0xFFFFFFFFu;
  static constexpr int32_t PATH_SIZE = 256;
  static constexpr int32_t NAME_SIZE = 16;

  // Takes the picture of the image for the jigsaw (and, for a movie, the
  // stop times of the text); false when the image is not in the database.
  bool Initialise(int32_t ImageID, uint32_t JigsawIndex, const char* pStopTimes);
  // Lets go of the picture, the stream (which must have stopped) and the file.
  void Release();
  // Once a frame while the picture is used.
  void Update();
  void Start();
  void Restart();
  void Stop();
  void SetStopAfterSingleFrame() { m_bStopAfterSingleFrame = true; }
  void PlayToNextStopPosition();
#if ORBIAN_RELEASE_BUILD
  // Plays a movie paused before its end on to the end.
  void PlayToEnd();
#endif
  void SetVideoStopTimes(const char* pText);

  bool IsStopped() const { return m_pStream == nullptr; }
  bool IsStarted() const { return m_State != STATE_NONE && m_State != STATE_STOPPED; }
  bool IsBitmapReady() const { return m_bFrameCopied; }
  tQFBitmap* GetJigsawVideoBitmap() const { return m_bFrameCopied ? m_pBitmap : nullptr; }
  // The stop time the jigsaw's completion asks for.
  uint32_t GetPercentCompletedStopTime();
  bool IsNewStopTimeAvailable();
  tState GetState() const { return m_State; }

  int32_t m_ImageID = -1;
  bool m_bHasVideo = false;
  tLMFile* m_pLMFile = nullptr;
  char m_AssetName[NAME_SIZE] = {};
  uint32_t m_JigsawIndex = NO_JIGSAW;
  tQFFMV::tStream* m_pStream = nullptr;
  tQFBitmap* m_pBitmap = nullptr;
  tState m_State = STATE_NONE;
  uint32_t m_CurrentStopTime = NO_TIME;
  uint32_t m_PlayToTime = 0;
  bool m_bFrameCopied = false;
  bool m_bStopAfterSingleFrame = false;
  int32_t m_StopTimes[7] = {};
  char m_pVideoPath[PATH_SIZE] = {};

 private:
  void UpdateStill();
  void UpdateRestart();
  void UpdateStopping();
  void UpdateOpening();
  void UpdatePlaying();
  bool MakeBitmap();
  void DropBitmap();
  void DestroyStream();
};

class tJigsawVideoManager {
 public:
  // The jigsaw's picture (the jigsaw screen's entry); false without the image.
  bool InitVideoForPuzzle(uint32_t JigsawIndex, int32_t ImageID, const char* pStopTimes);
  // The jigsaw screen's frames: the video's update, and a movie's first frame.
  void UpdateVideos();
  // Releases a movie stopped after leaving; once a frame.
  void UpdateReleaseVideo();
  bool IsStopped() { return m_Video.IsStopped(); }
  bool IsStarted() { return m_Video.IsStarted(); }
  bool IsNewStopTimeAvailable() { return m_Video.IsNewStopTimeAvailable(); }
  void PlayVideo() { m_Video.Start(); }
  void RestartVideo() { m_Video.Restart(); }
#if ORBIAN_RELEASE_BUILD
  void PlayToEnd() { m_Video.PlayToEnd(); }
#endif
  // Leaving: a video without a stream goes at once, a playing one is stopped
  // and goes once the main loop finds it stopped.
  void Release();
  tJigsawVideo& GetVideo() { return m_Video; }
  // The current puzzle's picture is a movie.
  bool HasVideo() { return m_Video.m_bHasVideo; }
  // The movie has a frame in its bitmap.
  bool IsBitmapReady() { return m_Video.IsBitmapReady(); }
  // The movie's bitmap (null without a frame).
  tQFBitmap* GetJigsawVideoBitmap() { return m_Video.GetJigsawVideoBitmap(); }
  bool IsReleasePending() const { return m_ReleaseVideo; }

  bool m_bInitialised = false;
  bool m_ReleaseVideo = false;
  tJigsawVideo m_Video;
};

extern tJigsawVideoManager g_JigsawVideoManager;
