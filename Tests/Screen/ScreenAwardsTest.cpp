// The awards list: the filter button's state, the three orders, the rows'
// models and texts, the secret awards and the smooth scroll.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "MenuLib/MLAnim.h"
#include "QFInput/QFInput.h"
#include "Screen/HubScreenFixture.h"
#include "Screen/ScreenAwards.h"
#include "Support/MainTestHook.h"

namespace {

using tSA = tScreenAwards;

// Drives the awards screen's handlers directly, in the order a frame would call them, and reads
// the results from its data source and its row table. The table maps a list row to an award
// number: SetIndex takes a row, while SetSelected takes an award, and a filter press reorders the
// table under both. The screen's state is static, so the fixture registers, reads and opens it
// anew for each test and clears the unlocked awards, the texts and the screen pointer. The small
// description gives a list 1000 high in a window of 200, which leaves room to scroll.
const char* const kAwards =
    "<basectrl Id='croot' Style='s' Width='400' Height='300'>"
    "<basectrl Id='scroll' Style='s' Width='400' Height='200' VScroll='on' ScrollHeight='1000'/>"
    "</basectrl>";

class AwardsScreen : public HubScreenFixture {
 protected:
  void SetUp() override {
    HubScreenFixture::SetUp();
    tSA::InitialisePreLoad();
    m_pAwards = ReadScreen("awards", kAwards);
    tSA::InitialisePostLoad();
    LoadSeries(5);
    // The unlocked awards are cleared by hand, so that each test starts with all of them locked
    // whatever an earlier one unlocked.
    std::memset(tDBPackage::Get().GetProgression().GetProfileProgression().m_AchievementsCompleted, 0,
                sizeof(tDBPackage::Get().GetProgression().GetProfileProgression().m_AchievementsCompleted));
    // Titles sort by their texts: give some awards texts out of key order.
    tMainTestHook::SetMainText("quest_bronze_predator_title", "Predator");
    tMainTestHook::SetMainText("quest_bronze_topclass_title", "Top of the class");
    tMainTestHook::SetMainText("quest_bronze_amazing_title", "amazing");
    m_pDS = tSA::m_pAwardsDS;
    m_Asserts.Clear();
  }
  void TearDown() override {
    tSA::CloseScreen(m_pAwards, 0, nullptr, nullptr, nullptr);
    tMainTestHook::ClearMainTexts();
    // The base TearDown releases the screens, and this static pointer would be left pointing at a
    // freed one.
    tSA::m_pScreen = nullptr;
    HubScreenFixture::TearDown();
  }
  static void Unlock(std::initializer_list<int32_t> Awards) {
    for (int32_t Award : Awards) tDBPackage::Get().GetProgression().AchievementUnlock(0, Award);
  }
  void Open() { tSA::OpenScreen(m_pAwards, 0, nullptr, nullptr, nullptr); }
  // Copies the 40 rows of the list; the entries are award numbers.
  static std::vector<int32_t> Order() { return std::vector<int32_t>(tSA::m_aiSubIndexToIndex, tSA::m_aiSubIndexToIndex + 40); }
  // The order under FILTER_NONE, worked out from the table.
  static bool InTypeColourTitleOrder(const std::vector<int32_t>& Awards) {
    // Compares neighbours by type, and by colour only where the types are equal, so a higher
    // colour may be followed by a lower one when the type goes up. Titles are not compared, and an
    // empty or single-entry list passes.
    for (size_t i = 1; i < Awards.size(); ++i) {
      const tAchievementModelData& rA = g_AchievementModels[Awards[i - 1]];
      const tAchievementModelData& rB = g_AchievementModels[Awards[i]];
      if (rA.m_AwardType != rB.m_AwardType) {
        if (rA.m_AwardType > rB.m_AwardType) return false;
      } else if (rA.m_AwardColour > rB.m_AwardColour) {
        return false;
      }
    }
    return true;
  }
  void Filter() {
    // Each press makes a new button, which the fixture owns and deletes in TearDown. The presses
    // step from none to unlocked, to locked and back to none.
    tMLBaseControl* pButton = MakeButton("filter", 0);
    tSA::FilterAwards(pButton, nullptr, ACTION_MAINACTION, 0, nullptr);
  }

  tMLScreen* m_pAwards = nullptr;
  tMLDS* m_pDS = nullptr;
};

TEST_F(AwardsScreen, TheFilterIsOfUseOnlyWhenSomeButNotAllAwardsAreUnlocked) {
  struct tCase {
    int32_t m_Unlocked;
    int32_t m_Enabled;
  };
  for (const tCase& rCase : {tCase{0, 0}, tCase{1, 1}, tCase{39, 1}, tCase{40, 0}}) {
    // Unlocks add up, so each case has to start from none.
    std::memset(tDBPackage::Get().GetProgression().GetProfileProgression().m_AchievementsCompleted, 0,
                sizeof(tDBPackage::Get().GetProgression().GetProfileProgression().m_AchievementsCompleted));
    for (int32_t Award = 0; Award < rCase.m_Unlocked; ++Award) Unlock({Award});
    // If these two were counted, the case of 0 would look like 2 unlocked and enable the filter,
    // and the case of 40 would come to 42.
    Unlock({40, 45});  // never listed, never counted
    Open();
    EXPECT_EQ(Int(m_pDS, tSA::ID_ENABLE_FILTER), rCase.m_Enabled) << rCase.m_Unlocked;
  }
}

TEST_F(AwardsScreen, TheFiltersGroupUnlockedAndLockedAndThreePressesComeBackToTypeColourTitleOrder) {
  Unlock({0, 2, 38, 21});
  Open();
  const std::vector<int32_t> None = Order();
  EXPECT_EQ(tSA::m_eFilter, tSA::FILTER_NONE);
  EXPECT_TRUE(InTypeColourTitleOrder(None));
  // Bronze quest awards by their texts: "amazing", "Predator", "Top of the
  // class" before the keys shown as themselves.
  const auto Pos = [&None](int32_t Award) { return std::find(None.begin(), None.end(), Award) - None.begin(); };
  // "amazing" before "Predator" shows that case is ignored: by plain character codes the capital
  // P, 0x50, would come before the small a, 0x61.
  EXPECT_LT(Pos(5), Pos(2));
  EXPECT_LT(Pos(2), Pos(3));
  std::vector<int32_t> Numbered(40);
  for (int32_t i = 0; i < 40; ++i) Numbered[i] = i;
  EXPECT_NE(None, Numbered) << "not in award-number order";

  Filter();
  EXPECT_EQ(tSA::m_eFilter, tSA::FILTER_UNLOCKED);
  std::vector<int32_t> Unlocked = Order();
  const std::vector<int32_t> FirstFour(Unlocked.begin(), Unlocked.begin() + 4);
  // The filter splits the list but keeps the order inside each part. Both 2 and 38 are bronze
  // quest awards, so their titles decide: "Predator" comes before the key
  // "quest_bronze_fail10_title".
  EXPECT_EQ(FirstFour, (std::vector<int32_t>{21, 2, 38, 0})) << "unlocked first, in type, colour, title order";
  EXPECT_TRUE(InTypeColourTitleOrder(std::vector<int32_t>(Unlocked.begin() + 4, Unlocked.end())));

  Filter();
  EXPECT_EQ(tSA::m_eFilter, tSA::FILTER_LOCKED);
  std::vector<int32_t> Locked = Order();
  const std::vector<int32_t> LastFour(Locked.end() - 4, Locked.end());
  EXPECT_EQ(LastFour, (std::vector<int32_t>{21, 2, 38, 0})) << "locked first, unlocked last";
  EXPECT_TRUE(InTypeColourTitleOrder(std::vector<int32_t>(Locked.begin(), Locked.end() - 4)));

  Filter();
  EXPECT_EQ(tSA::m_eFilter, tSA::FILTER_NONE);
  EXPECT_EQ(Order(), None);
  for (int32_t Award : Order()) EXPECT_LT(Award, 40) << "awards 40 to 46 are never listed";
}

TEST_F(AwardsScreen, RowsGiveTheirModelMaterialAndStateAndSecretAwardsHideTheirTexts) {
  Unlock({2});
  Open();
  const std::vector<int32_t> Rows = Order();
  // The row of award 2 depends on the sorting, so it is looked up instead of assumed.
  const int32_t Row = static_cast<int32_t>(std::find(Rows.begin(), Rows.end(), 2) - Rows.begin());
  m_pDS->SetIndex(Row, nullptr);
  EXPECT_EQ(Str(m_pDS, tSA::ID_MODEL), "//items/awards/quest");
  EXPECT_EQ(Str(m_pDS, tSA::ID_REPLACE), "bronze,quest_predator");
  EXPECT_EQ(Int(m_pDS, tSA::ID_LOCKED), 1) << "1 is unlocked";
  EXPECT_EQ(m_pDS->GetInteger(static_cast<int32_t>(tSA::ID_ANIM), Row), 0);
  EXPECT_EQ(Str(m_pDS, tSA::ID_TITLE), "Predator");
  EXPECT_EQ(Str(m_pDS, tSA::ID_TEXT), "quest_bronze_predator_description");
  EXPECT_EQ(Str(m_pDS, tSA::ID_POINTS), "");
  const int32_t Gold = static_cast<int32_t>(std::find(Rows.begin(), Rows.end(), 35) - Rows.begin());
  m_pDS->SetIndex(Gold, nullptr);
  EXPECT_EQ(Str(m_pDS, tSA::ID_REPLACE), "gold,puzzles_genius");
  // The animation number follows the award's colour: 0 for the bronze award above, 2 for this gold
  // one.
  EXPECT_EQ(m_pDS->GetInteger(static_cast<int32_t>(tSA::ID_ANIM), Gold), 2);
  EXPECT_EQ(Int(m_pDS, tSA::ID_LOCKED), 0);

  tMainTestHook::SetMainText("stat_bronze_lost05_title", "Lost five");
  tMainTestHook::SetMainText("Secret_achievement", "A secret");
  // While locked, both secret awards have an empty description. A release build titles them with
  // the common secret text; other builds show the text of "stat_bronze_lost05_title" for both.
  for (int32_t Secret : {38, 39}) {
    tSA::m_pAwardsDS->SetSelected(Secret);
    EXPECT_EQ(Str(m_pDS, tSA::ID_TITLE), ORBIAN_RELEASE_BUILD ? "A secret" : "Lost five") << Secret;
    EXPECT_EQ(Str(m_pDS, tSA::ID_TEXT), "") << Secret;
  }
  // Once unlocked, award 38 shows its own title and description, here as bare keys because the
  // test gives them no text.
  Unlock({38});
  tSA::m_pAwardsDS->SetSelected(38);
  EXPECT_EQ(Str(m_pDS, tSA::ID_TITLE), "quest_bronze_fail10_title");
  EXPECT_EQ(Str(m_pDS, tSA::ID_TEXT), "quest_bronze_fail10_description");
}

// The table fills every row through the detail's own title and text
// variables; after the frame the detail is the highlighted row's again, and
// it follows that row through a filter change.
TEST_F(AwardsScreen, TheDetailFollowsTheHighlightedRowNotTheLastRowFilled) {
  Unlock({2, 35});
  Open();
  auto FillAllRowsAndDraw = [&] {
    // Going through all the rows leaves the detail on the last one, as drawing the table would;
    // PostRender then has to put the highlighted row back.
    for (int32_t Row = 0; Row < tSA::GetTotalAwards(); ++Row) m_pDS->SetIndex(Row, nullptr);
    tSA::PostRender(m_pAwards, 0, nullptr, nullptr, nullptr);
  };
  auto TitleOfRow = [&](int32_t Row) {
    tSA::m_pAwardsDS->SetSelected(tSA::m_aiSubIndexToIndex[Row]);
    return Str(m_pDS, tSA::ID_TITLE);
  };
  // TitleOfRow moves the selection itself, so these titles are taken before the steps under test.
  const std::string Top = TitleOfRow(0), Fifth = TitleOfRow(5);
  ASSERT_NE(Top, TitleOfRow(39)) << "the fixture tells the first and last rows apart";

  FillAllRowsAndDraw();
  EXPECT_EQ(Str(m_pDS, tSA::ID_TITLE), Top) << "before any highlight: the list's top";

  tSA::SelectAward(MakeButton("row5", 5), nullptr, ACTION_GAINEDFOCUS, 0, nullptr);
  FillAllRowsAndDraw();
  EXPECT_EQ(Str(m_pDS, tSA::ID_TITLE), Fifth);
  const int32_t Award = tSA::m_aiSubIndexToIndex[5];
  EXPECT_EQ(Int(m_pDS, tSA::ID_LOCKED), tSA::IsUnlocked(Award) ? 1 : 0);

  // A filter puts another award in the highlighted row.
  Filter();
  // The unlocked awards 2 and 35 have moved to the front, so row 5 holds another award. The
  // highlight keeps its row, not its award, and the detail has to change.
  FillAllRowsAndDraw();
  EXPECT_EQ(Str(m_pDS, tSA::ID_TITLE), TitleOfRow(5));
  EXPECT_NE(tSA::m_aiSubIndexToIndex[5], Award);

  // Opening again starts from the top.
  Open();
  FillAllRowsAndDraw();
  EXPECT_EQ(Str(m_pDS, tSA::ID_TITLE), TitleOfRow(0));
}

TEST_F(AwardsScreen, HeldDownScrollsTheListSmoothlyWithinItsBoundAndTheHighlightStays) {
  Open();
  tMLBaseControl* pScroll = tMLBaseControl::Find(tSA::SCROLL_PATH, false);
  ASSERT_NE(pScroll, nullptr);
  // The reference from Find is given back at once; the pointer stays good because the screen keeps
  // the control until TearDown.
  pScroll->DecRef();
  tMenuLib* pMenu = tMenuLib::Get();
  // The largest offset is the content's height less the visible height, which a style's borders
  // may reduce.
  const int32_t Bottom = pScroll->GetTotalHeight() -
                         (pScroll->GetStyle() ? pScroll->GetStyle()->GetInternalHeight(pScroll->GetCurrentHeight())
                                              : pScroll->GetCurrentHeight());
  for (int32_t Offset : {0, 100, 5000}) {
    pScroll->SetVScrollOffset(static_cast<int16_t>(Offset));
    pMenu->SetButtons(0, tQFInput::ACTION_DOWN);
    pMenu->SetReleasedButtons(0, tQFInput::ACTION_DOWN);
    tSA::PostReadInput(m_pAwards, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(pMenu->GetButtons(0), 0u) << "the table never sees the direction";
    EXPECT_EQ(pMenu->GetReleasedButtons(0), 0u);
    tMLAnim2DVec* pAnim = tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_SCROLL, pScroll, false);
    ASSERT_NE(pAnim, nullptr);
    // One press aims 250 further: from 0 to 250 and from 100 to 350, as far as Bottom allows,
    // while 5000 is brought back to Bottom. The outer max keeps the target at 0 when the content
    // is shorter than its window.
    const int32_t Expected = std::max(0, std::min(Offset + 250, Bottom));
    EXPECT_FLOAT_EQ(pAnim->m_TargetY, static_cast<float>(Expected)) << Offset;
    EXPECT_FLOAT_EQ(pAnim->m_Accelerate, 0.01f);
  }
  pScroll->SetVScrollOffset(100);
  pMenu->SetButtons(0, tQFInput::ACTION_UP);
  tSA::PostReadInput(m_pAwards, 0, nullptr, nullptr, nullptr);
  // A full step up from 100 would pass the top, so the target stops at 0.
  EXPECT_FLOAT_EQ(tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_SCROLL, pScroll, false)->m_TargetY, 0.0f);
  // A filter change takes the list back to its top one frame later.
  pScroll->SetVScrollOffset(300);
  Unlock({1});
  Filter();
  // The press itself leaves the offset alone; PostRender does the move to the top.
  EXPECT_EQ(pScroll->GetVScrollOffset(), 300);
  tSA::PostRender(m_pAwards, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(pScroll->GetVScrollOffset(), 0);
}

}  // namespace
