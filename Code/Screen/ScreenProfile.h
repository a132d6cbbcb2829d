// The profile select screen "//MenuLib/Main/profile": three profile slots of
// the saved game.  An existing profile is loaded or deleted through the
// dialog "//MenuLib/Main/profile_confirmation"; an empty slot is named on the
// profile-name keyboard, confirmed and created, and the main menu follows.
//
//   tScreenProfile::InitialisePreLoad();     // the data source and functions, before the files
//   tScreenProfile::InitialisePostLoad();    // the screen's handlers, after them
//   tScreenProfile::SetSelectedProfile(1);   // the title screen, on every visit
//
// The slot rows choose through "//func/SelectProfile" with "SelectedProfileNo"
// ('SPNo') as the row; a value outside 0-2 from a description does nothing.
// Main thread only, except the pre-load (loading thread, menu lock held).
#pragma once

#include <cstdint>

#include "MenuLib/MLDS.h"
#include "MenuLib/MLFunc.h"
#include "QFAsset/QFFourCC.h"

class tMLScreen;
class tProfile;

class tScreenProfile {
 public:
  static constexpr const char* SCREEN_PATH = "//MenuLib/Main/profile";
  static constexpr const char* DS_PATH = "//Menulib/Main/profile/ProfileSelectDS";
  static constexpr const char* DLG_CALLBACK_PATH = "//func/ProfileSelectDlgCallBack";
  static constexpr const char* CREATE_CALLBACK_PATH = "//menulib/main/ScreenProfile/CreateProfileCallBackFunc";
  static constexpr int32_t SLOTS = 3;
  static constexpr int32_t TEXT_SIZE = 64;

  static constexpr uint32_t ID_NAME = QFAsset_FourCC("Name");
  static constexpr uint32_t ID_PROG = QFAsset_FourCC("Prog");
  static constexpr uint32_t ID_PTME = QFAsset_FourCC("PTme");
  static constexpr uint32_t ID_SPFL = QFAsset_FourCC("Spfl");
  static constexpr uint32_t ID_PTGL = QFAsset_FourCC("Ptgl");
  static constexpr uint32_t ID_DTGL = QFAsset_FourCC("Dtgl");
  static constexpr uint32_t ID_SPNO = QFAsset_FourCC("SPNo");
  static constexpr uint32_t ID_DIFF = QFAsset_FourCC("Diff");

  class tScreenProfileSelectDS : public tMLDS {
   public:
    tScreenProfileSelectDS(const char* pName, bool bRegister);
    tMLSelectFunc* m_pProfileSelect;
    tMLSelectFunc* m_pOnYesClick;
    tMLSelectFunc* m_pOnNoClick;
    tMLSelectFunc* m_pOnDeleteClick;
    tMLSelectFunc* m_pOnDifficultySelect;
  };

  static void InitialisePreLoad();
  static void InitialisePostLoad();
  static void SetSelectedProfile(int32_t Profile) { m_SelectedProfileIndex = Profile; }
  static int32_t GetSelectedProfile() { return m_SelectedProfileIndex; }
  static bool UpdateSelectedProfileInfo(int32_t ProfileIndex);
  static void ResetScreen();

  // Select functions and dialog callbacks.
  static void SelectProfile(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);
  static void OnDifficultySelect(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User,
                                 void* pData);
  static void DlgCallBackFunc(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User,
                              void* pData);
  static void CreateProfileCallBackFunc(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User,
                                        void* pData);
#if ORBIAN_RELEASE_BUILD
  // Answers the game flow's corrupt-save, overwrite or insufficient-space
  // dialog when one shows (its flag cleared): true when one did.
  static bool AnswerGameFlowDialog(int32_t Button);
#endif

  // Handlers.
  static void* ProfileScreenEnter(tMLScreen* pScreen, int32_t Param1, void* p2, void* p3, void* pData);
  static void* ProfileScreenUpdate(tMLScreen* pScreen, int32_t Param1, void* p2, void* p3, void* pData);
  static void* ProfileScreenLeave(tMLScreen* pScreen, int32_t Param1, void* p2, void* p3, void* pData);

  static void ConfirmCreate();
  static void DeleteProfile();

  static tScreenProfileSelectDS* GetDataSource() { return m_pProfileScreenDS; }
  static tMLScreen* GetScreen() { return m_pScreen; }
  static bool IsNewProfileSelected() { return m_bNewProfileSelected; }
  static bool IsLoadExistingProfile() { return m_bLoadExistingProfile; }
  static bool IsDeleteProfile() { return m_bDeleteProfile; }

 private:
  static void Refresh();
  static void OpenDialog(const char* pTitle, const char* pMessage, const char* pOne, const char* pTwo,
                         const char* pThree, tMLSelectFunc* pCallback);
  static void UnlockAllForCheatProfile();

  static tScreenProfileSelectDS* m_pProfileScreenDS;
  static tMLScreen* m_pScreen;
  static int32_t m_SelectedProfileIndex;
  static int32_t m_sLastProfileIndex;
  static bool m_bNewProfileSelected;
  static bool m_bLoadExistingProfile;
  static bool m_bDeleteProfile;
  static char m_acProgress[TEXT_SIZE];
  static char m_acPlayTime[TEXT_SIZE];
  static char m_acSelected[TEXT_SIZE];
  static tMLSelectFunc* m_pDlgCallBackFunc;
  static tMLSelectFunc* m_pCreateProfileCallBackFunc;
};
