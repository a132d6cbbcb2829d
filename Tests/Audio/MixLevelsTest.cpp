// The mix-level table read from inline "Sound/MixConfig.xml" fixtures.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "Audio/SoundMixLevels.h"
#include "QFThread/QFMutex.h"
#include "Support/FileLayerFixture.h"
#include "Support/WaitFor.h"

namespace {

// The table is a member of the fixture, so each test starts with one that has loaded nothing.
// Levels reach it only through the XML that Load() writes.
class MixLevels : public FileLayerTest {
 protected:
  // The order matters: the file is written, the disc layer is refreshed so that it sees the new
  // file, and only then is the table read. A second call in one test loads into the same table
  // again.
  void Load(const std::string& Text) {
    m_Disc.Write("Sound/MixConfig.xml", Text);
    RefreshDisc();
    m_Levels.LoadMixXML();
  }
  // In a release build this is true whatever was reported, so there a test checks only the levels
  // that result. Pass bSub as true when Text is just a part of the message, such as "too long".
  bool Reported(const std::string& Text, bool bSub = false) const {
    return ORBIAN_RELEASE_BUILD || m_Asserts.Contains(Text, bSub);
  }
  tSoundMixLevels m_Levels;
};

// The root has five children: the bus block, three sound blocks whose tags differ in case, and an
// element that holds no levels. Attribute names differ too ("name" and "n"), since a line is read
// by the order of its attributes.
const char* const kFile = R"(<?xml version="1.0"?>
<MixLevels>
  <BusMixLevels>
    <Bus name="SNDCHANNEL_SFX" level="80"/>
    <Bus name="sndchannel_music" level="70"/>
    <Bus name="SNDCHANNEL_NARRATION" level="60"/>
  </BusMixLevels>
  <SoundBlock name="UI_GENERIC">
    <Effect name="UI_GENERIC_NEXT_VERT" level="50"/>
    <Effect name="UI_GENERIC_NEXT" level="20"/>
    <Effect level="30" name="UI_GENERIC_NEXT_HORIZ"/>
    <Effect name="UI_GENERIC_CAMERA" level="10"/>
    <Effect name="UI_GENERIC_CAMERA" level="40"/>
  </SoundBlock>
  <soundblock name="AMBIENCE_BASES"><E n="AMBIENCE_BASES_KX_1" v="40"/></soundblock>
  <SOUNDBLOCK name="MASCOT_X"><E n="MASCOT_RIBBIT" v="5"/></SOUNDBLOCK>
  <Other/>
</MixLevels>
)";

TEST_F(MixLevels, LinesAndBlocksMatchByPrefix) {
  Load(kFile);
  ASSERT_TRUE(m_Levels.IsInitialised()) << m_Asserts.Describe();
  // Effect levels are percentages in the file and fractions here, so "50" is expected as 0.5.
  // UI_GENERIC_NEXT at 20 also begins the VERT and HORIZ names, yet neither may come out as 0.2.
  // In a loaded table an empty or null name gives 0.
  struct {
    const char* m_pName;
    float m_Level;
  } const Cases[] = {
      {"UI_GENERIC_NEXT_VERT#", 0.5f},
      {"UI_GENERIC_NEXT_VERT", 0.5f},
      {"UI_GENERIC_NEXT_HORIZ#", 1.0f},  // its line names "30": the first attribute is the name
      {"UI_GENERIC_CAMERA#", 0.4f},      // of two equal lines the later wins
      {"AMBIENCE_BASES_KX_1", 0.4f},     // a block tag in lower case
      {"MASCOT_RIBBIT#", 1.0f},          // no block name prefixes it
      {"UI_OTHER#", 1.0f},
      {"", 0.0f},
      {nullptr, 0.0f},
  };
  for (const auto& c : Cases) EXPECT_FLOAT_EQ(m_Levels.GetMixLevel(c.m_pName), c.m_Level) << (c.m_pName ? c.m_pName : "null");
  // Unlike effect levels, bus levels keep the file's scale: 80 stays 80. A bus without a usable
  // line reads 0.
  EXPECT_FLOAT_EQ(m_Levels.GetBusLevel(0), 80.0f);
  EXPECT_FLOAT_EQ(m_Levels.GetBusLevel(1), 0.0f) << "bus names are compared exactly";
  EXPECT_FLOAT_EQ(m_Levels.GetBusLevel(2), 60.0f);
  EXPECT_FLOAT_EQ(m_Levels.GetBusLevel(3), 0.0f);
  EXPECT_EQ(m_Levels.GetNumRootChildren(), 5);
  EXPECT_STREQ(m_Levels.GetTopBlock()->GetName(), "MASCOT_X") << "blocks are kept newest first";
}

// The line inside the block names the effect exactly, but the block's own name does not begin it,
// so the 30 must not be found and full volume remains.
TEST_F(MixLevels, ABlockThatDoesNotPrefixTheEffectIsSkipped) {
  Load(R"(<M><SoundBlock name="UI_GENERIC"><E n="MASCOT_RIBBIT" v="30"/></SoundBlock></M>)");
  EXPECT_FLOAT_EQ(m_Levels.GetMixLevel("MASCOT_RIBBIT#"), 1.0f);
}

TEST_F(MixLevels, FilesThatCannotBeUsedLeaveEveryEffectAtFullVolume) {
  std::string Deep;
  // A hundred thousand open tags, one inside the other: a reader that called itself for each level
  // could run out of stack here. The file must be refused like the others.
  for (int32_t i = 0; i < 100000; ++i) Deep += "<a>";
  // In turn: an empty file, tags left open, a file with no root element, and the deep nesting.
  const std::string Cases[] = {"", "<MixLevels><SoundBlock name=\"UI\">", "<!-- nothing -->", Deep};
  for (const std::string& Text : Cases) {
    m_Asserts.Clear();
    Load(Text);
    EXPECT_FALSE(m_Levels.IsInitialised()) << Text.substr(0, 40);
    EXPECT_TRUE(Reported("SOUND ERROR: Failed to load Mix configuration XML!")) << m_Asserts.Describe();
    EXPECT_FLOAT_EQ(m_Levels.GetMixLevel("UI_GENERIC_NEXT_VERT#"), 1.0f);
    EXPECT_FLOAT_EQ(m_Levels.GetMixLevel(""), 1.0f) << "uninitialised: everything 1.0";
  }
  m_Asserts.Clear();
  // The same holds when the file is gone altogether. The refresh makes the disc layer notice the
  // removal.
  std::remove((m_Disc / "Sound/MixConfig.xml").c_str());
  RefreshDisc();
  m_Levels.LoadMixXML();
  EXPECT_FALSE(m_Levels.IsInitialised());
  EXPECT_TRUE(Reported("SOUND ERROR: Failed to load Mix configuration XML!"));
}

TEST_F(MixLevels, DamagedLinesAreSkippedWholeNeverCut) {
  // Seven characters over the longest name a record takes, which is 63.
  const std::string Name70(70, 'U');
  Load("<M><SoundBlock name=\"U\">"
       "<E n=\"" + Name70 + "\" v=\"30\"/>"
       "<E n=\"U_ONE\"/>"
       "<!-- a comment inside a block -->text"
       "<E n=\"U_NAN\" v=\"nan\"/>"
       "<E n=\"U_WORD\" v=\"loud\"/>"
       "<E n=\"U_LOUD\" v=\"150\"/>"
       "</SoundBlock>"
       "<SoundBlock name=\"" + Name70 + "\"><E n=\"" + Name70 + "\" v=\"30\"/></SoundBlock></M>");
  ASSERT_TRUE(m_Levels.IsInitialised());
  // Had the long name been cut to 63 characters, this lookup would match it and give 0.3.
  EXPECT_FLOAT_EQ(m_Levels.GetMixLevel((Name70.substr(0, 63)).c_str()), 1.0f)
      << "a long name is not cut into a prefix that matches";
  EXPECT_FLOAT_EQ(m_Levels.GetMixLevel("U_ONE"), 1.0f) << "one attribute: skipped";
  EXPECT_FLOAT_EQ(m_Levels.GetMixLevel("U_NAN"), 1.0f) << "not a number: skipped";
  EXPECT_FLOAT_EQ(m_Levels.GetMixLevel("U_WORD"), 0.0f) << "no digits read 0";
  EXPECT_FLOAT_EQ(m_Levels.GetMixLevel("U_LOUD"), 1.5f) << "above 100 stays; the claim reports it";
  // Only U_WORD and U_LOUD are kept. The block with the long name was skipped too, so the top
  // block is still "U".
  EXPECT_EQ(m_Levels.GetTopBlock()->GetEffectsInBlock(), 2);
  EXPECT_TRUE(Reported("too long", true));
  EXPECT_TRUE(Reported("is not a number", true));
}

TEST_F(MixLevels, ALookupWhileTheTableIsParsedAnswersAtOnce) {
  Load(R"(<M><SoundBlock name="U"><E n="U_A" v="50"/></SoundBlock></M>)");
  // bHeld tells the test that the other thread has the lock; bRelease tells that thread to give it
  // up.
  std::atomic<bool> bHeld{false}, bRelease{false};
  std::thread Parser([&] {
    tSoundMixLevels::GetMutex()->Lock(tQFMutex::WAIT_INFINITE);
    bHeld = true;
    WaitFor([&] { return bRelease.load(); });
    tSoundMixLevels::GetMutex()->Unlock();
  });
  ASSERT_TRUE(WaitFor([&] { return bHeld.load(); }));
  // The lock is released only after this lookup, so it has to answer without waiting, and it gives
  // full volume instead of the 0.5 in the table.
  EXPECT_FLOAT_EQ(m_Levels.GetMixLevel("U_A"), 1.0f);
  bRelease = true;
  Parser.join();
  EXPECT_FLOAT_EQ(m_Levels.GetMixLevel("U_A"), 0.5f);
}

TEST_F(MixLevels, RecordAccessors) {
  tSoundMixLevels::tSoundMixLevels_Element Element;
  EXPECT_TRUE(Element.SetName(std::string(63, 'a').c_str()));
  // One character too many is refused and leaves the name set before it in place.
  EXPECT_FALSE(Element.SetName(std::string(64, 'b').c_str()));
  EXPECT_EQ(std::string(Element.GetName()), std::string(63, 'a'));
  Element.SetAudioLevel(0.25f);
  EXPECT_EQ(Element.GetAudioLevel(), 0.25f);
  tSoundMixLevels::tSoundMixLevels_Block Block;
  Block.SetTopElement(&Element);
  Block.IncEffectsInBlock();
  EXPECT_EQ(Block.GetTopElement(), &Element);
  EXPECT_EQ(Block.GetEffectsInBlock(), 1);
}

}  // namespace
