// What the highlight, selection, hit-test, acceptance and scrolling suites
// share: a screen read from a small description the test writes (its styles
// in the same file), made the history's current screen; controller 0 bound
// to menu user 0 and driven through tMenuLib::Update; recording select
// functions and highlight-change handlers.
//
//   class MyTest : public InteractionFixture {};
//   TEST_F(MyTest, Selects) {
//     Load("<style Id='b' AllowHighlight='true'/><basectrl Id='croot'><basectrl Id='x' Style='b'/></basectrl>");
//     Place("x", 0, 0, 100, 40);                 // geometry set by the test
//     Highlight("x");
//     Update({KPAD_BUTTON_A});
//     Update({});                               // released: "select x 0 0 ..."
//   }
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"
#include "MenuUsersFixture.h"
#include "Platform/KPAD.h"
#include "Support/TempFolder.h"

class InteractionFixture : public MenuUsersFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:
  // Writes "Screens/t.xml" as <MenuLib>Body</MenuLib>, reads it into a
  // screen "t" that becomes the history's current screen, and clears its
  // refresh bits (the test sets geometry itself).
  tMLScreen* Load(const std::string& Body);
  // The control of that name on the screen (null when there is none).
  tMLBaseControl* C(const std::string& Name) const;
  // Sets a control's box in its parent's content (and its vertical scroll
  // content height when given).
  void Place(const std::string& Name, int16_t X, int16_t Y, int16_t Width, int16_t Height, int16_t Total = -1);
  // Gives every control of the screen the recording select function
  // "select <control> <action> <user> <parent or null>" (lines in Log()).
  void RecordSelects();
  // The screen's and the global highlight-change handlers write "screen
  // <reason> <control or null> <user>" and "global ...".
  void RecordHighlightChanges();
  // Highlights the control for user 0 directly (no events recorded before).
  void Highlight(const std::string& Name);
  // One frame: controller 0 holds Held (with the pointer at (X, Y) in the
  // picture when Pointer), tMenuLib::Update, one frame of the clock.
  void Update(uint32_t Held, bool Pointer = false, float X = 0.0f, float Y = 0.0f);

  std::vector<std::string>& Log() { return s_Log; }
  static std::string NameOf(const tMLBaseControl* pCtrl) { return pCtrl ? pCtrl->GetName() : "null"; }

  tMLScreen* m_pScreen = nullptr;
  TempFolder m_Disc{"orbian-interact"};
  static std::vector<std::string> s_Log;
  // What the recording select function does on ACTION_PREGAINFOCUS for this
  // control: veto (null: none).
  static tMLBaseControl* s_pVetoes;
};
