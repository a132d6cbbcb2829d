// The debug script reader over files on a test disc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QFScript/QFScript.h"
#include "Support/FileLayerFixture.h"

namespace {

class QFScript : public FileLayerTest {
 protected:
  // Every token of the file, in order.
  std::vector<std::string> Tokens(const char* pName, const std::string& Text) {
    // The reader adds the ".txt" itself, so the file is written with it and loaded without it.
    m_Disc.Write(std::string(pName) + ".txt", Text);
    RefreshDisc();
    // A load returns the file's size in bytes, comments and line ends included. A missing file
    // returns 0.
    EXPECT_EQ(QFScript_Load(pName), static_cast<int32_t>(Text.size()));
    std::vector<std::string> Out;
    while (const char* p = QFScript_Parse()) Out.push_back(p);
    EXPECT_EQ(QFScript_Parse(), nullptr) << "the end stays the end";
    return Out;
  }
};

}  // namespace

TEST_F(QFScript, TokensCommentsAndLineEnds) {
  const std::vector<std::string> Want = {"scale", "2.5", "name", "box"};
  struct Case {
    const char* m_pName;
    std::string m_Text;
  };
  // Four spellings of the same tokens. A ";" ends the token before it even without a space and
  // hides the rest of its line. Tabs and carriage returns separate tokens, and the last line needs
  // no line end.
  for (const Case& k : {Case{"plain", "scale 2.5; the size\nname box\n"},
                        Case{"crlf", "scale 2.5 ;the size\r\nname\tbox\r\n"},
                        Case{"attheend", "scale 2.5;x\nname box"},
                        Case{"comment", "; first\nscale\n2.5;y;z\n  name box;"}}) {
    EXPECT_EQ(Tokens(k.m_pName, k.m_Text), Want) << k.m_pName;
  }
  EXPECT_EQ(Tokens("empty", " ; nothing\n"), std::vector<std::string>{});
}

TEST_F(QFScript, AMissingFileLoadsNothing) {
  EXPECT_EQ(QFScript_Load("lights_missing"), 0);
#if !ORBIAN_RELEASE_BUILD
  // Drops what the failed load reported, so the message found below comes from the parse.
  m_Asserts.Clear();
  EXPECT_EQ(QFScript_Parse(), nullptr);
  EXPECT_TRUE(m_Asserts.Contains("No script file loaded")) << m_Asserts.Describe();
#endif
}
