// This console's game flow: the operations of tGame (SaveGame/Game.h) on the
// title screen, the profile and autosave-warning screens and the yes/no
// dialog "//MenuLib/Main/profile_confirmation", whose buttons call
// DialogCallbackFunc with their select parameter (1 or 2) as the choice.
//
//   tOrbianGame::Get()->Initialise();            // at start-up (once joined)
//   tOrbianGame::Get()->CompletedGameSlotSelection();  // a profile was chosen
//   if (tOrbianGame::Get()->IsProfileChanged()) ...    // no awards meanwhile
//
// One object for the run, built on first use.  Everything runs on the main
// thread, from g_QFCB_FrameSwap or from screen events.
#pragma once

#include <cstdint>

#include "MenuLib/MLFunc.h"
#include "SaveGame/Game.h"
#include "Session/GameSession.h"

class tMLBaseControl;
class tMLScreen;

class tOrbianGame : public tGame {
 public:
  // The presence a screen reports: the game session's mode of that screen.
  // It has no effect on this console.
  enum tPresence : int32_t {
    PRESENCE_MENUS = tGameSession::Menus,
    PRESENCE_IDLE = tGameSession::Idle,
    PRESENCE_CREDITS = tGameSession::Credits,
    PRESENCE_QUESTMODE = tGameSession::QuestMode,
    PRESENCE_QUIZ = tGameSession::Quiz,
    PRESENCE_ZANTIC = tGameSession::Zantic,
    PRESENCE_JIGSAW = tGameSession::Jigsaw,
    PRESENCE_SQUARES = tGameSession::Squares,
    PRESENCE_SLIDERS = tGameSession::Sliders,
    PRESENCE_GALLERY = tGameSession::Gallery,
    PRESENCE_LEADERBOARDS = tGameSession::Leaderboards,
    PRESENCE_GLOBE = tGameSession::Globe,
  };

  // The dialog and its buttons' select function.
  static constexpr const char* DIALOG_SCREEN = "//MenuLib/Main/profile_confirmation";
  static constexpr const char* DIALOG_CALLBACK = "//func/DialogCallBack";
  // Three profiles of this name open the hidden mode's window of this long.
  static constexpr const char* CHEAT_NAME = "gadzook!";
  static constexpr uint32_t CHEAT_WINDOW_MS = 30000;
  // The console shows free space in blocks of 8 of the driver's blocks.
  static constexpr uint32_t BLOCKS_PER_USER_BLOCK = 8;

  tOrbianGame() = default;
  ~tOrbianGame() override;

  static tOrbianGame* Get();

  // tGame::Initialise; the first time also finds (or holds a place for) the
  // dialog screen and makes its select function.
  void Initialise() override;
  void ProfileChanged() override;
  void Error_FileNotFound() override {}
  void Error_NoDevice() override;
  void Error_FatalBroken() override {}
  void Error_FatalUnknown() override {}
  void Error_FatalIOError() override {}
  void Error_MissingCard() override {}
  void Error_FileInvalid() override;
  void Error_InsufficientSpace() override;
  void Error_Failure() override {}
  void Error_InsufficientNodes() override;
  void Error_NotOwner() override;
  void ProcessMainGameScreens() override {}
  bool IsInitialLoadingComplete() override { return m_InitialLoadingCompleted; }
  bool IsStartButtonPressed() override { return m_StartButtonPressed; }
  bool IsDLCCompleted() override;
  bool IsLoadingGameCompleted() override;
  void InitialiseStartMenu() override;
  void LoadGameStarted() override;
  void LoadingCompleted() override;
  void StartButtonPressed() override;
  void DisplayNoGamerTagWarning() override;
  void DisplayNotSignedInWarning() override {}
  void CheckDLC() override;
  void ShowConfirmOverwriteMessage() override;
  void ShowAutoSaveDialog() override;
  void ShowAchievementStatusDialog() override {}
  bool IsShowingAchievementStatusDialog() override { return false; }
  bool IsConfirmOverwriteMessageCompleted() override { return m_ConfirmOverwriteCompleted; }
  bool IsAutoSaveDialogCompleted() override { return m_AutoSaveWarningCompleted; }
  tState IsSelectingGameSlotCompleted() override { return m_GameSlotState; }
  void WaitForStartButtonPress() override;

  // Start-up has finished loading.
  void SetIsInitialLoadingComplete(bool bComplete) { m_InitialLoadingCompleted = bComplete; }
  // The title screen is entered: back to waiting for start.
  void OnStartScreen();
  // Start was pressed by the input user User.
  void SetStartButtonPressed(bool bPressed, int32_t User);
  void SetIsAutoSaveWarningCompleted(bool bCompleted);
  void CompletedGameSlotSelection() { m_GameSlotState = MainGameScreens; }
  // A profile was chosen: looks at the three profiles' names for the hidden
  // mode's code (nothing acts on the result).
  void CheckProfile();
  void SetIsConfirmOverwriteCompleted(bool bCompleted) { m_ConfirmOverwriteCompleted = bCompleted; }
  // The online presence of a user: nothing on this console.
  void SetPresence(int32_t User, tPresence Presence);

  // The select function of the dialog's buttons (pData: the flow object).
  static void DialogCallbackFunc(tMLBaseControl* pControl, tMLBaseControl* pParent, tAction Action, int32_t User,
                                 void* pData);

  // The console's blocks to free before SaveSize bytes fit: the shortfall
  // over the free space (and the existing file's size when known), in the
  // driver's blocks rounded up, then in groups of eight rounded up.
  static uint32_t BlocksToFree(uint32_t SaveSize, int32_t FreeSpace, bool bExistingKnown, uint32_t ExistingSize);

  tMLScreen* GetDialogScreen() const { return m_pDialog; }
  tMLSelectFunc* GetDialogCallBack() const { return m_pDialogCallBack; }
  int32_t GetCheatMode() const { return m_CheatMode; }
  uint32_t GetCheatModeTimer() const { return m_CheatModeTimer; }

  // Whether the player is asked before a save is written over.
  static bool m_OverwritePrompt;

#if ORBIAN_RELEASE_BUILD
  // The save-error dialogs that answer through profile select's dialog
  // callback while they show: that callback reads and clears these flags
  // (the insufficient-space flag is tGame's).
  bool IsShowingCorruptSaveDialog() const { return m_bShowingCorruptSaveDialog; }
  void SetShowingCorruptSaveDialog(bool bShowing) { m_bShowingCorruptSaveDialog = bShowing; }
  bool IsShowingOverwriteDialog() const { return m_bShowingOverwriteDialog; }
  void SetShowingOverwriteDialog(bool bShowing) { m_bShowingOverwriteDialog = bShowing; }
  bool IsStartDeletingProfile() const { return m_bStartDeletingProfile; }
  void SetStartDeletingProfile(bool bStart) { m_bStartDeletingProfile = bStart; }
  // Back to choosing a profile slot: the flow's state and the slot
  // screen's answer both become SelectGameSlot.
  void ReturnToGameSlotSelection() {
    SetState(SelectGameSlot);
    m_GameSlotState = SelectGameSlot;
  }
#endif

  // One text of a dialog: its id in its text table and the text shown.
  struct tDialogText {
    const char* m_pID;
    const char* m_pText;
  };
  // The ids of the dialog shown last: its message and its two buttons (null
  // where a button has no text).
  const char* GetDialogMessageID() const { return m_DialogIDs[0]; }
  const char* GetDialogButtonID(int32_t Choice) const {
    return Choice == 1 || Choice == 2 ? m_DialogIDs[Choice] : nullptr;
  }

 private:
  // Fills the dialog (texts looked up already) and goes to it; a missing or
  // unloaded dialog screen is reported and nothing is shown.
  void ShowDialog(tDialogText Message, tDialogText ButtonOne, tDialogText ButtonTwo, bool bKeepCurrentScreen);
  // Fills the dialog in place, without going to it.
  void SetDialogTexts(tDialogText Message, tDialogText ButtonOne, tDialogText ButtonTwo);
  // The choice of a dialog answered while a save result was handled.
  void AnswerSaveError(int32_t Choice);
  void AnswerConfirmOverwrite(int32_t Choice);

  bool m_InitialLoadingCompleted = false;
  bool m_StartButtonPressed = false;
  tMLScreen* m_pDialog = nullptr;
  int32_t m_CheatMode = -1;
  uint32_t m_CheatModeTimer = 0;
  bool m_AddedUpdateToStartMenu = false;
  tMLSelectFunc* m_pDialogCallBack = nullptr;
  tState m_GameSlotState = SelectGameSlot;
  bool m_AutoSaveWarningCompleted = false;
  bool m_ConfirmOverwriteCompleted = false;
  const char* m_DialogIDs[3] = {nullptr, nullptr, nullptr};
#if ORBIAN_RELEASE_BUILD
  bool m_bShowingCorruptSaveDialog = false;
  bool m_bShowingOverwriteDialog = false;
  bool m_bStartDeletingProfile = false;
#endif
};
