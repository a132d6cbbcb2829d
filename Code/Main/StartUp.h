// The intro screens that play while the game loads: logos and the strap
// reminder fading in and out, groups of screens that repeat, movies, and a
// last picture that stays until loading has finished.
//
//   tStartUp* pIntro = new (...) tStartUp("Startup/enGB.txt");
//   tMLXML::SetLoadPollFn(tStartUp::Poll, pIntro);   // polled while screen files load
//   pIntro->BeginLoadingImages(pStrap, StrapTime);    // the picture already showing
//   while (!pIntro->DoPoll(Progress)) ...             // true once the intro has finished
//
// The list "Startup/<prefix>.txt" is text; lines end at any byte below 32 and
// leading bytes up to 32 are skipped.  Line 1 is the number of screens; each
// further line is "name,time,buttons[,start,end[,repeat]]": the package of
// the picture (or the movie), how long it stays fully shown in milliseconds
// (0 plays the name as a movie), the buttons that skip it (decimal
// tQFInput::tAction bits), the colours it fades in from and out to
// (hexadecimal 0xRRGGBBAA, default white) and the repeat count of a group of
// screens (0: no group).  A name that begins with "strap_reminder" (any case)
// is the strap reminder of the console's language: everything after its
// first underscore becomes the strap suffix and ".ast".
//
// DoPoll, FadeScreen and DoFMV draw and present frames: main thread only.
// Poll may come from the loading thread, which only hands the progress over.
#pragma once

#include <atomic>
#include <cstdint>

#include "QF2D/QF2DTypes.h"
#include "QFFMV/QFFMV.h"

class tLMFile;
class tQFBitmap;

class tStartUp {
 public:
  // One entry of the list.
  struct tScreen {
    char m_pName[128];   // the picture's package, or the movie
    uint32_t m_Buttons;  // tQFInput::tAction bits that skip the screen
    uint32_t m_Length;   // milliseconds fully shown; 0 makes it a movie
    uint32_t m_Start;    // colour faded in from (0xRRGGBBAA)
    uint32_t m_End;      // colour faded out to
    tLMFile* m_pLMFile;  // the picture's load
    int32_t m_Repeat;    // repeat count of its group; 0 outside any group
  };
  static constexpr int32_t NAME_SIZE = sizeof(tScreen::m_pName);
  static constexpr uint32_t DEFAULT_COLOUR = 0xFFFFFFFF;
  // Fades in and out take this long.
  static constexpr uint32_t FADE_MS = 500;
  // A skip button counts only this long after the title appeared.
  static constexpr uint32_t SKIP_GUARD_MS = 1000;
  // A movie that has not opened after this long is passed over.
  static constexpr uint32_t MOVIE_OPEN_LIMIT_MS = 10000;
  // The development build looks at an opening movie in steps of this long,
  // and suspends the screen once the wait passes MOVIE_SUSPEND_MS.
  static constexpr uint32_t MOVIE_WAIT_STEP_MS = 10;
  static constexpr uint32_t MOVIE_SUSPEND_MS = 30;
  // Loading progress that means complete.
  static constexpr int32_t LOADING_COMPLETE = 100;
  // The asset group of the pictures.
  static constexpr const char* IMAGE_GROUP = "//startup_images";

  // Called after each intro frame is drawn, with the intro and its data.
  typedef void (*tRenderDebugFn)(tStartUp* pIntro, void* pData);
  // How the development build waits between looks at an opening movie.
  typedef void (*tWaitFn)(uint32_t Milliseconds);

  // Reads the intro list of that file (a missing or empty file gives an
  // empty list).
  explicit tStartUp(const char* pListFileName);
  // Releases the pictures.
  ~tStartUp();
  tStartUp(const tStartUp&) = delete;
  tStartUp& operator=(const tStartUp&) = delete;

  // Queues the loads of the pictures into "//startup_images".  pInitial is
  // the picture already on screen since InitialTime (entry 0 then loads
  // nothing), or null.
  void BeginLoadingImages(tQFBitmap* pInitial, uint32_t InitialTime);
  // The load-poll function of the screen-file loader (pData is the intro):
  // on the main thread DoPoll, elsewhere it hands the progress over and
  // answers false.
  static bool Poll(int32_t Percent, void* pData);
  // One step of the intro, with the loading progress (100: complete;
  // negative: the progress handed over last): true once it has finished.
  bool DoPoll(int32_t Percent);
  void SetPercentLoaded(int32_t Percent) { m_PercentLoadedSet.store(Percent, std::memory_order_relaxed); }

  // The entry's bitmap, or null (no picture, still loading, failed, or a
  // first asset that is not a bitmap).
  tQFBitmap* GetImage(int32_t Index);
  // The next entry's picture is still loading.
  bool IsNextScreenImagePending() const;
  // Drops the entry's load (and flushes the file cache).
  void ReleaseImage(int32_t Index);
  // Drops every load and the group "//startup_images".
  void ReleaseImages();

  // Polls the input: the buttons held by input users 0 to 3.
  static uint32_t CheckPads();
  // Draws the bitmap under an overlay of Colour whose alpha fades over
  // TimeMS (from opaque when fading in, to opaque when fading out), then two
  // frames more, and notes the time; answers the buttons held meanwhile.
  uint32_t FadeScreen(tQFBitmap* pBitmap, uint32_t Colour, uint32_t TimeMS, bool bFadeIn);
  // Plays an intro movie full screen until it ends or is skipped.
  void DoFMV(const char* pName);
  // The intro movie playing, or null.
  static tQFFMV::tStream* GetStream() { return m_sStream; }
  // Installed while intro movies play: pauses the movie while the disc
  // reports an error and resumes it when the error clears.
  static void WII_Disc_Error_Callback(bool bError);
  // The box, in the 640 × 480 2D space, in which a picture of that size is
  // drawn: the whole screen covered in the picture's own proportions, the
  // excess falling off the edges.  The size must not be 0.
  static void SetUpBox(tQF2DBox& rBox, tQFBitmap* pBitmap, int32_t Width, int32_t Height);

  void SetRenderDebugFn(tRenderDebugFn pFn, void* pData) {
    m_pRenderDebugFn = pFn;
    m_pRenderDebugData = pData;
  }
  void RenderDebugInfo();

  // Test hook (never set by the programs): how the development build waits
  // for an opening movie; null restores the real sleep.
  static void SetWaitFn(tWaitFn pFn);

  int32_t GetNumScreens() const { return m_NumScreens; }
  const tScreen* GetScreen(int32_t Index) const {
    return Index >= 0 && Index < m_NumScreens ? &m_pScreens[Index] : nullptr;
  }
  int32_t GetCurScreen() const { return m_CurScreen; }
  uint32_t GetFullyVisibleTime() const { return m_FullyVisibleTime; }

 private:
  void ParseList(const char* pText, int32_t Size);
  // Moves to the next entry after the one showing: past its whole group when
  // it was skipped, round the group when it repeats.
  void Advance();
  // Draws the showing picture and watches its skip buttons (one frame).
  void StayFrame();
  // Watches the held allowed buttons: a release after a hold asks for a
  // skip (when bGuard, only past the title's first second).
  void WatchButtons(uint32_t Allowed, bool bGuard);

  int32_t m_CurScreen;
  int32_t m_NumScreens;
  bool m_SkipScreen;
  bool m_ButtonPressed;
  uint32_t m_FullyVisibleTime;
  tQFBitmap* m_pInitialScreen;
  tScreen* m_pScreens;
  // Stored by the loading thread, read by the main thread.
  std::atomic<int32_t> m_PercentLoadedSet;
  tRenderDebugFn m_pRenderDebugFn;
  void* m_pRenderDebugData;

  static tQFFMV::tStream* m_sStream;
};
