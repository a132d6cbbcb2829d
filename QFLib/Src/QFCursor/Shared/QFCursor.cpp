// The engine's pointer cursor: the current cursor and the default one.
#include "QFCursor/QFCursor.h"

#include "QFScreen/MSScreenRecord.h"
#include "XQMem/XQMem.h"

namespace {

// Mouse buttons as actions: left, right, middle, fourth, fifth.
constexpr uint32_t s_MouseActions[5] = {
    tQFInput::ACTION_SELECT | tQFInput::ACTION_BUTTON1, tQFInput::ACTION_BUTTON2, tQFInput::ACTION_BUTTON3,
    tQFInput::ACTION_BACK | tQFInput::ACTION_BUTTON4, tQFInput::ACTION_BUTTON5};
// The smallest mouse movement still presses its direction with this value.
constexpr float MIN_MOVE_VALUE = 1.0f / 255.0f;
// The picking line's length through the screen point.
constexpr float LINE_LENGTH = 100000.0f;
// Without a camera the picking line runs parallel to Z, this far to either side of zero.
constexpr float FLAT_LINE_Z = 1000.0f;

float Limit(float v, float Low, float High) { return v < Low ? Low : (v > High ? High : v); }

}  // namespace

// Stays null until Get is first called or SetCursor puts a cursor here.
tQFCursor* tQFCursor::m_pCursor = nullptr;

// Creates the default cursor on demand, so after SetCursor(nullptr) the next call makes a new
// tQFCursorI.
tQFCursor* tQFCursor::Get() {
  if (!m_pCursor) m_pCursor = new (XQMEM_NORMAL, __LINE__, "QFCursor.cpp") tQFCursorI();
  return m_pCursor;
}

// With bDelete the outgoing cursor is destroyed, unless it is the one being set again. Without it
// the old cursor lives on, and the caller must keep its own pointer to it.
void tQFCursor::SetCursor(tQFCursor* pCursor, bool bDelete) {
  if (bDelete && m_pCursor && m_pCursor != pCursor) QFDelete(m_pCursor);
  m_pCursor = pCursor;
}

// --- What every cursor shares ---

tQFCursorBase::tQFCursorBase() {
  // Positions are in 640 x 480 coordinates centred on the real screen, so a larger screen reaches
  // past 0 and 640. At 1280 x 720 the bounds are X -320 to 960 and Y -120 to 600.
  const int32_t W = __QFScreen.Width, H = __QFScreen.Height;
  m_BoundMinX = static_cast<float>(320 - W / 2);
  m_BoundMaxX = static_cast<float>(320 + W / 2);
  m_BoundMinY = static_cast<float>(240 - H / 2);
  m_BoundMaxY = static_cast<float>(240 + H / 2);
}

void tQFCursorBase::SetInputs(tQFInput::tIndex Left, tQFInput::tIndex Right, tQFInput::tIndex Up, tQFInput::tIndex Down) {
  m_Left = Left;
  m_Right = Right;
  m_Up = Up;
  m_Down = Down;
}

// The cursor does not move here; new bounds take hold at the next Clamp, from SetPosition or a
// poll.
void tQFCursorBase::SetBounds(float MinX, float MaxX, float MinY, float MaxY) {
  m_BoundMinX = MinX;
  m_BoundMaxX = MaxX;
  m_BoundMinY = MinY;
  m_BoundMaxY = MaxY;
}

// For a user's input the speed is the distance moved per poll at an analogue value of 1. For the
// mouse it is the movement per poll that counts as a full press.
void tQFCursorBase::SetSpeed(float X, float Y) {
  m_SpeedX = X;
  m_SpeedY = Y;
}

void tQFCursorBase::SetMousePosition(float X, float Y) {
  m_MouseInside = true;
  m_MouseX = X;
  m_MouseY = Y;
}

// Releases are only noted in m_MouseClear, and PollMouse applies them after reporting the held
// buttons. A click that goes down and up between two polls is therefore still seen as pressed
// once.
void tQFCursorBase::SetMouseButtons(bool bLeft, bool bRight, bool bMiddle, bool bFourth, bool bFifth) {
  const bool abDown[5] = {bLeft, bRight, bMiddle, bFourth, bFifth};
  m_MouseClear = 0;
  for (int32_t i = 0; i < 5; ++i) {
    if (abDown[i])
      m_MouseButtons |= s_MouseActions[i];
    else
      m_MouseClear |= s_MouseActions[i];
  }
}

// Positive when the wheel went down: a stored wheel of -2 puts 2 in BUTTON7 and gives 2 here.
float tQFCursorBase::GetMouseWheel() {
  return m_MouseReadData.m_AnalogueValues[tQFInput::INDEX_BUTTON7] -
         m_MouseReadData.m_AnalogueValues[tQFInput::INDEX_BUTTON8];
}

// --- The default cursor ---

void tQFCursorI::SetPosition(float X, float Y) {
  m_PosX = X;
  m_PosY = Y;
  Clamp();
}

void tQFCursorI::GetPosition(float& X, float& Y) const {
  X = m_PosX;
  Y = m_PosY;
}

void tQFCursorI::GetPosition3DLine(qfvector& Start, qfvector& End, const qfcamera* pCamera) const {
  if (!pCamera) {
    Start = qfvector(m_PosX, m_PosY, -FLAT_LINE_Z);
    End = qfvector(m_PosX, m_PosY, FLAT_LINE_Z);
    return;
  }
  // Turns the centred 640 x 480 position back into screen pixels, which the camera's right and
  // down vectors step through from its top left corner. At a width of 1280, X 320 becomes 640.
  const float sx = m_PosX - (640 - __QFScreen.Width) * 0.5f;
  const float sy = m_PosY - (480 - __QFScreen.Height) * 0.5f;
  const qfvector Screen(pCamera->TopLeft.X + pCamera->RightVector.X * sx + pCamera->DownVector.X * sy,
                        pCamera->TopLeft.Y + pCamera->RightVector.Y * sx + pCamera->DownVector.Y * sy,
                        pCamera->TopLeft.Z + pCamera->RightVector.Z * sx + pCamera->DownVector.Z * sy);
  Start = qfvector(pCamera->Location.X, pCamera->Location.Y, pCamera->Location.Z);
  qfvector Direction(Screen.X - Start.X, Screen.Y - Start.Y, Screen.Z - Start.Z);
  const float Length = std::sqrt(Direction.X * Direction.X + Direction.Y * Direction.Y + Direction.Z * Direction.Z);
  // A screen point that falls on the camera's location has no direction, so End then equals Start
  // instead of dividing by zero.
  const float Scale = Length > 0.0f ? LINE_LENGTH / Length : 0.0f;
  End = qfvector(Start.X + Direction.X * Scale, Start.Y + Direction.Y * Scale, Start.Z + Direction.Z * Scale);
}

void tQFCursorI::Clamp() {
  // The minimum first: bounds the wrong way round end at the maximum.
  if (m_PosX < m_BoundMinX) m_PosX = m_BoundMinX;
  if (m_PosX > m_BoundMaxX) m_PosX = m_BoundMaxX;
  if (m_PosY < m_BoundMinY) m_PosY = m_BoundMinY;
  if (m_PosY > m_BoundMaxY) m_PosY = m_BoundMaxY;
}

// The previous position is saved before either source moves the cursor. A user index of zero or
// more reads that user's input, a negative one the mouse.
void tQFCursorI::Poll() {
  m_PrevPosX = m_PosX;
  m_PrevPosY = m_PosY;
  if (m_User >= 0)
    PollUser();
  else
    PollMouse();
}

void tQFCursorI::PollUser() {
  tQFInput* pInput = tQFInput::Get();
  tQFInput::tUser* pUser = pInput ? pInput->GetUser(m_User) : nullptr;
  // With no input system or no such user, the position and the last read data stay as they were.
  if (!pUser) return;
  m_MouseReadData = *pUser->ReadInput();
  const tQFInput::tReadData& r = m_MouseReadData;
  if (r.m_ValidCursorRead) {
    m_PosX = r.m_XCursor;
    m_PosY = r.m_YCursor;
  } else {
    // Opposite directions cancel out. A right value of 0.5 at speed 8 moves the cursor 4 units in
    // this poll.
    m_PosX += (r.m_AnalogueValues[m_Right] - r.m_AnalogueValues[m_Left]) * m_SpeedX;
    m_PosY += (r.m_AnalogueValues[m_Down] - r.m_AnalogueValues[m_Up]) * m_SpeedY;
  }
  Clamp();
}

void tQFCursorI::PollMouse() {
  tQFInput::tReadData& r = m_MouseReadData;
  // The held buttons.
  r.m_Pressed = m_MouseButtons;
  // The position on the 640 x 480 screen.
  m_PosX = m_MouseX + static_cast<float>((640 - __QFScreen.Width) / 2);
  // At 1280 x 720 a mouse at 640, 360 lands on 320, 240, the centre.
  m_PosY = m_MouseY + static_cast<float>((480 - __QFScreen.Height) / 2);
  // A movement presses its direction, by its size in speeds.
  auto Move = [&r](float Delta, float Speed, tQFInput::tIndex Less, tQFInput::tIndex More) {
    r.m_AnalogueValues[Less] = 0.0f;
    r.m_AnalogueValues[More] = 0.0f;
    if (Delta < 0.0f) {
      // Both signs are negative, so the value comes out positive: a movement of -3 at speed 6
      // gives 0.5, and -12 is cut to 1.
      r.m_AnalogueValues[Less] = Limit(Delta / -Speed, MIN_MOVE_VALUE, 1.0f);
      // The direction's input index doubles as its bit number in the pressed mask.
      r.m_Pressed |= 1u << Less;
    } else if (Delta > 0.0f) {
      r.m_AnalogueValues[More] = Limit(Delta / Speed, MIN_MOVE_VALUE, 1.0f);
      r.m_Pressed |= 1u << More;
    }
  };
  const float dx = m_PosX - m_MouseOldX;
  // The old position is kept before clamping, so a mouse moving beyond the bounds still presses
  // its direction while the cursor rests at the edge.
  m_MouseOldX = m_PosX;
  Move(dx, m_SpeedX, m_Left, m_Right);
  const float dy = m_PosY - m_MouseOldY;
  m_MouseOldY = m_PosY;
  Move(dy, m_SpeedY, m_Up, m_Down);
  // Kept on the screen.
  Clamp();
  // The wheel: down is BUTTON7, up BUTTON8, by the notches.
  r.m_AnalogueValues[tQFInput::INDEX_BUTTON7] = 0.0f;
  r.m_AnalogueValues[tQFInput::INDEX_BUTTON8] = 0.0f;
  if (m_MouseWheel < 0.0f) {
    r.m_Pressed |= tQFInput::ACTION_BUTTON7;
    r.m_AnalogueValues[tQFInput::INDEX_BUTTON7] = -m_MouseWheel;
  } else if (m_MouseWheel > 0.0f) {
    r.m_Pressed |= tQFInput::ACTION_BUTTON8;
    r.m_AnalogueValues[tQFInput::INDEX_BUTTON8] = m_MouseWheel;
  }
  // The wheel is used up by one poll, so a notch is not reported twice.
  m_MouseWheel = 0.0f;
  // Buttons whose release was seen are let go.
  m_MouseButtons &= ~m_MouseClear;
  m_MouseClear = 0;
}

// Takes over the mouse position, the held buttons and the pending releases; the wheel and the old
// position used for movement remain this cursor's own.
void tQFCursorI::CopyMouseData(tQFCursor* pOther) {
  if (!pOther) return;
  m_MouseX = pOther->GetMousePositionX();
  m_MouseY = pOther->GetMousePositionY();
  m_MouseButtons = pOther->GetMouseButtons();
  m_MouseClear = pOther->GetMouseClearButtons();
}
