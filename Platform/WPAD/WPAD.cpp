// The remote library's channel calls (see WPAD.h) over the channels that
// KPAD reads.
#include "Platform/WPAD.h"

#include "../KPAD/InputChannels.h"

using namespace hostinput;

// Both pointers change under one lock, so HostWPADGetAllocator never reads half of a new pair.
void WPADRegisterAllocator(WPADAlloc alloc, WPADFree free) {
  State& s = Pads();
  std::lock_guard<std::recursive_mutex> lk(s.lock);
  s.alloc = alloc;
  s.free = free;
}

// Only records the request: the callback does not run here, and info is kept past the return, so
// it must stay valid until the request is answered. A second call on the same channel replaces the
// pointers of the first. A null info gets the same error as a bad channel.
int32_t WPADGetInfoAsync(int32_t chan, WPADInfo* info, WPADCallback callback) {
  if (chan < 0 || chan >= kChannels || !info) return WPAD_ERR_NO_CONTROLLER;
  State& s = Pads();
  std::lock_guard<std::recursive_mutex> lk(s.lock);
  s.channels[chan].pendingInfo = info;
  s.channels[chan].pendingCallback = callback;
  return WPAD_ERR_NONE;
}

void WPADDisconnect(int32_t chan) {
  if (chan < 0 || chan >= kChannels) return;
  State& s = Pads();
  std::lock_guard<std::recursive_mutex> lk(s.lock);
  Channel& ch = s.channels[chan];
  ch.refused = true;
  ch.injectedConnected = false;
  // Entries still queued go too, so none from before the disconnect is left to read.
  ch.queue.clear();
}

void WPADControlMotor(int32_t chan, uint32_t command) {
  if (chan < 0 || chan >= kChannels) return;
  State& s = Pads();
  std::lock_guard<std::recursive_mutex> lk(s.lock);
  Channel& ch = s.channels[chan];
  // Every command other than WPAD_MOTOR_RUMBLE switches the motor off.
  ch.motor = command == WPAD_MOTOR_RUMBLE;
  // Counts calls, not changes: rumble, rumble, stop adds 3.
  ++ch.motorCalls;
  PadRumble(ch.pad, ch.motor);
}

int32_t WPADProbe(int32_t chan, uint32_t* type) {
  if (chan < 0 || chan >= kChannels) return WPAD_ERR_NO_CONTROLLER;
  State& s = Pads();
  std::lock_guard<std::recursive_mutex> lk(s.lock);
  if (!DevicePresent(s, chan)) return WPAD_ERR_NO_CONTROLLER;
  const Channel& ch = s.channels[chan];
  if (type) {
    // The device type of the previous status wins; without one, the pad's attached flag decides.
    if (ch.hasPrevious)
      *type = ch.previous.dev_type;
    else
      *type = ch.pad.attached ? WPAD_DEV_STICK_EXTENSION : WPAD_DEV_REMOTE;
  }
  return WPAD_ERR_NONE;
}

// Either output may be null and is then skipped.
void HostWPADGetAllocator(WPADAlloc* alloc, WPADFree* free) {
  State& s = Pads();
  std::lock_guard<std::recursive_mutex> lk(s.lock);
  if (alloc) *alloc = s.alloc;
  if (free) *free = s.free;
}

void HostWPADSetLowBattery(int32_t chan, bool low) {
  if (chan < 0 || chan >= kChannels) return;
  State& s = Pads();
  std::lock_guard<std::recursive_mutex> lk(s.lock);
  s.channels[chan].lowBattery = low;
}

bool HostWPADGetMotor(int32_t chan) {
  if (chan < 0 || chan >= kChannels) return false;
  State& s = Pads();
  std::lock_guard<std::recursive_mutex> lk(s.lock);
  return s.channels[chan].motor;
}

uint32_t HostWPADGetMotorCalls(int32_t chan) {
  if (chan < 0 || chan >= kChannels) return 0;
  State& s = Pads();
  std::lock_guard<std::recursive_mutex> lk(s.lock);
  return s.channels[chan].motorCalls;
}
