// A host link for tests (Platform/HIO2.h): one device whose mailboxes and
// writes live in memory.  The test queues the host's mails; each read of the
// console's mailbox takes the next one and can move the fake clock on, so
// that the link's idle rule runs without waiting.
//
//   FakeClock Clock;
//   FakeHostLink Link(&Clock);                // installed until destroyed
//   Link.QueueMail(0x00030070);               // chunk 112 of the picture
//   MSScreen_ScreenshotService(pXFB, Alloc, Free);
//   EXPECT_EQ(Link.Writes()[0].size(), 4096u);
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "Platform/HIO2.h"

class FakeClock;

class FakeHostLink : public HostHIO2Device {
 public:
  explicit FakeHostLink(FakeClock* pClock);
  ~FakeHostLink() override;

  // What the link does.
  bool m_bInitSucceeds = true;
  bool m_bHasDevice = true;
  bool m_bOpenSucceeds = true;
  // Milliseconds the clock moves at each read of the mailbox and each
  // refused write or reply.
  int64_t m_MillisecondsPerPoll = 10;
  // The next so many writes (and replies) are refused.
  int32_t m_RefuseWrites = 0;
  int32_t m_RefuseReplies = 0;

  // A mail from the host: raises the receive notice.
  void QueueMail(uint32_t Mail);
  const std::vector<std::vector<uint8_t>>& Writes() const { return m_Writes; }
  const std::vector<uint32_t>& Replies() const { return m_Replies; }
  int32_t Opens() const { return m_Opens; }
  int32_t Enumerations() const { return m_Enumerations; }

  bool Init() override;
  bool Enumerate(HIO2EnumCallback Callback) override;
  HIO2Handle Open(HIO2DeviceType Type, HIO2ReceiveCallback Receive, HIO2DisconnectCallback Disconnect) override;
  bool ReadMailbox(HIO2Handle Handle, uint32_t* pMail) override;
  bool WriteMailbox(HIO2Handle Handle, uint32_t Mail) override;
  bool Write(HIO2Handle Handle, uint32_t HostAddress, const void* pData, int32_t Size) override;

 private:
  FakeClock* m_pClock;
  HostHIO2Device* m_pSaved;
  HIO2ReceiveCallback m_pReceive = nullptr;
  std::deque<uint32_t> m_Mails;
  std::vector<std::vector<uint8_t>> m_Writes;
  std::vector<uint32_t> m_Replies;
  int32_t m_Opens = 0;
  int32_t m_Enumerations = 0;
};
