// Recording fake of the game shell's neighbours that are not built yet (links
// in place of their placeholders): each call the start-up sequence and the
// main loop make is recorded by name, in order (Support/Fakes/FakeShellNeighbours.h).
#include "Support/Fakes/FakeShellNeighbours.h"

#include <cstdint>
#include <mutex>

namespace {
std::mutex s_Lock;
std::vector<std::string>& Calls() {
  static std::vector<std::string> s_Calls;
  return s_Calls;
}
}  // namespace

FakeShellState& FakeShell_State() {
  static FakeShellState s_State;
  return s_State;
}

void FakeShell_Record(const char* pName) {
  std::lock_guard<std::mutex> Lock(s_Lock);
  Calls().emplace_back(pName);
}

std::vector<std::string> FakeShell_Calls() {
  std::lock_guard<std::mutex> Lock(s_Lock);
  return Calls();
}

std::vector<std::string> FakeShell_Calls(const std::string& Prefix) {
  std::lock_guard<std::mutex> Lock(s_Lock);
  std::vector<std::string> Out;
  for (const std::string& Call : Calls())
    if (Call.compare(0, Prefix.size(), Prefix) == 0) Out.push_back(Call);
  return Out;
}

void FakeShell_Clear() {
  std::lock_guard<std::mutex> Lock(s_Lock);
  Calls().clear();
  FakeShell_State() = FakeShellState();
}

#include "FE/FEGallery.h"
#include "FE/FETransition.h"
#include "Main/StartUp.h"
#include "Quiz/QuizEngine.h"
#include "Screen/ScreenEpisode.h"
#include "Screen/ScreenFactSheet.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenNotification.h"
#include "Screen/ScreenSaveWarning.h"
#include "Screen/ScreenStartMenu.h"
#include "Screen/ScreenYesNoDialog.h"
#include "Slideshow/Slideshow.h"
#include "MenuLib/MLScreen.h"
#include "QFMaths/QFMatrix.h"

void tScreenSaveWarning::InitialisePreLoad() { FakeShell_Record("tScreenSaveWarning::InitialisePreLoad"); }
void tScreenSaveWarning::InitialisePostLoad() { FakeShell_Record("tScreenSaveWarning::InitialisePostLoad"); }
void tScreenFactSheet::InitialisePreLoad() { FakeShell_Record("tScreenFactSheet::InitialisePreLoad"); }
void tScreenFactSheet::InitialisePostLoad() { FakeShell_Record("tScreenFactSheet::InitialisePostLoad"); }
void tScreenYesNoDialog::InitialisePreLoad() { FakeShell_Record("tScreenYesNoDialog::InitialisePreLoad"); }
void tScreenYesNoDialog::InitialisePostLoad() { FakeShell_Record("tScreenYesNoDialog::InitialisePostLoad"); }
void tScreenNotification::InitialisePreLoad() { FakeShell_Record("tScreenNotification::InitialisePreLoad"); }
void tScreenNotification::InitialisePostLoad() { FakeShell_Record("tScreenNotification::InitialisePostLoad"); }
void tScreenStartMenu::InitialisePreLoad() { FakeShell_Record("tScreenStartMenu::InitialisePreLoad"); }
void tScreenStartMenu::InitialisePostLoad() { FakeShell_Record("tScreenStartMenu::InitialisePostLoad"); }
void tScreenEpisode::InitialisePreLoad() { FakeShell_Record("tScreenEpisode::InitialisePreLoad"); }
void tScreenEpisode::InitialisePostLoad() { FakeShell_Record("tScreenEpisode::InitialisePostLoad"); }
void tScreenEpisode::InitialiseNonDependantFunctions() { FakeShell_Record("tScreenEpisode::InitialiseNonDependantFunctions"); }
void tScreenGameOptions::InitialisePreLoad() { FakeShell_Record("tScreenGameOptions::InitialisePreLoad"); }
void tScreenGameOptions::InitialisePostLoad() { FakeShell_Record("tScreenGameOptions::InitialisePostLoad"); }
void* tScreenStartMenu::StartScreenPostReadInput(tMLScreen*, int32_t, void*, void*, void*) { return nullptr; }
void* tScreenStartMenu::StartScreenGainFocus(tMLScreen*, int32_t, void*, void*, void*) { return nullptr; }
void* tScreenStartMenu::StartScreenLoseFocus(tMLScreen*, int32_t, void*, void*, void*) { return nullptr; }
void* tScreenStartMenu::EnterStartScreen(tMLScreen*, int32_t, void*, void*, void*) { return nullptr; }
void* tScreenStartMenu::LeaveStartScreen(tMLScreen*, int32_t, void*, void*, void*) { return nullptr; }
void* tScreenStartMenu::StartScreenPostRender(tMLScreen*, int32_t, void*, void*, void*) { return nullptr; }
void tScreenEpisode::RenderDebugInfo() { FakeShell_Record("tScreenEpisode::RenderDebugInfo"); }
tFEGallery* tScreenEpisode::GetGalleryInstance() {
  static tFEGallery s_Gallery;
  return &s_Gallery;
}
void tSlideshow::Initialise() { FakeShell_Record("tSlideshow::Initialise"); }
void tSlideshow::Update(float) { FakeShell_Record("tSlideshow::Update"); }
void tSlideshow::Render() { FakeShell_Record("tSlideshow::Render"); }
bool tSlideshow::IsOn() { return false; }
void tSlideshow::SetEnabled(bool) {}
tStartUp::tStartUp(const char*) { FakeShell_Record("tStartUp::tStartUp"); }
tStartUp::~tStartUp() { FakeShell_Record("tStartUp::~tStartUp"); }
void tStartUp::BeginLoadingImages(tQFBitmap*, uint32_t) { FakeShell_Record("tStartUp::BeginLoadingImages"); }
bool tStartUp::Poll(int32_t Percent, void* pData) { return pData ? static_cast<tStartUp*>(pData)->DoPoll(Percent) : true; }
bool tStartUp::DoPoll(int32_t) {
  FakeShell_Record("tStartUp::DoPoll");
  return FakeShell_State().m_IntroPolls-- <= 0;
}
uint32_t tStartUp::CheckPads() {
  FakeShell_Record("tStartUp::CheckPads");
  return 0;
}
