// Input scripts: the parser of the timed controller input of headless runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/HostInputScript.h"
#include "Platform/KPAD.h"
#include "Support/TempFolder.h"

// These tests feed short script texts to the parser of timed controller steps and check what comes
// out: a list of steps, or a refusal with a message. The parser reads one step per line, as a
// frame, a channel and an action with its arguments. It fills the caller's vector only when the
// whole text is accepted. The last test goes through files on disk and then through the script in
// force, which is set in one call and read back in another.
TEST(KPADInputScript, StepsInFileOrder) {
  const std::string Text =
      "# open the first menu\r\n"
      "\n"
      "50  0 pointer 100 120\n"
      "  100\t0 PRESS a Home\n"
      "100 0 release A\n"
      "130 1 connect\n"
      "130 1 stick 0.5 -1\n"
      "200 1 stick off\n"
      "250 0 pointer off\n"
      "300 3 remove\n"
      "300 2 pointer -20.5 1e2";  // no line break at the end
  std::vector<HostInputStep> Steps;
  std::string Message;
  ASSERT_TRUE(HostParseInputScript(Text, "menu.txt", Steps, Message)) << Message;
  EXPECT_TRUE(Message.empty());
  // Eleven lines give nine steps, because the comment and the blank line count for nothing. Steps
  // may share a frame, as the two at 300 do, and their channels need not rise.
  ASSERT_EQ(Steps.size(), 9u);
  EXPECT_EQ(Steps[0].frame, 50);
  EXPECT_EQ(Steps[0].kind, HostInputStep::Pointer);
  EXPECT_EQ(Steps[0].x, 100.0f);
  EXPECT_EQ(Steps[0].y, 120.0f);
  EXPECT_EQ(Steps[1].kind, HostInputStep::Press);
  // The action and the button names are matched in any letter case, and one step joins its buttons
  // into a single mask.
  EXPECT_EQ(Steps[1].buttons, KPAD_BUTTON_A | KPAD_BUTTON_HOME);
  EXPECT_EQ(Steps[2].kind, HostInputStep::Release);
  EXPECT_EQ(Steps[3].kind, HostInputStep::Connect);
  EXPECT_EQ(Steps[3].channel, 1);
  EXPECT_EQ(Steps[4].kind, HostInputStep::Stick);
  EXPECT_EQ(Steps[4].y, -1.0f);
  EXPECT_EQ(Steps[5].kind, HostInputStep::StickOff);
  EXPECT_EQ(Steps[6].kind, HostInputStep::PointerOff);
  EXPECT_EQ(Steps[7].kind, HostInputStep::Remove);
  EXPECT_EQ(Steps[8].x, -20.5f);
  EXPECT_EQ(Steps[8].y, 100.0f);
  // Every button by its console name.
  ASSERT_TRUE(HostParseInputScript("0 0 press A B 1 2 PLUS MINUS HOME Z C LEFT RIGHT UP DOWN", "s", Steps, Message));
  EXPECT_EQ(Steps[0].buttons, 0xFF1Fu);
  // An empty script is a valid one, and it clears the step left by the call before.
  ASSERT_TRUE(HostParseInputScript("", "s", Steps, Message));
  EXPECT_TRUE(Steps.empty());
}

// Each case is put on the third line of an otherwise valid script, so the message must count the
// comment line as well. The first line's frame 10 is what makes the case with frame 5 go
// backwards.
TEST(KPADInputScript, BadLinesAreRefusedWithTheirNumber) {
  const struct {
    const char* m_pLine;
    const char* m_pWhat;
  } Cases[] = {
      {"10 0 press X", "unknown button \"X\""},
      {"10 4 press A", "channel \"4\" is not 0, 1, 2 or 3"},
      {"10 -1 press A", "channel \"-1\""},
      {"5 0 press A", "frame 5 comes before the previous step's frame 10"},
      {"10 0 pointer 5000 1", "is not two numbers from -4096 to 4096"},
      {"10 0 pointer nan 1", "pointer position"},
      {"10 0 pointer 0x10 1", "pointer position"},
      {"10 0 pointer 1", "pointer takes X and Y"},
      {"10 0 stick 1.5 0", "stick takes X and Y from -1 to 1"},
      {"10 0 stick inf 0", "stick takes X and Y"},
      {"10 0 press", "press names no button"},
      {"10 0 connect now", "connect takes nothing more"},
      {"10 0 jump", "unknown action \"jump\""},
      {"10 0", "a step needs a frame, a channel and an action"},
      {"ten 0 press A", "frame \"ten\" is not a number"},
      {"99999999999 0 press A", "frame \"99999999999\""},
      {"-3 0 press A", "frame \"-3\""},
      {"10 0 press \x01", "not printable"},
      {"10 0 press A \xC3\xA9", "not printable"},
  };
  for (const auto& C : Cases) {
    const std::string Text = "10 0 press A\n# a comment\n" + std::string(C.m_pLine) + "\n20 0 release A\n";
    // One element is there beforehand, so that clearing the vector or appending the valid first
    // step to it would change the size.
    std::vector<HostInputStep> Steps(1);
    std::string Message;
    EXPECT_FALSE(HostParseInputScript(Text, "bad.txt", Steps, Message)) << C.m_pLine;
    EXPECT_EQ(Message.rfind("bad.txt line 3: ", 0), 0u) << Message;
    EXPECT_NE(Message.find(C.m_pWhat), std::string::npos) << Message;
    EXPECT_EQ(Steps.size(), 1u) << "nothing of a refused script is given";
  }
  std::vector<HostInputStep> Steps;
  std::string Message;
  EXPECT_FALSE(HostParseInputScript("1 0 press A\n" + std::string(257, ' ') + "\n", "long.txt", Steps, Message));
  EXPECT_NE(Message.find("long.txt line 2: the line is longer than 256 characters"), std::string::npos);
  // The step is 11 characters long, and 245 spaces bring the line to exactly 256, the longest that
  // is taken.
  EXPECT_TRUE(HostParseInputScript("1 0 press A" + std::string(245, ' '), "fits.txt", Steps, Message)) << Message;
}

TEST(KPADInputScript, FilesAndTheScriptInForce) {
  TempFolder Folder;
  Folder.Write("good.txt", "5 0 press A\n6 0 release A\n");
  Folder.Write("bad.txt", "5 0 press A\n6 0 release A\n3 0 press B\n");
  std::vector<HostInputStep> Steps;
  std::string Message;
  ASSERT_TRUE(HostLoadInputScript(Folder / "good.txt", Steps, Message));
  EXPECT_EQ(Steps.size(), 2u);
  EXPECT_FALSE(HostLoadInputScript(Folder / "bad.txt", Steps, Message));
  EXPECT_NE(Message.find("bad.txt line 3"), std::string::npos) << Message;
  EXPECT_FALSE(HostLoadInputScript(Folder / "missing.txt", Steps, Message));
  EXPECT_NE(Message.find("missing.txt"), std::string::npos);

  // Steps still holds the two from good.txt, because the refused loads left it alone.
  HostSetInputScript(Steps);
  EXPECT_EQ(HostGetInputScript().size(), 2u);
  HostSetInputScript({});
  EXPECT_TRUE(HostGetInputScript().empty());
}
