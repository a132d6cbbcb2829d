// What every game screen shares: the five global event handlers that run
// for every screen, and the small lookups the screen classes make by path.
//
//   tScreenUtil::InitialiseGlobalEventHandlers();   // once, just before the first screen shows
//   tMLScreen* pScreen = tScreenUtil::FindScreen("//menulib/main/results");   // no reference held
//   if (tScreenUtil::IsOptionsScreen(tMLHistory::GetChangeScreenTo())) ...    // leaving for the pause menu
//   tScreenUtil::CreatePictureRenderFn("//menulib/main/quiz/RenderAnswerImage");  // at pre-screen
//
// A game screen class is static: at pre-load it makes its data sources and
// named functions under fixed paths, so the description files read
// afterwards can name them; at post-load it finds its screens (FindScreen)
// and binds its handlers with tMLScreen::CreateAndRegisterEvent.  A screen
// that is missing leaves the class's pointer null and every refresh of it is
// skipped.
//
// The global handlers:
//   GainFocus        the mascot's world node joins the first world screen
//                    (screen space 0.0) that gains focus, once;
//   LoseFocus        it leaves that screen (only that one) unless the pause
//                    menu is open;
//                    the main cursor always leaves and drops its pending move;
//   OpenScreen,
//   CloseScreen      the mascot's walker refreshes the open controls;
//   PostEnterUpdate  the history's current screen gets the main cursor and
//                    its camera bounds.
// Main thread only.
#pragma once

#include <cstdint>

class tLMFile;
class tMLBaseControl;
class tMLScreen;
struct tQF2DBox;

class tScreenUtil {
 public:
  // The paths of the global handlers' function assets.
  static constexpr const char* GAINFOCUS_PATH = "//fn/Glb_GainFocus";
  static constexpr const char* LOSEFOCUS_PATH = "//fn/Glb_LoseFocus";
  static constexpr const char* CLOSESCREEN_PATH = "//fn/Glb_CloseScreen";
  static constexpr const char* OPENSCREEN_PATH = "//fn/Glb_OpenScreen";
  static constexpr const char* POSTENTERUPDATE_PATH = "//fn/Glb_PostEnterUpdate";
  // The options screen, which is the pause menu while a game runs.
  static constexpr const char* OPTIONS_SCREEN_PATH = "//menulib/main/options";

  // Makes the five global handlers and installs them; once, when the first
  // screen is shown.
  static void InitialiseGlobalEventHandlers();

  static void* GainFocus(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* LoseFocus(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* OpenScreen(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* CloseScreen(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* PostEnterUpdate(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);

  // Whether the mascot's node is on a world screen now.
  static bool IsMascotNodeAdded() { return s_MascotNodeAdded; }

  // The screen at that path with the find's reference dropped at once (the
  // asset pool keeps it alive); null when there is none.
  static tMLScreen* FindScreen(const char* pPath);
  // Whether pScreen is the options screen; null (a removal without a change
  // of screen) is not.
  static bool IsOptionsScreen(const tMLScreen* pScreen);
  // A hook control's render function for a picture named by a variable:
  // the description binds the control's text to a variable that holds a
  // picture's path (DataType 'string') and names this function as its
  // "RenderFn".  It draws that loaded picture stretched over the control's
  // declared box, modulated by the control's fade colour; an empty path or a picture
  // that is not loaded (yet) draws nothing.  It answers false, so the path
  // itself is never drawn as text.
  static bool RenderTextPicture(tMLBaseControl* pCtrl, uint32_t ModulateColour);
  // What such a function draws: the picture entry Entry of pText names (as
  // PictureListEntry picks it; a text without ',' is its one entry) over
  // pCtrl's declared box, only its crop pCrop (left, top, right, bottom as
  // shares of the picture's width and height, as the content's display
  // rectangles give them); null, or a crop that is empty or reaches outside
  // the picture, draws the whole picture.  False, as a render function.
  static bool DrawPicture(tMLBaseControl* pCtrl, const char* pText, int32_t Entry, uint32_t ModulateColour,
                          const tQF2DBox* pCrop);
  // Entry n (from 1; below 1 the first) of the ','-joined paths of pList,
  // copied into pOut; false (pOut empty) when the list has no such entry or
  // it is empty or does not fit OutSize with its end.
  static bool PictureListEntry(const char* pList, int32_t Entry, char* pOut, int32_t OutSize);
  // The longest picture path the render function takes.
  static constexpr int32_t PICTURE_PATH_SIZE = 256;
  // Keeps the picture package pFile loaded into the group pGroup for the
  // run.  The packages a screen set loads are let go when the loading
  // manager needs room in its cache, and their pictures leave their groups
  // with them; a picture named only by a variable has nothing else keeping
  // it findable.  Asking again for a package held already changes nothing;
  // without a loading manager nothing is loaded.
  static void HoldPackage(const char* pFile, const char* pGroup);
  // Lets every held package go.  The game never does (its screens live for
  // the run); a test that releases its screen set calls it first.
  static void ReleaseHeldPackages();
  // The minimum width and height functions of such a control: the size its
  // description declares, so that the path, laid out as one unbreakable
  // word, does not widen the control and its parents.
  static int32_t PictureMinWidth(tMLBaseControl* pCtrl, int32_t Width);
  static int32_t PictureMinHeight(tMLBaseControl* pCtrl, int32_t Width);
  // The paths a description names for them ("MinWidthFn", "MinHeightFn").
  static constexpr const char* PICTURE_MIN_WIDTH_PATH = "//menulib/PictureMinWidth";
  static constexpr const char* PICTURE_MIN_HEIGHT_PATH = "//menulib/PictureMinHeight";
  // Makes (or finds) the render function asset at that path and gives it
  // pFn (RenderTextPicture unless said), and the two size functions; the
  // assets keep the lookups' references for the run.
  typedef bool (*tPictureRenderFn)(tMLBaseControl* pCtrl, uint32_t ModulateColour);
  static void CreatePictureRenderFn(const char* pPath, tPictureRenderFn pFn = &RenderTextPicture);

  // A text of the main table, or its key while no table is loaded.
  static const char* MainText(const char* pKey);
  // Plays the current tutorial's next segment (skippable) when a tutorial
  // is current.
  static void PlayNextTutorialSegment();
  // A handler's answer -1 (close handlers: the history keeps nothing).
  static void* CloseAnswer() { return reinterpret_cast<void*>(static_cast<intptr_t>(-1)); }

 private:
  static bool s_MascotNodeAdded;
};
