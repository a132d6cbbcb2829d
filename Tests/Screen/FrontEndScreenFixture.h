// The title, dialog and options screens over the real menu library: stand-in screens built in
// code in "//MenuLib/Main" (a root each, as a read description gives), the
// screens' start-up registrations run once per process and their post-loads
// on every test, the save-data layer in a temporary save folder, the fake
// clock and recorded reports.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAssetPool.h"
#include "QFSavedG/SavedGTestSupport.h"
#include "QFSys/QFSys.h"
#include "Support/AssertRecorder.h"
#include "Support/FakeClock.h"
#include "Support/Fakes/FakeScreenNeighbours.h"
#include "Support/MenuScreens.h"
#include "XQMem/XQMem.h"

class FrontEndScreenFixture : public SavedGFixture {
 protected:
  static constexpr const char* GROUP = "//MenuLib/Main";

  void SetUp() override {
    SavedGFixture::SetUp();
    Initialise();
    static bool s_bMenuLib = false;
    if (!s_bMenuLib) {
      s_bMenuLib = true;
      tMenuLib::Get()->Initialise(nullptr, false);
    }
    tQFAssetPool::CreateGroup(GROUP, true);
    m_Asserts.Clear();
  }

  void TearDown() override {
    MenuScreens_CloseAll(tMenuLib::Get());
    tMLHistory::m_spCurrentScreen = nullptr;
    // A screen change that kept the current screen open leaves the history's
    // flag set for the next change.
    tMLHistory::SetOpenAsSubScreen(false);
    tMenuLib::m_pGoToScreen = nullptr;
    tMenuLib::m_Data1 = 0;
    tMenuLib::m_sKeepCurScreenOpen = false;
    for (int32_t User = 0; User < tMenuLib::MAXUSERS; ++User) tMenuLib::Get()->SetReleasedButtons(User, 0);
    for (tMLBaseControl* pCtrl : m_Controls) QFDelete(pCtrl);
    for (tMLScreen* pScreen : m_Screens) pScreen->Release();
    for (tMLBaseControl* pRoot : m_Roots) QFDelete(pRoot);
    m_Controls.clear();
    m_Screens.clear();
    m_Roots.clear();
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    SavedGFixture::TearDown();
  }

  // A screen of the group with a root, so that the history can show it.
  tMLScreen* MakeScreen(const char* pName) {
    tMLBaseControl* pRoot = nullptr;
    tMLScreen* pScreen = MenuScreens_MakeStandIn(GROUP, pName, &pRoot);
    m_Screens.push_back(pScreen);
    m_Roots.push_back(pRoot);
    return pScreen;
  }

  // A control that is no screen's (a button whose select function a test
  // calls), with its select parameter.
  tMLBaseControl* MakeButton(const char* pName, int32_t Param) {
    tMLBaseControl* pCtrl =
        new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl(pName, nullptr, tMLBaseControl::BASE, false);
    pCtrl->SetSelectFnParam(Param);
    m_Controls.push_back(pCtrl);
    return pCtrl;
  }

  // Performs the screen change the last GoTo asked for.
  void DoGoTo() {
    if (tMenuLib::GetGoToScreen()) tMenuLib::DoGoTo();
  }

  static std::string Str(tMLDS* pDS, uint32_t ID) {
    const char* p = pDS->GetString(static_cast<int32_t>(ID));
    return p ? std::string(p) : std::string("<null>");
  }
  static int32_t Int(tMLDS* pDS, uint32_t ID) { return pDS->GetInteger(static_cast<int32_t>(ID)); }

  AssertRecorder m_Asserts;
  std::vector<tMLScreen*> m_Screens;
  std::vector<tMLBaseControl*> m_Roots;
  std::vector<tMLBaseControl*> m_Controls;
};
