// The sample disc's Ogg Vorbis effects stay within the release build's
// blocks: an effect precached alone is read whole into a block of 153,600
// bytes, a streamed one with a precached start into a stream block of
// 1,253,376.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

struct tOggEffect {
  std::string m_Source;  // the block source and line, for the messages
  std::string m_File;    // on the disc, without ".ogg"
  bool m_bStreamed = false;
  bool m_bPreCache = false;
};

// Every Ogg Vorbis effect of the block sources under Data/Disc/Sound.
std::vector<tOggEffect> DiscOggEffects() {
  std::vector<tOggEffect> Effects;
  const std::regex File("var OGGFILE .*string=\"([^\"]+)\"");
  const std::regex Flag("var (STREAMED|PRECACHE) .*value=([0-9]+)");
  for (const auto& rEntry : fs::recursive_directory_iterator(ORBIAN_TEST_SOURCE_DIR "/Data/Disc/Sound")) {
    if (!rEntry.is_regular_file() || rEntry.path().string().find(".EID.txt") == std::string::npos) continue;
    std::ifstream In(rEntry.path());
    std::string Line;
    bool bInOgg = false;
    for (int32_t n = 1; std::getline(In, Line); ++n) {
      std::smatch m;
      if (Line.rfind("effect ", 0) == 0) bInOgg = false;
      if (std::regex_search(Line, m, File)) {
        Effects.push_back({rEntry.path().filename().string() + ":" + std::to_string(n), m[1].str()});
        bInOgg = true;
      } else if (bInOgg && std::regex_search(Line, m, Flag)) {
        (m[1].str() == "STREAMED" ? Effects.back().m_bStreamed : Effects.back().m_bPreCache) = m[2].str() != "0";
      }
    }
  }
  return Effects;
}

TEST(SampleDiscOggLimits, PrecachedEffectsFitTheReleaseBuildsBlocks) {
  const std::vector<tOggEffect> Effects = DiscOggEffects();
  ASSERT_FALSE(Effects.empty());
  int32_t Precached = 0;
  for (const tOggEffect& r : Effects) {
    if (!r.m_bPreCache) continue;
    ++Precached;
    const fs::path Path = fs::path(ORBIAN_TEST_BINARY_DIR "/disc") / (r.m_File + ".ogg");
    ASSERT_TRUE(fs::exists(Path)) << r.m_Source << " " << Path;
    const uintmax_t Limit = r.m_bStreamed ? 1253376u : 153600u;
    EXPECT_LE(fs::file_size(Path), Limit) << r.m_Source << " " << r.m_File;
  }
  EXPECT_GT(Precached, 0) << "the disc has precached effects to check";
}

}  // namespace
