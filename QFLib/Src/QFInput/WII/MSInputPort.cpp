// A port of the console back end: the raw button and sprite tables, the
// mapping of a channel's merged record into a user's read record, the rumble
// step and the port's descriptions.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "QFDebug/QFDebug.h"
#include "QFInput/MSInput.h"
#include "QFScreen/MSScreenHomeMenu.h"
#include "QFScreen/MSScreenRecord.h"

namespace {

// Turns a remote's state into a user's input record and drives its rumble motor. SetRawMapping
// first translates mapped ids into button masks; Read then passes those masks to ButtonsHeld and
// adds pointer, acceleration, stick and tilt values where the mapping names this port. Entries of
// other ports are skipped, so several ports can serve one mapping. Rumble runs apart from this:
// Vibrate stores an intensity, and PollVibrate decides from it whether the motor runs.
constexpr int32_t NUM_RAW = 27;      // ID_NONE to ID_STICK2
// One less than the raw tables: ID_STICK2 has no sprite and comes out as ERR.
constexpr int32_t NUM_SPRITES = 26;  // ID_NONE to ID_STICK
constexpr float PI = 3.14159265358979f;
// The pointer far off the screen (times the range).
constexpr float CURSOR_OFF_SCREEN = 2048.0f;
// Rumble: above this the motor is on at once; below the off level a running
// motor stops; between, the intensity accumulates and pulses the motor.
constexpr float MOTOR_FULL = 0.9f;
constexpr float MOTOR_OFF = 0.1f;

// The remote's buttons by id (KPADStatus::hold bits).
constexpr int32_t s_RawKPad[NUM_RAW] = {
    0,                  // ID_NONE
    KPAD_BUTTON_LEFT,   // ID_LEFT
    KPAD_BUTTON_RIGHT,  // ID_RIGHT
    KPAD_BUTTON_UP,     // ID_UP
    KPAD_BUTTON_DOWN,   // ID_DOWN
    KPAD_BUTTON_A,      // ID_BUTTON1
    KPAD_BUTTON_B,      // ID_BUTTON2
    KPAD_BUTTON_1,      // ID_BUTTON3
    KPAD_BUTTON_2,      // ID_BUTTON4
    KPAD_BUTTON_HOME,   // ID_BUTTON5
    KPAD_BUTTON_C,      // ID_BUTTON6 (extension)
    KPAD_BUTTON_Z,      // ID_BUTTON7 (extension)
    0,                  // ID_BUTTON8
    KPAD_BUTTON_MINUS,  // ID_WINGLEFT
    KPAD_BUTTON_PLUS,   // ID_WINGRIGHT
    0,                  // ID_WINGLLEFT
    0,                  // ID_WINGLRIGHT
    0,                  // ID_START
    0,                  // ID_STOP
    0,                  // ID_LEFT2
    0,                  // ID_RIGHT2
    0,                  // ID_UP2
    0,                  // ID_DOWN2
    KPAD_BUTTON_A,      // ID_SELECT
    KPAD_BUTTON_B,      // ID_BACK
    0,                  // ID_STICK
    0,                  // ID_STICK2
};
// The serial-port devices' tables: no port takes their codes here.
constexpr int32_t s_RawPad[NUM_RAW] = {};
constexpr int32_t s_RawGBA[NUM_RAW] = {};
constexpr int32_t s_RawKeyBoard[NUM_RAW] = {};

// Indexed like s_RawKPad, by id less ID_NONE, so a new id must go into both at the same place. ERR
// marks an id without a picture.
constexpr const char* s_KPadSprites[NUM_SPRITES] = {
    "ERR",         "LEFT",        "RIGHT",       "UP",          "DOWN",         "BUTTONA",     "BUTTONB",
    "BUTTONONE",   "BUTTONTWO",   "HOME",        "BUTTONC",     "BUTTONZ",      "ERR",         "BUTTONMINUS",
    "BUTTONPLUS",  "ERR",         "ERR",         "ERR",         "ERR",          "ANALOG_LEFT", "ANALOG_RIGHT",
    "ANALOG_UP",   "ANALOG_DOWN", "BUTTONA",     "BUTTONB",     "DPAD"};
constexpr const char* s_PadSprites[NUM_SPRITES] = {
    "ERR",     "LEFT",    "RIGHT",   "UP",      "DOWN",     "BUTTONA", "BUTTONB", "BUTTONX", "BUTTONY",
    "START",   "ERR",     "BUTTONZ", "ERR",     "TRIGGERL", "TRIGGERR", "ERR",    "ERR",     "START",
    "ERR",     "CSTICK_LEFT", "CSTICK_RIGHT", "CSTICK_UP", "CSTICK_DOWN", "BUTTONA", "BUTTONB", "STICK"};
constexpr const char* s_GBASprites[NUM_SPRITES] = {
    "ERR",   "LEFT", "RIGHT", "UP",  "DOWN", "BUTTONA", "BUTTONB", "ERR",     "ERR",     "START", "ERR",     "ERR", "ERR",
    "BUTTONL", "BUTTONR", "ERR", "ERR", "START", "SELECT", "ERR", "ERR",   "ERR",     "ERR",     "BUTTONA", "BUTTONB", "DPAD"};

// Copies a text into a caller's buffer, cut and terminated inside it; a
// buffer of no size gets nothing.
void CopyName(char* pBuffer, int32_t Size, const char* pText) {
  if (!pBuffer || Size <= 0) return;
  std::strncpy(pBuffer, pText, static_cast<size_t>(Size));
  // strncpy adds no terminator when the text fills the buffer: with Size 4, QFPORT1 is copied as
  // QFPO and this line makes it QFP.
  pBuffer[Size - 1] = '\0';
}

float Clamp1(float v) { return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v); }

bool Names(const tQFInput::tMappingArray& rMapping, int32_t Index, int32_t Port) {
  return rMapping.m_Map[Index].m_Port == Port;
}

}  // namespace

void tPortI::Vibrate(float Intensity) {
  QFASSERTF(Intensity >= 0.0f && Intensity <= 1.0f, "Vibration intensity %f is outside 0 to 1",
            static_cast<double>(Intensity));
  m_fVibrateIntensity = Intensity;
}

void tPortI::PollVibrate() {
  if (!IsDeviceConnected()) return;
  uint32_t Motor;
  if (m_fVibrateIntensity > MOTOR_FULL) {
    Motor = 1;
  } else if (m_fVibrateIntensity < MOTOR_OFF && m_iVibrateMotor) {
    Motor = 0;
  } else {
    // The intensity adds up from poll to poll: 0.5 reaches 1.0 on the second poll, passes
    // MOTOR_FULL and turns the motor on for one poll, so it runs every second one; 0.25 gives
    // every fourth.
    m_fVibrateLevel += m_fVibrateIntensity;
    if (m_fVibrateLevel > MOTOR_FULL) {
      m_fVibrateLevel = 0.0f;
      Motor = 1;
    } else {
      Motor = 0;
    }
  }
  if (Motor == m_iVibrateMotor) return;
  m_iVibrateMotor = Motor;
  if (m_PortID >= 0 && m_PortID < MSINPUT_NUM_CHANNELS)
    WPADControlMotor(m_PortID, Motor ? WPAD_MOTOR_RUMBLE : WPAD_MOTOR_STOP);
}

// Adds this port's input to r. Held buttons are set to 1 but the others are not cleared, so old
// values in r would remain; an early return leaves r as it was.
void tPortI::Read(const tQFInput::tMappingArray& rMapping, const int32_t* pRawMap, tQFInput::tReadData& r) {
  if (m_DeviceType == MSINPUT_DEVICE_NONE || !m_pKPadStatus || MSScreenHomeMenu_IsActive()) return;
  const KPADStatus& k = *m_pKPadStatus;
  // Buttons.
  const uint32_t Held = ButtonsHeld(rMapping, pRawMap, k.hold);
  for (int32_t i = 0; i < tQFInput::NUM_DIGITAL; ++i)
    if (Held & (1u << i)) r.m_AnalogueValues[i] = 1.0f;
  // The remote is a hardware pointer.
  r.SetIsHardwarePointer(true);
  // The pointer.
  if (Names(rMapping, tQFInput::INDEX_STICK, m_PortID)) {
    r.m_ValidCursorRead = k.dpd_valid_fg > 0;
    if (r.m_ValidCursorRead) {
      const float x = Clamp1(k.pos.x), y = Clamp1(k.pos.y);
      const float w = MSInput_PointerSpanWidth();
      const float h = static_cast<float>(__QFScreen.Height);
      // With a span of 640 and a range of 1, x = -1 gives -319.5 - 0.5 + 320 = 0 and x = 1 gives
      // 639, the first and last pixel.
      r.m_XCursor = (x * (w - 1.0f) * 0.5f - 0.5f) * r.m_XCursorRange + 320.0f;
      r.m_YCursor = (y * (h - 1.0f) * 0.5f - 0.5f) * r.m_YCursorRange + 240.0f;
    } else {
      r.m_XCursor = CURSOR_OFF_SCREEN * r.m_XCursorRange;
      r.m_YCursor = CURSOR_OFF_SCREEN * r.m_YCursorRange;
    }
    r.m_ZDistance = k.dist;
    r.m_CursorTilt = std::atan2(k.horizon.y, k.horizon.x);
    r.m_XAcceleration = k.acc.x;
    r.m_YAcceleration = k.acc.y;
    r.m_ZAcceleration = k.acc.z;
    r.m_AccelerationDelta = k.acc_speed;
    r.m_XAcceleration2 = k.ex_status.stick_ext.acc.x;
    r.m_YAcceleration2 = k.ex_status.stick_ext.acc.y;
    r.m_ZAcceleration2 = k.ex_status.stick_ext.acc.z;
    r.m_AccelerationDelta2 = k.ex_status.stick_ext.acc_speed;
  }
  // Sticks by device type.
  const KPADVec2* pStick1 = nullptr;
  const KPADVec2* pStick2 = nullptr;
  // Tilt stands in for the second stick on a bare remote and on one with the stick extension.
  // Device types not named below leave the stick offsets as they were.
  bool bTilt = false;
  if (k.dev_type == WPAD_DEV_STICK_EXTENSION) {
    pStick1 = &k.ex_status.stick_ext.stick;
    bTilt = true;
  } else if (k.dev_type == WPAD_DEV_REMOTE) {
    bTilt = true;
  } else if (k.dev_type == WPAD_DEV_TWO_STICKS) {
    pStick1 = &k.ex_status.two_sticks.lstick;
    pStick2 = &k.ex_status.two_sticks.rstick;
  }
  // The first stick.
  if (pStick1 && Names(rMapping, tQFInput::INDEX_STICK, m_PortID)) {
    // Dead zones are given in 128ths of the stick's travel: 32 becomes 0.25.
    const float d = r.m_DeadZone1 / 128.0f;
    r.m_XOffset = tQFInput::ScaleAnalogue(pStick1->x, -1.0f, 1.0f, -1.0f, 1.0f, d);
    r.m_YOffset = tQFInput::ScaleAnalogue(pStick1->y, -1.0f, 1.0f, -1.0f, 1.0f, d);
  }
  // The second stick, or the tilt.
  if (Names(rMapping, tQFInput::INDEX_STICK2, m_PortID)) {
    if (bTilt) {
      float vx = k.acc.x, vy = k.acc.y, vz = k.acc.z;
      const float Length = std::sqrt(vx * vx + vy * vy + vz * vz);
      if (Length > 0.0f) {
        vx /= Length;
        vy /= Length;
        vz /= Length;
      }
      // Both angles start from the pose where the acceleration points along -y: (0, -1, 0) gives 0
      // for each. A lean to (0.7, -0.7, 0) gives b = π/4, a quarter of the way to π.
      const float a = std::atan2(vz, -vy), b = std::atan2(vx, -vy);
      // The same setting as an angle: 32 gives π/8, an eighth of the way to π, where a stick's
      // dead zone would be a quarter.
      const float d = r.m_DeadZone2 * PI / 128.0f * 0.5f;
      r.m_XOffset2 = tQFInput::ScaleAnalogue(a, -PI, PI, -1.0f, 1.0f, d);
      r.m_YOffset2 = tQFInput::ScaleAnalogue(b, -PI, PI, -1.0f, 1.0f, d);
      r.m_ZOffset2 = 0.0f;
    } else if (pStick2) {
      const float d = r.m_DeadZone2 / 128.0f;
      r.m_XOffset2 = tQFInput::ScaleAnalogue(pStick2->x, -1.0f, 1.0f, -1.0f, 1.0f, d);
      r.m_YOffset2 = tQFInput::ScaleAnalogue(pStick2->y, -1.0f, 1.0f, -1.0f, 1.0f, d);
    }
  }
}

// Returns one bit for each action held. Ids can share a button, so pressing A sets the actions
// mapped to ID_BUTTON1 and those mapped to ID_SELECT. A mask of 0 matches nothing, and with a null
// pRawMap just HOME is reported.
uint32_t tPortI::ButtonsHeld(const tQFInput::tMappingArray& rMapping, const int32_t* pRawMap, uint32_t Hold) const {
  uint32_t Held = 0;
  for (int32_t i = 0; pRawMap && i < tQFInput::NUM_DIGITAL; ++i)
    if (Names(rMapping, i, m_PortID) && (Hold & static_cast<uint32_t>(pRawMap[i]))) Held |= 1u << i;
  // HOME counts as start whatever the mapping says and whichever port it names.
  if (Hold & KPAD_BUTTON_HOME) Held |= tQFInput::ACTION_START;
  return Held;
}

// Works on a copy, so g_DefaultMapping keeps its own port numbers.
tQFInput::tMappingArray tPortI::GetDefaultMapping() {
  tQFInput::tMappingArray Mapping = g_DefaultMapping;
  for (tQFInput::tMapping& rEntry : Mapping.m_Map) rEntry.m_Port = m_PortID;
  return Mapping;
}

int32_t tPortI::GetNumButtons() {
  if (m_DeviceType == MSINPUT_DEVICE_SI_GBA) return 4;
  if (m_DeviceType == MSINPUT_DEVICE_SI_KEYBOARD) return 127;
  return 7;
}

tQFInput::tDeviceType tPortI::GetType() {
  switch (m_DeviceType) {
    case MSINPUT_DEVICE_SI_ANALOGUE:
    case MSINPUT_DEVICE_SI_PAD:
    case MSINPUT_DEVICE_SI_WIRELESS:
    case MSINPUT_DEVICE_SI_WAVEBIRD:
      return tQFInput::ANALOGUE;
    case MSINPUT_DEVICE_SI_KEYBOARD:
      return tQFInput::KEYBOARD;
    default:
      return tQFInput::DIGITAL;
  }
}

void tPortI::GetDeviceName(char* pBuffer, int32_t Size) {
  if (m_DeviceType == MSINPUT_DEVICE_REMOTE) {
    CopyName(pBuffer, Size, "Wii Remote");
    return;
  }
  char Name[48];
  std::snprintf(Name, sizeof(Name), "Serial device 0x%08X", static_cast<unsigned>(m_DeviceType));
  CopyName(pBuffer, Size, Name);
}

void tPortI::GetPortName(char* pBuffer, int32_t Size, int32_t) {
  // Port 0 becomes QFPORT1. This buffer is shared by all ports and overwritten by each call, so
  // the caller's copy is what lasts.
  static char s_Name[24];
  std::snprintf(s_Name, sizeof(s_Name), "QFPORT%d", static_cast<int>(m_PortID + 1));
  CopyName(pBuffer, Size, s_Name);
}

bool tPortI::IsPowerLow() { return IsDeviceConnected() && m_pWPADInfo && m_pWPADInfo->lowBat; }

void tPortI::GetKeyPressedHistory(int32_t* pCount, tQFInput::tKeyHistory*) {
  // No key history is kept: the count is 0 and the array stays untouched.
  if (pCount) *pCount = 0;
}

const char* tPortI::IDToSpriteName(tQFInput::tID ID) {
  const uint32_t Slot = static_cast<uint32_t>(ID) - tQFInput::ID_NONE;
  // Ids below ID_NONE or past ID_STICK would index outside the sprite tables.
  if (ID < tQFInput::ID_NONE || Slot >= static_cast<uint32_t>(NUM_SPRITES)) return "ERR";
  switch (m_DeviceType) {
    case MSINPUT_DEVICE_SI_GBA:
      return s_GBASprites[Slot];
    case MSINPUT_DEVICE_SI_PAD:
      return s_PadSprites[Slot];
    case MSINPUT_DEVICE_SI_KEYBOARD:
      return "ERR";
    default:
      return s_KPadSprites[Slot];
  }
}

// Fills the masks of entries that name Port and leaves the rest, so calls for different ports can
// share one array. pRawMap needs room for NUM_INDICES values, sticks included. After a change of
// mapping or device type it must run again, or ButtonsHeld works with old masks.
void tPortI::SetRawMapping(const tQFInput::tMappingArray& rMapping, int32_t* pRawMap, int32_t Port) {
  if (!pRawMap) return;
  const int32_t* pTable = s_RawKPad;
  if (m_DeviceType == MSINPUT_DEVICE_SI_KEYBOARD)
    pTable = s_RawKeyBoard;
  else if (m_DeviceType == MSINPUT_DEVICE_SI_GBA)
    pTable = s_RawGBA;
  else if (m_DeviceType == MSINPUT_DEVICE_SI_PAD)
    pTable = s_RawPad;
  for (int32_t i = 0; i < tQFInput::NUM_INDICES; ++i) {
    if (rMapping.m_Map[i].m_Port != Port) continue;
    const uint32_t Slot = static_cast<uint32_t>(rMapping.m_Map[i].m_ID) - tQFInput::ID_NONE;
    // ID_BUTTON2 gives slot 6 and so KPAD_BUTTON_B; an id outside the table gets 0, which no held
    // button matches.
    pRawMap[i] = rMapping.m_Map[i].m_ID >= tQFInput::ID_NONE && Slot < static_cast<uint32_t>(NUM_RAW) ? pTable[Slot] : 0;
  }
}
