/*
 * Starts the menu system once per process on small screen files written to a temporary folder,
 * then returns the shared menu, quiz and cursor state to a known point around each test. The first
 * SetUp writes the files, registers the screen classes' functions, creates the screens and runs
 * the stages that need them. Later calls keep those screens and just reset what a test can have
 * changed. Tests then reach screens and controls by name and move between them through the menu
 * history. Since the screens and the cursor are shared, a change to them that the reset does not
 * undo carries over into later tests.
 */
#include "ScreenFixture.h"

#include "Cursor/Cursor.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MenuLib.h"
#include "Platform/DVD.h"
#include "QFAsset/QFAssetPool.h"
#include "Quiz/QuizEngine.h"
#include "Screen/BackgroundLoads.h"
#include "Screen/ScreenEpisode.h"
#include "Screen/ScreenFactSheet.h"
#include "Screen/ScreenQuestionTypeOne.h"
#include "Screen/ScreenQuizGlobe.h"
#include "Screen/ScreenQuizStart.h"
#include "Screen/ScreenResults.h"
#include "Screen/ScreenScoreWidget.h"
#include "Screen/ScreenUtil.h"
#include "Support/Fakes/FakeQuizNeighbours.h"
#include "Support/Fakes/FakeScreenNeighbours.h"
#include "Support/FileLayerFixture.h"
#include "Support/MenuScreens.h"
#include "Support/TempFolder.h"
#include "XQMem/XQMem.h"

namespace {

// The screen bodies below name this style in their controls, so it is put in front of each body
// when the file is written.
const char* const STYLE = "<style Id='s'/>";

// The screen files: each element the screen classes look up by name, and no
// more.
const struct {
  // Used twice: as the file name under Screens and as the name the screen object is created with.
  // The two must agree for the screen to find its file.
  const char* m_pName;
  // The elements between the style and the closing MenuLib tag. Controls that share a handler
  // differ by SelectParam: standard_answer2 and dovrin_answer2 both pass 2 to AnswerSelected,
  // while diffm passes -1 to SetDifficulty. Tests look controls up by Id, so renaming one here
  // breaks those that use it.
  const char* m_pBody;
} s_Screens[] = {
    {"options", "<basectrl Id='croot' Style='s'/>"},
    {"score_widgets",
     "<Settings ScreenSpace='1150'/><basectrl Id='croot' Style='s'>"
     "<basectrl Id='widget_p0' Style='s' Pos='0,300'/>"
     "<basectrl Id='widget_p1' Style='s' Pos='0,0' SelectParam='0'>"
     "<hooks Id='clock1' Style='s' Width='64' Height='64' RenderFn='//MenuLib/Main/Quiz/RenderSegment' SelectParam='0'/>"
     "<hooks Id='frog1' Style='s' Width='100' Height='100' RenderFn='//MenuLib/Main/Quiz/RenderFrog' SelectParam='1'>"
     "<control3 Id='frog1m' Style='s'/></hooks>"
     "</basectrl>"
     "<basectrl Id='widget_p2' Style='s' Pos='0,100' SelectParam='1'/>"
     "<basectrl Id='widget_p3' Style='s' Pos='0,400' SelectParam='2'/>"
     "<basectrl Id='widget_p4' Style='s' Pos='0,200' SelectParam='3'/>"
     "<hooks Id='qclock' Style='s' Width='64' Height='64' RenderFn='//MenuLib/Main/Quiz/RenderSegment' SelectParam='4'/>"
     "<hooks Id='badclock' Style='s' Width='64' Height='64' RenderFn='//MenuLib/Main/Quiz/RenderSegment' SelectParam='-1'/>"
     "<hooks Id='frog0' Style='s' RenderFn='//MenuLib/Main/Quiz/RenderFrog' SelectParam='0'/>"
     "<hooks Id='frog5' Style='s' RenderFn='//MenuLib/Main/Quiz/RenderFrog' SelectParam='5'/>"
     "<control3 Id='gaward' Style='s' Visible='false'/><control3 Id='baward' Style='s' Visible='false'/>"
     "<basectrl Id='goodawards1' Style='s'/><basectrl Id='goodawards2' Style='s'/>"
     "<basectrl Id='goodawards3' Style='s'/><basectrl Id='goodawards4' Style='s'/>"
     "<basectrl Id='badawards1' Style='s'/><basectrl Id='badawards2' Style='s'/>"
     "<basectrl Id='badawards3' Style='s'/><basectrl Id='badawards4' Style='s'/>"
     "<basectrl Id='reward1' Style='s' Visible='false'/><basectrl Id='reward2' Style='s' Visible='false'/>"
     "<basectrl Id='reward3' Style='s' Visible='false'/><basectrl Id='reward4' Style='s' Visible='false'/>"
     "<basectrl Id='mascot1' Style='s'/><basectrl Id='mascot2' Style='s'/>"
     "<basectrl Id='give0' Style='s' SelectParam='0'/><basectrl Id='give1' Style='s' SelectParam='1'/>"
     "<basectrl Id='give7' Style='s' SelectParam='7'/>"
     "</basectrl>"},
    {"quiz_standard",
     "<basectrl Id='croot' Style='s'>"
     "<basectrl Id='standard_answer1' Style='s' SelectFn='//menulib/quiz/AnswerSelected' SelectParam='1'/>"
     "<basectrl Id='standard_answer2' Style='s' SelectFn='//menulib/quiz/AnswerSelected' SelectParam='2'/>"
     "<basectrl Id='standard_answer3' Style='s' SelectFn='//menulib/quiz/AnswerSelected' SelectParam='3'/>"
     "<basectrl Id='standard_answer4' Style='s' SelectFn='//menulib/quiz/AnswerSelected' SelectParam='4'/>"
     "<basectrl Id='standard_answer9' Style='s' SelectFn='//menulib/quiz/AnswerSelected' SelectParam='9'/>"
     "<basectrl Id='dovrin_answer2' Style='s' SelectFn='//menulib/quiz/AnswerSelected' SelectParam='2'/>"
     "<basectrl Id='question' Style='s' Data='//Menulib/Main/Quiz/QuestionTypeDS/QuestionString' DataType='string'/>"
     "<hooks Id='answer1_image' Style='s' Width='200' Height='150' Data='//Menulib/Main/Quiz/QuestionTypeDS/AnswerImageOne'"
     " DataType='string' SelectParam='1' RenderFn='//menulib/main/quiz/RenderAnswerImage' MinWidthFn='//menulib/PictureMinWidth'"
     " MinHeightFn='//menulib/PictureMinHeight'/>"
     "<hooks Id='answer3_image' Style='s' Width='200' Height='150' Data='//Menulib/Main/Quiz/QuestionTypeDS/AnswerImageThree'"
     " DataType='string' SelectParam='3' RenderFn='//menulib/main/quiz/RenderAnswerImage'/>"
     "<hooks Id='answer4_image' Style='s' Width='200' Height='150' Data='//Menulib/Main/Quiz/QuestionTypeDS/AnswerImageFour'"
     " DataType='string' SelectParam='4' RenderFn='//menulib/main/quiz/RenderAnswerImage'/>"
     "<hooks Id='item2_picture' Style='s' Width='240' Height='180' Data='//Menulib/Main/Quiz/QuestionTypeDS/AnswerImageTwo'"
     " DataType='string' SelectParam='2' RenderFn='//menulib/main/quiz/RenderItemImage'/>"
     "</basectrl>"},
    {"quiz_length",
     "<basectrl Id='croot' Style='s'>"
     "<basectrl Id='len0' Style='s' SelectFn='//menulib/quiz/SetQuizRoundLength' SelectParam='0'/>"
     "<basectrl Id='len2' Style='s' SelectFn='//menulib/quiz/SetQuizRoundLength' SelectParam='2'/>"
     "<basectrl Id='len3' Style='s' SelectFn='//menulib/quiz/SetQuizRoundLength' SelectParam='3'/>"
     "</basectrl>"},
    {"quiz_difficulty",
     "<basectrl Id='croot' Style='s'>"
     "<basectrl Id='diff0' Style='s' SelectFn='//menulib/quiz/SetDifficulty' SelectParam='0'/>"
     "<basectrl Id='diff2' Style='s' SelectFn='//menulib/quiz/SetDifficulty' SelectParam='2'/>"
     "<basectrl Id='diff3' Style='s' SelectFn='//menulib/quiz/SetDifficulty' SelectParam='3'/>"
     "<basectrl Id='diffm' Style='s' SelectFn='//menulib/quiz/SetDifficulty' SelectParam='-1'/>"
     "</basectrl>"},
    {"quiz_start", "<basectrl Id='croot' Style='s'/>"},
    {"teamselect", "<basectrl Id='croot' Style='s'/>"},
    {"globemenu", "<basectrl Id='croot' Style='s'/>"},
    {"results",
     "<basectrl Id='croot' Style='s'>"
     "<basectrl Id='retry' Style='s' SelectFn='//menulib/ResultScreenRetry'/>"
     "<hooks Id='medal' Style='s' Data='//Menulib/Main/Results/ResultsDS/Medal' DataType='string'"
     " RenderFn='//menulib/ResultScreenMedal'/>"
     "</basectrl>"},
    {"quiz_globe", "<basectrl Id='croot' Style='s'/>"},
    {"episode_locator", "<basectrl Id='croot' Style='s'/>"},
    {"fact_sheet", "<basectrl Id='croot' Style='s'/>"},
    {"episode",
     "<basectrl Id='croot' Style='s'>"
     "<basectrl Id='quiz_icon' Style='s' SelectFn='//menulib/main/episode/QuizClicked'/>"
     "<basectrl Id='galleryitems' Style='s'/>"
     "<control3 Id='note' Style='s' SelectFn='//menulib/main/episode/NoteSelect'/>"
     "<control3 Id='videoframe' Style='s' Width='448' Height='264' Pos='180,340' Node='Anim'"
     " AutoPosChildren='false'>"
     "<video Id='episodevideo' Style='s' Width='432' Height='243' Pos='8,10'"
     " SelectFn='//MenuLib/Main/episode/SelectVideo'/>"
     "</control3>"
     "</basectrl>"},
    {"globe", "<basectrl Id='croot' Style='s'><control3 Id='globecontrol' Style='s'/></basectrl>"},
};

// Null until StartOnce claims it. The one cursor then serves the tests of the whole process, which
// is why SetUp resets its state instead of claiming another.
tCursor* s_pCursor = nullptr;

// The fixture's disc of screen files, written once.
TempFolder& Disc() {
  // Created on first use and never deleted, so the folder object stays valid for every later
  // fixture and its destructor does not run at exit.
  static TempFolder* s_pDisc = nullptr;
  if (!s_pDisc) {
    s_pDisc = new TempFolder("orbian-screens");
    // The row "quiz_start" becomes Screens/quiz_start.xml, holding the MenuLib tag, the style, the
    // croot control and the closing tag.
    for (const auto& rScreen : s_Screens)
      s_pDisc->Write(std::string("Screens/") + rScreen.m_pName + ".xml",
                     std::string("<MenuLib>") + STYLE + rScreen.m_pBody + "</MenuLib>");
  }
  return *s_pDisc;
}

// Brings the menus up in an order that matters: file folders, menu library and cursor, functions
// the screen files refer to, the screens, and last the stages that work on finished screens. A new
// screen class has to add its calls at the matching stage.
void StartOnce() {
  static bool s_bStarted = false;
  if (s_bStarted) return;
  // Set before the work starts, so a start that breaks off halfway is not tried again by the next
  // test.
  s_bStarted = true;
  // The folders must be known before the first screen file is read. Output gets a folder of its
  // own beside the disc, so it does not mix with the screen files.
  HostDVDSetFolders(Disc().Path(), Disc().Path() + "-out");
  EnsureFileLayer();
  tMenuLib::Get()->Initialise(nullptr, false);
  s_pCursor = tCursor::Claim();
  s_pCursor->SetUser(0);
  // The cursor is given to slot 0 of the menu library, the same user it was set to above.
  tMenuLib::Get()->SetCursor(0, s_pCursor);

  // The start-up's stages, in their order, around the screen files.
  tScreenQuestionTypeOne::InitialisePreLoad();
  tScreenResults::InitialisePreLoad();
  tScreenQuizStart::InitialisePreLoad();
  tScreenScoreWidget::InitialisePreLoad();
  tScreenFactSheet::InitialisePreLoad();
  tScreenEpisode::InitialisePreLoad();
  tScreenScoreWidget::InitialiseNonDependantFunctions();
  tScreenEpisode::InitialiseNonDependantFunctions();
  // The screen files name their handlers and data by path, such as SelectFn and RenderFn, so these
  // functions are registered before the screens that refer to them are created.
  tScreenQuestionTypeOne::InitialisePreScreenFunctions();
  tScreenResults::InitialisePreScreenFunctions();
  tScreenQuizStart::InitialisePreScreenFunctions();
  tQFAssetPool::CreateGroup("//MenuLib/Main", true);
  for (const auto& rScreen : s_Screens) {
    // Chosen again on each pass, so every screen is created under //MenuLib/Main even if creating
    // the one before has changed the current group.
    tQFAssetPool::SetGroup("//MenuLib/Main");
    // The pointer is not kept here; the screen is found again by its path, as
    // ScreenFixture::Screen does. The row's name both labels the object and selects the file
    // written by Disc.
    new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen(rScreen.m_pName, true, true);
  }
  // Back to the root, so that assets created later do not end up in the menu's group by accident.
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  // From here on the screens exist, so the post-load stages can look up screens and their controls
  // by name.
  tScreenQuizGlobe::InitialisePostLoad();
  tScreenResults::InitialisePostLoad();
  tScreenQuestionTypeOne::InitialisePostLoad();
  tScreenQuizStart::InitialisePostLoad();
  tScreenScoreWidget::InitialisePostLoad();
  tScreenFactSheet::InitialisePostLoad();
  tScreenEpisode::InitialisePostLoad();
  tScreenUtil::InitialiseGlobalEventHandlers();
  // Where an earlier suite has started a loading manager, the question
  // screen's post-load has queued its picture package: it loads (or fails)
  // now, not on the loading thread while a test fills the same group.
  BackgroundLoads_Finish();
}

// Runs before and after each test. The screens are closed first, because whatever their closing
// writes to the history is then overwritten by the assignments that follow; the other way round it
// could survive into the next test.
void ResetMenus() {
  MenuScreens_CloseAll(tMenuLib::Get());
  tMLHistory::m_spCurrentScreen = nullptr;
  tMLHistory::m_spChangeScreenTo = nullptr;
  tMLHistory::m_sChangeScreenReason = tMLHistory::CHANGESCREEN_GOTO;
  // A screen change that kept the current screen open leaves the history's
  // flag set for the next change.
  tMLHistory::SetOpenAsSubScreen(false);
  // A screen change that was requested but not carried out would otherwise take effect in the next
  // test, along with its parameter and its wish to keep the current screen open.
  tMenuLib::m_pGoToScreen = nullptr;
  tMenuLib::m_Data1 = 0;
  tMenuLib::m_sKeepCurScreenOpen = false;
  // Goes through all user slots, not just the cursor's slot 0, since a test may set buttons for
  // another user.
  for (int32_t User = 0; User < tMenuLib::MAXUSERS; ++User) {
    tMenuLib::Get()->SetReleasedButtons(User, 0);
    tMenuLib::Get()->SetCurrentUser(User, -1);
  }
}

}  // namespace

void ScreenFixture::SetUp() {
  // Must come first: the reset needs the menu library, and the cursor pointer is null until this
  // has run once.
  StartOnce();
  // Other suites of the process read their screens from discs of their own:
  // a screen file read again here comes from this one.
  HostDVDSetFolders(Disc().Path(), Disc().Path() + "-out");
  // Repeated here although TearDown does it too, because suites without this fixture may have used
  // the same menu library in between.
  ResetMenus();
  FakeQuiz_Reset();
  FakeScreenNeighbours_Reset();
  // The engine is a single shared object, so a pause left by an earlier test would still hold for
  // a quiz started in this one.
  tQuizEngine::Instance()->PauseQuiz(false);
  s_pCursor->SetPendingCameraMove(false);
  // Last, so that messages raised by the start or the resets are not counted against the test.
  m_Asserts.Clear();
}

// The disc, the screens and the cursor stay for the next test. A derived fixture that overrides
// this has to call it, or its screens stay open.
void ScreenFixture::TearDown() {
  ResetMenus();
  FakeQuiz_Reset();
}

// Takes the bare name from the table above: "fact_sheet" is looked up as
// //MenuLib/Main/fact_sheet.
tMLScreen* ScreenFixture::Screen(const std::string& Name) {
  return tScreenUtil::FindScreen(("//MenuLib/Main/" + Name).c_str());
}

tMLBaseControl* ScreenFixture::Control(const std::string& ScreenName, const std::string& Name) {
  tMLBaseControl* pCtrl = tMLBaseControl::Find(("//menulib/main/" + ScreenName + "/" + Name).c_str(), false);
  // The reference that Find hands out is given back at once, so callers get a borrowed pointer and
  // must not release it. It stays usable as long as the screen keeps the control. A name that is
  // not found gives null, which the caller has to check.
  if (pCtrl) pCtrl->DecRef();
  return pCtrl;
}

void ScreenFixture::GoTo(const std::string& Name, int32_t Data1) {
  // Goes through the history, not straight to the menu library, so the history knows the screen as
  // the current one and Back can work from there. Data1 is the parameter for the screen.
  tMLHistory::GoTo(Screen(Name), Data1, nullptr, true);
}

void ScreenFixture::Back() { tMLHistory::Prev(false, 1); }

// Borrowed and shared between tests; null before the first SetUp.
tCursor* ScreenFixture::Cursor() { return s_pCursor; }
