// The menu library's frame: frame timing, the order of an update, the
// deferred change of screen, the logic operators, start-up, the render
// passes, the screen-space matrix, a frame's memory and the menu lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "LoadingManager/LoadingManager.h"
#include "MenuLib/MLAnim.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLVideo.h"
#include "MenuLibTestSupport.h"
#include "Platform/OS.h"
#include "QF2D/QF2D.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBinSort/QFBinSort.h"
#include "QFCursor/QFCursor.h"
#include "QFLight/QFLight.h"
#include "QFMaths/QFVector.h"
#include "QFScreen/MSScreen.h"
#include "QFSys/QFSys.h"
#include "QFText/QFText.h"
#include "QFWorld/QFWorld.h"
#include "Support/FakeClock.h"
#include "Support/FakeMovieStream.h"
#include "Support/Fakes/FakeGraphicsNeighbours.h"
#include "Support/Fakes/FakeMenuNeighbours.h"
#include "Support/TestBitmaps.h"
#include "Support/TestSettings.h"
#include "XQMem/Shared/XQMemHeap.h"
#include "XQMem/XQMem.h"

namespace {

// The update's step that polls the movie controls writes "Videos" into the
// log: a video on the playing list borrows from itself a stream whose time
// is asked once at each poll and that answers with the line.
class tPollProbe : public FakeMovieStream {
 public:
  tPollProbe() : FakeMovieStream(tQFFMV::PLAYING, 0, 0, 0) {}
  uint32_t GetTime() override {
    FakeMenu_Record("Videos");
    return 0;
  }
};

class MenuLibFrame : public MenuLibFixture {
 protected:
  void SetUp() override {
    MenuLibFixture::SetUp();
    m_pProbeVideo = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLVideo("videoprobe", nullptr);
    m_pProbeVideo->m_pStream = &m_Probe;
    // The video plays its own stream, so it is entered as the video it refers to.
    m_pProbeVideo->m_pReferences = m_pProbeVideo;
    tMLVideo::AddPlayingVideo(m_pProbeVideo);
  }
  void TearDown() override {
    // The video leaves the playing list first, so that no poll can reach it half taken apart. The
    // stream is a member of the fixture and not the video's to end, and the self-reference would
    // outlive its purpose; both pointers are therefore cleared before Release.
    tMLVideo::RemovePlayingVideo(m_pProbeVideo);
    m_pProbeVideo->m_pStream = nullptr;
    m_pProbeVideo->m_pReferences = nullptr;
    m_pProbeVideo->Release();
    MenuLibFixture::TearDown();
  }
  tPollProbe m_Probe;
  tMLVideo* m_pProbeVideo = nullptr;
};

// An animation of the library's list that records its advances.
class tRecordingAnim : public tMLAnimInstance {
 public:
  tRecordingAnim() : tMLAnimInstance(ANIMINSTANCE_SCROLL, nullptr) {}
  // Answers Playing each time, so the animation does not finish while a test runs. The time is
  // written with %g: 16.0f gives "Advance 16".
  tAnimState DoAdvance(float Time) override {
    char Text[64];
    std::snprintf(Text, sizeof(Text), "Advance %g", Time);
    FakeMenu_Record(Text);
    return ANIMSTATE_Playing;
  }
};

// --- Frame timing ------------------------------------------------------------

TEST_F(MenuLibFrame, TheFrameTimeIsMeasuredOrGivenAndLimited) {
  struct tRow {
    int64_t m_AdvanceMS;  // the clock moves on by this before the update
    float m_Step;         // Update's argument
    float m_Stored;       // m_TimeStepMS afterwards
    int32_t m_Steps;      // the controls' animation steps of the whole milliseconds passed on
  };
  // MEASURE_TIMESTEP as the argument makes the library take the step from the clock; another value
  // is used as given. Both are held to 100 ms. The step counts fit 60 a second, rounded down: 16
  // ms is 0.96 and gives 0, 17 ms is 1.02 and gives 1, 40 ms is 2.4 and gives 2, and 100 ms gives
  // 6.
  const float Measure = tMenuLib::MEASURE_TIMESTEP;
  const tRow Rows[] = {
      {0, Measure, 0.0f, 0},      // the first update measures nothing
      {250, Measure, 100.0f, 6},  // a long gap is limited
      {5, 16.0f, 16.0f, 0},
      {5, 16.9f, 16.9f, 0},       // truncated to whole milliseconds (16.9 would make a step)
      {5, 17.0f, 17.0f, 1},
      {40, Measure, 40.0f, 2},    // measured from the last update, given or not
      {1, 250.0f, 100.0f, 6},
  };
  FakeClock Clock;
  tMenuLib Lib;  // fresh frame timing
  // The rows run in order against one library and one clock, so each depends on those before it:
  // the 40 ms row shows that updates with a given step still move the start of the next
  // measurement.
  for (const tRow& r : Rows) {
    SCOPED_TRACE(r.m_Stored);
    Clock.AdvanceMilliseconds(r.m_AdvanceMS);
    // 2000 ms is exactly 120 steps at 60 a second, which leaves no remainder to be added to the
    // row's own milliseconds.
    tMLBaseControl::StartFrame(2000);  // no milliseconds carried over
    FakeMenu_ClearLog();
    Lib.Update(r.m_Step);
    EXPECT_EQ(Lib.GetTimeStepMS(), r.m_Stored);
    EXPECT_EQ(tMLBaseControl::m_AnimStep, r.m_Steps);
    // No screen is open and no event is recorded, so the movie poll is the only step that leaves a
    // line.
    EXPECT_EQ(FakeMenu_Log(), (std::vector<std::string>{"Videos"}));
  }
}

TEST_F(MenuLibFrame, AMeasuredFrameTimeSpansAWrapOfTheClock) {
  FakeClock Clock;
  const uint32_t Now = QFSys_GetTime();
  // Sets the millisecond count to 0xFFFFFFF0, 16 short of its wrap. The subtraction is unsigned,
  // so it gives the right distance whatever Now is, and the factor turns milliseconds into clock
  // ticks.
  Clock.SetOffset(static_cast<OSTime>(0xFFFFFFF0u - Now) * (OS_TIMER_CLOCK / 1000));
  tMenuLib Lib;
  // The first update only notes the time. The second comes 40 ms later, when the count has passed
  // zero and stands at 24; the unsigned difference 24 - 0xFFFFFFF0 is still 40.
  Lib.Update(tMenuLib::MEASURE_TIMESTEP);
  Clock.AdvanceMilliseconds(40);
  ASSERT_LT(QFSys_GetTime(), 0x100u) << "the millisecond count has wrapped";
  Lib.Update(tMenuLib::MEASURE_TIMESTEP);
  EXPECT_EQ(Lib.GetTimeStepMS(), 40.0f);
}

// --- The order of an update ---------------------------------------------------

tLMFileResult LoadNothing(tLMCustomLoadParams&) { return LM_RESULT_LOADED; }
// Runs when the manager reports the file as loaded, and so marks in the log the point at which an
// update lets the loading manager work.
void RecordLoaded(tLMFileResult, tLMFile*, void*) { FakeMenu_Record("LoadingManager"); }

TEST_F(MenuLibFrame, OneUpdateCallsItsStepsInOrder) {
  // The second argument decides whether the screen gets a root control. Screen b has none, and so
  // leaves no refresh line in the log below.
  tMLScreen* pA = MakeScreen("a", true);
  tMLScreen* pB = MakeScreen("b", false);
  tMLScreen* pC = MakeScreen("c", true);
  tMLScreen* pD = MakeScreen("d", true);
  RecordEvents(pA, {tMenuLib::EVENT_PREFRAME});
  RecordEvents(pC, {tMenuLib::EVENT_PREFRAME});
  RecordGlobalEvents({tMenuLib::EVENT_PREFRAME, tMenuLib::EVENT_POSTREADINPUT});
  for (tMLScreen* pScreen : {pA, pB, pC, pD}) m_pLib->InsertScreen(pScreen, tMLScreen::INSERT_LAST, false);
  // Sets the current screen directly, without an entry that would add lines to the log. The GoTo
  // to c then waits for the update, which has to make the change before it processes the current
  // screen.
  tMLHistory::m_spCurrentScreen = pA;
  tMenuLib::GoTo(pC, 5, false);
  tRecordingAnim Animations;
  m_pLib->SetAnimList(&Animations);
  tLoadingManager::Init();
  g_pLoadingManager->Initialise(false);
  tLMFile* pFile = g_pLoadingManager->LoadFileCustom("menutest", nullptr, nullptr, LoadNothing, nullptr,
                                                     RecordLoaded, nullptr);
  // Drops what the preparations recorded, so the comparison covers one update only.
  FakeMenu_ClearLog();

  m_pLib->Update(16.0f);
  // The number after a root's name differs by screen: a, which is left, and c, which is entered,
  // are refreshed with 1, while d, which is neither, gets 0. Screen c is refreshed once, within
  // its own Process, and is not repeated among the other open screens.
  EXPECT_EQ(FakeMenu_Log(),
            (std::vector<std::string>{"Advance 16", "Videos", "PreFrame a 0 0 0", "PreFrame c 0 0 0",
                                      "Global PreFrame null 0 0 0",
                                      // c's Process: its input, then its refresh
                                      "Global PostReadInput c 0 0 0", "SetTextFromData c_root 1",
                                      // the other open screens with a root are refreshed
                                      "SetTextFromData a_root 1", "SetTextFromData d_root 0",
                                      "LoadingManager"}));

  // Without animations the list is not advanced.
  m_pLib->SetAnimList(nullptr);
  FakeMenu_ClearLog();
  m_pLib->Update(16.0f);
  // The log used to start with the line of the animation, so its first line is enough to show that
  // the step has gone.
  EXPECT_EQ(FakeMenu_Log().front(), "Videos");
  // The test's hold on the file is given up while the manager still exists; Shutdown comes after
  // it.
  pFile->DecRef();
  tLoadingManager::Shutdown();
}

// --- The deferred change of screen --------------------------------------------

TEST_F(MenuLibFrame, OnlyTheLastGoToOfAFrameIsEnteredAtTheNextUpdate) {
  tMLScreen* pFirst = MakeScreen("first", true);
  tMLScreen* pSecond = MakeScreen("second", true);
  RecordGlobalEvents({tMenuLib::EVENT_PREFRAME});
  tMenuLib::GoTo(pFirst, 1, false);
  // The later request replaces the earlier one whole: screen, data and keep-open flag. The name is
  // given in capitals although the screen was made as "second", so the search must ignore case.
  tMenuLib::GoTo((GroupPath() + "/SECOND").c_str(), 2, true);
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), nullptr) << "nothing happens before the update";
  EXPECT_TRUE(FakeMenu_Log().empty());
  // Recorded from here on, after the check that the two requests left the log empty.
  RecordGlobalEvents({tMenuLib::EVENT_POSTREADINPUT});
  m_pLib->Update(16.0f);
  // Entering refreshes the root and claims its resources after PreFrame, and the new screen is
  // processed in the same update. Nothing in the log belongs to "first", which was never entered.
  EXPECT_EQ(FakeMenu_Log(), (std::vector<std::string>{"Videos", "Global PreFrame null 0 0 0",
                                                      "SetTextFromData second_root 1", "ClaimResources second_root",
                                                      // second's Process
                                                      "Global PostReadInput second 0 0 0",
                                                      "SetTextFromData second_root 1"}));
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), pSecond);
  EXPECT_TRUE(tMLHistory::GetOpenAsSubScreen()) << "the keep-open flag reaches the history";
  EXPECT_EQ(tMenuLib::GetGoToScreen(), nullptr);
  FakeMenu_ClearLog();
  m_pLib->Update(16.0f);
  // One frame later the same refresh carries 0 instead of 1, and the resources are not claimed
  // again.
  EXPECT_EQ(FakeMenu_Log(), (std::vector<std::string>{"Videos", "Global PreFrame null 0 0 0",
                                                      "Global PostReadInput second 0 0 0",
                                                      "SetTextFromData second_root 0"}));
  (void)pFirst;
}

TEST_F(MenuLibFrame, AnUnknownNameChangesNothing) {
  tMLScreen* pKept = MakeScreen("kept", true);
  tMenuLib::GoTo(pKept, 3, false);
  // The search fails before anything is stored, so the pending request keeps its screen, its data
  // 3 and its flag false, although this call brought 4 and true. An unknown name raises no report
  // either.
  tMenuLib::GoTo((GroupPath() + "/nowhere").c_str(), 4, true);
  EXPECT_EQ(tMenuLib::GetGoToScreen(), pKept);
  EXPECT_EQ(tMenuLib::GetGoToData1(), 3);
  EXPECT_FALSE(tMenuLib::GetKeepCurScreenOpen());
  EXPECT_EQ(m_Asserts.Count(), 0);
}

// The handler is a plain function without access to the fixture, so the target reaches it through
// this static. Null means that there is nothing to request.
tMLScreen* s_pGoToDuringProcess = nullptr;
// A handler of the event the current screen raises while it is processed.
void* GoToWhileProcessing(tMLScreen*, int32_t, void*, void*, void*) {
  if (!s_pGoToDuringProcess) return nullptr;
  tMenuLib::GoTo(s_pGoToDuringProcess, 9, false);
  // Cleared after one use; otherwise the second update would request the screen again.
  s_pGoToDuringProcess = nullptr;
  return nullptr;
}

TEST_F(MenuLibFrame, AGoToMadeWhileProcessingIsEnteredAtTheNextUpdate) {
  tMLScreen* pHere = MakeScreen("here", true);
  tMLScreen* pThere = MakeScreen("there", true);
  RecordGlobalEvents({tMenuLib::EVENT_PREFRAME});
  tMLHistory::m_spCurrentScreen = pHere;
  s_pGoToDuringProcess = pThere;
  // This handler is called from the Process of the current screen, which comes after the step that
  // carries out a pending GoTo. The request therefore has to wait for the next update. It records
  // nothing, so the log expected below has no PostReadInput line.
  tMLScreen::SetGlobalEvent(tMenuLib::EVENT_POSTREADINPUT,
                            tMLScreenEventFunc::Create((GroupPath() + "/GoToWhileProcessing").c_str(), GoToWhileProcessing));
  m_pLib->Update(16.0f);
  // The request has been made by now, but the update that made it must end with the old screen
  // still current.
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), pHere);
  FakeMenu_ClearLog();
  m_pLib->Update(16.0f);
  EXPECT_EQ(FakeMenu_Log(), (std::vector<std::string>{"Videos", "Global PreFrame null 0 0 0",
                                                      "SetTextFromData there_root 1", "ClaimResources there_root",
                                                      "SetTextFromData there_root 1"}));
  EXPECT_FALSE(tMLHistory::GetOpenAsSubScreen());
}

// --- Logic operators --------------------------------------------------------

TEST(MenuLibFrameLogic, ParseLogicReadsOneOperator) {
  struct tRow {
    const char* m_pText;
    tMenuLib::tLogic m_Logic;
    int32_t m_Used;
  };
  // The words are told by their first four letters in either case and use up no text: "fals" is
  // enough, "tr" and "Trux" are not. Of the signs the longest match wins, so "==7" uses two
  // characters and "=7" one. The sign "(" stands for less-than: "(=5" is less or equal and "(>5"
  // not equal, while "<5" is no operator at all and gives LOGIC_NORMAL with nothing used.
  const tRow Rows[] = {
      {"true", tMenuLib::LOGIC_EQ, 0},     {"TRUE", tMenuLib::LOGIC_EQ, 0},     {"TrUe=1", tMenuLib::LOGIC_EQ, 0},
      {"false", tMenuLib::LOGIC_NE, 0},    {"FALSE", tMenuLib::LOGIC_NE, 0},    {"fals", tMenuLib::LOGIC_NE, 0},
      {"!=3", tMenuLib::LOGIC_NE, 2},      {"!#4", tMenuLib::LOGIC_NAND, 2},    {"!|4", tMenuLib::LOGIC_NOR, 2},
      {"!~1", tMenuLib::LOGIC_NSHIFT, 2},  {"!x", tMenuLib::LOGIC_NOT, 1},      {"=^", tMenuLib::LOGIC_EQROW, 2},
      {"==7", tMenuLib::LOGIC_EQ, 2},      {"=7", tMenuLib::LOGIC_EQ, 1},       {">=2", tMenuLib::LOGIC_GE, 2},
      {">2", tMenuLib::LOGIC_GT, 1},       {"(=5", tMenuLib::LOGIC_LE, 2},      {"(>5", tMenuLib::LOGIC_NE, 2},
      {"(5", tMenuLib::LOGIC_LT, 1},       {"#8", tMenuLib::LOGIC_AND, 1},      {"|8", tMenuLib::LOGIC_OR, 1},
      {"~2", tMenuLib::LOGIC_SHIFT, 1},    {"*", tMenuLib::LOGIC_TRUE, 1},      {"<5", tMenuLib::LOGIC_NORMAL, 0},
      {"5", tMenuLib::LOGIC_NORMAL, 0},    {"", tMenuLib::LOGIC_NORMAL, 0},     {"tr", tMenuLib::LOGIC_NORMAL, 0},
      {"t", tMenuLib::LOGIC_NORMAL, 0},    {"Trux", tMenuLib::LOGIC_NORMAL, 0}, {"!", tMenuLib::LOGIC_NOT, 1},
      {"=", tMenuLib::LOGIC_EQ, 1},        {"(", tMenuLib::LOGIC_LT, 1},
  };
  for (const tRow& r : Rows) {
    SCOPED_TRACE(r.m_pText);
    // Exactly the text's bytes, so that a read past its terminator shows
    // under AddressSanitizer.
    std::vector<char> Text(r.m_pText, r.m_pText + std::strlen(r.m_pText) + 1);
    const char* p = Text.data();
    EXPECT_EQ(tMenuLib::ParseLogic(&p), r.m_Logic);
    // The pointer moves past the operator only, so the caller goes on reading at the operand:
    // after "!=3" it stands at "3".
    EXPECT_EQ(p - Text.data(), r.m_Used);
  }
  // No text counts as "equal", unlike an empty text, which gives LOGIC_NORMAL. A null inside the
  // pointer and a null pointer are both accepted, and the inner one is left null.
  const char* pNull = nullptr;
  EXPECT_EQ(tMenuLib::ParseLogic(&pNull), tMenuLib::LOGIC_EQ);
  EXPECT_EQ(pNull, nullptr);
  EXPECT_EQ(tMenuLib::ParseLogic(nullptr), tMenuLib::LOGIC_EQ);
}

// --- Start-up -----------------------------------------------------------------

TEST_F(MenuLibFrame, InitialiseSetsUpTheCameraTheWorldAndTheGlobalDataSource) {
  const qfcamera* pCamera = m_pLib->GetCamera();
  // The address is compared, not the contents: callers get the library's own camera, so what they
  // change in it takes effect.
  EXPECT_EQ(pCamera, &m_pLib->m_Camera);
  EXPECT_EQ(pCamera->Location.X, 0.0f);
  EXPECT_EQ(pCamera->Location.Y, 0.0f);
  EXPECT_EQ(pCamera->Location.Z, -1150.0f);
  EXPECT_EQ(pCamera->Target.X, 0.0f);
  EXPECT_EQ(pCamera->Target.Y, 0.0f);
  EXPECT_EQ(pCamera->Target.Z, 0.0f);
  // With the up vector along negative Y, larger Y values lie lower in the picture, as they do in
  // 2D.
  EXPECT_EQ(pCamera->Up.Y, -1.0f);
  EXPECT_EQ(QFCamera_GetCurrent()->Location.Z, -1150.0f) << "the menu camera is current";

  tQFWorldNode_List* pRoot = tMenuLib::GetWorldRoot();
  ASSERT_NE(pRoot, nullptr);
  tQFWorldNode_List* pFound = tQFAssetPool::Find<tQFWorldNode_List>("//Menulib/World");
  EXPECT_EQ(pFound, pRoot);
  // Each Find in this test adds a reference, which is given back once the pointer has been
  // compared.
  pFound->DecRef();
  tQFWorldAPI_BoundingBox* pBBox = tQFAssetPool::Find<tQFWorldAPI_BoundingBox>("//MenuLib/WorldBBox");
  ASSERT_NE(pBBox, nullptr);
  // The cast compares both sides as the interface type, since an object's address as one of its
  // bases can differ from its own.
  EXPECT_EQ(pRoot->GetQFWorldProcessAPI(), static_cast<tQFWorldProcessAPI*>(pBBox));
  pBBox->DecRef();

  tQFAsset* pDS = tQFAssetPool::Find("//Vantrel/MLGlobalDS", tQFAssetEx::TypeID, false);
  ASSERT_NE(pDS, nullptr);
  // The pool's entry and the library's pointer must be one object, so that what finds the data
  // source by name sees the same values.
  EXPECT_EQ(pDS, tMenuLib::GetGlobalDS());
  pDS->DecRef();

  EXPECT_EQ(tMLScreen::GetMainText(), &gQFText) << "no main text table was given";
  // Without a cursor of its own the library takes the current one for user
  // 0, driven by no input user.
  EXPECT_EQ(m_pLib->GetCursor(0), &MenuLibTest_Cursor());
  EXPECT_EQ(tQFCursor::Get(), &MenuLibTest_Cursor());
  EXPECT_EQ(MenuLibTest_Cursor().m_User, -1);
  for (int32_t User = 1; User < tMenuLib::MAXUSERS; ++User) EXPECT_EQ(m_pLib->GetCursor(User), nullptr);
  EXPECT_EQ(m_pLib->GetAlphaMaterial(), nullptr) << "no run-time materials yet";
}

TEST_F(MenuLibFrame, ConstructionLeavesEveryMenuUserUnbound) {
  // A second library beside the fixture's, constructed but never initialised, so that its members
  // show what the constructor alone sets.
  tMenuLib Lib;
  EXPECT_EQ(Lib.GetNumActiveUsers(), 0);
  for (int32_t User = 0; User < tMenuLib::MAXUSERS; ++User) {
    // -1 means that no port is bound to the menu user; 0 would be a real port.
    EXPECT_EQ(Lib.m_sCurrentUser[User], -1);
    EXPECT_EQ(Lib.GetAllowedUserMask(User), 0u);
    EXPECT_EQ(Lib.GetCursor(User), nullptr);
  }
  EXPECT_EQ(Lib.GetInsertionUserMask(), 1u);
  EXPECT_EQ(Lib.GetTexelSize(), 1.0f);
  EXPECT_EQ(Lib.GetTimeStepMS(), 0.0f);
  EXPECT_EQ(Lib.GetNumScreens(), 0);
  EXPECT_EQ(tMenuLib::GetVirtualWidth(), 1920.0f);
  EXPECT_TRUE(tMenuLib::GetAllowNextPrevButtons());
  EXPECT_EQ(tMenuLib::GetSecondActionButtons(), 0x40u);
}

TEST_F(MenuLibFrame, BindingAndAllowingMenuUsers) {
  tMenuLib Lib;
  // Touching user 3 raises the count to 3 + 1 = 4, even though -1 binds nothing.
  Lib.SetCurrentUser(3, -1);
  EXPECT_EQ(Lib.GetNumActiveUsers(), 4) << "unbinding counts as well";
  Lib.SetAllowedUserMask(0, 0xFF);
  // Setting a mask counts again from the top: users 2 and 3 have none, user 1 now has 0x2, so the
  // count falls from 4 to 2.
  Lib.SetAllowedUserMask(1, 0x2);
  EXPECT_EQ(Lib.GetNumActiveUsers(), 2) << "lowered to one above the highest user with a mask";
  Lib.SetCurrentUser(1, 1);
  Lib.SetButtons(1, 0x10);
  Lib.SetReleasedButtons(1, 0x20);
  // The mask has one bit for each port. 0x6 allows ports 1 and 2, so the binding to port 1 stays,
  // and with it the buttons held and released.
  Lib.SetAllowedUserMask(1, 0x6);
  EXPECT_EQ(Lib.m_sCurrentUser[1], 1) << "the bound port is still allowed";
  EXPECT_EQ(Lib.GetButtons(1), 0x10u);
  EXPECT_EQ(Lib.GetReleasedButtons(1), 0x20u);
  // With no port allowed the user is unbound and both button sets are emptied, so that no press is
  // left over for a later binding. The count falls to 1 for user 0, which still has its mask.
  Lib.SetAllowedUserMask(1, 0);
  EXPECT_EQ(Lib.m_sCurrentUser[1], -1);
  EXPECT_EQ(Lib.GetButtons(1), 0u);
  EXPECT_EQ(Lib.GetReleasedButtons(1), 0u);
  EXPECT_EQ(Lib.GetNumActiveUsers(), 1);
  // Allowing an unbound user unbinds it again, which counts it as active.
  Lib.SetAllowedUserMask(2, 0x4);
  EXPECT_EQ(Lib.GetNumActiveUsers(), 3);

  // A user outside 0-3 is refused (the tables have four entries).
  Lib.SetCurrentUser(4, 2);
  Lib.SetAllowedUserMask(-1, 1);
  Lib.SetButtons(4, 0x10);
  Lib.SetReleasedButtons(-1, 0x10);
  EXPECT_EQ(Lib.GetButtons(4), 0u);
  EXPECT_EQ(Lib.GetReleasedButtons(-1), 0u);
  if (!ORBIAN_RELEASE_BUILD) {
    // Six calls use a user out of range, four setters and two getters, but only two of them report
    // it; the others refuse silently.
    EXPECT_EQ(m_Asserts.CountContaining("(User>=0) && (User<tMenuLib::MAXUSERS)"), 2);
  }
  // Still 3 from user 2: had the refused user 4 been counted, this would be 5.
  EXPECT_EQ(Lib.GetNumActiveUsers(), 3);
}

TEST_F(MenuLibFrame, TheLastHighlightChangeTimeOfAUser) {
  FakeClock Clock;
  Clock.AdvanceMilliseconds(1234);
  tMenuLib Lib;
  Lib.SetLastHighlightChangeTimeToNow(2);
  EXPECT_EQ(Lib.GetLastHighlightChangeTime(2), QFSys_GetTime());
  for (const int32_t User : {-1, 4, 100}) {
    // Cleared for each user, so the message expected must come from this round and not from the
    // one before.
    m_Asserts.Clear();
    Lib.SetLastHighlightChangeTimeToNow(User);
    ExpectMessage("(User>=0) && (User<tMenuLib::MAXUSERS)");
    EXPECT_EQ(Lib.GetLastHighlightChangeTime(User), 0u);
  }
  // Looks at the whole table: a refused user must not have left some other value in an entry of
  // its neighbours.
  for (const uint32_t Time : Lib.m_LastHighlightChange) EXPECT_TRUE(Time == 0 || Time == QFSys_GetTime());
}

// --- Rendering -----------------------------------------------------------------

class MenuLibFrameRender : public MenuLibFrame {
 protected:
  // A sort-bin call that records each time it is made.
  class tRecordingCall : public tQFSortBinAPI {
   public:
    void ProcessSortBin(void*, int32_t) override { FakeMenu_Record("SortCall"); }
    // The key is the same for each call, so sorting has nothing to reorder.
    void GetHighOrderSort(void*, int16_t& rHighOrderSort) override { rHighOrderSort = 0; }
  };
  // An object in the menu world that records the pass reaching it and enters
  // a light in the frame's light table.
  class tRecordingObject : public tQFWorldProcessAPI {
   public:
    int32_t GetStackSize() override { return 1; }
    msmatrix* GetStack() override { return &m_Matrix; }
    bool GetPreBuiltStack() override { return false; }
    // Claims to be on screen whatever the camera sees, so the object cannot be culled and its
    // absence from a log means that the world was not walked.
    tQFCullResult IsVisible(tQFCullResult, qfcamera*) override { return QFCULL_ONSCREEN; }
    uint32_t Process(qfcamera* pCamera, tQFCullResult Result) override {
      FakeMenu_Record("WorldObject");
      // The real light does the registering. Without it the light count would be zero from the
      // start, and the checks that a pass clears the lights would prove nothing.
      return m_Light.Process(pCamera, Result);
    }
    msmatrix m_Matrix;
    tQFLight m_Light;
  };

  static void* PreRender2D(tMLScreen* pScreen, int32_t, void*, void*, void*) {
    char Text[128];
    // The time step is part of the line because it tells the two halves of a blended frame apart:
    // 16 in the first, 0 in the second.
    std::snprintf(Text, sizeof(Text), "PreRender2D %s %g", pScreen->GetName(), tMenuLib::Get()->GetTimeStepMS());
    FakeMenu_Record(Text);
    return nullptr;
  }

  void SetUp() override {
    MenuLibFrame::SetUp();
    m_pCurrent = MakeScreen("current", true);
    m_pOther = MakeScreen("other", true);
    // The bare screen has no root control but does record PreRender. Its line is missing from each
    // log expected below, which shows that the render passes leave out a screen without a root.
    tMLScreen* pBare = MakeScreen("bare", false);
    for (tMLScreen* pScreen : {m_pCurrent, m_pOther}) {
      tMLScreenEventFunc* pFunc =
          tMLScreenEventFunc::Create((GroupPath() + "/PreRender2D" + pScreen->GetName()).c_str(), PreRender2D);
      pScreen->SetScreenEvent(tMenuLib::EVENT_PRERENDER2D, pFunc);
    }
    RecordEvents(m_pOther, {tMenuLib::EVENT_PRERENDER, tMenuLib::EVENT_POSTRENDER});
    RecordEvents(pBare, {tMenuLib::EVENT_PRERENDER});
    // The order of insertion is the order of the stack, and the logs depend on it: "current" is
    // drawn before "other", with the bare screen between them.
    m_pLib->InsertScreen(m_pCurrent, tMLScreen::INSERT_LAST, false);
    m_pLib->InsertScreen(pBare, tMLScreen::INSERT_LAST, false);
    m_pLib->InsertScreen(m_pOther, tMLScreen::INSERT_LAST, false);
    tMLHistory::m_spCurrentScreen = m_pCurrent;
    tQFBinSort::InitSort(1, 16, 8);
    // One call is queued, so the number of SortCall lines equals the number of times the sorted
    // world was drawn.
    tQFBinSort::AddAPISortCall(0, &m_Call, nullptr, 0, 0);
    m_Node.SetQFWorldProcessAPI(&m_Object, true);
    tMenuLib::GetWorldRoot()->AddChildAtEnd(&m_Node);
    // Last in the set-up, so each test's log begins with its own Render.
    FakeMenu_ClearLog();
  }
  void TearDown() override {
    // The node and its object are members of the fixture while the world belongs to the library,
    // so the node has to leave the world before the fixture is destroyed.
    tMenuLib::GetWorldRoot()->RemoveChild(&m_Node);
    tQFBinSort::Release();
    // Without this the target of the two-pass test would stay set, and later tests would render in
    // two halves.
    FakeMenu_SetPostProcessTarget(nullptr);
    MenuLibFrame::TearDown();
  }
  // The draws recorded between the log's first line that starts with From
  // and the first after it that starts with To.
  static size_t DrawsBetween(const std::string& From, const std::string& To) {
    // Each entry holds the number of draws made up to the moment it was recorded, so the
    // difference between two entries is what was drawn between them.
    const std::vector<tFakeMenuEntry>& Entries = FakeMenu_Entries();
    size_t i = 0;
    while (i < Entries.size() && Entries[i].m_Text.rfind(From, 0) != 0) ++i;
    // If From is not found, i is the size and j starts beyond it, so the single check below covers
    // either line being absent.
    size_t j = i + 1;
    while (j < Entries.size() && Entries[j].m_Text.rfind(To, 0) != 0) ++j;
    if (j >= Entries.size()) {
      ADD_FAILURE() << From << " ... " << To << " not in the log";
      return 0;
    }
    return Entries[j].m_Draws - Entries[i].m_Draws;
  }

  MenuLibDrawing m_Drawing;
  tMLScreen* m_pCurrent = nullptr;
  tMLScreen* m_pOther = nullptr;
  tRecordingCall m_Call;
  tRecordingObject m_Object;
  tQFWorldNode_List m_Node{"recorder"};
};

TEST_F(MenuLibFrameRender, WithoutAPostProcessTargetOnePass) {
  // Set directly because no update runs before Render; the screens' PreRender2D reads it back into
  // the log.
  m_pLib->m_TimeStepMS = 16.0f;
  // An origin other than zero, so the checks after the pass can tell one that was put back from
  // one that was reset.
  QF2D_SetOrigin(7.0f, 9.0f);
  m_pLib->Render(false);
  EXPECT_EQ(FakeMenu_Log(),
            (std::vector<std::string>{"PreRender other 0 0 0", "WorldObject", "SortCall",
                                      "PreRender2D current 16", "Draw current_root",
                                      "PreRender2D other 16", "Draw other_root", "PostRender other 0 0 0"}));
  // The pass clears the frame's lights after the screens.
  EXPECT_EQ(tQFLight::GetNumSceneLights(), 0);
  EXPECT_EQ(QF2D_GetOrigin()->X, 7.0f);
  EXPECT_EQ(QF2D_GetOrigin()->Y, 9.0f);
  // The screen-space matrix is set for the 2D of the screens only; left in place, it would also
  // move whatever is drawn in 2D after the menus.
  EXPECT_EQ(QF2D_Get3D(), nullptr);
  EXPECT_EQ(QFCamera_GetCurrent()->Location.Z, -1150.0f);
}

// A backdrop's 2D is drawn before the world: 2D writes no depth, so drawn
// after a blended model it would paint over it.  The other screens keep
// their place after the world, in stack order.
TEST_F(MenuLibFrameRender, ABackdropIsDrawnBeforeTheWorld) {
  m_pOther->SetBackdrop(true);
  m_pLib->m_TimeStepMS = 16.0f;
  m_pLib->Render(false);
  // WorldObject marks the walk that gathers the world and SortCall the drawing of what was
  // gathered. The backdrop falls between the two, together with its PostRender, and is not drawn a
  // second time in its old place after the world.
  EXPECT_EQ(FakeMenu_Log(),
            (std::vector<std::string>{"PreRender other 0 0 0", "WorldObject", "PreRender2D other 16",
                                      "Draw other_root", "PostRender other 0 0 0", "SortCall",
                                      "PreRender2D current 16", "Draw current_root"}));
  EXPECT_EQ(QF2D_Get3D(), nullptr);
}

TEST_F(MenuLibFrameRender, WithAPostProcessTargetTwoPassesBlended) {
  tWIIBitmap* pTarget = FakeGraphics_NewBitmap("aatarget", nullptr);
  FakeGraphics_SetBitmapSize(pTarget, 64, 64, 64, 64, tQFBitmap::BITMAP_RENDERBUFFER);
  FakeMenu_SetPostProcessTarget(pTarget);
  FakeMenu_SetScreenColour(0x11223344);
  m_pLib->m_TimeStepMS = 16.0f;
  QF2D_SetOrigin(3.0f, 4.0f);
  m_pLib->Render(false);
  // PreRender and the walk of the world happen once for both halves, while the sorted calls and
  // the screens' 2D run twice. The first half must therefore keep the sort bin filled; only the
  // second may clear it. The origin of the viewport moves by half a pixel for the second half, so
  // that blending the two pictures smooths the edges.
  EXPECT_EQ(FakeMenu_Log(),
            (std::vector<std::string>{"PreRender other 0 0 0", "WorldObject",
                                      // first half: sorts and starts the scene, draws
                                      "SortCall", "PreRender2D current 16", "Draw current_root",
                                      "PreRender2D other 16", "Draw other_root", "PostRender other 0 0 0",
                                      "Capture aatarget", "GetColour", "ViewportOrigin 0.5 0.5",
                                      "RenderBufferChanged",
                                      // second half: the same calls again, cleared, the scene ended
                                      "SortCall", "PreRender2D current 0", "Draw current_root",
                                      "PreRender2D other 0", "Draw other_root", "PostRender other 0 0 0",
                                      "ViewportOrigin 0 0", "RenderBufferChanged"}));
  // The lights are cleared.
  EXPECT_EQ(tQFLight::GetNumSceneLights(), 0);
  // The step is set to zero for the second half and stays so after Render, until the next update
  // stores a new one.
  EXPECT_EQ(m_pLib->GetTimeStepMS(), 0.0f);
  EXPECT_EQ(tMLBaseControl::m_AnimStep, 0) << "the second half must not advance fades";
  // The clear between the capture and the shifted origin, the target plotted
  // once after the second half, before the origin returns.
  EXPECT_EQ(DrawsBetween("GetColour", "ViewportOrigin 0.5"), 1u);
  const std::vector<tFakeMenuEntry>& Entries = FakeMenu_Entries();
  ASSERT_GE(Entries.size(), 2u);
  // The log ends with PostRender, ViewportOrigin and RenderBufferChanged, so these two entries are
  // the end of the second half and the return of the origin. Exactly one draw lies between them.
  EXPECT_EQ(Entries[Entries.size() - 2].m_Draws - Entries[Entries.size() - 3].m_Draws, 1u)
      << "the target drawn over the picture";
  const std::vector<TestTextureLoad> Loads = TestBitmap_Loads(m_Drawing.Recording());
  ASSERT_FALSE(Loads.empty());
  EXPECT_EQ(Loads.back().m_pImage, pTarget->GetImageData()) << "the captured target is what is drawn";
  // The whole target, from the origin, at half alpha.
  ASSERT_FALSE(m_Drawing.Recording().draws.empty());
  const HostGXRecordedDraw& rPlot = m_Drawing.Recording().draws.back();
  ASSERT_EQ(rPlot.vertices.size(), 4u);
  // The bounds start the wrong way round, so the first vertex replaces all four.
  float MinX = 1e9f, MinY = 1e9f, MaxX = -1e9f, MaxY = -1e9f;
  for (const HostGXRecordedVertex& rVertex : rPlot.vertices) {
    EXPECT_EQ(rVertex.color[0][0], 0xFF);
    EXPECT_EQ(rVertex.color[0][1], 0xFF);
    EXPECT_EQ(rVertex.color[0][2], 0xFF);
    // 0x7F is 127 of 255: the captured half and the picture beneath it each count for about one
    // half.
    EXPECT_EQ(rVertex.color[0][3], 0x7F);
    MinX = std::min(MinX, rVertex.pos[0]);
    MinY = std::min(MinY, rVertex.pos[1]);
    MaxX = std::max(MaxX, rVertex.pos[0]);
    MaxY = std::max(MaxY, rVertex.pos[1]);
  }
  // The drawn square is as large as the 64 by 64 target, so the capture is laid over the picture
  // without scaling.
  EXPECT_EQ(MaxX - MinX, 64.0f);
  EXPECT_EQ(MaxY - MinY, 64.0f);
  EXPECT_EQ(QF2D_GetOrigin()->X, 3.0f);
  EXPECT_EQ(QF2D_GetOrigin()->Y, 4.0f);
}

// --- The screen-space matrix ------------------------------------------------

TEST_F(MenuLibFrame, TheVirtualScreenFillsTheViewAtAnyDistance) {
  MenuLibDrawing Drawing;
  struct tRow {
    const char* m_pWhat;
    bool m_bWide;
    float m_Aspect;
    float m_HalfHeight;  // of the virtual screen, which is 1920 wide
    qfvector m_Location;
    qfvector m_Target;
    float m_Dist;
  };
  // The half heights follow from the width of 1920 and the aspect: 1920 * 9 / 16 = 1080, half of
  // it 540, and 1920 * 3 / 4 = 1440, half of it 720. The turned camera shows that the plane
  // follows the direction of view, and the distance of 3000 that the size grows with the distance.
  const tRow Rows[] = {
      {"16:9 menu camera", true, 16.0f / 9.0f, 540.0f, qfvector(0, 0, -1150), qfvector(0, 0, 0), 500.0f},
      {"16:9 turned camera", true, 16.0f / 9.0f, 540.0f, qfvector(300, 200, -900), qfvector(100, 50, 0), 500.0f},
      {"4:3 menu camera", false, 4.0f / 3.0f, 720.0f, qfvector(0, 0, -1150), qfvector(0, 0, 0), 500.0f},
      {"4:3 far plane", false, 4.0f / 3.0f, 720.0f, qfvector(-40, 10, -600), qfvector(0, 0, 0), 3000.0f},
  };
  for (const tRow& r : Rows) {
    SCOPED_TRACE(r.m_pWhat);
    TestSettings_SetWideScreen(r.m_bWide);
    // The squash would alter the picture's width on its own account, so it is off for the
    // measurement and on again after the loop.
    MSScreen_EnableWideScreenSquash(false);
    qfcamera Camera;
    QFCamera_Initialise(&Camera);
    Camera.AspectRatio = r.m_Aspect;
    Camera.Location = r.m_Location;
    Camera.Target = r.m_Target;
    Camera.Up = qfvector(0.0f, -1.0f, 0.0f);
    // The camera has to be current before the matrix is asked for, since GetScreenSpaceMatrix is
    // given only the distance.
    QFCamera_SetCurrent(nullptr, &Camera);
    const msmatrix Matrix = *m_pLib->GetScreenSpaceMatrix(r.m_Dist);
    tQF2DBox Screen;
    QF2D_GetScreenRect(&Screen);
    const float Width = Screen.BotRight.X - Screen.TopLeft.X;
    const float Height = Screen.BotRight.Y - Screen.TopLeft.Y;
    int32_t CornersHit = 0;
    for (const float SX : {-1.0f, 1.0f}) {
      for (const float SY : {-1.0f, 1.0f}) {
        // The virtual screen is centred on its origin, so its corners lie at plus and minus 960,
        // half of 1920, and at plus and minus the half height.
        const qfvector Virtual(SX * 960.0f, SY * r.m_HalfHeight, 0.0f);
        qfvector World;
        QFVector_TransformCoord(&World, &Virtual, &Matrix);
        qfvector Projected;
        float InverseW = 0.0f;
        QFCamera_WorldToScreen(&World, &Projected, &InverseW);
        // The negative reciprocal of InverseW is the depth in front of the camera. At a distance
        // of 500 it should be near -0.002, and the result may be off by 0.05.
        EXPECT_NEAR(-1.0f / InverseW, r.m_Dist, r.m_Dist * 1e-4f) << "on the plane in front of the camera";
        // Each corner of the virtual screen lands on a corner of the picture.
        const float U = (Projected.X - Screen.TopLeft.X) / Width;
        const float V = (Projected.Y - Screen.TopLeft.Y) / Height;
        // The distance from either edge is turned back from a fraction into screen units, so the
        // tolerance is half a unit whatever the size of the picture.
        const bool bLeftOrRight = std::fabs(U) * Width <= 0.5f || std::fabs(U - 1.0f) * Width <= 0.5f;
        const bool bTopOrBottom = std::fabs(V) * Height <= 0.5f || std::fabs(V - 1.0f) * Height <= 0.5f;
        EXPECT_TRUE(bLeftOrRight && bTopOrBottom) << Projected.X << ", " << Projected.Y;
        // The corner's number is 1 for the right side plus 2 for the bottom, and it picks the bit:
        // bottom right is 3 and sets 8. The four bits together give 0x0F, whereas two corners
        // falling on one spot would leave a bit unset.
        CornersHit |= 1 << ((U > 0.5f ? 1 : 0) + (V > 0.5f ? 2 : 0));
      }
    }
    EXPECT_EQ(CornersHit, 0x0F) << "four different corners";
  }
  TestSettings_SetWideScreen(false);
  MSScreen_EnableWideScreenSquash(true);
  // The camera of each row was local to the loop, so the menu's own is made current again.
  QFCamera_SetCurrent(nullptr, m_pLib->GetCamera());
}

// --- Memory ----------------------------------------------------------------------

// Claims made so far from the engine's heaps, all memory types.
int64_t ClaimsSoFar() {
  int64_t Claims = 0;
  for (const int32_t Heap : {0, 1}) {
    tXQMem_Heap* pHeap = tXQMem::GetHeap(XQMem_Heap(Heap));
    tXQMem_HeapI* pImpl = pHeap ? pHeap->GetImpl() : nullptr;
    // A heap that is not there adds nothing to the sum.
    if (!pImpl) continue;
    Claims += pImpl->m_NormMem.m_CurClaimNum + pImpl->m_SlowMem.m_CurClaimNum + pImpl->m_ByPassMem.m_CurClaimNum;
  }
  return Claims;
}

TEST_F(MenuLibFrame, AHundredFramesClaimNothing) {
  MenuLibDrawing Drawing;
  tMLScreen* pA = MakeScreen("steady", true);
  tMLScreen* pB = MakeScreen("overlay", true);
  // Handlers are attached as well, so the steady frames include raising events and not only
  // drawing.
  RecordEvents(pA, {tMenuLib::EVENT_PREFRAME, tMenuLib::EVENT_PRERENDER2D});
  m_pLib->InsertScreen(pA, tMLScreen::INSERT_LAST, false);
  m_pLib->InsertScreen(pB, tMLScreen::INSERT_LAST, false);
  tMLHistory::m_spCurrentScreen = pA;
  // One complete frame runs before the count is taken, because entering its steady state may claim
  // memory once. Only the hundred frames after it must claim none.
  m_pLib->Update(16.0f);
  m_pLib->Render(false);
  const int64_t Before = ClaimsSoFar();
  for (int32_t Frame = 0; Frame < 100; ++Frame) {
    // Measured steps take the same path as a running game, reading the clock in each frame.
    m_pLib->Update(tMenuLib::MEASURE_TIMESTEP);
    m_pLib->Render(false);
  }
  EXPECT_EQ(ClaimsSoFar(), Before);
}

// --- The menu lock -----------------------------------------------------------------

TEST_F(MenuLibFrame, UpdateWaitsForAThreadThatHoldsTheLock) {
  std::atomic<bool> bHeld{false};
  std::atomic<bool> bEntering{false};
  std::atomic<bool> bUpdated{false};
  std::atomic<bool> bUpdatedWhileHeld{false};
  std::thread Holder([&] {
    // Held until the end of the thread's function, so "Released" is written while the lock is
    // still taken and must come before any line of the update.
    tMenuLib::tLock Lock;
    bHeld = true;
    while (!bEntering) std::this_thread::yield();
    // However long the main thread runs meanwhile, its update cannot pass.
    for (int32_t i = 0; i < 2000; ++i) {
      // Only noted here and checked by the main thread after the join.
      if (bUpdated) bUpdatedWhileHeld = true;
      std::this_thread::yield();
    }
    FakeMenu_Record("Released");
  });
  while (!bHeld) std::this_thread::yield();
  // Tells the holder that the main thread is about to ask for the lock; its 2000 turns start only
  // then, so they overlap the waiting update.
  bEntering = true;
  m_pLib->Update(16.0f);
  bUpdated = true;
  // The join comes before the checks, so the flag and the log are no longer being written when
  // they are read.
  Holder.join();
  EXPECT_FALSE(bUpdatedWhileHeld);
  // If the update had not waited, "Videos" could stand before "Released".
  EXPECT_EQ(FakeMenu_Log(), (std::vector<std::string>{"Released", "Videos"}));
}

}  // namespace
