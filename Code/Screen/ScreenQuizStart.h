// The screens between the series hub and play: the round length
// "//menulib/main/quiz_length" (of a multi-team quiz or of a card game), the
// difficulty "//menulib/main/quiz_difficulty" (of a quiz or a quest) and the
// quiz start "//menulib/main/quiz_start".  The players' choices go to the
// quiz engine, the card game or the active profile; then team select or the
// globe menu follows.
//
//   tScreenQuizStart::SetScreenMode(tScreenSeriesSelect::QUIZ);   // the hub, before the length screen
//   tMenuLib::GoTo("//MenuLib/Main/quiz_difficulty", 1, false);    // a quest's difficulty (long 1)
//   if (tScreenQuizStart::IsWaitingForGlobeTransition()) ...        // the globe menu, as it opens
//
// Select parameters come from the description files: a difficulty, round
// length or game length outside 0-2 is reported and changes nothing.  Main
// thread only, except the start-up stages (loading thread, menu lock held).
#pragma once

#include <cstdint>

#include "MenuLib/MLFunc.h"
#include "QFAsset/QFFourCC.h"
#include "Screen/ScreenSeriesSelect.h"

class tMLDS;
class tMLScreen;

class tScreenQuizStart {
 public:
  static constexpr const char* START_SCREEN_PATH = "//menulib/main/quiz_start";
  static constexpr const char* LENGTH_SCREEN_PATH = "//menulib/main/quiz_length";
  static constexpr const char* DIFFICULTY_SCREEN_PATH = "//menulib/main/quiz_difficulty";
  static constexpr const char* DS_PATH = "//Menulib/Main/Quiz/QuizStartDS";

  static constexpr uint32_t ID_MTSR = QFAsset_FourCC("MTSr");
  static constexpr uint32_t ID_QTSR = QFAsset_FourCC("QTSr");
  static constexpr uint32_t ID_QUDE = QFAsset_FourCC("QuDe");
  static constexpr uint32_t ID_EPNA = QFAsset_FourCC("EpNa");
  static constexpr uint32_t ID_SENA = QFAsset_FourCC("SeNa");
  static constexpr uint32_t ID_LEN0 = QFAsset_FourCC("Len0");
  static constexpr uint32_t ID_LEN1 = QFAsset_FourCC("Len1");
  static constexpr uint32_t ID_LEN2 = QFAsset_FourCC("Len2");
  static constexpr uint32_t ID_DIFF = QFAsset_FourCC("Diff");

  // --- Start-up stages ---
  static void InitialisePreLoad();
  static void InitialisePreScreenFunctions();
  static void InitialisePostLoad();

  // The hub mode that led here (QUIZ or ZANTIC).
  static void SetScreenMode(tScreenSeriesSelect::tSeriesSelectMode Mode) { m_eMode = Mode; }
  static tScreenSeriesSelect::tSeriesSelectMode GetScreenMode() { return m_eMode; }
  // The globe menu's transition has started.
  static void StartedGlobeTransition() { m_bWaitingForGlobeTransition = false; }
  static bool IsWaitingForGlobeTransition() { return m_bWaitingForGlobeTransition; }

  // --- Select functions ---
  static void ButtonClicked(tMLBaseControl* pCtrl, tMLBaseControl* pCtrl2, tAction Action, int32_t User, void* pData);
  static void SetDifficulty(tMLBaseControl* pCtrl, tMLBaseControl* pCtrl2, tAction Action, int32_t User, void* pData);
  static void SetSeriesIndex(tMLBaseControl* pCtrl, tMLBaseControl* pCtrl2, tAction Action, int32_t User, void* pData);
  static void SetQuizMiniRoundLength(tMLBaseControl* pCtrl, tMLBaseControl* pCtrl2, tAction Action, int32_t User,
                                     void* pData);

  // --- Handlers ---
  static void* OnLeave(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* OnEnterLength(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* OnLeaveLength(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* OnEnterDifficulty(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* OnUpdateDifficulty(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* OnLeaveDifficulty(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);

  static tMLDS* GetDataSource() { return s_pDS; }

 private:
  // The title and the three length texts of the current mode.
  static void SetLengthDS();
  static void PlayNextTutorialSegment();

  static tScreenSeriesSelect::tSeriesSelectMode m_eMode;
  static int32_t m_SetDifficultyOfQuest;
  static bool m_bWaitingForGlobeTransition;
  static tMLDS* s_pDS;
  static tMLScreen* s_pStartScreen;
  static tMLScreen* s_pLengthScreen;
  static tMLScreen* s_pDifficultyScreen;
};
