// The development host link: a 32-bit mailbox in each direction and a block
// write to the host's memory.  This host has no link device: HIO2Init
// succeeds and the enumeration finds nothing, so nothing ever opens.  Tests
// put a device of their own behind the calls (HostHIO2SetDevice).
#pragma once

#include <cstdint>

typedef int32_t HIO2Handle;
constexpr HIO2Handle HIO2_INVALID_HANDLE_VALUE = -1;
typedef int32_t HIO2DeviceType;

// Called once per device found with its type; true asks for the next one.
typedef bool (*HIO2EnumCallback)(HIO2DeviceType type);
// Called when the host has sent mail, and when the host goes away.
typedef void (*HIO2ReceiveCallback)(HIO2Handle handle);
typedef void (*HIO2DisconnectCallback)(HIO2Handle handle);

bool HIO2Init();
// False when the enumeration itself fails.
bool HIO2EnumDevices(HIO2EnumCallback callback);
HIO2Handle HIO2Open(HIO2DeviceType type, HIO2ReceiveCallback receive, HIO2DisconnectCallback disconnect);
bool HIO2ReadMailbox(HIO2Handle handle, uint32_t* mail);
bool HIO2WriteMailbox(HIO2Handle handle, uint32_t mail);
bool HIO2Write(HIO2Handle handle, uint32_t hostAddress, const void* data, int32_t size);

// ---------------------------------------------------------------------------
// Host calls
// ---------------------------------------------------------------------------
// A link device behind the calls (null: none, the host's own state).
class HostHIO2Device {
 public:
  virtual ~HostHIO2Device() = default;
  virtual bool Init() = 0;
  virtual bool Enumerate(HIO2EnumCallback callback) = 0;
  virtual HIO2Handle Open(HIO2DeviceType type, HIO2ReceiveCallback receive, HIO2DisconnectCallback disconnect) = 0;
  virtual bool ReadMailbox(HIO2Handle handle, uint32_t* mail) = 0;
  virtual bool WriteMailbox(HIO2Handle handle, uint32_t mail) = 0;
  virtual bool Write(HIO2Handle handle, uint32_t hostAddress, const void* data, int32_t size) = 0;
};
// Returns the device set before.
HostHIO2Device* HostHIO2SetDevice(HostHIO2Device* device);
