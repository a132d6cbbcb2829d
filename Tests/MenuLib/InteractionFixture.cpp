/*
 * Drives a menu screen, written as XML to a temporary disc, one frame at a time, and logs what its
 * controls and highlight events report. SetUp prepares the file layer, the controller and the
 * loader settings; Load then reads the screen and makes it current, after which geometry and
 * highlight are written straight into it and Update feeds one pad sample through the library. The
 * recording callbacks are plain functions, so they reach the test through the static log and veto
 * pointer. Load has to come before the calls that use m_pScreen, and TearDown resets the static
 * state that would outlive a test.
 */
#include "InteractionFixture.h"

#include "MenuLib/MLHistory.h"
#include "MenuLib/MLXML.h"
#include "Platform/DVD.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "Support/FileLayerFixture.h"
#include "Support/InputFixture.h"
#include "MenuStackTestSupport.h"

std::vector<std::string> InteractionFixture::s_Log;
tMLBaseControl* InteractionFixture::s_pVetoes = nullptr;

namespace {

// The veto works through the library's ignore flag, not a return value, and the question is logged
// even when it is refused: asking "boxed" for user 0 with no parent writes "select boxed 4 0
// null".
void RecordSelect(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void*) {
  if (Action == ACTION_PREGAINFOCUS && pCtrl == InteractionFixture::s_pVetoes)
    tMLBaseControl::SetIgnoreAcceptHighlight(true);
  // Every frame's call before movement is not a selection.
  if (Action == ACTION_PREMOVEMENT) return;
  InteractionFixture::s_Log.push_back("select " + std::string(pCtrl ? pCtrl->GetName() : "null") + " " +
                                      std::to_string(Action) + " " + std::to_string(User) + " " +
                                      (pParent ? pParent->GetName() : "null"));
}

void* RecordChange(const char* pWho, tMLScreen*, int32_t Reason, void* pCtrl, void* pUser) {
  // The user is a small number carried in a pointer argument, so it is converted back and must not
  // be dereferenced.
  InteractionFixture::s_Log.push_back(std::string(pWho) + " " + std::to_string(Reason) + " " +
                                      (pCtrl ? static_cast<tMLBaseControl*>(pCtrl)->GetName() : "null") + " " +
                                      std::to_string(reinterpret_cast<intptr_t>(pUser)));
  return nullptr;
}
void* ScreenChange(tMLScreen* p, int32_t r, void* c, void* u, void*) { return RecordChange("screen", p, r, c, u); }
void* GlobalChange(tMLScreen* p, int32_t r, void* c, void* u, void*) { return RecordChange("global", p, r, c, u); }

// Every control of the subtree.
template <typename F>
void ForEach(tMLBaseControl* pCtrl, F&& Fn) {
  // The walk covers pCtrl's later siblings as well as its descendants, and Fn sees a control
  // before its children.
  for (tMLBaseControl* p = pCtrl; p; p = p->GetNext()) {
    Fn(p);
    ForEach(p->GetChild(), Fn);
  }
}

}  // namespace

void InteractionFixture::SetUp() {
  MenuUsersFixture::SetUp();
  HostDVDSetFolders(m_Disc.Path(), m_Disc.Path() + "-out");
  EnsureFileLayer();
  // These loader settings are static, so values left by an earlier test would otherwise apply to
  // this one.
  tMLXML::SetLoadPollFn(nullptr, nullptr);
  tMLXML::m_MinLoadPercent = 0;
  tMLXML::m_MaxLoadPercent = 100;
  MenuStack_Reset();
  s_Log.clear();
  s_pVetoes = nullptr;
  Connect(0);
  m_pLib->SetAllowedUserMask(0, 1);
  // Cleared last, so that reports raised during set-up are not counted against the test.
  m_Asserts.Clear();
}

void InteractionFixture::TearDown() {
  tMLScreen::SetGlobalEvent(tMenuLib::EVENT_HIGHLIGHTCHANGE, nullptr);
  // A test that never called Load has no screen, hence the check; the pointers go while the screen
  // is still there to be written.
  for (int32_t Level = 0; Level < tMLScreen::MAXLEVELS; ++Level)
    for (int32_t User = 0; User < tMenuLib::MAXUSERS; ++User)
      if (m_pScreen) m_pScreen->m_pScrollingBar[Level][User] = nullptr;
  tMLHistory::m_spCurrentScreen = nullptr;
  tMLScreen::m_sAutoMove[0] = tMLScreen::m_sAutoMove2[0] = 0;
  tMLScreen::m_sQuickNaved = false;
  tMLScreen::m_spCurrentShortCutOpenArea = nullptr;
  tMLScreen::m_sMuteOpenMenu = false;
  tMLBaseControl::SetIgnoreAcceptHighlight(false);
  MenuStack_Reset();
  tMLXML::ReleaseCache();
  m_pScreen = nullptr;
  s_Log.clear();
  MenuUsersFixture::TearDown();
}

tMLScreen* InteractionFixture::Load(const std::string& Body) {
  m_Disc.Write("Screens/t.xml", "<MenuLib>" + Body + "</MenuLib>");
  // The folders are set again because the file was written after SetUp set them.
  HostDVDSetFolders(m_Disc.Path(), m_Disc.Path() + "-out");
  m_pScreen = MakeScreen("t", false);
  m_pScreen->Load(false);
  tMLHistory::m_spCurrentScreen = m_pScreen;
  // A pending refresh would lay the controls out again and overwrite the boxes given by Place.
  m_pScreen->RemoveUpdate(0xFFFFFFFFu);
  for (int32_t User = 0; User < tMenuLib::MAXUSERS; ++User) {
    m_pScreen->m_pHighlighted[User] = nullptr;
    m_pScreen->m_pHighlightBeforeMouseOver[User] = nullptr;
  }
  return m_pScreen;
}

tMLBaseControl* InteractionFixture::C(const std::string& Name) const {
  const std::string Path = GroupPath() + "/t/" + Name;
  tMLBaseControl* pCtrl = tMLBaseControl::Find(Path.c_str(), false);
  // Find hands out a reference, which is dropped at once: the caller gets a borrowed pointer that
  // is good only while the screen keeps the control.
  if (pCtrl) pCtrl->DecRef();
  return pCtrl;
}

void InteractionFixture::Place(const std::string& Name, int16_t X, int16_t Y, int16_t Width, int16_t Height,
                               int16_t Total) {
  tMLBaseControl* p = C(Name);
  // A failed ASSERT leaves only this function, so the test itself carries on with the control
  // unplaced.
  ASSERT_NE(p, nullptr) << Name;
  p->SetPosition(X, Y);
  p->SetCurrentWidth(Width);
  p->SetCurrentHeight(Height);
  if (Total >= 0) p->m_TotalHeight = Total;
}

void InteractionFixture::RecordSelects() {
  tMLSelectFunc* pFn = tMLBaseControl::CreateFunction((GroupPath() + "/FRecord").c_str(), RecordSelect);
  ForEach(m_pScreen->GetRoot(), [pFn](tMLBaseControl* p) { p->SetSelectFn(pFn); });
}

void InteractionFixture::RecordHighlightChanges() {
  m_pScreen->SetScreenEvent(tMenuLib::EVENT_HIGHLIGHTCHANGE,
                            tMLScreenEventFunc::Create((GroupPath() + "/EScreen").c_str(), ScreenChange));
  tMLScreen::SetGlobalEvent(tMenuLib::EVENT_HIGHLIGHTCHANGE,
                            tMLScreenEventFunc::Create((GroupPath() + "/EGlobal").c_str(), GlobalChange));
}

void InteractionFixture::Highlight(const std::string& Name) {
  tMLBaseControl* p = C(Name);
  m_pScreen->m_pHighlighted[0] = p;
  m_pScreen->m_pHighlightBeforeMouseOver[0] = p;
  // A name that is not on the screen clears the highlight, and a state other than NORMAL is kept.
  if (p && p->GetState() == NORMAL) p->SetState(OVER);
}

void InteractionFixture::Update(uint32_t Held, bool Pointer, float X, float Y) {
  KPADStatus k = InputFixture::Resting();
  k.hold = Held;
  if (Pointer) {
    k.pos = {X, Y};
    k.dpd_valid_fg = 1;
  }
  HostKPADInject(0, &k, 1);
  m_pInput->Poll();
  m_pLib->Update(16.667f);
  // The clock moves after the library's update, by the same 16.667 ms the update was given.
  m_Clock.AdvanceTicks(OSMicrosecondsToTicks(16667));
}
