// The yes/no dialog: the screen through which the game asks every question
// with up to three answers (save errors, profile creation and deletion).
//
//   tScreenYesNoDialog::Reset(pTitle, pText);
//   tScreenYesNoDialog::SetButtonOneText(pYes);
//   tScreenYesNoDialog::SetButtonTwoText(pNo);
//   tMenuLib::GoTo(pDialog, tScreenYesNoDialog::CallbackToParam(pOnButton), false);
//
// A press on a button calls the callback with the button, its parent, the
// action and the menu user; the callback tells the buttons apart by their
// select parameters (1, 2, 3) and opens the next screen itself.
#pragma once

#include <cstdint>

#include "MenuLib/MLDS.h"
#include "MenuLib/MLFunc.h"
#include "MenuLib/MenuLib.h"

class tMLScreen;

class tScreenYesNoDialog {
 public:
  static constexpr const char* SCREEN_PATH = "//MenuLib/Main/profile_confirmation";
  static constexpr const char* DS_PATH = "//Menulib/Main/yesnodialog/YesNoDialogDS";
  static constexpr const char* CLICK_PATH = "//func/yesnoclickbtn";
  // Buffer sizes, terminator included.
  static constexpr int32_t BUTTON_SIZE = 64;
  static constexpr int32_t TITLE_SIZE = 128;
  static constexpr int32_t TEXT_SIZE = 256;
  // Callbacks that a dialog's open parameter can name (numbers 1 to this).
  static constexpr int32_t MAX_CALLBACKS = 8;

  static constexpr uint32_t ID_BUTTON1 = QFAsset_FourCC("Btn1");
  static constexpr uint32_t ID_BUTTON2 = QFAsset_FourCC("Btn2");
  static constexpr uint32_t ID_BUTTON3 = QFAsset_FourCC("Btn3");
  static constexpr uint32_t ID_TITLE = QFAsset_FourCC("Titl");
  static constexpr uint32_t ID_TEXT = QFAsset_FourCC("Gtxt");
  static constexpr uint32_t ID_BUTTON1_TOGGLE = QFAsset_FourCC("Bt1t");
  static constexpr uint32_t ID_BUTTON2_TOGGLE = QFAsset_FourCC("Bt2t");
  static constexpr uint32_t ID_BUTTON3_TOGGLE = QFAsset_FourCC("Bt3t");
  static constexpr uint32_t ID_TEXT_TOGGLE = QFAsset_FourCC("Gtgl");

  // The dialog's data source; it makes the buttons' select function.
  class tScreenYesNoDialogDS : public tMLDS {
   public:
    tScreenYesNoDialogDS(const char* pName, bool bRegister);
    ~tScreenYesNoDialogDS() override;
    tMLSelectFunc* m_pClickFunc;
  };

  // Empties every text, then takes the title and the message (either may be
  // null), each cut to its buffer at a character boundary.
  static void Reset(const char* pTitle, const char* pText);
  static void SetButtonOneText(const char* pText);
  static void SetButtonTwoText(const char* pText);
  static void SetButtonThreeText(const char* pText);
  // The number that stands for the buttons' callback in tMenuLib::GoTo's
  // 32-bit parameter (an asset's address does not fit it): 1 to
  // MAX_CALLBACKS, the same number for the same asset; 0 for null or when
  // every number is taken.  The table holds one reference of each asset.
  static int32_t CallbackToParam(tMLSelectFunc* pFn);
  // The callback a parameter names; null for any value that names no filled
  // entry, so that a parameter is never used as an address.
  static tMLSelectFunc* ParamToCallback(int32_t Param);
  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();

  // The screen's handlers.
  static void* DialogYesNoEnter(tMLScreen* pScreen, int32_t Param, void* p2, void* p3, void* pData);
  static void* DialogYesNoUpdatePostReadInput(tMLScreen* pScreen, int32_t Param, void* p2, void* p3, void* pData);
  static void* DialogYesNoLeave(tMLScreen* pScreen, int32_t Param, void* p2, void* p3, void* pData);
  // The buttons' select function.
  static void YesNoClickBtn(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);

  // Asks the dialog screen (when it exists) for a one-frame text refresh.
  static void Refresh();

  static tScreenYesNoDialogDS* m_pDS;
  static tMLScreen* m_pScreen;
  static tMLSelectFunc* m_pBtnCallback;
  static tMLSelectFunc* m_pCallbacks[MAX_CALLBACKS];
  static char m_Button[3][BUTTON_SIZE];
  static char m_Title[TITLE_SIZE];
  static char m_Text[TEXT_SIZE];
};
