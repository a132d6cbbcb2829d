// The control: the node of every screen's control tree (boxes, buttons,
// texts, table rows and cells, menus, 3D and movie controls).  A control is an
// asset of type 'CTRL' in the asset group of its screen.
//
//   tMLBaseControl* pPlay = tMLBaseControl::Find("//MenuLib/Main/startmenu/Play", false);
//   pPlay->SetSelectFn(tMLBaseControl::CreateFunction("//func/Play", OnPlay));
//   pPlay->SetSelectFnParam(2);
//   pPlay->SetVisible("!=//Menulib/Main/GameDS/Mode");     // hidden while Mode == 2
//   pPlay->SetChecked("=//Menulib/Main/GameDS/Choice");    // checked while Choice == 2
//   tMLBaseControl* pCopy = pPlay->Copy("grp/w", "", true, nullptr);  // "grp/wPlay", children too
//   pCopy->AddControlAfter(pPlay);
//   pCopy->ReleaseWithChildren();
//
// Tree.  Controls are linked by m_pParent, m_pChild (first child) and the
// sibling links; they are owned by their asset groups, not by their parents.
//
// Bindings.  Visibility, disabled and checked state are each a logic
// expression (an operator read by tMenuLib::ParseLogic, then an operand:
// "true", "false", a data source's path and a variable's name, or, for
// visibility, a control path optionally after '@') compared with the
// control's select parameter; the state set is an integer variable.  The
// screen's refresh pass (SetTextFromData) evaluates them; checking a control
// writes them back.  Each binding holds one reference on its data source (or
// on the bound control), which the destructor gives back.
//
// Select functions.  A control's select function is a function asset, or,
// while a hyperlink of its text is highlighted, the function that link
// names ("{Name 1A}": Name called with m_HyperLinkParam 0x1A;
// "{FGoTo<screen>}" changes screen on the main action).
#pragma once

#include <cstdint>

#include "MenuLib/MLFunc.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "QF2D/QF2DTypes.h"
#include "QFAsset/QFAsset.h"
#include "QFAsset/QFFourCC.h"
#include "QFAsset/QFVars.h"
#include "QFAsset/QFPreview.h"

class tMLDS;
class tMLScreen;
class tMLAnimInstance;
class tMLAnimTransition;
class tMLCursorInfo;
class tQFAssetDebugList;
struct tQFFontLink;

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
  // Where a point lies for IsPointInside.
  enum tInside : int32_t { INSIDE_False = 0, INSIDE_Padding = 1, INSIDE_Internals = 2 };
  enum tZBufferSetting : int32_t { ZBUFFER_INHERIT = 0, ZBUFFER_TEST = 1, ZBUFFER_IGNORE = 2 };
  // The kind lives in bits 28-31 of m_Flags2.
  enum : uint32_t { CTRLTYPE_SHIFT = 28, CTRLTYPE_MASK = 0xF0000000u };
  // Text ids: none.
  enum : uint16_t { NO_TEXT_ID = 0xFFFF };
  // m_DataType: none.
  enum : uint8_t { NO_DATA_TYPE = 255 };
  // m_Logic: the three bindings' logic codes.
  enum : uint32_t { LOGIC_VIS_SHIFT = 0, LOGIC_CHECKED_SHIFT = 4, LOGIC_DISABLED_SHIFT = 8, LOGIC_FIELD_MASK = 0xF };
  // m_FromStyle: the properties still taken from the style (bit 5 unused).
  enum : uint8_t {
    FROMSTYLE_WIDTH = 0x1,
    FROMSTYLE_HEIGHT = 0x2,
    FROMSTYLE_LINEHEIGHT = 0x4,
    FROMSTYLE_BREAK = 0x8,
    FROMSTYLE_CHECKABLE = 0x10,
    FROMSTYLE_DEFAULTCURSOR = 0x40,
    FROMSTYLE_DELAYRENDER = 0x80,
  };

  // Bits of m_Flags.
  enum : uint32_t {
    FLAG_STRETCH_ROW = 0x1,
    FLAG_ARRAY_INDEX_FROM_ROW = 0x2,
    FLAG_VISIBLE_IF_CURRENT_SCREEN = 0x4,
    FLAG_AUTO_POSITION_CHILDREN = 0x8,
    FLAG_COLUMN_HIDDEN = 0x10,
    FLAG_NO_SAVE = 0x20,
    FLAG_AUTO_CLICK = 0x40,
    FLAG_EDITING = 0x80,
    FLAG_VIS_IS_CONTROL = 0x100,
    FLAG_ZBUFFER_TEST = 0x200,
    FLAG_SCROLL_AT_BOTTOM = 0x400,
    FLAG_CHECKABLE = 0x800,
    FLAG_UPDATE_TEXT_PER_FRAME = 0x1000,
    FLAG_SCROLL_HIGHLIGHT_UP = 0x2000,
    FLAG_SCROLL_HIGHLIGHT_DOWN = 0x4000,
    FLAG_ALLOW_DRAG = 0x8000,
    FLAG_SCROLLH_MASK = 0x70000,
    FLAG_TRANSITION_HIDDEN = 0x80000,
    FLAG_BREAK_SHIFT = 20,
    FLAG_BREAK_MASK = 0x300000,
    FLAG_DELAY_RENDER = 0x400000,
    FLAG_NO_SCROLL_JUMP_TOP_BOT = 0x800000,
    FLAG_GAIN_FOCUS = 0x1000000,
    FLAG_DELETED = 0x2000000,
    FLAG_ZBUFFER_IGNORE = 0x4000000,
    FLAG_TEXT_PENDING = 0x8000000,
    FLAG_VISIBLE = 0x10000000,
    FLAG_DEPENDANTS = 0x20000000,
    FLAG_SORT = 0x40000000,
    FLAG_COPY_STATE_FROM_VISIBLE = 0x80000000,
  };
  // Bits of m_Flags2.
  enum : uint32_t {
    FLAG2_INHERIT_RENDER_STATE = 0x1,
    FLAG2_MOVE_SHIFT = 1,
    FLAG2_MOVE_MASK = 0xE,
    FLAG2_HIDE_SCROLL_BAR = 0x10,
    FLAG2_MIN_WIDTH_IS_WIDTH = 0x20,
    FLAG2_DEFAULT_CURSOR_SHIFT = 6,
    FLAG2_DEFAULT_CURSOR_MASK = 0x1C0,
    FLAG2_VIS_SELECTED = 0x100000,
    FLAG2_USES_TRC_TEXT = 0x200000,
    FLAG2_SCROLL_CHECK_PARENT = 0x400000,
    FLAG2_SCROLLV = 0x800000,
    FLAG2_SCROLLV_AUTO = 0x1000000,
  };
  // The largest height of a vertically scrolling control that follows its
  // content, after Init.
  static constexpr int16_t DEFAULT_SCROLL_REQUIRED_HEIGHT = 70;
  // Texts that bindings and links copy are at most this long (the asset
  // path limit); a longer one finds nothing.
  static constexpr int32_t MAX_BINDING_TEXT = 255;

  // The text buffer: one heap block.
  struct tData {
    int16_t m_SizeOfText;     // size of the main-text area (negative: wide characters, 1 - n bytes)
    int16_t m_SizeOfSubText;  // size of the sub-text area; 0 = none
    char m_Buffer[4];         // the main-text area, then the sub-text area
  };
  // The bytes of a main-text area of that size.
  static int32_t TextAreaBytes(int16_t SizeOfText) { return SizeOfText < 0 ? 1 - SizeOfText : SizeOfText; }

  // A data type turns a bound variable into the control's text (its objects
  // and registry come with the control's text).
  //
  // Registry: a type constructed with a name joins the class-wide table, its
  // index being its order of registration (what a control keeps in
  // m_DataType).  Screen descriptions name types; Find turns a name into
  // that index.
  class tDataType {
   public:
    // Without a name the object is not registered.
    explicit tDataType(const char* pName = nullptr, int32_t MinSpaceRequired = 0);
    virtual ~tDataType() {}
    // Regenerates the control's text; true when the text or size changed.
    virtual bool UpdateText(tMLBaseControl* pCtrl) = 0;
    // The type may be used without a data source.
    virtual bool AllowNoDataStore() { return false; }
    // A screen description may leave the data source out.
    virtual bool AllowNoDataStoreInXMLOnly() { return false; }
    // Regenerating the text is expensive.
    virtual bool TextUpdateIsSlow() { return false; }
    // The type of that index; null when there is none.
    static tDataType* GetDataType(int32_t Index);
    // The index of the registered type of that name (letter case free);
    // NO_DATA_TYPE when there is none.
    static int32_t Find(const char* pName);

    // Sorting, new text areas, accepted variables and minimum space.
    // The sort kind in rSort and the key: an integer key is the 32-bit value
    // sign-extended, a float key the float's bits in the low 32 bits, a text
    // key the text's address (base: SORT_INTEGER and the variable's integer).
    virtual intptr_t DoGetSort(tMLBaseControl* pCtrl, tSortType& rSort);
    // The sort key and kind of a control through its data type; a data type
    // index outside the registered types is reported and gives 0, SORT_NONE.
    static intptr_t GetSort(tMLBaseControl* pCtrl, tSortType& rSort);
    // Prepares a new text area (base: the empty text).
    virtual void InitMemory(char* pArea);
    // Whether the type reads a variable of that type (base: TYPE_INVALID only).
    virtual bool CanUseVariableType(tQFVars::tVar::tType Type);
    // The text area the type of that index needs (negative: the wide form);
    // an index out of range is reported and answers 0.
    static int32_t GetMinSpaceRequired(int32_t Index);

    const char* m_pName;
    int32_t m_MinSpaceRequired;
    // The table: m_NumDataTypes entries in a block of m_MaxDataTypes.
    static tDataType** m_pDataTypes;
    static int32_t m_NumDataTypes;
    static int32_t m_MaxDataTypes;
  };
  class tDTBlank;
  class tDTInteger;
  class tDTIntegerArray;
  class tDTFloat;
  class tDTFloatPrecOne;
  class tDTIntegerDash;
  class tDTIntegerNonZero;
  class tDTIntegerArrayNonZero;
  class tDTMenu;
  class tDTPercent;
  class tDTPercentDash;
  class tDTSetHeight;
  class tDTSetNegHeight;
  class tDTSetNegLHeight;
  class tDTSetNegHeightOpp;
  class tDTSetNegLHeightOpp;
  class tDTSetWidth;
  class tDTSetNegWidth;
  class tDTSetNegWidthOpp;
  class tDTBarL;
  class tDTBarR;
  class tDTRatio;
  class tDTRatioDash;
  class tDTSortString;
  class tDTSortStringWide;
  class tDTString;
  class tDTCapsString;

  // The type record 'CTRL' "MLBaseControl": registers itself with the pool;
  // its factory makes a plain BASE control without style, not registered by
  // the control itself.
  class tType : public tQFAsset::tType {
   public:
    tType();
    tQFAsset* DoCreate(const char* pName) override;
  };

  // The record of a control: its name, then Init(pStyle); with RegAsset it
  // is registered under pName (RegisterAsset).  Visible, NORMAL, unchecked.
  tMLBaseControl(const char* pName, tMLStyle* pStyle, tCtrlType Type, bool RegAsset);
  // Moves highlights away, unlinks, and gives back every reference the
  // control holds.
  ~tMLBaseControl() override;

  // --- Asset operations ---
  // The record as lines (PreviewLines), drawn at (rX, rY) by the font module.
  void Preview(float& rX, float& rY) override;
  // Adds the row "Display control" (a viewer of the control's tree).
  void DebugSelectAsset(tQFAssetDebugList& rList) override;
  int32_t DoGetSize() override { return static_cast<int32_t>(sizeof(*this)); }
  tQFAsset::tType* GetType() const override { return &m_Type; }

  // --- The control's operations (base behaviour in the comments) ---
  // The control under the cursor (in the parent's content space): children
  // first, earlier siblings before later ones; null when none.
  virtual tMLBaseControl* HitTest(const tMLCursorInfo& rCursor, bool RequireAllowHighlight, int32_t User);
  // Where the cursor lies: outside, in the padding or in the internal area
  // (half-open rectangles: the left and top edges are inside).
  virtual tInside IsPointInside(const tMLCursorInfo& rCursor);
  // Frees a text that the data type regenerates, then the children.
  virtual void ReleaseResources();
  // The children.
  virtual void ClaimResources();
  // The children.
  virtual void LinkToScreen(tMLScreen* pScreen);
  virtual int16_t GetMinWidth();
  virtual int16_t GetMinHeight(int16_t Width);
  virtual void Render(uint32_t Modulate);
  // True when another layout pass is needed.
  virtual bool SetVerticalPosition();
  virtual void SetHorizontalSize();
  virtual void CalcMinHorizontalSize();
  // False.
  virtual bool IsATab();
  // Nothing.
  virtual void PostVertPos();
  // The checked binding from a text; false when the operand is not accepted.
  virtual bool SetChecked(const char* pName);
  // Makes this control a copy of pSrc's contents (not its tree links).
  virtual void CopyFrom(tMLBaseControl* pSrc);
  // A registered NoSave copy named Prefix + (pNewName or the name) + Postfix,
  // unique in its group; with Recurse the children are copied inside it.
  virtual tMLBaseControl* Copy(const char* Prefix, const char* Postfix, bool Recurse, const char* pNewName);
  // A new registered control of this class with that name, without style.
  virtual tMLBaseControl* CreateCopy(const char* pName);
  // Out of its sibling list and its parent; its own sibling links cleared.
  virtual bool Unlink();
  // A changed value marks or unmarks the control and its subtree.
  virtual void SetDeleted(bool Deleted);
  // A changed value flips the checked bit and calls the select function.
  virtual void SetCheckedWithoutDS(bool Checked);
  // As SetCheckedWithoutDS, writing the binding back first.
  virtual void SetChecked(bool Checked);
  // The screen's refresh pass over the subtree.
  virtual void SetTextFromData(bool UpdateThisControl);
  virtual void VisibilityChanged(bool Visible, bool ResetNonVisibleTransitions);
  // The children.
  virtual void UpdatePosition();
  virtual bool AddControlAfter(tMLBaseControl* pCtrl);
  virtual bool AddControlBefore(tMLBaseControl* pCtrl);
  virtual bool AddControlInside(tMLBaseControl* pParent);
  // Draws the control and its subtree; answers a transition (0-255) for
  // the parent: the smallest of the contents' with a style that waits for
  // them, else the control's own when its children were drawn, else 255.
  virtual uint8_t Draw(tMLBaseControl* pScrollingBar, uint8_t ParentTransition, uint32_t Modulate);
  virtual void Draw_Background(const tMLAnimTransition& rTransition, tMLState State, float Fraction);
  // Moves a cursor in the parent's content space into this control's
  // content space.
  virtual void TransformCursor(tMLCursorInfo& rCursor);

  // --- Construction and registration ---
  // Back to the defaults (the scroll-bar styles are set up at the first call).
  void Init(tMLStyle* pStyle);
  // The style, one reference taken; the properties whose m_FromStyle bit is
  // set are copied from it when UseDefaults (always for a control that had
  // no style).
  void SetStyle(tMLStyle* pStyle, bool UseDefaults);
  // Inserts the control into the group of the path (from the calling
  // thread's current group, groups made) and takes one reference; a control
  // already of that name is reported and this one is inserted all the same.
  void RegisterAsset(const char* pName);
  // A control asset by path (one reference); with PlaceHolder one is made.
  static tMLBaseControl* Find(const char* pName, bool PlaceHolder);
  // Finds or makes the select-function asset at the path and gives it the
  // function (as tMLFuncGeneric::Create, with the control's own messages).
  static tMLSelectFunc* CreateFunction(const char* pName, tMLSelectFunc::tFnWithData pFn);
  // The scroll-bar styles' set-up (run by the first Init).
  static void Initialise();
  // Resets the transitions of the controls of the tree that are not visible.
  void ResetNonVisibleTransitions(bool bForce);
  // Starts a control frame of StepMS milliseconds: fades and transitions
  // advance by it.
  static void StartFrame(int32_t StepMS);

  // --- Tree ---
  // The screen that owns the control: the group's parent holds a screen named
  // like the group whose root is this tree's root; else null.
  tMLScreen* GetScreen();
  tMLBaseControl* GetRoot() {
    tMLBaseControl* p = this;
    while (p->m_pParent) p = p->m_pParent;
    return p;
  }
  // The nearest ancestor table row (TABLER) that has a data source, or null.
  tMLBaseControl* FindParentDataStoreRow();
  // The first template row among the descendants, children in order: a row
  // with a data source and no variable is the answer, a row without one is
  // not searched further, a nested table is skipped, any other child is
  // searched in turn.  Null when there is none.
  tMLBaseControl* FindDataStoreRow();
  // As FindDataStoreRow, but every row met directly among the children
  // before the template first gets its break (unless the table being
  // updated has no table-data controls): FORCEBREAK at position 0, else
  // NOBREAK; rPosition advances, back to 0 at BreakEvery.  The template
  // itself is answered with no break set.
  tMLBaseControl* FindDataStoreRowAndSetBreaks(int32_t& rPosition, int32_t BreakEvery);
  // Counting the cells of the subtree from rNumber down (nested tables'
  // cells included), each cell using pSortFunc takes the sort style of Dir
  // when it is reached at 0, else the unsorted style.
  void FindColumnAndSetSortStyle(int32_t& rNumber, int32_t Dir, tMLSelectFunc* pSortFunc);
  // The select parameter of the nearest row with a data source when the
  // array index comes from the row, else the control's own.
  int32_t GetArrayIndex();
  // The menu the control opens: the menu of its "FMenu..." or "FOpen..."
  // select function, else null.
  tMLBaseControl* OpensAMenu() const;
  // Exchanges the contents of two subtrees of the same shape (table sorting).
  void RecursiveSwapData(tMLBaseControl* pOther);
  // Every child first (with its own children), then the caller's reference.
  void ReleaseWithChildren();
  // This control and its following siblings (each sibling's subtree searched
  // before the next sibling): the first visible one of that kind, checked
  // when Checked.
  tMLBaseControl* FindNextCtrlType(tCtrlType Type, bool Checked);
  tMLBaseControl* FindCheckedMenuItem() { return FindNextCtrlType(MENUITEM, true); }
#if ORBIAN_RELEASE_BUILD
  // Empties the animation queues of every 3D control below this one (depth
  // first; this control itself is left alone, whatever its kind).
  void ClearControl3Animations();
#endif
  // The first control with Sort set, children before their parent.
  tMLBaseControl* FindSortableControl();
  tMLBaseControl* FindCtrlInheritsRenderStateOfDataType(int32_t DataType);
  tMLBaseControl* FindCtrlInheritsRenderStateEditable();
  // Scroll offsets and the at-bottom flag back, for the subtree.
  void ResetScrollPositions();

  // --- Bindings ---
  // Splits a copy of pName at its last '/' or '\': an extended asset (a data
  // source) and a variable of it found by name.  *ppDS (one reference) and
  // *ppVar are written only when both are found.
  static bool FindVar(const char* pName, tMLDS** ppDS, tQFVars::tVar** ppVar);
  bool SetVisible(const char* pName);
  bool SetDisabled(const char* pName);
  // The state set: a variable path binds it (true), a number sets it.
  bool SetStateSet(const char* pName);
  bool GetBoolVal(tQFVars::tVar* pVar, tMLDS* pValues, tMenuLib::tLogic Logic);
  bool GetBoolVal(tQFVars::tVar* pVar, tMLDS* pValues, tMenuLib::tLogic Logic, int32_t SelectParam);
  void SetBoolVal(tQFVars::tVar* pVar, tMLDS* pValues, tMenuLib::tLogic Logic, bool SetTo, int32_t SelectParam);
  // Recomputes and caches the own visibility; the drawn visibility.
  bool GetVisibleIgnoringColumnSetCache();
  bool GetVisibleSetCache() { return GetVisibleIgnoringColumnSetCache() && !GetColumnHidden(); }
  bool GetVisibleIgnoringColumnAndTransition() const { return (m_Flags & FLAG_VISIBLE) != 0; }
  bool GetVisibleIgnoringColumn() const {
    return GetVisibleIgnoringColumnAndTransition() || (GetTransitionHidden() && m_Transition != 0);
  }
  bool GetVisible() const { return GetVisibleIgnoringColumn() && !GetColumnHidden(); }
  bool GetVisibleIgnoringTransition() const { return GetVisibleIgnoringColumnAndTransition() && !GetColumnHidden(); }
  void SetVisible(bool Visible);
  void SetDisabled(bool Disabled);
  void UpdateChecked();
  // Checks a checkable control (radio groups uncheck their mates first).
  void Check();
  void UnCheckRecursive(int32_t RadioGroup, tMLBaseControl* pExcept);
  tMenuLib::tLogic GetVisLogic() const { return GetLogic(LOGIC_VIS_SHIFT); }
  tMenuLib::tLogic GetCheckedLogic() const { return GetLogic(LOGIC_CHECKED_SHIFT); }
  tMenuLib::tLogic GetDisabledLogic() const { return GetLogic(LOGIC_DISABLED_SHIFT); }

  // --- Select functions ---
  // The first descendant (depth first) whose select function is pFunc;
  // hidden or disabled subtrees skipped when asked.
  tMLBaseControl* SearchForSelectFn(tMLSelectFunc* pFunc, bool EnsureVisible, bool EnsureEnabled);
  // The select function, or that of the highlighted hyperlink; a link naming
  // a screen ("FGoTo..."/"FSOpen...") gives null and that screen in
  // *ppScreen (one reference the caller owns).
  tMLSelectFunc* GetSelectFn(tMLScreen** ppScreen);
  tMLSelectFunc* GetSelectFn() const { return m_pSelectFn; }
  void CallSelectFn(int32_t User, tMLBaseControl* pParent, tAction Action);

  // --- Drawing and text neighbours ---
  // Lays the text out (and finds its links).
  void CalculateFormatting(bool Measure, int32_t Width, uint32_t Modulate);
  // Outlines the control's screen rectangle.
  void DrawBoundary(uint32_t Colour);
  // Stores a text id; with CopyText the text is looked up again.
  void SetMainTextID(uint16_t StringID, bool CopyText);
  void SetSubTextID(uint16_t StringID, bool CopyText);
  // The text buffer holds a main-text area for Size (negative: the wide
  // form of 1 - Size bytes) and a sub-text area of SubSize bytes; with Copy
  // and CopySub the old areas are kept.  Size and SubSize 0 free it.
  void EnsureDataLargeEnough(int32_t Size, int32_t SubSize, bool Copy, bool CopySub);
  // The data type of that index (NO_DATA_TYPE: none).
  void SetDataType(int32_t Index);
  // The room of an editable text, in characters (0: not editable); a length
  // outside 1-255 is reported and its low 8 bits are kept.
  void SetEditLength(int32_t Length);
  // Kept for the descriptions that name it: a second action is not stored.
  void SetSecondAction(bool) {}

  // --- Data types and the text buffer ---
  // A main or sub text area holds at most this many bytes (its size is a
  // signed 16-bit field); longer texts are cut between characters.
  static constexpr int32_t MAX_TEXT_AREA = INT16_MAX;
  // Copies pSrc over pDst and answers true, or answers false without
  // writing when they are equal.  A pDst inside this control's text buffer
  // takes at most what its area holds, cut between characters.
  bool CompareAndCopy(char* pDst, const char* pSrc);
  // The text of the menu the control opens for the bound integer (a control
  // that opens no menu is reported and keeps its text); true when it changed.
  bool SetTextFromMenu();
  // The value of a hexadecimal digit; another character is reported and
  // gives -1.
  static int32_t ValForHex(char c);
  // Gives a data-typed control without text buffer the buffer its type
  // needs, with a new area; false when it has none afterwards.
  bool EnsureDataTypeBuffer();
  // Sets the main text from pText (null: the empty text), keeping the sub
  // text; the buffer grows to fit, with ExtraRoom more bytes (a longer text
  // is cut between characters with a report).  True when the text changed.
  bool SetMainText(const char* pText, int32_t ExtraRoom);

  // --- Layout geometry, scroll bars and hyperlinks of the control's text ---
  // Releases the scroll-bar styles held, finds (or makes with the style
  // defaults) "//menulib/main/S_ScrollVTop", "...VBody", "...VBottom" and
  // "...VThumb", then UpdateScrollBarStyles.
  static void InitialiseScrollBars();
  // The scroll-bar sizes from the styles' default sizes.
  static void UpdateScrollBarStyles();
  // Sets the at-bottom flag when the vertical offset reaches the last page.
  void UpdateScrollBarAtBotFlag();
  // Screen y of the scroll-bar thumb's centre (a pointer dragging the bar).
  int16_t GetScrollThumbCentre();
  // The box in the parent's content, its y less the parent's vertical offset.
  void GetRect(tQF2DBox* pBox);
  // The parent's GetVertOffset, 0 at the root.
  int16_t GetParentVertOffset();
  // Added to a screen coordinate, the coordinate in this control's content.
  int16_t GetVertOffset();
  int16_t GetHorizOffset();
  // Where the control's box (before its margins) lies on the screen.
  int16_t GetScreenX();
  int16_t GetScreenY();
  // The first visible control of the subtree (self first, depth first) in
  // the OVER or CLICKED state, or checked; null when none.
  tMLBaseControl* FindOverOrClicked(bool Recurse);
  tMLBaseControl* FindChecked(bool Recurse);
  // Link geometry (links not placed yet are laid out first); an index outside
  // the links gives 0 or the control's own box.
  int16_t GetLinkCentreX(int32_t Link);
  int16_t GetLinkCentreY(int32_t Link);
  void GetLinkRect(int32_t Link, tQF2DBox* pBox);
  // The highlighted link's box, or without one the control's box.
  void GetHighlightRect(tQF2DBox* pBox);

  // --- Drawing, transitions and fades ---
  // Ends a frame: a fade clock that no control kept running is cleared.
  static void EndFrame();
  // The 2D software clip zone (null: none, and the box +-10000).
  static void SetClipZone(const tQF2DBox* pClipBox);
  static const tQF2DBox& GetClipZone() { return m_sClipBox; }
  // m_Transition 0 for the control and all its descendants.
  void InitFade();
  // One fade step of the control (UpdateThis) and of its subtree (Recurse).
  uint8_t UpdateFade(uint8_t ParentTransition, bool Recurse, bool UpdateThis);
  // Clips 2D drawing to the part of the control a wipe of FadeAmount (0-1)
  // of that type shows (0 from the centre, 1-4 from the top, bottom, left,
  // right), moving the origin with it; EndFade puts both back.
  void StartFade(float FadeAmount, int32_t Type);
  static void EndFade();
  // The control drawn through such a wipe.
  void Fade(tMLBaseControl* pScrollingBar, float FadeAmount, int32_t Type);
  // Draw's steps.
  void Draw_SetUpTransition(tMLAnimTransition& rTransition, uint32_t Modulate);
  void Draw_UpdateScrollBars(tMLAnimTransition& rTransition);
  void Draw_Animate(tMLAnimTransition& rTransition, uint8_t ParentTransition);
  void Draw_ClipTransition(tQF2DBox& rOldBox, tMLAnimTransition& rTransition, bool& rChildrenVisible,
                           bool& rControlVisible);
  // Whether to plot the quick-navigation corner sprite (State may become a
  // highlight instead).
  bool Draw_CheckQuickNavCornerSprite(tMLState& rState);
  void Draw_RenderScrollBars(tMLBaseControl* pScrollingBar, tMLAnimTransition& rTransition);
  // The highlight animation's progress for the background (0 to 0.999).
  float GetHighlightFraction() const;
  // Whether pCtrl is this control or lies inside it.
  bool IsSelfOrInside(const tMLBaseControl* pCtrl) const;

  // --- Asset browser ---
  // The lines Preview shows.
  void PreviewLines(tPreviewLineFn pFn, void* pUser);
  // The viewer's selection after the pressed buttons (tQFInput actions):
  // down the next sibling, up the previous, right the first child, left the
  // parent (never above pTop); *pDone on the back button.
  static tMLBaseControl* ViewerMove(tMLBaseControl* pSelected, tMLBaseControl* pTop, uint32_t Presses, bool* pDone);

  // --- Plain accessors ---
  tMLBaseControl* GetParent() const { return m_pParent; }
  tMLBaseControl* GetChild() const { return m_pChild; }
  tMLBaseControl* GetNext() const { return m_pNext; }
  tMLBaseControl* GetPrev() const { return m_pPrev; }
  tMLStyle* GetStyle() const { return m_pStyle; }
  void SetSelectFn(tMLSelectFunc* pFn) { m_pSelectFn = pFn; }
  int32_t GetSelectFnParam() const { return m_SelectFnValue; }
  void SetSelectFnParam(int32_t Value) { m_SelectFnValue = Value; }
  tQFVars::tVar* GetVariable() const { return m_pVariable; }
  // The shown variable and its data source (the reference is the caller's to
  // give: the control releases the data source when it goes).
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
  int16_t GetInitialHeight() const { return m_InitialHeight; }
  int16_t GetInitialLineHeight() const { return m_InitialLineHeight; }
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
  // A link at or beyond the links (placed or still to be placed) becomes the
  // last one; -1 (none) stays.
  void SetHighlightedLink(int8_t Link) {
    const int32_t Count = m_NumLinks < 0 ? -m_NumLinks : m_NumLinks;
    m_HighlightedLink = static_cast<int8_t>(Link >= Count ? Count - 1 : Link);
  }
  // --- Highlight acceptance (User -1: no user, no select function asked) ---
  // Whether the user's highlight may rest on the control or, recursing, in
  // its subtree: invisible, disabled or hidden-scroll-bar controls refuse
  // with their subtree; Group 0 is any radio group; QuickNav admits only
  // quick-navigation areas; mouse-only styles count with IncludeMouseOnly.
  // A gain-focus control's select function is asked with
  // ACTION_PREGAINFOCUS and may veto through SetIgnoreAcceptHighlight.
  bool GetAcceptHighlight(bool Recurse, int32_t Group, bool QuickNav, bool IncludeMouseOnly, int32_t User);
  // As above without the mouse-only clause; only areas whose style's
  // shortcut action is QuickNavAction lift QuickNav.
  bool GetAcceptHighlight(bool Recurse, int32_t Group, bool QuickNav, tMLStyle::tShortCutAction QuickNavAction,
                          int32_t User);
  // The movement search's form: as above, and a list that refuses jumps
  // into its top or bottom is entered only in the direction it allows.
  bool GetAcceptHighlight(bool Recurse, int32_t Group, bool QuickNav, int32_t ScrollDirection,
                          tMLStyle::tShortCutAction QuickNavAction, int32_t User);
  // Whether a control (or link) of the subtree accepts; rInRange is set when
  // the one found lies within ScrollMin..ScrollMax of this control's
  // parent's content.
  bool GetAcceptHighlight(int32_t Group, bool& rInRange, int16_t ScrollMin, int16_t ScrollMax, int32_t User);
  // The default control of the subtree for the user: a checked one
  // (DEFCURSOR_CHECKED), then one marked DEFCURSOR_ANY, then a clicked one,
  // then the first, and a DEFCURSOR_LOWPRIORITY one only when nothing else
  // exists.  PrefferVisible prefers the least scrolled-out candidate.
  tMLBaseControl* FindHighlightableControl(int32_t User, bool PrefferVisible, int32_t DefCursor);
  // Its walk over the subtree: candidates enter the running search's slots
  // (controls behind a shortcut other than ShortCutArea are left out;
  // SHORTCUT_MAX admits every shortcut).
  void FindHighlightableControl(int32_t User, tMenuLib::tDefaultCursor CurrentType, bool PrefferVisible,
                                tMLStyle::tShortCut ShortCutArea);
  // The quick-navigation setting the style gives the control.
  tQuickNav GetQuickNav() const {
    return m_pStyle && m_pStyle->GetQuickNavDefault() ? QUICKNAV : NORMALNAV;
  }

  // --- Scrolling ---
  // Scrolls this scroll container so that the content row Y comes into the
  // 0.45/0.55 band; without AllowScrollMoreThanAPage a step is at most 0.45
  // of the window, and a cut step answers false with the container in
  // *ppScrollingBar and its arrow lit.
  bool Scroll(bool Up, int16_t Y, tMLBaseControl** ppScrollingBar, tMLBaseControl* pHighlight,
              bool AllowScrollMoreThanAPage);
  // Eases the vertical offset to NewVOffset.
  void ScrollVTo(int16_t NewVOffset);
  // Scrolls the control (with pSecondary when given) into view in its
  // scroll containers; ReCentre centres it.
  void EnsureVisible(tMLBaseControl* pSecondary, bool ReCentre);
  // Pixels by which the control (or its highlighted link) lies outside its
  // scroll container's window: 0 inside (or, with AllowPartiallyVisible,
  // overlapping) and without a container.
  int16_t HowVisible(bool AllowPartiallyVisible);
  // The control itself or its nearest ancestor that is a scroll container.
  tMLBaseControl* FindScrollParent();
  // The control's centre on the screen, of its internal area.
  float GetCentreX();
  float GetCentreY();

  // --- Focus, coordinates and tree helpers ---
  // The control took the user's highlight: a menu item with a sub-menu
  // opens it (silently, as a preview inside a menu); any other control
  // closes the previews when asked and hears ACTION_GAINEDFOCUS.
  void GainFocus(int32_t User, bool ClosePreviewMenus);
  // The world matrix the control's tree is drawn in (the nearest 3D
  // ancestor's, else the screen's; null outside a screen).  A 3D answer is
  // one shared matrix, valid until the next call.
  const msmatrix* GetMatrix();
  // The control or its nearest ancestor that is a quick-navigation area.
  tMLBaseControl* FindParentArea();
  // The nearest ancestor (never the control itself) that is a 3D control.
  tMLBaseControl* GetParentControl3();
  // The control a direction moves the user's highlight to, from this one,
  // up or down (X: the virtual cursor's x) or left or right (Y: its y;
  // rMoveY says whether the cursor's y is to follow).  The same control,
  // perhaps with another link highlighted, when nothing better is found.
  // Only controls of the radio group Group (0: any) are taken; the scroll
  // container that shows arrows for what lies beyond is put in
  // *ppScrollingBar.
  tMLBaseControl* UpDown(bool Up, int16_t X, int32_t Group, tMLBaseControl** ppScrollingBar, tQuickNav QuickNav,
                         int32_t User);
  tMLBaseControl* LeftRight(bool Left, int16_t Y, bool& rMoveY, int32_t Group, tMLBaseControl** ppScrollingBar,
                            bool QuickNav, int32_t User);
  // The next (or previous) visible, enabled control that opens a menu among
  // the siblings, cyclically (CheckSelf: this control counts too), their
  // subtrees and, with AllowParents, the parents' siblings; null when none.
  tMLBaseControl* FindNextPrevMenuOpen(bool Next, bool AllowParents, bool CheckSelf);
  // The first link of the line a vertical move from link LinkNum reaches
  // (SkipFirstLine: starting with the next or previous line), page-wise or
  // inside pPageScroll's window in those modes; -1 when none.
  int32_t FindQuickNavLink(int32_t LinkNum, bool SkipFirstLine, bool Up, tQuickNav QuickNav,
                           tMLBaseControl* pPageScroll);
  // Highlights the link of the text that the virtual cursor is on.
  void CheckIfLinkNeedsToBeHighlighted();
  // Lays the subtree out.
  void CalcPositions();
  // Starts the subtree's fades from a pending fade start; answers the start
  // still pending.
  int32_t InitFade(int32_t Fade);
  // Sets the checked-state fade of the subtree (-1: snapped to its end).
  void SetCheckedTransition(int32_t Transition);
  int8_t GetNumLinks() const { return m_NumLinks; }
  uint8_t GetFromStyle() const { return m_FromStyle; }
  void SetFromStyle(uint8_t Bits) { m_FromStyle = Bits; }
  tCtrlType GetCtrlType() const { return static_cast<tCtrlType>(m_Flags2 >> CTRLTYPE_SHIFT); }
  void SetCtrlType(tCtrlType Type) {
    m_Flags2 = (m_Flags2 & ~CTRLTYPE_MASK) | (static_cast<uint32_t>(Type) << CTRLTYPE_SHIFT);
  }

  // --- State ---
  tMLState GetState() const { return static_cast<tMLState>(m_State & 3); }
  void SetState(tMLState State) { m_State = static_cast<uint8_t>((m_State & 4) | (State & 3)); }
  bool GetChecked() const { return (m_State & 4) != 0; }
  bool GetDisabled() const { return GetState() == DISABLED; }
  // Up through the controls that inherit their render state: that
  // ancestor's state without its checked bit, plus this control's own.
  tMLState GetRenderState() const;

  // --- Text ---
  // The main text (null without a buffer) and the sub text (null without one).
  char* GetText() const { return m_pData ? m_pData->m_Buffer : nullptr; }
  char* GetSubText() const;
  int16_t GetTextBufferSize() const { return m_pData ? m_pData->m_SizeOfText : 0; }

  // --- Flags of m_Flags ---
  void SetArrayIndexComesFromRow(bool On) { SetFlag(FLAG_ARRAY_INDEX_FROM_ROW, On); }
  bool GetArrayIndexComesFromRow() const { return (m_Flags & FLAG_ARRAY_INDEX_FROM_ROW) != 0; }
  void SetVisibleIfCurrentScreen(bool On) { SetFlag(FLAG_VISIBLE_IF_CURRENT_SCREEN, On); }
  bool GetVisibleIfCurrentScreen() const { return (m_Flags & FLAG_VISIBLE_IF_CURRENT_SCREEN) != 0; }
  void SetAutoPositionChildren(bool On) { SetFlag(FLAG_AUTO_POSITION_CHILDREN, On); }
  bool GetAutoPositionChildren() const { return (m_Flags & FLAG_AUTO_POSITION_CHILDREN) != 0; }
  void SetColumnHidden(bool On) { SetFlag(FLAG_COLUMN_HIDDEN, On); }
  bool GetColumnHidden() const { return (m_Flags & FLAG_COLUMN_HIDDEN) != 0; }
  void SetNoSave(bool On) { SetFlag(FLAG_NO_SAVE, On); }
  bool GetNoSave() const { return (m_Flags & FLAG_NO_SAVE) != 0; }
  void SetAutoClick(bool On) { SetFlag(FLAG_AUTO_CLICK, On); }
  bool GetAutoClick() const { return (m_Flags & FLAG_AUTO_CLICK) != 0; }
  void SetEditing(bool On) { SetFlag(FLAG_EDITING, On); }
  bool GetEditing() const { return (m_Flags & FLAG_EDITING) != 0; }
  void SetZBuffer(tZBufferSetting Setting);
  void UpdateScrollBarAtBotFlag(bool AtBottom) { SetFlag(FLAG_SCROLL_AT_BOTTOM, AtBottom); }
  bool GetScrollBarAtBot() const { return (m_Flags & FLAG_SCROLL_AT_BOTTOM) != 0; }
  void SetCheckable(bool On) { SetFlag(FLAG_CHECKABLE, On); }
  bool GetCheckable() const { return (m_Flags & FLAG_CHECKABLE) != 0; }
  void SetUpdateTextPerFrame(bool On) { SetFlag(FLAG_UPDATE_TEXT_PER_FRAME, On); }
  bool GetUpdateTextPerFrame() const { return (m_Flags & FLAG_UPDATE_TEXT_PER_FRAME) != 0; }
  void SetScrollHighlight(bool Up, bool Down) {
    SetFlag(FLAG_SCROLL_HIGHLIGHT_UP, Up);
    SetFlag(FLAG_SCROLL_HIGHLIGHT_DOWN, Down);
  }
  bool GetScrollHighlightUp() const { return (m_Flags & FLAG_SCROLL_HIGHLIGHT_UP) != 0; }
  bool GetScrollHighlightDown() const { return (m_Flags & FLAG_SCROLL_HIGHLIGHT_DOWN) != 0; }
  void SetAllowDrag(bool On) { SetFlag(FLAG_ALLOW_DRAG, On); }
  bool GetAllowDrag() const { return (m_Flags & FLAG_ALLOW_DRAG) != 0; }
  // The mode in bits 16-18; the horizontal offset starts a text beyond the
  // left edge for SCROLLH_ALLWAYS, else at 0.
  void SetScrollH(tScrollH Mode);
  tScrollH GetScrollH() const { return static_cast<tScrollH>((m_Flags & FLAG_SCROLLH_MASK) >> SCROLLH_SHIFT); }
  void SetTransitionHidden(bool On) { SetFlag(FLAG_TRANSITION_HIDDEN, On); }
  bool GetTransitionHidden() const { return (m_Flags & FLAG_TRANSITION_HIDDEN) != 0; }
  void SetBreak(tMLBreak Break) {
    m_Flags = (m_Flags & ~FLAG_BREAK_MASK) | ((static_cast<uint32_t>(Break) << FLAG_BREAK_SHIFT) & FLAG_BREAK_MASK);
  }
  tMLBreak GetBreak() const { return static_cast<tMLBreak>((m_Flags & FLAG_BREAK_MASK) >> FLAG_BREAK_SHIFT); }
  void SetDelayRender(bool On) { SetFlag(FLAG_DELAY_RENDER, On); }
  bool GetDelayRender() const { return (m_Flags & FLAG_DELAY_RENDER) != 0; }
  void SetNoScrollJumpTopBot(bool On) { SetFlag(FLAG_NO_SCROLL_JUMP_TOP_BOT, On); }
  bool GetNoScrollJumpTopBot() const { return (m_Flags & FLAG_NO_SCROLL_JUMP_TOP_BOT) != 0; }
  void SetGainFocus(bool On) { SetFlag(FLAG_GAIN_FOCUS, On); }
  bool GetGainFocus() const { return (m_Flags & FLAG_GAIN_FOCUS) != 0; }
  bool GetDeleted() const { return (m_Flags & FLAG_DELETED) != 0; }
  void SetDependants(bool On) { SetFlag(FLAG_DEPENDANTS, On); }
  bool GetDependants() const { return (m_Flags & FLAG_DEPENDANTS) != 0; }
  void SetSort(bool On) { SetFlag(FLAG_SORT, On); }
  bool GetSort() const { return (m_Flags & FLAG_SORT) != 0; }
  void SetCopyStateFromVisible(bool On) { SetFlag(FLAG_COPY_STATE_FROM_VISIBLE, On); }
  bool GetCopyStateFromVisible() const { return (m_Flags & FLAG_COPY_STATE_FROM_VISIBLE) != 0; }

  // --- Flags of m_Flags2 ---
  void SetInheritRenderState(bool On) { SetFlag2(FLAG2_INHERIT_RENDER_STATE, On); }
  bool GetInheritRenderState() const { return (m_Flags2 & FLAG2_INHERIT_RENDER_STATE) != 0; }
  void SetMove(tDir Dir) {
    m_Flags2 = (m_Flags2 & ~FLAG2_MOVE_MASK) | ((static_cast<uint32_t>(Dir) << FLAG2_MOVE_SHIFT) & FLAG2_MOVE_MASK);
  }
  tDir GetMove() const { return static_cast<tDir>((m_Flags2 & FLAG2_MOVE_MASK) >> FLAG2_MOVE_SHIFT); }
  void SetHideScrollBar(bool On) { SetFlag2(FLAG2_HIDE_SCROLL_BAR, On); }
  bool GetHideScrollBar() const { return (m_Flags2 & FLAG2_HIDE_SCROLL_BAR) != 0; }
  void SetMinWidthIsWidth(bool On) { SetFlag2(FLAG2_MIN_WIDTH_IS_WIDTH, On); }
  bool GetMinWidthIsWidth() const { return (m_Flags2 & FLAG2_MIN_WIDTH_IS_WIDTH) != 0; }
  void SetDefaultCursor(int32_t Cursor) {
    m_Flags2 = (m_Flags2 & ~FLAG2_DEFAULT_CURSOR_MASK) |
               ((static_cast<uint32_t>(Cursor) << FLAG2_DEFAULT_CURSOR_SHIFT) & FLAG2_DEFAULT_CURSOR_MASK);
  }
  int32_t GetDefaultCursor() const {
    return static_cast<int32_t>((m_Flags2 & FLAG2_DEFAULT_CURSOR_MASK) >> FLAG2_DEFAULT_CURSOR_SHIFT);
  }
  void SetVisSelected(bool On) { SetFlag2(FLAG2_VIS_SELECTED, On); }
  bool GetVisSelected() const { return (m_Flags2 & FLAG2_VIS_SELECTED) != 0; }
  void SetUsesTRCText(bool On) { SetFlag2(FLAG2_USES_TRC_TEXT, On); }
  bool GetUsesTRCText() const { return (m_Flags2 & FLAG2_USES_TRC_TEXT) != 0; }
  void SetScrollCheckParent(bool On) { SetFlag2(FLAG2_SCROLL_CHECK_PARENT, On); }
  bool GetScrollCheckParent() const { return (m_Flags2 & FLAG2_SCROLL_CHECK_PARENT) != 0; }
  // Auto: the layout gives or takes the scroll bar; otherwise Manual gives
  // it, and the vertical offset goes back to 0.
  void SetScrollV(bool Auto, bool Manual);
  bool GetScrollV() const { return (m_Flags2 & FLAG2_SCROLLV) != 0; }
  bool GetScrollVManual() const { return (m_Flags2 & FLAG2_SCROLLV_AUTO) == 0; }

  static void SetIgnoreAcceptHighlight(bool Ignore) { m_IgnoreAcceptHighlight = Ignore; }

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
  // The data of a built-in link function (a target screen or menu) that
  // this control took one reference on when it was copied; given back by the
  // destructor.  Null: none held.
  tQFAsset* m_pHeldLinkData;

  // --- Statics ---
  static tType m_Type;
  static tDTBlank m_DTBlank;
  static tDTInteger m_DTInteger;
  static tDTIntegerArray m_DTIntegerArray;
  static tDTFloat m_DTFloat;
  static tDTFloatPrecOne m_DTFloatPrecOne;
  static tDTIntegerDash m_DTIntegerDash;
  static tDTIntegerNonZero m_DTIntegerNonZero;
  static tDTIntegerArrayNonZero m_DTIntegerArrayNonZero;
  static tDTMenu m_DTMenu;
  static tDTPercent m_DTPercent;
  static tDTPercentDash m_DTPercentDash;
  static tDTSetHeight m_DTSetHeight;
  static tDTSetNegHeight m_DTSetNegHeight;
  static tDTSetNegLHeight m_DTSetNegLHeight;
  static tDTSetNegHeightOpp m_DTSetNegHeightOpp;
  static tDTSetNegLHeightOpp m_DTSetNegLHeightOpp;
  static tDTSetWidth m_DTSetWidth;
  static tDTSetNegWidth m_DTSetNegWidth;
  static tDTSetNegWidthOpp m_DTSetNegWidthOpp;
  static tDTBarL m_DTBarL;
  static tDTBarR m_DTBarR;
  static tDTRatio m_DTRatio;
  static tDTRatioDash m_DTRatioDash;
  static tDTSortString m_DTSortString;
  static tDTSortStringWide m_DTSortStringWide;
  static tDTString m_DTString;
  static tDTCapsString m_DTCapsString;
  // The vertical scroll bar's styles and sizes (set up by Initialise).
  static tMLStyle* m_pScrollV_Less;
  static tMLStyle* m_pScrollV_Body;
  static tMLStyle* m_pScrollV_More;
  static tMLStyle* m_pScrollV_Thumb;
  static int16_t m_VScrollBarWidth;
  static int16_t m_VScrollBarHeight;
  static int16_t m_VScrollBarLessHeight;
  static int16_t m_VScrollBarMoreHeight;
  static float m_VScrollMargin;
  // The parameter of the hyperlink whose function was looked up last.
  static int32_t m_HyperLinkParam;
  // Drawing state (extra text-format flags, the parent content's screen
  // position, the clip zone, the depth test, the fade clock and steps).
  static uint32_t m_TextFormat;
  static int16_t m_RenderOffsetX;
  static int16_t m_RenderOffsetY;
  static tQF2DBox m_sClipBox;
  static bool m_sbSoftwareClip;
  static bool m_CurrentZTest;
  static uint32_t m_FadeStartTime;
  static bool m_FadeEnded;
  static uint8_t m_AnimStep;
  // Set while a select function (asked with ACTION_PREGAINFOCUS) or the
  // ignored-user mask vetoes the highlight being accepted.
  static bool m_IgnoreAcceptHighlight;
  // The page factor of the page-wise movement.
  static constexpr float PageUpPercent = 2.0f;


 private:
  void SetFlag(uint32_t Mask, bool On) { m_Flags = On ? (m_Flags | Mask) : (m_Flags & ~Mask); }
  void SetFlag2(uint32_t Mask, bool On) { m_Flags2 = On ? (m_Flags2 | Mask) : (m_Flags2 & ~Mask); }
  tMenuLib::tLogic GetLogic(uint32_t Shift) const {
    return static_cast<tMenuLib::tLogic>((m_Logic >> Shift) & LOGIC_FIELD_MASK);
  }
  void SetLogic(uint32_t Shift, tMenuLib::tLogic Logic) {
    m_Logic = static_cast<uint16_t>((m_Logic & ~(LOGIC_FIELD_MASK << Shift)) |
                                    ((static_cast<uint32_t>(Logic) & LOGIC_FIELD_MASK) << Shift));
  }
  // Drops the visibility binding (the bound control or the data source).
  void ReleaseVisBinding();
  // Whether a select function calls the same function as one of the
  // built-in link functions "FGoTo", "FSOpen", "FMenu" and "FOpen".
  static bool IsBuiltInLink(const tMLSelectFunc* pFunc);
  // Gives back the reference held on a link function's data.
  void ReleaseHeldLinkData();
};

// ORs of the state bits: OVER with the checked bit, and so on.
inline tMLState MLState_WithChecked(tMLState Base, bool Checked) {
  return static_cast<tMLState>((Base & 3) | (Checked ? 4 : 0));
}
