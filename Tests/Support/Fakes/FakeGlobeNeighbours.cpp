// Fake of the globe manager's neighbours (see FakeGlobeNeighbours.h).
#include "Support/Fakes/FakeGlobeNeighbours.h"

#include <cstdio>

#include "Globe/GlobeMgr.h"
#include "Screen/ScreenGlobeMenu.h"

namespace {
void Record(const std::string& Call) { FakeGlobe_Calls().push_back(Call); }
std::string Flag(bool b) { return b ? "1" : "0"; }
}  // namespace

std::vector<std::string>& FakeGlobe_Calls() {
  static std::vector<std::string>* s_pCalls = new std::vector<std::string>();
  return *s_pCalls;
}

void FakeGlobe_Reset() { FakeGlobe_Calls().clear(); }

// --- The location window ---
char tGlobeMgr::AssetPath[tGlobeMgr::ASSET_PATH_SIZE] = "";
char tGlobeMgr::AssetPath2[tGlobeMgr::ASSET_PATH_SIZE] = "";
void tLocationInfo::InitialisePreLoad() { Record("InitialisePreLoad"); }
void tLocationInfo::LoadLocationInfoScreen(bool bQuizGlobe) { Record("LoadLocationInfoScreen " + Flag(bQuizGlobe)); }
void tGlobeMgr::RemoveLocationInfoScreen() { Record("RemoveLocationInfoScreen"); }
void tGlobeMgr::UpdateLocationInfoProgress(bool bQuiz) { Record("UpdateLocationInfoProgress " + Flag(bQuiz)); }
void tGlobeMgr::SetEpisodeLocInfo(int32_t n, bool bQuiz) {
  Record("SetEpisodeLocInfo " + std::to_string(n) + " " + Flag(bQuiz));
}
void tGlobeMgr::ShowLocationInfo() { Record("ShowLocationInfo"); }
void tGlobeMgr::ZeroImageAlpha() {
  m_LocationInfo.m_nEpisodeImgAlpha = 0;
  Record("ZeroImageAlpha");
}
void tGlobeMgr::PublishImageAlpha() { Record("PublishImageAlpha " + std::to_string(m_LocationInfo.m_nEpisodeImgAlpha)); }
void tGlobeMgr::PublishScreenGrabAlpha() {
  Record("PublishScreenGrabAlpha " + std::to_string(m_LocationInfo.m_nScreenGrabAlpha));
}
void tGlobeMgr::SetLocatorCheckBox(bool bChecked) { Record("SetLocatorCheckBox " + Flag(bChecked)); }
void tGlobeMgr::StartAudioLoad() { Record("StartAudioLoad"); }
void tGlobeMgr::LoadHomeTransitionImage() { Record("LoadHomeTransitionImage"); }
void tGlobeMgr::ClearWindowAssetPaths() {
  AssetPath[0] = 0;
  AssetPath2[0] = 0;
  Record("ClearWindowAssetPaths");
}

void tGlobeMgr::SetWindowAssetPath(const char* pPath) {
  Record(std::string("SetWindowAssetPath ") + (pPath ? pPath : "(null)"));
}
void tGlobeMgr::GetHomeTransitionImageAssetPath(char* pAssetPath) {
  if (pAssetPath) pAssetPath[0] = 0;
}

// --- The globe menu's bar ---
void tScreenGlobeMenu::DisplayMenuBar(bool bDisplay) { Record("DisplayMenuBar " + Flag(bDisplay)); }
