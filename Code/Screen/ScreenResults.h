// The results screen "//menulib/main/results", shown at the end of a quest
// episode: a title over a coloured bar, the result message, a header, the
// new and the previous value with their labels, the medal earned and a
// video.  The quiz engine's quest-results state fills it and opens it:
//
//   tScreenResults::SetTitleMessage(pEpisodeName, Colour);   // copied (63 characters)
//   tScreenResults::SetVideoPath(pPath);                      // kept by pointer
//   tScreenResults::Init();                                   // default result, default leave
//   tScreenResults::SetResultMessage(pResult);                // kept by pointer
//   tScreenResults::SetHeaderMessage("Quiz Completed");       // copied
//   tScreenResults::SetScore(Correct);                        // the medal of that score
//   tScreenResults::SetLeaveFn(OnLeave, nullptr);            // called as the screen closes
//   tScreenResults::SetRetryFn(OnRetry, nullptr);            // the retry button
//   tScreenResults::GoTo();
//
// No setter asks for a refresh: the screen shows its variables as it opens.
// Main thread only, except the start-up stages.
#pragma once

#include <cstdint>

#include "MenuLib/MLFunc.h"
#include "QFAsset/QFFourCC.h"

class tMLDS;
class tMLScreen;

class tScreenResults {
 public:
  static constexpr const char* SCREEN_PATH = "//menulib/main/results";
  static constexpr const char* DS_PATH = "//Menulib/Main/Results/ResultsDS";
  // The medal's picture: a hook control whose text is 'Meda' draws it.
  static constexpr const char* MEDAL_RENDER_PATH = "//menulib/ResultScreenMedal";
  // The package of the medal pictures and the group they load into.
  static constexpr const char* MEDAL_PACKAGE = "menu/medals";
  static constexpr const char* MEDAL_GROUP = "//menu/items";
  static constexpr int32_t TEXT_SIZE = 64;
  static constexpr const char* DEFAULT_RESULT = "Well Done! You got some questions right... I think!";

  static constexpr uint32_t ID_REST = QFAsset_FourCC("ReSt");
  static constexpr uint32_t ID_RTTL = QFAsset_FourCC("RTTL");
  static constexpr uint32_t ID_RHDR = QFAsset_FourCC("RHDR");
  static constexpr uint32_t ID_RNVL = QFAsset_FourCC("RNVL");
  static constexpr uint32_t ID_RNVS = QFAsset_FourCC("RNVS");
  static constexpr uint32_t ID_RPVL = QFAsset_FourCC("RPVL");
  static constexpr uint32_t ID_RPVS = QFAsset_FourCC("RPVS");
  static constexpr uint32_t ID_BCOL = QFAsset_FourCC("BCol");
  static constexpr uint32_t ID_VDEO = QFAsset_FourCC("VDEO");
  static constexpr uint32_t ID_MEDA = QFAsset_FourCC("Meda");

  // The close-screen function's data form, and the retry button's.
  typedef tMLScreenEventFunc::tFnWithData tLeaveFn;
  typedef tMLSelectFunc::tFnWithData tRetryFn;

  // --- Start-up stages ---
  static void InitialisePreLoad();
  static void InitialisePreScreenFunctions();
  static void InitialisePostLoad();

  // --- Setters ---
  static void SetTitleMessage(const char* pMessage, uint32_t Colour);
  static void SetHeaderMessage(const char* pMessage);
  static void SetNewValueLabelMessage(const char* pMessage);
  static void SetNewValueMessage(const char* pMessage);
  static void SetPrevValueLabelMessage(const char* pMessage);
  static void SetPrevValueMessage(const char* pMessage);
  // Kept by pointer: the text must outlive the screen.
  static void SetResultMessage(const char* pMessage);
  static void SetVideoPath(const char* pPath);
  // The medal of a score of 0 or more; none for a negative score.
  static void SetScore(int32_t Score);
  // Null: back to the screen's own close handler.
  static void SetLeaveFn(tLeaveFn Fn, void* pData);
  // Null: back to the retry button's own function (which does nothing).
  static void SetRetryFn(tRetryFn Fn, void* pData);
  // The default result message and the default leave.
  static void Init();
  static void GoTo();

  // --- Named functions and handlers ---
  static void ButtonClicked(tMLBaseControl* pCtrl, tMLBaseControl* pCtrl2, tAction Action, int32_t User, void* pData);
  static void RetryClicked(tMLBaseControl* pCtrl, tMLBaseControl* pCtrl2, tAction Action, int32_t User, void* pData);
  static void* OnLeave(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* OnGainFocus(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* OnLoseFocus(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);

  static tMLDS* GetDataSource() { return s_pDS; }

 private:
  // Copies a text into a buffer (cut on a whole character) and points the
  // variable at it.
  static void SetCopied(uint32_t ID, char* pBuffer, const char* pMessage);

  static tMLDS* s_pDS;
  static tMLScreen* s_pScreen;
  static tMLScreenEventFunc* m_pLeaveFn;
  static tMLSelectFunc* m_pRetryFn;
  static char s_Title[TEXT_SIZE];
  static char s_Header[TEXT_SIZE];
  static char s_NewValueLabel[TEXT_SIZE];
  static char s_NewValue[TEXT_SIZE];
  static char s_PrevValueLabel[TEXT_SIZE];
  static char s_PrevValue[TEXT_SIZE];
};
