/*
 * Checks how settings are built from defaults, environment variables and command-line options, and
 * how the console's SC calls then report them. Most tests go through Parse, which starts from the
 * defaults for "/prog" and hands the parser a fake environment, so the variables of the machine
 * running the tests play no part. Tables of rows cover the accepted and the refused spellings. The
 * last test skips parsing: it installs a configuration for the whole process and restores the old
 * one at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Settings.h"

namespace {

// The parser's lookup function receives only a name, so the variables it answers from have to live
// outside it.
std::map<std::string, std::string> g_Env;
// An unset variable gives null, which differs from one set to an empty string. The pointer
// returned belongs to g_Env and lasts only until the next Parse replaces the map.
const char* FakeEnv(const char* name) {
  auto it = g_Env.find(name);
  return it == g_Env.end() ? nullptr : it->second.c_str();
}

struct Parsed {
  HostParseResult result;
  HostConfig config;
  std::string message;
};

// Builds an argument list as main would get it, with the program's name first: {"--frames", "12"}
// is passed as three arguments. The vector is taken by value, so the insertion leaves the caller's
// row alone. g_Env is replaced on every call, by an empty map if none is given, so no variable
// leaks from one parse into the next.
Parsed Parse(std::vector<const char*> args, std::map<std::string, std::string> env = {}) {
  g_Env = std::move(env);
  args.insert(args.begin(), "orbian_test");
  Parsed p{HostParseResult::Ok, HostDefaultConfig("/prog"), ""};
  // Fills in p.config over the defaults already there, so a setting that nobody gives keeps its
  // default.
  p.result = HostParseConfig(static_cast<int>(args.size()), args.data(), p.config, p.message, FakeEnv);
  return p;
}

TEST(PlatformSettings, ConsoleDefaults) {
  Parsed p = Parse({});
  ASSERT_EQ(p.result, HostParseResult::Ok);
  const HostConfig& c = p.config;
  EXPECT_EQ(c.disc, "/prog/disc");
  EXPECT_FALSE(c.headless);
  EXPECT_EQ(c.frames, 0);
  EXPECT_EQ(c.language, SC_LANG_ENGLISH);
  EXPECT_TRUE(c.hasCountry);
  EXPECT_GE(c.country, 0x40);
  EXPECT_LE(c.country, 0x70);
  EXPECT_EQ(c.aspect, SC_ASPECT_RATIO_4x3);
  EXPECT_EQ(c.sound, SC_SOUND_MODE_STEREO);
  EXPECT_TRUE(c.mode60Hz);
  EXPECT_FALSE(c.progressive);
  EXPECT_FALSE(c.componentCable);
  // Without a --tv option the television format goes with the country: the table below expects
  // VI_NTSC for country 0x01 and for none.
  EXPECT_EQ(c.tv, VI_PAL);
}

// The flavours' saved games differ, so each keeps its own default save and
// output folders under the user's data folder.
TEST(PlatformSettings, EachFlavourHasItsOwnDefaultFolders) {
  const HostConfig debug = HostDefaultConfig("/prog", "debug");
  const HostConfig release = HostDefaultConfig("/prog", "release");
  EXPECT_NE(debug.save, release.save);
  EXPECT_NE(debug.out, release.out);
  // Only the first pair is spelled out, to give the list its element type, a string with a C
  // string. The other braces convert to it.
  for (const auto& [folder, end] : {std::pair{debug.save, "/orbian/debug/save"}, {debug.out, "/orbian/debug/out"},
                                    {release.save, "/orbian/release/save"}, {release.out, "/orbian/release/out"}}) {
    // Stops the test on a folder shorter than its expected ending; the subtraction below would
    // wrap round and substr would throw.
    ASSERT_GE(folder.size(), std::strlen(end));
    EXPECT_EQ(folder.substr(folder.size() - std::strlen(end)), end);
  }
}

// Every option, in both spellings where it takes a value.
TEST(PlatformSettings, EveryOptionIsRead) {
  struct Row {
    std::vector<const char*> args;
    std::function<bool(const HostConfig&)> check;
  };
  // Some rows check more than their option: "Dutch" and "korean" show that the case of a language
  // name does not matter, and 0x01 that hexadecimal is read. The last row gives --tv before
  // --country, and the explicit format must still hold.
  const std::vector<Row> rows = {
      {{"--disc", "/d"}, [](const HostConfig& c) { return c.disc == "/d"; }},
      {{"--save=/s"}, [](const HostConfig& c) { return c.save == "/s"; }},
      {{"--out", "/o"}, [](const HostConfig& c) { return c.out == "/o"; }},
      {{"--headless"}, [](const HostConfig& c) { return c.headless; }},
      {{"--frames", "12"}, [](const HostConfig& c) { return c.frames == 12; }},
      {{"--screenshot=a.png"}, [](const HostConfig& c) { return c.screenshot == "a.png"; }},
      {{"--language", "Dutch"}, [](const HostConfig& c) { return c.language == SC_LANG_DUTCH; }},
      {{"--language=korean"}, [](const HostConfig& c) { return c.language == SC_LANG_KOREAN; }},
      {{"--country", "0x01"}, [](const HostConfig& c) { return c.country == 1 && c.tv == VI_NTSC; }},
      {{"--country", "none"}, [](const HostConfig& c) { return !c.hasCountry && c.tv == VI_NTSC; }},
      {{"--aspect", "16:9"}, [](const HostConfig& c) { return c.aspect == SC_ASPECT_RATIO_16x9; }},
      {{"--sound", "mono"}, [](const HostConfig& c) { return c.sound == SC_SOUND_MODE_MONO; }},
      {{"--sound", "surround"}, [](const HostConfig& c) { return c.sound == SC_SOUND_MODE_SURROUND; }},
      {{"--60hz", "off"}, [](const HostConfig& c) { return !c.mode60Hz; }},
      {{"--progressive", "on"}, [](const HostConfig& c) { return c.progressive; }},
      {{"--cable", "component"}, [](const HostConfig& c) { return c.componentCable; }},
      {{"--tv", "eurgb60"}, [](const HostConfig& c) { return c.tv == VI_EURGB60; }},
      {{"--tv", "mpal", "--country", "0x50"}, [](const HostConfig& c) { return c.tv == VI_MPAL; }},
  };
  for (const Row& row : rows) {
    Parsed p = Parse(row.args);
    std::string joined;
    for (const char* a : row.args) joined += std::string(a) + " ";
    // A refused row ends the test here, with the arguments and the parser's own message.
    ASSERT_EQ(p.result, HostParseResult::Ok) << joined << p.message;
    EXPECT_TRUE(row.check(p.config)) << joined;
  }
}

TEST(PlatformSettings, EnvironmentGivesSettingsAndCommandLineWins) {
  // Only the language is given in both places, and french from the command line must beat german.
  // The other four settings come from the environment alone.
  Parsed p = Parse({"--language", "french"},
                   {{"ORBIAN_LANGUAGE", "german"}, {"ORBIAN_ASPECT", "16:9"}, {"ORBIAN_HEADLESS", "1"},
                    {"ORBIAN_FRAMES", "5"}, {"ORBIAN_TV", "ntsc"}});
  ASSERT_EQ(p.result, HostParseResult::Ok);
  EXPECT_EQ(p.config.language, SC_LANG_FRENCH);
  EXPECT_EQ(p.config.aspect, SC_ASPECT_RATIO_16x9);
  EXPECT_TRUE(p.config.headless);
  EXPECT_EQ(p.config.frames, 5);
  EXPECT_EQ(p.config.tv, VI_NTSC);
}

TEST(PlatformSettings, RefusalsSayWhatWasWrong) {
  struct Row {
    std::vector<const char*> args;
    std::map<std::string, std::string> env;
    // A piece of text the message must contain, not the whole message.
    const char* expect;
  };
  // The numeric rows each break a different rule: a negative count, trailing letters, a number too
  // large for 32 bits, and a country one past the 255 that a byte can hold. The last row has no
  // arguments, so its message must name the environment variable at fault.
  const std::vector<Row> rows = {
      {{"--bogus", "1"}, {}, "unknown option --bogus"},
      {{"--language", "klingon"}, {}, "\"klingon\" is not a valid value for language"},
      {{"--frames", "-1"}, {}, "frames"},
      {{"--frames", "12x"}, {}, "frames"},
      {{"--frames", "99999999999"}, {}, "frames"},
      {{"--country", "256"}, {}, "country"},
      {{"--aspect", "21:9"}, {}, "aspect"},
      {{"--sound", "dts"}, {}, "sound"},
      {{"--60hz", "maybe"}, {}, "60hz"},
      {{"--tv", "secam"}, {}, "tv"},
      {{"--cable", "hdmi"}, {}, "cable"},
      {{"--disc"}, {}, "needs a value"},
      {{"stray"}, {}, "unexpected argument"},
      {{}, {{"ORBIAN_SOUND", "loud"}}, "ORBIAN_SOUND"},
  };
  for (const Row& row : rows) {
    Parsed p = Parse(row.args, row.env);
    EXPECT_EQ(p.result, HostParseResult::Error) << row.expect;
    EXPECT_NE(p.message.find(row.expect), std::string::npos) << p.message;
  }
}

TEST(PlatformSettings, HelpListsEveryOptionWithDefaults) {
  // Help is a result of its own, neither Ok nor Error.
  EXPECT_EQ(Parse({"--help"}).result, HostParseResult::Help);
  std::string help = HostHelpText("orbian_debug", HostDefaultConfig("/prog"));
  // Beyond the options, the text must name an environment variable, describe the keys, and show
  // the defaults it was given: "/prog/disc" comes from the configuration passed in above.
  for (const char* opt : {"--disc", "--save", "--out", "--headless", "--frames", "--screenshot", "--language",
                          "--country", "--aspect", "--sound", "--60hz", "--progressive", "--cable", "--tv",
                          "--help", "ORBIAN_LANGUAGE", "/prog/disc", "Keys:", "reset"}) {
    EXPECT_NE(help.find(opt), std::string::npos) << opt;
  }
}

TEST(PlatformSettings, ConsoleCallsReadTheConfigurationInForce) {
  HostConfig saved = HostGetConfig();
  HostConfig c = HostDefaultConfig("");
  // Language, aspect, progressive, 60 Hz and sound are all set away from the values
  // ConsoleDefaults expects, so a call that ignored the configuration would be noticed.
  c.language = SC_LANG_ITALIAN;
  c.aspect = SC_ASPECT_RATIO_16x9;
  c.progressive = true;
  c.mode60Hz = false;
  c.sound = SC_SOUND_MODE_MONO;
  c.country = 0x70;
  HostSetConfig(c);
  EXPECT_EQ(SCGetLanguage(), SC_LANG_ITALIAN);
  EXPECT_EQ(SCGetAspectRatio(), SC_ASPECT_RATIO_16x9);
  EXPECT_EQ(SCGetProgressiveMode(), 1);
  EXPECT_EQ(SCGetEuRgb60Mode(), 0);
  EXPECT_EQ(SCGetSoundMode(), SC_SOUND_MODE_MONO);
  uint8_t code = 0;
  EXPECT_TRUE(SCGetCountryCode(&code));
  EXPECT_EQ(code, 0x70);
  // The country number stays 0x70; the flag alone must make the call report that there is none.
  c.hasCountry = false;
  HostSetConfig(c);
  EXPECT_FALSE(SCGetCountryCode(&code));
  HostSetConfig(saved);
}

}  // namespace
