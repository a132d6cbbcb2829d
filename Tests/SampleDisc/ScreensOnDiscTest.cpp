// The dialog, autosave-notice, unlock-bar and options screens as the sample
// disc describes them, drawn by the whole program: a child process starts
// the game headless at 4:3 on the built disc (its archives mounted, the
// screen set read by the real reader, every screen's pre-load and post-load
// run by the start-up), puts each screen into the state a picture shows,
// lets it settle and saves the shown picture; the test then compares each
// picture with its stored image (Tests/Data/Screens) and looks for
// assertion reports in the child's output.
//
// ORBIAN_UPDATE_IMAGES=1 rewrites the stored images: look at each before
// committing it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Keyboard/KeyboardManager.h"
#include "LoadingManager/LoadingManager.h"
#include "Main/Main.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "Platform/GXHost.h"
#include "QFDebug/QFDebug.h"
#include "QFSys/QFSysEntry.h"
#include "SaveGame/OrbianGame.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "SaveGame/Profile.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenNotification.h"
#include "Screen/ScreenSaveWarning.h"
#include "Screen/ScreenStartMenu.h"
#include "Screen/ScreenYesNoDialog.h"
#include "Support/DemoGameStart.h"
#include "Support/StoredImage.h"
#include "Support/TempFolder.h"
#include "XQMem/XQMem.h"
#include "TestPaths.h"

namespace {

// The pictures, in the order the child takes them.
const char* const PICTURES[] = {"unlock_bar",        "dialog_three",      "dialog_two",
                                "autosave_button",   "autosave_waiting",  "options_audio",
                                "options_visuals",   "options_quit",      "options_reconnect"};

// A step of the child that waits longer than this many frames is stuck.
constexpr int32_t STUCK_FRAMES = 3600;
// Frames between a screen coming up and its picture: every fade has ended.
constexpr int32_t SETTLE_FRAMES = 120;

// --- The child: the game, driven through the screens' own operations ---

std::string s_OutFolder;

void ReportToStandardError(const char*, int32_t, const char*, const char* pMessage, int32_t*, tAssertLevel) {
  std::fprintf(stderr, "assertion: %s\n", pMessage ? pMessage : "");
}

// The loading manager finishes what is queued before each frame (unless
// the child holds the loads on purpose).
bool s_bWaitForLoads = true;
void Frame() {
  if (s_bWaitForLoads) DemoGame_WaitForLoads("screens_on_disc");
  tMain::Get().MainLoop(true);
}

tMLScreen* FindScreen(const char* pPath) {
  tMLScreen* pScreen = tMLScreen::Find(pPath, false);
  if (pScreen) pScreen->DecRef();  // the pool keeps it
  return pScreen;
}

// Frames until pScreen is the current screen (entered) with no change
// pending.
void WaitUntilUp(tMLScreen* pScreen) {
  for (int32_t i = 0; tMLHistory::GetCurrentScreen() != pScreen || tMenuLib::GetGoToScreen(); ++i) {
    if (i > STUCK_FRAMES) {
      std::fprintf(stderr, "%s did not come up\n", pScreen->GetName());
      DemoGame_End(3);
    }
    Frame();
  }
}

// The screen up, then the settling frames, then the picture.  Only the
// frames that make the picture draw one (the last few); every other frame
// runs with its draws discarded.
constexpr int32_t DRAWN_FRAMES = 10;
void Picture(const char* pName, tMLScreen* pScreen) {
  WaitUntilUp(pScreen);
  for (int32_t i = 0; i < SETTLE_FRAMES; ++i) {
    HostGXSetDrawsDiscarded(i < SETTLE_FRAMES - DRAWN_FRAMES);
    Frame();
  }
  if (!HostGXSaveScreenshot(s_OutFolder + "/" + pName + ".png")) DemoGame_End(4);
  HostGXSetDrawsDiscarded(true);
  std::printf("picture %s\n", pName);
}

// Back to the start menu (the screen under the one shown), whose entry lays
// the title's logo over it again outside the history: the logo goes, as it
// would lie over the next screen.
void Back(tMLScreen* pStart) {
  tMLHistory::Prev(false, 1);
  WaitUntilUp(pStart);
  if (tMLScreen* pTitle = FindScreen(tScreenStartMenu::LOGO_PATH)) tMenuLib::Get()->RemoveScreen(pTitle, nullptr);
}

// A press on a control of the options screen: its named function, then the
// refresh that the menu library makes after a main action.
void Press(void (*pFn)(tMLBaseControl*, tMLBaseControl*, tAction, int32_t, void*), tMLBaseControl* pCtrl) {
  pFn(pCtrl, nullptr, ACTION_MAINACTION, 0, nullptr);
  tMLScreen::Update(false);
}

tMLBaseControl* Control(int32_t Param) {
  tMLBaseControl* pCtrl =
      new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl("screens_on_disc", nullptr, tMLBaseControl::BASE, false);
  pCtrl->SetSelectFnParam(Param);
  return pCtrl;
}

void QuitGame(tMLBaseControl*, tMLBaseControl*, tAction, int32_t, void*) {}

void ScreensGame() {
  // The start-up as the game's, the saved game loaded.
  DemoGame_StartUp(Frame, STUCK_FRAMES);
  HostGXSetDrawsDiscarded(true);
  tMain& rMain = tMain::Get();
  tOrbianSaveSystem* pSave = GetSaveData();

  // Remote 0 is menu user 0 and owns the active profile 0: volumes 3, 5
  // and 9, brightness 5, distances in miles.
  rMain.SetMenuLibUserThatOwnsTheProfile(0);
  pSave->SetActiveProfile(0);
  pSave->LoadProfile(0);
  tProfile* pProfile = pSave->GetProfile(0);
  pProfile->SetMusicVolume(3);
  pProfile->SetEffectsVolume(5);
  pProfile->SetNarrationVolume(9);
  pProfile->SetBrightness(5);
  pProfile->SetUseMetricDistance(false);

  tMLScreen* pStart = FindScreen("//MenuLib/Main/startmenu");
  tMLScreen* pDialog = FindScreen(tScreenYesNoDialog::SCREEN_PATH);
  tMLScreen* pNotice = FindScreen(tScreenSaveWarning::SCREEN_PATH);
  tMLScreen* pOptions = tScreenGameOptions::GetScreen();
  if (!pStart || !pDialog || !pNotice || !pOptions) {
    std::fprintf(stderr, "a screen is missing from the disc\n");
    DemoGame_End(2);
  }

  // The unlock bar over the start menu.
  tScreenNotification::AddNotificationsToScreen();
  tScreenNotification::DisplayNotification(true, "Unlocked: Series 2");
  Picture("unlock_bar", pStart);
  tScreenNotification::HideNotification();
  tScreenNotification::RemoveNotificationsFromScreen();
  // The title's logo lies over the start menu outside the history: it goes.
  if (tMLScreen* pTitle = FindScreen(tScreenStartMenu::LOGO_PATH)) tMenuLib::Get()->RemoveScreen(pTitle, nullptr);

  // The dialog with a title, a text and three buttons, then with two.
  tScreenYesNoDialog::Reset("Orbian", "This profile's saved game could not be read. What would you like to do?");
  tScreenYesNoDialog::SetButtonOneText("Load");
  tScreenYesNoDialog::SetButtonTwoText("Cancel");
  tScreenYesNoDialog::SetButtonThreeText("Delete");
  tMenuLib::GoTo(pDialog, tScreenYesNoDialog::CallbackToParam(nullptr), false);
  Picture("dialog_three", pDialog);
  Back(pStart);
  tScreenYesNoDialog::Reset("Orbian", "Save your progress now?");
  tScreenYesNoDialog::SetButtonOneText("Yes");
  tScreenYesNoDialog::SetButtonTwoText("No");
  tMenuLib::GoTo(pDialog, tScreenYesNoDialog::CallbackToParam(nullptr), false);
  Picture("dialog_two", pDialog);
  Back(pStart);

  // The autosave notice as the game flow shows it, with its button, then
  // while the keyboard's files load (held pending): without it.
  tOrbianGame::Get()->ShowAutoSaveDialog();
  Picture("autosave_button", pNotice);
  Back(pStart);
  // (The keyboard's handles dropped and the cache flushed, its files load
  // anew.)
  tKeyboardManager::Get()->Reset(false);
  g_pLoadingManager->Update();
  g_pLoadingManager->FileCacheFlush();
  g_pLoadingManager->SuspendLoading(true);
  tKeyboardManager::LoadResourceFiles();
  s_bWaitForLoads = false;
  tOrbianGame::Get()->ShowAutoSaveDialog();
  Picture("autosave_waiting", pNotice);
  g_pLoadingManager->SuspendLoading(false);
  s_bWaitForLoads = true;
  Back(pStart);

  // The options screen opened as the pause menu, quitting offered.
  tScreenGameOptions::RegisterExitFunction(tMLBaseControl::CreateFunction("//func/ScreensOnDiscQuit", QuitGame));
  tScreenGameOptions::EnablePause(true);
  tScreenGameOptions::SetPauseState(tScreenGameOptions::PAUSE_PLAYER);
  WaitUntilUp(pOptions);
  tMLBaseControl* pSelect = Control(0);
  tMLBaseControl* pRight = Control(1);
  // The audio group opened.
  Press(tScreenGameOptions::OnOptionGroupSelect, pSelect);
  Picture("options_audio", pOptions);
  // Two groups on (the controls group, then the visuals), opened.
  Press(tScreenGameOptions::OnOptionBackShortcut, pSelect);
  Press(tScreenGameOptions::OnOptionGroupLeftRight, pRight);
  Press(tScreenGameOptions::OnOptionGroupLeftRight, pRight);
  Press(tScreenGameOptions::OnOptionGroupSelect, pSelect);
  Picture("options_visuals", pOptions);
  // On to quitting (restarting is not offered), opened: the question.
  Press(tScreenGameOptions::OnOptionBackShortcut, pSelect);
  Press(tScreenGameOptions::OnOptionGroupLeftRight, pRight);
  Press(tScreenGameOptions::OnOptionGroupSelect, pSelect);
  Picture("options_quit", pOptions);
  // Closed, then opened by a disconnected controller: the reconnect panel
  // and no menu.
  tScreenGameOptions::SetPauseState(0);
  for (int32_t i = 0; tMLHistory::GetCurrentScreen() == pOptions || tMenuLib::GetGoToScreen(); ++i) {
    if (i > STUCK_FRAMES) DemoGame_End(3);
    Frame();
  }
  tScreenGameOptions::SetPauseState(0x10);
  Picture("options_reconnect", pOptions);
  QFDelete(pSelect);
  QFDelete(pRight);
  DemoGame_End(0);
}

// Starts the game in a child process writing its pictures into OutFolder;
// the child's exit status, its output in rLog.
int RunChild(const std::string& Root, std::string& rLog) {
  const std::string Log = Root + "/child.log";
  const pid_t Child = fork();
  if (Child < 0) return -1;
  if (Child == 0) {
    if (!std::freopen(Log.c_str(), "w", stdout) || dup2(fileno(stdout), STDERR_FILENO) < 0) _exit(126);
    s_OutFolder = Root + "/pictures";
    QFDebug_SetReportHook(ReportToStandardError);
    static std::string s_Save = Root + "/save", s_Out = Root + "/out", s_Disc = ORBIAN_TEST_BINARY_DIR "/disc";
    static char s_Program[] = "orbian", s_Headless[] = "--headless", s_Aspect[] = "--aspect", s_Ratio[] = "4:3",
                s_DiscOption[] = "--disc", s_SaveOption[] = "--save", s_OutOption[] = "--out";
    char* Argv[] = {s_Program,    s_Headless, s_Aspect,  s_Ratio,   s_DiscOption, &s_Disc[0],
                    s_SaveOption, &s_Save[0], s_OutOption, &s_Out[0], nullptr};
    QFSys_Main(static_cast<int>(sizeof(Argv) / sizeof(Argv[0]) - 1), Argv, "orbian", {qfmainpreinit, ScreensGame});
  }
  int Status = 0;
  waitpid(Child, &Status, 0);
  std::ifstream File(Log, std::ios::binary);
  rLog.assign(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + (WIFSIGNALED(Status) ? WTERMSIG(Status) : 0);
}

// The flavour's stored picture: one set serves both flavours unless a
// picture of the flavour's own is stored.
std::string StoredPicture(const std::string& Name) {
  const std::string Folder = std::string(ORBIAN_TEST_SOURCE_DIR) + "/Tests/Data/Screens/";
  const std::string Own = Folder + Name + (ORBIAN_RELEASE_BUILD ? "_release" : "_debug") + ".png";
  return std::ifstream(Own).good() ? Own : Folder + Name + ".png";
}

TEST(ScreensOnDisc, EachScreenShowsItsStateAsStoredWithoutAReport) {
#if defined(ORBIAN_ASAN) || defined(ORBIAN_TSAN)
  GTEST_SKIP() << "the whole program's pictures are not taken under the sanitizers";
#endif
  TempFolder Root("screens");
  Root.MakeFolder("save");
  Root.MakeFolder("out");
  Root.MakeFolder("pictures");
  std::string Log;
  ASSERT_EQ(RunChild(Root.Path(), Log), 0) << Log;
  EXPECT_EQ(Log.find("assertion"), std::string::npos) << Log;
  for (const char* pName : PICTURES) {
    SCOPED_TRACE(pName);
    std::vector<uint8_t> Rgba;
    uint32_t Width = 0, Height = 0;
    ASSERT_TRUE(StoredImage_ReadPNG(Root / ("pictures/" + std::string(pName) + ".png"), Rgba, Width, Height)) << Log;
    EXPECT_EQ(Width, 640u);
    EXPECT_EQ(Height, 480u);
    EXPECT_EQ(StoredImage_Compare(Rgba, Width, Height, StoredPicture(pName), {}, Root.Path()), "");
  }
}

}  // namespace
