// Remote recording and playback of the controllers and the other inputs of a
// run, over the command layer (QFComm/QFComm.h).
//
//   // Recording: every reading goes to the tool, a list at a time.
//   tQFDebugRemote::tRecord& Record = tQFDebugRemote::Get().m_Record;
//   Record.Send(RT_START, tRemoteValue(0u));
//   Record.Send(RT_INPUT_PRESSED, tRemoteValue(Pressed));
//
//   // Playback: the readings come back in the same order.
//   tRemoteType Type = RT_INPUT_PRESSED;
//   tRemoteValue Value;
//   if (tQFDebugRemote::Get().m_Playback.Get(Type, Value)) Pressed = Value.m_UInt;
//
// Every packet recorded or played back draws QFAlgebra_Rnd (255), so the
// engine's random sequence advances during playback exactly as it did while
// recording.  Without a connection (and this system has no transport, so none
// is ever made) nothing is sent, the recorder and the player are never active
// and Get answers false.
//
// Packet lists travel in network byte order: each packet is its type, its
// random draw, two zero bytes and its value as a big-endian 32-bit word.  A
// received list is outside input: it must hold whole packets, no more than a
// list holds, with valid types, or it is refused whole.
#pragma once

#include <cstdint>

#include "QFComm/QFComm.h"

enum tRemoteType : uint8_t {
  RT_START = 0,
  RT_SEED_RAND = 1,
  RT_SYSTIME = 2,
  RT_INPUT_START = 3,
  RT_INPUT_RETRIEVE = 4,
  RT_INPUT_DEADZONE1 = 5,
  RT_INPUT_DEADZONE2 = 6,
  RT_INPUT_ANALOGUEBUTTONRANGE = 7,
  RT_INPUT_PADDING = 8,
  RT_INPUT_PRESSED = 9,
  RT_INPUT_ANGLE = 10,
  RT_INPUT_OFFSET = 11,
  RT_INPUT_ANGLE2 = 12,
  RT_INPUT_OFFSET2 = 13,
  RT_INPUT_XOFFSET = 14,
  RT_INPUT_YOFFSET = 15,
  RT_INPUT_XOFFSET2 = 16,
  RT_INPUT_YOFFSET2 = 17,
  RT_INPUT_ANALOGUEVALUE0 = 18,
  RT_INPUT_ANALOGUEVALUE1 = 19,
  RT_INPUT_ANALOGUEVALUE2 = 20,
  RT_INPUT_ANALOGUEVALUE3 = 21,
  RT_INPUT_ANALOGUEVALUE4 = 22,
  RT_INPUT_ANALOGUEVALUE5 = 23,
  RT_INPUT_ANALOGUEVALUE6 = 24,
  RT_INPUT_ANALOGUEVALUE7 = 25,
  RT_INPUT_ANALOGUEVALUE8 = 26,
  RT_INPUT_ANALOGUEVALUE9 = 27,
  RT_INPUT_ANALOGUEVALUE10 = 28,
  RT_INPUT_ANALOGUEVALUE11 = 29,
  RT_INPUT_ANALOGUEVALUE12 = 30,
  RT_INPUT_ANALOGUEVALUE13 = 31,
  RT_INPUT_ANALOGUEVALUE14 = 32,
  RT_INPUT_ANALOGUEVALUE15 = 33,
  RT_INPUT_ANALOGUEVALUE16 = 34,
  RT_INPUT_ANALOGUEVALUE17 = 35,
  RT_INPUT_ANALOGUEVALUE18 = 36,
  RT_INPUT_ANALOGUEVALUE19 = 37,
  RT_INPUT_ANALOGUEVALUE20 = 38,
  RT_INPUT_ANALOGUEVALUE21 = 39,
  RT_INPUT_ANALOGUEVALUE22 = 40,
  RT_INPUT_ANALOGUEVALUE23 = 41,
  RT_INPUT_ANALOGUEVALUE24 = 42,
  RT_INPUT_ANALOGUEVALUE25 = 43,
  RT_INPUT_END = 44,
  RT_INPUT_CONNECTED = 45,
  RT_RETRIEVE = 46,
  RT_END = 47,
  NUM_REMOTE_TYPES = 48,
};

// One value of a packet.
union tRemoteValue {
  float m_Float;
  uint32_t m_UInt;
  int32_t m_Int;

  tRemoteValue() : m_UInt(0) {}
  explicit tRemoteValue(float Value) : m_Float(Value) {}
  explicit tRemoteValue(uint32_t Value) : m_UInt(Value) {}
  explicit tRemoteValue(int32_t Value) : m_Int(Value) {}
  explicit tRemoteValue(uint8_t Value) : m_UInt(Value) {}
};

struct tRemotePacket {
  uint8_t m_Type;  // tRemoteType
  uint8_t m_Rnd;   // the random draw made when it was recorded
  uint8_t m_Pad[2];
  tRemoteValue m_Value;
};
static_assert(sizeof(tRemotePacket) == 8, "a packet is 8 bytes, in memory and on the wire");

class tQFDebugRemote {
 public:
  // Packets a list holds.
  static constexpr int32_t MAX_PACKETS = 256;
  static constexpr int32_t PACKET_BYTES = 8;

  static tQFDebugRemote& Get();

  // What the recorder and the player share: two packet lists, one being
  // filled (or read) while the other one is on its way.  The lists are
  // claimed when the recorder or the player becomes active and released when
  // it ends.
  class tCmdBase {
   public:
    tCmdBase() = default;
    ~tCmdBase();
    tCmdBase(const tCmdBase&) = delete;
    tCmdBase& operator=(const tCmdBase&) = delete;
    bool IsActive() const { return m_bActive; }
    int32_t GetNumPackets() const { return m_NumPackets; }

   protected:
    bool ClaimLists();
    void ReleaseLists();
    friend class tQFDebugRemote;

    bool m_bActive = false;
    int32_t m_MaxNumPackets = MAX_PACKETS;
    int32_t m_NumPackets = 0;  // in the list being filled or read
    int8_t m_ListToUse = 0;    // the list being filled or read
    int8_t m_ListSent = -1;    // recording: the list sent last; playback: the list received next (-1 none)
    tRemotePacket* m_PacketList[2] = {nullptr, nullptr};
  };

  class tRecord : public tCmdBase {
   public:
    // Records a packet.  RT_START starts a recording (reported as "Illegal
    // remote type of start being sent" while one runs); other packets are
    // recorded only while it runs.  A type of NUM_REMOTE_TYPES or more is
    // reported as "Invalid type".  A full list is handed on first; when it
    // cannot be, "Too many packets!!" is reported and the packet dropped.
    void Send(tRemoteType Type, tRemoteValue Value);
    // Once the list is full, sends it as "!PClientRecordReceive" and goes on
    // with the other list.
    void Poll();
    // Records RT_END, sends what the list holds and ends the recording.
    void Stop();

   private:
    bool SendList();
  };

  class tPlayback : public tCmdBase {
   public:
    // Takes a received packet list (see the top of this file).  A list that
    // starts with RT_START starts playback ("tQFDebugRemote::tPlayback is
    // already active." when it runs already); others are queued behind the
    // list being read while playback runs, and dropped otherwise.
    void ReceiveCmd(tQFComm::tCommand& rCommand);
    // Asks the tool for more with "!PClientPlaybackReceive" once the list
    // being read is used up.
    void Poll();
    // The next packet: true with its value when its type is the one asked
    // for (RT_INPUT_RETRIEVE takes any input type from 4 to 43 and sets
    // rType to it); "Packet type different in debug playback!!" and false
    // when it is another.  RT_END ends playback.  Waits for packets while the
    // connection is up; false at once without one, or with one closed.
    bool Get(tRemoteType& rType, tRemoteValue& rValue);
    // The type of the next packet, which stays to be taken; waits as Get does
    // and answers false where Get would find nothing.
    bool Peek(tRemoteType& rType);

   private:
    friend class tQFDebugRemote;
    bool WaitForPacket();
    void End();

    int32_t m_CurPacket = 0;      // next packet of the list being read
    int32_t m_NumReceived = 0;    // packets of the list received next
    bool m_bRequested = false;    // more packets have been asked for
  };

  // Ends recording and playback at once, dropping their packets, and forgets
  // the connection.
  void Reset();

  // The link to the tool; null (no transport makes one).
  void SetConnection(tQFComm::tConnection* pConnection) { m_pConnection = pConnection; }
  tQFComm::tConnection* GetConnection() const { return m_pConnection; }

  tQFComm::tConnection* m_pConnection = nullptr;
  tRecord m_Record;
  tPlayback m_Playback;

 private:
  // Joins QFDebugRemote_Poll to g_QFCB_FrameSwap while the recorder or the
  // player is active.
  void UpdateFramePoll();
  bool m_bPolling = false;
};

// The g_QFCB_FrameSwap callback: with a connection, polls the command layer and
// the active recorder or player.  Returns 0.
int32_t QFDebugRemote_Poll(void* pSystemData, void* pUserData);
