/*
 * Stands in for the device at the far end of the host link: the constructor installs it and keeps
 * the device it replaces, which the destructor puts back, so nested fakes must go in reverse
 * order. Queued mails leave through ReadMailbox in order, while accepted replies and writes are
 * kept in lists. Polls and refusals move the clock, if one was given.
 */
#include "Support/FakeHostLink.h"

#include "Support/FakeClock.h"

FakeHostLink::FakeHostLink(FakeClock* pClock) : m_pClock(pClock), m_pSaved(HostHIO2SetDevice(this)) {}

FakeHostLink::~FakeHostLink() { HostHIO2SetDevice(m_pSaved); }

void FakeHostLink::QueueMail(uint32_t Mail) {
  // Queued before the notice, so that a callback which reads at once finds the mail. Before Open
  // there is no callback and the mail just waits.
  m_Mails.push_back(Mail);
  if (m_pReceive) m_pReceive(1);
}

bool FakeHostLink::Init() { return m_bInitSucceeds; }

bool FakeHostLink::Enumerate(HIO2EnumCallback Callback) {
  ++m_Enumerations;
  if (m_bHasDevice) Callback(2);
  return true;
}

HIO2Handle FakeHostLink::Open(HIO2DeviceType, HIO2ReceiveCallback Receive, HIO2DisconnectCallback) {
  ++m_Opens;
  if (!m_bOpenSucceeds) return HIO2_INVALID_HANDLE_VALUE;
  m_pReceive = Receive;
  return 1;
}

bool FakeHostLink::ReadMailbox(HIO2Handle, uint32_t* pMail) {
  if (m_pClock) m_pClock->AdvanceMilliseconds(m_MillisecondsPerPoll);
  // The notice stays raised, as when the host goes on knocking: the service
  // keeps reading, and each read moves the clock.
  if (m_pReceive) m_pReceive(1);
  if (m_Mails.empty()) return false;
  *pMail = m_Mails.front();
  m_Mails.pop_front();
  return true;
}

bool FakeHostLink::WriteMailbox(HIO2Handle, uint32_t Mail) {
  if (m_RefuseReplies > 0) {
    --m_RefuseReplies;
    if (m_pClock) m_pClock->AdvanceMilliseconds(m_MillisecondsPerPoll);
    return false;
  }
  m_Replies.push_back(Mail);
  return true;
}

bool FakeHostLink::Write(HIO2Handle, uint32_t, const void* pData, int32_t Size) {
  if (m_RefuseWrites > 0) {
    --m_RefuseWrites;
    if (m_pClock) m_pClock->AdvanceMilliseconds(m_MillisecondsPerPoll);
    return false;
  }
  // The bytes are copied, so the caller may reuse its buffer after the call.
  const uint8_t* p = static_cast<const uint8_t*>(pData);
  m_Writes.emplace_back(p, p + Size);
  return true;
}
