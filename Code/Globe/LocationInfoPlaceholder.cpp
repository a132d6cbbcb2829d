// Placeholder of the globe's location window until it is built: no window
// screen exists and nothing is published; the quiz engine's window paths
// are kept (and emptied) here.
#include "Globe/GlobeMgr.h"

char tGlobeMgr::AssetPath[tGlobeMgr::ASSET_PATH_SIZE] = "";
char tGlobeMgr::AssetPath2[tGlobeMgr::ASSET_PATH_SIZE] = "";

void tLocationInfo::InitialisePreLoad() {}
void tLocationInfo::LoadLocationInfoScreen(bool) {}
void tGlobeMgr::RemoveLocationInfoScreen() {}
void tGlobeMgr::UpdateLocationInfoProgress(bool) {}
void tGlobeMgr::SetEpisodeLocInfo(int32_t, bool) {}
void tGlobeMgr::ShowLocationInfo() {}
void tGlobeMgr::ZeroImageAlpha() { m_LocationInfo.m_nEpisodeImgAlpha = 0; }
void tGlobeMgr::PublishImageAlpha() {}
void tGlobeMgr::PublishScreenGrabAlpha() {}
void tGlobeMgr::SetLocatorCheckBox(bool) {}
void tGlobeMgr::StartAudioLoad() {}
void tGlobeMgr::LoadHomeTransitionImage() {}
void tGlobeMgr::ClearWindowAssetPaths() {
  AssetPath[0] = 0;
  AssetPath2[0] = 0;
}
void tGlobeMgr::SetWindowAssetPath(const char*) {}
void tGlobeMgr::GetHomeTransitionImageAssetPath(char* pAssetPath) {
  if (pAssetPath) pAssetPath[0] = 0;
}
