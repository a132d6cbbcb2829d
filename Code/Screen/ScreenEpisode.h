// The episode screen.  Only what the main cursor reads is declared so far.
#pragma once

#include <cstdint>

class tDBEpisode;
class tMLBaseControl;
class tMLScreen;
class tFEGallery;

class tScreenEpisode {
 public:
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
  // The movie the globe's location window shows for an episode.
  static const char* GetVideoPathForEpisode(const tDBEpisode* pEpisode);
  // The medal picture of a quest score (clamped to 0 to 10).
  static const char* GetMedal(int32_t Score);
  // Shows or hides the screen's button bar (the gallery hides it while a
  // picture is flown to).
  static void SetWiiBarVisiblity(bool bVisible);
  // The control that holds the episode screen's selection (null when none).
  static tMLBaseControl* GetSelectedMLControl();
};
