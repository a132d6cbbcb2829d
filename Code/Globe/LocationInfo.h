// The globe's location window: the small window over the pin nearest the
// globe's front that tells what lies there (kind of place, name, series in
// its colour, the player's progress, a clue's text) with its picture or
// video.  The globe feeds the window screen "//MenuLib/Main/episode_locator"
// through the data source tGlobeDS; the record below is the manager's
// m_LocationInfo, and the window's operations are the manager's
// (LocationInfo.cpp).
//
//   tGlobeMgr::Instance()->InitialisePreLoad();       // once: the data source
//   pGlobe->Initialise(..., true, false, true);        // bAddLocInfo opens the window screen
//   pGlobe->UpdateGlobe(false, true);                  // the window follows the pin at the front
//
// Outside input: names, texts and paths from content records and the saved
// profile are copied bounded (cut on a whole character), never overrun.
#pragma once

#include <cstdint>

#include "MenuLib/MLDS.h"
#include "QFMaths/QFMatrix.h"
#include "Util/ValueTypes.h"

class tMLScreen;
class tMLStyle;

// The window's data source "//Menulib/Main/episode_locator/globeds": the
// variables its screen shows.
class tGlobeDS : public tMLDS {
 public:
  static constexpr const char* PATH = "//Menulib/Main/episode_locator/globeds";
  static constexpr uint32_t ID_OBJECT_TYPE = QFAsset_FourCC("OTyp");
  static constexpr uint32_t ID_EPISODE_NAME = QFAsset_FourCC("ENam");
  static constexpr uint32_t ID_EPISODE_COMPLETE = QFAsset_FourCC("ECom");
  static constexpr uint32_t ID_SERIES_NAME = QFAsset_FourCC("SNam");
  static constexpr uint32_t ID_PUZZLE_LEVEL = QFAsset_FourCC("PLvl");
  static constexpr uint32_t ID_MISSING_PIECES = QFAsset_FourCC("MPie");
  static constexpr uint32_t ID_PUZZLE_TIME = QFAsset_FourCC("PTim");
  static constexpr uint32_t ID_PUZZLE_PROFILE_NAME = QFAsset_FourCC("PPNm");
  static constexpr uint32_t ID_HOME_PROGRESS = QFAsset_FourCC("HPro");
  static constexpr uint32_t ID_HOME_PROFILE_NAME = QFAsset_FourCC("HPNm");
  static constexpr uint32_t ID_EPISODE_IMAGE = QFAsset_FourCC("EImg");
  static constexpr uint32_t ID_SCREEN_GRAB_IMAGE = QFAsset_FourCC("SCIm");
  static constexpr uint32_t ID_SERIES_COLOUR = QFAsset_FourCC("SCol");
  static constexpr uint32_t ID_IMAGE_ALPHA = QFAsset_FourCC("IAlp");
  static constexpr uint32_t ID_GRAB_ALPHA = QFAsset_FourCC("GAlp");
  static constexpr uint32_t ID_IMAGE_RECT = QFAsset_FourCC("Rect");
  static constexpr uint32_t ID_IMAGE_AR = QFAsset_FourCC("Aspe");
  static constexpr uint32_t ID_CURR_POS_MATRIX = QFAsset_FourCC("CMat");
  static constexpr uint32_t ID_CHECKED = QFAsset_FourCC("Chec");
  static constexpr uint32_t ID_ICON_IMAGE = QFAsset_FourCC("IImg");
  static constexpr uint32_t ID_IS_CRYPTIC = QFAsset_FourCC("ICry");
  static constexpr uint32_t ID_IS_EPISODE = QFAsset_FourCC("IEpi");
  static constexpr uint32_t ID_IS_PUZZLE = QFAsset_FourCC("IPuz");
  static constexpr uint32_t ID_DISP_MISSING_PIECES = QFAsset_FourCC("DMPi");
  static constexpr uint32_t ID_IS_HOME = QFAsset_FourCC("IHom");
  static constexpr uint32_t ID_CRYPTIC_TEXT = QFAsset_FourCC("CTxt");
  static constexpr uint32_t ID_CRYPTIC_POS_MATRIX = QFAsset_FourCC("CrMt");
  static constexpr uint32_t ID_CRYPTIC_SOLVED = QFAsset_FourCC("CrSo");

  // Registered at once under its path; the variables made from one list.
  explicit tGlobeDS(const char* pName);
};

class tLocationInfo {
 public:
  static constexpr int32_t TEXT_SIZE = 64;
  static constexpr const char* SCREEN_PATH = "//MenuLib/Main/episode_locator";
  static constexpr const char* GLOBE_SCREEN_PATH = "//MenuLib/Main/globe";
  static constexpr const char* SERIES_STYLE = "//menulib/main/episode_locator/series";
  static constexpr const char* CHECK_CONTROL = "//menulib/main/episode_locator/control7";

  tLocationInfo() { QFMatrix_CreateIS(&m_mLocMatrix, 0.0f, 0.0f, 0.0f); }

  // Once at start-up: the window's data source, made when it does not exist.
  void InitialisePreLoad();
  // Opens the window screen when it is not open: over the globe screen on
  // the quiz globe, else over the current screen.
  void LoadLocationInfoScreen(bool bQuizGlobe);

  // The window waits for the puzzle-select screen's picture.
  bool m_bWaitingForPuzzlePath = false;
  // The image alpha was set from outside: kept over the next change of pin.
  bool m_bImgAlphaExplicitlySet = false;
  // The image region was set from outside: kept once.
  bool m_bImgVideoRegionExplicitlySet = false;
  // A screen grab is shown over the image and fades out.
  bool m_bDisplayScreenGrab = false;
  // The texts behind the string variables: heading, name, episode or home
  // progress, puzzle time, puzzle level.
  char m_szObjectName[TEXT_SIZE] = "";
  char m_szEpisodeName[TEXT_SIZE] = "";
  char m_szProgressStr[TEXT_SIZE] = "";
  char m_szProgressStr2[TEXT_SIZE] = "";
  char m_szProgressStr3[TEXT_SIZE] = "";
  // The window's size: 0 (closed) up to the full window scale.
  float m_fScale = 0.0f;
  // A hidden pin close enough to be shown, -1 none.
  int32_t m_nCurrentDiscoveredLoc = -1;
  // The image's and the screen grab's opacity, 0-255.
  int32_t m_nEpisodeImgAlpha = 0;
  int32_t m_nScreenGrabAlpha = 0;
  // The fades' and the size changes' clocks (ms).
  uint32_t m_nLastImgFade = 0;
  uint32_t m_nLastScaleUpdate = 0;
  // The window's anchor matrix.
  msmatrix m_mLocMatrix;
  // The smoothed drag speed (radians a drag step).
  pvector2d m_vLastDragSpeed;
  // The data source (lives for the run).
  tGlobeDS* m_pGlobeDS = nullptr;
  // The window screen (one reference held), null when it is not open.
  tMLScreen* m_pLocationInfo = nullptr;
  // The series name's style, whose font colour follows the series, or null.
  tMLStyle* m_pFontStyle = nullptr;
};
