/*
 * Defines the shortcut, movement and quick navigation members of tMLScreen so that they write
 * their name and arguments to one mutex-guarded log instead of acting. Tests read that log as a
 * copy. They can also set a button mask per menu user, which GetAndZeroShortCutButtons hands out
 * once; that getter leaves no line in the log.
 */
#include "Support/Fakes/FakeControlNeighbours.h"

#include <mutex>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"

namespace {

struct tState {
  std::mutex m_Mutex;
  std::vector<std::string> m_Log;
  uint32_t m_ShortCutButtons[tMenuLib::MAXUSERS] = {};
};

tState& State() {
  static tState s_State;
  return s_State;
}

// Takes the lock itself, and std::mutex is not recursive, so a caller must not hold m_Mutex here.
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
  for (uint32_t& rButtons : r.m_ShortCutButtons) rButtons = 0;
}

std::vector<std::string> FakeControls_Log() {
  tState& r = State();
  std::lock_guard<std::mutex> Lock(r.m_Mutex);
  return r.m_Log;
}

// Leaves the button masks as they are, unlike FakeControls_Reset, so a test can drop the lines of
// its set-up and still have a shortcut pending.
void FakeControls_ClearLog() {
  tState& r = State();
  std::lock_guard<std::mutex> Lock(r.m_Mutex);
  r.m_Log.clear();
}

void FakeControls_SetShortCutButtons(int32_t User, uint32_t Buttons) {
  if (tMenuLib::IsUser(User)) State().m_ShortCutButtons[User] = Buttons;
}

// --- Quick navigation ---
tMLBaseControl* tMLScreen::MoveToNextQuickNavArea(int32_t User, int32_t ShortCut, int32_t SelectParam) {
  Record("MoveToNextQuickNavArea " + std::to_string(User) + " " + std::to_string(ShortCut) + " " +
         std::to_string(SelectParam));
  return nullptr;
}

// --- Shortcuts and movement ---
uint32_t tMLScreen::GetAndZeroShortCutButtons(int32_t User) {
  if (!tMenuLib::IsUser(User)) return 0;
  tState& r = State();
  std::lock_guard<std::mutex> Lock(r.m_Mutex);
  // Reading and clearing happen under one lock: a mask of 5 is returned once, and the next call
  // gives 0.
  const uint32_t Buttons = r.m_ShortCutButtons[User];
  r.m_ShortCutButtons[User] = 0;
  return Buttons;
}

bool tMLScreen::Movement(int32_t User) {
  Record("Movement " + std::to_string(User));
  return false;
}

void tMLScreen::ShortCutsPreMove(int32_t User) { Record("ShortCutsPreMove " + std::to_string(User)); }

void tMLScreen::ShortCutsPostMove(int32_t User) { Record("ShortCutsPostMove " + std::to_string(User)); }

void tMLScreen::tShortCut::Scan(tMLBaseControl* pCtrl, int32_t Level) {
  Record(std::string("Scan ") + NameOf(pCtrl) + " " + std::to_string(Level));
}
