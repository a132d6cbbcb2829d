// The development host link on this host: no device, or a test's.
#include "Platform/HIO2.h"

#include <atomic>

namespace {
// Each call loads the pointer once into a local, so its null test and its use see the same device
// even if another thread swaps it. The device is not owned and must outlive calls in progress.
std::atomic<HostHIO2Device*> s_Device{nullptr};
}  // namespace

HostHIO2Device* HostHIO2SetDevice(HostHIO2Device* device) { return s_Device.exchange(device); }

bool HIO2Init() {
  HostHIO2Device* d = s_Device.load();
  // Without a device, starting and enumerating succeed and no callback is made; opening and the
  // transfers are what fail.
  return d ? d->Init() : true;
}

bool HIO2EnumDevices(HIO2EnumCallback callback) {
  HostHIO2Device* d = s_Device.load();
  return d ? d->Enumerate(callback) : true;
}

HIO2Handle HIO2Open(HIO2DeviceType type, HIO2ReceiveCallback receive, HIO2DisconnectCallback disconnect) {
  HostHIO2Device* d = s_Device.load();
  return d ? d->Open(type, receive, disconnect) : HIO2_INVALID_HANDLE_VALUE;
}

bool HIO2ReadMailbox(HIO2Handle handle, uint32_t* mail) {
  HostHIO2Device* d = s_Device.load();
  return d && mail ? d->ReadMailbox(handle, mail) : false;
}

bool HIO2WriteMailbox(HIO2Handle handle, uint32_t mail) {
  HostHIO2Device* d = s_Device.load();
  return d ? d->WriteMailbox(handle, mail) : false;
}

bool HIO2Write(HIO2Handle handle, uint32_t hostAddress, const void* data, int32_t size) {
  HostHIO2Device* d = s_Device.load();
  // A size of 0 is still passed on to the device.
  return d && data && size >= 0 ? d->Write(handle, hostAddress, data, size) : false;
}
