// Placeholder of the front-end screens until they are built: their
// registrations, set-ups and start-menu handlers do nothing, except that the
// start menu registers the data source its description reads
// ("GameLoaded", set once the start-up loads are done), so the sample disc's
// start menu shows its prompt, and on entry lays the title-logo overlay
// under itself, so the title shows with it.
#include "MenuLib/MLDS.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAsset.h"
#include "QFAsset/QFVars.h"
#include "XQMem/XQMem.h"
#include "Screen/ScreenProfile.h"
#include "Screen/ScreenMainMenu.h"
#include "Screen/ScreenEpisodeLocator.h"
#include "Screen/ScreenSaveWarning.h"
#include "Screen/ScreenAwards.h"
#include "Screen/ScreenFactSheet.h"
#include "Screen/ScreenYesNoDialog.h"
#include "Screen/ScreenPuzzleHUD.h"
#include "Screen/ScreenSeriesSelect.h"
#include "Screen/ScreenTeamSelect.h"
#include "Screen/ScreenNotification.h"
#include "Screen/ScreenGlobe.h"
#include "Screen/ZanticCardScreen.h"
#include "Screen/ScreenStartMenu.h"
#include "Screen/ScreenGlobeMenu.h"
#include "Screen/ScreenEpisode.h"
#include "Screen/ScreenScoreWidget.h"
#include "Screen/ScreenPuzzleSelect.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenLeaderboard.h"
#include "Screen/ScreenGallery.h"
#include "Screen/ScreenCredits.h"
#include "FE/FEGallery.h"

// Supplies bodies for the front-end screen classes so that their callers link and run, most of
// them empty. Two parts do real work, both for the start menu. One is the entry handler, which
// looks up the logo overlay and inserts it into the menu library's screens. The other is a small
// data source shared through s_pStartMenuDS: the pre-load step creates it with its variable, and
// the post-load step then sets that variable to 1. Those two steps must run in that order, because
// the second does nothing while the pointer is still null.
void tScreenProfile::InitialisePreLoad() {}
void tScreenProfile::InitialisePostLoad() {}
void tScreenMainMenu::InitialisePreLoad() {}
void tScreenMainMenu::InitialisePostLoad() {}
void tScreenMainMenu::InitialisePreScreenFunctions() {}
void tScreenEpisodeLocator::InitialisePreLoad() {}
void tScreenEpisodeLocator::InitialisePostLoad() {}
void tScreenEpisodeLocator::InitialisePreScreenFunctions() {}
void tScreenSaveWarning::InitialisePreLoad() {}
void tScreenSaveWarning::InitialisePostLoad() {}
void tScreenAwards::InitialisePreLoad() {}
void tScreenAwards::InitialisePostLoad() {}
void tScreenFactSheet::InitialisePreLoad() {}
void tScreenFactSheet::InitialisePostLoad() {}
void tScreenYesNoDialog::InitialisePreLoad() {}
void tScreenYesNoDialog::InitialisePostLoad() {}
void tScreenPuzzleHUD::InitialisePreLoad() {}
void tScreenPuzzleHUD::InitialisePostLoad() {}
// Creates no tScreenSeriesSelectDS and registers neither OPEN_PATH nor SELECT_PATH, so a caller
// can't count on the data source or the named functions after this call.
void tScreenSeriesSelect::InitialisePreLoad() {}
void tScreenSeriesSelect::InitialisePostLoad() {}
void tScreenTeamSelect::InitialisePreLoad() {}
void tScreenTeamSelect::InitialisePostLoad() {}
void tScreenNotification::InitialisePreLoad() {}
void tScreenNotification::InitialisePostLoad() {}
void tScreenGlobe::InitialisePostLoad() {}
void tZanticCardScreen::InitialisePreLoad() {}
void tZanticCardScreen::InitialisePreScreenFunctions() {}
void tScreenGlobeMenu::InitialisePreLoad() {}
void tScreenGlobeMenu::InitialisePostLoad() {}
void tScreenGlobeMenu::InitialisePreScreenFunctions() {}
void tScreenEpisode::InitialisePreLoad() {}
void tScreenEpisode::InitialisePostLoad() {}
void tScreenEpisode::InitialiseNonDependantFunctions() {}
void tScreenScoreWidget::InitialisePreLoad() {}
void tScreenScoreWidget::InitialisePostLoad() {}
void tScreenScoreWidget::InitialiseNonDependantFunctions() {}
void tScreenPuzzleSelect::InitialisePreLoad() {}
void tScreenPuzzleSelect::InitialisePostLoad() {}
void tScreenPuzzleSelect::InitialisePreScreenFunctions() {}
void tScreenGameOptions::InitialisePreLoad() {}
void tScreenGameOptions::InitialisePostLoad() {}
void tScreenLeaderboard::InitialisePreLoad() {}
void tScreenLeaderboard::InitialisePostLoad() {}
void tScreenLeaderboard::RegisterSaveChunks() {}
void tScreenGallery::InitialisePreLoad() {}
void tScreenGallery::InitialisePostLoad() {}
void tScreenGallery::RegisterSaveChunks() {}
void* tScreenStartMenu::StartScreenPostReadInput(tMLScreen*, int32_t, void*, void*, void*) { return nullptr; }
void* tScreenStartMenu::StartScreenGainFocus(tMLScreen*, int32_t, void*, void*, void*) { return nullptr; }
void* tScreenStartMenu::StartScreenLoseFocus(tMLScreen*, int32_t, void*, void*, void*) { return nullptr; }
// Answers nullptr whether or not the overlay was inserted, so the caller can't tell the two apart.
void* tScreenStartMenu::EnterStartScreen(tMLScreen* pScreen, int32_t, void*, void*, void*) {
  // The title-logo overlay goes at the start menu's own index, under it,
  // unless it is open already.
  tMenuLib* pLib = tMenuLib::Get();
  // The result may be null; the menu is then entered without the logo.
  tMLScreen* pLogo = tMLScreen::Find("//menulib/main/startmenu/title_logo", false);
  // A negative index means the overlay is not among the open screens. Without this test, entering
  // again while it is still open would insert it a second time.
  if (pLib && pLogo && pLib->GetScreenIndex(pLogo) < 0) {
    // Read before the insertion, which moves the start menu up: with the menu at 2, the logo takes
    // 2 and the menu becomes 3. With no screen given, -1 is passed on instead.
    const int32_t Index = pScreen ? pLib->GetScreenIndex(pScreen) : -1;
    pLib->InsertScreen(pLogo, Index, false);
  }
  // Gives back the reference held from Find, on the inserting path and on the skipped one alike.
  if (pLogo) pLogo->DecRef();
  return nullptr;
}
void* tScreenStartMenu::LeaveStartScreen(tMLScreen*, int32_t, void*, void*, void*) { return nullptr; }
void* tScreenStartMenu::StartScreenPostRender(tMLScreen*, int32_t, void*, void*, void*) { return nullptr; }
void tScreenCredits::InitialisePreLoad() {}
void tScreenCredits::InitialisePostLoad() {}
// The string is ignored, so nothing is loaded whatever is passed.
void tScreenCredits::Load(const char*) {}
void tScreenEpisode::RenderDebugInfo() {}
// The gallery is built on the first call and shared by all later ones. The function keeps
// ownership, so callers must not delete the pointer.
tFEGallery* tScreenEpisode::GetGalleryInstance() {
  static tFEGallery s_Gallery;
  return &s_Gallery;
}

namespace {

class tStartMenuDS : public tMLDS {
 public:
  // One constant serves both the creation and the later SetInteger, so the two can't drift apart.
  // It is held signed and cast back to unsigned for the list, which keeps the same 32 bits.
  static constexpr int32_t ID_GAMELOADED = static_cast<int32_t>(QFAsset_FourCC("GLoa"));
  tStartMenuDS() : tMLDS("//Menulib/Main/startmenu/ScreenStartMenuDS", true) {
    // No count is passed along with this list, so the TYPE_INVALID entry with the null name marks
    // its end; new variables go before it.
    static const tQFVars::tVarCreationItem s_Vars[] = {
        {tQFVars::tVar::TYPE_INTEGER, "GameLoaded", static_cast<uint32_t>(ID_GAMELOADED), 0},
        {tQFVars::tVar::TYPE_INVALID, nullptr, 0, 0}};
    CreateVarsFromList(s_Vars);
  }
};

// Registered for the rest of the run.
tStartMenuDS* s_pStartMenuDS = nullptr;

}  // namespace

void tScreenStartMenu::InitialisePreLoad() {
  // A repeated call keeps the existing object, and with it the variable's current value, instead
  // of making a second one under the same path.
  if (!s_pStartMenuDS) s_pStartMenuDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tStartMenuDS;
}

void tScreenStartMenu::InitialisePostLoad() {
  // Repeating this call is harmless, since it writes the same 1 again.
  if (s_pStartMenuDS) s_pStartMenuDS->SetInteger(tStartMenuDS::ID_GAMELOADED, 1);
}
