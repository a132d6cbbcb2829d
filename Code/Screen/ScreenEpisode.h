// The episode screen.  Declared so far: what the main cursor, the start-up,
// the globe's transitions and the results screen call.
//
//   tMenuLib::GoTo("//menulib/main/episode", tScreenEpisode::EpisodeToParam(pEpisode), false);
//   const tDBEpisode* pEpisode = tScreenEpisode::ParamToEpisode(Param);   // null for none
//
// A screen parameter is a 32-bit number, never an address: an episode is
// passed as its index in the content database + 1.
#pragma once

#include <cstdint>

#include "FE/FEGallery.h"
#include "MenuLib/MLFunc.h"
#include "QFAsset/QFAsset.h"

class tDBEpisode;
class tMLBaseControl;
class tMLDS;
class tMLScreen;
class tMLVideo;
class tSoundEntity;

class tScreenEpisode {
 public:
#if ORBIAN_RELEASE_BUILD
  static constexpr const char* FALLBACK_VIDEO_PATH = "video/1/4353";
#else
  static constexpr const char* FALLBACK_VIDEO_PATH = "video/1/Tarne_Sting_no_audio";
#endif
  static constexpr int32_t VIDEO_PATH_SIZE = 128;

  // The gallery the episode screen owns (never null).
  static tFEGallery* GetGalleryInstance();
  // The episode screen's debug information, drawn each frame.
  static void RenderDebugInfo();
  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();
  // The functions that depend on no other screen, registered before the screen files load.
  static void InitialiseNonDependantFunctions();
  // The episode screen (null while it does not exist).
  static tMLScreen* GetScreen();
  // The movie of the episode's first picture with a video whose file name
  // can be formed, or the fallback sting (FALLBACK_VIDEO_PATH) when none
  // has one.  A picture record of 0 x 0 (no movie on the disc) is reported
  // and gives the sting.  The answer lives until the next call.
  static const char* GetVideoPathForEpisode(const tDBEpisode* pEpisode);
  // The episode as a screen parameter: its index in the content database
  // + 1, 0 for none.
  static int32_t EpisodeToParam(const tDBEpisode* pEpisode);
  // The episode of a screen parameter; null for any value that names none.
  static const tDBEpisode* ParamToEpisode(int32_t Param);
  // The medal picture of a quest score (clamped to 0 to 10).
  static const char* GetMedal(int32_t Score);
  // Shows or hides the screen's button bar (the gallery hides it while a
  // picture is flown to).
  static void SetWiiBarVisiblity(bool bVisible);
  // The control that holds the episode screen's selection (null when none).
  static tMLBaseControl* GetSelectedMLControl();
  // Called before the screen opens from the globe: the video the window
  // showed goes on playing on the screen's video control.
  static void HandOverVideoFromGlobeScreen(const tDBEpisode* pEpisode);
  // The camera returns at once to the default view, with the quiz button in
  // sight.
  static void MoveCameraToDefault();
#if ORBIAN_RELEASE_BUILD
  // A picture of the strip is shown full screen on the next idle update.
  static void ViewAnImage();
  static bool IsStateIdle() { return m_ViewState == VSTATE_IDLE; }
  // The page can show one of its strip's pictures now: idle, its strip
  // neither flying to nor showing a picture, not holding back its pictures,
  // and with at least one picture in place.
  static bool CanViewAnImage();
#endif

  enum tViewState : int32_t {
    VSTATE_IDLE = 0,
    VSTATE_INITIAL_VIDEO = 1,
    VSTATE_VIDEO_MOVE_TO = 2,
    VSTATE_VIDEO_FULL_SCREEN = 3,
    VSTATE_VIDEO_MOVE_FROM = 4,
    VSTATE_NOTE_MOVE_TO = 5,
    VSTATE_NOTE_FULL_SCREEN = 6,
    VSTATE_NOTE_MOVE_FROM = 7,
  };

  static constexpr const char* SCREEN_PATH = "//menulib/main/episode";
  static constexpr const char* DS_PATH = "//Menulib/Main/Episode/EpisodeDS";
  static constexpr const char* SELECT_VIDEO_PATH = "//MenuLib/Main/episode/SelectVideo";
  static constexpr const char* QUIZ_CLICKED_PATH = "//menulib/main/episode/QuizClicked";
  static constexpr const char* IMAGE_SELECT_PATH = "//menulib/main/episode/ImageSelect";
  static constexpr const char* NOTE_SELECT_PATH = "//menulib/main/episode/NoteSelect";
  static constexpr const char* NOTEPAD_SELECT_PATH = "//menulib/main/episode/NotepadSelect";
  static constexpr const char* NOTE_ANIMS_PATH = "//quiz/fact_file/fact_file_anims";
  static constexpr uint32_t DS_FLAGS = 0x80000000u;
  static constexpr float FULL_SCREEN_FOV = 0.644272f;
  static constexpr uint32_t NARRATION_TOUR_WAIT_MS = 5000;
  static constexpr float HEIGHT_LIMIT = 1500.0f;
  static constexpr float HEIGHT_LIMIT_BELOW_Y = 300.0f;

  static constexpr uint32_t ID_SNAM = QFAsset_FourCC("SNam");
  static constexpr uint32_t ID_ENAM = QFAsset_FourCC("ENam");
  static constexpr uint32_t ID_DESC = QFAsset_FourCC("Desc");
  static constexpr uint32_t ID_VPAT = QFAsset_FourCC("VPat");
  static constexpr uint32_t ID_ECOL = QFAsset_FourCC("ECol");
  static constexpr uint32_t ID_VPLA = QFAsset_FourCC("VPla");
  static constexpr uint32_t ID_VANI = QFAsset_FourCC("VAni");
  static constexpr uint32_t ID_PTEX = QFAsset_FourCC("PTex");
  static constexpr uint32_t ID_PVIS = QFAsset_FourCC("PVis");
  static constexpr uint32_t ID_PCHK = QFAsset_FourCC("PChk");
  static constexpr uint32_t ID_SWII = QFAsset_FourCC("SWii");
  static constexpr uint32_t ID_DWII = QFAsset_FourCC("DWii");
  static constexpr uint32_t ID_ESCO = QFAsset_FourCC("ESco");
  static constexpr uint32_t ID_EDIF = QFAsset_FourCC("EDif");
  static constexpr uint32_t ID_EMED = QFAsset_FourCC("EMed");

  static tMLDS* GetDataSource() { return m_pEpisodeDS; }
  static tViewState GetViewState() { return m_ViewState; }
  static const tDBEpisode* GetCurrentEpisode() { return m_CurrentEpisode; }
  static bool IsWaitingForQuiz() { return m_bWaitingForQuiz; }
  static bool IsGoingBack() { return m_bGoBack; }

  // Menu events of the screen.
  static void* EpisodeEnter(tMLScreen* pScreen, int32_t Param1, void* p2, void* p3, void* pData);
  static void* EpisodePostEnter(tMLScreen* pScreen, int32_t Param1, void* p2, void* p3, void* pData);
  static void* EpisodeUpdate(tMLScreen* pScreen, int32_t Param1, void* p2, void* p3, void* pData);
  static void* EpisodeExit(tMLScreen* pScreen, int32_t Param1, void* p2, void* p3, void* pData);
  static void* EpisodeGainFocus(tMLScreen* pScreen, int32_t Param1, void* p2, void* p3, void* pData);
  static void* EpisodeLoseFocus(tMLScreen* pScreen, int32_t Param1, void* p2, void* p3, void* pData);
  static void* EpisodePreRender(tMLScreen* pScreen, int32_t Param1, void* p2, void* p3, void* pData);

  // Select functions of the screen's controls.
  static void SelectVideo(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);
  static void QuizClicked(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);
  static void ImageControlFn(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);
  static void NoteControlFn(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);
  static void NotepadControlFn(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User,
                               void* pData);

  // Where the camera looks at the video full screen: the video's centre as
  // drawn, and the position straight in front of it.  False without the
  // video control.
  static bool GetFullScreenVideoCamera(pvector* pvPos, pvector* pvTarget);

 private:
  static void ViewVideoFullScreen();
  static void ReturnFromViewingVideoFullScreen();
  static void ReturnFromViewingNote();
  static void NoteHandler(tMLBaseControl* pCtrl, tAction Action, bool bNotepad);
  static void InitTransitionFromFullScreen();
  static void TerminatePlayingNarration();
  // Asks the page for a refresh (tMLScreen::tUpdate flags) at its next frame.
  // The page is a screen, not a drop-down menu: the menus' refresh would have
  // no menu to land on.
  // The page's movie streams only while the video is shown full screen or on
  // its way there or back; at rest on the page its path is empty (no stream).
  // Background loading waits while it streams: nothing reads the disc while
  // a movie plays.
  static void UpdateVideoStream();
  static bool s_bVideoStreamed;
  static void ReplayNarration();
  static void AddGalleryItems(const tDBEpisode* pEpisode, bool bDropItems);
  static void RemoveGalleryItems();
  static void PauseImageLoading(bool bPause);
  static void SetEpisodeTexts(const tDBEpisode* pEpisode);
  static void SetScoreTexts(const tDBEpisode* pEpisode);
  static void SetDSInt(uint32_t ID, int32_t Value);
  static void RefreshScreen(int32_t Update);
  static void UpdateInitialVideo(tMLScreen* pScreen);
  static bool UpdateViewState(uint32_t Released);
  static bool UpdateNarrationTour();
  static void UpdateGoBack();
#if ORBIAN_RELEASE_BUILD
  static void DoViewImage();
#endif

  static tMLScreen* m_pScreen;
  static tMLDS* m_pEpisodeDS;
  static tFEGallery m_Gallery;
  static const tDBEpisode* m_CurrentEpisode;
  static tViewState m_ViewState;
  static tViewState m_PrevViewState;
  static uint32_t m_VideoTimeViewedMS;
  static tMLBaseControl* m_pSelectedMLControl;
  static tMLBaseControl* m_pVideoMLControl;
  static tSoundEntity* m_pPlayingNarrationSE;
  static bool m_bVideoZoomInReleased;
  static bool m_bHaveMovedSelectionToQuiz;
  static bool m_bVideoPromptTime;
  static bool m_bGoBack;
  static bool m_bGoBackPrevAllowNextPrevButtons;
  static bool m_sFocus;
  static bool m_bWaitingForQuiz;
  static bool m_bHasAdded1Image;
  static bool m_RestoreWiiBarVisibility;
  static bool m_bViewAnImage;
  static char m_EpisodeScore[8];
  static char m_EpisodeDifficulty[128];
};
