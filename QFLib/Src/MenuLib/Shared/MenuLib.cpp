// The menu library object: its construction, start-up, the menu users'
// bindings, the lock and the plain accessors.  The frame is in
// MenuLibFrame.cpp, the open-screen stack in MenuLibStack.cpp.
#include "MenuLib/MenuLib.h"

#include "MenuLib/MLBuiltIns.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLFunc.h"
#include "MenuLib/MLKeyboard.h"
#include "MenuLib/MLScreen.h"
#include "QFDebug/QFDebug.h"
#include "QFCursor/QFCursor.h"
#include "QFSys/QFSys.h"
#include "QFText/QFText.h"
#include "QFThread/QFMutex.h"
#include "QFWorld/QFWorld.h"
#include "XQMem/XQMem.h"

// Constant-initialised, so that the singleton's construction (during static
// initialisation) and other files' static objects may read them.
constinit tQFWorldNode_List* tMenuLib::m_pWorldRoot = nullptr;
constinit tQFWorldNode_LightList* tMenuLib::m_pWorldLightList = nullptr;
constinit tMLScreen* tMenuLib::m_pGoToScreen = nullptr;
constinit bool tMenuLib::m_sKeepCurScreenOpen = false;
constinit int32_t tMenuLib::m_Data1 = 0;
constinit tMLGlobalDS* tMenuLib::m_pGlobalDS = nullptr;
constinit float tMenuLib::m_VirtualWidth = 1920.0f;
constinit bool tMenuLib::m_AllowNextPrevButtons = true;
constinit uint32_t tMenuLib::m_GetSecondActionButtons = 0x40;  // ACTION_BUTTON3
constinit bool tMenuLib::m_UserShortCutsVisible = true;
constinit bool tMenuLib::m_DisplayQuickNavShortcut = false;
constinit bool tMenuLib::m_RestrictMovementByQuickNav = false;
constinit bool tMenuLib::m_NextPrevMenuViaLeftRight = false;

const char* const tMenuLib::s_pEventNames[EVENT_NUMEVENTS] = {
    "PreFrame",   "PostReadInput", "OpenScreen",  "OpenScreenPostUpdate", "GainFocus",
    "LoseFocus",  "CloseScreen",   "PostRender",  "PostScreenReady",      "PreRender",
    "PreRender2D", "HighlightChange", "OldHighlight", "Editor",           "MouseHighlight"};

tMenuLib tMenuLib::m_Singleton;

tQFMutex& tMenuLib::GetMutex() {
  static tQFMutex s_Mutex("MenuLibMutex");
  return s_Mutex;
}

tMenuLib::tLock::tLock() { GetMutex().Lock(tQFMutex::WAIT_INFINITE); }

tMenuLib::tLock::~tLock() { GetMutex().Unlock(); }

tMenuLib::tMenuLib()
    : m_TexelSize(1.0f),
      m_TimeStepMS(0.0f),
      m_NumActiveUsers(0),
      m_AllowedUsers{},
      m_IgnoreUsers(0),
      m_InsertionUsers(1),
      m_sCurrentUser{-1, -1, -1, -1},
      m_sLastInputTime{},
      m_pCursors{},
      m_MouseMoved{},
      m_Buttons{},
      m_ReleasedButtons{},
      m_IgnoreInput(false),
      m_Debounce{},
      m_NoDebounceButtons{},
      m_LastDigitalInputTime{},
      m_DigitalInputTimeOut(0),
      m_pAnimateList(nullptr),
      m_pScreens{},
      m_ScreenData1{},
      m_pScreenData{},
      m_pAlphaMaterial(nullptr),
      m_LastHighlightChange{},
      m_NumScreens(0),
      m_bTimed(false),
      m_LastFrameTime(0) {
  // The asset pool builds itself on first use, so registering from a static
  // constructor is safe whatever the order of files.
  tMLRenderFunc::RegisterType();
  tMLScreenEventFunc::RegisterType();
  tMLSelectFunc::RegisterType();
  for (int32_t User = 0; User < MAXUSERS; ++User) {
    SetCurrentUser(User, -1);
    SetAllowedUserMask(User, 0);
    m_LastDigitalInputTime[User] = 0;
    m_sLastInputTime[User] = 0;
    m_pCursors[User] = nullptr;
  }
}

void tMenuLib::Initialise(tQFCursor* pCursor, bool bDefaultCursor) {
  tMLControl3::Initialise();
  tMLKeyboard::Initialise();
  if (!tMLScreen::GetMainText()) tMLScreen::SetMainText(&gQFText);

  if (bDefaultCursor) {
    tQFCursor* pUse = pCursor;
    if (!pUse) {
      pUse = tQFCursor::Get();
      if (pUse) pUse->SetUser(-1);
    } else {
      tQFCursor::SetCursor(pUse, true);
    }
    if (pUse) SetCursor(0, pUse);
  }

  MLBuiltIns_Register();
  m_pGlobalDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLGlobalDS("//Vantrel/MLGlobalDS", true);
  MLBuiltIns_CreateTestRender();

  m_pWorldRoot = tQFAssetPool::FindOrCreate<tQFWorldNode_List>("//Menulib/World");
  tQFWorldAPI_BoundingBox* pBBox = tQFAssetPool::FindOrCreate<tQFWorldAPI_BoundingBox>("//MenuLib/WorldBBox");
  if (m_pWorldRoot && pBBox) m_pWorldRoot->SetQFWorldProcessAPI(pBBox, true);

  QFCamera_Initialise(&m_Camera);
  m_Camera.Location = qfvector(0.0f, 0.0f, -1150.0f);
  m_Camera.Target = qfvector(0.0f, 0.0f, 0.0f);
  m_Camera.Up = qfvector(0.0f, -1.0f, 0.0f);
  QFCamera_SetCurrent(nullptr, &m_Camera);

  tMLScreen::Initialise();
  m_pAlphaMaterial = nullptr;
  CreateMaterials();
}

void tMenuLib::CreateMaterials() {
  // The 2D textured alpha material "//MenuLib/2DMaterials/2DTexturedAlpha" is
  // built through the run-time material calls; until materials can be built
  // at run time there is none, and GetAlphaMaterial answers null.
}

void tMenuLib::SetCurrentUser(int32_t User, int32_t Port) {
  // A user outside 0-3 would write past the four-entry tables.
  QFASSERT(IsUser(User), "(User>=0) && (User<tMenuLib::MAXUSERS)");
  if (!IsUser(User)) return;
  m_sCurrentUser[User] = Port;
  if (User >= m_NumActiveUsers) m_NumActiveUsers = User + 1;
}

void tMenuLib::SetAllowedUserMask(int32_t User, uint32_t Mask) {
  QFASSERT(IsUser(User), "(User>=0) && (User<tMenuLib::MAXUSERS)");
  if (!IsUser(User)) return;
  const int32_t Port = m_sCurrentUser[User];
  // An unbound user counts as not in the mask; so does a port outside 0-31.
  const bool bPortAllowed = Port >= 0 && Port < 32 && (Mask & (1u << Port)) != 0;
  if (!bPortAllowed) {
    m_Buttons[User] = 0;
    m_ReleasedButtons[User] = 0;
  }
  m_AllowedUsers[User] = Mask;
  if (!bPortAllowed) SetCurrentUser(User, -1);
  int32_t Active = 0;
  for (int32_t i = 0; i < MAXUSERS; ++i)
    if (m_AllowedUsers[i] != 0) Active = i + 1;
  if (Active < m_NumActiveUsers) m_NumActiveUsers = Active;
}

void tMenuLib::SetLastHighlightChangeTimeToNow(int32_t User) {
  QFASSERT(IsUser(User), "(User>=0) && (User<tMenuLib::MAXUSERS)");
  // The release build has no message; a user outside 0-3 is still refused.
  if (!IsUser(User)) return;
  m_LastHighlightChange[User] = QFSys_GetTime();
}

void tMenuLib::SetLastInputTimeToNow(int32_t User) {
  const uint32_t Now = QFSys_GetTime();
  for (int32_t u = 0; u < MAXUSERS; ++u)
    if (User == u || User == -1) m_sLastInputTime[u] = Now;
}
