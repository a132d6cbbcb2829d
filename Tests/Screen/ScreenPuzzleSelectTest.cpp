// The puzzle select screen over the real menu library: the boxes a series'
// puzzles fill and their order, their texts, lids and locks, the choice of a
// box, the jigsaw renderer's loads and unloads around Back (the renderer is
// the jigsaw fake, whose mutex a test thread holds), the return from a
// chosen puzzle and the operations other screens call.  Pictures are real
// bitmap packages loaded by the loading manager.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Audio/SoundManager.h"
#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "FE/FEMediaItem.h"
#include "Jigsaw/JigsawManager.h"
#include "Jigsaw/JigsawParticle.h"
#include "Jigsaw/JigsawRender.h"
#include "QFBitmap/QFBitmap.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFSnd/QFSnd.h"
#include "QFThread/QFMutex.h"
#include "SaveGame/ProfileShared.h"
#include "Screen/HubScreenFixture.h"
#include "Screen/KeyboardLoads.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenPuzzleSelect.h"
#include "Screen/ScreenSeriesSelect.h"
#include "Support/MainTestHook.h"
#include "Support/WaitFor.h"

namespace {

typedef tScreenPuzzleSelect tPS;

// The seven box controls carry SelectParam 0 to 6, one for each slot, although their Ids jump from
// control5 to control23 and control27, so the slot cannot be worked out from the Id. The control
// named stray carries 9, a parameter that belongs to no slot.
const char* const kBoxes =
    "<basectrl Id='croot' Style='s'>"
    "<basectrl Id='control' Style='s' Width='60' Height='60' SelectParam='0'/>"
    "<basectrl Id='control2' Style='s' Width='60' Height='60' SelectParam='1'/>"
    "<basectrl Id='control3' Style='s' Width='60' Height='60' SelectParam='2'/>"
    "<basectrl Id='control4' Style='s' Width='60' Height='60' SelectParam='3'/>"
    "<basectrl Id='control5' Style='s' Width='60' Height='60' SelectParam='4'/>"
    "<basectrl Id='control23' Style='s' Width='60' Height='60' SelectParam='5'/>"
    "<basectrl Id='control27' Style='s' Width='60' Height='60' SelectParam='6'/>"
    "<basectrl Id='stray' Style='s' Width='60' Height='60' SelectParam='9'/>"
    "</basectrl>";

// The sound interface, keeping the names of the effects claimed.
class PuzzleSelectSoundLog : public tQFSndNull {
 public:
  // Returns no handle, so no effect plays and the recorded name is the one trace of the request.
  // Repeated claims are kept as repeated entries, in the order they were made.
  tQFSnd_Handle* Claim(const char* pEffectID, float, uint32_t) override {
    m_Effects.push_back(pEffectID);
    return nullptr;
  }
  std::vector<std::string> m_Effects;
};

// The reports a development build gives; the release build gives none.
std::vector<std::string> Dev(std::vector<std::string> Reports) {
#if ORBIAN_RELEASE_BUILD
  // With the expected list emptied, the same EXPECT_EQ demands in a release build that no report
  // was made at all.
  Reports.clear();
#endif
  return Reports;
}

// One content puzzle: its type, level and first picture (0: none).
struct tPuzzleRow {
  // Written straight into the content's type field: 0 is a jigsaw, 1 a square puzzle and 2 a slide
  // puzzle.
  int32_t m_Type;
  int32_t m_Level;
  int32_t m_Picture;
};

// Runs the select screen's static functions against real menu, loading and content objects. The
// screen keeps its state in statics and globals that outlive a test, so SetUp puts them in a known
// state and TearDown undoes what a test may have left behind. A test normally calls LoadPuzzles,
// then Open, then advances the screen with Frame or ShowAll.
class PuzzleSelect : public HubScreenFixture {
 protected:
  void SetUp() override {
    // The log is a member of this fixture while the sound interface is a global pointer. The old
    // pointer is saved before the base set-up runs and put back after the base tear-down, so sound
    // requests in both reach a live object.
    m_pSavedSnd = tQFSnd::m_pQFSnd;
    tQFSnd::m_pQFSnd = &m_Sound;
    HubScreenFixture::SetUp();
    if (!tSoundManager::GetIfCreated()) tSoundManager::Create();
    KeyboardLoads_Start();
    // The two early initialisers run before the screen's markup is read, and InitialisePostLoad
    // runs once the screens exist.
    tPS::InitialisePreLoad();
    tPS::InitialisePreScreenFunctions();
    m_pSelect = ReadScreen("puzzle_select", kBoxes);
    // The jigsaw and slider screens are made so that a chosen box has somewhere to go; the tests
    // read the requested screen's name back.
    MakeScreen("jigsaw");
    MakeScreen("slider");
    m_pHub = MakeScreen("series selection");
    // The hub is made current first, because Open enters the select screen from it and Back needs
    // a screen to return to.
    tMLHistory::GoTo(m_pHub, 4, nullptr, true);
    tPS::InitialisePostLoad();
    tMainTestHook::SetMainText("select_jigsaw", "Jigsaws");
    tMainTestHook::SetMainText("select_square", "Squares");
    tMainTestHook::SetMainText("select_slider", "Sliders");
    tMainTestHook::SetMainText("best_time_label", "Best");
    tMainTestHook::SetMainText("jigsaw_missing_pieces", "%0 missing");
    // The lid a box shows without a picture of its own.
    tQFAssetPool::SetGroup(tQFAssetPool::CreateGroup("//menu/items", true));
    m_pDefaultLid = tWIIBitmap::CreateBitmap("jigsaw_image_!2!", 8, 8, GX_TF_RGB5A3, false, nullptr, nullptr);
    // The asset pool has one current group that new assets join. Set back to the root here, it
    // keeps the tests' later assets out of the menu items.
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    // The override is a global, so it is switched off explicitly; the lock checks expect locked
    // boxes.
    g_JigsawManager.m_AllJigsawsUnlocked = false;
    // Whatever set-up itself claimed or reported is dropped here, because the tests compare
    // complete lists.
    m_Sound.m_Effects.clear();
    m_Asserts.Clear();
  }
  void TearDown() override {
    // A test may end with the jigsaw renderer's load still requested, and the renderer is shared
    // with the tests that follow.
    tJigsawRender::Get()->BeginUnloadingResources();
    // The test that waits for the renderer switches the sparks off, so they are switched on again
    // for the others.
    g_jigsawparticle.SetEnabled(true);
    // WentBack reads this global. Left at CHANGESCREEN_PREV by a test that went back, it could
    // answer true before a later test has done anything.
    tMLHistory::m_sChangeScreenReason = tMLHistory::CHANGESCREEN_GOTO;
    tPS::ReleasePuzzle();
    // Outstanding loads are finished before the file cache is flushed, so the flush does not meet
    // loads that are still running.
    BackgroundLoads_Finish();
    g_pLoadingManager->FileCacheFlush();
    tPS::m_NumPuzzleInfo = 0;
    tPS::m_FlagLeaving = false;
    if (m_pDefaultLid) QFDelete(m_pDefaultLid);
    tMainTestHook::ClearMainTexts();
    HubScreenFixture::TearDown();
    tSoundManager::TestReset();
    tQFSnd::m_pQFSnd = m_pSavedSnd;
  }

  // Series 0 holds the puzzles; series 1 one jigsaw.  Each picture n is a
  // 48 × 32 file "images/1/<n>" with a 3:2 crop of rows 0.1 to 0.9.
  void LoadPuzzles(const std::vector<tPuzzleRow>& rRows) {
    std::string Source = "series { series_id 1 name_string_id \"Series 0\"\n";
    // Picture 399 is there from the start because the single jigsaw of the second series uses it
    // whatever rows are passed in.
    std::vector<int32_t> Pictures{399};
    for (size_t n = 0; n < rRows.size(); ++n) {
      // The content numbers its series from 1 while the tests address them by index from 0, so
      // series_id 1 is series 0. Each name carries its row number, which lets a test tell from a
      // box's text which row filled it.
      Source += "puzzle { series_id 1 name_string_id \"Puzzle " + std::to_string(n) + "\" type " +
                std::to_string(rRows[n].m_Type) + " jigsaw_level " + std::to_string(rRows[n].m_Level) +
                " progression_index " + std::to_string(n);
      // A row with picture 0 gets no picture_ids field at all, which makes a puzzle without any
      // images.
      if (rRows[n].m_Picture) {
        Source += " picture_ids [" + std::to_string(rRows[n].m_Picture) + "]";
        Pictures.push_back(rRows[n].m_Picture);
      }
      Source += " }\n";
    }
    Source += "}\nseries { series_id 2 name_string_id \"Series 1\"\n"
              "puzzle { series_id 2 name_string_id \"Other\" type 0 jigsaw_level 0 picture_ids [399] } }\n";
    for (int32_t Id : Pictures) {
      const std::string File = "images/1/" + std::to_string(Id);
      // The two crops differ on purpose, so the tests can tell which one a lid took. Aspect 6
      // spans 0.0 to 1.0 across and 0.1 to 0.1 + 0.8 = 0.9 down; aspect 4 spans 0.25 to 0.25 + 0.5
      // = 0.75 across and the full height.
      Source += "picture { picture_id " + std::to_string(Id) + " asset_file_name \"" + File +
                "\" width 48 height 32 aspect { aspect 6 x 0.0 y 0.1 width 1.0 height 0.8 }"
                " aspect { aspect 4 x 0.25 y 0.0 width 0.5 height 1.0 } }\n";
      WritePictures(File, {Picture(std::to_string(Id), 0x336699FF, 48, 32)});
    }
    std::string Error;
    // A fatal failure here leaves this helper but not the test that called it, which carries on
    // with whatever content was loaded.
    ASSERT_TRUE(FreshContent_LoadText(Source, Error)) << Error;
  }
  // Nine jigsaws of levels 2, 1, 1, 0, 3, 0, 1, 2, 1 (pictures 301 to 309).
  void LoadNineJigsaws() {
    std::vector<tPuzzleRow> Rows;
    const int32_t Levels[9] = {2, 1, 1, 0, 3, 0, 1, 2, 1};
    // Row n gets picture 301 + n, so a picture number leads back to its row: 307 is row 6.
    for (int32_t n = 0; n < 9; ++n) Rows.push_back({0, Levels[n], 301 + n});
    LoadPuzzles(Rows);
  }

  void Open(int32_t Series, int32_t Type) {
    // Opened afresh from the hub, as a player does.
    if (tMLHistory::GetCurrentScreen() == m_pSelect) tMLHistory::GoTo(m_pHub, 4, nullptr, true);
    // The series and the type travel packed into one number as the screen change's data. The third
    // part, 0 here, is the puzzle's index when a chosen box uses the same packing.
    tMLHistory::GoTo(m_pSelect, tScreenSeriesSelect::MakeParam(Series, Type, 0), nullptr, true);
    // With the pending request cleared, a screen found there later must have been asked for by the
    // test's own actions.
    tMenuLib::m_pGoToScreen = nullptr;
  }
  // The screen advances by one step per call, so a test controls exactly which frame sees a key, a
  // finished load or a busy mutex.
  static void Frame() { tPS::ScreenUpdate(nullptr, 0, nullptr, nullptr, nullptr); }
  // Frames until every filled box shows; false on a hang.
  static bool ShowAll() {
    // Each pass finalises loaded assets, lets the loading manager work and then runs a screen
    // frame, so a box can show in the same pass its picture arrives. With no filled boxes the loop
    // has nothing to check and the first pass succeeds.
    return WaitFor([] {
      tQFAsset::FlushFinaliseList();
      g_pLoadingManager->Update();
      Frame();
      for (int32_t s = 0; s < tPS::m_NumPuzzleInfo; ++s)
        if (!tPS::m_PuzzleInfo[s].m_bAdded) return false;
      return true;
    });
  }
  // Gives the content index held by each filled slot, in slot order, so one comparison checks both
  // the choice of puzzles and their order.
  static std::vector<int32_t> DbIndices() {
    std::vector<int32_t> Out;
    for (int32_t s = 0; s < tPS::m_NumPuzzleInfo; ++s) Out.push_back(tPS::m_PuzzleInfo[s].m_PuzzleDbIndex);
    return Out;
  }
  // The data source keeps a separate variable for each box; SlotID turns the base ID and the slot
  // into that box's ID.
  std::string Var(uint32_t ID, int32_t Slot) { return Str(tPS::m_pDS, tPS::SlotID(ID, Slot)); }
  int32_t IntVar(uint32_t ID, int32_t Slot) { return Int(tPS::m_pDS, tPS::SlotID(ID, Slot)); }
  void Choose(int32_t Slot) {
    // The handler is called directly, as if the box had been pressed. It leaves a request for a
    // screen change, which a test either inspects or carries out with DoGoTo.
    tPS::PuzzleSelectFn(MakeButton("box", Slot), nullptr, ACTION_MAINACTION, 0, nullptr);
  }
  // Marks Back as released on controller 0. Nothing reacts until the next Frame, and whether the
  // bit is still set afterwards shows whether the screen took the key for itself.
  static void ReleaseBack() { tMenuLib::Get()->SetReleasedButtons(0, tQFInput::ACTION_BACK); }
  static bool WentBack() { return tMLHistory::GetChangeScreenReason() == tMLHistory::CHANGESCREEN_PREV; }
  // The screen's own reports.
  std::vector<std::string> Reports() const {
    std::vector<std::string> Out;
    // Other code may report during a test as well, so reports are kept by the source file they
    // came from.
    for (const RecordedAssert& r : m_Asserts.Asserts())
      if (r.m_File.find("ScreenPuzzleSelect") != std::string::npos) Out.push_back(r.m_Text);
    return Out;
  }

  PuzzleSelectSoundLog m_Sound;
  tQFSnd* m_pSavedSnd = nullptr;
  tMLScreen* m_pSelect = nullptr;
  tMLScreen* m_pHub = nullptr;
  tQFBitmap* m_pDefaultLid = nullptr;
};

TEST_F(PuzzleSelect, BoxesTakeTheFirstSevenPuzzlesOrderedByLevel) {
  LoadNineJigsaws();
  Open(0, tDBPackage::Jigsaw);
  // The cut to seven comes before the sort. Rows 0 to 6 have levels 2, 1, 1, 0, 3, 0, 1, which
  // gives rows 3 and 5, then 1, 2 and 6, then 0, then 4, with equal levels in content order. Row 8
  // is left out although its level 1 is lower than that of rows 0 and 4.
  ASSERT_EQ(DbIndices(), (std::vector<int32_t>{3, 5, 1, 2, 6, 0, 4})) << m_Asserts.Describe();
  for (int32_t s = 0; s < 7; ++s) {
    EXPECT_EQ(IntVar(tPS::ID_CONTAINER, s), 1) << s;
    EXPECT_EQ(IntVar(tPS::ID_VISIBLE, s), 0) << "shown once its picture loads";
    EXPECT_EQ(Var(tPS::ID_PUZZLE_NAME, s), "Puzzle " + std::to_string(DbIndices()[s]));
    EXPECT_EQ(Var(tPS::ID_MISSING, s), "0 missing") << "jigsaws not cut hold no missing pieces";
  }
  // Jigsaw levels 0 and 1 are always open; the others wait for their pieces.
  EXPECT_EQ(IntVar(tPS::ID_LOCKED, 0), 0);
  EXPECT_EQ(IntVar(tPS::ID_LOCKED, 1), 0);
  EXPECT_EQ(IntVar(tPS::ID_LOCKED, 2), 1);
  EXPECT_EQ(Var(tPS::ID_TYPE_TITLE, 0), "Jigsaws");
  ASSERT_TRUE(ShowAll());
  for (int32_t s = 0; s < 7; ++s) EXPECT_EQ(IntVar(tPS::ID_VISIBLE, s), 1) << s;
  EXPECT_TRUE(Reports().empty()) << m_Asserts.Describe();
}

TEST_F(PuzzleSelect, APuzzleWithoutPicturesIsSkipped) {
  // Row 1 has no picture and level 0. If it were not skipped it would come first of all, being
  // ahead of row 2 at the same level.
  LoadPuzzles({{0, 1, 301}, {0, 0, 0}, {0, 0, 303}});
  Open(0, tDBPackage::Jigsaw);
  EXPECT_EQ(DbIndices(), (std::vector<int32_t>{2, 0}));
  // The boxes close up over the skipped puzzle: slots 0 and 1 are filled and the third one stays
  // empty.
  EXPECT_EQ(IntVar(tPS::ID_CONTAINER, 2), 0);
  EXPECT_EQ(Reports(), Dev({"No images returned for DB puzzle instance"}));
}

TEST_F(PuzzleSelect, TitlesByPuzzleType) {
  LoadPuzzles({{0, 0, 301}, {1, 0, 302}, {2, 0, 303}});
  const struct {
    int32_t m_Type;
    // Type 3 has no puzzles in this content and no title text, so it shows the fallback title.
    const char* m_pTitle;
  } Cases[] = {{0, "Jigsaws"}, {1, "Squares"}, {2, "Sliders"}, {3, "Missing Title"}};
  for (const auto& rCase : Cases) {
    Open(0, rCase.m_Type);
    EXPECT_EQ(Var(tPS::ID_TYPE_TITLE, 0), rCase.m_pTitle) << rCase.m_Type;
  }
}

TEST_F(PuzzleSelect, BestTimesShowTimeAndPlayerOrDashes) {
  LoadPuzzles({{0, 0, 301}, {0, 1, 302}});
  tProfileShared* pShared = m_pSave->GetProfileShared();
  // The time is in milliseconds: 3723000 is 3723 seconds, or 3600 + 120 + 3, shown as 01:02:03.
  ASSERT_TRUE(pShared->UpdateJigsawHighScores("Pip", 3723000, 1, 0));
  Open(0, tDBPackage::Jigsaw);
  // Without a record the text ends after the dashes; there is no third line for a player.
  EXPECT_EQ(Var(tPS::ID_BEST_TIME, 0), "Best\n--:--:--");
  EXPECT_EQ(Var(tPS::ID_BEST_TIME, 1), "Best\n01:02:03\nPip");
}

TEST_F(PuzzleSelect, ALockedBoxRefusesAndAnOpenOneGoesToItsPuzzle) {
  LoadPuzzles({{0, 0, 301}, {0, 1, 302}, {0, 2, 303}, {2, 0, 304}});
  Open(0, tDBPackage::Jigsaw);
  ASSERT_EQ(IntVar(tPS::ID_LOCKED, 2), 1);
  Choose(2);
  EXPECT_EQ(m_Sound.m_Effects, (std::vector<std::string>{"UI_GAMES_QUIZ_ANSWER_INCORRECT#"}));
  EXPECT_EQ(tMenuLib::GetGoToScreen(), nullptr);
  // A refused choice also leaves no puzzle selected, so -1 still stands.
  EXPECT_EQ(tPS::m_SelectedIndex, -1);
  // A parameter outside the boxes does nothing.
  Choose(9);
  EXPECT_EQ(tMenuLib::GetGoToScreen(), nullptr);

  Choose(1);
  ASSERT_NE(tMenuLib::GetGoToScreen(), nullptr);
  EXPECT_STREQ(tMenuLib::GetGoToScreen()->GetName(), "jigsaw");
  // The packed parts are series 0, type 0 and puzzle 1.
  EXPECT_EQ(tMenuLib::GetGoToData1(), tScreenSeriesSelect::MakeParam(0, 0, 1));
  EXPECT_EQ(tPS::m_SelectedIndex, 1);
  tMenuLib::m_pGoToScreen = nullptr;

  Open(0, tDBPackage::SlidePuzzle);
  Choose(0);
  ASSERT_NE(tMenuLib::GetGoToScreen(), nullptr);
  EXPECT_STREQ(tMenuLib::GetGoToScreen()->GetName(), "slider");
  // The slide puzzle is the fourth row of the content but the first of its type, and the packed
  // index is 0: puzzles are counted within their type.
  EXPECT_EQ(tMenuLib::GetGoToData1(), tScreenSeriesSelect::MakeParam(0, 2, 0));
  tMenuLib::m_pGoToScreen = nullptr;
}

TEST_F(PuzzleSelect, LidsCarryTheSeriesCodeThePathAndTheCrop) {
  LoadPuzzles({{0, 0, 301}});
  Open(0, tDBPackage::Jigsaw);
  ASSERT_TRUE(ShowAll());
  char Path[256] = {};
  tPS::m_PuzzleInfo[0].m_pMediaItem->GetBitmap()->GetPath(Path, sizeof(Path));
  // The code in front of the path is one above the series index, so series 0 gives s1 and series 1
  // gives s2.
  EXPECT_EQ(Var(tPS::ID_BOX_TEXTURE, 0), std::string("*s1,") + Path);
  EXPECT_EQ(Str(tPS::m_pDS, tPS::ID_BOX_MODEL), tPS::BOX_MODEL);
  const tQF2DBox& rUV = tPS::m_PuzzleInfo[0].UVTransform2;
  EXPECT_FLOAT_EQ(rUV.TopLeft.X, 0.0f);
  EXPECT_FLOAT_EQ(rUV.TopLeft.Y, 0.1f);
  EXPECT_FLOAT_EQ(rUV.BotRight.X, 1.0f);
  EXPECT_FLOAT_EQ(rUV.BotRight.Y, 0.9f);

  // Without a series the marker form; a series past the codes takes it too.
  tQFBitmap* pBitmap = tPS::m_PuzzleInfo[0].m_pMediaItem->GetBitmap();
  tPS::SetPuzzleBoxImage(0, -1, pBitmap);
  EXPECT_EQ(Var(tPS::ID_BOX_TEXTURE, 0), std::string("!1!,") + Path);
  tPS::SetPuzzleBoxImage(0, 1, pBitmap);
  EXPECT_EQ(Var(tPS::ID_BOX_TEXTURE, 0), std::string("*s2,") + Path);
  m_Asserts.Clear();
  tPS::SetPuzzleBoxImage(0, 7, pBitmap);
  EXPECT_EQ(Var(tPS::ID_BOX_TEXTURE, 0), std::string("!1!,") + Path);
  EXPECT_EQ(Reports(), Dev({"Invalid series index"}));
  m_Asserts.Clear();
  // Slot 7 is the first one past the seven boxes, so the call is reported.
  tPS::SetPuzzleBoxImage(7, 0, pBitmap);
  EXPECT_EQ(Reports(), Dev({"Invalid puzzle index"}));

  // The default lid, and a slide puzzle's square crop on its own model.
  m_Asserts.Clear();
  tPS::SetPuzzleBoxImage(0, 0, nullptr);
  // The search is limited to position 0, so it checks just the prefix; the default lid's name is
  // looked for separately because its full path is not spelled out here.
  EXPECT_EQ(Var(tPS::ID_BOX_TEXTURE, 0).rfind("*s1,", 0), 0u);
  EXPECT_NE(Var(tPS::ID_BOX_TEXTURE, 0).find("jigsaw_image_!2!"), std::string::npos);
  EXPECT_TRUE(Reports().empty()) << m_Asserts.Describe();
}

TEST_F(PuzzleSelect, SlidePuzzleLidsUseTheSquareCrop) {
  LoadPuzzles({{2, 0, 301}});
  Open(0, tDBPackage::SlidePuzzle);
  ASSERT_TRUE(ShowAll());
  EXPECT_EQ(Str(tPS::m_pDS, tPS::ID_BOX_MODEL), tPS::SLIDER_BOX_MODEL);
  const tQF2DBox& rUV = tPS::m_PuzzleInfo[0].UVTransform2;
  EXPECT_FLOAT_EQ(rUV.TopLeft.X, 0.25f);
  EXPECT_FLOAT_EQ(rUV.BotRight.X, 0.75f);
  // Slide puzzles never ask the jigsaw renderer for anything.
  ReleaseBack();
  Frame();
  EXPECT_FALSE(tJigsawRender::Get()->IsLoadRequested());
  // The key is still marked as released: with slide puzzles the screen leaves Back for others to
  // handle, whereas with jigsaws it takes the key itself.
  EXPECT_EQ(tMenuLib::Get()->GetReleasedButtons(0), static_cast<uint32_t>(tQFInput::ACTION_BACK));
}

TEST_F(PuzzleSelect, BackBeforeEveryBoxShowsGoesBackAtOnce) {
  // Pictures no earlier test loaded, which cannot arrive while loading is held.
  LoadPuzzles({{0, 0, 351}, {0, 1, 352}});
  // Held loading keeps both boxes hidden for as long as the test needs, whatever the machine's
  // speed.
  g_pLoadingManager->SuspendLoading(true);
  Open(0, tDBPackage::Jigsaw);
  ReleaseBack();
  Frame();
  EXPECT_EQ(tMenuLib::Get()->GetReleasedButtons(0), 0u) << "Back is the screen's own";
  EXPECT_TRUE(tPS::m_FlagLeaving);
  // Leaving takes two frames even with nothing to unload: the first takes the key and sets the
  // leaving flag, the second goes back.
  Frame();
  EXPECT_TRUE(WentBack());
  // The loading manager is shared and TearDown waits for background loads, so loading has to be
  // running again before the test ends.
  g_pLoadingManager->SuspendLoading(false);
  EXPECT_FALSE(tJigsawRender::Get()->IsLoadRequested());
}

TEST_F(PuzzleSelect, BackAfterTheBoxesShowWaitsForTheRendererThenUnloadsOnce) {
  tJigsawRender* pRender = tJigsawRender::Get();
  LoadPuzzles({{0, 0, 301}, {1, 0, 302}});
  Open(0, tDBPackage::Jigsaw);
  ASSERT_TRUE(ShowAll());
  // ShowAll can stop on the very frame that showed the last box, so one more frame is run for the
  // renderer's load to be requested.
  Frame();
  EXPECT_TRUE(pRender->IsLoadRequested());
  EXPECT_EQ(g_JigsawManager.m_SeriesIndex, 0);
  EXPECT_FALSE(g_JigsawManager.m_bIsSquarePuzzle);

  // Still loading (the sparks' packages never arrive): no unload, no return.
  ASSERT_TRUE(WaitFor([&] {
    // Once the renderer's model and texture files are no longer pending, the sparks are what still
    // keeps it from being loaded.
    g_pLoadingManager->Update();
    return !pRender->m_pLMFileModels->IsPending() && !pRender->m_pLMFileTextures->IsPending();
  }));
  ReleaseBack();
  Frame();
  Frame();
  EXPECT_FALSE(WentBack());
  EXPECT_TRUE(pRender->IsLoadRequested());

  // Loaded, but the renderer's mutex is busy in the first leaving frame: the
  // unload starts, and the screen goes back once the mutex is free.
  g_jigsawparticle.SetEnabled(false);
  ASSERT_TRUE(pRender->AreResourcesLoaded());
  // Stage passes control between the threads: 1 means the mutex is held, 2 tells the holder to let
  // go and 3 means it has been unlocked.
  std::atomic<int> Stage{0};
  // The checks up to the join are EXPECTs, which let the test run on. A fatal one would return
  // while the thread is still joinable, and destroying such a std::thread terminates the program.
  std::thread Holder([&] {
    tJigsawRender::GetMutex()->Lock(tQFMutex::WAIT_INFINITE);
    Stage = 1;
    while (Stage.load() != 2) std::this_thread::yield();
    tJigsawRender::GetMutex()->Unlock();
    Stage = 3;
  });
  while (Stage.load() != 1) std::this_thread::yield();
  Frame();
  EXPECT_FALSE(WentBack());
  EXPECT_FALSE(pRender->IsLoadRequested()) << "the unload has started";
  // A second frame with the mutex still held shows that the wait lasts beyond the frame that
  // started the unload.
  Frame();
  EXPECT_FALSE(WentBack());
  Stage = 2;
  while (Stage.load() != 3) std::this_thread::yield();
  Holder.join();
  // Files still loading under the free mutex keep the screen too.
  pRender->m_LoadingFiles = true;
  // The loading flag is set by hand, so this frame has the mutex free and the flag as its one
  // reason to stay.
  Frame();
  EXPECT_FALSE(WentBack());
  pRender->m_LoadingFiles = false;
  Frame();
  EXPECT_TRUE(WentBack());
}

TEST_F(PuzzleSelect, ComingBackFromAPuzzleKeepsThePictures) {
  LoadPuzzles({{0, 0, 301}, {0, 1, 302}});
  Open(0, tDBPackage::Jigsaw);
  ASSERT_TRUE(ShowAll());
  tFEMediaItem* pFirst = tPS::m_PuzzleInfo[0].m_pMediaItem;
  Choose(0);
  // Choosing a box and Prev both leave requests; DoGoTo is what carries each of them out.
  tMenuLib::DoGoTo();
  EXPECT_EQ(tScreenGameOptions::GetCurrentSeries(), 0);
  tMLHistory::Prev(false, 1);
  tMenuLib::DoGoTo();
  ASSERT_TRUE(WentBack());
  EXPECT_EQ(tPS::m_NumPuzzleInfo, 2);
  // The same media item as before the trip shows that the pictures were kept and not released and
  // loaded again.
  EXPECT_EQ(tPS::m_PuzzleInfo[0].m_pMediaItem, pFirst);
  EXPECT_EQ(tPS::m_SliderImages.GetItemCount(), 2) << "no picture added again";
  // The pictures stay but the boxes have to be shown again, so the flag starts out false and
  // ShowAll must succeed a second time.
  EXPECT_FALSE(tPS::m_PuzzleInfo[0].m_bAdded);
  ASSERT_TRUE(ShowAll());
}

TEST_F(PuzzleSelect, PreparingAPuzzleOutsideTheSlotsChangesNothing) {
  LoadNineJigsaws();
  // Puzzle 7 exists in the content, which has nine, but there are seven slots. Index 9 is past the
  // content as well, and series 5 does not exist.
  EXPECT_FALSE(tPS::PreparePuzzle(0, 7, tDBPackage::Jigsaw));
  EXPECT_FALSE(tPS::PreparePuzzle(0, 9, tDBPackage::Jigsaw));
  EXPECT_FALSE(tPS::PreparePuzzle(5, 0, tDBPackage::Jigsaw));
  for (const tPuzzleInfo& rInfo : tPS::m_PuzzleInfo) EXPECT_EQ(rInfo.m_pMediaItem, nullptr);
  EXPECT_EQ(tPS::m_SliderImages.GetItemCount(), 0);

  // Slot 6 is the last valid one. No screen was opened, so preparing a puzzle works without the
  // select screen being entered.
  ASSERT_TRUE(tPS::PreparePuzzle(0, 6, tDBPackage::Jigsaw));
  EXPECT_EQ(tPS::m_PuzzleInfo[6].m_DBImageID, 307);
  ASSERT_TRUE(WaitFor([] {
    tQFAsset::FlushFinaliseList();
    g_pLoadingManager->Update();
    return tPS::IsSelectedPuzzleReady();
  }));
  // The starting text would still be there if the call returned true without writing a path.
  char Path[256] = "unchanged";
  ASSERT_TRUE(tPS::GetSelectedPuzzleImagePath(Path));
  EXPECT_NE(std::string(Path).find("307"), std::string::npos) << Path;

  // Not a slide puzzle: no picture for the slider.
  tQFBitmap* pBitmap = m_pDefaultLid;
  // Both outputs start with valid-looking values, so the checks prove that the call resets them
  // and does not merely leave them alone.
  int32_t ImageID = 5;
  m_Asserts.Clear();
  tPS::GetImageForSelectedPuzzle(&pBitmap, &ImageID);
  EXPECT_EQ(pBitmap, nullptr);
  EXPECT_EQ(ImageID, -1);
  EXPECT_EQ(Reports(), Dev({"Method called for puzzle type other than slider"}));
  tPS::ReleasePuzzle();
  m_Asserts.Clear();
  tPS::GetImageForSelectedPuzzle(&pBitmap, &ImageID);
  EXPECT_EQ(Reports(), Dev({"No currently selected puzzle"}));
  EXPECT_FALSE(tPS::IsSelectedPuzzleReady());
}

TEST_F(PuzzleSelect, TheSliderGetsTheChosenPicture) {
  LoadPuzzles({{2, 0, 301}, {2, 1, 302}});
  Open(0, tDBPackage::SlidePuzzle);
  ASSERT_TRUE(ShowAll());
  Choose(1);
  tQFBitmap* pBitmap = nullptr;
  int32_t ImageID = -1;
  // Slot 1 was chosen, so the bitmap and picture 302 must come from that slot and not from the
  // first.
  tPS::GetImageForSelectedPuzzle(&pBitmap, &ImageID);
  EXPECT_EQ(pBitmap, tPS::m_PuzzleInfo[1].m_pMediaItem->GetBitmap());
  EXPECT_EQ(ImageID, 302);
  EXPECT_TRUE(Reports().empty()) << m_Asserts.Describe();
}

TEST_F(PuzzleSelect, UnlockingEverythingSkipsMissingSeries) {
  std::string Source;
  // Three series of two square puzzles each are loaded, so the unlocking has fewer series to find
  // than a full set of content might give it.
  for (int32_t s = 1; s <= 3; ++s)
    Source += "series { series_id " + std::to_string(s) + "\npuzzle { series_id " + std::to_string(s) +
              " type 1 picture_ids [64] }\npuzzle { series_id " + std::to_string(s) + " type 1 picture_ids [64] } }\n";
  std::string Error;
  ASSERT_TRUE(FreshContent_LoadText(Source, Error)) << Error;
  m_Asserts.Clear();
  EXPECT_TRUE(tPS::UnlockPuzzles());
  tDBPackage& rDB = tDBPackage::Get();
  for (int32_t s = 0; s < 3; ++s)
    for (int32_t n = 0; n < 2; ++n)
      EXPECT_TRUE(rDB.GetProgression().IsSquarePuzzleUnlocked(rDB.GetSeries(s)->GetPuzzle(n, tDBPackage::Squares)))
          << s << " " << n;
  // Reports from any source file count here, not just the screen's own as in Reports.
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(PuzzleSelect, NoPadlockFromJigsawLevelSeven) {
  LoadPuzzles({{0, 0, 301}, {0, 3, 302}});
  tDBPackage& rDB = tDBPackage::Get();
  // Unlocking goes through the progression itself, while the manager's unlock-all flag stays off
  // as SetUp left it.
  rDB.GetProgression().UnlockAllPuzzlesByCheating(rDB.GetSeries(0));
  Open(0, tDBPackage::Jigsaw);
  ASSERT_TRUE(ShowAll());
  for (int32_t s = 0; s < 2; ++s) {
    EXPECT_EQ(IntVar(tPS::ID_VISIBLE, s), 1);
    // Pictures 301 and 302 belong to levels 0 and 3, and a lid path with the picture's number in
    // it cannot be the default lid.
    EXPECT_NE(Var(tPS::ID_BOX_TEXTURE, s).find(std::to_string(301 + s)), std::string::npos) << "its own picture";
  }
}

}  // namespace
