// Input scripts: timed controller input by frame number, so that a headless
// run plays the game the same way every time (--input-script FILE).
//
// The file is text, one step a line: FRAME CHANNEL ACTION [ARGUMENTS].  Blank
// lines and lines starting with '#' are skipped.
//
//   # open the first menu
//   50  0 pointer 100 120      channel 0's pointer on the picture at screen pixel (100, 120)
//   100 0 press A              buttons held from frame 100 (several may follow)
//   101 0 release A
//   120 0 pointer off          the pointer leaves the picture
//   130 1 connect              channel 1 delivers samples (any step but remove does)
//   130 1 stick 0.5 -1         the stick extension's stick, x and y in -1 ... 1
//   200 1 stick off            the extension is taken off
//   300 1 remove               channel 1 stops delivering samples
//
// FRAME counts the frames presented; a step is applied at the first input
// poll once that many frames have been presented.  Steps of one frame apply in
// file order, each as a sample of its own, so "press A" and "release A" in one
// frame make a press seen for that frame.  Buttons: A B 1 2 PLUS MINUS HOME Z
// C LEFT RIGHT UP DOWN (case does not matter).  A channel that a step names
// is driven by the script from then on, through the same injection as
// HostKPADInject.
//
// A script is outside input: a line that does not parse is refused with the
// file name, its line number and what is wrong, and nothing of the script is
// applied.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr size_t HOST_INPUT_SCRIPT_MAX_LINE = 256;
constexpr float HOST_INPUT_SCRIPT_MAX_PIXEL = 4096.0f;

struct HostInputStep {
  enum Kind : uint8_t { Pointer, PointerOff, Press, Release, Stick, StickOff, Connect, Remove };
  int32_t frame;
  int32_t channel;
  Kind kind;
  uint32_t buttons;  // Press, Release: KPAD_BUTTON_... bits
  float x, y;        // Pointer: screen pixels; Stick: -1 ... 1
};

// Parses a script's text; `name` is the file name used in messages.  False
// with `message` set ("NAME line N: what") when a line is refused.
bool HostParseInputScript(const std::string& text, const std::string& name, std::vector<HostInputStep>& steps,
                          std::string& message);
// Reads and parses a file.
bool HostLoadInputScript(const std::string& path, std::vector<HostInputStep>& steps, std::string& message);

// The script the remotes play (empty: none).
void HostSetInputScript(const std::vector<HostInputStep>& steps);
const std::vector<HostInputStep>& HostGetInputScript();
