// Placeholder of the episode screen until it is built: there is none.
#include "Screen/ScreenEpisode.h"

tMLScreen* tScreenEpisode::GetScreen() { return nullptr; }
