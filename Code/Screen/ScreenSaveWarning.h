// The autosave warning shown at start-up: it tells the player that the game
// saves by itself, and offers its continue button only while no save and no
// keyboard file load is running.
#pragma once

#include <cstdint>

#include "MenuLib/MLDS.h"

class tMLScreen;

class tScreenSaveWarning {
 public:
  static constexpr const char* SCREEN_PATH = "//MenuLib/Main/autosave_warning";
  static constexpr const char* DS_PATH = "//Menulib/Main/autosave_warning/SaveWarningDS";
  static constexpr uint32_t ID_FLAG = QFAsset_FourCC("Flag");
  static constexpr uint32_t ID_WARNING_TOGGLE = QFAsset_FourCC("Wtgl");
  static constexpr uint32_t ID_SHOW_TEXT = QFAsset_FourCC("STex");

  // The warning's data source: 'Flag' (the continue button is offered while
  // 1) and 'Wtgl' (the frame is hidden while 1), both 1 at first; the
  // release build adds 'STex' (the text shows while 1).
  class tSaveWarningDS : public tMLDS {
   public:
    tSaveWarningDS(const char* pName, bool bRegister);
    void SetIndex(int32_t Index, tMLTableR* pRowCtrl) override;
    int32_t GetNumIndices(int32_t Count) override;
    // Hides (true) or shows the warning's frame, then refreshes the current
    // screen.
    void HideWarningFrame(bool bHide);
    // Shows or hides the warning's text (the screen then serves as a
    // waiting message); the development build has no such switch.
    void ShowText(bool bShow);
  };
  // The data source (null while there is none).
  static tSaveWarningDS* GetDataStore();
  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();

  // The screen's handlers.
  static void* SaveWarningGainFocus(tMLScreen* pScreen, int32_t Param, void* p2, void* p3, void* pData);
  static void* SaveWarningUpdate(tMLScreen* pScreen, int32_t Param, void* p2, void* p3, void* pData);
  static void* SaveWarningLoseFocus(tMLScreen* pScreen, int32_t Param, void* p2, void* p3, void* pData);

  static tSaveWarningDS* m_pDS;
  static tMLScreen* m_pScreen;
};
