// The state the remote libraries share (KPAD, WPAD and the host sources):
// four channels, the keyboard and mouse, the window and the script's place.
// Every access holds State().lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

#include "Platform/KPAD.h"
#include "Platform/OS.h"
#include "Platform/WPAD.h"

namespace hostinput {

constexpr int32_t kChannels = 4;

// Mouse buttons as HostKPADMouse numbers them.
constexpr uint32_t kMouseLeft = 0x1;
constexpr uint32_t kMouseRight = 0x2;
constexpr uint32_t kMouseMiddle = 0x4;
constexpr uint32_t kMouseSide1 = 0x8;
constexpr uint32_t kMouseSide2 = 0x10;

// A game controller on a channel.
struct Pad {
  bool attached = false;
  int32_t id = -1;           // SDL's instance id, or the number of a controller added without the subsystem
  void* handle = nullptr;    // SDL_GameController, when opened
  uint32_t buttons = 0;      // remote buttons held through its buttons
  uint32_t triggers = 0;     // remote buttons held through its triggers (Z, C)
  KPADVec2 left{0, 0};       // sticks, -1 ... 1, y up
  KPADVec2 right{0, 0};
  bool hasAcc = false;
  KPADVec3 acc{0, -1, 0};
  KPADVec2 pointer{0, 0};    // its own pointer, always on the picture
};

struct Channel {
  bool injected = false;           // tests or the script drive it
  bool injectedConnected = false;  // repeats its last sample when nothing is queued
  bool refused = false;            // disconnected until its device is attached again
  bool lowBattery = false;         // injected battery state
  std::deque<KPADStatus> queue;
  KPADStatus previous{};           // the last sample delivered
  bool hasPrevious = false;
  KPADStatus script{};             // the state the script has built
  bool hasScript = false;
  KPADVec3 lastHostAcc{0, -1, 0};  // for the host samples' acc_speed
  OSTime lastRead = 0;             // when the pointer of its controller last moved on
  bool hasLastRead = false;
  bool motor = false;
  uint32_t motorCalls = 0;
  WPADInfo* pendingInfo = nullptr;
  WPADCallback pendingCallback = nullptr;
  float params[3][2] = {};
  Pad pad;
};

struct Mouse {
  bool known = false;  // a position has been seen
  bool focus = false;  // the mouse is over the window
  int32_t x = 0, y = 0;
  uint32_t held = 0;
  uint32_t pressedSinceTake = 0;
  uint32_t clicked = 0;
  float wheel = 0.0f;
};

struct State {
  std::recursive_mutex lock;
  Channel channels[kChannels];
  uint32_t keys = 0;  // remote buttons held through the keyboard
  Mouse mouse;
  int32_t windowWidth = 0, windowHeight = 0;  // 0: no window known
  float spanWidth = 640.0f, spanHeight = 480.0f;
  bool channel0PadPointer = false;  // on channel 0 the controller's pointer moved last
  bool controllersOpen = false;     // the game-controller subsystem is open
  size_t scriptNext[kChannels] = {};
  std::atomic<uint32_t> reads{0};
  WPADAlloc alloc = nullptr;
  WPADFree free = nullptr;
};

State& Pads();

// True when a device delivers samples on the channel.
bool DevicePresent(const State& s, int32_t chan);
// The host sources' sample of a channel now (acc_speed against the last one).
KPADStatus HostSample(State& s, int32_t chan);
// Queues the host sources' sample of a channel (after a button changed).
void QueueHostSample(State& s, int32_t chan);
// The channel that holds a game controller, or -1.
int32_t ChannelOfPad(const State& s, int32_t id);
// Makes a sample finite and in range.
void Sanitise(KPADStatus& sample);

// SDL's side (KPADHostSDL.cpp).
void OpenControllers(State& s);
void PadRumble(Pad& pad, bool on);
bool PadLowBattery(const Pad& pad);
void ClosePad(Pad& pad);

}  // namespace hostinput
