// The screen pattern: start-up stages and the global handlers.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Cursor/Cursor.h"
#include "Mascot/Mascot.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLHistory.h"
#include "QFAnim/QFAnim.h"
#include "QFAnimBlender/QFAnimBlender.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetPool.h"
#include "QFFile/QFFile.h"
#include "QFMaths/QFTrig.h"
#include "QFWorld/QFWorld.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenQuestionTypeOne.h"
#include "Screen/ScreenQuizStart.h"
#include "Screen/ScreenResults.h"
#include "Screen/ScreenUtil.h"
#include "ScreenFixture.h"
#include "Support/ScreenModule.h"
#include "Support/TestBitmaps.h"
#include "TestPaths.h"
#include "XQMem/XQMem.h"

namespace {

class ScreenUtil : public ScreenFixture {};

// Finding the entry under its path is not enough: it must also have a function behind it. Find's
// counted reference is given back before returning, so the check leaves the count as it was.
bool HasSelectFn(const char* pPath) {
  tMLSelectFunc* pFn = tMLSelectFunc::Find(pPath);
  const bool bHas = pFn && pFn->HasFunction();
  if (pFn) pFn->DecRef();
  return bHas;
}

TEST_F(ScreenUtil, StagesMakeEveryDataSourceAndFunctionAndASecondPreLoadChangesNothing) {
  for (const char* pPath : {"//menulib/quiz/AnswerSelected", "//menulib/main/quiz_what_is_it/ResetTile",
                            "//menulib/main/quiz/SetOnAnimComplete", "//menulib/main/quiz/QuitQuiz",
                            "//menulib/main/quiz/QuizRestart", "//menulib/quiz/PreQuizScreenClick",
                            "//menulib/quiz/SetDifficulty", "//menulib/quiz/SetSeriesIndex",
                            "//menulib/quiz/SetQuizRoundLength", "//menulib/main/score_widgets/LeaveScoreScreen",
                            "//menulib/ResultScreenClick", "//menulib/ResultScreenRetry"})
    EXPECT_TRUE(HasSelectFn(pPath)) << pPath;
  tMLRenderFunc* pRender = tMLRenderFunc::Find("//menulib/main/quiz/renderquizicon");
  ASSERT_NE(pRender, nullptr);
  EXPECT_TRUE(pRender->HasFunction());
  pRender->DecRef();

  // The data sources are registered under their paths.
  for (const char* pPath : {"//Menulib/Main/Quiz/QuestionTypeDS", "//Menulib/Main/Quiz/QuizStartDS",
                            "//Menulib/Main/Results/ResultsDS"}) {
    tQFAsset* pDS = tQFAssetPool::Find(pPath, tMLDS::TypeID, false);
    EXPECT_NE(pDS, nullptr) << pPath;
    if (pDS) pDS->DecRef();
  }

  // The pointers are noted before the pre-load stages run a second time, so that the comparison
  // afterwards shows the same objects in use, not new ones under the same paths.
  tScreenQuestionTypeOne::tScreenQuestionDS* pDS = tScreenQuestionTypeOne::GetDataSource();
  tMLDS* pResults = tScreenResults::GetDataSource();
  tMLDS* pStart = tScreenQuizStart::GetDataSource();
  // 3 is put in between the two runs: a second run that filled the data source afresh would lose
  // it.
  tScreenQuestionTypeOne::SetQuizRoundNumber(3);
  tScreenQuestionTypeOne::InitialisePreLoad();
  tScreenResults::InitialisePreLoad();
  tScreenQuizStart::InitialisePreLoad();
  EXPECT_EQ(tScreenQuestionTypeOne::GetDataSource(), pDS);
  EXPECT_EQ(tScreenResults::GetDataSource(), pResults);
  EXPECT_EQ(tScreenQuizStart::GetDataSource(), pStart);
  EXPECT_EQ(pDS->GetInteger(static_cast<int32_t>(tScreenQuestionTypeOne::ID_QURN)), 3);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(ScreenUtil, TheFiveGlobalHandlersAreInstalled) {
  // Each row pairs a path with the event it serves. The function found under the path must be the
  // very one the menu library holds for that event, so a handler registered but not installed, or
  // installed for the wrong event, fails.
  const struct {
    const char* m_pPath;
    tMenuLib::tEvents m_Event;
  } Rows[] = {{"//fn/Glb_GainFocus", tMenuLib::EVENT_GAINFOCUS},
              {"//fn/Glb_LoseFocus", tMenuLib::EVENT_LOSEFOCUS},
              {"//fn/Glb_CloseScreen", tMenuLib::EVENT_CLOSESCREEN},
              {"//fn/Glb_OpenScreen", tMenuLib::EVENT_OPENSCREEN},
              {"//fn/Glb_PostEnterUpdate", tMenuLib::EVENT_OPENSCREENPOSTUPDATE}};
  for (const auto& rRow : Rows) {
    tMLScreenEventFunc* pFn = tMLScreenEventFunc::Find(rRow.m_pPath);
    ASSERT_NE(pFn, nullptr) << rRow.m_pPath;
    EXPECT_TRUE(pFn->HasFunction());
    EXPECT_EQ(tMLScreen::GetGlobalEvent(rRow.m_Event), pFn) << rRow.m_pPath;
    pFn->DecRef();
  }
}

// The zero answer is a null pointer here. CallEvent gives the screen's own answer when that is not
// null; for a screen with no handler of its own the global handler's null comes through.
TEST_F(ScreenUtil, AScreenHandlersNonZeroAnswerWinsOverTheGlobalOne) {
  // The results screen's close handler answers -1, the global one 0.
  EXPECT_EQ(Screen("results")->CallEvent(tMenuLib::EVENT_CLOSESCREEN, 0, nullptr, nullptr), tScreenUtil::CloseAnswer());
  // A screen without a close handler gets the global answer.
  EXPECT_EQ(Screen("options")->CallEvent(tMenuLib::EVENT_CLOSESCREEN, 0, nullptr, nullptr), nullptr);
}

TEST_F(ScreenUtil, WithoutALoadedMascotNoScreenGetsItsNode) {
  // No mascot has loaded in this suite: neither a world screen nor a 2D one
  // takes a node.
  GoTo("quiz_standard");
  GoTo("score_widgets");
  EXPECT_FALSE(tScreenUtil::IsMascotNodeAdded());
  EXPECT_EQ(Screen("quiz_standard")->GetShadows(), nullptr);
}

// The sample disc's frog, its three packages read from the build's disc
// into the mascot's group and set up as the game sets up its mascot; it is
// the game's mascot while it lives, and the one before it comes back after.
class DiscMascot {
 public:
  // The packages go into the mascot's group before the mascot is created, and the asset group that
  // was current is put back once it is set up. The mascot that was global until now is kept for
  // the destructor.
  DiscMascot() {
    QFAnim_Initialise();
    QFAnimBlender_Initialise();
    if (!gQFTrig.pSinTable) QFTrig_Initialise();
    tQFAssetGroup* pKeep = tQFAssetPool::GetCurrentGroup();
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    tQFAssetPool::CreateGroup(tMascot::ASSET_GROUP, true);
    for (int32_t i = 0; i < 3; ++i) {
      static const char* const Names[3] = {"textures", "models", "anims"};
      std::ifstream In(std::string(ORBIAN_TEST_BINARY_DIR "/disc/") + tMascot::BASE_PATH + "_" + Names[i] + ".ast",
                       std::ios::binary);
      const std::vector<char> Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
      // A package that is missing or empty is reported and skipped, which leaves its pointer in
      // m_pBytes null; the destructor passes over it.
      if (Bytes.empty()) {
        ADD_FAILURE() << "no mascot package " << Names[i] << " on the built disc";
        continue;
      }
      // The package is loaded through a path that names this memory, so the memory stays claimed
      // until the destructor has released the asset blocks.
      m_pBytes[i] = tXQMem::Claim(static_cast<int32_t>(Bytes.size()), XQMEM_NORMAL, __LINE__, "DiscMascot");
      std::memcpy(m_pBytes[i], Bytes.data(), Bytes.size());
      char Path[QFFILE_MEMPATH_LENGTH];
      QFFile_CreateMemPath(m_pBytes[i], static_cast<int32_t>(Bytes.size()), Path);
      EXPECT_TRUE(tQFAssetPool::Load(Path, &m_Blocks[i], true)) << Names[i];
    }
    m_pMascot = tMascot::CreateMascot();
    m_pMascot->Initialise(tMascot::MODE_GLOBAL);
    tQFAssetPool::SetGroup(pKeep);
    m_pKeep = tMascot::m_pGlobalMascot;
    tMascot::m_pGlobalMascot = m_pMascot;
  }
  // The global pointer is put back first so that it never names a deleted mascot. The mascot then
  // goes before the group that holds its assets, the blocks after that, and the memory they were
  // loaded from last.
  ~DiscMascot() {
    tMascot::m_pGlobalMascot = m_pKeep;
    QFDelete(m_pMascot);
    tQFAssetPool::DeleteGroup(tMascot::ASSET_GROUP, false);
    for (tQFAssetBlock& rBlock : m_Blocks) rBlock.Release();
    for (void* p : m_pBytes)
      if (p) tXQMem::Release(p);
  }
  // A copy would delete the same mascot and release the same memory a second time.
  DiscMascot(const DiscMascot&) = delete;
  DiscMascot& operator=(const DiscMascot&) = delete;
  tQFWorldNode_List* Node() const { return m_pMascot->GetNode(); }

 private:
  tMascot* m_pMascot = nullptr;
  tMascot* m_pKeep = nullptr;
  tQFAssetBlock m_Blocks[3];
  void* m_pBytes[3] = {};
};

// The mascot's node stands on one world screen at a time: focus gained and
// lost in turn, each step with the screen that holds it after.
TEST_F(ScreenUtil, TheMascotStandsOnOneWorldScreenAtATime) {
  DiscMascot Mascot;
  tQFWorldNode_List* pNode = Mascot.Node();
  ASSERT_NE(pNode, nullptr) << "the disc's frog is set up";
  // The screen space tells the two kinds apart: 1150 for the 2D screen, 0 for the world screens.
  // The rows below rest on this, so it is checked first.
  ASSERT_EQ(Screen("score_widgets")->GetScreenSpace(), 1150.0f) << "a 2D screen";
  const char* const World[] = {"quiz_standard", "results"};
  for (const char* pName : World) ASSERT_EQ(Screen(pName)->GetScreenSpace(), 0.0f) << pName;
  // The count while no screen holds the node. Every step that ends with the node free must come
  // back to it, or a screen has kept a reference.
  const int32_t Free = pNode->GetReferenceCount();
  int32_t Held = -1;  // the node's count while a screen holds it
  // The rows run in order and each starts where the last one ended. The node stays with its holder
  // until that screen itself loses focus: results gains focus in row four without getting it, and
  // gets it only in row nine, after quiz_standard has let it go. The last row frees the node
  // before the mascot is deleted.
  const struct {
    const char* m_pStep;
    bool m_bGain;
    const char* m_pScreen;
    bool m_bPaused;
    const char* m_pHolder;  // null: on no screen
  } Rows[] = {
      {"a 2D screen gains focus", true, "score_widgets", false, nullptr},
      {"a world screen gains focus", true, "quiz_standard", false, "quiz_standard"},
      {"it gains focus again", true, "quiz_standard", false, "quiz_standard"},
      {"a second world screen gains focus meanwhile", true, "results", false, "quiz_standard"},
      {"a 2D screen gains focus meanwhile", true, "score_widgets", false, "quiz_standard"},
      {"the holder loses focus under the pause menu", false, "quiz_standard", true, "quiz_standard"},
      {"the holder loses focus", false, "quiz_standard", false, nullptr},
      {"a 2D screen gains focus with the node free", true, "score_widgets", false, nullptr},
      {"the second world screen gains focus", true, "results", false, "results"},
      {"a screen that does not hold it loses focus", false, "quiz_standard", false, "results"},
      {"the holder loses focus", false, "results", false, nullptr},
  };
  for (const auto& rRow : Rows) {
    SCOPED_TRACE(rRow.m_pStep);
    // 1 stands for an open pause menu, under which the holder keeps the node though it loses
    // focus. The state is set back to 0 straight after the call, so that it does not reach later
    // tests.
    tScreenGameOptions::m_PauseMenuState = rRow.m_bPaused ? 1 : 0;
    tMLScreen* pScreen = Screen(rRow.m_pScreen);
    if (rRow.m_bGain)
      tScreenUtil::GainFocus(pScreen, 0, nullptr, nullptr, nullptr);
    else
      tScreenUtil::LoseFocus(pScreen, 0, nullptr, nullptr, nullptr);
    tScreenGameOptions::m_PauseMenuState = 0;
    EXPECT_EQ(tScreenUtil::IsMascotNodeAdded(), rRow.m_pHolder != nullptr);
    // (The score widgets list shadows of their own.)
    for (const char* pName : {"quiz_standard", "results", "score_widgets"}) {
      // Holding shows in two places: the screen's shadow list is the node, and the node's parent
      // is that screen's world node. The other screens are checked too, so two holders at once
      // would fail.
      if (rRow.m_pHolder && std::string(pName) == rRow.m_pHolder) {
        EXPECT_EQ(Screen(pName)->GetShadows(), pNode) << pName;
        EXPECT_EQ(pNode->GetpParent(), Screen(pName)->GetWorldNode()) << pName;
      } else {
        EXPECT_NE(Screen(pName)->GetShadows(), pNode) << pName;
      }
    }
    if (!rRow.m_pHolder) {
      EXPECT_EQ(pNode->GetpParent(), nullptr);
      EXPECT_EQ(pNode->GetReferenceCount(), Free);
    } else if (Held < 0) {
      // The first step with a holder sets the count that later ones must match. Row three gives
      // focus again to the screen that already holds the node: adding it a second time would raise
      // the count above Held.
      Held = pNode->GetReferenceCount();
      EXPECT_GT(Held, Free);
    } else {
      EXPECT_EQ(pNode->GetReferenceCount(), Held) << "added once";
    }
  }
}

TEST_F(ScreenUtil, EveryLossOfFocusClearsTheMainCursorsPendingMove) {
  GoTo("quiz_start");
  Cursor()->SetPendingCameraMove(true);
  tScreenUtil::LoseFocus(Screen("quiz_start"), 0, nullptr, nullptr, nullptr);
  EXPECT_FALSE(Cursor()->GetPendingCameraMove());
}

TEST_F(ScreenUtil, PostEnterUpdateActsOnlyOnTheCurrentScreen) {
  GoTo("quiz_start");
  // A screen that is not the history's current one: the cursor is not told.
  Cursor()->SetPendingCameraMove(true);
  tScreenUtil::PostEnterUpdate(Screen("results"), 0, nullptr, nullptr, nullptr);
  EXPECT_TRUE(Cursor()->GetPendingCameraMove());
  EXPECT_EQ(tScreenUtil::PostEnterUpdate(Screen("quiz_start"), 0, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(ScreenUtil, OnlyTheOptionsScreenIsTheOptionsScreen) {
  EXPECT_TRUE(tScreenUtil::IsOptionsScreen(Screen("options")));
  EXPECT_FALSE(tScreenUtil::IsOptionsScreen(Screen("results")));
  EXPECT_FALSE(tScreenUtil::IsOptionsScreen(nullptr)) << "a removal without a change of screen";
}

}  // namespace

// The answers' pictures and the medal: hook controls whose text is a
// picture's path draw that picture over their box, and never the path.
TEST_F(ScreenUtil, PictureControlsDrawThePictureTheirVariableNames) {
  ScopedScreenModule Graphics;
  ASSERT_TRUE(Graphics.Started());
  tWIIBitmap* pMedal = TestBitmap_New("trophy_diamond", tQFAssetPool::CreateGroup("//menu/items", false));
  tWIIBitmap* pAnswer = TestBitmap_New("answer_pic", tQFAssetPool::CreateGroup("//gui/ingame", false));
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  ASSERT_TRUE(pMedal && pAnswer);
  // The rows share the screens' data and run in order: an image set in one row stays set for the
  // later ones, so answer 3's own picture from one row is what the next row draws once answer 1
  // has a single path. Moving a row changes what it tests. A null m_pDrawn means that nothing may
  // be drawn.
  const struct {
    const char* m_pScreen;
    const char* m_pControl;
    std::function<void()> m_Set;
    tWIIBitmap* m_pDrawn;
  } Rows[] = {
      {"results", "medal", [] { tScreenResults::SetScore(10); }, pMedal},
      {"results", "medal", [] { tScreenResults::SetScore(-1); }, nullptr},
      {"quiz_standard", "answer1_image", [] { tScreenQuestionTypeOne::SetAnswerImage(1, "//gui/ingame/answer_pic"); },
       pAnswer},
      {"quiz_standard", "answer1_image", [] { tScreenQuestionTypeOne::SetAnswerImage(1, ""); }, nullptr},
      {"quiz_standard", "answer1_image", [] { tScreenQuestionTypeOne::SetAnswerImage(1, "//gui/ingame/absent"); },
       nullptr},
      // While answer image 1 lists the four answers' pictures, answer n
      // draws entry n of it; else each answer its own picture.
      {"quiz_standard", "answer3_image",
       [] {
         // Answer 3's own path names no picture, so whatever is drawn can only have come from the
         // list.
         tScreenQuestionTypeOne::SetAnswerImage(3, "//gui/ingame/absent");
         // Four entries, the second empty. The empty one still counts, so entry 3 is answer_pic;
         // if it were skipped, entry 3 would be x, for which no picture was made.
         tScreenQuestionTypeOne::SetAnswerImage(1, "//gui/ingame/absent,,//gui/ingame/answer_pic,//gui/ingame/x");
       },
       pAnswer},
      {"quiz_standard", "answer1_image",
       [] { tScreenQuestionTypeOne::SetAnswerImage(1, "//gui/ingame/answer_pic,//gui/ingame/absent"); }, pAnswer},
      {"quiz_standard", "answer3_image",
       [] {
         tScreenQuestionTypeOne::SetAnswerImage(3, "//gui/ingame/answer_pic");
         // This list has two entries and answer 3 asks for the third. It draws nothing, although
         // its own picture is there: while answer 1 holds a list, the answers' own pictures are
         // not fallen back on.
         tScreenQuestionTypeOne::SetAnswerImage(1, "//gui/ingame/answer_pic,//gui/ingame/answer_pic");
       },
       nullptr},
      {"quiz_standard", "answer3_image", [] { tScreenQuestionTypeOne::SetAnswerImage(1, "//gui/ingame/absent"); },
       pAnswer},
      {"quiz_standard", "answer3_image",
       [] { tScreenQuestionTypeOne::SetAnswerImage(3, "//gui/ingame/answer_pic,//gui/ingame/answer_pic"); }, nullptr},
      // Answer image 4 alone is the question's own picture, which its
      // question-type screen shows, not answer 4; with answer 1's own
      // picture (a size-me-up question) it is answer 4's.
      {"quiz_standard", "answer4_image",
       [] {
         tScreenQuestionTypeOne::SetAnswerImage(1, "");
         tScreenQuestionTypeOne::SetAnswerImage(4, "//gui/ingame/answer_pic");
       },
       nullptr},
      {"quiz_standard", "answer4_image", [] { tScreenQuestionTypeOne::SetAnswerImage(1, "//gui/ingame/absent"); },
       pAnswer},
  };
  for (const auto& rRow : Rows) {
    tMLBaseControl* pCtrl = Control(rRow.m_pScreen, rRow.m_pControl);
    ASSERT_NE(pCtrl, nullptr) << rRow.m_pControl;
    rRow.m_Set();
    pCtrl->SetTextFromData(true);
    Graphics.Recording().Clear();
    // The colour's lowest byte is its opacity: 0x80, about half, has to turn up in the vertices'
    // colour, or the picture would not fade with its control.
    pCtrl->Render(0xFFFFFF80u);
    const std::vector<HostGXRecordedDraw>& Draws = Graphics.Recording().draws;
    const std::string What = std::string(rRow.m_pControl) + " '" + (pCtrl->GetText() ? pCtrl->GetText() : "") + "'";
    if (!rRow.m_pDrawn) {
      EXPECT_TRUE(Draws.empty()) << What;
      continue;
    }
    ASSERT_EQ(Draws.size(), 1u) << What << ": the picture, and not the path as text";
    ASSERT_FALSE(Draws[0].textures.empty()) << What;
    EXPECT_EQ(Draws[0].textures[0].image, rRow.m_pDrawn->GetImageData()) << What;
    EXPECT_EQ(Draws[0].vertices.at(0).color[0][3], 0x80) << What << ": faded with the control";
  }
  tScreenQuestionTypeOne::SetAnswerImage(3, "");
  tScreenQuestionTypeOne::SetAnswerImage(4, "");
  // The medal's last score was -1, which left its text without a picture, so the call answers
  // false.
  EXPECT_FALSE(tScreenUtil::RenderTextPicture(Control("results", "medal"), 0xFFFFFFFFu));
  // However long the path, the picture control keeps its declared size.
  tScreenQuestionTypeOne::SetAnswerImage(1, "//gui/ingame/a_picture_whose_path_is_far_wider_than_its_box");
  tMLBaseControl* pImage = Control("quiz_standard", "answer1_image");
  pImage->SetTextFromData(true);
  EXPECT_EQ(pImage->GetMinWidth(), 200);
  EXPECT_EQ(pImage->GetMinHeight(200), 150);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  TestBitmap_ReleaseAll();
}

// Entry n of a ','-joined list of paths, bounded by the buffer.
TEST_F(ScreenUtil, PictureListEntryPicksOnePathOfTheList) {
  // Entries count from 1, and 1 or less gives the first. An entry that is missing or empty is not
  // found. m_Size includes the closing zero: efgh needs 4 + 1 = 5 bytes and fits, efghi needs 6
  // and is refused, not cut short.
  const struct {
    const char* m_pList;
    int32_t m_Entry;
    int32_t m_Size;
    const char* m_pExpected;  // null: no entry
  } Rows[] = {
      {"images/1/201.ast,images/1/202.ast,images/1/203.ast,images/1/204.ast", 4, 64, "images/1/204.ast"},
      {"images/1/201.ast,images/1/202.ast", 1, 64, "images/1/201.ast"},
      {"images/1/201.ast,images/1/202.ast", 0, 64, "images/1/201.ast"},
      {"images/1/201.ast", -3, 64, "images/1/201.ast"},
      {"images/1/201.ast,images/1/202.ast", 3, 64, nullptr},
      {"a,,c", 2, 64, nullptr},
      {"a,b,", 3, 64, nullptr},
      {"", 1, 64, nullptr},
      {"abcd,efgh", 2, 5, "efgh"},
      {"abcd,efghi", 2, 5, nullptr},
  };
  for (const auto& rRow : Rows) {
    // The text put in beforehand shows that a failed call empties the buffer: were it left alone,
    // the old word would still be read.
    char Out[64] = "untouched";
    const bool Found = tScreenUtil::PictureListEntry(rRow.m_pList, rRow.m_Entry, Out, rRow.m_Size);
    EXPECT_EQ(Found, rRow.m_pExpected != nullptr) << rRow.m_pList << " " << rRow.m_Entry;
    EXPECT_STREQ(Out, rRow.m_pExpected ? rRow.m_pExpected : "") << rRow.m_pList << " " << rRow.m_Entry;
  }
  EXPECT_FALSE(tScreenUtil::PictureListEntry(nullptr, 1, nullptr, 0));
}

// A side-by-side item's picture is drawn cut to its display rectangle
// (shares of the picture); an unset or impossible rectangle shows it whole.
TEST_F(ScreenUtil, AnItemPictureShowsItsDisplayRectangle) {
  ScopedScreenModule Graphics;
  ASSERT_TRUE(Graphics.Started());
  tWIIBitmap* pItem = TestBitmap_New("item_pic", tQFAssetPool::CreateGroup("//gui/ingame", false));
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  ASSERT_NE(pItem, nullptr);
  tMLBaseControl* pCtrl = Control("quiz_standard", "item2_picture");
  ASSERT_NE(pCtrl, nullptr);
  tScreenQuestionTypeOne::SetAnswerImage(2, "//gui/ingame/item_pic");
  pCtrl->SetTextFromData(true);
  tQF2DBox Half;
  // Left, top, right and bottom as shares of the picture: this one keeps the middle half across
  // and the second half down.
  Half.Set(0.25f, 0.5f, 0.75f, 1.0f);
  tQF2DBox Outside;
  // The right edge at 1.5 lies past the picture's end at 1, so the whole rectangle is dropped, not
  // trimmed: the expected left edge is 0, not 0.5.
  Outside.Set(0.5f, 0.0f, 1.5f, 1.0f);
  tQF2DBox Unset{};
  const struct {
    const tQF2DBox* m_pRect;
    float m_U0, m_V0, m_U1, m_V1;
  } Rows[] = {{&Half, 0.25f, 0.5f, 0.75f, 1.0f}, {&Outside, 0.0f, 0.0f, 1.0f, 1.0f}, {&Unset, 0.0f, 0.0f, 1.0f, 1.0f}};
  for (const auto& rRow : Rows) {
    tScreenQuestionTypeOne::SetAnswerImageRect(2, *rRow.m_pRect);
    Graphics.Recording().Clear();
    // False does not mean that nothing was drawn: the picture is expected among the recorded draws
    // all the same.
    EXPECT_FALSE(tScreenQuestionTypeOne::RenderItemImage(pCtrl, 0xFFFFFFFFu));
    const std::vector<HostGXRecordedDraw>& Draws = Graphics.Recording().draws;
    ASSERT_EQ(Draws.size(), 1u);
    ASSERT_FALSE(Draws[0].textures.empty());
    EXPECT_EQ(Draws[0].textures[0].image, pItem->GetImageData());
    // The smallest and largest coordinates over the vertices give the part drawn, whatever order
    // the corners come in. The start values lie far outside 0 to 1, so the first vertex replaces
    // them.
    float U0 = 1e9f, V0 = 1e9f, U1 = -1e9f, V1 = -1e9f;
    for (const HostGXRecordedVertex& rVertex : Draws[0].vertices) {
      U0 = std::min(U0, rVertex.tex[0][0]);
      V0 = std::min(V0, rVertex.tex[0][1]);
      U1 = std::max(U1, rVertex.tex[0][0]);
      V1 = std::max(V1, rVertex.tex[0][1]);
    }
    EXPECT_FLOAT_EQ(U0, rRow.m_U0);
    EXPECT_FLOAT_EQ(V0, rRow.m_V0);
    EXPECT_FLOAT_EQ(U1, rRow.m_U1);
    EXPECT_FLOAT_EQ(V1, rRow.m_V1);
  }
  // Image and rectangle are set back to unset, so that neither carries over into a later test.
  tScreenQuestionTypeOne::SetAnswerImageRect(2, Unset);
  tScreenQuestionTypeOne::SetAnswerImage(2, "");
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  TestBitmap_ReleaseAll();
}
