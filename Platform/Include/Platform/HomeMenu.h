// The Home-button menu: a small menu of our own that the engine opens over
// the running game when a player presses HOME.
//
//   HBMDataInfo Info = {};                  // the menu's files and settings
//   Info.configBuf = pConfig; Info.configBufSize = ConfigLength; ...
//   HBMCreate(&Info);
//   HBMInit();                              // button 0 highlighted, fade from 0
//   HBMSetAdjustFlag(true);
//   HBMCreateSound(pSoundData, pSoundBuffer, SoundBufferSize);
//   each frame: HBMUpdateSound(); int32_t Choice = HBMCalc(&Controllers); HBMDraw();
//   Choice >= 0: HBMGetSelectBtnNum() says which, then HBMDelete(); HBMDeleteSound();
//
// It shows a dim over the whole view, a panel with the title, two buttons
// side by side, 1 "Quit" and 2 "Reset", under them 0 "Back to the game", and
// a one-line note.  A pointer over a button highlights it (the lowest
// channel wins); the d-pad moves on press (up from 0 to 1, down from 1 or 2
// to 0, left and right between 1 and 2); A, B and HOME act on release, and
// only for a press seen while the menu is open: A chooses the highlighted
// button, B and HOME choose 0.  So the HOME that opened the menu does nothing
// when it is released.
//
// Coordinates are menu units: the origin at the centre of the view, y up.
// The menu draws only through the draw sink that its user installs
// (HostHBMSetDrawSink); without one HBMDraw draws nothing and reports once.
//
// Its three files are text of our own, UTF-8, LF or CR LF line ends, '#'
// comment lines, lines of at most 256 bytes, read only within the lengths of
// the record.  A file that is null keeps the built-ins silently; an empty or
// bad one keeps them with one report (Platform/HostReport.h):
//   configuration ("config.txt"): "name = value" lines: dim, panel, button,
//     highlight, text (8 hexadecimal digits, RRGGBBAA), text_height and
//     title_height (8-64), fade_in (0-60, sixtieths of a second);
//   layout ("homeBtn....arc"): "panel X0 Y0 X1 Y1", "button N X0 Y0 X1 Y1"
//     (N 0-2), "title X Y", "note X Y"; integers, x within ±416, y within
//     ±240, X0 < X1, Y0 < Y1, each key exactly once;
//   texts ("home_nosave.csv"): the header "id,0,1,2,3,4,5,6,7,8,9" (the
//     language codes), then the rows TITLE, CLOSE, QUIT, RESET and NOTE, each
//     once; cells hold no comma or quote, at most 48 bytes, characters of the
//     basic plane only; the English cells (code 1) are filled.  `region`
//     chooses the column; an empty cell or a region above 9 gives English.
//
// The record's `mem`, `pAllocator`, `spkSeBuf` and the sound calls are
// accepted and left unused: the menu plays no sound and the host has no
// controller speakers.  Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/KPAD.h"

// Button numbers that HBMCalc and HBMGetSelectBtnNum answer.
constexpr int32_t HBM_SELECT_NULL = -1;
constexpr int32_t HBM_SELECT_HOMEBTN = 0;  // back to the game
constexpr int32_t HBM_SELECT_BTN1 = 1;     // quit (the console's menu)
constexpr int32_t HBM_SELECT_BTN2 = 2;     // reset
constexpr int32_t HBM_NUM_BUTTONS = 3;
constexpr int32_t HBM_NUM_CHANNELS = 4;

// The longest text run the menu hands to the sink, in UTF-16 units.
constexpr uint32_t HBM_MAX_TEXT = 48;
// The longest line of its files, in bytes.
constexpr uint32_t HBM_MAX_LINE = 256;
// The language columns of the texts: codes 0-9; English is 1.
constexpr int32_t HBM_NUM_LANGUAGES = 10;
constexpr int32_t HBM_LANGUAGE_ENGLISH = 1;

typedef int32_t (*HBMSoundCallback)(int32_t event, int32_t num);

// The set-up record.  layoutBufSize and msgBufSize are ours: the files are
// text and must be bounded.
struct HBMDataInfo {
  void* layoutBuf;
  void* spkSeBuf;
  void* msgBuf;
  void* configBuf;
  void* mem;
  HBMSoundCallback sound_callback;
  int32_t backFlag;
  int32_t region;
  int32_t cursor;
  int32_t messageFlag;
  uint32_t configBufSize;
  uint32_t memSize;
  float frameDelta;  // sixtieths of a second per HBMCalc
  KPADVec2 adjust;
  void* pAllocator;
  uint32_t layoutBufSize;
  uint32_t msgBufSize;
};

// One channel: its status (null: no controller), the pointer handed over
// (-1 ... 1 each when on the picture, y down) and the probed device type.
struct HBMKPadData {
  KPADStatus* kpad;
  KPADVec2 pos;
  uint32_t use_devtype;
};
struct HBMControllerData {
  HBMKPadData wiiCon[HBM_NUM_CHANNELS];
};

// Reads the files of the record (see the top); the menu exists from now on.
void HBMCreate(const HBMDataInfo* pInfo);
// Starts an opening: button 0 highlighted, no choice, the fade from 0.
void HBMInit();
void HBMSetAdjustFlag(bool flag);
void HBMCreateSound(void* soundData, void* memBuf, uint32_t memSize);
void HBMUpdateSound();
// One update: -1 while nothing is chosen (and before HBMInit), else 0, 1 or
// 2, the same number until HBMDelete.
int32_t HBMCalc(const HBMControllerData* pController);
int32_t HBMGetSelectBtnNum();
void HBMDraw();
void HBMDelete();
void HBMDeleteSound();

// ---------------------------------------------------------------------------
// Host calls
// ---------------------------------------------------------------------------
// What the menu draws with, all in menu units (origin at the centre, y up).
// DrawText draws a run of `length` UTF-16 units (at most HBM_MAX_TEXT) with
// its top-left corner at (x, y) and its line `height` tall; TextWidth
// measures one; ViewExtent answers the half-width and half-height of the
// view, which the pointer's -1 ... 1 spans.
struct HostHBMDrawSink {
  void (*FillRect)(float x0, float y0, float x1, float y1, uint32_t rgba);
  void (*DrawText)(float x, float y, float height, const uint16_t* run, uint32_t length, uint32_t rgba);
  float (*TextWidth)(const uint16_t* run, uint32_t length, float height);
  void (*ViewExtent)(float* halfWidth, float* halfHeight);
};
// Installs the sink (null: none); the record is copied.
void HostHBMSetDrawSink(const HostHBMDrawSink* sink);

// The look and the layout in force.
struct HostHBMLook {
  uint32_t dim, panel, button, highlight, text;
  int32_t textHeight, titleHeight, fadeIn;
};
struct HostHBMRect {
  int32_t x0, y0, x1, y1;
};
struct HostHBMPoint {
  int32_t x, y;
};
struct HostHBMLayout {
  HostHBMRect panel;
  HostHBMRect button[HBM_NUM_BUTTONS];
  HostHBMPoint title, note;
};
HostHBMLook HostHBMBuiltInLook();
HostHBMLayout HostHBMBuiltInLayout();

// The texts, by row.
enum class HostHBMText : int32_t { Title, Close, Quit, Reset, Note, Count };

// The menu's state, for tests.
struct HostHBMState {
  bool created;      // between HBMCreate and HBMDelete
  bool initialised;  // between HBMInit and HBMDelete
  bool soundCreated;
  bool adjustFlag;
  HBMDataInfo info;  // the record given to HBMCreate
  int32_t highlight;
  int32_t choice;    // -1 while nothing is chosen
  float fade;        // 0 ... 1
  HostHBMLook look;
  HostHBMLayout layout;
  std::u16string texts[static_cast<int32_t>(HostHBMText::Count)];  // for the record's region
};
const HostHBMState& HostHBMGetState();
// The menu's calls since the last clear, by name ("HBMCreate", "HBMInit", ...).
const std::vector<std::string>& HostHBMCallLog();
void HostHBMClearCallLog();
// Everything back to the start: no menu, no sink, an empty call log.
void HostHBMReset();

// The parsers (the menu's and the fuzz target's): false, with `why`, for a
// bad file; the outputs are written only on success.
bool HostHBMParseConfig(const char* text, uint32_t length, HostHBMLook& look, std::string& why);
bool HostHBMParseLayout(const char* text, uint32_t length, HostHBMLayout& layout, std::string& why);
bool HostHBMParseTexts(const char* text, uint32_t length, int32_t region,
                       std::u16string (&texts)[static_cast<int32_t>(HostHBMText::Count)], std::string& why);
