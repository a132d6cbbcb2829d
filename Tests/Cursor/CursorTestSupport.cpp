/*
 * Builds and takes down the menu world that the cursor tests run in. SetUp puts the process-wide
 * menu library into a known state, opens an asset group of its own for the test and binds four
 * claimed cursors to the library's users. The Make functions add screens and controls and note
 * them in the fixture's lists, from which TearDown releases them. A test then edits its
 * RemoteState entries and calls Frame, which carries them through the input module to the cursors.
 * As the library, history and cursor class keep static state, TearDown has to undo what SetUp and
 * the test left there.
 */
#include "MenuLib/MLControl3.h"
#include "CursorTestSupport.h"

#include "MenuLib/MLHistory.h"
#include "Platform/WPAD.h"
#include "QF2D/QF2D.h"
#include "QF3D/TEV.h"
#include "QF3D/WIILightManager.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "QFMaths/QFLocator.h"
#include "QFWorld/QFWorld.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenStartMenu.h"
#include "Support/FakeMovieStream.h"
#include "Support/MainTestHook.h"
#include "Support/Fakes/FakeQuizNeighbours.h"
#include "Support/MenuScreens.h"
#include "Support/TestBitmaps.h"
#include "Support/TestSettings.h"
#include "Util/Units.h"
#include "XQMem/XQMem.h"

namespace {

// Counts up across the tests of one process, so group paths never repeat: the first SetUp opens
// "//CursorTest1", the next "//CursorTest2".
int32_t s_GroupCounter = 0;

// The library is one shared object, so only the first test initialises it; later tests get the
// same instance and rely on SetUp and TearDown to reset its users, cursors and camera.
void InitialiseMenuLib() {
  static bool s_bDone = false;
  if (s_bDone) return;
  s_bDone = true;
  tMenuLib::Get()->Initialise(nullptr, false);
}

// The screens the cursors ask: the pause menu closed, no options screen, no
// attract movie.
void ResetScreenNeighbours() {
  tScreenGameOptions::m_PauseMenuState = 0;
  tScreenGameOptions::m_pScreen = nullptr;
  tScreenStartMenu::StopAttractFMV();
  FakeMovie_Stop();
}

}  // namespace

// The angle is turned into units of 4096 to the full circle and cut to a whole number: 90 degrees
// gives 1024, 30 degrees gives 341 (from 341.33). The last row is then written out as 0, 0, 0, 1,
// which makes the result a complete 4x4 matrix.
msmatrix CursorTest_PlaneMatrix(float Degrees, float TX, float TY, float TZ) {
  msmatrix M;
  QFMatrix_CreateIRT(&M, static_cast<int32_t>(Degrees * 4096.0f / 360.0f), 0, 0, TX, TY, TZ);
  M.m44[3][0] = M.m44[3][1] = M.m44[3][2] = 0.0f;
  M.m44[3][3] = 1.0f;
  return M;
}

void CursorFixture::SetUp() {
  InitialiseMenuLib();
  m_pLib = tMenuLib::Get();
  ResetScreenNeighbours();
  FakeQuiz_Reset();
  tMainTestHook::SetEditing(false);
  Units_SetFPS(60.0f);
  m_pLib->ResetUsers();
  m_GroupPath = "//CursorTest" + std::to_string(++s_GroupCounter);
  tQFAssetPool::CreateGroup(m_GroupPath.c_str(), true);
  // A static pointer that could still name a cursor deleted by the previous test, so it is cleared
  // before the first claim.
  tCursor::s_pMainCursor = nullptr;
  tCursor::SetMultiUserInput(false);
#if ORBIAN_RELEASE_BUILD
  // The release build's class-wide camera state, as at start-up.
  tCursor::m_vBoundMin = pvector(-1000.0f, -600.0f, 800.0f);
  tCursor::m_vBoundMax = pvector(1000.0f, 1000.0f, 4000.0f);
  tCursor::m_bMultiUserPlanePosSet = false;
  tCursor::m_ShowCursors = true;
  tCursor::m_EnableMotion = true;
#endif
  for (int32_t User = 0; User < tCursor::MAX_CURSORS; ++User) {
    m_apCursors[User] = tCursor::Claim();
    ASSERT_NE(m_apCursors[User], nullptr);
    m_apCursors[User]->SetUser(User);
    m_pLib->SetCursor(User, m_apCursors[User]);
    m_pLib->SetCurrentUser(User, User);
  }
  // One bit for each of users 0 to 3; TearDown goes back to user 0 alone.
  m_pLib->SetInsertionUserMask(0xF);
  // The menu camera as the library starts it.
  qfcamera* pCam = m_pLib->GetCamera();
  QFCamera_Initialise(pCam);
  // Looks along +Z at the origin with -Y as up, so larger Y values lie lower in the picture.
  pCam->Location = qfvector(0.0f, 0.0f, -1150.0f);
  pCam->Target = qfvector(0.0f, 0.0f, 0.0f);
  pCam->Up = qfvector(0.0f, -1.0f, 0.0f);
  QFCamera_SetCurrent(nullptr, pCam);
}

void CursorFixture::TearDown() {
  MenuScreens_CloseAll(m_pLib);
  // The handlers are class-wide and would otherwise still be called in the next test.
  for (int32_t Event = 0; Event < tMenuLib::EVENT_NUMEVENTS; ++Event)
    tMLScreen::SetGlobalEvent(static_cast<tMenuLib::tEvents>(Event), nullptr);
  // The history's static pointers may name screens released further down, so they are cleared
  // first.
  tMLHistory::m_spCurrentScreen = nullptr;
  tMLHistory::m_sChangeScreenReason = tMLHistory::CHANGESCREEN_GOTO;
  tMLHistory::m_spChangeScreenTo = nullptr;
  // Every link is cut before the first Release, so no control is left pointing at a released child
  // and each goes through its own entry in m_Controls, whatever the order of parents and children.
  for (tMLBaseControl* p : m_Controls) {
    p->Unlink();
    p->m_pChild = nullptr;
  }
  for (tMLBaseControl* p : m_Controls) p->Release();
  for (tMLScreen* p : m_Screens) p->Release();
  // Released after the controls that were given it; the null makes the next MakeControl create a
  // new one.
  if (m_pTakesHighlight) m_pTakesHighlight->Release();
  m_pTakesHighlight = nullptr;
  m_Controls.clear();
  m_Screens.clear();
  m_RootRects.clear();
  for (int32_t User = 0; User < tCursor::MAX_CURSORS; ++User) {
    // The library lets go of the cursor before it is deleted.
    m_pLib->SetCursor(User, nullptr);
    QFDelete(m_apCursors[User]);
    m_apCursors[User] = nullptr;
  }
  m_pLib->ResetUsers();
  m_pLib->SetInsertionUserMask(1);
  m_pLib->SetIgnoreInput(false);
  tCursor::SetMultiUserInput(false);
  ResetScreenNeighbours();
  FakeQuiz_Reset();
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
}

tMLScreen* CursorFixture::MakeScreen(const std::string& Name, int16_t X, int16_t Y, int16_t W, int16_t H) {
  tQFAssetPool::SetGroup(m_GroupPath.c_str());
  tMLScreen* pScreen = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen(Name.c_str(), false, true);
  m_Screens.push_back(pScreen);
  // The root keeps the box given here: no refresh lays it out again (the
  // camera reads it while the history changes screens).
  pScreen->AddUpdate(tMLScreen::UPDATE_PAUSEUPDATES);
  // The root lives in a group named after the screen, so that the controls
  // find their screen.
  tQFAssetPool::CreateGroup(Name.c_str(), true);
  // Constructed while the screen's own group is current; the next line returns to the test's
  // group, so that later objects don't land inside this screen.
  tMLBaseControl* pRoot = new (XQMEM_NORMAL, __LINE__, __FILE__)
      tMLBaseControl((Name + "_root").c_str(), nullptr, tMLBaseControl::BASE, true);
  tQFAssetPool::SetGroup(m_GroupPath.c_str());
  m_Controls.push_back(pRoot);
  pRoot->SetRelativeX(X);
  pRoot->SetRelativeY(Y);
  pRoot->SetCurrentWidth(W);
  pRoot->SetCurrentHeight(H);
  // Kept for RestoreRootRects, in the order X, Y, width, height.
  m_RootRects[pScreen] = {X, Y, W, H};
  pScreen->SetRoot(pRoot);
  pScreen->SetMinCameraDist(0.0f);
  pScreen->SetMaxCameraDist(0.0f);
  pScreen->SetScreenSpace(0.0f);
  pScreen->SetLockCamera(false);
  SetPlane(pScreen, *QFMatrix_GetUnity());
  return pScreen;
}

// The control is constructed with the group of its parent's screen current, as the root was;
// without a parent or a screen it goes into the test's group. It is built without a parent and
// linked by AddControlInside only once it has its style.
tMLBaseControl* CursorFixture::MakeControl(const std::string& Name, tMLBaseControl* pParent,
                                           tMLBaseControl::tCtrlType Type) {
  tMLScreen* pScreen = pParent ? pParent->GetScreen() : nullptr;
  if (pScreen) {
    tQFAssetPool::SetGroup(m_GroupPath.c_str());
    tQFAssetPool::CreateGroup(pScreen->GetName(), true);
  } else {
    tQFAssetPool::SetGroup(m_GroupPath.c_str());
  }
  tMLBaseControl* pCtrl =
      Type == tMLBaseControl::CONTROL3
          ? static_cast<tMLBaseControl*>(new (XQMEM_NORMAL, __LINE__, __FILE__) tMLControl3(Name.c_str(), nullptr))
          : new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl(Name.c_str(), nullptr, Type, true);
  tQFAssetPool::SetGroup(m_GroupPath.c_str());
  m_Controls.push_back(pCtrl);
  // Made once and shared by all controls of the test.
  if (!m_pTakesHighlight) {
    m_pTakesHighlight = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle("takes", "", false, 1, 60);
    m_pTakesHighlight->SetAcceptHighlight(true);
  }
  pCtrl->SetStyle(m_pTakesHighlight, false);
  if (pParent) pCtrl->AddControlInside(pParent);
  return pCtrl;
}

tMLControl3* CursorFixture::MakeControl3(const std::string& Name, tMLBaseControl* pParent, float X, float Y,
                                         float Z) {
  tMLControl3* p3D = static_cast<tMLControl3*>(MakeControl(Name, pParent, tMLBaseControl::CONTROL3));
  msmatrix M = *QFMatrix_GetUnity();
  M.mat.X = X;
  M.mat.Y = Y;
  M.mat.Z = Z;
  p3D->GetWorldNode()->GetLocator().SetMatrix(&M, 0);
  p3D->GetWorldNode()->SetDirty();
  return p3D;
}

void CursorFixture::SetPlane(tMLScreen* pScreen, const msmatrix& rMatrix) {
  tQFWorldNode_List* pNode = pScreen->GetWorldNode();
  // A failure here leaves only SetPlane; the caller carries on.
  ASSERT_NE(pNode, nullptr);
  pNode->GetLocator().SetMatrix(&rMatrix, 0);
  pNode->SetDirty();
}

void CursorFixture::GoTo(tMLScreen* pScreen) {
  tMLHistory::GoTo(pScreen, 0, nullptr, true);
  RestoreRootRects();
}

void CursorFixture::Prev() {
  tMLHistory::Prev(true, 1);
  RestoreRootRects();
}

// Goes over every screen the test has made, not just the one opened.
void CursorFixture::RestoreRootRects() {
  for (const auto& [pScreen, Rect] : m_RootRects) {
    tMLBaseControl* pRoot = pScreen->GetRoot();
    pRoot->SetRelativeX(Rect[0]);
    pRoot->SetRelativeY(Rect[1]);
    pRoot->SetCurrentWidth(Rect[2]);
    pRoot->SetCurrentHeight(Rect[3]);
  }
}

// Remote settings persist from frame to frame until the test changes them, so a button press takes
// one Frame with m_Hold set and another with it back at 0.
void CursorFixture::Frame(int32_t Count) {
  for (int32_t i = 0; i < Count; ++i) {
    for (int32_t Channel = 0; Channel < 4; ++Channel) {
      const RemoteState& r = m_Remotes[Channel];
      HostKPADSetConnected(Channel, r.m_bConnected);
      // An unplugged remote sends no sample, but its disconnected state has been passed on above.
      if (!r.m_bConnected) continue;
      KPADStatus k = InputFixture::Resting();
      k.hold = r.m_Hold;
      k.dpd_valid_fg = r.m_bPointerOn ? 1 : 0;
      k.pos = KPADVec2{r.m_PointerX, r.m_PointerY};
      k.acc = KPADVec3{r.m_AccX, r.m_AccY, r.m_AccZ};
      // Only a deflected stick turns the sample into a two-stick controller; a centred one keeps
      // the device type of the resting sample.
      if (r.m_StickX != 0.0f || r.m_StickY != 0.0f) {
        k.dev_type = WPAD_DEV_TWO_STICKS;
        k.ex_status.two_sticks.lstick = KPADVec2{r.m_StickX, r.m_StickY};
      }
      HostKPADInject(Channel, &k, 1);
    }
    // One poll takes in all four channels before the cursors run, so they all work from the same
    // frame's input.
    m_Input.Poll();
    for (tCursor* pCursor : m_apCursors) pCursor->Poll();
  }
}

void CursorFixture::ExpectReport(const std::string& Text) {
  if (ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(m_Asserts.CountContaining(Text), 0) << m_Asserts.Describe();
  } else {
    EXPECT_GE(m_Asserts.CountContaining(Text), 1) << m_Asserts.Describe();
  }
}

tQFAssetGroup* CursorFixture::StartSpriteDrawing() {
  TestSettings_SetWideScreen(false);
  tTEV::SetDirty();
  tWIILightManager::Get()->Reset();
  QF2D_Initialise();
  QF2D_Set3D(nullptr);
  // Starting from the root makes the path "//gui/cursor" whatever group was current, as each
  // CreateGroup call nests in the one before.
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  tQFAssetPool::CreateGroup("gui", true);
  tQFAssetPool::CreateGroup("cursor", true);
  return tQFAssetPool::GetCurrentGroup();
}

// Must run before CursorFixture::TearDown, which deletes the cursors and nulls the array read
// here. The loop takes each bitmap pointer by reference, so the null lands in the cursor itself
// and it keeps no pointer to a bitmap dropped by TestBitmap_ReleaseAll.
void CursorFixture::ReleaseSprites() {
  for (tCursor* p : m_apCursors)
    for (tQFBitmap*& rpBitmap : p->m_pCursorBitmap)
      if (rpBitmap) {
        rpBitmap->DecRef();
        rpBitmap = nullptr;
      }
  TestBitmap_ReleaseAll();
}
