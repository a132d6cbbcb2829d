// Placeholder of the episode screen's part in the gallery until that screen
// is built: no button bar, and no selected picture.
#include "Screen/ScreenEpisode.h"

void tScreenEpisode::SetWiiBarVisiblity(bool) {}
tMLBaseControl* tScreenEpisode::GetSelectedMLControl() { return nullptr; }
