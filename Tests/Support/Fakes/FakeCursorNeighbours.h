// Fake of the cursors' neighbours that are not built yet (links in place of
// the placeholders of the slideshow, the pause menu, the
// globe menu, the start menu, the gallery, the episode screen, the globe
// transition and the quiz engine's instance and movie state): states the
// test sets, and counts of the calls the cursors make.
//
//   FakeCursor_Reset();                          // everything off, no screens
//   EXPECT_EQ(FakeCursor_State().m_TransitionUpdates, 1);
#pragma once

#include <cstdint>

class tMLScreen;

struct FakeCursorState {
  bool m_bPauseMenuOpen = false;        // tScreenGameOptions::IsPauseMenuOpen
  tMLScreen* m_pOptionsScreen = nullptr;  // tScreenGameOptions::GetScreen
  bool m_bGlobeMenuOpen = false;        // tScreenGlobeMenu::IsGlobeMenuOpen
  bool m_bAttractMode = false;          // tScreenStartMenu::PlayingAttractMode
  tMLScreen* m_pEpisodeScreen = nullptr;  // tScreenEpisode::GetScreen
  int32_t m_TransitionUpdates = 0;      // tFETransition::Update calls
  bool m_bGlobeTransition = false;      // tFETransition::IsGlobeTransitionInProgress
};

FakeCursorState& FakeCursor_State();
void FakeCursor_Reset();
