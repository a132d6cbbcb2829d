#include "Support/Fakes/FakeControlNeighbours.h"

#include <cstdio>
#include <mutex>

#include "MenuLib/MLAnim.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLTable.h"

namespace {

struct tState {
  std::mutex m_Mutex;
  std::vector<std::string> m_Log;
  const tMLBaseControl* m_pRefusesHighlight = nullptr;
  tMLBaseControl* m_pFirstHighlightable = nullptr;
  bool m_bDataType = false;
  bool m_bChanged = false;
  void (*m_pFormattingHook)(tMLBaseControl*) = nullptr;
  uint32_t m_ShortCutButtons[tMenuLib::MAXUSERS] = {};
  int16_t m_MinWidth = 0;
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

class tFakeDataType : public tMLBaseControl::tDataType {
 public:
  bool UpdateText(tMLBaseControl* pCtrl) override {
    Record(std::string("UpdateText ") + NameOf(pCtrl));
    return State().m_bChanged;
  }
};

}  // namespace

void FakeControls_Reset() {
  tState& r = State();
  std::lock_guard<std::mutex> Lock(r.m_Mutex);
  r.m_Log.clear();
  r.m_pRefusesHighlight = nullptr;
  r.m_pFirstHighlightable = nullptr;
  r.m_bDataType = false;
  r.m_bChanged = false;
  r.m_pFormattingHook = nullptr;
  for (uint32_t& rButtons : r.m_ShortCutButtons) rButtons = 0;
  r.m_MinWidth = 0;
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

void FakeControls_SetDataType(bool bExists, bool bChanged) {
  State().m_bDataType = bExists;
  State().m_bChanged = bChanged;
}

void FakeControls_SetMinWidth(int16_t Width) { State().m_MinWidth = Width; }

void FakeControls_SetFormattingHook(void (*pHook)(tMLBaseControl*)) { State().m_pFormattingHook = pHook; }

void FakeControls_SetShortCutButtons(int32_t User, uint32_t Buttons) {
  if (tMenuLib::IsUser(User)) State().m_ShortCutButtons[User] = Buttons;
}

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

// --- Layout, links and fades ---
void tMLBaseControl::CheckIfLinkNeedsToBeHighlighted() { Record(std::string("CheckLink ") + GetName()); }

void tMLBaseControl::CalcPositions() { Record(std::string("CalcPositions ") + GetName()); }

// --- The pop-up menus and tooltips ---
void tMLScreen::OpenMenu(int32_t, tMLBaseControl*, tMLBaseControl*, int32_t, tMLBaseControl*, int32_t) {}

void tMLScreen::CloseMenu(bool All, bool UpdateDS, int32_t Value, bool NoSound) {
  Record("CloseMenu " + std::to_string(All) + " " + std::to_string(UpdateDS) + " " + std::to_string(Value) + " " +
         std::to_string(NoSound));
}

void tMLScreen::SetAutoCloseMenu(bool) {}

int32_t tMLScreen::GetNumMenusOpen() { return 0; }

bool tMLScreen::IsMenuOpen(const tMLBaseControl*) { return false; }

tMLBaseControl* tMLScreen::CheckCtrlInOpenMenuOrScreen(tMLBaseControl*) { return nullptr; }

tMLBaseControl* tMLScreen::MoveToNextQuickNavArea(int32_t, int32_t, int32_t) { return nullptr; }

bool tMLScreen::MouseOver(int32_t User, tMLBaseControl* pOver) {
  Record(std::string("MouseOver ") + GetName() + " " + std::to_string(User) + " " + NameOf(pOver));
  return false;
}

void tMLScreen::CloseToolTip() { Record("CloseToolTip"); }

// --- Shortcuts and the pointer highlight ---
uint32_t tMLScreen::GetAndZeroShortCutButtons(int32_t User) {
  if (!tMenuLib::IsUser(User)) return 0;
  tState& r = State();
  std::lock_guard<std::mutex> Lock(r.m_Mutex);
  const uint32_t Buttons = r.m_ShortCutButtons[User];
  r.m_ShortCutButtons[User] = 0;
  return Buttons;
}

void tMLScreen::ReceivedDigitalInput(int32_t User) {
  Record(std::string("ReceivedDigitalInput ") + GetName() + " " + std::to_string(User));
}

// --- Movement, selection and the virtual cursors ---
void tMLScreen::SetCursor(int32_t User, bool X, bool Y) {
  Record("SetCursor " + std::to_string(User) + " " + std::to_string(X) + " " + std::to_string(Y));
}

bool tMLScreen::Movement(int32_t User) {
  Record("Movement " + std::to_string(User));
  return false;
}

void tMLScreen::ShortCutsPreMove(int32_t User) { Record("ShortCutsPreMove " + std::to_string(User)); }

void tMLScreen::ShortCutsPostMove(int32_t User) { Record("ShortCutsPostMove " + std::to_string(User)); }

void tMLScreen::NormalSelection(int32_t User) { Record("NormalSelection " + std::to_string(User)); }

void tMLScreen::MenuSelection(int32_t User, bool OpenMenu) {
  Record("MenuSelection " + std::to_string(User) + " " + std::to_string(OpenMenu));
}

void tMLScreen::tShortCut::Scan(tMLBaseControl* pCtrl, int32_t Level) {
  Record(std::string("Scan ") + NameOf(pCtrl) + " " + std::to_string(Level));
}

// --- The control's neighbours ---
tMLBaseControl::tDataType* tMLBaseControl::tDataType::GetDataType(int32_t Index) {
  static tFakeDataType s_Type;
  if (State().m_bDataType && Index != NO_DATA_TYPE) return &s_Type;
  return Index >= 0 && Index < m_NumDataTypes ? m_pDataTypes[Index] : nullptr;
}

void tMLBaseControl::Initialise() {}

tMLBaseControl* tMLBaseControl::HitTest(const tMLCursorInfo&, bool, int32_t) { return nullptr; }

bool tMLBaseControl::IsPointInside(const tMLCursorInfo&) { return false; }

void tMLBaseControl::TransformCursor(tMLCursorInfo&) {}

int16_t tMLBaseControl::GetMinWidth() {
  Record(std::string("GetMinWidth ") + GetName() + " '" + (GetText() ? GetText() : "") + "'");
  return State().m_MinWidth;
}

int16_t tMLBaseControl::GetMinHeight(int16_t) { return 0; }

void tMLBaseControl::Render(uint32_t) {}

bool tMLBaseControl::SetVerticalPosition() { return false; }

void tMLBaseControl::SetHorizontalSize() {}

void tMLBaseControl::CalcMinHorizontalSize() {}

void tMLBaseControl::CalculateFormatting(bool, int32_t, uint32_t) {
  Record(std::string("CalculateFormatting ") + GetName());
  if (void (*pHook)(tMLBaseControl*) = State().m_pFormattingHook) pHook(this);
}

void tMLBaseControl::DrawBoundary(uint32_t Colour) {
  char Text[32];
  std::snprintf(Text, sizeof(Text), " %X", Colour);
  Record(std::string("DrawBoundary ") + GetName() + Text);
}

// --- Tables ---
void tMLTableD::SetSortColumn(int32_t Column, int32_t Dir) {
  Record("SetSortColumn " + std::string(GetName()) + " " + std::to_string(Column) + " " + std::to_string(Dir));
}
