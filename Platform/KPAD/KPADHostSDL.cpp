// The host sources of the remotes: SDL's window events (keyboard, mouse,
// window size and focus) and game controllers, turned into channel states.
#include <SDL.h>

#include <cmath>

#include "InputChannels.h"
#include "Platform/HostReport.h"
#include "Platform/GXHost.h"
#include "Platform/TextInput.h"

namespace hostinput {

namespace {

// Divides SDL's m/s² readings into g in PadEvent: 9.80665 on y at rest becomes 1, then -1 with the
// sign change.
constexpr float kStandardGravity = 9.80665f;
// A trigger pressed beyond half its travel holds its button.
constexpr float kTriggerPressed = 0.5f;
// At most this many wheel notches of one event become button presses.
constexpr int32_t kMostNotches = 8;
// A motor that is on stays on this long unless stopped (SDL's rumble has a
// length; the layer renews it while the motor stays on).
constexpr uint32_t kRumbleMilliseconds = 60000;

// Keys whose presses type into the text-input kit while it is open.
bool TypesText(SDL_Keycode key) {
  // Arrow, function and keypad keys have key codes far above 0x7F, so they fall outside the range
  // and keep working as buttons while text is entered. The range stops before 0x7F, the code of
  // Delete.
  return (key >= 0x20 && key < 0x7F) || key == SDLK_BACKSPACE || key == SDLK_RETURN || key == SDLK_KP_ENTER;
}

// Returns the KPAD bit of a key, or 0 for a key without one, which SetKey takes as "nothing to
// do". Several keys may share a bit, for example Return, keypad Enter and Space on A.
uint32_t KeyButton(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE:
      return KPAD_BUTTON_A;
    case SDLK_BACKSPACE:
      return KPAD_BUTTON_B;
    case SDLK_1:
      return KPAD_BUTTON_1;
    case SDLK_2:
      return KPAD_BUTTON_2;
    case SDLK_LEFT:
      return KPAD_BUTTON_LEFT;
    case SDLK_RIGHT:
      return KPAD_BUTTON_RIGHT;
    case SDLK_UP:
      return KPAD_BUTTON_UP;
    case SDLK_DOWN:
      return KPAD_BUTTON_DOWN;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
      return KPAD_BUTTON_MINUS;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS:
      return KPAD_BUTTON_PLUS;
    case SDLK_ESCAPE:
    case SDLK_HOME:
      return KPAD_BUTTON_HOME;
    case SDLK_z:
      return KPAD_BUTTON_Z;
    case SDLK_c:
      return KPAD_BUTTON_C;
    default:
      return 0;
  }
}

// Same contract as KeyButton: 0 means the button is not mapped and PadEvent drops the event. The
// analog triggers are not here, because SDL reports them as axes; they give Z and C in PadEvent.
uint32_t PadButton(uint8_t button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return KPAD_BUTTON_A;
    case SDL_CONTROLLER_BUTTON_B:
      return KPAD_BUTTON_B;
    case SDL_CONTROLLER_BUTTON_X:
      return KPAD_BUTTON_1;
    case SDL_CONTROLLER_BUTTON_Y:
    case SDL_CONTROLLER_BUTTON_START:
      return KPAD_BUTTON_2;
    case SDL_CONTROLLER_BUTTON_BACK:
    case SDL_CONTROLLER_BUTTON_GUIDE:
      return KPAD_BUTTON_HOME;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return KPAD_BUTTON_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return KPAD_BUTTON_RIGHT;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return KPAD_BUTTON_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return KPAD_BUTTON_DOWN;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return KPAD_BUTTON_MINUS;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return KPAD_BUTTON_PLUS;
    default:
      return 0;
  }
}

uint32_t MouseButton(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return kMouseLeft;
    case SDL_BUTTON_RIGHT:
      return kMouseRight;
    case SDL_BUTTON_MIDDLE:
      return kMouseMiddle;
    case SDL_BUTTON_X1:
      return kMouseSide1;
    case SDL_BUTTON_X2:
      return kMouseSide2;
    default:
      return 0;
  }
}

// Scales a signed 16-bit axis to -1..1. The range is lopsided, so -32768 / 32767 comes out just
// below -1 and is clamped.
float Axis(int16_t value) {
  const float v = value / 32767.0f;
  return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

// Gives the controller the lowest channel without a pad, so a gap left by Detach is filled before
// any higher channel. The id is what later events carry and what ChannelOfPad searches for. The
// handle may be null, for a pad with no opened SDL device behind it.
void Attach(State& s, int32_t id, SDL_GameController* handle) {
  if (ChannelOfPad(s, id) >= 0) return;
  for (int32_t c = 0; c < kChannels; ++c) {
    Channel& ch = s.channels[c];
    if (ch.pad.attached) continue;
    // Starts from a fresh Pad so that no buttons, stick positions or acceleration of an earlier
    // controller carry over. This has to come before the fields below are filled in.
    ch.pad = Pad();
    ch.pad.attached = true;
    ch.pad.id = id;
    ch.pad.handle = handle;
    if (!ch.injected) ch.refused = false;
    if (handle) {
#if SDL_VERSION_ATLEAST(2, 0, 14)
      // SDL leaves controller sensors off until asked, so without this call no
      // SDL_CONTROLLERSENSORUPDATE events would reach PadEvent.
      if (SDL_GameControllerHasSensor(handle, SDL_SENSOR_ACCEL))
        SDL_GameControllerSetSensorEnabled(handle, SDL_SENSOR_ACCEL, SDL_TRUE);
#endif
      HostReport("input: game controller \"%s\" is remote %d", SDL_GameControllerName(handle), c);
    }
    QueueHostSample(s, c);
    return;
  }
  // A fifth controller is ignored.
  if (handle) SDL_GameControllerClose(handle);
}

// Frees the channel of a removed controller; an id that holds no channel is ignored. The other
// pads keep their channels, so remote numbers don't shift.
void Detach(State& s, int32_t id) {
  const int32_t c = ChannelOfPad(s, id);
  if (c < 0) return;
  Channel& ch = s.channels[c];
  // Must run before the reset below, which would drop the only stored copy of the handle while the
  // device was still open.
  ClosePad(ch.pad);
  ch.pad = Pad();
  if (c == 0) s.channel0PadPointer = false;
  // Channel 0 also carries the keyboard and mouse, so it gets a new sample once the pad's state is
  // gone.
  if (c == 0) QueueHostSample(s, 0);
}

// Queues a sample only when the combined key bits change. With Return held, pressing Space sets
// the A bit again, s.keys stays equal to before, and nothing is queued.
void SetKey(State& s, SDL_Keycode key, bool down) {
  const uint32_t bit = KeyButton(key);
  if (!bit) return;
  const uint32_t before = s.keys;
  s.keys = down ? (s.keys | bit) : (s.keys & ~bit);
  if (s.keys != before) QueueHostSample(s, 0);
}

// Keeps three views of the buttons: held follows the live state, pressedSinceTake remembers a
// press even after its release, and clicked records a release whose press is still remembered.
void SetMouseButton(State& s, uint8_t button, bool down) {
  const uint32_t bit = MouseButton(button);
  if (!bit) return;
  Mouse& m = s.mouse;
  if (down) {
    m.held |= bit;
    m.pressedSinceTake |= bit;
  } else {
    m.held &= ~bit;
    // A press and release handled back to back leave held clear, but the bit stays in both
    // pressedSinceTake and clicked, so a quick click is not lost.
    if (m.pressedSinceTake & bit) m.clicked |= bit;
  }
  QueueHostSample(s, 0);
}

// The full notch count goes into the mouse's wheel total, while only the button presses are
// capped: 12 notches add 12 to the total but make 8 presses.
void Wheel(State& s, int32_t notches) {
  s.mouse.wheel += static_cast<float>(notches);
  const uint32_t bit = notches > 0 ? KPAD_BUTTON_PLUS : KPAD_BUTTON_MINUS;
  const int32_t count = notches > 0 ? notches : -notches;
  // Each notch is queued as a press and then a release, so that consecutive notches stay separate
  // presses and don't merge into one long hold. Three notches queue six samples.
  for (int32_t i = 0; i < count && i < kMostNotches; ++i) {
    s.keys |= bit;
    QueueHostSample(s, 0);
    s.keys &= ~bit;
    QueueHostSample(s, 0);
  }
}

// Handles controller events by SDL instance id; ids on no channel are ignored. Button changes and
// trigger crossings queue a sample, while sticks and acceleration only update the stored Pad. The
// caller, HostInputHandleEvent, already holds the state's lock.
void PadEvent(State& s, const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const int32_t c = ChannelOfPad(s, e.cbutton.which);
      const uint32_t bit = PadButton(e.cbutton.button);
      if (c < 0 || !bit) return;
      Pad& pad = s.channels[c].pad;
      pad.buttons = e.type == SDL_CONTROLLERBUTTONDOWN ? (pad.buttons | bit) : (pad.buttons & ~bit);
      QueueHostSample(s, c);
      return;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const int32_t c = ChannelOfPad(s, e.caxis.which);
      if (c < 0) return;
      Pad& pad = s.channels[c].pad;
      const float v = Axis(e.caxis.value);
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
          pad.left.x = v;
          break;
        case SDL_CONTROLLER_AXIS_LEFTY:
          // SDL's stick y grows downwards, so the sign is turned to make up positive: a stick
          // pushed fully up reads -1 from Axis and is stored as 1.
          pad.left.y = -v;
          break;
        case SDL_CONTROLLER_AXIS_RIGHTX:
          pad.right.x = v;
          break;
        case SDL_CONTROLLER_AXIS_RIGHTY:
          pad.right.y = -v;
          break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
          // Triggers rest at 0 and reach 32767. A value of 16383 scales to just under 0.5 and
          // leaves the button up; 16384 is just over and presses it.
          const uint32_t bit = e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? KPAD_BUTTON_Z : KPAD_BUTTON_C;
          // The triggers have a mask of their own, so button events can't disturb it. A moving
          // trigger sends many axis events, and comparing with the old mask queues a sample only
          // when the threshold is crossed.
          const uint32_t before = pad.triggers;
          pad.triggers = v > kTriggerPressed ? (pad.triggers | bit) : (pad.triggers & ~bit);
          if (pad.triggers != before) QueueHostSample(s, c);
          break;
        }
        default:
          break;
      }
      return;
    }
#if SDL_VERSION_ATLEAST(2, 0, 14)
    case SDL_CONTROLLERSENSORUPDATE: {
      const int32_t c = ChannelOfPad(s, e.csensor.which);
      if (c < 0 || e.csensor.sensor != SDL_SENSOR_ACCEL) return;
      Pad& pad = s.channels[c].pad;
      // SDL reports m/s² with +y up; the remote reads g, (0, -1, 0) at rest.
      const KPADVec3 acc{-e.csensor.data[0] / kStandardGravity, -e.csensor.data[1] / kStandardGravity,
                         -e.csensor.data[2] / kStandardGravity};
      // One bad component rejects the whole reading and the last good one stays. hasAcc turns true
      // only with the first finite reading.
      if (std::isfinite(acc.x) && std::isfinite(acc.y) && std::isfinite(acc.z)) {
        pad.acc = acc;
        pad.hasAcc = true;
      }
      return;
    }
#endif
    default:
      return;
  }
}

}  // namespace

// May be called again: once controllersOpen is set it returns at once, and after a failed start
// the next call tries the whole sequence anew.
void OpenControllers(State& s) {
  // Only a window run reads the desktop's devices: headless runs and tests
  // read the same input on every machine.
  if (s.controllersOpen || HostGXGetBackend() != HostGXBackendKind::OpenGLWindow) return;
  // The window's size as the input starts; later changes come as events.
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    // Gives the window whose GL context is current on the calling thread. If there is none, the
    // size and focus keep their old values until window events arrive.
    if (SDL_Window* pWindow = SDL_GL_GetCurrentWindow()) {
      SDL_GetWindowSize(pWindow, &s.windowWidth, &s.windowHeight);
      s.mouse.focus = SDL_GetMouseFocus() == pWindow;
    }
  }
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    HostReport("input: no game controllers (%s)", SDL_GetError());
    return;
  }
  s.controllersOpen = true;
  // Controllers already plugged in arrive as added events at the next pump.
}

// Does nothing for pads attached without a device handle.
void PadRumble(Pad& pad, bool on) {
  if (!pad.handle) return;
  SDL_GameController* handle = static_cast<SDL_GameController*>(pad.handle);
  // Drives both motors at full strength, or stops them with zero strength and length. A new rumble
  // call replaces the one that is running.
  SDL_GameControllerRumble(handle, on ? 0xFFFF : 0, on ? 0xFFFF : 0, on ? kRumbleMilliseconds : 0);
}

// Only the empty and low levels count as low. Unknown, which SDL reports when it can't tell, and
// wired both give false, as does a pad without a handle.
bool PadLowBattery(const Pad& pad) {
  if (!pad.handle) return false;
  SDL_Joystick* joystick = SDL_GameControllerGetJoystick(static_cast<SDL_GameController*>(pad.handle));
  const SDL_JoystickPowerLevel level = SDL_JoystickCurrentPowerLevel(joystick);
  return level == SDL_JOYSTICK_POWER_EMPTY || level == SDL_JOYSTICK_POWER_LOW;
}

// Clearing the handle makes a second call harmless and keeps PadRumble and PadLowBattery from
// using a closed device.
void ClosePad(Pad& pad) {
  if (pad.handle) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad.handle));
  pad.handle = nullptr;
}

}  // namespace hostinput

using namespace hostinput;

// Entry point for one event; sdlEvent must point to an SDL_Event, and null is ignored. The lock is
// held for the whole event, so the helpers above change State without locking, and the mutex is
// recursive, so the same thread may take it again further down.
void HostInputHandleEvent(const void* sdlEvent) {
  if (!sdlEvent) return;
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
  State& s = Pads();
  std::lock_guard<std::recursive_mutex> lk(s.lock);
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // While the text-input kit is open, the keys that type (printable
      // characters, Backspace and Enter) go to it and press no button; their
      // releases still reach the buttons, so a key held as it opened is let go.
      if (e.type == SDL_KEYDOWN && textinput::IsAnyKitOpen() && TypesText(e.key.keysym.sym)) {
        // Backspace and Enter produce no SDL_TEXTINPUT event, so they are typed from here.
        // Printable keys only return: their characters come through SDL_TEXTINPUT, with Shift and
        // the keyboard layout already applied.
        if (e.key.keysym.sym == SDLK_BACKSPACE) HostTextInputType("\b");
        if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) HostTextInputType("\r");
        return;
      }
      // A held key's repeats add nothing.
      if (e.key.repeat) return;
      SetKey(s, e.key.keysym.sym, e.type == SDL_KEYDOWN);
      return;
    case SDL_TEXTINPUT:
      if (textinput::IsAnyKitOpen()) HostTextInputType(e.text.text);
      return;
    case SDL_MOUSEMOTION:
      s.mouse.known = true;
      s.mouse.focus = true;
      s.mouse.x = e.motion.x;
      s.mouse.y = e.motion.y;
      // Motion clears this flag, whereas a click or a wheel turn leaves it as it is. No sample is
      // queued for motion; only the stored position changes.
      s.channel0PadPointer = false;
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      s.mouse.known = true;
      // The position comes with the button event as well, so a click counts where it happened even
      // if no motion event came before it.
      s.mouse.x = e.button.x;
      s.mouse.y = e.button.y;
      SetMouseButton(s, e.button.button, e.type == SDL_MOUSEBUTTONDOWN);
      return;
    case SDL_MOUSEWHEEL: {
      int32_t notches = e.wheel.y;
      // With flipped ("natural") scrolling SDL reports the opposite sign; turning it back makes -2
      // into 2, so the same wheel direction gives the same button.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      if (notches != 0) Wheel(s, notches);
      return;
    }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        // SDL may send both events for one resize. Each carries the new size, so handling both
        // just stores the same values twice.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          s.windowWidth = e.window.data1 > 0 ? e.window.data1 : 0;
          s.windowHeight = e.window.data2 > 0 ? e.window.data2 : 0;
          break;
        case SDL_WINDOWEVENT_ENTER:
          s.mouse.focus = true;
          break;
        case SDL_WINDOWEVENT_LEAVE:
          s.mouse.focus = false;
          break;
        default:
          break;
      }
      return;
    case SDL_CONTROLLERDEVICEADDED:
      if (s.controllersOpen) {
        // For an added event, which is a device index, not an instance id. The device has to be
        // opened first to learn the instance id that all its later events use.
        SDL_GameController* handle = SDL_GameControllerOpen(e.cdevice.which);
        if (!handle) return;
        Attach(s, SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle)), handle);
      } else {
        // With the controller subsystem not opened here, the event's number serves directly as the
        // id and there is no handle, so rumble and battery queries do nothing for this pad.
        Attach(s, e.cdevice.which, nullptr);
      }
      return;
    case SDL_CONTROLLERDEVICEREMOVED:
      // Unlike the added event, the removed event carries the instance id, which matches the id
      // stored by Attach.
      Detach(s, e.cdevice.which);
      return;
    default:
      PadEvent(s, e);
      return;
  }
}
