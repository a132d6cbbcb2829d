// The control: the node of every screen's control tree (boxes, buttons,
// texts, table rows and cells, menus, 3D and movie controls).  A control is an
// asset of type 'CTRL' in the asset group of its screen.
//
//   tMLBaseControl* pPlay = tMLBaseControl::Find("//MenuLib/Main/startmenu/Play", false);
//   pPlay->SetSelectFn(tMLBaseControl::CreateFunction("//func/Play", OnPlay));
//   pPlay->SetSelectFnParam(2);
//
// So far the record, its enumerations and its plain accessors are here, with
// the calls that the menu library makes of a control tree; the tree
// operations, bindings, data types, layout and drawing come with the control
// module.
#pragma once

#include <cstdint>

#include "MenuLib/MLFunc.h"
#include "QFAsset/QFAsset.h"
#include "QFAsset/QFFourCC.h"
#include "QFAsset/QFVars.h"

class tMLStyle;
class tMLDS;
class tMLScreen;
class tMLAnimInstance;
struct tQFFontLink;

// A control's state: bits 0-1 the base state, bit 2 checked.
enum tMLState : uint8_t {
  NORMAL = 0,
  OVER = 1,
  CLICKED = 2,
  DISABLED = 3,
  NORMALC = 4,
  OVERC = 5,
  CLICKEDC = 6,
  DISABLEDC = 7,
  MAXSTATES = 8,
};

class tMLBaseControl : public tQFAsset {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("CTRL");

  enum tCtrlType : uint32_t {
    BASE = 0,
    CONTROL3 = 1,
    BOX = 2,
    BUTTON = 3,
    TEXT = 4,
    TABLE = 5,
    TABLER = 6,
    TABLED = 7,
    TAB = 8,
    TABCONTAINER = 9,
    MENU = 10,
    MENUITEM = 11,
    MENUSEPERATOR = 12,
    HOOKS = 13,
    SLIDER = 14,
    VIDEO = 15,
    NONE = 16,
  };
  enum tScrollH : uint32_t {
    SCROLLH_OFF = 0,
    SCROLLH_ALLWAYS = 1,
    SCROLLH_AUTO = 2,
    SCROLLH_CLIP = 3,
    SCROLLH_AUTOALLWAYS = 4,
    SCROLLH_MASK = 7,
    SCROLLH_SHIFT = 16,
  };
  enum tSortType : int32_t { SORT_NOTSETYET = 0, SORT_NONE = 1, SORT_INTEGER = 2, SORT_FLOAT = 3, SORT_STRING = 4 };
  enum tQuickNav : int32_t { NORMALNAV = 0, QUICKNAV = 1, TOPBOTTOMNAV = 2, PAGEUPDOWN = 3, ENTERWITHOUTSCROLL = 4 };
  enum tDir : int32_t { DIR_NONE = 0, DIR_UP = 1, DIR_DOWN = 2, DIR_LEFT = 3, DIR_RIGHT = 4, DIR_START = 5, DIR_MASK = 7 };
  enum tZBufferSetting : int32_t { ZBUFFER_INHERIT = 0, ZBUFFER_TEST = 1, ZBUFFER_IGNORE = 2 };
  // The kind lives in bits 28-31 of m_Flags2.
  enum : uint32_t { CTRLTYPE_SHIFT = 28, CTRLTYPE_MASK = 0xF0000000u };
  // Text ids: none.
  enum : uint16_t { NO_TEXT_ID = 0xFFFF };

  // The text buffer: one heap block.
  struct tData {
    int16_t m_SizeOfText;     // size of the main-text area (negative: wide characters, 1 - n bytes)
    int16_t m_SizeOfSubText;  // size of the sub-text area; 0 = none
    char m_Buffer[4];         // the main-text area, then the sub-text area
  };

  // The type record 'CTRL' "MLBaseControl": registers itself with the pool;
  // its factory makes a plain BASE control without style, not registered by
  // the control itself.
  class tType : public tQFAsset::tType {
   public:
    tType();
    tQFAsset* DoCreate(const char* pName) override;
  };
  static tType m_Type;

  tMLBaseControl(const char* pName, tMLStyle* pStyle, tCtrlType Type, bool RegAsset);
  ~tMLBaseControl() override;

  tQFAsset::tType* GetType() const override { return &m_Type; }
  int32_t DoGetSize() override { return static_cast<int32_t>(sizeof(*this)); }

  // --- Calls the menu library makes of a tree ---
  // Claims (releases) what the tree needs to be drawn; passes to the children.
  virtual void ReleaseResources();
  virtual void ClaimResources();
  // Draws the control and its children.
  virtual void Draw(tMLBaseControl* pScrollingBar, uint8_t ParentTransition, uint32_t Modulate);
  // Resets the transitions of the controls of the tree that are not visible.
  void ResetNonVisibleTransitions(bool bForce);
  // Starts a control frame of StepMS milliseconds: fades and transitions
  // advance by it.
  static void StartFrame(int32_t StepMS);
  // The screen that owns the control, or null.
  tMLScreen* GetScreen();
  // The topmost ancestor.
  tMLBaseControl* GetRoot() {
    tMLBaseControl* p = this;
    while (p->m_pParent) p = p->m_pParent;
    return p;
  }
  // Stores a text id; with CopyText the text is looked up again.
  void SetMainTextID(uint16_t StringID, bool CopyText);
  void SetSubTextID(uint16_t StringID, bool CopyText);

  // Finds or makes the select-function asset at the path and gives it the
  // function (as tMLFuncGeneric::Create, with the control's own messages).
  static tMLSelectFunc* CreateFunction(const char* pName, tMLSelectFunc::tFnWithData pFn);
  // A control asset by path (one reference); with PlaceHolder one is made.
  static tMLBaseControl* Find(const char* pName, bool PlaceHolder);
  // Inserts the control into the group of the path (from the calling
  // thread's current group) and takes one reference on it.
  void RegisterAsset(const char* pName);

  // --- Plain accessors ---
  tMLBaseControl* GetParent() const { return m_pParent; }
  tMLBaseControl* GetChild() const { return m_pChild; }
  tMLBaseControl* GetNext() const { return m_pNext; }
  tMLBaseControl* GetPrev() const { return m_pPrev; }
  tMLStyle* GetStyle() const { return m_pStyle; }
  tMLSelectFunc* GetSelectFn() const { return m_pSelectFn; }
  void SetSelectFn(tMLSelectFunc* pFn) { m_pSelectFn = pFn; }
  int32_t GetSelectFnParam() const { return m_SelectFnValue; }
  void SetSelectFnParam(int32_t Value) { m_SelectFnValue = Value; }
  tQFVars::tVar* GetVariable() const { return m_pVariable; }
  void SetVariable(tQFVars::tVar* pVar, tMLDS* pDS) {
    m_pVariable = pVar;
    m_pValues = pDS;
  }
  tMLDS* GetDataStore() const { return m_pValues; }
  tMLDS* GetValues() const { return m_pValues; }
  int16_t GetRelativeX() const { return m_X; }
  int16_t GetRelativeY() const { return m_Y; }
  void SetRelativeX(int16_t X) { m_X = X; }
  void SetRelativeY(int16_t Y) { m_Y = Y; }
  void SetPosition(int16_t X, int16_t Y) {
    m_X = X;
    m_Y = Y;
  }
  int16_t GetCurrentWidth() const { return m_Width; }
  int16_t GetCurrentHeight() const { return m_Height; }
  void SetCurrentWidth(int16_t Width) { m_Width = Width; }
  void SetCurrentHeight(int16_t Height) { m_Height = Height; }
  int16_t GetTotalHeight() const { return m_TotalHeight; }
  int16_t GetVScrollOffset() const { return m_VertOffset; }
  void SetVScrollOffset(int16_t Offset) { m_VertOffset = Offset; }
  int16_t GetHScrollOffset() const { return m_HorizOffset; }
  void SetHScrollOffset(int16_t Offset) { m_HorizOffset = Offset; }
  void SetScrollMaxRequiredHeight(int16_t Height) { m_ScrollRequiredHeight = Height; }
  int16_t GetInitialWidth() const { return m_InitialWidth; }
  void SetWidth(int16_t Width) { m_InitialWidth = Width; }
  void SetHeight(int16_t Height) { m_InitialHeight = Height; }
  void SetLineHeight(int16_t Height) { m_InitialLineHeight = Height; }
  uint16_t GetMainTextID() const { return m_TextID; }
  uint16_t GetSubTextID() const { return m_SubTextID; }
  uint8_t GetRadioGroup() const { return m_RadioGroup; }
  void SetRadioGroup(uint8_t Group) { m_RadioGroup = Group; }
  uint8_t GetStateSet() const { return m_StateSet; }
  uint8_t GetEditLength() const { return m_EditLength; }
  bool GetEditable() const { return m_EditLength != 0; }
  uint8_t GetTransition() const { return m_Transition; }
  void SetTransition(uint8_t Transition) { m_Transition = Transition; }
  uint8_t GetCheckedTransition() const { return m_CheckedTransition; }
  uint8_t GetDataType() const { return m_DataType; }
  int8_t GetHighlightedLink() const { return m_HighlightedLink; }
  int8_t GetNumLinks() const { return m_NumLinks; }
  tCtrlType GetCtrlType() const { return static_cast<tCtrlType>(m_Flags2 >> CTRLTYPE_SHIFT); }
  void SetCtrlType(tCtrlType Type) {
    m_Flags2 = (m_Flags2 & ~CTRLTYPE_MASK) | (static_cast<uint32_t>(Type) << CTRLTYPE_SHIFT);
  }
  tMLState GetState() const { return static_cast<tMLState>(m_State & 3); }
  void SetState(tMLState State) { m_State = static_cast<uint8_t>((m_State & 4) | (State & 3)); }
  bool GetChecked() const { return (m_State & 4) != 0; }
  bool GetDisabled() const { return GetState() == DISABLED; }
  // The main text (null without a buffer) and the sub text (null without one).
  char* GetText() const { return m_pData ? m_pData->m_Buffer : nullptr; }
  char* GetSubText() const;
  int16_t GetTextBufferSize() const { return m_pData ? m_pData->m_SizeOfText : 0; }

  // --- The record ---
  tMLStyle* m_pStyle;
  int32_t m_SelectFnValue;
  tData* m_pData;
  tMLSelectFunc* m_pSelectFn;
  tMLDS* m_pDisabledValues;
  void* m_pDisabledVariable;
  tMLDS* m_pCheckedValues;
  tQFVars::tVar* m_pCheckedVariable;
  tMLDS* m_pSSValues;
  tQFVars::tVar* m_pSSVariable;
  tMLDS* m_pValues;
  tQFVars::tVar* m_pVariable;
  tMLDS* m_pVisValues;
  void* m_pVisVariable;
  uint32_t m_Flags;
  tMLBaseControl* m_pNext;
  tMLBaseControl* m_pPrev;
  tMLBaseControl* m_pChild;
  tMLBaseControl* m_pParent;
  tQFFontLink* m_pLinks;
  uint32_t m_Flags2;
  tMLAnimInstance* m_pAnimations;
  int16_t m_X;
  int16_t m_Y;
  int16_t m_TotalHeight;
  int16_t m_VertOffset;
  int16_t m_TotalWidth;
  int16_t m_HorizOffset;
  int16_t m_ScrollRequiredHeight;
  int16_t m_Width;
  int16_t m_Height;
  int16_t m_LineHeight;
  int16_t m_LineHeightPerecent;
  int16_t m_InitialLineHeight;
  int16_t m_InitialWidth;
  int16_t m_InitialHeight;
  uint16_t m_Logic;
  uint16_t m_TextID;
  uint16_t m_SubTextID;
  uint8_t m_RadioGroup;
  uint8_t m_StateSet;
  int8_t m_NumLinks;
  uint8_t m_MaxNumLinks;
  int8_t m_HighlightedLink;
  uint8_t m_EditLength;
  uint8_t m_Transition;
  uint8_t m_CheckedTransition;
  uint8_t m_DataType;
  uint8_t m_State;
  uint8_t m_HighlightTransition;
  uint8_t m_FromStyle;
};
