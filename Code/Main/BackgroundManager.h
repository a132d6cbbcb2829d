// The menu backgrounds: behind every menu stands a background screen of the
// menu framework, one per series of the content (five series, the home
// screens and the globe), and in front of it a curtain model whose morph
// targets close and open when the background changes.
//
//   tBackgroundManager* pManager = tBackgroundManager::CreateBackgroundManager();
//   pManager->SetBackground("background_home");   // "//MenuLib/Main/background_home" at position 0
//   pManager->SetBackgroundForSeries(2);          // asked for: the curtain closes first
//   for (;;) pManager->Poll(g_LastFrameTimeMS);   // once a frame: the curtain moves
//
// A change between two series waits for the curtain: Poll closes it over
// 500 ms, switches the background screen (position 0) and opens it again
// over 500 ms.  The globe (series 6) switches at once both ways.  Every
// series but the globe shows the shared screen "//MenuLib/Main/series_shared"
// at position 1.  Main thread only.
#pragma once

#include <cstdint>

#include "XQMem/XQMem.h"

class tMLScreen;
class tQFModel;

class tBackgroundManager {
 public:
  // Only the Destroy function deletes it (the singleton goes with it).
  ~tBackgroundManager();
  // The manager's claim: Normal memory, 16-byte aligned.
  static constexpr int32_t CLAIM_FLAGS = XQMEM_NORMAL | XQMem_Align(16);
  // Series indices: 0 to 4 the five series, then the home screens and the
  // globe; NUM_SERIES backgrounds in all.
  static constexpr int32_t SERIES_HOME = 5;
  static constexpr int32_t SERIES_GLOBE = 6;
  static constexpr int32_t NUM_SERIES = 7;
  // The curtain closes (or opens) in this many milliseconds.
  static constexpr float CURTAIN_MS = 500.0f;
  // Morph weights the curtain is driven with: one per series.
  static constexpr int32_t NUM_CURTAIN_WEIGHTS = 7;
  // Positions in the menu framework's screen list.
  static constexpr int32_t BACKGROUND_POSITION = 0;
  static constexpr int32_t SHARED_POSITION = 1;

  // Creates the manager on the first call (finding the curtain model) and
  // answers it; null when its claim fails.
  static tBackgroundManager* CreateBackgroundManager();
  // The manager, or null before the start menu first shows.
  static tBackgroundManager* GetBackgroundManager();
  // Deletes the manager (the tests' fresh start); its screens stay listed.
  static void DestroyBackgroundManager();

  // The series index of the background shown: 0 to 4 the five series, 5 the
  // home background, 6 the globe.
  int32_t GetBackgroundSeriesID();
  // The series asked for (the one shown once the curtain has closed).
  int32_t GetGoToBackgroundSeriesID() const { return m_GoToBackGroundSeriesID; }
  // Curtain closure, 0 (open) to 1 (closed).
  float GetFade() const { return m_Fade; }
  // The background screen in the screen list, or null.
  tMLScreen* GetBackground() const { return m_pBackground; }

  // Test hook: the series shown and asked for, with no screen touched (the
  // music's tests choose the series it follows).
  void SetSeriesForTest(int32_t Series) { m_BackgroundSeriesID = m_GoToBackGroundSeriesID = Series; }

  // Shows "//MenuLib/Main/<pName>" at position 0 in place of the current
  // background; a missing screen is reported and changes nothing.
  void SetBackground(const char* pName);
  // Asks for the background of a series; it switches at once when the
  // curtain is closed or the globe is involved, otherwise in Poll.
  void SetBackgroundForSeries(int32_t Series);
  // Once a frame, with the frame time: moves the curtain and switches when
  // it has closed.
  void Poll(int32_t Milliseconds);

 private:
  tBackgroundManager();
  tBackgroundManager(const tBackgroundManager&) = delete;
  tBackgroundManager& operator=(const tBackgroundManager&) = delete;

  void MorphCurtain();

  tMLScreen* m_pBackground;          // holds one reference
  int32_t m_BackgroundSeriesID;
  int32_t m_GoToBackGroundSeriesID;
  float m_Fade;
  tQFModel* m_pCurtainModel;         // holds one reference, or null
  // One weight per morph target of the curtain (at least
  // NUM_CURTAIN_WEIGHTS), claimed once with the manager so that a frame
  // claims nothing.
  float* m_pCurtainWeights;
  int32_t m_NumCurtainWeights;
  bool m_bReportedNoCurtain;
};
