// What the menu library's suites share: the library started once per
// process, test screens in a group of their own with recording event
// handlers, and a clean library after each test.
//
//   class MyTest : public MenuLibFixture {};
//   TEST_F(MyTest, Opens) {
//     tMLScreen* pScreen = MakeScreen("A", true);          // with a root control "A_root"
//     RecordEvents(pScreen, {tMenuLib::EVENT_OPENSCREEN});   // "OpenScreen A 7 0x.. 0" into the log
//     tMenuLib::Get()->DoInsertScreen(pScreen, 0, 7, nullptr, false);
//   }
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFCursor/QFCursor.h"
#include "QFSnd/QFSnd.h"
#include "QFSnd/QFSndHandle.h"
#include "Support/AssertRecorder.h"
#include "Support/GXTestSupport.h"
#include "Support/TestScreen.h"

// A number as the pointer a menu call takes for its data.
inline void* Ptr(intptr_t Value) { return reinterpret_cast<void*>(Value); }

// A screen whose ReleaseHistory records "ReleaseHistory <name> <Data1> <data
// as a number>".
class tTestScreen : public tMLScreen {
 public:
  explicit tTestScreen(const char* pName) : tMLScreen(pName, false, true) {}
  void ReleaseHistory(int32_t Data1, void* pHistory) override;
};

// A root control that records "ReleaseResources <name>", "ClaimResources
// <name>", "SetTextFromData <name> <0 or 1>" and "Draw <name>" before passing
// the calls on (Draw only with a style).
class tRecordingRoot : public tMLBaseControl {
 public:
  explicit tRecordingRoot(const char* pName) : tMLBaseControl(pName, nullptr, BASE, false) {}
  void ReleaseResources() override;
  void ClaimResources() override;
  void SetTextFromData(bool UpdateThisControl) override;
  uint8_t Draw(tMLBaseControl* pScrollingBar, uint8_t ParentTransition, uint32_t Modulate) override;
};

// A cursor that keeps the input user it is given.
class tRecordingCursor : public tQFCursorI {
 public:
  void SetUser(int32_t User) override {
    m_User = User;
    tQFCursorI::SetUser(User);
  }
  int32_t m_User = 99;
};
// The current cursor when the library starts, which takes it for user 0.
tRecordingCursor& MenuLibTest_Cursor();

// Starts the library (tMenuLib::Initialise, without a cursor of its own) the
// first time it is called in the process.
void MenuLibTest_Initialise();

// The line a recording handler writes: "<Event> <screen or null> <Param1>
// <pParam2 as a number> <pParam3 as a number>".
std::string MenuLibTest_EventLine(tMenuLib::tEvents Event, const tMLScreen* pScreen, int32_t Param1,
                                  const void* pParam2, const void* pParam3);
// What a recording handler of that screen (null: the global handler) answers
// for that event from now on (null until set).
void MenuLibTest_SetAnswer(const tMLScreen* pScreen, tMenuLib::tEvents Event, void* pAnswer);
// A recording event function asset at the path, for that event.
tMLScreenEventFunc* MenuLibTest_RecordingFunc(const std::string& Path, tMenuLib::tEvents Event);

// The lines of the recording sound interface: "Play <effect> <volume>
// <flags>", "Claim ...", and a claimed handle's "Stop <fade>", "Start",
// "Release".
std::vector<std::string>& SoundLog();

// A sound handle that records what is done with it.
class tRecordingHandle : public tQFSnd_Handle {
 public:
  bool GetAttribute(const char*, float*) override { return false; }
  tQFSnd::tError SetAttribute(const char*, float) override { return tQFSnd::ERR_OK; }
  void Pause(bool) override {}
  void Stop(int32_t FadeTime) override { SoundLog().push_back("Stop " + std::to_string(FadeTime)); }
  void Start() override { SoundLog().push_back("Start"); }
  void Release() override { SoundLog().push_back("Release"); }
  tQFSnd::tState GetState() override { return tQFSnd::PLAYING; }
  void SetStatusCallBack(tQFSnd_StatusCallBack) override {}
  void SetPosition(qfvector*) override {}
  void SetVelocity(qfvector*) override {}
  void QueueSound(tQFSnd_Handle*) override {}
  const char* GetStateString() override { return "PLAYING"; }
  bool IsValid() override { return true; }
  void AddAutomationPoint(const char*, float, float, tQFSnd::tAutomationType) override {}
  void ClearAutomation() override {}
};

// The sound interface, recording plays and claims with their volume and
// flags (install it in tQFSnd::m_pQFSnd).
class tRecordingSnd : public tQFSndNull {
 public:
  tQFSnd_Handle* Claim(const char* pEffectID, float Volume, uint32_t Flags) override {
    SoundLog().push_back("Claim " + std::string(pEffectID) + " " + std::to_string(Volume) + " " + std::to_string(Flags));
    return &m_Handle;
  }
  tQFSnd_Handle* Play(const char* pEffectID, float Volume, uint32_t Flags) override {
    SoundLog().push_back("Play " + std::string(pEffectID) + " " + std::to_string(Volume) + " " + std::to_string(Flags));
    return nullptr;
  }
  tRecordingHandle m_Handle;
};

// 2D drawing for a test: the graphics layer's recording back end on a
// 640 x 480 frame buffer, 4:3 output and the 2D module started afresh.
class MenuLibDrawing {
 public:
  MenuLibDrawing();
  ~MenuLibDrawing();
  HostGXRecording& Recording() { return m_GX.Recording(); }

 private:
  ScopedGX m_GX;
  ScopedTestScreen m_Screen;
};

class MenuLibFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A screen (tTestScreen) registered under Name in the test's group; with
  // bRoot it gets a root control (tRecordingRoot, not registered) named
  // Name + "_root".
  // Asset names are kept in lower case.
  tMLScreen* MakeScreen(const std::string& Name, bool bRoot);
  // Installs recording handlers on the screen for those events.
  void RecordEvents(tMLScreen* pScreen, std::initializer_list<tMenuLib::tEvents> Events);
  // Installs recording global handlers for those events.
  void RecordGlobalEvents(std::initializer_list<tMenuLib::tEvents> Events);
  // Closes every open screen and drops the history (TearDown does it; a
  // fixture that frees controls first calls it before).
  void CloseScreens();
  // The open screens' names, bottom first.
  std::vector<std::string> StackNames() const;
  // The development build reported Text; the release build reports nothing.
  void ExpectMessage(const std::string& Text);
  // The test group's path ("//MenuLibTest<n>").
  const std::string& GroupPath() const { return m_GroupPath; }

  tMenuLib* m_pLib = nullptr;
  AssertRecorder m_Asserts;

 private:
  std::string m_GroupPath;
  std::vector<tMLScreen*> m_Screens;
  std::vector<tMLBaseControl*> m_Roots;
};
