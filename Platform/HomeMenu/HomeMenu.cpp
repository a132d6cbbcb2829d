// The Home-button menu: its state, its controller handling and its drawing
// through the installed sink (see Platform/HomeMenu.h).
#include "Platform/HomeMenu.h"

#include <cmath>

#include "Platform/HostReport.h"

namespace {

// Built-in look and layout (the disc's "config.txt" and layout files say the
// same).
constexpr HostHBMLook kBuiltInLook = {0x00000080, 0x283038FF, 0x3C4A5AFF, 0x4C8CD8FF, 0xFFFFFFFF, 20, 28, 8};
// Menu coordinates have the origin in the centre and y pointing up: button 0 spans y -90 to -30,
// below buttons 1 and 2 at 0 to 60, which is why the up key leaves it.
constexpr HostHBMLayout kBuiltInLayout = {
    {-200, -125, 200, 130},
    {{-180, -90, 180, -30}, {-180, 0, -10, 60}, {10, 0, 180, 60}},
    {0, 95},
    {0, -110},
};
// Indexed by HostHBMText, so the order must follow that enumeration, with one entry for each value
// below Count.
const char16_t* const kBuiltInTexts[] = {u"HOME Menu", u"Back to the game", u"Quit", u"Reset",
                                         u"Progress since the last save will be lost."};
// The view the pointer spans without a sink: the 4:3 menu projection.
constexpr float DEFAULT_HALF_WIDTH = 304.0f;
constexpr float DEFAULT_HALF_HEIGHT = 228.0f;

// Buttons that act on release.
constexpr uint32_t ACTION_BUTTONS = KPAD_BUTTON_A | KPAD_BUTTON_B | KPAD_BUTTON_HOME;

// Per-controller memory between HBMCalc calls. While known is false the next hold is taken as the
// previous one too, so buttons already down make no press.
struct Channel {
  bool known = false;  // a previous hold exists
  uint32_t hold = 0;
  uint32_t pressed = 0;  // action buttons pressed while the menu is open
};

// No menu: the built-ins, button 0 highlighted, nothing chosen.
HostHBMState FreshState() {
  HostHBMState s = {};
  s.highlight = HBM_SELECT_HOMEBTN;
  s.choice = HBM_SELECT_NULL;
  s.look = kBuiltInLook;
  s.layout = kBuiltInLayout;
  for (int32_t r = 0; r < static_cast<int32_t>(HostHBMText::Count); ++r) s.texts[r] = kBuiltInTexts[r];
  return s;
}

struct Menu {
  HostHBMState state = FreshState();
  HostHBMDrawSink sink = {};
  bool hasSink = false;
  bool sinkReported = false;
  float fadeTime = 0.0f;  // sixtieths of a second since HBMInit
  Channel channels[HBM_NUM_CHANNELS];
  std::vector<std::string> log;
};

Menu& MenuState() {
  static Menu s_Menu;
  return s_Menu;
}

// Resets only the menu's state; the sink, fade time, channels and log are separate and are left to
// the callers.
void ClearState() { MenuState().state = FreshState(); }

void ViewExtent(float& w, float& h) {
  w = DEFAULT_HALF_WIDTH;
  h = DEFAULT_HALF_HEIGHT;
  if (MenuState().hasSink && MenuState().sink.ViewExtent) MenuState().sink.ViewExtent(&w, &h);
}

// The button under a menu point, or -1.  NaN compares false everywhere, so a
// non-finite pointer is over no button.
int32_t ButtonAt(float x, float y) {
  const HostHBMLayout& l = MenuState().state.layout;
  for (int32_t b = 0; b < HBM_NUM_BUTTONS; ++b) {
    // Edges are inclusive, and the lowest button number wins where rectangles touch or overlap.
    const HostHBMRect& r = l.button[b];
    if (x >= static_cast<float>(r.x0) && x <= static_cast<float>(r.x1) && y >= static_cast<float>(r.y0) &&
        y <= static_cast<float>(r.y1))
      return b;
  }
  return -1;
}

// The tests run in order on the same value, so keys pressed together combine: up and right from
// button 0 go to BTN1 and then on to BTN2, while up and down end on button 0 again. Left and right
// both just swap the two upper buttons.
void MoveHighlight(uint32_t pressed) {
  int32_t& h = MenuState().state.highlight;
  if ((pressed & KPAD_BUTTON_UP) && h == HBM_SELECT_HOMEBTN) h = HBM_SELECT_BTN1;
  if ((pressed & KPAD_BUTTON_DOWN) && h != HBM_SELECT_HOMEBTN) h = HBM_SELECT_HOMEBTN;
  if ((pressed & (KPAD_BUTTON_LEFT | KPAD_BUTTON_RIGHT)) && h != HBM_SELECT_HOMEBTN)
    h = h == HBM_SELECT_BTN1 ? HBM_SELECT_BTN2 : HBM_SELECT_BTN1;
}

// Alpha is the low byte and is rounded: 0x80 at fade 0.5 gives 64.5, stored as 64 (0x40). The
// colour bits stay as they are.
uint32_t WithAlpha(uint32_t rgba, float fade) {
  const uint32_t a = static_cast<uint32_t>(static_cast<float>(rgba & 0xFF) * fade + 0.5f);
  return (rgba & 0xFFFFFF00u) | (a > 255 ? 255 : a);
}

// A text centred on (cx, cy), cut to the longest run the sink takes.
void CentredText(const std::u16string& text, int32_t cx, int32_t cy, int32_t height, uint32_t rgba) {
  const HostHBMDrawSink& sink = MenuState().sink;
  if (!sink.DrawText) return;
  const auto* run = reinterpret_cast<const uint16_t*>(text.data());
  const uint32_t length = text.size() < HBM_MAX_TEXT ? static_cast<uint32_t>(text.size()) : HBM_MAX_TEXT;
  const float h = static_cast<float>(height);
  const float w = sink.TextWidth ? sink.TextWidth(run, length, h) : 0.0f;
  // A missing, non-finite or negative width counts as 0, so the text then starts at cx instead of
  // being centred. For width 100 and height 20 around (-95, 30) the sink gets x -145 and y 40, the
  // top edge as y points up.
  const float width = std::isfinite(w) && w > 0.0f ? w : 0.0f;
  sink.DrawText(static_cast<float>(cx) - width * 0.5f, static_cast<float>(cy) + h * 0.5f, h, run, length, rgba);
}

void FillRect(const HostHBMRect& r, uint32_t rgba) {
  if (MenuState().sink.FillRect)
    MenuState().sink.FillRect(static_cast<float>(r.x0), static_cast<float>(r.y0), static_cast<float>(r.x1),
                      static_cast<float>(r.y1), rgba);
}

}  // namespace

// Starts from the built-ins again, which also clears the sound flag, so HBMCreateSound has to come
// afterwards. The three buffers are parsed independently: refusing one does not stop the others.
// The menu stays inert until HBMInit.
void HBMCreate(const HBMDataInfo* pInfo) {
  Menu& m = MenuState();
  m.log.push_back("HBMCreate");
  ClearState();
  HostHBMState& s = m.state;
  s.created = true;
  if (!pInfo) return;
  s.info = *pInfo;
  std::string why;
  if (pInfo->configBuf &&
      !HostHBMParseConfig(static_cast<const char*>(pInfo->configBuf), pInfo->configBufSize, s.look, why))
    HostReport("HBM: config.txt refused, the built-in look is kept: %s", why.c_str());
  if (pInfo->layoutBuf &&
      !HostHBMParseLayout(static_cast<const char*>(pInfo->layoutBuf), pInfo->layoutBufSize, s.layout, why))
    HostReport("HBM: the layout file is refused, the built-in layout is kept: %s", why.c_str());
  if (pInfo->msgBuf &&
      !HostHBMParseTexts(static_cast<const char*>(pInfo->msgBuf), pInfo->msgBufSize, pInfo->region, s.texts, why))
    HostReport("HBM: home_nosave.csv refused, the built-in texts are kept: %s", why.c_str());
}

void HBMInit() {
  Menu& m = MenuState();
  m.log.push_back("HBMInit");
  m.state.initialised = true;
  m.state.highlight = HBM_SELECT_HOMEBTN;
  m.state.choice = HBM_SELECT_NULL;
  // Reads the look, so HBMCreate must already have parsed the configuration. A fade length of 0
  // shows the menu at full strength at once.
  m.state.fade = m.state.look.fadeIn == 0 ? 1.0f : 0.0f;
  m.fadeTime = 0.0f;
  m.sinkReported = false;
  // Forgetting the holds keeps the press that opened the menu from counting as a press inside it.
  for (Channel& c : m.channels) c = Channel{};
}

void HBMSetAdjustFlag(bool flag) {
  MenuState().log.push_back("HBMSetAdjustFlag");
  MenuState().state.adjustFlag = flag;
}

void HBMCreateSound(void*, void*, uint32_t) {
  MenuState().log.push_back("HBMCreateSound");
  MenuState().state.soundCreated = true;
}

void HBMUpdateSound() { MenuState().log.push_back("HBMUpdateSound"); }

// Advances the fade, then the pointer, then the buttons, so a click acts on the button pointed at
// in the same call. Once a choice is made it is latched: later calls return it and change nothing
// until HBMInit, HBMCreate or HBMDelete clears it.
int32_t HBMCalc(const HBMControllerData* pController) {
  Menu& m = MenuState();
  HostHBMState& s = m.state;
  if (!s.initialised) return HBM_SELECT_NULL;
  if (s.choice >= 0) return s.choice;

  // The fade, in sixtieths of a second.
  const float delta = s.info.frameDelta;
  // A NaN, infinite, zero or negative step leaves the fade where it is.
  if (std::isfinite(delta) && delta > 0.0f) m.fadeTime += delta;
  // The zero case is split off to avoid dividing by 0. With a fade length of 20, a time of 5 gives
  // 0.25.
  s.fade = s.look.fadeIn == 0 ? 1.0f : std::fmin(m.fadeTime / static_cast<float>(s.look.fadeIn), 1.0f);

  if (!pController) return HBM_SELECT_NULL;
  float w, h;
  ViewExtent(w, h);
  // The pointer: the lowest channel over a button wins.
  for (int32_t c = 0; c < HBM_NUM_CHANNELS; ++c) {
    const HBMKPadData& d = pController->wiiCon[c];
    if (!d.kpad) continue;
    // The pointer is scaled by the half extents and y is flipped to point up: (0.25, 0.25) with
    // the default view becomes (76, -57), which is inside built-in button 0.
    const int32_t b = ButtonAt(d.pos.x * w, -d.pos.y * h);
    if (b >= 0) {
      s.highlight = b;
      break;
    }
  }
  // Buttons: edges against each channel's previous hold.
  int32_t chosen = HBM_SELECT_NULL;
  for (int32_t c = 0; c < HBM_NUM_CHANNELS; ++c) {
    Channel& ch = m.channels[c];
    const KPADStatus* k = pController->wiiCon[c].kpad;
    if (!k) {
      // A controller that drops out loses its pending presses, and on return its first hold is
      // only a baseline.
      ch = Channel{};
      continue;
    }
    const uint32_t hold = k->hold;
    const uint32_t prev = ch.known ? ch.hold : hold;
    const uint32_t pressed = hold & ~prev;
    const uint32_t released = prev & ~hold;
    ch.known = true;
    ch.hold = hold;
    // Runs before the release is handled, so a direction pressed in the same call as A is let go
    // changes what A chooses.
    MoveHighlight(pressed);
    ch.pressed |= pressed & ACTION_BUTTONS;
    // A release acts only if its press was seen here. With A held since before the menu opened,
    // pressed never gets the A bit, so letting go chooses nothing.
    const uint32_t acted = released & ch.pressed;
    ch.pressed &= ~released;
    // Continues instead of leaving the loop, so the remaining channels still record their holds;
    // the first channel to choose wins.
    if (chosen >= 0) continue;
    if (acted & KPAD_BUTTON_A) chosen = s.highlight;
    else if (acted & (KPAD_BUTTON_B | KPAD_BUTTON_HOME)) chosen = HBM_SELECT_HOMEBTN;
  }
  s.choice = chosen;
  return chosen;
}

int32_t HBMGetSelectBtnNum() { return MenuState().state.choice; }

void HBMDraw() {
  Menu& m = MenuState();
  m.log.push_back("HBMDraw");
  const HostHBMState& s = m.state;
  if (!s.initialised) return;
  if (!m.hasSink) {
    // Reported once, then silent until HBMInit or HostHBMReset rearms it.
    if (!m.sinkReported) HostReport("HBM: no draw sink is installed, the menu is not drawn");
    m.sinkReported = true;
    return;
  }
  float w, h;
  ViewExtent(w, h);
  const float f = s.fade;
  const HostHBMLook& look = s.look;
  const HostHBMLayout& l = s.layout;
  // Drawn back to front: the dimming over the whole view, the panel, the buttons, then the texts.
  // One fade value scales every alpha, so all parts appear together.
  if (m.sink.FillRect) m.sink.FillRect(-w, -h, w, h, WithAlpha(look.dim, f));
  FillRect(l.panel, WithAlpha(look.panel, f));
  for (int32_t b : {HBM_SELECT_BTN1, HBM_SELECT_BTN2, HBM_SELECT_HOMEBTN})
    FillRect(l.button[b], WithAlpha(b == s.highlight ? look.highlight : look.button, f));
  const uint32_t text = WithAlpha(look.text, f);
  auto texts = [&](HostHBMText t) -> const std::u16string& { return s.texts[static_cast<int32_t>(t)]; };
  auto centre = [&](const HostHBMRect& r, int32_t& x, int32_t& y) {
    x = (r.x0 + r.x1) / 2;
    y = (r.y0 + r.y1) / 2;
  };
  CentredText(texts(HostHBMText::Title), l.title.x, l.title.y, look.titleHeight, text);
  int32_t x, y;
  centre(l.button[HBM_SELECT_BTN1], x, y);
  CentredText(texts(HostHBMText::Quit), x, y, look.textHeight, text);
  centre(l.button[HBM_SELECT_BTN2], x, y);
  CentredText(texts(HostHBMText::Reset), x, y, look.textHeight, text);
  centre(l.button[HBM_SELECT_HOMEBTN], x, y);
  CentredText(texts(HostHBMText::Close), x, y, look.textHeight, text);
  CentredText(texts(HostHBMText::Note), l.note.x, l.note.y, look.textHeight, text);
}

void HBMDelete() {
  MenuState().log.push_back("HBMDelete");
  const bool sound = MenuState().state.soundCreated;
  ClearState();
  // Sound has its own create and delete calls, so its flag survives deleting the menu.
  MenuState().state.soundCreated = sound;
  for (Channel& c : MenuState().channels) c = Channel{};
}

void HBMDeleteSound() {
  MenuState().log.push_back("HBMDeleteSound");
  MenuState().state.soundCreated = false;
}

void HostHBMSetDrawSink(const HostHBMDrawSink* sink) {
  MenuState().hasSink = sink != nullptr;
  // The sink structure is copied, so the caller need not keep it; null removes the sink.
  MenuState().sink = sink ? *sink : HostHBMDrawSink{};
}

HostHBMLook HostHBMBuiltInLook() { return kBuiltInLook; }
HostHBMLayout HostHBMBuiltInLayout() { return kBuiltInLayout; }

// Refers to the live state, so what the caller sees changes with later menu calls.
const HostHBMState& HostHBMGetState() { return MenuState().state; }

const std::vector<std::string>& HostHBMCallLog() { return MenuState().log; }
void HostHBMClearCallLog() { MenuState().log.clear(); }

// Goes further than HBMDelete: the sink, the sound flag and the call log are cleared as well.
void HostHBMReset() {
  ClearState();
  MenuState().hasSink = false;
  MenuState().sink = HostHBMDrawSink{};
  MenuState().sinkReported = false;
  MenuState().fadeTime = 0.0f;
  for (Channel& c : MenuState().channels) c = Channel{};
  MenuState().log.clear();
}
