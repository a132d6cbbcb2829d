// Fake of the cursors' neighbour that is not built yet (links in place of
// the placeholder of the episode screen): the state the test sets.
//
//   FakeCursor_Reset();                          // no episode screen
//   FakeCursor_State().m_pEpisodeScreen = pScreen;
#pragma once

class tMLScreen;

struct FakeCursorState {
  tMLScreen* m_pEpisodeScreen = nullptr;  // tScreenEpisode::GetScreen
};

FakeCursorState& FakeCursor_State();
void FakeCursor_Reset();
