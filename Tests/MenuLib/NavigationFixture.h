// What the movement, shortcut and quick-navigation suites share: control
// trees built in code with exact geometry, styles that take the highlight or
// not, the current screen, a recording sound interface and the pop-up stack's
// fake.
//
//   class MyTest : public NavigationFixture {};
//   TEST_F(MyTest, Moves) {
//     tMLBaseControl* pRoot = Root();
//     tMLBaseControl* pA = Button("a", pRoot, 0, 0, 100, 50);
//     tMLBaseControl* pB = Button("b", pRoot, 100, 0, 100, 50, true);   // on a's line
//     EXPECT_EQ(Right(pA), pB);
//   }
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuUsersFixture.h"

class NavigationFixture : public MenuUsersFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The current screen "nav" with a root box of 640 x 480 at (0, 0), user 0
  // active; made once per test.
  tMLBaseControl* Root();
  tMLScreen* Screen() { return m_pScreen; }
  // A style of that name made once (the test releases it): it takes the
  // highlight when bAccept.
  tMLStyle* Style(const std::string& Name, bool bAccept);
  // A control at (X, Y) of its parent's content, W x H; bSameLine: it
  // continues the previous sibling's line.
  tMLBaseControl* Place(tMLBaseControl* pCtrl, int16_t X, int16_t Y, int16_t W, int16_t H, bool bSameLine);
  // A control with the style "button" (takes the highlight).
  tMLBaseControl* Button(const char* pName, tMLBaseControl* pParent, int16_t X, int16_t Y, int16_t W, int16_t H,
                         bool bSameLine = false);
  // A container with the style "box" (does not take the highlight itself).
  tMLBaseControl* Box(const char* pName, tMLBaseControl* pParent, int16_t X, int16_t Y, int16_t W, int16_t H,
                      bool bSameLine = false);
  // A scroll container (box style) with Rows rows of RowHeight named
  // <name>0 ..., its window W x H, scrolled to Offset.
  tMLBaseControl* List(const char* pName, tMLBaseControl* pParent, int16_t X, int16_t Y, int16_t W, int16_t H,
                       int32_t Rows, int16_t RowHeight, int16_t Offset);
  // A row of List (the Index-th).
  tMLBaseControl* Row(const char* pList, int32_t Index);
  // Gives a control links: one box per entry (left, top, right, bottom in
  // its parent's content), entries of one line sharing their top.
  void Links(tMLBaseControl* pCtrl, const std::vector<std::vector<float>>& Boxes);
  // The screen's sound lines that played a named sound.
  int32_t Played(const std::string& Sound) const;

  tMLScreen* m_pScreen = nullptr;
  tQFSnd* m_pSavedSnd = nullptr;
  tRecordingSnd m_Snd;
  std::vector<tMLBaseControl*> m_Made;
  // Names and link texts that must stay where they are.
  std::deque<std::string> m_LinkTexts;
};
