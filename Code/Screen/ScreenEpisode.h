// The episode screen.  Only what the main cursor reads is declared so far.
#pragma once

#include <cstdint>

#include "DB/DBPackage.h"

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
  // The episode as a screen parameter: its index in the content database
  // + 1, 0 for none; and back (null for 0 or an index outside the database).
  static int32_t EpisodeToParam(const tDBEpisode* pEpisode) {
    return pEpisode ? tDBPackage::Get().GetEpisodeIndex(pEpisode) + 1 : 0;
  }
  static const tDBEpisode* ParamToEpisode(int32_t Param) {
    const tDBPackage& rPackage = tDBPackage::Get();
    return Param > 0 && Param <= rPackage.GetEpisodeCount() ? rPackage.GetEpisodeByIndex(Param - 1) : nullptr;
  }
  // The episode screen takes over the video the globe's window shows.
  static void HandOverVideoFromGlobeScreen();
  // The control that holds the episode screen's selection (null when none).
  static tMLBaseControl* GetSelectedMLControl();
};
