// The text-input kit: a small on-screen QWERTY keyboard in its memo form,
// with the host's typed text as its "USB keyboard".
//
//   textinput::input::HKBManager* pHKB = textinput::input::HKBManager::GetInstance();
//   pHKB->Initialize(pWork, textinput::input::HKBManager::WORK_SIZE);
//   textinput::extend::memo::Manager* pKit = new (MEMAllocFromAllocator(&Alloc, sizeof(Manager)))
//       textinput::extend::memo::Manager(&Alloc, &Accessor, &Observer);
//   pKit->create();
//   pKit->configOnlyQwertyBigTextWithoutLineFeedAndSign();
//   pKit->limitStringLength(12);
//   pKit->changeState(1);                                  // opens (state 2)
//   every frame:  pHKB->Update(); pKit->calc();
//                 pKit->updateInput(0, x, y, Pressed, Held, Released);
//                 pKit->updateInput(pHKB);  pKit->draw();
//   OK and cancel call the observer's onOK and onCancel; the owner closes
//   the kit with changeState(1).
//
// The kit claims only through the allocator it is built with
// (MEMAllocFromAllocator, MEMFreeToAllocator).  Its layout space has (0, 0)
// at the screen's centre, x to the right within +-300 (+-550 at 16:9) and y
// up within +-228.  The remote's bits: left 0x0001, right 0x0002, down
// 0x0004, up 0x0008, A 0x0800 (presses the key under the pointer), B 0x0400
// (deletes).  Letter keys type capitals until shift is pressed; the settings
// record keeps the shift state between openings.  Text typed on the host
// (HostTextInputType, UTF-8) comes as typed: U+0008 deletes, U+000D is OK.
// A character past the length limit calls onOutOfLength and is refused;
// characters outside the basic plane (surrogates) are dropped, as the
// engine's text encoding has none.
//
// Resources (both text, optional): the archive under the root "arc" holds the
// key rows of each configuration, and the font "WiiBitmapFontType1.brfnt"
// the look; a missing or bad file leaves the built-in rows or look, with one
// report on the layer's channel.  Archive lines:
//   # comment
//   config N            N 0-11: the rows that follow belong to configuration N
//   row K1 K2 ...       at most 16 keys, each one character (UTF-8)
// at most 6 rows per configuration.  Font lines:
//   label_height N      the key labels' height in layout units (4-64)
//   key RRGGBBAA, highlight RRGGBBAA, text RRGGBBAA, field RRGGBBAA
// Anything else refuses the file.
//
// Drawing goes to the sink the owner installs (SetDrawSink): rectangles and
// UTF-16 text runs in layout space.  Main thread only.
#pragma once

#include <cstdint>

struct MEMAllocator;
namespace lyt {
class MultiArcResourceAccessor;
class TextBox;
}  // namespace lyt

namespace textinput {

// The kit's remote button bits.
enum : uint32_t {
  BUTTON_LEFT = 0x0001,
  BUTTON_RIGHT = 0x0002,
  BUTTON_DOWN = 0x0004,
  BUTTON_UP = 0x0008,
  BUTTON_PLUS = 0x0010,
  BUTTON_2 = 0x0100,
  BUTTON_1 = 0x0200,
  BUTTON_B = 0x0400,
  BUTTON_A = 0x0800,
  BUTTON_MINUS = 0x1000,
  BUTTON_HOME = 0x8000,
};

// Receives the kit's events; every operation does nothing unless overridden.
class EventObserver {
 public:
  virtual ~EventObserver() = default;
  virtual void onInput() {}
  virtual void onCommand() {}
  virtual void onEvent() {}
  virtual void onSE() {}
  virtual void onOK() {}
  virtual void onCancel() {}
  virtual void onOutOfLength() {}
};

// The keyboard's settings record (8 bytes).
struct MemoSetting {
  uint8_t uRevisionAndType;
  uint8_t uDictionary : 4;
  uint8_t uPredictOnOff : 1;
  uint8_t uSignPage : 3;
  uint8_t uKeitaiUpperCaseJP : 1;
  uint8_t uKeitaiInputMode : 3;
  uint8_t uQwertyABC : 1;  // 1: letter keys type capitals
  uint8_t uNumLockOff : 1;
  uint8_t uReserve2 : 2;
  uint8_t uABCInputMode : 4;
  uint8_t uAIUInputMode : 4;
  uint16_t uReserve3;
  uint16_t uReserve4;
};
static_assert(sizeof(MemoSetting) == 8, "the settings record is 8 bytes");

// Where the kit draws.  Coordinates are layout space (y up); colours
// 0xRRGGBBAA.
class DrawSink {
 public:
  virtual ~DrawSink() = default;
  virtual void Rect(float X0, float Y0, float X1, float Y1, uint32_t Colour) = 0;
  // A run of UTF-16 units whose left edge is X and vertical centre Y.
  virtual void Text(float X, float Y, float Height, const char16_t* pText, int32_t Units, uint32_t Colour) = 0;
  // The run's width at that height.
  virtual float Measure(const char16_t* pText, int32_t Units, float Height) = 0;
};
// Null: the kit draws nothing.
void SetDrawSink(DrawSink* pSink);
DrawSink* GetDrawSink();

// The key rows of the twelve configurations (read from the archive).
struct KeyRows {
  static constexpr int32_t CONFIG_COUNT = 12;
  static constexpr int32_t MAX_ROWS = 6;
  static constexpr int32_t MAX_KEYS = 16;
  bool m_bHas[CONFIG_COUNT];
  int32_t m_Rows[CONFIG_COUNT];
  int32_t m_Keys[CONFIG_COUNT][MAX_ROWS];
  char16_t m_Code[CONFIG_COUNT][MAX_ROWS][MAX_KEYS];
};

// The look (read from the font file).
struct Look {
  float m_LabelHeight;
  uint32_t m_Key;
  uint32_t m_Highlight;
  uint32_t m_Text;
  uint32_t m_Field;
};

namespace input {

// The host keyboard: typed text is queued by HostTextInputType and handed to
// the kit by Update and the kit's updateInput.
class HKBManager {
 public:
  static constexpr uint32_t WORK_SIZE = 0x47A0;
  static constexpr int32_t QUEUE_UNITS = 64;

  static HKBManager* GetInstance();
  // The work memory must be at least WORK_SIZE bytes; false otherwise.
  bool Initialize(void* pWork, uint32_t Size);
  // Moves what was typed since the last Update into this frame's text.
  void Update();
  void Terminate();
  bool IsInitialized() const { return m_pWork != nullptr; }

  // The host's side: one code point (dropped when not initialised or full).
  void Push(char32_t Code);
  // This frame's typed codes (the kit's updateInput takes them).
  int32_t GetFrameCount() const { return m_FrameCount; }
  char32_t GetFrameCode(int32_t Index) const;
  void ClearFrame() { m_FrameCount = 0; }

 private:
  void* m_pWork = nullptr;
  char32_t* m_pQueue = nullptr;  // in the work memory
  int32_t m_QueueCount = 0;
  char32_t* m_pFrame = nullptr;  // in the work memory
  int32_t m_FrameCount = 0;
};

}  // namespace input

namespace extend {
namespace memo {

enum Destination : int32_t { DESTINATION_US = 0, DESTINATION_EU = 1 };
enum Language : int32_t {
  LANGUAGE_JP = 0,
  LANGUAGE_USA = 1,
  LANGUAGE_UK = 2,
  LANGUAGE_DE = 3,
  LANGUAGE_FR = 4,
  LANGUAGE_SP = 5,
  LANGUAGE_IT = 6,
  LANGUAGE_NL = 7,
};

// The input form: the panes around the edited text.
class InputForm {
 public:
  // "T_title_text" (the title above the text field), or null.
  lyt::TextBox* FindTextBoxByName(const char* pName);
  lyt::TextBox* GetTitle() { return m_pTitle; }
  lyt::TextBox* m_pTitle = nullptr;
};

class Manager {
 public:
  static constexpr int32_t MAX_TEXT = 48;
  static constexpr int32_t CONFIG_COUNT = KeyRows::CONFIG_COUNT;
  // State types.
  static constexpr int32_t STATE_CLOSED = 0;
  static constexpr int32_t STATE_OPEN = 2;

  Manager(MEMAllocator* pAllocator, lyt::MultiArcResourceAccessor* pAccessor, EventObserver* pObserver);
  ~Manager();
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;

  // Claims the kit's tables and reads its resources; false when a claim
  // fails (the kit then stays closed).
  bool create();

  void setSecretInputMode(bool bSecret) { m_bSecret = bSecret; }
  void setDestination(Destination D) { m_Destination = D; }
  void setLanguage(Language L) { m_Language = L; }
  Destination getDestination() const { return m_Destination; }
  Language getLanguage() const { return m_Language; }

  void configDefault() { SetConfig(0); }
  void configNumeric() { SetConfig(1); }
  void configNormalWithoutLineFeed() { SetConfig(2); }
  void configNormalBigTextWithoutLineFeed() { SetConfig(3); }
  void configOnlyQwertyWithoutLineFeedAndSign() { SetConfig(4); }
  void configOnlyQwertyBigTextWithoutLineFeedAndSign() { SetConfig(5); }
  void configNumericWithDot() { SetConfig(6); }
  void configNumericBigTextWithDot() { SetConfig(7); }
  void configNormalBigTextWithoutLineFeedWithSign() { SetConfig(8); }
  void configNumericWithSeparator() { SetConfig(9); }
  void configNormalWithoutLineFeedWithSign() { SetConfig(10); }
  void configPredictWithoutLineFeed() { SetConfig(11); }
  int32_t getConfig() const { return m_Config; }

  // At most Units characters (0 to MAX_TEXT); longer text is cut at the
  // next reflectSaveData or input.
  void limitStringLength(int32_t Units);
  int32_t getStringLengthLimit() const { return m_Limit; }
  void limitRowNum(int32_t Rows) { m_RowLimit = Rows; }

  // Takes a settings record (applied by reflectSaveData).
  void setSaveData(const MemoSetting* pSetting);
  // Stores the kit's current settings into its record.
  void setSaveData();
  // Applies the record (shift state) and cuts the text to the limit.
  void reflectSaveData();
  const MemoSetting* getSaveData() const { return &m_Setting; }

  int32_t getState() const { return m_State; }
  // Value 1 toggles between closed and open; any other does nothing.
  void changeState(int32_t Value);

  void setWCString(const char16_t* pText);
  // The text, zero-terminated UTF-16.
  const char16_t* getWCString() const { return m_Text; }
  int32_t getCaret() const { return m_Caret; }

  void calc();
  void draw();
  // The pointer in layout space and the buttons pressed, held and released
  // this frame (a position off the layout hits nothing).
  void updateInput(int32_t Channel, float X, float Y, uint32_t Pressed, uint32_t Held, uint32_t Released);
  // This frame's typed text.
  void updateInput(input::HKBManager* pHKB);
  InputForm* getInputForm() { return &m_Form; }

  // The key nearest the pointer, as its label (0: none), for tests and the
  // draw.
  char16_t keyAt(float X, float Y) const;
  // The look read from the font file (or built in).
  float getLabelHeight() const;

  struct tKey {
    float m_X0, m_Y0, m_X1, m_Y1;
    char16_t m_Code;  // the typed character, or one of the KEY_ codes
  };
  static constexpr char16_t KEY_SHIFT = 0xE001;
  static constexpr char16_t KEY_DELETE = 0xE002;
  static constexpr char16_t KEY_OK = 0xE003;
  static constexpr char16_t KEY_CANCEL = 0xE004;
  static constexpr char16_t KEY_SPACE = 0xE005;
  // The keys of the current configuration, laid out.
  int32_t getKeyCount() const { return m_KeyCount; }
  const tKey& getKey(int32_t Index) const { return m_pKeys[Index]; }

  struct tTables;

 private:
  void SetConfig(int32_t Config);
  void LayOut();
  void PressKey(char16_t Code);
  void Insert(char32_t Code);
  void Delete();
  void CutToLimit();

  MEMAllocator* m_pAllocator;
  lyt::MultiArcResourceAccessor* m_pAccessor;
  EventObserver* m_pObserver;
  tTables* m_pTables = nullptr;  // claimed by create
  tKey* m_pKeys = nullptr;       // in the tables
  int32_t m_KeyCount = 0;
  lyt::TextBox* m_pTitle = nullptr;  // claimed by create
  InputForm m_Form;
  MemoSetting m_Setting{};
  bool m_bSecret = false;
  Destination m_Destination = DESTINATION_EU;
  Language m_Language = LANGUAGE_UK;
  int32_t m_Config = 0;
  int32_t m_Limit = MAX_TEXT;
  int32_t m_RowLimit = 1;
  int32_t m_State = STATE_CLOSED;
  char16_t m_Text[MAX_TEXT + 1] = {};
  int32_t m_Length = 0;
  int32_t m_Caret = 0;
  float m_PointerX = 0.0f;
  float m_PointerY = 0.0f;
  bool m_bPointer = false;
  bool m_bWide = false;
  uint32_t m_Frames = 0;
};

}  // namespace memo
}  // namespace extend

// The kit's archive and font parsers, exposed for the fuzz target and tests:
// false (and nothing changed) for a file they refuse.
bool ParseKeyRows(const char* pText, uint32_t Size, KeyRows* pOut);
bool ParseLook(const char* pText, uint32_t Size, Look* pOut);

// Whether a kit keyboard is open now (the input layer hands typed keys to it
// only then).
bool IsAnyKitOpen();
// Layout space is 16:9 (x within +-550) instead of 4:3.
void SetWideLayout(bool bWide);

}  // namespace textinput

// Typed text from the host (UTF-8; U+0008 deletes, U+000D is OK): queued for
// the kit's next frame.  Malformed sequences are skipped.
void HostTextInputType(const char* pUtf8);
