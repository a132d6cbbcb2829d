// The main menu's screensaver: when nobody has touched a controller for 30
// seconds on the main menu and no narration is pending, random pictures of
// the content database are shown full screen, a new one every 10 seconds,
// with the title music, until any input returns to the menu (that input
// does not reach the menu).
//
//   tSlideshow::Initialise();            // once, at start-up
//   tSlideshow::SetEnabled(true);        // the main menu gained focus
//   tSlideshow::Update(FrameMS);         // every frame, with the frame's milliseconds
//   tSlideshow::Render();                // every frame, over the menus
//   if (tSlideshow::IsOn()) ...          // showing (the cursors hide)
//
// Pictures are "images/1/<id>.ast", loaded into the group "//screensaver"
// and released as soon as they are replaced or the slideshow stops.  The
// last 25 pictures chosen are not chosen again; after 3,540,001 ms of one
// showing no further picture is loaded.  Main thread only.
#pragma once

#include <cstdint>

#include "FE/FEUtil.h"

class tDBImage;
class tLMFile;
class tQFAssetGroup;
class tQFBitmap;

class tSlideshow {
 public:
  // Milliseconds of inactivity before a showing starts, and of a picture.
  static constexpr float START_AFTER_MS = 30000.0f;
  static constexpr float PICTURE_MS = 10000.0f;
  // No picture is loaded once a showing has lasted this long.
  static constexpr uint32_t LOAD_LIMIT_MS = 3540001;
  // A stick counts as touched beyond this deflection.
  static constexpr float STICK_ACTIVITY = 0.1f;
  // The ring of recent choices.
  static constexpr int32_t RECENT_COUNT = 25;
  static constexpr uint16_t NO_ID = 0xFFFF;
  // Random draws before the choice walks the images in order.
  static constexpr int32_t MAX_RANDOM_DRAWS = 100;
  static constexpr const char* GROUP = "//screensaver";

  static void Initialise();
  // The main menu gains (true) or loses (false) focus; a showing stops
  // either way.
  static void SetEnabled(bool bEnabled);
  static void Update(float fFrameTimeMS);
  static void Render();
  static bool IsOn();
  // Requests a random eligible picture; false when none qualifies (nothing
  // is requested then).
  static bool LoadRandomImage();

  static tLMFile* GetLoadingFile() { return s_pLoadingFile; }
  static tLMFile* GetDisplayingFile() { return s_pDisplayingFile; }
  static int32_t GetLoadingImageID() { return s_LoadingImageID; }
  static bool IsPaused() { return s_bPaused; }

 private:
  friend class tSlideshowTestAccess;
  // Requests the image when it qualifies: the checks a choice makes of each picture.
  static bool TryImage(const tDBImage* pImage);
  // The shown file's first asset when it is a bitmap.
  static tQFBitmap* DisplayedBitmap();
  static void ReleaseDisplayed();
  static bool Activity();
  static void Stop();

  static bool s_bIsEnabled;
  static bool s_bIsOn;
  static float s_fEnabledTimer;
  static tQFAssetGroup* s_pAssetGroup;
  static tLMFile* s_pLoadingFile;
  static tLMFile* s_pDisplayingFile;
  static float s_fDisplayingTimer;
  static bool m_bTitleMusicInitial;
  static bool m_bHasDoneMusicSwitch;
  static bool s_bPaused;
  static uint32_t s_StartTime;
  static uint16_t m_RecentFileIDs[RECENT_COUNT];
  static int32_t m_RecentFileIndex;
  static int32_t s_LoadingImageID;
  static tUVTransform s_UVTransform;
  static float s_fLastCursorX;
  static float s_fLastCursorY;
};
