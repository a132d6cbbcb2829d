// Fake of the episode screen's part in the gallery (see FakeEpisodeNeighbours.h).
#include "Support/Fakes/FakeEpisodeNeighbours.h"

#include "Screen/ScreenEpisode.h"

FakeEpisodeState& FakeEpisode_State() {
  static FakeEpisodeState s_State;
  return s_State;
}

void FakeEpisode_Reset() { FakeEpisode_State() = FakeEpisodeState(); }

void tScreenEpisode::SetWiiBarVisiblity(bool bVisible) {
  if (bVisible)
    ++FakeEpisode_State().m_BarShown;
  else
    ++FakeEpisode_State().m_BarHidden;
}

tMLBaseControl* tScreenEpisode::GetSelectedMLControl() { return FakeEpisode_State().m_pSelected; }
