// The control record: its type record and statics, construction, style
// application, registration, the screen and row it belongs to, the flag
// setters with side effects, and the asset browser's preview and viewer.
#include "MenuLib/MLBaseControl.h"

#include <cstddef>
#include <cstdio>

#include "MenuLib/MLDS.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "QFAsset/QFAssetDebugList.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFont.h"
#include "QFInput/QFInput.h"
#include "QFScreen/QFScreen.h"
#include "XQMem/XQMem.h"

// ---------------------------------------------------------------------------
// Statics
// ---------------------------------------------------------------------------
tMLBaseControl::tType tMLBaseControl::m_Type;

// Null here also makes Init call Initialise. Being constinit, the pointer has its value before
// dynamic initialisers run, so a control built by another static object sees a defined state.
constinit tMLStyle* tMLBaseControl::m_pScrollV_Less = nullptr;
constinit tMLStyle* tMLBaseControl::m_pScrollV_Body = nullptr;
constinit tMLStyle* tMLBaseControl::m_pScrollV_More = nullptr;
constinit tMLStyle* tMLBaseControl::m_pScrollV_Thumb = nullptr;
// The scroll-bar sizes until the styles are read.
constinit int16_t tMLBaseControl::m_VScrollBarWidth = 20;
constinit int16_t tMLBaseControl::m_VScrollBarHeight = 20;
constinit int16_t tMLBaseControl::m_VScrollBarLessHeight = 20;
constinit int16_t tMLBaseControl::m_VScrollBarMoreHeight = 20;
// The share of the visible height kept between the highlight and the far
// edge when a list scrolls.
constinit float tMLBaseControl::m_VScrollMargin = 0.55f;
constinit int32_t tMLBaseControl::m_HyperLinkParam = 0;
constinit uint32_t tMLBaseControl::m_TextFormat = 0;
constinit int16_t tMLBaseControl::m_RenderOffsetX = 0;
constinit int16_t tMLBaseControl::m_RenderOffsetY = 0;
constinit tQF2DBox tMLBaseControl::m_sClipBox = {{0.0f, 0.0f}, {0.0f, 0.0f}};
constinit bool tMLBaseControl::m_sbSoftwareClip = false;
constinit bool tMLBaseControl::m_CurrentZTest = false;
constinit uint32_t tMLBaseControl::m_FadeStartTime = 0;
constinit bool tMLBaseControl::m_FadeEnded = true;
constinit uint8_t tMLBaseControl::m_AnimStep = 0;
constinit bool tMLBaseControl::m_IgnoreAcceptHighlight = false;

// Runs for the static m_Type and enters the control type in the pool, so controls can be looked up
// and created by name.
tMLBaseControl::tType::tType() : tQFAsset::tType(TypeID, "MLBaseControl") { tQFAssetPool::RegisterAssetType(*this); }

tQFAsset* tMLBaseControl::tType::DoCreate(const char* pName) {
  // The new control has no style and is not registered by its constructor.
  return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl(pName, nullptr, BASE, false);
}

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------
tMLBaseControl::tMLBaseControl(const char* pName, tMLStyle* pStyle, tCtrlType Type, bool RegAsset)
    : tQFAsset(pName),
      m_pStyle(nullptr),
      m_SelectFnValue(0),
      m_pData(nullptr),
      m_pSelectFn(nullptr),
      m_pDisabledValues(nullptr),
      m_pDisabledVariable(nullptr),
      m_pCheckedValues(nullptr),
      m_pCheckedVariable(nullptr),
      m_pSSValues(nullptr),
      m_pSSVariable(nullptr),
      m_pValues(nullptr),
      m_pVariable(nullptr),
      m_pVisValues(nullptr),
      m_pVisVariable(nullptr),
      m_Flags(0),
      m_pNext(nullptr),
      m_pPrev(nullptr),
      m_pChild(nullptr),
      m_pParent(nullptr),
      m_pLinks(nullptr),
      m_Flags2(0),
      m_pAnimations(nullptr),
      m_X(0),
      m_Y(0),
      m_TotalHeight(0),
      m_VertOffset(0),
      m_TotalWidth(0),
      m_HorizOffset(0),
      m_ScrollRequiredHeight(DEFAULT_SCROLL_REQUIRED_HEIGHT),
      m_Width(0),
      m_Height(0),
      m_LineHeight(-1),
      m_LineHeightPerecent(-1),
      m_InitialLineHeight(-1),
      m_InitialWidth(0),
      m_InitialHeight(0),
      m_Logic(0),
      m_TextID(NO_TEXT_ID),
      m_SubTextID(NO_TEXT_ID),
      m_RadioGroup(0),
      m_StateSet(0),
      m_NumLinks(0),
      m_MaxNumLinks(0),
      m_HighlightedLink(-1),
      m_EditLength(0),
      m_Transition(0),
      m_CheckedTransition(0),
      m_DataType(NO_DATA_TYPE),
      m_State(NORMAL),
      m_HighlightTransition(0),
      m_FromStyle(255),
      m_pHeldLinkData(nullptr) {
  // The type comes before Init, which keeps just the CTRLTYPE_MASK bits of m_Flags2.
  SetCtrlType(Type);
  Init(pStyle);
  if (RegAsset) RegisterAsset(pName);
  // Init clears m_Flags, so this bit has to be set after it.
  m_Flags |= FLAG_VISIBLE;
  m_pAnimations = nullptr;
}

// Brings a new or used control to its starting state. It releases what the old pointers hold, so
// those must be null or valid on entry, which the constructor's initialiser list ensures. The
// links to parent, children and siblings and the m_FromStyle bits are not reset here.
void tMLBaseControl::Init(tMLStyle* pStyle) {
  // The shared scroll-bar styles are set up on demand by the first control that finds them
  // missing.
  if (!m_pScrollV_Less) Initialise();
  m_CheckedTransition = 0;
  m_Flags = 0;
  m_Flags2 &= CTRLTYPE_MASK;
  m_Logic = 0;
  m_HorizOffset = 0;
  if (pStyle) {
    // Passing false matters only when a style is already in place: a control's first style still
    // supplies its defaults, while a repeated Init keeps the present initial sizes.
    SetStyle(pStyle, false);
  } else {
    m_InitialLineHeight = -1;
    SetBreak(OPTIONALBREAK);
  }
  SetSelectFn(nullptr);
  m_State = NORMAL;
  m_ScrollRequiredHeight = DEFAULT_SCROLL_REQUIRED_HEIGHT;
  m_X = 0;
  m_Y = 0;
  // The block, the count and the capacity are reset together, so no index or size outlives the
  // released links.
  if (m_pLinks) tXQMem::Release(m_pLinks);
  m_pLinks = nullptr;
  m_NumLinks = 0;
  m_MaxNumLinks = 0;
  m_HighlightedLink = -1;
  m_EditLength = 0;
  m_VertOffset = 0;
  m_HorizOffset = 0;
  m_TotalWidth = 0;
  // A control set up again gives back what its old bindings held.
  if (m_pValues) m_pValues->DecRef();
  m_pValues = nullptr;
  m_pVariable = nullptr;
  m_SelectFnValue = 0;
  m_RadioGroup = 0;
  if (m_pData) tXQMem::Release(m_pData);
  // The data type is cleared along with the block, because ReleaseResources uses it to judge
  // whether the text can be made again.
  m_pData = nullptr;
  m_DataType = NO_DATA_TYPE;
  ReleaseVisBinding();
  if (m_pSSValues) m_pSSValues->DecRef();
  m_pSSValues = nullptr;
  m_pSSVariable = nullptr;
  if (m_pDisabledValues) m_pDisabledValues->DecRef();
  m_pDisabledValues = nullptr;
  m_pDisabledVariable = nullptr;
  if (m_pCheckedValues) m_pCheckedValues->DecRef();
  m_pCheckedValues = nullptr;
  m_pCheckedVariable = nullptr;
  m_StateSet = 0;
  SetVisible("true");
  SetAutoPositionChildren(true);
  m_Transition = 0;
}

// Takes a reference on the new style and gives up the one on the old. UseDefaults counts only when
// a style is being replaced; a first style is always read for defaults. Null simply removes the
// style and leaves the sizes as they were.
void tMLBaseControl::SetStyle(tMLStyle* pStyle, bool UseDefaults) {
  bool bDefaults = true;
  // The new reference first: the same style set again never drops to zero.
  if (pStyle) pStyle->IncRef();
  if (m_pStyle) {
    m_pStyle->DecRef();
    bDefaults = UseDefaults;
  }
  m_pStyle = pStyle;
  // From here on the values are copied out of the style, so a later change in the style does not
  // reach this control by itself.
  if (!bDefaults || !pStyle) return;
  // A set bit in m_FromStyle means the value still follows the style. The constructor sets 255,
  // the eight low bits; clearing a bit protects a value the control sets for itself.
  if (m_FromStyle & FROMSTYLE_WIDTH) m_InitialWidth = pStyle->GetInitialWidth();
  if (m_FromStyle & FROMSTYLE_HEIGHT) m_InitialHeight = pStyle->GetInitialHeight();
  if (m_FromStyle & FROMSTYLE_LINEHEIGHT) m_InitialLineHeight = pStyle->GetLineHeight();
  if (m_FromStyle & FROMSTYLE_BREAK) SetBreak(pStyle->GetBreak());
  if (m_FromStyle & FROMSTYLE_CHECKABLE) SetCheckable(pStyle->GetCheckableDefault());
  if (m_FromStyle & FROMSTYLE_DEFAULTCURSOR) SetDefaultCursor(pStyle->GetDefaultCursor());
  if (m_FromStyle & FROMSTYLE_DELAYRENDER) SetDelayRender(pStyle->GetDelayRender());
}

void tMLBaseControl::RegisterAsset(const char* pName) {
  // Find adds a reference to what it returns. That is why the reported count is one lower and why
  // DecRef follows. If the report returns, registration goes on and this control is entered under
  // the same name.
  if (tQFAsset* pExisting = tQFAssetPool::Find(pName, TypeID, false)) {
    char GroupPath[256] = "";
    if (pExisting->GetGroup()) pExisting->GetGroup()->GetPath(GroupPath, sizeof(GroupPath), nullptr);
    // The count without the lookup's own reference.
    QFFAILF("7;Control name '%s/%s' already exists ref=%d released=%d\n\nYou have a duplicate base control ID, did "
            "you copy and paste some xml and forget to change the IDs?\n",
            GroupPath, pExisting->GetName(), pExisting->GetReferenceCount() - 1,
            pExisting->FlaggedForRelease() ? 1 : 0);
    pExisting->DecRef();
  }
  tQFAssetPool::RegisterAsset(*this, pName);
  // This reference stands for the registration and is separate from those that users of the
  // control take.
  IncRef();
}

// The result carries a reference for the caller to release. PlaceHolder is passed on to the pool,
// which decides what a missing name yields.
tMLBaseControl* tMLBaseControl::Find(const char* pName, bool PlaceHolder) {
  return static_cast<tMLBaseControl*>(tQFAssetPool::Find(pName, TypeID, PlaceHolder));
}

// ---------------------------------------------------------------------------
// The screen and the row
// ---------------------------------------------------------------------------
tMLScreen* tMLBaseControl::GetScreen() {
  tQFAssetGroup* pGroup = GetGroup();
  if (!pGroup || !pGroup->GetParent()) return nullptr;
  // The screen lies one level above the control's group and shares that group's name: controls in
  // a group Main under Menus belong to a screen Main in Menus.
  tQFAsset* pAsset = pGroup->GetParent()->FindAsset(pGroup->GetAName(), tMLScreen::TypeID);
  if (!pAsset) return nullptr;
  tMLScreen* pScreen = static_cast<tMLScreen*>(pAsset);
  // A matching name is not enough; the screen must also have this control's root as its own. The
  // comparison comes before DecRef, since the screen may not survive that call.
  const bool bOwns = pScreen->GetRoot() != nullptr && pScreen->GetRoot() == GetRoot();
  // The screen is held by its group; the lookup's reference goes back.
  if (pAsset->DecRef()) return nullptr;
  // The pointer is borrowed: the lookup's reference has been given back, so a caller that keeps it
  // must take its own.
  return bOwns ? pScreen : nullptr;
}

// Returns the nearest enclosing row that has a data store. The search starts at the parent, so a
// row does not find itself.
tMLBaseControl* tMLBaseControl::FindParentDataStoreRow() {
  for (tMLBaseControl* p = m_pParent; p; p = p->m_pParent)
    if (p->GetCtrlType() == TABLER && p->GetDataStore()) return p;
  return nullptr;
}

// Searches the descendants depth first, in sibling order, and returns the first row that has a
// data store and no variable.
tMLBaseControl* tMLBaseControl::FindDataStoreRow() {
  for (tMLBaseControl* p = m_pChild; p; p = p->m_pNext) {
    const tCtrlType Type = p->GetCtrlType();
    if (Type == TABLER) {
      // Rows that fail this test are passed over together with their contents.
      if (p->GetDataStore() && !p->GetVariable()) return p;
      continue;
    }
    // A nested table is not entered, so its rows are never returned as belonging to this control.
    if (Type == TABLE) continue;
    if (tMLBaseControl* pFound = p->FindDataStoreRow()) return pFound;
  }
  return nullptr;
}

// With the flag set and a row found, the index is the row's select parameter, so controls in one
// row share it. Otherwise the control's own value is used, also when the flag is set outside a
// row.
int32_t tMLBaseControl::GetArrayIndex() {
  if (GetArrayIndexComesFromRow())
    if (tMLBaseControl* pRow = FindParentDataStoreRow()) return pRow->GetSelectFnParam();
  return m_SelectFnValue;
}

tMLState tMLBaseControl::GetRenderState() const {
  // Climbs while controls inherit, ending at the first that does not or at the root.
  const tMLBaseControl* p = this;
  while (p->GetInheritRenderState() && p->m_pParent) p = p->m_pParent;
  // The two low bits come from the control found above and the bit of value 4 from this one. A
  // state of 5 here and 2 there give 2 | 4 = 6.
  return static_cast<tMLState>((p->m_State & 3) | (m_State & 4));
}

char* tMLBaseControl::GetSubText() const {
  // Null means that there is no sub-text area, which differs from an area holding an empty string.
  if (!m_pData || m_pData->m_SizeOfSubText == 0) return nullptr;
  // The areas run past the declared array: address them from the block.
  return reinterpret_cast<char*>(m_pData) + offsetof(tData, m_Buffer) + TextAreaBytes(m_pData->m_SizeOfText);
}

// ---------------------------------------------------------------------------
// Flags with side effects
// ---------------------------------------------------------------------------
void tMLBaseControl::SetZBuffer(tZBufferSetting Setting) {
  // Both bits are cleared first, so a setting other than TEST and IGNORE leaves neither.
  m_Flags &= ~(FLAG_ZBUFFER_TEST | FLAG_ZBUFFER_IGNORE);
  if (Setting == ZBUFFER_TEST) m_Flags |= FLAG_ZBUFFER_TEST;
  // IGNORE sets both bits, so the test bit alone does not tell the two settings apart; the ignore
  // bit must be looked at as well.
  if (Setting == ZBUFFER_IGNORE) m_Flags |= FLAG_ZBUFFER_TEST | FLAG_ZBUFFER_IGNORE;
}

void tMLBaseControl::SetScrollH(tScrollH Mode) {
  // The mask after the shift keeps the mode from spilling into neighbouring flags.
  m_Flags = (m_Flags & ~FLAG_SCROLLH_MASK) | ((static_cast<uint32_t>(Mode) << SCROLLH_SHIFT) & FLAG_SCROLLH_MASK);
  // An always-scrolling text starts beyond the left edge of its box.
  m_HorizOffset = (Mode == SCROLLH_ALLWAYS && m_pStyle) ? static_cast<int16_t>(-m_pStyle->GetInternalWidth(0)) : 0;
}

void tMLBaseControl::SetEditLength(int32_t Length) {
  // The length is a byte of the record.
  QFASSERTL(Length >= 1 && Length <= 255, ASSERT_DEFAULT, "Length out of range");
  // If execution continues after a failed assert, only the low byte is kept: 300 would be stored
  // as 44.
  m_EditLength = static_cast<uint8_t>(Length & 0xFF);
}

// Auto takes precedence: with both arguments true only the automatic flag is set.
void tMLBaseControl::SetScrollV(bool Auto, bool Manual) {
  m_Flags2 &= ~(FLAG2_SCROLLV | FLAG2_SCROLLV_AUTO);
  if (Auto) {
    m_Flags2 |= FLAG2_SCROLLV_AUTO;
  } else {
    // Leaving automatic mode returns the content to the top; switching to it keeps the present
    // offset.
    m_VertOffset = 0;
    if (Manual) m_Flags2 |= FLAG2_SCROLLV;
  }
}

// ---------------------------------------------------------------------------
// Base operations that pass to the children
// ---------------------------------------------------------------------------
void tMLBaseControl::ReleaseResources() {
  // A text that its data type writes is made again at the next refresh.
  if (m_DataType != NO_DATA_TYPE && m_pData && m_pData->m_SizeOfSubText == 0) {
    // Text and sub-text share one block, so a block with a sub-text area is kept whole. Pointers
    // taken earlier from GetSubText or into the text end here.
    tXQMem::Release(m_pData);
    m_pData = nullptr;
  }
  // Each child passes the call to its own children, so the whole subtree is covered.
  for (tMLBaseControl* pChild = m_pChild; pChild; pChild = pChild->m_pNext) pChild->ReleaseResources();
}

// The base control claims nothing for itself and only hands the call down.
void tMLBaseControl::ClaimResources() {
  for (tMLBaseControl* pChild = m_pChild; pChild; pChild = pChild->m_pNext) pChild->ClaimResources();
}

// The pointer is handed down unchanged; this control does not store it.
void tMLBaseControl::LinkToScreen(tMLScreen* pScreen) {
  for (tMLBaseControl* pChild = m_pChild; pChild; pChild = pChild->m_pNext) pChild->LinkToScreen(pScreen);
}

// The next sibling is read after the child's call returns, so the call must not delete or unlink
// that child. The same holds for the three loops above.
void tMLBaseControl::UpdatePosition() {
  for (tMLBaseControl* pChild = m_pChild; pChild; pChild = pChild->m_pNext) pChild->UpdatePosition();
}

bool tMLBaseControl::IsATab() { return false; }

void tMLBaseControl::PostVertPos() {}

// ---------------------------------------------------------------------------
// Asset browser
// ---------------------------------------------------------------------------
namespace {

// The group path and the name of an asset, or "" and "(null)".
struct tAssetLabel {
  // The initialiser zeroes the array, so the path is an empty string when the asset or its group
  // is missing.
  char m_Path[160];
  // Points at the asset's own name, so a label must not outlive its asset.
  const char* m_pName;
  explicit tAssetLabel(const tQFAsset* pAsset) : m_Path(), m_pName(pAsset ? pAsset->GetName() : "(null)") {
    if (pAsset && pAsset->GetGroup()) pAsset->GetGroup()->GetPath(m_Path, sizeof(m_Path), nullptr);
  }
};

constexpr uint32_t VIEWER_BOUNDARY_COLOUR = 0xFFFF;

struct tViewer {
  tMLBaseControl* m_pTop;
  tMLBaseControl* m_pSelected;
};

// Runs its own frame loop and does not return to the asset list until ViewerMove reports that the
// viewer is done. It listens to user 0 only.
tQFAssetDebugList::RetType ViewControl(void* pUserData) {
  tMLBaseControl* pTop = static_cast<tMLBaseControl*>(pUserData);
  tQFInput* pInput = tQFInput::Get();
  tQFInput::tUser* pUser = pInput ? pInput->GetUser(0) : nullptr;
  // Without a user there would be no press to end the loop, so it is not entered.
  if (!pUser) return tQFAssetDebugList::RETTYPE_NONE;
  tMLBaseControl* pSelected = pTop;
  bool bAllReleased = false, bDone = false;
  while (!bDone) {
    const uint32_t Pressed = pUser->ReadInput()->m_Pressed;
    // A press counts only after a frame with everything released.
    const uint32_t Presses = bAllReleased ? Pressed : 0;
    // The press that opened the viewer is ignored until released, and a held button moves the
    // selection once. Held, released, pressed gives 0, 0 and then the new press.
    bAllReleased = Pressed == 0;
    pSelected = tMLBaseControl::ViewerMove(pSelected, pTop, Presses, &bDone);
    // Preview takes the position by reference and may move it, so it starts afresh each frame.
    float X = 40.0f, Y = 40.0f;
    // The text describes the control the viewer was opened on, while the boundary marks the
    // selected one.
    pTop->Preview(X, Y);
    pSelected->DrawBoundary(VIEWER_BOUNDARY_COLOUR);
    QFScreen_Ready();
  }
  return tQFAssetDebugList::RETTYPE_NONE;
}

}  // namespace

// Sends the control's fields to pFn one line at a time. Keeping the formatting apart from the
// drawing lets Preview supply just the output function.
void tMLBaseControl::PreviewLines(tPreviewLineFn pFn, void* pUser) {
  // One buffer serves for all the lines, so pFn must use or copy the text before it returns. A
  // line is cut after 383 characters.
  char Line[384];
  auto Emit = [&]() { pFn(Line, 0.0f, pUser); };
  // A missing style is reported but does not end the listing; its label then reads "(null)".
  if (!m_pStyle) {
    std::snprintf(Line, sizeof(Line), "Control %s has no style", GetName());
    Emit();
  }
  // The paths are gathered up front, and a null neighbour gives a printable label, so the lines
  // below need no null tests for them.
  const tAssetLabel Style(m_pStyle), Next(m_pNext), Prev(m_pPrev), Child(m_pChild), Parent(m_pParent),
      SelectFn(m_pSelectFn);
  std::snprintf(Line, sizeof(Line), "Style\t%s%s", Style.m_Path, Style.m_pName);
  Emit();
  std::snprintf(Line, sizeof(Line), "Type\t%d", static_cast<int>(GetCtrlType()));
  Emit();
  std::snprintf(Line, sizeof(Line), "Flags\t%x", m_Flags);
  Emit();
  std::snprintf(Line, sizeof(Line), "Flags2\t%x", m_Flags2);
  Emit();
  std::snprintf(Line, sizeof(Line), "Next\t%s%s", Next.m_Path, Next.m_pName);
  Emit();
  std::snprintf(Line, sizeof(Line), "Prev\t%s%s", Prev.m_Path, Prev.m_pName);
  Emit();
  std::snprintf(Line, sizeof(Line), "Child\t%s%s", Child.m_Path, Child.m_pName);
  Emit();
  std::snprintf(Line, sizeof(Line), "Parent\t%s%s", Parent.m_Path, Parent.m_pName);
  Emit();
  std::snprintf(Line, sizeof(Line), "SelectFn\t%s%s", SelectFn.m_Path, SelectFn.m_pName);
  Emit();
  std::snprintf(Line, sizeof(Line), "SelectFnParam\t%d", m_SelectFnValue);
  Emit();
  std::snprintf(Line, sizeof(Line), "Position\t(%d,%d) Width=%d Height=%d", m_X, m_Y, m_Width, m_Height);
  Emit();
  std::snprintf(Line, sizeof(Line), "Scroll\t%d", m_VertOffset);
  Emit();
  std::snprintf(Line, sizeof(Line), "Break\t%d", static_cast<int>(GetBreak()));
  Emit();
  std::snprintf(Line, sizeof(Line), "LineHeight\t%d,%d%%", m_LineHeight, m_LineHeightPerecent);
  Emit();
  std::snprintf(Line, sizeof(Line), "Initial\tLineHeight=%d Width=%d Height=%d", m_InitialLineHeight, m_InitialWidth,
                m_InitialHeight);
  Emit();
  std::snprintf(Line, sizeof(Line), "State\t%d", m_State);
  Emit();
  // A wide-form text starts with its empty visible text.
  std::snprintf(Line, sizeof(Line), "Text\t'%s'", GetText() ? GetText() : "");
  Emit();
}

void tMLBaseControl::Preview(float& rX, float& rY) {
  // Holds pointers to the caller's coordinates, so the drawing function can move them from line to
  // line.
  tQFFontPreviewPos Pos{&rX, &rY};
  PreviewLines(QFFont_DrawPreviewLine, &Pos);
}

void tMLBaseControl::DebugSelectAsset(tQFAssetDebugList& rList) {
  // The row keeps this control as plain user data for ViewControl, so the control must still exist
  // when the row is chosen.
  rList.AddRow(nullptr, ViewControl, this, nullptr, "Display control");
}

// Works out the next selection without drawing or reading input. With several presses at once the
// order is leave, down, up, right, left, and a direction with no target falls through to the next:
// down and right together pick the child if there is no next sibling.
tMLBaseControl* tMLBaseControl::ViewerMove(tMLBaseControl* pSelected, tMLBaseControl* pTop, uint32_t Presses,
                                           bool* pDone) {
  if (Presses & (tQFInput::ACTION_BACK | tQFInput::ACTION_BUTTON2)) {
    // The flag is written only on leaving, so the caller must start it as false. A null pDone is
    // allowed.
    if (pDone) *pDone = true;
    return pSelected;
  }
  if (!pSelected) return pTop;
  if ((Presses & tQFInput::ACTION_DOWN) && pSelected->m_pNext) return pSelected->m_pNext;
  if ((Presses & tQFInput::ACTION_UP) && pSelected->m_pPrev) return pSelected->m_pPrev;
  if ((Presses & tQFInput::ACTION_RIGHT) && pSelected->m_pChild) return pSelected->m_pChild;
  // Left does not climb from pTop, so the viewed control's parent cannot be reached from it this
  // way.
  if ((Presses & tQFInput::ACTION_LEFT) && pSelected != pTop && pSelected->m_pParent) return pSelected->m_pParent;
  return pSelected;
}
