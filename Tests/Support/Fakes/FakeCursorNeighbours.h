// Fake of the cursors' neighbours that are not built yet (links in place of
// the placeholder of the episode screen, and of the
// pause menu and the start menu): states the test sets.
//
//   FakeCursor_Reset();                          // everything off, no screens
//   FakeCursor_State().m_bPauseMenuOpen = true;
#pragma once

class tMLScreen;

struct FakeCursorState {
  bool m_bPauseMenuOpen = false;        // tScreenGameOptions::IsPauseMenuOpen
  tMLScreen* m_pOptionsScreen = nullptr;  // tScreenGameOptions::GetScreen
  bool m_bAttractMode = false;          // tScreenStartMenu::PlayingAttractMode
};

FakeCursorState& FakeCursor_State();
void FakeCursor_Reset();
