// The puzzle select screen "//menulib/main/puzzle_select": up to seven puzzle
// boxes of one series and one puzzle type (jigsaw, square pieces or sliding
// tiles), each lid carrying the puzzle's picture, its name, the best time
// with its player, the missing pieces of a jigsaw and a padlock while the
// puzzle is locked.  Once every box shows, a jigsaw series starts the jigsaw
// renderer's loads in the background; Back waits for them and unloads them
// before leaving.  The class also prepares one puzzle's picture for the
// globe's location panel and hands the chosen picture to the sliding puzzle.
//
//   // opened with the series hub's parameter: series << 16 | type << 8 | index
//   tMenuLib::GoTo(tScreenPuzzleSelect::SCREEN_PATH, tScreenSeriesSelect::MakeParam(0, 2, 0), false);
//   // the slider screen, once the player chose a box
//   tQFBitmap* pBitmap = nullptr;
//   int32_t ImageID = -1;
//   tScreenPuzzleSelect::GetImageForSelectedPuzzle(&pBitmap, &ImageID);
//   // the globe: one puzzle's picture for the location panel
//   if (tScreenPuzzleSelect::PreparePuzzle(Series, Puzzle, tDBPackage::Jigsaw)) ...
//   if (tScreenPuzzleSelect::IsSelectedPuzzleReady()) tScreenPuzzleSelect::GetSelectedPuzzleImagePath(szPath);
//
// A static screen class: every field is static.  Pre-load runs on the loading
// thread, everything else on the main thread.
#pragma once

#include <cstdint>

#include "DB/DBPackage.h"
#include "FE/FEMediaItem.h"
#include "MenuLib/MLFunc.h"
#include "QF2D/QF2DTypes.h"
#include "QFAsset/QFAsset.h"

class tMLBaseControl;
class tMLDS;
class tMLScreen;
class tQFBitmap;

// One box slot.
struct tPuzzleInfo {
  static constexpr int32_t TEXT_SIZE = 256;
  // The slot number: selects the data-source variables of the box.
  int32_t m_PuzzleArrayIndex;
  // The puzzle's index among the series' puzzles of the type.
  int32_t m_PuzzleDbIndex;
  // The content database's id of the puzzle's first picture.
  int32_t m_DBImageID;
  // The picture's item in the screen's media set; null while the slot is empty.
  tFEMediaItem* m_pMediaItem;
  // The box has been shown this visit.
  bool m_bAdded;
  // The best-time text of the box.
  char m_Name[TEXT_SIZE];
  char m_PuzzleName[TEXT_SIZE];
  char m_Missing[TEXT_SIZE];
  // The texture text of the lid: series code or "!1!", a comma, the asset path.
  char m_ImagePath[TEXT_SIZE];
  // The lid's texture rectangle.
  tQF2DBox UVTransform2;
};

class tScreenPuzzleSelect {
 public:
  static constexpr int32_t NUM_SLOTS = 7;
  static constexpr int32_t NUM_SERIES_CODES = 7;
  static constexpr const char* SCREEN_PATH = "//menulib/main/puzzle_select";
  static constexpr const char* DS_PATH = "//menulib/main/puzzle_select/ds";
  static constexpr const char* SELECT_FN_PATH = "//menulib/main/puzzle_select/PuzzleSelect";
  static constexpr const char* JIGSAW_SCREEN_PATH = "//MenuLib/Main/jigsaw";
  static constexpr const char* SLIDER_SCREEN_PATH = "//MenuLib/Main/slider";
  static constexpr const char* DEFAULT_LID_GROUP = "//menu/items/";
  static constexpr const char* DEFAULT_LID_NAME = "jigsaw_image_!2!";
  static constexpr const char* BOX_MODEL = "\\\\menu\\items\\box";
  static constexpr const char* SLIDER_BOX_MODEL = "\\\\menu\\items\\puzzle_box";
  static constexpr const char* LOCKED_SOUND = "UI_GAMES_QUIZ_ANSWER_INCORRECT#";

  // Variable ids; the box variables exist once per slot, the id's last
  // character being the slot's digit.
  static constexpr uint32_t ID_PUZZLE_NAME = QFAsset_FourCC("PNa0");
  static constexpr uint32_t ID_VISIBLE = QFAsset_FourCC("PVi0");
  static constexpr uint32_t ID_CONTAINER = QFAsset_FourCC("PCo0");
  static constexpr uint32_t ID_LOCKED = QFAsset_FourCC("PVL0");
  static constexpr uint32_t ID_MISSING = QFAsset_FourCC("PMa0");
  static constexpr uint32_t ID_BEST_TIME = QFAsset_FourCC("PBa0");
  static constexpr uint32_t ID_BOX_MODEL = QFAsset_FourCC("BMa0");
  static constexpr uint32_t ID_BOX_UV = QFAsset_FourCC("BUV0");
  static constexpr uint32_t ID_BOX_TEXTURE = QFAsset_FourCC("BTa0");
  static constexpr uint32_t ID_TYPE_TITLE = QFAsset_FourCC("PST0");
  static constexpr uint32_t SlotID(uint32_t ID, int32_t Slot) { return ID + static_cast<uint32_t>(Slot); }

  // Its registration before the screen files load (on the loading thread):
  // the data source and its variables, once.
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded: the screen's events.
  static void InitialisePostLoad();
  // The functions its screen files name, registered before they load.
  static void InitialisePreScreenFunctions();

  // Prepares one puzzle's picture (nPuzzleType a tDBPackage::tDBPuzzleType)
  // and makes it the choice; false when the series, the puzzle or its
  // pictures are missing, or the puzzle index lies outside the seven slots.
  static bool PreparePuzzle(int32_t nSeriesIdx, int32_t nPuzzleIdx, int32_t nPuzzleType);
  // The chosen puzzle's picture is loaded.
  static bool IsSelectedPuzzleReady();
  // Copies the chosen picture's asset path into szPath (at least 256
  // characters); false with no choice or a picture not loaded.
  static bool GetSelectedPuzzleImagePath(char* szPath);
  // The chosen slide puzzle's picture and image id; the outputs stay null and
  // -1 with no choice or a choice that is not a slide puzzle (reported).
  static void GetImageForSelectedPuzzle(tQFBitmap** ppBitmap, int32_t* pImageID);
  // Drops every slot's picture and the choice.
  static void ReleasePuzzle();
  // The loaded picture of the shown series' puzzle of that index among its
  // type's puzzles (the jigsaw's lid shows it); null while it loads, or when
  // no slot holds that puzzle.
  static tQFBitmap* GetLoadedPuzzleBitmap(int32_t Level);
  // A slot holds that puzzle and its picture is still loading (the pictures
  // are updated first).
  static bool IsPuzzleBitmapLoading(int32_t Level);
  // Unlocks every puzzle of every series (the development unlock).
  static bool UnlockPuzzles();

  // The screen's own steps.
  static void SetPuzzleBoxImage(int32_t CtrlIndex, int32_t Series, tQFBitmap* pBitmap);
  static void ShowPuzzleControl(int32_t CtrlIndex, tQFBitmap* pBitmap);
  static void SetBoxModels(const char* szModel, const char* szTexture, const tQF2DBox& rBox, int32_t Index);
  static void SelectPuzzles();
  static void SetPuzzleStrings();

  static void* ScreenEnter(tMLScreen* pScreen, int32_t Param, void* p2, void* p3, void* pData);
  static void* ScreenUpdate(tMLScreen* pScreen, int32_t Param, void* p2, void* p3, void* pData);
  static void* ScreenExit(tMLScreen* pScreen, int32_t Param, void* p2, void* p3, void* pData);
  static void PuzzleSelectFn(tMLBaseControl* pCtrl, tMLBaseControl* pCtrl2, tAction Action, int32_t Param,
                             void* pData);

  static tMLScreen* m_pScreen;
  static tMLDS* m_pDS;
  static int32_t m_Series;
  static tDBPackage::tDBPuzzleType m_PuzzleType;
  static int32_t m_NumPuzzleInfo;
  static bool m_FlagLeaving;
  static bool m_bRequestedFileLoad;
  // Leaving: the renderer's unload has been started (it is started once).
  static bool m_bUnloadBegun;
  static int32_t m_SelectedIndex;
  static tPuzzleInfo m_PuzzleInfo[NUM_SLOTS];
  // The pictures of the slots, for every puzzle type.
  static tFEMediaItemSet m_SliderImages;
  static char m_ScreenTitle[tPuzzleInfo::TEXT_SIZE];
};
