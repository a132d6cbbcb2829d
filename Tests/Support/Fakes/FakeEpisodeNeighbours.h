// Fake of the episode screen's part in the gallery: records the button
// bar's visibility and answers a selected control a test sets.
#pragma once

class tMLBaseControl;

struct FakeEpisodeState {
  int m_BarShown = 0;    // SetWiiBarVisiblity(true) calls
  int m_BarHidden = 0;   // SetWiiBarVisiblity(false) calls
  tMLBaseControl* m_pSelected = nullptr;  // GetSelectedMLControl's answer
};

FakeEpisodeState& FakeEpisode_State();
void FakeEpisode_Reset();
