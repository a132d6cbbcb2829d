// Fake of the cursors' neighbours (see FakeCursorNeighbours.h).
#include "Support/Fakes/FakeCursorNeighbours.h"

#include "Screen/ScreenEpisode.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenStartMenu.h"
#include "Slideshow/Slideshow.h"

// The one state object, built on first use. Tests write to it by reference and the faked members
// below read it at each call, so a change shows at once.
FakeCursorState& FakeCursor_State() {
  static FakeCursorState s_State;
  return s_State;
}

void FakeCursor_Reset() {
  // Assigning a fresh object restores the defaults in place, so references taken earlier from
  // FakeCursor_State stay valid.
  FakeCursor_State() = FakeCursorState();
}


bool tScreenGameOptions::IsPauseMenuOpen() { return FakeCursor_State().m_bPauseMenuOpen; }
tMLScreen* tScreenGameOptions::GetScreen() { return FakeCursor_State().m_pOptionsScreen; }
bool tScreenStartMenu::PlayingAttractMode() { return FakeCursor_State().m_bAttractMode; }
tMLScreen* tScreenEpisode::GetScreen() { return FakeCursor_State().m_pEpisodeScreen; }
const char* tScreenEpisode::GetVideoPathForEpisode(const tDBEpisode*) { return "video/1/Tarne_Sting_no_audio"; }
void tScreenEpisode::HandOverVideoFromGlobeScreen() {}
