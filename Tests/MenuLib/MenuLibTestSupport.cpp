/*
 * Turns what the menu does into lines of text in one log and gives each test a clean menu to work
 * on. A recording handler is installed as a function asset whose data says which event it stands
 * for; when called, it logs a line and returns the answer stored for that screen and event. The
 * recording screen and root log their calls to the same log, so events and tree work can be
 * compared in one order. The menu library is initialised once per process, so SetUp and TearDown
 * have to reset the static state between tests.
 */
#include "MenuLibTestSupport.h"

#include <cstdio>
#include <deque>

#include "MenuLib/MLHistory.h"
#include "QF2D/QF2D.h"
#include "QF3D/TEV.h"
#include "QF3D/WIILightManager.h"
#include "QFAsset/QFAssetPool.h"
#include "Support/MenuScreens.h"
#include "Support/TestSettings.h"
#include "Support/Fakes/FakeGraphicsNeighbours.h"
#include "Support/Fakes/FakeMenuNeighbours.h"
#include "XQMem/XQMem.h"

namespace {

// The handler's arguments do not say which event was raised, so each function asset carries it
// here.
struct tHandlerInfo {
  tMenuLib::tEvents m_Event;
  bool m_bGlobal;
};

// Handler records live for the process: the function assets that point at
// them stay in the asset tree.
std::deque<tHandlerInfo>& Infos() {
  // A deque leaves its elements in place when one is added at the end. A vector could move them
  // and leave the function assets with dangling pointers.
  static std::deque<tHandlerInfo> s_Infos;
  return s_Infos;
}

// The key is a screen with an event. A null screen stands for the global handler.
std::map<std::pair<const tMLScreen*, int32_t>, void*>& Answers() {
  static std::map<std::pair<const tMLScreen*, int32_t>, void*> s_Answers;
  return s_Answers;
}

void* RecordingHandler(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pData) {
  const tHandlerInfo& rInfo = *static_cast<const tHandlerInfo*>(pData);
  const std::string Line = MenuLibTest_EventLine(rInfo.m_Event, pScreen, Param1, pParam2, pParam3);
  FakeMenu_Record(rInfo.m_bGlobal ? "Global " + Line : Line);
  // The global handler looks under null even when it is called for a screen, so its answer does
  // not mix with that screen's own. An event without a stored answer returns null.
  const auto Found = Answers().find({rInfo.m_bGlobal ? nullptr : pScreen, rInfo.m_Event});
  return Found == Answers().end() ? nullptr : Found->second;
}

tHandlerInfo* NewInfo(tMenuLib::tEvents Event, bool bGlobal) {
  Infos().push_back({Event, bGlobal});
  return &Infos().back();
}

// Only ever counts up. Function assets stay in the tree after a test, so a group path used twice
// would meet the old ones.
int32_t s_GroupCounter = 0;

}  // namespace

void tTestScreen::ReleaseHistory(int32_t Data1, void* pHistory) {
  char Text[128];
  std::snprintf(Text, sizeof(Text), "ReleaseHistory %s %d %ld", GetName(), Data1,
                static_cast<long>(reinterpret_cast<intptr_t>(pHistory)));
  FakeMenu_Record(Text);
}

void tRecordingRoot::ReleaseResources() {
  // Logged before the base class runs, so whatever that call logs comes after the line of the
  // root.
  FakeMenu_Record(std::string("ReleaseResources ") + GetName());
  tMLBaseControl::ReleaseResources();
}

void tRecordingRoot::SetTextFromData(bool UpdateThisControl) {
  FakeMenu_Record(std::string("SetTextFromData ") + GetName() + (UpdateThisControl ? " 1" : " 0"));
  tMLBaseControl::SetTextFromData(UpdateThisControl);
}

uint8_t tRecordingRoot::Draw(tMLBaseControl* pScrollingBar, uint8_t ParentTransition, uint32_t Modulate) {
  FakeMenu_Record(std::string("Draw ") + GetName());
  // A root without a style is only recorded.
  return GetStyle() ? tMLBaseControl::Draw(pScrollingBar, ParentTransition, Modulate) : 255;
}

void tRecordingRoot::ClaimResources() {
  FakeMenu_Record(std::string("ClaimResources ") + GetName());
  tMLBaseControl::ClaimResources();
}

MenuLibDrawing::MenuLibDrawing()
    : m_GX(HostGXBackendKind::Recording, &GXEurgb60Hz480IntDf), m_Screen(GXEurgb60Hz480IntDf) {
  TestSettings_SetWideScreen(false);
  tTEV::SetDirty();
  tWIILightManager::Get()->Reset();
  QF2D_Initialise();
  QF2D_Set3D(nullptr);
  // Setting up the renderer may itself issue graphics commands. Clearing last leaves only those of
  // the test in the recording.
  m_GX.Recording().Clear();
}

MenuLibDrawing::~MenuLibDrawing() {
  QF2D_Set3D(nullptr);
  tTEV::Shutdown();
}

std::vector<std::string>& SoundLog() {
  static std::vector<std::string> s_Log;
  return s_Log;
}

tRecordingCursor& MenuLibTest_Cursor() {
  static tRecordingCursor s_Cursor;
  return s_Cursor;
}

void MenuLibTest_Initialise() {
  static bool s_bDone = false;
  if (s_bDone) return;
  s_bDone = true;
  tQFCursor::SetCursor(&MenuLibTest_Cursor(), false);
  tMenuLib::Get()->Initialise(nullptr, true);
}

std::string MenuLibTest_EventLine(tMenuLib::tEvents Event, const tMLScreen* pScreen, int32_t Param1,
                                  const void* pParam2, const void* pParam3) {
  // Pointers are printed as decimal numbers, so Ptr(77) reads 77. A line too long for the buffer
  // is cut. The event indexes the name table unchecked and must be in range.
  char Text[192];
  std::snprintf(Text, sizeof(Text), "%s %s %d %ld %ld", tMenuLib::s_pEventNames[Event],
                pScreen ? pScreen->GetName() : "null", Param1, static_cast<long>(reinterpret_cast<intptr_t>(pParam2)),
                static_cast<long>(reinterpret_cast<intptr_t>(pParam3)));
  return Text;
}

void MenuLibTest_SetAnswer(const tMLScreen* pScreen, tMenuLib::tEvents Event, void* pAnswer) {
  Answers()[{pScreen, Event}] = pAnswer;
}

tMLScreenEventFunc* MenuLibTest_RecordingFunc(const std::string& Path, tMenuLib::tEvents Event) {
  tMLScreenEventFunc* pFunc = tMLScreenEventFunc::Create(Path.c_str(), RecordingHandler);
  // The record is marked as global, so this function logs with the "Global" prefix even if a test
  // puts it in a screen's slot.
  if (pFunc) pFunc->SetData(NewInfo(Event, true));
  return pFunc;
}

void MenuLibFixture::SetUp() {
  MenuLibTest_Initialise();
  m_pLib = tMenuLib::Get();
  FakeMenu_Reset();
  FakeGraphics_Reset();
  Answers().clear();
  m_GroupPath = "//MenuLibTest" + std::to_string(++s_GroupCounter);
  tQFAssetPool::CreateGroup(m_GroupPath.c_str(), true);
}

void MenuLibFixture::CloseScreens() {
  MenuScreens_CloseAll(m_pLib);
}

// Tests with a table of rows also call this between rows, so it must leave everything ready for
// another SetUp. Screens are closed first, because the stack holds a reference on each open one.
void MenuLibFixture::TearDown() {
  CloseScreens();
  for (int32_t Event = 0; Event < tMenuLib::EVENT_NUMEVENTS; ++Event)
    tMLScreen::SetGlobalEvent(static_cast<tMenuLib::tEvents>(Event), nullptr);
  tMLHistory::m_spCurrentScreen = nullptr;
  tMLScreen::m_spUpdateTextAndPositionScreen = nullptr;
  tMLHistory::m_sOpenAsSubScreen = false;
  tMLHistory::m_sChangeScreenReason = tMLHistory::CHANGESCREEN_GOTO;
  tMenuLib::m_pGoToScreen = nullptr;
  tMenuLib::m_Data1 = 0;
  tMenuLib::m_sKeepCurScreenOpen = false;
  m_pLib->SetAnimList(nullptr);
  // Screens go before roots, so releasing a screen cannot meet a root already deleted. The lists
  // are then cleared, or a second TearDown would release the same objects again.
  for (tMLScreen* pScreen : m_Screens) pScreen->Release();
  for (tMLBaseControl* pRoot : m_Roots) QFDelete(pRoot);
  m_Screens.clear();
  m_Roots.clear();
  Answers().clear();
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  FakeGraphics_Reset();
}

// The fixture keeps the reference from construction and releases it in TearDown, so a test must
// not release the screen itself.
tMLScreen* MenuLibFixture::MakeScreen(const std::string& Name, bool bRoot) {
  tQFAssetPool::SetGroup(m_GroupPath.c_str());
  tMLScreen* pScreen = new (XQMEM_NORMAL, __LINE__, __FILE__) tTestScreen(Name.c_str());
  m_Screens.push_back(pScreen);
  if (bRoot) {
    const std::string RootName = Name + "_root";
    tMLBaseControl* pRoot = new (XQMEM_NORMAL, __LINE__, __FILE__) tRecordingRoot(RootName.c_str());
    m_Roots.push_back(pRoot);
    pScreen->SetRoot(pRoot);
  }
  return pScreen;
}

void MenuLibFixture::RecordEvents(tMLScreen* pScreen, std::initializer_list<tMenuLib::tEvents> Events) {
  for (tMenuLib::tEvents Event : Events) {
    // For a screen "a" in the first group this gives "//MenuLibTest1/aEventPreFrame", a separate
    // asset for each screen and event.
    const std::string Path = m_GroupPath + "/" + pScreen->GetName() + "Event" + tMenuLib::s_pEventNames[Event];
    tMLScreenEventFunc* pFunc = tMLScreenEventFunc::Create(Path.c_str(), RecordingHandler);
    // On failure this leaves only the helper, and the calling test goes on without the remaining
    // handlers.
    ASSERT_NE(pFunc, nullptr) << Path;
    pFunc->SetData(NewInfo(Event, false));
    pScreen->SetScreenEvent(Event, pFunc);
  }
}

void MenuLibFixture::RecordGlobalEvents(std::initializer_list<tMenuLib::tEvents> Events) {
  for (tMenuLib::tEvents Event : Events) {
    const std::string Path = m_GroupPath + "/Global" + tMenuLib::s_pEventNames[Event];
    tMLScreen::SetGlobalEvent(Event, MenuLibTest_RecordingFunc(Path, Event));
  }
}

// A release build is expected to report nothing, so there the check is that no message came at
// all, whatever Text says.
void MenuLibFixture::ExpectMessage(const std::string& Text) {
  if (ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  } else {
    EXPECT_TRUE(m_Asserts.Contains(Text)) << m_Asserts.Describe();
  }
}

// Names run from the bottom of the stack to the top, so the last one is the top screen.
std::vector<std::string> MenuLibFixture::StackNames() const {
  std::vector<std::string> Names;
  for (int32_t i = 0; i < m_pLib->GetNumScreens(); ++i) Names.push_back(m_pLib->GetScreen(i)->GetName());
  return Names;
}
