// The globe menu "//menulib/main/globemenu": the quest's home screen.  It
// opens the shared globe screen "//MenuLib/Main/globe" beneath it, binds the
// interactive globe to that screen's "globecontrol" and places the main
// cursor's camera above it; a menu bar chooses the series whose pins show
// (the filter) and a geographical overlay; a panel pages through the shown
// series' cryptic clues (development build).  Every frame it updates the
// globe, narrates a tour of the first pins to a new player, hands select and
// back to a running camera transition, and sends the globe home on "back".
//
//   tScreenGlobeMenu::InitialisePreLoad();             // data sources (loading thread, menu lock)
//   tScreenGlobeMenu::InitialisePreScreenFunctions();  // the functions the screen file names
//   tScreenGlobeMenu::InitialisePostLoad();            // the screen's handlers
//   tMenuLib::GoTo("//MenuLib/Main/globemenu", Series, false);   // a negative series keeps the filter
//
// Select parameters from the screen file are checked before use: clue
// paging sums in 64 bits and clamps, a series filter of 32 or more shows no
// series, an overlay outside the globe's range shows none.  A missing globe
// screen or globe control is reported; the globe is then neither bound nor
// entered, and leaving releases only what was bound.  Main thread only,
// except the pre-load and pre-screen stages.
#pragma once

#include <cstdint>

#include "MenuLib/MLDS.h"
#include "MenuLib/MLFunc.h"
#include "QFAsset/QFFourCC.h"
#include "Util/ValueTypes.h"

class pvector;
class pvector2d;
class tQFWorldNode_Base;
class tDBCrypticClue;
class tDBEpisode;
class tMLBaseControl;
class tMLScreen;

class tScreenGlobeMenu {
 public:
  static constexpr const char* SCREEN_PATH = "//menulib/main/globemenu";
  static constexpr const char* GLOBE_SCREEN_PATH = "//MenuLib/Main/globe";
  static constexpr const char* GLOBE_CONTROL_PATH = "//menulib/main/globe/globecontrol";
  static constexpr const char* CRYPTIC_DS_PATH = "//Menulib/Main/globemenu/CrypticDS";
  static constexpr const char* MENU_DS_PATH = "//Menulib/Main/globemenu/MenuDS";
  static constexpr const char* OVERLAY_FUNC_PATH = "//menulib/main/globemenu/OverlayFunc";
  static constexpr const char* OVERLAY_MENU_FUNC_PATH = "//menulib/main/globemenu/OverlayMenuFunc";
  static constexpr const char* SCROLL_CLUES_FUNC_PATH = "//menulib/main/globemenu/ScrollCluesFunc";
  static constexpr const char* FILTER_FUNC_PATH = "//menulib/main/globemenu/FilterFunc";
  static constexpr const char* PREV_FUNC_PATH = "//menulib/main/globemenu/PrevFunc";
  // The main cursor's field of view over the globe (radians).
  static constexpr float GLOBE_FOV = 0.644272f;
  // The cursor's height over the quiz globe and over the quest globe.
  static constexpr float QUIZ_GLOBE_HEIGHT = 298.0f;
  static constexpr float GLOBE_HEIGHT = 427.0f;
  // Where the globe screen opens in the stack, and the menu background.
  static constexpr int32_t GLOBE_SCREEN_POSITION = 15;
  static constexpr int32_t GLOBE_BACKGROUND = 6;
  // The narrated tour waits this long after the player's last highlight change.
  static constexpr uint32_t TOUR_IDLE_MS = 5000;
  static constexpr int32_t TITLE_SIZE = 128;

  static constexpr uint32_t ID_CRCL = QFAsset_FourCC("CRcl");
  static constexpr uint32_t ID_CCCO = QFAsset_FourCC("CCCo");
  static constexpr uint32_t ID_CCFO = QFAsset_FourCC("CCFo");
  static constexpr uint32_t ID_NCCL = QFAsset_FourCC("NCCl");
  static constexpr uint32_t ID_CCCL = QFAsset_FourCC("CCCl");
  static constexpr uint32_t ID_CCTI = QFAsset_FourCC("CCTi");
  static constexpr uint32_t ID_MBAR = QFAsset_FourCC("MBar");
  static constexpr uint32_t ID_FCHE = QFAsset_FourCC("FChe");
  static constexpr uint32_t ID_OCHE = QFAsset_FourCC("OChe");
  static constexpr uint32_t ID_OTEX = QFAsset_FourCC("OTex");
  static constexpr uint32_t ID_MOPE = QFAsset_FourCC("MOpe");
  static constexpr uint32_t ID_LPOS = QFAsset_FourCC("LPos");
  // 1 where the build has the clue panel: the screen shows it, or the
  // release build's back button in its place.
  static constexpr uint32_t ID_CLUE = QFAsset_FourCC("CPSh");

  // Where the main cursor enters a globe screen.
  struct tCursorScreenEnterParams {
    pvector m_vPlanePos;  // x and y: the globe control's locator position
    pvector m_vCamDir;    // the cursor's default camera direction
    float m_fCamHeight = 0.0f;
  };

  // The cryptic clues of the shown series whose episodes are unlocked.
  class tCrypticDS : public tMLDS {
   public:
    tCrypticDS(const char* pName, bool bRegister);
    ~tCrypticDS() override;
    int32_t GetNumIndices(int32_t) override { return m_nCrypticClues; }
    void SetIndex(int32_t Index, tMLTableR* pRowCtrl) override;
    // Rebuilds the list for the filter; opens on the first clue not yet
    // completed.
    void UpdateNumClues();
    int32_t GetCount() const { return m_nCrypticClues; }

   private:
    friend class tScreenGlobeMenuTestAccess;
    int32_t m_nCrypticClues = 0;
    tDBCrypticClue** m_pFilteredClues = nullptr;
    int32_t m_nCapacity = 0;
  };

  static void InitialisePreLoad();
  static void InitialisePostLoad();
  static void InitialisePreScreenFunctions();

  static bool IsGlobeMenuOpen() { return m_bGlobeMenuOpen; }
  static tMLScreen* GetScreen() { return m_pScreen; }
  // The globe centres on the episode at the next entry.
  static void SetGlobeLocation(const tDBEpisode* pEpisode) { m_pNextEpisode = pEpisode; }
  // A puzzle screen returns to the globe: the next opening flies back.
  static void SetWaitingForGlobeTransition() { m_bWaitingForGlobeTransition = true; }
  static bool IsWaitingForGlobeTransition() { return m_bWaitingForGlobeTransition; }
  // Forgets the overlay laid over the globe (the title screen's visit).
  static void ResetGlobeOverlay();
  // Keeps the overlay for the next entry and hides overlays and menu bar.
  static void HideOverlays();
  // 0: the cursor's camera holds still; otherwise it moves and tilts.
  static void SetScreenControls(int32_t Mode);
  static void GetCursorScreenEnterParams(tCursorScreenEnterParams* pParams, tQFWorldNode_Base* pNode, bool bQuizGlobe);
  // The landed form (each output may be null).
  static void GetCursorScreenEnterParams(tQFWorldNode_Base* pNode, bool bQuizGlobe, pvector2d* pvPlanePos,
                                         pvector* pvCamDir, float* pfCamHeight);
  // The camera and window of a transition into the globe screen's window;
  // writes nothing without the globe control.
  static void SetDefaultTransitionCameraParams(pvector* pvCamDir, pvector* pvPos, float* pfWidth, float* pfHeight,
                                               float* pfWindowCamDist, float* pfCursorCameraHeight, bool bQuizGlobe);
  // The globe control's animation and world nodes; false (reported at
  // level 6, naming the globe screen) without the control.
  static bool FindGlobeControlNodes(tQFWorldNode_Base** ppAnimNode, tQFWorldNode_Base** ppWorldNode);
  // Shows or hides the menu bar (a change refreshes the screen).
  static void DisplayMenuBar(bool bDisplay);
  // The pin filter: a negative series shows every series, 0-31 that one,
  // 32 or more none.
  static void SetFilter(int32_t nSeries);
  static uint32_t GetSeriesFilter() { return m_nSeriesFilter; }

  // Named functions.
  static void OverlaySelected(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);
  static void OverlayMenu(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);
  static void ScrollCrypticClues(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User,
                                 void* pData);
  static void SeriesFilterUpdate(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User,
                                 void* pData);
  static void PrevFunc(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);
  // The other build's control's function: it does nothing.
  static void IgnoreSelect(tMLBaseControl*, tMLBaseControl*, tAction, int32_t, void*) {}

  // Handlers.
  static void* GlobeMenuEnter(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* GlobeMenuTransition(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* GlobeMenuUpdate(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* GlobeMenuExit(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* GlobeMenuLoseFocus(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* GlobeMenuGainFocus(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);

  static tCrypticDS* GetCrypticDS() { return m_pCrypticDS; }
  static tMLDS* GetMenuDS() { return m_pGlobeMenuDS; }
  static const char* GetCrypticClueTitle() { return m_CrypticClueTitle; }

 private:
  friend class tScreenGlobeMenuTestAccess;
  // The clue title from the current and count, and the panel on the clue.
  static void ShowClue(int32_t Current);
  static void SetMenusOpen(bool bOpen);
  static void UpdateNarratedTour();
  static void ReadReleasedButtons();

  static tMLScreen* m_pScreen;
  static tMLScreen* m_pGlobeScreen;
  static tCrypticDS* m_pCrypticDS;
  static tMLDS* m_pGlobeMenuDS;
  static uint32_t m_nSeriesFilter;
  static int32_t m_nMode;
  static const tDBEpisode* m_pNextEpisode;
  static bool m_sFocus;
  static bool m_bPaused;
  static bool m_bGlobeMenuOpen;
  static bool m_bWaitingForGlobeTransition;
  static bool m_bDisplayingOverlays;
  static int32_t m_nPrevOverlay;
  static char m_CrypticClueTitle[TITLE_SIZE];
  // The globe was bound to the globe control by the last entry.
  static bool s_bGlobeBound;
};
