// The screen as an asset and an event target: its type record, lookup and
// registration, construction and destruction, the event slots, the text
// tables and the shared state that these read.
#include "MenuLib/MLScreen.h"

#include <cstdio>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "QF2D/QF2D.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "QFWorld/QFWorld.h"
#include "XQMem/XQMem.h"

// ---------------------------------------------------------------------------
// Shared state (constant-initialised: screens made by other files' static
// objects read it)
// ---------------------------------------------------------------------------
constinit tMLScreen* tMLScreen::m_spRootScreen = nullptr;
constinit int32_t tMLScreen::m_sModal = 0;
constinit tMLScreenEventFunc* tMLScreen::m_spGlobalEvents[tMenuLib::EVENT_NUMEVENTS] = {};
constinit bool tMLScreen::m_sGlobalEventsInitialised = false;
constinit bool tMLScreen::m_sInSection = false;
constinit bool tMLScreen::m_sDisableInput = false;
constinit int32_t tMLScreen::m_sNumOpenMenus = 0;
constinit tMLBaseControl* tMLScreen::m_spOpenMenus[MAXMENUS] = {};
constinit tMLScreen::tMenuCloseFn tMLScreen::m_spMenuCloseFn[MAXMENUS] = {};
constinit uint32_t tMLScreen::m_sAutoCloseMenu = 1;
constinit bool tMLScreen::m_sSound = true;
constinit tMLStyle* tMLScreen::m_sReleaseSoundStyle = nullptr;
constinit bool tMLScreen::m_sReleaseDragged = false;
// The menu area's pixels start as 48, 36, 544 and 408; the 2D box is the
// same rectangle, so a screen made before the game sets its menu area keeps
// them.
constinit tQF2DBox tMLScreen::m_sTRCScreen = {{48.0f, 36.0f}, {592.0f, 444.0f}};
constinit tQF2DBox tMLScreen::m_sMaxScreen = {{0.0f, 0.0f}, {0.0f, 0.0f}};
constinit int16_t tMLScreen::m_sScreenX = 48;
constinit int16_t tMLScreen::m_sScreenY = 36;
constinit int16_t tMLScreen::m_sScreenW = 544;
constinit int16_t tMLScreen::m_sScreenH = 408;
constinit float tMLScreen::m_ScaleX = 1.0f;
constinit float tMLScreen::m_ScaleY = 1.0f;
constinit float tMLScreen::m_InvScaleX = 1.0f;
constinit float tMLScreen::m_InvScaleY = 1.0f;
constinit tQF2DCoord tMLScreen::m_sDefaultOrigin = {0.0f, 0.0f};
constinit tQFText* tMLScreen::m_spMainTxt = nullptr;
constinit tQFText* tMLScreen::m_spTRCTxt = nullptr;

tMLScreen::tType tMLScreen::m_sType;
tMLScreen::tHistory tMLScreen::m_sHistory[MAXHISTORY];
tQFAssetName tMLScreen::m_sMenuParentNames[MAXMENUPARENTS];

tMLScreen::tType::tType() : tQFAsset::tType(TypeID, "MLScreen") { tQFAssetPool::RegisterAssetType(*this); }

tMLScreen::tType::~tType() {}

tQFAsset* tMLScreen::tType::DoCreate(const char* pName) {
  return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen(pName, false, false);
}

// ---------------------------------------------------------------------------
// Construction, lookup and registration
// ---------------------------------------------------------------------------
tMLScreen::tMLScreen(const char* pName, bool Loadscreen, bool RegAsset)
    : tQFAsset(pName),
      m_UpdateFlags(0),
      m_ScreenFlags(0),
      m_pEvents{},
      m_MinCameraDist(0.0f),
      m_MaxCameraDist(0.0f),
      m_DefCameraDist(0.0f),
      m_DefCameraAngle(0.0f),
      m_DefCameraX(0.0f),
      m_DefCameraY(0.0f),
      m_Scale(1.0f),
      m_ScreenSpace(0.0f),
      m_LockCamera(false),
      m_InsertPosition(INSERT_CURRENT),
      m_LeaveOption(LEAVE_REMOVE),
      m_pRoot(nullptr),
      m_pHighlighted{},
      m_pHighlightBeforeMouseOver{},
      m_pLastAutoClick(nullptr),
      m_pBackground(nullptr),
      m_pWorldNode(nullptr),
      m_VCursorX{},
      m_VCursorY{},
      m_RCursorX{},
      m_RCursorY{},
      m_pScrollingBar{},
      m_pHeldFiles(nullptr) {
  {
    // The 2D origin and the menu geometry change while frames are drawn; the
    // screen may be made on the loading thread meanwhile.
    tMenuLib::tLock Lock;
    m_sDefaultOrigin = *QF2D_GetOrigin();
    m_sScreenX = static_cast<int16_t>(m_sTRCScreen.TopLeft.X);
    m_sScreenY = static_cast<int16_t>(m_sTRCScreen.TopLeft.Y);
    m_sScreenW = static_cast<int16_t>(m_sTRCScreen.BotRight.X - m_sTRCScreen.TopLeft.X);
    m_sScreenH = static_cast<int16_t>(m_sTRCScreen.BotRight.Y - m_sTRCScreen.TopLeft.Y);

    AddUpdate(UPDATE_TEXTANDPOSITIONONEFRAME);
    m_sNumOpenMenus = 0;
    for (auto& rFn : m_spMenuCloseFn) rFn = nullptr;
  }

  // The load takes the menu lock step by step itself.
  if (Loadscreen) Load(false);
  tMenuLib::tLock Lock;
  if (RegAsset) RegisterAsset(pName);

  m_pWorldNode = tQFAssetPool::FindOrCreate<tQFWorldNode_List>(pName);
  if (m_pWorldNode) {
    m_pWorldNode->SetFlags(WORLD_NODE_FLAGS);
    if (tQFWorldAPI_BoundingBox* pBBox = tQFAssetPool::FindOrCreate<tQFWorldAPI_BoundingBox>(pName))
      m_pWorldNode->SetQFWorldProcessAPI(pBBox, true);
  }
}

tMLScreen::~tMLScreen() {
  if (m_spRootScreen == this) m_spRootScreen = nullptr;
  m_pRoot = nullptr;
  m_OldHighlight.DeleteSuccessors();
  RemoveAllShadows();
  if (m_pWorldNode) {
    if (tQFWorldNode_Base* pParent = m_pWorldNode->GetpParent())
      static_cast<tQFWorldNode_List*>(pParent)->RemoveChild(m_pWorldNode);
    tQFWorldProcessAPI* pObject = m_pWorldNode->GetQFWorldProcessAPI();
    m_pWorldNode->SetQFWorldProcessAPI(nullptr, true);
    if (pObject && pObject->GetAsset()) pObject->GetAsset()->Release();
    m_pWorldNode->Release();
    m_pWorldNode = nullptr;
  }
  for (auto& rRow : m_pEvents)
    for (tMLScreenEventFunc*& rSlot : rRow)
      if (rSlot) {
        rSlot->DecRef();
        rSlot = nullptr;
      }
  DropHeldFiles(m_pHeldFiles);
  m_pHeldFiles = nullptr;
}

tMLScreen* tMLScreen::Find(const char* pName, bool bPlaceHolder) {
  tMenuLib::tLock Lock;
  return static_cast<tMLScreen*>(tQFAssetPool::Find(pName, TypeID, bPlaceHolder));
}

void tMLScreen::RegisterAsset(const char* pName) {
  if (tQFAsset* pExisting = tQFAssetPool::Find(pName, TypeID, false)) {
    pExisting->DecRef();
    QFFAIL("Screen name already exists");
  }
  tQFAssetPool::RegisterAsset(*this, pName);
  IncRef();
}

void tMLScreen::PostRender() { CallEvent(tMenuLib::EVENT_POSTRENDER, 0, nullptr, nullptr); }

void tMLScreen::ReleaseHistory(int32_t, void*) {}

void tMLScreen::SetScale(float Scale) {
  if (Scale == m_Scale) return;
  m_Scale = Scale;
  if (m_pWorldNode) m_pWorldNode->GetLocator().SetScale(Scale, Scale, Scale);
}

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------
namespace {

bool IsEvent(tMenuLib::tEvents Event) { return Event >= 0 && Event < tMenuLib::EVENT_NUMEVENTS; }

// The row of the event table that the modal level selects (the level stays
// 0; a value outside the five rows would index past the table).
int32_t ModalRow() {
  return tMLScreen::m_sModal < 0 ? 0 : (tMLScreen::m_sModal >= tMLScreen::MAXMODAL ? tMLScreen::MAXMODAL - 1
                                                                                   : tMLScreen::m_sModal);
}

// A slot holds one reference on its function: the new one is taken before
// the old one is let go, so setting the same function again keeps it.
void ReplaceSlot(tMLScreenEventFunc*& rSlot, tMLScreenEventFunc* pFunc) {
  if (pFunc) pFunc->IncRef();
  if (rSlot) rSlot->DecRef();
  rSlot = pFunc;
}

}  // namespace

void* tMLScreen::CallEvent(tMenuLib::tEvents Event, int32_t Param1, void* pParam2, void* pParam3) {
  if (!IsEvent(Event)) return nullptr;
  void* pResult = nullptr;
  // The modal level's row, stepping down to lower rows while a row has none.
  for (int32_t Row = ModalRow(); Row >= 0; --Row) {
    if (tMLScreenEventFunc* pFunc = m_pEvents[Row][Event]) {
      pResult = pFunc->Call(this, Param1, pParam2, pParam3);
      break;
    }
  }
  if (tMLScreenEventFunc* pGlobal = GetGlobalEvent(Event)) {
    void* pGlobalResult = pGlobal->Call(this, Param1, pParam2, pParam3);
    if (!pResult) pResult = pGlobalResult;
  }
  return pResult;
}

tMLScreenEventFunc* tMLScreen::GetScreenEvent(tMenuLib::tEvents Event) const {
  return IsEvent(Event) ? m_pEvents[ModalRow()][Event] : nullptr;
}

void tMLScreen::SetScreenEvent(tMenuLib::tEvents Event, tMLScreenEventFunc* pFunc) {
  tMenuLib::tLock Lock;
  if (IsEvent(Event)) ReplaceSlot(m_pEvents[ModalRow()][Event], pFunc);
}

tMLScreenEventFunc* tMLScreen::CreateAndRegisterEvent(tMenuLib::tEvents Event, tMLScreenEventFunc::tFnWithData Fn) {
  // The event indexes the table: one outside it binds nothing.
  if (!IsEvent(Event)) {
    QFFAILF("4;CreateAndRegisterEvent: event %d is not a screen event", static_cast<int32_t>(Event));
    return nullptr;
  }
  // The description reader may be filling the screen's group on the loading
  // thread meanwhile.
  tMenuLib::tLock Lock;
  tQFAssetGroup* pPrevious = tQFAssetPool::GetCurrentGroup();
  if (GetGroup()) tQFAssetPool::SetGroup(GetGroup());
  tQFAssetPool::CreateGroup(GetName(), true);
  char Name[tQFAssetName::MAX_LENGTH + 1];
  std::snprintf(Name, sizeof(Name), "Event%s", tMenuLib::s_pEventNames[Event]);
  tMLScreenEventFunc* pFunc = tMLScreenEventFunc::Find(Name);
  if (pFunc) {
    QFASSERTL(!pFunc->HasFunction(), ASSERT_DEFAULT,
              "Warning creating Event Fn when one already exists with a function pointer assigned!");
  } else {
    pFunc = tMLScreenEventFunc::FindOrCreate(Name);
  }
  if (pPrevious) tQFAssetPool::SetGroup(pPrevious);
  if (!pFunc) {
    QFFAIL("Failed to create event function");
    return nullptr;
  }
  const tMLScreenEventFunc* pBound = m_pEvents[0][Event];
  QFASSERTL(!(pBound && pBound->HasFunction()), ASSERT_DEFAULT,
            "Warning using CreateAndRegisterEvent to override an event that is already set up! Check which is right, "
            "remember the XML can also set this up.");
  pFunc->SetFn(Fn);
  ReplaceSlot(m_pEvents[0][Event], pFunc);
  // The slot took its own reference; the lookup's goes back.
  pFunc->DecRef();
  return pFunc;
}

void tMLScreen::InitialiseGlobalEvents() {
  if (m_sGlobalEventsInitialised) return;
  for (tMLScreenEventFunc*& rSlot : m_spGlobalEvents) rSlot = nullptr;
  m_sGlobalEventsInitialised = true;
}

void tMLScreen::SetGlobalEvent(tMenuLib::tEvents Event, tMLScreenEventFunc* pFunc) {
  tMenuLib::tLock Lock;
  InitialiseGlobalEvents();
  if (IsEvent(Event)) ReplaceSlot(m_spGlobalEvents[Event], pFunc);
}

tMLScreenEventFunc* tMLScreen::GetGlobalEvent(tMenuLib::tEvents Event) {
  if (!m_sGlobalEventsInitialised || !IsEvent(Event)) return nullptr;
  return m_spGlobalEvents[Event];
}

// ---------------------------------------------------------------------------
// Text tables
// ---------------------------------------------------------------------------
void tMLScreen::SetMainText(tQFText* pMainTxt) {
  m_spMainTxt = pMainTxt;
  tQFAssetIterator<tMLBaseControl> Controls(tQFAssetPool::GetRoot(), true);
  while (tMLBaseControl* pCtrl = Controls.GetNext()) {
    pCtrl->SetMainTextID(pCtrl->GetMainTextID(), true);
    pCtrl->SetSubTextID(pCtrl->GetSubTextID(), true);
  }
}

// ---------------------------------------------------------------------------
// Pixel scaling
// ---------------------------------------------------------------------------
namespace {

// Truncated toward zero, saturated at 32 bits: a description's number may
// be of any size.
int32_t SaturatedInt(double Value) {
  if (!(Value == Value)) return 0;
  if (Value >= 2147483647.0) return INT32_MAX;
  if (Value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(Value);
}

// A size above one pixel never scales below one unit.
int32_t Scale(float Value, float Scale, float InvScale) {
  if (Value <= 1.0f) return SaturatedInt(Value);
  if (Value <= InvScale) return 1;
  return SaturatedInt(Value * Scale);
}

}  // namespace

int32_t tMLScreen::ScaleX(float Value) { return Scale(Value, m_ScaleX, m_InvScaleX); }

int32_t tMLScreen::ScaleY(float Value) { return Scale(Value, m_ScaleY, m_InvScaleY); }

void tMLScreen::MuteReleaseSound() {
  m_sReleaseSoundStyle = nullptr;
  tMLStyle::MuteReleaseSound();
}
