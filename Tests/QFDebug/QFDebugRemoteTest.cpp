// Remote recording and playback of a run's inputs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/ByteOrder.h"
#include "QFCallBack/QFCallBack.h"
#include "QFDebug/QFDebugRemote.h"
#include "QFMaths/QFAlgebra.h"
#include "Support/AssertRecorder.h"
#include "Support/FakeCommConnection.h"
#include "XQMem/XQMem.h"

namespace {

// Records a run's inputs as packets of eight bytes and plays them back, over a fake link. The
// recorder gathers packets from Send into lists of at most MAX_PACKETS and hands each list to the
// connection; the player takes lists through ReceiveCmd and gives the packets out in order through
// Get. RT_START opens a run and RT_END closes it, and while one is active QFDebugRemote_Poll sits
// in the frame swap callbacks. Recorder and player belong to one shared object, so the fixture
// resets it before and after each test.
bool FramePollJoined() {
  for (tQFCallBack::tQFCallBackFn* p = g_QFCB_FrameSwap.GetFirstFn(); p; p = p->m_pNext)
    if (p->m_pFn == QFDebugRemote_Poll) return true;
  return false;
}

// Builds a list in the form the player receives: type, three zero bytes, then the value with its
// high byte first. {RT_SEED_RAND, 7} ends in 0, 0, 0, 7.
std::vector<uint8_t> Packets(const std::vector<std::pair<uint8_t, uint32_t>>& List) {
  std::vector<uint8_t> Bytes;
  for (const auto& P : List) {
    uint8_t Packet[8] = {P.first, 0, 0, 0};
    ByteOrder_StoreBE32(Packet + 4, P.second);
    Bytes.insert(Bytes.end(), Packet, Packet + 8);
  }
  return Bytes;
}

class QFDebugRemoteTest : public ::testing::Test {
 protected:
  void SetUp() override { tQFDebugRemote::Get().Reset(); }
  void TearDown() override { tQFDebugRemote::Get().Reset(); }
  tQFDebugRemote::tRecord& Record() { return tQFDebugRemote::Get().m_Record; }
  tQFDebugRemote::tPlayback& Playback() { return tQFDebugRemote::Get().m_Playback; }
};

}  // namespace

TEST_F(QFDebugRemoteTest, NothingHappensWithoutAConnection) {
  EXPECT_EQ(QFDebugRemote_Poll(nullptr, nullptr), 0);
  EXPECT_EQ(tQFDebugRemote::Get().GetConnection(), nullptr);
  tRemoteType Type = RT_SYSTIME;
  tRemoteValue Value;
  EXPECT_FALSE(Playback().Get(Type, Value));
  // A recording without a link keeps its packets until the list is full and
  // then cannot hand it on.
  AssertRecorder Asserts;
  Record().Send(RT_START, tRemoteValue(0u));
  // Starts at 1 because RT_START already takes the first place. The loop fills the list exactly,
  // without a complaint.
  for (int32_t i = 1; i < tQFDebugRemote::MAX_PACKETS; ++i) Record().Send(RT_INPUT_PRESSED, tRemoteValue(uint32_t(i)));
  EXPECT_EQ(Record().GetNumPackets(), tQFDebugRemote::MAX_PACKETS);
  // One packet too many: the full list has no link to go to, so the new packet is refused and the
  // count stays as it was.
  Record().Send(RT_INPUT_PRESSED, tRemoteValue(1u));
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(Asserts.Contains("Too many packets!!")) << Asserts.Describe();
#endif
  EXPECT_EQ(Record().GetNumPackets(), tQFDebugRemote::MAX_PACKETS);
}

TEST_F(QFDebugRemoteTest, RecorderRefusals) {
  AssertRecorder Asserts;
  // The recorder is not active before RT_START, so polling it is reported as an error.
  Record().Poll();
  // The number of types is one past the last valid type, the smallest value that must be refused.
  Record().Send(static_cast<tRemoteType>(NUM_REMOTE_TYPES), tRemoteValue(1u));
  Record().Send(RT_START, tRemoteValue(0u));
  Record().Send(RT_START, tRemoteValue(0u));
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(Asserts.Contains("tQFDebugRemote::tRecord is not yet active"));
  EXPECT_TRUE(Asserts.Contains("Invalid type"));
  EXPECT_TRUE(Asserts.Contains("Illegal remote type of start being sent")) << Asserts.Describe();
#endif
  // Only the first RT_START was kept. The bad type and the second start left no packet behind.
  EXPECT_EQ(Record().GetNumPackets(), 1);
  EXPECT_TRUE(FramePollJoined());
}

TEST_F(QFDebugRemoteTest, RecordedRunPlaysBackWithTheSameRandomSequence) {
  FakeCommConnection Link;
  tQFDebugRemote::Get().SetConnection(&Link);
  const int32_t Readings = 300;  // more than one list
  // Recording and playback start from the same seed, so that their random numbers can be compared
  // one by one.
  QFAlgebra_SetRand(1234);
  std::vector<uint32_t> GameDraws;
  Record().Send(RT_START, tRemoteValue(0u));
  for (int32_t i = 0; i < Readings; ++i) {
    Record().Send(RT_INPUT_PRESSED, tRemoteValue(uint32_t(i * 3)));
    // Every second reading has an angle as well: 150 of them beside the 300 button values, which
    // is more than one list holds.
    if (i % 2) Record().Send(RT_INPUT_ANGLE, tRemoteValue(float(i) * 0.5f));
    // Drawn between the packets, as a game would. Each packet carries a draw too, so playback must
    // use the generator just as recording did, or these numbers shift.
    GameDraws.push_back(QFAlgebra_Rnd(1000));
    QFDebugRemote_Poll(nullptr, nullptr);
  }
  // Stopping adds RT_END and sends the part-filled list; without that the second list would never
  // reach the link.
  Record().Stop();
  EXPECT_FALSE(Record().IsActive());
  EXPECT_FALSE(FramePollJoined());
  std::vector<std::vector<uint8_t>> Lists;
  for (const SentCommand& Sent : Link.Sent()) {
    EXPECT_EQ(Sent.m_Name, "!pclientrecordreceive");
    Lists.push_back(Sent.m_Data);
  }
  ASSERT_EQ(Lists.size(), 2u);
  EXPECT_EQ(Lists[0].size(), size_t(tQFDebugRemote::MAX_PACKETS) * 8);
  // Packet 1 on the wire: type, draw, two zero bytes, the value big-endian.
  EXPECT_EQ(Lists[0][8], RT_INPUT_PRESSED);
  EXPECT_EQ(Lists[0][10], 0);
  EXPECT_EQ(Lists[0][11], 0);
  // Packet 1 belongs to reading 0, whose value is 0 * 3 = 0. Its draw, at byte 9, is left out of
  // the checks.
  EXPECT_EQ(std::vector<uint8_t>(Lists[0].begin() + 12, Lists[0].begin() + 16), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(Lists[1][Lists[1].size() - 8], RT_END);

  // Playback: the tool answers each request for more with the next list.
  size_t NextList = 1;
  Link.SetOnTransmit([&](tQFComm::tCommand& rCommand) {
    if (std::strcmp(rCommand.GetName().GetName(), "!pclientplaybackreceive") != 0 || NextList >= Lists.size()) return;
    // The answer is given from inside the player's own request, so ReceiveCmd must cope with being
    // called while the player is still sending.
    FakeCommList More(Lists[NextList++]);
    Playback().ReceiveCmd(More.m_Command);
  });
  QFAlgebra_SetRand(1234);
  {
    FakeCommList First(Lists[0]);
    Playback().ReceiveCmd(First.m_Command);
  }
  ASSERT_TRUE(Playback().IsActive());
  EXPECT_TRUE(FramePollJoined());
  tRemoteType Type = RT_START;
  tRemoteValue Value;
  ASSERT_TRUE(Playback().Get(Type, Value));
  for (int32_t i = 0; i < Readings; ++i) {
    // Set anew before each call, because Get writes the type it found back into it.
    Type = RT_INPUT_PRESSED;
    ASSERT_TRUE(Playback().Get(Type, Value)) << i;
    EXPECT_EQ(Value.m_UInt, uint32_t(i * 3));
    if (i % 2) {
      // RT_INPUT_RETRIEVE asks for whichever input reading comes next. The player replaces it with
      // the real type, here RT_INPUT_ANGLE.
      Type = RT_INPUT_RETRIEVE;
      ASSERT_TRUE(Playback().Get(Type, Value));
      EXPECT_EQ(Type, RT_INPUT_ANGLE);
      EXPECT_EQ(Value.m_Float, float(i) * 0.5f);
    }
    // Equal only if playback has taken as many numbers from the generator as recording had by this
    // reading.
    EXPECT_EQ(QFAlgebra_Rnd(1000), GameDraws[size_t(i)]) << i;
  }
  Type = RT_INPUT_PRESSED;
  // The next packet is RT_END, not a reading: Get fails, and the player stops and leaves the frame
  // callbacks.
  EXPECT_FALSE(Playback().Get(Type, Value));  // RT_END
  EXPECT_FALSE(Playback().IsActive());
  EXPECT_FALSE(FramePollJoined());
}

TEST_F(QFDebugRemoteTest, PlaybackTypeChecks) {
  AssertRecorder Asserts;
  FakeCommConnection Link;
  tQFDebugRemote::Get().SetConnection(&Link);
  FakeCommList List(Packets({{RT_START, 0}, {RT_INPUT_RETRIEVE, 1}, {RT_INPUT_ANALOGUEVALUE25, 2}, {RT_INPUT_END, 3},
                            {RT_INPUT_START, 4}, {RT_SYSTIME, 5}}));
  Playback().ReceiveCmd(List.m_Command);
  tRemoteType Type = RT_START;
  tRemoteValue Value;
  ASSERT_TRUE(Playback().Get(Type, Value));
  // A refused packet stays at the front. The third step meets RT_INPUT_END and is refused, so the
  // fourth can still take it; the fifth and sixth both leave RT_INPUT_START for the seventh. A
  // refusal also leaves the asked type unchanged.
  const struct {
    tRemoteType m_Asked;
    bool m_bTaken;
    tRemoteType m_Given;
  } Steps[] = {
      {RT_INPUT_RETRIEVE, true, RT_INPUT_RETRIEVE},
      {RT_INPUT_RETRIEVE, true, RT_INPUT_ANALOGUEVALUE25},
      {RT_INPUT_RETRIEVE, false, RT_INPUT_RETRIEVE},  // 44 is not an input reading
      {RT_INPUT_END, true, RT_INPUT_END},
      {RT_INPUT_RETRIEVE, false, RT_INPUT_RETRIEVE},  // nor is 3
      {RT_SYSTIME, false, RT_SYSTIME},                // another type stays unread
      {RT_INPUT_START, true, RT_INPUT_START},
  };
  for (const auto& S : Steps) {
    Type = S.m_Asked;
    EXPECT_EQ(Playback().Get(Type, Value), S.m_bTaken) << int(S.m_Asked);
    EXPECT_EQ(Type, S.m_Given);
  }
#if !ORBIAN_RELEASE_BUILD
  // One report for each refused step: the third, fifth and sixth.
  EXPECT_EQ(Asserts.CountContaining("Packet type different in debug playback!!"), 3);
#endif
  // The link goes: the player answers at once.
  Link.Disconnect();
  // RT_SYSTIME is the packet left unread, so the type would match. Get fails only because the link
  // is gone, and the playback itself stays active.
  Type = RT_SYSTIME;
  EXPECT_FALSE(Playback().Get(Type, Value));
  EXPECT_TRUE(Playback().IsActive());
}

TEST_F(QFDebugRemoteTest, ReceivedListsAreCheckedWhole) {
  AssertRecorder Asserts;
  std::vector<uint8_t> Tail = Packets({{RT_START, 0}, {RT_SEED_RAND, 7}});
  // 17 bytes are not a whole number of eight-byte packets.
  Tail.push_back(0);
  std::vector<uint8_t> BadType = Packets({{RT_START, 0}, {RT_SEED_RAND, 7}});
  // Byte 8 is the type of the second packet. The first is a valid start, so the player must check
  // the whole list before it becomes active.
  BadType[8] = NUM_REMOTE_TYPES;
  std::vector<std::pair<uint8_t, uint32_t>> Many(tQFDebugRemote::MAX_PACKETS + 1, {RT_SEED_RAND, 1});
  Many[0].first = RT_START;
  // The last list is empty. Each of the four must be refused with exactly one report.
  for (const std::vector<uint8_t>& Bytes : {Tail, BadType, Packets(Many), std::vector<uint8_t>()}) {
    FakeCommList List(Bytes);
    Playback().ReceiveCmd(List.m_Command);
    EXPECT_FALSE(Playback().IsActive());
  }
#if !ORBIAN_RELEASE_BUILD
  EXPECT_EQ(Asserts.Count(), 4) << Asserts.Describe();
#endif
  // Lists that do not start a playback are dropped while none runs.
  FakeCommList Middle(Packets({{RT_SEED_RAND, 7}}));
  Playback().ReceiveCmd(Middle.m_Command);
  EXPECT_FALSE(Playback().IsActive());
  FakeCommList Start(Packets({{RT_START, 0}}));
  Playback().ReceiveCmd(Start.m_Command);
  EXPECT_TRUE(Playback().IsActive());
  FakeCommList Again(Packets({{RT_START, 0}}));
  // A second start during a playback is reported, not taken as a restart.
  Playback().ReceiveCmd(Again.m_Command);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(Asserts.Contains("tQFDebugRemote::tPlayback is already active."));
#endif
}
