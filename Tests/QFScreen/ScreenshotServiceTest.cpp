// The development build's screenshot service over a fake host link and the
// fake clock: every command, chunk borders, the idle rule, and the host's
// out-of-range chunks and refused writes.
#include <gtest/gtest.h>

#if !ORBIAN_RELEASE_BUILD

#include <cstdlib>
#include <vector>

#include "Platform/HIO2.h"
#include "Platform/OS.h"
#include "QFScreen/MSScreen.h"
#include "QFScreen/MSScreenHIO.h"
#include "QFScreen/QFScreen.h"
#include "Support/AssertRecorder.h"
#include "Support/FakeClock.h"
#include "Support/FakeHostLink.h"
#include "Support/GXTestSupport.h"
#include "Support/ScreenModule.h"

namespace {

// The command goes in the upper 16 bits and the chunk in the lower 16, so Mail(2, 74) is
// 0x0002004A. The chunk isn't masked: a value above 0xFFFF would run into the command.
constexpr uint32_t Mail(uint32_t Command, uint32_t Chunk) { return (Command << 16) | Chunk; }

int32_t s_Claims = 0;
int32_t s_Frees = 0;
// Claims and frees are counted so that a test can show the service hands back the transfer buffer
// it took.
void* Claim(uint32_t Size) {
  ++s_Claims;
  return std::malloc(Size);
}
void Free(void* p) {
  ++s_Frees;
  std::free(p);
}

class ScreenshotService : public ::testing::Test {
 protected:
  // The link is given the clock's address, so m_Clock has to stay declared before m_Link. The
  // picture's 614,400 bytes make exactly 75 chunks of 8,192, numbered 0 to 74.
  ScreenshotService() : m_Link(&m_Clock), m_XFB(640 * 480 * 2) {
    // The service keeps its connection between calls and so between tests. Without the reset,
    // Connect would not see exactly one open.
    MSScreen_ResetScreenshotService();
    s_Claims = s_Frees = 0;
    // i * 7 alone repeats every 256 bytes, which would make all chunks alike. Adding the chunk
    // number i / 8192 gives each of the 75 its own bytes, so a wrong offset shows.
    for (size_t i = 0; i < m_XFB.size(); ++i) m_XFB[i] = static_cast<uint8_t>(i * 7 + i / 8192);
  }
  ~ScreenshotService() override { MSScreen_ResetScreenshotService(); }
  void Frame() { MSScreen_ScreenshotService(m_XFB.data(), Claim, Free); }
  // Connected, with the mail flag down.
  void Connect() {
    Frame();
    ASSERT_EQ(m_Link.Opens(), 1);
  }
  int64_t Milliseconds() { return static_cast<int64_t>(OSTicksToMilliseconds(m_Clock.Now())); }

  AssertRecorder m_Asserts;
  FakeClock m_Clock;
  FakeHostLink m_Link;
  std::vector<uint8_t> m_XFB;
};

}  // namespace

TEST_F(ScreenshotService, ConnectsOnceAndRetriesAFailedConnect) {
  m_Link.m_bOpenSucceeds = false;
  Frame();
  Frame();
  EXPECT_EQ(m_Link.Opens(), 2) << "tried again the next frame";
  m_Link.m_bOpenSucceeds = true;
  // This frame's open succeeds and is the third. The frame after it must add none.
  Frame();
  Frame();
  EXPECT_EQ(m_Link.Opens(), 3) << "connected for the rest of the run";
  EXPECT_NE(m_Asserts.Printed().find("SCREENSHOT: USB connected\n"), std::string::npos);
}

TEST_F(ScreenshotService, ExternalFrameBufferChunks) {
  Connect();
  // Both mails wait before the one Frame call, so its loop has to serve them in turn. Chunk 74
  // starts at 74 × 8,192 = 606,208 and ends exactly at the picture's end.
  m_Link.QueueMail(Mail(2, 0));
  m_Link.QueueMail(Mail(2, 74));
  Frame();
  ASSERT_EQ(m_Link.Writes().size(), 2u);
  EXPECT_EQ(m_Link.Writes()[0], std::vector<uint8_t>(m_XFB.begin(), m_XFB.begin() + 8192));
  EXPECT_EQ(m_Link.Writes()[1], std::vector<uint8_t>(m_XFB.end() - 8192, m_XFB.end()));
  EXPECT_EQ(m_Link.Replies(), (std::vector<uint32_t>{Mail(2, 0), Mail(2, 74)})) << "the last chunk says no more";
}

TEST_F(ScreenshotService, EmbeddedFrameBufferChunkBorders) {
  ScopedScreenModule Screen(HostGXBackendKind::OpenGLHeadless);
  if (!Screen.Started()) GTEST_SKIP() << "no OpenGL here";
  // Pixel 2,729 and 2,730 (row 4, columns 169 and 170) in colours of their own.
  SetUpFlatColourDrawing(640, 480);
  DrawFlatRect(169, 4, 170, 5, 0x102030FF);
  DrawFlatRect(170, 4, 171, 5, 0x405060FF);
  DrawFlatRect(171, 4, 172, 5, 0x708090FF);
  // The drawing has to be finished before the service reads the pixels back.
  GXDrawDone();
  Connect();
  // At three bytes a pixel the picture has 921,600 bytes, which is 112 × 8,192 + 4,096. Chunk 111
  // is therefore the last full one and chunk 112 holds the 4,096 left over.
  m_Link.QueueMail(Mail(3, 1));
  m_Link.QueueMail(Mail(3, 111));
  m_Link.QueueMail(Mail(3, 112));
  Frame();
  ASSERT_EQ(m_Link.Writes().size(), 3u);
  // 8,192 = 2,730 × 3 + 2: chunk 1 starts with the blue byte of pixel 2,730.
  const std::vector<uint8_t>& Chunk1 = m_Link.Writes()[0];
  ASSERT_EQ(Chunk1.size(), 8192u);
  // The blue 0x60 ends pixel 2,730, and 0x70, 0x80, 0x90 are the whole of the next pixel. The
  // alpha byte is not sent.
  EXPECT_EQ(std::vector<uint8_t>(Chunk1.begin(), Chunk1.begin() + 4), (std::vector<uint8_t>{0x60, 0x70, 0x80, 0x90}));
  EXPECT_EQ(m_Link.Writes()[1].size(), 8192u);
  EXPECT_EQ(m_Link.Writes()[2].size(), 4096u);
  EXPECT_EQ(m_Link.Replies(), (std::vector<uint32_t>{Mail(3, 1), Mail(3, 111), Mail(3, 112)}));
  EXPECT_EQ(s_Claims, 1) << "one transfer buffer for the loop";
  EXPECT_EQ(s_Frees, 1);
  EXPECT_NE(m_Asserts.Printed().find("SCREENSHOT: Shot taken\n"), std::string::npos);
}

TEST_F(ScreenshotService, SizesAcknowledgeAndUnknownCommands) {
  Connect();
  // The command is 4 with 0xAB in the byte above it. That byte does not change which command runs,
  // but the reply must keep it.
  m_Link.QueueMail(0xAB040000u);
  Frame();
  ASSERT_EQ(m_Link.Writes().size(), 1u);
  const std::vector<uint8_t>& Block = m_Link.Writes()[0];
  ASSERT_EQ(Block.size(), 32u);
  // Two pairs of big-endian 16-bit sizes: 0x0280 is 640 and 0x01E0 is 480.
  EXPECT_EQ(std::vector<uint8_t>(Block.begin(), Block.begin() + 8),
            (std::vector<uint8_t>{0x02, 0x80, 0x01, 0xE0, 0x02, 0x80, 0x01, 0xE0}));
  EXPECT_EQ(m_Link.Replies(), std::vector<uint32_t>{0xAB040000u}) << "the mail is echoed, top byte and all";

  m_Link.QueueMail(Mail(1, 9));
  Frame();
  EXPECT_EQ(m_Link.Replies().back(), Mail(1, 9));
  EXPECT_EQ(m_Link.Writes().size(), 1u);

  // Command 7: no reply, and the loop ends at once.
  const int64_t Before = Milliseconds();
  m_Link.QueueMail(Mail(7, 0));
  Frame();
  EXPECT_EQ(m_Link.Replies().size(), 2u);
  EXPECT_LT(Milliseconds() - Before, 100);
}

TEST_F(ScreenshotService, TheLoopWaitsForMailUntilMoreThanThreeSecondsPass) {
  Connect();
  m_Link.QueueMail(Mail(2, 0));  // more to come
  const int64_t Start = Milliseconds();
  Frame();
  const int64_t Waited = Milliseconds() - Start;
  // Whole seconds: 3.99 s is still 3; the loop leaves at 4.
  EXPECT_GE(Waited, 4000);
  // The clock moves on in steps of a poll, so the loop may overshoot the four seconds by up to two
  // of them.
  EXPECT_LE(Waited, 4000 + 2 * m_Link.m_MillisecondsPerPoll);
}

// Mends: chunk numbers past the picture, and a link that refuses to take the
// data or the reply.
TEST_F(ScreenshotService, OutOfRangeChunksAndRefusedWritesEndTheLoop) {
  Connect();
  // Each picture is tried one past its last chunk (75 after 74, 113 after 112) and at the largest
  // chunk number a mail can hold. The mail is still answered, but no data goes out.
  for (uint32_t Bad : {Mail(2, 75), Mail(2, 0xFFFF), Mail(3, 113), Mail(3, 0xFFFF)}) {
    const size_t Replies = m_Link.Replies().size();
    const int64_t Before = Milliseconds();
    m_Link.QueueMail(Bad);
    Frame();
    EXPECT_EQ(m_Link.Writes().size(), 0u) << std::hex << Bad;
    ASSERT_EQ(m_Link.Replies().size(), Replies + 1) << std::hex << Bad;
    EXPECT_EQ(m_Link.Replies().back(), Bad);
    EXPECT_LT(Milliseconds() - Before, 100) << "no more";
  }
  m_Link.m_RefuseWrites = 1 << 30;
  const int64_t Before = Milliseconds();
  m_Link.QueueMail(Mail(2, 3));
  Frame();
  EXPECT_TRUE(m_Link.Writes().empty());
  // A refused write is tried again until the idle rule ends the loop, so the frame takes just over
  // the same four seconds.
  EXPECT_GE(Milliseconds() - Before, 4000);
  EXPECT_LE(Milliseconds() - Before, 4000 + 2 * m_Link.m_MillisecondsPerPoll);
  m_Link.m_RefuseWrites = 0;
  m_Link.m_RefuseReplies = 1 << 30;
  m_Link.QueueMail(Mail(4, 0));
  Frame();
  EXPECT_EQ(m_Link.Writes().size(), 1u) << "the data went, the reply never did";
}

TEST_F(ScreenshotService, WithoutADeviceTheGameRunsOn) {
  HostHIO2SetDevice(nullptr);  // the host's own link: no device
  Frame();
  Frame();
  // The whole printed text is compared, so a second message from the second frame would fail here.
  EXPECT_EQ(m_Asserts.Printed(), "SCREENSHOT: no host connected\n") << "said once";
  HostHIO2SetDevice(&m_Link);
}

#endif
