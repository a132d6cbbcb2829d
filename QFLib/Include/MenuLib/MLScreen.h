// The screen: one page of the menu framework, an asset of type 'MLSC' named
// after its description file, holding the root of a control tree, the
// per-user highlight, its event handlers and its world node.
//
//   tMLScreen* pScreen = tMLScreen::Find("//MenuLib/Main/startmenu", false);  // one reference
//   pScreen->SetScreenEvent(tMenuLib::EVENT_OPENSCREEN,
//                           tMLScreenEventFunc::Create("//func/OnOpen", OnOpen));  // the slot's own reference
//   tMenuLib::Get()->InsertScreen(pScreen, tMLScreen::INSERT_LAST, false);
//   pScreen->DecRef();
//
// Events.  A screen has one handler slot per event and modal level (the
// level stays 0); the library also keeps one global handler per event for all
// screens.  CallEvent calls the screen's handler, then the global one; the
// global answer counts only when the screen has no handler or its handler
// answers null.  A slot holds one reference on its function asset.
//
// Most of the menu machinery (highlight, menus, tooltips, the menu area) is
// shared by all screens and lives in static members.
#pragma once

#include <cstdint>

#include "LoadingManager/LoadingManager.h"
#include "MenuLib/MLFunc.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MenuLib.h"
#include "QF2D/QF2DTypes.h"
#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetName.h"
#include "QFAsset/QFFourCC.h"
#include "QFList/QFPrevNext.h"
#include "QFMaths/QFMatrix.h"

class tMLBaseControl;
class tMLXML;
class tMLStyle;
class tQFAssetGroup;
class tQFBitmap;
class tQFText;
class tQFWorldNode_Base;
class tQFWorldNode_List;

class tMLScreen : public tQFAsset {
 public:
  // One entry of the shared history table.
  struct tHistory {
    tMLScreen* m_pScreen = nullptr;
    void* m_pData = nullptr;
    int32_t m_Data1 = 0;
    tMLOldHighlight m_OldHighlight;
  };
  static constexpr int32_t MAXHISTORY = 40;
  static constexpr int32_t MAXMENUPARENTS = 10;

  static constexpr uint32_t TypeID = QFAsset_FourCC("MLSC");
  // Rows of the event table (modal levels); the level stays 0.
  static constexpr int32_t MAXMODAL = 5;
  // Menu levels: 0 is the screen, 1-10 the open pop-up menus.
  static constexpr int32_t MAXMENUS = 10;
  static constexpr int32_t MAXLEVELS = MAXMENUS + 1;
  // Called with the menu user and the menu after that menu has closed.
  typedef void (*tMenuCloseFn)(int32_t User, tMLBaseControl* pMenu);

  // Where a screen enters the open-screen stack; any other value 0-16 is a
  // stack index.
  enum tInsertScreen : int32_t { INSERT_CURRENT = -1, INSERT_FIRST = 0, INSERT_LAST = 16 };
  // What happens to a screen when another opens.
  enum tLeaveScreen : int32_t { LEAVE_KEEP = 0, LEAVE_REMOVE = 1, LEAVE_GOTO = 2, LEAVE_PREV = 3, LEAVE_MAX = 4 };
  // Refresh requests of m_UpdateFlags.
  enum tUpdate : uint32_t {
    UPDATE_NONE = 0,
    UPDATE_TEXTALLWAYS = 1,
    UPDATE_TEXTONEFRAME = 2,
    UPDATE_POSITIONALLWAYS = 4,
    UPDATE_POSITIONONEFRAME = 8,
    UPDATE_SNAPMLANIMS = 16,
    UPDATE_PAUSEUPDATES = 32,
    UPDATE_TEXTANDPOSITIONALLWAYS = 5,
    UPDATE_TEXTANDPOSITIONONEFRAME = 10,
  };
  // Bit 0 of m_ScreenFlags: keep the highlight history on a go-to.  Bit 1:
  // the screen is a backdrop, whose 2D lies behind the whole menu world and
  // is drawn before it (see tMenuLib::DoRender).
  enum : uint32_t { SCREENFLAG_KEEP_HIGHLIGHT_HISTORY = 0x1, SCREENFLAG_BACKDROP = 0x2 };
  // The flags a screen's world node gets (local space).
  enum : uint32_t { WORLD_NODE_FLAGS = 16 };

  // The type record 'MLSC' "MLScreen": built before the program's entry and
  // registered with the pool; its factory makes a screen that neither loads
  // nor registers itself.
  class tType : public tQFAsset::tType {
   public:
    tType();
    ~tType() override;
    tQFAsset* DoCreate(const char* pName) override;
  };
  static tType m_sType;

  // The asset named pName with its world node; with Loadscreen its
  // description is read (Load) and with RegAsset it is then inserted into the
  // current asset group under pName.
  tMLScreen(const char* pName, bool Loadscreen, bool RegAsset);
  ~tMLScreen() override;

  tQFAsset::tType* GetType() const override { return &m_sType; }
  int32_t DoGetSize() override { return static_cast<int32_t>(sizeof(*this)); }
  // The asset browser's line: "Next\t" with the root's group path and name.
  void Preview(float& rX, float& rY) override;
  void PreviewLine(char* pBuffer, int32_t Size) const;
  // Raises EVENT_POSTRENDER.
  virtual void PostRender();
  // Hands back history data that the screen's handlers gave (nothing here).
  virtual void ReleaseHistory(int32_t Data1, void* pHistory);

  // --- Loading ---
  // The loading manager's custom loader of screens: in the request's group,
  // a screen named by the file name, loaded and registered, becomes the
  // file's data (size 0); answers LM_RESULT_LOADED, or LM_RESULT_NO_FILE when
  // no screen could be made.
  static tLMFileResult LMLoadFn(tLMCustomLoadParams& rParams);
  // (Re)reads the description "Screens/<asset name>.xml" into the group named
  // after the screen; the root is the control "croot", else "cscreen".  Loads
  // nest (a "loadscreen" inside a description); the reader's include cache is
  // released when the outermost load ends.
  void Load(bool IgnoreAssetLoad);
  // Takes over the requester's reference of a package file that the
  // screen's description asked for ("loadasset"): the loading manager's
  // cache then keeps the package, whose models and pictures are found by
  // name long after the read (the cursor's pointer, the backgrounds'
  // curtain), for as long as the screen lives, through any flush of the
  // cache.  The screen drops the reference when it is destroyed, and a
  // reload drops the files of the previous read once the new one is done.
  void HoldFile(tLMFile* pFile);
  // The package files the screen holds (a file asked for twice counts twice).
  int32_t GetNumHeldFiles() const;
  // Releases every asset of pGroup and of its child groups, except that a
  // screen found there only loses its root.
  static void Release(tQFAssetGroup* pGroup);
  using tQFAsset::Release;
  // The "Settings" element of a description: the screen's settings from its
  // attributes, then the element read to its end.
  void ParseXMLSettingsTag(tMLXML* pXML, char* pContents);
  // Description positions scaled to the menu screen: the sign of Value when
  // |Value| is at most the inverse scale (a non-zero distance never scales to
  // 0), else Value times the scale truncated toward zero; saturated to the
  // signed 16-bit range.
  static int16_t ScaleAllowNegX(float Value);
  static int16_t ScaleAllowNegY(float Value);

  // The screen of that path or name (one reference added); with
  // bPlaceHolder an empty screen is made when there is none.
  static tMLScreen* Find(const char* pName, bool bPlaceHolder);
  // Inserts the screen into the current asset group under pName and takes
  // one reference; a screen of that name already in the pool is reported
  // ("Screen name already exists") and this one is inserted all the same.
  void RegisterAsset(const char* pName);

  // --- Events ---
  // The screen's handler (row of the modal level, stepping down to rows that
  // have one), then the global handler.
  void* CallEvent(tMenuLib::tEvents Event, int32_t Param1, void* pParam2, void* pParam3);
  static void SetGlobalEvent(tMenuLib::tEvents Event, tMLScreenEventFunc* pFunc);
  static tMLScreenEventFunc* GetGlobalEvent(tMenuLib::tEvents Event);
  void SetScreenEvent(tMenuLib::tEvents Event, tMLScreenEventFunc* pFunc);
  tMLScreenEventFunc* GetScreenEvent(tMenuLib::tEvents Event) const;
  // Binds Fn (the data form) to the event: the function asset "Event<name>"
  // in the group named like the screen inside the screen's group, found or
  // made, becomes the screen's handler.  Answers the asset; null (nothing
  // bound) for an event outside the fifteen or when no asset can be made.
  tMLScreenEventFunc* CreateAndRegisterEvent(tMenuLib::tEvents Event, tMLScreenEventFunc::tFnWithData Fn);

  // --- Frame work ---
  // Once, when the menu library starts: the shared per-user state cleared,
  // every input allowed for menu user 0, the menu area set to the safe zone,
  // the buttons held now ignored until let go, the global events cleared.
  static void Initialise();
  // The per-frame input, navigation and selection of the current screen (a
  // call from inside another, from a select function or an event handler, is
  // refused and reported; a screen that is not the history's current one or
  // has no root does nothing).
  void Process();
  // Refreshes texts and layout as the update bits ask (a screen without a
  // root only loses its one-frame bits).
  void UpdateTextAndPosition();
  // Modals true: every open menu is refreshed in full; false: the current
  // history screen refreshes its texts once.
  static void Update(bool Modals);
  // Draws the screen (the third argument is not used).
  void Render(bool bQFScreenReady, bool bRenderThisFrame, bool);
  // The world matrix of the screen.
  const msmatrix* GetMatrix();
  void AddUpdate(uint32_t Update) { m_UpdateFlags |= Update; }
  void RemoveUpdate(uint32_t Update) { m_UpdateFlags &= ~Update; }
  bool GetUpdate(uint32_t Update) const { return (m_UpdateFlags & Update) != 0; }
  // The select function that opens this screen ("<screen's path>/FGoTo<name>"
  // or, keeping the current screen open, ".../FSOpen<name>"), made once from
  // the built-in of that name with this screen as its user value.  The pool
  // keeps it; the caller takes no reference.  Null when the path does not fit
  // 256 bytes or the asset cannot be made.
  tMLSelectFunc* GetGoToFunc(bool KeepCurScreenOpen);
  // Shadow casters shown with the screen: a node is referenced while listed.
  void AddShadow(tQFWorldNode_Base* pNode);
  // A node that is not listed is ignored.
  void RemoveShadow(tQFWorldNode_Base* pNode);
  // The first listed node, or null.
  tQFWorldNode_Base* GetShadows() const;
  // Plays a named menu sound at full volume (flags 2), when sound is there.
  static void PlayMenuSound(const char* pName);
  // The development build's resize keys: true when user 0's undebounced
  // buttons moved or sized the menu area this frame.
  static bool DebugResize(uint32_t PositionButtons, uint32_t SizeButtons);
  // The menu area becomes the safe zone (true) or the whole screen.
  static void SetSafeZone(bool PlotInsideSafeZoneOnly);
  // The user's highlight is scrolled into view at the next render.
  static void EnsureHighlightVisible(int32_t User) {
    if (tMenuLib::IsUser(User)) m_sEnsureHighlightVisible |= 1u << User;
  }
  static void SetIgnoreSelectButton(bool bIgnore) { m_sIgnoreSelectButton = bIgnore; }
  static bool GetDisableInput() { return m_sDisableInput; }
  static bool InSection() { return m_sInSection; }
  // The control the user holds down with the select button (null: none).
  static tMLBaseControl* GetDragging(int32_t User) { return tMenuLib::IsUser(User) ? m_spSelectDown[User] : nullptr; }

  // --- Highlight, selection and movement (shared with the menus) ---
  // The highlight changes at the next Process.
  static void DelayedSetHighlight(int32_t User, tMLBaseControl* pNewHigh, int32_t LinkNo);
  // Moves each user's virtual cursor (from StartUser; -1: all) to the highlight.
  void SetCursor(int32_t StartUser, bool X, bool Y);
  // Directional movement; answers whether a menu is to open.
  bool Movement(int32_t User);
  // Movement's parts: a move up or down, a move left or right (true when a
  // menu is to open), the pointer's highlight.
  void MoveUpDown(int32_t User, tMLBaseControl* pHigh, bool bUp, bool bQuick, int32_t Group, tMLBaseControl** ppBar);
  bool MoveLeftRight(int32_t User, tMLBaseControl* pHigh, bool bLeft, bool bQuick, int32_t Group,
                     tMLBaseControl** ppBar);
  void FollowPointer(int32_t User, tMLBaseControl** ppBar);
  static void PlayNoMoveOnce();
  void ShortCutsPreMove(int32_t User);
  void ShortCutsPostMove(int32_t User);
  // Selection while no pop-up menu is open, and while menus are open.
  void NormalSelection(int32_t User);
  void MenuSelection(int32_t User, bool OpenMenu);
  // Every frame the select button is held: the highlight pressed (CLICKED,
  // its press sound once per click), a dragged list following the pointer.
  void PressHighlight(int32_t User, bool PlaySound);
  // Remembers pOldHighlight in its quick-navigation area when the new
  // highlight lies in another area.
  void PushOldHighlight(int32_t User, tMLBaseControl* pOldHighlight, tMLBaseControl* pNewHighlight);
  // The shortcuts of styles: 55 values of tMLStyle::tShortCut.
  static constexpr int32_t NUMSHORTCUTS = 55;
  // The controls found for one shortcut, or the items of one menu.
  struct tFindResult {
    tMLBaseControl* m_pFirst = nullptr;
    tMLBaseControl* m_pLast = nullptr;
    tMLBaseControl* m_pChecked = nullptr;
    tMLBaseControl* m_pBeforeChecked = nullptr;
    tMLBaseControl* m_pAfterChecked = nullptr;
    int8_t m_RadioGroup = -1;  // the radio group being collected (-1: none)
    int8_t m_InValid = 0;      // set: GetResult answers null
    int8_t m_MenuNo = 0;       // menu distance at which m_pFirst was found
    // Nothing found.
    void Clear();
    // Dir > 0: the control after the checked one (wrapping to the first),
    // Dir < 0: the one before it (wrapping to the last), 0: the checked one;
    // without a checked control the last for Dir < 0, else the first.  With
    // Update and a non-zero Dir the neighbours follow the answer.
    tMLBaseControl* GetResult(int32_t Dir, bool Update);
  };
  // The shortcut tables (one shared instance, m_sShortCuts).
  class tShortCut {
   public:
    // Forgets every collection and every level a shortcut exists on.
    void Reset();
    // Registers the shortcuts of pCtrl, its following siblings and all their
    // descendants for menu level MenuNo (0 the screen, n the nth open menu);
    // null removes the level.
    void Scan(tMLBaseControl* pCtrl, int32_t MenuNo);
    // Collects, below pCtrl, the visible and enabled controls of each
    // shortcut whose distance allows MenuNo menus above them.
    void Find(tMLBaseControl* pCtrl, int32_t MenuNo);
    // Whether any collection names a control that pIsGone answers true for
    // (pData is passed on); those collections are forgotten.
    bool Forget(bool (*pIsGone)(const tMLBaseControl*, const void*), const void* pData);

    bool m_IgnoreShortcut = false;
    bool m_ShortCutPressed = false;
    uint32_t m_PrevButtons[tMenuLib::MAXUSERS] = {};
    tFindResult m_FindResult[NUMSHORTCUTS] = {};
    uint32_t m_Exists[NUMSHORTCUTS] = {};
    uint32_t m_ButtonsUsed[MAXMENUS + 1] = {};
    int8_t m_Dir = 0;
    int8_t m_Index = -1;
  };
  // The items of a menu (MENUITEM controls of one radio group) below pCtrl;
  // true when the collection ended at a control of another group.
  static bool ScanMenuShortCuts(tMLBaseControl* pCtrl, tFindResult& rSCut);
  // As ScanMenuShortCuts with pChecked standing for the checked item.
  static bool UpdateMenuShortCuts(tMLBaseControl* pCtrl, tMLBaseControl* pChecked, tFindResult& rSCut);
  // The next quick-navigation area after pCtrl in tree order (wrapping once
  // through the tree) whose shortcut is ShortCut (0: any) and select
  // parameter SelectParam (0: any), that holds a control the user may
  // highlight: that control, scrolled into view.  Null when there is none.
  tMLBaseControl* FindNextQuickNav(int32_t User, tMLBaseControl* pCtrl, int32_t ShortCut, int32_t SelectParam);

  // --- Pop-up menus, highlight and quick navigation (shared) ---
  static void OpenMenu(int32_t User, tMLBaseControl* pMenu, tMLBaseControl* pParent, int32_t Direction,
                       tMLBaseControl* pPosition, int32_t MinWidth);
  static void CloseMenu(bool All, bool UpdateDS, int32_t Value, bool NoSound);
  // Removes the preview menus directly below the menu at index ParentMenu
  // (0: the top menu), keeping the Keep nearest; answers the parent menu's
  // index afterwards.
  static int32_t ClosePreviewMenus(int32_t ParentMenu, int32_t Keep);
  // Copies the open menu at From to To (its refresh bits and menu parent) and
  // moves its auto-close bit; an index outside 0-9 does nothing.
  static void MoveMenu(int32_t To, int32_t From);
  // The control highlighted first in a menu (null: none).
  static tMLBaseControl* FindDefaultMenuCtrl(tMLBaseControl* pMenu);
  // Places a menu beside its anchor (PositionMenu also plays "OpenMenu" and
  // starts the fade; CalcMenuPosition only places).
  static void PositionMenu(tMLBaseControl* pMenu, tMLBaseControl* pParent, int32_t Direction,
                           tMLBaseControl* pPosition, int32_t MinWidth);
  static int32_t MenuTop(tMLBaseControl* pMenu, int32_t Direction, float y0, float y1);
  static void CalcMenuPosition(tMLBaseControl* pMenu, tMLBaseControl* pParent, int32_t Direction,
                               tMLBaseControl* pPosition, int32_t MinWidth);
  // The close callback that a tooltip box installs over the one it keeps.
  static void ToolTipClosing(int32_t User, tMLBaseControl* pCtrl);
  // Registers the close callback of the top menu (MenuAlreadyOpen) or of
  // the next menu to open.
  static void SetMenuCloseFn(tMenuCloseFn pFn, bool MenuAlreadyOpen);
  static bool MenusOpen() { return GetNumMenusOpen() > 0; }
  // The top menu's left/right-as-select/back flag, and its refresh bits.
  static void SetUseLRAsSelBack(bool Auto);
  static int32_t GetUpdateMenu();
  // Before a group is released: every open menu whose root lies in it
  // (pIsGone answers true for it) leaves the stack without its callback.
  static void ForgetMenusOf(bool (*pIsGone)(const tMLBaseControl*, const void*), const void* pData);
  // Steps the value chosen in the menu pCtrl opens by Dir (+1, -1) without
  // opening it, playing pSound (null: none); true when it changed.
  static bool AutoMenu(int32_t User, tMLBaseControl* pCtrl, int32_t Dir, bool RequireDataTypeMenu,
                       const char* pSound);
  // The control the menu at Index was opened from.
  static void SetMenuParent(int32_t Index, tMLBaseControl* pCtrl);
  // Opens the tooltip of pToolTipCtrl's sub text.
  static void OpenToolTip(tMLBaseControl* pToolTipCtrl);
  static void SetAutoCloseMenu(bool Auto);
  static int32_t GetNumMenusOpen();
  // The stack index of pMenu, searched from the top; -1 when it is not open.
  static int32_t IsMenuOpen(const tMLBaseControl* pMenu);
  // pCtrl when its root is this screen's root or an open menu, else user 0's
  // highlight on this screen.
  tMLBaseControl* CheckCtrlInOpenMenuOrScreen(tMLBaseControl* pCtrl);
  static tMLBaseControl* MoveToNextQuickNavArea(int32_t User, int32_t ShortCut, int32_t SelectParam);
  // The pointer rests over pOver: it takes the user's highlight unless the
  // EVENT_MOUSEHIGHLIGHT handler vetoes (false).  A handler's answer that is
  // pOver or one of its ancestors takes the highlight in pOver's place; any
  // other non-null answer vetoes.  A mouse-only control keeps the control to
  // return to when buttons are used; the control held down stays held, so
  // that a release over another control drags onto it.
  bool MouseOver(int32_t User, tMLBaseControl* pOver);
  // Closes the open tooltip (its text is cleared in any case).
  static void CloseToolTip();
  // The shortcut buttons the screens collected for the user since the last
  // input poll; they are cleared.
  static uint32_t GetAndZeroShortCutButtons(int32_t User);
  // A direction was pressed: a highlight the pointer moved returns to the
  // control it left.
  void ReceivedDigitalInput(int32_t User);

  // --- Root, world and settings ---
  bool IsLoaded() const { return m_pRoot != nullptr && IsValid(); }
  void SetRoot(tMLBaseControl* pRoot) { m_pRoot = pRoot; }
  tMLBaseControl* GetRoot() const { return m_pRoot; }
  tQFWorldNode_List* GetWorldNode() const { return m_pWorldNode; }
  // Stores the scale and, when it changed, sets it on the world node's locator.
  void SetScale(float Scale);
  float GetScale() const { return m_Scale; }
  tInsertScreen GetInsertPosition() const { return m_InsertPosition; }
  void SetInsertPosition(tInsertScreen Position) { m_InsertPosition = Position; }
  tLeaveScreen GetLeaveOption() const { return m_LeaveOption; }
  void SetLeaveOption(tLeaveScreen Option) { m_LeaveOption = Option; }
  float GetMinCameraDist() const { return m_MinCameraDist; }
  float GetMaxCameraDist() const { return m_MaxCameraDist; }
  float GetDefCameraDist() const { return m_DefCameraDist; }
  float GetDefCameraAngle() const { return m_DefCameraAngle; }
  float GetDefCameraX() const { return m_DefCameraX; }
  float GetDefCameraY() const { return m_DefCameraY; }
  void SetMinCameraDist(float Dist) { m_MinCameraDist = Dist; }
  void SetMaxCameraDist(float Dist) { m_MaxCameraDist = Dist; }
  void SetDefCameraDist(float Dist) { m_DefCameraDist = Dist; }
  void SetDefCameraAngle(float Angle) { m_DefCameraAngle = Angle; }
  void SetDefCameraX(float X) { m_DefCameraX = X; }
  void SetDefCameraY(float Y) { m_DefCameraY = Y; }
  float GetScreenSpace() const { return m_ScreenSpace; }
  void SetScreenSpace(float Depth) { m_ScreenSpace = Depth; }
  void SetLockCamera(bool bLock) { m_LockCamera = bLock; }
  bool GetLockCamera() const { return m_LockCamera || m_ScreenSpace != 0.0f; }
  bool GetDontClearHighlightHistoryOnGoto() const { return (m_ScreenFlags & SCREENFLAG_KEEP_HIGHLIGHT_HISTORY) != 0; }
  void SetDontClearHighlightHistoryOnGoto(bool bKeep) {
    m_ScreenFlags = bKeep ? (m_ScreenFlags | SCREENFLAG_KEEP_HIGHLIGHT_HISTORY)
                          : (m_ScreenFlags & ~SCREENFLAG_KEEP_HIGHLIGHT_HISTORY);
  }
  bool IsBackdrop() const { return (m_ScreenFlags & SCREENFLAG_BACKDROP) != 0; }
  void SetBackdrop(bool bBackdrop) {
    m_ScreenFlags = bBackdrop ? (m_ScreenFlags | SCREENFLAG_BACKDROP) : (m_ScreenFlags & ~SCREENFLAG_BACKDROP);
  }
  tMLBaseControl* GetHighlighted(int32_t User) const {
    return tMenuLib::IsUser(User) ? m_pHighlighted[User] : nullptr;
  }
  tMLBaseControl* GetHighlightedBeforeMouseOver(int32_t User) const {
    return tMenuLib::IsUser(User) ? m_pHighlightBeforeMouseOver[User] : nullptr;
  }
  tMLOldHighlight& GetOldHighlight() { return m_OldHighlight; }
  // A user outside 0-3 stores nothing.
  void StoreOldHighlight(int32_t User, tMLBaseControl* pParent, tMLBaseControl* pHighlighted) {
    if (tMenuLib::IsUser(User)) m_OldHighlight.Store(User, pParent, pHighlighted);
  }
  void CopyOldHighlightFrom(const tMLOldHighlight* pFrom) { m_OldHighlight.CopyFrom(pFrom); }
  void ClearHighlightHistory(int32_t User) { m_OldHighlight.ClearHighlightHistory(User); }
  // Highlights pCtrl (link Link) for the user (-1: every user) and tells the
  // highlight-change handlers.
  void SetHighlight(int32_t User, tHighlightChangeReason Reason, tMLBaseControl* pCtrl, int32_t Link, bool bForce);
#if ORBIAN_RELEASE_BUILD
  // Puts each user's highlight (-1: every active user) back on a control
  // that can take it, searching and highlighting with Reason.
  void ResetHighlight(int32_t User, tHighlightChangeReason Reason);
#else
  // Puts each user's highlight (-1: every user) back on a control that can take it.
  void ResetHighlight(int32_t User);
#endif
  // The pending release sound does not play.
  static void MuteReleaseSound();
  // Moves any highlight that lies inside pCtrl (pCtrl or a descendant) away,
  // to pMoveTo when given, starting with menu user StartUser (-1: all).
  void CheckHighlight(int32_t StartUser, tMLBaseControl* pCtrl, tMLBaseControl* pMoveTo);
  // While a layer is drawn or refreshed: the pop-up menus open above it.
  static int32_t GetNumberOfMenusOpenAbove() { return m_sNumMenusOpenAbove; }
  // The screen whose texts are being refreshed (the last one refreshed).
  static tMLScreen* GetUpdateTextAndPositionScreen() { return m_spUpdateTextAndPositionScreen; }
  // Description pixels scaled to the menu screen, as whole units: a value
  // up to 1.0 truncated, one above 1.0 never below 1.
  static int32_t ScaleX(float Value);
  static int32_t ScaleY(float Value);
  void ResetAutoClick() { m_pLastAutoClick = nullptr; }

  // --- Text tables ---
  // Stores the table, then has every control asset look its texts up again.
  static void SetMainText(tQFText* pMainTxt);
  static tQFText* GetMainText() { return m_spMainTxt; }
  static void SetTRCText(tQFText* pTRCTxt) { m_spTRCTxt = pTRCTxt; }
  static tQFText* GetTRCText() { return m_spTRCTxt; }

  // --- The screen ---
  tMLOldHighlight m_OldHighlight;
  uint32_t m_UpdateFlags;
  uint32_t m_ScreenFlags;
  tMLScreenEventFunc* m_pEvents[MAXMODAL][tMenuLib::EVENT_NUMEVENTS];
  float m_MinCameraDist;
  float m_MaxCameraDist;
  float m_DefCameraDist;
  float m_DefCameraAngle;
  float m_DefCameraX;
  float m_DefCameraY;
  float m_Scale;
  float m_ScreenSpace;
  bool m_LockCamera;
  tInsertScreen m_InsertPosition;
  tLeaveScreen m_LeaveOption;
  tMLBaseControl* m_pRoot;
  tMLBaseControl* m_pHighlighted[tMenuLib::MAXUSERS];
  tMLBaseControl* m_pHighlightBeforeMouseOver[tMenuLib::MAXUSERS];
  tMLBaseControl* m_pLastAutoClick;
  tQFBitmap* m_pBackground;
  tQFWorldNode_List* m_pWorldNode;
  typedef tQFTypedDLList<tQFWorldNode_Base*> tShadowEntry;
  tShadowEntry m_Shadows;  // the head; its entries follow
  int16_t m_VCursorX[tMenuLib::MAXUSERS];
  int16_t m_VCursorY[tMenuLib::MAXUSERS];
  int16_t m_RCursorX[tMenuLib::MAXUSERS];
  int16_t m_RCursorY[tMenuLib::MAXUSERS];
  tMLBaseControl* m_pScrollingBar[MAXLEVELS][tMenuLib::MAXUSERS];
  // The package files held for the screen (HoldFile), newest first.
  struct tHeldFile {
    tLMFile* m_pFile;
    tHeldFile* m_pNext;
  };
  tHeldFile* m_pHeldFiles;
  static void DropHeldFiles(tHeldFile* pList);

  // --- Shared state ---
  static tMLScreen* m_spRootScreen;
  static tMLBaseControl* m_spSelectDown[tMenuLib::MAXUSERS];
  static tMLBaseControl* m_spNewHighlight[tMenuLib::MAXUSERS];
  static int32_t m_sNewLinkNo[tMenuLib::MAXUSERS];
  static uint32_t m_sDelayedHighlights;
  static uint32_t m_sEnsureHighlightVisible;
  static bool m_sResetCursor;
  static int32_t m_sInitFade;
  static int32_t m_sAutoMove[tMenuLib::MAXUSERS];
  static int32_t m_sAutoMove2[tMenuLib::MAXUSERS];
  static int16_t m_PressCursorX[tMenuLib::MAXUSERS];
  static int16_t m_PressCursorY[tMenuLib::MAXUSERS];
  static int16_t m_AnalogueScroll[tMenuLib::MAXUSERS];
  static bool m_sPlayCloseMenu;
  static bool m_sIgnoreSelectButton;
  static bool m_sQuickNaved;
  static bool m_sPlayedNoMove;
  static tShortCut m_sShortCuts;
  static int8_t m_sShortCutOpenMenuNo;
  static tMLBaseControl* m_spCurrentShortCutOpenArea;
  static int32_t m_sUpdateMenu[MAXMENUS];
  static bool m_sUseLRAsSelBack[MAXMENUS];
  static bool m_sMuteOpenMenu;
  static uint32_t m_sMenuFadeTime;
  static int32_t m_sMenuFadeType;
  static int8_t m_sNumMenusOpenAbove;
  static bool m_sUpdateModals;
  static int32_t m_sShadeScreen;
  static tQFAssetGroup* m_spMenuParentGroups[MAXMENUPARENTS];
  static int32_t m_spMenuParentTypes[MAXMENUPARENTS];
  static tMLBaseControl* m_spTempMenuParent;
  // The tooltip: open, opening, the seconds before one opens and that it
  // stays open (1 and 10), when it opened, its control, text and close call.
  static bool m_sToolTipOpen;
  static bool m_sToolTipOpening;
  static int8_t m_sToolTipDelay;
  static int8_t m_sToolTipVisible;
  static uint32_t m_sToolTipOpenedTime;
  static tMLBaseControl* m_spLastToolTip;
  static const char* m_spToolTipText;
  static tMenuCloseFn m_sToolTipCloseFn;
  static bool m_sPlotInsideSafeZoneOnly;
  static bool m_OverrideXMLScreenSize;
  static int32_t m_sChangeSizeMode;
  static tQFBitmap* m_spDefaultBackground;
  static uint8_t m_sFillColour[4];
  static tQFBitmap* m_pMouseCursor;
  static tMLScreen* m_spUpdateTextAndPositionScreen;
  static int32_t m_sModal;
  static tMLScreenEventFunc* m_spGlobalEvents[tMenuLib::EVENT_NUMEVENTS];
  static bool m_sGlobalEventsInitialised;
  static bool m_sInSection;
  static bool m_sDisableInput;
  static int32_t m_sNumOpenMenus;
  static tMLBaseControl* m_spOpenMenus[MAXMENUS];
  static tMenuCloseFn m_spMenuCloseFn[MAXMENUS];
  static uint32_t m_sAutoCloseMenu;
  static bool m_sSound;
  // The release sound waiting for the next frame.
  static tMLStyle* m_sReleaseSoundStyle;
  static bool m_sReleaseDragged;
  // The menu area in 2D coordinates, the whole screen, and the menu area in
  // whole pixels (48, 36, 544, 408 until a screen is made).
  static tQF2DBox m_sTRCScreen;
  static tQF2DBox m_sMaxScreen;
  static int16_t m_sScreenX;
  static int16_t m_sScreenY;
  static int16_t m_sScreenW;
  static int16_t m_sScreenH;
  // Description-file units to pixels, and back.
  static float m_ScaleX;
  static float m_ScaleY;
  static float m_InvScaleX;
  static float m_InvScaleY;
  // The 2D origin in force when the screens were made.
  static tQF2DCoord m_sDefaultOrigin;
  static tQFText* m_spMainTxt;
  static tQFText* m_spTRCTxt;
  // The history table and the names of the menu parents, built before the
  // program's entry by constructors that use nothing else.
  static tHistory m_sHistory[MAXHISTORY];
  static tQFAssetName m_sMenuParentNames[MAXMENUPARENTS];

  // --- Drawing of a screen and the menu area (Render, the menu refresh bits, the debug line) ---
  // Start of the screen's 2D drawing: the frame guard set, no clip zone, the
  // default origin, the background.
  void RenderPart1();
  // The control tree, then each open menu (refreshed as its bits ask, the
  // fading one through Fade).
  void RenderPart2();
  // The screen's background picture, else the shared one, else the fill
  // colour over the clip zone (none of them is set in this system).
  void PlotBG();
  // The shared pointer picture at user 0's virtual cursor (never set here).
  static void PlotMouseCursor();
  // The menu area becomes Width x Height centred on the origin (halves
  // truncated toward zero, the odd pixel at the right and bottom); the next
  // screen made takes its pixel fields from it.  The scales are stored.
  static void SetScreenSize(int32_t Width, int32_t Height, float XScale, float YScale);
  // The refresh bits of the open menu at index open + Modifier - 1 (0: the
  // top menu, 1: the menu about to open); an index outside the table is
  // reported and nothing is stored.
  static void SetUpdateMenu(int32_t Update, int32_t Modifier);
  // The control the open menu at that index was opened from (null: none).
  static tMLBaseControl* GetMenuParent(int32_t Index);
  // The debug line "<screen> : <user 0's highlight>" that the registry key
  // "GPI" with bit 4 shows at the top-left corner.
  void DebugInfoLine(char* pBuffer, int32_t Size) const;
  // The registry's "GPI" value, read at the first render (-1: not read yet).
  static int32_t m_sDebugInfo;

 private:
  // Clears the global slots once (SetGlobalEvent and Initialise).
  static void InitialiseGlobalEvents();
  // Drops every shadow entry and its node's reference.
  void RemoveAllShadows();
  // Process's steps after the guard.
  void ProcessSteps();
  // Process for one user, the kept highlight: the highlight kept on a control that can
  // take it.
  void KeepHighlight(int32_t User);
  // Process for one user, movement and selection.
  void UserInput(int32_t User);
};
