// A connection of the command layer that keeps what is sent over it.
//
//   FakeCommConnection Link;                 // connected
//   tQFDebugRemote::Get().SetConnection(&Link);
//   ... Link.Sent()[0].m_Name == "!PClientRecordReceive"
//
// OnTransmit (when set) sees each command as it goes, before Transmit
// answers; SetAccept(false) makes every transmission fail.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "QFComm/QFComm.h"

struct SentCommand {
  std::string m_Name;
  std::vector<uint8_t> m_Data;
  uint32_t m_OurID;
};

// A command holding a packet list as the tool sends it for playback
// ("!PClientPlaybackSend"), to hand to tQFDebugRemote's player:
//
//   FakeCommList First(Bytes);
//   tQFDebugRemote::Get().m_Playback.ReceiveCmd(First.m_Command);
struct FakeCommList {
  explicit FakeCommList(const std::vector<uint8_t>& Bytes);
  tQFComm::tCommand m_Command;
};

class FakeCommConnection : public tQFComm::tConnection {
 public:
  FakeCommConnection();
  bool Transmit(tQFComm::tCommand& rCommand, bool bReliable, bool bSequential) override;
  void Disconnect() override;

  const std::vector<SentCommand>& Sent() const { return m_Sent; }
  int32_t Disconnects() const { return m_Disconnects; }
  void SetAccept(bool bAccept) { m_bAccept = bAccept; }
  void SetOnTransmit(std::function<void(tQFComm::tCommand&)> OnTransmit) { m_OnTransmit = std::move(OnTransmit); }

 private:
  std::vector<SentCommand> m_Sent;
  int32_t m_Disconnects = 0;
  bool m_bAccept = true;
  std::function<void(tQFComm::tCommand&)> m_OnTransmit;
};
