// Placeholder of the episode screen until it is built: there is none.
#include "Screen/ScreenEpisode.h"

tMLScreen* tScreenEpisode::GetScreen() { return nullptr; }
const char* tScreenEpisode::GetVideoPathForEpisode(const tDBEpisode*) { return "video/1/Tarne_Sting_no_audio"; }
void tScreenEpisode::HandOverVideoFromGlobeScreen() {}
