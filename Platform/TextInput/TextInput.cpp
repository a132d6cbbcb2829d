/*
 * Runs an on-screen keyboard: it reads key rows and colours from text resources, lays out the
 * keys, edits one line of text and draws the result through a DrawSink. Manager::create fills the
 * tables, and changeState(1) then opens or closes the kit. Input comes from pointer and buttons,
 * or as character codes that HostTextInputType queues in the single HKBManager, whose Update must
 * run before a kit can read them. Both paths meet in Insert and Delete, which keep text, length
 * and caret in step. The sink, the count of open kits and the wide flag are shared by all
 * Managers, without a lock.
 */
#include "Platform/TextInput.h"

#include <cstring>
#include <new>

#include "Platform/HostReport.h"
#include "Platform/HostText.h"
#include "Platform/Layout.h"
#include "Platform/MEM.h"

namespace textinput {

namespace {

DrawSink* s_pSink = nullptr;
// Raised and lowered by changeState, and lowered by the destructor of a kit that is still open, so
// IsAnyKitOpen does not stay true after it.
int32_t s_OpenKits = 0;
bool s_bWideLayout = false;

// Key sizes and pitches in layout units.
constexpr float KEY_SIZE = 50.0f;
// The pitch includes the gap to the next key: 56 - 50 leaves 6 units between columns, and the row
// pitch of 58 leaves 8 between rows.
constexpr float KEY_PITCH = 56.0f;
constexpr float ROW_PITCH = 58.0f;
constexpr float FIRST_ROW_Y = 100.0f;
constexpr float FIELD_Y0 = 150.0f;
constexpr float FIELD_Y1 = 200.0f;
constexpr float FIELD_HALF_WIDTH = 260.0f;

// The data found under these two names is parsed as plain text: the archive gives the key rows,
// the font gives the look.
const char* const ARCHIVE_ROOT = "arc";
const char* const FONT_NAME = "WiiBitmapFontType1.brfnt";

// Decides both the built-in rows and the command row in LayOut, so a numeric configuration has no
// shift or space key even when its rows come from a file.
bool IsNumericConfig(int32_t Config) { return Config == 1 || Config == 6 || Config == 7 || Config == 9; }

// Keys beyond MAX_KEYS are cut off. The stored count marks the end of the row, as no terminator is
// written.
void SetRow(KeyRows& rRows, int32_t Config, int32_t Row, const char* pKeys) {
  int32_t Count = 0;
  for (; pKeys[Count] && Count < KeyRows::MAX_KEYS; ++Count)
    rRows.m_Code[Config][Row][Count] = static_cast<unsigned char>(pKeys[Count]);
  rRows.m_Keys[Config][Row] = Count;
}

void BuiltInRows(KeyRows& rRows) {
  std::memset(&rRows, 0, sizeof(rRows));
  for (int32_t Config = 0; Config < KeyRows::CONFIG_COUNT; ++Config) {
    if (IsNumericConfig(Config)) {
      SetRow(rRows, Config, 0, "123");
      SetRow(rRows, Config, 1, "456");
      SetRow(rRows, Config, 2, "789");
      SetRow(rRows, Config, 3, Config == 6 || Config == 7 ? "0." : Config == 9 ? "0," : "0");
    } else {
      SetRow(rRows, Config, 0, "1234567890");
      SetRow(rRows, Config, 1, "QWERTYUIOP");
      SetRow(rRows, Config, 2, "ASDFGHJKL");
      SetRow(rRows, Config, 3, "ZXCVBNM");
    }
    rRows.m_Rows[Config] = 4;
  }
}

void BuiltInLook(Look& rLook) {
  rLook.m_LabelHeight = 28.0f;
  rLook.m_Key = 0x30406AE0u;
  rLook.m_Highlight = 0xF0B020F0u;
  rLook.m_Text = 0xFFFFFFFFu;
  rLook.m_Field = 0x101830E0u;
}

// One line of a resource file, split into at most MAX_TOKENS blank-separated
// tokens; each token points into the file and has a length.
struct tLine {
  static constexpr int32_t MAX_TOKENS = 20;
  const char* m_pToken[MAX_TOKENS];
  int32_t m_Length[MAX_TOKENS];
  int32_t m_Count;
  bool m_bTooMany;
};

// Reads the line starting at Pos (never past Size); returns the start of the
// next line, or -1 for a byte no text file holds (a zero).
int64_t ReadLine(const char* pText, uint32_t Size, uint32_t Pos, tLine& rLine) {
  rLine.m_Count = 0;
  rLine.m_bTooMany = false;
  uint32_t i = Pos;
  while (i < Size && pText[i] != '\n') {
    const char c = pText[i];
    if (c == '\0') return -1;
    // A carriage return counts as a blank, so files with CR LF line ends parse the same.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    const uint32_t Start = i;
    while (i < Size && pText[i] != '\n' && pText[i] != ' ' && pText[i] != '\t' && pText[i] != '\r') {
      if (pText[i] == '\0') return -1;
      ++i;
    }
    // Surplus tokens are still scanned so that the line's end is found; the flag lets the caller
    // refuse the line.
    if (rLine.m_Count == tLine::MAX_TOKENS) {
      rLine.m_bTooMany = true;
      continue;
    }
    rLine.m_pToken[rLine.m_Count] = pText + Start;
    rLine.m_Length[rLine.m_Count] = static_cast<int32_t>(i - Start);
    ++rLine.m_Count;
  }
  // Steps over the newline. A last line without one gives Size + 1, which callers cut back to
  // Size; 64 bits keep the sum from wrapping.
  return static_cast<int64_t>(i) + 1;
}

// Does not compare Index with m_Count, so the caller must know that the token exists. Comparing
// lengths first keeps "key" from matching "keys".
bool TokenIs(const tLine& rLine, int32_t Index, const char* pWord) {
  const size_t Length = std::strlen(pWord);
  return static_cast<size_t>(rLine.m_Length[Index]) == Length &&
         std::memcmp(rLine.m_pToken[Index], pWord, Length) == 0;
}

// A decimal of at most four digits.
bool ReadSmallNumber(const char* p, int32_t Length, int32_t& rValue) {
  if (Length < 1 || Length > 4) return false;
  int32_t Value = 0;
  for (int32_t i = 0; i < Length; ++i) {
    if (p[i] < '0' || p[i] > '9') return false;
    Value = Value * 10 + (p[i] - '0');
  }
  rValue = Value;
  return true;
}

// Exactly eight hexadecimal digits.
bool ReadColour(const char* p, int32_t Length, uint32_t& rValue) { return HostReadHexColour(p, Length, rValue); }

// One UTF-8 character of at most four bytes within Length; its code, or -1
// for a malformed sequence.  rUsed receives its bytes.
int32_t DecodeUtf8(const unsigned char* p, int32_t Length, int32_t& rUsed) {
  // Stays 1 on every failure, so a caller can skip one byte and try again from the next.
  rUsed = 1;
  if (Length < 1) return -1;
  const unsigned char c = p[0];
  if (c < 0x80) return c;
  int32_t Extra;
  int32_t Code;
  if ((c & 0xE0) == 0xC0) {
    Extra = 1;
    Code = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    Extra = 2;
    Code = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    Extra = 3;
    Code = c & 0x07;
  } else {
    return -1;
  }
  if (Length < 1 + Extra) return -1;
  for (int32_t i = 1; i <= Extra; ++i) {
    if ((p[i] & 0xC0) != 0x80) return -1;
    // Each following byte adds six bits: C3 A9 starts with 3 and gives 3 * 64 + 0x29 = 0xE9.
    Code = (Code << 6) | (p[i] & 0x3F);
  }
  rUsed = 1 + Extra;
  // Overlong forms and values past the last code point are malformed.
  static const int32_t s_Least[4] = {0, 0x80, 0x800, 0x10000};
  if (Code < s_Least[Extra] || Code > 0x10FFFF || (Code >= 0xD800 && Code < 0xE000)) return -1;
  return Code;
}

// A key's character: one printable character of the basic plane.
bool ReadKey(const char* p, int32_t Length, char16_t& rCode) {
  int32_t Used = 0;
  const int32_t Code = DecodeUtf8(reinterpret_cast<const unsigned char*>(p), Length, Used);
  // The lower bound also catches the -1 of a malformed sequence. Used must equal Length, or a
  // token of two characters such as "AB" would pass as its first. The range 0xE000..0xF8FF is
  // private use and is refused.
  if (Code < 0x21 || Code > 0xFFFF || Used != Length || (Code >= 0xE000 && Code < 0xF900)) return false;
  rCode = static_cast<char16_t>(Code);
  return true;
}

}  // namespace

// Reads "config N" lines, each followed by "row" lines with one token per key. Everything goes
// into a local copy, so pOut is untouched when any line is bad.
bool ParseKeyRows(const char* pText, uint32_t Size, KeyRows* pOut) {
  if (!pText || !pOut) return false;
  KeyRows Rows;
  std::memset(&Rows, 0, sizeof(Rows));
  int32_t Config = -1;
  bool bAny = false;
  tLine Line;
  for (uint32_t Pos = 0; Pos < Size;) {
    const int64_t Next = ReadLine(pText, Size, Pos, Line);
    if (Next < 0 || Line.m_bTooMany) return false;
    Pos = static_cast<uint32_t>(Next > static_cast<int64_t>(Size) ? Size : Next);
    // Only a first token that starts with # makes a comment, so # can still be a key in a row. The
    // token limit has already been applied, to comment lines as well.
    if (Line.m_Count == 0 || Line.m_pToken[0][0] == '#') continue;
    if (TokenIs(Line, 0, "config")) {
      int32_t Value = 0;
      // A configuration may appear only once; a second "config 3" fails the file instead of adding
      // to the first.
      if (Line.m_Count != 2 || !ReadSmallNumber(Line.m_pToken[1], Line.m_Length[1], Value) ||
          Value >= KeyRows::CONFIG_COUNT || Rows.m_bHas[Value])
        return false;
      Config = Value;
      Rows.m_bHas[Config] = true;
      bAny = true;
    } else if (TokenIs(Line, 0, "row")) {
      // A row belongs to the latest config line, so one that comes before any config is refused.
      if (Config < 0 || Rows.m_Rows[Config] >= KeyRows::MAX_ROWS) return false;
      const int32_t Keys = Line.m_Count - 1;
      if (Keys < 1 || Keys > KeyRows::MAX_KEYS) return false;
      const int32_t Row = Rows.m_Rows[Config]++;
      for (int32_t k = 0; k < Keys; ++k)
        if (!ReadKey(Line.m_pToken[k + 1], Line.m_Length[k + 1], Rows.m_Code[Config][Row][k])) return false;
      Rows.m_Keys[Config][Row] = Keys;
    } else {
      return false;
    }
  }
  // A configuration without rows is no configuration.
  for (int32_t c = 0; c < KeyRows::CONFIG_COUNT; ++c)
    if (Rows.m_bHas[c] && Rows.m_Rows[c] == 0) return false;
  // A file with nothing but blanks and comments counts as bad, so create reports it and keeps the
  // built-in rows.
  if (!bAny) return false;
  *pOut = Rows;
  return true;
}

// Starts from the built-in look, so a file need name only what it changes, and an empty one is
// accepted. Where a word is repeated, the last value wins. On failure pOut keeps its contents.
bool ParseLook(const char* pText, uint32_t Size, Look* pOut) {
  if (!pText || !pOut) return false;
  Look Result;
  BuiltInLook(Result);
  tLine Line;
  for (uint32_t Pos = 0; Pos < Size;) {
    const int64_t Next = ReadLine(pText, Size, Pos, Line);
    if (Next < 0 || Line.m_bTooMany) return false;
    Pos = static_cast<uint32_t>(Next > static_cast<int64_t>(Size) ? Size : Next);
    if (Line.m_Count == 0 || Line.m_pToken[0][0] == '#') continue;
    if (Line.m_Count != 2) return false;
    if (TokenIs(Line, 0, "label_height")) {
      int32_t Value = 0;
      if (!ReadSmallNumber(Line.m_pToken[1], Line.m_Length[1], Value) || Value < 4 || Value > 64) return false;
      Result.m_LabelHeight = static_cast<float>(Value);
      continue;
    }
    uint32_t* pColour = TokenIs(Line, 0, "key")         ? &Result.m_Key
                        : TokenIs(Line, 0, "highlight") ? &Result.m_Highlight
                        : TokenIs(Line, 0, "text")      ? &Result.m_Text
                        : TokenIs(Line, 0, "field")     ? &Result.m_Field
                                                        : nullptr;
    if (!pColour || !ReadColour(Line.m_pToken[1], Line.m_Length[1], *pColour)) return false;
  }
  *pOut = Result;
  return true;
}

void SetDrawSink(DrawSink* pSink) { s_pSink = pSink; }
DrawSink* GetDrawSink() { return s_pSink; }
bool IsAnyKitOpen() { return s_OpenKits > 0; }
void SetWideLayout(bool bWide) { s_bWideLayout = bWide; }

// ---------------------------------------------------------------------------
// The host keyboard
// ---------------------------------------------------------------------------
namespace input {

HKBManager* HKBManager::GetInstance() {
  static HKBManager s_Manager;
  return &s_Manager;
}

// Splits the caller's memory into two halves of QUEUE_UNITS codes: the first collects what Push
// receives, the second holds what kits read. The memory must be aligned for char32_t and remain
// valid until Terminate, which does not free it.
bool HKBManager::Initialize(void* pWork, uint32_t Size) {
  static_assert(2 * QUEUE_UNITS * sizeof(char32_t) <= WORK_SIZE, "the queues fit the work memory");
  if (!pWork || Size < WORK_SIZE) return false;
  m_pWork = pWork;
  m_pQueue = static_cast<char32_t*>(pWork);
  m_pFrame = m_pQueue + QUEUE_UNITS;
  m_QueueCount = 0;
  m_FrameCount = 0;
  return true;
}

// Moves the queued codes into the frame and empties the queue. The old frame is replaced, so codes
// no kit has read by then are lost.
void HKBManager::Update() {
  if (!m_pWork) return;
  std::memcpy(m_pFrame, m_pQueue, static_cast<size_t>(m_QueueCount) * sizeof(char32_t));
  m_FrameCount = m_QueueCount;
  m_QueueCount = 0;
}

void HKBManager::Terminate() {
  m_pWork = nullptr;
  m_pQueue = nullptr;
  m_pFrame = nullptr;
  m_QueueCount = 0;
  m_FrameCount = 0;
}

void HKBManager::Push(char32_t Code) {
  // Codes pushed before Initialize or into a full queue are dropped without notice.
  if (!m_pWork || m_QueueCount >= QUEUE_UNITS) return;
  m_pQueue[m_QueueCount++] = Code;
}

char32_t HKBManager::GetFrameCode(int32_t Index) const {
  return m_pFrame && Index >= 0 && Index < m_FrameCount ? m_pFrame[Index] : 0;
}

}  // namespace input

// ---------------------------------------------------------------------------
// The memo keyboard
// ---------------------------------------------------------------------------
namespace extend {
namespace memo {

struct Manager::tTables {
  KeyRows m_Rows;
  Look m_Look;
  // The five extra places are for the command row, which LayOut adds after the rows of characters.
  // Adding a command key means raising this number.
  tKey m_Keys[KeyRows::MAX_ROWS * KeyRows::MAX_KEYS + 5];
  lyt::TextBox m_Title;
};

lyt::TextBox* InputForm::FindTextBoxByName(const char* pName) {
  return m_pTitle && pName && std::strcmp(pName, m_pTitle->GetName()) == 0 ? m_pTitle : nullptr;
}

Manager::Manager(MEMAllocator* pAllocator, lyt::MultiArcResourceAccessor* pAccessor, EventObserver* pObserver)
    : m_pAllocator(pAllocator), m_pAccessor(pAccessor), m_pObserver(pObserver) {}

// The tables were built with placement new in allocator memory, so the destructor is called by
// hand before the block goes back to the same allocator.
Manager::~Manager() {
  if (m_State == STATE_OPEN) --s_OpenKits;
  if (m_pTables) {
    m_pTables->~tTables();
    MEMFreeToAllocator(m_pAllocator, m_pTables);
  }
}

// Builds the tables once; later calls return true without reading the resources again. Missing or
// bad resources are reported but do not fail it, only a failed allocation does.
bool Manager::create() {
  if (m_pTables) return true;
  void* pBlock = MEMAllocFromAllocator(m_pAllocator, sizeof(tTables));
  if (!pBlock) return false;
  m_pTables = new (pBlock) tTables();
  BuiltInRows(m_pTables->m_Rows);
  BuiltInLook(m_pTables->m_Look);
  m_pTables->m_Title.SetName("T_title_text");
  m_pTitle = &m_pTables->m_Title;
  m_Form.m_pTitle = m_pTitle;
  m_pKeys = m_pTables->m_Keys;

  const lyt::ArcResourceLink* pArc = m_pAccessor ? m_pAccessor->FindArchive(ARCHIVE_ROOT) : nullptr;
  KeyRows FileRows;
  if (!pArc || !ParseKeyRows(static_cast<const char*>(pArc->GetData()), pArc->GetSize(), &FileRows)) {
    HostReport("textinput: %s key rows, the built-in rows are used", pArc ? "bad" : "no");
  } else {
    for (int32_t c = 0; c < KeyRows::CONFIG_COUNT; ++c) {
      // File rows replace whole configurations. One the file does not name keeps its built-in
      // rows.
      if (!FileRows.m_bHas[c]) continue;
      m_pTables->m_Rows.m_Rows[c] = FileRows.m_Rows[c];
      std::memcpy(m_pTables->m_Rows.m_Keys[c], FileRows.m_Keys[c], sizeof(FileRows.m_Keys[c]));
      std::memcpy(m_pTables->m_Rows.m_Code[c], FileRows.m_Code[c], sizeof(FileRows.m_Code[c]));
    }
  }
  const lyt::ResFont* pFont = m_pAccessor ? m_pAccessor->FindFont(FONT_NAME) : nullptr;
  // A failed ParseLook leaves m_Look alone, so the built-in values set above remain.
  if (!pFont || !ParseLook(static_cast<const char*>(pFont->GetData()), pFont->GetSize(), &m_pTables->m_Look))
    HostReport("textinput: %s look, the built-in look is used", pFont ? "bad" : "no");
  LayOut();
  return true;
}

void Manager::SetConfig(int32_t Config) {
  m_Config = Config >= 0 && Config < CONFIG_COUNT ? Config : 0;
  LayOut();
}

void Manager::LayOut() {
  if (!m_pTables) return;
  // The wide flag is taken over only here, so a change through SetWideLayout reaches a kit when it
  // is next opened or configured. It affects the pointer's range, not the key positions.
  m_bWide = s_bWideLayout;
  const KeyRows& rRows = m_pTables->m_Rows;
  int32_t Count = 0;
  float Y = FIRST_ROW_Y;
  for (int32_t Row = 0; Row < rRows.m_Rows[m_Config]; ++Row, Y -= ROW_PITCH) {
    const int32_t Keys = rRows.m_Keys[m_Config][Row];
    // Centres the row on 0, leaving out the gap after the last key. Ten keys span 10 * 56 - 6 =
    // 554 units, so the first starts at -277 and the last ends at 277.
    const float X0 = -(Keys * KEY_PITCH - (KEY_PITCH - KEY_SIZE)) * 0.5f;
    for (int32_t k = 0; k < Keys; ++k) {
      tKey& rKey = m_pKeys[Count++];
      rKey.m_X0 = X0 + k * KEY_PITCH;
      rKey.m_X1 = rKey.m_X0 + KEY_SIZE;
      rKey.m_Y1 = Y;
      rKey.m_Y0 = Y - KEY_SIZE;
      rKey.m_Code = rRows.m_Code[m_Config][Row][k];
    }
  }
  // The command row: shift and space only where letters are typed.
  struct tCommand {
    char16_t m_Code;
    float m_Width;
  };
  static const tCommand s_Letters[] = {
      {KEY_SHIFT, 90.0f}, {KEY_SPACE, 180.0f}, {KEY_DELETE, 90.0f}, {KEY_CANCEL, 100.0f}, {KEY_OK, 80.0f}};
  static const tCommand s_Numbers[] = {{KEY_DELETE, 90.0f}, {KEY_CANCEL, 100.0f}, {KEY_OK, 80.0f}};
  const bool bNumeric = IsNumericConfig(m_Config);
  const tCommand* pCommands = bNumeric ? s_Numbers : s_Letters;
  const int32_t Commands = bNumeric ? 3 : 5;
  // The gaps come first, then the key widths: the five letter commands take 4 * 6 + 540 = 564
  // units and start at -282. Y already stands one pitch below the last row, at -132 after four
  // rows.
  float Width = (Commands - 1) * (KEY_PITCH - KEY_SIZE);
  for (int32_t i = 0; i < Commands; ++i) Width += pCommands[i].m_Width;
  float X = -Width * 0.5f;
  for (int32_t i = 0; i < Commands; ++i) {
    tKey& rKey = m_pKeys[Count++];
    rKey.m_X0 = X;
    rKey.m_X1 = X + pCommands[i].m_Width;
    rKey.m_Y1 = Y;
    rKey.m_Y0 = Y - KEY_SIZE;
    rKey.m_Code = pCommands[i].m_Code;
    X = rKey.m_X1 + (KEY_PITCH - KEY_SIZE);
  }
  m_KeyCount = Count;
}

// Only sets the limit. Text that is already longer stays until reflectSaveData cuts it, and Insert
// refuses more in the meantime.
void Manager::limitStringLength(int32_t Units) { m_Limit = Units < 0 ? 0 : Units > MAX_TEXT ? MAX_TEXT : Units; }

void Manager::setSaveData(const MemoSetting* pSetting) {
  if (pSetting) m_Setting = *pSetting;
}

void Manager::setSaveData() {
  // The record already holds the live shift state; nothing else changes.
}

void Manager::reflectSaveData() { CutToLimit(); }

void Manager::CutToLimit() {
  if (m_Length > m_Limit) {
    m_Length = m_Limit;
    m_Text[m_Length] = 0;
  }
  if (m_Caret > m_Length) m_Caret = m_Length;
}

// The value 1 is a toggle: it opens a closed kit and closes an open one. Other values, and calls
// before create has succeeded, are ignored. Closing keeps the text; opening puts the caret at its
// end.
void Manager::changeState(int32_t Value) {
  if (Value != 1 || !m_pTables) return;
  if (m_State == STATE_CLOSED) {
    m_State = STATE_OPEN;
    ++s_OpenKits;
    m_Caret = m_Length;
    LayOut();
  } else {
    m_State = STATE_CLOSED;
    --s_OpenKits;
  }
}

// Replaces the text, up to MAX_TEXT and regardless of m_Limit; reflectSaveData applies the limit
// afterwards. Each half of a surrogate pair is skipped, so the pair leaves nothing behind.
void Manager::setWCString(const char16_t* pText) {
  m_Length = 0;
  m_Caret = 0;
  m_Text[0] = 0;
  if (!pText) return;
  for (int32_t i = 0; pText[i] && m_Length < MAX_TEXT; ++i) {
    // Surrogates have no place in the engine's text.
    if (pText[i] >= 0xD800 && pText[i] < 0xE000) continue;
    m_Text[m_Length++] = pText[i];
  }
  m_Text[m_Length] = 0;
  m_Caret = m_Length;
}

void Manager::calc() { ++m_Frames; }

// Left and lower edges belong to a key, right and upper edges do not. A point in a gap returns 0,
// which the caller takes as no key.
char16_t Manager::keyAt(float X, float Y) const {
  for (int32_t i = 0; i < m_KeyCount; ++i) {
    const tKey& rKey = m_pKeys[i];
    if (X >= rKey.m_X0 && X < rKey.m_X1 && Y >= rKey.m_Y0 && Y < rKey.m_Y1) return rKey.m_Code;
  }
  return 0;
}

float Manager::getLabelHeight() const { return m_pTables ? m_pTables->m_Look.m_LabelHeight : 0.0f; }

void Manager::updateInput(int32_t, float X, float Y, uint32_t Pressed, uint32_t, uint32_t) {
  if (m_State != STATE_OPEN) return;
  const float HalfWidth = m_bWide ? 550.0f : 300.0f;
  // The largest floats (no pointer) and positions off the layout hit nothing.
  m_bPointer = X >= -HalfWidth && X <= HalfWidth && Y >= -228.0f && Y <= 228.0f;
  m_PointerX = X;
  m_PointerY = Y;
  // At most one action is taken per call. A on the layout comes first, even when it lands in a
  // gap; with the pointer off the layout, A is ignored and the other buttons are tried.
  if ((Pressed & BUTTON_A) && m_bPointer) {
    if (const char16_t Code = keyAt(X, Y)) PressKey(Code);
  } else if (Pressed & BUTTON_B) {
    Delete();
  } else if ((Pressed & BUTTON_LEFT) && m_Caret > 0) {
    --m_Caret;
  } else if ((Pressed & BUTTON_RIGHT) && m_Caret < m_Length) {
    ++m_Caret;
  }
}

void Manager::updateInput(input::HKBManager* pHKB) {
  if (!pHKB) return;
  if (m_State == STATE_OPEN) {
    // The state is tested again for each code because onOK may close the kit, and what follows the
    // Enter key must then not be typed.
    for (int32_t i = 0; i < pHKB->GetFrameCount() && m_State == STATE_OPEN; ++i) {
      const char32_t Code = pHKB->GetFrameCode(i);
      if (Code == 0x08)
        Delete();
      else if (Code == 0x0D)
        PressKey(KEY_OK);
      else
        Insert(Code);
    }
  }
  pHKB->ClearFrame();
}

void Manager::PressKey(char16_t Code) {
  switch (Code) {
    case KEY_SHIFT:
      // Shift is a lock, not a one-time key, and lives in the setting record, so setSaveData can
      // replace it.
      m_Setting.uQwertyABC = m_Setting.uQwertyABC ? 0 : 1;
      return;
    case KEY_DELETE:
      Delete();
      return;
    case KEY_OK:
      if (m_pObserver) m_pObserver->onOK();
      return;
    case KEY_CANCEL:
      if (m_pObserver) m_pObserver->onCancel();
      return;
    case KEY_SPACE:
      Insert(U' ');
      return;
    default:
      break;
  }
  // Letter keys hold capitals; without shift's capitals they type small.
  if (Code >= u'A' && Code <= u'Z' && !m_Setting.uQwertyABC) Code = static_cast<char16_t>(Code + (u'a' - u'A'));
  Insert(Code);
}

void Manager::Insert(char32_t Code) {
  // Control characters and what the engine's encoding lacks are dropped.
  if (Code < 0x20 || Code == 0x7F || Code > 0xFFFF || (Code >= 0xD800 && Code < 0xE000)) return;
  if (m_Length >= m_Limit) {
    if (m_pObserver) m_pObserver->onOutOfLength();
    return;
  }
  // Opens a gap at the caret. For "abd" with the caret at 2, "d" moves to index 3, "c" goes to
  // index 2, and the terminator is written anew at 4. The ranges overlap, hence memmove.
  std::memmove(&m_Text[m_Caret + 1], &m_Text[m_Caret], static_cast<size_t>(m_Length - m_Caret) * sizeof(char16_t));
  m_Text[m_Caret++] = static_cast<char16_t>(Code);
  m_Text[++m_Length] = 0;
}

// Removes the character before the caret. For "abcd" with the caret at 2, "cd" moves down over
// "b", leaving "acd" with the caret at 1.
void Manager::Delete() {
  if (m_Caret == 0) return;
  std::memmove(&m_Text[m_Caret - 1], &m_Text[m_Caret], static_cast<size_t>(m_Length - m_Caret) * sizeof(char16_t));
  --m_Caret;
  m_Text[--m_Length] = 0;
}

void Manager::draw() {
  if (m_State != STATE_OPEN || !s_pSink || !m_pTables) return;
  const Look& rLook = m_pTables->m_Look;
  const float Height = rLook.m_LabelHeight;
  s_pSink->Rect(-FIELD_HALF_WIDTH, FIELD_Y0, FIELD_HALF_WIDTH, FIELD_Y1, rLook.m_Field);
  if (m_pTitle && m_pTitle->GetString()[0]) {
    const char16_t* pTitle = m_pTitle->GetString();
    int32_t Units = 0;
    while (pTitle[Units]) ++Units;
    s_pSink->Text(-FIELD_HALF_WIDTH, FIELD_Y1 + Height, Height, pTitle, Units, rLook.m_Text);
  }
  char16_t Shown[MAX_TEXT + 1];
  // Secret text is masked one star per character, and the caret is measured on this masked copy,
  // so it lines up with what is drawn.
  for (int32_t i = 0; i < m_Length; ++i) Shown[i] = m_bSecret ? u'*' : m_Text[i];
  Shown[m_Length] = 0;
  const float TextX = -FIELD_HALF_WIDTH + 10.0f;
  const float TextY = (FIELD_Y0 + FIELD_Y1) * 0.5f;
  if (m_Length) s_pSink->Text(TextX, TextY, Height, Shown, m_Length, rLook.m_Text);
  // The caret blinks every half second.
  if ((m_Frames / 30) % 2 == 0) {
    const float CaretX = TextX + (m_Caret ? s_pSink->Measure(Shown, m_Caret, Height) : 0.0f);
    s_pSink->Rect(CaretX, TextY - Height * 0.5f, CaretX + 3.0f, TextY + Height * 0.5f, rLook.m_Text);
  }
  for (int32_t i = 0; i < m_KeyCount; ++i) {
    const tKey& rKey = m_pKeys[i];
    // Uses the same edges as keyAt, so the highlighted key is the one that A would press.
    const bool bOver = m_bPointer && m_PointerX >= rKey.m_X0 && m_PointerX < rKey.m_X1 && m_PointerY >= rKey.m_Y0 &&
                       m_PointerY < rKey.m_Y1;
    s_pSink->Rect(rKey.m_X0, rKey.m_Y0, rKey.m_X1, rKey.m_Y1, bOver ? rLook.m_Highlight : rLook.m_Key);
    // Holds the longest word, SPACE, with room to spare. It gets no terminator; Units carries the
    // length.
    char16_t Label[8];
    int32_t Units = 0;
    const char* pWord = rKey.m_Code == KEY_SHIFT    ? (m_Setting.uQwertyABC ? "ABC" : "abc")
                        : rKey.m_Code == KEY_DELETE ? "DEL"
                        : rKey.m_Code == KEY_OK     ? "OK"
                        : rKey.m_Code == KEY_CANCEL ? "BACK"
                        : rKey.m_Code == KEY_SPACE  ? "SPACE"
                                                    : nullptr;
    if (pWord) {
      for (; pWord[Units]; ++Units) Label[Units] = static_cast<char16_t>(pWord[Units]);
    } else {
      // Follows the same rule as PressKey, so a label shows the letter the key will type. A change
      // to one needs the same change in the other.
      Label[0] = rKey.m_Code >= u'A' && rKey.m_Code <= u'Z' && !m_Setting.uQwertyABC
                     ? static_cast<char16_t>(rKey.m_Code + (u'a' - u'A'))
                     : rKey.m_Code;
      Units = 1;
    }
    const float LabelWidth = s_pSink->Measure(Label, Units, Height);
    s_pSink->Text((rKey.m_X0 + rKey.m_X1 - LabelWidth) * 0.5f, (rKey.m_Y0 + rKey.m_Y1) * 0.5f, Height, Label, Units,
                  rLook.m_Text);
  }
}

}  // namespace memo
}  // namespace extend

namespace {

// Decodes and queues one character at a time. A malformed byte is skipped alone, so the valid text
// after it still arrives. The codes wait in the queue until HKBManager::Update.
void TypeText(const char* pUtf8) {
  input::HKBManager* pHKB = input::HKBManager::GetInstance();
  const unsigned char* p = reinterpret_cast<const unsigned char*>(pUtf8);
  int32_t Left = static_cast<int32_t>(std::strlen(pUtf8));
  while (Left > 0) {
    int32_t Used = 1;
    const int32_t Code = DecodeUtf8(p, Left, Used);
    if (Code >= 0) pHKB->Push(static_cast<char32_t>(Code));
    p += Used;
    Left -= Used;
  }
}

}  // namespace

}  // namespace textinput

void HostTextInputType(const char* pUtf8) {
  if (pUtf8) textinput::TypeText(pUtf8);
}

