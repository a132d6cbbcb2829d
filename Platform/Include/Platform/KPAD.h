// The remote reading library: four channels of controller samples, read once
// a frame.  On this host the remotes are the desktop's input devices; tests
// and input scripts inject samples instead.
//
//   KPADInit();
//   KPADStatus Samples[16];
//   int32_t Count = KPADRead(0, Samples, 16);   // the samples since the last read, oldest first
//
// Host sources (windowed runs; a headless run opens none, so it reads the
// same input on every machine):
//
//   mouse over the shown picture    channel 0's pointer (outside the picture,
//                                   or without the mouse's focus, off the picture)
//   left button, Enter, Space       A
//   right button, Backspace         B
//   middle button, key 1            1
//   key 2                           2
//   arrow keys                      the d-pad
//   - and + (main and keypad),      minus and plus
//     wheel down and up             (one press and release per notch)
//   Escape, Home                    HOME
//   Z, C                            Z, C
//   game controller                 A→A, B→B, X→1, Y and start→2, back and
//                                   guide→HOME, d-pad→d-pad, shoulders→minus
//                                   and plus, triggers→Z and C; the left stick
//                                   is the stick extension's (device type 5),
//                                   the right stick moves the channel's own
//                                   pointer (dead zone 0.2, full deflection
//                                   crosses the picture in 1.5 s), the
//                                   accelerometer (where there is one) is acc
//
// Channel 0 is the keyboard and mouse, always connected (one sample a read,
// headless too: nothing pressed, the pointer off the picture), joined by the
// first game controller; further controllers take the lowest free channel of
// 1-3 and keep it while attached; a fifth is ignored.  On channel 0 the
// pointer that moved last wins.  Key repeats add nothing; the reset key (F5)
// is the OS layer's.
//
// A read delivers at most `length` samples: the newest ones, with the held
// buttons of the older ones added to the oldest kept.  trig and release are
// the buttons pressed and released since the channel's previous sample.
// Every value is finite and inside its range: sticks and pos within -1 ... 1,
// a sensor's NaN or infinity reads as rest.
//
// Calls named "Host..." are ours alone.  Main thread only (the window's events
// arrive there too).
#pragma once

#include <cstdint>
#include <string>

// Buttons of KPADStatus::hold, trig and release.
constexpr uint32_t KPAD_BUTTON_LEFT = 0x1;
constexpr uint32_t KPAD_BUTTON_RIGHT = 0x2;
constexpr uint32_t KPAD_BUTTON_DOWN = 0x4;
constexpr uint32_t KPAD_BUTTON_UP = 0x8;
constexpr uint32_t KPAD_BUTTON_PLUS = 0x10;
constexpr uint32_t KPAD_BUTTON_2 = 0x100;
constexpr uint32_t KPAD_BUTTON_1 = 0x200;
constexpr uint32_t KPAD_BUTTON_B = 0x400;
constexpr uint32_t KPAD_BUTTON_A = 0x800;
constexpr uint32_t KPAD_BUTTON_MINUS = 0x1000;
constexpr uint32_t KPAD_BUTTON_Z = 0x2000;
constexpr uint32_t KPAD_BUTTON_C = 0x4000;
constexpr uint32_t KPAD_BUTTON_HOME = 0x8000;

// The most samples a read can ask for.
constexpr uint32_t KPAD_MAX_READ_BUFS = 16;

// The distance the layer reports for a pointer (no sensor bar to measure).
constexpr float KPAD_HOST_DISTANCE = 1.0f;

struct KPADVec2 {
  float x, y;
};
struct KPADVec3 {
  float x, y, z;
};

// The stick extension's record.
struct KPADStickExtension {
  KPADVec2 stick;   // -1 ... 1, y up
  KPADVec3 acc;     // in g
  float acc_value;  // length of acc
  float acc_speed;  // length of the change of acc since the previous sample
};
// The two-stick layout's record.
struct KPADTwoSticks {
  KPADVec2 lstick;
  KPADVec2 rstick;
};
struct KPADExStatus {
  KPADStickExtension stick_ext;
  KPADTwoSticks two_sticks;
};

// One sample of a remote.
struct KPADStatus {
  uint32_t hold;      // buttons held
  uint32_t trig;      // pressed since the channel's previous sample
  uint32_t release;   // released since the channel's previous sample
  KPADVec3 acc;       // in g; level and at rest (0, -1, 0)
  float acc_value;    // length of acc
  float acc_speed;    // length of the change of acc since the previous sample
  KPADVec2 pos;       // the pointer, -1 ... 1 each, (-1, -1) top left
  KPADVec2 horizon;   // (1, 0) when level
  float dist;         // the pointer's distance (KPAD_HOST_DISTANCE)
  uint32_t dev_type;  // WPAD_DEV_REMOTE, WPAD_DEV_STICK_EXTENSION or WPAD_DEV_TWO_STICKS
  int32_t wpad_err;   // 0
  int32_t dpd_valid_fg;  // 1 while the pointer is on the picture, else 0
  KPADExStatus ex_status;
};

// A remote at rest, level, nothing pressed, the pointer off the picture.
KPADStatus KPADRestingSample();

// Starts the four channels' sources: installs the event translator as the
// video layer's event hook and, in a window run, opens the game controllers.
void KPADInit();
// Filter parameters of a channel: kept (HostKPADGetParams) and not applied,
// since host values are clean and injected ones come out as injected.
void KPADSetDistParam(int32_t chan, float playRadius, float sensitivity);
void KPADSetAccParam(int32_t chan, float playRadius, float sensitivity);
void KPADSetPosParam(int32_t chan, float playRadius, float sensitivity);
// The samples since the channel's last read, oldest first, at most `length`
// (see the top); 0 while no device is on the channel.
int32_t KPADRead(int32_t chan, KPADStatus* samples, uint32_t length);

// ---------------------------------------------------------------------------
// Host calls
// ---------------------------------------------------------------------------
// The translator the video layer's event pump calls (HostVISetEventHook) with
// each window event (an SDL_Event) it does not handle itself.  It depends
// only on the event, the picture's place in the window (from the window's
// size and the console's aspect) and the channels' states, so tests feed it
// synthetic events.  Without the game-controller subsystem (headless, tests)
// an added controller is attached by its number alone, without rumble or
// sensors.
void HostInputHandleEvent(const void* sdlEvent);

// The span w × h of screen pixels that the pointer's -1 ... 1 covers, centred
// on (320, 240): set by the input back end at each poll.  640 × 480 at start.
void HostKPADSetPointerSpan(float width, float height);

// The mouse as the engine's pointer cursor takes it at each poll: where it is
// (the screen point of the pointer span), the five buttons held (bit 0 left,
// 1 right, 2 middle, 3 and 4 the side buttons), those pressed and released
// again since the last take, and the wheel's notches since then (up positive).
struct HostKPADMouse {
  bool onPicture;
  float x, y;
  uint32_t held;
  uint32_t clicked;
  float wheel;
};
// Fills the mouse record and starts the next take's clicks and notches.
void HostKPADTakeMouse(HostKPADMouse& mouse);

// Injection replaces the host sources of a channel from the first call on.
// Queues samples (their values made finite and in range; trig and release are
// worked out as they are read).
void HostKPADInject(int32_t chan, const KPADStatus* samples, uint32_t count);
// A connected channel repeats its last sample at each read when nothing new
// is queued (a resting one when it never had one); a disconnected one reads
// nothing.
void HostKPADSetConnected(int32_t chan, bool connected);
// The parameters given to KPADSet...Param (0 dist, 1 acc, 2 pos).
void HostKPADGetParams(int32_t chan, int32_t which, float& playRadius, float& sensitivity);
// KPADRead calls since start-up, from any thread.
uint32_t HostKPADGetReadCount();
// The pointer of a channel's game controller (for tests of the right stick).
KPADVec2 HostKPADGetControllerPointer(int32_t chan);
// Every channel back to its host source, nothing queued, no controller, the
// window unknown, the motors off, the parameters and counts cleared, and the
// input script (HostSetInputScript) from its first step again.
void HostKPADReset();
