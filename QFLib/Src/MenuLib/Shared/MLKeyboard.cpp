// The on-screen keyboard: opening over an editable text, the caret and the
// keys' codes.
#include "MenuLib/MLKeyboard.h"

#include <cstring>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFont.h"
#include "QFFont/QFFontEncoding.h"
#include "QFInput/QFInput.h"

namespace {

// Edits a control's text in place by keeping a caret text inside the control's own buffer. Open
// appends the caret and starts editing, Key and the per-read callback feed codes to Unicode, and
// the callback also blinks the caret. The static m_pEditing, m_pCursor and m_CaretName must agree
// with the buffer's contents, which EditedText checks before an edit. Initialise has to run before
// Open, since it fills the caret texts and creates the callback. This list holds the characters
// accepted by default, ended by 0.
constexpr uint16_t s_pDefaultValidateArray[tMLKeyboard::NUM_VALIDATE_CODES + 1] = {
    '\'', '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', 'q', 'w', 'e', 'r', 't', 'y', 'u', 'i', 'o',
    'p',  'a', 's', 'd', 'f', 'g', 'h', 'j', 'k', 'l', 'z', 'x', 'c', 'v', 'b', 'n', 'm', '_', ' ', '.', 'Q',
    'W',  'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', 'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', 'Z', 'X', 'C',
    'V',  'B', 'N', 'M', 199, 252, 233, 226, 228, 224, 229, 231, 234, 235, 232, 239, 238, 236, 196, 197, 201,
    230,  198, 244, 246, 242, 251, 249, 214, 220, 225, 237, 143, 250, 241, 209, 216, 223, 248, 222, 254, 243,
    0};

// Stops at the first 0, so a list with too few characters, whose remaining elements are zero,
// counts short and fails the assertion below.
constexpr int32_t CountCodes(const uint16_t* pList) {
  int32_t Count = 0;
  while (pList[Count]) ++Count;
  return Count;
}
static_assert(CountCodes(s_pDefaultValidateArray) == tMLKeyboard::NUM_VALIDATE_CODES,
              "the default list holds 105 characters before its 0");

const char* const KEYBOARD_NAME = "//Screens/main/ckeyboard";
const char* const CARET_ON = "{//Screens/cursor_on}";
const char* const CARET_OFF = "{//Screens/cursor_off}";
// The longer caret text's length.
constexpr int32_t CARET_ROOM = 22;
static_assert(CARET_ROOM == sizeof("{//Screens/cursor_off}") - 1, "the longer caret");
// A pixel limit of 0 stands for no limit.
constexpr float NO_PIXEL_LIMIT = 1000000.0f;
// Encoded characters are at most this long.
constexpr int32_t MAX_ENCODED = 8;

tMLGlobalDS* Global() { return tMenuLib::GetGlobalDS(); }

// Measured afresh because the length changes with the blink: 21 characters for the on text, 22 for
// the off text.
int32_t CaretLength() { return static_cast<int32_t>(std::strlen(tMLKeyboard::m_CaretName)); }

// The edited text, when a control is being edited and the caret lies at
// m_pCursor inside that control's current text area with room for it.
char* EditedText() {
  tMLBaseControl* pCtrl = tMLKeyboard::m_pEditing;
  if (!pCtrl || !pCtrl->GetEditing()) return nullptr;
  char* pText = pCtrl->GetText();
  const int32_t Size = pCtrl->GetTextBufferSize();
  if (!pText || Size <= 0 || !tMLKeyboard::m_pCursor) return nullptr;
  char* pCursor = tMLKeyboard::m_pCursor;
  const int32_t Caret = CaretLength();
  // The caret must end before the buffer's last byte, leaving room for a terminator. This bound
  // also has to hold before the comparison below reads at the cursor.
  if (pCursor < pText || pCursor + Caret >= pText + Size) return nullptr;
  // Later steps use strlen on the text, so a terminator must lie within the buffer.
  if (std::memchr(pText, 0, static_cast<size_t>(Size)) == nullptr) return nullptr;
  // If other code has replaced the text, the caret is no longer at the cursor and editing stops
  // here.
  if (std::strncmp(pCursor, tMLKeyboard::m_CaretName, static_cast<size_t>(Caret)) != 0) return nullptr;
  return pText;
}

bool IsValid(int32_t Code) {
  // The list ends at 0, and a null list accepts no character.
  for (const uint16_t* p = tMLKeyboard::m_pValidateList; p && *p; ++p)
    if (*p == Code) return true;
  return false;
}

// Moves the caret (at m_pCursor) to pTo, a character boundary of the text
// without it (pTo counted in the text with the caret removed).
void MoveCaretTo(char* pText, int32_t Offset) {
  const int32_t Caret = CaretLength();
  char* pCursor = tMLKeyboard::m_pCursor;
  // Closing the gap first makes Offset count in the plain text. With "ab", caret, "cd" and Offset
  // 1, the text becomes "abcd" and then "a", caret, "bcd". The total length is unchanged, so the
  // buffer cannot overflow; the + 1 carries the terminator along.
  std::memmove(pCursor, pCursor + Caret, std::strlen(pCursor + Caret) + 1);
  char* pTo = pText + Offset;
  std::memmove(pTo + Caret, pTo, std::strlen(pTo) + 1);
  std::memcpy(pTo, tMLKeyboard::m_CaretName, static_cast<size_t>(Caret));
  tMLKeyboard::m_pCursor = pTo;
}

float PixelWidth(tMLBaseControl* pCtrl, const char* pText) {
  const tMLStyle* pStyle = pCtrl->GetStyle();
  const qffontstyle* pFont = pStyle ? pStyle->GetQFFontStyle(pCtrl->GetRenderState(), pCtrl->GetStateSet(), 0xFFFFFFFF)
                                    : nullptr;
  return QFFont_GetWidth(pFont, pText, nullptr);
}

void Insert(tMLBaseControl* pCtrl, char* pText, int32_t Code, int32_t ByteLimit) {
  if (!IsValid(Code)) return;
  char* pCursor = tMLKeyboard::m_pCursor;
  // A space is refused at the very start of the text.
  if (Code == ' ' && pCursor == pText) return;
  char Encoded[MAX_ENCODED] = {};
  // The cast loses nothing, because IsValid has matched Code against a 16-bit entry.
  const int32_t Length = QFFont_EncodeChar(static_cast<uint16_t>(Code), Encoded);
  if (Length <= 0 || Length >= MAX_ENCODED) return;
  const int32_t Caret = CaretLength();
  const int32_t Chars = static_cast<int32_t>(std::strlen(pText)) - Caret;
  // Room is reserved for the longer caret whichever one is showing, so a later blink still fits.
  // With a ByteLimit of 32, the text may hold 32 - 22 = 10 bytes.
  if (Chars + Length + CARET_ROOM > ByteLimit) return;

  // The text with the character and without the caret, measured.
  char Plain[256 + MAX_ENCODED];
  const int32_t Before = static_cast<int32_t>(pCursor - pText);
  // Plain has 264 bytes, so at most 263 plus the terminator pass; the copies below rely on it.
  if (Chars + Length >= static_cast<int32_t>(sizeof(Plain))) return;
  std::memcpy(Plain, pText, static_cast<size_t>(Before));
  std::memcpy(Plain + Before, Encoded, static_cast<size_t>(Length));
  std::strcpy(Plain + Before + Length, pCursor + Caret);
  float Limit = NO_PIXEL_LIMIT;
  // A maximum of -1 derives the limit from the byte room: with ByteLimit 32 it is ten times the
  // width of "o". Zero keeps NO_PIXEL_LIMIT, and another value is taken as pixels.
  if (tMLKeyboard::m_MaximumWidthPixels == -1) {
    Limit = static_cast<float>(ByteLimit - CARET_ROOM) * PixelWidth(pCtrl, "o");
  } else if (tMLKeyboard::m_MaximumWidthPixels != 0) {
    Limit = static_cast<float>(tMLKeyboard::m_MaximumWidthPixels);
  }
  // A text exactly as wide as the limit is refused too.
  if (PixelWidth(pCtrl, Plain) >= Limit) return;

  // The caret and the tail move right together, so the new character lands before the caret and
  // m_pCursor advances by its encoded length.
  std::memmove(pCursor + Length, pCursor, std::strlen(pCursor) + 1);
  std::memcpy(pCursor, Encoded, static_cast<size_t>(Length));
  tMLKeyboard::m_pCursor = pCursor + Length;
  // Digits, space and apostrophe leave the caps lock setting untouched; other characters pass -1
  // to SetCapsLock.
  const bool bKeepCaps = (Code >= '0' && Code <= '9') || Code == ' ' || Code == '\'';
  if (!bKeepCaps)
    if (tMLGlobalDS* pDS = Global()) pDS->SetCapsLock(-1);
  tMLKeyboard::UpdateKeyboard();
}

}  // namespace

constinit char tMLKeyboard::m_Caret[2][CARET_SIZE] = {};
constinit char* tMLKeyboard::m_CaretName = m_Caret[0];
// Index into m_Caret of the text now showing; it has to change together with m_CaretName.
constinit int32_t tMLKeyboard::m_bCursorToggle = 0;
constinit int32_t tMLKeyboard::m_CursorTimer = CURSOR_TIMER;
constinit tMLBaseControl* tMLKeyboard::m_pEditing = nullptr;
constinit char* tMLKeyboard::m_pCursor = nullptr;
constinit char tMLKeyboard::m_SaveText[256] = {};
constinit int32_t tMLKeyboard::m_MaximumWidthPixels = -1;
constinit tMLScreenEventFunc* tMLKeyboard::m_pFNReadInput = nullptr;
constinit const uint16_t* tMLKeyboard::m_pValidateList = s_pDefaultValidateArray;

void tMLKeyboard::Initialise() {
  std::strcpy(m_Caret[0], CARET_ON);
  std::strcpy(m_Caret[1], CARET_OFF);
  m_CaretName = m_Caret[0];
  m_bCursorToggle = 0;
  m_CursorTimer = CURSOR_TIMER;
  m_pFNReadInput = tMLScreenEventFunc::Create("//Vantrel/MLKeyboard/ReadInput", FNReadInput);
  m_pValidateList = s_pDefaultValidateArray;
}

int32_t tMLKeyboard::CaretNameLength() { return CARET_ROOM; }

// Clearing both pointers makes EditedText return null, so later keys and blinks do nothing for a
// control that is gone.
void tMLKeyboard::ForgetControl(const tMLBaseControl* pCtrl) {
  if (pCtrl && pCtrl == m_pEditing) {
    m_pEditing = nullptr;
    m_pCursor = nullptr;
  }
}

void tMLKeyboard::ForgetControlsOf(bool (*pIsGone)(const tMLBaseControl*, const void*), const void* pData) {
  if (m_pEditing && pIsGone(m_pEditing, pData)) ForgetControl(m_pEditing);
}

void tMLKeyboard::Open(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t User, void*) {
  if (Action != ACTION_MAINACTION || !pCtrl) return;
  m_pValidateList = s_pDefaultValidateArray;
  tMLBaseControl* pKeyboard = tMLBaseControl::Find(KEYBOARD_NAME, false);
  if (!pKeyboard) {
    QFFAIL("Keyboard does not exist");
    return;
  }
  pKeyboard->DecRef();
  const char* pText = pCtrl->GetText();
  const int32_t Size = pCtrl->GetTextBufferSize();
  // The text, the longer caret and the terminator must all fit: a 64-byte buffer takes a text of
  // at most 41 bytes. strnlen keeps the scan inside the buffer.
  if (!pText || Size <= 0 || static_cast<int32_t>(strnlen(pText, static_cast<size_t>(Size))) + CARET_ROOM + 1 > Size) {
    QFFAILF("5;Text '%s' has no room for the keyboard's caret", pCtrl->GetName());
    return;
  }

  if (tMLScreen::GetNumMenusOpen() > 0) tMLScreen::SetUpdateMenu(4, 0);
  tMLScreen::OpenMenu(User, pKeyboard, pCtrl, -1, nullptr, 0);
  // Stop if the menu did not open, before the current screen's event and the menu settings are
  // changed.
  if (tMLScreen::IsMenuOpen(pKeyboard) < 0) return;
  tMLScreen::SetUpdateMenu(1, 0);
  if (tMLScreen* pScreen = tMLHistory::GetCurrentScreen())
    pScreen->SetScreenEvent(tMenuLib::EVENT_POSTREADINPUT, m_pFNReadInput);
  tMLScreen::SetAutoCloseMenu(false);
  tMLScreen::SetUseLRAsSelBack(false);
  UpdateKeyboard();

  // Set before the select function runs, so that ForgetControl can clear it during the call and
  // the comparison below notices. The null cursor keeps edits out until the caret is in place.
  m_pEditing = pCtrl;
  m_pCursor = nullptr;
  // Keeps the text as it was before the select function, cut to 255 bytes.
  std::strncpy(m_SaveText, pCtrl->GetText() ? pCtrl->GetText() : "", sizeof(m_SaveText) - 1);
  m_SaveText[sizeof(m_SaveText) - 1] = 0;
  pCtrl->CallSelectFn(User, nullptr, ACTION_EDITDELETEDEFAULT);
  // The select function may have replaced the text (or the control gone).
  if (m_pEditing != pCtrl) return;
  // Pointer and size are fetched again and the room is checked again, because the earlier values
  // may be stale after the call.
  char* pNow = pCtrl->GetText();
  const int32_t NowSize = pCtrl->GetTextBufferSize();
  m_CaretName = m_Caret[0];
  m_bCursorToggle = 0;
  m_CursorTimer = CURSOR_TIMER;
  if (!pNow || NowSize <= 0) return;
  const int32_t Length = static_cast<int32_t>(strnlen(pNow, static_cast<size_t>(NowSize)));
  if (Length + CARET_ROOM + 1 > NowSize) {
    QFFAILF("5;Text '%s' has no room for the keyboard's caret", pCtrl->GetName());
    return;
  }
  // The caret starts at the end of the text. EditedText also requires the editing flag set below.
  std::strcpy(pNow + Length, m_CaretName);
  m_pCursor = pNow + Length;
  pCtrl->SetEditing(true);
  // Defaults go in before the second select call, so a width or accent setting made by that
  // function stands.
  m_MaximumWidthPixels = -1;
  SetAllowAccents(true);
  pCtrl->CallSelectFn(User, nullptr, ACTION_EDITDELETEDEFAULT);
  UpdateKeyboard();
}

void tMLKeyboard::Key(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t, void*) {
  // A key control carries its character or command code as its select function's parameter.
  if (Action == ACTION_MAINACTION && pCtrl) Unicode(pCtrl->GetSelectFnParam());
}

void tMLKeyboard::Unicode(int32_t Code) {
  char* pText = EditedText();
  if (!pText) return;
  tMLBaseControl* pCtrl = m_pEditing;
  // The last byte is kept for the terminator, and a shorter edit length tightens the limit. A
  // 64-byte buffer with edit length 10 gives the smaller of 63 and 32.
  int32_t ByteLimit = pCtrl->GetTextBufferSize() - 1;
  if (pCtrl->GetEditLength() + CARET_ROOM < ByteLimit) ByteLimit = pCtrl->GetEditLength() + CARET_ROOM;
  const int32_t Caret = CaretLength();
  char* pCursor = m_pCursor;

  // 127 is left out because it is the delete command handled below.
  if ((Code >= 32 && Code <= 126) || Code >= 128) {
    Insert(pCtrl, pText, Code, ByteLimit);
  } else {
    switch (Code) {
      case 1:
        // Steps back by a whole encoded character, which may be several bytes, and stops at the
        // start of the text.
        if (pCursor > pText)
          MoveCaretTo(pText, static_cast<int32_t>(QFFont_EncodeStringPrevChar(pCursor - 1, pText) - pText));
        break;
      case 2:
        if (pCursor[Caret]) {
          const char* pNext = QFFont_EncodeStringNextChar(pCursor + Caret);
          // pNext is measured with the caret still present, so its length is taken off: in "ab",
          // caret of 22, "cd" the offset is 25 - 22 = 3.
          MoveCaretTo(pText, static_cast<int32_t>(pNext - pText) - Caret);
        }
        break;
      case 3:
        // Empties the text: the caret and its terminator are written over the start.
        std::memmove(pText, m_CaretName, static_cast<size_t>(Caret) + 1);
        m_pCursor = pText;
        break;
      case 4:
        MoveCaretTo(pText, 0);
        break;
      case 5:
        MoveCaretTo(pText, static_cast<int32_t>(std::strlen(pText)) - Caret);
        break;
      case 8:
      case 9:
        if (pCursor > pText) {
          char* pPrev = QFFont_EncodeStringPrevChar(pCursor - 1, pText);
          // Slides the caret and the tail over the previous character, so the cursor moves back
          // with them.
          std::memmove(pPrev, pCursor, std::strlen(pCursor) + 1);
          m_pCursor = pPrev;
        }
        break;
      case 127:
        // Removes the character after the caret; at the end of the text there is a 0 here and
        // nothing happens.
        if (pCursor[Caret]) {
          char* pAfter = pCursor + Caret;
          char* pNext = QFFont_EncodeStringNextChar(pAfter);
          std::memmove(pAfter, pNext, std::strlen(pNext) + 1);
        }
        break;
      case 10:
      case 13:
      case 27:
        tMLScreen::CloseMenu(false, false, 0, false);
        break;
      case -3:
      case -2:
      case -1:
        UpdateKeyboard();
        break;
      default:
        break;
    }
  }
  // Tested again because closing the menu may lead to ForgetControl, which clears the pointer.
  if (m_pEditing)
    if (tMLScreen* pScreen = m_pEditing->GetScreen()) pScreen->AddUpdate(tMLScreen::UPDATE_POSITIONONEFRAME);
}

void* tMLKeyboard::FNReadInput(tMLScreen*, int32_t, void*, void*, void*) {
  char* pText = EditedText();
  if (!pText) return nullptr;
  // Counted in calls, not time: a timer of N swaps the caret on call N + 1.
  if (--m_CursorTimer < 0) {
    char* pOther = m_Caret[m_bCursorToggle ^ 1];
    const int32_t Old = CaretLength();
    const int32_t New = static_cast<int32_t>(std::strlen(pOther));
    char* pCursor = m_pCursor;
    const int32_t Total = static_cast<int32_t>(std::strlen(pText));
    // The room kept for the longer caret makes this fit; a text that does
    // not (one filled by other code) keeps its caret.
    if (Total - Old + New < m_pEditing->GetTextBufferSize()) {
      // The tail shifts by the difference in caret length, one byte either way, before the other
      // text is written. The toggle and m_CaretName follow at once, or EditedText would no longer
      // recognise the caret.
      std::memmove(pCursor + New, pCursor + Old, std::strlen(pCursor + Old) + 1);
      std::memcpy(pCursor, pOther, static_cast<size_t>(New));
      m_bCursorToggle ^= 1;
      m_CaretName = pOther;
    }
    // Restarts even when the swap did not fit, so it is tried again a full period later.
    m_CursorTimer = CURSOR_TIMER;
  }
  // Takes at most one typed character per call, from port 0, through the same checks as the
  // on-screen keys.
  if (tQFInput* pInput = tQFInput::Get())
    if (tQFInput::tPort* pPort = pInput->GetPort(0))
      if (const uint16_t Typed = pPort->ReadUnicodeFromKeyboard()) Unicode(Typed);
  return nullptr;
}

void tMLKeyboard::UpdateKeyboard() {
  tMLBaseControl* pKeyboard = tMLBaseControl::Find(KEYBOARD_NAME, false);
  if (!pKeyboard) return;
  pKeyboard->SetTextFromData(true);
  pKeyboard->SetTextFromData(true);
  // Positions are computed after the texts are refreshed, since they can depend on them.
  pKeyboard->CalcPositions();
  pKeyboard->DecRef();
}

void tMLKeyboard::SetAllowAccents(bool Allow) {
  if (tMLGlobalDS* pDS = Global()) pDS->SetInteger(static_cast<int32_t>(tMLGlobalDS::ID_ALLOWACCENTS), Allow ? 1 : 0);
}
