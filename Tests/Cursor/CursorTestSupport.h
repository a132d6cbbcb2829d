// What the cursor suites share: the input module with injected remotes, the
// menu library with four claimed cursors bound to menu users 0 to 3, screens
// built in code and a fixed frame time of 1/60 s.
//
//   class MyTest : public CursorFixture {};
//   TEST_F(MyTest, Moves) {
//     tMLScreen* pA = MakeScreen("a", -1000, -600, 2000, 1600);
//     GoTo(pA);                                // through the real history
//     Remote(0).m_Pointer = {0.1f, 0.2f};      // remote 0's pointer, -1 ... 1
//     Frame();                                 // the input poll, then every cursor's Poll
//   }
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Cursor/Cursor.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "MenuLib/MLStyle.h"
#include "Platform/KPAD.h"
#include "Support/AssertRecorder.h"
#include "Support/InputFixture.h"

class tMLControl3;

// What one remote sends each frame.
struct RemoteState {
  bool m_bConnected = false;
  uint32_t m_Hold = 0;  // KPAD_BUTTON_... bits
  bool m_bPointerOn = false;
  float m_PointerX = 0.0f, m_PointerY = 0.0f;  // -1 ... 1
  float m_AccX = 0.0f, m_AccY = -1.0f, m_AccZ = 0.0f;
  float m_StickX = 0.0f, m_StickY = 0.0f;  // a two-stick controller's left stick
};

class CursorFixture : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // A screen named Name whose root control covers (X, Y, W, H) of its plane,
  // its world node at the identity.
  tMLScreen* MakeScreen(const std::string& Name, int16_t X, int16_t Y, int16_t W, int16_t H);
  // A control of that type under pParent (or none), registered in the test's
  // group, with a style that takes the highlight.
  tMLBaseControl* MakeControl(const std::string& Name, tMLBaseControl* pParent, tMLBaseControl::tCtrlType Type);
  // A 3D control made the same way, its world node placed at (X, Y, Z).
  tMLControl3* MakeControl3(const std::string& Name, tMLBaseControl* pParent, float X, float Y, float Z);
  // The screen's world node matrix (its camera plane).
  void SetPlane(tMLScreen* pScreen, const msmatrix& rMatrix);
  // A change of screen through the real history, and back; the roots'
  // rectangles are set again after the library's layout of the opened
  // screens (a root without content lays out empty).
  void GoTo(tMLScreen* pScreen);
  void Prev();
  void RestoreRootRects();
  RemoteState& Remote(int32_t Channel) { return m_Remotes[Channel]; }
  // The remotes' samples, the input poll, then Poll of each cursor.
  void Frame(int32_t Count = 1);
  tCursor* Cursor(int32_t User) { return m_apCursors[User]; }
  // The development build reported a message containing Text; the release
  // build reports nothing.
  void ExpectReport(const std::string& Text);
  std::string Printed() const { return m_Asserts.Printed(); }
  // The sprite tests' 2D drawing: a 4:3 picture, the pipeline and the lights
  // sent again, 2D started afresh without 3D; answers the group
  // "//gui/cursor", made current, for the test's sprites.
  tQFAssetGroup* StartSpriteDrawing();
  // Drops every cursor's sprites and the test's bitmaps.
  void ReleaseSprites();

  InputFixture m_Input;
  AssertRecorder m_Asserts;
  tMenuLib* m_pLib = nullptr;
  tCursor* m_apCursors[tCursor::MAX_CURSORS] = {};
  RemoteState m_Remotes[4];

 private:
  std::string m_GroupPath;
  std::vector<tMLScreen*> m_Screens;
  std::vector<tMLBaseControl*> m_Controls;
  // The style of the controls MakeControl makes (made at its first call).
  tMLStyle* m_pTakesHighlight = nullptr;
  std::map<tMLScreen*, std::array<int16_t, 4>> m_RootRects;
};

// A plane matrix: rotation about x by Degrees, then a translation.
msmatrix CursorTest_PlaneMatrix(float Degrees, float TX, float TY, float TZ);
