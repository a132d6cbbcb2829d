// The menu library object: its construction, start-up, the lock and the
// plain accessors.  The frame is in MenuLibFrame.cpp, the open-screen stack
// in MenuLibStack.cpp, the menu users in MenuLibUsers.cpp.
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

namespace {
// How many tLock scopes the calling thread is inside.
thread_local int32_t s_LockDepth = 0;
}  // namespace

tMenuLib::tLock::tLock() {
  GetMutex().Lock(tQFMutex::WAIT_INFINITE);
  ++s_LockDepth;
}

tMenuLib::tLock::~tLock() {
  --s_LockDepth;
  GetMutex().Unlock();
}

bool tMenuLib::IsLockHeld() { return s_LockDepth > 0; }

int32_t tMenuLib::m_sGridSize = 30;
bool tMenuLib::m_sGridOnOff = true;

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
      m_NoPadConnected(0),
      m_PadHasBeenConnected(false),
      m_DebounceState{},
      m_DebounceStarted(false),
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
  ResetUsers();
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
  // The frame processes this tree on the main thread; loads attach to it.
  tQFWorldNode_Base::SetMainThreadRoot(m_pWorldRoot);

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
