// The episode screen.  Declared so far: what the main cursor, the start-up,
// the globe's transitions and the results screen call.
//
//   tMenuLib::GoTo("//menulib/main/episode", tScreenEpisode::EpisodeToParam(pEpisode), false);
//   const tDBEpisode* pEpisode = tScreenEpisode::ParamToEpisode(Param);   // null for none
//
// A screen parameter is a 32-bit number, never an address: an episode is
// passed as its index in the content database + 1.
#pragma once

#include <cstdint>

class tDBEpisode;
class tMLBaseControl;
class tMLScreen;
class tFEGallery;

class tScreenEpisode {
 public:
#if ORBIAN_RELEASE_BUILD
  static constexpr const char* FALLBACK_VIDEO_PATH = "video/1/4353";
#else
  static constexpr const char* FALLBACK_VIDEO_PATH = "video/1/Tarne_Sting_no_audio";
#endif
  static constexpr int32_t VIDEO_PATH_SIZE = 128;

  // The gallery the episode screen owns (never null).
  static tFEGallery* GetGalleryInstance();
  // The episode screen's debug information, drawn each frame.
  static void RenderDebugInfo();
  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();
  // The functions that depend on no other screen, registered before the screen files load.
  static void InitialiseNonDependantFunctions();
  // The episode screen (null while it does not exist).
  static tMLScreen* GetScreen();
  // The movie of the episode's first picture with a video whose file name
  // can be formed, or the fallback sting (FALLBACK_VIDEO_PATH) when none
  // has one.  A picture record of 0 x 0 (no movie on the disc) is reported
  // and gives the sting.  The answer lives until the next call.
  static const char* GetVideoPathForEpisode(const tDBEpisode* pEpisode);
  // The episode as a screen parameter: its index in the content database
  // + 1, 0 for none.
  static int32_t EpisodeToParam(const tDBEpisode* pEpisode);
  // The episode of a screen parameter; null for any value that names none.
  static const tDBEpisode* ParamToEpisode(int32_t Param);
  // The medal picture of a quest score (clamped to 0 to 10).
  static const char* GetMedal(int32_t Score);
  // Shows or hides the screen's button bar (the gallery hides it while a
  // picture is flown to).
  static void SetWiiBarVisiblity(bool bVisible);
  // The control that holds the episode screen's selection (null when none).
  static tMLBaseControl* GetSelectedMLControl();
};
