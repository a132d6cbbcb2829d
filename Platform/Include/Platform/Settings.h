// Console settings and the programs' command line.
//
// The console's own settings (language, country, aspect ratio, video and sound
// modes, cable) come from command-line options or ORBIAN_... environment
// variables, with console defaults.  The same record carries the host options
// of the programs (disc, save and output folders, headless runs).
#pragma once

#include <cstdint>
#include <string>

#include "Platform/OS.h"

// Console language codes, in the console's order.
enum {
  SC_LANG_JAPANESE = 0,
  SC_LANG_ENGLISH = 1,
  SC_LANG_GERMAN = 2,
  SC_LANG_FRENCH = 3,
  SC_LANG_SPANISH = 4,
  SC_LANG_ITALIAN = 5,
  SC_LANG_DUTCH = 6,
  SC_LANG_SIMP_CHINESE = 7,
  SC_LANG_TRAD_CHINESE = 8,
  SC_LANG_KOREAN = 9,
};

enum { SC_ASPECT_RATIO_4x3 = 0, SC_ASPECT_RATIO_16x9 = 1 };
enum { SC_SOUND_MODE_MONO = 0, SC_SOUND_MODE_STEREO = 1, SC_SOUND_MODE_SURROUND = 2 };

// TV formats, as the video interface reports them.
enum { VI_NTSC = 0, VI_PAL = 1, VI_MPAL = 2, VI_DEBUG = 3, VI_DEBUG_PAL = 4, VI_EURGB60 = 5 };

// A country code in the European range (0x40..0x70) of the console's codes.
constexpr uint8_t HOST_DEFAULT_COUNTRY = 0x6E;

uint8_t SCGetLanguage();
uint8_t SCGetAspectRatio();
uint8_t SCGetProgressiveMode();  // 1 = on
uint8_t SCGetEuRgb60Mode();      // 1 = 60 Hz on
uint8_t SCGetSoundMode();
// The first byte of the console's country code; FALSE when the console cannot
// report one (the setting "none").
BOOL SCGetCountryCode(uint8_t* code);

struct HostConfig {
  std::string disc;        // read-only disc folder
  std::string save;        // save folder (internal memory)
  std::string out;         // writable output folder
  bool headless = false;
  int32_t frames = 0;      // a run presses power after this many presented frames; 0 = never
  int32_t drawFrom = 0;    // headless: the frames before this one draw no picture; 0 = every frame draws
  std::string screenshot;  // PNG of the last frame, when set
  std::string inputScript; // timed controller input (Platform/HostInputScript.h), when set

  uint8_t language = SC_LANG_ENGLISH;
  bool hasCountry = true;
  uint8_t country = HOST_DEFAULT_COUNTRY;
  uint8_t aspect = SC_ASPECT_RATIO_4x3;
  uint8_t sound = SC_SOUND_MODE_STEREO;
  bool mode60Hz = true;
  bool progressive = false;
  bool componentCable = false;
  bool tvSet = false;      // tv given explicitly; otherwise the country implies it
  int32_t tv = VI_PAL;
};

// The TV format that a country implies: PAL for the European range and
// China, NTSC elsewhere.
int32_t HostTvFormatForCountry(bool hasCountry, uint8_t country);

enum class HostParseResult { Ok, Help, Error };

// Parses the environment (ORBIAN_DISC, ORBIAN_SAVE, ORBIAN_OUT, ORBIAN_HEADLESS,
// ORBIAN_FRAMES, ORBIAN_SCREENSHOT, ORBIAN_LANGUAGE, ORBIAN_COUNTRY,
// ORBIAN_ASPECT, ORBIAN_SOUND, ORBIAN_60HZ, ORBIAN_PROGRESSIVE, ORBIAN_CABLE,
// ORBIAN_TV, ORBIAN_INPUT_SCRIPT), then the command line, which wins.  On Error, `message` says what
// was wrong.  `getenv` is replaceable for tests.
typedef const char* (*HostGetEnvFn)(const char* name);
HostParseResult HostParseConfig(int argc, const char* const* argv, HostConfig& config,
                                std::string& message, HostGetEnvFn getenv = nullptr);

// The --help text: every option with its default, and the keys.
std::string HostHelpText(const char* programName, const HostConfig& defaults);

// A one-line-per-setting description of a configuration.
std::string HostDescribeConfig(const HostConfig& config);

// The configuration in force (defaults until HostSetConfig is called).  A
// copy taken under the configuration's lock: the sound device's thread reads
// settings while a program or test may replace them.
HostConfig HostGetConfig();
void HostSetConfig(const HostConfig& config);

// The defaults of a program whose executable lies in `programDir`, built in
// the flavour named `flavour` ("debug", "release"): the save and output
// folders lie in a folder of that name under the user's data folder
// (~/.local/share/orbian/debug/save ...), or straight under it when the
// name is empty.
HostConfig HostDefaultConfig(const std::string& programDir, const std::string& flavour = std::string());

// Start-up of a program of the flavour `flavour` (see HostDefaultConfig):
// records the arguments for OSRestart, parses the environment and the command
// line into the configuration in force, checks that the disc folder can be
// read, makes the save and output folders, and in headless runs starts the
// virtual clock and the frame limit.  The power signals are installed with
// the power callback (OSSetPowerCallback).  Returns -1 to go on, or the
// status the program must end with (0 after --help, 2 after a refused
// option, an unreadable or empty disc folder or a save or output folder that
// cannot be made, with its message on standard error).
int HostStartProgram(int argc, char** argv, const char* programName, const char* flavour);
