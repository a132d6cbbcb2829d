/*
 * Records commands passed to a connection that starts out connected, and builds playback commands
 * from raw bytes.
 */
#include "Support/FakeCommConnection.h"

#include <cstring>

#include "XQMem/XQMem.h"

// An empty list gives a null pointer and size 0 without claiming memory. Otherwise memcpy returns
// the claimed block, which becomes the command's data.
FakeCommList::FakeCommList(const std::vector<uint8_t>& Bytes)
    : m_Command("!PClientPlaybackSend",
                Bytes.empty() ? nullptr
                              : std::memcpy(tXQMem::Claim(static_cast<int32_t>(Bytes.size()), XQMEM_NORMAL, __LINE__,
                                                          "FakeCommConnection.cpp"),
                                            Bytes.data(), Bytes.size()),
                static_cast<int32_t>(Bytes.size()), true, true, true) {}

FakeCommConnection::FakeCommConnection() { m_State = STATE_CONNECTED; }

bool FakeCommConnection::Transmit(tQFComm::tCommand& rCommand, bool, bool) {
  const uint8_t* pData = static_cast<const uint8_t*>(rCommand.GetData());
  // The bytes are copied, so the record stays valid after the command is gone.
  m_Sent.push_back(SentCommand{rCommand.GetName().GetName(),
                               std::vector<uint8_t>(pData, pData + rCommand.GetDataSize()),
                               rCommand.m_Header.m_OurID});
  // The command is recorded first, so the callback already finds it in Sent(), as does a test
  // whose transmission is refused.
  if (m_OnTransmit) m_OnTransmit(rCommand);
  return m_bAccept;
}

void FakeCommConnection::Disconnect() {
  ++m_Disconnects;
  tQFComm::tConnection::Disconnect();
}
