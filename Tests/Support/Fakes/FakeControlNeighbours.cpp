#include "Support/Fakes/FakeControlNeighbours.h"

#include <mutex>

#include "MenuLib/MLAnim.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"

namespace {

struct tState {
  std::mutex m_Mutex;
  std::vector<std::string> m_Log;
  const tMLBaseControl* m_pRefusesHighlight = nullptr;
  tMLBaseControl* m_pFirstHighlightable = nullptr;
};

tState& State() {
  static tState s_State;
  return s_State;
}

void Record(const std::string& Line) {
  tState& r = State();
  std::lock_guard<std::mutex> Lock(r.m_Mutex);
  r.m_Log.push_back(Line);
}

const char* NameOf(const tQFAsset* pAsset) { return pAsset ? pAsset->GetName() : "null"; }

}  // namespace

void FakeControls_Reset() {
  tState& r = State();
  std::lock_guard<std::mutex> Lock(r.m_Mutex);
  r.m_Log.clear();
  r.m_pRefusesHighlight = nullptr;
  r.m_pFirstHighlightable = nullptr;
}

std::vector<std::string> FakeControls_Log() {
  tState& r = State();
  std::lock_guard<std::mutex> Lock(r.m_Mutex);
  return r.m_Log;
}

void FakeControls_ClearLog() {
  tState& r = State();
  std::lock_guard<std::mutex> Lock(r.m_Mutex);
  r.m_Log.clear();
}

void FakeControls_SetRefusesHighlight(const tMLBaseControl* pCtrl) { State().m_pRefusesHighlight = pCtrl; }


void FakeControls_SetFirstHighlightable(tMLBaseControl* pCtrl) { State().m_pFirstHighlightable = pCtrl; }


// --- The screen ---
void tMLScreen::CheckHighlight(int32_t StartUser, tMLBaseControl* pCtrl, tMLBaseControl* pMoveTo) {
  Record("CheckHighlight " + std::to_string(StartUser) + " " + NameOf(pCtrl) + " " + NameOf(pMoveTo));
}

// --- Highlight rules ---
bool tMLBaseControl::GetAcceptHighlight(bool, int32_t, bool, bool, int32_t) {
  return this != State().m_pRefusesHighlight;
}

tMLBaseControl* tMLBaseControl::FindHighlightableControl(int32_t, bool, int32_t) {
  return State().m_pFirstHighlightable;
}

void tMLBaseControl::EnsureVisible(tMLBaseControl* pSecondary, bool ReCentre) {
  Record("EnsureVisible " + std::string(GetName()) + " " + NameOf(pSecondary) + " " + std::to_string(ReCentre));
}

void tMLScreen::SetHighlight(int32_t User, tHighlightChangeReason Reason, tMLBaseControl* pCtrl, int32_t Link, bool) {
  Record("SetHighlight " + std::to_string(User) + " " + std::to_string(Reason) + " " + NameOf(pCtrl) + " " +
         std::to_string(Link));
  for (int32_t u = 0; u < tMenuLib::MAXUSERS; ++u)
    if (User == u || User == -1) m_pHighlighted[u] = pCtrl;
}

void tMLScreen::ResetHighlight(int32_t User) { Record("ResetHighlight " + std::to_string(User)); }

// --- The pop-up menus and tooltips ---
void tMLScreen::OpenMenu(int32_t, tMLBaseControl*, tMLBaseControl*, int32_t, tMLBaseControl*, int32_t) {}

void tMLScreen::CloseMenu(bool All, bool UpdateDS, int32_t Value, bool NoSound) {
  Record("CloseMenu " + std::to_string(All) + " " + std::to_string(UpdateDS) + " " + std::to_string(Value) + " " +
         std::to_string(NoSound));
}

void tMLScreen::SetAutoCloseMenu(bool) {}

bool tMLScreen::IsMenuOpen(const tMLBaseControl*) { return false; }

tMLBaseControl* tMLScreen::CheckCtrlInOpenMenuOrScreen(tMLBaseControl*) { return nullptr; }

bool tMLScreen::MouseOver(int32_t User, tMLBaseControl* pOver) {
  Record(std::string("MouseOver ") + GetName() + " " + std::to_string(User) + " " + NameOf(pOver));
  return false;
}

void tMLScreen::CloseToolTip() { Record("CloseToolTip"); }

void tMLScreen::ReceivedDigitalInput(int32_t User) {
  Record(std::string("ReceivedDigitalInput ") + GetName() + " " + std::to_string(User));
}

// --- Selection, the virtual cursors and the pointer highlight ---
void tMLScreen::SetCursor(int32_t User, bool X, bool Y) {
  Record("SetCursor " + std::to_string(User) + " " + std::to_string(X) + " " + std::to_string(Y));
}

void tMLScreen::NormalSelection(int32_t User) { Record("NormalSelection " + std::to_string(User)); }

void tMLScreen::MenuSelection(int32_t User, bool OpenMenu) {
  Record("MenuSelection " + std::to_string(User) + " " + std::to_string(OpenMenu));
}

// --- The control's neighbours ---

tMLBaseControl* tMLBaseControl::HitTest(const tMLCursorInfo&, bool, int32_t) { return nullptr; }

bool tMLBaseControl::IsPointInside(const tMLCursorInfo&) { return false; }

void tMLBaseControl::TransformCursor(tMLCursorInfo&) {}
