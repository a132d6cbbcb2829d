// The console back end of the input manager: the remote channels through the
// console layer's WPAD and KPAD libraries, sixteen ports and the rumble.
//
//   tMSInput* pInput = tMSInput::Get();            // the input manager makes it
//   pInput->Poll();                                // once a frame, from QFInputI_Poll
//   const KPADStatus* pStatus = pInput->GetKPadStatus(0);   // channel 0's merged record
//
// Each poll reads up to 16 samples of every channel and merges them into the
// channel's record: the buttons of all of them, the averages of the pointer,
// distance, horizon and accelerations, the sums of the acceleration speeds.
// A channel is connected from the first poll that reads a sample until the
// 62nd poll in a row that reads none.  Port c is channel c; ports 4 to 15
// never connect.  The connection masks number ports and channels alike: bit
// c is port c.  Main thread only.
#pragma once

#include <cstdint>

#include "Platform/KPAD.h"
#include "Platform/WPAD.h"
#include "QFInput/MSInputGestureRecorder.h"
#include "QFInput/QFInput.h"
#include "QFMaths/QFVector.h"

// Device codes of a port: none, a remote, and the console's serial-port
// devices (no port takes those on this console).
constexpr uint32_t MSINPUT_DEVICE_NONE = 0;
constexpr uint32_t MSINPUT_DEVICE_REMOTE = 0xFFFFFFFF;
constexpr uint32_t MSINPUT_DEVICE_SI_GBA = 0x40000;
constexpr uint32_t MSINPUT_DEVICE_SI_ANALOGUE = 0x8000000;
constexpr uint32_t MSINPUT_DEVICE_SI_KEYBOARD = 0x8200000;
constexpr uint32_t MSINPUT_DEVICE_SI_PAD = 0x9000000;
constexpr uint32_t MSINPUT_DEVICE_SI_WIRELESS = 0x88000000;
constexpr uint32_t MSINPUT_DEVICE_SI_WAVEBIRD = 0x8B100000;

constexpr int32_t MSINPUT_NUM_CHANNELS = 4;
constexpr int32_t MSINPUT_MAX_STORED_ACCELERATIONS = 120;
// A channel is gone after this many polls in a row without a sample.
constexpr int32_t MSINPUT_MAX_BAD_READS = 60;
// The battery information is asked for this often (ms).
constexpr uint32_t MSINPUT_INFO_INTERVAL = 30000;
// m_PadErr before a channel ever connected.
constexpr int32_t MSINPUT_PADERR_UNSEEN = -1204;
// The claim flag word of the controller library's allocator.
constexpr int32_t MSINPUT_CLAIM_FLAGS = static_cast<int32_t>(0x80000000u);

class tPortI : public tQFInput::tPort {
 public:
  void Vibrate(float Intensity) override;
  void Read(const tQFInput::tMappingArray& rMapping, const int32_t* pRawMap, tQFInput::tReadData& rData) override;
  void SetID(int32_t ID) override { m_PortID = ID; }
  ~tPortI() override = default;
  int32_t GetID() override { return m_PortID; }
  tQFInput::tMappingArray GetDefaultMapping() override;
  int32_t GetNumButtons() override;
  tQFInput::tDeviceType GetType() override;
  int32_t GetFeatures() override { return 2; }
  void GetDeviceName(char* pBuffer, int32_t Size) override;
  void GetPortName(char* pBuffer, int32_t Size, int32_t Flags) override;
  bool IsDeviceConnected() override { return m_DeviceType != MSINPUT_DEVICE_NONE; }
  bool IsPowerLow() override;
  bool IsIDConnected(tQFInput::tID) override { return m_DeviceType != MSINPUT_DEVICE_NONE; }
  tQFInput::tID ReadUnmapped(float*) override { return tQFInput::ID_NONE; }
  tQFInput::tID ReadKeyboard() override { return tQFInput::ID_NONE; }
  void EnablePressedHistory(bool, uint32_t) override {}
  void GetKeyPressedHistory(int32_t* pCount, tQFInput::tKeyHistory*) override;
  const char* IDToSpriteName(tQFInput::tID ID) override;
  bool IsNunChukConnected() const override { return m_NunChukConnect != 0; }
  void SetRawMapping(const tQFInput::tMappingArray& rMapping, int32_t* pRawMap, int32_t Port) override;

  // One poll's rumble step (connected ports only).
  void PollVibrate();
  // The digital inputs (tAction bits) that a remote's held buttons press on
  // this port through a mapping and its raw map; HOME is START whatever the
  // mapping.
  uint32_t ButtonsHeld(const tQFInput::tMappingArray& rMapping, const int32_t* pRawMap, uint32_t Hold) const;

  int32_t m_PortID = 0;
  uint32_t m_DeviceType = MSINPUT_DEVICE_NONE;
  KPADStatus* m_pKPadStatus = nullptr;  // ports 0 to 3
  WPADInfo* m_pWPADInfo = nullptr;
  uint8_t m_NunChukConnect = 0;  // polls left since an extension stick was seen
  float m_fVibrateIntensity = 0.0f;
  float m_fVibrateLevel = 0.0f;
  uint32_t m_iVibrateMotor = 0;
  bool m_bResetCombo = false;  // not read by this back end
  uint32_t m_iResetTimer = 0;  // not read by this back end
};

class tMSInput {
 public:
  // The back end, created on the first call (by the input manager).
  static tMSInput* Get();
  // Destroys the back end (ports and gesture recorders).
  static void CloseDown();

  // Port n of the 16 (no range check).
  tPortI* GetPort(int32_t n) { return &m_pPorts[n]; }
  // Channel 0-3's merged record of the last poll, or null.
  KPADStatus* GetKPadStatus(int32_t Channel);
  // Channel 0-3's gesture recorder; another channel is reported and gives none.
  tMSInputGestureRecorder* GetGestureRecorder(int32_t Channel);
  void Poll();
  void ScanPorts() {}
  const tQFInput::tEventData& GetEventData() const { return m_EventData; }

  tPortI* m_pPorts;  // 16, owned
  qfvector m_StoredAccelerations[MSINPUT_NUM_CHANNELS][MSINPUT_MAX_STORED_ACCELERATIONS];
  uint32_t m_NumStoredAccelerations[MSINPUT_NUM_CHANNELS];
  KPADStatus m_KPadStatus[MSINPUT_NUM_CHANNELS];
  int32_t m_PadErr[MSINPUT_NUM_CHANNELS];
  WPADInfo m_WPADInfo[MSINPUT_NUM_CHANNELS];
  WPADInfo m_WPADInfoPending[MSINPUT_NUM_CHANNELS];
  uint32_t m_WPADInfoLastTime[MSINPUT_NUM_CHANNELS];
  int32_t m_NumBadReads[MSINPUT_NUM_CHANNELS];
  tQFInput::tEventData m_EventData;
  tMSInputGestureRecorder* m_GestureRecorder;  // 4, owned

 private:
  // Made by Get, ended by CloseDown.
  tMSInput();
  ~tMSInput();
  template <typename T>
  friend void QFDelete(T* p) noexcept;
  void PollChannel(int32_t Channel);
  void ProcessDeviceChanges();
  void HandOverMouse();
};

// The width in screen pixels that the pointer's -1 ... 1 spans, centred on
// x = 320: the screen's width, or 4/3 of it when 4:3 drawing is squashed into
// a 16:9 picture (the span that MSScreen_Set2D's squashed projection spreads
// over the whole picture).  Its height is the screen's.
float MSInput_PointerSpanWidth();

// The allocator handed to the controller library: claims from the engine
// heap with MSINPUT_CLAIM_FLAGS; Free32 answers 1.
void* MSInput_Alloc32(uint32_t Size);
uint8_t MSInput_Free32(void* pBlock);
// Completion of a channel's information request: the pending record becomes
// the channel's.
void WPADGetInfoFinished(int32_t Channel, int32_t Result);
