// The command layer: sends, responses, handlers, timeouts, byte order, and the
// "!AssetGetGroup" reply.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/ByteOrder.h"
#include "QFAsset/QFAssetRemote.h"
#include "QFComm/QFComm.h"
#include "Support/AssertRecorder.h"
#include "Support/FakeClock.h"
#include "Support/FakeCommConnection.h"
#include "Support/TestAssets.h"
#include "XQMem/XQMem.h"

namespace {

// Reads four bytes in big-endian order without a bounds check, so callers make sure of the size
// first.
uint32_t WordAt(const std::vector<uint8_t>& Data, size_t Offset) { return ByteOrder_LoadBE32(&Data[Offset]); }

int32_t s_Calls = 0;
// Adds the number behind pUser rather than one, so a total can tell which registration was called:
// 1 for One, 10 for Ten.
void CountCall(tQFComm::tCommand&, void* pUser) { s_Calls += *static_cast<int32_t*>(pUser); }

// Command data as the layer owns it: a claim of the memory manager.
void* Claimed(const std::string& Bytes) {
  // The size leaves out the string's own terminator; a caller that wants one in the data appends
  // '\0' to Bytes.
  void* p = tXQMem::Claim(static_cast<int32_t>(Bytes.size()), XQMEM_NORMAL, __LINE__, "test");
  std::memcpy(p, Bytes.data(), Bytes.size());
  return p;
}

}  // namespace

TEST(QFCommLink, HtonlGivesNetworkOrder) {
  const uint32_t Value = tQFComm::Htonl(0x11223344u);
  uint8_t Bytes[4];
  // The copy shows the bytes as they lie in memory, which makes the check hold on hosts of either
  // byte order.
  std::memcpy(Bytes, &Value, 4);
  EXPECT_EQ(Bytes[0], 0x11);
  EXPECT_EQ(Bytes[1], 0x22);
  EXPECT_EQ(Bytes[2], 0x33);
  EXPECT_EQ(Bytes[3], 0x44);
  // Converting twice must give the value back, whether the host has to swap or not.
  EXPECT_EQ(tQFComm::Htonl(tQFComm::Htonl(0xCAFEF00Du)), 0xCAFEF00Du);
}

TEST(QFCommLink, SendsFailWithoutALiveConnection) {
  tQFComm::tCommand Command("!Ping", nullptr, 0, false, true, false);
  EXPECT_EQ(Command.m_Header.m_CommandHeader, 0xAEDBDBAEu);
  EXPECT_FALSE(tQFComm::tConnection::Send(nullptr, Command, true, false));
  EXPECT_FALSE(Command.Return());  // it came from nowhere

  // Both states count as not live: nothing reaches the transport, and the failed send disconnects
  // the link once.
  for (int32_t State : {tQFComm::tConnection::STATE_NONE, tQFComm::tConnection::STATE_CLOSING}) {
    FakeCommConnection Link;
    Link.m_State = State;
    EXPECT_FALSE(tQFComm::tConnection::Send(&Link, Command, true, false));
    EXPECT_TRUE(Link.Sent().empty());
    EXPECT_EQ(Link.Disconnects(), 1);
  }
  // A base connection has no transport: the send fails and disconnects it.
  tQFComm::tConnection Bare;
  Bare.m_State = tQFComm::tConnection::STATE_CONNECTED;
  EXPECT_FALSE(tQFComm::tConnection::Send(&Bare, Command, true, false));
  EXPECT_EQ(Bare.m_State, tQFComm::tConnection::STATE_NONE);

  FakeCommConnection Link;
  EXPECT_TRUE(tQFComm::tConnection::Send(&Link, Command, true, false));
  ASSERT_EQ(Link.Sent().size(), 1u);
  // The name goes out in lower case, though the command was made as "!Ping".
  EXPECT_EQ(Link.Sent()[0].m_Name, "!ping");
}

TEST(QFCommLink, ResponsesTakeIDsFromACounter) {
  FakeCommConnection Link;
  int32_t One = 1;
  tQFComm::tCommand First("!A", nullptr, 0, false, true, true);
  tQFComm::tCommand Second("!B", nullptr, 0, false, true, true);
  // This form of Send also records a response to wait for and writes the ID it was given into the
  // command's own header.
  ASSERT_TRUE(tQFComm::tConnection::Send(&Link, First, CountCall, &One, true, true));
  ASSERT_TRUE(tQFComm::tConnection::Send(&Link, Second, CountCall, &One, true, true));
  // Only the step is checked, as the counter's starting value depends on what was sent before.
  EXPECT_EQ(Second.m_Header.m_OurID, First.m_Header.m_OurID + 1);
  EXPECT_EQ(Link.Sent()[1].m_OurID, Second.m_Header.m_OurID);
  ASSERT_NE(tQFComm::GetFirstResponse(), nullptr);
  // New responses go to the front, so the first one belongs to the second command.
  EXPECT_EQ(tQFComm::GetFirstResponse()->m_OurID, Second.m_Header.m_OurID);
  EXPECT_EQ(tQFComm::GetFirstResponse()->m_pSentTo, &Link);

  // A failed send awaits nothing.
  Link.SetAccept(false);
  tQFComm::tResponse* pBefore = tQFComm::GetFirstResponse();
  tQFComm::tCommand Third("!C", nullptr, 0, false, true, true);
  EXPECT_FALSE(tQFComm::tConnection::Send(&Link, Third, CountCall, &One, true, true));
  // The head of the list is where a new response would appear, so an unchanged head means none was
  // recorded.
  EXPECT_EQ(tQFComm::GetFirstResponse(), pBefore);
}

TEST(QFCommLink, PollDisconnectsAfterTheTimeout) {
  FakeClock Clock;
  // Forever keeps its default timeout and serves as the control: the same silence must not
  // disconnect it.
  FakeCommConnection Timed, Forever;
  Timed.m_DisconnectTimeout = 100;
  Timed.m_PacketLastReceived = Clock.Now();
  Forever.m_PacketLastReceived = Clock.Now();
  Clock.AdvanceMilliseconds(100);
  // Exactly 100 ms of silence against a timeout of 100 is still allowed; the connection drops only
  // once the limit is exceeded, at 101.
  tQFComm::Get().Poll();
  EXPECT_EQ(Timed.m_State, tQFComm::tConnection::STATE_CONNECTED);
  Clock.AdvanceMilliseconds(1);
  tQFComm::Get().Poll();
  EXPECT_EQ(Timed.m_State, tQFComm::tConnection::STATE_NONE);
  EXPECT_EQ(Forever.m_State, tQFComm::tConnection::STATE_CONNECTED);
}

TEST(QFCommHandler, OneHandlerPerName) {
  AssertRecorder Asserts;
  int32_t One = 1, Ten = 10;
  tQFComm::tCommandHandler First("!Shared", CountCall, &One);
  {
    tQFComm::tCommandHandler Second("!SHARED", CountCall, &Ten);
#if !ORBIAN_RELEASE_BUILD
    EXPECT_TRUE(Asserts.Contains("A handler of the command '!shared' exists already")) << Asserts.Describe();
#endif
    // The first handler keeps the name while the duplicate exists. Names are matched without
    // regard to case, so "!SHARED" clashes with "!Shared".
    EXPECT_EQ(tQFComm::tCommandHandler::Find("!shared"), &First);
  }
  // Destroying the rejected duplicate must not take the first handler's registration with it.
  EXPECT_EQ(tQFComm::tCommandHandler::Find("!Shared"), &First);
  s_Calls = 0;
  tQFComm::tCommand Command("!Shared", nullptr, 0, false, false, false);
  EXPECT_TRUE(tQFComm::Get().Receive(Command));
  // A total of 1 shows that only First ran; Second would have added 10.
  EXPECT_EQ(s_Calls, 1);
  tQFComm::tCommand Unknown("!Nobody", nullptr, 0, false, false, false);
  EXPECT_FALSE(tQFComm::Get().Receive(Unknown));
  // No test registers this one: the handler must already be in place without any set-up here.
  EXPECT_NE(tQFComm::tCommandHandler::Find("!AssetGetGroup"), nullptr);
}

class QFCommAssetGetGroup : public AssetTest {
 protected:
  // The reply to "!AssetGetGroup" for a path, as it went over the link.
  std::vector<uint8_t> Ask(const std::string& Path) {
    // The data carries the path's terminator and the size counts it, as the lookup refuses a path
    // that does not end within its data.
    tQFComm::tCommand Command("!AssetGetGroup", Claimed(Path + '\0'), static_cast<int32_t>(Path.size() + 1), true,
                              true, true);
    // The reply goes back through the command's connection, so it can be read from m_Link
    // afterwards.
    Command.m_pConnection = &m_Link;
    EXPECT_TRUE(tQFComm::Get().Receive(Command));
    return m_Link.Sent().empty() ? std::vector<uint8_t>() : m_Link.Sent().back().m_Data;
  }
  std::string GroupPath(const tQFAssetGroup* pGroup) {
    char Path[256];
    pGroup->GetPath(Path, sizeof(Path), nullptr);
    return Path;
  }
  FakeCommConnection m_Link;
};

TEST_F(QFCommAssetGetGroup, ReplyLayout) {
  tQFAssetRemote::Initialise();
  MakeTestAsset("Wood");
  MakeOtherAsset("Logo");
  tQFAssetGroup* pFonts = Group()->CreateGroup(tQFAssetName("Fonts"), false, false);
  for (const char* pName : {"a", "b", "c"}) MakeTestAsset(pName, pFonts);
  // With the three assets above, this gives "Fonts" four entries, the count expected at offset
  // 104.
  pFonts->CreateGroup(tQFAssetName("deep"), false, false);

  const std::string Path = GroupPath(Group());
  const std::vector<uint8_t> Reply = Ask(Path);
  // Room for the path and at least one zero, rounded up to a multiple of 4: a length of 7 takes 8
  // bytes, a length of 8 takes 12.
  const size_t PathBytes = (Path.size() + 4) & ~size_t(3);
  ASSERT_EQ(Reply.size(), 24 + 3 * 40 + PathBytes);
  // Words 1 and 2 count assets and groups, and words 3 and 4 are the offsets of their records. Two
  // asset records of 40 bytes after the 24-byte header put the group record at 104.
  const uint32_t Header[6] = {1, 2, 1, 24, 104, 0};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(WordAt(Reply, i * 4), Header[i]) << "header word " << i;
  // The two asset records, in the pool's order.
  std::vector<std::pair<uint32_t, std::string>> Assets;
  // A record is a type ID, the hash of the name and 32 bytes of name, filled up with zeros. In a
  // group's record the first word is its number of entries.
  for (size_t At : {24u, 64u}) {
    const std::string Name(reinterpret_cast<const char*>(&Reply[At + 8]));
    EXPECT_EQ(WordAt(Reply, At + 4), tQFAssetName(Name.c_str()).GetHash());
    for (size_t i = At + 8 + Name.size(); i < At + 40; ++i) EXPECT_EQ(Reply[i], 0) << "name byte " << i;
    Assets.push_back({WordAt(Reply, At), Name});
  }
  // Sorting makes the comparison independent of the pool's order; it goes by type ID first.
  std::sort(Assets.begin(), Assets.end());
  EXPECT_EQ(Assets, (std::vector<std::pair<uint32_t, std::string>>{{TestAsset::TypeID, "wood"},
                                                                     {TestOtherAsset::TypeID, "logo"}}));
  EXPECT_EQ(WordAt(Reply, 104), 4u);
  EXPECT_EQ(WordAt(Reply, 108), tQFAssetName("fonts").GetHash());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&Reply[112])), "fonts");
  // The path follows the last record: 24 + 3 * 40 = 144.
  EXPECT_EQ(std::memcmp(&Reply[144], Path.data(), Path.size()), 0);
  for (size_t i = 144 + Path.size(); i < Reply.size(); ++i) EXPECT_EQ(Reply[i], 0) << "padding byte " << i;

  // An empty group: no records, both offsets 0.
  const std::vector<uint8_t> Empty = Ask(GroupPath(pFonts->GetChild()));
  // Stops the test before WordAt could read beyond a short reply.
  ASSERT_GE(Empty.size(), 24u);
  EXPECT_EQ(WordAt(Empty, 4), 0u);
  EXPECT_EQ(WordAt(Empty, 12), 0u);
  EXPECT_EQ(WordAt(Empty, 16), 0u);
}

TEST_F(QFCommAssetGetGroup, UnknownOrUnendedPathsReturnTheCommandUnchanged) {
  const std::string Known = GroupPath(Group());
  // The last two cases use a path that exists, so it is the size alone that must make the lookup
  // refuse them.
  const std::pair<std::string, int32_t> Cases[] = {
      {std::string("//no such group") + '\0', 17},
      {Known, static_cast<int32_t>(Known.size())},  // no terminator within the data
      {Known + '\0', 0},
  };
  for (const auto& C : Cases) {
    void* pData = Claimed(C.first);
    tQFComm::tCommand Command("!AssetGetGroup", pData, C.second, true, true, true);
    Command.m_pConnection = &m_Link;
    // Calls the handler directly instead of through Receive, so that the command can be examined
    // afterwards.
    tQFAssetRemote::GetGroup(Command, nullptr);
    // The same pointer, not merely equal bytes, shows that no reply buffer took the place of the
    // data.
    EXPECT_EQ(Command.GetData(), pData);
    EXPECT_EQ(Command.GetDataSize(), C.second);
  }
  // The command is sent back in each case, so the asking side gets an answer even when the lookup
  // fails.
  ASSERT_EQ(m_Link.Sent().size(), 3u);
  EXPECT_EQ(m_Link.Sent()[0].m_Data.size(), 17u);
}
