// The input manager: eight logical users fed by sixteen controller ports.
//
//   tQFInput::tUser* pUser = tQFInput::Get()->GetUser(0);
//   const tQFInput::tReadData* pRead = pUser->ReadInput();   // this frame's record
//   if (pRead->m_Pressed & tQFInput::ACTION_BUTTON1) ...      // held this frame
//   if (pRead->m_ValidCursorRead) Draw(pRead->m_XCursor, pRead->m_YCursor);
//   pUser->Vibrate(1.0f, 100);                                 // 100 ms of rumble
//
// A port is one physical controller slot, a user one logical player who reads
// one or more ports through a mapping.  User n reads port n from creation on;
// ports 0 to 3 are the four remote channels (QFInput/MSInput.h), 4 to 15 never
// connect.  The frame-swap callback list polls the controllers at the end of
// every frame (QFInputI_Poll); a user's record is assembled on its first
// ReadInput of the next frame and the same record is answered for the rest of
// that frame.  m_Pressed is the held state: edges and repeats are the menu
// framework's.  Main thread only, except the assertion loop's interface
// (installed with QFDebug_SetAssertInput), which other threads may call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "QFCallBack/QFCallBack.h"

class tQFInput {
 public:
  enum : int32_t { NUM_USERS = 8, NUM_PORTS = 16, NUM_INDICES = 38, NUM_DIGITAL = 26, NUM_ANALOGUE = 12 };

  // The logical inputs of a mapping: 26 digital inputs, then 12 analogue
  // half-axes.
  enum tIndex : int32_t {
    INDEX_LEFT = 0,
    INDEX_RIGHT = 1,
    INDEX_UP = 2,
    INDEX_DOWN = 3,
    INDEX_BUTTON1 = 4,
    INDEX_BUTTON2 = 5,
    INDEX_BUTTON3 = 6,
    INDEX_BUTTON4 = 7,
    INDEX_BUTTON5 = 8,
    INDEX_BUTTON6 = 9,
    INDEX_BUTTON7 = 10,
    INDEX_BUTTON8 = 11,
    INDEX_WINGLEFT = 12,
    INDEX_WINGRIGHT = 13,
    INDEX_WINGLLEFT = 14,
    INDEX_WINGLRIGHT = 15,
    INDEX_START = 16,
    INDEX_STOP = 17,
    INDEX_LEFT2 = 18,
    INDEX_RIGHT2 = 19,
    INDEX_UP2 = 20,
    INDEX_DOWN2 = 21,
    INDEX_SELECT = 22,
    INDEX_BACK = 23,
    INDEX_STICK = 24,
    INDEX_STICK2 = 25,
    INDEX_ANALOGUELEFT = 26,
    INDEX_ANALOGUERIGHT = 27,
    INDEX_ANALOGUEUP = 28,
    INDEX_ANALOGUEDOWN = 29,
    INDEX_ANALOGUELEFT2 = 30,
    INDEX_ANALOGUERIGHT2 = 31,
    INDEX_ANALOGUEUP2 = 32,
    INDEX_ANALOGUEDOWN2 = 33,
    INDEX_ANALOGUELEFT3 = 34,
    INDEX_ANALOGUERIGHT3 = 35,
    INDEX_ANALOGUEUP3 = 36,
    INDEX_ANALOGUEDOWN3 = 37,
  };

  // The bit of each digital input in m_Pressed: bit n is index n.
  enum tAction : uint32_t {
    ACTION_LEFT = 0x1,
    ACTION_RIGHT = 0x2,
    ACTION_UP = 0x4,
    ACTION_DOWN = 0x8,
    ACTION_BUTTON1 = 0x10,
    ACTION_BUTTON2 = 0x20,
    ACTION_BUTTON3 = 0x40,
    ACTION_BUTTON4 = 0x80,
    ACTION_BUTTON5 = 0x100,
    ACTION_BUTTON6 = 0x200,
    ACTION_BUTTON7 = 0x400,
    ACTION_BUTTON8 = 0x800,
    ACTION_WINGLEFT = 0x1000,
    ACTION_WINGRIGHT = 0x2000,
    ACTION_WINGLLEFT = 0x4000,
    ACTION_WINGLRIGHT = 0x8000,
    ACTION_START = 0x10000,
    ACTION_STOP = 0x20000,
    ACTION_LEFT2 = 0x40000,
    ACTION_RIGHT2 = 0x80000,
    ACTION_UP2 = 0x100000,
    ACTION_DOWN2 = 0x200000,
    ACTION_SELECT = 0x400000,
    ACTION_BACK = 0x800000,
    ACTION_STICK = 0x1000000,
    ACTION_STICK2 = 0x2000000,
  };

  // A raw control on a port.  The digital ids run in tIndex order (id =
  // index + 0x21).  The keyboard ids are a PC keyboard's scan codes plus
  // 0x60; no port of this console produces them.
  enum tID : uint32_t {
    ID_NONE = 0x20,
    ID_LEFT = 0x21,
    ID_RIGHT = 0x22,
    ID_UP = 0x23,
    ID_DOWN = 0x24,
    ID_BUTTON1 = 0x25,
    ID_BUTTON2 = 0x26,
    ID_BUTTON3 = 0x27,
    ID_BUTTON4 = 0x28,
    ID_BUTTON5 = 0x29,
    ID_BUTTON6 = 0x2A,
    ID_BUTTON7 = 0x2B,
    ID_BUTTON8 = 0x2C,
    ID_WINGLEFT = 0x2D,
    ID_WINGRIGHT = 0x2E,
    ID_WINGLLEFT = 0x2F,
    ID_WINGLRIGHT = 0x30,
    ID_START = 0x31,
    ID_STOP = 0x32,
    ID_LEFT2 = 0x33,
    ID_RIGHT2 = 0x34,
    ID_UP2 = 0x35,
    ID_DOWN2 = 0x36,
    ID_SELECT = 0x37,
    ID_BACK = 0x38,
    ID_STICK = 0x39,
    ID_STICK2 = 0x3A,
    ID_ANALOG_00 = 0x3B,
    ID_ANALOG_01 = 0x3C,
    ID_ANALOG_02 = 0x3D,
    ID_ANALOG_03 = 0x3E,
    ID_ANALOG_04 = 0x3F,
    ID_ANALOG_05 = 0x40,
    ID_ANALOG_06 = 0x41,
    ID_ANALOG_07 = 0x42,
    ID_ANALOG_08 = 0x43,
    ID_ANALOG_09 = 0x44,
    ID_ANALOG_10 = 0x45,
    ID_ANALOG_11 = 0x46,
    ID_ANALOG_12 = 0x43,
    ID_ANALOG_13 = 0x44,
    ID_ANALOG_14 = 0x45,
    ID_ANALOG_15 = 0x46,
    ID_KESCAPE = 0x61,
    ID_K1 = 0x62,
    ID_K2 = 0x63,
    ID_K3 = 0x64,
    ID_K4 = 0x65,
    ID_K5 = 0x66,
    ID_K6 = 0x67,
    ID_K7 = 0x68,
    ID_K8 = 0x69,
    ID_K9 = 0x6A,
    ID_K0 = 0x6B,
    ID_KMINUS = 0x6C,
    ID_KEQUALS = 0x6D,
    ID_KBACK = 0x6E,
    ID_KTAB = 0x6F,
    ID_KQ = 0x70,
    ID_KW = 0x71,
    ID_KE = 0x72,
    ID_KR = 0x73,
    ID_KT = 0x74,
    ID_KY = 0x75,
    ID_KU = 0x76,
    ID_KI = 0x77,
    ID_KO = 0x78,
    ID_KP = 0x79,
    ID_KLBRACKET = 0x7A,
    ID_KRBRACKET = 0x7B,
    ID_KRETURN = 0x7C,
    ID_KLCONTROL = 0x7D,
    ID_KA = 0x7E,
    ID_KS = 0x7F,
    ID_KD = 0x80,
    ID_KF = 0x81,
    ID_KG = 0x82,
    ID_KH = 0x83,
    ID_KJ = 0x84,
    ID_KK = 0x85,
    ID_KL = 0x86,
    ID_KSEMICOLON = 0x87,
    ID_KAPOSTROPHE = 0x88,
    ID_KGRAVE = 0x89,
    ID_KLSHIFT = 0x8A,
    ID_KBACKSLASH = 0x8B,
    ID_KZ = 0x8C,
    ID_KX = 0x8D,
    ID_KC = 0x8E,
    ID_KV = 0x8F,
    ID_KB = 0x90,
    ID_KN = 0x91,
    ID_KM = 0x92,
    ID_KCOMMA = 0x93,
    ID_KPERIOD = 0x94,
    ID_KSLASH = 0x95,
    ID_KRSHIFT = 0x96,
    ID_KMULTIPLY = 0x97,
    ID_KLMENU = 0x98,
    ID_KSPACE = 0x99,
    ID_KCAPITAL = 0x9A,
    ID_KF1 = 0x9B,
    ID_KF2 = 0x9C,
    ID_KF3 = 0x9D,
    ID_KF4 = 0x9E,
    ID_KF5 = 0x9F,
    ID_KF6 = 0xA0,
    ID_KF7 = 0xA1,
    ID_KF8 = 0xA2,
    ID_KF9 = 0xA3,
    ID_KF10 = 0xA4,
    ID_KNUMLOCK = 0xA5,
    ID_KSCROLL = 0xA6,
    ID_KNUMPAD7 = 0xA7,
    ID_KNUMPAD8 = 0xA8,
    ID_KNUMPAD9 = 0xA9,
    ID_KSUBTRACT = 0xAA,
    ID_KNUMPAD4 = 0xAB,
    ID_KNUMPAD5 = 0xAC,
    ID_KNUMPAD6 = 0xAD,
    ID_KADD = 0xAE,
    ID_KNUMPAD1 = 0xAF,
    ID_KNUMPAD2 = 0xB0,
    ID_KNUMPAD3 = 0xB1,
    ID_KNUMPAD0 = 0xB2,
    ID_KDECIMAL = 0xB3,
    ID_KOEM_102 = 0xB6,
    ID_KF11 = 0xB7,
    ID_KF12 = 0xB8,
    ID_KF13 = 0xC4,
    ID_KF14 = 0xC5,
    ID_KF15 = 0xC6,
    ID_KKANA = 0xD0,
    ID_KABNT_C1 = 0xD3,
    ID_KCONVERT = 0xD9,
    ID_KNOCONVERT = 0xDB,
    ID_KYEN = 0xDD,
    ID_KABNT_C2 = 0xDE,
    ID_KNUMPADEQUALS = 0xED,
    ID_KPREVTRACK = 0xF0,
    ID_KAT = 0xF1,
    ID_KCOLON = 0xF2,
    ID_KUNDERLINE = 0xF3,
    ID_KKANJI = 0xF4,
    ID_KSTOP = 0xF5,
    ID_KAX = 0xF6,
    ID_KUNLABELED = 0xF7,
    ID_KNEXTTRACK = 0xF9,
    ID_KNUMPADENTER = 0xFC,
    ID_KRCONTROL = 0xFD,
    ID_KMUTE = 0x100,
    ID_KCALCULATOR = 0x101,
    ID_KPLAYPAUSE = 0x102,
    ID_KMEDIASTOP = 0x104,
    ID_KVOLUMEDOWN = 0x10E,
    ID_KVOLUMEUP = 0x110,
    ID_KWEBHOME = 0x112,
    ID_KNUMPADCOMMA = 0x113,
    ID_KDIVIDE = 0x115,
    ID_KSYSRQ = 0x117,
    ID_KRMENU = 0x118,
    ID_KPAUSE = 0x125,
    ID_KHOME = 0x127,
    ID_KUP = 0x128,
    ID_KPRIOR = 0x129,
    ID_KLEFT = 0x12B,
    ID_KRIGHT = 0x12D,
    ID_KEND = 0x12F,
    ID_KDOWN = 0x130,
    ID_KNEXT = 0x131,
    ID_KINSERT = 0x132,
    ID_KDELETE = 0x133,
    ID_KLWIN = 0x13B,
    ID_KRWIN = 0x13C,
    ID_KAPPS = 0x13D,
    ID_KPOWER = 0x13E,
    ID_KSLEEP = 0x13F,
    ID_KWAKE = 0x143,
    ID_KWEBSEARCH = 0x145,
    ID_KWEBFAVORITES = 0x146,
    ID_KWEBREFRESH = 0x147,
    ID_KWEBSTOP = 0x148,
    ID_KWEBFORWARD = 0x149,
    ID_KWEBBACK = 0x14A,
    ID_KMYCOMPUTER = 0x14B,
    ID_KMAIL = 0x14C,
    ID_KMEDIASELECT = 0x14D,
    // Alias names.
    ID_KBACKSPACE = ID_KBACK,
    ID_KNUMPADSTAR = ID_KMULTIPLY,
    ID_KLALT = ID_KLMENU,
    ID_KCAPSLOCK = ID_KCAPITAL,
    ID_KNUMPADMINUS = ID_KSUBTRACT,
    ID_KNUMPADPLUS = ID_KADD,
    ID_KNUMPADPERIOD = ID_KDECIMAL,
    ID_KNUMPADSLASH = ID_KDIVIDE,
    ID_KRALT = ID_KRMENU,
    ID_KUPARROW = ID_KUP,
    ID_KPGUP = ID_KPRIOR,
    ID_KLEFTARROW = ID_KLEFT,
    ID_KRIGHTARROW = ID_KRIGHT,
    ID_KDOWNARROW = ID_KDOWN,
    ID_KPGDN = ID_KNEXT,
  };

  enum tDeviceType : int32_t {
    NONE = 0,
    DIGITAL = 1,
    ANALOGUE = 2,
    KEYBOARD = 3,
    LIGHTGUN = 4,
    MOUSE = 5,
    WHEEL = 6,
    FISHINGROD = 7,
    TILT = 8,
    DOVRIN = 9,
    MOTION = 10,
  };

  enum tKeyState : int32_t {
    KEYSTATE_UP = 0,
    KEYSTATE_PRESSFIRST = 1,
    KEYSTATE_PRESSREPEAT = 2,
    KEYSTATE_RELEASED = 3,
    KEYSTATE_DOWN = 4,
    KEYSTATE_ERROR = 5,
  };

  struct tMapping {
    tID m_ID;
    int32_t m_Port;  // 0 to 15
  };
  struct tMappingArray {
    tMapping m_Map[NUM_INDICES];  // indexed by tIndex
  };

  // One user's input for one frame: a plain record that is copied whole.
  struct tReadData {
    uint8_t m_DeadZone1;            // stick 1's dead zone, 1/128 of full deflection
    uint8_t m_DeadZone2;            // stick 2's (or the tilt's)
    uint8_t m_AnalogueButtonRange;  // not used by the console back end
    uint8_t m_Flags;                // bit 0: the input came from a pointing device
    uint32_t m_Pressed;             // tAction bits held this frame
    int32_t m_Angle;                // stick 1's direction, 4096 to a turn
    float m_Offset;                 // stick 1's deflection, 0 to 1
    int32_t m_Angle2;
    float m_Offset2;
    float m_XOffset, m_YOffset, m_ZOffset;     // stick 1, -1 to 1, Y up
    float m_XOffset2, m_YOffset2, m_ZOffset2;  // stick 2 or the tilt
    float m_AnalogueValues[NUM_INDICES];       // 0 to 1, by tIndex
    bool m_ValidCursorRead;                    // the pointer is on the screen
    float m_XCursor, m_YCursor;                // screen pixels
    float m_XCursorRange, m_YCursorRange;
    float m_ZDistance;
    float m_CursorTilt;  // radians
    float m_XAcceleration, m_YAcceleration, m_ZAcceleration;
    float m_YawVelocity;  // not filled on this console
    float m_AccelerationDelta;
    float m_XAcceleration2, m_YAcceleration2, m_ZAcceleration2;
    float m_AccelerationDelta2;
    uint16_t m_Unicode;  // always 0 on this console

    void SetIsHardwarePointer(bool bPointer) {
      m_Flags = static_cast<uint8_t>(bPointer ? (m_Flags | 1u) : (m_Flags & ~1u));
    }
    bool IsHardwarePointer() const { return (m_Flags & 1u) != 0; }
  };

  struct tKeyHistory {
    int32_t m_KeyID;
    bool m_Pressed;
    uint32_t m_Time;
    int32_t m_Dummy;
  };

  // The argument of the input event list: bit p of a port mask is port p, bit
  // u of a user mask user u.
  struct tEventData {
    uint32_t m_UserRemoval;
    uint32_t m_PortRemoval;
    uint32_t m_UserInsertion;
    uint32_t m_PortInsertion;
  };

  class tPort;

  // One logical player.
  class tUser {
   public:
    // One raw button mask per mapping entry (-1 where no port fills it).
    int32_t m_RawMap[NUM_INDICES];

    virtual void SetID(int32_t ID) = 0;
    virtual int32_t GetID() = 0;
    virtual ~tUser() = default;
    virtual tReadData* ReadInput() = 0;
    virtual tMappingArray* GetMapping() = 0;
    virtual void SetMapping(const tMappingArray& rMapping) = 0;
    virtual void EnablePressedHistory(bool bEnable, uint32_t Count) = 0;
    virtual void GetKeyPressedHistory(int32_t* pCount, tKeyHistory* pHistory) = 0;
    // Strength 0 to 1 for Time milliseconds; 0.0 and 0 stop the vibration.
    virtual void Vibrate(float Strength, int32_t Time) = 0;
    virtual void UseVibrate(bool bUse) = 0;
    virtual void PollVibrate() = 0;
    virtual bool IsInputConnected() = 0;
    virtual bool IsPowerLow() = 0;
    virtual bool AllowLink(bool bAllow) = 0;
    virtual bool GetAllowLink() = 0;
    virtual const char* ActionToSpriteName(tAction Action) = 0;
    virtual void SetDeadZone1(float DeadZone) = 0;
    virtual void SetDeadZone2(float DeadZone) = 0;
    virtual void SetButtonRange(uint8_t Range) = 0;
    virtual void SetCursorRange(float X, float Y) = 0;
    virtual float GetDeadZone1() = 0;
    virtual float GetDeadZone2() = 0;
    virtual uint8_t GetButtonRange() = 0;
    virtual float GetCursorRangeX() = 0;
    virtual float GetCursorRangeY() = 0;

    // The port operations of the same purpose (PortRead passes m_RawMap).
    void PortRead(tPort* pPort, const tMappingArray& rMapping, tReadData& rData);
    void PortEnablePressedHistory(tPort* pPort, bool bEnable, uint32_t Count);
    void PortGetKeyPressedHistory(tPort* pPort, int32_t* pCount, tKeyHistory* pHistory);
    void PortVibrate(tPort* pPort, float Intensity);
  };

  // One physical controller slot (the console back end implements it).
  class tPort {
   public:
    virtual void Vibrate(float Intensity) = 0;
    virtual void Read(const tMappingArray& rMapping, const int32_t* pRawMap, tReadData& rData) = 0;
    virtual void SetID(int32_t ID) = 0;
    virtual ~tPort() = default;
    virtual int32_t GetID() = 0;
    virtual tMappingArray GetDefaultMapping() = 0;
    virtual int32_t GetNumButtons() = 0;
    virtual tDeviceType GetType() = 0;
    virtual int32_t GetFeatures() = 0;
    virtual void GetDeviceName(char* pBuffer, int32_t Size) = 0;
    virtual void GetPortName(char* pBuffer, int32_t Size, int32_t Flags) = 0;
    virtual bool IsDeviceConnected() = 0;
    virtual bool IsPowerLow() = 0;
    virtual bool IsIDConnected(tID ID) = 0;
    virtual tID ReadUnmapped(float* pValue) = 0;
    virtual tID ReadKeyboard() = 0;
    virtual void EnablePressedHistory(bool bEnable, uint32_t Count) = 0;
    virtual void GetKeyPressedHistory(int32_t* pCount, tKeyHistory* pHistory) = 0;
    virtual tKeyState ReadKeyState(tID) { return KEYSTATE_UP; }
    virtual uint16_t ReadUnicodeFromKeyboard() { return 0; }
    virtual const char* IDToSpriteName(tID ID) = 0;
    virtual bool IsNunChukConnected() const { return false; }
    // Fills slot i of the raw map for every mapping entry i that names Port.
    virtual void SetRawMapping(const tMappingArray& rMapping, int32_t* pRawMap, int32_t Port) = 0;
  };

  // Cleared by ResumeKeyboardControls (keyboards have no source here).
  bool m_KeySuspended = false;

  // The manager, created on the first call (with the console back end).
  static tQFInput* Get();
  virtual ~tQFInput() = default;
  // User 0 to 7, port 0 to 15; another number is reported and gives none.
  virtual tUser* GetUser(int32_t Index) = 0;
  virtual tPort* GetPort(int32_t Index) = 0;
  // The input event list: called with the back end's tEventData after a poll
  // in which a port connected or disconnected.
  virtual tQFCallBack* GetCallBackList() = 0;
  // Asks the back end to rescan; a call in the frame right after another is
  // reported and does nothing.
  virtual void ScanPorts() = 0;

  static void UserSetID(tUser* pUser, int32_t ID) { pUser->SetID(ID); }
  static void PortSetID(tPort* pPort, int32_t ID) { pPort->SetID(ID); }
  void ResumeKeyboardControls() { m_KeySuspended = false; }

  // 0 inside ±DeadZone; beyond it, scaled towards OutMin at Min and OutMax at
  // Max (and limited to them outside Min ... Max).
  static float ScaleAnalogue(float Value, float Min, float Max, float OutMin, float OutMax, float DeadZone);
};

static_assert(std::is_trivially_copyable<tQFInput::tReadData>::value, "a read record is copied whole");
static_assert(sizeof(tQFInput::tReadData) == 268, "a read record is 268 bytes");
static_assert(offsetof(tQFInput::tReadData, m_Pressed) == 4 && offsetof(tQFInput::tReadData, m_AnalogueValues) == 48 &&
                  offsetof(tQFInput::tReadData, m_ValidCursorRead) == 200 &&
                  offsetof(tQFInput::tReadData, m_XCursor) == 204 && offsetof(tQFInput::tReadData, m_Unicode) == 264,
              "the read record's fields keep their places");
static_assert(sizeof(tQFInput::tMappingArray) == 38 * 8, "a mapping is 38 entries of id and port");

// The shared default mapping: entry i names id 0x21 + i on port 0.
extern tQFInput::tMappingArray g_DefaultMapping;

// The frame poll, joined to g_QFCB_FrameSwap when the manager is created
// (also called directly, with nulls): the back end reads the controllers,
// every user's rumble timer runs and the read flags clear.  Returns 0.
int32_t QFInputI_Poll(void* pSystemData, void* pUserData);

// Tests: destroys the manager, the back end and the assertion loop's
// interface, and forgets the soak test and the usage check, so the next Get
// starts afresh.
void QFInput_DestroyForTests();
// True once the manager exists.
bool QFInput_IsCreated();
