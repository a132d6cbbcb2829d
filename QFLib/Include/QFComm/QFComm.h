// The command layer for talking to a development tool on another machine.
//
//   // A module answers a named command:
//   static void OnGetGroup(tQFComm::tCommand& rCommand, void* pUser) { ...; rCommand.Return(); }
//   static tQFComm::tCommandHandler s_GetGroup("!AssetGetGroup", OnGetGroup, nullptr);
//
//   // A module sends one:
//   tQFComm::tCommand Command("!PClientRecordReceive", pData, Size, false, true, true);
//   tQFComm::tConnection::Send(pConnection, Command, true, true);
//
// No transport exists in this system: no connection is ever made, so every
// send fails at once and no handler is ever called by the layer.  A transport
// would derive its connections from tConnection (implementing Transmit and
// Disconnect), call tQFComm::Receive with each command that arrives and set
// the transport poll function.
//
// Command data that arrives over a connection is outside input: handlers check
// every size and offset against the data they are given.
#pragma once

#include <cstdint>

#include "Platform/OS.h"
#include "QFAsset/QFAssetName.h"

class tQFComm {
 public:
  class tConnection;
  class tCommand;
  class tCommandHandler;
  class tResponse;

  // Called with the command and the user data given with it.
  typedef void (*tResponseFn)(tCommand& rCommand, void* pUser);
  typedef void (*tPollFn)();

  static tQFComm& Get();

  // Runs the transport poll function when set, then disconnects every
  // connected connection whose nonzero timeout has passed since its last
  // packet.
  void Poll();
  // Hands a command that arrived to the handler of its name; false when no
  // handler has that name.
  bool Receive(tCommand& rCommand);
  // The value in network byte order (big-endian): stored in memory, its bytes
  // read from the most significant.  Its own inverse.
  static uint32_t Htonl(uint32_t Value);

  uint32_t m_LocalLanIp = 0;
  tPollFn m_pTransportPoll = nullptr;

  // Every connection, newest first.
  static tConnection* GetFirstConnection();
  // Every awaited response, newest first.
  static tResponse* GetFirstResponse();
};

// One end of a link to a tool.  Connections link themselves into the layer's
// list while they exist.
class tQFComm::tConnection {
 public:
  enum tState : int32_t { STATE_NONE = 0, STATE_CONNECTED = 2, STATE_CLOSING = 4 };

  tConnection();
  virtual ~tConnection();
  tConnection(const tConnection&) = delete;
  tConnection& operator=(const tConnection&) = delete;

  // Closes the link: the state becomes STATE_NONE.
  virtual void Disconnect();
  // Sends a command on this link; false when it cannot.  The transport's part:
  // without one nothing can be sent.
  virtual bool Transmit(tCommand& rCommand, bool bReliable, bool bSequential);

  // Sends a command; false on a null connection or one in STATE_NONE or
  // STATE_CLOSING.  A failed send is printed on the debug channel and
  // disconnects the connection.
  static bool Send(tConnection* pConnection, tCommand& rCommand, bool bReliable, bool bSequential);
  // The same, first awaiting the reply: a response with the next ID (in the
  // command's m_OurID) calls pFn with the reply and pUser.  The response is
  // dropped again when the send fails.
  static bool Send(tConnection* pConnection, tCommand& rCommand, tResponseFn pFn, void* pUser, bool bReliable,
                   bool bSequential);

  tConnection* GetNext() const { return m_pNext; }

  uint32_t m_DisconnectTimeout = 0;  // milliseconds without a packet before disconnecting; 0 = never
  uint32_t m_IP = 0;
  bool m_bLoopBack = false;
  int32_t m_ConnAccepted = 0;
  tConnection* m_pAcceptedConnection = nullptr;
  int32_t m_State = STATE_NONE;
  void* m_pDevice = nullptr;
  uint32_t m_UniqueID = 0;
  void* m_pConnectionFn = nullptr;
  void* m_pUser = nullptr;
  uint32_t m_SendKey = 0;
  uint32_t m_ReceiveKey = 0;
  OSTime m_PacketLastReceived = 0;  // time base ticks
  int32_t m_RefCount = 0;
  uint32_t m_Counters[4] = {};

 private:
  tConnection* m_pNext = nullptr;
};

// A command: its header, then its data.
class tQFComm::tCommand {
 public:
  static constexpr uint32_t COMMAND_HEADER = 0xAEDBDBAE;
  struct tCommandHeader {
    uint32_t m_CommandHeader = COMMAND_HEADER;
    uint32_t m_DataSize = 0;
    uint32_t m_OurID = 0;
    uint32_t m_YourID = 0;
    tQFAssetName m_CommandName;
    uint32_t m_SequenceNum = 0;
    uint32_t m_Priority = 0;
    uint32_t m_CRC = 0;
    bool m_Reliable = false;
    bool m_Sequential = false;
  };

  // With bAutoFree the command owns the data (a claim of the memory manager)
  // and releases it with itself.
  tCommand(const char* pName, void* pData, int32_t Size, bool bAutoFree, bool bReliable, bool bSequential);
  ~tCommand();
  tCommand(const tCommand&) = delete;
  tCommand& operator=(const tCommand&) = delete;

  // Replaces the data, releasing owned data first.
  void SetData(void* pData, int32_t Size, bool bAutoFree);
  void* GetData() const { return m_pData; }
  int32_t GetDataSize() const { return static_cast<int32_t>(m_Header.m_DataSize); }
  const tQFAssetName& GetName() const { return m_Header.m_CommandName; }
  // Sends the command back over the connection it came from.
  bool Return();

  tCommandHeader m_Header;
  void* m_pData = nullptr;
  bool m_AutoFree = false;
  tConnection* m_pConnection = nullptr;  // where it came from
};

// A named handler of commands.  Handlers link themselves into the layer's list
// while they exist; a second handler of a name already handled raises an
// assertion and is not linked.
class tQFComm::tCommandHandler {
 public:
  tCommandHandler(const char* pCommand, tResponseFn pFn, void* pUser);
  ~tCommandHandler();
  tCommandHandler(const tCommandHandler&) = delete;
  tCommandHandler& operator=(const tCommandHandler&) = delete;

  static tCommandHandler* Find(const tQFAssetName& Command);
  static tCommandHandler* Find(const char* pCommand);

  tQFAssetName m_Command;
  void* m_pUser;
  tResponseFn m_pResponseFn;

 private:
  bool m_bLinked = false;
  tCommandHandler* m_pNext = nullptr;
};

// A reply awaited for a command sent.
class tQFComm::tResponse {
 public:
  tResponseFn m_pResponseFn = nullptr;
  tCommand* m_pCommand = nullptr;
  uint32_t m_OurID = 0;  // from a counter, one more per response
  tConnection* m_pSentTo = nullptr;
  void* m_pUser = nullptr;
  tResponse* m_pNext = nullptr;
};
