// The jigsaw's screen "Main/Jigsaw": binds the jigsaw to its menu screen.  It
// registers the screen's events and named functions, owns the screen's data
// source, enters and leaves the jigsaw, runs the jigsaw's frame, enters a
// finished time into the high scores and keeps the navigation bar and the
// puzzle HUD current.
//
//   tJigsawFrontend::InitialiseFunctions();   // "//menulib/main/jigsaw/start", "…/togglehint", "…/togglebasketarea"
//   tJigsawFrontend::InitialisePreLoad();     // the data source "//menulib/main/jigsaw/jigsawds"
//   tJigsawFrontend::InitialisePostLoad();    // the screen's events, "…/ResetFunc", the lid's packages
//   tJigsawFrontend::RegisterSaveChunks();    // cuts every jigsaw, registers "JigsawData"
//
// The screen's parameter is tScreenSeriesSelect::MakeParam (series, type,
// level): type 1 is the square-piece puzzle.  Leaving waits until a
// background load of the pieces has finished.
#pragma once

#include <cstdint>

#include "MenuLib/MLFunc.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFFourCC.h"
#include "Util/ValueTypes.h"

class JigsawLogic;
class tMLBaseControl;
class tMLControl3;
class tMLDS;
class tMLScreen;
class tQFWorldNode_Base;

class tJigsawFrontend {
 public:
  static constexpr const char* SCREEN_PATH = "//menulib/main/jigsaw";
  static constexpr const char* DS_PATH = "//menulib/main/jigsaw/jigsawds";
  static constexpr const char* START_FUNC_PATH = "//menulib/main/jigsaw/start";
  static constexpr const char* HINT_FUNC_PATH = "//menulib/main/jigsaw/togglehint";
  static constexpr const char* BASKET_FUNC_PATH = "//menulib/main/jigsaw/togglebasketarea";
  static constexpr const char* RESET_FUNC_PATH = "//menulib/main/jigsaw/ResetFunc";
  static constexpr const char* JIGSAW_CONTROL_PATH = "//menulib/main/jigsaw/jigsawcontrol";
  static constexpr const char* SCORE_CONTROL_PATH = "//menulib/main/puzzle_hud/bestcontainer";
  static constexpr uint32_t ID_VIEWING_FP = QFAsset_FourCC("ViFP");
  static constexpr uint32_t ID_ALLOW_FP = QFAsset_FourCC("AlFP");
  static constexpr uint32_t ID_START = QFAsset_FourCC("Star");
  static constexpr uint32_t ID_SHORTCUT_BAR = QFAsset_FourCC("ShoB");
  static constexpr uint32_t ID_PIECES_FOUND = QFAsset_FourCC("JPF0");
  static constexpr uint32_t ID_START_BUTTON = QFAsset_FourCC("JSBT");
  static constexpr uint32_t ID_PIECES_FOUND_AREA = QFAsset_FourCC("AlFA");
  static constexpr uint32_t ID_SHOW_HINT = QFAsset_FourCC("JPSH");
  // The presence of user 0 on the screen.
  static constexpr int32_t PRESENCE_JIGSAW = 6;
  static constexpr int32_t PRESENCE_SQUARES = 7;
  // The longest frame the jigsaw advances by.
  static constexpr uint32_t MAX_FRAME_MS = 30;
  static constexpr int32_t START_FADE_MS = 1000;

  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();
  // The functions its screen files name, registered before they load.
  static void InitialiseFunctions();
  // Cuts every jigsaw and registers their save chunk.
  static void RegisterSaveChunks();
  // Fills the puzzle HUD for the current puzzle.
  static void SetJigsawInfo();
  // The HUD's running time.
  static void SetJigsawCurrentTime(uint32_t Milliseconds);
  // Recomputes the navigation variables and writes those that changed (all
  // of them with bInit); the screen is updated when any changed.
  static void UpdateNaviBar(bool bInit);
  // Every cursor drawn, inactive ones hidden, and each user's input
  // remembered as it is now.
  static void InitJigsaw();

  // The named functions (they act only for the main action).
  static void StartFn(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);
  static void ToggleHintFn(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);
  static void ToggleBasketAreaFn(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User,
                                 void* pData);
  // The pause menu's restart: the current jigsaw starts again.
  static void ResetFunc(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);

  // The screen's events.
  static void* JigsawEnter(tMLScreen* pScreen, int32_t Param, void*, void*, void*);
  static void* JigsawPostEnterUpdate(tMLScreen* pScreen, int32_t Param, void*, void*, void*);
  static void* JigsawGainFocus(tMLScreen* pScreen, int32_t Param, void*, void*, void*);
  static void* JigsawLoseFocus(tMLScreen* pScreen, int32_t Param, void*, void*, void*);
  static void* JigsawUpdate(tMLScreen* pScreen, int32_t Param, void*, void*, void*);
  static void* JigsawLeave(tMLScreen* pScreen, int32_t Param, void*, void*, void*);
  static void* JigsawRender(tMLScreen* pScreen, int32_t Param, void*, void*, void*);

#if ORBIAN_RELEASE_BUILD
  // The scatter zone in board units from the puzzle HUD's controls; a zone
  // that is empty or covered by its inner rectangle is not used.
  static void GetScatterZone();
  static bool IsScatterZoneValid() { return m_bScatterZoneValid; }
  // Whether the zone held can be scattered into (reported once when not).
  static bool CheckScatterZone();
  static pvector m_vOuterTopLeft;
  static pvector m_vOuterBottomRight;
  static pvector m_vInnerTopLeft;
  static pvector m_vInnerBottomRight;
  static bool m_bScatterZoneValid;
#endif

  static tMLControl3* m_pJigsawControl;
  static tQFWorldNode_Base* m_pWorldNode;
  static tMLBaseControl* m_pScoreControl;
  // The screen's data source "//menulib/main/jigsaw/jigsawds".
  static tMLDS* m_pDS;
  static tMLSelectFunc* m_pResetFunc;
  static pvector m_ScorePosition;
  static int32_t m_RestoreMainUserCursorType;
  static float m_FarPlane;
  static bool m_bSaveRequired;
  static bool m_bEnteredWithJigInProgress;
  static bool m_bPlayAllJigsaws;
  static bool m_FlagLeaving;
  static bool m_bRequestedCover;
  // True while the jigsaw waits for the player to start.
  static bool m_bLoadingResources;
  static bool m_bWaitingForScreenGrab;
  static bool m_bJigsawInited;
  // One button serves both the basket and the hint.
  static bool m_bCombineButtons;

  // The state a jigsaw is shown in when the screen is entered: a finished
  // jigsaw still gliding or zooming is shown assembled at the centre,
  // waiting to be played again; a hint is taken back.
  static void RestoreEntryState(JigsawLogic* pJig);
  // The milliseconds since the previous frame (0 at the first), at most
  // MAX_FRAME_MS.
  static uint32_t FrameElapse();
  // A finished time not entered yet goes into the high scores; one that
  // ranks is saved at once.
  static void UpdateHighScore();

  // Ours: the clock of the previous frame, and whether it was read yet.
  static uint32_t m_PrevFrameTime;
  static bool m_bPrevFrameTimeSet;
#if ORBIAN_RELEASE_BUILD
  // Ours: the movie is prepared from the first frame after the entry.
  static bool m_bVideoPending;
  static int32_t m_PendingImageID;
  static const char* m_pPendingStopPoints;
#endif

 private:
  struct tNaviBar {
    int32_t m_AllowFP;
    int32_t m_ShowHint;
    int32_t m_Start;
    int32_t m_ShowShortcutBar;
    int32_t m_PiecesFoundArea;
    // Empty: the text is left as it is.
    const char* m_pPiecesFoundKey;
    int32_t m_PiecesFoundCount;
    const char* m_pStartButtonKey;
  };
  static tNaviBar ComputeNaviBar();
  static bool SetIntIfChanged(uint32_t ID, int32_t Value, bool bInit);
  static bool SetTextIfChanged(uint32_t ID, const char* pText, bool bInit);
  // Whether any user holds a piece.
  static bool AnyPieceHeld();
  static bool EnterLevels(int32_t Series, int32_t Level, bool bSquare);
};
