// The awards list "//menulib/main/awards", opened from the main menu: one
// table row per award with its 3D model (the model by award type, the
// material by colour), its locked state, the title and description of the
// highlighted award, and a filter button (all, unlocked first, locked
// first).  Up and down scroll the list smoothly instead of moving the
// highlight.  Only the first 40 awards are listed.
#pragma once

#include <cstdint>

#include "Achievements/Achievement.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLFunc.h"
#include "QFAsset/QFAsset.h"

class tMLBaseControl;
class tMLScreen;

enum tAwardType : int32_t { AWARD_PUZZLE = 0, AWARD_QUEST = 1, AWARD_QUIZ = 2, AWARD_STAT = 3 };
enum tAwardColour : int32_t { AWARD_BRONZE = 0, AWARD_SILVER = 1, AWARD_GOLD = 2 };

// One award's model, picture and texts.
struct tAchievementModelData {
  int32_t id;
  tAwardType m_AwardType;
  tAwardColour m_AwardColour;
  const char* m_pBitmap;
  const char* pAchievementTitle;
  const char* pAchievementDescription;
  bool m_Secret;
};

// Indexed by tAchievement: ACH_COUNT records and a record of zeros.
extern const tAchievementModelData g_AchievementModels[ACH_COUNT + 1];

class tScreenAwards {
 public:
  static constexpr const char* SCREEN_PATH = "//menulib/main/awards";
  static constexpr const char* SCROLL_PATH = "//menulib/main/awards/scroll";
  static constexpr const char* DS_PATH = "//Menulib/Main/Awards/AwardsDS";
  static constexpr const char* SELECT_PATH = "//MenuLib/Main/Awards/SelectAward";
  static constexpr const char* FILTER_PATH = "//MenuLib/Main/Awards/FilterAwards";
  static constexpr int32_t MAX_AWARDS = 50;
  static constexpr int32_t REPLACE_SIZE = 128;
  static constexpr int32_t TEXT_SIZE = 256;
  static constexpr int32_t MAX_SPEED = 250;
  static constexpr float SCROLL_ACCELERATION = 0.01f;
  // The secret awards' title while locked.
  static constexpr const char* SECRET_TITLE =
#if ORBIAN_RELEASE_BUILD
      "Secret_achievement";
#else
      "stat_bronze_lost05_title";
#endif

  static constexpr uint32_t ID_TITLE = QFAsset_FourCC("ATTL");
  static constexpr uint32_t ID_TEXT = QFAsset_FourCC("ATXT");
  static constexpr uint32_t ID_POINTS = QFAsset_FourCC("APTS");
  static constexpr uint32_t ID_POINTS_VISIBLE = QFAsset_FourCC("APTV");
  static constexpr uint32_t ID_MODEL = QFAsset_FourCC("AMDL");
  static constexpr uint32_t ID_LOCKED = QFAsset_FourCC("ALKD");
  static constexpr uint32_t ID_REPLACE = QFAsset_FourCC("TRep");
  static constexpr uint32_t ID_ENABLE_FILTER = QFAsset_FourCC("EFIL");
  static constexpr uint32_t ID_DLC = QFAsset_FourCC("ADLC");
  static constexpr uint32_t ID_ANIM = QFAsset_FourCC("ANIM");

  enum tFilterType : int32_t { FILTER_NONE = 0, FILTER_UNLOCKED = 1, FILTER_LOCKED = 2, NUM_FILTERS = 3 };

  static const char* const ModelNames[4];
  static const char* const MaterialNames[3];

  // The list's data source: one row per listed award.
  class tScreenAwardsDS : public tMLDS {
   public:
    tScreenAwardsDS(const char* pName, bool bRegister);
    int32_t GetNumIndices(int32_t Count) override;
    void SetIndex(int32_t Row, tMLTableR* pRowCtrl) override;
    // The award of a list index (-1: none).
    int32_t TranslateIndexToAchievement(int32_t Index) const;
    // The title, description and state of one award.
    void SetSelected(int32_t Award);

    char m_Title[TEXT_SIZE];
    char m_Text[TEXT_SIZE];
  };

  // The awards the list holds.
  static int32_t GetTotalAwards() { return 40; }
  static bool IsUnlocked(int32_t Award);

  // Its registration before the screen files load: the data source (once)
  // and the select functions.
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded: the screen's handlers.
  static void InitialisePostLoad();

  // Orders the list by the filter (from the order it stands in).
  static void SetFilter(tFilterType Type);
  // Negative when award a comes before award b under the filter.
  static int32_t CompareAchievement(intptr_t a, intptr_t b);

  // The detail (title, text and state) of the highlighted row's award.
  // Filling a row shows that row's award through the same variables, so the
  // detail is put back after every frame's drawing.
  static void ShowSelectedRow();

  static void SelectAward(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);
  static void FilterAwards(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);

  static void* OpenScreen(tMLScreen* pScreen, int32_t Param, void* p2, void* p3, void* pData);
  static void* CloseScreen(tMLScreen* pScreen, int32_t Param, void* p2, void* p3, void* pData);
  static void* PostReadInput(tMLScreen* pScreen, int32_t Param, void* p2, void* p3, void* pData);
  static void* PostRender(tMLScreen* pScreen, int32_t Param, void* p2, void* p3, void* pData);

  static tMLScreen* m_pScreen;
  static tScreenAwardsDS* m_pAwardsDS;
  static tFilterType m_eFilter;
  static int32_t m_aiSubIndexToIndex[MAX_AWARDS];
  // The highlighted row (the list's top until a row takes the highlight).
  static int32_t m_nSelectedRow;
  static char m_ReplacetextureString[REPLACE_SIZE];
};
