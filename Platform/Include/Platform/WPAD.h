// The remote library's channel calls: the allocator, information requests,
// disconnection, the rumble motor and the probe.  The remotes themselves are
// read through KPAD.h, which describes the host sources.
//
//   WPADInfo Info;
//   WPADGetInfoAsync(0, &Info, OnInfo);   // OnInfo (0, WPAD_ERR_NONE) runs at channel 0's next KPADRead
//   WPADControlMotor(0, WPAD_MOTOR_RUMBLE);
//
// Calls named "Host..." are ours alone: test hooks.  Main thread only, like
// the reads.
#pragma once

#include <cstdint>

constexpr int32_t WPAD_MAX_CONTROLLERS = 4;

// Results.  Of the console's codes a probe answers only these two.
constexpr int32_t WPAD_ERR_NONE = 0;
constexpr int32_t WPAD_ERR_NO_CONTROLLER = -1;

// Device types of a channel (KPADStatus::dev_type): a remote alone, a remote
// with the stick extension, the two-stick layout.
constexpr uint32_t WPAD_DEV_REMOTE = 2;
constexpr uint32_t WPAD_DEV_STICK_EXTENSION = 5;
constexpr uint32_t WPAD_DEV_TWO_STICKS = 8;

// Motor commands.
constexpr uint32_t WPAD_MOTOR_STOP = 0;
constexpr uint32_t WPAD_MOTOR_RUMBLE = 1;

// The battery and device information of a channel.
struct WPADInfo {
  bool lowBat;     // the battery is low
  bool attach;     // an extension is attached
  uint8_t battery; // 0 (empty) to 4 (full)
  uint8_t led;     // the channel's lamp, bit c for channel c
};

typedef void* (*WPADAlloc)(uint32_t size);
typedef uint8_t (*WPADFree)(void* ptr);
typedef void (*WPADCallback)(int32_t chan, int32_t result);

// Keeps the pair; the layer's own state never claims through it.
void WPADRegisterAllocator(WPADAlloc alloc, WPADFree free);
// Asks for the channel's information.  Returns WPAD_ERR_NONE, or
// WPAD_ERR_NO_CONTROLLER for a channel outside 0-3 or without a record.  The
// record is filled and the completion called (with WPAD_ERR_NONE, or
// WPAD_ERR_NO_CONTROLLER when no device is there then) on the main thread at
// the channel's next KPADRead, never inside the request.
int32_t WPADGetInfoAsync(int32_t chan, WPADInfo* info, WPADCallback callback);
// The channel delivers nothing until its device is attached again.
void WPADDisconnect(int32_t chan);
// WPAD_MOTOR_RUMBLE or WPAD_MOTOR_STOP; a game controller on the channel
// rumbles, the keyboard and mouse have no motor.
void WPADControlMotor(int32_t chan, uint32_t command);
// WPAD_ERR_NONE and the device type while a device delivers samples on the
// channel; WPAD_ERR_NO_CONTROLLER otherwise.  type may be null.
int32_t WPADProbe(int32_t chan, uint32_t* type);

// ---------------------------------------------------------------------------
// Host calls (tests)
// ---------------------------------------------------------------------------
// The pair given to WPADRegisterAllocator (null before).
void HostWPADGetAllocator(WPADAlloc* alloc, WPADFree* free);
// The battery of an injected channel reads low.
void HostWPADSetLowBattery(int32_t chan, bool low);
// The motor's state and the number of WPADControlMotor calls on a channel.
bool HostWPADGetMotor(int32_t chan);
uint32_t HostWPADGetMotorCalls(int32_t chan);
