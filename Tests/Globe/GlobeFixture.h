// What the globe's suites share: a small disc with a globe screen (a 3D
// control holding a sphere of radius 110 in the globe's frame) and a globe
// package (the sphere, its atmosphere, the overlay and icon models and the
// light), a content package of all-unlocked episodes, the real menu library
// with the main cursor and remote 0 injected, the fake clock, and the globe
// manager bound to the screen's control as a screen binds it.
//
//   class MyTest : public GlobeFixture {};
//   TEST_F(MyTest, Turns) {
//     Open();                                  // the screen up, the globe bound as the globe menu binds it
//     m_Remote.m_StickX = 1.0f;
//     Frame(10);                               // 16 ms each: input, cursor, the globe's update
//     EXPECT_LT(Globe()->GetGlobeRotation().X, 0.0f);
//   }
//
// Options set before Open: m_Package (mdlpack source of "//menu/globe"),
// m_Content (content package text), the binding's flags.  Each test runs in
// a process of its own, so the manager starts afresh.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Cursor/Cursor.h"
#include "Globe/GlobeMgr.h"
#include "Globe/GlobeUtils.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLScreen.h"
#include "Support/AssertRecorder.h"
#include "Support/FakeClock.h"
#include "Support/GlobeMgrTestAccess.h"
#include "Support/InputFixture.h"

class TempFolder;
class tQFAssetBlock;
class tQFAssetGroup;

constexpr float PI = tGlobeUtils::PI;
constexpr float DEG = tGlobeUtils::DEGREES_TO_RADIANS;
typedef tGlobeMgrTestAccess tGA;

// What remote 0 sends each frame.
struct GlobeRemote {
  uint32_t m_Hold = 0;  // KPAD_BUTTON_... bits
  bool m_bPointerOn = false;
  float m_PointerX = 320.0f, m_PointerY = 240.0f;  // screen pixels
  float m_StickX = 0.0f, m_StickY = 0.0f;          // the stick extension, -1 ... 1
};

class GlobeFixture : public ::testing::Test {
 public:
  // The package's parts, to leave one out.
  static std::string LightRecords();
  static std::string GlobeModel();
  static std::string AtmosphereModel();
  static std::string OverlayModels(const std::string& Skip = "");
  static std::string StandardPackage() { return "set QFAS\n" + LightRecords() + GlobeModel() + AtmosphereModel() + OverlayModels(); }
  // Series 1 with a jigsaw at (20° N, 20° E), a squares
  // puzzle at (30°, 30°) and a slide puzzle at (10°, 10°), each its kind's
  // first (progression index 0).
  static std::string PuzzleSeries();
  // Series 1 with episodes at each (latitude, longitude) in degrees.
  static std::string Content(const std::vector<std::pair<float, float>>& Places);

  bool AllowMovement() const { return m_bAllowMovement; }
  bool FaceCamera() const { return m_bFaceCamera; }

 protected:
  GlobeFixture();
  ~GlobeFixture() override;
  void SetUp() override;
  void TearDown() override;

  // The disc, the menus, the content and the package; the screen opened and
  // the cursor at the globe's view; the globe bound with these flags.
  void Open(bool bAddLocInfo = true, bool bShowGlobeExtras = true, bool bQuizGlobe = false);
  // Frames of m_FrameMs (16 ms unless set): remote 0's sample, the input poll (which polls the
  // cursor), then the globe's update with the movement and face flags.
  void Frame(int32_t Count = 1);
  // The pointer on the screen pixel where the model point (of the globe, in
  // its frame) is drawn now.
  pvector2d ScreenPointOf(const pvector& vModel);
  // The screen pixel where a point of the world is drawn.
  pvector2d ScreenPointOfWorld(const pvector& vWorld);
  // The model point drawn for a place (degrees): the opposite point of
  // ConvertLonLatToGlobePos, where the map's texels lie.
  static pvector DrawnPoint(float fLongDeg, float fLatDeg, float fRadius = 110.0f);
  // The place (radians) at the front now.
  pvector2d Front();

  tGlobeMgr* Globe() { return tGlobeMgr::Instance(); }
  tCursor* Cursor() { return m_pCursor; }
  tMLControl3* Control() { return m_pControl; }
  tMLScreen* Screen() { return m_pScreen; }
  tMLScreen* WindowScreen() { return m_pWindowScreen; }
  tMLScreen* GlobeMenuScreen() { return m_pGlobeMenuScreen; }

  std::string m_Package;
  // Instead of m_Package: the sample disc's globe packages ("menu/globe.ast"
  // after its pictures), as the "main" screen set loads them.
  bool m_bSampleDiscPackage = false;
  // With m_Package: the sample disc's globe pictures too (the arcs' line
  // among them).
  bool m_bLinePicture = true;
  std::string m_Content;
  // The location window's screen (a panel, its check box "control7" and
  // its movie control "video", 400 × 300) with the globe's.
  bool m_bWindowScreen = true;
  // Every series' episodes unlocked (and their clues solved) as the content
  // loads.
  bool m_bUnlockAll = true;
  // The globe menu's screen too: Open goes to it (with this screen
  // parameter) in place of binding the globe itself, and the menu binds it.
  bool m_bGlobeMenu = false;
  int32_t m_GlobeMenuParam = 0;
  // Plain screens of these names in "//MenuLib/Main" too (where a camera
  // transition lands).
  std::vector<std::string> m_PlainScreens;
  // The length of a frame (ms).
  int32_t m_FrameMs = 16;
  bool m_bAllowMovement = true;
  bool m_bFaceCamera = true;
  GlobeRemote m_Remote;
  // The calling thread's asset group as the bind began and as it ended.
  tQFAssetGroup* m_pGroupBeforeBind = nullptr;
  tQFAssetGroup* m_pGroupAfterBind = nullptr;
  FakeClock m_Clock;
  InputFixture m_Input;
  AssertRecorder m_Asserts;

 private:
  std::unique_ptr<TempFolder> m_pDisc;
  void* m_pPackageBytes = nullptr;
  std::vector<tQFAssetBlock*> m_DiscBlocks;
  tCursor* m_pCursor = nullptr;
  tMLScreen* m_pScreen = nullptr;
  tMLScreen* m_pWindowScreen = nullptr;
  tMLScreen* m_pGlobeMenuScreen = nullptr;
  tMLControl3* m_pControl = nullptr;
};
