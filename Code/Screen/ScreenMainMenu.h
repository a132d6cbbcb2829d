// The main menu "//MenuLib/Main/MainMenu", the hub reached once a profile is
// chosen.  On entry it keeps the title logo on screen, sets the background,
// the session and (on a fresh arrival) the profile's volumes and brightness;
// it feeds a per-series table, walks the highlight along with the main-menu
// tutorial narration and draws the band that joins the highlighted item to
// the side panel.
//
//   tScreenMainMenu::InitialisePreLoad();     // data source and render functions, before the files
//   tScreenMainMenu::InitialisePostLoad();    // the screen's handlers, after them
//   tScreenMainMenu::ShowDLC(true);           // the content code shows the content item
//
// The entry handler's first untyped argument is a series number plus one (0
// for none): the close handler answers the shown background series plus one,
// the history keeps it and hands it back when the player returns.  Main thread
// only, except the pre-load (loading thread, menu lock held).
#pragma once

#include <cstdint>

#include "MenuLib/MLDS.h"
#include "MenuLib/MLFunc.h"
#include "QF2D/QF2DTypes.h"
#include "QFAsset/QFFourCC.h"
#include "QFMaths/QFVector.h"

class tMLScreen;
class tFERenderImage;

class tScreenMainMenu {
 public:
  static constexpr const char* SCREEN_PATH = "//MenuLib/Main/MainMenu";
  static constexpr const char* DS_PATH = "//Menulib/Main/MainMenu/ProgressDS";
  static constexpr const char* LOGO_PATH = "//menulib/main/startmenu/title_logo";
  static constexpr const char* RENDER_RIGHT_PATH = "//MenuLib/MainMenu/RenderRight";
  static constexpr const char* RENDER_LEFT_PATH = "//MenuLib/MainMenu/RenderLeft";
  static constexpr const char* RENDER_FADE_PATH = "//menulib/main/mainmenu/renderfade";
  // The title logo's place in the menu library's screen list when the main
  // menu is not in it (beneath the menu otherwise).
  static constexpr int32_t LOGO_INDEX = 16;
  // The home background (no series chosen).
  static constexpr int32_t HOME_BACKGROUND = 5;
  // A tutorial segment after a manual highlight change waits this long.
  static constexpr uint32_t TUTORIAL_WAIT_MS = 5000;
  // The band runs this far right of the highlighted item; its fading ends
  // beside the side panel are this wide.
  static constexpr float BAND_LENGTH = 2000.0f;
  static constexpr float BAND_FADE = 150.0f;
  // The release build waits this long for the screen being changed to before
  // it inserts the title logo.
  static constexpr uint32_t LOGO_DELAY_MS = 1000;

  static constexpr uint32_t ID_SNAM = QFAsset_FourCC("SNam");
  static constexpr uint32_t ID_SPRO = QFAsset_FourCC("SPro");
  static constexpr uint32_t ID_SCOL = QFAsset_FourCC("SCol");
  static constexpr uint32_t ID_SDIS = QFAsset_FourCC("SDis");
  static constexpr uint32_t ID_OPRO = QFAsset_FourCC("OPro");
  static constexpr uint32_t ID_DWII = QFAsset_FourCC("DWii");
  static constexpr uint32_t ID_AWAR = QFAsset_FourCC("AWAR");
  static constexpr uint32_t ID_DLCV = QFAsset_FourCC("DLCV");

  // The per-series table of the menu.
  class tProgressDS : public tMLDS {
   public:
    tProgressDS(const char* pName, bool bRegister);
    // The content's series count; no unlocked series shows every row enabled.
    int32_t GetNumIndices(int32_t Count) override;
    // The row variables of series Index (nothing for no such series).
    void SetIndex(int32_t Index, tMLTableR* pRowCtrl) override;
    // The downloaded-content item's function: nothing to do.
    static void OnDLC(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);

    bool m_DisplayAllSeries;
    tMLSelectFunc* m_pOnDLC;
  };

  // The band's corners: the strip of the highlighted item, and the strips of
  // the side panel's part, each four points in plot order (a strip with no
  // height or no width is still four points).
  struct tBandStrips {
    tQF2DCoordCol m_Join[4];
    tQF2DCoordCol m_Above[4];
    tQF2DCoordCol m_Below[4];
  };

  static void InitialisePreLoad();
  static void InitialisePostLoad();
  // The release build's fade picture draw function, found or made before the
  // screen files load.
  static void InitialisePreScreenFunctions();

  static tMLScreen* GetScreen() { return m_pScreen; }
  static tProgressDS* GetDataSource() { return m_pProgressDS; }
  static void ShowDLC(bool bShow);

  // Handlers.
  static void* MainMenuEnter(tMLScreen* pScreen, int32_t Param1, void* p2, void* p3, void* pData);
  static void* MainMenuClose(tMLScreen* pScreen, int32_t Param1, void* p2, void* p3, void* pData);
  static void* MainMenuGainFocus(tMLScreen* pScreen, int32_t Param1, void* p2, void* p3, void* pData);
  static void* MainMenuLoseFocus(tMLScreen* pScreen, int32_t Param1, void* p2, void* p3, void* pData);
  static void* MainMenuUpdate(tMLScreen* pScreen, int32_t Param1, void* p2, void* p3, void* pData);
  static void* MainMenuMouseHighlight(tMLScreen* pScreen, int32_t Param1, void* p2, void* p3, void* pData);
  // The highlight changed (Param1 the reason, p2 the control or null, p3
  // the user): an item of the modes taking it becomes the checked one.
  static void* MainMenuHighlightChange(tMLScreen* pScreen, int32_t Param1, void* p2, void* p3, void* pData);

  // The band's two render functions (control, modulate colour).
  static bool RenderRightBar(tMLBaseControl* pCtrl, uint32_t Colour, void* pData);
  static bool RenderLeftBar(tMLBaseControl* pCtrl, uint32_t Colour, void* pData);

  // The item strip from (x0, y0), Width x Height, in one colour.
  static void RightBarStrip(float x0, float y0, float Width, float Height, uint32_t Colour, tQF2DCoordCol* pOut);
  // The side panel's strips: the join to the item band's left edge (Top,
  // Bottom), and above and below the panel's edges yT and yB either solid
  // towards xR - Width or fading out over BAND_FADE.
  static void LeftBarStrips(float xR, float Width, float yT, float yB, const qfvector& rTop, const qfvector& rBot,
                            uint32_t Colour, tBandStrips* pOut);

  // The band's state, read by the tests.
  static const qfvector& GetRightTop() { return m_RightTop; }
  static const qfvector& GetRightBot() { return m_RightBot; }
  static uint32_t GetRightColour() { return m_RightCol; }
  static const tMLBaseControl* GetRightControl() { return m_pRight; }
  static bool HasFocus() { return m_Focus; }
  static uint32_t GetLastPlayedTutorialTime() { return s_LastPlayedTutorialTime; }
  // The item names the tutorial points at, by its progress value.
  static const char* const* GetTutorialControls() { return s_pTutorialControls; }
  // Forgets the band's item and colour (a test's fresh start).
  static void ResetBand();

 private:
  static void Refresh();
  static void InsertTitleLogo();
  static void InsertLogoScreen(tMLScreen* pLogo);
  static void SetMenuHighlight(const char* pName);

  static tProgressDS* m_pProgressDS;
  static tMLScreen* m_pScreen;
  static bool m_Focus;
  static uint32_t s_LastPlayedTutorialTime;
  // Only ever compared with the control a render function is given.
  static const tMLBaseControl* m_pRight;
  static uint32_t m_RightCol;
  static qfvector m_RightTop;
  static qfvector m_RightBot;
  static uint32_t m_Modulate;
  static const char* const s_pTutorialControls[];
#if ORBIAN_RELEASE_BUILD
  static uint32_t m_TitleLogo;
  static tMLScreen* m_pTitleLogoScreen;
#endif
};
