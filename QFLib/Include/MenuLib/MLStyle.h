// Styles: the look and feel a menu control refers to.  A style is an asset
// of type 'MLST' holding default and minimum sizes, padding and margins,
// justification, text settings, images, sounds, fade speeds, a shortcut and
// one or more style sets (per control state: colours and font choices).
//
//   tMLStyle* pStyle = tMLStyle::Find("//Screens/Main/SButton", false);  // one reference, or null
//   const int16_t Inner = pStyle->GetInternalWidth(pCtrl->GetCurrentWidth());
//   const uint32_t Text = pStyle->GetFontColour(OVER, pCtrl->GetStateSet());
//
// A control holds one reference on its style.  Colours are 32-bit words:
// red in the top byte, then green, then blue, alpha in the low byte.  The
// first style constructed runs the class set-up (the named function
// "//fn/FChangeFont").  Sizes are in menu units (ScaleX/ScaleY of the
// screen turn description pixels into them).
#pragma once

#include <cstdint>

#include "MenuLib/MLFunc.h"
#include "QFAsset/QFAsset.h"
#include "QFAsset/QFFourCC.h"
#include "QFAsset/QFPreview.h"

class tMLBitmap;
class tMLAnim;
class tMLAnimTransition;
class tQFAssetGroup;
class tQFBitmap;
class tQFSnd_Handle;
struct msfont;
struct qffontstyle;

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

// Line break before a control in its parent's rows.
enum tMLBreak : uint8_t { NOBREAK = 0, OPTIONALBREAK = 1, FORCEBREAK = 2, PARAGRAPHBREAK = 3 };

// One byte: low four bits the horizontal placement, high four the vertical.
struct tMLJustification {
  enum tHoriz : uint8_t { Left = 0, Centered = 1, Right = 2, FullHoriz = 3, FullSpaceHoriz = 4 };
  enum tVert : uint8_t { Top = 0, Middle = 1, Bottom = 2 };
  uint8_t m_Value;
  int32_t GetHoriz() const { return m_Value & 0xF; }
  int32_t GetVert() const { return m_Value >> 4; }
  void SetHoriz(tHoriz Horiz) { m_Value = static_cast<uint8_t>((m_Value & 0xF0) | Horiz); }
  void SetVert(tVert Vert) { m_Value = static_cast<uint8_t>((m_Value & 0x0F) | (Vert << 4)); }
};

class tMLStyle : public tQFAsset {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("MLST");

  enum tGraphic : int32_t { IMAGE_MAIN = 0, IMAGE_LEFT = 1, IMAGE_RIGHT = 2, IMAGE_CENTRE = 3, IMAGE_ALPHA = 4, IMAGE_MAX = 5 };
  enum tSound : int32_t {
    SOUND_OVER = 0,
    SOUND_PRESS = 1,
    SOUND_RELEASE = 2,
    SOUND_DRAG = 3,
    SOUND_DROP = 4,
    SOUND_NUMTYPES = 5,
  };
  enum tRotate : int32_t { ROTATE_NONE = 0, ROTATE_CW90 = 1, ROTATE_CW180 = 2, ROTATE_CW270 = 3 };
  enum tStateValueType : int32_t {
    BGColour = 0,
    FGColour = 1,
    FontSize = 2,
    FontStyle = 3,
    ILColour = 4,
    IMColour = 5,
    IRColour = 6,
    SpecularScale = 7,
    FirstCharColour = 8,
    ShadowColour = 9,
  };
  // The button bindings; s_pShortCutNames holds their names in value order.
  enum tShortCut : int32_t {
    SHORTCUT_NONE = 0,
    SHORTCUT_LR,
    SHORTCUT_LEFT,
    SHORTCUT_RIGHT,
    SHORTCUT_UD,
    SHORTCUT_DOWN,
    SHORTCUT_UP,
    SHORTCUT_BUTTON1,
    SHORTCUT_BUTTON2,
    SHORTCUT_BUTTON3,
    SHORTCUT_BUTTON4,
    SHORTCUT_BUTTON5,
    SHORTCUT_BUTTON6,
    SHORTCUT_BUTTON7,
    SHORTCUT_BUTTON8,
    SHORTCUT_WING,
    SHORTCUT_WINGLEFT,
    SHORTCUT_WINGRIGHT,
    SHORTCUT_WINGL,
    SHORTCUT_WINGLLEFT,
    SHORTCUT_WINGLRIGHT,
    SHORTCUT_START,
    SHORTCUT_STOP,
    SHORTCUT_LR2,
    SHORTCUT_LEFT2,
    SHORTCUT_RIGHT2,
    SHORTCUT_UD2,
    SHORTCUT_DOWN2,
    SHORTCUT_UP2,
    SHORTCUT_SELECT,
    SHORTCUT_BACK,
    SHORTCUT_STICK,
    SHORTCUT_STICK2,
    SHORTCUT_LEFTWINGS,
    SHORTCUT_RIGHTWINGS,
    SHORTCUT_ANSWER1,
    SHORTCUT_ANSWER2,
    SHORTCUT_ANSWER3,
    SHORTCUT_ANSWER4,
    SHORTCUT_ANALOGUELR,
    SHORTCUT_ANALOGUELEFT,
    SHORTCUT_ANALOGUERIGHT,
    SHORTCUT_ANALOGUEUD,
    SHORTCUT_ANALOGUEDOWN,
    SHORTCUT_ANALOGUEUP,
    SHORTCUT_ANALOGUELR2,
    SHORTCUT_ANALOGUELEFT2,
    SHORTCUT_ANALOGUERIGHT2,
    SHORTCUT_ANALOGUEUD2,
    SHORTCUT_ANALOGUEDOWN2,
    SHORTCUT_ANALOGUEUP2,
    SHORTCUT_ANALOGUELEFT3,
    SHORTCUT_ANALOGUERIGHT3,
    SHORTCUT_ANALOGUEDOWN3,
    SHORTCUT_ANALOGUEUP3,
    SHORTCUT_MAX,  // also: any shortcut
  };
  enum tShortCutAction : int32_t {
    SHORTCUTACTION_NONE = 0,
    SHORTCUTACTION_AREA = 1,
    SHORTCUTACTION_GOTO = 2,
    SHORTCUTACTION_OPEN = 3,
    SHORTCUTACTION_NEXT = 4,
    SHORTCUTACTION_PREV = 5,
    SHORTCUTACTION_MAINACTION = 6,
    SHORTCUTACTION_MAINCLOSEMENUS = 7,
    SHORTCUTACTION_MAX = 8,
  };

  // Bits of m_Flags, lowest first.
  enum : uint32_t {
    FLAG_CHECKABLE_DEFAULT = 0x1,
    FLAG_QUICKNAV_DEFAULT = 0x2,
    FLAG_MENU_ARROW_SHIFT = 2,
    FLAG_MENU_ARROW_MASK = 0x1C,
    FLAG_AUTO_REPEAT = 0x20,
    FLAG_LEFT_PULSE_ALLOWED = 0x40,
    FLAG_RIGHT_PULSE_ALLOWED = 0x80,
    FLAG_CENTRE_PULSE_ALLOWED = 0x100,
    FLAG_FADE_WAIT_FOR_CONTENTS = 0x200,
    FLAG_RESET_NON_VISIBLE_TRANSITIONS = 0x400,
    FLAG_CENTRE_ON_CHECKED = 0x800,
    FLAG_MOUSE_ONLY = 0x1000,
    FLAG_ALLOW_AUTO_MENU = 0x2000,
    FLAG_ROTATION_SHIFT = 14,
    FLAG_ROTATION_MASK = 0xC000,
    FLAG_DEFAULT_CURSOR_SHIFT = 16,
    FLAG_DEFAULT_CURSOR_MASK = 0x70000,
    FLAG_JUMP_IN_WITHOUT_SCROLL = 0x80000,
    FLAG_LEFT_PULSE = 0x100000,
    FLAG_RIGHT_PULSE = 0x200000,
    FLAG_MULTI_LINE = 0x400000,
    FLAG_ALLOW_CR = 0x800000,
    FLAG_USE_MIN_HEIGHT = 0x1000000,
    FLAG_CENTRE_ON_HIGHLIGHT = 0x2000000,
    FLAG_DELAY_RENDER = 0x4000000,
    FLAG_ALTERNATE_LINES = 0x8000000,
    FLAG_MIN_WIDTH_FROM_BITMAP = 0x10000000,
    FLAG_MIN_HEIGHT_FROM_BITMAP = 0x20000000,
    FLAG_USER1 = 0x40000000,
    FLAG_USER2 = 0x80000000,
  };
  // The font plotter's single-line bit of the text format.
  static constexpr uint32_t TEXTFORMAT_SINGLE_LINE = 0x100;
  // A style set index of -1 and a state of MAXSTATES address all.
  static constexpr int32_t ALL_SETS = -1;
  static constexpr int32_t SOUND_NAME_SIZE = 64;
  // The font table holds at most this many sizes and this many styles.
  static constexpr int32_t MAX_FONT_ROWS = 64;
  // Paths of fonts (LoadFont and "//fn/FChangeFont") fit this buffer.
  static constexpr int32_t FONT_PATH_SIZE = 256;
  // The parameter a control's select function gets with ACTION_ANIMCOMPLETE
  // when its fade reaches fully shown or fully hidden.
  static constexpr int32_t ANIMCOMPLETE_SHOWN = -2;
  static constexpr int32_t ANIMCOMPLETE_HIDDEN = -1;

  // The names of the shortcuts, the shortcut actions (value order) and the
  // description attributes of the five sounds (tSound order).
  static const char* const s_pShortCutNames[SHORTCUT_MAX];
  static const char* const s_pShortCutActionNames[SHORTCUTACTION_MAX];
  static const char* const m_SoundParams[SOUND_NUMTYPES];

  // One slot of the font table.  Slots loaded from one path (compared
  // without regard to case) share the font and the path text.
  struct tFont {
    char* m_pPath;
    msfont* m_pFont;
    float m_XTextScale;
    float m_YTextScale;
    float m_Italic;
  };

  // One state's values of a style set (all 32-bit).
  struct tState {
    uint32_t m_BGColour;
    int32_t m_FontSize;
    int32_t m_FontStyle;
    uint32_t m_FGColour;
    uint32_t m_IMColour;
    uint32_t m_ILColour;
    uint32_t m_IRColour;
    uint32_t m_SpecularScale;
    uint32_t m_FirstCharColour;
    uint32_t m_ShadowColour;
  };
  struct tSet {
    tMLBitmap* m_pOverrideBitmap;  // not referenced
    tState m_States[MAXSTATES];
  };

  // The type record 'MLST' "MLStyle", registered before the program's entry;
  // its factory makes tMLStyle(name, "", false, 1, 60).
  class tType : public tQFAsset::tType {
   public:
    tType();
    tQFAsset* DoCreate(const char* pName) override;
  };
  static tType m_Type;

  // A style with the construction defaults; the main image is
  // tMLBitmap::MakeOrFind(pBitmapName, Frames, FPS).  Register inserts it
  // into the current group under pName (RegisterAsset).
  tMLStyle(const char* pName, const char* pBitmapName, bool Register, int32_t Frames, int32_t FPS);
  ~tMLStyle() override;

  tQFAsset::tType* GetType() const override { return &m_Type; }
  int32_t DoGetSize() override { return static_cast<int32_t>(sizeof(*this)); }

  // The style of that path (one reference); with Create an empty one is made
  // when there is none, else null.
  static tMLStyle* Find(const char* pName, bool Create);
  // Inserts the style into the current group under the path and takes one
  // reference; a style already of that name is reported and this one is
  // inserted all the same.
  void RegisterAsset(const char* pName);

  // The class set-up, run by the first style constructed.
  static void Init();
  // "//fn/FChangeFont": reloads every font of the table from the folder the
  // calling control's text names.
  static void ChangeFont(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);

  // --- Sets ---
  // Sets new sets with the defaults; the first min(old, new) keep their
  // values.  A count below 1 makes one set.
  void SetNumSets(int32_t Sets);
  int32_t GetNumSets() const { return m_NumStateSets; }
  // Per-state values; State MAXSTATES writes all eight, StateSet -1 every
  // set.  A state above MAXSTATES or a set outside -1 ... count-1 writes
  // nothing.
  void SetColour(uint32_t Colour, int32_t State, int32_t StateSet);
  void SetFontColour(uint32_t Colour, int32_t State, int32_t StateSet);
  void SetImageColour(uint32_t Colour, int32_t State, int32_t StateSet);
  void SetImageLeftColour(uint32_t Colour, int32_t State, int32_t StateSet);
  void SetImageRightColour(uint32_t Colour, int32_t State, int32_t StateSet);
  void SetFirstCharColour(uint32_t Colour, int32_t State, int32_t StateSet);
  void SetShadowColour(uint32_t Colour, int32_t State, int32_t StateSet);
  void SetSpecular(uint32_t Scale, int32_t State, int32_t StateSet);
  void SetFont(int32_t Size, int32_t Style, int32_t State, int32_t StateSet);
  // The bitmap drawn instead of the main image for one set (-1: all); not
  // referenced.
  void SetOverrideBitmap(tMLBitmap* pBitmap, int32_t StateSet);

  // Queries by state and set.  A set beyond the last reads the last, a
  // negative one set 0, a state outside NORMAL ... DISABLEDC state NORMAL
  // (sets and states come from description files and bound variables).
  uint32_t GetColour(tMLState State, int32_t StateSet) const { return GetState(State, StateSet).m_BGColour; }
  uint32_t GetFontColour(tMLState State, int32_t StateSet) const { return GetState(State, StateSet).m_FGColour; }
  uint32_t GetFirstCharBGCol(tMLState State, int32_t StateSet) const {
    return GetState(State, StateSet).m_FirstCharColour;
  }
  uint32_t GetShadowCol(tMLState State, int32_t StateSet) const { return GetState(State, StateSet).m_ShadowColour; }
  const tState& GetState(int32_t State, int32_t StateSet) const {
    return m_pSets[ClampSet(StateSet)].m_States[(State >= 0 && State < MAXSTATES) ? State : NORMAL];
  }
  // The address of the field Type names; any other type gives a dummy
  // colour 0x00FFFFFF.
  uint32_t* GetStateValue(tStateValueType Type, int32_t State, int32_t StateSet);
  // The font table's slot for the state's font size plus SizeChange (rows
  // and columns limited to the table); null when the slot is empty or the
  // table has no sizes or no styles.
  tFont* GetFont(tMLState State, int32_t StateSet, int32_t SizeChange) const;
  // The set index a query reads: limited to 0 ... count-1.
  int32_t ClampSet(int32_t StateSet) const {
    return StateSet >= m_NumStateSets ? m_NumStateSets - 1 : (StateSet < 0 ? 0 : StateSet);
  }

  // --- Layout ---
  void SetPadding(int16_t Left, int16_t Top, int16_t Right, int16_t Bottom);
  void SetPadding(int16_t All) { SetPadding(All, All, All, All); }
#if ORBIAN_RELEASE_BUILD
  // The padding box (left, top, and the widths of the right and bottom
  // edges) less the room of the left and right embedded images: an image's
  // width (whole units) and its two margins.
  void GetPaddingLessEmbeddedImages(int16_t& rLeft, int16_t& rTop, int16_t& rWidth, int16_t& rHeight) const;
#endif
  void SetMargin(int16_t Left, int16_t Top, int16_t Right, int16_t Bottom);
  void SetMargin(int16_t All) { SetMargin(All, All, All, All); }
  // Set the minimum size (and stop taking it from the main image).
  void SetMinWidth(int16_t Width);
  void SetMinHeight(int16_t Height);
  // On: the minimum size is the main image's, or 30 scaled pixels for an
  // image narrower (lower) than one unit.
  void SetMinWidthFromBitmap(bool On);
  void SetMinHeightFromBitmap(bool On);
  void SetInitialWidth(int16_t Width) { m_InitialWidth = Width; }
  void SetInitialHeight(int16_t Height) { m_InitialHeight = Height; }
  void SetLineSpacing(int16_t Normal, int16_t Paragraph) {
    m_LineSpacing = Normal;
    m_LineSpacingParagraph = Paragraph;
  }
  void SetLineHeight(int16_t Height) { m_LineHeight = Height; }
  void SetBreak(tMLBreak Break) { m_BreakBefore = Break; }
  // Multi-line clears the text format's single-line bit; single line sets it.
  void SetMultiLine(bool On);
  // Stores Format, with the single-line bit added when not multi-line.
  void SetTextFormatting(uint32_t Format);
  void SetLeft() { m_Justification.SetHoriz(tMLJustification::Left); }
  void SetCentred() { m_Justification.SetHoriz(tMLJustification::Centered); }
  void SetRight() { m_Justification.SetHoriz(tMLJustification::Right); }
  void SetTop() { m_Justification.SetVert(tMLJustification::Top); }
  void SetMiddle() { m_Justification.SetVert(tMLJustification::Middle); }
  void SetBottom() { m_Justification.SetVert(tMLJustification::Bottom); }
  void SetMenuArrow(int32_t Direction) { SetBits(FLAG_MENU_ARROW_MASK, FLAG_MENU_ARROW_SHIFT, Direction); }
  // The image of a position.  For the left, right and centre images a comma
  // in the path starts the image's left and right margins ("name,4,6"); a
  // leading '#' stops that side's pulse, a leading '^' makes it pulse while
  // highlighted.  The caller's text is never changed.  The padding and the
  // totals follow the side images.
  void SetGraphic(const char* pPath, int32_t Position, int32_t Frames, int32_t FPS);

  // --- Sizes (16-bit) ---
  int16_t GetInternalWidth(int16_t Width) const { return static_cast<int16_t>(Width - m_TotalHorizSpace); }
  int16_t GetInternalHeight(int16_t Height) const { return static_cast<int16_t>(Height - m_TotalVertSpace); }
  int16_t GetExternalWidth(int16_t Width) const { return static_cast<int16_t>(Width + m_TotalHorizSpace); }
  int16_t GetExternalHeight(int16_t Height) const { return static_cast<int16_t>(Height + m_TotalVertSpace); }
  int16_t GetInternalLeft() const { return m_TotalLeft; }
  int16_t GetInternalTop() const { return m_TotalTop; }
  int16_t GetDefaultWidth() const { return static_cast<int16_t>(m_Width + m_MarginWidth); }
  int16_t GetDefaultHeight() const { return static_cast<int16_t>(m_Height + m_MarginHeight); }
  int16_t GetMinWidth() const { return m_Width; }
  int16_t GetMinHeight() const { return m_Height; }

  // --- Flags ---
  bool GetCheckableDefault() const { return (m_Flags & FLAG_CHECKABLE_DEFAULT) != 0; }
  void SetCheckableDefault(bool On) { SetFlag(FLAG_CHECKABLE_DEFAULT, On); }
  bool GetQuickNavDefault() const { return (m_Flags & FLAG_QUICKNAV_DEFAULT) != 0; }
  void SetQuickNavDefault(bool On) { SetFlag(FLAG_QUICKNAV_DEFAULT, On); }
  int32_t GetMenuArrow() const { return static_cast<int32_t>((m_Flags & FLAG_MENU_ARROW_MASK) >> FLAG_MENU_ARROW_SHIFT); }
  bool GetAutoRepeat() const { return (m_Flags & FLAG_AUTO_REPEAT) != 0; }
  void SetAutoRepeat(bool On) { SetFlag(FLAG_AUTO_REPEAT, On); }
  bool GetFadeWaitForContents() const { return (m_Flags & FLAG_FADE_WAIT_FOR_CONTENTS) != 0; }
  void SetFadeWaitForContents(bool On) { SetFlag(FLAG_FADE_WAIT_FOR_CONTENTS, On); }
  bool GetResetNonVisibleTransitions() const { return (m_Flags & FLAG_RESET_NON_VISIBLE_TRANSITIONS) != 0; }
  void SetResetNonVisibleTransitions(bool On) { SetFlag(FLAG_RESET_NON_VISIBLE_TRANSITIONS, On); }
  // The two centring flags count only while the class switch is on.
  bool GetCentreOnChecked() const { return m_sEnableCentre && (m_Flags & FLAG_CENTRE_ON_CHECKED) != 0; }
  void SetCentreOnChecked(bool On) { SetFlag(FLAG_CENTRE_ON_CHECKED, On); }
  bool GetCentreOnHighlight() const { return m_sEnableCentre && (m_Flags & FLAG_CENTRE_ON_HIGHLIGHT) != 0; }
  void SetCentreOnHighlight(bool On) { SetFlag(FLAG_CENTRE_ON_HIGHLIGHT, On); }
  bool GetMouseOnly() const { return (m_Flags & FLAG_MOUSE_ONLY) != 0; }
  void SetMouseOnly(bool On) { SetFlag(FLAG_MOUSE_ONLY, On); }
  bool GetAllowAutoMenu() const { return (m_Flags & FLAG_ALLOW_AUTO_MENU) != 0; }
  void SetAllowAutoMenu(bool On) { SetFlag(FLAG_ALLOW_AUTO_MENU, On); }
  int32_t GetRotation() const { return static_cast<int32_t>((m_Flags & FLAG_ROTATION_MASK) >> FLAG_ROTATION_SHIFT); }
  void SetRotation(int32_t Rotation) { SetBits(FLAG_ROTATION_MASK, FLAG_ROTATION_SHIFT, Rotation); }
  int32_t GetDefaultCursor() const {
    return static_cast<int32_t>((m_Flags & FLAG_DEFAULT_CURSOR_MASK) >> FLAG_DEFAULT_CURSOR_SHIFT);
  }
  void SetDefaultCursor(int32_t Cursor) { SetBits(FLAG_DEFAULT_CURSOR_MASK, FLAG_DEFAULT_CURSOR_SHIFT, Cursor); }
  bool GetJumpInWithoutScroll() const { return (m_Flags & FLAG_JUMP_IN_WITHOUT_SCROLL) != 0; }
  void SetJumpInWithoutScroll(bool On) { SetFlag(FLAG_JUMP_IN_WITHOUT_SCROLL, On); }
  bool GetMultiLine() const { return (m_Flags & FLAG_MULTI_LINE) != 0; }
  bool GetAllowCR() const { return (m_Flags & FLAG_ALLOW_CR) != 0; }
  void SetAllowCR(bool On) { SetFlag(FLAG_ALLOW_CR, On); }
  bool NeedToCalculateHeight() const { return (m_Flags & (FLAG_MULTI_LINE | FLAG_ALLOW_CR)) != 0; }
  bool GetUseMinHeight() const { return (m_Flags & FLAG_USE_MIN_HEIGHT) != 0; }
  void SetUseMinHeight(bool On) { SetFlag(FLAG_USE_MIN_HEIGHT, On); }
  bool GetDelayRender() const { return (m_Flags & FLAG_DELAY_RENDER) != 0; }
  void SetDelayRender(bool On) { SetFlag(FLAG_DELAY_RENDER, On); }
  bool GetAlternateLines() const { return (m_Flags & FLAG_ALTERNATE_LINES) != 0; }
  void SetAlternateLines(bool On) { SetFlag(FLAG_ALTERNATE_LINES, On); }
  bool GetMinWidthFromBitmap() const { return (m_Flags & FLAG_MIN_WIDTH_FROM_BITMAP) != 0; }
  bool GetMinHeightFromBitmap() const { return (m_Flags & FLAG_MIN_HEIGHT_FROM_BITMAP) != 0; }
  bool GetUserFlag1() const { return (m_Flags & FLAG_USER1) != 0; }
  void SetUserFlag1(bool On) { SetFlag(FLAG_USER1, On); }
  bool GetUserFlag2() const { return (m_Flags & FLAG_USER2) != 0; }
  void SetUserFlag2(bool On) { SetFlag(FLAG_USER2, On); }
  bool GetLeftPulseAllowed() const { return (m_Flags & FLAG_LEFT_PULSE_ALLOWED) != 0; }
  void SetLeftPulseAllowed(bool On) { SetFlag(FLAG_LEFT_PULSE_ALLOWED, On); }
  bool GetRightPulseAllowed() const { return (m_Flags & FLAG_RIGHT_PULSE_ALLOWED) != 0; }
  void SetRightPulseAllowed(bool On) { SetFlag(FLAG_RIGHT_PULSE_ALLOWED, On); }
  bool GetCentrePulseAllowed() const { return (m_Flags & FLAG_CENTRE_PULSE_ALLOWED) != 0; }
  void SetCentrePulseAllowed(bool On) { SetFlag(FLAG_CENTRE_PULSE_ALLOWED, On); }
  bool GetLeftPulse() const { return (m_Flags & FLAG_LEFT_PULSE) != 0; }
  void SetLeftPulse(bool On) { SetFlag(FLAG_LEFT_PULSE, On); }
  bool GetRightPulse() const { return (m_Flags & FLAG_RIGHT_PULSE) != 0; }
  void SetRightPulse(bool On) { SetFlag(FLAG_RIGHT_PULSE, On); }
  // The flag word has no bit left for the centre image's pulse (multi-line
  // and the flags above it sit where the controls read them), so it is a
  // field of its own.
  bool GetCentrePulse() const { return m_CentrePulse; }
  void SetCentrePulse(bool On) { m_CentrePulse = On; }
  // Whether an image of that position pulses in that state: both its pulse
  // flags set and the state highlighted (OVER or OVERC).
  bool GetPulsing(tGraphic Position, tMLState State) const;
  uint32_t GetFlags() const { return m_Flags; }

  // --- Single fields ---
  bool GetAcceptHighlight() const { return m_AllowHighlight; }
  void SetAcceptHighlight(bool Allow) { m_AllowHighlight = Allow; }
  uint8_t GetTransitionSpeed() const { return m_TransitionSpeed; }
  void SetTransitionSpeed(uint8_t Speed) { m_TransitionSpeed = Speed; }
  uint8_t GetHighlightAnimSpeed() const { return m_HighlightAnimSpeed; }
  void SetHighlightAnimSpeed(uint8_t Speed) { m_HighlightAnimSpeed = Speed; }
  uint8_t GetCheckedAnimSpeed() const { return m_CheckedAnimSpeed; }
  void SetCheckedAnimSpeed(uint8_t Speed) { m_CheckedAnimSpeed = Speed; }
  uint8_t GetScrollSpeed() const { return m_ScrollSpeed; }
  void SetScrollSpeed(uint8_t Speed) { m_ScrollSpeed = Speed; }
  uint8_t GetTransitionDelay() const { return m_TransitionDelay; }
  void SetTransitionDelay(uint8_t Delay) { m_TransitionDelay = Delay; }
  tMLAnim* GetHighlightAnim() const { return m_pHighlightAnim; }
  tMLAnim* GetCheckedAnim() const { return m_pCheckedAnim; }
  tMLAnim* GetAnim() const { return m_pAnim; }
  int32_t GetShortCut() const { return m_ShortCut; }
  void SetShortCut(int32_t ShortCut) { m_ShortCut = static_cast<uint8_t>(ShortCut); }
  // The shortcut of that name (any case); false, and nothing changes, for a
  // name not in the table.
  bool SetShortCut(const char* pName);
  int32_t GetShortCutAction() const { return m_ShortCutAction; }
  void SetShortCutAction(int32_t Action) { m_ShortCutAction = static_cast<uint8_t>(Action); }
  // As SetShortCut; "area" also switches quick-navigation default on.
  bool SetShortCutAction(const char* pName);
  // The corner sprite of the style's shortcut (null for none).
  tMLBitmap* GetQuickNavCornerSprite() const {
    return m_ShortCut < SHORTCUT_MAX ? m_pQuickNavCornerSprites[m_ShortCut] : nullptr;
  }
  int8_t GetShortCutDistance() const { return m_ShortCutDistance; }
  void SetShortCutDistance(int8_t Distance) { m_ShortCutDistance = Distance; }
  uint8_t GetFirstCharWidth() const { return m_FirstCharWidth; }
  void SetFirstCharWidth(uint8_t Width) { m_FirstCharWidth = Width; }
  void SetFirstGapWidth(uint8_t Width) { m_FirstGapWidth = Width; }
  uint8_t GetFirstGapWidth() const { return m_FirstGapWidth; }
  void SetShadowOffsetX(int16_t Offset) { m_ShadowXOffset = Offset; }
  void SetShadowOffsetY(int16_t Offset) { m_ShadowYOffset = Offset; }
  void SetTextBlur(int8_t Blur) { m_TextBlur = Blur; }
  void SetShadowBlur(int8_t Blur) { m_ShadowBlur = Blur; }
  void SetMaterial(tQFBitmap* pMaterial) { m_pMaterial = pMaterial; }
  tQFBitmap* GetMaterial() const { return m_pMaterial; }
  tQFBitmap* GetSpecular() const { return m_pSpecular; }
  // The animations: the style drops its reference on the old one and takes
  // one on the new one.
  void SetAnim(tMLAnim* pAnim) { SwapAnim(m_pAnim, pAnim); }
  void SetHighlightAnim(tMLAnim* pAnim) { SwapAnim(m_pHighlightAnim, pAnim); }
  void SetCheckedAnim(tMLAnim* pAnim) { SwapAnim(m_pCheckedAnim, pAnim); }
  // The transition and transition-timing functions: the function assets of
  // that path (made empty when missing, so that code may fill them later);
  // null or an empty name sets none.
  void SetTransitionFn(const char* pName);
  void SetTransitionDelayFn(const char* pName);
  tMLTransitionFunc* GetTransitionFn() const { return m_pTransitionFn; }
  tMLTransitionTimingFunc* GetTransitionDelayFn() const { return m_pTransitionDelayFn; }
  tMLBreak GetBreak() const { return m_BreakBefore; }
  int16_t GetLineHeight() const { return m_LineHeight; }
  int16_t GetInitialWidth() const { return m_InitialWidth; }
  int16_t GetInitialHeight() const { return m_InitialHeight; }
  int16_t GetMarginLeft() const { return m_MarginLeft; }
  int16_t GetMarginTop() const { return m_MarginTop; }
  int16_t GetMarginWidth() const { return m_MarginWidth; }
  int16_t GetMarginHeight() const { return m_MarginHeight; }
  int16_t GetLineSpacing() const { return m_LineSpacing; }
  int16_t GetLineSpacingP() const { return m_LineSpacingParagraph; }
  bool GetIgnoreContentsSize() const { return m_IgnoreContentsSize; }
  void SetIgnoreContentsSize(bool Ignore) { m_IgnoreContentsSize = Ignore; }
  uint32_t GetTextFormat() const { return m_TextFormat; }
  tMLJustification GetJustification() const { return m_Justification; }
  int32_t GetHorizFomattingType(int32_t Prev) const {
    return Prev > m_Justification.GetHoriz() ? Prev : m_Justification.GetHoriz();
  }
  int32_t GetVertFomattingType(int32_t Prev) const {
    return Prev > m_Justification.GetVert() ? Prev : m_Justification.GetVert();
  }
  static int32_t GetSpaceBeforeRepeat() { return 10; }
  tMLBitmap* GetImage(int32_t Index) const;
  bool GetHasLCRImage() const {
    return m_pImages[IMAGE_LEFT] != nullptr || m_pImages[IMAGE_RIGHT] != nullptr || m_pImages[IMAGE_CENTRE] != nullptr;
  }
  // Copies the name (at most 63 characters; empty = silent).
  void SetSound(tSound Sound, const char* pName);
  const char* GetSound(tSound Sound) const { return m_Sounds[Sound]; }
  // Each channel of the two colours multiplied (byte1 x byte2 / 255, truncated).
  static uint32_t Modulate(uint32_t Col1, uint32_t Col2);

  // Re-applies the values that the controls of pGroup (and its sub-groups)
  // using this style still take from it (their from-style bits).
  void UpdateControlsUsingStyle(tQFAssetGroup* pGroup);

  // --- Drawing ---
  // A control's background: the main image (or the set's override) scaled
  // into the box in the background colour; a HighTrans strictly between 0
  // and 1 cross-fades the normal and the highlight state.  RenderLCR also
  // draws the side images around the padded inner box.
  void Draw(int16_t X, int16_t Y, int16_t Width, int16_t Height, tMLState State, int32_t StateSet, float HighTrans,
            uint32_t ModulateColour, bool RenderLCR);
  // The left, right and centre images around the box, centred vertically.
  void DrawLCRImages(float X, float Y, float Width, float Height, tMLState State, int32_t StateSet,
                     uint32_t ModulateColour);
  // The background colour to draw with.
  uint32_t GetBGColour(tMLState State, int32_t StateSet, float HighTrans, uint32_t ModulateColour,
                       bool Interpolate) const;
  // The text style of a state: one shared record, valid until the next call
  // (used under the menu lock or on the main thread).
  qffontstyle* GetQFFontStyle(tMLState RenderState, int32_t StateSet, uint32_t ModulateColour) const;
  // One fade step of a control: its level moves by Step times the transition
  // speed, limited to 0-255; reaching either end tells its select function.
  void Fade(uint8_t ParentTransition, int32_t Step, tMLBaseControl* pCtrl);
  // The transition function, then the transition animation, on rTransition.
  void DoTransition(tMLBaseControl* pCtrl, tMLAnimTransition& rTransition);
  // The styles' specular sweep, once a frame (it draws nothing).
  static void PlaySpecular() {}

  // --- Sounds (only while tMLScreen::m_sSound is on) ---
  void PlayOver();
  // The press sound once per press (until a release); with Drag the drag
  // sound as a loop.
  void PlayPress(bool Drag);
  // The drop sound after a drag when set, else the release sound.
  void PlayRelease(bool DropDrag);
  static void StopDragSound();
  // The next press sound plays again.
  static void MuteReleaseSound() { m_PlayedStartClick = false; }

  // --- The font table: Sizes x Styles slots ---
  // Sizes and Styles each 0-64 (else refused with a report); slots inside
  // the new bounds keep their place, the others are released.
  static void SetNumFonts(int32_t Sizes, int32_t Styles);
  // Loads the slot's font (sharing one already loaded from the same path,
  // any case); true when the slot holds a font record.
  static bool LoadFont(int32_t Size, int32_t Style, const char* pFile, float XScale, float YScale, float Italic);
  static int32_t GetNumFontSizes() { return m_NumFontSizes; }
  static int32_t GetNumFontStyles() { return m_NumFontStyles; }
  // The slot's values (null, 1.0, 1.0 and 0.0 for an empty slot or one
  // outside the table).
  static const char* GetFontPath(int32_t Size, int32_t Style);
  static float GetFontXScale(int32_t Size, int32_t Style);
  static float GetFontYScale(int32_t Size, int32_t Style);
  static float GetFontItalic(int32_t Size, int32_t Style);
  static tFont* GetFontSlot(int32_t Size, int32_t Style);

  // The asset browser's text lines, one call of pLine each.
  void PreviewLines(tPreviewLineFn pLine, void* pUser) const;
  void Preview(float& rX, float& rY) override;

  // --- The record ---
  uint32_t m_Flags;
  int32_t m_NumStateSets;
  tSet* m_pSets;
  bool m_AllowHighlight;
  tMLBitmap* m_pImages[IMAGE_MAX];
  tQFBitmap* m_pSpecular;
  int16_t m_ImageLeftMargin[IMAGE_MAX];
  int16_t m_ImageRightMargin[IMAGE_MAX];
  int16_t m_Height;
  int16_t m_Width;
  int16_t m_InitialWidth;
  int16_t m_InitialHeight;
  int16_t m_PadLeft;
  int16_t m_PadTop;
  int16_t m_PadWidth;
  int16_t m_PadHeight;
  int16_t m_MarginLeft;
  int16_t m_MarginTop;
  int16_t m_MarginWidth;
  int16_t m_MarginHeight;
  int16_t m_TotalHorizSpace;
  int16_t m_TotalVertSpace;
  int16_t m_TotalLeft;
  int16_t m_TotalTop;
  uint8_t m_ShortCut;
  uint8_t m_ShortCutAction;
  int8_t m_ShortCutDistance;
  uint8_t m_FirstCharWidth;
  uint8_t m_FirstGapWidth;
  int8_t m_TextBlur;
  int8_t m_ShadowBlur;
  int16_t m_ShadowXOffset;
  int16_t m_ShadowYOffset;
  uint32_t m_TextFormat;
  tMLJustification m_Justification;
  tQFBitmap* m_pMaterial;
  int16_t m_LineSpacing;
  int16_t m_LineSpacingParagraph;
  int16_t m_LineHeight;
  bool m_IgnoreContentsSize;
  tMLBreak m_BreakBefore;
  char m_Sounds[SOUND_NUMTYPES][SOUND_NAME_SIZE];
  uint8_t m_TransitionDelay;
  uint8_t m_TransitionSpeed;
  uint8_t m_HighlightAnimSpeed;
  uint8_t m_CheckedAnimSpeed;
  uint8_t m_ScrollSpeed;
  tMLTransitionTimingFunc* m_pTransitionDelayFn;
  tMLTransitionFunc* m_pTransitionFn;
  tMLAnim* m_pAnim;
  tMLAnim* m_pHighlightAnim;
  tMLAnim* m_pCheckedAnim;
  bool m_CentrePulse;

  // --- Class-wide state ---
  // True until the first style is constructed.
  static bool m_Initalized;
  // The centring flags count only while this is on.
  static bool m_sEnableCentre;
  // One corner sprite per shortcut.
  static tMLBitmap* m_pQuickNavCornerSprites[SHORTCUT_MAX];
  // The drag sound playing, and whether a press sound played since the last
  // release.
  static tQFSnd_Handle* m_pDragHandle;
  static bool m_PlayedStartClick;
  // The font table.
  static tFont** s_ppFonts;
  static int32_t m_NumFontSizes;
  static int32_t m_NumFontStyles;

 private:
  void SetFlag(uint32_t Mask, bool On) { m_Flags = On ? (m_Flags | Mask) : (m_Flags & ~Mask); }
  void SetBits(uint32_t Mask, uint32_t Shift, int32_t Value) {
    m_Flags = (m_Flags & ~Mask) | ((static_cast<uint32_t>(Value) << Shift) & Mask);
  }
  // Per-state field writer shared by the per-state setters.
  template <class T>
  void SetStateValue(T tState::*pField, T Value, int32_t State, int32_t StateSet);
  static void SwapAnim(tMLAnim*& rpSlot, tMLAnim* pAnim);
  // One pass of Draw.
  void DrawPass(int16_t X, int16_t Y, int16_t Width, int16_t Height, tMLState State, int32_t StateSet,
                float HighTrans, uint32_t ModulateColour, bool Interpolate);
  // Releases one slot of the font table.
  static void ReleaseFontSlot(int32_t Index);
  // Total left, top and spaces from the margins and the padding.
  void UpdateTotals();
};
