// The remote reading library (see KPAD.h): channels, injection, the input
// script and the reads.
#include "Platform/KPAD.h"

#include <cmath>
#include <cstring>

#include "InputChannels.h"
#include "Platform/HostInputScript.h"
#include "Platform/VI.h"

namespace hostinput {

namespace {

// The right stick's pointer: no movement inside the dead zone, and full
// deflection crosses the picture (2 units of pos) in 1.5 s.
constexpr float kStickDeadZone = 0.2f;
constexpr float kPointerUnitsPerSecond = 2.0f / 1.5f;
// A long pause (a debugger, a slow start) moves the pointer no further than this.
constexpr float kLongestStep = 0.25f;

// Unlike Clamp, the caller picks the fallback here, so a broken magnitude can be replaced by one
// worked out from its vector.
float Finite(float v, float otherwise) { return std::isfinite(v) ? v : otherwise; }
// NaN would fail both comparisons and pass through unchanged, so it is caught first. Infinity also
// becomes 0, not an end of the range, so every range passed in has to contain 0, as -1 to 1 does.
float Clamp(float v, float low, float high) {
  if (!std::isfinite(v)) return 0.0f;
  return v < low ? low : (v > high ? high : v);
}
float Length(const KPADVec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

bool SaneAcc(const KPADVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Zeroes the whole struct before setting fields, since KPADRead compares samples byte for byte and
// stray bytes would make equal samples look different.
KPADStatus Resting() {
  KPADStatus s;
  std::memset(&s, 0, sizeof(s));
  s.acc = KPADVec3{0.0f, -1.0f, 0.0f};
  s.acc_value = 1.0f;
  s.horizon = KPADVec2{1.0f, 0.0f};
  s.dist = KPAD_HOST_DISTANCE;
  s.dev_type = WPAD_DEV_REMOTE;
  s.ex_status.stick_ext.acc = KPADVec3{0.0f, -1.0f, 0.0f};
  s.ex_status.stick_ext.acc_value = 1.0f;
  return s;
}

// The pointer of channel 0 from the mouse: over window column c of a picture
// shown n columns wide, x = (2 (c + 0.5) / n - 1) × w / (w - 1) for a span w
// wide, which the back end's pointer formula turns back into the screen
// point under the mouse.
bool MousePos(const State& s, KPADVec2& pos) {
  // On every false return pos keeps the caller's value, so callers set it beforehand.
  if (!s.mouse.known || !s.mouse.focus || s.windowWidth <= 0 || s.windowHeight <= 0) return false;
  int32_t px = 0, py = 0, pw = 0, ph = 0;
  HostVIFitPicture(s.windowWidth, s.windowHeight, px, py, pw, ph);
  // Taken relative to the picture's corner, so a mouse over the black bars gives a value outside 0
  // to pw - 1 or 0 to ph - 1 and counts as off the picture.
  const int32_t c = s.mouse.x - px, r = s.mouse.y - py;
  if (pw <= 0 || ph <= 0 || c < 0 || c >= pw || r < 0 || r >= ph) return false;
  const float w = s.spanWidth > 1.0f ? s.spanWidth : 2.0f, h = s.spanHeight > 1.0f ? s.spanHeight : 2.0f;
  // With a picture and a span both 640 wide, column 0 gives (1/640 - 1) × 640/639 = -1 and column
  // 639 gives 1. In a picture 1280 wide, column 0 comes to about -1.0008, which the clamp brings
  // back to -1.
  pos.x = Clamp((2.0f * (c + 0.5f) / pw - 1.0f) * w / (w - 1.0f), -1.0f, 1.0f);
  pos.y = Clamp((2.0f * (r + 0.5f) / ph - 1.0f) * h / (h - 1.0f), -1.0f, 1.0f);
  return true;
}

// Moves a controller's pointer with its right stick over the time since the
// channel's last read.
void MovePadPointer(State& s, int32_t chan) {
  Channel& ch = s.channels[chan];
  const OSTime now = OSGetTime();
  float seconds = ch.hasLastRead ? static_cast<float>(now - ch.lastRead) / OS_TIMER_CLOCK : 0.0f;
  // The time is stored before the early returns, so a spell with no controller or a centred stick
  // does not add up into one jump later.
  ch.lastRead = now;
  ch.hasLastRead = true;
  if (!ch.pad.attached || seconds <= 0.0f) return;
  if (seconds > kLongestStep) seconds = kLongestStep;
  const float m = std::sqrt(ch.pad.right.x * ch.pad.right.x + ch.pad.right.y * ch.pad.right.y);
  if (m <= kStickDeadZone) return;
  // Dividing by m leaves only the stick's direction, and the rest is a speed from 0 at the dead
  // zone's edge to 1. For x = 0.6, y = 0, the speed is (0.6 - 0.2) / 0.8 = 0.5, so the pointer
  // moves 0.5 × 1.333 = 0.667 units a second. A diagonal with m above 1 is held to full speed.
  const float scale = (m > 1.0f ? 1.0f : (m - kStickDeadZone) / (1.0f - kStickDeadZone)) / m;
  const float step = scale * kPointerUnitsPerSecond * seconds;
  ch.pad.pointer.x = Clamp(ch.pad.pointer.x + ch.pad.right.x * step, -1.0f, 1.0f);
  // Subtracted because the sticks count y upwards while pos.y grows down the picture.
  ch.pad.pointer.y = Clamp(ch.pad.pointer.y - ch.pad.right.y * step, -1.0f, 1.0f);
  // From here on HostSample prefers this pointer to the mouse on channel 0.
  if (chan == 0) s.channel0PadPointer = true;
}

// Script steps of a channel whose frame has been presented.
void ApplyScript(State& s, int32_t chan) {
  const std::vector<HostInputStep>& steps = HostGetInputScript();
  // Each channel walks the whole step list with its own index, passing over the other channels'
  // steps, so a step is applied once however often the channel is read.
  size_t& next = s.scriptNext[chan];
  const uint32_t presented = HostOSFramesPresented();
  Channel& ch = s.channels[chan];
  for (; next < steps.size(); ++next) {
    const HostInputStep& step = steps[next];
    // Stopping at the first step that is not yet due relies on the steps being in frame order; an
    // earlier frame listed after a later one would wait for it.
    if (static_cast<uint32_t>(step.frame) > presented) break;
    if (step.channel != chan) continue;
    if (!ch.hasScript) {
      ch.script = Resting();
      ch.hasScript = true;
    }
    ch.injected = true;
    ch.refused = false;
    KPADStatus& st = ch.script;
    switch (step.kind) {
      case HostInputStep::Pointer: {
        const float w = s.spanWidth > 1.0f ? s.spanWidth : 2.0f, h = s.spanHeight > 1.0f ? s.spanHeight : 2.0f;
        // The inverse of the screen point in HostKPADTakeMouse: with a span of 640, x = 0 gives
        // -1, 319.5 gives 0 and 639 gives 1. The small margin in the next test keeps rounding from
        // turning an edge point into one off the picture.
        const float x = 2.0f * (step.x - 319.5f) / (w - 1.0f), y = 2.0f * (step.y - 239.5f) / (h - 1.0f);
        const bool on = x >= -1.0001f && x <= 1.0001f && y >= -1.0001f && y <= 1.0001f;
        st.pos = KPADVec2{Clamp(x, -1.0f, 1.0f), Clamp(y, -1.0f, 1.0f)};
        st.dpd_valid_fg = on ? 1 : 0;
        break;
      }
      case HostInputStep::PointerOff:
        st.dpd_valid_fg = 0;
        break;
      case HostInputStep::Press:
        st.hold |= step.buttons;
        break;
      case HostInputStep::Release:
        st.hold &= ~step.buttons;
        break;
      case HostInputStep::Stick:
        st.dev_type = WPAD_DEV_STICK_EXTENSION;
        st.ex_status.stick_ext.stick = KPADVec2{step.x, step.y};
        break;
      case HostInputStep::StickOff:
        st.dev_type = WPAD_DEV_REMOTE;
        st.ex_status.stick_ext.stick = KPADVec2{0.0f, 0.0f};
        break;
      case HostInputStep::Connect:
        break;
      case HostInputStep::Remove:
        // The continue skips the reconnection and the queued sample below. The built state stays
        // in ch.script, so a later step brings the channel back with the same buttons held and the
        // same pointer.
        ch.injectedConnected = false;
        ch.queue.clear();
        continue;
    }
    ch.injectedConnected = true;
    // Every step queues its own sample, so a press and a release that fall due in the same read
    // stay two separate changes.
    ch.queue.push_back(st);
  }
}

// Injection takes a channel over from its host source (what the host had
// queued goes); with `attach` a refused device counts as attached again.
void TakeOver(Channel& ch, bool attach) {
  // Only the first takeover clears the queue; later calls must keep the injected samples that are
  // still waiting.
  if (!ch.injected) ch.queue.clear();
  ch.injected = true;
  if (attach) ch.refused = false;
}

void CompleteInfoRequest(State& s, int32_t chan) {
  Channel& ch = s.channels[chan];
  if (!ch.pendingInfo) return;
  WPADInfo* pInfo = ch.pendingInfo;
  WPADCallback callback = ch.pendingCallback;
  // Cleared before the callback runs, so that a new request made inside it is not wiped. The
  // callback runs with the lock held, which works for calls back into this layer on the same
  // thread because the mutex is recursive.
  ch.pendingInfo = nullptr;
  ch.pendingCallback = nullptr;
  const bool present = DevicePresent(s, chan);
  std::memset(pInfo, 0, sizeof(*pInfo));
  if (present) {
    pInfo->lowBat = ch.injected ? ch.lowBattery : PadLowBattery(ch.pad);
    pInfo->battery = pInfo->lowBat ? 1 : 4;
    pInfo->attach = ch.injected ? ch.previous.dev_type != WPAD_DEV_REMOTE : ch.pad.attached;
    pInfo->led = static_cast<uint8_t>(1u << chan);
  }
  if (callback) callback(chan, present ? WPAD_ERR_NONE : WPAD_ERR_NO_CONTROLLER);
}

}  // namespace

State& Pads() {
  static State* s = new State();  // never destroyed: events may arrive during exit
  return *s;
}

// Refusal overrides everything else. An injected channel marked as disconnected still counts as
// present while samples are queued, so those are delivered first. Without injection, channel 0 is
// present even with no controller, as the keyboard and mouse drive it.
bool DevicePresent(const State& s, int32_t chan) {
  const Channel& ch = s.channels[chan];
  if (ch.refused) return false;
  if (ch.injected) return ch.injectedConnected || !ch.queue.empty();
  return chan == 0 || ch.pad.attached;
}

int32_t ChannelOfPad(const State& s, int32_t id) {
  for (int32_t c = 0; c < kChannels; ++c)
    if (s.channels[c].pad.attached && s.channels[c].pad.id == id) return c;
  return -1;
}

void Sanitise(KPADStatus& k) {
  // The vector is repaired before its magnitude, because the fallback for acc_value is the
  // vector's length.
  if (!SaneAcc(k.acc)) k.acc = KPADVec3{0.0f, -1.0f, 0.0f};
  k.acc_value = Finite(k.acc_value, Length(k.acc));
  k.acc_speed = Finite(k.acc_speed, 0.0f);
  k.pos = KPADVec2{Clamp(k.pos.x, -1.0f, 1.0f), Clamp(k.pos.y, -1.0f, 1.0f)};
  if (!std::isfinite(k.horizon.x) || !std::isfinite(k.horizon.y)) k.horizon = KPADVec2{1.0f, 0.0f};
  k.dist = Finite(k.dist, KPAD_HOST_DISTANCE);
  KPADStickExtension& e = k.ex_status.stick_ext;
  e.stick = KPADVec2{Clamp(e.stick.x, -1.0f, 1.0f), Clamp(e.stick.y, -1.0f, 1.0f)};
  if (!SaneAcc(e.acc)) e.acc = KPADVec3{0.0f, -1.0f, 0.0f};
  e.acc_value = Finite(e.acc_value, Length(e.acc));
  e.acc_speed = Finite(e.acc_speed, 0.0f);
  KPADTwoSticks& t = k.ex_status.two_sticks;
  t.lstick = KPADVec2{Clamp(t.lstick.x, -1.0f, 1.0f), Clamp(t.lstick.y, -1.0f, 1.0f)};
  t.rstick = KPADVec2{Clamp(t.rstick.x, -1.0f, 1.0f), Clamp(t.rstick.y, -1.0f, 1.0f)};
  k.dpd_valid_fg = k.dpd_valid_fg > 0 ? 1 : 0;
}

// Not a pure query: each call moves lastHostAcc on, so acc_speed is the change since the previous
// call for this channel, whether that came from a read or from QueueHostSample.
KPADStatus HostSample(State& s, int32_t chan) {
  Channel& ch = s.channels[chan];
  KPADStatus k = Resting();
  const Pad& pad = ch.pad;
  k.hold = pad.buttons | pad.triggers;
  if (chan == 0) {
    k.hold |= s.keys;
    if (s.mouse.held & kMouseLeft) k.hold |= KPAD_BUTTON_A;
    if (s.mouse.held & kMouseRight) k.hold |= KPAD_BUTTON_B;
    if (s.mouse.held & kMouseMiddle) k.hold |= KPAD_BUTTON_1;
  }
  // Other channels use their controller's pointer at once; channel 0 stays with the mouse until
  // the right stick has moved the pointer.
  if (pad.attached && (chan != 0 || s.channel0PadPointer)) {
    k.pos = pad.pointer;
    k.dpd_valid_fg = 1;
  } else if (chan == 0) {
    k.dpd_valid_fg = MousePos(s, k.pos) ? 1 : 0;
  }
  if (pad.attached) {
    k.dev_type = WPAD_DEV_STICK_EXTENSION;
    k.ex_status.stick_ext.stick = pad.left;
    if (pad.hasAcc) k.acc = pad.acc;
  }
  Sanitise(k);
  // Worked out again because the controller's acceleration may have replaced the resting one that
  // acc_value belonged to.
  k.acc_value = Length(k.acc);
  const KPADVec3 d{k.acc.x - ch.lastHostAcc.x, k.acc.y - ch.lastHostAcc.y, k.acc.z - ch.lastHostAcc.z};
  k.acc_speed = Length(d);
  ch.lastHostAcc = k.acc;
  return k;
}

void QueueHostSample(State& s, int32_t chan) {
  Channel& ch = s.channels[chan];
  if (ch.injected || !DevicePresent(s, chan)) return;
  ch.queue.push_back(HostSample(s, chan));
  // A flood of events between two reads keeps only what a read can deliver.
  while (ch.queue.size() > 4 * KPAD_MAX_READ_BUFS) {
    // The dropped sample's buttons pass to the next one, so a short press is still seen, if a
    // sample late.
    const uint32_t hold = ch.queue.front().hold;
    ch.queue.pop_front();
    ch.queue.front().hold |= hold;
  }
}

}  // namespace hostinput

using namespace hostinput;

KPADStatus KPADRestingSample() { return Resting(); }

void KPADInit() {
  State& s = Pads();
  std::lock_guard<std::recursive_mutex> lk(s.lock);
  HostVISetEventHook(HostInputHandleEvent);
  OpenControllers(s);
}

static void SetParam(int32_t chan, int32_t which, float playRadius, float sensitivity) {
  if (chan < 0 || chan >= kChannels) return;
  State& s = Pads();
  std::lock_guard<std::recursive_mutex> lk(s.lock);
  s.channels[chan].params[which][0] = playRadius;
  s.channels[chan].params[which][1] = sensitivity;
}
void KPADSetDistParam(int32_t chan, float playRadius, float sensitivity) { SetParam(chan, 0, playRadius, sensitivity); }
void KPADSetAccParam(int32_t chan, float playRadius, float sensitivity) { SetParam(chan, 1, playRadius, sensitivity); }
void KPADSetPosParam(int32_t chan, float playRadius, float sensitivity) { SetParam(chan, 2, playRadius, sensitivity); }

int32_t KPADRead(int32_t chan, KPADStatus* samples, uint32_t length) {
  State& s = Pads();
  // Counted before the arguments are checked, so calls that return 0 count too. The counter is
  // atomic, so it needs no lock here or in HostKPADGetReadCount.
  s.reads.fetch_add(1, std::memory_order_relaxed);
  if (chan < 0 || chan >= kChannels || !samples || length == 0) return 0;
  std::lock_guard<std::recursive_mutex> lk(s.lock);
  Channel& ch = s.channels[chan];
  // The script goes first, so that the information request and the presence test see connections
  // and removals due at this frame. The request is completed before the absent case returns,
  // otherwise it would never report a missing device.
  ApplyScript(s, chan);
  CompleteInfoRequest(s, chan);
  if (!DevicePresent(s, chan)) {
    ch.queue.clear();
    // The pointer's clock restarts when the device returns. ch.previous is kept, so a button held
    // both before and after the gap gives no new trig.
    ch.hasLastRead = false;
    return 0;
  }
  if (ch.injected) {
    // A connected channel with nothing new repeats its last sample; as hold is unchanged, trig and
    // release come out as 0.
    if (ch.queue.empty()) ch.queue.push_back(ch.hasPrevious ? ch.previous : Resting());
  } else {
    // Must come before HostSample, which copies the pointer into the sample.
    MovePadPointer(s, chan);
    const KPADStatus now = HostSample(s, chan);
    // The current state is added only if it differs from the newest queued sample, or if the queue
    // is empty, so a present device always delivers at least one sample.
    if (ch.queue.empty() || std::memcmp(&ch.queue.back(), &now, sizeof(now)) != 0) ch.queue.push_back(now);
  }
  // The newest `length` samples; the older ones' buttons join the oldest kept.
  uint32_t older = 0;
  while (ch.queue.size() > length) {
    older |= ch.queue.front().hold;
    ch.queue.pop_front();
  }
  // With length 1 and a queue of A pressed, then A released, the one sample kept reports A as held
  // and triggered; the release follows at the next read. The queue cannot be empty here, since
  // both branches above leave a sample and length is at least 1.
  ch.queue.front().hold |= older;
  int32_t count = 0;
  // Edges are chained from the last sample of the previous read, so none is lost or repeated
  // between reads. After a hold of A, a sample holding A and B gets trig B and release 0. Samples
  // are written oldest first.
  uint32_t previousHold = ch.hasPrevious ? ch.previous.hold : 0;
  for (KPADStatus& k : ch.queue) {
    k.trig = k.hold & ~previousHold;
    k.release = previousHold & ~k.hold;
    previousHold = k.hold;
    samples[count++] = k;
  }
  ch.previous = ch.queue.back();
  ch.hasPrevious = true;
  ch.queue.clear();
  return count;
}

void HostKPADSetPointerSpan(float width, float height) {
  // A span below 2 is ignored, which keeps the divisions by the span less 1 well away from zero.
  if (!std::isfinite(width) || !std::isfinite(height) || width < 2.0f || height < 2.0f) return;
  State& s = Pads();
  std::lock_guard<std::recursive_mutex> lk(s.lock);
  s.spanWidth = width;
  s.spanHeight = height;
}

void HostKPADTakeMouse(HostKPADMouse& mouse) {
  State& s = Pads();
  std::lock_guard<std::recursive_mutex> lk(s.lock);
  // Off the picture this stays 0, so the caller gets the centre, 319.5 and 239.5, and has to look
  // at onPicture.
  KPADVec2 pos{0, 0};
  mouse.onPicture = MousePos(s, pos);
  // The screen point of the back end's pointer formula at range 1.
  mouse.x = (pos.x * (s.spanWidth - 1.0f) * 0.5f - 0.5f) + 320.0f;
  mouse.y = (pos.y * (s.spanHeight - 1.0f) * 0.5f - 0.5f) + 240.0f;
  mouse.held = s.mouse.held;
  mouse.clicked = s.mouse.clicked;
  mouse.wheel = s.mouse.wheel;
  // Clicks and wheel movement are handed over once, so a second caller in the same frame would
  // find none; held buttons stay.
  s.mouse.clicked = 0;
  s.mouse.pressedSinceTake = 0;
  s.mouse.wheel = 0.0f;
}

// Does not mark the channel as connected: without HostKPADSetConnected or a script step, the
// device is gone again once a read has taken the queued samples. With null samples or a count of 0
// the channel is still taken over.
void HostKPADInject(int32_t chan, const KPADStatus* samples, uint32_t count) {
  if (chan < 0 || chan >= kChannels) return;
  State& s = Pads();
  std::lock_guard<std::recursive_mutex> lk(s.lock);
  Channel& ch = s.channels[chan];
  TakeOver(ch, true);
  for (uint32_t i = 0; samples && i < count; ++i) {
    KPADStatus k = samples[i];
    Sanitise(k);
    ch.queue.push_back(k);
  }
}

void HostKPADSetConnected(int32_t chan, bool connected) {
  if (chan < 0 || chan >= kChannels) return;
  State& s = Pads();
  std::lock_guard<std::recursive_mutex> lk(s.lock);
  Channel& ch = s.channels[chan];
  TakeOver(ch, connected);
  ch.injectedConnected = connected;
}

void HostKPADGetParams(int32_t chan, int32_t which, float& playRadius, float& sensitivity) {
  // Set first, so a bad channel or index yields zeros instead of leaving the caller's variables
  // untouched.
  playRadius = sensitivity = 0.0f;
  if (chan < 0 || chan >= kChannels || which < 0 || which > 2) return;
  State& s = Pads();
  std::lock_guard<std::recursive_mutex> lk(s.lock);
  playRadius = s.channels[chan].params[which][0];
  sensitivity = s.channels[chan].params[which][1];
}

uint32_t HostKPADGetReadCount() { return Pads().reads.load(std::memory_order_relaxed); }

KPADVec2 HostKPADGetControllerPointer(int32_t chan) {
  if (chan < 0 || chan >= kChannels) return KPADVec2{0, 0};
  State& s = Pads();
  std::lock_guard<std::recursive_mutex> lk(s.lock);
  return s.channels[chan].pad.pointer;
}

void HostKPADReset() {
  State& s = Pads();
  std::lock_guard<std::recursive_mutex> lk(s.lock);
  for (Channel& ch : s.channels) {
    // Closed before the assignment below overwrites the handle. That assignment also drops a
    // pending information request without calling its callback.
    ClosePad(ch.pad);
    ch = Channel();
  }
  s.keys = 0;
  s.mouse = Mouse();
  s.windowWidth = s.windowHeight = 0;
  s.spanWidth = 640.0f;
  s.spanHeight = 480.0f;
  s.channel0PadPointer = false;
  // Starts the script over: the next read of a channel applies again every step whose frame has
  // already been presented.
  for (size_t& next : s.scriptNext) next = 0;
}
