// Fake of the globe manager's neighbours that are not built yet (links in
// place of the placeholders of the location window and the globe menu's
// bar): their calls recorded in order, and the window's paths kept as the
// placeholder keeps them.
//
//   FakeGlobe_Reset();
//   pGlobe->UpdateGlobe(true, true);
//   EXPECT_EQ(FakeGlobe_Calls(), (std::vector<std::string>{"TransitionReady", "UpdateUnlockDisplay", ...}));
//
// Records: "DisplayMenuBar <0/1>", "SetWindowAssetPath <path>",
// "LoadLocationInfoScreen <0/1>", "RemoveLocationInfoScreen",
// "UpdateLocationInfoProgress <0/1>", "SetEpisodeLocInfo <n> <0/1>",
// "ShowLocationInfo", "ZeroImageAlpha", "PublishImageAlpha <alpha>",
// "PublishScreenGrabAlpha <alpha>", "SetLocatorCheckBox <0/1>",
// "StartAudioLoad", "LoadHomeTransitionImage", "ClearWindowAssetPaths",
// "InitialisePreLoad".
#pragma once

#include <string>
#include <vector>

std::vector<std::string>& FakeGlobe_Calls();
void FakeGlobe_Reset();
