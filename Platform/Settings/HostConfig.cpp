// Command line, environment and the console settings read from them.
#include "Platform/Settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>

namespace {

// Pairs the word a user types with the value kept in HostConfig. The same tables serve parsing,
// the lists of choices in messages and help, and the printed configuration.
struct NamedValue {
  const char* name;
  int32_t value;
};

const NamedValue kLanguages[] = {
    {"japanese", SC_LANG_JAPANESE}, {"english", SC_LANG_ENGLISH},
    {"german", SC_LANG_GERMAN},     {"french", SC_LANG_FRENCH},
    {"spanish", SC_LANG_SPANISH},   {"italian", SC_LANG_ITALIAN},
    {"dutch", SC_LANG_DUTCH},       {"schinese", SC_LANG_SIMP_CHINESE},
    {"tchinese", SC_LANG_TRAD_CHINESE}, {"korean", SC_LANG_KOREAN},
};
// The order of a table is the order in which Choices lists its words.
const NamedValue kAspects[] = {{"4:3", SC_ASPECT_RATIO_4x3}, {"16:9", SC_ASPECT_RATIO_16x9}};
const NamedValue kSounds[] = {
    {"mono", SC_SOUND_MODE_MONO}, {"stereo", SC_SOUND_MODE_STEREO}, {"surround", SC_SOUND_MODE_SURROUND}};
// Several words share a value here. Lookup accepts them all, while Choices shows the whole list in
// a refusal.
const NamedValue kSwitches[] = {{"on", 1}, {"off", 0}, {"yes", 1}, {"no", 0}, {"1", 1}, {"0", 0}};
const NamedValue kCables[] = {{"component", 1}, {"composite", 0}};
const NamedValue kTvs[] = {{"ntsc", VI_NTSC}, {"pal", VI_PAL}, {"eurgb60", VI_EURGB60}, {"mpal", VI_MPAL}};

// Taking the table as an array reference lets the compiler supply N. Case is ignored, and out
// keeps its value when nothing matches, so the caller must test the result.
template <size_t N>
bool Lookup(const NamedValue (&table)[N], const std::string& text, int32_t& out) {
  for (const NamedValue& nv : table) {
    if (strcasecmp(nv.name, text.c_str()) == 0) {
      out = nv.value;
      return true;
    }
  }
  return false;
}

template <size_t N>
std::string Choices(const NamedValue (&table)[N]) {
  std::string s;
  for (size_t i = 0; i < N; ++i) {
    // The last entry is joined with "or" and the earlier ones with commas, which gives "4:3 or
    // 16:9" and "mono, stereo or surround".
    if (i) s += (i + 1 == N) ? " or " : ", ";
    s += table[i].name;
  }
  return s;
}

// The reverse of Lookup: the first entry with the value wins, and a value missing from the table
// prints as a question mark instead of failing.
template <size_t N>
const char* NameOf(const NamedValue (&table)[N], int32_t value) {
  for (const NamedValue& nv : table)
    if (nv.value == value) return nv.name;
  return "?";
}

// Accepts the whole text or nothing; out is written only on success. Base 0 lets the prefix choose
// the base, so "0x40" is 64 and "010" is octal 8, while "12x" is refused for what follows the
// number.
bool ParseInt(const std::string& text, long long lo, long long hi, long long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old error would
  // otherwise refuse a good number.
  errno = 0;
  long long v = std::strtoll(text.c_str(), &end, 0);
  if (errno != 0 || !end || *end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

// Applies one setting by its option name (without the leading dashes).
bool Apply(const std::string& key, const std::string& value, HostConfig& c, std::string& message,
           const char* source) {
  // Writes the message and returns false, so that a branch can refuse in one statement. Each
  // branch checks the value before it touches c, and a refused value leaves its field as it was.
  auto refuse = [&](const std::string& expected) {
    message = std::string(source) + ": \"" + value + "\" is not a valid value for " + key + " (expected " +
              expected + ")";
    return false;
  };
  int32_t v = 0;
  if (key == "disc") {
    // Only an empty name is refused here. Whether the folder can be read is settled later, in
    // HostStartProgram.
    if (value.empty()) return refuse("a folder");
    c.disc = value;
  } else if (key == "save") {
    if (value.empty()) return refuse("a folder");
    c.save = value;
  } else if (key == "out") {
    if (value.empty()) return refuse("a folder");
    c.out = value;
  } else if (key == "screenshot") {
    if (value.empty()) return refuse("a file name");
    c.screenshot = value;
  } else if (key == "input-script") {
    if (value.empty()) return refuse("a file name");
    c.inputScript = value;
  } else if (key == "headless") {
    if (!Lookup(kSwitches, value, v)) return refuse(Choices(kSwitches));
    c.headless = v != 0;
  } else if (key == "frames") {
    long long n = 0;
    // The upper limit is the largest int32_t, so the cast below cannot lose anything.
    if (!ParseInt(value, 0, 0x7FFFFFFF, n)) return refuse("a whole number from 0 to 2147483647");
    c.frames = static_cast<int32_t>(n);
  } else if (key == "draw-from") {
    long long n = 0;
    if (!ParseInt(value, 0, 0x7FFFFFFF, n)) return refuse("a whole number from 0 to 2147483647");
    c.drawFrom = static_cast<int32_t>(n);
  } else if (key == "language") {
    if (!Lookup(kLanguages, value, v)) return refuse(Choices(kLanguages));
    c.language = static_cast<uint8_t>(v);
  } else if (key == "country") {
    long long n = 0;
    // The word is tried before the number. It clears only the flag and leaves c.country as it was,
    // so readers must test hasCountry first.
    if (strcasecmp(value.c_str(), "none") == 0) {
      c.hasCountry = false;
    } else if (ParseInt(value, 0, 255, n)) {
      // The flag is set again here because an earlier setting, such as the environment's, may have
      // said none.
      c.hasCountry = true;
      c.country = static_cast<uint8_t>(n);
    } else {
      return refuse("a country code from 0 to 255 (0x40 to 0x70 are European) or none");
    }
  } else if (key == "aspect") {
    if (!Lookup(kAspects, value, v)) return refuse(Choices(kAspects));
    c.aspect = static_cast<uint8_t>(v);
  } else if (key == "sound") {
    if (!Lookup(kSounds, value, v)) return refuse(Choices(kSounds));
    c.sound = static_cast<uint8_t>(v);
  } else if (key == "60hz") {
    if (!Lookup(kSwitches, value, v)) return refuse(Choices(kSwitches));
    c.mode60Hz = v != 0;
  } else if (key == "progressive") {
    if (!Lookup(kSwitches, value, v)) return refuse(Choices(kSwitches));
    c.progressive = v != 0;
  } else if (key == "cable") {
    if (!Lookup(kCables, value, v)) return refuse(Choices(kCables));
    c.componentCable = v != 0;
  } else if (key == "tv") {
    if (!Lookup(kTvs, value, v)) return refuse(Choices(kTvs));
    c.tv = v;
    // Records that the format was chosen by hand, which keeps HostParseConfig from replacing it
    // with the one the country implies.
    c.tvSet = true;
  } else {
    message = std::string(source) + ": unknown option --" + key;
    return false;
  }
  return true;
}

// Ties an environment variable to the option name that Apply understands.
struct EnvKey {
  const char* env;
  const char* key;
};
// Also the list of options the command line accepts, through IsKnownKey. A new option needs an
// entry here as well as a branch in Apply, or it is refused as unknown; its help line is written
// separately in HostHelpText.
const EnvKey kEnvKeys[] = {
    {"ORBIAN_DISC", "disc"},         {"ORBIAN_SAVE", "save"},       {"ORBIAN_OUT", "out"},
    {"ORBIAN_HEADLESS", "headless"}, {"ORBIAN_FRAMES", "frames"},   {"ORBIAN_SCREENSHOT", "screenshot"},
    {"ORBIAN_LANGUAGE", "language"}, {"ORBIAN_COUNTRY", "country"}, {"ORBIAN_ASPECT", "aspect"},
    {"ORBIAN_SOUND", "sound"},       {"ORBIAN_60HZ", "60hz"},       {"ORBIAN_PROGRESSIVE", "progressive"},
    {"ORBIAN_CABLE", "cable"},       {"ORBIAN_TV", "tv"},           {"ORBIAN_INPUT_SCRIPT", "input-script"},
    {"ORBIAN_DRAW_FROM", "draw-from"},
};

bool IsKnownKey(const std::string& key) {
  for (const EnvKey& ek : kEnvKeys)
    if (key == ek.key) return true;
  return false;
}

// The lock and the configuration are made once and never destroyed: the
// sound output's thread reads the sound mode for every block it mixes, and
// it can still be running while the program's statics are destroyed at exit.
std::mutex& ConfigLock() {
  // The language guarantees that a static local is initialised once even if two threads arrive
  // together, so the lock itself needs no other protection.
  static std::mutex* m = new std::mutex;
  return *m;
}

// Hold ConfigLock while using the reference. Until HostSetConfig is called this is the default
// configuration, with the relative disc folder "disc".
HostConfig& Current() {
  static HostConfig* c = new HostConfig(HostDefaultConfig(""));
  return *c;
}

// A variable that is set but empty counts as missing. With neither variable usable, the data goes
// to a folder relative to the working directory.
std::string DataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/orbian";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/share/orbian";
  return "orbian-data";
}

}  // namespace

// Both ends of the range count as PAL, and so does 0xA0 on its own. Without a country the code is
// ignored and the result is NTSC, whatever number is still stored.
int32_t HostTvFormatForCountry(bool hasCountry, uint8_t country) {
  if (hasCountry && ((country >= 0x40 && country <= 0x70) || country == 0xA0)) return VI_PAL;
  return VI_NTSC;
}

HostConfig HostDefaultConfig(const std::string& programDir, const std::string& flavour) {
  HostConfig c;
  c.disc = programDir.empty() ? std::string("disc") : programDir + "/disc";
  // Each build flavour keeps its own saved game and output: the flavours'
  // saved games differ in their chunks, so each would take the other's for
  // a damaged one, and both write a debug log of the same name.
  const std::string data = flavour.empty() ? DataHome() : DataHome() + "/" + flavour;
  c.save = data + "/save";
  c.out = data + "/out";
  // A first value taken from the default country; HostParseConfig works it out again once the
  // settings are known.
  c.tv = HostTvFormatForCountry(c.hasCountry, c.country);
  return c;
}

// The caller passes in a configuration already holding the defaults, and only the settings that
// are given overwrite it. The environment goes first and the arguments second, so an argument wins
// over its variable, and a later argument over an earlier one. On Error or Help, config may
// already hold some of the settings, so it should be used only after Ok.
HostParseResult HostParseConfig(int argc, const char* const* argv, HostConfig& config, std::string& message,
                                HostGetEnvFn getenvFn) {
  // Without a function from the caller, the process's real environment is read.
  if (!getenvFn) getenvFn = [](const char* n) -> const char* { return std::getenv(n); };
  message.clear();
  for (const EnvKey& ek : kEnvKeys) {
    const char* v = getenvFn(ek.env);
    // An unset variable is skipped, but one set to an empty string is applied and refused, since
    // no option takes an empty value. The variable's name is passed as the source so that the
    // message points at it.
    if (v && !Apply(ek.key, v, config, message, ek.env)) return HostParseResult::Error;
  }
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i] ? argv[i] : "";
    if (arg == "--help" || arg == "-h") return HostParseResult::Help;
    // rfind with position 0 tests for the prefix only. The size test catches a bare "--", which
    // would leave an empty option name.
    if (arg.rfind("--", 0) != 0 || arg.size() == 2) {
      message = "unexpected argument \"" + arg + "\" (try --help)";
      return HostParseResult::Error;
    }
    std::string key = arg.substr(2);
    std::string value;
    // Splits at the first equals sign, so "--save=a=b" gives the value "a=b". For "--save="
    // hasValue is true with an empty value, which Apply refuses instead of the next argument being
    // taken.
    size_t eq = key.find('=');
    bool hasValue = false;
    if (eq != std::string::npos) {
      value = key.substr(eq + 1);
      key = key.substr(0, eq);
      hasValue = true;
    }
    // Without an equals sign this option is a plain switch and does not take the next argument. To
    // turn it off, write "--headless=off"; in "--headless off" the second word is refused as a
    // stray argument.
    if (key == "headless" && !hasValue) {
      config.headless = true;
      continue;
    }
    // Tested before a value is fetched, so a misspelt option at the end of the line is reported as
    // unknown and not as lacking a value.
    if (!IsKnownKey(key)) {
      message = "unknown option --" + key + " (try --help)";
      return HostParseResult::Error;
    }
    if (!hasValue) {
      // Whatever comes next is the value, even if it begins with dashes; advancing i keeps the
      // loop from reading it again as an option.
      if (i + 1 >= argc || !argv[i + 1]) {
        message = "option --" + key + " needs a value (try --help)";
        return HostParseResult::Error;
      }
      value = argv[++i];
    }
    if (!Apply(key, value, config, message, ("--" + key).c_str())) {
      if (message.find("unknown option") != std::string::npos) message += " (try --help)";
      return HostParseResult::Error;
    }
  }
  // Left until every setting is in, because the country may come from the environment or from any
  // argument. With no format chosen, country 0x40 gives PAL and none gives NTSC; a chosen format
  // stays whatever the country is.
  if (!config.tvSet) config.tv = HostTvFormatForCountry(config.hasCountry, config.country);
  return HostParseResult::Ok;
}

// d should hold the defaults and not the parsed settings, as its folders and country are printed
// as such. The other defaults are typed into the text below and must be changed together with
// those in HostConfig.
std::string HostHelpText(const char* programName, const HostConfig& d) {
  char country[16];
  std::snprintf(country, sizeof(country), "0x%02X", d.country);
  std::string s;
  s += std::string("Usage: ") + (programName ? programName : "orbian") + " [options]\n\n";
  s += "Options (each also read from the environment variable shown):\n";
  // Pads the option and the variable to fixed widths so that the descriptions line up.
  auto line = [&s](const char* opt, const char* env, const std::string& what) {
    char buf[512];
    std::snprintf(buf, sizeof(buf), "  %-22s %-20s %s\n", opt, env, what.c_str());
    s += buf;
  };
  line("--disc DIR", "ORBIAN_DISC", "disc folder, read only (default: " + d.disc + ")");
  line("--save DIR", "ORBIAN_SAVE", "save folder, the console's internal memory (default: " + d.save + ")");
  line("--out DIR", "ORBIAN_OUT", "output folder for snapshots, recordings, logs (default: " + d.out + ")");
  line("--headless", "ORBIAN_HEADLESS", "no window or sound device; deterministic frames (default: off)");
  line("--frames N", "ORBIAN_FRAMES", "press power after N frames; 0 runs until power (default: 0)");
  line("--screenshot FILE", "ORBIAN_SCREENSHOT", "write the last frame shown as PNG (default: none)");
  line("--draw-from N", "ORBIAN_DRAW_FROM",
       "headless: the frames before frame N run with their draws discarded, drawing no picture (default: 0)");
  line("--input-script FILE", "ORBIAN_INPUT_SCRIPT",
       "timed controller input by frame number, see the README (default: none)");
  line("--language L", "ORBIAN_LANGUAGE", Choices(kLanguages) + " (default: english)");
  line("--country C", "ORBIAN_COUNTRY",
       "console country code 0-255, 0x40-0x70 European, or none (default: " + std::string(country) + ")");
  line("--aspect A", "ORBIAN_ASPECT", Choices(kAspects) + " (default: 4:3)");
  line("--sound S", "ORBIAN_SOUND", Choices(kSounds) + " (default: stereo)");
  line("--60hz on|off", "ORBIAN_60HZ", "60 Hz mode of a PAL console (default: on)");
  line("--progressive on|off", "ORBIAN_PROGRESSIVE", "progressive video (default: off)");
  line("--cable C", "ORBIAN_CABLE", Choices(kCables) + " (default: composite)");
  line("--tv T", "ORBIAN_TV", Choices(kTvs) + " (default: the one the country implies, pal)");
  line("--help", "", "this text");
  s += "\nKeys:\n";
  s += "  F5                     the console's reset button (held while the key is down)\n";
  s += "  mouse over the picture the pointer of remote 0; left button A, right B, middle 1\n";
  s += "  Enter, Space           A\n";
  s += "  Backspace              B\n";
  s += "  1, 2                   buttons 1 and 2\n";
  s += "  arrow keys             the d-pad\n";
  s += "  - and +, mouse wheel   minus and plus (wheel down and up)\n";
  s += "  Escape, Home           HOME\n";
  s += "  Z, C                   Z and C\n";
  s += "  game controllers       remotes 0-3: A, B, X=1, Y and start=2, back and guide=HOME,\n";
  s += "                         shoulders minus and plus, triggers Z and C, left stick the\n";
  s += "                         extension's stick, right stick the pointer\n";
  s += "  closing the window,    the console's power button\n";
  s += "  Ctrl+C or SIGTERM\n";
  return s;
}

// Turns the stored numbers back into the words the options accept. A missing country prints as
// none, like the option, and not as the stale number.
std::string HostDescribeConfig(const HostConfig& c) {
  char buf[1024];
  char country[16];
  if (c.hasCountry)
    std::snprintf(country, sizeof(country), "0x%02X", c.country);
  else
    std::snprintf(country, sizeof(country), "none");
  std::snprintf(buf, sizeof(buf),
                "disc: %s\nsave: %s\nout: %s\nheadless: %s\nframes: %d\ndraw from: %d\nscreenshot: %s\n"
                "language: %s\ncountry: %s\naspect: %s\nsound: %s\n60hz: %s\nprogressive: %s\n"
                "cable: %s\ntv: %s\n",
                c.disc.c_str(), c.save.c_str(), c.out.c_str(), c.headless ? "on" : "off", c.frames, c.drawFrom,
                c.screenshot.empty() ? "none" : c.screenshot.c_str(), NameOf(kLanguages, c.language), country,
                NameOf(kAspects, c.aspect), NameOf(kSounds, c.sound), c.mode60Hz ? "on" : "off",
                c.progressive ? "on" : "off", c.componentCable ? "component" : "composite", NameOf(kTvs, c.tv));
  return buf;
}

// Returns a copy made under the lock, so the caller keeps a consistent set of values even if the
// configuration is replaced meanwhile.
HostConfig HostGetConfig() {
  std::lock_guard<std::mutex> lk(ConfigLock());
  return Current();
}

// Replaces everything in one locked step: readers see the old configuration or the new one, not a
// mixture.
void HostSetConfig(const HostConfig& config) {
  std::lock_guard<std::mutex> lk(ConfigLock());
  Current() = config;
}

// The single settings read their field under the lock without copying the
// whole configuration (the sound mode is read from the mixing thread).
namespace {
// The field's type follows from the member pointer. The value is copied out before the guard
// releases the lock.
template <typename T>
T ReadField(T HostConfig::*field) {
  std::lock_guard<std::mutex> lk(ConfigLock());
  return Current().*field;
}
}  // namespace

uint8_t SCGetLanguage() { return ReadField(&HostConfig::language); }
uint8_t SCGetAspectRatio() { return ReadField(&HostConfig::aspect); }
// The field is a bool, while the console call answers with 0 or 1.
uint8_t SCGetProgressiveMode() { return ReadField(&HostConfig::progressive) ? 1 : 0; }
uint8_t SCGetEuRgb60Mode() { return ReadField(&HostConfig::mode60Hz) ? 1 : 0; }
uint8_t SCGetSoundMode() { return ReadField(&HostConfig::sound); }

BOOL SCGetCountryCode(uint8_t* code) {
  // Works on one copy, so the flag and the code belong to the same configuration; two ReadField
  // calls could straddle a HostSetConfig.
  const HostConfig& c = HostGetConfig();
  if (!c.hasCountry) return FALSE;
  // code may be null when the caller only asks whether there is a country; it is left untouched
  // when the answer is FALSE.
  if (code) *code = c.country;
  return TRUE;
}
